// Space searches: the best spot near a point for a player to move to, pass to
// or shoot from.  A search samples a polar grid of rings and rays around a
// centre, keeps each sample on the pitch, scores it with its evaluation (0 to
// 1) and returns the best.  Five evaluations: an open lane for a pass or a
// shot, an ideal shooting spot, the best spot to pass to, the best spot to run
// to toward the goal and the best spot for a cut-and-break run.
//
// Angles are 16-bit fractions of a turn (65536 = 360 degrees).
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/scripts/fuzzyquestions.h"

class cPlayer;

// ---- constants -------------------------------------------------------------------

// Samples are kept this far inside the pitch's edges.
constexpr f32 SSEARCH_EDGE_MARGIN = 0.2f;
// The target marker of a search without a target or direction.
constexpr f32 SSEARCH_NO_TARGET = -9999.9f;
// 65536 / 2 pi: radians to 16-bit angle units.
constexpr f32 SSEARCH_ANGLE_UNITS_PER_RADIAN = 10430.378f;
// The resolutions of the open-lane, ideal-shot and best-pass searches.
constexpr s32 SSEARCH_LANE_RINGS = 5;
constexpr s32 SSEARCH_LANE_RAYS = 10;
// The release grid: rings and rays 1.5 units apart, at most 5 rings and 10
// rays a ring, radius 4 when none is given.
constexpr f32 SSEARCH_RELEASE_SPACING = 1.5f;
constexpr s32 SSEARCH_RELEASE_MAX_RINGS = 5;
constexpr s32 SSEARCH_RELEASE_MAX_RAYS = 10;
constexpr f32 SSEARCH_RELEASE_DEFAULT_RADIUS = 4.0f;
constexpr f32 SSEARCH_RELEASE_EARLY_STOP_SCORE = 1.0f;

// ---- tunables --------------------------------------------------------------------

extern s32 g_iSSearchRadiusResolution;        // 5 rings
extern s32 g_iSSearchAngleResolution;         // 15 rays
extern f32 g_fSSearchMaxMovementRadius;       // 3
extern f32 g_fSSearchEarlyStopScore;          // 0.9
extern f32 g_fOpenLaneOpenToPositionWeight;   // 0.7
extern f32 g_fOpenLaneOpenWeight;             // 0.3
extern f32 g_fBestPassOpenLaneWeight;         // 0.4
extern f32 g_fBestPassSidelineWeight;         // 0.15
extern f32 g_fBestPassIdealShotWeight;        // 0.3
extern f32 g_fBestPassDistanceToGoalWeight;   // 0.2
extern f32 g_fBestPassVelocityDirWeight;      // 0.2
extern f32 g_fBestPassMinVelocity;            // 4
extern f32 g_fRunToNetIdealShotDistance;      // 10
extern f32 g_fRunToNetDistanceWeight;         // 5
extern f32 g_fRunToNetOpenSpaceWeight;        // 0.5
extern f32 g_fRunToNetInFormationWeight;      // 0.4
extern f32 g_fRunToNetAvoidSidelinesWeight;   // 0.6
// (no-confidence distance, full-confidence distance)
extern tzVector2 g_vRunToNetDistanceConfidence;        // (50, 1.5)
extern tzVector2 g_vRunToNetFormationDistConfidence;   // (10, 1.5)
extern f32 g_fCutAndBreakInFrontOfNetWeight;  // 0.5
extern f32 g_fCutAndBreakOpenWeight;          // 0.4
extern f32 g_fCutAndBreakIdealDistanceWeight; // 0.3

// ---- helpers -----------------------------------------------------------------------

// The 16-bit angle of a direction on the ground plane.
u16 SSearchAngleOf(f32 dx, f32 dy);
// The other team's goal mouth point nearest the player (its y clamped to half
// the goal's width); the origin for a player without a team.
tzVector3 SSearchAimPoint(const cPlayer* pPlayer);

// ---- the searches ------------------------------------------------------------------

class SpaceSearch {
public:
  // Takes the net direction of the player's team.
  explicit SpaceSearch(const cPlayer* pPlayer);
  SpaceSearch(const SpaceSearch&) = delete;
  SpaceSearch& operator=(const SpaceSearch&) = delete;
  virtual ~SpaceSearch() = default;

  // The score, 0 to 1, of one position.
  virtual f32 EvaluatePosition(const tzVector3& v3Position, const tzVector3& v3Center, eFieldDirection eDir,
                               u16 aCenterAngle) = 0;

  // Writes the best position of the grid around the centre (the centre itself
  // when nothing beats it) and returns its score.  The target (a point) or
  // direction is required for DIR_TOWARD_TARGET, DIR_AWAYFROM_TARGET and
  // DIR_CUSTOM.
  f32 FindBestPosition(tzVector3& v3Out, const tzVector3& v3Center, eFieldDirection eDir,
                       const tzVector3* pTargetOrDirection, f32 fMaxRadius, u16 aCone);

  f32 m_fNetDirection = 0.0f;
  bool m_bDebugOn = false;
  bool m_bDrawSearchSpace = false;
  s32 m_iSSearchRadiusResolution;
  s32 m_iSSearchAngleResolution;
  // The last search, recorded while debugging (development program).
  struct {
    tzVector3 v3CenterPos = {};
    tzVector3 v3TargetOrDirection = {{{SSEARCH_NO_TARGET, SSEARCH_NO_TARGET, SSEARCH_NO_TARGET}}};
    eFieldDirection eSearchDir = DIR_NONE;
    f32 fMaxRadius = 0.0f;
    u16 aSearchCone = 0;
    tzVector3 v3BestPosition = {};
    f32 fScore = 0.0f;
  } m_DD;

private:
  // Scores one sample: true when the search stops here.
  bool TrySample(const tzVector3& v3Sample, const tzVector3& v3Center, eFieldDirection eDir, u16 aCenter,
                 tzVector3& v3Previous, tzVector3& v3Best, f32& fBest);
};

// An open lane for a shot (to the nearest point of the other goal's mouth)
// or for a pass (from the ball owner, or the ball, to the position).
class SSearchOpenLane : public SpaceSearch {
public:
  SSearchOpenLane(cPlayer* pBallOwner, cPlayer* pPassTarget);
  void InitializeForShot(cPlayer* pBallOwner);
  void InitializeForPass(cPlayer* pBallOwner, cPlayer* pPassTarget);
  f32 EvaluatePosition(const tzVector3& v3Position, const tzVector3& v3Center, eFieldDirection eDir,
                       u16 aCenterAngle) override;

  cPlayer* m_pBallOwner = nullptr;
  cPlayer* m_pPassTarget = nullptr;
  tzVector3 m_v3OtherPos = {};
  bool m_bOtherPosIsTarget = false;
};

// An ideal spot for the player to shoot from.
class SSearchIdealShot : public SpaceSearch {
public:
  explicit SSearchIdealShot(cPlayer* pPlayer);
  f32 EvaluatePosition(const tzVector3& v3Position, const tzVector3& v3Center, eFieldDirection eDir,
                       u16 aCenterAngle) override;

  cPlayer* m_pGoalie = nullptr;
  SSearchOpenLane m_SSearchOpenLane;
};

// The best spot for the ball owner to pass to the target at.
class SSearchBestPass : public SpaceSearch {
public:
  SSearchBestPass(cPlayer* pBallOwner, cPlayer* pPassTarget);
  f32 EvaluatePosition(const tzVector3& v3Position, const tzVector3& v3Center, eFieldDirection eDir,
                       u16 aCenterAngle) override;

  SSearchIdealShot m_SSearchIdealShot;
  SSearchOpenLane m_SSearchOpenLane;
};

// The best spot for the runner to run to toward the goal.
class SSearchRunToNet : public SpaceSearch {
public:
  explicit SSearchRunToNet(cPlayer* pPlayer);
  f32 EvaluatePosition(const tzVector3& v3Position, const tzVector3& v3Center, eFieldDirection eDir,
                       u16 aCenterAngle) override;

  SSearchIdealShot m_SSearchIdealShot;
};

// The best spot for a cut-and-break run.
class SSearchCutAndBreak : public SpaceSearch {
public:
  explicit SSearchCutAndBreak(cPlayer* pPlayer);
  f32 EvaluatePosition(const tzVector3& v3Position, const tzVector3& v3Center, eFieldDirection eDir,
                       u16 aCenterAngle) override;

  cPlayer* m_pPlayer = nullptr;
};
