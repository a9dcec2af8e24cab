// Text channel timings, in a real window: run under Xvfb (Mesa llvmpipe), e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/text_channel_bench
//  1. Open a cached 500-message channel while the site holds its answer back: from creating the pane
//     to the first frame that shows its tiles (cache read included). Floor, in the same run: the
//     plainest program that shows the same cached channel, a ListView whose rows (name and text,
//     plain) come from the same SQLite file, read and parsed on a worker thread of its own that
//     keeps its connection open, as the cache's does.
//  2. Scroll a cached 10 000-message channel at a steady 1 200 px/s for 6 s: the time between
//     consecutive frames. Floor: the same scroll over 10 000 bare rows (a text each), same run.
//  3. Idle with the composer focused (its cursor blinking) in the 500-message channel, 10 s: the
//     process's CPU time and the frames drawn. Floor: the window with a focused TextField alone,
//     the same 10 s, alternated with it. With QT_QUICK_BACKEND=software, the software scene graph.
// Figures: median, minimum and maximum for 1 and 3; median, 95th percentile, maximum and the frames
// over 16.7 ms for 2; for each, the ratio of its median to its floor's median. The scroll's floor
// runs last, so the two passes' ratios come after it. `--idle` measures 3 alone.

#include "bench_process.h"
#include "bench_start.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service_testing.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "ui_plugins.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr qint64 kOpenChannel = 910;
constexpr qint64 kScrollChannel = 911;

QJsonObject messageRow(const QString &origin, int id) {
    QJsonArray reactions;
    if (id % 4 == 0) {
        reactions.append(QJsonObject{{"emoji", "👍"}, {"count", 3}, {"me", true}});
        reactions.append(QJsonObject{{"emoji", "😂"}, {"count", 1}, {"me", false}});
    }
    const QString uploads = origin + QStringLiteral("/wp-content/uploads/");
    const bool longOne = id % 9 == 0;
    return QJsonObject{
        {"id", id},
        {"user_id", 100 + id % 17},
        {"display_name", QStringLiteral("Membre %1").arg(id % 17)},
        {"username", QStringLiteral("membre%1").arg(id % 17)},
        {"status", "online"},
        {"avatar_url", uploads + QStringLiteral("avatars/membre-%1-96.jpg").arg(id % 17)},
        {"content",
         longOne ? QStringLiteral("Message n°%1 : quelqu’un a testé la nouvelle extension ? Les avis sont "
                                  "partagés, mais le mode coopératif a l’air réussi, et la bande-son "
                                  "vaut le détour. On en parle ce soir sur https://www.zentrovia.fr/a.")
                       .arg(id)
                 : QStringLiteral("Message n°%1, à tout à l’heure !").arg(id)},
        {"created_at", QStringLiteral("2026-12-15 20:%1:00").arg(id % 60, 2, 10, QLatin1Char('0'))},
        {"gif_url", id % 40 == 0 ? uploads + QStringLiteral("zvr-demo/bravo.gif") : QString()},
        {"image_url",
         id % 25 == 0 ? uploads + QStringLiteral("2026/12/capture-%1-1200x675.jpg").arg(id % 3) : QString()},
        {"pinned", id % 100 == 0},
        {"reactions", reactions},
    };
}

QJsonObject channel(const QString &origin, int count) {
    QJsonArray messages;
    for (int id = 1; id <= count; ++id)
        messages.append(messageRow(origin, id));
    return QJsonObject{{"messages", messages}, {"pinned_messages", QJsonArray{}}, {"can_pin", true}};
}

double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

using BenchSummary::Summary;

/// The frames over a 60 Hz frame's 16.7 ms.
int framesOver60Hz(const std::vector<double> &intervals) {
    return int(std::count_if(intervals.begin(), intervals.end(), [](double v) { return v > 16.7; }));
}

/// The opening's floor: a reader of the cache's file with one connection on a thread of its own, and
/// no more than any program showing those rows does (read the value, parse it, take each row's name
/// and text).
class PlainChannelReader {
public:
    explicit PlainChannelReader(const QString &file) : m_file(file.toUtf8()) {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
    }
    ~PlainChannelReader() {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { sqlite3_close(m_db); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    /// Reads the channel's messages on the reader's thread; `done` gets the rows on the window's.
    void read(qint64 channelId, std::function<void(QStringList)> done) {
        QMetaObject::invokeMethod(&m_anchor, [this, channelId, done = std::move(done)] {
            QStringList rows = readRows(channelId);
            QMetaObject::invokeMethod(qApp, [done, rows = std::move(rows)] { done(rows); });
        });
    }

private:
    QStringList readRows(qint64 channelId) {
        if (!m_db && sqlite3_open_v2(m_file.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return {};
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT v FROM kv WHERE k = ?1", -1, &select, nullptr);
        const QByteArray key = "messages_" + QByteArray::number(channelId);
        sqlite3_bind_text(select, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        QByteArray text;
        if (sqlite3_step(select) == SQLITE_ROW)
            text = QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 0)),
                              sqlite3_column_bytes(select, 0));
        sqlite3_finalize(select);
        QStringList rows;
        const QJsonArray messages =
            QJsonDocument::fromJson(text).object().value(QStringLiteral("messages")).toArray();
        rows.reserve(messages.size());
        for (const QJsonValue &message : messages) {
            const QJsonObject row = message.toObject();
            rows.append(row.value(QStringLiteral("display_name")).toString() + QStringLiteral(" : ") +
                        row.value(QStringLiteral("content")).toString());
        }
        return rows;
    }

    QByteArray m_file;
    QThread m_thread;
    QObject m_anchor;
    sqlite3 *m_db = nullptr;
};

/// Creates `qml` under the view's root, fills it, and gives the time to the first frame after which
/// `ready` holds (or -1 after 10 s); `started`, when given, runs right after the item is made. The
/// item is destroyed afterwards.
double timeToFrame(QmlView &view, QQmlComponent &component, const QVariantMap &properties,
                   const std::function<bool(QQuickItem *)> &ready,
                   const std::function<void(QQuickItem *)> &started = {}) {
    QElapsedTimer timer;
    bool shown = false;
    double elapsed = -1;
    QQuickItem *item = nullptr;
    const auto connection = QObject::connect(view.window, &QQuickWindow::frameSwapped, view.window, [&] {
        if (!shown && item && ready(item)) {
            shown = true;
            elapsed = msSince(timer);
        }
    });
    timer.start();
    QObject *object = component.createWithInitialProperties(properties, qmlContext(view.root()));
    item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        QObject::disconnect(connection);
        delete object;
        return -1;
    }
    item->setParentItem(view.root());
    item->setSize(view.root()->size());
    if (started)
        started(item);
    QmlView::waitFor([&] { return shown; }, 10000);
    QObject::disconnect(connection);
    delete item;
    QmlView::waitFor([] { return false; }, 100);
    return elapsed;
}

/// What a window does over `ms` with nothing asked of it: the process's CPU time and the frames.
struct Idle {
    double cpuMs = 0;
    int frames = 0;
};
Idle idleFor(QQuickWindow *window, int ms) {
    Idle idle;
    const auto counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&idle] { ++idle.frames; });
    const double start = BenchProcess::cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    // An event loop that sleeps until its timer: a wait that polls would be the figure.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    idle.cpuMs = BenchProcess::cpuMs(CLOCK_PROCESS_CPUTIME_ID) - start;
    QObject::disconnect(counting);
    return idle;
}

/// Shows `component` alone in the view, gives the focus to its item named `field` and measures the
/// idle window with that field's cursor blinking; -1 when the field never had the focus.
Idle idleFocused(QmlView &view, QQmlComponent &component, const QVariantMap &properties, const QString &field,
                 int ms) {
    QObject *object = component.createWithInitialProperties(properties, qmlContext(view.root()));
    auto *item = qobject_cast<QQuickItem *>(object);
    Idle idle{-1, 0};
    if (item) {
        item->setParentItem(view.root());
        item->setSize(view.root()->size());
        QQuickItem *focused = nullptr;
        const bool ready = QmlView::waitFor([&] {
            focused = findIn(item, field);
            if (focused && !focused->hasActiveFocus())
                focused->forceActiveFocus();
            return focused && focused->hasActiveFocus();
        });
        // The opening's own work (the cache read, its frames, the pictures) is over by then.
        QmlView::waitFor([] { return false; }, 2000);
        if (ready)
            idle = idleFor(view.window, ms);
    }
    delete object;
    QmlView::waitFor([] { return false; }, 300);
    return idle;
}

bool showsTiles(QQuickItem *pane) {
    QQuickItem *list = findIn(pane, QStringLiteral("channelMessages"));
    return list && list->isVisible() && list->property("count").toInt() > 0 &&
           findIn(list, QStringLiteral("channelMessageTile")) != nullptr;
}

int tilesIn(QQuickItem *list) {
    int tiles = 0;
    if (auto *content = list->property("contentItem").value<QQuickItem *>()) {
        for (QQuickItem *item : content->childItems())
            tiles += item->objectName() == QLatin1String("channelMessageTile") ? 1 : 0;
    }
    return tiles;
}

/// Scrolls `list` from its top at 1 200 px/s for 6 s and gives the intervals between frames.
std::vector<double> scrollFrames(QQuickWindow *window, QQuickItem *list) {
    // A member who scrolls away from the newest message: a channel's list no longer keeps to it.
    if (list->property("stick").isValid())
        list->setProperty("stick", false);
    const double top = list->property("originY").toDouble() - list->property("topMargin").toDouble();
    list->setProperty("contentY", top);
    QmlView::waitFor([] { return false; }, 500);
    std::vector<double> intervals;
    QElapsedTimer clock, frame;
    clock.start();
    frame.start();
    bool first = true;
    // Frames whose list was not where the last step had put it: something else moved it (the list
    // keeping to its newest message, say).
    double placed = top;
    int movedElsewhere = 0;
    const auto step = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        if (std::abs(list->property("contentY").toDouble() - placed) > 1)
            ++movedElsewhere;
        placed = top + 1.2 * msSince(clock);
        list->setProperty("contentY", placed);
        window->update();
    });
    const auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!first)
            intervals.push_back(msSince(frame));
        first = false;
        frame.restart();
        window->update();
    });
    window->update();
    QmlView::waitFor([&] { return clock.elapsed() >= 6000; }, 7000);
    QObject::disconnect(step);
    QObject::disconnect(swapped);
    const int tiles = tilesIn(list);
    std::printf("  (%d tiles alive, %lld MiB resident, %d frames moved by something else)\n", tiles,
                static_cast<long long>(BenchProcess::procKib("/proc/self/status", "VmRSS:") / 1024),
                movedElsewhere);
    return intervals;
}

/// 3. The pane with its composer focused against a lone focused TextField, alternated.
void measureIdle(QmlView &view, QQmlComponent &pane, const QVariantMap &openFields) {
    QQmlComponent lone(qmlEngine(view.root()));
    lone.setData("import QtQuick\nimport QtQuick.Controls\nItem { TextField { objectName: \"loneField\"; "
                 "anchors.centerIn: parent; width: 400 } }",
                 QUrl());
    view.window->requestActivate();
    QmlView::waitFor([&] { return view.window->isActive(); });
    constexpr int kRuns = 3, kIdleMs = 10000;
    std::vector<double> paneCpu, loneCpu, paneFrames, loneFrames;
    for (int run = 0; run < kRuns; ++run) {
        const Idle withPane = idleFocused(view, pane, openFields, QStringLiteral("composerField"), kIdleMs);
        const Idle alone = idleFocused(view, lone, {}, QStringLiteral("loneField"), kIdleMs);
        paneCpu.push_back(withPane.cpuMs);
        paneFrames.push_back(withPane.frames);
        loneCpu.push_back(alone.cpuMs);
        loneFrames.push_back(alone.frames);
    }
    const Summary cpu = BenchSummary::summarise(paneCpu), loneSummary = BenchSummary::summarise(loneCpu);
    const QString backend = QQuickWindow::sceneGraphBackend();
    std::printf("idle %d s, composer focused, 500-message channel (%s scene graph), %d runs:\n",
                kIdleMs / 1000, backend.isEmpty() ? "OpenGL" : qPrintable(backend), kRuns);
    std::printf("  CPU ms: median %7.1f  min %7.1f  max %7.1f  frames, median %.0f   %s\n", cpu.median,
                cpu.min, cpu.max, BenchSummary::summarise(paneFrames).median,
                BenchSummary::ratio(cpu.median, loneSummary.median).c_str());
    std::printf(
        "  floor, a lone focused TextField: CPU ms median %7.1f  min %7.1f  max %7.1f  frames, median %.0f\n",
        loneSummary.median, loneSummary.min, loneSummary.max, BenchSummary::summarise(loneFrames).median);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    const bool idleOnly = argc > 1 && QByteArray(argv[1]) == "--idle";
    BenchStart::beforeApplication();
    QGuiApplication app(argc, argv);
    BenchStart::afterApplication();
    QTemporaryDir dir;
    BenchStart::Site stand;
    StandInSite &site = stand.site;
    if (!dir.isValid() || !stand.listen())
        return 1;
    // The site holds its answer back: the panes show what the cache has.
    SiteReply held;
    held.hang = true;
    for (qint64 id : {kOpenChannel, kScrollChannel})
        site.script("GET", QStringLiteral("/wp-json/zentrovia/v1/messenger/channels/%1/messages").arg(id),
                    held);

    MessengerLocalCache::setDirectoryForTesting(dir.path());
    MessengerLocalCache &cache = MessengerLocalCache::instance();
    runSync(cache.ensureReady());
    runSync(
        cache.putChannelMessages(kOpenChannel, ChannelMessagePage::fromJson(channel(site.origin(), 500))));
    runSync(cache.putChannelMessages(kScrollChannel,
                                     ChannelMessagePage::fromJson(channel(site.origin(), 10000))));

    QmlView view(QStringLiteral("qrc:/Zentrovia/Widgets/PlainScreen.qml"), QSize(1280, 720));
    if (!view.root() || !view.window)
        return 1;
    QmlView::waitFor([] { return false; }, 800);
    QQmlEngine *engine = qmlEngine(view.root());
    QQmlComponent pane(engine, QUrl(QStringLiteral("qrc:/Zentrovia/Messenger/TextChannelPane.qml")));
    QQmlComponent plainRows(engine);
    plainRows.setData("import QtQuick\nListView { objectName: \"plainRows\"; model: []; delegate: Text { "
                      "required property string modelData; width: ListView.view.width; text: modelData; "
                      "textFormat: Text.PlainText; wrapMode: Text.Wrap; color: \"white\" } }",
                      QUrl());
    QQmlComponent bareList(engine);
    bareList.setData(
        "import QtQuick\nListView { model: 10000; reuseItems: true; delegate: Text { width: "
        "ListView.view.width; "
        "height: 48; textFormat: Text.PlainText; text: \"Message n°\" + index; color: \"white\" } }",
        QUrl());
    if (pane.isError() || plainRows.isError() || bareList.isError()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(pane.errorString() + plainRows.errorString() + bareList.errorString()));
        return 1;
    }

    const QVariantMap openFields{
        {"channelId", kOpenChannel}, {"name", "général"}, {"iconKey", "chat"}, {"canPin", true}};
    if (idleOnly) {
        measureIdle(view, pane, openFields);
        SecureStore::setInstanceForTesting(nullptr);
        return 0;
    }
    // The cache's file, under the folder it was given.
    PlainChannelReader reader(dir.filePath(QStringLiteral("zvr_messenger_cache.db")));
    const auto readIntoList = [&reader](QQuickItem *item) {
        reader.read(kOpenChannel, [list = QPointer<QQuickItem>(item)](const QStringList &rows) {
            if (list)
                list->setProperty("model", rows);
        });
    };
    const auto showsRows = [](QQuickItem *list) {
        return list->property("count").toInt() > 0 &&
               !list->property("contentItem").value<QQuickItem *>()->childItems().isEmpty();
    };
    constexpr int kRuns = 20;
    const double firstOpen = timeToFrame(view, pane, openFields, showsTiles);
    // The floor's first read opens its connection, as the cache's opening did before the runs.
    timeToFrame(view, plainRows, {}, showsRows, readIntoList);
    std::vector<double> opens, floors;
    for (int run = 0; run < kRuns; ++run) {
        opens.push_back(timeToFrame(view, pane, openFields, showsTiles));
        floors.push_back(timeToFrame(view, plainRows, {}, showsRows, readIntoList));
    }
    const Summary open = BenchSummary::summarise(opens);
    const Summary floor = BenchSummary::summarise(floors);
    std::printf(
        "open cached 500-message channel, first frame with tiles: median %6.2f ms  min %6.2f  max %6.2f  "
        "(%d runs; first open of the run %.2f ms)  %s\n",
        open.median, open.min, open.max, kRuns, firstOpen,
        BenchSummary::ratio(open.median, floor.median).c_str());
    std::printf(
        "  floor, 500 plain rows read from the same file:       median %6.2f ms  min %6.2f  max %6.2f\n",
        floor.median, floor.min, floor.max);

    // 2. Scroll.
    QObject *scrollPane = pane.createWithInitialProperties(
        {{"channelId", kScrollChannel}, {"name", "général"}, {"iconKey", "chat"}, {"canPin", true}},
        qmlContext(view.root()));
    auto *scrollItem = qobject_cast<QQuickItem *>(scrollPane);
    scrollItem->setParentItem(view.root());
    scrollItem->setSize(view.root()->size());
    QQuickItem *list = nullptr;
    // Laid out: a list moved before its first layout makes every row between its start and there.
    QmlView::waitFor(
        [&] {
            list = findIn(scrollItem, QStringLiteral("channelMessages"));
            return list && list->property("count").toInt() == 10000 && tilesIn(list) > 0;
        },
        20000);
    if (!list || list->property("count").toInt() != 10000) {
        std::fprintf(stderr, "the 10 000 messages did not show\n");
        return 1;
    }
    const auto line = [](const char *name, const std::vector<double> &intervals) {
        const Summary s = BenchSummary::summarise(intervals);
        std::printf("%-58s median %6.2f ms  p95 %6.2f  max %6.2f  over 16.7 ms: %d\n", name, s.median, s.p95,
                    s.max, framesOver60Hz(intervals));
        return s;
    };
    // The first pass makes the tiles and decodes the pictures; the second scrolls the same way again.
    const Summary firstPass =
        line("scroll 10 000-message channel at 1200 px/s, first pass:", scrollFrames(view.window, list));
    const Summary again = line("  the same scroll again:", scrollFrames(view.window, list));
    delete scrollPane;
    QObject *bareScroll = bareList.createWithInitialProperties({}, qmlContext(view.root()));
    auto *bareItem = qobject_cast<QQuickItem *>(bareScroll);
    bareItem->setParentItem(view.root());
    bareItem->setSize(view.root()->size());
    QmlView::waitFor([] { return false; }, 300);
    const Summary bareRows = line("  floor, 10 000 bare rows:", scrollFrames(view.window, bareItem));
    std::printf("  first pass against the floor: %s   again: %s\n",
                BenchSummary::ratio(firstPass.median, bareRows.median).c_str(),
                BenchSummary::ratio(again.median, bareRows.median).c_str());
    delete bareScroll;
    measureIdle(view, pane, openFields);
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
