#pragma once

#include "utils/upload_rules.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <functional>

/// The state of the community post composer (CommunityComposer.qml): the post text, the seven
/// choices (an uploaded image, a GIF or a text background — one at most —, a mood, an activity, a
/// life event and its detail) and the publish and share actions.
///
/// - Publishing sends the trimmed text and the choices as they stand when it starts; a success
///   clears only what it sent (text typed or a choice made meanwhile stays), then says
///   "Publication envoyée." and runs the host's follow-up (setOnPosted: the feed reloads itself; its
///   failure is the feed's to show). A failure keeps everything and says "Erreur publication: …".
/// - An image is checked (readable, JPEG/PNG/GIF/WebP by its content, 10 Mo at most) before it is
///   uploaded; while an upload runs `uploading` is set and publishing waits for it (`canPublish`);
///   the latest pick wins over an earlier upload finishing later.
/// - Once the state is gone (its page closed), pending work ends without a word.
///
///   C++ host:  composer->setOnPosted([this] { return refresh(); });
///   QML:       CommunityComposer { state: host.composer }
class CommunityComposerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY choicesChanged)
    Q_PROPERTY(QString gifUrl READ gifUrl NOTIFY choicesChanged)
    /// The GIF as shown (the site's local-development origin rewritten).
    Q_PROPERTY(QString gifPreviewUrl READ gifPreviewUrl NOTIFY choicesChanged)
    Q_PROPERTY(QString mood READ mood NOTIFY choicesChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY choicesChanged)
    Q_PROPERTY(QString textBg READ textBg NOTIFY choicesChanged)
    Q_PROPERTY(QString lifeEvent READ lifeEvent NOTIFY choicesChanged)
    Q_PROPERTY(QString lifeEventDetail READ lifeEventDetail NOTIFY choicesChanged)
    /// The chips under the field, in order: {kind: "mood"|"activity"|"lifeEvent"|"textBg", text}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY choicesChanged)
    /// The field's fill while a background is chosen (its first colour at 18 %); transparent else.
    Q_PROPERTY(QColor fieldFill READ fieldFill NOTIFY choicesChanged)
    Q_PROPERTY(bool hasFieldFill READ hasFieldFill NOTIFY choicesChanged)
    Q_PROPERTY(bool publishing READ publishing NOTIFY busyChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY busyChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY busyChanged)
public:
    /// The largest image a post takes.
    static constexpr qint64 kMaxImageBytes = UploadRules::kMaxImageBytes;

    explicit CommunityComposerState(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString imageUrl() const { return m_choices.imageUrl; }
    QString gifUrl() const { return m_choices.gifUrl; }
    QString gifPreviewUrl() const;
    QString mood() const { return m_choices.mood; }
    QString activity() const { return m_choices.activity; }
    QString textBg() const { return m_choices.textBg; }
    QString lifeEvent() const { return m_choices.lifeEvent; }
    QString lifeEventDetail() const { return m_choices.lifeEventDetail; }
    QVariantList chips() const;
    QColor fieldFill() const;
    bool hasFieldFill() const { return !m_choices.textBg.isEmpty(); }
    bool publishing() const { return m_publishing; }
    bool uploading() const { return m_uploadGeneration != m_uploadDone; }
    bool canPublish() const { return !m_publishing && !uploading(); }

    /// What runs after a successful publish or share; its failure is not the composer's.
    void setOnPosted(std::function<QCoro::Task<>()> onPosted) { m_onPosted = std::move(onPosted); }

    Q_INVOKABLE void publish();
    Q_INVOKABLE void pickImage();
    /// The GIF sheet's answer; an empty URL changes nothing.
    Q_INVOKABLE void chooseGif(const QString &url);
    /// The background sheet's answer: a key, or "" for "Aucun" (which removes only the background).
    Q_INVOKABLE void chooseTextBg(const QString &key);
    Q_INVOKABLE void chooseMoodActivity(const QString &mood, const QString &activity);
    /// The life-event sheet's "Terminé": the kind ("" for none) and the detail, trimmed.
    Q_INVOKABLE void chooseLifeEvent(const QString &kind, const QString &detail);
    /// The chip or preview of `kind` taken away: "image", "gif", "mood", "activity", "lifeEvent",
    /// "textBg".
    Q_INVOKABLE void remove(const QString &kind);
    /// The share dialog's text: a whole number is an article's id, anything else a link.
    Q_INVOKABLE void shareArticle(const QString &text);

    /// The tables of the sheets, in their order: {key, emoji, label} for moods and activities,
    /// {key, label} for life events, {key, label, from, to} for backgrounds.
    Q_INVOKABLE static QVariantList moods();
    Q_INVOKABLE static QVariantList activities();
    Q_INVOKABLE static QVariantList lifeEvents();
    Q_INVOKABLE static QVariantList textBackgrounds();
    /// "emoji label" of a mood or activity key, trimmed; an unknown key shows as itself.
    static QString moodText(const QString &key);
    static QString activityText(const QString &key);
    /// The label of a life-event or background key; an unknown key shows as itself.
    static QString lifeEventLabel(const QString &key);
    static QString textBgLabel(const QString &key);

    /// Why a picked file cannot be a post's image ("" when it can): unreadable, not a JPEG, PNG,
    /// GIF or WebP by its first bytes, or over 10 Mo.
    static QString imageProblem(const QString &filePath);
    /// The file's first bytes are those of a JPEG, PNG, GIF or WebP picture.
    static bool looksLikeImage(const QByteArray &head);

signals:
    void textChanged();
    void choicesChanged();
    void busyChanged();

private:
    struct Choices {
        QString imageUrl;
        QString gifUrl;
        QString mood;
        QString activity;
        QString textBg;
        QString lifeEvent;
        QString lifeEventDetail;
        bool operator==(const Choices &) const = default;
        bool isEmpty() const;
    };

    QCoro::Task<> runPublish();
    QCoro::Task<> runPickImage();
    QCoro::Task<> runShare(QString text);
    QCoro::Task<> runOnPosted();
    void setChoices(const Choices &choices);
    void setPublishing(bool publishing);
    void notify(const QString &text);

    QString m_text;
    Choices m_choices;
    bool m_publishing = false;
    quint64 m_uploadGeneration = 0; ///< the latest pick's number
    quint64 m_uploadDone = 0;       ///< equal to it once no upload runs
    std::function<QCoro::Task<>()> m_onPosted;
};
