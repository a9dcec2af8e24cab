/*
 * Runs the whole window against a scripted site and a window manager that only records its calls,
 * and checks the title bar from both sides. Calls on the bar's state object must reach the window
 * manager in the right order, and its signals must come back as icons and tooltips. SetUp puts the
 * recorder and the site's answers in place before the view is made, lets the start settle, then
 * empties the record. The update badge and the notification are driven through their services.
 */
#include "services/app_update_service_testing.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "shell/title_bar_state.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/recording_window_manager.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class TitleBarTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        // The launch check finds nothing, so the badge is the test's to set.
        site->script("GET", SiteRoutePrefix::kMobile + "/app-update",
                     SiteReply::json(QJsonObject{{"available", false}}));
        // The update service and the window manager are process-wide, so they are set before the
        // view below starts using them and put back in TearDown.
        AppUpdateServiceTesting::reset();
        AppUpdateServiceTesting::environment().manifestOrigin = site->origin();
        WindowManager::setInstance(&wm);
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
        ASSERT_NE(view->root(), nullptr);
        QQuickItem *bar = view->find("titleBar");
        ASSERT_NE(bar, nullptr);
        // The value is null when the bar has no such property or it holds another type; the
        // assertion below stops the test there.
        state = bar->property("titleBarState").value<TitleBarState *>();
        ASSERT_NE(state, nullptr);
        spinFor(300);
        // Calls made while the window started would otherwise stand at the head of the lists that
        // the tests compare in full.
        wm.calls.clear();
    }
    void TearDown() override {
        // The window goes first, while the recorder is still installed, so nothing it does on
        // closing meets a missing window manager.
        view.reset();
        WindowManager::setInstance(nullptr);
        AppUpdateServiceTesting::reset();
        SiteTest::TearDown();
    }
    QString tooltipOf(const char *button) const {
        QQuickItem *item = view->find(button);
        // A missing button gives a text that no test expects, so the comparison fails with a
        // readable message instead of reading through null.
        return item ? item->property("tooltip").toString() : QStringLiteral("(missing)");
    }

    // Declared before the view, hence destroyed after it: members go in reverse order.
    RecordingWindowManager wm;
    std::unique_ptr<QmlView> view;
    TitleBarState *state = nullptr;
};

TEST_F(TitleBarTest, TheMaximiseButtonFollowsTheWindowsState) {
    EXPECT_EQ(tooltipOf("maximizeButton"), QString("Agrandir"));
    EXPECT_EQ(state->maximizeIcon(), QString("crop_square"));
    EXPECT_EQ(state->maximizeIconSize(), 14);

    state->toggleMaximize(); // the button and a double click in the drag area
    // The toggle asks the window manager for the present state first and picks maximize or
    // unmaximize from the answer, so the question is part of the expected record.
    EXPECT_EQ(wm.calls, QStringList({"isMaximized", "maximize"}));
    EXPECT_EQ(tooltipOf("maximizeButton"), QString("Restaurer"));
    EXPECT_EQ(state->maximizeIcon(), QString("filter_none"));
    EXPECT_EQ(state->maximizeIconSize(), 12);

    wm.calls.clear();
    state->toggleMaximize();
    EXPECT_EQ(wm.calls, QStringList({"isMaximized", "unmaximize"}));
    EXPECT_EQ(tooltipOf("maximizeButton"), QString("Agrandir"));

    // A system gesture: only the window manager's event arrives.
    emit wm.windowMaximized();
    // Neither toggle nor question came before this signal: the state has to follow from the signal
    // itself.
    EXPECT_TRUE(state->maximized());
    // Restore asks the window manager again.
    wm.maximized = false;
    emit wm.windowRestored();
    EXPECT_FALSE(state->maximized());
}

TEST_F(TitleBarTest, ButtonsMinimiseCloseAndDrag) {
    EXPECT_EQ(tooltipOf("minimizeButton"), QString("Réduire"));
    EXPECT_EQ(tooltipOf("closeButton"), QString("Fermer"));
    EXPECT_EQ(view->find("closeButton")->property("hoverColor").value<QColor>().rgba(), 0xFFE81123u);
    // 12 % of 255 is 30.6, which rounds to 31.
    EXPECT_EQ(view->find("minimizeButton")->property("hoverColor").value<QColor>().alpha(),
              31); // white at 12 %
    state->minimize();
    state->startDrag();
    wm.fullScreen = true;
    // In full screen the drag stops after the question: the record has a second isFullScreen with
    // no startDragging behind it.
    state->startDrag();
    // Qt's BottomEdge is 8 and RightEdge 4, so the corner is recorded as 12. Resizing does not ask
    // about full screen.
    state->startResize(int(Qt::BottomEdge | Qt::RightEdge));
    state->close();
    EXPECT_EQ(wm.calls.join(" | ").toStdString(),
              "minimize | isFullScreen | startDragging | isFullScreen | startResizing 12 | close");
}

TEST_F(TitleBarTest, TheUpdateBadgeShowsWhileAnUpdateIsPending) {
    QQuickItem *badge = view->find("updateButton");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    AppUpdateInfo info;
    info.version = QStringLiteral("1.4.2");
    info.build = 57;
    AppUpdateServiceTesting::setPending(info);
    EXPECT_TRUE(badge->isVisible());
    // Version and build are joined with a plus sign: 1.4.2 and 57 give v1.4.2+57.
    EXPECT_EQ(tooltipOf("updateButton"), QString("Mise à jour v1.4.2+57 disponible"));
    AppUpdateServiceTesting::setPending(std::nullopt);
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(TitleBarTest, TheTitleBarStaysAbovePopupsAndTheNotificationShowsFor4Seconds) {
    QQuickItem *bar = view->find("titleBar");
    QQuickItem *snack = view->find("notificationSnack");
    ASSERT_NE(snack, nullptr);
    // On the window's content item, above the popup overlay.
    EXPECT_EQ(bar->parentItem(), view->window->contentItem());
    // Qt Quick Controls puts its popup overlay at z 1000001 among the same siblings. With an equal
    // z the order of the children would decide, so the bar must be strictly higher.
    EXPECT_GT(bar->z(), 1000001);

    QElapsedTimer shown;
    // Started before the notification is shown, so the measured time can't come out shorter than
    // the time it was up.
    shown.start();
    TransientNotifications::instance().show(QStringLiteral("Profil indisponible."));
    EXPECT_EQ(view->find("notificationText")->property("text").toString(), QString("Profil indisponible."));
    EXPECT_TRUE(QmlView::waitFor([&] { return snack->isVisible(); }, 1000));
    // Waits on the service rather than the item, which has its own second to disappear below. The
    // limit of 8 s lies beyond the 6 s bound, so a notification that stays a little too long fails
    // with its measured time.
    ASSERT_TRUE(QmlView::waitFor([&] { return !TransientNotifications::instance().visible(); }, 8000));
    EXPECT_GE(shown.elapsed(), 4000);
    EXPECT_LT(shown.elapsed(), 6000);
    EXPECT_TRUE(QmlView::waitFor([&] { return !snack->isVisible(); }, 1000));
}

} // namespace
