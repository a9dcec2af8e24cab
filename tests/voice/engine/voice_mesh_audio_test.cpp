// Real audio between member processes in one voice room: each member runs the engine over the
// GStreamer stack on a microphone and an output of its own, signed in to this test's stand-in site.

#include "messenger_site_state.h"
#include "voice_room_process_test.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kChannel = 12;

using VoiceMeshAudioTest = VoiceRoomProcessTest;

TEST_F(VoiceMeshAudioTest, AToneReachesTheOtherMembersOnlyStopsOnLeaveAndReturnsOnRejoin) {
    auto camille = member("camille");
    auto lucas = member("lucas");
    auto ines = member("ines");
    for (VoiceMemberProcess *m : {camille.get(), lucas.get(), ines.get()})
        ASSERT_EQ(m->join(kChannel), QString()) << m->login().toStdString();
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

    EXPECT_EQ(camille->leave(), QString());
    EXPECT_TRUE(waitUntil([&] { return lucas->meter.hearsSilence() && ines->meter.hearsSilence(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return lucas->peer(1).isEmpty() && ines->peer(1).isEmpty(); }, 10000));

    ASSERT_EQ(camille->join(kChannel), QString());
    EXPECT_TRUE(waitUntil([&] { return lucas->meter.hearsTone(440) && ines->meter.hearsTone(440); }, 30000))
        << "after the rejoin, lucas hears " << lucas->meter.frequency() << " Hz, ines "
        << ines->meter.frequency() << " Hz";
    camille->writer.setSilent();
}

TEST_F(VoiceMeshAudioTest, TonesCrossAOneToOneCallAndTheSidebarStaysEmpty) {
    MessengerSiteState &state = site->store<MessengerSiteState>();
    seedMessengerDemo(*site);
    state.calls.append(MessengerSiteState::Call{501, 1, 2, "active", QDateTime::currentMSecsSinceEpoch()});
    auto camille = member("camille");
    auto lucas = member("lucas");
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
        EXPECT_EQ(m->state().value("channel_id").toInteger(), 0);
        EXPECT_TRUE(m->state().value("sidebar").toObject().isEmpty()) << m->login().toStdString();
    }
    camille->writer.setSilent();
    lucas->writer.setSilent();
}

} // namespace
