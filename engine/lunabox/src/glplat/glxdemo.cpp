// The demonstration frame.
#include "engine/lunabox/src/glplat/glxdemo.h"

#include "engine/global/src/core/colour.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/os/os.h"

namespace {

constexpr u32 kBytesPerTexel = 4;

// Writing byte by byte fixes the order as red, green, blue, alpha on a host of either byte order,
// with alpha opaque: 0xE02010 is stored as E0 20 10 FF.
void PutTexel(u8* texel, u32 rgb) {
  texel[0] = static_cast<u8>(rgb >> 16);
  texel[1] = static_cast<u8>(rgb >> 8);
  texel[2] = static_cast<u8>(rgb);
  texel[3] = 255;
}

}  // namespace

bool glxDemoSetup() {
  const u32 handle = glHash(GLX_DEMO_TEXTURE);
  // A texture already registered ends the call here, so glxDemoFrame can call this every frame and
  // pay only for the lookup.
  if (glx_GetTex(handle, /*reportMissing=*/false, /*allowGrid=*/false) != nullptr) return true;
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(GLX_DEMO_TEXTURE_SIZE, GLX_DEMO_TEXTURE_SIZE, ZKTex_RGBA8, 1, /*keepLinear=*/true,
                  /*mainHeap=*/false);
  // The two buffers are what tell whether Create succeeded; the loop below writes straight through
  // m_pLinear.
  if (texture->m_pLinear == nullptr || texture->m_pTiled == nullptr) {
    OSReport("glxDemoSetup: the demonstration texture could not be made\n");
    return false;
  }
  for (u32 y = 0; y < GLX_DEMO_TEXTURE_SIZE; ++y) {
    for (u32 x = 0; x < GLX_DEMO_TEXTURE_SIZE; ++x) {
      const bool left = x < GLX_DEMO_TEXTURE_SIZE / 2;
      // Rows are stored without padding: texel (5, 2) starts at byte (2 * 8 + 5) * 4 = 84 and, as
      // 5 is not below 4, takes the right colour.
      PutTexel(texture->m_pLinear + (y * GLX_DEMO_TEXTURE_SIZE + x) * kBytesPerTexel,
               left ? GLX_DEMO_LEFT_COLOUR : GLX_DEMO_RIGHT_COLOUR);
    }
  }
  // Tiling reads the linear texels, so it must follow the fill, and m_pLinear must not be used
  // after it.
  texture->Swizzle(/*freeLinear=*/true);
  texture->Prepare();
  return glx_AddTex(handle, texture);
}

bool glxDemoFrame(bool screenshot) {
  // Set-up comes before glBeginFrame, so a failure here leaves no frame open.
  if (!glxDemoSetup()) return false;
  glBeginFrame();

  // Screen space: the 2-D coordinates of game code, y downwards.
  const u32 projection = glAllocMatrix();
  if (projection == GL_MATRIX_INVALID) {
    OSReport("glxDemoFrame: no frame memory for the projection\n");
    // The frame is already open, so even this failure ends and sends it to keep the brackets
    // paired.
    glEndFrame();
    glSendFrame();
    return false;
  }
  tzMatrix4 screen;
  glMatrixOrthographic(screen, glGetOrthographicWidth(), glGetOrthographicHeight());
  glSetMatrix(projection, screen);
  glViewSetProjectionMatrix(GLX_DEMO_VIEW, projection);

  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(false);
  glSetCurrentTexture(glGetTexture(GLX_DEMO_TEXTURE), GLTT_Diffuse);
  glPoly2 quad;
  tzColour white;
  white.Set(255, 255, 255, 255);
  quad.SetColour(white);
  quad.SetupRectangle(GLX_DEMO_QUAD_X, GLX_DEMO_QUAD_Y, GLX_DEMO_QUAD_W, GLX_DEMO_QUAD_H, 0.0f);
  // The result is kept until the end, so a failed attach still restores the caller's state and
  // closes the frame.
  const bool attached = quad.Attach(GLX_DEMO_VIEW, 0);
  glStateRestore(saved);

  glEndFrame();
  // Raised before the send because the swap that writes the picture runs inside it.
  if (screenshot) glx_ScreenShot = true;
  glSendFrame();
  if (!attached) OSReport("glxDemoFrame: the quad could not be attached\n");
  return attached;
}
