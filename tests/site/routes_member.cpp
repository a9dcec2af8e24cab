#include "community_relations.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The messenger's presence of a member as a viewer sees it (messenger_site_state.h, whose own
// notSignedIn() would clash with this file's).
QString messengerPresenceFor(StandInSite &site, qint64 member, qint64 viewer);

namespace {

using SiteRoutePrefix::kMobile;

// What the profile form edits, beside the account itself.
struct ProfileExtras {
    // Last segment of the profile_url that publicProfile builds.
    QString slug;
    QString aboutDescription;
    // Kept as the form sent it. The exact value "private" hides the public profile from other
    // viewers; other text behaves like "public".
    QString visibility = QStringLiteral("public");
    QJsonObject socials;
    // Sent as an empty JSON array, not an empty object, when there are no handles, so a client has
    // to accept both shapes. The socials above stay an object even when empty.
    QJsonObject gamingHandles;
    QStringList consoles;
    bool showSocials = true;
    bool indexing = true;
    bool mentions = true;
    // Starting values for the three counts. They are not edited afterwards: the profile replies
    // add the changes reported by communityRelation to them.
    int followers = 0;
    int following = 0;
    int friends = 0;
};

// One private message between two members, with user ids in from and to. There is no thread
// record: a thread is worked out from the messages that share the same pair of ids.
struct PrivateMessage {
    int id = 0;
    int from = 0;
    int to = 0;
    QString content;
    QString gifUrl;
    QString imageUrl;
    // UTC time as "yyyy-MM-dd HH:mm:ss", the format that the send route writes and the replies
    // pass on unchanged.
    QString dateGmt;
    // Set when the recipient opens the conversation; the sender opening it leaves the flag alone.
    // It feeds unread_count and is not part of messageJson.
    bool read = false;
};

// Member data of one site, kept in its store so that the handlers share it between requests.
struct MemberSiteData {
    bool seeded = false;
    // Keyed by user id. A member without an entry is read with the defaults of ProfileExtras;
    // saving the profile form creates the entry.
    QHash<int, ProfileExtras> extras;
    // In sending order, oldest first. The thread list relies on this order and compares no dates.
    QList<PrivateMessage> messages;
    int nextMessageId = 1;
};

// Host for the banners, the logo and the fallback profile pictures, whatever host the request came
// to.
const QString kDevMedia = QStringLiteral("http://zentrovia.local/wp-content/uploads");

// Returns the site's own data by reference, so callers change the stored copy. Handlers go through
// here rather than to the store directly, because the first call is the one that fills in the demo
// content.
MemberSiteData &memberData(StandInSite &site) {
    MemberSiteData &data = site.store<MemberSiteData>();
    if (data.seeded)
        return data;
    // Once set, later calls return early. Without it each request would put the demo profiles and
    // messages back, undoing edits and dropping sent messages.
    data.seeded = true;
    ProfileExtras camille;
    camille.slug = QStringLiteral("camille");
    camille.aboutDescription =
        QStringLiteral("Joueuse de RPG et de jeux de rythme. Toujours partante pour un coop.");
    camille.socials = QJsonObject{{"x", "camille_joue"}, {"twitch", "camillelive"}};
    camille.gamingHandles = QJsonObject{{"psn", "Camille-RPG"}, {"steam", "camille_l"}};
    camille.consoles = {QStringLiteral("ps5"), QStringLiteral("switch"), QStringLiteral("pc")};
    camille.followers = 128;
    camille.following = 54;
    camille.friends = 12;
    ProfileExtras lucas;
    lucas.slug = QStringLiteral("lucas");
    lucas.aboutDescription = QStringLiteral("Speedrunner du dimanche, fan de jeux de plateforme.");
    lucas.gamingHandles = QJsonObject{{"xbox", "LucasRun"}};
    lucas.consoles = {QStringLiteral("xbox_series"), QStringLiteral("steam_deck")};
    lucas.followers = 47;
    lucas.following = 60;
    lucas.friends = 12;
    // The keys are user ids, and the demo messages below use the same ids 1 and 2 in from and to.
    data.extras.insert(1, camille);
    data.extras.insert(2, lucas);
    // Values follow the field order of PrivateMessage: id, from, to, content, gifUrl, imageUrl,
    // dateGmt, read. Reordering the struct means reordering these too. The last message goes from
    // 2 to 1 and is unread, so member 1 starts with an unread_count of 1 and member 2 with 0.
    data.messages = {
        {1,
         2,
         1,
         QStringLiteral("Salut Camille ! Tu as vu le test de la nouvelle extension ?"),
         {},
         {},
         QStringLiteral("2026-12-14 18:02:11"),
         true},
        {2,
         1,
         2,
         QStringLiteral("Oui, 8/10, ça donne envie. On se fait une partie ce soir ?"),
         {},
         {},
         QStringLiteral("2026-12-14 18:05:40"),
         true},
        {3,
         2,
         1,
         QStringLiteral("Carrément, vers 21 h sur le serveur du club."),
         {},
         {},
         QStringLiteral("2026-12-14 18:07:03"),
         false},
    };
    // One past the highest demo id, 3, so the first message sent gets id 4 and no id is used
    // twice.
    data.nextMessageId = 4;
    return data;
}

// Reply handed to the memberRoute calls below. It is built while the routes are being registered,
// so it can't depend on the request.
SiteReply notSignedIn() {
    return SiteReply::wpError(401, QStringLiteral("rest_not_logged_in"),
                              QStringLiteral("Vous n’êtes pas connecté."));
}

// The private-message routes name avatars on the host the request reached: the client shows those
// unchanged, without the local-development rewrite of profile pictures.
QString directAvatarOf(const SiteRequest &request, const SiteUser &user) {
    // A stored avatar URL wins. Otherwise the Host header, port included, becomes the base. The
    // arg call applies to the path literal alone, so a percent sign in the header is not taken for
    // a placeholder.
    return user.avatarUrl.isEmpty() ? QStringLiteral("http://") + QString::fromUtf8(request.header("host")) +
                                          QStringLiteral("/wp-content/uploads/avatars/%1.jpg").arg(user.login)
                                    : user.avatarUrl;
}

// Profile counterpart of directAvatarOf: the same preference for a stored URL, but the fallback is
// on kDevMedia instead of the request's host.
QString avatarOf(const SiteUser &user) {
    return user.avatarUrl.isEmpty() ? kDevMedia + QStringLiteral("/avatars/%1.jpg").arg(user.login)
                                    : user.avatarUrl;
}

QString presenceFor(StandInSite &site, int member, int viewer) {
    return messengerPresenceFor(site, member, viewer);
}

// Whatever is not exactly "offline" counts as online, so a new presence value would show as online
// here without a change.
bool onlineFor(StandInSite &site, int member, int viewer) {
    return presenceFor(site, member, viewer) != QLatin1String("offline");
}

// The member's own view of the profile. Unlike publicProfile it carries the email, the unread
// notifications, the consoles, the visibility and the indexing and mention switches, so it should
// go to the member concerned and nobody else.
QJsonObject memberProfileJson(StandInSite &site, const SiteUser &user, const ProfileExtras &extras) {
    // The follow and friend routes move the counts of the member's own profile too.
    const CommunityRelation counts = communityRelation(site, 0, user.id);
    // Counts are the starting value plus the change: 128 followers with a followersChange of 1 are
    // sent as 129. The unread notifications go out as a string, unlike these numbers.
    return QJsonObject{
        {"id", user.id},
        {"user_id", user.id},
        {"name", user.displayName},
        {"display_name", user.displayName},
        {"slug", extras.slug},
        {"username", user.login},
        {"avatar_url", avatarOf(user)},
        {"banner_url", kDevMedia + QStringLiteral("/banners/%1.jpg").arg(user.login)},
        {"email", user.email},
        {"stats", QJsonObject{{"followers", extras.followers + counts.followersChange},
                              {"following", extras.following + counts.followingChange},
                              {"friends", extras.friends + counts.friendsChange}}},
        {"unread_notifications", QString::number(communityUnreadNotifications(site, user.id))},
        {"about_description", extras.aboutDescription},
        {"socials", extras.socials},
        {"gaming_handles",
         extras.gamingHandles.isEmpty() ? QJsonValue(QJsonArray()) : QJsonValue(extras.gamingHandles)},
        {"owned_consoles", QJsonArray::fromStringList(extras.consoles)},
        {"profile_visibility", extras.visibility},
        {"privacy_show_socials", extras.showSocials},
        {"privacy_profile_indexing", extras.indexing},
        {"privacy_community_mentions", extras.mentions},
    };
}

// The row depends on who is looking: demo message 1, from 2 to 1, has is_mine true for member 2
// and false for member 1. The subject and video_url keys are sent empty to keep the shape of the
// reply.
QJsonObject messageJson(const PrivateMessage &message, int viewer) {
    return QJsonObject{{"id", message.id},
                       {"is_mine", message.from == viewer},
                       {"content", message.content},
                       {"subject", QString()},
                       {"client", QStringLiteral("mobile")},
                       {"gif_url", message.gifUrl},
                       {"image_url", message.imageUrl},
                       {"video_url", QString()},
                       {"date_gmt", message.dateGmt}};
}

// Shared by the lookup by id and the lookup by username. A null user is accepted and means that no
// such member was found. Both refusals come as a normal JSON reply with success false, so a client
// has to read that flag and not rely on the HTTP status.
SiteReply publicProfile(StandInSite &site, const SiteRequest &request, const SiteUser *user) {
    SiteAccounts &accounts = site.store<SiteAccounts>();
    // Has to come first, since the lines after it dereference user.
    if (!user)
        return SiteReply::json(
            QJsonObject{{"success", false}, {"message", "Ce membre n’existe pas ou plus."}}, 200);
    // A copy taken with value(), so looking at a member without an entry doesn't create one. Such
    // a member shows as public, with starting counts of 0.
    const ProfileExtras extras = memberData(site).extras.value(user->id);
    // The owner still gets a private profile in full; other viewers, including those not signed
    // in, get the refusal.
    if (extras.visibility == QLatin1String("private") && accounts.userIdFor(request) != user->id)
        return SiteReply::json(QJsonObject{{"success", false}, {"message", "Ce profil est privé."}});
    // Ids above 0 are treated as a signed-in viewer. For the rest, and for members looking at
    // themselves, the relation below keeps its default values.
    const int viewer = accounts.userIdFor(request);
    const bool self = viewer == user->id;
    // The follow and friend routes decide the relation and move the counts.
    const CommunityRelation relation =
        viewer > 0 && !self ? communityRelation(site, viewer, user->id) : CommunityRelation();
    // Asked for separately with viewer 0, as in memberProfileJson, because the relation above is
    // left at its defaults for guests and for the member's own page and then holds no count
    // changes.
    const CommunityRelation counts = communityRelation(site, 0, user->id);
    QJsonObject profile{
        {"id", user->id},
        {"name", user->displayName},
        {"display_name", user->displayName},
        {"username", user->login},
        {"avatar_url", avatarOf(*user)},
        {"banner_url", kDevMedia + QStringLiteral("/banners/%1.jpg").arg(user->login)},
        {"status", presenceFor(site, user->id, viewer)},
        {"about_description", extras.aboutDescription},
        {"profile_url", site.origin() + QStringLiteral("/membre/") + extras.slug},
        {"stats", QJsonObject{{"followers", extras.followers + counts.followersChange},
                              {"following", extras.following + counts.followingChange},
                              {"friends", extras.friends + counts.friendsChange}}},
        {"relation", QJsonObject{{"is_self", self},
                                 {"is_following", relation.following},
                                 {"is_friend", relation.friends},
                                 {"has_requested_friendship", relation.requested},
                                 {"can_accept_friend_request", relation.canAccept}}},
        {"socials", extras.socials},
        {"privacy_show_socials", extras.showSocials},
        {"gaming_handles",
         extras.gamingHandles.isEmpty() ? QJsonValue(QJsonArray()) : QJsonValue(extras.gamingHandles)},
    };
    const QJsonArray posts = communityPostsBy(site, user->id);
    // The posts belong to the member, while the two game lists are fixed and the same for
    // everybody. The is_self value is given here and again inside the profile's relation.
    return SiteReply::json(QJsonObject{
        {"success", true},
        {"is_self", self},
        {"profile", profile},
        {"posts", posts},
        {"collection_games", QJsonArray{QJsonObject{{"name", "Hollow Knight"},
                                                    {"image_url", kDevMedia + "/jeux/hollow-knight.jpg"}}}},
        {"hype_games", QJsonArray{QJsonObject{{"name", "Hollow Knight: Silksong"},
                                              {"image_url", kDevMedia + "/jeux/silksong.jpg"}}}},
    });
}

} // namespace

// Binds the member routes to the site. Those made with memberRoute need a signed-in member and
// receive the user or the id; those made with site.route also answer guests.
void registerMemberRoutes(StandInSite &site) {
    seedDemoAccounts(site.store<SiteAccounts>());
    // Copied into the handlers, which run after this function has returned. The site must
    // therefore stay at the same address for as long as requests can arrive.
    StandInSite *s = &site;

    memberRoute(site, "GET", kMobile + QStringLiteral("/me"), notSignedIn(),
                [](const SiteRequest &, const SiteUser &user) {
                    return SiteReply::json(
                        QJsonObject{{"success", true},
                                    {"user", QJsonObject{{"id", user.id},
                                                         {"login", user.login},
                                                         {"display_name", user.displayName},
                                                         {"email", user.email}}}});
                });

    // The extras are looked up when the request arrives, so the reply shows the latest saved form.
    memberRoute(site, "GET", kMobile + QStringLiteral("/profile"), notSignedIn(),
                [s](const SiteRequest &, const SiteUser &user) {
                    return SiteReply::json(QJsonObject{
                        {"success", true},
                        {"profile", memberProfileJson(*s, user, memberData(*s).extras.value(user.id))}});
                });

    // Saves the whole form at once. An empty or absent display_name, email or profile_visibility
    // keeps the old value; the other fields are replaced, so a form without about_description
    // clears the description.
    memberRoute(site, "POST", kMobile + QStringLiteral("/profile"), notSignedIn(),
                [s](const SiteRequest &request, qint64 id) {
                    SiteAccounts &accounts = s->store<SiteAccounts>();
                    // Walks the accounts by reference so that the change lands in the stored
                    // account. The name and email live there, not in ProfileExtras, and the other
                    // routes then show the new ones.
                    for (SiteUser &user : accounts.users) {
                        if (user.id != id)
                            continue;
                        if (!request.formValue(QStringLiteral("display_name")).isEmpty())
                            user.displayName = request.formValue(QStringLiteral("display_name"));
                        if (!request.formValue(QStringLiteral("email")).isEmpty())
                            user.email = request.formValue(QStringLiteral("email"));
                    }
                    // The [] operator creates the entry for a member who had none. The reference
                    // stays good because nothing else is inserted into the hash while this handler
                    // runs.
                    ProfileExtras &extras = memberData(*s).extras[id];
                    extras.aboutDescription = request.formValue(QStringLiteral("about_description"));
                    if (!request.formValue(QStringLiteral("profile_visibility")).isEmpty())
                        extras.visibility = request.formValue(QStringLiteral("profile_visibility"));
                    // Built from nothing instead of updating the old object, so that emptying a
                    // field removes the handle. If Camille sends social_x alone, her twitch entry
                    // goes.
                    QJsonObject socials;
                    // Each name serves twice: "twitch" is read from the field "social_twitch" and
                    // stored under the key "twitch". A new network needs a new name in this list
                    // to be saved.
                    for (const char *network : {"x", "instagram", "youtube", "twitch"}) {
                        const QString handle =
                            request.formValue(QStringLiteral("social_") + QLatin1String(network));
                        if (!handle.isEmpty())
                            socials.insert(QLatin1String(network), handle);
                    }
                    extras.socials = socials;
                    // Same rebuild for the gaming handles, from the fields "gaming_psn",
                    // "gaming_xbox" and "gaming_steam". With all three empty, the replies send an
                    // empty array.
                    QJsonObject gaming;
                    for (const char *platform : {"psn", "xbox", "steam"}) {
                        const QString handle =
                            request.formValue(QStringLiteral("gaming_") + QLatin1String(platform));
                        if (!handle.isEmpty())
                            gaming.insert(QLatin1String(platform), handle);
                    }
                    extras.gamingHandles = gaming;
                    // On for exactly "1". An absent field, as with an unticked checkbox, or
                    // another text such as "true" turns the switch off; the same goes for the two
                    // below.
                    extras.showSocials =
                        request.formValue(QStringLiteral("privacy_show_socials")) == QLatin1String("1");
                    extras.indexing =
                        request.formValue(QStringLiteral("privacy_profile_indexing")) == QLatin1String("1");
                    extras.mentions =
                        request.formValue(QStringLiteral("privacy_community_mentions")) == QLatin1String("1");
                    const QString consoles = request.formValue(QStringLiteral("owned_consoles"));
                    // "ps5,pc" becomes two entries. The empty case is handled apart because
                    // splitting an empty string gives a list holding one empty string, not an
                    // empty list. Spaces around commas are kept.
                    extras.consoles = consoles.isEmpty() ? QStringList() : consoles.split(QLatin1Char(','));
                    return SiteReply::json(QJsonObject{{"success", true}, {"message", "Profil mis à jour."}});
                });

    // Open to guests; publicProfile decides what they may see. A run of digits too long for an int
    // converts to 0, which is then looked up like another id.
    site.route("GET", kMobile + QStringLiteral("/profile/public/(\\d+)"), [s](const SiteRequest &request) {
        return publicProfile(*s, request, s->store<SiteAccounts>().byId(request.captures.value(0).toInt()));
    });
    // Finds the member by login. Without a username it falls back on the viewer, so signed-in
    // members get their own public profile.
    site.route("GET", kMobile + QStringLiteral("/profile/public"), [s](const SiteRequest &request) {
        SiteAccounts &accounts = s->store<SiteAccounts>();
        const QString login = request.queryValue(QStringLiteral("username"));
        const SiteUser *user =
            login.isEmpty() ? accounts.byId(accounts.userIdFor(request)) : accounts.byLogin(login);
        return publicProfile(*s, request, user);
    });

    // Lists one thread per person the member has exchanged messages with, in a single backward
    // walk over the messages. For member 1 the demo data gives one thread with member 2: message 3
    // supplies the preview and the date, and unread_count is 1.
    memberRoute(site, "GET", kMobile + QStringLiteral("/messages/threads"), notSignedIn(),
                [s](const SiteRequest &request, qint64 me) {
                    SiteAccounts &accounts = s->store<SiteAccounts>();
                    // Newest message first per peer, threads ordered by their last message.
                    QList<int> peers;
                    QHash<int, PrivateMessage> last;
                    QHash<int, int> unread;
                    const QList<PrivateMessage> &messages = memberData(*s).messages;
                    // Going from the newest back means that the first message met for a peer is
                    // that thread's last one, and that peers are collected in the order of their
                    // latest message.
                    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
                        if (it->from != me && it->to != me)
                            continue;
                        // The other side of the message, whichever way it went. The send route
                        // refuses messages to oneself, so this is not the member's own id.
                        const int peer = it->from == me ? it->to : it->from;
                        if (!last.contains(peer)) {
                            peers.append(peer);
                            last.insert(peer, *it);
                        }
                        // Counted outside the block above, so that older unread messages add up
                        // too and not just the latest one.
                        if (it->to == me && !it->read)
                            unread[peer] += 1;
                    }
                    QJsonArray threads;
                    for (const int peer : peers) {
                        // A peer whose account can't be found is left out of the list without an
                        // error.
                        const SiteUser *other = accounts.byId(peer);
                        if (!other)
                            continue;
                        // The preview is cut at 80 QString characters; for a message with just a
                        // picture or a GIF it is empty.
                        threads.append(QJsonObject{{"other_user_id", peer},
                                                   {"other_display_name", other->displayName},
                                                   {"other_login", other->login},
                                                   {"unread_count", unread.value(peer)},
                                                   {"last_preview", last.value(peer).content.left(80)},
                                                   {"last_date_gmt", last.value(peer).dateGmt},
                                                   {"avatar_url", directAvatarOf(request, *other)},
                                                   {"is_online", onlineFor(*s, peer, int(me))}});
                    }
                    return SiteReply::json(QJsonObject{{"success", true}, {"threads", threads}});
                });

    // Returns the messages exchanged with one member, oldest first, and marks those received as
    // read. Although it is a GET, it changes state: fetching it twice gives the same messages, but
    // the thread list differs after the first time.
    memberRoute(site, "GET", kMobile + QStringLiteral("/messages/conversation"), notSignedIn(),
                [s](const SiteRequest &request, qint64 me) {
                    SiteAccounts &accounts = s->store<SiteAccounts>();
                    // A missing or non-numeric "with" converts to 0; if no account is found, the
                    // reply is 404.
                    const SiteUser *other = accounts.byId(request.queryValue(QStringLiteral("with")).toInt());
                    if (!other)
                        return SiteReply::wpError(404, QStringLiteral("zentrovia_dm_user"),
                                                  QStringLiteral("Membre introuvable."));
                    QJsonArray messages;
                    // Taken by non-const reference because the read flag is changed in the stored
                    // message.
                    for (PrivateMessage &message : memberData(*s).messages) {
                        const bool between = (message.from == me && message.to == other->id) ||
                                             (message.from == other->id && message.to == me);
                        if (!between)
                            continue;
                        // Limited to messages addressed to the viewer. When member 1 opens the
                        // conversation with 2, message 3 becomes read; member 2 opening it would
                        // not have changed that.
                        if (message.to == me)
                            message.read = true;
                        messages.append(messageJson(message, me));
                    }
                    return SiteReply::json(QJsonObject{
                        {"success", true},
                        {"messages", messages},
                        {"other_user", QJsonObject{{"id", other->id},
                                                   {"display_name", other->displayName},
                                                   {"avatar_url", directAvatarOf(request, *other)},
                                                   {"is_online", onlineFor(*s, other->id, int(me))}}}});
                });

    memberRoute(
        site, "POST", kMobile + QStringLiteral("/messages/send"), notSignedIn(),
        [s](const SiteRequest &request, qint64 me) {
            SiteAccounts &accounts = s->store<SiteAccounts>();
            // A body that isn't a JSON object gives an empty object, so bad JSON meets the same
            // checks as missing fields.
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // recipient_id takes precedence by being present, even if it matches nobody: an
            // unknown id sent with a valid recipient_login is not looked up by login.
            const SiteUser *recipient = body.contains("recipient_id")
                                            ? accounts.byId(body.value("recipient_id").toInt())
                                            : accounts.byLogin(body.value("recipient_login").toString());
            // Writing to oneself gets the same reply as an unknown recipient. This keeps from and
            // to different, which the thread list needs to tell the peer from the member.
            if (!recipient || recipient->id == me)
                return SiteReply::wpError(404, QStringLiteral("zentrovia_dm_recipient"),
                                          QStringLiteral("Destinataire introuvable."));
            PrivateMessage message;
            message.content = body.value("content").toString();
            message.gifUrl = body.value("gif_url").toString();
            message.imageUrl = body.value("image_url").toString();
            // Text made of spaces counts as empty, but is stored untrimmed when something else is
            // sent with it. The presence of attachment_id is enough to pass, whatever its value.
            if (message.content.trimmed().isEmpty() && message.gifUrl.isEmpty() &&
                message.imageUrl.isEmpty() && !body.contains("attachment_id"))
                return SiteReply::wpError(400, QStringLiteral("zentrovia_dm_empty"),
                                          QStringLiteral("Le message est vide."));
            MemberSiteData &data = memberData(*s);
            // Taken after the checks, so a refused message uses up no id. The counter holds the
            // next free id, hence the increment after reading.
            message.id = data.nextMessageId++;
            message.from = me;
            message.to = recipient->id;
            message.dateGmt = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Must go at the end to keep the list in sending order. The read flag is still false,
            // so the message counts as unread for the recipient.
            data.messages.append(message);
            return SiteReply::json(QJsonObject{
                {"success", true}, {"recipient_id", recipient->id}, {"message", messageJson(message, me)}});
        });

    // The path named here has to match the logo route below; changing one means changing the
    // other.
    site.route("GET", kMobile + QStringLiteral("/branding"), [](const SiteRequest &) {
        return SiteReply::json(
            QJsonObject{{"logo_url", kDevMedia + QStringLiteral("/2026/01/zentrovia-logo.png")}});
    });

    // The logo the branding route names: the client's own asset.
    site.route("GET", QStringLiteral("/wp-content/uploads/2026/01/zentrovia-logo.png"),
               [](const SiteRequest &) {
                   // ZVR_SOURCE_DIR is joined to the path at compile time, so it has to be defined
                   // as a string literal. The file is opened again for each request.
                   QFile logo(QStringLiteral(ZVR_SOURCE_DIR "/assets/zentrovia_logo.png"));
                   // An asset that can't be opened gives a 404 rather than an empty picture.
                   if (!logo.open(QIODevice::ReadOnly))
                       return SiteReply::empty(404);
                   return SiteReply::text(logo.readAll(), "image/png");
               });

    // Reports that no update is available, yet still sends the update object with its full set of
    // keys and an empty setup_url.
    site.route("GET", kMobile + QStringLiteral("/app-update"), [](const SiteRequest &) {
        return SiteReply::json(
            QJsonObject{{"available", false},
                        {"update", QJsonObject{{"version", "1.0.0"},
                                               {"build", 1},
                                               {"setup_url", QString()},
                                               {"notes", "Première version de Zentrovia Messenger."},
                                               {"force", false}}}});
    });
}
