// What a crowded or hostile room costs the voice engine: how many members it connects to, and how
// many of a member's early candidates it keeps.

#include "voice_engine_fixture.h"

namespace {

using T = VoiceEngineTest;

QJsonObject candidate(int port, int padding = 0) {
    return QJsonObject{{"candidate", QStringLiteral("candidate:1 1 UDP 2122252543 127.0.0.1 %1 typ host%2")
                                         .arg(port)
                                         .arg(QString(padding, QLatin1Char('x')))},
                       {"sdpMid", "0"},
                       {"sdpMLineIndex", 0}};
}

QStringList portsOf(const QList<RtcIceCandidate> &candidates) {
    QStringList ports;
    for (const RtcIceCandidate &added : candidates)
        ports.append(added.candidate.section(' ', 5, 5));
    return ports;
}

const QString kRoomFull =
    QStringLiteral("Trop de membres dans le salon vocal : vous n’êtes relié qu’à %1 d’entre eux.");

TEST_F(T, ACrowdedRoomConnectsOnlyUpToItsLimitAndSaysSoOnce) {
    struct Case {
        const char *name;
        int userLimit;
        int listed;
        int connected;
    };
    const QList<Case> cases = {
        {"no limit: the fixed maximum", 0, 40, 16},
        {"the channel's limit, the own member included", 4, 10, 3},
        {"a room within its limit", 8, 5, 5},
    };
    site->script("POST", channelPath("signal"), SiteReply::json(QJsonObject{{"success", true}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<VoiceRoomService>();
        engine->setMemberLimit(c.userLimit);
        state().room(roomKey()).peers.clear();
        state().room(roomKey()).mailboxes.clear();
        enterRoom(1);
        for (int id = 2; id < 2 + c.listed; ++id)
            enterRoom(id);
        QStringList errors; // each new value of `error`
        QObject::connect(engine.get(), &VoiceRoomService::changed, engine.get(), [&] {
            if (errors.isEmpty() || errors.last() != engine->error())
                errors.append(engine->error());
        });
        join();
        // The joiner has the lowest id and offers to everyone listed, up to the limit.
        EXPECT_EQ(VoiceRoomServiceTesting::connectedMembers(*engine).size(), c.connected);
        EXPECT_EQ(peerIds().size(), c.listed + 1);
        const bool full = c.connected < c.listed;
        EXPECT_EQ(engine->error(), full ? kRoomFull.arg(c.connected) : QString());
        EXPECT_TRUE(engine->joined());
        if (!full)
            continue;

        // A member past the limit who offers gets no answer and no connection; the notice stays one.
        const qint64 last = 1 + c.listed;
        FarMember far(last);
        signal(last, "offer", far.offer());
        for (int i = 0; i < 30; ++i)
            signal(last, "ice", candidate(41000 + i));
        poll();
        EXPECT_FALSE(connectionTo(last));
        EXPECT_TRUE(signalsFor(last, "answer").isEmpty());
        EXPECT_EQ(VoiceRoomServiceTesting::connectedMembers(*engine).size(), c.connected);
        EXPECT_TRUE(VoiceRoomServiceTesting::queuedCandidates(*engine, last).isEmpty());
        EXPECT_EQ(engine->error(), kRoomFull.arg(c.connected));
        EXPECT_EQ(errors.count(kRoomFull.arg(c.connected)), 1);

        // Once a connected member has left, the one who waited may be connected.
        state().room(roomKey()).peers.remove(2);
        poll();
        EXPECT_FALSE(connectionTo(2));
        signal(last, "offer", far.offer());
        poll();
        EXPECT_TRUE(connectionTo(last));
        runSync(engine->leave());
        EXPECT_EQ(engine->error(), kRoomFull.arg(c.connected)); // a leave keeps it
    }
}

TEST_F(T, EarlyCandidatesAreBoundedAndDroppedWithTheirMember) {
    const int kept = VoiceSettings::current().maxQueuedCandidates;
    join();
    enterRoom(2);
    enterRoom(3);
    signal(2, "ice", candidate(39999, VoiceSettings::current().maxCandidateChars)); // too long: dropped
    for (int i = 0; i < kept + 200; ++i)
        signal(2, "ice", candidate(40000 + i));
    for (int i = 0; i < 5; ++i)
        signal(3, "ice", candidate(50000 + i));
    poll();
    const QStringList queued = portsOf(VoiceRoomServiceTesting::queuedCandidates(*engine, 2));
    ASSERT_EQ(queued.size(), kept);
    EXPECT_EQ(queued.first(), QStringLiteral("40000"));
    EXPECT_EQ(queued.last(), QString::number(40000 + kept - 1));
    EXPECT_EQ(VoiceRoomServiceTesting::queuedCandidates(*engine, 3).size(), 5);

    // The offer takes the queue; the candidates kept are the first ones, in order.
    FarMember lucas(2);
    signal(2, "offer", lucas.offer());
    poll();
    ASSERT_TRUE(connectionTo(2));
    EXPECT_EQ(portsOf(connectionTo(2)->addedCandidates), queued);
    EXPECT_TRUE(VoiceRoomServiceTesting::queuedCandidates(*engine, 2).isEmpty());

    // A member who leaves the list takes his queue with him.
    state().room(roomKey()).peers.remove(3);
    poll();
    EXPECT_TRUE(VoiceRoomServiceTesting::queuedCandidates(*engine, 3).isEmpty());
    EXPECT_EQ(VoiceRoomServiceTesting::queuedMembers(*engine), 0);
}

TEST_F(T, AMemberWhoseConnectionClosesTakesHisQueuedCandidatesWithHim) {
    signIn(2);
    enterRoom(1);
    join();
    // The own offer to 1 waits for its answer: his candidates wait with it.
    ASSERT_TRUE(connectionTo(1));
    for (int i = 0; i < 3; ++i)
        signal(1, "ice", candidate(40000 + i), 2);
    poll();
    EXPECT_EQ(VoiceRoomServiceTesting::queuedCandidates(*engine, 1).size(), 3);
    connectionTo(1)->setConnectionStateForTesting(RtcConnectionState::Failed);
    EXPECT_FALSE(connectionTo(1));
    EXPECT_TRUE(VoiceRoomServiceTesting::queuedCandidates(*engine, 1).isEmpty());
}

} // namespace
