/*
 * Puts text holding an HTML image tag in several places of the shell and checks that it appears
 * letter for letter. The image address points at the test site and carries the name of the place,
 * so the site's request log tells whether a text was drawn as rich text, and where. Each test
 * plants such text, waits until it is shown, leaves time for a fetch, then expects an empty list
 * of fetched places.
 */
#include "services/app_update_service_testing.h"
#include "services/transient_notifications.h"
#include "shell/app_shell_state.h"
#include "site_accounts.h"
#include "support/kept_login.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/recording_window_manager.h"
#include "widgets/app_navigator.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kPixel = QStringLiteral("/pixel.png");
const QString kUpdateRoute = QStringLiteral("/wp-json/zentrovia/v1/mobile/app-update");

// Text from the site that looks like markup, with an image that Qt fetches when it reads it as such.
class SiteTextTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        site->script("GET", kPixel, SiteReply::text(QByteArray::fromBase64(kPng), "image/png"));
        site->script("GET", kUpdateRoute, SiteReply::json(QJsonObject{{"available", false}}));
        AppUpdateServiceTesting::reset();
        AppUpdateServiceTesting::environment().manifestOrigin = site->origin();
        WindowManager::setInstance(&wm);
    }
    // The view goes first, while the window manager and the site are still there for it. The
    // global instance is cleared before the fixture destroys wm, so that it does not keep the
    // address of a dead object.
    void TearDown() override {
        view.reset();
        WindowManager::setInstance(nullptr);
        AppUpdateServiceTesting::reset();
        SiteTest::TearDown();
    }

    // Call it before openShell, so that the login cookie is already kept when the shell starts.
    // The accounts are seeded first because users[0] is one of them.
    void signInAs(const QString &displayName) {
        SiteAccounts &accounts = site->store<SiteAccounts>();
        seedDemoAccounts(accounts);
        accounts.users[0].displayName = displayName;
        keepLoginCookie(store, accounts.openSession(1));
    }
    void openShell() {
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
        ASSERT_NE(view->root(), nullptr);
    }
    /// A name that looks like markup; its image names the place it was shown in.
    QString markup(const QString &place) const {
        // For the place "name" the image address ends in /pixel.png?from=name, which drawnAsMarkup
        // reads back from the request.
        return QStringLiteral("<b>Cam</b><img src=\"%1%2?from=%3\">").arg(site->origin(), kPixel, place);
    }
    // A missing item gives a text of its own, so a comparison cannot mistake it for an empty
    // label.
    QString textOf(const QString &name) const {
        QQuickItem *item = view->find(name);
        return item ? item->property("text").toString() : QStringLiteral("(missing)");
    }
    /// Where text was drawn as rich text: the places whose image was fetched.
    std::string drawnAsMarkup() const {
        QStringList places;
        for (const SiteRequest &request : site->requestsTo(kPixel))
            places.append(request.queryValue(QStringLiteral("from")));
        return places.join(QStringLiteral(", ")).toStdString();
    }

    // A 1 × 1 PNG.
    static constexpr const char *kPng =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

    RecordingWindowManager wm;
    std::unique_ptr<QmlView> view;
};

TEST_F(SiteTextTest, AMembersNameShowsAsWrittenInTheHubAndOnTheProfile) {
    const QString name = markup(QStringLiteral("name"));
    signInAs(name);
    openShell();
    ASSERT_TRUE(QmlView::waitFor([&] { return textOf("statusName") == name; }));

    AppShellState *shell =
        view->find(QStringLiteral("AppShell"))->property("shellState").value<AppShellState *>();
    ASSERT_NE(shell, nullptr);
    shell->openSection(ZentroviaShellSection::Account);
    ASSERT_TRUE(QmlView::waitFor([&] { return textOf("profileName") == name; }));
    // The next check is for an absence and would pass at once: the wait gives an image fetch time
    // to reach the site.
    spinFor(500);
    EXPECT_EQ(drawnAsMarkup(), "");
    // The navigator is a shared instance that outlives this test, so the page opened here is taken
    // off again.
    AppNavigator::instance().pop();
    QmlView::waitFor([&] { return AppNavigator::instance().depth() == 1; });
}

TEST_F(SiteTextTest, NotificationsAndUpdateTextsShowAsWritten) {
    openShell();
    spinFor(300); // the launch check finds nothing

    const QString error = markup(QStringLiteral("notification"));
    TransientNotifications::instance().show(error);
    EXPECT_EQ(textOf("notificationText"), error);

    // The manifest's version reaches the badge's tooltip, its notes the dialog.
    AppUpdateInfo info;
    info.version = markup(QStringLiteral("tooltip"));
    info.build = 57;
    AppUpdateServiceTesting::setPending(info);
    QQuickItem *badge = view->find(QStringLiteral("updateButton"));
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return badge->isVisible(); }));
    QTest::mouseMove(view->window,
                     badge->mapToScene(QPointF(badge->width() / 2, badge->height() / 2)).toPoint());
    ASSERT_TRUE(QmlView::waitFor([&] { return badge->property("hovered").toBool(); }));
    // This leaves 300 ms after the tooltip's delay for it to be drawn and to fetch an image.
    spinFor(700); // the tooltip shows after 400 ms

    const QString notes = markup(QStringLiteral("notes"));
    AppUpdateDialogState *offer = AppUpdateDialogState::offer(
        QStringLiteral("v1.0.0+1"), QStringLiteral("v1.1.0+2"), notes, false, AppUpdateService::instance());
    AppUpdateServiceTesting::presentDialog(offer);
    ASSERT_TRUE(QmlView::waitFor([&] { return textOf("updateDialogNotes") == notes; }));
    spinFor(500);
    EXPECT_EQ(drawnAsMarkup(), "");
}

} // namespace
