#pragma once

#include <QString>

/// The path prefixes of the site's REST routes, below the origin: the one spelling shared by the
/// site client's routes, the stand-in site and the tests.
namespace SiteRoutePrefix {
/// WordPress core.
inline const QString kWp = QStringLiteral("/wp-json/wp/v2");
/// The site's routes for the application.
inline const QString kMobile = QStringLiteral("/wp-json/zentrovia/v1/mobile");
inline const QString kCommunity = QStringLiteral("/wp-json/zentrovia/v1/mobile/community");
inline const QString kMessenger = QStringLiteral("/wp-json/zentrovia/v1/messenger");
inline const QString kMember = QStringLiteral("/wp-json/zentrovia/v1/member");
/// The agenda plugin.
inline const QString kAgenda = QStringLiteral("/wp-json/zentrovia-agenda/v1");
} // namespace SiteRoutePrefix
