// Shared by the skeleton, retarget and animation fuzz targets: the input in
// an exact-size buffer (so a read past it is caught), walked as a run of
// top-level chunks the way the loaders take them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/sanim/chunkfit.h"

namespace fuzzsanim {

// Calls each(chunk) for every top-level chunk of type `type` that lies
// inside the input; stops at the first chunk that does not.
template <class Each>
void ForEachTopChunk(const uint8_t* data, size_t size, u32 type, Each&& each) {
  if (size == 0 || size > (1u << 24)) return;
  u8* copy = static_cast<u8*>(std::malloc(size));
  std::memcpy(copy, data, size);
  const u8* end = copy + size;
  for (tzChunk* c = reinterpret_cast<tzChunk*>(copy); reinterpret_cast<u8*>(c) != end; c = c->GetNext()) {
    if (!sanimChunkFits(c, end)) break;
    if (c->GetType() == type) each(c);
  }
  std::free(copy);
}

}  // namespace fuzzsanim
