// Fuzz target: a character's retarget map walked into its inventory; the
// first list's maps are read through.
#include "fuzz/ai/fuzz_inventory_common.h"
#include "global/src/ai/animinventory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinventory::WithCopy(data, size, [](u8* file, u32 bytes) {
    cInventory<AnimRetargetList> inventory;
    AddRetargetChunks(&inventory, file, bytes, "fuzz.bin");
    const AnimRetargetList* list = FirstRetargetList(&inventory);
    volatile int sink = 0;
    if (list != nullptr) {
      for (int i = 0; i < list->GetNumAnimRetargets(); ++i) {
        const AnimRetarget& map = list->GetAnimRetarget(i);
        for (int n = 0; n < map.m_NumBones; ++n) sink = sink + map.GetMapEntry(n);
      }
    }
  });
  return 0;
}
