#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The site's messenger server rows, each read once where it arrives and carried as it is through
// the cache, the states and the models. `fromJson` reads a row leniently (ids and counts as text or
// number, missing names); `toJson` writes back the keys it read, so that a cached row reads back
// equal. Addresses are kept remapped (WpApiService::remapMediaUrl), which a second reading leaves
// as they are.

/// Initials shown for a server without a picture: the name trimmed ("?" when nothing is left), then
/// the first character of each of its first two words, or the first two characters of a single word,
/// upper-cased. Characters are whole ones (an emoji with its modifiers is one).
QString messengerServerInitials(const QString &name);

/// One server of the member's server list (the site's `servers`, also as cached).
struct MessengerServer {
    qint64 id = 0;               ///< `id`, lenient; 0 when absent
    std::optional<QString> name; ///< `name` as text; none when absent or null
    QString iconUrl;             ///< `icon_url` remapped; "" for none

    static MessengerServer fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    /// The hover text of its rail button: the name, "Serveur" when absent or blank.
    QString tooltip() const;
    QString initials() const { return messengerServerInitials(name.value_or(QString())); }

    bool operator==(const MessengerServer &other) const = default;
};

/// The `server` object of a server's detail, and of the settings routes' replies: what the banner
/// and the settings page show. A key the site left out stays none, so that a reply that names only
/// some of them changes only those.
struct MessengerServerSettings {
    Q_GADGET
public:
    qint64 id = 0;                    ///< `id`, lenient; 0 when absent
    std::optional<QString> name;      ///< `name` as text; none when absent or null
    std::optional<QString> iconUrl;   ///< `icon_url` remapped ("" for null); none when absent
    std::optional<QString> bannerUrl; ///< `banner_url` remapped ("" for null); none when absent
    std::optional<bool> isPublic;     ///< `is_public`: true, 1 or "1"; none when absent

    static MessengerServerSettings fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    /// The name, "Serveur" when absent.
    QString title() const { return name.value_or(QStringLiteral("Serveur")); }
    QString icon() const { return iconUrl.value_or(QString()); }
    QString banner() const { return bannerUrl.value_or(QString()); }
    bool listed() const { return isPublic.value_or(false); }

    bool operator==(const MessengerServerSettings &other) const = default;
};

/// One channel of a server.
struct MessengerChannel {
    qint64 id = 0;                         ///< `id`, lenient; 0 when absent
    QString name;                          ///< "" when absent
    QString type = QStringLiteral("text"); ///< `type` as text, "text" when absent
    QString icon;                          ///< the icon key, "" when absent
    int userLimit = 0;                     ///< `user_limit`, lenient; 0 or less: no limit

    static MessengerChannel fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool isVoice() const { return type == QLatin1String("voice"); }
    bool isText() const { return type == QLatin1String("text"); }

    bool operator==(const MessengerChannel &other) const = default;
};

/// A server's detail as the site (or the cache) gives it: `server`, `channels` and the member's `role`.
struct MessengerServerDetail {
    std::optional<MessengerServerSettings> server; ///< none when `server` is not an object
    QList<MessengerChannel> channels;              ///< the object entries of `channels`, in order
    QString role;                                  ///< `role` as text, "" when absent

    static MessengerServerDetail fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    /// Owners and admins manage a server.
    static bool canManage(const QString &role);

    bool operator==(const MessengerServerDetail &other) const = default;
};

/// The reply of a server icon or banner upload.
struct UploadedServerMedia {
    QString url;                                   ///< `url` remapped; "" when absent
    std::optional<MessengerServerSettings> server; ///< none when `server` is not an object

    static UploadedServerMedia fromJson(const QJsonObject &object);
    bool operator==(const UploadedServerMedia &other) const = default;
};

/// An invitation to a server, as the site made it (the reply's `invite`).
struct MessengerInvite {
    QString url;  ///< the invitation link; "" when absent
    QString code; ///< "" when absent

    static MessengerInvite fromJson(const QJsonObject &object);
    bool operator==(const MessengerInvite &other) const = default;
};
