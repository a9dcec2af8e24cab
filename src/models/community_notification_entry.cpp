#include "models/community_notification_entry.h"

#include "utils/json_utils.h"

QString CommunityNotificationEntry::title() const {
    const QString message = Json::text(raw.value(QStringLiteral("message")));
    return message.isEmpty() ? QStringLiteral("Notification") : message;
}

QString CommunityNotificationEntry::subtitle() const {
    const QJsonValue type = raw.value(QStringLiteral("type"));
    return type.isUndefined() || type.isNull() ? QStringLiteral("info") : Json::textOf(type);
}

bool CommunityNotificationEntry::isRead() const {
    return Json::isOne(raw.value(QStringLiteral("read")));
}
