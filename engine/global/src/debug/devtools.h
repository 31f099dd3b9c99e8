// The developer tools the game frame starts and calls every frame: the debug
// shape renderer (shaperender.h), the tweaker (tweak.h and tweakconfig.h), the
// profiler (profile.h) and the scrolling graphs (scrollinggraph.h); the frame
// counter is global/src/debug/framecounter.h and the decision recorder the
// AI's own.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- the tweaker and the profiler's display ----------------------------------------------

// The tweaker's open flag and its pools (tweak.h), its start-up (tweakconfig.h).
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/debug/tweakconfig.h"

// The profiler's switches (profile.h) and the scrolling graphs (scrollinggraph.h).
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/scrollinggraph.h"

// ---- debug shapes ----------------------------------------------------------------------

// The debug shape renderer (shaperender.h).
#include "engine/global/src/debug/shaperender.h"

