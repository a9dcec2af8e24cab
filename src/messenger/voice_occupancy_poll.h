#pragma once

#include "services/wp_api_service.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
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
    bool runningFor(const QObject *owner) const;

    /// Tests: the period of polls started afterwards.
    static void setPeriod(std::chrono::milliseconds period);
    static void resetPeriod();

private:
    VoiceOccupancyPoll();
    /// Stops without touching the store.
    void halt();
    QCoro::Task<> poll();

    QTimer m_timer;
    QPointer<QObject> m_owner;
    QMetaObject::Connection m_ownerGone;
    WpApiService m_api;
    OpenServer m_openServer;
    quint64 m_epoch = 0; ///< bumped by every stop: replies asked for before are dropped
};
