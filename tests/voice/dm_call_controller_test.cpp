/*
 * Drives the shared DmCallController against a scripted fake site and checks the call it holds,
 * its error text, its requests and its audio. The base fixture covers starting, polling and ending
 * calls. Two fixtures derive from it: one installs a fake room and ringtone that report into a
 * FakeCallAudio, the other runs VoiceRoomCallMedia over fake RTC stacks. Since the controller is a
 * singleton, tests reset it between cases, and media factories are installed in SetUp and removed
 * in TearDown. Timed checks use waitUntil for what must happen and spinFor for what must not.
 */
#include "messenger/private_messages_fixture.h"
#include "support/fake_rtc_stack.h"
#include "utils/app_error.h"
#include "voice/dm_call_controller.h"
#include "voice/dm_call_fakes.h"
#include "voice/engine/voice_room_service_testing.h"
#include "voice/voice_room_call_media.h"

#include <QSignalSpy>

namespace {

class DmCallControllerTest : public PrivateMessagesTest {
protected:
    // One instance serves the whole process, so state left by a test or a loop round stays visible
    // until DmCallControllerTesting::reset.
    DmCallController &controller = DmCallController::instance();

    // Gives an empty string when there is no call, so a lost call fails the comparison and does
    // not dereference an empty optional.
    std::string label(qint64 myUserId) const {
        return controller.call() ? controller.call()->peerLabel(myUserId).toStdString() : "";
    }
    /// Ends every call on the site, as if both members had hung up long ago.
    void endSiteCalls() {
        // Edits the site's records in place without telling the controller, which learns of it
        // only through a later request.
        for (MessengerSiteState::Call &call : messenger().calls)
            call.status = QStringLiteral("ended");
    }
};

TEST_F(DmCallControllerTest, StartRecordsTheCallWithTheCalleeAsThePageKnowsHim) {
    QSignalSpy changed(&controller, &DmCallController::changed);
    runSync(
        controller.startCall(2, QStringLiteral("Lucas"), QStringLiteral("https://cdn.example/lucas.png")));
    ASSERT_TRUE(controller.call().has_value());
    EXPECT_EQ(controller.status(), "ringing");
    // The caller is the signed-in member, id 1; the name and picture passed by the page are kept
    // apart as the local peer fields.
    EXPECT_EQ(controller.call()->callerId(), 1);
    EXPECT_EQ(controller.call()->localPeerName(), "Lucas");
    EXPECT_EQ(controller.call()->localPeerAvatar(), "https://cdn.example/lucas.png");
    EXPECT_FALSE(controller.busy());
    EXPECT_TRUE(controller.error().isEmpty());
    EXPECT_GE(changed.count(), 2); // busy, then the call and not busy
}

TEST_F(DmCallControllerTest, ASecondStartOnlySaysACallIsUnderWay) {
    // Once while the first start waits for the site, once while its call exists.
    site->scriptOnce(
        "POST", calls(),
        SiteReply::json(
            QJsonObject{{"success", true},
                        {"call", QJsonObject{{"id", 900}, {"status", "ringing"}, {"caller_id", 1}}}},
            201)
            .withDelay(300));
    bool firstDone = false;
    // The closure needs a name: the coroutine reads its captures through it after resuming, and a
    // temporary lambda would be gone when the delayed reply arrives.
    auto first = [&]() -> QCoro::Task<> {
        co_await controller.startCall(2, QStringLiteral("Lucas"), QString());
        firstDone = true;
    };
    auto running = first();
    // A QCoro task runs at once up to its first suspension, so busy is already set here without a
    // turn of the event loop.
    ASSERT_TRUE(controller.busy());
    QSignalSpy changed(&controller, &DmCallController::changed);
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    EXPECT_EQ(controller.error(), "Un appel est déjà en cours.");
    // Just one notification, for the error text: the refused start does not go through busy and
    // back as an accepted one does.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_EQ(controller.call()->id(), 900);

    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    EXPECT_EQ(controller.error(), "Un appel est déjà en cours.");
    // Three starts, one POST: both refusals are decided locally, and the call from the first
    // reply, id 900, is still the one held.
    EXPECT_EQ(requestCount(calls()), 1);
    EXPECT_EQ(controller.call()->id(), 900);
}

TEST_F(DmCallControllerTest, AFailedStartKeepsItsTextAsTheErrorAndReachesTheCaller) {
    struct Case {
        const char *name;
        SiteReply reply;
        QString thrown;
    };
    // The first case is a successful reply whose "call" is a string, so the controller supplies
    // its own text; in the second the site's message is passed on unchanged.
    const QList<Case> cases = {
        {"reply without a call", SiteReply::json(QJsonObject{{"success", true}, {"call", "non"}}),
         "Réponse appel invalide."},
        {"site refusal", SiteReply::wpError(409, "zvr_busy", "Lucas est déjà en ligne avec quelqu’un."),
         "Lucas est déjà en ligne avec quelqu’un."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the error left by one case could satisfy the check of the next.
        DmCallControllerTesting::reset(kPoll);
        site->scriptOnce("POST", calls(), c.reply);
        EXPECT_APP_ERROR(runSync(controller.startCall(2, QStringLiteral("Lucas"), QString())), c.thrown);
        EXPECT_EQ(controller.error(), c.thrown);
        EXPECT_FALSE(controller.call().has_value());
        EXPECT_FALSE(controller.busy());
    }
    // The next start clears the error.
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    EXPECT_TRUE(controller.error().isEmpty());
    EXPECT_TRUE(controller.hasCall());
}

TEST_F(DmCallControllerTest, ThePollFindsIncomingCallsOnlyInTheForegroundAndNeverStops) {
    // Several ringing calls: the first is taken.
    siteCall(2, 1);
    // The second ringing call stays on the site while the first is followed; it is what the poll
    // must pick up at the end.
    siteCall(3, 1);
    controller.ensurePolling();
    ASSERT_TRUE(waitUntil([&] { return controller.hasCall(); }));
    EXPECT_EQ(requestCount(calls("/incoming")), 1);
    EXPECT_EQ(controller.status(), "ringing");
    EXPECT_EQ(label(1), "Lucas Moreau");
    const qint64 first = controller.call()->id();
    EXPECT_EQ(first, messenger().calls.first().id);

    // In the background the ticks send nothing.
    AppActivity::instance().setForeground(false);
    // Waiting one interval before clearing the log lets a request already under way finish, so it
    // is not counted as sent in the background.
    spinFor(int(kPoll.count()));
    site->clearRequests();
    spinFor(int(kPoll.count() * 5));
    EXPECT_TRUE(site->requests().isEmpty());

    // A second ensurePolling refreshes at once, whatever the flag, without a second timer.
    controller.ensurePolling();
    // With a call in hand the refresh reads that call by its id and does not ask for the incoming
    // list.
    ASSERT_TRUE(waitUntil([&] { return requestCount(calls(QStringLiteral("/%1").arg(first))) == 1; }));
    // Four more intervals leave the count at 1: the explicit refresh was a single exception and
    // the ticks stay silent in the background.
    spinFor(int(kPoll.count() * 4));
    EXPECT_EQ(requestCount(calls(QStringLiteral("/%1").arg(first))), 1);

    // Back in the foreground the current call is followed; once the caller hangs up it is gone.
    AppActivity::instance().setForeground(true);
    callOnSite(first)->status = QStringLiteral("cancelled");
    // A different id is accepted too, because the poll may already have taken the other call
    // between two evaluations of this condition.
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall() || controller.call()->id() != first; }));
    // The next poll then takes the other ringing call.
    ASSERT_TRUE(waitUntil([&] { return controller.hasCall(); }));
    EXPECT_NE(controller.call()->id(), first);
}

TEST_F(DmCallControllerTest, TicksPileNoRequestOnARefreshThatWaitsForTheSite) {
    siteCall(2, 1);
    // Shared between the test and the scripted reply, which stays unanswered until release is
    // called.
    const auto hold = std::make_shared<SiteHold>();
    site->scriptOnce("GET", calls("/incoming"),
                     SiteReply::json(QJsonObject{{"calls", QJsonArray{}}}).heldBy(hold));
    site->scriptOnce("GET", calls("/active"), SiteReply::json(QJsonObject{{"call", QJsonValue()}}));
    controller.ensurePolling();
    ASSERT_TRUE(waitUntil([&] { return requestCount(calls("/incoming")) == 1; }));
    spinFor(int(kPoll.count() * 5));
    EXPECT_EQ(requestCount(calls("/incoming")), 1);
    // The active lookup follows the incoming one within the same refresh, so it is not sent while
    // the first reply is held.
    EXPECT_EQ(requestCount(calls("/active")), 0);

    // Once the slow answers (no call) are in, the ticks ask again and find the ringing call.
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return controller.hasCall(); }));
    // Exactly one: the first refresh went on to the active lookup after an empty list, while the
    // later one found the ringing call in the list and stopped there.
    EXPECT_EQ(requestCount(calls("/active")), 1);
    EXPECT_GE(requestCount(calls("/incoming")), 2);
}

TEST_F(DmCallControllerTest, WithoutALoginTheTicksAskTheSiteNothing) {
    controller.ensurePolling();
    ASSERT_TRUE(waitUntil([&] { return requestCount(calls("/incoming")) == 1; }));
    // Drops the login while the poll timer keeps running; the interval spent before clearing the
    // log again absorbs a request already sent.
    WpApiServiceTesting::resetJar();
    spinFor(int(kPoll.count()));
    site->clearRequests();
    spinFor(int(kPoll.count() * 5));
    EXPECT_TRUE(site->requests().isEmpty());

    // Signed in again, the next tick looks for calls.
    signIn(1);
    // No ensurePolling is needed here: the timer outlived the lost login and its next tick sends
    // the request.
    EXPECT_TRUE(waitUntil([&] { return requestCount(calls("/incoming")) >= 1; }));
}

TEST_F(DmCallControllerTest, TheSitesRecordReplacesTheStartedOneAndEndStatusesClearIt) {
    // A start reply without the callee's name: the name the page gave stands until the first refresh.
    const qint64 id = siteCall(1, 2);
    site->scriptOnce("POST", calls(),
                     SiteReply::json(QJsonObject{{"call", QJsonObject{{"id", id},
                                                                      {"status", "ringing"},
                                                                      {"caller_id", 1},
                                                                      {"callee", QJsonObject{}}}}},
                                     201));
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    EXPECT_EQ(label(1), "Lucas");
    callOnSite(id)->status = QStringLiteral("active");
    runSync(controller.refreshIncoming());
    EXPECT_EQ(controller.status(), "active");
    EXPECT_EQ(label(1), "Lucas Moreau");
    // The refresh replaces the whole record and does not merge it, so the name given by the page
    // goes away once the site supplies one.
    EXPECT_TRUE(controller.call()->localPeerName().isEmpty());

    // Another status is kept as it is; the poll then looks for incoming calls instead.
    callOnSite(id)->status = QStringLiteral("on_hold");
    runSync(controller.refreshIncoming());
    EXPECT_EQ(controller.status(), "on_hold");
    site->clearRequests();
    // The first refresh read the call by id and stored "on_hold". This one sees a status that is
    // neither ringing nor active, looks for incoming calls, finds none and leaves the record
    // alone.
    runSync(controller.refreshIncoming());
    EXPECT_EQ(requestCount(calls("/incoming")), 1);
    EXPECT_EQ(controller.status(), "on_hold");

    for (const char *ended : {"ended", "declined", "missed", "cancelled"}) {
        SCOPED_TRACE(ended);
        // Ends the calls of earlier rounds so that a refresh cannot find them, then empties the
        // controller so that each status starts from a fresh outgoing call.
        endSiteCalls();
        DmCallControllerTesting::reset(kPoll);
        runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
        ASSERT_TRUE(controller.hasCall());
        callOnSite(controller.call()->id())->status = QString::fromLatin1(ended);
        runSync(controller.refreshIncoming());
        EXPECT_FALSE(controller.hasCall());
    }
}

TEST_F(DmCallControllerTest, DeclineAndHangUpReachTheSiteAndForgetTheCall) {
    // Nothing to decline: no request.
    controller.decline();
    // The absence of a request cannot be waited for, so the event loop runs briefly to let one
    // show up.
    spinFor(50);
    EXPECT_TRUE(site->requests().isEmpty());

    const qint64 incoming = siteCall(2, 1);
    runSync(controller.refreshIncoming());
    ASSERT_TRUE(controller.hasCall());
    controller.decline();
    // decline returns before the site has answered, so its effect has to be waited for; the same
    // goes for hangup below.
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    EXPECT_EQ(requestCount(calls(QStringLiteral("/%1/decline").arg(incoming))), 1);
    EXPECT_EQ(callOnSite(incoming)->status, "declined");

    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    const qint64 outgoing = controller.call()->id();
    // A failed hang-up still ends the call here.
    site->scriptOnce("POST", calls(QStringLiteral("/%1/hangup").arg(outgoing)),
                     SiteReply::wpError(500, "zvr_error", "Erreur interne."));
    controller.hangup();
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    EXPECT_EQ(requestCount(calls(QStringLiteral("/%1/hangup").arg(outgoing))), 1);
}

TEST_F(DmCallControllerTest, AReplyOnItsWayDuringAHangUpDoesNotBringTheCallBack) {
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    const qint64 id = controller.call()->id();
    const QString path = calls(QStringLiteral("/%1").arg(id));
    auto reply = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path,
        SiteReply::json(
            QJsonObject{{"call", QJsonObject{{"id", id}, {"status", "ringing"}, {"caller_id", 1}}}})
            .heldBy(reply));
    // Runs up to the held GET and suspends there; the task is kept so that the test can finish it
    // after the hang-up.
    auto refresh = controller.refreshIncoming();
    spinFor(50);
    controller.hangup();
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    reply->release();
    // Running the refresh to its end guarantees that the late "ringing" reply has been handled
    // before the final check.
    runSync(std::move(refresh));
    EXPECT_EQ(requestCount(path), 1);
    EXPECT_FALSE(controller.hasCall());
}

// ---- The call's audio and ringtone, over a fake room and player ----

class DmCallAudioTest : public DmCallControllerTest {
protected:
    // Interval of the status watch given to reset; the waits below are multiples of it, so it can
    // be changed in one place.
    static constexpr std::chrono::milliseconds kWatch{80};

    void SetUp() override {
        DmCallControllerTest::SetUp();
        DmCallControllerTesting::reset(kPoll, kWatch);
        // The room made here reports into the fixture's audio member, which lets tests observe it
        // without holding a pointer to it.
        DmCallController::setMediaFactory(
            [this](const WpApiService &) { return std::make_unique<FakeDmCallMedia>(audio); });
        LoopingSound::setFactory([this] { return std::make_unique<FakeLoopingSound>(audio); });
    }
    void TearDown() override {
        DmCallControllerTesting::reset();
        // Both factories capture this, so they are removed before the fixture is destroyed;
        // otherwise a later test could build its room or player over a dead audio member.
        DmCallController::setMediaFactory({});
        LoopingSound::setFactory({});
        DmCallControllerTest::TearDown();
    }
    /// An incoming call from lucas, found by one refresh.
    qint64 ringIn() {
        const qint64 id = siteCall(2, 1);
        runSync(controller.refreshIncoming());
        return id;
    }
    // The cast is unchecked and holds only because SetUp installed a factory that makes
    // FakeDmCallMedia; the result is null while there is no room.
    FakeDmCallMedia *room() const { return static_cast<FakeDmCallMedia *>(controller.voice()); }

    // Shared by the fake room and the fake player. Tests read what happened from it (joins,
    // micOpen, ringing) and set joinDelayMs or joinFailure to steer the next join.
    FakeCallAudio audio;
};

TEST_F(DmCallAudioTest, AnsweringRingsUntilTheAnswerThenJoinsTheCallsRoomOnce) {
    // Nothing to answer: no request.
    runSync(controller.answerCall());
    EXPECT_TRUE(site->requests().isEmpty());

    const qint64 id = ringIn();
    EXPECT_TRUE(audio.ringing);
    EXPECT_EQ(audio.ringtone, ":/assets/sounds/call_ringtone.wav");
    EXPECT_DOUBLE_EQ(audio.volume, 0.85);
    EXPECT_TRUE(DmCallControllerTesting::statusWatchRunning());

    // The delay opens a window in which the record is already active but the room is still
    // joining; the check that the answer has not finished depends on it.
    audio.joinDelayMs = 150;
    bool answered = false;
    auto answering = [&]() -> QCoro::Task<> {
        co_await controller.answerCall();
        answered = true;
    };
    auto running = answering();
    EXPECT_TRUE(controller.busy());
    ASSERT_TRUE(waitUntil([&] { return controller.status() == QLatin1String("active"); }));
    EXPECT_FALSE(audio.ringing);
    // The answer waits for the room, which the active record set up.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(audio.micOpen);
    EXPECT_FALSE(controller.busy());
    // Comparing the whole list checks both the room's id and that there was a single join.
    EXPECT_EQ(audio.joins, QList<qint64>{id});

    // Later "active" records (watch, poll) make no second join.
    spinFor(int(kWatch.count() * 4));
    runSync(controller.refreshIncoming());
    EXPECT_EQ(audio.joins, QList<qint64>{id});
    EXPECT_EQ(audio.roomsMade, 1);
    EXPECT_EQ(audio.ringtoneStarts, 1);
}

TEST_F(DmCallAudioTest, TheWatchPilesNoRequestOnAReadThatWaitsForTheSite) {
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    const qint64 id = controller.call()->id();
    const QString call = calls(QStringLiteral("/%1").arg(id));
    const auto hold = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", call,
        SiteReply::json(
            QJsonObject{{"call", QJsonObject{{"id", id}, {"status", "ringing"}, {"caller_id", 1}}}})
            .heldBy(hold));
    // The test asks for no refresh itself, so this read comes from the controller's own timer.
    ASSERT_TRUE(waitUntil([&] { return requestCount(call) == 1; }));
    spinFor(int(kWatch.count() * 5));
    EXPECT_EQ(requestCount(call), 1);

    hold->release();
    // A second read shows that the watch was only waiting for the reply and resumes once it is in.
    EXPECT_TRUE(waitUntil([&] { return requestCount(call) >= 2; }));
    EXPECT_EQ(controller.status(), "ringing");
}

TEST_F(DmCallAudioTest, TheCallerRingsUntilTheWatchSeesTheAnswerAndAnEndStatusLeavesTheRoom) {
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    const qint64 id = controller.call()->id();
    EXPECT_TRUE(audio.ringing); // the caller hears the same ringtone
    EXPECT_TRUE(DmCallControllerTesting::statusWatchRunning());

    // lucas answers on his side: the watch brings the active record.
    callOnSite(id)->status = QStringLiteral("active");
    // Nothing is called on the controller here: the active record alone must stop the ringtone and
    // open the room.
    ASSERT_TRUE(waitUntil([&] { return audio.micOpen; }));
    EXPECT_FALSE(audio.ringing);
    EXPECT_EQ(controller.status(), "active");
    EXPECT_TRUE(DmCallControllerTesting::statusWatchRunning()); // it goes on while the call lasts

    callOnSite(id)->status = QStringLiteral("ended");
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    EXPECT_FALSE(DmCallControllerTesting::statusWatchRunning());
    // Waited for separately because the call is cleared without waiting for the room to finish
    // leaving.
    ASSERT_TRUE(waitUntil([&] { return audio.disposed == 1; }));
    EXPECT_EQ(audio.leaves, 1);
    EXPECT_FALSE(audio.micOpen);
    EXPECT_EQ(controller.voice(), nullptr);
}

TEST_F(DmCallAudioTest, TheRefreshFindsTheMembersActiveCallAndJoinsIt) {
    // An active call is not among the ringing ones, so the refresh gets past the incoming list and
    // finds it through the active lookup.
    const qint64 id = siteCall(2, 1, "active");
    runSync(controller.refreshIncoming());
    EXPECT_EQ(requestCount(calls("/active")), 1);
    EXPECT_EQ(controller.status(), "active");
    ASSERT_TRUE(waitUntil([&] { return audio.micOpen; }));
    EXPECT_EQ(audio.joins, QList<qint64>{id});
    EXPECT_FALSE(audio.ringing);
}

TEST_F(DmCallAudioTest, InTheBackgroundTheRingtoneAndTheWatchAreSilent) {
    const qint64 id = ringIn();
    ASSERT_TRUE(audio.ringing);
    AppActivity::instance().setForeground(false);
    // Checked without waiting: the ringtone must stop in the same step as the move to the
    // background.
    EXPECT_FALSE(audio.ringing);
    // One interval lets a watch request already sent finish before the log is cleared; the next
    // five must then add nothing.
    spinFor(int(kWatch.count()));
    site->clearRequests();
    spinFor(int(kWatch.count() * 5));
    EXPECT_TRUE(site->requests().isEmpty());

    // Back in the foreground the call still rings: so does the ringtone, and the watch goes on.
    AppActivity::instance().setForeground(true);
    EXPECT_TRUE(audio.ringing);
    // One start when the call came in and a second on return to the foreground.
    EXPECT_EQ(audio.ringtoneStarts, 2);
    ASSERT_TRUE(waitUntil([&] { return requestCount(calls(QStringLiteral("/%1").arg(id))) >= 1; }));
}

TEST_F(DmCallAudioTest, HangingUpWithoutAUsableIdStillEndsEverythingHere) {
    // The reply has no id, so the call exists locally but cannot be addressed on the site.
    site->scriptOnce(
        "POST", calls(),
        SiteReply::json(QJsonObject{{"call", QJsonObject{{"status", "ringing"}, {"caller_id", 1}}}}, 201));
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    ASSERT_TRUE(controller.hasCall());
    ASSERT_TRUE(audio.ringing);
    site->clearRequests();
    controller.decline(); // no usable id: nothing at all
    spinFor(50);
    EXPECT_TRUE(controller.hasCall());
    controller.hangup();
    // With no request possible, the hang-up must still clear the call, the ringtone and the watch;
    // the checks below also rule out a POST to id 0.
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    EXPECT_FALSE(audio.ringing);
    EXPECT_FALSE(DmCallControllerTesting::statusWatchRunning());
    EXPECT_TRUE(site->requestsTo(calls("/0/hangup")).isEmpty());
    EXPECT_EQ(requestCount(calls("/incoming")), 0);
}

TEST_F(DmCallAudioTest, MuteFollowsTheRoomAndTheRoomsOtherNotificationsLeaveThePagesAlone) {
    // Before the room exists the microphone button does nothing.
    controller.toggleMute();
    EXPECT_FALSE(controller.muted());

    siteCall(2, 1, "active");
    runSync(controller.refreshIncoming());
    ASSERT_TRUE(waitUntil([&] { return audio.micOpen; }));
    // The spies are created after the join, so their counts leave out the notifications that
    // setting up the room caused.
    QSignalSpy callChanged(&controller, &DmCallController::callChanged);
    QSignalSpy mutedChanged(&controller, &DmCallController::mutedChanged);
    QSignalSpy voiceChanged(&controller, &DmCallController::voiceChanged);

    // A room notification without a change of mute must be passed on as voiceChanged only;
    // mutedChanged is kept for real changes, one for each toggle below.
    room()->notify();
    EXPECT_EQ(voiceChanged.count(), 1);
    EXPECT_EQ(mutedChanged.count(), 0);

    controller.toggleMute();
    ASSERT_TRUE(waitUntil([&] { return controller.muted(); }));
    EXPECT_EQ(mutedChanged.count(), 1);
    controller.toggleMute();
    ASSERT_TRUE(waitUntil([&] { return !controller.muted(); }));
    EXPECT_EQ(mutedChanged.count(), 2);
    // Muting must not look like a change of the call itself to the pages.
    EXPECT_EQ(callChanged.count(), 0);
}

TEST_F(DmCallAudioTest, AFailedJoinKeepsTheCallWithItsErrorAndHangingUpStaysPossible) {
    // Makes the fake room's join fail with this text, which must then appear unchanged as the
    // controller's error.
    audio.joinFailure = QStringLiteral("Connexion au salon vocal impossible.");
    const qint64 id = ringIn();
    runSync(controller.answerCall()); // the room's failure does not reach the caller
    EXPECT_EQ(controller.error(), "Connexion au salon vocal impossible.");
    EXPECT_EQ(controller.status(), "active");
    EXPECT_FALSE(controller.busy());
    EXPECT_FALSE(audio.micOpen);
    // During these 240 ms the watch can read the same active record again; it must not be taken as
    // a reason to retry the join.
    spinFor(int(kWatch.count() * 3));
    EXPECT_EQ(audio.joins.size(), 1); // no new attempt by itself

    controller.hangup();
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    EXPECT_EQ(requestCount(calls(QStringLiteral("/%1/hangup").arg(id))), 1);
    // The error outlives the call until the next start or answer.
    EXPECT_FALSE(controller.error().isEmpty());
}

TEST_F(DmCallAudioTest, RepliesOnTheirWayWhenTheCallEndsAreDropped) {
    struct Case {
        const char *name;
        const char *method;
        const char *tail; ///< %1: the call id
    };
    const QList<Case> cases = {
        {"status watch", "GET", "/%1"},
        {"answer", "POST", "/%1/answer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DmCallControllerTesting::reset(kPoll, kWatch);
        // Overwritten in place because the factories pass on this very member; it clears the joins
        // and flags of the previous case.
        audio = FakeCallAudio();
        endSiteCalls();
        const qint64 id = ringIn();
        ASSERT_TRUE(controller.hasCall());
        const QString path = calls(QString::fromLatin1(c.tail).arg(id));
        // The site says "active", but the reply arrives only after the member hung up.
        auto reply = std::make_shared<SiteHold>();
        site->scriptOnce(
            c.method, path,
            SiteReply::json(
                QJsonObject{{"call", QJsonObject{{"id", id}, {"status", "active"}, {"caller_id", 2}}}})
                .heldBy(reply));
        // Only the answer has to be triggered by hand; in the other case the status watch sends
        // its GET by itself.
        if (QLatin1String(c.method) == QLatin1String("POST"))
            controller.answer();
        ASSERT_TRUE(waitUntil([&] { return requestCount(path) >= 1; }));
        controller.hangup();
        ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
        reply->release();
        // Over six watch intervals after the release, long enough for a wrongly accepted "active"
        // reply to start a join.
        spinFor(500);
        EXPECT_FALSE(controller.hasCall());
        EXPECT_TRUE(audio.joins.isEmpty());
        EXPECT_FALSE(audio.micOpen);
        EXPECT_FALSE(audio.ringing);
    }
}

// ---- The call's room through the voice engine, over fake audio stacks ----

class DmCallEngineTest : public DmCallControllerTest {
protected:
    static constexpr std::chrono::milliseconds kWatch{80};

    void SetUp() override {
        DmCallControllerTest::SetUp();
        // Only the call's own requests: the room's periodic work waits an hour.
        VoiceSettings settings;
        settings.meshHeartbeat = std::chrono::hours(1);
        settings.signalPoll = std::chrono::hours(1);
        settings.levelSample = std::chrono::hours(1);
        // These settings are process-wide, so they are set before a room is made and TearDown puts
        // the defaults back.
        VoiceSettings::setCurrent(settings);
        DmCallControllerTesting::reset(kPoll, kWatch);
        // Uses the engine-backed media, so joining, muting and leaving go through the voice room
        // and its requests to the site.
        DmCallController::setMediaFactory(
            [](const WpApiService &api) { return std::make_unique<VoiceRoomCallMedia>(api); });
    }
    void TearDown() override {
        DmCallControllerTesting::reset();
        DmCallController::setMediaFactory({});
        // The room's last leave reaches this test's site.
        spinFor(50);
        VoiceSettings::setCurrent(VoiceSettings());
        DmCallControllerTest::TearDown();
    }
    // True as soon as one capture of one stack is still running. A QPointer turns null when its
    // object is destroyed, so deleted stacks and captures count as closed.
    bool microphoneOpen() const {
        for (const QPointer<FakeRtcStack> &stack : fakes.made) {
            for (const auto &capture : stack ? stack->captures : QList<QPointer<FakeRtcLocalStream>>()) {
                if (capture && !capture->stopped())
                    return true;
            }
        }
        return false;
    }
    // For id 5 and step "join" this adds "/5/voice/join" to the calls path.
    QString voicePath(qint64 id, const char *step) const {
        return calls(QStringLiteral("/%1/voice/").arg(id) + QLatin1String(step));
    }

    // Being a member, it is in place before SetUp runs and lasts until after TearDown, so it
    // covers the room's whole life.
    FakeRtcStack::Installed fakes;
};

TEST_F(DmCallEngineTest, AnAnsweredCallJoinsItsRoomMutesThroughItAndTheHangUpLeavesIt) {
    const qint64 id = siteCall(2, 1);
    runSync(controller.refreshIncoming());
    runSync(controller.answerCall());
    // The controller owns the media, so this pointer is used only up to the hang-up; afterwards
    // the test looks at the site and the fake stacks instead.
    auto *media = static_cast<VoiceRoomCallMedia *>(controller.voice());
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(media->joined());
    EXPECT_EQ(media->dmCallId(), id);
    EXPECT_EQ(requestCount(voicePath(id, "join")), 1);
    EXPECT_TRUE(microphoneOpen());

    controller.toggleMute();
    ASSERT_TRUE(waitUntil([&] { return controller.muted(); }));
    // Read from the room itself, to show that the controller's flag reflects the engine's state
    // and not just the button press.
    EXPECT_TRUE(media->room().muted());

    controller.hangup();
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    // The leave request may go out after the call has been cleared, hence the separate wait before
    // the microphone is checked.
    ASSERT_TRUE(waitUntil([&] { return requestCount(voicePath(id, "leave")) >= 1; }));
    EXPECT_FALSE(microphoneOpen());
    EXPECT_EQ(callOnSite(id)->status, "ended");
    EXPECT_FALSE(controller.muted());
}

TEST_F(DmCallEngineTest, AStatusReplyHeldBackUntilAfterTheHangUpJoinsNothing) {
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    const qint64 id = controller.call()->id();
    const QString path = calls(QStringLiteral("/%1").arg(id));
    // lucas answered, but the watch's reply saying so arrives after camille hung up.
    auto reply = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path,
        SiteReply::json(
            QJsonObject{{"call", QJsonObject{{"id", id}, {"status", "active"}, {"caller_id", 1}}}})
            .heldBy(reply));
    ASSERT_TRUE(waitUntil([&] { return requestCount(path) >= 1; }));
    controller.hangup();
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    reply->release();
    // Gives the late reply 600 ms to be handled, so the missing room, join request and open
    // microphone below mean it was dropped and not merely pending.
    spinFor(600);
    EXPECT_FALSE(controller.hasCall());
    EXPECT_EQ(controller.voice(), nullptr);
    EXPECT_EQ(requestCount(voicePath(id, "join")), 0);
    EXPECT_FALSE(microphoneOpen());
}

} // namespace
