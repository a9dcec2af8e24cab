#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

/// One post of the community feed as the site sends it (the feed's `items`, a public profile's
/// `posts`). The object is kept as it came; the readers give every key with its fallback:
/// - a missing or null value takes the key's default; a text key shows a number by its digits and a
///   flag as true/false; a list or map where a text or another shape is expected counts as missing;
/// - remapped addresses are trimmed, with the site's local-development origin rewritten to the
///   configured one (SiteOrigin::remapMediaUrl).
/// No reader fails, whatever the post holds.
struct CommunityPostRecord {
    QJsonObject raw;

    CommunityPostRecord() = default;
    explicit CommunityPostRecord(QJsonObject object) : raw(std::move(object)) {}
    static CommunityPostRecord fromJson(const QJsonObject &object) { return CommunityPostRecord(object); }

    /// Whom a tap on the author opens: the id when it is 1 or more (else 0, "without id"), the
    /// username when it is not empty (else none).
    struct ProfileTarget {
        qint64 userId = 0;
        std::optional<QString> username;
    };

    /// `author.id`, read leniently (a number truncated, a numeric text); 0 for none.
    qint64 authorId() const;
    /// `author.name`; `author.username` when the name is missing, then "Membre". An empty name stays.
    QString authorName() const;
    QString authorUsername() const;
    /// `author.avatar_url`, remapped.
    QString authorAvatarUrl() const;
    /// The author's profile, or nothing when there is neither an id of 1 or more nor a username.
    std::optional<ProfileTarget> authorProfile() const;

    QString contentHtml() const;
    /// `content_text`, trimmed.
    QString contentText() const;
    /// `thumbnail_url`, remapped.
    QString thumbnailUrl() const;
    /// `external_image_url`, remapped.
    QString externalImageUrl() const;
    /// The post's picture: the thumbnail, else the external image.
    QString imageUrl() const;
    /// `gif_url`, remapped.
    QString gifUrl() const;
    /// `video_url` as sent.
    QString videoUrl() const;
    /// `likes_count` by its text form; "0" when missing.
    QString likesText() const;
    /// `date` as sent.
    QString date() const;

    /// `shared_article`, when it is a map with at least one key.
    struct SharedArticle {
        QString title;
        QString excerpt;
        /// `type_label`, else `type`, else "Article" (not yet upper-cased).
        QString typeLabel;
        QString imageUrl; ///< remapped
        QString url;
    };
    std::optional<SharedArticle> sharedArticle() const;
    /// The post shares an article that the site could not give: `shared_article` is an empty map
    /// or list, a bare id or address it did not expand, or a map with neither title nor excerpt.
    /// Null, false, "" and 0 mean that the post shares nothing.
    bool sharesUnreadableArticle() const;

    /// `text_bg`, when it is a map.
    struct TextBackground {
        QString slug;
        /// The entries of `colors` as texts (an entry without a text form gives an empty text).
        QStringList colors;
        /// `text_mode` is "dark".
        bool darkText = false;
    };
    std::optional<TextBackground> textBackground() const;

    /// `mood_activity`, when it is a map.
    struct MoodActivity {
        struct Choice {
            QString emoji;
            QString label;
        };
        std::optional<Choice> mood;     ///< when `mood` is a map
        std::optional<Choice> activity; ///< when `activity` is a map
        QString freeText;               ///< trimmed
        QString placeLabel;             ///< trimmed
    };
    std::optional<MoodActivity> moodActivity() const;

    /// `life_event`, when it is a map.
    struct LifeEvent {
        QString label;
        QString detail;
        QString date;
        QString imageUrl; ///< remapped
    };
    std::optional<LifeEvent> lifeEvent() const;

    /// The names of the map entries of `keywords` (`name`, else `slug`); entries with neither, and
    /// entries that are not maps, give nothing.
    QStringList keywords() const;
};
