#pragma once

#include "voice/engine/voice_room_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>

/// What carries a room's audio once the site has let the member in: direct connections that the
/// site signals (`VoiceMeshTransport`) or a LiveKit media server (`VoiceLiveKitTransport`). The room
/// keeps the public state, the member list and the heartbeat; the transport fills the list from what
/// it hears and owns everything it opened.
///
/// A room makes one transport per join and lets it go at its leave (after `close`, from the event
/// loop: the leave may come from one of the transport's own signals). Steps of the transport that
/// resume after the leave find the room's epoch moved on and change nothing.
class VoiceTransport : public QObject {
public:
    using JoinAttempt = VoiceRoomService::JoinAttempt;
    using OwnValues = VoiceRoomService::OwnValues;

    explicit VoiceTransport(VoiceRoomService &engine) : m_engine(engine) {}

    /// Brings the audio up for a join whose reply has been read; completes once the transport has
    /// cleared `connecting` and the periodic work runs. Throws what stops it.
    virtual QCoro::Task<> start(std::shared_ptr<JoinAttempt> attempt, QJsonObject voice, QJsonObject me) = 0;
    /// Closes everything the transport opened, at once and without waiting.
    virtual void close() = 0;
    /// Applies the room's `muted` flag to the microphone. False when the room was left meanwhile, in
    /// which case nothing else may follow.
    virtual QCoro::Task<bool> applyMute() = 0;
    /// A heartbeat reply's member list, with the own values the heartbeat sent.
    virtual void takeHeartbeatPeers(const QJsonArray &list, const OwnValues &own) = 0;
    /// The audio received from each other member.
    virtual QMap<qint64, RtcRemoteStream *> remoteStreams() const { return {}; }
    /// The microphone's reading since the last one (0 without a microphone of the transport's own).
    virtual double takeMicrophoneLevel() { return 0.0; }
    /// Each member's reading of the audio received from him since the last one.
    virtual QMap<qint64, double> takeMemberLevels() { return {}; }
    /// The signal poll and the level sample of transports that have them stop.
    virtual void stopTimers() {}
    /// A periodic step of this transport is under way.
    virtual bool ticking() const { return false; }
    virtual bool timersRunning() const { return false; }

protected:
    VoiceRoomService &m_engine;
};
