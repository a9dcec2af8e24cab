#pragma once

#include "voice/engine/voice_transport.h"
#include "voice/livekit/livekit_room.h"

#include <QList>
#include <QPointer>

/// A channel room whose join reply names a LiveKit room: the room client carries the audio both
/// ways and plays what it receives; its participants and speakers join the site's member list.
class VoiceLiveKitTransport final : public VoiceTransport {
public:
    using VoiceTransport::VoiceTransport;

    /// Reads `voice.livekit` (`url`, `token`) and connects to that room.
    QCoro::Task<> start(QJsonObject voice, QJsonObject me) override;
    /// Stops listening to the room, disconnects it and lets it go.
    void close() override;
    QCoro::Task<bool> applyMute() override;
    /// The heartbeat's merge of the site's list over LiveKit (entries not named stay).
    void takeHeartbeatPeers(const QJsonArray &list, const VoiceOwnValues &own) override;

    LiveKitRoom *room() const { return m_liveKitRoom; }
    /// The member id a participant's identity names ("u42" after trimming), else 0.
    static qint64 userIdFromIdentity(const QString &identity);

private:
    /// Rebuilds `peers` from the current list and the room's participants (entries are added and
    /// updated, never dropped); publishes and notifies.
    void syncLiveKitPeers();
    void onLiveKitParticipantDisconnected(const LiveKitParticipant &participant);
    void onLiveKitSpeakersChanged(const QList<LiveKitSpeaker> &speakers);

    QPointer<LiveKitRoom> m_liveKitRoom;
};
