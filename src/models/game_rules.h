#pragma once

#include "models/article.h"
#include "models/game.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// What the games list, a game's page and its reader reviews show of the site's records. Pure
/// functions; the views only draw what they give.
namespace GameRules {

/// The games list shows at most this many genres of a game.
inline constexpr int kCardGenres = 3;
/// The reader reviews come in pages of this many.
inline constexpr int kReviewsPerPage = 10;

/// A number with exactly one decimal and a point (8 → "8.0"; a tie goes to the larger value).
QString oneDecimal(double value);

/// The card's release line ("Sortie: 4 septembre 2025", the date as `ContentRules::siteDateLabel`
/// writes it); empty without a date or for "n/a" in any case.
QString cardReleaseLine(const QString &releaseDate);
/// The hero's release line ("Sortie : 4 septembre 2025"), with the same rules.
QString heroReleaseLine(const QString &releaseDate);
/// The card's count line ("3 article(s)"), also for none.
QString cardArticleCount(qint64 count);

/// The PEGI badge: shown when the label or the image, trimmed, is not blank.
bool hasPegi(const Game &game);

/// One row of the facts card.
struct MetaRow {
    QString icon;
    QString label;
    QString text;      ///< the content as text (empty for the chips row)
    QStringList chips; ///< the platforms, upper-cased (chips row only)
};
/// The facts card's rows, in their order; none gives no card.
QList<MetaRow> metaRows(const Game &game);
/// "1 article sur le site", "2 articles sur le site".
QString coverageText(qint64 count);

/// The reader-reviews card's summary: the no-reviews sentence below one review, else
/// "Moyenne 8.0/10 sur 3 avis".
QString readerSummary(qint64 count, double average);

/// A reader review as the game page and the reviews list read it.
struct ReaderReview {
    QString title;                ///< trimmed; "" when absent
    QString text;                 ///< `excerpt`, or `content` when the excerpt is absent or null; trimmed
    QString author;               ///< trimmed
    QString date;                 ///< as received
    std::optional<double> rating; ///< none when absent or not a number
};
ReaderReview readReaderReview(const QJsonObject &review);
/// The title shown: the review's, or "Avis membre".
QString reviewTitle(const ReaderReview &review);
/// "8.0/10" for a rating above 0, else empty.
QString reviewRatingText(const ReaderReview &review);
/// The list's byline: "par " + author, " · " between, the date's day (its first 10 characters).
QString reviewByline(const ReaderReview &review);

/// One page of the reviews list as read from its reply.
struct ReviewsPage {
    QList<ReaderReview> reviews; ///< the object entries of `reviews`, in order
    int totalPages = 1;          ///< `total_pages` (an integer or an integer's text), at least 1
};
ReviewsPage readReviewsPage(const QJsonObject &reply);

/// The article a related article opens: the preview's id, date and image, its title and excerpt as
/// text (the site may send them rendered), the excerpt also as content, as a post.
Article articleFromPreview(const GameArticlePreview &preview);

} // namespace GameRules
