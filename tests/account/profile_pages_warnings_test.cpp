/*
 * Loads two profile screens on their own and fails if QML prints a warning while they open, lay
 * out and, for the public one, change tabs. Each pass signs in by cookie first, starts collecting
 * warnings, then builds the view and waits for named items to show and for further frames. The
 * collected list is compared with an empty one only once the view is gone.
 */
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/qml_warnings.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

// The profile pages print nothing while they open and lay out, at both widths, for the member's own
// pages and another member's: a binding loop or a failed binding prints once per evaluation, which
// a member's visit repeats.
class ProfilePagesWarningsTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    // Opens the session directly in the test site's store, so no sign-in request is made. Call it
    // before building the view, so that the page's first requests already carry the cookie.
    void signIn(int userId) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }
    // Waits until the window has drawn `frames` more frames, so that every layout has run.
    static bool framesDrawn(QQuickWindow *window, int frames = 2) {
        int drawn = 0;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++drawn; });
        // An idle window swaps no frames, so one is asked for here.
        window->update();
        const bool done = QmlView::waitFor([&] { return drawn >= frames; }, 10000);
        // The lambda refers to the local counter, so the connection must end before this returns.
        QObject::disconnect(connection);
        return done;
    }
    // A missing item gives false rather than a failure, so this can be polled while the page is
    // still building. An item with no width or height does not count as shown, even when visible.
    static bool shown(const QmlView &view, const char *objectName) {
        QQuickItem *item = view.find(QLatin1String(objectName));
        return item && item->isVisible() && item->width() > 0 && item->height() > 0;
    }
};

TEST_F(ProfilePagesWarningsTest, OwnProfileOpensWithoutAWarning) {
    signIn(1);
    for (const int width : {900, 1280}) {
        SCOPED_TRACE(width);
        QmlWarnings warnings;
        {
            // The inner scope destroys the view before the check below, while the collector
            // declared outside it still listens, so warnings printed during teardown count too.
            QmlView view(QStringLiteral("qrc:/Zentrovia/Account/ProfileScreen.qml"), QSize(width, 720));
            ASSERT_NE(view.root(), nullptr);
            ASSERT_TRUE(QmlView::waitFor([&] { return shown(view, "followersChip"); }, 10000));
            ASSERT_TRUE(framesDrawn(view.window));
        }
        EXPECT_EQ(warnings.all(), QStringList());
    }
}

TEST_F(ProfilePagesWarningsTest, PublicProfilesOpenAndChangeTabsWithoutAWarning) {
    signIn(1);
    struct Case {
        qint64 userId; // 0: the member's own, with its post box
        int width;
    };
    for (const Case &c : {Case{0, 900}, Case{2, 900}, Case{0, 1280}, Case{2, 1280}}) {
        SCOPED_TRACE(testing::Message() << "member " << c.userId << " at " << c.width);
        QmlWarnings warnings;
        {
            QmlView view(QStringLiteral("qrc:/Zentrovia/Account/PublicProfileScreen.qml"),
                         QSize(c.width, 720));
            ASSERT_NE(view.root(), nullptr);
            if (c.userId > 0) {
                view.root()->setProperty("userId", c.userId);
                // The view is built before userId can be set, so the load has to be started again
                // for the new member.
                QMetaObject::invokeMethod(view.root()->property("profileState").value<QObject *>(), "retry");
            }
            ASSERT_TRUE(QmlView::waitFor(
                [&] { return shown(view, "profileBody") && shown(view, "profileTabs"); }, 10000));
            EXPECT_EQ(shown(view, "postBox"), c.userId == 0);
            ASSERT_TRUE(framesDrawn(view.window));
            QQuickItem *body = view.find(QStringLiteral("profileBody"));
            // Posts comes last because the page opens on tab 0: setting it first would change
            // nothing.
            const QList<std::pair<int, const char *>> tabs{
                {1, "collectionTab"}, {2, "hypeTab"}, {0, "postsTab"}};
            for (const auto &[tab, name] : tabs) {
                body->setProperty("tab", tab);
                ASSERT_TRUE(QmlView::waitFor([&] { return shown(view, name); }, 10000)) << name;
                ASSERT_TRUE(framesDrawn(view.window));
            }
        }
        EXPECT_EQ(warnings.all(), QStringList());
    }
}

} // namespace
