// A connection's life without audio devices: what a step still under way sees when its connection
// closes or goes away, and what the connection says afterwards.

#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/rtc/gst_rtc_stack.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

GstRtcStack loopbackStack() {
    GstRtcSettings settings = GstRtcSettings::defaults();
    settings.loopbackOnly = true;
    return GstRtcStack(settings);
}

/// Runs `step` in the background and records how it ended.
struct Outcome {
    bool ended = false;
    QString failure;
};
QCoro::Task<> record(QCoro::Task<> step, Outcome &outcome) {
    try {
        co_await std::move(step);
    } catch (const AppError &error) {
        outcome.failure = error.message();
    }
    outcome.ended = true;
}

TEST(GstRtcConnectionTest, AStepUnderWayFailsWhenItsConnectionClosesAndNothingIsSignalledAfter) {
    GstRtcStack stack = loopbackStack();
    std::unique_ptr<RtcPeerConnection> pc = stack.createConnection(RtcConfiguration());
    const RtcSessionDescription offer = runSync(pc->createOffer());
    QSignalSpy candidates(pc.get(), &RtcPeerConnection::iceCandidate);
    QSignalSpy signalling(pc.get(), &RtcPeerConnection::signalingStateChanged);

    Outcome outcome;
    QCoro::Task<> running = record(pc->setLocalDescription(offer), outcome);
    pc->close();
    EXPECT_FALSE(outcome.ended) << "the failure arrives from the event loop, not inside close";
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    EXPECT_EQ(outcome.failure, QStringLiteral("Connexion fermée."));
    spinFor(300);
    EXPECT_EQ(candidates.count(), 0);
    EXPECT_EQ(signalling.count(), 0);
    EXPECT_EQ(pc->signalingState(), RtcSignalingState::Closed);
    EXPECT_FALSE(pc->localDescription().has_value());

    // Later calls: steps fail, the rest does nothing.
    EXPECT_THROW(runSync(pc->createAnswer()), AppError);
    pc->addReceiveOnlyTransceiver();
    EXPECT_FALSE(pc->createDataChannel(QStringLiteral("après"))->isOpen());
    EXPECT_TRUE(waitUntil([] { return GstRtcStack::pipelinesForTesting() == 0; }, 3000));
}

TEST(GstRtcConnectionTest, AConnectionDestroyedDuringAStepFailsIt) {
    GstRtcStack stack = loopbackStack();
    Outcome offering;
    Outcome answering;
    {
        std::unique_ptr<RtcPeerConnection> pc = stack.createConnection(RtcConfiguration());
        QCoro::Task<> first =
            record([](RtcPeerConnection &pc) -> QCoro::Task<> { co_await pc.createOffer(); }(*pc), offering);
        QCoro::Task<> second =
            record(pc->setRemoteDescription(RtcSessionDescription(
                       QStringLiteral("answer"), QStringLiteral("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\n"))),
                   answering);
    }
    ASSERT_TRUE(waitUntil([&] { return offering.ended && answering.ended; }));
    EXPECT_EQ(offering.failure, QStringLiteral("Connexion fermée."));
    EXPECT_EQ(answering.failure, QStringLiteral("Connexion fermée."));
    EXPECT_TRUE(waitUntil([] { return GstRtcStack::pipelinesForTesting() == 0; }, 3000));
}

} // namespace
