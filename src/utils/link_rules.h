#pragma once

#include <QString>
#include <QUrl>

/// Which addresses from the site or from members the client may load or hand to the system.
namespace LinkRules {

/// True for an absolute http or https URL with a host.
bool isWebUrl(const QUrl &url);
/// The trimmed text when it is an absolute http or https URL with a host, else an empty text: a
/// `data:`, `file:`, `qrc:`, `javascript:` or relative address loads no image.
QString webImageAddress(const QString &text);
/// True for what may go to the system's URL launcher: an http or https URL with a host, or a mailto
/// URL with an address.
bool isOpenableLink(const QUrl &url);
/// The trimmed text parsed as a link when `isOpenableLink` accepts it, else an empty URL.
QUrl openableLink(const QString &text);

} // namespace LinkRules
