#pragma once

#include "support/test_support.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

// Real audio devices for tests, on the private PulseAudio that scripts/test.sh starts. Each test
// loads its own null sink (the output: its monitor records what was played) and pipe source (a
// microphone that a tone writer feeds), under names no other test uses, so audio tests run in
// parallel with the rest of the suite.

/// Whether a PulseAudio server answers.
bool pulseAudioAvailable();

/// Skips the test when no PulseAudio server runs, or fails it when the environment requires one
/// (ZVR_REQUIRE_PULSE=1, set by scripts/test.sh).
#define ZVR_REQUIRE_PULSE_AUDIO()                                                                            \
    do {                                                                                                     \
        if (!pulseAudioAvailable()) {                                                                        \
            if (qEnvironmentVariableIntValue("ZVR_REQUIRE_PULSE") == 1)                                      \
                FAIL() << "PulseAudio is required (ZVR_REQUIRE_PULSE=1) but does not answer";                \
            GTEST_SKIP() << "no PulseAudio server";                                                          \
        }                                                                                                    \
    } while (false)

/// A null sink and a pipe source of one's own, unloaded at destruction. A null sink with nothing to
/// play renders in blocks of up to 2 s, and a new stream waits for the end of the current one: a
/// stream of silence keeps it rendering in short blocks, so that after its first 2 s any playback
/// starts at once. Tests that care keep one pair for a whole suite.
class PulseTestDevices {
public:
    explicit PulseTestDevices(const QString &tag);
    ~PulseTestDevices();
    PulseTestDevices(const PulseTestDevices &) = delete;
    PulseTestDevices &operator=(const PulseTestDevices &) = delete;

    /// Empty when both devices loaded, else what went wrong.
    QString error() const { return m_error; }
    QString sinkName() const { return m_sink; }
    QString monitorName() const { return m_sink + QStringLiteral(".monitor"); }
    QString sourceName() const { return m_source; }
    QString fifoPath() const { return m_fifo; }
    /// The environment that sends a child process to this pair (its default input and output).
    QProcessEnvironment environment() const;
    /// How many streams record from the microphone now.
    int captureStreams() const;
    /// How many streams the process `pid` plays into the output now.
    int playbackStreams(qint64 pid) const;

private:
    QString m_sink;
    QString m_source;
    QString m_fifo;
    int m_sinkModule = -1;
    int m_sourceModule = -1;
    QString m_error;
    std::unique_ptr<QProcess> m_keepAlive;
};

/// Writes a microphone signal into a pipe source in real time (48 kHz mono, 10 ms blocks): silence
/// until told otherwise.
class ToneWriter {
public:
    explicit ToneWriter(const QString &fifoPath);
    ~ToneWriter();
    ToneWriter(const ToneWriter &) = delete;
    ToneWriter &operator=(const ToneWriter &) = delete;

    /// A sine of `frequency` Hz at `amplitude` (0..1 of full scale); 0 Hz writes silence.
    void setTone(double frequency, double amplitude = 0.5);
    void setSilent() { setTone(0.0); }

private:
    void run(int fd);
    std::atomic<double> m_frequency{0.0};
    std::atomic<double> m_amplitude{0.0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

/// Records a source (a sink's monitor) and tells its recent level and frequency. Reads on the Qt
/// thread's event loop: wait with `waitUntil`, which runs it.
class AudioMeter {
public:
    explicit AudioMeter(const QString &sourceName);
    ~AudioMeter();

    /// The peak (0..1) of the last `windowMs` of audio.
    double peak(int windowMs = 200) const;
    /// The frequency (Hz) of the last `windowMs`, from its zero crossings; 0 in silence.
    double frequency(int windowMs = 200) const;
    /// Whether a tone of about `frequency` Hz (±8 %) with a peak of at least 0.05 is heard.
    bool hearsTone(double frequency) const;
    /// The amplitude (0..1) of the `frequency` Hz component of the last `windowMs`: tells tones
    /// apart in a mix, where the zero crossings of `frequency` cannot.
    double toneLevel(double frequency, int windowMs = 200) const;
    /// Whether the last 200 ms carry each of the tones, each at an amplitude of at least 0.05.
    bool hearsTones(const QList<double> &frequencies) const;
    /// Whether the last 200 ms are silent (peak below 0.01).
    bool hearsSilence() const;

    /// From now on, takes every 200 ms of what is recorded, back to back, and counts those that do
    /// not carry the tone of `frequency` Hz as `hearsTone` hears it: silence, or a break in the tone
    /// that shows as another pitch.
    void countGaps(double frequency);
    /// The windows taken since `countGaps`, and those among them without the tone.
    int windowsCounted() const { return m_windows; }
    int gapWindows() const { return m_gaps; }

private:
    void read();
    void countWindows(const QByteArray &received);
    std::unique_ptr<QProcess> m_process;
    QByteArray m_samples; ///< the last seconds of s16le mono at 48 kHz
    double m_gapTone = 0.0;
    QByteArray m_window; ///< what has been recorded of the window being counted
    int m_windows = 0;
    int m_gaps = 0;
};
