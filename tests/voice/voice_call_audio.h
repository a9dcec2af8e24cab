#pragma once

// One-to-one calls between two member processes, each with the call controller, the ringtone and the
// engine over the GStreamer stack on a microphone and an output of its own, signed in to this test's
// stand-in site. What is measured is what the members hear: the ringtone at both outputs while the
// call rings, and each other's voice once it is answered.

#include "engine/voice_room_process_test.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

/// The periods of the members' call controllers: short, so that a test runs a few calls.
inline constexpr int kCallPollMs = 500;
inline constexpr int kCallWatchMs = 1000;
/// The ringtone's file lasts 2 s: two chimes in its first 0.85 s, then a pause.
inline constexpr int kRingtoneLoopMs = 2000;
/// The voices of the call, away from the ringtone's pitches (659 and 831 Hz).
inline constexpr double kCallerTone = 440;
inline constexpr double kCalleeTone = 550;

class VoiceCallAudioTest : public VoiceRoomProcessTest {
protected:
    void SetUp() override {
        VoiceRoomProcessTest::SetUp();
        if (IsSkipped())
            return;
        camille = callMember(QStringLiteral("camille"));
        lucas = callMember(QStringLiteral("lucas"));
        ASSERT_EQ(camille->userId(), 1);
        ASSERT_EQ(lucas->userId(), 2);
    }
    void TearDown() override {
        camille.reset();
        lucas.reset();
        VoiceRoomProcessTest::TearDown();
    }

    /// A member process that watches for calls, as the private-message pages make it do.
    std::unique_ptr<VoiceMemberProcess> callMember(const QString &login) {
        auto process = member(login, 250, 1000, 400,
                              {"--call-poll-ms", QString::number(kCallPollMs), "--call-watch-ms",
                               QString::number(kCallWatchMs)});
        process->send(QStringLiteral("watch-calls"));
        EXPECT_EQ(process->waitDone(QStringLiteral("watch-calls")), QString());
        return process;
    }

    static QJsonObject callOf(const VoiceMemberProcess &member) {
        return member.state().value("call").toObject();
    }
    static QString statusOf(const VoiceMemberProcess &member) {
        return callOf(member).value("status").toString();
    }
    static bool hasCall(const VoiceMemberProcess &member) { return !callOf(member).isEmpty(); }

    static int captureStreams(const VoiceMemberProcess &member) { return member.devices.captureStreams(); }

    /// Listens to both outputs until each has heard the ringtone over a span longer than its file (so
    /// the sound started over), or for at most `timeoutMs`: the span each heard.
    static std::pair<qint64, qint64> listenForRingtone(VoiceMemberProcess &a, VoiceMemberProcess &b,
                                                       int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        qint64 first[2] = {-1, -1};
        qint64 span[2] = {0, 0};
        while (clock.elapsed() < timeoutMs && (span[0] < kRingtoneLoopMs || span[1] < kRingtoneLoopMs)) {
            spinFor(50);
            int side = 0;
            for (VoiceMemberProcess *member : {&a, &b}) {
                if (member->meter.peak(100) >= 0.05) {
                    if (first[side] < 0)
                        first[side] = clock.elapsed();
                    span[side] = clock.elapsed() - first[side];
                }
                ++side;
            }
        }
        return {span[0], span[1]};
    }

    /// Whether the output stays silent for `ms` (longer than the ringtone's pause).
    static bool staysSilent(VoiceMemberProcess &member, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            spinFor(50);
            if (member.meter.peak(100) >= 0.02)
                return false;
        }
        return true;
    }

    /// Waits until an output is quiet: a stopped ringtone's last chime, or the meter behind on a
    /// loaded machine, may still be heard a moment after the call's state changed. A ringtone that
    /// still loops is quiet in its pause too, and `staysSilent` over a whole loop hears it.
    static void waitForQuiet(VoiceMemberProcess &member) {
        EXPECT_TRUE(waitUntil([&] { return member.meter.hearsSilence(); }, 5000))
            << "still heard, peak " << member.meter.peak();
    }

    /// `caller` calls `callee`; both ring.
    void ring(VoiceMemberProcess &caller, VoiceMemberProcess &callee) {
        caller.send(QStringLiteral("call %1").arg(callee.userId()));
        ASSERT_EQ(caller.waitDone(QStringLiteral("call")), QString());
        ASSERT_TRUE(waitUntil(
            [&] {
                return statusOf(caller) == QLatin1String("ringing") &&
                       statusOf(callee) == QLatin1String("ringing");
            },
            10000))
            << "caller " << statusOf(caller).toStdString() << ", callee " << statusOf(callee).toStdString();
        const auto [atCaller, atCallee] = listenForRingtone(caller, callee, 4 * kRingtoneLoopMs);
        EXPECT_GE(atCaller, kRingtoneLoopMs) << "the caller heard the ringtone over " << atCaller << " ms";
        EXPECT_GE(atCallee, kRingtoneLoopMs) << "the callee heard the ringtone over " << atCallee << " ms";
    }

    /// `member` goes to the background while the call rings: his ringtone stops, the other's goes on;
    /// back in the foreground his rings again.
    void ringInTheBackground(VoiceMemberProcess &member, VoiceMemberProcess &other) {
        member.send(QStringLiteral("background"));
        ASSERT_EQ(member.waitDone(QStringLiteral("background")), QString());
        waitForQuiet(member);
        EXPECT_TRUE(staysSilent(member, kRingtoneLoopMs + 500)) << "the ringtone plays in the background";
        EXPECT_TRUE(waitUntil([&] { return other.meter.peak(100) >= 0.05; }, 2 * kRingtoneLoopMs))
            << "the other member's ringtone stopped";
        member.send(QStringLiteral("foreground"));
        ASSERT_EQ(member.waitDone(QStringLiteral("foreground")), QString());
        EXPECT_TRUE(waitUntil([&] { return member.meter.peak(100) >= 0.05; }, kRingtoneLoopMs + 2000))
            << "no ringtone back in the foreground";
    }

    /// `callee` answers: the ringtone goes at both ends, and each hears the other's voice.
    void answer(VoiceMemberProcess &caller, VoiceMemberProcess &callee) {
        callee.send(QStringLiteral("answer"));
        ASSERT_EQ(callee.waitDone(QStringLiteral("answer")), QString());
        ASSERT_TRUE(waitUntil(
            [&] {
                return callOf(caller).value("joined").toBool() && callOf(callee).value("joined").toBool();
            },
            30000))
            << "caller " << statusOf(caller).toStdString() << ", callee " << statusOf(callee).toStdString();
        waitForQuiet(caller);
        waitForQuiet(callee);
        // Longer than the ringtone's file: a ringtone still looping would be heard.
        EXPECT_TRUE(staysSilent(caller, kRingtoneLoopMs + 500)) << "the caller still rings";
        EXPECT_TRUE(staysSilent(callee, kRingtoneLoopMs + 500)) << "the callee still rings";

        caller.writer.setTone(kCallerTone);
        callee.writer.setTone(kCalleeTone);
        EXPECT_TRUE(waitUntil(
            [&] { return callee.meter.hearsTone(kCallerTone) && caller.meter.hearsTone(kCalleeTone); },
            30000))
            << "the callee hears " << callee.meter.frequency() << " Hz, the caller "
            << caller.meter.frequency() << " Hz";
        EXPECT_GE(captureStreams(caller), 1);
        EXPECT_GE(captureStreams(callee), 1);
    }

    /// `member` mutes: the other stops hearing him until he unmutes.
    void muteAndUnmute(VoiceMemberProcess &member, VoiceMemberProcess &other, double tone) {
        member.send(QStringLiteral("mute"));
        ASSERT_EQ(member.waitDone(QStringLiteral("mute")), QString());
        EXPECT_TRUE(callOf(member).value("muted").toBool());
        EXPECT_TRUE(waitUntil([&] { return other.meter.hearsSilence(); }, 5000)) << other.meter.peak();
        member.send(QStringLiteral("unmute"));
        ASSERT_EQ(member.waitDone(QStringLiteral("unmute")), QString());
        EXPECT_TRUE(waitUntil([&] { return other.meter.hearsTone(tone); }, 10000)) << other.meter.frequency();
    }

    /// `hanger` hangs up: the other's call ends within a watch period (and the reply's way), and
    /// neither microphone is recorded any more.
    void hangUp(VoiceMemberProcess &hanger, VoiceMemberProcess &other) {
        hanger.send(QStringLiteral("hangup"));
        ASSERT_EQ(hanger.waitDone(QStringLiteral("hangup")), QString());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(waitUntil([&] { return !hasCall(hanger); }, 2000));
        EXPECT_TRUE(waitUntil([&] { return !hasCall(other); }, 10000));
        // A watch period, and one more for the site's reply on a loaded machine.
        EXPECT_LE(clock.elapsed(), 2 * kCallWatchMs)
            << "the other end saw the call end after " << clock.elapsed() << " ms";
        hanger.writer.setSilent();
        other.writer.setSilent();
        EXPECT_TRUE(
            waitUntil([&] { return captureStreams(hanger) == 0 && captureStreams(other) == 0; }, 5000))
            << "capture streams left: " << captureStreams(hanger) << " and " << captureStreams(other);
        EXPECT_TRUE(
            waitUntil([&] { return hanger.meter.hearsSilence() && other.meter.hearsSilence(); }, 5000));
    }

    /// `caller` calls `callee` three times: the callee goes to the background while it rings, the
    /// call is answered, the caller mutes once, the caller hangs up; the caller goes to the
    /// background while it rings, the call is answered, the callee hangs up; the callee declines.
    void callThreeTimes(VoiceMemberProcess &caller, VoiceMemberProcess &callee) {
        {
            SCOPED_TRACE("first call");
            ring(caller, callee);
            ringInTheBackground(callee, caller);
            answer(caller, callee);
            muteAndUnmute(caller, callee, kCallerTone);
            hangUp(caller, callee);
        }
        {
            SCOPED_TRACE("second call");
            ring(caller, callee);
            ringInTheBackground(caller, callee);
            answer(caller, callee);
            hangUp(callee, caller);
        }
        {
            SCOPED_TRACE("third call, declined");
            caller.send(QStringLiteral("call %1").arg(callee.userId()));
            ASSERT_EQ(caller.waitDone(QStringLiteral("call")), QString());
            ASSERT_TRUE(waitUntil([&] { return statusOf(callee) == QLatin1String("ringing"); }, 10000));
            callee.send(QStringLiteral("decline"));
            ASSERT_EQ(callee.waitDone(QStringLiteral("decline")), QString());
            EXPECT_TRUE(
                waitUntil([&] { return !hasCall(caller) && !hasCall(callee); }, 2 * kCallWatchMs + 1000));
            waitForQuiet(caller);
            waitForQuiet(callee);
            EXPECT_TRUE(staysSilent(caller, kRingtoneLoopMs + 500));
            EXPECT_TRUE(staysSilent(callee, kRingtoneLoopMs + 500));
            EXPECT_EQ(captureStreams(caller), 0);
            EXPECT_EQ(captureStreams(callee), 0);
        }
    }

    std::unique_ptr<VoiceMemberProcess> camille;
    std::unique_ptr<VoiceMemberProcess> lucas;
};
