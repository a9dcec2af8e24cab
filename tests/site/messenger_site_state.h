#pragma once

#include "stand_in_site.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

/// The stand-in site's messenger: servers with their members and channels, channel messages with pins
/// and reactions, invites, presence, uploaded media, voice rooms with their signal mailboxes and
/// one-to-one calls. Shared by the messenger, message and voice route modules.
struct MessengerSiteState {
    struct Member {
        qint64 userId = 0;
        QString role; ///< "owner", "admin" or "member"
    };
    struct Server {
        qint64 id = 0;
        QString name;
        QString iconUrl;
        QString bannerUrl;
        bool isPublic = false;
        QList<Member> members;
    };
    struct Channel {
        qint64 id = 0;
        qint64 serverId = 0;
        QString name;
        QString type; ///< "text" or "voice"
        QString icon;
        int userLimit = 0;
    };
    struct Reaction {
        QString emoji;
        QString key;
        QList<qint64> userIds;
    };
    struct Message {
        qint64 id = 0;
        qint64 channelId = 0;
        qint64 userId = 0;
        QString content;
        QString createdAt;
        QString gifUrl;
        QString imageUrl;
        QString audioUrl;
        QString videoFileUrl;
        bool pinned = false;
        QList<Reaction> reactions;
    };
    struct Invite {
        QString code;
        qint64 serverId = 0;
        qint64 createdBy = 0;
        int maxUses = 0; ///< 0: unlimited
        int uses = 0;
        qint64 expiresAtMs = 0; ///< 0: never
    };
    struct Upload {
        QByteArray contentType;
        QByteArray data;
    };
    struct VoicePeer {
        qint64 userId = 0;
        bool muted = false;
        bool speaking = false;
        int audioLevel = 0;
        qint64 lastSeenMs = 0;
    };
    struct VoiceRoom {
        QMap<qint64, VoicePeer> peers;               ///< by user id, in joining order of ids
        QHash<qint64, QList<QJsonObject>> mailboxes; ///< signals waiting for each member
    };
    struct Call {
        qint64 id = 0;
        qint64 callerId = 0;
        qint64 calleeId = 0;
        QString status; ///< ringing, active, ended, declined, missed, cancelled
        qint64 startedAtMs = 0;
    };

    /// Voice channels whose rooms are on a LiveKit server (tests name the stand-in LiveKit server): their
    /// join reply has the provider "livekit" with the server's `url` and a `token` for the identity
    /// "u<id>", the member's display name and the channel's room (`roomOf`).
    struct LiveKitRooms {
        QSet<qint64> channelIds;
        QString url;
        /// Mints a token for (identity, name, room).
        std::function<QString(const QString &, const QString &, const QString &)> token;
        /// Replace what the reply's `livekit` carries (a broken site); an undefined value leaves the key out.
        std::optional<QJsonValue> urlOverride;
        std::optional<QJsonValue> tokenOverride;

        static QString roomOf(qint64 channelId) { return QStringLiteral("zvr-channel-%1").arg(channelId); }
    };

    /// A voice member without a heartbeat for this long has left.
    static constexpr qint64 kVoiceStaleMs = 45000;
    /// A call nobody answered for this long is missed.
    static constexpr qint64 kRingTimeoutMs = 45000;

    QList<Server> servers;
    QList<Channel> channels;
    QList<Message> messages;
    QList<Invite> invites;
    QHash<qint64, QString> presence; ///< chosen status by user id
    QHash<QString, Upload> uploads;  ///< by file name under /wp-content/uploads/zvr/
    QHash<QString, VoiceRoom> rooms; ///< "channel:<id>" or "call:<id>"
    LiveKitRooms liveKit;
    QList<Call> calls;
    qint64 nextId = 100;
    bool seeded = false;

    Server *server(qint64 id);
    Channel *channel(qint64 id);
    Message *message(qint64 id);
    Call *call(qint64 id);
    /// The member's role on a server, or "" when not a member.
    QString roleOf(const Server &server, qint64 userId) const;
    /// The status others see: "invisible" shows as "offline".
    QString visibleStatus(qint64 userId) const;
    /// The room's members after dropping those whose heartbeat stopped.
    VoiceRoom &room(const QString &key);
    /// Ends ringing calls that nobody answered in time.
    void expireCalls();

    QJsonObject serverJson(const Server &server) const;
    QJsonObject channelJson(const Channel &channel) const;
    QJsonObject messageRow(StandInSite &site, const Message &message, qint64 viewerId) const;
    QJsonArray peersJson(StandInSite &site, const QString &roomKey);
    QJsonObject callJson(StandInSite &site, const Call &call) const;
    QJsonObject memberJson(StandInSite &site, const Member &member) const;

    /// Keeps an uploaded file and gives its URL on the site that received the request.
    QString storeUpload(const SiteRequest &request, const QString &prefix, const SitePart &part);
};

/// Seeds the demo servers, channels and messages (once).
void seedMessengerDemo(StandInSite &site);
/// What the messenger's presence says of a member to a viewer, the one source of every route that
/// tells it: his own choice to himself, offline for an invisible member to others.
QString messengerPresenceFor(StandInSite &site, qint64 member, qint64 viewer);

/// "http://<host>" of the request, for URLs the site hands out.
QString requestOrigin(const SiteRequest &request);
/// The reply for a request without a signed-in member.
SiteReply notSignedIn();
/// A WordPress error reply with the messenger's error code.
SiteReply siteError(int status, const char *code, const QString &message);
/// The reply for a member who is not on the server.
SiteReply notMember();
/// A JSON body as an object (empty when it is not one).
QJsonObject jsonBody(const SiteRequest &request);
/// The current time, as the site writes it in records.
QString siteNow();
