/*
 * Builds an Article from the JSON of a WordPress post. Article::fromJson reads the embedded image,
 * author and category first, then the post's own fields, then the review values, which may sit in
 * `meta` or on the post itself. Wrongly shaped values meet two treatments: the id, the rendered
 * texts, `_embedded` and the first media entry stop the reading with a type error, while the
 * author, the terms and `meta` are passed over and leave their fields empty. The helpers keep no
 * state between calls.
 */
#include "models/article.h"

#include "models/record_json.h"
#include "utils/html_text.h"
#include "utils/json_utils.h"

#include <QJsonArray>

namespace {

const QString kRecord = QStringLiteral("article");

// `rendered` of an object member; empty when the member or `rendered` is missing.
QString renderedText(const QJsonObject &json, const QString &key) {
    const QJsonValue member = json.value(key);
    if (member.isUndefined() || member.isNull())
        return {};
    // Present but not an object, for instance a title sent as a bare string: the whole post is
    // refused rather than shown without its text.
    if (!member.isObject())
        RecordJson::throwTypeError(kRecord, key);
    return RecordJson::optionalText(member.toObject().value(QStringLiteral("rendered")), kRecord,
                                    key + QStringLiteral(".rendered"))
        .value_or(QString());
}

// `wp:term` is a list of lists of terms. With [[{category, ""}, {category, "News"}], [{category,
// "PC"}]] the result is "PC": the unnamed category ends the first list before "News" is looked at.
QString firstCategoryName(const QJsonValue &terms) {
    if (!terms.isArray())
        return {};
    for (const QJsonValue &list : terms.toArray()) {
        if (!list.isArray())
            continue;
        for (const QJsonValue &term : list.toArray()) {
            if (!term.isObject())
                continue;
            const QJsonObject object = term.toObject();
            if (Json::text(object.value(QStringLiteral("taxonomy"))) != QLatin1String("category"))
                continue;
            const QString name = RecordJson::siteName(Json::text(object.value(QStringLiteral("name"))));
            if (!name.isEmpty())
                return name;
            break; // this list's first category term is unnamed: the next list may name one
        }
    }
    return {};
}

// A review meta field comes from the meta object when it has the key (whatever its value), else
// from the post itself.
QJsonValue metaSource(const QJsonObject &meta, const QJsonObject &json, const QString &key) {
    return meta.contains(key) ? meta.value(key) : json.value(key);
}

// The key's presence alone picks the source, so an empty text in `meta` hides a filled one on the
// post.
QString metaText(const QJsonObject &meta, const QJsonObject &json, const QString &key) {
    return Json::text(metaSource(meta, json, key)).trimmed();
}

// There is no second try: when `meta` has the key but its value gives no number, the score is none
// even if the post itself carries one.
std::optional<double> metaScore(const QJsonObject &meta, const QJsonObject &json, const QString &key) {
    return RecordJson::realLenient(metaSource(meta, json, key));
}

// Unlike metaScore, an unreadable value in `meta` does not end the search: the next key is tried,
// then the post itself. It is the optional that is tested, not the number, so a rating of 0 counts
// as found.
std::optional<double> readReviewRating(const QJsonObject &meta, const QJsonObject &json) {
    for (const QString &key :
         {QStringLiteral("zvr_editor_rating"), QStringLiteral("zentrovia_review_rating")}) {
        if (meta.contains(key)) {
            if (const auto rating = RecordJson::realLenient(meta.value(key)))
                return rating;
        }
    }
    return RecordJson::realLenient(json.value(QStringLiteral("zentrovia_review_rating")));
}

// A count may come as a number or as text; whatever is not a number goes through its text form and
// must parse as an integer. None lets readCommentCount go on to its next key.
std::optional<qint64> countOf(const QJsonValue &value) {
    if (value.isUndefined())
        return std::nullopt;
    if (value.isDouble())
        return Json::intOf(value);
    return Json::parseInteger(Json::textOf(value));
}

std::optional<qint64> readCommentCount(const QJsonObject &meta, const QJsonObject &json) {
    // The post's own members win over `meta`, and `zvr_comment_count` is looked up on the post
    // only. A count of 0 is an answer and stops the search.
    for (const QString &key : {QStringLiteral("comment_count"), QStringLiteral("comments_count"),
                               QStringLiteral("zvr_comment_count")}) {
        if (const auto count = countOf(json.value(key)))
            return *count;
    }
    for (const QString &key : {QStringLiteral("comment_count"), QStringLiteral("comments_count")}) {
        if (const auto count = countOf(meta.value(key)))
            return *count;
    }
    return std::nullopt;
}

} // namespace

QString Article::stripHtml(const QString &html) {
    return HtmlText::strip(html);
}

std::optional<QString> Article::remapImageHost(const std::optional<QString> &url) {
    if (!url)
        return std::nullopt;
    return RecordJson::rewriteDevOrigin(*url);
}

Article Article::fromJson(const QJsonObject &json) {
    Article article;
    article.raw = json;

    QJsonObject embedded;
    const QJsonValue embeddedValue = json.value(QStringLiteral("_embedded"));
    // A missing or null `_embedded` leaves the object empty, so the lookups below find nothing and
    // the image, author and category keep their defaults.
    if (!embeddedValue.isUndefined() && !embeddedValue.isNull()) {
        if (!embeddedValue.isObject())
            RecordJson::throwTypeError(kRecord, QStringLiteral("_embedded"));
        embedded = embeddedValue.toObject();
    }

    const QJsonValue media = embedded.value(QStringLiteral("wp:featuredmedia"));
    // An empty list means no featured image, and imageUrl stays none.
    if (media.isArray() && !media.toArray().isEmpty()) {
        const QJsonValue first = media.toArray().first();
        if (!first.isObject())
            RecordJson::throwTypeError(kRecord, QStringLiteral("wp:featuredmedia"));
        article.imageUrl = remapImageHost(RecordJson::optionalText(
            first.toObject().value(QStringLiteral("source_url")), kRecord, QStringLiteral("source_url")));
    }

    const QJsonValue authors = embedded.value(QStringLiteral("author"));
    // An author entry that is not an object is skipped, where a media entry of the wrong type
    // throws: the post stays readable without its author.
    if (authors.isArray() && !authors.toArray().isEmpty() && authors.toArray().first().isObject()) {
        const QJsonObject author = authors.toArray().first().toObject();
        article.authorName = RecordJson::siteName(Json::text(author.value(QStringLiteral("name"))));
        const QJsonValue avatars = author.value(QStringLiteral("avatar_urls"));
        if (avatars.isObject()) {
            const QJsonObject sizes = avatars.toObject();
            QJsonValue avatar = sizes.value(QStringLiteral("96"));
            // Only a missing or null 96 falls back to 48; an empty text under 96 is kept.
            if (avatar.isUndefined() || avatar.isNull())
                avatar = sizes.value(QStringLiteral("48"));
            // The dereference relies on remapImageHost giving a value whenever it receives one;
            // the argument here is a text, perhaps empty, but never nothing.
            article.authorAvatarUrl = *remapImageHost(Json::text(avatar).trimmed());
        }
    }

    article.categoryName = firstCategoryName(embedded.value(QStringLiteral("wp:term")));

    const QJsonValue id = json.value(QStringLiteral("id"));
    // The one member that must be there: a post without an integer id is refused as a whole.
    if (!RecordJson::isInteger(id))
        RecordJson::throwTypeError(kRecord, QStringLiteral("id"));
    article.id = Json::intOf(id);

    article.title = stripHtml(renderedText(json, QStringLiteral("title")));
    article.excerpt = stripHtml(renderedText(json, QStringLiteral("excerpt")));
    article.contentHtml = renderedText(json, QStringLiteral("content"));
    // Derived from contentHtml, which must therefore be set first.
    article.content = stripHtml(article.contentHtml);
    article.date =
        RecordJson::optionalText(json.value(QStringLiteral("date")), kRecord, QStringLiteral("date"))
            .value_or(QString());
    const QJsonValue type = json.value(QStringLiteral("type"));
    article.postType = type.isUndefined() || type.isNull() ? QStringLiteral("post") : Json::textOf(type);

    const QJsonValue metaValue = json.value(QStringLiteral("meta"));
    // WordPress sends an empty `meta` as the list [], not as an object. An empty object then
    // stands in, and each review lookup turns to the post itself.
    const QJsonObject meta = metaValue.isObject() ? metaValue.toObject() : QJsonObject();
    article.reviewVerdict = metaText(meta, json, QStringLiteral("zentrovia_review_verdict"));
    article.reviewPlatform = metaText(meta, json, QStringLiteral("zentrovia_review_platform"));
    article.reviewPros = metaText(meta, json, QStringLiteral("zentrovia_review_pros"));
    article.reviewCons = metaText(meta, json, QStringLiteral("zentrovia_review_cons"));
    article.reviewGameplay = metaScore(meta, json, QStringLiteral("zentrovia_review_score_gameplay"));
    article.reviewTechnique = metaScore(meta, json, QStringLiteral("zentrovia_review_score_technique"));
    article.reviewDa = metaScore(meta, json, QStringLiteral("zentrovia_review_score_da"));
    article.reviewLifespan = metaScore(meta, json, QStringLiteral("zentrovia_review_score_lifespan"));
    article.reviewProductType = metaText(meta, json, QStringLiteral("zentrovia_review_product_type"));
    article.reviewRating = readReviewRating(meta, json);
    article.commentCount = readCommentCount(meta, json);

    const QJsonValue content = json.value(QStringLiteral("content"));
    // renderedText has already thrown for a `content` of another type, so a non-object here is a
    // missing or null one, and the post counts as unprotected.
    article.isProtected =
        content.isObject() && Json::isTrue(content.toObject().value(QStringLiteral("protected")));
    article.link = Json::text(json.value(QStringLiteral("link"))).trimmed();
    article.sticky = Json::isTrue(json.value(QStringLiteral("sticky")));
    return article;
}
