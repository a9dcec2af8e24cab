#include "models/messenger_member.h"

#include "models/member_presence.h"
#include "models/record_json.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

MessengerMember MessengerMember::fromJson(const QJsonObject &object) {
    MessengerMember member;
    member.raw = object;
    member.userId = Json::intOf(object.value(QStringLiteral("user_id")));
    member.displayName = RecordJson::siteName(Json::text(object.value(QStringLiteral("display_name"))));
    member.username = Json::text(object.value(QStringLiteral("username")));
    member.role = Json::text(object.value(QStringLiteral("role")));
    member.status = Json::text(object.value(QStringLiteral("status")));
    member.isOnline = Json::isTrue(object.value(QStringLiteral("is_online")));
    member.avatarUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("avatar_url"))));
    return member;
}

QString MessengerMember::roleKey() const {
    const QJsonValue value = raw.value(QStringLiteral("role"));
    return value.isUndefined() || value.isNull() ? QStringLiteral("member") : Json::text(value);
}

QString MessengerMember::presence() const {
    const QJsonValue value = raw.value(QStringLiteral("status"));
    if (!value.isUndefined() && !value.isNull())
        return MemberPresence::normalize(Json::text(value));
    return isOnline ? QStringLiteral("online") : QStringLiteral("offline");
}

QString MessengerMember::shownName() const {
    const QString name = displayName.trimmed();
    return name.isEmpty() ? QStringLiteral("Membre") : name;
}
