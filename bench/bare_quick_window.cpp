// The floor of any Qt Quick client on this machine: one Material ApplicationWindow and nothing else.
//   bare-quick-window [T0_NS]
// T0_NS is the launch time (nanoseconds since the epoch, taken by the caller right before exec).
// Prints first_frame_ms (launch to the first frame swapped) and, 10 s later, rss_kib and uss_kib.
// Without T0_NS it only shows the window until it is ended: the startup-meter times it from outside.

#include "bench_process.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char **argv) {
    const bool report = argc > 1;
    const qint64 launch = report ? QByteArray(argv[1]).toLongLong() : 0;
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow { visible: true; width: 1280; height: 720; title: "bare" }
    )");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 2;
    if (report)
        BenchProcess::reportFirstFrame(window, launch, [] { return true; });
    return app.exec();
}
