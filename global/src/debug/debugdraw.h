// Immediate debug primitives: lines, strips and fans of coloured vertices in
// one frame-memory model, queued in a view for the frame being built.  The
// profiler's graphs, the frame ticker and the frame smiler draw with them.
// Main thread only, between glBeginFrame and glSendFrame.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/vector.h"

// The programs of the debug primitives.
constexpr const char* DEBUG_DRAW_2D_PROGRAM = "2d unlit";
constexpr const char* DEBUG_DRAW_3D_PROGRAM = "3d unlit";
constexpr const char* DEBUG_DRAW_WHITE_TEXTURE = "global/white";

// The vertices as one primitive of the kind, each in its colour, with the
// current state, the given program and the identity matrix; with texcoords
// every vertex takes the texture coordinate (0, 0).  False when nothing could
// be drawn (no vertices, or no frame memory).
bool DebugDrawPrimitive(eGLView view, u32 layer, eGLPrimitive primitive, u32 program, int count,
                        const tzVector3* positions, const tzColour* colours, bool texcoords);

// A line strip (or single lines) in one colour on the screen, with the "2d
// unlit" program and the default state without depth.
bool DebugDrawScreenLines(eGLView view, eGLPrimitive primitive, int count, const tzVector3* positions,
                          const tzColour& colour);
