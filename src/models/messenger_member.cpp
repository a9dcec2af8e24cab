#include "models/messenger_member.h"

#include "utils/json_utils.h"
#include "utils/site_origin.h"

MessengerMember MessengerMember::fromJson(const QJsonObject &object) {
    MessengerMember member;
    member.raw = object;
    member.userId = Json::intOf(object.value(QStringLiteral("user_id")));
    member.displayName = Json::text(object.value(QStringLiteral("display_name")));
    member.username = Json::text(object.value(QStringLiteral("username")));
    member.role = Json::text(object.value(QStringLiteral("role")));
    member.status = Json::text(object.value(QStringLiteral("status")));
    member.isOnline = Json::isTrue(object.value(QStringLiteral("is_online")));
    member.avatarUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("avatar_url"))));
    return member;
}
