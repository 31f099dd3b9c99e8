// Fuzz target: the animation reader over arbitrary files; an accepted
// animation is sampled in every channel, root track and morph channel at
// several times, and its callbacks are made, fired and destroyed.
#include <cmath>
#include <cstdlib>

#include "engine/global/src/sanim/sanim.h"
#include "fuzz/sanim/fuzz_sanim_common.h"

namespace {

// No joint keeps its rest offset, so every translation is sampled.
struct NoPreservedBones {
  bool PreserveBoneLength(int) const { return false; }
};

// Takes every blend and checks only that the weights stay finite when the
// weight given was.
struct NullAccumulator {
  NoPreservedBones bones;
  void Check(f32 w) const {
    if (!std::isfinite(w)) std::abort();
  }
  const NoPreservedBones* GetBaseSHierarchy() const { return &bones; }
  void BlendRot(int, const tzQuaternion&, f32 w, bool) { Check(w); }
  void BlendRotAroundZ(int, u16, f32 w) { Check(w); }
  void BlendScale(int, const tzVector3&, f32 w, bool) { Check(w); }
  void BlendTrans(int, const tzVector3&, f32 w, bool) { Check(w); }
  void BlendRotIdentity(int, f32 w) { Check(w); }
  void BlendScaleIdentity(int, f32 w) { Check(w); }
  void BlendTransIdentity(int, f32 w) { Check(w); }
};

void Fired(std::uintptr_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsanim::ForEachTopChunk(data, size, SANIM_CHUNK_TYPE, [](tzChunk* chunk) {
    cSAnim* anim = cSAnim::Initialize(chunk, "fuzz.sanim");
    if (anim == nullptr) return;
    NullAccumulator accum;
    const f32 times[] = {0.0f, 0.3f, std::nextafter(1.0f, 0.0f), 1.0f};
    const int nodes = static_cast<int>(anim->GetNumNodes() < 64 ? anim->GetNumNodes() : 64);
    volatile f32 sink = 0.0f;
    for (f32 t : times) {
      for (int n = 0; n <= nodes; ++n) {
        anim->BlendRot(0, n, t, 1.0f, accum, (n & 1) != 0);
        anim->BlendScale(0, n, t, 1.0f, accum, false);
        anim->BlendTrans(0, n, t, 1.0f, accum, false);
      }
      u16 angle = 0;
      tzVector3 v;
      anim->GetRootRot(t, angle);
      anim->GetRootTrans(t, v);
      for (u32 k = 0; k <= anim->GetNumMorphChannels(); ++k) {
        const f32 w = anim->GetMorphWeight(k, t);
        if (!(w >= 0.0f && w <= 1.0f)) std::abort();
        sink = sink + w;
      }
      sink = sink + v.x + static_cast<f32>(angle);
    }
    anim->CreateCallback(0.0f, 1, Fired);
    anim->CreateCallback(0.5f, 2, Fired);
    anim->FireCrossedCallbacks(0.9f, 0.6f);
    delete anim;
  });
  return 0;
}
