/*
 * Drives a callback from a QTimer on behalf of one owner. A caller uses take(), then run();
 * release(), a change of owner and the owner's destruction end in halt(), which stops the timer
 * and reports it.
 */
#include "messenger/hub/owned_ticker.h"

#include "services/app_activity.h"

OwnedTicker::OwnedTicker(std::function<void()> tick, std::function<void()> halted)
    : m_tick(std::move(tick)), m_halted(std::move(halted)) {
    connect(&m_timer, &QTimer::timeout, this, &OwnedTicker::tickInForeground);
}

void OwnedTicker::take(QObject *owner) {
    // The same owner goes on without a halt; run() then restarts the period.
    if (m_owner == owner)
        return;
    halt();
    m_owner = owner;
    m_ownerGone = connect(owner, &QObject::destroyed, this, &OwnedTicker::halt);
}

void OwnedTicker::run(std::chrono::milliseconds period, bool tickNow) {
    m_timer.start(period);
    if (tickNow)
        tickInForeground();
}

bool OwnedTicker::release(const QObject *owner) {
    // A destroyed owner's pointer is already cleared: only a live other owner keeps it running.
    if (m_owner && m_owner != owner)
        return false;
    halt();
    return true;
}

void OwnedTicker::halt() {
    // Otherwise the former owner's destruction would later halt the next owner's run.
    QObject::disconnect(m_ownerGone);
    m_owner.clear();
    m_timer.stop();
    if (m_halted)
        m_halted();
}

void OwnedTicker::tickInForeground() {
    if (AppActivity::instance().foreground())
        m_tick();
}
