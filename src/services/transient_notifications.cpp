/*
 * Keeps one text and one visible flag, set by show() and cleared by dismiss(), which the
 * single-shot timer or a caller triggers.
 */
#include "services/transient_notifications.h"

TransientNotifications &TransientNotifications::instance() {
    static TransientNotifications *notifications = new TransientNotifications;
    return *notifications;
}

TransientNotifications::TransientNotifications() {
    m_timer.setSingleShot(true);
    // A coarse timer may fire 5 % early; the notification stays its full 4 s.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kDurationMs);
    connect(&m_timer, &QTimer::timeout, this, &TransientNotifications::dismiss);
}

void TransientNotifications::show(const QString &text) {
    if (text.trimmed().isEmpty())
        return;
    m_text = text;
    m_visible = true;
    // Starting a running timer restarts it: a text shown 3 s after another stays until second 7.
    m_timer.start();
    emit changed();
}

void TransientNotifications::dismiss() {
    m_timer.stop();
    if (!m_visible)
        return;
    // Only the flag falls; text() still returns the last notification.
    m_visible = false;
    emit changed();
}
