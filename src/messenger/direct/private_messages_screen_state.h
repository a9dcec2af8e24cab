#pragma once

#include "messenger/direct/dm_thread_list_model.h"
#include "messenger/direct/own_user_id.h"
#include "services/wp_api_service.h"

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
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    /// What the list pane shows.
    Q_PROPERTY(Pane pane READ pane NOTIFY changed)
    /// The member whose conversation the split view shows; 0 for none.
    Q_PROPERTY(int selectedUserId READ selectedUserId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
    /// The signed-in member's user id, 0 until known.
    Q_PROPERTY(int myUserId READ myUserId NOTIFY myUserIdChanged)
    /// The silent refresh's period (15 s; tests shorten it before the screen starts).
    Q_PROPERTY(int refreshIntervalMs READ refreshIntervalMs WRITE setRefreshIntervalMs NOTIFY
                   refreshIntervalMsChanged)
public:
    enum class Pane {
        Spinner, ///< loading, no thread yet
        Error,   ///< the failure's text, no thread
        Empty,   ///< "Aucune conversation"
        List,
    };
    Q_ENUM(Pane)

    static constexpr int kRefreshIntervalMs = 15000;

    explicit PrivateMessagesScreenState(QObject *parent = nullptr);

    bool wide() const { return m_wide; }
    void setWide(bool wide);
    DmThreadListModel *threads() { return &m_threads; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    Pane pane() const;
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
    void onMemberSwitched();
    /// A member signed in: a list shown or asked for while nobody was drops and loads again.
    void onSignedIn();

    WpApiService m_api;
    DmThreadListModel m_threads;
    QTimer m_refreshTimer;
    bool m_wide = false;
    bool m_loading = true;
    QString m_error;
    qint64 m_selectedUserId = 0;
    QString m_selectedName;
    OwnUserId m_me;
    int m_refreshIntervalMs = kRefreshIntervalMs;
    // Reloads overlap; each is numbered at its start and only a reply newer than the last applied
    // one is applied, so a tick already in flight cannot undo the reload that followed a send.
    quint64 m_lastStarted = 0;
    quint64 m_lastApplied = 0;
    quint64 m_lastAsGuest = 0; ///< the last load sent while nobody was signed in
    bool m_guestError = false; ///< the error shown is the answer to a guest
};
