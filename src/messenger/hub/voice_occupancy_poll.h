#pragma once

#include "messenger/hub/owned_ticker.h"
#include "services/wp_api_service.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

/// Who sits in which voice channel of the open server: every 20 s, while the application is in the
/// foreground, the site's answer replaces the content of `VoiceSidebarPresence`. One for the process;
/// the hub starts it when a server opens and stops it when the server view is left, and it stops
/// with that hub (the store then keeps its content).
class VoiceOccupancyPoll : public QObject {
public:
    /// The server open at the moment of asking, if any.
    using OpenServer = std::function<std::optional<qint64>()>;

    static VoiceOccupancyPoll &instance();

    /// (Re)starts the poll for `owner` and polls at once in the foreground. Each poll asks about the
    /// server `openServer` names then; a reply for a server no longer open is dropped.
    void start(QObject *owner, const WpApiService &api, OpenServer openServer);
    /// Stops the poll when `owner` runs it (or none does), drops the replies under way and empties the
    /// occupancy store.
    void stop(const QObject *owner);
    /// The poll runs for `owner`.
    bool runningFor(const QObject *owner) const { return m_ticker.runningFor(owner); }

    /// Tests: the period of polls started afterwards.
    static void setPeriod(std::chrono::milliseconds period);
    static void resetPeriod();

private:
    VoiceOccupancyPoll();
    QCoro::Task<> poll();

    /// A stop, the owner's end included, leaves the store as it is.
    OwnedTicker m_ticker{[this] { poll(); },
                         [this] {
                             m_openServer = nullptr;
                             ++m_epoch;
                         }};
    WpApiService m_api;
    OpenServer m_openServer;
    quint64 m_epoch = 0; ///< bumped by every stop: replies asked for before are dropped
};
