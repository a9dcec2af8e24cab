#pragma once

// The room client's state and steps, shared by its source files (signalling, participants,
// microphone). Not for use outside this folder.

#include "utils/app_error.h"
#include "voice/livekit/livekit_pending.h"
#include "voice/livekit/livekit_room.h"
#include "voice/rtc/rtc_stack.h"

#include "livekit_rtc.pb.h"

#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <map>
#include <memory>
#include <vector>

struct LiveKitRoom::Private {
    Private(LiveKitRoom *room, std::unique_ptr<RtcStack> stack);
    ~Private();

    // ---- signalling (livekit_room.cpp) ----
    void send(const livekit::SignalRequest &request);
    void onMessage(const QByteArray &data);
    void onJoin(const livekit::JoinResponse &join);
    void onTrickle(const livekit::TrickleRequest &trickle);
    void onSocketError();
    void onSocketClosed();
    void sendPing();
    /// The connecting step failed: everything is torn down and the step fails with `message`
    /// (cleared of the token and the query).
    void failConnect(const QString &message);
    /// The connected room ended without being asked to.
    void drop(LiveKitRoom::DisconnectReason reason);
    /// Closes the socket (after a leave when `leave`), both connections and the microphone; fails
    /// every step still waiting. Signals nothing.
    void tearDown(bool leave);
    QString withoutSecrets(const QString &text) const;

    // ---- connections (livekit_room.cpp) ----
    std::unique_ptr<RtcPeerConnection> makeConnection(const QJsonArray &iceServers,
                                                      livekit::SignalTarget target);
    void onConnectionState(RtcPeerConnection *connection, RtcConnectionState state);
    void sendCandidate(livekit::SignalTarget target, const RtcIceCandidate &candidate);
    void flushCandidates(livekit::SignalTarget target);
    QCoro::Task<> answerSubscriberOffers();
    /// Offers the publisher connection (`offer` when already made) and applies the server's answer.
    QCoro::Task<> negotiatePublisher(std::optional<RtcSessionDescription> offer);

    // ---- participants and speakers (livekit_room_participants.cpp) ----
    struct Remote {
        LiveKitParticipant participant;
        quint32 version = 0;
    };
    static LiveKitParticipant participantFrom(const livekit::ParticipantInfo &info);
    void setInitialParticipants(const livekit::JoinResponse &join);
    void onParticipantUpdate(const livekit::ParticipantUpdate &update);
    void onSpeakersChanged(const livekit::SpeakersChanged &changed);
    QList<LiveKitSpeaker> speakerList() const;

    // ---- microphone (livekit_room_microphone.cpp) ----
    QCoro::Task<> publishMicrophone();
    /// Sends silence or sound, tells the server once the track is published, and signals the local
    /// participant's change.
    void applyMicrophoneMute(bool muted);
    void onServerMute(const livekit::MuteTrackRequest &mute);

    LiveKitRoom *q;
    std::unique_ptr<RtcStack> stack;
    std::unique_ptr<QWebSocket> socket;
    LiveKitRoom::State state = LiveKitRoom::State::Disconnected;
    bool used = false;
    /// Only while connecting, to clear failure texts of them (the URL's query holds the token).
    QString token;
    QUrl signalUrl;
    int connectTimeoutMs = LiveKitRoom::kConnectTimeoutMs;
    QTimer connectTimer;
    QTimer pingTimer;
    QTimer pongTimer;
    std::shared_ptr<LiveKitPending<void>> connecting;

    bool subscriberPrimary = true;
    std::unique_ptr<RtcPeerConnection> publisher;
    std::unique_ptr<RtcPeerConnection> subscriber;
    QList<RtcIceCandidate> heldPublisherCandidates;
    QList<RtcIceCandidate> heldSubscriberCandidates;
    QList<RtcSessionDescription> subscriberOffers;
    bool answering = false;
    std::shared_ptr<LiveKitPending<RtcSessionDescription>> publisherAnswer;
    /// AddTrack requests waiting for the server's TrackPublished, by cid.
    std::map<QString, std::shared_ptr<LiveKitPending<QString>>> publishing;

    LiveKitParticipant local;
    std::vector<Remote> remotes;
    /// Who speaks now (sid to level), merged from the server's changes.
    QMap<QString, double> speakers;

    std::unique_ptr<RtcLocalStream> microphone;
    QString microphoneSid;
    bool microphoneWanted = false;
    std::shared_ptr<LiveKitPending<void>> microphonePublication;
};

/// Fails `pending` with `message` after `ms`, unless it ended before or `context` is gone.
template <typename T>
void failAfter(QObject *context, const std::shared_ptr<LiveKitPending<T>> &pending, int ms,
               const QString &message) {
    QTimer::singleShot(ms, context, [weak = std::weak_ptr<LiveKitPending<T>>(pending), message] {
        if (const auto pending = weak.lock())
            pending->fail(std::make_exception_ptr(AppError(message)));
    });
}
