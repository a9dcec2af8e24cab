#include "routes_update.h"
#include "site_routes.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

// The stand-in site as a program of its own, for running the client by hand:
//   zentrovia-site [PORT] [--offer-update]
// listens on 127.0.0.1 on PORT (8787 by default); --offer-update makes it offer the demo update.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    quint16 port = 8787;
    bool offerUpdate = false;
    for (const QString &argument : app.arguments().mid(1)) {
        bool isPort = false;
        const quint16 value = argument.toUShort(&isPort);
        if (isPort && value > 0) {
            port = value;
        } else if (argument == QLatin1String("--offer-update")) {
            offerUpdate = true;
        } else {
            QTextStream(stderr) << "usage: zentrovia-site [PORT] [--offer-update]\n";
            return 2;
        }
    }
    StandInSite site;
    registerAllRoutes(site);
    if (offerUpdate)
        site.store<UpdateSiteState>().offerUpdate();
    if (!site.listen(port)) {
        QTextStream(stderr) << "stand-in site: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    QTextStream(stdout) << "stand-in site on " << site.origin() << Qt::endl;
    return app.exec();
}
