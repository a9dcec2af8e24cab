#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

/// One Set-Cookie line as the site client's jar reads it.
struct SetCookieLine {
    QString name;  ///< the text before the first "=" of the first part, trimmed
    QString value; ///< the rest of the first part, trimmed, quotes kept
    /// The line ends the cookie: Max-Age of 0 or less, or else an Expires date that has passed.
    bool expired = false;

    /// Reads a line: its first part (before the first ";") split at its first "="; nothing when that
    /// part has no "=", begins with it or has a blank name. Of the attributes only the expiry counts:
    /// Max-Age wins over Expires; a value of either that does not read is ignored.
    static std::optional<SetCookieLine> parse(const QByteArray &line,
                                              const QDateTime &now = QDateTime::currentDateTimeUtc());

    /// A cookie that stands for something: not expired and not a value that only clears one (empty,
    /// "+" as PHP writes WordPress's blank, or "deleted" as PHP writes an empty one).
    bool carriesValue() const;
};
