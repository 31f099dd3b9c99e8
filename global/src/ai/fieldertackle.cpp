// The field player's physical moves and its turn on the spot: the slide
// tackle, the body check, the deke past a defender, the idle turn and the
// electrocution against the electric side-line wall.  What a tackle or a hit
// does to its victim is decided when the bodies touch and played by the
// reactions (fielderreact.cpp).
#include <cmath>
#include <cstdlib>

#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/solvers.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Added to the slider's capsule radius: nearer to the ball than this sum he does not turn to the
// aim point. With a radius of 0.4 the limit is 0.5.
f32 gfSlideAttackTooCloseToBall = 0.1f;
f32 g_fAttackFootToLooseBallRadius = 0.05f;
f32 gfFrameToStartTrail = 2.0f;
f32 gfDekeSpeedScaling = 1.5f;
// Normalised clip time, not seconds: ActionDeke looks for a beaten attacker during the first three
// quarters of the deke clip.
f32 gfCheckForSuccessfulDekeTime = 0.75f;
f32 gfDistForSuccess = 2.5f;
f32 gfDekeSecretTurboMoveAIChance = 0.2f;
f32 gfDekeSpeedTime = 0.5f;
f32 g_fIdleTurnDirectionSeekSpeed = 65000.0f;
f32 g_fIdleTurnDirectionSeekFalloff = 0.0f;
f32 gElectrocutionTime = 1.0f;

namespace {

// A star slider curves toward the ball at this rate while the ball is not
// behind the new direction (cosine at least this).
constexpr f32 kStarTargetSeekSpeed = 8.5f;
constexpr f32 kStarTargetSeekCosDelta = 0.0f;
// The hit clip's lunge: its root between these keys, over a third of a second.
constexpr f32 kHitLungeFromKey = 4.0f;
constexpr f32 kHitLungeToKey = 14.0f;
constexpr f32 kHitLungeSeconds = 1.0f / 3.0f;
// A target that cannot be caught is aimed this far ahead.
constexpr f32 kHitNoRootAimTime = 0.3f;
constexpr f32 kHitPlaybackSpeed = 1.5f;
// The second stick at rest, normalised.
constexpr f32 kDekeStickRestMagnitude = 0.0001f;
// The deke's first-best search.
constexpr f32 kDekeStartScore = 99999.9f;
// Distances beyond this are scored as kDekeFarScore, which still lies below kDekeStartScore, so a
// very distant opponent can be chosen when there is no better one.
constexpr f32 kDekeFarDistance = 9999.0f;
constexpr f32 kDekeFarScore = 9999.9f;
// The electrocution: the throw back from the wall in the body's frame, its
// gravity and air resistance, and the height above the idle pose's hips at
// which the shaking body hangs.
constexpr tzVector3 kElectrocutionInitialVelocity = {-5.0f, 0.0f, 5.0f};
constexpr f32 kElectrocutionGravity = -30.0f;
constexpr f32 kElectrocutionResistance = 0.99f;
constexpr f32 kElectrocutionMinHipRaise = 0.1f;
// The sounds' volume.
constexpr f32 kTackleSoundVolume = 100.0f;
constexpr f32 kTackleSoundAtOnce = -1.0f;

// Null while there is no game; callers test the result and fall back to 0.
const GameTweaks* TackleGameTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

const FielderTweaks* TackleTweaks(const cFielder* f) { return static_cast<const FielderTweaks*>(f->GetTweaks()); }

// Headings are 16-bit angles in which a full turn is 65536, so 0x4000 is a quarter turn and sums
// wrap round by themselves.
u16 HeadingOf(f32 x, f32 y) {
  tzPolar polar;
  tzCartesianToPolar(polar, x, y);
  return polar.a;
}

// Turns a wrapped difference of headings into the shorter way round: 0xF000 becomes -4096, a
// sixteenth of a turn in the negative direction.
s32 SignedAngle(u16 a) { return static_cast<s16>(a); }

// The second stick beyond its dead zone.
bool CStickPushed(const cGlobalPad* pad) {
  return pad != nullptr && (pad->polarAnalogRight.r - g_fCStickDeadZone) / (1.0f - g_fCStickDeadZone) > 0.0f;
}

// The stick's camera-remapped heading lies to the right of the facing.
bool CStickToTheRight(const cGlobalPad* pad, u16 facing) {
  // The cast back to 16 bits wraps the sum, which keeps the subtraction from the facing valid
  // across the zero heading.
  const u16 stick = static_cast<u16>(cCameraManager::m_aJoystickRemap - 0x4000 + pad->polarAnalogRight.a);
  return SignedAngle(static_cast<u16>(stick - facing)) < 0;
}

// A player without a pad, or no player at all, gives -1.
s32 PadNumberOf(const cPlayer* p) {
  const cGlobalPad* pad = p != nullptr ? p->GetGlobalPad() : nullptr;
  return pad != nullptr ? pad->m_nPadNum : -1;
}

// The record is filled in only when Raise returns one. The target may be null: the slide passes
// none, and a hit passes only a fielder.
void RaiseAttack(u32 event, cFielder* attacker, cFielder* target) {
  if (PlayerAttackData* d = GameEvents::Raise<PlayerAttackData>(event)) {
    d->pAttacker = attacker;
    d->nAttackerPadID = PadNumberOf(attacker);
    d->pTarget = target;
  }
}

// The clip's key now (normalised time x key count).
f32 CurrentKey(const cFielder* f) {
  // A clip of 30 keys at time 0.2 is at key 6. Without a clip the result is 0, which lies outside
  // the hit's window in IsGenuineHit.
  const cPN_SAnimController* clip = f->m_pCurrentAnimController;
  if (clip == nullptr || clip->m_pSAnim == nullptr) return 0.0f;
  return clip->m_fTime * static_cast<f32>(clip->m_pSAnim->GetNumKeys());
}

// In the middle of a hit: between keys 4 and 14 of the clip.
bool IsGenuineHit(const cFielder* f) {
  if (f->IsFrozen() || f->m_eActionState != ACTION_HIT) return false;
  const f32 key = CurrentKey(f);
  return key >= kHitLungeFromKey && key <= kHitLungeToKey;
}

// The movement of a clip that carries the body, from the clip's present time.
void MoveFromClip(cFielder* f, s16 turn, f32 endTime) {
  // Call this after StartActionAnim: the begin time is read from the current controller, and
  // before the switch that would still be the previous clip's.
  f->m_eMovementState = MOVEMENT_FROM_ANIM;
  f->m_nAnimTurnAdjust = turn;
  f->m_v3AnimMoveAdjust = tzVector3{};
  f->m_fAnimAdjustBeginTime = f->m_pCurrentAnimController != nullptr ? f->m_pCurrentAnimController->m_fTime : 0.0f;
  f->m_fAnimAdjustEndTime = endTime;
  f->m_bFromAnimBlended = false;
}

void FaceHeading(cFielder* f, u16 heading) {
  // The old facing must be saved before it is overwritten. The physics body holds a facing of its
  // own and is told as well.
  f->m_aPrevFacingDirection = f->m_aActualFacingDirection;
  f->m_aActualFacingDirection = heading;
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->SetFacingDirection(heading);
}

// Keeps the fielder's velocity and that of his physics body in step; writing only one would leave
// the two disagreeing.
void SetBodyVelocity(cFielder* f, const tzVector3& v) {
  f->m_v3Velocity = v;
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->SetCharacterVelocityXY(v);
}

void PlayAttackCall(cFielder* f) {
  if (f->m_pCharacterSFX != nullptr)
    f->m_pCharacterSFX->PlayRandomCharDialogue(Audio::CHAR_DIALOGUE_ATTACK, VECTORS, kTackleSoundVolume,
                                               kTackleSoundAtOnce);
}

// The star or the mushroom ends.
void EndSpeedEffect(cFielder* f) {
  if (f->m_ePowerup == POWER_UP_STAR)
    KillStar(f);
  else if (f->m_ePowerup == POWER_UP_MUSHROOM)
    KillMushroom(f);
  // Cleared only after the branch above, which uses this field to choose between the two kill
  // functions.
  f->m_ePowerup = POWER_UP_NONE;
  f->mnNumPowerups = 0;
  f->m_tPowerupEffectTime.m_uPackedTime = 0;
}

}  // namespace

// ---- the slide tackle ---------------------------------------------------------------------

f32 cFielder::GetSlideAttackSpeed() const {
  // The turbo running speed, scaled by the star's or the mushroom's factor and then by
  // gfSpeedAdjust; without either effect it is the plain turbo speed. Missing tweaks give 0.
  const FielderTweaks* t = TackleTweaks(this);
  const GameTweaks* g = TackleGameTweaks();
  f32 speed = t != nullptr ? t->fRunningTurboSpeed : 0.0f;
  const bool star = m_ePowerup == POWER_UP_STAR, mushroom = m_ePowerup == POWER_UP_MUSHROOM;
  if (speed >= 0.0f && g != nullptr) {
    if (star)
      speed *= g->fStarSpeed;
    else if (mushroom)
      speed *= g->fMushroomSpeed;
  }
  if (star || mushroom) speed *= gfSpeedAdjust;
  return speed;
}

// A time of 0 or more means the caller has chosen the aim: the given target, or the ball if there
// is none. A negative time has DoFindBestSlideAttackTarget choose. The direction is fixed here
// from the aim's predicted position; ActionSlideAttack then keeps the slide moving.
void cFielder::InitActionSlideAttack(cFielder* pTarget, f32 fTime) {
  CleanUpAction();
  m_eActionState = ACTION_SLIDE_ATTACK;
  StartActionAnim(ANIM_SATTACK);
  m_eMovementState = MOVEMENT_COAST;

  const GameTweaks* g = TackleGameTweaks();
  const f32 slideTime = g != nullptr ? g->fSlideAttackTimeToSlide : 0.0f;
  const f32 decelTime = g != nullptr ? g->fSlideAttackTimeToDecelrate : 0.0f;
  m_tSlideAttackTimer.SetSeconds(slideTime);
  mActionSlideAttackVars.eSlideAttackState = SLIDE_ATTACK_DOWN;
  mActionSlideAttackVars.bAttackSucceeded = false;
  cGlobalPad* pad = GetGlobalPad();
  // If the shoot button is already down when the slide begins, queueing waits until it has been
  // released, so that the old press is not mixed up with the next action.
  mActionSlideAttackVars.bIsBButtonReset = !(pad != nullptr && pad->IsPressed(PAD_SHOOT, true));

  // Starting from his own position makes the aim length 0 if neither target nor ball replaces it,
  // which leads to the fallback directions below.
  tzVector3 aimPosition = m_v3Position, aimVelocity = {};
  if (fTime >= 0.0f) {
    if (pTarget != nullptr) {
      aimPosition = pTarget->m_v3Position;
      aimVelocity = pTarget->m_v3Velocity;
    } else if (g_pBall != nullptr) {
      aimPosition = g_pBall->m_v3Position;
      aimVelocity = g_pBall->m_v3Velocity;
    }
  } else if (g_pBall != nullptr) {
    fTime = DoFindBestSlideAttackTarget(aimPosition, aimVelocity);
  }
  const f32 whole = slideTime + decelTime;
  // The prediction never looks past the end of the slide. With 0.5 s of sliding and 0.3 s of
  // slowing, a time of 1.2 is cut to 0.8, and a time still negative also becomes 0.8.
  const f32 lead = fTime < 0.0f || fTime > whole ? whole : fTime;
  const f32 aimX = aimPosition.x + aimVelocity.x * lead, aimY = aimPosition.y + aimVelocity.y * lead;

  const FielderTweaks* t = TackleTweaks(this);
  const f32 radius = t != nullptr ? t->fPhysCapsuleRadius : 0.0f;
  // A huge start value, so that without a ball the test for being too close cannot hold him to his
  // running direction.
  f32 ballDistance = kDekeStartScore;
  if (g_pBall != nullptr) {
    const f32 dx = g_pBall->m_v3Position.x - m_v3Position.x, dy = g_pBall->m_v3Position.y - m_v3Position.y,
              dz = g_pBall->m_v3Position.z - m_v3Position.z;
    // Measured in three dimensions, so a ball high above him does not count as close, although the
    // aim itself is taken on the ground plane.
    ballDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  f32 dirX = 0.0f, dirY = 0.0f;
  const f32 ax = aimX - m_v3Position.x, ay = aimY - m_v3Position.y;
  const f32 aimLength = std::sqrt(ax * ax + ay * ay);
  const f32 vLength = std::sqrt(m_v3Velocity.x * m_v3Velocity.x + m_v3Velocity.y * m_v3Velocity.y);
  // The length test also guards the division below; an aim point exactly at his feet has no
  // direction.
  if (ballDistance >= gfSlideAttackTooCloseToBall + radius && aimLength > 0.0f) {
    dirX = ax / aimLength;
    dirY = ay / aimLength;
    const u16 heading = HeadingOf(dirX, dirY);
    m_aDesiredFacingDirection = heading;
    FaceHeading(this, heading);
    // FaceHeading has just stored the old facing here; overwriting it makes previous and current
    // facing agree, as the turn is made at once.
    m_aPrevFacingDirection = heading;
    m_aActualMovementDirection = heading;
  } else if (vLength > 0.0f) {
    // Near the ball he slides straight on along his running direction.
    dirX = m_v3Velocity.x / vLength;
    dirY = m_v3Velocity.y / vLength;
  } else {
    // Standing still (or on the aim point) there is no running direction to
    // normalise: he slides along his facing.
    tzPolarToCartesian(dirX, dirY, m_aActualFacingDirection, 1.0f);
  }

  const f32 speed = GetSlideAttackSpeed();
  SetBodyVelocity(this, tzVector3{dirX * speed, dirY * speed, 0.0f});
  // Desired and actual speed are set together, so the slide begins at full speed instead of
  // building up to it.
  m_fDesiredSpeed = m_fActualSpeed = std::fabs(speed);

  g_pCharacterTriggerAudio->PlayChar(this, Audio::CHARSFX_SLIDE, PHYSOBJ, nullptr);
  PlayAttackCall(this);
  RaiseAttack(GE_SLIDE_START, this, nullptr);
}

// Remembers one action to follow the present move; TestQueuedActions is asked for it when the move
// ends. Pass goes before shoot, shoot before the deke button, and that before the second stick. A
// later press replaces an earlier one, and an update without input leaves the choice alone. The
// pad must not be null; both callers check it.
void cFielder::QueueNextPadAction(cGlobalPad* pad) {
  if (pad->JustPressed(PAD_PASS, true)) {
    m_eLastPadAction = PAD_PASS;
  } else if (pad->JustPressed(PAD_SHOOT, true)) {
    m_eLastPadAction = PAD_SHOOT;
    ShotMeter* meter = m_pShotMeter;
    // The meter starts at the press, while the slide or deke is still running, and its values are
    // cleared so that nothing of an earlier charge is carried over.
    meter->m_eShotMeterState = SHOT_METER_ACTIVE;
    meter->m_fTime = 0.0f;
    meter->m_fScoreValue = 0.0f;
    meter->m_fSpeedValue = 0.0f;
    meter->m_fSTSValue = 0.0f;
  } else if (pad->JustPressed(PAD_DEKE, true)) {
    m_eLastPadAction = PAD_DEKE;
  } else if (CStickPushed(pad)) {
    // The side is settled against the facing at this moment, not the facing he has when the queued
    // deke begins.
    m_eLastPadAction = CStickToTheRight(pad, m_aActualFacingDirection) ? PAD_DEKE_RIGHT : PAD_DEKE_LEFT;
  }
}

// One update of the slide: steer a star slider, try to win the ball, rebuild the velocity along
// the facing, then advance from the down phase to the decelerating one and out of the action.
void cFielder::ActionSlideAttack(float dt) {
  ActionSlideAttackVars& vars = mActionSlideAttackVars;
  cBall* ball = g_pBall;

  // The star homes in on the ball while it is not behind.
  if (!vars.bAttackSucceeded && vars.eSlideAttackState == SLIDE_ATTACK_DOWN && m_ePowerup == POWER_UP_STAR &&
      ball != nullptr) {
    const f32 bx = ball->m_v3Position.x - m_v3Position.x, by = ball->m_v3Position.y - m_v3Position.y;
    const f32 bl = std::sqrt(bx * bx + by * by);
    if (bl > 0.0f) {
      const f32 ux = bx / bl, uy = by / bl;
      // Adds a pull toward the ball to the velocity; the result is scaled back to the old speed,
      // so only the direction changes. At velocity (10, 0) with the ball along (0, 1) the sum is
      // (10, 8.5), a turn of about 40 degrees. Its cosine to the ball is about 0.65, so it is
      // accepted. Running straight away from the ball at 10 gives cosine -1 and is refused.
      const f32 nx = m_v3Velocity.x + kStarTargetSeekSpeed * ux, ny = m_v3Velocity.y + kStarTargetSeekSpeed * uy;
      const f32 nl = std::sqrt(nx * nx + ny * ny);
      if (nl > 0.0f && (nx / nl) * ux + (ny / nl) * uy >= kStarTargetSeekCosDelta) {
        const f32 speed = std::sqrt(m_v3Velocity.x * m_v3Velocity.x + m_v3Velocity.y * m_v3Velocity.y);
        SetBodyVelocity(this, tzVector3{nx / nl * speed, ny / nl * speed, 0.0f});
        const u16 heading = HeadingOf(nx, ny);
        // The facing has to follow the curve, because the velocity is rebuilt from it further
        // down; otherwise the new direction would be lost in the same update.
        m_aDesiredFacingDirection = m_aActualFacingDirection = m_aActualMovementDirection = heading;
      }
    }
  }

  // The foot meets a free ball.
  if (ball != nullptr && ball->m_pOwner == nullptr && !ball->mbCanDamage && ball->m_tShotTimer.m_uPackedTime == 0) {
    // A ball whose last owner was a goalkeeper cannot be won while its no-pickup timer is still
    // running.
    const cPlayer* released = ball->GetPrevOwner();
    const bool keeperRelease =
        ball->m_tNoPickupTimer.m_uPackedTime != 0 && released != nullptr && released->IsGoalieType();
    if (!keeperRelease) {
      // Tested afresh on each update while the ball is free. Once it has an owner this block is
      // skipped, so a success stays recorded for the rest of the slide.
      vars.bAttackSucceeded = IsBallAtBallJoint(g_fAttackFootToLooseBallRadius);
      if (vars.bAttackSucceeded) {
        // Only a ball on its way to a pass target raises the contact event; winning a loose ball
        // does not.
        if (ball->m_pPassTarget != nullptr) RaiseAttack(GE_SLIDE_CONTACT, this, nullptr);
        PickupBall(ball);
      }
    }
  }

  f32 speed = m_fActualSpeed;
  cGlobalPad* pad = GetGlobalPad();
  if (vars.bAttackSucceeded) {
    // After winning the ball he goes on at full slide speed, even in the decelerating phase;
    // otherwise the present actual speed is used.
    speed = GetSlideAttackSpeed();
    if (pad != nullptr) {
      if (vars.bIsBButtonReset) {
        if (m_pBall != nullptr) QueueNextPadAction(pad);
      } else if (pad->JustReleased(PAD_SHOOT, true)) {
        // Queueing opens with the update after the release, since this branch excludes the one
        // above.
        vars.bIsBButtonReset = true;
      }
    }
  }
  tzVector3 v = {};
  // The velocity is made anew from facing and speed on each update, so any sideways part is
  // dropped.
  tzPolarToCartesian(v.x, v.y, m_aActualFacingDirection, speed);
  SetBodyVelocity(this, v);

  if (vars.eSlideAttackState == SLIDE_ATTACK_DOWN) {
    const cPN_SAnimController* clip = m_pCurrentAnimController;
    if (clip != nullptr && clip->TestFrameTrigger(gfFrameToStartTrail)) EmitSlideTackleTrail(this);
    // The player's update counts the timer down.
    const bool timeUp = m_tSlideAttackTimer.m_uPackedTime == 0;
    // Letting go of the slide button shortens the slide. A fielder without a pad has no button to
    // release and slides until the timer runs out.
    if (timeUp || (pad != nullptr && !pad->IsPressed(PAD_SLIDE_ATTACK, true))) {
      const GameTweaks* g = TackleGameTweaks();
      vars.eSlideAttackState = SLIDE_ATTACK_DECELERATE;
      m_eMovementState = MOVEMENT_DECELERATE_EXPONENTIAL;
      m_fDecel = g != nullptr ? g->fSlideAttackDeceleration : 0.0f;
      // The same timer now measures the second phase, and the action ends when it reaches zero,
      // whatever speed is left.
      m_tSlideAttackTimer.SetSeconds(g != nullptr ? g->fSlideAttackTimeToDecelrate : 0.0f);
      m_fDesiredSpeed = 0.0f;
    }
  } else if (m_tSlideAttackTimer.m_uPackedTime == 0) {
    // A star or mushroom is used up by the slide, whether or not he won the ball.
    if (m_ePowerup == POWER_UP_STAR || m_ePowerup == POWER_UP_MUSHROOM) EndSpeedEffect(this);
    // Queued actions are tried only with the ball at his feet, and the plain clean-up runs only if
    // none of them took over.
    if (m_pBall == nullptr || !TestQueuedActions()) CleanUpAction();
    m_eLastPadAction = PAD_NONE;
  }
}

// ---- the hit ------------------------------------------------------------------------------

void cFielder::InitActionHit(cPlayer* pTarget) {
  // A hitter is not turned toward a fielder who is dekeing: he lunges along his present facing,
  // which gives the deke its chance to get past.
  const bool dekeing = pTarget != nullptr && pTarget->IsFielderType() &&
                       static_cast<cFielder*>(pTarget)->m_eActionState == ACTION_DEKE;
  if (pTarget != nullptr && !dekeing) {
    // The lunge's speed from the clip's root.
    f32 s = 0.0f;
    const cSAnim* clip = m_pAnimInventory != nullptr && ANIM_HIT_1200 < m_pAnimInventory->m_nNumProperties
                             ? m_pAnimInventory->GetAnim(ANIM_HIT_1200)
                             : nullptr;
    if (clip != nullptr && clip->GetNumKeys() > 0) {
      const f32 n = static_cast<f32>(clip->GetNumKeys());
      tzVector3 from = {}, to = {};
      clip->GetRootTrans(kHitLungeFromKey / n, from);
      clip->GetRootTrans(kHitLungeToKey / n, to);
      const f32 dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
      // Distance of the clip's root between the two keys divided by the time: a root that travels
      // 2 units in a third of a second gives a speed of 6.
      s = std::sqrt(dx * dx + dy * dy + dz * dz) / kHitLungeSeconds;
    }
    const FielderTweaks* mine = TackleTweaks(this);
    const PlayerTweaks* theirs = pTarget->GetTweaks();
    // Half the sum of the two capsule radii: radii of 0.5 and 0.7 give a reach of 0.6.
    const f32 R = 0.5f * ((mine != nullptr ? mine->fPhysCapsuleRadius : 0.0f) +
                          (theirs != nullptr ? theirs->fPhysCapsuleRadius : 0.0f));
    const f32 rx = pTarget->m_v3Position.x - m_v3Position.x, ry = pTarget->m_v3Position.y - m_v3Position.y;
    const f32 vx = pTarget->m_v3Velocity.x, vy = pTarget->m_v3Velocity.y;
    const f32 rr = rx * rx + ry * ry;
    // Already within reach he does not turn.
    if (rr > R * R) {
      int count = 0;
      f32 r1 = 0.0f, r2 = 0.0f;
      // Solves for the time t at which the target's distance equals the reach plus the lunge, |r +
      // v t| = R + s t, squared into a quadratic. For a standing target 6 away, with s = 6 and R =
      // 0.6, the terms are -36, -7.2 and 35.64, and the positive root is 0.9, that is 5.4 units at
      // speed 6.
      SolveQuadratic(vx * vx + vy * vy - s * s, 2.0f * (vx * rx + vy * ry - R * s), rr - R * R, count, r1, r2);
      f32 t = -1.0f;
      if (count >= 1 && r1 > 0.0f) t = r1;
      // The earliest positive root wins; roots at or before the present moment are no use as a
      // meeting time.
      if (count >= 2 && r2 > 0.0f && (t < 0.0f || r2 < t)) t = r2;
      if (t < 0.0f) t = kHitNoRootAimTime;
      // Aims at where the target will be at that time, not where it is now.
      FaceHeading(this, HeadingOf(rx + vx * t, ry + vy * t));
    }
  }

  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_HIT;
  StartActionAnim(ANIM_HIT_1200);
  MoveFromClip(this, 0, 1.0f);
  PlayAttackCall(this);
  // The event names only a fielder as its target; a hit on a goalkeeper is raised with null.
  cFielder* victim = pTarget != nullptr && pTarget->IsFielderType() ? static_cast<cFielder*>(pTarget) : nullptr;
  RaiseAttack(GE_HIT_START, this, victim);
  // Set after StartActionAnim, since the speed belongs to the controller that is current now.
  if (m_pCurrentAnimController != nullptr) m_pCurrentAnimController->m_fPlaybackSpeedScale = kHitPlaybackSpeed;
}

// ---- the deke -----------------------------------------------------------------------------

bool CheckForSuccessfulDeke(cFielder* pDekeer) {
  // Adding one and keeping the lowest bit turns side 0 into 1 and 1 into 0. The dekeing fielder
  // succeeds if at least one opposing fielder who is not frozen is attacking close by.
  const cTeam* other = pDekeer != nullptr ? g_pTeams[(pDekeer->GetSide() + 1) & 1] : nullptr;
  if (other == nullptr) return false;
  const f32 reach = gfDistForSuccess * gfDistForSuccess;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    const cFielder* f = other->GetFielder(i);
    if (f == nullptr || f->IsFrozen()) continue;
    // A slide counts for its whole duration, a hit only during the lunge of its clip.
    const bool attacking = f->m_eActionState == ACTION_SLIDE_ATTACK || IsGenuineHit(f);
    if (!attacking) continue;
    const f32 dx = f->m_v3Position.x - pDekeer->m_v3Position.x, dy = f->m_v3Position.y - pDekeer->m_v3Position.y,
              dz = f->m_v3Position.z - pDekeer->m_v3Position.z;
    // Squares are compared to save the root, and the limit itself does not count: an offset of
    // (1.5, 1.5) gives 4.5 and passes, while (2, 1.5) gives exactly 6.25 and fails.
    if (dx * dx + dy * dy + dz * dz < reach) return true;
  }
  return false;
}

void cFielder::InitActionDeke(ePadActions eDekeAction) {
  // A shot being charged is given up when the deke starts.
  m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
  m_pShotMeter->m_fTime = 0.0f;
  KillWindups(this);

  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_DEKE;
  // The push that started this deke may still be held. Until stick and button have been seen at
  // rest, ActionDeke queues nothing, so one push does not lead to a second deke.
  mActionDekeVars.bStickWasReset = false;
  mActionDekeVars.bPossibleSuccessfulDeke = false;
  mActionDekeVars.bPossibleTurboMove = false;

  // An action that is none of the three deke inputs leaves this at -1: no new clip and no sound,
  // but the action is still entered.
  int anim = -1;
  if (eDekeAction == PAD_DEKE_RIGHT) {
    anim = ANIM_DEKE_300;
  } else if (eDekeAction == PAD_DEKE_LEFT) {
    anim = ANIM_DEKE_900;
  } else if (eDekeAction == PAD_DEKE) {
    const cGlobalPad* pad = GetGlobalPad();
    if (CStickPushed(pad)) {
      anim = CStickToTheRight(pad, m_aActualFacingDirection) ? ANIM_DEKE_300 : ANIM_DEKE_900;
    } else {
      // Away from the best-placed opponent, keeper included.
      const cTeam* other = g_pTeams[(GetSide() + 1) & 1];
      const GameTweaks* g = TackleGameTweaks();
      const f32 w = g != nullptr ? g->fDekeAngleWeighting : 0.0f;
      f32 best = kDekeStartScore;
      s32 bestDelta = 0;
      for (int i = 0; other != nullptr && i < g_nNumPlayersPerTeam; ++i) {
        const cPlayer* p = other->m_pPlayers[i];
        if (p == nullptr) continue;
        const f32 dx = p->m_v3Position.x - m_v3Position.x, dy = p->m_v3Position.y - m_v3Position.y;
        f32 distance = std::sqrt(dx * dx + dy * dy);
        if (distance < 0.0f || distance > kDekeFarDistance) distance = kDekeFarScore;
        const s32 delta = SignedAngle(static_cast<u16>(HeadingOf(dx, dy) - m_aActualFacingDirection));
        // The lowest score wins, mixing distance with the angle off his facing. Angles are in
        // 16-bit units and far larger numbers than distances, so a small weight already tells: at
        // 0.001 an opponent 5 away and 4096 off scores 9.091, and one 8 away straight ahead scores
        // 7.992 and is chosen.
        const f32 score = distance * (1.0f - w) + w * static_cast<f32>(std::abs(delta));
        if (score < best) {
          best = score;
          bestDelta = delta;
        }
      }
      // A negative angle means the opponent is on the right, so he dekes left. Straight ahead, or
      // with no opponent at all, the angle is 0 and he dekes right.
      anim = bestDelta < 0 ? ANIM_DEKE_900 : ANIM_DEKE_300;
    }
  }
  if (anim >= 0) StartActionAnim(anim);
  MoveFromClip(this, 0, 1.0f);
  if (anim >= 0) {
    const Audio::eCharSFX sound = anim == ANIM_DEKE_300 ? Audio::CHARSFX_DEKE_RIGHT : Audio::CHARSFX_DEKE_LEFT;
    g_pCharacterTriggerAudio->PlayChar(this, sound, VECTORS, &m_v3Position);
  }
  // An attack already under way counts from the first moment; ActionDeke goes on looking if
  // nothing is found here.
  mActionDekeVars.bPossibleSuccessfulDeke = CheckForSuccessfulDeke(this);
  if (m_pCurrentAnimController != nullptr) m_pCurrentAnimController->m_fPlaybackSpeedScale = gfDekeSpeedScaling;
}

// While the clip plays this gathers input and watches for a beaten attacker. Once it has ended,
// the award comes first, then a queued action, and only if none is taken the short mushroom boost.
void cFielder::ActionDeke(float dt) {
  ActionDekeVars& vars = mActionDekeVars;
  cGlobalPad* pad = GetGlobalPad();
  if (pad != nullptr) {
    const f32 stick = (pad->polarAnalogRight.r - g_fCStickDeadZone) / (1.0f - g_fCStickDeadZone);
    if (stick < kDekeStickRestMagnitude && !pad->IsPressed(PAD_DEKE, true)) vars.bStickWasReset = true;
    if (vars.bStickWasReset && m_pBall != nullptr) QueueNextPadAction(pad);
    const bool turbo = pad->GetPressure(PAD_TURBO, true) > g_fTurboButtonPressure;
    // Only a fresh press of turbo after the reset counts; holding it down from before the deke
    // earns nothing. The comparison with the last update finds that moment.
    if (vars.bStickWasReset && turbo && !vars.bTurboButtonDownLastUpdate) vars.bPossibleTurboMove = true;
    vars.bTurboButtonDownLastUpdate = turbo;
  }
  const cPN_SAnimController* clip = m_pCurrentAnimController;
  // Once true the result is kept, so an attacker who later moves away or ends his tackle does not
  // undo it.
  if (!vars.bPossibleSuccessfulDeke && clip != nullptr && clip->m_fTime < gfCheckForSuccessfulDekeTime)
    vars.bPossibleSuccessfulDeke = CheckForSuccessfulDeke(this);

  if (!IsActionAnimDone()) return;

  // The reward: a deke that beat a tackle while facing the attacked goal mouth.
  const cNet* net = m_pTeam != nullptr ? m_pTeam->GetOtherNet() : nullptr;
  if (vars.bPossibleSuccessfulDeke && net != nullptr) {
    const f32 half = 0.5f * cNet::m_fNetWidth;
    // The nearest point of the goal mouth to his own y. With a mouth 6 wide, y = 5 is held to 3
    // while y = 1 stays as it is, so level with the mouth he is measured straight toward the goal
    // line.
    const f32 y = m_v3Position.y < -half ? -half : (m_v3Position.y > half ? half : m_v3Position.y);
    const u16 toMouth = HeadingOf(net->m_v3NetLocation.x - m_v3Position.x, y - m_v3Position.y);
    // Less than a quarter turn to either side, so the award needs him to face the half of the
    // pitch in which the mouth lies.
    if (std::abs(SignedAngle(static_cast<u16>(toMouth - m_aActualFacingDirection))) < 0x4000)
      DoAwardPowerupStuff(AWARD_POWERUP_CONTEXT_DEKE, 0.0f);
  }
  // Without the ball there is nothing to follow up, so the remembered input is dropped and no
  // boost is given.
  if (m_pBall == nullptr) {
    m_eLastPadAction = PAD_NONE;
    return;
  }
  if (TestQueuedActions()) {
    m_eLastPadAction = PAD_NONE;
    return;
  }
  if (pad == nullptr) {
    const FielderTweaks* t = TackleTweaks(this);
    const f32 c = gfDekeSecretTurboMoveAIChance * (t != nullptr ? t->fDekeing : 0.0f);
    vars.bPossibleTurboMove = tzRandomf(c, &tzDefaultSeed) > 0.5f * c;
  }
  // The boost needs both the turbo press and a beaten attacker, and it must not replace a running
  // star or super shot invincibility.
  if (vars.bPossibleTurboMove && vars.bPossibleSuccessfulDeke && m_ePowerup != POWER_UP_STAR &&
      !mActionShootToScoreVars.isCurrentlyInvincible) {
    m_ePowerup = POWER_UP_MUSHROOM;
    mnNumPowerups = 1;
    m_pPowerupTarget = nullptr;
    ThrowPowerup();
    // Written after ThrowPowerup, so that the short time of this boost is the one that stands.
    m_tPowerupEffectTime.SetSeconds(gfDekeSpeedTime);
  }
}

// ---- the idle turn ------------------------------------------------------------------------

void cFielder::InitActionIdleTurn(u16 aFacing) {
  m_aDesiredFacingDirection = aFacing;
  // Adding an eighth of a turn moves the sector around straight ahead, from -0x2000 up to 0x2000,
  // to the range 0 to 0x3FFF, so one unsigned comparison covers both sides.
  const u16 u = static_cast<u16>(aFacing - m_aActualFacingDirection + 0x2000);
  if (u < 0x4000) {
    // For a small turn no turning clip is played: he stays on the spot in the idle clip and the
    // direction seek brings him round.
    StartActionAnim(ANIM_IDLE);
    m_eMovementState = MOVEMENT_NONE;
    m_fDirectionSeekSpeed = g_fIdleTurnDirectionSeekSpeed;
    m_fDirectionSeekFalloff = g_fIdleTurnDirectionSeekFalloff;
  } else {
    // The remaining sectors are a quarter turn wide each. A difference of 0x4000 becomes 0x6000
    // and takes the first clip, 0x8000 becomes 0xA000 and takes the second, 0xC000 becomes 0xE000
    // and takes the third.
    const int anim = u < 0x8000 ? ANIM_IDLE_TURN_900 : (u < 0xC000 ? ANIM_IDLE_TURN_600 : ANIM_IDLE_TURN_300);
    StartActionAnim(anim);
    // The clip's own whole turn, read from a controller of its own.
    u16 rotation = 0;
    if (m_pAnimInventory != nullptr && anim < m_pAnimInventory->m_nNumProperties) {
      cSAnim* clip = m_pAnimInventory->GetAnim(anim);
      if (clip != nullptr) {
        const AnimProperties& row = m_pAnimInventory->m_pAnimProperties[anim];
        const AnimRetarget* retarget =
            m_pAnimRetargetList != nullptr ? m_pAnimRetargetList->GetAnimRetargetWithSignature(*clip) : nullptr;
        cPN_SAnimController* probe = new cPN_SAnimController(clip, retarget, row.playMode, nullptr, 0, row.mirror != 0);
        probe->m_fPrevTime = 0.0f;
        // From time 0 to 1 the root rotation covers the whole clip, and the controller that is
        // actually playing is left untouched.
        probe->m_fTime = 1.0f;
        probe->GetRootRot(rotation);
        delete probe;
      }
    }
    // The clip turns him by its own amount and this adjustment supplies the rest. Facing 0 and
    // wanting 0x5000 with a clip that turns 0x4000, the adjustment is 0x1000. If the clip's
    // rotation could not be read, the whole turn is left to the adjustment.
    MoveFromClip(this, static_cast<s16>(static_cast<u16>(aFacing - (m_aActualFacingDirection + rotation))), 1.0f);
  }
  CleanUpAction();
  m_eActionState = ACTION_IDLE_TURN;
}

// ---- the electrocution --------------------------------------------------------------------

void cFielder::InitActionElectrocution(const tzVector3& v3Position, const tzVector3& v3Normal) {
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_ELECTROCUTION;
  // Half a turn from the normal, so he faces against it; the later throw at a negative speed along
  // this facing therefore follows the normal.
  FaceHeading(this, static_cast<u16>(HeadingOf(v3Normal.x, v3Normal.y) - 0x8000));
  StartActionAnim(ANIM_ELECTROCUTION_1200);
  m_eMovementState = MOVEMENT_NONE;
  // With seek speed 0 he is not turned toward a desired direction while he hangs.
  m_fDirectionSeekSpeed = 0.0f;
  m_fDirectionSeekFalloff = 0.0f;

  // He hangs where his hips are, at least a little above the standing pose's.
  tzVector3 at = m_v3Position;
  if (m_pPoseAccumulator != nullptr && m_nBip01JointIndex >= 0) {
    at = GetJointPosition(m_nBip01JointIndex);
    if (m_pAnimInventory != nullptr) {
      tzVector3 idle = {};
      GetJointPositionFuture(idle, ANIM_IDLE, m_nBip01JointIndex, 0.0f, false, false, false);
      // If the idle hips are at 0.9 and his own at 0.8, he is raised to 1.0; hips already higher
      // than that are left where they are.
      if (at.z < idle.z + kElectrocutionMinHipRaise) at.z = idle.z + kElectrocutionMinHipRaise;
    }
  }
  SetPosition(at);
  m_v3Position.z = at.z;

  mActionElectrocutionVars.electrocutionTime = gElectrocutionTime;
  // The effect takes the contact point's place on the wall but the height at which the body hangs.
  CharacterElectrocutionEffect(this, tzVector3{v3Position.x, v3Position.y, at.z}, v3Normal);
}

// The clip being played is the phase: shaking until the time is up, then falling, then landing.
// Each phase starts the next one's clip, so a new clip in this chain needs its own case here.
void cFielder::ActionElectrocution(float dt) {
  switch (m_eAnimID) {
    case ANIM_ELECTROCUTION_1200:
      mActionElectrocutionVars.electrocutionTime -= dt;
      if (mActionElectrocutionVars.electrocutionTime < 0.0f) {
        StartActionAnim(ANIM_ELECTROCUTION_FALL_1200);
        m_eMovementState = MOVEMENT_COAST;
        tzVector3 v = {};
        // The length is negative, so the velocity points backward while the facing stays the same.
        tzPolarToCartesian(v.x, v.y, m_aActualFacingDirection, kElectrocutionInitialVelocity.x);
        v.z = kElectrocutionInitialVelocity.z;
        SetBodyVelocity(this, v);
        EmitElectrocutionExplosion(this);
      }
      break;
    case ANIM_ELECTROCUTION_FALL_1200: {
      tzVector3 v = m_v3Velocity;
      // The horizontal slowing is applied once per update, while gravity below is scaled by the
      // time step.
      v.x *= kElectrocutionResistance;
      v.y *= kElectrocutionResistance;
      v.z += kElectrocutionGravity * dt;
      SetBodyVelocity(this, v);
      // The height is moved here by hand with the velocity just updated. Starting upward at 5
      // against a gravity of 30, he rises for about a sixth of a second and gains roughly 0.4.
      m_v3Position.z += v.z * dt;
      if (m_v3Position.z < 0.0f) {
        // Put back to ground level with the downward speed removed, so the landing clip does not
        // begin below the pitch or still falling.
        m_v3Position.z = 0.0f;
        m_v3Velocity.z = 0.0f;
        StartActionAnim(ANIM_ELECTROCUTION_LAND_1200);
        MoveFromClip(this, 0, 0.0f);
      }
      break;
    }
    case ANIM_ELECTROCUTION_LAND_1200:
      // IsActionAnimDone stands first so that it is called even for a character without sounds.
      // The cry is stopped only when the landing clip has ended, so it lasts through the fall.
      if (IsActionAnimDone() && m_pCharacterSFX != nullptr)
        m_pCharacterSFX->StopPlayingRandomCharDialogue(Audio::CHAR_DIALOGUE_ELECTROCUTE);
      break;
    default: IsActionAnimDone(); break;
  }
}
