/*
 * Answers questions about the site's address from one settings object, filled from the build's
 * constants, and swaps the local-development host in URLs for the configured origin. The object is
 * read again at each call that needs it, so what the testing functions store counts from the next
 * call on.
 */
#include "utils/site_origin.h"

#include "build_config.h"

#include <QUrl>

namespace SiteOrigin {
namespace {

struct Settings {
    QString origin = QString::fromUtf8(BuildConfig::siteOrigin);
    QString hostOverride = QString::fromUtf8(BuildConfig::hostOverride);
    QString localDevHost = QString::fromUtf8(BuildConfig::localDevHost);
};

Settings &settings() {
    static Settings s;
    return s;
}

} // namespace

QString origin() {
    QString text = settings().origin.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    // Text that fails strict parsing or has no scheme is kept as typed, only trimmed.
    if (url.isValid() && !url.scheme().isEmpty())
        text = url.toString();
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

std::optional<QString> hostOverride() {
    const QString host = settings().hostOverride.trimmed();
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

QMap<QString, QString> imageHeaders() {
    if (const auto host = hostOverride())
        return {{QStringLiteral("host"), *host}};
    return {};
}

QString rewriteLocalDevOrigin(const QString &url, OriginPort port) {
    const QUrl configured(settings().origin.trimmed(), QUrl::StrictMode);
    const QString devHost = settings().localDevHost;
    if (!configured.isValid() || configured.scheme().isEmpty() || configured.host().isEmpty() ||
        devHost.isEmpty())
        return url;
    QString replacement = configured.scheme() + QStringLiteral("://") + configured.host();
    const int defaultPort = configured.scheme() == QLatin1String("https") ? 443 : 80;
    // `port()` is -1 when the origin names none. With an https origin, an explicit 443 is written
    // only for `AsConfigured`, while 8443 is written in both modes.
    if (configured.port() != -1 && (port == OriginPort::AsConfigured || configured.port() != defaultPort))
        replacement += QLatin1Char(':') + QString::number(configured.port());
    QString result = url;
    result.replace(QStringLiteral("http://") + devHost, replacement);
    result.replace(QStringLiteral("https://") + devHost, replacement);
    return result;
}

QString remapMediaUrl(const QString &url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return {};
    return rewriteLocalDevOrigin(trimmed, OriginPort::OmitDefault);
}

QString remapSiteUrlForWebView(const QString &url) {
    return url.trimmed();
}

void setSettingsForTesting(const QString &origin, const QString &hostOverride, const QString &localDevHost) {
    settings() = Settings{origin, hostOverride, localDevHost};
}

void restoreSettingsForTesting() {
    // A fresh `Settings` runs the member initialisers again, which read the build's constants.
    settings() = Settings{};
}

} // namespace SiteOrigin
