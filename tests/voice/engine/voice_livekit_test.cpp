// The voice engine in channels whose rooms are on a LiveKit server: the stand-in site hands out the
// stand-in LiveKit server and its tokens; the engine's room client runs on fake audio stacks, and the
// server's participants without a client of their own play the other members.

#include "livekit_stand_in_server.h"
#include "voice/livekit/livekit_room.h"
#include "voice_engine_fixture.h"

namespace {

class VoiceLiveKitTest : public VoiceEngineTest {
protected:
    void SetUp() override {
        VoiceEngineTest::SetUp();
        VoiceSettings settings = VoiceSettings::current();
        settings.liveKitHeartbeat = std::chrono::hours(1);
        VoiceSettings::setCurrent(settings);
        engine = std::make_unique<VoiceRoomService>();
        useServer(LiveKitStandInSettings());
    }
    void TearDown() override {
        VoiceEngineTest::TearDown();
        server.reset();
    }

    void useServer(const LiveKitStandInSettings &settings) {
        // The server on a fake stack too: both ends speak the fake's descriptions.
        server = std::make_unique<LiveKitStandInServer>(std::make_unique<FakeRtcStack>(), settings);
        ASSERT_TRUE(server->listen());
        LiveKitStandInServer *made = server.get();
        state().liveKit.channelIds = {kChannel};
        state().liveKit.url = made->url();
        state().liveKit.token = [made](const QString &identity, const QString &name, const QString &room) {
            return made->token(identity, name, room);
        };
    }
    static QString room() { return MessengerSiteState::LiveKitRooms::roomOf(kChannel); }

    /// Joins (the room's first heartbeat ended) and waits for the participants the server has.
    void joinRoom(int remoteParticipants = 0) {
        join();
        LiveKitRoom *client = VoiceRoomServiceTesting::liveKitRoom(*engine);
        ASSERT_TRUE(client);
        ASSERT_TRUE(waitUntil([&] { return client->remoteParticipants().size() == remoteParticipants; }));
    }
    /// The failure of a join as its text, "" when it joined.
    QString joinFailure() {
        try {
            runSync(engine->join(kChannel));
        } catch (const AppError &error) {
            return error.message();
        }
        return QString();
    }
    bool inServerRoom(const QString &identity) const { return server->identities(room()).contains(identity); }

    std::unique_ptr<LiveKitStandInServer> server;
};

using T = VoiceLiveKitTest;

TEST_F(T, JoinsTheRoomWithTheMicrophoneOnAndLeavesIt) {
    enterRoom(2); // listed by the site, not in the media room
    QSignalSpy notified(engine.get(), &VoiceRoomService::changed);
    joinRoom();

    EXPECT_TRUE(engine->joined());
    EXPECT_FALSE(engine->connecting());
    EXPECT_EQ(engine->error(), QString());
    EXPECT_TRUE(inServerRoom(QStringLiteral("u1")));
    LiveKitRoom *client = VoiceRoomServiceTesting::liveKitRoom(*engine);
    EXPECT_TRUE(client->isMicrophoneEnabled());
    ASSERT_EQ(engineStack()->captures.size(), 1);
    EXPECT_TRUE(engine->remoteStreams().isEmpty());
    // No signal poll and no level sample over LiveKit: only the heartbeat.
    EXPECT_EQ(requestCount(channelPath("signals")), 0);
    EXPECT_TRUE(waitUntil([&] { return requestCount(channelPath("heartbeat")) == 1; }));
    // The site's member stays with the site's values; the own entry is the local participant.
    EXPECT_EQ(peerIds(), (QList<qint64>{2, 1}));
    EXPECT_EQ(entryOf(2).displayName(), QStringLiteral("Lucas Moreau"));
    EXPECT_TRUE(entryOf(1).isSelf());
    EXPECT_FALSE(entryOf(1).muted());
    EXPECT_EQ(VoiceSidebarPresence::instance().membersFor(kChannel), engine->peers());
    EXPECT_GE(notified.count(), 3);

    runSync(engine->leave());
    EXPECT_FALSE(engine->joined());
    EXPECT_EQ(VoiceRoomServiceTesting::liveKitRoom(*engine), nullptr);
    EXPECT_EQ(requestCount(channelPath("leave")), 1);
    EXPECT_TRUE(waitUntil([&] { return !inServerRoom(QStringLiteral("u1")); }));
    EXPECT_FALSE(VoiceRoomServiceTesting::timersRunning(*engine));
}

TEST_F(T, BadSettingsAndARefusedTokenFailTheJoinWithoutTheToken) {
    const QString foreign = LiveKitToken::mint(QStringLiteral("autre"), QStringLiteral("autre-secret"),
                                               {QStringLiteral("u1"), QStringLiteral("Camille"), room()});
    struct Case {
        const char *name;
        std::optional<QJsonValue> url;
        std::optional<QJsonValue> token;
        QString error;
        bool roomMade;
    };
    const QString misconfigured = QStringLiteral("LiveKit mal configuré (url/token).");
    const Case cases[] = {
        {"token of blanks", std::nullopt, QJsonValue(QStringLiteral(" \t ")), misconfigured, false},
        {"no token", std::nullopt, QJsonValue(QJsonValue::Undefined), misconfigured, false},
        {"blank url", QJsonValue(QStringLiteral("")), std::nullopt, misconfigured, false},
        {"no url", QJsonValue(QJsonValue::Undefined), std::nullopt, misconfigured, false},
        {"null token", std::nullopt, QJsonValue(QJsonValue::Null), misconfigured, false},
        {"token of another key", std::nullopt, QJsonValue(foreign),
         QStringLiteral("Jeton LiveKit refusé par le serveur."), true},
    };
    // The site lists a member: a refused token fails after the room has been entered. What the
    // last notification shows is the failure beside an empty room.
    enterRoom(2);
    qsizetype shownPeers = -1;
    QString shownError;
    QObject watcher;
    QObject::connect(engine.get(), &VoiceRoomService::changed, &watcher, [&] {
        shownPeers = engine->peers().size();
        shownError = engine->error();
    });
    int leaves = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state().liveKit.urlOverride = c.url;
        state().liveKit.tokenOverride = c.token;
        const int madeBefore = int(fakes.made.size());
        EXPECT_EQ(joinFailure(), c.error);
        EXPECT_EQ(engine->error(), c.error);
        EXPECT_FALSE(engine->error().contains(foreign));
        EXPECT_FALSE(engine->joined());
        EXPECT_FALSE(engine->connecting());
        EXPECT_EQ(VoiceRoomServiceTesting::liveKitRoom(*engine), nullptr);
        EXPECT_EQ(int(fakes.made.size()) > madeBefore, c.roomMade);
        EXPECT_EQ(shownPeers, 0);
        EXPECT_EQ(shownError, c.error);
        EXPECT_TRUE(waitUntil([&] { return requestCount(channelPath("leave")) == leaves + 1; }));
        leaves = requestCount(channelPath("leave"));
        // The own entry leaves the sidebar; the site's member stays there.
        for (const VoicePeerEntry &entry : VoiceSidebarPresence::instance().membersFor(kChannel))
            EXPECT_EQ(entry.userId(), 2);
    }
}

TEST_F(T, IdentitiesNameMembersOnlyAsTheLetterUAndDigits) {
    struct Case {
        QString identity;
        qint64 memberId;
    };
    const Case cases[] = {
        {QStringLiteral("u42"), 42},
        {QStringLiteral(" u42 "), 42},
        {QStringLiteral("u042"), 42},
        {QStringLiteral("U42"), 0},
        {QStringLiteral("u42x"), 0},
        {QStringLiteral("user42"), 0},
        {QStringLiteral(""), 0},
        {QStringLiteral("u"), 0},
        {QStringLiteral("u99999999999999999999"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.identity.toStdString());
        EXPECT_EQ(VoiceRoomServiceTesting::userIdFromIdentity(c.identity), c.memberId);
    }
    // In a room: only the members appear, each under its id.
    for (const Case &c : cases) {
        if (c.identity.isEmpty() || c.identity.size() > 10)
            continue;
        SCOPED_TRACE(c.identity.toStdString());
        server->injectParticipant(room(), c.identity, QStringLiteral("Zoé"));
        joinRoom(1);
        const QList<qint64> expected = c.memberId ? QList<qint64>{1, c.memberId} : QList<qint64>{1};
        EXPECT_EQ(peerIds(), expected);
        if (c.memberId) {
            EXPECT_EQ(entryOf(c.memberId).displayName(), QStringLiteral("Zoé"));
        }
        runSync(engine->leave());
        server->removeInjectedParticipant(room(), c.identity);
    }
}

TEST_F(T, ParticipantsTakeTheirNameOrTheSitesOrTheirIdentityAndStayAfterLeaving) {
    enterRoom(2); // Lucas Moreau on the site
    enterRoom(3); // Inès, on the site only
    server->injectParticipant(room(), QStringLiteral("u2"), QString());
    server->injectParticipant(room(), QStringLiteral("u9"), QString());
    joinRoom(2);
    server->injectParticipant(room(), QStringLiteral("u7"), QStringLiteral("Zoé"), true);
    ASSERT_TRUE(waitUntil([&] { return peerIds().contains(7); }));

    EXPECT_EQ(entryOf(2).displayName(), QStringLiteral("Lucas Moreau"));
    EXPECT_EQ(entryOf(9).displayName(), QStringLiteral("u9"));
    EXPECT_EQ(entryOf(7).displayName(), QStringLiteral("Zoé"));
    EXPECT_EQ(entryOf(3).displayName(), QStringLiteral("Inès Garnier"));
    // Without a published microphone a participant counts as muted (Lucas); the site's entry keeps
    // its values (Inès).
    EXPECT_TRUE(entryOf(2).muted());
    EXPECT_FALSE(entryOf(7).muted());
    EXPECT_FALSE(entryOf(3).muted());
    // The site's order first, then the room's arrivals.
    EXPECT_EQ(peerIds(), (QList<qint64>{2, 3, 1, 9, 7}));

    // Speaking, then gone: the entry stays as last computed, the level store forgets him.
    server->sendSpeakerChanges(room(), {{QStringLiteral("u7"), 0.5}});
    ASSERT_TRUE(waitUntil([&] { return entryOf(7).speaking(); }));
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(7), 0.5);
    server->removeInjectedParticipant(room(), QStringLiteral("u7"));
    ASSERT_TRUE(waitUntil(
        [&] { return VoiceRoomServiceTesting::liveKitRoom(*engine)->remoteParticipants().size() == 2; }));
    EXPECT_TRUE(peerIds().contains(7));
    EXPECT_TRUE(entryOf(7).speaking());
    EXPECT_EQ(entryOf(7).audioLevel(), 50);
    EXPECT_EQ(engine->audioLevelFor(7), 0.0);
}

TEST_F(T, SpeakersSetTheLevelsOfThoseNamedAndZeroForEveryoneElse) {
    server->injectParticipant(room(), QStringLiteral("u9"), QStringLiteral("Zoé"), true);
    server->injectParticipant(room(), QStringLiteral("u2"), QStringLiteral("Lucas"), true);
    joinRoom(2);

    server->sendSpeakerChanges(room(), {{QStringLiteral("u1"), 0.5}, {QStringLiteral("u2"), 0.3}});
    ASSERT_TRUE(waitUntil([&] { return entryOf(2).speaking() && entryOf(1).speaking(); }));
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(1), 0.5);
    EXPECT_EQ(entryOf(1).audioLevel(), 50);
    EXPECT_EQ(entryOf(2).audioLevel(), 30);

    // Only member 9 at 0.4: everyone else, the local member included, at 0.
    server->sendSpeakerChanges(room(), {{QStringLiteral("u9"), 0.4},
                                        {QStringLiteral("u1"), 0.0, false},
                                        {QStringLiteral("u2"), 0.0, false}});
    ASSERT_TRUE(waitUntil([&] { return entryOf(9).speaking(); }));
    EXPECT_EQ(entryOf(9).audioLevel(), 40);
    EXPECT_FALSE(entryOf(1).speaking());
    EXPECT_EQ(entryOf(1).audioLevel(), 0);
    EXPECT_EQ(engine->audioLevelFor(1), 0.0);
    EXPECT_FALSE(entryOf(2).speaking());
    EXPECT_EQ(entryOf(2).audioLevel(), 0);
    EXPECT_EQ(engine->audioLevelFor(2), 0.0);

    // A level above 1 counts as 1.
    server->sendSpeakerChanges(room(), {{QStringLiteral("u9"), 1.7}});
    ASSERT_TRUE(waitUntil([&] { return entryOf(9).audioLevel() == 100; }));
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(9), 1.0);
    EXPECT_EQ(VoiceSidebarPresence::instance().membersFor(kChannel), engine->peers());
}

TEST_F(T, MutedAtConnectPublishesNoMicrophoneAndMutesSwitchIt) {
    runSync(engine->setMuted(true));
    joinRoom();
    LiveKitRoom *client = VoiceRoomServiceTesting::liveKitRoom(*engine);
    EXPECT_FALSE(client->isMicrophoneEnabled());
    EXPECT_TRUE(engineStack()->captures.isEmpty());
    EXPECT_TRUE(entryOf(1).muted());

    runSync(engine->setMuted(false));
    EXPECT_TRUE(client->isMicrophoneEnabled());
    EXPECT_EQ(engineStack()->captures.size(), 1);
    EXPECT_FALSE(entryOf(1).muted());

    const int beats = requestCount(channelPath("heartbeat"));
    runSync(engine->setMuted(true));
    EXPECT_FALSE(client->isMicrophoneEnabled());
    EXPECT_TRUE(entryOf(1).muted());
    ASSERT_EQ(requestCount(channelPath("heartbeat")), beats + 1);
    const QJsonObject body = bodiesTo(channelPath("heartbeat")).last();
    EXPECT_TRUE(body.value("muted").toBool());
    EXPECT_FALSE(body.value("speaking").toBool());
    EXPECT_EQ(body.value("audio_level").toInt(), 0);
}

TEST_F(T, TheHeartbeatAddsTheSitesMembersAndTheRoomsValuesWin) {
    server->injectParticipant(room(), QStringLiteral("u2"), QStringLiteral("Lucas (salon)"));
    joinRoom(1);
    ASSERT_EQ(peerIds(), (QList<qint64>{1, 2}));

    enterRoom(2);
    enterRoom(3);
    heartbeat();
    EXPECT_EQ(peerIds(), (QList<qint64>{1, 2, 3}));
    // Lucas is in the media room: its name and mute win over the site's.
    EXPECT_EQ(entryOf(2).displayName(), QStringLiteral("Lucas (salon)"));
    EXPECT_TRUE(entryOf(2).muted());
    EXPECT_EQ(entryOf(3).displayName(), QStringLiteral("Inès Garnier"));
    EXPECT_TRUE(entryOf(1).isSelf());

    // A member the site no longer lists stays.
    state().room(roomKey()).peers.remove(3);
    heartbeat();
    EXPECT_EQ(peerIds(), (QList<qint64>{1, 2, 3}));
}

TEST_F(T, ARoomThatDropsAfterTheJoinLeavesWithAnError) {
    struct Case {
        const char *name;
        std::function<void(LiveKitStandInServer &)> drop;
    };
    const Case cases[] = {
        {"sockets closed", [](LiveKitStandInServer &s) { s.closeAll(); }},
        {"server silent", [](LiveKitStandInServer &s) { s.setFrozen(true); }},
    };
    LiveKitStandInSettings quick;
    quick.pingInterval = 1;
    quick.pingTimeout = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useServer(quick);
        joinRoom();
        const int leaves = requestCount(channelPath("leave"));
        QSignalSpy notified(engine.get(), &VoiceRoomService::changed);
        c.drop(*server);
        ASSERT_TRUE(waitUntil([&] { return !engine->joined(); }, 10000));
        EXPECT_EQ(engine->error(), QStringLiteral("Connexion au salon vocal perdue."));
        EXPECT_TRUE(waitUntil([&] { return requestCount(channelPath("leave")) == leaves + 1; }));
        EXPECT_TRUE(
            waitUntil([&] { return VoiceSidebarPresence::instance().membersFor(kChannel).isEmpty(); }));
        EXPECT_GE(notified.count(), 1);
        EXPECT_EQ(VoiceRoomServiceTesting::liveKitRoom(*engine), nullptr);
        EXPECT_FALSE(VoiceRoomServiceTesting::timersRunning(*engine));
    }
}

} // namespace
