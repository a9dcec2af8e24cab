/*
 * Pins down how a review's raw fields become what the page shows: score texts, verdict badge,
 * labelled sub-scores, point lists, conclusion and date. The rules are plain functions without
 * shared state, so the tests can run in any order. Those that need an article start from review(),
 * a record with little more than its type, and fill in the fields under test; copies of it then
 * differ by one field, which ties a changed result to that field.
 */
#include "models/review_rules.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace ReviewRules;

// Everything but the id and the type keeps its default. The tests rely on a sub-score being unset
// by default, which is not the same as zero.
Article review() {
    Article article;
    article.id = 201;
    article.postType = QStringLiteral("review");
    return article;
}

TEST(ReviewRules, ScoresShowClampedWithOneDecimalATieGoingUp) {
    // 8.25, 7.25 and 0.25 are exact in binary, so they are true ties: rounding half to even would
    // give 8.2, 7.2 and 0.2. NaN needs its own care because its comparisons are all false, and a
    // plain clamp would let it through.
    const std::pair<double, const char *> cases[] = {
        {7, "7.0"},     {8.25, "8.3"},
        {7.25, "7.3"},  {12, "10.0"},
        {10.4, "10.0"}, {-1, "0.0"},
        {0, "0.0"},     {9.75, "9.8"},
        {0.25, "0.3"},  {std::numeric_limits<double>::quiet_NaN(), "0.0"},
    };
    for (const auto &[score, text] : cases)
        EXPECT_EQ(scoreText(score).toStdString(), text) << score;
}

TEST(ReviewRules, TheBadgeFollowsTheClampedRating) {
    // The lower bounds are inclusive: 8 is recommended and 7.99 is not, 6 is still to consider and
    // 5.99 is to avoid. 12 and -3 land in the outer verdicts. The middle verdict is the one with
    // dark text on its fill.
    const std::tuple<double, Verdict, const char *, quint32, quint32> cases[] = {
        {8, Verdict::Recommended, "Recommandé", 0xFF1B5E20, 0xFFFFFFFF},
        {7.99, Verdict::Consider, "À considérer", 0xFFF57F17, 0xFF1A1A1A},
        {6, Verdict::Consider, "À considérer", 0xFFF57F17, 0xFF1A1A1A},
        {5.99, Verdict::Avoid, "À éviter", 0xFFB71C1C, 0xFFFFFFFF},
        {12, Verdict::Recommended, "Recommandé", 0xFF1B5E20, 0xFFFFFFFF},
        {-3, Verdict::Avoid, "À éviter", 0xFFB71C1C, 0xFFFFFFFF},
    };
    for (const auto &[score, verdict, label, fill, text] : cases) {
        EXPECT_EQ(verdictFor(score), verdict) << score;
        // Label and colours are asked for the table's verdict, not the computed one, so a wrong
        // threshold fails only the check above.
        EXPECT_EQ(verdictLabel(verdict), QString::fromUtf8(label));
        EXPECT_EQ(verdictFill(verdict), fill);
        EXPECT_EQ(verdictTextColor(verdict), text);
    }
}

TEST(ReviewRules, SubScoresAreLabelledByProductTypeInTheirOrder) {
    Article game = review();
    // The fields are filled in another order than the bars are expected in, and all four are
    // given, so the list below shows the full order.
    game.reviewLifespan = 7;
    game.reviewGameplay = 12; // shown as 10
    game.reviewDa = -1;       // shown as 0
    game.reviewTechnique = 7.5;
    const QList<SubScore> gameScores{
        {"Gameplay", 10}, {"Technique", 7.5}, {"Direction artistique", 0}, {"Durée de vie", 7}};
    EXPECT_EQ(subScores(game), gameScores);
    EXPECT_EQ(insightsHeading(game), "DÉTAIL DU TEST");

    // Both product types share one set of labels, and each value keeps its place: the gameplay
    // field, shown as 10, becomes "Design & ergonomie", and the lifespan's 7 becomes "Rapport
    // qualité-prix".
    for (const char *type : {"hardware", "accessory"}) {
        Article product = game;
        product.reviewProductType = QString::fromLatin1(type);
        const QList<SubScore> productScores{{"Design & ergonomie", 10},
                                            {"Performance & qualité", 7.5},
                                            {"Finitions & fonctionnalités", 0},
                                            {"Rapport qualité-prix", 7}};
        EXPECT_EQ(subScores(product), productScores) << type;
        EXPECT_EQ(insightsHeading(product), "CRITÈRES DU PRODUIT");
    }

    // A product review with one sub-score has one bar; product types are read exactly as written.
    Article headset = review();
    headset.reviewProductType = QStringLiteral("hardware");
    // The three sub-scores left unset make no bar at all, whereas the -1 above still made one, at
    // 0.
    headset.reviewTechnique = 8;
    EXPECT_EQ(subScores(headset), (QList<SubScore>{{"Performance & qualité", 8}}));
    // A capital, a leading blank, an unknown type and an empty one all fall back to the game
    // labels, so the same 8 moves from "Performance & qualité" to "Technique".
    for (const char *type : {"Hardware", " hardware", "game", ""}) {
        Article other = headset;
        other.reviewProductType = QString::fromLatin1(type);
        EXPECT_FALSE(isProductReview(other)) << type;
        EXPECT_EQ(subScores(other), (QList<SubScore>{{"Technique", 8}})) << type;
    }
}

TEST(ReviewRules, TestDetailsNeedAPlatformPointsOrScores) {
    Article bare = review();
    bare.reviewPlatform = QStringLiteral("   ");
    // Splits into a blank and a lone marker, neither of which leaves an item, so these pros count
    // as none.
    bare.reviewPros = QStringLiteral(" ;\n- ");
    EXPECT_FALSE(hasInsights(bare));
    Article withCons = bare;
    withCons.reviewCons = QStringLiteral("Solo frustrant");
    EXPECT_TRUE(hasInsights(withCons));
    Article withPlatform = bare;
    withPlatform.reviewPlatform = QStringLiteral("PS5");
    EXPECT_TRUE(hasInsights(withPlatform));
    Article withScore = bare;
    // Zero is a score that was given: the check must ask whether a value is present, not whether
    // it is above zero.
    withScore.reviewDa = 0;
    EXPECT_TRUE(hasInsights(withScore));
}

TEST(ReviewRules, ListsSplitAtLineBreaksAndSemicolonsWithoutTheirMarkers) {
    // One marker at most is taken from a piece, so "- - double" keeps its second dash, and a dash
    // inside a piece, as in "Prix -10 %", is left alone. A marker needs no blank after it. Pieces
    // that end up empty are dropped, so runs of separators and a lone bullet give no items.
    const std::pair<const char *, QStringList> cases[] = {
        {"", {}},
        {"  \n ", {}},
        {";;\r\n;", {}},
        {"Combats nerveux\nCoopération", {"Combats nerveux", "Coopération"}},
        {"- Un\n• Deux\r\n-Trois\n\n•\tQuatre", {"Un", "Deux", "Trois", "Quatre"}},
        // The marker must be the piece's first character: after "; " the blank comes first.
        {"Un; - Deux;-Trois", {"Un", "- Deux", "Trois"}},
        {"- - double", {"- double"}},
        {"•", {}},
        {"Prix -10 %; Son", {"Prix -10 %", "Son"}},
    };
    for (const auto &[text, items] : cases)
        EXPECT_EQ(splitList(QString::fromUtf8(text)), items) << text;
}

TEST(ReviewRules, TheVerdictIsWholeAndTheFallbacksAreCut) {
    Article article = review();
    const QString longVerdict = QString(500, QLatin1Char('v'));
    // The blanks around the verdict go, but its 500 characters stay, far past the 220 at which the
    // fallbacks are cut.
    article.reviewVerdict = QStringLiteral("  ") + longVerdict + QStringLiteral(" ");
    article.excerpt = QString(300, QLatin1Char('e'));
    EXPECT_EQ(conclusionText(article, QStringLiteral("texte")), longVerdict);

    // A verdict of blanks counts as missing, so the excerpt takes over: 300 characters become 220
    // and three dots.
    article.reviewVerdict = QStringLiteral("   ");
    EXPECT_EQ(conclusionText(article, QStringLiteral("texte")), QString(220, QLatin1Char('e')) + "...");
    // Exactly 220 is the longest excerpt shown as it is, with no dots.
    article.excerpt = QString(220, QLatin1Char('e'));
    EXPECT_EQ(conclusionText(article, QStringLiteral("texte")), article.excerpt);

    // With the excerpt blank as well, the text passed as second argument is used, under the same
    // limit: 230 characters are cut like the excerpt was.
    article.excerpt = QStringLiteral(" \n");
    EXPECT_EQ(conclusionText(article, QStringLiteral("Le texte du test.")), "Le texte du test.");
    EXPECT_EQ(conclusionText(article, QString(230, QLatin1Char('p'))),
              QString(220, QLatin1Char('p')) + "...");
    EXPECT_EQ(conclusionText(article, QString()), QString());

    // An emoji across the 220th unit is left out whole, not cut in half.
    const QString emoji = QString::fromUtf8("🎮");
    // The emoji takes two UTF-16 units, here the 220th and the 221st. A plain cut at 220 would
    // keep the first half, an invalid character, so the cut moves back to 219.
    const QString text = QString(219, QLatin1Char('a')) + emoji + QStringLiteral("fin");
    const QString cut = conclusionText(article, text);
    EXPECT_EQ(cut, QString(219, QLatin1Char('a')) + "...");
    // The first unit of the emoji is searched for by itself, which also finds a half left behind.
    EXPECT_FALSE(cut.contains(emoji.at(0)));
    // One letter fewer and the emoji ends exactly at 220, so it stays whole and just "fin" is cut.
    const QString fits = QString(218, QLatin1Char('a')) + emoji + QStringLiteral("fin");
    EXPECT_EQ(conclusionText(article, fits), QString(218, QLatin1Char('a')) + emoji + "...");
}

TEST(ReviewRules, TheHeaderDateIsTheDayInFrench) {
    // The time is dropped and the day loses its leading zero; a text that is not in this form, as
    // on the next line, comes back unchanged.
    EXPECT_EQ(headerDate(QStringLiteral("2026-03-07T20:30:00")), "7 mars 2026");
    EXPECT_EQ(headerDate(QStringLiteral("05/03/2024")), "05/03/2024");
    EXPECT_EQ(headerDate(QString()), QString());
    EXPECT_TRUE(isReview(review()));
    Article post = review();
    // The type is compared with its case, so "Review" is not a review.
    post.postType = QStringLiteral("Review");
    EXPECT_FALSE(isReview(post));
}

} // namespace
