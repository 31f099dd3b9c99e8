// The ball as a render snapshot records and draws it: where it is, how it is
// turned and moving, and who owns, owned, is to receive and last touched it.
// Drawing places the match ball's world drawable object and draws it with a
// motion-blur trail of faded copies turned from the orientation drawn in the
// previous frame to the current one.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/replay/replayframe.h"

class DrawableObject;
class DrawableCharacter;
class RenderSnapshot;

// ---- settings ----------------------------------------------------------------------------

// Copies in the trail, the opacity of the last one and the opacity added
// towards the first ("DrawableBall" under "Render").
extern s32 g_nMotionBlurDivs;
extern f32 g_fMotionBlurAlpha0;
extern f32 g_fMotionBlurAlphaScale;
// The opacity of the copy being drawn (0: none is drawn).
extern f32 g_fBallBlur;
// The growth of a trail copy over the ball.
constexpr f32 BALL_BLUR_COPY_SCALE = 1.03125f;
// The grey of the trail copies.
constexpr u8 BALL_BLUR_GREY = 200;
#if TZ_RELEASE
// How far a trail copy is moved along the camera's view direction.
constexpr f32 BALL_BLUR_VIEW_OFFSET = 0.0078125f;
// The layers the lit pass is raised by.
constexpr u32 BALL_LIGHTING_LAYER_RAISE = 2;
#else
// The blended ball's path drawn over replays ("Replay Debug Info" of the
// ball's physics tweaks).
extern bool g_bDrawBallReplayDebugInfo;
#endif

// ---- the record ----------------------------------------------------------------------------

class DrawableBall : public NotReplayablePod {
public:
  // The record's fields, in the replay's order and codes.
  template <typename Frame>
  void Replay(Frame& frame);

  // Places the match ball's object (visible or not) and, when visible, draws
  // it and its trail.
  void Render();
  // The trail copies of the ball object, which is left as it was but for its
  // orientation (that of the last copy).
  void RenderMotionBlur(DrawableObject& ball);
  // The draw hook of the trail copies: every packet tinted at the copy's
  // opacity (blended, without depth writes, below full opacity); null, so
  // nothing is drawn, at opacity 0.
  static glModel* BallBlurCB(glModel* model, eGLView& view, u32& layer);
#if TZ_RELEASE
  // The draw hook of the lit pass: every packet white, luminance-blended, two
  // layers up.
  static glModel* BallLightingCB(glModel* model, eGLView& view, u32& layer);
#else
  // The blended ball between records a and b at w: its path and the two ends
  // strictly between them, its velocity and the labels of its owner, previous
  // owner and pass target.
  void RenderDebugInfo(const DrawableBall& a, const DrawableBall& b, f32 w) const;
#endif
  // Character record `index` of the snapshot, null for -1 (or out of range).
  DrawableCharacter* IndexToPlayer(int index) const;

  RenderSnapshot* mRenderSnapshot = nullptr;
  bool mVisible = false;
  s8 mLastTouchIndex = -1;
  s8 mOwnerIndex = -1;
  s8 mPrevOwnerIndex = -1;
  s8 mPassTargetIndex = -1;
  tzVector3 mVelocity = {};
  tzVector3 mPosition = {};
  tzQuaternion mOrientation = {};
  // The orientation drawn in the previous blended frame (the snapshot's blend
  // sets it; zero otherwise).
  tzQuaternion mPrevOrientation = {};
};

template <typename Frame>
void DrawableBall::Replay(Frame& frame) {
  constexpr int N = 1;
  Replayable<N>(frame, FloatCompressor<-127, 127, 7>(mPosition.x));
  Replayable<N>(frame, FloatCompressor<-127, 127, 7>(mPosition.y));
  Replayable<N>(frame, FloatCompressor<-127, 127, 7>(mPosition.z));
  Replayable<N>(frame, FloatCompressor<-1, 1, 13>(mOrientation.x));
  Replayable<N>(frame, FloatCompressor<-1, 1, 13>(mOrientation.y));
  Replayable<N>(frame, FloatCompressor<-1, 1, 13>(mOrientation.z));
  Replayable<N>(frame, FloatCompressor<-1, 1, 13>(mOrientation.w));
  Replayable<N>(frame, FloatCompressor<-127, 127, 5>(mVelocity.x));
  Replayable<N>(frame, FloatCompressor<-127, 127, 5>(mVelocity.y));
  Replayable<N>(frame, FloatCompressor<-127, 127, 5>(mVelocity.z));
  Replayable<N>(frame, mVisible);
  Replayable<N>(frame, mOwnerIndex);
  Replayable<N>(frame, mPrevOwnerIndex);
  Replayable<N>(frame, mPassTargetIndex);
  Replayable<N>(frame, mLastTouchIndex);
}
