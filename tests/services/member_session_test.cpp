#include "services/member_session.h"
#include "services/messenger_cache_file.h"
#include "services/messenger_local_cache.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "utils/app_error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>

namespace {

const QString kProfilePath = SiteRoutePrefix::kMobile + QStringLiteral("/profile");

bool waitUntil(const std::function<bool()> &done) {
    for (int i = 0; i < 500 && !done(); ++i)
        spinFor(10);
    return done();
}

// What a screen does on hearing of a new member: read the member's cached servers, then store fresh
// ones. A coroutine function of its own, so that its state lives in its frame.
QCoro::Task<> readThenStore(QList<MessengerServer> *seen, bool *stored) {
    *seen = co_await MessengerLocalCache::instance().getServers();
    const QList<MessengerServer> fresh{{20, QStringLiteral("Speedrun"), {}}};
    co_await MessengerLocalCache::instance().putServers(fresh);
    *stored = true;
}

class MemberSessionTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    static MemberSession &session() { return MemberSession::instance(); }
    static MessengerLocalCache &cache() { return MessengerLocalCache::instance(); }
    int profileRequests() const { return int(site->requestsTo(kProfilePath).size()); }

    /// The cache as member `userId` left it: one server of theirs.
    void cacheServerOf(qint64 userId, const QString &name) {
        runSync(cache().setSignedInMember(userId));
        runSync(cache().putServers({{userId * 10, name, {}}}));
        ASSERT_EQ(runSync(cache().getServers()).size(), 1);
    }
};

TEST_F(MemberSessionTest, SignInLoadsTheMemberAndNotifiesOnce) {
    QSignalSpy member(&session(), &MemberSession::memberChanged);
    QSignalSpy profile(&session(), &MemberSession::profileChanged);
    EXPECT_FALSE(runSync(session().signIn("camille", "faux", false)));
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(profileRequests(), 0) << "a refused sign-in asks for no profile";
    EXPECT_EQ(member.count(), 0);

    EXPECT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    EXPECT_TRUE(session().signedIn());
    EXPECT_EQ(profileRequests(), 1) << "who signed in is asked once, for the sign-in and the session";
    EXPECT_TRUE(site->requestsTo(SiteRoutePrefix::kMobile + QStringLiteral("/me")).isEmpty());
    EXPECT_EQ(session().userId(), 1);
    EXPECT_EQ(session().displayName(), "Camille Laurent");
    EXPECT_EQ(session().username(), "camille");
    EXPECT_EQ(session().email(), "camille@example.fr");
    EXPECT_EQ(session().profile().userId(), 1);
    EXPECT_FALSE(session().loading());
    EXPECT_EQ(member.count(), 1);
    EXPECT_EQ(profile.count(), 1);

    // The same member again: a reload that changes nothing notifies nobody.
    runSync(session().reload());
    EXPECT_EQ(member.count(), 1);
    EXPECT_EQ(profile.count(), 1);
}

TEST_F(MemberSessionTest, ReloadFollowsTheJarAndAFailureSignsOutWithoutEmptyingTheCache) {
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(session().displayName(), QString());

    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(2));
    runSync(session().reload());
    ASSERT_TRUE(session().signedIn());
    EXPECT_EQ(session().displayName(), "Lucas Moreau");
    runSync(cache().putServers({{7, QStringLiteral("Speedrun"), {}}}));

    // The site fails once: signed out for the views, but the member's cache stays for their return.
    site->scriptOnce("GET", kProfilePath, SiteReply::wpError(500, "oops", "Erreur interne"));
    QSignalSpy member(&session(), &MemberSession::memberChanged);
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(session().userId(), 0);
    EXPECT_EQ(member.count(), 1);
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
    runSync(session().reload());
    EXPECT_TRUE(session().signedIn());
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
}

TEST_F(MemberSessionTest, SignOutForgetsTheMemberTheCookiesAndTheCache) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    runSync(cache().putServers({{5, QStringLiteral("Rolistes"), {}}}));
    QSignalSpy member(&session(), &MemberSession::memberChanged);
    bool cacheEmptyWhenHeard = false;
    QObject context;
    QObject::connect(&session(), &MemberSession::memberChanged, &context,
                     [&] { cacheEmptyWhenHeard = runSync(cache().getServers()).isEmpty(); });
    runSync(session().signOut());
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(member.count(), 1);
    EXPECT_TRUE(cacheEmptyWhenHeard);
    EXPECT_TRUE(WpApiServiceTesting::jar().isEmpty());
    EXPECT_FALSE(store.entries.contains(QStringLiteral("zvr_wp_cookie_map_v1")));
    EXPECT_EQ(site->requestsTo("/wp-admin/admin-post.php").size(), 1);
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
}

TEST_F(MemberSessionTest, SignOutWhileTheSiteIsUnreachableStillSignsOut) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    site.reset();
    runSync(session().signOut());
    EXPECT_FALSE(session().signedIn());
    EXPECT_TRUE(WpApiServiceTesting::jar().isEmpty());
}

TEST_F(MemberSessionTest, ASignOutWhoseCacheCannotBeEmptiedStillSignsOutAndSaysSo) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    // A folder where the file belongs, in a run that has already set one unreadable file aside: the
    // cache can be neither opened nor deleted.
    MessengerLocalCache::resetForTesting();
    const QString path = tempDir.filePath(QStringLiteral("zvr_messenger_cache.db"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/dedans")));
    const QString other = tempDir.filePath(QStringLiteral("autre.db"));
    {
        QFile garbage(other);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'z'));
    }
    sqlite3 *db = nullptr;
    MessengerCacheFile::openDatabase(db, other);
    MessengerCacheFile::removeDatabase(db, other);
    TransientNotifications::instance().dismiss();

    runSync(session().signOut());
    EXPECT_FALSE(session().signedIn());
    EXPECT_TRUE(TransientNotifications::instance().visible());
    EXPECT_TRUE(TransientNotifications::instance().text().startsWith(
        QStringLiteral("Le cache local n’a pas pu être effacé : ")))
        << TransientNotifications::instance().text().toStdString();
}

TEST_F(MemberSessionTest, ASessionTheSiteEndedSignsOutAndSaysSo) {
    // At start (a jar kept from an earlier run), and on the first answer that shows it.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "on a later answer");
        TransientNotifications::instance().dismiss();
        ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
        runSync(cache().putServers({{5, QStringLiteral("Rolistes"), {}}}));
        // Signed out everywhere, on the site.
        site->store<SiteAccounts>().sessions.clear();
        if (atStart) {
            WpApiServiceTesting::resetJar();
            MemberSession::resetForTesting();
            runSync(session().reload());
        } else {
            const WpApiService api;
            EXPECT_THROW(runSync(api.fetchPrivateMessageThreads()), AppError);
        }
        EXPECT_FALSE(session().signedIn());
        EXPECT_TRUE(WpApiServiceTesting::jar().isEmpty());
        EXPECT_TRUE(
            waitUntil([&] { return !store.entries.contains(QStringLiteral("zvr_wp_cookie_map_v1")); }));
        EXPECT_TRUE(TransientNotifications::instance().visible());
        EXPECT_EQ(TransientNotifications::instance().text(), "Session expirée : reconnectez-vous.");
        EXPECT_TRUE(waitUntil([&] { return runSync(cache().getServers()).isEmpty(); }));
    }

    // A site that fails is no ended session: the cookies stay.
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    TransientNotifications::instance().dismiss();
    site->scriptOnce("GET", kProfilePath, SiteReply::html("<html>Erreur</html>", 500));
    runSync(session().reload());
    EXPECT_FALSE(WpApiServiceTesting::jar().isEmpty());
    EXPECT_FALSE(TransientNotifications::instance().visible());
}

// A listener that hears of a new member reads and writes that member's cache: the old member's
// entries are gone before it hears, and what it stores is not dropped afterwards.
TEST_F(MemberSessionTest, ANewMemberReachesTheCacheBeforeAnyListener) {
    cacheServerOf(1, QStringLiteral("Rolistes"));
    QList<MessengerServer> seenByListener{{99, QStringLiteral("sentinelle"), {}}};
    bool listenerStored = false;
    QObject context;
    QObject::connect(&session(), &MemberSession::memberChanged, &context, [&] {
        if (session().userId() != 2)
            return;
        readThenStore(&seenByListener, &listenerStored);
    });
    ASSERT_TRUE(runSync(session().signIn("lucas", "motdepasse", false)));
    ASSERT_TRUE(waitUntil([&] { return listenerStored; }));
    EXPECT_TRUE(seenByListener.isEmpty()) << "the listener saw the previous member's servers";
    const QList<MessengerServer> stored = runSync(cache().getServers());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name, QString("Speedrun"));

    // The member who was there before keeps nothing of the other one's either.
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    EXPECT_EQ(session().userId(), 1);
    EXPECT_TRUE(runSync(cache().getServers()).isEmpty());
}

TEST_F(MemberSessionTest, TheSameMemberComingBackKeepsTheirCache) {
    cacheServerOf(1, QStringLiteral("Rolistes"));
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
}

TEST_F(MemberSessionTest, ReloadsAskedTogetherShareOneFetch) {
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(1));
    QSignalSpy loading(&session(), &MemberSession::loadingChanged);
    session().refresh();
    EXPECT_TRUE(session().loading());
    session().refresh();
    runSync(session().reload());
    EXPECT_TRUE(session().signedIn());
    EXPECT_FALSE(session().loading());
    EXPECT_EQ(profileRequests(), 1);
    EXPECT_EQ(loading.count(), 2);
}

TEST_F(MemberSessionTest, AReloadOvertakenByASignOutChangesNothing) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    // The profile answers once the member has signed out.
    auto profile = std::make_shared<SiteHold>();
    site->scriptOnce("GET", kProfilePath,
                     SiteReply::json(QJsonObject{{"profile", QJsonObject{{"id", 1}, {"name", "Camille"}}}})
                         .heldBy(profile));
    session().refresh();
    runSync(session().signOut());
    EXPECT_FALSE(session().signedIn());
    profile->release();
    ASSERT_TRUE(waitUntil([&] { return !session().loading(); }));
    EXPECT_FALSE(session().signedIn()) << "the slow reply of the earlier reload signed the member in again";
}

TEST_F(MemberSessionTest, AReloadAskedDuringASignOutWaitsForIt) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    site->scriptOnce("POST", "/wp-admin/admin-post.php", SiteReply::empty(302).withDelay(200));
    const int before = profileRequests();
    auto signingOut = session().signOut();
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(profileRequests(), before) << "the reload asked with the old cookies still in the jar";
    runSync(std::move(signingOut));
}

} // namespace
