/*
 * Keeps one process-wide settings value, read by copy and replaced whole by `setCurrent`.
 */
#include "voice/engine/voice_settings.h"

namespace {

VoiceSettings &stored() {
    static VoiceSettings settings;
    return settings;
}

} // namespace

VoiceSettings VoiceSettings::current() {
    return stored();
}

void VoiceSettings::setCurrent(const VoiceSettings &settings) {
    stored() = settings;
}
