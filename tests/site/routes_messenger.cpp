/*
 * Answers the messenger's HTTP calls with JSON, reading and changing one State object held in the
 * site's store. Registration seeds the demo data, then binds a handler to each path; the handlers
 * receive the caller's id as me. A typical handler looks up the server or channel, asks roleOf for
 * the caller's role, checks the body, changes the state in place and replies with the fresh JSON.
 * An empty role means the caller is not a member, and the permission checks rest on that. Pointers
 * from the lookups are used within one request and not kept.
 */
#include "messenger_site_state.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using State = MessengerSiteState;

const QString &P = SiteRoutePrefix::kMessenger;

SiteReply serverNotFound() {
    return siteError(404, "zvr_server_not_found", QStringLiteral("Serveur introuvable."));
}
SiteReply notManager() {
    return siteError(403, "zvr_forbidden", QStringLiteral("Action réservée aux administrateurs du serveur."));
}

// Non-members have an empty role, so this is false for them too and callers need no separate
// membership check before refusing with notManager.
bool manages(const QString &role) {
    return role == QLatin1String("owner") || role == QLatin1String("admin");
}

// The routes capture digits only, so the conversion fails just when the number is too big for 64
// bits. It then gives 0, and the id lookup that follows decides the outcome.
qint64 capture(const SiteRequest &request, int index) {
    return request.captures.value(index).toLongLong();
}

// Channels of all servers share one flat list, so a server's channels are picked out by serverId
// and keep the order in which they were added.
QJsonArray channelsOf(State &state, qint64 serverId) {
    QJsonArray list;
    for (const State::Channel &c : state.channels) {
        if (c.serverId == serverId)
            list.append(state.channelJson(c));
    }
    return list;
}

QJsonArray membersOf(StandInSite &site, State &state, const State::Server &server) {
    QJsonArray list;
    for (const State::Member &m : server.members)
        list.append(state.memberJson(site, m));
    return list;
}

// Sums the peers of the server's voice rooms. The room key "channel:<id>" must stay the same as
// the one in the voice-presence route, or the directory count and the peer lists would describe
// different rooms.
int voiceOnline(State &state, qint64 serverId) {
    int count = 0;
    for (const State::Channel &c : state.channels) {
        if (c.serverId == serverId && c.type == QLatin1String("voice"))
            count += state.room(QStringLiteral("channel:%1").arg(c.id)).peers.size();
    }
    return count;
}

QString newInviteCode() {
    // The 57 characters leave out I, O, l, 0 and 1, which are easily misread. They are letters and
    // digits only, because inviteCodeFrom drops or stops at anything else.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString code;
    // sizeof counts the terminating zero, so 58 - 1 gives bounded(57), an index from 0 to 56 that
    // never picks the terminator.
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return code;
}

// The site takes what the member typed: a link or a bare code.
QString inviteCodeFrom(const QString &typed) {
    // Ignoring case helps with the prefix only; the captured code keeps the case that was typed,
    // and liveInvite compares it exactly. The capture ends at the first character that is not a
    // letter or digit, so "messenger/invite/Ab3dEf7h?x=1" gives "Ab3dEf7h".
    static const QRegularExpression link(
        QStringLiteral("(?:messenger/invite/|zentrovia://invite/)([A-Za-z0-9]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString input = typed.trimmed();
    const auto match = link.match(input);
    if (match.hasMatch())
        return match.captured(1);
    // Without a link, whatever is not an ASCII letter or digit is dropped: "Ab3d-Ef7h" becomes
    // "Ab3dEf7h". Input with nothing usable gives an empty code.
    QString code;
    for (const QChar c : input) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            code += c;
    }
    return code;
}

// Returns the invite only while it can still be used, and null for an unknown, expired or used-up
// code alike. The pointer aims into state.invites, so it must not be used after that list has
// grown.
State::Invite *liveInvite(State &state, const QString &code) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (State::Invite &invite : state.invites) {
        if (invite.code != code)
            continue;
        // Zero means no expiry. The invite is still good in the very millisecond it expires.
        if (invite.expiresAtMs > 0 && now > invite.expiresAtMs)
            return nullptr;
        // Zero means unlimited. With maxUses 2, uses of 0 and 1 pass and 2 is refused.
        if (invite.maxUses > 0 && invite.uses >= invite.maxUses)
            return nullptr;
        return &invite;
    }
    return nullptr;
}

// Applies a partial edit: a key missing from the body leaves its field as it was. The name is
// checked before anything is written, so a 400 reply leaves the channel unchanged.
SiteReply saveChannel(State &state, State::Channel &channel, const QJsonObject &body) {
    if (body.contains("name")) {
        const QString name = body.value("name").toString().trimmed();
        if (name.isEmpty())
            return siteError(400, "zvr_invalid", QStringLiteral("Le nom du salon est obligatoire."));
        channel.name = name;
    }
    if (body.contains("icon"))
        channel.icon = body.value("icon").toString().trimmed();
    // The limit is ignored on text channels, so the type must be set before this runs. Values are
    // pulled into range: 120 becomes 99, while -5 or a non-number becomes 0.
    if (body.contains("user_limit") && channel.type == QLatin1String("voice"))
        channel.userLimit = std::clamp(body.value("user_limit").toInt(), 0, 99);
    return SiteReply::json(QJsonObject{{"success", true}, {"channel", state.channelJson(channel)}});
}

} // namespace

// The handlers outlive this call, so they copy the site pointer and the small helper lambdas
// instead of referring to locals. The site itself must live as long as its routes can be called.
void registerMessengerRoutes(StandInSite &site) {
    seedMessengerDemo(site);
    StandInSite *s = &site;
    // Fetches the state anew at each use. Handlers mix pointers from one call with later calls,
    // which relies on the store handing back the same object.
    auto state = [s]() -> State & { return s->store<State>(); };

    // ---- servers ----
    memberRoute(site, "GET", P + "/servers", notSignedIn(), [s, state](const SiteRequest &, qint64 me) {
        QJsonArray list;
        // Only servers where the caller has a role are listed; public ones they have not joined
        // appear in the directory instead.
        for (const State::Server &server : state().servers) {
            if (!state().roleOf(server, me).isEmpty())
                list.append(state().serverJson(server));
        }
        return SiteReply::json(QJsonObject{{"servers", list}});
    });

    memberRoute(site, "POST", P + "/servers", notSignedIn(), [s, state](const SiteRequest &r, qint64 me) {
        const QJsonObject body = jsonBody(r);
        const QString name = body.value("name").toString().trimmed();
        if (name.isEmpty())
            return siteError(400, "zvr_invalid", QStringLiteral("Le nom du serveur est obligatoire."));
        State &st = state();
        // Servers and channels draw ids from the same counter. If nextId is 10, the server gets
        // 11, the text channel 12 and the voice channel 13. The creator becomes owner here, a role
        // the member route below refuses to hand out.
        State::Server server{++st.nextId, name, {}, {}, body.value("is_public").toBool(), {{me, "owner"}}};
        st.servers.append(server);
        st.channels.append(State::Channel{++st.nextId, server.id, QStringLiteral("général"), "text", "", 0});
        st.channels.append(
            State::Channel{++st.nextId, server.id, QStringLiteral("Salon vocal"), "voice", "", 0});
        return SiteReply::json(QJsonObject{{"success", true}, {"server", st.serverJson(server)}}, 201);
    });

    memberRoute(site, "GET", P + "/servers/(\\d+)", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Server *server = state().server(capture(r, 0));
                    if (!server)
                        return serverNotFound();
                    const QString role = state().roleOf(*server, me);
                    if (role.isEmpty())
                        return notMember();
                    return SiteReply::json(QJsonObject{{"server", state().serverJson(*server)},
                                                       {"channels", channelsOf(state(), server->id)},
                                                       {"role", role}});
                });

    memberRoute(
        site, "POST", P + "/servers/(\\d+)", notSignedIn(), [s, state](const SiteRequest &r, qint64 me) {
            State::Server *server = state().server(capture(r, 0));
            if (!server)
                return serverNotFound();
            if (!manages(state().roleOf(*server, me)))
                return notManager();
            const QJsonObject body = jsonBody(r);
            // Each key is optional, but a name that is sent must not be blank. This check comes
            // first so that a refused request changes none of the other settings.
            if (body.contains("name")) {
                const QString name = body.value("name").toString().trimmed();
                if (name.isEmpty())
                    return siteError(400, "zvr_invalid",
                                     QStringLiteral("Le nom du serveur est obligatoire."));
                server->name = name;
            }
            if (body.contains("is_public"))
                server->isPublic = body.value("is_public").toBool();
            // The clear flags empty the stored URL; setting a new picture goes through the media
            // route.
            if (body.value("clear_icon").toBool())
                server->iconUrl.clear();
            if (body.value("clear_banner").toBool())
                server->bannerUrl.clear();
            return SiteReply::json(QJsonObject{{"success", true}, {"server", state().serverJson(*server)}});
        });

    memberRoute(
        site, "POST", P + "/servers/(\\d+)/media", notSignedIn(),
        [s, state](const SiteRequest &r, qint64 me) {
            State::Server *server = state().server(capture(r, 0));
            if (!server)
                return serverNotFound();
            if (!manages(state().roleOf(*server, me)))
                return notManager();
            // The checks run from a missing part to an empty one to a wrong type, so each failure
            // gets its own code, and nothing is stored until all have passed.
            const SitePart *image = r.part("image");
            if (!image || image->fileName.isEmpty())
                return siteError(400, "zvr_no_file", QStringLiteral("Aucune image reçue."));
            if (image->data.isEmpty())
                return siteError(400, "zvr_empty_file", QStringLiteral("Image vide."));
            if (!image->contentType.startsWith("image/"))
                return siteError(415, "zvr_bad_type", QStringLiteral("Format d’image non pris en charge."));
            // Any kind other than "banner", including a missing one, is treated as the icon.
            const bool banner = r.formValue("kind") == QLatin1String("banner");
            const QString url = state().storeUpload(r, banner ? "server-banner" : "server-icon", *image);
            (banner ? server->bannerUrl : server->iconUrl) = url;
            return SiteReply::json(
                QJsonObject{{"success", true}, {"url", url}, {"server", state().serverJson(*server)}});
        });

    // ---- members ----
    memberRoute(site, "GET", P + "/servers/(\\d+)/members", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Server *server = state().server(capture(r, 0));
                    if (!server)
                        return serverNotFound();
                    const QString role = state().roleOf(*server, me);
                    if (role.isEmpty())
                        return notMember();
                    // The caller's own role goes along with the list, so the client need not
                    // search it for itself.
                    return SiteReply::json(
                        QJsonObject{{"members", membersOf(*s, state(), *server)}, {"my_role", role}});
                });

    // An owner acts on admins and members, an admin on members only, nobody on the owner.
    auto mayActOn = [](const QString &actor, const QString &target) {
        // An empty target is someone outside the server. The rule compares roles only, so it
        // applies to oneself as well: an admin acting on their own entry is refused, since admin
        // may not act on admin.
        if (target == QLatin1String("owner") || target.isEmpty())
            return false;
        if (actor == QLatin1String("owner"))
            return true;
        return actor == QLatin1String("admin") && target == QLatin1String("member");
    };

    memberRoute(site, "POST", P + "/servers/(\\d+)/members/(\\d+)", notSignedIn(),
                [s, state, mayActOn](const SiteRequest &r, qint64 me) {
                    State::Server *server = state().server(capture(r, 0));
                    if (!server)
                        return serverNotFound();
                    const qint64 target = capture(r, 1);
                    const QString role = jsonBody(r).value("role").toString();
                    // Accepting just these two roles keeps a server from gaining a second owner
                    // through this route.
                    if (role != QLatin1String("admin") && role != QLatin1String("member"))
                        return siteError(400, "zvr_invalid", QStringLiteral("Rôle invalide."));
                    if (state().roleOf(*server, target).isEmpty())
                        return siteError(404, "zvr_member_not_found", QStringLiteral("Membre introuvable."));
                    // Both roles are read from the stored members, before the change. The
                    // requested role plays no part, so an admin may promote a member to admin but
                    // cannot undo it afterwards.
                    if (!mayActOn(state().roleOf(*server, me), state().roleOf(*server, target)))
                        return notManager();
                    for (State::Member &m : server->members) {
                        if (m.userId == target)
                            m.role = role;
                    }
                    return SiteReply::json(
                        QJsonObject{{"success", true}, {"members", membersOf(*s, state(), *server)}});
                });

    memberRoute(site, "DELETE", P + "/servers/(\\d+)/members/(\\d+)", notSignedIn(),
                [s, state, mayActOn](const SiteRequest &r, qint64 me) {
                    State::Server *server = state().server(capture(r, 0));
                    if (!server)
                        return serverNotFound();
                    const qint64 target = capture(r, 1);
                    if (state().roleOf(*server, target).isEmpty())
                        return siteError(404, "zvr_member_not_found", QStringLiteral("Membre introuvable."));
                    if (!mayActOn(state().roleOf(*server, me), state().roleOf(*server, target)))
                        return notManager();
                    // The permission check has to come before this, as the target's role is gone
                    // once the entry is removed.
                    server->members.removeIf([target](const State::Member &m) { return m.userId == target; });
                    return SiteReply::json(
                        QJsonObject{{"success", true}, {"members", membersOf(*s, state(), *server)}});
                });

    // ---- channels ----
    // Also the older plugin's way of editing a channel: a body with `channel_id` edits that channel.
    memberRoute(
        site, "POST", P + "/servers/(\\d+)/channels", notSignedIn(),
        [s, state](const SiteRequest &r, qint64 me) {
            State::Server *server = state().server(capture(r, 0));
            if (!server)
                return serverNotFound();
            if (!manages(state().roleOf(*server, me)))
                return notManager();
            const QJsonObject body = jsonBody(r);
            if (body.contains("channel_id")) {
                State::Channel *channel = state().channel(body.value("channel_id").toInteger());
                // The caller's rights were checked against the server in the path, so a channel
                // belonging to another server is reported as not found; otherwise a manager of one
                // server could edit the channels of another.
                if (!channel || channel->serverId != server->id)
                    return siteError(404, "zvr_channel_not_found", QStringLiteral("Salon introuvable."));
                return saveChannel(state(), *channel, body);
            }
            const QString type = body.value("type").toString();
            if (type != QLatin1String("text") && type != QLatin1String("voice"))
                return siteError(400, "zvr_invalid", QStringLiteral("Type de salon invalide."));
            State &st = state();
            // Only the id, server and type are set here; saveChannel fills in the rest from the
            // body.
            State::Channel channel{++st.nextId, server->id, {}, type, {}, 0};
            // Checked before the append because saveChannel would refuse a blank name only after
            // the channel was already in the list, leaving a nameless one behind.
            if (body.value("name").toString().trimmed().isEmpty())
                return siteError(400, "zvr_invalid", QStringLiteral("Le nom du salon est obligatoire."));
            st.channels.append(channel);
            // The append stored a copy, so the edit must go to the list's last element and not to
            // the local variable.
            SiteReply reply = saveChannel(st, st.channels.last(), body);
            // saveChannel answers as for an edit; a creation reports 201. It cannot have failed
            // here, as the name was checked above.
            reply.status = 201;
            return reply;
        });

    memberRoute(site, "POST", P + "/channels/(\\d+)", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Channel *channel = state().channel(capture(r, 0));
                    if (!channel)
                        return siteError(404, "zvr_channel_not_found", QStringLiteral("Salon introuvable."));
                    // The path names no server, so the one whose roles count is found through the
                    // channel.
                    State::Server *server = state().server(channel->serverId);
                    if (!server || !manages(state().roleOf(*server, me)))
                        return notManager();
                    return saveChannel(state(), *channel, jsonBody(r));
                });

    // ---- directory ----
    memberRoute(site, "GET", P + "/directory", notSignedIn(), [s, state](const SiteRequest &r, qint64 me) {
        const QString q = r.queryValue("q").trimmed();
        const bool includeJoined = r.queryValue("include_joined") == QLatin1String("1");
        QJsonArray list;
        for (const State::Server &server : state().servers) {
            const bool joined = !state().roleOf(server, me).isEmpty();
            // Private servers stay out even for their members and even with include_joined=1. That
            // flag only brings back public servers the caller already belongs to.
            if (!server.isPublic || (joined && !includeJoined))
                continue;
            // An empty search matches everything; otherwise the text may occur anywhere in the
            // name, in any case.
            if (!q.isEmpty() && !server.name.contains(q, Qt::CaseInsensitive))
                continue;
            QJsonObject entry = state().serverJson(server);
            entry.insert("voice_online", voiceOnline(state(), server.id));
            entry.insert("joined", joined);
            list.append(entry);
        }
        return SiteReply::json(QJsonObject{{"servers", list}});
    });

    memberRoute(
        site, "POST", P + "/servers/(\\d+)/join", notSignedIn(), [s, state](const SiteRequest &r, qint64 me) {
            State::Server *server = state().server(capture(r, 0));
            if (!server)
                return serverNotFound();
            // Joining again succeeds without adding a second entry, and an existing member of a
            // private server is not turned away.
            if (state().roleOf(*server, me).isEmpty()) {
                if (!server->isPublic)
                    return siteError(403, "zvr_private",
                                     QStringLiteral("Ce serveur est privé : il faut une invitation."));
                server->members.append({me, "member"});
            }
            return SiteReply::json(QJsonObject{{"success", true}, {"server", state().serverJson(*server)}});
        });

    // ---- invites ----
    memberRoute(site, "POST", P + "/servers/(\\d+)/invites", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Server *server = state().server(capture(r, 0));
                    if (!server)
                        return serverNotFound();
                    // Any member may create an invite, not just the owner and admins.
                    if (state().roleOf(*server, me).isEmpty())
                        return notMember();
                    const QJsonObject body = jsonBody(r);
                    // A negative or missing max_uses becomes 0, which liveInvite reads as
                    // unlimited. The last two zeros are the start values for an invite without
                    // expiry and without uses.
                    State::Invite invite{
                        newInviteCode(), server->id, me, std::max(0, body.value("max_uses").toInt()), 0, 0};
                    const qint64 expiresIn = body.value("expires_in").toInteger();
                    // expires_in is in seconds and the stored time in milliseconds, so 3600 adds
                    // 3,600,000. Zero or less leaves expiresAtMs at 0, meaning no expiry.
                    if (expiresIn > 0)
                        invite.expiresAtMs = QDateTime::currentMSecsSinceEpoch() + expiresIn * 1000;
                    state().invites.append(invite);
                    // This path must keep matching the pattern in inviteCodeFrom, or a pasted link
                    // would be read as a bare code.
                    const QString url = requestOrigin(r) + QStringLiteral("/messenger/invite/") + invite.code;
                    return SiteReply::json(QJsonObject{{"success", true},
                                                       {"invite", QJsonObject{{"code", invite.code},
                                                                              {"url", url},
                                                                              {"server_id", server->id},
                                                                              {"max_uses", invite.maxUses},
                                                                              {"expires_in", expiresIn}}}},
                                           201);
                });

    memberRoute(site, "GET", P + "/invites/([^/]+)", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    // A preview: it needs no membership and does not count as a use. The code is
                    // taken from the path as it stands, without the clean-up done for typed input.
                    State::Invite *invite = liveInvite(state(), r.captures.value(0));
                    State::Server *server = invite ? state().server(invite->serverId) : nullptr;
                    if (!server)
                        return siteError(404, "zvr_invite_not_found",
                                         QStringLiteral("Invitation introuvable ou expirée."));
                    return SiteReply::json(QJsonObject{{"invite", QJsonObject{{"code", invite->code}}},
                                                       {"server", state().serverJson(*server)},
                                                       {"joined", !state().roleOf(*server, me).isEmpty()}});
                });

    memberRoute(
        site, "POST", P + "/invites/join", notSignedIn(), [s, state](const SiteRequest &r, qint64 me) {
            // The invite is checked before membership, so a used-up or expired code gives 404 even
            // to someone already in the server.
            State::Invite *invite = liveInvite(state(), inviteCodeFrom(jsonBody(r).value("code").toString()));
            State::Server *server = invite ? state().server(invite->serverId) : nullptr;
            if (!server)
                return siteError(404, "zvr_invite_not_found",
                                 QStringLiteral("Invitation introuvable ou expirée."));
            // Being public is not required here, since the invite itself grants entry. A use is
            // counted only when someone is really added, so opening the same invite twice costs
            // one use.
            if (state().roleOf(*server, me).isEmpty()) {
                server->members.append({me, "member"});
                ++invite->uses;
            }
            return SiteReply::json(QJsonObject{{"success", true}, {"server", state().serverJson(*server)}});
        });

    // ---- presence ----
    memberRoute(site, "GET", P + "/me/presence", notSignedIn(), [s, state](const SiteRequest &, qint64 me) {
        // The default is only reported, not stored.
        return SiteReply::json(QJsonObject{{"status", state().presence.value(me, QStringLiteral("online"))}});
    });

    memberRoute(site, "POST", P + "/me/presence", notSignedIn(), [s, state](const SiteRequest &r, qint64 me) {
        const QJsonObject body = jsonBody(r);
        if (body.contains("status")) {
            static const QStringList choices{"online", "idle", "dnd", "invisible"};
            const QString status = body.value("status").toString();
            if (!choices.contains(status))
                return siteError(400, "zvr_invalid", QStringLiteral("Statut inconnu."));
            // Reached only with a listed status, so an unknown one leaves the earlier value in
            // place.
            state().presence.insert(me, status);
        } else if (!state().presence.contains(me)) {
            // A body without a status never overwrites a chosen one. It stores "online" on first
            // contact, so the reply below always has a value to return.
            state().presence.insert(me, QStringLiteral("online"));
        }
        return SiteReply::json(QJsonObject{{"success", true}, {"status", state().presence.value(me)}});
    });

    memberRoute(site, "GET", P + "/servers/(\\d+)/voice-presence", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Server *server = state().server(capture(r, 0));
                    if (!server)
                        return serverNotFound();
                    if (state().roleOf(*server, me).isEmpty())
                        return notMember();
                    QJsonObject channels;
                    // Voice channels are keyed by their id as text, because JSON object keys are
                    // strings. Each one gets an entry, whether or not anyone is in it.
                    for (const State::Channel &c : state().channels) {
                        if (c.serverId == server->id && c.type == QLatin1String("voice"))
                            channels.insert(QString::number(c.id),
                                            state().peersJson(*s, QStringLiteral("channel:%1").arg(c.id)));
                    }
                    return SiteReply::json(QJsonObject{{"channels", channels}});
                });
}
