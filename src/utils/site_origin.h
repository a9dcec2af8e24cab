#pragma once

#include <QMap>
#include <QString>
#include <optional>

/// The site's address as the client is built for it: its origin, the optional host override, and the
/// rewrite of the site's local-development origin in the media URLs it sends. Fixed for the run.
namespace SiteOrigin {

/// The site origin: the setting trimmed, in its printed URI form when it parses, one trailing "/" cut.
QString origin();
/// The host header sent in place of the origin's host, or nothing.
std::optional<QString> hostOverride();
/// Request headers for a network image of the site: {host: override} when one is set.
QMap<QString, QString> imageHeaders();

/// Which port the rewritten origin names: none when it is the scheme's default (media URLs), or
/// whatever the configured origin names (content records).
enum class OriginPort { OmitDefault, AsConfigured };
/// Replaces, anywhere in the URL, "http://" then "https://" followed by the local-development host
/// with the configured origin (scheme, "://", host, port as asked). No trimming; the URL comes back
/// unchanged when the configured origin does not parse.
QString rewriteLocalDevOrigin(const QString &url, OriginPort port);
/// Trims a media URL and rewrites the local-development origin to the configured origin.
QString remapMediaUrl(const QString &url);
/// Trims a site URL for the web view; nothing else changes.
QString remapSiteUrlForWebView(const QString &url);

/// Tests: other settings for the rest of the process, until restored to the built ones.
void setSettingsForTesting(const QString &origin, const QString &hostOverride, const QString &localDevHost);
void restoreSettingsForTesting();

} // namespace SiteOrigin
