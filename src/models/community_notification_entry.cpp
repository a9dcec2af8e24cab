/*
 * Derives the texts and the read state of a notification from its stored JSON object. Each
 * accessor looks its key up in `raw` again on every call, so no parsed copy has to be kept in step
 * with it.
 */
#include "models/community_notification_entry.h"

#include "utils/json_utils.h"

#include <QHash>

QString CommunityNotificationEntry::title() const {
    const QString message = Json::text(raw.value(QStringLiteral("message")));
    return message.isEmpty() ? QStringLiteral("Notification") : message;
}

QString CommunityNotificationEntry::subtitle() const {
    const QJsonValue type = raw.value(QStringLiteral("type"));
    if (type.isUndefined() || type.isNull())
        return QStringLiteral("info");
    const QString kind = Json::textOf(type);
    static const QHash<QString, QString> french{
        {QStringLiteral("like"), QStringLiteral("a aimé")},
        {QStringLiteral("follow"), QStringLiteral("vous suit")},
        {QStringLiteral("friend_request"), QStringLiteral("demande d’ami")},
        {QStringLiteral("friend_accept"), QStringLiteral("demande d’ami acceptée")},
    };
    // The kind is its own default, so a type outside the table comes back unchanged.
    return french.value(kind, kind);
}

bool CommunityNotificationEntry::isRead() const {
    return Json::isOne(raw.value(QStringLiteral("read")));
}
