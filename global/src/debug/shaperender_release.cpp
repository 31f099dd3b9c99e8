// The debug shape renderer's release half: the solids are always lit (the
// release program has no "g_bLit" row).
#include "global/src/debug/shaperender_internal.h"

bool ShapeSolidsLit() { return true; }
