// The goalkeeper's super-shot defence.  The shooter fixes the outcome before
// the strike and leaves the keeper's answer on him (a swat clip, an ordinary
// save, a stun, a blast into the net or a spin past the ball, fieldersts.cpp);
// here the keeper waits for the ball, plays that answer so that its contact
// meets the ball, and reacts at the contact: catches, is stunned, is carried
// into the net, lets the ball pass, or swats it and throws it back at the
// shooter.  While an opponent winds a super shot up near him, the keeper may
// also run in and knock the shooter over before the strike.
#include <cmath>
#include <cstdio>

#include "engine/global/src/math/vector.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/goaliests.h"
#include "global/src/ai/net.h"
#include "global/src/ai/team.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

#if !TZ_RELEASE
f32 gfSwatBallSpeedMin = 22.0f;
f32 gfSwatBallSpeedMax = 28.0f;
f32 gfSTSMinBallYVel = 0.0f;
f32 gfSTSMaxBallYVel = 5.0f;
f32 gfSTSMinBallZVel = 4.0f;
f32 gfSTSMaxBallZVel = 6.0f;
f32 gfClobberDistance = 1.0f;
#endif

namespace {

// ---- constants ----------------------------------------------------------------------------------

// The save plane lies this far in front of the keeper.
constexpr f32 kGsPlaneAhead = 0.2f;
// A wait at or below this starts the answer at once.
constexpr f32 kGsStartNowWait = 0.01f;
// A miss is planned this much later.
constexpr f32 kGsMissWaitExtra = 0.11f;
// The blast carries the keeper this far behind his goal line, this far
// inside the posts.
constexpr f32 kGsBlastBehindLine = 1.0f;
constexpr f32 kGsBlastPostInset = 1.3f;
// A swatted ball this far past the keeper is taken at once.
constexpr f32 kGsSwatPastKeeper = 0.7f;
// A contact fired at once lies just behind the clip's time.
constexpr f32 kGsFireNow = 0.001f;
// The answer's clip ends into the recovery past this time.
constexpr f32 kGsAnswerEnd = 0.95f;
// The swat's throw back: the distances of its speed range, the aim above
// the shooter, the ball's and the keeper's no-pickup times, the catch's slow
// motion.
constexpr f32 kGsSwatNear = 5.0f;
constexpr f32 kGsSwatFar = 15.0f;
constexpr f32 kGsSwatAimLift = 0.5f;
constexpr f32 kGsSwatBallNoPickup = 1.0f;
constexpr f32 kGsSwatKeeperNoPickup = 0.08f;
constexpr f32 kGsSwatCatchTimeScale = 0.75f;
// The record type masks: a catch or the blast; any super-shot record.
constexpr u32 kGsCatchOrBlast = GOALIESAVE_CATCHES | GOALIESAVE_STS_GOAL;
constexpr u32 kGsAnySuperShotRecord = GOALIESAVE_STS_SAVE | GOALIESAVE_STS_GOAL | GOALIESAVE_STS_MISS;
// The attack: the approach's least turning time, the kick's turning and
// closing windows, the push-away window of the knocked-over shooter.
constexpr f32 kGsMinApproachTime = 0.25f;
constexpr f32 kGsAttackTurnStart = 0.1f;
constexpr f32 kGsAttackCloseStart = 0.306f;
constexpr f32 kGsAttackPushEnd = 0.45f;
constexpr f32 kGsAttackVolume = 100.0f;
constexpr f32 kGsWhackNoPickup = 0.12f;
// The shooter's super-shot clip's triggers: the last moment an attack may
// land, and the moment it is aimed at.
constexpr u32 kGsAttackLastTrigger = 0x85181B83u;
constexpr u32 kGsAttackAimTrigger = 0x2C8DABFAu;
// The blast's near-the-line test: this far inside the goal line per unit of
// sideways distance (over the half-width).
constexpr f32 kGsNearEndSlope = 6.0f;
// The stun recovery's clip ends into positioning past this time.
constexpr f32 kGsStunRecoverEnd = 0.95f;
// Clips play this many keys a second.
constexpr f32 kGsKeysPerSecond = 30.0f;

#if !TZ_RELEASE
void StsGoalieCheck(bool holds, const char* message, const char* file, int line) {
  if (!holds) tzAssertFail(message, file, line, true);
}
#define STSG_CHECK(condition, message) StsGoalieCheck((condition), (message), __FILE__, __LINE__)
#define STSG_TRACE(...)                     \
  do {                                      \
    if (gbSaveDebug) tzPrintf(__VA_ARGS__); \
  } while (0)
#else
#define STSG_CHECK(condition, message) ((void)0)
#define STSG_TRACE(...) ((void)0)
#endif

// ---- helpers ------------------------------------------------------------------------------------

tzVector3 GsVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
f32 GsDot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
f32 GsSmoothStep(f32 s) {
  s = tzClamp(s, 0.0f, 1.0f);
  return s * s * (3.0f - 2.0f * s);
}
tzVector3 GsToLocal(const tzVector3& d, u16 a) {
  const f32 c = tzCos(a), s = tzSin(a);
  return GsVec(c * d.x + s * d.y, c * d.y - s * d.x, d.z);
}
bool GsRunning(const Timer& t) { return t.m_uPackedTime != 0; }
const cNet* GsOwnNet(const Goalie* g) { return g->m_pTeam != nullptr ? g->m_pTeam->m_pNet : nullptr; }

// The energy a save spends: the hot streak ends below full, never below none.
void GsSpend(Goalie* g, f32 cost) {
  GoalieFatigue& f = g->mFatigue;
  f.mfEnergyLevel -= cost;
  if (f.mfEnergyLevel < GOALIE_FULL_ENERGY) f.mfHotStreakTimer = 0.0f;
  if (f.mfEnergyLevel < 0.0f) f.mfEnergyLevel = 0.0f;
}

// The ball's owner when he is an opposing field player in his super shot.
cFielder* GsOpposingSuperShooter(const Goalie* g) {
  const cBall* ball = g_pBall;
  cPlayer* owner = ball != nullptr ? ball->GetOwner() : nullptr;
  if (owner == nullptr || !owner->IsFielderType() || owner->m_pTeam == g->m_pTeam) return nullptr;
  cFielder* f = static_cast<cFielder*>(owner);
  return f->m_eActionState == ACTION_SHOOT_TO_SCORE ? f : nullptr;
}

// Where and when the ball crosses the plane just in front of the keeper: the
// facing, the crossing and the contact point and velocity in his frame; -1
// when the crossing lies outside the pitch.
f32 GsPredictCrossing(Goalie* g, const cBall* ball) {
  g->SetDesiredSaveFacing(ball->m_v3Position);
  const u16 a = g->m_aDesiredFacingDirection;
  const f32 c = tzCos(a), s = tzSin(a);
  const tzVector4 plane = {{{c, s, 0.0f, c * g->m_v3Position.x + s * g->m_v3Position.y + kGsPlaneAhead}}};
  FakeBallWorld::SetDebugGoalInfo(g->m_v3Position, plane, 0.0f);
  tzVector3 velocity = {};
  f32 T = FakeBallWorld::GetPredictedPlaneIntersectTime(plane, g->mv3TargetPosition, velocity);
  if (std::fabs(g->mv3TargetPosition.x) > cField::mv3FieldPosition.x) {
    T = -1.0f;
    STSG_TRACE("Save point outside bounds\n");
  } else if (T > 0.0f) {
    STSG_TRACE("time to plane: %f\n", static_cast<double>(T));
    const tzVector3& P = g->mv3TargetPosition;
    const tzVector3 local = GsToLocal(GsVec(P.x - g->m_v3Position.x, P.y - g->m_v3Position.y, 0.0f), a);
    g->mv3LocalContactPosition = GsVec(local.x, local.y, P.z);
    g->mv3LocalContactVelocity = GsToLocal(velocity, a);
  } else {
    STSG_TRACE("No plane intercept found - ignore\n");
  }
  return T;
}

// Turns the keeper by the share k / 1024 of the bearing of his local contact
// point, body and desired facing with him.
void GsTurnTowardContact(Goalie* g, f32 s) {
  const s32 k = static_cast<s32>(1024.0f * GsSmoothStep(s));
  const tzVector3& p = g->mv3LocalContactPosition;
  const s32 bearing = static_cast<s16>(tzRadiansToAngle(tzATan2f(p.y, p.x)));
  g->m_aActualFacingDirection = static_cast<u16>(g->m_aActualFacingDirection + (k * bearing) / 1024);
  if (g->m_pPhysicsCharacter != nullptr) g->m_pPhysicsCharacter->SetFacingDirection(g->m_aActualFacingDirection);
  g->m_aDesiredFacingDirection = g->m_aActualFacingDirection;
}

// The right foot's place (the keeper's own without the joint).
tzVector3 GsRightFoot(const Goalie* g) {
  return g->m_nRightFootJointIndex >= 0 ? g->GetJointPosition(g->m_nRightFootJointIndex) : g->m_v3Position;
}

// The record's blend around its own contact point; no loose-ball clip.
void GsTakeRecord(Goalie* g, SaveData* record) {
  g->mpSaveData = record;
  if (record != nullptr) GoalieSave::GetClosestBlendedPos(g->mBlendInfo, tzVector3{}, record);
  g->mpLooseBallInfo = nullptr;
}

}  // namespace

f32 GoalieSwatBallSpeed(f32 d) {
  return gfSwatBallSpeedMin + (tzClamp(d, kGsSwatNear, kGsSwatFar) - kGsSwatNear) / (kGsSwatFar - kGsSwatNear) *
                                  (gfSwatBallSpeedMax - gfSwatBallSpeedMin);
}

// ---- the records of the shooter's preparation -----------------------------------------------------

void Goalie::FindSTSSpinData(bool bFirst) { GsTakeRecord(this, GoalieSave::GetSTSSpinMissData(bFirst)); }

bool Goalie::FindSTSMissData(const tzVector3& v3Point) {
  const f32 fieldX = cField::mv3FieldPosition.x, fieldY = cField::mv3FieldPosition.y;
  const f32 slope = fieldY != 0.0f ? kGsNearEndSlope * std::fabs(v3Point.y) / fieldY : 0.0f;
  const bool nearEnd = std::fabs(v3Point.x) > fieldX - slope;
  GsTakeRecord(this, GoalieSave::GetRandomSTSMissData(nearEnd));
  return nearEnd;
}

void Goalie::FindSTSStunData() { GsTakeRecord(this, GoalieSave::GetRandomSTSSaveData()); }

// ---- the set-up ---------------------------------------------------------------------------------------

void Goalie::InitActionSTSSetup() {
  pCurGoalie = this;
  if (mGoalieActionState == GOALIEACTION_PURSUE_BALL_POUNCE || mGoalieActionState == GOALIEACTION_DIVE_RECOVER) return;
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  mnOffplayPending = GOALIE_OFFPLAY_NONE;
  // The shooter has just chosen the record: a stun being got up from does
  // not take it away.
  SaveData* const record = mpSaveData;
  const bool fromRecover = mGoalieActionState == GOALIEACTION_STS_RECOVER;
  EnterGoalieAction(GOALIEACTION_STS_SETUP);
  if (fromRecover) mpSaveData = record;

  const f32 T = GsPredictCrossing(this, ball);
  mfTimeTilSave = T > 0.0f ? T : 0.0f;
  if (ball->mbCanDamage && mpLooseBallInfo != nullptr) {
    cPlayer* shooter = ball->GetPrevOwner();
    STSG_CHECK(shooter != nullptr && shooter->IsFielderType(), "g_pBall->GetPrevOwner()->IsFielderType()");
    mpShooter = shooter != nullptr && shooter->IsFielderType() ? static_cast<cFielder*>(shooter) : nullptr;
    mfWaitTime = mfTimeTilSave - mpLooseBallInfo->mfPickupTime * mpLooseBallInfo->mfAnimDuration;
  } else {
    mpShooter = nullptr;
    ball->mbCanDamage = false;
    ball->mpDamageTarget = nullptr;
    mfWaitTime = mfTimeTilSave - mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_CONTACT];
    if (mbShouldMiss) mfWaitTime += kGsMissWaitExtra;
  }
  if (mfWaitTime <= kGsStartNowWait) {
    InitActionSTS();
    return;
  }
  StartGoalieAnim(GANIM_IDLE_READY);
  SetMoveFromAnim();
  if (const GoalieTweaks* tweaks = GetGoalieTweaks())
    SetMovementState(MOVEMENT_FROM_ANIM_SEEK, tweaks->fSaveDirectionSeekSpeed, tweaks->fSaveDirectionSeekFalloff);
}

void Goalie::ActionSTSSetup(float dt) {
  if (mnOffplayPending != GOALIE_OFFPLAY_NONE) {
    InitActionMove();
    return;
  }
  mfWaitTime -= dt;
  if (mfWaitTime <= kGsStartNowWait) InitActionSTS();
}

// ---- the answer -----------------------------------------------------------------------------------

void Goalie::InitActionSTS() {
  mbDoHeadTrack = false;
  EnterGoalieAction(GOALIEACTION_STS);
  if (mpSaveData != nullptr) STSG_TRACE("Playing s2s animation: %s\n", mpSaveData->mszName);
  cBall* ball = g_pBall;
  const GoalieTweaks* tweaks = GetGoalieTweaks();

  if (mpShooter != nullptr) {
    // The swat: its contact comes exactly when the ball arrives.
    const f32 T = ball != nullptr ? GsPredictCrossing(this, ball) : -1.0f;
    mfTimeTilSave = T;
    STSG_CHECK(mfTimeTilSave > 0.0f, "mfTimeTilSave > 0.0f");
    if (!(T > 0.0f) || mpLooseBallInfo == nullptr) {
      // The ball no longer comes: the swat is given up.
      if (ball != nullptr) {
        ball->mbCanDamage = false;
        ball->mpDamageTarget = nullptr;
      }
      InitActionMove();
      return;
    }
    StartGoalieAnim(mpLooseBallInfo->mnAnimID);
    if (m_pCurrentAnimController != nullptr)
      m_pCurrentAnimController->m_fPlaybackSpeedScale =
          mpLooseBallInfo->mfPickupTime * mpLooseBallInfo->mfAnimDuration / T;
    return;
  }

  STSG_CHECK(mpSaveData != nullptr, "pGoalie->GetSaveData() != NULL");
  if (mpSaveData == nullptr) {
    // Nothing was prepared: no answer.
    InitActionMove();
    return;
  }
  const u32 type = mpSaveData->muSaveType;
  if (type == GOALIESAVE_STS_GOAL) {
    if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollidedWithGoalLine = 0;
    PlayBlendedAnims(-mfWaitTime, -1);
    GsSpend(this, mpSaveData->mfFatigueValue);
    // Carried behind the goal line, on the line from the ball through him.
    const cNet* own = GsOwnNet(this);
    const f32 side = own != nullptr && own->m_v3NetLocation.x < 0.0f ? -1.0f : 1.0f;
    const f32 x = side * (cField::mv3FieldPosition.x + kGsBlastBehindLine);
    const tzVector3 B = ball != nullptr ? ball->m_v3Position : m_v3Position;
    const f32 run = m_v3Position.x - B.x;
    f32 y = run != 0.0f ? B.y + (m_v3Position.y - B.y) * (x - B.x) / run : m_v3Position.y;
    const f32 limit = 0.5f * cNet::m_fNetWidth - kGsBlastPostInset;
    y = tzClamp(y, -limit, limit);
    mv3NavTarget = GsVec(x, y, 0.0f);
    mfTargetTime = mpSaveData->GetSavePercent();
  } else if ((type & (GOALIESAVE_STS_SAVE | GOALIESAVE_STS_MISS)) != 0) {
    PlayBlendedAnims(-mfWaitTime, -1);
    GsSpend(this, mpSaveData->mfFatigueValue);
  } else {
    if (mbShouldMiss) mfWaitTime = 0.0f;
    const f32 takeoff = mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_TAKEOFF];
    if (mfWaitTime < -takeoff) mfWaitTime = -takeoff;
    PlayBlendedAnims(-mfWaitTime, -1);
    GsSpend(this, tweaks != nullptr ? tweaks->fShotFatigueSTSSave : 0.0f);
  }
}

void Goalie::ActionSTS(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  cBall* ball = g_pBall;
  if (clip == nullptr || ball == nullptr) return;
  const f32 t = clip->m_fTime;
  const bool holding = ball->GetOwner() == this;

  if (!holding) {
    bool answer = false;
    f32 contact = 0.0f;
    if (mpShooter != nullptr && mpLooseBallInfo != nullptr) {
      answer = true;
      contact = mpLooseBallInfo->mfPickupTime;
      // A ball already past the keeper on its way from the shooter is taken
      // at once.
      tzVector3 u = GsVec(m_v3Position.x - mpShooter->m_v3Position.x, m_v3Position.y - mpShooter->m_v3Position.y,
                          m_v3Position.z - mpShooter->m_v3Position.z);
      const f32 l = std::sqrt(GsDot(u, u));
      if (l > 0.0f) u = GsVec(u.x / l, u.y / l, u.z / l);
      if (GsDot(ball->m_v3Velocity, u) > 0.0f && GsDot(u, ball->m_v3Position) > GsDot(u, m_v3Position) + kGsSwatPastKeeper)
        contact = t - kGsFireNow;
    } else if (mpSaveData != nullptr) {
      answer = true;
      contact = mpSaveData->GetSavePercent();
      const u32 type = mpSaveData->muSaveType;
      const bool early = (type & GOALIESAVE_CATCHES) != 0 ||
                         (type == GOALIESAVE_STS_GOAL && m_eAnimID != GANIM_S2S_JUMP_BLAST);
      if (t < contact && early) {
        const tzVector3 next = GsVec(ball->m_v3Position.x + dt * ball->m_v3Velocity.x,
                                     ball->m_v3Position.y + dt * ball->m_v3Velocity.y,
                                     ball->m_v3Position.z + dt * ball->m_v3Velocity.z);
        const tzVector3 facing = GsVec(tzCos(m_aActualFacingDirection), tzSin(m_aActualFacingDirection), 0.0f);
        const tzVector3 d = GsVec(next.x - m_v3Position.x, next.y - m_v3Position.y, next.z - m_v3Position.z);
        if (GsDot(d, facing) < 0.0f) contact = t - kGsFireNow;
      }
    }
    if (answer && clip->TestTrigger(contact)) {
      gv3ActualSavePos = GetJointPosition(m_nBallJointIndex);
      HandleSTSContact(ball);
    }
  }

  // The blast carries the keeper, ball in hand, over the line into the net.
  if (ball->GetOwner() == this && mpSaveData != nullptr && mpSaveData->muSaveType == GOALIESAVE_STS_GOAL &&
      m_eAnimID != GANIM_S2S_JUMP_BLAST && t > mfTargetTime && t < 1.0f) {
    tzVector3 joint = {}, end = m_v3Position;
    u16 endFacing = 0;
    GetCurrentAnimFuture(-1, 1.0f, joint, end, endFacing);
    const f32 s = mfTargetTime < 1.0f ? (t - mfTargetTime) / (1.0f - mfTargetTime) : 1.0f;
    const f32 k = GsSmoothStep(s);
    tzVector3 p = m_v3Position;
    p.x += k * (mv3NavTarget.x - end.x);
    p.y += k * (mv3NavTarget.y - end.y);
    p.z += k * (mv3NavTarget.z - end.z);
    SetPosition(p);
  }

  if (t > kGsAnswerEnd && (mpSaveData == nullptr || mpSaveData->muSaveType != GOALIESAVE_STS_GOAL)) {
    const u32 type = mpSaveData != nullptr ? mpSaveData->muSaveType : 0;
    if (mnOffplayPending == GOALIE_OFFPLAY_NONE)
      InitActionSTSRecover();
    else if (type == GOALIESAVE_DIVE_DEFLECT)
      InitActionDiveRecover();
    else if (type == GOALIESAVE_STS_MISS)
      InitActionSTSRecover();
  }
}

// ---- the contact ------------------------------------------------------------------------------------

void Goalie::HandleSTSContact(cBall* pBall) {
  if (pBall == nullptr || !GsRunning(pBall->m_tShotTimer) || pBall->GetOwner() != nullptr ||
      m_eAnimID == GANIM_S2S_JUMP_BLAST || (mpSaveData != nullptr && mpSaveData->muSaveType == GOALIESAVE_STS_MISS))
    return;
  PlayCatchSound(100.0f);
  bool swatCatch = false;
  if (mpSaveData != nullptr) {
    if (cPlayer* shooter = pBall->GetPrevOwner()) {
      const GameInfoManager* info = GameInfoManager::s_pInstance;
      const eTeamID team = info != nullptr ? info->GetTeam(static_cast<short>(shooter->GetSide())) : TEAM_INVALID;
      char name[64];
      if (shooter->m_ID == 0 || team == TEAM_DERIVEV)
        std::snprintf(name, sizeof name, "%s_shoot_to_score_catch", team != TEAM_INVALID ? GetTeamName(team) : "");
      else
        std::snprintf(name, sizeof name, "shoot_to_score_catch");
#if TZ_RELEASE
      EmitGoalieCatch(this, name, false);
#else
      EmitGoalieCatch(this, name);
#endif
    }
    const u32 type = mpSaveData->muSaveType;
    if ((type & kGsCatchOrBlast) != 0) {
      if ((type & GOALIESAVE_CATCHES) != 0) RaiseSaveEvent(pBall);
      PickupBall(pBall);
      if (m_eAnimID == GANIM_S2S_BLAST_NET) {
        const cNet* own = GsOwnNet(this);
        if (own != nullptr && own->m_v3NetLocation.x > 0.0f)
          mbPosGoalieNetCheck = true;
        else
          mbNegGoalieNetCheck = true;
      }
    } else if (type == GOALIESAVE_STS_SAVE) {
      RaiseSaveEvent(pBall);
      EmitDaze(this);
      mbStunEffectActive = true;
    }
  } else if (mpShooter != nullptr) {
    RaiseSaveEvent(pBall);
    PickupBall(pBall);
    swatCatch = true;
  }
  pBall->ClearShotInProgress();
  if (swatCatch) {
    // The shot's end would undo it: the swat's slow motion starts after it
    // and lasts until the ball is thrown back.
    FixedUpdateClock::mTimeScale = kGsSwatCatchTimeScale;
    Audio::FadeFilterToFullStrength();
  }
}

void Goalie::HandleSTSSwat() {
  cBall* ball = g_pBall;
  cFielder* shooter = mpShooter;
  if (ball == nullptr || shooter == nullptr || ball->GetOwner() != this) return;
  const tzVector3 target = GsVec(shooter->m_v3Position.x, shooter->m_v3Position.y, shooter->m_v3Position.z + kGsSwatAimLift);
  const f32 d = std::sqrt(tzVecGroundDistanceSq(m_v3Position, shooter->m_v3Position));
  const f32 speed = GoalieSwatBallSpeed(d);
  const f32 T = speed > 0.0f ? d / speed : 0.0f;
  ReleaseBall();
  const tzVector3 velocity = ball->SolveLaunchVelocity(target, T);
  ball->LaunchKick(velocity, SPINTYPE_FORWARD);
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  ball->mbIsChipShot = false;
  ball->mbCanDamage = true;
  ball->mpDamageTarget = shooter;
  ball->m_tNoPickupTimer.SetSeconds(kGsSwatBallNoPickup);
  if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollideWithBall = 0;
  m_tNoPickupTimer.SetSeconds(kGsSwatKeeperNoPickup);
  if (FixedUpdateClock::mTimeScale < 1.0f) Audio::FadeFilterFromCurrentToZero();
  FixedUpdateClock::mTimeScale = 1.0f;
}

// ---- recovery -----------------------------------------------------------------------------------------

void Goalie::InitActionSTSRecover() {
  SaveData* const record = mpSaveData;
  if (record == nullptr || record->mnRecoverAnimID < 0 || (record->muSaveType & kGsAnySuperShotRecord) == 0) {
    InitActionDiveRecover();
    return;
  }
  mbDoHeadTrack = false;
  EnterGoalieAction(GOALIEACTION_STS_RECOVER);
  mpSaveData = record;
  StartGoalieAnim(record->mnRecoverAnimID);
  if (record->muSaveType == GOALIESAVE_STS_SAVE) {
    static FilteredRandomReal randgenTimeRange;
    const GoalieTweaks* tweaks = GetGoalieTweaks();
    const f32 lo = tweaks != nullptr ? tweaks->fGoalieStunTimeMin : 0.0f;
    const f32 hi = tweaks != nullptr ? tweaks->fGoalieStunTimeMax : 0.0f;
    mfWaitTime = lo + randgenTimeRange.genrand() * (hi - lo);
  }
  SetMoveFromAnim();
}

void Goalie::ActionSTSRecover(float dt) {
  if (CheckForSTSAttack()) return;
  mfWaitTime -= dt;
  if (mfWaitTime > 0.0f) return;
  if (m_eAnimID == GANIM_S2S_SAVE_STUN_RECOVER) {
    if (m_pCurrentAnimController != nullptr && m_pCurrentAnimController->m_fTime > kGsStunRecoverEnd) InitActionMove();
    return;
  }
  StartGoalieAnim(GANIM_S2S_SAVE_STUN_RECOVER);
  SetMoveFromAnim();
}

// ---- the attack -------------------------------------------------------------------------------------

bool Goalie::CheckForSTSAttack() {
  cFielder* shooter = GsOpposingSuperShooter(this);
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  if (shooter == nullptr || tweaks == nullptr) return false;
  const cPN_SAnimController* clip = shooter->m_pCurrentAnimController;
  if (clip == nullptr || clip->m_pSAnim == nullptr) return false;
  const f32 D = static_cast<f32>(clip->m_pSAnim->GetNumKeys()) / kGsKeysPerSecond;
  const f32 elapsed = clip->m_fTime * D;
  const f32 A = GetCurrentAnimTriggerTime(shooter, kGsAttackLastTrigger, 0) * D;
  const f32 B = GetCurrentAnimTriggerTime(shooter, kGsAttackAimTrigger, 0) * D;
  const LooseBallInfo& attack = LooseBallAnims::mAttackSTSInfo;
  const f32 a = attack.mfPickupTime * attack.mfAnimDuration;
  if (elapsed + a >= A) return false;
  const f32 d2 = tzVecGroundDistanceSq(m_v3Position, shooter->m_v3Position);
  const f32 R = attack.mfPickupDistance;
  const f32 close = R + tweaks->fSTSAttackCloseDistance;
  const f32 reach = R + tweaks->fSTSAttackMaxDistance;
  static FilteredRandomChance randgenSTS;
  const bool go = d2 <= close * close || (d2 <= reach * reach && randgenSTS.genrand(tweaks->fSTSAttackChancePerFrame));
  if (!go) return false;
  InitActionSTSAttackSetup(B - elapsed - a);
  return true;
}

void Goalie::InitActionSTSAttackSetup(f32 fWait) {
  mfWaitTime = fWait;
  mfTargetTime = fWait > kGsMinApproachTime ? fWait : kGsMinApproachTime;
  mpLooseBallInfo = &LooseBallAnims::mAttackSTSInfo;
  EnterGoalieAction(GOALIEACTION_STS_ATTACK_SETUP);
  mUrgency = URGENCY_LOW;
  ActionSTSAttackSetup(0.0f);
}

void Goalie::ActionSTSAttackSetup(float dt) {
  cFielder* shooter = GsOpposingSuperShooter(this);
  if (shooter == nullptr) {
    InitActionMove();
    return;
  }
  mfWaitTime -= dt;
  if (mfWaitTime <= 0.0f) {
    InitActionSTSAttack();
    return;
  }
  const f32 R = LooseBallAnims::mAttackSTSInfo.mfPickupDistance;
  const int clip = tzVecGroundDistanceSq(m_v3Position, shooter->m_v3Position) > R * R ? GANIM_STEP_FORWARD_R : GANIM_IDLE;
  if (m_eAnimID != clip || IsGoalieAnimDone()) StartGoalieAnim(clip);
  SetMoveFromAnim();
  const tzVector3& S = shooter->m_v3Position;
  mv3LocalContactPosition =
      GsToLocal(GsVec(S.x - m_v3Position.x, S.y - m_v3Position.y, S.z - m_v3Position.z), m_aActualFacingDirection);
  GsTurnTowardContact(this, mfTargetTime > 0.0f ? (mfTargetTime - mfWaitTime) / mfTargetTime : 1.0f);
}

void Goalie::InitActionSTSAttack() {
  mbDoHeadTrack = false;
  EnterGoalieAction(GOALIEACTION_STS_ATTACK);
  StartGoalieAnim(GANIM_S2S_ATTACK_HIGH);
  SetMoveFromAnim();
  cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  cFielder* shooter = owner != nullptr && owner->IsFielderType() ? static_cast<cFielder*>(owner) : nullptr;
  STSG_CHECK(shooter != nullptr, "pOppFielder != NULL");
  if (shooter == nullptr) return;
  mfTargetDist = std::sqrt(tzVecGroundDistanceSq(m_v3Position, shooter->m_v3Position)) -
                 LooseBallAnims::mAttackSTSInfo.mfPickupDistance;
  mpShooter = shooter;
}

void Goalie::ActionSTSAttack(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  if (clip == nullptr) return;
  const f32 t = clip->m_fTime;
  const LooseBallInfo& attack = LooseBallAnims::mAttackSTSInfo;
  const f32 p = attack.mfPickupTime;
  if (cFielder* shooter = GsOpposingSuperShooter(this)) {
    if (t < p) {
      const tzVector3& S = shooter->m_v3Position;
      mv3LocalContactPosition =
          GsToLocal(GsVec(S.x - m_v3Position.x, S.y - m_v3Position.y, S.z - m_v3Position.z), m_aActualFacingDirection);
      if (t > kGsAttackTurnStart && p > kGsAttackTurnStart)
        GsTurnTowardContact(this, (t - kGsAttackTurnStart) / (p - kGsAttackTurnStart));
      const f32 window = attack.mfAnimDuration * (p - kGsAttackCloseStart);
      if (t > kGsAttackCloseStart && window > 0.0f) {
        const f32 step = mfTargetDist * dt / window;
        tzVector3 pos = m_v3Position;
        pos.x += step * tzCos(m_aActualFacingDirection);
        pos.y += step * tzSin(m_aActualFacingDirection);
        SetPosition(pos);
      }
    }
    if (t > kGsAttackCloseStart &&
        tzVecGroundDistanceSq(GsRightFoot(this), shooter->m_v3Position) <= gfClobberDistance * gfClobberDistance)
      WhackSTSPlayer(shooter);
  } else if (t <= kGsAttackTurnStart) {
    InitActionMove();
    return;
  }
  if (t > kGsAnswerEnd) {
    InitActionMove();
    return;
  }
  cFielder* down = mpShooter;
  if (down != nullptr && down->m_eAnimID == ANIM_STS_HIT_REACT && t < kGsAttackPushEnd) {
    const f32 f = std::sqrt(tzVecGroundDistanceSq(GsRightFoot(this), down->m_v3Position));
    if (f < gfClobberDistance) {
      const f32 push = gfClobberDistance - f;
      tzVector3 pos = down->m_v3Position;
      pos.x += push * tzCos(m_aActualFacingDirection);
      pos.y += push * tzSin(m_aActualFacingDirection);
      down->SetPosition(pos);
    }
  }
}

void Goalie::WhackSTSPlayer(cPlayer* pPlayer) {
  if (pPlayer == nullptr || !pPlayer->IsFielderType()) return;
  cFielder* shooter = static_cast<cFielder*>(pPlayer);
  cBall* ball = g_pBall;
  if (shooter->GetBall() != nullptr) shooter->ReleaseBall();
  shooter->InitActionSTSHitReact(this);
  PlayAttackReactionSounds(kGsAttackVolume);
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  if (ball == nullptr || ball->GetOwner() != nullptr) return;
  // Knocked away toward the middle of the pitch, faster the farther out the
  // keeper stands.
  const f32 mult = tweaks != nullptr ? tweaks->fSTSAttackBallVelMult : 0.0f;
  tzVector3 v = GsVec(-mult * m_v3Position.x, -mult * m_v3Position.y, -mult * m_v3Position.z);
  f32 m = gfSTSMinBallYVel + tzRandomf(gfSTSMaxBallYVel - gfSTSMinBallYVel, &tzDefaultSeed);
  if (tzRandom(100, &tzDefaultSeed) > 50) m = -m;
  v.y += m;
  v.z = gfSTSMinBallZVel + tzRandomf(gfSTSMaxBallZVel - gfSTSMinBallZVel, &tzDefaultSeed);
  ball->LaunchKick(v, SPINTYPE_FORWARD);
  ball->m_tNoPickupTimer.SetSeconds(kGsWhackNoPickup);
}
