// The characters' tuning tables: one per character, read from the file its
// class names ("vantor.ini", "hg.ini" ... for the field players, "goalie.ini"
// for every goalkeeper).  What field players and goalkeepers share comes first
// (PlayerTweaks); FielderTweaks adds movement modes, shots, super-shot frames,
// power-up chances and the AI's personality, GoalieTweaks throws, kicks,
// fatigue, saves and the super-shot defence.  Several movement values are not
// read from the files but copied from one built-in record of movement defaults.
//
// Units: speeds in metres per second, accelerations in metres per second per
// second, turn speeds in 16-bit angle units per second (0x10000 a turn),
// falloffs in angle units.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/tweaksbase.h"

// ---- the built-in movement defaults ---------------------------------------------------

// ("WB": with the ball.)
struct tCharacterTweaks {
  f32 fRunningDirectionSeekFalloff;
  f32 fRunningAccel;
  f32 fRunningDecel;
  f32 fRunningStopDecel;
  f32 fRunningStrafeDirectionSeekFalloff;
  f32 fRunningStrafeAccel;
  f32 fRunningStrafeDecel;
  f32 fRunningTurboDirectionSeekFalloff;
  f32 fRunningTurboAccel;
  f32 fRunningTurboDecel;
  f32 fRunningWBDirectionSeekFalloff;
  f32 fRunningWBAccel;
  f32 fRunningWBDecel;
  f32 fRunningWBStopDecel;
  f32 fRunningWBTurboDirectionSeekFalloff;
  f32 fRunningWBTurboAccel;
  f32 fRunningWBTurboDecel;
  f32 fRunningWBTurboTurnSpeed;
  f32 fRunningWBTurboTurnAccel;
  f32 fRunningWBTurboTurnDecel;
  f32 fShotWindupDirectionSeekSpeed;
  f32 fShotWindupDirectionSeekFalloff;
  f32 fShotWindupDecel;
};

// The one record every table copies its unread movement values from.
extern const tCharacterTweaks* const g_pTweaks;

// ---- constants -------------------------------------------------------------------------

constexpr const char* GOALIETWEAKS_FILE_NAME = "goalie.ini";

// ---- the tables -----------------------------------------------------------------------

class PlayerTweaks : public TweaksBase {
public:
  explicit PlayerTweaks(const char* fileName) : TweaksBase(fileName) {}
  ~PlayerTweaks() override = default;

  // Loads the file into a private store and reads the keys of every level of
  // the table (defaults for what it lacks).
  void Init() override;
  // The keys of every level from reader, shared ones first, and the values
  // copied from the movement defaults.
  virtual void ReadKeys(TweakReader& reader);

  f32 fJoggingSpeed;
  f32 fRunningSpeed;
  f32 fRunningDirectionSeekSpeed;
  f32 fRunningDirectionSeekFalloff;
  f32 fPassGroundSpeedMax;
  f32 fPassGroundSpeedMin;
  f32 fPassVolleySpeedMax;
  f32 fPassVolleySpeedMin;
  f32 fPhysCapsuleHeight;
  f32 fPhysCapsuleRadius;
};

class FielderTweaks final : public PlayerTweaks {
public:
  explicit FielderTweaks(const char* fileName) : PlayerTweaks(fileName) {}
  ~FielderTweaks() override = default;

  void ReadKeys(TweakReader& reader) override;

  // running
  f32 fRunningAccel;
  f32 fRunningDecel;
  f32 fRunningStopDecel;
  // strafing and running backwards
  f32 fRunningStrafeDirectionSeekSpeed;
  f32 fRunningStrafeDirectionSeekFalloff;
  f32 fRunningStrafeSpeed;
  f32 fRunningBackwardsSpeed;
  f32 fRunningStrafeAccel;
  f32 fRunningStrafeDecel;
  // turbo
  f32 fRunningTurboDirectionSeekSpeed;
  f32 fRunningTurboDirectionSeekFalloff;
  f32 fRunningTurboSpeed;
  f32 fRunningTurboAccel;
  f32 fRunningTurboDecel;
  // with the ball
  f32 fRunningWBDirectionSeekSpeed;
  f32 fRunningWBDirectionSeekFalloff;
  f32 fRunningWBSpeed;
  f32 fRunningWBAccel;
  f32 fRunningWBDecel;
  f32 fRunningWBStopDecel;
  // turbo with the ball, at the three levels of the turbo meter
  f32 fRunningWBTurboDirectionSeekSpeed;
  f32 fRunningWBTurboDirectionSeekFalloff;
  f32 fRunningWBTurboSpeedLevel1;
  f32 fRunningWBTurboSpeedLevel2;
  f32 fRunningWBTurboSpeedLevel3;
  f32 fRunningWBTurboAccel;
  f32 fRunningWBTurboDecel;
  f32 fRunningWBTurboTurnSpeed;
  f32 fRunningWBTurboTurnAccel;
  f32 fRunningWBTurboTurnDecel;
  // the AI's personality (0 to 1)
  f32 fAggression;
  f32 fShooting;
  f32 fPassing;
  f32 fDekeing;
  // shots: the wind-up's turn and slow-down, the speeds of shots and chips
  f32 fShotWindupDirectionSeekSpeed;
  f32 fShotWindupDirectionSeekFalloff;
  f32 fShotWindupDecel;
  f32 fShotMinSpeed;
  f32 fShotMaxSpeed;
  f32 fShotChipMinSpeed;
  f32 fShotChipMaxSpeed;
  // frames of the captain's super-shot animation
  f32 fCaptainS2SNisBeginFrame;
  f32 fCaptainS2SNisEndFrame;
  f32 fS2SKickFrame;
  f32 fS2S1stJumpFrame;
  // what this class adds to the power-up award's weight of each kind, and the
  // chances of big items and of several at once (0 to 1)
  s32 nChanceForRedShell;
  s32 nChanceForGreenShell;
  s32 nChanceForQuilloShell;
  s32 nChanceForFreezeShell;
  s32 nChanceForMushroom;
  s32 nChanceForBanana;
  s32 nChanceForBlastik;
  f32 fChanceForBig;
  f32 fChanceForMultiples;
};

class GoalieTweaks final : public PlayerTweaks {
public:
  explicit GoalieTweaks(const char* fileName = GOALIETWEAKS_FILE_NAME) : PlayerTweaks(fileName) {}
  ~GoalieTweaks() override = default;

  // Also sets fShotFatigueMax to the largest of the nine shot-fatigue costs.
  void ReadKeys(TweakReader& reader) override;

  // throws and kicks (angles in degrees)
  f32 fThrowingDirectionSeekSpeed;
  f32 fThrowingDirectionSeekFalloff;
  f32 fKickDistanceMin;
  f32 fOverhandThrowDistanceMin;
  f32 fKickVelocityMin;
  f32 fKickVelocityMax;
  f32 fKickAngleMin;
  f32 fKickAngleMax;
  // fatigue: energy regained per second, and what a catch needs
  f32 fFatigueRecoverRate;
  f32 fFatigueCatchThreshold;
  f32 fCatchSaveMaxSpeed;
#if TZ_RELEASE
  // getting up and strafing when tired
  f32 fGetupEnergyHigh;
  f32 fGetupEnergyLow;
  f32 fGetupSpeedLow;
  f32 fStrafeSpeedLow;
#endif
  // holding the ball, stuns, loose balls
  f32 fGoalieBallTime;
  f32 fGoalieStunTimeMin;
  f32 fGoalieStunTimeMax;
  f32 fLooseBallShotDistance;
#if !TZ_RELEASE
  f32 fLooseBallChaseDistance;
#endif
  // saves
  f32 fSaveDirectionSeekSpeed;
  f32 fSaveDirectionSeekFalloff;
  f32 fSaveBackRunTimeScale;
  f32 fSaveIgnoreMargin;
  f32 fSaveMissDelay;
  f32 fLobShotStumbleChance;
  f32 fInterceptSaveTolerance;
  f32 fSaveCatchTolerance;
  // the energy each kind of save costs, and the largest of them
  f32 fShotFatigueDefault;
  f32 fShotFatigueStandCatch;
  f32 fShotFatigueDiveCatch;
  f32 fShotFatigueStandDeflect;
  f32 fShotFatigueDiveDeflect;
  f32 fShotFatigueStandPunch;
  f32 fShotFatigueLegSave;
  f32 fShotFatigueSTSSave;
  f32 fShotFatigueSTSStun;
  f32 fShotFatigueMax;
  // the super-shot defence and pounces
  f32 fSTSAttackCloseDistance;
  f32 fSTSAttackMaxDistance;
  f32 fSTSAttackChancePerFrame;
  f32 fSTSAttackBallVelMult;
  f32 fPounceRange;
  f32 fPounceDekeChance;
};
