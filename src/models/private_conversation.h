#pragma once

#include "models/private_message.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

/// The site's reply for one private conversation: its messages in the site's order and what it
/// tells of the other member.
struct PrivateConversation {
    /// The other member as the conversation reply describes him (`other_user`).
    struct OtherMember {
        /// His avatar URL; "" when the reply has none (the one shown stays).
        QString avatarUrl;
        /// `is_online` is exactly true.
        bool isOnline = false;

        bool operator==(const OtherMember &other) const = default;
    };

    /// The object entries of `messages`; anything else in the list is skipped, and a `messages`
    /// that is not a list gives none.
    QList<PrivateMessage> messages;
    /// Only when `other_user` is an object.
    std::optional<OtherMember> otherUser;

    static PrivateConversation fromJson(const QJsonObject &object);

    bool operator==(const PrivateConversation &other) const = default;
};
