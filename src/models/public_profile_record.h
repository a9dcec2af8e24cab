#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

/// The site's whole reply for a member's public profile. The reply is kept as it came; the readers
/// give the shared rules of the mini-profile and the public profile page.
struct PublicProfileRecord {
    using Handle = std::pair<QString, QJsonValue>;

    QJsonObject raw;
    /// The order the site wrote `profile`.`socials` and `profile`.`gaming_handles` in, which the
    /// reply's QJsonObject does not keep; empty when not known.
    QStringList socialsOrder;
    QStringList gamingHandlesOrder;

    static PublicProfileRecord fromJson(const QJsonObject &object);
    /// fromJson with the handles' order read from the reply's text (`text`, already read as JSON).
    static PublicProfileRecord fromReply(const QJsonObject &object, const QByteArray &text);

    /// A refusal is marked by `success` being exactly false; anything else, or none, is success.
    bool isRefusal() const;
    /// The refusal's text (`message`), "" when missing.
    QString message() const;
    /// The `profile` object (empty when missing or not an object).
    QJsonObject profile() const;
    /// `profile`.`relation` (empty when missing or not an object).
    QJsonObject relation() const;
    /// `profile`.`id`, read leniently; 0 for none.
    qint64 profileId() const;
    /// The profile is the signed-in member's own: the top-level `is_self` or `profile`.`relation`.`is_self`.
    bool isSelf() const;
    /// One relation flag of `profile`.`relation` (`is_following`, `is_friend`…).
    bool relationFlag(const QString &key) const;
    /// `profile`.`stats`.`followers` / `following` / `friends`.
    qint64 stat(const QString &key) const;
    /// `profile`.`socials`: network name to handle.
    QJsonObject socials() const;
    /// `profile`.`gaming_handles`: platform to handle; an empty list (or anything but an object) is none.
    QJsonObject gamingHandles() const;
    /// socials() and gamingHandles() in the site's order; keys of unknown place follow, sorted.
    QList<Handle> socialsInOrder() const;
    QList<Handle> gamingHandlesInOrder() const;
    /// The member's community posts and their game lists.
    QJsonArray posts() const;
    QJsonArray collectionGames() const;
    QJsonArray hypeGames() const;
};
