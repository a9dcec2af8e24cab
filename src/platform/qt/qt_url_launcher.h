#pragma once

#include "platform/url_launcher.h"

/// Opens links through QDesktopServices, which hands them to the system's default application.
class QtUrlLauncher final : public UrlLauncher {
public:
    bool launchExternal(const QUrl &url) override;
};
