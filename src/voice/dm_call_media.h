#pragma once

#include "services/wp_api_service.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

/// The audio of one-to-one calls as the call controller drives it: a voice room joined in call mode.
/// The voice-room engine provides it; the controller makes one per call through the installed factory
/// and disposes it when the call ends.
class DmCallMedia : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The room of call `dmCallId()` is joined.
    virtual bool joined() const = 0;
    /// The call whose room is joined or being joined; 0 for none.
    virtual qint64 dmCallId() const = 0;
    virtual bool muted() const = 0;

    /// Joins the room of call `callId`; completes when the audio is up and fails with the site's or the
    /// audio's error (after leaving the room silently).
    virtual QCoro::Task<> joinDmCall(qint64 callId) = 0;
    /// Leaves the room without a notification; never fails.
    virtual QCoro::Task<> leave() = 0;
    virtual QCoro::Task<> setMuted(bool muted) = 0;
    /// Ends everything under way; the object may be deleted at once.
    virtual void dispose() = 0;

    using Factory = std::function<std::unique_ptr<DmCallMedia>(const WpApiService &api)>;

signals:
    /// After every change of the room's state (joined, muted, peers, levels).
    void changed();
};
