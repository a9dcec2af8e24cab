#pragma once

#include "voice_room_process_test.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

inline constexpr qint64 kGlareChannel = 12;
inline constexpr int kGlarePollMs = 100;
inline constexpr int kRejoins = 25;

/// Two member processes in one channel with short periods, each talking on a tone of its own; one of
/// them leaves and joins again and again, each time until both hear each other.
class VoiceMeshGlareTest : public VoiceRoomProcessTest {
protected:
    /// Whether member `a` and member `b` both posted an offer to the other since the log was cleared.
    bool offersCrossed(qint64 a, qint64 b) const {
        bool fromA = false;
        bool fromB = false;
        for (const SiteRequest &request : site->requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (body.value("type").toString() != QLatin1String("offer"))
                continue;
            const qint64 from = site->store<SiteAccounts>().userIdFor(request);
            const qint64 to = body.value("to_user_id").toInteger();
            fromA |= from == a && to == b;
            fromB |= from == b && to == a;
        }
        return fromA && fromB;
    }

    /// `mover` leaves and joins again `kRejoins` times: at once, or once the other has seen him go.
    /// Returns the rounds whose offers crossed.
    int rejoin(VoiceMemberProcess &mover, VoiceMemberProcess &stayer) {
        int crossed = 0;
        for (int round = 0; round < kRejoins; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            site->clearRequests();
            EXPECT_EQ(mover.leave(), QString());
            // Every other time the other member sees him go first (and closes that connection).
            if (round % 2 == 1) {
                EXPECT_TRUE(waitUntil([&] { return stayer.peer(mover.userId()).isEmpty(); }, 10000));
            }
            EXPECT_EQ(mover.join(kGlareChannel), QString());
            // What is heard from now on comes from the new connections (the meters read the last 200 ms).
            spinFor(150);
            const bool heard = waitUntil(
                [&] {
                    return mover.meter.hearsTone(stayer.userId() == 1 ? 440 : 660) &&
                           stayer.meter.hearsTone(mover.userId() == 1 ? 440 : 660);
                },
                30000);
            if (!heard) {
                ADD_FAILURE() << "no tone both ways within 30 s: " << describe({&mover, &stayer}) << "\n"
                              << whatIsHeard(mover, stayer) << "\n"
                              << whatIsHeard(stayer, mover);
                return crossed;
            }
            crossed += offersCrossed(mover.userId(), stayer.userId()) ? 1 : 0;
        }
        return crossed;
    }

    /// For failure messages: what `listener` plays (peak, pitch) and the packets it got from `talker`.
    static std::string whatIsHeard(VoiceMemberProcess &listener, VoiceMemberProcess &talker) {
        const auto received = listener.received().value(talker.userId());
        return listener.login().toStdString() + " plays peak " + std::to_string(listener.meter.peak()) +
               " at " + std::to_string(listener.meter.frequency()) + " Hz, got " +
               std::to_string(received.first) + " packets (" + std::to_string(received.second) +
               " bytes) from " + talker.login().toStdString();
    }

    void SetUp() override {
        VoiceRoomProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        camille = member("camille", kGlarePollMs, 1000);
        lucas = member("lucas", kGlarePollMs, 1000);
        ASSERT_EQ(camille->join(kGlareChannel), QString());
        ASSERT_EQ(lucas->join(kGlareChannel), QString());
        camille->writer.setTone(440);
        lucas->writer.setTone(660);
        ASSERT_TRUE(
            waitUntil([&] { return camille->meter.hearsTone(660) && lucas->meter.hearsTone(440); }, 30000))
            << describe({camille.get(), lucas.get()});
    }
    void TearDown() override {
        camille.reset();
        lucas.reset();
        VoiceRoomProcessTest::TearDown();
    }

    std::unique_ptr<VoiceMemberProcess> camille;
    std::unique_ptr<VoiceMemberProcess> lucas;
};
