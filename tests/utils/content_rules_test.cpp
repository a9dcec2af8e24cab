/*
 * Checks the text rules behind what a reader sees: reading times, date labels, teasers, initials,
 * and the addresses that may load or open. Most tests pair inputs with expected results in a table
 * and loop over it, streaming the input into the failure message so the row can be found. Article
 * tests fill the fields and let ArticleRules pick the one that counts. No state passes between
 * tests, so their order is free.
 */
#include "models/article_rules.h"
#include "utils/content_rules.h"
#include "utils/link_rules.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString words(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("mot"));
    return list.join(QLatin1Char(' '));
}

TEST(ReadingMinutes, TwoHundredWordsAMinuteRoundedUpFromOneTo999) {
    // The count is divided by 200, rounded up and held between 1 and 999: 300000 words would give
    // 1500 but stop at 999. The script row would reach 600 words and 3 minutes if hidden text
    // counted. The last row has 3 words 67 times, 201 in all; were the no-break space no
    // separator, 134 words would give 1 minute.
    const std::pair<QString, int> cases[] = {
        {QString(), 1},
        {QStringLiteral("<p> </p>"), 1},
        {words(200), 1},
        {words(201), 2},
        {QStringLiteral("<p>%1</p><p>%1</p>").arg(words(150)), 2},
        {words(300000), 999},
        // Words a reader never sees do not count.
        {QStringLiteral("<p>%1<script>%2</script></p>").arg(words(200), words(400)), 1},
        // Tags and entities are no words; a no-break space separates two.
        {QStringLiteral("<p>un&nbsp;deux</p> <p>trois</p> ").repeated(67), 2},
    };
    for (const auto &[html, minutes] : cases)
        EXPECT_EQ(ContentRules::readingMinutes(html), minutes) << html.left(80).toStdString();
}

TEST(ReadingMinutes, OfAnArticleReadTheHtmlElseThePlainContent) {
    Article article;
    article.content = words(500);
    EXPECT_EQ(ArticleRules::readingMinutes(article), 3);
    // The 500 plain words stay in place, so a result of 1 shows that the HTML replaces them;
    // adding both would still give 3.
    article.contentHtml = QStringLiteral("<p>%1</p>").arg(words(10));
    EXPECT_EQ(ArticleRules::readingMinutes(article), 1);
    // Plain content is escaped: a literal tag in it stays text.
    Article plain;
    plain.content = QStringLiteral("Le <b> reste du texte");
    EXPECT_EQ(ArticleRules::bodyHtml(plain), QStringLiteral("Le &lt;b&gt; reste du texte"));
}

struct DateCase {
    const char *text;
    const char *longLabel;
    const char *listLabel;
};

TEST(DateLabels, LongAndListLabels) {
    // An ISO text must parse as a whole before it is reworded. The "Tmidi" row does not, so its
    // first part comes back as written and not as 5 mars 2024. "TBA" has nothing before its "T",
    // hence the unchanged text.
    const DateCase cases[] = {
        {"2024-03-05T14:00:00", "5 mars 2024", "05/03/2024"},
        {"2024-03-05", "5 mars 2024", "05/03/2024"},
        {"2024-03-05 14:00", "5 mars 2024", "05/03/2024"},
        {"2025-03-14T10:00:00", "14 mars 2025", "14/03/2025"},
        {"2024-08-01T09:00:00.123+02:00", "1 août 2024", "01/08/2024"},
        // The written day, not converted to another zone.
        {"2024-12-31T23:30:00-05:00", "31 décembre 2024", "31/12/2024"},
        {"20240205T0800Z", "5 février 2024", "05/02/2024"},
        // Not ISO: the part before the first "T", trimmed, else the text unchanged.
        {"05/03/2024", "05/03/2024", "05/03/2024"},
        {"14 mars", "14 mars", "14 mars"},
        {" 2024-03-05Tmidi ", "2024-03-05", "2024-03-05"},
        {"TBA", "TBA", "TBA"},
        {"", "", ""},
    };
    for (const DateCase &c : cases) {
        EXPECT_EQ(ContentRules::longDateLabel(QString::fromUtf8(c.text)).toStdString(), c.longLabel)
            << c.text;
        EXPECT_EQ(ContentRules::listDateLabel(QString::fromUtf8(c.text)).toStdString(), c.listLabel)
            << c.text;
    }
}

// The site's own dates shown elsewhere (posts, reader reviews, release lines, threads) read in French;
// a time shows only where asked and only when written; what does not parse stays as sent.
TEST(DateLabels, SiteDatesInFrench) {
    struct Case {
        const char *text;
        const char *dateOnly;
        const char *withTime;
    };
    // The time is cut to the minute, not rounded: 09:31:59 shows 09:31. An offset leaves the
    // written hour alone. A year and month give the month's name, but month 13 stays as sent here,
    // whereas parseReleaseDate rolls it into the next year.
    const Case cases[] = {
        {"2026-12-16 09:31:59", "16 décembre 2026", "16 décembre 2026 à 09:31"},
        {"2025-09-04", "4 septembre 2025", "4 septembre 2025"},
        {"2026-03-12T18:30:00", "12 mars 2026", "12 mars 2026 à 18:30"},
        {" 2024-08-01T09:05:00+02:00 ", "1 août 2024", "1 août 2024 à 09:05"},
        {"2026-07", "juillet 2026", "juillet 2026"},
        {"2026-13", "2026-13", "2026-13"},
        {"2026", "2026", "2026"},
        {"Il y a 2 h", "Il y a 2 h", "Il y a 2 h"},
        {"n/a", "n/a", "n/a"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ContentRules::siteDateLabel(QString::fromUtf8(c.text)).toStdString(), c.dateOnly) << c.text;
        EXPECT_EQ(ContentRules::siteDateLabel(QString::fromUtf8(c.text), true).toStdString(), c.withTime)
            << c.text;
    }
}

TEST(ReleaseDates, ParseAndLabel) {
    // A missing month or day counts as 1. Fields out of range carry over as in calendar
    // arithmetic: month 13 of 2025 is January 2026, and day 0 of March is the last day of
    // February, the 28th in 2025.
    const std::pair<const char *, const char *> parsed[] = {
        {"2026-07", "01/07/2026"},
        {"2026", "01/01/2026"},
        {"14/03/2026", "14/03/2026"},
        {"2026-03-14 18:00:00", "14/03/2026"},
        {"2026-03-14", "14/03/2026"},
        {" 2026-03-14T09:00:00Z ", "14/03/2026"},
        {"20260314", "14/03/2026"},
        // Out of range rolls over.
        {"2025-13", "01/01/2026"},
        {"31/04/2025", "01/05/2025"},
        {"00/03/2025", "28/02/2025"},
    };
    for (const auto &[text, label] : parsed) {
        EXPECT_TRUE(ContentRules::parseReleaseDate(QString::fromUtf8(text)).has_value()) << text;
        EXPECT_EQ(ContentRules::releaseDateLabel(QString::fromUtf8(text)).toStdString(), label) << text;
    }
    // Field widths and separators are strict: a two-digit year, a one-digit month or slashes after
    // a leading year are refused. The last text is 2026 in Arabic-Indic digits, which a test for
    // any Unicode digit would let through.
    for (const char *text : {"", "   ", "n/a", "N/A", "N/a", "TBA", "2026/03/14", "mars 2026", "14/3/2026",
                             "26", "2026-7", "\u0662\u0660\u0662\u0666"}) {
        EXPECT_FALSE(ContentRules::parseReleaseDate(QString::fromUtf8(text)).has_value()) << text;
        EXPECT_EQ(ContentRules::releaseDateLabel(QString::fromUtf8(text)), QString()) << text;
    }
    // The time of day is kept, so that releases of one day order by their hour.
    EXPECT_EQ(ContentRules::parseReleaseDate("2026-03-14 18:00:00")->time(), QTime(18, 0));
    EXPECT_EQ(ContentRules::parseReleaseDate("2026")->time(), QTime(0, 0));
}

TEST(ReviewTeaser, ExcerptElseVerdictElseTheContentCut) {
    const QString c180 = QString(180, QLatin1Char('a'));
    const QString c181 = c180 + QLatin1Char('b');
    // An emoji standing across the 180th unit is not split.
    const QString emojiAtCut = QString(179, QLatin1Char('a')) + QStringLiteral("😀 fin");
    struct Case {
        QString excerpt, verdict, content, teaser;
    };
    // Each source is trimmed before it is judged, so a blank excerpt gives way to the verdict.
    // Exactly 180 units show whole; 181 become 180 plus three dots. The emoji fills units 180 and
    // 181, so the cut steps back to 179.
    const Case cases[] = {
        {QStringLiteral("  Extrait  "), QStringLiteral("Verdict"), QStringLiteral("Contenu"),
         QStringLiteral("Extrait")},
        {QStringLiteral(" \n "), QStringLiteral(" Verdict "), QStringLiteral("Contenu"),
         QStringLiteral("Verdict")},
        {QString(), QString(), QStringLiteral(" Contenu "), QStringLiteral("Contenu")},
        {QString(), QString(), c180, c180},
        {QString(), QString(), c181, c180 + QStringLiteral("...")},
        {QString(), QString(), emojiAtCut, QString(179, QLatin1Char('a')) + QStringLiteral("...")},
        {QString(), QString(), QStringLiteral("  "), QStringLiteral("Lire le test complet.")},
    };
    for (const Case &c : cases) {
        Article article;
        article.excerpt = c.excerpt;
        article.reviewVerdict = c.verdict;
        article.content = c.content;
        EXPECT_EQ(ArticleRules::reviewTeaser(article), c.teaser) << c.content.left(20).toStdString();
    }
}

TEST(Characters, MemberInitialsTakeTheFirstTwoWordsWholeCharacters) {
    // Words split at tabs as well as spaces, and small ones are not skipped: "élodie de la tour"
    // gives ÉD. An accent written as a separate mark stays with its letter, and a blank name falls
    // back to M.
    const std::pair<const char *, const char *> initials[] = {
        {"", "M"},        {"   ", "M"},  {"camille", "C"},           {"camille laurent dupont", "CL"},
        {" a\tb ", "AB"}, {"🎮 👾", "🎮👾"}, {"e\u0301lise", "E\u0301"}, {"élodie de la tour", "ÉD"},
    };
    for (const auto &[name, expected] : initials)
        EXPECT_EQ(ContentRules::memberInitials(QString::fromUtf8(name)).toStdString(), expected) << name;
    // The banner's shortening: at most two whole characters, case kept.
    const std::pair<const char *, const char *> shortened[] = {
        {"", "M"},
        {"  ", "M"},
        {"c", "c"},
        {" CL ", "CL"},
        {"ABC", "AB"},
        {"🎮👾x", "🎮👾"},
        {"👍🏽ab", "👍🏽a"},
    };
    for (const auto &[text, expected] : shortened)
        EXPECT_EQ(ContentRules::shortInitials(QString::fromUtf8(text)).toStdString(), expected) << text;
}

TEST(Characters, InitialsAndCutsTakeWholeCharacters) {
    // Unlike memberInitials, a blank name gives an empty result here. The initial can exceed one
    // letter: the capital of ß is SS, and a flag is two code points that must stay together.
    const std::pair<const char *, const char *> initials[] = {
        {"camille", "C"},           {"  élodie ", "É"}, {"\u00e9mile", "\u00c9"},
        {"e\u0301mile", "E\u0301"}, {"😀 Zoé", "😀"},     {"👍🏽Bob", "👍🏽"},
        {"🇫🇷 France", "🇫🇷"},        {"ßeta", "SS"},     {"", ""},
        {" \u00a0 ", ""},
    };
    for (const auto &[name, initial] : initials)
        EXPECT_EQ(ContentRules::initialOf(QString::fromUtf8(name)).toStdString(), initial) << name;

    // leadingCharacters counts characters as a reader sees them, leftUnits counts UTF-16 units.
    // "ab😀" holds 4 units, so a limit of 3 falls inside the emoji and the cut steps back to 2.
    EXPECT_EQ(ContentRules::leadingCharacters(QStringLiteral("😀🎮xyz"), 2), QStringLiteral("😀🎮"));
    EXPECT_EQ(ContentRules::leadingCharacters(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(ContentRules::leadingCharacters(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(ContentRules::leftUnits(QStringLiteral("ab😀"), 3), QStringLiteral("ab"));
    EXPECT_EQ(ContentRules::leftUnits(QStringLiteral("ab😀"), 4), QStringLiteral("ab😀"));
    EXPECT_EQ(ContentRules::leftUnits(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    // QString::left would return the whole string for a negative length; here the result is empty.
    EXPECT_EQ(ContentRules::leftUnits(QStringLiteral("abc"), -1), QString());
}

TEST(LinkRules, WhatLoadsAndWhatOpens) {
    // An address needs http or https, in either case, and a host. "http:/sans-hote" has only a
    // path after its scheme, so it is refused like the relative ones.
    const std::pair<const char *, bool> images[] = {
        {"https://s.fr/a.jpg", true},
        {"  HTTP://S.FR/a.jpg ", true},
        {"http://127.0.0.1:8787/a.png", true},
        {"data:image/png;base64,AA", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"qrc:/logo.png", false},
        {"/wp-content/a.jpg", false},
        {"//cdn.fr/a.jpg", false},
        {"http:/sans-hote", false},
        {"ftp://s.fr/a.jpg", false},
        {"", false},
    };
    for (const auto &[text, loads] : images)
        EXPECT_EQ(!LinkRules::webImageAddress(QString::fromUtf8(text)).isEmpty(), loads) << text;
    EXPECT_EQ(LinkRules::webImageAddress("  https://s.fr/a.jpg "), "https://s.fr/a.jpg");

    const std::pair<const char *, bool> links[] = {
        {"https://exemple.fr/a?b=1", true},
        {"http://exemple.fr", true},
        {"mailto:redaction@exemple.fr", true},
        {"MAILTO:x@y.fr", true},
        {"mailto:", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"qrc:/x.qml", false},
        {"zentrovia://invite/abc", false},
        {"/relatif", false},
        {"", false},
    };
    for (const auto &[text, opens] : links)
        EXPECT_EQ(!LinkRules::openableLink(QString::fromUtf8(text)).isEmpty(), opens) << text;
}

TEST(LinkRules, AMailLinkKeepsOnlyItsRecipientsSubjectAndBody) {
    // Parameters pass by name from a short list (to, cc, subject, body), and those kept retain
    // their spelling and order. The rest go, bcc and the percent-encoded name included, and the
    // question mark goes too when none is left. Web links keep their query whole.
    const std::pair<const char *, const char *> cases[] = {
        {"mailto:a@exemple.fr?attach=/etc/passwd", "mailto:a@exemple.fr"},
        {"mailto:a@exemple.fr?subject=Salut%20toi&attach=/etc/passwd&body=Bonjour",
         "mailto:a@exemple.fr?subject=Salut%20toi&body=Bonjour"},
        {"mailto:a@exemple.fr?ATTACH=~/.ssh/id_rsa&Attachment=x&%61ttach=y&bcc=espion@x.fr&X-Header=1",
         "mailto:a@exemple.fr"},
        {"mailto:a@exemple.fr?to=b@exemple.fr&cc=c@exemple.fr&Subject=s",
         "mailto:a@exemple.fr?to=b@exemple.fr&cc=c@exemple.fr&Subject=s"},
        {"mailto:a@exemple.fr", "mailto:a@exemple.fr"},
        {"https://exemple.fr/a?attach=1", "https://exemple.fr/a?attach=1"},
    };
    for (const auto &[text, expected] : cases) {
        // FullyEncoded keeps %20 as written; the default form of toString would show a space and
        // fail the comparison.
        EXPECT_EQ(LinkRules::openableLink(QString::fromUtf8(text)).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(expected))
            << text;
    }
}

} // namespace
