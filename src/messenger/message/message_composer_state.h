#pragma once

#include "platform/audio_recorder.h"
#include "services/wp_api_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

/// What the composer hands to its host to post: the trimmed text (possibly empty) and the URLs of the
/// uploaded or chosen medium. An empty text or an attachment id of 0 means "absent".
struct ComposedMessage {
    QString content;
    QString gifUrl;
    QString imageUrl;
    qint64 attachmentId = 0;
    QString audioUrl;
    QString videoFileUrl;
};

/// The view that hosts a composer and posts what it composes (a text channel, a private
/// conversation). Its state object implements this next to QObject and is handed to the composer.
class MessageComposerHost {
public:
    virtual ~MessageComposerHost() = default;
    /// Posts the message; fails with the post's error, which the composer reports.
    virtual QCoro::Task<> sendComposed(ComposedMessage message) = 0;
    /// Whether voice recordings may be sent (then uploadAudio uploads them).
    virtual bool uploadsAudio() const { return false; }
    /// Whether video files may be sent (then uploadVideo uploads them).
    virtual bool uploadsVideo() const { return false; }
    /// Uploads a voice recording and gives the URL to post.
    virtual QCoro::Task<QString> uploadAudio(QString filePath);
    /// Uploads a video file and gives the URL to post.
    virtual QCoro::Task<QString> uploadVideo(QString filePath);
};
#define MessageComposerHost_iid "fr.zentrovia.messenger.MessageComposerHost"
Q_DECLARE_INTERFACE(MessageComposerHost, MessageComposerHost_iid)

/// The composer's text after an emoji went in, and where the caret stands.
struct EmojiInsertion {
    QString text;
    int caret = 0;
    bool operator==(const EmojiInsertion &) const = default;
};
/// Puts `emoji` in place of the selection from `start` to `end` (a caret when equal); a negative
/// bound (a field that never had the focus) appends it. The caret ends right after the emoji.
EmojiInsertion insertEmoji(const QString &text, int start, int end, const QString &emoji);

/// The state of the one message composer: its text, at most one pending medium (a GIF, an image, a
/// voice recording or a video file), the recording, and the send with its uploads. A failed send puts
/// the text and the medium back.
class MessageComposerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The view that posts; a QObject that implements MessageComposerHost.
    Q_PROPERTY(QObject *host READ host WRITE setHost NOTIFY hostChanged)
    /// The field's text; the view writes it on every change.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged)
    /// The recording's elapsed time, MM:SS.
    Q_PROPERTY(QString recordElapsedText READ recordElapsedText NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    /// The site cannot be reached: nothing can be sent or attached; what was typed stays.
    Q_PROPERTY(bool siteUnreachable READ siteUnreachable NOTIFY stateChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY stateChanged)
    Q_PROPERTY(bool gifPending READ gifPending NOTIFY stateChanged)
    Q_PROPERTY(bool imagePending READ imagePending NOTIFY stateChanged)
    Q_PROPERTY(bool videoPending READ videoPending NOTIFY stateChanged)
    Q_PROPERTY(bool voicePending READ voicePending NOTIFY stateChanged)
    /// The provider label of the video link the text starts with ("YouTube"…), "" for none.
    Q_PROPERTY(QString detectedVideoLabel READ detectedVideoLabel NOTIFY textChanged)
    /// The host takes voice recordings / video files.
    Q_PROPERTY(bool offersAudio READ offersAudio NOTIFY hostChanged)
    Q_PROPERTY(bool offersVideo READ offersVideo NOTIFY hostChanged)
    /// The emoji of the emoji sheet, in order.
    Q_PROPERTY(QStringList emojis READ emojis CONSTANT)
public:
    /// A recording stops by itself after this long.
    static constexpr int kMaxRecordSeconds = 60;

    explicit MessageComposerState(QObject *parent = nullptr);
    ~MessageComposerState() override;

    QObject *host() const { return m_host; }
    void setHost(QObject *host);
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool sending() const { return m_sending; }
    bool recording() const { return m_recording; }
    int recordElapsedSeconds() const { return m_recordElapsed; }
    QString recordElapsedText() const;
    bool canSend() const;
    bool siteUnreachable() const;
    bool hasPending() const;
    bool gifPending() const { return !m_pending.gifUrl.isEmpty(); }
    bool imagePending() const { return m_pending.imageFile.has_value() || !m_pending.imageUrl.isEmpty(); }
    bool videoPending() const { return m_pending.videoFile.has_value(); }
    bool voicePending() const { return m_pending.voiceFile.has_value(); }
    QString detectedVideoLabel() const;
    bool offersAudio() const;
    bool offersVideo() const;
    static QStringList emojis();

    /// The pending medium's slots, for tests.
    QString pendingGifUrl() const { return m_pending.gifUrl; }
    QString pendingImageUrl() const { return m_pending.imageUrl; }
    qint64 pendingAttachmentId() const { return m_pending.attachmentId; }
    std::optional<QString> pendingImageFile() const { return m_pending.imageFile; }
    std::optional<QString> pendingVoiceFile() const { return m_pending.voiceFile; }
    std::optional<QString> pendingVideoFile() const { return m_pending.videoFile; }

    /// Sends the text and the pending medium (Enter and the send button); does nothing unless canSend.
    Q_INVOKABLE void submit();
    /// "Retirer": empties every slot.
    Q_INVOKABLE void clearPendingMedia();
    Q_INVOKABLE void pickImage();
    Q_INVOKABLE void pickVideo();
    /// Starts or stops the voice recording.
    Q_INVOKABLE void toggleRecord();
    /// The GIF sheet's result; an empty URL changes nothing.
    Q_INVOKABLE void chooseGif(const QString &url);
    /// Puts an emoji at the field's selection (negative bounds: the field never had the focus) and
    /// gives the field its new text and caret through replaceFieldText.
    Q_INVOKABLE void insertEmojiAt(const QString &emoji, int selectionStart, int selectionEnd);

    /// Tests: the recording timer's period (1000 ms in the application).
    static void setRecordTickForTesting(int milliseconds);

signals:
    void hostChanged();
    void textChanged();
    void stateChanged();
    /// The field must show this text with the caret there (cleared on send, restored on failure,
    /// emoji inserted).
    void replaceFieldText(const QString &text, int caret);

private:
    struct Pending {
        QString gifUrl;
        QString imageUrl;
        qint64 attachmentId = 0;
        std::optional<QString> imageFile;
        std::optional<QString> voiceFile;
        std::optional<QString> videoFile;
    };

    MessageComposerHost *composerHost() const;
    void setPending(Pending pending);
    void setFlag(bool &flag, bool value);
    void setFieldText(const QString &text, int caret);
    void onRecordTick();
    QCoro::Task<> runSubmit();
    QCoro::Task<> runPickImage();
    QCoro::Task<> runPickVideo();
    QCoro::Task<> runToggleRecord();

    WpApiService m_api;
    QPointer<QObject> m_host;
    std::shared_ptr<AudioRecorder> m_recorder;
    QTimer m_recordTicker;
    QString m_text;
    Pending m_pending;
    QString m_recordingFile; ///< the file the recorder writes, while a recording runs
    bool m_sending = false;
    bool m_recording = false;
    bool m_recordBusy = false; ///< a start or a stop of the recorder is under way
    int m_recordElapsed = 0;
};
