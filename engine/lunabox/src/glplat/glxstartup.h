// Graphics platform start-up: video mode, command FIFO, display buffers and
// the graphics processor's default state.  glplatStartup (glplat.h) runs it
// once; the globals below stay valid from then on.
#pragma once

#include "engine/global/src/core/types.h"
#include "sdk/vi/vi.h"

// ---- constants -----------------------------------------------------------------------

// The command FIFO of the development program; the release program's unless
// the configuration key GLX_KEY_GPU_FIFO gives another size in megabytes.
constexpr u32 GLX_FIFO_SIZE = 0x60000;
constexpr u32 GLX_FIFO_SIZE_RELEASE = 0x40000;
constexpr const char* GLX_KEY_GPU_FIFO = "gpu fifo";
constexpr u32 GLX_FIFO_ALIGNMENT = 32;

// The screen the GL core draws: the embedded frame buffer's size and format.
constexpr s32 GLX_SCREEN_WIDTH = 640;
constexpr s32 GLX_SCREEN_HEIGHT = 448;
constexpr s32 GLX_COLOUR_BITS = 6;
constexpr s32 GLX_DEPTH_BITS = 24;
constexpr float GLX_PIXEL_CENTRE = 0.5f;

// Overscan taken off the picture: pixels at each side, lines at top and bottom.
constexpr u16 GLX_OVERSCAN_HORIZONTAL = 0;
constexpr u16 GLX_OVERSCAN_VERTICAL = 16;
// The embedded frame buffer used on PAL, whatever the mode says.
constexpr u16 GLX_PAL_EFB_HEIGHT = 448;

constexpr u32 GLX_TARGET_FPS_PAL = 50;
constexpr u32 GLX_TARGET_FPS = 60;

// A controller holding this button at power-on refuses progressive scan.
constexpr u16 GLX_PROGRESSIVE_REFUSE_BUTTON = 0x0200;
constexpr u32 GLX_NUM_PADS = 4;

// The display buffers: two, rows padded to 16 pixels, two bytes a pixel.
constexpr u32 GLX_NUM_FRAME_BUFFERS = 2;
constexpr u32 GLX_XFB_BYTES_PER_PIXEL = 2;

// The copy clear: black with alpha 64, and the farthest depth.
constexpr u8 GLX_CLEAR_ALPHA = 64;
constexpr u32 GLX_CLEAR_DEPTH = 0xFFFFFF;

// ---- structs -----------------------------------------------------------------------------

// One controller as start-up reads it: whether it answered without error, and
// the buttons it holds.
struct glxPadSample {
  bool answered;
  u16 buttons;
};

// ---- state -------------------------------------------------------------------------------

// The platform render mode for PAL televisions.
extern const ZKRenderModeObj glPal480IntDf;

// The video mode in use, adjusted for overscan (the movie player reads it).
extern ZKRenderModeObj glx_rmode;
// The command FIFO's memory, and the FIFO as the graphics interface has it.
extern void* glx_FIFOMem;
extern void* glx_FIFO;
// The two display buffers, one block; [1] is its second half.
extern void* glx_FrameBuffer[GLX_NUM_FRAME_BUFFERS];
extern u32 glx_TargetFPS;
// The display copy's vertical scale (1.0 unless PAL).
extern float glx_CopyDispScaleFactor;
// Page misses of the virtual-memory heap this frame and their summed latency
// (microseconds); the frame send reads and resets them.
extern u32 glx_NumVirtMisses;
extern u32 glx_VirtLatency;

// ---- start-up steps -------------------------------------------------------------------------

// True when progressive scan is refused: some controller that answered holds
// GLX_PROGRESSIVE_REFUSE_BUTTON.
bool glxProgressiveRefused(const glxPadSample (&pads)[GLX_NUM_PADS]);

// The render mode for a television format, before overscan: on NTSC the
// progressive mode when it is not refused and the cable carries it
// (dtvStatus non-zero), else the interlaced one; *progressive says which.
// Null, reported, for a format the game does not run on.
const ZKRenderModeObj* glxChooseRenderMode(VITVFormat format, bool progressiveRefused, u32 dtvStatus,
                                           bool* progressive);

// The virtual-memory system's statistics callback: one page miss and its
// latency in microseconds.
void virt_cb(u32 latencyMicroseconds);

// ---- queries ----------------------------------------------------------------------------------

// Bytes of the command FIFO in use.
u32 glx_GetFIFOSize();
// The video mode in use.
ZKRenderModeObj* glx_GetRenderModeObject();

// Gives back what glplatStartup took and closes the graphics interface
// (tests; the program never tears graphics down).
void glxShutdown();
