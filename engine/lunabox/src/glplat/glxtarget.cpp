// Render targets and frame-buffer grabs.  A target is an ordinary registered
// texture whose image the graphics processor fills by copying a rectangle of
// the embedded frame buffer; the copies run in command order, so a later draw
// that samples a target sees the copy.
#include "engine/lunabox/src/glplat/glxtarget.h"

#include <cstdio>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

namespace {

// Room for "target/pshadow_updated%02d" and its siblings.
constexpr u32 kNameSize = 48;

tzVector4 Vector4(f32 x, f32 y, f32 z, f32 w) {
  tzVector4 v;
  v.x = x, v.y = y, v.z = z, v.w = w;
  return v;
}

u8* clearz_mem = nullptr;
PlatTexture* s_Shadow[GLX_NUM_PSHADOWS] = {};
PlatTexture* s_DOF = nullptr;
u32 s_TargetBytes = 0;

// The write switches and depth mode of a grab: set on entry through the
// caching wrappers, put back on exit.
class GrabBracket {
public:
  GrabBracket(bool colourWrites, bool depthTest) {
    m_Colour = zkSetColourUpdate(colourWrites);
    m_Alpha = zkSetAlphaUpdate(colourWrites);
    zkSaveZMode();
    zkSetZMode(depthTest, ZK_LEQUAL, true);
  }
  ~GrabBracket() {
    zkSetColourUpdate(m_Colour);
    zkSetAlphaUpdate(m_Alpha);
    zkRestoreZMode();
  }
  GrabBracket(const GrabBracket&) = delete;
  GrabBracket& operator=(const GrabBracket&) = delete;

private:
  bool m_Colour;
  bool m_Alpha;
};

// The copy format of a texture format; false for one the copies cannot write.
bool CopyFormatOf(eZKTextureFormat format, ZKTexFmt* out) {
  switch (format) {
    case ZKTex_RGB565: *out = ZK_TF_RGB565; return true;
    case ZKTex_RGB5A3: *out = ZK_TF_RGB5A3; return true;
    case ZKTex_RGBA8: *out = ZK_TF_RGBA8; return true;
    case ZKTex_IA8: *out = ZK_TF_IA8; return true;
    case ZKTex_I8:
    case ZKTex_A8: *out = ZK_TF_I8; return true;
    case ZKTex_I4: *out = ZK_TF_I4; return true;
    case ZKTex_CI8: *out = ZK_TF_CI8; return true;
    // The copies here encode no compressed blocks.
    case ZKTex_CMPR:
    default: return false;
  }
}

// A one-level target texture with a zeroed image in resource memory,
// registered under the name's handle.
PlatTexture* MakeTarget(const char* name, u16 width, u16 height, eZKTextureFormat format) {
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(width, height, format, 1, /*keepLinear=*/false, /*mainHeap=*/false);
  if (texture->m_pTiled == nullptr) {
    OSReport("glxInitTargets: the target \"%s\" could not be made\n", name);
    return nullptr;
  }
  texture->Prepare();
  s_TargetBytes += LBTextureReadSize(format, width, height, 1);
  if (!glx_AddTex(glGetTexture(name), texture)) return nullptr;
  return texture;
}

// Copies the rectangle into the image, halved with the box filter when box;
// clears the rectangle afterwards when clear.
void CopyRect(void* image, u32 x, u32 y, u32 width, u32 height, u32 dstWidth, u32 dstHeight, ZKTexFmt format,
              bool box, bool clear) {
  ZKSetTexCopySrc(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(width), static_cast<u16>(height));
  ZKSetTexCopyDst(static_cast<u16>(dstWidth), static_cast<u16>(dstHeight), format, box);
  ZKCopyTex(image, clear);
}

// The throw-away halved copy of the whole frame buffer that clears it (as far
// as the write switches let it).  Nothing reads clearz_mem, so the copy is
// only its clear.
void ClearByCopy() {
  ZKSetTexCopySrc(0, 0, static_cast<u16>(ZK_EFB_WIDTH), static_cast<u16>(ZK_EFB_HEIGHT));
  ZKSetTexCopyDst(static_cast<u16>(ZK_EFB_WIDTH / 2), static_cast<u16>(ZK_EFB_HEIGHT / 2), ZK_CTF_R8, /*mipmap=*/true);
  ZKCopyTexClearOnly();
}

void ReportMissingGrab(bool& reported, const char* grab, const char* view) {
  if (reported) return;
  reported = true;
  OSReport("%s: refused, this platform has no target for the %s view; the view draws without its grab\n", grab, view);
}

}  // namespace

// ---- start-up ---------------------------------------------------------------------------

void glxInitTargets() {
  s_TargetBytes = 0;
  tzFree(clearz_mem);
  clearz_mem = static_cast<u8*>(TZ_MALLOC(GLX_CLEARZ_MEM_SIZE, GLX_TARGET_ALIGNMENT, false, "Rendering/Targets"));
  if (clearz_mem == nullptr) {
    OSReport("glxInitTargets: no %u bytes for the clearing copy; depth clears and shadow grabs are refused\n",
             GLX_CLEARZ_MEM_SIZE);
  } else {
    s_TargetBytes += GLX_CLEARZ_MEM_SIZE;
  }
  // The grab target's image is the graphics layer's shared block: the movie
  // player decodes into it while the grab views are skipped.
  const PlatTexture* grab = MakeTarget(GrabTextureName, GLX_GRAB_WIDTH, GLX_GRAB_HEIGHT, ZKTex_RGB565);
  glx_SharedMemory = grab != nullptr ? grab->m_pTiled : nullptr;
  glx_SharedSize = grab != nullptr ? LBTextureReadSize(ZKTex_RGB565, GLX_GRAB_WIDTH, GLX_GRAB_HEIGHT, 1) : 0;
  glx_SharedLock = false;
  s_DOF = MakeTarget(DOFTextureName, GLX_DOF_WIDTH, GLX_DOF_HEIGHT, ZKTex_RGB565);
  for (u32 i = 0; i < GLX_NUM_PSHADOWS; ++i) {
    char name[kNameSize];
    std::snprintf(name, sizeof(name), GLX_PSHADOW_NAME, i);
    s_Shadow[i] = MakeTarget(name, GLX_PSHADOW_SIZE, GLX_PSHADOW_SIZE, ZKTex_A8);
  }
  tDebugPrintManager::Print(DC_GL, "glxTarget used %uKB for targets\n", s_TargetBytes / 1024u);
}

void glxPostInitTargets() {
  glConstantSet(GLX_PSHADOW_NUM_NAME, Vector4(static_cast<f32>(GLX_NUM_PSHADOWS), 0.0f, 0.0f, 0.0f));
}

u32 glxTargetBytes() { return s_TargetBytes; }

// ---- grabs and clears ----------------------------------------------------------------------

void glPlatGrabFrameBufferToTexture(u32 handle, u32 dstWidth, u32 dstHeight, u32 srcX, u32 srcY, u32 srcWidth,
                                    u32 srcHeight) {
  PlatTexture* texture = glx_GetTex(handle, /*reportMissing=*/false, /*allowGrid=*/true);
  if (texture == nullptr || texture->m_pTiled == nullptr) {
    OSReport("glPlatGrabFrameBufferToTexture: refused, no texture 0x%08X\n", handle);
    return;
  }
  ZKTexFmt format;
  if (!CopyFormatOf(texture->m_Format, &format)) {
    OSReport("glPlatGrabFrameBufferToTexture: refused, texture 0x%08X has format %d, which a copy cannot write\n",
             handle, static_cast<int>(texture->m_Format));
    return;
  }
  // The copy writes dstWidth x dstHeight texels into the image: they must fit
  // it, and the source must lie in the frame buffer.
  if (dstWidth == 0 || dstHeight == 0 || dstWidth > texture->m_Width || dstHeight > texture->m_Height ||
      srcWidth == 0 || srcHeight == 0 || srcX > ZK_EFB_WIDTH || srcWidth > ZK_EFB_WIDTH - srcX ||
      srcY > ZK_EFB_HEIGHT || srcHeight > ZK_EFB_HEIGHT - srcY) {
    OSReport("glPlatGrabFrameBufferToTexture: refused, (%u, %u, %u x %u) into %u x %u of texture 0x%08X (%u x %u)\n",
             srcX, srcY, srcWidth, srcHeight, dstWidth, dstHeight, handle, texture->m_Width, texture->m_Height);
    return;
  }
  const bool box = srcWidth == 2 * dstWidth && srcHeight == 2 * dstHeight;
  GrabBracket bracket(/*colourWrites=*/true, /*depthTest=*/false);
  CopyRect(texture->m_pTiled, srcX, srcY, srcWidth, srcHeight, dstWidth, dstHeight, format, box, /*clear=*/true);
}

void glx_ShadowTextureGrab() {
  GrabBracket bracket(/*colourWrites=*/true, /*depthTest=*/false);
  for (u32 i = 0; i < GLX_NUM_PSHADOWS; ++i) {
    char name[kNameSize];
    std::snprintf(name, sizeof(name), GLX_PSHADOW_UPDATED_NAME, i);
    tzVector4 updated;
    if (!glConstantGet(name, updated) || updated.x != 1.0f) continue;
    if (s_Shadow[i] == nullptr) continue;   // its making was reported at start-up
    const u32 x = (i % GLX_PSHADOW_CELLS_PER_ROW) * GLX_PSHADOW_CELL_WIDTH;
    const u32 y = (i / GLX_PSHADOW_CELLS_PER_ROW) * GLX_PSHADOW_CELL_HEIGHT;
    // Halved, the cell fills rows 0 to 73; rows 74 to 79 keep what they hold.
    CopyRect(s_Shadow[i]->m_pTiled, x, y, GLX_PSHADOW_CELL_WIDTH, GLX_PSHADOW_CELL_HEIGHT, GLX_PSHADOW_CELL_WIDTH / 2,
             GLX_PSHADOW_CELL_HEIGHT / 2, ZK_TF_A8, /*box=*/true, /*clear=*/false);
  }
  const tzColour& clear = *glGetClearColour();
  ZKSetCopyClear(ZKColor{clear.c[TZ_COLOUR_RED], clear.c[TZ_COLOUR_GREEN], clear.c[TZ_COLOUR_BLUE],
                         clear.c[TZ_COLOUR_ALPHA]},
                 GLX_TARGET_CLEAR_DEPTH);
  if (clearz_mem != nullptr) ClearByCopy();
}

void glx_DOFUpdate(float range) {
  static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float projection[7];
  float viewport[6];
  ZKGetProjectionv(projection);
  ZKGetViewportv(viewport);
  float sx, sy, sz;
  ZKProject(0.0f, 0.0f, -range, kIdentity, projection, viewport, &sx, &sy, &sz);
  const f32 depth = -sz * GLX_DOF_DEPTH_SCALE;
  glConstantSet(GLX_DOF_DEPTH_NAME, Vector4(depth, depth, depth, depth));
}

void glx_DOFGrab() {
  if (s_DOF == nullptr) {
    OSReport("glx_DOFGrab: refused, the target \"%s\" was not made\n", DOFTextureName);
    return;
  }
  GrabBracket bracket(/*colourWrites=*/true, /*depthTest=*/true);
  CopyRect(s_DOF->m_pTiled, 0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, GLX_DOF_WIDTH, GLX_DOF_HEIGHT, ZK_TF_RGB565,
           /*box=*/true, /*clear=*/false);
}

void glx_ClearZBuffer() {
  if (clearz_mem == nullptr) {
    OSReport("glx_ClearZBuffer: refused, there is no clearing copy buffer\n");
    return;
  }
  GrabBracket bracket(/*colourWrites=*/false, /*depthTest=*/false);
  ClearByCopy();
}

void glx_UpdateWarble() {}

// These grabs used to stop the program: a trap for views never brought to
// this platform.  The trap is not safe to keep, because the views are one
// switch away in normal play (the second shadow pass fills GLV_Shadow1
// whenever a shadow is not marked for the first, so enabling
// GLV_ShadowBlend1 reaches glx_ShadowGrab; a disc carrying a "target/warble"
// texture keeps the warble views enabled).  Each grab says once that it is
// missing and the frame goes on.
void glx_ColourGrab() {
  static bool reported = false;
  ReportMissingGrab(reported, "glx_ColourGrab", "warble");
}

void glx_OffsetGrab() {
  static bool reported = false;
  ReportMissingGrab(reported, "glx_OffsetGrab", "warble blend");
}

void glx_ShadowGrab() {
  static bool reported = false;
  ReportMissingGrab(reported, "glx_ShadowGrab", "second shadow blend");
}
