#include "services/app_update_service.h"

#include "build_config.h"
#include "platform/application_exit.h"
#include "platform/code_signature.h"
#include "platform/preferences.h"
#include "platform/process_launcher.h"
#include "platform/url_launcher.h"
#include "services/app_update_service_testing.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "utils/transfer_limits.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <memory>

namespace {

const QString kLastCheckKey = QStringLiteral("zvr_update_last_check_ms");
const QString kSkipBuildKey = QStringLiteral("zvr_update_skip_build");
const QString kStaticManifestPath = QStringLiteral("/wp-content/uploads/zentrovia-messenger/update.json");
constexpr qint64 kLaunchCheckIntervalMs = 3'600'000;

/// The file system's reason (English, with the path) goes to the log, not to the member.
AppError installerWriteError(const QFile &file) {
    qWarning().noquote() << "installer" << file.fileName() << "not written:" << file.errorString();
    return AppError(QStringLiteral("Écriture de l’installateur impossible."));
}

void debugLine(const QString &line) {
    qDebug().noquote() << line;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An update entry that an installer can be fetched for: a non-blank version and setup URL.
bool namesVersionAndSetup(const QJsonObject &update) {
    return !Json::text(update.value(QStringLiteral("version"))).trimmed().isEmpty() &&
           !Json::text(update.value(QStringLiteral("setup_url"))).trimmed().isEmpty();
}

// The thumbprints of the build setting: lower-case hex, ":" and blanks dropped, ";" between them.
QStringList pinnedThumbprints(const QString &setting) {
    QStringList thumbprints;
    for (QString entry : setting.split(QLatin1Char(';'))) {
        entry.remove(QLatin1Char(':'));
        entry.remove(QRegularExpression(QStringLiteral("\\s")));
        if (!entry.isEmpty())
            thumbprints.append(entry.toLower());
    }
    return thumbprints;
}

// Sets a flag for the life of a scope, also when the scope ends by a failure.
class FlagScope {
public:
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

// The static manifest's body: the charset that the content type names, UTF-8 for application/json
// without one, Latin-1 otherwise (also for a charset that is not known here).
QString decodeManifestBody(const QByteArray &body, const QByteArray &contentType) {
    const QList<QByteArray> params = contentType.split(';');
    const QByteArray mimeType = params.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray param = params.at(i).trimmed();
        if (param.toLower().startsWith("charset=")) {
            charset = param.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        return QString::fromLatin1(body);
    }
    if (mimeType == "application/json")
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

// GETs `url` on a client of its own and writes the body to `file` as it arrives, so that the
// installer is never held in memory. `onChunk` runs after each chunk with the bytes received so far
// and the expected size (0 when the reply gives no length). More than `maxBytes` fails the download
// however the body arrives: announced, in pieces, or whole with the reply's end.
QCoro::Task<> streamToFile(QUrl url, QFile &file, qint64 maxBytes,
                           std::function<void(qint64, qint64)> onChunk) {
    const AppError tooLarge(QStringLiteral("Installateur trop volumineux."));
    std::optional<AppError> failure;
    bool statusJudged = false;
    qint64 expected = 0;
    qint64 received = 0;

    QNetworkAccessManager client;
    // Redirects are followed, but never from https down to plain http.
    client.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    // An inactivity limit, not a total one: a slow download of a large installer still completes.
    request.setTransferTimeout(static_cast<int>(TransferLimits::idle().count()));
    std::unique_ptr<QNetworkReply> reply(client.get(request));

    // The status is judged once, at the first data or, for a reply without a body, at its end.
    const auto statusAccepted = [&]() -> bool {
        if (failure)
            return false;
        if (statusJudged)
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        statusJudged = true;
        if (status.toInt() < 200 || status.toInt() > 299) {
            failure = AppError(QStringLiteral("Téléchargement impossible (%1).").arg(status.toInt()));
            return false;
        }
        expected = std::max<qint64>(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        if (expected > maxBytes) {
            failure = tooLarge;
            reply->abort();
            return false;
        }
        return true;
    };
    const auto drain = [&] {
        if (!statusAccepted()) {
            // An error page is read and dropped: Qt reports the status as an error of its own at the
            // end, and aborting before that makes it report twice.
            reply->readAll();
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (received + chunk.size() > maxBytes) {
            failure = tooLarge;
            reply->abort();
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            failure = installerWriteError(file);
            reply->abort();
            return;
        }
        received += chunk.size();
        onChunk(received, expected);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);

    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    if (reply->bytesAvailable() > 0)
        drain();
    statusAccepted();
    if (failure)
        throw *failure;
    // Nothing here aborts the download but a failed write, which set its failure: a cancelled
    // transfer is Qt's transfer time-out.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw AppError(TransferLimits::idleMessage(), AppError::Kind::Transport);
    if (!statusJudged || reply->error() != QNetworkReply::NoError) {
        // Qt's words name its internals, in English: the log keeps them.
        qWarning().noquote() << "installer download failed:" << reply->errorString();
        throw AppError(QStringLiteral("Téléchargement de la mise à jour interrompu."),
                       AppError::Kind::Transport);
    }
}

} // namespace

// ---- AppUpdateInfo -----------------------------------------------------------------------------

QString AppUpdateInfo::remoteLabel() const {
    return QStringLiteral("v") + version + QLatin1Char('+') + QString::number(build);
}

QString AppUpdateInfo::localLabel() const {
    return QStringLiteral("v") + localVersion + QLatin1Char('+') + QString::number(localBuild);
}

AppUpdateEnvironment AppUpdateEnvironment::fromBuild() {
    AppUpdateEnvironment env;
    env.localVersion = QString::fromUtf8(BuildConfig::appVersion);
    env.localBuild = QString::number(BuildConfig::buildNumber);
    env.manifestOrigin =
        manifestOriginFor(QString::fromUtf8(BuildConfig::updateManifestOrigin), WpApiService::origin());
    env.expectedSigner = QString::fromUtf8(BuildConfig::updateSigner);
    env.expectedSignerSha256 = QString::fromUtf8(BuildConfig::updateSignerSha256);
    env.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The installer is a signed Windows program: on any other system it can never be started.
#ifdef Q_OS_WIN
    env.canInstall = true;
#endif
    env.downloadPage = env.manifestOrigin;
    return env;
}

QString AppUpdateEnvironment::manifestOriginFor(const QString &configured, const QString &siteOrigin) {
    const QString named = configured.trimmed();
    return named.isEmpty() ? siteOrigin : named;
}

// ---- AppUpdateService --------------------------------------------------------------------------

AppUpdateService::AppUpdateService() : m_env(AppUpdateEnvironment::fromBuild()) {}

AppUpdateService *AppUpdateService::instance() {
    // Never destroyed: checks may still be suspended when the application leaves.
    static AppUpdateService *service = new AppUpdateService();
    return service;
}

QVariant AppUpdateService::pendingValue() const {
    if (!m_pending)
        return {};
    return QVariant::fromValue(*m_pending);
}

void AppUpdateService::startCheckOnLaunch(QObject *context) {
    // Nothing in the check throws once the build's version is known; the wrapper swallows the rest
    // so that a detached task never ends in an unhandled failure.
    [](QPointer<QObject> ctx) -> QCoro::Task<> {
        try {
            co_await AppUpdateService::instance()->checkOnLaunch(ctx);
        } catch (const std::exception &) {
        }
    }(context);
}

void AppUpdateService::startCheckAndPrompt(QObject *context) {
    [](QPointer<QObject> ctx) -> QCoro::Task<> {
        try {
            co_await AppUpdateService::instance()->checkAndPrompt(ctx);
        } catch (const std::exception &) {
        }
    }(context);
}

QCoro::Task<> AppUpdateService::checkOnLaunch(QPointer<QObject> context) {
    if (m_busy)
        co_return;
    const FlagScope busy(m_busy);

    const qint64 lastCheck = Preferences::instance().integer(kLastCheckKey).value_or(0);
    const qint64 now = m_env.clock();
    if (!m_pending || now >= lastCheck + kLaunchCheckIntervalMs) {
        Preferences::instance().setInteger(kLastCheckKey, now);
        co_await probe();
    }
    if (!context || !m_pending)
        co_return;
    const AppUpdateInfo info = *m_pending;
    if (!info.force && Preferences::instance().integer(kSkipBuildKey).value_or(0) == info.build)
        co_return;
    co_await showUpdateDialog(context, info);
}

QCoro::Task<> AppUpdateService::checkAndPrompt(QPointer<QObject> context) {
    // One update at a time: a second request while a probe, the dialog or a download runs would
    // offer the same update twice and write the same installer file from two downloads.
    if (m_dialogOpen || m_busy)
        co_return;
    const FlagScope busy(m_busy);

    const std::optional<AppUpdateInfo> info = co_await probe();
    if (!context)
        co_return;
    if (!info) {
        emit notificationRequested(
            tr("Vous êtes à jour (v%1+%2).").arg(m_env.localVersion, m_env.localBuild));
        co_return;
    }
    co_await showUpdateDialog(context, *info);
}

qint64 AppUpdateService::installedBuild() const {
    return WpApiService::jsonInt(QJsonValue(m_env.localBuild));
}

QCoro::Task<std::optional<AppUpdateInfo>> AppUpdateService::probe() {
    emit changed();
    const QString localVersion = m_env.localVersion;
    const qint64 localBuild = installedBuild();

    const std::optional<QJsonObject> manifest = co_await fetchRemote();
    if (!manifest) {
        debugLine(
            QStringLiteral("[AppUpdate] probe: no remote (local v%1+%2)").arg(localVersion).arg(localBuild));
        emit changed();
        // A copy: QCoro moves from an lvalue handed to co_return.
        co_return std::optional<AppUpdateInfo>(m_pending);
    }

    const QJsonObject update = asStringKeyedMap(manifest->value(QStringLiteral("update")));
    const QString remoteVersion = Json::text(update.value(QStringLiteral("version"))).trimmed();
    qint64 remoteBuild = readBuild(update.value(QStringLiteral("build")));
    if (remoteBuild < 1 && !remoteVersion.isEmpty())
        remoteBuild = WpApiService::jsonInt(QJsonValue(remoteVersion.split(QLatin1Char('.')).last()));
    const QString setupUrl = Json::text(update.value(QStringLiteral("setup_url"))).trimmed();
    const QString notes = Json::text(update.value(QStringLiteral("notes"))).trimmed();
    const bool force = Json::isTrue(update.value(QStringLiteral("force")));
    const bool available = Json::isTrue(manifest->value(QStringLiteral("available")));

    const bool usable = !setupUrl.isEmpty() && !remoteVersion.isEmpty();
    const bool newer = usable && isNewer(localBuild, localVersion, remoteBuild, remoteVersion);
    debugLine(QStringLiteral("[AppUpdate] probe local=v%1+%2 remote=v%3+%4 available=%5 newer=%6 setup=%7")
                  .arg(localVersion)
                  .arg(localBuild)
                  .arg(remoteVersion)
                  .arg(remoteBuild)
                  .arg(boolText(available), boolText(newer), boolText(!setupUrl.isEmpty())));

    if (usable && newer) {
        const AppUpdateInfo info{remoteVersion, remoteBuild,  setupUrl,  notes,
                                 force,         localVersion, localBuild};
        setPending(info);
        emit changed();
        co_return info;
    }
    setPending(std::nullopt);
    emit changed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>> AppUpdateService::fetchRemote() {
    try {
        const QJsonObject manifest = co_await m_api.fetchAppUpdateManifest();
        if (manifestLooksUsable(manifest))
            co_return manifest;
        debugLine(QStringLiteral("[AppUpdate] API manifest empty/unavailable — trying update.json"));
    } catch (const std::exception &error) {
        debugLine(QStringLiteral("[AppUpdate] API fetch failed: ") + errorDisplay(error));
    }
    co_return co_await fetchDirectUpdateJson();
}

QCoro::Task<std::optional<QJsonObject>> AppUpdateService::fetchDirectUpdateJson() {
    QString origin = m_env.manifestOrigin.trimmed();
    if (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    try {
        const HttpReply reply =
            co_await WpApiService::fetchPublicFile(QUrl(origin + kStaticManifestPath), m_env.manifestTimeout);
        if (reply.status < 200 || reply.status > 299) {
            debugLine(QStringLiteral("[AppUpdate] update.json HTTP %1").arg(reply.status));
            co_return std::nullopt;
        }
        const QString text = decodeManifestBody(reply.body, reply.header("content-type"));
        const QJsonObject update = asStringKeyedMap(Json::decode(text.toUtf8()));
        if (namesVersionAndSetup(update)) {
            co_return QJsonObject{{QStringLiteral("available"), true}, {QStringLiteral("update"), update}};
        }
        debugLine(QStringLiteral("[AppUpdate] update.json incomplete"));
        co_return std::nullopt;
    } catch (const std::exception &error) {
        debugLine(QStringLiteral("[AppUpdate] update.json fetch failed: ") + errorDisplay(error));
        co_return std::nullopt;
    }
}

bool AppUpdateService::manifestLooksUsable(const QJsonObject &manifest) {
    if (Json::isTrue(manifest.value(QStringLiteral("available"))))
        return true;
    return namesVersionAndSetup(asStringKeyedMap(manifest.value(QStringLiteral("update"))));
}

bool AppUpdateService::isNewer(qint64 localBuild, const QString &localVersion, qint64 remoteBuild,
                               const QString &remoteVersion) {
    if (localBuild >= 1 && remoteBuild >= 1)
        return localBuild < remoteBuild;
    return compareSemver(remoteVersion, localVersion) > 0;
}

int AppUpdateService::compareSemver(const QString &a, const QString &b) {
    const auto parts = [](const QString &version) {
        QList<qint64> numbers;
        const QString core = version.section(QLatin1Char('+'), 0, 0).trimmed();
        for (const QString &part : core.split(QLatin1Char('.'))) {
            QString digits;
            for (const QChar c : part) {
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    digits += c;
            }
            bool ok = false;
            const qint64 number = digits.toLongLong(&ok);
            numbers.append(ok ? number : 0);
        }
        return numbers;
    };
    const QList<qint64> left = parts(a);
    const QList<qint64> right = parts(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

qint64 AppUpdateService::readBuild(const QJsonValue &value) {
    return WpApiService::jsonInt(value);
}

QJsonObject AppUpdateService::asStringKeyedMap(const QJsonValue &value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

void AppUpdateService::setPending(std::optional<AppUpdateInfo> info) {
    const bool presenceChanged = m_pending.has_value() != info.has_value();
    const bool buildChanged = m_pending && info && m_pending->build != info->build;
    m_pending = std::move(info);
    if (presenceChanged || buildChanged)
        emit changed();
}

void AppUpdateService::presentDialog(AppUpdateDialogState *dialog) {
    if (m_dialog && m_dialog != dialog)
        m_dialog->deleteLater();
    m_dialog = dialog;
    emit dialogChanged();
}

void AppUpdateService::closeDialog(AppUpdateDialogState *dialog) {
    if (!dialog)
        return;
    if (m_dialog == dialog) {
        m_dialog = nullptr;
        emit dialogChanged();
    }
    dialog->deleteLater();
}

QCoro::Task<> AppUpdateService::showUpdateDialog(QPointer<QObject> context, AppUpdateInfo info) {
    AppUpdateDialogState::Choice choice = AppUpdateDialogState::Choice::None;
    {
        const FlagScope open(m_dialogOpen);
        QPointer<AppUpdateDialogState> dialog = AppUpdateDialogState::offer(
            info.localLabel(), info.remoteLabel(), info.notes, info.force, this, m_env.canInstall);
        presentDialog(dialog);
        co_await qCoro(dialog.data(), &AppUpdateDialogState::chosen);
        if (dialog)
            choice = dialog->choice();
        if (choice == AppUpdateDialogState::Choice::Later)
            Preferences::instance().setInteger(kSkipBuildKey, info.build);
        closeDialog(dialog);
    }
    if (choice != AppUpdateDialogState::Choice::Update || !context)
        co_return;
    if (m_env.canInstall) {
        co_await downloadAndInstall(context, info.setupUrl, info.version);
    } else if (!openWebLink(QUrl(m_env.downloadPage, QUrl::StrictMode))) {
        emit notificationRequested(tr("Impossible d’ouvrir la page de téléchargement."));
    }
}

QString AppUpdateService::installerPath(const QString &version) const {
    QString safeVersion;
    for (const QChar c : version) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            safeVersion += c;
    }
    const QString directory = m_env.downloadDirectory.isEmpty() ? QDir::tempPath() : m_env.downloadDirectory;
    return QDir(directory).filePath(QStringLiteral("ZentroviaMessenger-Setup-v") + safeVersion +
                                    QStringLiteral(".exe"));
}

bool AppUpdateService::acceptsInstallerUrl(const QUrl &url) const {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (m_env.plainHttpInstallerOrigin.isEmpty() || url.scheme() != QLatin1String("http"))
        return false;
    const QUrl allowed(m_env.plainHttpInstallerOrigin);
    return url.host() == allowed.host() && url.port(80) == allowed.port(80);
}

QCoro::Task<> AppUpdateService::downloadAndInstall(QPointer<QObject> context, QString setupUrl,
                                                   QString version) {
    QPointer<AppUpdateDialogState> dialog = AppUpdateDialogState::download(this);
    presentDialog(dialog);
    // Holds the verified installer open so that nothing can replace it before it is started.
    std::shared_ptr<void> verifiedFile;
    try {
        const QUrl url(setupUrl, QUrl::StrictMode);
        if (!acceptsInstallerUrl(url))
            throw AppError(
                QStringLiteral("Adresse de l’installateur refusée : une adresse https est requise."));

        const QString path = installerPath(version);
        if (QFile::exists(path))
            QFile::remove(path);
        {
            QFile file(path);
            // NewOnly: a file or a link put in its place meanwhile (the folder may be the shared
            // temporary one) is never written through.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                throw installerWriteError(file);
            // A named function, not a temporary in the co_await expression: GCC 12 destroys such
            // temporaries twice.
            const std::function<void(qint64, qint64)> onChunk = [dialog](qint64 received, qint64 expected) {
                if (!dialog)
                    return;
                if (expected < 1)
                    dialog->setProgress(std::nullopt);
                else
                    dialog->setProgress(static_cast<double>(received) / static_cast<double>(expected));
            };
            co_await streamToFile(url, file, m_env.maxInstallerBytes, onChunk);
            if (!file.flush())
                throw installerWriteError(file);
            file.close();
        }

        CodeSignatureCheck check = co_await CodeSignatureVerifier::instance().verify(path);
        verifiedFile = std::move(check.hold);
        if (!check.valid) {
            throw AppError(check.error.isEmpty() ? QStringLiteral("Signature de l’installateur invalide.")
                                                 : check.error);
        }
        // Any valid signature is not enough: only the publisher's own certificate may start, known
        // by its thumbprint (anyone a CA trusts can get a certificate in the publisher's name).
        const QStringList pinned = pinnedThumbprints(m_env.expectedSignerSha256);
        if (pinned.isEmpty())
            throw AppError(
                QStringLiteral("Aucun certificat d’éditeur n’est configuré pour les mises à jour."));
        if (!pinned.contains(check.signerSha256.toLower())) {
            throw AppError(QStringLiteral("Installateur signé par «\u00A0%1\u00A0» : ce n’est pas le "
                                          "certificat de «\u00A0%2\u00A0».")
                               .arg(check.signer.trimmed(), m_env.expectedSigner.trimmed()));
        }

        closeDialog(dialog);
        if (!ProcessLauncher::instance().startDetached(path, QFileInfo(path).absolutePath()))
            throw AppError(QStringLiteral("Impossible de lancer l’installateur."));
        co_await QCoro::sleepFor(m_env.exitDelay);
        ApplicationExit::instance().exit(0);
    } catch (const std::exception &error) {
        // The progress dialog cannot be dismissed by the member, so it goes even when the view that
        // asked for the update has gone.
        closeDialog(dialog);
        if (context)
            emit notificationRequested(tr("Mise à jour échouée : ") + errorDisplay(error));
    }
}

// ---- test hooks --------------------------------------------------------------------------------

void AppUpdateServiceTesting::reset() {
    AppUpdateService *service = AppUpdateService::instance();
    service->m_env = AppUpdateEnvironment::fromBuild();
    service->m_pending.reset();
    service->m_dialogOpen = false;
    service->m_busy = false;
    service->closeDialog(service->m_dialog);
}
