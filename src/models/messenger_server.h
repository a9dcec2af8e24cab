#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

/// Initials shown for a server without a picture: the name trimmed ("?" when nothing is left), then
/// the first character of each of its first two words, or the first two characters of a single word,
/// upper-cased. Characters are whole ones (an emoji with its modifiers is one).
QString messengerServerInitials(const QString &name);

/// One entry of the member's server list (the site's `servers`, also as cached).
struct MessengerServerEntry {
    qint64 id = 0;               ///< `id`, lenient; 0 when absent
    std::optional<QString> name; ///< `name` as text; none when absent or null
    QString iconUrl;             ///< `icon_url` remapped; "" for none

    static MessengerServerEntry fromJson(const QJsonObject &object);
    /// The hover text of its rail button: the name, "Serveur" when absent or blank.
    QString tooltip() const;
    QString initials() const { return messengerServerInitials(name.value_or(QString())); }

    bool operator==(const MessengerServerEntry &other) const = default;
};

/// The `server` object of a server's detail: what the banner and the settings show.
struct MessengerServerInfo {
    QJsonObject raw;             ///< the object as received, handed on whole to the settings page
    std::optional<QString> name; ///< `name` as text; none when absent or null
    QString bannerUrl;           ///< `banner_url` remapped
    QString iconUrl;             ///< `icon_url` remapped
    bool isPublic = false;       ///< `is_public`: true, 1 or "1"

    static MessengerServerInfo fromJson(const QJsonObject &object);
    /// The name, "Serveur" when absent.
    QString title() const;

    bool operator==(const MessengerServerInfo &other) const = default;
};

/// One channel of a server.
struct MessengerChannel {
    qint64 id = 0;                         ///< `id`, lenient; 0 when absent
    QString name;                          ///< "" when absent
    QString type = QStringLiteral("text"); ///< `type` as text, "text" when absent
    QString icon;                          ///< the icon key, "" when absent
    int userLimit = 0;                     ///< `user_limit`, lenient; 0 or less: no limit

    static MessengerChannel fromJson(const QJsonObject &object);
    bool isVoice() const { return type == QLatin1String("voice"); }
    bool isText() const { return type == QLatin1String("text"); }

    bool operator==(const MessengerChannel &other) const = default;
};

/// A server's detail as the site (or the cache) gives it: `server`, `channels` and the member's `role`.
struct MessengerServerPayload {
    std::optional<MessengerServerInfo> server; ///< none when `server` is not an object
    QList<MessengerChannel> channels;          ///< the object entries of `channels`, in order
    QString role;                              ///< `role` as text, "" when absent

    static MessengerServerPayload fromJson(const QJsonObject &object);
    /// Owners and admins manage a server.
    static bool canManage(const QString &role);
};
