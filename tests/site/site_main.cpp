#include "routes_update.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

// The stand-in site as a program of its own, for running the client by hand:
//   zentrovia-site [PORT] [--offer-update] [--sessions FILE]
// listens on 127.0.0.1 on PORT (8787 by default); --offer-update makes it offer the demo update;
// --sessions keeps the members' sign-in sessions in FILE, so that they outlive a restart.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    quint16 port = 8787;
    bool offerUpdate = false;
    QString sessionsFile;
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
        } else {
            QTextStream(stderr) << "usage: zentrovia-site [PORT] [--offer-update] [--sessions FILE]\n";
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
    QTextStream(stdout) << "stand-in site on " << site.origin() << Qt::endl;
    return app.exec();
}
