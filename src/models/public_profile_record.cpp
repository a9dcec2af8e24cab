#include "models/public_profile_record.h"

#include "utils/json_key_order.h"
#include "utils/json_utils.h"

namespace {

QList<PublicProfileRecord::Handle> inOrder(const QJsonObject &handles, const QStringList &order) {
    QList<PublicProfileRecord::Handle> list;
    for (const QString &key : order) {
        if (handles.contains(key))
            list.append({key, handles.value(key)});
    }
    for (auto it = handles.begin(); it != handles.end(); ++it) {
        if (!order.contains(it.key()))
            list.append({it.key(), it.value()});
    }
    return list;
}

} // namespace

PublicProfileRecord PublicProfileRecord::fromJson(const QJsonObject &object) {
    return PublicProfileRecord{object, {}, {}};
}

PublicProfileRecord PublicProfileRecord::fromReply(const QJsonObject &object, const QByteArray &text) {
    PublicProfileRecord record = fromJson(object);
    const QString profile = QStringLiteral("profile");
    record.socialsOrder =
        Json::keysInOrder(text, {profile, QStringLiteral("socials")}).value_or(QStringList());
    record.gamingHandlesOrder =
        Json::keysInOrder(text, {profile, QStringLiteral("gaming_handles")}).value_or(QStringList());
    return record;
}

bool PublicProfileRecord::isRefusal() const {
    const QJsonValue success = raw.value(QStringLiteral("success"));
    return success.isBool() && !success.toBool();
}

QString PublicProfileRecord::message() const {
    return Json::text(raw.value(QStringLiteral("message")));
}

QJsonObject PublicProfileRecord::profile() const {
    return raw.value(QStringLiteral("profile")).toObject();
}

QJsonObject PublicProfileRecord::relation() const {
    return profile().value(QStringLiteral("relation")).toObject();
}

qint64 PublicProfileRecord::profileId() const {
    return Json::intOf(profile().value(QStringLiteral("id")));
}

bool PublicProfileRecord::isSelf() const {
    return Json::isTruthy(raw.value(QStringLiteral("is_self"))) || relationFlag(QStringLiteral("is_self"));
}

bool PublicProfileRecord::relationFlag(const QString &key) const {
    return Json::isTruthy(relation().value(key));
}

qint64 PublicProfileRecord::stat(const QString &key) const {
    return Json::intOf(profile().value(QStringLiteral("stats")).toObject().value(key));
}

QJsonObject PublicProfileRecord::socials() const {
    return profile().value(QStringLiteral("socials")).toObject();
}

QJsonObject PublicProfileRecord::gamingHandles() const {
    return profile().value(QStringLiteral("gaming_handles")).toObject();
}

QList<PublicProfileRecord::Handle> PublicProfileRecord::socialsInOrder() const {
    return inOrder(socials(), socialsOrder);
}

QList<PublicProfileRecord::Handle> PublicProfileRecord::gamingHandlesInOrder() const {
    return inOrder(gamingHandles(), gamingHandlesOrder);
}

QJsonArray PublicProfileRecord::posts() const {
    return raw.value(QStringLiteral("posts")).toArray();
}

QJsonArray PublicProfileRecord::collectionGames() const {
    return raw.value(QStringLiteral("collection_games")).toArray();
}

QJsonArray PublicProfileRecord::hypeGames() const {
    return raw.value(QStringLiteral("hype_games")).toArray();
}
