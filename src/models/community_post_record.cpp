/*
 * Builds a feed post from the site's JSON in one pass. fromJson hands each key to a small reader,
 * and a reader answers a value of the wrong shape with a default or nullopt, so one bad key does
 * not stop the others from being read. Nested blocks go through mapOf first, which decides whether
 * the block exists at all. The flag for an unreadable article is worked out from both the raw
 * value and the record read from it, so those two steps have a fixed order.
 */
#include "models/community_post_record.h"

#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>

namespace {

// A text key: a text as it is, a number by its digits, a flag as true/false; none for a missing or
// null value and for a list or map (a value of another shape counts as missing).
std::optional<QString> textOf(const QJsonValue &value) {
    // Lists and maps are turned away here so that callers can tell a missing text from an empty
    // one: nullopt starts a value_or fallback, "" does not.
    if (value.isUndefined() || value.isNull() || value.isArray() || value.isObject())
        return std::nullopt;
    return Json::textOf(value);
}

QString text(const QJsonValue &value) {
    return textOf(value).value_or(QString());
}

QString remapped(const QJsonValue &value) {
    return SiteOrigin::remapMediaUrl(text(value));
}

// toObject() alone gives an empty object for a wrong shape. The nullopt keeps that case apart from
// a map sent empty, which the background, mood and life event readers accept as a block.
std::optional<QJsonObject> mapOf(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<CommunityPostRecord::SharedArticle> sharedArticleOf(const QJsonValue &value) {
    const std::optional<QJsonObject> article = mapOf(value);
    // An empty map gives no record, yet unreadableArticle still counts it as a share because it
    // looks at the raw value.
    if (!article || article->isEmpty())
        return std::nullopt;
    CommunityPostRecord::SharedArticle shared;
    shared.title = text(article->value(QStringLiteral("title")));
    shared.excerpt = text(article->value(QStringLiteral("excerpt")));
    // The fallback runs on missing values only: a null `type_label` with `type` "news" gives
    // "news", while a `type_label` of "" stays empty.
    shared.typeLabel =
        textOf(article->value(QStringLiteral("type_label")))
            .value_or(textOf(article->value(QStringLiteral("type"))).value_or(QStringLiteral("Article")));
    shared.imageUrl = remapped(article->value(QStringLiteral("image_url")));
    shared.url = text(article->value(QStringLiteral("url")));
    return shared;
}

// Decides from the shape of the raw value whether an article was shared without anything to show
// for it. The number 42 and the text " 42 " give true; 0, "0", a blank text, null and both
// booleans give false. A map counts when it gave no record, or when its title and excerpt are both
// blank.
bool unreadableArticle(const QJsonValue &value,
                       const std::optional<CommunityPostRecord::SharedArticle> &shared) {
    if (value.isObject())
        return !shared || (shared->title.trimmed().isEmpty() && shared->excerpt.trimmed().isEmpty());
    // A list counts even when it has entries, since sharedArticleOf reads maps only.
    if (value.isArray())
        return true;
    if (value.isDouble())
        return Json::intOf(value) >= 1;
    if (value.isString()) {
        const QString id = value.toString().trimmed();
        return !id.isEmpty() && id != QLatin1String("0");
    }
    return false;
}

std::optional<CommunityPostRecord::TextBackground> textBackgroundOf(const QJsonValue &value) {
    const std::optional<QJsonObject> background = mapOf(value);
    if (!background)
        return std::nullopt;
    CommunityPostRecord::TextBackground result;
    result.slug = text(background->value(QStringLiteral("slug")));
    const QJsonValue colors = background->value(QStringLiteral("colors"));
    if (colors.isArray()) {
        // No entry is skipped, so positions match the list as sent: a null between two colours
        // gives three texts, the middle one empty.
        for (const QJsonValue &colour : colors.toArray())
            result.colors.append(text(colour));
    }
    result.darkText = text(background->value(QStringLiteral("text_mode"))) == QLatin1String("dark");
    return result;
}

std::optional<CommunityPostRecord::MoodActivity> moodActivityOf(const QJsonValue &value) {
    using MoodActivity = CommunityPostRecord::MoodActivity;
    const std::optional<QJsonObject> band = mapOf(value);
    if (!band)
        return std::nullopt;
    // A choice that is not a map is left out on its own; the other choice and the two texts of the
    // band are still read.
    auto choice = [&](const char *key) -> std::optional<MoodActivity::Choice> {
        const std::optional<QJsonObject> entry = mapOf(band->value(QLatin1String(key)));
        if (!entry)
            return std::nullopt;
        return MoodActivity::Choice{text(entry->value(QStringLiteral("emoji"))),
                                    text(entry->value(QStringLiteral("label")))};
    };
    MoodActivity result;
    result.mood = choice("mood");
    result.activity = choice("activity");
    result.freeText = text(band->value(QStringLiteral("free_text"))).trimmed();
    result.placeLabel = text(band->value(QStringLiteral("place_label"))).trimmed();
    return result;
}

std::optional<CommunityPostRecord::LifeEvent> lifeEventOf(const QJsonValue &value) {
    const std::optional<QJsonObject> event = mapOf(value);
    if (!event)
        return std::nullopt;
    // The values are matched to the fields by position. All four are texts, so a swapped pair
    // would still compile: keep the order in which LifeEvent declares them.
    return CommunityPostRecord::LifeEvent{
        text(event->value(QStringLiteral("label"))), text(event->value(QStringLiteral("detail"))),
        text(event->value(QStringLiteral("date"))), remapped(event->value(QStringLiteral("image_url")))};
}

QStringList keywordsOf(const QJsonValue &keywords) {
    QStringList names;
    if (!keywords.isArray())
        return names;
    for (const QJsonValue &entry : keywords.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject keyword = entry.toObject();
        // Unlike the author's name, an empty name falls back here too: a `name` of "" with the
        // `slug` "rpg" gives "rpg".
        QString name = text(keyword.value(QStringLiteral("name")));
        if (name.isEmpty())
            name = text(keyword.value(QStringLiteral("slug")));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

CommunityPostRecord CommunityPostRecord::fromJson(const QJsonObject &object) {
    CommunityPostRecord post;
    post.m_postId = Json::intOf(object.value(QStringLiteral("id")));
    // toObject() gives an empty object when `author` is missing or not a map, so the author keys
    // below then take their defaults, such as "Membre" for the name.
    const QJsonObject author = object.value(QStringLiteral("author")).toObject();
    post.m_authorId = Json::intOf(author.value(QStringLiteral("id")));
    post.m_authorUsername = text(author.value(QStringLiteral("username")));
    // Only a missing name falls back: an empty one stays empty.
    post.m_authorName =
        textOf(author.value(QStringLiteral("name")))
            .value_or(textOf(author.value(QStringLiteral("username"))).value_or(QStringLiteral("Membre")));
    post.m_authorAvatarUrl = remapped(author.value(QStringLiteral("avatar_url")));
    post.m_contentHtml = text(object.value(QStringLiteral("content_html")));
    post.m_contentText = text(object.value(QStringLiteral("content_text"))).trimmed();
    post.m_thumbnailUrl = remapped(object.value(QStringLiteral("thumbnail_url")));
    post.m_externalImageUrl = remapped(object.value(QStringLiteral("external_image_url")));
    post.m_gifUrl = remapped(object.value(QStringLiteral("gif_url")));
    post.m_videoUrl = text(object.value(QStringLiteral("video_url")));
    post.m_likesText = textOf(object.value(QStringLiteral("likes_count"))).value_or(QStringLiteral("0"));
    post.m_date = text(object.value(QStringLiteral("date")));
    const QJsonValue shared = object.value(QStringLiteral("shared_article"));
    post.m_sharedArticle = sharedArticleOf(shared);
    // Must follow the line that reads the article. A map with blank title and excerpt is flagged
    // here while m_sharedArticle still holds its other keys, so both can be set at once.
    post.m_sharesUnreadableArticle = unreadableArticle(shared, post.m_sharedArticle);
    post.m_textBackground = textBackgroundOf(object.value(QStringLiteral("text_bg")));
    post.m_moodActivity = moodActivityOf(object.value(QStringLiteral("mood_activity")));
    post.m_lifeEvent = lifeEventOf(object.value(QStringLiteral("life_event")));
    post.m_keywords = keywordsOf(object.value(QStringLiteral("keywords")));
    return post;
}

std::optional<CommunityPostRecord::ProfileTarget> CommunityPostRecord::authorProfile() const {
    if (m_authorId < 1 && m_authorUsername.isEmpty())
        return std::nullopt;
    ProfileTarget target;
    // Any id below 1 becomes 0: an id of -5 with a username gives a target with userId 0 and that
    // username.
    target.userId = m_authorId >= 1 ? m_authorId : 0;
    if (!m_authorUsername.isEmpty())
        target.username = m_authorUsername;
    return target;
}

QString CommunityPostRecord::imageUrl() const {
    return m_thumbnailUrl.isEmpty() ? m_externalImageUrl : m_thumbnailUrl;
}
