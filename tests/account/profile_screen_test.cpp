/*
 * Drives ProfileScreenState without any QML, against a test site whose replies can be scripted or
 * held back. A page first fetches the profile, which settles its status, and then the message
 * threads, whose unread counts it sums. The tests therefore wait for the status and the count
 * separately. Request totals show which fetches ran, and MemberSession is checked because the page
 * and the shell share it.
 */
#include "account/profile_screen_state.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "utils/json_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using SiteRoutePrefix::kMobile;
const QString kProfile = kMobile + QStringLiteral("/profile");
const QString kThreads = kMobile + QStringLiteral("/messages/threads");

class ProfileScreenTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void signIn(int userId = 1) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }
    // componentComplete is called by hand because no QML engine is there to do it. The state comes
    // back still Loading, since replies need the event loop to run.
    std::unique_ptr<ProfileScreenState> openPage() {
        auto state = std::make_unique<ProfileScreenState>();
        state->componentComplete();
        return state;
    }
    // Settled means only that loading has ended, on the sign-in page as well as on a profile, so
    // tests that need one of them check the status too.
    static bool settled(const ProfileScreenState &state) {
        return state.status() != ProfileScreenState::Status::Loading;
    }
    // Wraps the text as the profile of a successful reply. Text that does not parse would become
    // an empty profile object, not an error.
    void scriptProfile(const char *json) {
        site->script("GET", kProfile,
                     SiteReply::json(QJsonObject{{"success", true},
                                                 {"profile", QJsonDocument::fromJson(json).object()}}));
    }
    void scriptThreads(const QJsonArray &threads) {
        site->script("GET", kThreads, SiteReply::json(QJsonObject{{"success", true}, {"threads", threads}}));
    }
    // Counts from the start of the test, so checks on a single step compare with a total taken
    // before it.
    int requests(const QString &path) const { return int(site->requestsTo(path).size()); }
};

TEST_F(ProfileScreenTest, SignedOutTheSpinnerGivesWayToTheSignInPage) {
    auto state = openPage();
    // The event loop has not run yet, so no reply can have changed the first status.
    EXPECT_EQ(state->status(), ProfileScreenState::Status::Loading);
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    EXPECT_EQ(state->status(), ProfileScreenState::Status::SignIn);
    EXPECT_EQ(requests(kThreads), 0);
}

TEST_F(ProfileScreenTest, ASignedInMemberShowsTheProfileThenTheUnreadCount) {
    signIn();
    auto state = openPage();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    EXPECT_EQ(state->status(), ProfileScreenState::Status::Profile);
    EXPECT_EQ(state->nameLine(), "Camille Laurent");
    EXPECT_EQ(state->handleLine(), "@camille");
    EXPECT_EQ(state->handleDetail(), "camille");
    EXPECT_EQ(state->memberIdDetail(), "1");
    EXPECT_EQ(state->initials(), "CL");
    EXPECT_EQ(state->followers(), "128");
    EXPECT_EQ(state->following(), "54");
    EXPECT_EQ(state->friends(), "12");
    EXPECT_TRUE(state->bannerUrl().startsWith(site->origin())) << state->bannerUrl().toStdString();
    EXPECT_TRUE(state->avatarUrl().startsWith(site->origin())) << state->avatarUrl().toStdString();
    // The stand-in's camille has one unread message from lucas.
    ASSERT_TRUE(waitUntil([&] { return state->unreadCount() == 1; }));
    EXPECT_EQ(state->unreadBadge(), "1");
}

TEST_F(ProfileScreenTest, SigningInOnThePageShowsTheMemberOnTheSessionsOneFetch) {
    auto state = openPage();
    ASSERT_TRUE(waitUntil([&] { return state->status() == ProfileScreenState::Status::SignIn; }));
    // Taken after the signed-out load has ended, so the difference below covers the sign-in alone.
    const int before = requests(kProfile);
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", true)));
    state->onLoginSuccess();
    // Checked without a wait: the session already holds the profile when the page is told of the
    // login, so the page shows it at once.
    EXPECT_EQ(state->status(), ProfileScreenState::Status::Profile);
    EXPECT_EQ(state->nameLine(), "Camille Laurent");
    // The page's profile is the shell's: one fetch for both.
    EXPECT_EQ(requests(kProfile), before + 1);
    EXPECT_TRUE(waitUntil([&] { return state->unreadCount() == 1; }));
}

TEST_F(ProfileScreenTest, SigningOutGivesTheSignInPageAndSignsTheShellOut) {
    signIn();
    auto state = openPage();
    ASSERT_TRUE(waitUntil([&] { return state->status() == ProfileScreenState::Status::Profile; }));
    // Without this, the signed-out checks at the end would also pass for a session that was never
    // signed in.
    ASSERT_TRUE(MemberSession::instance().signedIn());
    const int before = requests(kProfile);
    runSync(state->runSignOut());
    EXPECT_EQ(state->status(), ProfileScreenState::Status::SignIn);
    EXPECT_FALSE(state->signingOut());
    // The page's own reload ran and failed; the session (what the hub shows) is signed out anyway.
    EXPECT_EQ(requests(kProfile), before + 1);
    EXPECT_FALSE(MemberSession::instance().signedIn());
    EXPECT_TRUE(MemberSession::instance().displayName().isEmpty());
}

TEST_F(ProfileScreenTest, TheBadgeCountsEveryThreadsUnreadMessages) {
    struct Case {
        QJsonArray threads;
        int count;
        QString badge;
    };
    // Each count is cut to a whole number before the sum: 3 and 4.9 give 3 + 4 = 7. The cap
    // touches only the badge, so 60 + 40 keeps a count of 100 but shows "99+", while 99 is still
    // written out. A count of 0 gives an empty badge.
    const QList<Case> cases{
        {{}, 0, ""},
        {{QJsonObject{{"unread_count", 3}}, QJsonObject{{"unread_count", 4.9}}}, 7, "7"},
        {{QJsonObject{{"unread_count", 99}}}, 99, "99"},
        {{QJsonObject{{"unread_count", 60}}, QJsonObject{{"unread_count", 40}}}, 100, "99+"},
        {{QJsonObject{{"unread_count", 250}}}, 250, "99+"},
        // Missing, null and non-numeric counts add nothing; the others still count.
        {{QJsonObject{}, QJsonObject{{"unread_count", QJsonValue()}}, QJsonObject{{"unread_count", "2"}},
          QJsonObject{{"unread_count", 5}}},
         5,
         "5"},
    };
    signIn();
    for (const Case &c : cases) {
        scriptThreads(c.threads);
        auto state = openPage();
        // The profile is still being fetched at this point, so the page's thread request is yet to
        // come and will raise this total.
        const int before = requests(kThreads);
        ASSERT_TRUE(waitUntil([&] { return settled(*state) && requests(kThreads) > before; }));
        // The count starts at 0, so for the empty list the wait below would pass before the reply
        // was handled. The pause gives the reply time to be applied.
        spinFor(50);
        EXPECT_TRUE(waitUntil([&] { return state->unreadCount() == c.count; }))
            << Json::encode(c.threads).toStdString() << " gave " << state->unreadCount();
        EXPECT_EQ(state->unreadBadge(), c.badge);
    }
    // A thread list that cannot be read counts 0.
    site->script("GET", kThreads, SiteReply::json(QJsonValue("pas une liste")));
    auto state = openPage();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    // The expected 0 is also the starting value, so only a fixed pause can let a wrong count
    // appear.
    spinFor(100);
    EXPECT_EQ(state->unreadCount(), 0);
    EXPECT_EQ(state->unreadBadge(), "");
}

TEST_F(ProfileScreenTest, DerivedValuesFollowTheFirstPresentKey) {
    struct Case {
        const char *profile;
        QString name, handle, detail, email, id, initials, followers, following;
    };
    // The name line takes name, then display_name, then the handle, then "Membre", which also
    // supplies the initial M. Initials use the first two words in upper case, so "élodie de la
    // tour" gives "ÉD", and an emoji stays whole as one character. In stats, text is kept as it
    // is, 12.0 prints as "12", and a null figure or a stats value that is not an object gives "0".
    const QList<Case> cases{
        {R"({"id":4})", "Membre", "Compte Zentrovia", "-", "-", "4", "M", "0", "0"},
        {R"({"slug":"kiki_lvl"})", "kiki_lvl", "@kiki_lvl", "kiki_lvl", "-", "-", "K", "0", "0"},
        // An empty name is taken: the line falls back, the initials come from the handle.
        {R"({"name":"","display_name":"Zoé","slug":"zoe"})", "Membre", "@zoe", "zoe", "-", "-", "Z", "0",
         "0"},
        {R"({"display_name":"élodie de la tour","username":"elo","stats":[1,2]})", "élodie de la tour",
         "@elo", "elo", "-", "-", "ÉD", "0", "0"},
        {R"({"name":"Camille","stats":{"followers":"1,2 k","following":null},"email":"c@ex.fr"})", "Camille",
         "Compte Zentrovia", "-", "c@ex.fr", "-", "C", "1,2 k", "0"},
        {R"({"name":"🎮 Pixel","stats":{"followers":12.0,"following":7}})", "🎮 Pixel", "Compte Zentrovia", "-",
         "-", "-", "🎮P", "12", "7"},
    };
    signIn();
    for (const Case &c : cases) {
        scriptProfile(c.profile);
        auto state = openPage();
        ASSERT_TRUE(waitUntil([&] { return settled(*state); })) << c.profile;
        // A profile without an id is still a signed-in member, as the slug-only case shows.
        ASSERT_EQ(state->status(), ProfileScreenState::Status::Profile) << c.profile;
        EXPECT_EQ(state->nameLine(), c.name) << c.profile;
        EXPECT_EQ(state->handleLine(), c.handle) << c.profile;
        EXPECT_EQ(state->handleDetail(), c.detail) << c.profile;
        EXPECT_EQ(state->emailDetail(), c.email) << c.profile;
        EXPECT_EQ(state->memberIdDetail(), c.id) << c.profile;
        EXPECT_EQ(state->initials(), c.initials) << c.profile;
        EXPECT_EQ(state->followers(), c.followers) << c.profile;
        EXPECT_EQ(state->following(), c.following) << c.profile;
        // No case supplies a friends figure, so the fallback is expected throughout.
        EXPECT_EQ(state->friends(), "0") << c.profile;
    }
}

TEST_F(ProfileScreenTest, OnlyTheNewestOfTwoOverlappingReloadsApplies) {
    signIn();
    // The hold keeps the profile reply back, so the first reload is still waiting when the second
    // one starts.
    auto profile = std::make_shared<SiteHold>();
    site->script(
        "GET", kProfile,
        SiteReply::json(QJsonObject{{"success", true}, {"profile", QJsonObject{{"id", 1}, {"name", "A"}}}})
            .heldBy(profile));
    auto state = openPage();
    QList<ProfileScreenState::Status> shown;
    QObject::connect(state.get(), &ProfileScreenState::changed, state.get(), [&] {
        // The signal also fires when the status stays the same, so repeats are folded and the list
        // keeps only real changes.
        if (shown.isEmpty() || shown.last() != state->status())
            shown << state->status();
    });
    spinFor(60);
    state->reloadUser();
    profile->release();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    // Leaves time for a second thread request, if the older reload were to go on.
    spinFor(200);
    // A return to Loading would add an entry here. Two reloads both ending on Profile would fold
    // into one, which is why the thread requests are counted as well.
    EXPECT_EQ(shown, QList<ProfileScreenState::Status>{ProfileScreenState::Status::Profile});
    // The older reload ended without counting: one count, for the newest.
    EXPECT_EQ(requests(kThreads), 1);
}

TEST_F(ProfileScreenTest, APageClosedMidReloadChangesNothing) {
    signIn();
    auto profile = std::make_shared<SiteHold>();
    site->script(
        "GET", kProfile,
        SiteReply::json(QJsonObject{{"success", true}, {"profile", QJsonObject{{"id", 1}}}}).heldBy(profile));
    auto state = openPage();
    spinFor(30);
    // Destroys the page while its profile reply is still held, so the reply arrives with no page
    // left to update.
    state.reset();
    profile->release();
    // The session outlives the page, so its sign-in shows that the held reply has been handled.
    // Only then does the lack of a thread request mean that the closed page did not carry on.
    ASSERT_TRUE(waitUntil([] { return MemberSession::instance().signedIn(); }));
    spinFor(100);
    EXPECT_EQ(requests(kThreads), 0);
}

} // namespace
