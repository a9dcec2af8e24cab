/*
 * Builds players from the installed factory; setFactory replaces it for later calls and leaves
 * existing players alone.
 */
#include "platform/looping_sound.h"

namespace {
LoopingSound::Factory &installed() {
    static LoopingSound::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<LoopingSound> LoopingSound::create() {
    return installed() ? installed()() : nullptr;
}

void LoopingSound::setFactory(Factory factory) {
    installed() = std::move(factory);
}
