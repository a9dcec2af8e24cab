#pragma once

#include <QJsonObject>
#include <QString>

/// One thread of the private-message list, kept as the site sent it.
struct DmThreadEntry {
    QJsonObject raw;

    static DmThreadEntry fromJson(const QJsonObject &object);

    /// `other_user_id`, a number truncated; anything else 0 (the thread cannot be opened).
    qint64 otherUserId() const;
    /// The name shown: `other_display_name`, else `other_login`, else "Membre".
    QString displayName() const;
    QString otherLogin() const;
    /// `unread_count`, a number truncated; anything else 0.
    qint64 unreadCount() const;
    QString lastPreview() const;
    QString lastDateGmt() const;
    /// The other member's avatar URL, unchanged.
    QString avatarUrl() const;
    /// The other member is online only when `is_online` is exactly true.
    bool isOnline() const;

    bool operator==(const DmThreadEntry &other) const { return raw == other.raw; }
};
