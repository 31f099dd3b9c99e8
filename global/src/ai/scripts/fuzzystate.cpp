// The AI scripts' state questions.
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/scripts/fuzzystate.h"

#include <cmath>

#include "engine/global/src/core/debug.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzytweaks.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"

#if !TZ_RELEASE
// Turns match, team, ball and player state into confidences from 0 to 1 that the AI scripts weigh
// against each other. Plain states become 0 or 1 through Crisp, while clock, score, distance and
// time values go through ConfidenceRamp. The interception answers build on one another:
// FielderIntercept feeds AbleToInterceptBall, which feeds FirstInterceptorRating, ClosestToBall
// and parts of StrategicBallOwner. They read each team's intercept order and intercept times, so
// those must be up to date before the questions are asked. Development and release builds differ
// in tunings and in several rules, so a change often has to be made in both branches.
f32 g_fGameTimeFarFromOver = 0.2f;
f32 g_fGameTimeNearlyOver = 0.6f;
f32 g_fGameTimeCloseToOver = 0.8f;
f32 g_fWinningScoreDelta = 2.5f;
f32 g_fTiedScoreDelta = 1.5f;
f32 g_fLosingScoreDelta = 2.5f;
// The first number gives no confidence and the second gives full, so this ramp runs downwards: 3
// seconds gives 0, 1.5 seconds gives 0.5 and 0 seconds gives 1.
tzVector2 g_vInterceptBallConfidenceTime = {{{3.0f, 0.0f}}};
tzVector2 g_vInterceptBallConfidenceDistance = {{{25.0f, 0.0f}}};
f32 g_fInterceptBallScoreWeight = 0.5f;
#endif
// With 2.5 the WindingUp answer reaches 1 after 40 percent of the windup time, since 1 / 2.5 is
// 0.4.
f32 g_fWindingUpMultiplier = 2.5f;

namespace {

// Does nothing in release, and callers carry on after it, so any condition that matters to the
// result has to be handled again by the caller, as ClosestToBall does with its second test of the
// index.
void StateCheck(bool condition, const char* text) {
#if !TZ_RELEASE
  if (condition) return;
  // The question trees are written out before they are cleared, so the record that led to the
  // failed check is kept.
  cFuzzyDebugger::WriteXML();
  cFuzzyDebugger::ClearAllTrees();
  tzAssertFail(text, __FILE__, __LINE__, true);
#else
  (void)condition;
  (void)text;
#endif
}

f32 Crisp(bool b) { return b ? 1.0f : 0.0f; }

// The game-time shares and score deltas: the module's (development) or the
// table's (release).
#if TZ_RELEASE
#define FUZZY_STATE_TUNING(constant, member) (FuzzyTuning() != nullptr ? FuzzyTuning()->member : 0.0f)
#else
#define FUZZY_STATE_TUNING(constant, member) (constant)
#endif

// The team must not be null. Without an opposing team the team's own score counts as its lead.
f32 ScoreDifference(const cTeam* team) {
  const cTeam* other = FuzzyOtherTeam(team);
  return other != nullptr ? static_cast<f32>(team->m_nScore - other->m_nScore) : static_cast<f32>(team->m_nScore);
}

// Includes the one-timer, which ReceivingVolleyPass leaves out of its own test.
bool IsReceivingDesire(eFielderDesireState d) {
  return d == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE || d == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN ||
         d == FIELDERDESIRE_ONETIMER;
}

bool ShotInFlight(const cBall* ball) { return ball != nullptr && ball->m_tShotTimer.m_uPackedTime != 0; }

// f's place, 0 to 3, in its team's intercept order (4 when it is not there).
int InterceptPlace(const cFielder* f) {
  // Needs a fielder with a team. Callers must test for the not-found value before using the place,
  // because (3 - 4) / 3 would be a negative confidence.
  for (int k = 0; k < g_nNumFieldersPerTeam; ++k) {
    if (f->m_pTeam->m_pBallInterceptOrderedFielders[k] == f) return k;
  }
  return g_nNumFieldersPerTeam;
}

f32 TimeShare(const cTeam* team, const cFielder* f) {
  // The times are indexed by the fielder's m_ID, not by its place in the intercept order. An ID
  // out of range gets a huge time, which the development ramp turns into 0.
  return f->m_ID >= 0 && f->m_ID < g_nNumFieldersPerTeam ? team->mfBallInterceptTimes[f->m_ID] : 1e30f;
}

// Blends two ramps, with the distance taking whatever weight the time leaves. With the development
// tunings, 1.5 seconds gives 0.5 and a distance of 5 gives (5 - 25) / (0 - 25) = 0.8, so a weight
// of 0.5 yields 0.65. Without a ball the distance is made huge rather than read.
f32 FielderIntercept(cFielder* f, f32 weight, const tzVector2& time, const tzVector2& distance) {
  const f32 t = TimeShare(f->m_pTeam, f);
  const f32 d = g_pBall != nullptr ? FuzzyGroundDistance(f->m_v3Position, g_pBall->m_v3Position) : 1e30f;
  return weight * ConfidenceRamp(t, time) + (1.0f - weight) * ConfidenceRamp(d, distance);
}

// A team's first interceptor's rating in GonnaGetBall.
f32 FirstInterceptorRating(const cTeam* team) {
  // Only the head of the intercept order is rated; the other fielders have no say in the team's
  // chance.
  cFielder* x = team != nullptr ? team->m_pBallInterceptOrderedFielders[0] : nullptr;
  if (x == nullptr) return 0.0f;
  const f32 holds = Crisp(x->m_pBall != nullptr);
#if TZ_RELEASE
  f32 closing = 0.0f;
  if (g_pBall != nullptr && FuzzyTuning() != nullptr) {
    const f32 dx = g_pBall->m_v3Position.x - x->m_v3Position.x;
    const f32 dy = g_pBall->m_v3Position.y - x->m_v3Position.y;
    const f32 d = std::sqrt(dx * dx + dy * dy);
    // A fielder exactly on the ball has no direction to project on, so the division is skipped and
    // closing stays 0.
    if (d > 0.0f) {
      // The rate at which the ground distance shrinks.
      const f32 rvx = x->m_v3Velocity.x - g_pBall->m_v3Velocity.x;
      const f32 rvy = x->m_v3Velocity.y - g_pBall->m_v3Velocity.y;
      // Projects the fielder's velocity relative to the ball onto the line to the ball. With the
      // ball at rest 3 and 4 away (distance 5) and a velocity of (3, 4), the closing speed is (9 +
      // 16) / 5 = 5. Moving apart gives a negative speed, which does not count.
      closing = ConfidenceRamp((rvx * dx + rvy * dy) / d, 0.0f, FuzzyTuning()->fClosingSpeedMax);
    }
  }
  const f32 able = (NearToBall(x) + closing + AbleToInterceptBall(x)) / 3.0f;
#else
  const f32 able = AbleToInterceptBall(x);
#endif
  const f32 chasing = ChasingBall(x);
  // The smaller value acts as "and", the larger one below as "or": the fielder holds the ball, or
  // is both chasing it and able to get it. Chasing 0.75 with able 0.65 rates 0.65, while holding
  // the ball rates 1.
  const f32 smaller = chasing <= able ? chasing : able;
  return holds >= smaller ? holds : smaller;
}

}  // namespace

// ---- game and team -----------------------------------------------------------------

f32 TimeFarFromOver(cGame* g) {
  if (g == nullptr) return 0.0f;
  // The ramp runs backwards from the end of the game. With 0.2 as the tuning, a game time of 0.6
  // gives (0.6 - 1) / (0.2 - 1) = 0.5, and anything up to 0.2 gives 1.
  return ConfidenceRamp(g->GetNormalizedGameTime(), 1.0f, FUZZY_STATE_TUNING(g_fGameTimeFarFromOver, fGameTimeFarFromOver));
}
f32 TimeNearlyOver(cGame* g) {
  if (g == nullptr) return 0.0f;
  return ConfidenceRamp(g->GetNormalizedGameTime(), FUZZY_STATE_TUNING(g_fGameTimeNearlyOver, fGameTimeNearlyOver), 1.0f);
}
f32 TimeCloseToOver(cGame* g) {
  if (g == nullptr) return 0.0f;
  return ConfidenceRamp(g->GetNormalizedGameTime(), FUZZY_STATE_TUNING(g_fGameTimeCloseToOver, fGameTimeCloseToOver),
                        1.0f);
}

f32 TimeFarFromOver() { return TimeFarFromOver(g_pGame); }
f32 TimeNearlyOver() { return TimeNearlyOver(g_pGame); }
f32 TimeCloseToOver() { return TimeCloseToOver(g_pGame); }

f32 Winning(cTeam* t) {
  if (t == nullptr) return 0.0f;
  // A lead of one goal against a delta of 2.5 gives 0.4; a level score or a deficit gives 0.
  return ConfidenceRamp(ScoreDifference(t), 0.0f, FUZZY_STATE_TUNING(g_fWinningScoreDelta, fWinningScoreDelta));
}
f32 Tied(cTeam* t) {
  if (t == nullptr) return 0.0f;
  // The sign is dropped so that either side leading counts the same. With 1.5 as the tuning, a
  // level score gives 1, one goal apart gives about 0.33 and two goals apart gives 0.
  return ConfidenceRamp(std::fabs(ScoreDifference(t)), FUZZY_STATE_TUNING(g_fTiedScoreDelta, fTiedScoreDelta), 0.0f);
}
f32 Losing(cTeam* t) {
  if (t == nullptr) return 0.0f;
  // The delta is negated to match a negative score difference: one goal behind gives -1 / -2.5 =
  // 0.4.
  return ConfidenceRamp(ScoreDifference(t), 0.0f, -FUZZY_STATE_TUNING(g_fLosingScoreDelta, fLosingScoreDelta));
}

f32 Offensive(cTeam* t) { return Crisp(t != nullptr && t->mpCurrentSituation == SITUATION_OFFENSE); }
f32 Defensive(cTeam* t) { return Crisp(t != nullptr && t->mpCurrentSituation == SITUATION_DEFENSE); }
f32 Loose(cTeam* t) { return Crisp(t != nullptr && t->mpCurrentSituation == SITUATION_LOOSE); }
f32 AggressiveT(cTeam* t) { return Crisp(t != nullptr && t->meCurrentTeamStyle == TEAM_STYLE_AGGRESSIVE); }
f32 Moderate(cTeam* t) { return Crisp(t != nullptr && t->meCurrentTeamStyle == TEAM_STYLE_MODERATE); }
f32 Passive(cTeam* t) { return Crisp(t != nullptr && t->meCurrentTeamStyle == TEAM_STYLE_PASSIVE); }

f32 UserControlledT(cTeam* t) {
  if (t == nullptr) return 0.0f;
  for (const cPlayer* p : t->m_pPlayers) {
    // One player with a controller attached is enough to make the whole team count as user
    // controlled.
    if (p != nullptr && p->m_pController != nullptr) return 1.0f;
  }
  return 0.0f;
}

f32 GonnaGetBall(cTeam* t) {
  if (t == nullptr) return 0.0f;
  const f32 mine = FirstInterceptorRating(t);
  const f32 theirs = FirstInterceptorRating(FuzzyOtherTeam(t));
  const f32 sum = mine + theirs;
  // Ratings of 0.6 and 0.2 give 0.75. When neither side has a rating the answer is 0 instead of a
  // division by zero, and without an opposing team any positive rating becomes 1.
  return sum > 0.0f ? mine / sum : 0.0f;
}

// ---- the ball in play ----------------------------------------------------------------

f32 IsPassInPlay() {
  const cBall* ball = g_pScriptBall;
  if (ball == nullptr || ball->m_pPassTarget == nullptr || FuzzyTuning() == nullptr) return 0.0f;
  // Measured from the ball to its receiver, so the confidence falls as the pass arrives: at half
  // the full-confidence distance it is 0.5.
  const f32 share = FuzzyGroundDistance(ball->m_v3Position, ball->m_pPassTarget->m_v3Position) /
                    FuzzyTuning()->fPassInPlayFullConfidenceDistance;
  return share < 1.0f ? (share > 0.0f ? share : 0.0f) : 1.0f;
}

f32 IsPerfectPassInPlay() {
  const cBall* ball = g_pScriptBall;
  if (ball == nullptr) return 0.0f;
#if TZ_RELEASE
  f32 v = Crisp(ball->m_pPassTarget != nullptr);
#else
  f32 v = IsPassInPlay();
#endif
  if (v > 0.0f && ball->m_pPrevOwner != nullptr && ball->m_pPrevOwner->IsFielderType()) {
    // Applies only when a fielder last owned the ball; other passes keep their value. In
    // development a perfect pass at 0.3 becomes 0.6, and one at 0.7 becomes 1.4, which the clamp
    // brings back to 1. An ordinary fielder pass drops to 0.
    v = ball->mbIsPerfectPass ? 2.0f * v : 0.0f;
  }
  return tzClamp01(v);
}

f32 IsShotInPlay() {
  const cBall* ball = g_pScriptBall;
  // ShotInFlight comes first because it also rejects a missing ball, which the later tests
  // dereference.
  if (!ShotInFlight(ball) || ball->m_pPrevOwner == nullptr || !ball->m_pPrevOwner->IsFielderType() ||
      FuzzyTuning() == nullptr) {
    return 0.0f;
  }
  // Measured from the previous owner, so unlike a pass the confidence grows as the ball travels
  // away.
  const f32 share = FuzzyGroundDistance(ball->m_v3Position, ball->m_pPrevOwner->m_v3Position) /
                    FuzzyTuning()->fShotInPlayFullConfidenceDistance;
  return share < 1.0f ? (share > 0.0f ? share : 0.0f) : 1.0f;
}

// ---- players ----------------------------------------------------------------------

f32 PerfectPassCandidateFrom(cFielder* r, cFielder* owner) {
  if (r == nullptr || owner == nullptr) return 0.0f;
  StateCheck(r != owner, "pReceiver != pBallOwner");
  // The perfect pass calculation is asked only when the supposed owner really holds the ball.
  return Crisp(owner->m_pBall != nullptr && owner->DoCalcCanDoPerfectPass(r));
}

f32 BallOwner(cPlayer* p) { return Crisp(p != nullptr && p->m_pBall != nullptr); }

f32 ChasingBall(cPlayer* p) {
  if (p == nullptr || p->IsGoalieType()) return 0.0f;
  if (!p->IsFielderType()) {
    StateCheck(false, "0");
    return 0.0f;
  }
  const cFielder* f = static_cast<const cFielder*>(p);
  if (f->m_eFielderDesireState == FIELDERDESIRE_INTERCEPT_BALL) return 1.0f;
#if TZ_RELEASE
  if (f->m_eFielderDesireState == FIELDERDESIRE_USER_CONTROLLED && f->m_pTeam != nullptr) {
    const int k = InterceptPlace(f);
    // A user-controlled fielder has no intercept desire to go by, so its place stands in: first
    // gives 1, second 0.67, third 0.33 and fourth 0.
    return k < g_nNumFieldersPerTeam ? static_cast<f32>(3 - k) / 3.0f : 0.0f;
  }
#else
  // A fielder that has just left the intercept desire still counts as mostly chasing, ahead of the
  // marking test below.
  if (f->m_ePrevFielderDesireState == FIELDERDESIRE_INTERCEPT_BALL) return 0.75f;
#endif
  // Marking counts as half a chase only while the marked player has the ball.
  if (f->m_eFielderDesireState == FIELDERDESIRE_MARK && f->m_pMark != nullptr && f->m_pMark->m_pBall != nullptr) {
    return 0.5f;
  }
  return 0.0f;
}

f32 ReceivingVolleyPass(cPlayer* p) {
  if (p == nullptr || !p->IsFielderType()) return 0.0f;
  const cFielder* f = static_cast<const cFielder*>(p);
  const bool receiving = f->m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
                         f->m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  return Crisp(receiving && f->m_DesireReceivePassSharedVars.bVolleyPassReceive != 0);
}

f32 Incapacitated(cPlayer* p) {
  if (p == nullptr) return 0.0f;
  if (p->IsGoalieType()) {
    const eGoalieActionState s = static_cast<const Goalie*>(p)->mGoalieActionState;
#if TZ_RELEASE
    // Tested before ball possession, so a goalkeeper recovering in this state is incapacitated
    // even with the ball in hand.
    if (s == GOALIEACTION_STS_RECOVER) return 1.0f;
    if (p->m_pBall != nullptr) return 0.0f;
    // Lists the states in which a goalkeeper without the ball can act; any state left out counts
    // as incapacitated. The range test depends on the order of the enum, so a state inserted
    // between its ends becomes able too.
    const bool able = s == GOALIEACTION_MOVE || s == GOALIEACTION_MOVE_WB || s == GOALIEACTION_PASS ||
                      s == GOALIEACTION_PASS_INTERCEPT ||
                      (s >= GOALIEACTION_PURSUE_BALL_CARRIER && s <= GOALIEACTION_LOOSEBALL_PURSUE_ROLLING);
    return Crisp(!able);
#else
    return Crisp(s == GOALIEACTION_STS_RECOVER);
#endif
  }
  if (!p->IsFielderType()) return 0.0f;
  const cFielder* f = static_cast<const cFielder*>(p);
  return Crisp(f->IsFrozen() || f->IsFallenDown(25.0f));
}

f32 OnScreen(cPlayer* p) {
  if (p == nullptr) return 0.0f;
  const tzVector3& s = p->m_v3ScreenPosition;
  // On screen means within -1 to 1 on all three axes, edges included, so depth counts as well as
  // the two screen directions.
  return Crisp(s.x >= -1.0f && s.x <= 1.0f && s.y >= -1.0f && s.y <= 1.0f && s.z >= -1.0f && s.z <= 1.0f);
}

f32 StrategicBallOwner(cFielder* f) {
  if (f == nullptr || g_pBall == nullptr) return 0.0f;
  const cBall* ball = g_pBall;
  if (ball->m_pOwner == f) return 1.0f;
  const eFielderDesireState d = f->m_eFielderDesireState;
#if TZ_RELEASE
  // The first matching rule wins, so the order ranks the claims: owner, receiver, interceptor,
  // shooter, then a user-controlled fielder on a loose ball. Interceptors get a graded answer here
  // rather than a fixed one.
  if (IsReceivingDesire(d)) return 0.8f;
  if (d == FIELDERDESIRE_INTERCEPT_BALL) return AbleToInterceptBall(f);
  if (ShotInFlight(ball) && ball->m_pPrevOwner == f) return 0.4f;
  if (f->m_pTeam != nullptr && f->m_pTeam->mpCurrentSituation == SITUATION_LOOSE &&
      d == FIELDERDESIRE_USER_CONTROLLED) {
    return AbleToInterceptBall(f);
  }
#else
  // A receiver counts here only while the ball has a pass target, and a shooter ranks above an
  // interceptor, the reverse of the release order.
  if (ball->m_pPassTarget != nullptr && IsReceivingDesire(d)) return 0.8f;
  if (ShotInFlight(ball) && ball->m_pPrevOwner == f) return 0.6f;
  if (d == FIELDERDESIRE_INTERCEPT_BALL) return 0.4f;
  if (f->m_pTeam != nullptr && f->m_pTeam->mpCurrentSituation == SITUATION_LOOSE &&
      d == FIELDERDESIRE_USER_CONTROLLED) {
    return 0.2f;
  }
#endif
  return 0.0f;
}

#if TZ_RELEASE
f32 AbleToInterceptBall(cPlayer* p) {
  // Incapacity is tested before possession, so a frozen or fallen owner still answers 0.
  if (p == nullptr || Incapacitated(p) > 0.0f) return 0.0f;
  if (p->m_pBall != nullptr) return 1.0f;
  const FuzzyTweaks* tuning = FuzzyTuning();
  if (tuning == nullptr || p->m_pTeam == nullptr) return 0.0f;
  if (p->IsGoalieType()) {
    if (g_pScriptBall == nullptr) return 0.0f;
    // Goalkeepers are judged by distance to the script ball alone; the intercept time is used for
    // fielders only.
    return ConfidenceRamp(FuzzyGroundDistance(p->m_v3Position, g_pScriptBall->m_v3Position),
                          tuning->vCloseBallConfidenceDistance);
  }
  if (!p->IsFielderType()) return 0.0f;
  return FielderIntercept(static_cast<cFielder*>(p), tuning->fInterceptBallScoreWeight,
                          tuning->vInterceptBallConfidenceTime, tuning->vInterceptBallConfidenceDistance);
}
#else
f32 AbleToInterceptBall(cFielder* f) {
  if (f == nullptr || f->m_pTeam == nullptr || Incapacitated(f) > 0.0f) return 0.0f;
  if (f->m_pBall != nullptr) return 1.0f;
  return FielderIntercept(f, g_fInterceptBallScoreWeight, g_vInterceptBallConfidenceTime,
                          g_vInterceptBallConfidenceDistance);
}
#endif

f32 ClosestToBallAmongstMyTeam(cFielder* f) {
  if (f == nullptr || f->m_pTeam == nullptr) return 0.0f;
  const int k = InterceptPlace(f);
  StateCheck(k < g_nNumFieldersPerTeam, "nIndex < g_nNumFieldersPerTeam");
  // Places 0 to 3 map to 1, 0.67, 0.33 and 0, so the last fielder in the order gets no confidence
  // at all.
  return k < g_nNumFieldersPerTeam ? static_cast<f32>(3 - k) / 3.0f : 0.0f;
}

f32 ClosestToBall(cFielder* f) {
  if (f == nullptr || f->m_pTeam == nullptr) return 0.0f;
  int k = InterceptPlace(f);
  StateCheck(k < g_nNumFieldersPerTeam, "nIndex < g_nNumFieldersPerTeam");
  if (k >= g_nNumFieldersPerTeam) return 0.0f;
  const cTeam* other = FuzzyOtherTeam(f->m_pTeam);
  if (other != nullptr) {
    const f32 mine = AbleToInterceptBall(f);
    for (cFielder* o : other->m_pBallInterceptOrderedFielders) {
      // Stops at the first opponent that is not strictly better, so ties favour this fielder and
      // later opponents are not examined. This leans on the opponents' list running from best to
      // worst.
      if (o == nullptr || !(AbleToInterceptBall(o) > mine)) break;
      ++k;
    }
  }
  // Ranks the fielder among both teams' eight. Second in its own team with two better opponents
  // gives place 3 and (7 - 3) / 7, about 0.57; last of all gives 0.
  return static_cast<f32>(7 - k) / 7.0f;
}

f32 DoingS2S(cFielder* f) { return Crisp(f != nullptr && f->m_eActionState == ACTION_SHOOT_TO_SCORE); }

f32 WindingUp(cFielder* f) {
  if (f == nullptr || f->m_pShotMeter == nullptr) return 0.0f;
  const eShotMeterState s = f->m_pShotMeter->m_eShotMeterState;
  if (s != SHOT_METER_ACTIVE && s != SHOT_METER_STS_ACTIVE && s != SHOT_METER_STS_TRANSISTION) return 0.0f;
  const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  if (game == nullptr || g_pCurrentlyUpdatingTeam == nullptr) return 0.0f;
  // The windup skill comes from the team being updated, and the mask keeps the index at 0 or 1.
  const int side = g_pCurrentlyUpdatingTeam->m_nSide & 1;
  const f32 windup = game->fShotWindupTime + g_sSkillTweaks[side].fSTSWindupTime;
  // A windup of zero or less counts as complete, which also keeps the division below valid.
  if (!(windup > 0.0f)) return 1.0f;
  // With a windup of 1 second, 0.3 seconds on the meter gives 0.75 and 0.4 seconds or more gives
  // 1.
  return tzClamp01(g_fWindingUpMultiplier * f->m_pShotMeter->m_fTime / windup);
}

f32 Frozen(cFielder* f) { return Crisp(f != nullptr && f->IsFrozen()); }

f32 Invincible(cFielder* f) {
  return Crisp(f != nullptr &&
               (f->m_ePowerup == POWER_UP_STAR || f->mActionShootToScoreVars.isCurrentlyInvincible != 0));
}

f32 Aggressive(cFielder* f) {
  const PlayerTweaks* tweaks = f != nullptr ? f->GetTweaks() : nullptr;
  // The tuning value is passed on without clamping, so the table itself has to keep it between 0
  // and 1.
  return tweaks != nullptr ? static_cast<const FielderTweaks*>(tweaks)->fAggression : 0.0f;
}

// The null test on the other team matters: without it a fielder with no team would match a missing
// team and answer 1.
f32 OnTheirTeam(cFielder* f) { return Crisp(f != nullptr && g_pScriptOtherTeam != nullptr && f->m_pTeam == g_pScriptOtherTeam); }
f32 Striker(cFielder* f) { return Crisp(f != nullptr && f->m_eRole == ROLE_STRIKER); }
f32 Winger(cFielder* f) { return Crisp(f != nullptr && f->m_eRole == ROLE_WINGER); }
f32 Midfield(cFielder* f) { return Crisp(f != nullptr && f->m_eRole == ROLE_MIDFIELD); }
f32 Defence(cFielder* f) { return Crisp(f != nullptr && f->m_eRole == ROLE_DEFENCE); }

f32 Stunned(Goalie* g) { return Crisp(g != nullptr && g->mGoalieActionState == GOALIEACTION_STS_RECOVER); }

f32 Marking(cFielder* marker, cPlayer* marked) {
  if (marker == nullptr || marked == nullptr) return 0.0f;
  StateCheck(static_cast<cPlayer*>(marker) != marked, "pMarking != pMarked");
  return Crisp(marker->m_pMark == marked);
}

f32 RepeatingLastDesire(cFielder* f, eScriptFielderDesire d) {
  // The two enums are compared by number, so the script desires must keep the same values as the
  // fielder's desire states.
  return Crisp(f != nullptr && static_cast<s32>(f->m_ePrevFielderDesireState) == static_cast<s32>(d));
}

f32 LikelyToUsePowerup(cFielder* f, int kind) {
  // The roll comes first, whatever the answer, so the generator advances on
  // every ask.
  f32 chance = 0.0f;
  const int side = f != nullptr ? f->GetSide() & 1 : 0;
  const cTeam* team = f != nullptr ? f->m_pTeam : nullptr;
  const int situation = team != nullptr ? static_cast<int>(team->mpCurrentSituation) : 0;
  // The chances are laid out as one row of powerup types per team situation, so situation 1 and
  // kind 2 land two entries into the second row.
  const int index = situation * SKILL_NUM_POWERUP_TYPES + kind;
  // The kind is checked as well as the index, because a kind out of range could still land on a
  // valid entry in a neighbouring row.
  if (f != nullptr && kind >= 0 && kind < SKILL_NUM_POWERUP_TYPES && index >= 0 && index < SKILL_NUM_USAGE_CHANCES) {
    chance = g_sSkillTweaks[side].PowerupUsageChance[index];
  }
  const f32 roll = RandomChance(chance);
  if (f == nullptr || team == nullptr) return 0.0f;
  // Looks at the second slot only when the first is empty; a powerup waiting behind another is not
  // considered.
  const int next = team->m_ePowerupList[0].type != POWER_UP_NONE ? 0 : 1;
  f32 able = Crisp(f->m_nPowerupAnimID < 0 && static_cast<int>(team->m_ePowerupList[next].type) == kind);
  if (cFuzzyDebugger::IsOn()) {
    // The debugger's return value replaces the answer, so the roll below is combined with what the
    // leaf node hands back.
    able = cFuzzyDebugger::CreateQuestionLeafNode("IsFielder AbleToUsePowerup", able, FuzzyVariant(f),
                                                  FuzzyVariant(static_cast<ePowerUpType>(kind)));
  }
  // Both must hold, so the smaller wins: without the right powerup ready the answer cannot rise
  // above 0, whatever the roll.
  return able <= roll ? able : roll;
}

// ---- accessors --------------------------------------------------------------------

cPlayer* GoalieOf(cPlayer* p) { return p != nullptr && p->m_pTeam != nullptr ? p->m_pTeam->GetGoalie() : nullptr; }

cPlayer* OpponentGoalieOf(cPlayer* p) {
  const cTeam* other = p != nullptr ? FuzzyOtherTeam(p->m_pTeam) : nullptr;
  return other != nullptr ? other->GetGoalie() : nullptr;
}

template <>
const tzVector3& PositionOf<cFielder*>(cFielder* f) {
  // Returns a reference into the fielder, not a copy, and does no null test, so the caller needs a
  // live fielder for as long as it uses the position.
  return f->m_v3Position;
}
