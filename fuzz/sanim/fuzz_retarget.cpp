// Fuzz target: the retarget-list reader over arbitrary files; every map
// entry of an accepted list is read back.
#include <cstdlib>

#include "engine/global/src/sanim/animretarget.h"
#include "fuzz/sanim/fuzz_sanim_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsanim::ForEachTopChunk(data, size, ANIM_RETARGET_CHUNK_TYPE, [](tzChunk* chunk) {
    AnimRetargetList* list = AnimRetargetList::Initialize(chunk, "fuzz.bin");
    if (list == nullptr) return;
    volatile int sink = 0;
    for (int j = 0; j < list->GetNumAnimRetargets(); ++j) {
      const AnimRetarget& r = list->GetAnimRetarget(j);
      if (list->GetAnimRetargetWithSignature(r.m_TargetHierarchySignature) == nullptr) std::abort();
      for (int b = -1; b <= r.m_NumBones; ++b) sink = sink + r.GetMapEntry(b);
    }
    delete list;
  });
  return 0;
}
