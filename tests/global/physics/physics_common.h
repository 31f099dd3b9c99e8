// What the match tests' fixtures share (the physics fixtures and the
// players'): the fixed step, the ball's radius and a vector from its
// components.  Each fixture's namespace names these, so that tests using
// more than one fixture see one of each.
#pragma once

#include "engine/global/src/core/types.h"
#include "tests/support/math_test_util.h"

namespace physicstest {

// One fixed update of the match: 50 Hz.
constexpr f32 kTick = 0.02f;
constexpr f32 kBallRadius = 0.18f;

using mathtest::V;

}  // namespace physicstest
