#include "support/test_support.h"

#include "platform/preferences.h"
#include "services/app_update_service_testing.h"
#include "services/member_facts.h"
#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_routes.h"
#include "utils/app_error.h"
#include "utils/video_link_utils.h"

#include <QCoroTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

// The timer can fire only inside `exec`, so even 0 ms enters the loop.
void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {
// With 0 it never suspends, so a store call without a delay completes before it returns to its
// caller.
QCoro::Task<> maybeDelay(int ms) {
    if (ms > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}
SecureStoreFailure lockedError() {
    return SecureStoreFailure(SecureStoreFailure::Reason::Locked);
}
} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    // Counted before the delay and the injected failure, so failed attempts count too.
    ++reads;
    co_await maybeDelay(delayMs);
    // The three operations share this counter: with 2 left, a failed read and a failed write use
    // it up and the next call succeeds. It is looked at after the delay, so a test can still
    // change it while a call is pending.
    if (failuresLeft > 0) {
        --failuresLeft;
        throw lockedError();
    }
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value) {
    ++writes;
    co_await maybeDelay(delayMs);
    // A failed write throws before the insertion and leaves the earlier entry as it was.
    if (failuresLeft > 0) {
        --failuresLeft;
        throw lockedError();
    }
    entries.insert(key, value);
}

QCoro::Task<> MemorySecureStore::remove(QString key) {
    ++removes;
    co_await maybeDelay(delayMs);
    if (failuresLeft > 0) {
        --failuresLeft;
        throw lockedError();
    }
    entries.remove(key);
}

std::optional<QSslConfiguration> throwawayTls(const QString &folder) {
    const QString key = folder + QStringLiteral("/key.pem");
    const QString cert = folder + QStringLiteral("/cert.pem");
    QProcess openssl;
    // `-nodes` leaves the key without a passphrase, which lets `QSslKey` load it below.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    // Also false when openssl is not installed, so callers must handle an empty result.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return std::nullopt;
    QFile keyFile(key);
    QFile certFile(cert);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    return tls;
}

void SiteTest::SetUp() {
    ASSERT_TRUE(tempDir.isValid());
    Preferences::useFileForTesting(tempDir.filePath(QStringLiteral("preferences.ini")));
    SecureStore::setInstanceForTesting(&store);
    site = std::make_unique<StandInSite>();
    // Routes are in place before the site listens, so no request can arrive ahead of them.
    if (withAllRoutes())
        registerAllRoutes(*site);
    // The port is whichever is free, so the site must listen before its origin is handed out
    // below.
    ASSERT_TRUE(site->listen());
    WpApiServiceTesting::setSettings(site->origin());
    WpApiServiceTesting::resetJar();
    MemberSession::resetForTesting();
    // Nobody signed in: nothing is known of any member, and no notice of an earlier test shows.
    MemberFacts::instance().clear();
    TransientNotifications::instance().dismiss();
    // A new member reaches the messenger cache: its database lives in the test's folder.
    MessengerLocalCache::setDirectoryForTesting(tempDir.path());
    MessengerLocalCache::resetForTesting();
    // Video thumbnails come from the stand-in too.
    setYoutubeThumbnailOriginForTesting(site->origin());
    // The static update manifest lives on the stand-in too: no test looks up the real site.
    savedManifestOrigin = AppUpdateServiceTesting::environment().manifestOrigin;
    AppUpdateServiceTesting::environment().manifestOrigin = site->origin();
}

void SiteTest::TearDown() {
    // Puts back the value `SetUp` saved, as this setting outlives the test.
    AppUpdateServiceTesting::environment().manifestOrigin = savedManifestOrigin;
    MessengerLocalCache::resetForTesting();
    MessengerLocalCache::setDirectoryForTesting({});
    MemberSession::resetForTesting();
    WpApiServiceTesting::resetJar();
    WpApiServiceTesting::restoreSettings();
    setYoutubeThumbnailOriginForTesting({});
    SecureStore::setInstanceForTesting(nullptr);
    // Destroyed last, once the services above no longer point at its origin.
    site.reset();
}
