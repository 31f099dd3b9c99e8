// The super shot's timing meter and the world darkening.
#include "global/src/gamerender/shoottoscoremeter.h"

#include <algorithm>
#include <cmath>

#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/camera/cameramanager.h"
#if !TZ_RELEASE
#include "engine/global/src/debug/tweak.h"
#endif

// Draws a timing meter and a full-screen darkening sheet once a frame from state that other code
// sets between frames. The setters turn positions from 0 to 1 into degrees, and UpdateAndRender
// advances the shake before Render picks the regular or the captain drawing. Both drawings
// describe their space in a MeterFrame and send their pieces through Quad, so Rectangle, WhiteBar
// and Arc need not know whether they draw on the screen or in the world. TurnOnMeter has to come
// before the setters, because it resets the angles they write. WorldDarkening is separate: Fade
// only stores a rate and a target, and Step moves the strength and draws.
f32 MeterWidth = 0.2f;
f32 s_fYOffset = -20.0f;
bool sbMakeSTSMeterOrthographic = true;
bool s_bDoDepthTest = false;
// The trail loop runs this many times; at 0 or below it does not run, so the division by the count
// in its fade is not reached.
s32 sfNumBarsInTrail = 20;
f32 sfTrailIntensity = 0.35f;
// With 20 bars and 0.25 the last copy lies 19 * 0.25 = 4.75 movements behind the moving bar.
f32 sfTrailLengthScale = 0.25f;
f32 s_fWhiteBarWidth = 0.034f;
f32 s_fWhiteBarHeight = 0.0035f;
f32 s_fWhiteBarDistanceFromCentre = 0.395f;
tzColour sGreenRegionColour = {{10, 220, 10, 255}};
tzColour sYellowRegionColour = {{245, 245, 15, 255}};
tzColour sWhiteBarColour = {{255, 255, 255, 255}};
// Also the full scale of the shake's decay: UpdateAndRender divides the time left by it.
f32 gfRumbleTime = 0.1f;
f32 gfRumbleAmount = 0.008f;
f32 s_fCaptainMeterXPos = 320.0f;
f32 s_fCaptainMeterYPos = 365.0f;
f32 s_fCaptainMeterZPos = -500.0f;
f32 s_fCaptainMeterWidth = 400.0f;
f32 s_fCaptainMeterHeight = 400.0f;
f32 s_fCaptainMeterRotation = 70.0f;
bool s_bRenderCaptainMeterShadow = true;
// The copies spread evenly over s_fShadowDepth: 12 copies over 30 units lie 2.5 units apart.
s32 s_NumShadowCopies = 12;
f32 s_fShadowDepth = 30.0f;
bool useSubtractiveDarkening = false;
#if !TZ_RELEASE
bool s_bEnableMeter = false;
#endif

namespace {

// The screen the meter and the darkening are placed on.
constexpr f32 kScreenWidth = 640.0f;
constexpr f32 kScreenHeight = 480.0f;
constexpr f32 kHalfWidth = 320.0f;
constexpr f32 kHalfHeight = 240.0f;
// The screen meter stays this far (plus half its side) inside the screen.
constexpr f32 kEdgeX = 32.0f;
constexpr f32 kEdgeY = 24.0f;
// The screen meter's frame depth and its pieces' depth in the frame.
constexpr f32 kOrthoFrameDepth = -0.1f;
// Becomes zoff for the arcs and bars of the screen meter; the track square is drawn at depth 0 of
// the same frame.
constexpr f32 kOrthoPieceDepth = -100.0f;
// Segments of a coloured arc.
constexpr int kArcSegments = 8;
// A shake is still running above this many seconds.
constexpr f32 kRumbleRunning = 0.001f;
// Degrees to the engine's 16-bit angle units.
constexpr f32 kDegreesToRadians = 3.14159265f / 180.0f;

// Not-a-number and angles beyond a few thousand turns give 0.
u16 AngleUnits(f32 degrees) {
  // 45 degrees gives about 8192 units and -45 degrees wraps to about 57344, the same direction in
  // 16 bits.
  const f32 units = degrees * kDegreesToRadians * TZ_RADIANS_TO_ANGLE;
  // The limit keeps the value inside the s32 range, since converting a float that does not fit is
  // undefined. A not-a-number fails the comparison and so takes the 0 branch as well.
  return std::fabs(units) < 1e9f ? static_cast<u16>(static_cast<s32>(units)) : 0;
}

// v == v is false only for not-a-number, which std::clamp would pass through to the conversion.
// Fractions are cut off: 178.5 becomes 178.
u8 Channel(f32 v) { return v == v ? static_cast<u8>(std::clamp(v, 0.0f, 255.0f)) : 0; }

// Blends all four channels, alpha included: t = 0 gives a and t = 1 gives b. Halfway from {0, 0,
// 0, 255} to {245, 245, 15, 178} is {122, 122, 7, 216}.
tzColour Mix(const tzColour& a, const tzColour& b, f32 t) {
  tzColour out;
  for (int i = 0; i < 4; ++i)
    out.c[i] = Channel((1.0f - t) * static_cast<f32>(a.c[i]) + t * static_cast<f32>(b.c[i]));
  return out;
}

// Where and how the pieces of one meter go: on the screen through a
// translation, or in the world through the meter's own matrix.
struct MeterFrame {
  bool orthographic;
  eGLView view;
  u32 matrix;
  // Sizes given as fractions are multiplied by this. It is 640 on the screen, the camera distance
  // in the world, and for the captain meter a value chosen so that MeterWidth * K is that meter's
  // width.
  f32 K;      // the reference length
  f32 zoff;   // depth of the bars and arcs in the frame
};

// One quadrilateral of the meter, in frame coordinates.
void Quad(const MeterFrame& frame, const tzVector2 (&pos)[4], f32 z, const tzVector2 (&uv)[4],
          const tzColour (&colour)[4]) {
  // Both branches keep the same corner order and differ only in how the matrix is handed over: the
  // 2D polygon takes it as an argument of Attach, while the 3D quad uses the current matrix, which
  // must therefore be set before Attach.
  if (frame.orthographic) {
    glPoly2 poly;
    for (int i = 0; i < 4; ++i) {
      poly.pos[i] = pos[i];
      poly.uv[i] = uv[i];
      poly.c[i] = colour[i];
    }
    poly.z = z;
    poly.Attach(frame.view, 0, &frame.matrix);
  } else {
    glQuad3 quad;
    for (int i = 0; i < 4; ++i) {
      quad.pos[i] = tzVector3{{{pos[i].x, pos[i].y, z}}};
      quad.uv[i] = uv[i];
      quad.c[i] = colour[i];
    }
    glSetCurrentMatrix(frame.matrix);
    quad.Attach(frame.view, 0, /*defaultProgram=*/true);
  }
}

// The order matches the corners in Rectangle: (-x, -y), (-x, +y), (+x, +y), (+x, -y). Changing one
// without the other would twist the texture.
const tzVector2 kRectUV[4] = {{{{0.0f, 0.0f}}}, {{{0.0f, 1.0f}}}, {{{1.0f, 1.0f}}}, {{{1.0f, 0.0f}}}};

// A rectangle w x h centred at (cx, cy), turned by the 16-bit angle.
void Rectangle(const MeterFrame& frame, f32 cx, f32 cy, f32 z, f32 w, f32 h, u16 angle, const tzColour& colour,
               bool mirrorU = false) {
  f32 s, c;
  tzSinCos(&s, &c, angle);
  const f32 hw = 0.5f * w, hh = 0.5f * h;
  // The corners are turned about the rectangle's own centre first and moved to (cx, cy)
  // afterwards, so the angle does not affect where the centre lies.
  const f32 local[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
  tzVector2 pos[4], uv[4];
  tzColour colours[4];
  for (int i = 0; i < 4; ++i) {
    pos[i] = tzVector2{{{cx + c * local[i][0] - s * local[i][1], cy + s * local[i][0] + c * local[i][1]}}};
    uv[i] = kRectUV[i];
    // Flips the picture left to right without moving the corners.
    if (mirrorU) uv[i].x = 1.0f - uv[i].x;
    colours[i] = colour;
  }
  Quad(frame, pos, z, uv, colours);
}

// The track's radius and thickness in the frame.
f32 TrackRadius(const MeterFrame& frame) { return MeterWidth * frame.K * s_fWhiteBarDistanceFromCentre; }

void WhiteBar(const MeterFrame& frame, f32 degrees, const tzColour& colour) {
  const u16 angle = AngleUnits(degrees);
  f32 s, c;
  tzSinCos(&s, &c, angle);
  const f32 r = TrackRadius(frame);
  Rectangle(frame, r * c, r * s, frame.zoff, s_fWhiteBarWidth * frame.K, s_fWhiteBarHeight * frame.K, angle, colour);
}

// An arc of the track from a0 to a1 degrees, coloured c0 to c1.
void Arc(const MeterFrame& frame, f32 a0, f32 a1, const tzColour& c0, const tzColour& c1) {
  const f32 r = TrackRadius(frame);
  // The ring is as thick as a white bar is wide: with the screen defaults it reaches from 39.68 to
  // 61.44.
  const f32 inner = r - 0.5f * s_fWhiteBarWidth * frame.K;
  const f32 outer = r + 0.5f * s_fWhiteBarWidth * frame.K;
  // Each segment is a flat quad between two angles, and neighbours compute their shared edge from
  // the same fraction, which leaves no gap. Equal end angles give quads without area; a1 below a0
  // also works, but reverses the winding.
  for (int i = 0; i < kArcSegments; ++i) {
    const f32 t0 = static_cast<f32>(i) / kArcSegments, t1 = static_cast<f32>(i + 1) / kArcSegments;
    f32 s0, cs0, s1, cs1;
    tzSinCos(&s0, &cs0, AngleUnits(a0 + t0 * (a1 - a0)));
    tzSinCos(&s1, &cs1, AngleUnits(a0 + t1 * (a1 - a0)));
    const tzVector2 pos[4] = {{{{inner * cs0, inner * s0}}},
                              {{{outer * cs0, outer * s0}}},
                              {{{outer * cs1, outer * s1}}},
                              {{{inner * cs1, inner * s1}}}};
    const tzColour start = Mix(c0, c1, t0), end = Mix(c0, c1, t1);
    const tzColour colours[4] = {start, start, end, end};
    Quad(frame, pos, frame.zoff, kRectUV, colours);
  }
}

}  // namespace

// ---- the meter ------------------------------------------------------------------------------

void ShootToScoreMeter::TurnOnMeter(STSMeterType type) {
  m_bMeterVisible = true;
  m_MeterType = type;
  // Bar and previous bar start equal, so the trail has no length until the bar has moved.
  m_fWhiteBarAngle = m_fWhiteBarPreviousAngle = m_fSavedWhiteBarAngle = 0.0f;
  mfRumbleAmount = 0.0f;
  mfRumbleTime = 0.0f;
  // Without a game or its tuning table the three values are 0, which leaves the regions with no
  // width.
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  const f32 green = tweaks != nullptr ? tweaks->fShootToScorePerfectFirstButtonTime : 0.0f;
  const f32 width = tweaks != nullptr ? tweaks->fShootToScorePerfectDistanceTimeMin : 0.0f;
  const f32 yellow = tweaks != nullptr ? tweaks->fShootToScoreYellowDistance : 0.0f;
  m_fGreenBarAngle = m_fSavedGreenBarAngle = Angle(green);
  // The tuning value is the reach to one side, so it is doubled for the full width: 0.05 gives
  // Angle(0.1) = 18 degrees. Angle can convert a width only because the sweep starts at 0 degrees.
  m_fGreenRegionWidth = m_fSavedGreenRegionWidth = Angle(2.0f * width);
  m_fYellowRegionWidth = Angle(2.0f * yellow);
  mbShowSavedWhiteBar = false;
}

// Call it once per step of the bar. The trail is spaced by the last movement, so a second call
// with the same position makes both angles equal and folds the trail onto the bar.
void ShootToScoreMeter::SetWhiteBarPosition(f32 p) {
  m_fWhiteBarPreviousAngle = m_fWhiteBarAngle;
  m_fWhiteBarAngle = Angle(p);
}

// Sets the angle only; the bar is drawn when mbShowSavedWhiteBar is set as well.
void ShootToScoreMeter::SetSavedWhiteBarPosition(f32 p) { m_fSavedWhiteBarAngle = Angle(p); }
void ShootToScoreMeter::SetGreenBarPosition(f32 p) { m_fGreenBarAngle = Angle(p); }
// Takes the full width, unlike the tuning values that TurnOnMeter doubles. The saved region keeps
// its own width.
void ShootToScoreMeter::SetGreenRegionWidth(f32 p) { m_fGreenRegionWidth = Angle(p); }

void ShootToScoreMeter::RumbleMeter(int divisor) {
  // A second rumble during a shake makes it stronger but not longer. With the defaults, divisor 1
  // and then divisor 2 add up to 0.008 + 0.004 = 0.012.
  if (mfRumbleTime < kRumbleRunning) mfRumbleTime += gfRumbleTime;
  mfRumbleAmount += gfRumbleAmount / static_cast<f32>(divisor != 0 ? divisor : 1);
}

void ShootToScoreMeter::UpdateAndRender(float dt) {
#if TZ_RELEASE
  if (!m_bMeterVisible) return;
#else
  if (!m_bMeterVisible && !s_bEnableMeter) return;
#endif
  // The countdown comes after the visibility test, so a shake does not run down while the meter is
  // hidden.
  mfRumbleTime -= dt;
  if (mfRumbleTime > 0.0f) {
    f32 a = mfRumbleAmount;
    // Fades the shake in proportion to the time left: 0.084 of 0.1 seconds left gives 0.84 of the
    // amplitude. The test for a zero duration avoids dividing by it.
    const f32 k = gfRumbleTime > 0.0f ? std::clamp(mfRumbleTime / gfRumbleTime, 0.0f, 1.0f) : 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
      // The sign flips at random for each axis, so the offset has a fixed size and a random
      // direction. It is added to the rest position, not to the last shaken one, which keeps the
      // meter from drifting.
      if (tzRandomf(1.0f, &tzDefaultSeed) < 0.5f) a = -a;
      m_v3MeterPosition.e[axis] = m_v3OriginalMeterPosition.e[axis] + a * k;
    }
  } else {
    // Stops the time from sinking further below 0 each frame; RumbleMeter adds to it, so a large
    // negative value would swallow the next shake.
    mfRumbleTime = 0.0f;
  }
  Render();
}

void ShootToScoreMeter::Render() {
  if (m_MeterType == REGULAR_SHOOT_TO_SCORE_PHASE1 || m_MeterType == REGULAR_SHOOT_TO_SCORE_PHASE2)
    RenderRegularMeter();
  else
    RenderCaptainMeter();
}

tzVector2 ShootToScoreMeter::OrthographicCentre(const tzVector3& rest) {
  tzVector3 projected;
  glViewProjectPoint(GLV_Unshadowed, rest, projected);
  // Half the meter's side, 64 units by default. The centre then stays within 96 to 544 across and
  // 88 to 392 down: a projected x of 0.9 gives 608 and is held at 544.
  const f32 h = MeterWidth * kScreenWidth * 0.5f;
  f32 x = kHalfWidth + kHalfWidth * projected.x;
  f32 y = kHalfHeight + kHalfHeight * projected.y + s_fYOffset;
  // Not-a-number (a point on the camera's plane) lands on the low edge.
  x = x == x ? std::clamp(x, kEdgeX + h, kScreenWidth - kEdgeX - h) : kEdgeX + h;
  // std::clamp returns a not-a-number unchanged, as its comparisons all fail, hence the separate
  // test.
  y = y == y ? std::clamp(y, kEdgeY + h, kScreenHeight - kEdgeY - h) : kEdgeY + h;
  return tzVector2{{{x, y}}};
}

void ShootToScoreMeter::RenderRegularMeter() {
  glSetRasterState(GLS_Culling, GLC_None);
  glSetDefaultState(true);
  // With depth writes off the pieces cannot reject one another by depth, whatever s_bDoDepthTest
  // says about the rest of the scene.
  glSetRasterState(GLS_DepthWrite, 0);
  glSetRasterState(GLS_DepthTest, s_bDoDepthTest ? 1 : 0);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_Culling, GLC_None);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetTextureState(GLTS_DiffuseWrap, GLTM_WrapWrap);
  glSetCurrentTextureState(glHandleizeTextureState());

  MeterFrame frame;
  frame.orthographic = sbMakeSTSMeterOrthographic;
  tzMatrix4 m;
  if (frame.orthographic) {
    // The rest position is used here, so the shake, which moves m_v3MeterPosition, does not move
    // the screen meter.
    const tzVector2 centre = OrthographicCentre(m_v3OriginalMeterPosition);
    m.SetIdentity();
    m.SetTranslation(tzVector3{{{centre.x, centre.y, kOrthoFrameDepth}}});
    frame.K = kScreenWidth;
    frame.zoff = kOrthoPieceDepth;
    frame.view = GLV_UnsortedOrtho;
  } else {
    tzMakeRotationMatrixZ(m, TZ_HALF_PI);
    m.SetTranslation(m_v3MeterPosition);
    // Growing with the distance keeps the meter's apparent size steady: the side is 2 units at a
    // distance of 10 and 4 units at 20.
    frame.K = cCameraManager::GetDistanceFromCameraToObject(m_v3MeterPosition);
    frame.zoff = 0.0f;
    frame.view = GLV_UnsortedPerspective;
  }
  frame.matrix = glAllocMatrix();
  if (frame.matrix == GL_MATRIX_INVALID) {
    // Without a matrix nothing is drawn, but the default state is still put back for whatever
    // draws next.
    glSetDefaultState(true);
    return;
  }
  glSetMatrix(frame.matrix, m);

  // The track.
  glSetCurrentTexture(glGetTexture(STS_TRACK_TEXTURE), GLTT_Diffuse);
  const f32 side = MeterWidth * frame.K;
  Rectangle(frame, 0.0f, 0.0f, 0.0f, side, side, 0, tzColour{{255, 255, 255, 255}},
            /*mirrorU=*/m_MeterType == REGULAR_SHOOT_TO_SCORE_PHASE1);

  // The coloured regions.
  glSetCurrentTexture(glGetTexture(STS_WHITE_TEXTURE), GLTT_Diffuse);
  const u8 alpha = static_cast<u8>(255.0f * std::clamp(m_fGreenAndYellonRegionIntensity, 0.0f, 1.0f));
  // Copies, so that the frame's alpha does not overwrite the tunable colours. An intensity of 0.7
  // gives an alpha of 178.
  tzColour green = sGreenRegionColour, yellow = sYellowRegionColour;
  green.c[TZ_COLOUR_ALPHA] = alpha;
  yellow.c[TZ_COLOUR_ALPHA] = alpha;
  const tzColour black{{0, 0, 0, 255}};
  // The region as TurnOnMeter stored it goes first, and the present one is drawn over it below.
  Arc(frame, m_fSavedGreenBarAngle - 0.5f * m_fSavedGreenRegionWidth,
      m_fSavedGreenBarAngle + 0.5f * m_fSavedGreenRegionWidth, green, green);
  // Each margin runs from black at its outer end to yellow at the green edge. With green at 90,
  // widths of 45 and 18 give 67.5 to 81 on one side and 112.5 to 99 on the other. The second arc
  // runs backwards, so its winding is reversed; culling is off and both show.
  Arc(frame, m_fGreenBarAngle - 0.5f * m_fYellowRegionWidth, m_fGreenBarAngle - 0.5f * m_fGreenRegionWidth, black,
      yellow);
  Arc(frame, m_fGreenBarAngle + 0.5f * m_fYellowRegionWidth, m_fGreenBarAngle + 0.5f * m_fGreenRegionWidth, black,
      yellow);
  Arc(frame, m_fGreenBarAngle - 0.5f * m_fGreenRegionWidth, m_fGreenBarAngle + 0.5f * m_fGreenRegionWidth, green,
      green);

  // The bars and the moving bar's trail.
  WhiteBar(frame, m_fWhiteBarAngle, sWhiteBarColour);
  if (mbShowSavedWhiteBar) WhiteBar(frame, m_fSavedWhiteBarAngle, sWhiteBarColour);
  const s32 bars = sfNumBarsInTrail;
  // Copy 0 lies on the bar itself. If the bar went from 88 to 90 degrees the copies step back by
  // 0.5 degrees, the last one at 80.5, while their alpha falls from 89 to 4.
  for (s32 i = 0; i < bars; ++i) {
    const f32 angle =
        m_fWhiteBarAngle + sfTrailLengthScale * static_cast<f32>(i) * (m_fWhiteBarPreviousAngle - m_fWhiteBarAngle);
    const f32 fade = 1.0f - static_cast<f32>(i) / static_cast<f32>(bars);
    WhiteBar(frame, angle, tzColour{{255, 255, 255, Channel(255.0f * sfTrailIntensity * fade)}});
  }
  glSetDefaultState(true);
}

void ShootToScoreMeter::RenderCaptainMeter() {
  glSetDefaultState(true);
  glSetRasterState(GLS_Culling, GLC_None);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_AlphaTestRef, 0);
  glSetCurrentRasterState(glHandleizeRasterState());

  tzMatrix4 m;
  tzMakeRotationMatrixX(m, s_fCaptainMeterRotation * kDegreesToRadians);
  MeterFrame frame;
  frame.orthographic = false;
  frame.view = GLV_FrontEnd;
  frame.matrix = glAllocMatrix();
  // Chosen so that MeterWidth * K equals the captain meter's width: 400 / 0.2 = 2000. A bar is
  // then 0.034 * 2000 = 68 by 7 units. A zero width is replaced by 1 to avoid the division.
  frame.K = s_fCaptainMeterWidth / (MeterWidth != 0.0f ? MeterWidth : 1.0f);
  frame.zoff = s_fCaptainMeterZPos;
  if (frame.matrix == GL_MATRIX_INVALID) {
    glSetDefaultState(true);
    return;
  }
  glSetMatrix(frame.matrix, m);
  const tzColour white{{255, 255, 255, 255}};

  glSetCurrentTexture(glGetTexture(STS_CAPTAIN_SHADOW_TEXTURE), GLTT_Diffuse);
  if (s_bRenderCaptainMeterShadow && s_NumShadowCopies > 0) {
    for (s32 i = 0; i < s_NumShadowCopies; ++i) {
      // The copies run from y = 367.5 to 395 with the defaults, and the meter itself follows at
      // 365, on top of them.
      const f32 y = s_fCaptainMeterYPos + s_fShadowDepth * static_cast<f32>(i + 1) / static_cast<f32>(s_NumShadowCopies);
      Rectangle(frame, s_fCaptainMeterXPos, y, s_fCaptainMeterZPos, s_fCaptainMeterWidth, s_fCaptainMeterHeight, 0,
                white);
    }
  }
  Rectangle(frame, s_fCaptainMeterXPos, s_fCaptainMeterYPos, s_fCaptainMeterZPos, s_fCaptainMeterWidth,
            s_fCaptainMeterHeight, 0, white);

  // The bar, sized from the regular bar's settings over the captain meter's
  // width, around the meter's centre.
  glSetRasterState(GLS_AlphaBlend, GLB_None);
  // The changed blend mode needs a new handle; the one made above still stands for the blended
  // state.
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(glGetTexture(STS_WHITE_TEXTURE), GLTT_Diffuse);
  const u16 angle = AngleUnits(m_fWhiteBarAngle);
  f32 s, c;
  tzSinCos(&s, &c, angle);
  // WhiteBar places its bar around the frame's origin, while this meter is centred elsewhere, so
  // the same sum is done here with an offset: a radius of 158, which at 90 degrees puts the bar at
  // (320, 523).
  const f32 r = s_fWhiteBarDistanceFromCentre * s_fCaptainMeterWidth;
  Rectangle(frame, s_fCaptainMeterXPos + r * c, s_fCaptainMeterYPos + r * s, s_fCaptainMeterZPos,
            s_fWhiteBarWidth * frame.K, s_fWhiteBarHeight * frame.K, angle, sWhiteBarColour);
  glSetDefaultState(true);
}

// ---- the darkening ----------------------------------------------------------------------------

WorldDarkening* WorldDarkening::Instance() {
  static WorldDarkening s_Darkening;
  return &s_Darkening;
}

// The present strength is kept, so a new fade carries on from where the last one stood. The rate's
// sign must agree with the direction: at strength 0.8, a positive rate with a target of 0.5 jumps
// to 0.5 on the next step.
void WorldDarkening::Fade(float rate, float to) {
  mRate = rate;
  mTo = to;
}

void WorldDarkening::UpdateAndRender(float dt) { Instance()->Step(dt); }

void WorldDarkening::Step(float dt) {
  mPos += mRate * dt;
  // Holds the strength at the target once it is passed. A rate of 2 with a step of 0.016 adds
  // 0.032 a frame and reaches 0.6 on the 19th.
  if ((mRate > 0.0f && mPos > mTo) || (mRate < 0.0f && mPos < mTo)) mPos = mTo;
  // Written as a negated comparison so that a not-a-number also counts as no darkening.
  if (!(mPos > 0.0f)) {
    mActive = false;
    return;
  }
  mActive = true;
  const u8 v = Channel(255.0f * mPos);
  glSetDefaultState(true);
  glSetRasterState(GLS_DepthTest, 0);
  glSetRasterState(GLS_AlphaBlend, useSubtractiveDarkening ? GLB_Subtractive : GLB_Standard);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(glGetTexture(STS_WHITE_TEXTURE), GLTT_Diffuse);
  glPoly2 sheet;
  sheet.SetupRectangle(0.0f, 0.0f, kScreenWidth, kScreenHeight);
  sheet.z = 0.0f;
  // Subtractive blending carries the strength in the colour, standard blending in the alpha of a
  // black sheet; a strength of 0.5 gives 127 in either.
  sheet.SetColour(useSubtractiveDarkening ? tzColour{{v, v, v, 255}} : tzColour{{0, 0, 0, v}});
  sheet.Attach(GLV_BigBlackPolygon, 0);
  glSetDefaultState(true);
}

#if !TZ_RELEASE
// ---- development ------------------------------------------------------------------------------

namespace {

// The meter's test sweep over the ball: the position and the phase of the
// regions' swell.
f32 s_fTestPosition = 0.0f;
f32 s_fTestPhase = 0.0f;

void ChangeMeterType() {
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  // Steps through 0 to 3: the two regular phases and then two values that both draw the captain
  // meter.
  meter.m_MeterType = static_cast<ShootToScoreMeter::STSMeterType>((meter.m_MeterType + 1) % 4);
}

void PositionOverBall() {
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  // Rest and shaken positions are set together, so that neither the screen nor the world variant
  // is left at an old place.
  if (g_pBall != nullptr) meter.m_v3MeterPosition = meter.m_v3OriginalMeterPosition = g_pBall->m_v3Position;
  s_fTestPosition += 0.01f;
  if (s_fTestPosition > 1.0f) s_fTestPosition = 0.0f;
  meter.SetWhiteBarPosition(s_fTestPosition);
  const f32 swell = std::cos(s_fTestPhase);
  // Swings the saved bar up to 0.1 of the sweep, 18 degrees, to either side of the moving one.
  meter.SetSavedWhiteBarPosition(s_fTestPosition + 0.1f * swell);
  meter.m_fGreenRegionWidth = ShootToScoreMeter::Angle(5.0f * (1.0f + swell));
  meter.m_fYellowRegionWidth = ShootToScoreMeter::Angle(22.5f * (1.0f + swell));
  s_fTestPhase += 0.05f;
}

TweakCFunc s_tfChangeMeterType = {0, ChangeMeterType};
TweakCFunc s_tfPositionOverBall = {0, PositionOverBall};

}  // namespace

// A const array at namespace scope has internal linkage in C++; declaring it extern first lets
// other source files refer to it.
extern const Tweakable sts_arrow_tweaks[12];
extern const Tweakable sts_meter_tweaks[16];

// The darkening's switch with the shake and the captain meter's settings.
const Tweakable sts_arrow_tweaks[12] = {
    {TWEAK_Title, nullptr, "ShootToScoreArrow", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &useSubtractiveDarkening, "useSubtractiveDarkening", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &gfRumbleTime, "gfRumbleTime", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &gfRumbleAmount, "gfRumbleAmount", 0.0f, 0.1f, 0.001f, nullptr},
    {TWEAK_Float, &s_fCaptainMeterXPos, "s_fCaptainMeterXPos", 0.0f, 640.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fCaptainMeterYPos, "s_fCaptainMeterYPos", 0.0f, 480.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fCaptainMeterZPos, "s_fCaptainMeterZPos", -1000.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fCaptainMeterWidth, "s_fCaptainMeterWidth", 0.0f, 640.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fCaptainMeterHeight, "s_fCaptainMeterHeight", 0.0f, 480.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fCaptainMeterRotation, "s_fCaptainMeterRotation", -180.0f, 180.0f, 1.0f, nullptr},
    {TWEAK_Bool, &s_bRenderCaptainMeterShadow, "s_bRenderCaptainMeterShadow", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &s_NumShadowCopies, "s_NumShadowCopies", 0.0f, 32.0f, 1.0f, nullptr},
};

// The size is fixed here and in the declaration above, so a new entry means changing both; too few
// entries would leave zeroed ones at the end.
const Tweakable sts_meter_tweaks[16] = {
    {TWEAK_Title, nullptr, "ShootToScoreMeter", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &sbMakeSTSMeterOrthographic, "sbMakeSTSMeterOrthographic", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fYOffset, "s_fYOffset", -240.0f, 240.0f, 1.0f, nullptr},
    {TWEAK_Bool, &s_bEnableMeter, "Enable Meter", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_tfChangeMeterType, "g_ChangeMeterType", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_tfPositionOverBall, "g_PositionOverBall", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Bool, &s_bDoDepthTest, "s_bDoDepthTest", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &sfNumBarsInTrail, "Num Bars in Trail", 0.0f, 64.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfTrailIntensity, "Trail Intensity", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &sfTrailLengthScale, "Trail Length Scale", 0.0f, 2.0f, 0.01f, nullptr},
    {TWEAK_Float, &MeterWidth, "Meter Width", 0.0f, 1.0f, 0.005f, nullptr},
    {TWEAK_Float, &s_fWhiteBarHeight, "s_fWhiteBarHeight", 0.0f, 0.1f, 0.0005f, nullptr},
    {TWEAK_Float, &s_fWhiteBarWidth, "s_fWhiteBarWidth", 0.0f, 0.2f, 0.001f, nullptr},
    {TWEAK_Float, &s_fWhiteBarDistanceFromCentre, "s_fWhiteBarDistanceFromCentre", 0.0f, 1.0f, 0.005f, nullptr},
    {TWEAK_Colour, &sGreenRegionColour, "sGreenRegionColour", 0.0f, 255.0f, 1.0f, nullptr},
    {TWEAK_Colour, &sYellowRegionColour, "sYellowRegionColour", 0.0f, 255.0f, 1.0f, nullptr},
};
#endif
