// Renders one screen of the client to a PNG, against an in-process stand-in site:
//   zvr-screenshot SCREEN light|dark WIDTH OUT.png [signed-in] [scroll=TARGET]
// SCREEN: app, menu, notification, update (the badge and the update offer), home, games, community, account,
// edit-profile, public-profile; the shared content views: content-blocks (the stand-in's long read as
// the article page lays out its blocks), content-blocks-scrolled (further down, at the missing
// picture), content-views (pictures, the HTML view, the type scale); the article page: article (the
// long read, with its hero), article-plain (a post without picture), review (the stand-in's review),
// discussion (a post's comments six levels deep, the reply banner open, the panel at the top);
// the hub, signed in as camille: hub-server (a server open), hub-directory, hub-create (the
// create-server dialog), hub-add-server (the add-server sheet), hub-narrow (the narrow layout at any
// width, a server open), hub-narrow-dms, hub-voice (the sidebar with lucas joined to a voice channel
// through the site's voice route, one speaking, a full channel), hub-voice-pane, hub-voice-connecting,
// hub-voice-failed and hub-voice-joined (the tavern's pane after "Rejoindre": the site not answering,
// refusing, and in the room with lucas speaking and ines muted; a fake audio stack), hub-editor (the
// channel editor), hub-invite (the invitation dialog), hub-join (the join dialog after a check),
// hub-status (the status sheet); view-<name> for a gallery of views
// (tests/ui_support/qml/<Name>Gallery.qml: view-rich-content is RichContentGallery.qml).
// TARGET scrolls the article page: "end", the index of a body block, or the objectName of one of its
// views (readerReviewsSlot, commentsPanel) brought to the top. Run it
// under Xvfb for faithful Material rendering (scripts/screenshot.sh).

#include "content_fixtures.h"
#include "messenger_site_state.h"
#include "news/article_screen.h"
#include "platform/colour_scheme.h"
#include "platform/preferences.h"
#include "platform/qt/qt_window_manager.h"
#include "routes_update.h"
#include "services/app_update_service_testing.h"
#include "services/theme_mode_controller.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/fake_rtc_stack.h"
#include "support/test_support.h"
#include "ui_plugins.h"
#include "ui_support/fake_media.h"
#include "ui_support/qml_view.h"
#include "ui_support/test_qml.h"
#include "utils/article_html.h"
#include "utils/video_link_utils.h"
#include "widgets/app_navigator.h"
#include "widgets/notification_routing.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
void settle(int ms) {
    QmlView::waitFor([] { return false; }, ms);
}

// A member joins a voice channel through the site's own route, as his client would.
void joinVoice(StandInSite &site, int userId, qint64 channelId, bool muted, int audioLevel) {
    const QString session = site.store<SiteAccounts>().openSession(userId);
    QNetworkAccessManager network;
    const QString base =
        site.origin() + QStringLiteral("/wp-json/zentrovia/v1/messenger/channels/%1/voice/").arg(channelId);
    for (const auto &[route, body] :
         {std::pair{QStringLiteral("join"), QJsonObject{{"muted", muted}}},
          std::pair{
              QStringLiteral("heartbeat"),
              QJsonObject{{"muted", muted}, {"speaking", audioLevel > 5}, {"audio_level", audioLevel}}}}) {
        QNetworkRequest request(QUrl(base + route));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Cookie", (SiteAccounts::kLoginCookie + QLatin1Char('=') + session).toUtf8());
        std::unique_ptr<QNetworkReply> reply(
            network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int fail(const QString &message) {
    QTextStream(stderr) << "zvr-screenshot: " << message << "\n";
    return 2;
}
} // namespace

int main(int argc, char **argv) {
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return fail(QStringLiteral("usage: zvr-screenshot SCREEN light|dark WIDTH OUT.png [signed-in]"));
    const QString screen = args[0];
    const bool dark = args[1] == QLatin1String("dark");
    const int width = args[2].toInt();
    const QString out = args[3];
    const bool hubScreen = screen.startsWith(QLatin1String("hub-"));
    const bool signedIn = hubScreen || args.mid(4).contains(QLatin1String("signed-in"));
    QString scroll;
    for (const QString &arg : args.mid(4)) {
        if (arg.startsWith(QLatin1String("scroll=")))
            scroll = arg.mid(7);
    }

    QTemporaryDir temp;
    Preferences::useFileForTesting(temp.filePath(QStringLiteral("preferences.ini")));
    MemorySecureStore store;
    SecureStore::setInstanceForTesting(&store);
    StandInSite site;
    registerAllRoutes(site);
    if (!site.listen())
        return fail(QStringLiteral("the stand-in site cannot listen"));
    WpApiServiceTesting::setSettings(site.origin());
    WpApiServiceTesting::resetJar();
    setYoutubeThumbnailOriginForTesting(site.origin());
    if (signedIn) {
        const QString session = site.store<SiteAccounts>().openSession(1);
        QJsonObject jar{{SiteAccounts::kLoginCookie, session}};
        store.entries.insert(QStringLiteral("zvr_wp_cookie_map_v1"),
                             QString::fromUtf8(QJsonDocument(jar).toJson(QJsonDocument::Compact)));
    }

    FixedColourScheme scheme(dark);
    PlatformColourScheme::setInstance(&scheme);
    ThemeModeController::instance().setMode(dark ? ThemeModeController::Mode::Dark
                                                 : ThemeModeController::Mode::Light);
    routeServiceNotifications();
    // The update checks stay on the stand-in site; only the update screen gets the stand-in's offer.
    AppUpdateServiceTesting::environment().manifestOrigin = site.origin();
    if (screen == QLatin1String("update"))
        site.store<UpdateSiteState>().offerUpdate();

    // The voice pane's engine on a fake audio stack: no sound server under Xvfb.
    FakeRtcStack::Installed fakeAudio;
    const bool voiceRoom = screen.startsWith(QLatin1String("hub-voice-"));
    if (screen == QLatin1String("hub-voice-joined")) {
        // lucas speaks in the tavern, ines sits there muted.
        joinVoice(site, 2, 12, false, 64);
        joinVoice(site, 3, 12, true, 0);
    } else if (screen == QLatin1String("hub-voice-connecting")) {
        SiteReply hanging = SiteReply::json(QJsonObject());
        hanging.hang = true;
        site.script("POST", QStringLiteral("/wp-json/zentrovia/v1/messenger/channels/12/voice/join"),
                    hanging);
    } else if (screen == QLatin1String("hub-voice-failed")) {
        site.script("POST", QStringLiteral("/wp-json/zentrovia/v1/messenger/channels/12/voice/join"),
                    SiteReply::wpError(409, QStringLiteral("zvr_room_full"),
                                       QStringLiteral("Ce salon vocal est complet.")));
    }
    if (screen == QLatin1String("hub-voice") || screen == QLatin1String("hub-voice-pane")) {
        // lucas speaks in the tavern; the raid is full (two places), camille muted there.
        joinVoice(site, 2, 12, false, 64);
        site.store<MessengerSiteState>().channel(13)->userLimit = 2;
        joinVoice(site, 1, 13, true, 0);
        joinVoice(site, 2, 13, false, 0);
    }

    // "view-<name>": a gallery of views in place of the application; it reads the stand-in's origin
    // from its `origin` property.
    const bool gallery = screen.startsWith(QLatin1String("view-"));
    QString galleryFile;
    for (const QString &word : screen.mid(5).split(QLatin1Char('-'), Qt::SkipEmptyParts))
        galleryFile += word.left(1).toUpper() + word.mid(1);
    galleryFile += QStringLiteral("Gallery.qml");
    // Galleries build composers over hosts that post nothing (`channelHost` takes voice and video,
    // `conversationHost` neither), with a microphone that records nothing.
    FakeComposerHost channelHost;
    FakeComposerHost conversationHost;
    conversationHost.audio = conversationHost.video = false;
    FakeAudioRecorder::install(std::make_shared<FakeRecorderLog>());
    std::unique_ptr<QtWindowManager> windowManager;
    const bool contentHarness = screen.startsWith(QLatin1String("content-"));
    const QString harnessUrl = testQmlUrl(
        screen == QLatin1String("content-views") ? "ContentViewsHarness.qml" : "ContentBlocksHarness.qml");
    const QString content = gallery          ? testQmlUrl(galleryFile.toUtf8().constData())
                            : contentHarness ? harnessUrl
                                             : QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml");
    QmlView view(content, QSize(width, width >= 1280 ? 720 : 600), [&windowManager](QQuickWindow *window) {
        windowManager = std::make_unique<QtWindowManager>(window);
        WindowManager::setInstance(windowManager.get());
    });
    if (!view.root() || !view.window)
        return fail(QStringLiteral("the application view did not load"));
    if (gallery) {
        view.root()->setProperty("origin", site.origin());
        view.root()->setProperty("channelHost", QVariant::fromValue<QObject *>(&channelHost));
        view.root()->setProperty("conversationHost", QVariant::fromValue<QObject *>(&conversationHost));
    }
    settle(1200);

    static const QHash<QString, QUrl> sectionPages{
        {QStringLiteral("home"), AppNavigator::page(QStringLiteral("News"), QStringLiteral("HomeScreen"))},
        {QStringLiteral("games"), AppNavigator::page(QStringLiteral("News"), QStringLiteral("GamesScreen"))},
        {QStringLiteral("community"),
         AppNavigator::page(QStringLiteral("Community"), QStringLiteral("CommunityScreen"))},
        {QStringLiteral("account"), AppNavigator::screen(QStringLiteral("ProfileScreen"))},
        {QStringLiteral("edit-profile"), AppNavigator::screen(QStringLiteral("EditProfileScreen"))},
        {QStringLiteral("public-profile"), AppNavigator::screen(QStringLiteral("PublicProfileScreen"))},
    };
    // The article pages: which stand-in record each opens (the opener's id and type).
    static const QHash<QString, std::pair<qint64, QString>> articlePages{
        {QStringLiteral("article"), {longReadFixture().id, QStringLiteral("post")}},
        {QStringLiteral("article-plain"), {103, QStringLiteral("post")}},
        {QStringLiteral("review"), {201, QStringLiteral("review")}},
        {QStringLiteral("discussion"), {102, QStringLiteral("post")}},
    };
    if (screen == QLatin1String("content-blocks") || screen == QLatin1String("content-blocks-scrolled")) {
        const QString html = withSiteOrigin(longReadFixture().content, site.origin());
        view.root()->setProperty("html", html);
        // The pull-to-refresh indicator in its refreshing state, over the top of the list.
        view.root()->setProperty("refreshing", screen == QLatin1String("content-blocks"));
        if (screen.endsWith(QLatin1String("-scrolled"))) {
            // Down to the chapter whose picture is missing: a heading, a quote, a list and the fallback.
            const QList<ContentBlock> blocks =
                ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html));
            int missing = 0;
            while (missing < blocks.size() &&
                   !blocks[missing].imageUrl.contains(QLatin1String(kMissingImageMark)))
                ++missing;
            auto *list = view.root()->property("list").value<QObject *>();
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, std::max(0, missing - 3)),
                                      Q_ARG(int, 1));
        }
        settle(2500);
    } else if (screen == QLatin1String("content-views")) {
        view.root()->setProperty("origin", site.origin());
        view.root()->setProperty(
            "html",
            QStringLiteral(
                "<h3>Hollow Knight&nbsp;: Silksong</h3><p>Hornet explore <strong>Pharloom</strong>, un "
                "royaume "
                "<em>tissé de soie</em>. <a href=\"https://exemple.fr/silksong\">Lire la fiche</a> ou "
                "<a href=\"javascript:alert(1)\">ce lien piégé</a>.</p><ul><li>Metroidvania</li><li>Team "
                "Cherry</li></ul><blockquote>Une suite à la hauteur.</blockquote>"
                "<p><img src=\"%1/wp-content/uploads/2026/03/silksong-large-1600x600.jpg\" width=\"1600\" "
                "height=\"600\"></p><p>&lt;b&gt;tapé tel quel&lt;/b&gt;</p>")
                .arg(site.origin()));
        settle(2000);
    } else if (articlePages.contains(screen)) {
        Article article;
        article.id = articlePages.value(screen).first;
        article.postType = articlePages.value(screen).second;
        ArticleScreen::open(view.root(), article);
        QQuickItem *list = nullptr;
        if (!QmlView::waitFor([&] { return (list = view.find(QStringLiteral("articleList"))) != nullptr; },
                              8000))
            return fail(QStringLiteral("the article page did not load"));
        settle(800);
        if (screen == QLatin1String("discussion")) {
            // The reply banner open on the deepest reply, the panel at the top of the view.
            QQuickItem *panel = view.find(QStringLiteral("commentsPanel"));
            if (!panel)
                return fail(QStringLiteral("no comments panel"));
            QMetaObject::invokeMethod(panel, "replyTo", Q_ARG(QVariant, 311),
                                      Q_ARG(QVariant, QStringLiteral("Camille Laurent")));
            if (scroll.isEmpty())
                scroll = QStringLiteral("commentsPanel");
        }
        // Twice: the footer grows once the reader reviews and comments have come.
        for (int pass = 0; pass < 2; ++pass) {
            bool isIndex = false;
            const int index = scroll.toInt(&isIndex);
            if (scroll == QLatin1String("end")) {
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
            } else if (isIndex) {
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1));
            } else if (!scroll.isEmpty()) {
                QQuickItem *target = view.find(scroll);
                if (!target)
                    return fail(QStringLiteral("nothing named ") + scroll);
                auto *content = list->property("contentItem").value<QQuickItem *>();
                list->setProperty("contentY", target->mapToItem(content, QPointF(0, 0)).y() - 12);
            }
            settle(1500);
        }
    } else if (sectionPages.contains(screen)) {
        AppNavigator::instance().push(sectionPages.value(screen), {},
                                      NavigationRequest::Transition::SectionRise);
        settle(1200);
    } else if (screen == QLatin1String("menu")) {
        QQuickItem *button = view.find(QStringLiteral("toolboxButton"));
        if (!button)
            return fail(QStringLiteral("no toolbox button"));
        QMetaObject::invokeMethod(button, "clicked");
        settle(800);
    } else if (screen == QLatin1String("notification")) {
        TransientNotifications::instance().show(QStringLiteral("Exception: Profil indisponible."));
        settle(600);
    } else if (screen == QLatin1String("update")) {
        AppUpdateInfo info;
        info.version = QStringLiteral("1.4.2");
        info.build = 57;
        AppUpdateServiceTesting::setPending(info);
        settle(300);
    } else if (hubScreen) {
        QQuickItem *hub = view.find(QStringLiteral("MessengerHubScreen"));
        auto *hubState = hub ? hub->property("hubState").value<QObject *>() : nullptr;
        if (!hubState)
            return fail(QStringLiteral("no hub"));
        if (screen.startsWith(QLatin1String("hub-narrow")))
            hub->setProperty("wide", false);
        static const QStringList onServer{"hub-server", "hub-narrow",     "hub-create", "hub-add-server",
                                          "hub-voice",  "hub-voice-pane", "hub-editor", "hub-invite",
                                          "hub-join",   "hub-status"};
        if (onServer.contains(screen) || voiceRoom)
            QMetaObject::invokeMethod(hubState, "openServer", Q_ARG(qint64, 1), Q_ARG(bool, false));
        else if (screen == QLatin1String("hub-directory"))
            QMetaObject::invokeMethod(hubState, "openDirectory");
        settle(800);
        if (screen == QLatin1String("hub-create")) {
            QMetaObject::invokeMethod(hubState, "chooseAddServer", Q_ARG(QString, QStringLiteral("create")));
        } else if (screen == QLatin1String("hub-add-server")) {
            QObject *sheet = hub->findChild<QObject *>(QStringLiteral("addServerSheet"));
            if (!sheet)
                return fail(QStringLiteral("no add-server sheet"));
            QMetaObject::invokeMethod(sheet, "open");
        } else if (screen == QLatin1String("hub-voice-pane")) {
            QMetaObject::invokeMethod(hubState, "selectChannel", Q_ARG(qint64, 12));
        } else if (voiceRoom) {
            // The member presses "Rejoindre" in the tavern's pane.
            QMetaObject::invokeMethod(hubState, "selectChannel", Q_ARG(qint64, 12));
            settle(600);
            QQuickItem *join = view.find(QStringLiteral("voiceJoinButton"));
            if (!join)
                return fail(QStringLiteral("no voice pane"));
            QMetaObject::invokeMethod(join, "clicked");
            settle(1500);
        } else if (screen == QLatin1String("hub-editor")) {
            QMetaObject::invokeMethod(hubState, "showEditChannelDialog", Q_ARG(qint64, 13));
        } else if (screen == QLatin1String("hub-invite")) {
            QMetaObject::invokeMethod(hubState, "createInviteForSelectedServer");
        } else if (screen == QLatin1String("hub-join")) {
            QMetaObject::invokeMethod(hubState, "joinViaInvite");
            settle(500);
            QQuickItem *field = view.find(QStringLiteral("inviteField"));
            if (!field)
                return fail(QStringLiteral("no join dialog"));
            field->setProperty("text", site.origin() + QStringLiteral("/messenger/invite/Rolistes7"));
            QObject *dialog = view.find(QStringLiteral("dialogHost"))
                                  ->findChild<QObject *>(QStringLiteral("joinInviteDialog"));
            QObject *joinState = dialog ? dialog->property("joinState").value<QObject *>() : nullptr;
            if (!joinState)
                return fail(QStringLiteral("no join state"));
            QMetaObject::invokeMethod(joinState, "check");
        } else if (screen == QLatin1String("hub-status")) {
            QObject *sheet = hub->findChild<QObject *>(QStringLiteral("statusSheet"));
            if (!sheet)
                return fail(QStringLiteral("no status sheet"));
            QMetaObject::invokeMethod(sheet, "open");
        }
        settle(800);
    } else if (screen != QLatin1String("app") && !gallery) {
        return fail(QStringLiteral("unknown screen ") + screen);
    }

    const QImage image = view.window->grabWindow();
    if (image.isNull() || !image.save(out))
        return fail(QStringLiteral("cannot write ") + out);
    QTextStream(stdout) << out << "\n";
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
