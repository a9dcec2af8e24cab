// The voice engine's connections over the stand-in site and fake audio stacks: who offers, the
// signal poll, queued candidates, crossing offers, withdrawn offers and members who come back.

#include "voice_engine_fixture.h"

namespace {

using T = VoiceEngineTest;

// Builds one entry as it stands under `me` and `peers` in the scripted replies. The name follows
// from the id, so member(5) is "Membre 5".
QJsonObject member(qint64 id) {
    return QJsonObject{{"user_id", id}, {"display_name", QStringLiteral("Membre %1").arg(id)}};
}

// Builds an ICE payload that differs only in its port. Split at spaces, the port is field 5
// counting from 0, which is where the arrival-order test reads it back.
QJsonObject candidate(int port) {
    return QJsonObject{
        {"candidate", QStringLiteral("candidate:1 1 UDP 2122252543 127.0.0.1 %1 typ host").arg(port)},
        {"sdpMid", "0"},
        {"sdpMLineIndex", 0}};
}

/// The recipients of the offers posted so far, in order.
QList<qint64> offersPosted(const QList<QJsonObject> &bodies) {
    // Answers and ICE candidates are posted to the same path as offers, so the type has to be
    // checked before a recipient counts.
    QList<qint64> recipients;
    for (const QJsonObject &body : bodies) {
        if (body.value("type").toString() == QLatin1String("offer"))
            recipients.append(body.value("to_user_id").toInteger());
    }
    return recipients;
}

// Each round scripts one `ice_servers` value and checks it twice: in the list the engine keeps and
// in the configuration its connection to 2 was made with.
TEST_F(T, TheIceServersAreTheJoinRepliesOrThePublicStunServer) {
    struct Case {
        const char *name;
        QJsonValue iceServers;
        QJsonArray expected;
    };
    const QJsonArray publicStun{QJsonObject{{"urls", "stun:stun.l.google.com:19302"}}};
    const QJsonObject own{
        {"urls", QJsonArray{"turn:turn.zentrovia.fr:3478"}}, {"username", "u"}, {"credential", "c"}};
    // The list is filtered entry by entry and the public server steps in when no object is left: a
    // text and a 3 leave nothing, while 5 next to `own` leaves just `own`.
    const QList<Case> cases = {
        {"missing", QJsonValue(), publicStun},
        {"empty", QJsonArray(), publicStun},
        {"not a list", "stun:stun.zentrovia.fr", publicStun},
        {"no object in it", QJsonArray{"stun:stun.zentrovia.fr", 3}, publicStun},
        {"the site's entries", QJsonArray{5, own}, QJsonArray{own}},
    };
    // The join replies below are scripted, so both members are put into the site's room by hand.
    // The leave ending each round takes 1 out again, hence the second enterRoom(1).
    enterRoom(1);
    enterRoom(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject voice{{"me", member(1)}, {"peers", QJsonArray{member(2)}}};
        if (!c.iceServers.isUndefined())
            voice.insert("ice_servers", c.iceServers);
        site->scriptOnce("POST", channelPath("join"), SiteReply::json(QJsonObject{{"voice", voice}}));
        join();
        EXPECT_EQ(VoiceRoomServiceTesting::iceServers(*engine), c.expected);
        ASSERT_TRUE(connectionTo(2));
        EXPECT_EQ(connectionTo(2)->configuration.iceServers, c.expected);
        // A join of the room the engine is already in sends no request, so without this leave the
        // next round's scripted reply would not be fetched.
        runSync(engine->leave());
        enterRoom(1);
    }
    EXPECT_TRUE(publicStun.first().toObject().value("urls").toString().endsWith(":19302"));
}

// Own id 7 shows both rules. At the join 5 and 9 get offers whatever their ids. For members who
// turn up in a later poll the id decides, so that just one side of each pair offers: 3 is below 7
// and gets one, 11 is above and does not.
TEST_F(T, TheJoinerOffersToEveryListedMemberAndLaterOnlyToLowerIds) {
    // Nobody was entered into the site's room here, so a lasting script accepts the signals to 5,
    // 9 and 3 in place of the site's own check of the recipient.
    site->script("POST", channelPath("signal"), SiteReply::json(QJsonObject{{"success", true}}));
    const QJsonObject voice{{"me", member(7)}, {"peers", QJsonArray{member(5), member(9)}}};
    site->scriptOnce("POST", channelPath("join"), SiteReply::json(QJsonObject{{"voice", voice}}));
    join();
    EXPECT_EQ(engine->ownUserId(), 7);
    EXPECT_EQ(offersPosted(bodiesTo(channelPath("signal"))), (QList<qint64>{5, 9}));

    // The later list repeats 5 and 9, who have connections already, and includes 7 himself.
    // Neither may lead to another offer.
    const QJsonArray later{member(5), member(9), member(3), member(11), member(7)};
    site->scriptOnce("GET", channelPath("signals"),
                     SiteReply::json(QJsonObject{{"signals", QJsonArray()}, {"peers", later}}));
    poll();
    // 3 gets an offer in that poll; 11 offers to 7 himself.
    EXPECT_EQ(offersPosted(bodiesTo(channelPath("signal"))), (QList<qint64>{5, 9, 3}));
    // The connected members are compared in ascending order, while peerIds() on the next line
    // follows the order of the site's list.
    EXPECT_EQ(VoiceRoomServiceTesting::connectedMembers(*engine), (QList<qint64>{3, 5, 9}));
    EXPECT_EQ(peerIds(), (QList<qint64>{5, 9, 3, 11, 7}));
}

// Follows one member from offer to answer, stream and level, then takes him off the site's list
// and checks that the next poll removes every one of these traces.
TEST_F(T, AnAnsweredOfferConnectsAndAMemberNoLongerListedIsClosed) {
    enterRoom(2);
    join();
    // The far member has to answer the very offer the engine posted, so its payload is read back
    // from the site.
    const QJsonObject offer = signalsFor(2, "offer").value(0).value("payload").toObject();
    FarMember lucas(2);
    signal(2, "answer", lucas.answer(offer));
    poll();
    // A QPointer, because the engine may delete the connection once it closes it. The check after
    // the removal therefore accepts either a null pointer or a closed connection.
    const QPointer<FakeRtcPeerConnection> connection = connectionTo(2);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->signalingState(), RtcSignalingState::Stable);
    // The answer makes the signaling state stable within the poll, but the stream may come up
    // later and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return engine->remoteStreams().contains(2); }));
    EXPECT_EQ(connection->connectionState(), RtcConnectionState::Connected);

    site->scriptOnce("POST", channelPath("heartbeat"),
                     SiteReply::json(QJsonObject{
                         {"peers", QJsonArray{QJsonObject{{"user_id", 2}, {"audio_level", 40}}}}}));
    heartbeat();
    // The site reports levels from 0 to 100 and the engine keeps them from 0 to 1, so 40 becomes
    // 0.4.
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(2), 0.4);

    // Removing the member at the site is enough: the next poll's list lacks him, and the engine
    // closes what it held for him without any signal from his side.
    state().room(roomKey()).peers.remove(2);
    QSignalSpy notified(engine.get(), &VoiceRoomService::changed);
    poll();
    EXPECT_TRUE(!connection || connection->isClosed());
    EXPECT_FALSE(connectionTo(2));
    EXPECT_TRUE(engine->remoteStreams().isEmpty());
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(2), 0.0);
    EXPECT_EQ(peerIds(), (QList<qint64>{1}));
    EXPECT_GE(notified.count(), 1);
}

// The two parts of a poll's reply are independent. Without `peers` the answer in `signals` must
// still reach its connection, and the member list must stay as it was rather than become empty.
TEST_F(T, APollWithoutPeersStillHandlesItsSignals) {
    enterRoom(2);
    join();
    const QJsonObject offer = signalsFor(2, "offer").value(0).value("payload").toObject();
    FarMember lucas(2);
    const QJsonObject answer{{"from_user_id", 2}, {"type", "answer"}, {"payload", lucas.answer(offer)}};
    site->scriptOnce("GET", channelPath("signals"),
                     SiteReply::json(QJsonObject{{"signals", QJsonArray{answer}}}));
    const QList<VoicePeerEntry> before = engine->peers();
    poll();
    ASSERT_TRUE(connectionTo(2));
    EXPECT_EQ(connectionTo(2)->signalingState(), RtcSignalingState::Stable);
    EXPECT_EQ(engine->peers(), before);
}

// One poll brings six signals, each unusable for a reason of its own. None may open a connection
// or cause a post, and the member list of the same poll must still be taken over.
TEST_F(T, SignalsFromNobodyOrStrangersAndUnreadableOnesAreSkipped) {
    // The join comes before the others enter, so it sends no offers. Own id 1 is the lowest, so
    // the poll offers to nobody either, and a post to the signal path could come only from a
    // skipped signal.
    join();
    enterRoom(2); // listed from the next poll on, with no connection yet: he offers to 1
    enterRoom(3);
    FarMember stranger(9);
    const QJsonObject strangerOffer = stranger.offer();
    FarMember lucas(2);
    const QJsonObject lucasOffer = lucas.offer();
    // The same well-formed description is used for the next two signals as well, so what makes
    // them unusable is the missing connection or the sender's id, not the payload.
    signal(2, "answer", lucasOffer);   // an answer without a connection
    signal(0, "offer", lucasOffer);    // nobody
    signal(-3, "offer", lucasOffer);   // nobody
    signal(3, "offer", "v=0");         // a payload that is a text
    signal(9, "offer", strangerOffer); // not in the room
    signal(3, "hello", QJsonObject()); // a type nobody speaks
    poll();
    EXPECT_TRUE(VoiceRoomServiceTesting::connectedMembers(*engine).isEmpty());
    EXPECT_EQ(requestCount(channelPath("signal")), 0);
    EXPECT_EQ(peerIds(), (QList<qint64>{1, 2, 3}));
}

// Covers a candidate's three possible moments: in a poll before the offer's (40001, 40002), in the
// offer's own poll but ahead of it (40003), and after the connection exists (40004, 40005).
TEST_F(T, CandidatesBeforeTheirOfferAreAddedAfterItInArrivalOrder) {
    join();
    enterRoom(2);
    signal(2, "ice", candidate(40001));
    signal(2, "ice", candidate(40002));
    poll();
    // Candidates alone do not open a connection. They are kept across polls until the sender's
    // offer arrives.
    EXPECT_FALSE(connectionTo(2));

    FarMember lucas(2);
    signal(2, "ice", candidate(40003));
    signal(2, "offer", lucas.offer());
    poll();
    FakeRtcPeerConnection *connection = connectionTo(2);
    ASSERT_TRUE(connection);
    signal(2, "ice", candidate(40004));
    // The two unusable candidates sit between 40004 and 40005, so finding 40005 at the end shows
    // that they did not stop the rest of the batch.
    signal(2, "ice",
           QJsonObject{{"candidate", "candidate:9 1 UDP 1 127.0.0.1 40009 typ host"},
                       {"sdpMid", "7"},
                       {"sdpMLineIndex", 5}}); // refused by the stack: dropped
    signal(2, "ice",
           QJsonObject{{"candidate", "candidate:8 1 UDP 1 127.0.0.1 40008 typ host"},
                       {"sdpMLineIndex", "0"}}); // an index that is no number
    signal(2, "ice", candidate(40005));
    poll();
    QStringList ports;
    // Field 5 is the port. The exact comparison below checks order, absence of duplicates, and
    // that 40008 and 40009 were left out.
    for (const RtcIceCandidate &added : connection->addedCandidates)
        ports.append(added.candidate.section(' ', 5, 5));
    EXPECT_EQ(ports, (QStringList{"40001", "40002", "40003", "40004", "40005"}));
    ASSERT_EQ(signalsFor(2, "answer").size(), 1);
    EXPECT_EQ(connection->signalingState(), RtcSignalingState::Stable);
}

TEST_F(T, TheEngineSendsItsCandidatesWithTheirLine) {
    enterRoom(2);
    join();
    ASSERT_TRUE(waitUntil([&] { return !signalsFor(2, "ice").isEmpty(); }));
    const QJsonObject payload = signalsFor(2, "ice").first().value("payload").toObject();
    EXPECT_TRUE(payload.value("candidate").toString().startsWith("candidate:"));
    // The types count as well as the values: `sdpMid` is the text "0" and `sdpMLineIndex` the
    // number 0, and a QJsonValue comparison keeps the two apart.
    EXPECT_EQ(payload.value("sdpMid"), QJsonValue("0"));
    EXPECT_EQ(payload.value("sdpMLineIndex"), QJsonValue(0));
}

// Three offers arrive from one member and each gets an answer. The second belongs to the
// connection already in use and keeps it; the third comes from a new far connection and forces a
// new one here.
TEST_F(T, AnOfferOfTheSameConnectionRenegotiatesAndOneOfANewConnectionReplacesIt) {
    join();
    enterRoom(2);
    FarMember lucas(2);
    signal(2, "offer", lucas.offer());
    poll();
    const QPointer<FakeRtcPeerConnection> first = connectionTo(2);
    ASSERT_TRUE(first);
    ASSERT_EQ(signalsFor(2, "answer").size(), 1);
    const QJsonObject answer = signalsFor(2, "answer").first().value("payload").toObject();
    // The far side must apply the engine's answer before it can offer again on the same
    // connection, otherwise its first offer would still be open.
    runSync(lucas.connection->setRemoteDescription(
        RtcSessionDescription("answer", answer.value("sdp").toString())));
    ASSERT_TRUE(waitUntil([&] { return engine->remoteStreams().contains(2); }));

    signal(2, "offer", lucas.offer(true));
    poll();
    // The same object must still serve the member: a renegotiation that replaced it would
    // interrupt audio that is already running.
    EXPECT_EQ(connectionTo(2), first.data());
    EXPECT_TRUE(first && !first->isClosed());
    EXPECT_EQ(signalsFor(2, "answer").size(), 2);

    // He left and came back between two polls: his new connection's offer has a session of its own.
    signal(2, "offer", lucas.offer());
    poll();
    EXPECT_TRUE(!first || first->isClosed());
    ASSERT_TRUE(connectionTo(2));
    EXPECT_NE(connectionTo(2), first.data());
    EXPECT_EQ(connectionTo(2)->signalingState(), RtcSignalingState::Stable);
    EXPECT_EQ(signalsFor(2, "answer").size(), 3);
}

// Both sides have offered and own id 1 is the lower one. The engine drops the other's offer, keeps
// its own open and stays ready for the answer to it.
TEST_F(T, CrossingOffersTheLowerIdWaitsForItsAnswer) {
    enterRoom(2);
    join();
    const QPointer<FakeRtcPeerConnection> mine = connectionTo(2);
    ASSERT_TRUE(mine);
    // The offer is kept now so that the answer further down belongs to the connection the engine
    // held on to.
    const QJsonObject myOffer = signalsFor(2, "offer").value(0).value("payload").toObject();

    FarMember lucas(2);
    signal(2, "offer", lucas.offer());
    poll();
    EXPECT_EQ(connectionTo(2), mine.data());
    // Still waiting with its own offer, and no answer was posted: the crossing offer had no effect
    // on this side.
    EXPECT_EQ(mine->signalingState(), RtcSignalingState::HaveLocalOffer);
    EXPECT_TRUE(signalsFor(2, "answer").isEmpty());

    // Lucas, the higher id, gave way and answers.
    signal(2, "answer", lucas.answer(myOffer));
    poll();
    EXPECT_EQ(connectionTo(2), mine.data());
    EXPECT_EQ(mine->signalingState(), RtcSignalingState::Stable);
    EXPECT_TRUE(waitUntil([&] { return engine->remoteStreams().contains(2); }));
}

// The mirror case: signed in as 2 against 1, the engine closes the connection it had offered,
// opens a fresh one for the incoming offer and answers that.
TEST_F(T, CrossingOffersTheHigherIdGivesWay) {
    signIn(2);
    enterRoom(1);
    join();
    EXPECT_EQ(engine->ownUserId(), 2);
    const QPointer<FakeRtcPeerConnection> mine = connectionTo(1);
    ASSERT_TRUE(mine);
    ASSERT_EQ(signalsFor(1, "offer").size(), 1);

    FarMember camille(1);
    // The last argument addresses the signal to 2. The tests signed in as 1 leave it out.
    signal(1, "offer", camille.offer(), 2);
    poll();
    EXPECT_TRUE(!mine || mine->isClosed());
    FakeRtcPeerConnection *fresh = connectionTo(1);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, mine.data());
    EXPECT_EQ(fresh->signalingState(), RtcSignalingState::Stable);
    ASSERT_EQ(signalsFor(1, "answer").size(), 1);
    EXPECT_TRUE(waitUntil([&] { return engine->remoteStreams().contains(1); }));
}

TEST_F(T, AnOfferUnansweredForThreePollsIsWithdrawn) {
    // The lower id withdraws and waits for the other's offer. (The connections are looked at as the
    // join ends, before its polls: on a loaded machine three short polls pass quickly.)
    usePeriods(100ms, 1h);
    enterRoom(2);
    runSync(engine->join(kChannel));
    ASSERT_TRUE(connectionTo(2));
    EXPECT_TRUE(waitUntil([&] { return !connectionTo(2); }, 10000));
    // Two more poll periods of 100 ms pass, time enough for a wrong second offer. The count below
    // must stay at 1.
    spinFor(200);
    EXPECT_FALSE(connectionTo(2));
    EXPECT_EQ(signalsFor(2, "offer").size(), 1);
    runSync(engine->leave());

    // The higher id withdraws and offers again.
    signIn(2);
    state().rooms.clear();
    enterRoom(1);
    usePeriods(100ms, 1h);
    runSync(engine->join(kChannel));
    const QPointer<FakeRtcPeerConnection> first = connectionTo(1);
    ASSERT_TRUE(first);
    // The second offer shows both steps at once: the first connection was withdrawn, and a later
    // poll offered again because 1 is the lower id.
    EXPECT_TRUE(waitUntil([&] { return signalsFor(1, "offer").size() >= 2; }, 10000));
    EXPECT_TRUE(!first || first->isClosed());
    ASSERT_TRUE(connectionTo(1));
    EXPECT_EQ(connectionTo(1)->signalingState(), RtcSignalingState::HaveLocalOffer);
}

TEST_F(T, AnAnsweredOfferWhoseConnectionNeverComesUpIsWithdrawn) {
    // An answer that was on its way when its offer was withdrawn lands on the next offer: the
    // connection has both descriptions and never comes up.
    fakes.script = [](FakeRtcStack &stack) { stack.autoConnect = false; };
    signIn(2);
    enterRoom(1);
    join();
    const QPointer<FakeRtcPeerConnection> first = connectionTo(1);
    ASSERT_TRUE(first);
    FarMember camille(1);
    signal(1, "answer", camille.answer(signalsFor(1, "offer").value(0).value("payload").toObject()), 2);
    poll();
    // Both descriptions are set, so the signaling state alone looks finished. The engine must go
    // by the connection state to notice that nothing came up.
    EXPECT_EQ(first->signalingState(), RtcSignalingState::Stable);
    poll();
    poll();
    EXPECT_EQ(connectionTo(1), first.data());
    // The poll that brought the answer and the two after it leave the connection alone; this
    // fourth one closes it.
    poll();
    EXPECT_TRUE(!first || first->isClosed());
    EXPECT_FALSE(connectionTo(1));
    poll(); // offers again, camille being the lower id
    ASSERT_EQ(signalsFor(1, "offer").size(), 2);

    // A connection that comes up stays.
    const QPointer<FakeRtcPeerConnection> second = connectionTo(1);
    ASSERT_TRUE(second);
    signal(1, "answer", camille.answer(signalsFor(1, "offer").last().value("payload").toObject()), 2);
    poll();
    // Automatic connecting is off in this test, so the state is set by hand. The five polls that
    // follow are more than the four that ended the first connection.
    second->setConnectionStateForTesting(RtcConnectionState::Connected);
    for (int i = 0; i < 5; ++i)
        poll();
    EXPECT_EQ(connectionTo(1), second.data());
    EXPECT_EQ(signalsFor(1, "offer").size(), 2);
}

// The unreadable answer is queued ahead of the good one, so an error that ended the batch would
// leave 3 without its answer. Member 2 keeps his connection, still waiting with the open offer.
TEST_F(T, ASignalTheStackRefusesDoesNotDropTheOthers) {
    enterRoom(2);
    enterRoom(3);
    join();
    const QJsonObject offerToThree = signalsFor(3, "offer").value(0).value("payload").toObject();
    FarMember ines(3);
    signal(2, "answer", QJsonObject{{"sdp", "pas une description"}, {"type", "answer"}});
    signal(3, "answer", ines.answer(offerToThree));
    poll();
    ASSERT_TRUE(connectionTo(3));
    EXPECT_EQ(connectionTo(3)->signalingState(), RtcSignalingState::Stable);
    ASSERT_TRUE(connectionTo(2));
    EXPECT_EQ(connectionTo(2)->signalingState(), RtcSignalingState::HaveLocalOffer);
}

TEST_F(T, AFailedOfferAtJoinDropsOnlyThatMember) {
    // The reply lists Lucas, who has left since: the site refuses signals to him.
    enterRoom(1);
    enterRoom(3);
    // Member 2 comes first in the list, so his refused offer is met before the one to 3 is due.
    // The join must carry on, without an error text and with its timers running.
    const QJsonObject voice{{"me", member(1)}, {"peers", QJsonArray{member(2), member(3)}}};
    site->scriptOnce("POST", channelPath("join"), SiteReply::json(QJsonObject{{"voice", voice}}));
    join();
    EXPECT_TRUE(engine->joined());
    EXPECT_EQ(engine->error(), QString());
    EXPECT_EQ(VoiceRoomServiceTesting::connectedMembers(*engine), (QList<qint64>{3}));
    EXPECT_EQ(signalsFor(3, "offer").size(), 1);
    EXPECT_TRUE(VoiceRoomServiceTesting::timersRunning(*engine));
}

TEST_F(T, AFailedConnectionIsClosedAndOfferedAgainByTheLowerIdRule) {
    signIn(2);
    enterRoom(1);
    join();
    const QPointer<FakeRtcPeerConnection> first = connectionTo(1);
    ASSERT_TRUE(first);
    first->setConnectionStateForTesting(RtcConnectionState::Failed);
    // No poll and no wait lies in between: the engine closes the connection while the state change
    // is being delivered. The new offer follows only with the next poll, as 1 is below 2.
    EXPECT_FALSE(connectionTo(1));
    EXPECT_TRUE(!first || first->isClosed());
    poll();
    ASSERT_TRUE(connectionTo(1));
    EXPECT_EQ(signalsFor(1, "offer").size(), 2);
}

} // namespace
