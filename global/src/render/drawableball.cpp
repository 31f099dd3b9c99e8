// The ball's record: the trail's settings, its draw hook and the character
// records it names.
#include "global/src/render/drawableball.h"

#include <cstring>

#include "engine/global/src/gl/glstate.h"
#include "global/src/ai/ball.h"
#include "global/src/render/drawableball_internal.h"
#include "global/src/render/presentation.h"

// Supplies the parts of ball drawing that do not depend on the program variant: trail settings,
// the packet hook, snapshot lookup and placement of the world object. The hook takes its opacity
// from g_fBallBlur, which must therefore be set before each copy is drawn.
s32 g_nMotionBlurDivs = 5;
f32 g_fMotionBlurAlpha0 = 0.1f;
f32 g_fMotionBlurAlphaScale = 0.22f;
f32 g_fBallBlur = 0.0f;

glModel* DrawableBall::BallBlurCB(glModel* model, eGLView& view, u32& layer) {
  if (g_fBallBlur == 0.0f || model == nullptr) return nullptr;
  void* block = glUserAlloc(GLUD_ConstantColour, 4, /*resource=*/false);
  if (block != nullptr) {
    tzColour colour;
    // The cast truncates: an opacity of 0.1 gives 25.5, stored as 25.
    colour.Set(BALL_BLUR_GREY, BALL_BLUR_GREY, BALL_BLUR_GREY, static_cast<u8>(255.0f * g_fBallBlur));
    std::memcpy(glUserGetData(block), &colour, sizeof colour);
  }
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    if (g_fBallBlur != 1.0f) {
      glSetRasterState(packet.state.raster, GLS_AlphaBlend, GLB_Standard);
      glSetRasterState(packet.state.raster, GLS_DepthWrite, 0);
    }
    // One colour block serves all the packets. If its allocation failed, the copy is still drawn,
    // only without the tint.
    if (block != nullptr) glUserAttach(block, &packet, /*resource=*/false);
  }
  return model;
}

DrawableCharacter* DrawableBall::IndexToPlayer(int index) const {
  if (index < 0 || index >= RENDER_SNAPSHOT_NUM_CHARACTERS || mRenderSnapshot == nullptr) return nullptr;
  return &mRenderSnapshot->mCharacters[index];
}

namespace DrawableBallDetail {

DrawableObject* MatchBallObject() { return g_pBall != nullptr ? g_pBall->m_pDrawableBall : nullptr; }

void PlaceBall(DrawableObject& ball, const DrawableBall& record) {
  if (record.mVisible) {
    ball.m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
    ball.m_orientation = record.mOrientation;
    ball.m_translation = record.mPosition;
    // Marks the cached world matrix stale, since the orientation and translation were just
    // replaced. A hidden ball keeps its old placement.
    ball.m_worldMatrixUpToDate = 0;
  } else {
    ball.m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
  }
}

}  // namespace DrawableBallDetail
