/*
 * Turns game records and the JSON of reader reviews into the French text shown for a game, keeping
 * no state between calls. Reviews arrive through readReviewsPage, which hands its object entries
 * to readReaderReview; the resulting ReaderReview then goes to reviewTitle, reviewRatingText and
 * reviewByline, which apply the fallbacks. Averages and ratings share oneDecimal, so both read
 * alike. An empty string returned here means there is nothing to show.
 */
#include "models/game_rules.h"

#include "utils/content_rules.h"
#include "utils/html_text.h"
#include "utils/json_utils.h"

#include <QJsonArray>
#include <cmath>

namespace GameRules {

QString oneDecimal(double value) {
    // NaN and the infinities would otherwise reach the label as "nan" or "inf".
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    // Qt's fixed-point form rounds a tie away from zero (8.25 gives 8.3).
    return QString::number(value, 'f', 1);
}

namespace {

// The site writes "n/a" for a game without a known date: that is no date to show.
QString releaseLine(const QString &prefix, const QString &releaseDate) {
    // The test runs on the label, not on the raw value, so a date whose label comes out empty
    // gives no line and the prefix never stands alone.
    const QString label = ContentRules::siteDateLabel(releaseDate);
    if (label.isEmpty() || label.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0)
        return {};
    return prefix + label;
}

} // namespace

QString cardReleaseLine(const QString &releaseDate) {
    return releaseLine(QStringLiteral("Sortie: "), releaseDate);
}

// Differs from the card's line only by the space before the colon.
QString heroReleaseLine(const QString &releaseDate) {
    return releaseLine(QStringLiteral("Sortie : "), releaseDate);
}

QString cardArticleCount(qint64 count) {
    return QString::number(count) + QStringLiteral(" article(s)");
}

bool hasPegi(const Game &game) {
    // A missing optional counts as empty text, so a label or an image alone is enough.
    return !game.pegiLabel.value_or(QString()).trimmed().isEmpty() ||
           !game.pegiImage.value_or(QString()).trimmed().isEmpty();
}

// 0 and 1 both take the singular, as French does; metaRows asks only for counts above 0.
QString coverageText(qint64 count) {
    return QString::number(count) + QStringLiteral(" article") +
           (count >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" sur le site");
}

// A row is added only when its data is there, so the result holds 0 to 4 rows in the order of the
// tests. The braces follow MetaRow's field order: icon, label and text are all QString, so the
// compiler would not notice two of them swapped.
QList<MetaRow> metaRows(const Game &game) {
    QList<MetaRow> rows;
    const QString joiner = QStringLiteral(", ");
    if (!game.genres.isEmpty())
        rows.append({QStringLiteral("label_outline_rounded"),
                     QStringLiteral("Genres"),
                     game.genres.join(joiner),
                     {}});
    if (!game.developers.isEmpty())
        rows.append({QStringLiteral("groups_outlined"),
                     QStringLiteral("Développeurs"),
                     game.developers.join(joiner),
                     {}});
    if (!game.platforms.isEmpty()) {
        QStringList chips;
        for (const QString &platform : game.platforms)
            chips.append(platform.toUpper());
        // The chips row leaves the text empty and fills the chips; the other rows do the reverse.
        rows.append(
            {QStringLiteral("devices_other_rounded"), QStringLiteral("Plateformes"), QString(), chips});
    }
    if (game.articleCount > 0)
        rows.append({QStringLiteral("article_outlined"),
                     QStringLiteral("Couverture"),
                     coverageText(game.articleCount),
                     {}});
    return rows;
}

QString readerSummary(qint64 count, double average) {
    // A count below one also covers negative values, and the average is then ignored.
    if (count < 1)
        return QStringLiteral("Aucun avis lecteur pour le moment.");
    // "avis" is the same in singular and plural, so a count of 1 needs no case of its own.
    return QStringLiteral("Moyenne ") + oneDecimal(average) + QStringLiteral("/10 sur ") +
           QString::number(count) + QStringLiteral(" avis");
}

ReaderReview readReaderReview(const QJsonObject &review) {
    ReaderReview read;
    read.title = Json::text(review.value(QStringLiteral("title"))).trimmed();
    QJsonValue text = review.value(QStringLiteral("excerpt"));
    // Only an absent or null excerpt gives way to the content; an excerpt sent as "" is kept and
    // the text stays empty.
    if (text.isUndefined() || text.isNull())
        text = review.value(QStringLiteral("content"));
    read.text = Json::text(text).trimmed();
    read.author = Json::text(review.value(QStringLiteral("author"))).trimmed();
    read.date = Json::text(review.value(QStringLiteral("date")));
    const QJsonValue rating = review.value(QStringLiteral("rating"));
    // A rating sent as text, such as "8", is not converted: it stays unset and reviewRatingText
    // then returns an empty string.
    if (rating.isDouble() && std::isfinite(rating.toDouble()))
        read.rating = rating.toDouble();
    return read;
}

QString reviewTitle(const ReaderReview &review) {
    return review.title.isEmpty() ? QStringLiteral("Avis membre") : review.title;
}

QString reviewRatingText(const ReaderReview &review) {
    // The presence test must come first, since the optional may be dereferenced only when it holds
    // a value. A rating of 0 is shown like no rating.
    if (!review.rating || *review.rating <= 0)
        return {};
    return oneDecimal(*review.rating) + QStringLiteral("/10");
}

QString reviewByline(const ReaderReview &review) {
    QString line;
    if (!review.author.isEmpty())
        line = QStringLiteral("par ") + review.author;
    // The separator needs both parts: an author without a date gives "par " and the name, a date
    // without an author gives the date alone.
    if (!review.author.isEmpty() && !review.date.isEmpty())
        line += QStringLiteral(" · ");
    if (!review.date.isEmpty())
        line += ContentRules::siteDateLabel(review.date);
    return line;
}

namespace {

int pageCountOf(const QJsonValue &value) {
    std::optional<qint64> count;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound is checked before the cast because converting a double outside the range of
        // qint64 is undefined. A fraction such as 2.5 is refused and ends as 1 page.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            count = qint64(number);
    } else if (value.isString()) {
        count = Json::parseInteger(value.toString().trimmed());
    }
    // Zero, negative and unreadable totals all become one page.
    if (!count || *count < 1)
        return 1;
    // Clamps before narrowing to int: 3000000000 becomes 2147483647 instead of wrapping.
    return int(std::min<qint64>(*count, std::numeric_limits<int>::max()));
}

} // namespace

// The list and the total are read independently, so a reply without a `reviews` array still gives
// a page with no reviews and its own total.
ReviewsPage readReviewsPage(const QJsonObject &reply) {
    ReviewsPage page;
    const QJsonValue reviews = reply.value(QStringLiteral("reviews"));
    if (reviews.isArray()) {
        for (const QJsonValue &entry : reviews.toArray()) {
            if (entry.isObject())
                page.reviews.append(readReaderReview(entry.toObject()));
        }
    }
    page.totalPages = pageCountOf(reply.value(QStringLiteral("total_pages")));
    return page;
}

Article articleFromPreview(const GameArticlePreview &preview) {
    Article article;
    article.id = preview.id;
    article.title = HtmlText::strip(preview.title);
    article.excerpt = HtmlText::strip(preview.excerpt);
    // Copies the excerpt after its markup is stripped, so this must follow the line that sets it.
    article.content = article.excerpt;
    article.contentHtml = QString();
    article.date = preview.date;
    article.imageUrl = preview.imageUrl;
    article.postType = QStringLiteral("post");
    return article;
}

} // namespace GameRules
