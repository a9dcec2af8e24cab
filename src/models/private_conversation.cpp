/*
 * Reads a conversation reply in two independent halves: messages go one by one through
 * PrivateMessage, and the other member is filled only from an object. Either half may be missing
 * without affecting the other.
 */
#include "models/private_conversation.h"

#include "utils/json_utils.h"

PrivateConversation PrivateConversation::fromJson(const QJsonObject &object) {
    PrivateConversation conversation;
    const QList<QJsonObject> messages = Json::objects(object.value(QStringLiteral("messages")));
    conversation.messages.reserve(messages.size());
    for (const QJsonObject &message : messages)
        conversation.messages.append(PrivateMessage::fromJson(message));
    // An object without known keys still gives a member, with no avatar and offline; only a
    // non-object leaves `otherUser` empty.
    if (const QJsonValue other = object.value(QStringLiteral("other_user")); other.isObject()) {
        const QJsonObject user = other.toObject();
        conversation.otherUser = OtherMember{Json::text(user.value(QStringLiteral("avatar_url"))),
                                             Json::isTrue(user.value(QStringLiteral("is_online")))};
    }
    return conversation;
}
