#pragma once

#include "platform/looping_sound.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct GstLoopingPipeline;

/// Loops one of the application's own WAV sounds through GStreamer, on the audio layer's control
/// thread. The sound's samples are read once and fed round and round into a small playback pipeline
/// whose streaming thread keeps the output's buffer full: starting over needs no seek, and a busy Qt
/// thread cannot starve the sound (a media player driven from the Qt thread was heard to stall).
class GstLoopingSound final : public LoopingSound {
    Q_OBJECT
public:
    /// Plays through `element` (the system's sound output when empty) to `device` (that output's
    /// default when empty).
    explicit GstLoopingSound(QString device = {}, QString element = {}, QObject *parent = nullptr);
    ~GstLoopingSound() override;

    void play(const QString &resource, double volume) override;
    void stop() override;

    /// Whether a sound was started and not stopped since.
    bool playing() const { return bool(m_pipeline); }

    /// 16-bit PCM samples and their format, as read from a WAV file.
    struct Samples {
        QByteArray pcm;
        int rate = 0;
        int channels = 0;
    };
    /// The samples of a 16-bit PCM WAV file with the plain 44-byte header (as the application's own
    /// sounds are written); nothing for another file.
    static std::shared_ptr<const Samples> readWav(const QByteArray &file);

private:
    QString m_device;
    QString m_element;
    QString m_resource; ///< the resource whose samples m_samples holds
    std::shared_ptr<const Samples> m_samples;
    std::shared_ptr<GstLoopingPipeline> m_pipeline;
};
