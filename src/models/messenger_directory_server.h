#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

/// One public server of the directory.
struct MessengerDirectoryServer {
    qint64 id = 0;               ///< `id`, lenient; 0 when absent (the entry cannot be joined)
    std::optional<QString> name; ///< `name` as text; none when absent or null
    QString iconUrl;             ///< `icon_url` remapped
    QString bannerUrl;           ///< `banner_url` remapped
    qint64 voiceOnline = 0;      ///< members now in its voice channels
    qint64 memberCount = 0;
    bool joined = false; ///< `joined`: true, 1 or "1" (the member belongs to it)

    static MessengerDirectoryServer fromJson(const QJsonObject &object);
    /// The card's title: the name, "Serveur" when absent.
    QString cardTitle() const { return name.value_or(QStringLiteral("Serveur")); }
    QString initials() const;

    bool operator==(const MessengerDirectoryServer &other) const = default;
};
