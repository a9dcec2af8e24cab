/*
 * Checks how a game sheet is read from JSON, and which mistakes in it are tolerated. Each test
 * decodes a text with parse() and hands the map to Game::fromJson(), while the fixture holds the
 * settings on a test site so that moved picture addresses can be predicted. Counts, averages and
 * lists bend to a usable value or a default, whereas an id, picture or PEGI value of the wrong
 * type throws AppError. The host rule is also tested on its own.
 */
#include "models/game.h"
#include "services/wp_api_service_testing.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <gtest/gtest.h>

namespace {

// The host must be set before fromJson() runs, since the addresses are rewritten while reading.
// Restoring it keeps this host out of the tests that follow.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.test")); }
    void TearDown() override { WpApiServiceTesting::restoreSettings(); }
    static QJsonObject parse(const char *json) { return Json::decode(QByteArray(json)).toObject(); }
};

TEST_F(GameTest, ReadsAGameSheet) {
    const Game g = Game::fromJson(parse(R"({
        "id": 55, "name": "Hollow Knight: Silksong", "description": "<p>Hornet explore Pharloom.</p>",
        "release_date": "2025-09-04", "image_url": "http://zentrovia.local/wp-content/uploads/silksong.jpg",
        "pegi_label": "PEGI 7", "pegi_image": "https://zentrovia.local/wp-content/themes/z/pegi/7.png",
        "genres": ["Metroidvania", "  ", "Action ", 3], "developers": "Team Cherry", "platforms": ["PC", "Switch"],
        "article_count": "4", "reader_reviews_count": 12.9, "reader_reviews_average": "4.5",
        "latest_articles": [{"id": 900, "title": "Silksong &amp; nous", "excerpt": "<p>Enfin.</p>", "date": "2025-09-05",
                             "image_url": "http://zentrovia.local/a.jpg"}, "pas un objet"],
        "media_gallery": ["http://zentrovia.local/g1.jpg", "  ", "https://cdn.example/g2.jpg"],
        "latest_user_reviews": [{"title": "Chef-d’œuvre", "excerpt": "…", "author": "Lucas", "rating": 9}, 4]})"));
    EXPECT_EQ(g.id, 55);
    EXPECT_EQ(g.name, QStringLiteral("Hollow Knight: Silksong"));
    EXPECT_EQ(g.description, QStringLiteral("<p>Hornet explore Pharloom.</p>"));
    EXPECT_EQ(g.releaseDate, QStringLiteral("2025-09-04"));
    EXPECT_EQ(g.imageUrl, QStringLiteral("https://www.zentrovia.test/wp-content/uploads/silksong.jpg"));
    EXPECT_EQ(g.pegiLabel, QStringLiteral("PEGI 7"));
    EXPECT_EQ(g.pegiImage, QStringLiteral("https://www.zentrovia.test/wp-content/themes/z/pegi/7.png"));
    // Entries are trimmed, blank ones dropped and numbers turned into text, so four entries give
    // three.
    EXPECT_EQ(g.genres, QStringList({"Metroidvania", "Action", "3"}));
    // A single text is not read as a list of one, so the developer is lost.
    EXPECT_TRUE(g.developers.isEmpty());
    EXPECT_EQ(g.platforms, QStringList({"PC", "Switch"}));
    EXPECT_EQ(g.articleCount, 4);
    // The fraction is cut, not rounded: 12.9 gives 12.
    EXPECT_EQ(g.readerReviewsCount, 12);
    EXPECT_DOUBLE_EQ(g.readerReviewsAverage, 4.5);
    // The text entry beside the article is skipped; only maps become previews.
    ASSERT_EQ(g.latestArticles.size(), 1);
    EXPECT_EQ(g.latestArticles[0].id, 900);
    // Entities and tags stay as sent at this stage; GameRules::articleFromPreview() turns them
    // into plain text later.
    EXPECT_EQ(g.latestArticles[0].title, QStringLiteral("Silksong &amp; nous"));
    EXPECT_EQ(g.latestArticles[0].excerpt, QStringLiteral("<p>Enfin.</p>"));
    EXPECT_EQ(g.latestArticles[0].imageUrl, QStringLiteral("https://www.zentrovia.test/a.jpg"));
    // The blank entry is dropped, the local address moves to the configured site and the one on
    // another host is left alone.
    EXPECT_EQ(g.mediaGallery,
              QStringList({"https://www.zentrovia.test/g1.jpg", "https://cdn.example/g2.jpg"}));
    ASSERT_EQ(g.latestUserReviews.size(), 1);
    // Reviews stay raw JSON maps in the game, so their fields are looked up by key.
    EXPECT_EQ(g.latestUserReviews[0].value(QStringLiteral("author")).toString(), QStringLiteral("Lucas"));
}

TEST_F(GameTest, LenientDefaults) {
    const Game g = Game::fromJson(parse(R"({"reader_reviews_average": "quatre", "article_count": "beaucoup",
                                            "image_url": null, "pegi_image": "  "})"));
    EXPECT_EQ(g.id, 0);
    EXPECT_TRUE(g.name.isEmpty());
    // Null means no picture and leaves the optional empty; it is not a type error.
    EXPECT_FALSE(g.imageUrl.has_value());
    EXPECT_FALSE(g.pegiLabel.has_value());
    // A blank image text is kept as it is, not remapped.
    EXPECT_EQ(g.pegiImage, QStringLiteral("  "));
    // A text that is no number gives 0, where "4" was accepted above.
    EXPECT_EQ(g.articleCount, 0);
    EXPECT_DOUBLE_EQ(g.readerReviewsAverage, 0);
    EXPECT_TRUE(g.latestArticles.isEmpty());
    EXPECT_TRUE(g.mediaGallery.isEmpty());
}

// An id must be a whole JSON number: "55" and 5.5 both throw, though counts accept such values.
// One bad id or picture inside latest_articles fails the whole game, unlike an entry that is not a
// map, which is only skipped.
TEST_F(GameTest, TypeErrors) {
    for (const char *json :
         {R"({"id": "55"})", R"({"id": 5.5})", R"({"image_url": 3})", R"({"pegi_label": 7})",
          R"({"pegi_image": {}})", R"({"latest_articles": [{"id": "9"}]})",
          R"({"latest_articles": [{"image_url": []}]})"})
        EXPECT_THROW(Game::fromJson(parse(json)), AppError) << json;
}

TEST_F(GameTest, RemapMediaHost) {
    EXPECT_EQ(Game::remapMediaHost(QStringLiteral("https://zentrovia.local/x.png")),
              QStringLiteral("https://www.zentrovia.test/x.png"));
    EXPECT_EQ(Game::remapMediaHost(QStringLiteral("https://autre.example/x.png")),
              QStringLiteral("https://autre.example/x.png"));
    // No address stays no address; it does not become an empty text.
    EXPECT_FALSE(Game::remapMediaHost(std::nullopt).has_value());
}

} // namespace
