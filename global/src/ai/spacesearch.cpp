// Space searches: the polar grid and the five evaluations.
#include "engine/global/src/math/vector.h"
#include "global/src/ai/spacesearch.h"

#include <cmath>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/team.h"

// ---- tunables --------------------------------------------------------------------

s32 g_iSSearchRadiusResolution = 5;
// Each SpaceSearch copies this when it is built, so a change reaches only searches made later. The
// open-lane, ideal-shot and best-pass searches overwrite the copy with their own 10 rays, and the
// release grid works out its ray count from the ring's radius instead.
s32 g_iSSearchAngleResolution = 15;
f32 g_fSSearchMaxMovementRadius = 3.0f;
f32 g_fSSearchEarlyStopScore = 0.9f;
// The evaluations divide by the sum of the weights they used, so only the ratios between weights
// matter and a set need not add up to 1.
f32 g_fOpenLaneOpenToPositionWeight = 0.7f;
f32 g_fOpenLaneOpenWeight = 0.3f;
f32 g_fBestPassOpenLaneWeight = 0.4f;
f32 g_fBestPassSidelineWeight = 0.15f;
f32 g_fBestPassIdealShotWeight = 0.3f;
f32 g_fBestPassDistanceToGoalWeight = 0.2f;
f32 g_fBestPassVelocityDirWeight = 0.2f;
f32 g_fBestPassMinVelocity = 4.0f;
f32 g_fRunToNetIdealShotDistance = 10.0f;
// Distance dominates this evaluation: the other three weights add up to 1.5, so with every term
// present distance counts for 5 / 6.5, about 77 percent.
f32 g_fRunToNetDistanceWeight = 5.0f;
f32 g_fRunToNetOpenSpaceWeight = 0.5f;
f32 g_fRunToNetInFormationWeight = 0.4f;
f32 g_fRunToNetAvoidSidelinesWeight = 0.6f;
tzVector2 g_vRunToNetDistanceConfidence = {{{50.0f, 1.5f}}};
tzVector2 g_vRunToNetFormationDistConfidence = {{{10.0f, 1.5f}}};
f32 g_fCutAndBreakInFrontOfNetWeight = 0.5f;
f32 g_fCutAndBreakOpenWeight = 0.4f;
f32 g_fCutAndBreakIdealDistanceWeight = 0.3f;

namespace {

// ---- helpers ---------------------------------------------------------------------

constexpr f32 kSSearchGoalieNearDistance = 10.0f;   // best pass: the ideal-shot term within it
constexpr f32 kSSearchGoalieRampNear = 5.0f;        // best pass upfield: full at this distance
constexpr f32 kSSearchGoalieCloseStart = 3.0f;      // best pass: clamp((g - 3) / 5)
constexpr f32 kSSearchGoalieCloseSpan = 5.0f;
constexpr f32 kSSearchSidelineMargin = 1.0f;        // best pass: 0 within 1 of the side line ...
constexpr f32 kSSearchSidelineScale = 0.25f;        // ... 1 from 5
constexpr f32 kSSearchNearGoalieThreshold = 0.3f;   // ideal shot: the near-keeper weights above it
#if TZ_RELEASE
constexpr f32 kSSearchReleaseMinPassTargetSpeed = 3.5f;
constexpr f32 kSSearchReleaseMinVelocityDistance2 = 0.2f;
#endif

// The first test is written as a negation so that a NaN also comes back as lo instead of passing
// through.
f32 SSearchClamp(f32 v, f32 lo, f32 hi) {
  if (!(v > lo)) return lo;
  return v < hi ? v : hi;
}

// Maps d to 0 at a and 1 at b, and works in either direction because both differences change sign
// together: d = 20 with a = 50 and b = 1.5 gives -30 / -48.5, about 0.62. Equal ends return 1,
// which also avoids a division by zero.
f32 SSearchRamp(f32 d, f32 a, f32 b) {
  if (a == b) return 1.0f;
  return SSearchClamp((d - a) / (b - a), 0.0f, 1.0f);
}

// A weighted mean: each term adds score x weight and its weight.
struct SSearchMean {
  f32 sum = 0.0f;
  f32 total = 0.0f;
  // A term that does not apply is simply not added, which leaves its weight out of the divisor as
  // well. Adding 1.0 with weight 0.7 and 0.5 with weight 0.3 gives 0.85; with the second term left
  // out the result is 1.0, not 0.7.
  void Add(f32 score, f32 weight) {
    sum += score * weight;
    total += weight;
  }
  f32 Result() const { return total != 0.0f ? sum / total : 0.0f; }
};

const cTeam* SSearchOtherTeam(const cPlayer* p) {
  return p != nullptr && p->m_pTeam != nullptr ? p->m_pTeam->GetOtherTeam() : nullptr;
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------

u16 SSearchAngleOf(f32 dx, f32 dy) {
  // The cast goes through int because atan2 returns negative angles, and converting a negative
  // float straight to an unsigned type is undefined. The second cast then wraps: a quarter turn
  // clockwise is about -16384 and becomes about 49152.
  return static_cast<u16>(static_cast<int>(std::atan2(dy, dx) * SSEARCH_ANGLE_UNITS_PER_RADIAN));
}

tzVector3 SSearchAimPoint(const cPlayer* pPlayer) {
  const cTeam* other = SSearchOtherTeam(pPlayer);
  if (other == nullptr || other->m_pNet == nullptr || pPlayer == nullptr) return tzVector3{};
  // x and z are the net's own; only y follows the player. With a goal 6 wide, a player at y = 12
  // aims at y = 3 and a player at y = 1 aims at y = 1.
  tzVector3 aim = other->m_pNet->m_v3NetLocation;
  const f32 half = cNet::m_fNetWidth * 0.5f;
  aim.y = SSearchClamp(pPlayer->m_v3Position.y, -half, half);
  return aim;
}

// ---- the search ------------------------------------------------------------------------

SpaceSearch::SpaceSearch(const cPlayer* pPlayer)
    : m_iSSearchRadiusResolution(g_iSSearchRadiusResolution), m_iSSearchAngleResolution(g_iSSearchAngleResolution) {
  // Without a player, team or net the direction stays 0, which FindBestPosition treats like a
  // negative one.
  if (pPlayer != nullptr && pPlayer->m_pTeam != nullptr && pPlayer->m_pTeam->m_pNet != nullptr)
    m_fNetDirection = pPlayer->m_pTeam->m_pNet->m_fDirection;
}

bool SpaceSearch::TrySample(const tzVector3& v3Raw, const tzVector3& v3Center, eFieldDirection eDir, u16 aCenter,
                            tzVector3& v3Previous, tzVector3& v3Best, f32& fBest) {
  const f32 X = cField::mv3FieldPosition.x;
  const f32 Y = cField::mv3FieldPosition.y;
  tzVector3 sample = v3Raw;
  // The pitch is centred on the origin and X and Y are its half extents. A sample outside is
  // pulled back to the margin, not dropped, so several rays near an edge can score nearly the same
  // spot.
  sample.x = SSearchClamp(sample.x, -X + SSEARCH_EDGE_MARGIN, X - SSEARCH_EDGE_MARGIN);
  sample.y = SSearchClamp(sample.y, -Y + SSEARCH_EDGE_MARGIN, Y - SSEARCH_EDGE_MARGIN);
  sample.z = 0.0f;
  const f32 score = EvaluatePosition(sample, v3Center, eDir, aCenter);
#if !TZ_RELEASE
  if (m_bDrawSearchSpace) {
    tzColour colour;
    colour.Set(0x99, 0x00, 0x99, 0xFF);
    g_ShapeRenderer.DrawLine3D(v3Previous, sample, colour, true);
  }
#endif
  v3Previous = sample;
  // The comparison is strict, so on equal scores the earlier sample wins. The centre is scored
  // first and the rings run outwards, so ties favour the shorter move.
  if (score > fBest) {
    fBest = score;
    v3Best = sample;
#if TZ_RELEASE
    if (fBest > SSEARCH_RELEASE_EARLY_STOP_SCORE && !m_bDebugOn) return true;
#else
    // Only a new best can end the search, and debugging turns the early stop off so that the whole
    // grid is scored and drawn.
    if (fBest > g_fSSearchEarlyStopScore && !m_bDebugOn) return true;
#endif
  }
  return false;
}

// Turns the direction into a centre angle c, scores the centre, then walks the rings outwards with
// rays spread over a cone of aCone units around c. TrySample carries the best score and position
// from sample to sample.
f32 SpaceSearch::FindBestPosition(tzVector3& v3Out, const tzVector3& v3Center, eFieldDirection eDir,
                                  const tzVector3* pTargetOrDirection, f32 fMaxRadius, u16 aCone) {
  u16 c = 0;
  switch (eDir) {
    case DIR_NONE:
      // A search without a direction ignores the caller's cone and covers practically the full
      // turn, with c left at 0.
      aCone = 0xFFFF;
      break;
    // Angle 0 points along positive x and 0x8000 along negative x. A positive net direction
    // therefore sends an upfield search toward negative x and a downfield search toward positive
    // x.
    case DIR_UPFIELD: c = m_fNetDirection > 0.0f ? 0x8000 : 0; break;
    case DIR_DOWNFIELD: c = m_fNetDirection > 0.0f ? 0 : 0x8000; break;
    case DIR_TOWARD_TARGET:
      TZ_ASSERT(pTargetOrDirection != nullptr);
      if (pTargetOrDirection != nullptr)
        c = SSearchAngleOf(pTargetOrDirection->x - v3Center.x, pTargetOrDirection->y - v3Center.y);
      break;
    case DIR_AWAYFROM_TARGET:
      TZ_ASSERT(pTargetOrDirection != nullptr);
      if (pTargetOrDirection != nullptr)
        c = SSearchAngleOf(v3Center.x - pTargetOrDirection->x, v3Center.y - pTargetOrDirection->y);
      break;
    case DIR_CUSTOM:
      TZ_ASSERT(pTargetOrDirection != nullptr);
      // Here the pointer holds a direction, not a point, so the centre is not subtracted. Its
      // length does not matter, since only the angle is taken.
      if (pTargetOrDirection != nullptr) c = SSearchAngleOf(pTargetOrDirection->x, pTargetOrDirection->y);
      break;
    default: TZ_ASSERT(!"eFieldDirection"); break;
  }

  // The centre gives a valid result even when no ring is sampled. It is scored as passed in,
  // without the clamp to the pitch that TrySample applies, and does not trigger the early stop.
  f32 best = EvaluatePosition(v3Center, v3Center, eDir, c);
  tzVector3 bestPos = v3Center;
  tzVector3 previous = v3Center;
  const f32 half = static_cast<f32>(aCone) * 0.5f;
  // start may be negative and end may exceed 65535; casting each ray's angle to u16 wraps it back
  // into one turn. With c = 0x8000 and a cone of 0x4000, start is 24576, end 40960 and span 16384.
  const int start = static_cast<int>(static_cast<f32>(c) - half);
  const int end = static_cast<int>(static_cast<f32>(c) + half);
  const u32 span = static_cast<u32>(end - start) & 0xFFFFu;

#if TZ_RELEASE
  if (fMaxRadius <= 0.0f) fMaxRadius = SSEARCH_RELEASE_DEFAULT_RADIUS;
  // Rounds to the nearest ring count: the default radius 4 gives 4 / 1.5 + 0.5 = 3.17, so 3 rings
  // at 1.33, 2.67 and 4. A radius under 0.75 gives no ring, and the centre is returned.
  int rings = static_cast<int>(std::floor(fMaxRadius / SSEARCH_RELEASE_SPACING + 0.5f));
  if (rings > SSEARCH_RELEASE_MAX_RINGS) rings = SSEARCH_RELEASE_MAX_RINGS;
  bool stop = false;
  for (int k = 1; k <= rings && !stop; ++k) {
    const f32 r = k == rings ? fMaxRadius : static_cast<f32>(k) * fMaxRadius / static_cast<f32>(rings);
    // arc is the angle that spans 1.5 units at radius r. For a full turn at r = 1.33 it is 11734,
    // giving 6 rays; at r = 4 it is 3911, which would give 17 rays, so the cap of 10 applies.
    const int arc = static_cast<int>(65536.0f * SSEARCH_RELEASE_SPACING / (2.0f * TZ_PI * r));
    // A ring so wide that 1.5 units of arc are under one angle unit takes the most rays.
    int n = arc > 0 ? static_cast<int>(std::floor(static_cast<f32>(span) / static_cast<f32>(arc) + 0.5f))
                    : SSEARCH_RELEASE_MAX_RAYS;
    if (n > SSEARCH_RELEASE_MAX_RAYS) n = SSEARCH_RELEASE_MAX_RAYS;
    // A narrow cone can round to no rays on a small ring while a wider ring still gets some, so
    // the loop goes on. The check also protects the division by n below.
    if (n <= 0) continue;
    const u32 step = span / static_cast<u32>(n);
    for (int j = 1; j <= n && !stop; ++j) {
      // The integer step drops a remainder, so the last ray is set to end exactly. Counting starts
      // at 1 and leaves out the start edge, which on a full turn nearly coincides with the end.
      const u16 a = static_cast<u16>(j == n ? end : start + static_cast<int>(static_cast<u32>(j) * step));
      const tzVector3 raw = {{{v3Center.x + r * tzCos(a), v3Center.y + r * tzSin(a), 0.0f}}};
      stop = TrySample(raw, v3Center, eDir, c, previous, bestPos, best);
    }
  }
#else
  if (fMaxRadius <= 0.0f) fMaxRadius = g_fSSearchMaxMovementRadius;
  const int rings = m_iSSearchRadiusResolution;
  const int rays = m_iSSearchAngleResolution;
  // Both resolutions are public and can be changed by the owner of the search; zero or less skips
  // the grid, avoids dividing by zero and leaves the centre as the result.
  if (rings > 0 && rays > 0) {
    const u32 step = span / static_cast<u32>(rays);
    const f32 radial = fMaxRadius / static_cast<f32>(rings);
    bool stop = false;
    for (int k = 1; k <= rings && !stop; ++k) {
      const f32 r = static_cast<f32>(k) * radial;
      for (int j = 1; j <= rays && !stop; ++j) {
        const u16 a = static_cast<u16>(start + static_cast<int>(static_cast<u32>(j) * step));
        const tzVector3 raw = {{{v3Center.x + r * tzCos(a), v3Center.y + r * tzSin(a), 0.0f}}};
        stop = TrySample(raw, v3Center, eDir, c, previous, bestPos, best);
      }
    }
  }
  if (m_bDebugOn) {
    m_DD.v3CenterPos = v3Center;
    m_DD.v3TargetOrDirection = pTargetOrDirection != nullptr
                                   ? *pTargetOrDirection
                                   : tzVector3{{{SSEARCH_NO_TARGET, SSEARCH_NO_TARGET, SSEARCH_NO_TARGET}}};
    m_DD.eSearchDir = eDir;
    m_DD.fMaxRadius = fMaxRadius;
    m_DD.aSearchCone = aCone;
    m_DD.v3BestPosition = bestPos;
    m_DD.fScore = best;
  }
#endif
  // Written after the last use of the inputs, so v3Out may be the same vector as v3Center.
  v3Out = bestPos;
  return best;
}

// ---- open lane ---------------------------------------------------------------------------

SSearchOpenLane::SSearchOpenLane(cPlayer* pBallOwner, cPlayer* pPassTarget)
    : SpaceSearch(pBallOwner != nullptr ? pBallOwner : pPassTarget) {
  m_iSSearchRadiusResolution = SSEARCH_LANE_RINGS;
  m_iSSearchAngleResolution = SSEARCH_LANE_RAYS;
  // The presence of a pass target is what selects the pass form; a null target means a shot, which
  // is how SSearchIdealShot builds its lane.
  if (pPassTarget != nullptr) {
    InitializeForPass(pBallOwner, pPassTarget);
  } else {
    InitializeForShot(pBallOwner);
  }
}

void SSearchOpenLane::InitializeForShot(cPlayer* pBallOwner) {
  TZ_ASSERT(pBallOwner != nullptr);
  m_pBallOwner = pBallOwner;
  m_pPassTarget = nullptr;
  m_bOtherPosIsTarget = true;
  // The aim is a copy taken now. If the player moves afterwards the lane keeps the old point until
  // InitializeForShot is called again.
  m_v3OtherPos = SSearchAimPoint(pBallOwner);
}

void SSearchOpenLane::InitializeForPass(cPlayer* pBallOwner, cPlayer* pPassTarget) {
  TZ_ASSERT(pPassTarget != nullptr);
  m_pBallOwner = pBallOwner;
  m_pPassTarget = pPassTarget;
  m_bOtherPosIsTarget = false;
  if (pBallOwner != nullptr) {
    m_v3OtherPos = pBallOwner->m_v3Position;
  } else if (g_pBall != nullptr) {
    m_v3OtherPos = g_pBall->m_v3Position;
  } else {
    m_v3OtherPos = tzVector3{};
  }
}

f32 SSearchOpenLane::EvaluatePosition(const tzVector3& p, const tzVector3& v3Center, eFieldDirection eDir,
                                      u16 aCenterAngle) {
  SSearchMean mean;
  // The sampled position is the start of the lane for a shot and its end for a pass, so the first
  // two arguments trade places.
  const f32 lane = m_bOtherPosIsTarget ? OpenToPosition(p, m_v3OtherPos, nullptr, m_pBallOwner, m_pPassTarget, false)
                                       : OpenToPosition(m_v3OtherPos, p, nullptr, m_pBallOwner, m_pPassTarget, false);
#if TZ_RELEASE
  mean.Add(lane, 1.2f);
  if (m_pPassTarget != nullptr) mean.Add(OpenPosition(p, SSearchOtherTeam(m_pPassTarget), nullptr), 0.7f);
  mean.Add(1.0f - NearToSideline(p), 0.4f);
#else
  // For a shot this is the only term in the development program, so its weight cancels out and the
  // result is the lane score itself.
  mean.Add(lane, g_fOpenLaneOpenToPositionWeight);
  if (m_pPassTarget != nullptr)
    mean.Add(OpenPosition(p, SSearchOtherTeam(m_pPassTarget), nullptr), g_fOpenLaneOpenWeight);
#endif
  return mean.Result();
}

// ---- ideal shot ------------------------------------------------------------------------------

SSearchIdealShot::SSearchIdealShot(cPlayer* pPlayer) : SpaceSearch(pPlayer), m_SSearchOpenLane(pPlayer, nullptr) {
  m_iSSearchRadiusResolution = SSEARCH_LANE_RINGS;
  m_iSSearchAngleResolution = SSEARCH_LANE_RAYS;
  const cTeam* other = SSearchOtherTeam(pPlayer);
  // The goalkeeper sits in the last player slot. The pointer is read once here and may be null,
  // which the evaluation allows for.
  m_pGoalie = other != nullptr ? other->m_pPlayers[g_nNumPlayersPerTeam - 1] : nullptr;
}

f32 SSearchIdealShot::EvaluatePosition(const tzVector3& p, const tzVector3& v3Center, eFieldDirection eDir,
                                       u16 aCenterAngle) {
  const cNet* net = m_pGoalie != nullptr && m_pGoalie->m_pTeam != nullptr ? m_pGoalie->m_pTeam->m_pNet : nullptr;
  const tzVector3 goalie = m_pGoalie != nullptr ? m_pGoalie->m_v3Position
                                                : (net != nullptr ? net->m_v3NetLocation : tzVector3{});
  const f32 likely = LikelyToScoreFromPosition(p, goalie, net, false);
  const f32 front = PositionIsInFrontOfNet(p, net);
#if TZ_RELEASE
  const cPlayer* shooter = m_SSearchOpenLane.m_pBallOwner;
  SSearchMean mean;
  // The aim is worked out again from the shooter's present position, not read from the point
  // stored in the lane.
  mean.Add(OpenToPosition(p, SSearchAimPoint(shooter), nullptr, shooter, nullptr, false), 0.5f);
  mean.Add(OpenPosition(p, SSearchOtherTeam(shooter), nullptr), 0.3f);
  mean.Add(likely, 1.5f);
  mean.Add(front, 0.5f);
  mean.Add(1.0f - NearToGoaliePosition(p, goalie), 1.0f);
  return mean.Result();
#else
  const f32 lane = m_SSearchOpenLane.EvaluatePosition(p, v3Center, eDir, aCenterAngle);
  const f32 near = m_pGoalie != nullptr ? SSearchRamp(tzVecGroundDistance(p, goalie), g_vNearGoalieConfidenceDistance.x,
                                                      g_vNearGoalieConfidenceDistance.y)
                                        : 0.0f;
  // Both sets of weights add up to 1, so no division is needed. Close to the keeper the lane,
  // scoring and front terms give up weight to distance from the keeper: near = 0.5 contributes
  // 0.35 x 0.5 = 0.175.
  if (near > kSSearchNearGoalieThreshold) return 0.1f * lane + 0.35f * likely + 0.2f * front + 0.35f * (1.0f - near);
  return 0.2f * lane + 0.4f * likely + 0.4f * front;
#endif
}

// ---- best pass -------------------------------------------------------------------------------

SSearchBestPass::SSearchBestPass(cPlayer* pBallOwner, cPlayer* pPassTarget)
    : SpaceSearch(pBallOwner != nullptr ? pBallOwner : pPassTarget),
      m_SSearchIdealShot(pPassTarget),
      m_SSearchOpenLane(pBallOwner, pPassTarget) {
  m_iSSearchRadiusResolution = SSEARCH_LANE_RINGS;
  m_iSSearchAngleResolution = SSEARCH_LANE_RAYS;
}

f32 SSearchBestPass::EvaluatePosition(const tzVector3& p, const tzVector3& v3Center, eFieldDirection eDir,
                                      u16 aCenterAngle) {
  const f32 X = cField::mv3FieldPosition.x;
  const f32 Y = cField::mv3FieldPosition.y;
  SSearchMean mean;
#if TZ_RELEASE
  mean.Add(m_SSearchOpenLane.EvaluatePosition(p, v3Center, eDir, aCenterAngle), 0.6f);
#else
  mean.Add(m_SSearchOpenLane.EvaluatePosition(p, v3Center, eDir, aCenterAngle), g_fBestPassOpenLaneWeight);
#endif
  // The inner expression is the distance to the nearer side line: 1 unit scores 0, 3 units score
  // 0.5 and 5 or more score 1.
  mean.Add(SSearchClamp((std::fabs(std::fabs(p.y) - Y) - kSSearchSidelineMargin) * kSSearchSidelineScale, 0.0f, 1.0f),
           g_fBestPassSidelineWeight);
  const cPlayer* goalie = m_SSearchIdealShot.m_pGoalie;
  const f32 g = goalie != nullptr ? tzVecGroundDistance(p, goalie->m_v3Position) : X;
  // Beyond the limit the term is left out instead of scored as 0, so distant positions are not
  // marked down for it.
  if (g < kSSearchGoalieNearDistance)
    mean.Add(m_SSearchIdealShot.EvaluatePosition(p, v3Center, eDir, aCenterAngle), g_fBestPassIdealShotWeight);
  // Far from the keeper, an upfield pass gains as it gets closer, from 0 at X to 1 at 5. In the
  // other cases the term only penalises crowding the keeper: 3 units or less score 0, 5.5 score
  // 0.5 and 8 or more score 1.
  const f32 toGoal = eDir == DIR_UPFIELD && g >= kSSearchGoalieNearDistance
                         ? SSearchRamp(g, X, kSSearchGoalieRampNear)
                         : SSearchClamp((g - kSSearchGoalieCloseStart) / kSSearchGoalieCloseSpan, 0.0f, 1.0f);
  mean.Add(toGoal, g_fBestPassDistanceToGoalWeight);

  const cPlayer* target = m_SSearchOpenLane.m_pPassTarget;
#if TZ_RELEASE
  const f32 minSpeed = kSSearchReleaseMinPassTargetSpeed;
  const f32 minDist2 = kSSearchReleaseMinVelocityDistance2;
#else
  const f32 minSpeed = g_fBestPassMinVelocity;
  const f32 minDist2 = 0.5f;
#endif
  if (target != nullptr) {
    const tzVector3& v = target->m_v3Velocity;
    const f32 speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const f32 dx = p.x - v3Center.x;
    const f32 dy = p.y - v3Center.y;
    const f32 dz = p.z - v3Center.z;
    // With positive thresholds this keeps both speed and len above zero for the division below.
    // minDist2 is a squared ground distance, so 0.5 means about 0.71 units.
    if (speed >= minSpeed && dx * dx + dy * dy > minDist2) {
      const f32 len = std::sqrt(dx * dx + dy * dy + dz * dz);
      // The cosine between the target's run and the way to the sample: 1 straight ahead, 0 to the
      // side and negative behind, where it lowers the mean.
      const f32 dot = (v.x * dx + v.y * dy + v.z * dz) / (speed * len);
      mean.Add(dot, g_fBestPassVelocityDirWeight);
    }
  }
#if TZ_RELEASE
  mean.Add(1.0f - NearTo(target, m_SSearchOpenLane.m_pBallOwner), 0.3f);
#endif
  return mean.Result();
}

// ---- run to net -------------------------------------------------------------------------------

SSearchRunToNet::SSearchRunToNet(cPlayer* pPlayer) : SpaceSearch(pPlayer), m_SSearchIdealShot(pPlayer) {}

f32 SSearchRunToNet::EvaluatePosition(const tzVector3& p, const tzVector3& v3Center, eFieldDirection eDir,
                                      u16 aCenterAngle) {
  cPlayer* runner = m_SSearchIdealShot.m_SSearchOpenLane.m_pBallOwner;
  const tzVector3 aim = SSearchAimPoint(runner);
  // The test uses the runner's position, not the sample's, so while the runner stands still every
  // sample of a search is scored by the same evaluation and the scores stay comparable.
  if (runner != nullptr && tzVecGroundDistance(runner->m_v3Position, aim) < g_fRunToNetIdealShotDistance)
    return m_SSearchIdealShot.EvaluatePosition(p, v3Center, eDir, aCenterAngle);
  SSearchMean mean;
  mean.Add(SSearchRamp(tzVecGroundDistance(p, aim), g_vRunToNetDistanceConfidence.x, g_vRunToNetDistanceConfidence.y),
           g_fRunToNetDistanceWeight);
  mean.Add(OpenPosition(p, SSearchOtherTeam(runner), nullptr), g_fRunToNetOpenSpaceWeight);
  FormationManager* formations =
      runner != nullptr && runner->m_pTeam != nullptr ? runner->m_pTeam->m_pFormationManager : nullptr;
  // Only field players have a place in the formation, and the type test must come before the cast
  // to cFielder.
  if (formations != nullptr && runner->IsFielderType()) {
    cFielder* fielder = static_cast<cFielder*>(runner);
    tzVector3 spot;
    formations->CalculateFielderPosition(spot, fielder, fielder->m_DesireCommonVars.bInPosition != 0,
                                         g_fBallPosFormationWeight);
    mean.Add(SSearchRamp(tzVecGroundDistance(p, spot), g_vRunToNetFormationDistConfidence.x,
                         g_vRunToNetFormationDistConfidence.y),
             g_fRunToNetInFormationWeight);
  }
  f32 closest = 0.0f;
  for (const sSideLinePlane& line : cField::mSidelines) {
    // d is 0 on the line and grows as the position moves against the line's normal. The strongest
    // nearness over the lines is kept, so a corner counts no worse than its closer line.
    const f32 d = line.fDistance - (line.vNormal.x * p.x + line.vNormal.y * p.y);
    const f32 c = SSearchRamp(d, g_vCloseToSidelineDistanceConfidence.x, g_vCloseToSidelineDistanceConfidence.y);
    if (c > closest) closest = c;
  }
  mean.Add(1.0f - closest, g_fRunToNetAvoidSidelinesWeight);
  return mean.Result();
}

// ---- cut and break ------------------------------------------------------------------------------

SSearchCutAndBreak::SSearchCutAndBreak(cPlayer* pPlayer) : SpaceSearch(pPlayer), m_pPlayer(pPlayer) {}

f32 SSearchCutAndBreak::EvaluatePosition(const tzVector3& p, const tzVector3& v3Center, eFieldDirection eDir,
                                         u16 aCenterAngle) {
  const cTeam* other = SSearchOtherTeam(m_pPlayer);
  SSearchMean mean;
  mean.Add(FGREATER(PositionIsInFrontOfNet(p, other != nullptr ? other->m_pNet : nullptr), 0.5f),
           g_fCutAndBreakInFrontOfNetWeight);
  mean.Add(WideOpenPosition(p, other, m_pPlayer), g_fCutAndBreakOpenWeight);
  const f32 d = tzVecGroundDistance(p, SSearchAimPoint(m_pPlayer));
  const f32 i = g_vIdealDistanceForShooting.x;
  const f32 w = g_vIdealDistanceForShooting.y;
  // A peak at the ideal distance i that falls to 0 at w on either side. With i = 10 and w = 4,
  // distances 8 and 12 both score 0.5. A w of 0 makes both ramps return 1 at any distance.
  mean.Add(d < i ? SSearchRamp(d, i - w, i) : SSearchRamp(d, i + w, i), g_fCutAndBreakIdealDistanceWeight);
  return mean.Result();
}
