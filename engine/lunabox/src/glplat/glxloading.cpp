// The loading indicator's switches and drawing, the video-mode switches and
// the graphics layer's small services.
#include "engine/lunabox/src/glplat/glxloading.h"

#include <array>

#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

bool glx_bLoadingIndicator = false;
s32 glx_nLoadFrame = 0;
s32 glx_nLoadWaitFrames = 0;
s32 glx_nBlitXor = 0;
u32 glx_FBSize = 0;
s32 glx_Mode = GLX_MODE_NTSC;
void* glx_SharedMemory = nullptr;
u32 glx_SharedSize = 0;
bool glx_SharedLock = false;

namespace {

s32 LoadWaitSeconds = GLX_LOAD_FIRST_WAIT_SECONDS;
s32 loadCounter = 0;
s32 nSelected = 0;
bool bSaved = false;
bool bSavedState = false;

// ---- the dot images -----------------------------------------------------------------

// A round dot: full coverage inside the radius, the outer ring of the disc at
// coverage 8, nothing outside.  Colours as nibbles (luma, first chroma,
// second chroma); outside the disc the chroma is neutral, so the filter
// across the dot's edge fades towards grey rather than a colour.
struct DotColour {
  u16 luma, chroma1, chroma2;
};
constexpr DotColour kDotNormal = {0x7, 0x8, 0x8};     // mid grey
constexpr DotColour kDotSelected = {0xC, 0x3, 0x9};   // bright yellow
constexpr s32 kDotRadiusSquared = 13 * 13;
constexpr s32 kDotEdgeSquared = 11 * 11;
constexpr u16 kCoverFull = 0xF;
constexpr u16 kCoverEdge = 0x8;

constexpr std::array<u16, GLX_LOAD_IMAGE_PIXELS> MakeDot(DotColour colour) {
  std::array<u16, GLX_LOAD_IMAGE_PIXELS> image{};
  for (s32 y = 0; y < GLX_LOAD_IMAGE_SIZE; ++y) {
    for (s32 x = 0; x < GLX_LOAD_IMAGE_SIZE; ++x) {
      // Centred between the middle pixels.
      const s32 dx = 2 * x - (GLX_LOAD_IMAGE_SIZE - 1);
      const s32 dy = 2 * y - (GLX_LOAD_IMAGE_SIZE - 1);
      const s32 d2 = (dx * dx + dy * dy) / 4;
      u16 pixel = static_cast<u16>((0x8u << 8) | (0x8u << 4));
      if (d2 <= kDotRadiusSquared) {
        const u16 cover = d2 <= kDotEdgeSquared ? kCoverFull : kCoverEdge;
        pixel = static_cast<u16>((colour.luma << 12) | (colour.chroma1 << 8) | (colour.chroma2 << 4) | cover);
      }
      image[y * GLX_LOAD_IMAGE_SIZE + x] = pixel;
    }
  }
  return image;
}

constexpr std::array<u16, GLX_LOAD_IMAGE_PIXELS> kNormal = MakeDot(kDotNormal);
constexpr std::array<u16, GLX_LOAD_IMAGE_PIXELS> kSelected = MakeDot(kDotSelected);

// A nibble widened to a byte by repeating it.
constexpr u32 Widen(u32 nibble) { return (nibble & 0xFu) * 0x11u; }
constexpr u32 Luma(u16 p) { return Widen(p >> 12); }
constexpr u32 Chroma1(u16 p) { return Widen(p >> 8); }
constexpr u32 Chroma2(u16 p) { return Widen(p >> 4); }
constexpr u32 Coverage(u16 p) { return p & 0xFu; }

// The word of a display buffer holding pixel (x, y)'s pair.
u32* PairWord(void* buffer, s32 x, s32 y) {
  return static_cast<u32*>(buffer) + (y * GLX_XFB_ROW_PIXELS + x) / 2;
}

s32 DisplayLines() { return static_cast<s32>(glx_FBSize / (GLX_XFB_ROW_PIXELS * GLX_XFB_BYTES_PER_PIXEL)); }

// ---- video modes ------------------------------------------------------------------------

void SwitchVideoMode(s32 mode, const ZKRenderModeObj* source) {
  glx_Mode = mode;
  glx_TargetFPS = GLX_TARGET_FPS;
  glx_CopyDispScaleFactor = 1.0f;
  ZKAdjustForOverscan(source, &glx_rmode, GLX_OVERSCAN_HORIZONTAL, GLX_OVERSCAN_VERTICAL);

  VISetBlack(true);
  VIFlush();
  VIWaitForRetrace();
  VIConfigure(&glx_rmode);
  VIFlush();
  VIWaitForRetrace();
  for (s32 i = 0; i < GLX_MODE_SWITCH_BLACK_RETRACES; ++i) {
    OSYieldThread();
    VIWaitForRetrace();
  }
  VISetBlack(false);
  VIFlush();
  VIWaitForRetrace();

  ZKSetViewport(0.0f, 0.0f, glx_rmode.fbWidth, glx_rmode.efbHeight, 0.0f, 1.0f);
  ZKSetScissor(0, 0, glx_rmode.fbWidth, glx_rmode.efbHeight);
  ZKSetDispCopySrc(0, 0, glx_rmode.fbWidth, glx_rmode.efbHeight);
  ZKSetDispCopyDst(glx_rmode.fbWidth, glx_rmode.xfbHeight);
  ZKSetDispCopyYScale(glx_CopyDispScaleFactor);
}

}  // namespace

const u16* glxLoadDotImage(bool selected) { return selected ? kSelected.data() : kNormal.data(); }

// ---- switching ----------------------------------------------------------------------------

void glxSwapLoading(bool on) {
  glx_bLoadingIndicator = on;
  glx_nLoadFrame = 0;
  loadCounter = 0;
  nSelected = 0;
  glx_nLoadWaitFrames = LoadWaitSeconds * static_cast<s32>(glx_TargetFPS);
  LoadWaitSeconds = 0;
}

void glxLoadSaveState() {
  bSaved = true;
  bSavedState = glx_bLoadingIndicator;
  if (glx_bLoadingIndicator) glxSwapLoading(false);
}

void glxLoadRestoreState() {
  if (!bSaved) return;
  bSaved = false;
  if (!bSavedState) return;
  glxSwapLoading(true);
  // The message is still in the buffers; the dots go on over black.
  glx_ClearXFB(glxGetBuffer(0));
  glx_ClearXFB(glxGetBuffer(1));
}

s32 glxLoadSelected() { return nSelected; }
s32 glxLoadCounter() { return loadCounter; }

// ---- drawing ------------------------------------------------------------------------------

void glxLoadingRetrace() {
  if (!glx_bLoadingIndicator) return;
  if (glx_nLoadFrame >= glx_nLoadWaitFrames) loading_indicator();
  ++glx_nLoadFrame;
}

void loading_indicator() {
  if (nFirstFrame <= 0) {
    DrawLoadingIndicator();
    VISetNextFrameBuffer(glx_CurrentBuffer);
    VIFlush();
    glxFlipBuffers();
    return;
  }
  --nFirstFrame;
  if (nFirstFrame == 0) {
    glx_ClearXFB(glxGetBuffer(0));
    glx_ClearXFB(glxGetBuffer(1));
    VISetBlack(false);
    VIFlush();
  }
}

void DrawLoadingIndicator() {
  const bool fifty = glx_TargetFPS == GLX_LOAD_50HZ;
  const s32 y = fifty ? GLX_LOAD_Y_50HZ : GLX_LOAD_Y;
  const s32 period = fifty ? GLX_LOAD_PERIOD_50HZ : GLX_LOAD_PERIOD;
  const s32 step = static_cast<s32>(GLX_LOAD_IMAGE_SIZE * GLX_LOAD_SCALE);
  for (s32 dot = 0; dot < GLX_LOAD_NUM_DOTS; ++dot)
    BlitImage(GLX_LOAD_FIRST_X + dot * step, y, GLX_LOAD_SCALE, GLX_LOAD_SCALE, dot == nSelected);
  if (++loadCounter >= period) {
    loadCounter = 0;
    nSelected = (nSelected + 1) % GLX_LOAD_NUM_DOTS;
  }
}

void BlitImage(int x, int y, float scaleX, float scaleY, bool selected) {
  void* buffer = glxGetBuffer(glxGetBufferIndex() ^ glx_nBlitXor);
  if (buffer == nullptr || glx_FBSize == 0) return;
  // A copy the graphics processor still holds for this buffer lands first,
  // so the dots go over it rather than under it.
  ZKResolveCopies(buffer, glx_FBSize);
  const u16* image = glxLoadDotImage(selected);
  const s32 width = static_cast<s32>(GLX_LOAD_IMAGE_SIZE * scaleX);
  const s32 height = static_cast<s32>(GLX_LOAD_IMAGE_SIZE * scaleY);
  const s32 lines = DisplayLines();
  for (s32 j = 0; j < height; ++j) {
    const s32 py = y + j;
    if (py < 0 || py >= lines) continue;
    const u16* row = image + static_cast<s32>(j / scaleY) * GLX_LOAD_IMAGE_SIZE;
    // The source pixel of destination column i, held to the image's left edge.
    auto source = [&](s32 i) { return row[static_cast<s32>((i < 0 ? 0 : i) / scaleX)]; };
    for (s32 i = 0; i < width; ++i) {
      const s32 px = x + i;
      const u16 p = source(i);
      if (Coverage(p) == 0 || px < 0 || px >= GLX_XFB_ROW_PIXELS) continue;
      u32* word = PairWord(buffer, px, py);
      if ((px & 1) == 0) {
        *word = (*word & 0x00FFFFFFu) | (Luma(p) << 24);
        continue;
      }
      const u16 back2 = source(i - 2);
      const u16 back1 = source(i - 1);
      const u32 c1 = (Chroma1(back2) + 2 * Chroma1(back1) + Chroma1(p)) / 4;
      const u32 c2 = (Chroma2(back2) + 2 * Chroma2(back1) + Chroma2(p)) / 4;
      *word = (*word & 0xFF000000u) | (c1 << 16) | (Luma(p) << 8) | c2;
    }
  }
}

// ---- video modes ------------------------------------------------------------------------------

void glx_SetProgressiveMode() { SwitchVideoMode(GLX_MODE_NTSC, &ZKNtsc480Prog); }

void glx_SetRGB60Mode() { SwitchVideoMode(GLX_MODE_RGB60, &ZKEurgb60Hz480IntDf); }

// ---- small services ------------------------------------------------------------------------------

void glx_ClearXFB(void* buffer) {
  if (buffer == nullptr) return;
  // Whatever copy went there is overwritten; the graphics processor forgets it.
  ZKResolveCopies(buffer, glx_FBSize);
  u32* words = static_cast<u32*>(buffer);
  for (u32 i = 0; i < glx_FBSize / 4; ++i) words[i] = GLX_XFB_BLACK_WORD;
}

u32 glx_GetTargetFPS() { return glx_TargetFPS; }

u32 glx_GetFreeMemory() { return glxResourceFree(); }

void* glx_GetSharedMemory() { return glx_SharedMemory; }
u32 glx_GetSharedMemorySize() { return glx_SharedSize; }
void glx_LockSharedMemory() { glx_SharedLock = true; }
void glx_UnlockSharedMemory() { glx_SharedLock = false; }
bool glx_GetSharedLock() { return glx_SharedLock; }
