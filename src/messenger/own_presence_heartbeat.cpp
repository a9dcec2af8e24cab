#include "messenger/own_presence_heartbeat.h"

#include "services/app_activity.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPeriod{60000};
milliseconds g_period = kPeriod;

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

OwnPresenceHeartbeat::OwnPresenceHeartbeat() {
    // The ticks test the activity flag and skip their work in the background; nothing listens to the
    // flag, so work resumes at the first tick back in the foreground.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (AppActivity::instance().foreground())
            beat();
    });
}

void OwnPresenceHeartbeat::setPeriod(milliseconds period) {
    g_period = period;
}

void OwnPresenceHeartbeat::resetPeriod() {
    g_period = kPeriod;
}

void OwnPresenceHeartbeat::start(QObject *owner, const WpApiService &api) {
    if (m_owner != owner) {
        QObject::disconnect(m_ownerGone);
        m_owner = owner;
        m_ownerGone = connect(owner, &QObject::destroyed, this, [this, owner] { stop(owner); });
    }
    m_api = api;
    m_timer.start(g_period);
    if (AppActivity::instance().foreground())
        beat();
}

void OwnPresenceHeartbeat::stop(const QObject *owner) {
    // A destroyed owner's pointer is already cleared: only a live other owner keeps the heartbeat.
    if (m_owner && m_owner != owner)
        return;
    QObject::disconnect(m_ownerGone);
    m_owner.clear();
    m_timer.stop();
}

bool OwnPresenceHeartbeat::runningFor(const QObject *owner) const {
    return m_timer.isActive() && m_owner == owner;
}

void OwnPresenceHeartbeat::beat() {
    heartbeat(m_api);
}
