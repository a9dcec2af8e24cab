#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "utils/app_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

using T = WpApiServiceTesting;

namespace {

using SiteRoutePrefix::kMobile;

// Extends the common site fixture with the login and member routes, plus a few helpers for signing
// in and for reading back recorded requests.
class MemberRoutesTest : public SiteTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the two registrations below dereference its site.
        SiteTest::SetUp();
        registerAuthRoutes(*site);
        registerMemberRoutes(*site);
    }
    // Opens the session straight in the site's account store and puts the result in the client's
    // cookie jar. No login request is made, so none turns up among the requests a test counts. In
    // the demo data user 1 is Camille and user 2 is Lucas.
    void signIn(int userId) {
        T::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(userId));
    }
    // Falls back to a default request when the path was not called, so a test then fails on the
    // values it compares instead of reading the last element of an empty list.
    SiteRequest lastRequestTo(const QString &path) const {
        const auto requests = site->requestsTo(path);
        return requests.isEmpty() ? SiteRequest{} : requests.last();
    }
    // Keeps the keys in the order they were sent. Comparing the result with a whole list therefore
    // checks the order and also that no further parameter was added.
    QStringList queryKeys(const SiteRequest &request) const {
        QStringList keys;
        for (const auto &[key, value] : request.query.queryItems())
            keys.append(key);
        return keys;
    }

    WpApiService api;
};

// ---- current user and own profile

TEST_F(MemberRoutesTest, CurrentUserIsTheSignedInMember) {
    signIn(2);
    const QJsonObject user = runSync(api.fetchCurrentUser());
    EXPECT_EQ(user.value("id").toInt(), 2);
    EXPECT_EQ(user.value("login").toString(), "lucas");

    // Emptying the jar drops the session cookie, so the same call is now made by an anonymous
    // visitor.
    T::resetJar();
    EXPECT_APP_ERROR(runSync(api.fetchCurrentUser()), QStringLiteral("Connectez-vous pour lire ce contenu."));
}

// Well-formed JSON is not enough: a list around the user, a user given as text and a bare success
// flag are each refused with the same format error.
TEST_F(MemberRoutesTest, CurrentUserFormatFailures) {
    for (const QByteArray &body : {QByteArray(R"([{"id":1}])"), QByteArray(R"({"user":"camille"})"),
                                   QByteArray(R"({"success":true})")}) {
        SCOPED_TRACE(body.data());
        // The reply is used up by one request, so each body is queued just before the call that is
        // to receive it.
        site->scriptOnce("GET", kMobile + "/me", SiteReply::rawJson(body));
        EXPECT_APP_ERROR(runSync(api.fetchCurrentUser()), QStringLiteral("Format profil invalide."));
    }
}

TEST_F(MemberRoutesTest, MemberProfileOfTheSiteThroughItsReaders) {
    signIn(1);
    const MemberProfileRecord profile = runSync(api.fetchMemberProfile());
    EXPECT_EQ(profile.userId(), 1);
    EXPECT_EQ(profile.displayName(), "Camille Laurent");
    EXPECT_EQ(profile.handle(), "camille");
    // The site's media come from its development host; they are shown from the configured origin.
    EXPECT_EQ(profile.avatarUrl(), site->origin() + "/wp-content/uploads/avatars/camille.jpg");
    EXPECT_EQ(profile.stat("followers"), 128);
    // Sent as the text "1": the one notification of camille's that is still unread.
    EXPECT_EQ(profile.unreadNotifications(), 1);
    EXPECT_EQ(profile.ownedConsoles(), QStringList({"ps5", "switch", "pc"}));
    EXPECT_EQ(profile.social("twitch"), "camillelive");
    EXPECT_EQ(profile.gamingHandle("psn"), "Camille-RPG");
    EXPECT_EQ(profile.profileVisibility(), "public");
    EXPECT_TRUE(profile.privacyShowSocials());
}

// Two levels are judged apart. A root that is no object is a format error, while an object whose
// "profile" is null or a list means that the profile was not found. For HTTP failures the app puts
// its own wording in place of the site's 401 text and of the HTML page sent with the 500.
TEST_F(MemberRoutesTest, MemberProfileFailures) {
    struct Case {
        SiteReply reply;
        QString message;
    };
    const QList<Case> cases{
        {SiteReply::rawJson(R"([])"), QStringLiteral("Format profil invalide.")},
        {SiteReply::rawJson(R"({"profile":null})"), QStringLiteral("Profil introuvable.")},
        {SiteReply::rawJson(R"({"profile":[1,2]})"), QStringLiteral("Profil introuvable.")},
        {SiteReply::wpError(401, "rest_not_logged_in", QStringLiteral("Vous n’êtes pas connecté.")),
         QStringLiteral("Connectez-vous pour lire ce contenu.")},
        {SiteReply::html("<p>Erreur</p>", 500),
         QStringLiteral("Le site est indisponible (500). Réessayez plus tard.")},
    };
    for (const Case &c : cases) {
        site->scriptOnce("GET", kMobile + "/profile", c.reply);
        EXPECT_APP_ERROR(runSync(api.fetchMemberProfile()), c.message);
    }
}

// Pins down how the reader picks among alternative keys and converts odd types, without any
// request. The cases go straight through fromJson.
TEST_F(MemberRoutesTest, MemberProfileReaderRules) {
    struct Case {
        QByteArray json;
        QString displayName;
        QString handle;
        qint64 userId;
    };
    // Row three has no name, so the slug serves as display name and wins over the username; its
    // user_id 9.7 is cut to 9. In row four the number 42 is turned into text, whereas the id "12"
    // is passed over because it is text, and user_id 5 is taken. Cutting goes towards zero, so
    // -2.5 gives -2, and a record without an id gets 0.
    const QList<Case> cases{
        // an empty text is taken, not skipped; null is skipped
        {R"({"display_name":"","slug":"cam","id":3})", "", "cam", 3},
        {R"({"name":null,"display_name":"  Camille  ","username":"cam_l"})", "Camille", "cam_l", 0},
        {R"({"slug":"cam","username":"other","user_id":9.7})", "cam", "cam", 9},
        {R"({"username":42,"id":"12","user_id":5})", "42", "42", 5},
        {R"({"id":-2.5})", "", "", -2},
        {R"({})", "", "", 0},
    };
    for (const Case &c : cases) {
        const auto record = MemberProfileRecord::fromJson(QJsonDocument::fromJson(c.json).object());
        EXPECT_EQ(record.displayName(), c.displayName) << c.json.data();
        EXPECT_EQ(record.handle(), c.handle) << c.json.data();
        EXPECT_EQ(record.userId(), c.userId) << c.json.data();
    }
    // Values of the wrong type fall back to defaults instead of failing: stats given as a list
    // yield 0 for a counter, and an unread count that is not numeric yields 0. A missing
    // visibility is read as "private", the most closed choice.
    const auto bare = MemberProfileRecord::fromJson(
        QJsonDocument::fromJson(R"({"stats":[3],"privacy_show_socials":1,"unread_notifications":"beaucoup"})")
            .object());
    EXPECT_EQ(bare.profileVisibility(), "private");
    EXPECT_EQ(bare.stat("followers"), 0);
    EXPECT_TRUE(bare.privacyShowSocials()); // 1 counts as on, as "1" and true do
    EXPECT_EQ(bare.unreadNotifications(), 0);
}

// An update is two requests: a POST with the form, then a GET of the same path. The record handed
// to the caller is the one read back, so it shows what the site stored.
TEST_F(MemberRoutesTest, UpdateProfileSendsTheFormInOrderAndReadsItBack) {
    signIn(1);
    MemberProfileUpdate update;
    update.displayName = QStringLiteral("  Camille L.  ");
    update.email = QStringLiteral(" camille@example.fr ");
    update.aboutDescription = QStringLiteral("Fan de JRPG ");
    // Unlike the name, e-mail, description and X handle set here, the visibility is sent with its
    // surrounding blanks, and it comes back with them too.
    update.profileVisibility = QStringLiteral(" members ");
    update.socialX = QStringLiteral(" camille_joue ");
    update.gamingSteam = QStringLiteral("camille_l");
    update.privacyShowSocials = true;
    update.ownedConsoles = {QStringLiteral("ps5"), QStringLiteral("switch_2")};

    const MemberProfileRecord profile = runSync(api.updateMemberProfile(update.toFormFields()));
    EXPECT_EQ(profile.displayName(), "Camille L.");
    EXPECT_EQ(profile.ownedConsoles(), QStringList({"ps5", "switch_2"}));
    EXPECT_EQ(profile.profileVisibility(), " members ");

    // value(0) yields a default request if nothing was sent, so the assertion on the method ends
    // the test cleanly.
    const SiteRequest post = site->requestsTo(kMobile + "/profile").value(0);
    ASSERT_EQ(post.method, "POST");
    // Fields left unset still go out, as empty text or as "0", so a partly filled update does not
    // make a partial form. Consoles are joined with a comma into one field. Comparing lists of
    // pairs, not maps, makes the order part of the check.
    const QList<std::pair<QString, QString>> expected{
        {"display_name", "Camille L."},
        {"email", "camille@example.fr"},
        {"about_description", "Fan de JRPG"},
        {"profile_visibility", " members "},
        {"social_x", "camille_joue"},
        {"social_instagram", ""},
        {"social_youtube", ""},
        {"social_twitch", ""},
        {"gaming_psn", ""},
        {"gaming_xbox", ""},
        {"gaming_steam", "camille_l"},
        {"privacy_show_socials", "1"},
        {"privacy_profile_indexing", "0"},
        {"privacy_community_mentions", "0"},
        {"owned_consoles", "ps5,switch_2"},
    };
    EXPECT_EQ(post.form, expected);
    ASSERT_EQ(site->requestsTo(kMobile + "/profile").size(), 2);
    EXPECT_EQ(site->requestsTo(kMobile + "/profile").value(1).method, "GET"); // the read-back
}

// A count of one shows that the failed POST ended the call before the GET. The text carries the
// status but not the site's own "Interdit".
TEST_F(MemberRoutesTest, UpdateProfileRefusedDoesNotReadBack) {
    signIn(1);
    site->script("POST", kMobile + "/profile", SiteReply::wpError(403, "forbidden", "Interdit"));
    EXPECT_APP_ERROR(runSync(api.updateMemberProfile({{"display_name", "X"}})),
                     QStringLiteral("Mise à jour profil impossible (403)."));
    EXPECT_EQ(site->requestsTo(kMobile + "/profile").size(), 1);
}

// ---- public profiles

TEST_F(MemberRoutesTest, PublicProfilePathsAndQueries) {
    // Clock readings before and after the call bracket the _ts parameter, which is a time in
    // milliseconds.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // With id 0 the member is looked up by name: the name is trimmed and travels as a query
    // parameter on the path without an id.
    const PublicProfileRecord byName = runSync(api.fetchPublicProfile(0, QStringLiteral("  lucas ")));
    EXPECT_EQ(byName.profileId(), 2);
    SiteRequest request = lastRequestTo(kMobile + "/profile/public");
    EXPECT_EQ(queryKeys(request), QStringList({"_ts", "username"}));
    EXPECT_EQ(request.queryValue("username"), "lucas");
    const qint64 firstTs = request.queryValue("_ts").toLongLong();
    EXPECT_GE(firstTs, before);
    EXPECT_LE(firstTs, QDateTime::currentMSecsSinceEpoch());

    // Lets the millisecond clock move on. Without the wait both calls could carry the same _ts and
    // the strict comparison below would fail now and then.
    spinFor(3);
    // A positive id goes into the path, and the blank name is left out of the query.
    const PublicProfileRecord byId = runSync(api.fetchPublicProfile(2, QStringLiteral("   ")));
    EXPECT_EQ(byId.name, "Lucas Moreau");
    request = lastRequestTo(kMobile + "/profile/public/2");
    EXPECT_EQ(queryKeys(request), QStringList({"_ts"}));
    EXPECT_GT(request.queryValue("_ts").toLongLong(), firstTs);

    // From here on the site knows who is asking, which the isSelf checks need: the same member is
    // then compared with profile 1 and with profile 2.
    signIn(1);
    const PublicProfileRecord own = runSync(api.fetchPublicProfile(1));
    EXPECT_TRUE(own.isSelf());
    EXPECT_EQ(own.collectionGames.size(), 1);
    const PublicProfileRecord other = runSync(api.fetchPublicProfile(2));
    EXPECT_FALSE(other.isSelf());
    // The community routes decide the relation: camille does not follow lucas (he follows her).
    EXPECT_FALSE(other.relationFlag("is_following"));
    EXPECT_EQ(other.gamingHandles, (QList<PublicProfileRecord::Handle>{{"xbox", "LucasRun"}}));
}

// A reply may be about another member than the one asked for, so the id received is compared with
// the id requested. The error text names both numbers.
TEST_F(MemberRoutesTest, PublicProfileRepliesJudged) {
    const QString other =
        QStringLiteral("Le serveur a renvoyé un autre profil (#7 au lieu de #42). Mets à jour le "
                       "thème Zentrovia (fichier profil public) sur le site.");
    struct Case {
        QByteArray body;
        QString failure; // empty: accepted
    };
    // With 42 asked for, 7 is refused as a number and as text, while an id of 0, a missing id or a
    // profile that is no object passes. Likewise, success must be a real false to count as a
    // refusal: 0 is accepted. A refusal shows the site's message if there is one, otherwise a
    // fixed text.
    const QList<Case> cases{
        {R"({"success":true,"profile":{"id":7}})", other},
        {R"({"profile":{"id":"7"}})", other},
        {R"({"success":true,"profile":{"id":42}})", {}},
        {R"({"success":true,"profile":{"id":0}})", {}},
        {R"({"success":true,"profile":{}})", {}},
        {R"({"success":0})", {}},
        {R"({"profile":"7"})", {}},
        {R"({"success":false})", QStringLiteral("Profil indisponible.")},
        {R"({"success":false,"message":null})", QStringLiteral("Profil indisponible.")},
        {R"({"success":false,"message":"Ce profil est privé."})", QStringLiteral("Ce profil est privé.")},
        {R"([{"id":42}])", QStringLiteral("Format profil public invalide.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.data());
        site->scriptOnce("GET", kMobile + "/profile/public/42", SiteReply::rawJson(c.body));
        if (c.failure.isEmpty())
            EXPECT_NO_THROW(runSync(api.fetchPublicProfile(42))) << c.body.data();
        else
            EXPECT_APP_ERROR(runSync(api.fetchPublicProfile(42)), c.failure);
    }
    // Without an asked id there is nothing to compare.
    site->scriptOnce("GET", kMobile + "/profile/public", SiteReply::rawJson(R"({"profile":{"id":7}})"));
    EXPECT_EQ(runSync(api.fetchPublicProfile(0, "lucas")).profileId(), 7);
}

// ---- private messages

TEST_F(MemberRoutesTest, ThreadsOfTheSignedInMember) {
    signIn(1);
    const QList<DmThreadEntry> threads = runSync(api.fetchPrivateMessageThreads());
    ASSERT_EQ(threads.size(), 1);
    EXPECT_EQ(threads[0].otherUserId, 2);
    EXPECT_EQ(threads[0].shownName(), "Lucas Moreau");
    EXPECT_EQ(threads[0].unreadCount, 1);
    EXPECT_EQ(threads[0].lastPreview, "Carrément, vers 21 h sur le serveur du club.");
    EXPECT_TRUE(threads[0].isOnline);
}

// An object without a list of threads counts as an empty mailbox, but a single wrong entry inside
// a real list fails the whole reply instead of being skipped. No sign-in is needed because the
// scripted replies stand in for the route.
TEST_F(MemberRoutesTest, ThreadsReplyShapes) {
    site->scriptOnce("GET", kMobile + "/messages/threads", SiteReply::rawJson(R"({"success":true})"));
    EXPECT_TRUE(runSync(api.fetchPrivateMessageThreads()).isEmpty());
    site->scriptOnce("GET", kMobile + "/messages/threads", SiteReply::rawJson(R"({"threads":{"a":1}})"));
    EXPECT_TRUE(runSync(api.fetchPrivateMessageThreads()).isEmpty());
    site->scriptOnce("GET", kMobile + "/messages/threads",
                     SiteReply::rawJson(R"({"threads":[{"other_user_id":2},"lucas"]})"));
    EXPECT_APP_ERROR(runSync(api.fetchPrivateMessageThreads()),
                     QStringLiteral("Format messagerie invalide."));
    site->scriptOnce("GET", kMobile + "/messages/threads", SiteReply::rawJson(R"([])"));
    EXPECT_APP_ERROR(runSync(api.fetchPrivateMessageThreads()),
                     QStringLiteral("Format messagerie invalide."));
}

TEST_F(MemberRoutesTest, ConversationWithOneMember) {
    signIn(1);
    const PrivateConversation conversation = runSync(api.fetchPrivateConversation(2));
    // The target holds path and query together, so this also shows that nothing but "with" is
    // sent.
    EXPECT_EQ(lastRequestTo(kMobile + "/messages/conversation").target,
              (kMobile + "/messages/conversation?with=2").toUtf8());
    ASSERT_EQ(conversation.messages.size(), 3);
    EXPECT_FALSE(conversation.messages[0].mine);
    EXPECT_TRUE(conversation.messages[1].mine);
    // Each message has its own id at the site: the list's difference keys on it.
    EXPECT_GT(conversation.messages[0].id, 0);
    EXPECT_NE(conversation.messages[0].id, conversation.messages[1].id);
    ASSERT_TRUE(conversation.otherUser.has_value());
    EXPECT_TRUE(conversation.otherUser->isOnline);
    // Reading the conversation marks it read at the site.
    EXPECT_EQ(runSync(api.fetchPrivateMessageThreads()).value(0).unreadCount, 0);

    // Valid JSON whose root is a text, to reach the shape check and not the parser's error.
    site->scriptOnce("GET", kMobile + "/messages/conversation", SiteReply::rawJson(R"("vide")"));
    EXPECT_APP_ERROR(runSync(api.fetchPrivateConversation(2)),
                     QStringLiteral("Format conversation invalide."));
}

TEST_F(MemberRoutesTest, SendBodyKeepsOrderAndLeavesOutEmptyParts) {
    // This script stays in place for both sends below.
    site->script("POST", kMobile + "/messages/send", SiteReply::rawJson(R"({"success":true})"));
    // Blank texts and zero ids are dropped from the body, while the content keeps its own blanks.
    runSync(api.sendPrivateMessage(QStringLiteral("  Salut  "),
                                   {0, QStringLiteral("  "), {}, QStringLiteral(" "), 0}));
    EXPECT_EQ(lastRequestTo(kMobile + "/messages/send").body, R"({"content":"  Salut  "})");

    runSync(
        api.sendPrivateMessage(QStringLiteral("GG 🎮"), {2, QStringLiteral(" lucas "),
                                                        QStringLiteral(" https://media.tenor.com/a.gif "),
                                                        QStringLiteral("https://zentrovia.fr/i.png"), 55}));
    // The body is compared as text. Parsed into a QJsonObject it would lose the order of its keys,
    // which is part of what is tested; the trimming of login and GIF address shows here as well.
    EXPECT_EQ(QString::fromUtf8(lastRequestTo(kMobile + "/messages/send").body),
              QStringLiteral(
                  R"({"content":"GG 🎮","recipient_id":2,"recipient_login":"lucas",)"
                  R"("gif_url":"https://media.tenor.com/a.gif","image_url":"https://zentrovia.fr/i.png",)"
                  R"("attachment_id":55})"));
    EXPECT_EQ(lastRequestTo(kMobile + "/messages/send").header("content-type"),
              "application/json; charset=utf-8");
}

TEST_F(MemberRoutesTest, SendReachesTheRecipientFoundByLogin) {
    signIn(1);
    // The id is 0, so the site has to find the member by login; it answers with id 2. Reading the
    // threads afterwards shows that the message was really stored.
    const SentPrivateMessage reply =
        runSync(api.sendPrivateMessage(QStringLiteral("À ce soir !"), {0, "lucas", {}, {}, 0}));
    EXPECT_EQ(reply.recipientId, 2);
    EXPECT_EQ(runSync(api.fetchPrivateMessageThreads()).value(0).lastPreview, QStringLiteral("À ce soir !"));

    EXPECT_APP_ERROR(runSync(api.sendPrivateMessage(QStringLiteral("Coucou"), {0, "personne", {}, {}, 0})),
                     QStringLiteral("Destinataire introuvable."));
    // The body has a code but no message, so the text shown is the general one for an unavailable
    // site.
    site->scriptOnce("POST", kMobile + "/messages/send",
                     SiteReply::rawJson(R"({"code":"indisponible"})", 503));
    EXPECT_APP_ERROR(runSync(api.sendPrivateMessage(QStringLiteral("Coucou"), {2, {}, {}, {}, 0})),
                     QStringLiteral("Le site est indisponible (503). Réessayez plus tard."));
}

// ---- application values

TEST_F(MemberRoutesTest, BrandingLogo) {
    EXPECT_EQ(runSync(api.fetchBrandingLogoUrl()),
              site->origin() + "/wp-content/uploads/2026/01/zentrovia-logo.png");
    // A reply of the wrong shape or a null address gives an empty text and no error, so callers
    // must be ready for a missing logo.
    site->scriptOnce("GET", kMobile + "/branding", SiteReply::rawJson(R"(["https://x/logo.png"])"));
    EXPECT_EQ(runSync(api.fetchBrandingLogoUrl()), "");
    site->scriptOnce("GET", kMobile + "/branding", SiteReply::rawJson(R"({"logo_url":null})"));
    EXPECT_EQ(runSync(api.fetchBrandingLogoUrl()), "");
    // An address on another host is trimmed but keeps its host, unlike the site's own media.
    site->scriptOnce("GET", kMobile + "/branding",
                     SiteReply::rawJson(R"({"logo_url":" https://cdn.example/l.png "})"));
    EXPECT_EQ(runSync(api.fetchBrandingLogoUrl()), "https://cdn.example/l.png");
}

TEST_F(MemberRoutesTest, AppUpdateManifest) {
    // The manifest is handed over as the JSON object itself, so its fields are not checked here
    // beyond the root being an object.
    const QJsonObject manifest = runSync(api.fetchAppUpdateManifest());
    EXPECT_FALSE(manifest.value("available").toBool());
    EXPECT_EQ(manifest.value("update").toObject().value("version").toString(), "1.0.0");
    site->scriptOnce("GET", kMobile + "/app-update", SiteReply::rawJson(R"([])"));
    EXPECT_APP_ERROR(runSync(api.fetchAppUpdateManifest()), QStringLiteral("Format mise à jour invalide."));
    // The site's English text for an unknown route is replaced by a sentence saying that the site
    // lacks this function.
    site->scriptOnce(
        "GET", kMobile + "/app-update",
        SiteReply::wpError(404, "rest_no_route", "No route was found matching the URL and request method."));
    EXPECT_APP_ERROR(runSync(api.fetchAppUpdateManifest()),
                     QStringLiteral("Cette fonction n’est pas disponible sur ce site."));
}

} // namespace
