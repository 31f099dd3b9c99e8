// GL graphics memory: the GL core's side, forwarded to the platform.
#include "engine/global/src/gl/glmemory.h"

#include "engine/lunabox/src/glplat/glplat.h"

void* glFrameAlloc(u32 size, eGLMemory kind) { return glplatFrameAlloc(size, kind); }

void* glResourceAlloc(u32 size, eGLMemory kind) { return glplatResourceAlloc(size, kind); }

u64 glResourceMark() { return glplatResourceMark(); }

void glResourceRelease(u64 mark) { glplatResourceRelease(mark); }
