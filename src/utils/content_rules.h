#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

/// The text rules that the news, review, game and profile pages share.
namespace ContentRules {

/// Minutes to read an article body (HTML): its words (runs without white space of its plain text)
/// at 200 a minute, rounded up, from 1 to 999.
int readingMinutes(const QString &html);
/// The same from the body's plain text (`ArticleHtml::toPlainText`), read once for other uses too.
int readingMinutesOfText(const QString &plainText);

/// The article pages' date label: "5 mars 2024" for an ISO 8601 date or date-time (read as written,
/// no zone conversion); otherwise the text before the first "T", trimmed, or the text unchanged when
/// that is empty.
QString longDateLabel(const QString &date);
/// The lists' date label: "05/03/2024" for an ISO 8601 date or date-time; otherwise as
/// `longDateLabel` falls back.
QString listDateLabel(const QString &date);

/// A site date that no page rule words: "5 mars 2024" for an ISO 8601 date or date-time (read as
/// written, no zone conversion), with " à 14:05" when `withTime` and the text carries a time; "mars
/// 2024" for "2024-03"; otherwise the trimmed text unchanged ("2026", "TBA").
QString siteDateLabel(const QString &date, bool withTime = false);

/// A game's release date: an ISO 8601 date or date-time; else "yyyy-MM" (first of the month),
/// "yyyy" (1 January) or "dd/MM/yyyy", in local time, out-of-range fields rolling over; none for a
/// blank text, "n/a" in any case and anything else.
std::optional<QDateTime> parseReleaseDate(const QString &text);
/// "dd/MM/yyyy" of `parseReleaseDate`, or an empty text when the date does not parse.
QString releaseDateLabel(const QString &text);

/// The teaser of a review card: the trimmed excerpt, else the trimmed verdict, else the trimmed plain
/// content (its first 180 characters and "..." when longer), else "Lire le test complet.".
QString reviewTeaser(const QString &excerpt, const QString &verdict, const QString &plainContent);

/// At most `units` UTF-16 code units of `text`, one fewer when the cut would split a surrogate pair.
QString leftUnits(const QString &text, qsizetype units);
/// The first `count` user-perceived characters of `text` (an emoji, an accented letter written with
/// a combining mark and a flag each count as one).
QString leadingCharacters(const QString &text, int count);
/// A name's initial: its first whole character, trimmed and upper-cased; empty for a blank name.
QString initialOf(const QString &name);
/// A member's initials on the profile pages: "M" for a blank name; the first whole character of the
/// first word, and of the second when there are two or more words (words split on white space),
/// upper-cased.
QString memberInitials(const QString &name);
/// Initials as the profile banner draws them: trimmed; "M" when empty; at most two whole characters,
/// case unchanged.
QString shortInitials(const QString &initials);

} // namespace ContentRules
