#pragma once

#include <QJsonObject>
#include <QString>

/// One member of a server's member list (`members`). The object is kept whole; the fields are read
/// once, leniently.
struct MessengerMember {
    QJsonObject raw;
    qint64 userId = 0; ///< `user_id`, lenient; 0 when absent
    QString displayName;
    QString username;
    QString role;          ///< "owner", "admin", or anything else (a plain member)
    QString status;        ///< the presence key as sent, "" when absent
    bool isOnline = false; ///< `is_online` is exactly true
    QString avatarUrl;     ///< `avatar_url` remapped

    static MessengerMember fromJson(const QJsonObject &object);

    /// The role the panel sorts by: `role` as sent, or "member" when the entry has none. Any other
    /// text ("moderator", "") stands in no section.
    QString roleKey() const;
    /// The presence shown: `status` normalised when the entry has one, else "online" when
    /// `is_online` is true, else "offline".
    QString presence() const;
    /// The trimmed `display_name`, or "Membre" when that is empty.
    QString shownName() const;

    bool operator==(const MessengerMember &other) const = default;
};
