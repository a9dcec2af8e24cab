// Real audio through the GStreamer stack: tones written into private microphones cross webrtcbin
// connections on loopback and are measured at the private outputs.

#include "support/pulse_audio.h"
#include "support/rtc_loopback.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/rtc/gst_rtc_stack.h"
#include "voice/rtc/rtc_sdp.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

/// A member's own microphone (fed a tone) and output (measured), kept for the whole suite: a fresh
/// null sink needs 2 s before it plays anything.
struct Devices {
    explicit Devices(const QString &tag)
        : devices(tag), writer(devices.fifoPath()), meter(devices.monitorName()) {}
    PulseTestDevices devices;
    ToneWriter writer;
    AudioMeter meter;
};

/// One side of a test: a stack on a member's devices, and its microphone once it speaks.
struct Member {
    explicit Member(Devices &devices)
        : devices(devices.devices), writer(devices.writer), meter(devices.meter),
          stack(settings(devices.devices)) {}

    static GstRtcSettings settings(const PulseTestDevices &devices) {
        GstRtcSettings settings = GstRtcSettings::defaults();
        settings.captureDevice = devices.sourceName();
        settings.playbackDevice = devices.sinkName();
        settings.loopbackOnly = true;
        return settings;
    }

    /// Starts the microphone on a tone of `frequency` Hz.
    void speak(double frequency) {
        writer.setTone(frequency);
        mic = runSync(stack.captureMicrophone());
    }

    PulseTestDevices &devices;
    ToneWriter &writer;
    AudioMeter &meter;
    GstRtcStack stack;
    std::unique_ptr<RtcLocalStream> mic;
};

/// A connection of each of two members, negotiated.
struct Link {
    Link(Member &from, Member &to) {
        a = from.stack.createConnection(RtcConfiguration());
        b = to.stack.createConnection(RtcConfiguration());
        wire = std::make_unique<CandidateWire>(*a, *b);
        if (from.mic)
            a->addTrack(*from.mic);
        if (to.mic)
            b->addTrack(*to.mic);
    }
    void negotiate() { runSync(::negotiate(*a, *b, *wire)); }

    std::unique_ptr<RtcPeerConnection> a;
    std::unique_ptr<RtcPeerConnection> b;
    std::unique_ptr<CandidateWire> wire;
};

class GstRtcAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!pulseAudioAvailable())
            return;
        for (const char *name : {"alice", "bruno", "chloe"})
            devices().push_back(std::make_unique<Devices>(QString::fromLatin1(name)));
    }
    static void TearDownTestSuite() { devices().clear(); }
    static std::vector<std::unique_ptr<Devices>> &devices() {
        static std::vector<std::unique_ptr<Devices>> all;
        return all;
    }

    void SetUp() override {
        ZVR_REQUIRE_PULSE_AUDIO();
        for (const auto &member : devices()) {
            ASSERT_EQ(member->devices.error(), QString());
            member->writer.setSilent();
        }
        // Each test starts from silent outputs, whatever the one before played.
        ASSERT_TRUE(waitUntil(
            [] {
                return std::all_of(devices().begin(), devices().end(),
                                   [](const auto &member) { return member->meter.hearsSilence(); });
            },
            4000));
    }

    Devices &alice() { return *devices().at(0); }
    Devices &bruno() { return *devices().at(1); }
    Devices &chloe() { return *devices().at(2); }
};

/// The largest reading of `read` over `ms`, sampled every 100 ms as the engine does.
template <typename Read> double largestReading(Read read, int ms = 400) {
    double largest = 0.0;
    for (int waited = 0; waited < ms; waited += 100) {
        spinFor(100);
        largest = std::max(largest, read());
    }
    return largest;
}

/// Waits until a 300 ms window of readings peaks above `level`; the last window's peak, for the
/// message, in `seen`. A loaded machine delays the audio, never the test's verdict.
template <typename Read> bool readsAbove(Read read, double level, double *seen, int timeoutMs = 10000) {
    return waitUntil([&] { return (*seen = largestReading(read, 300)) > level; }, timeoutMs);
}
/// Waits until a whole 300 ms window of readings stays below `level`: what was in flight before a
/// mute has played out.
template <typename Read> bool readsBelow(Read read, double level, double *seen, int timeoutMs = 10000) {
    return waitUntil([&] { return (*seen = largestReading(read, 300)) < level; }, timeoutMs);
}

TEST_F(GstRtcAudioTest, TonesCrossBothWaysAndMuteSilencesOneSide) {
    Member alice(this->alice());
    Member bruno(this->bruno());
    alice.speak(440);
    bruno.speak(660);

    Link link(alice, bruno);
    QSignalSpy candidates(link.a.get(), &RtcPeerConnection::iceCandidate);
    QSignalSpy tracks(link.b.get(), &RtcPeerConnection::trackAdded);
    link.negotiate();
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440) && alice.meter.hearsTone(660); }))
        << "bruno hears " << bruno.meter.frequency() << " Hz at " << bruno.meter.peak() << ", alice hears "
        << alice.meter.frequency() << " Hz at " << alice.meter.peak();
    EXPECT_EQ(link.a->connectionState(), RtcConnectionState::Connected);
    EXPECT_EQ(link.a->signalingState(), RtcSignalingState::Stable);
    // Both sides ask the other not to send silence.
    for (RtcPeerConnection *side : {link.a.get(), link.b.get()})
        EXPECT_TRUE(side->localDescription()->sdp.contains(QLatin1String("usedtx=1")))
            << side->localDescription()->sdp.toStdString();

    // Candidates name their media line both ways, and stay on loopback.
    ASSERT_GE(candidates.count(), 1);
    const QString firstMid = RtcSdp::midAt(link.a->localDescription()->sdp, 0).value_or(QString());
    for (const QList<QVariant> &signal : std::as_const(candidates)) {
        const auto candidate = signal.at(0).value<RtcIceCandidate>();
        EXPECT_EQ(candidate.sdpMLineIndex, 0);
        EXPECT_EQ(candidate.sdpMid, firstMid);
        EXPECT_TRUE(candidate.candidate.contains(QLatin1String(" 127.0.0.1 ")))
            << candidate.candidate.toStdString();
    }

    // The received stream carries the sender's stream id and is measured twice: decoded, and as
    // the sender announces it in its packets.
    ASSERT_EQ(tracks.count(), 1);
    RtcRemoteStream *heard = link.b->remoteStreams().value(0);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->streamId(), alice.mic->id());
    EXPECT_FALSE(heard->trackId().isEmpty());
    double seen = 0;
    EXPECT_TRUE(readsAbove([&] { return alice.mic->takeLevel(); }, 0.3, &seen)) << seen;
    EXPECT_TRUE(readsAbove([&] { return heard->takeLevel(); }, 0.2, &seen)) << seen;
    EXPECT_TRUE(readsAbove([&] { return heard->takeAnnouncedLevel(); }, 0.2, &seen)) << seen;

    alice.mic->setEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsSilence(); }, 10000)) << bruno.meter.peak();
    // A loaded machine may drop a few milliseconds of playback: the far side's tone comes back.
    EXPECT_TRUE(waitUntil([&] { return alice.meter.hearsTone(660); }, 10000)) << alice.meter.frequency();
    EXPECT_TRUE(readsBelow([&] { return heard->takeLevel(); }, 0.01, &seen)) << seen;
    EXPECT_TRUE(readsBelow([&] { return heard->takeAnnouncedLevel(); }, 0.01, &seen)) << seen;
    // The capture reading is the microphone's, muted or not.
    EXPECT_TRUE(readsAbove([&] { return alice.mic->takeLevel(); }, 0.3, &seen)) << seen;

    alice.mic->setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }, 10000));
}

/// The encoded frames the process's microphones send their connections over `ms`, and the packets
/// `heard` receives meanwhile.
std::pair<quint64, quint64> sentAndReceivedOver(int ms, const RtcRemoteStream &heard) {
    const quint64 sent = GstRtcStack::framesSentForTesting();
    const quint64 received = heard.received().packets;
    spinFor(ms);
    return {GstRtcStack::framesSentForTesting() - sent, heard.received().packets - received};
}

TEST_F(GstRtcAudioTest, SilenceIsHardlySentAndSpeechAfterItPlaysAtOnce) {
    Member alice(this->alice());
    Member bruno(this->bruno());
    alice.speak(440);
    Link link(alice, bruno);
    link.negotiate();
    ASSERT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }));
    RtcRemoteStream *heard = link.b->remoteStreams().value(0);
    ASSERT_NE(heard, nullptr);
    // Speech: 50 frames a second (alice's is the only microphone), and as many packets arrive.
    const auto [spoken, arrived] = sentAndReceivedOver(1000, *heard);
    EXPECT_GT(spoken, 30u);
    EXPECT_GT(arrived, 30u);
    EXPECT_GT(heard->received().bytes, 30u * 20);

    alice.writer.setSilent();
    ASSERT_TRUE(waitUntil([&] { return bruno.meter.hearsSilence(); }, 10000)) << bruno.meter.peak();
    // Silence: a comfort-noise update now and then, which the far side measures as silence.
    const auto [sentInSilence, arrivedInSilence] = sentAndReceivedOver(1000, *heard);
    EXPECT_LT(sentInSilence, 10u);
    EXPECT_LT(arrivedInSilence, 10u);
    double seen = 0;
    EXPECT_TRUE(readsBelow([&] { return heard->takeLevel(); }, 0.01, &seen)) << seen;
    EXPECT_TRUE(readsBelow([&] { return heard->takeAnnouncedLevel(); }, 0.01, &seen)) << seen;

    // The first frames after the gap are played where they belong, not dropped as late.
    alice.writer.setTone(440);
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }, 10000)) << bruno.meter.frequency();
    EXPECT_TRUE(readsAbove([&] { return heard->takeLevel(); }, 0.2, &seen)) << seen;
}

TEST_F(GstRtcAudioTest, TwoMembersAreHeardTogetherAndMeasuredApart) {
    Member alice(this->alice());
    Member bruno(this->bruno());
    Member chloe(this->chloe());
    alice.speak(440);
    bruno.speak(0);
    Link fromAlice(alice, chloe);
    Link fromBruno(bruno, chloe);
    fromAlice.negotiate();
    fromBruno.negotiate();
    ASSERT_TRUE(waitUntil([&] { return chloe.meter.hearsTone(440); }));
    ASSERT_TRUE(waitUntil(
        [&] { return !fromAlice.b->remoteStreams().isEmpty() && !fromBruno.b->remoteStreams().isEmpty(); }));
    RtcRemoteStream *aliceHeard = fromAlice.b->remoteStreams().first();
    RtcRemoteStream *brunoHeard = fromBruno.b->remoteStreams().first();
    double seen = 0;
    EXPECT_TRUE(readsAbove([&] { return aliceHeard->takeLevel(); }, 0.2, &seen)) << seen;
    EXPECT_TRUE(readsBelow([&] { return brunoHeard->takeLevel(); }, 0.01, &seen)) << seen;

    // The other way round: a member who was silent for a while is heard at once.
    alice.writer.setSilent();
    bruno.writer.setTone(660);
    EXPECT_TRUE(waitUntil([&] { return chloe.meter.hearsTone(660); }, 10000)) << chloe.meter.frequency();
    EXPECT_TRUE(readsAbove([&] { return brunoHeard->takeLevel(); }, 0.2, &seen)) << seen;
    EXPECT_TRUE(readsBelow([&] { return aliceHeard->takeLevel(); }, 0.01, &seen)) << seen;

    // Both at once, mixed into the one stream chloe's stack plays.
    alice.writer.setTone(440);
    EXPECT_TRUE(waitUntil(
        [&] {
            return chloe.meter.hearsTones({440, 660});
        },
        10000))
        << chloe.meter.toneLevel(440) << " at 440 Hz, " << chloe.meter.toneLevel(660) << " at 660 Hz";
    EXPECT_EQ(chloe.devices.playbackStreams(QCoreApplication::applicationPid()), 1);

    // One member's connection closes: the other plays on.
    fromBruno.a->close();
    fromBruno.b->close();
    EXPECT_TRUE(waitUntil([&] { return chloe.meter.hearsTone(440); }, 10000)) << chloe.meter.frequency();
    EXPECT_TRUE(readsAbove([&] { return aliceHeard->takeLevel(); }, 0.2, &seen)) << seen;
}

TEST_F(GstRtcAudioTest, ClosingOneOfTwoConnectionsLeavesTheOtherPlaying) {
    Member alice(this->alice());
    Member bruno(this->bruno());
    Member chloe(this->chloe());
    alice.speak(440);
    Link toBruno(alice, bruno);
    Link toChloe(alice, chloe);
    toBruno.negotiate();
    toChloe.negotiate();
    ASSERT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440) && chloe.meter.hearsTone(440); }));

    QSignalSpy events(toChloe.a.get(), &RtcPeerConnection::connectionStateChanged);
    RtcRemoteStream *chloeHears = toChloe.b->remoteStreams().value(0);
    ASSERT_NE(chloeHears, nullptr);
    toChloe.a->close();
    EXPECT_TRUE(toChloe.a->isClosed());
    EXPECT_EQ(toChloe.a->connectionState(), RtcConnectionState::Closed);
    toChloe.b->close();
    EXPECT_EQ(chloeHears->takeLevel(), 0.0);
    EXPECT_TRUE(waitUntil([&] { return chloe.meter.hearsSilence(); }, 10000));
    // The meter may lag on a loaded machine: wait for the tone rather than sampling it once.
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }));
    spinFor(300);
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }));
    EXPECT_EQ(events.count(), 0) << "a closed connection signals nothing more";
    EXPECT_THROW(runSync(toChloe.a->createOffer()), AppError);
}

TEST_F(GstRtcAudioTest, RenegotiationAddsAReceiveOnlyTransceiver) {
    Member alice(this->alice());
    Member bruno(this->bruno());
    alice.speak(440);
    Link link(alice, bruno);
    link.negotiate();
    ASSERT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }));
    const QString session = RtcSdp::sessionId(link.a->localDescription()->sdp);

    QSignalSpy needed(link.a.get(), &RtcPeerConnection::negotiationNeeded);
    link.a->addReceiveOnlyTransceiver();
    EXPECT_TRUE(waitUntil([&] { return needed.count() > 0; }));
    link.negotiate();

    const QList<RtcSdp::Media> offered = RtcSdp::media(link.a->localDescription()->sdp);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(0).direction, QStringLiteral("sendrecv"));
    EXPECT_EQ(offered.at(1).direction, QStringLiteral("recvonly"));
    EXPECT_EQ(RtcSdp::sessionId(link.a->localDescription()->sdp), session)
        << "a renegotiation keeps the session";
    const QList<RtcSdp::Media> answered = RtcSdp::media(link.b->localDescription()->sdp);
    ASSERT_EQ(answered.size(), 2);
    EXPECT_NE(answered.at(1).direction, QStringLiteral("recvonly"));
    EXPECT_EQ(link.a->signalingState(), RtcSignalingState::Stable);
    EXPECT_EQ(link.b->signalingState(), RtcSignalingState::Stable);
    // The meter may lag on a loaded machine: wait for the tone rather than sampling it once.
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); })) << "the first track plays on";
}

TEST_F(GstRtcAudioTest, ADataChannelTheFarSideOpensIsAccepted) {
    Member alice(this->alice());
    Member bruno(this->bruno());
    Link link(alice, bruno);
    RtcDataChannel *mine = link.a->createDataChannel(QStringLiteral("_reliable"));
    QSignalSpy received(link.b.get(), &RtcPeerConnection::dataChannelReceived);
    link.negotiate();
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1 && mine->isOpen(); }));
    auto *theirs = received.at(0).at(0).value<RtcDataChannel *>();
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->label(), QStringLiteral("_reliable"));
    EXPECT_EQ(link.b->dataChannels(), QList<RtcDataChannel *>{theirs});
    ASSERT_TRUE(waitUntil([&] { return theirs->isOpen(); }));

    QSignalSpy toBruno(theirs, &RtcDataChannel::messageReceived);
    QSignalSpy toAlice(mine, &RtcDataChannel::messageReceived);
    mine->sendText(QStringLiteral("bonjour à toi"));
    theirs->send(QByteArray("\x00\x01\x02", 3));
    ASSERT_TRUE(waitUntil([&] { return toBruno.count() == 1 && toAlice.count() == 1; }));
    EXPECT_EQ(QString::fromUtf8(toBruno.at(0).at(0).toByteArray()), QStringLiteral("bonjour à toi"));
    EXPECT_TRUE(toBruno.at(0).at(1).toBool());
    EXPECT_EQ(toAlice.at(0).at(0).toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_FALSE(toAlice.at(0).at(1).toBool());
}

TEST_F(GstRtcAudioTest, AServerRelaysOneMembersAudioToAnother) {
    Member alice(this->alice());
    Member bruno(this->bruno());
    alice.speak(440);
    // A media server: it plays nothing itself.
    GstRtcSettings settings = GstRtcSettings::defaults();
    settings.playbackElement = QStringLiteral("fakesink");
    settings.loopbackOnly = true;
    GstRtcStack server(settings);

    std::unique_ptr<RtcPeerConnection> fromAlice = server.createConnection(RtcConfiguration());
    std::unique_ptr<RtcPeerConnection> aliceSide = alice.stack.createConnection(RtcConfiguration());
    aliceSide->addTrack(*alice.mic);
    CandidateWire aliceWire(*aliceSide, *fromAlice);
    runSync(negotiate(*aliceSide, *fromAlice, aliceWire));
    ASSERT_TRUE(waitUntil([&] { return !fromAlice->remoteStreams().isEmpty(); }));

    // Named as a media server names a sender's track in what it forwards.
    const QString relayId = QStringLiteral("PA_alice|TR_microphone");
    std::unique_ptr<RtcLocalStream> relayed = server.relay(*fromAlice->remoteStreams().first(), relayId);
    EXPECT_EQ(relayed->id(), relayId);
    std::unique_ptr<RtcPeerConnection> toBruno = server.createConnection(RtcConfiguration());
    std::unique_ptr<RtcPeerConnection> brunoSide = bruno.stack.createConnection(RtcConfiguration());
    toBruno->addTrack(*relayed);
    CandidateWire brunoWire(*toBruno, *brunoSide);
    runSync(negotiate(*toBruno, *brunoSide, brunoWire));
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }))
        << bruno.meter.frequency() << " Hz at " << bruno.meter.peak();
    RtcRemoteStream *heard = brunoSide->remoteStreams().value(0);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->streamId(), relayId);
    double seen = 0;
    EXPECT_TRUE(readsAbove([&] { return heard->takeAnnouncedLevel(); }, 0.2, &seen)) << seen;

    alice.mic->setEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsSilence(); }, 10000));
    alice.mic->setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsTone(440); }, 10000));
    fromAlice->close();
    EXPECT_TRUE(waitUntil([&] { return bruno.meter.hearsSilence(); }, 10000));
}

TEST_F(GstRtcAudioTest, CaptureFailuresAreFrenchAndLeaveNoPipeline) {
    struct Case {
        const char *name;
        QString element;
        QString device;
        QString systemWords;
    };
    const Case cases[] = {
        {"no such input", QStringLiteral("pulsesrc"), QStringLiteral("zvr_no_such_source"),
         QStringLiteral("No such entity")},
        {"no such element", QStringLiteral("zvrnosuchsrc"), QString(), QStringLiteral("zvrnosuchsrc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GstRtcSettings settings = GstRtcSettings::defaults();
        settings.captureElement = c.element;
        settings.captureDevice = c.device;
        GstRtcStack stack(settings);
        try {
            runSync(stack.captureMicrophone());
            ADD_FAILURE() << "the capture started";
        } catch (const AppError &error) {
            // The member reads French; GStreamer's words and element names stay in the log.
            EXPECT_EQ(error.message(), QStringLiteral("Micro indisponible : impossible d’ouvrir le micro."));
            EXPECT_FALSE(error.message().contains(c.systemWords)) << error.message().toStdString();
        }
        // Earlier tests' connections may still be going down on the control thread.
        EXPECT_TRUE(waitUntil([] { return GstRtcStack::pipelinesForTesting() == 0; }, 3000));
    }
}

} // namespace
