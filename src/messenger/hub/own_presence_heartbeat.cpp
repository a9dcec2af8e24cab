/*
 * Sends the member's presence to the site on a repeating timer, for one owner at a time. start()
 * claims the ticker, stores the client and only then runs, since a first beat may go out at once
 * with that client.
 */
#include "messenger/hub/own_presence_heartbeat.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPeriod{60000};
milliseconds g_period = kPeriod;

// Takes the client by value, so a start() that replaces m_api cannot disturb a request under way.
QCoro::Task<> heartbeat(WpApiService api) {
    try {
        co_await api.setMyPresence();
    } catch (...) {
    }
}

} // namespace

OwnPresenceHeartbeat &OwnPresenceHeartbeat::instance() {
    static OwnPresenceHeartbeat heartbeat;
    return heartbeat;
}

OwnPresenceHeartbeat::OwnPresenceHeartbeat() = default;

void OwnPresenceHeartbeat::setPeriod(milliseconds period) {
    g_period = period;
}

void OwnPresenceHeartbeat::resetPeriod() {
    g_period = kPeriod;
}

void OwnPresenceHeartbeat::start(QObject *owner, const WpApiService &api, bool beatNow) {
    m_ticker.take(owner);
    m_api = api;
    m_ticker.run(g_period, beatNow);
}

void OwnPresenceHeartbeat::stop(const QObject *owner) {
    m_ticker.release(owner);
}

void OwnPresenceHeartbeat::beat() {
    heartbeat(m_api);
}
