#include "news/article/content_blocks_model.h"
#include "support/cpu_time.h"
#include "support/test_support.h"
#include "utils/background_work.h"
#include "utils/html_rich_text.h"
#include "widgets/html_rich_text_source.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

/// A long member bio: paragraphs with links and pictures, `length` characters of markup.
QString longBio(const QString &word, qsizetype length) {
    QString html;
    for (int i = 0; html.size() < length; ++i)
        html +=
            QStringLiteral("<p>%1 %2 <a href=\"https://s.fr/%2\">lien</a> <img src=\"https://s.fr/%2.jpg\" "
                           "width=\"1200\" height=\"800\"></p>")
                .arg(word)
                .arg(i);
    return html;
}

/// Lets every reading under way end, and delivers its result to this thread.
void settle() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(HtmlRichTextSource, LongHtmlIsReadOnAWorkerAndAWidthChangeReadsNothingAgain) {
    const QString html = longBio(QStringLiteral("Bio"), 600 * 1024);
    HtmlRichText::Options options;
    options.maxImageWidth = options.maxImageHeight = 600;
    options.paragraphGap = 6;
    // What one reading of it costs this thread: the measure of "reads it again". The cheapest of
    // three, as is every figure below, so that a stall of the machine's own is not counted.
    QString expected600;
    const double readMs = cheapestCpuMs([&] { expected600 = HtmlRichText::render(html, options); });

    HtmlRichTextSource source;
    source.setParagraphGap(6);
    source.setMaxImageWidth(600);
    source.setMaxImageHeight(600);
    const double setStart = threadCpuMs();
    source.setHtml(html);
    const double setMs = threadCpuMs() - setStart;
    EXPECT_TRUE(source.reading());
    EXPECT_TRUE(source.text().isEmpty());
    EXPECT_LT(setMs, readMs / 4) << "read " << readMs << " ms";
    ASSERT_TRUE(waitUntil([&] { return !source.reading(); }, 20000));
    EXPECT_EQ(source.text(), expected600);

    // One-pixel width changes, five at a time: the images are sized again, nothing is read again,
    // so the five together cost less than one reading (reading again would cost five).
    QSignalSpy texts(&source, &HtmlRichTextSource::textChanged);
    int width = 600;
    const double widthMs = cheapestCpuMs([&] {
        for (int change = 0; change < 5; ++change)
            source.setMaxImageWidth(--width);
        EXPECT_FALSE(source.reading());
    });
    EXPECT_EQ(texts.size(), 15);
    EXPECT_LT(widthMs, readMs) << "read " << readMs << " ms";
    EXPECT_TRUE(source.text().contains(QStringLiteral("width=\"%1\"").arg(width)));
}

TEST(HtmlRichTextSource, TheNewestHtmlWinsAndShortHtmlIsThereAtOnce) {
    HtmlRichTextSource source;
    source.setMaxImageWidth(600);
    // The first is the longer: read last, it must not replace the second.
    source.setHtml(longBio(QStringLiteral("Ancienne"), 900 * 1024));
    source.setHtml(longBio(QStringLiteral("Nouvelle"), 300 * 1024));
    settle();
    EXPECT_FALSE(source.reading());
    EXPECT_TRUE(source.text().contains(QLatin1String("Nouvelle")));
    EXPECT_FALSE(source.text().contains(QLatin1String("Ancienne")));

    // A long text being read, then a short one: the short one at once, the long one never.
    source.setHtml(longBio(QStringLiteral("Longue"), 300 * 1024));
    source.setHtml(QStringLiteral("<p>Courte</p>"));
    EXPECT_FALSE(source.reading());
    EXPECT_EQ(source.text(), QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0.0px\">Courte</p>"));
    settle();
    EXPECT_EQ(source.text(), QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0.0px\">Courte</p>"));
}

TEST(ContentBlocksModel, ALongBodyIsCutOnAWorkerAndTheNewestWins) {
    ContentBlocksModel model;
    QString body;
    for (int i = 0; body.size() < 400 * 1024; ++i)
        body += QStringLiteral("<h2>Partie %1</h2><p>Texte de la partie %1.</p>").arg(i);
    model.setHtml(body);
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() > 0; }, 20000));
    EXPECT_EQ(model.blocks(), ContentBlocksModel::blocksOf(body));

    // Blocks set while a body is still being cut stay: the late body does not come in.
    model.setHtml(body + QStringLiteral("<p>fin</p>"));
    model.setBlocks({ContentBlock::textBlock(ContentBlockKind::Paragraph, QStringLiteral("posé"))});
    settle();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.blocks().at(0).text, QStringLiteral("posé"));
}

} // namespace
