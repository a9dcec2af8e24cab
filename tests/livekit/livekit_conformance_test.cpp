// The stand-in LiveKit server held against the official LiveKit Node SDK: two SDK participants in
// one room.

#include "support/livekit_conformance.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

TEST(LiveKitConformanceTest, TwoSdkParticipantsHearSeeAndFollowEachOther) {
    const QString unavailable = NodeParticipant::unavailableReason();
    ASSERT_TRUE(unavailable.isEmpty()) << unavailable.toStdString();
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LIVEKIT_URL"), server->url());
    environment.insert(
        QStringLiteral("TOKEN_A"),
        server->token(QStringLiteral("u7"), QStringLiteral("Alice Martin"), QStringLiteral("salon-12")));
    environment.insert(QStringLiteral("TOKEN_B"), server->token(QStringLiteral("u8"), QStringLiteral("Bruno"),
                                                                QStringLiteral("salon-12")));
    environment.insert(QStringLiteral("A_IDENTITY"), QStringLiteral("u7"));
    environment.insert(QStringLiteral("A_NAME"), QStringLiteral("Alice Martin"));
    NodeParticipant script(QStringLiteral("two_participants.mjs"), environment);
    ASSERT_TRUE(waitUntil([&] { return script.saw(QStringLiteral("muteA")) || !script.running(); }, 45000))
        << script.transcript().toStdString();
    EXPECT_TRUE(server->muteMicrophone(QStringLiteral("salon-12"), QStringLiteral("u7")));
    ASSERT_TRUE(waitUntil([&] { return !script.running(); }, 60000)) << script.transcript().toStdString();
    EXPECT_EQ(script.exitCode(), 0) << script.transcript().toStdString();
    EXPECT_TRUE(script.saw(QStringLiteral("passed"))) << script.transcript().toStdString();
    EXPECT_TRUE(waitUntil([&] { return server->identities(QStringLiteral("salon-12")).isEmpty(); }));
}
