#pragma once

#include "voice/engine/voice_room_service.h"
#include "voice/livekit/livekit_room.h"

/// Tests: one tick of the engine's periodic work at a moment of their choosing, and a look at what
/// the engine holds.
struct VoiceRoomServiceTesting {
    static QCoro::Task<> poll(VoiceRoomService &engine) { return engine.pollSignals(); }
    static QCoro::Task<> heartbeat(VoiceRoomService &engine) { return engine.heartbeat(); }
    static void sample(VoiceRoomService &engine) { engine.sampleLevels(); }
    static bool timersRunning(const VoiceRoomService &engine) {
        return engine.m_pollTimer.isActive() || engine.m_heartbeatTimer.isActive() ||
               engine.m_levelTimer.isActive();
    }
    /// A heartbeat or a poll is under way.
    static bool ticking(const VoiceRoomService &engine) {
        return engine.m_heartbeatRunning || engine.m_pollRunning;
    }
    static QJsonArray iceServers(const VoiceRoomService &engine) { return engine.m_iceServers; }
    static RtcPeerConnection *connection(const VoiceRoomService &engine, qint64 memberId) {
        const auto it = engine.m_peerConnections.find(memberId);
        return it == engine.m_peerConnections.end() ? nullptr : it->second.connection.get();
    }
    static QList<qint64> connectedMembers(const VoiceRoomService &engine) {
        QList<qint64> ids;
        for (const auto &[memberId, peer] : engine.m_peerConnections)
            ids.append(memberId);
        return ids;
    }
    /// The candidates of a member still waiting for his connection.
    static QList<RtcIceCandidate> queuedCandidates(const VoiceRoomService &engine, qint64 memberId) {
        return engine.m_pendingIce.value(memberId);
    }
    static int queuedMembers(const VoiceRoomService &engine) { return int(engine.m_pendingIce.size()); }
    static bool capturing(const VoiceRoomService &engine) {
        return engine.m_localStream && !engine.m_localStream->stopped();
    }
    static void setLocalLevel(VoiceRoomService &engine, double level) { engine.m_localLevel = level; }
    static LiveKitRoom *liveKitRoom(const VoiceRoomService &engine) { return engine.m_liveKitRoom; }
    static qint64 userIdFromIdentity(const QString &identity) {
        return VoiceRoomService::userIdFromIdentity(identity);
    }
};
