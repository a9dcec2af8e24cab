#include "platform/url_launcher.h"

#include "utils/link_rules.h"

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

bool openWebLink(const QUrl &url) {
    return LinkRules::isOpenableLink(url) && openExternalUrl(url);
}
