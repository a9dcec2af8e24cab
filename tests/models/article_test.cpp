/*
 * Checks how Article::fromJson() turns a WordPress REST post into the fields of an article, and
 * how image addresses on the zentrovia.local host are moved to the configured site. The fixture
 * sets that site before a test and restores it afterwards, since the expected image addresses
 * depend on it. Tests start either from a tiny document given to parse() or from the full review
 * in post(), to which they append members. Parameterized cases settle which source wins for the
 * rating and the comment count. The last test lists the shapes that must throw.
 */
#include "models/article.h"
#include "models/article_comment.h"
#include "services/wp_api_service_testing.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The site address is set through static calls and not held in the fixture, so a test may change
// it midway and leave the clean-up to TearDown().
class ArticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The port is part of the address so that the expected image URLs show it being carried
        // over.
        WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.test:8443"));
    }
    void TearDown() override { WpApiServiceTesting::restoreSettings(); }

    static QJsonObject parse(const char *json) { return Json::decode(QByteArray(json)).toObject(); }
    // A review as /wp/v2/review?_embed=1 sends it, with the given members in place of its defaults.
    static QJsonObject post(const char *extraMembers = "") {
        // The literal leaves its outermost object open. The extra members go in at that point and
        // the brace is added last, so extraMembers must be empty or begin with a comma.
        QByteArray text = R"({
          "id": 412, "date": "2026-03-07T20:30:00", "date_gmt": "2026-03-07T19:30:00",
          "slug": "test-elden-ring", "type": "review", "link": "https://zentrovia.local/review/test-elden-ring/",
          "title": {"rendered": "Test &#8211; Elden Ring&nbsp;: Nightreign"},
          "excerpt": {"rendered": "<p>Un <strong>rogue-lite</strong> exigeant&#8230;</p>\n", "protected": false},
          "content": {"rendered": "<p>Premier paragraphe.</p>\n<h2>Gameplay</h2>\n<p>Second.</p>", "protected": false},
          "author": 3, "featured_media": 88, "categories": [7],
          "_embedded": {
            "author": [{"id": 3, "name": " Camille Laurent ", "avatar_urls": {
              "24": "https://secure.gravatar.com/avatar/abc?s=24",
              "48": "https://secure.gravatar.com/avatar/abc?s=48",
              "96": "http://zentrovia.local/wp-content/uploads/avatars/camille-96.jpg"}}],
            "wp:featuredmedia": [{"id": 88, "source_url": "https://zentrovia.local/wp-content/uploads/2026/03/nightreign.jpg"}],
            "wp:term": [[{"id": 7, "name": "Critiques", "slug": "critiques", "taxonomy": "category"}],
                        [{"id": 21, "name": "FromSoftware", "slug": "fromsoftware", "taxonomy": "post_tag"}]]
          })";
        text += extraMembers;
        text += "}";
        return Json::decode(text).toObject();
    }
};

TEST_F(ArticleTest, ReadsAnEmbeddedReview) {
    // Scores come partly as numbers and partly as text, and both must read as numbers. The comment
    // count sits outside "meta", next to the post's own members.
    const Article a = Article::fromJson(post(R"(, "meta": {
        "zvr_editor_rating": "8.5", "zentrovia_review_verdict": " Un grand cru. ", "zentrovia_review_platform": "PS5",
        "zentrovia_review_pros": "Combats\nCoopération", "zentrovia_review_cons": "Caméra",
        "zentrovia_review_score_gameplay": 9, "zentrovia_review_score_technique": "7.5",
        "zentrovia_review_score_da": 8, "zentrovia_review_score_lifespan": "6",
        "zentrovia_review_product_type": "game"}, "comment_count": 4)"));
    EXPECT_EQ(a.id, 412);
    EXPECT_EQ(a.title, QStringLiteral("Test \u2013 Elden Ring : Nightreign"));
    EXPECT_EQ(a.excerpt, QStringLiteral("Un rogue-lite exigeant\u2026"));
    // The plain text loses its tags but keeps paragraphs and headings on lines of their own;
    // contentHtml keeps the markup as sent.
    EXPECT_EQ(a.content, QStringLiteral("Premier paragraphe.\nGameplay\nSecond."));
    EXPECT_EQ(a.contentHtml, QStringLiteral("<p>Premier paragraphe.</p>\n<h2>Gameplay</h2>\n<p>Second.</p>"));
    EXPECT_EQ(a.date, QStringLiteral("2026-03-07T20:30:00"));
    EXPECT_EQ(a.postType, QStringLiteral("review"));
    EXPECT_EQ(a.imageUrl,
              QStringLiteral("https://www.zentrovia.test:8443/wp-content/uploads/2026/03/nightreign.jpg"));
    EXPECT_EQ(a.authorName, QStringLiteral("Camille Laurent"));
    // The 96 pixel avatar is preferred to 48 and 24. It is remapped like the image, unlike the
    // avatar of an ArticleComment, which stays as sent.
    EXPECT_EQ(a.authorAvatarUrl,
              QStringLiteral("https://www.zentrovia.test:8443/wp-content/uploads/avatars/camille-96.jpg"));
    // The name comes from the term whose taxonomy is "category"; the tag "FromSoftware" is not
    // used.
    EXPECT_EQ(a.categoryName, QStringLiteral("Critiques"));
    EXPECT_EQ(a.reviewRating, 8.5);
    EXPECT_EQ(a.reviewVerdict, QStringLiteral("Un grand cru."));
    EXPECT_EQ(a.reviewPlatform, QStringLiteral("PS5"));
    EXPECT_EQ(a.reviewPros, QStringLiteral("Combats\nCoopération"));
    EXPECT_EQ(a.reviewCons, QStringLiteral("Caméra"));
    EXPECT_EQ(a.reviewGameplay, 9.0);
    EXPECT_EQ(a.reviewTechnique, 7.5);
    EXPECT_EQ(a.reviewDa, 8.0);
    EXPECT_EQ(a.reviewLifespan, 6.0);
    EXPECT_EQ(a.reviewProductType, QStringLiteral("game"));
    EXPECT_EQ(a.commentCount, 4);
    // The received object is kept beside the fields read from it, so a member such as the slug can
    // still be looked up.
    EXPECT_EQ(a.raw.value(QStringLiteral("slug")).toString(), QStringLiteral("test-elden-ring"));
}

TEST_F(ArticleTest, PlainPostDefaults) {
    // The id alone is enough for a valid article. Missing text reads as empty, while the image,
    // the scores and the count have no value at all, which keeps "not sent" apart from zero.
    const Article a = Article::fromJson(parse(R"({"id": 7})"));
    EXPECT_EQ(a.postType, QStringLiteral("post"));
    EXPECT_TRUE(a.title.isEmpty());
    EXPECT_TRUE(a.date.isEmpty());
    EXPECT_FALSE(a.imageUrl.has_value());
    EXPECT_TRUE(a.authorName.isEmpty());
    EXPECT_TRUE(a.authorAvatarUrl.isEmpty());
    EXPECT_TRUE(a.categoryName.isEmpty());
    EXPECT_FALSE(a.reviewRating.has_value());
    EXPECT_FALSE(a.reviewGameplay.has_value());
    EXPECT_FALSE(a.commentCount.has_value()); // the site sends none: none is shown
    EXPECT_FALSE(a.isProtected);
}

struct RatingCase {
    const char *name;
    // JSON text appended by post(), hence the leading comma.
    const char *members;
    // No value means that the article must have no rating, which differs from a rating of 0.
    std::optional<double> rating;
};

// Takes the site set-up and post() from ArticleTest. WithParamInterface adds only the parameter;
// TestWithParam would bring in a second ::testing::Test base.
class ArticleRatingTest : public ArticleTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(ArticleRatingTest, FollowsThePrecedence) {
    EXPECT_EQ(Article::fromJson(post(GetParam().members)).reviewRating, GetParam().rating) << GetParam().name;
}

// The order is zvr_editor_rating in "meta", then zentrovia_review_rating in "meta", then the same
// key on the post. A value that cannot be read as a number passes the turn on: "8,5" is skipped
// because of its comma and 7 is used, and an empty meta rating gives way to "4" on the post. The
// rating thus differs from the other review fields, where the mere presence of the meta key
// decides.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ArticleRatingTest,
    ::testing::Values(
        RatingCase{"editor rating first",
                   R"(, "meta": {"zvr_editor_rating": 9, "zentrovia_review_rating": 7})", 9.0},
        RatingCase{"decimal comma falls through",
                   R"(, "meta": {"zvr_editor_rating": "8,5", "zentrovia_review_rating": 7})", 7.0},
        RatingCase{"meta rating over top level",
                   R"(, "meta": {"zentrovia_review_rating": "6.5"}, "zentrovia_review_rating": 3)", 6.5},
        RatingCase{"empty meta rating falls to top level",
                   R"(, "meta": {"zentrovia_review_rating": ""}, "zentrovia_review_rating": "4")", 4.0},
        RatingCase{"no meta reads the top level", R"(, "zentrovia_review_rating": 5.5)", 5.5},
        RatingCase{"meta that is a list counts as empty", R"(, "meta": [], "zentrovia_review_rating": 2)",
                   2.0},
        RatingCase{"nothing readable",
                   R"(, "meta": {"zvr_editor_rating": null}, "zentrovia_review_rating": "bien")",
                   std::nullopt}),
    [](const auto &info) {
        // Same conversion to a legal GoogleTest name: "decimal comma falls through" becomes
        // "decimal_comma_falls_through".
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(ArticleTest, MetaKeyWinsEvenWhenEmpty) {
    // The meta object holds the key, so the top level is not consulted even though it has a value.
    const Article a = Article::fromJson(
        post(R"(, "meta": {"zentrovia_review_score_da": "", "zentrovia_review_verdict": null},
        "zentrovia_review_score_da": 8, "zentrovia_review_verdict": "Ignoré", "zentrovia_review_score_gameplay": "7",
        "zentrovia_review_platform": " Switch 2 ")"));
    // The 8 on the post is ignored, and the empty text in "meta" reads as no score, not as 0.
    EXPECT_FALSE(a.reviewDa.has_value());
    // A null in "meta" also counts as present, so the verdict is empty and not "Ignoré".
    EXPECT_TRUE(a.reviewVerdict.isEmpty());
    // Keys that the meta object lacks come from the post itself.
    EXPECT_EQ(a.reviewGameplay, 7.0);
    EXPECT_EQ(a.reviewPlatform, QStringLiteral("Switch 2"));
}

// Members to append to the review, and the count expected from them, or no value if none can be
// read.
struct CountCase {
    const char *members;
    std::optional<qint64> count;
};

class ArticleCommentCountTest : public ArticleTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ArticleCommentCountTest, TakesTheFirstReadableKey) {
    // These cases have no names of their own, so the members are printed to tell which one failed.
    EXPECT_EQ(Article::fromJson(post(GetParam().members)).commentCount, GetParam().count)
        << GetParam().members;
}

// An unreadable value hands over to another key: "beaucoup" leads to 3.9, which is cut to 3. Text
// must hold a whole number, so "2.5" is passed over and the 8 in "meta" is used, whereas " 5 " is
// trimmed and accepted. A negative number is kept as sent.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArticleCommentCountTest,
    ::testing::Values(CountCase{R"(, "comment_count": "12")", 12},
                      CountCase{R"(, "comment_count": "beaucoup", "comments_count": 3.9)", 3},
                      CountCase{R"(, "comment_count": null, "zvr_comment_count": " 5 ")", 5},
                      CountCase{R"(, "comments_count": "2.5", "meta": {"comment_count": 8})", 8},
                      CountCase{R"(, "meta": {"comments_count": "6"})", 6},
                      CountCase{R"(, "comment_count": -2)", -2}, CountCase{"", std::nullopt},
                      CountCase{R"(, "comment_count": "beaucoup")", std::nullopt}));

TEST_F(ArticleTest, NamesWithEntitiesAndProtectedPosts) {
    // WordPress keeps names with their entities; a "<" in a name stays a character.
    const Article a = Article::fromJson(parse(R"({"id": 1, "link": " https://zentrovia.fr/club/ ",
        "content": {"rendered": "", "protected": true}, "excerpt": {"rendered": "", "protected": true},
        "_embedded": {"author": [{"name": "Zo&eacute; &amp; Co"}],
        "wp:term": [[{"taxonomy": "category", "name": "Jeux &amp; Consoles &lt;3"}]]}})"));
    // Names have their entities decoded but do not go through the tag removal used for titles and
    // bodies. Otherwise the "<3" in the category below could be taken for the start of a tag.
    EXPECT_EQ(a.authorName, QStringLiteral("Zoé & Co"));
    EXPECT_EQ(a.categoryName, QStringLiteral("Jeux & Consoles <3"));
    EXPECT_TRUE(a.isProtected);
    EXPECT_EQ(a.link, QStringLiteral("https://zentrovia.fr/club/"));
    const ArticleComment c =
        ArticleComment::fromJson(parse(R"({"id": 2, "author_name": "Caf&#233; &amp; <b>Jeux</b>"})"));
    // The comment's author name follows the same rule: the entities are decoded and the <b> tags
    // stay as characters.
    EXPECT_EQ(c.authorName, QStringLiteral("Café & <b>Jeux</b>"));
}

TEST_F(ArticleTest, FirstNamedCategoryTerm) {
    // The text among the term lists and the number inside the last list are skipped without an
    // error. "Ignorée" is a named category, but it comes second in its list and is not tried.
    const Article a = Article::fromJson(parse(R"({"id": 1, "_embedded": {"wp:term": [
        "pas une liste",
        [{"taxonomy": "post_tag", "name": "Tag"}, {"taxonomy": "category", "name": "  "}, {"taxonomy": "category", "name": "Ignorée"}],
        [3, {"taxonomy": "category", "name": " Actualités "}]]}})"));
    // The first list's first category term is unnamed, so the next list decides.
    EXPECT_EQ(a.categoryName, QStringLiteral("Actualités"));
}

TEST_F(ArticleTest, AuthorAvatarFallsBackTo48AndImageMayBeMissing) {
    const Article a = Article::fromJson(parse(R"({"id": 1, "_embedded": {
        "author": [{"name": "Lucas", "avatar_urls": {"48": " https://cdn.example/a48.png "}}],
        "wp:featuredmedia": [{"id": 5}]}})"));
    // With no 96 pixel entry the 48 pixel one is used, trimmed. Its host is not zentrovia.local,
    // so it is left alone.
    EXPECT_EQ(a.authorAvatarUrl, QStringLiteral("https://cdn.example/a48.png"));
    // A media object without source_url means no image; a source_url of the wrong type throws
    // instead, as the last test shows.
    EXPECT_FALSE(a.imageUrl.has_value());

    // An author entry that is plain text is ignored, while plain text in the media list is an
    // error. The media list is therefore empty here.
    const Article noAuthorObject =
        Article::fromJson(parse(R"({"id": 1, "_embedded": {"author": ["Lucas"], "wp:featuredmedia": []}})"));
    EXPECT_TRUE(noAuthorObject.authorName.isEmpty());
    EXPECT_FALSE(noAuthorObject.imageUrl.has_value());
}

TEST_F(ArticleTest, RemapImageHost) {
    // The whole origin is replaced, so http becomes https and the port is added.
    EXPECT_EQ(Article::remapImageHost(QStringLiteral("http://zentrovia.local/a.jpg")),
              QStringLiteral("https://www.zentrovia.test:8443/a.jpg"));
    // An address inside the query is replaced too, not just the one at the start.
    EXPECT_EQ(
        Article::remapImageHost(QStringLiteral("https://zentrovia.local/b.jpg?x=https://zentrovia.local/c")),
        QStringLiteral("https://www.zentrovia.test:8443/b.jpg?x=https://www.zentrovia.test:8443/c"));
    // The host name counts only as part of an origin; the same letters in a path do not match.
    EXPECT_EQ(Article::remapImageHost(QStringLiteral("https://cdn.example/zentrovia.local.jpg")),
              QStringLiteral("https://cdn.example/zentrovia.local.jpg"));
    EXPECT_FALSE(Article::remapImageHost(std::nullopt).has_value());

    // The slash at the end of the setting must not lead to "//a.jpg" in the result.
    WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.fr/"));
    EXPECT_EQ(Article::remapImageHost(QStringLiteral("http://zentrovia.local/a.jpg")),
              QStringLiteral("https://www.zentrovia.fr/a.jpg"));
    // A setting that is not an origin leaves the address as it was, so no broken URL is put
    // together from it.
    WpApiServiceTesting::setSettings(QStringLiteral("pas une origine"));
    EXPECT_EQ(Article::remapImageHost(QStringLiteral("http://zentrovia.local/a.jpg")),
              QStringLiteral("http://zentrovia.local/a.jpg"));
}

TEST_F(ArticleTest, TypeErrorsEndTheReading) {
    // Apart from the first three, which test the id itself, the entries carry a valid id so that
    // only the other member can cause the error. An id of 1.5 is refused here, although a
    // comment's id of 9.7 is cut to 9. An "_embedded" that is a list throws, whereas a "meta" that
    // is a list counts as empty.
    const char *const wrongShapes[] = {
        R"({})",
        R"({"id": "12"})",
        R"({"id": 1.5})",
        R"({"id": 1, "_embedded": []})",
        R"({"id": 1, "title": "Titre"})",
        R"({"id": 1, "excerpt": {"rendered": 3}})",
        R"({"id": 1, "content": []})",
        R"({"id": 1, "date": 20260307})",
        R"({"id": 1, "_embedded": {"wp:featuredmedia": ["https://zentrovia.local/a.jpg"]}})",
        R"({"id": 1, "_embedded": {"wp:featuredmedia": [{"source_url": false}]}})",
    };
    for (const char *json : wrongShapes)
        EXPECT_THROW(Article::fromJson(parse(json)), AppError) << json;
}

} // namespace
