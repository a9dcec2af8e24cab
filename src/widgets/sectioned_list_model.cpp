/*
 * Maps two source models onto one flat list, with a title row ahead of each source's rows.
 * setSource swaps a source inside a model reset, rebuilds the role tables and reconnects both
 * sources; the connected lambdas then turn later source signals into this model's own. No source
 * row is stored here: data finds its place by walking down the sections, and the signal handlers
 * find theirs through offset, so the two must agree on the layout.
 */
#include "widgets/sectioned_list_model.h"

SectionedListModel::SectionedListModel(QObject *parent) : QAbstractListModel(parent) {
    rebuildRoles();
}

void SectionedListModel::setSource(int section, QAbstractItemModel *model) {
    if (m_sources[section] == model)
        return;
    beginResetModel();
    // The handlers of both sources go, because the loop below connects both again; one left in
    // place would run its begin and end calls twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_sources[section] = model;
    rebuildRoles();
    for (int s = 0; s < kSections; ++s)
        connectSource(s);
    endResetModel();
    emit sourcesChanged();
}

// Gives each distinct role name one number here, whichever numbers the sources use: "name" as 257
// in one and 300 in the other can both become 259, the first forwarded role. The numbers follow
// the hash's order and may change on a rebuild, so setSource calls this within its reset.
void SectionedListModel::rebuildRoles() {
    m_roleNames = {{RowKindRole, "rowKind"}, {SectionRole, "section"}};
    QHash<QByteArray, int> ours;
    int next = FirstForwardedRole;
    for (int s = 0; s < kSections; ++s) {
        m_sourceRole[s].clear();
        if (!m_sources[s])
            continue;
        const QHash<int, QByteArray> names = m_sources[s]->roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (it.value() == "rowKind" || it.value() == "section")
                continue;
            auto known = ours.constFind(it.value());
            if (known == ours.constEnd()) {
                known = ours.insert(it.value(), next++);
                m_roleNames.insert(*known, it.value());
            }
            m_sourceRole[s].insert(*known, it.key());
        }
    }
}

int SectionedListModel::sourceRows(int section) const {
    return m_sources[section] ? m_sources[section]->rowCount() : 0;
}

// With 3 rows in the first source, offset(0) is 1 and offset(1) is 5. The section's own source is
// not counted, so the result is the same before and after that source changes.
int SectionedListModel::offset(int section) const {
    int rows = 1;
    for (int s = 0; s < section; ++s)
        rows += 1 + sourceRows(s);
    return rows;
}

int SectionedListModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    int rows = 0;
    for (int s = 0; s < kSections; ++s)
        rows += 1 + sourceRows(s);
    return rows;
}

QVariant SectionedListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // With 3 rows in the first source, row 5 drops to 4 past the title and to 1 past the rows; the
    // second title takes it to 0, the first row of the second source.
    int row = index.row();
    for (int s = 0; s < kSections; ++s) {
        if (row == 0) {
            if (role == RowKindRole)
                return QStringLiteral("section");
            return role == SectionRole ? QVariant(s) : QVariant();
        }
        --row;
        const int rows = sourceRows(s);
        if (row < rows) {
            if (role == RowKindRole)
                return QStringLiteral("row");
            if (role == SectionRole)
                return s;
            const auto sourceRole = m_sourceRole[s].constFind(role);
            if (sourceRole == m_sourceRole[s].constEnd())
                return {};
            return m_sources[s]->data(m_sources[s]->index(row, 0), *sourceRole);
        }
        row -= rows;
    }
    return {};
}

void SectionedListModel::connectSource(int s) {
    QAbstractItemModel *source = m_sources[s];
    if (!source)
        return;
    const auto add = [this](auto &&connection) { m_connections.append(connection); };
    using M = QAbstractItemModel;
    // The begin call has to run while the source still has its old rows, and the end call once it
    // has the new ones, so each half follows its own signal.
    add(connect(source, &M::rowsAboutToBeInserted, this, [this, s](const QModelIndex &, int first, int last) {
        beginInsertRows({}, offset(s) + first, offset(s) + last);
    }));
    add(connect(source, &M::rowsInserted, this, [this] { endInsertRows(); }));
    add(connect(source, &M::rowsAboutToBeRemoved, this, [this, s](const QModelIndex &, int first, int last) {
        beginRemoveRows({}, offset(s) + first, offset(s) + last);
    }));
    add(connect(source, &M::rowsRemoved, this, [this] { endRemoveRows(); }));
    add(connect(source, &M::rowsAboutToBeMoved, this,
                [this, s](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                    beginMoveRows({}, offset(s) + first, offset(s) + last, {}, offset(s) + to);
                }));
    add(connect(source, &M::rowsMoved, this, [this] { endMoveRows(); }));
    add(connect(source, &M::dataChanged, this,
                [this, s](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    QList<int> ours;
                    for (auto it = m_sourceRole[s].cbegin(); it != m_sourceRole[s].cend(); ++it) {
                        if (roles.isEmpty() || roles.contains(it.value()))
                            ours.append(it.key());
                    }
                    // An empty list would announce every role, so a change in roles that are not
                    // forwarded is dropped instead.
                    if (!roles.isEmpty() && ours.isEmpty())
                        return;
                    emit dataChanged(index(offset(s) + from.row()), index(offset(s) + to.row()), ours);
                }));
    // A reset or a new arrangement of one source is rare: the whole list follows it.
    add(connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    add(connect(source, &M::modelReset, this, [this] { endResetModel(); }));
    add(connect(source, &M::layoutAboutToBeChanged, this, [this] { beginResetModel(); }));
    add(connect(source, &M::layoutChanged, this, [this] { endResetModel(); }));
    // A source that is destroyed need not announce its rows as removed, so a reset takes them out;
    // the section's title row stays.
    add(connect(source, &QObject::destroyed, this, [this, s] {
        beginResetModel();
        m_sources[s] = nullptr;
        endResetModel();
    }));
}
