#pragma once

#include "utils/json_utils.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

/// The signed-in member's profile: the `profile` object of the site's profile route. The whole object
/// is kept; the readers below hold the rules that several screens share.
struct MemberProfileRecord {
    QJsonObject raw;

    static MemberProfileRecord fromJson(const QJsonObject &object);

    /// User id: `id`, else `user_id` (numbers truncated; none = 0).
    qint64 userId() const;
    /// Display name: the first of `name`, `display_name`, `slug`, `username` that is present and not
    /// null, in its text form and trimmed; "" when there is none. An empty text is taken, not skipped.
    QString displayName() const;
    /// Handle: the first of `slug`, `username` that is present and not null, text form, trimmed.
    QString handle() const;
    /// The name a view shows: the display name, else the handle, else "Membre".
    QString shownName() const;
    /// `name` as the edit form fills its display-name field.
    QString name() const;
    /// Avatar and banner URLs, remapped for the configured origin.
    QString avatarUrl() const;
    QString bannerUrl() const;
    QString email() const;
    /// `stats`.`key` as the site wrote it (a number or a text, in its text form); "0" when `stats` is
    /// not an object or the count is missing or null.
    QString statText(const QString &key) const;
    /// `stats`.`followers` / `following` / `friends`; an absent or non-object `stats` counts as empty.
    qint64 stat(const QString &key) const;
    /// `unread_notifications`, a number or numeric text; unparsable = 0.
    qint64 unreadNotifications() const;
    QString aboutDescription() const;
    /// One handle of `socials` (`x`, `instagram`, `youtube`, `twitch`).
    QString social(const QString &network) const;
    /// One handle of `gaming_handles` (`psn`, `xbox`, `steam`).
    QString gamingHandle(const QString &platform) const;
    /// The console keys of `owned_consoles`, each printed to text.
    QStringList ownedConsoles() const;
    /// `profile_visibility`; "private" when missing.
    QString profileVisibility() const;
    /// Privacy switches: on for true, 1 and "1" (the edit form sends "1"/"0", which a site may keep and
    /// send back as text).
    bool privacyShowSocials() const;
    bool privacyProfileIndexing() const;
    bool privacyCommunityMentions() const;
};

/// The edit form's values, written as the profile route's form fields in the order the site expects.
struct MemberProfileUpdate {
    QString displayName;
    QString email;
    QString aboutDescription;
    QString profileVisibility;
    QString socialX;
    QString socialInstagram;
    QString socialYoutube;
    QString socialTwitch;
    QString gamingPsn;
    QString gamingXbox;
    QString gamingSteam;
    bool privacyShowSocials = false;
    bool privacyProfileIndexing = false;
    bool privacyCommunityMentions = false;
    QStringList ownedConsoles;

    /// The console keys the edit form offers.
    static const QStringList &consoleKeys();
    /// The form fields: texts trimmed (the visibility unchanged), switches "1"/"0", consoles joined by ",".
    QList<std::pair<QString, QString>> toFormFields() const;
};
