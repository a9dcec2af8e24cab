#include "messenger/private_messages_fixture.h"
#include "utils/app_error.h"
#include "voice/dm_call_controller.h"

#include <QSignalSpy>

namespace {

class DmCallControllerTest : public PrivateMessagesTest {
protected:
    DmCallController &controller = DmCallController::instance();

    std::string label(qint64 myUserId) const {
        return controller.call() ? controller.call()->peerLabel(myUserId).toStdString() : "";
    }
    /// Ends every call on the site, as if both members had hung up long ago.
    void endSiteCalls() {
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
    auto first = [&]() -> QCoro::Task<> {
        co_await controller.startCall(2, QStringLiteral("Lucas"), QString());
        firstDone = true;
    };
    auto running = first();
    ASSERT_TRUE(controller.busy());
    QSignalSpy changed(&controller, &DmCallController::changed);
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    EXPECT_EQ(controller.error(), "Un appel est déjà en cours.");
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_EQ(controller.call()->id(), 900);

    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    EXPECT_EQ(controller.error(), "Un appel est déjà en cours.");
    EXPECT_EQ(requestCount(calls()), 1);
    EXPECT_EQ(controller.call()->id(), 900);
}

TEST_F(DmCallControllerTest, AFailedStartKeepsItsTextAsTheErrorAndReachesTheCaller) {
    struct Case {
        const char *name;
        SiteReply reply;
        QString thrown;
    };
    const QList<Case> cases = {
        {"reply without a call", SiteReply::json(QJsonObject{{"success", true}, {"call", "non"}}),
         "Réponse appel invalide."},
        {"site refusal", SiteReply::wpError(409, "zvr_busy", "Lucas est déjà en ligne avec quelqu’un."),
         "Lucas est déjà en ligne avec quelqu’un."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DmCallControllerTesting::reset(kPoll);
        site->scriptOnce("POST", calls(), c.reply);
        EXPECT_APP_ERROR(runSync(controller.startCall(2, QStringLiteral("Lucas"), QString())), c.thrown);
        EXPECT_EQ(controller.error(), "Exception: " + c.thrown);
        EXPECT_FALSE(controller.call().has_value());
        EXPECT_FALSE(controller.busy());
    }
    // The next start clears the error.
    runSync(controller.startCall(2, QStringLiteral("Lucas"), QString()));
    EXPECT_TRUE(controller.error().isEmpty());
    EXPECT_TRUE(controller.hasCall());
}

TEST_F(DmCallControllerTest, ThePollFindsIncomingCallsOnlyInTheForegroundAndNeverStops) {
    controller.ensurePolling();
    ASSERT_TRUE(waitUntil([&] { return requestCount(calls("/incoming")) >= 1; }));

    // Several ringing calls: the first is taken.
    siteCall(2, 1);
    siteCall(3, 1);
    ASSERT_TRUE(waitUntil([&] { return controller.hasCall(); }));
    EXPECT_EQ(controller.status(), "ringing");
    EXPECT_EQ(label(1), "Lucas Moreau");
    const qint64 first = controller.call()->id();
    EXPECT_EQ(first, messenger().calls.first().id);

    // In the background the ticks send nothing.
    AppActivity::instance().setForeground(false);
    spinFor(int(kPoll.count()));
    site->clearRequests();
    spinFor(int(kPoll.count() * 5));
    EXPECT_TRUE(site->requests().isEmpty());

    // A second ensurePolling refreshes at once, whatever the flag, without a second timer.
    controller.ensurePolling();
    ASSERT_TRUE(waitUntil([&] { return requestCount(calls(QStringLiteral("/%1").arg(first))) == 1; }));
    spinFor(int(kPoll.count() * 4));
    EXPECT_EQ(requestCount(calls(QStringLiteral("/%1").arg(first))), 1);

    // Back in the foreground the current call is followed; once the caller hangs up it is gone.
    AppActivity::instance().setForeground(true);
    callOnSite(first)->status = QStringLiteral("cancelled");
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall() || controller.call()->id() != first; }));
    // The next poll then takes the other ringing call.
    ASSERT_TRUE(waitUntil([&] { return controller.hasCall(); }));
    EXPECT_NE(controller.call()->id(), first);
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
    EXPECT_TRUE(controller.call()->localPeerName().isEmpty());

    // Another status is kept as it is; the poll then looks for incoming calls instead.
    callOnSite(id)->status = QStringLiteral("on_hold");
    runSync(controller.refreshIncoming());
    EXPECT_EQ(controller.status(), "on_hold");
    site->clearRequests();
    runSync(controller.refreshIncoming());
    EXPECT_EQ(requestCount(calls("/incoming")), 1);
    EXPECT_EQ(controller.status(), "on_hold");

    for (const char *ended : {"ended", "declined", "missed", "cancelled"}) {
        SCOPED_TRACE(ended);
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
    spinFor(50);
    EXPECT_TRUE(site->requests().isEmpty());

    const qint64 incoming = siteCall(2, 1);
    runSync(controller.refreshIncoming());
    ASSERT_TRUE(controller.hasCall());
    controller.decline();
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
    site->scriptOnce(
        "GET", path,
        SiteReply::json(
            QJsonObject{{"call", QJsonObject{{"id", id}, {"status", "ringing"}, {"caller_id", 1}}}})
            .withDelay(250));
    auto refresh = controller.refreshIncoming();
    spinFor(50);
    controller.hangup();
    ASSERT_TRUE(waitUntil([&] { return !controller.hasCall(); }));
    spinFor(400);
    EXPECT_EQ(requestCount(path), 1);
    EXPECT_FALSE(controller.hasCall());
}

} // namespace
