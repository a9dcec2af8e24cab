#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The real-time audio layer under voice rooms and calls: the microphone, peer connections with their
// offers, answers and candidates, remote audio played to the output, level readings and data
// channels. Everything here lives on the Qt thread: calls return at once (the stack's own work runs
// elsewhere), asynchronous steps are coroutines, and every event arrives as a signal on the Qt
// thread. A closed connection, a stopped capture and everything they own send no signal any more.
// Failures are AppError with a French message.

/// An offer or an answer as it travels through the signalling.
struct RtcSessionDescription {
    RtcSessionDescription() = default;
    RtcSessionDescription(QString type, QString sdp) : type(std::move(type)), sdp(std::move(sdp)) {}
    QString type; ///< "offer" or "answer" ("pranswer" and "rollback" are refused)
    QString sdp;
    bool operator==(const RtcSessionDescription &) const = default;
};

/// One ICE candidate of a connection, in the form the signalling carries it.
struct RtcIceCandidate {
    RtcIceCandidate() = default;
    RtcIceCandidate(QString candidate, std::optional<QString> sdpMid, std::optional<int> sdpMLineIndex)
        : candidate(std::move(candidate)), sdpMid(std::move(sdpMid)), sdpMLineIndex(sdpMLineIndex) {}
    QString candidate; ///< "candidate:…" line, without "a="
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
    bool operator==(const RtcIceCandidate &) const = default;
};

enum class RtcConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class RtcSignalingState { Stable, HaveLocalOffer, HaveRemoteOffer, Closed };

/// What a connection is made from.
struct RtcConfiguration {
    RtcConfiguration() = default;
    explicit RtcConfiguration(QJsonArray iceServers) : iceServers(std::move(iceServers)) {}
    /// ICE-server entries as the site sends them: objects with `urls` (a text or a list of texts,
    /// "stun:" or "turn:"/"turns:" URLs), `username` and `credential`. Entries the stack cannot use
    /// are skipped.
    QJsonArray iceServers;
};

/// Options of `createOffer`.
struct RtcOfferOptions {
    RtcOfferOptions() = default;
    explicit RtcOfferOptions(bool offerToReceiveAudio) : offerToReceiveAudio(offerToReceiveAudio) {}
    /// The offer receives audio: a connection without any audio transceiver gets a receive-only one.
    bool offerToReceiveAudio = true;
};

/// The microphone of one room: one capture feeds every connection it is added to.
class RtcLocalStream : public QObject {
    Q_OBJECT
public:
    /// The media-stream id written into the SDP of every connection that sends this stream.
    virtual QString id() const = 0;
    /// Whether the audio track sends sound; a disabled track sends silence to every connection.
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    /// Stops the capture for good (the microphone is released); the connections send nothing more.
    virtual void stop() = 0;
    virtual bool stopped() const = 0;
    /// The largest linear peak (0..1) captured since the previous reading, muted or not; 0 once
    /// stopped.
    virtual double takeLevel() = 0;
};

/// What a media line has received so far.
struct RtcReceived {
    quint64 packets = 0; ///< RTP packets
    quint64 bytes = 0;   ///< their payloads
};

/// The audio a connection receives on one of its media lines. It plays to the output as soon as it
/// arrives, mixed with the other streams of the stack into one output. Owned by its connection.
class RtcRemoteStream : public QObject {
    Q_OBJECT
public:
    /// The `a=mid` of its media line, and the stream and track ids the far side's SDP gives it
    /// (`msid`), empty when it names none.
    virtual QString mid() const = 0;
    virtual QString streamId() const = 0;
    virtual QString trackId() const = 0;
    /// The largest linear peak (0..1) of the decoded audio since the previous reading; 0 once its
    /// connection is closed.
    virtual double takeLevel() = 0;
    /// The largest level (0..1) the sender announced in the audio-level header extension of its
    /// packets since the previous reading; 0 when it sends none.
    virtual double takeAnnouncedLevel() = 0;
    /// What has arrived so far; a sender in discontinuous transmission sends next to nothing while
    /// silent.
    virtual RtcReceived received() const = 0;
};

/// A data channel of a connection, opened by either side. Owned by its connection.
class RtcDataChannel : public QObject {
    Q_OBJECT
public:
    virtual QString label() const = 0;
    virtual bool isOpen() const = 0;
    /// Sends once open; a message before `opened` or after `closed` is dropped.
    virtual void send(const QByteArray &data) = 0;
    virtual void sendText(const QString &text) = 0;

signals:
    void opened();
    /// A message from the far side; `text` tells a text message from a binary one.
    void messageReceived(const QByteArray &data, bool text);
    void closed();
};

/// One peer connection. Methods called after `close` fail (coroutines) or do nothing.
class RtcPeerConnection : public QObject {
    Q_OBJECT
public:
    /// Sends the stream's audio track on a new send-and-receive audio transceiver. A stream of
    /// another stack is ignored.
    virtual void addTrack(RtcLocalStream &stream) = 0;
    /// Adds an audio transceiver that only receives (renegotiation, media servers).
    virtual void addReceiveOnlyTransceiver() = 0;
    /// Opens a data channel from this side (ordered, reliable); it belongs to the connection.
    virtual RtcDataChannel *createDataChannel(const QString &label) = 0;

    virtual QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options = RtcOfferOptions()) = 0;
    /// Fails unless a remote offer is set.
    virtual QCoro::Task<RtcSessionDescription> createAnswer() = 0;
    /// Fail as the stack refuses them: a remote offer while an own offer is pending, an answer
    /// without an offer, an SDP that does not parse.
    virtual QCoro::Task<> setLocalDescription(RtcSessionDescription description) = 0;
    virtual QCoro::Task<> setRemoteDescription(RtcSessionDescription description) = 0;
    /// Adds a far-side candidate. Its media line is the remote SDP's line whose `a=mid` is `sdpMid`,
    /// else the one at `sdpMLineIndex`; fails without a remote description or when neither names a
    /// line of it. An empty candidate (end of candidates) is accepted and ignored.
    virtual QCoro::Task<> addIceCandidate(RtcIceCandidate candidate) = 0;

    virtual std::optional<RtcSessionDescription> localDescription() const = 0;
    virtual std::optional<RtcSessionDescription> remoteDescription() const = 0;
    virtual RtcSignalingState signalingState() const = 0;
    virtual RtcConnectionState connectionState() const = 0;
    /// The remote streams that have arrived, in order of arrival.
    virtual QList<RtcRemoteStream *> remoteStreams() const = 0;
    virtual QList<RtcDataChannel *> dataChannels() const = 0;

    /// Ends the connection at once: no signal any more, its playback stops, pending steps fail.
    /// Destroying the connection closes it.
    virtual void close() = 0;
    virtual bool isClosed() const = 0;

signals:
    /// A local candidate to send to the far side; `sdpMid` and `sdpMLineIndex` are both set.
    void iceCandidate(const RtcIceCandidate &candidate);
    /// Remote audio has arrived on a media line and plays.
    void trackAdded(RtcRemoteStream *stream);
    void connectionStateChanged(RtcConnectionState state);
    void signalingStateChanged(RtcSignalingState state);
    /// A change (a transceiver, a first data channel) wants a new offer.
    void negotiationNeeded();
    /// The far side opened a data channel; it is accepted and belongs to this connection.
    void dataChannelReceived(RtcDataChannel *channel);
};

/// The stack of one room or call: it makes the microphone capture and the connections.
class RtcStack {
public:
    virtual ~RtcStack() = default;

    /// Starts the microphone. Fails with "Micro indisponible : " followed by a French reason when
    /// there is no sound server or no input (the system's own text only in the log); nothing then
    /// stays running.
    virtual QCoro::Task<std::unique_ptr<RtcLocalStream>> captureMicrophone() = 0;
    virtual std::unique_ptr<RtcPeerConnection> createConnection(const RtcConfiguration &configuration) = 0;
    /// A stream that sends on what `received` receives, decoded and encoded again (a media server
    /// forwarding one member's audio to the others): added to connections like the microphone, it
    /// goes silent when the connection of `received` closes. A stream of another stack relays nothing.
    /// `streamId` names the stream in the SDP of the connections it is sent on (media servers name
    /// the sender there); empty: a fresh id.
    virtual std::unique_ptr<RtcLocalStream> relay(RtcRemoteStream &received,
                                                  const QString &streamId = QString()) = 0;

    /// A stack for a new room: the GStreamer stack with the default devices, unless a test installed
    /// another maker.
    static std::unique_ptr<RtcStack> create();
    /// Replaces what `create` makes; an empty function restores the GStreamer stack.
    static void setFactoryForTesting(std::function<std::unique_ptr<RtcStack>()> factory);
};
