/*
 * Converts channel messages, their reactions and whole pages between JSON and records, and derives
 * the texts shown for a message. A page reads its two lists row by row through
 * ChannelMessage::fromJson, which reads the reactions in turn; the toJson methods go the same way
 * back. Members whose absence has a meaning are optional and keep it through that round trip.
 * Fallbacks such as "Membre" are applied only when a text is asked for, so they never enter the
 * stored record.
 */
#include "models/channel_message.h"

#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>

namespace {

// A member that may be absent: none when missing or null, else its text form.
std::optional<QString> optionalText(const QJsonValue &value) {
    // An empty text still counts as present; initial() and shownStatus() depend on that
    // difference.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return Json::text(value);
}

QList<ChannelMessage> messagesOf(const QJsonValue &list) {
    QList<ChannelMessage> messages;
    const QList<QJsonObject> rows = Json::objects(list);
    messages.reserve(rows.size());
    for (const QJsonObject &row : rows)
        messages.append(ChannelMessage::fromJson(row));
    return messages;
}

QJsonArray arrayOf(const QList<ChannelMessage> &messages) {
    QJsonArray array;
    for (const ChannelMessage &message : messages)
        array.append(message.toJson());
    return array;
}

} // namespace

ChannelMessageReaction ChannelMessageReaction::fromJson(const QJsonObject &object) {
    ChannelMessageReaction reaction;
    reaction.emoji = Json::text(object.value(QStringLiteral("emoji")));
    reaction.key = Json::text(object.value(QStringLiteral("key")));
    reaction.count = Json::intOf(object.value(QStringLiteral("count")));
    reaction.me = Json::isTrue(object.value(QStringLiteral("me")));
    return reaction;
}

QJsonObject ChannelMessageReaction::toJson() const {
    return QJsonObject{{QStringLiteral("emoji"), emoji},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("me"), me}};
}

// No check here refuses a row: whatever object is given becomes a message, unlike in fromReply,
// which can answer none.
ChannelMessage ChannelMessage::fromJson(const QJsonObject &object) {
    const auto text = [&object](const char *key) { return Json::text(object.value(QLatin1String(key))); };
    ChannelMessage message;
    message.id = Json::intOf(object.value(QStringLiteral("id")));
    message.userId = Json::intOf(object.value(QStringLiteral("user_id")));
    message.displayName = optionalText(object.value(QStringLiteral("display_name")));
    message.username = text("username");
    message.status = optionalText(object.value(QStringLiteral("status")));
    message.avatarUrl = text("avatar_url");
    message.content = text("content");
    message.createdAt = text("created_at");
    message.gifUrl = text("gif_url");
    message.imageUrl = text("image_url");
    message.audioUrl = text("audio_url");
    message.videoFileUrl = text("video_file_url");
    message.videoUrl = text("video_url");
    message.pinned = Json::isTrue(object.value(QStringLiteral("pinned")));
    for (const QJsonObject &reaction : Json::objects(object.value(QStringLiteral("reactions"))))
        message.reactions.append(ChannelMessageReaction::fromJson(reaction));
    return message;
}

QJsonObject ChannelMessage::toJson() const {
    QJsonArray reactionArray;
    for (const ChannelMessageReaction &reaction : reactions)
        reactionArray.append(reaction.toJson());
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("avatar_url"), avatarUrl},
        {QStringLiteral("content"), content},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("gif_url"), gifUrl},
        {QStringLiteral("image_url"), imageUrl},
        {QStringLiteral("audio_url"), audioUrl},
        {QStringLiteral("video_file_url"), videoFileUrl},
        {QStringLiteral("video_url"), videoUrl},
        {QStringLiteral("pinned"), pinned},
        {QStringLiteral("reactions"), reactionArray},
    };
    // An absent name or status stays absent: the tile tells it from an empty one.
    if (displayName)
        object.insert(QStringLiteral("display_name"), *displayName);
    // Written as an empty text, a missing status would read back as present, and shownStatus()
    // would return "" instead of "offline".
    if (status)
        object.insert(QStringLiteral("status"), *status);
    return object;
}

std::optional<ChannelMessage> ChannelMessage::fromReply(const QJsonObject &reply) {
    // A missing, null or non-object row gives none, so the caller can tell a reply without a
    // message from a message with empty fields.
    const QJsonValue row = reply.value(QStringLiteral("message_row"));
    if (!row.isObject())
        return std::nullopt;
    return fromJson(row.toObject());
}

QString ChannelMessage::shownName() const {
    // An absent name and an empty one both show as "Membre".
    return displayName && !displayName->isEmpty() ? *displayName : QStringLiteral("Membre");
}

QString ChannelMessage::initial() const {
    // Must come before shownName(), which no longer tells the two cases apart: an empty name gives
    // "?", while an absent one gives "M", from "Membre".
    if (displayName && displayName->isEmpty())
        return QStringLiteral("?");
    // A whole character: an accented letter or an emoji is not cut in two.
    return ContentRules::leadingCharacters(shownName(), 1).toUpper();
}

QString ChannelMessage::shownStatus() const {
    // Only an absent status becomes "offline"; an empty one is returned as it is.
    return status.value_or(QStringLiteral("offline"));
}

QString ChannelMessage::shownAvatarUrl() const {
    // Remapped at each call, so avatarUrl keeps the received address and toJson() writes that one
    // back.
    return SiteOrigin::remapMediaUrl(avatarUrl);
}

QString ChannelMessage::formatTimestamp(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // "2024-03-09T14:05:33" becomes "09/03/2024 14:05". The length is tested first: it keeps
    // positions 4 and 7, and the time at 11 to 15, within the text. Position 10 is skipped, so a
    // "T" or a space separates equally well. Only the two dashes are checked, not the digits, and
    // no time zone is converted.
    if (t.size() >= 16 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-'))
        return t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.left(4) +
               QLatin1Char(' ') + t.mid(11, 5);
    // Any other form is shown as received, cut to 16 characters: "2024-03-09" has 10 and stays
    // whole.
    return t.size() < 16 ? t : t.left(16);
}

ChannelMessagePage ChannelMessagePage::fromJson(const QJsonObject &object) {
    ChannelMessagePage page;
    page.messages = messagesOf(object.value(QStringLiteral("messages")));
    page.pinned = messagesOf(object.value(QStringLiteral("pinned_messages")));
    const QJsonValue canPin = object.value(QStringLiteral("can_pin"));
    // Missing or null leaves canPin unset, which is not the same as a received false.
    if (!canPin.isUndefined() && !canPin.isNull())
        page.canPin = Json::isTrue(canPin);
    return page;
}

QJsonObject ChannelMessagePage::toJson() const {
    // An unset canPin is written as null rather than left out, and fromJson reads that null back
    // as unset.
    return QJsonObject{{QStringLiteral("messages"), arrayOf(messages)},
                       {QStringLiteral("pinned_messages"), arrayOf(pinned)},
                       {QStringLiteral("can_pin"), canPin ? QJsonValue(*canPin) : QJsonValue()}};
}

QByteArray ChannelMessagePage::toJsonText() const {
    // QJsonObject keeps its keys sorted, which would put `can_pin` first; here the members are
    // listed with `messages` first. The messages inside are still QJsonObjects with sorted keys.
    const OrderedJsonObject ordered{
        {QStringLiteral("messages"), arrayOf(messages)},
        {QStringLiteral("pinned_messages"), arrayOf(pinned)},
        {QStringLiteral("can_pin"), canPin ? QJsonValue(*canPin) : QJsonValue()},
    };
    return ordered.toJson();
}

ChannelMessagePinChange ChannelMessagePinChange::fromJson(const QJsonObject &reply) {
    ChannelMessagePinChange change;
    // The message and the pinned list are read independently: a reply may carry either one, both
    // or neither.
    change.message = ChannelMessage::fromReply(reply);
    // Present at all, even null: the reply has said which messages are pinned (none, then).
    if (reply.contains(QStringLiteral("pinned_messages")))
        change.pinned = messagesOf(reply.value(QStringLiteral("pinned_messages")));
    return change;
}
