#pragma once

#include "messenger/hub/owned_ticker.h"
#include "services/wp_api_service.h"

#include <QObject>
#include <chrono>

/// The signed-in member's own presence heartbeat: every minute, while the application is in the
/// foreground, a status change without a status tells the site he is still there. One for the
/// process; the hub that shows the member's status starts it at sign-in and stops it at sign-out,
/// and it stops with that hub.
class OwnPresenceHeartbeat : public QObject {
public:
    static OwnPresenceHeartbeat &instance();

    /// (Re)starts the heartbeat for `owner` with its site client, and beats once at once in the
    /// foreground unless told that a beat has just been sent.
    void start(QObject *owner, const WpApiService &api, bool beatNow = true);
    /// Stops the heartbeat when `owner` runs it.
    void stop(const QObject *owner);
    /// The heartbeat runs for `owner`.
    bool runningFor(const QObject *owner) const { return m_ticker.runningFor(owner); }

    /// Tests: the period of heartbeats started afterwards.
    static void setPeriod(std::chrono::milliseconds period);
    static void resetPeriod();

private:
    OwnPresenceHeartbeat();
    /// One heartbeat; its answer and failure are ignored.
    void beat();

    OwnedTicker m_ticker{[this] { beat(); }};
    WpApiService m_api;
};
