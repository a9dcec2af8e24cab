/*
 * Decides the labels, page bounds and list orders of the home page from the values passed in,
 * without keeping state. newsPageCount gives the number of pages that newsPageLabel expects, while
 * newsPageRange cuts out the items of one page. The list functions sort copies and leave the
 * caller's lists untouched.
 */
#include "models/home_rules.h"

#include "utils/content_rules.h"
#include "utils/json_utils.h"

#include <algorithm>
#include <cmath>

namespace HomeRules {

QString heroLabel(const Article &article, int index) {
    const QString category = article.categoryName.trimmed();
    if (!category.isEmpty())
        return category.toUpper();
    // Tested before the index, so a review without a category reads "TEST" even on the first
    // slide.
    if (article.postType == QLatin1String("review"))
        return QStringLiteral("TEST");
    return index == 0 ? QStringLiteral("À LA UNE") : QStringLiteral("ACTU");
}

int newsPageCount(int count, int perPage) {
    // Also keeps a zero perPage out of the division below.
    if (count <= 0 || perPage <= 0)
        return 1;
    // Integer division rounded up: 25 items by 10 give (25 + 9) / 10 = 3 pages.
    return (count + perPage - 1) / perPage;
}

std::pair<int, int> newsPageRange(int page, int perPage, int count) {
    // The product is taken in 64 bits so that a large page cannot overflow int; a negative page is
    // read as the first. With 25 items by 10, page 2 gives 20 to 25 and page 3 gives 25 to 25.
    const qint64 start = qint64(qMax(page, 0)) * qMax(perPage, 0);
    if (start >= count)
        return {count, count};
    return {int(start), int(qMin<qint64>(start + perPage, count))};
}

QString newsPageLabel(int page, int pageCount, int count) {
    if (pageCount > 1)
        return QStringLiteral("Page %1 / %2").arg(page + 1).arg(pageCount);
    return QStringLiteral("%1 actualités").arg(count);
}

QString eventPlaceText(const GeekEvent &event) {
    // Trimming serves the test only; the label is returned as it stands.
    if (!event.placeLabel.trimmed().isEmpty())
        return event.placeLabel;
    if (event.eventFormat == QLatin1String("online"))
        return QStringLiteral("En ligne");
    if (event.eventFormat == QLatin1String("hybrid"))
        return QStringLiteral("Hybride");
    return QStringLiteral("Sur place");
}

QString eventPriceText(const GeekEvent &event) {
    if (!event.priceLabel.trimmed().isEmpty())
        return event.priceLabel;
    return event.isFree ? QStringLiteral("Gratuit") : QString();
}

QList<Game> upcomingReleases(const QList<Game> &games, const QDate &today) {
    QList<std::pair<QDateTime, Game>> dated;
    for (const Game &game : games) {
        const std::optional<QDateTime> when = ContentRules::parseReleaseDate(game.releaseDate);
        // Compares days, not times, so a game released earlier today is still kept.
        if (when && when->date() >= today)
            dated.append({*when, game});
    }
    // The stable sort keeps games with equal dates in their given order. It runs before the cut at
    // 12, so the earliest ones are kept.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Game> kept;
    for (qsizetype i = 0; i < dated.size() && i < 12; ++i)
        kept.append(dated[i].second);
    return kept;
}

qint64 categoryNumber(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Below this bound a double holds integers exactly. NaN fails the first test and the
        // infinities fail the second.
        if (number == std::floor(number) && std::abs(number) < 9.0e15)
            return qint64(number);
    }
    bool ok = false;
    const qint64 parsed = Json::text(value).trimmed().toLongLong(&ok, 10);
    // Text that is not wholly an integer gives 0: "12" gives 12, "12a" gives 0.
    return ok ? parsed : 0;
}

QList<QJsonObject> drawerCategories(const QList<QJsonObject> &categories, const QString &query) {
    auto nameOf = [](const QJsonObject &category) {
        return Json::text(category.value(QStringLiteral("name"))).toLower();
    };
    QList<QJsonObject> sorted = categories;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const QString nameA = nameOf(a);
        const QString nameB = nameOf(b);
        const bool critiqueA = nameA.contains(QLatin1String("critique"));
        const bool critiqueB = nameB.contains(QLatin1String("critique"));
        // Decided only when one of the two names holds the word; otherwise both fall through to
        // the name order.
        if (critiqueA != critiqueB)
            return critiqueA;
        return QString::compare(nameA, nameB, Qt::CaseSensitive) < 0;
    });
    if (query.isEmpty())
        return sorted;
    QList<QJsonObject> kept;
    // Filtering the sorted list keeps its order.
    for (const QJsonObject &category : sorted) {
        if (nameOf(category).contains(query))
            kept.append(category);
    }
    return kept;
}

} // namespace HomeRules
