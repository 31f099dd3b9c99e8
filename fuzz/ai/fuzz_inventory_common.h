// Shared by the three inventory fuzz targets: the input copied into an
// exact-size, aligned buffer, so that a walk stepping past its end is caught.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/types.h"

namespace fuzzinventory {

// Calls walk(buffer, size) on a private copy of the input.
template <class Walk>
void WithCopy(const uint8_t* data, size_t size, Walk&& walk) {
  if (size == 0 || size > (1u << 24)) return;
  u8* copy = static_cast<u8*>(std::aligned_alloc(32, (size + 31) & ~size_t(31)));
  std::memcpy(copy, data, size);
  walk(copy, static_cast<u32>(size));
  std::free(copy);
}

}  // namespace fuzzinventory
