/*
 * Turns the member routes' replies into values that keep no link to the JSON. Fallbacks for role
 * and presence are settled while reading, by leaving the fields' initial values in place, whereas
 * the fallback for an empty name waits until shownName(). A reply reads its entries one by one
 * through the member reader.
 */
#include "models/messenger_member.h"

#include "models/member_presence.h"
#include "models/record_json.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>

namespace {

bool isNone(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

} // namespace

MessengerMember MessengerMember::fromJson(const QJsonObject &object) {
    MessengerMember member;
    member.userId = Json::intOf(object.value(QStringLiteral("user_id")));
    member.displayName = RecordJson::siteName(Json::text(object.value(QStringLiteral("display_name"))));
    member.username = Json::text(object.value(QStringLiteral("username")));
    const QJsonValue role = object.value(QStringLiteral("role"));
    // Skipping the assignment keeps the initial "member"; an empty role that was sent replaces it.
    if (!isNone(role))
        member.role = Json::text(role);
    // A status the site sends, even an unknown or empty one, wins over the older online flag.
    const QJsonValue status = object.value(QStringLiteral("status"));
    // With `status` "" and `is_online` true the member is "offline", because normalize() turns an
    // empty text into that.
    if (!isNone(status))
        member.presence = MemberPresence::normalize(Json::text(status));
    else if (Json::isTrue(object.value(QStringLiteral("is_online"))))
        member.presence = QStringLiteral("online");
    member.avatarUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("avatar_url"))));
    return member;
}

QString MessengerMember::shownName() const {
    return displayName.isEmpty() ? QStringLiteral("Membre") : displayName;
}

MessengerMembersReply MessengerMembersReply::fromJson(const QJsonObject &object) {
    MessengerMembersReply reply;
    const QJsonValue members = object.value(QStringLiteral("members"));
    // The list type is tested first to tell two replies apart: an empty `members` list gives an
    // empty list, a missing one gives none.
    if (members.isArray()) {
        QList<MessengerMember> list;
        for (const QJsonObject &entry : Json::objects(members))
            list.append(MessengerMember::fromJson(entry));
        reply.members = std::move(list);
    }
    reply.myRole = Json::text(object.value(QStringLiteral("my_role")));
    return reply;
}
