/*
 * Pins the markup HtmlRichText::render writes for a fragment of HTML. Most checks compare whole
 * strings, so even a moved space or attribute fails; the hostile page is checked by properties of
 * the result instead, as its output is too large to spell out. A table of fragments runs under one
 * set of options, then single tests vary the width, height and link colour. The last test splits
 * the work into read and write and holds that pair to what render gives for the same bounds.
 */
#include "content_fixtures.h"
#include "utils/html_rich_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The gap and the colour are fixed because the expected strings below repeat them; change them
// together. The image height bound keeps its default here, so a test that depends on it sets it on
// the returned value. A width of 0 stands for no width bound.
HtmlRichText::Options options(int maxImageWidth = 600) {
    HtmlRichText::Options o;
    o.maxImageWidth = maxImageWidth;
    o.paragraphGap = 6;
    o.linkColor = QStringLiteral("#fc5f20");
    return o;
}

// The opening tag of every paragraph written under options(): its gap of 6 comes out as "6.0px",
// with one decimal. A default Options gives "0.0px" instead, so this constant does not fit there.
const char *const kP = R"(<p style="margin-top:0px; margin-bottom:6.0px">)";

// The expected text is a std::string, not a literal, because several cases are built at run time
// by joining kP to the rest.
struct RichCase {
    const char *name;
    const char *html;
    std::string rich;
};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

// The literals hold accented UTF-8 text, hence fromUtf8 on the way in; toStdString gives UTF-8
// back, so both sides compare byte for byte.
TEST_P(RichTextTest, WritesTheSubset) {
    EXPECT_EQ(HtmlRichText::render(QString::fromUtf8(GetParam().html), options()).toStdString(),
              GetParam().rich);
}

// Some results worth tracing: the boundaries between "un", "deux" and "trois" each give one line
// break, while table cells end in a space, hence "c1 c2 ". A link whose target is refused keeps
// its text without the tag; a refused image leaves nothing. The mailto link keeps its subject and
// loses its attach field. An image of 1200 by 800 in a view of 600 becomes 800 * 600 / 1200 = 400
// high. With no declared width the bound itself is written and a lone height is dropped, as for
// libre.jpg.
INSTANTIATE_TEST_SUITE_P(
    Fragments, RichTextTest,
    ::testing::Values(
        RichCase{"inline styles", "<p>Un <strong>gras</strong>, <em>it</em>, <i>i</i> et <u>s</u><br>fin</p>",
                 std::string(kP) + "Un <b>gras</b>, <i>it</i>, <i>i</i> et <u>s</u><br/>fin</p>"},
        RichCase{
            "headings, lists and quotes keep their tags, not their attributes",
            "<h2 id=\"t\" class=\"x\">Titre</h2><ol start=\"3\"><li>a<ul><li>b</li></ul></li></ol>"
            "<blockquote cite=\"x\">q</blockquote><h6>six</h6>",
            "<h2>Titre</h2><ol><li>a<ul><li>b</li></ul></li></ol><blockquote>q</blockquote><h6>six</h6>"},
        RichCase{
            "other tags are unwrapped, their block boundary kept",
            "<div class=\"a\">un</div><section><span style=\"color:red\">deux</span></section>\n<b>trois</b>"
            "<table><tr><td>c1</td><td>c2</td></tr></table>",
            "un<br/>deux\n<br/><b>trois</b><br/>c1 c2 "},
        RichCase{"a boundary before a paragraph adds no line", "<div>un</div><p>deux</p>",
                 std::string("un") + kP + "deux</p>"},
        RichCase{"text is escaped", "<p>&lt;b&gt;pas du gras&lt;/b&gt; &amp; \"cité\"</p>",
                 std::string(kP) + "&lt;b&gt;pas du gras&lt;/b&gt; &amp; &quot;cité&quot;</p>"},
        RichCase{"links keep only an http, https or mailto target",
                 "<a href=\"https://exemple.fr/a?b=1&amp;c=2\" target=\"_blank\" style=\"color:red\">sûr</a> "
                 "<a href=\"  HTTPS://Exemple.FR \">casse</a> "
                 "<a href=\"mailto:r@exemple.fr?subject=Avis&amp;attach=/etc/passwd\">écrire</a> "
                 "<a href=\"javascript:alert(1)\">js</a> <a href=\"/relatif\">relatif</a> <a>sans</a>",
                 "<a href=\"https://exemple.fr/a?b=1&amp;c=2\" style=\"color:#fc5f20\">sûr</a> "
                 "<a href=\"https://exemple.fr\" style=\"color:#fc5f20\">casse</a> "
                 "<a href=\"mailto:r@exemple.fr?subject=Avis\" style=\"color:#fc5f20\">écrire</a> js relatif "
                 "sans"},
        RichCase{"images are never wider than the view",
                 "<img src=\"https://s.fr/large.jpg\" width=\"1200\" height=\"800\">"
                 "<img src=\"https://s.fr/petite.jpg\" width=\"300px\" height=\"200\">"
                 "<img src=\"https://s.fr/libre.jpg\" height=\"40\"><img src=\"https://s.fr/l.jpg\" "
                 "width=\"900\">",
                 "<img src=\"https://s.fr/large.jpg\" width=\"600\" height=\"400\" />"
                 "<img src=\"https://s.fr/petite.jpg\" width=\"300\" height=\"200\" />"
                 "<img src=\"https://s.fr/libre.jpg\" width=\"600\" /><img src=\"https://s.fr/l.jpg\" "
                 "width=\"600\" />"},
        RichCase{"images load only from absolute http and https addresses",
                 "<img src=\"data:image/png;base64,AA\"><img src=\"file:///etc/hostname\"><img "
                 "src=\"javascript:alert(1)\"><img src=\"qrc:/logo.png\"><img src=\"/a.png\"><img "
                 "src=\"https://s.fr/a.jpg\" srcset=\"https://s.fr/b.jpg 2x\" onerror=\"alert(1)\" "
                 "style=\"width:9px\">",
                 "<img src=\"https://s.fr/a.jpg\" width=\"600\" />"},
        RichCase{
            "hidden elements go, noscript keeps its image",
            "<script>alert(1)</script><style>p{}</style><template>t</template><iframe src=\"https://x\">"
            "f</iframe><video>v</video><audio>a</audio><noscript>Activez JS<img src=\"https://s.fr/n.jpg\" "
            "width=\"10\"></noscript><link rel=\"stylesheet\" href=\"https://s.fr/x.css\">fin",
            "<img src=\"https://s.fr/n.jpg\" width=\"10\" />fin"},
        RichCase{"blank", " \n ", ""}));

// The same 1200 by 800 image is halved under the default bound of the helper; with 0 both numbers
// pass through.
TEST(RichText, WithoutAWidthDeclaredSizesStay) {
    EXPECT_EQ(
        HtmlRichText::render("<img src=\"https://s.fr/a.jpg\" width=\"1200\" height=\"800\">", options(0)),
        "<img src=\"https://s.fr/a.jpg\" width=\"1200\" height=\"800\" />");
    // Starts from a default Options, so the paragraph gap is zero. The link colour carries a
    // second CSS declaration after the semicolon: it is not copied into the style, and the link is
    // written with no style attribute at all rather than with a part of the value.
    HtmlRichText::Options plain;
    plain.linkColor = QStringLiteral("red;background:url(https://s.fr/x.png)");
    EXPECT_EQ(HtmlRichText::render("<p>a <a href=\"https://s.fr\">b</a></p>", plain),
              "<p style=\"margin-top:0px; margin-bottom:0.0px\">a <a href=\"https://s.fr\">b</a></p>");
}

TEST(RichText, TheHostileFixtureGivesNothingUnsafe) {
    // Nothing is fetched, so no server has to listen there. The same origin goes into the fixture
    // and is expected again in front of the one image address that remains.
    const QString origin = QStringLiteral("http://127.0.0.1:9");
    const QString rich = HtmlRichText::render(hostileHtml(origin), options());
    // The search covers the whole output, text included, and ignores case. Tag names are given
    // without their closing bracket so that a tag followed by attributes matches too.
    for (const char *unsafe :
         {"javascript:", "file:",      "data:",  "qrc:",   "<link",  "<style",  "<script", "onerror",
          "onclick",     "background", "srcset", "<table", "<td",    "<object", "<embed",  "<iframe",
          "<video",      "<svg",       "<image", "<form",  "<input", "@import", "target="})
        EXPECT_FALSE(rich.contains(QLatin1String(unsafe), Qt::CaseInsensitive)) << unsafe;
    // Every attribute left is a checked address, a size or the link colour.
    static const QRegularExpression attribute(QStringLiteral(R"re(\s([a-z-]+)="([^"]*)")re"));
    // Quotes in text are written as &quot;, so text that merely looks like an attribute cannot
    // match this pattern. Each match is then sorted by name, and a name with no branch of its own
    // ends in the last one.
    auto attributes = attribute.globalMatch(rich);
    int images = 0;
    while (attributes.hasNext()) {
        const auto m = attributes.next();
        const QString name = m.captured(1), value = m.captured(2);
        if (name == QLatin1String("src")) {
            ++images;
            EXPECT_EQ(value, origin + "/wp-content/uploads/hostile/permise-5000x100.png");
        } else if (name == QLatin1String("href")) {
            // The captured value is still markup, so the ampersand between the two query fields is
            // expected in its escaped form.
            EXPECT_TRUE(value == "https://exemple.fr/article?a=1&amp;b=2" ||
                        value == "mailto:redaction@exemple.fr")
                << value.toStdString();
        } else if (name == QLatin1String("width")) {
            EXPECT_EQ(value, "600");
        } else if (name == QLatin1String("height")) {
            // The image is 5000 by 100, as its file name says, and the view 600 wide: 100 * 600 /
            // 5000 = 12.
            EXPECT_EQ(value, "12");
        } else {
            // Acts as the allow list: an attribute that is none of the four above must be a style,
            // and fails here with its own name in the message.
            EXPECT_EQ(name, "style");
            EXPECT_TRUE(value == "color:#fc5f20" || value.startsWith("margin-top:0px"))
                << value.toStdString();
        }
    }
    // Without this count the loop would also pass on an output that had lost its image, since the
    // src branch would never run.
    EXPECT_EQ(images, 1);
    EXPECT_TRUE(rich.contains("&lt;b&gt;pas du gras&lt;/b&gt;"));
    // The 5000 levels come out at most 40 tags deep, their text kept.
    EXPECT_LE(rich.count("<b>") + rich.count("<ul>") + rich.count("<blockquote>"), 40);
    // "fond" is the text at the bottom of the nesting; it must outlive the dropped levels, either
    // as the last word or right before a closing tag.
    EXPECT_TRUE(rich.endsWith("fond") || rich.contains("fond<"));
}

} // namespace

namespace {

TEST(RichText, ImagesAreNeverTallerThanTheBoundKeepingTheirProportions) {
    // The two bounds go to maxImageWidth and maxImageHeight, and 0 lifts either one.
    struct Case {
        const char *img;
        int widest, tallest;
        const char *written;
    };
    // The order of the two bounds shows in the 1200 by 2400 image: the width bound gives 600 by
    // 1200, then the height bound halves that to 300 by 600. For 10 by 999999 the scaled width is
    // 10 * 600 / 999999, far below one pixel, and comes out as 1, never 0.
    const Case cases[] = {
        // Only a height, no width bound: the height is bounded (it was kept, 999999 px tall).
        {R"(<img src="https://s.fr/a.jpg" height="999999">)", 0, 600,
         R"(<img src="https://s.fr/a.jpg" height="600" />)"},
        // Both declared: the width follows the height down.
        {R"(<img src="https://s.fr/a.jpg" width="10" height="999999">)", 600, 600,
         R"(<img src="https://s.fr/a.jpg" width="1" height="600" />)"},
        {R"(<img src="https://s.fr/a.jpg" width="400" height="1200">)", 600, 600,
         R"(<img src="https://s.fr/a.jpg" width="200" height="600" />)"},
        // Wider than the view first, then still too tall.
        {R"(<img src="https://s.fr/a.jpg" width="1200" height="2400">)", 600, 600,
         R"(<img src="https://s.fr/a.jpg" width="300" height="600" />)"},
        // Within both bounds, or no height bound: unchanged.
        {R"(<img src="https://s.fr/a.jpg" width="300" height="200">)", 600, 600,
         R"(<img src="https://s.fr/a.jpg" width="300" height="200" />)"},
        {R"(<img src="https://s.fr/a.jpg" width="10" height="999999">)", 600, 0,
         R"(<img src="https://s.fr/a.jpg" width="10" height="999999" />)"},
    };
    for (const Case &c : cases) {
        HtmlRichText::Options o = options(c.widest);
        // Set even when it is 0, so that no case depends on the default of Options.
        o.maxImageHeight = c.tallest;
        EXPECT_EQ(HtmlRichText::render(QString::fromUtf8(c.img), o).toStdString(), c.written) << c.img;
    }
}

// One reading must serve every later size. It is made with a width of 600 in its options, yet
// written for other widths, so read may not settle any image size itself.
TEST(RichText, AReadingIsWrittenForAnyBoundsWithoutReadingAgain) {
    const QString html =
        QStringLiteral("<p>Avant <img src=\"https://s.fr/a.jpg\" width=\"1200\" height=\"800\"> entre <img "
                       "src=\"https://s.fr/b.jpg\"></p><p>après</p>");
    const HtmlRichText::Reading reading = HtmlRichText::read(html, options());
    EXPECT_TRUE(reading.hasImages());
    // The bounds include none at all, a single pixel, and a width above the declared 1200. The
    // second image declares no size, which covers the case where only the bound can supply a
    // width.
    for (const int width : {0, 1, 240, 600, 2000}) {
        for (const int height : {0, 100, 5000}) {
            HtmlRichText::Options o = options(width);
            o.maxImageHeight = height;
            // The expected text comes from render, so this proves only that both routes agree; the
            // numbers themselves are pinned by the tests above.
            EXPECT_EQ(reading.write(width, height), HtmlRichText::render(html, o)) << width << " " << height;
        }
    }
    EXPECT_FALSE(HtmlRichText::read(QStringLiteral("<p>sans image</p>"), options()).hasImages());
    // QString compares a null and an empty string as equal, so either one passes.
    EXPECT_EQ(HtmlRichText::read(QStringLiteral("  "), options()).write(600, 600), QString());
}

} // namespace
