#include "routes_update.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace {

// The server side of TLS from two PEM files; nothing when either cannot be read.
std::optional<QSslConfiguration> tlsFrom(const QString &certificateFile, const QString &keyFile) {
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QSslCertificate cert(&certificate, QSsl::Pem);
    const QSslKey privateKey(&key, QSsl::Rsa, QSsl::Pem);
    if (cert.isNull() || privateKey.isNull())
        return std::nullopt;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(cert);
    tls.setPrivateKey(privateKey);
    return tls;
}

} // namespace

// The stand-in site as a program of its own, for running the client by hand:
//   zentrovia-site [PORT] [--offer-update] [--sessions FILE] [--https PORT CERT KEY]
// listens on 127.0.0.1 on PORT (8787 by default); --offer-update makes it offer the demo update;
// --sessions keeps the members' sign-in sessions in FILE, so that they outlive a restart; --https
// also serves the site over TLS on that port with the certificate and key of two PEM files, and
// then plays the browser sign-in's provider on it.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    quint16 port = 8787;
    bool offerUpdate = false;
    QString sessionsFile;
    quint16 tlsPort = 0;
    QString certificateFile;
    QString keyFile;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool isPort = false;
        const quint16 value = arguments[i].toUShort(&isPort);
        if (isPort && value > 0) {
            port = value;
        } else if (arguments[i] == QLatin1String("--offer-update")) {
            offerUpdate = true;
        } else if (arguments[i] == QLatin1String("--sessions") && i + 1 < arguments.size()) {
            sessionsFile = arguments[++i];
        } else if (arguments[i] == QLatin1String("--https") && i + 3 < arguments.size() &&
                   arguments[i + 1].toUShort() > 0) {
            tlsPort = arguments[++i].toUShort();
            certificateFile = arguments[++i];
            keyFile = arguments[++i];
        } else {
            QTextStream(stderr) << "usage: zentrovia-site [PORT] [--offer-update] [--sessions FILE] "
                                   "[--https PORT CERT KEY]\n";
            return 2;
        }
    }
    StandInSite site;
    registerAllRoutes(site);
    if (offerUpdate)
        site.store<UpdateSiteState>().offerUpdate();
    if (!sessionsFile.isEmpty())
        site.store<SiteAccounts>().keepSessionsIn(sessionsFile);
    if (!site.listen(port)) {
        QTextStream(stderr) << "stand-in site: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    if (tlsPort > 0) {
        const std::optional<QSslConfiguration> tls = tlsFrom(certificateFile, keyFile);
        if (!tls || !site.listenTls(*tls, tlsPort)) {
            QTextStream(stderr) << "stand-in site: cannot serve https on 127.0.0.1:" << tlsPort << "\n";
            return 1;
        }
        QTextStream(stdout) << "stand-in sign-in pages on " << site.tlsOrigin() << Qt::endl;
    }
    QTextStream(stdout) << "stand-in site on " << site.origin() << Qt::endl;
    return app.exec();
}
