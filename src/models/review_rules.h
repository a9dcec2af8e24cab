#pragma once

#include "models/article.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The rules of the review layout: what a review's header, test details and verdict show. Pure
/// functions of the record; the views only draw what they give.
namespace ReviewRules {

/// The verdict text of a review without one is cut to this many UTF-16 units.
inline constexpr qsizetype kConclusionCut = 220;
/// A pros or cons card lists at most this many items.
inline constexpr int kProsConsShown = 5;

/// A review: `postType` is exactly "review".
bool isReview(const Article &article);
/// A hardware or accessory review (exactly those product types); every other one is a game review.
bool isProductReview(const Article &article);
/// The reviews of one product type ("game", "hardware"…), compared trimmed and lower-cased, in
/// their order: the first `count` of them.
QList<Article> ofProductType(const QList<Article> &reviews, const QString &productType, int count = 10);

/// An editorial score on the 0..10 scale (a value that is not a number counts as 0).
double clampScore(double score);
/// The score as shown: clamped, fixed-point with one decimal, a tie going to the larger value
/// (7 → "7.0", 8.25 → "8.3", 12 → "10.0", −1 → "0.0").
QString scoreText(double score);

/// The verdict badge of a rating.
enum class Verdict { Recommended, Consider, Avoid };
Verdict verdictFor(double score);
QString verdictLabel(Verdict verdict);
/// The badge's fill and text colours, as 0xAARRGGBB.
quint32 verdictFill(Verdict verdict);
quint32 verdictTextColor(Verdict verdict);

/// One sub-score bar of the test details.
struct SubScore {
    QString label;
    double value = 0; ///< clamped to 0..10
    bool operator==(const SubScore &) const = default;
};
/// The sub-scores the review has, in the order gameplay, technique, art direction, lifespan,
/// labelled for a game or a product review.
QList<SubScore> subScores(const Article &article);
/// "CRITÈRES DU PRODUIT" for a product review, else "DÉTAIL DU TEST".
QString insightsHeading(const Article &article);
/// Whether the test details have anything to show: a platform, pros, cons or a sub-score.
bool hasInsights(const Article &article);

/// A list field of the site (pros, cons): pieces between line breaks and semicolons, each without
/// one leading "-" or "•" marker and trimmed; empty pieces dropped.
QStringList splitList(const QString &text);

/// The verdict's text: the trimmed verdict whole; else the trimmed excerpt, else `plainText`, cut
/// to 220 UTF-16 units (never inside a surrogate pair) followed by "..." when longer.
QString conclusionText(const Article &article, const QString &plainText);

/// The review header's date, in French ("5 mars 2024"; `ContentRules::siteDateLabel`).
QString headerDate(const QString &date);

} // namespace ReviewRules
