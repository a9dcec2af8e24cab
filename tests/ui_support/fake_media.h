#pragma once

#include "messenger/message/message_composer_state.h"
#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "platform/file_picker.h"
#include "utils/app_error.h"

#include <QCoroTimer>
#include <QList>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

/// A file dialog that answers as scripted: the next paths to give (nothing: cancelled), or a failure.
class FakeFilePicker final : public FilePicker {
public:
    QList<std::optional<QString>> images; ///< the next image answers, in order (empty list: cancel)
    QList<std::optional<QString>> videos;
    QString failure; ///< when set, every pick fails with it
    int imageRequests = 0;
    int videoRequests = 0;
    FilePicker::ImageRequest lastImageRequest;
    FilePicker::VideoRequest lastVideoRequest;

    QCoro::Task<std::optional<QString>> pickImage(ImageRequest request) override {
        ++imageRequests;
        lastImageRequest = request;
        if (!failure.isEmpty())
            throw AppError(failure);
        co_return images.isEmpty() ? std::nullopt : images.takeFirst();
    }
    QCoro::Task<std::optional<QString>> pickVideo(VideoRequest request) override {
        ++videoRequests;
        lastVideoRequest = request;
        if (!failure.isEmpty())
            throw AppError(failure);
        co_return videos.isEmpty() ? std::nullopt : videos.takeFirst();
    }
};

/// What the fake recorders of a test did, shared by every recorder the factory made.
struct FakeRecorderLog {
    bool permission = true;
    QString startFailure;
    QString stopFailure;
    QList<QString> started; ///< the paths recordings were started on
    QList<AudioRecorder::Config> configs;
    int stops = 0;
    bool recording = false;
};

/// A microphone that records nothing: start and stop succeed (or fail) as the log says; stop gives
/// the path the recording was started on.
class FakeAudioRecorder final : public AudioRecorder {
public:
    explicit FakeAudioRecorder(std::shared_ptr<FakeRecorderLog> log) : m_log(std::move(log)) {}
    QCoro::Task<bool> requestPermission() override { co_return m_log->permission; }
    QCoro::Task<> start(QString path, Config config) override {
        if (!m_log->startFailure.isEmpty())
            throw AppError(m_log->startFailure);
        m_log->started.append(path);
        m_log->configs.append(config);
        m_log->recording = true;
        m_path = path;
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override {
        ++m_log->stops;
        if (!m_log->stopFailure.isEmpty())
            throw AppError(m_log->stopFailure);
        m_log->recording = false;
        co_return m_path.isEmpty() ? std::nullopt : std::optional<QString>(m_path);
    }

    /// Installs a factory of recorders that share `log`.
    static void install(const std::shared_ptr<FakeRecorderLog> &log) {
        AudioRecorder::setFactory([log] { return std::make_unique<FakeAudioRecorder>(log); });
    }

private:
    std::shared_ptr<FakeRecorderLog> m_log;
    QString m_path;
};

/// A player the test drives: it records the calls and emits what the test tells it to.
class FakeAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    QList<QString> calls; ///< "play <url>", "pause", "resume"
    void play(const QUrl &source) override { calls.append(QStringLiteral("play ") + source.toString()); }
    void pause() override { calls.append(QStringLiteral("pause")); }
    void resume() override { calls.append(QStringLiteral("resume")); }

    /// The last player the installed factory made.
    static FakeAudioPlayer *&last() {
        static FakeAudioPlayer *player = nullptr;
        return player;
    }
    static void install() {
        AudioPlayer::setFactory([] {
            auto player = std::make_unique<FakeAudioPlayer>();
            last() = player.get();
            return player;
        });
    }
};

/// A composer host that records what it is asked to post and upload, and fails or waits as told.
class FakeComposerHost : public QObject, public MessageComposerHost {
    Q_OBJECT
    Q_INTERFACES(MessageComposerHost)
    Q_PROPERTY(bool audio MEMBER audio)
    Q_PROPERTY(bool video MEMBER video)
public:
    bool audio = true;
    bool video = true;
    QString sendFailure;   ///< the next sends fail with it while set
    QString uploadFailure; ///< audio and video uploads fail with it while set
    int delayMs = 0;       ///< every call completes after this long
    QList<ComposedMessage> sent;
    QList<QString> audioUploads;
    QList<QString> videoUploads;

    QCoro::Task<> sendComposed(ComposedMessage message) override {
        co_await wait();
        if (!sendFailure.isEmpty())
            throw AppError(sendFailure);
        sent.append(message);
    }
    bool uploadsAudio() const override { return audio; }
    bool uploadsVideo() const override { return video; }
    QCoro::Task<QString> uploadAudio(QString filePath) override {
        co_await wait();
        if (!uploadFailure.isEmpty())
            throw AppError(uploadFailure);
        audioUploads.append(filePath);
        co_return QStringLiteral("https://site.example/voice-%1.wav").arg(audioUploads.size());
    }
    QCoro::Task<QString> uploadVideo(QString filePath) override {
        co_await wait();
        if (!uploadFailure.isEmpty())
            throw AppError(uploadFailure);
        videoUploads.append(filePath);
        co_return QStringLiteral("https://site.example/clip-%1.mp4").arg(videoUploads.size());
    }

private:
    QCoro::Task<> wait() {
        if (delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delayMs);
            co_await timer;
        }
    }
};
