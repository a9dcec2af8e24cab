#include "voice/rtc/rtc_stack.h"

#include "voice/rtc/gst_rtc_stack.h"

namespace {

std::function<std::unique_ptr<RtcStack>()> &testingFactory() {
    static std::function<std::unique_ptr<RtcStack>()> factory;
    return factory;
}

} // namespace

std::unique_ptr<RtcStack> RtcStack::create() {
    if (testingFactory())
        return testingFactory()();
    return std::make_unique<GstRtcStack>();
}

void RtcStack::setFactoryForTesting(std::function<std::unique_ptr<RtcStack>()> factory) {
    testingFactory() = std::move(factory);
}
