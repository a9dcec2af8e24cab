#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

/// One member of a server's member list (`members`), read once, leniently.
struct MessengerMember {
    qint64 userId = 0;   ///< `user_id`, lenient; 0 when absent (nothing can be done on the entry)
    QString displayName; ///< `display_name` made plain and trimmed; "" when absent
    QString username;    ///< `username`, the login; "" when absent
    /// `role` as sent: "owner", "admin", "member" or any other text; "member" when absent or null.
    /// Any other text ("moderator", "") stands in no section of the panel.
    QString role = QStringLiteral("member");
    /// The presence shown: `status` normalised when the entry has one, else "online" when
    /// `is_online` is exactly true, else "offline".
    QString presence = QStringLiteral("offline");
    QString avatarUrl; ///< `avatar_url` remapped; "" for none

    static MessengerMember fromJson(const QJsonObject &object);

    /// The name shown: the display name, or "Membre" when it is empty.
    QString shownName() const;

    bool operator==(const MessengerMember &other) const = default;
};

/// What the member routes answer: the list of a load, or of a role change or an expulsion when the
/// site sends it back, and the signed-in member's role on the server.
struct MessengerMembersReply {
    /// The object entries of `members`, in the site's order (others are skipped); none when
    /// `members` is no list (an action's reply then says nothing of the list).
    std::optional<QList<MessengerMember>> members;
    QString myRole; ///< `my_role` as text; "" when absent or null (the role in force stays)

    static MessengerMembersReply fromJson(const QJsonObject &object);

    bool operator==(const MessengerMembersReply &other) const = default;
};
