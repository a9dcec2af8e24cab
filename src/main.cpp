/*
 * Brings up the application: process-wide settings first, then the window, the platform services
 * behind their interfaces, and last the view inside the window. `Application` holds the objects
 * those interfaces are given, and lives in main() until the event loop has ended. Start-up is a
 * coroutine that can finish, or fail, before the loop runs or while it does, and an `AppError`
 * leads to exit code 1 either way.
 */
#include "messenger/message/voice_recordings.h"
#include "platform/qt/qml_file_picker.h"
#include "platform/qt/qt_audio_player.h"
#include "platform/qt/qt_audio_recorder.h"
#include "platform/qt/qt_colour_scheme.h"
#include "platform/qt/qt_share_sheet.h"
#include "platform/qt/qt_url_launcher.h"
#include "platform/qt/qt_window_manager.h"
#include "platform/qt/scene_graph_choice.h"
#include "platform/qt/site_image_network.h"
#include "platform/qt/toolkit_language.h"
#include "services/messenger_local_cache.h"
#include "services/signed_in_start.h"
#include "services/theme_mode_controller.h"
#include "shell/notification_routing.h"
#include "theme/zentrovia_theme.h"
#include "ui_plugins.h"
#include "utils/app_error.h"
#include "utils/background_work.h"
#include "voice/dm_call_controller.h"
#include "voice/rtc/gst_looping_sound.h"
#include "voice/voice_room_call_media.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

// Members are destroyed from the last to the first, so the file picker and the window manager,
// built on the engine or its window, go before the engine. The engine owns the window it loaded;
// the QPointer turns null when that window is deleted.
struct Application {
    QQmlApplicationEngine engine;
    QPointer<QQuickWindow> window;
    std::unique_ptr<QtWindowManager> windowManager;
    QtColourScheme colourScheme;
    QtUrlLauncher urlLauncher;
    QtShareSheet shareSheet;
    SiteImageNetworkFactory imageNetwork;
    std::unique_ptr<QmlFilePicker> filePicker;
};

// The caller does not await this task, so an exception let out of it would reach no handler.
QCoro::Task<> openCacheInBackground() {
    try {
        co_await MessengerLocalCache::instance().ensureReady();
    } catch (...) {
        // The cache reports and retries on its own use; start-up does not wait for it.
    }
}

QCoro::Task<> startUp(Application &app) {
    // The window exists before the view: it is prepared first, then shown while the rest starts.
    app.engine.addImportPath(QStringLiteral("qrc:/"));
    // Set before the load, since the engine makes its network managers through this factory.
    app.engine.setNetworkAccessManagerFactory(&app.imageNetwork);
    QObject::connect(&app.engine, &QQmlEngine::quit, qApp, &QCoreApplication::quit);
    app.engine.load(QUrl(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaWindow.qml")));
    // load() does not throw: a QML error shows as an empty root list, and a root that is no window
    // as a null cast. Both end in the error below.
    if (!app.engine.rootObjects().isEmpty())
        app.window = qobject_cast<QQuickWindow *>(app.engine.rootObjects().constFirst());
    if (!app.window)
        throw AppError(QStringLiteral("Impossible de créer la fenêtre."));
    // The setInstance calls receive plain addresses of objects in `app`, which therefore has to
    // outlive their use. The factories further down return a new object to the caller instead.
    app.windowManager = std::make_unique<QtWindowManager>(app.window);
    WindowManager::setInstance(app.windowManager.get());
    PlatformColourScheme::setInstance(&app.colourScheme);
    UrlLauncher::setInstance(&app.urlLauncher);
    app.shareSheet.setWindow(app.window);
    ShareSheet::setInstance(&app.shareSheet);
    app.filePicker = std::make_unique<QmlFilePicker>(&app.engine, app.window);
    FilePicker::setInstance(app.filePicker.get());
    AudioRecorder::setFactory([] { return std::make_unique<QtAudioRecorder>(); });
    AudioPlayer::setFactory([] { return std::make_unique<QtAudioPlayer>(); });
    LoopingSound::setFactory([] { return std::make_unique<GstLoopingSound>(); });
    DmCallController::setMediaFactory(
        [](const WpApiService &api) { return std::make_unique<VoiceRoomCallMedia>(api); });

    // The zero timer puts the showing off until the event loop next turns, rather than doing it
    // inside this call.
    prepareMainWindow(*app.windowManager,
                      [](std::function<void()> show) { QTimer::singleShot(0, qApp, std::move(show)); });

    // The first point where start-up can suspend. What stands above has run before main() reaches
    // exec(); what follows may run inside the event loop.
    co_await MessengerLocalCache::initPlatform();
    ThemeModeController::instance().load();
    ZentroviaTheme::instance().refresh();
    openCacheInBackground();
    // Recordings an earlier run left (a crash, a window closed mid-recording) go without waiting.
    BackgroundWork::run([] { return VoiceRecordings::removeLeftovers(); });

    routeServiceNotifications();
    // Before the view is made: the remembered member's cached servers are read on the cache's thread
    // and the keychain is asked while the QML is created.
    SignedInStart::begin();
    // The view is read straight after the content is set, so the window has to create it within
    // this assignment; a view that came later would count as a failure.
    app.window->setProperty("content", QUrl(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml")));
    if (!app.window->property("view").value<QQuickItem *>())
        throw AppError(QStringLiteral("Impossible de charger l’interface."));
}

} // namespace

int main(int argc, char *argv[]) {
    // The default applies to windows created afterwards, so it comes before any exists. The style
    // below likewise has to be chosen before QML loads the controls.
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication qtApp(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Zentrovia"));
    QGuiApplication::setApplicationName(QStringLiteral("Zentrovia Messenger"));
    ToolkitLanguage::useFrench(qtApp);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    SceneGraphChoice::apply();

    Application app;
    bool failed = false;
    // The coroutine reaches `app` and `failed` through the lambda's captures, so the lambda is
    // kept in a named variable that lives past exec(); a temporary would leave the resumed
    // coroutine with dangling captures.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await startUp(app);
        } catch (const AppError &error) {
            QTextStream(stderr) << error.display() << "\n";
            failed = true;
            QCoreApplication::exit(1);
        }
    };
    auto starting = run();
    // exit() has no effect while no event loop runs, so a failure before the first suspension is
    // caught here; otherwise exec() would start with no one to end it.
    if (failed)
        return 1;
    const int code = qtApp.exec();
    return failed ? 1 : code;
}
