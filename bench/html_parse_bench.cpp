// Site and member HTML read as the article page and the rich-text views read it, 1 MB of each kind
// of nesting that once froze the window, beside 1 MB of flat text (the floor):
//  - CPU: the worker's CPU time for the article path (players removed, blocks cut, plain text) and
//    the rich-text path (read once), in milliseconds;
//  - block: the longest stretch the window's thread went without running its event loop, from the
//    moment the body is handed over to the moment its result is shown (the worker's result applied
//    there: blocks copied, rich text written for a 600-pixel view), as the CPU time that thread
//    spent in it and as wall time (which on a loaded machine also holds the time the thread waited
//    for a core).
// Prints one line per kind with the median CPU, the worst blocks and the ratio of CPU to the floor's.
// Run a Release build (bench/README.md): build-bench/bench/html_parse_bench [RUNS]

#include "bench_summary.h"
#include "utils/article_html.h"
#include "utils/background_work.h"
#include "utils/html_rich_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr qsizetype kBodyLength = 1024 * 1024;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString repeated(const QString &piece) {
    QString text;
    text.reserve(kBodyLength + piece.size());
    while (text.size() < kBodyLength)
        text += piece;
    return text;
}

struct Reading {
    double cpuMs = 0;
    QList<ContentBlock> blocks;
    QString plainText;
    HtmlRichText::Reading rich;
};

Reading readBody(const QString &html) {
    const double start = threadCpuMs();
    Reading reading;
    reading.blocks = ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html));
    reading.plainText = ArticleHtml::toPlainText(html);
    reading.rich = HtmlRichText::read(html);
    reading.cpuMs = threadCpuMs() - start;
    return reading;
}

struct Run {
    double cpuMs;
    double longestBlockMs;    ///< wall time
    double longestBlockCpuMs; ///< the window's thread's own CPU time
    qsizetype blocks;
};

/// One body through a worker while the window's thread keeps its event loop turning.
Run measure(const QString &html) {
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = clock.nsecsElapsed();
    qint64 longest = 0;
    double lastCpu = threadCpuMs();
    double longestCpu = 0;
    const auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
        const double cpu = threadCpuMs();
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        lastCpu = cpu;
    };
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, turn);
    probe.start();
    QFutureWatcher<Reading> watcher;
    Run run{};
    bool done = false;
    QObject::connect(&watcher, &QFutureWatcher<Reading>::finished, [&] {
        const Reading reading = watcher.result();
        // What the views do with it on the window's thread.
        const QList<ContentBlock> shown = reading.blocks;
        const QString text = reading.rich.write(600, 600);
        run = {reading.cpuMs, 0, 0, shown.size()};
        turn();
        done = true;
    });
    lastTurn = clock.nsecsElapsed();
    lastCpu = threadCpuMs();
    watcher.setFuture(BackgroundWork::run([html] { return readBody(html); }));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    run.longestBlockMs = double(longest) / 1e6;
    run.longestBlockCpuMs = longestCpu;
    return run;
}

} // namespace

int main(int argc, char **argv) {
    BenchSummary::noteBuild();
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const struct {
        const char *name;
        QString html;
    } kinds[] = {
        {"flat text (floor)", repeated(QStringLiteral("Le jeu sort en mars, enfin. "))},
        {"nested div", repeated(QStringLiteral("<div>"))},
        {"nested div, text at each level", repeated(QStringLiteral("<div>x"))},
        {"nested ul/li", repeated(QStringLiteral("<ul><li>"))},
        {"nested span", repeated(QStringLiteral("<span>"))},
        {"unclosed inline tags",
         repeated(QStringLiteral("<b><i><a href=\"https://s.fr\"><u><em><strong><font>"))},
        {"many iframes (unclosed)",
         repeated(QStringLiteral("<iframe src=\"https://www.youtube.com/embed/x\">"))},
        {"many iframes (closed)",
         repeated(QStringLiteral("<p>a</p><iframe src=\"https://www.youtube.com/embed/x\"></iframe>"))},
    };
    std::printf("%d runs each, 1 MiB of markup; CPU of the worker (median), longest block of the window's "
                "thread (worst)\n",
                runs);
    double floor = 0;
    for (const auto &kind : kinds) {
        std::vector<double> cpu;
        double worstBlock = 0;
        double worstBlockCpu = 0;
        qsizetype blocks = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = measure(kind.html);
            cpu.push_back(run.cpuMs);
            worstBlock = std::max(worstBlock, run.longestBlockMs);
            worstBlockCpu = std::max(worstBlockCpu, run.longestBlockCpuMs);
            blocks = run.blocks;
        }
        const BenchSummary::Summary s = BenchSummary::summarise(cpu);
        if (floor == 0)
            floor = s.median;
        std::printf("%-32s CPU %8.1f ms (min %7.1f, max %7.1f)  %s   longest block: CPU %6.2f ms, "
                    "wall %7.2f ms   %lld blocks\n",
                    kind.name, s.median, s.min, s.max, BenchSummary::ratio(s.median, floor).c_str(),
                    worstBlockCpu, worstBlock, static_cast<long long>(blocks));
        std::fflush(stdout);
    }
    return 0;
}
