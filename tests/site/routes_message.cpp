/*
 * Serves the messenger's channel messages: listing, posting, pinning, reacting, uploading media
 * and searching demo GIFs. A request finds its channel or message in the MessengerSiteState of the
 * site's store, checks the member's role on the server, changes the state and replies with the row
 * from messageRow. pin and react are shared by their own routes and by the action form of posting,
 * so both ways behave alike. The demo data is seeded before the routes are bound.
 */
#include "messenger_site_state.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QFile>
#include <QJsonArray>
#include <algorithm>

namespace {

using State = MessengerSiteState;

const QString &P = SiteRoutePrefix::kMessenger;

SiteReply channelNotFound() {
    return siteError(404, "zvr_channel_not_found", QStringLiteral("Salon introuvable."));
}
SiteReply messageNotFound() {
    return siteError(404, "zvr_message_not_found", QStringLiteral("Message introuvable."));
}

// Limit on the messages in one channel listing. The pinned messages are listed apart and are not
// limited by it.
constexpr int kRecentMessages = 50;

// The member's role on the channel's server, or "" when the channel is not theirs to read.
QString roleIn(State &state, const State::Channel &channel, qint64 userId) {
    // A channel whose server can't be found gives "" too, so callers refuse access in both cases
    // with one isEmpty test.
    const State::Server *server = state.server(channel.serverId);
    return server ? state.roleOf(*server, userId) : QString();
}

// Used both for the pin itself and for the can_pin flag of the listing, so what the client offers
// agrees with what the server accepts.
bool mayPin(const QString &role) {
    return role == QLatin1String("owner") || role == QLatin1String("admin");
}

// Goes through the whole store, so a pinned message too old for the recent listing is still found.
QJsonArray pinnedOf(StandInSite &site, State &state, qint64 channelId, qint64 viewer) {
    QJsonArray list;
    for (const State::Message &m : state.messages) {
        if (m.channelId == channelId && m.pinned)
            list.append(state.messageRow(site, m, viewer));
    }
    return list;
}

// Sets the pin to the given state rather than toggling it, so repeating a request changes nothing.
// The message must be the stored one, not a copy, or the change is lost. Outsiders get notMember;
// members without the right get a 403.
SiteReply pin(StandInSite &site, State &state, State::Message &message, qint64 me, bool pinned) {
    State::Channel *channel = state.channel(message.channelId);
    const QString role = channel ? roleIn(state, *channel, me) : QString();
    if (role.isEmpty())
        return notMember();
    if (!mayPin(role))
        return siteError(403, "zvr_forbidden",
                         QStringLiteral("Seuls les administrateurs peuvent épingler des messages."));
    // Has to precede the reply, whose row and pinned list are both built from the stored state.
    message.pinned = pinned;
    return SiteReply::json(QJsonObject{{"success", true},
                                       {"message_row", state.messageRow(site, message, me)},
                                       {"pinned_messages", pinnedOf(site, state, message.channelId, me)}});
}

// Toggles the member's reaction: the same emoji sent twice adds it and then takes it away. Any
// member who can read the channel may react; no pin right is needed.
SiteReply react(StandInSite &site, State &state, State::Message &message, qint64 me, const QString &emoji,
                const QString &key) {
    State::Channel *channel = state.channel(message.channelId);
    if (!channel || roleIn(state, *channel, me).isEmpty())
        return notMember();
    if (emoji.trimmed().isEmpty())
        return siteError(400, "zvr_invalid", QStringLiteral("Réaction invalide."));
    // Matched by emoji alone. The key is stored with the first reaction using that emoji, and a
    // different key sent later is ignored.
    auto it = std::find_if(message.reactions.begin(), message.reactions.end(),
                           [&](const State::Reaction &r) { return r.emoji == emoji; });
    // The end test must come first, since the other branches dereference the iterator.
    if (it == message.reactions.end()) {
        message.reactions.append(State::Reaction{emoji, key, {me}});
    } else if (it->userIds.contains(me)) {
        // With users [1, 2], member 1 reacting again leaves [2]; if member 2 then does the same,
        // the list is empty and the whole entry is erased. The iterator is not used after that, as
        // erasing invalidates it.
        it->userIds.removeAll(me);
        if (it->userIds.isEmpty())
            message.reactions.erase(it);
    } else {
        it->userIds.append(me);
    }
    return SiteReply::json(
        QJsonObject{{"success", true}, {"message_row", state.messageRow(site, message, me)}});
}

// One demo GIF: the search proxy's items point at small images the stand-in site serves itself.
struct DemoGif {
    // Serves as the item's id and as the file name. It must be made of the letters a to z, or the
    // demo GIF route's pattern won't match it.
    const char *slug;
    // Search words in lower case and without accents. The query is lowered before comparing but
    // keeps its accents, so "drôle" doesn't find "drole".
    const char *tags;
};
const DemoGif kDemoGifs[] = {
    {"bravo", "bravo applaudir clap gg victoire"},
    {"rire", "rire mdr lol drole"},
    {"chat", "chat mignon miaou"},
    {"mario", "mario nintendo jeu saut"},
    {"gg", "gg bien joue victoire"},
    {"triste", "triste pleurer snif"},
    {"danse", "danse fete joie"},
    {"manette", "manette jeu video gaming"},
};

// Served when a demo file can't be opened, so the route answers with a picture instead of an
// error.
const QByteArray kTinyGif =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");

// The demo GIFs are small animated pictures kept beside the stand-in's sources (Qt writes no GIF).
QByteArray demoGif(const QString &slug) {
    // The slug comes from the URL and goes into the path as it is; the route's [a-z]+ pattern
    // keeps slashes and dots out.
    QFile file(QStringLiteral(ZVR_SOURCE_DIR "/tests/site/media/klipy/") + slug + QStringLiteral(".gif"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : kTinyGif;
}

// Stores an uploaded file of a signed-in member.
SiteReply upload(StandInSite &site, const SiteRequest &r, const char *field, const QString &prefix) {
    // The form field differs by route: "video", "audio" or "image". A file under another name is
    // reported as not received.
    const SitePart *file = r.part(field);
    if (!file || file->fileName.isEmpty())
        return siteError(400, "zvr_no_file", QStringLiteral("Aucun fichier reçu."));
    if (file->data.isEmpty())
        return siteError(400, "zvr_empty_file", QStringLiteral("Fichier vide."));
    State &state = site.store<State>();
    // attachment_id is read from nextId right after this call, so nothing that moves the counter
    // may come in between.
    const QString url = state.storeUpload(r, prefix, *file);
    return SiteReply::json(QJsonObject{{"success", true}, {"attachment_id", state.nextId}, {"url", url}},
                           201);
}

} // namespace

void registerMessageRoutes(StandInSite &site) {
    seedMessengerDemo(site);
    StandInSite *s = &site;
    // The return type has to be spelled out: with plain deduction the lambda would return a copy
    // of the state, and changes made through it would be lost.
    auto state = [s]() -> State & { return s->store<State>(); };

    memberRoute(site, "GET", P + "/channels/(\\d+)/messages", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Channel *channel = state().channel(r.captures.value(0).toLongLong());
                    if (!channel)
                        return channelNotFound();
                    const QString role = roleIn(state(), *channel, me);
                    if (role.isEmpty())
                        return notMember();
                    // Pointers into the stored list, valid because this handler adds and removes
                    // no messages.
                    QList<const State::Message *> rows;
                    for (const State::Message &m : state().messages) {
                        if (m.channelId == channel->id)
                            rows.append(&m);
                    }
                    // New ids are handed out in increasing order, so sorting by id puts the newest
                    // last. This must happen before the cut below.
                    std::sort(rows.begin(), rows.end(), [](auto *a, auto *b) { return a->id < b->id; });
                    // Keeps the end of the list: with 120 messages, mid(70) leaves those at
                    // positions 70 to 119.
                    if (rows.size() > kRecentMessages)
                        rows = rows.mid(rows.size() - kRecentMessages);
                    QJsonArray messages;
                    for (const State::Message *m : rows)
                        messages.append(state().messageRow(*s, *m, me));
                    return SiteReply::json(
                        QJsonObject{{"messages", messages},
                                    {"pinned_messages", pinnedOf(*s, state(), channel->id, me)},
                                    {"can_pin", mayPin(role)}});
                });

    // Posting a message; sites without the pin and reaction routes also take those as actions here.
    memberRoute(
        site, "POST", P + "/channels/(\\d+)/messages", notSignedIn(),
        [s, state](const SiteRequest &r, qint64 me) {
            State::Channel *channel = state().channel(r.captures.value(0).toLongLong());
            if (!channel)
                return channelNotFound();
            if (roleIn(state(), *channel, me).isEmpty())
                return notMember();
            const QJsonObject body = jsonBody(r);
            const QString action = body.value("action").toString();
            if (!action.isEmpty()) {
                // A missing message_id reads as 0. A message from another channel gets the same
                // 404 as an unknown one, so an action stays within the channel of the URL.
                State::Message *message = state().message(body.value("message_id").toInteger());
                if (!message || message->channelId != channel->id)
                    return messageNotFound();
                if (action == QLatin1String("pin"))
                    return pin(*s, state(), *message, me, body.value("pinned").toBool());
                if (action == QLatin1String("react"))
                    return react(*s, state(), *message, me, body.value("emoji").toString(),
                                 body.value("key").toString());
                return siteError(400, "zvr_invalid", QStringLiteral("Action inconnue."));
            }
            // Checked after the actions, so it limits new messages and not pins or reactions.
            if (channel->type != QLatin1String("text"))
                return siteError(400, "zvr_invalid", QStringLiteral("Ce salon n’accepte pas de messages."));
            State::Message message;
            message.channelId = channel->id;
            message.userId = me;
            message.content = body.value("content").toString();
            message.gifUrl = body.value("gif_url").toString();
            message.imageUrl = body.value("image_url").toString();
            message.audioUrl = body.value("audio_url").toString();
            message.videoFileUrl = body.value("video_file_url").toString();
            // One of the five contents is enough; text made of spaces doesn't count.
            if (message.content.trimmed().isEmpty() && message.gifUrl.isEmpty() &&
                message.imageUrl.isEmpty() && message.audioUrl.isEmpty() && message.videoFileUrl.isEmpty())
                return siteError(400, "zvr_invalid", QStringLiteral("Message vide."));
            // Incremented before use: nextId holds the last id given out, so 41 yields 42. Refused
            // messages return earlier and use no id.
            message.id = ++state().nextId;
            message.createdAt = siteNow();
            state().messages.append(message);
            return SiteReply::json(
                QJsonObject{{"success", true}, {"message_row", state().messageRow(*s, message, me)}}, 201);
        });

    memberRoute(site, "POST", P + "/messages/(\\d+)/pin", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Message *message = state().message(r.captures.value(0).toLongLong());
                    if (!message)
                        return messageNotFound();
                    // A body without "pinned" reads as false and so unpins the message.
                    return pin(*s, state(), *message, me, jsonBody(r).value("pinned").toBool());
                });

    memberRoute(site, "POST", P + "/messages/(\\d+)/reactions", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Message *message = state().message(r.captures.value(0).toLongLong());
                    if (!message)
                        return messageNotFound();
                    const QJsonObject body = jsonBody(r);
                    return react(*s, state(), *message, me, body.value("emoji").toString(),
                                 body.value("key").toString());
                });

    // One handler for both kinds of recording; the second capture chooses the form field and the
    // name prefix. The channel serves to check access and is not recorded with the file.
    memberRoute(site, "POST", P + "/channels/(\\d+)/(video|audio)", notSignedIn(),
                [s, state](const SiteRequest &r, qint64 me) {
                    State::Channel *channel = state().channel(r.captures.value(0).toLongLong());
                    if (!channel)
                        return channelNotFound();
                    if (roleIn(state(), *channel, me).isEmpty())
                        return notMember();
                    const bool video = r.captures.value(1) == QLatin1String("video");
                    return upload(*s, r, video ? "video" : "audio",
                                  video ? QStringLiteral("clip") : QStringLiteral("voice"));
                });

    // Images are not tied to a channel, so being signed in is enough here.
    memberRoute(
        site, "POST", SiteRoutePrefix::kCommunity + QStringLiteral("/upload-media"), notSignedIn(),
        [s](const SiteRequest &r, qint64) { return upload(*s, r, "image", QStringLiteral("image")); });

    memberRoute(site, "GET", SiteRoutePrefix::kMember + QStringLiteral("/klipy/search"), notSignedIn(),
                [s](const SiteRequest &r, qint64) {
                    const QString q = r.queryValue("q").trimmed().toLower();
                    // A missing or invalid limit reads as 0 and is raised to 1; 200 is lowered to
                    // 50.
                    const int limit = std::clamp(r.queryValue("limit").toInt(), 1, 50);
                    QJsonArray items;
                    for (const DemoGif &gif : kDemoGifs) {
                        if (items.size() >= limit)
                            break;
                        // Matches part of the tag text, not whole words: "gg" finds bravo and gg,
                        // or just bravo with a limit of 1. An empty query matches each GIF.
                        if (!q.isEmpty() && !QString::fromLatin1(gif.tags).contains(q))
                            continue;
                        // These links must fit the pattern of the demo GIF route at the end.
                        const QString base = requestOrigin(r) +
                                             QStringLiteral("/wp-content/uploads/zvr-demo/") +
                                             QLatin1String(gif.slug);
                        items.append(QJsonObject{{"id", QLatin1String(gif.slug)},
                                                 {"url", base + QStringLiteral(".gif")},
                                                 {"preview_url", base + QStringLiteral("-apercu.gif")}});
                    }
                    return SiteReply::json(QJsonObject{{"items", items}});
                });

    site.route("GET", QStringLiteral("/wp-content/uploads/zvr/([^/]+)"), [state](const SiteRequest &r) {
        // constFind leaves the uploads unchanged when the name is unknown, where the [] operator
        // would add an empty entry.
        const auto it = state().uploads.constFind(r.captures.value(0));
        if (it == state().uploads.constEnd())
            return SiteReply::html("<h1>404</h1>", 404);
        return SiteReply::text(it->data,
                               it->contentType.isEmpty() ? "application/octet-stream" : it->contentType);
    });

    // The preview suffix is optional and not captured, so "bravo.gif" and "bravo-apercu.gif" both
    // give the slug "bravo" and the same picture. Neither this route nor the upload route above
    // needs a signed-in member.
    site.route(
        "GET", QStringLiteral("/wp-content/uploads/zvr-demo/([a-z]+)(?:-apercu)?\\.gif"),
        [](const SiteRequest &r) { return SiteReply::text(demoGif(r.captures.value(0)), "image/gif"); });
}
