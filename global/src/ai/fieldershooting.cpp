// The field player's shots and first-time strikes.
//
// A shot picks a corner of the attacked goal by where its keeper stands (or
// where the stick aims), adds an error that shrinks with the quality the
// shot meter gives it, solves the launch that reaches that point through the
// ball's drag, and decides in advance, by the shooter's side's skill curve
// over the meter's score, whether the keeper is to let it in; the keeper
// then plays the save or the miss decided for him.
//
// The first-time strikes meet a ball the fielder does not hold: the
// one-timer timed to a pass or a bouncing ball, the late one-timer of a
// volley, and the shot and pass at a free ball, whose clip, facing and
// playback speed are chosen here so that the foot arrives with the ball.  A
// strike from the fielder's own half clears the ball upfield instead.
#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// ---- tuning -------------------------------------------------------------------------------

f32 g_fMinShotDist = 3.0f;
// Together with g_fMinShotDist this bounds the distance that DoFindBestShotTarget turns into a
// speed, so a shot from further out gets no more than the top speed.
f32 g_fMaxShotDist = 18.0f;
f32 gfOneTimerSpinDampen = 0.4f;
f32 gfChipShotMinHeightPercentage = 0.9f;
// The frame of the kick clip at which ActionShot lets the ball go; up to then the shooter still
// holds it and can still lose the shot.
f32 gfShotReleaseFrame = 1.825f;
f32 g_fShooterNoPickupTime = 0.2f;
// A ball held for less than this many seconds gives the shot the one-timer's trail in ActionShot.
// The next value makes the same test for the goal type in DoRegularShooting, so changing one alone
// lets the look and the scoring disagree.
f32 g_fFakeOneTimerPossession = 0.1f;
f32 g_fFakeBallOneTimerPossession = 0.1f;
// The base of a knocked-loose ball's speed in ShootBallDueToContact, to which the carrier's own
// speed is added; the Z value is the whole upward speed, not an addition.
f32 gfReleaseBallSpeed = 2.0f;
f32 gfReleaseBallSpeedZ = 0.5f;
f32 g_fClearBallNoPickupTime = 0.2f;
// The front radius holds up to 90 degrees either side of the facing and shrinks evenly to the
// behind radius at 180 degrees.
f32 g_fLooseBallPassShootRadiusFront = 2.5f;
f32 g_fLooseBallPassShootRadiusBehind = 1.25f;
// Squared, because it is compared with a squared distance: 25 means within 5 units of the goal
// mouth.
f32 gfNearNetRadiusSquared = 25.0f;

#if !TZ_RELEASE
bool gbDebugShooting = false;
s32 sDebugShootingMode = 0;
f32 sfDebugShotVelocity = 30.0f;
f32 sfDebugShotHeight = 0.6f;
f32 sfDebugShotXOffset = 0.0f;
f32 sfDebugShotYOffset = 0.0f;
// CalcRegularShot tests this before g_bSaveNothing and switches the other off, so this one wins
// when both are set.
bool g_bSaveEverything = false;
bool g_bSaveNothing = false;
bool g_bShootMiddle = false;

// The shots' menu, registered with the AI's other tables (aistatics.cpp).
extern const Tweakable fielder_shot_tweaks[13];
// A const at namespace scope has internal linkage by default; the extern declaration before it is
// what lets another source file link to the table.
const Tweakable fielder_shot_tweaks[13] = {
    {TWEAK_Title, nullptr, "Shooting", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &g_fMinShotDist, "Min Shot Distance", 0.0f, 40.0f, 0.25f, nullptr},
    {TWEAK_Float, &g_fMaxShotDist, "Max Shot Distance", 0.0f, 40.0f, 0.25f, nullptr},
    {TWEAK_Float, &gfOneTimerSpinDampen, "OneTimer Spin Damp", 0.0f, 1.0f, 0.05f, nullptr},
    {TWEAK_Bool, &gbDebugShooting, "Debug shooting Enabled", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &sDebugShootingMode, "Debug shooting mode", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfDebugShotVelocity, "Debug shot velocity", 0.0f, 100.0f, 0.5f, nullptr},
    {TWEAK_Float, &sfDebugShotHeight, "Debug shot height", 0.0f, 1.0f, 0.05f, nullptr},
    {TWEAK_Float, &sfDebugShotXOffset, "Debug shot X offset", -10.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Float, &sfDebugShotYOffset, "Debug shot Y offset", -10.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Bool, &g_bSaveEverything, "Save Everything", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bSaveNothing, "Save Nothing", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bShootMiddle, "Shoot Middle", 0.0f, 1.0f, 1.0f, nullptr},
};
#endif

// The contact clips: clip, contact key, and the headings from the facing
// each row serves (1200 wraps through 0).
const LooseBallContactAnimInfo gOneTimerIdleGroundContactAnims[4] = {
    {ANIM_ONETIMER_GROUND_IDLE_1200, 7.0f, 0xE000, 0x2000},
    {ANIM_ONETIMER_GROUND_IDLE_0300, 7.0f, 0xA000, 0xE000},
    {ANIM_ONETIMER_GROUND_IDLE_0600, 7.0f, 0x6000, 0xA000},
    {ANIM_ONETIMER_GROUND_IDLE_0900, 7.0f, 0x2000, 0x6000},
};
const LooseBallContactAnimInfo gOneTimerIdleVolleyContactAnims[4] = {
    {ANIM_ONETIMER_AIR_IDLE_1200, 10.0f, 0xE000, 0x2000},
    {ANIM_ONETIMER_AIR_IDLE_0300, 9.0f, 0xA000, 0xE000},
    {ANIM_ONETIMER_AIR_IDLE_0600, 9.0f, 0x6000, 0xA000},
    {ANIM_ONETIMER_AIR_IDLE_0900, 9.0f, 0x2000, 0x6000},
};
// DoCommonInitActionLooseBall picks its clip from these rows. The first row also sets how far
// ahead the free ball is predicted, there and in ShotCanStrikeLooseBall, so changing its contact
// key moves the reach test for all four directions.
const LooseBallContactAnimInfo gOneTimerLeadGroundContactAnims[4] = {
    {ANIM_ONETIMER_GROUND_RUN_1200, 9.0f, 0xE000, 0x2000},
    {ANIM_ONETIMER_GROUND_RUN_0300, 9.0f, 0xA000, 0xE000},
    {ANIM_ONETIMER_GROUND_RUN_0600, 9.0f, 0x6000, 0xA000},
    {ANIM_ONETIMER_GROUND_RUN_0900, 9.0f, 0x2000, 0x6000},
};
const LooseBallContactAnimInfo gOneTimerLeadVolleyContactAnims[4] = {
    {ANIM_ONETIMER_AIR_RUN_1200, 10.0f, 0xE000, 0x2000},
    {ANIM_ONETIMER_AIR_RUN_0300, 10.0f, 0xA000, 0xE000},
    {ANIM_ONETIMER_AIR_RUN_0600, 10.0f, 0x6000, 0xA000},
    {ANIM_ONETIMER_AIR_RUN_0900, 9.5f, 0x2000, 0x6000},
};

namespace {

// A shot's turn toward the goal while its kick plays.
constexpr f32 kShotDirectionSeekSpeed = 300000.0f;
// InitActionShot hands both values to the fielder's turning, so that the body swings to the goal
// while the kick clip plays.
constexpr f32 kShotDirectionSeekFalloff = 4000.0f;
// A perfect charge, and the camera's shake on a perfect strike.
constexpr f32 kPerfectShotSpeedValue = 0.99f;
constexpr f32 kPerfectShotShakeX = 0.0f;
constexpr f32 kPerfectShotShakeY = 0.2f;
// The lowest aim height, the narrow-angle shot's lift range, its speed
// close in and how close that is, and the aim beyond and short of the line.
constexpr f32 kShotMinHeight = 0.18f;
constexpr f32 kNarrowAngleLift = 0.2f;
constexpr f32 kNarrowAngleBand = 1.5f;
constexpr f32 kNarrowAngleYShare = 0.9f;
constexpr f32 kPointBlankSpeed = 10.0f;
constexpr f32 kPointBlankDistance = 2.0f;
constexpr f32 kBeyondLine = 1.005f;
// Used for the post nearer the ball; the further post keeps the aim beyond the line. With a goal
// line at x = 50 the two aims are 49.25 and 50.25.
constexpr f32 kShortOfLine = 0.985f;
constexpr f32 kLowShotLift = 0.5f;
// A stick aim smaller than this is none; the post chance's limits; a
// heading within this of the goal faces it (45 degrees).
constexpr f32 kStickAimDeadZone = 0.01f;
// Keeps the draw open: even with the keeper close to one post, that post is still picked about 3
// times in 100.
constexpr f32 kPostChanceMin = 0.03f;
constexpr f32 kPostChanceMax = 0.97f;
constexpr s32 kFacingGoalAngle = 0x2000;
// The error's base, and a chip's share more.
constexpr f32 kShotErrorBase = 1.1f;
constexpr f32 kChipErrorScale = 3.0f;
// The spin's random ranges: sideways, forward and about z.
constexpr f32 kSpinA = 10.0f;
constexpr f32 kSpinB = 20.0f;
constexpr f32 kSpinZ = 10.0f;
// Below these a push or a speed counts as none.
constexpr f32 kMinPush = 0.0001f;
// The clearance's random narrowing of the end line's corners, and its aim
// thresholds.
constexpr f32 kClearCornerRange = 3.0f;
constexpr f32 kClearAimA = 0.001f;
// The stick counts as centred between these two thresholds, and the clearance then goes by the
// facing.
constexpr f32 kClearAimB = -0.0001f;
// A free ball is predicted this share of the first lead clip's contact time
// ahead, and stops this far inside the walls.
constexpr f32 kLooseBallHorizonShare = 0.6f;
constexpr f32 kLooseBallWallMargin = 0.18f;
// A free ball rising this fast, or predicted this high, cannot be struck;
// an opponent's own strike blocks once more keys than this have played.
constexpr f32 kLooseBallMaxRise = 0.05f;
constexpr f32 kLooseBallMaxHeight = 1.0f;
constexpr f32 kLooseBallOpponentKeys = 2.0f;
// The air one-timer clips never chip.
constexpr int kFirstAirOneTimer = ANIM_ONETIMER_AIR_IDLE_1200;
// InitActionOneTimer tests the clip's id against this range, so the result depends on the order in
// which the clips are enumerated.
constexpr int kLastAirOneTimer = ANIM_ONETIMER_AIR_RUN_0600;
// The late one-timer's clips by clock quarter: ahead, left, behind, right.
constexpr int kLateOneTimerClips[4] = {ANIM_LATE_ONETIMER_FROM_VOLLEY_1200, ANIM_LATE_ONETIMER_FROM_VOLLEY_0900,
                                       ANIM_LATE_ONETIMER_FROM_VOLLEY_0600, ANIM_LATE_ONETIMER_FROM_VOLLEY_0300};

tzVector3 ShotVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
f32 ShotLengthXY(f32 dx, f32 dy) { return std::sqrt(dx * dx + dy * dy); }
f32 ShotDistSq(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
f32 ShotClamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A packed time of zero is a timer that has run out or was not started.
bool ShotTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }
// A uniform value from 0 up to n from the shared seed.
f32 ShotRandom(f32 n) { return tzRandomf(n, &tzDefaultSeed); }
// The heading from a to b as a 16-bit angle.
u16 ShotHeading(const tzVector3& a, const tzVector3& b) {
  // Heading 0 points along +x and angles grow towards +y, so 0x4000 is a quarter turn and 0x8000
  // points along -x.
  return tzRadiansToAngle(tzATan2f(b.y - a.y, b.x - a.x));
}
// The absolute difference of two 16-bit angles, taken as signed.
s32 ShotAngleApart(u16 a, u16 b) {
  // The subtraction wraps in 16 bits before it is read as signed, which gives the shorter way
  // round. For 0x0100 and 0xFF00 the difference is 0x0200, not 0xFE00. The result runs from 0 to
  // 0x8000.
  const s32 d = static_cast<s16>(static_cast<u16>(a - b));
  return d < 0 ? -d : d;
}

const FielderTweaks* ShotTweaksOf(const cFielder* f) { return static_cast<const FielderTweaks*>(f->m_pTweaks); }
// Null without a game; callers test for it and fall back to fixed values.
const GameTweaks* ShotGameTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }
const cNet* ShotAttackedNet(const cFielder* f) { return f->m_pTeam != nullptr ? f->m_pTeam->GetOtherNet() : nullptr; }
// The attacked net's location and direction, or the far goal line's.
tzVector3 ShotNetLocation(const cFielder* f) {
  // Without a net, side 0 attacks the goal at +x and the other side the one at -x, matching the
  // signs ShotNetDirection returns.
  const cNet* net = ShotAttackedNet(f);
  if (net != nullptr) return net->m_v3NetLocation;
  return ShotVec(f->GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X, 0.0f, 0.0f);
}
f32 ShotNetDirection(const cFielder* f) {
  const cNet* net = ShotAttackedNet(f);
  if (net != nullptr) return net->m_fDirection;
  return f->GetSide() == 0 ? 1.0f : -1.0f;
}
// The opposing goalkeeper (player 4 of the other team), when there is one.
Goalie* ShotOpposingKeeper(const cFielder* f) {
  const cTeam* other = f->m_pTeam != nullptr ? f->m_pTeam->GetOtherTeam() : nullptr;
  cPlayer* keeper = other != nullptr ? other->GetGoalie() : nullptr;
  // The type is checked before the cast, so callers get either a real Goalie or null and have to
  // handle null.
  return keeper != nullptr && keeper->IsGoalieType() ? static_cast<Goalie*>(keeper) : nullptr;
}
bool ShotIsChip(const cFielder* f) {
  // Both flags are read because the actions store it in different places: InitActionShot and
  // InitActionOneTimer write the first, InitActionLooseBallShot the second.
  return f->mActionShotVars.bIsChipShot != 0 || f->mActionLooseBallShotVars.bIsChipShot != 0;
}
bool ShotIsPerfectCharge(const cFielder* f) { return f->m_pShotMeter->m_fSpeedValue >= kPerfectShotSpeedValue; }
// In the half of the goal it attacks (strictly beyond the centre line).
bool ShotInAttackingHalf(const cFielder* f) { return f->m_v3Position.x * ShotNetDirection(f) > 0.0f; }

// A perfect strike's trail and shake.
void ShotPerfectTrail(cFielder* f) {
  EmitBallShot(f, BALL_EFFECT_PERFECT_SHOT, nullptr, false);
  cCameraManager::FireCameraRumbleFilter(kPerfectShotShakeX, kPerfectShotShakeY);
}
// The first-time strike's trail: perfect while the struck ball flies as a
// perfect shot, else a chip's or the one-timer's.
void ShotFirstTimeTrail(cFielder* f, bool bChipCounts) {
  const cBall* ball = g_pBall;
  // Reads the state of the ball as struck, so it has to be called after the strike, not before it.
  if (ball != nullptr && ShotTimerRunning(ball->m_tShotTimer) && ball->mbIsPerfectShot)
    ShotPerfectTrail(f);
  else
    EmitBallShot(f, bChipCounts && ShotIsChip(f) ? BALL_EFFECT_CHIP_SHOT : BALL_EFFECT_ONETIMER_SHOT, nullptr, false);
}

// The contact clip's key count (none without the class's clip).
f32 ShotClipKeys(const cFielder* f, int nAnim) {
  // Returns 0 for an id outside the inventory as well as for an absent clip. Callers divide by
  // this count and must test it first.
  if (f->m_pAnimInventory == nullptr || nAnim < 0 || nAnim >= f->m_pAnimInventory->m_nNumProperties) return 0.0f;
  const cSAnim* clip = f->m_pAnimInventory->GetAnim(nAnim);
  return clip != nullptr ? static_cast<f32>(clip->GetNumKeys()) : 0.0f;
}

// The movement from the clip, its motion adjusted between the times.
void ShotMoveFromAnim(cFielder* f, const tzVector3& v3Adjust, f32 fEndTime) {
  f->m_eMovementState = MOVEMENT_FROM_ANIM;
  f->m_nAnimTurnAdjust = 0;
  f->m_v3AnimMoveAdjust = v3Adjust;
  // The start is the current clip's own time, so StartActionAnim has to run before this call;
  // otherwise the adjustment would begin at the time of the clip that played before.
  f->m_fAnimAdjustBeginTime = f->m_pCurrentAnimController != nullptr ? f->m_pCurrentAnimController->m_fTime : 0.0f;
  f->m_fAnimAdjustEndTime = fEndTime;
  f->m_bFromAnimBlended = false;
}

// The body lets the ball through while the time runs.
void ShotNoPickup(cFielder* f, f32 fSeconds) {
  // A time of zero or less turns the collision with the ball back on at once instead of switching
  // it off.
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->m_CanCollideWithBall = fSeconds <= 0.0f ? 1 : 0;
  f->m_tNoPickupTimer.SetSeconds(fSeconds);
}

// The last steps of every shot: the shooter, its no-pickup time, event 17.
void ShotFinish(cFielder* f, cBall* ball) {
  // Used by DoRegularShooting and DoDebugShooting. A clearance does not come through here, so
  // DoClearBall names no shooter and raises no shot event.
  ball->m_pShooter = f;
  ShotNoPickup(f, g_fShooterNoPickupTime);
  if (ShotAtGoalData* d = GameEvents::Raise<ShotAtGoalData>(GE_SHOT)) d->pShooter = f;
}

}  // namespace

// ---- the shot -----------------------------------------------------------------------------

void cFielder::InitActionShot(bool bIsChipShot) {
  // Starts the kick from the ground with the ball held. This only sets up the clip and the turn to
  // the goal; ActionShot releases the ball later, at the release frame. The action's state and
  // chip flag are written after CleanUpAction so that the clean-up of the previous action cannot
  // undo them.
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_SHOT;
  mActionShotVars.bIsChipShot = bIsChipShot;

  const bool perfect = ShotIsPerfectCharge(this);
  const tzVector3 net = ShotNetLocation(this);
  const u16 toNet = ShotHeading(m_v3Position, net);
  bool left;
  // The kick must continue the wind-up that is playing, so a wind-up clip settles the side. From
  // another clip the turn to the goal decides: facing 0x1000 with the goal at 0xF000 gives 0xE000,
  // which is -0x2000 as signed, so the left clip plays. This has to be read before StartActionAnim
  // replaces the clip.
  if (m_eAnimID == ANIM_WINDUP_WB_LEFT)
    left = true;
  else if (m_eAnimID == ANIM_WINDUP_WB)
    left = false;
  else
    left = static_cast<s16>(static_cast<u16>(toNet - m_aActualFacingDirection)) < 0;
  const int clip = left ? (perfect ? ANIM_WINDUP_WB_SUPER_KICK_LEFT : ANIM_WINDUP_WB_KICK_LEFT)
                        : (perfect ? ANIM_WINDUP_WB_SUPER_KICK : ANIM_WINDUP_WB_KICK);
  StartActionAnim(clip);

  // The fielder does not travel during the wind-up part of the clip; ActionShot hands the movement
  // to the clip once the ball is away.
  m_fDesiredSpeed = 0.0f;
  m_eMovementState = MOVEMENT_NONE;
  m_fDirectionSeekSpeed = kShotDirectionSeekSpeed;
  m_fDirectionSeekFalloff = kShotDirectionSeekFalloff;
  m_aDesiredFacingDirection = toNet;
}

// Runs while the kick plays and acts at the release frame. The ball must still be held at that
// moment: if it was lost earlier, the clip finishes without a shot. In his own half the shooter
// clears the ball instead of aiming at the goal.
void cFielder::ActionShot(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  if (m_pBall != nullptr && clip != nullptr && clip->TestFrameTrigger(gfShotReleaseFrame)) {
    if (gbDebugShooting) {
      DoDebugShooting();
    } else if (!ShotInAttackingHalf(this)) {
      DoClearBall();
    } else {
      // The first match wins, so a perfect charge hides a chip, and a chip hides the quick strike.
      // The possession time is read here while the ball is still held, before DoRegularShooting
      // releases it.
      eBallShotEffectType trail = BALL_EFFECT_REGULAR_SHOT;
      if (ShotIsPerfectCharge(this)) {
        trail = BALL_EFFECT_PERFECT_SHOT;
        cCameraManager::FireCameraRumbleFilter(kPerfectShotShakeX, kPerfectShotShakeY);
      } else if (mActionShotVars.bIsChipShot) {
        trail = BALL_EFFECT_CHIP_SHOT;
      } else if (m_tBallPossessionTimer.GetSeconds() < g_fFakeOneTimerPossession) {
        trail = BALL_EFFECT_ONETIMER_SHOT;
      }
      EmitBallShot(this, trail, nullptr, false);
      DoRegularShooting();
    }
    // From the release on, the clip carries the body, with no added displacement.
    ShotMoveFromAnim(this, tzVector3{}, 1.0f);
  }
  // The head stops following its object once the kick is over.
  if (IsActionAnimDone() && m_pHeadTrack != nullptr) m_pHeadTrack->m_bTrackOOI = false;
}

// Strikes the ball for held shots, first-time strikes and the super shot alike. It works on
// g_pBall rather than m_pBall because a first-time striker does not hold the ball. The order is:
// solve the launch, record goal type and scorer, release the ball if held, then give it spin and
// shoot.
void cFielder::DoRegularShooting() {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  // Cleared first so that a ball which could do damage from an earlier strike does not keep that
  // state; further down just a perfect shot that is neither a chip nor a super shot sets it again.
  ball->mbCanDamage = false;
  ball->mpDamageTarget = nullptr;

  const bool superShot = m_eActionState == ACTION_SHOOT_TO_SCORE;
  const bool perfect = ShotIsPerfectCharge(this);
  const bool chip = ShotIsChip(this);
  tzVector3 velocity = {};
  tzVector3 target = {};
  const GameTweaks* tweaks = ShotGameTweaks();
  const f32 powerShotMin = tweaks != nullptr ? tweaks->fPowerupPowerShotMinAmount : 0.0f;
  if (superShot) {
    CalcShootToScoreShot(velocity, target);
    const GameInfoManager* info = GameInfoManager::s_pInstance;
    const bool doubled = m_ID == 0 || (info != nullptr && info->GetTeam(static_cast<short>(GetSide())) == TEAM_DERIVEV);
    ball->m_uGoalType = doubled ? BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE : BALL_GOAL_TYPE_SUPER_SHOT;
  } else {
    CalcRegularShot(velocity, target);
    // A held shot also counts as a one-timer when the ball was struck almost at once after
    // arriving. With the limit at 0.1, a ball held for 0.05 seconds scores as a one-timer and one
    // held for 0.2 as a plain shot.
    const bool oneTimer = m_eActionState == ACTION_ONETIMER || m_eActionState == ACTION_LATE_ONETIMER_FROM_VOLLEY ||
                          (m_eActionState == ACTION_SHOT &&
                           m_tBallPossessionTimer.GetSeconds() < g_fFakeBallOneTimerPossession);
    if (oneTimer) {
      ball->m_uGoalType = BALL_GOAL_TYPE_ONE_TIMER;
      if (g_pGame != nullptr) {
        // A striker who already is the scorer (he became the ball's last
        // owner for the strike) keeps the assister that made him so.
        cPlayer* previous = g_pGame->m_pScorer;
        // The previous scorer becomes the assister if he is a fielder of the same team; an
        // opponent, a keeper or nobody leaves the assist empty.
        if (previous != this)
          g_pGame->m_pAssister =
              previous != nullptr && previous->IsFielderType() && previous->IsOnSameTeam(this) ? previous : nullptr;
        g_pGame->m_pScorer = this;
        if (m_eClassType == FIELDER) g_pGame->m_pTeamTouch[GetSide() & 1] = this;
      }
      DoAwardPowerupStuff(AWARD_POWERUP_POWER_SHOT, powerShotMin);
    } else {
      ball->m_uGoalType = BALL_GOAL_TYPE_SHOT;
      // A strike at a free ball is credited with the minimum amount, while a held shot is credited
      // with the charge built up on its meter.
      DoAwardPowerupStuff(AWARD_POWERUP_POWER_SHOT,
                          m_eActionState == ACTION_LOOSE_BALL_SHOT ? powerShotMin : m_pShotMeter->m_fSpeedValue);
    }
  }

  // The launch and the award above are worked out before the release, while the shooter's
  // possession is still in place. First-time strikes skip this, as they hold nothing.
  if (m_pBall != nullptr) ReleaseBall();
  ball->m_v3ShotTarget = target;

  // The spin.
  tzVector3 spin = {};
  eSpinType spinType = SPINTYPE_BACK;
  // A chip keeps the zero spin vector and the plain back spin type; the other shots pass their own
  // vector with the parameter type.
  if (!chip) {
    spinType = SPINTYPE_PARAMETER;
    const f32 a = kSpinA - ShotRandom(2.0f * kSpinA);
    const f32 b = kSpinB - ShotRandom(2.0f * kSpinB);
    // s lies between 10 and 30, so the sideways curl is never zero before damping and its sign
    // alone sets the way it turns.
    const f32 s = kSpinZ + ShotRandom(2.0f * kSpinZ);
    const f32 dx = target.x - ball->m_v3Position.x, dy = target.y - ball->m_v3Position.y;
    // For a shot travelling mostly across the field the sign comes from its direction of travel;
    // otherwise it comes from the quarter of the field the target lies in. A target at positive x
    // and positive y gives a negative z spin.
    if (std::fabs(dx) < std::fabs(dy))
      spin.z = dx * dy > 0.0f ? -s : s;
    else
      spin.z = target.x * target.y > 0.0f ? -s : s;
    // Turns the random pair from the shooter's frame into the field's. Facing 0 leaves (a, b) as
    // it is; a quarter turn makes it (-b, a).
    const f32 c = tzCos(m_aActualFacingDirection), sn = tzSin(m_aActualFacingDirection);
    spin.x = c * a - sn * b;
    spin.y = sn * a + c * b;
    if (m_eActionState == ACTION_ONETIMER) {
      spin.x *= gfOneTimerSpinDampen;
      spin.y *= gfOneTimerSpinDampen;
      spin.z *= gfOneTimerSpinDampen;
    }
    // Chips never reach this, being inside the branch for other shots, and super shots are
    // excluded by the test.
    if (perfect && !superShot) {
      if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = true;
      ball->mbCanDamage = true;
    }
  }

  ball->Shoot(velocity, spin, spinType, superShot, perfect, chip);
  ShotFinish(this, ball);
}

// Picks where on the goal to aim and how fast to shoot, without error; CalcRegularShot adds the
// error afterwards. Close to the end line it takes a shortcut across the goal and returns early.
// Otherwise it works out p, the chance of the post at the lower y, draws a post from it and then
// picks a height.
void cFielder::DoFindBestShotTarget(tzVector3& v3Target, f32& fSpeed, bool bLow) {
  const cBall* ball = g_pBall;
  const FielderTweaks* ft = ShotTweaksOf(this);
  const GameTweaks* gt = ShotGameTweaks();
  const f32 postOffset = gt != nullptr ? gt->fShotPostOffset : 0.3f;
  const f32 highDistance = gt != nullptr ? gt->fShotHighDistance : 18.0f;
  // m is the gap kept from posts, bar and ground, and h the furthest sideways aim from the goal's
  // centre. With a width of 6 and m = 0.5, for example, h is 2.5.
  const f32 m = cNet::m_fNetPostRadius + postOffset;
  const f32 h = 0.5f * cNet::m_fNetWidth - m;
  const f32 netHeight = cNet::m_fNetHeight;
  const tzVector3 N = ShotNetLocation(this);
  const Goalie* keeper = ShotOpposingKeeper(this);
  // Without a keeper the centre of the goal stands in for his position, so the two posts come out
  // evenly matched from straight in front.
  const tzVector3 K = keeper != nullptr ? keeper->m_v3Position : N;
  const tzVector3 B = ball != nullptr ? ball->m_v3Position : m_v3Position;
  // The point of the mouth level with the ball. For a ball between the posts D below is then just
  // the distance to the goal line.
  const f32 Y0 = ShotClamp(B.y, -h, h);

  f32 z0 = B.z < kShotMinHeight ? kShotMinHeight : B.z;
  const f32 zTop = bLow ? m : netHeight - m;
  if (z0 > zTop) z0 = zTop;

  const f32 D = ShotLengthXY(N.x - B.x, Y0 - B.y);

  // The speed over the clamped distance.
  const bool chip = ShotIsChip(this);
  const f32 lo = ft == nullptr ? 0.0f : chip ? ft->fShotChipMinSpeed : ft->fShotMinSpeed;
  const f32 hi = ft == nullptr ? 0.0f : chip ? ft->fShotChipMaxSpeed : ft->fShotMaxSpeed;
  // The charge scales the distance for a normal shot, and a chip uses the real distance. At D = 10
  // and a charge of 0.5, d is 10 * 0.8 = 8; with limits 3 and 18 that is a third of the way from
  // the lowest speed to the highest.
  f32 d = chip ? D : D * (0.3f + m_pShotMeter->m_fSpeedValue);
  // The limits are tunable and may be set the wrong way round, so they are sorted for the clamp;
  // the zero span is caught below before it can divide.
  const f32 dMin = g_fMinShotDist < g_fMaxShotDist ? g_fMinShotDist : g_fMaxShotDist;
  const f32 dMax = g_fMinShotDist < g_fMaxShotDist ? g_fMaxShotDist : g_fMinShotDist;
  d = ShotClamp(d, dMin, dMax);
  const f32 span = g_fMaxShotDist - g_fMinShotDist;
  fSpeed = span != 0.0f ? lo + (d - g_fMinShotDist) / span * (hi - lo) : lo;

  // In front of the mouth but beside or behind the keeper, or by the end
  // wall: across the face of the goal.
  if (std::fabs(B.y) < h + kNarrowAngleBand &&
      (std::fabs(B.x) > std::fabs(K.x) || std::fabs(B.x) > cField::mv3FieldPosition.x - kNarrowAngleBand)) {
    // This early return leaves out the stick aim, the draw between the posts and the height
    // choice, so bLow matters here just through the cap on z0.
    v3Target = ShotVec(kBeyondLine * N.x, kNarrowAngleYShare * Y0, z0 + ShotRandom(kNarrowAngleLift));
    if (D < kPointBlankDistance) fSpeed = kPointBlankSpeed;
    return;
  }

  const f32 P1 = N.y - h, P2 = N.y + h;
  // The angles are compared as seen from the ball: a post's distance from the keeper's heading
  // says how open that post is.
  const u16 a1 = ShotHeading(B, ShotVec(N.x, P1, 0.0f));
  const u16 a2 = ShotHeading(B, ShotVec(N.x, P2, 0.0f));
  const u16 aK = ShotHeading(B, K);
  const s32 d1 = ShotAngleApart(a1, aK), d2 = ShotAngleApart(a2, aK), spanAngle = ShotAngleApart(a1, a2);
  v3Target.x = kBeyondLine * N.x;

  f32 p;
  const f32 aim = m_pShotMeter->mfSShotAimValue;
  // The stick overrules the keeper's position but is still a chance, not a command. Full aim of 1
  // gives p = 0 and so the post at higher y; -1 gives the other; 0.5 gives p = 0.25.
  if (std::fabs(aim) > kStickAimDeadZone) {
    p = 0.5f - 0.5f * aim;
  } else if (d1 >= spanAngle) {
    p = 1.0f;
  } else if (d2 >= spanAngle) {
    p = 0.0f;
  } else {
    // Measures how far the line from ball to keeper turns from straight at the goal. Up to 45
    // degrees the posts are weighed by angle, beyond that by the keeper's distance from each post.
    const s32 facing = N.x > 0.0f ? ShotAngleApart(aK, 0) : ShotAngleApart(aK, 0x8000);
    if (facing <= kFacingGoalAngle) {
      // The sum cannot be zero here: two zero differences would mean a span of zero, which the
      // first span test has already taken.
      const f32 f1 = static_cast<f32>(d1), f2 = static_cast<f32>(d2);
      if (d1 < d2) {
        // The closer the keeper's heading is to a post, the less likely that post. With d1 = 2000
        // and d2 = 3000, p is 0.5 * 3000 / 5000 = 0.3; swapped, the other branch gives 0.7. Equal
        // angles give 0.5, so the two branches meet without a jump.
        p = 0.5f * (3.0f * f1 - f2) / (f1 + f2);
        if (p < kPostChanceMin) p = kPostChanceMin;
      } else {
        p = 1.0f - 0.5f * (3.0f * f2 - f1) / (f1 + f2);
        if (p > kPostChanceMax) p = kPostChanceMax;
      }
    } else {
      // Squared distances exaggerate the difference: a keeper 1 from the first post and 3 from the
      // second gives p = 1 / 10, so the second post is picked nine times out of ten.
      const f32 q1 = (K.y - P1) * (K.y - P1) + (K.x - N.x) * (K.x - N.x);
      const f32 q2 = (K.y - P2) * (K.y - P2) + (K.x - N.x) * (K.x - N.x);
      p = q1 + q2 > 0.0f ? q1 / (q1 + q2) : 0.5f;
      if (p < kPostChanceMin) p = kPostChanceMin;
    }
  }

  // Being static, the generator and whatever it remembers are shared by all fielders of both
  // teams, not kept per shooter.
  static FilteredRandomChance randgenPost;
  const bool first = randgenPost.genrand(p);
  const f32 post = first ? P1 : P2, other = first ? P2 : P1;
  v3Target.y = post;
  if (ShotDistSq(B, ShotVec(N.x, post, N.z)) < ShotDistSq(B, ShotVec(N.x, other, N.z))) v3Target.x = kShortOfLine * N.x;
  if (g_bShootMiddle) v3Target.y = 0.0f;

  if (bLow) {
    v3Target.z = m + ShotRandom(kLowShotLift);
  } else if (D <= highDistance) {
    // A chip is aimed at the top part of the allowed height: with 0.9 as the share it lies between
    // 90 and 100 per cent of H. Other shots within the high distance take the whole range between
    // the two margins.
    if (chip) {
      const f32 H = netHeight - m;
      v3Target.z = H * gfChipShotMinHeightPercentage + ShotRandom(H * (1.0f - gfChipShotMinHeightPercentage));
    } else {
      v3Target.z = m + ShotRandom(netHeight - 2.0f * m);
    }
  } else {
    // From beyond the high distance the height is not random: the aim is the highest point allowed
    // under the bar.
    v3Target.z = netHeight - m;
  }
}

// Turns the meter's result into a launch and settles the outcome before the ball leaves. It tells
// the keeper which saves he may use, finds the aim, shifts it by the error, solves the launch,
// then draws save or miss. Both outputs include the error, so the target stored on the ball is the
// point really shot at.
void cFielder::CalcRegularShot(tzVector3& v3Velocity, tzVector3& v3Target) {
  const f32 S = m_pShotMeter->m_fScoreValue;
  Goalie* keeper = ShotOpposingKeeper(this);
  const bool chip = ShotIsChip(this);
  if (keeper != nullptr) {
    const GoalieTweaks* kt = static_cast<const GoalieTweaks*>(keeper->m_pTweaks);
    const f32 threshold = kt != nullptr ? kt->fFatigueCatchThreshold : 60.0f;
    const f32 maxSpeed = kt != nullptr ? kt->fCatchSaveMaxSpeed : 0.5f;
    // A chip may always be caught. Against another shot the keeper needs enough energy left and
    // the charge must be below the limit; if either fails he may still save, but not by a catch.
    const bool mayCatch =
        chip || (keeper->mFatigue.mfEnergyLevel >= threshold && m_pShotMeter->m_fSpeedValue < maxSpeed);
    keeper->muSaveType = mayCatch ? GOALIESAVE_ANY : GOALIESAVE_ANY_NO_CATCH;
  }

  f32 speed = 0.0f;
  DoFindBestShotTarget(v3Target, speed, false);
  const cBall* ball = g_pBall;
  const tzVector3 B = ball != nullptr ? ball->m_v3Position : m_v3Position;
  // A speed of 0 or less (a class file without shot speeds) gives no flight
  // time: the launch takes one step.
  const f32 t = speed > 0.0f ? ShotLengthXY(v3Target.x - B.x, v3Target.y - B.y) / speed : 0.0f;

  const GameTweaks* gt = ShotGameTweaks();
  const f32 widthVariance = gt != nullptr ? gt->fShotWidthVariance : 0.12f;
  const f32 heightVariance = gt != nullptr ? gt->fShotHeightVariance : 0.06f;
  // The error grows with speed and shrinks with the score. At speed 20 and score 0.6, e is 20 *
  // 0.5 = 10; a width variance of 0.12 makes 1.2 before the random factor, and a chip three times
  // that. Even a score of 1 leaves a tenth of the speed as error.
  f32 e = speed * (kShotErrorBase - S);
  if (chip) e *= kChipErrorScale;
  static FilteredRandomReal randgenYAccuracy;
  static FilteredRandomReal randgenZAccuracy;
  // The random value is centred by the 0.5 for the width, so the shot can stray to either side;
  // the height takes it uncentred.
  v3Target.y += e * widthVariance * (0.5f - randgenYAccuracy.genrand());
  v3Target.z += e * heightVariance * randgenZAccuracy.genrand();

  // The target now includes the error, while the time t still belongs to the aim without it, so
  // the error changes the launch but not the flight time.
  v3Velocity = ball != nullptr ? ball->SolveLaunchVelocity(v3Target, t) : tzVector3{};

  // P is a percentage. The two debug values lie outside 0 to 100 so that the comparison with the
  // draw comes out the same way each time.
  f32 P = GetShotProbability(S, keeper);
  if (g_bSaveEverything) {
    P = -1.0f;
#if !TZ_RELEASE
    g_bSaveNothing = false;
#endif
  } else if (g_bSaveNothing) {
    P = 101.0f;
  }
  static FilteredRandomReal randgenMiss;
  const bool miss = 100.0f * randgenMiss.genrand() < P;
  // Stored on the keeper at the moment of the shot, together with his save type.
  if (keeper != nullptr) keeper->mbShouldMiss = miss;
}

// Reads the chance off a curve of straight pieces between tunable points. If the points 0.4 and
// 0.6 had the chances 20 and 40, a score of 0.5 would give 20 + 0.5 * 20 = 30. The table row is
// that of the team now updating, and the shooter's own team counts only when there is none.
f32 cFielder::GetShotProbability(f32 fScoreValue, Goalie* pKeeper) {
  (void)pKeeper;
  const cTeam* team = g_pCurrentlyUpdatingTeam != nullptr ? g_pCurrentlyUpdatingTeam : m_pTeam;
  const SkillTweaks& st = g_sSkillTweaks[team != nullptr ? team->m_nSide & 1 : 0];
  const f32 x = fScoreValue;
  f32 lo, hi, cLo, cHi;
  if (x < st.fShotValue1) {
    lo = 0.0f, hi = st.fShotValue1, cLo = st.fShotChance0, cHi = st.fShotChance1;
  } else if (x < st.fShotValue2) {
    lo = st.fShotValue1, hi = st.fShotValue2, cLo = st.fShotChance1, cHi = st.fShotChance2;
  } else if (x < st.fShotValue3) {
    lo = st.fShotValue2, hi = st.fShotValue3, cLo = st.fShotChance2, cHi = st.fShotChance3;
  } else {
    lo = st.fShotValue3, hi = 1.0f, cLo = st.fShotChance3, cHi = st.fShotChance4;
  }
  // The last piece ends at a fixed 1, so a third point set above 1 reverses the bounds; the clamp
  // is then called the other way round. Equal bounds return the lower chance instead of dividing
  // by zero.
  const f32 c = lo < hi ? ShotClamp(x, lo, hi) : ShotClamp(x, hi, lo);
  if (hi == lo) return cLo;
  return cLo + (c - lo) / (hi - lo) * (cHi - cLo);
}

// Replaces the aimed shot while debugging. Mode 0 fires straight at a chosen point of the goal
// without allowing for drag or drop, so the ball need not arrive there. The other modes fire along
// the left stick of the first pad, or straight up when the stick is at rest.
void cFielder::DoDebugShooting() {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  tzVector3 aim = {};
  tzVector3 velocity = {};
  if (sDebugShootingMode == 0) {
    aim = ShotVec(ShotNetLocation(this).x + sfDebugShotXOffset, sfDebugShotYOffset, sfDebugShotHeight * cNet::m_fNetHeight);
    const tzVector3 d = ShotVec(aim.x - ball->m_v3Position.x, aim.y - ball->m_v3Position.y, aim.z - ball->m_v3Position.z);
    const f32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A ball exactly on the aim point has no direction, so the velocity stays zero.
    if (length > 0.0f) velocity = ShotVec(d.x / length * sfDebugShotVelocity, d.y / length * sfDebugShotVelocity,
                                          d.z / length * sfDebugShotVelocity);
  } else {
    cGlobalPad* pad = cPadManager::GetPad(0);
    const f32 sx = pad != nullptr ? pad->AnalogLeftX() : 0.0f;
    const f32 sy = pad != nullptr ? pad->AnalogLeftY() : 0.0f;
    if (sx == 0.0f && sy == 0.0f) {
      velocity = ShotVec(0.0f, 0.0f, sfDebugShotVelocity);
      aim = ShotVec(m_v3Position.x + velocity.x, m_v3Position.y + velocity.y, m_v3Position.z + velocity.z);
    } else {
      const f32 length = ShotLengthXY(sx, sy);
      velocity = ShotVec(sx / length * sfDebugShotVelocity, sy / length * sfDebugShotVelocity, 0.0f);
      aim = velocity;
    }
  }
  ball->m_uGoalType = BALL_GOAL_TYPE_SHOT;
  if (m_pBall != nullptr) ReleaseBall();
  ball->m_v3ShotTarget = aim;
  const tzVector3 noSpin = {};
  ball->Shoot(velocity, noSpin, SPINTYPE_BACK, m_eActionState == ACTION_SHOOT_TO_SCORE, ShotIsPerfectCharge(this),
              false);
  ShotFinish(this, ball);
}

// Knocks the ball loose when the carrier is hit. It leaves along the sum of the push and his own
// motion, at the base release speed plus his speed: at 5 units a second that is 2 + 5 = 7. During
// a super shot the ball is stopped dead instead.
void cFielder::ShootBallDueToContact(const tzVector3& v3Push) {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  const tzVector3 none = {};
  if (m_eActionState == ACTION_SHOOT_TO_SCORE) {
    ball->SetVelocity(none, SPINTYPE_NONE, nullptr);
  } else {
    const tzVector3 sum = ShotVec(v3Push.x + m_v3Velocity.x, v3Push.y + m_v3Velocity.y, v3Push.z + m_v3Velocity.z);
    const f32 pushLength = std::sqrt(v3Push.x * v3Push.x + v3Push.y * v3Push.y + v3Push.z * v3Push.z);
    const f32 ownSpeed = std::sqrt(m_v3Velocity.x * m_v3Velocity.x + m_v3Velocity.y * m_v3Velocity.y +
                                   m_v3Velocity.z * m_v3Velocity.z);
    const f32 sumLength = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    tzVector3 v;
    // Checking the sum's length as well prevents a division by zero when push and motion cancel
    // out.
    if ((pushLength > kMinPush || ownSpeed > kMinPush) && sumLength > 0.0f) {
      const f32 speed = gfReleaseBallSpeed + m_fActualSpeed;
      // The division uses the full length of the sum, so a push with an upward part gives less
      // speed along the ground; the height always comes from the fixed value.
      v = ShotVec(sum.x / sumLength * speed, sum.y / sumLength * speed, gfReleaseBallSpeedZ);
    } else {
      // A push and a motion that cancel roll the ball out ahead as well.
      v = ShotVec(0.0f, 0.0f, gfReleaseBallSpeedZ);
      tzPolarToCartesian(v.x, v.y, m_aActualFacingDirection, gfReleaseBallSpeed);
    }
    ball->SetVelocity(v, SPINTYPE_NONE, nullptr);
  }
  // Takes away what a special strike may have left on the ball, so that a knocked ball neither
  // curves nor does damage and no longer counts as a chip.
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  ball->mbCanDamage = false;
  ball->mpDamageTarget = nullptr;
  ball->mbIsChipShot = false;
}

// ---- first-time strikes -------------------------------------------------------------------

void cFielder::InitActionOneTimer(int nAnim, const tzVector3& v3ContactPosition, f32 fContactTime, bool bIsChipShot) {
  const cBall* ball = g_pBall;
  const GameTweaks* gt = ShotGameTweaks();
  // Meeting a perfect pass slows the game down and fades the sound filter in. Without the tweaks
  // this is skipped, since the slow-down reads its values from them.
  if (ball != nullptr && ball->mbIsPerfectPass && gt != nullptr) {
#if TZ_RELEASE
    // The match object's own slow motion.
    g_pGame->DoPerfectPassSlowDown();
#else
    FixedUpdateClock::mTimeScale = gt->fPerfectPassSlowMo;
    GameEvents::Raise(GE_RECEIVE_PASS);
    Audio::gWorldSFX.Play(Audio::WORLDSFX_FILTER_START, 100.0f, -1.0f, true, 100.0f);
    Audio::FadeFilterToFullStrength();
    Audio::FadeFilter(gt->fFadeFilterFreqMax, gt->fFadeFilterFreqMin, gt->fFadeFilterDropoffTime,
                      gt->fFadeFilterSlowMoInTime + gt->fFadeFilterDropoffDelayTime);
#endif
  }
  const bool air = nAnim >= kFirstAirOneTimer && nAnim <= kLastAirOneTimer;
  CleanUpAction();
  // Written after CleanUpAction, and it is this flag that ShotIsChip reads at contact, well after
  // this method has returned.
  mActionShotVars.bIsChipShot = bIsChipShot && !air;
  m_eActionState = ACTION_ONETIMER;
  mActionOneTimerVars.fOneTimerAnimTime = fContactTime;
  StartActionAnim(nAnim);
  // Spreads the gap between the body and the contact position over the clip from now to the
  // contact time, so the body arrives as the foot meets the ball.
  ShotMoveFromAnim(this,
                   ShotVec(v3ContactPosition.x - m_v3Position.x, v3ContactPosition.y - m_v3Position.y,
                           v3ContactPosition.z - m_v3Position.z),
                   fContactTime);
  // The facing is frozen: a turn during the clip would swing the foot away from the planned
  // contact.
  m_aDesiredFacingDirection = m_aActualFacingDirection;
}

// Strikes when the contact time passes and the ball really is at the foot. If the ball is
// elsewhere at that moment nothing is struck and the clip plays on. The meter is restarted before
// the shot because DoRegularShooting takes speed and accuracy from it.
void cFielder::ActionOneTimer(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  cBall* ball = g_pBall;
  if (ball != nullptr && clip != nullptr && clip->TestTrigger(mActionOneTimerVars.fOneTimerAnimTime) &&
      IsBallAtBallJoint()) {
    RestartShotMeter();
    ball->ClearPassTarget();
    if (ShotInAttackingHalf(this)) {
      // The striker becomes the last owner without holding the ball.
      ball->SetOwner(this);
      ball->ClearOwner();
      DoRegularShooting();
      // Comes after the shot, because the trail depends on the perfect flag and the running shot
      // timer of the ball just struck.
      ShotFirstTimeTrail(this, true);
    } else {
      DoClearBall();
    }
  }
  IsActionAnimDone();
}

// The same contact test serves here because DoCommonInitActionLooseBall stores its contact time in
// the one-timer's variable, and ShotIsChip finds this action's own chip flag.
void cFielder::ActionLooseBallShot(float dt) { ActionOneTimer(dt); }

// Unlike the other first-time strikes this one hits the ball at once, on starting, and the clip
// merely follows through. The meter is therefore restarted first, and there is no contact time to
// wait for.
void cFielder::InitActionLateOneTimerFromVolley() {
  RestartShotMeter();
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_LATE_ONETIMER_FROM_VOLLEY;
  // The quadrant of the goal, seen from the fielder, indexes the clip table directly, so the
  // table's order must match ClockQuadrant.
  StartActionAnim(kLateOneTimerClips[ClockQuadrant(ShotNetLocation(this))]);
  ShotMoveFromAnim(this, tzVector3{}, 0.0f);
  if (!ShotInAttackingHalf(this)) {
    DoClearBall();
    return;
  }
  DoRegularShooting();
  const cBall* ball = g_pBall;
  if (ball != nullptr && ShotTimerRunning(ball->m_tShotTimer) && ball->mbIsPerfectShot)
    ShotPerfectTrail(this);
  else
    EmitBallShot(this, BALL_EFFECT_ONETIMER_SHOT, nullptr, false);
}

// Prepares the strike at a free ball; ActionLooseBallShot makes contact. The goal's centre serves
// just to choose clip and facing, as the real aim is picked at contact.
void cFielder::InitActionLooseBallShot(bool bIsChipShot) {
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  CleanUpAction();
  m_eActionState = ACTION_LOOSE_BALL_SHOT;
  mActionLooseBallShotVars.bIsChipShot = bIsChipShot;
  DoCommonInitActionLooseBall(ShotNetLocation(this));
  // The body must not touch the ball before the foot does, or it would knock the ball off the
  // predicted path.
  ShotNoPickup(this, gfNoPickUpTimerAmount);
  RestartShotMeter();
}

// Plans the meeting of foot and ball for a strike at a free ball. It predicts the ball, picks the
// clip by the direction of the target, turns the body to suit, then sets the clip's speed and the
// body's displacement so that the foot is at the predicted point at the contact time.
void cFielder::DoCommonInitActionLooseBall(const tzVector3& v3Target) {
  const LooseBallContactAnimInfo& first = gOneTimerLeadGroundContactAnims[0];
  const f32 firstKeys = ShotClipKeys(this, first.nAnimID);
  // Without the clip H is 0, the prediction loop does not run, and the ball's present position is
  // used.
  const f32 H = firstKeys > 0.0f ? kLooseBallHorizonShare * (first.fAnimContactFrame / firstKeys) : 0.0f;
  const f32 tick = FixedUpdateClock::GetPhysicsUpdateTick();

  // Where the ball will be: stopped at the walls, the foot paced to the
  // time it gets there.
  tzVector3 P = g_pBall != nullptr ? g_pBall->m_v3Position : m_v3Position;
  f32 t = 0.0f;
  if (g_pBall != nullptr && tick > 0.0f) {
    // The iterator is stepped through a shared prediction, so it has to be reset before the first
    // position is taken.
    FakeBallWorld::ResetBallIterator();
    const f32 xMax = cField::mv3FieldPosition.x - kLooseBallWallMargin;
    const f32 yMax = cField::mv3FieldPosition.y - kLooseBallWallMargin;
    while (t < H) {
      FakeBallWorld::GetNextBallPosition(P);
      t += tick;
      const f32 x = ShotClamp(P.x, -xMax, xMax), y = ShotClamp(P.y, -yMax, yMax);
      const bool atWall = x != P.x || y != P.y;
      P.x = x;
      P.y = y;
      // Stopping at the wall leaves t short, which makes the clip play faster below so that the
      // foot still gets there in time.
      if (atWall) break;
    }
  }

  // The row that serves the heading to the target; the last that matches.
  const u16 delta = static_cast<u16>(ShotHeading(m_v3Position, v3Target) - m_aActualFacingDirection);
  // Neighbouring rows share their border values, so on a border the later row wins: a delta of
  // 0x2000 fits rows 0 and 3 and ends as row 3.
  int row = 0;
  for (int i = 0; i < 4; ++i) {
    const LooseBallContactAnimInfo& r = gOneTimerLeadGroundContactAnims[i];
    const bool match = r.aIncomingAngleMin < r.aIncomingAngleMax
                           ? delta >= r.aIncomingAngleMin && delta <= r.aIncomingAngleMax
                           : delta >= r.aIncomingAngleMin || delta <= r.aIncomingAngleMax;
    if (match) row = i;
  }
  const LooseBallContactAnimInfo& info = gOneTimerLeadGroundContactAnims[row];

  // The body turns so that the target lies the clip's way.
  static constexpr u16 kRowTurn[4] = {0x0000, 0x4000, 0x8000, static_cast<u16>(-0x4000)};
  // Snaps the body to the exact angle the clip was made for. With the target at delta 0x3000, row
  // 3 subtracts 0x4000 from the target's heading, so the body turns by 0x1000 and the target then
  // lies exactly a quarter turn from the facing.
  const u16 facing = static_cast<u16>(ShotHeading(m_v3Position, v3Target) + kRowTurn[row]);
  m_aPrevFacingDirection = m_aActualFacingDirection;
  m_aActualFacingDirection = facing;
  // The physics body keeps a facing of its own, which must follow the snap.
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(facing);

  const f32 keys = ShotClipKeys(this, info.nAnimID);
  // The contact as a share of the clip, the unit used by the clip's time and by the trigger test
  // in ActionOneTimer and ActionLooseBallPass.
  const f32 c = keys > 0.0f ? info.fAnimContactFrame / keys : 0.0f;
  mActionOneTimerVars.fOneTimerAnimTime = c;

  tzVector3 offset = {};
  if (keys > 0.0f && m_nBallJointIndex >= 0) {
    // Gives where the foot will be at contact, relative to the body; the rotation below brings it
    // into the new facing. Without keys or a ball joint the offset stays zero and the body itself
    // is led to the ball.
    GetJointPositionFuture(offset, info.nAnimID, m_nBallJointIndex, c, true, true, false);
    const f32 cs = tzCos(facing), sn = tzSin(facing);
    offset = ShotVec(offset.x * cs - offset.y * sn, offset.x * sn + offset.y * cs, offset.z);
  }

  StartActionAnim(info.nAnimID);
  // The scale is the clip's normal time to contact over the time available, counting one extra
  // tick. If contact normally takes 0.3 seconds and the ball is there in 0.2, the clip runs at
  // 1.5. It has to follow StartActionAnim so that it applies to the new clip.
  if (m_pCurrentAnimController != nullptr && t + tick > 0.0f)
    m_pCurrentAnimController->m_fPlaybackSpeedScale = (info.fAnimContactFrame / FIELDER_KEYS_PER_SECOND) / (t + tick);
  // Moves the body so that the foot, not the centre, reaches the ball: with the ball at x = 10,
  // the foot 0.5 ahead and the body at 8, it travels 1.5.
  ShotMoveFromAnim(this,
                   ShotVec(P.x - offset.x - m_v3Position.x, P.y - offset.y - m_v3Position.y,
                           P.z - offset.z - m_v3Position.z),
                   c);
  // The predicted ball may lie right by a wall, and a collision there would stop the body short of
  // the contact.
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->m_CanCollideWithWall = 0;
}

// The passing counterpart of ActionOneTimer, with the same contact test. The receiver and the
// volley choice were fixed when the action began and are used at contact.
void cFielder::ActionLooseBallPass(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  cBall* ball = g_pBall;
  if (ball != nullptr && clip != nullptr && clip->TestTrigger(mActionOneTimerVars.fOneTimerAnimTime) &&
      IsBallAtBallJoint()) {
    const cPlayer* target = ball->m_pPassTarget;
    // A pass target from the other team is dropped before the new pass; a team-mate's is kept.
    if (!(target != nullptr && target->IsOnSameTeam(this))) ball->ClearPassTarget();
    DoRegularPassing(mActionLooseBallPassVars.passTarget, mActionLooseBallPassVars.bVolleyPass != 0, true);
  }
  IsActionAnimDone();
}

// Kicks the ball upfield towards one of the corners of the attacked end instead of shooting. The
// held shot and the first-time strikes come here from their own half. The ball is launched as a
// kick rather than a shot, and the meter's charge sets the speed along the ground.
void cFielder::DoClearBall() {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  const f32 r = ShotRandom(kClearCornerRange);
  const f32 endX = ShotNetDirection(this) > 0.0f ? cField::mv3FieldPosition.x : -cField::mv3FieldPosition.x;
  const f32 halfWidth = cField::mv3FieldPosition.y;
  // A is the corner at positive y and Bh the one at negative y, each moved inwards by the same
  // random r: with a half width of 20 and r = 2 they lie at 18 and -18.
  const u16 A = ShotHeading(m_v3Position, ShotVec(endX, halfWidth - r, 0.0f));
  const u16 Bh = ShotHeading(m_v3Position, ShotVec(endX, -halfWidth + r, 0.0f));
  const f32 aim = m_pShotMeter->mfSShotAimValue;
  u16 heading;
  // A positive aim means positive y, the same sense as in DoFindBestShotTarget. With the stick
  // centred the corner nearer the facing is taken, and a tie goes to A.
  if (aim > kClearAimA)
    heading = A;
  else if (aim < kClearAimB)
    heading = Bh;
  else
    heading = ShotAngleApart(A, m_aActualFacingDirection) <= ShotAngleApart(Bh, m_aActualFacingDirection) ? A : Bh;

  const GameTweaks* gt = ShotGameTweaks();
  const f32 s = ShotClamp(m_pShotMeter->m_fSpeedValue, 0.0f, 1.0f);
  const f32 gMin = gt != nullptr ? gt->fClearBallGroundMinSpeed : 0.0f;
  const f32 gMax = gt != nullptr ? gt->fClearBallGroundMaxSpeed : 0.0f;
  const f32 ground = gMin + s * (gMax - gMin);
  // The charge does not affect the height: a chip takes the highest upward speed and any other
  // clearance the lowest.
  const f32 up = gt == nullptr ? 0.0f : ShotIsChip(this) ? gt->fClearBallMaxZSpeed : gt->fClearBallMinZSpeed;

  if (m_pBall != nullptr) ReleaseBall();
  tzVector3 v = ShotVec(0.0f, 0.0f, up);
  tzPolarToCartesian(v.x, v.y, heading, ground);
  ball->LaunchKick(v, tzRandom(2, &tzDefaultSeed) == 0 ? SPINTYPE_BACK : SPINTYPE_FORWARD);
  // A clearance should not curve or hurt, whatever strike the ball had before, so the leftovers
  // are reset after the launch.
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  ball->mbCanDamage = false;
  ball->mbIsChipShot = false;
  ball->mpDamageTarget = nullptr;
  ShotNoPickup(this, g_fClearBallNoPickupTime);
#if TZ_RELEASE
  EmitBallImpact(this, false);
#else
  EmitBallImpact(this);
#endif
}

namespace {

// Whether the fielder may strike the free ball first time: a pass, or a
// shot (which a pass in flight forbids and the goal mouth close by frees of
// the nearer opponents).
bool ShotCanStrikeLooseBall(cFielder* f, bool bShoot) {
  const cBall* ball = g_pBall;
  // The ball must be truly free: a held ball, one still flying as a shot, or one that can do
  // damage is refused for pass and shot alike.
  if (ball == nullptr || ball->m_pOwner != nullptr || ShotTimerRunning(ball->m_tShotTimer) || ball->mbCanDamage)
    return false;
  if (bShoot && ball->m_pPassTarget != nullptr) return false;
  const f32 ahead = gOneTimerLeadGroundContactAnims[0].fAnimContactFrame / FIELDER_KEYS_PER_SECOND;
  // A straight-line estimate that ignores gravity and bounces, cheaper than the stepped prediction
  // DoCommonInitActionLooseBall makes once the strike is chosen.
  const tzVector3 P = ShotVec(ball->m_v3Position.x + ball->m_v3Velocity.x * ahead,
                              ball->m_v3Position.y + ball->m_v3Velocity.y * ahead,
                              ball->m_v3Position.z + ball->m_v3Velocity.z * ahead);
  bool nearMouth = false;
  if (bShoot) {
    tzVector3 mouth = ShotNetLocation(f);
    const f32 half = 0.5f * cNet::m_fNetWidth;
    // The nearest point of the mouth to the fielder, so a striker level with a post is measured
    // from that post and not from the goal's centre.
    mouth.y = ShotClamp(f->m_v3Position.y, -half, half);
    nearMouth = ShotDistSq(P, mouth) < gfNearNetRadiusSquared;
  }
  if (!nearMouth) {
    cPlayer* nearest = f->GetClosestOpponentFielder(&P);
    if (nearest != nullptr && nearest->IsFielderType()) {
      const cFielder* opponent = static_cast<const cFielder*>(nearest);
      // Applies to shots, not passes. An opponent in the first keys of his own strike does not
      // block; with 20 keys, a clip time of 0.15 is key 3, past the limit of 2, and does.
      if (bShoot && (opponent->m_eActionState == ACTION_LOOSE_BALL_SHOT ||
                     opponent->m_eActionState == ACTION_LOOSE_BALL_PASS)) {
        const cPN_SAnimController* clip = opponent->m_pCurrentAnimController;
        const f32 keys = clip != nullptr && clip->m_pSAnim != nullptr ? static_cast<f32>(clip->m_pSAnim->GetNumKeys()) : 0.0f;
        if (clip != nullptr && clip->m_fTime * keys > kLooseBallOpponentKeys) return false;
      }
      // An opponent who is down or frozen cannot contest the ball, so his being nearer does not
      // count. At equal distance the strike is allowed.
      if (!opponent->IsFallenDown(0.0f) && !opponent->IsFrozen() &&
          ShotDistSq(opponent->m_v3Position, P) < ShotDistSq(f->m_v3Position, P))
        return false;
    }
  }
  // The reach: the front radius within 90 degrees of the facing, down to the
  // behind radius straight behind.
  s32 a = ShotAngleApart(ShotHeading(f->m_v3Position, P), f->m_aActualFacingDirection);
  // Clamping from below makes the whole front half count as 90 degrees, which yields the full
  // front radius.
  a = a < 0x4000 ? 0x4000 : (a > 0x8000 ? 0x8000 : a);
  // Straight behind gives 1.25 and 90 degrees or less 2.5; at 135 degrees (0x6000) the share is
  // one half, so the radius is 1.875.
  const f32 radius = g_fLooseBallPassShootRadiusBehind + static_cast<f32>(0x8000 - a) / static_cast<f32>(0x4000) *
                                                              (g_fLooseBallPassShootRadiusFront -
                                                               g_fLooseBallPassShootRadiusBehind);
  // The reach is measured along the ground, and the height is limited separately, so a ball
  // passing overhead is refused even when it is close.
  return ball->m_v3Velocity.z < kLooseBallMaxRise && P.z < kLooseBallMaxHeight &&
         ShotLengthXY(P.x - f->m_v3Position.x, P.y - f->m_v3Position.y) < radius;
}

}  // namespace

// A pass may be played while another pass is in flight, and a nearer opponent always forbids it,
// since the exception near the goal is for shots.
bool cFielder::CanLooseBallPass() { return ShotCanStrikeLooseBall(this, false); }
bool cFielder::CanLooseBallShoot() { return ShotCanStrikeLooseBall(this, true); }
