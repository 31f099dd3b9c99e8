// The release program's loading indicator: its on flag and counters, which the
// transitions switch, and the copy of the flag kept while a disc message is up
// so that the indicator never draws over the message.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -----------------------------------------------------------------------

// Seconds the first switch-on after start-up waits before drawing; later ones draw at once.
constexpr s32 GLX_LOAD_FIRST_WAIT_SECONDS = 2;

// ---- state ------------------------------------------------------------------------------

extern bool glx_bLoadingIndicator;   // the indicator is on
extern s32 glx_nLoadFrame;           // retraces since it was switched on
extern s32 glx_nLoadWaitFrames;      // retraces to wait before the first drawing

// ---- switching ----------------------------------------------------------------------------

// Switches the indicator on or off and starts its counters again; the wait is
// GLX_LOAD_FIRST_WAIT_SECONDS the first time after start-up, none afterwards.
void glxSwapLoading(bool on);
// Called by the file service before it shows a disc message: remembers the on
// flag and switches the indicator off.
void glxLoadSaveState();
// Called at the disc's all clear: puts the remembered flag back, switching the
// indicator on again without a wait when it was on.
void glxLoadRestoreState();
