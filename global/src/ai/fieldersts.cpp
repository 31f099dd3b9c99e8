// The field player's super shot: a charged shot whose outcome the shooter
// decides with two timed presses on the on-screen meter, with, for a captain
// (or any player of the team that shoots so), a cut-scene under its own
// camera before the strike.  The outcome is fixed at the kick; the flight
// and the keeper's answer are then prepared so that the keeper's clip meets
// the ball (the keeper plays it, goaliests.cpp).  Also the human shot-meter
// handling that starts the regular shots and the super shots.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/global/src/math/vector.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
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
#include "global/src/ai/fieldersts.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/audio/soundtypes.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/drawableobject.h"
#include "global/src/triggers/charactertriggers.h"

// ---- tuning -------------------------------------------------------------------------------

#if !TZ_RELEASE
f32 g_fShootToScoreFaceNetFrame = 12.0f;
// These two ends bound the shooter's distance for both the slow motion and the green window. A
// distance outside them counts as the nearer end, so with 10 and 20 a shot from 35 plays like one
// from 20.
f32 g_fShootToScoreDistanceMin = 10.0f;
f32 g_fShootToScoreDistanceMax = 20.0f;
f32 g_fS2SMultiplier = 1.5f;
f32 gfMinSwatDistance = 7.0f;
// A percentage, multiplied by the yellow value when a yellow outcome has been turned into a plain
// save.
s32 gnSwatProbability = 50;
f32 gfMinSwatEndZoneDist = 4.0f;
f32 gfCPUButtonPressTolerance = 0.009f;
// Zero leaves the played outcome alone. One to four replace it in DoCalcShootToScoreResult, in the
// order of the labels in TweakSTS.
s32 TweakSTSIndex = 0;
char TweakSTSString[48] = "STS Default";

// Moves the selector one step and stops at either end instead of wrapping. The index is a plain
// global that other code can set, so it is brought back into 0 to 4 before it picks a label.
void TweakSTS(eTweakDirection dir) {
  static const char* const kFsLabels[] = {"STS Default", "STS Miss", "STS Miss Stun", "STS Score", "STS Super"};
  if (dir == TWEAK_Left && TweakSTSIndex > 0) --TweakSTSIndex;
  if (dir == TWEAK_Right && TweakSTSIndex < 4) ++TweakSTSIndex;
  if (TweakSTSIndex < 0) TweakSTSIndex = 0;
  if (TweakSTSIndex > 4) TweakSTSIndex = 4;
  // The menu row holds a pointer to this buffer, so copying the new label into it changes the
  // displayed text without touching the const table.
  std::snprintf(TweakSTSString, sizeof TweakSTSString, "%s", kFsLabels[TweakSTSIndex]);
}

namespace {
TweakCParmFunc g_TweakSTSHook = {0, TWEAK_Up, &TweakSTS};
}  // namespace

// The shots' menu, registered with the AI's other tables (aistatics.cpp);
// the outcome selector is its last row.
extern const Tweakable shot_tweaks[5];
// A const at namespace scope has internal linkage unless an extern declaration comes first.
// Without the declaration above, other translation units could not link to this table.
const Tweakable shot_tweaks[5] = {
    {TWEAK_Title, nullptr, "Shots", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &g_fS2SMultiplier, "S2S Shot Multplr", 0.1f, 5.0f, 0.05f, nullptr},
    {TWEAK_Float, &gfMinSwatDistance, "Min Swat Distance", 0.0f, 40.0f, 0.25f, nullptr},
    {TWEAK_Int, &gnSwatProbability, "Swat Probability", 0.0f, 100.0f, 1.0f, nullptr},
    {TWEAK_ParmFunc, &g_TweakSTSHook, TweakSTSString, 0.0f, 0.0f, 0.0f, nullptr},
};
#endif

namespace {

// ---- constants ----------------------------------------------------------------------------

// The meter is drawn this far above the ground.
constexpr f32 kFsMeterLift = 0.01f;
// The camera keeps the shooter this far from the end walls.
constexpr f32 kFsCameraEndWallMargin = 3.0f;
// The kick's camera shake.
constexpr f32 kFsKickShakeX = 0.0f;
constexpr f32 kFsKickShakeY = 0.2f;
// A saved yellow turns into a plain save with chance value / this.
constexpr f32 kFsYellowSaveScale = 0.95f;
// An exactly placed second press.
constexpr f32 kFsScoreError = 0.001f;
// A plain save's flight is this much slower.
constexpr f32 kFsSavedFlightSlower = 1.2f;
// The keeper's save plane lies this far in front of him.
constexpr f32 kFsSavePlaneAhead = 0.2f;
// A scoring shot: the keeper's miss is planned for this long after the
// crossing, at least this soon.
constexpr f32 kFsScoreMissDelay = 0.05f;
constexpr f32 kFsScoreMinTime = 0.2f;
// The blast: near the post, the ball passes for the keeper's own net; the
// least flight; how far (squared) the crossing may be from the record.
constexpr f32 kFsBlastPostInset = 0.5f;
constexpr f32 kFsBlastMinTime = 0.1f;
// Squared so that it compares directly with tzVecDistanceSq: 9 allows the crossing to lie 3 units
// from the record's point.
constexpr f32 kFsBlastReachSq = 9.0f;
// The stun: the least flight and how far (squared) the crossing may be.
constexpr f32 kFsStunMinTime = 0.03f;
constexpr f32 kFsStunReachSq = 4.0f;
// The swat's target is raised by up to this between these distances.
constexpr f32 kFsSwatLiftNear = 6.0f;
constexpr f32 kFsSwatLiftFar = 20.0f;
constexpr f32 kFsSwatLiftMax = 0.8f;
// An ordinary save against the shot: the save comes this long after the
// crossing, within this (squared) of it; a quarter of them may not catch.
constexpr f32 kFsSaveLateTime = 0.1f;
constexpr f32 kFsSaveReachSq = 1.0f;
constexpr f32 kFsNoCatchChance = 0.75f;
// Clears the two lowest bits of the full mask below, which takes those save types out of the
// search.
constexpr u32 kFsSaveTypesNoCatch = 0xFFFC;
constexpr u32 kFsSaveTypesAll = 0xFFFF;
// The wide fallback: this far outside a post; the save search's times.
constexpr f32 kFsWidePostOutside = 0.1f;
constexpr f32 kFsWideSaveTime = 0.6f;
constexpr f32 kFsWideYellowSaveTime = 0.5f;

// The cut-scene's configuration and its defaults.
constexpr const char* kFsFadeBeginKey = "captain_sts/fade_to_dark_frame_begin";
constexpr const char* kFsFadeSpeedKey = "captain_sts/fade_to_dark_speed";
constexpr const char* kFsFadeAmountKey = "captain_sts/fade_to_dark_amount";
constexpr const char* kFsFadeEndKey = "captain_sts/fade_to_dark_frame_end";
constexpr const char* kFsFadeFromSpeedKey = "captain_sts/fade_from_dark_speed";
constexpr f32 kFsFadeBeginDefault = 33.0f;
constexpr f32 kFsFadeSpeedDefault = 1.0f;
constexpr f32 kFsFadeAmountDefault = 1.0f;
constexpr f32 kFsFadeEndDefault = 104.0f;
constexpr f32 kFsFadeFromSpeedDefault = 100.0f;
// The clean-up's snap back to full light.
constexpr f32 kFsCleanFadeRate = 100.0f;

// The ball drawable's cut-scene bit.
constexpr u32 kFsBallCutSceneFlag = 0x40u;

// On from the captain's ball-trail frame to the kick.
bool bShotNISCaptainS2S = false;

// ---- helpers ------------------------------------------------------------------------------

tzVector3 StsVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
// The result is a 16-bit angle that wraps, so differences between headings must also be taken in
// 16 bits.
u16 StsHeading(const tzVector3& a, const tzVector3& b) { return tzRadiansToAngle(tzATan2f(b.y - a.y, b.x - a.x)); }
// An offset in a frame of facing a turned into the world.
tzVector3 StsToWorld(const tzVector3& local, u16 a) {
  // A plain rotation about the vertical axis, with z untouched. For a facing of a quarter turn,
  // the local offset (1, 0) becomes (0, 1) in the world.
  const f32 c = tzCos(a), s = tzSin(a);
  return StsVec(c * local.x - s * local.y, s * local.x + c * local.y, local.z);
}
// A world offset turned into a frame of facing a.
tzVector3 StsToLocal(const tzVector3& d, u16 a) {
  // The transpose of the rotation in StsToWorld, so applying both with the same angle returns the
  // starting offset. Mixing the actual and the desired facing between the two calls would shift
  // the contact point sideways.
  const f32 c = tzCos(a), s = tzSin(a);
  return StsVec(c * d.x + s * d.y, c * d.y - s * d.x, d.z);
}

#if !TZ_RELEASE
void StsCheck(bool holds, const char* message, const char* file, int line) {
  if (!holds) tzAssertFail(message, file, line, true);
}
#define STS_CHECK(condition, message) StsCheck((condition), (message), __FILE__, __LINE__)
// The do-while makes the macro a single statement, so it can stand as the unbraced branch of an if
// or else, as it does in CalcShootToScoreShot.
#define STS_TRACE(...)                      \
  do {                                      \
    if (gbSaveDebug) tzPrintf(__VA_ARGS__); \
  } while (0)
#else
// The release form drops the condition unevaluated, so a check must never contain work that the
// game depends on.
#define STS_CHECK(condition, message) ((void)0)
#define STS_TRACE(...) ((void)0)
#endif

// Null without a running game. Each caller has to test the result or fall back to a default.
const GameTweaks* StsGameTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }
const FielderTweaks* StsTweaksOf(const cFielder* f) { return static_cast<const FielderTweaks*>(f->m_pTweaks); }
const cNet* StsAttackedNet(const cFielder* f) { return f->m_pTeam != nullptr ? f->m_pTeam->GetOtherNet() : nullptr; }
// Without a net to ask, side 0 is taken to attack the goal at positive x and the other side the
// one at negative x. StsNetDirection uses the same convention, and the two must agree.
tzVector3 StsNetLocation(const cFielder* f) {
  const cNet* net = StsAttackedNet(f);
  if (net != nullptr) return net->m_v3NetLocation;
  return StsVec(f->GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X, 0.0f, 0.0f);
}
f32 StsNetDirection(const cFielder* f) {
  const cNet* net = StsAttackedNet(f);
  if (net != nullptr) return net->m_fDirection;
  return f->GetSide() == 0 ? 1.0f : -1.0f;
}
// Returns null for a missing team or keeper, and also when the player in the goalie's place is not
// of the goalie type. That test is what makes the downcast valid.
Goalie* StsOpposingKeeper(const cFielder* f) {
  const cTeam* other = f->m_pTeam != nullptr ? f->m_pTeam->GetOtherTeam() : nullptr;
  cPlayer* keeper = other != nullptr ? other->GetGoalie() : nullptr;
  return keeper != nullptr && keeper->IsGoalieType() ? static_cast<Goalie*>(keeper) : nullptr;
}
eTeamID StsTeamOf(const cPlayer* p) {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info != nullptr ? info->GetTeam(static_cast<short>(p->GetSide())) : TEAM_INVALID;
}
// The side's team name followed by the suffix.
void StsTeamName(char* out, size_t size, const cPlayer* p, const char* suffix) {
  // With no valid team only the suffix is written, so callers check that the resulting camera or
  // effect name exists before using it.
  const eTeamID team = StsTeamOf(p);
  std::snprintf(out, size, "%s%s", team != TEAM_INVALID ? GetTeamName(team) : "", suffix);
}

// The distance from the shooter to the attacked goal mouth: the net's
// location with y brought to the shooter's within half the net's width.
f32 StsMouthDistance(const cFielder* f) {
  // With the net at y 0 and a half width of 2, a shooter at y 5 is measured to y 2, while one at y
  // 1 is measured straight ahead. A shot from in front of the mouth is therefore not counted as
  // longer for being off centre.
  tzVector3 mouth = StsNetLocation(f);
  const f32 half = 0.5f * cNet::m_fNetWidth;
  mouth.y = tzClamp(f->m_v3Position.y, mouth.y - half, mouth.y + half);
  return std::sqrt(tzVecDistanceSq(mouth, f->m_v3Position));
}

// Zero stands for a missing clip. Frame numbers are divided by this to become clip fractions, so
// callers test for a positive count first.
f32 StsClipKeys(const cPN_SAnimController* clip) {
  return clip != nullptr && clip->m_pSAnim != nullptr ? static_cast<f32>(clip->m_pSAnim->GetNumKeys()) : 0.0f;
}

void StsSetBallCutSceneFlag(bool on) {
  DrawableObject* drawable = g_pBall != nullptr ? g_pBall->m_pDrawableBall : nullptr;
  if (drawable == nullptr) return;
  if (on)
    drawable->m_uObjectFlags |= kFsBallCutSceneFlag;
  else
    drawable->m_uObjectFlags &= ~kFsBallCutSceneFlag;
}

// The slow motion ends: the audio filter fades out and the match runs at
// full speed.
void StsFullSpeed() {
  // The filter is faded only if time was really slowed. This runs at the cut-scene's start, at the
  // kick and again in the clean-up, and the test keeps the later calls from starting the fade
  // anew.
  if (FixedUpdateClock::mTimeScale < 1.0f) Audio::FadeFilterFromCurrentToZero();
  FixedUpdateClock::mTimeScale = 1.0f;
}

// Raise can return null, in which case there is no record to receive the shooter.
void StsRaiseShotEvent(u32 number, cFielder* f) {
  if (ShotAtGoalData* d = GameEvents::Raise<ShotAtGoalData>(number)) d->pShooter = f;
}

// The meter reset that stops a charge.
void StsStopCharge(cFielder* f) {
  KillWindups(f);
  f->m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
  f->m_pShotMeter->m_fTime = 0.0f;
}

// The keeper's save record's contact point in the world, by his facing.
tzVector3 StsRecordPoint(const Goalie* k, const tzVector3& local, u16 facing) {
  // Only the horizontal part is turned and added to the keeper's position. The height is taken
  // from the record as it stands, so it is measured from the ground and not from the keeper's z.
  const tzVector3 w = StsToWorld(local, facing);
  return StsVec(k->m_v3Position.x + w.x, k->m_v3Position.y + w.y, local.z);
}

}  // namespace

// ---- the meter's calculations -----------------------------------------------------------------

f32 SuperShotMeterValue(f32 t, f32 tJ, f32 tM, f32 tB) {
  // A triangle over the clip's time: with tJ 0.2, tM 0.4 and tB 0.6, a time of 0.3 gives 0.5 on
  // the way up and 0.5 gives 0.5 on the way down. An empty rise or fall avoids a division by zero.
  // Past tB the value would turn negative, so the caller asks only up to tB.
  if (t < tJ) return 0.0f;
  if (t < tM) return tM > tJ ? (t - tJ) / (tM - tJ) : 1.0f;
  return tB > tM ? 1.0f - (t - tM) / (tB - tM) : 0.0f;
}

f32 SuperShotClampDistance(f32 d) {
  // The two ends are separate tweaks and may cross, so they are sorted before the clamp.
  const f32 lo = g_fShootToScoreDistanceMin < g_fShootToScoreDistanceMax ? g_fShootToScoreDistanceMin
                                                                         : g_fShootToScoreDistanceMax;
  const f32 hi = g_fShootToScoreDistanceMin < g_fShootToScoreDistanceMax ? g_fShootToScoreDistanceMax
                                                                         : g_fShootToScoreDistanceMin;
  return tzClamp(d, lo, hi);
}

namespace {
// Where the clamped distance lies between the near and far ends, 0 to 1.
f32 StsDistanceShare(f32 d) {
  // With ends of 10 and 20, a distance of 15 gives 0.5 and a distance of 5 gives 0. If the ends
  // are swapped, the negative span cancels the negative difference, so the share stays within 0 to
  // 1. Equal ends give 0 instead of dividing by zero.
  const f32 span = g_fShootToScoreDistanceMax - g_fShootToScoreDistanceMin;
  return span != 0.0f ? (SuperShotClampDistance(d) - g_fShootToScoreDistanceMin) / span : 0.0f;
}
}  // namespace

// A straight blend by distance: the near end uses the minimum tweak and the far end the maximum.
// The result is written directly to the game clock's time scale.
f32 SuperShotSlowMo(const GameTweaks& tweaks, f32 d) {
  return tweaks.fShootToScoreSlowMoMin +
         StsDistanceShare(d) * (tweaks.fShootToScoreSlowMoMax - tweaks.fShootToScoreSlowMoMin);
}

// The half width of the window for the second press, widened by a good first press and narrowed by
// distance. With limits 0.02 and 0.1, a yellow margin of 0.2 and a first press off by 0.1, the
// base is 0.06. Halfway between the distance ends the factor is 0.6, giving 0.036; at the far end
// 0.2 would give 0.012, so the lower limit 0.02 is returned.
f32 SuperShotGreenWidth(const GameTweaks& tweaks, f32 firstPress, f32 d) {
  const f32 lo = tweaks.fShootToScorePerfectDistanceTimeMin;
  const f32 hi = tweaks.fShootToScorePerfectDistanceTimeMax;
  const f32 Y = tweaks.fShootToScoreYellowDistance;
  const f32 e1 = tzClamp(std::fabs(tweaks.fShootToScorePerfectFirstButtonTime - firstPress), 0.0f, Y);
  const f32 base = Y > 0.0f ? lo + (1.0f - e1 / Y) * (hi - lo) : lo;
  // Runs from 1 at the near end down to lo / hi at the far end, so a perfect first press from far
  // away gets exactly the narrowest window.
  const f32 factor = hi != 0.0f ? 1.0f + StsDistanceShare(d) * (lo / hi - 1.0f) : 1.0f;
  const f32 width = base * factor;
  return width > lo ? width : lo;
}

// ---- the human shot meter ---------------------------------------------------------------------

void cFielder::DoHandleActiveShotMeter() {
  // Players without a pad leave here; their super shot presses are worked out in
  // S2SShootWasPressed.
  cGlobalPad* pad = GetGlobalPad();
  if (pad == nullptr) return;
  // A deke or a running super shot leaves the meter as it is. A pass, a hit or a slide reaction
  // throws the charge away, so it cannot go off once the player recovers.
  switch (m_eActionState) {
    case ACTION_DEKE:
    case ACTION_SHOOT_TO_SCORE: return;
    case ACTION_ELECTROCUTION:
    case ACTION_HIT_REACT:
    case ACTION_PASS: StsStopCharge(this); return;
    default:
      // This is a range test on the enum, so it depends on the slide reactions staying next to
      // each other in their declared order.
      if (m_eActionState >= ACTION_SLIDE_ATTACK_REACT && m_eActionState <= ACTION_SLIDE_FAIL_REACT) {
        StsStopCharge(this);
        return;
      }
      break;
  }
  ShotMeter* meter = m_pShotMeter;
  // Taken once, so the tests below judge the state found on entry even though ShotReleased works
  // on the same meter.
  const eShotMeterState state = meter->m_eShotMeterState;
  if (state == SHOT_METER_STS_TRANSISTION) {
    KillWindup(this, "ball_shot_windup", false);
    EmitWindupAtCharacter(this, "ball_sts_windup");
  }
  if (m_eActionState == ACTION_RUNNING_WB_TURBO && m_pCurrentAnimController != nullptr) {
    // Between these two points of the turbo run the handling waits, so letting go of the button
    // there is noticed only once the window has passed.
    const f32 t = m_pCurrentAnimController->m_fTime;
    if (t > g_fTurboStartBallReleasedTime && t < g_fTurboEndBallReleasedTime) return;
  }
  const bool chip = IsAimHeld();
  if (state == SHOT_METER_ACTIVE || state == SHOT_METER_STS_ACTIVE || state == SHOT_METER_STS_TRANSISTION) {
    const bool letGo = !pad->IsPressed(PAD_SHOOT, true);
    // A charge that is turning into a super shot is fired as a regular shot in the shooter's own
    // half. With a net direction of 1, an x of -3 gives -3 and counts as the own half, as does
    // exactly 0 on the halfway line.
    const bool ownHalf = state == SHOT_METER_STS_TRANSISTION && m_v3Position.x * StsNetDirection(this) <= 0.0f;
    if (letGo || ownHalf) {
      mActionShotVars.bIsChipShot = chip;
      meter->ShotReleased(this);
      InitActionShot(chip);
    }
    return;
  }
  if (m_eActionState == ACTION_SHOT) return;
  // Only the two released states start anything here: the first a regular or chip shot, the second
  // the super shot.
  if (state == SHOT_METER_RELEASED) {
    meter->ShotReleased(this);
    InitActionShot(chip);
  } else if (state == SHOT_METER_STS_RELEASED) {
    InitActionShootToScore();
  }
}

// ---- starting -------------------------------------------------------------------------------

void cFielder::InitActionShootToScore() {
  // This has to come before anything is touched, so that a finished game gets no slow motion,
  // meter or camera from a late shot.
  if (g_pGame != nullptr && g_pGame->m_eGameState == GS_END_GAME) return;
  KillWindup(this, "ball_sts_windup", true);
  // A super shot replacing another ends it first, so that its camera and
  // effects go with it.
  const int previousAnim = m_eAnimID;
  // The fields below are reset only after this call. Clearing the camera pointer first would leave
  // CleanActionShootToScore nothing to remove and delete.
  CleanUpAction();
  ActionShootToScoreVars& v = mActionShootToScoreVars;
  v.isCaptainSts = m_ID == 0 || StsTeamOf(this) == TEAM_DERIVEV;
  v.isCurrentlyInvincible = false;
  v.isInUnbreakablePart = false;
  v.captainStsCamera = nullptr;
  m_eActionState = ACTION_SHOOT_TO_SCORE;

  // The wind-up clip that was playing decides which version follows, which is why its ID was read
  // before the new clip starts.
  StartActionAnim(previousAnim == ANIM_WINDUP_WB ? ANIM_SHOOT_TO_SCORE : ANIM_SHOOT_TO_SCORE_LEFT);

  // The clip turns the shooter to face the net by the face-net frame: the
  // turn it still needs beyond the wind-up's own.
  const u16 toNet = StsHeading(m_v3Position, StsNetLocation(this));
  // Stays zero if the earlier clip cannot be found, and the turn is then measured from the current
  // facing alone.
  u16 rootTurn = 0;
  if (m_pAnimInventory != nullptr && previousAnim >= 0 && previousAnim < m_pAnimInventory->m_nNumProperties) {
    cSAnim* previous = m_pAnimInventory->GetAnim(previousAnim);
    if (previous != nullptr) {
      const AnimProperties& row = m_pAnimInventory->m_pAnimProperties[previousAnim];
      const AnimRetarget* retarget =
          m_pAnimRetargetList != nullptr ? m_pAnimRetargetList->GetAnimRetargetWithSignature(*previous) : nullptr;
      // A temporary controller that is never put in the animation layer. Setting its times to 0
      // and 1 makes GetRootRot report the turn over the whole of the previous clip.
      cPN_SAnimController probe(previous, retarget, row.playMode, nullptr, 0, row.mirror != 0);
      probe.m_fPrevTime = 0.0f;
      probe.m_fTime = 1.0f;
      probe.GetRootRot(rootTurn);
    }
  }
  const f32 keys = StsClipKeys(m_pCurrentAnimController);
  // The subtraction wraps in 16 bits and the signed cast picks the shorter way round. From 0xF000
  // to 0x1000 it gives 0x2000, a small positive turn, instead of nearly a full circle backwards.
  m_nAnimTurnAdjust = static_cast<s16>(static_cast<u16>(toNet - static_cast<u16>(m_aActualFacingDirection + rootTurn)));
  m_eMovementState = MOVEMENT_FROM_ANIM;
  m_v3AnimMoveAdjust = tzVector3{};
  m_fAnimAdjustBeginTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  // The extra turn is spread from the clip's present time to this fraction. With 48 keys and frame
  // 12 it is finished at 0.25.
  m_fAnimAdjustEndTime = keys > 0.0f ? g_fShootToScoreFaceNetFrame / keys : 1.0f;
  m_bFromAnimBlended = false;

  Play3DSFX(Audio::CHARSFX_SUPER_KICK_WINDUP, PHYSOBJ, 100.0f);

  const GameTweaks* gt = StsGameTweaks();
  v.fShootToScoreActiveTime = 0.0f;
  // Negative means that no press has been recorded. Zero cannot serve, because a second press that
  // never came is recorded as 0.
  v.fFrameButtonDownTime1 = -1.0f;
  v.fFrameButtonDownTime2 = -1.0f;
  v.fGreenRegionWidth = gt != nullptr ? gt->fShootToScorePerfectDistanceTimeMin : 0.0f;
  v.fMeterFractionTime = 0.0f;
  v.bShootWasPressed = false;

  // The meter stands where the shooter will be at the first jump.
  const FielderTweaks* ft = StsTweaksOf(this);
  tzVector3 joint = {}, root = m_v3Position;
  u16 rootFacing = 0;
  // Looks ahead in the clip just started. If the look-ahead cannot be made, root still holds the
  // present position and the meter stands there.
  if (m_pCurrentAnimController != nullptr && keys > 0.0f && ft != nullptr)
    GetCurrentAnimFuture(-1, ft->fS2S1stJumpFrame / keys, joint, root, rootFacing);
  v.v3MeterPosition = StsVec(root.x, root.y, root.z + kFsMeterLift);
  ShootToScoreMeter& screen = ShootToScoreMeter::instance;
  screen.m_v3MeterPosition = v.v3MeterPosition;
  screen.m_v3OriginalMeterPosition = v.v3MeterPosition;
  screen.TurnOnMeter(ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE1);

  if (gt != nullptr) FixedUpdateClock::mTimeScale = SuperShotSlowMo(*gt, StsMouthDistance(this));
  Audio::FadeFilterToFullStrength();
  StsRaiseShotEvent(GE_SUPER_SHOT_START, this);
}

// ---- each update ------------------------------------------------------------------------------

void cFielder::ActionShootToScore(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  const f32 K = StsClipKeys(clip);
  const FielderTweaks* ft = StsTweaksOf(this);
  const GameTweaks* gt = StsGameTweaks();
  // Every time below is a frame divided by the key count or a tweak value, so without them only
  // the end of the clip is watched.
  if (clip == nullptr || K <= 0.0f || ft == nullptr || gt == nullptr) {
    // Nothing to time the shot by.
    IsActionAnimDone();
    return;
  }
  ActionShootToScoreVars& v = mActionShootToScoreVars;
  v.fShootToScoreActiveTime += dt;
  const bool captain = v.isCaptainSts != 0;
  // Frames become clip fractions here. With 120 keys, a jump at frame 24 and a strike starting at
  // frame 72, tJ is 0.2, tB is 0.6 and the peak tM is 0.4.
  const f32 tJ = ft->fS2S1stJumpFrame / K;
  const f32 tB = (captain ? ft->fCaptainS2SNisBeginFrame : ft->fS2SKickFrame) / K;
  // For a shot without the cut-scene tE equals tB, so the meter runs until the kick. A captain's
  // meter stops where the cut-scene begins and the ball is struck where it ends.
  const f32 tE = (captain ? ft->fCaptainS2SNisEndFrame : ft->fS2SKickFrame) / K;
  const f32 tM = tJ + 0.5f * std::fabs(tJ - tB);
  const f32 t = clip->m_fTime;
  ShootToScoreMeter& screen = ShootToScoreMeter::instance;

  // 1. The meter: rising to the midpoint, falling to the strike's start.
  if (t <= tB) {
    f32 value = SuperShotMeterValue(t, tJ, tM, tB);
    if (t >= tM) {
      // A player who has not pressed by the peak is given the bar's present value as the first
      // press, so the second press becomes available without one.
      if (v.fFrameButtonDownTime1 < 0.0f) v.fFrameButtonDownTime1 = value;
      if (value < STS_METER_FLOOR) {
        value = 0.0f;
        // The bar has run out unanswered. Recording 0 closes the input, and
        // DoCalcShootToScoreResult treats it as a plain save because it asks for a value above 0.
        if (v.fFrameButtonDownTime2 < 0.0f) v.fFrameButtonDownTime2 = 0.0f;
      } else {
        // Worked out again on the way down, so the speed follows a shooter whose clip carries him
        // nearer to or farther from the goal.
        FixedUpdateClock::mTimeScale = SuperShotSlowMo(*gt, StsMouthDistance(this));
      }
    }
    v.fMeterFractionTime = value;
  }
  const f32 value = v.fMeterFractionTime;

  // 2. The white bar.
  if (t <= tM)
    screen.SetWhiteBarPosition(value);
  else
    screen.SetWhiteBarPosition(v.fFrameButtonDownTime2 > 0.0f ? v.fFrameButtonDownTime2 : value);

  // 3. The presses.
  if (S2SShootWasPressed()) {
    cGlobalPad* pad = GetGlobalPad();
    const f32 p1 = gt->fShootToScorePerfectFirstButtonTime;
    const f32 p2 = gt->fShootToScorePerfectSecondButtonTime;
    // The first press counts only once the bar has climbed past the second target's level, so a
    // tap at the very start is ignored and not wasted.
    if (v.fFrameButtonDownTime1 < 0.0f && value > p2) {
      if (std::fabs(p1 - value) < gt->fShootToScorePerfectDistanceTimeMin) {
        // A close press is stored as the target itself and not as the measured value. The exact
        // comparison for the super outcome relies on this.
        v.fFrameButtonDownTime1 = p1;
        BeginRumbleAction(eRP_SHOT_CONTACT, pad);
      } else {
        v.fFrameButtonDownTime1 = value;
        BeginRumbleAction(eRP_SMALL_CONTACT, pad);
      }
    } else if (v.fFrameButtonDownTime2 < 0.0f && value < p1 && t >= tM) {
      // The width is a tolerance to either side. With a target of 0.3 and a width of 0.05, a press
      // at 0.27 is stored as 0.3, while one at 0.36 stays 0.36 and is judged by its error.
      if (std::fabs(p2 - value) < v.fGreenRegionWidth) {
        v.fFrameButtonDownTime2 = p2;
        BeginRumbleAction(eRP_SHOT_CONTACT, pad);
      } else {
        v.fFrameButtonDownTime2 = value;
        BeginRumbleAction(eRP_SMALL_CONTACT, pad);
      }
    }
  }

  // 4. The green window follows the first press and the distance.
  if (v.fFrameButtonDownTime1 > 0.0f) {
    // This comes after the presses, so a second press is judged by the width left from the
    // previous update.
    v.fGreenRegionWidth = SuperShotGreenWidth(*gt, v.fFrameButtonDownTime1, StsMouthDistance(this));
    screen.SetSavedWhiteBarPosition(v.fFrameButtonDownTime1);
    screen.mbShowSavedWhiteBar = true;
  }

  // 5. The second phase's window.
  if ((t > tM || v.fFrameButtonDownTime1 >= 0.0f) && screen.m_MeterType != ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE2) {
    screen.SetGreenBarPosition(gt->fShootToScorePerfectSecondButtonTime);
    // The stored width reaches to one side of the target, so the drawn bar needs twice that: a
    // tolerance of 0.05 is shown 0.1 wide.
    screen.SetGreenRegionWidth(2.0f * v.fGreenRegionWidth);
    screen.m_MeterType = ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE2;
  }

  // 6. The captain's cut-scene.
  if (captain) {
    // At this point the captain's shot moves to a fresh controller for ANIM_SHOOT_TO_SCORE,
    // whichever version it started with, so both wind-ups end in the same cut-scene clip.
    if (clip->TestTrigger(STS_CAPTAIN_CLIP_SWITCH_TIME) && m_pAnimInventory != nullptr && m_pAILayer != nullptr &&
        ANIM_SHOOT_TO_SCORE < m_pAnimInventory->m_nNumProperties) {
      cSAnim* anim = m_pAnimInventory->GetAnim(ANIM_SHOOT_TO_SCORE);
      if (anim != nullptr) {
        const AnimProperties& row = m_pAnimInventory->m_pAnimProperties[ANIM_SHOOT_TO_SCORE];
        const AnimRetarget* retarget =
            m_pAnimRetargetList != nullptr ? m_pAnimRetargetList->GetAnimRetargetWithSignature(*anim) : nullptr;
        cPN_SAnimController* fresh = new cPN_SAnimController(anim, retarget, row.playMode, nullptr, 0, row.mirror != 0);
        InsertAILayerNode(fresh, 0.0f);
        m_pCurrentAnimController = fresh;
        SetAnimID(ANIM_SHOOT_TO_SCORE);
        fresh->m_fPrevTime = 0.0f;
        fresh->m_fTime = STS_CAPTAIN_CLIP_SWITCH_TIME;
        // The triggers below must look at the controller that is now playing, so the local pointer
        // follows the switch.
        clip = fresh;
      }
    }
    // The null test allows one cut-scene camera at a time. From here until tE the shooter is
    // marked invincible and is the only character drawn.
    if (clip->TestTrigger(tB) && v.captainStsCamera == nullptr) {
      v.isCurrentlyInvincible = true;
      screen.m_bMeterVisible = false;
      if (g_pGame != nullptr) g_pGame->mbCaptainShotToScoreOn = true;
      StsSetBallCutSceneFlag(true);
      StsFullSpeed();
      cAnimCamera* camera = new cAnimCamera();
      v.captainStsCamera = camera;
      char name[64];
      StsTeamName(name, sizeof name, this, "_ShootToScoreCamera");
      // A team without its own camera animation uses the common one.
      camera->SelectCameraAnimation(cAnimCamera::CameraAnimationExists(name) ? name : "ShootToScoreCamera");
      camera->m_bCyclic = false;
      const f32 L = cField::mv3FieldPosition.x;
      // With a field half length of 30, a shooter at x 29 is moved back to 27. The player himself
      // is moved and not just the camera, so the two stay lined up.
      const f32 x = tzClamp(m_v3Position.x, kFsCameraEndWallMargin - L, L - kFsCameraEndWallMargin);
      const tzVector3 at = StsVec(x, m_v3Position.y, 0.0f);
      SetPosition(at);
      // The other half of the field uses the same camera animation mirrored. For a shooter at x
      // -20 the offset becomes 20, the mirror flips x back, and the facing is turned by half a
      // circle to match.
      if (x < 0.0f) {
        camera->m_OffsetPos = StsVec(-at.x, at.y, at.z);
        camera->m_Mirror = StsVec(-1.0f, 1.0f, 1.0f);
        camera->mFacingAngle = static_cast<u16>(m_aActualFacingDirection - 0x8000);
      } else {
        camera->m_OffsetPos = at;
        camera->mFacingAngle = m_aActualFacingDirection;
      }
      camera->m_bUseSimulationTime = true;
      cCameraManager::PushCamera(camera);
      DrawableCharacter::RenderOnlyOneCharacter(this);
      // The scale is put aside for the length of the cut-scene and given back to the clip at tE.
      v.preCaptainStsPlaybackSpeed = clip->m_fPlaybackSpeedScale;
      clip->m_fPlaybackSpeedScale = 1.0f;
    }
    if (v.captainStsCamera != nullptr) {
      Config& config = Config::Global();
      // These triggers lie inside the camera test, so the darkening, lighting and trail occur only
      // while the cut-scene is running.
      if (clip->TestFrameTrigger(config.Get<float>(kFsFadeBeginKey, kFsFadeBeginDefault)))
        WorldDarkening::Instance()->Fade(config.Get<float>(kFsFadeSpeedKey, kFsFadeSpeedDefault),
                                         config.Get<float>(kFsFadeAmountKey, kFsFadeAmountDefault));
      if (clip->TestFrameTrigger(config.Get<float>(kFsFadeEndKey, kFsFadeEndDefault)))
        WorldDarkening::Instance()->Fade(config.Get<float>(kFsFadeFromSpeedKey, kFsFadeFromSpeedDefault), 0.0f);
      if (clip->TestFrameTrigger(STS_EFFECT_FRAME)) {
        char group[64];
        StsTeamName(group, sizeof group, this, "_captain_sts_effect");
        if (fxGetGroup(group) != nullptr) EmitGeneric(this, group, nullptr);
        DrawableCharacter::sSTSLighting = true;
      }
      if (clip->TestFrameTrigger(STS_TRAIL_FRAME)) {
        // From the trail frame on, the shooter is also in the unbreakable part, which lasts until
        // the kick or the clean-up.
        v.isInUnbreakablePart = true;
        EmitBallShot(this, BALL_EFFECT_S2S_SHOT, nullptr, false);
        bShotNISCaptainS2S = true;
        DrawableCharacter::sSTSLighting = false;
        StsSetBallCutSceneFlag(false);
      }
      if (clip->TestTrigger(tE)) {
        cCharacter::m_ModelType = CharModel_Rigid;
        // The camera has to leave the manager's stack before it is deleted, and the pointer is
        // then cleared so that the clean-up does not free it again. The kick below tests the same
        // trigger, so normal view returns in the update in which the ball is struck.
        cCameraManager::PopCamera();
        delete v.captainStsCamera;
        v.captainStsCamera = nullptr;
        clip->m_fPlaybackSpeedScale = v.preCaptainStsPlaybackSpeed;
        DrawableCharacter::RenderAllCharacters();
      }
    }
  } else if (clip->TestTrigger(tE)) {
    // 7. The trail of a shot without the cut-scene.
    EmitBallShot(this, BALL_EFFECT_S2S_SHOT, nullptr, false);
  }

  // 8. The kick.
  if (clip->TestTrigger(tE)) {
    // The outcome must be stored before the shooting starts, because CalcShootToScoreShot reads it
    // from meS2SResult.
    DoCalcShootToScoreResult(gt->fShootToScorePerfectFirstButtonTime, gt->fShootToScorePerfectSecondButtonTime,
                             v.fFrameButtonDownTime1, v.fFrameButtonDownTime2, v.fGreenRegionWidth);
    // A shooter who has lost the ball on the way has nothing to strike.
    if (m_pBall != nullptr) DoRegularShooting();
    bShotNISCaptainS2S = false;
    StsFullSpeed();
    cCameraManager::FireCameraRumbleFilter(kFsKickShakeX, kFsKickShakeY);
    v.isCurrentlyInvincible = false;
    v.isInUnbreakablePart = false;
    if (g_pGame != nullptr) g_pGame->mbCaptainShotToScoreOn = false;
    screen.m_bMeterVisible = false;
    StsRaiseShotEvent(GE_SUPER_SHOT_RELEASE, this);
  }

  // 9. The end.
  if (clip->TestFrameTrigger(STS_END_FRAME)) {
    // The clean-up runs while the action is still the super shot; only then is a new action asked
    // for. The early return keeps IsActionAnimDone from running on an action that has already
    // ended.
    CleanUpAction();
    m_eActionState = ACTION_NEED_ACTION;
    return;
  }
  IsActionAnimDone();
}

bool cFielder::S2SShootWasPressed() {
  if (m_eActionState != ACTION_SHOOT_TO_SCORE) {
    STS_CHECK(false, "Something has changed, S2SShootWasPressed called from an unexpected action.");
    return false;
  }
  ActionShootToScoreVars& v = mActionShootToScoreVars;
  // Once a second press is recorded, even as the 0 of a bar that ran out, nothing more is
  // accepted.
  if (v.fFrameButtonDownTime2 >= 0.0f) {
    v.bShootWasPressed = false;
    return false;
  }
  bool pressed;
  if (cGlobalPad* pad = GetGlobalPad()) {
    pressed = pad->JustPressed(PAD_SHOOT, true) || pad->JustPressed(PAD_PASS, true);
  } else {
    // A player without a pad presses when the bar reaches his target, within the tolerance. A
    // first target of 0.9 fires from 0.891 on the way up. A second target of 0.3, kept as -0.3,
    // fires once the bar has fallen to 0.309.
    const f32 m = m_DesireCommonVars.fMisc;
    const f32 value = v.fMeterFractionTime;
    // The desire keeps its second target negated.
    pressed = v.fFrameButtonDownTime1 < 0.0f ? value >= m - gfCPUButtonPressTolerance
                                             : value <= -(m - gfCPUButtonPressTolerance);
  }
  v.bShootWasPressed = pressed;
  return pressed;
}

// ---- the outcome ------------------------------------------------------------------------------

void cFielder::DoCalcShootToScoreResult(float p1, float p2, float b1, float b2, float g) {
  const GameTweaks* gt = StsGameTweaks();
  const f32 Y = gt != nullptr ? gt->fShootToScoreYellowDistance : 0.05f;
  eShootToScoreResult r = S2S_SAVED;
  // Exact equality of floats is intended: ActionShootToScore stores the targets themselves for
  // presses that were close enough.
  if (b1 == p1 && b2 == p2) {
    r = S2S_SUPER_SHOT;
  } else if (b2 > 0.0f) {
    // With a target of 0.3, a yellow margin of 0.2 and a green width of 0.05, a press at 0.42 is
    // off by 0.12. That is yellow with a value of 0.07 / 0.15, about 0.47. A press at 0.6 is
    // outside the margin and stays a plain save. A second press stored as the target after an
    // imperfect first one scores.
    const f32 err = std::fabs(p2 - b2);
    if (err < Y) {
      if (err < kFsScoreError) {
        r = S2S_SCORE;
      } else {
        r = S2S_SAVED_YELLOW;
        // A window as wide as the yellow margin leaves nothing to measure:
        // the worst yellow.
        m_pShotMeter->m_fSTSValue = Y - g > 0.0f ? std::fabs(err - g) / (Y - g) : 1.0f;
      }
    }
  }
  // The tuning menu's choice replaces the played outcome. The forced yellow also sets its value to
  // 0, so CalcShootToScoreShot does not turn it into a plain save.
  switch (TweakSTSIndex) {
    case 1: r = S2S_SAVED; break;
    case 2:
      r = S2S_SAVED_YELLOW;
      m_pShotMeter->m_fSTSValue = 0.0f;
      break;
    case 3: r = S2S_SCORE; break;
    case 4: r = S2S_SUPER_SHOT; break;
    default: break;
  }
  meS2SResult = r;
}

// ---- the flight and the keeper's answer ---------------------------------------------------------

namespace {

// The wide fallback: the ball goes just outside a post of the keeper's own
// net and the keeper plays an ordinary save toward it.
void StsWideFallback(Goalie* K, const tzVector3& B, f32 dK, tzVector3& target, bool yellow) {
  const cNet* own = K->m_pTeam != nullptr ? K->m_pTeam->m_pNet : nullptr;
  if (own != nullptr) target.x = own->m_v3NetLocation.x;
  const f32 post = 0.5f * cNet::m_fNetWidth + kFsWidePostOutside;
  // Keeps the side the ball was already heading for; a target exactly in the middle goes to the
  // negative side.
  target.y = target.y > 0.0f ? post : -post;
  const f32 run = tzVecGroundDistance(B, target);
  // Finds the point on the ball's line that is as far along as the keeper. With a run of 10 and
  // the keeper 8 away, it lies at 0.8 of the way, and a run of zero leaves it at the ball.
  const f32 k = run > 0.0f ? dK / run : 0.0f;
  K->mv3TargetPosition = StsVec(B.x + (target.x - B.x) * k, B.y + (target.y - B.y) * k, B.z + (target.z - B.z) * k);
  // The desired facing has to be set first, because the contact point below is expressed in that
  // facing.
  K->SetDesiredSaveFacing(B);
  K->muSaveType = kFsSaveTypesNoCatch;
  K->mpLooseBallInfo = nullptr;
  const tzVector3& I = K->mv3TargetPosition;
  const tzVector3 local = StsToLocal(StsVec(I.x - K->m_v3Position.x, I.y - K->m_v3Position.y, 0.0f),
                                     K->m_aDesiredFacingDirection);
  K->mv3LocalContactPosition = StsVec(local.x, local.y, I.z);
  K->mpSaveData = GoalieSave::FindBestSave(K->mBlendInfo, K->mv3LocalContactPosition,
                                           yellow ? kFsWideYellowSaveTime : kFsWideSaveTime, true, kFsSaveTypesNoCatch,
                                           false);
  // The miss flag is cleared only when the search has found a save to play.
  if (K->mpSaveData != nullptr) K->mbPlayMiss = false;
  if (!yellow) STS_CHECK(K->mpSaveData != nullptr, "pGoalie->GetSaveData() != NULL");
}

}  // namespace

void cFielder::CalcShootToScoreShot(tzVector3& velocity, tzVector3& target) {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  // May be null. The ball is still launched in that case, and the function leaves before the
  // keeper's part.
  Goalie* K = StsOpposingKeeper(this);

  f32 speed = 0.0f;
  DoFindBestShotTarget(target, speed, true);

  // The generators are static, so their state carries over from shot to shot and is shared by all
  // shooters.
  static FilteredRandomReal randgenSTS;
  static FilteredRandomReal randgenSwat;
  static FilteredRandomRange randgenSwats;
  eShootToScoreResult r = meS2SResult;
  f32 f = 1.0f;
  if (r == S2S_SAVED_YELLOW) {
    f = m_pShotMeter->m_fSTSValue;
    // The worse the yellow, the likelier it becomes a plain save: a value of 0.47 does so when the
    // random number is below about 0.49. Only the local copy changes, so meS2SResult keeps the
    // yellow. The same value later lowers the swat chance, from 50 to about 23 percent.
    if (kFsYellowSaveScale * randgenSTS.genrand() < f) r = S2S_SAVED;
  }

  const tzVector3 B = ball->m_v3Position;
  const f32 flightSpeed = speed * g_fS2SMultiplier;
  // Time per unit of distance. A speed of 20 times 1.5 is 30, so 15 units take 0.5, or 0.6 for a
  // plain save. A speed of zero gives a time of zero here instead of a division by zero.
  const f32 q = flightSpeed > 0.0f ? (r == S2S_SAVED ? kFsSavedFlightSlower : 1.0f) / flightSpeed : 0.0f;
  const f32 T0 = tzVecGroundDistance(B, target) * q;
  velocity = ball->SolveLaunchVelocity(target, T0);
  const f32 dK = K != nullptr ? tzVecGroundDistance(B, K->m_v3Position) : 0.0f;

  if (m_pBall != nullptr) ReleaseBall();
  // The ball is launched on this first solution so that the crossing can be predicted from its
  // real motion. The branches below may solve the velocity again and hand it back through the
  // reference; they do not launch the ball a second time.
  ball->LaunchKick(velocity, SPINTYPE_NONE);
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  ball->mbCanDamage = false;
  ball->mpDamageTarget = nullptr;
  ball->mbIsChipShot = false;
  // Earlier predictions belong to the motion before the kick. They must be dropped before the
  // crossing time is asked for.
  FakeBallWorld::InvalidateBallCache();
  if (K == nullptr) return;

  // Where the flight crosses the plane just in front of the keeper.
  K->SetDesiredSaveFacing(B);
  const u16 a = K->m_aDesiredFacingDirection;
  const f32 ca = tzCos(a), sa = tzSin(a);
  // The normal is the keeper's desired facing and the last component is the plane's distance along
  // it. A keeper at x 28 facing negative x gives -27.8, which is the plane x = 27.8, just in front
  // of him.
  const tzVector4 plane = {{{ca, sa, 0.0f, kFsSavePlaneAhead + K->m_v3Position.x * ca + K->m_v3Position.y * sa}}};
  FakeBallWorld::SetDebugGoalInfo(K->m_v3Position, plane, 0.0f);
  tzVector3 V = {};
  f32 Tp = FakeBallWorld::GetPredictedPlaneIntersectTime(plane, K->mv3TargetPosition, V);
  // A crossing beyond the end of the field is treated like none at all. The -1 then fails the
  // minimum times in the branches below.
  if (std::fabs(K->mv3TargetPosition.x) > cField::mv3FieldPosition.x) {
    Tp = -1.0f;
    STS_TRACE("Save point outside bounds\n");
  } else if (Tp > 0.0f) {
    STS_TRACE("time to plane: %f\n", static_cast<double>(Tp));
    const tzVector3& P = K->mv3TargetPosition;
    const tzVector3 local =
        StsToLocal(StsVec(P.x - K->m_v3Position.x, P.y - K->m_v3Position.y, 0.0f), K->m_aActualFacingDirection);
    K->mv3LocalContactPosition = StsVec(local.x, local.y, P.z);
    K->mv3LocalContactVelocity = StsToLocal(V, K->m_aActualFacingDirection);
  } else {
    STS_TRACE("No plane intercept found - ignore\n");
  }
  // A copy is needed because StsWideFallback overwrites the keeper's target position.
  const tzVector3 I = K->mv3TargetPosition;

  switch (r) {
    case S2S_SCORE: {
      // The keeper is given a save that he will miss. Velocity and target stay as first solved, so
      // the ball flies to the target chosen by DoFindBestShotTarget.
      K->mbShouldMiss = true;
      K->CalcSaveParameters(std::fmax(kFsScoreMinTime, Tp + kFsScoreMissDelay), kFsSaveTypesNoCatch, false, true);
      STS_CHECK(K->mpSaveData != nullptr, "pGoalie->GetSaveData() != NULL");
      return;
    }
    case S2S_SUPER_SHOT: {
      tzVector3 spot = m_v3Position;
      const cNet* own = K->m_pTeam != nullptr ? K->m_pTeam->m_pNet : nullptr;
      if (std::fabs(K->m_v3Position.y) > 0.5f * cNet::m_fNetWidth - kFsBlastPostInset && own != nullptr)
        spot.x = own->m_v3NetLocation.x;
      const bool found = K->FindSTSMissData(spot);
      STS_CHECK(K->mpSaveData != nullptr, "pGoalie->GetSaveData() != NULL");
      f32 time = T0;
      if (K->mpSaveData != nullptr) {
        const tzVector3 S = StsRecordPoint(K, K->mpSaveData->mv3SavePos, K->m_aActualFacingDirection);
        // The ball is sent through the record's point if the search succeeded, or if the crossing
        // is late enough and within 3 units of that point. Otherwise bending the flight to it
        // would show.
        if (found || (Tp >= kFsBlastMinTime && tzVecDistanceSq(I, S) <= kFsBlastReachSq)) {
          target = S;
          time = std::fmax(kFsBlastMinTime, Tp);
        } else {
          // The keeper gets a spin clip chosen by the side on which the ball passes him, while the
          // ball keeps its first target and flight time.
          K->FindSTSSpinData(K->mv3LocalContactPosition.y > 0.0f);
        }
      }
      velocity = ball->SolveLaunchVelocity(target, time);
      return;
    }
    case S2S_SAVED_YELLOW: {
      K->FindSTSStunData();
      STS_CHECK(K->mpSaveData != nullptr, "pGoalie->GetSaveData() != NULL");
      f32 time = Tp;
      if (K->mpSaveData != nullptr)
        target = StsRecordPoint(K, K->mpSaveData->mv3SavePos, K->m_aActualFacingDirection);
      // A crossing that is too soon, or more than 2 units from the stun's contact point, cannot be
      // joined to the clip, so the ball is sent wide for the original flight time instead.
      if (K->mpSaveData == nullptr || Tp < kFsStunMinTime || tzVecDistanceSq(I, target) > kFsStunReachSq) {
        StsWideFallback(K, B, dK, target, true);
        time = T0;
      }
      velocity = ball->SolveLaunchVelocity(target, time);
      return;
    }
    case S2S_SAVED:
    default: break;
  }

  f32 time = T0;
  if (dK > gfMinSwatDistance && 100.0f * randgenSwat.genrand() < static_cast<f32>(gnSwatProbability) * f) {
    // The keeper swats the ball and throws it back.
    int side;
    // Near the halfway line either swat record may be drawn. Elsewhere the signs decide: a ball at
    // (10, 3) takes record 1 and one at (10, -3) takes record 0.
    if (std::fabs(B.x) <= gfMinSwatEndZoneDist)
      side = -1;
    else
      side = B.y * B.x >= 0.0f ? 1 : 0;
    const LooseBallInfo& record = LooseBallAnims::mSwatSTSInfo[side < 0 ? randgenSwats.genrand(2) : side];
    // The swat record and the save data are alternatives: each branch sets one and clears the
    // other.
    K->mpLooseBallInfo = &record;
    K->mpSaveData = nullptr;
    target = StsRecordPoint(K, record.mv3PickupPos, K->m_aActualFacingDirection);
    // The lift grows with the keeper's distance. At 13 it is 7 / 14 of 0.8, or 0.4 above the
    // record's height; at 20 and beyond it is the full 0.8.
    target.z = record.mv3PickupPos.z +
               (tzClamp(dK, kFsSwatLiftNear, kFsSwatLiftFar) - kFsSwatLiftNear) / (kFsSwatLiftFar - kFsSwatLiftNear) *
                   kFsSwatLiftMax;
    // The ball may not arrive before the clip reaches its pickup. A pickup at 0.4 of a clip
    // lasting 1.5 needs at least 0.6, even if the crossing comes sooner.
    time = std::fmax(record.mfPickupTime * record.mfAnimDuration, Tp);
    // Damage was switched off at the launch and is switched on again only for a ball that the
    // keeper swats.
    ball->mbCanDamage = true;
  } else {
    const u32 types = tzRandomf(1.0f, &tzDefaultSeed) >= kFsNoCatchChance ? kFsSaveTypesNoCatch : kFsSaveTypesAll;
    K->SetDesiredSaveFacing(B);
    K->muSaveType = types;
    K->mpLooseBallInfo = nullptr;
    const tzVector3 local = StsToLocal(StsVec(I.x - K->m_v3Position.x, I.y - K->m_v3Position.y, 0.0f),
                                       K->m_aDesiredFacingDirection);
    K->mv3LocalContactPosition = StsVec(local.x, local.y, I.z);
    K->mpSaveData = nullptr;
    // A missing crossing of -1 fails this test, so no search is made and the wide fallback takes
    // over.
    if (Tp + kFsSaveLateTime > 0.0f) {
      const u32 mask = gbNoCatches ? (types & GOALIESAVE_ANY_NO_CATCH) : types;
      K->mpSaveData =
          GoalieSave::FindBestSave(K->mBlendInfo, K->mv3LocalContactPosition, Tp + kFsSaveLateTime, true, mask, false);
      if (K->mpSaveData != nullptr)
        K->mbPlayMiss = false;
      else
        STS_TRACE("No valid save was found\n");
    }
    if (K->mpSaveData != nullptr) {
      // FindBestSave works through mBlendInfo, so the contact point comes from its blended
      // position and not from the single record. It is turned by the desired facing, the one used
      // for the search.
      const tzVector3 S = StsRecordPoint(K, K->mBlendInfo.mv3BlendedSavePos, K->m_aDesiredFacingDirection);
      if (tzVecDistanceSq(S, I) <= kFsSaveReachSq) {
        target = S;
        time = Tp + kFsSaveLateTime;
      } else {
        // A save that ends more than 1 unit from the crossing is dropped, and clearing it leads
        // into the wide fallback below.
        K->mpSaveData = nullptr;
      }
    }
    if (K->mpSaveData == nullptr) {
      StsWideFallback(K, B, dK, target, false);
      time = T0;
    }
  }
  // Both the swat and the ordinary save end here, with the flight solved again so that the ball
  // reaches the chosen point at the chosen time.
  velocity = ball->SolveLaunchVelocity(target, time);
}

// ---- leaving ------------------------------------------------------------------------------------

void cFielder::CleanActionShootToScore() {
  // The action can be left at any moment, so everything it may have switched on is undone here,
  // whether or not the kick has already done so. Repeating these resets does no harm.
  StsFullSpeed();
  GameEvents::Raise(GE_SUPER_SHOT_END);
  ActionShootToScoreVars& v = mActionShootToScoreVars;
  v.isCurrentlyInvincible = false;
  v.isInUnbreakablePart = false;
  WorldDarkening::Instance()->Fade(kFsCleanFadeRate, 0.0f);
  ShootToScoreMeter::instance.m_bMeterVisible = false;
  DrawableCharacter::RenderAllCharacters();
  DrawableCharacter::sSTSLighting = false;
  if (g_pGame != nullptr) g_pGame->mbCaptainShotToScoreOn = false;
  StsSetBallCutSceneFlag(false);
  bShotNISCaptainS2S = false;

  // Only the team effect goes: without its group the call would take every
  // effect of the shooter with it.
  char group[64];
  StsTeamName(group, sizeof group, this, "_captain_sts_effect");
  if (const EffectsGroup* effects = fxGetGroup(group)) {
    // An index of 10 or more is replaced by the all-ones value before the call.
    const u32 index = GetEffectsIndex();
    EmissionManager::Destroy(index < 10 ? index : static_cast<u32>(-1), effects);
  }

  if (v.captainStsCamera != nullptr) {
    // Takes out this particular camera, where the normal end pops the top one. The pointer is null
    // if the cut-scene has already ended, so the camera is deleted only once.
    cCameraManager::Remove(*v.captainStsCamera);
    delete v.captainStsCamera;
    v.captainStsCamera = nullptr;
  }
}
