// Real audio in a voice channel whose room is on the stand-in LiveKit server: two member processes
// (the engine over the GStreamer stack) and one participant of the official LiveKit Node SDK.

#include "livekit_stand_in_server.h"
#include "messenger_site_state.h"
#include "services/site_route_prefixes.h"
#include "support/livekit_conformance.h"
#include "voice_room_process_test.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kChannel = 12;

using VoiceLiveKitAudioTest = VoiceRoomProcessTest;

/// The members its `peers` show speaking.
QList<qint64> speakers(const VoiceMemberProcess &member) {
    // A missing `peers` or `speaking` reads as empty or false, so a member with no room yet gives
    // an empty list. Ids keep the order of `peers`.
    QList<qint64> ids;
    for (const QJsonValue &entry : member.state().value("peers").toArray()) {
        if (entry.toObject().value("speaking").toBool())
            ids.append(entry.toObject().value("user_id").toInteger());
    }
    return ids;
}

// The stages build on one another: the mute is only meaningful while the tone of the stage before
// still plays, and the stop needs both members still joined.
TEST_F(VoiceLiveKitAudioTest, AToneReachesEveryoneElseAMuteShowsEverywhereAndAStoppedServerEndsTheRoom) {
    const QString unavailable = NodeParticipant::unavailableReason();
    ASSERT_TRUE(unavailable.isEmpty()) << unavailable.toStdString();
    LiveKitStandInSettings settings;
    settings.pingInterval = 1;
    settings.pingTimeout = 3;
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer(settings);
    MessengerSiteState &state = site->store<MessengerSiteState>();
    const QString room = MessengerSiteState::LiveKitRooms::roomOf(kChannel);
    // The raw pointer lets the token function outlive `server` as an object, but it may be called
    // only while the server exists.
    LiveKitStandInServer *media = server.get();
    state.liveKit.channelIds = {kChannel};
    state.liveKit.url = media->url();
    state.liveKit.token = [media](const QString &identity, const QString &name, const QString &room) {
        return media->token(identity, name, room);
    };

    auto camille = member("camille");
    auto lucas = member("lucas");
    // A join gives its failure as text, so an empty string means success.
    ASSERT_EQ(camille->join(kChannel), QString());
    ASSERT_EQ(lucas->join(kChannel), QString());
    // The SDK participant sends silence and listens for the tone.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LIVEKIT_URL"), media->url());
    // Inès takes her token straight from the server, without a join through the site. Her identity
    // `u3` is what makes her member 3 in the engines' lists.
    environment.insert(QStringLiteral("TOKEN"),
                       media->token(QStringLiteral("u3"), QStringLiteral("Inès"), room));
    environment.insert(QStringLiteral("SEND_FREQUENCY"), QStringLiteral("0"));
    environment.insert(QStringLiteral("HEAR_FREQUENCY"), QStringLiteral("440"));
    NodeParticipant ines(QStringLiteral("peer.mjs"), environment);
    ASSERT_TRUE(waitUntil([&] { return ines.saw(QStringLiteral("published")) || !ines.running(); }, 30000))
        << ines.transcript().toStdString();
    for (VoiceMemberProcess *m : {camille.get(), lucas.get()}) {
        EXPECT_TRUE(waitUntil([&] {
            // Each member looks for Inès and for the other one: camille waits for 2, lucas for 1.
            return !m->peer(3).isEmpty() && !m->peer(m == camille.get() ? 2 : 1).isEmpty();
        })) << m->login().toStdString();
        // The name in her token is expected here.
        EXPECT_EQ(m->peer(3).value("display_name").toString(), QStringLiteral("Inès"));
    }

    camille->writer.setTone(440);
    EXPECT_TRUE(waitUntil([&] { return lucas->meter.hearsTone(440); }, 30000))
        << "lucas hears " << lucas->meter.frequency() << " Hz at " << lucas->meter.peak();
    EXPECT_TRUE(waitUntil([&] { return ines.saw(QStringLiteral("heardTone")); }, 30000))
        << ines.transcript().toStdString();
    // Checked once the others have heard the tone, so an echo of her own microphone would have had
    // time to come back.
    EXPECT_TRUE(camille->meter.hearsSilence()) << camille->meter.peak();
    // The server's speakers: camille, and nobody else, in both members' lists.
    for (VoiceMemberProcess *m : {camille.get(), lucas.get()}) {
        // The whole list is compared: {1, 2} or an empty list keeps the wait going.
        EXPECT_TRUE(waitUntil([&] { return speakers(*m) == QList<qint64>{1}; }, 10000))
            << m->login().toStdString() << " shows " << speakers(*m).size() << " speaking";
    }

    // The writer still produces the tone here, so the silence lucas hears below can come only from
    // the mute.
    camille->send(QStringLiteral("mute"));
    ASSERT_EQ(camille->waitDone(QStringLiteral("mute")), QString());
    // Her own entry must be right as soon as the command is done; the others learn of the mute
    // through the server and are waited for.
    EXPECT_TRUE(camille->peer(1).value("muted").toBool());
    EXPECT_TRUE(waitUntil([&] { return lucas->peer(1).value("muted").toBool(); }, 10000));
    EXPECT_TRUE(waitUntil([&] {
        return ines.saw(QStringLiteral("trackMuted"), QStringLiteral("identity"), QStringLiteral("u1"));
    })) << ines.transcript().toStdString();
    EXPECT_TRUE(waitUntil([&] { return lucas->meter.hearsSilence(); }, 10000));
    camille->writer.setSilent();

    // The server goes away: each engine leaves with the error and tells the site.
    const QString leavePath =
        SiteRoutePrefix::kMessenger + QStringLiteral("/channels/%1/voice/leave").arg(kChannel);
    // Counted before the stop, so that the final check sees only the leaves it causes.
    const qsizetype leavesBefore = site->requestsTo(leavePath).size();
    ines.closeInput();
    server.reset();
    // The token function points at the server just destroyed, so it goes before the waits below
    // let the site handle another request.
    state.liveKit.token = nullptr;
    for (VoiceMemberProcess *m : {camille.get(), lucas.get()}) {
        EXPECT_TRUE(waitUntil([&] { return !m->state().value("joined").toBool(); }, 15000))
            << m->login().toStdString();
        // Read without a wait: the error must already show when `joined` turns false.
        EXPECT_EQ(m->state().value("error").toString(), QStringLiteral("Connexion au salon vocal perdue."));
    }
    // One leave from each of the two processes: from 0 before the stop, the count must reach 2.
    EXPECT_TRUE(waitUntil([&] { return site->requestsTo(leavePath).size() == leavesBefore + 2; }));
}

} // namespace
