#pragma once

#include "voice/engine/voice_transport.h"
#include "voice/rtc/rtc_stack.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

/// One direct connection to each other member of the room, whose offers, answers and candidates the
/// site relays; the signal poll brings them with the room's member list, which the connections
/// follow. The level sample reads the microphone and each member's received audio.
class VoiceMeshTransport final : public VoiceTransport {
public:
    explicit VoiceMeshTransport(VoiceRoomLink &room);

    QCoro::Task<> start(QJsonObject voice, QJsonObject me) override;
    void close() override;
    QCoro::Task<bool> applyMute() override;
    QMap<qint64, RtcRemoteStream *> remoteStreams() const override;
    double takeMicrophoneLevel() override;
    QMap<qint64, double> takeMemberLevels() override;
    void stopTimers() override;
    bool ticking() const override { return m_pollRunning; }
    bool timersRunning() const override { return m_pollTimer.isActive() || m_levelTimer.isActive(); }

    QCoro::Task<> pollSignals();

private:
    friend struct VoiceRoomServiceTesting;

    /// The connection to one other member and what it carries.
    struct Peer {
        std::unique_ptr<RtcPeerConnection> connection;
        QPointer<RtcRemoteStream> stream;
        /// The poll that had last started when the own offer was set, then when its answer was
        /// applied; none once the connection is up.
        std::optional<quint64> waitingSincePoll;
    };

    void applyMuteNow();
    /// The member's connection, made (without an offer) when there is none.
    RtcPeerConnection *ensurePeer(qint64 memberId);
    /// Makes the member's connection if needed and offers on it, unless it existed already. A
    /// failure closes that member only (he may just have left).
    QCoro::Task<> offerTo(qint64 memberId);
    /// Forgets and closes the member's connection, and his queued candidates unless `keepQueued`
    /// (a connection replaced by his own new offer, whose candidates those are).
    void closePeer(qint64 memberId, bool keepQueued = false);
    void closeAllPeers();
    /// How many members the mesh connects to at most.
    int connectionLimit() const;
    /// A member past the limit stays unconnected: `error` says so, once a room.
    void noteRoomFull();
    /// Queues a candidate for a member whose connection cannot take it yet, within the bounds.
    void queueCandidate(qint64 memberId, const RtcIceCandidate &candidate);
    bool isCurrent(qint64 memberId, const RtcPeerConnection *connection) const;
    /// Closes the connections of own offers that have waited too many polls for their answer, or
    /// since the answer for the connection to come up.
    void withdrawStaleOffers(quint64 poll);
    QCoro::Task<> handleSignal(QJsonObject signal);
    QCoro::Task<> onOffer(qint64 from, QJsonObject payload);
    QCoro::Task<> onAnswer(qint64 from, QJsonObject payload);
    QCoro::Task<> onIce(qint64 from, QJsonObject payload);
    /// Adds the member's queued candidates to its connection, in arrival order; refused ones drop.
    QCoro::Task<> addQueuedCandidates(qint64 memberId);

    QTimer m_pollTimer;
    QTimer m_levelTimer;
    // A poll is skipped while the previous one still runs.
    bool m_pollRunning = false;
    quint64 m_polls = 0; ///< polls started in this room

    QJsonArray m_iceServers;
    // The stack is shared with the steps waiting on it, so that it outlives a leave under way.
    std::shared_ptr<RtcStack> m_stack;
    std::unique_ptr<RtcLocalStream> m_localStream;
    std::map<qint64, Peer> m_peerConnections;
    QMap<qint64, QList<RtcIceCandidate>> m_pendingIce;
    bool m_roomFullNoticed = false;
};
