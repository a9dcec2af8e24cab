#include "site_routes.h"

#include <QCoreApplication>
#include <QTextStream>

// The stand-in site as a program of its own, for running the client by hand: listens on loopback on
// the port given as the first argument (8787 by default).
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? static_cast<quint16>(QString::fromLocal8Bit(argv[1]).toUShort()) : 8787;
    StandInSite site;
    registerAllRoutes(site);
    if (!site.listen(port)) {
        QTextStream(stderr) << "stand-in site: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    QTextStream(stdout) << "stand-in site on " << site.origin() << "\n";
    return app.exec();
}
