// The AI scripts' tuning table, on "FuzzyTweaks.ini": the distances, heights,
// angles and widths at which the graded questions answer with no confidence
// and with full confidence.  The match object makes it when the match is
// created and reads it at once; the developer tweaker's reload reads it again.
//
// Each tzVector2 holds {no-confidence end, full-confidence end} of a
// confidence ramp (ConfidenceRamp); the ideal tackling distance holds {ideal
// distance, spread}.  Distances are world units, angles 16-bit binary angles
// (0x10000 a turn).
//
// The release program reads another key set from the same file: every key is
// expected there (its default is a sentinel), and the table also holds what
// the development program fixes in the question module.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/tweaksbase.h"

constexpr const char* FUZZYTWEAKS_FILE_NAME = "FuzzyTweaks.ini";

#if TZ_RELEASE
// What a release key the file lacks reads as: every ramp on it answers 1.0.
constexpr f32 FUZZYTWEAKS_MISSING_FLOAT = -9999.9f;
constexpr s32 FUZZYTWEAKS_MISSING_ANGLE = -9999;
// The keys the release table reads: 117 floats and two angles.
constexpr int FUZZYTWEAKS_NUM_KEYS = 119;
#endif

class FuzzyTweaks final : public TweaksBase {
public:
  explicit FuzzyTweaks(const char* fileName = FUZZYTWEAKS_FILE_NAME) : TweaksBase(fileName) {}
  ~FuzzyTweaks() override = default;

  // (Re)reads the file named in the object into a private store and sets
  // every member, in key order; a key the file lacks takes its default.  The
  // file is never written.  The release program names every key the file
  // lacks on the report channel.
  void Init() override;
  // Every key, in order, from reader.
  void ReadKeys(TweakReader& reader);

  tzVector2 vCloseTeammateConfidenceDistance{};
  tzVector2 vNearTeammateConfidenceDistance{};
  tzVector2 vFarTeammateConfidenceDistance{};
  tzVector2 vCloseOpponentConfidenceDistance{};
  tzVector2 vNearOpponentConfidenceDistance{};
  tzVector2 vFarOpponentConfidenceDistance{};
#if TZ_RELEASE
  tzVector2 vReallyCloseToBallDistanceConfidence{};
#endif
  tzVector2 vCloseBallConfidenceDistance{};
  tzVector2 vNearBallConfidenceDistance{};
  tzVector2 vFarBallConfidenceDistance{};
  tzVector2 vCloseNetConfidenceDistance{};
  tzVector2 vNearNetConfidenceDistance{};
  tzVector2 vFarNetConfidenceDistance{};
  tzVector2 vCloseBallNetConfidenceDistance{};
  tzVector2 vNearBallNetConfidenceDistance{};
  tzVector2 vFarBallNetConfidenceDistance{};
#if TZ_RELEASE
  tzVector2 vCloseToFormationPositionDistance{};
  tzVector2 vNearToFormationPositionDistance{};
  tzVector2 vFarToFormationPositionDistance{};
  tzVector2 vCloseGoalieConfidenceDistance{};
  tzVector2 vNearGoalieConfidenceDistance{};
  tzVector2 vFarGoalieConfidenceDistance{};
  tzVector2 vCloseToSidelineDistanceConfidence{};
  tzVector2 vNearToSidelineDistanceConfidence{};
  tzVector2 vFarFromSidelineDistanceConfidence{};
#endif
  tzVector2 vHighBallConfidenceDistance{};
  tzVector2 vReallyHighBallConfidenceDistance{};
  s16 nFacingFullConfidenceAngle{};
  s16 nFacingNoConfidenceAngle{};
  tzVector2 vControlConfidenceDistance{};
  // {ideal distance, spread}.
  tzVector2 vIdealTacklingDistance{};
  f32 fPassLaneDistance{};
  f32 fShotLaneDistance{};
  f32 fPassInPlayFullConfidenceDistance{};
  f32 fShotInPlayFullConfidenceDistance{};
#if TZ_RELEASE
  tzVector2 vOnGroundConfidenceDistance{};
  f32 fInterceptBallSwapControlerScoreWeight{};
  f32 fInterceptBallScoreWeight{};
  tzVector2 vInterceptBallConfidenceTime{};
  tzVector2 vInterceptBallConfidenceDistance{};
  f32 fPressuredNearWeight{};
  tzVector2 vAvoidGorathRepulsionConfidence{};
  tzVector2 vAvoidGoalieRepulsionConfidence{};
  tzVector2 vAvoidFieldersRepulsionConfidence{};
  tzVector2 vAvoidPowerupsRepulsionConfidence{};
  tzVector2 vPlayerShotDistance{};
  // {ideal distance, spread}.
  tzVector2 vIdealDistanceForShooting{};
  tzVector2 vGoalieOutOfPositionDistance{};
  tzVector2 vOutOfNetConfidenceDistance{};
  f32 fUpfieldMaxDistance{};
  f32 fDownfieldMaxDistance{};
  f32 fClosingSpeedMax{};
  f32 fSeparatingSpeedMax{};
  f32 fFrontOfNetMidAngle{};
  f32 fFrontOfNetMaxAngle{};
  f32 fFrontOfNetMidScore{};
  tzVector2 vGetOpenPassLaneOffset{};
  tzVector2 vGetOpenPassLaneDist{};
  tzVector2 vOpenRadius{};
  tzVector2 vWideOpenRadius{};
  tzVector2 vInBetweenInterceptRange{};
  tzVector2 vInBetweenConeWidth{};
  f32 fPassDeadZone{};
  f32 fLosingScoreDelta{};
  f32 fWinningScoreDelta{};
  f32 fTiedScoreDelta{};
  f32 fGameTimeCloseToOver{};
  f32 fGameTimeNearlyOver{};
  f32 fGameTimeFarFromOver{};
  tzVector2 vDefensiveConfidenceDistances{};
  tzVector2 vOffensiveConfidenceDistances{};
#endif
};
