#include "messenger/dm_thread_list_model.h"

namespace {

// The same thread in two lists: the same member, or for threads without a usable member id (which
// cannot be told apart otherwise) the same record.
bool sameThread(const DmThreadEntry &a, const DmThreadEntry &b) {
    const qint64 id = a.otherUserId();
    if (id > 0 || b.otherUserId() > 0)
        return id == b.otherUserId();
    return a.raw == b.raw;
}

} // namespace

QString DmThreadListModel::subtitleOf(const DmThreadEntry &thread) {
    const QString preview = thread.lastPreview();
    return preview.isEmpty() ? thread.lastDateGmt().left(10) : preview;
}

QVariant DmThreadListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DmThreadEntry &thread = m_rows.at(index.row());
    switch (role) {
    case OtherUserIdRole:
        return thread.otherUserId();
    case Qt::DisplayRole:
    case NameRole:
        return thread.displayName();
    case SubtitleRole:
        return subtitleOf(thread);
    case UnreadCountRole:
        return thread.unreadCount();
    case AvatarUrlRole:
        return thread.avatarUrl();
    case OnlineRole:
        return thread.isOnline();
    case OpenableRole:
        return thread.otherUserId() > 0;
    case SelectedRole:
        return m_splitView && thread.otherUserId() > 0 && thread.otherUserId() == m_selectedUserId;
    case ChevronRole:
        return !m_splitView && thread.unreadCount() <= 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> DmThreadListModel::roleNames() const {
    return {{OtherUserIdRole, "otherUserId"}, {NameRole, "name"},           {SubtitleRole, "subtitle"},
            {UnreadCountRole, "unreadCount"}, {AvatarUrlRole, "avatarUrl"}, {OnlineRole, "online"},
            {OpenableRole, "openable"},       {SelectedRole, "selected"},   {ChevronRole, "chevron"}};
}

void DmThreadListModel::replace(const QList<DmThreadEntry> &threads) {
    const int before = count();
    for (int i = 0; i < threads.size(); ++i) {
        int found = -1;
        for (int j = i; j < m_rows.size() && found < 0; ++j) {
            if (sameThread(m_rows.at(j), threads.at(i)))
                found = j;
        }
        if (found < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, threads.at(i));
            endInsertRows();
            continue;
        }
        if (found != i) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
        }
        if (m_rows.at(i).raw != threads.at(i).raw) {
            m_rows[i] = threads.at(i);
            emit dataChanged(index(i), index(i));
        }
    }
    if (m_rows.size() > threads.size()) {
        beginRemoveRows({}, int(threads.size()), int(m_rows.size()) - 1);
        m_rows.resize(threads.size());
        endRemoveRows();
    }
    if (count() != before)
        emit countChanged();
}

void DmThreadListModel::setSplitView(bool splitView) {
    if (splitView == m_splitView)
        return;
    m_splitView = splitView;
    emit arrangementChanged();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SelectedRole, ChevronRole});
}

void DmThreadListModel::setSelectedUserId(qint64 userId) {
    if (userId == m_selectedUserId)
        return;
    m_selectedUserId = userId;
    emit arrangementChanged();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SelectedRole});
}
