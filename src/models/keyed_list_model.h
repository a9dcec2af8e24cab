#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <algorithm>
#include <numeric>
#include <type_traits>

/// The one list model base for rows of the site (servers, channels, messages, threads, members…):
/// `applyRows` turns the shown list into a new one by difference on a key, so that views keep their
/// delegates and a refresh that changes nothing emits nothing. Rows that left are removed, new ones
/// inserted, moved ones moved and changed ones (compared with ==) reported through dataChanged.
/// `applyRowsInPlace` is the form for lists whose rows have no key (a slide, a page's cell, a block
/// of an article).
///
/// A new row type goes through here: derive the model from this class, keep the rows in a
/// `QList<Record>` and call `applyRows` with the record's key; never write a difference of your own.
class KeyedListModel : public QAbstractListModel {
    // A QObject of its own, so that the QML tools know the models derived from it for list models.
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    /// Beyond this many rows out of order a new list is applied as a reset: a list sorted anew
    /// (every row moved) costs one pass, not one search per row.
    static constexpr qsizetype kMaxMoves = 64;

protected:
    /// Makes `rows` equal to `next`. `keyOf(row)` gives a hashable key; repeated keys are allowed
    /// (the n-th row of a key stays the n-th). Linear in the rows' number (a hash of the keys; the
    /// rows out of order, at most kMaxMoves of them, cost a pass each), and a list whose keys are
    /// unchanged only compares its rows.
    template <typename Row, typename KeyOf>
    void applyRows(QList<Row> &rows, const QList<Row> &next, KeyOf keyOf) {
        using Key = std::decay_t<decltype(keyOf(next.front()))>;
        // 0. A first fill is one insertion of the list as given: shared, not copied row by row (for
        //    a long list, copying and then freeing the copy cost the window's thread most of a fill).
        if (rows.isEmpty()) {
            if (!next.isEmpty()) {
                beginInsertRows({}, 0, int(next.size() - 1));
                rows = next;
                endInsertRows();
            }
            return;
        }
        //    The same keys in the same order (a refresh): only the rows that differ report.
        if (rows.size() == next.size()) {
            qsizetype i = 0;
            while (i < rows.size() && keyOf(rows[i]) == keyOf(next[i]))
                ++i;
            if (i == rows.size()) {
                for (qsizetype j = 0; j < rows.size(); ++j)
                    updateRow(rows, j, next[j]);
                return;
            }
        }
        // 1. Each key's places in the new list; the n-th row of a key matches its n-th place there.
        QHash<Key, QList<qsizetype>> places;
        places.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            places[keyOf(next[i])].append(i);
        // 2. Rows that have no place left leave, in runs from the end.
        QList<qsizetype> target(rows.size(), -1); ///< each row's place in `next`
        {
            QHash<Key, qsizetype> taken;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const Key key = keyOf(rows[i]);
                const auto found = places.constFind(key);
                qsizetype &n = taken[key];
                if (found != places.constEnd() && n < found->size())
                    target[i] = found->at(n++);
            }
        }
        for (qsizetype i = rows.size() - 1; i >= 0;) {
            if (target[i] >= 0) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && target[first - 1] < 0)
                --first;
            beginRemoveRows({}, int(first), int(i));
            rows.remove(first, i - first + 1);
            target.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }
        // 3. The rows that stay where they are: the longest run of places in increasing order. The
        //    others move, each right behind the row that comes before it in the new list.
        const QList<bool> stays = longestIncreasing(target);
        const qsizetype moving = std::count(stays.cbegin(), stays.cend(), false);
        if (moving > kMaxMoves) {
            beginResetModel();
            rows = next;
            endResetModel();
            return;
        }
        if (moving > 0) {
            QList<qsizetype> order; ///< the rows to move, by their place in the new list
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (!stays[i])
                    order.append(target[i]);
            }
            std::sort(order.begin(), order.end());
            // Taken in that order, every row placed before the one that moves is already in order.
            for (const qsizetype place : order) {
                const qsizetype from = target.indexOf(place);
                qsizetype before = -1; ///< the row with the nearest lower place
                for (qsizetype i = 0; i < target.size(); ++i) {
                    if (target[i] < place && (before < 0 || target[i] > target[before]))
                        before = i;
                }
                const qsizetype to = before + 1; // the destination as Qt counts it, before the move
                if (to == from || to == from + 1)
                    continue;
                beginMoveRows({}, int(from), int(from), {}, int(to));
                const qsizetype landing = from < to ? to - 1 : to;
                rows.move(from, landing);
                target.move(from, landing);
                endMoveRows();
            }
        }
        // 4. The rows now stand in the new order: insert the new ones in runs and update the others.
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (i < rows.size() && target[i] == i) {
                updateRow(rows, i, next[i]);
                continue;
            }
            // New rows up to the place of the next row already shown.
            const qsizetype end = i < rows.size() ? target[i] - 1 : next.size() - 1;
            beginInsertRows({}, int(i), int(end));
            spliceIn(rows, i, next.mid(i, end - i + 1));
            QList<qsizetype> places(end - i + 1);
            std::iota(places.begin(), places.end(), i);
            spliceIn(target, i, places);
            endInsertRows();
            i = end;
        }
    }

    /// Makes `rows` equal to `next` place by place, for rows that have no key of their own (a
    /// slide, a page's cell, a block of an article): the rows both lists start and end with stay, and
    /// the places between change in place (dataChanged when `same(a, b)` is false) before the rest of
    /// the middle is removed or inserted. A list of the same length thus keeps every delegate.
    template <typename Row, typename Same>
    void applyRowsInPlace(QList<Row> &rows, const QList<Row> &next, Same same) {
        const qsizetype shorter = std::min(rows.size(), next.size());
        qsizetype head = 0;
        while (head < shorter && same(rows[head], next[head]))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && same(rows[rows.size() - 1 - tail], next[next.size() - 1 - tail]))
            ++tail;
        const qsizetype oldMiddle = rows.size() - head - tail;
        const qsizetype newMiddle = next.size() - head - tail;
        const qsizetype common = std::min(oldMiddle, newMiddle);
        for (qsizetype i = head; i < head + common; ++i) {
            if (same(rows[i], next[i]))
                continue;
            rows[i] = next[i];
            const QModelIndex at = index(int(i));
            emit dataChanged(at, at);
        }
        if (oldMiddle > common) {
            beginRemoveRows({}, int(head + common), int(head + oldMiddle - 1));
            rows.remove(head + common, oldMiddle - common);
            endRemoveRows();
        } else if (newMiddle > common) {
            beginInsertRows({}, int(head + common), int(head + newMiddle - 1));
            spliceIn(rows, head + common, next.mid(head + common, newMiddle - common));
            endInsertRows();
        }
    }

private:
    /// Which values belong to one longest strictly increasing run of `values` (patience sorting,
    /// n log n).
    static QList<bool> longestIncreasing(const QList<qsizetype> &values) {
        QList<qsizetype> tails;                       // index of the smallest tail of each length
        QList<qsizetype> previous(values.size(), -1); // the run's element before each one
        for (qsizetype i = 0; i < values.size(); ++i) {
            const auto at =
                std::lower_bound(tails.begin(), tails.end(), values[i],
                                 [&](qsizetype index, qsizetype value) { return values[index] < value; });
            if (at != tails.begin())
                previous[i] = *(at - 1);
            if (at == tails.end())
                tails.append(i);
            else
                *at = i;
        }
        QList<bool> in(values.size(), false);
        for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
            in[i] = true;
        return in;
    }

    /// Inserts `run` at `at` with one shift of what follows.
    template <typename T> static void spliceIn(QList<T> &list, qsizetype at, const QList<T> &run) {
        if (at == list.size()) {
            list.append(run);
            return;
        }
        QList<T> merged;
        merged.reserve(list.size() + run.size());
        merged.append(list.mid(0, at));
        merged.append(run);
        merged.append(list.mid(at));
        list = std::move(merged);
    }

    template <typename Row> void updateRow(QList<Row> &rows, qsizetype i, const Row &value) {
        if (rows[i] == value)
            return;
        rows[i] = value;
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at);
    }
};
