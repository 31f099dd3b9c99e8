// The ball drawn in the release program: the ball unlit-flagged off, its
// trail of copies moved slightly towards the camera, and a white luminance
// pass over it that lights it.
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawableball_internal.h"

// Draws the match ball in three passes: the ball with its no-light flag cleared, the blur trail,
// then a luminance pass through BallLightingCB. Placement runs first, even for a record that is
// not visible, because the passes read the object and not the record. The object outlives the
// call, so the hook, creation flags and shadow switch changed for a pass are put back after it.
void DrawableBall::Render() {
  DrawableObject* ball = DrawableBallDetail::MatchBallObject();
  if (ball == nullptr) return;
  DrawableBallDetail::PlaceBall(*ball, *this);
  if (!mVisible) return;

  const u32 creation = ball->m_uObjectCreationFlags;
  ball->m_uObjectCreationFlags = creation & ~eOC_NO_LIGHT;
  ball->Draw();
  ball->m_uObjectCreationFlags = creation;

  RenderMotionBlur(*ball);

  const bool shadowDisabled = DrawableModel::sbBallShadowDisabled;
  const DrawableObject::DrawCallback hook = ball->m_CB;
  DrawableModel::sbBallShadowDisabled = true;
  ball->m_uObjectCreationFlags = creation & ~eOC_NO_LIGHT;
  ball->m_CB = BallLightingCB;
  ball->Draw();
  DrawableModel::sbBallShadowDisabled = shadowDisabled;
  ball->m_CB = hook;
  ball->m_uObjectCreationFlags = creation;
}

void DrawableBall::RenderMotionBlur(DrawableObject& ball) {
  tzMatrix4 view;
  glViewGetViewMatrix(GLV_Unshadowed, view);
  // The third column of the view's rotation is the view z axis in world space, so every copy moves
  // the same distance along the line of sight.
  const tzVector3 shift = {BALL_BLUR_VIEW_OFFSET * view.e2[0][2], BALL_BLUR_VIEW_OFFSET * view.e2[1][2],
                           BALL_BLUR_VIEW_OFFSET * view.e2[2][2]};
  DrawableBallDetail::DrawTrail(ball, mPrevOrientation, mOrientation, [&shift](tzMatrix4& world) {
    // DrawTrail rebuilds the matrix for each copy, so the shift does not add up along the trail.
    world.m41 += shift.x;
    world.m42 += shift.y;
    world.m43 += shift.z;
  });
}

glModel* DrawableBall::BallLightingCB(glModel* model, eGLView& view, u32& layer) {
  static u32 s_uWhite = GL_HANDLE_NONE;
  // Looked up on the first call and kept; while the lookup yields GL_HANDLE_NONE it is tried
  // again.
  if (s_uWhite == GL_HANDLE_NONE) s_uWhite = glGetTexture("global/white");
  if (model == nullptr) return nullptr;
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    packet.state.texture[GLTT_Diffuse] = s_uWhite;
    packet.state.texconfig |= GLTT_Diffuse_bit;
    glSetRasterState(packet.state.raster, GLS_AlphaBlend, GLB_Luminance);
  }
  layer += BALL_LIGHTING_LAYER_RAISE;
  return model;
}
