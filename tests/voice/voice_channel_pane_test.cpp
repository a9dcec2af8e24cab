// The voice-channel pane over fake audio stacks and the stand-in site: its lines, members and
// buttons in each state of the room, a failed join, and the room left when the pane goes.

#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger_site_state.h"
#include "services/transient_notifications.h"
#include "services/voice_sidebar_presence.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/fake_rtc_stack.h"
#include "support/kept_login.h"
#include "support/test_support.h"
#include "theme/zentrovia_theme.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "ui_support/test_qml.h"
#include "voice/engine/voice_room_service.h"
#include "voice/engine/voice_room_service_testing.h"
#include "voice/voice_channel_pane_state.h"
#include "widgets/app_navigator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QString roomKey(qint64 channel) {
    return QStringLiteral("channel:%1").arg(channel);
}

// The default channel is the 12 the tests work in. channelPath("join", 13) gives
// /wp-json/zentrovia/v1/messenger/channels/13/voice/join, the same text used both to script a
// reply and to look up the requests received.
QString channelPath(const char *step, qint64 channel = 12) {
    return QStringLiteral("/wp-json/zentrovia/v1/messenger/channels/%1/voice/").arg(channel) +
           QLatin1String(step);
}

// Tests that load the harness need open() first: engine() and joinBackground() dereference what
// they find, while pane() needs a loaded view.
class VoicePaneTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        VoiceSettings settings;
        // An hour outlasts a test by far, so no timed heartbeat, signal poll or level sample
        // changes the room midway. A test that needs another heartbeat runs it by hand.
        settings.meshHeartbeat = 1h;
        settings.signalPoll = 1h;
        settings.levelSample = 1h;
        // These settings are shared by the whole process. They are put in place before a view
        // exists, so a pane's engine starts under them, and TearDown puts the defaults back.
        VoiceSettings::setCurrent(settings);
        VoiceSidebarPresence::instance().clear();
        // The session belongs to user 1, which is why "voiceChip-1" is the own chip in the tests
        // below.
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
    }
    void TearDown() override {
        // The view goes first, while the site still answers: a pane that goes while joined sends
        // its leave. The short spin lets that finish before the settings and the site are taken
        // down.
        view.reset();
        spinFor(50);
        VoiceSettings::setCurrent(VoiceSettings());
        VoiceSidebarPresence::instance().clear();
        TransientNotifications::instance().dismiss();
        SiteTest::TearDown();
    }

    /// The harness with one pane.
    void open(int userLimit = 0, QSize size = QSize(900, 640)) {
        // A second call builds the new view before the old one is destroyed, as TheLimitLine does
        // for each case. An ASSERT in here ends only this helper, not the calling test.
        view = std::make_unique<QmlView>(testQmlUrl("VoicePaneHarness.qml"), size);
        ASSERT_NE(view->root(), nullptr);
        view->root()->setProperty("userLimit", userLimit);
        ASSERT_TRUE(QmlView::waitFor([&] { return paneState() != nullptr; }));
    }
    QQuickItem *pane() const { return view->root()->property("pane").value<QQuickItem *>(); }
    // Finds the state by type among the pane's QObject children. It returns null while there is no
    // pane or no state yet, so waits can poll it during loading and while one pane replaces
    // another.
    VoiceChannelPaneState *paneState() const {
        QQuickItem *item = pane();
        if (!item)
            return nullptr;
        for (QObject *child : item->children()) {
            if (auto *state = qobject_cast<VoiceChannelPaneState *>(child))
                return state;
        }
        return nullptr;
    }
    VoiceRoomService &engine() const { return paneState()->engineForTesting(); }
    // Null means that no visible item has this name, so comparing with nullptr is how the tests
    // check that something is hidden or absent.
    QQuickItem *shown(const QString &name) const { return visibleItem(view->window->contentItem(), name); }
    // The marker text makes a missing item fail the comparison with a readable message instead of
    // dereferencing null.
    QString textOf(const QString &name) const {
        QQuickItem *item = shown(name);
        return item ? item->property("text").toString() : QStringLiteral("(not shown)");
    }
    // The event goes to the window at the item's centre, so the item has to be in its final place
    // and uncovered. For an item of 100 by 40 the local point is (50, 20), then mapped to the
    // scene.
    void click(QQuickItem *item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Writes the member straight into the site's room, without a request. The pane learns of him
    // only through what the site answers, so call this before the join when the join should find
    // him there.
    void enterRoom(qint64 userId, bool muted = false, qint64 channel = 12) {
        site->store<MessengerSiteState>()
            .room(roomKey(channel))
            .peers.insert(userId, MessengerSiteState::VoicePeer{userId, muted, false, 0,
                                                                QDateTime::currentMSecsSinceEpoch()});
    }
    /// The join button's background colour.
    QColor joinBackground() const {
        // The button must be shown when this is called. A button without a background gives an
        // invalid colour.
        auto *background = shown("voiceJoinButton")->property("background").value<QQuickItem *>();
        return background ? background->property("color").value<QColor>() : QColor();
    }

    // Declared before the view, so the fakes are installed before SetUp runs and are destroyed
    // after the view that uses them.
    FakeRtcStack::Installed fakes;
    std::unique_ptr<QmlView> view;
};

// Walks one pane through the whole cycle of idle, connecting, joined, muted and left. Each stage
// starts from the state the stage before it left behind.
TEST_F(VoicePaneTest, TheJoinButtonFollowsTheRoom) {
    open();
    EXPECT_EQ(textOf("voicePaneName"), QString("Taverne vocale"));
    EXPECT_EQ(textOf("voicePaneStatus"), QString("Rejoignez pour parler avec les membres présents"));
    EXPECT_EQ(shown("voicePaneError"), nullptr);
    EXPECT_EQ(shown("voicePaneMembers"), nullptr) << "nobody in the engine's room yet";
    EXPECT_EQ(shown("voiceMuteButton"), nullptr);
    ASSERT_NE(shown("voiceJoinButton"), nullptr);
    EXPECT_TRUE(shown("voiceJoinButton")->isEnabled());
    EXPECT_EQ(textOf("voiceJoinLabel"), QString("Rejoindre"));
    EXPECT_EQ(shown("voiceJoinIcon")->property("name").toString(), QString("call"));
    EXPECT_EQ(shown("voiceJoinSpinner"), nullptr);
    // Kept from before the join, so the later check proves that the colour changed and not merely
    // that it equals the theme's error colour.
    const QColor idle = joinBackground();

    // Connecting: disabled, with the spinner.
    auto join = std::make_shared<SiteHold>();
    // The held reply keeps the engine connecting until release(), which gives the checks a stable
    // state to look at. It must be scripted before the click, or the join would get the site's
    // ordinary answer.
    site->scriptOnce(
        "POST", channelPath("join"),
        SiteReply::json(
            QJsonObject{{"voice",
                         QJsonObject{{"me", QJsonObject{{"user_id", 1}, {"display_name", "Camille Laurent"}}},
                                     {"peers", QJsonArray()}}}})
            .heldBy(join));
    click(shown("voiceJoinButton"));
    ASSERT_TRUE(QmlView::waitFor([&] { return engine().connecting(); }));
    // The wait above watches the engine, not the items. This spin gives the QML bindings time to
    // follow it before the items are read.
    spinFor(50);
    EXPECT_FALSE(shown("voiceJoinButton")->isEnabled());
    EXPECT_NE(shown("voiceJoinSpinner"), nullptr);
    EXPECT_EQ(shown("voiceJoinIcon"), nullptr);
    EXPECT_EQ(textOf("voiceJoinLabel"), QString("Connexion…"));
    EXPECT_EQ(shown("voiceMuteButton"), nullptr);
    join->release();

    // In the room: "Quitter" on the error colour, and the mute button.
    ASSERT_TRUE(QmlView::waitFor([&] { return engine().joined() && !engine().connecting(); }));
    spinFor(50);
    EXPECT_EQ(textOf("voicePaneStatus"), QString("Vous êtes dans le salon vocal"));
    EXPECT_TRUE(shown("voiceJoinButton")->isEnabled());
    EXPECT_EQ(textOf("voiceJoinLabel"), QString("Quitter"));
    EXPECT_EQ(shown("voiceJoinIcon")->property("name").toString(), QString("call_end"));
    EXPECT_EQ(joinBackground(), ZentroviaTheme::instance().error());
    EXPECT_NE(joinBackground(), idle);
    ASSERT_NE(shown("voiceMuteButton"), nullptr);
    EXPECT_EQ(paneState()->muteTooltip(), QString("Couper le micro"));
    EXPECT_EQ(paneState()->muteIcon(), QString("mic"));

    // The own chip shows the mute at once, before any list of the site says so.
    ASSERT_NE(shown("voiceChip-1"), nullptr);
    EXPECT_EQ(shown("voiceChip-1")->property("muted").toBool(), false);
    click(shown("voiceMuteButton"));
    ASSERT_TRUE(QmlView::waitFor([&] { return paneState()->muted(); }));
    EXPECT_EQ(paneState()->muteTooltip(), QString("Activer le micro"));
    EXPECT_EQ(paneState()->muteIcon(), QString("mic_off"));
    // With the heartbeat an hour away no new member list can bring this change, so the chip must
    // take it from the local mute.
    EXPECT_TRUE(QmlView::waitFor([&] { return shown("voiceChip-1")->property("muted").toBool(); }));
    // Searched inside the own chip, since other chips can hold items of the same name.
    QQuickItem *microphone = visibleItem(shown("voiceChip-1"), "chipMicrophone");
    ASSERT_NE(microphone, nullptr);
    EXPECT_EQ(microphone->property("name").toString(), QString("mic_off"));
    EXPECT_EQ(microphone->property("color").value<QColor>(), ZentroviaTheme::instance().error());

    // The leave notifies once the site has answered it; the pane follows then.
    click(shown("voiceJoinButton"));
    ASSERT_TRUE(QmlView::waitFor([&] {
        return paneState()->buttonMode() == VoiceChannelPaneState::ButtonMode::Join &&
               !site->requestsTo(channelPath("leave")).isEmpty();
    }));
    spinFor(50);
    EXPECT_EQ(textOf("voiceJoinLabel"), QString("Rejoindre"));
    EXPECT_EQ(shown("voiceMuteButton"), nullptr);
    EXPECT_EQ(shown("voicePaneMembers"), nullptr);
    // Counted after the spin, so that a second leave sent just behind the first would be noticed.
    EXPECT_EQ(site->requestsTo(channelPath("leave")).size(), 1);
}

// Zero and a negative limit both hide the line, 1 takes the singular "place" and 2 the plural
// "places". The engine gets the number unchanged, so -1 arrives as -1.
TEST_F(VoicePaneTest, TheLimitLine) {
    struct Case {
        int limit;
        QString line;
    };
    for (const Case &c :
         QList<Case>{{0, QString()}, {-1, QString()}, {1, "Limite : 1 place"}, {2, "Limite : 2 places"}}) {
        SCOPED_TRACE(c.limit);
        open(c.limit);
        spinFor(20);
        if (c.line.isEmpty())
            EXPECT_EQ(shown("voicePaneLimit"), nullptr);
        else
            EXPECT_EQ(textOf("voicePaneLimit"), c.line);
        // The room connects to no more members than the channel takes.
        EXPECT_EQ(engine().memberLimit(), c.limit);
    }
}

// Members 2 to 4 are in the site's room when the join happens. The chips then come from a scripted
// heartbeat, whose list also has member 5, who was never entered in the site's store.
TEST_F(VoicePaneTest, ChipsShowTheRoomsMembersAndWhoSpeaks) {
    enterRoom(2, true);
    enterRoom(3);
    enterRoom(4);
    // Théo has no name on the site's list: he shows as "Membre"; an empty name as "?".
    open();
    click(shown("voiceJoinButton"));
    ASSERT_TRUE(QmlView::waitFor([&] { return engine().joined() && !engine().connecting(); }));
    // The join's own first heartbeat ends first: the next one takes the scripted reply.
    ASSERT_TRUE(QmlView::waitFor([&] {
        // The request is recorded when it arrives, which can be before the engine has dealt with
        // its answer, so the count alone does not show that the heartbeat has ended.
        return site->requestsTo(channelPath("heartbeat")).size() == 1 &&
               !VoiceRoomServiceTesting::ticking(engine());
    }));
    // Levels travel as whole numbers out of 100: 80 becomes 0.8, 6 becomes 0.06 and 5 becomes
    // 0.05. Member 4 has no name field at all and member 5 has an empty one, two cases the pane
    // shows differently.
    site->scriptOnce(
        "POST", channelPath("heartbeat"),
        SiteReply::json(QJsonObject{
            {"peers",
             QJsonArray{
                 QJsonObject{{"user_id", 1}, {"display_name", "Camille Laurent"}},
                 QJsonObject{
                     {"user_id", 2}, {"display_name", "Lucas Moreau"}, {"muted", true}, {"audio_level", 80}},
                 QJsonObject{{"user_id", 3}, {"display_name", "Inès Garnier"}, {"audio_level", 6}},
                 QJsonObject{{"user_id", 4}, {"audio_level", 5}},
                 QJsonObject{{"user_id", 5}, {"display_name", ""}}}}}));
    // Runs the heartbeat to its end before going on, so the scripted list has been received when
    // the chips are read.
    runSync(VoiceRoomServiceTesting::heartbeat(engine()));
    spinFor(50);

    struct Case {
        qint64 userId;
        QString name;
        bool muted;
        bool ringing;
        QString initial;
    };
    const QList<Case> cases = {
        {1, "Camille Laurent (vous)", false, false, "C"},
        {2, "Lucas Moreau", true, false, "L"}, // muted: no ring at any level
        {3, "Inès Garnier", false, true, "I"}, // 0.06 rings
        {4, "Membre", false, false, "M"},      // 0.05 does not
        {5, "", false, false, "?"},
    };
    ASSERT_NE(shown("voicePaneMembers"), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.userId);
        QQuickItem *chip = shown(QStringLiteral("voiceChip-%1").arg(c.userId));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(visibleItem(chip, "chipName")->property("text").toString(), c.name);
        EXPECT_EQ(chip->property("muted").toBool(), c.muted);
        QQuickItem *avatar = visibleItem(chip, "chipAvatar");
        ASSERT_NE(avatar, nullptr);
        // Being muted silences the ring here, not in the chip's own speaking flag:
        // VoicePeerChip::of still reports a muted member at 0.5 as speaking. Lucas at 0.8
        // therefore must have a quiet avatar.
        EXPECT_EQ(avatar->property("speaking").toBool(), c.ringing);
        // The ring shows from the next frames on.
        EXPECT_TRUE(QmlView::waitFor([&] {
            // Ring and glow must both match the expectation. For a quiet member the wait succeeds
            // as soon as neither is visible.
            return (visibleItem(avatar, "speakingRing") != nullptr) == c.ringing &&
                   (visibleItem(avatar, "speakingGlow") != nullptr) == c.ringing;
        })) << "ring shown: "
            << (visibleItem(avatar, "speakingRing") != nullptr);
    }
    // The own chip has the primary border, the others the outline-variant one.
    const QColor primary = ZentroviaTheme::instance().primary();
    const QColor own =
        shown("voiceChip-1")->property("border").value<QObject *>()->property("color").value<QColor>();
    // rgb() leaves the opacity out, so the theme colour and the alpha are checked apart. The
    // tolerance absorbs the rounding of a stored alpha.
    EXPECT_EQ(own.rgb(), primary.rgb());
    EXPECT_NEAR(own.alphaF(), 0.5, 0.01);
    const QColor other =
        shown("voiceChip-3")->property("border").value<QObject *>()->property("color").value<QColor>();
    EXPECT_EQ(other.rgb(), ZentroviaTheme::instance().outlineVariant().rgb());
    EXPECT_NEAR(other.alphaF(), 0.4, 0.01);
    // The chips stand in the room's order.
    QQuickItem *first = shown("voiceChip-1");
    QQuickItem *second = shown("voiceChip-2");
    // The chips may wrap, so the second one counts as later when it is on a lower row or further
    // right on the same row. With the first at (0, 0), both (0, 48) and (210, 0) would pass.
    EXPECT_TRUE(first->y() < second->y() || (first->y() == second->y() && first->x() < second->x()));
}

// Only the first join is refused, because scriptOnce covers one request. The second gets the
// site's ordinary answer and succeeds, which shows that the error line is cleared. The same site
// message must reach both the notification and the line.
TEST_F(VoicePaneTest, AFailedJoinShowsItsNotificationAndErrorLine) {
    site->scriptOnce("POST", channelPath("join"),
                     SiteReply::wpError(409, "zvr_room_full", QStringLiteral("Ce salon vocal est complet.")));
    open();
    click(shown("voiceJoinButton"));
    ASSERT_TRUE(QmlView::waitFor([&] { return TransientNotifications::instance().visible(); }));
    EXPECT_EQ(TransientNotifications::instance().text(), QString("Ce salon vocal est complet."));
    spinFor(50);
    EXPECT_EQ(textOf("voicePaneError"), QString("Ce salon vocal est complet."));
    EXPECT_EQ(textOf("voiceJoinLabel"), QString("Rejoindre"));
    EXPECT_TRUE(shown("voiceJoinButton")->isEnabled());

    // The line stays until a join starts again.
    TransientNotifications::instance().dismiss();
    click(shown("voiceJoinButton"));
    ASSERT_TRUE(QmlView::waitFor([&] { return engine().joined() && !engine().connecting(); }));
    spinFor(50);
    EXPECT_EQ(shown("voicePaneError"), nullptr);
    EXPECT_FALSE(TransientNotifications::instance().visible());
}

// Replaces a joined pane by one for channel 13 and follows the cleanup: the leave request, the
// sidebar entry, the captured audio, and no join for the new channel.
TEST_F(VoicePaneTest, ThePaneOfAnotherChannelLeavesTheRoom) {
    enterRoom(2);
    open();
    click(shown("voiceJoinButton"));
    ASSERT_TRUE(QmlView::waitFor([&] { return engine().joined() && !engine().connecting(); }));
    ASSERT_FALSE(VoiceSidebarPresence::instance().membersFor(12).isEmpty());
    // A guarded pointer, as the stack can be deleted together with the engine that used it. It
    // then reads as null and the capture check below is skipped.
    QPointer<FakeRtcStack> stack = fakes.made.last();

    // The hub shows channel 13: the pane of 12 goes and its engine leaves silently.
    // (An event loop of its own deletes the old pane, as the application's does.)
    view->root()->setProperty("channelId", 13);
    ASSERT_TRUE(waitUntil([&] { return site->requestsTo(channelPath("leave")).size() == 1; }));
    // There may be no state for a moment between the two panes, so it is tested before its channel
    // is read.
    ASSERT_TRUE(waitUntil([&] { return paneState() && paneState()->channelId() == 13; }));
    EXPECT_FALSE(paneState()->joined());
    // The own entry leaves the sidebar once the site has answered the leave.
    const auto ownEntryGone = [] {
        const QList<VoicePeerEntry> members = VoiceSidebarPresence::instance().membersFor(12);
        return std::none_of(members.begin(), members.end(),
                            [](const VoicePeerEntry &entry) { return entry.userId() == 1; });
    };
    EXPECT_TRUE(waitUntil(ownEntryGone));
    // If the stack still exists, each capture must be deleted or stopped, so the microphone does
    // not stay open after the pane has gone.
    if (stack) {
        for (const QPointer<FakeRtcLocalStream> &capture : stack->captures)
            EXPECT_TRUE(!capture || capture->stopped());
    }
    EXPECT_EQ(site->requestsTo(channelPath("join", 13)).size(), 0) << "a new pane does not join by itself";
}

/// The whole application: selecting another channel in the hub ends the pane and leaves its room.
TEST_F(VoicePaneTest, SelectingAnotherChannelInTheHubLeavesTheRoom) {
    // The login is stored before the application loads, so the hub can come up signed in, as the
    // wait on signedIn() expects.
    keepLoginCookie(store, site->store<SiteAccounts>().openSession(1));
    view =
        std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(1280, 720));
    QQuickItem *hubItem = view->find(QStringLiteral("MessengerHubScreen"));
    ASSERT_NE(hubItem, nullptr);
    auto *hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
    ASSERT_NE(hub, nullptr);
    // Each step waits for the one before: the servers must be loaded before one is opened, and
    // that server selected before one of its channels is chosen.
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->signedIn() && hub->servers()->count() >= 1; }));
    hub->openServer(1);
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->selectedServerId() == 1; }));
    hub->selectChannel(12);
    ASSERT_TRUE(QmlView::waitFor([&] { return shown("voiceJoinButton") != nullptr; }));
    spinFor(100);
    click(shown("voiceJoinButton"));
    // The mute button is hidden while connecting, so its appearance shows from outside that the
    // join has finished.
    ASSERT_TRUE(QmlView::waitFor([&] { return shown("voiceMuteButton") != nullptr; }));

    hub->selectChannel(10);
    EXPECT_TRUE(waitUntil([&] { return site->requestsTo(channelPath("leave")).size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return shown("VoiceChannelPane") == nullptr; }));
}

/// The narrow layout: closing the voice channel's page ends its pane and leaves the room.
TEST_F(VoicePaneTest, ClosingTheNarrowChannelPageLeavesTheRoom) {
    keepLoginCookie(store, site->store<SiteAccounts>().openSession(1));
    view =
        std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(900, 720));
    QQuickItem *hubItem = view->find(QStringLiteral("MessengerHubScreen"));
    ASSERT_NE(hubItem, nullptr);
    // Sets the layout outright, so the test does not depend on the width at which the hub would
    // switch by itself.
    hubItem->setProperty("wide", false);
    auto *hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->signedIn() && hub->servers()->count() >= 1; }));
    hub->openServer(1);
    // The tile must be visible too, since the channel is chosen here by a real click and not
    // through the hub's state.
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->selectedServerId() == 1 && shown("channelTile-12"); }));
    // Past the narrow layout's cross-fade, during which the switcher takes no input.
    ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    click(shown("channelTile-12"));
    // The page may still be moving when its button first appears. Waiting for the stacks to stand
    // still keeps the computed click point on the button.
    ASSERT_TRUE(QmlView::waitFor([&] { return shown("voiceJoinButton") != nullptr && view->stacksStill(); }));
    click(shown("voiceJoinButton"));
    ASSERT_TRUE(QmlView::waitFor([&] { return shown("voiceMuteButton") != nullptr; }));

    AppNavigator::instance().pop();
    EXPECT_TRUE(waitUntil([&] { return site->requestsTo(channelPath("leave")).size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return view->find("VoiceChannelPane") == nullptr; }));
}

} // namespace
