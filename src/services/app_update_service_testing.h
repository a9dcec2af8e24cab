#pragma once

#include "services/app_update_service.h"

/// Test-only access to the update service's settings, state and private steps.
struct AppUpdateServiceTesting {
    static AppUpdateEnvironment &environment() { return AppUpdateService::instance()->m_env; }
    /// Back to the state at process start (no pending update, nothing under way) with the build's
    /// environment.
    static void reset();

    static int compareSemver(const QString &a, const QString &b) {
        return AppUpdateService::compareSemver(a, b);
    }
    static qint64 readBuild(const QJsonValue &value) { return AppUpdateService::readBuild(value); }
    static bool manifestLooksUsable(const QJsonObject &manifest) {
        return AppUpdateService::manifestLooksUsable(manifest);
    }
    static QCoro::Task<std::optional<QJsonObject>> fetchDirectUpdateJson() {
        return AppUpdateService::instance()->fetchDirectUpdateJson();
    }
    static void setPending(std::optional<AppUpdateInfo> info) {
        AppUpdateService::instance()->setPending(std::move(info));
    }
    /// Puts a dialog state on screen as the service would.
    static void presentDialog(AppUpdateDialogState *dialog) {
        AppUpdateService::instance()->presentDialog(dialog);
    }
    static QString installerPath(const QString &version) {
        return AppUpdateService::instance()->installerPath(version);
    }
};
