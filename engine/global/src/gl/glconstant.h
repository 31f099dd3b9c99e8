// GL shader constants: named four-float values that the platform and the game
// pass to each other (shadow counts, depth-of-field range, ...), kept in
// levels that follow the resource marks, so a release forgets the constants
// set since its mark.
//
// A name is looked up from the current level down to level 0.  Setting a name
// that some level at or below the current one holds updates that entry in
// place; only a new name goes into the current level.  A release therefore
// forgets names first set above its mark, never the value an older name took.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- constants -------------------------------------------------------------------------------

// Levels of constants: one per open resource mark, from 0.
constexpr s32 GL_CONSTANT_LEVELS = 16;

// ---- start-up and levels ----------------------------------------------------------------------------

// Called once by glStartup: empty levels, current level 0.
void gl_ConstantStartup();
// A resource mark was taken: new names go one level up.  Refused with a
// report at the top level.
void gl_ConstantMarkerAdvance();
// A resource release back to level n: the levels above n are emptied and n is
// current.  A level above the current one (or below 0) is refused with a report.
void gl_ConstantMarkerBackup(int level);

// ---- values ---------------------------------------------------------------------------------------------

// Updates the name's value where it is held, or adds it at the current level.
void glConstantSet(const char* name, const tzVector4& value);
// The name's value; (0, 0, 0, 0) when no level holds it.
tzVector4 glConstantGet(const char* name);
// True with the value in out when the name is held; false with out unchanged.
bool glConstantGet(const char* name, tzVector4& out);
