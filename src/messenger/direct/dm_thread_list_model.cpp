#include "messenger/direct/dm_thread_list_model.h"

#include "models/member_presence.h"
#include "services/member_facts.h"
#include "utils/content_rules.h"

#include <algorithm>

DmThreadListModel::DmThreadListModel(QObject *parent) : KeyedListModel(parent) {
    MemberFacts &facts = MemberFacts::instance();
    connect(&facts, &MemberFacts::threadUnreadChanged, this, [this](qint64 otherUserId) {
        memberChanged(otherUserId, {UnreadCountRole, ChevronRole});
    });
    connect(&facts, &MemberFacts::presenceChanged, this, [this](qint64 otherUserId) {
        memberChanged(otherUserId, {OnlineRole, PresenceColorRole});
    });
    connect(&facts, &MemberFacts::cleared, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(count() - 1));
    });
}

void DmThreadListModel::memberChanged(qint64 otherUserId, const QList<int> &roles) {
    for (const qsizetype row : m_rowsOf.value(otherUserId))
        emit dataChanged(index(int(row)), index(int(row)), roles);
}

qint64 DmThreadListModel::unreadOf(const DmThreadEntry &thread) const {
    return MemberFacts::instance().threadUnread(thread.otherUserId).value_or(thread.unreadCount);
}

QString DmThreadListModel::presenceOf(const DmThreadEntry &thread) const {
    return MemberFacts::instance()
        .presence(thread.otherUserId)
        .value_or(thread.isOnline ? QStringLiteral("online") : QStringLiteral("offline"));
}

QString DmThreadListModel::subtitleOf(const DmThreadEntry &thread) {
    const QString preview = thread.lastPreview;
    return preview.isEmpty() ? ContentRules::siteDateLabel(thread.lastDateGmt) : preview;
}

QVariant DmThreadListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DmThreadEntry &thread = m_rows.at(index.row());
    switch (role) {
    case OtherUserIdRole:
        return thread.otherUserId;
    case Qt::DisplayRole:
    case NameRole:
        return thread.shownName();
    case SubtitleRole:
        return subtitleOf(thread);
    case UnreadCountRole:
        return unreadOf(thread);
    case AvatarUrlRole:
        return thread.avatarUrl;
    case OnlineRole:
        return MemberFacts::isOnlineState(presenceOf(thread));
    case PresenceColorRole:
        return MemberPresence::color(presenceOf(thread));
    case OpenableRole:
        return thread.otherUserId > 0;
    case SelectedRole:
        return m_splitView && thread.otherUserId > 0 && thread.otherUserId == m_selectedUserId;
    case ChevronRole:
        return !m_splitView && unreadOf(thread) <= 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> DmThreadListModel::roleNames() const {
    return {{OtherUserIdRole, "otherUserId"},    {NameRole, "name"},           {SubtitleRole, "subtitle"},
            {UnreadCountRole, "unreadCount"},    {AvatarUrlRole, "avatarUrl"}, {OnlineRole, "online"},
            {OpenableRole, "openable"},          {SelectedRole, "selected"},   {ChevronRole, "chevron"},
            {PresenceColorRole, "presenceColor"}};
}

void DmThreadListModel::replace(const QList<DmThreadEntry> &threads) {
    const int before = count();
    // The facts first: a changed count or state reaches the rows that show its member now, and rows
    // made afterwards read it. (Noted after the rows, every row of a first list reported its counters
    // once more: thousands of changes for the view in one turn.)
    MemberFacts &facts = MemberFacts::instance();
    for (const DmThreadEntry &thread : threads) {
        facts.noteThreadUnread(thread.otherUserId, thread.unreadCount);
        facts.noteOnline(thread.otherUserId, thread.isOnline);
    }
    const auto keyOf = [](const DmThreadEntry &thread) { return thread.otherUserId; };
    const bool sameKeys =
        std::equal(m_rows.cbegin(), m_rows.cend(), threads.cbegin(), threads.cend(),
                   [&](const DmThreadEntry &a, const DmThreadEntry &b) { return keyOf(a) == keyOf(b); });
    // Keyed by the other member; threads without one share the key 0.
    applyRows(m_rows, threads, keyOf);
    // Each member's rows, so that a change of his unread count or presence redraws only them; the
    // same members in the same places (a reload) keep theirs.
    if (!sameKeys) {
        m_rowsOf.clear();
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            m_rowsOf[m_rows.at(row).otherUserId].append(row);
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
    const qint64 previous = m_selectedUserId;
    m_selectedUserId = userId;
    emit arrangementChanged();
    // Only members with an id are ever selected.
    if (previous > 0)
        memberChanged(previous, {SelectedRole});
    if (userId > 0)
        memberChanged(userId, {SelectedRole});
}
