// The generated test character's body: the joints of its skeleton (from the
// skeleton writer's test character) as the body builder takes them.
#pragma once

#include <string>
#include <vector>

#include "tools/glg/glgbody.h"

namespace tools::glg {

// The test character's joints with their lower-case name hashes and rest
// positions in model space (the rest pose turns no joint).
std::vector<GlgBodyJoint> GlgTestCharacterJoints(const std::string& character);

}  // namespace tools::glg
