/*
 * Builds an agenda event from its JSON and derives the texts of its date badge. fromJson fills the
 * fields, passing both URLs through remapUrl. The start is stored as text, and startDate parses it
 * anew on each call; dayLabel and monthLabel both go through it, so they agree and follow a
 * changed `start`.
 */
#include "models/geek_event.h"

#include "models/record_json.h"
#include "utils/date_utils.h"
#include "utils/json_utils.h"

#include <QJsonArray>

QString GeekEvent::remapUrl(const QString &url) {
    if (url.isEmpty())
        return url;
    return RecordJson::rewriteDevOrigin(url);
}

GeekEvent GeekEvent::fromJson(const QJsonObject &json) {
    GeekEvent event;
    const QJsonValue id = json.value(QStringLiteral("id"));
    // A missing or null id keeps the default 0; any other value that is not a number, even "12" as
    // text, ends the reading with an exception.
    if (!id.isUndefined() && !id.isNull()) {
        if (!id.isDouble())
            RecordJson::throwTypeError(QStringLiteral("événement"), QStringLiteral("id"));
        event.id = Json::intOf(id);
    }
    event.title = Json::text(json.value(QStringLiteral("title")));
    event.start = Json::text(json.value(QStringLiteral("start")));
    event.placeLabel = Json::text(json.value(QStringLiteral("place_label")));
    event.priceLabel = Json::text(json.value(QStringLiteral("price_label")));
    const QJsonValue format = json.value(QStringLiteral("event_format"));
    // Without a format the field keeps its default "irl".
    if (!format.isUndefined() && !format.isNull())
        event.eventFormat = Json::textOf(format);
    event.permalink = remapUrl(Json::text(json.value(QStringLiteral("permalink"))));

    QString image = Json::text(json.value(QStringLiteral("featured_image_thumb"))).trimmed();
    // Trimming comes before this test, so a thumbnail made only of blanks also gives way to the
    // featured image.
    if (image.isEmpty())
        image = Json::text(json.value(QStringLiteral("featured_image"))).trimmed();
    event.imageUrl = remapUrl(image);

    const QJsonValue categories = json.value(QStringLiteral("categories"));
    // Emptiness is checked before first(), which needs a non-empty array. Only the first category
    // counts: when it is not an object the name stays empty and later entries are not tried.
    if (categories.isArray() && !categories.toArray().isEmpty() && categories.toArray().first().isObject())
        event.categoryName =
            Json::text(categories.toArray().first().toObject().value(QStringLiteral("name")));

    event.isFree = Json::isTrue(json.value(QStringLiteral("is_free")));
    return event;
}

std::optional<QDateTime> GeekEvent::startDate() const {
    QString text = start.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Only the first blank left after trimming is replaced, in a copy: "2025-03-07 19:30:00" is
    // parsed as "2025-03-07T19:30:00".
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    return DateUtils::parseIso(text);
}

QString GeekEvent::dayLabel() const {
    const auto date = startDate();
    if (!date)
        return {};
    return QStringLiteral("%1").arg(date->date().day(), 2, 10, QLatin1Char('0'));
}

QString GeekEvent::monthLabel() const {
    const auto date = startDate();
    if (!date)
        return {};
    return DateUtils::frenchMonthAbbreviation(date->date().month());
}
