// The goalkeeper with and against the ball away from shots: throwing and
// kicking the ball out (whom to serve, the clip, the release at the clip's
// trigger), cutting out a pass made into its box with a save clip, pursuing a
// carrier who comes into the box, its bodily contact with other players and
// the tests the positioning decides by (a solo breakaway, a carrier in range,
// open and viable pass targets, the closest threat).
#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/team.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Chooses a receiver, turns the keeper and launches the ball, and also plans saves on passes and
// closes down a carrier. InitActionPass sets mpPassTarget and the clip, ActionPass turns toward
// that target while the ball is held, and DoPassRelease sends the ball off as a pass or a
// clearance. CanInterceptPass leaves its plan in mpSaveData, mBlendInfo and mfWaitTime;
// ActionPassIntercept counts the wait down and StartPassSave plays the plan, so a plan must have
// succeeded before the save starts. Angles are u16 fractions of a turn that wrap, with 0 along +x
// and 0x8000 along -x.
bool gbDumpEnabled = false;
f32 gfDumpOffsetX = 2.0f;
f32 gfDumpOffsetY = 0.0f;
f32 gfDumpTime = 3.0f;

namespace {

// ---- constants ----------------------------------------------------------------------------------

constexpr f32 kGdRadiansToAngle = 10430.378f;
// The breakaway: the measure above which the carrier's team-mates in the
// keeper's half lower it, from |x| = 2 on, by half over 10 m.
constexpr f32 kGdBreakawayLowered = 0.8f;
constexpr f32 kGdBreakawayHalfX = 2.0f;
constexpr f32 kGdBreakawayFalloff = 0.5f;
constexpr f32 kGdBreakawaySpan = 10.0f;
// The closest threat lies within this.
constexpr f32 kGdThreatReach = 100.0f;
// A pass target: never nearer than this to the keeper; nearer than the
// second, an opponent within the third of it spoils it.
constexpr f32 kGdTargetTooNear = 4.0f;
constexpr f32 kGdTargetCrowdedWithin = 7.0f;
constexpr f32 kGdTargetThreatRadius = 3.0f;
// A human keeper kicks with the aim button pressed beyond this.
constexpr f32 kGdAimKickPressure = 0.8f;
// The facing into the pitch, relative to the keeper's half, is held within
// this cone (59.2 degrees either side of straight in); a kick out of a pickup
// keeps a target within 45 degrees of it; a clearance keeps within 30.2
// degrees of the keeper's facing.
constexpr s32 kGdConeLow = 0x55F0;
// The two bounds lie 0x2A10 either side of 0x8000, so a heading must first be turned until
// straight in reads 0x8000, as GdIntoPitch does. Changing one bound alone makes the cone lopsided.
constexpr s32 kGdConeHigh = 0xAA10;
constexpr s32 kGdPickupKickTargetBearing = 0x2000;
constexpr s32 kGdClearanceBearing = 0x157C;
// A kick goal clip lofts to a target farther than 8 (squared).
constexpr f32 kGdLoftedKickDistSq = 64.0f;
// A pass to a target this sure to be far from its keeper is not led.
constexpr f32 kGdLeadPassConfidence = 0.7f;
// The super-shot catch's no-pickup time; the placement's and clearance's.
constexpr f32 kGdSTSReleaseNoPickup = 2.0f;
constexpr f32 kGdThrowSpotNoPickup = 0.25f;
constexpr f32 kGdThrowSpotX = 10.0f;
constexpr f32 kGdThrowSpotZ = 0.5f;
constexpr f32 kGdClearanceKeeperNoPickup = 0.25f;
constexpr f32 kGdClearanceBallNoPickup = 0.15f;
// The interception: the plane 0.2 in front of the keeper, the deep box for
// catches, the second attempt's least time, the start-now wait, the idle
// nearness, the run's least wait, the crouch's plane tolerance.
constexpr f32 kGdInterceptPlaneAhead = 0.2f;
constexpr f32 kGdInterceptCatchMargin = -2.0f;
constexpr f32 kGdInterceptMinTime = 0.05f;
constexpr f32 kGdInterceptAtOnce = 0.02f;
constexpr f32 kGdInterceptIdleDist = 1.0f;
constexpr f32 kGdInterceptRunWait = 0.25f;
constexpr f32 kGdInterceptCrouchTolerance = 1.2f;
constexpr s32 kGdInterceptWaiting = 1;
constexpr s32 kGdInterceptMoving = 4;
// The pursuit of the carrier: the ball behind the keeper, the pounce
// nearness to the trap clip's pickup point, the idle nearness, the run's
// playback speed.
constexpr f32 kGdBallBehind = -0.35f;
constexpr f32 kGdPounceNearPickup = 0.6f;
constexpr f32 kGdPursueIdleDist = 1.0f;
constexpr f32 kGdPursueRunSpeed = 1.5f;
constexpr f32 kGdContactVolume = 100.0f;

// ---- helpers ------------------------------------------------------------------------------------

tzVector3 GdVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
f32 GdGroundDist(const tzVector3& a, const tzVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// The cast goes through s32 because atan2 is negative for half of the circle and a negative float
// has no defined conversion to an unsigned type. Straight along -y gives about -0x4000, which
// wraps to about 0xC000.
u16 GdAngleOf(f32 x, f32 y) { return static_cast<u16>(static_cast<s32>(std::atan2(y, x) * kGdRadiansToAngle)); }
// The wrapped difference read as signed gives the shorter way round, from -0x8000 to 0x7FFF. For
// 0x0100 and 0xFF00 it is 0x0200, not a near full turn.
s32 GdApart(u16 a, u16 b) { return static_cast<s16>(static_cast<u16>(a - b)); }
s32 GdAbs(s32 v) { return v < 0 ? -v : v; }
// Turns a world offset into the frame of heading a: x is ahead, y is to the left, and z stays as
// it was. With a at 0x4000, the offset (0, 1) becomes (1, 0), straight ahead.
tzVector3 GdToLocal(const tzVector3& d, u16 a) {
  const f32 c = tzCos(a), s = tzSin(a);
  return GdVec(c * d.x + s * d.y, c * d.y - s * d.x, d.z);
}

// A heading held within the cone into the pitch of a keeper at x.
u16 GdIntoPitch(u16 heading, f32 x) {
  // A keeper at negative x faces in along 0, which would split the cone across the wrap, so the
  // heading is turned half round for the clamp and back afterwards. At x = -40 a heading of 0x4000
  // becomes 0xC000, is held to 0xAA10 and returns as 0x2A10.
  const u16 flip = x < 0.0f ? 0x8000 : 0;
  s32 h = static_cast<u16>(heading + flip);
  if (h < kGdConeLow) h = kGdConeLow;
  if (h > kGdConeHigh) h = kGdConeHigh;
  return static_cast<u16>(h - flip);
}

// The opposing field player holding the ball, or null.
cFielder* GdOpposingCarrier(const Goalie* g) {
  // A loose ball, a goalkeeper holding it and a carrier from the keeper's own team all give null.
  // The type test has to stay ahead of the cast to cFielder below.
  cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  if (owner == nullptr || !owner->IsFielderType() || owner->m_pTeam == g->m_pTeam) return nullptr;
  return static_cast<cFielder*>(owner);
}

#if !TZ_RELEASE
// In release builds the condition is not evaluated at all, so it must have no side effects, and
// the code after a check still has to cope with the condition being false.
#define DISTRIBUTE_CHECK(condition, message) \
  do {                                       \
    if (!(condition)) tzAssertFail(message, __FILE__, __LINE__, true); \
  } while (0)
#else
#define DISTRIBUTE_CHECK(condition, message) ((void)0)
#endif

}  // namespace

// ---- tests --------------------------------------------------------------------------------------

f32 Goalie::IsSoloBreakaway() {
  cFielder* carrier = GdOpposingCarrier(this);
  if (carrier == nullptr) return 0.0f;
  // A measure of 0.8 or less is returned as it is; the team-mates are weighed only above that. The
  // result can therefore drop sharply just over the threshold, for instance from 0.81 to 0 with
  // one team-mate very deep.
  f32 s = OnBreakaway(carrier);
  if (s > kGdBreakawayLowered && carrier->m_pTeam != nullptr) {
    const f32 netX = m_pTeam != nullptr && m_pTeam->m_pNet != nullptr ? m_pTeam->m_pNet->m_v3NetLocation.x
                                                                      : m_v3Position.x;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      const cPlayer* p = carrier->m_pTeam->m_pPlayers[i];
      if (p == nullptr || p == carrier) continue;
      const f32 x = p->m_v3Position.x;
      if ((x > 0.0f) != (netX > 0.0f) || std::fabs(x) <= kGdBreakawayHalfX) continue;
      // The factors multiply. A team-mate at |x| = 12 gives 0.5, so two of them turn a measure of
      // 1 into 0.25. From |x| = 22 on the factor would reach zero or below and is held at 0, which
      // keeps two deep team-mates from multiplying back to a positive value.
      const f32 k = 1.0f - kGdBreakawayFalloff * (std::fabs(x) - kGdBreakawayHalfX) / kGdBreakawaySpan;
      s *= k > 0.0f ? k : 0.0f;
    }
  }
  return s;
}

bool Goalie::IsOpponentBallCarrierInRange(f32 fRange) {
  const cFielder* carrier = GdOpposingCarrier(this);
  // A carrier already in a shoot-to-score move does not count, nor does one outside the box,
  // however near. ActionPursueBallCarrier repeats this test on each update, so the pursuit ends as
  // soon as any part of it fails.
  return carrier != nullptr && carrier->m_eActionState != ACTION_SHOOT_TO_SCORE &&
         IsInGoalieBox(carrier->m_v3Position, 0.0f) && GdGroundDist(carrier->m_v3Position, m_v3Position) < fRange;
}

cPlayer* Goalie::ClosestStandingFielder(const cTeam* pTeam, const tzVector3& v3Point) {
  if (pTeam == nullptr) return nullptr;
  cPlayer* best = nullptr;
  // The reach doubles as the starting best distance, so players at 100 or farther are not found
  // and the result may be null even when some are standing. The comparison is strict, so on a tie
  // the earlier slot in the team wins.
  f32 bestDist = kGdThreatReach;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cPlayer* p = pTeam->m_pPlayers[i];
    if (p == nullptr || !p->IsFielderType()) continue;
    const cFielder* f = static_cast<const cFielder*>(p);
    if (f->IsFallenDown(0.0f) || f->IsFrozen()) continue;
    const f32 d = GdGroundDist(p->m_v3Position, v3Point);
    if (d < bestDist) {
      bestDist = d;
      best = p;
    }
  }
  return best;
}

cPlayer* Goalie::FindClosestThreat(const tzVector3& v3Point) {
  return ClosestStandingFielder(m_pTeam != nullptr ? m_pTeam->GetOtherTeam() : nullptr, v3Point);
}

bool Goalie::IsTargetViable(cPlayer* pTarget) {
  if (pTarget == nullptr) return false;
  const tzVector3& t = pTarget->m_v3Position;
  // Rejects a target deeper than the keeper and within the penalty box's width, where the ball
  // would have to travel back across the goal mouth. A deep target out wide passes this test and
  // goes on to the others.
  if (std::fabs(t.x) > std::fabs(m_v3Position.x) && std::fabs(t.y) < cField::mfPenaltyBoxY) return false;
  if ((t.x > 0.0f) != (m_v3Position.x > 0.0f)) return false;
  const f32 d = GdGroundDist(t, m_v3Position);
  if (d < kGdTargetTooNear) return false;
  // Crowding matters for short passes only. A target 5 away with an opponent 2.5 from it is
  // refused, while the same opponent beside a target 8 away is ignored.
  if (d < kGdTargetCrowdedWithin) {
    const cPlayer* threat = FindClosestThreat(t);
    if (threat != nullptr && GdGroundDist(threat->m_v3Position, t) < kGdTargetThreatRadius) return false;
  }
  return true;
}

cPlayer* Goalie::FindOpenPassTarget() {
  // A human serves the team-mate the aim picks; the computer the scripts'
  // best pass target when they are sure enough of it.
  cPlayer* target = nullptr;
  if (GetGlobalPad() == nullptr) {
    const FuzzyVariant best = Fuzzy::GetBestPassTarget(this);
    if (best.mType == FT_PLAYER && best.Confidence >= 0.5f) target = best.mData.pPlayer;
  }
  if (target == nullptr) target = DoFindBestPassTarget(false, false);
  // The fallback is the standing team-mate nearest the centre spot, and it is not tested itself.
  // The result can thus still be unviable, or null when nobody qualifies, which is why the callers
  // test it again.
  if (!IsTargetViable(target)) {
    cPlayer* central = ClosestStandingFielder(m_pTeam, GdVec(0.0f, 0.0f, 0.0f));
    if (central != nullptr) target = central;
  }
  return target;
}

// ---- distribution -------------------------------------------------------------------------------

void Goalie::InitActionPass(bool bToTeamMate) {
  EnterGoalieAction(GOALIEACTION_PASS);
  mpPassTarget = nullptr;
  s32 clip = GANIM_KICK_LONG;
  if (bToTeamMate) {
    mpPassTarget = FindOpenPassTarget();
    DISTRIBUTE_CHECK(mpPassTarget != nullptr, "mpPassTarget != NULL");
    // An unviable target is dropped instead of forced: mpPassTarget goes back to null, the clip
    // stays the long kick, and DoPassRelease then makes a clearance.
    if (IsTargetViable(mpPassTarget)) {
      mpPassTarget = FindOpenPassTarget();
      const f32 d = GdGroundDist(mpPassTarget->m_v3Position, m_v3Position);
      const GoalieTweaks* tweaks = GetGoalieTweaks();
      cGlobalPad* pad = GetGlobalPad();
      // With a pad, distance only decides between the two throws and the kick depends on the aim
      // button; without one, distance decides all three. The kick limit is tested first, so it has
      // to be the larger of the two for the long throw to be reachable.
      if (pad != nullptr) {
        clip = pad->GetPressure(PAD_AIM, true) > kGdAimKickPressure ? GANIM_KICK_LONG
               : d > tweaks->fOverhandThrowDistanceMin              ? GANIM_THROW_LONG
                                                                    : GANIM_THROW_SHORT;
      } else {
        clip = d > tweaks->fKickDistanceMin            ? GANIM_KICK_LONG
               : d > tweaks->fOverhandThrowDistanceMin ? GANIM_THROW_LONG
                                                       : GANIM_THROW_SHORT;
      }
    } else {
      mpPassTarget = nullptr;
    }
  }
  StartGoalieAnim(clip);
  SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                   m_pTweaks->fRunningDirectionSeekFalloff);
}

void Goalie::ActionPass(float dt) {
  // Turning stops once the ball has gone, so the follow-through keeps its heading. Without a
  // target the keeper turns straight into the pitch from his own net: a net at positive x gives
  // 0x8000.
  if (GetBall() != nullptr) {
    u16 facing;
    if (mpPassTarget != nullptr) {
      facing = GdAngleOf(mpPassTarget->m_v3Position.x - m_v3Position.x, mpPassTarget->m_v3Position.y - m_v3Position.y);
    } else {
      const f32 netX = m_pTeam != nullptr && m_pTeam->m_pNet != nullptr ? m_pTeam->m_pNet->m_v3NetLocation.x
                                                                        : m_v3Position.x;
      facing = netX > 0.0f ? 0x8000 : 0;
    }
    const GoalieTweaks* tweaks = GetGoalieTweaks();
    TurnStep(facing, dt, tweaks->fThrowingDirectionSeekSpeed, tweaks->fThrowingDirectionSeekFalloff);
  }
  if (IsGoalieClipEnding(GANIM_IDLE)) InitActionMove();
}

void Goalie::DoPassRelease() {
  cBall* ball = GetBall();
  // The pointer is taken once here because the branches below go on driving the ball after
  // ReleaseBall has ended the keeper's hold on it.
  if (ball == nullptr) return;
  PhysicsGoalie* body = GetPhysicsGoalie();

  // A kick out of a pickup serves a team-mate only roughly ahead.
  if (mGoalieActionState == GOALIEACTION_LOOSEBALL_PICKUP) {
    mpPassTarget = FindOpenPassTarget();
    DISTRIBUTE_CHECK(mpPassTarget != nullptr, "mpPassTarget != NULL");
    const u16 facing = GdIntoPitch(m_aActualFacingDirection, m_v3Position.x);
    if (mpPassTarget != nullptr) {
      const u16 to =
          GdAngleOf(mpPassTarget->m_v3Position.x - m_v3Position.x, mpPassTarget->m_v3Position.y - m_v3Position.y);
      if (GdAbs(GdApart(to, facing)) > kGdPickupKickTargetBearing || !IsTargetViable(mpPassTarget)) mpPassTarget = nullptr;
    }
  }

  // A caught super-shot and a swatted one part here: save data means the hands hold the ball, and
  // a shooter without save data goes to HandleSTSSwat. With neither set, control falls through to
  // the ordinary release below.
  if (mGoalieActionState == GOALIEACTION_STS) {
    if (mpSaveData != nullptr) {
      // A super-shot catch lets go with the hands' motion.
      const tzVector3 now = GetJointPosition(m_nBallJointIndex);
      const tzVector3 before = GetPrevJointPosition(m_nBallJointIndex);
      // The speed is the joint's travel over one simulation tick divided by that tick: 0.1 of
      // travel in a tick of 0.02 gives 5. Both positions are read before ReleaseBall.
      const f32 k = 1.0f / g_fSimulationTick;
      const tzVector3 v = GdVec((now.x - before.x) * k, (now.y - before.y) * k, (now.z - before.z) * k);
      ReleaseBall();
      ball->LaunchKick(v, SPINTYPE_NONE);
      if (body != nullptr) body->m_CanCollideWithBall = 0;
      m_tNoPickupTimer.SetSeconds(kGdSTSReleaseNoPickup);
      return;
    }
    if (mpShooter != nullptr) {
      HandleSTSSwat();
      return;
    }
  }

  // This switch overrides the pass and the clearance. The ball is left at rest at x = 10 or -10,
  // on the side it was already on, and the short no-pickup times apply to both ball and keeper.
  if (gbGoalieThrowSpot) {
    ReleaseBall();
    ball->m_tNoPickupTimer.SetSeconds(kGdThrowSpotNoPickup);
    m_tNoPickupTimer.SetSeconds(kGdThrowSpotNoPickup);
    if (body != nullptr) body->m_CanCollideWithBall = 0;
    const tzVector3 zero = {};
    ball->SetVelocity(zero, SPINTYPE_NONE, nullptr);
    ball->SetAngularVelocity(zero);
    ball->WarpTo(GdVec(ball->m_v3Position.x < 0.0f ? -kGdThrowSpotX : kGdThrowSpotX, 0.0f, kGdThrowSpotZ));
    return;
  }

  const s32 clip = m_eAnimID;
  const bool kickClip = clip == GANIM_KICK_LONG || clip == GANIM_KICK_GOAL || clip == GANIM_RUN_KICK_GOAL;
  if (mpPassTarget != nullptr) {
    const f32 d = GdGroundDist(mpPassTarget->m_v3Position, m_v3Position);
    const f32 confidence = FuzzyRamp(d, g_vFarGoalieConfidenceDistance.x, g_vFarGoalieConfidenceDistance.y);
    // A long kick is lofted at any distance and the two goal kicks only beyond 8, while throws
    // stay flat. Only lofted passes raise the release event in this branch; the clearance below
    // raises it every time.
    const bool lofted =
        clip == GANIM_KICK_LONG || ((clip == GANIM_KICK_GOAL || clip == GANIM_RUN_KICK_GOAL) && d * d > kGdLoftedKickDistSq);
    if (lofted) {
      if (GoalieSaveData* data = GameEvents::Raise<GoalieSaveData>(GE_GOALIE_RELEASE)) data->pGoalie = this;
    }
    DoRegularPassing(mpPassTarget, lofted, confidence < kGdLeadPassConfidence);
    return;
  }

  // A clearance up the keeper's side of the pitch.
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  const eSpinType spin = tzRandomf(1.0f, &tzDefaultSeed) < 0.5f ? SPINTYPE_BACK : SPINTYPE_FORWARD;
  // One draw sets both speed and elevation, so they move together along their ranges: u = 0.5
  // gives the midpoint of each. Drawing them separately would allow pairings that the tweaks do
  // not describe, such as the least speed with the greatest angle.
  const f32 u = tzRandomf(1.0f, &tzDefaultSeed);
  const f32 speed = tweaks->fKickVelocityMin + u * (tweaks->fKickVelocityMax - tweaks->fKickVelocityMin);
  const f32 elevation = (tweaks->fKickAngleMin + u * (tweaks->fKickAngleMax - tweaks->fKickAngleMin)) * TZ_PI / 180.0f;
  const f32 across = cField::mfPenaltyBoxY + tzRandomf(1.0f, &tzDefaultSeed);
  const tzVector3 aim = GdVec(0.0f, m_v3Position.y > 0.0f ? across : -across, 0.0f);
  u16 heading = GdAngleOf(aim.x - m_v3Position.x, aim.y - m_v3Position.y);
  s32 off = GdApart(heading, m_aActualFacingDirection);
  // The limit about the facing comes first and the cone into the pitch has the last word. At x =
  // -40, facing 0x4000 with the aim along 0, the offset is held to -0x157C, giving 0x2A84; the
  // cone then lowers it to 0x2A10, slightly more than 30.2 degrees off the facing.
  if (off > kGdClearanceBearing) off = kGdClearanceBearing;
  if (off < -kGdClearanceBearing) off = -kGdClearanceBearing;
  heading = GdIntoPitch(static_cast<u16>(m_aActualFacingDirection + off), m_v3Position.x);
  const f32 ce = std::cos(elevation);
  tzVector3 velocity = GdVec(speed * ce * tzCos(heading), speed * ce * tzSin(heading), speed * std::sin(elevation));
  ReleaseBall();
  if (gbDumpEnabled && m_pTeam != nullptr && m_pTeam->GetOtherTeam() != nullptr &&
      m_pTeam->GetOtherTeam()->m_pNet != nullptr) {
    const tzVector3 net = m_pTeam->GetOtherTeam()->m_pNet->m_v3NetLocation;
    // The x offset points from the other net toward midfield whichever end it is at: a net at x =
    // 40 with the default offset gives a spot at 38. The y offset is added with the same sign at
    // both ends.
    const tzVector3 spot = GdVec(net.x + (net.x > 0.0f ? -gfDumpOffsetX : gfDumpOffsetX), net.y + gfDumpOffsetY, net.z);
    ball->ShootAtFast(velocity, spot, gfDumpTime);
  }
  ball->LaunchKick(velocity, spin);
  // These settings follow LaunchKick so that they stand whatever the launch does to them: a
  // clearance flies without the Magnus effect, cannot damage and is no chip shot.
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  ball->mbCanDamage = false;
  ball->mpDamageTarget = nullptr;
  ball->mbIsChipShot = false;
  if (body != nullptr) body->m_CanCollideWithBall = 0;
  m_tNoPickupTimer.SetSeconds(kGdClearanceKeeperNoPickup);
  ball->m_tNoPickupTimer.SetSeconds(kGdClearanceBallNoPickup);
  if (GoalieSaveData* data = GameEvents::Raise<GoalieSaveData>(GE_GOALIE_RELEASE)) data->pGoalie = this;
  // The impact effect belongs to a foot striking the ball, so a clearance let go from any other
  // clip emits none.
  if (kickClip) {
#if TZ_RELEASE
    EmitBallImpact(this, false);
#else
    EmitBallImpact(this);
#endif
  }
}

// ---- interceptions ----------------------------------------------------------------------------------

bool Goalie::CanInterceptPass() {
  cBall* ball = g_pBall;
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  if (ball == nullptr || ball->m_pPassTarget == nullptr || tweaks == nullptr) return false;
  // This is more than a query: it rewrites the save data, target point, time, blend and wait, even
  // when it ends in false. Clearing the save first keeps an old one from passing for a fresh
  // result.
  mpSaveData = nullptr;
  const f32 tolerance = tweaks->fInterceptSaveTolerance;

  // One attempt: the save that meets the point from the facing.
  auto attempt = [&](u16 facing) {
    const u32 types = IsInGoalieBox(mv3TargetPosition, kGdInterceptCatchMargin) ? GOALIESAVE_ANY : GOALIESAVE_ANY_NO_CATCH;
    // The contact point is expressed as if the keeper already had the facing under trial, not his
    // present one, because the save will be played from there. Height stays in world terms, and a
    // save whose blended position misses by more than the tolerance is thrown away.
    const tzVector3 local = GdToLocal(
        GdVec(mv3TargetPosition.x - m_v3Position.x, mv3TargetPosition.y - m_v3Position.y, 0.0f), facing);
    mv3LocalContactPosition = GdVec(local.x, local.y, mv3TargetPosition.z);
    mpSaveData = GoalieSave::FindBestSave(mBlendInfo, mv3LocalContactPosition, mfTimeTilSave, false, types, false);
    if (mpSaveData != nullptr) {
      const tzVector3& p = mBlendInfo.mv3BlendedSavePos;
      const f32 dx = p.x - mv3LocalContactPosition.x, dy = p.y - mv3LocalContactPosition.y,
                dz = p.z - mv3LocalContactPosition.z;
      if (std::sqrt(dx * dx + dy * dy + dz * dz) > tolerance) mpSaveData = nullptr;
    }
    return mpSaveData != nullptr;
  };

  u16 facing = 0;
  const tzVector3 v = ball->m_v3Velocity;
  // The first attempt is for a keeper nearer the ball than its receiver is. It looks for the ball
  // crossing a plane through a point just in front of him, square to its flight.
  if (GdGroundDist(m_v3Position, ball->m_v3Position) < GdGroundDist(ball->m_pPassTarget->m_v3Position, ball->m_v3Position)) {
    const f32 h = std::hypot(v.x, v.y);
    const tzVector3 n = h > 0.0f ? GdVec(-v.x / h, -v.y / h, 0.0f) : GdVec(0.0f, 0.0f, 0.0f);
    // The normal points back along the ball's path, so adding the margin moves the plane toward
    // the ball. For a ball moving along +x and a keeper at x = 5 the constant is -5 + 0.2 = -4.8,
    // which puts the plane at x = 4.8.
    const tzVector4 plane = {{{n.x, n.y, n.z, n.x * m_v3Position.x + n.y * m_v3Position.y + kGdInterceptPlaneAhead}}};
    FakeBallWorld::SetDebugGoalInfo(m_v3Position, plane, 0.0f);
    tzVector3 crossingVelocity = {};
    mfTimeTilSave = FakeBallWorld::GetPredictedPlaneIntersectTime(plane, mv3TargetPosition, crossingVelocity);
    facing = GdAngleOf(-v.x, -v.y);
    if (mfTimeTilSave > 0.0f) attempt(facing);
  }
  if (mpSaveData == nullptr) {
    // The second attempt meets the ball two physics ticks before the pass is due at its receiver.
    // Too little time left skips it, and the call then fails.
    mfTimeTilSave = ball->m_tPassTargetTimer.GetSeconds() - 2.0f * FixedUpdateClock::GetPhysicsUpdateTick();
    if (mfTimeTilSave > kGdInterceptMinTime) {
      tzVector3 velocity = {};
      FakeBallWorld::GetPredictedBallPosition(mfTimeTilSave, mv3TargetPosition, velocity);
      const f32 dx = mv3TargetPosition.x - m_v3Position.x, dy = mv3TargetPosition.y - m_v3Position.y;
      // Square to the line to the point, facing against the ball.
      f32 px = -dy, py = dx;
      // Of the two perpendiculars the one opposed to the ball's velocity is kept. For a point at
      // (3, 0) the first is (0, 3); a ball moving along +y gives a positive product, so it flips
      // to (0, -3).
      if (px * v.x + py * v.y > 0.0f) {
        px = -px;
        py = -py;
      }
      facing = GdAngleOf(px, py);
      attempt(facing);
    }
  }
  if (mpSaveData == nullptr) return false;

  // Lines the clip's contact up with the ball's arrival. With contact at 0.5 and the ball 0.8
  // away, the keeper waits 0.3. With the ball 0.3 away, the clip starts 0.2 in, but never past
  // takeoff: a takeoff at 0.15 caps the start there and contact comes 0.05 late.
  const f32 contact = mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_CONTACT];
  if (contact <= mfTimeTilSave) {
    mBlendInfo.mfStartTime = 0.0f;
    mfWaitTime = mfTimeTilSave - contact;
  } else {
    mfWaitTime = 0.0f;
    mBlendInfo.mfStartTime = std::fmin(contact - mfTimeTilSave, mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_TAKEOFF]);
  }
  m_aDesiredFacingDirection = facing;
  return true;
}

void Goalie::StartPassSave() {
  EnterGoalieAction(GOALIEACTION_SAVE);
  PlayBlendedAnims(mBlendInfo.mfStartTime, -1);
  // The releases above switch this collision off, so it must be on again for the save to touch the
  // ball. The deflection count is stored alongside as the value at the start of the save.
  if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollideWithBall = 1;
  muBallDeflectCount = g_pBall != nullptr ? g_pBall->m_bBallDeflectCount : 0;
  mnOffplayPending = GOALIE_OFFPLAY_NONE;
}

void Goalie::ActionPassIntercept(float dt) {
  cBall* ball = g_pBall;
  if (ball == nullptr || ball->m_pPassTarget == nullptr) {
    InitActionMove();
    return;
  }
  mfWaitTime -= dt;
  if (mnSubstate == kGdInterceptWaiting) {
    if (mfWaitTime <= kGdInterceptAtOnce) StartPassSave();
    return;
  }
  // Substates other than waiting and moving do nothing here beyond the countdown above and the
  // check that the pass still has a target.
  if (mnSubstate != kGdInterceptMoving) return;

  const f32 dx = mv3TargetPosition.x - m_v3Position.x, dy = mv3TargetPosition.y - m_v3Position.y;
  const u16 toPoint = GdAngleOf(dx, dy);
  const s32 clip = std::hypot(dx, dy) < kGdInterceptIdleDist ? GANIM_IDLE : ChooseRunClip(toPoint);
  u16 facing = toPoint;
  const u16 ballDir = GdAngleOf(ball->m_v3Velocity.x, ball->m_v3Velocity.y);
  if (GdAbs(GdApart(ballDir, toPoint)) > 0x4000 && clip != GANIM_IDLE &&
      (m_eAnimID == GANIM_IDLE || m_eAnimID == GANIM_RUN_BACKWARD))
    facing = static_cast<u16>(facing + 0x8000);

  // While there is time to spare and ground to cover, the keeper just runs and plans nothing new.
  // Once the wait is down to 0.25 or the point is within 1, the code below plans again from where
  // he now stands.
  if (mfWaitTime > kGdInterceptRunWait && clip != GANIM_IDLE) {
    KeepOrStartClip(clip);
    SetMoveFromAnim();
    m_fAnimAdjustEndTime = 0.0f;
    TurnStep(facing, dt, m_pTweaks->fRunningDirectionSeekSpeed, m_pTweaks->fRunningDirectionSeekFalloff);
    return;
  }
  // Success replaces mfWaitTime with a fresh value, so the test below uses the new plan and not
  // the old countdown. From the waiting substate on the plan is not recomputed; it is played when
  // its wait runs out.
  if (CanInterceptPass()) {
    if (mfWaitTime <= kGdInterceptAtOnce) {
      StartPassSave();
    } else {
      mnSubstate = kGdInterceptWaiting;
      KeepOrStartClip(GANIM_IDLE);
      SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                       m_pTweaks->fRunningDirectionSeekFalloff);
    }
    return;
  }
  if (ball->m_tPassTargetTimer.GetSeconds() < GoalieSave::mfCrouchDuration &&
      IsCloseToPlane(mv3TargetPosition, m_v3Position, kGdInterceptCrouchTolerance)) {
    InitActionPreCrouch();
    return;
  }
  InitActionMove();
  // Set after InitActionMove so that the high urgency stands whatever that call does with the
  // field.
  mUrgency = URGENCY_HIGH;
}

// ---- the ball carrier ---------------------------------------------------------------------------------

void Goalie::ActionPursueBallCarrier(float dt) {
  (void)dt;
  if (CheckForSTSAttack()) return;
  // Passing this range test guarantees a ball with an opposing field player as owner, which is why
  // both are used below without null checks.
  if (mnOffplayPending != GOALIE_OFFPLAY_NONE || !IsOpponentBallCarrierInRange(gfAttackCarrierDist)) {
    InitActionMove();
    return;
  }
  const cPlayer* carrier = g_pBall->GetOwner();
  const tzVector3 ballPos = g_pBall->m_v3Position;
  const tzVector3 D = GdVec(ballPos.x - m_v3Position.x, ballPos.y - m_v3Position.y, 0.0f);
  mv3LocalContactPosition = GdToLocal(GdVec(D.x, D.y, ballPos.z), m_aActualFacingDirection);

  tzVector3 target, F, B;
  u16 aFacing = 0;
  FindDesiredGoaliePosition(target, F, B, aFacing, &ballPos);
  const f32 r = mpLooseBallInfo != nullptr ? mpLooseBallInfo->mfPickupDistance : 0.0f;
  // The stand-off follows the ball's distance but is held between half the pickup distance and the
  // whole of it. With r = 2, a ball 5 away gives 2, one 1.5 away gives 1.5 and one 0.4 away gives
  // 1. Without loose-ball data r is 0 and the aim is B itself.
  f32 back = std::hypot(D.x, D.y);
  if (back < 0.5f * r) back = 0.5f * r;
  if (back > r) back = r;
  const f32 fl = std::hypot(F.x, F.y);
  const tzVector3 aim = fl > 0.0f ? GdVec(B.x - F.x / fl * back, B.y - F.y / fl * back, 0.0f) : B;
  const tzVector3 E = GdVec(aim.x - m_v3Position.x, aim.y - m_v3Position.y, 0.0f);
  // The way to the aim is used only while it lies within 90 degrees of the way to the ball;
  // otherwise the keeper heads straight for the ball, so he does not turn away from the carrier.
  const tzVector3 heading = E.x * D.x + E.y * D.y > 0.0f ? E : D;
  mDebugDesiredPos = GdVec(m_v3Position.x + heading.x, m_v3Position.y + heading.y, m_v3Position.z);
  m_aDesiredFacingDirection = GdAngleOf(heading.x, heading.y);

  if (mv3LocalContactPosition.x >= kGdBallBehind && mpLooseBallInfo != nullptr) {
    const tzVector3& pick = mpLooseBallInfo->mv3PickupPos;
    const tzVector3 carrierLocal =
        GdToLocal(GdVec(carrier->m_v3Position.x - m_v3Position.x, carrier->m_v3Position.y - m_v3Position.y, 0.0f),
                  m_aActualFacingDirection);
    // Any one of four tests is enough: the ball or the carrier close to the clip's pickup point in
    // the keeper's own frame, or either of them within the pickup distance in any direction.
    const bool near = std::hypot(mv3LocalContactPosition.x - pick.x, mv3LocalContactPosition.y - pick.y) < kGdPounceNearPickup ||
                      std::hypot(carrierLocal.x - pick.x, carrierLocal.y - pick.y) < kGdPounceNearPickup ||
                      std::hypot(D.x, D.y) < r || GdGroundDist(carrier->m_v3Position, m_v3Position) < r;
    if (near) {
      InitActionPursueBallPounce();
      return;
    }
  }
  const s32 clip =
      std::hypot(D.x, D.y) < kGdPursueIdleDist ? GANIM_IDLE : ChooseRunClip(m_aDesiredFacingDirection);
  KeepOrStartClip(clip);
  // Comes after the clip is chosen so that the speed goes to the controller then playing.
  if (m_pCurrentAnimController != nullptr) m_pCurrentAnimController->m_fPlaybackSpeedScale = kGdPursueRunSpeed;
  SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                   m_pTweaks->fRunningDirectionSeekFalloff);
}

// ---- contact with another player --------------------------------------------------------------------

void Goalie::CollideWithCharacterCallback(CollisionPlayerPlayerData* pData) {
  cPlayer::CollideWithCharacterCallback(pData);
  cPlayer* other = pData != nullptr ? pData->pPlayer2 : nullptr;
  if (other == nullptr || other == this) return;
  switch (mGoalieActionState) {
    case GOALIEACTION_MOVE:
    case GOALIEACTION_PURSUE_BALL_CARRIER:
    case GOALIEACTION_PURSUE_BALL_POUNCE:
      if (!IsOnSameTeam(other)) ExecutePounce(other, false);
      return;
    case GOALIEACTION_MOVE_WB: {
      if (!other->IsFielderType() || IsOnSameTeam(other)) return;
      cFielder* fielder = static_cast<cFielder*>(other);
      // A protect clip still running makes further contacts do nothing, so a player leaning on the
      // keeper does not restart the reaction on every callback.
      const bool protecting = (m_eAnimID == GANIM_PROTECT_F || m_eAnimID == GANIM_PROTECT_R ||
                               m_eAnimID == GANIM_PROTECT_L) &&
                              !IsGoalieAnimDone();
      if (fielder->IsFallenDown(0.0f) || protecting) return;
      const tzVector3 d = GdVec(other->m_v3Position.x - m_v3Position.x, other->m_v3Position.y - m_v3Position.y, 0.0f);
      fielder->InitActionHitReact(this, GdAngleOf(d.x, d.y), false);
      mnSubstate = GOALIEMOVE_SPECIAL;
      const tzVector3 local = GdToLocal(d, m_aActualFacingDirection);
      // The larger local component picks the clip, and the sign of x is not looked at: (-2, 1)
      // plays F even though the contact is behind. (0.5, 1) plays L and (0.5, -1) plays R.
      const s32 clip = std::fabs(local.x) > std::fabs(local.y) ? GANIM_PROTECT_F
                       : local.y > 0.0f                        ? GANIM_PROTECT_L
                                                               : GANIM_PROTECT_R;
      KeepOrStartClip(clip);
      SetMoveFromAnim();
      // The reaction is checked instead of assumed: the sound plays only if the fielder really
      // ended up in the hit reaction.
      if (fielder->m_eActionState == ACTION_HIT_REACT) PlayAttackReactionSounds(kGdContactVolume);
      return;
    }
    case GOALIEACTION_SAVE:
    case GOALIEACTION_LOOSEBALL_SETUP:
    case GOALIEACTION_LOOSEBALL_CATCH:
    case GOALIEACTION_LOOSEBALL_PICKUP:
    case GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING:
    case GOALIEACTION_LOOSEBALL_PURSUE_ROLLING:
      if (!IsOnSameTeam(other)) TacklePlayer(other);
      return;
    case GOALIEACTION_STS_ATTACK: {
      // During this attack only the opponent who holds the ball and is still in the shoot-to-score
      // move gets hit; contact with anyone else on the way is ignored.
      cFielder* owner = GdOpposingCarrier(this);
      if (owner != nullptr && owner->m_eActionState == ACTION_SHOOT_TO_SCORE && other == owner) {
        PlayAttackReactionSounds(kGdContactVolume);
        WhackSTSPlayer(owner);
      }
      return;
    }
    default: return;
  }
}
