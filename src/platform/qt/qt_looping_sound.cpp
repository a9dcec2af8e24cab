/*
 * Copies a resource to a temporary file and loops it without end until stop(). m_resource names
 * the sound already loaded, so playing it again only rewinds.
 */
#include "platform/qt/qt_looping_sound.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

QtLoopingSound::QtLoopingSound(QAudioDevice device, QObject *parent)
    : LoopingSound(parent),
      m_output(device.isNull() ? std::make_unique<QAudioOutput>() : std::make_unique<QAudioOutput>(device)),
      m_player(std::make_unique<QMediaPlayer>()) {
    m_player->setAudioOutput(m_output.get());
    m_player->setLoops(QMediaPlayer::Infinite);
}

QtLoopingSound::~QtLoopingSound() {
    m_player->stop();
}

void QtLoopingSound::play(const QString &resource, double volume) {
    m_output->setVolume(float(volume));
    if (resource != m_resource) {
        m_player->stop();
        // Cleared before the copy is tried: after a failure the next play() of this or the earlier
        // resource copies again instead of rewinding.
        m_resource.clear();
        if (!m_folder)
            m_folder = std::make_unique<QTemporaryDir>();
        const QString copy = m_folder->filePath(QFileInfo(resource).fileName());
        // QFile::copy() does not overwrite, so a file left from an earlier resource of the same
        // name must go first.
        QFile::remove(copy);
        if (!m_folder->isValid() || !QFile::copy(resource, copy))
            return;
        m_resource = resource;
        m_player->setSource(QUrl::fromLocalFile(copy));
    } else {
        m_player->setPosition(0);
    }
    m_player->play();
}

void QtLoopingSound::stop() {
    m_player->stop();
}

qint64 QtLoopingSound::positionMs() const {
    return m_player->position();
}

bool QtLoopingSound::playing() const {
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}
