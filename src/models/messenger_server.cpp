/*
 * Reads server rows, channels and replies from JSON and writes the cached ones back in a form the
 * same readers accept. Optional fields carry the difference between a key that was left out and
 * one that was sent empty, and the writers keep it by leaving out keys without a value. A detail
 * delegates to the settings and channel readers and writers, so a change to one of those formats
 * also changes the cached detail.
 */
#include "models/messenger_server.h"

#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <limits>

namespace {

// Null counts as absent here, unlike in optionalUrl, where null is a value meaning no picture.
std::optional<QString> optionalText(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return Json::textOf(value);
}

// An address the object may leave out: none when absent, remapped text otherwise ("" for null).
std::optional<QString> optionalUrl(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return std::nullopt;
    return SiteOrigin::remapMediaUrl(Json::text(value));
}

QString remappedUrl(const QJsonObject &object, const QString &key) {
    return SiteOrigin::remapMediaUrl(Json::text(object.value(key)));
}

// Tests whether there is a value, not whether it is empty: "" is written, so it does not read back
// as absent.
void insertIf(QJsonObject &object, const QString &key, const std::optional<QString> &value) {
    if (value)
        object.insert(key, *value);
}

// The first `count` characters of a word (whole ones: an emoji is never cut), upper-cased.
QString leading(const QString &word, int count) {
    // Cutting comes before upper-casing because a capital form can be longer: "ß" becomes "SS".
    return ContentRules::leadingCharacters(word, count).toUpper();
}

} // namespace

// "  Les  Amis du jeu" gives "LA" and "zelda" gives "ZE". A name of blanks leaves at the empty
// test, so the split below yields at least one word and words[0] exists.
QString messengerServerInitials(const QString &name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (words.size() >= 2)
        return leading(words[0], 1) + leading(words[1], 1);
    return leading(words[0], 2);
}

// ---- server list entry --------------------------------------------------------------------------

MessengerServer MessengerServer::fromJson(const QJsonObject &object) {
    MessengerServer server;
    server.id = Json::intOf(object.value(QStringLiteral("id")));
    server.name = optionalText(object.value(QStringLiteral("name")));
    server.iconUrl = remappedUrl(object, QStringLiteral("icon_url"));
    return server;
}

// The name is left out when there is none; written as "", it would read back as an empty name and
// the cached row would no longer compare equal.
QJsonObject MessengerServer::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("icon_url"), iconUrl}};
    insertIf(object, QStringLiteral("name"), name);
    return object;
}

QString MessengerServer::tooltip() const {
    // Trimming serves the test only: a name with outer blanks is returned untouched.
    return name && !name->trimmed().isEmpty() ? *name : QStringLiteral("Serveur");
}

// ---- server settings ----------------------------------------------------------------------------

MessengerServerSettings MessengerServerSettings::fromJson(const QJsonObject &object) {
    MessengerServerSettings settings;
    settings.id = Json::intOf(object.value(QStringLiteral("id")));
    settings.name = optionalText(object.value(QStringLiteral("name")));
    settings.iconUrl = optionalUrl(object, QStringLiteral("icon_url"));
    settings.bannerUrl = optionalUrl(object, QStringLiteral("banner_url"));
    const QJsonValue isPublic = object.value(QStringLiteral("is_public"));
    // Only a missing key leaves the switch unset. A null goes through isTruthy and so counts as an
    // answer.
    if (!isPublic.isUndefined())
        settings.isPublic = Json::isTruthy(isPublic);
    return settings;
}

// The reverse of fromJson: after a reply that named only some keys, the written object holds just
// those and `id`.
QJsonObject MessengerServerSettings::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id}};
    insertIf(object, QStringLiteral("name"), name);
    insertIf(object, QStringLiteral("icon_url"), iconUrl);
    insertIf(object, QStringLiteral("banner_url"), bannerUrl);
    if (isPublic)
        object.insert(QStringLiteral("is_public"), *isPublic);
    return object;
}

// ---- channel ------------------------------------------------------------------------------------

MessengerChannel MessengerChannel::fromJson(const QJsonObject &object) {
    MessengerChannel channel;
    channel.id = Json::intOf(object.value(QStringLiteral("id")));
    channel.name = Json::text(object.value(QStringLiteral("name")));
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!type.isUndefined() && !type.isNull())
        channel.type = Json::textOf(type);
    channel.icon = Json::text(object.value(QStringLiteral("icon")));
    // The limit is clamped while still 64 bits wide. 5000000000 becomes 2147483647, where a bare
    // cast to int would wrap it to 705032704. Negative values pass through.
    channel.userLimit =
        int(std::clamp<qint64>(Json::intOf(object.value(QStringLiteral("user_limit"))),
                               std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return channel;
}

QJsonObject MessengerChannel::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("type"), type},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("user_limit"), userLimit}};
}

// ---- server detail ------------------------------------------------------------------------------

MessengerServerDetail MessengerServerDetail::fromJson(const QJsonObject &object) {
    MessengerServerDetail detail;
    const QJsonValue server = object.value(QStringLiteral("server"));
    if (server.isObject())
        detail.server = MessengerServerSettings::fromJson(server.toObject());
    for (const QJsonObject &channel : Json::objects(object.value(QStringLiteral("channels"))))
        detail.channels.append(MessengerChannel::fromJson(channel));
    detail.role = Json::text(object.value(QStringLiteral("role")));
    return detail;
}

// `channels` and `role` are written even when empty, `server` only when there is one, so that its
// absence survives the cache.
QJsonObject MessengerServerDetail::toJson() const {
    QJsonArray channelRows;
    for (const MessengerChannel &channel : channels)
        channelRows.append(channel.toJson());
    QJsonObject object{{QStringLiteral("channels"), channelRows}, {QStringLiteral("role"), role}};
    if (server)
        object.insert(QStringLiteral("server"), server->toJson());
    return object;
}

// The comparison is exact and case-sensitive, so "Owner", an empty role and unknown roles give
// false. The parameter hides the member `role`, which a static method could not read anyway.
bool MessengerServerDetail::canManage(const QString &role) {
    return role == QLatin1String("owner") || role == QLatin1String("admin");
}

// ---- replies of the settings and invitation routes ---------------------------------------------

UploadedServerMedia UploadedServerMedia::fromJson(const QJsonObject &object) {
    UploadedServerMedia media;
    media.url = remappedUrl(object, QStringLiteral("url"));
    const QJsonValue server = object.value(QStringLiteral("server"));
    if (server.isObject())
        media.server = MessengerServerSettings::fromJson(server.toObject());
    return media;
}

// The link is kept as sent, without the remapping given to pictures. The values are matched to the
// fields by position: the address first, then the code.
MessengerInvite MessengerInvite::fromJson(const QJsonObject &object) {
    return {Json::text(object.value(QStringLiteral("url"))),
            Json::text(object.value(QStringLiteral("code")))};
}
