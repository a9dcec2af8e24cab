#include "platform/url_launcher.h"

namespace {
UrlLauncher *&installed() {
    static UrlLauncher *launcher = nullptr;
    return launcher;
}
} // namespace

UrlLauncher *UrlLauncher::instance() {
    return installed();
}

void UrlLauncher::setInstance(UrlLauncher *launcher) {
    installed() = launcher;
}

bool openExternalUrl(const QUrl &url) {
    UrlLauncher *launcher = UrlLauncher::instance();
    if (!launcher || !url.isValid() || url.isRelative())
        return false;
    return launcher->launchExternal(url);
}

bool isHttpUrl(const QUrl &url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isWebLink(const QUrl &url) {
    if (url.isValid() && url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return !url.path().isEmpty();
    return isHttpUrl(url);
}

bool openWebLink(const QUrl &url) {
    return isWebLink(url) && openExternalUrl(url);
}
