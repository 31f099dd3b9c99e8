// The profiler's switches, read by both programs.
#include "engine/global/src/debug/profile.h"

bool g_bProfiling = false;
s32 gProfileFrequency = 1;
