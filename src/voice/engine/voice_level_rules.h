#pragma once

#include <algorithm>
#include <cmath>

/// How a level (0..1) becomes a voice member's `speaking` and `audio_level`, everywhere in the voice
/// code.
namespace VoiceLevelRules {

/// The level from which an unmuted member counts as speaking.
inline constexpr double kSpeakingLevel = 0.06;

inline bool speaking(bool muted, double level) {
    return !muted && level >= kSpeakingLevel;
}

/// The level in percent, to the nearest integer (halves away from zero), held to 0..100.
inline int percent(double level) {
    if (!std::isfinite(level))
        return 0;
    return static_cast<int>(std::clamp(std::round(level * 100.0), 0.0, 100.0));
}

} // namespace VoiceLevelRules
