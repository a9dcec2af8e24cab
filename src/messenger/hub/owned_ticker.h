#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

/// A periodic duty of the process run for one owner at a time (the hub that shows its result): a
/// tick in the background does nothing, the next one in the foreground works, and the owner's end
/// stops it. Nothing listens to the activity flag, so work resumes at the first tick back.
class OwnedTicker : public QObject {
public:
    /// `tick` is the work; `halted` runs at every stop (an owner's end included).
    OwnedTicker(std::function<void()> tick, std::function<void()> halted = {});

    /// Takes the ticker for `owner`, stopping what another owner ran first.
    void take(QObject *owner);
    /// Ticks every `period` from now, and (unless told not to) once at once in the foreground.
    void run(std::chrono::milliseconds period, bool tickNow = true);
    /// Stops when `owner` runs it, or when no live owner does; says whether it stopped.
    bool release(const QObject *owner);
    bool runningFor(const QObject *owner) const { return m_timer.isActive() && m_owner == owner; }
    bool hasOwner() const { return !m_owner.isNull(); }

private:
    void halt();
    void tickInForeground();

    std::function<void()> m_tick;
    std::function<void()> m_halted;
    QTimer m_timer;
    QPointer<QObject> m_owner;
    QMetaObject::Connection m_ownerGone;
};
