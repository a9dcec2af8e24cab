/*
 * Runs the application's QML shell against a test site and checks what the home page shows while
 * its articles and games load, fail or load again. A test that needs a particular reply scripts it
 * on the site before the request goes out, then opens the page and polls the item tree until the
 * awaited state appears. Items are found by object name, so those names in the QML are part of
 * what these tests rely on. A reply tied to a SiteHold stays pending until it is released, which
 * makes the loading state last long enough to be looked at.
 */
#include "community/community_notifications_flow.h"
#include "content_catalog.h"
#include "news/home/home_screen_state.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "widgets/app_navigator.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kCommunity;
using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;

// A null item counts as not shown, so the result of a lookup can be passed straight in. It follows
// that EXPECT_FALSE(shown(find(...))) passes for an item that does not exist as well as for a
// hidden one.
bool shown(QQuickItem *item) {
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    return item != nullptr;
}

// Holds the site and one application window per test. The base class must set up first because the
// seeding uses its site, and the view comes last so that the QML starts against a site that
// already has its content.
class HomeScreenTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        seedHomeContent(*site);
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(1280, 720));
        ASSERT_NE(view->root(), nullptr);
    }
    // The view goes before the base class tears down, so that no QML object is left to call the
    // site meanwhile.
    void TearDown() override {
        view.reset();
        SiteTest::TearDown();
    }
    // Returns once the page item exists, not once its data has loaded: callers still wait for the
    // state they need. A failed ASSERT in here leaves this helper only, and the test that called
    // it goes on.
    void openHome() {
        AppNavigator::instance().push(
            AppNavigator::page(QStringLiteral("News"), QStringLiteral("HomeScreen")));
        ASSERT_TRUE(QmlView::waitFor([&] { return view->find(QStringLiteral("HomeScreen")) != nullptr; }));
    }
    QQuickItem *find(const char *name) const { return view->find(QString::fromLatin1(name)); }
    QString textOf(const char *name) const {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    std::unique_ptr<QmlView> view;
};

TEST_F(HomeScreenTest, AFailedArticlesLoadReplacesTheWholeBody) {
    site->script("GET", kWp + "/posts", SiteReply::wpError(500, "boom", "Erreur interne."));
    openHome();
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("homeFailure")); }));
    // The page adds its own wording with the status code; the site's "Erreur interne." does not
    // appear in it.
    EXPECT_EQ(textOf("homeFailure"), "Impossible de charger l'accueil.\nLe site est indisponible (500). "
                                     "Réessayez plus tard.");
    // Null and not merely hidden: the list is not created at all while the failure takes the
    // body's place.
    EXPECT_EQ(find("homeList"), nullptr);
    EXPECT_FALSE(shown(find("signInButton"))) << "signing in would change nothing";
}

TEST_F(HomeScreenTest, ASiteClosedToGuestsOffersTheSignInThatOpensTheLoadedPage) {
    closeRestToGuests(*site);
    openHome();
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("homeFailure")); }));
    EXPECT_EQ(textOf("homeFailure"),
              "Impossible de charger l'accueil.\nConnectez-vous pour lire ce contenu.");
    QQuickItem *button = find("signInButton");
    ASSERT_TRUE(shown(button));
    // A click goes to a position, so the page must have stopped moving before the button's centre
    // is worked out.
    ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(view->window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(findOnTop(*view, QStringLiteral("LoginScreen"))); }));

    // Signed in there, the home page under the account page has loaded for the member.
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    // The test calls no refresh itself: the list appearing shows that signing in was enough to
    // make the page load again.
    ASSERT_TRUE(QmlView::waitFor([&] { return find("homeList") != nullptr; }));
    EXPECT_FALSE(shown(find("homeFailure")));
}

TEST_F(HomeScreenTest, FiveArticlesLeaveTheGridToItsTextAndGamesOnTheirWayShowTheirs) {
    QJsonArray five;
    for (int i = 1; i <= 5; ++i) {
        five.append(QJsonObject{{"id", i},
                                {"date", "2025-03-14T10:00:00"},
                                {"title", QJsonObject{{"rendered", QStringLiteral("Article %1").arg(i)}}}});
    }
    site->script("GET", kWp + "/posts", SiteReply::json(five));
    // This hold is not released during the test, so the games request is still pending at each
    // check below. The text shown for the popular games therefore comes from the loading state,
    // not from the empty list in the reply.
    auto games = std::make_shared<SiteHold>();
    site->script("GET", kMobile + "/games",
                 SiteReply::json(QJsonObject{{"games", QJsonArray()}}).heldBy(games));
    openHome();
    ASSERT_TRUE(QmlView::waitFor([&] { return find("homeList") != nullptr; }));
    EXPECT_TRUE(shown(find("noMoreNews")));
    EXPECT_FALSE(shown(find("homeNewsGrid")));
    EXPECT_TRUE(shown(find("noPopularGames"))); // while the games load
    EXPECT_EQ(textOf("noPopularGames"), "Aucun jeu pour le moment.");
    QQuickItem *releases = find("releasesSection");
    ASSERT_NE(releases, nullptr);
    // Only direct children are looked at, so a spinner nested deeper in the section would not
    // count.
    bool spinning = false;
    for (QQuickItem *child : releases->childItems())
        spinning = spinning || (child->objectName() == "sectionSpinner" && child->isVisible());
    EXPECT_TRUE(spinning);
}

// The games models keep their rows through a refresh: the popular row still shows its text until
// the games have answered again.
TEST_F(HomeScreenTest, ARefreshShowsThePopularGamesTextUntilTheGamesAnswerAgain) {
    openHome();
    // The popular row must be filled before the refresh, otherwise the text seen afterwards would
    // prove nothing about rows being kept.
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("popularGames")); }, 8000));
    auto *home = find("HomeScreen")->property("homeState").value<HomeScreenState *>();
    ASSERT_NE(home, nullptr);
    ASSERT_GT(home->popularGames()->count(), 0);

    // The held reply has to be in place before refresh() sends its request, or the seeded games
    // would answer at once.
    auto games = std::make_shared<SiteHold>();
    site->script(
        "GET", kMobile + "/games",
        SiteReply::json(QJsonObject{{"games", QJsonArray{QJsonObject{{"id", 7}, {"name", "Jeu 7"}}}}})
            .heldBy(games));
    home->refresh();
    // Articles and games load separately: the body is back as soon as the articles are ready, with
    // the games still on their way.
    ASSERT_TRUE(
        QmlView::waitFor([&] { return home->articlesStatus() == LoadState::Ready && find("homeList"); }));
    ASSERT_EQ(home->gamesStatus(), LoadState::Loading);
    EXPECT_TRUE(shown(find("noPopularGames")));
    EXPECT_FALSE(shown(find("popularGames")));
    games->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("popularGames")); }, 8000));
    EXPECT_FALSE(shown(find("noPopularGames")));
    // One row, from the single game of the scripted reply: the seeded rows were replaced, not
    // added to.
    EXPECT_EQ(home->popularGames()->count(), 1);
}

TEST_F(HomeScreenTest, ACategoryOfTheDrawerOpensItsListAboveTheHomePage) {
    openHome();
    ASSERT_TRUE(QmlView::waitFor([&] { return find("homeList") != nullptr; }, 8000));
    // Emitting the signal directly needs no pointer position, so it works wherever the button
    // stands at that moment.
    QMetaObject::invokeMethod(find("menuButton"), "clicked");
    QQuickItem *drawer = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] {
        drawer = find("homeDrawer");
        return find("drawerCategories") && shown(find("drawerCategories"));
    }));
    // The spaces and the lower case are deliberate: the search must still match the tile labelled
    // "ACTUS".
    find("categorySearch")->setProperty("text", QStringLiteral(" actus "));
    // The filtered list replaces its rows over the next frames: the tiles shown count.
    QQuickItem *tile = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] {
        const QList<QQuickItem *> tiles =
            visibleItems(view->root()->window()->contentItem(), QStringLiteral("drawerCategory"));
        // The tile stays null unless exactly one is visible, so a row from the unfiltered list is
        // not taken by mistake.
        tile = tiles.size() == 1 ? tiles.first() : nullptr;
        return tile != nullptr;
    }));
    EXPECT_EQ(tile->property("label").toString(), "ACTUS");
    QMetaObject::invokeMethod(tile, "tapped");
    QQuickItem *page = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return (page = find("CategoryArticlesScreen")) != nullptr; }));
    // The tile and the heading show upper case, while the page is handed the name as "Actus".
    EXPECT_EQ(page->property("categoryName").toString(), "Actus");
    EXPECT_EQ(page->property("categoryId").toInt(), 30);
    ASSERT_TRUE(QmlView::waitFor([&] { return textOf("categoryHeading") == QLatin1String("ACTUS"); }));
}

TEST_F(HomeScreenTest, TheBellCountsUnreadNotificationsAndCountsAgainOnceTheyAreRead) {
    // The session cookie has to be set before the page opens, so that the bell finds a signed-in
    // member on its first count.
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(1));
    site->script("GET", kMobile + "/profile",
                 SiteReply::rawJson(R"({"profile": {"unread_notifications": 5}})"));
    openHome();
    QQuickItem *bell = find("notificationsButton");
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->parentItem()->objectName(), QString("homeActions"));
    auto *flow = bell->property("flow").value<CommunityNotificationsFlow *>();
    ASSERT_NE(flow, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return flow->badgeText() == "5"; }));

    // The sheet closed: the notifications are marked read, then the badge counts again.
    site->script("GET", kMobile + "/profile",
                 SiteReply::rawJson(R"({"profile": {"unread_notifications": 0}})"));
    // The reply with 0 is scripted before the sheet opens, so a count made from here on reads 0
    // and the badge must empty.
    flow->open();
    // The search goes through QObjects because Qt Quick popups are not items, which a lookup among
    // QQuickItems would miss.
    ASSERT_TRUE(QmlView::waitFor([&] {
        QObject *sheet = nullptr;
        for (QObject *object : view->root()->findChildren<QObject *>()) {
            if (object->objectName() == QLatin1String("notificationsSheet"))
                sheet = object;
        }
        return sheet && sheet->property("opened").toBool();
    }));
    flow->sheetClosed();
    ASSERT_TRUE(QmlView::waitFor([&] { return !flow->running() && flow->badgeText().isEmpty(); }));
    // Only the last request to this route is checked, so earlier ones to the same route do not
    // matter.
    EXPECT_EQ(site->requestsTo(kCommunity + "/notifications").last().formValue("read_all"), "1");
}

} // namespace
