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
/// A mailto URL with only its `to`, `cc`, `subject` and `body` fields: the others (`attach`, `bcc`,
/// headers of the mail client's own) would let a link attach a file of the member's or send a copy
/// elsewhere. Any other URL comes back unchanged.
QUrl withSafeMailFields(const QUrl &url);
/// The link as it may go to the system: `withSafeMailFields` of it when `isOpenableLink` accepts
/// it, else an empty URL.
QUrl openableLink(const QUrl &url);
/// The trimmed text parsed as a link, then `openableLink`.
QUrl openableLink(const QString &text);

} // namespace LinkRules
