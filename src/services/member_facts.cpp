#include "services/member_facts.h"

#include "models/member_presence.h"
#include "services/member_session.h"

namespace {

// The map is implicitly shared: whoever holds a copy keeps it unchanged (the insert detaches from
// it), and nobody holding one, nothing is copied. Copying the whole map for every fact made a reply
// of thousands of members cost the square of their number.
template <typename Value> bool replaceEntry(QHash<qint64, Value> &map, qint64 key, const Value &value) {
    const auto it = map.constFind(key);
    if (it != map.constEnd() && *it == value)
        return false;
    map.insert(key, value);
    return true;
}

} // namespace

MemberFacts &MemberFacts::instance() {
    static MemberFacts *facts = [] {
        auto *made = new MemberFacts;
        // What one member was told about others is no fact for the next one.
        MemberSession &session = MemberSession::instance();
        QObject::connect(&session, &MemberSession::memberChanged, made, [made, &session] {
            // The first member of a run (or after a sign-out) is the one whose cookies the replies
            // so far were asked with: only a change from one member to another, or to none, clears.
            const qint64 viewer = session.userId();
            if (made->m_viewer != 0 && viewer != made->m_viewer)
                made->clear();
            made->m_viewer = viewer;
        });
        QObject::connect(&session, &MemberSession::profileChanged, made,
                         [made, &session] { made->forgetFollowCounts(session.userId()); });
        return made;
    }();
    return *facts;
}

std::optional<QString> MemberFacts::presence(qint64 memberId) const {
    const auto it = m_presence.constFind(memberId);
    return it == m_presence.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void MemberFacts::notePresence(qint64 memberId, const QString &status) {
    if (memberId < 1)
        return;
    const QString state = MemberPresence::normalize(status);
    // Others see an invisible member offline, and the site's lists say so of him too: to himself
    // he stays invisible.
    if (state == QLatin1String("offline") && memberId == MemberSession::instance().userId() &&
        m_presence.value(memberId) == QLatin1String("invisible"))
        return;
    if (replaceEntry(m_presence, memberId, state))
        emit presenceChanged(memberId);
}

void MemberFacts::noteOnline(qint64 memberId, bool online) {
    if (!online) {
        notePresence(memberId, QStringLiteral("offline"));
        return;
    }
    const std::optional<QString> known = presence(memberId);
    if (!known || !isOnlineState(*known))
        notePresence(memberId, QStringLiteral("online"));
}

bool MemberFacts::isOnlineState(const QString &status) {
    const QString state = MemberPresence::normalize(status);
    return state == QLatin1String("online") || state == QLatin1String("idle") ||
           state == QLatin1String("dnd");
}

std::optional<qint64> MemberFacts::threadUnread(qint64 otherUserId) const {
    const auto it = m_threadUnread.constFind(otherUserId);
    return it == m_threadUnread.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

void MemberFacts::noteThreadUnread(qint64 otherUserId, qint64 count) {
    if (otherUserId < 1)
        return;
    if (replaceEntry(m_threadUnread, otherUserId, qMax<qint64>(count, 0)))
        emit threadUnreadChanged(otherUserId);
}

std::optional<FollowCounts> MemberFacts::followCounts(qint64 memberId) const {
    const auto it = m_followCounts.constFind(memberId);
    return it == m_followCounts.constEnd() ? std::nullopt : std::optional<FollowCounts>(*it);
}

void MemberFacts::noteFollowCounts(qint64 memberId, const FollowCounts &counts) {
    if (memberId < 1)
        return;
    if (replaceEntry(m_followCounts, memberId, counts))
        emit followCountsChanged(memberId);
}

void MemberFacts::forgetFollowCounts(qint64 memberId) {
    if (!m_followCounts.contains(memberId))
        return;
    QHash<qint64, FollowCounts> next = m_followCounts;
    next.remove(memberId);
    m_followCounts = std::move(next);
    emit followCountsChanged(memberId);
}

void MemberFacts::noteNotificationsUnread(qint64 count) {
    if (count == m_notificationsUnread)
        return;
    m_notificationsUnread = count;
    emit notificationsUnreadChanged();
}

void MemberFacts::clear() {
    m_viewer = 0;
    const bool had = !m_presence.isEmpty() || !m_threadUnread.isEmpty() || !m_followCounts.isEmpty() ||
                     m_notificationsUnread != 0;
    m_presence = {};
    m_threadUnread = {};
    m_followCounts = {};
    const bool unreadChanged = m_notificationsUnread != 0;
    m_notificationsUnread = 0;
    if (unreadChanged)
        emit notificationsUnreadChanged();
    if (had)
        emit cleared();
}
