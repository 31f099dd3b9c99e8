// The field player's attacking desires: cut and break, run to the net, the
// wind-ups of a shot and a pass, the shot and the pass themselves, using the
// team's power-up and the first-time strike of an incoming ball (the
// one-timer).  Each has its start and its per-update step; the desire
// machine (fielderdesire.cpp) starts, times and leaves them.
#include <cmath>

#include "engine/global/src/math/vector.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/spacesearch.h"
#include "global/src/ai/team.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Radius of the cut-and-break position search, used by InitDesireCutAndBreak.
f32 g_fGetOpenSearchRadius = 4.0f;
f32 g_fRunToNetSearchRadius = 4.0f;
f32 g_fRunToNetRunDistance = 4.0f;
// A cosine: turbo is weighed only when the fielder already moves within about 26 degrees of the
// chosen run (acos 0.9).
f32 g_fRunToNetFacingDirectionThreshold = 0.9f;
f32 g_fRunToNetOpenPathDistanceForTurbo = 8.0f;
f32 g_fRunToNetTurboThreshold = 0.7f;
f32 g_fRunToNetAbortMinDistanceThreshold = 1.5f;
f32 g_fRunToNetAbortNearToGoalieThreshold = 0.5f;
f32 g_fRunToNetAbortPressuredThreshold = 0.8f;
f32 g_fRunToNetAbortAttackedThreshold = 0.8f;
// Slack added to the two meter times in StartWindupShotMeter. DesireWindupShot forces the release
// at 0.1 s left, so with 0.2 of slack about 0.1 s passes after the full meter time before that
// happens.
f32 g_fWindupShotShotMeterTolerance = 0.2f;
f32 g_fWindupShotShootThreshold = 0.7f;
f32 g_fWindupShotS2SThreshold = 0.8f;
f32 g_fWindupShotS2SNearToGoalieThreshold = 0.65f;
f32 g_fWindupPassMaxTime = 2.0f;
f32 g_fWindupPassThreshold = 0.6f;
f32 g_fWindupOpenLaneSearchRadius = 4.0f;
// Scale of the mistimed press: the time moves by 0.3 * (draw - 1.75), so a draw of 1.75 would hit
// the perfect time exactly.
f32 g_fShootToScoreMaxError = 0.3f;
// A cosine of about 11.5 degrees: how far the ball's course may turn from the agreed meeting point
// before a waiting one-timer is given up.
f32 g_fOneTimerNecessaryDotProduct = 0.98f;
bool g_bDebugCutAndBreakSpaceSearch = false;
bool g_bDebugRunToNetSpaceSearch = false;
bool g_bDebugWindupSpaceSearch = false;

namespace {

// A wind-up waiting for the ball to come back lasts about this long.
constexpr f32 kWaitForBallSeconds = 1000000.0f;
// The shot desire lives until its action takes over.
constexpr f32 kShootToScoreSeconds = 100000000.0f;
// The centre of the computer's timing error draw.
constexpr f32 kShootToScoreErrorCentre = 1.75f;
// A wind-up shot with less than this left lets go.
constexpr f32 kWindupShotLastMoment = 0.1f;
// A wind-up pass is let go once the carrier has slowed to this.
constexpr f32 kWindupPassSlowSpeed = 2.0f;
// The wind-up pass lasts its longest wind-up and this much more.
constexpr f32 kWindupPassExtraTime = 0.2f;
// The confidence of a one-timer and how long it may last.
constexpr f32 kOneTimerConfidence = 0.5f;
constexpr f32 kOneTimerSeconds = 3.0f;
// A late one-timer's clip may play at most this much faster.
constexpr f32 kOneTimerMaxRate = 1.5f;
// Radius factors of the steering of each desire.
constexpr f32 kCutAndBreakSteer = 0.5f;
constexpr f32 kRunToNetSteer = 0.9f;
constexpr f32 kWindupPassSteer = 1.0f;
// Cut and break has arrived within this of its point.
constexpr f32 kCutAndBreakArrived = 0.5f;
// Half a turn, the wind-up pass's search cone.
constexpr u16 kWindupPassCone = 0x8000;

f32 AttackMax(f32 a, f32 b) { return a > b ? a : b; }
// Headings are u16 with 0x10000 as a full turn, so the callers may subtract them and let the
// result wrap.
u16 AttackHeading(const tzVector3& from, const tzVector3& to) {
  return tzRadiansToAngle(tzATan2f(to.y - from.y, to.x - from.x));
}
// The unit ground-plane vector (none for a zero one).
tzVector3 AttackUnitXY(f32 x, f32 y) {
  const f32 len = std::sqrt(x * x + y * y);
  // The negated test also catches a NaN length, so nothing is divided by zero or NaN and the
  // result is the zero vector.
  if (!(len > 0.0f)) return tzVector3{};
  return tzVector3{{{x / len, y / len, 0.0f}}};
}
bool AttackTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

const FielderTweaks* AttackTweaks(const cFielder* f) { return static_cast<const FielderTweaks*>(f->m_pTweaks); }
// The mask keeps the side within 0 and 1.
const SkillTweaks& AttackSkills(const cFielder* f) { return SkillTweaks::GetSkillTweaks(f->GetSide() & 1); }

void AttackAvoid(cFielder* f, s32 eThings) {
  if (f->m_pAvoidance != nullptr) f->m_pAvoidance->m_ThingsToAvoid = eThings;
}

// The desire's time runs out now (the machine chooses again).
void AttackEnd(cFielder* f) { f->m_tDesireDuration.m_uPackedTime = 0; }
// Holds back the ordinary endings of cut and break and the run to the net, so a desire whose goal
// is met at once still lasts its minimum age instead of being swapped on the next update.
bool AttackOlderThanMinimum(const cFielder* f) { return f->m_DesireCommonVars.tAge.GetSeconds() > g_fDesireMinAge; }

// The queued desire is cleared when it is the one that failed to start.
void AttackClearQueued(cFielder* f, eFielderDesireState eDesire) {
  if (f->m_sQueuedDesireParams.eDesireType == eDesire) f->m_sQueuedDesireParams = sDesireParams();
}

// A new search replaces the fielder's previous one.
void AttackSetSearch(cFielder* f, SpaceSearch* pSearch) {
  // The fielder owns its search, so the old one is freed here. Deleting null does nothing, which
  // covers the first search. The callers go on using their own typed pointer to the new one.
  delete f->m_pSpaceSearch;
  f->m_pSpaceSearch = pSearch;
}

const cNet* AttackOtherNet(const cFielder* f) { return f->m_pTeam != nullptr ? f->m_pTeam->GetOtherNet() : nullptr; }
tzVector3 AttackOtherNetLocation(const cFielder* f) {
  const cNet* net = AttackOtherNet(f);
  if (net != nullptr) return net->m_v3NetLocation;
  // Without a net the middle of the goal line stands in: side 0 attacks towards positive x, the
  // other side towards negative x.
  return tzVector3{{{f->GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X, 0.0f, 0.0f}}};
}
Goalie* AttackTheirGoalie(const cFielder* f) {
  const cTeam* other = f->m_pTeam != nullptr ? f->m_pTeam->GetOtherTeam() : nullptr;
  cPlayer* keeper = other != nullptr ? other->GetGoalie() : nullptr;
  // The type is checked before the cast; a keeper of another type counts as no goalie, and the
  // questions then answer without one.
  return keeper != nullptr && keeper->IsGoalieType() ? static_cast<Goalie*>(keeper) : nullptr;
}

// A graded question about the fielder, recorded for the decision views.
f32 AttackAsk(cFielder* f, const char* label, f32 answer) {
  // With the debugger off the answer goes straight back and no node is built.
  if (!cFuzzyDebugger::IsOn()) return answer;
  return cFuzzyDebugger::CreateQuestionLeafNode(label, answer, FuzzyVariant(f), fvNotSet);
}
// The distance ramp of the questions: 1 when both ends are one, else the
// share of the way from no confidence to full confidence.
f32 AttackRamp(f32 d, const tzVector2& pair) {
  // pair.x is the distance of no confidence and pair.y that of full confidence. Either may be the
  // larger, so one ramp serves both near and far: with (10, 4) a distance of 7 gives (7 - 10) / (4
  // - 10) = 0.5. Equal ends return first, as they would divide by zero.
  if (pair.x == pair.y) return 1.0f;
  return tzClamp01((d - pair.x) / (pair.y - pair.x));
}
f32 AskNearToTheirGoalie(cFielder* f) {
  const Goalie* g = AttackTheirGoalie(f);
  // Without a goalie the answer is 0, so a missing keeper cannot trigger a shot or end a run.
  const f32 answer = g != nullptr ? AttackRamp(tzVecGroundDistance(f->m_v3Position, g->m_v3Position), g_vNearGoalieConfidenceDistance)
                                  : 0.0f;
  return AttackAsk(f, "AmI NearToTheirGoalie", answer);
}
f32 AskFarToTheirGoalie(cFielder* f) {
  const Goalie* g = AttackTheirGoalie(f);
  // Here 0 matters too: DesireRunToNet's start caps its turbo confidence with this answer, so
  // without a goalie turbo is not forced while the threshold is above 0.
  const f32 answer = g != nullptr ? AttackRamp(tzVecGroundDistance(f->m_v3Position, g->m_v3Position), g_vFarGoalieConfidenceDistance)
                                  : 0.0f;
  return AttackAsk(f, "AmI FarToTheirGoalie", answer);
}
f32 AskOtherGoalieStunned(cFielder* f) {
  const Goalie* g = AttackTheirGoalie(f);
  return AttackAsk(f, "IsOtherGoalie Stunned",
                   g != nullptr && g->mGoalieActionState == GOALIEACTION_STS_RECOVER ? 1.0f : 0.0f);
}
f32 AskLikelyToScore(cFielder* f) {
  const Goalie* g = AttackTheirGoalie(f);
  // With no goalie to measure against, the net's own location is passed as the keeper's position.
  const tzVector3 keeper = g != nullptr ? g->m_v3Position : AttackOtherNetLocation(f);
  // A chip flagged in either set of shot variables counts, the ordinary shot's or the loose-ball
  // shot's.
  const bool chip = f->mActionShotVars.bIsChipShot != 0 || f->mActionLooseBallShotVars.bIsChipShot != 0;
  return AttackAsk(f, "AmI LikelyToScore", LikelyToScoreFromPosition(f->m_v3Position, keeper, AttackOtherNet(f), chip));
}
f32 AskAttacked(cFielder* f) { return AttackAsk(f, "AmI Attacked", Attacked(f)); }
f32 AskPressured(cFielder* f) { return AttackAsk(f, "AmI Pressured", Pressured(f)); }
f32 AskOpen(cFielder* f) { return AttackAsk(f, "AmI Open", Open(f)); }
f32 AskOnBreakaway(cFielder* f) { return AttackAsk(f, "AmI OnBreakaway", OnBreakaway(f)); }

// The wind-up shot's super-shot roll and the shot's press-time draws: one
// generator each, made on first use.
FilteredRandomChance& WindupShotS2SChance() {
  // One generator is shared by all fielders and keeps its state between calls, so one fielder's
  // roll moves the sequence on for the next.
  static FilteredRandomChance s_Chance;
  return s_Chance;
}
FilteredRandomReal& ShootRandom() {
  static FilteredRandomReal s_Random;
  return s_Random;
}

// The clip's key count (0 without the class's clip).
f32 AttackClipKeys(const cFielder* f, int nAnim) {
  // The index is checked against the inventory before the lookup. A result of 0 means no usable
  // clip; both one-timer starts refuse it, which also keeps them from dividing by zero.
  if (f->m_pAnimInventory == nullptr || nAnim < 0 || nAnim >= f->m_pAnimInventory->m_nNumProperties) return 0.0f;
  const cSAnim* clip = f->m_pAnimInventory->GetAnim(nAnim);
  return clip != nullptr ? static_cast<f32>(clip->GetNumKeys()) : 0.0f;
}

// The one-timer's time from the clip's start to the contact.
f32 OneTimerLead(const cFielder* f) {
  const DesireOneTimerVars& v = f->m_DesireOneTimerVars;
  // The contact is stored as a share of the clip, so it is turned back into keys and then seconds.
  // For example, a share of 0.4 in a 30-key clip is key 12, which at 30 keys a second would be 0.4
  // s.
  return v.fOneTimerAnimTime * AttackClipKeys(f, v.nOneTimerAnim) / FIELDER_KEYS_PER_SECOND;
}

// The fielder turns on the spot to the one-timer's facing.
void OneTimerTurn(cFielder* f) {
  const u16 facing = f->m_DesireOneTimerVars.aDesiredFacingDirection;
  // The old facing is kept as the previous one before it is overwritten, and the physics character
  // is given the same new facing so the two agree.
  f->m_aPrevFacingDirection = f->m_aActualFacingDirection;
  f->m_aActualFacingDirection = facing;
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->SetFacingDirection(facing);
}

void OneTimerPlaybackRate(cFielder* f, f32 fRate) {
  if (f->m_pCurrentAnimController != nullptr) f->m_pCurrentAnimController->m_fPlaybackSpeedScale = fRate;
}

// The clip of a late start plays L / (L + late) times faster, which must be
// a forward rate of at most 1.5; false when it cannot.
bool OneTimerLateRate(f32 fLead, f32 fDesiredTime, f32& fRate) {
  // fDesiredTime is zero or negative when late, so this is the time left until the contact. A lead
  // of 0.6 s started 0.15 s late leaves 0.45 s and a rate of 1.33, which is allowed; 0.3 s late
  // would need 2.0 and is refused. The limit of 1.5 is reached when a third of the lead is lost.
  const f32 left = fLead + fDesiredTime;
  if (!(left > 0.0f)) return false;
  fRate = fLead / left;
  return fRate <= kOneTimerMaxRate;
}

// The steps both one-timer starts end with.
void OneTimerStarted(cFielder* f, f32 fBallTime) {
  // The desire and the pickup ban get the same time, and the ball's collision with the body is
  // switched off, so that the ball is not gathered before the clip strikes it. Both starts call
  // this after SetDesire.
  f->m_tDesireDuration.SetSeconds(kOneTimerSeconds);
  if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->m_CanCollideWithBall = 0;
  f->m_tNoPickupTimer.SetSeconds(kOneTimerSeconds);
  if (g_pBall != nullptr) g_pBall->SetPassTargetTimer(fBallTime);
  AttackAvoid(f, AVOID_NOTHING);
}

// The row of the table whose range holds the angle: the last one that does
// (a boundary angle takes the later row); min above max wraps through 0.
const LooseBallContactAnimInfo* OneTimerRow(const LooseBallContactAnimInfo* rows, u16 angle) {
  // Exactly four rows are read, so each table must hold at least four. Row 0 is the answer when no
  // range holds the angle.
  const LooseBallContactAnimInfo* found = &rows[0];
  for (int i = 0; i < 4; ++i) {
    const LooseBallContactAnimInfo& r = rows[i];
    // A wrapped range needs either end, not both: from 0xE000 to 0x2000 the angle 0xF000 passes by
    // the minimum and 0x1000 by the maximum.
    const bool holds = r.aIncomingAngleMin <= r.aIncomingAngleMax
                           ? angle >= r.aIncomingAngleMin && angle <= r.aIncomingAngleMax
                           : angle >= r.aIncomingAngleMin || angle <= r.aIncomingAngleMax;
    if (holds) found = &r;
  }
  return found;
}

void AttackFailCheck(const char* text) {
#if !TZ_RELEASE
  // Release builds drop this check, so a caller must still leave its own state sensible after
  // calling it.
  tzAssertFail(text, __FILE__, __LINE__, true);
#else
  (void)text;
#endif
}

}  // namespace

// Gives code outside this file the same row choice as the one-timer starts, whose helper is local
// to it.
const LooseBallContactAnimInfo* OneTimerContactRow(const LooseBallContactAnimInfo* rows, u16 angle) {
  return OneTimerRow(rows, angle);
}

// ---- the ball-away window --------------------------------------------------------------------

bool cFielder::IsInBallAwayWindow() const {
  // Only the turbo run with the ball has such a window. It is an open interval of the clip's time,
  // during which the ball is off the feet; the wind-ups, the shot and the pass all wait for it to
  // pass before they act.
  if (m_eActionState != ACTION_RUNNING_WB_TURBO) return false;
  const f32 t = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  return t > g_fTurboStartBallReleasedTime && t < g_fTurboEndBallReleasedTime;
}

// ---- cut and break -------------------------------------------------------------------------

bool cFielder::InitDesireCutAndBreak() {
  // Getting open is for a fielder without the ball. The queued request is cleared as well, so it
  // is not left behind after the failed start.
  if (m_pBall != nullptr) {
    AttackClearQueued(this, FIELDERDESIRE_CUT_AND_BREAK);
    return false;
  }
  SSearchCutAndBreak* search = new SSearchCutAndBreak(this);
  AttackSetSearch(this, search);
  // The direction comes from the fielder's own net, and must be set before the search runs.
  if (m_pTeam != nullptr && m_pTeam->m_pNet != nullptr) search->m_fNetDirection = m_pTeam->m_pNet->m_fDirection;
  search->m_iSSearchRadiusResolution = g_iSSearchRadiusResolution;
  search->m_iSSearchAngleResolution = g_iSSearchAngleResolution;
  search->m_bDebugOn = g_bDebugCutAndBreakSpaceSearch;
  // The best point is written straight into v3DesiredPosition, which DesireCutAndBreak steers to
  // on each update; the search is not run again there.
  search->FindBestPosition(m_DesireCommonVars.v3DesiredPosition, m_v3Position, DIR_NONE, nullptr,
                           g_fGetOpenSearchRadius, 0);
  AttackAvoid(this, AVOID_EVERYTHING);
  return true;
}

// Steers to the point found at the start. Arriving, or becoming the team's first interceptor, ends
// it once it is old enough; otherwise gaining the ball ends it at once.
void cFielder::DesireCutAndBreak(float fDeltaT) {
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, m_DesireCommonVars.v3DesiredPosition, TR_FAR_DISTANCE,
                                        kCutAndBreakSteer, kCutAndBreakSteer);
  // The distance is a cached value that may hold a marker instead of a number, so it is worked out
  // here before it is compared.
  if (m_fDistanceToDesiredPosition == FIELDER_DISTANCE_NOT_COMPUTED)
    m_fDistanceToDesiredPosition = tzVecGroundDistance(m_v3DesiredPosition, m_v3Position);
  const bool firstInterceptor = m_pTeam != nullptr && m_pTeam->m_pBallInterceptOrderedFielders[0] == this;
  if (m_fDistanceToDesiredPosition < kCutAndBreakArrived || firstInterceptor) {
    if (AttackOlderThanMinimum(this)) AttackEnd(this);
  } else if (m_pBall != nullptr) {
    AttackEnd(this);
  }
}

// ---- run to the net -------------------------------------------------------------------------

bool cFielder::InitDesireRunToNet() {
  if (m_pBall == nullptr) {
    AttackClearQueued(this, FIELDERDESIRE_RUN_TO_NET);
    return false;
  }
  SSearchRunToNet* search = new SSearchRunToNet(this);
  AttackSetSearch(this, search);
  search->m_bDebugOn = g_bDebugRunToNetSpaceSearch;
  // Seeded with the fielder's own position, so a search that leaves it alone gives a zero
  // direction, not a stray one.
  tzVector3 best = m_v3Position;
  search->FindBestPosition(best, m_v3Position, DIR_NONE, nullptr, g_fRunToNetSearchRadius, 0);
  const tzVector3 dir = AttackUnitXY(best.x - m_v3Position.x, best.y - m_v3Position.y);
  // For this desire the field holds a unit direction, not a point. DesireRunToNet relies on that
  // and multiplies it by the run distance.
  m_DesireCommonVars.v3DesiredPosition = dir;
  m_DesireCommonVars.turboRequest = TR_FAR_DISTANCE;

  const tzVector3 moving = AttackUnitXY(m_v3Velocity.x, m_v3Velocity.y);
  // Both vectors are unit length, so this is the cosine between them. A fielder standing still has
  // a zero vector and fails it, which leaves the far-distance turbo request in place.
  if (moving.x * dir.x + moving.y * dir.y >= g_fRunToNetFacingDirectionThreshold) {
    // The roll is the desire being left's: the switch comes after the start.
    const s32 current = m_eFielderDesireState;
    // The index is checked because the desire's state selects the table entry whose generator
    // makes the roll.
    const bool rolled = current >= 0 && current < NUM_FIELDER_DESIRES &&
                        g_vDesireCommonData[current].m_RandomChanceGen.genrand(AttackSkills(this).Off_TurboChance);
    const cTeam* opponents = m_pTeam != nullptr ? m_pTeam->GetOtherTeam() : nullptr;
    const tzVector3 ahead = {{{m_v3Position.x + g_fRunToNetOpenPathDistanceForTurbo * dir.x,
                               m_v3Position.y + g_fRunToNetOpenPathDistanceForTurbo * dir.y, 0.0f}}};
    // The questions are put before the roll is looked at, so the decision views can show them
    // whether or not it succeeded.
    const f32 openPath = OpenToPosition(m_v3Position, ahead, opponents, this, nullptr, false);
    const f32 open = AskOpen(this);
    const f32 breakaway = AskOnBreakaway(this);
    const f32 far = AskFarToTheirGoalie(this);
    if (rolled) {
      // The best of open path, openness and breakaway, capped by how far the goalie is: 0.9, 0.4
      // and 0.2 with far at 0.5 give 0.5, which is under 0.7, so turbo is not forced.
      f32 confidence = AttackMax(AttackMax(openPath, open), breakaway);
      if (far < confidence) confidence = far;
      if (confidence >= g_fRunToNetTurboThreshold) m_DesireCommonVars.turboRequest = TR_FORCED_ON;
    }
  }
  AttackAvoid(this, AVOID_EVERYTHING);
  return true;
}

// The direction stays fixed from the start while the target is laid out anew ahead of the fielder
// on each update, so he keeps running until the goalie, pressure or an attack ends it.
void cFielder::DesireRunToNet(float fDeltaT) {
  const tzVector3& dir = m_DesireCommonVars.v3DesiredPosition;
  const tzVector3 target = {{{m_v3Position.x + g_fRunToNetRunDistance * dir.x,
                              m_v3Position.y + g_fRunToNetRunDistance * dir.y, m_v3Position.z}}};
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, target, m_DesireCommonVars.turboRequest, kRunToNetSteer,
                                        kRunToNetSteer);
  if (m_fDistanceToDesiredPosition == FIELDER_DISTANCE_NOT_COMPUTED)
    m_fDistanceToDesiredPosition = tzVecGroundDistance(m_v3DesiredPosition, m_v3Position);
  // Close to its target, or close to the goalkeeper: over once old enough.
  bool closeEnough = true;
  // The goalie is asked about only when the target is still far; a target within 1.5 already
  // counts as close enough.
  if (m_fDistanceToDesiredPosition > g_fRunToNetAbortMinDistanceThreshold)
    closeEnough = AskNearToTheirGoalie(this) >= g_fRunToNetAbortNearToGoalieThreshold;
  if (closeEnough && AttackOlderThanMinimum(this)) {
    AttackEnd(this);
    return;
  }
  // Pressure or an attack ends it whatever its age.
  if (AskPressured(this) >= g_fRunToNetAbortPressuredThreshold) {
    AttackEnd(this);
    return;
  }
  // Asked only when the pressure test has not ended the desire already.
  if (AskAttacked(this) >= g_fRunToNetAbortAttackedThreshold) AttackEnd(this);
}

// ---- the wind-up of a shot ------------------------------------------------------------------

void cFielder::StartWindupShotMeter() {
  // Starts the meter from zero, together with its effect and the desire's time. It runs either
  // from the start of the wind-up or later, when the ball has come back to the feet.
  ShotMeter* meter = m_pShotMeter;
  meter->m_eShotMeterState = SHOT_METER_ACTIVE;
  meter->m_fTime = 0.0f;
  meter->m_fScoreValue = 0.0f;
  meter->m_fSpeedValue = 0.0f;
  meter->m_fSTSValue = 0.0f;
  EmitWindupAtBall(this, "ball_shot_windup");
  // Clearing this keeps DesireWindupShot from restarting the meter on the next update.
  m_DesireWindupForShotVars.bIsBallAwayFromCarrier = false;
  const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  const f32 windup = game != nullptr ? game->fShotWindupTime : 0.0f;
  // Replaces the long waiting time with the real one: normal wind-up, super-shot wind-up and
  // slack. With 1.0 and 0.5 that would be 1.7 s.
  m_tDesireDuration.SetSeconds(windup + AttackSkills(this).fSTSWindupTime + g_fWindupShotShotMeterTolerance);
}

void cFielder::InitDesireWindupShot() {
  if (m_pBall == nullptr) return;
  if (IsInBallAwayWindow()) {
    // The ball runs ahead of the feet: the wind-up waits for it.
    m_DesireWindupForShotVars.bIsBallAwayFromCarrier = true;
    // A time too long to run out in play; StartWindupShotMeter overwrites it once the window has
    // passed.
    m_tDesireDuration.SetSeconds(DesireDurationWithSpread(kWaitForBallSeconds));
  } else {
    StartWindupShotMeter();
  }
  AttackAvoid(this, AVOID_NOTHING);
}

// Waits for the ball if need be, then decides on each update whether to let go. The meter's state
// picks the rule: while it is filling the questions decide, and once it is released the shot
// follows.
void cFielder::DesireWindupShot(float) {
  if (m_pBall == nullptr) {
    AttackEnd(this);
    return;
  }
  if (m_DesireWindupForShotVars.bIsBallAwayFromCarrier) {
    if (IsInBallAwayWindow()) return;
    // The step goes on after this, so a meter started now is already judged in the same update.
    StartWindupShotMeter();
  }

  bool release = false, superShot = false;
  const eShotMeterState state = m_pShotMeter->m_eShotMeterState;
  if (state == SHOT_METER_ACTIVE || state == SHOT_METER_STS_ACTIVE || state == SHOT_METER_STS_TRANSISTION) {
    // Asked before the stunned test because the super-shot choice below needs it too.
    const f32 near = AskNearToTheirGoalie(this);
    if (AskOtherGoalieStunned(this) > 0.0f) {
      release = true;
    } else {
      const f32 likely = AskLikelyToScore(this);
      const f32 attacked = AskAttacked(this);
      const f32 pressured = AskPressured(this);
      // The strongest single reason decides; the four are not added up, so four answers of 0.6 do
      // not release at a threshold of 0.7.
      release = AttackMax(AttackMax(near, likely), AttackMax(attacked, pressured)) > g_fWindupShotShootThreshold;
    }
    // This state overrides the answer above either way: the fielder goes on winding up for the
    // super shot or lets go now.
    if (state == SHOT_METER_STS_TRANSISTION) {
      // The super shot is on offer.
      const bool rolled = WindupShotS2SChance().genrand(AttackSkills(this).Off_CaptainS2SChance);
      const f32 open = AskOpen(this);
      // All three are needed: open 0.85 and near 0.4 with a good roll carry on, while near 0.7 is
      // over 0.65 and gives an ordinary release even from an open fielder.
      if (open >= g_fWindupShotS2SThreshold && near <= g_fWindupShotS2SNearToGoalieThreshold && rolled) {
        // The shot effect is stopped before the super-shot effect starts, so the two do not run
        // together.
        KillWindup(this, "ball_shot_windup", false);
        EmitWindupAtCharacter(this, "ball_sts_windup");
        release = false;
      } else {
        release = true;
      }
    }
  } else if (state == SHOT_METER_RELEASED) {
    release = true;
  } else if (state == SHOT_METER_STS_RELEASED) {
    // The only state that makes the shot a super shot; a release forced by the questions or by
    // time gives an ordinary one.
    release = true;
    superShot = true;
  }
  // Comes last so that it also overrides a fielder holding on for the super shot.
  if (m_tDesireDuration.GetSeconds() < kWindupShotLastMoment) release = true;

  // A release decided while the ball is away is not remembered; it is worked out again on the next
  // update.
  if (release && !IsInBallAwayWindow()) {
    m_pShotMeter->ShotReleased(this);
    // The old desire's time is cleared before the new desire starts. Both use the same timer, so
    // clearing it afterwards would cut the shot off.
    AttackEnd(this);
    InitDesire(FIELDERDESIRE_SHOOT, m_fDesireConfidence, 0.0f, FuzzyVariant(superShot), fvNotSet);
    return;
  }
  const FielderTweaks* tweaks = AttackTweaks(this);
  const f32 carry = tweaks != nullptr ? tweaks->fRunningWBSpeed : m_fActualSpeed;
  // The carrier does not speed up during the wind-up and is brought down to his running speed with
  // the ball: at 9 with a limit of 7 he wants 7, at 5 he wants 5.
  m_fDesiredSpeed = m_fActualSpeed < carry ? m_fActualSpeed : carry;
}

// ---- the wind-up of a pass ------------------------------------------------------------------

bool cFielder::InitDesireWindupPass(cPlayer* pTarget, bool bHighPass) {
  if (m_pBall == nullptr) {
    AttackClearQueued(this, FIELDERDESIRE_WINDUP_PASS);
    return false;
  }
  // The receiver and the kind of pass are kept here for DesireWindupPass, which hands them on to
  // the pass.
  mActionPassingVars.pPassTarget = pTarget;
  mActionPassingVars.bVolleyPass = bHighPass;
  // 0.2 + 2.0 = 2.2 s before the spread, against 2.0 s on the timer below, so that the pass is
  // meant to go before the desire itself runs out.
  m_tDesireDuration.SetSeconds(DesireDurationWithSpread(kWindupPassExtraTime + g_fWindupPassMaxTime));
  // A high pass goes at once.
  m_DesireCommonVars.tMiscTimer.SetSeconds(bHighPass ? 0.0f : g_fWindupPassMaxTime);
  SSearchOpenLane* search = new SSearchOpenLane(this, pTarget);
  AttackSetSearch(this, search);
  search->m_bDebugOn = g_bDebugWindupSpaceSearch;
  // Without a receiver the search is centred on the passer's own position instead.
  const tzVector3 receiver = pTarget != nullptr ? pTarget->m_v3Position : m_v3Position;
  search->FindBestPosition(m_DesireCommonVars.v3DesiredPosition, m_v3Position, DIR_UPFIELD, &receiver,
                           g_fWindupOpenLaneSearchRadius, kWindupPassCone);
  AttackAvoid(this, AVOID_EVERYTHING);
  return true;
}

void cFielder::DesireWindupPass(float fDeltaT) {
  // The run-out timer forces the pass. For a high pass it was set to zero, so the first update
  // outside the ball-away window passes.
  bool pass = !AttackTimerRunning(m_DesireCommonVars.tMiscTimer);
  if (!pass) {
    const f32 near = AskNearToTheirGoalie(this);
    const f32 attacked = AskAttacked(this);
    const f32 pressured = AskPressured(this);
    // The strongest of the three reasons counts, and here reaching the threshold is enough. A
    // carrier whose desired speed has dropped to 2 passes as well.
    pass = AttackMax(near, AttackMax(attacked, pressured)) >= g_fWindupPassThreshold ||
           m_fDesiredSpeed <= kWindupPassSlowSpeed;
  }
  if (pass && !IsInBallAwayWindow()) {
    // Both values are copied out before InitDesire, since starting the pass writes the same
    // variables.
    cPlayer* receiver = mActionPassingVars.pPassTarget;
    const bool high = mActionPassingVars.bVolleyPass != 0;
    AttackEnd(this);
    InitDesire(FIELDERDESIRE_PASS, m_fDesireConfidence, 0.0f, FuzzyVariant(receiver), FuzzyVariant(high));
  }
  // Turbo is forced off during the wind-up; the turbo run is the action that has a ball-away
  // window, which would hold the pass back.
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, m_DesireCommonVars.v3DesiredPosition, TR_FORCED_OFF, kWindupPassSteer,
                                        kWindupPassSteer);
  if (m_pBall == nullptr) AttackEnd(this);
}

// ---- the shot and the pass ------------------------------------------------------------------

void cFielder::InitDesireShoot(bool bShootToScore, bool bChipShot) {
  if (m_pBall == nullptr) {
    AttackFailCheck("0");
    return;
  }
  // A super shot needs two timed presses. fMisc carries the time of the first from here;
  // DesireShoot replaces it with that of the second.
  if (bShootToScore) {
    const SkillTweaks& skills = AttackSkills(this);
    const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
    const f32 perfect = game != nullptr ? game->fShootToScorePerfectFirstButtonTime : 0.0f;
    const f32 r = ShootRandom().genrand();
    // The skill's chance gives the perfect time; otherwise a second draw shifts it by the scaled
    // error.
    if (r < skills.Shoot_CaptainS2SFirstButtonChance) {
      m_DesireCommonVars.fMisc = perfect;
    } else {
      const f32 r2 = ShootRandom().genrand();
      m_DesireCommonVars.fMisc = perfect + g_fShootToScoreMaxError * (r2 - kShootToScoreErrorCentre);
    }
    m_tDesireDuration.SetSeconds(DesireDurationWithSpread(kShootToScoreSeconds));
    mActionShotVars.bIsShootToScore = true;
  } else {
    // The chip flag is written only for an ordinary shot; a super shot leaves it as it was.
    mActionShotVars.bIsChipShot = bChipShot;
    mActionShotVars.bIsShootToScore = false;
  }
}

// Starts the action picked by InitDesireShoot and, during a super shot, supplies the second press.
// Once the ball has gone it lasts until the action has finished.
void cFielder::DesireShoot(float) {
  if (m_pBall == nullptr) {
    if (m_eActionState == ACTION_NEED_ACTION) AttackEnd(this);
    return;
  }
  if (m_eActionState == ACTION_SHOOT_TO_SCORE) {
    // Nothing to do until the action reports that the first press was used.
    if (!mActionShootToScoreVars.bShootWasPressed) return;
    // The first press was taken: the time of the second.
    const SkillTweaks& skills = AttackSkills(this);
    const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
    const f32 perfect = game != nullptr ? game->fShootToScorePerfectSecondButtonTime : 0.0f;
    // The meter's rumble lowers the chance of a perfect second press: 0.6 with a rumble of 0.25
    // leaves 0.35.
    const f32 chance = skills.Shoot_CaptainS2SSecondButtonChance - ShootToScoreMeter::instance.mfRumbleAmount;
    if (ShootRandom().genrand() < chance) {
      // The second time is stored negated, which sets it apart from the first; the mistimed case
      // below does the same.
      m_DesireCommonVars.fMisc = -perfect;
    } else {
      const f32 r2 = ShootRandom().genrand();
      m_DesireCommonVars.fMisc = -(perfect + g_fShootToScoreMaxError * (r2 - kShootToScoreErrorCentre));
    }
    // Cleared so that the second time is drawn once for each press and not again on every update.
    mActionShootToScoreVars.bShootWasPressed = false;
    return;
  }
  if (IsInBallAwayWindow()) return;
  if (mActionShotVars.bIsShootToScore) {
    // Cleared before the action starts, so a later update does not start the super shot again.
    mActionShotVars.bIsShootToScore = false;
    InitActionShootToScore();
  } else {
    InitActionShot(mActionShotVars.bIsChipShot != 0);
  }
}

void cFielder::InitDesirePass(cPlayer* pTarget, bool bHighPass) {
#if !TZ_RELEASE
  // The receiver must be a teammate other than the passer. The test reads pTarget, so these builds
  // need a receiver to be given.
  if (pTarget->GetTeam() != GetTeam()) tzAssertFail("pTarget->GetTeam() == GetTeam()", __FILE__, __LINE__, true);
  if (pTarget == this) tzAssertFail("pTarget != this", __FILE__, __LINE__, true);
#endif
  mActionPassingVars.pPassTarget = pTarget;
  mActionPassingVars.bVolleyPass = bHighPass;
}

void cFielder::DesirePass(float) {
  // With the ball gone, the desire still waits for the pass action to finish before it ends.
  if (m_pBall == nullptr) {
    if (m_eActionState == ACTION_NEED_ACTION) AttackEnd(this);
    return;
  }
  if (IsInBallAwayWindow()) return;
  InitActionPass(mActionPassingVars.pPassTarget, mActionPassingVars.bVolleyPass != 0, false);
}

// ---- using the team's power-up --------------------------------------------------------------

void cFielder::InitDesireUsePowerup(ePowerUpType ePowerup, cFielder* pTarget) {
  ePowerUpType current = POWER_UP_NONE;
  if (m_pTeam != nullptr) {
    const tPowerupSlot* slots = m_pTeam->m_ePowerupList;
    // The team's current power-up is the first slot's, or the second's when the first is empty.
    current = slots[0].type != POWER_UP_NONE ? slots[0].type : slots[1].type;
  }
  // The power-up asked for must be the current one, and no power-up animation may be under way;
  // either failure ends in the check below.
  if (ePowerup == current && m_nPowerupAnimID < 0) {
    UseTeamPowerup(pTarget);
    return;
  }
  AttackFailCheck("\"InitDesireUsePowerup: wrong powerup passed in, wtf! Non-fatal assert.\" : 0");
}

// ---- the one-timer --------------------------------------------------------------------------

bool cFielder::InitDesireOneTimerFromRun(u16 aFutureFacingDirection, const tzVector3& v3FuturePosition,
                                         bool bVolleyPassReceive, bool bIsChipShot) {
  // Plans a strike while running: picks a clip by the angle to the net, finds where and when it
  // must start, then either runs there (sub-state 0) or plays it at once (sub-state 1).
  DesireOneTimerVars& v = m_DesireOneTimerVars;
  // The net's heading relative to the facing he will have at the contact. The cast wraps it:
  // 0x1000 - 0xF000 gives 0x2000.
  const u16 angle = static_cast<u16>(AttackHeading(v3FuturePosition, AttackOtherNetLocation(this)) - aFutureFacingDirection);
  const LooseBallContactAnimInfo* row =
      OneTimerRow(bVolleyPassReceive ? gOneTimerLeadVolleyContactAnims : gOneTimerLeadGroundContactAnims, angle);
  const f32 keys = AttackClipKeys(this, row->nAnimID);
  if (!(keys > 0.0f)) return false;
  f32 ballTime = 0.0f;
  if (!DoLooseBallContactFromRun(v.v3DesiredPosition, v.fDesiredTime, v.v3BallPosition, ballTime, row)) return false;
  v.nOneTimerAnim = row->nAnimID;
  v.fOneTimerAnimTime = row->fAnimContactFrame / keys;
  // The facing kept is the present one, not the future one used for the angle; OneTimerTurn goes
  // back to it when the clip starts, after the run has turned him to the start point.
  v.aDesiredFacingDirection = m_aActualFacingDirection;
  v.bIsChipShot = bIsChipShot;
  const f32 lead = OneTimerLead(this);

  if (v.fDesiredTime > 0.0f) {
    v.fDesiredTime -= g_fSimulationTick;
    SetDesire(FIELDERDESIRE_ONETIMER, kOneTimerConfidence);
    m_eDesireSubState = 0;
    InitActionRunning();
    // Run to the start so as to be there in time; a start due within this
    // step is run to within one step.
    const f32 time = v.fDesiredTime > g_fSimulationTick ? v.fDesiredTime : g_fSimulationTick;
    const f32 speed = tzVecGroundDistance(v.v3DesiredPosition, m_v3Position) / time;
    // Distance over time, so 3 units in 0.5 s gives 6. It is set as the actual speed too, as
    // building up to it would make him late.
    m_fDesiredSpeed = m_fActualSpeed = speed;
    const u16 toStart = AttackHeading(m_v3Position, v.v3DesiredPosition);
    m_aDesiredFacingDirection = m_aActualFacingDirection = m_aDesiredMovementDirection = toStart;
  } else {
    f32 rate = 1.0f;
    // Tested before SetDesire, so a start that is too late returns with the current desire still
    // in place.
    if (!OneTimerLateRate(lead, v.fDesiredTime, rate)) return false;
    SetDesire(FIELDERDESIRE_ONETIMER, kOneTimerConfidence);
    m_eDesireSubState = 1;
    OneTimerTurn(this);
    InitActionOneTimer(v.nOneTimerAnim, v.v3DesiredPosition, v.fOneTimerAnimTime, v.bIsChipShot != 0);
    // Set after the action has started, because it changes whichever animation controller is
    // current.
    OneTimerPlaybackRate(this, rate);
  }
  OneTimerStarted(this, ballTime);
  return true;
}

bool cFielder::InitDesireOneTimerFromIdle(bool bVolleyPass, bool bIsChipShot) {
  DesireOneTimerVars& v = m_DesireOneTimerVars;
  const u16 angle = static_cast<u16>(AttackHeading(m_v3Position, AttackOtherNetLocation(this)) - m_aActualFacingDirection);
  const LooseBallContactAnimInfo* row =
      OneTimerRow(bVolleyPass ? gOneTimerIdleVolleyContactAnims : gOneTimerIdleGroundContactAnims, angle);
  const f32 keys = AttackClipKeys(this, row->nAnimID);
  if (!(keys > 0.0f)) return false;
  f32 ballTime = 0.0f;
  if (!DoLooseBallContactFromIdle(v.v3DesiredPosition, v.fDesiredTime, v.v3BallPosition, ballTime,
                                  m_aActualFacingDirection, row))
    return false;
  v.nOneTimerAnim = row->nAnimID;
  v.fOneTimerAnimTime = row->fAnimContactFrame / keys;
  // Keeps the present facing, so the turn made when the clip starts leaves him facing as he does
  // now.
  v.aDesiredFacingDirection = m_aActualFacingDirection;
  v.bIsChipShot = bIsChipShot;
  f32 rate = 1.0f;
  // Only a late start is tested, and the rate itself is not used here. Such a fielder still enters
  // sub-state 0, and the first DesireOneTimer update starts his clip and works out the rate.
  if (!(v.fDesiredTime >= 0.0f) && !OneTimerLateRate(OneTimerLead(this), v.fDesiredTime, rate)) return false;

  SetDesire(FIELDERDESIRE_ONETIMER, kOneTimerConfidence);
  // Standing still at the spot until the clip must start.
  CleanUpAction();
  m_eActionState = ACTION_WAIT;
  StartActionAnim(ANIM_IDLE);
  SetMovementState(MOVEMENT_NONE, 0.0f, 0.0f);
  m_aDesiredFacingDirection = m_aActualFacingDirection;
  m_eDesireSubState = 0;
  OneTimerStarted(this, ballTime);
  return true;
}

// Counts down to the clip's start, plays it, and ends the desire when its action is done. Until
// the clip starts it also watches that the ball still heads for the meeting point.
void cFielder::DesireOneTimer(float fDeltaT) {
  DesireOneTimerVars& v = m_DesireOneTimerVars;
  const cBall* ball = g_pBall;
  if (ball == nullptr) {
    AttackEnd(this);
    return;
  }
  const tzVector3 toMeet = AttackUnitXY(v.v3BallPosition.x - ball->m_v3Position.x, v.v3BallPosition.y - ball->m_v3Position.y);
  const tzVector3 course = AttackUnitXY(ball->m_v3Velocity.x, ball->m_v3Velocity.y);
  // Checked only before the clip starts and while he does not have the ball. A ball that has
  // stopped, or has passed the meeting point, fails it too, as the product is then zero or
  // negative.
  if (m_pBall == nullptr && m_eDesireSubState != 1 &&
      toMeet.x * course.x + toMeet.y * course.y < g_fOneTimerNecessaryDotProduct) {
    // The ball has left its course.
    AttackEnd(this);
    return;
  }
  // Counted down before the tests, so the clip starts on the update in which the time reaches
  // zero, and any overshoot stays in the value as a negative lateness.
  v.fDesiredTime -= fDeltaT;
  if (m_eDesireSubState == 1) {
    if (m_eActionState == ACTION_NEED_ACTION) AttackEnd(this);
    return;
  }
  if (v.fDesiredTime <= 0.0f) {
    OneTimerTurn(this);
    InitActionOneTimer(v.nOneTimerAnim, v.v3DesiredPosition, v.fOneTimerAnimTime, v.bIsChipShot != 0);
    m_eDesireSubState = 1;
    const f32 lead = OneTimerLead(this);
    // Makes up for that overshoot so the contact still falls on time: a lead of 0.5 s started 0.01
    // s late plays at 0.5 / 0.49, about 1.02. The guards keep the rate positive.
    if (lead > 0.0f && lead + v.fDesiredTime > 0.0f) OneTimerPlaybackRate(this, lead / (lead + v.fDesiredTime));
  }
}
