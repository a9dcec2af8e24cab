#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

/// The persistent key-value preference store (text and integer values) of the member's own settings.
class Preferences {
public:
    static Preferences &instance();

    std::optional<QString> string(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    void setString(const QString &key, const QString &value);
    void setInteger(const QString &key, qint64 value);
    bool contains(const QString &key) const;
    void remove(const QString &key);

    /// Test hook: keeps the preferences in the given ini file instead of the user's settings.
    static void useFileForTesting(const QString &path);

private:
    Preferences();
    std::unique_ptr<QSettings> m_settings;
};
