#include "messenger/hub/messenger_hub_screen_state.h"

#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "services/signed_in_start.h"
#include "services/transient_notifications.h"
#include "services/voice_sidebar_presence.h"
#include "utils/app_error.h"
#include "utils/settled_call.h"
#include "widgets/app_navigator.h"

#include <QJSValue>
#include <QPointer>
#include <QTimer>

namespace {

void notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

// A cache that cannot be read or written counts as a miss: the site's answer is shown all the same.
QCoro::Task<QList<MessengerServer>> cachedServers() {
    try {
        co_return co_await MessengerLocalCache::instance().getServers();
    } catch (...) {
        co_return QList<MessengerServer>{};
    }
}

// Written for the member whose request it answered (`scope`, the cache's when it left): a reply that
// comes after another member signed in is not his.
QCoro::Task<> cacheServers(QList<MessengerServer> servers, std::optional<qint64> scope) {
    try {
        co_await MessengerLocalCache::instance().putServers(std::move(servers), scope);
    } catch (...) {
    }
}

QCoro::Task<std::optional<MessengerServerDetail>> cachedServerDetail(qint64 serverId) {
    try {
        co_return co_await MessengerLocalCache::instance().getServerDetail(serverId);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> cacheServerDetail(qint64 serverId, MessengerServerDetail detail, std::optional<qint64> scope) {
    try {
        co_await MessengerLocalCache::instance().putServerDetail(serverId, std::move(detail), scope);
    } catch (...) {
    }
}

} // namespace

MessengerHubScreenState::MessengerHubScreenState(QObject *parent) : QObject(parent) {
    MemberSession &session = MemberSession::instance();
    connect(&session, &MemberSession::memberChanged, this, &MessengerHubScreenState::onMemberChanged);
    // The site answers again: the member goes on where she was, the list and the open server
    // refreshed in place.
    connect(&session, &MemberSession::reachabilityChanged, this, [this] {
        const MemberSession &now = MemberSession::instance();
        if (m_started && !m_awaitingSession && now.signedIn() && !now.siteUnreachable())
            loadServers(m_servers.count() > 0);
    });
}

MessengerHubScreenState::~MessengerHubScreenState() = default;

void MessengerHubScreenState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    // The store's changes redraw the sidebar; it keeps its content when the hub ends.
    connect(&VoiceSidebarPresence::instance(), &VoiceSidebarPresence::changed, this,
            &MessengerHubScreenState::onVoicePresenceChanged);
    followSignedIn();
    // The member's profile is asked for as the client starts; the list waits for that answer, so that
    // nothing is read from the cache before it belongs to the signed-in member (the remembered one's
    // aside) and nothing is loaded twice. Decided on the next turn of the event loop, once the shell
    // has started.
    QTimer::singleShot(0, this, [this] { start(); });
}

QCoro::Task<> MessengerHubScreenState::start() {
    MemberSession &session = MemberSession::instance();
    if (!session.loading() || session.signedIn()) {
        loadServers();
        co_return;
    }
    QPointer<MessengerHubScreenState> self(this);
    m_awaitingSession = true;
    // The member who was signed in last time sees his cached servers while the keychain and the site
    // answer; that answer then decides whether they stay.
    const qint64 remembered = SignedInStart::memberId();
    if (remembered > 0) {
        const std::optional<QList<MessengerServer>> cached = co_await SignedInStart::takeServers();
        if (!self)
            co_return;
        if (cached && !cached->isEmpty() && (session.loading() || session.userId() == remembered)) {
            m_servers.setRows(*cached);
            setServersState(false, QString());
        }
    }
    // Joins the running reload, which ends once the session shows its outcome; one that has ended
    // meanwhile has answered already.
    if (session.loading()) {
        co_await session.reload();
        if (!self)
            co_return;
    }
    m_awaitingSession = false;
    if (remembered > 0 && session.userId() == remembered) {
        // Confirmed: the listed servers are his, and the site's list (asked at the start, beside the
        // session) replaces them by difference.
        m_takeStartServers = true;
        loadServers(m_servers.count() > 0);
        co_return;
    }
    // Another member, or nobody: what was shown for the remembered one goes, as at a sign-out.
    if (remembered > 0)
        dropMemberView();
    loadServers();
}

void MessengerHubScreenState::setSignedIn(bool signedIn) {
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    emit signedInChanged();
    emit presenceChanged();
    if (m_started)
        followSignedIn();
}

void MessengerHubScreenState::onMemberChanged() {
    // Before the first load there is nothing to reset: it follows the session's answer.
    if (!m_started || m_awaitingSession)
        return;
    dropMemberView();
    loadServers();
    // Another member signed in (without passing through signed out): his own presence.
    if (m_signedIn && MemberSession::instance().signedIn()) {
        m_myPresence = QStringLiteral("online");
        emit presenceChanged();
        loadMyPresence();
        startMyPresenceHeartbeat();
    }
}

void MessengerHubScreenState::dropMemberView() {
    ++m_memberEpoch;
    m_askedServerId = 0;
    stopVoicePresencePoll();
    resetSelection();
    m_showDirectory = false;
    emit selectionChanged();
    m_servers.setRows({});
    setServersState(true, QString());
}

// ---- derived values -----------------------------------------------------------------------------

MessengerHubScreenState::View MessengerHubScreenState::view() const {
    if (m_selectedServerId)
        return View::Server;
    return m_showDirectory ? View::Directory : View::PrivateMessages;
}

QString MessengerHubScreenState::roleForPanels() const {
    return m_myRole ? *m_myRole : QStringLiteral("member");
}

QString MessengerHubScreenState::selectedChannelType() const {
    return m_selectedChannel ? m_selectedChannel->type : QStringLiteral("text");
}

MessengerHubScreenState::MainPane MessengerHubScreenState::mainPane() const {
    if (m_showDirectory && !m_selectedServerId)
        return MainPane::DirectoryPane;
    if (!m_selectedServerId)
        return MainPane::PrivateMessagesPane;
    if (!m_selectedChannel)
        return MainPane::NoChannelPane;
    return m_selectedChannel->type == QLatin1String("voice") ? MainPane::VoicePane : MainPane::TextPane;
}

QString MessengerHubScreenState::mainPaneKey() const {
    switch (mainPane()) {
    case MainPane::DirectoryPane:
        return QStringLiteral("directory");
    case MainPane::PrivateMessagesPane:
        return QStringLiteral("dms");
    case MainPane::NoChannelPane:
        return QStringLiteral("none");
    case MainPane::VoicePane:
        return QStringLiteral("voice-%1").arg(m_selectedChannel->id);
    case MainPane::TextPane:
        break;
    }
    return QStringLiteral("text-%1").arg(m_selectedChannel->id);
}

QString MessengerHubScreenState::narrowKey() const {
    switch (view()) {
    case View::Directory:
        return QStringLiteral("directory");
    case View::PrivateMessages:
        return QStringLiteral("dms");
    case View::Server:
        break;
    }
    return QStringLiteral("server-%1").arg(*m_selectedServerId);
}

QString MessengerHubScreenState::shownPresence() const {
    return m_signedIn ? m_myPresence : QStringLiteral("offline");
}

// ---- state changes ------------------------------------------------------------------------------

namespace {

bool isTransportFailure(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.kind() == AppError::Kind::Transport;
    } catch (...) {
        return false;
    }
}

} // namespace

void MessengerHubScreenState::setServersState(bool loading, const QString &error, bool signedOut) {
    LoadState::Value status = m_servers.count() > 0 ? LoadState::Ready : LoadState::Empty;
    if (loading)
        status = LoadState::Loading;
    else if (!error.isEmpty())
        status = LoadState::Failed;
    if (status == m_serversStatus && error == m_serversError && signedOut == m_serversSignedOut)
        return;
    m_serversStatus = status;
    m_serversError = error;
    m_serversSignedOut = signedOut;
    emit serversStateChanged();
}

void MessengerHubScreenState::setChannels(const QList<MessengerChannel> &channels) {
    // The same channels again (a refresh, the cached copy before the site's): the two lists would
    // be built and compared row by row for nothing.
    if (channels == m_channels)
        return;
    m_channels = channels;
    QList<MessengerChannel> text;
    for (const MessengerChannel &channel : channels) {
        if (channel.isText())
            text.append(channel);
    }
    m_textChannels.setRows(text);
    onVoicePresenceChanged();
}

void MessengerHubScreenState::resetSelection() {
    m_selectedServerId.reset();
    m_server.reset();
    m_myRole.reset();
    setChannels({});
    m_selectedChannel.reset();
}

void MessengerHubScreenState::applyServerPayload(qint64 serverId, const MessengerServerDetail &payload) {
    const bool sameShown = !m_showDirectory && m_selectedServerId == serverId && m_server == payload.server &&
                           m_myRole == payload.role && m_channels == payload.channels;
    const std::optional<MessengerChannel> selectedBefore = m_selectedChannel;
    m_showDirectory = false;
    m_selectedServerId = serverId;
    m_server = payload.server;
    m_myRole = payload.role;
    setChannels(payload.channels);
    if (m_selectedChannel) {
        const auto found = std::find_if(
            payload.channels.cbegin(), payload.channels.cend(),
            [id = m_selectedChannel->id](const MessengerChannel &channel) { return channel.id == id; });
        if (found != payload.channels.cend())
            m_selectedChannel = *found;
        else
            m_selectedChannel.reset();
    }
    if (!m_selectedChannel && !payload.channels.isEmpty()) {
        const auto text = std::find_if(payload.channels.cbegin(), payload.channels.cend(),
                                       [](const MessengerChannel &channel) { return channel.isText(); });
        m_selectedChannel = text != payload.channels.cend() ? *text : payload.channels.first();
    }
    // What was shown is shown again: every binding on the selection would be evaluated for nothing.
    if (sameShown && m_selectedChannel == selectedBefore)
        return;
    emit selectionChanged();
}

// ---- navigation ---------------------------------------------------------------------------------

void MessengerHubScreenState::openDms() {
    stopVoicePresencePoll();
    m_askedServerId = 0;
    resetSelection();
    m_showDirectory = false;
    emit selectionChanged();
}

void MessengerHubScreenState::openDirectory() {
    stopVoicePresencePoll();
    m_askedServerId = 0;
    resetSelection();
    m_showDirectory = true;
    emit selectionChanged();
}

void MessengerHubScreenState::openMembersSheet() {
    if (m_selectedServerId)
        emit membersSheetRequested();
}

void MessengerHubScreenState::openServerSettings() {
    openServerSettingsAndWait();
}

QCoro::Task<> MessengerHubScreenState::openServerSettingsAndWait() {
    if (!m_selectedServerId || !m_server)
        co_return;
    if (!canManage()) {
        notify(tr("Réservé aux administrateurs du serveur."));
        co_return;
    }
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    const qint64 serverId = *m_selectedServerId;
    const QVariantMap properties{{QStringLiteral("serverId"), serverId},
                                 {QStringLiteral("server"), QVariant::fromValue(*m_server)},
                                 {QStringLiteral("myRole"), roleForPanels()}};
    const QVariant result = co_await AppNavigator::instance().pushForResult(
        AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("MessengerServerSettingsScreen")),
        properties);
    if (!self || !self->current(epoch))
        co_return;
    co_await self->loadServersAndWait(true);
    if (!self || !self->current(epoch))
        co_return;
    co_await self->openServerAndWait(serverId, true);
    if (!self || !self->current(epoch))
        co_return;
    // The updated record applies while that server is still the open one.
    if (result.metaType() == QMetaType::fromType<MessengerServerSettings>() &&
        self->m_selectedServerId == serverId) {
        self->m_server = result.value<MessengerServerSettings>();
        emit self->selectionChanged();
    }
}

// ---- servers ------------------------------------------------------------------------------------

void MessengerHubScreenState::loadServers(bool silent) {
    loadServersAndWait(silent);
}

QCoro::Task<> MessengerHubScreenState::loadServersAndWait(bool silent) {
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    const WpApiService api = m_api;
    const bool fromStart = std::exchange(m_takeStartServers, false);
    const std::optional<qint64> scope = MessengerLocalCache::instance().scopedMember();
    if (!silent)
        setServersState(true, QString());
    std::exception_ptr failure;
    try {
        if (!silent) {
            const QList<MessengerServer> cached = co_await cachedServers();
            if (!self || !self->current(epoch))
                co_return;
            if (!cached.isEmpty()) {
                self->m_servers.setRows(cached);
                self->setServersState(false, QString());
            }
        }
        std::optional<QList<MessengerServer>> fetched;
        if (fromStart)
            fetched = co_await SignedInStart::takeSiteServers();
        if (!fetched)
            fetched = co_await api.fetchMessengerServers();
        if (!self || !self->current(epoch))
            co_return;
        self->m_servers.setRows(*fetched);
        self->setServersState(false, QString());
        co_await cacheServers(*fetched, scope);
        if (!self || !self->current(epoch))
            co_return;
        // The open server is refreshed while the site still lists it; gone, it stays shown.
        if (self->m_selectedServerId && self->m_servers.contains(*self->m_selectedServerId))
            co_await self->openServerAndWait(*self->m_selectedServerId, true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->current(epoch))
        co_return;
    // What is listed stays without an error; a silent load sets none of its own.
    QString error = self->m_serversError;
    bool signedOut = self->m_serversSignedOut;
    if (self->m_servers.count() == 0 && !silent) {
        error = errorDisplay(failure);
        signedOut = !self->m_signedIn && !isTransportFailure(failure);
    }
    self->setServersState(false, error, signedOut);
}

void MessengerHubScreenState::openServer(qint64 serverId, bool silent) {
    openServerAndWait(serverId, silent);
}

QCoro::Task<> MessengerHubScreenState::openServerAndWait(qint64 serverId, bool silent) {
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    const WpApiService api = m_api;
    // A visible open is the member's request for that server; a silent one only refreshes it.
    if (!silent)
        m_askedServerId = serverId;
    const auto stillAsked = [&] { return self && self->current(epoch) && self->m_askedServerId == serverId; };
    const std::optional<qint64> scope = MessengerLocalCache::instance().scopedMember();
    std::exception_ptr failure;
    try {
        const std::optional<MessengerServerDetail> cached = co_await cachedServerDetail(serverId);
        if (!stillAsked())
            co_return;
        if (cached)
            self->applyServerPayload(serverId, *cached);
        const MessengerServerDetail fetched = co_await api.fetchMessengerServer(serverId);
        if (!self || !self->current(epoch))
            co_return;
        co_await cacheServerDetail(serverId, fetched, scope);
        if (!stillAsked())
            co_return;
        self->applyServerPayload(serverId, fetched);
        self->startVoicePresencePoll();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed refresh keeps what is shown; an overtaken open ends quietly.
    if (silent || !stillAsked())
        co_return;
    if (self->m_selectedServerId == serverId && !self->m_channels.isEmpty())
        co_return;
    notify(errorDisplay(failure));
}

void MessengerHubScreenState::chooseAddServer(const QString &key) {
    if (key == QLatin1String("create"))
        emit createServerDialogRequested();
    else if (key == QLatin1String("join"))
        joinViaInvite();
    else if (key == QLatin1String("directory"))
        openDirectory();
}

bool MessengerHubScreenState::submitCreateServer(const QString &name, bool isPublic) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    createServerAndWait(trimmed, isPublic);
    return true;
}

QCoro::Task<> MessengerHubScreenState::createServerAndWait(QString name, bool isPublic) {
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    const WpApiService api = m_api;
    QCoro::Task<MessengerServer> create = api.createMessengerServer(name, isPublic);
    const Settled<MessengerServer> reply = co_await settle(std::move(create));
    if (!self || !self->current(epoch))
        co_return;
    if (reply.failure) {
        notify(*reply.failure);
        co_return;
    }
    const qint64 serverId = reply.value.id;
    // The list's and the server's loads keep their own failures to themselves.
    co_await self->loadServersAndWait(true);
    if (!self || !self->current(epoch))
        co_return;
    if (serverId > 0)
        co_await self->openServerAndWait(serverId);
    if (!self || !self->current(epoch))
        co_return;
    QString done = tr("Serveur « %1 » créé (privé).").arg(name);
    if (isPublic)
        done = tr("Serveur « %1 » créé et listé dans l’annuaire.").arg(name);
    notify(done);
}

void MessengerHubScreenState::joinViaInvite() {
    joinViaInviteAndWait();
}

QCoro::Task<> MessengerHubScreenState::joinViaInviteAndWait() {
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    const std::optional<qint64> joined = co_await showJoinInviteDialog();
    if (!joined || *joined <= 0 || !self || !self->current(epoch))
        co_return;
    co_await self->loadServersAndWait(true);
    if (!self || !self->current(epoch))
        co_return;
    co_await self->openServerAndWait(*joined);
    if (self && self->current(epoch))
        notify(tr("Serveur rejoint."));
}

void MessengerHubScreenState::onDirectoryJoined(qint64 serverId) {
    directoryJoined(serverId);
}

QCoro::Task<> MessengerHubScreenState::directoryJoined(qint64 serverId) {
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    co_await loadServersAndWait(true);
    if (self && self->current(epoch))
        co_await self->openServerAndWait(serverId);
}
