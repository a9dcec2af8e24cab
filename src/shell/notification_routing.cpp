/*
 * Connects the update service's notification requests to the notification host; the static flag
 * stops a repeated call from showing each one twice.
 */
#include "shell/notification_routing.h"

#include "services/app_update_service.h"
#include "services/transient_notifications.h"

void routeServiceNotifications() {
    static bool routed = false;
    if (routed)
        return;
    routed = true;
    QObject::connect(AppUpdateService::instance(), &AppUpdateService::notificationRequested,
                     &TransientNotifications::instance(), &TransientNotifications::show);
}
