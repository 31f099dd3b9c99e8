// A field player's shot meter: the wind-up time of the shot being charged
// and what the shot code takes from it when the shot goes: a speed value, a
// score value (how good the shot is) and the side the pad pushes it to.
//
// The field player drives the meter's state and counts its time; the meter
// turns time and situation into the three values.
#pragma once

#include "engine/global/src/core/types.h"

class cFielder;

// ---- enums -----------------------------------------------------------------------

enum eShotMeterState : s32 {
  SHOT_METER_INACTIVE = 0,
  SHOT_METER_ACTIVE = 1,
  SHOT_METER_RELEASED = 2,
  // the super shot's phases
  SHOT_METER_STS_ACTIVE = 3,
  SHOT_METER_STS_TRANSISTION = 4,
  SHOT_METER_STS_RELEASED = 5,
};

// ---- tuning ----------------------------------------------------------------------

// A one-timer's distance to the aim point between which its speed falls
// from full to none, and the share of its speed drawn at random.
extern f32 gfOnetimerMinDistance;
extern f32 gfOnetimerMaxDistance;
extern f32 gfOnetimerRandomPercentSpeed;
// The aim's dividing direction: a stick turned into the pitch frame aims to
// +1 on one side of it and -1 on the other (16-bit angle).
extern s16 gaShotAimShift;
// A stick deflected less than this does not move (or aim) the player.
extern f32 g_fMovementDeadZone;

// ---- constants -------------------------------------------------------------------

// A stick beyond the dead zone by less than this still counts as at rest.
constexpr f32 SHOT_METER_MIN_STICK = 0.0001f;
// Directions shorter than this count as none.
constexpr f32 SHOT_METER_MIN_DIRECTION = 0.0001f;
// The camera's stick remap counts from the view's quarter turn.
constexpr u16 SHOT_METER_REMAP_BASE = 0x4000;
#if TZ_RELEASE
// The release program's charged shot starts from this speed, and its
// one-timer tops out at this share of the one-timer speed.
constexpr f32 SHOT_METER_RELEASE_BASE_SPEED = 0.25f;
constexpr f32 SHOT_METER_RELEASE_ONETIMER_TOP = 0.8f;
#endif

// ---- the meter -------------------------------------------------------------------

class ShotMeter {
public:
  // The charged shot is let go (or the pad taken from a charging player):
  // the wind-up effects stop, the values are worked out, the time restarts.
  void ShotReleased(cFielder* pShooter);
  // Speed from the wind-up time, then the score, then the aim.
  void CalcShotMeterValue(cFielder* pShooter);
  // A first-time shot: its speed (full with bFullSpeed) from how the ball
  // comes in, then the score, then the aim; the meter goes inactive.
  void CalcOneTimerValue(cFielder* pShooter, bool bFullSpeed);
  // The score value of the shot from the speed value set before.
  void CalcScoreValue(cFielder* pShooter);

  eShotMeterState m_eShotMeterState = SHOT_METER_INACTIVE;
  f32 m_fTime = 0.0f;
  f32 m_fScoreValue = 0.0f;
  f32 m_fSpeedValue = 0.0f;
  f32 m_fSTSValue = 0.0f;
  // -1, 0 or +1: the side the pad pushes the shot to (0 without pad input).
  f32 mfSShotAimValue = 0.0f;

private:
  // The aim from the shooter's pad.
  void CalcAimValue(cFielder* pShooter);
};
