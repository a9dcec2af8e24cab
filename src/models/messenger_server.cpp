#include "models/messenger_server.h"

#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

std::optional<QString> optionalText(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return Json::textOf(value);
}

// The first `count` characters of a word (whole ones: an emoji is never cut), upper-cased.
QString leading(const QString &word, int count) {
    return ContentRules::leadingCharacters(word, count).toUpper();
}

} // namespace

QString messengerServerInitials(const QString &name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (words.size() >= 2)
        return leading(words[0], 1) + leading(words[1], 1);
    return leading(words[0], 2);
}

MessengerServerEntry MessengerServerEntry::fromJson(const QJsonObject &object) {
    MessengerServerEntry entry;
    entry.id = Json::intOf(object.value(QStringLiteral("id")));
    entry.name = optionalText(object.value(QStringLiteral("name")));
    entry.iconUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("icon_url"))));
    return entry;
}

QString MessengerServerEntry::tooltip() const {
    return name && !name->trimmed().isEmpty() ? *name : QStringLiteral("Serveur");
}

MessengerServerInfo MessengerServerInfo::fromJson(const QJsonObject &object) {
    MessengerServerInfo info;
    info.raw = object;
    info.name = optionalText(object.value(QStringLiteral("name")));
    info.bannerUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("banner_url"))));
    info.iconUrl = SiteOrigin::remapMediaUrl(Json::text(object.value(QStringLiteral("icon_url"))));
    info.isPublic = Json::isTruthy(object.value(QStringLiteral("is_public")));
    return info;
}

QString MessengerServerInfo::title() const {
    return name.value_or(QStringLiteral("Serveur"));
}

MessengerChannel MessengerChannel::fromJson(const QJsonObject &object) {
    MessengerChannel channel;
    channel.id = Json::intOf(object.value(QStringLiteral("id")));
    channel.name = Json::text(object.value(QStringLiteral("name")));
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!type.isUndefined() && !type.isNull())
        channel.type = Json::textOf(type);
    channel.icon = Json::text(object.value(QStringLiteral("icon")));
    channel.userLimit =
        int(std::clamp<qint64>(Json::intOf(object.value(QStringLiteral("user_limit"))),
                               std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return channel;
}

MessengerServerPayload MessengerServerPayload::fromJson(const QJsonObject &object) {
    MessengerServerPayload payload;
    const QJsonValue server = object.value(QStringLiteral("server"));
    if (server.isObject())
        payload.server = MessengerServerInfo::fromJson(server.toObject());
    for (const QJsonValue &channel : object.value(QStringLiteral("channels")).toArray()) {
        if (channel.isObject())
            payload.channels.append(MessengerChannel::fromJson(channel.toObject()));
    }
    payload.role = Json::text(object.value(QStringLiteral("role")));
    return payload;
}

bool MessengerServerPayload::canManage(const QString &role) {
    return role == QLatin1String("owner") || role == QLatin1String("admin");
}
