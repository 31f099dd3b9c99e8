// The GL core's render-target records, its statistics start-up and the
// frame-buffer grab it passes to the platform.
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/lunabox/src/glplat/glxtarget.h"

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

void glGrabFrameBufferToTexture(u32 handle, u32 dstWidth, u32 dstHeight, u32 srcX, u32 srcY, u32 srcWidth,
                                u32 srcHeight) {
  glPlatGrabFrameBufferToTexture(handle, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight);
}
