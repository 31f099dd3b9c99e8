// Graphics memory: frame pools, resource region, mark levels.
#include "engine/lunabox/src/glplat/glxmemory.h"

#include <cmath>
#include <cstdint>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glxpending.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

// ---- state ------------------------------------------------------------------------------

u8* p_frame[GLX_NUM_FRAMES][GLXPool_Num];
// Bytes used in each pool, alignment gaps included. The next block is placed at or after this
// offset.
u32 n_frame[GLX_NUM_FRAMES][GLXPool_Num];
// Capacity of one frame's pool, not of the double-size block that both frames share.
u32 FrameMemSizes[GLXPool_Num];
// The frame being built, 0 or 1; it picks the pools that glx_FrameAlloc fills.
u32 i_frame;
u8* p_phys;
// Fill of the resource region, gaps included. It grows with each allocation and drops back only on
// a release or a restart, staying at or below ResourceMemSize.
u32 n_phys;
u32 ResourceMemSize;
// Requested bytes without alignment gaps, so the sum over the open levels can be less than n_phys.
GLXMemoryInfo g_uResourceAlloc[GLX_NUM_RESOURCE_LEVELS];
// Index of the innermost open level. Level 0 is open from the start, so with 16 levels at most 15
// marks can be open at once.
u32 g_uResourceMarker;
bool glx_MemoryDump;

namespace {

// Indexed by eGLMemory, so the order must follow that enumeration.
constexpr const char* kMemoryNames[GLM_Num] = {"header", "matrix", "index", "vert", "tex", "target"};
constexpr f32 kBytesPerMegabyte = 1024.0f * 1024.0f;
constexpr u32 kBytesPerKilobyte = 1024;
constexpr u64 kAlignMask = GLX_MEM_ALIGNMENT - 1;

// The free resource bytes noted by glx_FreeMemory0.
u32 s_FreeBeforeLoad;

// Reads a size key given in megabytes into bytes.  Leaves bytes alone when the
// key is absent; false, reported, when its value is no byte count this host
// can hold (negative, not a number, 4 GB or more).
bool ReadMegabytes(const char* key, u32& bytes) {
  Config& config = Config::Global();
  // An absent key is a success: the caller has already put the built-in size in bytes.
  if (!config.Exists(key)) return true;
  const f32 value = config.Get<float>(key, 0.0f);
  const f32 scaled = value * kBytesPerMegabyte;
  // The limit is 2 to the 32nd, the first value a u32 cannot hold, and the test comes before the
  // cast because converting an out-of-range float is undefined. A value of 14 gives 14680064
  // bytes, the same as GLX_RESOURCE_MEM_SIZE.
  if (!std::isfinite(scaled) || scaled < 0.0f || scaled >= 4294967296.0f) {
    OSReport("glxInitMemory: \"%s\" = %g MB is not a usable size\n", key, static_cast<double>(value));
    return false;
  }
  bytes = static_cast<u32>(scaled);
  return true;
}

// The pool a kind allocates from.
eGLXFramePool PoolOf(eGLMemory kind) { return kind <= GLM_IndexData ? GLXPool_Virtual : GLXPool_Real; }

// A kind outside the enumeration would index past every per-kind table.
void CheckKind(eGLMemory kind, const char* caller) {
  // The unsigned cast turns a negative kind into a huge number, so one comparison covers both
  // ends.
  if (static_cast<u32>(kind) < GLM_Num) return;
  OSReport("%s: memory kind %d is not a graphics memory kind\n", caller, static_cast<int>(kind));
  tzBreak();
}

// The first 32-byte boundary at or after base + fill, as an offset from base.
u64 AlignedOffset(const u8* base, u32 fill) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base) + fill;
  // The address is rounded, not the offset, so the result is aligned even when base is not. With
  // base 0x1000 and fill 40, address 0x1028 rounds up to 0x1040 and the offset is 64.
  return ((address + kAlignMask) & ~static_cast<std::uintptr_t>(kAlignMask)) - reinterpret_cast<std::uintptr_t>(base);
}

// Prints the bytes held by the levels that are open now.
void PrintResourceTotals() {
  u32 total = 0;
  u32 tex = 0;
  // The bound is inclusive because g_uResourceMarker is itself an open level. Entries above it may
  // hold counts from released levels and must not be added.
  for (u32 level = 0; level <= g_uResourceMarker; ++level) {
    for (u32 kind = 0; kind < GLM_Num; ++kind) total += g_uResourceAlloc[level].m_uBytes[kind];
    tex += g_uResourceAlloc[level].m_uBytes[GLM_TextureData];
  }
  tDebugPrintManager::Print(DC_GLPLAT, "total : (%0.3fMB) %uKB .. %uKB dTex\n",
                            static_cast<double>(static_cast<f32>(total) / 1024.0f / 1024.0f),
                            total / kBytesPerKilobyte, tex / kBytesPerKilobyte);
}

}  // namespace

// ---- start-up --------------------------------------------------------------------------------

const char* glxMemoryName(eGLMemory kind) {
  return static_cast<u32>(kind) < GLM_Num ? kMemoryNames[kind] : "?";
}

bool glxInitMemory() {
  // A non-null p_phys marks an earlier start, whose blocks would be lost once the pointers are
  // overwritten.
  if (p_phys != nullptr) glxShutdownMemory();

  Config& config = Config::Global();
  const bool e3Build = config.Get<bool>(GLX_KEY_E3_BUILD, false);

  u32 resourceSize = GLX_RESOURCE_MEM_SIZE;
  // Every size is read before anything is allocated, so a bad key returns with no pool taken. The
  // e3 flag picks which resource key is read; the other is ignored.
  if (!ReadMegabytes(e3Build ? GLX_KEY_E3_RESOURCE : GLX_KEY_RESOURCE, resourceSize)) return false;
  u32 debugAdd = 0;
  if (!ReadMegabytes(GLX_KEY_RESOURCE_DEBUG_ADD, debugAdd)) return false;
  u32 realSize = GLX_FRAME_REAL_MEM_SIZE;
  if (!ReadMegabytes(GLX_KEY_FRAME_REAL, realSize)) return false;
  u32 virtualSize = GLX_FRAME_VIRTUAL_MEM_SIZE;
  if (!ReadMegabytes(GLX_KEY_FRAME_VIRTUAL, virtualSize)) return false;

  // Each block must fit one heap request; the sums must not wrap.
  const u64 resourceTotal = static_cast<u64>(resourceSize) + debugAdd;
  // Both frames' pools come from one block, so the limit applies to the doubled size.
  const u64 realBlock = static_cast<u64>(realSize) * GLX_NUM_FRAMES;
  const u64 virtualBlock = static_cast<u64>(virtualSize) * GLX_NUM_FRAMES;
  if (resourceTotal > TZ_HEAP_MAX_REQUEST || realBlock > TZ_HEAP_MAX_REQUEST ||
      virtualBlock > TZ_HEAP_MAX_REQUEST) {
    OSReport("glxInitMemory: refused: resource %llu, frame real %llu, frame virtual %llu bytes "
             "(a block may hold at most %u)\n",
             static_cast<unsigned long long>(resourceTotal), static_cast<unsigned long long>(realBlock),
             static_cast<unsigned long long>(virtualBlock), TZ_HEAP_MAX_REQUEST);
    return false;
  }

  // The narrowing is exact, as the total has just been checked against TZ_HEAP_MAX_REQUEST.
  ResourceMemSize = static_cast<u32>(resourceTotal);
  p_phys = static_cast<u8*>(TZ_MALLOC(ResourceMemSize, GLX_MEM_ALIGNMENT, false, "Rendering/GLXMemory/p_phys"));
  if (p_phys == nullptr) return false;

  u8* real = static_cast<u8*>(
      TZ_MALLOC(static_cast<u32>(realBlock), GLX_MEM_ALIGNMENT, false, "Rendering/GLXMemory/p_frame"));
  if (real == nullptr) return false;
  p_frame[0][GLXPool_Real] = real;
  // The second frame's pool begins where the first ends. A configured size need not be a multiple
  // of 32, since AlignedOffset rounds each block's address.
  p_frame[1][GLXPool_Real] = real + realSize;

  u8* virt = static_cast<u8*>(TZ_VIRTUAL_ALLOC(static_cast<u32>(virtualBlock), "Rendering/GLXMemory/p_frame"));
  if (virt == nullptr) return false;
  p_frame[0][GLXPool_Virtual] = virt;
  p_frame[1][GLXPool_Virtual] = virt + virtualSize;

  i_frame = 0;
  for (u32 frame = 0; frame < GLX_NUM_FRAMES; ++frame) {
    for (u32 pool = 0; pool < GLXPool_Num; ++pool) n_frame[frame][pool] = 0;
  }
  n_phys = 0;
  FrameMemSizes[GLXPool_Real] = realSize;
  FrameMemSizes[GLXPool_Virtual] = virtualSize;
  return true;
}

void glxShutdownMemory() {
  tzFree(p_phys);
  // Frees frame 0's pointers only: those of frame 1 point into the middle of the same blocks.
  tzFree(p_frame[0][GLXPool_Real]);
  tzFree(p_frame[0][GLXPool_Virtual]);
  p_phys = nullptr;
  n_phys = 0;
  ResourceMemSize = 0;
  for (u32 frame = 0; frame < GLX_NUM_FRAMES; ++frame) {
    for (u32 pool = 0; pool < GLXPool_Num; ++pool) {
      p_frame[frame][pool] = nullptr;
      n_frame[frame][pool] = 0;
    }
  }
  FrameMemSizes[GLXPool_Real] = 0;
  FrameMemSizes[GLXPool_Virtual] = 0;
  i_frame = 0;
  for (GLXMemoryInfo& level : g_uResourceAlloc) {
    for (u32& bytes : level.m_uBytes) bytes = 0;
  }
  // Back to level 0, so marks taken before the shutdown no longer describe this region.
  g_uResourceMarker = 0;
}

// ---- frame memory ------------------------------------------------------------------------------

void* glx_FrameAlloc(u32 size, eGLMemory kind, bool allowFail) {
  // Must precede PoolOf and the name lookups, which rely on a kind within the enumeration.
  CheckKind(kind, "glx_FrameAlloc");
  const eGLXFramePool pool = PoolOf(kind);
  u8* base = p_frame[i_frame][pool];
  if (base == nullptr) {
    OSReport("glx_FrameAlloc: graphics memory is not started (%s)\n", kMemoryNames[kind]);
    tzBreak();
  }
  // A reference, so the store after the size check updates the pool's own count, while a failed
  // request leaves it as it was.
  u32& fill = n_frame[i_frame][pool];
  const u64 offset = AlignedOffset(base, fill);
  // 64-bit sum: a huge request must not wrap round into a small fill.
  const u64 newFill = offset + size;
  // A block may end exactly at the pool's end. In an aligned pool of 786432 bytes filled to
  // 786400, a request for 32 bytes fits and one for 33 does not.
  if (newFill > FrameMemSizes[pool]) {
    // The fill has not moved, so a smaller request can still succeed afterwards.
    if (allowFail) return nullptr;
    OSReport("out of frame memory (%s)\n", kMemoryNames[kind]);
    tzBreak();
  }
  fill = static_cast<u32>(newFill);
  return base + offset;
}

void* glplatFrameAlloc(u32 size, eGLMemory kind) { return glx_FrameAlloc(size, kind, false); }

void glplatFrameAllocNextFrame() {
  // Printed before the flip, while i_frame still names the frame just built; afterwards the counts
  // would be those of the other frame.
  if (glx_MemoryDump) {
    const u32 real = n_frame[i_frame][GLXPool_Real];
    const u32 virt = n_frame[i_frame][GLXPool_Virtual];
    tDebugPrintManager::Print(DC_GLPLAT, "memory used: %uKB resource, %uKB frame real, %uKB frame virt\n",
                              n_phys / kBytesPerKilobyte, real / kBytesPerKilobyte, virt / kBytesPerKilobyte);
    tDebugPrintManager::Print(DC_GLPLAT, "       free: %uKB  resource, %uKB frame real, %uKB frame virt\n",
                              (ResourceMemSize - n_phys) / kBytesPerKilobyte,
                              (FrameMemSizes[GLXPool_Real] - real) / kBytesPerKilobyte,
                              (FrameMemSizes[GLXPool_Virtual] - virt) / kBytesPerKilobyte);
    // One request gives one report.
    glx_MemoryDump = false;
  }
  // Switches between 0 and 1. The pools just filled stay untouched until the flip after this one.
  i_frame ^= 1;
  // Only the counts are reset; the bytes stay, but blocks handed out two frames ago will now be
  // overwritten.
  n_frame[i_frame][GLXPool_Real] = 0;
  n_frame[i_frame][GLXPool_Virtual] = 0;
  // The pools now reused held last-but-one frame's vertices and images.
  ZKInvalidateVtxCache();
  ZKInvalidateTexAll();
}

// ---- resource memory -----------------------------------------------------------------------------

void* glplatResourceAlloc(u32 size, eGLMemory kind) {
  CheckKind(kind, "glplatResourceAlloc");
  if (p_phys == nullptr) {
    OSReport("glplatResourceAlloc: graphics memory is not started (%s)\n", kMemoryNames[kind]);
    tzBreak();
  }
  // Same bump allocation as the frame pools, except that space comes back only through
  // glplatResourceRelease.
  const u64 offset = AlignedOffset(p_phys, n_phys);
  const u64 newFill = offset + size;
  if (newFill > ResourceMemSize) {
    OSReport("out of resource memory (%s)\n", kMemoryNames[kind]);
    tzBreak();
  }
  n_phys = static_cast<u32>(newFill);
  // Charged to the innermost open level, without the gap in front of the block.
  g_uResourceAlloc[g_uResourceMarker].m_uBytes[kind] += size;
  return p_phys + offset;
}

// Cannot wrap below zero, because glplatResourceAlloc refuses a fill beyond ResourceMemSize and a
// release only lowers it.
u32 glxResourceFree() { return ResourceMemSize - n_phys; }

bool glxIsGraphicsMemory(const void* p, u32 bytes) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  auto inside = [&](const u8* base, u32 size) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    // The order of the tests matters: each subtraction is reached only once the test before it
    // shows that it cannot wrap. Comparing bytes with the room left also avoids an overflowing p +
    // bytes. An empty range right at the end counts as inside.
    return base != nullptr && at >= start && at - start <= size && bytes <= size - (at - start);
  };
  if (inside(p_phys, ResourceMemSize)) return true;
  for (u32 f = 0; f < GLX_NUM_FRAMES; ++f)
    for (u32 pool = 0; pool < GLXPool_Num; ++pool)
      if (inside(p_frame[f][pool], FrameMemSizes[pool])) return true;
  return false;
}

u64 glplatResourceMark() {
  // The accounting table, the texture registry and the constant store all
  // hold 16 levels; one more would write past every one of them.
  if (g_uResourceMarker + 1 >= GLX_NUM_RESOURCE_LEVELS) {
    OSReport("glplatResourceMark: refused, all %u resource levels are open\n", GLX_NUM_RESOURCE_LEVELS);
    tzBreak();
  }
  // Level and fill are taken before anything advances, so the mark describes the state to return
  // to. Release compares this level with g_uResourceMarker, so the texture registry's level and
  // that counter must stay in step.
  const u32 level = static_cast<u32>(glx_GetTexMarkerLevel());
  const u32 fill = n_phys;
  // The texture, constant, matrix and inventory stores open a level together with the accounting
  // table. Leaving one out would make a later release rewind it to the wrong place.
  glx_AdvanceTexMarkerLevel();
  gl_ConstantMarkerAdvance();
  gl_MatrixMarkerAdvance();
  glInventory.ResourceMark();
  ++g_uResourceMarker;
  // The entry may hold counts from a released level with the same number.
  for (u32& bytes : g_uResourceAlloc[g_uResourceMarker].m_uBytes) bytes = 0;
  PrintResourceTotals();
  // Fill in the high half, level in the low half. A fill of 0x1000 at level 2 gives
  // 0x0000100000000002.
  return (static_cast<u64>(fill) << 32) | level;
}

void glplatResourceRelease(u64 mark) {
  const u32 fill = static_cast<u32>(mark >> 32);
  const u32 level = static_cast<u32>(mark);
  // A mark from above the open levels, or past the fill, is not one of ours:
  // rewinding to it would count levels down through zero or hand out memory
  // that is still in use.
  if (level > g_uResourceMarker || fill > n_phys) {
    OSReport("glplatResourceRelease: refused mark (fill %u, level %u); fill is %u at level %u\n", fill, level,
             n_phys, g_uResourceMarker);
    // Returns before any store is touched, so a refused mark changes nothing.
    return;
  }
  // Everything allocated after the mark is given up at once, and pointers to it must no longer be
  // used.
  n_phys = fill;
  // Each store receives the target level rather than a single step back, so releasing an outer
  // mark closes the levels inside it in one call.
  glx_BackupTexMarkerLevel(static_cast<s32>(level));
  gl_ConstantMarkerBackup(static_cast<int>(level));
  gl_MatrixMarkerBackup(static_cast<int>(level));
  glInventory.ResourceRelease(static_cast<int>(level));
  while (g_uResourceMarker != level) --g_uResourceMarker;
  PrintResourceTotals();
}

// There is one saved value, so a second call before glx_FreeMemory1 replaces it and brackets
// cannot nest.
void glx_FreeMemory0() { s_FreeBeforeLoad = glxResourceFree(); }

void glx_FreeMemory1(const char* name) {
  const u32 freeNow = glxResourceFree();
  // The difference comes from the region's fill, so it includes alignment gaps as well as
  // requested bytes.
  tDebugPrintManager::Print(DC_GLPLAT, "dRC %u, free %u (%0.3fMB) : %s\n", s_FreeBeforeLoad - freeNow, freeNow,
                            static_cast<double>(static_cast<f32>(freeNow) / 1024.0f / 1024.0f),
                            name != nullptr ? name : "");
}
