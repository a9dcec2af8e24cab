// A voice message recorded and played for real: the composer records a tone from a microphone of the
// test's own (a PulseAudio pipe source), the file is a 16 kHz mono WAV holding that tone, and the
// message's player fetches it from the stand-in site and plays it to the test's own null sink, whose
// monitor hears it. Needs the private PulseAudio that scripts/test.sh starts.

#include "messenger/message/audio_message_player_state.h"
#include "messenger/message/message_composer_state.h"
#include "platform/qt/qt_audio_player.h"
#include "platform/qt/qt_audio_recorder.h"
#include "services/messenger_route_fixture.h"
#include "ui_support/fake_media.h"
#include "ui_support/qml_view.h"
#include "utils/wav_header.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

QString pactl(const QStringList &arguments, bool *ok = nullptr) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool finished = process.waitForFinished(5000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool pulseAudioAnswers() {
    bool ok = false;
    pactl({QStringLiteral("info")}, &ok);
    return ok;
}

/// Peak (0..1) and zero-crossing frequency of 16-bit mono samples.
struct Reading {
    double peak = 0;
    double frequency = 0;
};
Reading measure(const QByteArray &pcm, int sampleRate) {
    Reading reading;
    const qsizetype count = pcm.size() / 2;
    if (count < 2)
        return reading;
    int crossings = 0;
    qint16 previous = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qint16 sample = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        reading.peak = std::max(reading.peak, std::abs(sample) / 32768.0);
        if (i > 0 && ((previous < 0) != (sample < 0)))
            ++crossings;
        previous = sample;
    }
    reading.frequency = crossings / 2.0 / (double(count) / sampleRate);
    return reading;
}

/// The samples from the first to the last one above a tenth of full scale.
QByteArray withoutSilence(const QByteArray &pcm) {
    const qsizetype count = pcm.size() / 2;
    auto loud = [&](qsizetype i) {
        return std::abs(qFromLittleEndian<qint16>(pcm.constData() + 2 * i)) > 3277;
    };
    qsizetype first = 0, last = count - 1;
    while (first < count && !loud(first))
        ++first;
    while (last > first && !loud(last))
        --last;
    return first < last ? pcm.mid(2 * first, 2 * (last - first + 1)) : QByteArray();
}

/// A microphone and a loudspeaker of the test's own, unloaded at the end, and a 440 Hz tone written
/// into the microphone in real time.
class VoiceMessageAudioTest : public MessengerRouteTest {
protected:
    void SetUp() override {
        MessengerRouteTest::SetUp();
        if (!pulseAudioAnswers()) {
            if (qEnvironmentVariableIntValue("ZVR_REQUIRE_PULSE") == 1)
                FAIL() << "PulseAudio is required (ZVR_REQUIRE_PULSE=1) but does not answer";
            GTEST_SKIP() << "no PulseAudio server";
        }
        const QString tag = QString::number(QCoreApplication::applicationPid());
        sink = QStringLiteral("zvr_voice_msg_out_") + tag;
        source = QStringLiteral("zvr_voice_msg_in_") + tag;
        fifo = tempDir.filePath(QStringLiteral("mic.fifo"));
        bool ok = false;
        sinkModule = pactl({"load-module", "module-null-sink", "sink_name=" + sink}, &ok);
        ASSERT_TRUE(ok) << "cannot load a null sink";
        sourceModule = pactl({"load-module", "module-pipe-source", "source_name=" + source, "file=" + fifo,
                              "format=s16le", "rate=48000", "channels=1"},
                             &ok);
        ASSERT_TRUE(ok) << "cannot load a pipe source";
        tone = std::thread([this] { writeTone(); });
    }

    void TearDown() override {
        stopTone = true;
        if (tone.joinable())
            tone.join();
        if (!sourceModule.isEmpty())
            pactl({"unload-module", sourceModule});
        if (!sinkModule.isEmpty())
            pactl({"unload-module", sinkModule});
        AudioRecorder::setFactory({});
        AudioPlayer::setFactory({});
        MessengerRouteTest::TearDown();
    }

    // 440 Hz at half scale, 10 ms blocks, paced by the clock. Non-blocking: while nothing records,
    // the source reads nothing and a full pipe drops blocks rather than holding the writer.
    void writeTone() {
        const int fd = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        const int rate = 48000;
        std::vector<qint16> block(rate / 100);
        qint64 written = 0;
        const auto start = std::chrono::steady_clock::now();
        while (!stopTone) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = qint16(16000 * std::sin(2 * M_PI * 440 * double(written + qint64(i)) / rate));
            if (::write(fd, block.data(), block.size() * 2) < 0 && errno != EAGAIN)
                break;
            written += qint64(block.size());
            std::this_thread::sleep_until(start + std::chrono::microseconds(written * 1000000 / rate));
        }
        ::close(fd);
    }

    static QAudioDevice findDevice(const QList<QAudioDevice> &devices, const QString &id) {
        for (const QAudioDevice &device : devices) {
            if (QString::fromUtf8(device.id()) == id)
                return device;
        }
        return {};
    }

    QString sink, source, fifo, sinkModule, sourceModule;
    std::thread tone;
    std::atomic<bool> stopTone{false};
};

TEST_F(VoiceMessageAudioTest, RecordedByTheComposerAndPlayedByTheMessage) {
    QAudioDevice microphone, loudspeaker;
    ASSERT_TRUE(QmlView::waitFor([&] {
        microphone = findDevice(QMediaDevices::audioInputs(), source);
        loudspeaker = findDevice(QMediaDevices::audioOutputs(), sink);
        return !microphone.isNull() && !loudspeaker.isNull();
    }));
    AudioRecorder::setFactory([microphone] { return std::make_unique<QtAudioRecorder>(microphone); });
    AudioPlayer::setFactory([loudspeaker] { return std::make_unique<QtAudioPlayer>(loudspeaker); });

    // Record about 1.5 s through the composer.
    FakeComposerHost host;
    MessageComposerState composer;
    composer.setHost(&host);
    composer.toggleRecord();
    ASSERT_TRUE(QmlView::waitFor([&] { return composer.recording(); }));
    spinFor(1500);
    composer.toggleRecord();
    ASSERT_TRUE(QmlView::waitFor([&] { return composer.voicePending(); }));
    const QString path = *composer.pendingVoiceFile();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("zvr-voice-")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QFile::remove(path);
    const std::optional<WavHeader::Info> info = WavHeader::read(bytes.left(WavHeader::kSize));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 16000);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(qsizetype(info->dataBytes), bytes.size() - WavHeader::kSize);
    const double seconds = info->dataBytes / 32000.0;
    EXPECT_GT(seconds, 0.8);
    EXPECT_LT(seconds, 2.5);
    // The last half second holds the tone (the first samples may be silence while the pipe fills).
    const Reading recorded = measure(bytes.right(16000), 16000);
    EXPECT_GT(recorded.peak, 0.2);
    EXPECT_NEAR(recorded.frequency, 440, 35);

    // The message plays it from the site to the test's loudspeaker, whose monitor hears the tone.
    site->route("GET", QStringLiteral("/wp-content/uploads/zvr/voice-e2e.wav"),
                [bytes](const SiteRequest &) { return SiteReply::text(bytes, "audio/wav"); });
    QProcess monitor;
    monitor.start(QStringLiteral("parec"), {"--device=" + sink + ".monitor", "--format=s16le", "--rate=48000",
                                            "--channels=1", "--latency-msec=20"});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    QByteArray heard;
    QObject::connect(&monitor, &QProcess::readyReadStandardOutput, &monitor,
                     [&] { heard += monitor.readAllStandardOutput(); });

    AudioMessagePlayerState player;
    player.setUrl(site->origin() + QStringLiteral("/wp-content/uploads/zvr/voice-e2e.wav"));
    bool sawPlaying = false, completed = false;
    QObject::connect(&player, &AudioMessagePlayerState::stateChanged, &player, [&] {
        sawPlaying = sawPlaying || player.playing();
        completed = completed || (sawPlaying && !player.playing() && player.timeText().startsWith("00:00 /"));
    });
    player.toggle();
    ASSERT_TRUE(QmlView::waitFor([&] { return sawPlaying; }, 10000));
    ASSERT_TRUE(QmlView::waitFor([&] { return completed; }, 15000));
    EXPECT_NEAR(player.durationMs() / 1000.0, seconds, 0.25);
    spinFor(300);
    monitor.kill();
    monitor.waitForFinished(2000);
    heard += monitor.readAllStandardOutput();
    const QByteArray tonePlayed = withoutSilence(heard);
    EXPECT_GT(tonePlayed.size() / 96000.0, seconds * 0.5);
    const Reading played = measure(tonePlayed, 48000);
    EXPECT_GT(played.peak, 0.1);
    EXPECT_NEAR(played.frequency, 440, 60);
}

} // namespace
