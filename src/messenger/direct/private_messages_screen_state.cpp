/*
 * Runs the private-message screen: it loads the thread list, refreshes it on a timer and decides
 * what a tapped thread opens. Replies go into the thread model, whose activated signal comes back
 * to selectThread(); that either selects the member beside the list or opens a page, depending on
 * m_wide. Selection is kept here and mirrored into the model for the highlight. Loads are numbered
 * so that an older reply cannot replace a newer one already applied.
 */
#include "messenger/direct/private_messages_screen_state.h"

#include "messenger/direct/own_user_id.h"
#include "services/app_activity.h"
#include "utils/app_error.h"
#include "voice/dm_call_controller.h"
#include "widgets/app_pages.h"

#include <QPointer>

PrivateMessagesScreenState::PrivateMessagesScreenState(QObject *parent) : QObject(parent) {
    connect(&m_threads, &DmThreadListModel::activated, this, &PrivateMessagesScreenState::selectThread);
    connect(&m_me, &OwnUserId::idChanged, this, &PrivateMessagesScreenState::myUserIdChanged);
    connect(&m_me, &OwnUserId::memberSwitched, this, &PrivateMessagesScreenState::onMemberSwitched);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // Signed out, the list cannot load: a tick would only wake the idle window for a refusal.
        if (AppActivity::instance().foreground() && WpApiService::hasWpSession())
            loadThreads(true);
    });
}

void PrivateMessagesScreenState::setWide(bool wide) {
    if (wide == m_wide)
        return;
    m_wide = wide;
    m_threads.setSplitView(wide);
    emit wideChanged();
}

void PrivateMessagesScreenState::setRefreshIntervalMs(int ms) {
    if (ms == m_refreshIntervalMs)
        return;
    m_refreshIntervalMs = ms;
    m_refreshTimer.setInterval(ms);
    emit refreshIntervalMsChanged();
}

void PrivateMessagesScreenState::setStatus(LoadState::Value status, const QString &errorText) {
    if (status == m_status && errorText == m_errorText)
        return;
    m_status = status;
    m_errorText = errorText;
    emit changed();
}

void PrivateMessagesScreenState::componentComplete() {
    m_me.lookUp();
    DmCallController::instance().ensurePolling();
    loadThreads(false);
    m_refreshTimer.start(m_refreshIntervalMs);
}

QCoro::Task<> PrivateMessagesScreenState::loadThreads(bool silent) {
    QPointer<PrivateMessagesScreenState> self(this);
    const quint64 number = ++m_lastStarted;
    if (!silent)
        setStatus(LoadState::Loading);
    const WpApiService api = m_api;
    try {
        const QList<DmThreadEntry> threads = co_await api.fetchPrivateMessageThreads();
        // With loads 3 and 4 under way, applying 4 sets m_lastApplied to 4, and 3 is then ignored
        // whether it succeeds or fails.
        if (!self || number < m_lastApplied)
            co_return;
        m_lastApplied = number;
        m_threads.replace(threads);
        setStatus(loadedStatus());
        m_me.afterLoad();
    } catch (const std::exception &failure) {
        if (!self || number < m_lastApplied)
            co_return;
        // The threads listed stay, and then nothing is said; a silent load only ends the waiting.
        if (!silent && m_threads.count() == 0)
            setStatus(LoadState::Failed, errorDisplay(failure));
        else if (!silent || m_status == LoadState::Loading)
            setStatus(loadedStatus());
    }
}

void PrivateMessagesScreenState::onMemberSwitched() {
    // Another member (or none): nothing of the previous one stays, not even while the reload runs,
    // and no reply to a load sent for him is applied.
    m_lastApplied = ++m_lastStarted;
    // Emptying the model also means that a failure of the reload below is shown, since load errors
    // are kept quiet while threads are listed.
    m_threads.replace({});
    setSelection(0, QString());
    loadThreads(false);
}

void PrivateMessagesScreenState::selectThread(int row) {
    // A row outside the list yields an empty entry instead of failing, and an entry without a
    // positive member id opens nothing.
    const DmThreadEntry thread = m_threads.thread(row);
    if (thread.otherUserId <= 0)
        return;
    if (m_wide)
        setSelection(thread.otherUserId, thread.shownName());
    else
        openConversationPage(thread);
}

// The entry is taken by value because it must last through the wait, while a refresh may replace
// the model's rows.
QCoro::Task<> PrivateMessagesScreenState::openConversationPage(DmThreadEntry thread) {
    QPointer<PrivateMessagesScreenState> self(this);
    co_await AppPages::conversation(thread.otherUserId, thread.shownName(), thread.avatarUrl,
                                    thread.isOnline);
    // The wait ends with the conversation page's task, and the list is then loaded again to pick
    // up what changed meanwhile.
    if (self)
        self->loadThreads(false);
}

void PrivateMessagesScreenState::composeSent(qint64 recipientId, const QString &recipient) {
    // Without a recipient id the current selection stays, but the list is still reloaded.
    if (recipientId > 0)
        setSelection(recipientId, recipient);
    loadThreads(false);
}

void PrivateMessagesScreenState::setSelection(qint64 userId, const QString &name) {
    if (userId == m_selectedUserId && name == m_selectedName)
        return;
    m_selectedUserId = userId;
    m_selectedName = name;
    // When only the name changed, the model returns early because its id is the same, and
    // selectionChanged alone carries the new name.
    m_threads.setSelectedUserId(userId);
    emit selectionChanged();
}
