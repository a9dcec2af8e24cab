/*
 * Exercises WpApiService's reads of articles, reviews, categories, comments, agenda events and
 * games, and its sending of comments and reader reviews, against a test site that records requests
 * and serves demo data. A test drives a coroutine to its end with runSync, except the front page
 * test, which waits by hand because its replies are held back. It then checks what came back, a
 * value or an AppError, and often the requests the site saw. A reply scripted for a method and
 * path takes the place of the demo answer. The request log and the scripts last through a test, so
 * tests with several cases clear them before each one.
 */
#include "content_catalog.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/cpu_time.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "utils/date_utils.h"
#include "utils/html_text.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

using T = WpApiServiceTesting;

namespace {

using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;

// "key=value&…" in the order sent, fully decoded.
std::string pairs(const QList<std::pair<QString, QString>> &items) {
    // Nothing is escaped, so a value holding "&" or "=" would read like another pair; the expected
    // strings in the tables hold neither inside a value. {post, 101} and {content, Oui} give
    // "post=101&content=Oui".
    QStringList parts;
    for (const auto &[key, value] : items)
        parts.append(key + QLatin1Char('=') + value);
    return parts.join(QLatin1Char('&')).toStdString();
}
// The same; the list of a list's `_fields` as "…" (LatestArticlesAskNoBody reads it).
std::string queryOf(const SiteRequest &r) {
    QList<std::pair<QString, QString>> items;
    // The pairs come in the order of the URL, so a parameter that moves fails the comparison as
    // surely as a wrong value. `_fields` loses its value but keeps its key: its presence and its
    // place are still checked.
    for (const auto &[key, value] : r.query.queryItems(QUrl::FullyDecoded))
        items.append({key, key == QLatin1String("_fields") ? QStringLiteral("…") : value});
    return pairs(items);
}
// What a post is read with: its author, featured image and terms, not its replies.
const std::string kListEmbed = "_embed=author,wp:featuredmedia,wp:term";

// Order and duplicates are kept, so one comparison with a list of ids checks which articles came,
// how many and in what order.
QList<qint64> idsOf(const QList<Article> &articles) {
    QList<qint64> ids;
    for (const Article &a : articles)
        ids.append(a.id);
    return ids;
}

// Fixture for a guest by default: the client holds no login cookie until a test calls signIn.
// Accounts are seeded before the tests run, so the user ids given to signIn exist at the site.
class ContentRoutesTest : public SiteTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the lines after it already work on `site`.
        SiteTest::SetUp();
        seedDemoAccounts(site->store<SiteAccounts>());
        registerAuthRoutes(*site); // WordPress's REST nonce for the comments of members
        registerContentRoutes(*site);
    }
    // Opens the session straight in the site's account store and hands its cookie to the client,
    // so signing in does not go through a login route. Call it before the request that needs a
    // member.
    void signIn(int userId) {
        T::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(userId));
    }
    // Images are expected on the test site's own origin: "/games/silksong.jpg" becomes the origin
    // followed by "/wp-content/uploads/games/silksong.jpg".
    QString localMedia(const QString &path) const {
        return site->origin() + QStringLiteral("/wp-content/uploads") + path;
    }

    // The cookie and the settings are changed through static calls of WpApiServiceTesting, not on
    // this object. That is why the read cases can work on a copy of it and still reach the same
    // site.
    WpApiService api;
};

// ---- every read's request ----------------------------------------------------------------------

struct ReadCase {
    const char *name;
    // Takes the service by value so that the coroutine's frame owns its copy. The lambdas in the
    // table capture nothing, and should stay so: captures live in the lambda object, not in the
    // coroutine frame.
    std::function<QCoro::Task<>(WpApiService)> call;
    QString path;
    // Expected text as queryOf writes it, so `_fields` shows as "…"; "" means the request has no
    // query at all.
    std::string query;
};

// The agenda case adds " 00:00:00" to this, so events are asked for from the start of the day and
// not from the present moment.
QString today() {
    return DateUtils::isoDate(QDate::currentDate());
}

TEST_F(ContentRoutesTest, EveryReadSendsItsPathAndQueryInOrder) {
    // fetchLatestArticles takes a count, a category and a page: (2, 1, 2) gives per_page=2, page=2
    // and categories=1, while (20, 0, 0) raises page 0 to 1 and leaves the category out. For an
    // article by id the type picks the route: "review" goes to /review, and both "post" and "" go
    // to /posts.
    const QList<ReadCase> cases{
        {"latest articles, page below 1, no category",
         [](WpApiService a) -> QCoro::Task<> { co_await a.fetchLatestArticles(20, 0, 0); }, kWp + "/posts",
         kListEmbed + "&_fields=…&per_page=20&page=1"},
        {"latest articles of a category",
         [](WpApiService a) -> QCoro::Task<> { co_await a.fetchLatestArticles(2, 1, 2); }, kWp + "/posts",
         kListEmbed + "&_fields=…&per_page=2&page=2&categories=1"},
        {"a review by id",
         [](WpApiService a) -> QCoro::Task<> { co_await a.fetchArticleById(201, "review"); },
         kWp + "/review/201", kListEmbed},
        {"a post by id", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchArticleById(101, "post"); },
         kWp + "/posts/101", kListEmbed},
        {"an untyped post by id",
         [](WpApiService a) -> QCoro::Task<> { co_await a.fetchArticleById(102, ""); }, kWp + "/posts/102",
         kListEmbed},
        {"latest reviews", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchLatestReviews(6); },
         kWp + "/review", kListEmbed + "&_fields=…&per_page=6"},
        {"categories", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchArticleCategories(); },
         kWp + "/categories", "per_page=100&hide_empty=1"},
        {"comments", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchCommentsForArticle(101); },
         kWp + "/comments", "post=101&per_page=100&orderby=date&order=asc&status=approve&page=1"},
        {"agenda", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchUpcomingGeekEvents(); },
         "/wp-json/zentrovia-agenda/v1/events", "per_page=8&from=" + (today() + " 00:00:00").toStdString()},
        {"games", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchGames(); }, kMobile + "/games", ""},
        {"a game", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchGameById(55); },
         kMobile + "/games/55", ""},
        {"reader reviews",
         [](WpApiService a) -> QCoro::Task<> { co_await a.fetchGameReaderReviews(55, 2, "rating"); },
         kMobile + "/games/55/reader-reviews", "page=2&per_page=10&sort=rating"},
        {"review extras", [](WpApiService a) -> QCoro::Task<> { co_await a.fetchReviewExtras(201); },
         kMobile + "/review/201/extras", ""},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the log would still hold the requests of the cases before, and the count
        // below would fail from the second case on.
        site->clearRequests();
        runSync(c.call(api));
        // Exactly one request also means that no read makes a hidden second call. It is an ASSERT
        // because first() needs a non-empty list; a failure here ends the whole test, not just the
        // case.
        ASSERT_EQ(site->requests().size(), 1);
        const SiteRequest r = site->requests().first();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(queryOf(r), c.query);
    }
}

// ---- articles and reviews ----------------------------------------------------------------------

TEST_F(ContentRoutesTest, LatestArticlesReadTheEmbeddedPosts) {
    const QList<Article> articles = runSync(api.fetchLatestArticles(3));
    // Must hold before first() and articles[2] are read below, hence ASSERT.
    ASSERT_EQ(idsOf(articles), QList<qint64>({101, 102, 103}));
    const Article &first = articles.first();
    EXPECT_EQ(first.title, "Hollow Knight : Silksong a enfin une date de sortie");
    // The excerpt is expected as plain text, without tags or entities. The apostrophe is the
    // typographic one, written as an escape because it is easily taken for a plain ', which would
    // not match.
    EXPECT_EQ(first.excerpt, "Team Cherry lève le voile sur l\u2019attente la plus longue du jeu indé.");
    EXPECT_EQ(first.imageUrl, localMedia("/2026/03/silksong.jpg"));
    EXPECT_EQ(first.authorName, "Rédaction Zentrovia");
    EXPECT_EQ(first.categoryName, "Actualités");
    EXPECT_FALSE(first.commentCount.has_value()); // WordPress's posts carry no comment count
    // An article without a featured image leaves the field unset, which is not the same as an
    // empty address.
    EXPECT_FALSE(articles[2].imageUrl.has_value());

    EXPECT_EQ(idsOf(runSync(api.fetchLatestArticles(2, 1, 2))),
              QList<qint64>({103})); // 101 and 102 are page 1
}

TEST_F(ContentRoutesTest, ListsAskNoBodyAndTheArticleAsksItAll) {
    // A list shows titles and excerpts: the bodies stay at the site, its protection does not.
    runSync(api.fetchLatestArticles(3));
    // Splitting at the commas makes contains() compare whole names. In the raw text "content"
    // would also be found inside "content.protected", and the two checks below could not both
    // hold.
    const QStringList listed =
        site->requestsTo(kWp + "/posts").last().queryValue("_fields").split(QLatin1Char(','));
    EXPECT_FALSE(listed.contains("content"));
    EXPECT_TRUE(listed.contains("content.protected"));
    EXPECT_TRUE(listed.contains("excerpt"));
    // The request is only half of the promise: the articles built from the reply must have an
    // empty body too, with the id printed for the one that does not.
    for (const Article &article : runSync(api.fetchLatestArticles(3)))
        EXPECT_TRUE(article.contentHtml.isEmpty()) << article.id;
    // The single read is the counterpart: it sends no `_fields`, so the reply is not narrowed and
    // the body arrives.
    const Article opened = runSync(api.fetchArticleById(101, "post"));
    EXPECT_FALSE(opened.contentHtml.isEmpty());
    EXPECT_FALSE(site->requestsTo(kWp + "/posts/101").last().query.hasQueryItem("_fields"));
}

TEST_F(ContentRoutesTest, ArticleBodiesAreReadOnAWorker) {
    // A body that costs the HTML parser far more than its bytes cost to carry, in a post opened and
    // in the excerpt of a list: the window's thread does not parse it.
    QString body;
    // Each piece is 11 characters long, so the loop ends after 27,928 pieces, at 307,208
    // characters, the first length not below 307,200.
    while (body.size() < 300 * 1024)
        body += QStringLiteral("<p><b>x</p>");
    QString text;
    // One parse here yields both the text expected later and the cost from which the limits are
    // taken. The limits thus follow the speed of the machine instead of being fixed in
    // milliseconds.
    const double parseMs = cheapestCpuMs([&] { text = HtmlText::strip(body); });
    // The same body stands in the excerpt and in the content, so this one object serves the opened
    // post and the list.
    const QJsonObject post{{"id", 9},
                           {"title", QJsonObject{{"rendered", "Long"}}},
                           {"excerpt", QJsonObject{{"rendered", body}}},
                           {"content", QJsonObject{{"rendered", body}}}};
    Article opened;
    // If the parse costs 30 ms, opening must stay under 10 ms, and the second argument is 9.99,
    // just inside the limit asserted below. A parse on the measured thread would cost about the
    // whole 30 ms and could not pass.
    const double openMs = cheapestCpuMs(
        [&] {
            // Scripted inside the measured lambda, since a reply given once serves a single
            // request: a second run of the lambda needs its own.
            site->scriptOnce("GET", kWp + "/posts/9", SiteReply::json(post));
            opened = runSync(api.fetchArticleById(9, "post"));
        },
        parseMs / 3 - 0.01);
    // Without this check a client that skipped the parse altogether would look fast and pass.
    EXPECT_EQ(opened.content, text);
    EXPECT_LT(openMs, parseMs / 3) << "parse " << parseMs << " ms";
    QList<Article> listed;
    const double listMs = cheapestCpuMs(
        [&] {
            // The list goes through the excerpt instead of the content, so the same limit now
            // covers the other field that is parsed.
            site->scriptOnce("GET", kWp + "/posts", SiteReply::json(QJsonArray{post}));
            listed = runSync(api.fetchLatestArticles(20));
        },
        parseMs / 3 - 0.01);
    // Guards listed[0] on the next lines.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].excerpt, text);
    EXPECT_LT(listMs, parseMs / 3) << "parse " << parseMs << " ms";
}

TEST_F(ContentRoutesTest, TheFrontPageAsksItsStickyAndLatestPostsAtOnce) {
    // Shared, because the decorator's lambda keeps a copy and the held replies are given it as
    // well, while the test needs it again to release them.
    auto hold = std::make_shared<SiteHold>();
    // Holds back whatever is asked on the posts route; replies on other paths go out untouched.
    site->decorate([hold](const SiteRequest &request, SiteReply &reply) {
        if (request.path == kWp + "/posts")
            reply.heldBy(hold);
    });
    QList<Article> front;
    bool done = false;
    // The lambda must stay a named variable: a coroutine reaches its captures through the lambda
    // object, and a temporary would be gone while the coroutine is still suspended. The captured
    // `front` and `done` have to outlive it as well.
    auto run = [&]() -> QCoro::Task<> {
        front = co_await api.fetchFrontPageArticles(30);
        done = true;
    };
    // Started without runSync, which would wait for a result that cannot come before the release
    // further down. If the second list were asked only after the first had been answered, the
    // count would stay at 1 and the wait below would fail.
    auto running = run();
    // Both lists are asked before either is answered.
    ASSERT_TRUE(waitUntil([&] { return site->requestsTo(kWp + "/posts").size() == 2; }));
    // Shows that the two requests really went out while the call was unfinished; the release must
    // therefore come after this line.
    EXPECT_FALSE(done);
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(front.isEmpty());
}

TEST_F(ContentRoutesTest, ArticleByIdReadsTheReviewMeta) {
    const Article review = runSync(api.fetchArticleById(201, "review"));
    EXPECT_EQ(review.postType, "review");
    // Ratings in halves have an exact binary form, so plain equality is enough here and on the
    // next line.
    EXPECT_EQ(review.reviewRating, 8.5);
    EXPECT_EQ(review.reviewTechnique, 7.5);
    EXPECT_EQ(review.reviewProductType, "game");
    EXPECT_EQ(review.categoryName, "Critiques");
    // A review asked for on the posts route does not exist there.
    EXPECT_APP_ERROR(runSync(api.fetchArticleById(201, "post")), "Cet article est introuvable.");
}

TEST_F(ContentRoutesTest, StrictReadsFailOnWrongShapes) {
    // An object where a list is due. The reply is scripted for one request only, so each pair of
    // lines here stands alone.
    site->scriptOnce("GET", kWp + "/posts", SiteReply::rawJson(R"({"id": 1})"));
    EXPECT_THROW(runSync(api.fetchLatestArticles(5)), AppError);
    // One element that is not an object fails the whole list of articles. Reviews and games are
    // more lenient: their lists drop such an element and keep the rest.
    site->scriptOnce("GET", kWp + "/posts", SiteReply::rawJson(R"([{"id": 1}, 2])"));
    EXPECT_THROW(runSync(api.fetchLatestArticles(5)), AppError);
    // The reverse of the first case: a list where a single post is due.
    site->scriptOnce("GET", kWp + "/posts/9", SiteReply::rawJson(R"([])"));
    EXPECT_THROW(runSync(api.fetchArticleById(9, "post")), AppError);
    // An id sent as text is not converted for an article, although the category lookup of the
    // review fallback does accept " 8 ".
    site->scriptOnce("GET", kWp + "/posts/9", SiteReply::rawJson(R"({"id": "9"})"));
    EXPECT_THROW(runSync(api.fetchArticleById(9, "post")), AppError);
}

TEST_F(ContentRoutesTest, LatestReviewsLeaveOutReadersReviews) {
    // 203 is marked " User " in its meta; 202 rates "7,5" (decimal comma) and falls back to 7.
    const QList<Article> reviews = runSync(api.fetchLatestReviews(10));
    // 203 is missing although the site sent it: the client filters by the meta of each review,
    // after the request.
    EXPECT_EQ(idsOf(reviews), QList<qint64>({201, 202, 204}));
    EXPECT_EQ(reviews[1].reviewRating, 7.0);

    // The mark is trimmed and compared without regard to case, so "  USER " drops 1. The whole
    // value has to match, so "user-guest" keeps 4. A review without meta (2) or with a list in its
    // place (3) counts as an editorial one, and the bare 5 is skipped without failing the rest.
    site->scriptOnce(
        "GET", kWp + "/review",
        SiteReply::rawJson(R"([{"id": 1, "meta": {"zentrovia_review_type": "  USER "}}, {"id": 2},
                                            {"id": 3, "meta": []}, {"id": 4, "meta": {"zentrovia_review_type": "user-guest"}}, 5])"));
    EXPECT_EQ(idsOf(runSync(api.fetchLatestReviews(10))), QList<qint64>({2, 3, 4}));
}

// One run of the fallback: the review route gives `reviewReply`, then the categories are asked
// for, then the posts of the category found. The fields stand in the order of those requests.
struct FallbackCase {
    const char *name;
    // In each case this is a reply that cannot be used as a list of reviews: an error status, a
    // wrong shape or an unreadable id.
    SiteReply reviewReply;
    std::optional<SiteReply> categoriesReply; ///< nothing: the demo categories
    std::optional<SiteReply> postsReply;      ///< nothing: the demo posts
    std::string postsQuery;                   ///< "": no posts request expected
    // Compared only when `failure` is empty. An empty list then means that the section succeeds
    // with nothing to show.
    QList<qint64> ids;
    QString failure = {}; ///< the section's failure; "": the list `ids`
};

TEST_F(ContentRoutesTest, LatestReviewsFallBackToTheReviewCategory) {
    // A category counts as the review one when its slug or name holds "critique" or "test", in any
    // case of letters, and its id is usable: " 8 " as text is read as 8, while null and 7.5 lead
    // to no posts request. The outcome without such a category depends on the first failure: after
    // a 500 the section is empty, after a 401 the member is asked to sign in.
    const QList<FallbackCase> cases{
        {"no review route",
         SiteReply::wpError(404, "rest_no_route", "Aucune route."),
         std::nullopt,
         std::nullopt,
         kListEmbed + "&_fields=…&per_page=4&page=1&categories=7",
         {105}},
        {"review reply not a list",
         SiteReply::rawJson(R"({"reviews": []})"),
         std::nullopt,
         std::nullopt,
         kListEmbed + "&_fields=…&per_page=4&page=1&categories=7",
         {105}},
        {"an unreadable review",
         SiteReply::rawJson(R"([{"id": "201"}])"),
         std::nullopt,
         std::nullopt,
         kListEmbed + "&_fields=…&per_page=4&page=1&categories=7",
         {105}},
        {"slug holding test, id as text",
         SiteReply::empty(500),
         SiteReply::rawJson(
             R"([{"id": 1, "name": "Actus", "slug": "actus"}, {"id": " 8 ", "name": "Bancs", "slug": "tests-materiel"}])"),
         std::nullopt,
         kListEmbed + "&_fields=…&per_page=4&page=1&categories=8",
         {106}},
        {"name holding critique in capitals",
         SiteReply::empty(500),
         SiteReply::rawJson(R"([{"id": 7, "name": "Nos CRITIQUES", "slug": "avis"}])"),
         std::nullopt,
         kListEmbed + "&_fields=…&per_page=4&page=1&categories=7",
         {105}},
        {"no review category",
         SiteReply::empty(500),
         SiteReply::rawJson(R"([{"id": 1, "name": "Actus", "slug": "actus"}])"),
         std::nullopt,
         "",
         {}},
        {"category id 0",
         SiteReply::empty(500),
         SiteReply::rawJson(R"([{"id": null, "name": "Critiques", "slug": "critiques"}])"),
         std::nullopt,
         "",
         {}},
        {"category id with a fraction",
         SiteReply::empty(500),
         SiteReply::rawJson(R"([{"id": 7.5, "name": "Critiques", "slug": "critiques"}])"),
         std::nullopt,
         "",
         {}},
        // A fallback that fails too is the section's failure, not an empty section.
        {"categories failing",
         SiteReply::empty(500),
         SiteReply::wpError(500, "boom", "Erreur."),
         std::nullopt,
         "",
         {},
         "Le site est indisponible (500). Réessayez plus tard."},
        {"category posts failing",
         SiteReply::empty(500),
         std::nullopt,
         SiteReply::html("<p>Erreur</p>", 502),
         kListEmbed + "&_fields=…&per_page=4&page=1&categories=7",
         {},
         "Le site est indisponible (502). Réessayez plus tard."},
        // Reviews kept for members: the category stands in when it can, else the member is asked to
        // sign in, rather than told of the fallback's failure.
        {"reviews for members, category read",
         SiteReply::wpError(401, "rest_forbidden", "Sorry, you are not allowed to do that."),
         std::nullopt,
         std::nullopt,
         kListEmbed + "&_fields=…&per_page=4&page=1&categories=7",
         {105}},
        {"reviews for members, no review category",
         SiteReply::wpError(401, "rest_forbidden", "Sorry, you are not allowed to do that."),
         SiteReply::rawJson(R"([{"id": 1, "name": "Actus", "slug": "actus"}])"),
         std::nullopt,
         "",
         {},
         "Connectez-vous pour lire ce contenu."},
        {"REST closed to guests",
         SiteReply::wpError(401, "rest_not_logged_in", "Only authenticated users can access the REST API."),
         SiteReply::wpError(401, "rest_not_logged_in", "Only authenticated users can access the REST API."),
         std::nullopt,
         "",
         {},
         "Connectez-vous pour lire ce contenu."},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        site->clearRequests();
        // Replies set with script() are not used up by one request. A categories reply left from
        // one case would answer the next, which may count on the demo categories.
        site->clearScripts();
        site->script("GET", kWp + "/review", c.reviewReply);
        if (c.categoriesReply)
            site->script("GET", kWp + "/categories", *c.categoriesReply);
        if (c.postsReply)
            site->script("GET", kWp + "/posts", *c.postsReply);
        if (c.failure.isEmpty())
            EXPECT_EQ(idsOf(runSync(api.fetchLatestReviews(4))), c.ids);
        else
            EXPECT_APP_ERROR(runSync(api.fetchLatestReviews(4)), c.failure);
        const auto posts = site->requestsTo(kWp + "/posts");
        // Where no category was found or the categories failed, asking for posts anyway would
        // bring unfiltered news into the review section.
        if (c.postsQuery.empty()) {
            EXPECT_TRUE(posts.isEmpty());
        } else {
            // Guards first(), and shows that the posts of the category are asked for once, without
            // a retry.
            ASSERT_EQ(posts.size(), 1);
            EXPECT_EQ(queryOf(posts.first()), c.postsQuery);
        }
        // Holds for each case, the 401 ones included: the fallback is tried before a sign-in is
        // asked for, and a failing categories route is not asked again.
        EXPECT_EQ(site->requestsTo(kWp + "/categories").size(), 1);
    }
}

TEST_F(ContentRoutesTest, ReviewsByProductType) {
    // The type asked for is trimmed and compared without regard to case. The client does the
    // choosing, which is why the request below asks for 40 reviews though at most ten are given
    // back.
    EXPECT_EQ(idsOf(runSync(api.fetchLatestReviewsByProductType("  Game "))), QList<qint64>({201, 204}));
    EXPECT_EQ(queryOf(site->requestsTo(kWp + "/review").last()), kListEmbed + "&_fields=…&per_page=40");
    EXPECT_EQ(idsOf(runSync(api.fetchLatestReviewsByProductType("hardware"))), QList<qint64>({202}));
    // No match among the reviews read is an empty result, not a failure.
    EXPECT_TRUE(runSync(api.fetchLatestReviewsByProductType("accessory")).isEmpty());

    // An empty type asks for the latest 10 of any type.
    EXPECT_EQ(idsOf(runSync(api.fetchLatestReviewsByProductType("  "))), QList<qint64>({201, 202, 204}));
    EXPECT_EQ(queryOf(site->requestsTo(kWp + "/review").last()), kListEmbed + "&_fields=…&per_page=10");

    // Fourteen matches give the first ten, in order.
    QJsonArray many;
    // Ids 8 and 16 become hardware, which leaves fourteen games. The first ten of them are 1 to 7,
    // then 9, 10 and 11, so the cut is made after the filter and not before it.
    for (int id = 1; id <= 16; ++id) {
        // Spaces and capitals stand on the site's side this time: its value is normalised like the
        // one asked for.
        const char *type = id % 8 == 0 ? "hardware" : " GAME ";
        many.append(QJsonObject{{"id", id}, {"meta", QJsonObject{{"zentrovia_review_product_type", type}}}});
    }
    site->scriptOnce("GET", kWp + "/review", SiteReply::json(many));
    EXPECT_EQ(idsOf(runSync(api.fetchLatestReviewsByProductType("game"))),
              QList<qint64>({1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
}

TEST_F(ContentRoutesTest, Categories) {
    // Order matters in this comparison: the categories are kept as the site sends them.
    const QList<QJsonObject> demo = runSync(api.fetchArticleCategories());
    QStringList slugs;
    for (const QJsonObject &c : demo)
        slugs.append(c.value("slug").toString());
    // The empty "Bons plans" is hidden by the site (hide_empty).
    EXPECT_EQ(slugs, QStringList({"actualites", "critiques", "tests-materiel", "evenements", "retro"}));

    // A category needs a name that is not blank, so 3 and 4 go, and the bare "x" is skipped. The
    // second entry stays because it has a name, even though its id, slug and count are all null.
    site->scriptOnce("GET", kWp + "/categories",
                     SiteReply::rawJson(R"([{"id": 3, "name": "   ", "slug": "vide", "count": 2},
                                            {"id": null, "name": "Rétro", "slug": null, "count": null}, "x",
                                            {"id": 4, "name": null, "count": 1}])"));
    const QList<QJsonObject> odd = runSync(api.fetchArticleCategories());
    ASSERT_EQ(odd.size(), 1);
    // Nulls turn into 0 and "", so callers find the four keys filled whatever the site sent. An id
    // of 0 therefore means that there is no category to ask posts for.
    EXPECT_EQ(odd[0], QJsonObject({{"id", 0}, {"name", "Rétro"}, {"slug", ""}, {"count", 0}}));

    // A reply that is not a list gives no categories instead of throwing, unlike the lists of
    // articles and comments.
    site->scriptOnce("GET", kWp + "/categories", SiteReply::rawJson(R"({"categories": []})"));
    EXPECT_TRUE(runSync(api.fetchArticleCategories()).isEmpty());
}

// ---- comments ----------------------------------------------------------------------------------

TEST_F(ContentRoutesTest, CommentsOfAPost) {
    const QList<ArticleComment> comments = runSync(api.fetchCommentsForArticle(101));
    // Guards the indexed reads below.
    ASSERT_EQ(comments.size(), 3);
    EXPECT_EQ(comments[0].id, 301);
    EXPECT_EQ(comments[0].content, "Enfin ! J\u2019ai hâte.");
    EXPECT_EQ(comments[1].parent, 301);
    EXPECT_TRUE(comments[1].avatarUrl.endsWith("?s=96"));
    // The reply is flat: three comments, of which the second names 301 as its parent. The tree
    // therefore has two threads, and the first one holds that reply as its child.
    const QList<CommentThread> threads = CommentThread::buildTree(comments);
    ASSERT_EQ(threads.size(), 2);
    EXPECT_EQ(threads[0].children.size(), 1);

    // A wrong outer shape has a message of its own; on the lines after it, one element that is not
    // an object fails the whole page.
    site->scriptOnce("GET", kWp + "/comments", SiteReply::rawJson(R"({"comments": []})"));
    EXPECT_APP_ERROR(runSync(api.fetchCommentsForArticle(101)), "Format commentaires invalide.");
    site->scriptOnce("GET", kWp + "/comments", SiteReply::rawJson(R"([{"id": 1}, "texte"])"));
    EXPECT_THROW(runSync(api.fetchCommentsForArticle(101)), AppError);
}

TEST_F(ContentRoutesTest, CommentsAreReadOnAWorker) {
    // A member's comment that costs the HTML parser far more than its bytes cost to carry: the
    // window's thread only decodes the reply, the parse runs on a worker.
    QString body;
    // The loop ends just past 307,200 characters, enough for the parse to stand out clearly from
    // the cost of carrying and decoding the reply.
    while (body.size() < 300 * 1024)
        body += QStringLiteral("<p><b>x</p>");
    QString text;
    // Yields the expected text and the yardstick together, so the limit below scales with the
    // machine.
    const double parseMs = cheapestCpuMs([&] { text = HtmlText::strip(body); });
    const QJsonArray page{QJsonObject{{"id", 1}, {"content", QJsonObject{{"rendered", body}}}}};
    QList<ArticleComment> comments;
    // The call must cost the measured thread less than a third of one parse; a parse on that
    // thread would cost about three thirds. The reply is scripted within the lambda because it
    // serves one request only.
    const double windowMs = cheapestCpuMs(
        [&] {
            site->scriptOnce("GET", kWp + "/comments", SiteReply::json(page));
            comments = runSync(api.fetchCommentsForArticle(101));
        },
        parseMs / 3 - 0.01);
    ASSERT_EQ(comments.size(), 1);
    // Proves that the comment was really parsed, without which the low cost would mean nothing.
    EXPECT_EQ(comments[0].content, text);
    EXPECT_LT(windowMs, parseMs / 3) << "parse " << parseMs << " ms";
}

TEST_F(ContentRoutesTest, ACommentPageComesWithTheSiteTotals) {
    // WordPress gives 100 a page, oldest first, and names the pages: the one asked is read, with
    // the count of them all.
    const auto comments = [](int from, int to) {
        // Both ends are included: (101, 130) gives 30 comments and (1, 1200) gives 1,200. The
        // parent 0 makes them top-level.
        QJsonArray list;
        for (int i = from; i <= to; ++i)
            list.append(QJsonObject{{"id", i}, {"parent", 0}, {"date", "2026-03-08T10:00:00"}});
        return list;
    };
    SiteReply second = SiteReply::json(comments(101, 130));
    // 130 comments at 100 a page make 2 pages, so page 2 holds the last 30. The totals travel in
    // the headers; the body alone could only tell 30.
    second.withHeader("X-WP-Total", "130").withHeader("X-WP-TotalPages", "2");
    site->scriptOnce("GET", kWp + "/comments", second);
    const WpApiService::CommentsPage page = runSync(api.fetchArticleCommentsPage(101, 2));
    ASSERT_EQ(page.comments.size(), 30);
    EXPECT_EQ(page.comments.first().id, 101);
    EXPECT_EQ(page.total, 130);
    EXPECT_EQ(page.totalPages, 2);
    const QList<SiteRequest> asked = site->requestsTo(kWp + "/comments");
    // The other page is not fetched along with it: a caller who wants all comments has to ask page
    // by page.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryValue("page"), "2");
    EXPECT_EQ(asked[0].queryValue("per_page"), "100");
    EXPECT_EQ(asked[0].queryValue("order"), "asc");

    // A site that ignores per_page gives at most 1 000 comments a page.
    SiteReply flood = SiteReply::json(comments(1, 1200));
    // The list is cut from 1,200 to 1,000 comments, yet the total stays the 5,000 of the header
    // and is not recounted from what was kept.
    flood.withHeader("X-WP-Total", "5000").withHeader("X-WP-TotalPages", "50");
    site->scriptOnce("GET", kWp + "/comments", flood);
    const WpApiService::CommentsPage bounded = runSync(api.fetchArticleCommentsPage(101, 1));
    EXPECT_EQ(bounded.comments.size(), 1000);
    EXPECT_EQ(bounded.total, 5000);
}

struct CommentCase {
    const char *name;
    // Post id, content, parent, then the guest's name and e-mail. A parent of 0 stands for a
    // top-level comment.
    WpApiService::CommentSubmission comment;
    // Expected form in decoded text, in the order sent, as pairs() writes it.
    std::string form;
};

TEST_F(ContentRoutesTest, CommentFormFieldsInOrder) {
    // The content is sent as typed, outer spaces included, while name and e-mail are trimmed and
    // dropped when nothing is left. A parent of 0 is dropped too, so "Oui" with blank guest fields
    // sends two pairs only.
    const QList<CommentCase> cases{
        {"top-level, signed in",
         {101, "  Super article !  ", 0, std::nullopt, std::nullopt},
         "post=101&content=  Super article !  "},
        {"reply", {101, "D’accord", 301, std::nullopt, std::nullopt}, "post=101&content=D’accord&parent=301"},
        {"blank guest fields are left out",
         {101, "Oui", 0, QString("   "), QString("")},
         "post=101&content=Oui"},
        {"guest fields trimmed",
         {101, "Oui", 302, QString(" Zoé "), QString(" zoe@example.fr ")},
         "post=101&content=Oui&parent=302&author_name=Zoé&author_email=zoe@example.fr"},
    };
    signIn(1);
    // The cases follow each other at once; with the site's usual delay, the second comment would
    // be refused as a flood.
    setCommentFloodSeconds(*site, 0);
    for (const CommentCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The nonce request of the first case falls into its own log, so the checks below count
        // requests by path and not in total.
        site->clearRequests();
        runSync(api.submitComment(c.comment));
        // A signed-in member is accepted by WordPress itself, with the session's REST nonce (fetched
        // once): no second route.
        ASSERT_EQ(site->requestsTo(kWp + "/comments").size(), 1);
        EXPECT_TRUE(site->requestsTo(kMobile + "/comments").isEmpty());
        const SiteRequest r = site->requestsTo(kWp + "/comments").first();
        EXPECT_FALSE(r.header("x-wp-nonce").isEmpty());
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, kWp + "/comments");
        // Compared after decoding, so the accents in "Zoé" and "D’accord" must have been encoded
        // in the charset that the next line expects in the header.
        EXPECT_EQ(pairs(r.form), c.form);
        EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_TRUE(r.header("cookie").contains(SiteAccounts::kLoginCookie.toUtf8()));
    }
}

TEST_F(ContentRoutesTest, RefusedNonceIsFetchedAgainOnce) {
    signIn(1);
    setCommentFloodSeconds(*site, 0);
    // Makes the client fetch a nonce and keep it; without this first comment there would be no
    // stale one to refuse.
    runSync(api.submitComment({101, "Premier", 0, std::nullopt, std::nullopt}));
    // The session's nonce expires at the site.
    SiteAccounts &accounts = site->store<SiteAccounts>();
    // By reference, since the new value must land in the site's store; on copies the old nonce
    // would stay valid and nothing would be refused.
    for (QString &nonce : accounts.restNonces)
        nonce = QStringLiteral("renouvele1");
    // From here on the log holds only the second comment: a refused post, one nonce request and a
    // repeated post.
    site->clearRequests();
    runSync(api.submitComment({101, "Second", 0, std::nullopt, std::nullopt}));
    const QList<SiteRequest> posts = site->requestsTo(kWp + "/comments");
    // Two and no more: the comment is repeated once with the fresh nonce. The headers below tell
    // the two attempts apart.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_NE(posts[0].header("x-wp-nonce"), "renouvele1");
    EXPECT_EQ(posts[1].header("x-wp-nonce"), "renouvele1");
    EXPECT_EQ(site->requestsTo("/wp-admin/admin-ajax.php").size(), 1);
    // A stale nonce is no reason to change route: the member's comment stays with WordPress.
    EXPECT_TRUE(site->requestsTo(kMobile + "/comments").isEmpty());
}

TEST_F(ContentRoutesTest, PagePastTheLastIsEmpty) {
    const WpApiService::ArticlePage first = runSync(api.fetchLatestArticlesPage(4));
    EXPECT_EQ(first.articles.size(), 4);
    // Seven articles at four a page make two pages, so page 3 asked for below is the first one
    // past the end.
    EXPECT_EQ(first.total, 7); // six news posts and the long read
    EXPECT_EQ(first.totalPages, 2);
    const WpApiService::ArticlePage past = runSync(api.fetchLatestArticlesPage(4, std::nullopt, 3));
    EXPECT_TRUE(past.articles.isEmpty());
    // Unset and not 0: the reply for such a page gives no total, and a 0 would claim that the site
    // has no articles.
    EXPECT_FALSE(past.total.has_value());
    // Other refusals stay failures.
    site->scriptOnce("GET", kWp + "/posts",
                     SiteReply::wpError(400, "rest_invalid_param", "Invalid parameter(s): per_page"));
    EXPECT_APP_ERROR(runSync(api.fetchLatestArticlesPage(500)), "Le site n’a pas compris la demande.");
}

TEST_F(ContentRoutesTest, GuestCommentGoesThroughTheSiteRoute) {
    runSync(api.submitComment({101, "Et sur Switch ?", 0, QString("Zoé"), QString("zoe@example.fr")}));
    const auto first = site->requestsTo(kWp + "/comments");
    const auto second = site->requestsTo(kMobile + "/comments");
    // WordPress's route is tried first for a guest too; once it has refused, the same comment goes
    // to the site's own route.
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // Compares the raw bytes: the second attempt repeats the encoded form unchanged, so both
    // routes judge the same comment.
    EXPECT_EQ(second.first().body, first.first().body);
    EXPECT_EQ(second.first().header("content-type"), first.first().header("content-type"));
    EXPECT_EQ(pairs(second.first().form),
              "post=101&content=Et sur Switch ?&author_name=Zoé&author_email=zoe@example.fr");
}

TEST_F(ContentRoutesTest, CommentRefusedByBothRoutes) {
    // The site's own route has the last word, as one plain line; never two raw bodies.
    site->script("POST", kWp + "/comments", SiteReply::text("refus WordPress", "text/plain", 403));
    // The message inside the JSON body becomes the error's text, and the plain text of the first
    // refusal is not shown.
    site->script("POST", kMobile + "/comments",
                 SiteReply::text("{\"message\":\"Nom requis.\"}", "application/json", 400));
    EXPECT_APP_ERROR(runSync(api.submitComment({101, "Oui", 0, std::nullopt, std::nullopt})), "Nom requis.");
    // Replaces only the second route's reply; the 403 scripted for WordPress's route still stands.
    // A body without a readable message gives a line built from the status, so none of the 5,000
    // characters reach the reader.
    site->script("POST", kMobile + "/comments", SiteReply::html(QByteArray(5000, 'x'), 403));
    EXPECT_APP_ERROR(runSync(api.submitComment({101, "Oui", 0, std::nullopt, std::nullopt})),
                     "Le site est indisponible (403). Réessayez plus tard.");

    // The demo site: a guest without name and e-mail is refused by both.
    site->clearScripts();
    EXPECT_APP_ERROR(runSync(api.submitComment({101, "Oui", 0, std::nullopt, std::nullopt})),
                     "Nom et e-mail valides requis.");
}

TEST_F(ContentRoutesTest, CommentCountsOnlyWhenTheReplyIsTheComment) {
    signIn(1);
    // This test posts many comments in a row, which the site's delay would otherwise turn into
    // flood refusals.
    setCommentFloodSeconds(*site, 0);
    using Outcome = WpApiService::CommentOutcome;
    const WpApiService::CommentSubmission comment{101, "Oui", 0, std::nullopt, std::nullopt};
    // The one comment here that the demo site answers itself; the cases below are scripted.
    EXPECT_EQ(runSync(api.submitComment(comment)), Outcome::Published); // camille has approved ones
    const QString unreadable = QStringLiteral("Le site a envoyé une réponse illisible. Réessayez plus tard.");
    // Either `outcome` is set and the call returns it, or it is empty and the call fails with
    // `failure`.
    struct Case {
        SiteReply reply;
        std::optional<Outcome> outcome; // none: the failure below
        QString failure;
    };
    // A success status proves nothing by itself. The reply needs an id and a known state: "hold"
    // and "unapproved" mean held, "approved" means published. "spam", a missing id, a bare false
    // or an HTML page count as unreadable, even with a 200 or 201.
    const QList<Case> cases{
        {SiteReply::rawJson(R"({"id":7,"status":"hold"})", 201), Outcome::Held, {}},
        {SiteReply::rawJson(R"({"id":7,"status":"unapproved"})", 201), Outcome::Held, {}},
        {SiteReply::rawJson(R"({"id":7,"status":"approved"})", 201), Outcome::Published, {}},
        {SiteReply::rawJson(R"({"id":7,"status":"spam"})", 201), std::nullopt, unreadable},
        {SiteReply::rawJson(R"({"status":"approved"})", 201), std::nullopt, unreadable},
        {SiteReply::rawJson("false"), std::nullopt, unreadable},
        {SiteReply::html("<html>Page en cache</html>"), std::nullopt, unreadable},
        // WordPress's own refusals, in French, without asking the site's route.
        {SiteReply::wpError(400, "comment_flood", "You are posting comments too quickly. Slow down."),
         std::nullopt, "Vous commentez trop vite : patientez quelques secondes avant de réessayer."},
        {SiteReply::wpError(409, "comment_duplicate", "Duplicate comment detected"), std::nullopt,
         "Ce commentaire a déjà été envoyé."},
        {SiteReply::html(QByteArray("<html><body>") + QByteArray(5000, 'x') + "</body></html>", 500),
         std::nullopt, "Le site est indisponible (500). Réessayez plus tard."},
    };
    for (const Case &c : cases) {
        // The cases have no name, so the first 60 bytes of the body label them; the cut keeps the
        // 5,000-character page out of the trace.
        SCOPED_TRACE(c.reply.body.left(60).toStdString());
        site->clearRequests();
        site->scriptOnce("POST", kWp + "/comments", c.reply);
        if (c.outcome)
            EXPECT_EQ(runSync(api.submitComment(comment)), *c.outcome);
        else
            EXPECT_APP_ERROR(runSync(api.submitComment(comment)), c.failure);
        // Holds for the unreadable replies too. WordPress may already have stored the comment by
        // then, and sending it over the second route could post it twice.
        EXPECT_TRUE(site->requestsTo(kMobile + "/comments").isEmpty());
    }
}

TEST_F(ContentRoutesTest, NewMemberCommentIsHeldAndASecondOneTooSoonIsAFlood) {
    // The delay between comments is left as the site sets it, since the second half of this test
    // depends on it.
    signIn(3); // Inès has no approved comment yet
    EXPECT_EQ(runSync(api.submitComment({101, "Bonjour", 0, std::nullopt, std::nullopt})),
              WpApiService::CommentOutcome::Held);
    // The text differs from the first comment's, so the refusal is about the pace and not about a
    // duplicate.
    EXPECT_APP_ERROR(runSync(api.submitComment({101, "Encore", 0, std::nullopt, std::nullopt})),
                     "Vous commentez trop vite : patientez quelques secondes avant de réessayer.");
}

TEST_F(ContentRoutesTest, CommentTransportFailurePassesOn) {
    // Port 1 of the local machine, where no server is expected to listen: the connection fails
    // without leaving the machine.
    const QString deadOrigin = QStringLiteral("http://127.0.0.1:1");
    T::setSettings(deadOrigin);
    // Caught by hand because the kind of the error is checked here and not its text.
    try {
        runSync(api.submitComment({101, "Oui", 0, std::nullopt, std::nullopt}));
        // Without this line a call that succeeded would pass the test unnoticed.
        ADD_FAILURE() << "expected a failure";
    } catch (const AppError &e) {
        EXPECT_EQ(e.kind(), AppError::Kind::Transport);
    }
}

// ---- agenda ------------------------------------------------------------------------------------

TEST_F(ContentRoutesTest, UpcomingEvents) {
    const QList<GeekEvent> events = runSync(api.fetchUpcomingGeekEvents());
    QList<qint64> ids;
    for (const GeekEvent &e : events)
        ids.append(e.id);
    // Compared in order as well, since events.first() and events[1] are then read as 41 and 42.
    EXPECT_EQ(ids, QList<qint64>({41, 42, 43})); // the past one is not sent
    const GeekEvent &sf6 = events.first();
    // The demo event lies three days ahead of the day of the run, so the labels are computed and
    // not written out. The day has two digits: the 5th reads "05".
    EXPECT_EQ(sf6.dayLabel(),
              QStringLiteral("%1").arg(QDate::currentDate().addDays(3).day(), 2, 10, QLatin1Char('0')));
    // The month is taken from the shifted date and not from today: on 30 April the event falls on
    // 3 May.
    EXPECT_EQ(sf6.monthLabel(), DateUtils::frenchMonthAbbreviation(QDate::currentDate().addDays(3).month()));
    EXPECT_EQ(sf6.imageUrl, localMedia("/2026/03/sf6-300x200.jpg"));
    EXPECT_EQ(events[1].eventFormat, "online");
    EXPECT_TRUE(events[1].isFree);

    // An event needs an id other than 0 and a title that is not blank. Of the four entries only 6
    // has both; the others are dropped without failing the list.
    site->scriptOnce(
        "GET", "/wp-json/zentrovia-agenda/v1/events",
        SiteReply::rawJson(R"({"events": [{"id": 0, "title": "Sans id"}, {"id": 5, "title": "  "}, "x",
                                                       {"id": 6, "title": "Gardé"}]})"));
    const QList<GeekEvent> kept = runSync(api.fetchUpcomingGeekEvents());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].id, 6);

    // An `events` that is not a list gives an empty agenda, while a reply that is not an object,
    // as on the lines after it, is an error.
    site->scriptOnce("GET", "/wp-json/zentrovia-agenda/v1/events", SiteReply::rawJson(R"({"events": {}})"));
    EXPECT_TRUE(runSync(api.fetchUpcomingGeekEvents()).isEmpty());
    site->scriptOnce("GET", "/wp-json/zentrovia-agenda/v1/events", SiteReply::rawJson(R"([])"));
    EXPECT_APP_ERROR(runSync(api.fetchUpcomingGeekEvents()), "Format agenda invalide.");
}

// ---- games -------------------------------------------------------------------------------------

TEST_F(ContentRoutesTest, GamesList) {
    const QList<Game> games = runSync(api.fetchGames());
    // Guards games[0] and games[2] below.
    ASSERT_EQ(games.size(), 6);
    EXPECT_EQ(games[0].name, "Hollow Knight: Silksong");
    EXPECT_EQ(games[0].imageUrl, localMedia("/games/silksong.jpg"));
    EXPECT_EQ(games[0].readerReviewsCount, 2);
    EXPECT_DOUBLE_EQ(games[0].readerReviewsAverage, 7.5);
    // As with articles, a missing image leaves the field unset.
    EXPECT_FALSE(games[2].imageUrl.has_value());

    // The bare 2 is skipped and both objects are kept, though they carry nothing but an id.
    site->scriptOnce("GET", kMobile + "/games",
                     SiteReply::rawJson(R"({"games": [{"id": 1}, 2, {"id": 3}]})"));
    EXPECT_EQ(runSync(api.fetchGames()).size(), 2);
    // Stricter than the agenda: a `games` that is not a list is an error and not an empty list.
    // The message differs from the one for a wrong outer shape, so the text tells which level was
    // wrong.
    site->scriptOnce("GET", kMobile + "/games", SiteReply::rawJson(R"({"games": {}})"));
    EXPECT_APP_ERROR(runSync(api.fetchGames()), "Liste des jeux invalide.");
    site->scriptOnce("GET", kMobile + "/games", SiteReply::rawJson(R"([])"));
    EXPECT_APP_ERROR(runSync(api.fetchGames()), "Format jeux invalide.");
}

TEST_F(ContentRoutesTest, GameById) {
    const Game game = runSync(api.fetchGameById(55));
    EXPECT_EQ(game.developers, QStringList({"Team Cherry"}));
    // Guards the index on the next line; the articles nested in a game have their images resolved
    // like those of a list.
    ASSERT_EQ(game.latestArticles.size(), 1);
    EXPECT_EQ(game.latestArticles[0].imageUrl, localMedia("/2026/03/silksong.jpg"));
    EXPECT_EQ(game.mediaGallery.size(), 2);
    EXPECT_EQ(game.latestUserReviews.size(), 2);
    EXPECT_EQ(game.pegiLabel, "PEGI 7");

    // An id the demo site does not know gives the game's own message and not a general one for a
    // missing page.
    EXPECT_APP_ERROR(runSync(api.fetchGameById(999)), "Jeu introuvable.");
    // The envelope is right but its `game` is a list; further down the reply is a bare string.
    // Each level has its own message.
    site->scriptOnce("GET", kMobile + "/games/55", SiteReply::rawJson(R"({"game": []})"));
    EXPECT_APP_ERROR(runSync(api.fetchGameById(55)), "Données du jeu invalides.");
    site->scriptOnce("GET", kMobile + "/games/55", SiteReply::rawJson(R"("jeu")"));
    EXPECT_APP_ERROR(runSync(api.fetchGameById(55)), "Format détail jeu invalide.");
}

TEST_F(ContentRoutesTest, ReaderReviewsAndExtras) {
    // These two reads hand back the JSON object itself, so the checks use the site's key names and
    // callers have to convert the values.
    const QJsonObject page = runSync(api.fetchGameReaderReviews(55, 1, "rating"));
    const QJsonArray reviews = page.value("reviews").toArray();
    ASSERT_EQ(reviews.size(), 2);
    // Sorted by rating, the 9 comes first.
    EXPECT_EQ(reviews[0].toObject().value("rating").toDouble(), 9);
    EXPECT_EQ(page.value("total_pages").toInt(), 1);

    const QJsonObject extras = runSync(api.fetchReviewExtras(201));
    EXPECT_EQ(extras.value("game_name").toString(), "Elden Ring Nightreign");
    EXPECT_EQ(extras.value("game_term_id").toInt(), 56);
    EXPECT_EQ(extras.value("reader_reviews_count").toInt(), 1);

    // The objects are passed on as they come, but the outer shape is still checked: a list here
    // and a bare number below both fail.
    site->scriptOnce("GET", kMobile + "/games/55/reader-reviews", SiteReply::rawJson(R"([])"));
    EXPECT_APP_ERROR(runSync(api.fetchGameReaderReviews(55, 1, "recent")), "Format avis lecteurs invalide.");
    site->scriptOnce("GET", kMobile + "/review/201/extras", SiteReply::rawJson(R"(3)"));
    EXPECT_APP_ERROR(runSync(api.fetchReviewExtras(201)), "Format extras review invalide.");
}

TEST_F(ContentRoutesTest, ReaderReviewSubmission) {
    // Game id, title, content and rating. The id is text and stays text in the body sent: "56", in
    // quotes.
    const WpApiService::ReaderReviewSubmission review{"56", "Génial à trois",
                                                      "Les expéditions 🔥 passent vite.", 8.5};
    // Has to run before signIn, as it checks the refusal of a guest.
    EXPECT_APP_ERROR(runSync(api.submitUserReaderReview(review)), "Connecte-toi pour publier un avis.");

    signIn(2);
    // Drops the guest's attempt from the log, so that first() below is the member's request.
    site->clearRequests();
    const QJsonObject reply = runSync(api.submitUserReaderReview(review));
    EXPECT_EQ(reply.value("message").toString(), "Merci ! Ton avis sera publié après modération.");
    const SiteRequest r = site->requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, kMobile + "/review/submit-user");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(
        QString::fromUtf8(r.body),
        R"({"game_id":"56","title":"Génial à trois","content":"Les expéditions 🔥 passent vite.","rating":8.5,"product_type":"game"})");
    // Held for moderation: the game's figures do not count it yet.
    EXPECT_EQ(runSync(api.fetchReviewExtras(201)).value("reader_reviews_count").toInt(), 1);

    // A 204 has no body to read, so the caller gets {"success": true} in its place and can treat
    // both kinds of success alike.
    site->scriptOnce("POST", kMobile + "/review/submit-user", SiteReply::empty(204));
    EXPECT_EQ(runSync(api.submitUserReaderReview(review)), QJsonObject({{"success", true}}));
    // The reply has a code but no message, so the error falls back to a line with the status, and
    // the code "x" is not shown.
    site->scriptOnce("POST", kMobile + "/review/submit-user", SiteReply::rawJson(R"({"code": "x"})", 422));
    EXPECT_APP_ERROR(runSync(api.submitUserReaderReview(review)), "Erreur du site (422).");
}

} // namespace
