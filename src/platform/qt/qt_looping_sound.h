#pragma once

#include "platform/looping_sound.h"

#include <QAudioDevice>
#include <QTemporaryDir>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

/// Loops a resource sound through Qt Multimedia. The sound is copied once into a private temporary
/// folder and played from that file: the media backend starts a file over reliably at its end, which
/// it does not always do for a sound read from memory.
class QtLoopingSound final : public LoopingSound {
    Q_OBJECT
public:
    /// Plays to `device`, or to the system's default output when it is null.
    explicit QtLoopingSound(QAudioDevice device = {}, QObject *parent = nullptr);
    ~QtLoopingSound() override;

    void play(const QString &resource, double volume) override;
    void stop() override;

    /// Whether the media player is playing, and where in the sound (tests).
    bool playing() const;
    qint64 positionMs() const;

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_resource; ///< the resource whose copy the player holds
};
