#pragma once

#include "models/community_post_record.h"

#include <QColor>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

/// What a community post card shows of one post, worked out once in C++ so that the card only lays
/// it out (CommunityPostCard.qml). Built from the post's record; every text is site or member text
/// and is drawn as plain text, except `contentHtml`, which goes only through the HTML view's
/// sanitiser.
///
///   CommunityPostCard { post: CommunityPostParts.of(record) }   // C++: CommunityPostParts::of(record)
struct CommunityPostParts {
    Q_GADGET
    QML_VALUE_TYPE(communityPostParts)

    // Header.
    Q_PROPERTY(QString authorName MEMBER authorName CONSTANT)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl CONSTANT)
    Q_PROPERTY(QString date MEMBER date CONSTANT)
    /// A tap on the author opens a profile (an id of 1 or more, or a username).
    Q_PROPERTY(bool opensAuthor MEMBER opensAuthor CONSTANT)
    /// The profile a tap opens: the id (0: without id) and the username ("": without).
    Q_PROPERTY(qint64 authorId MEMBER authorId CONSTANT)
    Q_PROPERTY(QString authorUsername MEMBER authorUsername CONSTANT)

    // Life-event banner.
    Q_PROPERTY(bool hasLifeEvent MEMBER hasLifeEvent CONSTANT)
    Q_PROPERTY(QString lifeEventLabel MEMBER lifeEventLabel CONSTANT)
    Q_PROPERTY(QString lifeEventDetail MEMBER lifeEventDetail CONSTANT)
    Q_PROPERTY(QString lifeEventDate MEMBER lifeEventDate CONSTANT)
    Q_PROPERTY(QString lifeEventImage MEMBER lifeEventImage CONSTANT)

    /// The mood and activity band, top to bottom: {text, style} with style "plain" (body),
    /// "strong" (body, weight 600) or "small" (small body). Empty: no band.
    Q_PROPERTY(QVariantList moodLines MEMBER moodLines CONSTANT)

    /// Which content block shows: "gradient", "html", "text" or "" (none).
    Q_PROPERTY(QString contentKind MEMBER contentKind CONSTANT)
    /// The trimmed text of the gradient and plain blocks.
    Q_PROPERTY(QString contentText MEMBER contentText CONSTANT)
    Q_PROPERTY(QString contentHtml MEMBER contentHtml CONSTANT)
    /// The gradient's colours (at least two), from the top-left to the bottom-right corner.
    Q_PROPERTY(QVariantList gradientColors MEMBER gradientColors CONSTANT)
    /// Dark text without shadow on the gradient; otherwise white text with a soft shadow.
    Q_PROPERTY(bool gradientDarkText MEMBER gradientDarkText CONSTANT)

    Q_PROPERTY(QString imageUrl MEMBER imageUrl CONSTANT)
    Q_PROPERTY(QString gifUrl MEMBER gifUrl CONSTANT)

    /// The YouTube video of `video_url` ("" for none) and its thumbnail.
    Q_PROPERTY(QString youtubeId MEMBER youtubeId CONSTANT)
    Q_PROPERTY(QString youtubeThumbnail MEMBER youtubeThumbnail CONSTANT)
    /// "Vidéo: " and the address, for a video link that is not YouTube's ("" otherwise).
    Q_PROPERTY(QString videoLine MEMBER videoLine CONSTANT)

    // Shared-article card.
    Q_PROPERTY(bool hasSharedArticle MEMBER hasSharedArticle CONSTANT)
    /// The shared article cannot be read: the card says so in place of its label and title.
    Q_PROPERTY(bool sharedArticleUnavailable MEMBER sharedArticleUnavailable CONSTANT)
    /// The type label in capitals.
    Q_PROPERTY(QString sharedArticleLabel MEMBER sharedArticleLabel CONSTANT)
    Q_PROPERTY(QString sharedArticleTitle MEMBER sharedArticleTitle CONSTANT)
    Q_PROPERTY(QString sharedArticleExcerpt MEMBER sharedArticleExcerpt CONSTANT)
    Q_PROPERTY(QString sharedArticleImage MEMBER sharedArticleImage CONSTANT)
    Q_PROPERTY(QString sharedArticleUrl MEMBER sharedArticleUrl CONSTANT)

    /// The keyword chips, each "#" and the keyword.
    Q_PROPERTY(QStringList keywordChips MEMBER keywordChips CONSTANT)
    /// The like count and " j'aime".
    Q_PROPERTY(QString likesLine MEMBER likesLine CONSTANT)

public:
    static CommunityPostParts of(const CommunityPostRecord &record);

    /// A colour text of the site: trimmed, its first "#" taken out wherever it stands, "FF" put
    /// before exactly six digits, then read as hexadecimal ARGB (so eight digits carry their alpha
    /// and three give a colour with alpha 0); anything else is the brand orange.
    static QColor hexColour(const QString &text);
    /// The gradient's colours: each text read by hexColour; none gives the brand orange to its dark
    /// shade, one is repeated.
    static QVariantList gradientOf(const QStringList &colors);
    /// The band's lines for a `mood_activity` map.
    static QVariantList moodLinesOf(const CommunityPostRecord::MoodActivity &band);

    QString authorName;
    QString avatarUrl;
    QString date;
    bool opensAuthor = false;
    qint64 authorId = 0;
    QString authorUsername;
    bool hasLifeEvent = false;
    QString lifeEventLabel;
    QString lifeEventDetail;
    QString lifeEventDate;
    QString lifeEventImage;
    QVariantList moodLines;
    QString contentKind;
    QString contentText;
    QString contentHtml;
    QVariantList gradientColors;
    bool gradientDarkText = false;
    QString imageUrl;
    QString gifUrl;
    QString youtubeId;
    QString youtubeThumbnail;
    QString videoLine;
    bool hasSharedArticle = false;
    bool sharedArticleUnavailable = false;
    QString sharedArticleLabel;
    QString sharedArticleTitle;
    QString sharedArticleExcerpt;
    QString sharedArticleImage;
    QString sharedArticleUrl;
    QStringList keywordChips;
    QString likesLine;
};

/// What a post card reaches outside itself for links (QML: CommunityPostLinks.openUrl(link)).
class CommunityPostLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit CommunityPostLinks(QObject *parent = nullptr);

    /// Hands a link of a post (its HTML or its shared article) to the system's browser or mail
    /// client, only when it is an http, https or mailto address; anything else is dropped. A launch
    /// that fails is not reported.
    Q_INVOKABLE static void openUrl(const QString &link);
};
