// What the audio loader's files share among themselves.
#pragma once

#include "engine/global/src/core/types.h"

namespace AudioLoaderInternal {

// Row of the group table on a stack.
bool IsGroupLoaded(s32 row);
// Pushes a group onto a stack unless it is there already; true with audio
// off.  Without fromDisc the samples come from the sample file in memory.
bool LoadGroup(s32 row, u32 stack, bool fromDisc = true);

#if TZ_RELEASE
// While the whole sample file is being read, services the disc until it is
// in memory; true when it is (the groups then load from memory), false when
// no read was asked for or it failed.
bool AwaitSampleFileInMem();
// After the groups loaded from memory: the transfer chunk back to 4096
// bytes, the file's memory given back, the request cleared.
void ReleaseSampleFileInMem();
#endif

}  // namespace AudioLoaderInternal
