// The ball prediction's debug views: every cached position, and the plane a
// goalkeeper was last asked about.
#include <cmath>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/debug/devtools.h"
#include "global/src/ai/net.h"
#include "global/src/physics/fakeballworld.h"

#if !TZ_RELEASE
namespace {

constexpr f32 kCacheBoxHalfSize = 0.05f;
constexpr tzColour kCacheColour = {{250, 250, 50, 255}};
constexpr tzColour kPlaneColour = {{50, 250, 250, 128}};
constexpr f32 kGoalieMarkerRadius = 0.1f;
// The goalkeeper's marker: a capsule this tall around its position.
constexpr f32 kGoalieMarkerHeight = 1.0f;

// The reference plane's corners (ground left, ground right, top right, top
// left) and the goalkeeper it was set for.
tzVector3 s_aPlaneCorners[4] = {};
tzVector3 s_v3GoaliePosition = {};

}  // namespace
#endif

void FakeBallWorld::SetDebugGoalInfo(const tzVector3& goaliePosition, const tzVector4& plane, f32 unused) {
#if !TZ_RELEASE
  // Across the plane's direction, as wide and as high as the goal.
  f32 sideX = -plane.y, sideY = plane.x;
  const f32 length = std::sqrt(sideX * sideX + sideY * sideY);
  if (length > 0.0f) {
    sideX /= length;
    sideY /= length;
  }
  const f32 half = 0.5f * cNet::GetNetWidth();
  const f32 height = cNet::GetNetHeight();
  const tzVector3& g = goaliePosition;
  s_aPlaneCorners[0] = tzVector3{{{g.x - sideX * half, g.y - sideY * half, 0.0f}}};
  s_aPlaneCorners[1] = tzVector3{{{g.x + sideX * half, g.y + sideY * half, 0.0f}}};
  s_aPlaneCorners[2] = tzVector3{{{g.x + sideX * half, g.y + sideY * half, height}}};
  s_aPlaneCorners[3] = tzVector3{{{g.x - sideX * half, g.y - sideY * half, height}}};
  s_v3GoaliePosition = goaliePosition;
#endif
}

void FakeBallWorld::Update(f32 dt) {
#if !TZ_RELEASE
  if (gbShowCache) {
    tzMatrix4 m;
    m.SetIdentity();
    for (CacheEntry* e = mBallCacheList.GetHead() != nullptr ? mBallCacheList.GetHead()->next : nullptr; e != nullptr;
         e = NextEntry(e)) {
      m.SetTranslation(e->entry->mv3Position);
      g_ShapeRenderer.DrawBoxPrimitive(m, kCacheBoxHalfSize, kCacheBoxHalfSize, kCacheBoxHalfSize, kCacheColour);
    }
  }
  if (gbShowPlane) {
    for (int i = 0; i < 4; ++i)
      g_ShapeRenderer.DrawLine3D(s_aPlaneCorners[i], s_aPlaneCorners[(i + 1) % 4], kPlaneColour, /*depthTest=*/true);
    tzMatrix4 m;
    m.SetIdentity();
    m.SetTranslation(s_v3GoaliePosition);
    g_ShapeRenderer.DrawCapsulePrimitive(m, kGoalieMarkerRadius, kGoalieMarkerHeight, kPlaneColour);
  }
#endif
}
