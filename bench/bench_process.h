#pragma once

// Shared by the start-up programs of bench/startup_bench.sh: the launch clock, the first frame that
// shows what a program waits for, the process's memory 10 s after it and its CPU over the next 20 s.

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>

namespace BenchProcess {

inline qint64 nowNs() {
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

/// kB of a /proc/self/smaps_rollup or status line ("Rss:", "Private_Dirty:"), 0 when absent.
inline qint64 procKib(const char *file, const QByteArray &key) {
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : proc.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

inline double cpuMs(clockid_t clock) {
    timespec spent{};
    clock_gettime(clock, &spent);
    return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

/// What a program adds to its report: CPU of its own that is not the client's (a stand-in site's
/// thread), lines printed last, and how to put it in the background (as losing the focus does) for a
/// second idle measurement.
struct ReportExtras {
    std::function<double()> foreignCpuMs = [] { return 0.0; };
    std::function<void()> printLast = [] {};
    std::function<void()> toBackground;
};

/// Prints first_frame_ms for the first frame swapped once `shown()` held as its scene was
/// synchronised, then the memory 10 s later, then idle_cpu_ms, the CPU spent over the next 20 s
/// with nothing done to the window, then (with `toBackground`) background_idle_cpu_ms over 20 s more
/// in the background, from a second after the switch, and quits. With ZVR_BENCH_NO_IDLE=1 it quits
/// after the memory.
inline void reportFirstFrame(QQuickWindow *window, qint64 launchNs, std::function<bool()> shown,
                             ReportExtras extras = {}) {
    auto synced = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    // afterAnimating comes on this thread right before the scene is synchronised for a frame.
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [synced, shown] {
        if (!*synced && shown())
            *synced = true;
    });
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [=] {
            if (*done || !*synced)
                return;
            *done = true;
            const qint64 elapsedNs = QDateTime::currentMSecsSinceEpoch() * 1000000 - launchNs;
            std::printf("first_frame_ms=%.1f\n", double(elapsedNs) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(10000, qApp, [extras] {
                const qint64 rss = procKib("/proc/self/status", "VmRSS:");
                const qint64 uss = procKib("/proc/self/smaps_rollup", "Private_Clean:") +
                                   procKib("/proc/self/smaps_rollup", "Private_Dirty:");
                std::printf("rss_kib=%lld\nuss_kib=%lld\n", static_cast<long long>(rss),
                            static_cast<long long>(uss));
                std::fflush(stdout);
                // The start's figures alone, when the idle CPU is not asked for (startup_bench.sh --quick).
                if (qEnvironmentVariableIntValue("ZVR_BENCH_NO_IDLE") > 0) {
                    extras.printLast();
                    std::fflush(stdout);
                    QCoreApplication::quit();
                    return;
                }
                const auto clientCpuMs = [extras] {
                    return cpuMs(CLOCK_PROCESS_CPUTIME_ID) - extras.foreignCpuMs();
                };
                const double idleStart = clientCpuMs();
                QTimer::singleShot(20000, qApp, [extras, clientCpuMs, idleStart] {
                    std::printf("idle_cpu_ms=%.0f\n", clientCpuMs() - idleStart);
                    extras.printLast();
                    std::fflush(stdout);
                    if (!extras.toBackground) {
                        QCoreApplication::quit();
                        return;
                    }
                    extras.toBackground();
                    // The switch's own work (its signals, a frame drawn) is over within a second:
                    // the 20 s measured are the background's.
                    QTimer::singleShot(1000, qApp, [clientCpuMs] {
                        const double backgroundStart = clientCpuMs();
                        QTimer::singleShot(20000, qApp, [clientCpuMs, backgroundStart] {
                            std::printf("background_idle_cpu_ms=%.0f\n", clientCpuMs() - backgroundStart);
                            std::fflush(stdout);
                            QCoreApplication::quit();
                        });
                    });
                });
            });
        },
        Qt::QueuedConnection);
}

} // namespace BenchProcess
