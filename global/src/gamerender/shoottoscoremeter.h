// The super shot's timing meter and the darkening of the world around it.
//
// The field-player code owns the timing of a super shot (when the bars move,
// what the presses mean); the meter turns positions along its sweep into
// angles, shakes when the pads rumble, and draws a half ring beside the
// shooter: the dark track, the green target region with its yellow margins,
// the sweeping white bar with its fading trail and, after the first press,
// the saved bar.  The world darkening draws one black sheet over the screen
// at its present strength.  The match render task updates and draws both once
// a frame of match play, after the world and the player indicators: the
// darkening first, then the meter.  Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- settings ------------------------------------------------------------------------

// Side of the meter square as a fraction of the reference length.
extern f32 MeterWidth;
// Vertical offset of the screen meter, screen units.
extern f32 s_fYOffset;
// The meter is drawn on the screen (else in the world).
extern bool sbMakeSTSMeterOrthographic;
extern bool s_bDoDepthTest;
// Bars in the white bar's trail, the first one's opacity and their spacing
// as a fraction of the bar's last movement per bar.
extern s32 sfNumBarsInTrail;
extern f32 sfTrailIntensity;
extern f32 sfTrailLengthScale;
// A white bar's radial size (also the track's thickness) and its size along
// the track, times the reference length; the track's radius as a fraction of
// the meter's side.
extern f32 s_fWhiteBarWidth;
extern f32 s_fWhiteBarHeight;
extern f32 s_fWhiteBarDistanceFromCentre;
// The regions' colours (their alpha is replaced when drawing) and the bars'.
extern tzColour sGreenRegionColour;
extern tzColour sYellowRegionColour;
extern tzColour sWhiteBarColour;
// One rumble's shake: time added (seconds) and amplitude before the divisor.
extern f32 gfRumbleTime;
extern f32 gfRumbleAmount;
// The captain meter, a screen-space variant.
extern f32 s_fCaptainMeterXPos;
extern f32 s_fCaptainMeterYPos;
extern f32 s_fCaptainMeterZPos;
extern f32 s_fCaptainMeterWidth;
extern f32 s_fCaptainMeterHeight;
extern f32 s_fCaptainMeterRotation;
extern bool s_bRenderCaptainMeterShadow;
extern s32 s_NumShadowCopies;
extern f32 s_fShadowDepth;
// The darkening is drawn subtractively (development switch).
extern bool useSubtractiveDarkening;
#if !TZ_RELEASE
// Draws the meter even while it is hidden.
extern bool s_bEnableMeter;
#endif

// The meter's textures.
constexpr const char* STS_TRACK_TEXTURE = "fe/shoot_to_score_track_black";
constexpr const char* STS_CAPTAIN_SHADOW_TEXTURE = "fe/capt_shoot_to_score_track_shadow";
constexpr const char* STS_WHITE_TEXTURE = "global/white";

// The sweep's ends, degrees.
constexpr f32 s_fWhiteBarAngle0 = 0.0f;
constexpr f32 s_fWhiteBarAngle1 = 180.0f;

// ---- the meter ---------------------------------------------------------------------------

class ShootToScoreMeter {
public:
  enum STSMeterType : s32 {
    REGULAR_SHOOT_TO_SCORE_PHASE1 = 0,   // before the first press
    REGULAR_SHOOT_TO_SCORE_PHASE2 = 1,   // after it
    // any other value: the captain meter
  };

  // The angle of a position along the sweep (0 to 1), degrees.
  static f32 Angle(f32 p) { return (1.0f - p) * s_fWhiteBarAngle0 + p * s_fWhiteBarAngle1; }

  // Shows the meter of the type: every bar at 0, no shake, the green region
  // and the yellow margins from the match's tuning table, no saved bar.
  void TurnOnMeter(STSMeterType type);
  // The moving bar; the old one becomes the previous.
  void SetWhiteBarPosition(f32 p);
  void SetSavedWhiteBarPosition(f32 p);
  void SetGreenBarPosition(f32 p);
  void SetGreenRegionWidth(f32 p);
  // Shakes the meter (divisor 1 to 4): time is added only when no shake runs,
  // amplitude every time.
  void RumbleMeter(int divisor);
  // Per frame: the shake, then the drawing.
  void UpdateAndRender(float dt);

  // The screen point the orthographic meter is centred on, for the rest
  // position: the projected point raised by the offset, kept 32 (x) and 24
  // (y) units plus half the meter inside the screen.
  static tzVector2 OrthographicCentre(const tzVector3& rest);

  static ShootToScoreMeter instance;

  tzVector3 m_v3MeterPosition = {};
  tzVector3 m_v3OriginalMeterPosition = {};
  f32 mfRumbleTime = 0.0f;
  f32 mfRumbleAmount = 0.0f;
  bool m_bMeterVisible = false;
  STSMeterType m_MeterType = REGULAR_SHOOT_TO_SCORE_PHASE1;
  f32 m_fWhiteBarAngle = 0.0f;
  f32 m_fWhiteBarPreviousAngle = 0.0f;
  f32 m_fSavedWhiteBarAngle = 0.0f;
  bool mbShowSavedWhiteBar = false;
  f32 m_fGreenBarAngle = 0.0f;
  f32 m_fSavedGreenBarAngle = 0.0f;
  f32 m_fGreenRegionWidth = 0.0f;
  f32 m_fSavedGreenRegionWidth = 0.0f;
  f32 m_fYellowRegionWidth = 0.0f;
  f32 m_fGreenAndYellonRegionIntensity = 0.7f;

private:
  // The whole drawing of either meter, from the present fields.
  void Render();
  void RenderRegularMeter();
  void RenderCaptainMeter();
};

// ---- the darkening --------------------------------------------------------------------------

class WorldDarkening {
public:
  // Made on first use, all zero.
  static WorldDarkening* Instance();
  // A positive rate darkens towards to, a negative one lightens towards it
  // (callers keep to within 0 to 1).
  void Fade(float rate, float to);
  // Per frame: the strength moves by the rate, not past the target; drawn
  // while above 0.
  static void UpdateAndRender(float dt);

  f32 mRate = 0.0f;
  f32 mPos = 0.0f;
  f32 mTo = 0.0f;
  // The darkening was drawn this frame: the packet hooks then draw the
  // world's translucent packets under it.
  bool mActive = false;

private:
  void Step(float dt);
};
