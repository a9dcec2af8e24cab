// The home page with the QML modules, under Xvfb, against the stand-in site on loopback (its fuller
// front page: 45 news posts, reviews, agenda, games): from pushing the page to the first frame after
// its five content loads have settled and the pictures in view are decoded, for the first opening of
// the process and for the second one (site client, pictures and QML components warm); beside the
// floor of the same run, the plainest program doing the page's kind of work: a pushed bare page that
// asks the site for what the home page asked for (the routes of a first opening, recorded before
// the runs), reads their JSON into plain rows of a ListView and shows the same pictures in view with
// plain `Image`s at the sizes the page gave them, cold on every run.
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
#include "widgets/app_navigator.h"
#include "widgets/site_picture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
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

/// The site pictures in view, each with the box it was shown in.
QVariantList picturesInView(QQuickItem *root) {
    QVariantList pictures;
    const QRectF window(QPointF(), root->window()->size());
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        auto *picture = qobject_cast<SitePicture *>(item);
        if (picture && picture->status() == SitePicture::Ready &&
            item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(window))
            pictures.append(QVariantMap{{"source", picture->source()},
                                        {"w", std::ceil(item->width())},
                                        {"h", std::ceil(item->height())}});
        queue.append(item->childItems());
    }
    return pictures;
}

const char *kPlainHome = R"(
import QtQuick
Item {
    objectName: "plainHome"
    property var rows: []
    property var pictures: []
    Flow {
        id: pictureFlow
        width: parent.width
        Repeater {
            model: parent.parent.pictures
            Image {
                required property var modelData
                objectName: "plainPicture"
                source: modelData.source
                width: modelData.w
                height: modelData.h
                sourceSize.width: modelData.w
                sourceSize.height: modelData.h
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
        }
    }
    ListView {
        anchors.top: pictureFlow.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        model: parent.rows
        delegate: Text {
            required property string modelData
            width: ListView.view.width
            text: modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }
}
)";

/// One plain row per record of a reply: its title, else its name.
QStringList rowsOf(const QByteArray &reply) {
    QStringList rows;
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QJsonArray records = document.isArray() ? document.array() : QJsonArray{document.object()};
    for (const QJsonValue &record : records) {
        const QJsonValue title = record.toObject().value(QStringLiteral("title"));
        rows.append(title.isObject()
                        ? title.toObject().value(QStringLiteral("rendered")).toString()
                        : record.toObject().value(QStringLiteral("name")).toString(title.toString()));
    }
    return rows;
}

/// Every plain picture has come (or failed).
bool plainPicturesDone(QQuickItem *page, int expected) {
    int done = 0;
    for (QQuickItem *item : page->childItems().value(0)->childItems()) {
        const int status =
            item->objectName() == QLatin1String("plainPicture") ? item->property("status").toInt() : 0;
        done += status == 1 || status == 3 ? 1 : 0; // Image.Ready, Image.Error
    }
    return done >= expected;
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

    const auto homeShown = [&](QQuickItem *&page) {
        return QmlView::waitFor(
            [&] {
                page = view.find(QStringLiteral("HomeScreen"));
                QObject *state = page ? page->property("homeState").value<QObject *>() : nullptr;
                return state && contentSettled(state) && view.find(QStringLiteral("homeList")) &&
                       picturesDecoded(page);
            },
            20000);
    };
    const auto popHome = [&] {
        AppNavigator::instance().pop();
        QmlView::waitFor([&] { return view.find(QStringLiteral("HomeScreen")) == nullptr; });
        QmlView::waitFor([] { return false; }, 400);
    };

    // What a first opening asks of the site and shows: the floor's work.
    QStringList routes;
    QVariantList pictures;
    {
        site.clearRequests();
        AppNavigator::instance().push(home);
        QQuickItem *page = nullptr;
        if (!homeShown(page))
            return 3;
        for (const SiteRequest &request : site.requests()) {
            if (request.method == "GET" && request.path.startsWith(QLatin1String("/wp-json/")))
                routes.append(site.origin() + QString::fromLatin1(request.target));
        }
        pictures = picturesInView(page);
        popHome();
    }
    QFile plainPage(temp.filePath(QStringLiteral("PlainHome.qml")));
    if (!plainPage.open(QIODevice::WriteOnly))
        return 3;
    plainPage.write(kPlainHome);
    plainPage.close();
    QNetworkAccessManager plainNetwork;

    std::vector<double> plainFirstFrame, firstOpening, secondOpening;
    for (int run = 0; run < runs; ++run) {
        // Each run begins cold as far as the pictures go: the second opening finds them shared.
        SitePicture::clearCacheForTesting();

        qint64 start = frames.clock.nsecsElapsed();
        AppNavigator::instance().push(QUrl::fromLocalFile(plainPage.fileName()));
        QList<QNetworkReply *> replies;
        for (const QString &route : routes)
            replies.append(plainNetwork.get(QNetworkRequest(QUrl(route))));
        QQuickItem *plain = nullptr;
        QmlView::waitFor([&] {
            plain = view.find(QStringLiteral("plainHome"));
            return plain && std::all_of(replies.begin(), replies.end(),
                                        [](QNetworkReply *r) { return r->isFinished(); });
        });
        if (!plain)
            return 3;
        QStringList rows;
        for (QNetworkReply *reply : replies) {
            rows += rowsOf(reply->readAll());
            delete reply;
        }
        // Another address on every run, so that the engine's own picture cache holds none of them.
        QVariantList coldPictures;
        for (const QVariant &picture : pictures) {
            QVariantMap cold = picture.toMap();
            cold["source"] = cold["source"].toString() + QStringLiteral("?run=%1").arg(run);
            coldPictures.append(cold);
        }
        plain->setProperty("rows", rows);
        plain->setProperty("pictures", coldPictures);
        QmlView::waitFor([&] { return plainPicturesDone(plain, int(coldPictures.size())); }, 20000);
        plainFirstFrame.push_back(frames.nextFrameAfter(start));
        AppNavigator::instance().pop();
        QmlView::waitFor([&] { return view.find(QStringLiteral("plainHome")) == nullptr; });
        QmlView::waitFor([] { return false; }, 300);

        for (std::vector<double> *samples : {&firstOpening, &secondOpening}) {
            start = frames.clock.nsecsElapsed();
            AppNavigator::instance().push(home);
            QQuickItem *page = nullptr;
            if (!homeShown(page))
                return 3;
            samples->push_back(frames.nextFrameAfter(start));
            QmlView::waitFor([] { return false; }, 300);
            popHome();
        }
    }

    std::printf("home page, %d runs, stand-in front page (45 posts, reviews, agenda, 20 games)\n", runs);
    std::printf("floor: %lld routes, %lld pictures in view\n", static_cast<long long>(routes.size()),
                static_cast<long long>(pictures.size()));
    const BenchSummary::Summary floor = BenchSummary::summarise(plainFirstFrame);
    BenchSummary::printLine("floor: same loads and pictures, plain, to frame", floor);
    BenchSummary::printLine("home: first opening, push to first frame of content",
                            BenchSummary::summarise(firstOpening), &floor);
    BenchSummary::printLine("home: second opening, push to first frame of content",
                            BenchSummary::summarise(secondOpening), &floor);
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
