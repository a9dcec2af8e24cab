#include "utils/html_text.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

struct StripCase {
    const char *html;
    const char *text;
};

class StripHtmlTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripHtmlTest, GivesTheTextOfTheFragment) {
    EXPECT_EQ(HtmlText::strip(QString::fromUtf8(GetParam().html)).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, StripHtmlTest,
    ::testing::Values(
        // Entities decode; the no-break space becomes a plain one and the ends are trimmed.
        StripCase{"<p>&nbsp;Zelda&nbsp;: Link &amp; Zelda, l&#8217;aventure&nbsp;</p>\n",
                  "Zelda : Link & Zelda, l\u2019aventure"},
        // Text nodes are joined with nothing between them.
        StripCase{"<p>Un</p><p>deux</p>", "Undeux"}, StripCase{"<ul><li>A</li>\n<li>B</li></ul>", "A\nB"},
        // HTML5 repairs: an unclosed tag, a stray end tag, a bare ampersand, an entity without ';'.
        StripCase{"<strong>gras <em>et italique</strong> fin", "gras et italique fin"},
        StripCase{"</p>texte</div>", "texte"},
        StripCase{"Sony & Microsoft &copy 2026", "Sony & Microsoft \u00a9 2026"},
        // Comments are not text; a "<" that opens no tag is.
        StripCase{"a<!-- caché -->b", "ab"}, StripCase{"3 < 5", "3 < 5"}, StripCase{"", ""},
        StripCase{"  \u00a0 ", ""}));

TEST(StripHtml, DeepNestingDoesNotExhaustTheStack) {
    // 300 000 levels (1.8 MB): the parser's own release of such a tree overflows the stack.
    for (const int depth : {5000, 300000}) {
        QString html;
        html.reserve(depth * 6 + 4);
        for (int i = 0; i < depth; ++i)
            html += QStringLiteral("<span>");
        html += QStringLiteral("fond");
        EXPECT_EQ(HtmlText::strip(html), QStringLiteral("fond")) << depth;
    }
}

TEST(StripHtml, UnclosedInlineTagsStayCheap) {
    // Each parse error would copy the stack of open elements: 60 KB of unclosed <b> cost gigabytes and
    // seconds that way, a few megabytes and tens of milliseconds without. The bound leaves room for a
    // loaded machine and the sanitizer build.
    QString html;
    for (int i = 0; i < 20000; ++i)
        html += QStringLiteral("<b>");
    html += QStringLiteral("gras");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(HtmlText::strip(html), QStringLiteral("gras"));
    EXPECT_LT(timer.elapsed(), 2000);
}

} // namespace

namespace {

TEST(StripHtml, LeavesOutWhatABrowserHides) {
    EXPECT_EQ(
        HtmlText::strip(QStringLiteral(
            "<p>Avant<script>alert('<b>')</script> après</p><style>p{}</style><template>modèle</template>"
            "<iframe src=x>lecteur</iframe><video>Pas de vidéo</video><audio>Pas de son</audio>"
            "<noscript><p>Activez JavaScript</p><img src=x></noscript> fin")),
        QStringLiteral("Avant après fin"));
}

} // namespace
