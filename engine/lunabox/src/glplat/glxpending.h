// Entry points that the start-up and memory units call in platform and GL
// units: every one of them has landed, and this header names where.
#pragma once

#include "engine/global/src/core/types.h"
// The texture registry has landed; its start-up and levels are declared there.
#include "engine/lunabox/src/glplat/glxtexture.h"
// The render targets have landed; their start-up is declared there.
#include "engine/lunabox/src/glplat/glxtarget.h"
// The buffer swap and the frame send have landed.
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
