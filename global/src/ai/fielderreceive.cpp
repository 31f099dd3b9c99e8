// The receiving of a pass: the reception clip chosen by the pass's kind and
// the heading it comes from, the two contact searches over the ball's
// predicted flight (also used by the one-timers), and the two receiving
// desires, which bring the receiver to the spot where his foot meets the ball
// at the clip's contact key and turn a press or the computer's choice into a
// first-time action.
#include <cmath>

#include "engine/global/src/math/vector.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Receiving runs in three steps. GetReceivePassBallContactAnimInfo picks a table row, and one of
// the two InitDesireReceivePass methods walks the predicted flight and stores the meeting spot,
// the time until the clip is due and the clip itself in m_DesireReceivePassSharedVars.
// DesireReceivePass then works from those fields on each update. It counts fDesiredTime down,
// starts the clip when it runs out, and turns stored shot or pass requests into actions. The
// stored root position is the ball's position less the ball joint's offset, so it holds only for
// the facing the offset was computed with.
f32 g_fTrapBallNecessaryDotProduct = 0.98f;

// The reception tables: clip, contact key, incoming headings relative to the
// facing (min above max wraps through 0).
const LooseBallContactAnimInfo gIdleGroundContactAnims[1] = {
    {ANIM_PASS_RECEIVE_GROUND_IDLE_1200, 3.0f, 0x0000, 0xFFFF},
};
// Headings are 16-bit angles, 65536 to the full turn, so 0x0000 to 0xFFFF takes in every heading
// and an idle lookup cannot come back empty.
const LooseBallContactAnimInfo gIdleVolleyContactAnims[1] = {
    {ANIM_PASS_RECEIVE_VOLLEY_IDLE_1200, 9.0f, 0x0000, 0xFFFF},
};
// The four quarter turns share their end values. The lookup keeps the last row that fits, so a
// heading of exactly 0x2000 fits rows 0 and 3 and gets row 3.
const LooseBallContactAnimInfo gLeadGroundContactAnims[4] = {
    {ANIM_PASS_RECEIVE_GROUND_RUN_1200, 7.0f, 0xE000, 0x2000},
    {ANIM_PASS_RECEIVE_GROUND_RUN_0300, 7.0f, 0xA000, 0xE000},
    {ANIM_PASS_RECEIVE_GROUND_RUN_0600, 7.0f, 0x6000, 0xA000},
    {ANIM_PASS_RECEIVE_GROUND_RUN_0900, 7.0f, 0x2000, 0x6000},
};
// Three rows still cover the full circle: the quarter ahead, then the rest split in two at 0x8000.
// A volley from straight behind is therefore taken with a side clip.
const LooseBallContactAnimInfo gLeadVolleyContactAnims[3] = {
    {ANIM_PASS_RECEIVE_VOLLEY_RUN_1200, 10.0f, 0xE000, 0x2000},
    {ANIM_PASS_RECEIVE_VOLLEY_RUN_0900, 9.0f, 0x2000, 0x8000},
    {ANIM_PASS_RECEIVE_VOLLEY_RUN_0300, 9.0f, 0x8000, 0xE000},
};

namespace {

// The search gives up on a ball that is not met within this time.
constexpr f32 kContactSearchSeconds = 5.0f;
// A run receiver farther than this from his spot when his clip is due gives up.
constexpr f32 kReceiveGiveUpDistance = 2.0f;
// Near the contact: this close to the contact's clip time.
constexpr f32 kNearContactTime = 0.1f;
// The computer receiver asks no more once it chose.
constexpr f32 kNoMoreQuestions = 99999.9f;
// Both starts hand this same confidence to SetDesire.
constexpr f32 kReceiveConfidence = 0.5f;


tzVector3 RecvVec(f32 x, f32 y, f32 z) {
  tzVector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// The horizontal unit vector (zero for a zero vector).
tzVector3 RecvUnitXY(f32 x, f32 y) {
  const f32 len = std::sqrt(x * x + y * y);
  return len > 0.0f ? RecvVec(x / len, y / len, 0.0f) : RecvVec(0.0f, 0.0f, 0.0f);
}

// The angle runs from the x axis toward the y axis. Differences between two headings have to be
// taken in 16 bits so that they wrap.
u16 RecvHeading(f32 dx, f32 dy) { return tzRadiansToAngle(tzATan2f(dy, dx)); }

// Zero stands for "no clip": a missing inventory, an id out of range or an empty slot. Callers
// test for more than zero before they divide by the count or ask for a joint position.
f32 RecvClipKeys(const cFielder* f, int nAnim) {
  if (f->m_pAnimInventory == nullptr || nAnim < 0 || nAnim >= f->m_pAnimInventory->m_nNumProperties) return 0.0f;
  const cSAnim* clip = f->m_pAnimInventory->GetAnim(nAnim);
  return clip != nullptr ? static_cast<f32>(clip->GetNumKeys()) : 0.0f;
}

// The row's contact as a clip time (0 to 1); 0 without the clip.
f32 RecvContactTime(const cFielder* f, const LooseBallContactAnimInfo* info) {
  // Clip times run from 0 to 1, so the key is divided by the clip's length: a contact at key 7 of
  // a 28-key clip gives 0.25.
  const f32 keys = RecvClipKeys(f, info->nAnimID);
  return keys > 0.0f ? info->fAnimContactFrame / keys : 0.0f;
}

// The ball joint's offset from the root at the contact, in the clip's own
// frame turned to the facing.
tzVector3 RecvBallJointOffset(cFielder* f, const LooseBallContactAnimInfo* info, u16 facing) {
  // Without a clip or a ball joint the offset stays zero, and the plans built on it put the root
  // itself on the ball.
  tzVector3 o = RecvVec(0.0f, 0.0f, 0.0f);
  if (RecvClipKeys(f, info->nAnimID) > 0.0f && f->m_nBallJointIndex >= 0)
    f->GetJointPositionFuture(o, info->nAnimID, f->m_nBallJointIndex, RecvContactTime(f, info), true, true, false);
  // The facing becomes radians and turns the offset about the vertical axis. At 0x4000, a quarter
  // turn, an offset of (1, 0) becomes (0, 1); the height is left as it is.
  const f32 a = static_cast<f32>(facing) * (6.2831853f / 65536.0f);
  const f32 c = std::cos(a), s = std::sin(a);
  return RecvVec(o.x * c - o.y * s, o.x * s + o.y * c, o.z);
}

// The ball's tilt force stays off while the flight is predicted.
class RecvTiltOff {
public:
  // The body is remembered here, so the destructor restores the flag on the same body that was
  // changed, whatever g_pBall points to by then. Without a ball both ends do nothing.
  RecvTiltOff() : mBody(g_pBall != nullptr ? g_pBall->m_pPhysicsBall : nullptr) {
    if (mBody != nullptr) {
      mWas = mBody->m_bUseTiltForce;
      mBody->m_bUseTiltForce = false;
    }
  }
  // Restoring in the destructor puts the flag back on every way out of the scope, early returns
  // included.
  ~RecvTiltOff() {
    if (mBody != nullptr) mBody->m_bUseTiltForce = mWas;
  }
  // A copy would restore the flag when it died itself, turning the tilt force back on while the
  // first object still needs it off.
  RecvTiltOff(const RecvTiltOff&) = delete;
  RecvTiltOff& operator=(const RecvTiltOff&) = delete;

private:
  PhysicsAIBall* mBody;
  bool mWas = false;
};

bool RecvTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

// Only the desire's timer is cleared. The action and the clip stay as they are, so callers inside
// an update return right after it.
void RecvEnd(cFielder* f) { f->m_tDesireDuration.m_uPackedTime = 0; }

// The ball left its course: the pass to him ends with the desire.
void RecvGiveUp(cFielder* f) {
  // The pass target is cleared only while it is still this fielder; a ball that has since been
  // sent to someone else keeps its target.
  if (g_pBall != nullptr && g_pBall->m_pPassTarget == f) g_pBall->ClearPassTarget();
  RecvEnd(f);
}

// The slow motion of a perfect pass met first time.
void RecvPerfectPassSlowMotion() {
#if TZ_RELEASE
  // The match object's own slow motion.
  if (g_pGame != nullptr) g_pGame->DoPerfectPassSlowDown();
#else
  const GameTweaks* gt = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  // Without game tweaks there is no slow-motion factor to apply, so the event and the sounds are
  // skipped as well.
  if (gt == nullptr) return;
  FixedUpdateClock::mTimeScale = gt->fPerfectPassSlowMo;
  GameEvents::Raise(GE_RECEIVE_PASS);
  Audio::gWorldSFX.Play(Audio::WORLDSFX_FILTER_START, 100.0f, -1.0f, true, 100.0f);
  Audio::FadeFilterToFullStrength();
  Audio::FadeFilter(gt->fFadeFilterFreqMax, gt->fFadeFilterFreqMin, gt->fFadeFilterDropoffTime,
                    gt->fFadeFilterSlowMoInTime + gt->fFadeFilterDropoffDelayTime);
#endif
}

// The current clip has no more left than half the blend into running with
// the ball.
bool RecvClipNearlyOver(const cFielder* f) {
  // The remaining share of the clip times its key count gives the keys left, and the key rate
  // turns them into seconds: at time 0.9 a 30-key clip has 3 keys left. With no clip the time
  // counts as 1 and the keys as 0, so nothing is left.
  const cPN_SAnimController* clip = f->m_pCurrentAnimController;
  const f32 time = clip != nullptr ? clip->m_fTime : 1.0f;
  const f32 keys = clip != nullptr && clip->m_pSAnim != nullptr ? static_cast<f32>(clip->m_pSAnim->GetNumKeys()) : 0.0f;
  const AnimProperties* rows = f->m_pAnimInventory != nullptr && f->m_pAnimInventory->m_pAnimProperties != nullptr
                                   ? f->m_pAnimInventory->m_pAnimProperties
                                   : GLOBALAnimProperties;
  const f32 timeLeft = (1.0f - time) * keys / FIELDER_KEYS_PER_SECOND;
  return timeLeft <= g_fCrossBlendPercent * rows[ANIM_RUN_WB].blendAmount;
}

void RecvPlaybackRate(cFielder* f, f32 fRate) {
  if (f->m_pCurrentAnimController != nullptr) f->m_pCurrentAnimController->m_fPlaybackSpeedScale = fRate;
}

// The meter charges with nothing counted.
void RecvStartMeter(ShotMeter* meter) {
  meter->m_eShotMeterState = SHOT_METER_ACTIVE;
  meter->m_fTime = 0.0f;
  meter->m_fScoreValue = 0.0f;
  meter->m_fSpeedValue = 0.0f;
  meter->m_fSTSValue = 0.0f;
}

}  // namespace

// ---- choosing the reception clip ------------------------------------------------------------

const LooseBallContactAnimInfo* cFielder::GetReceivePassBallContactAnimInfo(cBall* pBall, const tzVector3& v3Aim,
                                                                            u16 aFacing, bool bLead, bool bVolley) {
  // The idle ground table is the default, with one row. The counts below are written by hand and
  // must follow the array sizes if rows are added or removed.
  const LooseBallContactAnimInfo* rows = gIdleGroundContactAnims;
  int count = 1;
  if (bLead && bVolley) {
    rows = gLeadVolleyContactAnims;
    count = 3;
  } else if (bLead) {
    rows = gLeadGroundContactAnims;
    count = 4;
  } else if (bVolley) {
    rows = gIdleVolleyContactAnims;
  }
  // The heading is taken from the aim point back to the ball, the side the ball comes from and not
  // the way it flies.
  const tzVector3 ball = pBall != nullptr ? pBall->m_v3Position : v3Aim;
  // The cast makes the difference wrap: heading 0x1000 with facing 0xF000 gives 0x2000, an eighth
  // of a turn, not a large negative number.
  const u16 delta = static_cast<u16>(RecvHeading(ball.x - v3Aim.x, ball.y - v3Aim.y) - aFacing);
  const LooseBallContactAnimInfo* found = nullptr;
  for (int i = 0; i < count; ++i) {
    const LooseBallContactAnimInfo& r = rows[i];
    // A row with min above max spans zero, so either side of the test is enough. For 0xE000 to
    // 0x2000, a delta of 0xF000 passes by the first half and 0x1000 by the second.
    const bool holds = r.aIncomingAngleMin < r.aIncomingAngleMax
                           ? delta >= r.aIncomingAngleMin && delta <= r.aIncomingAngleMax
                           : delta >= r.aIncomingAngleMin || delta <= r.aIncomingAngleMax;
    if (holds) found = &r;
  }
  return found;
}

// ---- the contact searches -----------------------------------------------------------------

bool cFielder::DoLooseBallContactFromIdle(tzVector3& rootPosition, float& startTime, tzVector3& ballPosition,
                                          float& arrivalTime, unsigned short facing,
                                          const LooseBallContactAnimInfo* info) {
  // The fielder is taken to stand still. The search finds where the flight passes closest to his
  // ball joint, then shifts the root so that the joint lies exactly on that point.
  const LooseBallContactAnimInfo* pBestBallContactAnimInfo = info;
  TZ_ASSERT(pBestBallContactAnimInfo);
  if (pBestBallContactAnimInfo == nullptr) return false;
  // The offset uses the facing passed in, not the present one, because he turns to it before the
  // clip starts.
  const tzVector3 o = RecvBallJointOffset(this, info, facing);
  const tzVector3 w = RecvVec(m_v3Position.x + o.x, m_v3Position.y + o.y, m_v3Position.z + o.z);
  const f32 tick = FixedUpdateClock::GetPhysicsUpdateTick();
  // A tick of zero would never advance t, and the loop below would not end.
  if (!(tick > 0.0f)) return false;

  // The iterator is shared and keeps its place, so each search has to rewind it before reading the
  // flight from its start.
  FakeBallWorld::ResetBallIterator();
  f32 t = 0.0f;
  f32 previous = 0.0f;
  tzVector3 ball = RecvVec(0.0f, 0.0f, 0.0f);
  for (;;) {
    tzVector3 p = RecvVec(0.0f, 0.0f, 0.0f);
    FakeBallWorld::GetNextBallPosition(p);
    const f32 d = tzVecDistanceSq(w, p);
    // The step before the first rise is the closest approach.
    if (t > 0.0f && d > previous) break;
    ball = p;
    previous = d;
    // Time moves on after a sample is kept, so the nth sample counts as n ticks ahead. With
    // squared distances 9, 4, 1, 2 the fourth sample breaks the loop, leaving the third as the
    // ball's position and t at three ticks.
    t += tick;
    // Equal distances do not end the search, so a ball lying still runs into this limit. The
    // output arguments are untouched on this path.
    if (t > kContactSearchSeconds) return false;
  }
  rootPosition = RecvVec(ball.x - o.x, ball.y - o.y, ball.z - o.z);
  ballPosition = ball;
  arrivalTime = t;
  // The clip has to start its contact lead ahead of the ball: if the contact key takes 0.1 s and
  // the ball arrives at 0.8 s, the start is at 0.7 s. A negative result means the clip is already
  // late.
  startTime = t - info->fAnimContactFrame / FIELDER_KEYS_PER_SECOND;
  // The extra tick makes up for the time the coming update will count off before anything has
  // moved.
  if (!m_bHasBeenUpdated) startTime += g_fSimulationTick;
  return true;
}

bool cFielder::DoLooseBallContactFromRun(tzVector3& rootPosition, float& startTime, tzVector3& ballPosition,
                                         float& arrivalTime, const LooseBallContactAnimInfo* info) {
  const LooseBallContactAnimInfo* pBestBallContactAnimInfo = info;
  TZ_ASSERT(pBestBallContactAnimInfo);
  if (pBestBallContactAnimInfo == nullptr) return false;
  // How far the ball may pass above or below the joint, how nearly straight
  // ahead the spot must lie, and a needed speed close enough to his own.
  const f32 fMaxBallHeightDelta = 0.18f;
  // A cosine of 0.95 allows about 18 degrees to either side of his present course.
  const f32 fMinCosAngle = 0.95f;
  const f32 fGoodEnoughSpeedToAnimStartDelta = 1.0f;

  const tzVector3 o = RecvBallJointOffset(this, info, m_aActualFacingDirection);
  // A fielder with no velocity gets a zero direction. Its dot product with any spot is 0, below
  // the cosine limit, so the search finds nothing for him.
  const f32 speedLen =
      std::sqrt(m_v3Velocity.x * m_v3Velocity.x + m_v3Velocity.y * m_v3Velocity.y + m_v3Velocity.z * m_v3Velocity.z);
  const tzVector3 u = speedLen > 0.0f ? RecvVec(m_v3Velocity.x / speedLen, m_v3Velocity.y / speedLen,
                                                m_v3Velocity.z / speedLen)
                                      : RecvVec(0.0f, 0.0f, 0.0f);
  const FielderTweaks* tweaks = static_cast<const FielderTweaks*>(m_pTweaks);
  const f32 v = tweaks != nullptr ? tweaks->fRunningSpeed : 0.0f;
  // This is the part of the time spent in the clip before the contact; only what remains before it
  // can be run.
  const f32 s0 = info->fAnimContactFrame / FIELDER_KEYS_PER_SECOND;
  const f32 tick = FixedUpdateClock::GetPhysicsUpdateTick();
  if (!(tick > 0.0f)) return false;

  FakeBallWorld::ResetBallIterator();
  bool found = false;
  f32 bestError = 0.0f;
  f32 t = 0.0f;
  while (t < kContactSearchSeconds) {
    tzVector3 p = RecvVec(0.0f, 0.0f, 0.0f);
    FakeBallWorld::GetNextBallPosition(p);
    t += tick;
    const f32 s = t - s0;
    const tzVector3 root = RecvVec(p.x - o.x, p.y - o.y, p.z - o.z);
    // Samples too early for the clip to reach its contact are passed over. They have already been
    // drawn from the iterator and t has moved on, so the two stay in step.
    if (!(s > 0.0f)) continue;
    const f32 d = tzVecGroundDistance(m_v3Position, root);
    // The error is the gap between his running speed and the speed the spot asks for. A spot 6
    // away with 1.5 s to run needs 4; at a running speed of 5 the error is 1, just good enough to
    // stop the search.
    const f32 error = std::fabs(v - d / s);
    // Once a spot is found, only a better speed match goes on to the height and direction tests.
    if (found && !(error < bestError)) continue;
    // The joint's height here is the clip's offset alone, so the test takes the root to be at
    // height zero.
    if (std::fabs(p.z - o.z) > fMaxBallHeightDelta) continue;
    const tzVector3 ahead = RecvUnitXY(root.x - m_v3Position.x, root.y - m_v3Position.y);
    if (ahead.x * u.x + ahead.y * u.y < fMinCosAngle) continue;
    rootPosition = root;
    startTime = s;
    ballPosition = p;
    bestError = error;
    found = true;
    // The first spot within the tolerance wins, so an early meeting is preferred to a closer speed
    // match later in the flight.
    if (error <= fGoodEnoughSpeedToAnimStartDelta) break;
  }
  arrivalTime = t;
  if (!found) {
    tDebugPrintManager::Print(DC_AI, "Warning: cFielder::DoLooseBallContactFromRun could not find ball contact\n");
    return false;
  }
  if (!m_bHasBeenUpdated) startTime += g_fSimulationTick;
  return true;
}

// ---- starting the receptions ------------------------------------------------------------------

namespace {

// The fields both starts set from the row.
void RecvSetClip(cFielder* f, const LooseBallContactAnimInfo* info, bool bVolley) {
  // Both requests start at 0, so a press from an earlier reception cannot carry over. Later 1
  // means a plain request and 2 one made with aim held, which the shot code reads as a chip.
  DesireReceivePassSharedVars& v = f->m_DesireReceivePassSharedVars;
  v.nReceivePassAnim = info->nAnimID;
  v.fReceivePassAnimTime = RecvContactTime(f, info);
  v.iAttemptOneTouchShot = 0;
  v.bFailedToInitOneTouchShot = false;
  v.iAttemptOneTouchPass = 0;
  v.pOneTouchPassTarget = nullptr;
  v.bVolleyPassReceive = bVolley;
}

// What both starts end with: only the reception clip takes the ball, which
// flies to him, met T seconds from now at P.
void RecvCommonStart(cFielder* f, f32 T, const tzVector3& P) {
  // Collisions with the ball go off and the pickup timer is set to the same length as the desire,
  // so that running into the ball does not take it early.
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->m_CanCollideWithBall = 0;
  f->m_tNoPickupTimer.SetSeconds(g_fDesireReceiveDuration);
  if (g_pBall != nullptr) {
    g_pBall->SetPassTargetTimer(T);
    g_pBall->m_pPassTarget = f;
    g_pBall->m_v3PassIntercept = P;
  }
  // The flight time is kept because the computer's later questions are spaced by it. With T at 1.5
  // s the first comes after 0.5 s, and the later ones are 0.2 + 0.5 = 0.7 s apart.
  f->m_DesireCommonVars.fMisc = T;
  f->m_DesireCommonVars.tMiscTimer.SetSeconds(T / 3.0f);
  if (f->m_pAvoidance != nullptr) f->m_pAvoidance->m_ThingsToAvoid = AVOID_NOTHING;
}

}  // namespace

// The shared fields must already hold the clip, its contact time and the desired position. A
// playback rate of zero or less leaves the clip's rate alone.
void cFielder::StartReceivePassClip(f32 fPlaybackRate) {
  DesireReceivePassSharedVars& v = m_DesireReceivePassSharedVars;
  CleanUpAction();
  m_eActionState = ACTION_RECEIVE_PASS;
  StartActionAnim(v.nReceivePassAnim);
  m_eMovementState = MOVEMENT_FROM_ANIM;
  m_nAnimTurnAdjust = 0;
  // The gap to the planned spot becomes the clip's move adjustment, bounded by the clip's present
  // time and its contact time, so he stands on the spot when the ball arrives. Both the gap and
  // the begin time are read after the new clip has started.
  m_v3AnimMoveAdjust = RecvVec(v.v3DesiredPosition.x - m_v3Position.x, v.v3DesiredPosition.y - m_v3Position.y,
                               v.v3DesiredPosition.z - m_v3Position.z);
  m_fAnimAdjustBeginTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  m_fAnimAdjustEndTime = v.fReceivePassAnimTime;
  m_bFromAnimBlended = false;
  m_aDesiredFacingDirection = m_aActualFacingDirection;
  if (fPlaybackRate > 0.0f) RecvPlaybackRate(this, fPlaybackRate);
}

// The meeting is the flight's closest pass to v3Aim on the ground, not the speed match of
// DoLooseBallContactFromRun. His running speed is then fitted to the spot.
void cFielder::InitDesireReceivePassFromRun(const LooseBallContactAnimInfo* pInfo, const tzVector3& v3Lead,
                                            bool bVolley, const tzVector3& v3Aim) {
  DesireReceivePassSharedVars& v = m_DesireReceivePassSharedVars;
  if (pInfo == nullptr) return;

  // He runs with the lead velocity, facing along it.
  m_v3Velocity = v3Lead;
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetCharacterVelocityXY(v3Lead);
  // With a zero lead there is no heading to take, so he keeps the one he has.
  if (v3Lead.x != 0.0f || v3Lead.y != 0.0f) {
    m_aPrevFacingDirection = m_aActualFacingDirection;
    m_aActualFacingDirection = RecvHeading(v3Lead.x, v3Lead.y);
    if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
  }
  // The lead heading is kept for the clip. The run to the spot may turn him another way, and
  // DesireReceivePass puts this facing back before the clip starts.
  v.aDesiredFacingDirection = m_aActualFacingDirection;
  RecvSetClip(this, pInfo, bVolley);

  // Where the ball passes closest to the point the pass leads him to.
  tzVector3 P = v3Aim;
  f32 T = 0.0f;
  const f32 tick = FixedUpdateClock::GetPhysicsUpdateTick();
  if (tick > 0.0f) {
    RecvTiltOff tiltOff;
    FakeBallWorld::ResetBallIterator();
    f32 t = 0.0f, best = 0.0f;
    bool first = true;
    while (t < kContactSearchSeconds) {
      tzVector3 p = RecvVec(0.0f, 0.0f, 0.0f);
      FakeBallWorld::GetNextBallPosition(p);
      t += tick;
      const f32 dx = p.x - v3Aim.x, dy = p.y - v3Aim.y;
      const f32 e = dx * dx + dy * dy;
      // Unlike the idle search, an equal distance also ends this one. With squared distances 4, 1,
      // 1 the second sample is kept and T is two ticks.
      if (!first && !(e < best)) break;
      first = false;
      best = e;
      P = p;
      T = t;
    }
  }

  // The offset comes after the facing was set above, since it is turned by that facing.
  const tzVector3 o = RecvBallJointOffset(this, pInfo, m_aActualFacingDirection);
  v.v3DesiredPosition = RecvVec(P.x - o.x, P.y - o.y, P.z - o.z);
  const f32 k = pInfo->fAnimContactFrame / FIELDER_KEYS_PER_SECOND;
  // The time left to run is the ball's arrival less the clip's lead: 1.2 s of flight and 0.3 s to
  // the contact key leave 0.9 s.
  v.fDesiredTime = T - k;
  if (!m_bHasBeenUpdated) v.fDesiredTime += g_fSimulationTick;
  v.v3BallPosition = P;

  SetDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_RUN, kReceiveConfidence);
  m_tDesireDuration.SetSeconds(g_fDesireReceiveDuration);

  if (v.fDesiredTime <= 0.0f) {
    // Already late: the clip starts now, sped up to meet the ball.
    m_eDesireSubState = 1;
    // The lead is squeezed into the time there is: 0.4 s of clip with the ball 0.2 s away plays at
    // double rate. With no flight time the normal rate stands.
    StartReceivePassClip(T > 0.0f ? k / T : 1.0f);
  } else {
    m_eDesireSubState = 0;
    v.fDesiredTime -= g_fSimulationTick;
    // InitActionRunning may copy the actual speed and facing into the desired ones, so the values
    // for this run are written after it.
    InitActionRunning();
    SetRunningAnimState(0.1f);
    // A start due within a tick is run to within one tick.
    const f32 time = v.fDesiredTime > g_fSimulationTick ? v.fDesiredTime : g_fSimulationTick;
    const f32 speed = tzVecGroundDistance(v.v3DesiredPosition, m_v3Position) / time;
    // Desired and actual speed are set together, so he covers the distance at an even pace with no
    // time lost accelerating: 4 units in 0.8 s means a speed of 5.
    m_fDesiredSpeed = m_fActualSpeed = speed;
    const u16 toSpot = RecvHeading(v.v3DesiredPosition.x - m_v3Position.x, v.v3DesiredPosition.y - m_v3Position.y);
    m_aDesiredFacingDirection = m_aActualFacingDirection = m_aDesiredMovementDirection = toSpot;
  }
  RecvCommonStart(this, T, P);
}

// Sub-state 0 is the turn to aFacing, 1 the wait in idle and 2 the reception clip. A null row
// changes nothing.
void cFielder::InitDesireReceivePassFromIdle(const LooseBallContactAnimInfo* pInfo, u16 aFacing, bool bVolley) {
  DesireReceivePassSharedVars& v = m_DesireReceivePassSharedVars;
  if (pInfo == nullptr) return;
  v.aDesiredFacingDirection = aFacing;
  RecvSetClip(this, pInfo, bVolley);
  f32 T = 0.0f;
  bool met = false;
  {
    RecvTiltOff tiltOff;
    met = DoLooseBallContactFromIdle(v.v3DesiredPosition, v.fDesiredTime, v.v3BallPosition, T, aFacing, pInfo);
  }
  // When no meeting is found no desire is set, so he carries on with what he was doing even though
  // the clip fields were already written.
  if (!met) return;
  SetDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, kReceiveConfidence);
  m_tDesireDuration.SetSeconds(g_fDesireReceiveDuration);
  InitActionIdleTurn(aFacing);
  m_eDesireSubState = 0;
  RecvCommonStart(this, T, v.v3BallPosition);
}

// ---- each update of a reception -------------------------------------------------------------------

void cFielder::DesireReceivePassFromRun(float fDeltaT) { DesireReceivePass(fDeltaT, true); }

void cFielder::DesireReceivePassFromIdle(float fDeltaT) { DesireReceivePass(fDeltaT, false); }

// Both receptions share this update and differ in their sub-states: from a run 0 is running and 1
// the clip; from idle 0 is turning, 1 waiting and 2 the clip.
void cFielder::DesireReceivePass(float fDeltaT, bool bFromRun) {
  DesireReceivePassSharedVars& v = m_DesireReceivePassSharedVars;
  cBall* ball = g_pBall;
  if (ball == nullptr) {
    RecvEnd(this);
    return;
  }
  const s32 clipSubState = bFromRun ? 1 : 2;
  const bool inClip = m_eDesireSubState == clipSubState;

  // The ball no longer flies to the planned meeting.
  if (m_pBall == nullptr && !inClip) {
    // Both directions are unit vectors, so their dot product is the cosine between them. The limit
    // of 0.98 is about 11 degrees; a ball that has stopped gives 0 and one already past the spot
    // about -1, and both end the reception.
    const tzVector3 toMeet = RecvUnitXY(v.v3BallPosition.x - ball->m_v3Position.x, v.v3BallPosition.y - ball->m_v3Position.y);
    const tzVector3 course = RecvUnitXY(ball->m_v3Velocity.x, ball->m_v3Velocity.y);
    if (toMeet.x * course.x + toMeet.y * course.y < g_fTrapBallNecessaryDotProduct) {
      RecvGiveUp(this);
      return;
    }
  }

  cGlobalPad* pad = GetGlobalPad();
  if (pad != nullptr) {
    if (pad->JustPressed(PAD_USE, true)) {
      if (m_nPowerupAnimID < 0) UseTeamPowerup(nullptr);
    } else if (pad->JustPressed(PAD_TOGGLE_POWERUP, true)) {
      SwapTeamPowerups();
    }
    // Aim held at the moment of the press picks the second kind of request; letting go of it later
    // makes no difference.
    const bool aim = IsAimHeld();
    if (m_pBall == nullptr) {
      if (pad->JustPressed(PAD_SHOOT, true)) {
        // Before the ball arrives a press is only stored. Shot and pass clear each other, so the
        // last press wins.
        v.iAttemptOneTouchShot = aim ? 2 : 1;
        v.iAttemptOneTouchPass = 0;
      } else if (pad->JustPressed(PAD_HIT, true)) {
        // A hit can replace the reception only before the clip has begun; it leaves this update at
        // once because another action has taken over.
        if (!inClip) {
          const FuzzyVariant target = Fuzzy::GetBestHitTarget(this);
          InitActionHit(target.mType == FT_PLAYER ? target.mData.pPlayer : nullptr);
          return;
        }
      } else if (pad->JustPressed(PAD_PASS, true)) {
        v.iAttemptOneTouchPass = aim ? 2 : 1;
        // The receiver of the pass is chosen at the press and kept, not looked up again at the
        // contact.
        v.pOneTouchPassTarget = DoFindBestPassTarget(v.bVolleyPassReceive != 0, aim);
        v.iAttemptOneTouchShot = 0;
      }
    } else {
      const FielderTweaks* tweaks = static_cast<const FielderTweaks*>(m_pTweaks);
      // The stick is rescaled so that speed starts from the edge of the dead zone: with a dead
      // zone of 0.2 a push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
      const f32 s = (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
      if (tweaks != nullptr) {
        const bool turbo = pad->GetPressure(PAD_TURBO, true) > g_fTurboButtonPressure;
        const f32 lo = turbo ? tweaks->fRunningWBSpeed : tweaks->fJoggingSpeed;
        const f32 hi = turbo ? tweaks->fRunningWBTurboSpeedLevel1 : tweaks->fRunningWBSpeed;
        m_fDesiredSpeed = s > 0.0f ? lo + (hi - lo) * (s > 1.0f ? 1.0f : s) : 0.0f;
      }
      if (pad->JustPressed(PAD_SHOOT, true)) {
        v.iAttemptOneTouchShot = aim ? 2 : 1;
        v.iAttemptOneTouchPass = 0;
        // With the ball already at his feet a first-time shot is past, so the request goes
        // straight to the trap-and-shoot path.
        v.bFailedToInitOneTouchShot = true;
      } else if (pad->JustPressed(PAD_PASS, true)) {
        v.iAttemptOneTouchPass = aim ? 2 : 1;
        v.pOneTouchPassTarget = DoFindBestPassTarget(v.bVolleyPassReceive != 0, aim);
        v.iAttemptOneTouchShot = 0;
      }
    }
  } else if (!RecvTimerRunning(m_DesireCommonVars.tMiscTimer)) {
    // Without a pad the computer is asked when the timer runs out. Once it has chosen, the timer
    // is set far beyond any reception; otherwise it is asked again later.
    if (DoAIOneTouchActionSelection())
      m_DesireCommonVars.tMiscTimer.SetSeconds(kNoMoreQuestions);
    else
      m_DesireCommonVars.tMiscTimer.SetSeconds(0.2f + m_DesireCommonVars.fMisc / 3.0f);
  }

  // Past zero the count goes negative and becomes the lateness used for the playback rate below.
  v.fDesiredTime -= fDeltaT;

  if (!inClip) {
    // A first-time shot is tried until it cannot be set up; then the ball is
    // trapped and shot.
    if (v.iAttemptOneTouchShot != 0 && !v.bFailedToInitOneTouchShot) {
      const bool chip = v.iAttemptOneTouchShot == 2;
      // A one-timer that starts takes over the fielder, so the rest of this update must not run.
      const bool started = bFromRun ? InitDesireOneTimerFromRun(m_aActualFacingDirection, v.v3DesiredPosition,
                                                                v.bVolleyPassReceive != 0, chip)
                                    : InitDesireOneTimerFromIdle(v.bVolleyPassReceive != 0, chip);
      if (started) return;
      if (v.bVolleyPassReceive && ball->mbIsPerfectPass) RecvPerfectPassSlowMotion();
      // Setting the flag keeps the failed attempt and its slow motion from repeating on each
      // following update.
      v.bFailedToInitOneTouchShot = true;
    }
    if (bFromRun) {
      if (v.fDesiredTime > 0.0f) return;
      // The clip can cover only a small gap; a fielder still farther off when it is due lets the
      // pass go.
      if (tzVecGroundDistance(m_v3Position, v.v3DesiredPosition) > kReceiveGiveUpDistance) {
        RecvGiveUp(this);
        return;
      }
    } else {
      // The turn gives way to idle when it has finished or when the clip is due. In the second
      // case the next test passes at once and the clip starts in this same update.
      if (m_eDesireSubState == 0 && (m_eActionState == ACTION_NEED_ACTION || v.fDesiredTime <= 0.0f)) {
        m_eDesireSubState = 1;
        CleanUpAction();
        m_eActionState = ACTION_WAIT;
        StartActionAnim(ANIM_IDLE);
        SetMovementState(MOVEMENT_NONE, 0.0f, 0.0f);
        m_aDesiredFacingDirection = m_aActualFacingDirection;
      }
      if (m_eDesireSubState != 1 || v.fDesiredTime > 0.0f) return;
    }
    // The reception clip starts, late ones sped up.
    m_aPrevFacingDirection = m_aActualFacingDirection;
    // The planned spot was worked out for this facing. With another one the ball joint would miss
    // the ball.
    m_aActualFacingDirection = v.aDesiredFacingDirection;
    if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
    const f32 k = v.fReceivePassAnimTime * RecvClipKeys(this, v.nReceivePassAnim) / FIELDER_KEYS_PER_SECOND;
    // What is left to the contact is the lead plus the negative time: a 0.4 s lead started 0.1 s
    // late gives 0.4 / 0.3, a rate of about 1.33. If the contact has already passed, 0 is sent and
    // the rate stays as it is.
    StartReceivePassClip(k > 0.0f && k + v.fDesiredTime > 0.0f ? k / (k + v.fDesiredTime) : 0.0f);
    // For a volley the flag starts fresh with the clip. It is set again while a shot request waits
    // for the ball, which opens the late one-timer.
    if (v.bVolleyPassReceive) v.bFailedToInitOneTouchShot = false;
    m_eDesireSubState = clipSubState;
    return;
  }

  // In the reception clip.
  const cPN_SAnimController* clip = m_pCurrentAnimController;
  const f32 clipTime = clip != nullptr ? clip->m_fTime : 1.0f;
  // The window lies on both sides of the contact: with the contact at 0.25 it runs from 0.15 to
  // 0.35 of the clip.
  const bool nearContact = std::fabs(v.fReceivePassAnimTime - clipTime) <= kNearContactTime;
  const bool nearlyOver = RecvClipNearlyOver(this);
  const bool volley = v.bVolleyPassReceive != 0;
  const bool chip = v.iAttemptOneTouchShot == 2;
  if (m_pBall == nullptr) {
    if (v.iAttemptOneTouchShot != 0) v.bFailedToInitOneTouchShot = true;
  } else if (v.iAttemptOneTouchShot == 0) {
    if (v.iAttemptOneTouchPass != 0) {
      if (v.pOneTouchPassTarget == nullptr) {
        // Nobody to pass to: the request lapses.
        v.iAttemptOneTouchPass = 0;
      } else if (volley && nearContact) {
        // A volley pass is struck first time only inside the contact window. Missed, it waits for
        // the end of the clip and goes as an ordinary pass.
        InitActionOneTouchPassFromVolley(v.pOneTouchPassTarget);
        return;
      } else if (!volley || nearlyOver) {
        // A pass off the ground needs no window and leaves as soon as he has the ball.
        InitActionPass(v.pOneTouchPassTarget, v.iAttemptOneTouchPass == 2, false);
        return;
      }
    }
  } else {
    if (volley && v.bFailedToInitOneTouchShot && nearContact) {
      InitActionLateOneTimerFromVolley();
      return;
    }
    // This clip takes balls from behind, so a shot waits for the end of the clip and does not cut
    // it short.
    const bool behind = m_eAnimID == ANIM_PASS_RECEIVE_GROUND_RUN_0600;
    const bool holdingShoot = pad != nullptr && pad->IsPressed(PAD_SHOOT, true);
    if (!volley && !behind && v.bFailedToInitOneTouchShot) {
      // The meter and the finishing desire are set up before the shot action begins, so the shot
      // no longer runs under the receiving desire.
      RestartShotMeter();
      InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
      InitActionShot(chip);
      return;
    }
    // A button still held is looked at before the shot below, so holding charges and letting go
    // shoots. asmRunningWB sees the active meter and plays the wind-up.
    if (nearlyOver && holdingShoot) {
      // The charge carries on into running with the ball.
      RecvStartMeter(m_pShotMeter);
      EmitWindupAtBall(this, "ball_shot_windup");
      RecvEnd(this);
      return;
    }
    if (nearlyOver && (volley || behind)) {
      RestartShotMeter();
      InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
      InitActionShot(chip);
      return;
    }
  }
  if (nearlyOver) RecvEnd(this);
}
