// The engine's 2-, 3- and 4-component float vectors: positions, directions and
// velocities everywhere in the game.  Vectors are rows and multiply matrices
// from the left (see matrix.h).
#pragma once

#include <cmath>

#include "engine/global/src/core/types.h"

// ---- structs ---------------------------------------------------------------------
// Plain records, each component also reachable as e[i]; they stay aggregates
// so that {x, y, z} initialises them and they can live in unions and files.

struct tzVector2 {
  union {
    struct { f32 x, y; };
    f32 e[2];
  };
};

struct tzVector3 {
  union {
    struct { f32 x, y, z; };
    f32 e[3];
  };

  // Writes all three components.
  void Set(f32 nx, f32 ny, f32 nz) {
    x = nx;
    y = ny;
    z = nz;
  }
};

struct tzVector4 {
  union {
    struct { f32 x, y, z, w; };
    f32 e[4];
  };
};

static_assert(sizeof(tzVector2) == 8 && sizeof(tzVector3) == 12 && sizeof(tzVector4) == 16,
              "vectors are packed floats");

// ---- arithmetic ------------------------------------------------------------------

// out = a + b componentwise; out may be a or b.
void tzVecAdd(tzVector3& out, const tzVector3& a, const tzVector3& b);

// The squared length x*x + y*y + z*z.
inline f32 tzVecLengthSq(const tzVector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The squared distance between two points, and the distance and squared
// distance over the ground (x and y only).
inline f32 tzVecDistanceSq(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
inline f32 tzVecGroundDistanceSq(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
inline f32 tzVecGroundDistance(const tzVector3& a, const tzVector3& b) { return std::sqrt(tzVecGroundDistanceSq(a, b)); }
