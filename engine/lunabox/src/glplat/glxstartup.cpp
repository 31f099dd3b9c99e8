// Graphics platform start-up and the frame entry points.
#include "engine/lunabox/src/glplat/glxstartup.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxpending.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

// ---- state -------------------------------------------------------------------------------

const ZKRenderModeObj glPal480IntDf = {
    VI_TVMODE_PAL_INT,
    640,                 // frame-buffer width
    480,                 // embedded frame-buffer height
    542,                 // external frame-buffer height
    40, 16,              // video origin
    640, 542,            // video size
    VI_XFBMODE_DF,
    0,                   // field rendering
    0,                   // anti-aliasing
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {8, 8, 10, 12, 10, 8, 8},
};

ZKRenderModeObj glx_rmode;
void* glx_FIFOMem;
void* glx_FIFO;
void* glx_FrameBuffer[GLX_NUM_FRAME_BUFFERS];
u32 glx_TargetFPS = GLX_TARGET_FPS;
float glx_CopyDispScaleFactor = 1.0f;
u32 glx_NumVirtMisses;
u32 glx_VirtLatency;

namespace {

#if TZ_RELEASE
u32 s_FIFOSize = GLX_FIFO_SIZE_RELEASE;
#else
u32 s_FIFOSize = GLX_FIFO_SIZE;
#endif

#if !TZ_RELEASE
// Reads the controllers once for the power-on button check.  The controller
// library here offers no read yet, so no controller answers and progressive
// scan is never refused; say so rather than let it pass unnoticed.
void ReadPads(glxPadSample (&pads)[GLX_NUM_PADS]) {
  for (glxPadSample& pad : pads) pad = {false, 0};
  OSReport("glplatStartup: controllers cannot be read yet; progressive scan is not refused\n");
}
#endif

// The FIFO's size: fixed in the development program, configurable in the release one.
bool FIFOSize(u32& size) {
#if TZ_RELEASE
  size = GLX_FIFO_SIZE_RELEASE;
  Config& config = Config::Global();
  if (config.Exists(GLX_KEY_GPU_FIFO)) {
    const float megabytes = config.Get<float>(GLX_KEY_GPU_FIFO, 0.0f);
    const float bytes = megabytes * 1024.0f * 1024.0f;
    if (!(bytes >= static_cast<float>(ZK_FIFO_MIN_SIZE)) || bytes > static_cast<float>(TZ_HEAP_MAX_REQUEST)) {
      OSReport("glplatStartup: \"%s\" = %g MB is not a usable FIFO size\n", GLX_KEY_GPU_FIFO,
               static_cast<double>(megabytes));
      return false;
    }
    // Whole 32-byte units: the FIFO wraps on that boundary.
    size = static_cast<u32>(bytes) & ~(GLX_FIFO_ALIGNMENT - 1);
  }
#else
  size = GLX_FIFO_SIZE;
#endif
  return true;
}

// Step 9: the defaults every frame starts from.
void SetDefaultState() {
  zkInit();
  const u16 width = glx_rmode.fbWidth;
  const u16 height = glx_rmode.efbHeight;
  ZKSetViewport(0.0f, 0.0f, width, height, 0.0f, 1.0f);
  ZKSetScissor(0, 0, width, height);
  ZKSetDispCopySrc(0, 0, width, height);
  ZKSetDispCopyDst(width, glx_rmode.xfbHeight);
  ZKSetDispCopyYScale(glx_CopyDispScaleFactor);
  ZKSetPixelFmt(ZK_PF_RGBA6_Z24, ZK_ZC_LINEAR);
  zkSetDither(true);
  zkSetColourUpdate(true);
  zkSetAlphaUpdate(true);
  ZKSetCopyClear(ZKColor{0, 0, 0, GLX_CLEAR_ALPHA}, GLX_CLEAR_DEPTH);
  ZKSetDispCopyGamma(ZK_GM_1_0);
  for (u32 stage = 0; stage < ZK_MAX_TEVSTAGE; ++stage) {
    const ZKTevStageID id = static_cast<ZKTevStageID>(stage);
    zkSetTevColourOp(id, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
    zkSetTevAlphaOp(id, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  }
}

}  // namespace

// ---- start-up steps -------------------------------------------------------------------------

bool glxProgressiveRefused(const glxPadSample (&pads)[GLX_NUM_PADS]) {
  for (const glxPadSample& pad : pads) {
    if (pad.answered && (pad.buttons & GLX_PROGRESSIVE_REFUSE_BUTTON) != 0) return true;
  }
  return false;
}

const ZKRenderModeObj* glxChooseRenderMode(VITVFormat format, bool progressiveRefused, u32 dtvStatus,
                                           bool* progressive) {
  *progressive = false;
  switch (format) {
    case VI_NTSC:
#if TZ_RELEASE
      return &ZKNtsc480IntDf;
#else
      if (!progressiveRefused && dtvStatus != 0) {
        *progressive = true;
        return &ZKNtsc480Prog;
      }
      return &ZKNtsc480IntDf;
#endif
    case VI_PAL: return &glPal480IntDf;
    case VI_MPAL: return &ZKMpal480IntDf;
    case VI_EURGB60: return &ZKEurgb60Hz480IntDf;
    default: break;
  }
  OSReport("glplatStartup: television format %u is not supported\n", static_cast<u32>(format));
  return nullptr;
}

void virt_cb(u32 latencyMicroseconds) {
  ++glx_NumVirtMisses;
  glx_VirtLatency += latencyMicroseconds;
}

// ---- start-up and frame ----------------------------------------------------------------------

bool glplatStartup(gl_ScreenInfo* info) {
#if !TZ_RELEASE
  Config::Global().LoadFromFile(GLX_INI_FILE);
#endif
  if (!glxInitMemory()) return false;

  info->ScreenWidth = GLX_SCREEN_WIDTH;
  info->ScreenHeight = GLX_SCREEN_HEIGHT;
  for (s32& bits : info->ColourDepth) bits = GLX_COLOUR_BITS;
  info->ZDepth = GLX_DEPTH_BITS;
  info->StencilDepth = 0;
  info->PixelCentre = GLX_PIXEL_CENTRE;
  info->FSAA = 0;

  bool refused = false;
#if !TZ_RELEASE
  glxPadSample pads[GLX_NUM_PADS];
  ReadPads(pads);
  refused = glxProgressiveRefused(pads);
#endif

  glx_CopyDispScaleFactor = 1.0f;
  const VITVFormat format = VIGetTvFormat();
  bool progressive = false;
  const ZKRenderModeObj* mode = glxChooseRenderMode(format, refused, VIGetDTVStatus(), &progressive);
  if (mode == nullptr) tzBreak();
#if !TZ_RELEASE
  if (format == VI_NTSC) VISetProgressiveMode(progressive);
#endif

  ZKAdjustForOverscan(mode, &glx_rmode, GLX_OVERSCAN_HORIZONTAL, GLX_OVERSCAN_VERTICAL);
  if (format == VI_PAL) {
    glx_rmode.efbHeight = GLX_PAL_EFB_HEIGHT;
    glx_CopyDispScaleFactor = ZKGetYScaleFactor(GLX_PAL_EFB_HEIGHT, glx_rmode.xfbHeight);
    glx_TargetFPS = GLX_TARGET_FPS_PAL;
  } else {
    glx_TargetFPS = GLX_TARGET_FPS;
  }
  VIConfigure(&glx_rmode);

  if (!FIFOSize(s_FIFOSize)) return false;
  if (glx_FIFOMem == nullptr) {
    glx_FIFOMem = TZ_MALLOC(s_FIFOSize, GLX_FIFO_ALIGNMENT, false, "Rendering/GLX FIFO");
    if (glx_FIFOMem == nullptr) return false;
  }
  if (!ZKInit(glx_FIFOMem, s_FIFOSize)) {
    OSReport("glplatStartup: the graphics processor did not start\n");
    return false;
  }
  glx_FIFO = ZKGetFifoBase();

  const u32 rowPixels = (static_cast<u32>(glx_rmode.fbWidth) + 15u) & ~15u;
  const u32 bufferBytes = rowPixels * glx_rmode.xfbHeight * GLX_XFB_BYTES_PER_PIXEL;
  const u32 blockBytes = GLX_NUM_FRAME_BUFFERS * bufferBytes;
  tzFree(glx_FrameBuffer[0]);
  u8* block = static_cast<u8*>(TZ_MALLOC(blockBytes, GLX_MEM_ALIGNMENT, false, "Rendering/Frame Buffer"));
  if (block == nullptr) return false;
  // Display buffers hold one host-order word per pixel pair.  As fill
  // pages, a buffer costs memory only once something writes it.
  if (!OSFillArenaWords(block, blockBytes, VI_BLACK_WORD)) return false;
  glx_FrameBuffer[0] = block;
  glx_FrameBuffer[1] = block + bufferBytes;
  glx_FBSize = bufferBytes;
  tDebugPrintManager::Print(DC_GL, "%uKB used for FB and FIFO\n", blockBytes / 1024u);

  SetDefaultState();

  ZKFlush();
  VISetNextFrameBuffer(glx_FrameBuffer[0]);
  VISetBlack(true);
  VIFlush();
  VIWaitForRetrace();
  if ((glx_rmode.tvMode & 1u) != 0) VIWaitForRetrace();

  glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
  glxRegisterFrameTweaks();
  glxInitTex();
  glxInitTargets();
  // virt_cb counts the virtual heap's page misses; the heap here is one block
  // of ordinary memory that never misses, so nothing registers it and the
  // counters stay at zero.
  return true;
}

bool glplatPostStartup() {
  glxPostInitTargets();
  return true;
}

void glplatBeginFrame() {}

void glplatEndFrame() {}

void glplatSendFrame() { glx_SendFrame(true); }

void glplatAbortFrame() { glx_SendFrame(false); }

void glplatFinish() { glxSwapWaitDrawDone(); }

// ---- queries ----------------------------------------------------------------------------------

u32 glx_GetFIFOSize() { return s_FIFOSize; }

ZKRenderModeObj* glx_GetRenderModeObject() { return &glx_rmode; }

void glxShutdown() {
  // The retrace callbacks point into the swap state; take them away first.
  glxShutdownSwap();
  ZKShutdown();
  tzFree(glx_FIFOMem);
  glx_FIFOMem = nullptr;
  glx_FIFO = nullptr;
  tzFree(glx_FrameBuffer[0]);
  glx_FrameBuffer[0] = nullptr;
  glx_FrameBuffer[1] = nullptr;
  glxShutdownMemory();
}
