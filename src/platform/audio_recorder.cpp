/*
 * Makes recorders through one stored factory; create() tests it first, because calling an empty
 * std::function throws std::bad_function_call.
 */
#include "platform/audio_recorder.h"

namespace {
AudioRecorder::Factory &installed() {
    static AudioRecorder::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<AudioRecorder> AudioRecorder::create() {
    return installed() ? installed()() : nullptr;
}

void AudioRecorder::setFactory(Factory factory) {
    installed() = std::move(factory);
}
