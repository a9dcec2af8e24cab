/*
 * Reads a call out of the JSON object it wraps, key by key on demand. The peer methods build on
 * the other accessors: isCaller picks the side to show, the site's data for that side comes first,
 * and the local peer keys fill in what it lacks.
 */
#include "models/dm_call_record.h"

#include "models/record_json.h"
#include "utils/json_utils.h"

qint64 DmCallRecord::id() const {
    return Json::intOf(fields.value(QStringLiteral("id")));
}

QString DmCallRecord::status() const {
    return Json::text(fields.value(QStringLiteral("status")));
}

qint64 DmCallRecord::callerId() const {
    return Json::intOf(fields.value(QStringLiteral("caller_id")));
}

QJsonObject DmCallRecord::caller() const {
    return fields.value(QStringLiteral("caller")).toObject();
}

QJsonObject DmCallRecord::callee() const {
    return fields.value(QStringLiteral("callee")).toObject();
}

QString DmCallRecord::localPeerName() const {
    return Json::text(fields.value(QStringLiteral("local_peer_name")));
}

QString DmCallRecord::localPeerAvatar() const {
    return Json::text(fields.value(QStringLiteral("local_peer_avatar")));
}

DmCallRecord DmCallRecord::withLocalPeer(const QString &name, const QString &avatarUrl) const {
    // The record it is called on stays unchanged. The two added keys count in operator==, so the
    // copy may no longer equal its source.
    DmCallRecord copy = *this;
    copy.fields.insert(QStringLiteral("local_peer_name"), name);
    copy.fields.insert(QStringLiteral("local_peer_avatar"), avatarUrl);
    return copy;
}

QString DmCallRecord::peerLabel(qint64 myUserId) const {
    // With a `caller_id` of 7, member 7 gets the callee and member 9 gets the caller.
    const QJsonObject peer = isCaller(myUserId) ? callee() : caller();
    if (const QString name = RecordJson::siteName(Json::text(peer.value(QStringLiteral("display_name"))));
        !name.isEmpty())
        return name;
    if (const QString name = localPeerName().trimmed(); !name.isEmpty())
        return name;
    return QStringLiteral("Membre");
}

QString DmCallRecord::peerAvatar(qint64 myUserId) const {
    const QJsonObject peer = isCaller(myUserId) ? callee() : caller();
    if (const QString url = Json::text(peer.value(QStringLiteral("avatar_url"))).trimmed(); !url.isEmpty())
        return url;
    return localPeerAvatar().trimmed();
}
