// Entry points that the start-up and memory units call in platform and GL
// units that are not in the tree yet: the render targets, the buffer swap,
// the frame send and the graphics inventory's levels.
//
// glxpending.cpp holds stand-ins with the same names and meanings; each says
// once on the report channel that its unit is missing, and the level stand-ins
// keep their counters so that resource marks and releases work end to end.
// A unit that lands deletes its stand-ins here in the same change.
#pragma once

#include "engine/global/src/core/types.h"
// The texture registry has landed; its start-up and levels are declared there.
#include "engine/lunabox/src/glplat/glxtexture.h"

// ---- render targets ----------------------------------------------------------------------

// Creates the target textures (start-up), then publishes their count (post start-up).
void glxInitTargets();
void glxPostInitTargets();

// ---- buffer swap ---------------------------------------------------------------------------

// Starts swapping between the two display buffers.
void glxInitSwap(void* buffer0, void* buffer1);
// Returns when the graphics processor has finished everything sent so far.
void glxSwapWaitDrawDone();

// ---- frame send ------------------------------------------------------------------------------

// Draws the frame's views and swaps (send) or discards them; moves frame memory on.
void glx_SendFrame(bool send);
// Development switches of the frame send: may the colour channels' ambient
// and material colours be loaded (on by default).
extern bool g_bAllowChanAmb;
extern bool g_bAllowChanMat;

// ---- graphics inventory's levels -----------------------------------------------------------------
// Stand for glInventory.ResourceMark() and glInventory.ResourceRelease(level).

void glx_InventoryResourceMark();
void glx_InventoryResourceRelease(int level);
