// The buffer swap's three strategies and the three-swap blanking.
#include "engine/lunabox/src/glplat/glxswap.h"

#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

// ---- state -------------------------------------------------------------------------------

void* glx_CurrentBuffer = nullptr;
eGLXSwapMode glx_SwapMode = GLXSwap_Kappel;
s32 nFirstFrame = GLX_BLANK_SWAPS;
u32 glx_LastFIFONumBytes = 0;

bool glx_AvoidTearing = true;
bool glx_DisableBreakPt = false;
bool glx_ScreenShot = false;

namespace {

void* s_Buffers[2] = {nullptr, nullptr};
u32 count0 = 0;
volatile bool bInRetrace = false;
bool glx_bAllowDrawSync = true;
// Break mode: where the last frame's commands ended in the FIFO.
void* s_LastFIFOWrite = nullptr;

#if !TZ_RELEASE
Tweakable s_SwapTweaks[] = {
    {TWEAK_Title, nullptr, "Engine", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "GLX Swap", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &glx_AvoidTearing, "avoid tearing", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &glx_DisableBreakPt, "start FIFO early", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &glx_ScreenShot, "glx_ScreenShot", 0.0f, 1.0f, 1.0f, nullptr},
};
bool s_TweaksRegistered = false;
#endif

void PreRetrace(u32) { bInRetrace = true; }
void PostRetrace(u32) {
  bInRetrace = false;
  glxLoadingRetrace();
}

void SwapBuffers() {
  glx_CurrentBuffer = (glx_CurrentBuffer == s_Buffers[0]) ? s_Buffers[1] : s_Buffers[0];
}

// Points the output at the back buffer and counts the blank swaps down; the
// swap that reaches 0 shows its picture.
void ShowBackBuffer() {
  VISetNextFrameBuffer(glx_CurrentBuffer);
  if (nFirstFrame > 0) {
    --nFirstFrame;
    if (nFirstFrame == 0) VISetBlack(false);
  }
  VIFlush();
}

void kappel_AdvanceFrame() { ShowBackBuffer(); }
void kappel_SwapBuffers() { SwapBuffers(); }

// Spins until the processor has passed the token.  The processor runs on the
// main thread, so one read either reaches the token or finds it held behind
// the FIFO breakpoint, which would never move by itself: then the breakpoint
// is released (reported) rather than the program hung.
void WaitForToken(u16 token, const char* who) {
  if (ZKReadDrawSync() == token) return;
  OSReport("%s: token 0x%04X is held behind the FIFO breakpoint; the breakpoint is released\n", who, token);
  ZKDisableBreakPt();
  if (ZKReadDrawSync() != token)
    OSReport("%s: the processor stopped short of token 0x%04X (a direct draw is open)\n", who, token);
}

bool VWaitRequested() {
  tzVector4 value;
  return glConstantGet(GLX_CONSTANT_VWAIT, value) && value.x == 1.0f;
}

// The copy into the back buffer that ends every frame: depth, colour and alpha
// writes on so the clear reaches all of them.
void CopyStep(bool serviceScreenshot) {
  if (serviceScreenshot) {
    if (glx_ScreenShot) {
      glx_ScreenCapture();
      glx_ScreenShot = false;
    }
    ZKSetCopyClear(ZKColor{0, 0, 0, 0}, GLX_SWAP_CLEAR_DEPTH);
  }
  zkSetZMode(true, ZK_LEQUAL, true);
  zkSetColourUpdate(true);
  zkSetAlphaUpdate(true);
  ZKCopyDisp(glx_CurrentBuffer, true);
}

// Kappel and break: show the frame copied last, at the retrace that fits.
void RetraceDecision() {
  const u32 c = VIGetRetraceCount();
  if (VWaitRequested() || c == count0) {
    // On time (or asked to always wait): flip at the coming retrace.
    kappel_AdvanceFrame();
    CProfileManager::Start_Profile("VBlank Waiting");
    VIWaitForRetrace();
    CProfileManager::Stop_Profile();
  } else {
    // Late: a retrace has passed since the copy was issued.
    if (glx_AvoidTearing) {
      while (bInRetrace) VIGetRetraceCount();
    }
    kappel_AdvanceFrame();
  }
  kappel_SwapBuffers();
}

eGLXSwapMode ModeFromConfig() {
  const char* word = Config::Global().Get<const char*>(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
  if (word != nullptr && std::strcmp(word, GLX_SWAPMODE_SIMPLE) == 0) return GLXSwap_Simple;
#if !TZ_RELEASE
  if (word != nullptr && std::strcmp(word, GLX_SWAPMODE_BREAK) == 0) return GLXSwap_Break;
#endif
  return GLXSwap_Kappel;
}

}  // namespace

// ---- start-up ---------------------------------------------------------------------------

void glxInitSwap(void* buffer0, void* buffer1) {
#if !TZ_RELEASE
  if (!s_TweaksRegistered) {
    s_TweaksRegistered = true;
    TweakRegister("Render", s_SwapTweaks, static_cast<int>(sizeof(s_SwapTweaks) / sizeof(s_SwapTweaks[0])),
                  /*runtime=*/false);
  }
#endif
  s_Buffers[0] = buffer0;
  s_Buffers[1] = buffer1;
  glx_CurrentBuffer = buffer0;
  nFirstFrame = GLX_BLANK_SWAPS;
  glx_bAllowDrawSync = true;
  glx_LastFIFONumBytes = 0;
  count0 = VIGetRetraceCount();
  bInRetrace = false;
  VISetPreRetraceCallback(nullptr);
  VISetPostRetraceCallback(nullptr);
  // A restart must not inherit a break-mode hold on the processor.
  ZKDisableBreakPt();

  glx_SwapMode = ModeFromConfig();
  switch (glx_SwapMode) {
    case GLXSwap_Kappel:
      ZKSetDrawDone();
      ZKFlush();
      VISetPreRetraceCallback(PreRetrace);
      VISetPostRetraceCallback(PostRetrace);
      break;
    case GLXSwap_Break:
      ZKSetDrawDone();
      ZKSetDrawSync(GLX_TOKEN_FRAME_DONE);
      ZKFlush();
      VISetPreRetraceCallback(PreRetrace);
      VISetPostRetraceCallback(PostRetrace);
      glx_bAllowDrawSync = false;
      s_LastFIFOWrite = ZKGetFifoWritePtr();
      break;
    default:
      // The loading indicator runs from the post-retrace callback in every mode.
      VISetPostRetraceCallback(PostRetrace);
      break;
  }
}

void glxShutdownSwap() {
  VISetPreRetraceCallback(nullptr);
  VISetPostRetraceCallback(nullptr);
  ZKDisableBreakPt();
}

// ---- the frame's two steps ------------------------------------------------------------------

void glxSwapPre(bool send) {
  switch (glx_SwapMode) {
    case GLXSwap_Kappel:
      ZKWaitDrawDone();
      RetraceDecision();
      break;
    case GLXSwap_Break:
      WaitForToken(GLX_TOKEN_FRAME_DONE, "glxSwapPre");
      RetraceDecision();
      ZKSetDrawSync(GLX_TOKEN_DRAWING);
      ZKFlush();
      if (glx_DisableBreakPt) ZKDisableBreakPt();
      break;
    default:
      break;
  }
}

void glxSwapPost(bool send) {
  switch (glx_SwapMode) {
    case GLXSwap_Simple:
      CopyStep(/*serviceScreenshot=*/false);
      ZKDrawDone();
      ShowBackBuffer();
      VIWaitForRetrace();
      SwapBuffers();
      break;
    case GLXSwap_Kappel:
      CopyStep(/*serviceScreenshot=*/true);
      ZKSetDrawDone();
      ZKFlush();
      count0 = VIGetRetraceCount();
      break;
    case GLXSwap_Break: {
      CopyStep(/*serviceScreenshot=*/true);
      ZKSetDrawSync(GLX_TOKEN_FRAME_DONE);
      ZKFlush();
      void* write = ZKGetFifoWritePtr();
      ZKEnableBreakPt(write);
      const s64 bytes = static_cast<const u8*>(write) - static_cast<const u8*>(s_LastFIFOWrite);
      glx_LastFIFONumBytes = static_cast<u32>(bytes < 0 ? bytes + GLX_FIFO_SIZE : bytes);
      s_LastFIFOWrite = write;
      count0 = VIGetRetraceCount();
      break;
    }
    default:
      break;
  }
}

// ---- waits, blanking and buffers --------------------------------------------------------------

void glxSwapWaitDrawDone() {
  if (glx_SwapMode == GLXSwap_Break) {
    ZKSetDrawSync(GLX_TOKEN_FRAME_DONE);
    ZKFlush();
    // Everything sent so far includes commands behind the last frame's
    // breakpoint; waiting for them means letting the processor pass it.
    ZKDisableBreakPt();
    WaitForToken(GLX_TOKEN_FRAME_DONE, "glxSwapWaitDrawDone");
    return;
  }
  ZKDrawDone();
}

void glxSwapSetBlack() {
  VISetBlack(true);
  VIFlush();
  nFirstFrame = GLX_BLANK_SWAPS;
}

void* glxGetBackBuffer() { return glx_CurrentBuffer; }

void* glxGetDisplayedBuffer() {
  return (glx_CurrentBuffer == s_Buffers[0]) ? s_Buffers[1] : s_Buffers[0];
}

void* glxGetBuffer(s32 index) { return s_Buffers[index & 1]; }

s32 glxGetBufferIndex() { return glx_CurrentBuffer == s_Buffers[1] ? 1 : 0; }

void glxFlipBuffers() { SwapBuffers(); }

bool glxSwapAllowDrawSync() { return glx_bAllowDrawSync; }
