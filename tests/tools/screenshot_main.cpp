// Renders one screen of the client to a PNG, against an in-process stand-in site:
//   zvr-screenshot SCREEN light|dark WIDTH OUT.png [signed-in] [rest-closed] [scroll=TARGET]
// SCREEN: app, menu, notification, update (the badge and the update offer), home, games, community, account,
// edit-profile and public-profile (signed in); the community feed further down (community-posts-<index>: that
// post at the top), in its waiting, empty and failed states (community-waiting, community-empty,
// community-failed), with its notifications sheet open (community-notifications, signed in),
// its composer filled (community-composer-image, signed in; community-composer-gif,
// community-composer-background) and its sheets open (community-sheet-gif, -mood, -textbg,
// -lifeevent, -share);
// the shared content views: content-blocks (the stand-in's long read as
// the article page lays out its blocks), content-blocks-scrolled (further down, at the missing
// picture), content-views (pictures, the HTML view, the type scale); the article page: article (the
// long read, with its hero), article-plain (a post without picture), review (the stand-in's review),
// discussion (a post's comments six levels deep, the reply banner open, the panel at the top),
// discussion-more (the same post with 150 comments more: the panel's end after the first page);
// the games: game (a full game page), game-bare (no picture, PEGI or description), game-reviews (a
// game's reader reviews);
// the hub, signed in as camille: hub-server (a server open), hub-directory, hub-create (the
// create-server dialog), hub-add-server (the add-server sheet), hub-narrow (the narrow layout at any
// width, a server open), hub-narrow-dms, hub-voice (the sidebar with lucas joined to a voice channel
// through the site's voice route, one speaking, a full channel), hub-voice-pane, hub-voice-connecting,
// hub-voice-failed and hub-voice-joined (the tavern's pane after "Rejoindre": the site not answering,
// refusing, and in the room with lucas speaking and ines muted; a fake audio stack), hub-voice-livekit
// (the same room on a stand-in LiveKit server, lucas speaking there), hub-voice-livekit-lost (that
// room after the server went away), hub-editor (the
// channel editor), hub-invite (the invitation dialog), hub-join (the join dialog after a check),
// hub-status (the status sheet), hub-members-sheet (the narrow members sheet), hub-member-actions (a
// member's action sheet), hub-mini-profile and hub-mini-profile-self (the card of lucas, of camille),
// hub-settings (the server settings page), hub-settings-end (its end), hub-settings-members (its members
// page); view-<name> for a gallery of views (tests/ui_support/qml/<Name>Gallery.qml: view-rich-content
// is RichContentGallery.qml; view-community-notifications shows the notifications button with a badge
// of 128; view-text-channel+pinned gives TextChannelGallery.qml the variant "pinned"; view-composer+
// unreachable signs in and shows the composers while the site fails); the private-message
// screens of screenshot_private_messages.h (signed in). TARGET scrolls the article page: "end", the index of
// a body block, or the objectName of one of its views (readerReviewsSlot, commentsPanel) brought to the top;
// on the game pages "end" or a distance from the top in pixels. Run it under Xvfb for faithful Material
// rendering (scripts/screenshot.sh).

#include "content_catalog.h"
#include "content_fixtures.h"
#include "livekit_stand_in_server.h"
#include "messenger_site_state.h"
#include "models/game.h"
#include "news/home/home_hero_slider_state.h"
#include "platform/colour_scheme.h"
#include "platform/preferences.h"
#include "platform/qt/qt_window_manager.h"
#include "platform/qt/toolkit_language.h"
#include "routes_update.h"
#include "screenshot_home.h"
#include "screenshot_private_messages.h"
#include "services/app_update_service_testing.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/theme_mode_controller.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "shell/notification_routing.h"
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
#include "widgets/app_pages.h"

#include <algorithm>

#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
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
#include <QTest>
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

bool anySpinnerRunning(const QQuickItem *item) {
    if (!item->isVisible())
        return false;
    if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool())
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem *child) { return anySpinnerRunning(child); });
}

int fail(const QString &message) {
    QTextStream(stderr) << "zvr-screenshot: " << message << "\n";
    return 2;
}
} // namespace

int main(int argc, char **argv) {
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    // As the program runs: French locale and Qt's French texts.
    ToolkitLanguage::useFrench(app);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // A picture shows the first slide, however long the machine takes to draw it.
    HomeHeroSliderState::setAdvanceIntervalForTesting(24 * 60 * 60 * 1000);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return fail(QStringLiteral(
            "usage: zvr-screenshot SCREEN light|dark WIDTH OUT.png [signed-in] [rest-closed]"));
    const QString screen = args[0];
    const bool dark = args[1] == QLatin1String("dark");
    const int width = args[2].toInt();
    const QString out = args[3];
    const bool hubScreen = screen.startsWith(QLatin1String("hub-"));
    // Screens that only a member reaches: signed out, the own profile and the form fail to load and
    // the uploads, notifications and GIF searches are refused.
    static const QStringList memberScreens{
        "edit-profile",         "public-profile",          "public-profile-collection", "public-profile-hype",
        "public-profile-posts", "community-notifications", "community-composer-image",  "view-gif-sheet"};
    const bool signedIn = hubScreen || PrivateMessagesShots::handles(screen) ||
                          memberScreens.contains(screen) || args.mid(4).contains(QLatin1String("signed-in"));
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
    // rest-closed: the site's REST routes closed to guests (a security plugin's setting).
    if (args.mid(4).contains(QLatin1String("rest-closed")))
        closeRestToGuests(site);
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
    // hub-voice-livekit: the tavern's room on a stand-in LiveKit server (fake audio too), where lucas
    // speaks and ines sits without a microphone.
    std::unique_ptr<LiveKitStandInServer> liveKit;
    const QString liveKitRoom = MessengerSiteState::LiveKitRooms::roomOf(12);
    if (screen.startsWith(QLatin1String("hub-voice-livekit"))) {
        liveKit = std::make_unique<LiveKitStandInServer>(std::make_unique<FakeRtcStack>());
        if (!liveKit->listen())
            return fail(QStringLiteral("the LiveKit stand-in did not listen"));
        LiveKitStandInServer *media = liveKit.get();
        MessengerSiteState &messenger = site.store<MessengerSiteState>();
        messenger.liveKit.channelIds = {12};
        messenger.liveKit.url = media->url();
        messenger.liveKit.token = [media](const QString &identity, const QString &name, const QString &room) {
            return media->token(identity, name, room);
        };
        liveKit->injectParticipant(liveKitRoom, QStringLiteral("u2"), QStringLiteral("Lucas Moreau"), true);
        liveKit->injectParticipant(liveKitRoom, QStringLiteral("u3"), QStringLiteral("Inès Garnier"));
    }
    if (screen == QLatin1String("hub-voice") || screen == QLatin1String("hub-voice-pane")) {
        // lucas speaks in the tavern; the raid is full (two places), camille muted there.
        joinVoice(site, 2, 12, false, 64);
        site.store<MessengerSiteState>().channel(13)->userLimit = 2;
        joinVoice(site, 1, 13, true, 0);
        joinVoice(site, 2, 13, false, 0);
    }

    // The community feed's states other than its posts, and the unread count of the notifications' gallery.
    const QString feedPath = SiteRoutePrefix::kCommunity + QStringLiteral("/feed");
    if (screen == QLatin1String("community-waiting")) {
        SiteReply never;
        never.hang = true;
        site.script("GET", feedPath, never);
    } else if (screen == QLatin1String("community-empty")) {
        site.script("GET", feedPath, SiteReply::rawJson(R"({"items": []})"));
    } else if (screen == QLatin1String("community-failed")) {
        site.script("GET", feedPath, SiteReply::rawJson(R"({"message": "Le fil est en maintenance."})", 503));
    } else if (screen == QLatin1String("view-community-notifications")) {
        site.script("GET", SiteRoutePrefix::kMobile + QStringLiteral("/profile"),
                    SiteReply::rawJson(R"({"profile": {"id": 1, "unread_notifications": 128}})"));
    }

    // "view-<name>": a gallery of views in place of the application; it reads the stand-in's origin
    // from its `origin` property.
    // "view-<name>+<variant>" gives the gallery its `variant` (a state to show).
    const bool gallery = screen.startsWith(QLatin1String("view-"));
    const QString galleryName = screen.mid(5).section(QLatin1Char('+'), 0, 0);
    const QString galleryVariant = screen.section(QLatin1Char('+'), 1);
    QString galleryFile;
    for (const QString &word : galleryName.split(QLatin1Char('-'), Qt::SkipEmptyParts))
        galleryFile += word.left(1).toUpper() + word.mid(1);
    galleryFile += QStringLiteral("Gallery.qml");
    // Galleries build composers over hosts that post nothing (`channelHost` takes voice and video,
    // `conversationHost` neither), with a microphone that records nothing.
    FakeComposerHost channelHost;
    FakeComposerHost conversationHost;
    conversationHost.audio = conversationHost.video = false;
    FakeAudioRecorder::install(std::make_shared<FakeRecorderLog>());

    if (PrivateMessagesShots::handles(screen))
        PrivateMessagesShots::prepareSite(site, screen);
    // "+unreachable": the member signed in while the site fails to answer (the composers locked).
    if (gallery && galleryVariant == QLatin1String("unreachable")) {
        runSync(MemberSession::instance().reload());
        site.script("GET", SiteRoutePrefix::kMobile + QStringLiteral("/profile"),
                    SiteReply::html("<p>There has been a critical error on this website.</p>", 500));
        runSync(MemberSession::instance().reload());
    }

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
        // A gallery may script site replies ({method, path, body}; "{origin}" in a body is the
        // stand-in's) and point the mouse at something (hoverAt); it starts loading on `origin`.
        for (const QVariant &entry : view.root()->property("siteScripts").toList()) {
            const QVariantMap script = entry.toMap();
            QByteArray body = QJsonDocument::fromVariant(script.value(QStringLiteral("body"))).toJson();
            body.replace("{origin}", site.origin().toUtf8());
            site.script(script.value(QStringLiteral("method")).toString().toUtf8(),
                        script.value(QStringLiteral("path")).toString(), SiteReply::rawJson(body));
        }
        view.root()->setProperty("variant", galleryVariant);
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
        {QStringLiteral("discussion-more"), {102, QStringLiteral("post")}},
    };
    // The game pages: which stand-in game each opens (game-reviews: its reader reviews).
    static const QHash<QString, qint64> gamePages{
        {QStringLiteral("game"), 58},
        {QStringLiteral("game-bare"), 57},
        {QStringLiteral("game-reviews"), 58},
    };
    if (isHomeScreen(screen)) {
        if (const QString error = showHomeScreen(screen, site, view); !error.isEmpty())
            return fail(error);
    } else if (screen == QLatin1String("content-blocks") ||
               screen == QLatin1String("content-blocks-scrolled")) {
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
            // The blocks are cut off the window's thread: the list fills a moment after the body is set.
            auto *list = view.root()->property("list").value<QObject *>();
            QmlView::waitFor([&] { return list && list->property("count").toInt() > missing; }, 8000);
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
        if (screen == QLatin1String("discussion-more")) {
            // More comments than the site's first page holds, after the post's own (the last one
            // a minute ago): the button for the next ones shows.
            QList<AddedComment> more;
            const QDateTime first = QDateTime::currentDateTime().addSecs(-60 * 150);
            for (int n = 0; n < 150; ++n)
                more.append({5000 + n, 0,
                             first.addSecs(60 * n).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                             QStringLiteral("Commentaire %1 de la suite.").arg(n + 1)});
            addComments(site, 102, more);
            if (scroll.isEmpty())
                scroll = QStringLiteral("end");
        }
        Article article;
        article.id = articlePages.value(screen).first;
        article.postType = articlePages.value(screen).second;
        AppPages::article(article);
        QQuickItem *list = nullptr;
        if (!QmlView::waitFor([&] { return (list = view.find(QStringLiteral("articleList"))) != nullptr; },
                              8000))
            return fail(QStringLiteral("the article page did not load"));
        // The card's foot is made over the frames after the first one.
        QmlView::waitFor(
            [&] {
                QQuickItem *foot = view.find(QStringLiteral("articleFooterBody"));
                return foot && foot->property("item").value<QObject *>() != nullptr;
            },
            8000);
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
    } else if (gamePages.contains(screen)) {
        Game game;
        game.id = gamePages.value(screen);
        QVariantMap properties{{QStringLiteral("game"), QVariant::fromValue(game)}};
        if (screen == QLatin1String("game-reviews"))
            properties = {{QStringLiteral("gameId"), double(game.id)},
                          {QStringLiteral("gameName"), "Hades II"}};
        AppNavigator::instance().push(
            AppNavigator::page(QStringLiteral("News"), screen == QLatin1String("game-reviews")
                                                           ? QStringLiteral("GameReaderReviewsScreen")
                                                           : QStringLiteral("GameDetailScreen")),
            properties);
        settle(2000);
        const QString listName = screen == QLatin1String("game-reviews") ? QStringLiteral("reviewsList")
                                                                         : QStringLiteral("gameDetailList");
        if (QQuickItem *list = view.find(listName); list && !scroll.isEmpty()) {
            // "end", or a distance from the top in pixels.
            const qreal end = list->property("contentHeight").toReal() - list->height();
            list->setProperty("contentY", scroll == QLatin1String("end") ? end : scroll.toDouble());
            settle(1500);
        }
    } else if (screen.startsWith(QLatin1String("community-"))) {
        AppNavigator::instance().push(sectionPages.value(QStringLiteral("community")), {},
                                      NavigationRequest::Transition::SectionRise);
        settle(1500);
        if (screen.startsWith(QLatin1String("community-posts-"))) {
            QQuickItem *list = view.find(QStringLiteral("feedList"));
            if (!list)
                return fail(QStringLiteral("no feed list"));
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, screen.section('-', 2).toInt()),
                                      Q_ARG(int, 0));
            settle(1500);
        } else if (screen == QLatin1String("community-notifications")) {
            QQuickItem *button = view.find(QStringLiteral("notificationsButton"));
            if (!button)
                return fail(QStringLiteral("no notifications button"));
            QMetaObject::invokeMethod(button, "clicked");
            settle(1200);
        } else if (screen.startsWith(QLatin1String("community-composer-")) ||
                   screen.startsWith(QLatin1String("community-sheet-"))) {
            QQuickItem *composerItem = view.find(QStringLiteral("communityComposer"));
            QObject *composer =
                composerItem ? composerItem->property("composerState").value<QObject *>() : nullptr;
            if (!composer)
                return fail(QStringLiteral("no composer"));
            const bool sheetOpen = screen.startsWith(QLatin1String("community-sheet-"));
            const QString variant = screen.section('-', 2);
            static FakeFilePicker picker;
            static QTemporaryDir pictures;
            if (sheetOpen) {
                // community-sheet-<gif|mood|textbg|lifeevent|share>: the tool's sheet or dialog open.
                const QHash<QString, QString> tools{{"gif", "toolGif"},
                                                    {"mood", "toolMood"},
                                                    {"textbg", "toolTextBg"},
                                                    {"lifeevent", "toolLifeEvent"},
                                                    {"share", "toolShare"}};
                QMetaObject::invokeMethod(composer, "chooseMoodActivity",
                                          Q_ARG(QString, QStringLiteral("strong")),
                                          Q_ARG(QString, QString()));
                QMetaObject::invokeMethod(composer, "chooseTextBg", Q_ARG(QString, QStringLiteral("ocean")));
                QQuickItem *tool = view.find(tools.value(variant));
                if (!tool)
                    return fail(QStringLiteral("no tool for ") + variant);
                QMetaObject::invokeMethod(tool, "clicked");
            } else if (variant == QLatin1String("image")) {
                // A picture of the member's, uploaded to the stand-in.
                QImage picture(960, 540, QImage::Format_RGB32);
                picture.fill(QColor(0x1E73BE));
                const QString path = pictures.filePath(QStringLiteral("souvenir.png"));
                picture.save(path);
                picker.images = {path};
                FilePicker::setInstance(&picker);
                QMetaObject::invokeMethod(composer, "pickImage");
                QMetaObject::invokeMethod(composer, "chooseMoodActivity",
                                          Q_ARG(QString, QStringLiteral("thankful")),
                                          Q_ARG(QString, QString()));
            } else if (variant == QLatin1String("gif")) {
                composer->setProperty("text", QStringLiteral("GG à toute l’équipe !"));
                QMetaObject::invokeMethod(
                    composer, "chooseGif",
                    Q_ARG(QString,
                          QStringLiteral("http://zentrovia.local/wp-content/uploads/zvr-demo/bravo.gif")));
                QMetaObject::invokeMethod(composer, "chooseMoodActivity",
                                          Q_ARG(QString, QStringLiteral("happy")),
                                          Q_ARG(QString, QStringLiteral("gaming")));
                QMetaObject::invokeMethod(composer, "chooseLifeEvent",
                                          Q_ARG(QString, QStringLiteral("travel")),
                                          Q_ARG(QString, QStringLiteral("Lisbonne")));
            } else if (variant == QLatin1String("background")) {
                composer->setProperty("text",
                                      QStringLiteral("Qui vient au festival de Lyon ?\nOn se retrouve devant "
                                                     "l’entrée à 10 h.\nJ’apporte les badges."));
                QMetaObject::invokeMethod(composer, "chooseTextBg", Q_ARG(QString, QStringLiteral("sunset")));
                QMetaObject::invokeMethod(composer, "chooseLifeEvent",
                                          Q_ARG(QString, QStringLiteral("celebration")),
                                          Q_ARG(QString, QString()));
            }
            settle(2000);
        }
    } else if (screen == QLatin1String("view-community-notifications")) {
        QMetaObject::invokeMethod(view.root()->property("flow").value<QObject *>(), "reloadUnreadCount");
        settle(800);
    } else if (screen.startsWith(QLatin1String("public-profile-"))) {
        // Lucas's profile (another member), or one's own on a given tab.
        QVariantMap fields;
        if (screen.endsWith(QLatin1String("-lucas")))
            fields.insert(QStringLiteral("userId"), 2);
        AppNavigator::instance().push(AppNavigator::screen(QStringLiteral("PublicProfileScreen")), fields);
        settle(1500);
        const int tab = screen.endsWith(QLatin1String("-collection")) ? 1
                        : screen.endsWith(QLatin1String("-hype"))     ? 2
                                                                      : 0;
        QQuickItem *body = view.find(QStringLiteral("profileBody"));
        QQuickItem *list = view.find(QStringLiteral("profileList"));
        QQuickItem *slot = view.find(QStringLiteral("tabSlot"));
        // public-profile-posts: one's own Posts tab, its cards below the pinned bar.
        if (body && list && slot && (tab > 0 || screen.endsWith(QLatin1String("-posts")))) {
            body->setProperty("tab", tab);
            settle(600);
            // The tab bar pinned under the app bar, the tab's content below it.
            auto *content = list->property("contentItem").value<QQuickItem *>();
            list->setProperty("contentY", slot->mapToItem(content, QPointF(0, 0)).y());
        }
        settle(1200);
    } else if (sectionPages.contains(screen)) {
        AppNavigator::instance().push(sectionPages.value(screen), {},
                                      NavigationRequest::Transition::SectionRise);
        settle(1200);
    } else if (screen == QLatin1String("menu")) {
        QQuickItem *button = view.find(QStringLiteral("toolboxButton"));
        if (!button)
            return fail(QStringLiteral("no toolbox button"));
        // A rail button is tapped, not clicked.
        QMetaObject::invokeMethod(button, "tapped");
        const bool open = QmlView::waitFor(
            [button] {
                auto *menu = button->findChild<QObject *>(QStringLiteral("toolboxMenu"));
                return menu && menu->property("opened").toBool();
            },
            3000);
        if (!open)
            return fail(QStringLiteral("the toolbox menu did not open"));
        settle(300);
    } else if (screen == QLatin1String("notification")) {
        TransientNotifications::instance().show(QStringLiteral("Profil indisponible."));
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
        if (screen.startsWith(QLatin1String("hub-member")) || screen.startsWith(QLatin1String("hub-mini")) ||
            screen.startsWith(QLatin1String("hub-settings"))) {
            // A fuller server than the demo's two members, every presence and role shown.
            site.script("GET", QStringLiteral("/wp-json/zentrovia/v1/messenger/servers/1/members"),
                        SiteReply::json(QJsonObject{{"my_role", "owner"},
                                                    {"members", QJsonDocument::fromJson(R"([
                                {"user_id":1,"display_name":"Camille Laurent","username":"camille","role":"owner","status":"online"},
                                {"user_id":2,"display_name":"Lucas Moreau","username":"lucas","role":"admin","status":"idle"},
                                {"user_id":5,"display_name":"Zoé Garnier","role":"member","status":"dnd"},
                                {"user_id":6,"display_name":"Bastien","role":"member","is_online":true},
                                {"user_id":7,"display_name":"Ana Sousa","role":"member","status":"invisible"},
                                {"user_id":8,"display_name":"","role":"member"}
                            ])")
                                                                    .array()}}));
            QMetaObject::invokeMethod(hubState, "openServer", Q_ARG(qint64, 1), Q_ARG(bool, false));
            if (screen == QLatin1String("hub-members-sheet"))
                hub->setProperty("wide", false);
        }
        if (onServer.contains(screen) || voiceRoom)
            QMetaObject::invokeMethod(hubState, "openServer", Q_ARG(qint64, 1), Q_ARG(bool, false));
        else if (screen == QLatin1String("hub-directory"))
            QMetaObject::invokeMethod(hubState, "openDirectory");
        // What follows acts on the open server's channels and members: they must have arrived.
        settle(800);
        QmlView::waitFor([&] { return !anySpinnerRunning(view.window->contentItem()); }, 8000);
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
            QQuickItem *join = nullptr;
            QmlView::waitFor(
                [&] { return (join = view.find(QStringLiteral("voiceJoinButton"))) != nullptr; });
            if (!join)
                return fail(QStringLiteral("no voice pane"));
            QMetaObject::invokeMethod(join, "clicked");
            settle(1500);
            if (liveKit) {
                liveKit->sendSpeakerChanges(liveKitRoom, {{QStringLiteral("u2"), 0.64}});
                settle(800);
                if (screen == QLatin1String("hub-voice-livekit-lost")) {
                    liveKit->closeAll();
                    settle(1500);
                }
            }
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
        } else if (screen == QLatin1String("hub-members-sheet")) {
            QMetaObject::invokeMethod(hubState, "openMembersSheet");
        } else if (screen.startsWith(QLatin1String("hub-member-")) ||
                   screen.startsWith(QLatin1String("hub-mini"))) {
            QQuickItem *panel = view.find(QStringLiteral("MessengerMembersPanel"));
            QObject *panelState = panel ? panel->property("panelState").value<QObject *>() : nullptr;
            if (!panelState)
                return fail(QStringLiteral("no members panel"));
            // Rows: the owner's header, camille, a gap, the admins' header, lucas, a gap, the members.
            if (screen == QLatin1String("hub-member-actions"))
                QMetaObject::invokeMethod(panelState, "showMemberMenu", Q_ARG(int, 4));
            else
                QMetaObject::invokeMethod(
                    panelState, "openMember",
                    Q_ARG(int, screen == QLatin1String("hub-mini-profile-self") ? 1 : 4));
        } else if (screen.startsWith(QLatin1String("hub-settings"))) {
            QMetaObject::invokeMethod(hubState, "openServerSettings");
            if (screen == QLatin1String("hub-settings-end")) {
                settle(800);
                QQuickItem *scroller = view.find(QStringLiteral("settingsScroller"));
                if (!scroller)
                    return fail(QStringLiteral("no settings page"));
                scroller->setProperty("contentY",
                                      scroller->property("contentHeight").toReal() - scroller->height());
            } else if (screen == QLatin1String("hub-settings-members")) {
                settle(800);
                QQuickItem *page = view.find(QStringLiteral("MessengerServerSettingsScreen"));
                QObject *settings = page ? page->property("settingsState").value<QObject *>() : nullptr;
                if (!settings)
                    return fail(QStringLiteral("no settings page"));
                QMetaObject::invokeMethod(settings, "manageRoles");
            }
        } else if (screen == QLatin1String("hub-status")) {
            QObject *sheet = hub->findChild<QObject *>(QStringLiteral("statusSheet"));
            if (!sheet)
                return fail(QStringLiteral("no status sheet"));
            QMetaObject::invokeMethod(sheet, "open");
        }
        settle(800);
    } else if (PrivateMessagesShots::handles(screen)) {
        QString error;
        if (!PrivateMessagesShots::show(screen, view, &error))
            return fail(error);
    } else if (screen != QLatin1String("app") && !gallery) {
        return fail(QStringLiteral("unknown screen ") + screen);
    }

    if (gallery) {
        const QPointF hoverAt = view.root()->property("hoverAt").toPointF();
        if (!hoverAt.isNull()) {
            QTest::mouseMove(view.window, hoverAt.toPoint());
            settle(400);
        }
    }
    // On a busy machine the site's replies come late: the picture waits for the spinners that loads
    // show to stop, except on the screens that show a wait on purpose.
    const bool showsWait =
        screen.endsWith(QLatin1String("-waiting")) || screen.endsWith(QLatin1String("-connecting"));
    if (!showsWait) {
        QmlView::waitFor([&] { return !anySpinnerRunning(view.window->contentItem()); }, 8000);
        settle(300);
    }
    const QImage image = view.window->grabWindow();
    if (image.isNull() || !image.save(out))
        return fail(QStringLiteral("cannot write ") + out);
    QTextStream(stdout) << out << "\n";
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
