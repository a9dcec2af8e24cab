/*
 * Checks voice channels, channel editing, presence and invitations, first as plain value rules and
 * then through the hub's state talking to a test site. In the hub tests, start() builds and loads
 * the hub, open() selects a server, and the answer callback finishes dialogs in place of a user.
 * Results are then read from the site's store and request list, the hub's properties and the
 * visible notification. Heartbeat and poll run on shortened periods, so tests about them compare
 * request counts over a span of several periods. Several singletons are shared between tests,
 * which is why the fixture resets them before and after.
 */
#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger/servers/channel_editor_form.h"
#include "messenger/servers/messenger_dialogs.h"
#include "messenger_site_state.h"
#include "platform/share_sheet.h"
#include "services/app_activity.h"
#include "services/messenger_local_cache.h"
#include "services/transient_notifications.h"
#include "services/voice_sidebar_presence.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "widgets/dialog_requests.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kMessenger = QStringLiteral("/wp-json/zentrovia/v1/messenger");

// The tail must begin with a slash, since it is simply appended to the prefix.
QString path(const QString &tail) {
    return kMessenger + tail;
}

// Malformed JSON is not reported: Qt then yields an empty object, and the entry is read as if
// every key were missing.
VoicePeerEntry peer(const char *json) {
    return VoicePeerEntry(QJsonDocument::fromJson(json).object());
}

TEST(VoiceBadge, CountAloneCountOverLimitAndFull) {
    struct Case {
        int limit, count;
        const char *text;
        bool full;
    };
    // A limit of 0 or below means no limit: the count stands alone, and a count of 0 shows
    // nothing. With a limit, the count is written even at 0, as in "0/1". Full means at or over
    // the limit, so 7 of 5 is full and is not cut to 5.
    const QList<Case> cases{
        {0, 0, "", false},   {0, 3, "3", false},  {-1, 1, "1", false},  {8, 2, "2/8", false},
        {8, 8, "8/8", true}, {5, 7, "7/5", true}, {1, 0, "0/1", false},
    };
    for (const Case &c : cases) {
        const VoiceBadge badge = VoiceBadge::of(c.limit, c.count);
        EXPECT_EQ(badge.text.toStdString(), c.text) << c.limit << "/" << c.count;
        EXPECT_EQ(badge.full, c.full) << c.limit << "/" << c.count;
    }
}

// The site's flag and the sound level are two separate grounds for speaking: a level of 6 is
// enough even when the flag says false.
TEST(VoiceOccupant, SpeaksWhenTheSiteSaysSoOrTheLevelIsAboveFive) {
    struct Case {
        const char *json;
        bool speaking;
        double level;
        const char *name;
        bool muted;
    };
    // The level is the site's number divided by 100, so 72.5 gives 0.725, and a missing one gives
    // 0. Exactly 5 is not speaking. A number sent as text is still read: "5.9" gives 0.059,
    // without counting as speaking. A missing or null name becomes "Membre" while an empty one
    // stays empty, and muted accepts 1 as well as "1".
    const QList<Case> cases{
        {R"({"user_id":2,"display_name":"Lucas","audio_level":6,"speaking":false})", true, 0.06, "Lucas",
         false},
        {R"({"user_id":2,"display_name":"Lucas","audio_level":5})", false, 0.05, "Lucas", false},
        {R"({"user_id":2,"speaking":true,"muted":1})", true, 0, "Membre", true},
        {R"({"user_id":2,"display_name":"","audio_level":"5.9"})", false, 0.059, "", false},
        {R"({"user_id":2,"display_name":null,"audio_level":72.5,"muted":"1"})", true, 0.725, "Membre", true},
    };
    for (const Case &c : cases) {
        const VoiceOccupant occupant = VoiceOccupant::fromEntry(peer(c.json));
        EXPECT_EQ(occupant.speaking, c.speaking) << c.json;
        EXPECT_DOUBLE_EQ(occupant.level, c.level) << c.json;
        EXPECT_EQ(occupant.displayName.toStdString(), c.name) << c.json;
        EXPECT_EQ(occupant.muted, c.muted) << c.json;
    }
}

// Runs the editor's form without its dialog: start it with a channel's values, perhaps type a
// limit, then read the result.
TEST(ChannelEditorForm, DefaultsClampsAndKeepsAnUnknownKey) {
    struct Case {
        const char *name;
        const char *type;
        QString initialName, initialIcon;
        int initialLimit;
        QString typedLimit; ///< "-" keeps the initial text
        // No value means that the form has no acceptable result to hand back.
        std::optional<ChannelEditorResult> expected;
        QString prefix;
    };
    // An empty initial name gets the default for its type, but one made of spaces gives no result.
    // Limits are held within 0 to 8: 12 gives 8, -3 gives 0, and text that is no number gives 0. A
    // text channel drops its limit, whether 4 was stored or 6 typed. Icon keys are trimmed, and an
    // unfamiliar one is kept. The prefix needs the exact type "text"; "Text" has none, yet still
    // gets the tag icon.
    const QList<Case> cases{
        {"voice defaults", "voice", "", "", 0, "-", ChannelEditorResult{"volume_up", "salon-vocal", 0}, ""},
        {"text defaults", "text", "", "", 0, "-", ChannelEditorResult{"tag", "nouveau-salon", 0}, "# "},
        {"12 gives 8", "voice", "Raid", "", 0, "12", ChannelEditorResult{"volume_up", "Raid", 8}, ""},
        {"-3 gives 0", "voice", "Raid", "", 0, "-3", ChannelEditorResult{"volume_up", "Raid", 0}, ""},
        {"abc gives 0", "voice", "Raid", "", 0, "abc", ChannelEditorResult{"volume_up", "Raid", 0}, ""},
        {"a limit kept", "voice", "Raid", "headphones", 5, "-", ChannelEditorResult{"headphones", "Raid", 5},
         ""},
        {"a text channel has no limit", "text", "infos", "", 4, "6", ChannelEditorResult{"tag", "infos", 0},
         "# "},
        {"unknown key kept", "text", "vieux", " old_icon ", 0, "-",
         ChannelEditorResult{"old_icon", "vieux", 0}, "# "},
        {"blank name", "voice", "   ", "", 0, "-", std::nullopt, ""},
        {"another type has no prefix", "Text", "x", "", 0, "-", ChannelEditorResult{"tag", "x", 0}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChannelEditorForm form;
        // The type goes in before start, as voice and text channels have different default names
        // and icons.
        form.setType(QString::fromLatin1(c.type));
        form.start(c.initialName, c.initialIcon, c.initialLimit);
        EXPECT_EQ(form.namePrefix(), c.prefix);
        if (c.initialLimit == 0) {
            EXPECT_EQ(form.limitText(), QString()) << "no limit shows an empty field";
        }
        // Leaving the field alone is a case of its own: the initial limit of 5 has to pass through
        // the form's text and come back as 5.
        if (c.typedLimit != "-")
            form.setLimitText(c.typedLimit);
        EXPECT_EQ(form.result(), c.expected);
    }
}

/// A share sheet that records what it was handed; it shows no system UI unless told to.
struct RecordingShareSheet : ShareSheet {
    // The value that shareText returns. False tells the caller that nothing was shown, so that it
    // falls back to copying.
    bool hasSystemUi = false;
    QList<std::pair<QString, QString>> shared;
    QStringList copied;
    bool shareText(const QString &text, const QString &subject) override {
        // Recorded whatever the answer, so a text that the caller then copies to the clipboard is
        // in this list as well.
        shared.append({text, subject});
        return hasSystemUi;
    }
    void copyText(const QString &text) override { copied.append(text); }
};

/// The stand-in site with its demo content, a real cache file, signed in as camille; dialogs are
/// answered by the test (no view): `answer` sees each request as it opens.
class ChannelsTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    // Prepares the shared singletons and the signed-in member before any hub exists; tests call
    // start() themselves, so they can first change the site's data.
    void SetUp() override {
        SiteTest::SetUp();
        VoiceSidebarPresence::instance().clear();
        // Short periods let a test see several ticks within a second. They are set before start()
        // builds the hub.
        MessengerHubScreenStateTesting::setPeriods(150ms, 150ms);
        // The session cookie and the cache's member below name the same account. A hub test that
        // signs in as someone else has to change both.
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
        runSync(MessengerLocalCache::instance().setSignedInMember(1));
        ShareSheet::setInstance(&share);
        // The lambda has no receiver object, so it runs directly inside the signal, and a dialog
        // can be finished before the code that opened it continues. The connection is kept because
        // it must be cut by hand: the lambda holds this fixture, and DialogRequests outlives it.
        connection = QObject::connect(&DialogRequests::instance(), &DialogRequests::openRequested,
                                      [this](DialogRequest *request) {
                                          // Recorded before it is answered, so the list also
                                          // counts dialogs that are finished at once.
                                          dialogs.append(request);
                                          if (answer)
                                              answer(request);
                                      });
    }
    // Undoes the setup from the hub outwards. The dialog callback is cut first, so nothing reaches
    // the test's lambdas any more. The hub goes next, while the share sheet and the singletons it
    // may use are still in place.
    void TearDown() override {
        QObject::disconnect(connection);
        hub.reset();
        // Runs the event loop for a moment, so that work left over from the hub ends before the
        // singletons are reset.
        spinFor(50);
        // A test may have stopped in the background state, and that state would carry over into
        // the next test.
        AppActivity::instance().setForeground(true);
        ShareSheet::setInstance(nullptr);
        MessengerHubScreenStateTesting::resetPeriods();
        VoiceSidebarPresence::instance().clear();
        SiteTest::TearDown();
    }

    // Builds the hub and returns once the server list has stopped loading. Leaving the loading
    // state is all it waits for: a list that failed to load ends the wait too.
    MessengerHubScreenState &start(bool signedIn = true) {
        hub = std::make_unique<MessengerHubScreenState>();
        // Attached before the hub loads anything, so the tester checks each change of the voice
        // model's rows from the first one on.
        voiceTester = std::make_unique<QAbstractItemModelTester>(hub->voiceChannels());
        hub->setSignedIn(signedIn);
        // There is no QML engine here to report that the component is complete, so the test makes
        // the call.
        hub->componentComplete();
        EXPECT_TRUE(QmlView::waitFor([&] { return hub->serversStatus() != LoadState::Loading; }));
        return *hub;
    }
    // Opens a server and waits for it to finish. Opening the same server again is how a test makes
    // the hub take in a changed role.
    void open(qint64 serverId) {
        runSync(hub->openServerAndWait(serverId));
        ASSERT_EQ(hub->selectedServerId(), serverId);
    }
    // Cuts the four characters of ".qml": "ChannelEditorDialog.qml" gives "ChannelEditorDialog".
    static QString dialogName(const DialogRequest *request) {
        return request->dialog().fileName().chopped(4);
    }
    // Empty when nothing is on screen. A notification from an earlier step can still be visible,
    // so a test that expects the same text twice dismisses the first one in between.
    std::string notification() const {
        const TransientNotifications &notifications = TransientNotifications::instance();
        return notifications.visible() ? notifications.text().toStdString() : std::string();
    }
    // Counts the requests the site received at this path; an empty method counts them whatever
    // their method. The total covers the whole test, hence the comparisons with a count taken
    // earlier.
    int requestsTo(const QString &tail, const QByteArray &method = {}) const {
        int count = 0;
        for (const SiteRequest &request : site->requestsTo(path(tail)))
            count += method.isEmpty() || request.method == method;
        return count;
    }
    MessengerSiteState &siteState() { return site->store<MessengerSiteState>(); }
    // Null when the open server has no such voice channel in the list. The pointer leads into the
    // model's own rows, so look the row up again after anything that may refresh them.
    const VoiceChannelRow *voiceRow(qint64 channelId) const {
        for (const VoiceChannelRow &row : hub->voiceChannels()->rows()) {
            if (row.channel.id == channelId)
                return &row;
        }
        return nullptr;
    }
    // Writes the member straight into the site's room, with no join request, stamped with the
    // present time. The hub learns of it through its next poll.
    void seatInVoice(qint64 channelId, qint64 userId, int level = 0) {
        siteState()
            .room(QStringLiteral("channel:%1").arg(channelId))
            .peers.insert(userId, MessengerSiteState::VoicePeer{userId, false, false, level,
                                                                QDateTime::currentMSecsSinceEpoch()});
    }

    std::unique_ptr<MessengerHubScreenState> hub;
    std::unique_ptr<QAbstractItemModelTester> voiceTester;
    RecordingShareSheet share;
    // Guarded pointers: an entry turns null once its request is deleted, but stays in the list, so
    // the size still tells how many dialogs were opened.
    QList<QPointer<DialogRequest>> dialogs;
    // While this is empty, a dialog stays open until the test or the hub finishes it.
    std::function<void(DialogRequest *)> answer;
    QMetaObject::Connection connection;
};

// Goes through the four outcomes of creating a channel: done, cancelled, refused by the site, and
// refused by the hub itself.
TEST_F(ChannelsTest, CreatingAChannelSelectsItAndARefusalSaysWhy) {
    start();
    open(1);
    answer = [](DialogRequest *request) {
        EXPECT_EQ(dialogName(request), QString("ChannelEditorDialog"));
        EXPECT_EQ(request->properties().value("confirmLabel").toString(), QString("Créer"));
        EXPECT_EQ(request->properties().value("title").toString(), QString("Nouveau salon vocal"));
        EXPECT_EQ(request->properties().value("initialName").toString(), QString());
        // The same map that the editor hands back when confirmed, so the hub's reading of it is
        // tested as well.
        request->finish(ChannelEditorResult{"mic", "Karaoké", 4}.toMap());
    };
    runSync(hub->createChannelAndWait("voice"));
    // The new channel is expected at the end of the site's list.
    const MessengerSiteState::Channel &created = siteState().channels.last();
    EXPECT_EQ(created.name, QString("Karaoké"));
    EXPECT_EQ(created.type, QString("voice"));
    EXPECT_EQ(created.icon, QString("mic"));
    EXPECT_EQ(created.userLimit, 4);
    EXPECT_EQ(hub->selectedChannelId(), created.id);
    EXPECT_EQ(hub->mainPane(), MessengerHubScreenState::MainPane::VoicePane);
    ASSERT_NE(voiceRow(created.id), nullptr);
    EXPECT_EQ(notification(), "") << "no confirmation after a creation";

    // A cancelled editor sends nothing.
    answer = [](DialogRequest *request) { request->finish(); };
    // The creation above has already posted once, so only the difference from this count tells
    // whether the cancelled editor sent anything.
    const int posts = requestsTo("/servers/1/channels", "POST");
    runSync(hub->createChannelAndWait("text"));
    EXPECT_EQ(requestsTo("/servers/1/channels", "POST"), posts);

    // The site's refusal.
    answer = [](DialogRequest *request) { request->finish(ChannelEditorResult{"tag", "x", 0}.toMap()); };
    // Applies to one request only. The text the member sees has to be the one in the site's error.
    site->scriptOnce("POST", path("/servers/1/channels"),
                     SiteReply::wpError(403, "zvr_forbidden", "Refusé."));
    runSync(hub->createChannelAndWait("text"));
    EXPECT_EQ(notification(), "Refusé.");

    // A member whose role went down meanwhile is refused before any dialog.
    siteState().servers[0].members = {{2, "owner"}, {1, "member"}};
    // Opened again so that the hub takes in the new role; the two refusals below then rest on what
    // the hub knows.
    open(1);
    const int opened = int(dialogs.size());
    runSync(hub->createChannelAndWait("text"));
    EXPECT_EQ(notification(), "Seuls les admins peuvent créer des salons.");
    runSync(hub->editChannelAndWait(10));
    EXPECT_EQ(notification(), "Seuls les admins peuvent modifier les salons.");
    // An unchanged count shows that neither refusal opened an editor.
    EXPECT_EQ(int(dialogs.size()), opened);
}

// Edits a voice channel through its own route, then a text channel while that route is reported
// missing, first with a fallback that works and then with one that does not.
TEST_F(ChannelsTest, EditingAChannelThroughItsRouteOrTheOlderServersRoute) {
    start();
    open(1);
    answer = [](DialogRequest *request) {
        EXPECT_EQ(request->properties().value("title").toString(), QString("Modifier le salon vocal"));
        EXPECT_EQ(request->properties().value("confirmLabel").toString(), QString("Enregistrer"));
        // The editor has to open with the channel's present values, not with the defaults used for
        // a new one.
        EXPECT_EQ(request->properties().value("initialName").toString(), QString("Raid du jeudi"));
        EXPECT_EQ(request->properties().value("initialUserLimit").toInt(), 5);
        request->finish(ChannelEditorResult{"casino", "Raid du vendredi", 6}.toMap());
    };
    runSync(hub->editChannelAndWait(13));
    EXPECT_EQ(siteState().channel(13)->name, QString("Raid du vendredi"));
    EXPECT_EQ(siteState().channel(13)->userLimit, 6);
    EXPECT_EQ(hub->selectedChannelId(), 13);
    EXPECT_EQ(hub->selectedChannelName(), QString("Raid du vendredi"));
    EXPECT_EQ(hub->selectedChannelIcon(), QString("casino"));
    EXPECT_EQ(notification(), "Salon mis à jour.");

    // A site without the channel route takes the edit through the server's channel list.
    TransientNotifications::instance().dismiss();
    // This is the answer WordPress gives for a route that is not registered, and it is what sends
    // the edit to the other route.
    const SiteReply noRoute =
        SiteReply::wpError(404, "rest_no_route", "No route was found matching the URL and request method.");
    site->scriptOnce("POST", path("/channels/10"), noRoute);
    answer = [](DialogRequest *request) {
        EXPECT_EQ(request->properties().value("title").toString(), QString("Modifier le salon texte"));
        request->finish(ChannelEditorResult{"forum", "discussions", 0}.toMap());
    };
    runSync(hub->editChannelAndWait(10));
    EXPECT_EQ(siteState().channel(10)->name, QString("discussions"));
    // Exactly one over the whole test so far: the fallback used this route, and the voice
    // channel's edit before it did not.
    EXPECT_EQ(requestsTo("/servers/1/channels", "POST"), 1);
    EXPECT_EQ(notification(), "Salon mis à jour.");

    // A site whose older route does not know the edit either: the plugin-version text.
    site->scriptOnce("POST", path("/channels/10"), noRoute);
    // A success that carries no channel does not count as an edit done. The answer callback is
    // still the one set above, so the same editor is confirmed again.
    site->scriptOnce("POST", path("/servers/1/channels"), SiteReply::json(QJsonObject{{"success", true}}));
    runSync(hub->editChannelAndWait(10));
    EXPECT_EQ(notification(), "Le serveur Zentrovia n'a pas encore le plugin Messenger 0.5.7+. "
                              "Déployez le plugin pour pouvoir modifier icône / nom / limite.");
    EXPECT_EQ(siteState().channel(10)->name, QString("discussions"));
}

// Compares the status shown with the one the site stores, at load and after choices that the site
// alters, refuses or accepts without naming a status.
TEST_F(ChannelsTest, PresenceShowsOnlineForOfflineAChoiceAtOnceThenTheSites) {
    siteState().presence.insert(1, QStringLiteral("offline"));
    // No heartbeat but the first one, which would take the replies scripted below.
    MessengerHubScreenStateTesting::setPeriods(60s, 60s);
    start();
    // Both the load and the first beat have to reach the site before anything is scripted, or the
    // beat would use up a reply meant for a choice.
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return requestsTo("/me/presence", "GET") == 1 && requestsTo("/me/presence", "POST") == 1; }));
    spinFor(100);
    EXPECT_EQ(hub->myPresence(), QString("online"));
    EXPECT_EQ(hub->shownPresence(), QString("online"));

    // The site answers with another status than the one chosen.
    site->scriptOnce("POST", path("/me/presence"),
                     SiteReply::json(QJsonObject{{"success", true}, {"status", "idle"}}).withDelay(300));
    // The choice is trimmed and put in lower case: " DND " gives "dnd". The delay of 300 on the
    // reply leaves time to see it before the site's "idle" replaces it.
    hub->setMyPresenceStatus(QStringLiteral(" DND "));
    EXPECT_EQ(hub->myPresence(), QString("dnd")) << "shown before the site answers";
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->myPresence() == "idle"; }));

    // A failed change keeps the choice and says why; a reply without a status keeps it too.
    site->scriptOnce("POST", path("/me/presence"), SiteReply::wpError(400, "zvr_invalid", "Statut inconnu."));
    // The refusal does not bring the earlier status back: the member's choice stays shown beside
    // the error.
    runSync(hub->setMyPresenceStatusAndWait(QStringLiteral("invisible")));
    EXPECT_EQ(hub->myPresence(), QString("invisible"));
    EXPECT_EQ(notification(), "Statut inconnu.");
    site->scriptOnce("POST", path("/me/presence"), SiteReply::json(QJsonObject{{"success", true}}));
    runSync(hub->setMyPresenceStatusAndWait(QStringLiteral("online")));
    EXPECT_EQ(hub->myPresence(), QString("online"));
    // Not one of the four: ignored, nothing sent.
    const int posts = requestsTo("/me/presence", "POST");
    // "offline" can come from the site but cannot be chosen, so the status stays "online".
    runSync(hub->setMyPresenceStatusAndWait(QStringLiteral("offline")));
    EXPECT_EQ(requestsTo("/me/presence", "POST"), posts);
}

// Counts beats in four situations: signed in, in the background, back in the foreground, and
// signed out and in again.
TEST_F(ChannelsTest, TheHeartbeatRunsWhileSignedInAndOnlyInTheForeground) {
    start();
    ASSERT_TRUE(QmlView::waitFor([&] { return requestsTo("/me/presence", "POST") >= 1; }))
        << "one beat at once";
    EXPECT_TRUE(hub->heartbeatRunning());
    // Beats and status changes are posted to the same path, so a beat is recognised by its exact
    // body. The dnd change further down is therefore not counted.
    const auto touches = [&] {
        int count = 0;
        for (const SiteRequest &request : site->requestsTo(path("/me/presence")))
            count += request.method == "POST" && request.body == R"({"touch":1})";
        return count;
    };
    ASSERT_TRUE(QmlView::waitFor([&] { return touches() >= 3; }));

    AppActivity::instance().setForeground(false);
    spinFor(300); // what was sent before may still be on its way to the site
    const int inBackground = touches();
    // Four periods of 150 ms, long enough for a running heartbeat to be noticed.
    spinFor(600);
    EXPECT_EQ(touches(), inBackground) << "ticks in the background send nothing";
    AppActivity::instance().setForeground(true);
    EXPECT_EQ(touches(), inBackground) << "nothing at once on returning";
    ASSERT_TRUE(QmlView::waitFor([&] { return touches() > inBackground; })) << "the next tick beats";

    // Signed out: no heartbeat, "online" again; signed in again: presence loaded and a beat at once.
    runSync(hub->setMyPresenceStatusAndWait(QStringLiteral("dnd")));
    // The dnd choice was stored on the site just before, so that the status loaded after signing
    // in again can be told from the default "online".
    hub->setSignedIn(false);
    EXPECT_FALSE(hub->heartbeatRunning());
    EXPECT_EQ(hub->myPresence(), QString("online"));
    // The two readings part here: the member's own status falls back to "online", while the one
    // shown is "offline".
    EXPECT_EQ(hub->shownPresence(), QString("offline"));
    spinFor(400);
    // Both counts are taken after the pause, so that requests from before signing out are not
    // mistaken for new ones.
    const int loads = requestsTo("/me/presence", "GET");
    const int beats = touches();
    hub->setSignedIn(true);
    EXPECT_TRUE(hub->heartbeatRunning());
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->myPresence() == "dnd"; })) << "the site's stored status";
    EXPECT_EQ(requestsTo("/me/presence", "GET"), loads + 1);
    // The beat is sent beside the load and may reach the site after the load's answer.
    EXPECT_TRUE(QmlView::waitFor([&] { return touches() >= beats + 1; })) << "a beat after signing in";
}

// Follows the voice poll from server 1 to the background, to server 2 with a late answer from
// server 1, and finally to the private messages, where it stops.
TEST_F(ChannelsTest, TheOccupancyPollFollowsTheOpenServer) {
    // Member 2 sits in one channel on each server, so each server's poll has something to bring
    // in. Level 6 is just over the speaking threshold.
    seatInVoice(12, 2, 6);
    seatInVoice(21, 2);
    start();
    open(1);
    ASSERT_TRUE(QmlView::waitFor([&] { return voiceRow(12) && voiceRow(12)->occupants.size() == 1; }))
        << "the first poll comes with the server";
    const VoiceChannelRow &tavern = *voiceRow(12);
    EXPECT_EQ(tavern.occupants.first().displayName, QString("Lucas Moreau"));
    EXPECT_TRUE(tavern.occupants.first().speaking) << "level 6";
    // This channel has no limit, so the badge is the count alone.
    EXPECT_EQ(
        hub->voiceChannels()->data(hub->voiceChannels()->index(0), VoiceChannelListModel::BadgeTextRole),
        QVariant(QString("1")));
    EXPECT_TRUE(hub->voicePollRunning());

    // Background ticks send nothing.
    AppActivity::instance().setForeground(false);
    spinFor(300); // what was sent before may still be on its way to the site
    const int inBackground = requestsTo("/servers/1/voice-presence");
    // More than three periods of 150 ms, so a poll that still ran would be counted.
    spinFor(500);
    EXPECT_EQ(requestsTo("/servers/1/voice-presence"), inBackground);
    AppActivity::instance().setForeground(true);

    // Server 1's answer that arrives once server 2 is open is dropped.
    auto serverOnes = std::make_shared<SiteHold>();
    // Set for repeated use and not just once, so each poll of server 1 gets the held answer until
    // the scripts are cleared. User 9 is seated nowhere on the site and so marks this answer.
    site->script(
        "GET", path("/servers/1/voice-presence"),
        SiteReply::json(
            QJsonObject{{"channels", QJsonObject{{"12", QJsonArray{QJsonObject{
                                                            {"user_id", 9}, {"display_name", "Intrus"}}}}}}})
            .heldBy(serverOnes));
    hub->openServer(2);
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->selectedServerId() == 2 && voiceRow(21); }));
    ASSERT_TRUE(QmlView::waitFor([&] { return voiceRow(21)->occupants.size() == 1; }));
    // Released only after server 2's occupants are in, since the case under test is an answer that
    // comes after the switch.
    serverOnes->release();
    spinFor(700);
    // Channel 12 may be empty or hold others; what counts is that the marked user did not get in.
    EXPECT_TRUE(VoiceSidebarPresence::instance().membersFor(12).isEmpty() ||
                VoiceSidebarPresence::instance().membersFor(12).first().userId() != 9);
    site->clearScripts();

    // The private messages stop the poll and empty the store.
    hub->openDms();
    // Checked without waiting: stopping the poll and emptying the store both belong to the call
    // itself.
    EXPECT_FALSE(hub->voicePollRunning());
    EXPECT_TRUE(VoiceSidebarPresence::instance().membersByChannel().isEmpty());
    spinFor(300); // a poll sent before may still be on its way to the site
    const int polls = requestsTo("/servers/2/voice-presence");
    spinFor(450);
    EXPECT_EQ(requestsTo("/servers/2/voice-presence"), polls) << "no poll after the private messages";
}

// Checks the badge rule through the whole path, from seats on the site through the poll to the
// model's roles.
TEST_F(ChannelsTest, TheBadgeIsFullAtTheLimit) {
    for (qint64 user = 1; user <= 5; ++user)
        seatInVoice(13, user);
    start();
    open(1);
    ASSERT_TRUE(QmlView::waitFor([&] { return voiceRow(13) && voiceRow(13)->occupants.size() == 5; }));
    // Rows are read by position here: index 1 is channel 13, with a limit of 5, and index 0 is the
    // channel without a limit, whose empty room gives an empty badge.
    const QModelIndex raid = hub->voiceChannels()->index(1);
    EXPECT_EQ(hub->voiceChannels()->data(raid, VoiceChannelListModel::BadgeTextRole),
              QVariant(QString("5/5")));
    EXPECT_TRUE(hub->voiceChannels()->data(raid, VoiceChannelListModel::BadgeFullRole).toBool());
    const QModelIndex tavern = hub->voiceChannels()->index(0);
    EXPECT_EQ(hub->voiceChannels()->data(tavern, VoiceChannelListModel::BadgeTextRole), QVariant(QString()));
}

// Creates an invitation through the hub, then drives the ready dialog's actions directly with set
// values, with and without a link.
TEST_F(ChannelsTest, AnInvitationIsShownWithItsLinkAndACodeOnlyOneInItsSecondForm) {
    start();
    open(1);
    QString readyUrl;
    QString readyCode;
    // Any other dialog is left unfinished on purpose: closing the progress dialog is the hub's own
    // task, and that is checked below.
    answer = [&](DialogRequest *request) {
        if (dialogName(request) == "InviteReadyDialog") {
            EXPECT_EQ(request->properties().value("serverName").toString(),
                      QString("Les Rôlistes du Dimanche"));
            readyUrl = request->properties().value("url").toString();
            readyCode = request->properties().value("code").toString();
            request->finish();
        }
    };
    runSync(hub->createInviteAndWait());
    // The progress dialog first, then the one with the finished invitation.
    ASSERT_EQ(dialogs.size(), 2);
    // A finished request may already have been deleted, which leaves a null pointer; both states
    // mean closed.
    EXPECT_TRUE(dialogs.first().isNull() || dialogs.first()->finished()) << "the progress dialog closed";
    EXPECT_FALSE(readyCode.isEmpty());
    EXPECT_EQ(readyUrl, site->origin() + "/messenger/invite/" + readyCode);

    InviteReadyActions actions;
    actions.setProperty("serverName", QStringLiteral("Club"));
    // Without a link the code takes its place, in link(), in what copyLink() copies and in the
    // wording of the shared text.
    actions.setProperty("url", QString());
    actions.setProperty("code", QStringLiteral("Ab12Cd34"));
    EXPECT_EQ(actions.link(), QString("Ab12Cd34"));
    actions.copyLink();
    EXPECT_EQ(share.copied.last(), QString("Ab12Cd34"));
    EXPECT_EQ(notification(), "Lien copié.");
    actions.copyCode();
    EXPECT_EQ(notification(), "Code copié.");
    share.hasSystemUi = true;
    actions.share();
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared.last().first,
              QString("Rejoins mon serveur Zentrovia « Club » avec le code Ab12Cd34"));
    EXPECT_EQ(share.shared.last().second, QString("Invitation Club"));
    // Without a share UI, the text goes to the clipboard.
    share.hasSystemUi = false;
    actions.setProperty("url", QStringLiteral("https://www.zentrovia.fr/messenger/invite/Ab12Cd34"));
    // With a link, the shared sentence ends in the address instead of the code.
    actions.share();
    EXPECT_EQ(
        share.copied.last(),
        QString(
            "Rejoins mon serveur Zentrovia « Club » : https://www.zentrovia.fr/messenger/invite/Ab12Cd34"));
    EXPECT_EQ(notification(), "Invitation copiée dans le presse-papiers.");
}

// Covers an answer without an invitation, and an answer that comes after the member has closed the
// progress dialog.
TEST_F(ChannelsTest, AFailedInvitationAndAProgressClosedByTheMember) {
    start();
    open(1);
    site->scriptOnce("POST", path("/servers/1/invites"), SiteReply::json(QJsonObject{{"success", true}}));
    runSync(hub->createInviteAndWait());
    EXPECT_EQ(notification(), "Réponse invitation invalide.");
    // The one entry is the progress dialog.
    ASSERT_EQ(dialogs.size(), 1) << "no invitation dialog";

    // The site never answers; Escape closes the progress dialog; the late answer shows nothing.
    TransientNotifications::instance().dismiss();
    // Emptied so that the counts below concern the second invitation only.
    dialogs.clear();
    site->scriptOnce("POST", path("/servers/1/invites"),
                     SiteReply::json(QJsonObject{{"invite", QJsonObject{{"code", "Late1"}}}}).withDelay(500));
    // Started without waiting, because the test has to close the dialog while the request is still
    // pending.
    hub->createInviteForSelectedServer();
    ASSERT_EQ(dialogs.size(), 1);
    dialogs.first()->finish(); // what the dialog does when Escape closes it
    // Longer than the reply's delay of 500, so the late answer has arrived by the time of the
    // checks.
    spinFor(900);
    EXPECT_EQ(dialogs.size(), 1) << "the late invitation is dropped";
    EXPECT_EQ(notification(), "");
}

// Uses the join dialog's state alone, with no hub. The check asks the site about the code taken
// from the text, while the join sends the trimmed text itself.
TEST_F(ChannelsTest, JoiningByInvitationChecksWithTheCodeAndJoinsWithTheTextAsTyped) {
    JoinInviteDialogState join;
    // The spaces around the link have to go, and only "Rolistes7" may appear in the checked path.
    join.setText(QStringLiteral("  ") + site->origin() + QStringLiteral("/messenger/invite/Rolistes7  "));
    runSync(join.checkAndWait());
    EXPECT_EQ(site->requestsTo(path("/invites/Rolistes7")).size(), 1);
    EXPECT_EQ(join.serverName(), QString("Les Rôlistes du Dimanche"));
    EXPECT_EQ(join.error(), QString());

    // lucas joins server 1 by its link, sent as typed (trimmed).
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(2));
    // Leaves only member 1 on the server, so that lucas's join is a real one.
    siteState().servers[0].members = {{1, "owner"}};
    qint64 joined = -1;
    // Connected before the join, as the signal is sent while it runs. The start value of -1 is no
    // server's id, so a signal that never came would be noticed.
    QObject::connect(&join, &JoinInviteDialogState::joined, [&](qint64 id) { joined = id; });
    runSync(join.joinAndWait());
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(jsonBody(site->requestsTo(path("/invites/join")).last()).value("code").toString(),
              site->origin() + "/messenger/invite/Rolistes7");
    EXPECT_EQ(join.serverName(), QString("Les Rôlistes du Dimanche")) << "the found server stays shown";

    // A bare code is sent alike by both.
    join.setText(QStringLiteral("Rolistes7"));
    EXPECT_EQ(join.serverName(), QString()) << "typing clears the server found";
    runSync(join.checkAndWait());
    // The second request to the same path: the full link and the bare code lead to the same check.
    EXPECT_EQ(site->requestsTo(path("/invites/Rolistes7")).size(), 2);

    // Punctuation only: the check fails without a request; the join sends it and shows the site's answer.
    const int before = int(site->requests().size());
    join.setText(QStringLiteral(" !?… "));
    runSync(join.checkAndWait());
    EXPECT_EQ(join.error(), QString("Code d’invitation invalide."));
    EXPECT_EQ(int(site->requests().size()), before);
    join.setText(QStringLiteral("!?…"));
    EXPECT_EQ(join.error(), QString()) << "typing clears the error";
    runSync(join.joinAndWait());
    EXPECT_EQ(jsonBody(site->requestsTo(path("/invites/join")).last()).value("code").toString(),
              QString("!?…"));
    EXPECT_EQ(join.error(), QString("Invitation introuvable ou expirée."));
    // A refused join has to end the busy state as well.
    EXPECT_FALSE(join.busy());
}

// Tests what the hub does with the join dialog's result. The callback returns a server id without
// joining anything, so the site's member list decides the outcome.
TEST_F(ChannelsTest, AJoinFromTheHubOpensTheServerAndSaysSo) {
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(2));
    runSync(MessengerLocalCache::instance().setSignedInMember(2));
    siteState().invites.append({QStringLiteral("Club3"), 3, 1, 0, 0, 0});
    start();
    answer = [](DialogRequest *request) {
        EXPECT_EQ(dialogName(request), QString("JoinInviteDialog"));
        // The dialog's result is the id of the joined server.
        request->finish(3);
    };
    runSync(hub->joinViaInviteAndWait());
    EXPECT_EQ(hub->selectedServerId(), 0)
        << "the dialog joined nothing on the site: lucas is not on server 3";

    // The same dialog result now leads to a server that the site lists for lucas, so the hub can
    // open it.
    siteState().servers[2].members.append({2, "member"});
    runSync(hub->joinViaInviteAndWait());
    EXPECT_EQ(hub->selectedServerId(), 3);
    EXPECT_TRUE(hub->servers()->contains(3));
    EXPECT_EQ(notification(), "Serveur rejoint.");

    // Cancelled, or a result of 0: nothing changes.
    hub->openDms();
    // The private messages are opened first, so that an unwanted switch to a server would show up
    // as a change of view.
    for (const QVariant &result : {QVariant(), QVariant(0)}) {
        answer = [result](DialogRequest *request) { request->finish(result); };
        runSync(hub->joinViaInviteAndWait());
        EXPECT_EQ(hub->view(), MessengerHubScreenState::View::PrivateMessages);
    }
}

} // namespace
