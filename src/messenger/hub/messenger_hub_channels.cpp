// The hub's channels (selection, channel pages, creation and editing, invitations), the member's own
// presence and the voice occupancy of the open server (whose periodic work runs in
// `OwnPresenceHeartbeat` and `VoiceOccupancyPoll`).

#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger/hub/own_presence_heartbeat.h"
#include "messenger/hub/voice_occupancy_poll.h"
#include "messenger/servers/messenger_dialogs.h"
#include "models/member_presence.h"
#include "services/member_facts.h"
#include "services/member_session.h"
#include "services/signed_in_start.h"
#include "services/transient_notifications.h"
#include "services/voice_sidebar_presence.h"
#include "utils/app_error.h"
#include "utils/settled_call.h"
#include "widgets/app_navigator.h"

#include <QPointer>

namespace {

using std::chrono::milliseconds;

void notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

} // namespace

// Both periods are static, so they apply to the shared heartbeat and poll rather than to one hub.
void MessengerHubScreenStateTesting::setPeriods(milliseconds heartbeat, milliseconds voicePoll) {
    OwnPresenceHeartbeat::setPeriod(heartbeat);
    VoiceOccupancyPoll::setPeriod(voicePoll);
}

void MessengerHubScreenStateTesting::resetPeriods() {
    OwnPresenceHeartbeat::resetPeriod();
    VoiceOccupancyPoll::resetPeriod();
}

void MessengerHubScreenState::setWide(bool wide) {
    if (wide == m_wide)
        return;
    m_wide = wide;
    emit wideChanged();
}

// ---- channels -----------------------------------------------------------------------------------

void MessengerHubScreenState::selectChannel(qint64 channelId) {
    if (channelId <= 0)
        return;
    const auto found =
        std::find_if(m_channels.cbegin(), m_channels.cend(),
                     [channelId](const MessengerChannel &channel) { return channel.id == channelId; });
    // An id that is not among the open server's channels leaves the current selection as it is.
    if (found != m_channels.cend())
        selectChannelRecord(*found);
}

// Takes the record as given, without looking it up in m_channels, so a channel the site has just
// returned can be selected directly. The signal goes out even when the same channel is selected
// again, since its name or icon may have changed.
void MessengerHubScreenState::selectChannelRecord(const MessengerChannel &channel) {
    if (channel.id <= 0)
        return;
    m_selectedChannel = channel;
    emit selectionChanged();
}

void MessengerHubScreenState::openChannelPage(qint64 channelId) {
    const auto found =
        std::find_if(m_channels.cbegin(), m_channels.cend(),
                     [channelId](const MessengerChannel &channel) { return channel.id == channelId; });
    if (found == m_channels.cend() || channelId <= 0)
        return;
    // Copied because selectChannelRecord emits selectionChanged: a slot that replaced m_channels
    // would leave the iterator dangling while the page's properties are still being read.
    const MessengerChannel channel = *found;
    selectChannelRecord(channel);
    // In the wide layout the selection is enough to show the channel; the narrow one also pushes a
    // page.
    if (m_wide)
        return;
    // Each opening is a page of its own, so each starts a fresh pane; closing it ends the pane.
    AppNavigator::instance().push(
        AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("ChannelChatPage")),
        {{QStringLiteral("channelId"), channel.id},
         {QStringLiteral("name"), channel.name},
         {QStringLiteral("iconKey"), channel.icon},
         {QStringLiteral("userLimit"), channel.userLimit},
         {QStringLiteral("type"), channel.isVoice() ? QStringLiteral("voice") : QStringLiteral("text")},
         {QStringLiteral("canPin"), canManage()}},
        NavigationRequest::Transition::EdgeSlide);
}

void MessengerHubScreenState::showCreateChannelDialog(const QString &type) {
    createChannelAndWait(type);
}

// The type is taken by value because the coroutine outlives its caller's argument: a reference
// would dangle once the dialog suspends it.
QCoro::Task<> MessengerHubScreenState::createChannelAndWait(QString type) {
    if (!m_selectedServerId)
        co_return;
    if (!canManage()) {
        notify(tr("Seuls les admins peuvent créer des salons."));
        co_return;
    }
    // Each wait below can outlast the hub or the member's session. The pointer becomes null when
    // the hub is destroyed, and dropMemberView raises m_memberEpoch, so a number captured here no
    // longer matches after a switch. Both are checked after a wait, before the hub is touched
    // again.
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    // Fixed before the dialog opens, so the channel is created in the server it was asked for even
    // if the member opens another one meanwhile.
    const qint64 serverId = *m_selectedServerId;
    const bool voice = type == QLatin1String("voice");
    const QString confirmLabel = tr("Créer");
    // Named values, no ?: inside the co_await below: GCC 12 destroys such a temporary twice.
    QString title = tr("Nouveau salon texte");
    if (voice)
        title = tr("Nouveau salon vocal");
    const std::optional<ChannelEditorResult> result =
        co_await showChannelEditorDialog(this, confirmLabel, title, type, QString(), QString(), 0);
    if (!result || !self || !self->current(epoch))
        co_return;
    // A copy in the coroutine's own frame, so the request does not rely on a member of the hub
    // while it is suspended.
    const WpApiService api = m_api;
    QCoro::Task<std::optional<MessengerChannel>> create = api.createMessengerChannel(
        WpApiService::MessengerChannelDraft(serverId, result->name, type, result->icon, result->userLimit));
    // A failed request comes back as text in reply.failure, which is why no try block surrounds
    // it.
    const Settled<std::optional<MessengerChannel>> reply = co_await settle(std::move(create));
    if (!self || !self->current(epoch))
        co_return;
    if (reply.failure) {
        notify(*reply.failure);
        co_return;
    }
    // The refresh keeps its own failures to itself.
    co_await self->openServerAndWait(serverId, true);
    if (!self || !self->current(epoch))
        co_return;
    // Selecting comes after the refresh, because applyServerPayload drops a selected channel that
    // its payload does not list, and a cached copy may not list the new one yet. If the member
    // went from server 5 to server 8 during the wait, the ids differ and the selection in 8 stays.
    if (reply.value && self->m_selectedServerId == serverId)
        self->selectChannelRecord(*reply.value);
}

void MessengerHubScreenState::showEditChannelDialog(qint64 channelId) {
    editChannelAndWait(channelId);
}

QCoro::Task<> MessengerHubScreenState::editChannelAndWait(qint64 channelId) {
    if (!m_selectedServerId)
        co_return;
    if (!canManage()) {
        notify(tr("Seuls les admins peuvent modifier les salons."));
        co_return;
    }
    const auto found =
        std::find_if(m_channels.cbegin(), m_channels.cend(),
                     [channelId](const MessengerChannel &channel) { return channel.id == channelId; });
    if (channelId <= 0 || found == m_channels.cend())
        co_return;
    // The dialog is filled from a copy, since a refresh may replace m_channels while it is open.
    const MessengerChannel channel = *found;
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    const qint64 serverId = *m_selectedServerId;
    // Named values, no ?: inside the co_await below: GCC 12 destroys such a temporary twice.
    const QString confirmLabel = tr("Enregistrer");
    QString title = tr("Modifier le salon texte");
    if (channel.isVoice())
        title = tr("Modifier le salon vocal");
    const std::optional<ChannelEditorResult> result = co_await showChannelEditorDialog(
        this, confirmLabel, title, channel.type, channel.name, channel.icon, channel.userLimit);
    if (!result || !self || !self->current(epoch))
        co_return;
    const WpApiService api = m_api;
    // Stays empty for a text channel, so the edit carries a user limit for voice channels only.
    std::optional<int> userLimit;
    if (channel.isVoice())
        userLimit = result->userLimit;
    const WpApiService::MessengerChannelEdit edit(serverId, channelId, result->name, result->icon, userLimit);
    QCoro::Task<std::optional<MessengerChannel>> update = api.updateMessengerChannel(edit);
    const Settled<std::optional<MessengerChannel>> reply = co_await settle(std::move(update));
    if (!self || !self->current(epoch))
        co_return;
    if (reply.failure) {
        notify(*reply.failure);
        co_return;
    }
    // The refresh keeps its own failures to itself.
    co_await self->openServerAndWait(serverId, true);
    if (!self || !self->current(epoch))
        co_return;
    // The refresh has already renewed the list; this makes the edited channel the selection, using
    // the record the site returned. Without a record, or with another server open, the selection
    // is left alone.
    if (reply.value && self->m_selectedServerId == serverId)
        self->selectChannelRecord(*reply.value);
    // Shown whenever the request succeeded, even if the site sent no record back.
    notify(tr("Salon mis à jour."));
}

void MessengerHubScreenState::createInviteForSelectedServer() {
    createInviteAndWait();
}

QCoro::Task<> MessengerHubScreenState::createInviteAndWait() {
    if (!m_selectedServerId)
        co_return;
    // Both values are copied before the wait and nothing of the hub is read after it, so this
    // coroutine needs no pointer or epoch check.
    const qint64 serverId = *m_selectedServerId;
    const QString serverName = serverTitle();
    co_await showCreateInviteDialog(this, serverId, serverName);
}

QCoro::Task<std::optional<qint64>> MessengerHubScreenState::showJoinInviteDialog() {
    // Without the leading ::, the name would resolve to this very method, which takes no argument.
    // The caller treats an empty result, or an id of 0 or less, as no server joined.
    co_return co_await ::showJoinInviteDialog(this);
}

// ---- own presence -------------------------------------------------------------------------------

void MessengerHubScreenState::followSignedIn() {
    if (m_signedIn) {
        // Neither task is awaited, so the heartbeat does not wait for the presence answer.
        loadMyPresence();
        startMyPresenceHeartbeat();
        return;
    }
    // Signed out, the stored status returns to its default so that the next member does not
    // inherit it. What is displayed meanwhile is "offline", which shownPresence answers without
    // reading the stored value.
    OwnPresenceHeartbeat::instance().stop(this);
    if (m_myPresence != QLatin1String("online")) {
        m_myPresence = QStringLiteral("online");
        emit presenceChanged();
    }
}

QCoro::Task<> MessengerHubScreenState::loadMyPresence() {
    if (!m_signedIn)
        co_return;
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    const WpApiService api = m_api;
    try {
        // The start asked for it already, beside the session's answer, for these cookies.
        std::optional<std::optional<QString>> early;
        // The start's answer is taken only when it was asked for the member now signed in; for
        // another one, the site is asked again below.
        if (MemberSession::instance().userId() == SignedInStart::memberId())
            early = co_await SignedInStart::takeSitePresence();
        if (!self || !self->current(epoch) || !self->m_signedIn)
            co_return;
        // The two levels of optional differ: an empty outer one means the start had no answer and
        // the site must be asked, while a set outer one with an empty inner one is an answer
        // without a status. That second case costs no further request and shows "online".
        if (!early) {
            early = co_await api.fetchMyPresence();
            if (!self || !self->current(epoch) || !self->m_signedIn)
                co_return;
        }
        const std::optional<QString> status = *early;
        QString shown = QStringLiteral("online");
        if (status)
            shown = MemberPresence::normalize(*status);
        // A member who has the hub open counts as online.
        if (shown == QLatin1String("offline"))
            shown = QStringLiteral("online");
        self->m_myPresence = shown;
        // Noted in the shared facts as well, so that other views of this member agree with the
        // hub.
        MemberFacts::instance().notePresence(MemberSession::instance().userId(), shown);
        emit self->presenceChanged();
    } catch (...) {
        // Shown as it was.
    }
}

QCoro::Task<> MessengerHubScreenState::startMyPresenceHeartbeat() {
    QPointer<MessengerHubScreenState> self(this);
    // The start's beat went a moment ago, for these cookies: the next one is a period away.
    bool beaten = false;
    if (MemberSession::instance().userId() == SignedInStart::memberId())
        beaten = co_await SignedInStart::takeHeartbeat();
    // Checked again because a sign-out during the wait has already stopped the heartbeat, and
    // starting it here would revive it for nobody.
    if (!self || !self->m_signedIn)
        co_return;
    OwnPresenceHeartbeat::instance().start(self, self->m_api, !beaten);
}

void MessengerHubScreenState::setMyPresenceStatus(const QString &status) {
    setMyPresenceStatusAndWait(status);
}

QCoro::Task<> MessengerHubScreenState::setMyPresenceStatusAndWait(QString status) {
    const QString chosen = MemberPresence::normalize(status);
    // The check follows normalizing, so it judges the value that would be sent. A status outside
    // the choices changes nothing and sends nothing.
    if (!MemberPresence::choices().contains(chosen))
        co_return;
    QPointer<MessengerHubScreenState> self(this);
    const quint64 epoch = m_memberEpoch;
    // Set and announced before the request leaves, so the choice shows without waiting for the
    // site; the answer below may then correct it.
    m_myPresence = chosen;
    // The member's own row in the members panel follows his choice at once.
    MemberFacts::instance().notePresence(MemberSession::instance().userId(), chosen);
    emit presenceChanged();
    const WpApiService api = m_api;
    try {
        const std::optional<QString> answered = co_await api.setMyPresence(chosen);
        if (!self || !self->current(epoch))
            co_return;
        // An answer without a status confirms the choice as it stands.
        QString shown = chosen;
        if (answered)
            shown = MemberPresence::normalize(*answered);
        self->m_myPresence = shown;
        MemberFacts::instance().notePresence(MemberSession::instance().userId(), shown);
        emit self->presenceChanged();
    } catch (const std::exception &error) {
        // The chosen status stays shown.
        if (self && self->current(epoch))
            notify(errorDisplay(error));
    }
}

// ---- voice occupancy ----------------------------------------------------------------------------

void MessengerHubScreenState::startVoicePresencePoll() {
    // The poll receives a function instead of an id, so it can read whichever server is selected
    // at the time. openServerAndWait calls this after each successful load, so a start may come
    // while the poll is already running for this hub.
    VoiceOccupancyPoll::instance().start(this, m_api, [this] { return m_selectedServerId; });
}

void MessengerHubScreenState::stopVoicePresencePoll() {
    VoiceOccupancyPoll::instance().stop(this);
}

bool MessengerHubScreenState::heartbeatRunning() const {
    // The heartbeat is one shared instance, so the question is whether it runs for this hub, not
    // whether it runs at all.
    return OwnPresenceHeartbeat::instance().runningFor(this);
}

bool MessengerHubScreenState::voicePollRunning() const {
    return VoiceOccupancyPoll::instance().runningFor(this);
}

// Runs when the occupancy store changes and also from setChannels, so the rows follow both the
// people and the channel list.
void MessengerHubScreenState::onVoicePresenceChanged() {
    const VoiceSidebarPresence &store = VoiceSidebarPresence::instance();
    QList<VoiceChannelRow> rows;
    for (const MessengerChannel &channel : m_channels) {
        if (!channel.isVoice())
            continue;
        // A voice channel with nobody in it still gets its row. With text channel 1 and voice
        // channels 2 and 3, and two people in 2, the result is row 2 with two occupants and row 3
        // with none, in the order of m_channels.
        VoiceChannelRow row{channel, {}};
        for (const VoicePeerEntry &entry : store.membersFor(channel.id))
            row.occupants.append(VoiceOccupant::fromEntry(entry));
        rows.append(row);
    }
    m_voiceChannels.setRows(rows);
}
