/*
 * Checks the client's voice-room and direct-call routes from both ends. The first tests script the
 * test site's replies and compare the requests sent, the records read and the error texts raised.
 * The later ones let the site keep its own rooms and calls, and walk two members through a
 * channel, a call and a LiveKit channel. A single client plays both members: the login cookie set
 * last decides who is speaking, so the order of the sign-ins is part of each scenario. The closing
 * test needs no site and feeds odd JSON straight to the record types.
 */
#include "livekit_token.h"
#include "messenger_route_fixture.h"

using Heartbeat = WpApiService::VoiceHeartbeat;
using VoiceRoom = WpApiService::VoiceRoomAddress;

namespace {

// Lets one client act as several members in turn by swapping the login cookie. Whatever is sent
// after signInAs(2) comes from member 2, until another signInAs call.
class VoiceRoutesTest : public MessengerRouteTest {
protected:
    void signInAs(int userId) {
        // A session is opened on a member's first sign-in and reused afterwards. Signing in as 1,
        // 2 and then 1 again opens two sessions, and the third call puts member 1's first cookie
        // back.
        if (!sessions.contains(userId))
            sessions.insert(userId, site->store<SiteAccounts>().openSession(userId));
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, sessions.value(userId));
    }
    // User id to the cookie value of the session opened for it.
    QHash<int, QString> sessions;
};

// Runs a table of calls and compares what reaches the site. The five voice methods stand in it
// twice, because the room address alone decides the prefix: VoiceRoom::channel(12) must lead to
// /channels/12/voice/ and VoiceRoom::call(7) to /dm-calls/7/voice/. Reads are expected with an
// empty body, while a POST without arguments still carries an empty JSON object.
TEST_F(VoiceRoutesTest, EveryRouteSendsItsMethodPathAndBody) {
    const QJsonObject offer{{"sdp", "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\n"}, {"type", "offer"}};
    const QList<RequestCase> cases = {
        {"join", [](const WpApiService &a) { runSync(a.joinVoice(VoiceRoom::channel(12), true)); }, "POST",
         messenger("/channels/12/voice/join"), "", R"({"muted":true})"},
        {"heartbeat",
         [](const WpApiService &a) {
             // The member audioLevel travels as audio_level, and the flags stay JSON booleans
             // rather than 0 or 1.
             const Heartbeat beat{.muted = false, .speaking = true, .audioLevel = 37};
             runSync(a.heartbeatVoice(VoiceRoom::channel(12), beat));
         },
         "POST", messenger("/channels/12/voice/heartbeat"), "",
         R"({"muted":false,"speaking":true,"audio_level":37})"},
        {"signal",
         [offer](const WpApiService &a) {
             runSync(a.sendVoiceSignal(VoiceRoom::channel(12), 2, QStringLiteral("offer"), offer));
         },
         "POST", messenger("/channels/12/voice/signal"), "",
         R"({"to_user_id":2,"type":"offer","payload":{"sdp":"v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\n","type":"offer"}})"},
        {"poll", [](const WpApiService &a) { runSync(a.pollVoiceSignals(VoiceRoom::channel(12))); }, "GET",
         messenger("/channels/12/voice/signals"), "", ""},
        {"leave", [](const WpApiService &a) { runSync(a.leaveVoice(VoiceRoom::channel(12))); }, "POST",
         messenger("/channels/12/voice/leave"), "", "{}"},
        {"start call", [](const WpApiService &a) { runSync(a.startDmCall(2)); }, "POST",
         messenger("/dm-calls"), "", R"({"callee_id":2})"},
        {"call", [](const WpApiService &a) { runSync(a.fetchDmCall(7)); }, "GET", messenger("/dm-calls/7"),
         "", ""},
        {"active call", [](const WpApiService &a) { runSync(a.fetchActiveDmCall()); }, "GET",
         messenger("/dm-calls/active"), "", ""},
        {"incoming calls", [](const WpApiService &a) { runSync(a.fetchIncomingDmCalls()); }, "GET",
         messenger("/dm-calls/incoming"), "", ""},
        {"answer", [](const WpApiService &a) { runSync(a.answerDmCall(7)); }, "POST",
         messenger("/dm-calls/7/answer"), "", "{}"},
        {"decline", [](const WpApiService &a) { runSync(a.declineDmCall(7)); }, "POST",
         messenger("/dm-calls/7/decline"), "", "{}"},
        {"hang up", [](const WpApiService &a) { runSync(a.hangupDmCall(7)); }, "POST",
         messenger("/dm-calls/7/hangup"), "", "{}"},
        {"call join", [](const WpApiService &a) { runSync(a.joinVoice(VoiceRoom::call(7), false)); }, "POST",
         messenger("/dm-calls/7/voice/join"), "", R"({"muted":false})"},
        {"call heartbeat",
         [](const WpApiService &a) {
             // The counterpart with false and zero: such values must still be written to the body,
             // not left out as defaults.
             const Heartbeat beat{.muted = true, .speaking = false, .audioLevel = 0};
             runSync(a.heartbeatVoice(VoiceRoom::call(7), beat));
         },
         "POST", messenger("/dm-calls/7/voice/heartbeat"), "",
         R"({"muted":true,"speaking":false,"audio_level":0})"},
        {"call signal",
         [](const WpApiService &a) {
             // QJsonObject keeps its keys sorted, so sdpMLineIndex comes out before sdpMid
             // although it is inserted after it. The expected payload below is written in that
             // order.
             const QJsonObject ice{{"candidate", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"},
                                   {"sdpMid", "0"},
                                   {"sdpMLineIndex", 0}};
             runSync(a.sendVoiceSignal(VoiceRoom::call(7), 2, QStringLiteral("ice"), ice));
         },
         "POST", messenger("/dm-calls/7/voice/signal"), "",
         R"({"to_user_id":2,"type":"ice","payload":{"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ host",)"
         R"("sdpMLineIndex":0,"sdpMid":"0"}})"},
        {"call poll", [](const WpApiService &a) { runSync(a.pollVoiceSignals(VoiceRoom::call(7))); }, "GET",
         messenger("/dm-calls/7/voice/signals"), "", ""},
        {"call leave", [](const WpApiService &a) { runSync(a.leaveVoice(VoiceRoom::call(7))); }, "POST",
         messenger("/dm-calls/7/voice/leave"), "", "{}"},
    };
    // The routes' bodies and paths are what is checked here; every reply is a plain object.
    for (const RequestCase &c : cases)
        site->script(c.method, c.path, SiteReply::rawJson(R"({"ok":true})"));
    expectRequests(*site, api, cases);
}

// Separates three ways a read can fail: JSON that is not an object gives the route's own format
// text, an error status gives the message the site sent, and an empty success gives a text built
// from the status code. Channel and call signals have different format texts although they share
// one client method.
TEST_F(VoiceRoutesTest, ReadsFailWithTheirFormatTextOnAReplyThatIsNoObject) {
    struct Case {
        const char *name;
        QString path;
        // Kept as a callable because the same read is repeated against four different replies.
        std::function<void()> call;
        QString formatError;
    };
    const QList<Case> cases = {
        {"channel signals", messenger("/channels/12/voice/signals"),
         [this] { runSync(api.pollVoiceSignals(VoiceRoom::channel(12))); },
         "Format signaux vocaux invalide."},
        {"call signals", messenger("/dm-calls/7/voice/signals"),
         [this] { runSync(api.pollVoiceSignals(VoiceRoom::call(7))); }, "Format signaux appel invalide."},
        {"call", messenger("/dm-calls/7"), [this] { runSync(api.fetchDmCall(7)); }, "Format appel invalide."},
        {"active call", messenger("/dm-calls/active"), [this] { runSync(api.fetchActiveDmCall()); },
         "Format appel actif invalide."},
        {"incoming calls", messenger("/dm-calls/incoming"), [this] { runSync(api.fetchIncomingDmCalls()); },
         "Format appels entrants invalide."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The array holds a well-formed call on purpose: the outer value must be an object, and a
        // usable entry inside an array does not rescue the reply. Each reply is scripted for one
        // request, so it has to be set right before the call that consumes it.
        site->scriptOnce("GET", c.path, SiteReply::rawJson(R"([{"call":{"id":1}}])"));
        EXPECT_APP_ERROR(c.call(), c.formatError);
        site->scriptOnce("GET", c.path, SiteReply::rawJson("null"));
        EXPECT_APP_ERROR(c.call(), c.formatError);
        // A refusal with a message of its own wins over the format text, even though the route
        // would have one.
        site->scriptOnce("GET", c.path, SiteReply::wpError(404, "zvr_call_not_found", "Appel introuvable."));
        EXPECT_APP_ERROR(c.call(), "Appel introuvable.");
        // A 204 is a failure for a read, which has nothing to hand back, while the join further
        // down turns the same reply into a success.
        site->scriptOnce("GET", c.path, SiteReply::empty(204));
        EXPECT_APP_ERROR(c.call(), "Erreur du site (204).");
    }
}

// The outer object is required, but what lies inside it is read leniently: a call of the wrong
// type counts as no call, and a bad list entry is dropped without failing the whole list.
TEST_F(VoiceRoutesTest, ActiveAndIncomingCallsTolerateWrongShapes) {
    const QString active = messenger("/dm-calls/active");
    // An id of 0 means that no call is expected, which is why the check below compares has_value()
    // with id != 0. The array case shows that a call wrapped in a list is not unwrapped: id 4 is
    // inside, yet the result is empty.
    const std::pair<QByteArray, qint64> activeCases[] = {
        {R"({"call":null})", 0},
        {R"({})", 0},
        {R"({"call":"ringing"})", 0},
        {R"({"call":[{"id":4}]})", 0},
        {R"({"call":{"id":4,"status":"ringing"}})", 4},
    };
    for (const auto &[reply, id] : activeCases) {
        SCOPED_TRACE(reply.toStdString());
        site->scriptOnce("GET", active, SiteReply::rawJson(reply));
        const std::optional<DmCallRecord> call = runSync(api.fetchActiveDmCall());
        EXPECT_EQ(call.has_value(), id != 0);
        if (call) {
            EXPECT_EQ(call->id(), id);
        }
    }

    const QString incoming = messenger("/dm-calls/incoming");
    // The first reply has four entries, of which 5 and null are not objects, so ids 1 and 2 remain
    // in their order. In the second, a single call object in place of the array yields an empty
    // list, not a list of one.
    const std::pair<QByteArray, QList<qint64>> incomingCases[] = {
        {R"({"calls":[{"id":1},5,{"id":2},null]})", {1, 2}},
        {R"({"calls":{"id":1}})", {}},
        {R"({})", {}},
        {R"({"calls":[]})", {}},
    };
    for (const auto &[reply, ids] : incomingCases) {
        SCOPED_TRACE(reply.toStdString());
        site->scriptOnce("GET", incoming, SiteReply::rawJson(reply));
        QList<qint64> got;
        for (const DmCallRecord &call : runSync(api.fetchIncomingDmCalls()))
            got.append(call.id());
        EXPECT_EQ(got, ids);
    }
}

// Covers the replies to writes: an empty success, a success with an unusable body, and refusals
// with and without a message from the site.
TEST_F(VoiceRoutesTest, WritesHandBackSuccessForEmptyRepliesAndFailWithTheSiteMessage) {
    const QString join = messenger("/channels/12/voice/join");
    site->scriptOnce("POST", join, SiteReply::empty(204));
    // The 204 has no body, so the client itself supplies {"success": true} and the caller still
    // receives an object.
    EXPECT_EQ(runSync(api.joinVoice(VoiceRoom::channel(12), false)), (QJsonObject{{"success", true}}));
    // A 2xx that is not the object the route answers is no success.
    site->scriptOnce("POST", messenger("/dm-calls"), SiteReply::rawJson("[]", 201));
    EXPECT_APP_ERROR(runSync(api.startDmCall(2)),
                     "Le site a envoyé une réponse illisible. Réessayez plus tard.");

    // Routes that yield nothing still fail when the site refuses.
    site->scriptOnce("POST", messenger("/channels/12/voice/leave"),
                     SiteReply::wpError(500, "x", "Salon indisponible."));
    EXPECT_APP_ERROR(runSync(api.leaveVoice(VoiceRoom::channel(12))), "Salon indisponible.");
    // A plain-text 502 carries no message made for members. The raw "Bad Gateway" must not be
    // shown; the text is built from the status instead.
    site->scriptOnce("POST", messenger("/dm-calls/7/voice/signal"),
                     SiteReply::text("Bad Gateway", "text/plain", 502));
    EXPECT_APP_ERROR(runSync(api.sendVoiceSignal(VoiceRoom::call(7), 2, "ice", QJsonObject{})),
                     "Le site est indisponible (502). Réessayez plus tard.");
}

// Follows a room from the first join to a departure. The joins must precede the signals, since the
// site refuses a signal to a member who is not in the room, as the end of the test shows.
TEST_F(VoiceRoutesTest, TwoMembersMeetInAChannelRoomThroughTheSite) {
    signInAs(1);
    const QJsonObject voice = runSync(api.joinVoice(VoiceRoom::channel(12), false)).value("voice").toObject();
    EXPECT_EQ(voice.value("me").toObject().value("user_id").toInt(), 1);
    EXPECT_EQ(voice.value("provider").toString(), QStringLiteral("mesh"));
    // The reply to a join leaves out the member who joins, so the first one in sees an empty list.
    EXPECT_TRUE(voice.value("peers").toArray().isEmpty());

    signInAs(2);
    const QJsonArray peers = runSync(api.joinVoice(VoiceRoom::channel(12), true))
                                 .value("voice")
                                 .toObject()
                                 .value("peers")
                                 .toArray();
    // Asserted rather than expected, because the next line indexes the array.
    ASSERT_EQ(peers.size(), 1);
    const VoicePeerEntry camille(peers[0].toObject());
    EXPECT_EQ(camille.userId(), 1);
    EXPECT_EQ(camille.displayName(), QStringLiteral("Camille Laurent"));
    EXPECT_FALSE(camille.isSelf());

    // Lucas (the higher id) is offered to by Camille; Lucas answers.
    signInAs(1);
    const QJsonObject offer{{"sdp", "v=0"}, {"type", "offer"}};
    runSync(api.sendVoiceSignal(VoiceRoom::channel(12), 2, "offer", offer));
    const Heartbeat speaking{.muted = false, .speaking = true, .audioLevel = 64};
    const QJsonArray beat =
        runSync(api.heartbeatVoice(VoiceRoom::channel(12), speaking)).value("peers").toArray();
    // Unlike a join, a heartbeat answers with the whole room, the sender included: member 2 saw
    // one peer on joining, while member 1 gets two entries here.
    EXPECT_EQ(beat.size(), 2);

    signInAs(2);
    const QJsonObject polled = runSync(api.pollVoiceSignals(VoiceRoom::channel(12)));
    const QJsonArray waiting = polled.value("signals").toArray();
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].toObject().value("from_user_id").toInt(), 1);
    // The payload must arrive as it was sent, since the site only passes it on between the two
    // members.
    EXPECT_EQ(waiting[0].toObject().value("payload").toObject(), offer);
    // Polling takes the signals out of the queue: the first poll returned the offer, the second
    // finds nothing. A caller that drops the result of a poll loses those signals.
    EXPECT_TRUE(runSync(api.pollVoiceSignals(VoiceRoom::channel(12))).value("signals").toArray().isEmpty());

    // The occupancy of the server shows both, with Camille speaking.
    const WpApiService::VoiceOccupancy occupancy = runSync(api.fetchMessengerServerVoicePresence(1));
    // Occupancy is keyed by channel id. Member 1's entry comes first and shows the level 64 from
    // the heartbeat; member 2 sent no heartbeat, so the muted state comes from joining with true.
    ASSERT_EQ(occupancy.value(12).size(), 2);
    EXPECT_TRUE(occupancy.value(12)[0].speaking());
    EXPECT_EQ(occupancy.value(12)[0].audioLevel(), 64);
    EXPECT_TRUE(occupancy.value(12)[1].muted());

    // Nobody can signal a member who is not in the room.
    EXPECT_APP_ERROR(runSync(api.sendVoiceSignal(VoiceRoom::channel(12), 3, "answer", offer)),
                     "Ce membre n’est plus dans le salon vocal.");

    // The cookie is still that of member 2, so it is member 2 who leaves.
    runSync(api.leaveVoice(VoiceRoom::channel(12)));
    signInAs(1);
    // A poll also lists the member who asks, so the one peer left is member 1. The refusal after
    // it is the same for someone who has left as for member 3, who never joined.
    EXPECT_EQ(runSync(api.pollVoiceSignals(VoiceRoom::channel(12))).value("peers").toArray().size(), 1);
    EXPECT_APP_ERROR(runSync(api.sendVoiceSignal(VoiceRoom::channel(12), 2, "offer", offer)),
                     "Ce membre n’est plus dans le salon vocal.");
}

// Takes one call from ringing through active to ended, and a second from ringing to declined. The
// status is read back from the site after each ending, so the test does not rest on the reply to
// the hang-up or the decline.
TEST_F(VoiceRoutesTest, ACallRingsIsAnsweredAndEnds) {
    signInAs(1);
    const QJsonObject started = runSync(api.startDmCall(2));
    const DmCallRecord call(started.value("call").toObject());
    // The rest of the test addresses the call and its room by this id, so going on without one
    // would be pointless.
    ASSERT_GT(call.id(), 0);
    EXPECT_EQ(call.status(), QStringLiteral("ringing"));
    EXPECT_EQ(call.callerId(), 1);
    EXPECT_EQ(call.callee().value("display_name").toString(), QStringLiteral("Lucas Moreau"));
    // Calling the same member again while the first call still rings is refused; the second call
    // at the end goes through because the first has ended by then.
    EXPECT_APP_ERROR(runSync(api.startDmCall(2)), "Un appel est déjà en cours.");

    signInAs(2);
    const QList<DmCallRecord> incoming = runSync(api.fetchIncomingDmCalls());
    ASSERT_EQ(incoming.size(), 1);
    EXPECT_EQ(incoming.first().id(), call.id());
    EXPECT_EQ(incoming.first().caller().value("display_name").toString(), QStringLiteral("Camille Laurent"));
    EXPECT_EQ(DmCallRecord(runSync(api.answerDmCall(call.id())).value("call").toObject()).status(),
              QStringLiteral("active"));
    // Once answered, the call is no longer incoming, though it goes on: the list holds calls that
    // still ring.
    EXPECT_TRUE(runSync(api.fetchIncomingDmCalls()).isEmpty());

    // Both join the call's room; the second sees the first.
    runSync(api.joinVoice(VoiceRoom::call(call.id()), false));
    signInAs(1);
    // Member 1 did nothing since starting the call, yet finds it active: the answer given by
    // member 2 changed the one call both of them see.
    const std::optional<DmCallRecord> active = runSync(api.fetchActiveDmCall());
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->status(), QStringLiteral("active"));
    const QJsonObject voice =
        runSync(api.joinVoice(VoiceRoom::call(call.id()), false)).value("voice").toObject();
    // Member 2 joined first, so member 1 finds one peer. A call's room follows the same rule as a
    // channel's: the joining member is not listed.
    EXPECT_EQ(voice.value("peers").toArray().size(), 1);
    runSync(api.sendVoiceSignal(VoiceRoom::call(call.id()), 2, "offer",
                                QJsonObject{{"sdp", "v=0"}, {"type", "offer"}}));
    signInAs(2);
    EXPECT_EQ(runSync(api.pollVoiceSignals(VoiceRoom::call(call.id()))).value("signals").toArray().size(), 1);

    // The member who was called hangs up here, so ending a call is not reserved to the one who
    // started it. The call can still be fetched afterwards, but it is no longer active and its
    // room takes no more joins.
    runSync(api.hangupDmCall(call.id()));
    EXPECT_EQ(DmCallRecord(runSync(api.fetchDmCall(call.id())).value("call").toObject()).status(),
              QStringLiteral("ended"));
    EXPECT_FALSE(runSync(api.fetchActiveDmCall()).has_value());
    EXPECT_APP_ERROR(runSync(api.joinVoice(VoiceRoom::call(call.id()), false)), "Cet appel est terminé.");

    // A second call, declined.
    signInAs(1);
    const qint64 second = DmCallRecord(runSync(api.startDmCall(2)).value("call").toObject()).id();
    signInAs(2);
    runSync(api.declineDmCall(second));
    signInAs(1);
    EXPECT_EQ(DmCallRecord(runSync(api.fetchDmCall(second)).value("call").toObject()).status(),
              QStringLiteral("declined"));
}

// When a channel is set to LiveKit, the join reply names that provider and carries the server
// address with a token. The token is checked by verifying it with the key and secret it was minted
// with, then reading its claims, not by comparing strings.
TEST_F(VoiceRoutesTest, ALiveKitChannelHandsOutTheServerAndATokenForTheMemberAndTheRoom) {
    const QString key = QStringLiteral("site-key"), secret = QStringLiteral("site-secret");
    state().liveKit.channelIds = {12};
    state().liveKit.url = QStringLiteral("ws://127.0.0.1:7880");
    // The callback borrows key and secret by reference, so it may be called only while this test's
    // locals exist.
    state().liveKit.token = [&](const QString &identity, const QString &name, const QString &room) {
        return LiveKitToken::mint(key, secret, {identity, name, room});
    };
    signInAs(1);
    const QJsonObject voice = runSync(api.joinVoice(VoiceRoom::channel(12), false)).value("voice").toObject();
    EXPECT_EQ(voice.value("provider").toString(), QStringLiteral("livekit"));
    const QJsonObject liveKit = voice.value("livekit").toObject();
    EXPECT_EQ(liveKit.value("url").toString(), QStringLiteral("ws://127.0.0.1:7880"));
    const std::optional<LiveKitToken::Claims> claims =
        LiveKitToken::verify(liveKit.value("token").toString(), key, secret);
    ASSERT_TRUE(claims.has_value());
    // The identity is the letter u followed by the user id, and the room name ends in the channel
    // id. Members share the room claim but not the identity.
    EXPECT_EQ(claims->identity, QStringLiteral("u1"));
    EXPECT_EQ(claims->name, QStringLiteral("Camille Laurent"));
    EXPECT_EQ(claims->room, QStringLiteral("zvr-channel-12"));
    // The other member gets his own token for the same room; other channels stay on the mesh.
    signInAs(2);
    const QJsonObject lucas = runSync(api.joinVoice(VoiceRoom::channel(12), false)).value("voice").toObject();
    const std::optional<LiveKitToken::Claims> his =
        LiveKitToken::verify(lucas.value("livekit").toObject().value("token").toString(), key, secret);
    ASSERT_TRUE(his.has_value());
    EXPECT_EQ(his->identity, QStringLiteral("u2"));
    EXPECT_EQ(his->room, claims->room);
    EXPECT_EQ(runSync(api.joinVoice(VoiceRoom::channel(13), false))
                  .value("voice")
                  .toObject()
                  .value("provider")
                  .toString(),
              QStringLiteral("mesh"));

    // A broken site: blank or missing values.
    state().liveKit.urlOverride = QJsonValue(QStringLiteral("  "));
    // A QJsonObject cannot hold an undefined value: inserting one leaves the key out. The reply
    // therefore has no token key at all, which is not the same as a null token.
    state().liveKit.tokenOverride = QJsonValue(QJsonValue::Undefined);
    const QJsonObject broken = runSync(api.joinVoice(VoiceRoom::channel(12), false))
                                   .value("voice")
                                   .toObject()
                                   .value("livekit")
                                   .toObject();
    // The client passes the livekit object on as received: the blank address is neither trimmed
    // nor rejected, and no error is raised. Whoever connects with these values has to check them.
    EXPECT_EQ(broken.value("url").toString(), QStringLiteral("  "));
    EXPECT_FALSE(broken.contains("token"));
}

// The records wrap a JSON object and convert on reading, so numbers sent as strings and flags sent
// as 1 still give usable values.
TEST(VoiceRecords, ReadTheirKeysLeniently) {
    const VoicePeerEntry site(QJsonObject{{"user_id", "12"},
                                          {"display_name", "Lucas"},
                                          {"muted", 1},
                                          {"speaking", "1"},
                                          {"audio_level", 37.6},
                                          {"is_self", 1},
                                          {"extra", "gardé"}});
    EXPECT_EQ(site.userId(), 12);
    EXPECT_TRUE(site.muted());
    EXPECT_TRUE(site.speaking());
    // The fraction is cut off, not rounded: 37.6 gives 37, not 38.
    EXPECT_EQ(site.audioLevel(), 37);
    EXPECT_FALSE(site.isSelf()); // only the value true marks the own entry
    EXPECT_EQ(site.avatarUrl(), QString());
    // The record keeps the whole object, so a key it has no accessor for stays readable through
    // fields.
    EXPECT_EQ(site.fields.value("extra").toString(), QStringLiteral("gardé"));

    // An entry built locally must count as the member's own, since isSelf() accepts nothing but a
    // true value under its key.
    const VoicePeerEntry self = VoicePeerEntry::self(3, "Camille", "", true, false, 0);
    EXPECT_TRUE(self.isSelf());
    EXPECT_TRUE(self.muted());
    EXPECT_EQ(self.userId(), 3);

    // The id arrives as a double and the caller's id as a string, and both are read as integers.
    // The caller is a string where an object belongs, so it reads as empty, and the missing status
    // gives an empty string.
    const DmCallRecord call(QJsonObject{{"id", 9.0}, {"caller_id", "4"}, {"caller", "?"}});
    EXPECT_EQ(call.id(), 9);
    EXPECT_EQ(call.callerId(), 4);
    EXPECT_EQ(call.status(), QString());
    EXPECT_TRUE(call.caller().isEmpty());
    // The peer's name and avatar are added to a new record; the original is const and stays as it
    // was, and the other fields, such as the id, are carried over.
    const DmCallRecord local = call.withLocalPeer("Lucas", "http://s/a.png");
    EXPECT_EQ(local.localPeerName(), QStringLiteral("Lucas"));
    EXPECT_EQ(local.localPeerAvatar(), QStringLiteral("http://s/a.png"));
    EXPECT_EQ(local.id(), 9);
}

} // namespace
