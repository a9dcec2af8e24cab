#pragma once

#include "messenger_site_state.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "utils/app_error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

/// The stand-in site with its messenger, message and voice routes and their demo content, the client
/// signed in as camille (member 1).
class MessengerRouteTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        seedDemoAccounts(site->store<SiteAccounts>());
        registerMessengerRoutes(*site);
        registerMessageRoutes(*site);
        registerVoiceRoutes(*site);
        signIn(1);
    }

    void signIn(int userId) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }

    MessengerSiteState &state() { return site->store<MessengerSiteState>(); }

    /// The session signed in as camille while the site fails to answer her profile (until
    /// reachAgain), as after a start while the site is down; the retry waits a minute meanwhile.
    void loseTheSite() {
        registerMemberRoutes(*site);
        MemberSession::setRetryDelaysForTesting(std::chrono::seconds(60), std::chrono::seconds(60));
        runSync(MemberSession::instance().reload());
        ASSERT_TRUE(MemberSession::instance().signedIn());
        site->scriptOnce("GET", SiteRoutePrefix::kMobile + QStringLiteral("/profile"),
                         SiteReply::html("<p>There has been a critical error on this website.</p>", 500));
        runSync(MemberSession::instance().reload());
        ASSERT_TRUE(MemberSession::instance().siteUnreachable());
    }
    /// The site answers again.
    void reachAgain() {
        runSync(MemberSession::instance().reload());
        ASSERT_FALSE(MemberSession::instance().siteUnreachable());
        MemberSession::setRetryDelaysForTesting(std::chrono::seconds(2), std::chrono::seconds(60));
    }

    static QString messenger(const QString &tail) { return SiteRoutePrefix::kMessenger + tail; }

    SiteRequest lastRequest() const {
        const QList<SiteRequest> log = site->requests();
        return log.isEmpty() ? SiteRequest{} : log.last();
    }

    /// A file in the test's temporary folder with the given content.
    QString writeFile(const QString &name, const QByteArray &content) {
        const QString path = tempDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot write " << path.toStdString();
        file.write(content);
        return path;
    }

    static QByteArray compact(const QJsonValue &value) {
        return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                               : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }

    WpApiService api;
};

/// One request a route method must send: method, path, fully decoded query in order, exact body bytes.
struct RequestCase {
    const char *name;
    std::function<void(const WpApiService &)> call;
    QByteArray method;
    QString path;
    QString query;
    QByteArray body;
};

/// Runs each case and checks the request that reached the site.
inline void expectRequests(StandInSite &site, const WpApiService &api, const QList<RequestCase> &cases) {
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        site.clearRequests();
        try {
            c.call(api);
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the call failed: " << errorDisplay(error).toStdString();
        }
        const QList<SiteRequest> log = site.requests();
        ASSERT_EQ(log.size(), 1);
        const SiteRequest &r = log.first();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path.toStdString(), c.path.toStdString());
        EXPECT_EQ(r.query.query(QUrl::FullyDecoded).toStdString(), c.query.toStdString());
        EXPECT_EQ(r.body.toStdString(), c.body.toStdString());
        if (c.method == "POST") {
            EXPECT_TRUE(r.header("content-type").startsWith("application/json"))
                << r.header("content-type").data();
        }
        EXPECT_TRUE(r.header("cookie").contains(SiteAccounts::kLoginCookie.toUtf8()));
    }
}
