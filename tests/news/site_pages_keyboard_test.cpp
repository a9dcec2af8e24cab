#include "content_catalog.h"
#include "models/game.h"
#include "news/games/game_detail_screen.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/keyboard_reach.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"

#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Every page of the news, the community and the account walked with Tab as a member without a
// pointer would: whatever a pointer can use on the page is on the walk, and every stop has a name.
class SitePagesKeyboardTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        seedHomeContent(*site);
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(1280, 720));
        ASSERT_NE(view->root(), nullptr);
    }
    void TearDown() override {
        while (AppNavigator::instance().depth() > 1) {
            AppNavigator::instance().pop();
            QmlView::waitFor([&] { return view->stacksStill(); });
        }
        view.reset();
        SiteTest::TearDown();
    }
    void signIn() {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
    }
    QQuickItem *topPage() const {
        QQuickItem *stack = view->root()->property("pageStack").value<QQuickItem *>();
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    struct Page {
        const char *name;
        std::function<void()> open;
        /// An item of the page that says it is shown.
        const char *ready;
    };
    /// Each page opened over the home, walked, and closed again.
    void walkEach(const std::vector<Page> &pages) {
        for (const Page &page : pages) {
            SCOPED_TRACE(page.name);
            page.open();
            EXPECT_EQ(faultsOnceShown(page.ready), QStringList());
            AppNavigator::instance().popToRoot();
            ASSERT_TRUE(QmlView::waitFor([] { return AppNavigator::instance().depth() == 1; }));
        }
    }
    /// The faults of the page on top once `ready` names an item of it, walked forwards from the
    /// window's first stop.
    QStringList faultsOnceShown(const char *ready) {
        const QString name = QString::fromLatin1(ready);
        if (!QmlView::waitFor([&] { return findOnTop(*view, name) != nullptr; }, 8000))
            return {QStringLiteral("never showed ") + name};
        if (!QmlView::waitFor([&] { return view->stacksStill(); }))
            return {QStringLiteral("the page stack never settled")};
        // The page's lists build their rows over the frames after the first: the walk is taken again
        // until it finds nothing or the limit passes, and what the last walk found is the answer.
        QStringList faults;
        QmlView::waitFor(
            [&] {
                faults = pageFaults();
                return faults.isEmpty();
            },
            3000);
        return faults;
    }
    /// The faults of the page on top, walked forwards from the window's first stop.
    QStringList pageFaults() {
        QQuickItem *page = topPage();
        const QList<QQuickItem *> chain = tabChain(view->window);
        QStringList faults = keyboardFaults(page, chain);
        // The title bar above every page is the shell's; only this page's stops are judged here. A
        // button named by its text gets that name once a screen reader runs (none runs here).
        faults.removeIf([&](const QString &fault) {
            if (!fault.startsWith(QStringLiteral("no accessible name")))
                return false;
            for (QQuickItem *stop : chain) {
                if (!fault.endsWith(describeItem(stop)))
                    continue;
                if (!page->isAncestorOf(stop))
                    return true;
                if (stop->inherits("QQuickAbstractButton") &&
                    !stop->property("text").toString().trimmed().isEmpty())
                    return true;
            }
            return false;
        });
        return faults;
    }

    std::unique_ptr<QmlView> view;
    QCoro::Task<> opening;
};

TEST_F(SitePagesKeyboardTest, NewsPagesAreWalkedWholeWithNamedStops) {
    walkEach({
        {"home",
         [] {
             AppNavigator::instance().push(
                 AppNavigator::page(QStringLiteral("News"), QStringLiteral("HomeScreen")));
         },
         "homeList"},
        {"games",
         [] {
             AppNavigator::instance().push(
                 AppNavigator::page(QStringLiteral("News"), QStringLiteral("GamesScreen")));
         },
         "gamesList"},
        {"game",
         [this] {
             Game game;
             game.id = 58;
             opening = GameDetailScreen::open(game);
         },
         "gameDetailList"},
        {"article",
         [this] {
             Article article;
             article.id = 101;
             article.postType = QStringLiteral("post");
             opening = AppPages::article(article);
         },
         "articleList"},
        {"category",
         [] {
             AppNavigator::instance().push(
                 AppNavigator::page(QStringLiteral("News"), QStringLiteral("CategoryArticlesScreen")),
                 {{QStringLiteral("categoryId"), 30.0},
                  {QStringLiteral("categoryName"), QStringLiteral("Tests")}});
         },
         "categoryRow"},
        {"reader reviews",
         [] {
             AppNavigator::instance().push(
                 AppNavigator::page(QStringLiteral("News"), QStringLiteral("GameReaderReviewsScreen")),
                 {{QStringLiteral("gameId"), 58.0},
                  {QStringLiteral("gameName"), QStringLiteral("Hollow Knight")}});
         },
         "reviewsList"},
    });
}

TEST_F(SitePagesKeyboardTest, TheHomeDrawerIsWalkedWholeAndGivesTheKeyboardBackToItsButton) {
    AppNavigator::instance().push(AppNavigator::page(QStringLiteral("News"), QStringLiteral("HomeScreen")));
    ASSERT_TRUE(QmlView::waitFor([&] { return findOnTop(*view, QStringLiteral("homeList")) != nullptr; }));
    ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    QQuickItem *menu = findOnTop(*view, QStringLiteral("menuButton"));
    ASSERT_NE(menu, nullptr);
    menu->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view->window, Qt::Key_Space);
    QObject *drawer = view->root()->findChild<QObject *>(QStringLiteral("homeDrawer"));
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return drawer->property("opened").toBool(); }));
    QObject *home = drawer->property("home").value<QObject *>();
    ASSERT_TRUE(QmlView::waitFor([&] { return !home->property("categoriesLoading").toBool(); }));
    QQuickItem *panel = drawer->property("contentItem").value<QQuickItem *>()->parentItem();
    // The list builds its rows over the frames after the first: walked again until it finds nothing
    // or the limit passes.
    QStringList faults;
    QmlView::waitFor(
        [&] {
            faults = keyboardFaults(panel, tabChain(view->window));
            return faults.isEmpty();
        },
        3000);
    EXPECT_EQ(faults, QStringList());

    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(QmlView::waitFor([&] { return !drawer->property("visible").toBool(); }));
    EXPECT_EQ(view->window->activeFocusItem(), menu)
        << describeItem(view->window->activeFocusItem()).toStdString();
}

TEST_F(SitePagesKeyboardTest, CommunityAndAccountPagesAreWalkedWholeWithNamedStops) {
    signIn();
    walkEach({
        {"community",
         [] {
             AppNavigator::instance().push(
                 AppNavigator::page(QStringLiteral("Community"), QStringLiteral("CommunityScreen")));
         },
         "feedList"},
        {"own profile", [this] { opening = AppPages::account(); }, "profileList"},
        {"public profile", [this] { opening = AppPages::publicProfile(2); }, "profileBody"},
        {"edit profile",
         [] { AppNavigator::instance().push(AppNavigator::screen(QStringLiteral("EditProfileScreen"))); },
         "formList"},
    });
}

} // namespace
