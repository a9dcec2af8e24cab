#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger/servers/messenger_directory_pane_state.h"
#include "messenger_site_state.h"
#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString kMessenger = QStringLiteral("/wp-json/zentrovia/v1/messenger");

QString path(const QString &tail) {
    return kMessenger + tail;
}

// Builds one channel in the JSON form the site sends. The type string decides where the hub puts
// it: "text" entries reach the text model and "voice" entries the voice model.
QJsonObject channel(qint64 id, const QString &name, const QString &type, const QString &icon = {},
                    int userLimit = 0) {
    return QJsonObject{{"id", id}, {"name", name}, {"type", type}, {"icon", icon}, {"user_limit", userLimit}};
}

// Builds the answer to a request for one server. The server object carries no id, so the id the
// hub selects has to come from the request it made, not from this payload.
QJsonObject payload(const QString &name, const QJsonArray &channels, const QString &role = "owner") {
    return QJsonObject{{"server", QJsonObject{{"name", name}, {"banner_url", ""}, {"is_public", true}}},
                       {"channels", channels},
                       {"role", role}};
}

/// The stand-in site with its demo content and a real cache file in a temporary folder; the client is
/// signed in as camille (member 1), who owns servers 1 and 3 and is admin of server 2.
class HubStateTest : public SiteTest {
protected:
    // With the site's own routes enabled, a request that no test has scripted is still answered
    // from the demo content; opening server 2 without a script, for instance, selects its channel
    // 20.
    bool withAllRoutes() const override { return true; }

    // The base fixture has to run first, because signing in opens a session in the site's account
    // store.
    void SetUp() override {
        SiteTest::SetUp();
        signIn(1);
    }
    // The hub goes first, then the event loop turns for 50 ms so that work it left queued can
    // finish while the site still exists. Only then is the base fixture torn down.
    void TearDown() override {
        hub.reset();
        spinFor(50);
        SiteTest::TearDown();
    }

    // Signs in on both sides: the cookie makes the site answer as this member, and the cache is
    // told whose rows to read and write. The jar is emptied first so that no earlier session
    // cookie stays beside the new one. MemberSession is not told; tests that depend on it call its
    // reload or refresh themselves.
    void signIn(int userId) {
        WpApiServiceTesting::resetJar();
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
        runSync(MessengerLocalCache::instance().setSignedInMember(userId));
    }

    // Creates the hub the way a view would: properties first, then componentComplete(). The model
    // testers are attached while the models are still fresh, so they check the signals of the
    // first fill as well. The call returns before loading ends; use waitLoaded() before relying on
    // the list.
    MessengerHubScreenState &start(bool signedIn = true) {
        hub = std::make_unique<MessengerHubScreenState>();
        serversTester = std::make_unique<QAbstractItemModelTester>(hub->servers());
        textTester = std::make_unique<QAbstractItemModelTester>(hub->textChannels());
        hub->setSignedIn(signedIn);
        hub->componentComplete();
        return *hub;
    }

    QList<qint64> serverIds() const {
        QList<qint64> ids;
        for (const MessengerServer &entry : hub->servers()->rows())
            ids.append(entry.id);
        return ids;
    }
    // Both conditions are needed. The status alone can leave Loading because a cached list was
    // shown, and the request count alone says nothing about the answer having been handled. With
    // an empty cache, the two together mean that the site's list has been dealt with.
    bool waitLoaded() {
        return QmlView::waitFor(
            [&] { return hub->serversStatus() != LoadState::Loading && serverRequests() > 0; });
    }
    int serverRequests() const { return int(site->requestsTo(path("/servers")).size()); }
    int detailRequests(qint64 id) const { return int(site->requestsTo(path("/servers/%1").arg(id)).size()); }
    // Gives an empty string when nothing is visible, so comparing with "" checks that the member
    // was told nothing. The text of a dismissed notification is not reported.
    std::string notification() const {
        const TransientNotifications &notifications = TransientNotifications::instance();
        return notifications.visible() ? notifications.text().toStdString() : std::string();
    }
    // Rows pass through the same fromJson() as a site reply, so fields left out of a short test
    // object get the same defaults on both paths and cached rows can be compared with loaded ones.
    void cacheServers(const QList<QJsonObject> &rows) {
        QList<MessengerServer> servers;
        for (const QJsonObject &row : rows)
            servers.append(MessengerServer::fromJson(row));
        runSync(MessengerLocalCache::instance().putServers(servers));
    }
    // Returns a reference to the live store behind the site's routes: a test can change it before
    // a request, or read it afterwards to see what a request really did.
    MessengerSiteState &siteState() { return site->store<MessengerSiteState>(); }

    std::unique_ptr<MessengerHubScreenState> hub;
    std::unique_ptr<QAbstractItemModelTester> serversTester;
    std::unique_ptr<QAbstractItemModelTester> textTester;
};

TEST_F(HubStateTest, ShowsTheCachedListAtOnceThenTheSitesAndStoresIt) {
    // Server 3 is cached under an older name and server 1 is absent, so both the count and the
    // tooltip tell the cached list (one row) from the site's (two rows).
    cacheServers({QJsonObject{{"id", 3}, {"name", "Club (ancien nom)"}}});
    // The hold keeps the site's answer back until release(), which makes the moment when just the
    // cached list is visible long enough to check.
    auto list = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path("/servers"),
        SiteReply::json(QJsonObject{{"servers", QJsonArray{QJsonObject{{"id", 1}, {"name", "Rôlistes"}},
                                                           QJsonObject{{"id", 3}, {"name", "Club"}}}}})
            .heldBy(list));
    start();
    EXPECT_EQ(hub->serversStatus(), LoadState::Loading);
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->servers()->count() == 1; }));
    EXPECT_NE(hub->serversStatus(), LoadState::Loading) << "the cached list ends the spinner";
    EXPECT_EQ(hub->servers()->rows().first().tooltip(), QString("Club (ancien nom)"));
    list->release();

    ASSERT_TRUE(QmlView::waitFor([&] { return hub->servers()->count() == 2; }));
    EXPECT_EQ(serverIds(), (QList<qint64>{1, 3}));
    EXPECT_EQ(hub->servers()->rows().at(1).tooltip(), QString("Club"));
    EXPECT_EQ(hub->serversError(), QString());
    EXPECT_EQ(hub->serversStatus(), LoadState::Ready);
    const QList<MessengerServer> cached = runSync(MessengerLocalCache::instance().getServers());
    EXPECT_EQ(cached, hub->servers()->rows()) << "the site's list, stored as listed";
    EXPECT_EQ(hub->view(), MessengerHubScreenState::View::PrivateMessages) << "no server opens at start";
}

TEST_F(HubStateTest, AnUnreachableSiteShowsItsErrorOnlyWhenNothingIsListed) {
    // Points the client at a local port where nothing is expected to listen, so requests fail at
    // the connection and not with an HTTP error.
    WpApiServiceTesting::setSettings(QStringLiteral("http://127.0.0.1:9"));
    start();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->serversStatus() != LoadState::Loading; }));
    EXPECT_EQ(hub->serversStatus(), LoadState::Failed);
    EXPECT_EQ(hub->serversError(), SiteTransport::unreachableText());
    EXPECT_FALSE(hub->serversSignedOut()) << "no network is a failure, signed in or not";
    EXPECT_EQ(hub->servers()->count(), 0);
    EXPECT_EQ(hub->mainPane(), MessengerHubScreenState::MainPane::PrivateMessagesPane);

    // A silent reload that fails sets no error of its own; a visible one clears it first.
    runSync(hub->loadServersAndWait(true));
    EXPECT_EQ(hub->serversStatus(), LoadState::Failed);
    EXPECT_FALSE(hub->serversError().isEmpty());

    hub.reset();
    MessengerLocalCache::resetForTesting();
    WpApiServiceTesting::setSettings(site->origin());
    cacheServers({QJsonObject{{"id", 1}, {"name", "Rôlistes"}}});
    WpApiServiceTesting::setSettings(QStringLiteral("http://127.0.0.1:9"));
    start();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->servers()->count() == 1; }));
    // The cached row appears before the request has failed. The extra wait gives that failure time
    // to arrive; without it the checks below could pass before the error had a chance to show.
    spinFor(300);
    EXPECT_NE(hub->serversStatus(), LoadState::Loading);
    EXPECT_EQ(hub->serversStatus(), LoadState::Ready);
    EXPECT_EQ(hub->serversError(), QString()) << "the cached servers stay listed, without an error";
    EXPECT_EQ(serverIds(), QList<qint64>{1});
}

TEST_F(HubStateTest, ThePayloadDecidesTheSelectedChannel) {
    start();
    ASSERT_TRUE(waitLoaded());
    // One opening of server 1: the channels the site returns, and the channel and pane that must
    // result.
    struct Case {
        const char *name;
        QJsonArray channels;
        qint64 preselect; ///< a channel selected before the payload arrives (0: none)
        qint64 selected;
        MessengerHubScreenState::MainPane pane;
    };
    // The first text channel wins even when a voice channel precedes it: from 5 (voice), 6, 7 the
    // hub picks 6. With voice channels alone it takes the first, 8, and with none the selection is
    // 0. A selected channel missing from the new payload falls back to the same rule, so 6 gives
    // way to 7, not to voice channel 5.
    const QList<Case> cases{
        {"text first",
         {channel(5, "vocal", "voice"), channel(6, "général", "text"), channel(7, "annonces", "text")},
         0,
         6,
         MessengerHubScreenState::MainPane::TextPane},
        {"all voice",
         {channel(8, "Salon A", "voice"), channel(9, "Salon B", "voice")},
         0,
         8,
         MessengerHubScreenState::MainPane::VoicePane},
        {"no channel", {}, 0, 0, MessengerHubScreenState::MainPane::NoChannelPane},
        {"selected channel gone",
         {channel(5, "vocal", "voice"), channel(7, "annonces", "text")},
         6,
         7,
         MessengerHubScreenState::MainPane::TextPane},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Opens the server once with channel 6 as its sole channel, so the hub selects 6 by
        // itself. The next payload leaves 6 out, which turns the second opening into a refresh
        // that loses the selected channel.
        if (c.preselect) {
            site->scriptOnce("GET", path("/servers/1"),
                             SiteReply::json(payload("Rôlistes", {channel(6, "général", "text")})));
            runSync(hub->openServerAndWait(1));
            ASSERT_EQ(hub->selectedChannelId(), c.preselect);
        }
        // A scripted reply is used up by one request, so it is queued right before the opening
        // that should consume it.
        site->scriptOnce("GET", path("/servers/1"), SiteReply::json(payload("Rôlistes", c.channels)));
        // Another server first, so that each case starts without a channel selected.
        if (!c.preselect)
            hub->openDms();
        runSync(hub->openServerAndWait(1));
        EXPECT_EQ(hub->selectedServerId(), 1);
        EXPECT_EQ(hub->selectedChannelId(), c.selected);
        EXPECT_EQ(hub->mainPane(), c.pane);
    }

    // Reopening the same server keeps the selected channel and refreshes its fields.
    site->scriptOnce("GET", path("/servers/1"),
                     SiteReply::json(payload("Rôlistes", {channel(6, "général", "text"),
                                                          channel(7, "annonces", "text", "campaign")})));
    runSync(hub->openServerAndWait(1));
    // Channel 7 is chosen by hand because the default would be 6. If the next opening chose afresh
    // instead of keeping the selection, it would land on 6 and the checks would fail.
    hub->selectChannel(7);
    site->scriptOnce("GET", path("/servers/1"),
                     SiteReply::json(payload(
                         "Rôlistes", {channel(6, "général", "text"), channel(7, "infos", "text", "info")})));
    runSync(hub->openServerAndWait(1));
    EXPECT_EQ(hub->selectedChannelId(), 7);
    EXPECT_EQ(hub->selectedChannelName(), QString("infos"));
    EXPECT_EQ(hub->selectedChannelIcon(), QString("info"));
    // The key is built from the kind of pane and the channel id, so it does not depend on the name
    // that has just changed from "annonces" to "infos".
    EXPECT_EQ(hub->mainPaneKey(), QString("text-7"));
}

TEST_F(HubStateTest, AServerOpensFromTheCacheThenTheSiteAndAFailedOpenKeepsTheView) {
    start();
    ASSERT_TRUE(waitLoaded());
    // The cached copy and the site's reply differ in the server name alone, which shows at each
    // step which of the two is on screen.
    runSync(MessengerLocalCache::instance().putServerDetail(
        2, MessengerServerDetail::fromJson(
               payload("Speedrun (cache)", {channel(20, "records", "text")}, "admin"))));
    auto detail = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path("/servers/2"),
        SiteReply::json(payload("Speedrun FR", {channel(20, "records", "text")}, "admin")).heldBy(detail));
    // The call that does not wait is used here because the reply is held: waiting for the whole
    // opening would block until a release that comes further down. The server must already be
    // selected, with its role applied, from the cached copy.
    hub->openServer(2);
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->selectedServerId() == 2; }));
    EXPECT_EQ(hub->serverTitle(), QString("Speedrun (cache)"));
    EXPECT_TRUE(hub->canManage());
    detail->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->serverTitle() == "Speedrun FR"; }));
    // The site's answer must also replace the cached detail, so that the next opening starts from
    // "Speedrun FR".
    EXPECT_EQ(
        runSync(MessengerLocalCache::instance().getServerDetail(2)),
        MessengerServerDetail::fromJson(payload("Speedrun FR", {channel(20, "records", "text")}, "admin")));

    // Server 4 is lucas's alone: no cached detail, the site refuses, the view stays on server 2.
    runSync(hub->openServerAndWait(4));
    EXPECT_EQ(hub->selectedServerId(), 2);
    EXPECT_EQ(notification(), "Vous n’êtes pas membre de ce serveur.");

    // A failed refresh of the open server that shows channels says nothing.
    TransientNotifications::instance().dismiss();
    site->scriptOnce("GET", path("/servers/2"), SiteReply::wpError(500, "boom", "Panne"));
    runSync(hub->openServerAndWait(2));
    EXPECT_EQ(hub->selectedServerId(), 2);
    EXPECT_EQ(notification(), "");
}

// Refreshing the open server with what it shows already (the cached copy, then the site's) tells
// the views nothing; a renamed channel reports its row and the selection that names it.
TEST_F(HubStateTest, ARefreshOfTheOpenServerReportsOnlyWhatChanged) {
    start();
    ASSERT_TRUE(waitLoaded());
    // Produces the same server with a variable name for channel 20, so two replies differ in
    // exactly one field.
    const auto detail = [](const QString &general) {
        return SiteReply::json(payload(
            "Speedrun FR",
            {channel(20, general, "text"), channel(21, "annonces", "text"), channel(22, "vocal", "voice")},
            "admin"));
    };
    // Unlike scriptOnce(), this reply stays in place for the following requests: it serves both
    // the first opening and the identical refresh.
    site->script("GET", path("/servers/2"), detail("records"));
    runSync(hub->openServerAndWait(2));
    ASSERT_EQ(hub->selectedChannelId(), 20);
    // The spies are attached after the first opening, so the signals of the initial fill are not
    // counted.
    QSignalSpy selection(hub.get(), &MessengerHubScreenState::selectionChanged);
    QSignalSpy changed(hub->textChannels(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(hub->textChannels(), &QAbstractItemModel::rowsInserted);
    QSignalSpy voice(hub->voiceChannels(), &QAbstractItemModel::dataChanged);
    runSync(hub->openServerAndWait(2, true));
    // The refresh applies equal data twice, from the cache and from the site. Had either pass
    // reset or rewritten the rows, at least one of these counters would have moved.
    EXPECT_EQ(selection.count() + changed.count() + inserted.count() + voice.count(), 0);

    site->script("GET", path("/servers/2"), detail("records-fr"));
    runSync(hub->openServerAndWait(2, true));
    // The cached copy still says "records" and changes nothing; the site's "records-fr" then gives
    // one selection signal and one row change. That row is 0 because channel 20 comes first among
    // the text channels, and 21 and the voice channel 22 stay untouched.
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(hub->selectedChannelName(), QString("records-fr"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(inserted.count() + voice.count(), 0);
}

TEST_F(HubStateTest, ALaterTapWinsOverALateReply) {
    start();
    ASSERT_TRUE(waitLoaded());
    auto late = std::make_shared<SiteHold>();
    site->scriptOnce("GET", path("/servers/1"),
                     SiteReply::json(payload("Rôlistes", {channel(10, "général", "text")})).heldBy(late));
    hub->openServer(1);
    // Waits until the site has received the first request. This makes sure that server 1's answer
    // is really pending when server 2 is opened, and that the held script went to the intended
    // request.
    ASSERT_TRUE(QmlView::waitFor([&] { return detailRequests(1) == 1; }));
    runSync(hub->openServerAndWait(2));
    ASSERT_EQ(hub->selectedServerId(), 2);
    late->release();
    // There is no event to wait for when a reply should be ignored, so the test lets a fixed time
    // pass and then checks that nothing moved.
    spinFor(900);
    EXPECT_EQ(hub->selectedServerId(), 2) << "server 1's reply came last, but server 2 was asked for last";
    EXPECT_EQ(hub->selectedChannelId(), 20);

    // The private messages are a later tap too.
    auto beforeDms = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path("/servers/1"),
        SiteReply::json(payload("Rôlistes", {channel(10, "général", "text")})).heldBy(beforeDms));
    // Server 1 has been requested already, so the wait compares with this earlier count; a plain
    // "at least one" would be true at once.
    const int asked = detailRequests(1);
    hub->openServer(1);
    ASSERT_TRUE(QmlView::waitFor([&] { return detailRequests(1) == asked + 1; }));
    hub->openDms();
    beforeDms->release();
    spinFor(700);
    EXPECT_EQ(hub->view(), MessengerHubScreenState::View::PrivateMessages);
}

TEST_F(HubStateTest, AnUnusableCacheCountsAsAMiss) {
    // An ordinary file stands where the cache path needs a folder, so no cache directory can be
    // created beneath it and opening the cache fails.
    QFile blocker(tempDir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MessengerLocalCache::resetForTesting();
    MessengerLocalCache::setDirectoryForTesting(tempDir.filePath("not-a-folder/cache"));
    start();
    ASSERT_TRUE(waitLoaded());
    // The list, the server and its channel all come from the site, and the broken cache produces
    // neither an error in the list nor a notification.
    EXPECT_EQ(serverIds(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(hub->serversError(), QString());
    runSync(hub->openServerAndWait(1));
    EXPECT_EQ(hub->selectedServerId(), 1);
    EXPECT_EQ(hub->selectedChannelId(), 10);
    EXPECT_EQ(notification(), "");
}

TEST_F(HubStateTest, AnotherMemberSeesNothingOfThePreviousOne) {
    MemberSession &session = MemberSession::instance();
    // signIn() set the cookie only, so the session has to be reloaded before it knows that camille
    // is signed in.
    runSync(session.reload());
    ASSERT_TRUE(session.signedIn());
    start();
    ASSERT_TRUE(waitLoaded());
    runSync(hub->openServerAndWait(3));
    ASSERT_EQ(hub->selectedServerId(), 3);

    // The session ends before the hub is told, so what the hub loads next is already asked for
    // without a member. Its rows and selection must be empty as soon as setSignedIn(false)
    // returns, before any answer arrives.
    runSync(session.signOut());
    hub->setSignedIn(false);
    EXPECT_EQ(hub->view(), MessengerHubScreenState::View::PrivateMessages);
    EXPECT_EQ(hub->selectedChannelId(), 0);
    EXPECT_EQ(hub->servers()->count(), 0);
    EXPECT_EQ(hub->textChannels()->count(), 0);
    EXPECT_EQ(hub->shownPresence(), QString("offline"));
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->serversStatus() != LoadState::Loading; }));
    EXPECT_EQ(hub->serversStatus(), LoadState::Failed);
    EXPECT_EQ(hub->serversError(), QString("Connectez-vous pour lire ce contenu."));
    EXPECT_TRUE(hub->serversSignedOut()) << "a normal state, not a failure";

    // A reply for camille that arrives after lucas signed in is dropped.
    auto camillesList = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path("/servers"),
        SiteReply::json(QJsonObject{{"servers", QJsonArray{QJsonObject{{"id", 3}, {"name", "Club"}}}}})
            .heldBy(camillesList));
    const int listed = serverRequests();
    hub->loadServers();
    // The request has to reach the site while no newer sign-in exists. Changing the cookie earlier
    // would make it an ordinary request by the new member, and the test would no longer cover a
    // late answer.
    ASSERT_TRUE(QmlView::waitFor([&] { return serverRequests() == listed + 1; }));
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(2));
    runSync(session.reload());
    ASSERT_EQ(session.userId(), 2);
    hub->setSignedIn(true);
    EXPECT_EQ(hub->serversError(), QString()) << "no stale error stays";
    // Released after the member changed. The held list contains server 3 alone, which is not among
    // lucas's servers 1, 2 and 4, so applying it by mistake would show in the ids below.
    camillesList->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->serversStatus() != LoadState::Loading; }));
    spinFor(700);
    EXPECT_EQ(serverIds(), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(hub->serversError(), QString());
}

TEST_F(HubStateTest, TheFirstListWaitsForTheSessionsFirstAnswer) {
    MemberSession &session = MemberSession::instance();
    auto profile = std::make_shared<SiteHold>();
    site->scriptOnce("GET", "/wp-json/zentrovia/v1/mobile/profile",
                     SiteReply::json(QJsonObject{{"profile", QJsonObject{{"id", 1}, {"name", "Camille"}}}})
                         .heldBy(profile));
    // Starts the profile request without waiting, so the hub is created while the session does not
    // yet know who is signed in, although start() tells the hub that someone is.
    session.refresh();
    ASSERT_TRUE(session.loading());
    start();
    spinFor(150);
    EXPECT_EQ(serverRequests(), 0) << "nothing is read for a member not known yet";
    profile->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return session.signedIn(); }));
    ASSERT_TRUE(waitLoaded());
    // A second load would come shortly after the first, so the count is taken after another pause;
    // checking at once could miss it.
    spinFor(200);
    EXPECT_EQ(serverRequests(), 1) << "one load, not one before and one after the sign-in";
    EXPECT_EQ(serverIds(), (QList<qint64>{1, 2, 3}));
}

TEST_F(HubStateTest, CreatingAServerListsItOpensItAndSaysHow) {
    start();
    ASSERT_TRUE(waitLoaded());
    const int before = int(site->requests().size());
    // The name counts as blank once its spaces are removed. The call returns false directly, and
    // the unchanged request count confirms that the refusal happens on the client.
    EXPECT_FALSE(hub->submitCreateServer(QStringLiteral("   "), true));
    spinFor(100);
    EXPECT_EQ(int(site->requests().size()), before) << "a blank name sends nothing";

    ASSERT_TRUE(hub->submitCreateServer(QStringLiteral("  Club privé  "), false));
    // The notification is the signal that creation is complete: the new server must be listed and
    // open by the time it appears, since the checks below do not wait any further.
    ASSERT_TRUE(QmlView::waitFor([&] { return !notification().empty(); }));
    EXPECT_EQ(notification(), "Serveur « Club privé » créé (privé).");
    // The id is taken from the site's own store, so the hub is compared with what was really
    // created. The stored name also shows that the surrounding spaces were removed.
    const qint64 created = siteState().servers.last().id;
    EXPECT_EQ(siteState().servers.last().name, QString("Club privé"));
    EXPECT_FALSE(siteState().servers.last().isPublic);
    EXPECT_EQ(hub->selectedServerId(), created);
    EXPECT_TRUE(hub->servers()->contains(created));
    EXPECT_EQ(hub->selectedChannelName(), QString("général"));

    // Dismissed so that the next check cannot read the message about the private server. The flag
    // passed to creation chooses the wording: false gives "(privé)", true mentions the directory.
    TransientNotifications::instance().dismiss();
    runSync(hub->createServerAndWait(QStringLiteral("Guilde"), true));
    EXPECT_EQ(notification(), "Serveur « Guilde » créé et listé dans l’annuaire.");

    // When the site refuses, its own message is shown as it is.
    site->scriptOnce("POST", path("/servers"), SiteReply::wpError(400, "zvr_invalid", "Nom refusé."));
    runSync(hub->createServerAndWait(QStringLiteral("Autre"), true));
    EXPECT_EQ(notification(), "Nom refusé.");
}

TEST_F(HubStateTest, TheAddServerChoicesAndTheSettingsRefusal) {
    start();
    ASSERT_TRUE(waitLoaded());
    int dialogs = 0;
    QObject::connect(hub.get(), &MessengerHubScreenState::createServerDialogRequested, [&] { ++dialogs; });
    hub->chooseAddServer(QStringLiteral("create"));
    EXPECT_EQ(dialogs, 1);
    hub->chooseAddServer(QStringLiteral("directory"));
    EXPECT_EQ(hub->view(), MessengerHubScreenState::View::Directory);
    EXPECT_EQ(hub->mainPane(), MessengerHubScreenState::MainPane::DirectoryPane);
    hub->chooseAddServer(QStringLiteral("join"));
    spinFor(100);
    EXPECT_EQ(hub->view(), MessengerHubScreenState::View::Directory)
        << "a join that gives nothing changes nothing";

    int sheets = 0;
    QObject::connect(hub.get(), &MessengerHubScreenState::membersSheetRequested, [&] { ++sheets; });
    // The directory is open and no server is selected at this point, so the request must be
    // ignored without emitting the signal.
    hub->openMembersSheet();
    EXPECT_EQ(sheets, 0) << "no members sheet without a server";

    // Server 1 of lucas's, where camille is a plain member.
    siteState().servers[0].members = {{2, "owner"}, {1, "member"}};
    // The members were changed in the store before this opening, so the role comes back as
    // "member" in the reply. The sheet is then available, while management is not.
    runSync(hub->openServerAndWait(1));
    hub->openMembersSheet();
    EXPECT_EQ(sheets, 1);
    EXPECT_FALSE(hub->canManage());
    EXPECT_EQ(hub->roleForPanels(), QString("member"));
    // The refusal must come as a notification.
    runSync(hub->openServerSettingsAndWait());
    EXPECT_EQ(notification(), "Réservé aux administrateurs du serveur.");
}

// ---- the directory ------------------------------------------------------------------------------

class DirectoryStateTest : public HubStateTest {
protected:
    // Creates the pane on first use, so start() must have run before: the pane is given a plain
    // pointer to the hub, which the fixture keeps owning. The hub is set before
    // componentComplete(), which starts the first directory load. A test that needs a scripted
    // first reply must therefore script it before calling this.
    MessengerDirectoryPaneState &pane() {
        if (!directory) {
            directory = std::make_unique<MessengerDirectoryPaneState>();
            directoryTester = std::make_unique<QAbstractItemModelTester>(directory->servers());
            directory->setHub(hub.get());
            directory->componentComplete();
        }
        return *directory;
    }
    QList<SiteRequest> directoryRequests() const { return site->requestsTo(path("/directory")); }
    // Translates a server id into its current row, because joins are addressed by row. Returns -1
    // when the id is not listed; a row found before a reload may be stale after it.
    int rowOf(qint64 id) {
        const auto &rows = pane().servers()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].id == id)
                return i;
        }
        return -1;
    }
    // The pane refers to the hub, so it is released before the base class destroys the hub, and
    // the tester goes before the model it watches.
    void TearDown() override {
        directoryTester.reset();
        directory.reset();
        HubStateTest::TearDown();
    }

    std::unique_ptr<MessengerDirectoryPaneState> directory;
    std::unique_ptr<QAbstractItemModelTester> directoryTester;
};

TEST_F(DirectoryStateTest, ABlankSearchLoadsTheWholeDirectoryWithTheJoinedServers) {
    start();
    ASSERT_TRUE(waitLoaded());
    // The first pane() call in this line also creates the pane and starts its own load. Together
    // with the explicit load() below, that makes the two requests the test waits for.
    pane().setSearchText(QStringLiteral("   "));
    ASSERT_TRUE(QmlView::waitFor([&] { return pane().status() != LoadState::Loading; }));
    pane().load();
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return pane().status() != LoadState::Loading && directoryRequests().size() == 2; }));
    // A search text of spaces must not be sent as an empty q parameter, so both requests carry the
    // joined flag alone.
    for (const SiteRequest &request : directoryRequests())
        EXPECT_EQ(request.query.query(QUrl::FullyDecoded), QString("include_joined=1"));
    // Public servers: 1 and 2 (joined), 4 (lucas's).
    ASSERT_EQ(pane().servers()->count(), 3);
    EXPECT_TRUE(pane().servers()->rows().at(rowOf(1)).joined);
    EXPECT_FALSE(pane().servers()->rows().at(rowOf(4)).joined);

    pane().search(QStringLiteral("  kart "));
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return pane().status() != LoadState::Loading && directoryRequests().size() == 3; }));
    // The text is trimmed before it is sent: "  kart " becomes q=kart, with the joined flag kept.
    EXPECT_EQ(directoryRequests().last().query.query(QUrl::FullyDecoded), QString("q=kart&include_joined=1"));
    EXPECT_EQ(pane().servers()->count(), 1);
    EXPECT_EQ(pane().status(), LoadState::Ready);

    runSync(pane().loadAndWait(QStringLiteral("introuvable")));
    // A search that succeeds without results is Empty, which is distinct from Failed, and the
    // earlier match is removed from the list.
    EXPECT_EQ(pane().status(), LoadState::Empty);
    EXPECT_EQ(pane().servers()->count(), 0);
}

TEST_F(DirectoryStateTest, OnlyTheLatestSearchIsShownAndAFailureHidesTheOldList) {
    start();
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(QmlView::waitFor([&] { return pane().status() != LoadState::Loading; }));
    auto slowSearch = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path("/directory"),
        SiteReply::json(QJsonObject{{"servers", QJsonArray{QJsonObject{{"id", 99}, {"name", "Lent"}}}}})
            .heldBy(slowSearch));
    const qsizetype searches = directoryRequests().size();
    pane().search(QStringLiteral("lent"));
    // The slow search must have reached the site before the next one starts; otherwise the
    // one-time held reply could be given to "Speed" instead.
    ASSERT_TRUE(QmlView::waitFor([&] { return directoryRequests().size() == searches + 1; }));
    pane().search(QStringLiteral("Speed"));
    ASSERT_TRUE(QmlView::waitFor([&] { return pane().status() != LoadState::Loading; }));
    slowSearch->release();
    spinFor(700);
    ASSERT_EQ(pane().servers()->count(), 1);
    // The two answers are told apart by id: the held one holds server 99, the newer search finds
    // server 2.
    EXPECT_EQ(pane().servers()->rows().first().id, 2) << "the slow search's late answer is dropped";
    EXPECT_EQ(pane().status(), LoadState::Ready);

    site->scriptOnce("GET", path("/directory"), SiteReply::wpError(500, "boom", "Annuaire en panne."));
    pane().load();
    ASSERT_TRUE(QmlView::waitFor([&] { return pane().status() != LoadState::Loading; }));
    EXPECT_EQ(pane().status(), LoadState::Failed);
    EXPECT_EQ(pane().errorText(), QString("Annuaire en panne."));
    // The failed load leaves the single row found by "Speed" in the model, so a view has to look
    // at the status, not at the row count, to decide what to show.
    EXPECT_EQ(pane().servers()->count(), 1) << "the list stays behind the error, hidden";
    pane().load();
    ASSERT_TRUE(QmlView::waitFor([&] { return pane().status() != LoadState::Loading; }));
    EXPECT_EQ(pane().status(), LoadState::Ready);
    EXPECT_EQ(pane().errorText(), QString());
    EXPECT_EQ(pane().servers()->count(), 3) << "the retry loads with the field's (empty) text";
}

TEST_F(DirectoryStateTest, OneJoinAtATimeAndOpenWithoutARequestWhenAlreadyJoined) {
    start();
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return pane().status() != LoadState::Loading && pane().servers()->count() == 3; }));

    // "Ouvrir": the hub opens the server, nothing is sent and nothing said.
    runSync(pane().joinAndWait(rowOf(2)));
    EXPECT_EQ(site->requestsTo(path("/servers/2/join")).size(), 0);
    EXPECT_EQ(hub->selectedServerId(), 2);
    EXPECT_EQ(notification(), "");

    // Two quick presses on "Rejoindre" send one join.
    hub->openDirectory();
    pane().join(rowOf(4));
    // The id is set before join() returns, and that is what blocks the following presses in the
    // same turn of the event loop.
    EXPECT_EQ(pane().joiningId(), 4);
    pane().join(rowOf(4));
    // The block covers other rows too. Server 1 is already joined, so this press would merely open
    // it; the hub ending on server 4 shows that it was ignored.
    pane().join(rowOf(1));
    // An id of 0 means that no join is running, so this waits for the end of the join, including
    // the notification and the opening checked below.
    ASSERT_TRUE(QmlView::waitFor([&] { return pane().joiningId() == 0; }));
    EXPECT_EQ(site->requestsTo(path("/servers/4/join")).size(), 1);
    EXPECT_EQ(notification(), "Serveur « Tournoi de Mario Kart » rejoint.");
    EXPECT_EQ(hub->selectedServerId(), 4);
    EXPECT_TRUE(hub->servers()->contains(4));

    // A refused join says why and gives the button back.
    site->scriptOnce("POST", path("/servers/1/join"),
                     SiteReply::wpError(403, "zvr_private", "Serveur privé."));
    // The scripted entry has no joined flag, so server 1 counts as not joined here although
    // camille owns it. Pressing it therefore sends a join, which meets the scripted refusal.
    site->scriptOnce(
        "GET", path("/directory"),
        SiteReply::json(QJsonObject{{"servers", QJsonArray{QJsonObject{{"id", 1}, {"name", "Privé"}}}}}));
    runSync(pane().loadAndWait());
    runSync(pane().joinAndWait(0));
    EXPECT_EQ(notification(), "Serveur privé.");
    EXPECT_EQ(pane().joiningId(), 0);
}

TEST_F(DirectoryStateTest, AnEntryWithoutIdCannotBeJoined) {
    // Scripted before the pane exists because creating the pane starts its first load, and kept
    // for repeated requests so that a reload would get the same entry.
    site->script("GET", path("/directory"),
                 SiteReply::json(QJsonObject{{"servers", QJsonArray{QJsonObject{{"name", "Sans id"}}}}}));
    start();
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return pane().status() != LoadState::Loading && pane().servers()->count() == 1; }));
    const int before = int(site->requests().size());
    // The entry is listed, yet joining it must end without a request and without leaving a join
    // marked as running.
    runSync(pane().joinAndWait(0));
    EXPECT_EQ(int(site->requests().size()), before);
    EXPECT_EQ(pane().joiningId(), 0);
}

} // namespace
