// Entry points that the start-up and memory units call in platform and GL
// units that are not in the tree yet: the network screenshot tool.
//
// glxpending.cpp holds stand-ins with the same names and meanings; each says
// once on the report channel that its unit is missing.
// A unit that lands deletes its stand-ins here in the same change.
#pragma once

#include "engine/global/src/core/types.h"
// The texture registry has landed; its start-up and levels are declared there.
#include "engine/lunabox/src/glplat/glxtexture.h"
// The render targets have landed; their start-up is declared there.
#include "engine/lunabox/src/glplat/glxtarget.h"
// The buffer swap and the frame send have landed.
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"

// ---- the network screenshot tool ------------------------------------------------------------
// Stand for the screenshot layer of the development network server.

// The heap functions the service allocates its capture buffer with.
typedef void* (*ScreenshotAllocFunc)(u32 size);
typedef void (*ScreenshotFreeFunc)(void* block);
// Not 0 while a requested series of shots is still being taken (never here).
int ScreenshotIsActive();
// One service step after a frame is drawn (nothing here: no tool can connect).
void ScreenshotService(void* backBuffer, ScreenshotAllocFunc alloc, ScreenshotFreeFunc free);
// Sets the viewport; the tool would narrow it to the tile of the current shot.
void ScreenshotSetViewport(float x, float y, float width, float height, float nearZ, float farZ);
