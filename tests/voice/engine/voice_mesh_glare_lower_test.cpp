// The lower id leaves and joins again with short periods: the member who stayed saw her go and offers
// to her at his next poll while her own offer waits for him. Both offers cross; the higher id gives
// way, and the two hear each other every time.

#include "voice_mesh_glare.h"

namespace {

TEST_F(VoiceMeshGlareTest, TheLowerIdRejoinsAndTheOffersCross) {
    // Lucas, who has seen her go, offers to her at his next poll while her own offer waits for him.
    const int crossed = rejoin(*camille, *lucas);
    EXPECT_GE(crossed, kRejoins / 2) << "offers crossed in " << crossed << " of " << kRejoins << " rejoins";
}

} // namespace
