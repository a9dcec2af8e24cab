/*
 * Loads the public server directory into a list model, joins one of its servers and hands the
 * joined id to the hub. The plain methods start a coroutine and return without waiting for it. The
 * object can be destroyed while a network call is suspended, so each coroutine keeps a QPointer to
 * it and checks that before touching members again. Loads may overlap and a counter picks the one
 * that counts; joins may not, and m_joiningId is their lock.
 */
#include "messenger/servers/messenger_directory_pane_state.h"

#include "messenger/hub/messenger_hub_screen_state.h"
#include "services/transient_notifications.h"
#include "utils/app_error.h"
#include "utils/settled_call.h"

MessengerDirectoryPaneState::MessengerDirectoryPaneState(QObject *parent) : QObject(parent) {}

void MessengerDirectoryPaneState::setHub(MessengerHubScreenState *hub) {
    if (hub == m_hub)
        return;
    m_hub = hub;
    emit hubChanged();
}

void MessengerDirectoryPaneState::setSearchText(const QString &text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
}

// Status and error text change together under one signal. A caller that gives no text clears the
// old one, so a new load drops the previous error.
void MessengerDirectoryPaneState::setStatus(LoadState::Value status, const QString &errorText) {
    if (status == m_status && errorText == m_errorText)
        return;
    m_status = status;
    m_errorText = errorText;
    emit stateChanged();
}

void MessengerDirectoryPaneState::load() {
    loadAndWait();
}

void MessengerDirectoryPaneState::search(const QString &query) {
    loadAndWait(query);
}

QCoro::Task<> MessengerDirectoryPaneState::loadAndWait(std::optional<QString> query) {
    QPointer<MessengerDirectoryPaneState> self(this);
    const WpApiService api = m_api;
    // With load 1 still running, a search makes this 2; when load 1 answers, its 1 no longer
    // matches and its rows are ignored.
    const quint64 load = ++m_latestLoad;
    setStatus(LoadState::Loading);
    // A given query wins even when it is empty; only a missing one falls back to the search field.
    QCoro::Task<QList<MessengerDirectoryServer>> fetch =
        api.fetchMessengerDirectory(query.value_or(m_searchText));
    const Settled<QList<MessengerDirectoryServer>> reply = co_await settle(std::move(fetch));
    // Only the latest load decides; an earlier one that ends after it is dropped.
    if (!self || self->m_latestLoad != load)
        co_return;
    // A failure keeps the previous list behind the error view until a load succeeds.
    if (reply.failure) {
        self->setStatus(LoadState::Failed, *reply.failure);
        co_return;
    }
    self->m_servers.setRows(reply.value);
    self->setStatus(reply.value.isEmpty() ? LoadState::Empty : LoadState::Ready);
}

void MessengerDirectoryPaneState::join(int row) {
    joinAndWait(row);
}

QCoro::Task<> MessengerDirectoryPaneState::joinAndWait(int row) {
    if (row < 0 || row >= m_servers.count())
        co_return;
    // A copy, because a load that ends during the awaits below replaces the model's rows.
    const MessengerDirectoryServer entry = m_servers.rows().at(row);
    if (entry.id <= 0 || m_joiningId != 0)
        co_return;
    QPointer<MessengerDirectoryPaneState> self(this);
    if (entry.joined) {
        co_await runOnJoined(entry.id);
        co_return;
    }
    const WpApiService api = m_api;
    m_joiningId = entry.id;
    emit stateChanged();
    QCoro::Task<> join = api.joinMessengerPublicServer(entry.id);
    const Settled<void> joined = co_await settle(std::move(join));
    if (!self)
        co_return;
    if (joined.failure) {
        TransientNotifications::instance().show(*joined.failure);
    } else {
        TransientNotifications::instance().show(
            tr("Serveur « %1 » rejoint.").arg(entry.name.value_or(QString())));
        // The hub's loads keep their own failures to themselves.
        co_await self->runOnJoined(entry.id);
        if (!self)
            co_return;
    }
    // Released only once the hub has finished, so no second join starts before that; a failed join
    // comes here too.
    self->m_joiningId = 0;
    emit self->stateChanged();
}

QCoro::Task<> MessengerDirectoryPaneState::runOnJoined(qint64 serverId) {
    if (QPointer<MessengerHubScreenState> hub = m_hub)
        co_await hub->directoryJoined(serverId);
}
