#pragma once

#include "livekit_token.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>
#include <memory>

class RtcStack;
class StandInLiveKitSession;
namespace livekit {
class ParticipantInfo;
}

/// What the stand-in LiveKit server is set up with.
struct LiveKitStandInSettings {
    /// The API key and secret that tokens are signed with: the test key, a setting of the tests.
    QString apiKey = QStringLiteral("zvr-test");
    QString apiSecret = QStringLiteral("zvr-test-secret-only-for-the-stand-in-server");
    /// What the join response tells clients (seconds); a client silent for `pingTimeout` is dropped.
    int pingInterval = 5;
    int pingTimeout = 15;
    /// The ICE servers the join response names, each as {urls separated by blanks, username,
    /// credential}; the server's own connections stay on loopback.
    QList<QStringList> iceServers;
    /// Whether the join response makes the subscriber connection the primary one (as current
    /// servers do); false: the publisher, which the client then negotiates at once.
    bool subscriberPrimary = true;
    /// How often speaker changes are worked out from the audio-level header extension.
    int speakerIntervalMs = 500;
};

/// One entry of a speaker update a test makes the server send.
struct LiveKitStandInSpeaker {
    QString identity; ///< a participant of the room (an unknown one is sent under an unknown sid)
    double level = 0.0;
    bool active = true;
};

/// A LiveKit server for the tests, on loopback, speaking LiveKit's signalling protocol (the
/// two-connection flow at protocol 16) over a WebSocket and real WebRTC through the audio layer:
/// access tokens (HS256, checked with the test key; a bad one is refused at the upgrade with 401),
/// rooms made by their first participant, each published audio track forwarded to every other
/// participant of its room (a subscriber offer per change), participant updates, mutes, speakers from
/// the audio-level extension, both kinds of ping answered and a silent client dropped. A track the
/// client did not announce with AddTrack is never published.
class LiveKitStandInServer : public QObject {
    Q_OBJECT
public:
    explicit LiveKitStandInServer(std::unique_ptr<RtcStack> stack, LiveKitStandInSettings settings = {},
                                  QObject *parent = nullptr);
    ~LiveKitStandInServer() override;

    /// Listens on a free port of 127.0.0.1.
    bool listen();
    /// "ws://127.0.0.1:<port>": the URL clients are given.
    QString url() const;
    const LiveKitStandInSettings &settings() const { return m_settings; }

    /// A token signed with the test key.
    QString token(const QString &identity, const QString &name, const QString &room,
                  int validForSeconds = 3600) const;

    /// The identities in `room`, in order of arrival.
    QStringList identities(const QString &room) const;
    /// While frozen the server reads and sends nothing (no pong, no update) and drops nobody: a
    /// server that stopped answering.
    void setFrozen(bool frozen) { m_frozen = frozen; }
    bool frozen() const { return m_frozen; }
    /// Mutes (or unmutes) a participant's published microphone from the server, as LiveKit's
    /// moderation does: the participant is asked to mute it and everyone is told. False when it has
    /// none.
    bool muteMicrophone(const QString &room, const QString &identity, bool muted = true);
    /// A participant without a client (any identity and name a test needs): everyone in `room` is
    /// told it joined, later joiners find it there, and speaker updates may name it; with
    /// `microphone`, it has published an unmuted microphone (which sends nothing). `remove…` tells
    /// everyone it left.
    void injectParticipant(const QString &room, const QString &identity, const QString &name,
                           bool microphone = false);
    void removeInjectedParticipant(const QString &room, const QString &identity);
    /// Sends everyone in `room` one speaker update made of `changes`, beside the server's own.
    void sendSpeakerChanges(const QString &room, const QList<LiveKitStandInSpeaker> &changes);
    /// Closes every client's socket at once, as a server that goes away.
    void closeAll();
    /// Sends every client in `room` one binary message of `bytes` (not a signal response), in frames
    /// of at most `frameBytes`: a hostile or broken server.
    void sendRaw(const QString &room, const QByteArray &bytes, quint64 frameBytes);

signals:
    void participantJoined(const QString &room, const QString &identity);
    void participantLeft(const QString &room, const QString &identity);

private:
    friend class StandInLiveKitSession;
    void onTcpConnection();
    void onUpgraded();
    void onSpeakerTick();
    void onSilenceCheck();
    /// The session leaves its room (leave, closed socket, silence): the others are told.
    void remove(StandInLiveKitSession *session);
    /// A participant update with `info` to everyone in `room`.
    void broadcast(const QString &room, const livekit::ParticipantInfo &info);
    QList<StandInLiveKitSession *> roomOf(const QString &room) const;

    std::unique_ptr<RtcStack> m_stack;
    LiveKitStandInSettings m_settings;
    QTcpServer m_tcp;
    QWebSocketServer m_webSockets;
    QList<StandInLiveKitSession *> m_sessions;
    struct Injected {
        QString room;
        QString sid;
        QString identity;
        QString name;
        QString microphoneSid; ///< empty: no microphone
    };
    QList<Injected> m_injected;
    livekit::ParticipantInfo injectedInfo(const Injected &injected, bool left) const;
    QTimer m_speakerTimer;
    QTimer m_silenceTimer;
    bool m_frozen = false;
};
