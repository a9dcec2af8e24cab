/*
 * Opens public profiles through AppPages inside the whole shell and follows them through opening,
 * closing and reloading. The publicProfile coroutine stays suspended while its page is open, so a
 * flag set after the co_await tells when the page has closed. AppNavigator is shared by the shell
 * and the tests, and its depth is 1 when only the hub is left.
 */
#include "account/public_profile_screen_state.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class PublicProfileOpenTest : public SiteTest {};

// These tests wait for the profile and its posts to be Ready, whereas those above only follow
// navigation and never wait for the load.
class PublicProfileBodyTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
};

TEST_F(PublicProfileOpenTest, PushesThePageWithItsFieldsAndCompletesWhenItCloses) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
    ASSERT_NE(view.root(), nullptr);
    for (const auto &[userId, username] :
         QList<std::pair<qint64, std::optional<QString>>>{{42, std::nullopt}, {0, QStringLiteral("alice")}}) {
        bool done = false;
        // The closure must outlive the coroutine: its captures are read after the first suspension.
        auto open = [&]() -> QCoro::Task<> {
            co_await AppPages::publicProfile(userId, username);
            done = true;
        };
        auto opening = open();
        ASSERT_TRUE(QmlView::waitFor([&] { return view.find("PublicProfileScreen") != nullptr; }));
        QQuickItem *page = view.find("PublicProfileScreen");
        EXPECT_EQ(page->property("userId").toLongLong(), userId);
        // A missing username reaches the page as an empty string.
        EXPECT_EQ(page->property("username").toString(), username.value_or(QString()));
        // Gives a coroutine that wrongly finishes while its page is open the time to do so.
        spinFor(300);
        EXPECT_FALSE(done);
        AppNavigator::instance().pop();
        EXPECT_TRUE(QmlView::waitFor([&] { return done; }));
    }
}

TEST_F(PublicProfileOpenTest, AccueilMessengerClosesEveryPageAboveTheHub) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
    ASSERT_NE(view.root(), nullptr);
    // One flag for each page, so the final check proves that both coroutines resumed and not just
    // the top one.
    bool first = false, second = false;
    auto open = [&](qint64 userId, bool &done) -> QCoro::Task<> {
        co_await AppPages::publicProfile(userId, std::nullopt);
        done = true;
    };
    auto opening = open(1, first);
    ASSERT_TRUE(QmlView::waitFor([&] { return AppNavigator::instance().depth() == 2; }));
    auto another = open(2, second);
    ASSERT_TRUE(QmlView::waitFor([&] { return AppNavigator::instance().depth() == 3; }));
    // Both pages must have finished their transitions before the button is looked up, as
    // visibility decides which one is used.
    ASSERT_TRUE(QmlView::waitFor([&] { return view.stacksStill(); }));
    QQuickItem *home = nullptr;
    // Covered pages can hold a button with the same name, so the visible one is picked instead of
    // the first found.
    for (QQuickItem *item : view.root()->findChildren<QQuickItem *>(QStringLiteral("homeButton"))) {
        if (item->isVisible())
            home = item;
    }
    ASSERT_NE(home, nullptr);
    QMetaObject::invokeMethod(home, "clicked");
    EXPECT_TRUE(QmlView::waitFor([&] { return first && second && AppNavigator::instance().depth() == 1; }));
}

// The body is made once: a reload keeps it and its post cards, and only brings the page back to the
// Posts tab, scrolled to the top, as a page shown afresh would be.
TEST_F(PublicProfileBodyTest, AReloadKeepsTheBodyAndItsCardsAndReturnsToThePostsTab) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
    ASSERT_NE(view.root(), nullptr);
    auto open = []() -> QCoro::Task<> { co_await AppPages::publicProfile(2, std::nullopt); };
    auto opening = open();
    ASSERT_TRUE(QmlView::waitFor([&] { return view.find("PublicProfileScreen") != nullptr; }));
    auto *state =
        view.find("PublicProfileScreen")->property("profileState").value<PublicProfileScreenState *>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return state->status() == LoadState::Ready; }));
    QQuickItem *body = view.find("profileBody");
    QQuickItem *list = view.find("profileList");
    ASSERT_TRUE(body && list);
    auto cards = [&] { return visibleItems(body, QStringLiteral("postLikes")); };
    const QList<QQuickItem *> before = cards();
    ASSERT_EQ(before.size(), state->posts()->count());
    // With no cards, the comparison after the reload would match two empty lists and prove
    // nothing.
    ASSERT_GT(before.size(), 0);

    // Moves both the tab and the scroll position away from their starting values, so that finding
    // 0 again proves a reset.
    body->setProperty("tab", 1);
    list->setProperty("contentY", 120);
    state->retry();
    // retry changes the status before it returns, so the hidden body can be checked without
    // waiting.
    ASSERT_EQ(state->status(), LoadState::Loading);
    EXPECT_FALSE(body->isVisible());
    ASSERT_TRUE(QmlView::waitFor([&] { return state->status() == LoadState::Ready; }));
    EXPECT_TRUE(body->isVisible());
    // Items are compared by pointer: a rebuilt body or card would fail even if it looked the same.
    EXPECT_EQ(view.find("profileBody"), body);
    EXPECT_EQ(cards(), before);
    EXPECT_EQ(body->property("tab").toInt(), 0);
    EXPECT_EQ(list->property("contentY").toReal(), 0.0);
    AppNavigator::instance().pop();
}

} // namespace
