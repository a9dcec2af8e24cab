#pragma once

/// Sends the transient notifications that process-wide services ask for (the update service's
/// "up to date" and failures) to the window's notification host. Call once per process.
void routeServiceNotifications();
