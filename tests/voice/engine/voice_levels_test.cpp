// The level sample over fake stacks and the stand-in site: readings into levels, speaking and level
// percent, mute, and the sidebar copy.

#include "voice_engine_fixture.h"

namespace {

class VoiceLevelsTest : public VoiceEngineTest {
protected:
    /// Camille in the room with Lucas, whose audio arrives: the microphone and Lucas's stream give
    /// the readings the test sets.
    void joinWithLucas() {
        enterRoom(2);
        join();
        const QJsonObject offer = signalsFor(2, "offer").value(0).value("payload").toObject();
        signal(2, "answer", lucas.answer(offer));
        poll();
        ASSERT_TRUE(waitUntil([&] { return engine->remoteStreams().contains(2); }));
        microphone = engineStack()->captures.last();
        received = static_cast<FakeRtcRemoteStream *>(engine->remoteStreams().value(2));
        ASSERT_TRUE(microphone);
        ASSERT_TRUE(received);
    }
    void sample() { VoiceRoomServiceTesting::sample(*engine); }

    FarMember lucas{2};
    QPointer<FakeRtcLocalStream> microphone;
    QPointer<FakeRtcRemoteStream> received;
};

TEST_F(VoiceLevelsTest, ReadingsGiveLevelsSpeakingAndPercents) {
    joinWithLucas();
    struct Case {
        const char *name;
        double microphone;
        double lucas;
        int ownPercent;
        bool ownSpeaking;
        int lucasPercent;
        bool lucasSpeaking;
    };
    const QList<Case> cases = {
        {"silence", 0.0, 0.0, 0, false, 0, false},
        {"below the threshold", 0.059, 0.05, 6, false, 5, false},
        {"at the threshold", 0.06, 0.06, 6, true, 6, true},
        {"halves away from zero", 0.125, 0.505, 13, true, 51, true},
        {"full scale", 1.0, 1.0, 100, true, 100, true},
        {"a reading below 0.01 is silence", 0.009, 0.0099, 0, false, 0, false},
        // Each side's own audio only: the microphone does not light Lucas, Lucas does not light her.
        {"only the local member talks", 0.7, 0.0, 70, true, 0, false},
        {"only Lucas talks", 0.0, 0.4, 0, false, 40, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        microphone->level = c.microphone;
        received->level = c.lucas;
        sample();
        EXPECT_DOUBLE_EQ(engine->audioLevelFor(1), c.ownPercent == 0 ? 0.0 : c.microphone);
        EXPECT_EQ(entryOf(1).audioLevel(), c.ownPercent);
        EXPECT_EQ(entryOf(1).speaking(), c.ownSpeaking);
        EXPECT_EQ(entryOf(2).audioLevel(), c.lucasPercent);
        EXPECT_EQ(entryOf(2).speaking(), c.lucasSpeaking);
        EXPECT_EQ(VoiceSidebarPresence::instance().membersFor(kChannel), engine->peers());
    }
}

TEST_F(VoiceLevelsTest, AQuietReadingReplacesALoudOne) {
    joinWithLucas();
    received->level = 0.3;
    sample();
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(2), 0.3);
    received->level = 0.005;
    sample();
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(2), 0.0);
    EXPECT_FALSE(entryOf(2).speaking());
}

TEST_F(VoiceLevelsTest, MutedMembersNeverSpeak) {
    joinWithLucas();
    // The site says Lucas is muted: his level shows, his ring does not.
    site->scriptOnce(
        "POST", channelPath("heartbeat"),
        SiteReply::json(QJsonObject{{"peers", QJsonArray{QJsonObject{{"user_id", 2}, {"muted", true}},
                                                         QJsonObject{{"user_id", 1}}}}}));
    heartbeat();
    received->level = 0.8;
    sample();
    EXPECT_EQ(entryOf(2).audioLevel(), 80);
    EXPECT_FALSE(entryOf(2).speaking());

    // Muted, the local member's level is 0 whatever the microphone reads.
    microphone->level = 0.9;
    runSync(engine->setMuted(true));
    sample();
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(1), 0.0);
    EXPECT_TRUE(entryOf(1).muted());
    EXPECT_FALSE(entryOf(1).speaking());
    EXPECT_EQ(entryOf(1).audioLevel(), 0);
    runSync(engine->setMuted(false));
    sample();
    EXPECT_FALSE(entryOf(1).muted());
    EXPECT_TRUE(entryOf(1).speaking());
    EXPECT_EQ(entryOf(1).audioLevel(), 90);
}

TEST_F(VoiceLevelsTest, AMemberWithoutAudioKeepsTheSitesLevel) {
    joinWithLucas();
    enterRoom(3); // Inès, listed with a level from the site, whose audio does not arrive here
    site->scriptOnce("POST", channelPath("heartbeat"),
                     SiteReply::json(QJsonObject{
                         {"peers", QJsonArray{QJsonObject{{"user_id", 1}}, QJsonObject{{"user_id", 2}},
                                              QJsonObject{{"user_id", 3}, {"audio_level", 35}}}}}));
    heartbeat();
    sample();
    EXPECT_DOUBLE_EQ(engine->audioLevelFor(3), 0.35);
    EXPECT_EQ(entryOf(3).audioLevel(), 35);
    EXPECT_TRUE(entryOf(3).speaking());
    // Lucas's reading wins over what the site says of him.
    site->scriptOnce("POST", channelPath("heartbeat"),
                     SiteReply::json(QJsonObject{
                         {"peers", QJsonArray{QJsonObject{{"user_id", 2}, {"audio_level", 70}}}}}));
    heartbeat();
    received->level = 0.0;
    sample();
    EXPECT_EQ(entryOf(2).audioLevel(), 0);
}

TEST_F(VoiceLevelsTest, SamplesRunEveryPeriodInTheForegroundOnly) {
    VoiceSettings settings = VoiceSettings::current();
    settings.levelSample = 20ms;
    VoiceSettings::setCurrent(settings);
    engine = std::make_unique<VoiceRoomService>();
    join();
    QSignalSpy notified(engine.get(), &VoiceRoomService::changed);
    QSignalSpy sidebar(&VoiceSidebarPresence::instance(), &VoiceSidebarPresence::changed);
    EXPECT_TRUE(waitUntil([&] { return notified.count() >= 4 && sidebar.count() >= 4; }));
    AppActivity::instance().setForeground(false);
    notified.clear();
    spinFor(200);
    EXPECT_EQ(notified.count(), 0);
}

} // namespace
