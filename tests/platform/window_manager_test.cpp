/*
 * Checks where the main window is placed, which calls prepare it, and how links are handed to the
 * system. The centring tests give display geometry straight to centredWindowPosition; the
 * preparation tests run prepareMainWindow against a recording window manager and compare its log
 * of calls. The link test swaps in a recording launcher through a shared instance, which has to be
 * cleared again before the launcher goes out of scope.
 */
#include "platform/url_launcher.h"
#include "platform/window_manager.h"
#include "ui_support/recording_url_launcher.h"
#include "ui_support/recording_window_manager.h"

#include <gtest/gtest.h>

namespace {

struct CentringCase {
    const char *name;
    // The first entry also serves as the primary display, the one used when the pointer is on none
    // of them.
    QList<DisplayInfo> displays;
    QPointF cursor;
    QPointF expected;
};

TEST(WindowCentring, PicksTheDisplayUnderThePointerAndCountsFromItsVisibleArea) {
    const DisplayInfo primary{QSizeF(1920, 1080), QSizeF(1920, 1040), QPointF(0, 0)};
    const DisplayInfo second{QSizeF(2560, 1440), QSizeF(2560, 1400), QPointF(1920, 40)};
    // With no visible size or position given, the full size is used from (0, 0): 1600x900 puts the
    // window at 160, 90.
    const DisplayInfo bare{QSizeF(1600, 900), std::nullopt, std::nullopt};
    // A display includes its left edge but not its right one. The second spans x from 1920 up to
    // 4480, so a pointer at 1920 centres there, at 1920 + 1280 - 640 = 2560, while one at 4480
    // falls back to the primary display at 320, 160.
    const QList<CentringCase> cases{
        {"pointer on the primary display", {primary, second}, {100, 100}, {960 - 640, 520 - 360}},
        // The second display's rectangle starts at its visible corner (1920, 40).
        {"pointer on a second display",
         {primary, second},
         {2000, 500},
         {1920 + 1280 - 640, 40 + (700 - 360)}},
        {"pointer outside every display", {primary, second}, {-50, -50}, {960 - 640, 520 - 360}},
        {"pointer just past the right edge of the second display",
         {primary, second},
         {4480, 500},
         {320, 160}},
        {"pointer on the left edge of the second display", {primary, second}, {1920, 40}, {2560, 380}},
        // A taskbar on the left: the visible area starts 48 px right of the display's corner.
        {"taskbar on the left",
         {{QSizeF(1920, 1080), QSizeF(1872, 1080), QPointF(48, 0)}},
         {500, 500},
         {48 + 936 - 640, 540 - 360}},
        {"display without a visible area", {bare}, {10, 10}, {800 - 640, 450 - 360}},
        {"odd sizes are not rounded", {{QSizeF(1366, 767), std::nullopt, std::nullopt}}, {1, 1}, {43, 23.5}},
    };
    for (const CentringCase &c : cases) {
        const DisplayInfo &first = c.displays.first();
        const QPointF position = centredWindowPosition(QSizeF(1280, 720), first, c.displays, c.cursor);
        EXPECT_EQ(position, c.expected) << c.name << ": " << position.x() << "," << position.y();
    }
}

TEST(WindowCentring, FallsBackToThePrimaryDisplayGivenSeparately) {
    const DisplayInfo primary{QSizeF(1920, 1080), QSizeF(1920, 1040), QPointF(0, 0)};
    const DisplayInfo other{QSizeF(1280, 1024), std::nullopt, QPointF(-1280, 0)};
    // The primary display is second in the list here, so falling back to the first entry would
    // give the wrong place.
    EXPECT_EQ(centredWindowPosition(QSizeF(1280, 720), primary, {other, primary}, {5000, 5000}),
              QPointF(320, 160));
    // The pointer at x = -10 lies on the display left of the primary, which spans -1280 to 0, so
    // the window's x is negative: -1280.
    EXPECT_EQ(centredWindowPosition(QSizeF(1280, 720), primary, {other, primary}, {-10, 10}),
              QPointF(-1280 + 640 - 640, 512 - 360));
}

TEST(WindowPreparation, MakesTheCallsInOrderWithTheirValues) {
    RecordingWindowManager wm;
    wm.fullScreen = true;
    wm.maximized = true;
    wm.minimized = true;
    // The pointer is on the second display, so the expected position is 1920 + 1280 - 640 = 2560
    // and 720 - 360 = 360.
    wm.displays = {wm.primary, {QSizeF(2560, 1440), std::nullopt, QPointF(1920, 0)}};
    wm.cursor = {2000, 100};
    std::function<void()> showSequence;
    prepareMainWindow(wm, [&](std::function<void()> show) { showSequence = std::move(show); });

    // The order counts: full screen, maximized and minimized are undone before the size is set,
    // and the size is read back before the position is worked out from it.
    const QStringList prepared{
        "ensureInitialized",
        "waitUntilReadyToShow",
        "setTitleBarStyle hidden buttons=1",
        "isFullScreen",
        "setFullScreen 0",
        "isMaximized",
        "unmaximize",
        "isMinimized",
        "restore",
        "setSize 1280x720",
        "getSize",
        "primaryDisplay",
        "allDisplays",
        "cursorScreenPoint",
        "setPosition 2560,360",
        "setMinimumSize 900x560",
        "setBackgroundColor 0,0,0,0",
        "setSkipTaskbar 0",
        "setTitle Zentrovia Messenger",
    };
    EXPECT_EQ(wm.calls.join(" | ").toStdString(), prepared.join(" | ").toStdString());
    // The show sequence is handed over, not run.
    ASSERT_TRUE(showSequence);
    // Emptied so that the next comparison sees just the calls made by the show sequence.
    wm.calls.clear();
    showSequence();
    EXPECT_EQ(wm.calls.join(" | ").toStdString(),
              "setTitleBarStyle hidden buttons=1 | setResizable 1 | show | focus");
}

TEST(WindowPreparation, LeavesANormalWindowAlone) {
    RecordingWindowManager wm;
    prepareMainWindow(wm, [](std::function<void()>) {});
    EXPECT_FALSE(wm.calls.contains("setFullScreen 0"));
    EXPECT_FALSE(wm.calls.contains("unmaximize"));
    EXPECT_FALSE(wm.calls.contains("restore"));
    // Centring still happens: 1280x720 within 1920x1080 leaves 320 and 180.
    EXPECT_TRUE(wm.calls.contains("setPosition 320,180"));
}

TEST(OpenExternalUrl, HandsTheLinkToTheLauncherAndGivesItsAnswer) {
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    EXPECT_TRUE(openExternalUrl(QUrl("https://www.zentrovia.fr/oauth?state=1")));
    launcher.accept = false;
    EXPECT_FALSE(openExternalUrl(QUrl("mailto:contact@zentrovia.fr")));
    EXPECT_FALSE(openExternalUrl(QUrl("relative/path")));
    // Three links were tried but two are expected here: a refused link still counts as launched,
    // and the relative one must be turned down before the launcher. Its false result alone could
    // not show that, since accept is already false.
    EXPECT_EQ(launcher.launched.size(), 2);
    UrlLauncher::setInstance(nullptr);
    // With no launcher set, the answer is false even for a complete link.
    EXPECT_FALSE(openExternalUrl(QUrl("https://www.zentrovia.fr")));
}

} // namespace
