/*
 * Holds the messenger's data in plain in-memory lists and hashes and turns it into the JSON that
 * routes send. No timer runs here: silent voice members and unanswered calls are swept only when
 * room() or expireCalls() is called, so a caller that reads `calls` directly should call
 * expireCalls() first. The JSON builders look names and avatars up in SiteAccounts on each call,
 * and take presence through visibleStatus(). seedMessengerDemo() fills the state once per site,
 * and messengerPresenceFor() runs it before reading.
 */
#include "messenger_site_state.h"

#include "site_accounts.h"

#include <QDateTime>
#include <QJsonDocument>
#include <algorithm>

namespace {

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// An id without an account still gives all four keys, with "Membre" as the name and empty login
// and avatar, so the builders below need no null check of their own.
QJsonObject userBrief(StandInSite &site, qint64 userId) {
    const SiteUser *user = site.store<SiteAccounts>().byId(static_cast<int>(userId));
    return QJsonObject{{"user_id", userId},
                       {"display_name", user ? user->displayName : QStringLiteral("Membre")},
                       {"username", user ? user->login : QString()},
                       {"avatar_url", user ? user->avatarUrl : QString()}};
}

// Gives the first match, or null when no item has the id. The pointer leads into the state's own
// list, so changes through it are kept, but adding to or removing from that list can leave it
// dangling: look the item up again afterwards.
template <typename T> T *byId(QList<T> &list, qint64 id) {
    const auto it = std::find_if(list.begin(), list.end(), [id](const T &item) { return item.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

MessengerSiteState::Server *MessengerSiteState::server(qint64 id) {
    return byId(servers, id);
}

MessengerSiteState::Channel *MessengerSiteState::channel(qint64 id) {
    return byId(channels, id);
}

MessengerSiteState::Message *MessengerSiteState::message(qint64 id) {
    return byId(messages, id);
}

MessengerSiteState::Call *MessengerSiteState::call(qint64 id) {
    return byId(calls, id);
}

QString MessengerSiteState::roleOf(const Server &server, qint64 userId) const {
    for (const Member &m : server.members) {
        if (m.userId == userId)
            return m.role;
    }
    // The empty string is the only sign of a non-member, so each stored member needs a non-empty
    // role.
    return {};
}

// A user without an entry counts as offline: of the demo members, 1 shows "online", 2 "idle", and
// 3 and 4 "offline". Any status other than "invisible" passes through unchanged.
QString MessengerSiteState::visibleStatus(qint64 userId) const {
    const QString status = presence.value(userId, QStringLiteral("offline"));
    return status == QLatin1String("invisible") ? QStringLiteral("offline") : status;
}

// Creates the room when the key is new, so even a read leaves an empty room behind. The sweep runs
// before the reference is returned: a peer last seen 45000 ms ago stays, one at 45001 ms goes.
// Don't keep the reference while other rooms are added, as the hash may move its values.
MessengerSiteState::VoiceRoom &MessengerSiteState::room(const QString &key) {
    VoiceRoom &r = rooms[key];
    const qint64 now = nowMs();
    for (auto it = r.peers.begin(); it != r.peers.end();) {
        if (now - it->lastSeenMs > kVoiceStaleMs) {
            // The mailbox goes first because it.key() can't be read once the peer is erased.
            // erase() returns the next peer, hence the increment only in the other branch.
            r.mailboxes.remove(it.key());
            it = r.peers.erase(it);
        } else {
            ++it;
        }
    }
    return r;
}

// Changes the status in place and keeps the call in the list, so it can still be reported as
// "missed". Calls in any other status are left alone, however old they are.
void MessengerSiteState::expireCalls() {
    const qint64 now = nowMs();
    for (Call &c : calls) {
        if (c.status == QLatin1String("ringing") && now - c.startedAtMs > kRingTimeoutMs)
            c.status = QStringLiteral("missed");
    }
}

QJsonObject MessengerSiteState::serverJson(const Server &s) const {
    return QJsonObject{{"id", s.id},
                       {"name", s.name},
                       {"icon_url", s.iconUrl},
                       {"banner_url", s.bannerUrl},
                       {"is_public", s.isPublic},
                       {"member_count", s.members.size()}};
}

QJsonObject MessengerSiteState::channelJson(const Channel &c) const {
    return QJsonObject{{"id", c.id},     {"server_id", c.serverId}, {"name", c.name},
                       {"type", c.type}, {"icon", c.icon},          {"user_limit", c.userLimit}};
}

// The author's brief is the base of the row, so user and message keys sit side by side in one flat
// object. `viewerId` affects only the "me" flag of the reactions.
QJsonObject MessengerSiteState::messageRow(StandInSite &site, const Message &m, qint64 viewerId) const {
    QJsonObject row = userBrief(site, m.userId);
    row.insert("id", m.id);
    row.insert("channel_id", m.channelId);
    row.insert("status", visibleStatus(m.userId));
    row.insert("content", m.content);
    row.insert("created_at", m.createdAt);
    row.insert("gif_url", m.gifUrl);
    row.insert("image_url", m.imageUrl);
    row.insert("audio_url", m.audioUrl);
    row.insert("video_file_url", m.videoFileUrl);
    // Message has no field behind this key, so it is sent empty; an uploaded video goes in
    // "video_file_url".
    row.insert("video_url", QString());
    row.insert("pinned", m.pinned);
    QJsonArray reactions;
    // The list of user ids isn't sent, only its size and whether the viewer is in it. Demo message
    // 52 has "fire" from users 1 and 2: the count is 2 for everyone, "me" is true for user 1 and
    // false for user 3.
    for (const Reaction &r : m.reactions) {
        reactions.append(QJsonObject{{"emoji", r.emoji},
                                     {"key", r.key},
                                     {"count", r.userIds.size()},
                                     {"me", r.userIds.contains(viewerId)}});
    }
    row.insert("reactions", reactions);
    return row;
}

// Not const, because room() drops silent peers before the list is built. The map's order makes the
// entries come out by ascending user id.
QJsonArray MessengerSiteState::peersJson(StandInSite &site, const QString &roomKey) {
    QJsonArray peers;
    for (const VoicePeer &p : room(roomKey).peers) {
        QJsonObject entry = userBrief(site, p.userId);
        entry.remove("username");
        entry.insert("muted", p.muted);
        entry.insert("speaking", p.speaking);
        entry.insert("audio_level", p.audioLevel);
        peers.append(entry);
    }
    return peers;
}

// The status is sent as stored: a call that has rung too long still reads "ringing" unless
// expireCalls() ran before.
QJsonObject MessengerSiteState::callJson(StandInSite &site, const Call &c) const {
    QJsonObject caller = userBrief(site, c.callerId);
    QJsonObject callee = userBrief(site, c.calleeId);
    return QJsonObject{
        {"id", c.id},       {"status", c.status}, {"caller_id", c.callerId}, {"callee_id", c.calleeId},
        {"caller", caller}, {"callee", callee}};
}

QJsonObject MessengerSiteState::memberJson(StandInSite &site, const Member &member) const {
    QJsonObject json = userBrief(site, member.userId);
    json.insert("role", member.role);
    json.insert("status", visibleStatus(member.userId));
    return json;
}

// Keeps the bytes in `uploads` under the same file name that ends the returned URL, so the part
// after the last slash finds the upload again. Only the client's extension is used, in lower case:
// "Photo.PNG" gives "png", while a name without a dot is taken whole.
QString MessengerSiteState::storeUpload(const SiteRequest &request, const QString &prefix,
                                        const SitePart &part) {
    // The stored name is the site's own: what the client calls the file never becomes a path here.
    QString extension = QString::fromUtf8(part.fileName).section(QLatin1Char('.'), -1).toLower();
    static const QSet<QString> known{"jpg", "jpeg", "png", "gif", "webp", "wav",
                                     "mp4", "webm", "mov", "ogg", "m4a"};
    if (!known.contains(extension))
        extension = QStringLiteral("bin");
    // The counter is raised before use, which keeps names distinct even for the same prefix and
    // extension. With `nextId` at its initial 100, prefix "image" and a PNG give "image-101.png".
    const QString stored = QStringLiteral("%1-%2.%3").arg(prefix).arg(++nextId).arg(extension);
    // Uploads often leave as application/octet-stream; serve them back with their media type.
    static const QHash<QString, QByteArray> types{
        {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"},
        {"webp", "image/webp"},     {"wav", "audio/wav"},   {"mp4", "video/mp4"}, {"webm", "video/webm"},
        {"mov", "video/quicktime"}, {"ogg", "audio/ogg"},   {"m4a", "audio/mp4"}};
    // Each extension in `known` has an entry in `types`, so the client's own content type is used
    // only for "bin". Extend both tables together, or a new extension falls back to what the
    // client sent.
    const QByteArray contentType = types.value(extension, part.contentType);
    uploads.insert(stored, Upload{contentType, part.data});
    return requestOrigin(request) + QStringLiteral("/wp-content/uploads/zvr/") + stored;
}

// ---- helpers ------------------------------------------------------------------------------------

QString requestOrigin(const SiteRequest &request) {
    // The Host header includes a non-default port, so the URL leads back to the address the client
    // used for this request.
    return QStringLiteral("http://") + QString::fromUtf8(request.header("host"));
}

SiteReply notSignedIn() {
    // The messenger's routes let members alone through their permission check: WordPress's own
    // refusal, in the site's language.
    return SiteReply::wpError(401, QStringLiteral("rest_forbidden"),
                              QStringLiteral("Sorry, you are not allowed to do that."));
}

// The code is read as Latin-1, so keep it plain ASCII; accented text belongs in the message.
SiteReply siteError(int status, const char *code, const QString &message) {
    return SiteReply::wpError(status, QString::fromLatin1(code), message);
}

SiteReply notMember() {
    return siteError(403, "zvr_not_member", QStringLiteral("Vous n’êtes pas membre de ce serveur."));
}

QJsonObject jsonBody(const SiteRequest &request) {
    // A body that doesn't parse and one that holds an array both give an empty object, so callers
    // see them as missing keys.
    return QJsonDocument::fromJson(request.body).object();
}

QString siteNow() {
    // Local time without a zone, in the same form as the demo messages' dates. The zero-padded
    // fields make text order match time order.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString messengerPresenceFor(StandInSite &site, qint64 member, qint64 viewer) {
    // Seeding comes first so that the answer is the same whether or not a messenger route has run.
    // The defaults differ by viewer: member 3 has no presence entry, so he sees himself "online"
    // while others see him "offline".
    seedMessengerDemo(site);
    const MessengerSiteState &state = site.store<MessengerSiteState>();
    return member == viewer ? state.presence.value(member, QStringLiteral("online"))
                            : state.visibleStatus(member);
}

// ---- demo content -------------------------------------------------------------------------------

void seedMessengerDemo(StandInSite &site) {
    MessengerSiteState &state = site.store<MessengerSiteState>();
    // The assignments below replace whole lists, so a second run would wipe what was posted or
    // joined since the first.
    if (state.seeded)
        return;
    state.seeded = true;
    using S = MessengerSiteState;
    // Demo ids stay below 100, where `nextId` starts, so ids taken from the counter can't collide
    // with them. Members refer to account ids, channels to server ids and messages to channel ids;
    // keep these in step when editing.
    state.servers = {
        S::Server{1,
                  QStringLiteral("Les Rôlistes du Dimanche"),
                  {},
                  {},
                  true,
                  {{1, "owner"}, {2, "member"}, {3, "member"}, {4, "member"}}},
        S::Server{2, QStringLiteral("Speedrun FR"), {}, {}, true, {{2, "owner"}, {1, "admin"}}},
        S::Server{3, QStringLiteral("Club Rétro 16-bit"), {}, {}, false, {{1, "owner"}}},
        S::Server{4, QStringLiteral("Tournoi de Mario Kart"), {}, {}, true, {{2, "owner"}}},
    };
    state.channels = {
        S::Channel{10, 1, QStringLiteral("général"), "text", "chat", 0},
        S::Channel{11, 1, QStringLiteral("annonces"), "text", "campaign", 0},
        S::Channel{12, 1, QStringLiteral("Taverne vocale"), "voice", "headphones", 0},
        S::Channel{13, 1, QStringLiteral("Raid du jeudi"), "voice", "", 5},
        S::Channel{20, 2, QStringLiteral("records"), "text", "emoji_events", 0},
        S::Channel{21, 2, QStringLiteral("Course en direct"), "voice", "", 0},
        S::Channel{30, 3, QStringLiteral("cartouches"), "text", "", 0},
        S::Channel{40, 4, QStringLiteral("inscriptions"), "text", "", 0},
    };
    // The fields are given by position: the four empty braces after the date are the GIF, image,
    // audio and video file URLs, then come the pin and the reactions. Reordering the fields of
    // Message would shift them.
    state.messages = {
        S::Message{50,
                   10,
                   1,
                   QStringLiteral("Bienvenue sur le serveur ! Présentez-vous ici 🙂"),
                   "2026-12-14 18:02:11",
                   {},
                   {},
                   {},
                   {},
                   true,
                   {{QStringLiteral("👍"), "thumbsup", {2}}}},
        S::Message{51,
                   10,
                   2,
                   QStringLiteral("Salut tout le monde, Lucas, MJ à mes heures perdues."),
                   "2026-12-14 18:05:40",
                   {},
                   {},
                   {},
                   {},
                   false,
                   {}},
        S::Message{52,
                   10,
                   1,
                   QStringLiteral("On lance la campagne de Baldur’s Gate dimanche à 20 h ?"),
                   "2026-12-14 18:07:02",
                   {},
                   {},
                   {},
                   {},
                   false,
                   {{QStringLiteral("🔥"), "fire", {1, 2}}}},
        S::Message{53,
                   11,
                   1,
                   QStringLiteral("Prochaine session : dimanche 20 h, salon « Taverne vocale »."),
                   "2026-12-13 10:00:00",
                   {},
                   {},
                   {},
                   {},
                   true,
                   {}},
        S::Message{54,
                   20,
                   2,
                   QStringLiteral("Nouveau record perso sur Celeste : 29:41 !"),
                   "2026-12-12 22:15:09",
                   {},
                   {},
                   {},
                   {},
                   false,
                   {{QStringLiteral("😮"), "open_mouth", {1}}}},
        S::Message{55,
                   30,
                   1,
                   QStringLiteral("Quelqu’un a encore une Super Nintendo en état de marche ?"),
                   "2026-12-10 09:30:00",
                   {},
                   {},
                   {},
                   {},
                   false,
                   {}},
    };
    state.presence = {{1, QStringLiteral("online")}, {2, QStringLiteral("idle")}};
    // The three zeros are the use limit, the uses so far and the expiry, so this invite to server
    // 1 is unlimited and doesn't expire.
    state.invites = {S::Invite{QStringLiteral("Rolistes7"), 1, 1, 0, 0, 0}};
}
