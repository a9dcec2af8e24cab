/*
 * Drives the state objects behind the home page, the category list and the latest news list
 * against a scripted test site, and checks their lists, statuses and requests. A test usually
 * scripts replies by path, creates a state, calls componentComplete to start its loads, then waits
 * on a condition before reading the models. Replies given with scriptOnce are used up in the order
 * they were queued, so several tests depend on which request leaves first. Held or delayed replies
 * fix the order of arrival where loads overlap. The site, the member session, the navigator and
 * the URL launcher are shared beyond a single state, so tests that loop clear the site's log or
 * scripts where a former pass would count.
 */
#include "news/home/category_articles_state.h"
#include "news/home/home_screen_state.h"
#include "news/home/latest_news_state.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/recording_url_launcher.h"
#include "widgets/app_navigator.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kAgenda;
using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;

// The same strings are used to script a reply and to compare with a logged request's path. The
// query is not part of them, so the latest and the sticky posts both count under kPosts.
const QString kPosts = kWp + QStringLiteral("/posts");
const QString kReviews = kWp + QStringLiteral("/review");
const QString kCategories = kWp + QStringLiteral("/categories");
const QString kGames = kMobile + QStringLiteral("/games");
const QString kEvents = kAgenda + QStringLiteral("/events");

// Ids run on from firstId, so a test can tell by id which reply reached the screen: posts(20, 21)
// gives 21 to 40. Every post has the same date, so no order can come from it. A count of 0 gives
// an empty array, which is a valid reply without articles.
QJsonArray posts(int count, int firstId = 1) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(
            QJsonObject{{"id", firstId + i},
                        {"date", "2025-03-14T10:00:00"},
                        {"type", "post"},
                        {"title", QJsonObject{{"rendered", QStringLiteral("Article %1").arg(firstId + i)}}},
                        {"excerpt", QJsonObject{{"rendered", ""}}},
                        {"content", QJsonObject{{"rendered", ""}}}});
    }
    return list;
}

// The release date goes in as given, without any check, so that tests can also send dates that
// cannot be read.
QJsonObject game(int id, const QString &releaseDate) {
    return QJsonObject{{"id", id}, {"name", QStringLiteral("Jeu %1").arg(id)}, {"release_date", releaseDate}};
}

// Turns the end of a coroutine into a flag that waitUntil can poll. The task is taken by value, so
// it lives in this coroutine's frame while it is awaited, and callers may drop the returned task
// because QCoro starts its tasks at once. The flag is written through a bare pointer, so it has to
// outlive the task.
QCoro::Task<> markDone(QCoro::Task<> task, bool *done) {
    co_await std::move(task);
    *done = true;
}

class HomeStateTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    // No QML engine creates the state here, so componentComplete is called by hand to start the
    // loads. The caller owns the result and can destroy it early, as the category opening test
    // does.
    std::unique_ptr<HomeScreenState> open() {
        auto state = std::make_unique<HomeScreenState>();
        state->componentComplete();
        return state;
    }
    // True once nothing is loading, whether the sections succeeded or failed. A test that needs
    // content must therefore check for Ready as well. The categories have no status among these,
    // only a loading flag.
    static bool settled(const HomeScreenState &s) {
        using enum LoadState::Value;
        return s.articlesStatus() != Loading && s.gamesStatus() != Loading &&
               s.gameReviewsStatus() != Loading && s.hardwareReviewsStatus() != Loading &&
               s.eventsStatus() != Loading && !s.categoriesLoading();
    }
    /// The paths asked since the log was cleared, one entry a request.
    QStringList paths() const {
        // Repeated paths are kept, since tests check how many times a route was asked and not just
        // whether it was.
        QStringList list;
        for (const SiteRequest &r : site->requests())
            list.append(r.path);
        return list;
    }
};

TEST_F(HomeStateTest, TheLoadsLeaveTogetherAtCreationAndAgainOnRefresh) {
    // Every reply waits, so that all requests must have left before the first one comes back.
    for (const QString &path : {kPosts, kGames, kReviews, kEvents, kCategories})
        site->script("GET", path, SiteReply::json(QJsonArray()).withDelay(700));
    // The profile's read is the notifications badge's count, which follows the page's loads.
    // The posts twice, the latest and the front page's sticky ones; the reviews once for both rails.
    const QStringList expected{kPosts, kPosts, kGames, kReviews, kEvents, kCategories, kMobile + "/profile"};
    auto state = open();
    ASSERT_TRUE(waitUntil([&] { return paths().size() >= expected.size(); }));
    // The order in which the requests leave is not part of the contract, so both lists are sorted
    // before they are compared. Equality still checks the number of each: kPosts must be there
    // exactly twice.
    QStringList sorted = paths();
    sorted.sort();
    QStringList wanted = expected;
    wanted.sort();
    EXPECT_EQ(sorted, wanted);
    // The first loads must be over before the log is cleared, or their requests and replies would
    // mix with those of the refresh.
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));

    // The refresh: the same requests, and it completes once the five content loads have settled,
    // without waiting for the categories.
    site->clearRequests();
    // Drops the 700 ms replies of the creation, so that only the two held routes below keep the
    // refresh waiting.
    site->clearScripts();
    // The test and the scripted reply share the hold. The reply stays on its way until release is
    // called, which makes the order of arrival certain without relying on delays.
    auto events = std::make_shared<SiteHold>();
    auto categories = std::make_shared<SiteHold>();
    site->script("GET", kEvents, SiteReply::json(QJsonObject{{"events", QJsonArray()}}).heldBy(events));
    site->script("GET", kCategories, SiteReply::json(QJsonArray()).heldBy(categories));
    QSignalSpy started(state.get(), &HomeScreenState::loadsStarted);
    bool done = false;
    // The coroutine runs up to its first wait before this call returns. The signal, the Loading
    // status and the categories flag can thus be checked right after it, before any reply is
    // handled.
    markDone(state->reload(), &done);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(state->articlesStatus(), LoadState::Loading);
    EXPECT_TRUE(state->categoriesLoading());
    ASSERT_TRUE(waitUntil([&] { return state->articlesStatus() == LoadState::Ready; }));
    EXPECT_FALSE(done); // the agenda is still on its way
    events->release();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(state->eventsStatus(), LoadState::Ready);
    EXPECT_TRUE(state->categoriesLoading());
    // The list from the creation is used again, profile read included, so the badge's count must
    // also be asked once more on a refresh.
    sorted = paths();
    sorted.sort();
    EXPECT_EQ(sorted, wanted);
    categories->release();
    ASSERT_TRUE(waitUntil([&] { return !state->categoriesLoading(); }));
}

TEST_F(HomeStateTest, AReplyOfAReplacedLoadIsDropped) {
    // The first load's two lists are held; the reload's come back at once.
    auto firstLoad = std::make_shared<SiteHold>();
    // One load asks for the posts twice, so two held replies serve the first load and the two
    // after them serve the reload. Ids 500 to 502 mark the old lists, 1 to 7 the new ones.
    for (int i = 0; i < 2; ++i)
        site->scriptOnce("GET", kPosts, SiteReply::json(posts(3, 500)).heldBy(firstLoad));
    for (int i = 0; i < 2; ++i)
        site->scriptOnce("GET", kPosts, SiteReply::json(posts(7)));
    auto state = open();
    // Both held replies must be taken before the reload starts. Otherwise the reload would take
    // one of them and wait on a hold that is released only after it is done.
    ASSERT_TRUE(waitUntil([&] { return site->requestsTo(kPosts).size() == 2; }));
    bool done = false;
    markDone(state->reload(), &done);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    firstLoad->release();
    spinFor(1200); // the first, slow reply has come back meanwhile
    // Both lists of the reload carry ids 1 to 7, yet the count is 7, so an article present in both
    // counts once. Had the old reply been applied, ids from 500 would show up here.
    EXPECT_EQ(state->articleCount(), 7);
    EXPECT_EQ(state->heroItems()->articles().first().id, 1);
}

TEST_F(HomeStateTest, EachSectionFailsOnItsOwn) {
    // Each case pairs the one route that fails with the result expected from the sections it
    // feeds.
    struct Case {
        QString path;
        std::function<bool(const HomeScreenState &)> failed;
    } cases[] = {
        {kGames,
         [](const HomeScreenState &s) {
             // Both game lists are fed by the same route, so a single failure leaves the two of
             // them empty.
             return s.gamesStatus() == LoadState::Failed && s.popularGames()->count() == 0 &&
                    s.upcomingReleases()->count() == 0;
         }},
        // A failing review route falls back on the review category's posts: both rails still list.
        {kReviews,
         [](const HomeScreenState &s) {
             return s.gameReviewsStatus() == LoadState::Ready &&
                    s.hardwareReviewsStatus() == LoadState::Ready;
         }},
        {kEvents, [](const HomeScreenState &s) { return s.eventsStatus() == LoadState::Failed; }},
        {kCategories, [](const HomeScreenState &s) { return s.categories()->noCategories(); }},
        {kPosts,
         [](const HomeScreenState &s) {
             // The text is built from the status code, and the server's own "Erreur interne." does
             // not appear in it. A 500 is no matter of access, so signing in must not be offered.
             return s.articlesStatus() == LoadState::Failed &&
                    s.articlesError() ==
                        QStringLiteral("Le site est indisponible (500). Réessayez plus tard.") &&
                    !s.articlesFailure()->signInRequired();
         }},
    };
    for (const Case &c : cases) {
        // Scripts stay in force until cleared, so without this the routes of the former cases
        // would go on failing too.
        site->clearScripts();
        site->script("GET", c.path, SiteReply::wpError(500, "boom", "Erreur interne."));
        auto state = open();
        ASSERT_TRUE(waitUntil([&] { return settled(*state); })) << c.path.toStdString();
        EXPECT_TRUE(c.failed(*state)) << c.path.toStdString();
        // The others go on.
        if (c.path != kPosts) {
            EXPECT_EQ(state->articlesStatus(), LoadState::Ready) << c.path.toStdString();
        }
        if (c.path != kEvents) {
            EXPECT_EQ(state->eventsStatus(), LoadState::Ready) << c.path.toStdString();
        }
    }
}

TEST_F(HomeStateTest, ASiteClosedToGuestsAsksToSignInThenLoadsForTheMember) {
    closeRestToGuests(*site);
    auto state = open();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    // The failure objects are fetched once and read again after the sign-in. The state must keep
    // the same objects and update them in place, as a replaced one would leave these pointers
    // stale.
    const QList<std::pair<const char *, LoadFailure *>> sections{
        {"articles", state->articlesFailure()},
        {"games", state->gamesFailure()},
        {"game reviews", state->gameReviewsFailure()},
        {"hardware reviews", state->hardwareReviewsFailure()},
        {"events", state->eventsFailure()},
    };
    for (const auto &[what, failure] : sections) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(failure->failed());
        EXPECT_TRUE(failure->signInRequired());
        EXPECT_EQ(failure->text(), "Connectez-vous pour lire ce contenu.");
    }
    EXPECT_EQ(state->gameReviewsStatus(), LoadState::Failed) << "no silent empty rail";
    EXPECT_EQ(state->articlesError(), "Connectez-vous pour lire ce contenu.");

    // The sign-in reloads the page once, for the member.
    site->clearRequests();
    // Nothing is called on the page itself: it has to notice the new member through the shared
    // session and reload on its own.
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    // Settled alone is already true here, since the failed sections are not loading, and it could
    // pass before the reload has begun. Asking for Ready as well makes the wait last until the
    // member's content is in.
    ASSERT_TRUE(waitUntil([&] { return settled(*state) && state->articlesStatus() == LoadState::Ready; }));
    for (const auto &[what, failure] : sections) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(failure->failed());
    }
    EXPECT_EQ(state->eventsStatus(), LoadState::Ready);
    EXPECT_EQ(state->gameReviewsStatus(), LoadState::Ready);
    // One reload for the five sections that waited, not one each.
    EXPECT_EQ(paths().count(kGames), 1);
    EXPECT_EQ(paths().count(kEvents), 1);
}

TEST_F(HomeStateTest, TheHeroTakesFiveAndTheGridAtMostEighteen) {
    // The hero is filled first, then the grid up to 18. With 30 posts, ids 1 to 5 go to the hero
    // and 6 to 23 to the grid; the other 7 are in neither list but still count in articleCount.
    struct Case {
        int count;
        int hero;
        int grid;
    } cases[] = {{5, 5, 0}, {6, 5, 1}, {30, 5, 18}, {0, 0, 0}};
    for (const Case &c : cases) {
        site->script("GET", kPosts, SiteReply::json(posts(c.count)));
        auto state = open();
        ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
        EXPECT_EQ(state->articleCount(), c.count);
        EXPECT_EQ(state->heroItems()->count(), c.hero) << c.count;
        EXPECT_EQ(state->gridItems()->count(), c.grid) << c.count;
        // An empty grid has no first or last article to read, so the ids are checked only when it
        // has some.
        if (c.grid > 0) {
            EXPECT_EQ(state->gridItems()->articles().first().id, 6);
            EXPECT_EQ(state->gridItems()->articles().last().id, 5 + c.grid);
        }
    }
}

TEST_F(HomeStateTest, PopularGamesAndUpcomingReleases) {
    // All dates are relative to the current day, because the page compares releases with today and
    // fixed dates would expire.
    const QDate today = QDate::currentDate();
    auto iso = [&](int days) { return today.addDays(days).toString(QStringLiteral("yyyy-MM-dd")); };
    // Game 100 + i comes out in 60 - 4 * i days: 100 in 60 days, 104 in 44 and 112 in 12. The
    // order received is thus the reverse of the release order, which tells the popular row apart
    // from the sorted releases.
    QJsonArray games;
    // Thirteen upcoming games, given latest first, in the shapes the site mixes.
    for (int i = 0; i < 13; ++i)
        games.append(game(100 + i, iso(60 - 4 * i)));
    games.append(game(200, iso(0)));                                                   // today: kept
    games.append(game(201, iso(-1)));                                                  // yesterday
    games.append(game(202, QStringLiteral("TBA")));                                    // not a date
    games.append(game(203, QStringLiteral(" N/A ")));                                  // none
    games.append(game(204, today.addDays(10).toString(QStringLiteral("yyyy/MM/dd")))); // not read
    games.append(game(205, today.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))));
    games.append(game(206, iso(2) + QStringLiteral(" 18:00:00")));
    site->script("GET", kGames, SiteReply::json(QJsonObject{{"games", games}}));
    auto state = open();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));

    // The popular row: the first 8 in the order received.
    ASSERT_EQ(state->popularGames()->count(), 8);
    EXPECT_EQ(state->popularGames()->games().first().id, 100);
    EXPECT_EQ(state->popularGames()->games().last().id, 107);

    // The releases: today, tomorrow (dd/MM/yyyy), in two days (date and time), then the 9 earliest
    // of the thirteen; earliest first.
    QList<qint64> ids;
    for (const Game &g : state->upcomingReleases()->games())
        ids.append(g.id);
    // The list stops at 12 rows. After 200, 205 and 206 come 112 (in 12 days) down to 104 (in 44
    // days); 100 to 103, due in 48 to 60 days, no longer fit. Games 201 to 204 are left out as
    // past or without a date that can be read.
    const QList<qint64> wanted{200, 205, 206, 112, 111, 110, 109, 108, 107, 106, 105, 104};
    EXPECT_EQ(ids, wanted);
    // Row 1 is game 205, due tomorrow. Its label uses the day/month/year form.
    EXPECT_EQ(state->upcomingReleases()
                  ->data(state->upcomingReleases()->index(1), HomeGamesModel::ReleaseLabelRole)
                  .toString(),
              today.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
}

TEST_F(HomeStateTest, AReloadAppliesTheGamesByDifference) {
    const QDate today = QDate::currentDate();
    // Both games are always in the future, in 10 and 20 days, so they appear in both lists and in
    // the same order. Only the second name changes between two replies.
    auto gamesReply = [&](const QString &secondName, int delayMs) {
        QJsonObject second = game(101, today.addDays(20).toString(QStringLiteral("yyyy-MM-dd")));
        second["name"] = secondName;
        const QJsonArray games{game(100, today.addDays(10).toString(QStringLiteral("yyyy-MM-dd"))), second};
        return SiteReply::json(QJsonObject{{"games", games}}).withDelay(delayMs);
    };
    site->script("GET", kGames, gamesReply(QStringLiteral("Jeu 101"), 0));
    auto state = open();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    ASSERT_EQ(state->popularGames()->count(), 2);
    ASSERT_EQ(state->upcomingReleases()->count(), 2);

    // Records how a model announces its changes. It is attached after the first load, so that
    // load's insertions are not counted. In Fatal mode the tester aborts the run when a model
    // breaks the rules of QAbstractItemModel, for example with signals that do not match its rows.
    struct Watch {
        explicit Watch(HomeGamesModel *model)
            : tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal),
              reset(model, &QAbstractItemModel::modelReset), removed(model, &QAbstractItemModel::rowsRemoved),
              inserted(model, &QAbstractItemModel::rowsInserted),
              changed(model, &QAbstractItemModel::dataChanged) {}
        QAbstractItemModelTester tester;
        QSignalSpy reset, removed, inserted, changed;
    };
    Watch popular(state->popularGames());
    Watch upcoming(state->upcomingReleases());

    // The second game renamed: while the games load again the rows stay, then only that row changes.
    site->clearScripts();
    // The 400 ms leave time to see the Loading status with the old rows still in place.
    site->script("GET", kGames, gamesReply(QStringLiteral("Jeu 101, édition complète"), 400));
    bool done = false;
    markDone(state->reload(), &done);
    EXPECT_EQ(state->gamesStatus(), LoadState::Loading);
    EXPECT_EQ(state->popularGames()->count(), 2);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(state->gamesStatus(), LoadState::Ready);
    // Clearing and refilling the model would end with the same rows but fail here. The single
    // change must be on row 1, where game 101 stands in both lists: second received and second to
    // come out.
    for (Watch *watch : {&popular, &upcoming}) {
        EXPECT_EQ(watch->reset.size(), 0);
        EXPECT_EQ(watch->removed.size(), 0);
        EXPECT_EQ(watch->inserted.size(), 0);
        ASSERT_EQ(watch->changed.size(), 1);
        EXPECT_EQ(watch->changed[0][0].value<QModelIndex>().row(), 1);
    }
    EXPECT_EQ(state->popularGames()->games().last().name, "Jeu 101, édition complète");
}

TEST_F(HomeStateTest, TheDrawerSearchIsTrimmedAndLowerCased) {
    // The replies cover a count given as a number, one given as text and one that is absent. They
    // must read as 4, 7 and 0.
    site->script("GET", kCategories,
                 SiteReply::json(QJsonArray{
                     QJsonObject{{"id", 1}, {"name", "Actus"}, {"count", 4}},
                     QJsonObject{{"id", 2}, {"name", "Critiques jeux"}, {"count", 3}},
                     QJsonObject{{"id", 3}, {"name", "Actualités"}, {"count", "7"}},
                     QJsonObject{{"id", 4}, {"name", "Été"}},
                 }));
    auto state = open();
    ASSERT_TRUE(waitUntil([&] { return !state->categoriesLoading(); }));
    HomeCategoriesModel *model = state->categories();
    auto labels = [&] {
        QStringList list;
        for (int i = 0; i < model->rowCount(); ++i)
            list.append(model->data(model->index(i), HomeCategoriesModel::LabelRole).toString());
        return list;
    };
    // The reviews category leads although its count is only 3. The others follow by falling count:
    // 7, 4, then 0 for the one without a count. Labels are shown in capitals, accents included.
    EXPECT_EQ(labels(), (QStringList{"CRITIQUES JEUX", "ACTUALITÉS", "ACTUS", "ÉTÉ"}));
    EXPECT_EQ(model->data(model->index(3), HomeCategoriesModel::CountTextRole).toString(), "0");
    EXPECT_EQ(model->data(model->index(1), HomeCategoriesModel::CountTextRole).toString(), "7");
    // The search becomes "actu" and matches inside names whatever their case, which keeps two of
    // the four categories.
    state->setCategorySearch(QStringLiteral("  ACTU "));
    EXPECT_EQ(labels(), (QStringList{"ACTUALITÉS", "ACTUS"}));
    // Trimming leaves nothing to search for, and an empty search lists everything again.
    state->setCategorySearch(QStringLiteral("   "));
    EXPECT_EQ(model->count(), 4);
    state->setCategorySearch(QStringLiteral("e"));
    EXPECT_EQ(labels(), (QStringList{"CRITIQUES JEUX"})); // é is not e
    state->setCategorySearch(QStringLiteral("zzz"));
    // A search without a match empties the rows, but noCategories stays false: it speaks of the
    // categories loaded, not of those the search lets through.
    EXPECT_EQ(model->count(), 0);
    EXPECT_FALSE(model->noCategories());
}

TEST_F(HomeStateTest, AnEventOpensOnlyAsAWebPage) {
    RecordingUrlLauncher launcher;
    // From here the page's links go to the recorder, which only notes them, instead of to the
    // system's browser.
    UrlLauncher::setInstance(&launcher);
    QJsonArray events;
    // Only the first and fifth links are web addresses, and the first one also needs its spaces
    // trimmed. The others are a script, a local file, an empty link and an application scheme.
    const QStringList links{
        "  https://zentrovia.local/agenda/1/ ", "javascript:alert(1)", "file:///etc/passwd", "",
        "http://zentrovia.local/agenda/2/",     "zentrovia://invite/x"};
    for (int i = 0; i < links.size(); ++i)
        events.append(QJsonObject{{"id", i + 1}, {"title", "Évènement"}, {"permalink", links[i]}});
    site->script("GET", kEvents, SiteReply::json(QJsonObject{{"events", events}}));
    auto state = open();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    // An event whose link cannot be opened is still listed, so the row numbers match the positions
    // in links.
    ASSERT_EQ(state->events()->count(), links.size());
    for (int i = 0; i < links.size(); ++i)
        state->openEvent(i);
    // A row past the end must be ignored without a launch.
    state->openEvent(99);
    ASSERT_EQ(launcher.launched.size(), 2);
    EXPECT_EQ(launcher.launched[0].scheme(), "http"); // the local-development origin, remapped
    EXPECT_EQ(launcher.launched[0].path(), "/agenda/1/");
    EXPECT_EQ(launcher.launched[1].path(), "/agenda/2/");
    // The recorder is a local variable, so the shared pointer is cleared before it goes out of
    // scope.
    UrlLauncher::setInstance(nullptr);
}

TEST_F(HomeStateTest, ACategoryOpensAfterOneTurnOfTheLoopIfTheHomePageIsStillThere) {
    QSignalSpy pushes(&AppNavigator::instance(), &AppNavigator::pushRequested);
    auto state = open();
    // Its loads end here: a review load failing at the end of the test, on the site that closes,
    // would fall back to the categories and their posts on the next test's site.
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    state->openCategoryArticles(30, QStringLiteral("Actus"));
    EXPECT_EQ(pushes.size(), 0); // not at once: the drawer closes first
    ASSERT_TRUE(waitUntil([&] { return pushes.size() == 1; }));
    auto *request = pushes[0][0].value<NavigationRequest *>();
    EXPECT_EQ(request->page(),
              AppNavigator::page(QStringLiteral("News"), QStringLiteral("CategoryArticlesScreen")));
    EXPECT_EQ(request->properties().value("categoryId").toInt(), 30);
    EXPECT_EQ(request->properties().value("categoryName").toString(), "Actus");
    request->finish();

    // The push waits for the next turn of the loop, and the page is destroyed before that turn
    // comes. The spin below gives the loop its chance, and the count must stay at the single push
    // made above.
    state->openCategoryArticles(31, QStringLiteral("Critiques"));
    state.reset(); // the home page closed in the meantime
    spinFor(100);
    EXPECT_EQ(pushes.size(), 1);
}

// The states of these tests live on the stack. Their properties are set before componentComplete,
// because that call starts the load which uses them.
class CategoryListTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
};

TEST_F(CategoryListTest, CategoryZeroSendsNoFilterAndAFailureNamesTheCategory) {
    for (const int id : {0, 7}) {
        site->clearRequests();
        CategoryArticlesState state;
        state.setCategoryId(id);
        state.setCategoryName(QStringLiteral("Critiques"));
        state.componentComplete();
        ASSERT_TRUE(waitUntil([&] { return state.status() == LoadState::Ready; }));
        const QList<SiteRequest> asked = site->requestsTo(kPosts);
        // Unlike the home page, this list asks for its posts with a single request.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].queryValue("per_page"), "20");
        EXPECT_EQ(asked[0].queryValue("categories"), id == 0 ? QString() : QStringLiteral("7"));
        // queryValue gives an empty text both for an absent item and for an empty one. This check
        // makes sure that category 0 leaves the filter out of the query altogether.
        EXPECT_EQ(asked[0].query.hasQueryItem("categories"), id != 0);
    }
    site->script("GET", kPosts, SiteReply::wpError(500, "boom", "Erreur interne."));
    CategoryArticlesState failing;
    // The name is used only for display: it heads the failure text, and the reason follows on a
    // second line.
    failing.setCategoryName(QStringLiteral("Bons plans"));
    failing.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return failing.status() == LoadState::Failed; }));
    EXPECT_EQ(failing.failureText(),
              "Impossible de charger Bons plans.\nLe site est indisponible (500). Réessayez plus tard.");
    EXPECT_FALSE(failing.failure()->signInRequired());
}

TEST_F(CategoryListTest, CategoryAndLatestNewsClosedToGuestsAskToSignInThenLoad) {
    closeRestToGuests(*site);
    CategoryArticlesState category;
    category.setCategoryName(QStringLiteral("Rétro"));
    category.componentComplete();
    LatestNewsState latest;
    latest.componentComplete();
    // The latest news are awaited through their loading flag and error text. The error is part of
    // the condition because not loading would not, on its own, show that the load has failed.
    ASSERT_TRUE(waitUntil([&] {
        return category.status() == LoadState::Failed && !latest.loading() && !latest.error().isEmpty();
    }));
    EXPECT_EQ(category.failureText(), "Impossible de charger Rétro.\nConnectez-vous pour lire ce contenu.");
    EXPECT_EQ(latest.error(), "Connectez-vous pour lire ce contenu.");
    for (LoadFailure *failure : {category.failure(), latest.failure()})
        EXPECT_TRUE(failure->signInRequired());

    // Both lists watch the same session, so this one sign-in must make each of them reload without
    // any call from here.
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    ASSERT_TRUE(
        waitUntil([&] { return category.status() == LoadState::Ready && latest.items()->count() > 0; }));
    EXPECT_FALSE(category.failure()->failed());
    EXPECT_FALSE(latest.failure()->failed());
    EXPECT_EQ(latest.error(), "");
}

class LatestNewsTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    // Covers the first load and a further page alike, and says nothing of success: a failed load
    // is idle too.
    static bool idle(const LatestNewsState &s) { return !s.loading() && !s.loadingMore(); }
};

TEST_F(LatestNewsTest, PagesOfTwentyUntilAShortOne) {
    struct Case {
        QList<int> pages; ///< sizes of the pages served, in order
        int presses;      ///< "Charger plus" pressed this many times
        int shown;
        bool hasMore;
    } cases[] = {
        {{7}, 0, 7, false},      // a short first page: the end mark at once
        {{20, 0}, 1, 20, false}, // 20, then nothing: the end mark replaces the button
        {{0}, 0, 0, false},      // empty: the heading, then the end mark
        {{20, 20, 5}, 2, 45, false}, {{20}, 0, 20, true},
    };
    // A full page of 20 leaves hasMore true, as it cannot tell whether anything follows. With 20,
    // 20 and 5, the two presses bring 45 articles and the short page ends the list; with 20 alone,
    // the button stays.
    for (const Case &c : cases) {
        site->clearScripts();
        site->clearRequests();
        // Ids run on from page to page, as in 1 to 20, 21 to 40 and 41 to 45. Repeated ids would
        // be dropped by the list and make the totals fall short.
        int first = 1;
        for (int size : c.pages) {
            site->scriptOnce("GET", kPosts, SiteReply::json(posts(size, first)));
            first += size;
        }
        LatestNewsState state;
        state.componentComplete();
        ASSERT_TRUE(waitUntil([&] { return idle(state); }));
        for (int i = 0; i < c.presses; ++i) {
            state.loadMore();
            // The flag must be up as soon as loadMore returns. Otherwise the wait below could see
            // the state as idle before the page has even been asked for.
            EXPECT_TRUE(state.loadingMore());
            ASSERT_TRUE(waitUntil([&] { return idle(state); }));
        }
        EXPECT_EQ(state.items()->count(), c.shown) << c.pages.size();
        EXPECT_EQ(state.hasMore(), c.hasMore) << c.pages.size();
        EXPECT_EQ(state.error(), "");
        const QList<SiteRequest> asked = site->requestsTo(kPosts);
        // Request i must ask for page i + 1, so pages are asked in order with none skipped or
        // repeated.
        for (int i = 0; i < asked.size(); ++i)
            EXPECT_EQ(asked[i].queryValue("page"), QString::number(i + 1));
    }
}

TEST_F(LatestNewsTest, APostPublishedBetweenTwoPagesIsNotShownTwice) {
    // A new post moves every later page down by one: the last post of page 1 opens page 2.
    site->scriptOnce("GET", kPosts, SiteReply::json(posts(20, 1)));
    // This page holds ids 20 to 39, and id 20 is already on screen from page 1. Of the 40 articles
    // received, 39 are different.
    site->scriptOnce("GET", kPosts, SiteReply::json(posts(20, 20)));
    LatestNewsState state;
    state.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    state.loadMore();
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    EXPECT_EQ(state.items()->count(), 39);
    // The row count alone would also be 39 if a wrong article had been dropped and the repeated
    // one kept. Counting distinct ids rules that out.
    QSet<qint64> ids;
    for (const Article &article : state.items()->articles())
        ids.insert(article.id);
    EXPECT_EQ(ids.size(), 39);
}

TEST_F(LatestNewsTest, AFailedFirstLoadShowsItsErrorAndRetries) {
    site->scriptOnce("GET", kPosts, SiteReply::wpError(500, "boom", "Erreur interne."));
    LatestNewsState state;
    state.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    EXPECT_EQ(state.error(), "Le site est indisponible (500). Réessayez plus tard.");
    // The single error reply is used up, so the retry gets the articles the test site serves by
    // itself. The old error must vanish at once, while the new load is still running.
    state.reload();
    EXPECT_TRUE(state.loading());
    EXPECT_EQ(state.error(), "");
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    EXPECT_GT(state.items()->count(), 0);
    EXPECT_EQ(state.error(), "");
}

TEST_F(LatestNewsTest, AFurtherPageOvertakenByAReloadIsDropped) {
    // The three replies are meant for the first page, the further page and the reload, in that
    // order. Their ids start at 1, 100 and 500, so the list shows which of them were applied.
    site->scriptOnce("GET", kPosts, SiteReply::json(posts(20)));
    auto furtherPage = std::make_shared<SiteHold>();
    site->scriptOnce("GET", kPosts, SiteReply::json(posts(20, 100)).heldBy(furtherPage));
    site->scriptOnce("GET", kPosts, SiteReply::json(posts(3, 500)));
    LatestNewsState state;
    state.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    state.loadMore();
    // The further page's request must have taken the held reply before the reload leaves, or the
    // reload would take it in its place.
    ASSERT_TRUE(waitUntil([&] { return site->requestsTo(kPosts).size() == 2; }));
    state.reload(); // not held back by the page on its way
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    furtherPage->release();
    spinFor(1200); // the old page has come back meanwhile
    // Had the late page been added, there would be 23 articles. Its 20 posts must not turn hasMore
    // back on either, as the reload's 3 make a short page.
    EXPECT_EQ(state.items()->count(), 3);
    EXPECT_EQ(state.items()->articles().first().id, 500);
    EXPECT_FALSE(state.hasMore());
}

TEST_F(LatestNewsTest, AFailedReloadOverArticlesKeepsTheirPageCounter) {
    // In order: a full first page, an error for the reload, then ids 21 to 40 for the second page.
    site->scriptOnce("GET", kPosts, SiteReply::json(posts(20)));
    site->scriptOnce("GET", kPosts, SiteReply::wpError(500, "boom", "Erreur interne."));
    site->scriptOnce("GET", kPosts, SiteReply::json(posts(20, 21)));
    LatestNewsState state;
    state.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    state.reload();
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    EXPECT_EQ(state.items()->count(), 20); // kept on screen
    // With articles on screen, a failed reload does not show its error in their place. The same
    // failure on an empty list does set the text, as the retry test checks.
    EXPECT_EQ(state.error(), "");
    EXPECT_TRUE(state.hasMore());
    // The articles kept are still those of page 1, so page 2 comes next. A counter sent back to 1
    // by the failed reload would ask again for articles already shown.
    EXPECT_EQ(state.nextPage(), 2);
    state.loadMore();
    ASSERT_TRUE(waitUntil([&] { return idle(state); }));
    EXPECT_EQ(site->requestsTo(kPosts).last().queryValue("page"), "2");
    EXPECT_EQ(state.items()->count(), 40);
    // Position 20 is the first article after the kept page, so id 21 shows that the new page was
    // added behind it without a gap.
    EXPECT_EQ(state.items()->articles()[20].id, 21);
}

} // namespace
