// The ball's trail, shared by both programs: every copy turned from the
// previous frame's orientation towards the current one, its world matrix
// finished by the program's own step.
#pragma once

#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/quaternion.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawableobject.h"

namespace DrawableBallDetail {

// Draws g_nMotionBlurDivs copies of the ball object through BallBlurCB, from
// `from` (the most opaque) towards `to`, each copy's freshly rebuilt world
// matrix passed to finish(matrix) before it is drawn; the ball-shadow switch,
// the object's world matrix, draw hook and creation flags are as they were
// afterwards, its orientation that of the last copy.
template <typename Finish>
void DrawTrail(DrawableObject& ball, const tzQuaternion& from, const tzQuaternion& to, Finish finish) {
  const bool shadowDisabled = DrawableModel::sbBallShadowDisabled;
  DrawableModel::sbBallShadowDisabled = true;
  const tzMatrix4 saved = ball.GetWorldMatrix();
  const DrawableObject::DrawCallback savedCB = ball.m_CB;
  const u32 savedCreation = ball.m_uObjectCreationFlags;
  ball.m_CB = DrawableBall::BallBlurCB;
  ball.m_uObjectCreationFlags |= eOC_NO_LIGHT;

  const s32 divs = g_nMotionBlurDivs;
  for (s32 k = 0; k < divs; ++k) {
    const f32 t = static_cast<f32>(k) / static_cast<f32>(divs);
    g_fBallBlur = g_fMotionBlurAlpha0 + g_fMotionBlurAlphaScale * (1.0f - t);
    tzQuatNLerp(ball.m_orientation, from, to, t);
    ball.m_worldMatrixUpToDate = 0;
    ball.GetWorldMatrix();
    finish(ball.m_worldMatrix);
    ball.m_worldMatrixUpToDate = 1;
    ball.Draw();
  }

  DrawableModel::sbBallShadowDisabled = shadowDisabled;
  ball.m_worldMatrix = saved;
  ball.m_worldMatrixUpToDate = 1;
  ball.m_CB = savedCB;
  ball.m_uObjectCreationFlags = savedCreation;
}

// The match ball's world object, null while there is none.
DrawableObject* MatchBallObject();

// Places the object from the record (bit 0 of its flags = visible; when
// visible its orientation and translation, the matrix out of date).
void PlaceBall(DrawableObject& ball, const DrawableBall& record);

}  // namespace DrawableBallDetail
