/*
 * Keeps one foreground flag for the process and signals real changes only.
 */
#include "services/app_activity.h"

AppActivity &AppActivity::instance() {
    // Never deleted, so it remains usable during static destruction.
    static AppActivity *activity = new AppActivity;
    return *activity;
}

void AppActivity::setForeground(bool foreground) {
    if (foreground == m_foreground)
        return;
    // Stored before the signal, so listeners that call foreground() see the new value.
    m_foreground = foreground;
    emit foregroundChanged(foreground);
}
