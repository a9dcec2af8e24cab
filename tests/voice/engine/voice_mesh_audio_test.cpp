// Real audio between member processes in one voice room: each member runs the engine over the
// GStreamer stack on a microphone and an output of its own, signed in to this test's stand-in site.

#include "messenger_site_state.h"
#include "voice_room_process_test.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// These tests start real member processes, put them in one room and check by pitch who hears whom:
// camille talks at 440 Hz, lucas at 660 and ines at 880. Each member's writer feeds his microphone
// and his meter reads his output, so a tone found by a meter has crossed the engine of both
// members. Every test first joins its members and waits for allConnected, and only then sets
// tones. Audio and lists change some time after a command is done, so most checks poll with a time
// limit.
constexpr qint64 kChannel = 12;

using VoiceMeshAudioTest = VoiceRoomProcessTest;

TEST_F(VoiceMeshAudioTest, AToneReachesTheOtherMembersOnlyStopsOnLeaveAndReturnsOnRejoin) {
    auto camille = member("camille");
    auto lucas = member("lucas");
    auto ines = member("ines");
    // join() blocks until the tool reports its outcome. An empty string is success; an error text
    // or "(no answer)" ends the test, since the later steps need all three in the room.
    for (VoiceMemberProcess *m : {camille.get(), lucas.get(), ines.get()})
        ASSERT_EQ(m->join(kChannel), QString()) << m->login().toStdString();
    // A completed join does not yet mean audio: the streams show up in later states, as the
    // connections come up.
    ASSERT_TRUE(allConnected({camille.get(), lucas.get(), ines.get()}))
        << describe({camille.get(), lucas.get(), ines.get()});
    for (VoiceMemberProcess *m : {camille.get(), lucas.get(), ines.get()}) {
        EXPECT_EQ(m->sidebarIds(kChannel), (QList<qint64>{1, 2, 3})) << m->login().toStdString();
    }

    camille->writer.setTone(440);
    EXPECT_TRUE(waitUntil([&] { return lucas->meter.hearsTone(440) && ines->meter.hearsTone(440); }, 30000))
        << "lucas hears " << lucas->meter.frequency() << " Hz at " << lucas->meter.peak() << ", ines hears "
        << ines->meter.frequency() << " Hz at " << ines->meter.peak();
    // Nobody plays a member his own voice.
    EXPECT_TRUE(camille->meter.hearsSilence()) << camille->meter.peak();

    // The writer keeps its 440 Hz tone through the leave and the rejoin, so the silence comes from
    // the leave alone and the tone's return from the new connections.
    EXPECT_EQ(camille->leave(), QString());
    EXPECT_TRUE(waitUntil([&] { return lucas->meter.hearsSilence() && ines->meter.hearsSilence(); }, 10000));
    // Member 1 is camille. The end of her audio and her removal from the lists are separate
    // events, so each has its own wait.
    EXPECT_TRUE(waitUntil([&] { return lucas->peer(1).isEmpty() && ines->peer(1).isEmpty(); }, 10000));

    ASSERT_EQ(camille->join(kChannel), QString());
    EXPECT_TRUE(waitUntil([&] { return lucas->meter.hearsTone(440) && ines->meter.hearsTone(440); }, 30000))
        << "after the rejoin, lucas hears " << lucas->meter.frequency() << " Hz, ines "
        << ines->meter.frequency() << " Hz";
    camille->writer.setSilent();
}

TEST_F(VoiceMeshAudioTest, EachMemberHearsBothOthersThroughOneOutputAndSilenceIsHardlySent) {
    auto camille = member("camille");
    auto lucas = member("lucas");
    auto ines = member("ines");
    const QList<VoiceMemberProcess *> room{camille.get(), lucas.get(), ines.get()};
    for (VoiceMemberProcess *m : room)
        ASSERT_EQ(m->join(kChannel), QString()) << m->login().toStdString();
    ASSERT_TRUE(allConnected(room)) << describe(room);

    // Below half of full scale each, so that two of them mix without clipping.
    const QMap<VoiceMemberProcess *, double> tone{
        {camille.get(), 440}, {lucas.get(), 660}, {ines.get(), 880}};
    for (VoiceMemberProcess *m : room)
        m->writer.setTone(tone[m], 0.3);
    for (VoiceMemberProcess *m : room) {
        QList<double> others;
        for (VoiceMemberProcess *other : room) {
            if (other != m)
                others.append(tone[other]);
        }
        // For camille, others is 660 and 880: both must be present at once, and at 0.3 each their
        // sum stays near 0.6.
        EXPECT_TRUE(waitUntil([&] { return m->meter.hearsTones(others); }, 30000))
            << m->login().toStdString() << " hears " << others[0] << " Hz at "
            << m->meter.toneLevel(others[0]) << " and " << others[1] << " Hz at "
            << m->meter.toneLevel(others[1]);
        EXPECT_LT(m->meter.toneLevel(tone[m]), 0.02) << m->login().toStdString() << " hears himself";
        // Two remote members, yet one playback stream: they are mixed before they reach the
        // output.
        EXPECT_EQ(m->devices.playbackStreams(m->processId()), 1) << m->login().toStdString();
    }

    // Ines falls silent: camille goes on hearing lucas, and receives next to nothing from her (she
    // sends a comfort-noise update now and then).
    ines->writer.setSilent();
    // The counting below starts only once her tone has gone, or packets of her speech would count
    // as silence.
    ASSERT_TRUE(waitUntil(
        [&] { return camille->meter.toneLevel(880) < 0.01 && camille->meter.hearsTone(660); }, 10000))
        << camille->meter.toneLevel(880);
    // By member id, packets received so far and then their bytes; the difference of two readings
    // gives the traffic between them.
    const QMap<qint64, QPair<qint64, qint64>> before = camille->received();
    spinFor(2000);
    const QMap<qint64, QPair<qint64, qint64>> after = camille->received();
    const qint64 fromLucas = after.value(lucas->userId()).first - before.value(lucas->userId()).first;
    const qint64 fromInes = after.value(ines->userId()).first - before.value(ines->userId()).first;
    const qint64 bytesFromLucas = after.value(lucas->userId()).second - before.value(lucas->userId()).second;
    const qint64 bytesFromInes = after.value(ines->userId()).second - before.value(ines->userId()).second;
    // Two seconds make about 100 packets, so 60 leaves room for a loaded machine.
    EXPECT_GT(fromLucas, 60) << "50 packets a second while he talks";
    // Multiplying avoids integer division: against 100 packets from lucas, 19 from ines pass and
    // 20 fail.
    EXPECT_LT(fromInes * 5, fromLucas) << fromInes << " packets from ines, " << fromLucas << " from lucas";
    EXPECT_LT(bytesFromInes * 10, bytesFromLucas) << bytesFromInes << " bytes from ines, " << bytesFromLucas;
    // A missing entry would give an undefined value, which differs from false, so she must still
    // be listed.
    EXPECT_TRUE(
        waitUntil([&] { return camille->peer(ines->userId()).value("speaking") == QJsonValue(false); }));

    // When she talks again, she is heard and her level rises.
    ines->writer.setTone(880, 0.3);
    EXPECT_TRUE(waitUntil([&] { return camille->meter.toneLevel(880) >= 0.05; }, 10000))
        << camille->meter.toneLevel(880);
    EXPECT_TRUE(waitUntil([&] { return camille->peer(ines->userId()).value("audio_level").toInt() >= 10; }))
        << QJsonDocument(camille->peer(ines->userId())).toJson().toStdString();
    for (VoiceMemberProcess *m : room)
        m->writer.setSilent();
}

TEST_F(VoiceMeshAudioTest, TonesCrossAOneToOneCallAndTheSidebarStaysEmpty) {
    MessengerSiteState &state = site->store<MessengerSiteState>();
    seedMessengerDemo(*site);
    // The call has to exist on the site before the members join it by its id, 501.
    state.calls.append(MessengerSiteState::Call{501, 1, 2, "active", QDateTime::currentMSecsSinceEpoch()});
    auto camille = member("camille");
    auto lucas = member("lucas");
    // With true, join() sends "join-call" instead of "join".
    ASSERT_EQ(camille->join(501, true), QString());
    ASSERT_EQ(lucas->join(501, true), QString());
    ASSERT_TRUE(allConnected({camille.get(), lucas.get()})) << describe({camille.get(), lucas.get()});

    camille->writer.setTone(440);
    lucas->writer.setTone(660);
    EXPECT_TRUE(
        waitUntil([&] { return lucas->meter.hearsTone(440) && camille->meter.hearsTone(660); }, 30000))
        << "lucas hears " << lucas->meter.frequency() << " Hz, camille " << camille->meter.frequency()
        << " Hz";
    for (VoiceMemberProcess *m : {camille.get(), lucas.get()}) {
        EXPECT_EQ(m->state().value("dm_call_id").toInteger(), 501);
        // toInteger() gives 0 for an absent field too, so either form passes as no channel.
        EXPECT_EQ(m->state().value("channel_id").toInteger(), 0);
        EXPECT_TRUE(m->state().value("sidebar").toObject().isEmpty()) << m->login().toStdString();
    }
    camille->writer.setSilent();
    lucas->writer.setSilent();
}

} // namespace
