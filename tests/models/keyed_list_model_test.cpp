/*
 * Drives KeyedListModel through a small test model, to show that it can turn one list into another
 * while announcing the steps correctly to its views. The random tests apply hundreds of lists in a
 * row, each starting from the rows the last one left, and compare the stored rows with the wanted
 * ones. Meanwhile a model tester follows the signals and stops the run at the first inconsistency.
 * The last two tests count signals instead, to check that a small change stays small and that a
 * full reversal becomes a reset.
 */
#include "models/keyed_list_model.h"

#include <algorithm>
#include <functional>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The id serves as the key and the text as the content. Equality covers both, so a row whose text
// alone changed keeps its key but is seen as different.
struct Row {
    int id = 0;
    QString text;
    bool operator==(const Row &) const = default;
};

// Owns the rows and hands them to the base class by reference, which edits them while it sends the
// matching signals.
class RowModel : public KeyedListModel {
public:
    int rowCount(const QModelIndex &parent = {}) const override {
        // A row has no children, so a valid parent answers 0; otherwise the list would present
        // itself as a tree.
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return rows.at(index.row()).text;
    }
    void set(const QList<Row> &next) {
        // The key tells which old row a new one continues, and so whether it moved, changed, came
        // or left.
        applyRows(rows, next, [](const Row &row) { return row.id; });
    }
    // No key here: rows are matched by position, and the comparison tells which positions differ.
    void setInPlace(const QList<Row> &next) { applyRowsInPlace(rows, next, std::equal_to<Row>()); }
    QList<Row> rows;
};

QList<Row> rowsOf(std::initializer_list<int> ids, const QString &suffix = {}) {
    QList<Row> list;
    for (int id : ids)
        list.append({id, QString::number(id) + suffix});
    return list;
}

TEST(KeyedListModel, TurnsAnyListIntoAnyOtherAndStaysConsistent) {
    RowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A fixed seed repeats the same lists on each run, so a failing round can be reached again.
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        QList<Row> next;
        // The bound is excluded, giving 0 to 7 rows. With only six possible ids, a list of 7 must
        // repeat one, and an empty list is met too.
        const int size = int(random.bounded(8));
        for (int i = 0; i < size; ++i) {
            const int id = int(random.bounded(6)); // repeated ids on purpose
            // About one row in three gets another text under the same id, so that content changes
            // mix with moves, insertions and removals.
            next.append({id, random.bounded(3) == 0 ? QStringLiteral("changed") : QString::number(id)});
        }
        model.set(next);
        ASSERT_EQ(model.rows, next) << "round " << round;
    }
}

TEST(KeyedListModel, RowsWithoutKeysChangeInPlaceAndStayConsistent) {
    RowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QRandomGenerator random(5);
    // All ids are 0 and the texts run from "0" to "3", so keys could not tell these rows apart;
    // length and text are what vary between rounds.
    for (int round = 0; round < 300; ++round) {
        QList<Row> next;
        for (int i = int(random.bounded(8)); i > 0; --i)
            next.append({0, QString::number(random.bounded(4))});
        model.setInPlace(next);
        ASSERT_EQ(model.rows, next) << "round " << round;
    }
}

TEST(KeyedListModel, LongListsWithAFewChangesStayConsistent) {
    RowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QRandomGenerator random(11);
    QList<Row> next;
    for (int id = 0; id < 300; ++id)
        next.append({id, QString::number(id)});
    model.set(next);
    for (int round = 0; round < 200; ++round) {
        // A few rows come, go, move or change, as between two refreshes of a site's list.
        for (int change = int(random.bounded(1, 6)); change > 0; --change) {
            const qsizetype at = random.bounded(qsizetype(next.size()));
            switch (random.bounded(4)) {
            case 0:
                // New ids start at 1000, clear of the first 300, so an inserted row cannot pass
                // for one of those.
                next.insert(at, {int(1000 + random.bounded(5000)), QStringLiteral("new")});
                break;
            case 1:
                next.remove(at);
                break;
            case 2:
                next.move(at, random.bounded(qsizetype(next.size())));
                break;
            default:
                // The id stays and the text grows, which makes this a change of content, not a new
                // row.
                next[at].text += QLatin1Char('*');
            }
        }
        model.set(next);
        ASSERT_EQ(model.rows, next) << "round " << round;
    }
}

// Going from 1 2 3 4 5 to 2 3 4 5 1 takes one move of row 1, not four moves of the others. Then 2
// 5 3 4 1 needs only 5 to go up, which brings the running total to 2.
TEST(KeyedListModel, MovesOnlyTheRowsOutOfOrderAndResetsAListSortedAnew) {
    RowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set(rowsOf({1, 2, 3, 4, 5}));
    // The spies are set after the first fill, so its signals are not counted.
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.set(rowsOf({2, 3, 4, 5, 1}));
    EXPECT_EQ(moved.size(), 1) << "the first row goes to the end in one move, the others stay";
    model.set(rowsOf({2, 5, 3, 4, 1}));
    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(reset.size(), 0);

    QList<Row> many;
    for (int id = 0; id < 1000; ++id)
        many.append({id, QString::number(id)});
    model.set(many);
    std::reverse(many.begin(), many.end());
    // Passing from five rows to a thousand may move some of them, so only the moves made after
    // this point are compared.
    const qsizetype movesBefore = moved.size();
    model.set(many);
    EXPECT_EQ(model.rows, many);
    EXPECT_EQ(moved.size(), movesBefore) << "a list sorted anew is applied at once";
    // At least one, since a reset during the large fill above would be counted here as well.
    EXPECT_GE(reset.size(), 1);
}

TEST(KeyedListModel, ReportsOnlyWhatChanged) {
    RowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set(rowsOf({1, 2, 3}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.set(rowsOf({1, 2, 3}));
    // Sizes cannot be negative, so a sum of 0 proves that none of the five signals was sent.
    EXPECT_EQ(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size(), 0)
        << "the same list emits nothing";

    QList<Row> renamed = rowsOf({1, 2, 3});
    renamed[1].text = QStringLiteral("deux");
    model.set(renamed);
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index, here the row of id 2.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(inserted.size() + removed.size() + moved.size(), 0);

    model.set({renamed[0], renamed[1], {4, "4"}, renamed[2]});
    EXPECT_EQ(inserted.size(), 1);
    // Row 4 goes from the third place to the front, one move; the other three keep their order.
    model.set({{4, "4"}, renamed[0], renamed[1], renamed[2]});
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(removed.size(), 0);
    // Ids 1 and 2 stand side by side at rows 1 and 2, so a single rowsRemoved covers both.
    model.set({{4, "4"}, renamed[2]});
    EXPECT_EQ(removed.size(), 1) << "one run of neighbours leaves at once";
    EXPECT_EQ(reset.size(), 0);
}

} // namespace
