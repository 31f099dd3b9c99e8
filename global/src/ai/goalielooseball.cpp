// The goalkeeper and a loose ball (nobody holds it, nobody is being passed
// it): whether it is the keeper's business, the plan to get it (a save against
// a ball rolling in, a pickup of a low ball, a run and kick in front of the
// box, a run to where a bouncing ball comes down, a run after a rolling
// ball), the catch and the pickup that draw it into the hands, and the snap
// out of the air.  Also the loose-ball clip tables measured once from the
// clips, the pounce on a carrier in the box and the crouch for a shot.
#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/net.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/team.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// ---- the clip tables ----------------------------------------------------------------------------

const s32 gLooseBallAnims[GOALIE_NUM_LOOSEBALL_ANIMS] = {
    GANIM_CATCH_LO,        GANIM_PICKUP,           GANIM_PICKUP_FOOT,     GANIM_PICKUP_BACK,
    GANIM_DIVE_PICKUP_L90, GANIM_DIVE_PICKUP_L180, GANIM_DIVE_PICKUP_R90, GANIM_DIVE_PICKUP_R180};
// The planner takes entry 1 for a ball in front of the box. The order must match
// LooseBallAnims::mLooseBallKickInfo, which Init fills index by index from this table.
const s32 gLooseBallKickAnims[2] = {GANIM_KICK_GOAL, GANIM_RUN_KICK_GOAL};
const s32 gSwatSTSAnim[2] = {GANIM_SWAT_BALL_R, GANIM_SWAT_BALL_L};

// A ball must be faster than this for InitActionLooseBallSetup to plan a save. At this speed or
// below, the ball goes on to the low-ball or bouncing-ball plan, even when it is heading for the
// goal.
f32 gfLooseBallSaveSpeed = 10.0f;

namespace {
// Storage behind LooseBallAnims::mpLooseBallInfo. The records live as long as the program, so the
// pointers keepers hold into them in mpLooseBallInfo stay valid.
LooseBallInfo gPickupRecords[GOALIE_NUM_LOOSEBALL_ANIMS];
}  // namespace

// Null until Init has measured every table. Both Init's run-once test and the planner's "no clips"
// branch rely on that.
LooseBallInfo* LooseBallAnims::mpLooseBallInfo = nullptr;
u32 LooseBallAnims::muNumLooseBallAnims = 0;
LooseBallInfo LooseBallAnims::mLooseBallKickInfo[2];
LooseBallInfo LooseBallAnims::mTrapBallInfo;
LooseBallInfo LooseBallAnims::mAttackSTSInfo;
LooseBallInfo LooseBallAnims::mSwatSTSInfo[2];

namespace {

// ---- constants ----------------------------------------------------------------------------------

constexpr f32 kLbRadiansToAngle = 10430.378f;
// A ball enters the widened box soon enough within this, moving at least
// this fast toward it.
constexpr f32 kLbEnterBoxTime = 0.3f;
constexpr f32 kLbEnterBoxSpeed = 1.0f;
// A ball this slow (squared) is not going anywhere.
constexpr f32 kLbStillSpeedSq = 0.01f;
// A loose-ball shot's crouch tolerance.
constexpr f32 kLbShotPlaneTolerance = 1.5f;
// The goal type of a loose ball, and the one that is kept.
constexpr u32 kLbLooseBallGoalType = 4;
constexpr u32 kLbKeptGoalType = 6;
// The save against a loose ball: in front of the keeper by this, its plane
// this far ahead, crossing within this time, catches only this far inside
// the box's sides.
constexpr f32 kLbSaveInFront = 1.5f;
constexpr f32 kLbLooseSavePlaneAhead = 0.2f;
constexpr f32 kLbSaveWithin = 2.0f;
constexpr f32 kLbNoCatchSideBand = 1.0f;
// A low ball: slower up or down and lower than these.
constexpr f32 kLbLowBallVz = 2.5f;
constexpr f32 kLbLowBallZ = 0.5f;
// The pickup: the record's reach margin (squared), the reach's slack, the
// goal mouth's band, the look further on.
constexpr f32 kLbReachMarginSq = 0.2f;
constexpr f32 kLbReachSlack = 0.4f;
constexpr f32 kLbMouthBand = 1.0f;
constexpr f32 kLbLookFurther = 0.1f;
// A bouncing ball: the keeper's share of its running speed, the reach that
// counts as there, the search's horizon and the height it comes down to.
constexpr f32 kLbBounceRunShare = 0.85f;
// The quadratic for a bouncing ball depends on this value in two places, once squared in c and
// once folded into the linear term b. See the note there before changing it.
constexpr f32 kLbBounceReach = 0.5f;
constexpr f32 kLbBounceHorizon = 5.0f;
constexpr f32 kLbBounceHeight = 3.0f;
constexpr f32 kLbBounceReplanTime = 0.1f;
constexpr f32 kLbBounceMoved = 1.0f;
constexpr f32 kLbCatchAhead = 0.2f;
constexpr f32 kLbCatchContactSlack = 0.01f;
constexpr f32 kLbCatchClipEnd = 0.95f;
constexpr f32 kLbHandReach = 1.0f;
// Running at a point: idle within this of it.
constexpr f32 kLbRunIdleDist = 1.0f;
// The hand-in: its time, a ball faster than this is slowed (to half at the
// start, to 0.3 while it is drawn in).
constexpr f32 kLbHandInTime = 0.1f;
// Used at both slowing steps. A ball arriving at 20 is cut to 10 by InitiatePickup, and the first
// draw-in step cuts it to 3. That is under the limit, so later steps leave its speed alone.
constexpr f32 kLbFastBall = 8.0f;
constexpr f32 kLbHandInSlow = 0.5f;
constexpr f32 kLbDrawInSlow = 0.3f;
constexpr f32 kLbCatchVolume = 0.4f;
// The pickup clip ends past this; a kick's contact takes a ball this near
// the ball joint or the keeper; tracking stops at this ratio.
constexpr f32 kLbPickupClipEnd = 0.9f;
constexpr f32 kLbKickBallReach = 1.0f;
constexpr f32 kLbKickKeeperReach = 1.5f;
constexpr f32 kLbTrackDone = 0.99f;
constexpr f32 kLbKickTurnFalloff = 2000.0f;
// The pounce: a hand this near the ball takes it, the bodies' reach over
// their radii, the clip's end.
constexpr f32 kLbPounceHandReach = 0.4f;
constexpr f32 kLbPounceBodyReach = 0.5f;
constexpr f32 kLbPounceClipEnd = 0.95f;
constexpr f32 kLbPounceVolume = 0.4f;

// ---- helpers ------------------------------------------------------------------------------------

tzVector3 LbVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
f32 LbGroundDist(const tzVector3& a, const tzVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
f32 LbDist(const tzVector3& a, const tzVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
f32 LbLength(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Angles are 16-bit with 65536 to the full turn, hence the factor 65536 / (2 pi). The cast goes
// through s32 because a negative float has no defined conversion to an unsigned type. The u16 cast
// then wraps it, so -90 degrees becomes about -16384 and ends near 0xC000.
u16 LbAngleOf(f32 x, f32 y) { return static_cast<u16>(static_cast<s32>(std::atan2(y, x) * kLbRadiansToAngle)); }
// Turns a world offset into the frame of someone facing a: x is forward, y is to the left, and z
// is untouched. Facing 0x4000 (a quarter turn), the offset (0, 2) gives x = 2 and y = 0, so it
// lies straight ahead.
tzVector3 LbToLocal(const tzVector3& d, u16 a) {
  const f32 c = tzCos(a), s = tzSin(a);
  return LbVec(c * d.x + s * d.y, c * d.y - s * d.x, d.z);
}
bool LbRunning(const Timer& t) { return t.m_uPackedTime != 0; }
// Eases in and out: 0.25 gives 0.156, 0.5 gives 0.5, and 1 gives 1. The input is not clamped, so
// callers must pass a value between 0 and 1.
f32 LbSmoothStep(f32 r) { return r * r * (3.0f - 2.0f * r); }

void LbCatchEffect(Goalie* g) {
#if TZ_RELEASE
  EmitGoalieCatch(g, "goalie_catch", false);
#else
  EmitGoalieCatch(g, "goalie_catch");
#endif
}

// The ball at its velocity scaled, its spin kept.
void LbScaleBallVelocity(cBall* ball, f32 k) {
  // The spin is read first and handed back through SetVelocity, so that slowing the ball does not
  // lose its rotation. Without a physics ball the spin passed is zero.
  tzVector3 spin = {};
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->GetAngularVelocity(spin);
  const tzVector3 v = LbVec(ball->m_v3Velocity.x * k, ball->m_v3Velocity.y * k, ball->m_v3Velocity.z * k);
  ball->SetVelocity(v, SPINTYPE_PARAMETER, &spin);
}

// The earliest positive root of a t^2 + b t + c = 0 (linear when a is 0).
bool LbEarliestRoot(f32 a, f32 b, f32 c, f32& t) {
  if (a == 0.0f) {
    if (b == 0.0f) return false;
    t = -c / b;
    return t > 0.0f;
  }
  const f32 disc = b * b - 4.0f * a * c;
  if (disc < 0.0f) return false;
  const f32 root = std::sqrt(disc);
  f32 t1 = (-b - root) / (2.0f * a), t2 = (-b + root) / (2.0f * a);
  // A negative a reverses the order of the two roots. For -t^2 + t + 6 = 0 the formula gives t1 =
  // 3 and t2 = -2; after the swap the test below skips -2 and returns 3.
  if (t1 > t2) {
    const f32 x = t1;
    t1 = t2;
    t2 = x;
  }
  if (t1 > 0.0f) {
    t = t1;
    return true;
  }
  if (t2 > 0.0f) {
    t = t2;
    return true;
  }
  return false;
}

#if !TZ_RELEASE
// In release builds the condition is not evaluated at all, so it must have no side effects. Code
// after a check still has to handle the failing case itself.
#define LOOSE_CHECK(condition, message)                                  \
  do {                                                                   \
    if (!(condition)) tzAssertFail(message, __FILE__, __LINE__, true); \
  } while (0)
#define LOOSE_TRACE(...)                      \
  do {                                        \
    if (gbSaveDebug) tzPrintf(__VA_ARGS__);   \
  } while (0)
#else
#define LOOSE_CHECK(condition, message) ((void)0)
#define LOOSE_TRACE(...) ((void)0)
#endif

// One record measured from the keeper's clip.
void LbMeasure(cPlayer* keeper, LooseBallInfo& record, s32 clip, eLooseBallAnimType type) {
  // The reset matters because a clip without a contact trigger would otherwise keep values from an
  // earlier measurement.
  record = LooseBallInfo{};
  record.mnAnimID = clip;
  record.mAnimType = type;
  // This must run before the joint is sampled: the callback writes mfPickupTime, and the sample
  // below is taken at that moment of the clip. Distance and angle are then derived from the
  // sampled position.
  GetAnimTriggerInfo(keeper, clip, &LooseBallAnims::LooseBallCallback, &record);
  tzVector3 p = {};
  keeper->GetJointPositionFuture(p, clip, keeper->m_nBallJointIndex, record.mfPickupTime, true, true, false);
  record.mv3PickupPos = p;
  record.mfPickupDistance = std::hypot(p.x, p.y);
  record.maPickupAngle = LbAngleOf(p.x, p.y);
}

}  // namespace

// Stores the contact trigger's phase and the clip's seconds. Users multiply the two to get the
// seconds from the clip's start to contact: phase 0.4 in a 1.5 second clip is 0.6 seconds. Should
// a clip carry several contact triggers, the last one reported wins.
bool LooseBallAnims::LooseBallCallback(f32 fPhase, f32 fSeconds, u32 uHash, u32, void* pRecord) {
  if (uHash == GOALIE_CONTACT_TRIGGER) {
    LooseBallInfo* record = static_cast<LooseBallInfo*>(pRecord);
    record->mfPickupTime = fPhase;
    record->mfAnimDuration = fSeconds;
  }
  return true;
}

void LooseBallAnims::Init(cPlayer* pGoalie) {
  // The tables are shared by all keepers and measured once, from the first keeper that has an
  // animation inventory. A call that returns here for want of a keeper or inventory leaves the
  // pointer null, so a later call can still measure.
  if (mpLooseBallInfo != nullptr || pGoalie == nullptr || pGoalie->m_pAnimInventory == nullptr) return;
  for (u32 i = 0; i < GOALIE_NUM_LOOSEBALL_ANIMS; ++i)
    LbMeasure(pGoalie, gPickupRecords[i], gLooseBallAnims[i], LOOSEBALL_ANIM_PICKUP);
  for (int i = 0; i < 2; ++i) LbMeasure(pGoalie, mLooseBallKickInfo[i], gLooseBallKickAnims[i], LOOSEBALL_ANIM_KICK);
  LbMeasure(pGoalie, mTrapBallInfo, GANIM_TRAP_ATTACK, LOOSEBALL_ANIM_TRAP);
  LbMeasure(pGoalie, mAttackSTSInfo, GANIM_S2S_ATTACK_HIGH, LOOSEBALL_ANIM_ATTACK);
  for (int i = 0; i < 2; ++i) LbMeasure(pGoalie, mSwatSTSInfo[i], gSwatSTSAnim[i], LOOSEBALL_ANIM_SWAT);
  // Published last, after all the tables are filled, because a non-null pointer is what marks them
  // as ready.
  mpLooseBallInfo = gPickupRecords;
  muNumLooseBallAnims = GOALIE_NUM_LOOSEBALL_ANIMS;
}

// ---- tests --------------------------------------------------------------------------------------

bool Goalie::IsLooseBallClose(f32 fMargin) {
  const cBall* ball = g_pBall;
  if (gbNoLooseBall || ball == nullptr || ball->GetOwner() != nullptr || ball->m_pPassTarget != nullptr) return false;
  const cNet* net = m_pTeam != nullptr ? m_pTeam->m_pNet : nullptr;
  const f32 d = net != nullptr ? net->m_fDirection : (m_v3Position.x > 0.0f ? 1.0f : -1.0f);
  const tzVector3& P = ball->m_v3Position;
  const tzVector3& V = ball->m_v3Velocity;
  // d is the sign of the keeper's goal along x, so this rejects a ball in the other half. The
  // tests below can then work with absolute x and with speed toward the goal.
  if ((P.x > 0.0f) != (d > 0.0f)) return false;
  if (IsInGoalieBox(P, fMargin)) return true;
  const f32 boxX = cField::mfPenaltyBoxX - fMargin, boxY = cField::mfPenaltyBoxY + fMargin;
  // Clamped at zero, so that a margin larger than the box's x edge reaches the halfway line and no
  // further.
  const f32 X = boxX > 0.0f ? boxX : 0.0f, Y = boxY > 0.0f ? boxY : 0.0f;
  if (std::fabs(P.x) < X) {
    const f32 toward = V.x * d;
    if (toward < kLbEnterBoxSpeed) return false;
    // Time for the ball to cross the box's front edge. With the edge at 40, the ball at 38 and a
    // speed of 10 toward goal, t is 0.2, which is within 0.3. The ball's y at that moment must
    // then lie between the box's sides.
    const f32 t = (X - std::fabs(P.x)) / toward;
    if (t > kLbEnterBoxTime) return false;
    if (std::fabs(P.y + t * V.y) < Y) return true;
  }
  if (std::fabs(P.y) > Y) {
    // The same test for a ball outside the sides: the speed toward the centre line gives the
    // crossing time, and its x at that time must be deep enough to be in the box.
    const f32 toward = P.y > 0.0f ? -V.y : V.y;
    if (toward < kLbEnterBoxSpeed) return false;
    const f32 t = (std::fabs(P.y) - Y) / toward;
    if (t > kLbEnterBoxTime) return false;
    return (P.x + t * V.x) * d > X;
  }
  return false;
}

bool Goalie::IsLooseBallTowardNet() {
  const cBall* ball = g_pBall;
  const cNet* net = m_pTeam != nullptr ? m_pTeam->m_pNet : nullptr;
  if (ball == nullptr || net == nullptr || ball->GetOwner() != nullptr) return false;
  const tzVector3& P = ball->m_v3Position;
  const tzVector3& V = ball->m_v3Velocity;
  if (V.x * V.x + V.y * V.y + V.z * V.z < kLbStillSpeedSq) return false;
  const f32 d = net->m_fDirection;
  const f32 px = net->m_v3NetLocation.x - cNet::m_fNetPostRadius * d + cNet::m_fNetPostOffsetFromGoalLine * d;
  const f32 half = 0.5f * cNet::GetNetWidth();
  const tzVector3 lower = LbVec(px, net->m_v3NetLocation.y - half, 0.0f);
  const tzVector3 upper = LbVec(px, net->m_v3NetLocation.y + half, 0.0f);
  const tzVector3 ahead = LbVec(P.x + V.x, P.y + V.y, 0.0f);
  // The side test below treats the path as an endless line, so it would also accept a ball rolling
  // straight away from goal. Requiring the ball to be nearer a post after one second of travel
  // rules that out.
  if (!(LbGroundDist(ahead, lower) < LbGroundDist(P, lower))) return false;
  // Cross products of the velocity with the directions to the two posts. Opposite signs mean that
  // the posts lie on different sides of the path, so the path passes between them. With posts at
  // (50, -3) and (50, 3) and a ball at (40, 0) moving (10, 0), they are -30 and 30.
  const f32 c1 = V.x * (lower.y - P.y) - V.y * (lower.x - P.x);
  const f32 c2 = V.x * (upper.y - P.y) - V.y * (upper.x - P.x);
  return (c1 > 0.0f) != (c2 > 0.0f);
}

// Finds the opponent nearest the ball among those in a loose-ball shot and keeps him in mpShooter,
// which ActionPreCrouch reads to decide how long to stay crouched. True means the crouch was asked
// for and the caller must stop planning. False can still leave mpShooter set and the urgency
// raised.
bool Goalie::CheckForLooseBallShotInProgress() {
  const cBall* ball = g_pBall;
  const cNet* net = m_pTeam != nullptr ? m_pTeam->m_pNet : nullptr;
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  if (ball == nullptr || net == nullptr || tweaks == nullptr || ball->GetOwner() != nullptr) return false;
  if (LbGroundDist(ball->m_v3Position, net->m_v3NetLocation) > tweaks->fLooseBallShotDistance) return false;
  mpShooter = nullptr;
  const cTeam* other = m_pTeam->GetOtherTeam();
  f32 best = 0.0f;
  for (int i = 0; other != nullptr && i < g_nNumFieldersPerTeam; ++i) {
    cPlayer* p = other->m_pPlayers[i];
    if (p == nullptr || !p->IsFielderType()) continue;
    cFielder* f = static_cast<cFielder*>(p);
    if (f->m_eActionState != ACTION_LOOSE_BALL_SHOT) continue;
    const f32 dist = LbGroundDist(f->m_v3Position, ball->m_v3Position);
    if (mpShooter == nullptr || dist < best) {
      mpShooter = f;
      best = dist;
    }
  }
  if (mpShooter == nullptr) return false;
  // Only a shooter who is nearer the ball than the keeper matters. If the keeper is at least as
  // near, normal planning goes on and he may get there first.
  if (LbGroundDist(m_v3Position, ball->m_v3Position) > best) {
    // The crouch is taken only when the keeper is already close to his target position. Otherwise
    // he keeps moving to it with high urgency.
    if (IsCloseToPlane(mv3TargetPosition, m_v3Position, kLbShotPlaneTolerance)) {
      InitActionPreCrouch();
      return true;
    }
    mUrgency = URGENCY_HIGH;
  }
  return false;
}

// ---- the ball's flight and the catch --------------------------------------------------------------

void Goalie::EndBallFlight() {
  if (g_pBall != nullptr) g_pBall->ClearShotInProgress();
}

void Goalie::GoalieCatchBall(bool bEffect) {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  PlayCatchSound(kLbCatchVolume);
  // Taken only if nobody owns the ball and the keeper holds none, so a catch never pulls the ball
  // from another player. The sound plays and the flight ends either way.
  if (ball->GetOwner() == nullptr && GetBall() == nullptr) PickupBall(ball);
  EndBallFlight();
  if (bEffect) LbCatchEffect(this);
}

void Goalie::BackToPositioning() {
  if (GetBall() != nullptr)
    InitActionMoveWB();
  else
    InitActionMove();
}

// Sets facing, clip and movement but enters no action, so the caller decides which state the
// keeper runs in. Within kLbRunIdleDist he idles, which avoids running on the spot at the target.
void Goalie::RunAt(const tzVector3& v3Point) {
  const f32 dx = v3Point.x - m_v3Position.x, dy = v3Point.y - m_v3Position.y;
  m_aDesiredFacingDirection = LbAngleOf(dx, dy);
  KeepOrStartClip(std::hypot(dx, dy) < kLbRunIdleDist ? GANIM_IDLE : ChooseRunClip(m_aDesiredFacingDirection));
  SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                   m_pTweaks->fRunningDirectionSeekFalloff);
}

// ---- planning -----------------------------------------------------------------------------------

void Goalie::InitActionLooseBallSetup() {
  pCurGoalie = this;
  cBall* ball = g_pBall;
  if (ball == nullptr || m_pTweaks == nullptr) return;
  if (CheckForLooseBallShotInProgress()) return;
  if (!IsLooseBallClose(LooseBallChaseDistance())) {
    BackToPositioning();
    return;
  }
  // A ball already marked with the kept type stays so; any other mark is overwritten with the
  // loose-ball type.
  if (ball->m_uGoalType != kLbKeptGoalType) ball->m_uGoalType = kLbLooseBallGoalType;
  // InitiatePickup switches this collision off for the hand-in. Planning afresh switches it back
  // on, so that the keeper's body can stop the ball again.
  if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollideWithBall = 1;
  mbDoHeadTrack = true;
  const tzVector3 P = ball->m_v3Position;
  const tzVector3 V = ball->m_v3Velocity;
  // Remembered so that ActionLooseBallPursueBouncing can notice a deflection: once the ball's own
  // count differs, the predicted path is out of date.
  muBallChangeCount = ball->m_bBallPathChangeCount;
  const f32 L = cField::mv3FieldPosition.x;
  // Guards the later calls to InitActionMove, so that a keeper who is already positioning is not
  // restarted each time the planner decides to wait.
  const bool positioning = mGoalieActionState == GOALIEACTION_MOVE;

  // A ball rolling at the goal is saved.
  if (LbLength(V) > gfLooseBallSaveSpeed && IsLooseBallTowardNet() &&
      std::fabs(P.x) < std::fabs(m_v3Position.x) - kLbSaveInFront) {
    SetDesiredSaveFacing(P);
    const u16 a = m_aDesiredFacingDirection;
    const tzVector3 n = LbVec(tzCos(a), tzSin(a), 0.0f);
    // The first three parts are the plane's normal, along the keeper's facing. The fourth is its
    // distance from the origin, which puts the plane kLbLooseSavePlaneAhead in front of the
    // keeper.
    const tzVector4 plane = {{{n.x, n.y, n.z, n.x * m_v3Position.x + n.y * m_v3Position.y + kLbLooseSavePlaneAhead}}};
    FakeBallWorld::SetDebugGoalInfo(m_v3Position, plane, 0.0f);
    tzVector3 point = {}, velocity = {};
    f32 t = FakeBallWorld::GetPredictedPlaneIntersectTime(plane, point, velocity);
    // A crossing behind the goal line cannot be saved. Setting t negative also fails the test
    // below, so the ball falls through to the other plans.
    if (std::fabs(point.x) > L) {
      t = -1.0f;
      LOOSE_TRACE("Save point outside bounds\n");
    } else if (t > 0.0f) {
      LOOSE_TRACE("time to plane: %f\n", static_cast<double>(t));
      mv3TargetPosition = point;
      // The target is kept twice: in the world for moving, and relative to the keeper for choosing
      // a save. The height is put back separately because the rotation was given a flat offset.
      const tzVector3 local = LbToLocal(LbVec(point.x - m_v3Position.x, point.y - m_v3Position.y, 0.0f), a);
      mv3LocalContactPosition = LbVec(local.x, local.y, point.z);
      mv3LocalContactVelocity = LbToLocal(velocity, a);
    } else {
      LOOSE_TRACE("No plane intercept found - ignore\n");
    }
    if (t > 0.0f && t < kLbSaveWithin) {
      // Near the box's sides a catch is ruled out, since holding the ball there could carry it out
      // of the box; the save type then allows the other saves only.
      muSaveType = std::fabs(point.y) > cField::mfPenaltyBoxY - kLbNoCatchSideBand ? GOALIESAVE_ANY_NO_CATCH : GOALIESAVE_ANY;
      InitActionSaveSetup(true);
      return;
    }
  }

  if (std::fabs(V.z) < kLbLowBallVz && P.z < kLbLowBallZ) {
    // Halfway between the box's front edge and the goal line: with the edge at 40 and the line at
    // 50 this is 45. A ball outside the box but deeper than that, beside the box, is treated as a
    // pickup and not as a run and kick.
    const f32 X1 = cField::mfPenaltyBoxX + 0.5f * (L - cField::mfPenaltyBoxX);
    tzVector3 predicted = {}, velocity = {};
    if (!IsLooseBallClose(0.0f) && std::fabs(P.x) < X1) {
      // In front of the box: the nearer of keeper and opponent goes for it.
      const cPlayer* opponent = GetClosestOpponentFielder(&P);
      if (opponent != nullptr && LbGroundDist(m_v3Position, P) > LbGroundDist(opponent->m_v3Position, P)) {
        if (!positioning) InitActionMove();
        return;
      }
      mpLooseBallInfo = &LooseBallAnims::mLooseBallKickInfo[1];
    } else if (LooseBallAnims::mpLooseBallInfo != nullptr) {
      const LooseBallInfo* table = LooseBallAnims::mpLooseBallInfo;
      // One prediction, using the first record's contact time, serves to compare all the clips.
      // The chosen clip's own time is used further down for the real target.
      FakeBallWorld::GetPredictedBallPosition(table[0].mfPickupTime * table[0].mfAnimDuration, predicted, velocity);
      const tzVector3 local =
          LbToLocal(LbVec(predicted.x - m_v3Position.x, predicted.y - m_v3Position.y, 0.0f), m_aActualFacingDirection);
      // Squared distance plus a margin, so clips that reach well past the ball are dropped. For a
      // ball 1.0 away the limit is 1.2, which allows a reach of up to about 1.09. Among the rest,
      // the clip whose hands end nearest the ball wins.
      const f32 a = local.x * local.x + local.y * local.y + kLbReachMarginSq;
      const LooseBallInfo* best = nullptr;
      f32 bestDist = 0.0f;
      for (u32 i = 0; i < LooseBallAnims::muNumLooseBallAnims; ++i) {
        const LooseBallInfo& r = table[i];
        if (!(r.mfPickupDistance * r.mfPickupDistance < a)) continue;
        const f32 d = std::hypot(r.mv3PickupPos.x - local.x, r.mv3PickupPos.y - local.y);
        if (best == nullptr || d < bestDist) {
          best = &r;
          bestDist = d;
        }
      }
      // With the ball almost at the keeper's feet every clip can be dropped as too long. The first
      // record then stands in, so the pointer is not null below.
      mpLooseBallInfo = best != nullptr ? best : &table[0];
    } else {
      // No clips measured: a keeper without clips cannot pick up.
      if (!positioning) InitActionMove();
      return;
    }
    const f32 contact = mpLooseBallInfo->mfPickupTime * mpLooseBallInfo->mfAnimDuration;
    FakeBallWorld::GetPredictedBallPosition(contact, mv3TargetPosition, velocity);
    const f32 D = LbGroundDist(mv3TargetPosition, m_v3Position);
    // Within this band of the goal mouth the pickup starts even if the ball is out of reach,
    // because waiting or running would cost a goal.
    const bool atMouth = std::fabs(mv3TargetPosition.x) > L - kLbMouthBand &&
                         std::fabs(mv3TargetPosition.y) < 0.5f * cNet::GetNetWidth() + kLbMouthBand;
    if (D <= mpLooseBallInfo->mfPickupDistance + kLbReachSlack || atMouth) {
      InitActionLooseBallPickup(D, false);
      return;
    }
    // Compares the ball a little later. If it is getting further away, or is slower than the
    // keeper runs, he chases it. Otherwise it is coming to him faster than he could run, and he
    // holds his position.
    FakeBallWorld::GetPredictedBallPosition(contact + kLbLookFurther, predicted, velocity);
    if (LbGroundDist(predicted, m_v3Position) > D || LbLength(velocity) < m_pTweaks->fRunningSpeed)
      InitActionLooseBallPursueRolling();
    else if (!positioning)
      InitActionMove();
    return;
  }

  // A high or bouncing ball: where a keeper running at it reaches it.
  const f32 s = kLbBounceRunShare * m_pTweaks->fRunningSpeed;
  const f32 dx = P.x - m_v3Position.x, dy = P.y - m_v3Position.y;
  f32 t = 0.0f;
  bool reached = true;
  if (std::hypot(dx, dy) > kLbBounceReach) {
    // Solves for the time when the ball's ground distance equals s * t + kLbBounceReach, what the
    // keeper can run plus his reach. Squaring both sides gives a, b and c. The lone s in b is 2 *
    // s * kLbBounceReach, which equals s only because the reach is 0.5.
    const f32 a = V.x * V.x + V.y * V.y - s * s;
    const f32 b = 2.0f * (V.x * dx + V.y * dy) - s;
    const f32 c = dx * dx + dy * dy - kLbBounceReach * kLbBounceReach;
    reached = LbEarliestRoot(a, b, c, t);
  }
  if (reached && t < kLbBounceHorizon) {
    tzVector3 point = {}, velocity = {};
    // Asks for the moment, from t on, at which the ball is down to kLbBounceHeight. A negative
    // answer means no such moment was found, and the keeper simply runs at the ball. A point
    // outside the box is left alone, since he could not handle the ball there.
    const f32 down = FakeBallWorld::GetPredictedHeightLimitTime(kLbBounceHeight, t, point, velocity, false);
    if (down >= 0.0f) {
      if (IsInGoalieBox(point, 0.0f))
        InitActionLooseBallPursueBouncing(point, down);
      else if (!positioning)
        InitActionMove();
      return;
    }
  }
  RunAt(P);
}

// ---- pursuits -----------------------------------------------------------------------------------

void Goalie::InitActionLooseBallPursueRolling() {
  EnterGoalieAction(GOALIEACTION_LOOSEBALL_PURSUE_ROLLING);
  RunAt(mv3TargetPosition);
}

// Plans again from scratch or gives the ball up. It also serves as the rolling pursuit's step, so
// that pursuit follows a fresh prediction on each step and keeps no target of its own.
void Goalie::ActionLooseBallSetup(float) {
  const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  if (mnOffplayPending == GOALIE_OFFPLAY_NONE && IsLooseBallClose(LooseBallChaseDistance()) &&
      (owner == nullptr || owner == this))
    InitActionLooseBallSetup();
  else
    BackToPositioning();
}

void Goalie::ActionLooseBallPursueRolling(float dt) { ActionLooseBallSetup(dt); }

void Goalie::InitActionLooseBallPursueBouncing(const tzVector3& v3Point, f32 fTime) {
  EnterGoalieAction(GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING);
  mv3TargetPosition = v3Point;
  mfTargetTime = fTime;
  // Compared with a squared distance in ActionLooseBallPursueBouncing, so a different radius has
  // to be stored squared. At 1.0 the two are the same.
  mfTargetDist = 1.0f;
  RunAt(v3Point);
}

void Goalie::ActionLooseBallPursueBouncing(float dt) {
  cBall* ball = g_pBall;
  if (ball == nullptr || PassToOpponentInBox() || mnOffplayPending != GOALIE_OFFPLAY_NONE || !IsLooseBallClose(0.0f) ||
      ball->GetOwner() != nullptr) {
    BackToPositioning();
    return;
  }
  mfTargetTime -= dt;
  // Too little time left means the arrival can no longer be met as planned, and a changed path
  // means the point is wrong. Both go back to the planner before the old prediction is used again.
  if (ball->m_bBallPathChangeCount != muBallChangeCount || mfTargetTime < kLbBounceReplanTime) {
    InitActionLooseBallSetup();
    return;
  }
  tzVector3 p = {}, velocity = {};
  FakeBallWorld::GetPredictedBallPosition(mfTargetTime, p, velocity);
  const f32 dx = p.x - m_v3Position.x, dy = p.y - m_v3Position.y;
  if (dx * dx + dy * dy < mfTargetDist) {
    KeepOrStartClip(GANIM_IDLE);
    SetMoveFromAnim();
    const tzVector3 local = LbToLocal(LbVec(dx, dy, 0.0f), m_aActualFacingDirection);
    // The forward part is a fixed kLbCatchAhead and not the measured offset, since the keeper
    // stands still and takes the ball just in front of him. The sideways part and the height come
    // from the prediction.
    mv3LocalContactPosition = LbVec(kLbCatchAhead, local.y, p.z);
    EnterGoalieAction(GOALIEACTION_LOOSEBALL_CATCH);
    mpSaveData = GoalieSave::FindBestSave(mBlendInfo, mv3LocalContactPosition, mfTargetTime, false,
                                          GOALIESAVE_STAND_CATCH, true);
    mpLooseBallInfo = nullptr;
    // The catch state is already entered by now, so without a matching save the planner must
    // choose another action. Staying would leave ActionLooseBallCatch with nothing to play.
    if (mpSaveData == nullptr) InitActionLooseBallSetup();
    return;
  }
  m_aDesiredFacingDirection = LbAngleOf(dx, dy);
  // The predicted point has drifted from the one this run was planned for, so it may no longer be
  // in the box; the planner checks that again.
  if (LbGroundDist(p, mv3TargetPosition) > kLbBounceMoved) {
    InitActionLooseBallSetup();
    return;
  }
  if (m_eAnimID != GANIM_RUN_FORWARD) StartGoalieAnim(GANIM_RUN_FORWARD);
  SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                   m_pTweaks->fRunningDirectionSeekFalloff);
}

// ---- the catch ----------------------------------------------------------------------------------

void Goalie::ActionLooseBallCatch(float dt) {
  mfTargetTime -= dt;
  if (m_eAnimID == GANIM_IDLE) {
    LOOSE_CHECK(mpSaveData != nullptr, "mpSaveData != NULL");
    if (mpSaveData == nullptr) {
      BackToPositioning();
      return;
    }
    const f32 contact = mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_CONTACT];
    // The clip starts when the time left matches its time to contact. If it is late, the clip
    // starts further in: with contact at 0.40 and 0.35 left, it begins at 0.05, or at the blend's
    // own start time if that is later.
    if (mfTargetTime <= contact + kLbCatchContactSlack)
      PlayBlendedAnims(std::fmax(contact - mfTargetTime, mBlendInfo.mfStartTime), -1);
    return;
  }
  const cPN_SAnimController* c = m_pCurrentAnimController;
  if (mpSaveData == nullptr || c == nullptr || c->m_fTime > kLbCatchClipEnd) {
    BackToPositioning();
    return;
  }
  cBall* ball = g_pBall;
  // Tested at the save's contact moment only, with either hand near enough. If the ball is missed
  // nothing more happens, and the end of the clip sends the keeper back to positioning.
  if (ball != nullptr && ball->GetOwner() == nullptr && c->TestTrigger(mpSaveData->GetSavePercent()) &&
      (LbDist(ball->m_v3Position, GetJointPosition(m_nLeftHandJointIndex)) < kLbHandReach ||
       LbDist(ball->m_v3Position, GetJointPosition(m_nRightHandJointIndex)) < kLbHandReach))
    GoalieCatchBall(true);
}

// ---- the pickup ---------------------------------------------------------------------------------

void Goalie::InitActionLooseBallPickup(f32 fDistance, bool bStartNow) {
  EnterGoalieAction(GOALIEACTION_LOOSEBALL_PICKUP);
  if (mpLooseBallInfo == nullptr) mpLooseBallInfo = LooseBallAnims::mpLooseBallInfo;
  if (mpLooseBallInfo != nullptr) StartGoalieAnim(mpLooseBallInfo->mnAnimID);
  SetMoveFromAnim();
  mfTargetTime = 0.0f;
  // Negative means the hand-in has not begun. InitiatePickup makes it positive, and
  // ActionLooseBallPickup branches on that.
  mfWaitTime = -1.0f;
  const f32 reach = mpLooseBallInfo != nullptr ? mpLooseBallInfo->mfPickupDistance : 0.0f;
  if (fDistance < reach) {
    // Nearer than the reach: the clip starts part-way, so that the hands
    // arrive in time.
    mfTargetTime = (reach - fDistance) * mpLooseBallInfo->mfPickupTime / reach;
    if (cPN_SAnimController* c = m_pCurrentAnimController) {
      c->m_fPrevTime = c->m_fTime;
      c->m_fTime = mfTargetTime;
    }
  }
  if (bStartNow) InitiatePickup();
}

void Goalie::InitiatePickup() {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  if (mpLooseBallInfo != nullptr && mpLooseBallInfo->mAnimType == LOOSEBALL_ANIM_KICK) {
    // The kick carries the ball where it lies until its release.
    if (ball->GetOwner() == nullptr && GetBall() == nullptr) {
      const tzVector3 at = ball->m_v3Position;
      PickupBall(ball);
      // PickupBall makes the keeper the owner, and the position is then put back, so the ball does
      // not jump to his hands at the start of the kick.
      ball->SetPosition(at);
    }
  } else if (mfWaitTime <= 0.0f) {
    mfWaitTime = kLbHandInTime;
    if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollideWithBall = 0;
    m_tNoPickupTimer.SetSeconds(kLbHandInTime);
    if (LbLength(ball->m_v3Velocity) > kLbFastBall) LbScaleBallVelocity(ball, kLbHandInSlow);
  }
  if (LbRunning(ball->m_tShotTimer)) EndBallFlight();
}

void Goalie::ActionLooseBallPickup(float dt) {
  cBall* ball = g_pBall;
  cPN_SAnimController* c = m_pCurrentAnimController;
  const LooseBallInfo* info = mpLooseBallInfo;
  // Without a controller the clip counts as finished, so the keeper leaves this state and does not
  // stay stuck in it.
  const f32 t = c != nullptr ? c->m_fTime : 1.0f;
  if (t > kLbPickupClipEnd || ball == nullptr) {
    if (m_eAnimID == GANIM_TRAP_ATTACK) {
      EnterGoalieAction(GOALIEACTION_DIVE_RECOVER);
      StartGoalieAnim(GetBall() != nullptr ? GANIM_RECOVER_TRAP_WB : GANIM_RECOVER_TRAP);
      SetMoveFromAnim();
    } else {
      BackToPositioning();
    }
    return;
  }
  // During a kick that holds the ball, the keeper turns to face away from his own goal: from the
  // positive side that is 0x8000, half a turn, which looks along negative x.
  if (GetBall() != nullptr && info != nullptr && info->mAnimType == LOOSEBALL_ANIM_KICK)
    TurnStep(m_v3Position.x > 0.0f ? 0x8000 : 0, dt, m_pTweaks->fRunningDirectionSeekSpeed, kLbKickTurnFalloff);

  // The hand-in draws the ball into the hands.
  if (ball->GetOwner() != this && mfWaitTime > 0.0f) {
    if (cPlayer* holder = ball->GetOwner()) TacklePlayer(holder);
    const f32 s = m_tNoPickupTimer.GetSeconds();
    if (s > 0.0f) {
      tzVector3 J = GetJointPosition(m_nBallJointIndex);
      const f32 L = cField::mv3FieldPosition.x;
      if (std::fabs(J.x) > L) {
        // Never behind the line: the keeper steps out instead.
        const f32 excess = J.x > 0.0f ? J.x - L : J.x + L;
        SetPosition(LbVec(m_v3Position.x - excess, m_v3Position.y, m_v3Position.z));
        J.x -= excess;
      }
      // The share of the hand-in still left, from 1 down to 0. The blend starts from the ball's
      // present position on each step, so with half the time left the ball covers half of its
      // remaining gap, not half of the original one.
      const f32 p = s / mfWaitTime;
      LOOSE_CHECK(p >= 0.0f, "fPercent >= 0.0f");
      LOOSE_CHECK(p <= 1.0f, "fPercent <= 1.0f");
      const tzVector3& B = ball->m_v3Position;
      ball->SetPosition(LbVec((1.0f - p) * J.x + p * B.x, (1.0f - p) * J.y + p * B.y, (1.0f - p) * J.z + p * B.z));
      if (LbLength(ball->m_v3Velocity) > kLbFastBall) LbScaleBallVelocity(ball, kLbDrawInSlow);
    } else {
      GoalieCatchBall(false);
    }
  }

  cPlayer* owner = ball->GetOwner();
  // Someone else got the ball first. Against an opponent the state is entered directly and not
  // through InitActionPursueBallPounce, so that the clip in progress goes on and does not start
  // over.
  if (owner != nullptr && owner != this) {
    if (IsOnSameTeam(owner))
      InitActionMove();
    else
      EnterGoalieAction(GOALIEACTION_PURSUE_BALL_POUNCE);
    return;
  }
  if (PassToOpponentInBox()) {
    BackToPositioning();
    return;
  }
  // Below here the keeper is still reaching for the ball. Once he holds it, or the hand-in has
  // begun, there is nothing left to track or to test.
  if (GetBall() != nullptr || info == nullptr || mfWaitTime > 0.0f) return;

  const tzVector3 joint = GetJointPosition(m_nBallJointIndex);
  if (t >= info->mfPickupTime) {
    if (info->mAnimType == LOOSEBALL_ANIM_KICK) {
      // A kick has one contact moment: the ball is either near enough then or the kick is given
      // up. A pickup below tries again on each step until the clip ends.
      if (c != nullptr && c->TestTrigger(info->mfPickupTime)) {
        if (LbDist(ball->m_v3Position, joint) < kLbKickBallReach ||
            LbGroundDist(ball->m_v3Position, m_v3Position) < kLbKickKeeperReach)
          InitiatePickup();
        else
          InitActionMove();
      }
    } else if (LbDist(ball->m_v3Position, joint) < kLbKickBallReach) {
      InitiatePickup();
    }
    return;
  }
  // Progress from the clip's actual start, kept in mfTargetTime, to its contact. Starting at 0.1
  // with contact at 0.4, a clip time of 0.25 gives r = 0.5. A span of zero counts as complete,
  // which avoids the division.
  const f32 span = info->mfPickupTime - mfTargetTime;
  const f32 r = span > 0.0f ? (t - mfTargetTime) / span : 1.0f;
  const f32 ratio = LbSmoothStep(r);
  LOOSE_CHECK(ratio >= 0.0f, "fRatio >= 0.0f");
  LOOSE_CHECK(ratio <= 1.0f, "fRatio <= 1.0f");
  if (ratio < kLbTrackDone) {
    // Clip phase turned into seconds, so the prediction is for when the hands arrive. The target
    // is refreshed on each step and TrackTarget follows it with the growing ratio.
    const f32 ahead = (info->mfPickupTime - t) * info->mfAnimDuration;
    LOOSE_CHECK(ahead > 0.0f, "fTimeUntilPickup > 0.0f");
    LOOSE_CHECK(ahead < 2.0f, "fTimeUntilPickup < 2.0f");
    tzVector3 velocity = {};
    FakeBallWorld::GetPredictedBallPosition(ahead, mv3TargetPosition, velocity);
    LOOSE_CHECK(mv3TargetPosition.x > -100.0f, "mv3TargetPosition.x > -100.0f");
    LOOSE_CHECK(mv3TargetPosition.x < 100.0f, "mv3TargetPosition.x < 100.0f");
    LOOSE_CHECK(mv3TargetPosition.y > -100.0f, "mv3TargetPosition.y > -100.0f");
    LOOSE_CHECK(mv3TargetPosition.y < 100.0f, "mv3TargetPosition.y < 100.0f");
    TrackTarget(mv3TargetPosition, ratio);
  }
}

// ---- the snap -----------------------------------------------------------------------------------

void Goalie::ActionSnapBall(float) {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  if (GetBall() == nullptr) {
    cPlayer* holder = ball->GetOwner();
    if (holder != nullptr && holder != this) TacklePlayer(holder);
    const f32 s = m_tNoPickupTimer.GetSeconds();
    if (s > 0.0f) {
      tzVector3 H = {}, root = {};
      u16 rootFacing = 0;
      const f32 time = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
      GetCurrentAnimFuture(m_nBallJointIndex, time, H, root, rootFacing);
      // Grows from 0 to 1 as the timer runs out: with a wait of 0.2 and 0.05 left, k is 0.75. A
      // wait of zero puts the ball straight at the joint.
      const f32 k = mfWaitTime > 0.0f ? (mfWaitTime - s) / mfWaitTime : 1.0f;
      const tzVector3& B = ball->m_v3Position;
      ball->SetPosition(LbVec(k * H.x + (1.0f - k) * B.x, k * H.y + (1.0f - k) * B.y, k * H.z + (1.0f - k) * B.z));
    } else if (ball->GetOwner() == nullptr) {
      PickupBall(ball);
    }
  }
  if (GetBall() != nullptr && IsGoalieAnimDone()) InitActionMoveWB();
}

// ---- the pounce ---------------------------------------------------------------------------------

bool Goalie::IsWithinPounceRange() {
  if (gbNoAttackCarrier || g_pBall == nullptr) return false;
  const cPlayer* owner = g_pBall->GetOwner();
  if (owner == nullptr || !owner->IsFielderType() || IsOnSameTeam(owner)) return false;
  // A carrier already in this shot is not pounced on; ActionPreCrouch likewise keeps the crouch
  // for him.
  if (static_cast<const cFielder*>(owner)->m_eActionState == ACTION_SHOOT_TO_SCORE) return false;
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  // The range is the trap clip's measured reach plus the tuned extra. Either the carrier or the
  // ball may be inside it, as the ball can be ahead of the player.
  const f32 R = LooseBallAnims::mTrapBallInfo.mfPickupDistance + (tweaks != nullptr ? tweaks->fPounceRange : 0.0f);
  return LbGroundDist(m_v3Position, owner->m_v3Position) < R || LbGroundDist(m_v3Position, g_pBall->m_v3Position) < R;
}

// mpLooseBallInfo has to be chosen beforehand; ActionPreCrouch calls SetupPursuit first. With
// none, the state is entered but the current clip stays. With gbNoAttackCarrier set, the keeper's
// state is left as it was.
void Goalie::InitActionPursueBallPounce() {
  pCurGoalie = this;
  if (gbNoAttackCarrier) return;
  EnterGoalieAction(GOALIEACTION_PURSUE_BALL_POUNCE);
  if (mpLooseBallInfo != nullptr) StartGoalieAnim(mpLooseBallInfo->mnAnimID);
  SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                   m_pTweaks->fRunningDirectionSeekFalloff);
}

void Goalie::ActionPursueBallPounce(float dt) {
  cBall* ball = g_pBall;
  const cPN_SAnimController* c = m_pCurrentAnimController;
  const f32 t = c != nullptr ? c->m_fTime : 1.0f;
  if (GetBall() == nullptr && ball != nullptr) {
    cPlayer* owner = ball->GetOwner();
    if (owner == nullptr) {
      // The ball came free: the pounce goes on as a pickup.
      EnterGoalieAction(GOALIEACTION_LOOSEBALL_PICKUP);
      // These are the values InitActionLooseBallPickup starts with, set here without it so that
      // the pounce clip keeps playing. A start of 0 makes the pickup measure its progress from the
      // beginning of the clip.
      mfTargetTime = 0.0f;
      mfWaitTime = -1.0f;
      return;
    }
    if (IsOnSameTeam(owner) || !IsOpponentBallCarrierInRange(gfAttackCarrierDist)) {
      InitActionMove();
      return;
    }
    const tzVector3& B = ball->m_v3Position;
    if (LbDist(B, GetJointPosition(m_nBallJointIndex)) < kLbPounceHandReach ||
        LbDist(B, GetJointPosition(m_nLeftHandJointIndex)) < kLbPounceHandReach ||
        LbDist(B, GetJointPosition(m_nRightHandJointIndex)) < kLbPounceHandReach) {
      ExecutePounce(owner, true);
    } else if (mpLooseBallInfo != nullptr && t < mpLooseBallInfo->mfPickupTime && !LbRunning(ball->m_tShotTimer)) {
      const f32 ratio = LbSmoothStep(t / mpLooseBallInfo->mfPickupTime);
      if (ratio < kLbTrackDone) TrackTarget(B, ratio);
    }
  }
  // The steps above may have moved the keeper to another action, whose clip must not be ended
  // here.
  if (mGoalieActionState != GOALIEACTION_PURSUE_BALL_POUNCE) return;
  // Read again because the pounce above may have started another clip.
  c = m_pCurrentAnimController;
  if (c == nullptr || c->m_fTime <= kLbPounceClipEnd) return;
  if (m_eAnimID == GANIM_TRAP_ATTACK) {
    EnterGoalieAction(GOALIEACTION_DIVE_RECOVER);
    StartGoalieAnim(GetBall() != nullptr ? GANIM_RECOVER_TRAP_WB : GANIM_RECOVER_TRAP);
    SetMoveFromAnim();
  } else {
    ActionDiveRecover(dt);
  }
}

// Takes the ball from a player, by knocking him down if allowed and by stealing it if not. With
// bCheckReach the knock also needs the bodies to be close: radii of 0.5 each allow a gap between
// centres below 1.5. Without it, distance does not matter.
void Goalie::ExecutePounce(cPlayer* pPlayer, bool bCheckReach) {
  if (pPlayer == nullptr) return;
  bool canKnock = false;
  if (pPlayer->IsFielderType()) {
    const cFielder* f = static_cast<const cFielder*>(pPlayer);
    canKnock = !f->IsFallenDown(0.0f) && f->m_ePowerup != POWER_UP_STAR &&
               !f->mActionShootToScoreVars.isCurrentlyInvincible;
    if (canKnock && bCheckReach) {
      f32 mine = 0.0f, theirs = 0.0f;
      if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->GetRadius(&mine);
      if (pPlayer->m_pPhysicsCharacter != nullptr) pPlayer->m_pPhysicsCharacter->GetRadius(&theirs);
      canKnock = LbGroundDist(m_v3Position, pPlayer->m_v3Position) < mine + theirs + kLbPounceBodyReach;
    }
  }
  // Fetched before the tackle or steal, after which the player may no longer have it. A player
  // without a ball can still be knocked down, but the function then ends there.
  cBall* held = pPlayer->GetBall();
  if (held != nullptr) PlayCatchSound(kLbPounceVolume);
  if (canKnock)
    TacklePlayer(pPlayer);
  else
    StealBall(pPlayer);
  if (held == nullptr) return;
  // The steal may already have given the ball to the keeper, so it is picked up only if it is
  // still free.
  if (held->GetOwner() == nullptr && GetBall() == nullptr) PickupBall(held);
  EndBallFlight();
  LbCatchEffect(this);
  // Called from outside the pounce, this puts the keeper into that state with a low catch, so that
  // ActionPursueBallPounce brings the move to its end.
  if (mGoalieActionState != GOALIEACTION_PURSUE_BALL_POUNCE) {
    EnterGoalieAction(GOALIEACTION_PURSUE_BALL_POUNCE);
    KeepOrStartClip(GANIM_CATCH_LO);
    SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                     m_pTweaks->fRunningDirectionSeekFalloff);
  }
}

// ---- the crouch ---------------------------------------------------------------------------------

void Goalie::InitActionPreCrouch() {
  // The super-shot states must run to their own end. Callers are not told that the crouch was
  // refused.
  if (mGoalieActionState == GOALIEACTION_STS || mGoalieActionState == GOALIEACTION_STS_RECOVER) return;
  EnterGoalieAction(GOALIEACTION_PRE_CROUCH);
  KeepOrStartClip(GANIM_CROUCH);
  SetMoveFromAnim();
  m_fAnimAdjustEndTime = 0.0f;
}

// The crouch has no time limit: it lasts while its reason does, which is an opponent's shot, a
// pass under way or the loose-ball shot of mpShooter. Each branch that finds no reason leaves the
// state.
void Goalie::ActionPreCrouch(float dt) {
  if (CheckForSTSAttack()) return;
  const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  if (owner != nullptr && owner->IsFielderType()) {
    if (IsOnSameTeam(owner)) {
      InitActionMove();
      return;
    }
    if (IsWithinPounceRange()) {
      SetupPursuit();
      InitActionPursueBallPounce();
      return;
    }
    const eFielderActionState action = static_cast<const cFielder*>(owner)->m_eActionState;
    if (action == ACTION_SHOT || action == ACTION_SHOOT_TO_SCORE) return;
    InitActionMove();
    // Run at once, so that the keeper already moves in this step and does not lose one to the
    // change of state.
    ActionMove(dt);
    return;
  }
  if (g_pBall != nullptr && g_pBall->m_pPassTarget != nullptr) return;
  if (mpShooter != nullptr && mpShooter->m_eActionState == ACTION_LOOSE_BALL_SHOT) return;
  BackToPositioning();
}
