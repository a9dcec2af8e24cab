#pragma once

#include "models/community_notification_entry.h"
#include "models/keyed_list_model.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QJsonValue>
#include <QQmlEngine>
#include <functional>

/// The notifications a sheet shows, in the site's order. Roles: `title` (the message, or
/// "Notification"), `subtitle` (the type, "info" when missing) and `read`. A new list is applied by
/// difference, keyed by the notification's `id`.
class CommunityNotificationsModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by CommunityNotificationsFlow")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, ReadRole };

    explicit CommunityNotificationsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_entries.size()); }
    /// The entries that count as unread.
    int unreadCount() const;

    void setEntries(const QList<CommunityNotificationEntry> &entries);

signals:
    void countChanged();

private:
    QList<CommunityNotificationEntry> m_entries;
};

/// The community notifications of a page's notifications button (the home page, the community
/// feed), with the unread badge.
///
/// The sequence of a press (open()): fetch the notifications; show them in the sheet
/// (`sheetRequested`; CommunityNotificationsSheet.qml opens itself and reports its closing, whichever
/// way, through sheetClosed()); mark them all read on the site; then the host's follow-up
/// (setFollowUp: the feed reloads itself, the home page its badge). A press while the sequence runs
/// does nothing. A failed fetch opens no sheet and shows "Erreur: " and the error; a failed marking
/// ends the sequence silently, without the follow-up. Once the flow is gone (its page closed),
/// nothing more happens.
///
/// The badge: `unreadCount` is the signed-in member's count, one for every page's button
/// (MemberFacts): the latest that reloadUnreadCount() fetched (0 before the first), kept while a
/// reload runs; the unread entries of a fetched list, so that the bell counts what the sheet lists;
/// 0 once the site has marked them all read. `badgeText` is what the badge reads ("" for no badge).
///
///   C++ host:  flow->setFollowUp([this]() -> QCoro::Task<> { co_await refresh(); });
///   QML:       CommunityNotificationsButton { flow: state.notifications }
///              CommunityNotificationsSheet { flow: state.notifications }
class CommunityNotificationsFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(CommunityNotificationsModel *notifications READ notifications CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadCountChanged)
public:
    explicit CommunityNotificationsFlow(QObject *parent = nullptr);

    bool running() const { return m_running; }
    CommunityNotificationsModel *notifications() const { return m_notifications; }
    int unreadCount() const;
    QString badgeText() const { return badgeTextFor(unreadCount()); }

    /// What runs after a successful marking, waited for before the sequence ends; its failure is
    /// the host's to show.
    void setFollowUp(std::function<QCoro::Task<>()> followUp) { m_followUp = std::move(followUp); }

    /// The notifications button's press: starts the sequence unless it runs.
    Q_INVOKABLE void open();
    /// The sheet has closed (any way): the sequence goes on with the marking.
    Q_INVOKABLE void sheetClosed();
    /// Fetches the unread count again; the newest reload decides.
    Q_INVOKABLE void reloadUnreadCount();

    /// The unread count of the signed-in member's profile (`unread_notifications`); every failure,
    /// no member signed in included, gives 0.
    static QCoro::Task<qint64> fetchUnreadCount();
    /// `unread_notifications` read: an integer as it is, anything else by its text form read as a
    /// decimal integer (blanks around and a sign allowed); 0 when that fails (7.5, "7,5", true…).
    static qint64 unreadCountOf(const QJsonValue &value);
    /// The badge's text: "" at 0 or below, the count up to 99, "99+" from 100.
    static QString badgeTextFor(qint64 count);

signals:
    void runningChanged();
    void unreadCountChanged();
    /// The fetched notifications are in `notifications`: the sheet opens.
    void sheetRequested();

private:
    QCoro::Task<> fetchAndShow();
    QCoro::Task<> markAndFollowUp();
    QCoro::Task<> loadUnreadCount();
    void setRunning(bool running);

    CommunityNotificationsModel *m_notifications;
    std::function<QCoro::Task<>()> m_followUp;
    bool m_running = false;
    bool m_sheetShown = false;
    quint64 m_countGeneration = 0;
};
