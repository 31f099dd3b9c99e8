// The GL core's render-target records and its statistics start-up.
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"

namespace {

GLTarget targets[GL_TARGET_COUNT];
u32 targetTextures[GL_TARGET_COUNT];

}  // namespace

void gl_TargetStartup() {
  for (int t = 0; t < GL_TARGET_COUNT; ++t) {
    targets[t].bClearColour = 1;
    targets[t].bClearDepth = 1;
    targets[t].colour.Set(0, 0, 0, 0);
    targets[t].bStaging = 0;
    targetTextures[t] = GL_HANDLE_NONE;
  }
}

void gl_StatStartup() {}
