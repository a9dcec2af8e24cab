#include "support/cpu_time.h"
#include "utils/article_html.h"
#include "utils/html_budget.h"
#include "utils/html_fragment.h"
#include "utils/html_rich_text.h"
#include "utils/html_text.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

QString repeated(const QString &piece, qsizetype length) {
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    return text;
}

/// The three readers of site HTML, one after the other, as an article and a bio go through them.
/// The cheapest of three runs, or the first that took no more than `enough` milliseconds.
double readAllMs(const QString &html, double enough = 0) {
    return cheapestCpuMs(
        [&] {
            (void)ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html));
            (void)HtmlRichText::render(html);
            (void)HtmlText::strip(html);
        },
        enough);
}

TEST(HtmlBudget, MarkupWithinTheBudgetIsGivenBackAsItIs) {
    const QStringList fragments = {
        QStringLiteral("<p>Un <b>gras <i>et italique</b> mal fermé</i></p><ul><li>a<li>b<ul><li>c</ul></ul>"),
        QStringLiteral("<table><tr><td>1<td>2<tr><th>3</table><dl><dt>t<dd>d</dl><p>ouvert<p>encore"),
        QStringLiteral(
            "<script>if (a < b && '<div>') {}</script><style>p>a{}</style><textarea><b></textarea>"),
        QStringLiteral("<a title=\"x > y\" href='/a'>lien</a><!-- <div><div> --><img src=x alt=\"<\">"),
        QStringLiteral("<svg><style><p>x</style><circle/></svg><math><mi>x</mi></math><p>3 < 5 &amp; 6 > 2"),
        QStringLiteral(
            "<div><div><div><blockquote><p><strong><em>profond</em></strong></p></blockquote></div>"
            "</div></div><h2>Titre<h3>Sous-titre</h3><iframe src=\"https://v.fr\"></iframe>"),
        repeated(QStringLiteral("<div><p>Un paragraphe <a href=\"https://s.fr\">lien</a>.</p></div>"),
                 200000),
        repeated(QStringLiteral("<div>"), 120 * 5) + QStringLiteral("au fond"),
    };
    for (const QString &html : fragments)
        EXPECT_EQ(HtmlBudget::bounded(html), html) << html.left(120).toStdString();
}

TEST(HtmlBudget, DeepNestingReadsAsABrowserShowsIt) {
    const int depth = 100000;
    // Empty levels: only the text at the bottom.
    const QString divs = repeated(QStringLiteral("<div>"), depth * 5) + QStringLiteral("au fond") +
                         repeated(QStringLiteral("</div>"), depth * 6) + QStringLiteral("après");
    EXPECT_EQ(ArticleHtml::toPlainText(divs), QStringLiteral("au fond après"));
    EXPECT_EQ(HtmlText::strip(divs).simplified(), QStringLiteral("au fond après"));
    // A text at every level keeps its line: a browser shows one line a level.
    const QString lines = repeated(QStringLiteral("<div>x"), depth * 6);
    const QList<ContentBlock> blocks = ArticleHtml::extractContentBlocks(lines);
    EXPECT_EQ(blocks.size(), depth);
    EXPECT_EQ(HtmlRichText::render(lines).count(QLatin1String("x")), depth);
    // Nested list items: one item holding the text of all below it.
    const QString items = repeated(QStringLiteral("<ul><li>"), depth * 8) + QStringLiteral("feuille");
    const QList<ContentBlock> itemBlocks = ArticleHtml::extractContentBlocks(items);
    ASSERT_EQ(itemBlocks.size(), 1);
    EXPECT_EQ(itemBlocks[0].text, QStringLiteral("• feuille"));
    // Unclosed inline tags: the text stays, bold where the parser still sees the tags.
    const QString inline_ =
        repeated(QStringLiteral("<b><i><u><a href=\"https://s.fr\">"), 20000 * 31) + QStringLiteral("texte");
    EXPECT_EQ(HtmlText::strip(inline_), QStringLiteral("texte"));
    EXPECT_TRUE(HtmlRichText::render(inline_).contains(QLatin1String("texte")));
}

TEST(HtmlBudget, EveryKindOfNestingCostsAboutWhatFlatTextCosts) {
    // Before the budget the parser searched its whole stack of open elements at each tag: 20 000
    // nested <div> took two seconds, 100 000 more than two minutes. 256 KiB of each kind against
    // 256 KiB of plain text read the same way, in the same run; the factor leaves room for a loaded
    // machine and the sanitizer build.
    const qsizetype size = 256 * 1024;
    const double floor = readAllMs(repeated(QStringLiteral("Le jeu sort en mars, enfin. "), size));
    const struct {
        const char *name;
        QString html;
    } kinds[] = {
        {"nested div", repeated(QStringLiteral("<div>"), size)},
        {"nested ul/li", repeated(QStringLiteral("<ul><li>"), size)},
        {"nested span", repeated(QStringLiteral("<span>"), size)},
        {"unclosed inline", repeated(QStringLiteral("<b><i><a href=x><u><em><strong><font>"), size)},
        {"formatting reopened", QStringLiteral("<p>") +
                                    repeated(QStringLiteral("<b c=1><i c=2><u c=3><s c=4><em c=5>"), 2000) +
                                    QStringLiteral("</p>") + repeated(QStringLiteral("<div>x</div>"), size)},
        {"span across div", repeated(QStringLiteral("<span><div></span>"), size)},
        {"many attributes",
         QStringLiteral("<div ") + repeated(QStringLiteral("a "), size) + QStringLiteral(">x</div>")},
        {"unclosed iframes",
         repeated(QStringLiteral("<iframe src=\"https://www.youtube.com/embed/x\">"), size)},
    };
    for (const auto &kind : kinds)
        EXPECT_LT(readAllMs(kind.html, 12 * floor + 49), 12 * floor + 50)
            << kind.name << " (floor " << floor << " ms)";
}

/// How deep the parser's tree of `html` goes.
int parsedDepth(const QString &html) {
    const HtmlFragment fragment(html, GUMBO_TAG_BODY);
    std::vector<std::pair<const GumboNode *, int>> pending{{fragment.root(), 0}};
    int deepest = 0;
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (const GumboVector *children = HtmlNodes::children(node)) {
            for (unsigned int i = 0; i < children->length; ++i)
                pending.push_back({static_cast<const GumboNode *>(children->data[i]), depth + 1});
        }
    }
    return deepest;
}

TEST(HtmlBudget, NoMixOfTagsBuildsADeepTree) {
    // The scan estimates the parser's depth by its rules (implied ends, reopened formatting, tables,
    // svg and math); the estimate may err towards deeper, never far towards shallower. Each round
    // repeats a few random pieces, as a hostile body would.
    const QStringList names =
        QStringLiteral("div p span b i u a em strong font nobr s small code li ul ol dl dt dd table "
                       "tr td th tbody caption h1 h2 select option button svg math g mi object "
                       "marquee template form blockquote pre xmp textarea title script style iframe "
                       "noscript center section br img")
            .split(QLatin1Char(' '));
    QRandomGenerator random(1216);
    for (int round = 0; round < 150; ++round) {
        QStringList pieces;
        const int count = random.bounded(1, 6);
        for (int i = 0; i < count; ++i) {
            const QString name = names[random.bounded(names.size())];
            const QString attribute =
                random.bounded(3) == 0 ? QStringLiteral(" c=%1").arg(random.bounded(4)) : QString();
            switch (random.bounded(6)) {
            case 0:
                pieces.append(QStringLiteral("</%1>").arg(name));
                break;
            case 1:
                pieces.append(QStringLiteral("x"));
                break;
            default:
                pieces.append(QStringLiteral("<%1%2>").arg(name, attribute));
            }
        }
        QString html;
        while (html.size() < 20000)
            html += pieces[random.bounded(pieces.size())];
        ASSERT_LE(parsedDepth(html), 2 * HtmlBudget::kMaxDepth + 64)
            << pieces.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(HtmlBudget, TooLongMarkupIsCutAndMarked) {
    const QString text = repeated(QStringLiteral("abc &eacute; "), HtmlBudget::kMaxLength + 1000);
    const QString bounded = HtmlBudget::bounded(text);
    EXPECT_LE(bounded.size(), HtmlBudget::kMaxLength + 1);
    EXPECT_TRUE(bounded.endsWith(QStringLiteral("…")));
    // Never inside a character reference, which would read as its letters.
    const QString plain = HtmlText::strip(text);
    EXPECT_TRUE(plain.endsWith(QStringLiteral("…"))) << plain.right(20).toStdString();
    EXPECT_FALSE(plain.contains(QLatin1Char('&')));
    // Nor inside a tag, whose rest would read as text.
    const QString tags =
        repeated(QStringLiteral("<a href=\"https://s.fr/page\">lien</a> "), HtmlBudget::kMaxLength);
    const QString tagsText = HtmlText::strip(tags);
    EXPECT_TRUE(tagsText.endsWith(QStringLiteral("…")));
    EXPECT_FALSE(tagsText.contains(QLatin1Char('<')) || tagsText.contains(QLatin1String("href")));
}

TEST(HtmlBudget, ATagKeepsItsFirstAttributes) {
    const QString html = QStringLiteral("<img src=\"https://s.fr/a.jpg\" ") +
                         repeated(QStringLiteral("data-x "), 100000) + QStringLiteral("width=\"10\">");
    const QString bounded = HtmlBudget::bounded(html);
    EXPECT_LT(bounded.size(), 1000);
    EXPECT_TRUE(bounded.startsWith(QStringLiteral("<img src=\"https://s.fr/a.jpg\" data-x")));
    EXPECT_TRUE(bounded.endsWith(QStringLiteral(">")));
    EXPECT_EQ(HtmlRichText::render(html, {}), QStringLiteral("<img src=\"https://s.fr/a.jpg\" />"));
}

} // namespace
