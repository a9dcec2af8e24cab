/*
 * Turns raw record text into the strings pages show: reading times, date labels, teasers and
 * initials. The date functions try DateUtils::parseIso first. When it fails, the label functions
 * fall back on the text itself, while parseReleaseDate tries a few looser forms and then gives
 * nothing. Shortening goes through leftUnits, which counts UTF-16 units, or leadingCharacters,
 * which counts graphemes. Nothing is kept between calls except the compiled patterns.
 */
#include "utils/content_rules.h"

#include "utils/article_html.h"
#include "utils/date_utils.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace ContentRules {

namespace {

constexpr int kWordsPerMinute = 200;
constexpr int kMaxReadingMinutes = 999;
constexpr qsizetype kTeaserLength = 180;

/// The text before the first "T", trimmed, or the text unchanged when that part is empty.
QString unparsedDateLabel(const QString &date) {
    // "TBA" begins with the separator, so the part before it is empty and the whole text is kept.
    const QString beforeTime = date.section(QLatin1Char('T'), 0, 0).trimmed();
    return beforeTime.isEmpty() ? date : beforeTime;
}

QDateTime localMidnight(const QDate &date) {
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

/// `day`/`month` of `year`, rolling over as calendar arithmetic does (month 13 is next January).
QDate rolledDate(int year, int month, int day) {
    // Starting from 1 January keeps every intermediate date real: 31/02/2024 becomes 1 February
    // plus 30 days, 2 March 2024. Year 0 does not exist for QDate, so it gives an invalid date
    // that the caller must test.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

} // namespace

int readingMinutes(const QString &html) {
    return readingMinutesOfText(ArticleHtml::toPlainText(html));
}

int readingMinutesOfText(const QString &text) {
    // Counts the gaps and adds one, which equals the word count only when single spaces part the
    // words and none lead or trail.
    const qsizetype words = text.isEmpty() ? 0 : text.count(QLatin1Char(' ')) + 1;
    // Integer division rounded up: 200 words give 399 / 200 = 1, 201 give 400 / 200 = 2. An empty
    // text gives 0, which the clamp lifts to 1.
    const qsizetype minutes = (words + kWordsPerMinute - 1) / kWordsPerMinute;
    return int(std::clamp<qsizetype>(minutes, 1, kMaxReadingMinutes));
}

QString longDateLabel(const QString &date) {
    if (const auto parsed = DateUtils::parseIso(date))
        return DateUtils::longFrenchDate(parsed->date());
    return unparsedDateLabel(date);
}

QString listDateLabel(const QString &date) {
    if (const auto parsed = DateUtils::parseIso(date))
        return DateUtils::slashDate(parsed->date());
    return unparsedDateLabel(date);
}

QString siteDateLabel(const QString &date, bool withTime) {
    const QString trimmed = date.trimmed();
    if (const auto parsed = DateUtils::parseIso(trimmed)) {
        QString label = DateUtils::longFrenchDate(parsed->date());
        // A date alone reads as midnight: only a written time is shown.
        static const QRegularExpression hasTime(QStringLiteral("^[0-9-]+[T ]"));
        // The parsed value cannot tell "2024-03-05" from the same day at 00:00, so the written
        // text is tested instead.
        if (withTime && hasTime.match(trimmed).hasMatch())
            label += QStringLiteral(" à ") + parsed->time().toString(QStringLiteral("HH:mm"));
        return label;
    }
    static const QRegularExpression yearMonth(QStringLiteral("^([0-9]{4})-([0-9]{2})$"));
    if (const auto m = yearMonth.match(trimmed); m.hasMatch()) {
        // Month 13 has no name, so "2024-13" falls through and is shown as written, whereas
        // parseReleaseDate rolls it to January 2025.
        const QString month = DateUtils::frenchMonthName(m.captured(2).toInt());
        if (!month.isEmpty())
            return month + QLatin1Char(' ') + m.captured(1);
    }
    return trimmed;
}

std::optional<QDateTime> parseReleaseDate(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (const auto iso = DateUtils::parseIso(trimmed))
        return iso;
    // ASCII digits only: \d would take in every script's digits.
    static const QRegularExpression yearMonth(QStringLiteral("^([0-9]{4})-([0-9]{2})$"));
    static const QRegularExpression yearOnly(QStringLiteral("^([0-9]{4})$"));
    static const QRegularExpression dayMonthYear(QStringLiteral("^([0-9]{2})/([0-9]{2})/([0-9]{4})$"));
    QDate date;
    // The three patterns exclude one another, so their order does not matter. "2024-03" gets this
    // far because parseIso requires a day.
    if (const auto m = yearMonth.match(trimmed); m.hasMatch())
        date = rolledDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    else if (const auto m = yearOnly.match(trimmed); m.hasMatch())
        date = rolledDate(m.captured(1).toInt(), 1, 1);
    else if (const auto m = dayMonthYear.match(trimmed); m.hasMatch())
        date = rolledDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Still a null date when no pattern matched; year "0000" matches but ends here too.
    if (!date.isValid())
        return std::nullopt;
    return localMidnight(date);
}

QString releaseDateLabel(const QString &text) {
    const auto date = parseReleaseDate(text);
    return date ? DateUtils::slashDate(date->date()) : QString();
}

QString reviewTeaser(const QString &excerpt, const QString &verdict, const QString &plainContent) {
    if (const QString e = excerpt.trimmed(); !e.isEmpty())
        return e;
    if (const QString v = verdict.trimmed(); !v.isEmpty())
        return v;
    const QString content = plainContent.trimmed();
    if (content.isEmpty())
        return QStringLiteral("Lire le test complet.");
    // The limit applies before the dots are added: 180 units are returned whole, while 181 become
    // up to 180 plus "...".
    if (content.size() <= kTeaserLength)
        return content;
    return leftUnits(content, kTeaserLength) + QStringLiteral("...");
}

QString leftUnits(const QString &text, qsizetype units) {
    if (units <= 0)
        return {};
    if (text.size() <= units)
        return text;
    // Reading at(units) is in range because the text is longer than units here. For "a" followed
    // by an emoji (three units), a cut at 2 would leave half the emoji, so only "a" is returned.
    if (text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate())
        --units;
    return text.left(units);
}

QString leadingCharacters(const QString &text, int count) {
    if (count <= 0 || text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        // The finder gives -1 once past the end, so a count larger than the text returns all of
        // it.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

QString initialOf(const QString &name) {
    return leadingCharacters(name.trimmed(), 1).toUpper();
}

QString memberInitials(const QString &name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("M");
    // Only white space parts words: "jean paul marie" gives "JP", "jean-paul" gives "J".
    QString initials = leadingCharacters(words.at(0), 1);
    if (words.size() >= 2)
        initials += leadingCharacters(words.at(1), 1);
    return initials.toUpper();
}

QString shortInitials(const QString &initials) {
    const QString trimmed = initials.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("M") : leadingCharacters(trimmed, 2);
}

} // namespace ContentRules
