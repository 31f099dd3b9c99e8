// The frame send's development overlay: the graphics processor's counters
// averaged over 20 frames and the virtual-memory statistics, drawn as text
// over a rectangle at the top left of the debug view; and the heap functions
// the screenshot service is handed.
#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/zk/zk.h"

// Keeps two selected counters and the latest page-miss figures across frames and prints them as up
// to two lines of text. glxPerfBegin clears and selects the counters and must run before
// glxPerfEnd, which reads both into a ring that Average sums when glxPerfOverlay draws. The
// selections are globals that the tweak table can change, and they pass through Metric both when
// counting and when printing names, so the label matches the current selection.
bool glx_Perf = false;
bool glx_PerfSync = false;
bool glx_Virt = false;
s32 glx_perf0 = ZK_PERF_TRIANGLES;
s32 glx_perf1 = ZK_PERF_VERTICES;
s32 glx_ViewFence = -1;

namespace {

// The overlay's look: one text line per switch over a rectangle.
constexpr u8 kPanelRed = 58, kPanelGreen = 110, kPanelBlue = 165, kPanelAlpha = 255;
constexpr f32 kPanelWidth = 400.0f;
constexpr f32 kLineHeight = 10.0f;

// One row per counter; s_Frame counts stored readings, and its remainder by the ring length picks
// the slot, so reading 20 overwrites slot 0.
u32 s_Sums[2][GLX_PERF_FRAMES] = {};
u32 s_Frame = 0;
// The last frame with page misses, for the virtual-memory line.
u32 s_MissFrame = 0, s_Misses = 0, s_MissLatency = 0;

#if !TZ_RELEASE
Tweakable s_PerfTweaks[] = {
    {TWEAK_Title, nullptr, "Engine", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "GLX Perf", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &glx_Virt, "virtual stats", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_GraphInt, &glx_VirtLatency, "virt mem latency (microsec)", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &glx_Perf, "glx_Perf", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &glx_PerfSync, "glx_PerfSync", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &glx_perf0, "glx_perf0", 1.0f, 34.0f, 1.0f, nullptr},
    {TWEAK_Int, &glx_perf1, "glx_perf1", 0.0f, 21.0f, 1.0f, nullptr},
};
#endif

// The interface counts fewer statistics than the console's processor named;
// a selection it does not have counts nothing.
ZKPerfMetric Metric(s32 selection) {
  // The range test comes before the cast, so zero, negative and too-large selections all become
  // ZK_PERF_NONE.
  return (selection > 0 && selection < ZK_PERF_COUNT) ? static_cast<ZKPerfMetric>(selection) : ZK_PERF_NONE;
}

u32 Average(u32 counter) {
  // Twenty 32-bit readings can exceed 32 bits, so the sum is 64-bit; the average fits again. The
  // divisor is fixed and unfilled slots hold zero: five readings of 1000 give 5000 / 20 = 250.
  u64 sum = 0;
  for (u32 value : s_Sums[counter]) sum += value;
  return static_cast<u32>(sum / GLX_PERF_FRAMES);
}

void SelectCounters() {
  ZKClearGPMetric();
  ZKSetGPMetric(Metric(glx_perf0), Metric(glx_perf1));
}

}  // namespace

void glxRegisterPerfTweaks() {
#if !TZ_RELEASE
  TweakRegister("Render", s_PerfTweaks, static_cast<int>(sizeof(s_PerfTweaks) / sizeof(s_PerfTweaks[0])),
                /*runtime=*/false);
#endif
}

void glxPerfBegin() {
  // Latched only when there were misses, so the overlay keeps showing the last such frame instead
  // of dropping back to zero.
  if (glx_NumVirtMisses != 0) {
    s_MissFrame = glGetCurrentFrame();
    s_Misses = glx_NumVirtMisses;
    s_MissLatency = glx_VirtLatency;
  }
  if (glx_ViewFence >= 0) return;
  if (glx_PerfSync) ZKDrawDone();
  SelectCounters();
}

void glxPerfViewFence(s32 view) {
  if (view == glx_ViewFence) SelectCounters();
}

void glxPerfEnd() {
  if (glx_ViewFence >= 0) return;
  u32 c0 = 0, c1 = 0;
  ZKReadGPMetric(&c0, &c1);
  s_Sums[0][s_Frame % GLX_PERF_FRAMES] = c0;
  s_Sums[1][s_Frame % GLX_PERF_FRAMES] = c1;
  ++s_Frame;
}

void glxPerfOverlay() {
  if (!glx_Perf && !glx_Virt) return;
  const u32 lines = (glx_Perf ? 1u : 0u) + (glx_Virt ? 1u : 0u);
  // The panel needs default state, so the caller's is saved here and put back once the panel is
  // attached.
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(false);
  glPoly2 panel;
  tzColour colour;
  colour.Set(kPanelRed, kPanelGreen, kPanelBlue, kPanelAlpha);
  panel.SetColour(colour);
  // Height follows the switches: one gives 10, both give 20.
  panel.SetupRectangle(0.0f, 0.0f, kPanelWidth, kLineHeight * static_cast<f32>(lines), 0.0f);
  panel.Attach(GLV_Debug, 0);
  glStateRestore(saved);

  f32 row = 0.0f;
  if (glx_Perf) {
    glFontPrintf(GLV_Debug, 0.0f, row, "%u %s, %u %s", Average(0), ZKGetPerfMetricName(Metric(glx_perf0)),
                 Average(1), ZKGetPerfMetricName(Metric(glx_perf1)));
    // Moves the virtual-memory line below the counters; with glx_Perf off it stays on row 0.
    row += 1.0f;
  }
  if (glx_Virt) {
    // This is the largest single block, not the total free, rounded down to whole KB.
    const u32 freeKB = tzVirtualLargestBlock() / 1024u;
    if (glx_LastFIFONumBytes != 0) {
      glFontPrintf(GLV_Debug, 0.0f, row, "%uKB FIFO .. %uKB free : %u misses, %u us latency (frame %u)",
                   glx_LastFIFONumBytes / 1024u, freeKB, s_Misses, s_MissLatency, s_MissFrame);
    } else {
      glFontPrintf(GLV_Debug, 0.0f, row, "%uKB free : %u misses, %u us latency (frame %u)", freeKB, s_Misses,
                   s_MissLatency, s_MissFrame);
    }
  }
}

void* glxScreenshotAlloc(u32 size) { return tzMalloc(size); }

// Returns blocks from glxScreenshotAlloc to the heap they came from, so the two must change
// together.
void glxScreenshotFree(void* block) { tzFree(block); }
