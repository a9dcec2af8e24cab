/*
 * Lets tests run the engine's periodic steps by hand and read private state of the engine and of
 * its current transport. Mesh queries go through `mesh`, which narrows the transport to the mesh
 * kind; without a transport, or with the LiveKit one, they answer null, empty, zero or false, so a
 * test can ask at any moment of a room's life.
 */
#pragma once

#include "voice/engine/voice_livekit_transport.h"
#include "voice/engine/voice_mesh_transport.h"
#include "voice/engine/voice_room_service.h"
#include "voice/livekit/livekit_room.h"

/// Tests: one tick of the engine's periodic work at a moment of their choosing, and a look at what
/// the engine holds.
struct VoiceRoomServiceTesting {
    static QCoro::Task<> poll(VoiceRoomService &engine) { return engine.pollSignals(); }
    static QCoro::Task<> heartbeat(VoiceRoomService &engine) { return engine.heartbeat(); }
    static void sample(VoiceRoomService &engine) { engine.sampleLevels(); }
    static bool timersRunning(const VoiceRoomService &engine) {
        // The heartbeat timer is the engine's own and the others are the transport's, so both are
        // asked; without a transport the heartbeat alone decides.
        return engine.m_heartbeatTimer.isActive() ||
               (engine.m_transport && engine.m_transport->timersRunning());
    }
    /// A heartbeat or a poll is under way.
    static bool ticking(const VoiceRoomService &engine) {
        return engine.m_heartbeatRunning || (engine.m_transport && engine.m_transport->ticking());
    }
    static QJsonArray iceServers(const VoiceRoomService &engine) {
        const VoiceMeshTransport *transport = mesh(engine);
        return transport ? transport->m_iceServers : QJsonArray();
    }
    static RtcPeerConnection *connection(const VoiceRoomService &engine, qint64 memberId) {
        const VoiceMeshTransport *transport = mesh(engine);
        if (!transport)
            return nullptr;
        const auto it = transport->m_peerConnections.find(memberId);
        // The pointer stays owned by the transport's map entry: it must not be kept past that
        // member's removal or the leave.
        return it == transport->m_peerConnections.end() ? nullptr : it->second.connection.get();
    }
    static QList<qint64> connectedMembers(const VoiceRoomService &engine) {
        QList<qint64> ids;
        if (const VoiceMeshTransport *transport = mesh(engine)) {
            for (const auto &[memberId, peer] : transport->m_peerConnections)
                ids.append(memberId);
        }
        return ids;
    }
    /// The candidates of a member still waiting for his connection.
    static QList<RtcIceCandidate> queuedCandidates(const VoiceRoomService &engine, qint64 memberId) {
        const VoiceMeshTransport *transport = mesh(engine);
        // `value` gives an empty list for a member without an entry and adds none, so the query
        // leaves the queue as it was.
        return transport ? transport->m_pendingIce.value(memberId) : QList<RtcIceCandidate>();
    }
    static int queuedMembers(const VoiceRoomService &engine) {
        const VoiceMeshTransport *transport = mesh(engine);
        // Counts members, not candidates: two members with 3 and 5 queued candidates give 2.
        return transport ? int(transport->m_pendingIce.size()) : 0;
    }
    static bool capturing(const VoiceRoomService &engine) {
        const VoiceMeshTransport *transport = mesh(engine);
        // A stream still held but already stopped does not count as capturing.
        return transport && transport->m_localStream && !transport->m_localStream->stopped();
    }
    static void setLocalLevel(VoiceRoomService &engine, double level) { engine.m_levels.local = level; }
    static LiveKitRoom *liveKitRoom(const VoiceRoomService &engine) {
        const auto *transport = dynamic_cast<const VoiceLiveKitTransport *>(engine.m_transport.data());
        return transport ? transport->room() : nullptr;
    }
    static qint64 userIdFromIdentity(const QString &identity) {
        return VoiceLiveKitTransport::userIdFromIdentity(identity);
    }

private:
    static const VoiceMeshTransport *mesh(const VoiceRoomService &engine) {
        // A dynamic_cast of a null pointer is null, so an absent transport and one of another kind
        // look the same to the callers.
        return dynamic_cast<const VoiceMeshTransport *>(engine.m_transport.data());
    }
};
