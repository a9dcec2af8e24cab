#pragma once

#include <QAbstractListModel>
#include <QList>

/// A list model base for rows that carry a key (a server id, a channel id): `applyRows` turns the
/// shown list into a new one by difference, so that views keep their delegates and a refresh that
/// changes nothing emits nothing. Rows that left are removed, new ones inserted, moved ones moved and
/// changed ones (compared with ==) reported through dataChanged. `applyRowsInPlace` is the form for
/// lists whose rows are places rather than records (a slide, a page's cell).
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    /// Makes `rows` equal to `next`. `keyOf(row)` gives a comparable key; repeated keys are allowed.
    template <typename Row, typename KeyOf>
    void applyRows(QList<Row> &rows, const QList<Row> &next, KeyOf keyOf) {
        // 1. Rows whose key is gone, in runs from the end.
        for (qsizetype i = rows.size() - 1; i >= 0;) {
            if (containsKey(next, keyOf(rows[i]), keyOf)) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !containsKey(next, keyOf(rows[first - 1]), keyOf))
                --first;
            beginRemoveRows({}, int(first), int(i));
            rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }
        // 2. Position by position: keep, move up from further down, or insert.
        for (qsizetype i = 0; i < next.size(); ++i) {
            const auto key = keyOf(next[i]);
            if (i < rows.size() && keyOf(rows[i]) == key) {
                updateRow(rows, i, next[i]);
                continue;
            }
            qsizetype from = -1;
            for (qsizetype j = i + 1; j < rows.size(); ++j) {
                if (keyOf(rows[j]) == key) {
                    from = j;
                    break;
                }
            }
            if (from >= 0) {
                beginMoveRows({}, int(from), int(from), {}, int(i));
                rows.move(from, i);
                endMoveRows();
                updateRow(rows, i, next[i]);
            } else {
                beginInsertRows({}, int(i), int(i));
                rows.insert(i, next[i]);
                endInsertRows();
            }
        }
        // 3. Repeated keys can leave surplus rows at the end.
        if (rows.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(rows.size() - 1));
            rows.resize(next.size());
            endRemoveRows();
        }
    }

    /// Makes `rows` equal to `next` place by place: a place whose row differs (`same(a, b)` false)
    /// is reported through dataChanged, and the list grows or shrinks at its end. A list of the same
    /// length thus keeps every delegate, whatever the rows' keys.
    template <typename Row, typename Same>
    void applyRowsInPlace(QList<Row> &rows, const QList<Row> &next, Same same) {
        const qsizetype common = qMin(rows.size(), next.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (same(rows[i], next[i]))
                continue;
            rows[i] = next[i];
            const QModelIndex at = index(int(i));
            emit dataChanged(at, at);
        }
        if (next.size() > rows.size()) {
            beginInsertRows({}, int(rows.size()), int(next.size() - 1));
            rows.append(next.mid(rows.size()));
            endInsertRows();
        } else if (next.size() < rows.size()) {
            beginRemoveRows({}, int(next.size()), int(rows.size() - 1));
            rows.resize(next.size());
            endRemoveRows();
        }
    }

private:
    template <typename Row, typename Key, typename KeyOf>
    static bool containsKey(const QList<Row> &list, const Key &key, KeyOf keyOf) {
        for (const Row &row : list) {
            if (keyOf(row) == key)
                return true;
        }
        return false;
    }
    template <typename Row> void updateRow(QList<Row> &rows, qsizetype i, const Row &value) {
        if (rows[i] == value)
            return;
        rows[i] = value;
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at);
    }
};
