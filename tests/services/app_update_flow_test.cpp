/*
 * Runs the update service against a local test site, from reading the manifest to starting the
 * installer. A test scripts the site's answers, sets how the dialog is to be answered, then runs
 * checkAndPrompt(), checkOnLaunch() or probe() to its end. Fakes stand in for the signature check,
 * the process start and the exit, so a full update leaves records instead of effects. The fixture
 * collects offers, progress, notifications and debug lines through the service's signals and a
 * message handler; since the service and the handler are process-wide, TearDown() has to undo all
 * that SetUp() installs.
 */
#include "app_update_fakes.h"
#include "platform/preferences.h"
#include "routes_update.h"
#include "services/app_update_service.h"
#include "services/app_update_service_testing.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "ui_support/recording_url_launcher.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <functional>

using T = AppUpdateServiceTesting;
using namespace std::chrono_literals;

namespace {

// The two sources of a manifest: the route is asked first, and the static file is read when the
// route gives nothing usable.
const QString kRoute = SiteRoutePrefix::kMobile + QStringLiteral("/app-update");
const QString kStaticPath = QStringLiteral("/wp-content/uploads/zentrovia-messenger/update.json");
// The installer is served under this name and saved under it as well, so installerPath() can be
// compared with the paths that the fakes received.
const QString kInstaller = QStringLiteral("ZentroviaMessenger-Setup-v1.1.0.exe");
constexpr qint64 kHourMs = 3'600'000;

// Global because a Qt message handler is a plain function and cannot capture the fixture. It
// points to the running test's list and is null between tests.
QStringList *g_debugLines = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Keeps the lines with the service's prefix and passes the others on to the handler that was there
// before. A kept line is not passed on, so it appears in the test's output just when an assertion
// prints it.
void captureDebug(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (g_debugLines && message.startsWith(QStringLiteral("[AppUpdate]")))
        g_debugLines->append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// What an offer showed, copied while its dialog was open; by the time a run has ended and the test
// looks, the service no longer has that dialog.
struct OfferSeen {
    QString title;
    QString installedLine;
    QString remoteLine;
    QString notes;
    bool canLater;
    bool closesOnOutsideTap;
};

// One state of the progress dialog, copied at each change so that a test can check the whole
// sequence.
struct ProgressSeen {
    bool indeterminate;
    double progress;
    QString percentText;
};

// Shared by the plain tests here and by the two parameterised suites, which inherit its wiring. A
// test changes the environment, the fakes or onOffer after SetUp() and before it starts a check.
class AppUpdateFlowTest : public SiteTest {
protected:
    // The order matters: the base class provides the site whose origin is used below, and the
    // service is reset before its environment is filled and its signals are connected.
    void SetUp() override {
        SiteTest::SetUp();
        registerUpdateRoutes(*site);
        // The static manifest offers the update that the tests of its fallback read.
        site->store<UpdateSiteState>().offerUpdate();
        T::reset();
        AppUpdateEnvironment &env = T::environment();
        // Installed is 1.0.0 with build 1, against which the default offer of 1.1.0 with build 2
        // is newer.
        env.localVersion = QStringLiteral("1.0.0");
        env.localBuild = QStringLiteral("1");
        env.manifestOrigin = site->origin();
        env.expectedSigner = QStringLiteral("Zentrovia");
        env.expectedSignerSha256 = QString::fromLatin1(FakeSignatureVerifier::kPublisherSha256);
        env.downloadDirectory = tempDir.path();
        // Short, because the tests read the recorded exit codes as soon as the run has ended.
        env.exitDelay = 20ms;
        // Reads nowMs at each call, so a test moves time by changing that field, without waiting.
        env.clock = [this] { return nowMs; };
        // The test site speaks plain http, which the service refuses for an installer. This origin
        // is the exception that lets the downloads through; PlainHttpSetupUrlIsRefused clears it
        // to see the refusal.
        env.plainHttpInstallerOrigin = site->origin();
        env.canInstall = true;

        // The fakes are members of the fixture and are registered by address, so they must be
        // unregistered before the fixture is destroyed.
        CodeSignatureVerifier::setInstanceForTesting(&verifier);
        ProcessLauncher::setInstanceForTesting(&launcher);
        ApplicationExit::setInstanceForTesting(&appExit);
        // Lets the launcher note, at the moment of a start, whether the hold given out by the
        // signature check is still alive.
        launcher.verifier = &verifier;

        // Set before the handler is installed, so that the handler has a list to write to from its
        // first message.
        g_debugLines = &debugLines;
        g_previousHandler = qInstallMessageHandler(captureDebug);

        // These lambdas capture the fixture and have no receiver object that would end the
        // connection with it. The connections are therefore kept and cut by hand in TearDown().
        connections.append(
            QObject::connect(service(), &AppUpdateService::dialogChanged, [this] { onDialog(); }));
        connections.append(QObject::connect(service(), &AppUpdateService::notificationRequested,
                                            [this](const QString &text) { notifications.append(text); }));
        connections.append(QObject::connect(service(), &AppUpdateService::changed, [this] { ++changes; }));
    }

    // Cuts the signals before the reset, so that nothing the reset may emit reaches the fixture's
    // lists. The old message handler goes back before the list pointer is cleared, and the base
    // class comes last because SetUp() began with it.
    void TearDown() override {
        for (const auto &connection : connections)
            QObject::disconnect(connection);
        T::reset();
        qInstallMessageHandler(g_previousHandler);
        g_debugLines = nullptr;
        CodeSignatureVerifier::setInstanceForTesting(nullptr);
        ProcessLauncher::setInstanceForTesting(nullptr);
        ApplicationExit::setInstanceForTesting(nullptr);
        SiteTest::TearDown();
    }

    static AppUpdateService *service() { return AppUpdateService::instance(); }
    // A guarded pointer to the view: it turns null once a test resets view, which is how a closed
    // window is imitated.
    QPointer<QObject> context() { return view.get(); }

    // With withLength false the address goes through /downloads/flux/, where the site sends the
    // same file without telling its length; progress then cannot be given in percent.
    QString installerUrl(const QString &name = kInstaller, bool withLength = true) const {
        return site->origin() +
               (withLength ? QStringLiteral("/downloads/") : QStringLiteral("/downloads/flux/")) + name;
    }
    QString installerPath(const QString &name = kInstaller) const {
        return QDir(tempDir.path()).filePath(name);
    }
    // The bytes the site serves under that name, or an empty array for a name it does not know.
    QByteArray servedInstaller(const QString &name = kInstaller) {
        return site->store<UpdateSiteState>().installers.value(name);
    }

    // The build is a JSON value rather than a number, which leaves the caller free in how it is
    // written in the manifest. All five keys are present, also when the notes are empty.
    static QJsonObject update(const QString &version, const QJsonValue &build, const QString &setupUrl,
                              bool force = false, const QString &notes = {}) {
        return QJsonObject{{"version", version},
                           {"build", build},
                           {"setup_url", setupUrl},
                           {"notes", notes},
                           {"force", force}};
    }
    // The flag and the update object are set apart, because a site with nothing new may still
    // describe its current version.
    void siteOffers(const QJsonObject &updateObject, bool available = true) {
        site->script("GET", kRoute,
                     SiteReply::json(QJsonObject{{"available", available}, {"update", updateObject}}));
    }
    // Version 1.1.0 with build 2, newer than the installed build 1. The first argument makes the
    // update required, the second chooses between a download with and without a length.
    void siteOffersDefault(bool force = false, bool withLength = true) {
        siteOffers(update(QStringLiteral("1.1.0"), 2, installerUrl(kInstaller, withLength), force,
                          QStringLiteral("Nouveau thème sombre.")));
    }

    // Runs at each dialogChanged. An offer is recorded and answered through onOffer; any other
    // phase is taken as progress and followed until its dialog is gone. A null dialog means that
    // it was closed, and there is nothing to record.
    void onDialog() {
        AppUpdateDialogState *dialog = service()->dialog();
        if (!dialog)
            return;
        if (dialog->phase() == AppUpdateDialogState::Phase::Offer) {
            offers.append({dialog->title(), dialog->installedLine(), dialog->remoteLine(), dialog->notes(),
                           dialog->canLater(), dialog->closesOnOutsideTap()});
            // An empty onOffer leaves the offer open, for a test that answers it by hand.
            if (onOffer) {
                QPointer<AppUpdateDialogState> target = dialog;
                // Answered from the event loop rather than inside the signal, so the service can
                // finish showing the dialog before a choice arrives. The dialog is the timer's
                // context, so the answer is dropped if the dialog is destroyed first.
                QTimer::singleShot(0, dialog, [this, target] {
                    if (target)
                        onOffer(target);
                });
            }
            return;
        }
        const auto record = [this, dialog] {
            progress.append({dialog->indeterminate(), dialog->progress(), dialog->percentText()});
        };
        // The opening state is recorded by hand, since progressChanged reports later changes
        // alone; the tests expect 0 % as the first entry.
        record();
        // The dialog is also the receiver, so the connection ends with it and the captured pointer
        // is not used afterwards.
        QObject::connect(dialog, &AppUpdateDialogState::progressChanged, dialog, record);
    }

    static void chooseUpdate(AppUpdateDialogState *dialog) { dialog->chooseUpdate(); }
    static void chooseLater(AppUpdateDialogState *dialog) { dialog->chooseLater(); }
    // Ends the run whether or not the offer may be closed. A required update ignores dismiss(),
    // and the awaited check would go on waiting, so that one is accepted instead and its
    // installation runs.
    static void closeIfAllowed(AppUpdateDialogState *dialog) {
        if (dialog->closesOnOutsideTap())
            dialog->dismiss();
        else
            dialog->chooseUpdate();
    }

    // Far enough from zero for the launch cases to go back in time: 600 minutes earlier is hour
    // 90, still a positive time stamp.
    qint64 nowMs = 100 * kHourMs;
    // Stands for the view that asks for the check; context() hands out a guarded pointer to it.
    std::unique_ptr<QObject> view = std::make_unique<QObject>();
    FakeSignatureVerifier verifier;
    FakeProcessLauncher launcher;
    FakeApplicationExit appExit;
    // By default each offer is accepted, so a test that sets nothing here goes on to the download
    // and what follows.
    std::function<void(AppUpdateDialogState *)> onOffer = chooseUpdate;
    QList<OfferSeen> offers;
    QList<ProgressSeen> progress;
    QStringList notifications;
    QStringList debugLines;
    // Counts the changed signals, which mark among other things the start and the end of a probe.
    int changes = 0;
    QList<QMetaObject::Connection> connections;
};

// ---- manual check ------------------------------------------------------------------------------

TEST_F(AppUpdateFlowTest, UpToDateShowsTheInstalledVersion) {
    // The manifest says that nothing is available but has a version and an address. That makes it
    // usable, so the static file, which would offer 1.1.0, must not be asked.
    siteOffers(update(QStringLiteral("1.0.0"), 1, installerUrl()), false);
    runSync(service()->checkAndPrompt(context()));

    EXPECT_EQ(notifications, QStringList{QStringLiteral("Vous êtes à jour (v1.0.0+1).")});
    EXPECT_TRUE(offers.isEmpty());
    EXPECT_FALSE(service()->hasPending());
    EXPECT_TRUE(site->requestsTo(kStaticPath).isEmpty()); // the route's manifest was usable
    EXPECT_TRUE(debugLines.contains(QStringLiteral(
        "[AppUpdate] probe local=v1.0.0+1 remote=v1.0.0+1 available=false newer=false setup=true")));
    EXPECT_GE(changes, 2); // at the start and the end of the probe
}

// The whole path of an accepted update: offer, download, signature check, start of the installer
// and exit with code 0.
TEST_F(AppUpdateFlowTest, OptionalUpdateIsDownloadedVerifiedAndStarted) {
    // Without a cookie in the session, the check at the end that the download carried none would
    // prove nothing.
    WpApiServiceTesting::setCookie(QStringLiteral("wordpress_logged_in_abc"), QStringLiteral("secret"));
    siteOffersDefault();
    runSync(service()->checkAndPrompt(context()));

    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers[0].title, QStringLiteral("Mise à jour disponible"));
    EXPECT_EQ(offers[0].installedLine, QStringLiteral("Version installée : v1.0.0+1"));
    EXPECT_EQ(offers[0].remoteLine, QStringLiteral("Nouvelle version : v1.1.0+2"));
    EXPECT_EQ(offers[0].notes, QStringLiteral("Nouveau thème sombre."));
    EXPECT_TRUE(offers[0].canLater);
    ASSERT_TRUE(service()->hasPending());
    // The pending update outlives the dialog: it is still there after the installer has been
    // started.
    EXPECT_EQ(service()->pending()->remoteLabel(), QStringLiteral("v1.1.0+2"));

    const QString path = installerPath();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), servedInstaller());
    EXPECT_EQ(verifier.paths, QStringList{path});
    // The fake reads the file when it is asked to verify it, so this shows that the download was
    // complete on disk by then.
    EXPECT_EQ(verifier.checkedBytes, servedInstaller());

    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, path);
    // Compared as directories rather than as strings, so that a difference in how the same path is
    // written does not count.
    EXPECT_EQ(QDir(launcher.starts[0].workingDirectory), QDir(tempDir.path()));
    EXPECT_TRUE(launcher.starts[0].fileHeld); // nothing could replace the file between check and start
    EXPECT_EQ(appExit.codes, QList<int>{0});
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_EQ(service()->dialog(), nullptr);

    // The member's cookies stay with the site: the installer's host gets none.
    const QList<SiteRequest> downloads = site->requestsTo(QStringLiteral("/downloads/") + kInstaller);
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_TRUE(downloads[0].header("cookie").isEmpty());
}

// Where no installer can ever run, the offer says so before anything is chosen and its button opens
// the site's download page (web links only): nothing is downloaded, verified or started.
TEST_F(AppUpdateFlowTest, WhereNothingCanBeInstalledTheOfferOpensTheDownloadPage) {
    // The launcherAccepts field is the answer of the fake link launcher, and launched lists what
    // it was asked to open. A refused address is listed too, whereas the file: address is stopped
    // before it reaches the launcher, even one that would accept it.
    struct Case {
        const char *name;
        QString page;
        bool launcherAccepts;
        QList<QUrl> launched;
        QStringList notifications;
    };
    const QString refused = QStringLiteral("Impossible d’ouvrir la page de téléchargement.");
    const QList<Case> cases = {
        {"opened", QStringLiteral("https://www.zentrovia.fr"), true, {QUrl("https://www.zentrovia.fr")}, {}},
        {"refused by the system",
         QStringLiteral("https://www.zentrovia.fr"),
         false,
         {QUrl("https://www.zentrovia.fr")},
         {refused}},
        {"not a web link", QStringLiteral("file:///tmp/setup.exe"), true, {}, {refused}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one case, so it is unregistered below before the iteration destroys it.
        RecordingUrlLauncher links;
        links.accept = c.launcherAccepts;
        UrlLauncher::setInstance(&links);
        T::environment().canInstall = false;
        T::environment().downloadPage = c.page;
        notifications.clear();
        QString footnote;
        QString button;
        // The texts are copied here because the dialog is gone once the check returns.
        onOffer = [&](AppUpdateDialogState *dialog) {
            footnote = dialog->footnote();
            button = dialog->updateLabel();
            dialog->chooseUpdate();
        };
        // A required update, to show that even this one leads to the page and not to an
        // installation.
        siteOffersDefault(true);
        runSync(service()->checkAndPrompt(context()));
        UrlLauncher::setInstance(nullptr);

        EXPECT_EQ(footnote,
                  QStringLiteral("Cette version ne peut pas s’installer d’elle-même sur ce système : "
                                 "téléchargez-la depuis la page du site."));
        EXPECT_EQ(button, QStringLiteral("Ouvrir la page de téléchargement"));
        EXPECT_EQ(links.launched, c.launched);
        EXPECT_EQ(notifications, c.notifications);
        // The recorded requests, paths, starts and codes are not cleared between the cases; they
        // have to stay empty over all of them.
        EXPECT_TRUE(site->requestsTo(QStringLiteral("/downloads/") + kInstaller).isEmpty());
        EXPECT_TRUE(verifier.paths.isEmpty());
        EXPECT_TRUE(launcher.starts.isEmpty());
        EXPECT_TRUE(appExit.codes.isEmpty());
        EXPECT_EQ(service()->dialog(), nullptr);
    }
}

// Writing the new file over the old one without cutting it would leave a tail of x bytes, and the
// bytes seen by the verifier would differ from those served.
TEST_F(AppUpdateFlowTest, ExistingInstallerFileIsReplaced) {
    QFile stale(installerPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(3 * 1024 * 1024, 'x')); // longer than the new one
    stale.close();
    siteOffersDefault();
    runSync(service()->checkAndPrompt(context()));
    EXPECT_EQ(verifier.checkedBytes, servedInstaller());
}

// Neither way out may close a required offer or store the build as skipped; the update button is
// the one that ends it.
TEST_F(AppUpdateFlowTest, RequiredUpdateCannotBePutOff) {
    siteOffersDefault(true);
    bool stayedOpen = false;
    onOffer = [&](AppUpdateDialogState *dialog) {
        dialog->dismiss();
        dialog->chooseLater();
        // Looked at inside the callback, between the refused attempts and the accepted one, since
        // the dialog does not outlast the run.
        stayedOpen = service()->dialog() == dialog && dialog->choice() == AppUpdateDialogState::Choice::None;
        // Without this choice the dialog would stay open and the awaited check would not end.
        dialog->chooseUpdate();
    };
    runSync(service()->checkAndPrompt(context()));

    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers[0].title, QStringLiteral("Mise à jour requise"));
    EXPECT_FALSE(offers[0].canLater);
    EXPECT_FALSE(offers[0].closesOnOutsideTap);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(Preferences::instance().contains(QStringLiteral("zvr_update_skip_build")));
    EXPECT_EQ(launcher.starts.size(), 1);
}

// Choosing "later" stores the build number, 2 here. The launch check respects it, while a check
// asked for by hand still offers that build.
TEST_F(AppUpdateFlowTest, LaterPutsTheBuildOffAtLaunchOnly) {
    siteOffersDefault();
    onOffer = chooseLater;
    runSync(service()->checkOnLaunch(context()));
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(Preferences::instance().integer(QStringLiteral("zvr_update_skip_build")), 2);
    EXPECT_TRUE(site->requestsTo(QStringLiteral("/downloads/") + kInstaller).isEmpty());
    EXPECT_EQ(service()->dialog(), nullptr);

    // Two hours pass the one-hour limit that applies while an update is pending, so the second
    // launch check has to ask the site again.
    nowMs += 2 * kHourMs;
    runSync(service()->checkOnLaunch(context()));
    EXPECT_EQ(site->requestsTo(kRoute).size(), 2); // probed again, but the build stays put off
    EXPECT_EQ(offers.size(), 1);

    // The offer is optional, so this dismisses it, and no start may follow.
    onOffer = closeIfAllowed;
    runSync(service()->checkAndPrompt(context()));
    EXPECT_EQ(offers.size(), 2); // the manual check offers it anyway
    EXPECT_TRUE(launcher.starts.isEmpty());
}

// ---- launch-check rules ------------------------------------------------------------------------

struct LaunchCase {
    // One launch check: the state before it and what is expected of it. The name is also the
    // test's suffix. The offered build is 2 in every case, which is what skippedBuild is measured
    // against.
    const char *name;
    bool pendingBefore;
    qint64 minutesSinceLastCheck;
    bool forced;
    qint64 skippedBuild; // 0: none stored
    // False destroys the view before the check, so that the service gets a null context.
    bool viewAlive;
    // Asking the site and showing an offer are expected separately: a recent pending update is
    // offered without a request, and a skipped build is asked for without an offer.
    bool probes;
    bool offers;
};

// Adds the table's parameter to the fixture; each case gets its own SetUp() and TearDown().
class LaunchCheckRulesTest : public AppUpdateFlowTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchCheckRulesTest, ProbesAndOffersAsTheRulesSay) {
    const LaunchCase c = GetParam();
    siteOffersDefault(c.forced);
    // Put in place directly, so that no request to the site is counted before the check itself.
    if (c.pendingBefore)
        T::setPending(AppUpdateInfo{
            QStringLiteral("1.1.0"), 2, installerUrl(), {}, c.forced, QStringLiteral("1.0.0"), 1});
    // Minutes become milliseconds: 59 minutes are 3,540,000 ms, just under the hour of 3,600,000
    // ms, and 60 minutes reach it exactly.
    const qint64 lastCheck = nowMs - c.minutesSinceLastCheck * 60'000;
    Preferences::instance().setInteger(QStringLiteral("zvr_update_last_check_ms"), lastCheck);
    // Zero leaves the preference absent, which is the state before anyone has put an update off.
    if (c.skippedBuild > 0)
        Preferences::instance().setInteger(QStringLiteral("zvr_update_skip_build"), c.skippedBuild);
    if (!c.viewAlive)
        view.reset();
    // Works for both kinds of offer in the table: the optional ones are dismissed and the required
    // ones go on to the installation.
    onOffer = closeIfAllowed;

    runSync(service()->checkOnLaunch(context()));

    EXPECT_EQ(site->requestsTo(kRoute).size(), c.probes ? 1 : 0);
    // The time of the last check moves to now when the site was asked and stays as it was
    // otherwise. If it moved without a request, frequent launches would keep putting the next
    // probe off.
    EXPECT_EQ(Preferences::instance().integer(QStringLiteral("zvr_update_last_check_ms")),
              c.probes ? nowMs : lastCheck);
    EXPECT_EQ(offers.size(), c.offers ? 1 : 0);
    EXPECT_TRUE(notifications.isEmpty());
}

// The hour counts just when an update is pending, and it is over at exactly 60 minutes. A stored
// build suppresses the offer if it equals the offered 2 and the update is not required; a stored 1
// has no effect. Without a view the site is still asked, but nothing is shown.
INSTANTIATE_TEST_SUITE_P(
    Rules, LaunchCheckRulesTest,
    ::testing::Values(LaunchCase{"NothingPendingAlwaysProbes", false, 1, false, 0, true, true, true},
                      LaunchCase{"PendingCheckedHalfAnHourAgo", true, 30, false, 0, true, false, true},
                      LaunchCase{"PendingCheckedJustUnderAnHourAgo", true, 59, false, 0, true, false, true},
                      LaunchCase{"PendingCheckedAnHourAgo", true, 60, false, 0, true, true, true},
                      LaunchCase{"SkippedOptionalBuild", false, 600, false, 2, true, true, false},
                      LaunchCase{"SkippedBuildButForced", false, 600, true, 2, true, true, true},
                      LaunchCase{"AnotherBuildSkipped", false, 600, false, 1, true, true, true},
                      LaunchCase{"ViewGone", false, 600, false, 0, false, true, false}),
    [](const ::testing::TestParamInfo<LaunchCase> &info) { return std::string(info.param.name); });

// ---- refusals and failures ---------------------------------------------------------------------

TEST_F(AppUpdateFlowTest, PlainHttpSetupUrlIsRefused) {
    // Takes away the exception made in SetUp(), so the site's http address is now like any other
    // one.
    T::environment().plainHttpInstallerOrigin.clear();
    siteOffersDefault();
    runSync(service()->checkAndPrompt(context()));

    // The offer still appears: the address is refused after the choice, and before any request for
    // the file.
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(notifications, QStringList{QStringLiteral("Mise à jour échouée : Adresse de l’installateur "
                                                        "refusée : une adresse https est requise.")});
    EXPECT_TRUE(site->requestsTo(QStringLiteral("/downloads/") + kInstaller).isEmpty());
    EXPECT_FALSE(QFile::exists(installerPath()));
    EXPECT_TRUE(verifier.paths.isEmpty());
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_TRUE(appExit.codes.isEmpty());
    EXPECT_EQ(service()->dialog(), nullptr); // the progress dialog went away
}

TEST_F(AppUpdateFlowTest, DownloadFailuresAreShownWithTheirText) {
    // Listening on a free port and closing it again gives an address where a connection is
    // refused. The port is read before close(), after which the server no longer reports it.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedOrigin = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    site->script("GET", QStringLiteral("/downloads/panne.exe"), SiteReply::text("Panne", "text/plain", 500));

    // The first two texts are fixed by the HTTP status. For the closed port the rest of the text
    // comes from the network layer, so exact is false, and the test asks for the prefix with
    // something after it.
    const struct {
        QString setupUrl;
        QString allowedOrigin;
        QString expectedPrefix;
        bool exact;
    } cases[] = {
        {installerUrl(QStringLiteral("ZentroviaMessenger-Setup-v9.9.9.exe")), site->origin(),
         QStringLiteral("Mise à jour échouée : Téléchargement impossible (404)."), true},
        {site->origin() + QStringLiteral("/downloads/panne.exe"), site->origin(),
         QStringLiteral("Mise à jour échouée : Téléchargement impossible (500)."), true},
        {closedOrigin + QStringLiteral("/downloads/") + kInstaller, closedOrigin,
         QStringLiteral("Mise à jour échouée : "), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setupUrl.toStdString());
        notifications.clear();
        // The closed port is another origin than the site. Without this it would be refused as
        // plain http, and the connection failure would not be reached.
        T::environment().plainHttpInstallerOrigin = c.allowedOrigin;
        siteOffers(update(QStringLiteral("1.1.0"), 2, c.setupUrl));
        runSync(service()->checkAndPrompt(context()));
        ASSERT_EQ(notifications.size(), 1);
        if (c.exact)
            EXPECT_EQ(notifications[0], c.expectedPrefix);
        else
            EXPECT_TRUE(notifications[0].startsWith(c.expectedPrefix) &&
                        notifications[0].size() > c.expectedPrefix.size())
                << notifications[0].toStdString();
        // Each failure has to close the progress dialog; one left open would stand in the way of
        // the next case.
        EXPECT_EQ(service()->dialog(), nullptr);
    }
    EXPECT_TRUE(verifier.paths.isEmpty());
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_TRUE(appExit.codes.isEmpty()); // the application keeps running
}

TEST_F(AppUpdateFlowTest, ProgressFollowsTheBytesReceived) {
    // Four MiB, 4,194,304 bytes, too much to arrive as a single chunk, so that there are steps
    // between 0 and 100 %.
    site->store<UpdateSiteState>().installers.insert(kInstaller, demoInstallerBytes(4 * 1024 * 1024));
    // Paced, so that a busy machine cannot read the whole file in one go.
    site->store<UpdateSiteState>().installerPaceMs = 30;
    siteOffersDefault();
    runSync(service()->checkAndPrompt(context()));

    ASSERT_GT(progress.size(), 2); // the file arrives in several chunks, each one reported
    EXPECT_EQ(progress.first().percentText, QStringLiteral("0 %"));
    EXPECT_FALSE(progress.first().indeterminate);
    EXPECT_DOUBLE_EQ(progress.last().progress, 1.0);
    EXPECT_EQ(progress.last().percentText, QStringLiteral("100 %"));
    // Starts at the second entry because each is compared with the one before it. A repeated value
    // would fail, as would one that goes back.
    for (qsizetype i = 1; i < progress.size(); ++i) {
        EXPECT_FALSE(progress[i].indeterminate);
        EXPECT_GT(progress[i].progress, progress[i - 1].progress); // told only of changes
    }
    // The verifier saw the whole file, so the last 100 % was not reported for a shortened one.
    EXPECT_EQ(verifier.checkedBytes.size(), 4 * 1024 * 1024);
}

TEST_F(AppUpdateFlowTest, ProgressIsIndeterminateWithoutALength) {
    // An optional update whose address leads to the download without a length.
    siteOffersDefault(false, false);
    runSync(service()->checkAndPrompt(context()));

    ASSERT_EQ(progress.size(), 2); // 0 % until the first chunk, then a spinner to the end
    EXPECT_FALSE(progress[0].indeterminate);
    EXPECT_EQ(progress[0].percentText, QStringLiteral("0 %"));
    EXPECT_TRUE(progress[1].indeterminate);
    EXPECT_EQ(verifier.checkedBytes, servedInstaller());
    EXPECT_EQ(launcher.starts.size(), 1);
}

// The certificate's thumbprint decides, not the signer's name. The fake verifier supplies the
// result of the check, and the cases vary that result and the pinned value.
TEST_F(AppUpdateFlowTest, OnlyAValidSignatureOfThePinnedCertificateStarts) {
    const QString nbsp(QChar(0x00A0));
    const QString failed = QStringLiteral("Mise à jour échouée : ");
    const QString publisher = QString::fromLatin1(FakeSignatureVerifier::kPublisherSha256);
    const QString other = QStringLiteral("0000000000000000000000000000000000000000000000000000000000000001");
    // Builds the refusal with the non-breaking spaces that French puts inside the quotation marks.
    // Compared with ordinary spaces, the texts would not match.
    const auto refusedFrom = [&](const QString &signer) {
        return failed + QStringLiteral("Installateur signé par «") + nbsp + signer + nbsp +
               QStringLiteral("» : ce n’est pas le certificat de «") + nbsp + QStringLiteral("Zentrovia") +
               nbsp + QStringLiteral("».");
    };
    // The pinned thumbprint as a release engineer may copy it: upper case, with colons.
    QString pinnedAsCopied;
    // Cuts the 64 digits into 32 pairs joined by colons: "3f1c5a" becomes "3F:1C:5A". The first
    // pair gets no colon because i is 0 there.
    for (qsizetype i = 0; i < publisher.size(); i += 2)
        pinnedAsCopied += (i ? QStringLiteral(":") : QString()) + publisher.mid(i, 2).toUpper();
    // The started field means that a start was asked for, not that it worked. In the cases that
    // get so far the launcher fails on purpose, which gives a notification to compare and keeps
    // the exit codes empty. An invalid signature without an error text gets the general wording.
    // The last case pins two thumbprints separated by a semicolon, and the second one matches.
    const struct {
        const char *name;
        bool valid;
        QString signer;
        QString sha256;
        QString error;
        QString pinned;
        bool launcherWorks;
        bool started;
        QString notification;
    } cases[] = {
        {"not signed",
         false,
         {},
         {},
         QStringLiteral("L’installateur n’est pas signé."),
         publisher,
         true,
         false,
         failed + QStringLiteral("L’installateur n’est pas signé.")},
        {"invalid signature",
         false,
         {},
         {},
         {},
         publisher,
         true,
         false,
         failed + QStringLiteral("Signature de l’installateur invalide.")},
        // A valid signature of anyone else is refused, also one in the publisher's name.
        {"another publisher",
         true,
         QStringLiteral("Autre Éditeur"),
         other,
         {},
         publisher,
         true,
         false,
         refusedFrom(QStringLiteral("Autre Éditeur"))},
        {"the publisher's name on another certificate",
         true,
         QStringLiteral("Zentrovia"),
         other,
         {},
         publisher,
         true,
         false,
         refusedFrom(QStringLiteral("Zentrovia"))},
        {"nothing pinned",
         true,
         QStringLiteral("Zentrovia"),
         publisher,
         {},
         QString(),
         true,
         false,
         failed + QStringLiteral("Aucun certificat d’éditeur n’est configuré pour les mises à jour.")},
        // The thumbprint decides, whatever the certificate's name has become.
        {"renamed certificate",
         true,
         QStringLiteral("Zentrovia SAS"),
         publisher,
         {},
         publisher,
         false,
         true,
         failed + QStringLiteral("Impossible de lancer l’installateur.")},
        {"pinned as copied, with a second pin",
         true,
         QStringLiteral("Zentrovia"),
         publisher,
         {},
         other + QStringLiteral(" ; ") + pinnedAsCopied,
         false,
         true,
         failed + QStringLiteral("Impossible de lancer l’installateur.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notifications.clear();
        // Cleared for each case, so that the count below belongs to this case alone.
        launcher.starts.clear();
        verifier.valid = c.valid;
        verifier.signer = c.signer;
        verifier.sha256 = c.sha256;
        verifier.error = c.error;
        launcher.succeed = c.launcherWorks;
        T::environment().expectedSignerSha256 = c.pinned;
        siteOffersDefault();
        runSync(service()->checkAndPrompt(context()));
        EXPECT_EQ(notifications, QStringList{c.notification});
        EXPECT_EQ(launcher.starts.size(), c.started ? 1 : 0);
    }
    // The application exits after a successful start, and none of these cases has one.
    EXPECT_TRUE(appExit.codes.isEmpty());
}

// ---- one update at a time ----------------------------------------------------------------------

TEST_F(AppUpdateFlowTest, SecondCheckAndPromptIsIgnoredWhileOneRuns) {
    // The delay of 200 ms keeps the first probe unanswered while the second call is made.
    site->script("GET", kRoute,
                 SiteReply::json(QJsonObject{{"available", true},
                                             {"update", update(QStringLiteral("1.1.0"), 2, installerUrl())}})
                     .withDelay(200));
    // Holds back the installer's answer until release(), so the download phase lasts as long as
    // the test needs it.
    auto download = std::make_shared<SiteHold>();
    site->script("GET", QStringLiteral("/downloads/") + kInstaller,
                 SiteReply::text(servedInstaller(), "application/octet-stream").heldBy(download));
    // Nothing answers the offer, which stays open until the test chooses by hand further down.
    onOffer = nullptr;

    // The task starts to run at once and goes on in the event loop; it is kept so that its end can
    // be awaited later. The next call must return without waiting for it.
    QCoro::Task<> first = service()->checkAndPrompt(context());
    runSync(service()->checkAndPrompt(context())); // while the probe runs
    ASSERT_TRUE(QTest::qWaitFor([] { return service()->dialog() != nullptr; }, 5000));
    runSync(service()->checkAndPrompt(context())); // while the dialog is open
    // The launch check is held to the same rule as the manual one: with a dialog open, it neither
    // asks the site nor offers anything.
    runSync(service()->checkOnLaunch(context()));
    EXPECT_EQ(site->requestsTo(kRoute).size(), 1);
    EXPECT_EQ(offers.size(), 1);

    service()->dialog()->chooseUpdate();
    // Waits for the phase rather than just for a dialog, because the offer may still be the
    // current one right after the choice.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return service()->dialog() &&
                   service()->dialog()->phase() == AppUpdateDialogState::Phase::Download;
        },
        5000));
    runSync(service()->checkAndPrompt(context())); // while the download runs
    download->release();
    // Waits for the first update to end; the counts below then cover all the calls made during it.
    runSync(std::move(first));

    EXPECT_EQ(site->requestsTo(kRoute).size(), 1);
    EXPECT_EQ(site->requestsTo(QStringLiteral("/downloads/") + kInstaller).size(), 1);
    EXPECT_EQ(offers.size(), 1);
    EXPECT_EQ(launcher.starts.size(), 1);
    EXPECT_TRUE(notifications.isEmpty());

    // Once the update has ended, a new check runs again.
    siteOffers(update(QStringLiteral("1.0.0"), 1, installerUrl()), false);
    runSync(service()->checkAndPrompt(context()));
    EXPECT_EQ(notifications, QStringList{QStringLiteral("Vous êtes à jour (v1.0.0+1).")});
}

// ---- reading the manifests ---------------------------------------------------------------------

TEST_F(AppUpdateFlowTest, StaticManifestIsReadWhenTheRouteGivesNothingUsable) {
    // Three answers that lead to the static file: no update object, an update whose address is
    // blank, and an HTTP error. The first two share one debug line, while the error is logged with
    // the site's message.
    const struct {
        SiteReply reply;
        QString debugLine;
    } cases[] = {
        {SiteReply::json(QJsonObject{{"available", false}}),
         QStringLiteral("[AppUpdate] API manifest empty/unavailable — trying update.json")},
        {SiteReply::json(QJsonObject{{"available", false},
                                     {"update", QJsonObject{{"version", "1.2.0"}, {"setup_url", " "}}}}),
         QStringLiteral("[AppUpdate] API manifest empty/unavailable — trying update.json")},
        {SiteReply::wpError(500, QStringLiteral("panne"), QStringLiteral("Serveur en maintenance.")),
         QStringLiteral("[AppUpdate] API fetch failed: Serveur en maintenance.")},
    };
    WpApiServiceTesting::setCookie(QStringLiteral("wordpress_logged_in_abc"), QStringLiteral("secret"));
    // Has to grow by one with each case: the static file is read once per probe, not repeatedly
    // and not left out.
    int staticRequests = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.debugLine.toStdString());
        debugLines.clear();
        // With nothing pending, the update returned below can come from the static file alone and
        // not from the case before.
        T::setPending(std::nullopt);
        site->script("GET", kRoute, c.reply);
        const std::optional<AppUpdateInfo> info = runSync(service()->probe());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->remoteLabel(), QStringLiteral("v1.1.0+2"));
        EXPECT_EQ(info->setupUrl, installerUrl());
        EXPECT_EQ(site->requestsTo(kStaticPath).size(), ++staticRequests);
        EXPECT_TRUE(debugLines.contains(c.debugLine));
        EXPECT_TRUE(debugLines.contains(QStringLiteral(
            "[AppUpdate] probe local=v1.0.0+1 remote=v1.1.0+2 available=true newer=true setup=true")));
    }
    // The static file is fetched like any public file: no cookie, the real host.
    const SiteRequest request = site->requestsTo(kStaticPath).last();
    EXPECT_TRUE(request.header("cookie").isEmpty());
    EXPECT_EQ(request.header("host"), QStringLiteral("127.0.0.1:%1").arg(site->port()).toUtf8());
}

// A probe that finds no readable manifest returns the earlier pending update and keeps it, instead
// of treating silence as "nothing new".
TEST_F(AppUpdateFlowTest, UnreadableManifestsLeaveThePendingUpdate) {
    site->script("GET", kRoute,
                 SiteReply::wpError(404, QStringLiteral("rest_no_route"), QStringLiteral("Absent.")));
    // Short, so that the case in which the site does not answer ends soon.
    T::environment().manifestTimeout = 300ms;
    const AppUpdateInfo earlier{QStringLiteral("1.1.0"), 2, installerUrl(), {}, false,
                                QStringLiteral("1.0.0"), 1};
    // Copied before the cases run, because the first of them empties the manifest in the site's
    // store.
    QJsonObject incomplete = site->store<UpdateSiteState>().manifest;
    incomplete.remove(QStringLiteral("setup_url"));

    // Each arrange function breaks the static file in another way: absent, without an address, not
    // JSON, and without an answer. The JSON case compares the start of the line alone, since the
    // parser's own message follows it.
    const struct {
        std::function<void()> arrange;
        QString debugLine;
        bool prefixOnly;
    } cases[] = {
        {[&] { site->store<UpdateSiteState>().manifest = QJsonObject(); },
         QStringLiteral("[AppUpdate] update.json HTTP 404"), false},
        {[&] { site->store<UpdateSiteState>().manifest = incomplete; },
         QStringLiteral("[AppUpdate] update.json incomplete"), false},
        {[&] {
             site->script("GET", kStaticPath, SiteReply::text("<html>pas de manifeste</html>", "text/html"));
         },
         QStringLiteral("[AppUpdate] update.json fetch failed: "), true},
        {[&] {
             SiteReply hang;
             hang.hang = true;
             site->script("GET", kStaticPath, hang);
         },
         QStringLiteral("[AppUpdate] update.json fetch failed: Délai de la requête dépassé."), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.debugLine.toStdString());
        debugLines.clear();
        // Set again for each case, so that none depends on what the one before has left.
        T::setPending(earlier);
        c.arrange();
        const std::optional<AppUpdateInfo> info = runSync(service()->probe());
        EXPECT_EQ(info, std::optional<AppUpdateInfo>(earlier));
        EXPECT_EQ(service()->pending(), std::optional<AppUpdateInfo>(earlier));
        EXPECT_TRUE(debugLines.contains(QStringLiteral(
            "[AppUpdate] API fetch failed: Cette fonction n’est pas disponible sur ce site.")));
        // Compares whole lines unless the case asks for the prefix; the captured lines are printed
        // on failure.
        const bool found = std::any_of(debugLines.begin(), debugLines.end(), [&](const QString &line) {
            return c.prefixOnly ? line.startsWith(c.debugLine) : line == c.debugLine;
        });
        EXPECT_TRUE(found) << debugLines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(debugLines.contains(QStringLiteral("[AppUpdate] probe: no remote (local v1.0.0+1)")));
    }

    // With nothing readable, the manual check offers the update found earlier.
    onOffer = closeIfAllowed;
    runSync(service()->checkAndPrompt(context()));
    EXPECT_EQ(offers.size(), 1);
    EXPECT_TRUE(notifications.isEmpty());
}

TEST_F(AppUpdateFlowTest, StaticManifestBodyFollowsItsCharset) {
    // The route has nothing to offer, which sends every probe here to the static file.
    site->script("GET", kRoute, SiteReply::json(QJsonObject{{"available", false}}));
    // The same word in two encodings: its é is two bytes in UTF-8 and one byte in Latin-1, so
    // reading with the wrong one changes the text.
    const QByteArray utf8 = QStringLiteral("Améliorations").toUtf8();
    const QByteArray latin1 = QStringLiteral("Améliorations").toLatin1();
    // The charset named in the header counts. Without one, JSON is read as UTF-8 and text/plain as
    // Latin-1.
    const struct {
        QByteArray contentType;
        QByteArray notes;
    } cases[] = {
        {"application/json", utf8},
        {"application/json; charset=utf-8", utf8},
        {"application/json; charset=ISO-8859-1", latin1},
        {"text/plain", latin1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        // Put together from bytes, because Qt's JSON writer produces UTF-8 and could not give the
        // Latin-1 bodies.
        const QByteArray body = R"({"version":"1.1.0","build":2,"setup_url":")" + installerUrl().toUtf8() +
                                R"(","notes":")" + c.notes + R"("})";
        site->script("GET", kStaticPath, SiteReply::text(body, c.contentType));
        const std::optional<AppUpdateInfo> info = runSync(service()->probe());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->notes, QStringLiteral("Améliorations"));
    }
}

// One manifest read against one installed version. The build and the force flag are JSON values,
// so a case can give them a type other than the expected one or leave the build out.
struct ManifestCase {
    const char *name;
    QJsonValue build;
    const char *version;
    QJsonValue force;
    const char *localVersion;
    // Text, because an installed build that is not a number is one of the cases.
    const char *localBuild;
    qint64 expectedBuild; // 0: no update expected
    bool forced;
};

// Adds the manifest table to the fixture; these tests call probe() directly, so no dialog is
// involved.
class ProbeReadingTest : public AppUpdateFlowTest, public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(ProbeReadingTest, ReadsTheManifestLeniently) {
    const ManifestCase c = GetParam();
    T::environment().localVersion = QString::fromUtf8(c.localVersion);
    T::environment().localBuild = QString::fromUtf8(c.localBuild);
    // The spaces around the address and the notes are there to be trimmed; the checks below
    // compare with the trimmed values.
    QJsonObject updateObject{{"version", QString::fromUtf8(c.version)},
                             {"setup_url", QStringLiteral("  ") + installerUrl()},
                             {"notes", "  Notes.  "},
                             {"force", c.force}};
    // An undefined build leaves the key out, and the last part of the version must supply the
    // number: 1.4.60 gives build 60.
    if (!c.build.isUndefined())
        updateObject.insert(QStringLiteral("build"), c.build);
    siteOffers(updateObject);

    const std::optional<AppUpdateInfo> info = runSync(service()->probe());
    // No update means that nothing is returned and nothing is left pending; the remaining checks
    // would have no value to read.
    if (c.expectedBuild == 0) {
        EXPECT_FALSE(info.has_value());
        EXPECT_FALSE(service()->hasPending());
        return;
    }
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->build, c.expectedBuild);
    // Only the JSON value true makes an update required; the number 1 in ForceOnlyWhenTrue does
    // not.
    EXPECT_EQ(info->force, c.forced);
    EXPECT_EQ(info->setupUrl, installerUrl());
    EXPECT_EQ(info->notes, QStringLiteral("Notes."));
    EXPECT_EQ(info->localVersion, QString::fromUtf8(c.localVersion));
}

// With a numeric installed build the builds alone decide: 57 against 57 is no update, even for
// version 9.0.0 over 1.4.2. With "abc" installed the versions are compared part by part as
// numbers, so 1.10.0 is newer than 1.9.9 because 10 exceeds 9, and 2.0 equals 2.0.0.
INSTANTIATE_TEST_SUITE_P(
    Manifests, ProbeReadingTest,
    ::testing::Values(
        ManifestCase{"NewerBuild", 58, "1.4.3", true, "1.4.2", "57", 58, true},
        ManifestCase{"SameBuildWhateverTheVersion", 57, "9.0.0", false, "1.4.2", "57", 0, false},
        ManifestCase{"BuildFromTheLastVersionPart", QJsonValue(QJsonValue::Undefined), "1.4.60", false,
                     "1.4.2", "57", 60, false},
        ManifestCase{"BuildAsText", " 58 ", "1.4.3", false, "1.4.2", "57", 58, false},
        ManifestCase{"ForceOnlyWhenTrue", 58, "1.4.3", 1, "1.4.2", "57", 58, false},
        ManifestCase{"InstalledBuildNotANumberVersionsDecide", 3, "1.10.0", false, "1.9.9", "abc", 3, false},
        ManifestCase{"InstalledBuildNotANumberSameVersion", 3, "2.0", false, "2.0.0", "abc", 0, false}),
    [](const ::testing::TestParamInfo<ManifestCase> &info) { return std::string(info.param.name); });

} // namespace
