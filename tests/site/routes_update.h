#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

/// The stand-in site's update files: the static manifest and the installers it can serve.
struct UpdateSiteState {
    /// The `update` object of /wp-content/uploads/zentrovia-messenger/update.json. In its texts
    /// "{origin}" becomes the origin the request was sent to. Empty (the file answers 404, no update
    /// is offered) until a test or the site program's --offer-update asks for one.
    QJsonObject manifest;
    /// Installer files by name. /downloads/<name> serves one with a Content-Length,
    /// /downloads/flux/<name> the same bytes chunked, without a length; other names answer 404.
    QHash<QString, QByteArray> installers;
    /// Above 0: installers leave in pieces this many ms apart (see SiteReply::paceMs).
    int installerPaceMs = 0;

    /// Offers the demo update: version 1.1.0, build 2, its installer under /downloads/.
    void offerUpdate();
};

/// A recognisable installer body of `size` bytes.
QByteArray demoInstallerBytes(qsizetype size);
