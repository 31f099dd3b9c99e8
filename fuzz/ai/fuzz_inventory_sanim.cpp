// Fuzz target: an animation bundle walked into a class's animation inventory
// and its rows bound by name (missing clips fall back to row 0).
#include <cstdlib>

#include "fuzz/ai/fuzz_inventory_common.h"
#include "global/src/ai/animinventory.h"

namespace {

const AnimProperties kRows[] = {
    {"ROW_IDLE", "idle", PM_CYCLIC, 0.133f, 0, BRM_MATCH_VELOCITY, REGULAR_FOOT, 0},
    {"ROW_RUN", "run", PM_CYCLIC, 0.133f, 0, BRM_MATCH_VELOCITY, REGULAR_FOOT, 1},
    {"ROW_RUN_WITH_BALL", "run_with_ball", PM_CYCLIC, 0.133f, 1, BRM_MATCH_VELOCITY, REGULAR_FOOT, 1},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinventory::WithCopy(data, size, [](u8* file, u32 bytes) {
    cAnimInventory* inventory = CreateAnimInventory(3, kRows);
    AddAnimBundleFromMemory(inventory, file, bytes, "fuzz.sanim");
    volatile f32 sink = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (inventory->GetAnim(i) != nullptr) sink = sink + inventory->GetAnim(i)->GetDuration();
      else if (inventory->GetAnim(0) != nullptr) std::abort();
    }
    DestroyAnimInventory(inventory);
  });
  return 0;
}
