/*
 * Holds the private-message threads as list rows and answers each role from the thread record, or
 * from that record together with the view's arrangement. The split-view flag and the selected
 * member's id are kept here rather than in the rows, so replacing the threads leaves both
 * untouched. Setting either one announces only the roles computed from it.
 */
#include "messenger/dm_thread_list_model.h"

#include "utils/content_rules.h"

QString DmThreadListModel::subtitleOf(const DmThreadEntry &thread) {
    const QString preview = thread.lastPreview();
    return preview.isEmpty() ? ContentRules::siteDateLabel(thread.lastDateGmt()) : preview;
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
        // The test on 0 matters: threads without a member id carry 0, and so does an empty
        // selection, so comparing ids alone would mark all of them as selected.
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
    // Taken before the rows change, so that countChanged stays quiet when threads were only
    // updated or swapped one for one.
    const int before = count();
    // Keyed by the other member; threads without one share the key 0.
    applyRows(m_rows, threads, [](const DmThreadEntry &thread) { return thread.otherUserId(); });
    if (count() != before)
        emit countChanged();
}

void DmThreadListModel::setSplitView(bool splitView) {
    if (splitView == m_splitView)
        return;
    m_splitView = splitView;
    emit arrangementChanged();
    // With no rows, count() - 1 would be -1 and give an invalid index.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SelectedRole, ChevronRole});
}

void DmThreadListModel::setSelectedUserId(qint64 userId) {
    if (userId == m_selectedUserId)
        return;
    m_selectedUserId = userId;
    emit arrangementChanged();
    // The range covers the whole list because two rows can change: the one losing the selection
    // and the one gaining it.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SelectedRole});
}
