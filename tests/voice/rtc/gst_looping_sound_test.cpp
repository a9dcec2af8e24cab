// The call ringtone played for real through the audio layer: the application's sound is heard at its
// volume at a loudspeaker of the test's own (a PulseAudio null sink, whose monitor records it), starts
// over at its end, falls silent once stopped, and starts again at once after a stop. Needs the
// private PulseAudio that scripts/test.sh starts.

#include "support/pulse_audio.h"
#include "support/test_support.h"
#include "utils/wav_header.h"
#include "voice/rtc/gst_looping_sound.h"
#include "voice/rtc/gst_rtc_stack.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const QString kRingtone = QStringLiteral(ZVR_SOURCE_DIR "/assets/sounds/call_ringtone.wav");
/// The ringtone lasts 2 s: two chimes in its first 0.85 s (peak 0.55), then a pause.
constexpr int kLoopMs = 2000;
constexpr double kVolume = 0.85;

/// A WAV file of `frames` frames, with its format and sample size changed where asked.
QByteArray wav(int channels, int rate, int bits = 16, int format = 1, qsizetype frames = 100) {
    const QByteArray pcm(frames * channels * 2, '\x10');
    QByteArray file = WavHeader::pcm16(rate, channels, quint32(pcm.size())) + pcm;
    qToLittleEndian<quint16>(quint16(format), file.data() + 20);
    qToLittleEndian<quint16>(quint16(bits), file.data() + 34);
    return file;
}

TEST(GstLoopingSoundWav, ReadsSixteenBitPcmAndRefusesTheRest) {
    QFile asset(kRingtone);
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const auto ringtone = GstLoopingSound::readWav(asset.readAll());
    ASSERT_TRUE(ringtone);
    EXPECT_EQ(ringtone->rate, 22050);
    EXPECT_EQ(ringtone->channels, 1);
    EXPECT_EQ(ringtone->pcm.size(), 22050 * 2 * kLoopMs / 1000);

    const auto stereo = GstLoopingSound::readWav(wav(2, 48000, 16));
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->pcm.size(), 100 * 4);

    QByteArray truncated = wav(1, 22050, 16);
    truncated.chop(10);
    const struct {
        const char *what;
        QByteArray file;
    } refused[] = {
        {"empty", QByteArray()},
        {"not RIFF", QByteArray("OggS") + wav(1, 22050, 16).mid(4)},
        {"8-bit", wav(1, 22050, 8)},
        {"floating point", wav(1, 22050, 16, 3)},
        {"no samples", wav(1, 22050, 16, 1, 0)},
        {"absurd rate", wav(1, 1, 16)},
        {"data chunk past the end", truncated},
    };
    for (const auto &file : refused)
        EXPECT_FALSE(GstLoopingSound::readWav(file.file)) << file.what;
}

class GstLoopingSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZVR_REQUIRE_PULSE_AUDIO();
        devices = std::make_unique<PulseTestDevices>(QStringLiteral("ringtone"));
        ASSERT_TRUE(devices->error().isEmpty()) << devices->error().toStdString();
        meter = std::make_unique<AudioMeter>(devices->monitorName());
    }
    void TearDown() override {
        // The pipelines go down on the audio layer's thread: wait for it before the devices go.
        EXPECT_TRUE(waitUntil([] { return GstRtcStack::pipelinesForTesting() == 0; }, 10000));
        meter.reset();
        devices.reset();
    }

    bool hears() const { return meter->peak(100) >= 0.3; }
    /// Whether the output stays silent for `ms`, longer than the ringtone's pause.
    bool staysSilent(int ms) const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            spinFor(50);
            if (meter->peak(100) >= 0.02)
                return false;
        }
        return true;
    }

    std::unique_ptr<PulseTestDevices> devices;
    std::unique_ptr<AudioMeter> meter;
};

TEST_F(GstLoopingSoundTest, TheRingtoneIsHeardStartsOverStopsAndStartsAgainAtOnce) {
    GstLoopingSound sound(devices->sinkName());
    sound.play(kRingtone, kVolume);
    EXPECT_TRUE(sound.playing());
    // The first null-sink block can take 2 s to render; a loaded machine delays what the meter reads,
    // so each step has room for a loop or two more.
    ASSERT_TRUE(waitUntil([&] { return hears(); }, 15000)) << "the ringtone was never heard";
    // At the volume asked: 0.85 of the file's 0.55 peak.
    double loudest = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            loudest = std::max(loudest, meter->peak(100));
            return meter->peak(300) < 0.05;
        },
        3 * kLoopMs + 4000))
        << "no pause after the chimes";
    EXPECT_GT(loudest, 0.35);
    EXPECT_LT(loudest, 0.6);
    // After the pause the chimes come again: the sound started over.
    ASSERT_TRUE(waitUntil([&] { return hears(); }, 2 * kLoopMs + 4000)) << "the ringtone did not start over";

    sound.stop();
    EXPECT_FALSE(sound.playing());
    ASSERT_TRUE(waitUntil([&] { return meter->peak(300) < 0.01; }, 3000))
        << "the ringtone went on after stop";
    EXPECT_TRUE(staysSilent(kLoopMs + 500)) << "the ringtone came back after stop";

    // Started, stopped and started again in one go, as a call that rings anew does: it rings.
    sound.play(kRingtone, kVolume);
    sound.stop();
    sound.play(kRingtone, kVolume);
    EXPECT_TRUE(waitUntil([&] { return hears(); }, 5000)) << "the ringtone did not start again";
    sound.stop();
}

TEST_F(GstLoopingSoundTest, AMissingSoundOrOutputStaysSilentWithoutFailing) {
    GstLoopingSound missing(devices->sinkName());
    missing.play(QStringLiteral(":/no/such/sound.wav"), kVolume);
    EXPECT_FALSE(missing.playing());

    GstLoopingSound nowhere(QStringLiteral("zvr_no_such_sink"));
    nowhere.play(kRingtone, kVolume);
    nowhere.stop();
    EXPECT_TRUE(staysSilent(500));
}

} // namespace
