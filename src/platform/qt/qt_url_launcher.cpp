/*
 * Passes the link to Qt and returns whether that succeeded.
 */
#include "platform/qt/qt_url_launcher.h"

#include <QDesktopServices>

bool QtUrlLauncher::launchExternal(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}
