// Messenger servers, channels, members, directory, invites, presence and voice occupancy.

#include "services/site_route_prefixes.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/background_work.h"
#include "utils/multipart_form.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

using SiteRoutePrefix::kMessenger;

QString id(qint64 value) {
    return QString::number(value);
}

// The path helpers build on one another, so a change to a parent route moves the routes under it:
// serverMemberPath(12, 7) gives the messenger prefix followed by "/servers/12/members/7". They
// return paths without the origin, which siteUri puts in front.
QString serversPath() {
    return kMessenger + QStringLiteral("/servers");
}
QString serverPath(qint64 serverId) {
    return serversPath() + QLatin1Char('/') + id(serverId);
}
QString serverMembersPath(qint64 serverId) {
    return serverPath(serverId) + QStringLiteral("/members");
}
QString serverMemberPath(qint64 serverId, qint64 userId) {
    return serverMembersPath(serverId) + QLatin1Char('/') + id(userId);
}
QString serverChannelsPath(qint64 serverId) {
    return serverPath(serverId) + QStringLiteral("/channels");
}
QString serverMediaPath(qint64 serverId) {
    return serverPath(serverId) + QStringLiteral("/media");
}
QString serverInvitesPath(qint64 serverId) {
    return serverPath(serverId) + QStringLiteral("/invites");
}
QString serverJoinPath(qint64 serverId) {
    return serverPath(serverId) + QStringLiteral("/join");
}
QString serverVoicePresencePath(qint64 serverId) {
    return serverPath(serverId) + QStringLiteral("/voice-presence");
}
QString channelPath(qint64 channelId) {
    return kMessenger + QStringLiteral("/channels/") + id(channelId);
}
QString directoryPath() {
    return kMessenger + QStringLiteral("/directory");
}
// The code goes into the path as it stands, with no escaping here. fetchMessengerInvite passes
// only what parseMessengerInviteCode kept, so no slash or question mark can change the route.
QString invitePath(const QString &code) {
    return kMessenger + QStringLiteral("/invites/") + code;
}
QString inviteJoinPath() {
    return kMessenger + QStringLiteral("/invites/join");
}
QString myPresencePath() {
    return kMessenger + QStringLiteral("/me/presence");
}

// The records of the objects under `servers`; a missing or wrong-shaped list is an empty one, but an
// entry of the wrong shape means the reply cannot be trusted at all.
template <typename Record> QList<Record> serverList(const QJsonObject &reply, const QString &formatError) {
    QList<Record> servers;
    const QJsonValue list = reply.value(QStringLiteral("servers"));
    if (!list.isArray())
        return servers;
    const QJsonArray entries = list.toArray();
    servers.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            throw AppError(formatError);
        servers.append(Record::fromJson(entry.toObject()));
    }
    return servers;
}

// The record of the object a reply holds under `key`; none when it holds no object there.
template <typename Record> std::optional<Record> objectOf(const QJsonObject &reply, const QString &key) {
    // Returning none lets a caller tell a request that succeeded without a record from a record
    // whose fields are all defaults, which reading an empty object could not do.
    const QJsonValue value = reply.value(key);
    if (!value.isObject())
        return std::nullopt;
    return Record::fromJson(value.toObject());
}

// An absent status and an explicit null both come back as none. Any other value is turned into
// text, whatever its JSON type.
std::optional<QString> statusOf(const QJsonObject &reply) {
    const QJsonValue status = reply.value(QStringLiteral("status"));
    if (status.isUndefined() || status.isNull())
        return std::nullopt;
    return Json::textOf(status);
}

// The second test for a missing route, after isMissingRoute, which only accepts the exact error
// code. This one searches the displayed text in lower case, so "Aucune route ne correspond" and
// "No route was found" both count.
bool mentionsMissingRoute(const QString &printedError) {
    const QString lower = printedError.toLower();
    return lower.contains(QLatin1String("aucune route")) || lower.contains(QLatin1String("no route")) ||
           lower.contains(QLatin1String("rest_no_route"));
}

} // namespace

// The site decides how long these lists are: thousands of servers, channels or members are tens of
// milliseconds of decoding and reading, done on a worker so that the window's thread only takes the
// records. (The futures are named: GCC 12 destroys a temporary of a co_await expression twice.)

QCoro::Task<QList<MessengerServer>> WpApiService::fetchMessengerServers() const {
    const HttpReply reply = co_await getReply(siteUri(serversPath()));
    // getReply hands back any status, unlike getJson, so it has to be judged here before the body
    // is read as a list. A refusal's JSON is an object too, and without this check it would pass
    // for an empty list of servers.
    if (reply.status != 200)
        throw replyFailure(reply);
    // The reply is captured by value, so the worker reads its own copy and depends on nothing in
    // this coroutine's frame.
    const QFuture<QList<MessengerServer>> reading = BackgroundWork::run([reply] {
        const QString formatError = QStringLiteral("Format serveurs Messenger invalide.");
        return serverList<MessengerServer>(Json::requireObject(decodeReply(reply), formatError), formatError);
    });
    co_return co_await reading;
}

QCoro::Task<MessengerServerDetail> WpApiService::fetchMessengerServer(qint64 serverId) const {
    const HttpReply reply = co_await getReply(siteUri(serverPath(serverId)));
    if (reply.status != 200)
        throw replyFailure(reply);
    const QFuture<MessengerServerDetail> reading = BackgroundWork::run([reply] {
        return MessengerServerDetail::fromJson(
            Json::requireObject(decodeReply(reply), QStringLiteral("Format serveur Messenger invalide.")));
    });
    co_return co_await reading;
}

QCoro::Task<MessengerServer> WpApiService::createMessengerServer(QString name, bool isPublic) const {
    OrderedJsonObject body{{QStringLiteral("name"), name}, {QStringLiteral("is_public"), isPublic}};
    const QJsonObject reply = co_await postJson(siteUri(serversPath()), std::move(body));
    // A success without a "server" object is not an error here: toObject() gives an empty object,
    // and the record is read from that.
    co_return MessengerServer::fromJson(reply.value(QStringLiteral("server")).toObject());
}

QCoro::Task<std::optional<MessengerServerSettings>>
WpApiService::updateMessengerServer(qint64 serverId, MessengerServerChanges changes) const {
    // Only what changes is sent. The optionals are tested for presence, not for their value, so
    // isPublic holding false still sends "is_public": false, while an unset one leaves the key
    // out. The two clear flags are plain switches: false sends nothing. With no change at all the
    // request still goes out, with an empty body.
    OrderedJsonObject body;
    if (changes.name)
        body.insert(QStringLiteral("name"), *changes.name);
    if (changes.isPublic)
        body.insert(QStringLiteral("is_public"), *changes.isPublic);
    if (changes.clearIcon)
        body.insert(QStringLiteral("clear_icon"), true);
    if (changes.clearBanner)
        body.insert(QStringLiteral("clear_banner"), true);
    const QJsonObject reply = co_await postJson(siteUri(serverPath(serverId)), std::move(body));
    co_return objectOf<MessengerServerSettings>(reply, QStringLiteral("server"));
}

QCoro::Task<UploadedServerMedia> WpApiService::uploadMessengerServerMedia(qint64 serverId, QString kind,
                                                                          QString filePath) const {
    const QString extension = imageExtension(filePath);
    // JPEG is the starting value because imageExtension answers "jpg" for every name it does not
    // recognise. A new format has to be added both there and here, or it would be sent as JPEG.
    QByteArray contentType = "image/jpeg";
    if (extension == QLatin1String("png"))
        contentType = "image/png";
    else if (extension == QLatin1String("gif"))
        contentType = "image/gif";
    else if (extension == QLatin1String("webp"))
        contentType = "image/webp";

    // Any kind other than "banner" is sent to the site as "icon".
    const QList<std::pair<QByteArray, QString>> fields{
        {"kind", kind == QLatin1String("banner") ? QStringLiteral("banner") : QStringLiteral("icon")}};
    // postUpload returns the raw reply, so the status and the body are judged below rather than by
    // judgeJsonReply. The uploaded file gets a name built from the kind and the extension, not the
    // member's own: "banner" with "Photo.PNG" is sent as "messenger-banner.png".
    const HttpReply reply =
        co_await postUpload(siteUri(serverMediaPath(serverId)), UploadRules::Kind::Image, filePath, fields,
                            "image", QStringLiteral("messenger-%1.%2").arg(kind, extension), contentType);

    const QString text = QString::fromUtf8(reply.body);
    QJsonValue decoded;
    if (!text.trimmed().isEmpty()) {
        try {
            decoded = Json::decode(text.toUtf8());
        } catch (const AppError &) {
            // A body that is not JSON is not yet a failure, since the status decides that below. A
            // null value turns into an empty object when the upload succeeded.
            decoded = QJsonValue();
        }
    }
    // A success that is no object names neither an address nor a server.
    if (reply.status >= 200 && reply.status <= 299)
        co_return UploadedServerMedia::fromJson(decoded.toObject());
    // With no body there are no words of the site to show, so the message carries the status
    // alone: an empty 502 reads "Upload impossible (502).". Any other failure goes to
    // replyFailure, which decodes the body again by itself.
    if (text.trimmed().isEmpty())
        throw AppError(QStringLiteral("Upload impossible (%1).").arg(reply.status));
    throw replyFailure(reply);
}

QCoro::Task<MessengerMembersReply> WpApiService::fetchMessengerServerMembers(qint64 serverId) const {
    const HttpReply reply = co_await getReply(siteUri(serverMembersPath(serverId)));
    if (reply.status != 200)
        throw replyFailure(reply);
    const QFuture<MessengerMembersReply> reading = BackgroundWork::run([reply] {
        return MessengerMembersReply::fromJson(
            Json::requireObject(decodeReply(reply), QStringLiteral("Format membres Messenger invalide.")));
    });
    co_return co_await reading;
}

QCoro::Task<MessengerMembersReply> WpApiService::updateMessengerMemberRole(qint64 serverId, qint64 userId,
                                                                           QString role) const {
    OrderedJsonObject body{{QStringLiteral("role"), role}};
    const QJsonObject reply = co_await postJson(siteUri(serverMemberPath(serverId, userId)), std::move(body));
    // The whole reply is read as a members reply, the same record that fetchMessengerServerMembers
    // returns. A refused change has already thrown inside postJson.
    co_return MessengerMembersReply::fromJson(reply);
}

QCoro::Task<MessengerMembersReply> WpApiService::removeMessengerMember(qint64 serverId, qint64 userId) const {
    const QJsonObject reply = co_await deleteJson(siteUri(serverMemberPath(serverId, userId)));
    co_return MessengerMembersReply::fromJson(reply);
}

QCoro::Task<std::optional<MessengerChannel>>
WpApiService::createMessengerChannel(MessengerChannelDraft draft) const {
    OrderedJsonObject body{{QStringLiteral("name"), draft.name}, {QStringLiteral("type"), draft.type}};
    const QString icon = draft.iconKey.trimmed();
    // A blank icon is left out of a creation, whereas updateMessengerChannel sends the icon even
    // when it is empty.
    if (!icon.isEmpty())
        body.insert(QStringLiteral("icon"), icon);
    // The limit goes along only for the exact type "voice". For other types draft.userLimit is
    // ignored.
    if (draft.type == QLatin1String("voice"))
        body.insert(QStringLiteral("user_limit"), draft.userLimit);
    const QJsonObject reply = co_await postJson(siteUri(serverChannelsPath(draft.serverId)), std::move(body));
    co_return objectOf<MessengerChannel>(reply, QStringLiteral("channel"));
}

QCoro::Task<std::optional<MessengerChannel>>
WpApiService::updateMessengerChannel(MessengerChannelEdit edit) const {
    // Both bodies are prepared before the first request. The fallback one also names the channel,
    // because its route is the server's channel list and its path holds only the server's id.
    OrderedJsonObject fallbackBody{{QStringLiteral("channel_id"), edit.channelId},
                                   {QStringLiteral("name"), edit.name},
                                   {QStringLiteral("icon"), edit.iconKey}};
    OrderedJsonObject body{{QStringLiteral("name"), edit.name}, {QStringLiteral("icon"), edit.iconKey}};
    // A limit of 0 is still sent when it is set; only an absent one leaves the site's value
    // unmentioned. Both bodies need the same fields, or an edit would depend on which route took
    // it.
    if (edit.userLimit) {
        fallbackBody.insert(QStringLiteral("user_limit"), *edit.userLimit);
        body.insert(QStringLiteral("user_limit"), *edit.userLimit);
    }

    // Sites whose messenger plugin predates the channel route take edits through the server's channel
    // list instead: the site says it has no such route (its code, or its words on an older site).
    try {
        const QJsonObject reply = co_await postJson(siteUri(channelPath(edit.channelId)), std::move(body));
        co_return objectOf<MessengerChannel>(reply, QStringLiteral("channel"));
    } catch (const std::exception &error) {
        // Only a missing route leads to the second request. Anything else, such as a refusal or a
        // failing site, is thrown on unchanged, so that a refused edit is not tried again by
        // another way.
        if (!isMissingRoute(error) && !mentionsMissingRoute(errorDisplay(error)))
            throw;
    }

    // The second request stands after the catch block because C++ does not allow co_await inside a
    // handler.
    const QJsonObject reply =
        co_await postJson(siteUri(serverChannelsPath(edit.serverId)), std::move(fallbackBody));
    // An older plugin answers the channel list's creation instead: only the same channel is an edit.
    const std::optional<MessengerChannel> channel =
        objectOf<MessengerChannel>(reply, QStringLiteral("channel"));
    // An edit of channel 42 answered with channel 57, or with no channel, ends in this error. On
    // this path the returned optional therefore always holds a record, while the channel route
    // above may return none.
    if (!channel || channel->id != edit.channelId)
        throw AppError(
            QStringLiteral("Le serveur Zentrovia n'a pas encore le plugin Messenger 0.5.7+. Déployez le "
                           "plugin pour pouvoir modifier icône / nom / limite."));
    co_return channel;
}

QCoro::Task<QList<MessengerDirectoryServer>> WpApiService::fetchMessengerDirectory(QString search) const {
    FormFields query;
    const QString trimmed = search.trimmed();
    // A blank search leaves "q" out, so the directory is asked for without a filter. " jeux "
    // gives "q=jeux&include_joined=1"; siteUri does the percent-encoding, so the text is added
    // here as it is.
    if (!trimmed.isEmpty())
        query.append({QStringLiteral("q"), trimmed});
    query.append({QStringLiteral("include_joined"), QStringLiteral("1")});
    const QString formatError = QStringLiteral("Format annuaire Messenger invalide.");
    const QJsonValue reply = co_await getJson(siteUri(directoryPath(), query));
    co_return serverList<MessengerDirectoryServer>(Json::requireObject(reply, formatError), formatError);
}

QCoro::Task<> WpApiService::joinMessengerPublicServer(qint64 serverId) const {
    OrderedJsonObject body;
    // The reply is not used, but the call must still be awaited: postJson throws when the site
    // refuses, and returning normally is the only sign that the join was accepted.
    co_await postJson(siteUri(serverJoinPath(serverId)), std::move(body));
}

QCoro::Task<std::optional<MessengerInvite>> WpApiService::createMessengerInvite(qint64 serverId) const {
    // The caller cannot choose the number of uses or the expiry; every invite created here carries
    // these two values.
    OrderedJsonObject body{{QStringLiteral("max_uses"), 0}, {QStringLiteral("expires_in"), 604800}};
    const QJsonObject reply = co_await postJson(siteUri(serverInvitesPath(serverId)), std::move(body));
    co_return objectOf<MessengerInvite>(reply, QStringLiteral("invite"));
}

QCoro::Task<MessengerServer> WpApiService::fetchMessengerInvite(QString linkOrCode) const {
    const QString code = parseMessengerInviteCode(linkOrCode);
    // Input without a single usable character, such as "!!!", stops here. Sent on, it would ask
    // for the invites path with no code at its end.
    if (code.isEmpty())
        throw AppError(QStringLiteral("Code d’invitation invalide."));
    const QJsonValue value = co_await getJson(siteUri(invitePath(code)));
    const QJsonObject reply = Json::requireObject(value, QStringLiteral("Format invitation invalide."));
    co_return MessengerServer::fromJson(reply.value(QStringLiteral("server")).toObject());
}

QCoro::Task<MessengerServer> WpApiService::joinMessengerInvite(QString code) const {
    // The code is only trimmed, not passed through parseMessengerInviteCode. A caller holding a
    // link has to reduce it to its code first, or the whole link is sent as the code.
    OrderedJsonObject body{{QStringLiteral("code"), code.trimmed()}};
    const QJsonObject reply = co_await postJson(siteUri(inviteJoinPath()), std::move(body));
    co_return MessengerServer::fromJson(reply.value(QStringLiteral("server")).toObject());
}

QString WpApiService::parseMessengerInviteCode(const QString &text) {
    const QString input = text.trimmed();
    if (input.isEmpty())
        return {};
    static const QRegularExpression link(
        QStringLiteral("(?:messenger/invite/|zentrovia://invite/)([A-Za-z0-9]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = link.match(input);
    if (match.hasMatch())
        return match.captured(1);
    // Without a known link, everything but ASCII letters and digits is dropped and the rest is
    // joined, so "AB-12 cd" becomes "AB12cd". The ranges are spelled out because
    // QChar::isLetterOrNumber would let accented letters through.
    QString code;
    for (const QChar c : input) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            code += c;
    }
    return code;
}

QCoro::Task<std::optional<QString>> WpApiService::fetchMyPresence() const {
    const QJsonValue reply = co_await getJson(siteUri(myPresencePath()));
    co_return statusOf(Json::requireObject(reply, QStringLiteral("Format présence invalide.")));
}

QCoro::Task<std::optional<QString>> WpApiService::setMyPresence(std::optional<QString> status) const {
    // An absent status and a blank one are treated alike: both send "touch" instead of a status.
    // "away " sends "status": "away", while "  " sends "touch": 1. The two keys never go together.
    const QString trimmed = status ? status->trimmed() : QString();
    OrderedJsonObject body;
    if (!trimmed.isEmpty())
        body.insert(QStringLiteral("status"), trimmed);
    else
        body.insert(QStringLiteral("touch"), 1);
    const QJsonObject reply = co_await postJson(siteUri(myPresencePath()), std::move(body));
    co_return statusOf(reply);
}

QCoro::Task<WpApiService::VoiceOccupancy>
WpApiService::fetchMessengerServerVoicePresence(qint64 serverId) const {
    const QJsonValue reply = co_await getJson(siteUri(serverVoicePresencePath(serverId)));
    const QJsonObject object = Json::requireObject(reply, QStringLiteral("Format présence vocale invalide."));
    VoiceOccupancy occupancy;
    const QJsonValue channels = object.value(QStringLiteral("channels"));
    // A "channels" value that is no object counts as nobody in voice, not as an error. PHP writes
    // an empty array as [], so an empty map can arrive in that shape.
    if (!channels.isObject())
        co_return occupancy;
    const QJsonObject byChannel = channels.toObject();
    for (auto it = byChannel.begin(); it != byChannel.end(); ++it) {
        // JSON object keys are strings, so the channel id has to be read from text. Keys that give
        // zero or less, and channels whose value is not a list, are skipped without losing the
        // others.
        const qint64 channelId = jsonInt(QJsonValue(it.key()));
        if (channelId <= 0 || !it.value().isArray())
            continue;
        QList<VoicePeerEntry> peers;
        for (const QJsonValue &entry : it.value().toArray()) {
            // A malformed peer is dropped on its own, unlike serverList, where one bad entry fails
            // the whole reply.
            if (entry.isObject())
                peers.append(VoicePeerEntry(entry.toObject()));
        }
        // A channel with an empty list is still entered, so a caller can find a key here without
        // anyone being in that channel.
        occupancy.insert(channelId, peers);
    }
    co_return occupancy;
}

// Works from the name alone; the file is not opened. Both kinds of slash separate, so a dot in a
// folder's name is not taken for an extension: "C:\pics.old\Photo.JPEG" becomes "photo.jpeg" and
// gives "jpg". The result is one of jpg, png, gif or webp.
QString WpApiService::imageExtension(const QString &filePath) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QString name = filePath.split(separators).last().toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or a dot at the very end as in "photo.", leaves no extension to read.
    if (dot < 0 || dot == name.size() - 1)
        return QStringLiteral("jpg");
    const QString extension = name.mid(dot + 1);
    if (extension == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (extension == QLatin1String("jpg") || extension == QLatin1String("png") ||
        extension == QLatin1String("gif") || extension == QLatin1String("webp"))
        return extension;
    return QStringLiteral("jpg");
}
