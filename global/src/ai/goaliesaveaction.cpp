// The goalkeeper's saves: planning a save against a struck shot (where the
// ball crosses a plane just in front of the keeper, which blended save
// reaches it in time, when the clips must start), waiting or repositioning
// first, playing the blend of up to four save clips kept in step at their
// milestones, turning into the save, catching the ball when a hand gets near
// it, re-planning when the ball is deflected on its way, recovering from the
// dive, the failure clip of a save meant to miss and the stumble under a chip.
// Also the keeper's reaction to every touch of the ball and what a catch or a
// parry does to the player who held it.
#include <cmath>
#include <cstdint>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// ---- class-wide values ------------------------------------------------------------------------

f32 gfSaveDebugTime = 0.0f;
// The blended-timeline second at which the last save was started. InitActionSave writes it when a
// save is meant to succeed; a planned miss leaves the old value.
f32 gfSaveAnimStartTime = 0.0f;
// The four controllers fill in creation order while save debugging is on: SetupBlender puts each
// new clip's controller in the first null one. They are borrowed pointers, so they are dropped
// before a new blend is built and when the dive recovery begins.
cPN_SAnimController* gpAnimCtrl1 = nullptr;
cPN_SAnimController* gpAnimCtrl2 = nullptr;
cPN_SAnimController* gpAnimCtrl3 = nullptr;
cPN_SAnimController* gpAnimCtrl4 = nullptr;
const Goalie* gpAnimCtrlOwner = nullptr;

// The debug pointers belong to one keeper at a time, so a call for the other keeper must leave
// them alone.
void ForgetSaveDebugControllers(const Goalie* pGoalie) {
  if (pGoalie != gpAnimCtrlOwner) return;
  gpAnimCtrl1 = gpAnimCtrl2 = gpAnimCtrl3 = gpAnimCtrl4 = nullptr;
  gpAnimCtrlOwner = nullptr;
}
bool gbShowBallTrail = false;
bool gbRelativePos = false;

// Used twice: as the least sideways offset of the blended save worth a side step, and as the
// tolerance with which ActionSaveReposition judges the keeper close to the ball's path.
f32 gfRepositionThreshold = 0.15f;
// Scales the sideways speed asked of the step clips in FindRepositionAnim, so a clip faster than
// the bare distance over time is preferred.
f32 gfReposMult = 1.8f;
// The ranges from here on shape a parried pass in SaveContactOutcome: the push along the keeper's
// forward axis, the share of the keeper's own velocity, the upward speed, and the share of spin
// the ball keeps.
f32 gfGoalieInterceptForwardMultMin = 1.0f;
f32 gfGoalieInterceptForwardMultMax = 2.0f;
f32 gfGoalieInterceptVelMultMin = 0.75f;
f32 gfGoalieInterceptVelMultMax = 1.5f;
f32 gfGoalieInterceptZMin = 3.0f;
f32 gfGoalieInterceptZMax = 5.0f;
f32 gfGoalieInterceptSpinDamp = 0.6f;
// Strips the catch bits from the ordinary save search. The failure search leaves catches out
// whatever this says.
bool gbNoCatches = false;

namespace {

// ---- constants ----------------------------------------------------------------------------------

// Radians to a 16-bit angle.
constexpr f32 kRadiansToAngle = 10430.378f;
// Beyond this far inside a goal line the keeper faces straight out.
constexpr f32 kGoalLineFacingBand = 0.1f;
// The posts' points lie this far outside the mouth; a ball within this
// distance blends in the net-to-ball direction by half.
constexpr f32 kPostPointMargin = 0.5f;
// Squared, so the distance is 1.2.
constexpr f32 kCloseBallDistSq = 1.44f;
constexpr f32 kCloseBallBlend = 0.5f;
// The save plane lies this far in front of the keeper.
constexpr f32 kSavePlaneAhead = 0.2f;
// A chip meant to go in makes the keeper stumble from this far (squared)
// from its target.
constexpr f32 kStumbleTargetDistSq = 6.25f;
// The failure search looks this far ahead.
constexpr f32 kFailSearchTime = 5.0f;
// A ball skimming the save plane this slowly gets no depth correction.
constexpr f32 kMinDepthVelocity = 0.01f;
// The wait at or below which the save starts at once.
constexpr f32 kStartNowWait = 0.01f;
// Repositioning: the least wait, the high ball's margin over the save's
// reach, the height it comes down to, the search step, the keeper's area.
constexpr f32 kMinRepositionWait = 0.07f;
constexpr f32 kHighBallMargin = 0.3f;
constexpr f32 kDropHeight = 2.0f;
constexpr f32 kDropSearchStart = 0.04f;
constexpr f32 kDropRepredict = 0.25f;
constexpr f32 kGoalLineInset = 0.5f;
constexpr f32 kBoxOutset = 0.5f;
constexpr f32 kLimitMinVelocityX = 0.5f;
constexpr f32 kNavArrivedDistSq = 0.25f;
constexpr f32 kSideStepLead = 0.1f;
constexpr f32 kSideStepMinTime = 0.02f;
// The starting best of a search over squared speed differences, so a clip whose speed is 100 or
// more away from the wanted one is not chosen.
constexpr f32 kNoPositionClip = 10000.0f;
// The reposition: close to the target, moving away again within 1.3, the
// idle thresholds while navigating and not, the re-plan wait.
constexpr f32 kRepositionCloseSq = 0.25f;
// 1.3 squared. It is compared with squared ground distances, as is the close threshold.
constexpr f32 kRepositionAwaySq = 1.69f;
constexpr f32 kIdleThresholdNavigating = 0.05f;
constexpr f32 kIdleThresholdStill = 0.1f;
constexpr f32 kRepositionReplanWait = 0.02f;
// A deflection counts as going in within this of the goal line.
constexpr f32 kDeflectLineBand = 0.4f;
// A shot target this far inside the goal line lies on it.
constexpr f32 kShotTargetLineBand = 0.2f;
// The default start of a milestone as a share of the contact.
constexpr f32 kDefaultStartPercent[2] = {0.4f, 0.7f};
// A save without a takeoff takes off and crouches at these shares of its
// contact.
constexpr f32 kNoTakeoffShare = 0.7f;
constexpr f32 kNoCrouchShare = 0.4f;
// Blend weights below this are none.
constexpr f32 kMinBlendWeight = 0.001f;
// The blend tree's seek and the blend into it.
constexpr f32 kBlendSeek = 0.1f;
constexpr f32 kBlendInTime = 0.1f;
// The blend controllers' playback speed stays strictly within this.
constexpr f32 kMaxMilestoneScale = 20.0f;
// Head tracking stops once the ball is within 3 (squared).
constexpr f32 kHeadTrackStopSq = 9.0f;
// The save clip ends into the recovery past this time.
constexpr f32 kSaveClipEnd = 0.95f;
// Head and hands kept this far inside the goal line.
constexpr f32 kHeadLineInset = 0.5f;
constexpr f32 kHandLineInset = 0.4f;
// The chip stumble: far from the ball (squared), the nav point's reach past
// the target, the mouth's inset, the turn's window.
constexpr f32 kStumbleFarSq = 42.25f;
constexpr f32 kStumbleNavMinLength = 0.5f;
constexpr f32 kStumbleNavBeyond = 1.5f;
constexpr f32 kStumbleMouthInset = 1.0f;
constexpr f32 kStumbleTurnMargin = 0.5f;
constexpr f32 kStumbleTurnWindow = 0.5f;
constexpr f32 kStumbleRecoverTime = 5.0f / 9.0f;
// Contacts: the pickup share a loose ball may still
// be broken off at, the parry's no-pickup time, the catch's quiet volume,
// the hard shot's meter speed, the stunned keeper's clip, the saves' worth
// without a record.
constexpr f32 kPickupBreakOffShare = 0.6f;
constexpr f32 kLooseBallPickupDistance = 0.3f;
constexpr f32 kParryNoPickupTime = 0.08f;
constexpr f32 kLooseCatchVolume = 0.4f;
// Also a marker: PlayCatchSound leaves the sound's own volume untouched when it is given exactly
// this value.
constexpr f32 kDefaultVolume = 100.0f;
constexpr f32 kHardShotSpeed = 0.8f;
// Equal to the two catch bits together, so a save event raised without a record reads as a catch.
constexpr u32 kNoRecordSaveType = 3;
// A free ball higher than this that touches a positioning keeper is snapped
// into its hands over this time.
constexpr f32 kSnapHeight = 0.8f;
constexpr f32 kSnapTime = 0.1f;

#if !TZ_RELEASE
// A failed development check: stops with the message.
void SaveActionCheck(bool holds, const char* message, const char* file, int line) {
  if (!holds) tzAssertFail(message, file, line, true);
}
#undef SAVE_CHECK
// The release form drops the condition without evaluating it, so a checked expression must have no
// side effects, and code after a check still has to cope with the condition being false.
#define SAVE_CHECK(condition, message) SaveActionCheck((condition), (message), __FILE__, __LINE__)
// The arguments are evaluated only while save debugging is on, so they must not change anything
// the game depends on.
#define SAVE_TRACE(...)                 \
  do {                                  \
    if (gbSaveDebug) tzPrintf(__VA_ARGS__); \
  } while (0)
#else
#undef SAVE_CHECK
#define SAVE_CHECK(condition, message) ((void)0)
#define SAVE_TRACE(...) ((void)0)
#endif

// ---- helpers ------------------------------------------------------------------------------------

tzVector3 SvVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
tzVector3 SvSub(const tzVector3& a, const tzVector3& b) { return SvVec(a.x - b.x, a.y - b.y, a.z - b.z); }
tzVector3 SvAdd(const tzVector3& a, const tzVector3& b) { return SvVec(a.x + b.x, a.y + b.y, a.z + b.z); }
tzVector3 SvScale(const tzVector3& a, f32 k) { return SvVec(a.x * k, a.y * k, a.z * k); }
f32 SvDot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
f32 SvGroundDistSq(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
// The vector at length 1 (zero stays zero).
tzVector3 SvUnit(const tzVector3& v) {
  const f32 l = std::sqrt(SvDot(v, v));
  return l > 0.0f ? SvScale(v, 1.0f / l) : v;
}
// atan2 of the vector as a 16-bit angle, truncated.
u16 SvAngleOf(f32 x, f32 y) { return static_cast<u16>(static_cast<s32>(std::atan2(y, x) * kRadiansToAngle)); }
// A world offset turned into a frame of facing a (x ahead, y to the left).
tzVector3 SvToLocal(const tzVector3& d, u16 a) {
  // This turns the offset by minus the facing. With a facing of 0x4000 (along +y), c is 0 and s is
  // 1, so a world offset (0, 2) becomes (2, 0): two units straight ahead.
  const f32 c = tzCos(a), s = tzSin(a);
  return SvVec(c * d.x + s * d.y, c * d.y - s * d.x, d.z);
}
// A timer counts as running while its packed time is not zero.
bool SvRunning(const Timer& t) { return t.m_uPackedTime != 0; }
f32 SvClamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A catch or deflection effect of an ordinary save (no rumble).
void SvCatchEffect(Goalie* g, const char* name) {
#if TZ_RELEASE
  EmitGoalieCatch(g, name, false);
#else
  EmitGoalieCatch(g, name);
#endif
}

// The keeper's own net, or null.
const cNet* SvOwnNet(const Goalie* g) { return g->m_pTeam != nullptr ? g->m_pTeam->m_pNet : nullptr; }

}  // namespace

// ---- effects on another player ------------------------------------------------------------------

void Goalie::StealBall(cPlayer* pPlayer) {
  // The type test comes before the cast, which is valid only for a fielder. A player without the
  // ball, and null, are left as they are.
  if (pPlayer == nullptr || !pPlayer->IsFielderType() || pPlayer->GetBall() == nullptr) return;
  cFielder* fielder = static_cast<cFielder*>(pPlayer);
  fielder->ReleaseBall();
  // Ending the desire, cleaning up the action and asking for a new one belong together: the
  // fielder was acting as a ball carrier and has to choose again without the ball.
  fielder->m_tDesireDuration.SetSeconds(0.0f);
  fielder->CleanUpAction();
  fielder->m_eActionState = ACTION_NEED_ACTION;
}

// Knocks the ball from a fielder and interrupts him: a team-mate merely loses his current action,
// an opponent plays the slide-attack reaction. Null, non-fielders and players already down are
// ignored, so a fallen owner is not made to release the ball here. Callers therefore look at the
// ball's owner again before picking it up.
void Goalie::TacklePlayer(cPlayer* pPlayer) {
  if (pPlayer == nullptr || !pPlayer->IsFielderType()) return;
  cFielder* fielder = static_cast<cFielder*>(pPlayer);
  if (fielder->IsFallenDown(0.0f)) return;
  PlayAttackReactionSounds(kDefaultVolume);
  if (fielder->GetBall() != nullptr) fielder->ReleaseBall();
  if (fielder->m_pTeam == m_pTeam) {
    fielder->m_tDesireDuration.SetSeconds(0.0f);
    fielder->CleanUpAction();
    fielder->m_eActionState = ACTION_NEED_ACTION;
  } else {
    fielder->InitActionSlideAttackReact(this, false);
  }
}

// ---- facing -------------------------------------------------------------------------------------

void Goalie::SetDesiredSaveFacing(const tzVector3& v3Target) {
  // On or near a goal line the keeper faces straight out, along -x (0x8000) at the positive end
  // and along +x (0) at the other. Elsewhere the facing is square to the line from the keeper to
  // one post, or directly at the ball when neither post point lies on the ball's side.
  const f32 fieldX = cField::mv3FieldPosition.x;
  if (m_v3Position.x > fieldX - kGoalLineFacingBand) {
    m_aDesiredFacingDirection = 0x8000;
    return;
  }
  if (m_v3Position.x < kGoalLineFacingBand - fieldX) {
    m_aDesiredFacingDirection = 0;
    return;
  }
  const cNet* net = SvOwnNet(this);
  const tzVector3 v = SvSub(v3Target, m_v3Position);
  tzVector3 f = v;
  tzVector3 n = {};
  if (net != nullptr) {
    n = net->m_v3NetLocation;
    const f32 d = net->m_fDirection;
    const f32 halfOut = 0.5f * cNet::m_fNetWidth + kPostPointMargin;
    const f32 px = n.x + (cNet::m_fNetPostOffsetFromGoalLine - cNet::m_fNetPostRadius) * d;
    // a1 and a2 run from the keeper to a point outside each post. Their dot products with the
    // direction to the ball tell which post the ball is nearer to in direction.
    const tzVector3 a1 = SvSub(SvVec(px, n.y - halfOut, n.z), m_v3Position);
    const tzVector3 a2 = SvSub(SvVec(px, n.y + halfOut, n.z), m_v3Position);
    const f32 d1 = SvDot(v, a1), d2 = SvDot(v, a2);
    // With both products at or below zero, the ball is away from both posts and f stays the plain
    // direction to the ball.
    if (!(d1 <= 0.0f && d2 <= 0.0f)) {
      if (d1 > d2) {
        // A perpendicular to a1, flipped if necessary to point away from the other post. For a1 =
        // (-1, -3), a2 = (-1, 3) and a ball at v = (2, -4), d1 is 10 and d2 is -14, so a1 is used.
        // (-3, 1) has product 6 with a2 and becomes (3, -1), out of the goal and slightly toward
        // the ball's side.
        f = SvVec(a1.y, -a1.x, 0.0f);
        if (SvDot(f, a2) > 0.0f) f = SvScale(f, -1.0f);
      } else {
        f = SvVec(a2.y, -a2.x, 0.0f);
        if (SvDot(f, a1) > 0.0f) f = SvScale(f, -1.0f);
      }
    }
  }
  // Very close to the ball, the perpendicular is averaged in equal parts with the direction from
  // the net to the ball. Both are brought to length 1 first so that neither outweighs the other.
  if (SvDot(v, v) < kCloseBallDistSq)
    f = SvAdd(SvScale(SvUnit(f), kCloseBallBlend), SvScale(SvUnit(SvSub(v3Target, n)), 1.0f - kCloseBallBlend));
  m_aDesiredFacingDirection = SvAngleOf(f.x, f.y);
}

// ---- planning -----------------------------------------------------------------------------------

void Goalie::InitActionSaveSetup(bool bAllowReposition) {
  // Plans the save from scratch: facing, save plane, crossing, save and blend, start time, and
  // then the save itself, a reposition or a ready stance. The order matters because each step
  // reads members that the one before it filled. When no save can be planned, the keeper goes back
  // to moving.
  pCurGoalie = this;
  if (gbNoSaves) {
    InitActionMove();
    return;
  }
  // A save or super-shot under way is not planned over. ActionSave therefore changes the state
  // itself before calling here to re-plan.
  if (mGoalieActionState == GOALIEACTION_STS || mGoalieActionState == GOALIEACTION_STS_RECOVER ||
      mGoalieActionState == GOALIEACTION_SAVE)
    return;
  // A pickup or pounce past 60% of its pickup time is finished rather than dropped: with a pickup
  // time of 0.5, the save is refused once the clip is beyond 0.3.
  if ((mGoalieActionState == GOALIEACTION_PURSUE_BALL_POUNCE || mGoalieActionState == GOALIEACTION_LOOSEBALL_PICKUP) &&
      mpLooseBallInfo != nullptr && m_pCurrentAnimController != nullptr &&
      m_pCurrentAnimController->m_fTime > kPickupBreakOffShare * mpLooseBallInfo->mfPickupTime)
    return;
  cBall* ball = g_pBall;
  GoalieTweaks* tweaks = GetGoalieTweaks();
  if (ball == nullptr || tweaks == nullptr) return;

  // CheckForDelflectAwayFromNet compares the ball's count with this copy. Refreshing it with each
  // plan keeps one deflection from triggering a re-plan again and again.
  muBallDeflectCount = ball->m_bBallDeflectCount;
  mbDoHeadTrack = true;
  mnOffplayPending = GOALIE_OFFPLAY_NONE;
  EnterGoalieAction(GOALIEACTION_SAVE_SETUP);
  // The snap in CollideWithBallCallback turns ball collision off, so it is turned on again for the
  // save.
  if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollideWithBall = 1;

  // The facing is settled first because its direction becomes the normal of the save plane, and
  // the local contact point is expressed in the same frame.
  SetDesiredSaveFacing(ball->m_v3Position);
  const u16 a = m_aDesiredFacingDirection;
  const tzVector3 n = SvVec(tzCos(a), tzSin(a), 0.0f);
  // The fourth component is the plane's distance along the normal. For a keeper at x = -10 facing
  // along +x it is -10 + 0.2, so the ball is timed to x = -9.8.
  const tzVector4 plane = {{{n.x, n.y, n.z, SvDot(n, m_v3Position) + kSavePlaneAhead}}};
  FakeBallWorld::SetDebugGoalInfo(m_v3Position, plane, 0.0f);
  tzVector3 crossingVelocity = {};
  f32 T = FakeBallWorld::GetPredictedPlaneIntersectTime(plane, mv3TargetPosition, crossingVelocity);
  // A crossing behind the goal line is of no use. Setting T to -1 sends it down the same path as
  // no crossing at all.
  if (std::fabs(mv3TargetPosition.x) > cField::mv3FieldPosition.x) {
    T = -1.0f;
    SAVE_TRACE("Save point outside bounds\n");
  } else if (T > 0.0f) {
    SAVE_TRACE("time to plane: %f\n", static_cast<double>(T));
    // The sideways and forward parts are relative to the keeper, but the height is taken from the
    // world position unchanged.
    const tzVector3 local = SvToLocal(SvSub(mv3TargetPosition, m_v3Position), a);
    mv3LocalContactPosition = SvVec(local.x, local.y, mv3TargetPosition.z);
    // A velocity is only turned into the keeper's frame, not shifted by its position.
    mv3LocalContactVelocity = SvToLocal(crossingVelocity, a);
  } else {
    SAVE_TRACE("No plane intercept found - ignore\n");
  }
  // Written as a negation so that a time that is not a number is also rejected.
  if (!(T > 0.0f)) {
    InitActionMove();
    return;
  }

  // Read after EnterGoalieAction, so the previous state is the one the keeper came from. A keeper
  // already crouched, or chasing the carrier, plays from the crouch on instead of from the start
  // of the clip.
  bool useTakeoff =
      mPrevGoalieActionState == GOALIEACTION_PRE_CROUCH || mPrevGoalieActionState == GOALIEACTION_PURSUE_BALL_CARRIER;
  if (mbShouldMiss) {
    static FilteredRandomChance randgenStumble;
    // The random draw comes last, so the stumble sequence advances only for a chip whose target is
    // more than 2.5 from the keeper.
    if (ball->mbIsChipShot && SvGroundDistSq(m_v3Position, ball->m_v3ShotTarget) > kStumbleTargetDistSq &&
        randgenStumble.genrand(tweaks->fLobShotStumbleChance)) {
      InitActionChipShotStumble();
      return;
    }
  } else if (mUrgency == URGENCY_HIGH) {
    useTakeoff = true;
  }

  // The first try gives up quietly with a negative time when no save fits. The second lets the
  // save skip its lead-in and, with force on, falls back to a clip that will miss.
  mfTimeTilSave = CalcSaveParameters(T, muSaveType, useTakeoff, false);
  if (mfTimeTilSave < 0.0f) mfTimeTilSave = CalcSaveParameters(T, muSaveType, true, true);
  // The failure search found nothing either: there is no clip to play.
  if (mfTimeTilSave < 0.0f || mpSaveData == nullptr) {
    InitActionMove();
    return;
  }

  // Tc, Tk and Tt are the blend's contact, crouch and takeoff times, and Tl is the time left until
  // the ball arrives. A planned miss has no need to cut its lead-in and starts from the beginning
  // or the crouch.
  const f32 Tc = mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_CONTACT];
  const f32 Tk = mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_CROUCH];
  const f32 Tt = mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_TAKEOFF];
  const f32 Tl = mfTimeTilSave;
  f32 start;
  if (mbPlayMiss)
    start = useTakeoff ? Tk : 0.0f;
  else if (useTakeoff)
    start = Tc - Tk <= Tl ? Tk : std::fmin(Tc - Tl, Tt);
  else
    start = Tc <= Tl ? 0.0f : std::fmin(Tc - Tl, Tt);
  // Take Tc = 0.8 and Tt = 0.5 with no lead-in skipped. With 1.0 left, the clip starts at 0 after
  // a wait of 0.2. With 0.5 left, it starts at 0.3 at once. With 0.2 left, the start is held at
  // the takeoff, 0.5, and the wait is -0.1: the contact comes 0.1 late.
  mBlendInfo.mfStartTime = start;
  mfWaitTime = start + Tl - Tc;

  if (mfWaitTime <= kStartNowWait) {
    InitActionSave();
    return;
  }
  // The re-plans made from a wait, a reposition or a save pass false here, so one reposition does
  // not lead straight into another. FindRepositionAnim can also change the facing and the
  // navigation target.
  const int clip = gbCanReposition && bAllowReposition ? FindRepositionAnim() : -1;
  if (clip >= 0) {
    EnterGoalieAction(GOALIEACTION_SAVE_REPOSITION);
    StartGoalieAnim(clip);
    if (clip == GANIM_RUN_BACKWARD && m_pCurrentAnimController != nullptr)
      m_pCurrentAnimController->m_fPlaybackSpeedScale = tweaks->fSaveBackRunTimeScale;
    // A squared ground distance. ActionSaveReposition compares the next frame's distance with it
    // to notice that the keeper is moving away again.
    mfTargetDist = SvGroundDistSq(m_v3Position, mv3NavTarget);
  } else {
    // With no useful move to make, the keeper stays in the setup state, and ActionSaveSetup counts
    // the wait down.
    StartGoalieAnim(GANIM_IDLE_READY);
  }
  SetMoveFromAnim();
  SetMovementState(MOVEMENT_FROM_ANIM_SEEK, tweaks->fSaveDirectionSeekSpeed, tweaks->fSaveDirectionSeekFalloff);
}

// Chooses the save for mv3LocalContactPosition and fills mpSaveData, mBlendInfo and mbPlayMiss. It
// returns the seconds until the ball reaches the save's own depth, or -1 when nothing was chosen.
// With bForce, or for a keeper meant to miss, a failure clip is accepted.
f32 Goalie::CalcSaveParameters(f32 fContactTime, unsigned int uTypeMask, bool bUseTakeoff, bool bForce) {
  SAVE_CHECK(fContactTime > 0.0f, "Goalie-ball contact time must be + to make a save");
  f32 t = fContactTime;
  // A keeper meant to miss skips the ordinary search and gets the miss delay added to his time, so
  // the chosen clip reaches its contact after the ball has gone by.
  if (mbShouldMiss) {
    GoalieTweaks* tweaks = GetGoalieTweaks();
    t = fContactTime + (tweaks != nullptr ? tweaks->fSaveMissDelay : 0.0f);
    mpSaveData = nullptr;
  } else {
    const unsigned int mask = gbNoCatches ? (uTypeMask & GOALIESAVE_ANY_NO_CATCH) : uTypeMask;
    mpSaveData = GoalieSave::FindBestSave(mBlendInfo, mv3LocalContactPosition, fContactTime, false, mask, bUseTakeoff);
  }
  if (mpSaveData != nullptr) {
    mbPlayMiss = false;
    SAVE_TRACE("save: %s, time: %f\n", mpSaveData->mszName, static_cast<double>(t));
    SAVE_TRACE("local save pos: %f, %f, %f\n", static_cast<double>(mv3LocalContactPosition.x),
               static_cast<double>(mv3LocalContactPosition.y), static_cast<double>(mv3LocalContactPosition.z));
    SAVE_TRACE("world position: %f, %f, %f\n", static_cast<double>(mv3TargetPosition.x),
               static_cast<double>(mv3TargetPosition.y), static_cast<double>(mv3TargetPosition.z));
  } else {
    // Without force the caller is told to try again; nothing has been changed in the contact point
    // yet.
    if (!mbShouldMiss && !bForce) return -1.0f;
    // Five seconds is long enough to take timing out of the choice, and neighbouring cells are
    // searched as well. Catches are masked out so that the clip played for a miss is not a
    // catching one.
    mpSaveData = GoalieSave::FindBestSave(mBlendInfo, mv3LocalContactPosition, kFailSearchTime, true,
                                          uTypeMask & GOALIESAVE_ANY_NO_CATCH, false);
    SAVE_CHECK(mpSaveData != nullptr, "No save anim found!");
    // Without a failure clip there is nothing to play: the caller gives up.
    if (mpSaveData == nullptr) return -1.0f;
    mbPlayMiss = true;
    SAVE_TRACE("No valid save was found - using fail anim: %s\n", mpSaveData->mszName);
  }
  // The ball is met where it reaches the save's own depth; a ball skimming
  // along the plane keeps its crossing.
  const f32 vx = mv3LocalContactVelocity.x;
  if (std::fabs(vx) >= kMinDepthVelocity) {
    // k is the signed time from the plane crossing to the save's depth. For a crossing at x = 0.2,
    // a save at x = 0.5 and a ball at vx = -15, k is 0.3 / -15 = -0.02. The ball is met 0.02 s
    // earlier, and with vy = 5 its sideways position shifts by -0.1.
    const f32 k = (mpSaveData->mv3SavePos.x - mv3LocalContactPosition.x) / vx;
    mv3LocalContactPosition = SvAdd(mv3LocalContactPosition, SvScale(mv3LocalContactVelocity, k));
    t += k;
  }
  SAVE_TRACE("==============\n");
  SAVE_TRACE("adjusted local position: %f, %f, %f\n", static_cast<double>(mv3LocalContactPosition.x),
             static_cast<double>(mv3LocalContactPosition.y), static_cast<double>(mv3LocalContactPosition.z));
  SAVE_TRACE("adjusted time: %f\n", static_cast<double>(t));
  // The per-frame methods count this down, so the debug prints can show how far the real contact
  // was from the planned one.
  gfSaveDebugTime = t;
  return t;
}

// Picks a clip that uses the spare wait to bring the keeper nearer to the ball, or -1 to stay put.
// A ball too high for the save makes him run to where it comes down; otherwise he side-steps
// toward the save. It relies on mfWaitTime and mBlendInfo from the plan just made.
int Goalie::FindRepositionAnim() {
  if (mfWaitTime < kMinRepositionWait) return -1;
  cBall* ball = g_pBall;
  if (ball == nullptr) return -1;
  const tzVector3& blended = mBlendInfo.mv3BlendedSavePos;
  bool sideways = true;
  // The ball counts as high when it passes more than 0.3 above the blended reach: with a reach of
  // 1.9, a ball at 2.3 does and one at 2.1 does not. Keepers meant to miss and balls that can
  // damage skip this case.
  if (!mbShouldMiss && !ball->mbCanDamage && blended.z + kHighBallMargin < mv3LocalContactPosition.z) {
    tzVector3 velocity = {};
    // Predicts when the ball has come down to height 2 and puts that place in mv3NavTarget, with
    // the velocity there. A time that is not positive leaves the side step as the remaining
    // choice.
    const f32 dropTime =
        FakeBallWorld::GetPredictedHeightLimitTime(kDropHeight, kDropSearchStart, mv3NavTarget, velocity, true);
    SAVE_CHECK(dropTime > 0.0f, "fDropTime > 0.0f");
    if (dropTime > 0.0f) {
      sideways = false;
      const f32 fieldX = cField::mv3FieldPosition.x;
      const f32 side = m_v3Position.x < 0.0f ? -1.0f : 1.0f;
      bool limited = false;
      f32 limit = 0.0f;
      // A landing place past the goal line, or within 0.5 of it, is brought forward to 0.5 inside
      // the line at the keeper's end.
      if (std::fabs(mv3NavTarget.x) > fieldX - kGoalLineInset) {
        limited = true;
        limit = side * (fieldX - kGoalLineInset);
      } else if (std::fabs(mv3NavTarget.x) < cField::mfPenaltyBoxX + kBoxOutset) {
        // The ball drops short of the box, so the prediction is repeated from 0.25 s later. Only
        // if that place is also short is the target held at the edge of the box.
        FakeBallWorld::GetPredictedHeightLimitTime(kDropHeight, dropTime + kDropRepredict, mv3NavTarget, velocity,
                                                   true);
        if (std::fabs(mv3NavTarget.x) < cField::mfPenaltyBoxX + kBoxOutset) {
          limited = true;
          limit = side * (cField::mfPenaltyBoxX + kBoxOutset);
        }
      }
      if (limited) {
        const tzVector3& from = ball->m_v3Position;
        const f32 run = mv3NavTarget.x - from.x;
        // Slides the target along the line from the ball to the landing place, to where that line
        // meets the limit. From a ball at (0, 0) to (-20, 6) with a limit of -15, y becomes 6 *
        // -15 / -20 = 4.5. The test on run prevents a division by zero, and a ball with little
        // forward speed keeps its y.
        if (std::fabs(velocity.x) > kLimitMinVelocityX && run != 0.0f)
          mv3NavTarget.y = from.y + (mv3NavTarget.y - from.y) * (limit - from.x) / run;
        mv3NavTarget.x = limit;
      }
      const tzVector3 D = SvVec(mv3NavTarget.x - m_v3Position.x, mv3NavTarget.y - m_v3Position.y, 0.0f);
      // Within 0.5 of the landing place no run is needed: the keeper turns to the ball and may
      // still side-step below.
      if (D.x * D.x + D.y * D.y < kNavArrivedDistSq) {
        m_aDesiredFacingDirection =
            SvAngleOf(ball->m_v3Position.x - m_v3Position.x, ball->m_v3Position.y - m_v3Position.y);
        sideways = true;
      } else {
        m_aDesiredFacingDirection = SvAngleOf(D.x, D.y);
        mbDoNavigate = true;
        const tzVector3 toBall =
            SvVec(ball->m_v3Position.x - m_v3Position.x, ball->m_v3Position.y - m_v3Position.y, 0.0f);
        // When the ball lies behind the direction of the run, the keeper runs backward and keeps
        // his face to it. Adding half a turn wraps in 16 bits, so 0x9000 becomes 0x1000.
        if (SvDot(toBall, D) < 0.0f) {
          m_aDesiredFacingDirection = static_cast<u16>(m_aDesiredFacingDirection + 0x8000);
          return GANIM_RUN_BACKWARD;
        }
        return GANIM_RUN_FORWARD;
      }
    }
  }
  if (sideways && std::fabs(blended.y) > gfRepositionThreshold && GoalieSave::mpPositionTable != nullptr) {
    // The speed that covers the sideways offset in the time left, less a 0.1 s lead. An offset of
    // 0.5 with a wait of 0.4 asks for 1.8 * 0.5 / 0.3 = 3. The sign is kept, so it also selects
    // the side. The 0.02 floor prevents a zero or negative divisor when the wait is short.
    const f32 wanted = gfReposMult * blended.y / std::fmax(kSideStepMinTime, mfWaitTime - kSideStepLead);
    f32 best = kNoPositionClip;
    int clip = -1;
    for (u32 i = 0; i < GoalieSave::muNumPositionEntries; ++i) {
      const SavePositionData& p = GoalieSave::mpPositionTable[i];
      const f32 d = (p.mfAnimVelocity - wanted) * (p.mfAnimVelocity - wanted);
      // The clip with the nearest signed speed wins; of two equally near, the earlier in the
      // table.
      if (d < best) {
        best = d;
        clip = p.mnAnimID;
      }
    }
    return clip;
  }
  return -1;
}

// ---- waiting and repositioning --------------------------------------------------------------------

void Goalie::ActionSaveSetup(float dt) {
  // Below zero, the check has already sent the keeper back to moving, so nothing more may be done
  // here. Above zero, the ball has been deflected but still heads for the goal, and the old plan
  // no longer holds.
  const f32 r = CheckForDelflectAwayFromNet();
  if (r < 0.0f) return;
  if (r > 0.0f) {
    InitActionSaveSetup(false);
    return;
  }
  if (mnOffplayPending != GOALIE_OFFPLAY_NONE) {
    InitActionMove();
    return;
  }
  mfWaitTime -= dt;
  if (mfWaitTime <= kStartNowWait) InitActionSave();
}

// Runs while the keeper moves toward a better spot. It ends in a new plan once he has arrived, the
// clip has run out, the time is nearly up or the ball has been deflected, because the save chosen
// from the old position no longer fits.
void Goalie::ActionSaveReposition(float dt) {
  gfSaveDebugTime -= dt;
  if (mnOffplayPending != GOALIE_OFFPLAY_NONE) {
    InitActionMove();
    return;
  }
  mfWaitTime -= dt;
  bool close;
  f32 idleThreshold;
  if (mbDoNavigate) {
    const f32 d2 = SvGroundDistSq(m_v3Position, mv3NavTarget);
    // Close means within 0.5 of the target, or within 1.3 and farther away than last frame. The
    // second case catches a keeper who runs past the spot without a frame inside the inner circle.
    close = d2 < kRepositionCloseSq || (d2 > mfTargetDist && d2 < kRepositionAwaySq);
    mfTargetDist = d2;
    idleThreshold = kIdleThresholdNavigating;
  } else {
    close = IsCloseToPlane(mv3TargetPosition, m_v3Position, gfRepositionThreshold);
    idleThreshold = kIdleThresholdStill;
  }
  const f32 r = CheckForDelflectAwayFromNet();
  if (r < 0.0f) return;
  // Re-planning while 0.02 s remain leaves the new plan a little time, and passing false makes it
  // choose between saving and waiting.
  if (mfWaitTime <= kRepositionReplanWait || r > 0.0f || IsGoalieAnimDone() || close) {
#if !TZ_RELEASE
    if (g_pBall != nullptr && g_pBall->m_bBallDeflectCount != muBallDeflectCount)
      SAVE_TRACE("ball deflected - recalc\n");
    else
      SAVE_TRACE("wait time: %f\nclose enough: %d\n", static_cast<double>(mfWaitTime), close ? 1 : 0);
#endif
    InitActionSaveSetup(false);
    return;
  }
  // In the last moments before the re-plan the keeper settles into the ready stance instead of
  // continuing the move: from 0.05 s left when running to a target, from 0.1 s when side-stepping.
  if (mfWaitTime < idleThreshold) {
    if (m_eAnimID != GANIM_IDLE_READY || IsGoalieAnimDone()) StartGoalieAnim(GANIM_IDLE_READY);
    SetMovementState(MOVEMENT_FROM_ANIM_SEEK, m_pTweaks->fRunningDirectionSeekSpeed,
                     m_pTweaks->fRunningDirectionSeekFalloff);
  }
}

bool Goalie::IsCloseToPlane(const tzVector3& a, const tzVector3& b, f32 fTolerance) {
  const tzVector3 ball = g_pBall != nullptr ? g_pBall->m_v3Position : tzVector3{};
  const tzVector3 u = SvUnit(SvVec(a.x - ball.x, a.y - ball.y, 0.0f));
  // The components swapped, not negated: along y for a ball moving along x.
  const tzVector3 n = SvVec(u.y, u.x, 0.0f);
  return std::fabs(SvDot(n, SvSub(b, ball))) <= fTolerance;
}

// Returns 0 when nothing has changed since the plan, -1 when the deflected ball will miss the
// goal, and otherwise the time until it reaches the goal line. On -1 the keeper has already been
// put back to moving. On a positive time the caller must re-plan, since the stored deflection
// count is not updated here.
f32 Goalie::CheckForDelflectAwayFromNet() {
  cBall* ball = g_pBall;
  if (ball == nullptr || ball->m_bBallDeflectCount == muBallDeflectCount) return 0.0f;
  // A ball the keeper holds goes nowhere.
  if (ball->GetOwner() == this) return 0.0f;
  const cNet* net = SvOwnNet(this);
  if (net == nullptr) return 0.0f;
  // The goal-line plane, with its normal pointing into the field, toward x = 0.
  const tzVector3 normal = SvVec(net->m_v3NetLocation.x < 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
  const tzVector4 plane = {{{normal.x, normal.y, normal.z, SvDot(normal, net->m_v3NetLocation)}}};
  tzVector3 crossing = {}, velocity = {};
  const f32 T = FakeBallWorld::GetPredictedPlaneIntersectTime(plane, crossing, velocity);
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  const f32 margin = tweaks != nullptr ? tweaks->fSaveIgnoreMargin : 0.0f;
  // The mouth is widened and heightened by the tweakable margin, so a ball that would only just
  // miss is still played.
  const bool inMouth = std::fabs(crossing.x) > cField::mv3FieldPosition.x - kDeflectLineBand &&
                       std::fabs(crossing.y) < 0.5f * cNet::m_fNetWidth + margin &&
                       crossing.z < cNet::m_fNetHeight + margin;
  if (!(T > 0.0f) || !inMouth) {
    InitActionMove();
    return -1.0f;
  }
  // InitActionSave tests the shot target for a ball going wide, so the target has to follow the
  // deflected path.
  ball->m_v3ShotTarget = crossing;
  return T;
}

// ---- the save -------------------------------------------------------------------------------------

void Goalie::InitActionSave() {
  if (gbNoSaves) {
    InitActionMove();
    return;
  }
  cBall* ball = g_pBall;
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  if (ball != nullptr && tweaks != nullptr) {
    const tzVector3& S = ball->m_v3ShotTarget;
    const f32 margin = tweaks->fSaveIgnoreMargin;
    // The wide test applies only to a target that lies on the goal line. A target short of it,
    // such as that of a ball aimed into the field, says nothing about the mouth.
    if (std::fabs(S.x) > cField::mv3FieldPosition.x - kShotTargetLineBand &&
        (std::fabs(S.y) >= 0.5f * cNet::m_fNetWidth + margin || S.z >= cNet::m_fNetHeight + margin)) {
      // Going wide.
      InitActionMove();
      return;
    }
  }
  EnterGoalieAction(GOALIEACTION_SAVE);
  SAVE_CHECK(mpSaveData != nullptr, "SaveData must be set before calling InitSave");
  if (mpSaveData == nullptr) {
    InitActionMove();
    return;
  }
  // Each save costs its record's fatigue value. Falling below full energy also ends the hot
  // streak, and energy does not go below zero.
  mFatigue.mfEnergyLevel -= mpSaveData->mfFatigueValue;
  if (mFatigue.mfEnergyLevel < GOALIE_FULL_ENERGY) mFatigue.mfHotStreakTimer = 0.0f;
  if (mFatigue.mfEnergyLevel < 0.0f) mFatigue.mfEnergyLevel = 0.0f;

  if (mbPlayMiss) {
    if (mpSaveData->mpFailAnimData != nullptr) {
      // From here on the failure record stands in for the save, so ActionSave reads its milestones
      // and type, and the recovery clip is taken from it too.
      mpSaveData = mpSaveData->mpFailAnimData;
      StartGoalieAnim(mpSaveData->mnAnimID);
      SetMoveFromAnim();
    } else {
      PlayBlendedAnims(0.0f, -1);
    }
    SAVE_TRACE("Playing miss animation: %s\n", mpSaveData->mszName);
  } else {
    gfSaveAnimStartTime = mBlendInfo.mfStartTime;
    PlayBlendedAnims(mBlendInfo.mfStartTime, -1);
    SAVE_TRACE("Playing save animation: %s\n", mpSaveData->mszName);
  }
  SAVE_TRACE("Remaining time: %f\n", static_cast<double>(gfSaveDebugTime));
}

// Starts the planned blend. With nMilestone at -1, as InitActionSave passes it, fStartTime gives
// the second of the blended timeline to start from. With 0 or 1, the clips start at their crouch
// or takeoff instead.
void Goalie::PlayBlendedAnims(f32 fStartTime, int nMilestone) {
  SAVE_CHECK(mpSaveData != nullptr, "mpSaveData != NULL");
  SAVE_CHECK(nMilestone < SAVE_MILESTONE_CONTACT, "nMilestone < SAVE_MILESTONE_CONTACT");
  SAVE_CHECK(fStartTime < mBlendInfo.mfMilestoneTime[SAVE_MILESTONE_CONTACT],
             "fStartTime < mBlendInfo.GetBlendedSaveTime()");
  if (mpSaveData == nullptr) return;
  // A milestone at or after the contact cannot be a start. Where the check above does not stop the
  // game, such a call falls back to fStartTime.
  if (nMilestone >= SAVE_MILESTONE_CONTACT) nMilestone = -1;
  const SaveData* save = mpSaveData;
  if (gbSaveDebug) {
    if (gbRelativePos) {
      gv3SaveStartPos = m_v3Position;
      gaSaveStartDir = m_aActualFacingDirection;
    } else {
      const cNet* net = SvOwnNet(this);
      gv3SaveStartPos = net != nullptr ? net->m_v3NetLocation : m_v3Position;
      gaSaveStartDir = m_v3Position.x > 0.0f ? 0x8000 : 0;
    }
  }
  const SaveBlendInfo& info = mBlendInfo;

  // With both weights at nothing, the main save is the whole blend and one ordinary clip will do.
  // The second pair's own weight does not matter here, because the composite weight decides
  // whether that pair is used.
  if (info.mfSaveBlendComposite <= kMinBlendWeight && info.mfSaveBlendPrimary <= kMinBlendWeight) {
    StartGoalieAnim(save->mnAnimID);
    f32 s = fStartTime;
    if (nMilestone >= 0) {
      // A blend without this milestone starts at a default share of the contact. For a crouch in a
      // 1.2 s clip with its contact at 0.5, that is 0.4 * 0.5 * 1.2 = 0.24 s.
      s = info.mfMilestoneTime[nMilestone] > 0.0f
              ? info.mfMilestoneTime[nMilestone]
              : kDefaultStartPercent[nMilestone] * save->GetSavePercent() * save->mfDuration;
    }
    cPN_SAnimController* c = m_pCurrentAnimController;
    if (c != nullptr && s > 0.0f && s < save->mfDuration) {
      c->m_fPrevTime = c->m_fTime;
      // The controller's time is a fraction of the clip, so the seconds are divided by the
      // duration. A start of zero or past the end leaves the clip at its beginning.
      c->m_fTime = s / save->mfDuration;
    }
  } else {
    // The start of each slot's clip as a fraction of that clip. The same moment of the save falls
    // at different fractions in different clips.
    f32 fraction[MAX_SAVE_BLENDS] = {};
    int segment = 0;
    if (nMilestone >= 0) {
      segment = nMilestone;
      for (int slot = 0; slot < MAX_SAVE_BLENDS; ++slot) {
        const SaveData* r = info.mpSaveData[slot];
        if (r == nullptr) continue;
        fraction[slot] = info.mfMilestoneTime[nMilestone] > 0.0f
                             ? r->mfMilestonePercent[nMilestone]
                             : kDefaultStartPercent[nMilestone] * r->GetSavePercent();
      }
    } else if (fStartTime > 0.0f) {
      // Finds the segment of the blended timeline that holds the start: m is the first milestone
      // after it, p the time of the last one at or before it. Absent milestones are stored as 0
      // and so are not taken for either.
      int m = SAVE_MILESTONE_LAND;
      for (int i = 0; i < SAVE_MILESTONE_END; ++i) {
        if (info.mfMilestoneTime[i] > fStartTime) {
          m = i;
          break;
        }
      }
      f32 p = 0.0f;
      for (int i = 0; i < SAVE_MILESTONE_END; ++i) {
        const f32 bt = info.mfMilestoneTime[i];
        if (bt > 0.0f && bt <= fStartTime) p = bt;
      }
      const f32 span = info.mfMilestoneTime[m] - p;
      // Take milestones at 0.2, 0.5, 0.8 and 1.1 and a start of 0.3. Then m is the takeoff, p is
      // 0.2 and f is 1/3. A clip that crouches at 0.15 and takes off at 0.45 starts at 0.15 + 0.3
      // / 3 = 0.25. A segment of no length counts as completed, which also avoids dividing by
      // zero.
      const f32 f = span == 0.0f ? 1.0f : SvClamp((fStartTime - p) / span, 0.0f, 1.0f);
      for (int slot = 0; slot < MAX_SAVE_BLENDS; ++slot) {
        const SaveData* r = info.mpSaveData[slot];
        if (r == nullptr) continue;
        const f32 before = m == 0 ? 0.0f : r->mfMilestonePercent[m - 1];
        fraction[slot] = before + f * (r->mfMilestonePercent[m] - before);
      }
      segment = m;
    }
    // The pointers may still name controllers of the blend being replaced. Clearing them also
    // gives SetupBlender four empty places to fill.
    gpAnimCtrl1 = gpAnimCtrl2 = gpAnimCtrl3 = gpAnimCtrl4 = nullptr;
    gpAnimCtrlOwner = nullptr;
#if !TZ_RELEASE
    if (gbSaveDebug) {
      auto name = [](const SaveData* r) { return r != nullptr ? r->mszName : "none"; };
      tzPrintf("Main anim: %s\n", save->mszName);
      tzPrintf("Blend1A anim: %s, scale: %0.2f \tblend weight1: %f\n", name(info.mpSaveData[0]),
               static_cast<double>(info.mfMilestoneScale[0][segment]), static_cast<double>(info.mfSaveBlendPrimary));
      tzPrintf("Blend1B anim: %s \tscale: %0.2f\n", name(info.mpSaveData[1]),
               static_cast<double>(info.mfMilestoneScale[1][segment]));
      tzPrintf("Composite blend weight: %f\n", static_cast<double>(info.mfSaveBlendComposite));
      if (info.mfSaveBlendComposite >= kMinBlendWeight) {
        tzPrintf("Blend2A anim: %s, scale: %0.2f \t blend weight2: %f\n", name(info.mpSaveData[2]),
                 static_cast<double>(info.mfMilestoneScale[2][segment]),
                 static_cast<double>(info.mfSaveBlendSecondary));
        tzPrintf("Blend2B anim: %s \tscale: %0.2f\n", name(info.mpSaveData[3]),
                 static_cast<double>(info.mfMilestoneScale[3][segment]));
      }
    }
#endif
    mpBlendFirstController = nullptr;
    // SetupBlender recognises the leading clip by the current controller still being null, so both
    // pointers are cleared first. The old controller is kept for the case in which no node can be
    // built.
    cPN_SAnimController* const previousCurrent = m_pCurrentAnimController;
    m_pCurrentAnimController = nullptr;
    // The first pair has to be set up before the second, so that its clips have first claim to
    // lead the blend.
    cPoseNode* node = SetupBlender(true, fraction, save->mnAnimID, segment);
    if (info.mfSaveBlendComposite >= kMinBlendWeight) {
      cPoseNode* second = SetupBlender(false, fraction, save->mnAnimID, segment);
      if (node != nullptr && second != nullptr) {
        cPN_SingleAxisBlender* blender = new cPN_SingleAxisBlender(2, nullptr, 0, kBlendSeek);
        blender->m_fDesiredWeight = info.mfSaveBlendComposite;
        // The smoothed weight is set along with the desired one; otherwise the blender would ease
        // toward its weight and the ball joint would not follow the planned path from the start.
        blender->m_fSmoothedWeight = info.mfSaveBlendComposite;
        blender->SetChild(0, node);
        blender->SetChild(1, second);
        node = blender;
      } else if (node == nullptr) {
        node = second;
      }
    }
    if (node == nullptr) {
      // No clip to blend (a bare keeper): the record's clip alone.
      m_pCurrentAnimController = previousCurrent;
      StartGoalieAnim(save->mnAnimID);
    } else {
      // The main clip leads; a blend without it is led by its first clip.
      if (m_pCurrentAnimController == nullptr) m_pCurrentAnimController = mpBlendFirstController;
      InsertAILayerNode(node, kBlendInTime);
      // This path does not go through StartGoalieAnim, so the animation id is set by hand.
      // InitActionDiveRecover later uses it to find out whether the clip was mirrored.
      SetAnimID(save->mnAnimID);
    }
  }

  // From here the clip's own movement carries the keeper, with no extra turn or displacement: the
  // adjustments are zeroed, and their window runs from the current point of the clip to its end.
  m_eMovementState = MOVEMENT_FROM_ANIM;
  m_nAnimTurnAdjust = 0;
  m_v3AnimMoveAdjust = tzVector3{};
  m_fAnimAdjustBeginTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  m_fAnimAdjustEndTime = 1.0f;
  m_bFromAnimBlended = true;
}

cPoseNode* Goalie::SetupBlender(bool bPrimary, const f32* pStartFraction, int nMainAnim, int nSegment) {
  // The callback gets one integer that holds both the keeper and the slot: the slot sits in the
  // two low bits, which are zero in an address aligned to 4. This has room for exactly four slots,
  // so raising MAX_SAVE_BLENDS would corrupt the pointer.
  const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(this);
  SAVE_CHECK((self & 3) == 0, "((int)this & 3) == 0");
  if (m_pAnimInventory == nullptr) return nullptr;
  const int first = bPrimary ? SAVE_BLEND_PRIMARY : SAVE_BLEND_SECONDARY;
  const int second = first + 1;
  const f32 weight = bPrimary ? mBlendInfo.mfSaveBlendPrimary : mBlendInfo.mfSaveBlendSecondary;
  const int segment = nSegment < 0 ? 0 : (nSegment >= SAVE_MILESTONE_COUNT ? SAVE_MILESTONE_COUNT - 1 : nSegment);

  auto make = [&](int slot) -> cPN_SAnimController* {
    const SaveData* r = mBlendInfo.mpSaveData[slot];
    // A missing record or an animation id outside the keeper's inventory gives no controller, and
    // the blend goes on without that clip.
    if (r == nullptr || r->mnAnimID < 0 || r->mnAnimID >= m_pAnimInventory->m_nNumProperties) return nullptr;
    cPN_SAnimController* c = NewAnimController(r->mnAnimID, false, false, &Goalie::SaveBlendCallback,
                                               self + static_cast<std::uintptr_t>(slot));
    if (c == nullptr) return nullptr;
    // The speed for the segment in which the clip starts; SaveBlendCallback changes it as the clip
    // passes its milestones.
    c->m_fPlaybackSpeedScale = mBlendInfo.mfMilestoneScale[slot][segment];
    if (pStartFraction[slot] > 0.0f) {
      c->m_fPrevTime = c->m_fTime;
      c->m_fTime = pStartFraction[slot];
    }
    // The first controller playing the main save becomes the current one and keeps its triggers.
    // All others ignore theirs, so that one save does not fire the same events several times.
    if (r->mnAnimID == nMainAnim && m_pCurrentAnimController == nullptr) {
      m_pCurrentAnimController = c;
      SAVE_TRACE("Main anim = %d\n", nMainAnim);
    } else {
      c->m_bIgnoreTriggers = 1;
    }
    if (mpBlendFirstController == nullptr) mpBlendFirstController = c;
    if (gbSaveDebug) {
      cPN_SAnimController** debug[] = {&gpAnimCtrl1, &gpAnimCtrl2, &gpAnimCtrl3, &gpAnimCtrl4};
      for (cPN_SAnimController** d : debug) {
        if (*d == nullptr) {
          *d = c;
          gpAnimCtrlOwner = this;
          break;
        }
      }
    }
    return c;
  };

  cPN_SAnimController* a = make(first);
  // A pair whose upper weight is negligible needs no blender; its lower clip is returned as it is.
  if (weight < kMinBlendWeight) return a;
  SAVE_CHECK(mBlendInfo.mpSaveData[second] != nullptr, "mBlendInfo.mpSaveData[index2] != NULL");
  cPN_SAnimController* b = make(second);
  // If one clip of the pair could not be made, the other plays alone. With neither, the result is
  // null and PlayBlendedAnims falls back to a single clip.
  if (a == nullptr || b == nullptr) return a != nullptr ? a : b;
  cPN_SingleAxisBlender* pair = new cPN_SingleAxisBlender(2, nullptr, 0, kBlendSeek);
  pair->m_fDesiredWeight = weight;
  pair->m_fSmoothedWeight = weight;
  pair->SetChild(0, a);
  pair->SetChild(1, b);
  return pair;
}

// Keeps the blended clips in step. In every segment each clip runs at its own speed, so that all
// of them reach the next milestone together although it lies at different fractions of each clip.
void Goalie::SaveBlendCallback(std::uintptr_t nParam, cPN_SAnimController* pController) {
  // Undoes the packing made in SetupBlender: masking off the two low bits gives the keeper, and
  // the bits themselves give the slot.
  Goalie* goalie = reinterpret_cast<Goalie*>(nParam & ~static_cast<std::uintptr_t>(3));
  const int slot = static_cast<int>(nParam & 3);
  if (goalie == nullptr || pController == nullptr) return;
  const SaveData* r = goalie->mBlendInfo.mpSaveData[slot];
  if (r == nullptr) return;
  // The segment is named by the milestone that ends it. With milestones at 0.1, 0.3, 0.5 and 0.8,
  // a clip at 0.4 is in the contact segment, and one at 0.9 in the last, which ends with the clip.
  // An absent milestone is 0 and is passed over.
  int seg = SAVE_MILESTONE_END;
  for (int m = 0; m < SAVE_MILESTONE_END; ++m) {
    if (r->mfMilestonePercent[m] > pController->m_fTime) {
      seg = m;
      break;
    }
  }
  const f32 scale = goalie->mBlendInfo.mfMilestoneScale[slot][seg];
  // A zero speed would stop the clip before its next milestone, and a very high one would skip
  // through it.
  SAVE_CHECK(scale > 0.0f, "pGoalie->mBlendInfo.mfMilestoneScale[index][milestone] > 0.0f");
  SAVE_CHECK(scale < kMaxMilestoneScale, "pGoalie->mBlendInfo.mfMilestoneScale[index][milestone] < 20.0f");
  pController->m_fPlaybackSpeedScale = scale;
}

// Runs each frame of the save, in stages by the clip's progress: until the takeoff it may be
// re-planned, until the contact the keeper turns into it, a catch is taken whenever a hand comes
// near the ball, and near the clip's end the recovery starts.
void Goalie::ActionSave(float dt) {
  gfSaveDebugTime -= dt;
  cBall* ball = g_pBall;
  // The trail's newest point goes first.
  if (gbShowBallTrail && m_nBallJointIndex >= 0) {
    SaveBallData* point = new SaveBallData();
    point->mv3PosMain = GetJointPosition(m_nBallJointIndex);
    point->mfTimeLeft = 1.0f;
    gSaveBallList.AddStart(point);
  }
  CheckForLimbEndZoneCollision();
  const SaveData* save = mpSaveData;
  if (save == nullptr || ball == nullptr) {
    if (GetBall() != nullptr)
      InitActionMoveWB();
    else
      InitActionMove();
    return;
  }
  // Without a controller the clip counts as finished, so the stages below are skipped or pass
  // quickly and the recovery follows.
  const f32 t = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 1.0f;
  const f32 contact = save->mfMilestonePercent[SAVE_MILESTONE_CONTACT];
  f32 takeoff = save->mfMilestonePercent[SAVE_MILESTONE_TAKEOFF];
  f32 crouch = save->mfMilestonePercent[SAVE_MILESTONE_CROUCH];
  // A save that stays on the ground has no takeoff milestone, so one is assumed from its contact:
  // a contact at 0.5 gives a takeoff at 0.35 and a crouch at 0.2.
  if (takeoff <= 0.0f) {
    takeoff = kNoTakeoffShare * contact;
    crouch = kNoCrouchShare * contact;
  }

  // After the takeoff the keeper is committed, and a deflection no longer changes the save.
  if (t <= takeoff) {
    const f32 r = CheckForDelflectAwayFromNet();
    if (r < 0.0f) return;
    if (r > 0.0f) {
      // Set directly: the re-plan sees it as the state it comes from, and a
      // keeper already in its crouch re-plans from its takeoff.
      mGoalieActionState = t < crouch ? GOALIEACTION_SAVE_REPOSITION : GOALIEACTION_PRE_CROUCH;
      InitActionSaveSetup(false);
      return;
    }
  }

  if (mbDoHeadTrack) {
    const tzVector3 toBall = SvVec(ball->m_v3Position.x - m_v3Position.x, ball->m_v3Position.y - m_v3Position.y, 0.0f);
    const f32 ahead = toBall.x * tzCos(m_aActualFacingDirection) + toBall.y * tzSin(m_aActualFacingDirection);
    // The head stops following when the ball is within 3 on the ground or behind the keeper. This
    // method does not turn tracking on again; the next plan does.
    if (SvDot(toBall, toBall) < kHeadTrackStopSq || ahead < 0.0f) mbDoHeadTrack = false;
  }

  if (t < contact) {
    // An ease-in, ease-out share of the turn still missing, in 1024ths. Halfway to the contact, s
    // = 0.5 gives 512, so half the remaining angle is turned in this call. A contact of 0 does not
    // get here, so the division is sound.
    const f32 s = t / contact;
    const s32 k = static_cast<s32>(1024.0f * s * s * (3.0f - 2.0f * s));
    // Through the signed 16-bit type the difference becomes the shorter way round: from 0xFF00 to
    // 0x0100 is +0x200, not nearly a full turn back.
    const s32 diff = static_cast<s16>(static_cast<u16>(m_aDesiredFacingDirection - m_aActualFacingDirection));
    m_aPrevFacingDirection = m_aActualFacingDirection;
    m_aActualFacingDirection = static_cast<u16>(m_aActualFacingDirection + (k * diff) / 1024);
    if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
  }

  const GoalieTweaks* tweaks = GetGoalieTweaks();
  const bool underway = SvRunning(ball->m_tShotTimer) || ball->m_pPassTarget != nullptr;
  // A catch needs a shot or pass still under way, a ball that this keeper does not hold and a save
  // of a catching kind. The two clears below end the shot and the pass, so the same ball is not
  // caught again on the next frame.
  if (underway && ball->GetOwner() != this && GetBall() == nullptr && (save->muSaveType & GOALIESAVE_CATCHES) != 0 &&
      tweaks != nullptr) {
    const f32 tol2 = tweaks->fSaveCatchTolerance * tweaks->fSaveCatchTolerance;
    auto within = [&](int joint) {
      if (joint < 0) return false;
      const tzVector3 d = SvSub(ball->m_v3Position, GetJointPosition(joint));
      return SvDot(d, d) < tol2;
    };
    const bool near = within(m_nLeftHandJointIndex) || within(m_nRightHandJointIndex);
    if (near) {
      // The order counts. The tackle makes an owner let go, the event copies the ball's velocity
      // before the keeper takes it, and the owner is then read again because a fallen player is
      // not tackled and may still hold the ball.
      TacklePlayer(ball->GetOwner());
      RaiseSaveEvent(ball);
      PlayCatchSound(kDefaultVolume);
      SvCatchEffect(this, ball->mbIsPerfectShot ? "perfect_shot_catch" : "goalie_catch");
      if (ball->GetOwner() == nullptr) PickupBall(ball);
      ball->ClearShotInProgress();
      if (ball->m_pPassTarget != nullptr) ball->ClearPassTarget();
      SAVE_TRACE("Time remaining at save: %f\n", static_cast<double>(gfSaveDebugTime));
      if (m_nBallJointIndex >= 0) gv3ActualSavePos = GetJointPosition(m_nBallJointIndex);
    }
  }

  // The last 5% of the clip is left out so that the recovery takes over from a moving pose.
  if (t > kSaveClipEnd) InitActionDiveRecover();
}

// Keeps the head and hands from going through the boards beside the goal during a dive, by moving
// the whole keeper back into the field by the largest overshoot.
void Goalie::CheckForLimbEndZoneCollision() {
  const f32 fieldX = cField::mv3FieldPosition.x;
  const f32 halfWidth = 0.5f * cNet::m_fNetWidth;
  f32 over = 0.0f;
  auto measure = [&](int joint, f32 inset) {
    if (joint < 0) return;
    const tzVector3 p = GetJointPosition(joint);
    // Between the posts there is nothing to hit, so a joint there may pass the goal line.
    if (std::fabs(p.y) <= halfWidth) return;
    // With the goal line at 20, a head at x = -19.8 is 0.3 past its limit of 19.5, and a root at x
    // = -19 is moved to -18.7.
    const f32 o = std::fabs(p.x) - (fieldX - inset);
    if (o > over) over = o;
  };
  measure(m_nHeadJointIndex, kHeadLineInset);
  measure(m_nLeftHandJointIndex, kHandLineInset);
  measure(m_nRightHandJointIndex, kHandLineInset);
  if (over > 0.0f) {
    tzVector3 p = m_v3Position;
    p.x += p.x > 0.0f ? -over : over;
    SetPosition(p);
  }
}

// ---- recovering and stumbling -------------------------------------------------------------------------

void Goalie::InitActionDiveRecover() {
  if (mpSaveData != nullptr && mpSaveData->mnRecoverAnimID >= 0) {
    mbDoHeadTrack = false;
    const s32 recover = mpSaveData->mnRecoverAnimID;
    // If play stopped during the save, a dejected clip replaces the normal recovery. The mirror
    // flag of the save clip picks its side, so it has to be read before StartGoalieAnim puts
    // another clip in its place.
    if (mnOffplayPending != GOALIE_OFFPLAY_NONE) {
      bool mirrored = false;
      if (m_pAnimInventory != nullptr && m_eAnimID >= 0 && m_eAnimID < m_pAnimInventory->m_nNumProperties)
        mirrored = m_pAnimInventory->m_pAnimProperties[m_eAnimID].mirror != 0;
      EnterGoalieAction(GOALIEACTION_OFFPLAY);
      StartGoalieAnim(mirrored ? GANIM_RECOVER_DEJECTED_L : GANIM_RECOVER_DEJECTED_R);
      mnOffplayPending = GOALIE_OFFPLAY_NONE;
    } else {
      EnterGoalieAction(GOALIEACTION_DIVE_RECOVER);
      StartGoalieAnim(recover);
    }
    SetMoveFromAnim();
  } else if (GetBall() != nullptr) {
    InitActionMoveWB();
  } else {
    InitActionMove();
  }
  // The save's blend is over, so its controllers must not be kept for the debug display.
  gpAnimCtrl1 = gpAnimCtrl2 = gpAnimCtrl3 = gpAnimCtrl4 = nullptr;
  gpAnimCtrlOwner = nullptr;
}

void Goalie::ActionDiveRecover(float) {
  // Read once, so that the idle clip the recovery is tested against and the move that follows
  // agree on whether the keeper has the ball.
  const bool holding = GetBall() != nullptr;
  if (!IsGoalieClipEnding(holding ? GANIM_IDLE_WB : GANIM_IDLE)) return;
  if (holding)
    InitActionMoveWB();
  else
    InitActionMove();
}

// Plays the keeper stumbling backward under a chip that is going in. It takes its clip from the
// chip-miss rows of the save table, and sets a point in the goal mouth for ActionChipShotStumble
// to turn him by.
void Goalie::InitActionChipShotStumble() {
  EnterGoalieAction(GOALIEACTION_MISS_CHIP_SHOT);
  cBall* ball = g_pBall;
  const bool far = ball != nullptr && SvGroundDistSq(m_v3Position, ball->m_v3Position) > kStumbleFarSq;
  const u32 side = mv3LocalContactPosition.y <= 0.0f ? 1 : 0;
  // Four consecutive rows are used: two for a ball more than 6.5 away, then two for a nearer one,
  // with the left side before the right. A near ball at y = -0.4 takes the start row + 2 + 1.
  const u32 row = GoalieSave::muMissChipIndexStart + (far ? 0 : 2) + side;
  mpSaveData = GoalieSave::mpSaveTable != nullptr && row < GoalieSave::muNumSaveEntries ? &GoalieSave::mpSaveTable[row]
                                                                                        : nullptr;
  mpLooseBallInfo = nullptr;
  if (mpSaveData == nullptr || ball == nullptr) {
    InitActionMove();
    return;
  }
  StartGoalieAnim(mpSaveData->mnAnimID);
  SetMoveFromAnim();
  // The stumble can carry the keeper over his own goal line, so the body's collision with it is
  // switched off.
  if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollidedWithGoalLine = 0;

  const tzVector3& S = ball->m_v3ShotTarget;
  const tzVector3 d = SvSub(S, ball->m_v3Position);
  const f32 L = std::sqrt(d.x * d.x + d.y * d.y);
  if (L > kStumbleNavMinLength) {
    mv3NavTarget = SvAdd(S, SvScale(d, (L + kStumbleNavBeyond) / L));
  } else {
    // With the ball almost above its target there is no useful direction, and L may be zero. The
    // point is then placed straight behind the target, away from midfield.
    mv3NavTarget = S;
    mv3NavTarget.x += S.x > 0.0f ? kStumbleNavBeyond : -kStumbleNavBeyond;
  }
  // Held 1 inside each post, so that the keeper is turned toward the mouth and not toward a post.
  const f32 limitY = 0.5f * cNet::m_fNetWidth - kStumbleMouthInset;
  mv3NavTarget.y = SvClamp(mv3NavTarget.y, -limitY, limitY);
  mv3NavTarget.z = 0.0f;
}

void Goalie::ActionChipShotStumble(float dt) {
  if (IsGoalieAnimDone() || m_pCurrentAnimController == nullptr) {
    // The stunned recovery, started when the ball touches the stumbling keeper, ends in normal
    // movement. A stumble that ran its course goes on to the recovery clip of its record.
    if (m_eAnimID == GANIM_S2S_SAVE_STUN_RECOVER)
      InitActionMove();
    else
      InitActionDiveRecover();
    return;
  }
  const f32 t = m_pCurrentAnimController->m_fTime;
  // The keeper turns only in the first half of the clip, and only while the point is more than 0.5
  // deeper than he is. Nearer than that, a small step would swing the direction widely.
  if (std::fabs(mv3NavTarget.x) > std::fabs(m_v3Position.x) + kStumbleTurnMargin && t < kStumbleTurnWindow) {
    const GoalieTweaks* tweaks = GetGoalieTweaks();
    // The vector runs from the point to the keeper, so he turns his back to the goal and falls
    // backward toward it.
    m_aDesiredFacingDirection =
        SvAngleOf(m_v3Position.x - mv3NavTarget.x, m_v3Position.y - mv3NavTarget.y);
    if (tweaks != nullptr) {
      m_aPrevFacingDirection = m_aActualFacingDirection;
      m_aActualFacingDirection =
          SeekDirection(m_aActualFacingDirection, m_aDesiredFacingDirection, tweaks->fThrowingDirectionSeekSpeed,
                        tweaks->fThrowingDirectionSeekFalloff, dt);
      if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(m_aActualFacingDirection);
    }
  }
}

// ---- touches of the ball ----------------------------------------------------------------------------

bool Goalie::PreCollideWithBallCallback(const dContact&) {
  // In the two loose-ball states the touch itself starts or completes the pickup, and the answer
  // is false. It is also false during the jump blast and for a super-shot miss.
  switch (mGoalieActionState) {
    case GOALIEACTION_STS:
      if (m_eAnimID == GANIM_S2S_JUMP_BLAST) return false;
      if (mpSaveData != nullptr && mpSaveData->muSaveType == GOALIESAVE_STS_MISS) return false;
      return true;
    case GOALIEACTION_LOOSEBALL_PICKUP: InitiatePickup(); return false;
    case GOALIEACTION_LOOSEBALL_PURSUE_ROLLING: InitActionLooseBallPickup(kLooseBallPickupDistance, true); return false;
    default: return true;
  }
}

void Goalie::RaiseSaveEvent(cBall* pBall) {
  GoalieSaveData* d = GameEvents::Raise<GoalieSaveData>(GE_GOALIE_SAVE);
  if (d == nullptr) return;
  const GoalieTweaks* tweaks = GetGoalieTweaks();
  const f32 max = tweaks != nullptr ? tweaks->fShotFatigueMax : 0.0f;
  // The save's fatigue cost measures how spectacular it was: a cost of 30 against a maximum of 60
  // gives a factor of 0.5. Without a record, the tuning's default cost is used.
  const f32 worth = mpSaveData != nullptr ? mpSaveData->mfFatigueValue
                                          : (tweaks != nullptr ? tweaks->fShotFatigueDefault : 0.0f);
  d->v3BallVelocity = pBall != nullptr ? pBall->m_v3Velocity : tzVector3{};
  d->pGoalie = this;
  // A tuning without any cost has no worth to measure by.
  d->fWowFactor = max > 0.0f ? worth / max : 0.0f;
  d->saveType = mpSaveData != nullptr ? mpSaveData->muSaveType : kNoRecordSaveType;
}

void Goalie::PlayCatchSound(f32 fVolume) {
  Audio::SoundAttributes sound;
  sound.SetSoundType(Audio::BALLSFX_PASS_RECEIVE, true);
  sound.UseStationaryPosVector(m_v3Position);
  if (fVolume != kDefaultVolume) sound.mf_Volume = fVolume;
  Audio::gStadGenSFX.Play(sound);
}

// Decides what a touch during a save leads to: a catch, a parry or, for some hard shots, a stunned
// keeper. False means that saves are switched off; the caller then leaves the shot and the pass
// target as they were.
bool Goalie::SaveContactOutcome(cBall* pBall) {
  if (gbNoSaves) return false;
  SAVE_TRACE("collide time: %f\n", static_cast<double>(gfSaveDebugTime));
  // Taken before anything below can change the ball's state; the parry and the stun both depend on
  // it.
  const bool shot = SvRunning(pBall->m_tShotTimer);
  const bool perfect = shot && pBall->mbIsPerfectShot;
  if (perfect) SvCatchEffect(this, "perfect_shot_catch");
  const SaveData* save = mpSaveData;
  const bool isCatch = save != nullptr && (save->muSaveType & GOALIESAVE_CATCHES) != 0;
  if (!perfect && !isCatch) {
    if (GoalieSaveData* d = GameEvents::Raise<GoalieSaveData>(GE_GOALIE_BALL_CONTACT)) d->pGoalie = this;
  }
  cPlayer* owner = pBall->GetOwner();
  cPlayer* tackled = owner != nullptr && owner->IsFielderType() ? owner : nullptr;
  if (isCatch) {
    TacklePlayer(tackled);
    RaiseSaveEvent(pBall);
    // The owner is looked up again because the tackle may have freed the ball. ActionSave may
    // already have caught it by hand distance, so the keeper's own ball is checked too.
    if (pBall->GetOwner() == nullptr && GetBall() == nullptr) PickupBall(pBall);
    if (!perfect) SvCatchEffect(this, "goalie_catch");
    return true;
  }
  // A touch during a clip meant to miss is not credited as a save and does not knock the ball's
  // owner over.
  if (!mbPlayMiss) {
    RaiseSaveEvent(pBall);
    TacklePlayer(tackled);
  }
  if (!perfect) SvCatchEffect(this, "goalie_deflect");
  // A short time in which the parried ball cannot be picked up, so it gets clear of the keeper and
  // the players around him.
  pBall->m_tNoPickupTimer.SetSeconds(kParryNoPickupTime);

  if (!shot && save != nullptr) {
    // A parried pass leaves ahead of the keeper, rising.
    static FilteredRandomReal randgenFScale;
    static FilteredRandomReal randgenVScale;
    static FilteredRandomReal randgenZVel;
    const f32 r1 = randgenFScale.genrand();
    const f32 r2 = randgenVScale.genrand();
    const f32 r3 = randgenZVel.genrand();
    // Each draw picks a point in its range. Draws of 0.5 give 1.5 along the forward axis, 1.125
    // times the keeper's own velocity, and a rise of 4.
    const f32 f =
        gfGoalieInterceptForwardMultMin + r1 * (gfGoalieInterceptForwardMultMax - gfGoalieInterceptForwardMultMin);
    const f32 g = gfGoalieInterceptVelMultMin + r2 * (gfGoalieInterceptVelMultMax - gfGoalieInterceptVelMultMin);
    const tzVector3 forward = SvVec(m_m4WorldMatrix.m11, m_m4WorldMatrix.m12, m_m4WorldMatrix.m13);
    tzVector3 velocity = SvAdd(SvScale(forward, f), SvScale(m_v3Velocity, g));
    // Overwrites the height left by the sum above, so the ball rises whatever the keeper's own
    // vertical speed was.
    velocity.z = gfGoalieInterceptZMin + r3 * (gfGoalieInterceptZMax - gfGoalieInterceptZMin);
    tzVector3 spin = {};
    if (pBall->m_pPhysicsBall != nullptr) pBall->m_pPhysicsBall->GetAngularVelocity(spin);
    spin = SvScale(spin, gfGoalieInterceptSpinDamp);
    pBall->SetVelocity(velocity, SPINTYPE_PARAMETER, &spin);
  }

  // Only a plain standing deflection of a shot or one-timer can stun. A dive, a punch, a leg save
  // or a pass does not.
  if (save != nullptr && save->muSaveType == GOALIESAVE_STAND_DEFLECT && pBall->m_pPassTarget == nullptr &&
      (pBall->m_uGoalType == BALL_GOAL_TYPE_SHOT || pBall->m_uGoalType == BALL_GOAL_TYPE_ONE_TIMER)) {
    const GameInfoManager* info = GameInfoManager::s_pInstance;
    // The cheat stuns on every deflection that gets this far. Otherwise it takes an opposing
    // fielder's own shot, not a chip, with his meter above 0.8.
    bool stun = info != nullptr && info->GetCheatOptions().mStunnedGoalies != 0;
    if (!stun) {
      cPlayer* scorer = g_pGame != nullptr ? g_pGame->m_pScorer : nullptr;
      if (scorer != nullptr && scorer->IsFielderType() && scorer->m_pTeam != m_pTeam && !pBall->mbIsChipShot && shot &&
          pBall->m_pShooter == scorer) {
        const ShotMeter* meter = static_cast<cFielder*>(scorer)->m_pShotMeter;
        stun = meter != nullptr && meter->m_fSpeedValue > kHardShotSpeed;
      }
    }
    const GoalieTweaks* tweaks = GetGoalieTweaks();
    if (stun && tweaks != nullptr) {
      mbDoHeadTrack = false;
      EnterGoalieAction(GOALIEACTION_STS_RECOVER);
      StartGoalieAnim(GANIM_S2S_SAVE_STUN_LOOP);
      mfWaitTime = tweaks->fGoalieStunTimeMin;
      // The stun lasts the minimum plus a random part of the range, so limits of 1 and 1.5 give
      // between 1 and 1.5 seconds. The test skips the draw when the maximum is not above the
      // minimum.
      const f32 spread = tweaks->fGoalieStunTimeMax - tweaks->fGoalieStunTimeMin;
      if (spread > 0.0f) mfWaitTime += tzRandomf(spread, &tzDefaultSeed);
      SetMoveFromAnim();
      EmitDaze(this);
      mbStunEffectActive = true;
    }
  }
  return true;
}

// The common entry for every touch of the ball. What happens depends on the keeper's state;
// afterwards the shot and the pass are ended, except when a save is refused because saves are off.
void Goalie::CollideWithBallCallback(cBall* pBall) {
  if (pBall == nullptr) return;
  cPlayer::CollideWithBallCallback(pBall);
  // A touch takes the ball's power to do damage, except in a super-shot with a shooter, which goes
  // on using it.
  if (!(mGoalieActionState == GOALIEACTION_STS && mpShooter != nullptr)) {
    pBall->mbCanDamage = false;
    pBall->mpDamageTarget = nullptr;
  }
  const bool holding = pBall->GetOwner() == this;
  // A ball already in the keeper's hands, or touched after play has stopped or during a snap,
  // starts nothing new.
  if (!holding && mGoalieActionState != GOALIEACTION_OFFPLAY && mGoalieActionState != GOALIEACTION_SNAP_BALL) {
    switch (mGoalieActionState) {
      case GOALIEACTION_MOVE:
      case GOALIEACTION_LOOSEBALL_SETUP:
      case GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING:
        // A free ball in the air is snapped into the hands.
        if (pBall->GetOwner() == nullptr && pBall->m_pPassTarget == nullptr && pBall->m_v3Position.z > kSnapHeight) {
          EnterGoalieAction(GOALIEACTION_SNAP_BALL);
          StartGoalieAnim(GANIM_PICKUP_ABOVE);
          SetMoveFromAnim();
          mfWaitTime = kSnapTime;
          // Collision is off during the snap, so the ball does not bounce off the body while it is
          // brought to the hands.
          if (PhysicsGoalie* body = GetPhysicsGoalie()) body->m_CanCollideWithBall = 0;
          m_tNoPickupTimer.SetSeconds(kSnapTime);
          mbDoHeadTrack = false;
        }
        break;
      case GOALIEACTION_LOOSEBALL_PURSUE_ROLLING: InitActionLooseBallPickup(kLooseBallPickupDistance, true); break;
      case GOALIEACTION_LOOSEBALL_PICKUP: InitiatePickup(); break;
      case GOALIEACTION_LOOSEBALL_CATCH:
        if (pBall->GetOwner() == nullptr) {
          PlayCatchSound(kLooseCatchVolume);
          if (GetBall() == nullptr) PickupBall(pBall);
          SvCatchEffect(this, "goalie_catch");
        }
        break;
      case GOALIEACTION_MISS_CHIP_SHOT: {
        const bool recovering = m_eAnimID == GANIM_S2S_SAVE_STUN_RECOVER;
        const bool late =
            m_pCurrentAnimController != nullptr && m_pCurrentAnimController->m_fTime >= kStumbleRecoverTime;
        // Only a touch in the first 5/9 of the stumble brings on the stunned recovery, and further
        // touches during that recovery do not restart it.
        if (!recovering && !late) {
          StartGoalieAnim(GANIM_S2S_SAVE_STUN_RECOVER);
          SetMoveFromAnim();
          SvCatchEffect(this, "goalie_deflect");
          PlayCatchSound(kDefaultVolume);
        }
        break;
      }
      case GOALIEACTION_STS: HandleSTSContact(pBall); break;
      case GOALIEACTION_SAVE:
        if (!SaveContactOutcome(pBall)) return;
        break;
      case GOALIEACTION_PURSUE_BALL_CARRIER:
      case GOALIEACTION_PURSUE_BALL_POUNCE: {
        cPlayer* owner = pBall->GetOwner();
        // The pounce needs an opposing fielder with the ball; touching a loose ball or a
        // team-mate's does not start it.
        if (owner != nullptr && owner->IsFielderType() && owner->m_pTeam != m_pTeam) ExecutePounce(owner, true);
        break;
      }
      default: break;
    }
  }
  // This comes last because the cases above read the pass target and the shot timer to tell a shot
  // from a pass.
  if (pBall->m_pPassTarget != nullptr) pBall->ClearPassTarget();
  if (SvRunning(pBall->m_tShotTimer)) pBall->ClearShotInProgress();
}
