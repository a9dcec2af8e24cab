/*
 * Hands flat lists of comments to CommentThreadModel and reads back its rows, roles and signals,
 * with no panel around it. setComments turns the parent links into a flat list where a comment's
 * replies come right below it, siblings by date. A later call signals only the rows that differ,
 * so tiles already shown can stay. Depth and bottom gap are read row by row through roles, while
 * leftInset is static and needs just a depth and a panel width.
 */
#include "news/comments/comment_thread_model.h"
#include "services/wp_api_service_testing.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A parent of 0 makes a top-level comment. The text is built from the id, so two comments with
// different ids never have the same content.
ArticleComment comment(qint64 id, qint64 parent, const char *date, const char *author = "Camille") {
    ArticleComment c;
    c.id = id;
    c.parent = parent;
    c.date = QString::fromLatin1(date);
    c.authorName = QString::fromUtf8(author);
    c.content = QStringLiteral("Commentaire %1").arg(id);
    return c;
}

TEST(CommentThreadModel, TheForestReadsInOrderWithDepthsAndTheGapsOfTheTilesItEnds) {
    CommentThreadModel model;
    // Checks the model's indexes and signals at each change and aborts on the first inconsistency.
    // Declared after the model, it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // 1 ─ 2 ─ 3
    //   └ 4
    // 5
    // 9 answers a comment that is not loaded: counted by the panel, shown nowhere.
    model.setComments({comment(5, 0, "2026-03-05T10:00:00"), comment(3, 2, "2026-03-02T12:00:00"),
                       comment(1, 0, "2026-03-01T09:00:00"), comment(4, 1, "2026-03-03T08:00:00"),
                       comment(2, 1, "2026-03-02T10:00:00"), comment(9, 77, "2026-03-01T00:00:00")});
    ASSERT_EQ(model.rowCount(), 5);
    QList<qint64> ids;
    QList<int> depths;
    QList<int> gaps;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        ids.append(qint64(model.data(index, CommentThreadModel::CommentIdRole).toDouble()));
        depths.append(model.data(index, CommentThreadModel::DepthRole).toInt());
        // A row's gap is 14 for each tile that closes on it: 5 closes only its own, while 1 and 2
        // still have replies below them and get 0.
        gaps.append(model.data(index, CommentThreadModel::BottomGapRole).toInt());
    }
    EXPECT_EQ(ids, QList<qint64>({1, 2, 3, 4, 5}));
    EXPECT_EQ(depths, QList<int>({0, 1, 2, 1, 0}));
    // 3 ends its own tile and 2's; 4 ends its own and 1's.
    EXPECT_EQ(gaps, QList<int>({0, 0, 28, 28, 14}));
}

TEST(CommentThreadModel, TheSameDiscussionAgainChangesNothingAndAnotherChangesOnlyItsRows) {
    // The expected avatar address takes its scheme and host from this setting, so it must be in
    // place before the comments go in.
    WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.test"));
    CommentThreadModel model;
    ArticleComment withAvatar = comment(1, 0, "2026-03-01T09:00:00");
    // Spaces around it, plain http and another host: the role gives the trimmed path on the
    // configured site.
    withAvatar.avatarUrl = QStringLiteral(" http://zentrovia.local/wp-content/uploads/a.png ");
    const QList<ArticleComment> comments{withAvatar, comment(2, 1, "2026-03-02T10:00:00")};
    model.setComments(comments);
    EXPECT_EQ(model.data(model.index(0), CommentThreadModel::AvatarUrlRole).toString(),
              "https://www.zentrovia.test/wp-content/uploads/a.png");
    // The spies start after the first load, so they count only what the later calls to setComments
    // signal.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy counted(&model, &CommentThreadModel::countChanged);
    model.setComments(comments);
    EXPECT_EQ(reset.size() + changed.size(), 0);
    QList<ArticleComment> edited = comments;
    // Writing to the copy detaches it, so the first list keeps its text and just the second
    // comment differs.
    edited[1].content = QStringLiteral("Modifié");
    model.setComments(edited);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(counted.size(), 0);
    // A reply that arrives later takes its place in its thread; the rows shown stay.
    edited.append(comment(3, 1, "2026-03-01T09:30:00"));
    // Reply 3 is dated 1 March and its sibling 2 dates from 2 March, so 3 goes in at row 1 and 2
    // moves down to row 2.
    model.setComments(edited);
    ASSERT_EQ(inserted.size(), 1);
    // rowsInserted carries parent, first and last, so argument 1 is the first new row.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1), CommentThreadModel::CommentIdRole).toDouble(), 3);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(counted.size(), 1);
    model.setComments({});
    EXPECT_EQ(model.rowCount(), 0);
    // One signal for the reply added, one for the list emptied; the edit of a text gave none.
    EXPECT_EQ(counted.size(), 2);
    WpApiServiceTesting::restoreSettings();
}

TEST(CommentThreadModel, AChainOfTwentyThousandRepliesFlattensWithoutRecursion) {
    QList<ArticleComment> chain;
    // Comment 1 has parent 0 and starts the thread; each later id answers the one before it. With
    // equal dates, the parent links alone set the order.
    for (qint64 id = 1; id <= 20000; ++id)
        chain.append(comment(id, id - 1, "2026-03-01T09:00:00"));
    CommentThreadModel model;
    model.setComments(chain);
    ASSERT_EQ(model.rowCount(), 20000);
    const QModelIndex last = model.index(19999);
    EXPECT_EQ(model.data(last, CommentThreadModel::DepthRole).toInt(), 19999);
    // The last row closes its own tile and those of its 19999 ancestors, hence 20000 gaps of 14.
    EXPECT_EQ(model.data(last, CommentThreadModel::BottomGapRole).toInt(), 20000 * 14);
}

TEST(CommentThreadModel, InsetsGrowByTheirStepsUntilTheBubbleWouldGetTooNarrow) {
    // From the panel's edge: 18, 54, 108, 180, then 72 px a level.
    const std::pair<int, qreal> wide[] = {{0, 0},   {1, 18},  {2, 54},  {3, 108}, {4, 180},
                                          {5, 252}, {6, 324}, {7, 396}, {8, 468}};
    // At 2000 px the width limit plays no part: depth 8 still leaves 2000 − 52 − 468 = 1480 px for
    // the bubble.
    for (const auto &[depth, inset] : wide)
        EXPECT_DOUBLE_EQ(CommentThreadModel::leftInset(depth, 2000), inset) << depth;

    // In a 900 px panel the bubble keeps at least 200 px: 900 − 40 − 12 − 200 = 648 px of inset at most,
    // so from depth 11 (684 px) on, replies stand at depth 10's 612 px.
    for (int depth = 10; depth <= 40; ++depth)
        EXPECT_DOUBLE_EQ(CommentThreadModel::leftInset(depth, 900), 612) << depth;
    // One level before the limit: 180 + 5 × 72 = 540 px, still following the steps.
    EXPECT_DOUBLE_EQ(CommentThreadModel::leftInset(9, 900), 540);
    // The 52 is the 40 and 12 px of margins. At the deepest inset the bubble has 900 − 612 − 52 =
    // 236 px.
    for (int depth = 0; depth <= 40; ++depth)
        EXPECT_GE(900 - CommentThreadModel::leftInset(depth, 900) - 52, 200) << depth;
    // A panel too narrow for the minimum keeps every reply at the edge.
    EXPECT_DOUBLE_EQ(CommentThreadModel::leftInset(3, 240), 0);
}

} // namespace
