#include "messenger/direct/private_conversation_screen_state.h"

#include "messenger/direct/own_user_id.h"
#include "messenger/members/member_mini_profile_card.h"
#include "models/member_presence.h"
#include "services/app_activity.h"
#include "services/member_facts.h"
#include "services/transient_notifications.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "voice/dm_call_controller.h"

#include <QJsonArray>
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

PrivateConversationScreenState::Pane PrivateConversationScreenState::pane() const {
    if (m_messages.count() > 0)
        return Pane::Messages;
    if (m_loading)
        return Pane::Spinner;
    return m_error.isEmpty() ? Pane::Empty : Pane::Error;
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
    if (!silent && (!m_loading || !m_error.isEmpty())) {
        m_loading = true;
        m_error.clear();
        emit changed();
    }
    const WpApiService api = m_api;
    try {
        const QJsonObject reply = co_await api.fetchPrivateConversation(m_otherUserId);
        if (!self || number < m_lastApplied)
            co_return;
        m_lastApplied = number;
        QList<QJsonObject> messages;
        for (const QJsonValue &entry : reply.value(QStringLiteral("messages")).toArray()) {
            if (entry.isObject())
                messages.append(entry.toObject());
        }
        m_messages.replace(messages);
        // The site marks the thread read as it hands the conversation out.
        MemberFacts::instance().noteThreadUnread(m_otherUserId, 0);
        m_loading = false;
        m_error.clear();
        emit changed();
        if (const QJsonValue other = reply.value(QStringLiteral("other_user")); other.isObject()) {
            const QJsonObject user = other.toObject();
            const QString avatar = Json::text(user.value(QStringLiteral("avatar_url")));
            const bool online = Json::isTrue(user.value(QStringLiteral("is_online")));
            MemberFacts::instance().noteOnline(m_otherUserId, online);
            if ((!avatar.isEmpty() && avatar != m_shownAvatarUrl) || online != m_online) {
                if (!avatar.isEmpty())
                    m_shownAvatarUrl = avatar;
                m_online = online;
                emit peerChanged();
            }
        }
        emit scrollToEndRequested();
        m_me.afterLoad();
    } catch (const std::exception &failure) {
        if (!self || number < m_lastApplied)
            co_return;
        m_loading = false;
        if (!silent)
            m_error = errorDisplay(failure);
        emit changed();
    }
}

QCoro::Task<> PrivateConversationScreenState::sendComposed(ComposedMessage message) {
    QPointer<PrivateConversationScreenState> self(this);
    WpApiService::PrivateMessageExtras extras;
    extras.recipientId = m_otherUserId;
    extras.gifUrl = message.gifUrl;
    extras.imageUrl = message.imageUrl;
    extras.attachmentId = message.attachmentId;
    const WpApiService api = m_api;
    co_await api.sendPrivateMessage(message.content, std::move(extras));
    if (!self)
        co_return;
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
        co_await DmCallController::instance().startCall(m_otherUserId, m_otherName, m_shownAvatarUrl);
    } catch (const std::exception &failure) {
        if (self)
            TransientNotifications::instance().show(errorDisplay(failure));
    }
}

void PrivateConversationScreenState::openMiniProfile() {
    if (m_otherUserId < 1)
        return;
    const QString status = shownPresence();
    emit miniProfileRequested(m_otherUserId, m_otherName, m_shownAvatarUrl, status);
    showMemberMiniProfile(this, m_otherUserId, m_otherName, m_shownAvatarUrl, status, QString(), QString());
}
