/*
 * Fetches a sound over HTTP as a whole, keeps it in a memory buffer and lets a QMediaPlayer read
 * it from there. play() only starts the fetch; the reply's finished handler fills the buffer and
 * begins playback. m_fetch marks the reply still waited for and m_loaded the source the buffer
 * holds. The player's state, position and duration signals are passed on, and the end of the sound
 * becomes completed().
 */
#include "platform/qt/qt_audio_player.h"

#include "platform/qt/site_image_network.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QNetworkReply>
#include <QNetworkRequest>

QtAudioPlayer::QtAudioPlayer(QAudioDevice device, QObject *parent)
    : AudioPlayer(parent), m_network(std::make_unique<SiteImageNetworkAccessManager>()),
      m_output(device.isNull() ? std::make_unique<QAudioOutput>() : std::make_unique<QAudioOutput>(device)),
      m_player(std::make_unique<QMediaPlayer>()) {
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                emit playingChanged(state == QMediaPlayer::PlayingState);
            });
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(m_player.get(), &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    emit completed();
            });
}

QtAudioPlayer::~QtAudioPlayer() {
    if (m_fetch)
        m_fetch->abort();
    // The buffer goes before the player: the player lets go of it first.
    m_player->stop();
    m_player->setSourceDevice(nullptr);
}

void QtAudioPlayer::play(const QUrl &source) {
    const QString scheme = source.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    // The same source again needs no new fetch: the buffered bytes are played from the start.
    if (source == m_loaded) {
        m_player->setPosition(0);
        m_player->play();
        return;
    }
    // abort() emits finished at once, so the old reply's handler clears m_fetch and leaves on the
    // error before the new reply is stored.
    if (m_fetch)
        m_fetch->abort();
    QNetworkReply *reply = m_network->get(QNetworkRequest(source));
    m_fetch = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, source] {
        reply->deleteLater();
        if (m_fetch != reply)
            return;
        m_fetch = nullptr;
        // A reply without an HTTP status gives 0 here and is refused like a 404; the sound loaded
        // before stays in place.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
            return;
        m_player->stop();
        // The player must let go of the buffer before its bytes change, and QBuffer takes
        // setData() only while closed.
        m_player->setSourceDevice(nullptr);
        m_sound.close();
        m_sound.setData(reply->readAll());
        m_sound.open(QIODevice::ReadOnly);
        m_loaded = source;
        m_player->setSourceDevice(&m_sound, source);
        m_player->play();
    });
}

void QtAudioPlayer::pause() {
    m_player->pause();
}

void QtAudioPlayer::resume() {
    m_player->play();
}
