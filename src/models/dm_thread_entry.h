#pragma once

#include <QJsonObject>
#include <QString>

/// One thread of the private-message list (an entry of `threads`), read once.
struct DmThreadEntry {
    /// `other_user_id`, a number truncated; anything else (numeric text included) 0: the thread is
    /// listed but cannot be opened.
    qint64 otherUserId = 0;
    /// `other_display_name` with the site's entities decoded, trimmed; "" when missing.
    QString otherDisplayName;
    QString otherLogin;
    /// `unread_count`, a number truncated; anything else 0.
    qint64 unreadCount = 0;
    QString lastPreview;
    QString lastDateGmt;
    /// The other member's avatar URL, unchanged (no media-origin rewrite).
    QString avatarUrl;
    /// The other member is online only when `is_online` is exactly true.
    bool isOnline = false;

    static DmThreadEntry fromJson(const QJsonObject &object);

    /// The name shown: the display name, else the trimmed login, else "Membre".
    QString shownName() const;

    bool operator==(const DmThreadEntry &other) const = default;
};
