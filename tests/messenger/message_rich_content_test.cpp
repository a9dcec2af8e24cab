/*
 * Checks how a message's text and media fields become what the view shows, mostly through tables
 * of inputs and expected results. Text is split into spans, spans become HTML, and the HTML passes
 * through the sanitiser; sizes, the clock and video cards are checked as plain functions.
 * MessageRichContentParts is then tested as the object that combines these rules, and
 * RichContentRules as the way a link is opened. Those later tests share a fixture that replaces
 * the global settings and the global URL launcher, and both must be put back after each test.
 */
#include "messenger/message/message_rich_content.h"
#include "services/wp_api_service_testing.h"
#include "ui_support/recording_url_launcher.h"
#include "utils/html_rich_text.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using RichContent::TextSpan;

// Writes plain spans in quotes and links in brackets, so that one string shows both the kind of a
// span and where it begins and ends. An empty list gives an empty string.
std::string show(const QList<TextSpan> &spans) {
    QStringList parts;
    for (const TextSpan &span : spans)
        parts << (span.link ? QStringLiteral("[%1]") : QStringLiteral("'%1'")).arg(span.text);
    return parts.join(QLatin1Char(' ')).toStdString();
}

TEST(MessageTextSpans, EveryCharacterOnceAndOnlyTheLinkUnderlined) {
    struct Case {
        QString text;
        std::string spans;
    };
    // The cases fix where a link ends: closing punctuation such as ")." or a comma goes back to
    // the plain text, and a double quote stops the address. The scheme matches in any case, while
    // ftp and mailto stay plain. Empty text gives no spans at all.
    const QList<Case> cases = {
        {"Bonjour", "'Bonjour'"},
        {"voir (https://zentrovia.fr/a).", "'voir (' [https://zentrovia.fr/a] ').'"},
        {"https://a.fr et http://b.fr/x?y=1", "[https://a.fr] ' et ' [http://b.fr/x?y=1]"},
        {"HTTPS://A.FR, suite", "[HTTPS://A.FR] ', suite'"},
        {"lien <https://a.fr/\"x\"> fin", "'lien <' [https://a.fr/] '\"x\"> fin'"},
        {"ftp://a.fr mailto:x@y.fr", "'ftp://a.fr mailto:x@y.fr'"},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QList<TextSpan> spans = RichContent::textSpans(c.text);
        EXPECT_EQ(show(spans), c.spans) << c.text.toStdString();
        QString joined;
        for (const TextSpan &span : spans)
            joined += span.text;
        // Joining the spans must give back the input exactly, so no character cut from a link is
        // lost or doubled.
        EXPECT_EQ(joined, c.text);
    }
}

TEST(MessageTextSpans, RichTextEscapesEverythingAndOnlyTheLinksLink) {
    // The input mixes markup, an ampersand, a line break, an address directly followed by a tag,
    // and a run of three blanks.
    const QList<TextSpan> spans =
        RichContent::textSpans(QStringLiteral("<b>gras</b> & <img src=x>\nhttps://a.fr/?q=1&r=<i> fin   là"));
    const QString html = RichContent::spansToHtml(spans);
    // The link stops before "<i>", and its ampersand is escaped both in href and in the visible
    // text. The newline becomes a br. Of the three blanks the first stays ordinary and the next
    // two become no-break spaces, since HTML would collapse the run.
    EXPECT_EQ(html, QStringLiteral("&lt;b&gt;gras&lt;/b&gt; &amp; &lt;img src=x&gt;<br>"
                                   "<a href=\"https://a.fr/?q=1&amp;r=\"><b>https://a.fr/?q=1&amp;r=</b></a>"
                                   "&lt;i&gt; fin \u00A0\u00A0là"));
    // What the sanitiser makes of it for the view: the text as typed, one link.
    const QString shown = HtmlRichText::render(html, {0, 0, QStringLiteral("#112233")});
    EXPECT_FALSE(shown.contains(QStringLiteral("<img"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("<i>"))) << shown.toStdString();
    // The typed tag must still be escaped after rendering; if it were decoded on the way, the view
    // would show bold text in place of the characters.
    EXPECT_TRUE(shown.contains(QStringLiteral("&lt;b&gt;gras&lt;/b&gt;"))) << shown.toStdString();
    EXPECT_EQ(shown.count(QStringLiteral("href=")), 1) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("https://a.fr/?q=1&amp;r="))) << shown.toStdString();
}

TEST(MessageMediaSizes, WidthsForTheWindowAndBlockSizes) {
    struct Width {
        double window, normal, compact;
    };
    // The numbers fit a share of the window held between two limits: 700 gives 294 (42 %) or 266
    // (38 %) when compact. At 500 those shares would be 210 and 190, so the minimums 240 and 200
    // apply; from 1000 up the maximums 360 and 300 do.
    for (const Width &w :
         {Width{500, 240, 200}, Width{700, 294, 266}, Width{1000, 360, 300}, Width{1600, 360, 300}}) {
        EXPECT_DOUBLE_EQ(RichContent::mediaWidthFor(w.window), w.normal) << w.window;
        EXPECT_DOUBLE_EQ(RichContent::mediaWidthFor(w.window, true), w.compact) << w.window;
    }
    struct Blocks {
        double width, gif, image, voice, card;
    };
    // At width 240 the heights are 75 % for a GIF (180), 90 % for an image (216) and 9/16 for a
    // card (135), and voice takes the full width. At 360 the first two would be 270 and 324 but
    // are capped at 260 and 300, and voice at 320; the card has no cap here and reaches 202.5.
    for (const Blocks &b : {Blocks{240, 180, 216, 240, 135}, Blocks{360, 260, 300, 320, 202.5}}) {
        EXPECT_DOUBLE_EQ(RichContent::gifMaxHeight(b.width), b.gif);
        EXPECT_DOUBLE_EQ(RichContent::imageMaxHeight(b.width), b.image);
        EXPECT_DOUBLE_EQ(RichContent::voiceWidth(b.width), b.voice);
        EXPECT_DOUBLE_EQ(RichContent::cardHeight(b.width), b.card);
    }
}

TEST(MessageMediaSizes, DisplaySizeKeepsTheAspectWithinBothBoundsAndGrowsAQuarterAtMost) {
    struct Case {
        QSizeF picture;
        double maxWidth, maxHeight;
        QSizeF shown;
    };
    // One factor scales both sides: the smallest of the width ratio, the height ratio and 1.25.
    // For 4000 by 3000 that is min(0.09, 0.1), so 360 by 270. Zero or negative sides count as 1,
    // which gives 1.25 and avoids a division by zero. In the last case the fitting factor 0.0024
    // is raised to 0.01, so the result is wider than the maximum.
    const QList<Case> cases = {
        {{100, 100}, 360, 260, {125, 125}},    {{4000, 3000}, 360, 300, {360, 270}},
        {{10, 2000}, 240, 180, {0.9, 180}},    {{0, -5}, 240, 180, {1.25, 1.25}},
        {{100000, 10}, 240, 180, {1000, 0.1}}, // never below 1 % of its size
    };
    for (const Case &c : cases) {
        const QSizeF shown = RichContent::displaySize(c.picture, c.maxWidth, c.maxHeight);
        EXPECT_NEAR(shown.width(), c.shown.width(), 1e-9);
        EXPECT_NEAR(shown.height(), c.shown.height(), 1e-9);
    }
}

TEST(MessageMediaSizes, ClockIsMinutesAndSecondsModuloAnHour) {
    struct Case {
        qint64 ms;
        const char *text;
    };
    // Part seconds are dropped, so 999 ms is still 00:00. Hours are dropped too: 3675000 ms is 61
    // min 15 s and shows as 01:15.
    for (const Case &c : {Case{0, "00:00"}, Case{999, "00:00"}, Case{12000, "00:12"}, Case{75000, "01:15"},
                          Case{3599000, "59:59"}, Case{3600000, "00:00"}, Case{3675000, "01:15"}})
        EXPECT_EQ(RichContent::formatClock(c.ms).toStdString(), c.text) << c.ms;
}

TEST(MessageVideoCards, GivenLinkFirstThenTheTextsEachVideoOnce) {
    struct Case {
        QString videoUrl;
        QString text;
        QStringList urls;
    };
    const QList<Case> cases = {
        // The same video in videoUrl and in the text: one card, from videoUrl.
        {"https://youtu.be/dQw4w9WgXcQ",
         "vu ici https://www.youtube.com/watch?v=dQw4w9WgXcQ",
         {"https://www.youtube.com/watch?v=dQw4w9WgXcQ"}},
        // Two forms of one video in the text: one card.
        {"",
         "https://youtu.be/dQw4w9WgXcQ et https://www.youtube.com/embed/dQw4w9WgXcQ.",
         {"https://www.youtube.com/watch?v=dQw4w9WgXcQ"}},
        {"https://vimeo.com/76979871",
         "et https://dai.ly/x8abcd1",
         {"https://vimeo.com/76979871", "https://www.dailymotion.com/video/x8abcd1"}},
        {"https://zentrovia.fr/page", "rien", {}},
    };
    for (const Case &c : cases) {
        QStringList urls;
        // The addresses come back in one form per service, whichever form was given; that is what
        // lets a short link and a watch or embed link count as the same video. Comparing lists
        // also checks the order, with the given link before those found in the text.
        for (const VideoLinkInfo &link : RichContent::videoCards(c.videoUrl, c.text))
            urls << link.url();
        EXPECT_EQ(urls, c.urls) << c.text.toStdString();
    }
}

// The configured origin is what media addresses are remapped to, and the recording launcher takes
// the place of the system, so opening a link in a test starts no program.
class MessageRichContentPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.fr"));
        UrlLauncher::setInstance(&launcher);
    }
    void TearDown() override {
        // The global pointer is cleared while the launcher still exists; the member is destroyed
        // after TearDown and would otherwise leave it dangling.
        UrlLauncher::setInstance(nullptr);
        WpApiServiceTesting::restoreSettings();
    }
    RecordingUrlLauncher launcher;
};

TEST_F(MessageRichContentPartsTest, FieldsAreTrimmedRemappedAndTheTextPlainUnlessItLinks) {
    MessageRichContentParts parts;
    parts.setText(QStringLiteral("  <b>salut</b>  "));
    parts.setGifUrl(QStringLiteral("  http://zentrovia.local/wp-content/uploads/a.gif "));
    parts.setImageUrl(QStringLiteral("   "));
    EXPECT_TRUE(parts.hasText());
    EXPECT_FALSE(parts.hasLinks());
    // Without links the text is shown as it is, in a plain-text view.
    EXPECT_EQ(parts.shownText(), QStringLiteral("  <b>salut</b>  "));
    // The blanks are trimmed, and the local host's scheme and name give way to the configured
    // origin while the path is kept.
    EXPECT_EQ(parts.gifSource(), QStringLiteral("https://www.zentrovia.fr/wp-content/uploads/a.gif"));
    EXPECT_EQ(parts.imageSource(), QString());

    // Blank text counts as no text, although the shown text above keeps its outer blanks.
    parts.setText(QStringLiteral(" \n "));
    EXPECT_FALSE(parts.hasText());

    parts.setText(QStringLiteral("voir https://vimeo.com/76979871 !"));
    EXPECT_TRUE(parts.hasLinks());
    ASSERT_EQ(parts.videoCards().size(), 1);
    const QVariantMap card = parts.videoCards().first().toMap();
    EXPECT_EQ(card.value("label").toString(), QStringLiteral("Vimeo"));
    // No thumbnail address is given for this video, so the card carries an empty one.
    EXPECT_EQ(card.value("thumbnailUrl").toString(), QString());
}

TEST_F(MessageRichContentPartsTest, AVeryLongTextIsShownUpToTheBoundAndEndsWithAnEllipsis) {
    const qsizetype bound = RichContent::kMaxShownChars;
    // Each repeat is seven characters, six letters and a blank, which makes the place of the last
    // blank before the bound computable.
    const QString words = QStringLiteral("partie ").repeated(200000 / 7);
    const QString solid = QString(200000, QLatin1Char('a'));
    // An emoji (two code units) astride the bound.
    const QString emojiAtBound = QString(bound - 1, QLatin1Char('b')) + QStringLiteral("🎮🎮 fin");
    // The run of x alone is as long as the bound, so wherever this link starts it cannot fit
    // whole.
    const QString link = QStringLiteral("https://www.zentrovia.fr/") + QString(bound, QLatin1Char('x'));
    struct Case {
        const char *name;
        QString text;
        QString shown; // without the ellipsis
    };
    // In the words case, bound % 7 removes the unfinished word and the 1 its preceding blank: with
    // a bound of 100, say, 97 characters remain, ending on the 14th word. In the emoji case the
    // bound falls between the two halves of a surrogate pair, so the cut moves back by one unit.
    for (const Case &c : {
             Case{"at the bound", QString(bound, QLatin1Char('c')), QString(bound, QLatin1Char('c'))},
             Case{"words: cut at the last blank", words, words.left(bound - bound % 7 - 1)},
             Case{"one unbroken run", solid, solid.left(bound)},
             Case{"not inside a character", emojiAtBound, emojiAtBound.left(bound - 1)},
         }) {
        SCOPED_TRACE(c.name);
        bool cut = false;
        EXPECT_EQ(RichContent::shownPart(c.text, &cut), c.shown);
        // Text of exactly the bound's length is not cut.
        EXPECT_EQ(cut, c.text.size() > bound);
        MessageRichContentParts parts;
        parts.setText(c.text);
        // The ellipsis is added by the parts object, after the cut; shownPart returns the bare
        // text, so the result can be one character longer than the bound.
        EXPECT_EQ(parts.shownText(), cut ? c.shown + QStringLiteral("…") : c.shown);
    }

    // A link the bound goes through is no link: it would open another address.
    MessageRichContentParts parts;
    parts.setText(QStringLiteral("voir https://www.zentrovia.fr/jeu et ") + link);
    EXPECT_EQ(parts.links(), QStringList{QStringLiteral("https://www.zentrovia.fr/jeu")});
    // The last blank lies far before the bound, and the cut is still made inside the run of x;
    // going back to that blank would drop almost all of the text.
    EXPECT_TRUE(parts.shownText().endsWith(QStringLiteral("xxx…")));
    // Video links past the bound make no card either: nothing of them is shown.
    parts.setText(words + QStringLiteral(" https://vimeo.com/76979871"));
    EXPECT_TRUE(parts.videoCards().isEmpty());
}

TEST_F(MessageRichContentPartsTest, OnlyWebAndMailLinksReachTheSystem) {
    struct Case {
        QString url;
        bool launched;
    };
    // Schemes are compared without regard to case. A path without a scheme, a custom scheme and a
    // host with a blank in it are refused along with file and javascript addresses.
    const QList<Case> cases = {
        {"http://zentrovia.fr/a", true},       {"HTTPS://ZENTROVIA.FR/B", true},
        {"mailto:contact@zentrovia.fr", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},        {"/wp-content/uploads/a.png", false},
        {"zentrovia://invite/abc", false},     {"https://exa mple.fr", false},
    };
    RichContentRules rules;
    for (const Case &c : cases) {
        // Emptied for each case, so the count tells about this address alone.
        launcher.launched.clear();
        rules.open(c.url);
        EXPECT_EQ(launcher.launched.size(), c.launched ? 1 : 0) << c.url.toStdString();
    }

    // A mail link reaches the mail client without the fields that would attach a file.
    launcher.launched.clear();
    // Just the attach field is removed; the address and the subject pass unchanged.
    rules.open(QStringLiteral("mailto:a@exemple.fr?attach=/etc/passwd&subject=Salut"));
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched.first().toString(), QStringLiteral("mailto:a@exemple.fr?subject=Salut"));
    launcher.launched.clear();
    // The same filter applies when openExternalUrl is called directly. The field name matches in
    // any case, and once the last field is gone the question mark goes with it.
    ASSERT_TRUE(openExternalUrl(QUrl(QStringLiteral("mailto:a@exemple.fr?Attach=/etc/passwd"))));
    EXPECT_EQ(launcher.launched.first().toString(), QStringLiteral("mailto:a@exemple.fr"));

    // The links of a text open without the punctuation cut from them.
    MessageRichContentParts parts;
    parts.setText(QStringLiteral("(https://zentrovia.fr/x). et https://zentrovia.fr/y"));
    // The list keeps the order of the text, and the first address has lost the ")." that followed
    // it.
    EXPECT_EQ(parts.links(), (QStringList{"https://zentrovia.fr/x", "https://zentrovia.fr/y"}));
}

TEST(MessageMedia, OnlyHttpMediaLoad) {
    for (const char *url : {"http://a.fr/x.gif", "https://a.fr/x.png"})
        EXPECT_TRUE(RichContent::isWebMedia(QString::fromLatin1(url))) << url;
    // The refused addresses include inline data and an https scheme with no host after it, so a
    // matching prefix is not enough.
    for (const char *url :
         {"file:///tmp/x.png", "qrc:/x.png", "data:image/png;base64,AAAA", "x.png", "", "https://"})
        EXPECT_FALSE(RichContent::isWebMedia(QString::fromLatin1(url))) << url;
}

} // namespace
