#pragma once

#include "platform/audio_recorder.h"

#include <QAudioDevice>
#include <QFile>
#include <memory>

class QAudioSource;

/// Records the microphone through Qt Multimedia's audio input into a 16-bit PCM WAV file. The sound
/// server converts the microphone to the asked rate and channel count, so the file has exactly the
/// configured format (Qt 6.4's media recorder writes 44.1 kHz stereo WAV whatever it is asked).
class QtAudioRecorder final : public AudioRecorder {
public:
    /// Records from `device`, or from the system's default input at each start when it is null.
    explicit QtAudioRecorder(QAudioDevice device = {});
    ~QtAudioRecorder() override;

    /// Qt 6.4 has no permission request on the desktop: the system's own privacy setting, if any,
    /// applies at start, which then fails.
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<> start(QString path, Config config) override;
    QCoro::Task<std::optional<QString>> stop() override;

private:
    void finishFile();

    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    QFile m_file;
    int m_sampleRate = 0;
    int m_channels = 0;
};
