// The match ball: possession, launches, the end of passes and shots, the
// trail, the step after the physics and the contact reactions.
#include "global/src/ai/ball.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/render/drawableobject.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"

f32 gfAirResist = 1.0f;
f32 gfGravity = 1.025f;
f32 gfLaunchSpin = 0.5f;
f32 gfShotNoPickupTime = 0.1f;
f32 gfBallBlurDieTime = 0.5f;
f32 gfBallAwayFromCharacterWaitTime = 0.33f;
f32 g_fTurboStartBallReleasedTime = 0.2f;
f32 g_fTurboEndBallReleasedTime = 0.975f;
#if !TZ_RELEASE
bool doPassCounting = false;

// The ball's menu and its pass counting, registered with the AI's other
// tables (aistatics.cpp).
extern const Tweakable ball_tweaks[] = {
    {TWEAK_Title, nullptr, "Ball", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &gfAirResist, "Air Resist", 0.0f, 5.0f, 0.025f, nullptr},
    {TWEAK_Float, &gfGravity, "Grav mult", 0.0f, 5.0f, 0.025f, nullptr},
    {TWEAK_Float, &gfLaunchSpin, "Launch Spin", 0.0f, 10.0f, 0.1f, nullptr},
};
extern const Tweakable passCountingTweak[] = {
    {TWEAK_Title, nullptr, "Ball", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &doPassCounting, "Pass Counting", 0.0f, 1.0f, 1.0f, nullptr},
};
#endif

namespace {

// The drawn ball's flags: bit 0 shows it; the other two mark it as the
// match ball for the drawing.
constexpr u32 BALL_DRAWABLE_VISIBLE = 0x1u;
constexpr u32 BALL_DRAWABLE_FLAGS = 0x4u | 0x10u;
// The drawn ball's name in the world.
constexpr const char* BALL_DRAWABLE_NAME = "gameplay/ball";
// The effects of a shot or pass in flight, ended with its slow motion.
constexpr const char* kBallShotEffects[] = {
    "ball_shot_perfect", "ball_pass_perfect", "ball_shot_perfect_glow", "ball_pass_perfect_glow",
    "shoot_to_score_shot", "ball_shot_onetimer",
};
// Below these a length counts as none.
constexpr f32 BALL_MIN_SPEED = 0.0001f;
constexpr f32 BALL_MIN_SPIN = 0.01f;
// A full turn in binary angle units, and in radians.
constexpr f32 BALL_ANGLE_UNITS = 65536.0f;
constexpr f32 BALL_TWO_PI = 6.28318530718f;
// The random part of a launch spin, [0, max).
constexpr f32 BALL_LAUNCH_SPIN_RANGE = 2.0f;
// Coefficients of the polynomial approximation of e^(u/4), u = drag x time,
// by which ShootAtFast solves its launch.
constexpr f32 kBallExpQuarter[] = {1.0f, 0.249999f, 0.0312576f, 0.00259137f, 0.000171562f, 5.4302e-06f, 6.906e-07f};
// The team textures of the super-shot trail, by eTeamID.
constexpr const char* kBallTeamShootToScoreStreak[] = {
    "global/fennetshoottoscorestreak",  "global/hgshoottoscorestreak",     "global/belmoshoottoscorestreak",
    "global/vantorshoottoscorestreak",  "global/querrashoottoscorestreak", "global/skshoottoscorestreak",
    "global/grumboshoottoscorestreak",  "global/pokkoshoottoscorestreak",  "global/mysteryshoottoscorestreak",
};
constexpr const char* BALL_DEFAULT_STS_STREAK = "global/shoottoscorestreak";

#if !TZ_RELEASE

// The out-of-bounds guard's stamp: the last simulation time the ball was
// inside (0: not yet).  One for the program, shared by its two callers.
f32 s_fLastValidPositionTime = 0.0f;

// The pass counting's side in possession and each side's count.
int s_nPassCountSide = -1;
s32 s_nPassCount[2] = {};
#endif

tzVector3 BallVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
tzVector3 BallMinus(const tzVector3& a, const tzVector3& b) { return BallVec(a.x - b.x, a.y - b.y, a.z - b.z); }
tzVector3 BallPlus(const tzVector3& a, const tzVector3& b) { return BallVec(a.x + b.x, a.y + b.y, a.z + b.z); }
tzVector3 BallTimes(const tzVector3& a, f32 s) { return BallVec(a.x * s, a.y * s, a.z * s); }
f32 BallDot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
f32 BallLength(const tzVector3& a) { return std::sqrt(BallDot(a, a)); }
bool BallTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }
#if !TZ_RELEASE
f32 BallClamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
#endif

// The vector turned by the unit quaternion q (q v q*).
tzVector3 BallRotatedBy(const tzQuaternion& q, const tzVector3& v) {
  const tzVector3 u = BallVec(q.x, q.y, q.z);
  const tzVector3 t = BallTimes(BallVec(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x), 2.0f);
  const tzVector3 c = BallVec(u.y * t.z - u.z * t.y, u.z * t.x - u.x * t.z, u.x * t.y - u.y * t.x);
  return BallPlus(BallPlus(v, BallTimes(t, q.w)), c);
}

// The rotation of rolling along v for dt (identity when v is too slow).
tzQuaternion BallRollingRotation(const tzVector3& v, f32 dt) {
  tzQuaternion q = {{{0.0f, 0.0f, 0.0f, 1.0f}}};
  const f32 speed = BallLength(v);
  if (speed > BALL_MIN_SPEED) tzMakeQuat(q, BallVec(-v.y / speed, v.x / speed, 0.0f), dt * speed / BALL_RADIUS);
  return q;
}

// A 16-bit angle as radians.
f32 BallAngleToRadians(u16 a) { return static_cast<f32>(a) * (BALL_TWO_PI / BALL_ANGLE_UNITS); }
// The binary angle of a direction in the ground plane.
u16 BallDirectionAngle(f32 dx, f32 dy) {
  return static_cast<u16>(static_cast<s32>(std::atan2(dy, dx) * (BALL_ANGLE_UNITS / BALL_TWO_PI)));
}
// The unsigned distance between two binary angles.
u16 BallAngleBetween(u16 a, u16 b) {
  const s16 d = static_cast<s16>(static_cast<u16>(a - b));
  return static_cast<u16>(d < 0 ? -static_cast<s32>(d) : d);
}

int BallSideOf(const cPlayer* p) { return p != nullptr ? p->GetSide() : 0; }

// The pad number of the player's pad, or -1.
s32 BallPadNumberOf(const cPlayer* p) {
  const cGlobalPad* pad = p != nullptr ? p->GetGlobalPad() : nullptr;
  return pad != nullptr ? pad->m_nPadNum : -1;
}

cFielder* BallAsFielder(cPlayer* p) {
  return p != nullptr && p->GetClassType() == FIELDER ? static_cast<cFielder*>(p) : nullptr;
}

// A field player in the sliding part of its slide attack.
bool BallIsSliding(const cFielder* f) {
  return f != nullptr && !f->IsFrozen() && f->m_eActionState == ACTION_SLIDE_ATTACK &&
         (f->mActionSlideAttackVars.eSlideAttackState == SLIDE_ATTACK_DOWN ||
          f->mActionSlideAttackVars.eSlideAttackState == SLIDE_ATTACK_DECELERATE);
}

// The carrier goes down under the slide; a carrier knocked over cannot keep
// the ball, so the slider can take it (PickupBall needs a free ball).
void BallKnockOver(cFielder* owner, cFielder* slider) {
  owner->InitActionSlideAttackReact(slider, false);
  if (owner->GetBall() != nullptr) owner->ReleaseBall();
}

// Event GE_SLIDE_CONTACT: the slider took the ball off the carrier.
void BallRaiseSlideContact(cFielder* attacker, cFielder* target) {
  if (PlayerAttackData* data = GameEvents::Raise<PlayerAttackData>(GE_SLIDE_CONTACT)) {
    data->pAttacker = attacker;
    data->nAttackerPadID = BallPadNumberOf(attacker);
    data->pTarget = target;
  }
}

// The reception sound where p touched the pass or shot.
void BallPlayPassReceive(const cPlayer* p) {
  Audio::SoundAttributes sound;
  sound.SetSoundType(Audio::BALLSFX_PASS_RECEIVE, true);
  sound.UseStationaryPosVector(p->m_v3Position);
  Audio::gStadGenSFX.Play(sound);
}

// The trail texture of a super shot by the shooter.
const char* BallShootToScoreStreak(const cPlayer* shooter) {
  if (shooter == nullptr) return BALL_DEFAULT_STS_STREAK;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  const s32 team = info != nullptr ? info->GetTeam(static_cast<short>(BallSideOf(shooter))) : -1;
  if (!shooter->IsCaptain() && team != TEAM_DERIVEV) return BALL_DEFAULT_STS_STREAK;
  if (team < 0 || team >= static_cast<s32>(std::size(kBallTeamShootToScoreStreak))) return BALL_DEFAULT_STS_STREAK;
  return kBallTeamShootToScoreStreak[team];
}

}  // namespace

// ---- construction ---------------------------------------------------------------

cBall::cBall(eBallBare) {
  m_v3Position = BallVec(0.0f, BALL_START_Y, BALL_RADIUS);
  m_v3PrevPosition = m_v3Position;
  m_v3ShotOrigin = m_v3Position;
}

cBall::cBall() : cBall(BALL_BARE) {
  AssignDrawableObject(tzStringLowerHash(BALL_DRAWABLE_NAME));
  m_pPhysicsBall = new PhysicsAIBall(BALL_RADIUS);
  m_pPhysicsBall->m_pAIBall = this;
  TZ_ASSERT(m_pDrawableBall);
  TZ_ASSERT(m_pPhysicsBall);
  m_pPhysicsBall->SetPosition(m_v3Position, WORLD_COORDINATES);
}

cBall::~cBall() { delete m_pPhysicsBall; }

void DestroyBall() {
  delete g_pBall;
  g_pBall = nullptr;
}

// ---- drawing ----------------------------------------------------------------------

void cBall::AssignDrawableObject(unsigned long nameHash) {
  World* world = WorldManager::s_World;
  m_pDrawableBall = world != nullptr ? world->FindDrawableObject(static_cast<u32>(nameHash)) : nullptr;
  TZ_ASSERT(m_pDrawableBall);
  if (m_pDrawableBall != nullptr) m_pDrawableBall->m_uObjectFlags |= BALL_DRAWABLE_FLAGS;
}

void cBall::SetVisible(bool visible) {
  if (m_pDrawableBall == nullptr) return;
  if (visible)
    m_pDrawableBall->m_uObjectFlags |= BALL_DRAWABLE_VISIBLE;
  else
    m_pDrawableBall->m_uObjectFlags &= ~BALL_DRAWABLE_VISIBLE;
}

const tzVector3& cBall::GetDrawablePosition() const {
  if (m_pDrawableBall == nullptr) return m_v3Position;
  return m_pDrawableBall->GetWorldMatrix().GetTranslation();
}

// ---- who holds it -------------------------------------------------------------------

cFielder* cBall::GetOwnerFielder() const { return BallAsFielder(m_pOwner); }

Goalie* cBall::GetOwnerGoalie() const {
  return m_pOwner != nullptr && m_pOwner->GetClassType() == GOALIE ? static_cast<Goalie*>(m_pOwner) : nullptr;
}

cFielder* cBall::GetPassTargetFielder() const { return BallAsFielder(m_pPassTarget); }

void cBall::SetOwner(cPlayer* p) {
#if !TZ_RELEASE
  if (doPassCounting && p != m_pOwner) {
    const int side = BallSideOf(p);
    if (side != s_nPassCountSide) {
      s_nPassCount[0] = s_nPassCount[1] = 0;
      s_nPassCountSide = side;
    }
    ++s_nPassCount[side];
    for (int s = 0; s < 2; ++s) {
      if (g_pTeams[s] != nullptr) g_pTeams[s]->m_nScore = s_nPassCount[s];
    }
  }
#endif
  m_pOwner = p;
  m_pLastTouch = p;
  ClearPassTarget();

  // The potential scorer: whoever takes the ball, keepers aside.
  if (p->GetClassType() != GOALIE && g_pGame != nullptr) g_pGame->SetPotentialScorer(p);

  if (m_pPhysicsBall != nullptr) m_pPhysicsBall->m_bUseMagnusEffect = false;
  mbCanDamage = false;
  mpDamageTarget = nullptr;
  mbIsChipShot = false;
}

void cBall::ClearOwner() {
  TZ_ASSERT(m_pOwner);
  m_pPrevOwner = m_pOwner;
  m_pOwner = nullptr;
  if (m_pPhysicsBall != nullptr) {
    m_pPhysicsBall->EnableCollisions();
    m_v3PrevPosition = m_v3Position;
    m_pPhysicsBall->GetPosition(m_v3Position);
    m_pPhysicsBall->GetLinearVelocity(m_v3Velocity);
  }
  CheckOutOfBounds();
  ++m_bBallPathChangeCount;
}

// ---- motion ---------------------------------------------------------------------------

void cBall::SetPosition(const tzVector3& position) {
  TZ_ASSERT(!std::isnan(position.x));
  m_v3Position = position;
  if (m_pPhysicsBall != nullptr) m_pPhysicsBall->SetPosition(position, WORLD_COORDINATES);
  FakeBallWorld::InvalidateBallCache();
  ++m_bBallPathChangeCount;
}

void cBall::WarpTo(const tzVector3& position) {
  SetPosition(position);
  m_v3PrevPosition = position;
}

void cBall::SetVelocity(const tzVector3& v, eSpinType spin, const tzVector3* pAngularVelocity) {
  TZ_ASSERT(!std::isnan(v.x));
  m_v3Velocity = v;
  if (m_pPhysicsBall != nullptr) m_pPhysicsBall->SetLinearVelocity(v);

  tzVector3 w = {};
  switch (spin) {
    case SPINTYPE_FORWARD:
    case SPINTYPE_BACK: {
      f32 s = gfLaunchSpin + tzRandomf(BALL_LAUNCH_SPIN_RANGE, &tzDefaultSeed);
      if (spin == SPINTYPE_BACK) s = -s;
      w = BallVec(-s * v.y, s * v.x, 0.0f);
      break;
    }
    case SPINTYPE_ROLLING:
      if (m_pPhysicsBall != nullptr)
        m_pPhysicsBall->CalcAngularFromLinearVelocity(w);
      else
        w = BallVec(-v.y / BALL_RADIUS, v.x / BALL_RADIUS, 0.0f);
      w = BallTimes(w, BALL_ROLLING_SPIN_SCALE);
      break;
    case SPINTYPE_PARAMETER:
      TZ_ASSERT(pAngularVelocity != NULL);
      if (pAngularVelocity != nullptr) w = *pAngularVelocity;
      break;
    case SPINTYPE_NONE:
    default:
      break;
  }
  SetAngularVelocity(w);
  FakeBallWorld::InvalidateBallCache();
  ++m_bBallPathChangeCount;
  m_v3ShotOrigin = m_v3Position;
}

void cBall::SetAngularVelocity(const tzVector3& w) {
  const tzVector3& v3Velocity = w;
  TZ_ASSERT(!std::isnan(v3Velocity.x));
  TZ_ASSERT(!std::isnan(v3Velocity.y));
  if (m_pPhysicsBall == nullptr) return;
  m_pPhysicsBall->SetAngularVelocity(w);
  m_pPhysicsBall->SetUseAngularVelocity(true);
}

void cBall::Shoot(const tzVector3& velocity, const tzVector3& spin, eSpinType spinType, bool bShootToScore,
                  bool bPerfect, bool bChip) {
#if !TZ_RELEASE
  if (GetPrevOwner() == nullptr)
    tzAssertFail("\"Shot ball must have a prev owner\" : GetPrevOwner() != NULL", __FILE__, __LINE__, true);
#endif
  cTeam* otherTeam = m_pPrevOwner != nullptr ? g_pTeams[1 - BallSideOf(m_pPrevOwner)] : nullptr;
  cPlayer* keeper = otherTeam != nullptr ? otherTeam->GetGoalie() : nullptr;

#if TZ_RELEASE
  // The shot leaves through the one launch; the shooter's own spin, curl and
  // damage (set before the shot) are kept.
  const bool magnus = m_pPhysicsBall != nullptr && m_pPhysicsBall->m_bUseMagnusEffect;
  const bool canDamage = mbCanDamage;
  cPlayer* damageTarget = mpDamageTarget;
  ShootRelease(velocity, spinType);
  if (spinType == SPINTYPE_PARAMETER) SetAngularVelocity(spin);
  if (m_pPhysicsBall != nullptr) m_pPhysicsBall->m_bUseMagnusEffect = magnus;
  mbCanDamage = canDamage;
  mpDamageTarget = damageTarget;
#else
  SetVelocity(velocity, spinType, &spin);
#endif
  m_tNoPickupTimer.SetSeconds(gfShotNoPickupTime);
  m_tShotTimer.SetSeconds(BALL_SHOT_TIME);
  mbIsChipShot = bChip;
  mbIsShootToScoreShot = bShootToScore;
  mbIsPerfectShot = bPerfect;
  m_pShooter = nullptr;

  // A curling shot: turn the launch so that the bent path ends on target.
  if (m_pPhysicsBall != nullptr && m_pPhysicsBall->m_bUseMagnusEffect) {
    const tzVector3 toTarget = BallMinus(m_v3ShotTarget, m_v3Position);
    tzVector3 predicted = m_v3ShotTarget;
    tzVector3 predictedVelocity = {};
    FakeBallWorld::GetPredictedPosAtDistance(BallLength(toTarget), predicted, predictedVelocity);
    tzQuaternion q = {{{0.0f, 0.0f, 0.0f, 1.0f}}};
    GetRotationBetweenVectors(q, BallMinus(predicted, m_v3Position), toTarget);
    m_v3Velocity = BallRotatedBy(q, velocity);
    if (m_v3Velocity.z < BALL_CURL_MIN_Z_SPEED && m_v3Position.z < BALL_CURL_MIN_Z_SPEED)
      m_v3Velocity.z = BALL_CURL_MIN_Z_SPEED;
    const f32 halfWidth = cField::mv3FieldPosition.y;
    if (m_v3Position.y > halfWidth - BALL_CURL_WALL_BAND) {
      if (m_v3Velocity.y > -BALL_CURL_WALL_SPEED) m_v3Velocity.y = -BALL_CURL_WALL_SPEED;
    } else if (m_v3Position.y < BALL_CURL_WALL_BAND - halfWidth) {
      if (m_v3Velocity.y < BALL_CURL_WALL_SPEED) m_v3Velocity.y = BALL_CURL_WALL_SPEED;
    }
    m_pPhysicsBall->SetLinearVelocity(m_v3Velocity);
    FakeBallWorld::InvalidateBallCache();
  }

  if (keeper != nullptr && keeper->GetClassType() == GOALIE) {
    Goalie* goalie = static_cast<Goalie*>(keeper);
    if (bShootToScore)
      goalie->InitActionSTSSetup();
    else
      goalie->InitActionSaveSetup(true);
  }
}

namespace {

// 1 - e^(-u) through the polynomial for e^(u/4).
f32 BallOneMinusExpNeg(f32 u) {
  f32 p = 0.0f;
  for (int i = static_cast<int>(std::size(kBallExpQuarter)) - 1; i >= 0; --i) p = p * u + kBallExpQuarter[i];
  const f32 p2 = p * p;
  return 1.0f - 1.0f / (p2 * p2);
}

}  // namespace

bool cBall::ShootAtFast(tzVector3& outVelocity, const tzVector3& target, float time) {
  const f32 k = g_BallAirResistance * gfAirResist;
  const f32 gravity = m_pPhysicsBall != nullptr ? m_pPhysicsBall->m_Gravity : BALL_GRAVITY;
  const f32 g = gfGravity * gravity;
  const f32 denominator = BallOneMinusExpNeg(k * time);
  // No flight time (the target on the ball), or no drag: no launch solves it.
  if (!(time > 0.0f) || !(k > 0.0f) || !(denominator > 0.0f)) return false;
  const tzVector3& from = m_v3Position;
  outVelocity.x = k * (target.x - from.x) / denominator;
  outVelocity.y = k * (target.y - from.y) / denominator;
  outVelocity.z = g / k + k * ((target.z - from.z) - g * time / k) / denominator;
  return true;
}

tzVector3 cBall::SolveLaunchVelocity(const tzVector3& target, float time) const {
  const f32 k = g_BallAirResistance * gfAirResist;
  const f32 gravity = m_pPhysicsBall != nullptr ? m_pPhysicsBall->m_Gravity : BALL_GRAVITY;
  const f32 g = gfGravity * gravity;
  // A flight shorter than a step (a ball on its target, a speed of 0) would
  // divide by nothing: it takes one step.
  const f32 step = FixedUpdateClock::GetPhysicsUpdateTick();
  const f32 t = std::isfinite(time) && time >= step ? time : step;
  const tzVector3 d = BallMinus(target, m_v3Position);
  tzVector3 v;
  const f32 denominator = k > 0.0f ? BallOneMinusExpNeg(k * t) : 0.0f;
  if (!(denominator > 0.0f)) {
    // No drag: the parabola.
    v = BallVec(d.x / t, d.y / t, d.z / t - 0.5f * g * t);
    return v;
  }
  const f32 f = k / denominator;
  v.x = f * d.x;
  v.y = f * d.y;
  v.z = f * (d.z - g * t / k) + g / k;
  return v;
}

// ---- passes and shots -------------------------------------------------------------------

void cBall::SlowMotionCleanup() {
  if (FixedUpdateClock::mTimeScale < 1.0f) {
    if (mbIsPerfectPass) {
      Audio::gWorldSFX.Stop(Audio::WORLDSFX_FILTER_START, cGameSFX::SFX_STOP_FIRST);
      Audio::gWorldSFX.Play(Audio::WORLDSFX_FILTER_END, 100.0f, -1.0f, true, 100.0f);
    }
    Audio::FadeFilterFromCurrentToZero();
  }
  FixedUpdateClock::mTimeScale = 1.0f;
  if (m_pBlurHandler != nullptr) {
    m_pBlurHandler->Die(gfBallBlurDieTime);
    m_pBlurHandler = nullptr;
  }
  // The shot and pass effects still on the players (read before the pass
  // flags are cleared: the flight sound stopped depends on them).
  for (const char* effect : kBallShotEffects) {
#if TZ_RELEASE
    KillBallShot(effect, true);
#else
    KillBallShot(effect);
#endif
  }
  if (mbIsPerfectPass) {
    if (PassBallData* data = GameEvents::Raise<PassBallData>(GE_PASS_TARGET_CLEARED)) {
      data->pPasser = m_pPrevOwner;
      data->pTarget = nullptr;
      data->mPasserControllerID = BallPadNumberOf(m_pPrevOwner);
    }
  }
  mbIsPerfectPass = false;
  mbIsVolleyPass = false;
}

void cBall::ClearPassTarget() {
  SlowMotionCleanup();
  m_pPassTarget = nullptr;
  m_v3PassIntercept = {};
  m_tPassTargetTimer.m_uPackedTime = 0;
  m_fTotalPassTime = 0.0f;
  if (m_uVoiceID != 0) {
    Audio::StopSFX(m_uVoiceID);
    m_uVoiceID = 0;
  }
}

void cBall::ClearShotInProgress() {
  m_tShotTimer.m_uPackedTime = 0;
  mbIsShootToScoreShot = false;
  mbIsPerfectShot = false;
  SlowMotionCleanup();
}

void cBall::UpdateTimers(float dt) {
  m_tNoPickupTimer.Countdown(dt, 0.0f);
  if (BallTimerRunning(m_tShotTimer) && m_tShotTimer.Countdown(dt, 0.0f)) ClearShotInProgress();
  if (BallTimerRunning(m_tPassTargetTimer) && m_tPassTargetTimer.Countdown(dt, 0.0f)) m_fTotalPassTime = 0.0f;
}

// ---- the trail ----------------------------------------------------------------------------

void cBall::InitiateBallBlur(eBallShotEffectType type, cPlayer* shooter) {
  if (m_pBlurHandler != nullptr) {
    BlurManager::DestroyHandler(m_pBlurHandler, BALL_BLUR_REPLACE_TIME);
    m_pBlurHandler = nullptr;
  }
  const char* texture = "global/shotstreak";
  f32 width = BALL_BLUR_WIDTH;
  f32 length = BALL_BLUR_LENGTH;
  bool additive = true;
  switch (type) {
    case BALL_EFFECT_S2S_SHOT:
      texture = BallShootToScoreStreak(shooter);
      if (g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr) {
        width = g_pGame->m_pGameTweaks->fShootToScoreBallBlurWidth;
        length = static_cast<f32>(g_pGame->m_pGameTweaks->fShootToScoreBallBlurLength);
      }
      break;
    case BALL_EFFECT_PERFECT_SHOT:
      texture = "global/greenshotstreak";
      break;
    case BALL_EFFECT_PERFECT_PASS:
      texture = "global/perfectpassstreak";
      break;
    case BALL_EFFECT_CHIP_SHOT:
      texture = "global/blueshotstreak";
      break;
    default:
      additive = false;
      break;
  }
  char name[BALL_BLUR_TEXTURE_NAME_SIZE];
  std::snprintf(name, sizeof(name), "%s", texture);
  m_pBlurHandler = BlurManager::GetNewHandler(name, width, length, additive);
}

void cBall::KillBlurHandler() {
  if (m_pBlurHandler == nullptr) return;
  m_pBlurHandler->Die(0.0f);
  m_pBlurHandler = nullptr;
}

// ---- each step ------------------------------------------------------------------------------

void cBall::PostPhysicsUpdate(float dt) {
  m_v3PrevPosition = m_v3Position;
  if (m_pPhysicsBall != nullptr) {
    m_pPhysicsBall->GetPosition(m_v3Position);
    m_pPhysicsBall->GetLinearVelocity(m_v3Velocity);
  }
  CheckOutOfBounds();
  if (mbCanDamage && mpDamageTarget != nullptr) UpdateHoming();
  UpdateOrientation(dt);
  if (m_pBlurHandler != nullptr) m_pBlurHandler->AddViewOrientedPoint(m_v3Position, m_v3Velocity);
}

void cBall::CheckOutOfBounds() {
#if !TZ_RELEASE
  const f32 X = cField::mv3FieldPosition.x;
  const f32 Y = cField::mv3FieldPosition.y;
  const f32 now = FixedUpdateClock::mSimulationTime;
  const tzVector3& p = m_v3Position;
  const bool inside = std::fabs(p.x) <= X + BALL_BOUNDS_MARGIN_X && std::fabs(p.y) <= Y + BALL_BOUNDS_MARGIN_Y &&
                      p.z >= 0.0f && p.z <= BALL_BOUNDS_MAX_Z;
  if (s_fLastValidPositionTime <= 0.0f || inside) {
    s_fLastValidPositionTime = now;
    return;
  }
  if (now - s_fLastValidPositionTime <= BALL_BOUNDS_RETURN_TIME) return;
  // Left outside too long: back onto the pitch, at rest.
  m_v3Position = BallVec(BallClamp(p.x, -X, X), BallClamp(p.y, -Y, Y), BallClamp(p.z, 0.0f, BALL_BOUNDS_RETURN_MAX_Z));
  m_v3Velocity = {};
  if (m_pPhysicsBall != nullptr) {
    m_pPhysicsBall->SetPosition(m_v3Position, WORLD_COORDINATES);
    m_pPhysicsBall->SetLinearVelocity(m_v3Velocity);
  }
  FakeBallWorld::InvalidateBallCache();
#endif
}

void cBall::UpdateHoming() {
  tzVector3 p0 = m_v3PrevPosition;
  tzVector3 p1 = m_v3Position;
  if (p0.z < BALL_HOMING_MIN_Z) p0.z = BALL_HOMING_MIN_Z;
  if (p1.z < BALL_HOMING_MIN_Z) p1.z = BALL_HOMING_MIN_Z;
  tzVector3 s = BallMinus(p1, p0);
  tzVector3 g = BallMinus(mpDamageTarget->m_v3Position, p0);
  const f32 dg = BallLength(g);
  const f32 ds = BallLength(s);
  // A ball that did not move, or stands on its target, has no direction to
  // steer by this step.
  if (!(dg > 0.0f) || !(ds > 0.0f)) return;
  if (dg < ds) {
    s = BallTimes(s, dg / ds);
  } else {
    g.x *= ds / dg;
    g.y *= ds / dg;
  }
  f32 w = 0.5f;
  if (dg < BALL_HOMING_STEER_DISTANCE) w = 0.5f + 0.5f * (1.0f - dg / BALL_HOMING_STEER_DISTANCE);
  const tzVector3 n = BallVec((1.0f - w) * s.x + w * g.x, (1.0f - w) * s.y + w * g.y, s.z);
  const f32 nn = BallDot(n, n);
  if (!(nn > 0.0f)) return;
  SetPosition(BallPlus(p0, n));

  const tzVector3 v = m_v3Velocity;
  tzVector3 v3BallVel = BallTimes(n, BallDot(v, n) / nn);
  v3BallVel.z = v.z;
  const f32 speed = BallLength(v3BallVel);
  if (speed < BALL_HOMING_MIN_SPEED) {
    // A velocity square to the step keeps nothing to scale: take the step's way.
    v3BallVel = speed > 0.0f ? BallTimes(v3BallVel, BALL_HOMING_MIN_SPEED / speed)
                             : BallTimes(n, BALL_HOMING_MIN_SPEED / std::sqrt(nn));
  }
  if (m_v3Position.z < BALL_HOMING_FLOOR_Z && v3BallVel.z < 0.0f) v3BallVel.z = 0.0f;
  TZ_ASSERT(!std::isnan(v3BallVel.x));
  m_v3Velocity = v3BallVel;
  if (m_pPhysicsBall != nullptr) m_pPhysicsBall->SetLinearVelocity(v3BallVel);
}

void cBall::UpdateOrientation(float dt) {
  tzQuaternion delta = {{{0.0f, 0.0f, 0.0f, 1.0f}}};
  if (m_pOwner == nullptr) {
    const bool spinning =
        m_pPhysicsBall != nullptr && (m_pPhysicsBall->m_bUseAngularVel || m_pPhysicsBall->m_fSpinTimer > 0.0f);
    if (spinning) {
      tzVector3 w;
      m_pPhysicsBall->GetAngularVelocity(w);
      const f32 spin = BallLength(w);
      if (spin > BALL_MIN_SPIN) tzMakeQuat(delta, BallTimes(w, 1.0f / spin), spin * dt);
    } else {
      delta = BallRollingRotation(m_v3Velocity, dt);
    }
  } else {
    if (m_pPhysicsBall != nullptr) m_pPhysicsBall->SetUseAngularVelocity(false);
    if (m_pOwner->m_eBallRotationMode == BRM_ANIMATED) {
      const cPoseAccumulator* pose = m_pOwner->m_pPoseAccumulator;
      const int joint = m_pOwner->m_nBallJointIndex;
      if (pose != nullptr && joint >= 0) {
        tzQuaternion facing, inverse, turned;
        tzMakeQuat(facing, BallVec(0.0f, 0.0f, 1.0f), BallAngleToRadians(m_pOwner->m_aActualFacingDirection));
        tzQuatInverse(inverse, facing);
        tzMultQuat(turned, pose->GetRotAccum(joint).q, facing);
        tzMultQuat(delta, inverse, turned);
      }
    } else if (m_pOwner->m_eBallRotationMode == BRM_MATCH_VELOCITY) {
      delta = BallRollingRotation(m_v3Velocity, dt);
    }
  }
  tzQuaternion turned;
  tzMultQuat(turned, delta, m_qOrientation);
  tzQuatNormalize(m_qOrientation, turned);
}

// ---- contacts --------------------------------------------------------------------------------

void cBall::CollideWithWallCallback() {
  if (BallTimerRunning(m_tNoPickupTimer)) return;
  ClearPassTarget();
  ClearShotInProgress();
}

void cBall::CollideWithGroundCallback() { ClearPassTarget(); }

void cBall::CollideWithCharacterCallback(cPlayer* p) {
  cFielder* fielder = BallAsFielder(p);
#if TZ_RELEASE
  // A free ball reaching anyone ends its shot effects and any slow motion (a
  // held ball's touches leave its carrier's super shot alone).
  if (m_pOwner == nullptr) ClearBallEffects();
#endif

  // A damaging ball knocks down the first field player it reaches.
  if (mbCanDamage && fielder != nullptr) {
    const tzVector3 from = m_pPrevOwner != nullptr ? m_pPrevOwner->m_v3Position : m_v3Position;
    const u16 a = BallDirectionAngle(m_v3Position.x - from.x, m_v3Position.y - from.y);
    if (fielder->m_ePowerup == POWER_UP_STAR || fielder->mActionShootToScoreVars.isCurrentlyInvincible) {
      if (fielder->m_pPhysicsCharacter != nullptr) fielder->m_pPhysicsCharacter->m_CanCollideWithBall = false;
      fielder->m_tNoPickupTimer.SetSeconds(gfBallAwayFromCharacterWaitTime);
    } else {
      if (fielder->GetBall() == this) fielder->ReleaseBall();
      fielder->InitActionHitReact(m_pPrevOwner, a, true);
    }
    m_tNoPickupTimer.m_uPackedTime = 0;
    mbCanDamage = false;
    mpDamageTarget = nullptr;

    tzVector3 v = m_v3Velocity;
    const cPlayer* shooter = m_pShooter != nullptr ? m_pShooter : m_pPrevOwner;
    const tzVector3 away = shooter != nullptr ? BallMinus(m_v3Position, shooter->m_v3Position) : v;
    if (BallDot(away, v) > 0.0f) {
      v = BallTimes(v, -BALL_DAMAGE_BOUNCE_SCALE);
      SetPosition(m_v3PrevPosition);
    } else {
      v = BallTimes(v, BALL_DAMAGE_BOUNCE_SCALE);
    }
    v.z += BALL_DAMAGE_LIFT_BASE + tzRandomf(BALL_DAMAGE_LIFT_RANGE, &tzDefaultSeed);
    v.y += BALL_DAMAGE_SIDE_BASE + tzRandomf(BALL_DAMAGE_SIDE_RANGE, &tzDefaultSeed);
    m_v3Velocity = v;
    if (m_pPhysicsBall != nullptr) m_pPhysicsBall->SetLinearVelocity(v);
  }

  // A touched shot is over.
  if (BallTimerRunning(m_tShotTimer)) {
    ClearShotInProgress();
    if (p->GetClassType() != GOALIE) BallPlayPassReceive(p);
  }

  // A touched pass is over; a slide through it earns the interception.
  if (m_pPassTarget != nullptr) {
    if (!p->IsOnSameTeam(m_pPassTarget)) BallPlayPassReceive(p);
    ClearPassTarget();
    m_uGoalType = BALL_GOAL_TYPE_NEUTRAL;
    if (BallIsSliding(fielder)) fielder->DoAwardPowerupStuff(AWARD_POWERUP_INTERCEPT_PASS, 0.0f);
  }

  cFielder* owner = GetOwnerFielder();
  if (owner != nullptr && fielder != nullptr && !owner->IsOnSameTeam(fielder)) CollideWithCarrier(owner, fielder);

  if (m_pOwner == nullptr) {
    m_pLastTouch = p;
    FakeBallWorld::InvalidateBallCache();
    ++m_bBallDeflectCount;
  }
  ++m_bBallPathChangeCount;
  if (fielder != nullptr) m_v3ShotOrigin = m_v3Position;
}

void cBall::CollideWithCarrier(cFielder* owner, cFielder* p) {
  owner->TestCollisionForInvicibility(p);
  if (BallIsSliding(p)) {
    const f32 reach = p->GetTweaks() != nullptr ? p->GetTweaks()->fPhysCapsuleRadius : 0.0f;
    const f32 facing = BallAngleToRadians(p->m_aActualFacingDirection);
    const f32 slideX = p->m_v3Position.x + reach * std::cos(facing);
    const f32 slideY = p->m_v3Position.y + reach * std::sin(facing);
    if (BallIsSliding(owner)) {
      const u16 toSlide = BallDirectionAngle(slideX - owner->m_v3Position.x, slideY - owner->m_v3Position.y);
      if (BallAngleBetween(toSlide, owner->m_aActualFacingDirection) <= BALL_SLIDE_FACE_ANGLE) {
        // Face to face: the slower slide loses, the carrier keeps a tie.
        if (owner->m_fActualSpeed < p->m_fActualSpeed) {
          BallKnockOver(owner, p);
          p->mActionSlideAttackVars.bAttackSucceeded = true;
          p->PickupBall(this);
          BallRaiseSlideContact(p, owner);
        } else {
          p->InitActionSlideAttackReact(owner, false);
          owner->mActionSlideAttackVars.bAttackSucceeded = true;
        }
      } else {
        BallKnockOver(owner, p);
        p->DoPenaltyCardBooking(owner, PEN_TYPE_SLIDE_WITH_BALL);
        p->mActionSlideAttackVars.bAttackSucceeded = true;
        if (p->CanPickupBall(this)) {
          p->PickupBall(this);
          BallRaiseSlideContact(p, owner);
        }
      }
    } else {
      BallKnockOver(owner, p);
      p->DoPenaltyCardBooking(owner, PEN_TYPE_SLIDE_WITH_BALL);
      p->mActionSlideAttackVars.bAttackSucceeded = true;
      p->PickupBall(this);
      BallRaiseSlideContact(p, owner);
    }
    return;
  }

  if (BallIsSliding(owner)) {
    p->InitActionSlideAttackReact(owner, false);
    owner->mActionSlideAttackVars.bAttackSucceeded = true;
    return;
  }

  // A turbo run carries the ball loose for most of its stride.
  const cPN_SAnimController* run = owner->m_pCurrentAnimController;
  const f32 stride = run != nullptr ? run->m_fTime : 0.0f;
  if (owner->m_eActionState != ACTION_RUNNING_WB_TURBO || !(stride > g_fTurboStartBallReleasedTime) ||
      !(stride < g_fTurboEndBallReleasedTime) || p->IsFallenDown(0.0f))
    return;
  owner->ReleaseBall();
  const u16 toBall = BallDirectionAngle(m_v3Position.x - p->m_v3Position.x, m_v3Position.y - p->m_v3Position.y);
  const bool running = p->m_eActionState == ACTION_RUNNING || p->m_eActionState == ACTION_SLIDE_ATTACK;
  if (running && BallAngleBetween(toBall, p->m_aActualFacingDirection) <= BALL_STEAL_FACING_ANGLE) {
    p->PickupBall(this);
    BallRaiseSlideContact(p, owner);
    p->CleanUpAction();
    p->m_eActionState = ACTION_RUNNING_WB;
    p->mActionRunningVars = {};
    p->m_aDesiredMovementDirection = p->m_aActualFacingDirection;
    p->m_aActualMovementDirection = p->m_aActualFacingDirection;
  } else {
    owner->ShootBallDueToContact(p->m_v3Velocity);
    for (cFielder* f : {owner, p}) {
      if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->m_CanCollideWithBall = false;
      f->m_tNoPickupTimer.SetSeconds(gfBallAwayFromCharacterWaitTime);
    }
  }
  owner->InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f);
}
