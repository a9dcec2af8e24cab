#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

/// Reading rules shared by the site's content records (articles, comments, games, agenda events).
namespace RecordJson {

/// Fails the reading of a record: a value of the reply has a type the record does not accept.
[[noreturn]] void throwTypeError(const QString &record, const QString &key);

/// True for a JSON number without a fractional part (the JSON reader does not tell 3 from 3.0).
bool isInteger(const QJsonValue &value);

/// A decimal text (optional blanks around, sign, fraction, exponent) as a finite real; nothing when
/// it is anything else, a decimal comma included.
std::optional<double> parseReal(const QString &text);

/// Real, lenient: a number as a real, otherwise its text form read as a decimal number; nothing when
/// that fails (a missing value included).
std::optional<double> realLenient(const QJsonValue &value);

/// A text or nothing: a missing or null value gives nothing, a text itself, anything else fails with
/// a type error naming the record and key.
std::optional<QString> optionalText(const QJsonValue &value, const QString &record, const QString &key);

/// Replaces, anywhere in the URL, "http://" then "https://" followed by the local-development host
/// with the configured origin's scheme, "://", host and, when the origin names one, ":" and its port.
/// The URL is not trimmed; it comes back unchanged when the configured origin does not parse.
QString rewriteDevOrigin(const QString &url);

/// A name as the site stores it made plain: WordPress keeps names of terms, comment authors and
/// members with their HTML entities ("Jeux &amp; Consoles"), which are decoded here; a "<" stays a
/// character (a name holds no markup), no-break spaces become plain, the result is trimmed.
QString siteName(const QString &stored);

} // namespace RecordJson
