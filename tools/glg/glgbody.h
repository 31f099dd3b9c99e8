// A simple skinned body for a skeleton: a box along every bone, bound to the
// joint the bone hangs from, and a torso and head skinned on the processor
// with blended weights and one morph target.  Written for the generated test
// character; it knows joints only as keys and rest positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/glg/glgwriter.h"

namespace tools::glg {

// One joint of the skeleton: its node key (the lower-case name hash), its
// parent's index (-1 for the root) and its rest position in model space.
struct GlgBodyJoint {
  std::string name;
  std::uint32_t key = 0;
  int parent = -1;
  float position[3] = {0, 0, 0};
};

enum class GlgBodySkinning {
  Mixed,      // limbs through the matrix palette, torso and head on the processor
  Processor,  // everything on the processor (the same vertices, for comparisons)
};

// Morph target of the head: its top moves up by this much at weight 1.
constexpr float GLG_BODY_HEAD_SWELL = 0.05f;
constexpr std::uint32_t GLG_BODY_MORPH_ID = 1;

// The body model `name` as one group.  Joint names the torso and head use:
// "bip01 spine", "bip01 spine1", "bip01 neck", "bip01 head"; errors when one
// is missing.  The processor's vertices come limbs first (in packet order,
// for Processor), then torso and head.
GlgGroup GlgSkinnedBody(const std::string& name, const std::vector<GlgBodyJoint>& joints, GlgBodySkinning skinning,
                        std::vector<std::string>* errors);

}  // namespace tools::glg
