/*
 * Checks that KeyedListModel turns its current rows into a new list through fine-grained model
 * signals rather than a reset. A small model over id and text rows hands each new list to
 * applyRows. One test throws random lists at it and compares the outcome; the other counts the
 * signals of chosen changes. In both, a QAbstractItemModelTester watches the model and aborts the
 * run on an inconsistent signal or index.
 */
#include "utils/keyed_list_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Row {
    int id = 0;
    QString text;
    bool operator==(const Row &) const = default;
};

class RowModel : public KeyedListModel {
public:
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return rows.at(index.row()).text;
    }
    void set(const QList<Row> &next) {
        // The id alone tells which rows are the same one; a row whose id stays but whose text
        // differs counts as changed, by way of operator==. The list is passed to be edited in
        // place, so it must end up equal to next.
        applyRows(rows, next, [](const Row &row) { return row.id; });
    }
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
    // A fixed seed, so a failing round comes back on the next run.
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        QList<Row> next;
        // From 0 to 7 rows with ids from 0 to 5: empty lists occur, and a list of 7 must repeat an
        // id.
        const int size = int(random.bounded(8));
        for (int i = 0; i < size; ++i) {
            const int id = int(random.bounded(6)); // repeated ids on purpose
            next.append({id, random.bounded(3) == 0 ? QStringLiteral("changed") : QString::number(id)});
        }
        model.set(next);
        ASSERT_EQ(model.rows, next) << "round " << round;
    }
}

TEST(KeyedListModel, ReportsOnlyWhatChanged) {
    RowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set(rowsOf({1, 2, 3}));
    // The spies are attached after the first fill, so its insertions are not counted. They are
    // never cleared: each count below is the total since this point.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.set(rowsOf({1, 2, 3}));
    EXPECT_EQ(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size(), 0)
        << "the same list emits nothing";

    QList<Row> renamed = rowsOf({1, 2, 3});
    renamed[1].text = QStringLiteral("deux");
    model.set(renamed);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(inserted.size() + removed.size() + moved.size(), 0);

    model.set({renamed[0], renamed[1], {4, "4"}, renamed[2]});
    EXPECT_EQ(inserted.size(), 1);
    model.set({{4, "4"}, renamed[0], renamed[1], renamed[2]});
    // Row 4 goes from third to first place. The insert count of 1 belongs to the step before.
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(removed.size(), 0);
    model.set({{4, "4"}, renamed[2]});
    EXPECT_EQ(removed.size(), 1) << "one run of neighbours leaves at once";
    EXPECT_EQ(reset.size(), 0);
}

} // namespace
