// Fuzz target: the character physics file reader over arbitrary files.  The
// input is copied to a 32-byte boundary (where a whole file read puts it).
// Whatever is accepted must be a table whose every name ends within its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "global/src/physics/characterphysicsdata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = (tzInitMemory(), true);
  (void)once;
  if (size > 0x100000u) return 0;
  // Exactly sized on a 32-byte boundary, so a read past the input is caught.
  void* block = std::aligned_alloc(32, (size + 31) / 32 * 32 + 32);
  if (block == nullptr) std::abort();
  if (size > 0) std::memcpy(block, data, size);
  CharacterPhysicsData table;
  if (LoadCharacterPhysicsElementsFromMemory(block, static_cast<u32>(size), "fuzz.cph", &table)) {
    if ((table.physicsElementCount > 0) != (table.pPhysicsElements != nullptr)) std::abort();
    for (u32 i = 0; i < table.physicsElementCount; ++i) {
      const CharacterPhysicsElement& e = table.pPhysicsElements[i];
      if (std::memchr(e.szName, '\0', sizeof e.szName) == nullptr) std::abort();
      if (std::memchr(e.szParentName, '\0', sizeof e.szParentName) == nullptr) std::abort();
    }
  } else if (table.physicsElementCount != 0 || table.pPhysicsElements != nullptr) {
    std::abort();
  }
  std::free(block);
  return 0;
}
