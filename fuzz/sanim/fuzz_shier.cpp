// Fuzz target: the skeleton reader over arbitrary files; every table of an
// accepted skeleton is read back, and the push/pop plan must balance.
#include <cstdlib>

#include "engine/global/src/sanim/shierarchy.h"
#include "fuzz/sanim/fuzz_sanim_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsanim::ForEachTopChunk(data, size, SHIER_CHUNK_TYPE, [](tzChunk* chunk) {
    cSHierarchy* s = cSHierarchy::Initialize(chunk, "fuzz.shier");
    if (s == nullptr) return;
    int depth = 0;
    volatile u32 sink = 0;
    for (int i = 0; i < s->GetNumNodes(); ++i) {
      sink = sink + s->GetNodeID(i) + static_cast<u32>(s->GetParent(i) + s->GetMirroredNode(i));
      for (int k = 0; k < s->GetNumChildren(i); ++k) sink = sink + static_cast<u32>(s->GetChild(i, k));
      sink = sink + (s->PreserveBoneLength(i) ? 1u : 0u) + static_cast<u32>(s->GetTranslationOffset(i).x != 0.0f);
      depth += s->GetPushPop(i);
      if (depth < 0 || depth > static_cast<int>(SHIER_MAX_DEPTH)) std::abort();
    }
    if (s->GetNodeIndexByID(s->GetNodeID(s->GetNumNodes() - 1)) < 0) std::abort();
    delete s;
  });
  return 0;
}
