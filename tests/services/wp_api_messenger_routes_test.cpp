/*
 * Checks the client's Messenger calls in both directions: the request that leaves and the record
 * or error text that comes back. Most tests are tables whose rows hold a lambda that starts one
 * call through runSync; a loop scripts the reply for a method and path, runs the lambda and
 * compares. A request without a script is answered by the test site from its own state, which
 * earlier requests have changed, so the order of calls inside such a test matters. The tests of
 * link parsing and file extensions need no site and call static functions directly, while the
 * upload tests also write real files.
 */
#include "messenger_route_fixture.h"

using T = WpApiServiceTesting;
using Changes = WpApiService::MessengerServerChanges;
using Draft = WpApiService::MessengerChannelDraft;
using Edit = WpApiService::MessengerChannelEdit;

namespace {

// The text a channel edit must fail with when the fallback route answers with success but does not
// confirm the edited channel: it names another one, or none.
const QString kPluginText =
    QStringLiteral("Le serveur Zentrovia n'a pas encore le plugin Messenger 0.5.7+. Déployez "
                   "le plugin pour pouvoir modifier icône / nom / limite.");

// Adds nothing to the base fixture, which supplies site, api, state() and the rest; it only gives
// these tests a suite name of their own.
class MessengerRoutesTest : public MessengerRouteTest {};

// The rows share one site and its state carries over, so their order counts. The same member is
// promoted, then demoted, and removed only in the last row; the checks after the table read what
// the whole sequence left behind.
TEST_F(MessengerRoutesTest, EveryRouteSendsItsMethodPathQueryAndBody) {
    const QList<RequestCase> cases = {
        {"servers", [](const WpApiService &a) { runSync(a.fetchMessengerServers()); }, "GET",
         messenger("/servers"), "", ""},
        {"server", [](const WpApiService &a) { runSync(a.fetchMessengerServer(1)); }, "GET",
         messenger("/servers/1"), "", ""},
        {"create server",
         [](const WpApiService &a) { runSync(a.createMessengerServer("Soirée Zelda", false)); }, "POST",
         messenger("/servers"), "", R"({"name":"Soirée Zelda","is_public":false})"},
        {"update server, nothing given",
         [](const WpApiService &a) {
             // With no field set the body is still the object {}, not an empty body as in the GET
             // rows.
             const Changes none;
             runSync(a.updateMessengerServer(1, none));
         },
         "POST", messenger("/servers/1"), "", "{}"},
        {"update server, everything",
         [](const WpApiService &a) {
             // Sets every field, to show that each has its own key. The two clear flags are sent
             // only when true: the next row leaves them unset and its body has no clear_icon or
             // clear_banner.
             Changes all;
             all.name = QStringLiteral("Les Rôlistes");
             all.isPublic = true;
             all.clearIcon = true;
             all.clearBanner = true;
             runSync(a.updateMessengerServer(1, all));
         },
         "POST", messenger("/servers/1"), "",
         R"({"name":"Les Rôlistes","is_public":true,"clear_icon":true,"clear_banner":true})"},
        {"update server, private only",
         [](const WpApiService &a) {
             // False is a given value and must differ from unset. If the client tested the value
             // instead of its presence, this body would shrink to {} and the server would stay
             // public.
             Changes priv;
             priv.isPublic = false;
             runSync(a.updateMessengerServer(1, priv));
         },
         "POST", messenger("/servers/1"), "", R"({"is_public":false})"},
        {"members", [](const WpApiService &a) { runSync(a.fetchMessengerServerMembers(1)); }, "GET",
         messenger("/servers/1/members"), "", ""},
        {"promote", [](const WpApiService &a) { runSync(a.updateMessengerMemberRole(1, 2, "admin")); },
         "POST", messenger("/servers/1/members/2"), "", R"({"role":"admin"})"},
        {"demote", [](const WpApiService &a) { runSync(a.updateMessengerMemberRole(1, 2, "member")); },
         "POST", messenger("/servers/1/members/2"), "", R"({"role":"member"})"},
        {"text channel: trimmed icon, no limit",
         [](const WpApiService &a) {
             // The limit 7 is given but must not be sent, because the type is text; only a voice
             // channel carries user_limit. The icon loses its outer spaces, so "  forum " goes out
             // as "forum".
             const Draft draft{1, QStringLiteral("astuces"), QStringLiteral("text"),
                               QStringLiteral("  forum "), 7};
             runSync(a.createMessengerChannel(draft));
         },
         "POST", messenger("/servers/1/channels"), "", R"({"name":"astuces","type":"text","icon":"forum"})"},
        {"voice channel: blank icon, limit",
         [](const WpApiService &a) {
             // An icon of blanks trims to nothing, and then the key is left out instead of being
             // sent as an empty string. The type is voice, so the limit 4 does go out.
             const Draft draft{1, QStringLiteral("Donjon"), QStringLiteral("voice"), QStringLiteral("   "),
                               4};
             runSync(a.createMessengerChannel(draft));
         },
         "POST", messenger("/servers/1/channels"), "", R"({"name":"Donjon","type":"voice","user_limit":4})"},
        {"edit channel without limit",
         [](const WpApiService &a) {
             // Unlike creation, an edit sends the name as typed, outer spaces included. The server
             // id 1 appears nowhere in this request; it is there for the fallback route. An unset
             // limit leaves user_limit out, so the site can tell "unchanged" from a number.
             const Edit edit{1, 10, QStringLiteral(" général "), QStringLiteral("chat"), std::nullopt};
             runSync(a.updateMessengerChannel(edit));
         },
         "POST", messenger("/channels/10"), "", R"({"name":" général ","icon":"chat"})"},
        {"edit channel with limit",
         [](const WpApiService &a) {
             // The limit 3 is read back from the site's state after the table, so this row must
             // stay the last one that edits channel 13.
             const Edit edit{1, 13, QStringLiteral("Raid"), QStringLiteral("shield"), 3};
             runSync(a.updateMessengerChannel(edit));
         },
         "POST", messenger("/channels/13"), "", R"({"name":"Raid","icon":"shield","user_limit":3})"},
        {"directory with search",
         [](const WpApiService &a) { runSync(a.fetchMessengerDirectory("  rôlistes ")); }, "GET",
         messenger("/directory"), "q=rôlistes&include_joined=1", ""},
        {"directory, blank search", [](const WpApiService &a) { runSync(a.fetchMessengerDirectory("   ")); },
         "GET", messenger("/directory"), "include_joined=1", ""},
        {"join public server", [](const WpApiService &a) { runSync(a.joinMessengerPublicServer(4)); }, "POST",
         messenger("/servers/4/join"), "", "{}"},
        {"create invite", [](const WpApiService &a) { runSync(a.createMessengerInvite(1)); }, "POST",
         messenger("/servers/1/invites"), "", R"({"max_uses":0,"expires_in":604800})"},
        {"invite from a link",
         [](const WpApiService &a) {
             // A pasted link works in place of a code: the outer spaces, the address and the query
             // ?x=1 all fall away, and only Rolistes7 reaches the path.
             runSync(a.fetchMessengerInvite(" https://www.zentrovia.fr/messenger/invite/Rolistes7?x=1 "));
         },
         "GET", messenger("/invites/Rolistes7"), "", ""},
        {"join invite", [](const WpApiService &a) { runSync(a.joinMessengerInvite("  Rolistes7 ")); }, "POST",
         messenger("/invites/join"), "", R"({"code":"Rolistes7"})"},
        {"own presence", [](const WpApiService &a) { runSync(a.fetchMyPresence()); }, "GET",
         messenger("/me/presence"), "", ""},
        {"set presence", [](const WpApiService &a) { runSync(a.setMyPresence(QStringLiteral(" dnd "))); },
         "POST", messenger("/me/presence"), "", R"({"status":"dnd"})"},
        {"presence heartbeat", [](const WpApiService &a) { runSync(a.setMyPresence()); }, "POST",
         messenger("/me/presence"), "", R"({"touch":1})"},
        {"blank status is a heartbeat",
         [](const WpApiService &a) { runSync(a.setMyPresence(QStringLiteral("  "))); }, "POST",
         messenger("/me/presence"), "", R"({"touch":1})"},
        {"voice occupancy", [](const WpApiService &a) { runSync(a.fetchMessengerServerVoicePresence(1)); },
         "GET", messenger("/servers/1/voice-presence"), "", ""},
        {"remove member", [](const WpApiService &a) { runSync(a.removeMessengerMember(1, 2)); }, "DELETE",
         messenger("/servers/1/members/2"), "", ""},
    };
    expectRequests(*site, api, cases);

    // The stand-in site applied them.
    EXPECT_EQ(state().channel(13)->userLimit, 3);
    // Two heartbeats ran after the row that set "dnd". They carried only touch, so the chosen
    // status is still there.
    EXPECT_EQ(state().presence.value(1), QStringLiteral("dnd"));
    // An empty role means that the user is no longer in the server.
    EXPECT_TRUE(state().roleOf(*state().server(1), 2).isEmpty());
    EXPECT_EQ(state().roleOf(*state().server(4), 1), QStringLiteral("member"));
}

// Nothing is scripted here, so the replies come from the site's own state and every step builds on
// the one before: create, rename, add a channel, invite, join as a second member, then search.
TEST_F(MessengerRoutesTest, RepliesOfTheSiteReadAsRecords) {
    const QList<MessengerServer> servers = runSync(api.fetchMessengerServers());
    ASSERT_EQ(servers.size(), 3); // camille's servers 1, 2 and 3
    EXPECT_EQ(servers.first().name, QStringLiteral("Les Rôlistes du Dimanche"));

    const MessengerServerDetail detail = runSync(api.fetchMessengerServer(1));
    EXPECT_EQ(detail.role, QStringLiteral("owner"));
    EXPECT_EQ(detail.channels.size(), 4);
    ASSERT_TRUE(detail.server.has_value());
    EXPECT_EQ(detail.server->title(), QStringLiteral("Les Rôlistes du Dimanche"));
    EXPECT_TRUE(detail.server->listed());

    // The id given here is the one all later steps use. The list then grows from 3 to 4 servers.
    const MessengerServer created = runSync(api.createMessengerServer("Soirée Zelda", true));
    EXPECT_GT(created.id, 0);
    EXPECT_EQ(runSync(api.fetchMessengerServers()).size(), 4);
    Changes rename;
    rename.name = QStringLiteral("Soirée Zelda & co");
    const std::optional<MessengerServerSettings> renamed =
        runSync(api.updateMessengerServer(created.id, rename));
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->id, created.id);
    EXPECT_EQ(renamed->name, rename.name);
    const std::optional<MessengerChannel> channel = runSync(api.createMessengerChannel(
        Draft{created.id, QStringLiteral("Donjon"), QStringLiteral("voice"), "", 4}));
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->name, QStringLiteral("Donjon"));
    EXPECT_EQ(channel->userLimit, 4);

    // The address of this invite is later handed back to the client as it is, so the test also
    // shows that the links the site makes can be read by the client's own parser.
    const std::optional<MessengerInvite> invite = runSync(api.createMessengerInvite(created.id));
    ASSERT_TRUE(invite.has_value());
    EXPECT_TRUE(invite->url.endsWith("/messenger/invite/" + invite->code)) << invite->url.toStdString();

    // From here on the calls run as member 2, who is not in the new server before the join below.
    signIn(2);
    EXPECT_EQ(runSync(api.fetchMessengerInvite(invite->url)).name, rename.name);
    EXPECT_EQ(runSync(api.joinMessengerInvite(invite->url)).id, created.id);
    // Reading the role back proves that the join took effect on the site and did not merely return
    // the server's id.
    EXPECT_EQ(runSync(api.fetchMessengerServerMembers(created.id)).myRole, QStringLiteral("member"));

    // The search text is lower case and still finds "Soirée Zelda & co". The server is listed
    // although the member has already joined it, since the client asks for joined servers too. Its
    // two members are the creator and the one who joined by invite.
    const QList<MessengerDirectoryServer> directory = runSync(api.fetchMessengerDirectory("zelda"));
    ASSERT_EQ(directory.size(), 1);
    EXPECT_TRUE(directory.first().joined);
    EXPECT_EQ(directory.first().memberCount, 2);
}

// Separates two kinds of failure for every read. Valid JSON of the wrong shape gives the route's
// own format text; a reply that is not JSON, or an error status, gives a general text or the
// site's message. Each script serves one call, so every scriptOnce is paired with the check right
// after it.
TEST_F(MessengerRoutesTest, ReadsFailWithTheirFormatTextOnAReplyThatIsNoObject) {
    struct Case {
        const char *name;
        QString path;
        // The result is dropped, because only the thrown error matters here. That lets calls with
        // different return types share one table.
        std::function<void()> call;
        QString formatError;
    };
    const QList<Case> cases = {
        {"servers", messenger("/servers"), [this] { runSync(api.fetchMessengerServers()); },
         "Format serveurs Messenger invalide."},
        {"server", messenger("/servers/1"), [this] { runSync(api.fetchMessengerServer(1)); },
         "Format serveur Messenger invalide."},
        {"members", messenger("/servers/1/members"), [this] { runSync(api.fetchMessengerServerMembers(1)); },
         "Format membres Messenger invalide."},
        {"directory", messenger("/directory"), [this] { runSync(api.fetchMessengerDirectory()); },
         "Format annuaire Messenger invalide."},
        {"invite", messenger("/invites/abc"), [this] { runSync(api.fetchMessengerInvite("abc")); },
         "Format invitation invalide."},
        {"presence", messenger("/me/presence"), [this] { runSync(api.fetchMyPresence()); },
         "Format présence invalide."},
        {"voice occupancy", messenger("/servers/1/voice-presence"),
         [this] { runSync(api.fetchMessengerServerVoicePresence(1)); }, "Format présence vocale invalide."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site->scriptOnce("GET", c.path, SiteReply::rawJson("[1,2]"));
        EXPECT_APP_ERROR(c.call(), c.formatError);
        // A bare string is valid JSON too, so it must end in the same format text as the list and
        // not in the text for an unreadable reply.
        site->scriptOnce("GET", c.path, SiteReply::rawJson(R"("texte")"));
        EXPECT_APP_ERROR(c.call(), c.formatError);
        // An empty 200 is no JSON at all: the site failed, not the route's format.
        site->scriptOnce("GET", c.path, SiteReply::text("", "application/json"));
        EXPECT_APP_ERROR(c.call(), "Le site a envoyé une réponse illisible. Réessayez plus tard.");
        // A JSON error shows the site's own message, whereas the HTML page below has none to show
        // and gives a text built from the status 500.
        site->scriptOnce("GET", c.path, SiteReply::wpError(403, "zvr_not_member", "Vous n’êtes pas membre."));
        EXPECT_APP_ERROR(c.call(), "Vous n’êtes pas membre.");
        site->scriptOnce("GET", c.path, SiteReply::html("<h1>Erreur</h1>", 500));
        EXPECT_APP_ERROR(c.call(), "Le site est indisponible (500). Réessayez plus tard.");
    }
}

// Servers and directory both read the key "servers", so one reply serves both. A missing key, null
// or an object in place of the list counts as no servers. Inside a real list the rule is strict:
// in [{"id":1},3] the 3 is no object, and the whole call fails instead of returning the one good
// entry.
TEST_F(MessengerRoutesTest, ServerListsTolerateAMissingListButNotAWrongEntry) {
    struct Case {
        QByteArray reply;
        int count; // -1: fails
    };
    const QList<Case> cases = {
        {R"({})", 0},
        {R"({"servers":null})", 0},
        {R"({"servers":{"id":1}})", 0},
        {R"({"servers":[{"id":1},{"id":2}]})", 2},
        {R"({"servers":[{"id":1},3]})", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        site->script("GET", messenger("/servers"), SiteReply::rawJson(c.reply));
        site->script("GET", messenger("/directory"), SiteReply::rawJson(c.reply));
        if (c.count < 0) {
            EXPECT_APP_ERROR(runSync(api.fetchMessengerServers()), "Format serveurs Messenger invalide.");
            EXPECT_APP_ERROR(runSync(api.fetchMessengerDirectory()), "Format annuaire Messenger invalide.");
        } else {
            EXPECT_EQ(runSync(api.fetchMessengerServers()).size(), c.count);
            EXPECT_EQ(runSync(api.fetchMessengerDirectory()).size(), c.count);
        }
    }
}

// Writes are looser than reads about success: a 204 without a body, or an object that names no
// record, must not throw, because the change has been made. A list is still refused, with the
// general unreadable text and not a format text for each route.
TEST_F(MessengerRoutesTest, WritesSucceedOnAnEmptyReplyAndFailWithTheSiteMessage) {
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        std::function<void()> call;
    };
    const QList<Case> cases = {
        {"create server", "POST", messenger("/servers"),
         [this] { runSync(api.createMessengerServer("A", true)); }},
        {"update server", "POST", messenger("/servers/1"),
         [this] {
             const Changes none;
             runSync(api.updateMessengerServer(1, none));
         }},
        {"create channel", "POST", messenger("/servers/1/channels"),
         [this] {
             const Draft draft{1, "a", "text", "", 0};
             runSync(api.createMessengerChannel(draft));
         }},
        {"join public", "POST", messenger("/servers/4/join"),
         [this] { runSync(api.joinMessengerPublicServer(4)); }},
        {"invite", "POST", messenger("/servers/1/invites"),
         [this] { runSync(api.createMessengerInvite(1)); }},
        {"join invite", "POST", messenger("/invites/join"),
         [this] { runSync(api.joinMessengerInvite("x")); }},
        {"presence", "POST", messenger("/me/presence"), [this] { runSync(api.setMyPresence()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site->scriptOnce(c.method, c.path, SiteReply::empty(204));
        EXPECT_NO_THROW(c.call());
        site->scriptOnce(c.method, c.path, SiteReply::rawJson(R"({"success":true})", 201));
        EXPECT_NO_THROW(c.call());
        // A 2xx that is not the object the route answers is no success.
        site->scriptOnce(c.method, c.path, SiteReply::rawJson("[1]"));
        EXPECT_APP_ERROR(c.call(), "Le site a envoyé une réponse illisible. Réessayez plus tard.");
        site->scriptOnce(c.method, c.path, SiteReply::wpError(403, "zvr_forbidden", "Action réservée."));
        EXPECT_APP_ERROR(c.call(), "Action réservée.");
        // The error has a code but no message, so the user sees the status number and not the raw
        // code "x".
        site->scriptOnce(c.method, c.path, SiteReply::rawJson(R"({"code":"x"})", 400));
        EXPECT_APP_ERROR(c.call(), "Erreur du site (400).");
    }
}

// What the callers read of a write's reply, and what an empty or partial success gives them.
TEST_F(MessengerRoutesTest, WriteRepliesGiveWhatTheirCallersRead) {
    // A null body stands for an empty 204; anything else is sent as JSON with status 201.
    const auto reply = [this](const QByteArray &method, const QString &path, const char *body) {
        site->scriptOnce(method, path, body ? SiteReply::rawJson(body, 201) : SiteReply::empty(204));
    };
    const QString servers = messenger("/servers");
    reply("POST", servers, R"({"server":{"id":"9","name":"A"}})");
    // The id arrives as the string "9" and is read as the number 9, so the client accepts ids in
    // either form.
    EXPECT_EQ(runSync(api.createMessengerServer("A", true)), (MessengerServer{9, QStringLiteral("A"), {}}));
    reply("POST", servers, nullptr);
    // Creation returns a plain record and not an optional, so id 0 is how a caller learns that the
    // reply named no server. Code that opens the new server has to test for it.
    EXPECT_EQ(runSync(api.createMessengerServer("A", true)).id, 0) << "no server named";

    const Changes none;
    reply("POST", messenger("/servers/1"), R"({"server":{"id":1,"is_public":0}})");
    // The number 0 is read as false and stays distinct from unset: is_public is false here, while
    // the fields missing from the reply remain nullopt.
    EXPECT_EQ(runSync(api.updateMessengerServer(1, none)),
              (MessengerServerSettings{1, std::nullopt, std::nullopt, std::nullopt, false}));
    // The cast is needed: a bare nullptr has a type of its own, and the element type of the braced
    // list could then not be deduced together with the string literals.
    for (const char *body :
         {static_cast<const char *>(nullptr), R"({"server":"1"})", R"({"success":true})"}) {
        reply("POST", messenger("/servers/1"), body);
        EXPECT_FALSE(runSync(api.updateMessengerServer(1, none)).has_value()) << (body ? body : "204");
    }

    const Draft draft{1, "a", "voice", "", 2};
    reply("POST", messenger("/servers/1/channels"),
          R"({"channel":{"id":9,"name":"a","type":"voice","user_limit":2}})");
    EXPECT_EQ(runSync(api.createMessengerChannel(draft)), (MessengerChannel{9, "a", "voice", "", 2}));
    // The key is present but holds a list and not an object. That counts as no channel and not as
    // an error.
    reply("POST", messenger("/servers/1/channels"), R"({"channel":[]})");
    EXPECT_FALSE(runSync(api.createMessengerChannel(draft)).has_value());
    reply("POST", messenger("/channels/10"), nullptr);
    // An empty success on the direct route gives nullopt. The fallback route is held to more:
    // there, a success without the channel is an error.
    EXPECT_FALSE(runSync(api.updateMessengerChannel(Edit{1, 10, "a", "tag"})).has_value());

    reply("POST", messenger("/servers/1/invites"), R"({"invite":{"code":"Ab1"}})");
    // The address is missing, so it is empty while the code is kept. A caller must be ready for an
    // invite that has only a code.
    EXPECT_EQ(runSync(api.createMessengerInvite(1)), (MessengerInvite{"", "Ab1"}));
    reply("POST", messenger("/servers/1/invites"), R"({"invite":null})");
    EXPECT_FALSE(runSync(api.createMessengerInvite(1)).has_value());

    reply("POST", messenger("/invites/join"), R"({"server":{"id":9}})");
    EXPECT_EQ(runSync(api.joinMessengerInvite("Ab1")).id, 9);
    reply("POST", messenger("/invites/join"), nullptr);
    // As with creation, id 0 means that the join succeeded but the reply named no server.
    EXPECT_EQ(runSync(api.joinMessengerInvite("Ab1")).id, 0);

    // The full type is written out because nested braces give the compiler nothing to deduce a
    // pair from.
    for (const auto &[body, status] : std::initializer_list<std::pair<const char *, std::optional<QString>>>{
             {R"({"status":"dnd"})", QStringLiteral("dnd")},
             {R"({"status":null})", std::nullopt},
             {nullptr, std::nullopt}}) {
        reply("POST", messenger("/me/presence"), body);
        EXPECT_EQ(runSync(api.setMyPresence()), status) << (body ? body : "204");
    }
    // A status sent as a number is turned into text, 2 into "2", and not rejected.
    site->scriptOnce("GET", messenger("/me/presence"), SiteReply::rawJson(R"({"status":2})"));
    EXPECT_EQ(runSync(api.fetchMyPresence()), QStringLiteral("2"));
}

TEST_F(MessengerRoutesTest, MemberRoutesHandBackTheListAndTheRoleAndSayWhenTheListIsMissing) {
    const QString members = messenger("/servers/1/members");
    const QString lucas = messenger("/servers/1/members/2");
    // Treats a missing list as an empty one, so it cannot tell the two apart; checks for a missing
    // list ask has_value() on the reply instead.
    const auto ids = [](const MessengerMembersReply &reply) {
        QList<qint64> list;
        for (const MessengerMember &member : reply.members.value_or(QList<MessengerMember>()))
            list.append(member.userId);
        return list;
    };

    // The stand-in site's own lists: camille owns server 1; each change answers with the new list.
    const MessengerMembersReply loaded = runSync(api.fetchMessengerServerMembers(1));
    ASSERT_TRUE(loaded.members.has_value());
    EXPECT_EQ(loaded.myRole, QStringLiteral("owner"));
    ASSERT_GE(loaded.members->size(), 2);
    EXPECT_EQ(loaded.members->at(0).role, QStringLiteral("owner"));
    EXPECT_EQ(loaded.members->at(1).userId, 2);
    // The role change must come before the removal, which takes the same member out of the list.
    // Both replies carry the updated list, so a caller can refresh without a second load.
    const MessengerMembersReply promoted = runSync(api.updateMessengerMemberRole(1, 2, "admin"));
    ASSERT_TRUE(promoted.members.has_value());
    EXPECT_EQ(promoted.members->at(1).role, QStringLiteral("admin"));
    const MessengerMembersReply removed = runSync(api.removeMessengerMember(1, 2));
    EXPECT_FALSE(ids(removed).contains(2));

    // What the site may answer to a change, the same for both.
    struct Case {
        const char *name;
        QByteArray method;
        std::function<MessengerMembersReply()> call;
    };
    const QList<Case> cases = {
        {"role", "POST", [this] { return runSync(api.updateMessengerMemberRole(1, 2, "admin")); }},
        {"remove", "DELETE", [this] { return runSync(api.removeMessengerMember(1, 2)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a list in the reply, members must stay unset. An empty list would tell the
        // caller that nobody is left in the server.
        site->scriptOnce(c.method, lucas, SiteReply::empty(204));
        EXPECT_FALSE(c.call().members.has_value()) << "an empty success says nothing of the list";
        site->scriptOnce(c.method, lucas, SiteReply::rawJson(R"({"success":true,"members":"none"})"));
        EXPECT_FALSE(c.call().members.has_value());
        // Here a wrong entry is skipped: from {"user_id":1} and 7 only id 1 remains. The server
        // lists are stricter and fail as a whole in the same situation.
        site->scriptOnce(c.method, lucas, SiteReply::rawJson(R"({"members":[{"user_id":1},7]})", 201));
        EXPECT_EQ(ids(c.call()), QList<qint64>({1}));
        site->scriptOnce(c.method, lucas, SiteReply::rawJson("[1]"));
        EXPECT_APP_ERROR(c.call(), "Le site a envoyé une réponse illisible. Réessayez plus tard.");
        site->scriptOnce(c.method, lucas, SiteReply::wpError(403, "zvr_forbidden", "Action réservée."));
        EXPECT_APP_ERROR(c.call(), "Action réservée.");
        site->scriptOnce(c.method, lucas, SiteReply::rawJson(R"({"code":"x"})", 400));
        EXPECT_APP_ERROR(c.call(), "Erreur du site (400).");
    }

    // A load whose list has the wrong shape has none (the panel lists nobody); an empty role is none.
    site->scriptOnce("GET", members, SiteReply::rawJson(R"({"members":{"user_id":1},"my_role":""})"));
    const MessengerMembersReply odd = runSync(api.fetchMessengerServerMembers(1));
    EXPECT_FALSE(odd.members.has_value());
    EXPECT_EQ(odd.myRole, QString());
}

// An edit first goes to /channels/13. Only when the reply says that this route does not exist is
// it sent once more, to /servers/1/channels, with the channel's id moved into the body. That is
// why an edit carries the server id as well.
TEST_F(MessengerRoutesTest, ChannelEditFallsBackToTheServerChannelListWhenTheSiteHasNoChannelRoute) {
    const QString direct = messenger("/channels/13");
    const QString fallback = messenger("/servers/1/channels");
    const Edit edit{1, 13, QStringLiteral("Raid du vendredi"), QStringLiteral("shield"), 6};

    struct Case {
        const char *name;
        SiteReply directReply;
        std::optional<SiteReply> fallbackReply; // none: the stand-in's own fallback route
        bool fallbackSent;
        QString error; // empty: succeeds
    };
    // A missing route is known by the code rest_no_route or, with another code such as "x", by the
    // English message. A 404 for an unknown channel has neither and is passed on. The fallback's
    // success must name the channel that was edited: id 12 in answer to an edit of 13 is refused.
    const QList<Case> cases = {
        {"no route in French", SiteReply::wpError(404, "rest_no_route", "Aucune route correspondante."),
         std::nullopt, true, ""},
        {"no route in English", SiteReply::wpError(404, "x", "No route was found matching the URL."),
         std::nullopt, true, ""},
        // WordPress's code tells a missing route, whatever its message says.
        {"route code without a message", SiteReply::rawJson(R"({"code":"rest_no_route"})", 404), std::nullopt,
         true, ""},
        {"fallback names another channel", SiteReply::wpError(404, "rest_no_route", "no route"),
         SiteReply::rawJson(R"({"channel":{"id":12}})"), true, kPluginText},
        {"fallback without channel", SiteReply::wpError(404, "rest_no_route", "no route"),
         SiteReply::rawJson(R"({"success":true})"), true, kPluginText},
        {"fallback fails", SiteReply::wpError(404, "rest_no_route", "no route"),
         SiteReply::wpError(500, "x", "Erreur interne du greffon."), true, "Erreur interne du greffon."},
        {"another failure is passed on",
         SiteReply::wpError(403, "zvr_forbidden", "Action réservée aux administrateurs."), std::nullopt,
         false, "Action réservée aux administrateurs."},
        {"404 alone is no missing route",
         SiteReply::wpError(404, "zvr_channel_not_found", "Salon introuvable."), std::nullopt, false,
         "Salon introuvable."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the requests of the previous row, so that the count taken below belongs to this
        // row alone.
        site->clearRequests();
        site->scriptOnce("POST", direct, c.directReply);
        // With no fallback reply given, the site handles the second request itself and really
        // edits the channel, which the name check below relies on.
        if (c.fallbackReply)
            site->scriptOnce("POST", fallback, *c.fallbackReply);
        if (c.error.isEmpty()) {
            const std::optional<MessengerChannel> channel = runSync(api.updateMessengerChannel(edit));
            ASSERT_TRUE(channel.has_value());
            EXPECT_EQ(channel->id, 13);
            EXPECT_EQ(state().channel(13)->name, QStringLiteral("Raid du vendredi"));
        } else {
            EXPECT_APP_ERROR(runSync(api.updateMessengerChannel(edit)), c.error);
        }
        const QList<SiteRequest> sent = site->requestsTo(fallback);
        // The count proves both sides: exactly one further request for a missing route, and none
        // for a refusal or an unknown channel, where trying again would hide the real error.
        ASSERT_EQ(sent.size(), c.fallbackSent ? 1 : 0);
        if (c.fallbackSent) {
            EXPECT_EQ(sent.first().body.toStdString(),
                      R"({"channel_id":13,"name":"Raid du vendredi","icon":"shield","user_limit":6})");
        }
        // Drops any reply that was scripted but not used, so it cannot answer a call of the next
        // row.
        site->clearScripts();
    }

    // Without a limit the fallback sends none, and name and icon go untrimmed.
    site->clearRequests();
    site->scriptOnce("POST", messenger("/channels/10"), SiteReply::wpError(404, "rest_no_route", "no route"));
    const Edit noLimit{1, 10, QStringLiteral(" général "), QStringLiteral(" chat "), std::nullopt};
    runSync(api.updateMessengerChannel(noLimit));
    ASSERT_EQ(site->requestsTo(fallback).size(), 1);
    EXPECT_EQ(site->requestsTo(fallback).first().body.toStdString(),
              R"({"channel_id":10,"name":" général ","icon":" chat "})");
}

// In a link the code is what follows invite/, in any letter case and anywhere in the text, up to
// the first character that cannot belong to a code, so "/QW3 !" gives QW3. The code's own case is
// kept. Text without a link is a typed code from which everything but plain letters and digits is
// removed: "ab-12 cd" gives ab12cd, while accented letters and the underscore leave nothing.
TEST(MessengerInviteCode, ParsesLinksAndTypedCodes) {
    const std::pair<QString, QString> cases[] = {
        {"https://www.zentrovia.fr/messenger/invite/Ab12Cd34?x=1", "Ab12Cd34"},
        {"  https://www.zentrovia.fr/Messenger/Invite/Ab12Cd34/  ", "Ab12Cd34"},
        {"ZENTROVIA://INVITE/xy9", "xy9"},
        {"zentrovia://invite/Rolistes7#ancre", "Rolistes7"},
        {"Rejoins-nous : zentrovia://invite/QW3 !", "QW3"},
        {"ab-12 cd", "ab12cd"},
        {"  Rolistes7  ", "Rolistes7"},
        {"çà-é_ß", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &[input, code] : cases)
        EXPECT_EQ(WpApiService::parseMessengerInviteCode(input).toStdString(), code.toStdString())
            << input.toStdString();
}

// None of these inputs holds a usable character, so the parser returns an empty code. The call
// must stop there, since the request path would otherwise end without a code.
TEST_F(MessengerRoutesTest, InviteWithoutACodeFailsWithoutARequest) {
    for (const char *input : {"", "   ", "---", "«  »"}) {
        SCOPED_TRACE(input);
        site->clearRequests();
        EXPECT_APP_ERROR(runSync(api.fetchMessengerInvite(input)), "Code d’invitation invalide.");
        EXPECT_TRUE(site->requests().isEmpty());
    }
}

// The extension is taken after the last dot and compared without regard to case, so
// archive.tar.png gives png and JPEG becomes jpg. Unknown types, a name ending in a dot, no
// extension at all and a dot that is only in a folder name all give jpg.
TEST(MessengerImageExtension, FollowsTheFileNameOnly) {
    const std::pair<QString, QString> cases[] = {
        {"C:\\Users\\camille\\Images\\Photo.JPEG", "jpg"},
        {"/home/camille/banner.webp", "webp"},
        {"icone.PNG", "png"},
        {"anim.gif", "gif"},
        {"photo.jpg", "jpg"},
        {"nom.", "jpg"},
        {"icon.bmp", "jpg"},
        {"C:\\mes.images\\fichier", "jpg"},
        {"/tmp/mes.images/fichier", "jpg"},
        {"archive.tar.png", "png"},
        {"", "jpg"},
    };
    for (const auto &[path, extension] : cases)
        EXPECT_EQ(T::imageExtension(path).toStdString(), extension.toStdString()) << path.toStdString();
}

TEST_F(MessengerRoutesTest, ServerMediaUploadSendsTheKindAndTheImagePart) {
    struct Case {
        QString fileName;
        QString kind;
        // The kind as sent, which can differ from the kind passed in. Only the exact word "banner"
        // is kept: "Banner" goes out as icon, although the part's file name still says
        // messenger-Banner.jpg.
        QByteArray kindField;
        QByteArray partName;
        // Follows the extension chosen from the file name and not the content: dessin.bmp counts
        // as jpg and so goes out as image/jpeg, whatever its bytes are.
        QByteArray contentType;
    };
    const QList<Case> cases = {
        {"Mon Icône.PNG", "icon", "icon", "messenger-icon.png", "image/png"},
        {"bannière.webp", "banner", "banner", "messenger-banner.webp", "image/webp"},
        {"anim.gif", "icon", "icon", "messenger-icon.gif", "image/gif"},
        {"photo.jpeg", "Banner", "icon", "messenger-Banner.jpg", "image/jpeg"},
        {"dessin.bmp", "icon", "icon", "messenger-icon.jpg", "image/jpeg"},
    };
    // The length is given because the data holds a zero byte, where a plain C string would end.
    // The first eight bytes are the PNG signature, which the upload needs to accept the file; the
    // dashes and line breaks after it resemble multipart separators and must arrive unchanged.
    const QByteArray image("\x89PNG\r\n\x1a\n--contenu--\r\n\0fin", 22);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        site->clearRequests();
        const QString path = writeFile(c.fileName, image);
        const UploadedServerMedia reply = runSync(api.uploadMessengerServerMedia(1, c.kind, path));
        const QList<SiteRequest> sent = site->requestsTo(messenger("/servers/1/media"));
        ASSERT_EQ(sent.size(), 1);
        const SiteRequest &r = sent.first();
        EXPECT_EQ(r.method, "POST");
        EXPECT_TRUE(r.header("content-type").startsWith("multipart/form-data; boundary="));
        // An upload must carry the member's login cookie like any other call made as that member.
        EXPECT_TRUE(r.header("cookie").contains(SiteAccounts::kLoginCookie.toUtf8()));
        ASSERT_EQ(r.parts.size(), 2);
        EXPECT_EQ(r.parts[0].name, "kind");
        EXPECT_TRUE(r.parts[0].fileName.isEmpty());
        EXPECT_EQ(r.parts[0].data, c.kindField);
        EXPECT_EQ(r.parts[1].name, "image");
        EXPECT_EQ(r.parts[1].fileName, c.partName);
        EXPECT_EQ(r.parts[1].contentType, c.contentType);
        EXPECT_EQ(r.parts[1].data, image);

        EXPECT_FALSE(reply.url.isEmpty());
        ASSERT_TRUE(reply.server.has_value());
        // Chosen by the kind that was sent, not the one passed in: for "Banner" it is the server's
        // icon that now has the returned address.
        EXPECT_EQ(c.kindField == "banner" ? reply.server->banner() : reply.server->icon(), reply.url);
    }
}

TEST_F(MessengerRoutesTest, ServerMediaUploadErrors) {
    // The eight signature bytes alone are enough to pass the image check, so the replies scripted
    // below are really reached.
    const QString path = writeFile("icon.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString route = messenger("/servers/1/media");
    struct Case {
        const char *name;
        SiteReply reply;
        QString error; // empty: succeeds, naming neither an address nor a server
    };
    // The same status can give different texts. A 413 with an empty or blank body shows only the
    // number, while a 413 with an HTML page says that the file is too heavy.
    const QList<Case> cases = {
        {"413 without body", SiteReply::empty(413), "Upload impossible (413)."},
        {"413 with blanks", SiteReply::text("  \n", "text/plain", 413), "Upload impossible (413)."},
        // A body that is not the site's JSON is not shown as it came.
        {"500 plain text", SiteReply::text("Fichier trop lourd pour ce serveur", "text/plain", 500),
         "Le site est indisponible (500). Réessayez plus tard."},
        {"413 proxy page", SiteReply::html("<h1>Request Entity Too Large</h1>", 413),
         "Le fichier est trop lourd pour le site."},
        {"403 message", SiteReply::wpError(403, "zvr_forbidden", "Action réservée."), "Action réservée."},
        {"400 null message", SiteReply::rawJson(R"({"message":null})", 400), "Erreur du site (400)."},
        {"201 no JSON", SiteReply::text("OK", "text/plain", 201), ""},
        {"200 list", SiteReply::rawJson("[]"), ""},
        {"204", SiteReply::empty(204), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site->scriptOnce("POST", route, c.reply);
        if (c.error.isEmpty()) {
            // An upload accepts any 2xx, even plain text or a list that the other writes would
            // refuse, and then returns a record with nothing filled in.
            EXPECT_EQ(runSync(api.uploadMessengerServerMedia(1, "icon", path)), UploadedServerMedia{});
        } else {
            EXPECT_APP_ERROR(runSync(api.uploadMessengerServerMedia(1, "icon", path)), c.error);
        }
    }

    // The three failures that follow are found while reading the file. Clearing here lets the last
    // check prove that none of them sent a request.
    site->clearRequests();
    EXPECT_APP_ERROR(runSync(api.uploadMessengerServerMedia(1, "icon", writeFile("vide.png", {}))),
                     "Fichier image vide.");
    // The message names only the file, not the folder it was looked for in.
    EXPECT_APP_ERROR(runSync(api.uploadMessengerServerMedia(1, "icon", tempDir.filePath("absent.png"))),
                     "Fichier illisible : absent.png");
    // The content decides here and not the name: the file ends in .png but starts with "<html>".
    EXPECT_APP_ERROR(
        runSync(api.uploadMessengerServerMedia(1, "banner", writeFile("bannière.png", "<html>"))),
        "Ce fichier n’est pas une image.");
    EXPECT_TRUE(site->requests().isEmpty());
}

TEST_F(MessengerRoutesTest, AnUploadAsFirstRequestWaitsForTheStoredLoginCookie) {
    // The member's cookie is only in protected storage, not yet in the jar.
    const QString token = site->store<SiteAccounts>().openSession(1);
    // Empties the jar, so the cookie seen on the request can only have come from storage.
    T::resetJar();
    // The stored form is a JSON object that maps each cookie's name to its value.
    store.entries.insert("zvr_wp_cookie_map_v1",
                         QStringLiteral(R"({"%1":"%2"})").arg(SiteAccounts::kLoginCookie, token));
    // No other call has run before, so nothing has loaded the cookie yet. If the upload did not
    // wait for the storage, it would leave without a login. The GIF signature in a .png file
    // passes, as the image check accepts more than one format.
    runSync(api.uploadMessengerServerMedia(1, "icon", writeFile("icon.png", QByteArray("GIF89a", 6))));
    EXPECT_EQ(lastRequest().cookies().value(SiteAccounts::kLoginCookie), token);
}

// Traces the keys of one reply: "12" is kept and " 8 " is read as 8 despite its spaces, even with
// an empty list. "abc" is no number, "0" and "-3" are not positive, and "7" holds an object
// instead of a list, so these are dropped without failing the call.
TEST_F(MessengerRoutesTest, VoiceOccupancyKeepsPositiveChannelIdsWithLists) {
    site->scriptOnce("GET", messenger("/servers/1/voice-presence"), SiteReply::rawJson(R"({"channels":{
                        "12":[{"user_id":1,"display_name":"Camille","muted":true},"x",{"user_id":"2","audio_level":37.9}],
                        "abc":[{"user_id":3}], "0":[{"user_id":4}], "-3":[{"user_id":5}], "7":{"user_id":6},
                        " 8 ":[]}})"));
    const WpApiService::VoiceOccupancy occupancy = runSync(api.fetchMessengerServerVoicePresence(1));
    EXPECT_EQ(occupancy.keys(), (QList<qint64>{8, 12}));
    EXPECT_TRUE(occupancy.value(8).isEmpty());
    const QList<VoicePeerEntry> peers = occupancy.value(12);
    // The entry "x" is no object and is skipped, which leaves two peers. For the second one, the
    // id "2" is read as a number and the level 37.9 is cut to 37, not rounded to 38.
    ASSERT_EQ(peers.size(), 2);
    EXPECT_EQ(peers[0].userId(), 1);
    EXPECT_TRUE(peers[0].muted());
    EXPECT_EQ(peers[1].userId(), 2);
    EXPECT_EQ(peers[1].audioLevel(), 37);

    // Channels given as a list, missing or as a number mean that nobody is in voice. The list form
    // matters most, because PHP writes an empty array as [] even where a filled one would be an
    // object.
    for (const QByteArray &reply :
         {QByteArray(R"({"channels":[]})"), QByteArray("{}"), QByteArray(R"({"channels":5})")}) {
        site->scriptOnce("GET", messenger("/servers/1/voice-presence"), SiteReply::rawJson(reply));
        EXPECT_TRUE(runSync(api.fetchMessengerServerVoicePresence(1)).isEmpty()) << reply.toStdString();
    }

    // The stand-in site lists every voice channel of the server, empty ones included.
    EXPECT_EQ(runSync(api.fetchMessengerServerVoicePresence(1)).keys(), (QList<qint64>{12, 13}));
}

} // namespace
