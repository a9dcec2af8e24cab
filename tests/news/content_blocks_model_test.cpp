/*
 * Checks that ContentBlocksModel turns an article's HTML into one row per block and, when given a
 * new list, signals only the rows that differ. The first test keeps one model throughout: it
 * starts from HTML, then goes on with ready-made paragraphs, each step building on the list the
 * last one left. The signal spies are shared by those steps, so their counts depend on the order.
 * A separate test covers how icon names lose their style suffix.
 */
#include "news/article/content_blocks_model.h"
#include "widgets/material_icons.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Blocks differ by text alone, so a changed letter stands for a changed block.
QList<ContentBlock> paragraphs(const QStringList &texts) {
    QList<ContentBlock> blocks;
    for (const QString &text : texts)
        blocks.append(ContentBlock::textBlock(ContentBlockKind::Paragraph, text));
    return blocks;
}

TEST(ContentBlocksModel, RowsFollowTheBodyAndChangeOnlyWhereTheBlocksDiffer) {
    ContentBlocksModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setHtml(
        QStringLiteral("<h2>Titre</h2><p>Un</p><img src=\"https://s.fr/a.jpg\"><blockquote>Q</blockquote>"
                       "<ul><li>L</li></ul><iframe src=\"https://www.youtube.com/embed/abcdef\"></iframe>"));
    // Six elements give five rows: the embedded video frame has none, as the list of kinds below
    // confirms.
    ASSERT_EQ(model.rowCount(), 5);
    const auto role = [&](int row, ContentBlocksModel::Role r) { return model.data(model.index(row), r); };
    QStringList kinds;
    for (int row = 0; row < model.rowCount(); ++row)
        kinds.append(role(row, ContentBlocksModel::KindRole).toString());
    EXPECT_EQ(kinds, QStringList({"heading", "paragraph", "image", "quote", "listItem"}));
    EXPECT_EQ(role(2, ContentBlocksModel::ImageUrlRole).toString(), "https://s.fr/a.jpg");
    EXPECT_TRUE(role(2, ContentBlocksModel::IsImageRole).toBool());
    // The bullet is part of the row's text, not something the view adds.
    EXPECT_EQ(role(4, ContentBlocksModel::TextRole).toString(), "• L");

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The same blocks again: nothing moves.
    model.setBlocks(paragraphs({"a", "b", "c", "d"}));
    // Drops the signals of the change from the HTML rows to the paragraphs. The reset spy is not
    // cleared, since no step may reset the model.
    inserted.clear();
    removed.clear();
    changed.clear();
    model.setBlocks(paragraphs({"a", "b", "c", "d"}));
    EXPECT_TRUE(inserted.isEmpty() && removed.isEmpty() && changed.isEmpty());

    // One block differs: one row changes.
    model.setBlocks(paragraphs({"a", "B", "c", "d"}));
    ASSERT_EQ(changed.size(), 1);
    // dataChanged gives the first and last index of the range; both at row 1 means that b alone
    // changed.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);

    // Blocks added or taken away in the middle: only those rows come and go.
    model.setBlocks(paragraphs({"a", "B", "x", "y", "c", "d"}));
    ASSERT_EQ(inserted.size(), 1);
    // The new blocks x and y take rows 2 to 3 in one insertion, and c and d move down unsignalled
    // as changes.
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    model.setBlocks(paragraphs({"a", "d"}));
    // B, x, y and c lie side by side between the kept a and d, so they leave as one removal.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(model.blocks(), paragraphs({"a", "d"}));
    model.setBlocks({});
    EXPECT_EQ(model.rowCount(), 0);
    // Even emptying the list went through row removals, as a reset would make a view rebuild its
    // delegates.
    EXPECT_TRUE(reset.isEmpty());
}

TEST(MaterialIcons, OutlinedAndRoundedNamesDrawTheirBaseGlyph) {
    EXPECT_EQ(MaterialIcons::glyph("broken_image_outlined"), "broken_image");
    EXPECT_EQ(MaterialIcons::glyph("sports_esports_rounded"), "sports_esports");
    // Only the last suffix goes. On the next line, "_outline" is no suffix to strip: it belongs to
    // the glyph's own name.
    EXPECT_EQ(MaterialIcons::glyph("label_outline_rounded"), "label_outline");
    EXPECT_EQ(MaterialIcons::glyph("label_outline"), "label_outline");
    EXPECT_EQ(MaterialIcons::glyph("close"), "close");
}

} // namespace
