#pragma once

#include "utils/transfer_limits.h"

#include "services/app_update_dialog_state.h"
#include "services/wp_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

/// A newer version of the application found in the site's update manifest.
struct AppUpdateInfo {
    Q_GADGET
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(qint64 build MEMBER build CONSTANT)
    Q_PROPERTY(QString setupUrl MEMBER setupUrl CONSTANT)
    Q_PROPERTY(QString notes MEMBER notes CONSTANT)
    Q_PROPERTY(bool force MEMBER force CONSTANT)
    Q_PROPERTY(QString localVersion MEMBER localVersion CONSTANT)
    Q_PROPERTY(qint64 localBuild MEMBER localBuild CONSTANT)
    Q_PROPERTY(QString remoteLabel READ remoteLabel CONSTANT)
    Q_PROPERTY(QString localLabel READ localLabel CONSTANT)

public:
    QString version;      ///< the remote version, trimmed
    qint64 build = 0;     ///< the remote build number
    QString setupUrl;     ///< the installer's URL, trimmed
    QString notes;        ///< release notes, trimmed, possibly empty
    bool force = false;   ///< the update is required
    QString localVersion; ///< the installed version
    qint64 localBuild = 0;

    /// "v" + version + "+" + build, for instance v1.4.2+57.
    QString remoteLabel() const;
    /// The same for the installed version and build.
    QString localLabel() const;

    bool operator==(const AppUpdateInfo &) const = default;
};

/// What the service takes from the build and the platform; tests replace parts of it.
struct AppUpdateEnvironment {
    QString localVersion;   ///< the running application's version
    QString localBuild;     ///< its build number as text (read as an integer, 0 when it is not one)
    QString manifestOrigin; ///< the origin of the static manifest
    QString expectedSigner; ///< the publisher's name, for the refusal of anyone else's installer
    /// SHA-256 thumbprints (hex, ":" and blanks ignored, several separated by ";") of the certificates
    /// an installer may be signed with; empty: none is accepted.
    QString expectedSignerSha256;
    QString downloadDirectory;                        ///< where installers go; empty: the temporary directory
    std::chrono::milliseconds manifestTimeout{12000}; ///< of the static manifest's request
    std::chrono::milliseconds exitDelay{600};         ///< between starting the installer and leaving
    std::function<qint64()> clock;                    ///< milliseconds since the epoch
    QString plainHttpInstallerOrigin; ///< test hook: an http origin whose installers are accepted
    /// An installer larger than this fails its download, however its body arrives.
    qint64 maxInstallerBytes = TransferLimits::kMaxInstallerBytes;
    /// The downloaded installer can run here (Windows); elsewhere the offer leads to `downloadPage`.
    bool canInstall = false;
    QString downloadPage; ///< the site's page where the member downloads the application himself

    /// The values of this build: version, build number, manifest origin, signer, system clock, whether
    /// an installer can run on this system and the site's download page.
    static AppUpdateEnvironment fromBuild();
    /// The static manifest's origin: the one the build names, or the site's own origin when it names
    /// none.
    static QString manifestOriginFor(const QString &configured, const QString &siteOrigin);
};

/// Keeps the application up to date: compares the installed version with the site's update manifest,
/// offers or enforces the update, downloads the installer with its progress, checks its signature,
/// starts it and leaves the application. One process-wide instance; it notifies `changed` at the
/// start and end of every probe and whenever the pending update appears, goes or changes build.
///
/// Dialogs and notifications are not drawn here: `dialog` holds the state of the dialog on screen (none
/// when there is none) and `notificationRequested` carries each transient notification's text. The
/// views that ask for a check pass themselves as context; a context that has been destroyed is no
/// longer shown anything.
class AppUpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant pending READ pendingValue NOTIFY changed)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    Q_PROPERTY(AppUpdateDialogState *dialog READ dialog NOTIFY dialogChanged)

public:
    /// The process-wide service, created on first use and never destroyed (QML must not own it).
    static AppUpdateService *instance();

    /// The newer version found by the last probe that read a manifest, or none.
    const std::optional<AppUpdateInfo> &pending() const { return m_pending; }
    /// `pending` for QML: an AppUpdateInfo, or an invalid value when none.
    QVariant pendingValue() const;
    bool hasPending() const { return m_pending.has_value(); }
    /// The dialog on screen, or nullptr.
    AppUpdateDialogState *dialog() const { return m_dialog; }

    /// The launch check: probes (at most once an hour while an update is pending) and offers the
    /// update unless the member put this optional build off.
    QCoro::Task<> checkOnLaunch(QPointer<QObject> context);
    /// The manual check: probes and offers the update, or tells that the application is up to date.
    /// Does nothing while another check, its dialog or a download is under way.
    QCoro::Task<> checkAndPrompt(QPointer<QObject> context);
    /// checkOnLaunch started from a view, without waiting for it.
    Q_INVOKABLE void startCheckOnLaunch(QObject *context);
    /// checkAndPrompt started from a view (the title bar's badge, the profile page), without waiting.
    Q_INVOKABLE void startCheckAndPrompt(QObject *context);

    /// Reads the manifest and yields the pending update (the earlier one when no manifest could be read).
    QCoro::Task<std::optional<AppUpdateInfo>> probe();
    /// The site's manifest, else the static manifest file; none when neither is usable. Never fails.
    QCoro::Task<std::optional<QJsonObject>> fetchRemote();
    /// Whether the remote build and version are newer than the installed ones: the builds decide when
    /// both are at least 1, else the versions.
    static bool isNewer(qint64 localBuild, const QString &localVersion, qint64 remoteBuild,
                        const QString &remoteVersion);

signals:
    /// The change notifier: the title bar rebuilds its badge on it.
    void changed();
    void dialogChanged();
    /// A transient notification for the member (4 s), in French.
    void notificationRequested(const QString &message);

private:
    friend struct AppUpdateServiceTesting;

    AppUpdateService();

    QCoro::Task<> showUpdateDialog(QPointer<QObject> context, AppUpdateInfo info);
    QCoro::Task<> downloadAndInstall(QPointer<QObject> context, QString setupUrl, QString version);
    void setPending(std::optional<AppUpdateInfo> info);
    static int compareSemver(const QString &a, const QString &b);
    static qint64 readBuild(const QJsonValue &value);
    static QJsonObject asStringKeyedMap(const QJsonValue &value);
    QCoro::Task<std::optional<QJsonObject>> fetchDirectUpdateJson();
    static bool manifestLooksUsable(const QJsonObject &manifest);

    qint64 installedBuild() const;
    QString installerPath(const QString &version) const;
    bool acceptsInstallerUrl(const QUrl &url) const;
    void presentDialog(AppUpdateDialogState *dialog);
    void closeDialog(AppUpdateDialogState *dialog);

    AppUpdateEnvironment m_env;
    WpApiService m_api;
    bool m_dialogOpen = false;
    /// A check, its dialog or its download is under way: nothing else may start one.
    bool m_busy = false;
    std::optional<AppUpdateInfo> m_pending;
    QPointer<AppUpdateDialogState> m_dialog;
};
