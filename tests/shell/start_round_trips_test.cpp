// The start of a member who was signed in at the last run, against the run's real WordPress through a
// link with a round trip of 300 ms: the whole window, as main starts it, and the chain of requests
// its start waits on.

#include "services/app_update_service_testing.h"
#include "services/member_facts.h"
#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "services/signed_in_start.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "support/delaying_proxy.h"
#include "support/real_wordpress.h"
#include "ui_support/qml_view.h"

#include <QSet>
#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>

using T = WpApiServiceTesting;

namespace {

constexpr std::chrono::milliseconds kRoundTrip{300};

class StartRoundTripsTest : public RealWordPressTest {
protected:
    void SetUp() override {
        RealWordPressTest::SetUp();
        if (HasFatalFailure())
            return;
        MemberSession::resetForTesting();
        MemberFacts::instance().clear();
        TransientNotifications::instance().dismiss();
        MessengerLocalCache::setDirectoryForTesting(tempDir.path());
        MessengerLocalCache::resetForTesting();
        SignedInStart::resetForTesting();
        const QUrl site(wp.origin);
        proxy = std::make_unique<DelayingProxy>(site.host(), quint16(site.port()), kRoundTrip);
        ASSERT_TRUE(proxy->listen());
        savedManifestOrigin = AppUpdateServiceTesting::environment().manifestOrigin;
        AppUpdateServiceTesting::environment().manifestOrigin = proxy->origin();
    }
    void TearDown() override {
        view.reset();
        spinFor(50);
        AppUpdateServiceTesting::environment().manifestOrigin = savedManifestOrigin;
        SignedInStart::resetForTesting();
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting({});
        MemberSession::resetForTesting();
        RealWordPressTest::TearDown();
    }

    /// The deepest chain among each request's first sending: the periodic polls that come round
    /// again later are not the start's. The update check is not either: it leaves on the window's
    /// first frame, whatever the site has answered by then (on a loaded machine, after the first
    /// answers), and its manifest follows its route's 404.
    int startChain(QByteArrayList *deepest) const {
        QSet<QByteArray> seen;
        int longest = 0;
        const QList<DelayingProxy::Exchange> all = proxy->exchanges();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (seen.contains(all[i].requestLine))
                continue;
            seen.insert(all[i].requestLine);
            if (all[i].requestLine.contains("/mobile/app-update") ||
                all[i].requestLine.contains("update.json"))
                continue;
            if (all[i].depth <= longest)
                continue;
            longest = all[i].depth;
            deepest->clear();
            for (qsizetype j = i; j >= 0; j = all[j].after)
                deepest->prepend(all[j].requestLine);
        }
        return longest;
    }
    /// Every request with when it left and was answered, for a failure's message.
    std::string timeline() const {
        QByteArray lines;
        for (const DelayingProxy::Exchange &exchange : proxy->exchanges())
            lines += QByteArray::number(exchange.sentMs) + "–" + QByteArray::number(exchange.answeredMs) +
                     " ms, depth " + QByteArray::number(exchange.depth) + ": " + exchange.requestLine + "\n";
        return lines.toStdString();
    }
    bool answered(const QByteArray &part) const {
        for (const DelayingProxy::Exchange &exchange : proxy->exchanges()) {
            if (exchange.requestLine.contains(part) && exchange.answeredMs >= 0)
                return true;
        }
        return false;
    }

    std::unique_ptr<DelayingProxy> proxy;
    std::unique_ptr<QmlView> view;
    QString savedManifestOrigin;
};

TEST_F(StartRoundTripsTest, ASignedInStartWaitsOnTwoRoundTripsAtMost) {
    // The last run: camille signed in and remembered, her member known to the next start.
    const WpApiService api;
    ASSERT_TRUE(runSync(api.loginMember("camille", "motdepasse", true)));
    runSync(MemberSession::instance().reload());
    ASSERT_EQ(MemberSession::rememberedUserId(), wp.memberId("camille"));

    // This run: a new process reaching the site over the slow link, started as main starts it.
    MemberSession::resetForTesting();
    MessengerLocalCache::resetForTesting();
    T::resetJar();
    T::setSettings(proxy->origin(), QUrl(wp.origin).authority());
    SignedInStart::begin();
    view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
    ASSERT_NE(view->root(), nullptr);

    // Known, with his presence told, his servers asked, and the update check done (the last of the
    // start's requests to leave: after the first frame).
    ASSERT_TRUE(QmlView::waitFor([&] {
        return MemberSession::instance().signedIn() && answered("/messenger/servers") &&
               answered("/messenger/me/presence") && answered("/users/me") && answered("update.json");
    }));
    EXPECT_EQ(MemberSession::instance().userId(), wp.memberId("camille"));
    QByteArrayList deepest;
    EXPECT_LE(startChain(&deepest), 2) << deepest.join(" → ").toStdString() << "\n" << timeline();
}

} // namespace
