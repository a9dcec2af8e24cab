#pragma once

#include "messenger/hub/messenger_list_models.h"
#include "models/messenger_server.h"
#include "services/wp_api_service.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <optional>

/// The messenger hub's state: which server is open and which channel selected, whether the directory
/// or the private messages are shown, the member's servers and the open server's channels (list
/// models updated by difference), and the operations on them. The view lays it out in the wide or
/// the narrow form; every rule lives here.
///
/// Asynchronous work ends quietly when the state is gone, and is dropped when the member changed
/// since it started (MemberSession's memberChanged: another member, a sign-in or a sign-out), which
/// also resets the selection and reloads the servers. A server's payload is applied only while that
/// server is the one asked for last: a later tap on another server, the private messages or the
/// directory wins over a late reply.
///
/// At start the list waits for the session's first answer, except that the member remembered from
/// the last run sees his cached servers meanwhile: the answer then confirms them (the site's list
/// follows by difference) or they go with everything opened from them (another member, or nobody).
class MessengerHubScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// A member is signed in, as the shell reports it: the status bar's controls and own presence.
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY signedInChanged)
    Q_PROPERTY(ServerListModel *servers READ servers CONSTANT)
    /// The open server's text and voice channels, each in the site's order.
    Q_PROPERTY(ChannelListModel *textChannels READ textChannels CONSTANT)
    Q_PROPERTY(VoiceChannelListModel *voiceChannels READ voiceChannels CONSTANT)
    /// The layout the view shows: in the narrow one a channel opens as a page of its own.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    /// Where the server list's load stands: Loading while a visible load runs (from the start until
    /// the first load ends), Failed when a visible load failed with nothing listed, else Ready or
    /// Empty. A silent load never changes it but to end a failure.
    Q_PROPERTY(LoadState::Value serversStatus READ serversStatus NOTIFY serversStateChanged)
    /// The failure text of the last visible server-list load that found nothing listed; "" for none.
    Q_PROPERTY(QString serversError READ serversError NOTIFY serversStateChanged)
    /// That failure is the site refusing a member who is not signed in (not a network failure): a
    /// normal state, which the rail shows without an error mark.
    Q_PROPERTY(bool serversSignedOut READ serversSignedOut NOTIFY serversStateChanged)

    Q_PROPERTY(View view READ view NOTIFY selectionChanged)
    /// The open server; 0 for none.
    Q_PROPERTY(qint64 selectedServerId READ selectedServerId NOTIFY selectionChanged)
    /// The open server's `server` object is known.
    Q_PROPERTY(bool hasServerRecord READ hasServerRecord NOTIFY selectionChanged)
    /// The open server's name, "Serveur" when it has none.
    Q_PROPERTY(QString serverTitle READ serverTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString serverBannerUrl READ serverBannerUrl NOTIFY selectionChanged)
    Q_PROPERTY(QString serverIconUrl READ serverIconUrl NOTIFY selectionChanged)
    /// The member's role in the open server as the site sent it ("" for none).
    Q_PROPERTY(QString myRole READ myRole NOTIFY selectionChanged)
    /// The role handed to the members panel and the settings: `myRole`, or "member" when there is none.
    Q_PROPERTY(QString roleForPanels READ roleForPanels NOTIFY selectionChanged)
    /// Owners and admins manage the open server (settings, channels, pins).
    Q_PROPERTY(bool canManage READ canManage NOTIFY selectionChanged)
    /// The selected channel: 0 for none.
    Q_PROPERTY(qint64 selectedChannelId READ selectedChannelId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedChannelName READ selectedChannelName NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedChannelType READ selectedChannelType NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedChannelIcon READ selectedChannelIcon NOTIFY selectionChanged)
    Q_PROPERTY(int selectedChannelUserLimit READ selectedChannelUserLimit NOTIFY selectionChanged)
    /// What the wide layout's main pane shows, and the key that gives each channel a pane of its own.
    Q_PROPERTY(MainPane mainPane READ mainPane NOTIFY selectionChanged)
    Q_PROPERTY(QString mainPaneKey READ mainPaneKey NOTIFY selectionChanged)
    /// The narrow layout's view key: "directory", "dms" or "server-" followed by the server id.
    Q_PROPERTY(QString narrowKey READ narrowKey NOTIFY selectionChanged)

    /// The member's own presence key as the status bar shows it ("offline" while signed out).
    Q_PROPERTY(QString shownPresence READ shownPresence NOTIFY presenceChanged)
    /// The member's own presence key (the status sheet's check mark).
    Q_PROPERTY(QString myPresence READ myPresence NOTIFY presenceChanged)

public:
    enum class View { PrivateMessages, Directory, Server };
    Q_ENUM(View)
    enum class MainPane { DirectoryPane, PrivateMessagesPane, NoChannelPane, VoicePane, TextPane };
    Q_ENUM(MainPane)

    explicit MessengerHubScreenState(QObject *parent = nullptr);
    ~MessengerHubScreenState() override;

    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);
    ServerListModel *servers() { return &m_servers; }
    ChannelListModel *textChannels() { return &m_textChannels; }
    VoiceChannelListModel *voiceChannels() { return &m_voiceChannels; }
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    LoadState::Value serversStatus() const { return m_serversStatus; }
    QString serversError() const { return m_serversError; }
    bool serversSignedOut() const { return m_serversSignedOut; }

    View view() const;
    qint64 selectedServerId() const { return m_selectedServerId.value_or(0); }
    bool hasServerRecord() const { return m_server.has_value(); }
    QString serverTitle() const { return m_server ? m_server->title() : QStringLiteral("Serveur"); }
    QString serverBannerUrl() const { return m_server ? m_server->banner() : QString(); }
    QString serverIconUrl() const { return m_server ? m_server->icon() : QString(); }
    /// The open server's `server` record; none without one.
    const std::optional<MessengerServerSettings> &serverRecord() const { return m_server; }
    QString myRole() const { return m_myRole.value_or(QString()); }
    QString roleForPanels() const;
    bool canManage() const { return MessengerServerDetail::canManage(myRole()); }
    qint64 selectedChannelId() const { return m_selectedChannel ? m_selectedChannel->id : 0; }
    QString selectedChannelName() const { return m_selectedChannel ? m_selectedChannel->name : QString(); }
    QString selectedChannelType() const;
    QString selectedChannelIcon() const { return m_selectedChannel ? m_selectedChannel->icon : QString(); }
    int selectedChannelUserLimit() const { return m_selectedChannel ? m_selectedChannel->userLimit : 0; }
    /// The open server's channels, every type, in the site's order.
    const QList<MessengerChannel> &channels() const { return m_channels; }
    MainPane mainPane() const;
    QString mainPaneKey() const;
    QString narrowKey() const;
    QString shownPresence() const;
    QString myPresence() const { return m_myPresence; }

    // ---- navigation --------------------------------------------------------------------------
    /// The private messages: the voice-occupancy poll stops, the selection resets.
    Q_INVOKABLE void openDms();
    /// The directory: likewise.
    Q_INVOKABLE void openDirectory();
    /// Asks the view for the members sheet, only while a server is open.
    Q_INVOKABLE void openMembersSheet();
    /// The open server's settings page, for those who manage it; then the server is reloaded.
    Q_INVOKABLE void openServerSettings();
    QCoro::Task<> openServerSettingsAndWait();

    // ---- servers -----------------------------------------------------------------------------
    /// Loads the member's servers: the cached list at once (unless `silent`), then the site's.
    Q_INVOKABLE void loadServers(bool silent = false);
    QCoro::Task<> loadServersAndWait(bool silent = false);
    /// Opens a server: its cached detail at once, then the site's. A tap is a visible open.
    Q_INVOKABLE void openServer(qint64 serverId, bool silent = false);
    QCoro::Task<> openServerAndWait(qint64 serverId, bool silent = false);
    /// The banner's refresh: opens the open server again (a visible open).
    Q_INVOKABLE void refreshOpenServer() {
        if (m_selectedServerId)
            openServer(*m_selectedServerId);
    }
    /// The add-server sheet's choice: "create", "join" or "directory".
    Q_INVOKABLE void chooseAddServer(const QString &key);
    /// The create-server dialog's confirmation. False (the dialog stays open) for a blank name; else
    /// the creation starts and the dialog closes.
    Q_INVOKABLE bool submitCreateServer(const QString &name, bool isPublic);
    QCoro::Task<> createServerAndWait(QString name, bool isPublic);
    /// Join by invite: the join dialog, then the joined server.
    Q_INVOKABLE void joinViaInvite();
    QCoro::Task<> joinViaInviteAndWait();
    /// The directory pane joined (or opens) a server: reload the list silently, then open it.
    QCoro::Task<> directoryJoined(qint64 serverId);
    Q_INVOKABLE void onDirectoryJoined(qint64 serverId);

    // ---- channels ----------------------------------------------------------------------------
    /// Selects a channel of the open server by id (ids below 1 select nothing).
    Q_INVOKABLE void selectChannel(qint64 channelId);
    /// A tap on a channel (or on a member sitting in it): selects it and, in the narrow layout, opens
    /// it as a page of its own.
    Q_INVOKABLE void openChannelPage(qint64 channelId);
    /// A new channel of the open server ("text" or "voice"), for those who manage it.
    Q_INVOKABLE void showCreateChannelDialog(const QString &type);
    QCoro::Task<> createChannelAndWait(QString type);
    /// Edits a channel of the open server, for those who manage it.
    Q_INVOKABLE void showEditChannelDialog(qint64 channelId);
    QCoro::Task<> editChannelAndWait(qint64 channelId);
    /// The invitation dialog for the open server.
    Q_INVOKABLE void createInviteForSelectedServer();
    QCoro::Task<> createInviteAndWait();

    // ---- own presence and voice occupancy -----------------------------------------------------
    /// The status sheet's choice: shown at once, then as the site answers.
    Q_INVOKABLE void setMyPresenceStatus(const QString &status);
    QCoro::Task<> setMyPresenceStatusAndWait(QString status);
    QCoro::Task<> loadMyPresence();
    /// The heartbeat and occupancy poll run for this hub.
    bool heartbeatRunning() const;
    bool voicePollRunning() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void signedInChanged();
    void serversStateChanged();
    void selectionChanged();
    void presenceChanged();
    void wideChanged();
    /// The view opens the create-server dialog.
    void createServerDialogRequested();
    /// The view opens the members sheet of the open server.
    void membersSheetRequested();

private:
    friend struct MessengerHubScreenStateTesting;

    /// The join dialog: the id of the joined server, or nothing when it was closed without joining.
    QCoro::Task<std::optional<qint64>> showJoinInviteDialog();
    /// Restarts the voice-occupancy poll of the open server and polls at once.
    void startVoicePresencePoll();
    /// Stops the voice-occupancy poll and empties the occupancy store.
    void stopVoicePresencePoll();
    /// (Re)starts the 60 s heartbeat and beats once at once (unless the start's beat just went).
    QCoro::Task<> startMyPresenceHeartbeat();
    /// The presence side of a sign-in (load and heartbeat) or a sign-out (heartbeat off, "online").
    void followSignedIn();
    /// The occupancy store changed: the voice channels' rows follow it.
    void onVoicePresenceChanged();
    /// Selects a channel record as it is (a reply's channel may not be listed yet).
    void selectChannelRecord(const MessengerChannel &channel);
    /// Applies a server's detail to the selection in one change.
    void applyServerPayload(qint64 serverId, const MessengerServerDetail &payload);
    /// The server view left: no server, no channels, no channel selected.
    void resetSelection();
    /// The first load, once the member's first profile answer is known.
    QCoro::Task<> start();
    /// Another member (or none): nothing of the previous one stays, and the servers load again.
    void onMemberChanged();
    /// Nothing shown of the member before stays: no servers, no selection, his pending work dropped.
    void dropMemberView();
    /// The list's status follows: loading, else failed with an error, else by what is listed.
    void setServersState(bool loading, const QString &error, bool signedOut = false);
    void setChannels(const QList<MessengerChannel> &channels);
    /// The asynchronous step may still change the state: the state lives and the member is the same.
    bool current(quint64 memberEpoch) const { return memberEpoch == m_memberEpoch; }

    WpApiService m_api;
    bool m_started = false;
    /// The first load waits for the session's first answer (showing the remembered member's cache).
    bool m_awaitingSession = false;
    /// The next server load takes the list the start asked the site for (SignedInStart).
    bool m_takeStartServers = false;
    bool m_signedIn = false;
    quint64 m_memberEpoch = 0;  ///< counts member changes; work of an older member is dropped
    qint64 m_askedServerId = 0; ///< the server a visible open asked for last; 0 after leaving the server view

    ServerListModel m_servers;
    ChannelListModel m_textChannels;
    VoiceChannelListModel m_voiceChannels;
    LoadState::Value m_serversStatus = LoadState::Loading;
    QString m_serversError;
    bool m_serversSignedOut = false;

    std::optional<qint64> m_selectedServerId;
    bool m_showDirectory = false;
    std::optional<MessengerServerSettings> m_server;
    std::optional<QString> m_myRole;
    QList<MessengerChannel> m_channels;
    std::optional<MessengerChannel> m_selectedChannel; ///< id, name, type, icon and limit as selected

    QString m_myPresence = QStringLiteral("online");
    bool m_wide = true;
};

/// Tests: shorter periods for the heartbeat and the occupancy poll started afterwards.
struct MessengerHubScreenStateTesting {
    static void setPeriods(std::chrono::milliseconds heartbeat, std::chrono::milliseconds voicePoll);
    static void resetPeriods();
};
