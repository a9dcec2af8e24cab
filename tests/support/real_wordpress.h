#pragma once

#include "support/test_support.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

/// The real WordPress that scripts/test.sh starts for the run (tests/wordpress/wordpress.sh): its
/// origin, the fixtures it was seeded with and the identifiers WordPress gave them.
struct RealWordPress {
    QString origin;
    QJsonObject fixtures; ///< tests/wordpress/fixtures.json
    QJsonObject seeded;   ///< identifiers by slug, key or login

    /// The run's WordPress, or nothing with the reason in `why`.
    static std::optional<RealWordPress> fromEnvironment(QString *why);
    static QJsonObject readFixtures();

    qint64 postId(const QString &slug) const { return id(QStringLiteral("posts"), slug); }
    qint64 categoryId(const QString &slug) const { return id(QStringLiteral("categories"), slug); }
    qint64 commentId(const QString &key) const { return id(QStringLiteral("comments"), key); }
    qint64 memberId(const QString &login) const { return id(QStringLiteral("members"), login); }
    qint64 id(const QString &kind, const QString &name) const;

    /// Runs tests/wordpress/tool.php on the run's WordPress (as its scripts run) and gives what it
    /// printed; a failure fails the test.
    QByteArray tool(const QStringList &arguments) const;
    /// A member made for one test (the same login gives the same member), by id.
    qint64 member(const QString &login, const QString &displayName = QStringLiteral("Membre du test")) const;
};

/// A plain HTTP exchange of a test with a site, outside the client under test.
struct RawReply {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;
};
RawReply rawRequest(const QByteArray &method, const QString &url,
                    const QList<std::pair<QByteArray, QByteArray>> &headers = {},
                    const QByteArray &body = {});

/// A test against the run's real WordPress with the site client pointed at it, an empty unloaded
/// jar, protected storage in memory and preferences in a temporary file. Without a real WordPress
/// the test fails: it does not skip.
class RealWordPressTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Whether the site knows a signed-in member for these cookies (a `cookie` header value): the
    /// REST nonce route gives a nonce only to a live session.
    bool sessionIsLive(const QByteArray &cookieHeader) const;

    RealWordPress wp;
    MemorySecureStore store;
    QTemporaryDir tempDir;
};
