#pragma once

#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger/hub/messenger_list_models.h"
#include "services/wp_api_service.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The directory pane's state: the public servers of the latest load, its progress and error, and
/// the one join that may run at a time. A load's answer is shown only when no load started after it;
/// the list stays hidden behind the spinner while any load runs.
class MessengerDirectoryPaneState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The hub that opens a joined server (its onJoined); none in tests of the pane alone.
    Q_PROPERTY(MessengerHubScreenState *hub READ hub WRITE setHub NOTIFY hubChanged)
    /// The search field's text.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(DirectoryListModel *servers READ servers CONSTANT)
    /// Where the latest load stands: Loading while it runs (the list hidden, also during a search),
    /// Failed with its text (the previous list kept behind it), else Ready or Empty.
    Q_PROPERTY(LoadState::Value status READ status NOTIFY stateChanged)
    /// The failure text of the last load, in the failed state; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    /// The server whose join runs; 0 for none.
    Q_PROPERTY(qint64 joiningId READ joiningId NOTIFY stateChanged)
public:
    explicit MessengerDirectoryPaneState(QObject *parent = nullptr);

    MessengerHubScreenState *hub() const { return m_hub; }
    void setHub(MessengerHubScreenState *hub);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    DirectoryListModel *servers() { return &m_servers; }
    LoadState::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    qint64 joiningId() const { return m_joiningId; }

    /// Loads the directory for `query`, or for the search field's text when no query is given.
    Q_INVOKABLE void load();
    Q_INVOKABLE void search(const QString &query);
    QCoro::Task<> loadAndWait(std::optional<QString> query = std::nullopt);
    /// Joins the server of a row, or opens it when the member already belongs to it.
    Q_INVOKABLE void join(int row);
    QCoro::Task<> joinAndWait(int row);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void hubChanged();
    void searchTextChanged();
    void stateChanged();

private:
    QCoro::Task<> runOnJoined(qint64 serverId);
    void setStatus(LoadState::Value status, const QString &errorText = {});

    WpApiService m_api;
    QPointer<MessengerHubScreenState> m_hub;
    QString m_searchText;
    DirectoryListModel m_servers;
    LoadState::Value m_status = LoadState::Loading;
    QString m_errorText;
    qint64 m_joiningId = 0;
    quint64 m_latestLoad = 0;
};
