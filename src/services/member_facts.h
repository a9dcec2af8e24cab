#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

/// A member's follow counts as his profile last gave them.
struct FollowCounts {
    qint64 followers = 0;
    qint64 following = 0;
    qint64 friends = 0;

    bool operator==(const FollowCounts &other) const = default;
};

/// The facts about members that several views show at once, each kept in one place so that the
/// views agree: a member's presence (members panel, mini-profile, private messages), the unread
/// count of a private thread (thread list, conversation), a member's follow counts (his public
/// profile, the own profile page) and the community notifications' unread count (every bell).
///
/// Every reply that carries a fact hands it in (note…); every view reads the fact from here and
/// follows the change signals. The newest reply wins. A copy of a map never changes under its holder
/// (the maps are implicitly shared: a change detaches from any copy), the store is changed before it
/// notifies, and a fact that does not change notifies nothing.
/// Everything is forgotten when another member signs in in place of one, or none: the facts are the
/// viewer's. The
/// signed-in member's own counts are forgotten whenever his session's profile changes, which is then
/// the newer word.
///
///   MemberFacts &facts = MemberFacts::instance();
///   facts.notePresence(id, "idle");   facts.presence(id)   // std::nullopt: never heard of
///   connect(&facts, &MemberFacts::presenceChanged, this, [](qint64 memberId) { ... });
class MemberFacts : public QObject {
    Q_OBJECT
public:
    /// The one store, made on first use.
    static MemberFacts &instance();

    /// The member's presence state (normalised), if a reply has told it.
    std::optional<QString> presence(qint64 memberId) const;
    /// A reply's presence text for the member, normalised first; ids below 1 are ignored.
    void notePresence(qint64 memberId, const QString &status);
    /// A reply that tells only whether the member is online (private messages): offline when
    /// false; when true, a known state that is online already (online, idle, dnd) stays, anything
    /// else becomes online.
    void noteOnline(qint64 memberId, bool online);
    /// Whether a presence state counts as online for views that show only a flag.
    static bool isOnlineState(const QString &status);

    /// The unread count of the private thread with a member, if known.
    std::optional<qint64> threadUnread(qint64 otherUserId) const;
    void noteThreadUnread(qint64 otherUserId, qint64 count);

    /// The member's follow counts, if a profile reply has told them.
    std::optional<FollowCounts> followCounts(qint64 memberId) const;
    void noteFollowCounts(qint64 memberId, const FollowCounts &counts);
    /// A newer source than this store has spoken for the member (the session's own profile).
    void forgetFollowCounts(qint64 memberId);

    /// The signed-in member's unread community notifications; 0 until told.
    qint64 notificationsUnread() const { return m_notificationsUnread; }
    void noteNotificationsUnread(qint64 count);

    /// Forgets every fact (another member signed in, or none; tests).
    void clear();

signals:
    void presenceChanged(qint64 memberId);
    void threadUnreadChanged(qint64 otherUserId);
    void followCountsChanged(qint64 memberId);
    void notificationsUnreadChanged();
    /// Everything was forgotten.
    void cleared();

private:
    MemberFacts() = default;

    QHash<qint64, QString> m_presence;
    QHash<qint64, qint64> m_threadUnread;
    QHash<qint64, FollowCounts> m_followCounts;
    qint64 m_notificationsUnread = 0;
    qint64 m_viewer = 0; ///< the signed-in member the facts were gathered for; 0 before the first
};
