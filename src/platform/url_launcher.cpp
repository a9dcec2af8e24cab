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
    // Whoever calls, a mail link reaches the mail client with its harmless fields only.
    return launcher->launchExternal(LinkRules::withSafeMailFields(url));
}

bool openWebLink(const QUrl &url) {
    const QUrl link = LinkRules::openableLink(url);
    return !link.isEmpty() && openExternalUrl(link);
}
