#pragma once

#include "voice/rtc/gst_rtc_capture.h"
#include "voice/rtc/gst_rtc_stack.h"
#include "voice/rtc/gst_rtc_thread.h"
#include "voice/rtc/rtc_ice_servers.h"
#include "voice/rtc/rtc_late_track.h"

#include <QList>
#include <QPointer>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <memory>
#include <mutex>
#include <vector>

class GstRtcPeerConnection;
class GstRtcDataChannel;

/// The Qt object an event is for; written and read on the Qt thread only. GStreamer's threads post
/// events with the link, and an event whose object has gone (or closed) falls on the floor.
template <typename T> struct GstQtLink { T *target = nullptr; };

/// A received track: what it measures (written by GStreamer's threads, read by the Qt thread), and
/// where its decoded audio goes: the room's output and the relays it feeds.
struct GstRemoteTrack {
    GstRemoteTrack() { gst_segment_init(&m_segment, GST_FORMAT_TIME); }

    GstPeakMeter decoded;
    GstPeakMeter announced;
    std::atomic<quint64> packets{0};
    std::atomic<quint64> bytes{0};
    int extensionId = 0; ///< the audio-level header extension's id in the far side's SDP, 0: none

    /// Any thread.
    void relayTo(const std::shared_ptr<GstCapture> &relay);
    /// Control thread: the room's output it plays to / no more (a push under way returns).
    void playTo(std::shared_ptr<GstMixInput> output);
    void stopPlaying();
    /// Its decoding thread: the decoded audio and the segment it is timed in; `now`, the running
    /// time it reaches the hand-over at (`GST_CLOCK_TIME_NONE` when the pipeline has no clock yet).
    void setSegment(const GstSegment &segment) { m_segment = segment; }
    void handleDecoded(GstBuffer *decoded, GstClockTime now);

private:
    std::mutex m_mutex;
    std::vector<std::weak_ptr<GstCapture>> m_relays;
    std::shared_ptr<GstMixInput> m_output;
    GstSegment m_segment; ///< the decoding thread's only
    RtcLateTrack m_late;  ///< the decoding thread's only
};

/// One data channel of a connection on the GStreamer side.
struct GstChannelCore {
    GObject *channel = nullptr; ///< the GstWebRTCDataChannel, with a reference
    std::shared_ptr<GstQtLink<GstRtcDataChannel>> link;
    std::vector<gulong> handlers;

    /// Control thread: sends a message when the channel exists.
    void send(const QByteArray &data, bool text);
};

/// The pipeline of one connection: a webrtcbin, the payloader of each sent track (fed by the capture's
/// thread), and the decoding and measuring branch of each received one, which hands the audio to the
/// room's output. Control thread and GStreamer's threads only.
class GstConnectionCore : public std::enable_shared_from_this<GstConnectionCore> {
public:
    using Link = std::shared_ptr<GstQtLink<GstRtcPeerConnection>>;
    GstConnectionCore(Link link, GstRtcSettings settings, RtcIceServerUris iceServers,
                      std::shared_ptr<GstRtcRoom> room);
    ~GstConnectionCore();

    // Control thread.
    void start();
    void addTrack(const std::shared_ptr<GstCapture> &capture, const QString &streamId);
    void addReceiveOnlyTransceiver();
    void createDescription(bool offer, bool receiveAudio,
                           std::shared_ptr<RtcPending<RtcSessionDescription>> pending);
    void setDescription(bool local, int type, QByteArray sdp, std::shared_ptr<RtcPending<void>> pending);
    void addIceCandidate(int mLineIndex, QByteArray candidate);
    void createDataChannel(QByteArray label, std::shared_ptr<GstChannelCore> channel);
    void teardown();

private:
    static void onIceCandidate(GstElement *, guint mLineIndex, gchar *candidate, gpointer self);
    static void onStateNotify(GObject *, GParamSpec *, gpointer self);
    static void onPadAdded(GstElement *, GstPad *pad, gpointer self);
    static void onDataChannel(GstElement *, GObject *channel, gpointer self);
    static void onNewTransceiver(GstElement *, GObject *transceiver, gpointer self);
    static GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer self);
    static GstPadProbeReturn onRtpPacket(GstPad *, GstPadProbeInfo *info, gpointer track);
    static GstPadProbeReturn onDecoded(GstPad *, GstPadProbeInfo *info, gpointer track);

    void post(std::function<void(GstRtcPeerConnection &)> event);
    void playRemoteTrack(GstPad *pad);
    /// Control thread: the room's output takes a track's decoded audio from `decoded` on.
    void playToRoom(const std::shared_ptr<GstRemoteTrack> &track, GstPad *decoded);
    void watchChannel(const std::shared_ptr<GstChannelCore> &channel);

    Link m_link;
    GstRtcSettings m_settings;
    RtcIceServerUris m_iceServers;
    std::shared_ptr<GstRtcRoom> m_room; ///< until the teardown
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    std::vector<gulong> m_handlers;
    std::atomic<bool> m_closing{false};

    std::mutex m_mutex;       ///< guards what GStreamer's threads add below
    bool m_connected = false; ///< the connection has been up (its encryption too)
    std::vector<std::weak_ptr<GstCapture>> m_captures;
    std::vector<std::shared_ptr<GstSendPort>> m_ports; ///< parallel to m_captures
    std::vector<std::shared_ptr<GstRemoteTrack>> m_remoteTracks;
    /// Every channel, those the far side opens while this connection closes too: each is released
    /// once the pipeline has stopped, as a channel's send source does not keep its channel alive
    /// while it pushes.
    std::vector<std::shared_ptr<GstChannelCore>> m_channels;
    /// The last remote description set, for the transceivers webrtcbin makes while it answers; a
    /// lock of its own, as webrtcbin's thread takes it from inside the answer.
    std::mutex m_sdpMutex;
    GstSDPMessage *m_remoteSdp = nullptr;
};

class GstRtcRemoteStream final : public RtcRemoteStream {
    Q_OBJECT
public:
    GstRtcRemoteStream(QString mid, QString streamId, QString trackId, std::shared_ptr<GstRemoteTrack> levels,
                       QObject *parent);
    QString mid() const override { return m_mid; }
    QString streamId() const override { return m_streamId; }
    QString trackId() const override { return m_trackId; }
    double takeLevel() override;
    double takeAnnouncedLevel() override;
    RtcReceived received() const override;
    void end() { m_ended = true; }
    bool ended() const { return m_ended; }
    const std::shared_ptr<GstRemoteTrack> &track() const { return m_levels; }

private:
    QString m_mid;
    QString m_streamId;
    QString m_trackId;
    std::shared_ptr<GstRemoteTrack> m_levels;
    bool m_ended = false;
};

class GstRtcDataChannel final : public RtcDataChannel {
    Q_OBJECT
public:
    GstRtcDataChannel(QString label, std::shared_ptr<GstChannelCore> core, QObject *parent);
    ~GstRtcDataChannel() override;
    QString label() const override { return m_label; }
    bool isOpen() const override { return m_open; }
    void send(const QByteArray &data) override;
    void sendText(const QString &text) override;

    // Events from the GStreamer side.
    void handleOpened();
    void handleMessage(const QByteArray &data, bool text);
    void handleClosed();
    /// The connection closed: no event any more.
    void end();

private:
    QString m_label;
    std::shared_ptr<GstChannelCore> m_core;
    bool m_open = false;
    bool m_ended = false;
};

class GstRtcPeerConnection final : public RtcPeerConnection {
    Q_OBJECT
public:
    GstRtcPeerConnection(const GstRtcSettings &settings, const RtcConfiguration &configuration,
                         std::shared_ptr<GstRtcRoom> room);
    ~GstRtcPeerConnection() override;

    void addTrack(RtcLocalStream &stream) override;
    void addReceiveOnlyTransceiver() override;
    RtcDataChannel *createDataChannel(const QString &label) override;
    QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options) override;
    QCoro::Task<RtcSessionDescription> createAnswer() override;
    QCoro::Task<> setLocalDescription(RtcSessionDescription description) override;
    QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override;
    QCoro::Task<> addIceCandidate(RtcIceCandidate candidate) override;
    std::optional<RtcSessionDescription> localDescription() const override { return m_local; }
    std::optional<RtcSessionDescription> remoteDescription() const override { return m_remote; }
    RtcSignalingState signalingState() const override { return m_signaling; }
    RtcConnectionState connectionState() const override { return m_state; }
    QList<RtcRemoteStream *> remoteStreams() const override;
    QList<RtcDataChannel *> dataChannels() const override;
    void close() override;
    bool isClosed() const override { return m_closed; }

    // Events from the GStreamer side, on the Qt thread.
    void handleIceCandidate(int mLineIndex, const QString &candidate);
    void handleSignalingState(int state);
    void handleConnectionState(int state);
    void handleTrack(const QString &mid, std::shared_ptr<GstRemoteTrack> levels);
    void handleDataChannel(const QString &label, std::shared_ptr<GstChannelCore> core);
    void handleDescriptionSet(bool local, const RtcSessionDescription &description);

private:
    QCoro::Task<> applyDescription(bool local, RtcSessionDescription description);
    void ensureOpen() const;
    template <typename T> std::shared_ptr<RtcPending<T>> track();
    void failPending();
    /// Signals `negotiationNeeded` once the control thread has made the change just asked for.
    void signalNegotiationAfterChange();

    std::shared_ptr<GstConnectionCore> m_core;
    GstConnectionCore::Link m_link;
    std::optional<RtcSessionDescription> m_local;
    std::optional<RtcSessionDescription> m_remote;
    RtcSignalingState m_signaling = RtcSignalingState::Stable;
    RtcConnectionState m_state = RtcConnectionState::New;
    QList<QPointer<GstRtcRemoteStream>> m_streams;
    QList<QPointer<GstRtcDataChannel>> m_channels;
    std::vector<std::weak_ptr<RtcPendingBase>> m_pending; ///< the steps still waited for
    QString m_requestedLocalSdp; ///< the local SDP being set, for the candidates it starts
    bool m_closed = false;
};
