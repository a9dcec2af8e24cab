#pragma once

#include <QJsonObject>
#include <QString>
#include <utility>

/// The site's record of one one-to-one call, found under `call` and in the `calls` list of the
/// incoming calls. The whole string-keyed object is kept; the accessors read it leniently.
struct DmCallRecord {
    QJsonObject fields;

    DmCallRecord() = default;
    explicit DmCallRecord(QJsonObject object) : fields(std::move(object)) {}

    /// `id`, numbers truncated; below 1 means no usable call.
    qint64 id() const;
    /// "ringing", "active", "ended", "declined", "missed", "cancelled", or whatever the site sent;
    /// "" when missing.
    QString status() const;
    qint64 callerId() const;
    /// `caller` / `callee` when they are objects, else empty objects.
    QJsonObject caller() const;
    QJsonObject callee() const;
    /// Not sent by the site: the callee's name and avatar as the calling screen knows them.
    QString localPeerName() const;
    QString localPeerAvatar() const;
    /// A copy with `local_peer_name` and `local_peer_avatar` set.
    DmCallRecord withLocalPeer(const QString &name, const QString &avatarUrl) const;

    /// Whether the member `myUserId` started the call: `caller_id` equals it (0 while the id is unknown,
    /// so a page that does not know its member yet sees its own ringing call as received).
    bool isCaller(qint64 myUserId) const { return myUserId == callerId(); }
    /// The other party's name for `myUserId`: the callee when he is the caller, else the caller; its
    /// trimmed `display_name`, else the trimmed `local_peer_name`, else "Membre".
    QString peerLabel(qint64 myUserId) const;
    /// The other party's trimmed `avatar_url`, else the trimmed `local_peer_avatar`; "" for none.
    QString peerAvatar(qint64 myUserId) const;

    bool operator==(const DmCallRecord &other) const { return fields == other.fields; }
};
