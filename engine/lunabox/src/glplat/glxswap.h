// The buffer swap: when the embedded frame buffer is copied into a display
// buffer, when the video output is pointed at it, how the program waits for
// the graphics processor and the retrace, the three-swap blanking, and the
// development program's screenshot files.
//
// The strategy is chosen once at start-up by the configuration key
// GLX_KEY_SWAPMODE.  Main thread only; the retrace callbacks run on the main
// thread inside the video interface's calls.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -----------------------------------------------------------------------

constexpr const char* GLX_KEY_SWAPMODE = "swapmode";
constexpr const char* GLX_SWAPMODE_SIMPLE = "simple";
constexpr const char* GLX_SWAPMODE_BREAK = "break";
constexpr const char* GLX_SWAPMODE_DEFAULT = "kappel";

// When its first component is 1.0 every swap waits for a retrace.
constexpr const char* GLX_CONSTANT_VWAIT = "glxswap/vwait";

// Swaps that stay black after start-up and after glxSwapSetBlack.
constexpr s32 GLX_BLANK_SWAPS = 3;

// The draw-synchronisation tokens of break mode: the processor reached the end
// of a frame, and a frame is being drawn.
constexpr u16 GLX_TOKEN_FRAME_DONE = 0xBEEF;
constexpr u16 GLX_TOKEN_DRAWING = 0xB00B;

// The copy clear of the Kappel and break swaps: black, alpha 0, farthest depth.
constexpr u32 GLX_SWAP_CLEAR_DEPTH = 0xFFFFFF;

// Screenshots: the host file name pattern, and the TGA layout written.
constexpr const char* GLX_SCREENSHOT_NAME = "shot%03d.tga";
constexpr u32 GLX_TGA_HEADER_BYTES = 18;
constexpr u8 GLX_TGA_TYPE_TRUECOLOUR = 2;
constexpr u8 GLX_TGA_BITS_PER_PIXEL = 24;
constexpr u8 GLX_TGA_DESCRIPTOR_TOP_LEFT = 0x20;
constexpr u32 GLX_SCREENSHOT_WIDTH = 640;
constexpr u32 GLX_SCREENSHOT_HEIGHT = 448;
constexpr u32 GLX_SCREENSHOT_BYTES =
    GLX_TGA_HEADER_BYTES + GLX_SCREENSHOT_WIDTH * GLX_SCREENSHOT_HEIGHT * 3;   // 860178

// ---- enums ----------------------------------------------------------------------------

enum eGLXSwapMode : s32 {
  GLXSwap_Simple = 0,   // copy, wait, flip, wait for the retrace: all at the end of the frame
  GLXSwap_Kappel = 1,   // the processor finishes frame N while frame N + 1 is built
  GLXSwap_Break = 2,    // as Kappel, with the processor held at each frame's end
  GLXSwap_Num
};

// ---- state ------------------------------------------------------------------------------

extern void* glx_CurrentBuffer;         // the back buffer: the next copy writes it
extern eGLXSwapMode glx_SwapMode;
extern s32 nFirstFrame;                 // swaps to go before the output is un-blanked
extern u32 glx_LastFIFONumBytes;        // break mode: FIFO bytes of the last frame, 0 unknown

// Development switches ("Render" / "Engine" / "GLX Swap").
extern bool glx_AvoidTearing;           // on a late frame, flip only outside the retrace
extern bool glx_DisableBreakPt;         // break mode: let the processor start on a frame at once
extern bool glx_ScreenShot;             // one-shot request: the next Kappel or break swap writes a file

// ---- start-up ---------------------------------------------------------------------------

// Called once by the platform start-up with the two display buffers: the back
// buffer is buffer0, the output stays blank for GLX_BLANK_SWAPS swaps, and the
// mode is read from GLX_KEY_SWAPMODE.  A second call starts over (tests).
void glxInitSwap(void* buffer0, void* buffer1);

// Called by the platform shutdown and tests: removes the retrace callbacks.
void glxShutdownSwap();

// ---- the frame's two steps ------------------------------------------------------------------

// Called by the frame send before the views are drawn: Kappel and break wait
// for the last frame and show it; simple does nothing.
void glxSwapPre(bool send);
// Called by the frame send after the views are drawn: copies the frame into
// the back buffer (simple mode also shows it and waits for the retrace).
void glxSwapPost(bool send);

// ---- waits, blanking and buffers --------------------------------------------------------------

// Returns when the graphics processor has finished everything sent so far.
void glxSwapWaitDrawDone();
// Blanks the output at the next retrace and for the next GLX_BLANK_SWAPS swaps;
// the third swap from now shows its picture.
void glxSwapSetBlack();
// The buffer the next copy writes, and the one on screen.
void* glxGetBackBuffer();
void* glxGetDisplayedBuffer();
// The two display buffers by index, the index of the back buffer, and the
// flip that makes the other one the back buffer (the loading indicator, which
// shows buffers itself while no frames are sent).
void* glxGetBuffer(s32 index);
s32 glxGetBufferIndex();
void glxFlipBuffers();
// False in break mode, which owns the draw-synchronisation token.
bool glxSwapAllowDrawSync();

// ---- screenshots --------------------------------------------------------------------------------

// Writes the embedded frame buffer to the host folder as the next
// "shot%03d.tga" (640 x 448, 24-bit, top-left origin) after drawing has
// finished.  A file that cannot be opened is reported by the host library and
// nothing is written; the counter moves on either way.
void glx_ScreenCapture();
// The number the next screenshot file gets (tests and tools).
s32 glx_GetScreenCaptureCount();
void glx_SetScreenCaptureCount(s32 count);
