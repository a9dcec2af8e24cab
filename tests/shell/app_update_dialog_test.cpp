/*
 * Shows the update dialog in the real application window and checks its texts, its choices and
 * what follows from them. SetUp lets the launch check find nothing, so that a test can then script
 * an offer and call checkAndPrompt itself. That call returns a task which stays pending while the
 * dialog waits for a choice; the test clicks or closes, then runs the task to its end and looks at
 * the stored preference, the started processes and the exit code. Signature check, process start,
 * exit and window manager are replaced by fakes, so no installer runs and the test process stays
 * alive.
 */
#include "platform/preferences.h"
#include "routes_update.h"
#include "services/app_update_fakes.h"
#include "services/app_update_service_testing.h"
#include "services/site_route_prefixes.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/recording_window_manager.h"

#include <QJsonObject>
#include <QQuickItem>
#include <gtest/gtest.h>

using T = AppUpdateServiceTesting;
using namespace std::chrono_literals;

namespace {

const QString kRoute = SiteRoutePrefix::kMobile + QStringLiteral("/app-update");

// The update dialog in the application's window, driven by the update service.
class AppUpdateDialogViewTest : public SiteTest {
protected:
    // The order matters: the routes, the environment and the fakes must be in place before the
    // view is made, because loading the application starts the launch check. The check has to be
    // over before a test offers its own update, or two checks would overlap.
    void SetUp() override {
        SiteTest::SetUp();
        // The launch check finds nothing (the stand-in offers no update unless asked): each test offers
        // its own update.
        registerUpdateRoutes(*site);
        site->script("GET", kRoute, SiteReply::json(QJsonObject{{"available", false}}));
        T::reset();
        AppUpdateEnvironment &env = T::environment();
        // Version 1.0.0 with build 1 lies below the 1.1.0 with build 2 that offer() announces, so
        // the offer counts as newer.
        env.localVersion = QStringLiteral("1.0.0");
        env.localBuild = QStringLiteral("1");
        env.manifestOrigin = site->origin();
        env.downloadDirectory = tempDir.path();
        env.exitDelay = 20ms;
        env.plainHttpInstallerOrigin = site->origin();
        env.canInstall = true;
        // The same value the fake verifier uses for the publisher, so that the signer expected and
        // the signer reported agree.
        env.expectedSignerSha256 = QString::fromLatin1(FakeSignatureVerifier::kPublisherSha256);
        CodeSignatureVerifier::setInstanceForTesting(&verifier);
        ProcessLauncher::setInstanceForTesting(&launcher);
        ApplicationExit::setInstanceForTesting(&appExit);
        WindowManager::setInstance(&wm);

        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
        ASSERT_NE(view->root(), nullptr);
        // The host is found at once, but its popup stays null until there is something to show, so
        // popup() must be read afresh each time and not kept.
        host = view->find(QStringLiteral("appUpdateDialogHost"));
        ASSERT_NE(host, nullptr);
        // The dialog itself is made the first time there is something to show.
        EXPECT_EQ(popup(), nullptr);
        ASSERT_TRUE(QmlView::waitFor([this] { return !site->requestsTo(kRoute).isEmpty(); }));
        spinFor(300); // the launch check ends
    }
    void TearDown() override {
        // The view goes first, while the services and fakes its QML relies on are still in place.
        // The instance pointers are cleared next, because the fakes are members of this fixture
        // and end with it.
        view.reset();
        WindowManager::setInstance(nullptr);
        CodeSignatureVerifier::setInstanceForTesting(nullptr);
        ProcessLauncher::setInstanceForTesting(nullptr);
        ApplicationExit::setInstanceForTesting(nullptr);
        T::reset();
        SiteTest::TearDown();
    }

    // Replaces the "nothing available" reply from SetUp, so it must be called before
    // checkAndPrompt. With force true the offer becomes a required update, which the member cannot
    // put off.
    void offer(bool force) {
        const QString url = site->origin() + QStringLiteral("/downloads/ZentroviaMessenger-Setup-v1.1.0.exe");
        site->script("GET", kRoute,
                     SiteReply::json(QJsonObject{{"available", true},
                                                 {"update", QJsonObject{{"version", "1.1.0"},
                                                                        {"build", 2},
                                                                        {"setup_url", url},
                                                                        {"notes", "Nouveau thème sombre."},
                                                                        {"force", force}}}}));
    }
    QObject *popup() const { return host->property("popup").value<QObject *>(); }
    // A popup that has not been made yet counts as closed, which lets the waits run from the very
    // start.
    bool popupOpen() const { return popup() && popup()->property("opened").toBool(); }
    QString textOf(const char *name) const {
        QQuickItem *item = view->find(QString::fromLatin1(name));
        // A visible marker instead of an empty string, so a failed comparison tells a missing item
        // from one without text.
        return item ? item->property("text").toString() : QStringLiteral("(missing)");
    }
    bool shown(const char *name) const {
        QQuickItem *item = view->find(QString::fromLatin1(name));
        // An item that does not exist counts as not shown, just like a hidden one. isVisible()
        // also takes the parents into account, so an item in a hidden section is not shown either.
        return item && item->isVisible();
    }
    // Emits the button's clicked signal directly, without a mouse event, so neither position nor
    // focus plays a part.
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }

    FakeSignatureVerifier verifier;
    FakeProcessLauncher launcher;
    FakeApplicationExit appExit;
    RecordingWindowManager wm;
    std::unique_ptr<QmlView> view;
    QQuickItem *host = nullptr;
    QObject context;
};

TEST_F(AppUpdateDialogViewTest, OptionalUpdateShowsItsTextsAndLaterClosesIt) {
    offer(false);
    // The coroutine starts running at the call and is suspended at the dialog. The task is kept so
    // that the test can finish it after making a choice.
    QCoro::Task<> check = AppUpdateService::instance()->checkAndPrompt(&context);
    ASSERT_TRUE(QmlView::waitFor([this] { return popupOpen(); }));

    EXPECT_EQ(popup()->property("title").toString(), QStringLiteral("Mise à jour disponible"));
    // The line joins version and build with a plus sign: 1.0.0 and 1 become v1.0.0+1.
    EXPECT_EQ(textOf("updateDialogInstalledLine"), QStringLiteral("Version installée : v1.0.0+1"));
    EXPECT_EQ(textOf("updateDialogRemoteLine"), QStringLiteral("Nouvelle version : v1.1.0+2"));
    EXPECT_EQ(textOf("updateDialogNotes"), QStringLiteral("Nouveau thème sombre."));
    EXPECT_EQ(textOf("updateDialogFootnote"),
              QStringLiteral("L’installateur officiel sera téléchargé puis lancé."));
    EXPECT_TRUE(shown("updateDialogLaterButton"));
    EXPECT_EQ(textOf("updateDialogLaterButton"), QStringLiteral("Plus tard"));
    EXPECT_EQ(textOf("updateDialogUpdateButton"), QStringLiteral("Mettre à jour"));
    EXPECT_FALSE(shown("updateDialogProgress"));
    EXPECT_LE(view->find(QStringLiteral("updateDialogInstalledLine"))->width(), 420);

    click(view->find(QStringLiteral("updateDialogLaterButton")));
    runSync(std::move(check));
    // "Later" stores the number of the offered build, here 2, as the one to skip.
    EXPECT_EQ(Preferences::instance().integer(QStringLiteral("zvr_update_skip_build")), 2);
    EXPECT_TRUE(QmlView::waitFor([this] { return !popupOpen(); }));
    EXPECT_TRUE(launcher.starts.isEmpty());
}

// Where no installer can run, the dialog's first line says so and its button names the download page.
TEST_F(AppUpdateDialogViewTest, WhereNothingCanBeInstalledTheDialogSaysSoFirst) {
    // Changed after SetUp but before the check, which is when the dialog's texts are decided.
    T::environment().canInstall = false;
    offer(false);
    QCoro::Task<> check = AppUpdateService::instance()->checkAndPrompt(&context);
    ASSERT_TRUE(QmlView::waitFor([this] { return popupOpen(); }));

    ASSERT_TRUE(shown("updateDialogNotInstallable"));
    EXPECT_EQ(textOf("updateDialogNotInstallable"),
              QStringLiteral("Cette version ne peut pas s’installer d’elle-même sur ce système : "
                             "téléchargez-la depuis la page du site."));
    EXPECT_LT(view->find(QStringLiteral("updateDialogNotInstallable"))->y(),
              view->find(QStringLiteral("updateDialogInstalledLine"))->y());
    EXPECT_FALSE(shown("updateDialogFootnote")); // no promise of an installer
    EXPECT_EQ(textOf("updateDialogUpdateButton"), QStringLiteral("Ouvrir la page de téléchargement"));

    click(view->find(QStringLiteral("updateDialogLaterButton")));
    runSync(std::move(check));
    EXPECT_TRUE(QmlView::waitFor([this] { return !popupOpen(); }));
}

TEST_F(AppUpdateDialogViewTest, ClosingAnOptionalOfferFromOutsideDismissesIt) {
    offer(false);
    QCoro::Task<> check = AppUpdateService::instance()->checkAndPrompt(&context);
    ASSERT_TRUE(QmlView::waitFor([this] { return popupOpen(); }));
    QMetaObject::invokeMethod(popup(), "close"); // what a tap outside or Escape does
    runSync(std::move(check));
    // The closed popup also ends the offer inside the service: the task finishes and no dialog
    // state is left behind.
    EXPECT_EQ(AppUpdateService::instance()->dialog(), nullptr);
    // Here lies the difference from the "Later" button: closing from outside stores no build to
    // skip.
    EXPECT_FALSE(Preferences::instance().contains(QStringLiteral("zvr_update_skip_build")));
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST_F(AppUpdateDialogViewTest, RequiredUpdateHasOnlyUpdateAndShowsTheDownload) {
    offer(true);
    QCoro::Task<> check = AppUpdateService::instance()->checkAndPrompt(&context);
    ASSERT_TRUE(QmlView::waitFor([this] { return popupOpen(); }));

    EXPECT_EQ(popup()->property("title").toString(), QStringLiteral("Mise à jour requise"));
    EXPECT_FALSE(shown("updateDialogLaterButton"));
    EXPECT_TRUE(shown("updateDialogUpdateButton"));
    // Zero is Popup.NoAutoClose, so the popup does not close by itself on a press outside or on
    // Escape.
    EXPECT_EQ(popup()->property("closePolicy").toInt(), 0); // no tap outside, no Escape

    bool sawProgress = false;
    // The download phase may pass too quickly to be caught by polling the window, so it is noted
    // from the service's signal.
    QObject::connect(AppUpdateService::instance(), &AppUpdateService::dialogChanged, host, [&] {
        AppUpdateDialogState *dialog = AppUpdateService::instance()->dialog();
        if (dialog && dialog->phase() == AppUpdateDialogState::Phase::Download)
            sawProgress = true;
    });
    click(view->find(QStringLiteral("updateDialogUpdateButton")));
    runSync(std::move(check));

    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(launcher.starts.size(), 1);
    // One exit, with code 0, after exactly one process was started: the application makes way for
    // the installer.
    EXPECT_EQ(appExit.codes, QList<int>{0});
    EXPECT_TRUE(QmlView::waitFor([this] { return !popupOpen(); }));
}

TEST_F(AppUpdateDialogViewTest, DownloadShowsThePercentage) {
    offer(false);
    // Holds the installer's reply back until released, which keeps the progress dialog on screen
    // long enough to be examined. It is shared between the test and the scripted reply.
    auto download = std::make_shared<SiteHold>();
    // The path has to match the setup_url that offer() builds, or the download would miss the held
    // reply.
    site->script("GET", QStringLiteral("/downloads/ZentroviaMessenger-Setup-v1.1.0.exe"),
                 SiteReply::text(demoInstallerBytes(64 * 1024), "application/octet-stream").heldBy(download));
    QCoro::Task<> check = AppUpdateService::instance()->checkAndPrompt(&context);
    ASSERT_TRUE(QmlView::waitFor([this] { return popupOpen(); }));
    click(view->find(QStringLiteral("updateDialogUpdateButton")));

    // While the reply is held back the progress dialog shows 0 %, with no choice to make.
    ASSERT_TRUE(QmlView::waitFor([this] { return shown("updateDialogPercent"); }));
    EXPECT_EQ(popup()->property("title").toString(), QStringLiteral("Téléchargement…"));
    EXPECT_EQ(textOf("updateDialogPercent"), QStringLiteral("0 %"));
    EXPECT_TRUE(shown("updateDialogProgress"));
    EXPECT_FALSE(shown("updateDialogUpdateButton"));
    EXPECT_FALSE(shown("updateDialogLaterButton"));
    // Must come before the task is run to its end, since the check cannot finish while the
    // download is held back.
    download->release();
    runSync(std::move(check));
    EXPECT_EQ(launcher.starts.size(), 1);
}

} // namespace
