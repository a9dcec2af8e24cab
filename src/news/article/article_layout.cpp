/*
 * Computes ready-to-bind values for the page: forWidth picks measures from the width alone, and
 * ReviewLayout::of gathers the results of ReviewRules for one review. Both start from the defaults
 * of the struct and return it by value.
 */
#include "news/article/article_layout.h"

#include "models/review_rules.h"

#include <algorithm>

ArticleLayout ArticleLayout::forWidth(qreal width) {
    ArticleLayout layout;
    // At 1000 the inset is 40 and the card 920 wide; at 968 the inset is 16 and the card 936.
    layout.cardInset = width > 968 ? (width - kCardWidth) / 2 : 16;
    // Below a width of 32 the insets exceed it, and the floor keeps the card from a negative
    // width.
    layout.cardWidth = std::max<qreal>(0, width - 2 * layout.cardInset);
    layout.topInset = width > 900 ? 28 : 12;
    layout.heroHeight = width > 900 ? 340 : 260;
    layout.heroTitleSize = width > 900 ? 28 : 22;
    layout.innerInset = width > 700 ? 32 : 18;
    return layout;
}

ReviewLayout ReviewLayout::of(const Article &review, const QString &plainText) {
    ReviewLayout layout;
    // Kept apart from the rating, which reads 0 both for a missing score and for a real 0.
    layout.hasRating = review.reviewRating.has_value();
    layout.rating = review.reviewRating.value_or(0);
    layout.headerDate = ReviewRules::headerDate(review.date);
    layout.hasInsights = ReviewRules::hasInsights(review);
    layout.insightsHeading = ReviewRules::insightsHeading(review);
    layout.platform = review.reviewPlatform.trimmed();
    for (const ReviewRules::SubScore &score : ReviewRules::subScores(review)) {
        layout.subScores.append(QVariantMap{
            {QStringLiteral("label"), score.label},
            {QStringLiteral("value"), score.value},
            {QStringLiteral("text"), ReviewRules::scoreText(score.value) + QStringLiteral("/10")},
        });
    }
    layout.pros = ReviewRules::splitList(review.reviewPros).mid(0, ReviewRules::kProsConsShown);
    layout.cons = ReviewRules::splitList(review.reviewCons).mid(0, ReviewRules::kProsConsShown);
    layout.conclusionText = ReviewRules::conclusionText(review, plainText);
    // Must follow the two values it reads; a rating alone is enough to show the conclusion.
    layout.hasConclusion = layout.hasRating || !layout.conclusionText.isEmpty();
    const ReviewRules::Verdict verdict = ReviewRules::verdictFor(layout.rating);
    layout.badgeText = ReviewRules::verdictLabel(verdict);
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
    layout.badgeFill = QColor::fromRgba(ReviewRules::verdictFill(verdict));
    layout.badgeTextColor = QColor::fromRgba(ReviewRules::verdictTextColor(verdict));
    return layout;
}
