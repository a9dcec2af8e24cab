#include "messenger_site_state.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <optional>

namespace {

using State = MessengerSiteState;

const QString &P = SiteRoutePrefix::kMessenger;

SiteReply callNotFound() {
    return siteError(404, "zvr_call_not_found", QStringLiteral("Appel introuvable."));
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// These two statuses keep a call's room open and make both sides busy. The others set here,
// cancelled, declined and ended, are final: no route moves a call out of them.
bool isLive(const State::Call &call) {
    return call.status == QLatin1String("ringing") || call.status == QLatin1String("active");
}

bool takesPart(const State::Call &call, qint64 userId) {
    return call.callerId == userId || call.calleeId == userId;
}

// The voice room a request addresses and whether the member may use it.
struct RoomAccess {
    // Key into the state's rooms, such as "channel:7" or "call:7"; the prefix keeps a channel and
    // a call with the same number apart. It stays empty when access is refused, which is what the
    // leave route tests.
    QString key;
    // Most members the room takes at once; 0 means no limit, since join compares it only when it
    // is above 0.
    int userLimit = 0;
    // The reply to send back unchanged when access is refused; without a value the key is usable.
    std::optional<SiteReply> refusal;
};

// An unknown channel and one that is not a voice channel get the same 404. Membership is read from
// the member's role on the server, an empty role meaning none. Every room request resolves access
// anew, so a change of role takes effect at the next one.
RoomAccess channelRoom(State &state, qint64 channelId, qint64 me) {
    const State::Channel *channel = state.channel(channelId);
    if (!channel || channel->type != QLatin1String("voice"))
        return {{}, 0, siteError(404, "zvr_channel_not_found", QStringLiteral("Salon vocal introuvable."))};
    const State::Server *server = state.server(channel->serverId);
    if (!server || state.roleOf(*server, me).isEmpty())
        return {{}, 0, notMember()};
    return {QStringLiteral("channel:%1").arg(channelId), channel->userLimit, std::nullopt};
}

// Expiry runs first, so the status below is judged after it. Someone outside the call gets the
// same 404 as for an unknown number, while a participant in a finished call gets 409. A ringing
// call counts as live, so the caller can enter the room before the other side answers.
RoomAccess callRoom(State &state, qint64 callId, qint64 me) {
    state.expireCalls();
    const State::Call *call = state.call(callId);
    if (!call || !takesPart(*call, me))
        return {{}, 0, callNotFound()};
    if (!isLive(*call))
        return {{}, 0, siteError(409, "zvr_call_over", QStringLiteral("Cet appel est terminé."))};
    return {QStringLiteral("call:%1").arg(callId), 2, std::nullopt};
}

using RoomResolver = RoomAccess (*)(State &, qint64, qint64);

// The ICE entry the rooms hand out: a STUN address on loopback, so that no client of the stand-in
// falls back to a public STUN server.
QJsonArray loopbackIceServers() {
    return QJsonArray{QJsonObject{{"urls", QJsonArray{"stun:127.0.0.1:3478"}}}};
}

// A channel room on the LiveKit server: the reply names the server and hands out the member's token.
void offerLiveKitRoom(const State::LiveKitRooms &liveKit, qint64 channelId, const QJsonObject &self,
                      QJsonObject &voice) {
    // Member 3 becomes "u3", the identity the token is made for.
    const QString identity = QStringLiteral("u%1").arg(self.value("user_id").toInteger());
    // The token maker is optional; with none set, the reply still carries a token field, holding
    // an empty string.
    const QString token = liveKit.token ? liveKit.token(identity, self.value("display_name").toString(),
                                                        liveKit.roomOf(channelId))
                                        : QString();
    QJsonObject settings{{"url", liveKit.url}, {"token", token}};
    // An override has three states: no value keeps the setting above, an Undefined value removes
    // the field from the reply, and any other value, JSON null included, replaces it. This lets a
    // test send incomplete or odd settings.
    const std::pair<const char *, const std::optional<QJsonValue> &> overrides[] = {
        {"url", liveKit.urlOverride}, {"token", liveKit.tokenOverride}};
    for (const auto &[key, value] : overrides) {
        if (value && value->isUndefined())
            settings.remove(QLatin1String(key));
        else if (value)
            settings.insert(QLatin1String(key), *value);
    }
    // Replaces the "mesh" that join put there; the peers and ICE servers already in the object
    // stay.
    voice.insert("provider", "livekit");
    voice.insert("livekit", settings);
}

// `base` has to contain exactly one capture group, the number, because the handlers read it as
// capture 0 and hand it to `resolve`. The handlers keep a pointer to the site and run long after
// this function has returned.
void registerRoomRoutes(StandInSite &site, const QString &base, RoomResolver resolve) {
    StandInSite *s = &site;

    memberRoute(
        site, "POST", base + "/voice/join", notSignedIn(), [s, resolve](const SiteRequest &r, qint64 me) {
            State &state = s->store<State>();
            const RoomAccess access = resolve(state, r.captures.value(0).toLongLong(), me);
            if (access.refusal)
                return *access.refusal;
            State::VoiceRoom &room = state.room(access.key);
            // A member already present passes even when the room is full, so a client can rejoin
            // after losing its connection. With a limit of 2 and members 1 and 2 inside, member 1
            // may join again while member 3 gets 409.
            if (!room.peers.contains(me) && access.userLimit > 0 && room.peers.size() >= access.userLimit)
                return siteError(409, "zvr_room_full", QStringLiteral("Ce salon vocal est complet."));
            // Members already in the room; the joining member reads its own entry under `me`.
            QJsonArray others;
            // On a rejoin the member's earlier entry is still in the room, so it has to be
            // filtered out here.
            for (const QJsonValue &peer : state.peersJson(*s, access.key)) {
                if (peer.toObject().value("user_id").toInteger() != me)
                    others.append(peer);
            }
            const bool muted = jsonBody(r).value("muted").toBool();
            // Overwrites any earlier entry whole, so a rejoin takes the muted flag just sent and a
            // new last-seen time.
            room.peers.insert(me, State::VoicePeer{me, muted, false, 0, nowMs()});
            // Drops signals left over from an earlier stay, which belong to connections the client
            // no longer has, and creates the mailbox on a first join.
            room.mailboxes[me].clear();
            const SiteUser *user = s->store<SiteAccounts>().byId(static_cast<int>(me));
            const QJsonObject self{{"user_id", me},
                                   {"display_name", user ? user->displayName : QStringLiteral("Membre")},
                                   {"muted", muted},
                                   {"avatar_url", user ? user->avatarUrl : QString()}};
            QJsonObject voice{
                {"me", self}, {"provider", "mesh"}, {"peers", others}, {"ice_servers", loopbackIceServers()}};
            const qint64 channelId = r.captures.value(0).toLongLong();
            // Calls run through this handler too, and a call may have the same number as a LiveKit
            // channel. For call 7 the key is "call:7", not "channel:7", so it stays on the mesh.
            if (access.key == QStringLiteral("channel:%1").arg(channelId) &&
                state.liveKit.channelIds.contains(channelId))
                offerLiveKitRoom(state.liveKit, channelId, self, voice);
            return SiteReply::json(QJsonObject{{"success", true}, {"voice", voice}});
        });

    memberRoute(site, "POST", base + "/voice/leave", notSignedIn(),
                [s, resolve](const SiteRequest &r, qint64 me) {
                    State &state = s->store<State>();
                    const RoomAccess access = resolve(state, r.captures.value(0).toLongLong(), me);
                    // Looks at the key and not at the refusal: leaving a channel that is gone or a
                    // call that is over still answers success, and so does leaving twice.
                    if (!access.key.isEmpty()) {
                        State::VoiceRoom &room = state.room(access.key);
                        room.peers.remove(me);
                        room.mailboxes.remove(me);
                    }
                    return SiteReply::json(QJsonObject{{"success", true}});
                });

    memberRoute(site, "POST", base + "/voice/heartbeat", notSignedIn(),
                [s, resolve](const SiteRequest &r, qint64 me) {
                    State &state = s->store<State>();
                    const RoomAccess access = resolve(state, r.captures.value(0).toLongLong(), me);
                    if (access.refusal)
                        return *access.refusal;
                    State::VoiceRoom &room = state.room(access.key);
                    // Has to come before the lookup by `me` below, whose operator[] would
                    // otherwise add a peer that never joined.
                    if (!room.peers.contains(me))
                        return siteError(409, "zvr_not_in_room",
                                         QStringLiteral("Vous n’êtes pas dans ce salon vocal."));
                    const QJsonObject body = jsonBody(r);
                    State::VoicePeer &peer = room.peers[me];
                    peer.muted = body.value("muted").toBool();
                    // Muted wins: a body with both flags true is stored as not speaking.
                    peer.speaking = !peer.muted && body.value("speaking").toBool();
                    // Brings the level into 0 to 100: 250 becomes 100 and -5 becomes 0. A missing
                    // level, or one that is not a whole number, reads as 0.
                    peer.audioLevel = std::clamp(body.value("audio_level").toInt(), 0, 100);
                    peer.lastSeenMs = nowMs();
                    return SiteReply::json(
                        QJsonObject{{"success", true}, {"peers", state.peersJson(*s, access.key)}});
                });

    // The site relays signals only between members present in the same room, and always names the
    // real sender.
    memberRoute(
        site, "POST", base + "/voice/signal", notSignedIn(), [s, resolve](const SiteRequest &r, qint64 me) {
            State &state = s->store<State>();
            const RoomAccess access = resolve(state, r.captures.value(0).toLongLong(), me);
            if (access.refusal)
                return *access.refusal;
            State::VoiceRoom &room = state.room(access.key);
            if (!room.peers.contains(me))
                return siteError(409, "zvr_not_in_room",
                                 QStringLiteral("Vous n’êtes pas dans ce salon vocal."));
            const QJsonObject body = jsonBody(r);
            const qint64 to = body.value("to_user_id").toInteger();
            const QString type = body.value("type").toString();
            if (type != QLatin1String("offer") && type != QLatin1String("answer") &&
                type != QLatin1String("ice"))
                return siteError(400, "zvr_invalid", QStringLiteral("Type de signal invalide."));
            // The payload is relayed as it came; only its being an object is checked.
            if (!body.value("payload").isObject())
                return siteError(400, "zvr_invalid", QStringLiteral("Signal sans contenu."));
            // A missing `to_user_id` reads as 0 and normally ends here too, as no peer has that
            // id.
            if (to == me || !room.peers.contains(to))
                return siteError(404, "zvr_peer_gone",
                                 QStringLiteral("Ce membre n’est plus dans le salon vocal."));
            // Appending keeps the order of sending, so an offer is read before the ICE candidates
            // sent after it. The signal waits until the receiver polls /voice/signals.
            room.mailboxes[to].append(
                QJsonObject{{"from_user_id", me}, {"type", type}, {"payload", body.value("payload")}});
            return SiteReply::json(QJsonObject{{"success", true}});
        });

    memberRoute(site, "GET", base + "/voice/signals", notSignedIn(),
                [s, resolve](const SiteRequest &r, qint64 me) {
                    State &state = s->store<State>();
                    const RoomAccess access = resolve(state, r.captures.value(0).toLongLong(), me);
                    if (access.refusal)
                        return *access.refusal;
                    State::VoiceRoom &room = state.room(access.key);
                    QJsonArray waiting;
                    // A member who is not in the room gets an empty list with the current peers,
                    // not the 409 that heartbeat and signal give.
                    if (room.peers.contains(me)) {
                        // take() empties the mailbox while reading it, so a signal is handed out
                        // once; a second poll straight after returns none of these again.
                        for (const QJsonObject &item : room.mailboxes.take(me))
                            waiting.append(item);
                        room.mailboxes.insert(me, {});
                    }
                    return SiteReply::json(
                        QJsonObject{{"signals", waiting}, {"peers", state.peersJson(*s, access.key)}});
                });
}

} // namespace

// Seeds the demo data, then registers the room routes for both kinds of room and the routes of the
// calls themselves. The paths "active" and "incoming" cannot be mistaken for a call number, as
// that pattern accepts digits only.
void registerVoiceRoutes(StandInSite &site) {
    seedMessengerDemo(site);
    StandInSite *s = &site;
    auto state = [s]() -> State & { return s->store<State>(); };

    registerRoomRoutes(site, P + "/channels/(\\d+)", channelRoom);
    registerRoomRoutes(site, P + "/dm-calls/(\\d+)", callRoom);

    memberRoute(site, "POST", P + "/dm-calls", notSignedIn(), [s, state](const SiteRequest &r, qint64 me) {
        const qint64 callee = jsonBody(r).value("callee_id").toInteger();
        if (!s->store<SiteAccounts>().byId(static_cast<int>(callee)))
            return siteError(404, "zvr_member_not_found", QStringLiteral("Membre introuvable."));
        if (callee == me)
            return siteError(400, "zvr_invalid",
                             QStringLiteral("Vous ne pouvez pas vous appeler vous-même."));
        // Has to run before the busy check, so that a call past its time does not block a new one.
        state().expireCalls();
        for (const State::Call &call : state().calls) {
            // Either side being in a live call is enough. While member 1 rings member 2, member 3
            // calling member 2 gets 409, and so does member 2 calling member 3.
            if (isLive(call) && (takesPart(call, me) || takesPart(call, callee)))
                return siteError(409, "zvr_busy", QStringLiteral("Un appel est déjà en cours."));
        }
        State::Call call{++state().nextId, me, callee, QStringLiteral("ringing"), nowMs()};
        state().calls.append(call);
        return SiteReply::json(QJsonObject{{"success", true}, {"call", state().callJson(*s, call)}}, 201);
    });

    memberRoute(site, "GET", P + "/dm-calls/active", notSignedIn(),
                [s, state](const SiteRequest &, qint64 me) {
                    state().expireCalls();
                    // New calls are appended, so walking backwards finds the latest live one
                    // first. With none, the reply holds a null call, not an error.
                    for (auto it = state().calls.crbegin(); it != state().calls.crend(); ++it) {
                        if (isLive(*it) && takesPart(*it, me))
                            return SiteReply::json(QJsonObject{{"call", state().callJson(*s, *it)}});
                    }
                    return SiteReply::json(QJsonObject{{"call", QJsonValue::Null}});
                });

    memberRoute(site, "GET", P + "/dm-calls/incoming", notSignedIn(),
                [s, state](const SiteRequest &, qint64 me) {
                    state().expireCalls();
                    QJsonArray calls;
                    for (const State::Call &call : state().calls) {
                        // Lists what rings for the member as the one called; a caller finds the
                        // outgoing call under /dm-calls/active.
                        if (call.status == QLatin1String("ringing") && call.calleeId == me)
                            calls.append(state().callJson(*s, call));
                    }
                    return SiteReply::json(QJsonObject{{"calls", calls}});
                });

    memberRoute(site, "GET", P + "/dm-calls/(\\d+)", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    state().expireCalls();
                    const State::Call *call = state().call(r.captures.value(0).toLongLong());
                    // Finished calls are still answered, which is how a caller polling this route
                    // learns that the call was declined or ended.
                    if (!call || !takesPart(*call, me))
                        return callNotFound();
                    return SiteReply::json(QJsonObject{{"call", state().callJson(*s, *call)}});
                });

    memberRoute(
        site, "POST", P + "/dm-calls/(\\d+)/(answer|decline|hangup)", notSignedIn(),
        [s, state](const SiteRequest &r, qint64 me) {
            state().expireCalls();
            State::Call *call = state().call(r.captures.value(0).toLongLong());
            if (!call || !takesPart(*call, me))
                return callNotFound();
            const QString step = r.captures.value(1);
            const bool ringing = call->status == QLatin1String("ringing");
            // Either side may hang up. A ringing call becomes cancelled when the caller does it
            // and declined when the other side does; an active one becomes ended. A call already
            // over keeps its status and still answers success, so hanging up twice does no harm.
            if (step == QLatin1String("hangup")) {
                if (ringing)
                    call->status =
                        call->callerId == me ? QStringLiteral("cancelled") : QStringLiteral("declined");
                else if (call->status == QLatin1String("active"))
                    call->status = QStringLiteral("ended");
            } else {
                if (call->calleeId != me)
                    return siteError(403, "zvr_forbidden",
                                     QStringLiteral("Seul le membre appelé peut répondre."));
                // Answer and decline work on a ringing call only: a second answer, or one after
                // the caller cancelled, gets 409.
                if (!ringing)
                    return siteError(409, "zvr_call_over",
                                     QStringLiteral("Cet appel n’est plus en attente."));
                call->status =
                    step == QLatin1String("answer") ? QStringLiteral("active") : QStringLiteral("declined");
            }
            // Peers and waiting signals go with the room. Clients still sending heartbeats then
            // get the 409 of callRoom, since the call is no longer live.
            if (!isLive(*call))
                state().rooms.remove(QStringLiteral("call:%1").arg(call->id));
            return SiteReply::json(QJsonObject{{"success", true}, {"call", state().callJson(*s, *call)}});
        });
}
