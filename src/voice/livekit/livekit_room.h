#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class RtcStack;

/// One participant of a LiveKit room as the room client knows it.
struct LiveKitParticipant {
    QString sid;      ///< the server's id of the participant in this room ("PA_…")
    QString identity; ///< the identity its access token names
    QString name;     ///< its display name, empty when it has none
    /// Whether it has published a microphone, and whether that microphone is off; a participant
    /// without a published microphone counts as muted.
    bool hasMicrophone = false;
    bool microphoneMuted = true;
    bool operator==(const LiveKitParticipant &) const = default;
};

/// One participant speaking now, with its level (0..1), as the server's speaker updates tell it.
struct LiveKitSpeaker {
    QString sid;
    QString identity;
    double level = 0.0;
    bool operator==(const LiveKitSpeaker &) const = default;
};

/// A LiveKit room client: the room's signalling socket (LiveKit's protocol over a WebSocket), a
/// publisher connection that sends the microphone and a subscriber connection that the server
/// offers and on which every other participant's audio arrives and plays at once. Events are
/// signals, everything runs on the Qt thread, failures are AppError in French; no text of a failure
/// holds the access token or the address's query.
///
/// One room is connected once: after a disconnection (asked for or not) a new room is made. A room
/// destroyed while a step is under way fails that step from the event loop.
class LiveKitRoom : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected };
    Q_ENUM(State)
    /// Why a connected room ended.
    enum class DisconnectReason {
        ClientInitiated, ///< `disconnectFromRoom`
        ServerLeave,     ///< the server sent leave (removed, room closed, server shutting down)
        SignalClosed,    ///< the signalling socket closed or failed
        PingTimeout,     ///< no pong within the server's ping timeout
        MediaFailed,     ///< the room's primary connection failed
    };
    Q_ENUM(DisconnectReason)

    /// The connecting step's limit.
    static constexpr int kConnectTimeoutMs = 15000;
    /// How long the server may take to accept the microphone's publication.
    static constexpr int kPublishTimeoutMs = 10000;
    /// The largest signalling message (and frame) taken from the server; LiveKit's own stay far
    /// below. A larger one ends the room as a lost connection instead of being buffered whole.
    static constexpr quint64 kMaxIncomingMessageBytes = 4 * 1024 * 1024;

    /// A room over the stack `RtcStack::create()` makes.
    explicit LiveKitRoom(QObject *parent = nullptr);
    LiveKitRoom(std::unique_ptr<RtcStack> stack, QObject *parent = nullptr);
    ~LiveKitRoom() override;

    /// Connects to the server at `url` (ws, wss, http or https) with the access token: completes
    /// once the server accepted the token and the room's first connection is up. Fails on a blank
    /// or unusable URL, a blank or refused token, a server that cannot be reached, and after
    /// `kConnectTimeoutMs`.
    QCoro::Task<> connectToRoom(QString url, QString token);
    /// Leaves the room (tells the server), closes both connections and releases the microphone.
    /// Signals `disconnected` with ClientInitiated when it was connected.
    void disconnectFromRoom();

    State state() const;
    /// The local participant, present once connected.
    std::optional<LiveKitParticipant> localParticipant() const;
    /// The other participants, in order of arrival.
    QList<LiveKitParticipant> remoteParticipants() const;
    /// Who speaks now, loudest first.
    QList<LiveKitSpeaker> activeSpeakers() const;

    /// Switches the local microphone on or off; completes when applied. The first switch on
    /// captures and publishes it (a microphone, with the audio-level header extension); off after
    /// that sends silence and tells the server, which tells the others.
    QCoro::Task<> setMicrophoneEnabled(bool enabled);
    bool isMicrophoneEnabled() const;

    /// Tests: the limit of `connectToRoom`.
    void setConnectTimeoutForTesting(int ms);

signals:
    void connected();
    /// A participant joined after the local one did (those already there come with `connected`).
    void participantConnected(const LiveKitParticipant &participant);
    void participantDisconnected(const LiveKitParticipant &participant);
    /// A participant's microphone went off or on: muted or unmuted, published or withdrawn. The
    /// local participant's own switch signals these too.
    void trackMuted(const LiveKitParticipant &participant);
    void trackUnmuted(const LiveKitParticipant &participant);
    /// The speakers changed: the whole current list, loudest first.
    void activeSpeakersChanged(const QList<LiveKitSpeaker> &speakers);
    /// A connected room ended; nothing is signalled afterwards.
    void disconnected(LiveKitRoom::DisconnectReason reason);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
