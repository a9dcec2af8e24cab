/*
 * Runs the application's real QML window against the scripted test site and checks the games
 * screens through their visible items, found by object name. Screens are opened through the
 * navigator, then driven by mouse clicks, invoked signals and scrolling, while the recorded
 * requests show what was loaded. Items appear late and screens move during a transition, so tests
 * wait for an item to show, and for the stacks to be still before clicking by position. The
 * navigator outlives a single test, so each one has to leave it back at its first page.
 */
#include "news/games/game_detail_screen.h"
#include "platform/url_launcher.h"
#include "services/site_route_prefixes.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/recording_url_launcher.h"
#include "widgets/app_navigator.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kMobile;

// Requires the item and its ancestors to be visible and its size to be above zero, so an item laid
// out to nothing counts as not shown. Null skips the loop and gives false, which lets callers pass
// the result of a find directly.
bool shown(QQuickItem *item) {
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->isVisible())
            return false;
    }
    return item && item->width() > 0 && item->height() > 0;
}

// Owns the window and a launcher that records addresses instead of opening them. Their setup and
// teardown order matters, because the application reaches the launcher through a global instance.
class GameScreensTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        // Installed before the QML loads, so the application has the recording launcher from its
        // start.
        UrlLauncher::setInstance(&launcher);
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(1280, 720));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // window that failed to load.
        ASSERT_NE(view->root(), nullptr);
    }
    void TearDown() override {
        // Depth 1 is the application's first page; whatever a test left above it is popped here,
        // while the window still exists.
        while (AppNavigator::instance().depth() > 1) {
            AppNavigator::instance().pop();
            // The condition is never true, so this is simply a pause of 350 ms for the pop to take
            // effect before the depth is read again.
            QmlView::waitFor([] { return false; }, 350);
        }
        view.reset();
        // The launcher is a member and dies with the fixture, so the global instance must let go
        // of it first. The view is already gone by then and can no longer use it.
        UrlLauncher::setInstance(nullptr);
        SiteTest::TearDown();
    }

    /// Opens a game's page and waits for its body.
    QQuickItem *openGame(qint64 id) {
        Game game;
        game.id = id;
        // The coroutine's task is stored, not awaited, so this function can go on and watch the
        // page appear.
        opening = GameDetailScreen::open(game);
        QQuickItem *body = nullptr;
        // These are EXPECT checks because GoogleTest's ASSERT macros need a function returning
        // void. After a failure the returned body may be null.
        EXPECT_TRUE(QmlView::waitFor([&] { return (body = view->find("gameDetailList")) != nullptr; }));
        // The body can be found while its page is still sliding in, when scene positions would be
        // wrong for a click.
        EXPECT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
        return body;
    }
    // Waits for the depth to drop and the transition to end, so that the next find by name does
    // not meet items of the page being closed.
    void closePage() {
        const int depth = AppNavigator::instance().depth();
        AppNavigator::instance().pop();
        ASSERT_TRUE(QmlView::waitFor([&] { return AppNavigator::instance().depth() < depth; }));
        ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    }
    QQuickItem *find(const char *name) const { return view->find(QString::fromLatin1(name)); }
    QStringList askedPages() const {
        QStringList pages;
        for (const SiteRequest &request : site->requestsTo(kMobile + "/games/58/reader-reviews"))
            pages.append(request.queryValue("sort") + ":" + request.queryValue("page"));
        return pages;
    }

    RecordingUrlLauncher launcher;
    std::unique_ptr<QmlView> view;
    QCoro::Task<> opening;
};

TEST_F(GameScreensTest, ADescriptionLinkOpensNothingAndItsWideImageFitsTheCard) {
    openGame(58);
    QQuickItem *description = find("gameDescription");
    QQuickItem *card = find("gameDescriptionCard");
    ASSERT_TRUE(shown(description));
    // The height passes 300 once the picture has loaded, so this waits for the image as well as
    // checking it.
    ASSERT_TRUE(QmlView::waitFor([&] { return description->property("contentHeight").toReal() > 300; }))
        << "the 1600 × 600 picture, scaled to the card";
    // Half a pixel is allowed for rounding here and below. The card keeps 14 px free on the right,
    // and 14 above plus 14 below make the 28 added to the height.
    EXPECT_LE(description->property("contentWidth").toReal(), description->width() + 0.5);
    EXPECT_LE(description->x() + description->width(), card->width() - 14 + 0.5);
    EXPECT_GE(card->height(), description->property("contentHeight").toReal() + 28 - 0.5);

    // Find the link on the first line and click it.
    QPointF link;
    // Probes every 4 px at a height of 8 and stops at the first hit. The stored point lies 2 px
    // further right, inside the link and not on its edge. Its y of 8 keeps it from being null,
    // which is what ends the loop.
    for (int x = 0; x < int(description->width()) && link.isNull(); x += 4) {
        QString at;
        QMetaObject::invokeMethod(description, "linkAt", Q_RETURN_ARG(QString, at), Q_ARG(qreal, x),
                                  Q_ARG(qreal, 8));
        if (!at.isEmpty())
            link = QPointF(x + 2, 8);
    }
    ASSERT_FALSE(link.isNull()) << "no link on the description's first line";
    const QPoint point = description->mapToScene(link).toPoint();
    // A point below the window's edge would never receive the click, and the test would blame the
    // link.
    ASSERT_LT(point.y(), view->window->height());
    // Without this spy an empty launcher list would prove little, since a click that missed the
    // link would leave it empty too.
    QSignalSpy activated(description, SIGNAL(linkActivated(QString)));
    QTest::mouseClick(view->window, Qt::LeftButton, Qt::NoModifier, point);
    spinFor(200);
    ASSERT_EQ(activated.size(), 1) << "the click reached the link";
    EXPECT_EQ(activated.first().first().toString(), "https://exemple.fr/hades-2");
    EXPECT_TRUE(launcher.launched.isEmpty());
    // The first page and the game page, so the link did not open a screen inside the application
    // either.
    EXPECT_EQ(AppNavigator::instance().depth(), 2);
}

TEST_F(GameScreensTest, ThePegiBadgeShowsThePictureOrTheLabelOrNothing) {
    struct Case {
        qint64 game;
        bool badge;
        const char *shownPart; ///< the view of the badge that shows, or nothing
        // Null stands for a part that is a picture, which is then judged by its ready property
        // instead of its text.
        const char *text;
    };
    const Case cases[] = {
        {59, true, "pegiLabel", "PEGI 3"},               // a label only
        {60, true, "pegiImage", nullptr},                // a picture only
        {56, true, "pegiImageFallbackLabel", "PEGI 16"}, // both, the picture failing
        {57, false, nullptr, nullptr},                   // neither
    };
    for (const Case &c : cases) {
        openGame(c.game);
        QQuickItem *badge = find("gamePegiBadge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isVisible(), c.badge) << c.game;
        if (c.shownPart) {
            QQuickItem *part = nullptr;
            // The picture loads or fails in its own time, and the fallback label for game 56
            // appears only after the failure, hence the wait. A text part just has to be shown; a
            // picture must also be ready.
            EXPECT_TRUE(QmlView::waitFor([&] {
                return shown(part = find(c.shownPart)) && (c.text || part->property("ready").toBool());
            })) << c.game;
            if (c.text && part) {
                EXPECT_EQ(part->property("text").toString(), c.text) << c.game;
                // The rating written out stays on the badge's white card, not over the dark cover.
                const QRectF onCard =
                    badge->mapRectFromItem(part, QRectF(0, 0, part->implicitWidth(), part->height()));
                // The rectangle uses the label's implicit width, the room its text needs, so text
                // running out of a narrower item is caught as well.
                EXPECT_GE(onCard.left(), 0) << c.game;
                EXPECT_LE(onCard.right(), badge->width()) << c.game;
            }
            // The part expected for this case is skipped and the others must be hidden. The shield
            // is expected in none of the cases, so it is checked each time a badge shows.
            for (const char *other : {"pegiLabel", "pegiImageFallbackLabel", "pegiShield"}) {
                if (qstrcmp(other, c.shownPart) != 0) {
                    EXPECT_FALSE(shown(find(other))) << c.game << " " << other;
                }
            }
        }
        closePage();
    }
}

TEST_F(GameScreensTest, TheReaderReviewsLoadAsTheListScrollsAndTheMenuReordersThem) {
    openGame(58);
    QQuickItem *button = find("gameAllReviewsButton");
    ASSERT_NE(button, nullptr);
    // Emits the button's signal directly, so the test does not depend on the button being scrolled
    // into view.
    QMetaObject::invokeMethod(button, "clicked");
    QQuickItem *list = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(list = find("reviewsList")); }));
    EXPECT_EQ(find("reviewsTitle")->property("text").toString(), "Avis lecteurs · Hades II");
    EXPECT_EQ(askedPages(), QStringList({"recent:1"}));

    // Down to the end, again and again: pages 2 and 3, then nothing.
    for (int i = 0; i < 8; ++i) {
        // Two rounds are enough to reach page 3. The remaining six check that the end of the last
        // page asks nothing more.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        spinFor(250);
    }
    EXPECT_EQ(askedPages(), QStringList({"recent:1", "recent:2", "recent:3"}));
    EXPECT_EQ(list->property("count").toInt(), 25);
    EXPECT_FALSE(shown(find("reviewsMoreSpinner")));

    // The menu's other order: page 1 of it.
    QMetaObject::invokeMethod(find("sortButton"), "clicked");
    QQuickItem *rating = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(rating = find("sortRating")); }));
    // The menu marks the order in use before another one is picked.
    EXPECT_TRUE(find("sortRecent")->property("checked").toBool());
    QMetaObject::invokeMethod(rating, "triggered");
    ASSERT_TRUE(QmlView::waitFor([&] { return askedPages().size() == 4; }));
    EXPECT_EQ(askedPages().last(), "rating:1");
    // Falls from 25 to 10: the new order replaces the old reviews instead of adding to them.
    ASSERT_TRUE(QmlView::waitFor([&] { return list->property("count").toInt() == 10; }));
}

TEST_F(GameScreensTest, AFailedFirstPageOffersARetry) {
    site->scriptOnce("GET", kMobile + "/games/58/reader-reviews",
                     SiteReply::wpError(503, "down", "Site en maintenance."));
    // Opens the reviews screen directly, with the two properties the game page would pass, so its
    // first request is the one that meets the scripted failure.
    AppNavigator::instance().push(AppNavigator::page("News", "GameReaderReviewsScreen"),
                                  {{"gameId", 58.0}, {"gameName", "Hades II"}});
    QQuickItem *retry = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(retry = find("reviewsRetry")); }));
    EXPECT_TRUE(find("reviewsMessage")->property("text").toString().contains("Site en maintenance."));
    QMetaObject::invokeMethod(retry, "clicked");
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("reviewsList")); }));
    EXPECT_FALSE(shown(find("reviewsRetry")));
}

TEST_F(GameScreensTest, AFirstPageTooShortToScrollIsFollowedByTheNext) {
    // Two reviews with titles alone make cards too short to fill a window 720 px high, so the list
    // cannot be scrolled and the screen itself must ask for page 2.
    QJsonArray two{QJsonObject{{"title", "Un"}}, QJsonObject{{"title", "Deux"}}};
    site->scriptOnce("GET", kMobile + "/games/58/reader-reviews",
                     SiteReply::json(QJsonObject{{"reviews", two}, {"total_pages", 2}}));
    site->scriptOnce("GET", kMobile + "/games/58/reader-reviews",
                     SiteReply::json(QJsonObject{{"reviews", two}, {"total_pages", 2}}));
    AppNavigator::instance().push(AppNavigator::page("News", "GameReaderReviewsScreen"),
                                  {{"gameId", 58.0}, {"gameName", "Hades II"}});
    ASSERT_TRUE(QmlView::waitFor([&] { return askedPages().size() == 2; }));
    QQuickItem *list = find("reviewsList");
    ASSERT_TRUE(QmlView::waitFor([&] { return list->property("count").toInt() == 4; }));
    // Four short reviews may still leave room, so this gives a wrong third request time to appear
    // before the list of pages is compared.
    spinFor(300);
    EXPECT_EQ(askedPages(), QStringList({"recent:1", "recent:2"}));
    EXPECT_FALSE(shown(find("reviewsMoreSpinner")));
}

TEST_F(GameScreensTest, ACardOfTheGamesListOpensItsGame) {
    AppNavigator::instance().push(AppNavigator::page("News", "GamesScreen"));
    QQuickItem *list = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(list = find("gamesList")); }));
    ASSERT_TRUE(QmlView::waitFor([&] { return list->property("count").toInt() == 6; }));
    QQuickItem *name = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(name = find("gameCardName")); }));
    // The click below goes to a scene position, which is reliable only once the page has stopped
    // moving.
    ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    // Several cards carry an item of this name. Checking the text confirms that the click will
    // land on the first game, whose id the request below must carry.
    EXPECT_EQ(name->property("text").toString(), "Hollow Knight: Silksong");
    QTest::mouseClick(view->window, Qt::LeftButton, Qt::NoModifier,
                      name->mapToScene(QPointF(4, 4)).toPoint());
    ASSERT_TRUE(QmlView::waitFor([&] { return find("gameDetailList") != nullptr; }));
    EXPECT_EQ(site->requestsTo(kMobile + "/games/55").size(), 1);
}

} // namespace
