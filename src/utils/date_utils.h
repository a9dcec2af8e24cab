#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

/// The date readings and labels shared by the content records and the pages that show them.
namespace DateUtils {

/// Reads an ISO 8601 calendar date or date-time, extended or basic form: a date alone, or a date
/// with a time after "T" or a blank (hours, optional minutes, seconds and fraction) and an optional
/// zone ("Z", ±hh, ±hhmm, ±hh:mm). Without a zone the value is local time; with one it keeps the
/// written offset, so its date and time read as written. Out-of-range fields roll over as calendar
/// arithmetic does (month 13 is January of the next year). Leading and trailing blanks are ignored.
std::optional<QDateTime> parseIso(const QString &text);

/// The French month name in lower case, "janvier" to "décembre"; empty outside 1..12.
QString frenchMonthName(int month);
/// The upper-case French month abbreviation of agenda badges, "JAN" to "DÉC"; empty outside 1..12.
QString frenchMonthAbbreviation(int month);

/// Day without leading zero, French month name and year: "7 mars 2026".
QString longFrenchDate(const QDate &date);
/// Two-digit day, two-digit month and four-digit year between slashes: "07/03/2026".
QString slashDate(const QDate &date);
/// Four-digit year, two-digit month and two-digit day joined by "-": "2026-03-05".
QString isoDate(const QDate &date);

} // namespace DateUtils
