#pragma once

#include "voice/rtc/rtc_media_format.h"

#include <algorithm>
#include <cstdint>

/// When a received track's decoded audio is mixed. The mixer plays a block a little after its time
/// and drops what comes later still. On a busy computer a track's decoding may be late by more, and
/// then every one of its blocks is: the member heard nothing, or pieces of his voice. A track that
/// comes too late is played later from then on, by what it lacked and one frame more, within a bound:
/// one gap, then all of it. Times in nanoseconds of the room's running time; its decoding thread's.
class RtcLateTrack {
public:
    static constexpr std::int64_t kMs = 1'000'000;
    /// The most a slow track is held back: past it, its late audio is dropped as before.
    static constexpr std::int64_t kMaxDelay = 400 * kMs;
    /// How late a block may reach the mixer's input and still be mixed: the jitter buffer's wait and
    /// half the mixer's.
    static constexpr std::int64_t kInTime =
        RtcMediaFormat::kReceiveLatencyMs * kMs + RtcMediaFormat::kMixLatencyMs * kMs / 2;

    /// The time the block of time `at`, handed over at `now`, is played at.
    std::int64_t playAt(std::int64_t at, std::int64_t now) {
        const std::int64_t due = at + m_delay + kInTime;
        if (now > due && m_delay < kMaxDelay)
            m_delay = std::min(kMaxDelay, m_delay + (now - due) + RtcMediaFormat::kFrameMs * kMs);
        return at + m_delay;
    }
    std::int64_t delay() const { return m_delay; }

private:
    std::int64_t m_delay = 0;
};
