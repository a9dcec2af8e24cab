/*
 * Makes players through one stored factory, kept in a function-local static so that it exists
 * whenever setFactory first runs.
 */
#include "platform/audio_player.h"

namespace {
AudioPlayer::Factory &installed() {
    static AudioPlayer::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create() {
    return installed() ? installed()() : nullptr;
}

void AudioPlayer::setFactory(Factory factory) {
    installed() = std::move(factory);
}
