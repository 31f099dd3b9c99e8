// Breaks and assertions: the program's two ways of stopping on a program error.
//
// A halt always says why on the report channel before it stops: the debug print
// is silent, so without that line a stopped program would give no reason.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// The assertion's report line: condition text, source file, line.
constexpr const char* TZ_ASSERT_FORMAT = "\n*** Assertion failed! [%s] in %s line %d\n";
// Room for one formatted assertion line; longer condition texts are cut.
constexpr unsigned long TZ_ASSERT_MESSAGE_SIZE = 512;

// ---- breaks ----------------------------------------------------------------------

// Call on a program error that must not go on: reports the halt and traps, so an
// attached debugger stops here.  Never returns to normal play.
[[noreturn]] void tzBreak();

// ---- assertions --------------------------------------------------------------------

// Called by the development configuration's checks when a condition is false.
// Prints the formatted failure on the report channel; with breakNow it then
// halts as tzBreak does, without it it returns to the caller.
void tzAssertFail(const char* condition, const char* file, int line, bool breakNow);

// The development configuration's check; the release configuration has none and
// does not evaluate the condition (it still compiles it, so names used only in
// checks stay used).
#if TZ_RELEASE
#define TZ_ASSERT(condition) ((void)sizeof((condition) ? 1 : 0))
#else
#define TZ_ASSERT(condition) \
  ((condition) ? (void)0 : tzAssertFail(#condition, __FILE__, __LINE__, true))
#endif
