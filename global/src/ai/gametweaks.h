// The match's game tuning table, read from "GameTweaks.ini" each time a match
// is created (and by the developer's reload).  Every value is read where it is
// used, through the match object's m_pGameTweaks.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/tweaksbase.h"

// ---- constants -------------------------------------------------------------------

constexpr const char* GAMETWEAKS_FILE_NAME = "GameTweaks.ini";

// ---- globals -----------------------------------------------------------------------

#if TZ_RELEASE
// The release program has no switch to hold the match clock.
constexpr bool g_bNoEndGame = false;
#else
// The match clock does not start while set: "No_Clock" in the global
// configuration at every read of the table, and the clock menu's "Stop Clock".
extern bool g_bNoEndGame;
#endif

// ---- the table ---------------------------------------------------------------------

class GameTweaks final : public TweaksBase {
public:
  // Keeps the file name and reads the file (Init).
  explicit GameTweaks(const char* fileName = GAMETWEAKS_FILE_NAME);
  ~GameTweaks() override = default;

  // Loads the file into a private store and reads every key (defaults for
  // what it lacks), the match length from the global configuration or the
  // gameplay options, and "No_Clock"; then zeroes the weights of the item
  // kinds the user's power-up options switch off.
  void Init() override;
  // Every key of the file, in file order, from reader.
  void ReadKeys(TweakReader& reader);

  // Regulation time in seconds: "Game Duration" of the global configuration
  // when that key exists (even 0), else the gameplay options' game time.
  f32 fGameDuration;

  // field-player movement, arrival and passing
  f32 fBlockPassLightAttackSpeed;
  f32 fFielderAttributeWeight;
  tzVector2 vGetInPositionKeyFielderDist;
  tzVector2 vGetInPositionInRadius;
  tzVector2 vGetInPositionOutRadius;
  // direction changes between running, strafing and running backwards, in
  // 16-bit angle units (0x10000 a turn)
  s32 nStrafeToRunInDirectionDelta;
  s32 nBackwardsToStrafeRunInDirectionDelta;
  s32 nStrafeToRunOutDirectionDelta;
  s32 nBackwardsToStrafeRunOutDirectionDelta;
  f32 fSlideAttackRadius;
  f32 fArrivalInRadius;
  f32 fArrivalOutRadius;
  f32 fNearSeekInRadius;
  f32 fNearSeekOutRadius;
  f32 fPassSpeedMaxDist;
  f32 fPassSpeedMinDist;
  f32 fSwapControllerTime;
  f32 fSwapFacingTime;

  // thrown items: how long they live and how fast they fly
  f32 fGreenShellActiveTime;
  f32 fGreenShellSpeed;
  f32 fRedShellActiveTime;
  f32 fRedShellSpeed;
  f32 fQuilloShellActiveTime;
  f32 fQuilloShellSpeed;
  f32 fFreezeShellActiveTime;
  f32 fFreezeShellSpeed;
  f32 fFreezeShellFrozenTime;
  f32 fBananaActiveTime;
  f32 fBananaSpeed;
  f32 fBlastikActiveTime;
  f32 fBlastikSpeed;
  f32 fBlastikMaxZSpeed;
  f32 fGrindelActiveTime;
  f32 fGrindelFallTime;
  f32 fGrindelSpeed;

  // the power-up award: weights per kind and the score shift
  s32 nChanceForRedShell;
  s32 nChanceForGreenShell;
  s32 nChanceForQuilloShell;
  s32 nChanceForFreezeShell;
  s32 nChanceForMushroom;
  s32 nChanceForBanana;
  s32 nChanceForStar;
  s32 nChanceForBlastik;
  s32 nChanceForGrindel;
  s32 nScoreDifferenceMaximum;
  s32 nScoreDifferenceMinimum;
  s32 nPowerupsNumForPenalty;

  // items: bounce, sizes, counts, explosions and throw styles
  f32 fBananaResistance;
  f32 fShellBounceGround;
  f32 fShellBounce;
  f32 fShellSmallRadius;
  f32 fShellMediumRadius;
  f32 fShellBigRadius;
  f32 fShellMediumChance;
  f32 fShellBigChance;
  f32 fShellFiveChance;
  f32 fShellThreeChance;
  f32 fShellExplodeChance;
  f32 fBananaSmallRadius;
  f32 fBananaMediumRadius;
  f32 fBananaBigRadius;
  f32 fBananaMediumChance;
  f32 fBananaBigChance;
  f32 fBananaFiveChance;
  f32 fBananaThreeChance;
  f32 fBananaExplodeChance;
  f32 fBlastikSmallRadius;
  f32 fBlastikMediumRadius;
  f32 fBlastikBigRadius;
  f32 fBlastikMediumChance;
  f32 fBlastikBigChance;
  f32 fBlastikFiveChance;
  f32 fBlastikThreeChance;
  f32 fBlastikMineChance;
  f32 fPowerupExplosionRadius;
  f32 fPowerupArrowThrowChance;
  f32 fPowerupSpreadThrowChance;
  f32 fPowerupSurroundThrowChance;
  f32 fPowerupHorizontalLineThrowChance;

  // power-up meter gains per deed, the icons and the item boxes
  f32 fPowerupHitWithBallMinAmount;
  f32 fPowerupHitWithBallMaxAmount;
  f32 fPowerupHitNoBallMinAmount;
  f32 fPowerupHitNoBallMaxAmount;
  f32 fPowerupSlideWithBallMinAmount;
  f32 fPowerupSlideWithBallMaxAmount;
  f32 fPowerupSlideNoBallMinAmount;
  f32 fPowerupSlideNoBallMaxAmount;
  f32 fPowerupPowerShotMinAmount;
  f32 fPowerupPowerShotMaxAmount;
  f32 fPowerupInterceptPassMinAmount;
  f32 fPowerupInterceptPassMaxAmount;
  f32 fPowerupPerfectPassMinAmount;
  f32 fPowerupPerfectPassMaxAmount;
  f32 fPowerupContextDekeMinAmount;
  f32 fPowerupContextDekeMaxAmount;
  f32 fPowerupIconSpeed;
  s32 nPowerupBoxMaxActiveOnField;
  f32 fPowerupBoxDelayDropTime;
  f32 fGrindelRadius;
  f32 fDrawPowerupIconTime;

  // angle weightings of the target choices
  f32 fAngleWeighting;
  f32 fDekeAngleWeighting;
  f32 fPassAngleWeighting;
  f32 fVolleyPassAngleWeighting;
  f32 fVolleyPassMinDistance;

  // the mushroom and the star
  f32 fMushroomEffectTime;
  f32 fMushroomSpeed;
  f32 fStarEffectTime;
  f32 fStarSpeed;

  // slow motion and the audio filter
  f32 fFadeFilterSlowMoInTime;
  f32 fFadeFilterSlowMoOutTime;
  f32 fFadeFilterFreqMin;
  f32 fFadeFilterFreqMax;
  f32 fFadeFilterDropoffDelayTime;
  f32 fFadeFilterDropoffTime;
  f32 fPerfectPassSlowMo;

  // super shots
  f32 fShootToScoreSlowMoMin;
  f32 fShootToScoreSlowMoMax;
  f32 fShootToScoreBallBlurWidth;
#if TZ_RELEASE
  s32 fShootToScoreBallBlurLength;   // read as an integer by the release program
#else
  f32 fShootToScoreBallBlurLength;
#endif
  f32 fShootToScoreYellowDistance;
#if !TZ_RELEASE
  f32 fShootToScoreYellowChanceToScore;
#endif
  f32 fShootToScorePerfectFirstButtonTime;
  f32 fShootToScorePerfectSecondButtonTime;
  f32 fShootToScorePerfectDistanceTimeMin;
  f32 fShootToScorePerfectDistanceTimeMax;

  // waves, slide attacks, the aim trigger and the player indicator
#if !TZ_RELEASE
  f32 fOpenToWaveDistance;
#endif
#if !TZ_RELEASE
  f32 fOpponentsWaveDistance;
#endif
  f32 fSlideAttackTimeToSlide;
  f32 fSlideAttackTimeToDecelrate;
  f32 fSlideAttackDeceleration;
  f32 fLeftTriggerDownPressure;
  f32 fIndicatorDistAboveHead;
  f32 fIndicatorDistInPixels;

  // clearances and shots
  f32 fClearBallGroundMinSpeed;
  f32 fClearBallGroundMaxSpeed;
  f32 fClearBallMinZSpeed;
  f32 fClearBallMaxZSpeed;
  f32 fShotWindupTime;
  f32 fShotMeterNetOpenAngle;
  f32 fShotMeterRatingsWeight;
  f32 fShotMeterNetOpenWeight;
#if !TZ_RELEASE
  f32 fShotMeterPlayerOpenWeight;
#endif
  f32 fShotChipMeterNetOpenWeight;
#if !TZ_RELEASE
  f32 fShotChipMeterPlayerOpenWeight;
#endif
  f32 fShotMeterOneTimerMaxSpeed;
  f32 fShotPostOffset;
  f32 fShotHighDistance;
  f32 fShotWidthVariance;
  f32 fShotHeightVariance;

  // the boss
  f32 fGorathRadius;
  f32 fGorathChance;
  f32 fGorathStartTime;
  f32 fGorathEndTime;
  f32 fGorathMinAttackTime;
  f32 fGorathMaxAttackTime;
  f32 fGorathTiltTime;   // whole seconds in the file
  f32 fGorathIntervalDelay;
  f32 fGorathMinTiltForce;
  f32 fGorathMaxTiltForce;
  f32 fGorathMaxTilt;
  f32 fGorathGravity;
  f32 fGorathRebound;
  f32 fGorathBallForceMult;
  f32 fGorathBigPowerupBoost;

#if TZ_RELEASE
  // the release program's additions: hit bonus, dialogue pitch, item sounds,
  // shot weights
  f32 fHitCarrierWeighting;
  f32 fDialoguePitchMinPct;
  f32 fDialoguePitchMaxPct;
  f32 fMinBlastikMoveSFXActivationTime;
  f32 fPerfectPassSFXProximityFilterDistSq;
  f32 fSmallPowerupVolumeCoefficient;
  f32 fMediumPowerupVolumeCoefficient;
  f32 fLargePowerupVolumeCoefficient;
  f32 fFadePerfectPassTrailSFXStartTime;
  f32 fShotMeterPlayerDistanceWeight;
  f32 fShotChipMeterGPositionWeight;
  f32 fShotChipPostOffset;
#endif

private:
  // The keys of one topic each, in the order ReadKeys reads them.
  void ReadMovementKeys(TweakReader& reader);
  void ReadItemFlightKeys(TweakReader& reader);
  void ReadAwardKeys(TweakReader& reader);
  void ReadItemShapeKeys(TweakReader& reader);
  void ReadMeterAndBoxKeys(TweakReader& reader);
  void ReadTargetChoiceKeys(TweakReader& reader);
  void ReadMushroomAndStarKeys(TweakReader& reader);
  void ReadSlowMotionKeys(TweakReader& reader);
  void ReadSuperShotKeys(TweakReader& reader);
  void ReadWaveSlideAndIndicatorKeys(TweakReader& reader);
  void ReadClearanceAndShotKeys(TweakReader& reader);
  void ReadBossKeys(TweakReader& reader);
#if TZ_RELEASE
  void ReadReleaseAdditionKeys(TweakReader& reader);
#endif
  // The length of a match when "Game Duration" is not configured.
  static f32 OptionsGameTime();
  // Zeroes the weights of the kinds the user's power-up options switch off.
  void ApplyPowerupOptions();
};
