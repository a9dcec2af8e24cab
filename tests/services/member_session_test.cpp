/*
 * Runs the member session against a scripted local site and checks what each sign-in, reload and
 * sign-out leaves in the cookie jar, the keyring store, the messenger cache and the notification.
 * The session, the cache and the notifications are process-wide, so a test imitates a new run by
 * resetting the session while the jar or the store keeps what the earlier run left. A scripted
 * reply answers one request for its route; later requests get the site's ordinary answer. Awaited
 * calls go through runSync, and work that goes on by itself is polled for with waitUntil.
 */
#include "services/member_session.h"
#include "services/messenger_cache_file.h"
#include "services/messenger_local_cache.h"
#include "services/site_reach.h"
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

// The route that tells the session who is signed in. Tests count its requests to see how often the
// site was asked, and script its replies to make that question fail.
const QString kProfilePath = SiteRoutePrefix::kMobile + QStringLiteral("/profile");

// Polls at most 500 times with a 10 ms spin between, so about five seconds before giving up. The
// condition is evaluated many times and must bear being repeated.
bool waitUntil(const std::function<bool()> &done) {
    for (int i = 0; i < 500 && !done(); ++i)
        spinFor(10);
    // Asked once more after the loop, so a condition that came true during the last spin still
    // counts.
    return done();
}

// What a screen does on hearing of a new member: read the member's cached servers, then store fresh
// ones. A coroutine function of its own, so that its state lives in its frame.
QCoro::Task<> readThenStore(QList<MessengerServer> *seen, bool *stored) {
    *seen = co_await MessengerLocalCache::instance().getServers();
    // Id 20 is what cacheServerOf would give member 2, and the name differs from the one left by
    // member 1, so the two members' entries cannot be confused.
    const QList<MessengerServer> fresh{{20, QStringLiteral("Speedrun"), {}}};
    // The flag is set only once this write has completed, so a test that waits for it can read the
    // cache straight away.
    co_await MessengerLocalCache::instance().putServers(fresh);
    *stored = true;
}

// Both the session and the cache are reached through their singletons, so what one step of a test
// leaves in them is what the next step finds.
class MemberSessionTest : public SiteTest {
protected:
    // These tests go well beyond the profile: they also sign in, post the sign-out, and read
    // front-page articles and private message threads.
    bool withAllRoutes() const override { return true; }

    // Asks for the instance at each call, so a test that resets the session midway carries on with
    // whatever instance() then returns.
    static MemberSession &session() { return MemberSession::instance(); }
    static MessengerLocalCache &cache() { return MessengerLocalCache::instance(); }
    // Counts every profile request the test's site has received, the sign-in's own included: after
    // one successful sign-in it is already 1.
    int profileRequests() const { return int(site->requestsTo(kProfilePath).size()); }

    /// The cache as member `userId` left it: one server of theirs.
    void cacheServerOf(qint64 userId, const QString &name) {
        // The member is named before the write, so that the entry is theirs: member 1 gets server
        // 10, member 2 would get server 20.
        runSync(cache().setSignedInMember(userId));
        runSync(cache().putServers({{userId * 10, name, {}}}));
        // Without this check, a later "the cache is empty" could pass because nothing had been
        // stored. A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_EQ(runSync(cache().getServers()).size(), 1);
    }
};

TEST_F(MemberSessionTest, SignInLoadsTheMemberAndNotifiesOnce) {
    QSignalSpy member(&session(), &MemberSession::memberChanged);
    QSignalSpy profile(&session(), &MemberSession::profileChanged);
    // The refused and the accepted attempt share the same spies, so the counts of 1 further down
    // also prove that the refusal added no notification.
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

TEST_F(MemberSessionTest, ReloadFollowsTheJarAndARefusalSignsOutWithoutEmptyingTheCache) {
    // With an empty jar a reload ends normally, with nobody signed in and an empty name.
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(session().displayName(), QString());

    // The session is opened directly in the site's accounts and its cookie put in the jar, without
    // signIn: the reload has to find member 2 from the cookie alone.
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(2));
    runSync(session().reload());
    ASSERT_TRUE(session().signedIn());
    EXPECT_EQ(session().displayName(), "Lucas Moreau");
    runSync(cache().putServers({{7, QStringLiteral("Speedrun"), {}}}));

    // The site refuses her once: signed out for the views, but her cache stays for her return.
    site->scriptOnce("GET", kProfilePath,
                     SiteReply::wpError(403, "rest_forbidden", "Sorry, you are not allowed to do that."));
    // Created after the first reload, so it counts the sign-out caused by the refusal and not the
    // arrival that came before it.
    QSignalSpy member(&session(), &MemberSession::memberChanged);
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(session().userId(), 0);
    EXPECT_EQ(member.count(), 1);
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
    // The 403 was scripted for one request and the login cookie is still in the jar, so this
    // reload gets the ordinary answer and the member is back with the one cached server.
    runSync(session().reload());
    EXPECT_TRUE(session().signedIn());
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
}

TEST_F(MemberSessionTest, SignOutForgetsTheMemberTheCookiesAndTheCache) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    // Something must be in the cache first, or finding it empty later would prove nothing.
    runSync(cache().putServers({{5, QStringLiteral("Rolistes"), {}}}));
    QSignalSpy member(&session(), &MemberSession::memberChanged);
    bool cacheEmptyWhenHeard = false;
    // The session outlives this test and the lambda captures a local by reference. The context is
    // declared after that local, so it is destroyed first and takes the connection with it.
    QObject context;
    // The slot reads the cache while the signal is being delivered. A sign-out that notified first
    // and emptied the cache afterwards would leave the flag false.
    QObject::connect(&session(), &MemberSession::memberChanged, &context,
                     [&] { cacheEmptyWhenHeard = runSync(cache().getServers()).isEmpty(); });
    runSync(session().signOut());
    EXPECT_FALSE(session().signedIn());
    EXPECT_EQ(member.count(), 1);
    EXPECT_TRUE(cacheEmptyWhenHeard);
    EXPECT_TRUE(WpApiServiceTesting::jar().isEmpty());
    // The sign-in asked to be remembered, so the cookies had a stored copy too. Clearing only the
    // jar in memory would let the next start sign the member in again.
    EXPECT_FALSE(store.entries.contains(QStringLiteral("zvr_wp_cookie_map_v1")));
    EXPECT_EQ(site->requestsTo("/wp-admin/admin-post.php").size(), 1);
    // Nothing is left to identify the member by, so asking again does not bring them back.
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
}

TEST_F(MemberSessionTest, SignOutWhileTheSiteIsUnreachableStillSignsOut) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    // Destroys the site, so the sign-out request can get no answer; the local half of the sign-out
    // must finish without it. From here on the test must not use the site.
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
    // Removal fails on a missing file, so this also shows that the cache file already existed at
    // this path.
    ASSERT_TRUE(QFile::remove(path));
    // The inner folder matters: a directory that is not empty can be removed neither as a file nor
    // as an empty directory.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/dedans")));
    const QString other = tempDir.filePath(QStringLiteral("autre.db"));
    {
        QFile garbage(other);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // 4096 bytes of the same letter carry no SQLite header, so the file exists and is readable
        // but is no database.
        garbage.write(QByteArray(4096, 'z'));
    }
    sqlite3 *db = nullptr;
    // Opening the garbage uses up the run's one setting-aside on another path. Otherwise the
    // folder itself could be moved out of the way and the sign-out would find a usable cache.
    MessengerCacheFile::openDatabase(db, other);
    MessengerCacheFile::removeDatabase(db, other);
    // Clears any earlier notification, so the one seen below comes from the sign-out.
    TransientNotifications::instance().dismiss();

    runSync(session().signOut());
    EXPECT_FALSE(session().signedIn());
    EXPECT_TRUE(TransientNotifications::instance().visible());
    // Only the beginning is compared, because the reason for the failure follows the colon.
    EXPECT_TRUE(TransientNotifications::instance().text().startsWith(
        QStringLiteral("Le cache local n’a pas pu être effacé : ")))
        << TransientNotifications::instance().text().toStdString();
}

TEST_F(MemberSessionTest, ASessionTheSiteEndedSignsOutAndSaysSo) {
    // At start (a jar kept from an earlier run), and on the first answer that shows it.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "on a later answer");
        TransientNotifications::instance().dismiss();
        // Each round ends signed out with an empty jar, so the second round needs a sign-in of its
        // own.
        ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
        runSync(cache().putServers({{5, QStringLiteral("Rolistes"), {}}}));
        // Signed out everywhere, on the site.
        site->store<SiteAccounts>().sessions.clear();
        if (atStart) {
            // Drops the jar and the session held in memory but not the stored cookies, so the
            // reload begins with a remembered session that the site no longer knows.
            WpApiServiceTesting::resetJar();
            MemberSession::resetForTesting();
            runSync(session().reload());
        } else {
            // The request is not one of the session's own: any call that shows the session has
            // ended must sign the member out, while its caller still gets the error.
            const WpApiService api;
            EXPECT_THROW(runSync(api.fetchPrivateMessageThreads()), AppError);
        }
        EXPECT_FALSE(session().signedIn());
        EXPECT_TRUE(WpApiServiceTesting::jar().isEmpty());
        // Polled because the stored cookies may be erased after the call above has returned; the
        // cache is awaited in the same way below.
        EXPECT_TRUE(
            waitUntil([&] { return !store.entries.contains(QStringLiteral("zvr_wp_cookie_map_v1")); }));
        EXPECT_TRUE(TransientNotifications::instance().visible());
        EXPECT_EQ(TransientNotifications::instance().text(), "Session expirée : reconnectez-vous.");
        EXPECT_TRUE(waitUntil([&] { return runSync(cache().getServers()).isEmpty(); }));
    }
}

// A listener that hears of a new member reads and writes that member's cache: the old member's
// entries are gone before it hears, and what it stores is not dropped afterwards.
TEST_F(MemberSessionTest, ANewMemberReachesTheCacheBeforeAnyListener) {
    cacheServerOf(1, QStringLiteral("Rolistes"));
    // Starts with a sentinel, so an empty list at the end means that the listener really read the
    // cache and found nothing. An initially empty list would pass even if it had never run.
    QList<MessengerServer> seenByListener{{99, QStringLiteral("sentinelle"), {}}};
    bool listenerStored = false;
    QObject context;
    QObject::connect(&session(), &MemberSession::memberChanged, &context, [&] {
        // The connection is still alive when camille signs in further down. Without this test the
        // listener would store its server in her cache and break the last check.
        if (session().userId() != 2)
            return;
        // The task is not kept: a QCoro coroutine starts at once and runs on without it. Its end
        // is seen through listenerStored, and the wait below keeps the two locals alive while it
        // writes to them.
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
    // Camille is member 1, the very member the cache was left to, so signing in changes no owner
    // and nothing is emptied.
    cacheServerOf(1, QStringLiteral("Rolistes"));
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
}

TEST_F(MemberSessionTest, ReloadsAskedTogetherShareOneFetch) {
    // The cookie is set by hand rather than through signIn, which would itself have asked for the
    // profile and raised the count.
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(1));
    QSignalSpy loading(&session(), &MemberSession::loadingChanged);
    // refresh returns without waiting, and loading is already true when it does. The second
    // refresh and the reload therefore both arrive during the first fetch, and the reload waits
    // for that one to end.
    session().refresh();
    EXPECT_TRUE(session().loading());
    session().refresh();
    runSync(session().reload());
    EXPECT_TRUE(session().signedIn());
    EXPECT_FALSE(session().loading());
    EXPECT_EQ(profileRequests(), 1);
    // One change to true and one to false, although three loads were asked for.
    EXPECT_EQ(loading.count(), 2);
}

TEST_F(MemberSessionTest, AReloadOvertakenByASignOutChangesNothing) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    // The profile answers once the member has signed out.
    auto profile = std::make_shared<SiteHold>();
    site->scriptOnce("GET", kProfilePath,
                     SiteReply::json(QJsonObject{{"profile", QJsonObject{{"id", 1}, {"name", "Camille"}}}})
                         .heldBy(profile));
    // Started but not awaited: the reply is held, so waiting here would never end.
    session().refresh();
    runSync(session().signOut());
    EXPECT_FALSE(session().signedIn());
    // Only now does the answer naming member 1 leave, when the sign-out has already completed.
    // Applying it would undo the sign-out.
    profile->release();
    ASSERT_TRUE(waitUntil([&] { return !session().loading(); }));
    EXPECT_FALSE(session().signedIn()) << "the slow reply of the earlier reload signed the member in again";
}

TEST_F(MemberSessionTest, AReloadAskedDuringASignOutWaitsForIt) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", false)));
    // The 200 ms delay keeps the sign-out pending while the reload is asked for.
    site->scriptOnce("POST", "/wp-admin/admin-post.php", SiteReply::empty(302).withDelay(200));
    const int before = profileRequests();
    // The task is kept, not awaited, so that the sign-out is under way when the reload begins.
    auto signingOut = session().signOut();
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
    // The reload that waited finds no login cookie any more, so it has no reason to ask for a
    // profile and the count stays as it was.
    EXPECT_EQ(profileRequests(), before) << "the reload asked with the old cookies still in the jar";
    // Awaited so that the sign-out has ended before the fixture is torn down.
    runSync(std::move(signingOut));
}

} // namespace

// ---- a keyring that refuses, a site that does not answer -----------------------------------------

TEST_F(MemberSessionTest, AKeyringThatFailsStillSignsInForTheSession) {
    struct Case {
        const char *name;
        bool remember;
        int failures; // the keyring's next failing calls: the jar's load, then the sign-in's write
    };
    for (const Case &c :
         {Case{"load fails, not remembered", false, 1}, Case{"load and write fail", true, 2}}) {
        SCOPED_TRACE(c.name);
        // Resetting the jar makes each round load it again, and that load meets the first failure.
        // The failures are armed only after the resets and the clearing of the store.
        WpApiServiceTesting::resetJar();
        MemberSession::resetForTesting();
        store.entries.clear();
        store.failuresLeft = c.failures;
        // A public page first, as the shell's start asks one: it loads with the keyring locked.
        EXPECT_FALSE(runSync(WpApiService().fetchFrontPageArticles(3)).isEmpty());
        ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", c.remember)));
        EXPECT_TRUE(session().signedIn());
        EXPECT_EQ(session().userId(), 1);
        EXPECT_TRUE(WpApiService::hasWpSession());
        EXPECT_TRUE(store.entries.isEmpty()) << "nothing stored, and nowhere else either";
        // The sign-in succeeds, yet the keyring's trouble stays on record to be shown.
        EXPECT_EQ(SiteReach::keyringProblem(), QStringLiteral("le trousseau du système est verrouillé"));
        // The session is the site's: a reload still finds her.
        runSync(session().reload());
        EXPECT_EQ(session().userId(), 1);
    }
}

TEST_F(MemberSessionTest, ASiteThatDoesNotAnswerKeepsTheMemberUntilItAnswersAgain) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    runSync(cache().putServers({{5, QStringLiteral("Rolistes"), {}}}));
    // A new run, the site cutting every answer to the profile twice.
    MemberSession::resetForTesting();
    // Short delays let the session's own retries happen within waitUntil. They are static and
    // outlast the test, so the last line puts the longer ones back.
    MemberSession::setRetryDelaysForTesting(std::chrono::milliseconds(20), std::chrono::milliseconds(40));
    SiteReply cut = SiteReply::json(QJsonObject{{"profile", QJsonObject{}}});
    // The connection closes before the body is complete, so this is a network failure and not an
    // answer about the member.
    cut.ending = SiteReply::Ending::CloseMidBody;
    // Each call scripts one request, so both cuts must be used up before the ordinary profile is
    // served.
    site->scriptOnce("GET", kProfilePath, cut);
    site->scriptOnce("GET", kProfilePath, cut);
    QSignalSpy member(&session(), &MemberSession::memberChanged);
    runSync(session().reload());
    EXPECT_TRUE(session().signedIn()) << "a network failure is no sign-out";
    // No whole profile has arrived in this run: the id can only come from what the earlier sign-in
    // left, the login cookie still in the jar.
    EXPECT_EQ(session().userId(), 1);
    EXPECT_TRUE(session().siteUnreachable());
    EXPECT_TRUE(
        TransientNotifications::instance().text().startsWith(QStringLiteral("Le site ne répond pas")));
    EXPECT_EQ(runSync(cache().getServers()).size(), 1) << "her cache stays hers";

    // Tried again by itself: the third answer comes whole.
    ASSERT_TRUE(waitUntil([&] { return !session().siteUnreachable(); }));
    EXPECT_EQ(profileRequests(), 4) << "the sign-in's, the two cut ones, the one that answered";
    EXPECT_EQ(session().displayName(), "Camille Laurent");
    EXPECT_EQ(member.count(), 1) << "the same member all along";
    MemberSession::setRetryDelaysForTesting(std::chrono::seconds(2), std::chrono::seconds(60));
}

TEST_F(MemberSessionTest, ASiteThatFailsAtStartKeepsTheMemberAsOneThatDoesNotAnswer) {
    struct Case {
        const char *name;
        SiteReply reply;
    };
    // None of these is the site refusing the member. The second has the same JSON form as the 403
    // that signs out, so the form alone does not decide; the last has a successful status but no
    // JSON, so the status alone does not either.
    const QList<Case> cases{
        {"a PHP fatal", SiteReply::html("<p>There has been a critical error on this website.</p>", 500)},
        {"a server error as JSON", SiteReply::wpError(500, "internal_server_error", "Critical error")},
        {"a gateway with nothing to say", SiteReply::empty(502)},
        {"a maintenance page sent as 200", SiteReply::html("<p>Maintenance en cours.</p>")},
    };
    // Signed in once for all four cases: each round relies on the cookies having survived the one
    // before.
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    runSync(cache().putServers({{5, QStringLiteral("Rolistes"), {}}}));
    MemberSession::setRetryDelaysForTesting(std::chrono::milliseconds(20), std::chrono::milliseconds(40));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new run whose first profile request meets the failing site.
        MemberSession::resetForTesting();
        // The text left by the previous case would otherwise satisfy the check below.
        TransientNotifications::instance().dismiss();
        site->scriptOnce("GET", kProfilePath, c.reply);
        runSync(session().reload());
        EXPECT_TRUE(session().signedIn());
        EXPECT_EQ(session().userId(), 1);
        EXPECT_TRUE(session().siteUnreachable());
        EXPECT_TRUE(
            TransientNotifications::instance().text().startsWith(QStringLiteral("Le site ne répond pas")));
        EXPECT_FALSE(WpApiServiceTesting::jar().isEmpty()) << "no ended session: the cookies stay";
        EXPECT_EQ(runSync(cache().getServers()).size(), 1);
        // Tried again by itself, and the site answers.
        ASSERT_TRUE(waitUntil([&] { return !session().siteUnreachable(); }));
        EXPECT_EQ(session().displayName(), "Camille Laurent");
    }
    MemberSession::setRetryDelaysForTesting(std::chrono::seconds(2), std::chrono::seconds(60));
}

TEST_F(MemberSessionTest, OnlyTheSitesAnswerSignsOutAMemberItCannotReach) {
    // Without a login cookie nothing names her: the failure leaves nobody signed in.
    site.reset();
    runSync(session().reload());
    EXPECT_FALSE(session().signedIn());
    EXPECT_FALSE(session().siteUnreachable());
}

TEST_F(MemberSessionTest, ARefusedCertificateKeepsTheMemberAndIsNotTriedAgainByItself) {
    ASSERT_TRUE(runSync(session().signIn("camille", "motdepasse", true)));
    const std::optional<QSslConfiguration> tls = throwawayTls(tempDir.path());
    ASSERT_TRUE(tls) << "openssl is needed to make the test's certificate";
    ASSERT_TRUE(site->listenTls(*tls));
    // A new run that meets a certificate that is not the site's.
    MemberSession::resetForTesting();
    // Sends the new run to the TLS address of the same site, whose certificate was made for this
    // test and is not trusted.
    WpApiServiceTesting::setSettings(site->tlsOrigin());
    MemberSession::setRetryDelaysForTesting(std::chrono::milliseconds(10), std::chrono::milliseconds(10));
    QList<WpApiServiceTesting::SentRequest> sent;
    // Recorded on the client's side, because a connection refused during the TLS handshake never
    // becomes a request the site could count.
    WpApiServiceTesting::recordRequests(&sent);
    runSync(session().reload());
    EXPECT_EQ(session().userId(), 1);
    EXPECT_TRUE(session().siteUnreachable());
    EXPECT_EQ(TransientNotifications::instance().text(), SiteReach::certificateText());
    const qsizetype attempts = sent.size();
    // With a delay of 10 ms, some fifteen retries would fit into this time.
    spinFor(150); // many times the retry delay
    EXPECT_EQ(sent.size(), attempts) << "the same certificate would be met again";
    // The recorder holds a pointer to a local list and must let go of it before the test returns.
    WpApiServiceTesting::recordRequests(nullptr);
    MemberSession::setRetryDelaysForTesting(std::chrono::seconds(2), std::chrono::seconds(60));
}
