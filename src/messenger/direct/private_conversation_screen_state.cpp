/*
 * Runs the screen of one private conversation. componentComplete() starts the id lookup, the first
 * load and the refresh timer; the timer, a send, a reload and a member change then all go through
 * load(). Each load takes a number, and its reply is dropped when a later-numbered one was applied
 * first. Replies fill the message model and MemberFacts, and the header's presence is read back
 * from MemberFacts, with m_online as the fallback. The coroutines hold a QPointer and check it
 * after a wait, since the screen may be gone by then.
 */
#include "messenger/direct/private_conversation_screen_state.h"

#include "messenger/direct/own_user_id.h"
#include "messenger/members/member_mini_profile_card.h"
#include "models/member_presence.h"
#include "services/app_activity.h"
#include "services/member_facts.h"
#include "services/transient_notifications.h"
#include "utils/app_error.h"
#include "voice/dm_call_controller.h"

#include <QPointer>

PrivateConversationScreenState::PrivateConversationScreenState(QObject *parent) : QObject(parent) {
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (AppActivity::instance().foreground())
            load(true);
    });
    connect(&DmCallController::instance(), &DmCallController::callChanged, this,
            &PrivateConversationScreenState::canCallChanged);
    connect(&m_me, &OwnUserId::idChanged, this, &PrivateConversationScreenState::myUserIdChanged);
    MemberFacts &facts = MemberFacts::instance();
    connect(&facts, &MemberFacts::presenceChanged, this, [this](qint64 memberId) {
        if (memberId == m_otherUserId)
            emit peerChanged();
    });
    connect(&facts, &MemberFacts::cleared, this, &PrivateConversationScreenState::peerChanged);
    // Another member signed in: the messages are his view of them now; no reply to a load sent
    // before is applied.
    connect(&m_me, &OwnUserId::memberSwitched, this, [this] {
        // After loads 1 to 3 both counters become 4 and the new load takes 5, so replies 1 to 3
        // fall below m_lastApplied.
        m_lastApplied = ++m_lastStarted;
        load(false);
    });
}

void PrivateConversationScreenState::setOtherUserId(qint64 id) {
    if (id == m_otherUserId)
        return;
    m_otherUserId = id;
    emit parametersChanged();
    emit canCallChanged();
}

void PrivateConversationScreenState::setOtherName(const QString &name) {
    if (name == m_otherName)
        return;
    m_otherName = name;
    emit parametersChanged();
}

void PrivateConversationScreenState::setAvatarUrl(const QString &url) {
    if (url == m_avatarUrl)
        return;
    m_avatarUrl = url;
    emit parametersChanged();
}

void PrivateConversationScreenState::setIsOnline(bool online) {
    if (online == m_isOnline)
        return;
    m_isOnline = online;
    emit parametersChanged();
}

void PrivateConversationScreenState::setEmbedded(bool embedded) {
    if (embedded == m_embedded)
        return;
    m_embedded = embedded;
    // bubbleWidthFactor() reads m_embedded, so the flag is stored first: true gives 0.55, false
    // 0.78.
    m_messages.setBubbleWidthFactor(bubbleWidthFactor());
    m_messages.setCompactMedia(embedded);
    emit parametersChanged();
}

void PrivateConversationScreenState::setRefreshIntervalMs(int ms) {
    if (ms == m_refreshIntervalMs)
        return;
    m_refreshIntervalMs = ms;
    m_refreshTimer.setInterval(ms);
    emit refreshIntervalMsChanged();
}

// Emits nothing when status and text are unchanged, so a refresh that stays Ready is silent here;
// a call without a text drops the former failure's.
void PrivateConversationScreenState::setStatus(LoadState::Value status, const QString &errorText) {
    if (status == m_status && errorText == m_errorText)
        return;
    m_status = status;
    m_errorText = errorText;
    emit changed();
}

QString PrivateConversationScreenState::shownPresence() const {
    return MemberFacts::instance()
        .presence(m_otherUserId)
        .value_or(m_online ? QStringLiteral("online") : QStringLiteral("offline"));
}

bool PrivateConversationScreenState::online() const {
    return MemberFacts::isOnlineState(shownPresence());
}

QString PrivateConversationScreenState::statusText() const {
    // A state held by MemberFacts gets its own label; without one the flag can only tell online
    // from offline.
    if (!MemberFacts::instance().presence(m_otherUserId))
        return m_online ? tr("En ligne") : tr("Hors ligne");
    return MemberPresence::label(shownPresence());
}

QString PrivateConversationScreenState::statusColor() const {
    return MemberPresence::color(shownPresence());
}

bool PrivateConversationScreenState::canCall() const {
    return !DmCallController::instance().hasCall() && m_otherUserId > 0;
}

void PrivateConversationScreenState::componentComplete() {
    // The opener's values are copied once, here; afterwards applyOtherMember() changes these shown
    // copies and leaves the parameters alone.
    m_shownAvatarUrl = m_avatarUrl;
    m_online = m_isOnline;
    emit peerChanged();
    m_me.lookUp();
    DmCallController::instance().ensurePolling();
    load(false);
    m_refreshTimer.start(m_refreshIntervalMs);
}

QCoro::Task<> PrivateConversationScreenState::load(bool silent) {
    QPointer<PrivateConversationScreenState> self(this);
    const quint64 number = ++m_lastStarted;
    if (!silent)
        setStatus(LoadState::Loading);
    // The copy lives in the coroutine's frame, so the call does not lean on m_api if the screen
    // goes away during the wait.
    const WpApiService api = m_api;
    try {
        const PrivateConversation reply = co_await api.fetchPrivateConversation(m_otherUserId);
        // The test is against the last applied number, not the last started: once 6 is applied, 5
        // is dropped, but if 5 answers first it is shown until 6 replaces it.
        if (!self || number < m_lastApplied)
            co_return;
        m_lastApplied = number;
        m_messages.replace(reply.messages);
        // The site marks the thread read as it hands the conversation out.
        MemberFacts::instance().noteThreadUnread(m_otherUserId, 0);
        // loadedStatus() counts the model's rows, so it has to follow replace().
        setStatus(loadedStatus());
        if (reply.otherUser)
            applyOtherMember(*reply.otherUser);
        emit scrollToEndRequested();
        m_me.afterLoad();
    } catch (const std::exception &failure) {
        if (!self || number < m_lastApplied)
            co_return;
        // The messages shown stay, and then nothing is said; a silent load only ends the waiting.
        if (!silent && m_messages.count() == 0)
            setStatus(LoadState::Failed, errorDisplay(failure));
        else if (!silent || m_status == LoadState::Loading)
            setStatus(loadedStatus());
    }
}

// Hands the flag to MemberFacts even when nothing shown differs, and emits peerChanged at most
// once itself for avatar and flag together. An empty URL keeps the current avatar.
void PrivateConversationScreenState::applyOtherMember(const PrivateConversation::OtherMember &other) {
    MemberFacts::instance().noteOnline(m_otherUserId, other.isOnline);
    const bool newAvatar = !other.avatarUrl.isEmpty() && other.avatarUrl != m_shownAvatarUrl;
    if (!newAvatar && other.isOnline == m_online)
        return;
    if (newAvatar)
        m_shownAvatarUrl = other.avatarUrl;
    m_online = other.isOnline;
    emit peerChanged();
}

QCoro::Task<> PrivateConversationScreenState::sendComposed(ComposedMessage message) {
    QPointer<PrivateConversationScreenState> self(this);
    WpApiService::PrivateMessageExtras extras;
    extras.recipientId = m_otherUserId;
    extras.gifUrl = message.gifUrl;
    extras.imageUrl = message.imageUrl;
    extras.attachmentId = message.attachmentId;
    const WpApiService api = m_api;
    // A failed post throws here and reaches the composer, so the reload and the signals below run
    // only after a successful one.
    co_await api.sendPrivateMessage(message.content, std::move(extras));
    if (!self)
        co_return;
    // Not awaited, so `sent` does not wait for the reply; the load asks for the scroll again once
    // it has applied the messages.
    load(true);
    emit sent();
    emit scrollToEndRequested();
}

void PrivateConversationScreenState::startVoiceCall() {
    callOtherMember();
}

QCoro::Task<> PrivateConversationScreenState::callOtherMember() {
    QPointer<PrivateConversationScreenState> self(this);
    try {
        // startVoiceCall() drops the task, so the failure has to be caught and shown here.
        co_await DmCallController::instance().startCall(m_otherUserId, m_otherName, m_shownAvatarUrl);
    } catch (const std::exception &failure) {
        if (self)
            TransientNotifications::instance().show(errorDisplay(failure));
    }
}

void PrivateConversationScreenState::openMiniProfile() {
    if (m_otherUserId < 1)
        return;
    // Read once, so the signal and the card get the same state.
    const QString status = shownPresence();
    emit miniProfileRequested(m_otherUserId, m_otherName, m_shownAvatarUrl, status);
    showMemberMiniProfile(this, m_otherUserId, m_otherName, m_shownAvatarUrl, status, QString(), QString());
}
