/*
 * Checks how an article's HTML becomes content blocks, sanitised HTML and plain text. Blocks are
 * first turned into short lines by described(), so expected values stay readable and a mismatch
 * prints as text. Tables of small bodies pin down single rules, fixtures check whole articles, and
 * random bodies compare the sanitiser with a plain regular-expression model of its rules. Further
 * tests bound the cost of unclosed tags and of deep nesting, and the last one holds the combined
 * reading to the results of the separate ones.
 */
#include "content_fixtures.h"
#include "support/cpu_time.h"
#include "utils/article_html.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

/// A block list written compactly: "H:", "P:", "L:", "Q:" and the text, or "I:" and the address.
QStringList described(const QList<ContentBlock> &blocks) {
    QStringList lines;
    for (const ContentBlock &block : blocks) {
        // An image block carries no text and keeps the Paragraph kind. Both are checked here, so
        // each test that uses described() checks them too, and a breach fails the test that is
        // running.
        if (block.isImage()) {
            EXPECT_TRUE(block.text.isEmpty());
            EXPECT_EQ(block.kind, ContentBlockKind::Paragraph);
            lines.append(QStringLiteral("I:") + block.imageUrl);
            continue;
        }
        // Indexed by the kind's number: the table must keep the order of ContentBlockKind, and a
        // new kind needs an entry here or the lookup reads past the end.
        static const char *const kPrefixes[] = {"H:", "P:", "L:", "Q:"};
        lines.append(QString::fromLatin1(kPrefixes[int(block.kind)]) + block.text);
    }
    return lines;
}

// The literals hold accents and bullets in UTF-8, so they are decoded as such and not as Latin-1.
QStringList blocksOf(const char *html) {
    return described(ArticleHtml::extractContentBlocks(QString::fromUtf8(html)));
}

// One body and the lines expected from it, in the notation of described(); name says which rule
// the row is about.
struct BlocksCase {
    const char *name;
    const char *html;
    QStringList blocks;
};

class ContentBlocksTest : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(ContentBlocksTest, CutsTheBodyIntoBlocks) {
    EXPECT_EQ(blocksOf(GetParam().html), GetParam().blocks);
}

// Text is joined exactly as it stands, so tags add no blank: "<p>Un</p><p>deux</p>" in a quote
// gives "Undeux", while a newline between the two paragraphs collapses to one space and gives "Un
// deux". By the same rule a nested list gives "ConsolesPS5 Switch 2": no blank before the inner
// list, one between its items. An image in a paragraph comes out before that paragraph's text.
// Addresses are trimmed before they are compared, so the same one with spaces around it is a
// duplicate, and one without a host, such as "http:/sans-hote.jpg", is dropped.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ContentBlocksTest,
    ::testing::Values(
        BlocksCase{"line break joins the words", "<p>Un<br>deux</p>", {"P:Undeux"}},
        BlocksCase{"quote of two paragraphs", "<blockquote><p>Un</p><p>deux</p></blockquote>", {"Q:Undeux"}},
        BlocksCase{
            "quote with blank between", "<blockquote><p>Un</p>\n<p>deux</p></blockquote>", {"Q:Un deux"}},
        BlocksCase{
            "headings h1 to h4", "<h1>A</h1><h2>B</h2><h3>C</h3><h4>D</h4>", {"H:A", "H:B", "H:C", "H:D"}},
        BlocksCase{"h5 and h6 give paragraphs of their texts",
                   "<h5>Un <b>deux</b></h5><h6>trois</h6>",
                   {"P:Un", "P:deux", "P:trois"}},
        BlocksCase{"nested list runs into its item, empty item keeps the bullet",
                   "<ul><li>Consoles<ul><li>PS5</li> <li>Switch 2</li></ul></li><li></li></ul>",
                   {"L:• ConsolesPS5 Switch 2", "L:•"}},
        BlocksCase{"ordered list", "<ol><li>Premier</li><li>Second</li></ol>", {"L:• Premier", "L:• Second"}},
        BlocksCase{"images of items, headings and quotes are dropped",
                   "<ul><li><img src='https://s.fr/a.jpg'>Texte</li></ul><h2><img "
                   "src='https://s.fr/b.jpg'>Titre</h2>"
                   "<blockquote><img src='https://s.fr/c.jpg'>Cit</blockquote>",
                   {"L:• Texte", "H:Titre", "Q:Cit"}},
        BlocksCase{
            "images of divisions, figures, links and paragraphs show, a paragraph's first",
            "<div><img src='https://s.fr/1.jpg'></div>"
            "<figure><img src='https://s.fr/2.jpg'><figcaption>Légende</figcaption></figure>"
            "<a href='#'><img src='https://s.fr/3.jpg'></a><p>Avant <img src='https://s.fr/4.jpg'> après</p>",
            {"I:https://s.fr/1.jpg", "I:https://s.fr/2.jpg", "P:Légende", "I:https://s.fr/3.jpg",
             "I:https://s.fr/4.jpg", "P:Avant après"}},
        BlocksCase{"an address twice gives one image at its first place",
                   "<img src='https://s.fr/1.jpg'><p>Texte</p><p><img src=' https://s.fr/1.jpg '></p>",
                   {"I:https://s.fr/1.jpg", "P:Texte"}},
        BlocksCase{"text in a division or between elements is a paragraph",
                   "<div>Texte libre</div>Entre<p>Fin</p>",
                   {"P:Texte libre", "P:Entre", "P:Fin"}},
        BlocksCase{"video with fallback text and an iframe leave no trace",
                   "<video src='https://s.fr/v.mp4'>Votre navigateur ne lit pas la vidéo.<img "
                   "src='https://s.fr/poster.jpg'></video>"
                   "<iframe src='https://www.youtube.com/embed/abcdef'>lecteur</iframe><source src='x.mp4'>",
                   {}},
        BlocksCase{"empty", "", {}}, BlocksCase{"blank", " \n\u00a0 ", {}},
        BlocksCase{"entities decode and every blank collapses",
                   "<p>  L&#8217;aventure&nbsp;&nbsp;continue \n\t ici </p>",
                   {"P:L\u2019aventure continue ici"}},
        BlocksCase{"comments are no text", "<p>a<!-- caché -->b</p>", {"P:ab"}},
        // What a browser hides is no text: scripts, styles, templates, players, noscript fallbacks.
        BlocksCase{
            "script in a paragraph", "<p>Avant<script>alert('x')</script> après</p>", {"P:Avant après"}},
        BlocksCase{"style, template and audio",
                   "<style>p{color:red}</style><template><p>modèle</p></template>"
                   "<audio src='https://s.fr/a.mp3'>Pas d’audio</audio><p>Texte</p>",
                   {"P:Texte"}},
        BlocksCase{"noscript text goes, its image stays",
                   "<noscript><p>Activez JavaScript</p><img src='https://s.fr/vrai.jpg'></noscript>",
                   {"I:https://s.fr/vrai.jpg"}},
        BlocksCase{
            "lazy-loading placeholder gives the real image once",
            "<p><img src='data:image/gif;base64,R0lGODlhAQABAAAAACw=' data-src='https://s.fr/vrai.jpg'>"
            "<noscript><img src='https://s.fr/vrai.jpg'></noscript></p><p><img "
            "src='https://s.fr/vrai.jpg'></p>",
            {"I:https://s.fr/vrai.jpg"}},
        BlocksCase{
            "images load only from absolute http and https addresses",
            "<img src='data:image/png;base64,AAAA'><img src='file:///etc/passwd'>"
            "<img src='javascript:alert(1)'><img src='/wp-content/uploads/a.jpg'><img src='//cdn.fr/b.jpg'>"
            "<img src='qrc:/logo.png'><img src='http:/sans-hote.jpg'><img src=''><img>"
            "<img src=' HTTPS://S.fr/c.jpg '><img src='http://s.fr/d.jpg'>",
            {"I:HTTPS://S.fr/c.jpg", "I:http://s.fr/d.jpg"}}));

// The editor's comments and the newlines between elements leave no blocks. The image's address
// comes from src, not from the srcset candidates, and the caption follows its image as a paragraph
// of its own.
TEST(ContentBlocks, ABlockEditorArticleGivesItsBlocksInOrder) {
    const QString html = QStringLiteral(
        "<!-- wp:heading -->\n<h2 class=\"wp-block-heading\">Le test</h2>\n<!-- /wp:heading -->\n\n"
        "<!-- wp:paragraph -->\n<p>Une <strong>suite</strong> à l&#8217;écoute.</p>\n<!-- /wp:paragraph "
        "-->\n\n"
        "<!-- wp:image {\"id\":12} -->\n<figure class=\"wp-block-image size-large\"><img decoding=\"async\" "
        "loading=\"lazy\" width=\"1024\" height=\"576\" src=\"https://s.fr/a-1024x576.jpg\" alt=\"\" "
        "srcset=\"https://s.fr/a-1024x576.jpg 1024w, https://s.fr/a-300x169.jpg 300w\" sizes=\"(max-width: "
        "1024px) 100vw, 1024px\" /><figcaption class=\"wp-element-caption\">Hornet</figcaption></figure>\n"
        "<!-- /wp:image -->");
    EXPECT_EQ(described(ArticleHtml::extractContentBlocks(html)),
              QStringList({"H:Le test", "P:Une suite à l\u2019écoute.", "I:https://s.fr/a-1024x576.jpg",
                           "P:Hornet"}));
}

TEST(ContentBlocks, TheStandInFixturesGiveTheirBlocks) {
    // The fixtures' addresses are put under this origin, so the check below can require each image
    // address to start with it. The test only parses; nothing has to listen there.
    const QString origin = QStringLiteral("http://127.0.0.1:9");
    for (const ContentFixture &fixture : contentFixtures()) {
        SCOPED_TRACE(fixture.slug.toStdString());
        const QString html = withSiteOrigin(fixture.content, origin);
        const QList<ContentBlock> blocks =
            ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html));
        // Counted apart from the total, so that a lost image made up for by an extra paragraph
        // still fails.
        int images = 0;
        for (const ContentBlock &block : blocks) {
            if (block.isImage()) {
                ++images;
                EXPECT_TRUE(block.imageUrl.startsWith(origin + "/wp-content/uploads/"))
                    << block.imageUrl.toStdString();
                continue;
            }
            // Nothing of the script, the player, the video's fallback or the noscript text.
            for (const char *hidden : {"alert", "navigateur", "JavaScript", "iframe", "<"})
                EXPECT_FALSE(block.text.contains(QLatin1String(hidden))) << block.text.toStdString();
        }
        // The expected total includes the image blocks: three paragraphs and two images make five
        // blocks and two images.
        EXPECT_EQ(blocks.size(), fixture.expectedBlocks);
        EXPECT_EQ(images, fixture.expectedImages);
    }
}

// ---- sanitising -------------------------------------------------------------------------------

struct SanitizeCase {
    // Shown through the expected and actual text, not by itself: a failing row is found by its
    // body.
    const char *name;
    const char *html;
    const char *result;
};

class SanitizeTest : public ::testing::TestWithParam<SanitizeCase> {};

// Compared as std::string, so a failure prints the HTML itself, and the whole output has to match,
// with attribute order and blanks.
TEST_P(SanitizeTest, RemovesPlayers) {
    EXPECT_EQ(ArticleHtml::sanitizeHtmlForMobile(QString::fromUtf8(GetParam().html)).toStdString(),
              GetParam().result);
}

// The unclosed player shows the order of the rules. Width goes in first, giving <iframe
// width="560" src="x">, then height is put in right after the tag name, so it ends up in front.
// Without an end tag no removal rule matches, and the opening tag stays. A closed player is
// removed whole, so its sizes never show. Two videos with text between them must be matched one by
// one, or "garde" would go with them.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SanitizeTest,
    ::testing::Values(SanitizeCase{"blank comes back unchanged", " \n ", " \n "},
                      SanitizeCase{"player with its size",
                                   "<p>a</p><iframe src=\"x\" width=\"1\" height=\"2\"></iframe><p>b</p>",
                                   "<p>a</p><p>b</p>"},
                      SanitizeCase{"unclosed player gets the default size first", "<iframe src=\"x\">",
                                   "<iframe height=\"315\" width=\"560\" src=\"x\">"},
                      SanitizeCase{"player across lines, any case", "a<IFRAME\nSRC='x'>\nlecteur\n</Iframe>b",
                                   "ab"},
                      SanitizeCase{"player without source", "a<iframe title=\"vide\"></iframe>b", "ab"},
                      SanitizeCase{"video with sources and fallback",
                                   "a<VIDEO controls><SOURCE src=\"v.mp4\">Texte</VIDEO>b", "ab"},
                      SanitizeCase{"stray source tags", "a<source src=\"v.mp4\"><source type=\"x\">b", "ab"},
                      SanitizeCase{"shortest match between players",
                                   "<video src=a></video>garde<video src=b></video>", "garde"}));

/// The site's rules as they were first written: regular expressions over the whole text.
QString sanitizedByExpressions(const QString &html) {
    if (html.trimmed().isEmpty())
        return html;
    // The dot has to match newlines too, or a player written over several lines would not be
    // removed.
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    // Order matters, as each rule works on the result of the one before. In <iframe
    // src=a><iframe></iframe></iframe> the rule for players without a source takes the inner pair
    // first, and the later rule then takes the outer one. With the later rule alone, the match
    // would run from the first tag to the first end and leave a stray </iframe>. The \1 puts back
    // the captured attributes with their leading blank.
    const char *const rules[8][2] = {
        {R"(<iframe(?![^>]*\bwidth=)([^>]*)>)", R"(<iframe width="560"\1>)"},
        {R"(<iframe(?![^>]*\bheight=)([^>]*)>)", R"(<iframe height="315"\1>)"},
        {R"(<iframe(?![^>]*\bsrc=)[^>]*>.*?</iframe>)", ""},
        {R"(<video(?![^>]*\bsrc=)[^>]*>.*?</video>)", ""},
        {R"(<source(?![^>]*\bsrc=)[^>]*>)", ""},
        {R"(<iframe[^>]*>.*?</iframe>)", ""},
        {R"(<video[^>]*>.*?</video>)", ""},
        {R"(<source[^>]*>)", ""},
    };
    QString result = html;
    for (const auto &rule : rules)
        result.replace(QRegularExpression(QString::fromLatin1(rule[0]), options),
                       QString::fromLatin1(rule[1]));
    return result;
}

// Compares the sanitiser with the expressions above, which serve as its definition. The
// look-alikes matter because of \b: "-src=" counts as a src attribute, while "xsrc=" and "_src="
// do not, since a letter or an underscore leaves no word boundary.
TEST(Sanitize, MatchesTheSitesExpressionsOnAnyMix) {
    // Random bodies of pieces that the expressions treat apart: cases, word boundaries before an
    // attribute, tags without their end, ends without a tag, look-alike names.
    const QStringList pieces = {
        "<iframe", "<IFRAME",  "<iframe ", "</iframe>", "</IFrame>", "<video", "</video>",
        "<VIDEO ", "<source",  "src=",     " src=",     "xsrc=",     "_src=",  "-src=",
        "width=",  " width=1", "height=",  " HEIGHT=",  "éwidth=",   ">",      ">",
        "a",       " ",        "\n",       "<",         "/",         "\"",     "'",
        "<p>",     "é",        "<iframex", "<videos",   "src",       "=",      "<ifram",
    };
    // The seed is fixed, so each run builds the same 20000 bodies and a failure can be repeated.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 20000; ++round) {
        QString html;
        // The upper bound is exclusive: a body has 1 to 13 pieces. Short bodies keep a failing one
        // readable.
        const int count = random.bounded(1, 14);
        for (int i = 0; i < count; ++i)
            html += pieces[random.bounded(pieces.size())];
        // ASSERT and not EXPECT: the first mismatch ends the test and prints its body, instead of
        // flooding the log with thousands more.
        ASSERT_EQ(ArticleHtml::sanitizeHtmlForMobile(html), sanitizedByExpressions(html))
            << html.toStdString();
    }
}

TEST(Sanitize, UnclosedPlayersCostAboutWhatPlainTextCosts) {
    // The expressions searched the whole rest of the text for each unclosed player: 156 KiB of <iframe>
    // took 28 s. Against as much plain text, in the same run; the factor leaves room for a loaded
    // machine and the sanitizer build.
    // The cheapest of three runs, or the first within `enough` milliseconds.
    const auto timed = [&](const QString &html, double enough = 0) {
        // The result is discarded on purpose; only the processor time counts, which other
        // processes disturb less than elapsed time.
        return cheapestCpuMs([&] { (void)ArticleHtml::sanitizeHtmlForMobile(html); }, enough);
    };
    // Three bodies of at least 160 * 1024 characters each: plain text, iframes that never close,
    // and videos that never close mixed with source tags and iframes. Equal lengths are what makes
    // the times comparable.
    QString plain, players, videos;
    while (plain.size() < 160 * 1024)
        plain += QStringLiteral("Le jeu sort en mars, enfin. ");
    while (players.size() < 160 * 1024)
        players += QStringLiteral("<iframe src=\"https://www.youtube.com/embed/abcdef\">");
    while (videos.size() < 160 * 1024)
        videos += QStringLiteral("<video><source src=v.mp4><iframe>");
    const double floor = timed(plain);
    // With a floor of 0.5 ms the limit is 20 * 0.5 + 30 = 40 ms. The second argument is 1 ms
    // lower, 39, so a run that is accepted early already passes; otherwise the cheapest run
    // decides. The constant 30 keeps the limit usable when the floor is close to zero.
    EXPECT_LT(timed(players, 20 * floor + 29), 20 * floor + 30) << "floor " << floor << " ms";
    EXPECT_LT(timed(videos, 20 * floor + 29), 20 * floor + 30) << "floor " << floor << " ms";
}

// ---- plain text --------------------------------------------------------------------------------

TEST(PlainText, CollapsesTheFragmentsText) {
    // In the third row the "<p>" inside the script is script text and opens no paragraph. What
    // stays is "Texte" and the " fin" after the template, whose own blank separates the two words.
    const std::pair<const char *, const char *> cases[] = {
        {"<p>Un</p><p>deux</p>", "Undeux"},
        {"<p>Un</p>\n<p>deux&nbsp;!</p>", "Un deux !"},
        {"<p>Texte<script>var x = '<p>';</script></p><style>p{}</style><noscript>Activez JS</noscript>"
         "<iframe>lecteur</iframe><video>vidéo</video><audio>son</audio><template>modèle</template> fin",
         "Texte fin"},
        {"", ""},
        {"  \u00a0 ", ""},
    };
    for (const auto &[html, text] : cases)
        EXPECT_EQ(ArticleHtml::toPlainText(QString::fromUtf8(html)).toStdString(), text) << html;
}

// A walk that called itself for each level would need 100000 nested calls here and could overflow
// the stack, so both readings must go through the tree without recursion.
TEST(PlainText, DeepNestingCostsNoCallStack) {
    // Inline elements: the parser's own cost grows with the square of the depth for blocks (20 000
    // divisions take it a second), not for these.
    QString html;
    // The spans are never closed: the parser closes them at the end of the text, with "fond" at
    // the deepest level.
    for (int i = 0; i < 100000; ++i)
        html += QStringLiteral("<span>");
    html += QStringLiteral("fond");
    EXPECT_EQ(ArticleHtml::toPlainText(html), QStringLiteral("fond"));
    // Inline elements start no block, so the whole depth gives a single paragraph.
    EXPECT_EQ(described(ArticleHtml::extractContentBlocks(html)), QStringList({"P:fond"}));
}

} // namespace

namespace {

// Runs one difficult body through the same two steps as the fixtures, sanitising and then cutting
// into blocks, and also reads its plain text from the unsanitised HTML.
TEST(HostileBody, GivesNothingUnsafeInBlocksOrText) {
    const QString origin = QStringLiteral("http://127.0.0.1:9");
    const QString html = hostileHtml(origin);
    const QList<ContentBlock> blocks =
        ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html));
    // Collected in order and compared as a whole list below, so an extra image fails as surely as
    // a missing one.
    QStringList images;
    for (const ContentBlock &block : blocks) {
        if (block.isImage()) {
            images.append(block.imageUrl);
            continue;
        }
        for (const char *hidden : {"alert", "@import", "document.write", "background", "svg.css"})
            EXPECT_FALSE(block.text.contains(QLatin1String(hidden))) << block.text.toStdString();
    }
    EXPECT_EQ(images, QStringList({origin + "/wp-content/uploads/hostile/permise-5000x100.png"}));
    // The typed markup stays text, and the 5000 levels end in their text.
    EXPECT_TRUE(ArticleHtml::toPlainText(html).contains("<b>pas du gras</b>"));
    // The text at the bottom of the nesting has to be the end of the result: nothing may be cut
    // off on the way down or added after it.
    EXPECT_TRUE(ArticleHtml::toPlainText(html).endsWith("fond"));
    EXPECT_FALSE(ArticleHtml::toPlainText(html).contains("@import"));
}

} // namespace

namespace {

// The page reads a body once; what it gets must be what the two readings give apart.
TEST(BodyReading, GivesTheBlocksOfTheSanitisedBodyAndTheTextOfTheBody) {
    const QString origin = QStringLiteral("http://127.0.0.1:9");
    // The null string and the blank one are here on purpose: the combined reading must agree with
    // the separate ones on empty input too.
    const QString bodies[] = {
        QStringLiteral("<p>Avant <iframe src=\"https://www.youtube.com/embed/abcdefgh\">lecteur</iframe> "
                       "après</p><video src=v.mp4>vidéo</video><source src=a.mp3><h2>Titre</h2>"),
        QStringLiteral("<figure><img src=\"%1/i.png\"></figure><ul><li>un</li><li>deux</li></ul>")
            .arg(origin),
        withSiteOrigin(longReadFixture().content, origin),
        reviewFixture().content,
        hostileHtml(origin),
        QString(),
        QStringLiteral("   "),
    };
    for (const QString &html : bodies) {
        const ArticleHtml::BodyReading reading = ArticleHtml::readBody(html);
        // The two halves have different sources: the blocks are those of the sanitised body, the
        // plain text that of the body as given. A change to readBody has to keep both, even though
        // it is handed the HTML only once.
        EXPECT_EQ(described(reading.blocks),
                  described(ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html))))
            << html.left(80).toStdString();
        EXPECT_EQ(reading.plainText, ArticleHtml::toPlainText(html)) << html.left(80).toStdString();
    }
}

} // namespace
