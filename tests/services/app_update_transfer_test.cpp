/*
 * Runs whole update checks against a local test site: a manifest is fetched, the offer is accepted
 * by a handler, the installer is downloaded, then verified and launched through fakes. A run ends
 * either in a recorded launch or in a notification, and the tests read both. The service, the
 * environment, the idle limit and the fakes are process-wide, so SetUp installs them and TearDown
 * takes them away again. One test adds a small TLS server to redirect a download from HTTPS to
 * plain HTTP.
 */
#include "app_update_fakes.h"
#include "routes_update.h"
#include "services/app_update_service.h"
#include "services/app_update_service_testing.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "utils/transfer_limits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

using T = AppUpdateServiceTesting;
using namespace std::chrono_literals;

namespace {

const QString kRoute = QStringLiteral("/wp-json/zentrovia/v1/mobile/app-update");
const QString kStaticPath = QStringLiteral("/wp-content/uploads/zentrovia-messenger/update.json");
// Serves both as the key in the site's installer store and as the last part of the download
// address, so the two must stay equal.
const QString kInstaller = QStringLiteral("ZentroviaMessenger-Setup-v1.1.0.exe");
const QString kFailed = QStringLiteral("Mise à jour échouée : ");

// The update service's transfers with the site: the manifests and the installer download, with an
// idle limit short enough to be waited for. Every offer is taken.
class UpdateTransferTest : public SiteTest {
protected:
    // The base class comes first because it provides the site used below. The reset comes before
    // the environment is filled, as it would otherwise wipe these values.
    void SetUp() override {
        SiteTest::SetUp();
        registerUpdateRoutes(*site);
        T::reset();
        TransferLimits::setIdleForTesting(300ms);
        AppUpdateEnvironment &env = T::environment();
        // Version 1.0.0 with build 1 is below the 1.1.0 with build 2 that siteOffers announces, so
        // the offer counts as newer.
        env.localVersion = QStringLiteral("1.0.0");
        env.localBuild = QStringLiteral("1");
        env.manifestOrigin = site->origin();
        env.expectedSignerSha256 = QString::fromLatin1(FakeSignatureVerifier::kPublisherSha256);
        env.downloadDirectory = tempDir.path();
        env.exitDelay = 20ms;
        // The clock stands still at 360,000,000, so the outcome does not depend on when the test
        // runs.
        env.clock = [] { return qint64(100) * 3'600'000; };
        // The test site speaks plain HTTP, so its origin is named here as the one allowed to serve
        // an installer that way.
        env.plainHttpInstallerOrigin = site->origin();
        // Set by hand because the default is false outside Windows, where the launch could not be
        // tested.
        env.canInstall = true;
        // The three fakes are members of the fixture and the process keeps pointers to them, so
        // TearDown must clear these before they are destroyed.
        CodeSignatureVerifier::setInstanceForTesting(&verifier);
        ProcessLauncher::setInstanceForTesting(&launcher);
        ApplicationExit::setInstanceForTesting(&appExit);
        connections.append(
            QObject::connect(AppUpdateService::instance(), &AppUpdateService::dialogChanged, [] {
                AppUpdateDialogState *dialog = AppUpdateService::instance()->dialog();
                // The signal also comes when the dialog is gone or has moved on to the download,
                // so both are filtered out before choosing.
                if (dialog && dialog->phase() == AppUpdateDialogState::Phase::Offer) {
                    QPointer<AppUpdateDialogState> target = dialog;
                    // The choice waits for the next turn of the event loop, so the dialog does not
                    // change while its own signal is still being delivered. The QPointer covers a
                    // dialog deleted in between.
                    QTimer::singleShot(0, dialog, [target] {
                        if (target)
                            target->chooseUpdate();
                    });
                }
            }));
        connections.append(QObject::connect(AppUpdateService::instance(),
                                            &AppUpdateService::notificationRequested,
                                            [this](const QString &text) { notifications.append(text); }));
    }
    // The handlers go first, since one captures this fixture and the service outlives it. The
    // reset then happens while the fakes are still in place, and the site is closed last.
    void TearDown() override {
        for (const auto &connection : connections)
            QObject::disconnect(connection);
        T::reset();
        TransferLimits::restoreIdleForTesting();
        CodeSignatureVerifier::setInstanceForTesting(nullptr);
        ProcessLauncher::setInstanceForTesting(nullptr);
        ApplicationExit::setInstanceForTesting(nullptr);
        spinFor(50); // the stand-in sees the aborted connections close
        SiteTest::TearDown();
    }

    void siteOffers(const QString &setupUrl) {
        site->script(
            "GET", kRoute,
            SiteReply::json(QJsonObject{
                {"available", true},
                {"update", QJsonObject{{"version", "1.1.0"}, {"build", 2}, {"setup_url", setupUrl}}}}));
    }
    // Returns once the check has ended, with any download and launch, so tests can look at the
    // notifications and fakes right after it.
    void check() { runSync(AppUpdateService::instance()->checkAndPrompt(&context), 15000); }

    FakeSignatureVerifier verifier;
    FakeProcessLauncher launcher;
    FakeApplicationExit appExit;
    QObject context;
    QStringList notifications;
    QList<QMetaObject::Connection> connections;
};

// Both manifest addresses hang, so the check has no answer at all to work with. It then ends with
// the up-to-date text rather than a failure.
TEST_F(UpdateTransferTest, ASiteThatNeverAnswersEndsTheCheck) {
    SiteReply hang;
    hang.hang = true;
    site->script("GET", kRoute, hang);
    site->script("GET", kStaticPath, hang);
    QElapsedTimer elapsed;
    elapsed.start();
    check();
    EXPECT_LT(elapsed.elapsed(), 5000); // well within the static manifest's own 12 s
    EXPECT_EQ(notifications, QStringList{QStringLiteral("Vous êtes à jour (v1.0.0+1).")});
}

// The idle limit measures silence, not total duration. The first download goes quiet in mid-body
// and fails; the second takes longer overall but keeps sending, and completes.
TEST_F(UpdateTransferTest, AnInstallerThatStopsComingFailsAndASlowOneCompletes) {
    const QByteArray bytes = demoInstallerBytes(64 * 1024);
    SiteReply stalled = SiteReply::text(bytes, "application/octet-stream");
    stalled.ending = SiteReply::Ending::StallMidBody;
    site->script("GET", QStringLiteral("/downloads/arret.exe"), stalled);
    siteOffers(site->origin() + QStringLiteral("/downloads/arret.exe"));
    check();
    EXPECT_EQ(notifications, QStringList{kFailed + QStringLiteral("Délai dépassé.")});
    EXPECT_TRUE(launcher.starts.isEmpty());

    // Eight pieces 150 ms apart: more than a second in all, never 300 ms without a byte.
    notifications.clear();
    site->store<UpdateSiteState>().installers.insert(kInstaller, bytes);
    site->store<UpdateSiteState>().installerPaceMs = 150;
    siteOffers(site->origin() + QStringLiteral("/downloads/") + kInstaller);
    check();
    EXPECT_TRUE(notifications.isEmpty()) << notifications.join(" | ").toStdString();
    // The verifier saw the complete file, so the check came after the last piece and not on a
    // partial download.
    EXPECT_EQ(verifier.checkedBytes, bytes);
    EXPECT_EQ(launcher.starts.size(), 1);
}

TEST_F(UpdateTransferTest, AnInstallerOverItsBoundFailsHoweverItsBodyArrives) {
    const QByteArray bytes = demoInstallerBytes(64 * 1024);
    // The file has 65,536 bytes and the bound is 65,535, so it is too large by a single byte.
    T::environment().maxInstallerBytes = bytes.size() - 1;
    site->store<UpdateSiteState>().installers.insert(kInstaller, bytes);
    const struct {
        const char *name;
        const char *route;
        int paceMs;
    } cases[] = {
        {"announced, at once", "/downloads/", 0},
        {"unannounced, at once", "/downloads/flux/", 0},
        {"unannounced, in pieces", "/downloads/flux/", 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notifications.clear();
        site->store<UpdateSiteState>().installerPaceMs = c.paceMs;
        siteOffers(site->origin() + QLatin1String(c.route) + kInstaller);
        check();
        EXPECT_EQ(notifications, QStringList{kFailed + QStringLiteral("Installateur trop volumineux.")});
        // Nothing clears this between the cases, so it also shows that no earlier case got as far
        // as the verifier.
        EXPECT_TRUE(verifier.checkedBytes.isEmpty());
        EXPECT_TRUE(launcher.starts.isEmpty());
    }

    // At the bound it is installed.
    notifications.clear();
    // The bound is inclusive: 65,536 bytes pass a limit of 65,536. The pace of 20 ms from the last
    // case still applies, so this file arrives in pieces too.
    T::environment().maxInstallerBytes = bytes.size();
    siteOffers(site->origin() + QStringLiteral("/downloads/flux/") + kInstaller);
    check();
    EXPECT_TRUE(notifications.isEmpty()) << notifications.join(" | ").toStdString();
    EXPECT_EQ(verifier.checkedBytes, bytes);
}

// A TLS server on loopback with a certificate made for the test, trusted by the process meanwhile.
class LoopbackHttps {
public:
    // Gives the same reply to whatever is asked. Returns false when any step fails, and is meant
    // to be called once: a second call would save the already extended trust as the previous one.
    bool start(const QByteArray &reply) {
        if (!dir.isValid())
            return false;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
                       cert});
        // Also false when openssl cannot be started, so a machine without it fails here.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return false;
        QFile keyFile(key);
        QFile certFile(cert);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
            return false;
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificate);
        server.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        tls.setSslConfiguration(server);
        // Saved before the certificate is added, so the destructor can restore exactly this. The
        // flag set below tells it that there is something to restore; without it, an early failure
        // would replace the default with an empty configuration.
        previous = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = previous;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        trusted = true;
        // The reply is captured by value, as connections arrive after start has returned. The loop
        // empties the queue in case several are waiting.
        QObject::connect(&tls, &QTcpServer::pendingConnectionAvailable, &tls, [this, reply] {
            while (QTcpSocket *socket = tls.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reply] {
                    ++requests;
                    socket->readAll();
                    socket->write(reply);
                    // Closes after the pending bytes are written, so the reply is not cut short.
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one; origin() is therefore meaningful only
        // after a successful start.
        return tls.listen(QHostAddress::LocalHost);
    }
    ~LoopbackHttps() {
        if (trusted)
            QSslConfiguration::setDefaultConfiguration(previous);
    }
    QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(tls.serverPort()); }

    int requests = 0;

private:
    QTemporaryDir dir;
    QSslServer tls;
    QSslConfiguration previous;
    bool trusted = false;
};

TEST_F(UpdateTransferTest, AnHttpsDownloadRedirectedToPlainHttpIsRefused) {
    // Withdraws the allowance made in SetUp, or the redirect target would be an accepted origin.
    T::environment().plainHttpInstallerOrigin.clear();
    // The file really exists at the redirect target, so a missing file cannot be what makes the
    // download fail.
    site->store<UpdateSiteState>().installers.insert(kInstaller, demoInstallerBytes(4096));
    const QByteArray toPlain = "HTTP/1.1 302 Found\r\nLocation: " + site->origin().toUtf8() + "/downloads/" +
                               kInstaller.toUtf8() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    LoopbackHttps https;
    ASSERT_TRUE(https.start(toPlain));
    siteOffers(https.origin() + QStringLiteral("/setup.exe"));
    check();
    // One request got through, so the TLS connection and its certificate were accepted and the
    // failure comes after that, at the redirect.
    EXPECT_EQ(https.requests, 1);
    EXPECT_TRUE(site->requestsTo(QStringLiteral("/downloads/") + kInstaller).isEmpty());
    // An ASSERT, because the next line reads the first entry. Just the prefix is compared there,
    // which leaves the wording of the reason open.
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_TRUE(notifications[0].startsWith(kFailed)) << notifications[0].toStdString();
    EXPECT_TRUE(verifier.paths.isEmpty());
    EXPECT_TRUE(launcher.starts.isEmpty());
}

} // namespace
