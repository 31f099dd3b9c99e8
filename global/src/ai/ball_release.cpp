// The release program's match ball: the one launch every kick goes through,
// the perfect pass's events, the clearing of every shot effect, the goal
// check's net test and the landing prediction.
#include <cmath>

#include "engine/global/src/math/random.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// The perfect pass's trail sound may still be faded out (cleared once its
// fade has begun, set again when the pass ends).
bool gbCanFadeOutPerfectPassSFX = true;

namespace {

// A forward or back spin's factor: this plus a random part below the range.
constexpr f32 kReleaseSpinBase = 0.5f;
// With the base of 0.5 the factor runs from 0.5 up to 2.5.
constexpr f32 kReleaseSpinRange = 2.0f;
// The no-pickup time of every launch.
constexpr f32 kReleaseNoPickupTime = 0.1f;
// Above this height the ball is still coming down.
constexpr f32 kReleaseLandingHeight = 1.0f;
// The landing time when the ball never comes down.
constexpr f32 kReleaseNeverLands = 100000000.0f;
// How far beyond the centre line the ball must lie to be in a side's net.
constexpr f32 kReleaseNetDepth = 1.0f;

// Gives -1 for a null player as well as for one without a pad, so the passer can be handed in
// unchecked.
s32 ReleasePadNumberOf(const cPlayer* p) {
  const cGlobalPad* pad = p != nullptr ? p->GetGlobalPad() : nullptr;
  return pad != nullptr ? pad->m_nPadNum : -1;
}

void RaisePerfectPassEvent(u32 number, cPlayer* passer, cPlayer* target) {
  if (PassBallData* data = GameEvents::Raise<PassBallData>(number)) {
    data->pPasser = passer;
    data->pTarget = target;
    data->mPasserControllerID = ReleasePadNumberOf(passer);
  }
}

}  // namespace

// The timers run down only in gameplay and overtime, while the trail sound check at the end runs
// in every state.
void cBall::Update(float dt) {
  const eGameState state = g_pGame != nullptr ? g_pGame->m_eGameState : GS_NONE;
  if (state == GS_GAMEPLAY || state == GS_OVERTIME) {
    m_tNoPickupTimer.Countdown(dt, 0.0f);
    // A packed time of 0 marks a stopped timer. Testing it first makes the expiry work run once
    // per shot instead of on each later step.
    if (m_tShotTimer.m_uPackedTime != 0 && m_tShotTimer.Countdown(dt, 0.0f)) {
      m_tShotTimer.m_uPackedTime = 0;
      mbIsShootToScoreShot = false;
      mbIsPerfectShot = false;
      ClearBallEffects();
    }
    if (m_tPassTargetTimer.m_uPackedTime != 0 && m_tPassTargetTimer.Countdown(dt, 0.0f)) m_fTotalPassTime = 0.0f;
  }
  const GameTweaks* gt = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  if (m_pPassTarget != nullptr && mbIsPerfectPass && gbCanFadeOutPerfectPassSFX && gt != nullptr &&
      m_tPassTargetTimer.GetSeconds() < gt->fFadePerfectPassTrailSFXStartTime)
    gbCanFadeOutPerfectPassSFX = false;
}

// Sets the linear velocity, then the spin, then resets the per-launch state. Without a physics
// body the AI side is still updated, so the two agree whenever a body exists.
void cBall::ShootRelease(const tzVector3& v, eSpinType spin) {
  m_v3Velocity = v;
  if (m_pPhysicsBall != nullptr) m_pPhysicsBall->SetLinearVelocity(v);

  tzVector3 w = {};
  switch (spin) {
    case SPINTYPE_FORWARD:
    case SPINTYPE_BACK: {
      f32 s = tzRandomf(kReleaseSpinRange, &tzDefaultSeed) + kReleaseSpinBase;
      if (spin == SPINTYPE_BACK) s = -s;
      // The axis is level and at right angles to the flight. With v = (10, 0, 5) and s = 1.5 the
      // spin is (0, 15, 0), and a back spin gives (0, -15, 0).
      w = tzVector3{{{-s * v.y, s * v.x, 0.0f}}};
      break;
    }
    case SPINTYPE_ROLLING:
      if (m_pPhysicsBall != nullptr)
        m_pPhysicsBall->CalcAngularFromLinearVelocity(w);
      else
        w = tzVector3{{{-v.y / BALL_RADIUS, v.x / BALL_RADIUS, 0.0f}}};
      // The scale applies to both sources of the rolling spin, the body's own calculation and the
      // fallback of speed divided by radius.
      w = tzVector3{{{w.x * BALL_ROLLING_SPIN_SCALE, w.y * BALL_ROLLING_SPIN_SCALE, w.z * BALL_ROLLING_SPIN_SCALE}}};
      break;
    case SPINTYPE_NONE:
    // These leave w at zero, which is still written to the body below and so wipes the spin of the
    // previous launch.
    case SPINTYPE_PARAMETER:
    default:
      break;
  }

  if (m_pPhysicsBall != nullptr) {
    m_pPhysicsBall->SetAngularVelocity(w);
    m_pPhysicsBall->SetUseAngularVelocity(true);
    tzMatrix3 identity;
    identity.SetIdentity();
    m_pPhysicsBall->SetRotation(identity);
    m_pPhysicsBall->m_bUseMagnusEffect = false;
  }
  FakeBallWorld::InvalidateBallCache();
  ++m_bBallPathChangeCount;
  m_v3ShotOrigin = m_v3Position;
  m_tNoPickupTimer.SetSeconds(kReleaseNoPickupTime);
  // These are left over from the previous launch. A caller that wants a chip shot or a damaging
  // ball has to set them after this call.
  mbCanDamage = false;
  mpDamageTarget = nullptr;
  mbIsChipShot = false;
}

// Does nothing when the flag already has the wanted value, so no event is repeated. The event
// reads m_pPrevOwner and m_pPassTarget, which must be set before the pass is switched on.
void cBall::SetPerfectPass(bool bOn, bool bSilent) {
  if ((mbIsPerfectPass != 0) == bOn) return;
  if (!bSilent) {
    if (bOn)
      RaisePerfectPassEvent(GE_PASS_RELEASED, m_pPrevOwner, m_pPassTarget);
    else
      RaisePerfectPassEvent(GE_PASS_TARGET_CLEARED, m_pPrevOwner, nullptr);
  }
  mbIsPerfectPass = bOn;
}

// Only the pointer is dropped here. The handler fades by itself for gfBallBlurDieTime, and a
// second call finds nothing to do.
void cBall::ClearBallBlur() {
  if (m_pBlurHandler == nullptr) return;
  m_pBlurHandler->Die(gfBallBlurDieTime);
  m_pBlurHandler = nullptr;
}

void cBall::ClearBallEffects() {
  // Taken before anything is cleared, because both the sound stop and the event below depend on
  // it.
  const bool wasPerfectPass = mbIsPerfectPass != 0;
  if (wasPerfectPass) Audio::gWorldSFX.Stop(Audio::WORLDSFX_FILTER_START, cGameSFX::SFX_STOP_ALL);
  Audio::FadeFilterFromCurrentToZero();
  FixedUpdateClock::mTimeScale = 1.0f;
  ClearBallBlur();
  KillBallShot("ball_shot_perfect_glow", true);
  KillBallShot("ball_pass_perfect_glow", true);
  KillBallShot("shoot_to_score_shot", false);
  KillBallShot("ball_shot_onetimer", false);
  Audio::gStadGenSFX.Stop(Audio::BALLSFX_PASS_VOLLEY_FLY, cGameSFX::SFX_STOP_ALL);
  Audio::gStadGenSFX.Stop(Audio::BALLSFX_PASS_PERFECT_FLY, cGameSFX::SFX_STOP_ALL);
  Audio::gStadGenSFX.Stop(Audio::BALLSFX_KICK_S2S_FLAME, cGameSFX::SFX_STOP_ALL);
  if (wasPerfectPass) RaisePerfectPassEvent(GE_PASS_TARGET_CLEARED, m_pPrevOwner, nullptr);
  mbIsPerfectPass = false;
  mbIsVolleyPass = false;
  gbCanFadeOutPerfectPassSFX = true;
}

// Besides testing, this changes state: a hit may mark the goal as an own goal and ends the ball's
// ability to damage. On false, nSide is left untouched.
bool cBall::GetInNet(int& nSide) {
  if (m_pOwner != nullptr) {
    if (!m_pOwner->IsGoalieType()) return false;
    const PhysicsCharacter* body = m_pOwner->m_pPhysicsCharacter;
    if (body != nullptr && body->m_CanCollidedWithGoalLine) return false;
  }
  if (m_pPhysicsBall == nullptr || !m_pPhysicsBall->mbIsInsideNet) return false;

  // The result rests on mbIsInsideNet alone, so nSide can still be -1 when true is returned.
  nSide = -1;
  for (int side = 0; side < 2; ++side) {
    const cTeam* team = g_pTeams[side];
    const cNet* net = team != nullptr ? team->m_pNet : nullptr;
    // The sign of m_fDirection picks the half: with a direction of -1 and x = -20 the product is
    // 20, beyond the depth of 1.
    if (net != nullptr && m_v3Position.x * net->m_fDirection > kReleaseNetDepth) nSide = side;
  }
  // An owner at this point can only be a goalkeeper, since any other was turned away at the top.
  if (m_pOwner != nullptr && m_uGoalType != BALL_GOAL_TYPE_SUPER_SHOT &&
      m_uGoalType != BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE)
    m_uGoalType = BALL_GOAL_TYPE_OWN_GOAL;
  mbCanDamage = false;
  mpDamageTarget = nullptr;
  return true;
}

const tzVector3& cBall::GetAIVelocity() const {
  return m_pOwner != nullptr ? m_pOwner->m_v3Velocity : m_v3Velocity;
}

// Solves z + vz*t + g*t*t/2 = 0 for the earliest time not below zero. Bounces and spin play no
// part.
f32 cBall::PredictLandingSpotAndTime(tzVector3& v3Spot) const {
  if (m_v3Position.z <= kReleaseLandingHeight) {
    v3Spot = m_v3Position;
    return 0.0f;
  }
  const f32 g = m_pPhysicsBall != nullptr ? m_pPhysicsBall->m_Gravity : BALL_GRAVITY;
  const f32 a = 0.5f * g;
  const f32 b = m_v3Velocity.z;
  const f32 c = m_v3Position.z;
  f32 t = kReleaseNeverLands;
  if (std::fabs(a) > 0.0f) {
    // With g = -10, height 5 and no vertical speed, a is -5 and disc is 100. The roots are 1 and
    // -1, so the ball lands after 1 second.
    const f32 disc = b * b - 4.0f * a * c;
    if (disc >= 0.0f) {
      const f32 root = std::sqrt(disc);
      const f32 t0 = (-b - root) / (2.0f * a);
      const f32 t1 = (-b + root) / (2.0f * a);
      const f32 lo = t0 < t1 ? t0 : t1;
      const f32 hi = t0 < t1 ? t1 : t0;
      if (lo >= 0.0f)
        t = lo;
      else if (hi >= 0.0f)
        t = hi;
    }
  } else if (b < 0.0f) {
    // Without gravity the path is straight, and only a falling ball reaches the ground.
    t = -c / b;
  }
  // For a ball that never lands this lies 100000000 seconds along its path, so check the returned
  // time before using the spot.
  v3Spot = tzVector3{{{m_v3Position.x + t * m_v3Velocity.x, m_v3Position.y + t * m_v3Velocity.y, 0.0f}}};
  return t;
}
