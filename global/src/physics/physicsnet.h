// The physics of the two goals: the inside size of the nets and the softness
// of the match ball's contacts with their walls, which the stadium sets from
// its configuration before the goals are built.
//
// Interim: the sizes only; the goals' walls, frames and swept test come with
// the match physics.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// The wall softness until a stadium replaces it.
constexpr f32 PHYSICS_NET_DEFAULT_WALL_SOFTNESS = 0.03f;

// ---- the goals -----------------------------------------------------------------------

class PhysicsNet {
public:
  // Inside width, height and depth of the net, metres.
  static f32 sfPhysicsNetWidth;
  static f32 sfPhysicsNetHeight;
  static f32 sfPhysicsNetDepth;
  // Constraint force mixing of the ball's contacts with the walls.
  static f32 sfWallSoftness;
};
