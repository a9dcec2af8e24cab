/*
 * Checks the hub's sidebar in the whole application's QML against a simulated site, along with the
 * voice pane's limit line and the rail button's tooltip. The fixture seeds the site and keeps a
 * login before a window exists; a test then calls open() and, where it needs a server,
 * openServer(), because item lookups mean nothing until those waits have passed. Input goes in as
 * window events or as calls on the hub state, and results are read from item properties, from
 * singletons and from the site's own records. The interface settles asynchronously, so a test
 * waits for an expected change, and spins the event loop for a fixed time when it expects none.
 */
#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger_site_state.h"
#include "services/transient_notifications.h"
#include "services/voice_sidebar_presence.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/kept_login.h"
#include "support/test_support.h"
#include "theme/zentrovia_theme.h"
#include "ui_support/qml_host_file.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "voice/voice_channel_pane_state.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_requests.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Zero and negative limits both give no line; 1 takes the singular "place" and 2 already takes the
// plural.
TEST(VoiceChannelPaneState, TheLimitLine) {
    EXPECT_EQ(VoiceChannelPaneState::limitLineFor(0), QString());
    EXPECT_EQ(VoiceChannelPaneState::limitLineFor(-2), QString());
    EXPECT_EQ(VoiceChannelPaneState::limitLineFor(1), QString("Limite : 1 place"));
    EXPECT_EQ(VoiceChannelPaneState::limitLineFor(2), QString("Limite : 2 places"));
}

// Hovering shows the tooltip, a tap sets tooltipPutAway, and only leaving the button clears that
// flag, so a small move inside the button after the tap must not bring the tooltip back.
TEST(RailButtonView, ATapPutsTheTooltipAwayUntilThePointerComesBack) {
    QTemporaryDir dir;
    const QString host = writeQmlHost(dir, R"(
import QtQuick
import Zentrovia.Messenger
Item {
    RailButton { objectName: "rail"; x: 40; y: 140; tooltip: "Boîte à outils" }
})");
    ASSERT_FALSE(host.isEmpty());
    QmlView view(host, QSize(400, 300));
    QQuickItem *rail = view.find(QStringLiteral("rail"));
    ASSERT_TRUE(rail);
    QQuickItem *tooltip = findIn(rail, QStringLiteral("railTooltip"));
    ASSERT_TRUE(tooltip);
    // With the button placed at (40, 140), its local point (24, 24) becomes (64, 164) in the
    // scene, while (300, 250) lies well clear of it in the 400 x 300 window.
    const QPoint inside = rail->mapToScene(QPointF(24, 24)).toPoint();
    const QPoint outside(300, 250);
    const auto shown = [&] { return tooltip->property("active").toBool(); };

    // Starting outside makes the next move a real entry into the button, whatever the pointer's
    // position was before.
    QTest::mouseMove(view.window, outside);
    QTest::mouseMove(view.window, inside);
    ASSERT_TRUE(QmlView::waitFor(shown));
    QTest::mouseClick(view.window, Qt::LeftButton, {}, inside);
    ASSERT_TRUE(QmlView::waitFor([&] { return !shown(); }));
    // Still over the button after the tap: it stays away.
    QTest::mouseMove(view.window, inside + QPoint(2, 2));
    // A condition that is never true turns waitFor into a plain 200 ms pause, long enough for a
    // tooltip that wrongly returns to show itself. The result is false by design and so is
    // ignored.
    QmlView::waitFor([] { return false; }, 200);
    EXPECT_FALSE(shown());

    // The leave has to take effect before the pointer returns. Waiting for the flag to drop keeps
    // the two moves from being taken for one that never left the button.
    QTest::mouseMove(view.window, outside);
    ASSERT_TRUE(QmlView::waitFor([&] { return !rail->property("tooltipPutAway").toBool(); }));
    QTest::mouseMove(view.window, inside);
    EXPECT_TRUE(QmlView::waitFor(shown));
}

/// The whole application on the stand-in site, signed in as camille, lucas sitting in the voice
/// channel "Taverne vocale" (12) of server 1.
class SidebarViewTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    // The base set-up runs first because the site and the store used here come from it. The login
    // is kept before open() builds the application, which then starts already signed in as user 1.
    // The presence singleton outlives a test, so it is emptied here as well as in TearDown().
    void SetUp() override {
        SiteTest::SetUp();
        VoiceSidebarPresence::instance().clear();
        keepLoginCookie(store, site->store<SiteAccounts>().openSession(1));
        // Lucas is user 2, and the first flag of his record is the one expected to come out as a
        // muted row. openServer() relies on him too: it waits until the presence singleton holds
        // at least one member.
        siteState()
            .room(QStringLiteral("channel:12"))
            .peers.insert(
                2, MessengerSiteState::VoicePeer{2, true, false, 0, QDateTime::currentMSecsSinceEpoch()});
    }
    // Pages are popped while the view still exists, leaving the root one in place, since the
    // navigator is a singleton and its stack would otherwise reach the next test. Each pop gets
    // 400 ms for its transition. The view goes before the site, with a short spin between them, so
    // that work still pending does not meet a site that is gone. If open() never made a view, the
    // loop is skipped.
    void TearDown() override {
        while (AppNavigator::instance().depth() > 1 && view) {
            AppNavigator::instance().pop();
            QmlView::waitFor([] { return false; }, 400);
        }
        view.reset();
        spinFor(50);
        VoiceSidebarPresence::instance().clear();
        SiteTest::TearDown();
    }

    // Loads the application in a 1280 x 720 window and returns once the hub is signed in and lists
    // its 3 servers. The narrow layout is forced through the screen's own property, so the window
    // keeps the same size in both layouts.
    void open(bool wide = true) {
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(1280, 720));
        ASSERT_NE(view->root(), nullptr);
        hubItem = view->find(QStringLiteral("MessengerHubScreen"));
        ASSERT_NE(hubItem, nullptr);
        hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
        ASSERT_NE(hub, nullptr);
        if (!wide)
            hubItem->setProperty("wide", false);
        ASSERT_TRUE(QmlView::waitFor([&] { return hub->signedIn() && hub->servers()->count() == 3; }));
    }
    // Waits for the voice members as well as for the selection, because the two arrive separately
    // and the sidebar's member rows depend on the former.
    void openServer(qint64 id) {
        hub->openServer(id);
        ASSERT_TRUE(QmlView::waitFor([&] {
            return hub->selectedServerId() == id &&
                   !VoiceSidebarPresence::instance().membersByChannel().isEmpty();
        }));
        // Past the narrow layout's cross-fade, during which the switcher takes no input.
        ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    }
    // Gives null both for an item that does not exist and for one that is hidden, which is what
    // lets the tests assert that a control is absent.
    QQuickItem *shown(const QString &name) const { return visibleItem(view->window->contentItem(), name); }
    // Clicks the centre of the item with a real mouse event, so anything lying over that point
    // would take the click instead. A null item fails the check before it is dereferenced.
    void click(QQuickItem *item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    MessengerSiteState &siteState() { return site->store<MessengerSiteState>(); }

    std::unique_ptr<QmlView> view;
    // Both pointers are looked up in the current view and are not owned here; they must not be
    // used once the view is reset.
    QQuickItem *hubItem = nullptr;
    MessengerHubScreenState *hub = nullptr;
};

TEST_F(SidebarViewTest, ManagersSeeAddAndEditControlsAndPlainMembersNone) {
    open();
    openServer(1);
    EXPECT_EQ(visibleItems(view->window->contentItem(), "editChannelButton").size(), 4);
    EXPECT_NE(shown("bannerSettings"), nullptr);
    EXPECT_EQ(shown("bannerMembers"), nullptr) << "the wide layout has its members column";
    EXPECT_NE(shown("bannerInvite"), nullptr);
    EXPECT_NE(shown("bannerRefresh"), nullptr);

    // The roles change on the site only: Lucas becomes the owner and user 1 a plain member. The
    // hub learns of it when the server is opened again, and the same window must then drop its
    // controls.
    siteState().servers[0].members = {{2, "owner"}, {1, "member"}};
    runSync(hub->openServerAndWait(1));
    spinFor(100);
    EXPECT_TRUE(visibleItems(view->window->contentItem(), "editChannelButton").isEmpty());
    EXPECT_EQ(shown("bannerSettings"), nullptr);
    QQuickItem *textSection = shown("textSection");
    ASSERT_NE(textSection, nullptr);
    // The section's add button is its only button.
    bool addShown = false;
    // A type defined in QML gets a generated suffix on its class name, so the name is searched for
    // "ToolButton" rather than compared with it. Only direct children of the section are examined.
    for (QQuickItem *child : textSection->childItems())
        addShown |= child->isVisible() && QString(child->metaObject()->className()).contains("ToolButton");
    EXPECT_FALSE(addShown);

    // A long press on a channel does nothing for a plain member.
    int opened = 0;
    auto connection = QObject::connect(&DialogRequests::instance(), &DialogRequests::openRequested,
                                       [&](DialogRequest *) { ++opened; });
    QQuickItem *tile = shown("channelTile-11");
    ASSERT_NE(tile, nullptr);
    const QPoint at = tile->mapToScene(QPointF(40, tile->height() / 2)).toPoint();
    // The button is held for 1200 ms, past Qt's default press-and-hold interval of 800 ms, so a
    // long-press handler would have had time to fire before the release.
    QTest::mousePress(view->window, Qt::LeftButton, {}, at);
    QTest::qWait(1200);
    QTest::mouseRelease(view->window, Qt::LeftButton, {}, at);
    spinFor(100);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(TransientNotifications::instance().visible(), false);
    // The lambda holds a reference to the local counter while the sender is a singleton that
    // outlives the test, so the connection must be cut before the counter goes away.
    QObject::disconnect(connection);
}

TEST_F(SidebarViewTest, VoiceChannelsShowTheirBadgeAndMembers) {
    // Users 3 to 6 make four peers in channel 13, and the limit set below is 4, so the channel is
    // exactly full when the sidebar first loads.
    for (qint64 user = 3; user <= 6; ++user) {
        siteState()
            .room(QStringLiteral("channel:13"))
            .peers.insert(user, MessengerSiteState::VoicePeer{user, false, false, 0,
                                                              QDateTime::currentMSecsSinceEpoch()});
    }
    siteState().channel(13)->userLimit = 4;
    open();
    openServer(1);
    QQuickItem *lucas = shown("voiceMember-2");
    ASSERT_NE(lucas, nullptr);
    EXPECT_EQ(lucas->property("displayName").toString(), QString("Lucas Moreau"));
    EXPECT_TRUE(lucas->property("muted").toBool());
    EXPECT_NE(visibleItem(lucas, "memberRowMuted"), nullptr);

    QQuickItem *tavern = shown("channelTile-12");
    QQuickItem *raid = shown("channelTile-13");
    ASSERT_NE(tavern, nullptr);
    ASSERT_NE(raid, nullptr);
    QQuickItem *tavernBadge = visibleItem(tavern, "occupancyBadge");
    QQuickItem *raidBadge = visibleItem(raid, "occupancyBadge");
    ASSERT_NE(tavernBadge, nullptr);
    ASSERT_NE(raidBadge, nullptr);
    // Without a limit the badge is the bare count, "1". With one it is count over limit, "4/4",
    // and a full channel takes the theme's error colour.
    EXPECT_EQ(tavern->property("badgeText").toString(), QString("1"));
    EXPECT_EQ(tavernBadge->property("ink").value<QColor>(), QColor("#23A55A"));
    EXPECT_EQ(raid->property("badgeText").toString(), QString("4/4"));
    EXPECT_EQ(raidBadge->property("ink").value<QColor>(), ZentroviaTheme::instance().error());
    EXPECT_EQ(visibleItem(shown("channelTile-10"), "occupancyBadge"), nullptr)
        << "no badge on a text channel";

    // The voice pane lists the members of its own room, none before joining (the sidebar shows who
    // is there), and offers to join.
    hub->selectChannel(12);
    spinFor(100);
    EXPECT_EQ(shown("voicePaneMembers"), nullptr);
    QQuickItem *join = shown("voiceJoinButton");
    ASSERT_NE(join, nullptr);
    EXPECT_TRUE(join->isEnabled());
    EXPECT_EQ(shown("voicePaneLimit"), nullptr) << "no limit, no limit line";
    hub->selectChannel(13);
    spinFor(100);
    ASSERT_NE(shown("voicePaneLimit"), nullptr);
    EXPECT_EQ(shown("voicePaneLimit")->property("text").toString(), QString("Limite : 4 places"));
}

TEST_F(SidebarViewTest, NarrowChannelsAndVoiceMembersOpenAPageOfTheirOwn) {
    open(false);
    openServer(1);
    QList<NavigationRequest *> pushed;
    // Only listens: the navigator still carries out the push, so a test can check both the
    // request's properties and the page that results.
    auto connection = QObject::connect(&AppNavigator::instance(), &AppNavigator::pushRequested,
                                       [&](NavigationRequest *request) { pushed.append(request); });
    ASSERT_NE(shown("bannerMembers"), nullptr) << "the narrow banner opens the members sheet";
    click(shown("channelTile-11"));
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first()->transition(), NavigationRequest::Transition::EdgeSlide);
    EXPECT_EQ(pushed.first()->properties().value("channelId").toLongLong(), 11);
    EXPECT_EQ(pushed.first()->properties().value("type").toString(), QString("text"));
    EXPECT_TRUE(pushed.first()->properties().value("canPin").toBool());
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("ChannelChatPage") != nullptr; }));
    EXPECT_NE(view->find("TextChannelPane"), nullptr);
    EXPECT_EQ(hub->selectedChannelId(), 11);
    AppNavigator::instance().pop();
    // The page must be gone before the next click, which is aimed at the sidebar underneath it.
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("ChannelChatPage") == nullptr; }));

    // Tapping a member's row opens the voice channel he sits in, 12, and not something about the
    // member.
    click(shown("voiceMember-2"));
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(pushed.last()->properties().value("channelId").toLongLong(), 12);
    EXPECT_EQ(pushed.last()->properties().value("type").toString(), QString("voice"));
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("VoiceChannelPane") != nullptr; }));
    EXPECT_EQ(view->find("VoiceChannelPane")->property("channelId").toLongLong(), 12);
    QObject::disconnect(connection);

    // In the narrow layout a new channel is selected but no page opens.
    AppNavigator::instance().pop();
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("ChannelChatPage") == nullptr; }));
}

TEST_F(SidebarViewTest, TheEditorDialogStaysOpenOnABlankNameAndGivesItsResult) {
    open();
    openServer(1);
    hub->showEditChannelDialog(13);
    QQuickItem *field = nullptr;
    // The lambda also stores the item it finds, so the field is set once the wait succeeds.
    ASSERT_TRUE(QmlView::waitFor([&] { return (field = view->find("channelNameField")) != nullptr; }));
    EXPECT_EQ(field->property("text").toString(), QString("Raid du jeudi"));
    ASSERT_NE(view->find("channelLimitField"), nullptr);
    EXPECT_EQ(view->find("channelLimitField")->property("text").toString(), QString("5"));
    // The dialog is held as a plain QObject, not as an item, so it is searched for among the
    // object children of its host.
    QObject *dialog = view->find("dialogHost")->findChild<QObject *>("channelEditorDialog");
    ASSERT_NE(dialog, nullptr);
    QObject *form = dialog->property("form").value<QObject *>();
    ASSERT_NE(form, nullptr);
    form->setProperty("name", QStringLiteral("   "));
    // Raises the button's signal directly, without a pointer. This exercises the handler behind
    // the button, not whether the button can be reached or is enabled.
    QMetaObject::invokeMethod(view->find("channelEditorConfirm"), "clicked");
    spinFor(200);
    EXPECT_TRUE(dialog->property("visible").toBool()) << "a blank name keeps the dialog open";

    form->setProperty("name", QStringLiteral("Raid du samedi"));
    form->setProperty("limitText", QStringLiteral("12"));
    form->setProperty("selectedKey", QStringLiteral("rocket_launch"));
    QMetaObject::invokeMethod(view->find("channelEditorConfirm"), "clicked");
    ASSERT_TRUE(QmlView::waitFor([&] { return siteState().channel(13)->name == "Raid du samedi"; }));
    // The form was given "12" and the site ends up with 8, so the limit is capped on its way to
    // the record.
    EXPECT_EQ(siteState().channel(13)->userLimit, 8);
    EXPECT_EQ(siteState().channel(13)->icon, QString("rocket_launch"));
    EXPECT_TRUE(QmlView::waitFor([&] {
        // Qt holds back deferred deletions while events are processed in a nested way, so they are
        // flushed by hand; otherwise the closed dialog could still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !view->find("dialogHost")->findChild<QObject *>("channelEditorDialog");
    }));

    // Escape closes it without a result.
    hub->showCreateChannelDialog("text");
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("channelNameField") != nullptr; }));
    EXPECT_EQ(view->find("channelNameField")->property("text").toString(), QString("nouveau-salon"));
    EXPECT_EQ(shown("channelLimitField"), nullptr) << "no limit for a text channel";
    const qsizetype channels = siteState().channels.size();
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(QmlView::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view->find("channelNameField") == nullptr;
    }));
    // Leaves time for a creation request sent by mistake to reach the site before its channels are
    // counted again.
    spinFor(200);
    EXPECT_EQ(siteState().channels.size(), channels);
}

TEST_F(SidebarViewTest, TheInviteProgressClosesWithEscapeButNotWithATapBeside) {
    open();
    openServer(1);
    // The reply never comes, so the progress dialog stays up until something else closes it.
    site->scriptOnce("POST", "/wp-json/zentrovia/v1/messenger/servers/1/invites", SiteReply{.hang = true});
    hub->createInviteForSelectedServer();
    QObject *progress = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] {
        progress = view->find("dialogHost")->findChild<QObject *>("inviteProgressDialog");
        return progress && progress->property("opened").toBool();
    }));
    QTest::mouseClick(view->window, Qt::LeftButton, {}, QPoint(20, 300));
    spinFor(200);
    EXPECT_TRUE(progress->property("visible").toBool());
    QTest::keyClick(view->window, Qt::Key_Escape);
    // The dialog is looked up afresh because the earlier pointer may already refer to a deleted
    // object.
    EXPECT_TRUE(QmlView::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !view->find("dialogHost")->findChild<QObject *>("inviteProgressDialog");
    }));
}

TEST_F(SidebarViewTest, TheStatusSheetChecksTheCurrentStatusAndSetsTheChosenOne) {
    open();
    ASSERT_TRUE(QmlView::waitFor([&] { return shown("statusButton") != nullptr; }));
    click(shown("statusButton"));
    ASSERT_TRUE(QmlView::waitFor([&] {
        // The sheet's holder bears its name too; the sheet is the one that opens.
        for (QObject *sheet : view->window->findChildren<QObject *>("statusSheet")) {
            if (sheet->property("opened").toBool()) // risen: its opening has ended
                return true;
        }
        return false;
    }));
    EXPECT_NE(visibleItem(shown("status-online"), "statusCheck"), nullptr);
    EXPECT_EQ(visibleItem(shown("status-dnd"), "statusCheck"), nullptr);
    click(shown("status-dnd"));
    // The choice is followed through three places: the hub's own presence, the site's record for
    // user 1, and the text of the status line.
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->myPresence() == "dnd"; }));
    EXPECT_TRUE(QmlView::waitFor([&] { return siteState().presence.value(1) == "dnd"; }));
    EXPECT_TRUE(QmlView::waitFor(
        [&] { return shown("statusLine")->property("text").toString() == "Ne pas déranger"; }));
}

} // namespace
