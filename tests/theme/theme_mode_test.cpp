/*
 * Follows the choice of light, dark or system mode from the stored preference through
 * ThemeModeController to the colours that ZentroviaTheme gives out. The controller, the
 * preferences and the theme are single instances that outlive a test, so the fixture gives each
 * test an empty preferences file, a platform scheme it can set and the system mode. Colour changes
 * are spread over time, so the tests that look at them run the event loop with spin() before
 * comparing. One test needs none of this and compares the colours built by ZentroviaBrand with
 * fixed values.
 */
#include "platform/colour_scheme.h"
#include "platform/preferences.h"
#include "services/theme_mode_controller.h"
#include "theme/zentrovia_brand.h"
#include "theme/zentrovia_theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Mode = ThemeModeController::Mode;

// Waits in real time while handling events, since a plain sleep would leave timers and animations
// standing still. It may run a little over `ms`, so callers leave a margin around the moment they
// test.
void spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// The order in SetUp matters: the file and the platform are replaced before the mode is touched,
// so no test reads or writes the user's own settings.
class ThemeModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test's body.
        ASSERT_TRUE(dir.isValid());
        Preferences::useFileForTesting(dir.filePath("preferences.ini"));
        PlatformColourScheme::setInstance(&platform);
        ThemeModeController::instance().setMode(Mode::System);
        // Comes after setMode so that nothing the mode change may have stored is left for the test
        // to find.
        Preferences::instance().remove("zentrovia_theme_mode");
        ZentroviaTheme::instance().refresh();
    }
    // `platform` is a member of the fixture and dies with it, so its pointer must be withdrawn
    // first.
    void TearDown() override { PlatformColourScheme::setInstance(nullptr); }

    QTemporaryDir dir;
    FixedColourScheme platform;
};

TEST_F(ThemeModeTest, LoadReadsTheStoredModeAndTakesAnythingElseAsSystem) {
    // The match is exact: another case or a leading space counts as unknown. std::nullopt stands
    // for a missing key, which is not the same as a stored empty string.
    const QList<std::pair<std::optional<QString>, Mode>> cases{
        {QString("light"), Mode::Light}, {QString("dark"), Mode::Dark},     {QString("system"), Mode::System},
        {QString("Dark"), Mode::System}, {QString("LIGHT"), Mode::System},  {QString(" dark"), Mode::System},
        {QString(""), Mode::System},     {QString("sombre"), Mode::System}, {std::nullopt, Mode::System},
    };
    auto &controller = ThemeModeController::instance();
    for (const auto &[stored, expected] : cases) {
        // Starts from a mode other than the expected one, or a load() that changed nothing would
        // pass: Light starts from Dark, while Dark and System start from Light. It must precede
        // the write below, which sets the value under test.
        controller.setMode(Mode::Light == expected ? Mode::Dark : Mode::Light);
        if (stored)
            Preferences::instance().setString("zentrovia_theme_mode", *stored);
        else
            Preferences::instance().remove("zentrovia_theme_mode");
        controller.load();
        EXPECT_EQ(controller.mode(), expected) << (stored ? stored->toStdString() : "(missing)");
    }
}

TEST_F(ThemeModeTest, ToggleFollowsThePresentModeAndThePlatformInSystemMode) {
    struct Case {
        Mode from;
        bool platformDark;
        Mode to;
    };
    // From System the toggle goes to the opposite of what the platform shows; from Dark or Light
    // the platform makes no difference. No case leads back to System.
    const QList<Case> cases{
        {Mode::System, true, Mode::Light}, {Mode::System, false, Mode::Dark},
        {Mode::Dark, false, Mode::Light},  {Mode::Dark, true, Mode::Light},
        {Mode::Light, true, Mode::Dark},   {Mode::Light, false, Mode::Dark},
    };
    auto &controller = ThemeModeController::instance();
    for (const Case &c : cases) {
        controller.setMode(c.from);
        platform.setDark(c.platformDark);
        controller.toggle();
        EXPECT_EQ(controller.mode(), c.to);
        EXPECT_EQ(Preferences::instance().string("zentrovia_theme_mode"),
                  ThemeModeController::storedName(c.to));
    }
}

TEST_F(ThemeModeTest, TwoTogglesFromLightGiveDarkThenLightAndStoreTheLast) {
    auto &controller = ThemeModeController::instance();
    // Set before the connection is made, so that this change is not counted.
    controller.setMode(Mode::Light);
    int notifications = 0;
    auto connection =
        QObject::connect(&controller, &ThemeModeController::modeChanged, [&] { ++notifications; });
    controller.toggle();
    EXPECT_EQ(controller.mode(), Mode::Dark);
    controller.toggle();
    EXPECT_EQ(controller.mode(), Mode::Light);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(Preferences::instance().string("zentrovia_theme_mode"), QString("light"));
    // The controller outlives the test and the lambda holds a reference to the local counter, so a
    // later mode change would write to a dead variable.
    QObject::disconnect(connection);
}

TEST_F(ThemeModeTest, AStoreThatCannotBeWrittenStillSwitchesTheMode) {
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Without write permission on the directory, the preferences file cannot be created in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Preferences::useFileForTesting(locked + "/preferences.ini");
    auto &controller = ThemeModeController::instance();
    controller.setMode(Mode::Light);
    controller.toggle();
    EXPECT_EQ(controller.mode(), Mode::Dark);
    // Write permission is given back so that the temporary directory can be emptied when it is
    // removed.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The values are 0xAARRGGBB literals, so a deliberate change of the palette must be made here as
// well. A translucent colour's alpha is its percentage of 255, rounded to the nearest whole
// number: 89.25 gives 89 (0x59), and 234.6 gives 235 (0xEB).
TEST(ZentroviaBrand, BuildsTheComponentColoursFromTheScheme) {
    const BrandTheme light = ZentroviaBrand::light();
    const BrandTheme dark = ZentroviaBrand::dark();
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(light.primary.rgba(), 0xFFAD3A0Eu);
    EXPECT_EQ(dark.surface.rgba(), 0xFF0E2038u);
    EXPECT_EQ(light.appBarBackground.rgba(), 0xFFAD3A0Eu);
    EXPECT_EQ(dark.appBarBackground.rgba(), 0xFF0F1D33u);
    // "at 45 %": alpha = 0.45 × 255 = 114.75, rounded to 115 (0x73).
    EXPECT_EQ(light.divider.rgba(), 0x73D9C8BCu);
    EXPECT_EQ(dark.listRowSelectedBackground.rgba(), 0x595C2410u);  // 35 % of 255 = 89.25
    EXPECT_EQ(light.listRowSelectedBackground.rgba(), 0x8CFFE4D6u); // 55 % = 140.25
    EXPECT_EQ(dark.bottomNavUnselected.rgba(), 0xC2D6E7FFu);
    EXPECT_EQ(light.snackBarBackground.rgba(), 0xFF442127u);
    EXPECT_EQ(dark.snackBarBackground.rgba(), 0xFF102845u);
    EXPECT_EQ(light.titleBarSurface.rgba(), 0xFF442127u);
    EXPECT_EQ(dark.titleBarSurface.rgba(), 0xFF1E1F22u);
    EXPECT_EQ(light.titleBarForeground.rgba(), 0xEBF7F9FCu); // 92 % = 234.6
}

TEST_F(ThemeModeTest, TheThemeMovesEveryColourToTheOtherThemeIn200Ms) {
    auto &controller = ThemeModeController::instance();
    controller.setMode(Mode::Light);
    ZentroviaTheme &theme = ZentroviaTheme::instance();
    // Longer than the 200 ms change, so that the light theme is fully in place before the switch
    // is timed.
    spin(300);
    ASSERT_FALSE(theme.dark());
    ASSERT_EQ(theme.current(), ZentroviaBrand::light());

    controller.setMode(Mode::Dark);
    EXPECT_TRUE(theme.dark()); // the brightness in force changes at once
    // Falls well inside the 200 ms, so the colours must have left the light theme without having
    // reached the dark one.
    spin(90);
    const BrandTheme midway = theme.current();
    EXPECT_NE(midway.surface, ZentroviaBrand::light().surface);
    EXPECT_NE(midway.surface, ZentroviaBrand::dark().surface);
    EXPECT_NE(midway.cardColor, ZentroviaBrand::dark().cardColor);
    // With the 90 ms before it, this makes at least 290 ms, past the end of the change.
    spin(200);
    EXPECT_EQ(theme.current(), ZentroviaBrand::dark());
}

TEST_F(ThemeModeTest, SystemModeFollowsThePlatform) {
    auto &controller = ThemeModeController::instance();
    ZentroviaTheme &theme = ZentroviaTheme::instance();
    controller.setMode(Mode::System);
    platform.setDark(false);
    spin(250);
    EXPECT_FALSE(theme.dark());
    platform.setDark(true);
    // Checked without a spin(): dark() must answer at once, even while the colours are still
    // moving.
    EXPECT_TRUE(theme.dark());
    // The text and icon name the mode that the toggle would bring, not the present one: a dark
    // theme offers "Mode clair".
    EXPECT_EQ(theme.modeToggleText(), QString("Mode clair"));
    EXPECT_EQ(theme.modeToggleIcon(), QString("light_mode"));
    platform.setDark(false);
    EXPECT_EQ(theme.modeToggleText(), QString("Mode sombre"));
}

} // namespace
