#pragma once

#include "platform/audio_player.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QPointer>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QNetworkAccessManager;
class QNetworkReply;

/// Plays a voice message through Qt Multimedia. The sound is fetched by the application's own image
/// network access (site headers only to the site's host, never a cookie), not by the media backend's
/// HTTP, and played from memory; only http and https sources are fetched.
class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    /// Plays to `device`, or to the system's default output when it is null.
    explicit QtAudioPlayer(QAudioDevice device = {}, QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    void play(const QUrl &source) override;
    void pause() override;
    void resume() override;

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    QPointer<QNetworkReply> m_fetch;
    QBuffer m_sound;
    QUrl m_loaded; ///< the source whose bytes m_sound holds
};
