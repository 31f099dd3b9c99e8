// The cheap shadows: planar shadows (a model flattened onto the ground along
// the world's shadow light, drawn black and translucent in the co-planar
// view), the ball's blob shadow and glow, and the blob under a power-up item.
//
// The planar shadows themselves are operations of DrawableModel
// (drawableobject.h); their settings, the ball's blob values and the blobs'
// drawing are here.  Main thread only, between the frame's begin and send.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- the planar shadows' settings ---------------------------------------------------

// The height of the frame's co-planar reference plane (the begin-frame task
// lays it) and the opacity of planar shadows; the stadium sets both from its
// tuning file.
extern f32 sfCoPlanarZ;
extern f32 sfPlanarShadowOpacity;
void SetCoPlanarZ(float height);
float GetCoPlanarZ();
void SetPlanarShadowOpacity(float opacity);
float GetPlanarShadowOpacity();

// Planar shadows are drawn at all.
extern bool g_bDrawPlanarShadows;

#if TZ_RELEASE
// The per-object reference quads under the release program's planar shadows:
// drawn at all, left out under an object at the origin, seen (for looking at
// them), and the height of the second co-planar plane.
extern bool g_bCoPlanarPerObject;
extern bool g_bCoPlanarIgnoreIdentity;
extern bool g_bCoPlanarReferenceVis;
extern f32 sfCoPlanar0Z;
#endif

// ---- blobs ----------------------------------------------------------------------------

// Where the blobs lie: just above the ground.
constexpr f32 BLOB_HEIGHT = 1.0f / 64.0f;

// One ball blob: its half-size and alpha at height 0 and from the reference
// height up, linear in between; the colour's alpha is replaced.
struct BallShadowParams {
  f32 fReferenceHeight;
  f32 fRadius0;
  f32 fRadius1;
  s32 nAlpha0;
  s32 nAlpha1;
  tzColour colour;
};

// The ball's shadow.
extern f32 g_fBallShadowH;
extern f32 g_fBallShadowR0;
extern f32 g_fBallShadowR1;
extern s32 g_nBallShadowA0;
extern s32 g_nBallShadowA1;
// The ball's glow over it (the development tweaks "Ball Glow").
extern bool g_bBallGlow;
extern f32 g_fBallGlowH;
extern f32 g_fBallGlowR0;
extern f32 g_fBallGlowR1;
extern s32 g_nBallGlowA0;
extern s32 g_nBallGlowA1;
extern s32 g_nBallGlowRed;
extern s32 g_nBallGlowGreen;
extern s32 g_nBallGlowBlue;

// The values above as blob descriptions (read when called).
BallShadowParams BallShadowValues();
BallShadowParams BallGlowValues();

// The half-size and alpha of a ball blob at a height.
void BallBlobAt(const BallShadowParams& params, f32 height, f32* halfSize, s32* alpha);
// The half-size and alpha of a power-up's blob of the radius at a height.
void PowerupBlobAt(f32 radius, f32 height, f32* halfSize, s32* alpha);

// A ball blob under the position, into GLV_Unshadowed without fog: the glow
// adds its light, the shadow darkens.
void DrawBallShadow(const tzVector3& position, const BallShadowParams& params, bool glow);
// The blob under a power-up item of the radius at (x, y, z), into GLV_Unshadowed.
void DrawShadow(float radius, float x, float y, float z);
