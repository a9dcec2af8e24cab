#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger_site_state.h"
#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "services/signed_in_start.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/kept_login.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace {

const QString kServers = QStringLiteral("/wp-json/zentrovia/v1/messenger/servers");

/// A start of the client after camille (member 1) was signed in at the last run: her servers 1, 2
/// and 3 and the detail of server 3 are in the cache, and the preferences remember her. Each test
/// then starts again with the login cookie it names in the keychain, which answers after 800 ms (a
/// real one over D-Bus takes about half a second), long enough to see what shows before it.
class HubCachedStartTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        SignedInStart::resetForTesting();

        setLoginCookie(site->store<SiteAccounts>().openSession(1));
        runSync(MemberSession::instance().reload());
        ASSERT_EQ(MemberSession::instance().userId(), 1);
        startHub();
        ASSERT_TRUE(
            waitUntil([&] { return hub->serversStatus() != LoadState::Loading && serverRequests() == 1; }));
        runSync(hub->openServerAndWait(3));
        ASSERT_EQ(hub->selectedServerId(), 3);
        ASSERT_EQ(MemberSession::rememberedUserId(), 1);
        restart();
    }
    void TearDown() override {
        stopHub();
        spinFor(50);
        SignedInStart::resetForTesting();
        SiteTest::TearDown();
    }

    /// As a new process: no hub, nobody known, the cache closed, the site's log empty.
    void restart() {
        stopHub();
        spinFor(50);
        MemberSession::resetForTesting();
        MessengerLocalCache::resetForTesting();
        SignedInStart::resetForTesting();
        WpApiServiceTesting::resetJar();
        site->clearRequests();
    }
    /// main's order: the cached start begins (and with it the session's reload), then the view.
    void launch() {
        store.delayMs = 800;
        SignedInStart::begin();
        ASSERT_TRUE(MemberSession::instance().loading());
        startHub();
    }
    /// The jar as the keychain keeps it, read again by the next request.
    void setLoginCookie(const QString &value) {
        keepLoginCookie(store, value);
        WpApiServiceTesting::resetJar();
    }
    void startHub() {
        hub = std::make_unique<MessengerHubScreenState>();
        serversTester = std::make_unique<QAbstractItemModelTester>(hub->servers());
        hub->setSignedIn(MemberSession::instance().signedIn());
        hub->componentComplete();
    }
    void stopHub() {
        serversTester.reset();
        hub.reset();
    }
    QList<qint64> serverIds() const {
        QList<qint64> ids;
        for (const MessengerServer &entry : hub->servers()->rows())
            ids.append(entry.id);
        return ids;
    }
    int serverRequests() const { return int(site->requestsTo(kServers).size()); }
    bool sessionAnswered() const { return !MemberSession::instance().loading(); }

    std::unique_ptr<MessengerHubScreenState> hub;
    std::unique_ptr<QAbstractItemModelTester> serversTester;
};

TEST_F(HubCachedStartTest, TheSameMemberSeesHisCachedServersAtOnceAndNothingRedrawsWhenConfirmed) {
    setLoginCookie(site->store<SiteAccounts>().openSession(1));
    // The site renamed server 2 since: its row alone changes once the site's list arrives.
    site->store<MessengerSiteState>().servers[1].name = QStringLiteral("Rôlistes du soir");
    launch();
    ASSERT_TRUE(waitUntil([&] { return hub->servers()->count() == 3; }));
    EXPECT_FALSE(sessionAnswered()) << "shown before the session's answer";
    EXPECT_NE(hub->serversStatus(), LoadState::Loading);
    EXPECT_EQ(serverIds(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(serverRequests(), 0) << "the site is asked once the member is known";

    // The cached detail opens too while the session is still asked.
    hub->openServer(3);
    ASSERT_TRUE(waitUntil([&] { return hub->selectedServerId() == 3 && hub->textChannels()->count() > 0; }));

    ASSERT_FALSE(sessionAnswered());
    QSignalSpy resets(hub->servers(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(hub->servers(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(hub->servers(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(hub->servers(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(waitUntil([&] {
        return hub->servers()->count() == 3 &&
               hub->servers()->rows().at(1).tooltip() == QStringLiteral("Rôlistes du soir");
    }));
    EXPECT_EQ(MemberSession::instance().userId(), 1);
    EXPECT_EQ(resets.count() + removed.count() + inserted.count(), 0) << "the rows stay";
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(hub->selectedServerId(), 3) << "what the member opened stays open";
    EXPECT_EQ(serverRequests(), 1);
}

TEST_F(HubCachedStartTest, AnotherMembersAnswerTakesTheCachedViewAway) {
    // Lucas (member 2) is signed in in the keychain now: camille's servers show until the site says so.
    setLoginCookie(site->store<SiteAccounts>().openSession(2));
    launch();
    ASSERT_TRUE(waitUntil([&] { return hub->servers()->count() == 3; }));
    hub->openServer(3);
    ASSERT_TRUE(waitUntil([&] { return hub->selectedServerId() == 3; }));

    ASSERT_TRUE(waitUntil([&] { return sessionAnswered() && serverIds() == QList<qint64>{1, 2, 4}; }));
    EXPECT_EQ(MemberSession::instance().userId(), 2);
    EXPECT_EQ(hub->view(), MessengerHubScreenState::View::PrivateMessages);
    EXPECT_EQ(hub->textChannels()->count(), 0);
    EXPECT_EQ(MemberSession::rememberedUserId(), 2);
    EXPECT_FALSE(runSync(MessengerLocalCache::instance().getServerDetail(3)).has_value())
        << "camille's entries are gone from the cache";
}

TEST_F(HubCachedStartTest, ASessionTheSiteEndedTakesTheCachedViewAwayForGood) {
    setLoginCookie(QStringLiteral("a-session-the-site-no-longer-knows"));
    launch();
    ASSERT_TRUE(waitUntil([&] { return hub->servers()->count() == 3; }));

    // The hub hears the session's answer after the session has settled: it waits for the failure the
    // answer leads to, not for the end of a load (the cached list already ended one).
    ASSERT_TRUE(waitUntil([&] { return sessionAnswered() && hub->serversStatus() == LoadState::Failed; }));
    EXPECT_FALSE(MemberSession::instance().signedIn());
    EXPECT_EQ(hub->servers()->count(), 0);
    EXPECT_EQ(hub->serversError(), QString("Connectez-vous pour lire ce contenu."));
    EXPECT_EQ(MemberSession::rememberedUserId(), 0) << "the next start shows nobody's servers";
    // The refused cookies leave the keychain too (slowly here: the test's keychain outlives no test).
    EXPECT_TRUE(waitUntil([&] { return !store.entries.contains(QStringLiteral("zvr_wp_cookie_map_v1")); }));
}

TEST_F(HubCachedStartTest, ASignOutForgetsTheMemberSoTheNextStartWaitsForTheSession) {
    setLoginCookie(site->store<SiteAccounts>().openSession(1));
    runSync(MemberSession::instance().reload());
    runSync(MemberSession::instance().signOut());
    EXPECT_EQ(MemberSession::rememberedUserId(), 0);

    restart();
    setLoginCookie(site->store<SiteAccounts>().openSession(1));
    launch();
    spinFor(150);
    EXPECT_EQ(hub->servers()->count(), 0) << "nothing is shown for a member not known yet";
    EXPECT_EQ(hub->serversStatus(), LoadState::Loading);
    ASSERT_TRUE(waitUntil([&] { return hub->servers()->count() == 3; }));
    EXPECT_TRUE(sessionAnswered());
    EXPECT_EQ(serverRequests(), 1);
}

TEST_F(HubCachedStartTest, TheSiteDownAtStartKeepsHerViewAndSheGoesOnWhereSheWasWhenItReturns) {
    setLoginCookie(site->store<SiteAccounts>().openSession(1));
    // Every route cuts its answer while the site is down, as a site behind a failing proxy does.
    auto down = std::make_shared<bool>(true);
    site->gate([down](const SiteRequest &) -> std::optional<SiteReply> {
        if (!*down)
            return std::nullopt;
        SiteReply cut = SiteReply::json(QJsonObject{{"coupé", true}});
        cut.ending = SiteReply::Ending::CloseMidBody;
        return cut;
    });
    MemberSession::setRetryDelaysForTesting(std::chrono::milliseconds(50), std::chrono::milliseconds(200));
    launch();
    ASSERT_TRUE(waitUntil([&] { return sessionAnswered() && MemberSession::instance().siteUnreachable(); }));
    EXPECT_EQ(MemberSession::instance().userId(), 1) << "a network failure is no sign-out";
    hub->openServer(3);
    ASSERT_TRUE(waitUntil([&] { return hub->selectedServerId() == 3 && hub->textChannels()->count() > 0; }));
    spinFor(100);
    EXPECT_EQ(serverIds(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(hub->selectedServerId(), 3) << "what she opened stays open";
    EXPECT_TRUE(hub->serversError().isEmpty());

    // The site is back: she goes on where she was, with the site's own list.
    site->store<MessengerSiteState>().servers[1].name = QStringLiteral("Rôlistes du soir");
    *down = false;
    ASSERT_TRUE(waitUntil([&] {
        return !MemberSession::instance().siteUnreachable() && hub->servers()->count() == 3 &&
               hub->servers()->rows().at(1).tooltip() == QStringLiteral("Rôlistes du soir");
    }));
    EXPECT_EQ(MemberSession::instance().displayName(), "Camille Laurent");
    EXPECT_EQ(hub->selectedServerId(), 3);
    EXPECT_EQ(MemberSession::rememberedUserId(), 1);
    MemberSession::setRetryDelaysForTesting(std::chrono::seconds(2), std::chrono::seconds(60));
}

TEST_F(HubCachedStartTest, RepliesAskedForCamilleThatComeOnceLucasIsSignedInAreNotHis) {
    const QString camille = site->store<SiteAccounts>().openSession(1);
    setLoginCookie(camille);
    runSync(MemberSession::instance().reload());
    startHub();
    ASSERT_TRUE(waitUntil(
        [&] { return hub->serversStatus() != LoadState::Loading && hub->servers()->count() == 3; }));

    // Camille's refresh of her list and her opening of server 3 (hers alone) are held on their way.
    auto held = std::make_shared<SiteHold>();
    site->decorate([held, camille](const SiteRequest &request, SiteReply &reply) {
        if (request.path.startsWith(kServers) &&
            request.cookies().value(SiteAccounts::kLoginCookie) == camille)
            reply.heldBy(held);
    });
    QList<WpApiServiceTesting::SentRequest> sent;
    WpApiServiceTesting::recordRequests(&sent);
    site->clearRequests();
    hub->loadServers(true);
    hub->openServer(3);
    // Both on their way (a start's own request for the list may still reach the site after the log
    // was cleared on a busy machine: hers too, and held the same).
    ASSERT_TRUE(waitUntil([&] {
        return !site->requestsTo(kServers).isEmpty() &&
               !site->requestsTo(kServers + QStringLiteral("/3")).isEmpty();
    }));

    runSync(MemberSession::instance().signOut());
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("lucas", "motdepasse", false)));
    ASSERT_TRUE(waitUntil([&] {
        return hub->serversStatus() != LoadState::Loading && serverIds() == QList<qint64>{1, 2, 4};
    }));

    held->release();
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(sent.begin(), sent.end(), [](const auto &r) {
            return !r.url.path().startsWith(kServers) ||
                   r.finished != std::chrono::steady_clock::time_point{};
        });
    }));
    spinFor(100);
    WpApiServiceTesting::recordRequests(nullptr);
    EXPECT_EQ(serverIds(), (QList<qint64>{1, 2, 4}));
    EXPECT_NE(hub->selectedServerId(), 3);
    QList<qint64> cached;
    for (const MessengerServer &server : runSync(MessengerLocalCache::instance().getServers()))
        cached.append(server.id);
    EXPECT_EQ(cached, (QList<qint64>{1, 2, 4})) << "camille's late list is not written as lucas's";
    EXPECT_FALSE(runSync(MessengerLocalCache::instance().getServerDetail(3)).has_value())
        << "nor her private server";
}

} // namespace
