/*
 * Derives what a review page shows from an article's fields, with no state kept between calls.
 * Scores pass through clampScore before they are shown, judged or listed, so out-of-range values
 * are settled in one place. verdictFor turns a score into a Verdict, from which the label and both
 * colours follow; splitList and subScores supply the details, and hasInsights calls both to decide
 * whether there are any.
 */
#include "models/review_rules.h"

#include "utils/content_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ReviewRules {

bool isReview(const Article &article) {
    return article.postType == QLatin1String("review");
}

bool isProductReview(const Article &article) {
    return article.reviewProductType == QLatin1String("hardware") ||
           article.reviewProductType == QLatin1String("accessory");
}

QList<Article> ofProductType(const QList<Article> &reviews, const QString &productType, int count) {
    const QString wanted = productType.trimmed().toLower();
    QList<Article> kept;
    for (const Article &review : reviews) {
        // Tested before each append, so a count of 0 gives an empty list; a negative count never
        // equals the size and so sets no limit.
        if (kept.size() == count)
            break;
        if (review.reviewProductType.trimmed().toLower() == wanted)
            kept.append(review);
    }
    return kept;
}

double clampScore(double score) {
    // std::clamp would hand NaN back, since each comparison with it is false.
    if (std::isnan(score))
        return 0;
    return std::clamp(score, 0.0, 10.0);
}

QString scoreText(double score) {
    // Qt's fixed-point form rounds a tie away from zero (8.25 gives 8.3), as the badge wants.
    return QString::number(clampScore(score), 'f', 1);
}

Verdict verdictFor(double score) {
    // The verdict uses the clamped but unrounded score: 7.96 is shown as "8.0" yet gives Consider.
    const double s = clampScore(score);
    if (s >= 8)
        return Verdict::Recommended;
    if (s >= 6)
        return Verdict::Consider;
    return Verdict::Avoid;
}

QString verdictLabel(Verdict verdict) {
    switch (verdict) {
    case Verdict::Recommended:
        return QStringLiteral("Recommandé");
    case Verdict::Consider:
        return QStringLiteral("À considérer");
    case Verdict::Avoid:
        // Avoid leaves the switch for the final return, which also covers a value outside the
        // enum. Without a default case, compilers can warn when a new verdict isn't handled.
        break;
    }
    return QStringLiteral("À éviter");
}

quint32 verdictFill(Verdict verdict) {
    switch (verdict) {
    case Verdict::Recommended:
        return 0xFF1B5E20;
    case Verdict::Consider:
        return 0xFFF57F17;
    case Verdict::Avoid:
        break;
    }
    return 0xFFB71C1C;
}

quint32 verdictTextColor(Verdict verdict) {
    return verdict == Verdict::Consider ? 0xFF1A1A1A : 0xFFFFFFFF;
}

QList<SubScore> subScores(const Article &article) {
    const bool product = isProductReview(article);
    // Each row pairs a pointer to the article's optional with its game label and its product
    // label. The row order is the display order.
    const std::pair<const std::optional<double> *, std::pair<const char *, const char *>> fields[] = {
        {&article.reviewGameplay, {"Gameplay", "Design & ergonomie"}},
        {&article.reviewTechnique, {"Technique", "Performance & qualité"}},
        {&article.reviewDa, {"Direction artistique", "Finitions & fonctionnalités"}},
        {&article.reviewLifespan, {"Durée de vie", "Rapport qualité-prix"}},
    };
    QList<SubScore> scores;
    for (const auto &[value, labels] : fields) {
        // Tests whether the optional is set, not its number: a sub-score of 0 still gets a bar.
        if (*value)
            scores.append({QString::fromUtf8(product ? labels.second : labels.first), clampScore(**value)});
    }
    return scores;
}

QString insightsHeading(const Article &article) {
    return isProductReview(article) ? QStringLiteral("CRITÈRES DU PRODUIT")
                                    : QStringLiteral("DÉTAIL DU TEST");
}

bool hasInsights(const Article &article) {
    // The lists are split before the test, so a field of bare markers and separators such as "-;"
    // counts as empty.
    return !article.reviewPlatform.trimmed().isEmpty() || !splitList(article.reviewPros).isEmpty() ||
           !splitList(article.reviewCons).isEmpty() || !subScores(article).isEmpty();
}

QStringList splitList(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[\\n\\r;]+"));
    static const QRegularExpression leadingMarker(QStringLiteral("^[-•]\\s*"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList items;
    // A run of separators counts as one, so "\r\n" makes a single break. Each piece is a copy, as
    // it is edited in place.
    for (QString piece : trimmed.split(separators)) {
        // Only a marker that is the piece's very first character: " - x" keeps its hyphen.
        piece.remove(leadingMarker);
        piece = piece.trimmed();
        if (!piece.isEmpty())
            items.append(piece);
    }
    return items;
}

QString conclusionText(const Article &article, const QString &plainText) {
    const QString verdict = article.reviewVerdict.trimmed();
    if (!verdict.isEmpty())
        return verdict;
    const QString excerpt = article.excerpt.trimmed();
    const QString text = excerpt.isEmpty() ? plainText : excerpt;
    // A text of exactly 220 units is returned whole; one of 221 is cut and ends up at most 223
    // long with its dots. The member's own verdict returned above is never cut.
    if (text.size() <= kConclusionCut)
        return text;
    return ContentRules::leftUnits(text, kConclusionCut) + QStringLiteral("...");
}

QString headerDate(const QString &date) {
    return ContentRules::siteDateLabel(date);
}

} // namespace ReviewRules
