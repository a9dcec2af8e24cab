#pragma once

#include <QJsonObject>
#include <QString>

/// One community notification as the site sends it (`message`, `type`, `read`).
struct CommunityNotificationEntry {
    QJsonObject raw;

    static CommunityNotificationEntry fromJson(const QJsonObject &json) { return {json}; }

    /// The title shown: `message`, or "Notification" when it is empty or missing.
    QString title() const;
    /// The subtitle shown: the kind in French for the kinds the site sends ("like" reads "a aimé",
    /// "follow" "vous suit"…), another `type` as sent, "info" when it is missing.
    QString subtitle() const;
    /// Read only when `read` is the number 1; true and "1" leave the entry unread.
    bool isRead() const;
};
