#include "community/community_feed_state.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/recording_url_launcher.h"
#include "widgets/app_navigator.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using SiteRoutePrefix::kCommunity;
const QString kFeed = kCommunity + QStringLiteral("/feed");

class CommunityFeedTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    /// A feed state as the page makes it: created, then complete (its first fetch starts).
    std::unique_ptr<CommunityFeedState> makeState() {
        // The model tester is attached before componentComplete() starts the first fetch, so it
        // also checks the model changes that this fetch causes. Its Fatal mode aborts the run at
        // the first broken model rule. The fixture owns the tester and the caller owns the state.
        auto state = std::make_unique<CommunityFeedState>();
        tester = std::make_unique<QAbstractItemModelTester>(
            state->posts(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        state->componentComplete();
        return state;
    }
    // Ready, Empty and Failed all count as settled. Call it only once a load is under way: on a
    // state that has already settled it returns at once and proves nothing about the next fetch.
    static bool settled(const CommunityFeedState &state) {
        return waitUntil([&] { return state.status() != LoadState::Loading; });
    }
    // Counts requests that have reached the site, answered or not, so a held fetch is already
    // included.
    int feedFetches() const { return int(site->requestsTo(kFeed).size()); }

    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(CommunityFeedTest, TheFourStatesFollowTheReply) {
    struct Case {
        SiteReply reply;
        LoadState::Value status;
        int posts;
        const char *error;
    };
    // An object without a usable items array is an empty feed, while a bare array at the root is a
    // format error. Entries that are not objects are dropped: of {"id": 1}, 2 and {"id": 3}, two
    // posts remain. On an HTTP error the JSON message is shown if there is one; the HTML body of
    // the 500 gives way to a general text with the status code.
    const Case cases[] = {
        {SiteReply::rawJson(R"({"items": []})"), LoadState::Empty, 0, ""},
        {SiteReply::rawJson(R"({"page": 1})"), LoadState::Empty, 0, ""},
        {SiteReply::rawJson(R"({"items": "aucun"})"), LoadState::Empty, 0, ""},
        {SiteReply::rawJson(R"({"items": [{"id": 1}, 2, {"id": 3}]})"), LoadState::Ready, 2, ""},
        {SiteReply::rawJson(R"([{"id": 1}])"), LoadState::Failed, 0, "Erreur feed: Format feed invalide."},
        {SiteReply::rawJson(R"({"message": "Maintenance en cours."})", 503), LoadState::Failed, 0,
         "Erreur feed: Maintenance en cours."},
        {SiteReply::html("<p>Oups</p>", 500), LoadState::Failed, 0,
         "Erreur feed: Le site est indisponible (500). Réessayez plus tard."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.body.toStdString());
        site->script("GET", kFeed, c.reply);
        auto state = makeState();
        // componentComplete() has to set Loading before it returns, or settled() below would pass
        // without waiting.
        EXPECT_EQ(state->status(), LoadState::Loading);
        ASSERT_TRUE(settled(*state));
        EXPECT_EQ(state->status(), c.status);
        EXPECT_EQ(state->posts()->rowCount(), c.posts);
        EXPECT_EQ(state->errorText(), QString(c.error));
        state.reset();
        tester.reset();
    }
}

// Signing in must be enough to reload the feed, since the test never calls refresh itself.
TEST_F(CommunityFeedTest, AFeedClosedToGuestsAsksToSignInThenLoads) {
    closeRestToGuests(*site);
    auto state = makeState();
    ASSERT_TRUE(settled(*state));
    EXPECT_EQ(state->status(), LoadState::Failed);
    EXPECT_EQ(state->errorText(), "Erreur feed: Connectez-vous pour lire ce contenu.");
    EXPECT_TRUE(state->failure()->signInRequired());

    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    // Waits for Ready and not through settled(): the state may still be Failed from the guest's
    // fetch, which settled() would accept at once.
    ASSERT_TRUE(waitUntil([&] { return state->status() == LoadState::Ready; }));
    EXPECT_FALSE(state->failure()->failed());
    EXPECT_GT(state->posts()->rowCount(), 0);
}

TEST_F(CommunityFeedTest, OnlyTheNewestRefreshIsShown) {
    auto state = makeState();
    ASSERT_TRUE(settled(*state));
    ASSERT_EQ(state->posts()->rowCount(), 9); // the stand-in's demo feed

    // A slow refresh, overtaken by a quick one: the slow answer, arriving last, changes nothing.
    auto slowReply = std::make_shared<SiteHold>();
    site->script("GET", kFeed, SiteReply::rawJson(R"({"items": [{"id": 1}, {"id": 2}]})").heldBy(slowReply));
    bool slowDone = false;
    // The closure must outlive the coroutine: its captures are read after the first suspension.
    auto slowRefresh = [&]() -> QCoro::Task<> {
        co_await state->refresh();
        slowDone = true;
    };
    auto slow = slowRefresh();
    // The second fetch must have reached the site before the script is replaced, so that it takes
    // the held two-post reply and the third fetch takes the one-post reply.
    ASSERT_TRUE(waitUntil([&] { return feedFetches() == 2; }));
    site->script("GET", kFeed, SiteReply::rawJson(R"({"items": [{"id": 3}]})"));
    EXPECT_EQ(state->status(), LoadState::Loading);
    state->startRefresh();
    ASSERT_TRUE(waitUntil([&] { return state->status() == LoadState::Ready; }));
    EXPECT_EQ(state->posts()->rowCount(), 1);
    slowReply->release();
    // Waiting for slowDone makes sure the late answer has been handled before the count is checked
    // again. It also shows that an overtaken refresh still completes for its caller.
    ASSERT_TRUE(waitUntil([&] { return slowDone; }));
    EXPECT_EQ(state->posts()->rowCount(), 1);

    // A refresh fails as its fetch does; the view shows it.
    site->scriptOnce("GET", kFeed, SiteReply::rawJson("[]"));
    // The awaiting caller gets the bare message, whereas errorText() in the view carries the
    // "Erreur feed: " prefix. The post shown before the failure is cleared too.
    EXPECT_APP_ERROR(runSync(state->refresh()), "Format feed invalide.");
    EXPECT_EQ(state->status(), LoadState::Failed);
    EXPECT_EQ(state->posts()->rowCount(), 0);
}

// No view exists here, so the test plays its part: it counts the sheet requests and reports the
// closing itself through sheetClosed().
TEST_F(CommunityFeedTest, ClosingTheSheetReloadsTheFeedUnlessTheMarkingFailed) {
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(1));
    auto state = makeState();
    ASSERT_TRUE(settled(*state));
    CommunityNotificationsFlow *flow = state->notifications();
    int sheets = 0;
    QObject::connect(flow, &CommunityNotificationsFlow::sheetRequested, [&] { ++sheets; });

    flow->open();
    ASSERT_TRUE(waitUntil([&] { return sheets == 1; }));
    EXPECT_EQ(flow->notifications()->rowCount(), 2);
    EXPECT_EQ(feedFetches(), 1);
    flow->sheetClosed();
    // The flow keeps running until the feed has reloaded, which is why the count and the Ready
    // status can be checked right after it ends.
    ASSERT_TRUE(waitUntil([&] { return !flow->running(); }));
    EXPECT_EQ(feedFetches(), 2);
    EXPECT_EQ(state->status(), LoadState::Ready);

    site->script("POST", kCommunity + "/notifications",
                 SiteReply::json(QJsonObject{{"message", "Non."}}, 403));
    flow->open();
    ASSERT_TRUE(waitUntil([&] { return sheets == 2; }));
    flow->sheetClosed();
    ASSERT_TRUE(waitUntil([&] { return !flow->running(); }));
    // A reload that must not happen cannot be waited for, so the loop runs a while to give it the
    // chance to show up.
    spinFor(200);
    EXPECT_EQ(feedFetches(), 2);
    // Two openings with one GET each, plus two closings with one POST each, the refused one
    // included.
    EXPECT_EQ(site->requestsTo(kCommunity + "/notifications").size(), 4);
}

TEST_F(CommunityFeedTest, APageClosedMidFetchTakesNothingFromIt) {
    site->script("GET", kFeed, SiteReply::rawJson(R"({"items": [{"id": 1}]})").withDelay(400));
    auto state = makeState();
    bool done = false;
    auto refresh = [&]() -> QCoro::Task<> {
        co_await state->refresh();
        done = true;
    };
    // The task runs up to its first suspension within this call, so state is read here, before it
    // is reset below. What is left pending must then finish without the object.
    auto refreshing = refresh();
    tester.reset();
    state.reset();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Runs on past the 400 ms delay, so that late answers arrive with the state gone. The two
    // fetches are the one from componentComplete() and the explicit refresh.
    spinFor(500);
    EXPECT_EQ(feedFetches(), 2);
}

// Opens the feed page in the whole app, with the recording launcher in place before any page
// exists. The state pointer is borrowed from the page and is not owned here.
class CommunityScreenTest : public CommunityFeedTest {
protected:
    void SetUp() override {
        CommunityFeedTest::SetUp();
        UrlLauncher::setInstance(&launcher);
    }
    void TearDown() override {
        // The view goes first, while the launcher and the site it may use still exist. The
        // launcher is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture dies.
        view.reset();
        UrlLauncher::setInstance(nullptr);
        CommunityFeedTest::TearDown();
    }
    void openPage() {
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(900, 700));
        ASSERT_NE(view->root(), nullptr);
        AppNavigator::instance().push(AppNavigator::page("Community", "CommunityScreen"));
        ASSERT_TRUE(QmlView::waitFor([&] { return view->find("CommunityScreen") != nullptr; }));
        state = view->find("CommunityScreen")->property("feedState").value<CommunityFeedState *>();
        ASSERT_NE(state, nullptr);
        // Clicks are aimed at scene coordinates, so the page transition must be over before a test
        // computes any. A failed ASSERT in this helper leaves only the helper, not the test that
        // called it.
        ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    }
    void clickOn(QQuickItem *item) {
        // Aims at the centre of the item: one of 100 by 40 is clicked at its own (50, 20), mapped
        // to the window.
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    RecordingUrlLauncher launcher;
    std::unique_ptr<QmlView> view;
    CommunityFeedState *state = nullptr;
};

TEST_F(CommunityScreenTest, TheViewShowsEachStateAndOnlyTheListPulls) {
    auto firstFeed = std::make_shared<SiteHold>();
    // Only the first fetch gets the empty feed, and it is held so that the spinner can be seen.
    // Later fetches fall back to the site's own feed of 9 posts.
    site->scriptOnce("GET", kFeed, SiteReply::rawJson(R"({"items": []})").heldBy(firstFeed));
    openPage();
    QQuickItem *spinner = view->find("feedSpinner");
    QQuickItem *message = view->find("feedMessage");
    ASSERT_TRUE(spinner && message);
    EXPECT_TRUE(spinner->isVisible());
    firstFeed->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return message->isVisible(); }));
    EXPECT_EQ(message->property("text").toString(), "Aucune publication pour le moment.");
    EXPECT_EQ(view->find("feedList"), nullptr); // no pull-to-refresh around the empty state

    // The composer's publish (a refresh) brings the posts; they are built as they scroll into view.
    state->startRefresh();
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("feedList") != nullptr; }));
    QQuickItem *list = view->find("feedList");
    ASSERT_TRUE(QmlView::waitFor([&] { return list->property("count").toInt() == 9; }));
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(spinner->isVisible());

    // A pull replaces the list by the spinner until the new feed is there.
    auto pulled = std::make_shared<SiteHold>();
    site->scriptOnce("GET", kFeed,
                     SiteReply::rawJson(R"({"items": [{"content_text": "Seul"}]})").heldBy(pulled));
    // Beside the cards, where nothing but the list takes the mouse.
    const QPoint start = list->mapToScene(QPointF(30, 60)).toPoint();
    QTest::mousePress(view->window, Qt::LeftButton, {}, start);
    // Forty moves of 10 pixels, 10 ms apart, make a gradual drag that ends where the button is
    // released, 400 pixels down.
    for (int dy = 10; dy <= 400; dy += 10)
        QTest::mouseMove(view->window, start + QPoint(0, dy), 10);
    QTest::mouseRelease(view->window, Qt::LeftButton, {}, start + QPoint(0, 400), 10);
    ASSERT_TRUE(QmlView::waitFor([&] { return spinner->isVisible(); }));
    EXPECT_EQ(view->find("feedList"), nullptr);
    pulled->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("feedList") != nullptr; }));
    // The list is looked up anew because the earlier pointer belonged to the list that the spinner
    // replaced.
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("feedList")->property("count").toInt() == 1; }));

    // A failure shows its text, and no list.
    site->scriptOnce("GET", kFeed, SiteReply::rawJson("[1]"));
    state->startRefresh();
    ASSERT_TRUE(QmlView::waitFor([&] { return message->isVisible(); }));
    EXPECT_EQ(message->property("text").toString(), "Erreur feed: Format feed invalide.");
    EXPECT_EQ(view->find("feedList"), nullptr);
}

TEST_F(CommunityScreenTest, TheAuthorOpensTheirProfileAndTheVideoItsPage) {
    site->script("GET", kFeed, SiteReply::rawJson(R"({"items": [
        {"author": {"id": "2", "name": "Lucas Moreau", "username": "lucas"},
         "video_url": "https://www.youtube.com/watch?v=M7lc1UVf-VE"}]})"));
    openPage();
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("youtubePreview") != nullptr; }));
    clickOn(view->find("youtubePreview"));
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched[0].host(), "m.youtube.com");
    EXPECT_EQ(launcher.launched[0].toString(), "https://m.youtube.com/watch?v=M7lc1UVf-VE");

    clickOn(view->find("authorName"));
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("PublicProfileScreen") != nullptr; }));
    QQuickItem *profile = view->find("PublicProfileScreen");
    EXPECT_EQ(profile->property("userId").toLongLong(), 2);
    EXPECT_EQ(profile->property("username").toString(), "lucas");
}

} // namespace
