/*
 * Asks the site periodically who sits in the open server's voice channels and hands the answer to
 * VoiceSidebarPresence. Each tick runs poll(), which gets the server from the owner's callback,
 * awaits the reply and checks that it still applies before storing it.
 */
#include "messenger/hub/voice_occupancy_poll.h"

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

VoiceOccupancyPoll::VoiceOccupancyPoll() = default;

void VoiceOccupancyPoll::setPeriod(milliseconds period) {
    g_period = period;
}

void VoiceOccupancyPoll::resetPeriod() {
    g_period = kPeriod;
}

void VoiceOccupancyPoll::start(QObject *owner, const WpApiService &api, OpenServer openServer) {
    // Comes before the assignments: taking over from another owner halts the ticker, which clears
    // m_openServer.
    m_ticker.take(owner);
    m_api = api;
    m_openServer = std::move(openServer);
    m_ticker.run(g_period);
}

void VoiceOccupancyPoll::stop(const QObject *owner) {
    // The release bumps m_epoch first, so a late reply cannot refill the emptied store.
    if (m_ticker.release(owner))
        VoiceSidebarPresence::instance().clear();
}

QCoro::Task<> VoiceOccupancyPoll::poll() {
    if (!foreground() || !m_ticker.hasOwner() || !m_openServer)
        co_return;
    const std::optional<qint64> open = m_openServer();
    if (!open)
        co_return;
    const qint64 serverId = *open;
    // Catches a stop and restart during the wait: asked at epoch 4, answered at 5, the reply is
    // dropped even for the same server.
    const quint64 epoch = m_epoch;
    const WpApiService api = m_api;
    try {
        const WpApiService::VoiceOccupancy occupancy =
            co_await api.fetchMessengerServerVoicePresence(serverId);
        // Another server (or none) open by now: the answer is not this one's.
        if (epoch != m_epoch || !m_ticker.hasOwner() || !m_openServer || m_openServer() != serverId)
            co_return;
        VoiceSidebarPresence::instance().replaceAll(occupancy);
    } catch (...) {
        // The store keeps its content.
    }
}
