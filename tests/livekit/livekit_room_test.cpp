// The LiveKit room client in rooms of the stand-in server: with the official SDK as the other
// participant (real audio both ways), with another client of ours, and the ways connecting fails.

#include "livekit_stand_in_server.h"
#include "support/fake_rtc_stack.h"
#include "support/livekit_conformance.h"
#include "support/pulse_audio.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/livekit/livekit_room.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kRoom = QStringLiteral("salon-3");

/// What a room signalled, in order, as text ("participantConnected u2", "trackMuted u1", …).
struct RoomEvents {
    explicit RoomEvents(LiveKitRoom &room) {
        QObject::connect(&room, &LiveKitRoom::connected, [this] { log.append(QStringLiteral("connected")); });
        QObject::connect(&room, &LiveKitRoom::participantConnected, [this](const LiveKitParticipant &p) {
            log.append(QStringLiteral("participantConnected ") + p.identity);
        });
        QObject::connect(&room, &LiveKitRoom::participantDisconnected, [this](const LiveKitParticipant &p) {
            log.append(QStringLiteral("participantDisconnected ") + p.identity);
        });
        QObject::connect(&room, &LiveKitRoom::trackMuted, [this](const LiveKitParticipant &p) {
            log.append(QStringLiteral("trackMuted ") + p.identity);
        });
        QObject::connect(&room, &LiveKitRoom::trackUnmuted, [this](const LiveKitParticipant &p) {
            log.append(QStringLiteral("trackUnmuted ") + p.identity);
        });
        QObject::connect(&room, &LiveKitRoom::activeSpeakersChanged,
                         [this](const QList<LiveKitSpeaker> &list) { speakers.append(list); });
        QObject::connect(&room, &LiveKitRoom::disconnected,
                         [this](LiveKitRoom::DisconnectReason why) { reason = why; });
    }
    bool saw(const QString &entry) const { return log.contains(entry); }
    /// Whether `identity` was among the speakers of some update, above `level`.
    bool spoke(const QString &identity, double level) const {
        for (const QList<LiveKitSpeaker> &list : speakers) {
            for (const LiveKitSpeaker &speaker : list) {
                if (speaker.identity == identity && speaker.level > level)
                    return true;
            }
        }
        return false;
    }

    QStringList log;
    QList<QList<LiveKitSpeaker>> speakers;
    std::optional<LiveKitRoom::DisconnectReason> reason;
};

/// The speakers as "identity level" texts, loudest first.
QStringList describe(const QList<LiveKitSpeaker> &speakers) {
    QStringList all;
    for (const LiveKitSpeaker &speaker : speakers)
        all.append(speaker.identity + QLatin1Char(' ') + QString::number(speaker.level, 'f', 2));
    return all;
}

std::unique_ptr<RtcStack> clientStack(const PulseTestDevices *devices = nullptr) {
    GstRtcSettings settings = GstRtcSettings::defaults();
    settings.loopbackOnly = true;
    if (devices) {
        settings.captureDevice = devices->sourceName();
        settings.playbackDevice = devices->sinkName();
    } else {
        settings.playbackElement = QStringLiteral("fakesink");
    }
    return std::make_unique<GstRtcStack>(settings);
}

} // namespace

TEST(LiveKitRoomTest, TonesCrossBothWaysWithAnSdkParticipantAndASilentServerEndsTheRoom) {
    ZVR_REQUIRE_PULSE_AUDIO();
    const QString unavailable = NodeParticipant::unavailableReason();
    ASSERT_TRUE(unavailable.isEmpty()) << unavailable.toStdString();
    PulseTestDevices devices(QStringLiteral("livekit"));
    ASSERT_EQ(devices.error(), QString());
    ToneWriter microphone(devices.fifoPath());
    AudioMeter output(devices.monitorName());

    LiveKitStandInSettings settings;
    settings.pingInterval = 1;
    settings.pingTimeout = 2;
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer(settings);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LIVEKIT_URL"), server->url());
    environment.insert(QStringLiteral("TOKEN"),
                       server->token(QStringLiteral("u9"), QStringLiteral("Chloé Durand"), kRoom));
    environment.insert(QStringLiteral("SEND_FREQUENCY"), QStringLiteral("660"));
    environment.insert(QStringLiteral("HEAR_FREQUENCY"), QStringLiteral("440"));
    NodeParticipant peer(QStringLiteral("peer.mjs"), environment);
    ASSERT_TRUE(waitUntil([&] { return peer.saw(QStringLiteral("published")) || !peer.running(); }, 20000))
        << peer.transcript().toStdString();
    ASSERT_TRUE(peer.running()) << peer.transcript().toStdString();

    microphone.setTone(440);
    LiveKitRoom room(clientStack(&devices));
    RoomEvents events(room);
    runSync(room.connectToRoom(server->url(),
                               server->token(QStringLiteral("u1"), QStringLiteral("Alice"), kRoom)));
    ASSERT_EQ(room.state(), LiveKitRoom::State::Connected);
    // Connected once; the participants' own updates may come before it, while the audio connects.
    EXPECT_EQ(events.log.count(QStringLiteral("connected")), 1) << events.log.join(", ").toStdString();
    ASSERT_TRUE(room.localParticipant());
    EXPECT_EQ(room.localParticipant()->identity, QStringLiteral("u1"));
    EXPECT_EQ(room.localParticipant()->name, QStringLiteral("Alice"));
    EXPECT_TRUE(room.localParticipant()->microphoneMuted);
    ASSERT_EQ(room.remoteParticipants().size(), 1);
    EXPECT_EQ(room.remoteParticipants().first().identity, QStringLiteral("u9"));
    EXPECT_EQ(room.remoteParticipants().first().name, QStringLiteral("Chloé Durand"));
    // Its microphone is published once its audio reaches the server: an unmute for us.
    EXPECT_TRUE(waitUntil([&] { return events.saw(QStringLiteral("trackUnmuted u9")); }));
    EXPECT_TRUE(room.remoteParticipants().first().hasMicrophone);
    EXPECT_FALSE(room.remoteParticipants().first().microphoneMuted);

    // The SDK's sine plays at our output, before we publish anything.
    EXPECT_TRUE(waitUntil([&] { return output.hearsTone(660); }, 8000))
        << output.frequency() << " Hz at " << output.peak();
    EXPECT_TRUE(
        peer.saw(QStringLiteral("participantConnected"), QStringLiteral("identity"), QStringLiteral("u1")));

    runSync(room.setMicrophoneEnabled(true));
    EXPECT_TRUE(room.isMicrophoneEnabled());
    EXPECT_FALSE(room.localParticipant()->microphoneMuted);
    EXPECT_TRUE(events.saw(QStringLiteral("trackUnmuted u1")));
    EXPECT_TRUE(waitUntil([&] { return peer.saw(QStringLiteral("heardTone")); }, 8000))
        << peer.transcript().toStdString();
    // The server hears the SDK speak (the audio-level extension) and tells us.
    EXPECT_TRUE(waitUntil([&] { return events.spoke(QStringLiteral("u9"), 0.1); }, 4000));
    EXPECT_TRUE(waitUntil([&] { return events.spoke(QStringLiteral("u1"), 0.1); }, 4000));

    runSync(room.setMicrophoneEnabled(false));
    EXPECT_FALSE(room.isMicrophoneEnabled());
    EXPECT_TRUE(events.saw(QStringLiteral("trackMuted u1")));
    EXPECT_TRUE(waitUntil([&] {
        return peer.saw(QStringLiteral("trackMuted"), QStringLiteral("identity"), QStringLiteral("u1"));
    })) << peer.transcript().toStdString();
    EXPECT_TRUE(waitUntil([&] { return peer.saw(QStringLiteral("heardSilence")); }))
        << peer.transcript().toStdString();
    runSync(room.setMicrophoneEnabled(true));
    EXPECT_TRUE(waitUntil([&] {
        return peer.saw(QStringLiteral("trackUnmuted"), QStringLiteral("identity"), QStringLiteral("u1"));
    })) << peer.transcript().toStdString();

    peer.closeInput();
    EXPECT_TRUE(waitUntil([&] { return !peer.running(); }, 10000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.transcript().toStdString();
    ASSERT_TRUE(waitUntil([&] { return events.saw(QStringLiteral("participantDisconnected u9")); }));

    // A server that stops answering: no pong within the ping timeout of a ping ends the room.
    QElapsedTimer silent;
    silent.start();
    server->setFrozen(true);
    ASSERT_TRUE(waitUntil([&] { return events.reason.has_value(); }, 6000));
    EXPECT_EQ(*events.reason, LiveKitRoom::DisconnectReason::PingTimeout);
    EXPECT_LE(silent.elapsed(), (settings.pingInterval + settings.pingTimeout) * 1000 + 1000);
    EXPECT_EQ(room.state(), LiveKitRoom::State::Disconnected);
    EXPECT_FALSE(room.isMicrophoneEnabled());
}

TEST(LiveKitRoomTest, TwoClientsFollowEachOtherAndMergeSpeakerChanges) {
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();
    LiveKitRoom alice(clientStack());
    RoomEvents aliceEvents(alice);
    runSync(alice.connectToRoom(server->url(),
                                server->token(QStringLiteral("u1"), QStringLiteral("Alice"), kRoom)));
    auto bruno = std::make_unique<LiveKitRoom>(clientStack());
    RoomEvents brunoEvents(*bruno);
    // An http address becomes the WebSocket one; blanks around both are dropped.
    runSync(bruno->connectToRoom(
        QStringLiteral("  ") +
            QString(server->url()).replace(QStringLiteral("ws:"), QStringLiteral("http:")) +
            QStringLiteral("/ "),
        QStringLiteral(" ") + server->token(QStringLiteral("u2"), QString(), kRoom)));
    ASSERT_EQ(bruno->remoteParticipants().size(), 1);
    EXPECT_EQ(bruno->remoteParticipants().first().name, QStringLiteral("Alice"));
    EXPECT_TRUE(bruno->remoteParticipants().first().microphoneMuted);
    ASSERT_TRUE(waitUntil([&] { return aliceEvents.saw(QStringLiteral("participantConnected u2")); }));
    EXPECT_EQ(alice.remoteParticipants().first().name, QString());

    // A participant without a client of its own: both see it come, speak and go.
    server->injectParticipant(kRoom, QStringLiteral(" u42 "), QStringLiteral("Zoé"));
    ASSERT_TRUE(waitUntil([&] { return aliceEvents.saw(QStringLiteral("participantConnected  u42 ")); }));
    EXPECT_EQ(alice.remoteParticipants().last().name, QStringLiteral("Zoé"));
    EXPECT_TRUE(alice.remoteParticipants().last().microphoneMuted);
    server->sendSpeakerChanges(kRoom, {{QStringLiteral(" u42 "), 0.3}});
    ASSERT_TRUE(waitUntil(
        [&] { return describe(bruno->activeSpeakers()) == QStringList{QStringLiteral(" u42  0.30")}; }));
    server->removeInjectedParticipant(kRoom, QStringLiteral(" u42 "));
    ASSERT_TRUE(waitUntil([&] { return brunoEvents.saw(QStringLiteral("participantDisconnected  u42 ")); }));
    EXPECT_TRUE(bruno->activeSpeakers().isEmpty());
    EXPECT_EQ(describe(brunoEvents.speakers.last()), QStringList());
    ASSERT_TRUE(waitUntil([&] { return aliceEvents.saw(QStringLiteral("participantDisconnected  u42 ")); }));
    aliceEvents.speakers.clear();
    // One with a published microphone counts as unmuted.
    server->injectParticipant(kRoom, QStringLiteral("u43"), QStringLiteral("Yann"), true);
    ASSERT_TRUE(waitUntil([&] { return aliceEvents.saw(QStringLiteral("participantConnected u43")); }));
    EXPECT_TRUE(alice.remoteParticipants().last().hasMicrophone);
    EXPECT_FALSE(alice.remoteParticipants().last().microphoneMuted);
    server->removeInjectedParticipant(kRoom, QStringLiteral("u43"));
    ASSERT_TRUE(waitUntil([&] { return aliceEvents.saw(QStringLiteral("participantDisconnected u43")); }));

    // Each update names only who changed; the list is the merge, loudest first.
    struct Step {
        QList<LiveKitStandInSpeaker> changes;
        QStringList expected;
    };
    const QList<Step> steps = {
        {{{QStringLiteral("u2"), 0.4}}, {QStringLiteral("u2 0.40")}},
        {{{QStringLiteral("u1"), 0.7}}, {QStringLiteral("u1 0.70"), QStringLiteral("u2 0.40")}},
        {{{QStringLiteral("u2"), 1.5}}, {QStringLiteral("u2 1.00"), QStringLiteral("u1 0.70")}},
        {{{QStringLiteral("u2"), 0.0, false}}, {QStringLiteral("u1 0.70")}},
        {{{QStringLiteral("u404"), 0.9}}, {QStringLiteral("u1 0.70")}},
        {{{QStringLiteral("u1"), 0.0, false}, {QStringLiteral("u2"), 0.2}}, {QStringLiteral("u2 0.20")}},
    };
    for (const Step &step : steps) {
        server->sendSpeakerChanges(kRoom, step.changes);
        EXPECT_TRUE(waitUntil([&] { return describe(alice.activeSpeakers()) == step.expected; }, 2000))
            << describe(alice.activeSpeakers()).join(QLatin1String(", ")).toStdString() << " instead of "
            << step.expected.join(QLatin1String(", ")).toStdString();
    }
    EXPECT_EQ(describe(aliceEvents.speakers.last()), QStringList{QStringLiteral("u2 0.20")});
    // The unknown participant's update changed nothing and signalled nothing.
    EXPECT_EQ(aliceEvents.speakers.size(), 5);

    // Bruno leaves: Alice sees him go (and he no longer speaks); Bruno's room ended as asked.
    bruno->disconnectFromRoom();
    EXPECT_EQ(brunoEvents.reason, LiveKitRoom::DisconnectReason::ClientInitiated);
    EXPECT_EQ(bruno->state(), LiveKitRoom::State::Disconnected);
    ASSERT_TRUE(waitUntil([&] { return aliceEvents.saw(QStringLiteral("participantDisconnected u2")); }));
    EXPECT_TRUE(alice.remoteParticipants().isEmpty());
    EXPECT_TRUE(alice.activeSpeakers().isEmpty());
    bruno.reset();

    // The server goes away: the room ends.
    server->closeAll();
    ASSERT_TRUE(waitUntil([&] { return aliceEvents.reason.has_value(); }));
    EXPECT_EQ(*aliceEvents.reason, LiveKitRoom::DisconnectReason::SignalClosed);
    EXPECT_THROW(runSync(alice.setMicrophoneEnabled(true)), AppError);
    // A room is connected once.
    EXPECT_THROW(
        runSync(alice.connectToRoom(server->url(), server->token(QStringLiteral("u1"), QString(), kRoom))),
        AppError);
}

TEST(LiveKitRoomTest, ConnectingFailsInFrenchWithoutTheTokenOrTheQuery) {
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();
    const QString token = server->token(QStringLiteral("u1"), QStringLiteral("Alice"), kRoom);
    // A server that takes the connection and never answers.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    const QString muteUrl = QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort());
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedUrl = QStringLiteral("ws://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const LiveKitStandInSettings &keys = server->settings();

    struct Case {
        const char *name;
        QString url;
        QString token;
        QString expected; ///< the whole message, or its start when it ends with "…"
    };
    const QList<Case> cases = {
        {"blank url", QStringLiteral("   "), token, QStringLiteral("Adresse du serveur LiveKit manquante.")},
        {"blank token", server->url(), QStringLiteral(" \t"), QStringLiteral("Jeton LiveKit manquant.")},
        {"not an address", QStringLiteral("pas une adresse"), token,
         QStringLiteral("Adresse du serveur LiveKit invalide.")},
        {"other scheme", QStringLiteral("ftp://127.0.0.1/"), token,
         QStringLiteral("Adresse du serveur LiveKit invalide.")},
        {"no host", QStringLiteral("wss:///rtc"), token,
         QStringLiteral("Adresse du serveur LiveKit invalide.")},
        {"user in the address", QStringLiteral("wss://moi:secret@example.test"), token,
         QStringLiteral("Adresse du serveur LiveKit invalide.")},
        {"token of another key", server->url(),
         LiveKitToken::mint(keys.apiKey, QStringLiteral("une autre clé"),
                            {QStringLiteral("u1"), QString(), kRoom}),
         QStringLiteral("Jeton LiveKit refusé par le serveur.")},
        {"expired token", server->url(),
         LiveKitToken::mint(keys.apiKey, keys.apiSecret, {QStringLiteral("u1"), QString(), kRoom}, -60),
         QStringLiteral("Jeton LiveKit refusé par le serveur.")},
        {"token without a room", server->url(),
         LiveKitToken::mint(keys.apiKey, keys.apiSecret, {QStringLiteral("u1"), QString(), QString()}),
         QStringLiteral("Jeton LiveKit refusé par le serveur.")},
        {"nobody listens", closedUrl, token, QStringLiteral("Serveur LiveKit injoignable.")},
        {"not a LiveKit server", server->url() + QStringLiteral("/ailleurs"), token,
         QStringLiteral("Serveur LiveKit injoignable : réponse HTTP 404.")},
        {"no answer", muteUrl, token,
         QStringLiteral("Le serveur LiveKit ne répond pas (délai de connexion dépassé).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeRtcStack::Installed fakes;
        LiveKitRoom room;
        RoomEvents events(room);
        room.setConnectTimeoutForTesting(1500);
        QString message;
        try {
            runSync(room.connectToRoom(c.url, c.token));
            ADD_FAILURE() << "connected";
        } catch (const AppError &error) {
            message = error.message();
        }
        if (c.expected.endsWith(QChar(0x2026))) {
            EXPECT_TRUE(message.startsWith(c.expected.chopped(1))) << message.toStdString();
        } else {
            EXPECT_EQ(message, c.expected);
        }
        const QString token = c.token.trimmed();
        if (token.size() > 3) {
            EXPECT_FALSE(message.contains(token)) << message.toStdString();
        }
        EXPECT_FALSE(message.contains(QLatin1String("access_token"))) << message.toStdString();
        EXPECT_EQ(room.state(), LiveKitRoom::State::Disconnected);
        EXPECT_TRUE(events.log.isEmpty());
        EXPECT_FALSE(events.reason.has_value());
    }
}

TEST(LiveKitRoomTest, ADestroyedRoomFailsItsStepFromTheEventLoopAndASlotMayDestroyIt) {
    // Destroyed while connecting to a server that never answers: the step fails, later.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    {
        FakeRtcStack::Installed fakes;
        auto room = std::make_unique<LiveKitRoom>();
        QCoro::Task<> connecting = room->connectToRoom(
            QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort()), QStringLiteral("jeton"));
        QTimer::singleShot(100, [&] { room.reset(); });
        EXPECT_APP_ERROR(runSync(std::move(connecting)), QStringLiteral("Salon LiveKit déconnecté."));
    }

    // Destroyed by a slot of its own signal, when the server goes away.
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();
    auto room = std::make_unique<LiveKitRoom>(clientStack());
    runSync(room->connectToRoom(server->url(), server->token(QStringLiteral("u1"), QString(), kRoom)));
    QObject::connect(room.get(), &LiveKitRoom::disconnected, [&] { room.reset(); });
    server->closeAll();
    EXPECT_TRUE(waitUntil([&] { return !room; }));
    spinFor(200);
}

TEST(LiveKitRoomTest, AnOversizedMessageOrFrameFromTheServerEndsTheRoomAsALostConnection) {
    struct Case {
        const char *name;
        qint64 bytes;
        quint64 frameBytes;
    };
    const quint64 limit = LiveKitRoom::kMaxIncomingMessageBytes;
    const QList<Case> cases = {
        {"one frame past the limit", qint64(limit) + 1, limit * 2},
        {"a message past the limit in small frames", qint64(limit) * 2, 256 * 1024},
    };
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveKitRoom room(clientStack());
        RoomEvents events(room);
        runSync(room.connectToRoom(server->url(), server->token(QStringLiteral("u1"), QString(), kRoom)));
        ASSERT_EQ(room.state(), LiveKitRoom::State::Connected);
        server->sendRaw(kRoom, QByteArray(c.bytes, '\x08'), c.frameBytes);
        ASSERT_TRUE(waitUntil([&] { return events.reason.has_value(); }, 10000));
        EXPECT_EQ(*events.reason, LiveKitRoom::DisconnectReason::SignalClosed);
        EXPECT_EQ(room.state(), LiveKitRoom::State::Disconnected);
        EXPECT_TRUE(waitUntil([&] { return server->identities(kRoom).isEmpty(); }));
    }
}

TEST(LiveKitRoomTest, BothConnectionsAreMadeWithTheJoinsIceServers) {
    LiveKitStandInSettings settings;
    settings.iceServers = {
        {QStringLiteral("stun:stun.example.test:3478"), QString(), QString()},
        {QStringLiteral("turn:turn.example.test:3478?transport=udp turns:turn.example.test:5349"),
         QStringLiteral("u1"), QStringLiteral("secret")}};
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer(settings);
    FakeRtcStack::Installed fakes;
    LiveKitRoom room;
    runSync(room.connectToRoom(server->url(), server->token(QStringLiteral("u1"), QString(), kRoom)));
    ASSERT_EQ(fakes.made.size(), 1);
    ASSERT_EQ(fakes.made.first()->connections.size(), 2);
    const QJsonArray expected = {
        QJsonObject{{QStringLiteral("urls"), QJsonArray{QStringLiteral("stun:stun.example.test:3478")}},
                    {QStringLiteral("username"), QString()},
                    {QStringLiteral("credential"), QString()}},
        QJsonObject{
            {QStringLiteral("urls"), QJsonArray{QStringLiteral("turn:turn.example.test:3478?transport=udp"),
                                                QStringLiteral("turns:turn.example.test:5349")}},
            {QStringLiteral("username"), QStringLiteral("u1")},
            {QStringLiteral("credential"), QStringLiteral("secret")}}};
    for (const auto &connection : fakes.made.first()->connections) {
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->configuration.iceServers, expected);
    }
}

TEST(LiveKitRoomTest, AServerWhosePrimaryConnectionIsThePublisherIsJoinedThroughIt) {
    LiveKitStandInSettings settings;
    settings.subscriberPrimary = false;
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer(settings);
    LiveKitRoom room(clientStack());
    runSync(room.connectToRoom(server->url(), server->token(QStringLiteral("u1"), QString(), kRoom)));
    EXPECT_EQ(room.state(), LiveKitRoom::State::Connected);
}

TEST(LiveKitRoomTest, ARoomDestroyedWhilePublishingItsMicrophoneLeavesNothingRunning) {
    ZVR_REQUIRE_PULSE_AUDIO();
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();
    // At different points of the publication (capture, offer, AddTrack, answer); one that
    // completed first is fine too.
    for (const int delayMs : {0, 10, 40, 80}) {
        SCOPED_TRACE(delayMs);
        GstRtcSettings settings = GstRtcSettings::defaults();
        settings.loopbackOnly = true;
        auto room = std::make_unique<LiveKitRoom>(std::make_unique<GstRtcStack>(settings));
        runSync(room->connectToRoom(server->url(), server->token(QStringLiteral("u1"), QString(), kRoom)));
        QCoro::Task<> publishing = room->setMicrophoneEnabled(true);
        QTimer::singleShot(delayMs, [&] { room.reset(); });
        try {
            runSync(std::move(publishing));
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Salon LiveKit déconnecté."));
        }
        EXPECT_TRUE(waitUntil([&] { return !room; }));
        EXPECT_TRUE(waitUntil([&] { return server->identities(kRoom).isEmpty(); }));
    }
    EXPECT_TRUE(waitUntil([] { return GstRtcStack::pipelinesForTesting() <= 0; }))
        << GstRtcStack::pipelinesForTesting() << " pipelines left";
}
