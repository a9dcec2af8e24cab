#pragma once

#include "messenger/direct/dm_thread_list_model.h"
#include "messenger/direct/own_user_id.h"
#include "services/wp_api_service.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>

/// The state of the private-messages screen: the member's threads, kept fresh by a silent reload
/// every 15 s while the application is in the foreground, the conversation selected in the split
/// view, and the member's own id for the call bar.
class PrivateMessagesScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// Split view (true) or thread list only, where a thread opens as a page of its own.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    Q_PROPERTY(DmThreadListModel *threads READ threads CONSTANT)
    /// Where the list's load stands. Loading while a shown load runs (the threads already listed
    /// stay); Ready with threads, Empty without; Failed only when a shown load failed with no
    /// thread to list (with threads, they stay and nothing is said).
    Q_PROPERTY(LoadState::Value status READ status NOTIFY changed)
    /// The failure's text, in the failed state only.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    /// The member whose conversation the split view shows; 0 for none.
    Q_PROPERTY(int selectedUserId READ selectedUserId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
    /// The signed-in member's user id, 0 until known.
    Q_PROPERTY(int myUserId READ myUserId NOTIFY myUserIdChanged)
    /// The silent refresh's period (15 s; tests shorten it before the screen starts).
    Q_PROPERTY(int refreshIntervalMs READ refreshIntervalMs WRITE setRefreshIntervalMs NOTIFY
                   refreshIntervalMsChanged)
public:
    static constexpr int kRefreshIntervalMs = 15000;

    explicit PrivateMessagesScreenState(QObject *parent = nullptr);

    bool wide() const { return m_wide; }
    void setWide(bool wide);
    DmThreadListModel *threads() { return &m_threads; }
    LoadState::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    qint64 selectedUserId() const { return m_selectedUserId; }
    QString selectedName() const { return m_selectedName; }
    qint64 myUserId() const { return m_me.id(); }
    int refreshIntervalMs() const { return m_refreshIntervalMs; }
    void setRefreshIntervalMs(int ms);

    /// A reload that shows its failure (the refresh button, pull-to-refresh).
    Q_INVOKABLE void reload() { loadThreads(false); }
    /// Opens the thread of a row: the split view selects it, the thread list pushes its conversation
    /// page and reloads once that page has closed. Threads without a member id do nothing.
    Q_INVOKABLE void selectThread(int row);
    /// The compose sheet sent a first message: the recipient becomes the selection under the name as
    /// typed (when the site named him), then the list reloads.
    Q_INVOKABLE void composeSent(qint64 recipientId, const QString &recipient);
    /// The split view's conversation sent a message: the list reloads silently.
    Q_INVOKABLE void conversationSent() { loadThreads(true); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void wideChanged();
    void changed();
    void selectionChanged();
    void myUserIdChanged();
    void refreshIntervalMsChanged();

private:
    QCoro::Task<> loadThreads(bool silent);
    QCoro::Task<> openConversationPage(DmThreadEntry thread);
    void setSelection(qint64 userId, const QString &name);
    void setStatus(LoadState::Value status, const QString &errorText = {});
    /// Where a load that ended leaves the list: Ready with threads, Empty without.
    LoadState::Value loadedStatus() const {
        return m_threads.count() > 0 ? LoadState::Ready : LoadState::Empty;
    }
    void onMemberSwitched();

    WpApiService m_api;
    DmThreadListModel m_threads;
    QTimer m_refreshTimer;
    bool m_wide = false;
    LoadState::Value m_status = LoadState::Loading;
    QString m_errorText;
    qint64 m_selectedUserId = 0;
    QString m_selectedName;
    OwnUserId m_me;
    int m_refreshIntervalMs = kRefreshIntervalMs;
    // Reloads overlap; each is numbered at its start and only a reply newer than the last applied
    // one is applied, so a tick already in flight cannot undo the reload that followed a send.
    quint64 m_lastStarted = 0;
    quint64 m_lastApplied = 0;
};
