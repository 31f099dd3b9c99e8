// Text of the AI's debug displays: a line in the debug font on a dark
// rectangle, at a text cell or centred over a world point as the camera of
// the characters sees it.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// The world point on the 640 x 480 screen (the projection's -1 to 1 about its
// centre); false when the view cannot place it.
bool AIDebugScreenPoint(const tzVector3& v3World, f32& x, f32& y);
// The text centred on the screen point on a rectangle of its length.
void AIDebugTextAtScreen(f32 x, f32 y, const char* text, const tzColour& background);
// The text centred over the world point; nothing when it cannot be placed.
void AIDebugTextAtWorld(const tzVector3& v3World, const char* text, const tzColour& background);
// The text from a text cell (column, row), on a rectangle of its length.
void AIDebugTextAtCell(f32 column, f32 row, const char* text, const tzColour& background);

// The usual background: dark and translucent.
constexpr tzColour kAIDebugTextBackground = {{0, 0, 0, 133}};
