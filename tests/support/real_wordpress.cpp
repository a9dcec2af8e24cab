/*
 * Gives tests a running WordPress, found through two environment variables, and a bare HTTP client
 * to question it from outside. `SetUp` asks `fromEnvironment` for the site, keeps a copy in the
 * test and points the process-wide site client, preferences and secure store at test values;
 * `TearDown` withdraws the client settings and the store. Identifier lookups read JSON loaded once
 * at that point, while `tool` and `member` run a program at each call.
 */
#include "support/real_wordpress.h"

#include "platform/preferences.h"
#include "services/wp_api_service_testing.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

std::optional<RealWordPress> RealWordPress::fromEnvironment(QString *why) {
    // Both variables are needed: the origin says where the site answers, the other names the file
    // of identifiers it was seeded with.
    const QString origin = qEnvironmentVariable("ZVR_WORDPRESS_ORIGIN");
    const QString seededPath = qEnvironmentVariable("ZVR_WORDPRESS_SEEDED");
    if (origin.isEmpty() || seededPath.isEmpty()) {
        *why = QStringLiteral("no real WordPress for this run: ZVR_WORDPRESS_ORIGIN and ZVR_WORDPRESS_SEEDED "
                              "are set by scripts/test.sh (tests/wordpress/wordpress.sh start)");
        return std::nullopt;
    }
    QFile seeded(seededPath);
    if (!seeded.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read ") + seededPath;
        return std::nullopt;
    }
    RealWordPress wp;
    wp.origin = origin;
    wp.seeded = QJsonDocument::fromJson(seeded.readAll()).object();
    wp.fixtures = readFixtures();
    // The seeded file records the origin it was made for, so identifiers left by a run on another
    // origin are refused rather than used on the wrong posts. JSON that does not parse gives an
    // empty object and ends here too.
    if (wp.seeded.value(QStringLiteral("origin")).toString() != origin || wp.fixtures.isEmpty()) {
        *why = QStringLiteral("the seeded identifiers or the fixtures do not match this run's WordPress");
        return std::nullopt;
    }
    return wp;
}

// An unreadable file and malformed JSON both give an empty object, which `fromEnvironment` turns
// into a failure with a reason.
QJsonObject RealWordPress::readFixtures() {
    QFile file(QStringLiteral(ZVR_WORDPRESS_FIXTURES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

qint64 RealWordPress::id(const QString &kind, const QString &name) const {
    const QJsonValue value = seeded.value(kind).toObject().value(name);
    // This expectation does not stop the test: after a missing identifier the caller goes on with
    // 0.
    EXPECT_TRUE(value.isDouble()) << "no seeded " << kind.toStdString() << " " << name.toStdString();
    return value.toInteger();
}

QByteArray RealWordPress::tool(const QStringList &arguments) const {
    QProcess process;
    process.start(qEnvironmentVariable("ZVR_WORDPRESS_TOOL"), arguments);
    // Blocks for up to 60 s without running the event loop, and is false as well when the program
    // could not start. The exit code counts only after a normal exit, hence the three conditions
    // below.
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << "tool.php " << arguments.join(' ').toStdString() << ": "
        << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The tool prints the id followed by white space; output that is not a number gives 0.
qint64 RealWordPress::member(const QString &login, const QString &displayName) const {
    return tool({QStringLiteral("member"), login, QStringLiteral("motdepasse"), displayName})
        .trimmed()
        .toLongLong();
}

// Gives the first value only, and an empty one when the header is absent. For headers that repeat,
// such as Set-Cookie, use `headerValues`.
QByteArray RawReply::header(const QByteArray &name) const {
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QList<QByteArray> RawReply::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

RawReply rawRequest(const QByteArray &method, const QString &url,
                    const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body) {
    QNetworkAccessManager client;
    // Redirects are not followed, so that a test sees the 3xx status and its Location header
    // itself.
    client.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request{QUrl(url)};
    // Keeps Qt's cookie jar out of the exchange: the only cookies sent are those in `headers`, and
    // those received stay visible in the reply alone.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // Declared after `client` so that it is destroyed first; the manager is the parent of its
    // replies and would otherwise delete this one a second time.
    std::unique_ptr<QNetworkReply> reply(client.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit `finished` again, and the loop would then
    // run until the 20 s timer.
    if (!reply->isFinished())
        loop.exec();
    RawReply result;
    // Stays 0 when no HTTP response arrived, whether the connection failed or the 20 s ran out.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        // Qt joins repeated Set-Cookie lines with a line feed.
        for (const QByteArray &line : value.split('\n'))
            result.headers.append({name, line});
    }
    return result;
}

void RealWordPressTest::SetUp() {
    QString why;
    std::optional<RealWordPress> found = RealWordPress::fromEnvironment(&why);
    // A fatal failure here skips the test body, but GoogleTest still calls `TearDown`.
    ASSERT_TRUE(found.has_value()) << why.toStdString();
    wp = *found;
    ASSERT_TRUE(tempDir.isValid());
    Preferences::useFileForTesting(tempDir.filePath(QStringLiteral("preferences.ini")));
    SecureStore::setInstanceForTesting(&store);
    WpApiServiceTesting::setSettings(wp.origin);
    WpApiServiceTesting::resetJar();
}

void RealWordPressTest::TearDown() {
    WpApiServiceTesting::resetJar();
    WpApiServiceTesting::restoreSettings();
    // `store` is a member of the test and dies with it, so the global pointer to it must go first.
    SecureStore::setInstanceForTesting(nullptr);
}

bool RealWordPressTest::sessionIsLive(const QByteArray &cookieHeader) const {
    const RawReply reply =
        rawRequest("GET", wp.origin + QStringLiteral("/wp-admin/admin-ajax.php?action=rest-nonce"),
                   {{"cookie", cookieHeader}});
    // A body of just "0" is how admin-ajax.php answers an action that no handler took.
    return reply.status == 200 && reply.body.trimmed() != "0";
}
