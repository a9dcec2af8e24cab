/*
 * Drives the message composer's state without a view: its text, its one pending medium, voice
 * recording, uploading and posting. A test loads the fakes with what they will give, calls the
 * composer as the view would, waits for its state to settle, then reads host.sent, the site's
 * logged requests and the notices gathered in shown. Images are uploaded to the site, while voice
 * and video go through the host's own uploads. The picker, the recorder factory, the recording
 * folder and the tick are process-wide, so SetUp() installs them before the composer exists and
 * TearDown() undoes them. Emoji insertion is tested apart, without the fixture.
 */
#include "messenger/message/message_composer_state.h"
#include "messenger/message/voice_recordings.h"
#include "services/messenger_route_fixture.h"
#include "services/transient_notifications.h"
#include "ui_support/fake_media.h"
#include "ui_support/qml_view.h"
#include "utils/upload_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// In these tests only images arrive at this route; voice and video uploads are logged by the fake
// host instead.
const QString kUpload = QStringLiteral("/wp-json/zentrovia/v1/mobile/community/upload-media");

class MessageComposerTest : public MessengerRouteTest {
protected:
    void SetUp() override {
        MessengerRouteTest::SetUp();
        // A fatal failure here makes gtest skip the test body but still run TearDown(), which
        // copes with a composer that was never made.
        ASSERT_TRUE(recordings.isValid());
        VoiceRecordings::setDirectoryForTesting(recordings.path());
        FilePicker::setInstance(&picker);
        recorder = std::make_shared<FakeRecorderLog>();
        FakeAudioRecorder::install(recorder);
        // The tick is static and one test lowers it to 5, so the usual 1000 is set both before and
        // after each test.
        MessageComposerState::setRecordTickForTesting(1000);
        // Dismissed before the connection below is made, so a notice left by an earlier test
        // cannot end up in shown.
        TransientNotifications::instance().dismiss();
        // The notifier outlives the test; with context as the receiver, Qt drops the connection
        // when the fixture goes. Only a visible notice is noted, so a change that hides one adds
        // nothing to the list.
        QObject::connect(&TransientNotifications::instance(), &TransientNotifications::changed, &context,
                         [this] {
                             if (TransientNotifications::instance().visible())
                                 shown.append(TransientNotifications::instance().text());
                         });
        composer = std::make_unique<MessageComposerState>();
        composer->setHost(&host);
    }
    // The composer goes first, because it was given a plain pointer to host and works with the
    // picker, recorder and folder undone below. The picker is a member of this fixture, so its
    // registration must be withdrawn before the fixture is destroyed.
    void TearDown() override {
        composer.reset();
        FilePicker::setInstance(nullptr);
        AudioRecorder::setFactory({});
        MessageComposerState::setRecordTickForTesting(1000);
        VoiceRecordings::setDirectoryForTesting({});
        MessengerRouteTest::TearDown();
    }

    // The time is an upper limit, not a pause. Callers assert on the result, since going on after
    // a timeout would check a state that was never reached.
    static bool waitUntil(const std::function<bool()> &done, int ms = 10000) {
        return QmlView::waitFor(done, ms);
    }
    // submit() raises sending() before it returns, so the wait cannot end too early. True means
    // only that the attempt is over: a failed upload or post ends it as well, so callers look at
    // host.sent to learn whether the message went out.
    bool sendAndWait() {
        composer->submit();
        return waitUntil([this] { return !composer->sending(); });
    }
    // The PNG signature at the start is what lets this pass as an image; the rest is filler, as
    // nothing here decodes it.
    QString pngFile(const QString &name) { return writeFile(name, QByteArray("\x89PNG\r\n\x1a\n fake", 14)); }
    QString mp4File(const QString &name) {
        // The length is given because the content starts with zero bytes, and a plain C string
        // would end at the first one. The literal is split because the "f" of "ftyp" is a hex
        // digit and would otherwise be read as part of \x18.
        return writeFile(name, QByteArray("\0\0\0\x18"
                                          "ftypmp42 fake",
                                          16));
    }

    /// Records one voice message and waits until it is pending; gives its file.
    QString recordOne() {
        // The same call starts and stops a recording. Both changes arrive later, so each is
        // awaited; toggling again too soon would not be a stop. EXPECT is used because gtest's
        // ASSERT macros cannot return from a function that gives a value.
        composer->toggleRecord();
        EXPECT_TRUE(waitUntil([this] { return composer->recording(); }));
        composer->toggleRecord();
        EXPECT_TRUE(waitUntil([this] { return composer->voicePending(); }));
        return composer->pendingVoiceFile().value_or(QString());
    }

    QTemporaryDir recordings; ///< stands for the member's runtime folder
    FakeFilePicker picker;
    std::shared_ptr<FakeRecorderLog> recorder;
    FakeComposerHost host;
    std::unique_ptr<MessageComposerState> composer;
    QObject context;
    QStringList shown;
};

TEST_F(MessageComposerTest, WhatCanBeSent) {
    // Text made only of spaces and line breaks counts as nothing to send.
    EXPECT_FALSE(composer->canSend());
    composer->setText(QStringLiteral("   \n "));
    EXPECT_FALSE(composer->canSend());
    // Enter with nothing to send does nothing.
    composer->submit();
    EXPECT_FALSE(composer->sending());
    EXPECT_TRUE(host.sent.isEmpty());

    composer->setText(QStringLiteral(" salut "));
    EXPECT_TRUE(composer->canSend());
    composer->setText(QString());
    // A GIF is enough by itself, with the text empty.
    composer->chooseGif(QStringLiteral("https://gifs.example/a.gif"));
    EXPECT_TRUE(composer->canSend());
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->recording(); }));
    // A running recording blocks sending even though the GIF chosen above is still pending.
    EXPECT_FALSE(composer->canSend());
}

TEST_F(MessageComposerTest, NothingIsComposedOrSentWhileTheSiteCannotBeReachedAndTheTextStays) {
    QSignalSpy changes(composer.get(), &MessageComposerState::stateChanged);
    composer->setText(QStringLiteral("on se retrouve à 21 h"));
    ASSERT_NO_FATAL_FAILURE(loseTheSite());
    EXPECT_TRUE(composer->siteUnreachable());
    // Setting the text may account for one signal, so a count above 1 shows that losing the site
    // was signalled too.
    EXPECT_GT(changes.count(), 1) << "the view hears of it";
    EXPECT_FALSE(composer->canSend());
    // Each way of adding or sending something is tried in turn: sending, a GIF, an emoji and a
    // recording. All must leave the composer as it was.
    composer->submit();
    composer->chooseGif(QStringLiteral("https://gifs.example/bravo.gif"));
    composer->insertEmojiAt(QStringLiteral("🎮"), -1, -1);
    composer->toggleRecord();
    // Recording starts asynchronously, so a wrongly accepted start needs a moment to become
    // visible.
    spinFor(50);
    EXPECT_FALSE(composer->sending());
    EXPECT_FALSE(composer->recording());
    EXPECT_FALSE(composer->hasPending());
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(composer->text(), QStringLiteral("on se retrouve à 21 h"));

    ASSERT_NO_FATAL_FAILURE(reachAgain());
    EXPECT_FALSE(composer->siteUnreachable());
    // The text was never cleared, so the message can go out without being typed again.
    ASSERT_TRUE(composer->canSend());
    ASSERT_TRUE(sendAndWait());
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(host.sent[0].content, QStringLiteral("on se retrouve à 21 h"));
}

TEST_F(MessageComposerTest, GifAloneGoesWithEmptyContentAndTheFieldEmpties) {
    QStringList fieldTexts;
    // This signal is how the composer changes what the view's field shows; the test collects the
    // texts to see exactly when it does so.
    QObject::connect(composer.get(), &MessageComposerState::replaceFieldText, &context,
                     [&](const QString &text, int) { fieldTexts << text; });
    composer->setText(QStringLiteral("   "));
    composer->chooseGif(QStringLiteral(""));
    EXPECT_FALSE(composer->gifPending()); // an empty sheet result changes nothing
    composer->chooseGif(QStringLiteral("https://gifs.example/bravo.gif"));
    ASSERT_TRUE(sendAndWait());
    ASSERT_EQ(host.sent.size(), 1);
    // The three spaces are trimmed away, leaving empty content beside the GIF's address.
    EXPECT_EQ(host.sent[0].content, QString());
    EXPECT_EQ(host.sent[0].gifUrl, QStringLiteral("https://gifs.example/bravo.gif"));
    EXPECT_EQ(host.sent[0].imageUrl, QString());
    // Exactly one replacement, with empty text: neither setText() nor choosing a GIF writes back
    // into the field, only the send does.
    EXPECT_EQ(fieldTexts, QStringList{QString()});
    EXPECT_FALSE(composer->hasPending());
}

TEST_F(MessageComposerTest, OneMediumAtATime) {
    composer->chooseGif(QStringLiteral("https://gifs.example/a.gif"));
    picker.images = {pngFile(QStringLiteral("photo.png"))};
    composer->pickImage();
    ASSERT_TRUE(waitUntil([this] { return composer->imagePending(); }));
    // The image takes the GIF's place once it is accepted; the video then does the same to the
    // image.
    EXPECT_FALSE(composer->gifPending());

    picker.videos = {mp4File(QStringLiteral("clip.mp4"))};
    composer->pickVideo();
    ASSERT_TRUE(waitUntil([this] { return composer->videoPending(); }));
    EXPECT_FALSE(composer->imagePending());
    EXPECT_EQ(picker.lastImageRequest.quality, 85);
    EXPECT_EQ(picker.lastImageRequest.maxWidth, 1920);
    EXPECT_EQ(picker.lastVideoRequest.maxDurationSeconds, 180);

    // A cancelled pick changes nothing; "Retirer" empties everything.
    composer->pickImage();
    // picker.images was not filled again, so this pick comes back with no file, as a cancelled one
    // does. The short spin lets that result arrive before checking that the video is still there.
    spinFor(20);
    EXPECT_TRUE(composer->videoPending());
    composer->clearPendingMedia();
    EXPECT_FALSE(composer->hasPending());

    picker.failure = QStringLiteral("Boîte de dialogue indisponible.");
    composer->pickImage();
    composer->pickVideo();
    ASSERT_TRUE(waitUntil([this] { return shown.size() == 2; }));
    // Each failure carries the prefix of the button that caused it, in the order of the calls.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Image : Boîte de dialogue indisponible."),
                                  QStringLiteral("Vidéo : Boîte de dialogue indisponible.")}));
}

TEST_F(MessageComposerTest, APickThatIsNotItsKindOrTooLargeIsRefusedAtOnce) {
    QFile big(tempDir.filePath(QStringLiteral("immense.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // A genuine signature makes sure the refusal is for the size and not for the kind.
    big.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
    // One byte over the limit is the smallest size that must be refused. Resizing reaches it
    // without building that much data in memory.
    ASSERT_TRUE(big.resize(UploadRules::kMaxImageBytes + 1));
    big.close();
    struct Case {
        bool video;
        QString path;
        QString notice;
    };
    // Content decides, not the extension: a PDF named .png and a PNG named .mp4 are both refused.
    // The missing file checks that the notice gives the bare file name, without its folder.
    const QList<Case> cases = {
        {false, writeFile(QStringLiteral("rapport.png"), "%PDF-1.7"),
         QStringLiteral("Image : Ce fichier n’est pas une image.")},
        {false, big.fileName(), QStringLiteral("Image : Image trop volumineuse (10 Mo au plus).")},
        {false, tempDir.filePath(QStringLiteral("absent.png")),
         QStringLiteral("Image : Fichier illisible : absent.png")},
        {true, pngFile(QStringLiteral("photo.mp4")),
         QStringLiteral("Vidéo : Ce fichier n’est pas une vidéo.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        // Without this the wait below would end at once on the previous case's notice.
        shown.clear();
        if (c.video) {
            picker.videos = {c.path};
            composer->pickVideo();
        } else {
            picker.images = {c.path};
            composer->pickImage();
        }
        ASSERT_TRUE(waitUntil([this] { return !shown.isEmpty(); }));
        EXPECT_EQ(shown, QStringList{c.notice});
        EXPECT_FALSE(composer->hasPending());
    }
    // Refusal happens when the file is picked, so no request has reached the site after all four
    // cases.
    EXPECT_TRUE(site->requestsTo(kUpload).isEmpty());
}

TEST_F(MessageComposerTest, ImageIsUploadedThenPostedByItsRawUrl) {
    composer->setText(QStringLiteral("  regarde  "));
    picker.images = {pngFile(QStringLiteral("capture.png"))};
    composer->pickImage();
    ASSERT_TRUE(waitUntil([this] { return composer->imagePending(); }));
    ASSERT_TRUE(sendAndWait());
    ASSERT_EQ(site->requestsTo(kUpload).size(), 1);
    // The form field is named "image" and keeps the name of the picked file.
    EXPECT_EQ(site->requestsTo(kUpload).first().part("image")->fileName, QByteArray("capture.png"));
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(host.sent[0].content, QStringLiteral("regarde"));
    // The posted address points straight into the site's upload folder, and the attachment id from
    // the upload goes with it.
    EXPECT_TRUE(host.sent[0].imageUrl.startsWith(site->origin() + QStringLiteral("/wp-content/uploads/zvr/")))
        << host.sent[0].imageUrl.toStdString();
    EXPECT_GT(host.sent[0].attachmentId, 0);
}

TEST_F(MessageComposerTest, AFailedUploadPostsNothingAndTheNextSendUploadsAgain) {
    QStringList fieldTexts;
    QObject::connect(composer.get(), &MessageComposerState::replaceFieldText, &context,
                     [&](const QString &text, int) { fieldTexts << text; });
    composer->setText(QStringLiteral("avec image"));
    const QString file = pngFile(QStringLiteral("a.png"));
    picker.images = {file};
    composer->pickImage();
    ASSERT_TRUE(waitUntil([this] { return composer->imagePending(); }));
    // Only the first upload fails; the next one gets the route's normal answer.
    site->scriptOnce("POST", kUpload, SiteReply::json(QJsonObject{{"error", "disque plein"}}, 500));
    ASSERT_TRUE(sendAndWait());
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(composer->text(), QStringLiteral("avec image"));
    // Whatever the field was told during the attempt, the last word is the member's own text, so
    // nothing has to be typed again.
    EXPECT_EQ(fieldTexts.last(), QStringLiteral("avec image"));
    EXPECT_EQ(composer->pendingImageFile(), std::optional<QString>(file));
    // The file is kept but has no address yet, which is why the next send has to upload it again.
    EXPECT_EQ(composer->pendingImageUrl(), QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Upload image impossible (500)")))
        << shown[0].toStdString();

    ASSERT_TRUE(sendAndWait());
    // One failed upload and one good one, but a single post.
    EXPECT_EQ(site->requestsTo(kUpload).size(), 2);
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(MessageComposerTest, AFailedPostKeepsTheUploadedImageAndResendsItWithoutUploading) {
    composer->setText(QStringLiteral("photo"));
    const QString file = pngFile(QStringLiteral("b.png"));
    picker.images = {file};
    composer->pickImage();
    ASSERT_TRUE(waitUntil([this] { return composer->imagePending(); }));
    // This time the upload succeeds and the post fails, the opposite of the previous test.
    host.sendFailure = QStringLiteral("Salon introuvable.");
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Salon introuvable.")});
    EXPECT_EQ(composer->text(), QStringLiteral("photo"));
    EXPECT_EQ(composer->pendingImageFile(), std::optional<QString>(file));
    // The address and id are saved for comparison: the second send must reuse these very values.
    const QString keptUrl = composer->pendingImageUrl();
    const qint64 keptId = composer->pendingAttachmentId();
    EXPECT_FALSE(keptUrl.isEmpty());
    EXPECT_GT(keptId, 0);
    EXPECT_TRUE(composer->canSend());

    host.sendFailure.clear();
    ASSERT_TRUE(sendAndWait());
    // Still 1 after two sends. A second upload would leave an extra copy on the site.
    EXPECT_EQ(site->requestsTo(kUpload).size(), 1);
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(host.sent[0].imageUrl, keptUrl);
    EXPECT_EQ(host.sent[0].attachmentId, keptId);
}

TEST_F(MessageComposerTest, VoiceAndVideoGoThroughTheHostsUploads) {
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->recording(); }));
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->voicePending(); }));
    ASSERT_TRUE(sendAndWait());
    // The file handed to the host is the one the recorder wrote.
    ASSERT_EQ(host.audioUploads, QList<QString>{recorder->started.last()});
    EXPECT_EQ(host.sent.last().audioUrl, QStringLiteral("https://site.example/voice-1.wav"));

    const QString match = mp4File(QStringLiteral("match.mp4"));
    picker.videos = {match};
    composer->pickVideo();
    ASSERT_TRUE(waitUntil([this] { return composer->videoPending(); }));
    host.uploadFailure = QStringLiteral("Upload impossible (413): trop gros");
    ASSERT_TRUE(sendAndWait());
    // A failed upload stops the send before the post, so only the voice message is counted.
    EXPECT_EQ(host.sent.size(), 1);
    EXPECT_TRUE(composer->videoPending());
    host.uploadFailure.clear();
    ASSERT_TRUE(sendAndWait());
    // The failed try does not appear in this list, so one entry is expected after two sends.
    EXPECT_EQ(host.videoUploads, QList<QString>{match});
    EXPECT_EQ(host.sent.last().videoFileUrl, QStringLiteral("https://site.example/clip-1.mp4"));
}

TEST_F(MessageComposerTest, RecordingsArePrivateWavFilesAndASecondReplacesTheFirst) {
    // Under this mask new files would usually get 0644 and folders 0755. The stricter modes
    // checked below must therefore be set on purpose and cannot come from the environment. The
    // mask belongs to the whole process, so the old one is put back afterwards.
    const mode_t previousMask = ::umask(022);
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->recording(); }));
    ASSERT_EQ(recorder->configs.size(), 1);
    const AudioRecorder::Config config = recorder->configs.first();
    EXPECT_EQ(config.sampleRate, 16000);
    EXPECT_EQ(config.channels, 1);
    EXPECT_EQ(config.bitRate, 128000);
    EXPECT_FALSE(config.autoGain || config.echoCancel || config.noiseSuppress);
    const QFileInfo first(recorder->started.first());
    // In a folder and a file of the member's alone, under a name nobody can guess.
    EXPECT_EQ(first.absolutePath(), QDir(recordings.path()).filePath("zvr-voice"));
    // After the prefix come thirteen digits, a second number and 32 random hex digits. The second
    // number is the process id: removeLeftovers() relies on it to spare the recordings of the
    // running client.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^zvr-voice-\\d{13}-\\d+-[0-9a-f]{32}\\.wav$"))
                    .match(first.fileName())
                    .hasMatch())
        << first.fileName().toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(first.absoluteFilePath()).constData(), &info), 0);
    // Masking with 0777 drops the file-type bits that st_mode also holds, leaving only the
    // permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(first.absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::umask(previousMask);
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->voicePending(); }));
    EXPECT_EQ(composer->pendingVoiceFile(), std::optional<QString>(recorder->started.first()));

    // A GIF chosen before stays while the second recording runs; the new recording replaces both.
    composer->chooseGif(QStringLiteral("https://gifs.example/a.gif"));
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->recording(); }));
    EXPECT_TRUE(composer->gifPending());
    // Starting again withdraws the first recording at once, while the GIF is given up only when
    // the new recording is ready.
    EXPECT_FALSE(composer->voicePending());
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->voicePending(); }));
    EXPECT_FALSE(composer->gifPending());
    EXPECT_EQ(composer->pendingVoiceFile(), std::optional<QString>(recorder->started.last()));
    EXPECT_NE(recorder->started.first(), recorder->started.last());
    // The first one, replaced, is gone.
    EXPECT_FALSE(QFile::exists(recorder->started.first()));
    EXPECT_TRUE(QFile::exists(recorder->started.last()));
}

TEST_F(MessageComposerTest, ARecordingGoesOnceSentOrDiscardedAndStaysAfterAFailedSend) {
    // Sent: gone.
    const QString sent = recordOne();
    ASSERT_TRUE(QFile::exists(sent));
    ASSERT_TRUE(sendAndWait());
    // The host received this file, so it was removed after the upload and not before.
    ASSERT_EQ(host.audioUploads, QList<QString>{sent});
    EXPECT_FALSE(QFile::exists(sent));

    // A failed send keeps it for the next try, which sends and removes it.
    const QString retried = recordOne();
    host.uploadFailure = QStringLiteral("Upload impossible (500): panne");
    ASSERT_TRUE(sendAndWait());
    // The failed upload leaves the same file pending, so it must still be on disk for the next
    // try.
    EXPECT_EQ(composer->pendingVoiceFile(), std::optional<QString>(retried));
    EXPECT_TRUE(QFile::exists(retried));
    host.uploadFailure.clear();
    ASSERT_TRUE(sendAndWait());
    EXPECT_FALSE(QFile::exists(retried));

    // Discarded by "Retirer", replaced by a GIF, or left in a composer that goes away.
    const QString removed = recordOne();
    composer->clearPendingMedia();
    EXPECT_FALSE(QFile::exists(removed));
    const QString replaced = recordOne();
    composer->chooseGif(QStringLiteral("https://gifs.example/a.gif"));
    EXPECT_FALSE(QFile::exists(replaced));
    const QString left = recordOne();
    composer.reset();
    // Destroying the composer is enough to remove a recording that was neither sent nor discarded.
    EXPECT_FALSE(QFile::exists(left));

    // A composer that goes while it records takes the file along.
    composer = std::make_unique<MessageComposerState>();
    composer->setHost(&host);
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->recording(); }));
    const QString recording = recorder->started.last();
    composer.reset();
    EXPECT_FALSE(QFile::exists(recording));
    // A last check over the whole folder: none of the recordings made in this test has left a file
    // behind.
    EXPECT_TRUE(QDir(recordings.path() + "/zvr-voice").isEmpty());
}

TEST_F(MessageComposerTest, RecordingsLeftByAnEndedRunGoAtStartAndNothingElseDoes) {
    const QString folder = VoiceRecordings::directory();
    const auto make = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    const QString random(32, QLatin1Char('a'));
    // 999999999 is above any process id Linux hands out, so the run that made this file counts as
    // ended.
    const QString ended = make(folder + "/zvr-voice-1700000000000-999999999-" + random + ".wav");
    // The same name with this process's own id, so the id alone separates it from the file above.
    const QString ours = make(folder + QStringLiteral("/zvr-voice-1700000000000-%1-%2.wav")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(random));
    // The shorter form, with a number alone and directly in the parent folder, is collected as
    // well.
    const QString earlier = make(recordings.path() + "/zvr-voice-1700000000000.wav");
    const QString other = make(folder + "/notes.wav");
    // It shares the prefix and the place of the previous file but has no number, so it is not
    // taken for a recording.
    const QString otherEarlier = make(recordings.path() + "/zvr-voice-notes.wav");

    EXPECT_EQ(VoiceRecordings::removeLeftovers(), 2);
    EXPECT_FALSE(QFile::exists(ended));
    EXPECT_FALSE(QFile::exists(earlier));
    // The running client's own, and files that are no recording of this client, stay.
    EXPECT_TRUE(QFile::exists(ours));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(otherEarlier));
    // Nor does a removal reach outside the folder.
    VoiceRecordings::remove(other);
    // This file lies in the recordings folder itself, so the call also shows that remove() leaves
    // a file there when its name is not a recording's.
    EXPECT_TRUE(QFile::exists(other));
}

TEST_F(MessageComposerTest, ARecordingStopsItselfAtSixtySeconds) {
    // With the tick cut from 1000 to 5, the sixty counted seconds pass in a fraction of the real
    // time.
    MessageComposerState::setRecordTickForTesting(5);
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->recording(); }));
    // At least 30 and not exactly 30, because the count can move on between two looks. Halfway,
    // the recording must still be running.
    ASSERT_TRUE(waitUntil([this] { return composer->recordElapsedSeconds() >= 30; }));
    EXPECT_TRUE(composer->recording());
    ASSERT_TRUE(waitUntil([this] { return !composer->recording(); }));
    // Nobody toggled it off: the limit made the one stop, and the result is pending like any other
    // recording. The counter goes back to zero for the next one.
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_TRUE(composer->voicePending());
    EXPECT_EQ(composer->recordElapsedSeconds(), 0);
    EXPECT_EQ(composer->recordElapsedText(), QStringLiteral("00:00"));
}

TEST_F(MessageComposerTest, MicrophoneRefusedOrFailing) {
    recorder->permission = false;
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), QStringLiteral("Autorisez le micro pour envoyer un message vocal."));
    EXPECT_FALSE(composer->recording());
    // Permission is asked for before the recorder starts, so a refusal leaves no file behind.
    EXPECT_TRUE(recorder->started.isEmpty());

    recorder->permission = true;
    recorder->startFailure = QStringLiteral("Aucun micro disponible.");
    composer->chooseGif(QStringLiteral("https://gifs.example/a.gif"));
    composer->toggleRecord();
    // Notices add up in shown over this test, so the expected size tells which failure has
    // arrived.
    ASSERT_TRUE(waitUntil([this] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last(), QStringLiteral("Micro : Aucun micro disponible."));
    EXPECT_FALSE(composer->recording());
    // The recording never began, so it has no right to replace the GIF.
    EXPECT_TRUE(composer->gifPending());

    recorder->startFailure.clear();
    recorder->stopFailure = QStringLiteral("Fichier perdu.");
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return composer->recording(); }));
    composer->toggleRecord();
    ASSERT_TRUE(waitUntil([this] { return shown.size() == 3; }));
    EXPECT_EQ(shown.last(), QStringLiteral("Micro : Fichier perdu."));
    EXPECT_FALSE(composer->recording());
    // A stop that fails yields no voice file, so the GIF chosen earlier is still there to be sent.
    EXPECT_TRUE(composer->gifPending());
}

TEST_F(MessageComposerTest, APrivateConversationOffersNeitherVoiceNorVideo) {
    FakeComposerHost conversation;
    // The host decides what is offered; here it turns off both voice and video.
    conversation.audio = false;
    conversation.video = false;
    composer->setHost(&conversation);
    EXPECT_FALSE(composer->offersAudio());
    EXPECT_FALSE(composer->offersVideo());
    picker.videos = {mp4File(QStringLiteral("clip.mp4"))};
    composer->pickVideo();
    composer->toggleRecord();
    spinFor(20);
    // A clip was ready, so zero requests shows that the picker was not even opened. The recorder
    // was not started either.
    EXPECT_EQ(picker.videoRequests, 0);
    EXPECT_TRUE(recorder->started.isEmpty());
}

TEST_F(MessageComposerTest, TheVideoHintFollowsTheFirstUrl) {
    struct Case {
        QString text;
        QString label;
    };
    // Only the first address counts: in the fourth case it is an ordinary page, so the YouTube
    // link after it gives no label.
    const QList<Case> cases = {
        {"regarde https://www.youtube.com/watch?v=dQw4w9WgXcQ", "YouTube"},
        {"https://dai.ly/x8abcd1", "Dailymotion"},
        {"https://vimeo.com/76979871", "Vimeo"},
        {"https://zentrovia.fr/news puis https://youtu.be/dQw4w9WgXcQ", ""},
        {"rien", ""},
    };
    for (const Case &c : cases) {
        composer->setText(c.text);
        EXPECT_EQ(composer->detectedVideoLabel(), c.label) << c.text.toStdString();
    }
}

TEST_F(MessageComposerTest, RemovedWhileSendingItEndsQuietly) {
    // The fake host answers late, which leaves time to destroy the composer in the middle of a
    // send.
    host.delayMs = 100;
    composer->setText(QStringLiteral("bientôt"));
    composer->submit();
    EXPECT_TRUE(composer->sending());
    composer.reset();
    // Twice the host's delay, so its answer has arrived after the composer went. The post itself
    // still goes through once.
    spinFor(200);
    EXPECT_EQ(host.sent.size(), 1);
    // The second round fails after the composer is gone. The delay still applies, and no notice
    // may appear for a composer nobody sees.
    host.sendFailure = QStringLiteral("perdu");
    composer = std::make_unique<MessageComposerState>();
    composer->setHost(&host);
    composer->setText(QStringLiteral("encore"));
    composer->submit();
    composer.reset();
    spinFor(200);
    EXPECT_TRUE(shown.isEmpty());
}

TEST(EmojiInsertion, AtTheCaretReplacingTheSelectionOrAtTheEnd) {
    struct Case {
        QString text;
        int start, end;
        QString emoji;
        QString result;
        int caret;
    };
    // The second code point of the heart and of the joystick is invisible in plain source text, so
    // both are written as escapes.
    const QString heart = QStringLiteral("\u2764\uFE0F");
    const QString joystick = QString::fromUtf8("\U0001F579\uFE0F");
    // The caret counts UTF-16 units, as QString does. "🔥" takes 2, so replacing from 6 puts the
    // caret at 8, with the bounds in either order. The heart takes 1 + 1, giving 5 + 2 = 7 at the
    // end of "salut"; the joystick takes 2 + 1, giving 1 + 3 = 4; "✅" takes 1.
    const QList<Case> cases = {
        {"", 0, 0, QStringLiteral("😀"), QStringLiteral("😀"), 2},
        {"salut toi", 6, 9, QStringLiteral("🔥"), QStringLiteral("salut 🔥"), 8},
        {"salut toi", 9, 6, QStringLiteral("🔥"), QStringLiteral("salut 🔥"), 8},
        {"salut", -1, -1, heart, QStringLiteral("salut") + heart, 7}, // the field never had the focus
        {"ab", 1, 1, joystick, QStringLiteral("a") + joystick + QStringLiteral("b"), 4},
        {"ab", 0, 0, QStringLiteral("✅"), QStringLiteral("✅ab"), 1},
    };
    for (const Case &c : cases) {
        const EmojiInsertion inserted = insertEmoji(c.text, c.start, c.end, c.emoji);
        EXPECT_EQ(inserted.text, c.result) << c.text.toStdString();
        EXPECT_EQ(inserted.caret, c.caret) << c.text.toStdString();
    }
}

TEST(EmojiInsertion, TheSheetsFiftyEmoji) {
    const QStringList emojis = MessageComposerState::emojis();
    ASSERT_EQ(emojis.size(), 50);
    EXPECT_EQ(emojis.first(), QStringLiteral("😀"));
    EXPECT_EQ(emojis.last(), QStringLiteral("🫡"));
    // The heart and the joystick are the two entries that need a second code point; losing it
    // would change how they are drawn.
    EXPECT_EQ(emojis.at(24), QStringLiteral("\u2764\uFE0F"));
    EXPECT_EQ(emojis.at(36), QString::fromUtf8("\U0001F579\uFE0F"));
    for (int i = 0; i < emojis.size(); ++i) {
        if (i != 24 && i != 36) {
            // toUcs4() counts code points, so an emoji stored as two UTF-16 units still counts as
            // 1. A larger size would reveal an unexpected extra code point.
            EXPECT_EQ(emojis.at(i).toUcs4().size(), 1) << i;
        }
    }
}

} // namespace
