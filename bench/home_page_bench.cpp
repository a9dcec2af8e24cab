// The home page with the QML modules, under Xvfb, against the stand-in site on loopback (its fuller
// front page: 45 news posts, reviews, agenda, games): from pushing the page to the first frame after
// its five content loads have settled and the pictures in view are decoded, for the first opening of
// the process and for the second one (site client, pictures and QML components warm); beside the
// floor of the same run, pushing a page with nothing but the application bar to its first frame.
// Prints median, minimum and maximum in milliseconds over the runs, and beside each opening its ratio
// to the floor's median.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/home_page_bench [RUNS]

#include "bench_start.h"
#include "content_catalog.h"
#include "platform/preferences.h"
#include "services/app_update_service_testing.h"
#include "services/wp_api_service_testing.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "ui_plugins.h"
#include "ui_support/qml_view.h"
#include "ui_support/test_qml.h"
#include "widgets/app_navigator.h"
#include "widgets/site_picture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
    double nextFrameAfter(qint64 startNs) {
        const int seen = frames;
        QmlView::waitFor([&] { return frames > seen; }, 10000);
        return double(lastNs - startNs) / 1e6;
    }
};

// The page's five content loads have settled (the state's statuses are 0 while waiting).
bool contentSettled(QObject *state) {
    for (const char *status :
         {"articlesStatus", "gamesStatus", "gameReviewsStatus", "hardwareReviewsStatus", "eventsStatus"}) {
        if (state->property(status).toInt() == 0)
            return false;
    }
    return true;
}

// Every site picture inside the window that is shown has its picture or has failed. A picture is
// hidden until it has one (its wrapper shows its fallback meanwhile): whether it is shown is its
// wrapper's visibility.
bool picturesDecoded(QQuickItem *root) {
    const QRectF window(QPointF(), root->window()->size());
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        auto *picture = qobject_cast<SitePicture *>(item);
        if (!(picture && item->parentItem() ? item->parentItem() : item)->isVisible())
            continue;
        if (picture) {
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const bool inView = box.intersects(window) && !picture->source().isEmpty();
            if (inView &&
                (picture->status() == SitePicture::Loading || picture->status() == SitePicture::Null))
                return false;
        }
        queue.append(item->childItems());
    }
    return true;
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
    seedHomeContent(site);
    if (!stand.listen())
        return 2;
    WpApiServiceTesting::resetJar();
    AppUpdateServiceTesting::environment().manifestOrigin = site.origin();

    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(1280, 720));
    if (!view.root())
        return 2;
    QmlView::waitFor([] { return false; }, 1500);
    FrameClock frames(view.window);
    const QUrl home = AppNavigator::page(QStringLiteral("News"), QStringLiteral("HomeScreen"));

    std::vector<double> emptyFirstFrame, firstOpening, secondOpening;
    for (int run = 0; run < runs; ++run) {
        // Each run begins cold as far as the pictures go: the second opening finds them shared.
        SitePicture::clearCacheForTesting();

        qint64 start = frames.clock.nsecsElapsed();
        AppNavigator::instance().push(QUrl(testQmlUrl("EmptyPageHarness.qml")));
        QmlView::waitFor([&] { return view.find(QStringLiteral("EmptyPageHarness")) != nullptr; });
        emptyFirstFrame.push_back(frames.nextFrameAfter(start));
        AppNavigator::instance().pop();
        QmlView::waitFor([&] { return view.find(QStringLiteral("EmptyPageHarness")) == nullptr; });
        QmlView::waitFor([] { return false; }, 300);

        for (std::vector<double> *samples : {&firstOpening, &secondOpening}) {
            start = frames.clock.nsecsElapsed();
            AppNavigator::instance().push(home);
            QQuickItem *page = nullptr;
            QmlView::waitFor(
                [&] {
                    page = view.find(QStringLiteral("HomeScreen"));
                    QObject *state = page ? page->property("homeState").value<QObject *>() : nullptr;
                    return state && contentSettled(state) && view.find(QStringLiteral("homeList")) &&
                           picturesDecoded(page);
                },
                20000);
            if (!page)
                return 3;
            samples->push_back(frames.nextFrameAfter(start));
            QmlView::waitFor([] { return false; }, 300);
            AppNavigator::instance().pop();
            QmlView::waitFor([&] { return view.find(QStringLiteral("HomeScreen")) == nullptr; });
            QmlView::waitFor([] { return false; }, 400);
        }
    }

    std::printf("home page, %d runs, stand-in front page (45 posts, reviews, agenda, 20 games)\n", runs);
    const BenchSummary::Summary floor = BenchSummary::summarise(emptyFirstFrame);
    BenchSummary::printLine("empty page: push to first frame (floor)", floor);
    BenchSummary::printLine("home: first opening, push to first frame of content",
                            BenchSummary::summarise(firstOpening), &floor);
    BenchSummary::printLine("home: second opening, push to first frame of content",
                            BenchSummary::summarise(secondOpening), &floor);
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
