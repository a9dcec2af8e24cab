/*
 * Reads and writes settings through one QSettings object owned by the single instance. A write or
 * removal is followed by sync(), so the change goes to storage at once instead of waiting for the
 * event loop.
 */
#include "platform/preferences.h"

Preferences::Preferences()
    : m_settings(std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Zentrovia"),
                                             QStringLiteral("Zentrovia Messenger"))) {}

Preferences &Preferences::instance() {
    static Preferences preferences;
    return preferences;
}

std::optional<QString> Preferences::string(const QString &key) const {
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> Preferences::integer(const QString &key) const {
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // An ini file gives values back as text, so "42" reads as 42, while "abc" fails to convert and
    // looks the same as a missing key.
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void Preferences::setString(const QString &key, const QString &value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Preferences::setInteger(const QString &key, qint64 value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

bool Preferences::contains(const QString &key) const {
    return m_settings->contains(key);
}

void Preferences::remove(const QString &key) {
    m_settings->remove(key);
    m_settings->sync();
}

void Preferences::useFileForTesting(const QString &path) {
    // Swaps the store inside the single instance, so references already held to it use the new
    // file too.
    instance().m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}
