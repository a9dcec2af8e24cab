#include "messenger/voice_occupancy_poll.h"

#include "services/app_activity.h"
#include "services/voice_sidebar_presence.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPeriod{20000};
milliseconds g_period = kPeriod;

bool foreground() {
    return AppActivity::instance().foreground();
}

} // namespace

VoiceOccupancyPoll &VoiceOccupancyPoll::instance() {
    static VoiceOccupancyPoll poll;
    return poll;
}

VoiceOccupancyPoll::VoiceOccupancyPoll() {
    // As the heartbeat: a tick in the background does nothing, the next one in the foreground polls.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (foreground())
            poll();
    });
}

void VoiceOccupancyPoll::setPeriod(milliseconds period) {
    g_period = period;
}

void VoiceOccupancyPoll::resetPeriod() {
    g_period = kPeriod;
}

void VoiceOccupancyPoll::start(QObject *owner, const WpApiService &api, OpenServer openServer) {
    if (m_owner != owner) {
        halt();
        m_owner = owner;
        // The hub's end stops the poll; the sidebar keeps what it shows.
        m_ownerGone = connect(owner, &QObject::destroyed, this, [this] { halt(); });
    }
    m_api = api;
    m_openServer = std::move(openServer);
    m_timer.start(g_period);
    if (foreground())
        poll();
}

void VoiceOccupancyPoll::stop(const QObject *owner) {
    if (m_owner && m_owner != owner)
        return;
    halt();
    VoiceSidebarPresence::instance().clear();
}

void VoiceOccupancyPoll::halt() {
    QObject::disconnect(m_ownerGone);
    m_owner.clear();
    m_openServer = nullptr;
    m_timer.stop();
    ++m_epoch;
}

bool VoiceOccupancyPoll::runningFor(const QObject *owner) const {
    return m_timer.isActive() && m_owner == owner;
}

QCoro::Task<> VoiceOccupancyPoll::poll() {
    if (!foreground() || !m_owner || !m_openServer)
        co_return;
    const std::optional<qint64> open = m_openServer();
    if (!open)
        co_return;
    const qint64 serverId = *open;
    const quint64 epoch = m_epoch;
    const WpApiService api = m_api;
    try {
        const WpApiService::VoiceOccupancy occupancy =
            co_await api.fetchMessengerServerVoicePresence(serverId);
        // Another server (or none) open by now: the answer is not this one's.
        if (epoch != m_epoch || !m_owner || !m_openServer || m_openServer() != serverId)
            co_return;
        VoiceSidebarPresence::instance().replaceAll(occupancy);
    } catch (...) {
        // The store keeps its content.
    }
}
