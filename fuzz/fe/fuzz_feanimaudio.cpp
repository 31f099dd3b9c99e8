// Fuzz target: the front-end sound table over arbitrary text.  The table is
// built as from "audio/FEAnimAudio.txt"; it must come out sorted, every sound
// name terminated within its 50 characters, and every row found again by its
// hash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "global/src/fe/feaudiohandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (tzInitMemory(), true);
  (void)started;
  if (size > (1u << 20)) return 0;
  ReadAnimAudioEventTable(reinterpret_cast<const char*>(data), static_cast<int>(size));
  for (int i = 0; i < gNumAnimAudioEvents; ++i) {
    const AnimAudioEventLookup& row = gp_AnimAudioEventTable[i];
    if (std::memchr(row.szSFXType, '\0', sizeof row.szSFXType) == nullptr) std::abort();
    if (i > 0 && gp_AnimAudioEventTable[i - 1].eventNameHash > row.eventNameHash) std::abort();
    const AnimAudioEventLookup* found = FindAnimAudioEvent(row.eventNameHash);
    if (found == nullptr || found->eventNameHash != row.eventNameHash) std::abort();
  }
  return 0;
}
