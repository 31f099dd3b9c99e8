// The release program's loading indicator, the video-mode switches and a few
// small services of the graphics layer.
//
// The release program builds the front end and loads a match synchronously
// inside the transition task, so no frames are sent for seconds at a time.
// Meanwhile the post-retrace callback draws three dots, one highlighted in
// turn, straight into the display buffers and flips between them itself.
// The on flag, the counters and the buffer index change only on the main
// thread (glxSwapLoading); the drawing runs in the post-retrace callback,
// which the video interface calls on the main thread inside its calls, so a
// long wait that wants the dots to move asks for the retrace count.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -----------------------------------------------------------------------

// Seconds the first switch-on after start-up waits before drawing; later ones draw at once.
constexpr s32 GLX_LOAD_FIRST_WAIT_SECONDS = 2;

// The dots: 32 x 32 images of 16-bit pixels, luma, first and second chroma
// and coverage from the most significant nibble; coverage 0 is not drawn.
constexpr s32 GLX_LOAD_IMAGE_SIZE = 32;
constexpr s32 GLX_LOAD_IMAGE_PIXELS = GLX_LOAD_IMAGE_SIZE * GLX_LOAD_IMAGE_SIZE;
constexpr s32 GLX_LOAD_NUM_DOTS = 3;
constexpr s32 GLX_LOAD_FIRST_X = 272;
constexpr float GLX_LOAD_SCALE = 1.0f;
// Where the dots sit and how many retraces the highlight stays, at 60 and at 50 Hz.
constexpr s32 GLX_LOAD_Y = 348;
constexpr s32 GLX_LOAD_PERIOD = 19;
constexpr s32 GLX_LOAD_Y_50HZ = 401;
constexpr s32 GLX_LOAD_PERIOD_50HZ = 16;
constexpr u32 GLX_LOAD_50HZ = 50;

// The display buffers' rows as the indicator writes them: 640 pixels, two
// bytes each, pixel pairs in sdk/vi's words.
constexpr s32 GLX_XFB_ROW_PIXELS = 640;
// Black in the display buffers' format.
constexpr u32 GLX_XFB_BLACK_WORD = 0x10801080u;

// The video modes the display-mode prompt may switch to, and the black
// retraces a switch shows while the television settles.
constexpr s32 GLX_MODE_NTSC = 0;
constexpr s32 GLX_MODE_RGB60 = 3;
constexpr s32 GLX_MODE_SWITCH_BLACK_RETRACES = 60;

// ---- state ------------------------------------------------------------------------------

extern bool glx_bLoadingIndicator;   // the indicator is on
extern s32 glx_nLoadFrame;           // retraces since it was switched on
extern s32 glx_nLoadWaitFrames;      // retraces to wait before the first drawing
// Combined by exclusive or with the current buffer index to choose the
// buffer the dots are drawn into.
extern s32 glx_nBlitXor;
// Bytes of one display buffer (set by the platform start-up).
extern u32 glx_FBSize;
// The video mode number (GLX_MODE_NTSC unless a switch chose another).
extern s32 glx_Mode;

// The block of graphics memory the screen-grab target normally uses; the
// movie player may take it while it is not locked.
extern void* glx_SharedMemory;
extern u32 glx_SharedSize;
extern bool glx_SharedLock;


// ---- switching ----------------------------------------------------------------------------

// Switches the indicator on or off and starts its counters again; the wait is
// GLX_LOAD_FIRST_WAIT_SECONDS the first time after start-up, none afterwards.
void glxSwapLoading(bool on);
// Called by the file service before it shows a disc message: remembers the on
// flag and switches the indicator off.
void glxLoadSaveState();
// Called at the disc's all clear: puts the remembered flag back, switching the
// indicator on again without a wait when it was on, over cleared buffers.
void glxLoadRestoreState();

// The normal or the highlighted dot's image, GLX_LOAD_IMAGE_PIXELS pixels.
const u16* glxLoadDotImage(bool selected);
// The highlighted dot (0 to 2) and the retraces since it last moved (tests).
s32 glxLoadSelected();
s32 glxLoadCounter();

// ---- drawing (post-retrace callback) --------------------------------------------------------

// The swap code's post-retrace callback calls this on every retrace: counts
// the retrace and, once the wait has passed, runs loading_indicator.
void glxLoadingRetrace();
// One retrace of the indicator: draws into the current buffer, shows it and
// flips, or while the screen's blank countdown runs, counts it down and
// shows cleared buffers at its end.
void loading_indicator();
void DrawLoadingIndicator();
// Draws a dot image scaled by nearest source pixel into the buffer chosen by
// glx_nBlitXor; the chroma of each pair is filtered over three pixels.
void BlitImage(int x, int y, float scaleX, float scaleY, bool selected);

// ---- video modes ------------------------------------------------------------------------------

// Re-program the video output for progressive scan (mode 0) or 60 Hz RGB
// (mode 3): about a second of black, then the picture at 60 frames a second.
void glx_SetProgressiveMode();
void glx_SetRGB60Mode();

// ---- small services ------------------------------------------------------------------------------

// Fills a display buffer (glx_FBSize bytes) with black.
void glx_ClearXFB(void* buffer);
// 60, or 50 on a 50 Hz console.
u32 glx_GetTargetFPS();
// Resource memory not yet used.
u32 glx_GetFreeMemory();
void* glx_GetSharedMemory();
u32 glx_GetSharedMemorySize();
void glx_LockSharedMemory();
void glx_UnlockSharedMemory();
bool glx_GetSharedLock();
