#pragma once

#include "models/dm_thread_entry.h"
#include "models/keyed_list_model.h"

#include <QHash>
#include <QList>
#include <QQmlEngine>

/// The private-message threads as the thread list shows them, in the site's order. A new list is
/// applied by difference: rows of the same member are moved and updated in place, so a reload that
/// changes nothing redraws nothing and a thread that moves up keeps its delegate.
class DmThreadListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PrivateMessagesScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /// The split view: the selected member's tile is highlighted, read threads show no chevron.
    Q_PROPERTY(bool splitView READ splitView NOTIFY arrangementChanged)
    /// The member whose conversation the split view shows; 0 for none.
    Q_PROPERTY(int selectedUserId READ selectedUserId NOTIFY arrangementChanged)
public:
    enum Role {
        OtherUserIdRole = Qt::UserRole + 1,
        NameRole,          ///< other_display_name, else other_login, else "Membre"
        SubtitleRole,      ///< the preview, else the first 10 characters of last_date_gmt
        UnreadCountRole,   ///< unread messages: MemberFacts' count for the thread (the list's, or 0 once
                           ///< the conversation was fetched)
        AvatarUrlRole,     ///< avatar_url, unchanged
        OnlineRole,        ///< the other member counts as online (MemberFacts, else is_online exactly true)
        OpenableRole,      ///< the other member's id is above 0
        SelectedRole,      ///< the split view's selected member
        ChevronRole,       ///< the thread list alone shows a chevron on read threads
        PresenceColorRole, ///< the colour of the other member's state, for the online dot
    };
    Q_ENUM(Role)

    explicit DmThreadListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<DmThreadEntry> &threads() const { return m_rows; }
    /// The thread at a row; an empty entry outside the list.
    DmThreadEntry thread(int row) const { return m_rows.value(row); }
    /// Shows `threads` in their order, changing only the rows that differ, and hands their unread
    /// counts and online flags to MemberFacts.
    void replace(const QList<DmThreadEntry> &threads);
    bool splitView() const { return m_splitView; }
    void setSplitView(bool splitView);
    qint64 selectedUserId() const { return m_selectedUserId; }
    void setSelectedUserId(qint64 userId);
    /// A tap on a row's tile; the screen's state opens the thread.
    Q_INVOKABLE void activate(int row) { emit activated(row); }

    /// The subtitle rule: the preview; without one the first 10 characters of the date (the date
    /// part of "2026-12-14 18:07:03"), or the whole date text when it is shorter.
    static QString subtitleOf(const DmThreadEntry &thread);

signals:
    void countChanged();
    void arrangementChanged();
    void activated(int row);

private:
    qint64 unreadOf(const DmThreadEntry &thread) const;
    QString presenceOf(const DmThreadEntry &thread) const;
    void memberChanged(qint64 otherUserId, const QList<int> &roles);

    QList<DmThreadEntry> m_rows;
    QHash<qint64, QList<qsizetype>> m_rowsOf; ///< the rows of each other member, in order
    bool m_splitView = false;
    qint64 m_selectedUserId = 0;
};
