#include "models/community_post_record.h"

#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>

namespace {

// A text key: a text as it is, a number by its digits, a flag as true/false; none for a missing or
// null value and for a list or map (a value of another shape counts as missing).
std::optional<QString> textOf(const QJsonValue &value) {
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

std::optional<QJsonObject> mapOf(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QJsonObject author(const QJsonObject &raw) {
    return raw.value(QStringLiteral("author")).toObject();
}

} // namespace

qint64 CommunityPostRecord::authorId() const {
    return Json::intOf(author(raw).value(QStringLiteral("id")));
}

QString CommunityPostRecord::authorName() const {
    const QJsonObject who = author(raw);
    if (std::optional<QString> name = textOf(who.value(QStringLiteral("name"))))
        return *name;
    if (std::optional<QString> username = textOf(who.value(QStringLiteral("username"))))
        return *username;
    return QStringLiteral("Membre");
}

QString CommunityPostRecord::authorUsername() const {
    return text(author(raw).value(QStringLiteral("username")));
}

QString CommunityPostRecord::authorAvatarUrl() const {
    return remapped(author(raw).value(QStringLiteral("avatar_url")));
}

std::optional<CommunityPostRecord::ProfileTarget> CommunityPostRecord::authorProfile() const {
    const qint64 id = authorId();
    const QString username = authorUsername();
    if (id < 1 && username.isEmpty())
        return std::nullopt;
    ProfileTarget target;
    target.userId = id >= 1 ? id : 0;
    if (!username.isEmpty())
        target.username = username;
    return target;
}

QString CommunityPostRecord::contentHtml() const {
    return text(raw.value(QStringLiteral("content_html")));
}

QString CommunityPostRecord::contentText() const {
    return text(raw.value(QStringLiteral("content_text"))).trimmed();
}

QString CommunityPostRecord::thumbnailUrl() const {
    return remapped(raw.value(QStringLiteral("thumbnail_url")));
}

QString CommunityPostRecord::externalImageUrl() const {
    return remapped(raw.value(QStringLiteral("external_image_url")));
}

QString CommunityPostRecord::imageUrl() const {
    const QString thumbnail = thumbnailUrl();
    return thumbnail.isEmpty() ? externalImageUrl() : thumbnail;
}

QString CommunityPostRecord::gifUrl() const {
    return remapped(raw.value(QStringLiteral("gif_url")));
}

QString CommunityPostRecord::videoUrl() const {
    return text(raw.value(QStringLiteral("video_url")));
}

QString CommunityPostRecord::likesText() const {
    return textOf(raw.value(QStringLiteral("likes_count"))).value_or(QStringLiteral("0"));
}

QString CommunityPostRecord::date() const {
    return text(raw.value(QStringLiteral("date")));
}

std::optional<CommunityPostRecord::SharedArticle> CommunityPostRecord::sharedArticle() const {
    const std::optional<QJsonObject> article = mapOf(raw.value(QStringLiteral("shared_article")));
    if (!article || article->isEmpty())
        return std::nullopt;
    SharedArticle shared;
    shared.title = text(article->value(QStringLiteral("title")));
    shared.excerpt = text(article->value(QStringLiteral("excerpt")));
    shared.typeLabel =
        textOf(article->value(QStringLiteral("type_label")))
            .value_or(textOf(article->value(QStringLiteral("type"))).value_or(QStringLiteral("Article")));
    shared.imageUrl = remapped(article->value(QStringLiteral("image_url")));
    shared.url = text(article->value(QStringLiteral("url")));
    return shared;
}

bool CommunityPostRecord::sharesUnreadableArticle() const {
    const QJsonValue value = raw.value(QStringLiteral("shared_article"));
    if (value.isObject()) {
        const std::optional<SharedArticle> shared = sharedArticle();
        return !shared || (shared->title.trimmed().isEmpty() && shared->excerpt.trimmed().isEmpty());
    }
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

std::optional<CommunityPostRecord::TextBackground> CommunityPostRecord::textBackground() const {
    const std::optional<QJsonObject> background = mapOf(raw.value(QStringLiteral("text_bg")));
    if (!background)
        return std::nullopt;
    TextBackground result;
    result.slug = text(background->value(QStringLiteral("slug")));
    const QJsonValue colors = background->value(QStringLiteral("colors"));
    if (colors.isArray()) {
        for (const QJsonValue &colour : colors.toArray())
            result.colors.append(text(colour));
    }
    result.darkText = text(background->value(QStringLiteral("text_mode"))) == QLatin1String("dark");
    return result;
}

std::optional<CommunityPostRecord::MoodActivity> CommunityPostRecord::moodActivity() const {
    const std::optional<QJsonObject> band = mapOf(raw.value(QStringLiteral("mood_activity")));
    if (!band)
        return std::nullopt;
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

std::optional<CommunityPostRecord::LifeEvent> CommunityPostRecord::lifeEvent() const {
    const std::optional<QJsonObject> event = mapOf(raw.value(QStringLiteral("life_event")));
    if (!event)
        return std::nullopt;
    return LifeEvent{text(event->value(QStringLiteral("label"))),
                     text(event->value(QStringLiteral("detail"))), text(event->value(QStringLiteral("date"))),
                     remapped(event->value(QStringLiteral("image_url")))};
}

QStringList CommunityPostRecord::keywords() const {
    QStringList names;
    const QJsonValue keywords = raw.value(QStringLiteral("keywords"));
    if (!keywords.isArray())
        return names;
    for (const QJsonValue &entry : keywords.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject keyword = entry.toObject();
        QString name = text(keyword.value(QStringLiteral("name")));
        if (name.isEmpty())
            name = text(keyword.value(QStringLiteral("slug")));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}
