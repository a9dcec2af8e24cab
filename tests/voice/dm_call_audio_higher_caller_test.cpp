// Lucas (id 2) calls Camille (id 1) three times: the ringtone at both ends, their voices both ways,
// mute, hang-up on either side and a refused call.

#include "voice_call_audio.h"

namespace {

TEST_F(VoiceCallAudioTest, TheHigherIdCallsTheLowerOne) {
    callThreeTimes(*lucas, *camille);
}

} // namespace
