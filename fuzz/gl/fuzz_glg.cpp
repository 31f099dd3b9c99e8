// Fuzz target: the chunk-tree check and walk, then the model loader, over
// arbitrary files.  The input is copied into an exact-size buffer (a read past
// it is caught); when the tree check accepts it every chunk is visited and its
// payload read.  A resource mark around each input gives graphics memory back,
// and the inventory starts empty each time so no model outlives its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "fuzz/fuzz_graphics.h"

namespace {

void SetUpOnce() { fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kNone); }

// Reads every payload byte of every chunk of a checked run.
u32 Visit(const tzChunk* first, const u8* end, u32 depth) {
  u32 sum = 0;
  for (const tzChunk* c = first; reinterpret_cast<const u8*>(c) != end; c = c->GetNext()) {
    sum += c->GetType();
    if (c->IsContainer()) {
      sum += Visit(c->GetFirstChild(), c->GetEnd(), depth + 1);
    } else {
      const u8* data = c->GetData();
      for (u32 i = 0; i < c->GetDataSize(); ++i) sum += data[i];
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size == 0 || size > 0x1000000u) return 0;
  // Exactly sized; the loader copies it to a 32-byte boundary when it is
  // not on one, as the whole-file read would have placed it.
  u8* buffer = static_cast<u8*>(std::malloc(size));
  if (buffer == nullptr) std::abort();
  std::memcpy(buffer, data, size);

  volatile u32 sink = 0;
  if (tzChunkCheckTree(buffer, static_cast<u32>(size), "fuzz.glg"))
    sink = Visit(reinterpret_cast<const tzChunk*>(buffer), buffer + size, 0);
  (void)sink;

  const u64 mark = glplatResourceMark();
  glInventory.Create();
  unsigned long count = 0;
  glxLoadModelFromMemory(buffer, static_cast<u32>(size), "fuzz.glg", &count);
  glInventory.Delete();
  glplatResourceRelease(mark);
  std::free(buffer);
  return 0;
}
