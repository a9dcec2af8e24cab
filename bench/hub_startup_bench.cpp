// The client's start-up for a signed-in member with 20 cached servers, as main.cpp starts it, against a
// stand-in site on its own thread (on a fixed loopback port, so that the cache keeps its entries):
//   hub_startup_bench seed CACHE_DIR PORT          fills the cache (run once, not measured)
//   hub_startup_bench run CACHE_DIR PORT T0_NS     one measured start
//   hub_startup_bench signed-out CACHE_DIR PORT T0_NS
//                                                  one measured start with nobody signed in (an
//                                                  empty CACHE_DIR): up to the first frame whose
//                                                  member bar offers the sign-in, not the window's
//                                                  empty first frame, drawn before the view is made
// T0_NS is the launch time (nanoseconds since the epoch, taken by the caller right before exec).
// ZVR_BENCH_HOLD_MS holds every reply of the stand-in back that long (a real site's round trip).
// `run` prints first_frame_ms (launch to the first frame whose rail shows the 20 servers; with
// `signed-out`, the first whose member bar offers the sign-in), the objects of that frame
// (objects_at_start, items_at_start, elevation_effects), 10 s later rss_kib and uss_kib, then the
// CPU of the next 20 s (idle_cpu_ms), the connections the site accepted by then (site_connections)
// and the CPU of 20 s more with the window in the background (background_idle_cpu_ms). The
// stand-in's thread lives in the same process (a few MiB of it).
// ZVR_BENCH_TYPES=1 adds, on stderr, that frame's objects by type.

#include "bench_process.h"
#include "bench_summary.h"
#include "messenger_site_state.h"
#include "platform/preferences.h"
#include "platform/qt/qt_colour_scheme.h"
#include "platform/qt/qt_window_manager.h"
#include "platform/qt/scene_graph_choice.h"
#include "platform/qt/site_image_network.h"
#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "services/signed_in_start.h"
#include "services/theme_mode_controller.h"
#include "services/wp_api_service_testing.h"
#include "shell/app_shell_state.h"
#include "shell/notification_routing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "theme/zentrovia_theme.h"
#include "ui_plugins.h"

#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSemaphore>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <functional>
#include <pthread.h>

namespace {

constexpr int kServers = 20;

/// The stand-in site on a thread of its own, camille (member 1) on 20 servers.
class SiteThread {
public:
    SiteThread(quint16 port, int holdMs) {
        QSemaphore ready;
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, port, holdMs, &ready] {
                m_site = std::make_unique<StandInSite>();
                registerAllRoutes(*m_site);
                if (holdMs > 0)
                    m_site->decorate(
                        [holdMs](const SiteRequest &, SiteReply &reply) { reply.delayMs += holdMs; });
                MessengerSiteState &state = m_site->store<MessengerSiteState>();
                for (int i = int(state.servers.size()); i < kServers + 1; ++i) {
                    const qint64 id = 200 + i;
                    state.servers.append(
                        {id, QStringLiteral("Serveur de test %1").arg(i), {}, {}, false, {{1, "owner"}}});
                    state.channels.append({id * 10, id, QStringLiteral("général"), "text", "", 0});
                }
                // Server 4 is lucas's alone: camille's list is 1, 2, 3 and the 17 added.
                pthread_getcpuclockid(pthread_self(), &m_clock);
                m_listening = m_site->listen(port);
                m_session = m_site->store<SiteAccounts>().openSession(1);
                ready.release();
            },
            Qt::QueuedConnection);
        m_anchor.moveToThread(&m_thread);
        ready.acquire();
    }
    ~SiteThread() {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { m_site.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    QString session() const { return m_session; }
    /// The CPU the site's thread has spent: the client's figures leave it out.
    double cpuMs() const { return BenchProcess::cpuMs(m_clock); }
    int connectionsAccepted() {
        int accepted = 0;
        QMetaObject::invokeMethod(
            &m_anchor, [&] { accepted = m_site->connectionsAccepted(); }, Qt::BlockingQueuedConnection);
        return accepted;
    }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<StandInSite> m_site;
    bool m_listening = false;
    QString m_session;
    clockid_t m_clock = CLOCK_THREAD_CPUTIME_ID;
};

QCoro::Task<> openCacheInBackground() {
    try {
        co_await MessengerLocalCache::instance().ensureReady();
    } catch (...) {
    }
}

/// What the first frame was made of: every object reachable from the window (items, the trees of
/// their popups, open or not, and the non-visual objects they hold), the items among them and the
/// Material elevation effects.
void printObjectCounts(QQuickWindow *window) {
    QSet<QObject *> seen;
    QList<QObject *> pending{window, window->contentItem()};
    int items = 0;
    int effects = 0;
    while (!pending.isEmpty()) {
        QObject *object = pending.takeLast();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            ++items;
            for (QQuickItem *child : item->childItems())
                pending.append(child);
        }
        if (QByteArray(object->metaObject()->className()).startsWith("ElevationEffect"))
            ++effects;
        // A popup's own item is neither its child nor, while it is closed, in the window's tree.
        if (object->inherits("QQuickPopup")) {
            pending.append(object->property("background").value<QQuickItem *>());
            pending.append(object->property("contentItem").value<QQuickItem *>());
        }
        pending.append(object->children());
    }
    // What to make on demand next: the frame's objects by type, the most numerous first.
    if (qEnvironmentVariableIsSet("ZVR_BENCH_TYPES")) {
        QHash<QByteArray, int> byType;
        for (QObject *object : std::as_const(seen))
            ++byType[object->metaObject()->className()];
        QList<std::pair<int, QByteArray>> sorted;
        for (auto it = byType.cbegin(); it != byType.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        for (const auto &[count, type] : std::as_const(sorted))
            std::fprintf(stderr, "objects_of_type %5d %s\n", count, type.constData());
    }
    std::printf("objects_at_start=%lld\nitems_at_start=%d\nelevation_effects=%d\n",
                static_cast<long long>(seen.size()), items, effects);
    std::fflush(stdout);
}

/// Whether a frame would draw the member's bar offering the sign-in ("Se connecter"), which it does
/// once the start knows that nobody is signed in.
bool signInOffered(QQuickItem *root) {
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item || !item->isVisible() || item->opacity() <= 0)
            continue;
        if (item->objectName() == QLatin1String("memberStatusBar") && item->height() > 0)
            return item->property("offerSignIn").toBool() && !item->property("signedIn").toBool();
        pending.append(item->childItems());
    }
    return false;
}

int fail(const char *message) {
    std::fprintf(stderr, "hub_startup_bench: %s\n", message);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    BenchSummary::noteBuild();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (argc < 4 || (mode != "seed" && mode != "run" && mode != "signed-out"))
        return fail("usage: hub_startup_bench seed|run|signed-out CACHE_DIR PORT [T0_NS]");
    const bool signedOut = mode == "signed-out";
    const qint64 launch = argc > 4 ? QByteArray(argv[4]).toLongLong() : BenchProcess::nowNs();
    const QString cacheDir = QString::fromLocal8Bit(argv[2]);
    const quint16 port = QByteArray(argv[3]).toUShort();
    const int holdMs = qEnvironmentVariableIntValue("ZVR_BENCH_HOLD_MS");

    QStandardPaths::setTestModeEnabled(true);
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    SceneGraphChoice::apply();

    SiteThread site(port, mode == "seed" ? 0 : holdMs);
    if (!site.listening())
        return fail("the stand-in site cannot listen");
    Preferences::useFileForTesting(cacheDir + QStringLiteral("/preferences.ini"));
    MemorySecureStore store;
    if (!signedOut)
        store.entries.insert(
            QStringLiteral("zvr_wp_cookie_map_v1"),
            QString::fromUtf8(QJsonDocument(QJsonObject{{SiteAccounts::kLoginCookie, site.session()}})
                                  .toJson(QJsonDocument::Compact)));
    SecureStore::setInstanceForTesting(&store);
    WpApiServiceTesting::setSettings(QStringLiteral("http://127.0.0.1:%1").arg(port));
    MessengerLocalCache::setDirectoryForTesting(cacheDir);

    if (mode == "seed") {
        const WpApiService api;
        // As a run in which camille was signed in: the cache is hers and the preferences remember her.
        runSync(MemberSession::instance().reload());
        if (MemberSession::instance().userId() != 1)
            return fail("the stand-in did not sign camille in");
        const QList<MessengerServer> servers = runSync(api.fetchMessengerServers());
        runSync(MessengerLocalCache::instance().putServers(servers));
        std::printf("seeded %lld servers\n", static_cast<long long>(servers.size()));
        SecureStore::setInstanceForTesting(nullptr);
        return servers.size() == kServers ? 0 : 1;
    }

    // As main.cpp: the window is prepared, then the cache opens in the background and the view loads.
    QQmlApplicationEngine engine;
    SiteImageNetworkFactory imageNetwork;
    QtColourScheme colourScheme;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setNetworkAccessManagerFactory(&imageNetwork);
    engine.load(QUrl(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaWindow.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return fail("no window");
    QtWindowManager windowManager(window);
    WindowManager::setInstance(&windowManager);
    PlatformColourScheme::setInstance(&colourScheme);
    prepareMainWindow(windowManager,
                      [](std::function<void()> show) { QTimer::singleShot(0, qApp, std::move(show)); });
    runSync(MessengerLocalCache::initPlatform());
    ThemeModeController::instance().load();
    ZentroviaTheme::instance().refresh();
    openCacheInBackground();
    routeServiceNotifications();
    SignedInStart::begin();
    window->setProperty("content", QUrl(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml")));

    QPointer<QObject> hubState;
    bool counted = false;
    BenchProcess::reportFirstFrame(
        window, launch,
        [&] {
            if (signedOut) {
                const bool shown = signInOffered(window->contentItem());
                if (shown && !counted) {
                    counted = true;
                    printObjectCounts(window);
                }
                return shown;
            }
            if (!hubState) {
                auto *view = window->property("view").value<QQuickItem *>();
                QQuickItem *hub =
                    view ? view->findChild<QQuickItem *>(QStringLiteral("MessengerHubScreen")) : nullptr;
                hubState = hub ? hub->property("hubState").value<QObject *>() : nullptr;
            }
            QObject *servers = hubState ? hubState->property("servers").value<QObject *>() : nullptr;
            const bool shown = servers && servers->property("count").toInt() == kServers;
            if (shown && !counted) {
                counted = true;
                printObjectCounts(window);
            }
            return shown;
        },
        {[&site] { return site.cpuMs(); },
         [&site] { std::printf("site_connections=%d\n", site.connectionsAccepted()); },
         // What the shell does when the window loses the focus: the periodic work stops.
         [] { AppShellState::applyApplicationState(Qt::ApplicationInactive); }});
    const int code = app.exec();
    SecureStore::setInstanceForTesting(nullptr);
    return code;
}
