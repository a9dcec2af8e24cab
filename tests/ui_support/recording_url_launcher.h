#pragma once

#include "platform/url_launcher.h"

#include <QList>

/// A URL launcher that records the links handed to it and accepts them or not.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    QList<QUrl> launched;
    bool accept = true;
    bool launchExternal(const QUrl &url) override {
        launched.append(url);
        return accept;
    }
};
