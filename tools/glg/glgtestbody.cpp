// The test character's joints for the body builder.
#include "tools/glg/glgtestbody.h"

#include "tools/common/namehash.h"
#include "tools/sanim/sanimwriter.h"

namespace tools::glg {

// Turns the test skeleton's parent-relative joint offsets into the model-space joints that the
// body builder takes.
std::vector<GlgBodyJoint> GlgTestCharacterJoints(const std::string& character) {
  const sanim::Skeleton skeleton = sanim::TestSkeleton(character);
  std::vector<GlgBodyJoint> joints;
  for (const sanim::Joint& j : skeleton.joints) {
    GlgBodyJoint b;
    b.name = j.name;
    b.key = LowerNameHash(j.name);
    // Only joints already added are searched, so a parent has to precede its children; a joint
    // without a match keeps parent -1.
    for (std::size_t p = 0; p < joints.size(); ++p)
      if (joints[p].name == j.parent) b.parent = static_cast<int>(p);
    for (int k = 0; k < 3; ++k) b.position[k] = j.offset[k] + (b.parent >= 0 ? joints[b.parent].position[k] : 0.0f);
    joints.push_back(b);
  }
  return joints;
}

}  // namespace tools::glg
