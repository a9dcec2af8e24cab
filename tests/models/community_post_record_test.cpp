/*
 * Feeds posts written as JSON to the record and checks what its getters answer, from an empty map
 * through wrongly shaped values to full content. The fixture points the settings at a test site
 * before each test, because picture addresses on the local host are expected back on the
 * configured one. A test then goes from JSON text through post() to the getters. Where many values
 * of one key matter, a table holds only the value and the loop splices it into a small post.
 */
#include "models/community_post_record.h"
#include "services/wp_api_service_testing.h"
#include "utils/json_utils.h"

#include <gtest/gtest.h>

namespace {

// The settings are reached through static calls, so a host set here would outlast the test.
// TearDown() puts them back, and gtest runs it even when an ASSERT leaves the body early.
class CommunityPostRecordTest : public ::testing::Test {
protected:
    void SetUp() override { WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.test")); }
    void TearDown() override { WpApiServiceTesting::restoreSettings(); }
    // toObject() gives an empty map for a decoded value that is not an object, so such an input
    // reads as a post with nothing in it. Callers may pass a QByteArray built on the spot: it
    // converts to a pointer that stays valid until the end of the calling expression.
    static CommunityPostRecord post(const char *json) {
        return CommunityPostRecord::fromJson(Json::decode(QByteArray(json)).toObject());
    }
};

// The default depends on the kind of value: texts come back empty, the name and the likes have a
// text to show, and the nested parts are absent optionals rather than empty structs.
TEST_F(CommunityPostRecordTest, AnEmptyPostTakesEveryDefault) {
    const CommunityPostRecord p = post("{}");
    EXPECT_EQ(p.authorId(), 0);
    EXPECT_EQ(p.authorName(), "Membre");
    EXPECT_EQ(p.authorUsername(), "");
    EXPECT_EQ(p.authorAvatarUrl(), "");
    EXPECT_FALSE(p.authorProfile().has_value());
    EXPECT_EQ(p.contentHtml(), "");
    EXPECT_EQ(p.contentText(), "");
    EXPECT_EQ(p.imageUrl(), "");
    EXPECT_EQ(p.gifUrl(), "");
    EXPECT_EQ(p.videoUrl(), "");
    EXPECT_EQ(p.likesText(), "0");
    EXPECT_EQ(p.date(), "");
    EXPECT_FALSE(p.sharedArticle().has_value());
    EXPECT_FALSE(p.textBackground().has_value());
    EXPECT_FALSE(p.moodActivity().has_value());
    EXPECT_FALSE(p.lifeEvent().has_value());
    EXPECT_TRUE(p.keywords().isEmpty());
}

TEST_F(CommunityPostRecordTest, ValuesOfAnotherShapeCountAsMissing) {
    // The stand-in's first shapes: plain texts where the site sends maps and lists of maps.
    const CommunityPostRecord p = post(R"({
        "author": "Lucas", "content_html": {"rendered": "<p>x</p>"}, "content_text": ["a"],
        "thumbnail_url": ["http://zentrovia.local/a.jpg"], "likes_count": {"n": 3}, "date": [],
        "shared_article": [], "text_bg": "sunset", "mood_activity": {"mood": "fier", "activity": 4},
        "life_event": 3, "keywords": "speedrun,celeste"})");
    // An author sent as plain text is not taken for the name: only a map is read, so "Lucas" is
    // dropped and the default shows.
    EXPECT_EQ(p.authorName(), "Membre");
    // The {"rendered": ...} wrapper is not opened; the HTML has to be the text itself.
    EXPECT_EQ(p.contentHtml(), "");
    EXPECT_EQ(p.contentText(), "");
    EXPECT_EQ(p.imageUrl(), "");
    EXPECT_EQ(p.likesText(), "0");
    EXPECT_EQ(p.date(), "");
    EXPECT_FALSE(p.sharedArticle().has_value());
    EXPECT_FALSE(p.textBackground().has_value());
    ASSERT_TRUE(p.moodActivity().has_value()); // a map, whose mood and activity are not
    // Each half of the band is judged apart: "fier" and 4 are dropped without taking the band with
    // them.
    EXPECT_FALSE(p.moodActivity()->mood.has_value());
    EXPECT_FALSE(p.moodActivity()->activity.has_value());
    EXPECT_FALSE(p.lifeEvent().has_value());
    EXPECT_TRUE(p.keywords().isEmpty());

    // Here the outer value is a map, so the background exists and only its inner values fall back:
    // a single colour text is not a list of one, and a text_mode of 1 is not "dark".
    const auto background =
        post(R"({"text_bg": {"slug": "coral", "colors": "#FF416C", "text_mode": 1}})").textBackground();
    ASSERT_TRUE(background.has_value());
    EXPECT_TRUE(background->colors.isEmpty());
    EXPECT_FALSE(background->darkText);
}

TEST_F(CommunityPostRecordTest, TheAuthorAndWhomATapOpens) {
    struct Case {
        const char *author;
        // What authorId() gives, which is not always an id that can be opened: -3 is kept here but
        // opens nothing.
        qint64 id;
        const char *name;
        std::optional<qint64> openedId; ///< none: the tap does nothing
        // None beside a set openedId means the profile opens by its id alone.
        std::optional<QString> openedUsername;
    };
    // The name goes from "name" to "username" to "Membre", and an empty text ends the search: with
    // a map as name and "" as username the result is "", not "Membre". Ids are read leniently: 7.9
    // is cut to 7, "12" is parsed, "douze" and true give 0. A tap needs a positive id or a
    // non-empty username, so "douze" with "camille" still opens, with id 0.
    const Case cases[] = {
        {R"({"id": 7, "name": "Lucas Moreau", "username": "lucas"})", 7, "Lucas Moreau", 7, "lucas"},
        {R"({"id": 7.9, "name": null, "username": "lucas"})", 7, "lucas", 7, "lucas"},
        {R"({"id": "12", "name": ""})", 12, "", 12, std::nullopt}, // an empty name stays empty
        {R"({"id": "douze", "username": "camille"})", 0, "camille", 0, "camille"},
        {R"({"id": true, "name": {"first": "A"}, "username": ""})", 0, "", std::nullopt, std::nullopt},
        {R"({"id": -3, "name": 42})", -3, "42", std::nullopt, std::nullopt},
        {R"({"id": 0})", 0, "Membre", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.author);
        const CommunityPostRecord p = post(QByteArray(R"({"author": )") + c.author + "}");
        EXPECT_EQ(p.authorId(), c.id);
        EXPECT_EQ(p.authorName(), QString::fromUtf8(c.name));
        const auto target = p.authorProfile();
        // Must be an ASSERT: the block below dereferences openedId, which is set only if both
        // sides agree. A failure ends the whole test, so later cases do not run.
        ASSERT_EQ(target.has_value(), c.openedId.has_value());
        if (target) {
            EXPECT_EQ(target->userId, *c.openedId);
            EXPECT_EQ(target->username, c.openedUsername);
        }
    }
}

TEST_F(CommunityPostRecordTest, TextsPicturesAndLikes) {
    const CommunityPostRecord p = post(R"({
        "author": {"avatar_url": " http://zentrovia.local/wp-content/uploads/avatars/lucas.jpg "},
        "content_text": "  Salut !  ", "content_html": "<p>Salut !</p>",
        "thumbnail_url": "", "external_image_url": "http://zentrovia.local/wp-content/uploads/b.jpg",
        "gif_url": "https://zentrovia.local/wp-content/uploads/g.gif", "video_url": "  https://youtu.be/abc  ",
        "likes_count": 12.0, "date": "Il y a 2 h"})");
    // Two steps show here: the spaces around the address are cut, then scheme and host become
    // those of the configured site while the path stays.
    EXPECT_EQ(p.authorAvatarUrl(), "https://www.zentrovia.test/wp-content/uploads/avatars/lucas.jpg");
    EXPECT_EQ(p.contentText(), "Salut !");
    EXPECT_EQ(p.contentHtml(), "<p>Salut !</p>");
    // The thumbnail is present but empty, so it counts as missing and the external picture is
    // used.
    EXPECT_EQ(p.imageUrl(), "https://www.zentrovia.test/wp-content/uploads/b.jpg");
    EXPECT_EQ(p.gifUrl(), "https://www.zentrovia.test/wp-content/uploads/g.gif");
    EXPECT_EQ(p.videoUrl(), "  https://youtu.be/abc  "); // as sent
    // JSON has one number type, so a whole number sent as 12.0 must lose its decimals.
    EXPECT_EQ(p.likesText(), "12");
    EXPECT_EQ(p.date(), "Il y a 2 h");

    // The thumbnail wins over the external picture.
    EXPECT_EQ(
        post(R"({"thumbnail_url": "https://a.test/t.jpg", "external_image_url": "https://a.test/e.jpg"})")
            .imageUrl(),
        "https://a.test/t.jpg");
    // The first text is raw JSON, hence the escaped quotes around 12. Numbers, texts and booleans
    // are shown as they read, with no check of range or sign; null and lists count as no likes.
    for (const auto &[likes, shown] : QList<std::pair<const char *, const char *>>{
             {"5", "5"}, {"\"12\"", "12"}, {"true", "true"}, {"null", "0"}, {"[]", "0"}, {"-1.5", "-1.5"}}) {
        SCOPED_TRACE(likes);
        EXPECT_EQ(post(QByteArray(R"({"likes_count": )") + likes + "}").likesText(), QString(shown));
    }
}

TEST_F(CommunityPostRecordTest, SharedArticleBackgroundBandAndLifeEvent) {
    const CommunityPostRecord p = post(R"({
        "shared_article": {"title": "Test", "excerpt": "Court.", "type": "review",
                           "image_url": "http://zentrovia.local/wp-content/uploads/n.jpg", "url": "https://zentrovia.local/t/"},
        "text_bg": {"slug": "coral", "colors": ["#FF416C", 16729131, {"x": 1}], "text_mode": "dark"},
        "mood_activity": {"mood": {"emoji": "😊", "label": "Heureuse"}, "activity": {"label": "Jouer"},
                          "free_text": "  au chaud ", "place_label": " Lyon "},
        "life_event": {"label": "Professionnel", "detail": "Nouveau poste", "date": "01/12/2026",
                       "image_url": "http://zentrovia.local/wp-content/uploads/e.jpg"}})");
    const auto shared = p.sharedArticle();
    ASSERT_TRUE(shared.has_value());
    // No type_label was sent, so the raw type serves as the label.
    EXPECT_EQ(shared->typeLabel, "review");
    EXPECT_EQ(shared->imageUrl, "https://www.zentrovia.test/wp-content/uploads/n.jpg");
    EXPECT_EQ(shared->url, "https://zentrovia.local/t/"); // opened as sent, not remapped
    const auto background = p.textBackground();
    ASSERT_TRUE(background.has_value());
    EXPECT_EQ(background->slug, "coral");
    // A colour that is not a text keeps its place: the number becomes its decimal digits and the
    // map an empty text, so the list still has three entries.
    EXPECT_EQ(background->colors, QStringList({"#FF416C", "16729131", ""}));
    EXPECT_TRUE(background->darkText);
    const auto band = p.moodActivity();
    ASSERT_TRUE(band.has_value());
    EXPECT_EQ(band->mood->emoji, "😊");
    // The activity has a label but no emoji, which gives an empty text and not a missing activity.
    EXPECT_EQ(band->activity->emoji, "");
    EXPECT_EQ(band->freeText, "au chaud");
    EXPECT_EQ(band->placeLabel, "Lyon");
    const auto event = p.lifeEvent();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->label, "Professionnel");
    EXPECT_EQ(event->imageUrl, "https://www.zentrovia.test/wp-content/uploads/e.jpg");

    struct Label {
        const char *article;
        std::optional<QString> label; ///< none: no card
    };
    // The label is taken from type_label, then type, then "Article", null counting as missing.
    // What makes a card is a map with some key in it: nulls and an empty url are enough, whereas
    // {} gives none.
    for (const Label &c :
         {Label{R"({"type_label": "Test", "type": "review"})", "Test"}, Label{R"({"type": "post"})", "post"},
          Label{R"({"title": "Sans type"})", "Article"},
          Label{R"({"type_label": null, "type": null, "url": ""})", "Article"}, Label{"{}", std::nullopt},
          Label{"null", std::nullopt}}) {
        SCOPED_TRACE(c.article);
        const auto article = post(QByteArray(R"({"shared_article": )") + c.article + "}").sharedArticle();
        ASSERT_EQ(article.has_value(), c.label.has_value());
        if (article) {
            EXPECT_EQ(article->typeLabel, *c.label);
        }
    }
}

// A name that is absent or null gives way to the slug, an entry with both empty is dropped, and
// 2026 becomes text. Bare texts and numbers are skipped because only maps count, and the rest keep
// the order sent.
TEST_F(CommunityPostRecordTest, KeywordsAreTheNamesOfTheMapEntries) {
    const CommunityPostRecord p =
        post(R"({"keywords": ["plain", {"slug": "celeste"}, {"name": "speedrun", "slug": "s"},
                                                       {"name": "", "slug": ""}, {"name": null, "slug": "x"}, 3,
                                                       {"name": 2026}]})");
    EXPECT_EQ(p.keywords(), QStringList({"celeste", "speedrun", "x", "2026"}));
}

} // namespace
