#include "models/dm_thread_entry.h"

#include "models/record_json.h"
#include "utils/json_utils.h"

namespace {
qint64 truncatedNumber(const QJsonValue &value) {
    return value.isDouble() ? Json::intOf(value) : 0;
}
} // namespace

DmThreadEntry DmThreadEntry::fromJson(const QJsonObject &object) {
    return DmThreadEntry{object};
}

qint64 DmThreadEntry::otherUserId() const {
    return truncatedNumber(raw.value(QStringLiteral("other_user_id")));
}

QString DmThreadEntry::displayName() const {
    const QString name = RecordJson::siteName(Json::text(raw.value(QStringLiteral("other_display_name"))));
    if (!name.isEmpty())
        return name;
    const QString login = otherLogin().trimmed();
    return login.isEmpty() ? QStringLiteral("Membre") : login;
}

QString DmThreadEntry::otherLogin() const {
    return Json::text(raw.value(QStringLiteral("other_login")));
}

qint64 DmThreadEntry::unreadCount() const {
    return truncatedNumber(raw.value(QStringLiteral("unread_count")));
}

QString DmThreadEntry::lastPreview() const {
    return Json::text(raw.value(QStringLiteral("last_preview")));
}

QString DmThreadEntry::lastDateGmt() const {
    return Json::text(raw.value(QStringLiteral("last_date_gmt")));
}

QString DmThreadEntry::avatarUrl() const {
    return Json::text(raw.value(QStringLiteral("avatar_url")));
}

bool DmThreadEntry::isOnline() const {
    return Json::isTrue(raw.value(QStringLiteral("is_online")));
}
