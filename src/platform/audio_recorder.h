#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

/// The microphone: permission, and recording to a file. One recorder records one file at a time.
class AudioRecorder {
public:
    /// How a recording is made. Uncompressed PCM in a WAV file.
    struct Config {
        int sampleRate = 16000;
        int channels = 1;
        int bitRate = 128000; ///< passed on; PCM has the rate its format gives
        bool autoGain = false;
        bool echoCancel = false;
        bool noiseSuppress = false;
    };

    virtual ~AudioRecorder() = default;
    /// Whether the member lets the application use the microphone.
    virtual QCoro::Task<bool> requestPermission() = 0;
    /// Starts recording into `path` (created or replaced). Fails with AppError when no recording
    /// can start (no microphone, a file that cannot be written).
    virtual QCoro::Task<> start(QString path, Config config) = 0;
    /// Stops the recording and gives the recorded file's path, or nothing when none was running.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;

    using Factory = std::function<std::unique_ptr<AudioRecorder>()>;
    /// A new recorder from the factory the program installed; nothing when none is installed.
    static std::unique_ptr<AudioRecorder> create();
    static void setFactory(Factory factory);
};
