// The fake stack keeps the promises the code above the stack relies on: it is what the voice
// engine's tests run on.

#include "support/fake_rtc_stack.h"
#include "support/rtc_loopback.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/rtc/rtc_sdp.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Two connections from one scripted stack are negotiated in-process, then the test checks what
// each side signalled, stored and received. It goes on to the scripted microphone level and to
// what a closed connection still does. The script has to be set before the stack is created, and
// the spies and the candidate wire have to exist before negotiation starts, or early signals would
// be missed.
TEST(FakeRtcStackTest, ANegotiatedPairConnectsAndReceivesEachOthersTracks) {
    FakeRtcStack::Installed installed;
    installed.script = [](FakeRtcStack &stack) { stack.candidatesPerDescription = 2; };
    std::unique_ptr<RtcStack> stack = RtcStack::create();
    ASSERT_EQ(installed.made.size(), 1);
    std::unique_ptr<RtcLocalStream> mic = runSync(stack->captureMicrophone());
    std::unique_ptr<RtcPeerConnection> a = stack->createConnection(RtcConfiguration());
    std::unique_ptr<RtcPeerConnection> b = stack->createConnection(RtcConfiguration());
    a->addTrack(*mic);
    QSignalSpy candidates(a.get(), &RtcPeerConnection::iceCandidate);
    QSignalSpy states(b.get(), &RtcPeerConnection::connectionStateChanged);
    QSignalSpy tracks(b.get(), &RtcPeerConnection::trackAdded);
    CandidateWire wire(*a, *b);
    runSync(negotiate(*a, *b, wire));

    // Asserted, not expected: the first() and at(0) calls below need a non-empty list.
    ASSERT_TRUE(waitUntil([&] { return tracks.count() == 1 && candidates.count() == 2; }));
    EXPECT_EQ(b->connectionState(), RtcConnectionState::Connected);
    EXPECT_EQ(states.count(), 2) << "connecting, then connected";
    EXPECT_EQ(b->remoteStreams().first()->streamId(), mic->id());
    EXPECT_TRUE(a->remoteStreams().isEmpty()) << "b sends nothing";
    const auto candidate = candidates.at(0).at(0).value<RtcIceCandidate>();
    // midAt gives an optional, so a description without a mid fails here instead of matching an
    // empty one.
    EXPECT_EQ(candidate.sdpMid, RtcSdp::midAt(a->localDescription()->sdp, 0));
    EXPECT_EQ(static_cast<FakeRtcPeerConnection *>(b.get())->addedCandidates.size(), 2);
    // Checked first because an empty id on one side would still differ from the other side's and
    // pass the next line.
    EXPECT_FALSE(RtcSdp::sessionId(a->localDescription()->sdp).isEmpty());
    EXPECT_NE(RtcSdp::sessionId(a->localDescription()->sdp), RtcSdp::sessionId(b->localDescription()->sdp));

    // Scripted levels, a closed connection that says nothing more.
    auto *fakeMic = static_cast<FakeRtcLocalStream *>(mic.get());
    fakeMic->level = 0.4;
    EXPECT_EQ(mic->takeLevel(), 0.4);
    mic->stop();
    // The scripted level is still 0.4, so the zero comes from stop().
    EXPECT_EQ(mic->takeLevel(), 0.0);
    b->close();
    static_cast<FakeRtcPeerConnection *>(b.get())->setConnectionStateForTesting(RtcConnectionState::Failed);
    // Still the two changes from negotiation: neither close() nor the forced Failed state added a
    // third.
    EXPECT_EQ(states.count(), 2);
    EXPECT_THROW(runSync(b->createOffer()), AppError);
}

TEST(FakeRtcStackTest, ScriptedFailures) {
    FakeRtcStack stack;
    stack.captureFailure = QStringLiteral("Connection refused");
    EXPECT_APP_ERROR(runSync(stack.captureMicrophone()),
                     QStringLiteral("Micro indisponible : Connection refused"));

    std::unique_ptr<RtcPeerConnection> pc = stack.createConnection(RtcConfiguration());
    auto *fake = static_cast<FakeRtcPeerConnection *>(pc.get());
    // The first offer uses up this failure, so the second one succeeds without the field being
    // reset.
    fake->failNextStep = QStringLiteral("refusé");
    EXPECT_APP_ERROR(runSync(pc->createOffer()), QStringLiteral("refusé"));
    EXPECT_NO_THROW(runSync(pc->createOffer())) << "only the next step";
}

} // namespace
