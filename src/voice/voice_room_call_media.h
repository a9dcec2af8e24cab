/*
 * Presents the voice-room engine as the audio side of a call: each override passes straight to the
 * engine object held by value. No call state is copied here, so the getters read the engine
 * directly, and its change signal is relayed as the interface's own.
 */
#pragma once

#include "voice/dm_call_media.h"
#include "voice/engine/voice_room_service.h"

/// A call's audio through the voice-room engine, joined in call mode.
class VoiceRoomCallMedia final : public DmCallMedia {
public:
    explicit VoiceRoomCallMedia(const WpApiService &api) : m_room(api) {
        connect(&m_room, &VoiceRoomService::changed, this, &DmCallMedia::changed);
    }

    bool joined() const override { return m_room.joined(); }
    qint64 dmCallId() const override { return m_room.dmCallId(); }
    bool muted() const override { return m_room.muted(); }
    QCoro::Task<> joinDmCall(qint64 callId) override { return m_room.joinDmCall(callId); }
    QCoro::Task<> leave() override { return m_room.leave(true); }
    QCoro::Task<> setMuted(bool muted) override { return m_room.setMuted(muted); }
    void dispose() override { m_room.dispose(); }

    /// The engine itself (tests).
    const VoiceRoomService &room() const { return m_room; }

private:
    VoiceRoomService m_room;
};
