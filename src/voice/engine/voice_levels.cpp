// The level sample of a mesh room: every 400 ms the microphone's reading and each member's reading
// of the audio received from him give the levels, and every entry's `speaking` and `audio_level`.

#include "voice/engine/voice_level_rules.h"
#include "voice/engine/voice_room_service.h"
#include "voice/engine/voice_transport.h"

#include <algorithm>

namespace {

/// Readings below this count as silence.
constexpr double kSilence = 0.01;

double heard(double reading) {
    return reading < kSilence ? 0.0 : std::min(reading, 1.0);
}

} // namespace

void VoiceRoomService::sampleLevels() {
    if (!m_joined)
        return;
    // The own level is the microphone's reading and nothing else: another member's voice played
    // here must not make the local member speak. Muted, the reading is taken and dropped, so the
    // first one after unmuting starts afresh.
    const double microphone = m_transport ? m_transport->takeMicrophoneLevel() : 0.0;
    m_levels.local = m_muted ? 0.0 : heard(microphone);

    // Each member's level is his own audio as decoded here (not the connection's outgoing
    // microphone), and a quiet reading replaces a loud one, so that his ring goes off when he stops.
    if (m_transport) {
        const QMap<qint64, double> readings = m_transport->takeMemberLevels();
        for (auto it = readings.cbegin(); it != readings.cend(); ++it)
            m_levels.members.insert(it.key(), heard(it.value()));
    }

    QList<VoicePeerEntry> sampled;
    sampled.reserve(m_peers.size());
    for (const VoicePeerEntry &entry : std::as_const(m_peers)) {
        const qint64 userId = entry.userId();
        const bool own = userId == m_ownUserId;
        const double level = audioLevelFor(userId);
        QJsonObject fields = entry.fields;
        if (own)
            fields.insert(QStringLiteral("muted"), m_muted);
        const bool muted = own ? m_muted : entry.muted();
        fields.insert(QStringLiteral("speaking"), VoiceLevelRules::speaking(muted, level));
        fields.insert(QStringLiteral("audio_level"), VoiceLevelRules::percent(level));
        sampled.append(VoicePeerEntry(fields));
    }
    m_peers = sampled;
    publish();
}
