// The higher id leaves and joins again with short periods: his new connection offers to a member who,
// after a quick rejoin, still holds his old connection. The offer's own session replaces it, and the
// two hear each other every time.

#include "voice_mesh_glare.h"

namespace {

TEST_F(VoiceMeshGlareTest, TheHigherIdRejoins) {
    // His offers reach a member who may still hold his old connection.
    rejoin(*lucas, *camille);
}

} // namespace
