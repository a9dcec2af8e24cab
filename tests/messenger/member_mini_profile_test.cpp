#include "messenger/members/member_mini_profile_card.h"
#include "services/member_facts.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_requests.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A typing error in a case does not fail here: QJsonDocument gives a null document for malformed
// text, and its object() is empty, so the record would simply have no fields.
PublicProfileRecord reply(const char *json) {
    return PublicProfileRecord::fromJson(QJsonDocument::fromJson(json).object());
}

/// The card as the members panel opens it for member 7.
void setUpSeven(MemberMiniProfileCard &card) {
    // The spaces around the name and the login are deliberate: the card must trim them to "Zoé"
    // and "zoe".
    card.setUp(7, " Zoé ", "https://zentrovia.local/avatars/zoe.png", "idle", " zoe ", "admin");
}

TEST(MemberMiniProfileCard, StartsFromWhatTheCallerKnows) {
    MemberMiniProfileCard card;
    setUpSeven(card);
    EXPECT_EQ(card.name(), QString("Zoé"));
    EXPECT_EQ(card.login(), QString("zoe"));
    EXPECT_EQ(card.initial(), QString("Z"));
    EXPECT_FALSE(card.avatarUrl().contains("zentrovia.local")) << "the local-development host is remapped";
    EXPECT_EQ(card.status(), QString("idle"));
    EXPECT_EQ(card.statusLabel(), QString("Inactif"));
    EXPECT_EQ(card.roleBadge(), QString("Admin"));
    // setUp() takes no banner, so there is none until a profile brings one.
    EXPECT_EQ(card.bannerUrl(), QString());
    EXPECT_FALSE(card.isSelf());

    // The first three fields go into setUp(); the other four are what the card must then show.
    struct Case {
        const char *name, *status, *role;
        const char *shownName, *initial, *shownStatus, *badge;
    };
    // A blank name falls back to "Membre", which also gives the initial "M". " DND " is trimmed
    // and put in lower case, while an empty status and "away" both read as offline. A plain member
    // has no badge. "Éva" checks that the initial is a whole letter, not the first byte of its
    // UTF-8 form.
    const QList<Case> cases{
        {"   ", "", "owner", "Membre", "M", "offline", "Propriétaire"},
        {"ana", " DND ", " admin ", "ana", "A", "dnd", "Admin"},
        {"Bob", "away", "member", "Bob", "B", "offline", ""},
        {"Éva", "online", "", "Éva", "É", "online", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same card is filled again each time, so a value left from member 7 or from the
        // previous case would show up as a failure.
        card.setUp(3, c.name, "", c.status, "", c.role);
        EXPECT_EQ(card.name(), QString(c.shownName));
        EXPECT_EQ(card.initial(), QString(c.initial));
        EXPECT_EQ(card.status(), QString(c.shownStatus));
        EXPECT_EQ(card.roleBadge(), QString(c.badge));
    }
}

// A profile is merged when its id is 7, as a number or as text, or when it gives no id; id 8 is
// ignored as a whole. An empty name gives way to display_name, and a missing field leaves the
// caller's value in place.
TEST(MemberMiniProfileCard, MergesTheSitesProfileOnlyForTheIdAsked) {
    struct Case {
        const char *what;
        const char *json;
        const char *name, *login, *status, *about;
        bool banner, self;
    };
    // A profile without an id may still change the name to "Zoé bis", but it cannot make the card
    // the member's own. That takes a matching id and a JSON true, at the top or in the relation; 1
    // and "1" do not count.
    const QList<Case> cases{
        {"no status keeps the caller's",
         R"({"profile":{"id":7,"name":"","display_name":"Zoé M.","username":"zoe_m","banner_url":"https://cdn.example/b.jpg","about_description":"  Speedruns  "}})",
         "Zoé M.", "zoe_m", "idle", "Speedruns", true, false},
        {"dnd and an empty about",
         R"({"profile":{"id":"7","name":"Zoé","status":"dnd","about_description":""}})", "Zoé", "zoe", "dnd",
         "", false, false},
        {"another member's profile changes nothing",
         R"({"is_self":true,"profile":{"id":8,"name":"Autre","status":"online","relation":{"is_self":true}}})",
         "Zoé", "zoe", "idle", "", false, false},
        {"is_self in the relation with the same id", R"({"profile":{"id":7,"relation":{"is_self":true}}})",
         "Zoé", "zoe", "idle", "", false, true},
        {"is_self at the top with the same id", R"({"is_self":true,"profile":{"id":7}})", "Zoé", "zoe",
         "idle", "", false, true},
        {"is_self without a profile id",
         R"({"is_self":true,"profile":{"name":"Zoé bis","relation":{"is_self":true}}})", "Zoé bis", "zoe",
         "idle", "", false, false},
        {"is_self without a profile", R"({"is_self":true,"profile":"none"})", "Zoé", "zoe", "idle", "", false,
         false},
        {"is_self given as 1 is not true", R"({"is_self":1,"profile":{"id":7,"relation":{"is_self":"1"}}})",
         "Zoé", "zoe", "idle", "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a first word on the member: an earlier case's status would be the newer one.
        MemberFacts::instance().clear();
        MemberMiniProfileCard card;
        setUpSeven(card);
        card.apply(reply(c.json));
        EXPECT_EQ(card.name(), QString(c.name));
        EXPECT_EQ(card.login(), QString(c.login));
        EXPECT_EQ(card.status(), QString(c.status));
        EXPECT_EQ(card.about(), QString(c.about));
        EXPECT_EQ(!card.bannerUrl().isEmpty(), c.banner);
        EXPECT_EQ(card.isSelf(), c.self);
        // No reply above carries a role, so the caller's badge has to survive each merge.
        EXPECT_EQ(card.roleBadge(), QString("Admin"));
    }
}

/// The stand-in site, signed in as camille (1); lucas is member 2.
class MiniProfileSiteTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        // The session is opened in the site's own store, so the base set-up must have created the
        // site first.
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
        dialogConnection = QObject::connect(
            &DialogRequests::instance(), &DialogRequests::openRequested, [this](DialogRequest *request) {
                dialogs.append({request->dialog().fileName(), request->properties()});
                pending.append(request);
                // The file name and properties are copied before this runs, because the answer
                // finishes the request. A test that expects a dialog sets the answer first;
                // otherwise nothing here would finish it.
                if (answer)
                    answer(request);
            });
        // Pages are only recorded here and stay open until TearDown() finishes them.
        pageConnection = QObject::connect(&AppNavigator::instance(), &AppNavigator::pushRequested,
                                          [this](NavigationRequest *request) { pages.append(request); });
    }
    // Both lambdas hold this fixture and listen to objects that outlive it, so they are
    // disconnected first; a later request would otherwise call into a destroyed test. A page may
    // already be gone, which leaves its QPointer null, or already finished, so both are checked
    // before finish().
    void TearDown() override {
        QObject::disconnect(dialogConnection);
        QObject::disconnect(pageConnection);
        for (const QPointer<NavigationRequest> &page : pages) {
            if (page && !page->finished())
                page->finish();
        }
        SiteTest::TearDown();
    }

    /// What each dialog was opened with (a request is released once it finished).
    struct Opened {
        QString file;
        QVariantMap properties;
    };
    QList<Opened> dialogs;
    QList<QPointer<DialogRequest>> pending;
    QList<QPointer<NavigationRequest>> pages;
    // Applies to each dialog from the moment it is set until the test replaces it.
    std::function<void(DialogRequest *)> answer;
    QMetaObject::Connection dialogConnection;
    QMetaObject::Connection pageConnection;
};

TEST_F(MiniProfileSiteTest, RefinesOnceFromTheSiteAndAFailureKeepsTheCard) {
    MemberMiniProfileCard lucas;
    lucas.setUp(2, "Lucas", "", "online", "lucas", "member");
    runSync(lucas.refine());
    EXPECT_EQ(lucas.name(), QString("Lucas Moreau"));
    EXPECT_FALSE(lucas.bannerUrl().isEmpty());
    EXPECT_FALSE(lucas.isSelf());
    // The full name can only come from the site, as the caller gave just "Lucas". The id travels
    // in the path and the login as a query value.
    const auto asked = site->requestsTo("/wp-json/zentrovia/v1/mobile/profile/public/2");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryValue("username"), QString("lucas"));
    // A second call on the same card completes without a request, so the count stays at 1.
    runSync(lucas.refine());
    EXPECT_EQ(site->requestsTo("/wp-json/zentrovia/v1/mobile/profile/public/2").size(), 1) << "once per card";

    MemberMiniProfileCard camille;
    camille.setUp(1, "Camille", "", "online", "camille", "owner");
    runSync(camille.refine());
    // Camille is the member signed in by SetUp(), so the site's answer marks this card as her own.
    EXPECT_TRUE(camille.isSelf());

    // A failing site, and nothing else known of lucas: the card stays as the caller gave it.
    MemberFacts::instance().clear();
    site->script("GET", "/wp-json/zentrovia/v1/mobile/profile/public/2",
                 SiteReply::json(QJsonObject{{"success", false}, {"message", "Profil indisponible."}}));
    // A new card is needed, since the first one has already asked its one time.
    MemberMiniProfileCard failed;
    // "dnd" differs from the "online" given for lucas above, so the check below can tell the
    // caller's status from a leftover one.
    failed.setUp(2, "Lucas", "", "dnd", "lucas", "");
    runSync(failed.refine());
    EXPECT_EQ(failed.name(), QString("Lucas"));
    EXPECT_EQ(failed.status(), QString("dnd"));
    EXPECT_EQ(failed.bannerUrl(), QString());
}

TEST_F(MiniProfileSiteTest, NothingOpensForIdZeroAndTheButtonsOpenTheirPages) {
    // Id 0 names no member: the call ends without asking for a dialog, which is why no answer is
    // set yet.
    runSync(showMemberMiniProfile(nullptr, 0, "Fantôme", "", "online", "", ""));
    EXPECT_TRUE(dialogs.isEmpty());

    // The profile button, with the login and without one.
    answer = [](DialogRequest *request) {
        request->finish(QVariantMap{{"action", "profile"}, {"userId", 2}, {"login", "lucas"}});
    };
    runSync(showMemberMiniProfile(nullptr, 2, "Lucas", "", "online", "lucas", ""));
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    EXPECT_EQ(pages[0]->page().fileName(), QString("PublicProfileScreen.qml"));
    EXPECT_EQ(pages[0]->properties().value("userId").toLongLong(), 2);
    EXPECT_EQ(pages[0]->properties().value("username").toString(), QString("lucas"));
    answer = [](DialogRequest *request) {
        request->finish(QVariantMap{{"action", "profile"}, {"userId", 2}, {"login", ""}});
    };
    runSync(showMemberMiniProfile(nullptr, 2, "Lucas", "", "online", "", ""));
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 2; }));
    // An empty login is left out of the properties altogether, not passed on as empty text.
    EXPECT_FALSE(pages[1]->properties().contains("username"));

    // Closed without a button: nothing more.
    answer = [](DialogRequest *request) { request->finish(); };
    runSync(showMemberMiniProfile(nullptr, 2, "Lucas", "", "online", "", ""));
    // There is no event to wait for when nothing should happen, so the event loop runs for a
    // moment to let an unwanted page appear.
    spinFor(50);
    EXPECT_EQ(pages.size(), 2);

    // "Message": a conversation page that starts offline, whatever the card showed.
    answer = [](DialogRequest *request) {
        request->finish(QVariantMap{{"action", "message"},
                                    {"userId", 2},
                                    {"name", "Lucas Moreau"},
                                    {"avatarUrl", "https://cdn.example/l.png"},
                                    {"login", "lucas"}});
    };
    runSync(showMemberMiniProfile(nullptr, 2, "Lucas", "", "online", "lucas", "member"));
    // Two profile presses, one plain close and this message press make four; the call with id 0
    // added none. The last one is therefore at index 3.
    ASSERT_EQ(dialogs.size(), 4);
    EXPECT_EQ(dialogs[3].properties.value("role").toString(), QString("member"));
    const QUrl conversationPage = AppNavigator::page("Messenger", "PrivateConversationScreen");
    // The page may be absent from a build. In that case the count must stay at the two profile
    // pages, and the checks on its properties are skipped.
    if (!AppNavigator::exists(conversationPage)) {
        EXPECT_EQ(pages.size(), 2) << "no conversation page in this build: nothing opens";
        return;
    }
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[2]->page().fileName(), QString("PrivateConversationScreen.qml"));
    const QVariantMap conversation = pages[2]->properties();
    EXPECT_EQ(conversation.value("otherUserId").toLongLong(), 2);
    // The name comes from the dialog's result, where the card may have refined it, and not from
    // the "Lucas" passed when it was opened.
    EXPECT_EQ(conversation.value("otherName").toString(), QString("Lucas Moreau"));
    EXPECT_EQ(conversation.value("avatarUrl").toString(), QString("https://cdn.example/l.png"));
    EXPECT_FALSE(conversation.value("isOnline").toBool());
    EXPECT_FALSE(conversation.value("embedded").toBool());
}

} // namespace
