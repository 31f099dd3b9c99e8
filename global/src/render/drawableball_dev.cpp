// The ball drawn in the development program: the ball and its trail of
// slightly larger copies, and the replayed ball's path.
#include <cmath>
#include <cstdio>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawableball_internal.h"
#include "global/src/render/presentation.h"

// Draws the recorded ball through the match ball's world object, then its trail, and can overlay
// the replay data behind a blended record. Render places the object before checking visibility, so
// that a hidden record also clears the object's visible flag. The trail comes last because it
// reuses and turns the same object.
bool g_bDrawBallReplayDebugInfo = false;

void DrawableBall::Render() {
  DrawableObject* ball = DrawableBallDetail::MatchBallObject();
  if (ball == nullptr) return;
  DrawableBallDetail::PlaceBall(*ball, *this);
  if (!mVisible) return;
  ball->Draw();
  RenderMotionBlur(*ball);
}

void DrawableBall::RenderMotionBlur(DrawableObject& ball) {
  tzMatrix4 grow;
  tzMakeScaleMatrix(grow, BALL_BLUR_COPY_SCALE, BALL_BLUR_COPY_SCALE, BALL_BLUR_COPY_SCALE);
  DrawableBallDetail::DrawTrail(ball, mPrevOrientation, mOrientation, [&grow](tzMatrix4& world) {
    // The product is written back into world, so the multiplication reads from a copy of the old
    // matrix.
    const tzMatrix4 placed = world;
    tzMultMatrices(world, grow, placed);
  });
}

void DrawableBall::RenderDebugInfo(const DrawableBall& a, const DrawableBall& b, f32 w) const {
  if (!g_bDrawBallReplayDebugInfo) return;
  tzColour colour;
  colour.Set(50, 250, 250, 128);
  char text[96];
  // At w = 0 or 1 the blend coincides with one record, so the path and end markers are left out;
  // the velocity line and labels below are still drawn.
  if (w > 0.0f && w < 1.0f) {
    g_ShapeRenderer.DrawLine3D(a.mPosition, b.mPosition, colour, true);
    tzMatrix4 at;
    at.SetIdentity();
    at.SetTranslation(a.mPosition);
    g_ShapeRenderer.DrawSpherePrimitive(at, BALL_RADIUS, colour);
    at.SetTranslation(b.mPosition);
    g_ShapeRenderer.DrawSpherePrimitive(at, BALL_RADIUS, colour);
    tzVector3 label = a.mPosition;
    label.z -= 0.15f;
    std::snprintf(text, sizeof text, "(%6.3f %6.3f %6.3f)", a.mPosition.x, a.mPosition.y, a.mPosition.z);
    Draw3DDebugText(label, text);
    const tzVector3 d = {b.mPosition.x - a.mPosition.x, b.mPosition.y - a.mPosition.y, b.mPosition.z - a.mPosition.z};
    // The figure printed as speed is the distance between the two records: from (0, 0, 0) to (3,
    // 4, 0) it shows 5.000.
    const f32 distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    label = b.mPosition;
    label.z -= 0.15f;
    std::snprintf(text, sizeof text, "(%6.3f %6.3f %6.3f) - speed %6.3f", b.mPosition.x, b.mPosition.y, b.mPosition.z,
                  distance);
    Draw3DDebugText(label, text);
  }
  // The line ends where the ball would be after one unit of time at its present velocity.
  const tzVector3 ahead = {mPosition.x + mVelocity.x, mPosition.y + mVelocity.y, mPosition.z + mVelocity.z};
  g_ShapeRenderer.DrawLine3D(mPosition, ahead, colour, true);
  const struct {
    s8 index;
    const char* label;
  } labels[] = {{mOwnerIndex, "ball-owner"}, {mPrevOwnerIndex, "ball-prev-owner"}, {mPassTargetIndex, "ball-pass-target"}};
  for (const auto& entry : labels) {
    const DrawableCharacter* character = IndexToPlayer(entry.index);
    // An index of -1 yields null, so a ball without an owner or pass target simply lacks that
    // label.
    if (character != nullptr) Draw3DDebugText(character->mPosition, entry.label);
  }
}
