// Fuzz target: a character's skeleton file walked into its inventory; every
// skeleton taken is looked up again by its identifier.
#include <cstdlib>

#include "fuzz/ai/fuzz_inventory_common.h"
#include "global/src/ai/animinventory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinventory::WithCopy(data, size, [](u8* file, u32 bytes) {
    cInventory<cSHierarchy> inventory;
    AddHierarchyChunks(&inventory, file, bytes, "fuzz.shier");
    for (auto it = inventory.m_lItemList.GetIterator(); !it.Done(); it.Next()) {
      if (FindHierarchy(&inventory, it.Value()->GetHashID()) == nullptr) std::abort();
    }
  });
  return 0;
}
