#pragma once

#include "models/community_post_record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

/// The site's whole reply for a member's public profile, read once by fromJson/fromReply. It is
/// read leniently and never fails: a text is the value's text form ("" when missing or null), a
/// number is truncated to an integer (a numeric text counts as its number, 0 otherwise), a flag
/// counts only when it is exactly true, and a map or list of another shape counts as empty.
struct PublicProfileRecord {
    /// One entry of `socials` or `gaming_handles`: its key and its value's text form.
    struct Handle {
        QString key;
        QString value;
        bool operator==(const Handle &) const = default;
    };
    /// `profile`.`relation`.
    struct Relation {
        bool isSelf = false;
        bool isFollowing = false;
        bool isFriend = false;
        bool hasRequestedFriendship = false;
        bool canAcceptFriendRequest = false;
        bool operator==(const Relation &) const = default;
    };
    /// `profile`.`stats`.
    struct Stats {
        qint64 followers = 0;
        qint64 following = 0;
        qint64 friends = 0;
        bool operator==(const Stats &) const = default;
    };
    /// One entry of `collection_games` or `hype_games`.
    struct Game {
        QString name;     ///< "" when missing
        QString imageUrl; ///< `image_url`, remapped
        bool operator==(const Game &) const = default;
    };

    bool refused = false;                  ///< `success` is exactly false
    std::optional<QString> refusalMessage; ///< `message`; none when missing or null
    bool selfAtTop = false;                ///< the top-level `is_self`
    bool hasProfile = false;               ///< `profile` is a map (the fields below are empty otherwise)
    qint64 id = 0;                         ///< `profile`.`id`, 0 for none
    QString name;
    QString displayName;
    QString username;
    QString avatarUrl; ///< remapped
    QString bannerUrl; ///< remapped
    QString status;    ///< the presence key as sent
    QString about;     ///< `about_description` as sent
    QString profileUrl;
    Stats stats;
    Relation relation;
    /// Network name to handle, in the order the site wrote them when the reply's text was given
    /// (fromReply), else in the keys' order.
    QList<Handle> socials;
    bool showSocials = false; ///< `privacy_show_socials`
    /// Platform to handle, ordered as `socials`; an empty list (anything but a map) gives none.
    QList<Handle> gamingHandles;
    QList<CommunityPostRecord> posts; ///< the map entries of `posts`, in order
    QList<Game> collectionGames;
    QList<Game> hypeGames;

    static PublicProfileRecord fromJson(const QJsonObject &object);
    /// fromJson with the handles' order read from the reply's text (`text`, already read as JSON).
    static PublicProfileRecord fromReply(const QJsonObject &object, const QByteArray &text);

    /// A refusal is marked by `success` being exactly false; anything else, or none, is success.
    bool isRefusal() const { return refused; }
    /// The refusal's text (`message`), "" when missing.
    QString message() const { return refusalMessage.value_or(QString()); }
    /// `profile`.`id`; 0 for none.
    qint64 profileId() const { return id; }
    /// The profile is the signed-in member's own: the top-level `is_self` or `profile`.`relation`.`is_self`.
    bool isSelf() const { return selfAtTop || relation.isSelf; }
    /// One relation flag by its key (`is_following`, `is_friend`…); false for a key it does not know.
    bool relationFlag(const QString &key) const;
    /// `followers`, `following` or `friends` of `stats`; 0 for another key.
    qint64 stat(const QString &key) const;
    /// The handles in the site's order (the fields themselves, kept for their readers).
    const QList<Handle> &socialsInOrder() const { return socials; }
    const QList<Handle> &gamingHandlesInOrder() const { return gamingHandles; }

    bool operator==(const PublicProfileRecord &) const = default;
};
