/*
 * Plays a message's voice through an AudioPlayer and keeps copies of its playing flag, position
 * and duration for the view. The player's signals refresh the copies, and toggle reads them to
 * choose between pausing, resuming and starting. Where create gives no player, toggle does
 * nothing.
 */
#include "messenger/message/audio_message_player_state.h"

#include "messenger/message/message_rich_content.h"

#include <algorithm>

AudioMessagePlayerState::AudioMessagePlayerState(QObject *parent)
    : QObject(parent), m_player(AudioPlayer::create()) {
    if (!m_player)
        return;
    connect(m_player.get(), &AudioPlayer::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        emit stateChanged();
    });
    connect(m_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 position) {
        m_positionMs = position;
        emit stateChanged();
    });
    connect(m_player.get(), &AudioPlayer::durationChanged, this, [this](qint64 duration) {
        m_durationMs = duration;
        emit stateChanged();
    });
    // Back at 0, the next toggle starts the voice again instead of resuming; the duration stays,
    // so timeText still shows the length.
    connect(m_player.get(), &AudioPlayer::completed, this, [this] {
        m_playing = false;
        m_positionMs = 0;
        emit stateChanged();
    });
}

AudioMessagePlayerState::~AudioMessagePlayerState() = default;

void AudioMessagePlayerState::setUrl(const QString &url) {
    if (m_url == url)
        return;
    // A list reuses its views: another message's voice starts from nothing, the old one silenced.
    if (m_player && m_playing)
        m_player->pause();
    m_url = url;
    m_playing = false;
    m_positionMs = 0;
    m_durationMs = 0;
    emit urlChanged();
    emit stateChanged();
}

double AudioMessagePlayerState::progress() const {
    // An unknown duration gives a full bar and avoids a division by zero.
    if (m_durationMs <= 0)
        return 1.0;
    return std::clamp(static_cast<double>(m_positionMs) / static_cast<double>(m_durationMs), 0.0, 1.0);
}

QString AudioMessagePlayerState::timeText() const {
    return RichContent::formatClock(m_positionMs) + QStringLiteral(" / ") +
           RichContent::formatClock(m_durationMs);
}

void AudioMessagePlayerState::toggle() {
    if (!m_player)
        return;
    // Paused at 3000 of 10000 ms it resumes; at 0 it plays from the start, provided isWebMedia
    // accepts the address.
    if (m_playing) {
        m_player->pause();
    } else if (m_positionMs > 0 && m_durationMs > 0 && m_positionMs < m_durationMs) {
        m_player->resume();
    } else if (RichContent::isWebMedia(m_url)) {
        m_player->play(QUrl(m_url));
    }
}
