// When a received track's decoded audio is mixed: at its own time while it comes in time, and later,
// once, by what it lacked, when the computer is too busy to decode it in time.

#include "voice/rtc/rtc_late_track.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t ms(std::int64_t value) {
    return value * RtcLateTrack::kMs;
}

TEST(RtcLateTrackTest, ATrackThatComesTooLateIsPlayedLaterOnceWithinABound) {
    const std::int64_t frame = ms(RtcMediaFormat::kFrameMs);
    const std::int64_t start = ms(5000);
    struct Step {
        const char *name;
        std::int64_t at;
        std::int64_t now;
        std::int64_t delay; ///< after the step; the block is played at `at` + it
    };
    const Step steps[] = {
        {"in time: its own time", start, start + RtcLateTrack::kInTime, 0},
        // 50 ms too late: held back by those and a frame more.
        {"too late", start + ms(20), start + ms(20) + RtcLateTrack::kInTime + ms(50), ms(50) + frame},
        {"as late again: no further", start + ms(40), start + ms(40) + RtcLateTrack::kInTime + ms(50),
         ms(50) + frame},
        {"in time again: the delay stays (no second gap)", start + ms(60), start + ms(60), ms(50) + frame},
        {"later still: by what it lacks now", start + ms(80),
         start + ms(80) + ms(50) + frame + RtcLateTrack::kInTime + ms(30), ms(80) + 2 * frame},
        {"seconds late: the bound", start + ms(100), start + ms(3100), RtcLateTrack::kMaxDelay},
    };
    RtcLateTrack track;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(track.playAt(step.at, step.now), step.at + step.delay);
        EXPECT_EQ(track.delay(), step.delay);
    }
}

} // namespace
