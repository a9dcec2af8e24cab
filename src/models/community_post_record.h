#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

/// One post of the community feed as the site sends it (the feed's `items`, a public profile's
/// `posts`), read once by fromJson; the readers give every key with its fallback:
/// - a missing or null value takes the key's default; a text key shows a number by its digits and a
///   flag as true/false; a list or map where a text or another shape is expected counts as missing;
/// - remapped addresses are trimmed, with the site's local-development origin rewritten to the
///   configured one (SiteOrigin::remapMediaUrl).
/// No reader fails, whatever the post holds.
class CommunityPostRecord {
public:
    static CommunityPostRecord fromJson(const QJsonObject &object);

    /// Whom a tap on the author opens: the id when it is 1 or more (else 0, "without id"), the
    /// username when it is not empty (else none).
    struct ProfileTarget {
        qint64 userId = 0;
        std::optional<QString> username;
    };

    /// `id`, read leniently; 0 for none. The lists of posts keep their rows by it.
    qint64 postId() const { return m_postId; }
    /// `author.id`, read leniently (a number truncated, a numeric text); 0 for none.
    qint64 authorId() const { return m_authorId; }
    /// `author.name`; `author.username` when the name is missing, then "Membre". An empty name stays.
    QString authorName() const { return m_authorName; }
    QString authorUsername() const { return m_authorUsername; }
    /// `author.avatar_url`, remapped.
    QString authorAvatarUrl() const { return m_authorAvatarUrl; }
    /// The author's profile, or nothing when there is neither an id of 1 or more nor a username.
    std::optional<ProfileTarget> authorProfile() const;

    QString contentHtml() const { return m_contentHtml; }
    /// `content_text`, trimmed.
    QString contentText() const { return m_contentText; }
    /// `thumbnail_url`, remapped.
    QString thumbnailUrl() const { return m_thumbnailUrl; }
    /// `external_image_url`, remapped.
    QString externalImageUrl() const { return m_externalImageUrl; }
    /// The post's picture: the thumbnail, else the external image.
    QString imageUrl() const;
    /// `gif_url`, remapped.
    QString gifUrl() const { return m_gifUrl; }
    /// `video_url` as sent.
    QString videoUrl() const { return m_videoUrl; }
    /// `likes_count` by its text form; "0" when missing.
    QString likesText() const { return m_likesText; }
    /// `date` as sent.
    QString date() const { return m_date; }

    /// `shared_article`, when it is a map with at least one key.
    struct SharedArticle {
        QString title;
        QString excerpt;
        /// `type_label`, else `type`, else "Article" (not yet upper-cased).
        QString typeLabel;
        QString imageUrl; ///< remapped
        QString url;
        bool operator==(const SharedArticle &) const = default;
    };
    std::optional<SharedArticle> sharedArticle() const { return m_sharedArticle; }
    /// The post shares an article that the site could not give: `shared_article` is an empty map
    /// or list, a bare id or address it did not expand, or a map with neither title nor excerpt.
    /// Null, false, "" and 0 mean that the post shares nothing.
    bool sharesUnreadableArticle() const { return m_sharesUnreadableArticle; }

    /// `text_bg`, when it is a map.
    struct TextBackground {
        QString slug;
        /// The entries of `colors` as texts (an entry without a text form gives an empty text).
        QStringList colors;
        /// `text_mode` is "dark".
        bool darkText = false;
        bool operator==(const TextBackground &) const = default;
    };
    std::optional<TextBackground> textBackground() const { return m_textBackground; }

    /// `mood_activity`, when it is a map.
    struct MoodActivity {
        struct Choice {
            QString emoji;
            QString label;
            bool operator==(const Choice &) const = default;
        };
        std::optional<Choice> mood;     ///< when `mood` is a map
        std::optional<Choice> activity; ///< when `activity` is a map
        QString freeText;               ///< trimmed
        QString placeLabel;             ///< trimmed
        bool operator==(const MoodActivity &) const = default;
    };
    std::optional<MoodActivity> moodActivity() const { return m_moodActivity; }

    /// `life_event`, when it is a map.
    struct LifeEvent {
        QString label;
        QString detail;
        QString date;
        QString imageUrl; ///< remapped
        bool operator==(const LifeEvent &) const = default;
    };
    std::optional<LifeEvent> lifeEvent() const { return m_lifeEvent; }

    /// The names of the map entries of `keywords` (`name`, else `slug`); entries with neither, and
    /// entries that are not maps, give nothing.
    QStringList keywords() const { return m_keywords; }

    bool operator==(const CommunityPostRecord &) const = default;

private:
    qint64 m_postId = 0;
    qint64 m_authorId = 0;
    QString m_authorName = QStringLiteral("Membre");
    QString m_authorUsername;
    QString m_authorAvatarUrl;
    QString m_contentHtml;
    QString m_contentText;
    QString m_thumbnailUrl;
    QString m_externalImageUrl;
    QString m_gifUrl;
    QString m_videoUrl;
    QString m_likesText = QStringLiteral("0");
    QString m_date;
    std::optional<SharedArticle> m_sharedArticle;
    bool m_sharesUnreadableArticle = false;
    std::optional<TextBackground> m_textBackground;
    std::optional<MoodActivity> m_moodActivity;
    std::optional<LifeEvent> m_lifeEvent;
    QStringList m_keywords;
};
