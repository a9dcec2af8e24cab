// The call ringtone played for real: the application's sound is heard at its volume at a loudspeaker
// of the test's own (a PulseAudio null sink, whose monitor records it), starts over at its end, and
// falls silent once stopped. Needs the private PulseAudio that scripts/test.sh starts.

#include "platform/qt/qt_looping_sound.h"
#include "support/pulse_audio.h"
#include "support/test_support.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kRate = 16000;

/// The peak (0..1) of each quarter second of 16-bit mono samples.
QList<double> quarterPeaks(const QByteArray &pcm) {
    QList<double> peaks;
    const qsizetype perQuarter = kRate / 4;
    for (qsizetype start = 0; start + perQuarter <= pcm.size() / 2; start += perQuarter) {
        double peak = 0;
        for (qsizetype i = start; i < start + perQuarter; ++i)
            peak = std::max(peak, std::abs(qFromLittleEndian<qint16>(pcm.constData() + 2 * i)) / 32768.0);
        peaks.append(peak);
    }
    return peaks;
}

class QtLoopingSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZVR_REQUIRE_PULSE_AUDIO();
        devices = std::make_unique<PulseTestDevices>(QStringLiteral("ringtone"));
        ASSERT_TRUE(devices->error().isEmpty()) << devices->error().toStdString();
        ASSERT_TRUE(waitUntil([&] {
            for (const QAudioDevice &device : QMediaDevices::audioOutputs()) {
                if (device.id() == devices->sinkName().toUtf8())
                    loudspeaker = device;
            }
            return !loudspeaker.isNull();
        }));
    }
    void TearDown() override {
        if (monitor.state() != QProcess::NotRunning) {
            monitor.kill();
            monitor.waitForFinished(2000);
        }
        devices.reset();
    }
    void record() {
        monitor.start(QStringLiteral("parec"), {"--device=" + devices->monitorName(), "--format=s16le",
                                                "--rate=" + QString::number(kRate), "--channels=1", "--raw"});
        ASSERT_TRUE(monitor.waitForStarted(5000));
    }
    QByteArray recorded() {
        monitor.waitForReadyRead(100);
        return monitor.readAllStandardOutput();
    }

    std::unique_ptr<PulseTestDevices> devices;
    QAudioDevice loudspeaker;
    QProcess monitor;
};

TEST_F(QtLoopingSoundTest, TheRingtoneIsHeardAndStartsOverAtItsEndUntilStopped) {
    QFile asset(QStringLiteral(":/assets/sounds/call_ringtone.wav"));
    ASSERT_TRUE(asset.exists());
    const double seconds = double(asset.size() - 44) / (22050 * 2);
    ASSERT_GT(seconds, 1.0);
    ASSERT_LT(seconds, 4.0);

    record();
    QtLoopingSound sound(loudspeaker);
    sound.play(asset.fileName(), 0.85);
    QByteArray pcm;
    // Heard at the loudspeaker: the first chime, at the volume asked (0.85 of the file's 0.55 peak).
    ASSERT_TRUE(waitUntil(
        [&] {
            pcm += recorded();
            const QList<double> peaks = quarterPeaks(pcm);
            return !peaks.isEmpty() && *std::max_element(peaks.cbegin(), peaks.cend()) > 0.3;
        },
        15000))
        << "the ringtone was never heard";
    const QList<double> heard = quarterPeaks(pcm);
    EXPECT_LT(*std::max_element(heard.cbegin(), heard.cend()), 0.6);

    // It reaches the end of the sound and starts over, still playing.
    qint64 furthest = 0;
    bool startedOver = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            const qint64 at = sound.positionMs();
            furthest = std::max(furthest, at);
            startedOver = startedOver || (furthest > qint64(seconds * 1000) - 400 && at < furthest - 1000);
            return startedOver && at > 100 && sound.playing();
        },
        int(seconds * 3000) + 15000))
        << "the ringtone did not start over; furthest position " << furthest;

    sound.stop();
    EXPECT_FALSE(sound.playing());
    spinFor(300);
    recorded();
    pcm.clear();
    ASSERT_TRUE(waitUntil(
        [&] {
            pcm += recorded();
            return pcm.size() >= 2 * kRate;
        },
        15000));
    const QList<double> peaks = quarterPeaks(pcm);
    EXPECT_LT(*std::max_element(peaks.cbegin(), peaks.cend()), 0.02) << "the ringtone went on after stop";
}

} // namespace
