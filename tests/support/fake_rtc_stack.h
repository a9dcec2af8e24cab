#pragma once

#include "voice/rtc/rtc_stack.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

// The real-time audio layer without audio or network, for tests of what sits on it. It keeps the
// rules that matter to the code above: steps end later on the event loop, the signalling states
// refuse what webrtcbin refuses (a remote offer while an own offer is pending, an answer without an
// offer, no rollback), candidates need a remote description, and a closed connection says nothing
// more. Candidates, connection states, remote tracks, levels and a capture failure are scripted.

class FakeRtcLocalStream final : public RtcLocalStream {
    Q_OBJECT
public:
    QString id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    void stop() override { m_stopped = true; }
    bool stopped() const override { return m_stopped; }
    /// The scripted level, every reading (0 once stopped).
    double takeLevel() override { return m_stopped ? 0.0 : level; }

    double level = 0.0;
    /// The remote stream it relays (relays only).
    QPointer<RtcRemoteStream> relayOf;

private:
    friend class FakeRtcStack;
    QString m_id;
    bool m_enabled = true;
    bool m_stopped = false;
};

class FakeRtcRemoteStream final : public RtcRemoteStream {
    Q_OBJECT
public:
    FakeRtcRemoteStream(QString mid, QString streamId, QString trackId, QObject *parent);
    QString mid() const override { return m_mid; }
    QString streamId() const override { return m_streamId; }
    QString trackId() const override { return m_trackId; }
    /// The scripted levels, every reading (0 once its connection is closed).
    double takeLevel() override { return m_ended ? 0.0 : level; }
    double takeAnnouncedLevel() override { return m_ended ? 0.0 : announcedLevel; }
    RtcReceived received() const override { return receivedSoFar; }
    void end() { m_ended = true; }

    double level = 0.0;
    double announcedLevel = 0.0;
    RtcReceived receivedSoFar;

private:
    QString m_mid;
    QString m_streamId;
    QString m_trackId;
    bool m_ended = false;
};

class FakeRtcDataChannel final : public RtcDataChannel {
    Q_OBJECT
public:
    FakeRtcDataChannel(QString label, QObject *parent);
    QString label() const override { return m_label; }
    bool isOpen() const override { return m_open; }
    void send(const QByteArray &data) override;
    void sendText(const QString &text) override;

    /// Test side: what was sent, and events from the far side.
    QList<QByteArray> sent;
    void openForTesting();
    void receiveForTesting(const QByteArray &data, bool text);
    void end();

private:
    QString m_label;
    bool m_open = false;
    bool m_ended = false;
};

class FakeRtcStack;

class FakeRtcPeerConnection final : public RtcPeerConnection {
    Q_OBJECT
public:
    FakeRtcPeerConnection(FakeRtcStack *stack, RtcConfiguration configuration);
    ~FakeRtcPeerConnection() override;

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

    // ---- test side ----
    const RtcConfiguration configuration;
    /// The far side's candidates added, in order.
    QList<RtcIceCandidate> addedCandidates;
    /// The streams sent and the receive-only transceivers added.
    QList<QPointer<RtcLocalStream>> sentStreams;
    int receiveOnlyTransceivers = 0;
    /// Changes the connection state now (and signals it).
    void setConnectionStateForTesting(RtcConnectionState state);
    /// Remote audio arrives on `mid` (a new stream, signalled).
    FakeRtcRemoteStream *receiveTrackForTesting(const QString &mid = QStringLiteral("0"));
    /// The far side opens a data channel.
    FakeRtcDataChannel *receiveDataChannelForTesting(const QString &label);
    /// The next step (create, set or add) fails with this text.
    std::optional<QString> failNextStep;

private:
    /// One event-loop turn, as the real stack's steps take; fails when the connection closed
    /// meanwhile.
    QCoro::Task<> turn();
    void takeFailure();
    QString sdpFor(const QList<QString> &directions) const;
    void afterDescriptions();
    void signalNegotiationLater();

    QPointer<FakeRtcStack> m_stack;
    QString m_sessionId;
    int m_version = 0;
    QList<QString> m_lines; ///< the directions of the own media lines, in order
    std::optional<RtcSessionDescription> m_local;
    std::optional<RtcSessionDescription> m_remote;
    RtcSignalingState m_signaling = RtcSignalingState::Stable;
    RtcConnectionState m_state = RtcConnectionState::New;
    QList<QPointer<FakeRtcRemoteStream>> m_streams;
    QList<QPointer<FakeRtcDataChannel>> m_channels;
    QStringList m_receivedMids;
    bool m_closed = false;
};

class FakeRtcStack final : public QObject, public RtcStack {
    Q_OBJECT
public:
    FakeRtcStack();
    ~FakeRtcStack() override;

    QCoro::Task<std::unique_ptr<RtcLocalStream>> captureMicrophone() override;
    std::unique_ptr<RtcPeerConnection> createConnection(const RtcConfiguration &configuration) override;
    /// A fake local stream whose `relayOf` is `received`.
    std::unique_ptr<RtcLocalStream> relay(RtcRemoteStream &received, const QString &streamId) override;

    // ---- script ----
    /// The capture fails with "Micro indisponible : " followed by this.
    std::optional<QString> captureFailure;
    /// The capture completes (or fails) after this long, as a device that is slow to open.
    int captureDelayMs = 0;
    /// Candidates each connection gathers after each local description.
    int candidatesPerDescription = 1;
    /// Once a connection has both descriptions: connecting, then connected, then a remote track
    /// for each audio line the far side sends on.
    bool autoConnect = true;

    /// What the stack made, in order (gone ones are null).
    QList<QPointer<FakeRtcPeerConnection>> connections;
    QList<QPointer<FakeRtcLocalStream>> captures;

    /// Makes `RtcStack::create` give fake stacks while it lives; `made` lists them.
    class Installed {
    public:
        Installed();
        ~Installed();
        QList<QPointer<FakeRtcStack>> made;
        /// Applied to every stack made from now on.
        std::function<void(FakeRtcStack &)> script;
    };
};
