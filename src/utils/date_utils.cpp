/*
 * Reads ISO 8601 text into a QDateTime and writes dates back as French or numeric labels. parseIso
 * matches one pattern, does the calendar arithmetic in UTC, then attaches the local zone or the
 * written offset without converting the clock time. The label functions take a plain QDate, so the
 * day they print is the day that was written. Month names come from two fixed tables indexed by
 * month minus one.
 */
#include "utils/date_utils.h"

#include <QRegularExpression>
#include <array>

namespace DateUtils {

namespace {

const std::array<const char *, 12> kMonthNames = {"janvier",   "février", "mars",     "avril",
                                                  "mai",       "juin",    "juillet",  "août",
                                                  "septembre", "octobre", "novembre", "décembre"};
// Cutting the full names to three letters would not do: "juin" and "juillet" both start with
// "jui".
const std::array<const char *, 12> kMonthAbbreviations = {"JAN", "FÉV", "MAR", "AVR", "MAI", "JUN",
                                                          "JUL", "AOÛ", "SEP", "OCT", "NOV", "DÉC"};

// parseIso reads the groups by number: 1 to 3 date, 4 to 6 time, 7 fraction, 8 zone. A new
// capturing group would shift them.
const QRegularExpression &isoPattern() {
    // Date (extended or basic), then an optional time of day with an optional fraction and zone.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4})-?(\d{2})-?(\d{2}))"
                       R"((?:[Tt ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)"
                       R"( ?([Zz]|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch &match, int group) {
    // An optional part that was not written is captured as empty and counts as 0, so "T14" means
    // 14:00:00.
    const QString text = match.captured(group);
    return text.isEmpty() ? 0 : text.toInt();
}

} // namespace

std::optional<QDateTime> parseIso(const QString &text) {
    const QRegularExpressionMatch match = isoPattern().match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int year = capturedInt(match, 1);
    const int month = capturedInt(match, 2);
    const int day = capturedInt(match, 3);
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;

    // Fields are summed without a range check, so the excess carries over: 25:00 on 5 March
    // becomes 01:00 on 6 March.
    qint64 millis =
        (capturedInt(match, 4) * 3600LL + capturedInt(match, 5) * 60LL + capturedInt(match, 6)) * 1000;
    const QString fraction = match.captured(7);
    // Padding on the right keeps the decimal place: "5" becomes "500", half a second. Digits past
    // the third are dropped, not rounded.
    if (!fraction.isEmpty())
        millis += QStringView(fraction).left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();

    // The calendar arithmetic runs in UTC so that no daylight-saving change of the local zone can
    // shift the written time; the zone is attached to the written date and time afterwards.
    const QDateTime asWritten = QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(millis);
    const QString zone = match.captured(8);
    QDateTime result;
    if (zone.isEmpty()) {
        result = QDateTime(asWritten.date(), asWritten.time(), Qt::LocalTime);
    } else {
        int offsetSeconds = 0;
        if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
            QString digits = zone.mid(1);
            digits.remove(QLatin1Char(':'));
            // "+05:30" is reduced to "0530", giving 18000 + 1800 = 19800 seconds. With "+02" the
            // minutes part is empty and reads as 0.
            offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
            if (zone.startsWith(QLatin1Char('-')))
                offsetSeconds = -offsetSeconds;
        }
        result = QDateTime(asWritten.date(), asWritten.time(), Qt::OffsetFromUTC, offsetSeconds);
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QString frenchMonthName(int month) {
    if (month < 1 || month > 12)
        return {};
    // The array does not check its index, so the range test above must stay ahead of this lookup.
    return QString::fromUtf8(kMonthNames[static_cast<size_t>(month - 1)]);
}

QString frenchMonthAbbreviation(int month) {
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(kMonthAbbreviations[static_cast<size_t>(month - 1)]);
}

QString longFrenchDate(const QDate &date) {
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(frenchMonthName(date.month())).arg(date.year());
}

QString slashDate(const QDate &date) {
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

// With zero-padded fields, largest unit first, text order matches date order for years 1 to 9999.
QString isoDate(const QDate &date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace DateUtils
