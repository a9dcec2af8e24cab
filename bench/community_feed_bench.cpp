// The community feed under a real window (run it under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24"
// build-bench/bench/community_feed_bench [RUNS]), against a stand-in site on its own thread:
// - open: from loading the community page to the first frame that shows the first cards of a 50-post
//   feed; the floor, interleaved, is the plainest program that shows the same feed: a bare page
//   whose list gets one plain row (author and text) per post of the same reply, fetched from the
//   same site and read from its JSON; the page with an empty feed is timed beside them for what the
//   page itself costs (its composer, bar and empty state), without a ratio;
// - scroll: frame times (median, 95th percentile, worst) while the 1000-post feed scrolls from top to
//   bottom at 40 px a frame, every card built as it comes into view with its pictures; the floor is a
//   list of 1000 plain rows of the same height scrolled the same way in the same window.
// Posts repeat the stand-in's demo feed (one of each kind of card) with pictures of their own.
// Each line with a floor ends with the ratio of its median to the floor's median.

#include "bench_summary.h"
#include "platform/preferences.h"
#include "platform/qt/site_image_network.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "ui_plugins.h"
#include "utils/json_utils.h"
#include "utils/video_link_utils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kFeed = SiteRoutePrefix::kCommunity + QStringLiteral("/feed");

/// The stand-in site on a thread of its own, so that its work (pictures, JSON) is not the client's.
class SiteThread {
public:
    SiteThread() {
        QSemaphore ready;
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, &ready] {
                m_site = std::make_unique<StandInSite>();
                registerAllRoutes(*m_site);
                m_listening = m_site->listen();
                m_origin = m_site->origin();
                ready.release();
            },
            Qt::QueuedConnection);
        ready.acquire();
    }
    ~SiteThread() {
        run([this] { m_site.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    QString origin() const { return m_origin; }
    /// Runs on the site's thread and waits for it.
    void run(const std::function<void()> &work) {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }
    void serveFeed(const QByteArray &json) {
        run([this, json] { m_site->script("GET", kFeed, SiteReply::rawJson(json)); });
    }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<StandInSite> m_site;
    bool m_listening = false;
    QString m_origin;
};

/// `count` posts cycling through the demo feed, each picture under a name of its own.
QByteArray feedOf(const QJsonArray &demo, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject post = demo.at(i % demo.size()).toObject();
        post.insert(QStringLiteral("id"), 10000 + i);
        QByteArray text = QJsonDocument(post).toJson(QJsonDocument::Compact);
        text.replace("-1200x", "-" + QByteArray::number(i) + "-1200x");
        items.append(QJsonDocument::fromJson(text).object());
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// The site's feed entries as it sends them, the models of the longer feeds.
QJsonArray feedItems(const QString &origin) {
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(origin + kFeed)));
    waitFor([reply] { return reply->isFinished(); });
    const QJsonArray items =
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("items")).toArray();
    delete reply;
    return items;
}

QQuickItem *findIn(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

class Bench {
public:
    explicit Bench(QQuickWindow *window) : m_window(window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++m_frames; });
    }

    /// Takes the shown page away and lets the window settle: not part of any opening's time.
    void unload() {
        m_window->setProperty("content", QUrl());
        waitFor([] { return false; }, 200);
    }
    void load(const QUrl &content) {
        unload();
        m_window->setProperty("content", content);
    }
    QQuickItem *find(const char *name) const {
        return findIn(m_window->contentItem(), QString::fromLatin1(name));
    }
    /// Waits for the frame after `ready` holds; gives the ms since `clock` started, or -1.
    double firstFrameAfter(const QElapsedTimer &clock, const std::function<bool()> &ready) {
        if (!waitFor(ready))
            return -1;
        const int frames = m_frames;
        m_window->update();
        if (!waitFor([&] { return m_frames > frames; }))
            return -1;
        return clock.nsecsElapsed() / 1e6;
    }
    /// Scrolls `list` from top to bottom, `step` px a frame; the time of each frame in ms.
    std::vector<double> scroll(QQuickItem *list, qreal step) {
        std::vector<double> times;
        QElapsedTimer clock;
        bool done = false;
        qint64 last = 0;
        const auto connection = QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last > 0)
                times.push_back(double(now - last) / 1e6);
            last = now;
            const qreal end = list->property("contentHeight").toReal() + list->property("originY").toReal() -
                              list->height();
            const qreal y = list->property("contentY").toReal();
            if (y >= end - 1) {
                done = true;
                return;
            }
            list->setProperty("contentY", std::min(end, y + step));
            m_window->update();
        });
        clock.start();
        m_window->update();
        waitFor([&] { return done; }, 600000);
        QObject::disconnect(connection);
        return times;
    }

private:
    QQuickWindow *m_window;
    int m_frames = 0;
};

/// The open's floor: a page with a list and nothing else, filled from C++ once the feed has come.
const char *kPlainFeed = R"(
import QtQuick
ListView {
    objectName: "plainFeed"
    anchors.fill: parent
    anchors.margins: 12
    spacing: 8
    model: []
    delegate: Text {
        required property string modelData
        width: ListView.view.width
        text: modelData
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
}
)";

/// One row a post: its author's name and its text, as the feed's reply has them.
QStringList plainRows(const QByteArray &reply) {
    QStringList rows;
    const QJsonArray items = QJsonDocument::fromJson(reply).object().value(QStringLiteral("items")).toArray();
    for (const QJsonValue &item : items) {
        const QJsonObject post = item.toObject();
        rows.append(post.value(QStringLiteral("author")).toObject().value(QStringLiteral("name")).toString() +
                    QLatin1Char('\n') + post.value(QStringLiteral("content_text")).toString());
    }
    return rows;
}

const char *kPlainList = R"(
import QtQuick
ListView {
    objectName: "plainList"
    anchors.fill: parent
    model: 1000
    spacing: 8
    delegate: Rectangle {
        required property int index
        width: ListView.view.width
        height: %1
        color: index % 2 ? "#F2F4F7" : "#FFFFFF"
        Text { anchors.centerIn: parent; text: "Rangée " + parent.index; textFormat: Text.PlainText }
    }
}
)";

} // namespace

int main(int argc, char **argv) {
    BenchSummary::noteBuild();
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    SiteThread site;
    if (!site.listening()) {
        std::fprintf(stderr, "community_feed_bench: the stand-in site cannot listen\n");
        return 2;
    }
    QTemporaryDir temp;
    Preferences::useFileForTesting(temp.filePath(QStringLiteral("preferences.ini")));
    MemorySecureStore store;
    SecureStore::setInstanceForTesting(&store);
    WpApiServiceTesting::setSettings(site.origin());
    setYoutubeThumbnailOriginForTesting(site.origin());

    const QJsonArray demo = feedItems(site.origin());

    QQmlApplicationEngine engine;
    SiteImageNetworkFactory imageNetwork;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setNetworkAccessManagerFactory(&imageNetwork);
    engine.load(QUrl(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaWindow.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        std::fprintf(stderr, "community_feed_bench: no window\n");
        return 2;
    }
    window->resize(900, 720);
    window->show();
    Bench bench(window);
    const QUrl page(QStringLiteral("qrc:/Zentrovia/Community/CommunityScreen.qml"));

    QTemporaryDir plainDir;
    const auto writePage = [&plainDir](const char *name, const QByteArray &qml) {
        QFile file(plainDir.filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(qml);
        return QUrl::fromLocalFile(file.fileName());
    };
    const QUrl plainFeedPage = writePage("PlainFeed.qml", kPlainFeed);
    QNetworkAccessManager plainNetwork;

    // Open: 50 posts, the floor's 50 plain rows of the same reply and the empty feed, interleaved.
    const QByteArray fifty = feedOf(demo, 50);
    const QByteArray empty = R"({"items": []})";
    std::vector<double> openPosts, openPlain, openEmpty;
    enum class Open { Posts, Plain, Empty };
    for (int run = 0; run < runs; ++run) {
        for (const Open kind : {Open::Posts, Open::Plain, Open::Empty}) {
            site.serveFeed(kind == Open::Empty ? empty : fifty);
            bench.unload();
            QElapsedTimer clock;
            clock.start();
            double ms = -1;
            if (kind == Open::Plain) {
                window->setProperty("content", plainFeedPage);
                QNetworkReply *reply = plainNetwork.get(QNetworkRequest(QUrl(site.origin() + kFeed)));
                ms = bench.firstFrameAfter(clock, [&] {
                    QQuickItem *list = bench.find("plainFeed");
                    if (!list || !reply->isFinished())
                        return false;
                    if (list->property("count").toInt() == 0)
                        list->setProperty("model", plainRows(reply->readAll()));
                    return list->property("count").toInt() == 50;
                });
                reply->deleteLater();
            } else {
                window->setProperty("content", page);
                ms = bench.firstFrameAfter(clock, [&] {
                    if (kind == Open::Empty) {
                        QQuickItem *message = bench.find("feedMessage");
                        return message && message->isVisible();
                    }
                    QQuickItem *list = bench.find("feedList");
                    return list && list->property("count").toInt() == 50 && bench.find("postCard") != nullptr;
                });
            }
            (kind == Open::Posts ? openPosts : kind == Open::Plain ? openPlain : openEmpty).push_back(ms);
        }
    }

    // Scroll: 1000 posts, then the plain list.
    site.serveFeed(feedOf(demo, 1000));
    bench.load(page);
    QQuickItem *feedList = nullptr;
    waitFor([&] {
        feedList = bench.find("feedList");
        return feedList && feedList->property("count").toInt() == 1000;
    });
    if (!feedList) {
        std::fprintf(stderr, "community_feed_bench: the 1000-post feed did not show\n");
        return 1;
    }
    waitFor([] { return false; }, 500);
    const std::vector<double> feedFrames = bench.scroll(feedList, 40);
    const qreal feedHeight = feedList->property("contentHeight").toReal();

    // Rows as tall as the cards on average.
    const int rowHeight = int(feedHeight / 1000 - 8);
    bench.load(
        writePage("PlainList.qml", QByteArray(kPlainList).replace("%1", QByteArray::number(rowHeight))));
    QQuickItem *plainList = nullptr;
    waitFor([&] { return (plainList = bench.find("plainList")) != nullptr; });
    waitFor([] { return false; }, 500);
    const std::vector<double> plainFrames = plainList ? bench.scroll(plainList, 40) : std::vector<double>();

    using BenchSummary::ratio;
    const BenchSummary::Summary posts = BenchSummary::summarise(openPosts);
    const BenchSummary::Summary plainOpen = BenchSummary::summarise(openPlain);
    const BenchSummary::Summary none = BenchSummary::summarise(openEmpty);
    std::printf("open, %d runs (ms)              min     median  max\n", runs);
    std::printf("  50 posts, first cards shown   %7.1f %7.1f %7.1f   %s\n", posts.min, posts.median,
                posts.max, ratio(posts.median, plainOpen.median).c_str());
    std::printf("  floor: 50 plain rows, bare page %5.1f %7.1f %7.1f\n", plainOpen.min, plainOpen.median,
                plainOpen.max);
    std::printf("  the page, empty feed          %7.1f %7.1f %7.1f   (no ratio: the page's own cost)\n",
                none.min, none.median, none.max);
    const BenchSummary::Summary feed = BenchSummary::summarise(feedFrames);
    const BenchSummary::Summary plain = BenchSummary::summarise(plainFrames);
    std::printf("scroll at 40 px a frame (ms)     frames  median  p95     worst\n");
    std::printf("  1000 posts (%6.0f px)         %6zu %7.2f %7.2f %7.2f   %s\n", feedHeight, feed.count,
                feed.median, feed.p95, feed.max, ratio(feed.median, plain.median).c_str());
    std::printf("  floor: 1000 plain rows of %3d px %4zu %7.2f %7.2f %7.2f\n", rowHeight, plain.count,
                plain.median, plain.p95, plain.max);
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
