// The article page with the QML modules, under Xvfb, against the stand-in site on loopback: the
// stand-in's long read (194 blocks, 50 pictures, videos) from its push to its blocks being ready and
// to the first frame after that, then the frame times of a scroll from its top to its end; beside
// the floor of the same run, the plainest program that shows the same article: a pushed page with a
// ListView and nothing else, the article fetched from the same route and read from its JSON, and its
// blocks (cut once before the runs: cutting is the page's own work) as plain texts, a picture's by its
// address.
// Prints median, minimum and maximum in milliseconds over the runs, and beside each push its ratio to
// the floor's median (the scroll has no floor of its own).
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/article_page_bench [RUNS]

#include "bench_start.h"
#include "content_fixtures.h"
#include "news/article/content_blocks_model.h"
#include "platform/preferences.h"
#include "services/app_update_service_testing.h"
#include "services/wp_api_service_testing.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "ui_plugins.h"
#include "ui_support/qml_view.h"
#include "ui_support/test_qml.h"
#include "utils/video_link_utils.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"
#include "widgets/site_picture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using BenchSummary::summarise;

/// Counts the frames the window shows and gives the time of the last one.
struct FrameClock {
    QElapsedTimer clock;
    int frames = 0;
    qint64 lastNs = 0;
    explicit FrameClock(QQuickWindow *window) {
        clock.start();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            ++frames;
            lastNs = clock.nsecsElapsed();
        });
    }
    /// Waits for the next frame after now; gives its time since `startNs`, in ms.
    double nextFrameAfter(qint64 startNs) {
        const int seen = frames;
        QmlView::waitFor([&] { return frames > seen; }, 10000);
        return double(lastNs - startNs) / 1e6;
    }
};

const char *kPlainBlocks = R"(
import QtQuick
ListView {
    objectName: "plainBlocks"
    spacing: 12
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

QUrl articleRoute(const QString &origin, int id) {
    return QUrl(origin +
                QStringLiteral("/wp-json/wp/v2/posts/%1?_embed=author,wp:featuredmedia,wp:term").arg(id));
}

QJsonObject fetchedArticle(QNetworkReply *reply) {
    return QJsonDocument::fromJson(reply->readAll()).object();
}

} // namespace

int main(int argc, char **argv) {
    BenchStart::beforeApplication();
    QGuiApplication app(argc, argv);
    BenchStart::afterApplication();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir temp;
    Preferences::useFileForTesting(temp.filePath(QStringLiteral("preferences.ini")));
    BenchStart::Site stand;
    StandInSite &site = stand.site;
    if (!stand.listen())
        return 2;
    WpApiServiceTesting::resetJar();
    setYoutubeThumbnailOriginForTesting(site.origin());
    AppUpdateServiceTesting::environment().manifestOrigin = site.origin();

    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(1280, 720));
    if (!view.root())
        return 2;
    QmlView::waitFor([] { return false; }, 1500);
    FrameClock frames(view.window);
    const ContentFixture &longRead = longReadFixture();

    QNetworkAccessManager plainNetwork;
    QStringList plainTexts;
    {
        QNetworkReply *reply = plainNetwork.get(QNetworkRequest(articleRoute(site.origin(), longRead.id)));
        QmlView::waitFor([&] { return reply->isFinished(); });
        const QString html = fetchedArticle(reply)
                                 .value(QStringLiteral("content"))
                                 .toObject()
                                 .value(QStringLiteral("rendered"))
                                 .toString();
        for (const ContentBlock &block : ContentBlocksModel::blocksOf(html))
            plainTexts.append(block.isImage() ? block.imageUrl : block.text);
        delete reply;
    }
    QFile plainPage(temp.filePath(QStringLiteral("PlainBlocks.qml")));
    if (plainTexts.size() != longRead.expectedBlocks || !plainPage.open(QIODevice::WriteOnly))
        return 3;
    plainPage.write(kPlainBlocks);
    plainPage.close();
    const QUrl plainUrl = QUrl::fromLocalFile(plainPage.fileName());

    std::vector<double> plainFirstFrame, blocksReady, articleFirstFrame, scrollMedian, scrollP95, scrollMax;
    int scrollFrames = 0;
    for (int run = 0; run < runs; ++run) {
        // Pictures come from the site again on every run, as on a first opening.
        SitePicture::clearCacheForTesting();

        // The floor: the same article's blocks as plain texts in a bare list.
        qint64 start = frames.clock.nsecsElapsed();
        AppNavigator::instance().push(plainUrl);
        QNetworkReply *reply = plainNetwork.get(QNetworkRequest(articleRoute(site.origin(), longRead.id)));
        QQuickItem *plain = nullptr;
        QmlView::waitFor([&] {
            plain = view.find(QStringLiteral("plainBlocks"));
            return plain && reply->isFinished();
        });
        if (!plain || fetchedArticle(reply).isEmpty())
            return 3;
        delete reply;
        plain->setProperty("model", plainTexts);
        plainFirstFrame.push_back(frames.nextFrameAfter(start));
        AppNavigator::instance().pop();
        QmlView::waitFor([&] { return view.find(QStringLiteral("plainBlocks")) == nullptr; });
        QmlView::waitFor([] { return false; }, 300);

        // The long read.
        Article article;
        article.id = longRead.id;
        start = frames.clock.nsecsElapsed();
        auto opening = AppPages::article(article);
        QQuickItem *list = nullptr;
        QmlView::waitFor(
            [&] {
                list = view.find(QStringLiteral("articleList"));
                return list && list->property("count").toInt() == longRead.expectedBlocks;
            },
            20000);
        if (!list)
            return 3;
        const qint64 ready = frames.clock.nsecsElapsed();
        blocksReady.push_back(double(ready - start) / 1e6);
        articleFirstFrame.push_back(frames.nextFrameAfter(start));
        QmlView::waitFor([] { return false; }, 500);

        // A scroll from top to end, 90 px a frame (5400 px/s at 60 frames a second).
        std::vector<double> frameTimes;
        qint64 previous = frames.clock.nsecsElapsed();
        for (int step = 0; step < 2000 && !list->property("atYEnd").toBool(); ++step) {
            list->setProperty("contentY", list->property("contentY").toReal() + 90);
            frames.nextFrameAfter(previous);
            frameTimes.push_back(double(frames.lastNs - previous) / 1e6);
            previous = frames.lastNs;
        }
        scrollFrames = int(frameTimes.size());
        const BenchSummary::Summary scroll = summarise(frameTimes);
        scrollMedian.push_back(scroll.median);
        scrollP95.push_back(scroll.p95);
        scrollMax.push_back(scroll.max);

        AppNavigator::instance().pop();
        QmlView::waitFor([&] { return view.find(QStringLiteral("articleList")) == nullptr; });
        QmlView::waitFor([] { return false; }, 300);
    }

    std::printf("article page, %d runs, stand-in long read: %d blocks, %d pictures\n", runs,
                longRead.expectedBlocks, longRead.expectedImages);
    const BenchSummary::Summary floor = summarise(plainFirstFrame);
    BenchSummary::printLine("floor: same blocks as plain texts, push to frame", floor);
    BenchSummary::printLine("article: push to blocks ready", summarise(blocksReady), &floor);
    BenchSummary::printLine("article: push to first frame", summarise(articleFirstFrame), &floor);
    BenchSummary::printLine("scroll to end: median frame", summarise(scrollMedian));
    BenchSummary::printLine("scroll to end: 95th percentile frame", summarise(scrollP95));
    BenchSummary::printLine("scroll to end: longest frame", summarise(scrollMax));
    std::printf("scroll to end: %d frames of 90 px\n", scrollFrames);
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
