/*
 * Reads private messages and the reply to a sent one into plain values. The subject is stored as
 * received, and the standard one is hidden only when asked for through shownSubject().
 */
#include "models/private_message.h"

#include "utils/json_utils.h"

PrivateMessage PrivateMessage::fromJson(const QJsonObject &object) {
    PrivateMessage message;
    message.id = Json::intOf(object.value(QStringLiteral("id")));
    message.mine = Json::isTrue(object.value(QStringLiteral("is_mine")));
    message.content = Json::text(object.value(QStringLiteral("content")));
    message.subject = Json::text(object.value(QStringLiteral("subject")));
    // Comparing JSON values needs no type test: a missing key, a null or a number simply differs
    // from the text.
    message.fromMessenger = object.value(QStringLiteral("client")) == QJsonValue(QStringLiteral("messenger"));
    message.gifUrl = Json::text(object.value(QStringLiteral("gif_url")));
    message.imageUrl = Json::text(object.value(QStringLiteral("image_url")));
    message.videoUrl = Json::text(object.value(QStringLiteral("video_url")));
    return message;
}

// Only this exact text is hidden; a different case or an extra blank leaves the subject visible.
QString PrivateMessage::shownSubject() const {
    return subject == QStringLiteral("Message privé") ? QString() : subject;
}

SentPrivateMessage SentPrivateMessage::fromJson(const QJsonObject &object) {
    return SentPrivateMessage{Json::intOf(object.value(QStringLiteral("recipient_id")))};
}
