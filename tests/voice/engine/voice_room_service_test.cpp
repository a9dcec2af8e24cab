// The voice engine's room rules over the stand-in site and fake audio stacks: joins and their
// failures, leave, mute, heartbeats, the site's member list, the sidebar copy and the background.

#include "voice_engine_fixture.h"

namespace {

using T = VoiceEngineTest;

// A mesh reply with an empty server list, so that the tests vary only the own entry and the
// members.
QJsonObject joinReply(const QJsonValue &me, const QJsonArray &peers = {}) {
    QJsonObject voice{{"provider", "mesh"}, {"peers", peers}, {"ice_servers", QJsonArray()}};
    if (!me.isUndefined())
        voice.insert("me", me);
    return QJsonObject{{"success", true}, {"voice", voice}};
}

QJsonObject camille() {
    return QJsonObject{
        {"user_id", 1}, {"display_name", "Camille Laurent"}, {"muted", false}, {"avatar_url", ""}};
}

// Takes one join from request to first heartbeat and checks each place where its result shows: the
// engine's state, the member list, the sidebar's copy, the offer to 2, the microphone and the
// timers.
TEST_F(T, JoinPublishesTheRoomOffersToTheMembersAndStartsItsHeartbeat) {
    enterRoom(2);
    QSignalSpy notified(engine.get(), &VoiceRoomService::changed);
    join();

    EXPECT_TRUE(engine->joined());
    EXPECT_FALSE(engine->connecting());
    EXPECT_EQ(engine->channelId(), kChannel);
    EXPECT_EQ(engine->dmCallId(), 0);
    EXPECT_EQ(engine->ownUserId(), 1);
    EXPECT_EQ(engine->ownDisplayName(), QStringLiteral("Camille Laurent"));
    // The site's list of the first heartbeat.
    EXPECT_EQ(peerIds(), (QList<qint64>{1, 2}));
    // Exactly the own entry is marked as self, judged by the id from the join reply.
    EXPECT_TRUE(entryOf(1).isSelf());
    EXPECT_FALSE(entryOf(2).isSelf());
    EXPECT_EQ(VoiceSidebarPresence::instance().membersFor(kChannel), engine->peers());
    EXPECT_EQ(VoiceSidebarPresence::instance().ownChannelId(), kChannel);
    // Joining, starting, started: one notification each at least, and the room is published.
    EXPECT_GE(notified.count(), 3);
    ASSERT_EQ(signalsFor(2, "offer").size(), 1);
    EXPECT_TRUE(VoiceRoomServiceTesting::capturing(*engine));
    EXPECT_TRUE(VoiceRoomServiceTesting::timersRunning(*engine));
    // The heartbeat is sent by the join itself rather than by this test, so its request is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return requestCount(channelPath("heartbeat")) == 1; }));
}

TEST_F(T, RepeatedJoinsStartOneJoin) {
    // A second join while the first is under way, also of another channel, does nothing.
    QCoro::Task<> first = engine->join(kChannel);
    // A QCoro task runs from its creation up to its first wait, so the join of kChannel is already
    // under way here and the one of channel 13 returns without a request.
    runSync(engine->join(13));
    runSync(std::move(first));
    EXPECT_EQ(requestCount(channelPath("join")), 1);
    EXPECT_EQ(requestCount(channelPath("join", 13)), 0);
    EXPECT_EQ(engine->channelId(), kChannel);

    // The channel the engine is in.
    join();
    EXPECT_EQ(requestCount(channelPath("join")), 1);

    // Two joins of one call, back to back.
    state().calls.append(MessengerSiteState::Call{77, 1, 2, "active", QDateTime::currentMSecsSinceEpoch()});
    // Both joins name the same call and the second starts while the first is waiting. One request
    // must come out of the two.
    QCoro::Task<> call = engine->joinDmCall(77);
    runSync(engine->joinDmCall(77));
    runSync(std::move(call));
    EXPECT_EQ(requestCount(callPath(77, "join")), 1);
    EXPECT_EQ(engine->dmCallId(), 77);
    // The engine is in one room at a time: with a call joined, the channel id goes back to 0.
    EXPECT_EQ(engine->channelId(), 0);
    // Moving to the call left the channel's room.
    EXPECT_EQ(requestCount(channelPath("leave")), 1);
}

// The media-server path needs both the exact text "livekit" and a `livekit` entry that is a map.
// Anything else, such as "LiveKit" with a good room or "livekit" with a plain address, falls back
// to the mesh.
TEST_F(T, TheSiteChoosesTheTransportByProviderAndItsRoom) {
    struct Case {
        const char *name;
        QJsonValue provider;
        QJsonValue liveKit;
        bool mesh;
    };
    // Nobody listens there: a join that takes the media-server path fails at its room client.
    const QJsonObject room{{"url", "ws://127.0.0.1:1"}, {"token", "jeton"}};
    const QList<Case> cases = {
        {"mesh", "mesh", QJsonValue(), true},
        {"no provider", QJsonValue(), room, true},
        {"another case", "LiveKit", room, true},
        {"a room that is no map", "livekit", "wss://media.zentrovia.fr", true},
        {"a media-server room", "livekit", room, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject reply = joinReply(camille());
        QJsonObject voice = reply.value("voice").toObject();
        if (!c.provider.isUndefined())
            voice.insert("provider", c.provider);
        if (!c.liveKit.isUndefined())
            voice.insert("livekit", c.liveKit);
        // QJsonObject hands out copies, so the changed `voice` has to be put back into the reply.
        reply.insert("voice", voice);
        site->scriptOnce("POST", channelPath("join"), SiteReply::json(reply));
        if (c.mesh) {
            join();
            EXPECT_TRUE(VoiceRoomServiceTesting::capturing(*engine));
        } else {
            try {
                // Reaching the line after this join would mean that the mesh was used or a failure
                // was swallowed, so it is reported as a failure.
                join();
                ADD_FAILURE() << "joined";
            } catch (const AppError &e) {
                // Only the start of the message is compared, which is enough to tell that the join
                // failed at the media server's client.
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Serveur LiveKit injoignable")))
                    << e.message().toStdString();
            }
            // The microphone of the mesh path must not have been opened along the way.
            EXPECT_FALSE(VoiceRoomServiceTesting::capturing(*engine));
        }
        runSync(engine->leave());
    }
}

// Without a positive own id the engine cannot tell itself from the others, so the join must fail
// even though the site accepted it, and the room must be left again.
TEST_F(T, AJoinWithoutItsOwnMemberIdFailsAndLeavesTheRoom) {
    struct Case {
        const char *name;
        QJsonValue me;
    };
    const QList<Case> cases = {
        {"id 0", QJsonObject{{"user_id", 0}, {"display_name", "Camille"}}},
        {"no id", QJsonObject{{"display_name", "Camille"}}},
        {"a null id", QJsonObject{{"user_id", QJsonValue()}}},
        {"a negative id", QJsonObject{{"user_id", -4}}},
        {"no me", QJsonValue()},
        {"a me that is no map", "Camille"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each round, so that no error, id or room from the round before can
        // influence the result.
        engine = std::make_unique<VoiceRoomService>();
        site->clearRequests();
        // The poll's answer for the channel, which a leave without an own id drops whole.
        VoiceSidebarPresence::instance().replaceAll(
            {{kChannel, {VoicePeerEntry(QJsonObject{{"user_id", 2}})}}});
        site->scriptOnce("POST", channelPath("join"), SiteReply::json(joinReply(c.me)));
        EXPECT_APP_ERROR(join(), "Identifiant utilisateur manquant.");
        EXPECT_EQ(engine->error(), QStringLiteral("Identifiant utilisateur manquant."));
        EXPECT_FALSE(engine->joined());
        EXPECT_FALSE(engine->connecting());
        EXPECT_EQ(engine->channelId(), 0);
        // The site had let the member in before the reply turned out unusable, so a leave has to
        // follow or he would stay listed there.
        EXPECT_EQ(requestCount(channelPath("leave")), 1);
        // With no own id there is no single entry to take out, so the channel's whole list goes,
        // member 2 included.
        EXPECT_TRUE(VoiceSidebarPresence::instance().membersFor(kChannel).isEmpty());
        // The failure may come before an audio stack was even made; only if there is one is its
        // microphone looked at.
        EXPECT_TRUE(fakes.made.isEmpty() || !VoiceRoomServiceTesting::capturing(*engine));
    }

    // An id that an earlier room left behind does not stand in for the reply's own.
    engine = std::make_unique<VoiceRoomService>();
    join();
    runSync(engine->leave());
    // The id outlives the leave. That makes the next join a real check: it must fail although the
    // engine still remembers 1.
    EXPECT_EQ(engine->ownUserId(), 1);
    site->scriptOnce("POST", channelPath("join"), SiteReply::json(joinReply(QJsonValue())));
    EXPECT_APP_ERROR(join(), "Identifiant utilisateur manquant.");
    EXPECT_FALSE(engine->joined());
}

// A failed join's text has to stay readable: a leave afterwards does not wipe it, and only the
// start of the next join does.
TEST_F(T, AFailedJoinKeepsItsErrorUntilTheNextJoin) {
    site->scriptOnce("POST", channelPath("join"),
                     SiteReply::wpError(409, "zvr_room_full", QStringLiteral("Ce salon vocal est complet.")));
    QSignalSpy notified(engine.get(), &VoiceRoomService::changed);
    EXPECT_APP_ERROR(join(), "Ce salon vocal est complet.");
    EXPECT_EQ(engine->error(), QStringLiteral("Ce salon vocal est complet."));
    EXPECT_FALSE(engine->joined());
    EXPECT_FALSE(engine->connecting());
    // The failed room is left on the site, as every failed join is.
    EXPECT_EQ(requestCount(channelPath("leave")), 1);
    EXPECT_GE(notified.count(), 2);

    // This is an explicit leave of no room, made just to show that it keeps the error.
    runSync(engine->leave());
    EXPECT_EQ(engine->error(), QStringLiteral("Ce salon vocal est complet."));

    join();
    EXPECT_EQ(engine->error(), QString());
    EXPECT_TRUE(engine->joined());
}

TEST_F(T, AJoinThatHasNotCompletedInTimeFails) {
    VoiceSettings settings = VoiceSettings::current();
    // Long enough for the join's own steps on a loaded machine, shorter than the slow microphone.
    settings.joinTimeout = 1000ms;
    VoiceSettings::setCurrent(settings);

    struct Case {
        const char *name;
        std::function<void()> hold;
    };
    // The two cases stop the join at different depths: before the site has answered, and after the
    // answer, while the microphone takes 2000 ms against a limit of 1000 ms.
    const QList<Case> cases = {
        {"the site never answers the join",
         [this] {
             SiteReply hanging = SiteReply::json(QJsonObject());
             hanging.hang = true;
             site->scriptOnce("POST", channelPath("join"), hanging);
         }},
        {"the microphone is slow to open",
         [this] { fakes.script = [](FakeRtcStack &stack) { stack.captureDelayMs = 2000; }; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<VoiceRoomService>();
        site->clearRequests();
        c.hold();
        EXPECT_APP_ERROR(join(), "Connexion au salon vocal impossible (délai dépassé).");
        EXPECT_EQ(engine->error(), QStringLiteral("Connexion au salon vocal impossible (délai dépassé)."));
        EXPECT_FALSE(engine->joined());
        EXPECT_FALSE(engine->connecting());
        // The leave is sent in the first case too: without a reply the engine cannot know whether
        // the site let the member in.
        EXPECT_EQ(requestCount(channelPath("leave")), 1);
        // What was still on its way closes when it arrives: no microphone, no timers.
        spinFor(1500);
        // The join gave up after about 1000 ms and the slow microphone opens at about 2000 ms. The
        // 1500 ms just waited reach past that, so a late capture exists by now and must be
        // stopped.
        for (const QPointer<FakeRtcStack> &stack : std::as_const(fakes.made)) {
            // A stack that is already deleted counts as one without captures; decltype gives both
            // branches of the choice the same type.
            for (const QPointer<FakeRtcLocalStream> &capture :
                 stack ? stack->captures : decltype(stack->captures)())
                EXPECT_TRUE(!capture || capture->stopped());
        }
        EXPECT_FALSE(VoiceRoomServiceTesting::timersRunning(*engine));
        EXPECT_FALSE(engine->joined());
        fakes.script = nullptr;
    }
}

// Stops a join at each of four waits, abandons it there by leave or by dispose, then lets the wait
// end. The late result must change nothing: no heartbeat, no own entry in the sidebar, no open
// microphone or connection.
TEST_F(T, ALeaveOrDisposeAtEachWaitOfAJoinAbandonsIt) {
    enum class End { Leave, Dispose };
    // The site's reply the join waits for, let go once the join has been abandoned.
    std::shared_ptr<SiteHold> step;
    struct Case {
        const char *name;
        std::function<void()> hold;    ///< makes the join wait at one step
        std::function<bool()> waiting; ///< the join waits there
        int leavesAfter;               ///< leave requests once everything has arrived
        bool joinAnswered;             ///< the site let the member in before or after the leave
        bool capturesLate = false;     ///< the microphone arrives after the leave
    };
    // The first case expects two leaves: one when the join is abandoned, and another once the late
    // reply shows that the site let the member in. The microphone case waits for joined(), which
    // is true before the capture has opened.
    const QList<Case> cases = {
        {"the join request",
         [&] {
             site->scriptOnce("POST", channelPath("join"),
                              SiteReply::json(joinReply(camille())).heldBy(step));
         },
         [this] { return requestCount(channelPath("join")) == 1; }, 2, true},
        {"the microphone", [this] { fakes.script = [](FakeRtcStack &stack) { stack.captureDelayMs = 600; }; },
         [this] { return engine->joined(); }, 1, true, true},
        {"the offer's post",
         [&] {
             enterRoom(2);
             site->script("POST", channelPath("signal"),
                          SiteReply::json(QJsonObject{{"success", true}}).heldBy(step));
         },
         [this] { return requestCount(channelPath("signal")) >= 1; }, 1, true},
        {"the leave of the previous room",
         [&] {
             // Room 13 is joined for real and the log cleared, so that the held leave of 13 is
             // what the new join waits for.
             join(13);
             site->clearRequests();
             site->scriptOnce("POST", channelPath("leave", 13), SiteReply::json(QJsonObject()).heldBy(step));
         },
         [this] { return requestCount(channelPath("leave", 13)) == 1; }, 1, false},
    };
    for (const End end : {End::Leave, End::Dispose}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (end == End::Leave ? ", leave" : ", dispose"));
            // The dispose rounds destroy the engine, and a leave round must not hand its state on,
            // so each round makes its own.
            engine = std::make_unique<VoiceRoomService>();
            VoiceSidebarPresence::instance().clear();
            site->clearRequests();
            // Member 2, entered by the offer case, would otherwise remain and get offers in later
            // rounds.
            state().rooms.clear();
            // The new hold must exist before c.hold() runs: the cases take `step` by reference and
            // tie their replies to whatever it points to then.
            step = std::make_shared<SiteHold>();
            c.hold();
            // The task is kept without being awaited, so the join runs up to the held step and
            // stays there while the test goes on.
            QCoro::Task<> joining = engine->join(kChannel);
            ASSERT_TRUE(waitUntil(c.waiting));
            if (end == End::Leave) {
                // The leave has to finish while the join's step is still held; if it waited for
                // the join, this line would not return.
                runSync(engine->leave());
            } else {
                engine->dispose();
                // The engine is destroyed with its join still suspended. When the coroutine
                // resumes later, it must not touch the engine any more.
                engine.reset();
            }
            step->release();
            // The abandoned join completes without failure and without effect.
            runSync(std::move(joining));
            // What the held step brings once it ends: the late leave of the first case, the
            // microphone of the second.
            waitUntil([&] {
                // The result of this wait is not checked here. If the time runs out, the counts
                // below report what is missing.
                if (c.leavesAfter == 2)
                    return requestCount(channelPath("leave")) == 2;
                // For the microphone case a capture has to exist first, otherwise the check that
                // every capture is stopped would pass on an empty list.
                return !c.capturesLate || std::any_of(fakes.made.cbegin(), fakes.made.cend(),
                                                      [](const QPointer<FakeRtcStack> &stack) {
                                                          return stack && !stack->captures.isEmpty();
                                                      });
            });
            // Some extra time, so that a leave or heartbeat too many would show up in the counts.
            spinFor(150);
            EXPECT_EQ(requestCount(channelPath("join")), c.joinAnswered ? 1 : 0);
            // In the last case the join request was never sent, so no leave of this channel is due
            // either and `leavesAfter` plays no part.
            EXPECT_EQ(requestCount(channelPath("leave")), c.joinAnswered ? c.leavesAfter : 0);
            EXPECT_EQ(requestCount(channelPath("heartbeat")), 0);
            // Others may still be listed for the channel; only the own id 1 must not come back
            // through the late result.
            for (const VoicePeerEntry &entry : VoiceSidebarPresence::instance().membersFor(kChannel))
                EXPECT_NE(entry.userId(), 1);
            for (const QPointer<FakeRtcStack> &stack : std::as_const(fakes.made)) {
                if (!stack)
                    continue;
                for (const QPointer<FakeRtcLocalStream> &capture : stack->captures)
                    EXPECT_TRUE(!capture || capture->stopped());
                for (const QPointer<FakeRtcPeerConnection> &connection : stack->connections)
                    EXPECT_TRUE(!connection || connection->isClosed());
            }
            if (engine) {
                EXPECT_FALSE(engine->joined());
                EXPECT_FALSE(engine->connecting());
                EXPECT_FALSE(VoiceRoomServiceTesting::timersRunning(*engine));
                EXPECT_TRUE(engine->peers().isEmpty());
            }
            fakes.script = nullptr;
            // The script for the offer's post is a lasting one and would go on holding the signals
            // of the next rounds.
            site->clearScripts();
        }
    }
}

TEST_F(T, MuteInARoomTellsTheSiteAtOnce) {
    // Before a join the flag only travels with the join.
    runSync(engine->setMuted(true));
    EXPECT_TRUE(site->requests().isEmpty());
    join();
    // The flag set before the join is its whole request body, so the site knows the member as
    // muted from the start.
    EXPECT_EQ(bodiesTo(channelPath("join")).value(0), (QJsonObject{{"muted", true}}));
    EXPECT_TRUE(engine->muted());  // the reply's own `muted`
    EXPECT_FALSE(connectionTo(2)); // nobody else here
    runSync(engine->setMuted(false));
    EXPECT_FALSE(engine->muted());

    VoiceRoomServiceTesting::setLocalLevel(*engine, 0.5);
    spinFor(30);
    site->clearRequests();
    // With a level of 0.5 set before, muting must bring both the own level and the reported one to
    // 0 at once instead of at the next regular heartbeat.
    runSync(engine->setMuted(true));
    EXPECT_EQ(engine->audioLevelFor(1), 0.0);
    const QList<SiteRequest> sent = site->requestsTo(channelPath("heartbeat"));
    ASSERT_EQ(sent.size(), 1);
    // The raw bytes are compared, so the order of the keys and the plain 0 for the level are fixed
    // as well.
    EXPECT_EQ(sent.first().body, QByteArray(R"({"muted":true,"speaking":false,"audio_level":0})"));
    heartbeat();
    EXPECT_TRUE(entryOf(1).muted());
    EXPECT_FALSE(entryOf(1).speaking());
    EXPECT_EQ(entryOf(1).audioLevel(), 0);
}

// The member list comes from the heartbeat's reply, with one exception: the own entry is rewritten
// from what the engine itself reported, and added if the site left it out.
TEST_F(T, HeartbeatRepliesSetTheMemberList) {
    join();
    VoiceRoomServiceTesting::setLocalLevel(*engine, 0.37);
    const QList<VoicePeerEntry> before = engine->peers();

    struct Case {
        const char *name;
        QByteArray reply;
        QList<qint64> ids; ///< empty: the list stays as it was
    };
    // The order matters: the two replies that change nothing come first, because they are compared
    // with the list from before the loop. After them, the text "x" is dropped and a missing own
    // entry goes to the end, giving 2, 1.
    const QList<Case> cases = {
        {"no peers", R"({"success":true})", {}},
        {"peers that are no list", R"({"peers":{"user_id":2}})", {}},
        {"without the local member", R"({"peers":[{"user_id":2,"display_name":"Lucas"},"x"]})", {2, 1}},
        {"with the local member",
         R"({"peers":[{"user_id":1,"muted":true,"speaking":false},{"user_id":2}]})",
         {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site->scriptOnce("POST", channelPath("heartbeat"), SiteReply::rawJson(c.reply));
        heartbeat();
        if (c.ids.isEmpty()) {
            EXPECT_EQ(engine->peers(), before);
            continue;
        }
        EXPECT_EQ(peerIds(), c.ids);
        // The own entry carries what this heartbeat reported, whatever the site says.
        const VoicePeerEntry own = entryOf(1);
        EXPECT_TRUE(own.isSelf());
        // The last reply calls the member muted and silent. The entry must still show what was
        // sent: unmuted, speaking, and 37 for the local level of 0.37.
        EXPECT_FALSE(own.muted());
        EXPECT_TRUE(own.speaking());
        EXPECT_EQ(own.audioLevel(), 37);
        EXPECT_EQ(VoiceSidebarPresence::instance().membersFor(kChannel), engine->peers());
    }
    EXPECT_EQ(bodiesTo(channelPath("heartbeat")).last(),
              (QJsonObject{{"muted", false}, {"speaking", true}, {"audio_level", 37}}));
}

// The level store is fed by the site's reports, scaled from 0 to 100 down to 0 to 1. Whether a
// report is taken depends on the level already stored, which the three rounds of reports show in
// turn.
TEST_F(T, TheSitesLevelsMergeIntoTheLevelStore) {
    join();
    auto report = [this](const QJsonArray &peers) {
        site->scriptOnce("POST", channelPath("heartbeat"), SiteReply::json(QJsonObject{{"peers", peers}}));
        heartbeat();
    };
    report({QJsonObject{{"user_id", 5}, {"audio_level", 30}},
            QJsonObject{{"user_id", 6}, {"audio_level", 1.5}}, QJsonObject{{"user_id", 7}}});
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(5), 0.3);
    // A fraction is scaled like any other number: 1.5 becomes 0.015. That is close enough to
    // silence for the next round's 0 to replace it.
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(6), 0.015);
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(7), 0.0);
    // A lower report does not replace a clear level; a level near silence takes any report.
    report({QJsonObject{{"user_id", 5}, {"audio_level", 10}}, QJsonObject{{"user_id", 6}, {"audio_level", 0}},
            QJsonObject{{"user_id", 7}, {"audio_level", 50}}});
    // The report of 10 would be 0.1, below the stored 0.3, and is ignored. The 50 further down is
    // 0.5 and replaces it.
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(5), 0.3);
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(6), 0.0);
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(7), 0.5);
    report({QJsonObject{{"user_id", 5}, {"audio_level", 50}}});
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(5), 0.5);
    // A member never reported reads as silent.
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(99), 0.0);
}

TEST_F(T, TheBackgroundStopsTheTicksAndTheForegroundSendsAHeartbeat) {
    // Polls come every 40 ms, while the heartbeat's period of an hour keeps its timer out of the
    // test. The heartbeat seen after the return must therefore come from the return itself.
    usePeriods(40ms, 1h);
    join();
    EXPECT_TRUE(waitUntil([&] { return requestCount(channelPath("signals")) >= 2; }));
    AppActivity::instance().setForeground(false);
    // A poll already on its way may still arrive; nothing starts after it.
    EXPECT_TRUE(waitUntil([&] { return !VoiceRoomServiceTesting::ticking(*engine); }));
    // The log is cleared only once no tick is under way, so the 300 ms that follow, more than
    // seven poll periods, must stay free of requests.
    site->clearRequests();
    spinFor(300);
    EXPECT_TRUE(site->requests().isEmpty());

    AppActivity::instance().setForeground(true);
    EXPECT_TRUE(waitUntil([&] { return requestCount(channelPath("heartbeat")) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return requestCount(channelPath("signals")) >= 1; }));
}

// A plain leave notifies once, after the site has replied; leave(true) does the same work
// silently. Both hold with and without a room.
TEST_F(T, OnlyALeaveWithoutTheFlagNotifiesAndOnlyAtItsEnd) {
    QSignalSpy notified(engine.get(), &VoiceRoomService::changed);
    runSync(engine->leave(true));
    EXPECT_EQ(notified.count(), 0);
    runSync(engine->leave());
    // Without a room the plain leave still notifies, yet sends nothing to the site.
    EXPECT_EQ(notified.count(), 1);
    EXPECT_TRUE(site->requests().isEmpty());

    join();
    auto leave = std::make_shared<SiteHold>();
    site->scriptOnce("POST", channelPath("leave"), SiteReply::json(QJsonObject()).heldBy(leave));
    notified.clear();
    QCoro::Task<> leaving = engine->leave();
    spinFor(80);
    // The leave is still held at the site, so listeners must not have heard of it yet. They get a
    // single notification, when everything is done.
    EXPECT_EQ(notified.count(), 0);
    leave->release();
    runSync(std::move(leaving));
    EXPECT_EQ(notified.count(), 1);
    EXPECT_FALSE(engine->joined());
    EXPECT_TRUE(engine->peers().isEmpty());
    EXPECT_TRUE(VoiceSidebarPresence::instance().membersFor(kChannel).isEmpty());
    EXPECT_FALSE(VoiceSidebarPresence::instance().ownChannelId());

    join();
    notified.clear();
    runSync(engine->leave(true));
    EXPECT_EQ(notified.count(), 0);
    EXPECT_FALSE(engine->joined());
}

// The sidebar shows channels only. A call goes through join, heartbeat, poll and leave here, and
// none of these steps may make the sidebar report a change.
TEST_F(T, ACallRoomIsNeverPublished) {
    state().calls.append(MessengerSiteState::Call{77, 1, 2, "active", QDateTime::currentMSecsSinceEpoch()});
    // In the site's store a call's room is kept under "call:" and its id, and the offer is looked
    // up by the same key below.
    enterRoom(2, QStringLiteral("call:77"));
    QSignalSpy sidebar(&VoiceSidebarPresence::instance(), &VoiceSidebarPresence::changed);
    runSync(engine->joinDmCall(77));
    EXPECT_TRUE(engine->joined());
    EXPECT_EQ(engine->dmCallId(), 77);
    EXPECT_EQ(engine->channelId(), 0);
    EXPECT_EQ(signalsFor(2, "offer", QStringLiteral("call:77")).size(), 1);
    heartbeat();
    poll();
    runSync(engine->leave());
    EXPECT_EQ(requestCount(callPath(77, "leave")), 1);
    EXPECT_EQ(sidebar.count(), 0);
}

// A reply whose `voice` is no map fails the join, with one text for calls and another for
// channels. The call's room is left even so, as the site had accepted the join.
TEST_F(T, ACallJoinReplyWithoutVoiceFailsWithTheCallsText) {
    state().calls.append(MessengerSiteState::Call{78, 1, 2, "active", QDateTime::currentMSecsSinceEpoch()});
    site->scriptOnce("POST", callPath(78, "join"), SiteReply::json(QJsonObject{{"success", true}}));
    EXPECT_APP_ERROR(runSync(engine->joinDmCall(78)), "Réponse appel vocal invalide.");
    EXPECT_EQ(requestCount(callPath(78, "leave")), 1);
    site->scriptOnce("POST", channelPath("join"), SiteReply::json(QJsonObject{{"voice", "x"}}));
    EXPECT_APP_ERROR(join(), "Réponse vocal invalide.");
}

} // namespace
