/*
 * Holds a message draft (text and at most one medium), records voice clips and sends the draft
 * through the host object. Picking, recording and sending are coroutines that outlive the call
 * that started them, so each holds a QPointer to the composer and tests it after a wait before
 * touching members. A submit takes the draft out of the composer, uploads its medium, gives the
 * result to the host, and puts text and medium back when a step fails. A voice file passes from
 * m_recordingFile to m_pending and then to the send's snapshot, and its current holder must delete
 * it.
 */
#include "messenger/message/message_composer_state.h"

#include "messenger/message/message_rich_content.h"
#include "messenger/message/voice_recordings.h"
#include "platform/file_picker.h"
#include "services/member_session.h"
#include "services/transient_notifications.h"
#include "utils/app_error.h"
#include "utils/upload_rules.h"
#include "utils/video_link_utils.h"

namespace {

// A function-local static returned by reference, so that setRecordTickForTesting can change the
// period that the constructor and runToggleRecord read.
int &recordTickMs() {
    static int milliseconds = 1000;
    return milliseconds;
}

void notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

} // namespace

// The co_return after the throw makes this a coroutine: the error is kept in the task and reaches
// the caller at its co_await, as a failed upload would.
QCoro::Task<QString> MessageComposerHost::uploadAudio(QString) {
    throw AppError(QStringLiteral("Les messages vocaux ne sont pas acceptés ici."));
    co_return QString();
}

QCoro::Task<QString> MessageComposerHost::uploadVideo(QString) {
    throw AppError(QStringLiteral("Les vidéos ne sont pas acceptées ici."));
    co_return QString();
}

// Positions count UTF-16 code units, and most emoji take two. With "abcd", start 3 and end 1, the
// bounds are swapped to 1 and 3, "bc" is replaced, and a two-unit emoji leaves the caret at 3,
// just before "d".
EmojiInsertion insertEmoji(const QString &text, int start, int end, const QString &emoji) {
    int from = start;
    int to = end;
    if (from < 0 || to < 0) {
        from = to = static_cast<int>(text.size());
    } else {
        if (from > to)
            std::swap(from, to);
        // The field's selection may be longer than the text held here; both bounds are cut to its
        // size so that the replace stays in range.
        from = std::min(from, static_cast<int>(text.size()));
        to = std::min(to, static_cast<int>(text.size()));
    }
    QString out = text;
    out.replace(from, to - from, emoji);
    return EmojiInsertion{out, from + static_cast<int>(emoji.size())};
}

MessageComposerState::MessageComposerState(QObject *parent)
    : QObject(parent), m_recorder(AudioRecorder::create()) {
    m_recordTicker.setInterval(recordTickMs());
    connect(&m_recordTicker, &QTimer::timeout, this, &MessageComposerState::onRecordTick);
    // canSend and siteUnreachable depend on the session, so its change is passed on as
    // stateChanged for the bindings to read them again.
    connect(&MemberSession::instance(), &MemberSession::reachabilityChanged, this,
            &MessageComposerState::stateChanged);
}

// A file that is being sent is not touched here: runSubmit has moved it out of m_pending into its
// own snapshot and deletes it when the send ends.
MessageComposerState::~MessageComposerState() {
    // What the member did not send goes with the composer: a recording under way and a pending one.
    if (m_pending.voiceFile)
        VoiceRecordings::remove(*m_pending.voiceFile);
    if (!m_recordingFile.isEmpty())
        VoiceRecordings::remove(m_recordingFile);
}

void MessageComposerState::setRecordTickForTesting(int milliseconds) {
    recordTickMs() = milliseconds;
}

QStringList MessageComposerState::emojis() {
    static const QStringList list = {
        QStringLiteral("😀"),       QStringLiteral("😁"),    QStringLiteral("😂"),    QStringLiteral("🤣"),
        QStringLiteral("😊"),       QStringLiteral("😍"),    QStringLiteral("😘"),    QStringLiteral("😜"),
        QStringLiteral("🤔"),    QStringLiteral("😎"),    QStringLiteral("😢"),    QStringLiteral("😭"),
        QStringLiteral("😡"),       QStringLiteral("🤯"), QStringLiteral("😴"),    QStringLiteral("🤗"),
        QStringLiteral("🙌"),       QStringLiteral("👏"),    QStringLiteral("👍"),    QStringLiteral("👎"),
        QStringLiteral("🔥"),       QStringLiteral("💯"),    QStringLiteral("✨"),    QStringLiteral("🎉"),
        QStringLiteral("❤️"),  QStringLiteral("🧡"), QStringLiteral("💛"),    QStringLiteral("💚"),
        QStringLiteral("💙"),       QStringLiteral("💜"),    QStringLiteral("🖤"), QStringLiteral("🤍"),
        QStringLiteral("💔"),       QStringLiteral("⭐"),    QStringLiteral("🌟"),    QStringLiteral("🎮"),
        QStringLiteral("🕹️"), QStringLiteral("👾"),    QStringLiteral("🎲"),    QStringLiteral("🏆"),
        QStringLiteral("☕"),       QStringLiteral("🍕"),    QStringLiteral("🚀"),    QStringLiteral("💡"),
        QStringLiteral("✅"),       QStringLiteral("❌"),    QStringLiteral("🙏"),    QStringLiteral("💪"),
        QStringLiteral("👀"),       QStringLiteral("🫡"),
    };
    return list;
}

void MessageComposerState::setHost(QObject *host) {
    if (m_host == host)
        return;
    m_host = host;
    emit hostChanged();
}

// Null when no host is set, when the host object was destroyed (the QPointer clears itself) or
// when it does not implement the interface. Callers must test the result.
MessageComposerHost *MessageComposerState::composerHost() const {
    return qobject_cast<MessageComposerHost *>(m_host.data());
}

bool MessageComposerState::offersAudio() const {
    const MessageComposerHost *host = composerHost();
    return host && host->uploadsAudio();
}

bool MessageComposerState::offersVideo() const {
    const MessageComposerHost *host = composerHost();
    return host && host->uploadsVideo();
}

// An unchanged text emits nothing, which also ends the loop when the view writes back what
// replaceFieldText gave it. Both signals are needed: detectedVideoLabel follows textChanged,
// canSend follows stateChanged.
void MessageComposerState::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    emit stateChanged();
}

// The count is in seconds and formatClock takes milliseconds: 7 becomes 7000 and reads "00:07",
// and the limit of 60 reads "01:00".
QString MessageComposerState::recordElapsedText() const {
    return RichContent::formatClock(static_cast<qint64>(m_recordElapsed) * 1000);
}

bool MessageComposerState::hasPending() const {
    return gifPending() || imagePending() || videoPending() || voicePending();
}

bool MessageComposerState::siteUnreachable() const {
    return MemberSession::instance().siteUnreachable();
}

// A text of blanks alone does not count as content, but a pending medium can go without any text.
bool MessageComposerState::canSend() const {
    if (m_sending || m_recording || siteUnreachable())
        return false;
    return !m_text.trimmed().isEmpty() || hasPending();
}

QString MessageComposerState::detectedVideoLabel() const {
    const std::optional<VideoLinkInfo> link = parseVideoLink(m_text);
    return link ? RichContent::providerLabel(link->provider()) : QString();
}

// Replaces all slots at once, which is how a new medium drives out the former one. The comparison
// of voice files keeps a recording that is merely stored again from being deleted.
void MessageComposerState::setPending(Pending pending) {
    // A recording replaced or removed is discarded: its file goes at once.
    if (m_pending.voiceFile && m_pending.voiceFile != pending.voiceFile)
        VoiceRecordings::remove(*m_pending.voiceFile);
    m_pending = std::move(pending);
    emit stateChanged();
}

void MessageComposerState::setFlag(bool &flag, bool value) {
    if (flag == value)
        return;
    flag = value;
    emit stateChanged();
}

// The member is set before the signal, so a view that writes the same text back meets the equality
// test in setText.
void MessageComposerState::setFieldText(const QString &text, int caret) {
    setText(text);
    emit replaceFieldText(text, caret);
}

void MessageComposerState::clearPendingMedia() {
    setPending(Pending{});
}

void MessageComposerState::chooseGif(const QString &url) {
    if (url.isEmpty() || siteUnreachable())
        return;
    Pending pending;
    pending.gifUrl = url;
    setPending(std::move(pending));
}

void MessageComposerState::insertEmojiAt(const QString &emoji, int selectionStart, int selectionEnd) {
    if (siteUnreachable())
        return;
    const EmojiInsertion inserted = insertEmoji(m_text, selectionStart, selectionEnd, emoji);
    setFieldText(inserted.text, inserted.caret);
}

void MessageComposerState::submit() {
    if (!canSend())
        return;
    // The task is not awaited: the coroutine runs at once up to its first wait and then goes on by
    // itself, even past the composer's end.
    runSubmit();
}

QCoro::Task<> MessageComposerState::runSubmit() {
    QPointer<MessageComposerState> self(this);
    const QString content = m_text.trimmed();
    Pending snapshot = m_pending;
    setFieldText(QString(), 0);
    // Assigned directly, not through setPending, which would delete the voice file that the
    // snapshot still has to upload.
    m_pending = Pending{};
    setFlag(m_sending, true);

    // A copy in the coroutine's own frame, because m_api goes away with the composer while an
    // upload may still be running.
    const WpApiService api = m_api;
    QPointer<QObject> hostObject = m_host;
    std::exception_ptr failure;
    try {
        ComposedMessage message;
        message.content = content;
        message.gifUrl = snapshot.gifUrl;
        // An image uploaded before a failed post is sent again by its URL, not uploaded twice.
        if (snapshot.imageUrl.isEmpty() && snapshot.imageFile) {
            const UploadedChatImage image = co_await api.uploadChatImage(*snapshot.imageFile);
            snapshot.imageUrl = image.rawUrl;
            snapshot.attachmentId = image.attachmentId;
        }
        message.imageUrl = snapshot.imageUrl;
        message.attachmentId = snapshot.attachmentId;
        auto *host = qobject_cast<MessageComposerHost *>(hostObject.data());
        if (snapshot.voiceFile && host && host->uploadsAudio()) {
            message.audioUrl = co_await host->uploadAudio(*snapshot.voiceFile);
            // The host may have been destroyed during the upload, so the pointer is taken again
            // from the QPointer after each wait; the old one could dangle.
            host = qobject_cast<MessageComposerHost *>(hostObject.data());
        }
        if (snapshot.videoFile && host && host->uploadsVideo()) {
            // Audio and video URLs go into the message alone, not into the snapshot, so a retry
            // after a failed post uploads these files again, unlike an image.
            message.videoFileUrl = co_await host->uploadVideo(*snapshot.videoFile);
            host = qobject_cast<MessageComposerHost *>(hostObject.data());
        }
        if (!host)
            throw AppError(QStringLiteral("Envoi impossible : la conversation est fermée."));
        co_await host->sendComposed(std::move(message));
    } catch (...) {
        // The error is kept for later because the clean-up below serves success and failure alike.
        failure = std::current_exception();
    }
    // A recording sent, or one that nobody can send again (the composer went), is deleted.
    if (snapshot.voiceFile && (!failure || !self))
        VoiceRecordings::remove(*snapshot.voiceFile);
    if (!self)
        co_return;
    if (failure) {
        // What comes back is the trimmed content, with the caret at its end. The snapshot follows
        // with any image URL already obtained, so the next submit skips that upload.
        setFieldText(content, static_cast<int>(content.size()));
        setPending(std::move(snapshot));
        notify(errorDisplay(failure));
    }
    setFlag(m_sending, false);
}

void MessageComposerState::pickImage() {
    if (m_sending || m_recording || siteUnreachable())
        return;
    runPickImage();
}

QCoro::Task<> MessageComposerState::runPickImage() {
    QPointer<MessageComposerState> self(this);
    try {
        FilePicker *picker = FilePicker::instance();
        if (!picker)
            throw AppError(QStringLiteral("Sélecteur de fichiers indisponible."));
        const std::optional<QString> file = co_await picker->pickImage(FilePicker::ImageRequest{});
        // No file means that nothing was picked: the present medium stays and no message is shown.
        if (!self || !file)
            co_return;
        // Told at once, not after the text was typed; the upload checks again when it leaves.
        co_await UploadRules::check(*file, UploadRules::Kind::Image);
        if (!self)
            co_return;
        Pending pending;
        pending.imageFile = *file;
        setPending(std::move(pending));
    } catch (...) {
        if (self)
            notify(QStringLiteral("Image : ") + errorDisplay(std::current_exception()));
    }
}

// The same path as pickImage, with one more condition: the host must take video files.
void MessageComposerState::pickVideo() {
    if (m_sending || m_recording || siteUnreachable() || !offersVideo())
        return;
    runPickVideo();
}

QCoro::Task<> MessageComposerState::runPickVideo() {
    QPointer<MessageComposerState> self(this);
    try {
        FilePicker *picker = FilePicker::instance();
        if (!picker)
            throw AppError(QStringLiteral("Sélecteur de fichiers indisponible."));
        const std::optional<QString> file = co_await picker->pickVideo(FilePicker::VideoRequest{});
        if (!self || !file)
            co_return;
        co_await UploadRules::check(*file, UploadRules::Kind::Video);
        if (!self)
            co_return;
        Pending pending;
        pending.videoFile = *file;
        setPending(std::move(pending));
    } catch (...) {
        if (self)
            notify(QStringLiteral("Vidéo : ") + errorDisplay(std::current_exception()));
    }
}

void MessageComposerState::toggleRecord() {
    // One recording at most: a press while the recorder starts or stops is ignored.
    if (m_sending || m_recordBusy || !offersAudio())
        return;
    // A recording under way can still be stopped; none starts while nothing can be sent.
    if (!m_recording && siteUnreachable())
        return;
    runToggleRecord();
}

void MessageComposerState::onRecordTick() {
    if (!m_recording)
        return;
    // Counts ticks, not measured time: at 1000 ms per tick the sixtieth one reaches
    // kMaxRecordSeconds and toggles the recording off.
    ++m_recordElapsed;
    emit stateChanged();
    if (m_recordElapsed >= kMaxRecordSeconds)
        toggleRecord();
}

QCoro::Task<> MessageComposerState::runToggleRecord() {
    QPointer<MessageComposerState> self(this);
    // The recorder lives as long as this step, even when the composer goes away meanwhile.
    std::shared_ptr<AudioRecorder> recorder = m_recorder;
    // Set before the first wait, so that a second press, handled while the recorder is still
    // working, is turned away by toggleRecord.
    m_recordBusy = true;
    try {
        if (!recorder)
            throw AppError(QStringLiteral("Aucun micro disponible."));
        if (m_recording) {
            // Stopped before the wait, so no tick counts on or asks for another stop while the
            // recorder finishes its file.
            m_recordTicker.stop();
            const std::optional<QString> path = co_await recorder->stop();
            if (!self) {
                if (path)
                    VoiceRecordings::remove(*path);
                co_return;
            }
            // The file changes hands here, from m_recordingFile to the pending slot below. Without
            // a usable path nothing is stored and an earlier pending medium stays.
            m_recordingFile.clear();
            m_recordElapsed = 0;
            setFlag(m_recording, false);
            if (path && !path->isEmpty()) {
                Pending pending;
                pending.voiceFile = *path;
                setPending(std::move(pending));
            }
        } else {
            const bool allowed = co_await recorder->requestPermission();
            if (!self)
                co_return;
            if (!allowed) {
                // This return skips the reset at the end of the method; without it the record
                // button would stay blocked.
                m_recordBusy = false;
                notify(QStringLiteral("Autorisez le micro pour envoyer un message vocal."));
                co_return;
            }
            const QString path = VoiceRecordings::create();
            // Noted before the recorder starts, so that the destructor can delete the file if the
            // composer goes during the start.
            m_recordingFile = path;
            AudioRecorder::Config config;
            try {
                co_await recorder->start(path, config);
            } catch (...) {
                VoiceRecordings::remove(path);
                if (self)
                    m_recordingFile.clear();
                // Goes on to the outer handler, which resets the recording state and tells the
                // member.
                throw;
            }
            if (!self) {
                // The composer's end removed the file; the recorder still writes into nothing.
                co_await recorder->stop();
                co_return;
            }
            m_recordElapsed = 0;
            // Only a former recording is dropped at the start; a pending GIF, image or video stays
            // until the new recording is stored in its place.
            if (m_pending.voiceFile)
                VoiceRecordings::remove(*m_pending.voiceFile);
            m_pending.voiceFile.reset();
            setFlag(m_recording, true);
            emit stateChanged();
            // Read again at each start, so a period changed after construction takes effect.
            m_recordTicker.setInterval(recordTickMs());
            m_recordTicker.start();
        }
    } catch (...) {
        if (self) {
            m_recordTicker.stop();
            m_recordElapsed = 0;
            setFlag(m_recording, false);
            notify(QStringLiteral("Micro : ") + errorDisplay(std::current_exception()));
        }
    }
    if (self)
        m_recordBusy = false;
}
