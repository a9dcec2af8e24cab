/*
 * Reads one directory entry into plain values, with both picture addresses remapped on the way in.
 * The name alone keeps the difference between absent and empty, which the title and the initials
 * then resolve each in its own way.
 */
#include "models/messenger_directory_server.h"

#include "models/messenger_server.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

MessengerDirectoryServer MessengerDirectoryServer::fromJson(const QJsonObject &object) {
    MessengerDirectoryServer entry;
    entry.id = Json::intOf(object.value(QStringLiteral("id")));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // An empty name is kept as a name, so cardTitle() falls back to "Serveur" only for a missing
    // or null one.
    if (!name.isUndefined() && !name.isNull())
        entry.name = Json::textOf(name);
    entry.iconUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("icon_url"))));
    entry.bannerUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("banner_url"))));
    entry.voiceOnline = Json::intOf(object.value(QStringLiteral("voice_online")));
    entry.memberCount = Json::intOf(object.value(QStringLiteral("member_count")));
    entry.joined = Json::isTruthy(object.value(QStringLiteral("joined")));
    return entry;
}

// An absent name is passed on as "", which gives "?".
QString MessengerDirectoryServer::initials() const {
    return messengerServerInitials(name.value_or(QString()));
}
