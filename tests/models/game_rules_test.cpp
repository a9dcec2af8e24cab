/*
 * Checks the rules that turn game data into the French lines, rows and badges shown for a game,
 * and those that read reader reviews from JSON. Display rules are called directly with plain
 * values or a Game filled by hand. Review rules run in two stages: the JSON is first read into a
 * ReaderReview or a ReviewsPage, then the title, score and byline are made from that. The last
 * test turns an article preview into a full Article. No settings are needed, so there is no
 * fixture.
 */
#include "models/game_rules.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A text that does not parse gives an empty object and no error. A typo in a literal therefore
// looks like missing keys, which a case expecting defaults would not notice.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(GameRules, OneDecimalAndTheReleaseAndCountLines) {
    EXPECT_EQ(GameRules::oneDecimal(8), "8.0");
    // 7.25 is exact in binary, so this is a true tie and it must go up; formatting that rounds
    // ties to even would give 7.2.
    EXPECT_EQ(GameRules::oneDecimal(7.25), "7.3");
    EXPECT_EQ(GameRules::oneDecimal(9.04), "9.0");
    // Not a number must still give a readable score, never "nan".
    EXPECT_EQ(GameRules::oneDecimal(qQNaN()), "0.0");
    // The card and hero lines differ only by the space before the colon. The day loses its leading
    // zero: 04 becomes 4.
    EXPECT_EQ(GameRules::cardReleaseLine("2025-09-04"), "Sortie: 4 septembre 2025");
    EXPECT_EQ(GameRules::heroReleaseLine("2025-09-04"), "Sortie : 4 septembre 2025");
    // A year alone cannot make a full date, so it is shown as it came.
    EXPECT_EQ(GameRules::cardReleaseLine("2027"), "Sortie: 2027");
    // No date, or the site's "n/a" for an unknown one: no line at all.
    for (const char *none : {"", " ", "n/a", "N/A"}) {
        EXPECT_EQ(GameRules::cardReleaseLine(none), "") << none;
        EXPECT_EQ(GameRules::heroReleaseLine(none), "") << none;
    }
    EXPECT_EQ(GameRules::cardArticleCount(0), "0 article(s)");
    // The count decides: with no review the average of 9 is ignored.
    EXPECT_EQ(GameRules::readerSummary(0, 9), "Aucun avis lecteur pour le moment.");
    EXPECT_EQ(GameRules::readerSummary(3, 8), "Moyenne 8.0/10 sur 3 avis");
}

TEST(GameRules, ThePegiBadgeShowsForANonBlankLabelOrImage) {
    // One usable value of the two is enough. Being set does not make a value usable: spaces, a tab
    // or a null QString inside the optional count as nothing.
    const std::tuple<std::optional<QString>, std::optional<QString>, bool> cases[] = {
        {QStringLiteral("PEGI 16"), std::nullopt, true},
        {std::nullopt, QStringLiteral("http://zentrovia.local/pegi/16.png"), true},
        {QStringLiteral("PEGI 16"), QStringLiteral("http://zentrovia.local/pegi/16.png"), true},
        {QStringLiteral("   "), QStringLiteral(" \t"), false},
        {QString(), std::nullopt, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto &[label, image, shown] : cases) {
        Game game;
        game.pegiLabel = label;
        game.pegiImage = image;
        EXPECT_EQ(GameRules::hasPegi(game), shown) << label.value_or("<none>").toStdString();
    }
}

TEST(GameRules, TheFactsRowsFollowWhatTheGameHas) {
    Game none;
    EXPECT_TRUE(GameRules::metaRows(none).isEmpty());

    Game platforms;
    platforms.platforms = {QStringLiteral("Switch 2"), QStringLiteral("pc")};
    const QList<GameRules::MetaRow> alone = GameRules::metaRows(platforms);
    // Stops the test before alone[0] is read from an empty list. The count of one also shows that
    // empty lists and an untouched article count add no row.
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone[0].label, "Plateformes");
    EXPECT_EQ(alone[0].icon, "devices_other_rounded");
    // Platforms come as separate chips in capitals, whereas genres are joined into one text.
    EXPECT_EQ(alone[0].chips, QStringList({"SWITCH 2", "PC"}));

    Game full = platforms;
    full.genres = {QStringLiteral("Action"), QStringLiteral("Rogue-lite")};
    full.developers = {QStringLiteral("Supergiant Games")};
    full.articleCount = 1;
    const QList<GameRules::MetaRow> rows = GameRules::metaRows(full);
    // The order is fixed by the rules, not by what was filled first: platforms were set before the
    // genres here, yet their row comes third.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].label, "Genres");
    EXPECT_EQ(rows[0].text, "Action, Rogue-lite");
    EXPECT_EQ(rows[1].label, "Développeurs");
    EXPECT_EQ(rows[2].label, "Plateformes");
    EXPECT_EQ(rows[3].label, "Couverture");
    // The noun follows the count: singular for 1, plural for 2.
    EXPECT_EQ(rows[3].text, "1 article sur le site");
    EXPECT_EQ(GameRules::coverageText(2), "2 articles sur le site");
}

TEST(GameRules, AReaderReviewIsReadWithItsFallbacks) {
    // Both excerpt and content are given, so that the excerpt can be seen to win. The spaces
    // around title, excerpt and author must not reach the shown texts.
    const GameRules::ReaderReview full = GameRules::readReaderReview(object(
        R"({"title": "  Superbe  ", "excerpt": " Court. ", "content": "Long.", "author": " Inès ",
            "date": "2026-03-12T18:30:00", "rating": 8})"));
    EXPECT_EQ(GameRules::reviewTitle(full), "Superbe");
    EXPECT_EQ(full.text, "Court.");
    EXPECT_EQ(GameRules::reviewRatingText(full), "8.0/10");
    // The time of day is dropped, and the separator appears only when both author and date are
    // there.
    EXPECT_EQ(GameRules::reviewByline(full), "par Inès · 12 mars 2026");

    // No excerpt (absent or null): the content; neither: no text. No title: "Avis membre".
    EXPECT_EQ(GameRules::readReaderReview(object(R"({"content": " Le contenu "})")).text, "Le contenu");
    EXPECT_EQ(GameRules::readReaderReview(object(R"({"excerpt": null, "content": "C"})")).text, "C");
    // An empty excerpt is still an excerpt: only an absent or null one lets the content through.
    EXPECT_EQ(GameRules::readReaderReview(object(R"({"excerpt": "", "content": "C"})")).text, "");
    const GameRules::ReaderReview bare = GameRules::readReaderReview(object(R"({"title": "  "})"));
    EXPECT_EQ(bare.text, "");
    // A title of spaces counts as no title.
    EXPECT_EQ(GameRules::reviewTitle(bare), "Avis membre");
    EXPECT_EQ(GameRules::reviewByline(bare), "");

    // A rating of 0, none or one that is not a number shows no score.
    for (const char *json :
         {R"({"rating": 0})", R"({})", R"({"rating": "8"})", R"({"rating": null})", R"({"rating": -2})"})
        EXPECT_EQ(GameRules::reviewRatingText(GameRules::readReaderReview(object(json))), "") << json;

    // Only an author, only a date (in French where it reads as one).
    EXPECT_EQ(GameRules::reviewByline(GameRules::readReaderReview(object(R"({"author": "Hugo"})"))),
              "par Hugo");
    // A date without a day is still put in French, as month and year.
    EXPECT_EQ(GameRules::reviewByline(GameRules::readReaderReview(object(R"({"date": "2026-03"})"))),
              "mars 2026");
    EXPECT_EQ(GameRules::reviewByline(GameRules::readReaderReview(object(R"({"date": "2026-03-12"})"))),
              "12 mars 2026");
}

TEST(GameRules, APageOfReviewsCountsItsPagesAsTheSiteSaysOrAsOne) {
    // Unlike the rating, the page count is also accepted as text, spaces included. It must be a
    // whole number of at least 1: 2.5 is not rounded to 2 or 3 but gives 1, as does 1e300, which
    // does not fit an int. The floor of 1 means that even an unusable answer counts as one page.
    const std::pair<const char *, int> pages[] = {
        {R"({"total_pages": 3})", 3},     {R"({"total_pages": "3"})", 3},   {R"({"total_pages": " 4 "})", 4},
        {R"({"total_pages": 0})", 1},     {R"({"total_pages": -1})", 1},    {R"({"total_pages": "-2"})", 1},
        {R"({"total_pages": 2.5})", 1},   {R"({"total_pages": "2.5"})", 1}, {R"({"total_pages": "deux"})", 1},
        {R"({"total_pages": true})", 1},  {R"({"total_pages": [3]})", 1},   {R"({})", 1},
        {R"({"total_pages": 1e300})", 1},
    };
    for (const auto &[json, count] : pages)
        EXPECT_EQ(GameRules::readReviewsPage(object(json)).totalPages, count) << json;

    // Entries that are not maps are skipped without failing the page, so "C", fifth in the JSON,
    // ends up at index 1.
    const GameRules::ReviewsPage mixed =
        GameRules::readReviewsPage(object(R"({"reviews": [{"title": "A"}, 3, "B", null, {"title": "C"}]})"));
    ASSERT_EQ(mixed.reviews.size(), 2);
    EXPECT_EQ(mixed.reviews[1].title, "C");
    // A lone review outside a list is not taken as a list of one.
    EXPECT_TRUE(GameRules::readReviewsPage(object(R"({"reviews": {"title": "A"}})")).reviews.isEmpty());
}

TEST(GameRules, ARelatedArticleOpensAsAPostWhoseContentIsItsExcerptAsText) {
    GameArticlePreview preview;
    preview.id = 201;
    preview.title = QStringLiteral("Test &#8211; Elden Ring&nbsp;: Nightreign");
    preview.excerpt = QStringLiteral("<p>Le <strong>rogue-lite</strong> de FromSoftware.</p>\n");
    preview.date = QStringLiteral("2026-03-10T09:00:00");
    preview.imageUrl = QStringLiteral("http://127.0.0.1:1/wp-content/uploads/nightreign.jpg");
    const Article article = GameRules::articleFromPreview(preview);
    EXPECT_EQ(article.id, 201);
    // The entities are decoded and the no-break space from &nbsp; becomes a plain one, so the
    // expected text has its own U+00A0 replaced in the same way.
    EXPECT_EQ(article.title,
              QString::fromUtf8("Test – Elden Ring\u00a0: Nightreign").replace(QChar(0xa0), ' '));
    // Tags go and their text stays, without the newline that followed the paragraph.
    EXPECT_EQ(article.excerpt, "Le rogue-lite de FromSoftware.");
    EXPECT_EQ(article.content, article.excerpt);
    // The content is plain text taken from the excerpt, so the HTML field has to stay empty.
    EXPECT_EQ(article.contentHtml, "");
    EXPECT_EQ(article.date, preview.date);
    EXPECT_EQ(article.imageUrl, preview.imageUrl);
    EXPECT_EQ(article.postType, "post");
    // A preview carries neither value, and absent must stay distinct from a rating or count of 0.
    EXPECT_FALSE(article.reviewRating.has_value());
    EXPECT_FALSE(article.commentCount.has_value());
}

} // namespace
