// The release program's script questions, and the grading helpers.
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/scripts/releasequestions.h"

#include <cmath>
#include <cstdint>

#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/fuzzytweaks.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "global/src/db/gameinfo.h"

// ---- grading and the attacking frame ------------------------------------------------------

namespace {

// The pitch's half length and half width in field units.
constexpr f32 RqkFieldHalfLength = 20.602110f;
constexpr f32 RqkFieldHalfWidth = 12.082500f;

}  // namespace

// A pair with lo above hi works without a special case, because numerator and denominator both
// turn negative: v 3 with limits 10 and 2 gives -7 / -8 = 0.875. The equality test keeps the
// division from running on 0, and its answer of 1 holds whatever v is, which matters to callers
// whose upper limit can be 0.
f32 NormalizeVal(f32 v, f32 lo, f32 hi) {
  if (lo == hi) return 1.0f;
  return tzClamp01((v - lo) / (hi - lo));
}

f32 NormalizeVal(f32 v, const tzVector2& pair) { return NormalizeVal(v, pair.x, pair.y); }

// The sign tells the direction: a at x 0 moving at +3 and b at x 10 moving at -2 give 3 - (-2) =
// 5, while two points drawing apart give a negative rate. Heights and vertical speeds are left
// out.
f32 GetClosingSpeed2D(const tzVector3& aPos, const tzVector3& aVel, const tzVector3& bPos, const tzVector3& bVel) {
  const f32 dx = bPos.x - aPos.x;
  const f32 dy = bPos.y - aPos.y;
  const f32 len = std::sqrt(dx * dx + dy * dy);
  // Two points on one spot have no line between them, and dividing by this length would spoil the
  // unit vector.
  if (len <= 0.0f) return 0.0f;
  const f32 ux = dx / len;
  const f32 uy = dy / len;
  return (aVel.x * ux + aVel.y * uy) - (bVel.x * ux + bVel.y * uy);
}

// Once the gap is positive the width comes out at 0.5: either a is at most 0.5, so 1 - a is at
// least 0.5, or b lies above a and so above 0.5. The grade is therefore twice the gap, full from a
// gap of 0.5 on. FLESS(0.2, 0.4) gives 0.2 / 0.5 = 0.4.
f32 FLESS(f32 a, f32 b) {
  const f32 gap = b - a;
  if (gap <= 0.0f) return 0.0f;
  f32 width = 1.0f - a >= b ? 1.0f - a : b;
  if (width > 0.5f) width = 0.5f;
  return width > 0.0f ? tzClamp01(gap / width) : 1.0f;
}

// Side 1 has both axes negated, a half turn of the pitch, so that x grows towards the goal under
// attack for either side. A field x of 10.301055 is u 0.75 and x 3 for side 0, but u 0.25 and x 1
// for side 1. Both coordinates are read before out is written, so in and out may be the same
// vector.
void FieldLocToAILoc(tzVector3& out, const tzVector3& in, int side) {
  const f32 sign = side == 1 ? -1.0f : 1.0f;
  const f32 u = tzClamp01((sign * in.x + RqkFieldHalfLength) / (2.0f * RqkFieldHalfLength));
  const f32 v = tzClamp01((sign * in.y + RqkFieldHalfWidth) / (2.0f * RqkFieldHalfWidth));
  out.x = 4.0f * u;
  out.y = -1.0f + 2.0f * v;
  out.z = 0.0f;
}

#if TZ_RELEASE

const tzVector2 g_vStallingConfidenceTime = {{{1.0f, 10.0f}}};

namespace {

const FuzzyTweaks* RqTuning() { return FuzzyTuning(); }

// Without a skill table the reaction counts as 0, the slowest, which gives the full delay below.
f32 RqReaction(const cTeam* fallback) {
  const SkillTweaks* s = ScriptUpdatingSkills(fallback);
  return s != nullptr ? s->Off_Reaction : 0.0f;
}

// The updating side's reaction delay, in seconds.
f32 RqReactionDelay(const cTeam* fallback) {
  // A reaction of 1 removes the delay and a reaction of 0 leaves all of fPassDeadZone. Missing
  // tuning gives 0, which NormalizeVal turns into a grade of 1 when it is used as the upper limit
  // against 0.
  const FuzzyTweaks* t = RqTuning();
  return t != nullptr ? t->fPassDeadZone * (1.0f - RqReaction(fallback)) : 0.0f;
}

// The share of the pass's flight that has passed: 1 - the time left over the
// whole flight (0 without a flight).
f32 RqPassProgress() {
  // A flight of 2 seconds with 0.5 left gives 1 - 0.25 = 0.75. Nothing is clamped here, so the
  // share lies in 0 to 1 as long as the timer lies between 0 and the total time.
  const cBall* ball = g_pBall;
  if (ball == nullptr || ball->m_fTotalPassTime <= 0.0f) return 0.0f;
  return 1.0f - ball->m_tPassTargetTimer.GetSeconds() / ball->m_fTotalPassTime;
}

// The desire states that count as receiving. The receiving questions test this first because the
// pass progress belongs to the ball, and would otherwise be credited to a fielder who is not part
// of the pass.
bool RqInReceiveState(const cFielder* f) {
  const eFielderDesireState d = f->m_eFielderDesireState;
  return d == FIELDERDESIRE_ONETIMER || d == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
         d == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
}

f32 RqLength(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The zone grade of a position in the attacking frame of the player's side.
f32 RqZoneOf(const tzVector3& at, const cPlayer* p, bool offensive) {
  // The offensive and defensive grades read the same x, 0 at the own goal to 4 at the other, so
  // the direction of either grade comes entirely from the order of the limits in its tuning pair.
  // The player supplies the side, even when the position is the ball's.
  const FuzzyTweaks* t = RqTuning();
  if (t == nullptr || p == nullptr || p->m_pTeam == nullptr) return 0.0f;
  tzVector3 ai;
  FieldLocToAILoc(ai, at, p->m_pTeam->m_nSide);
  return NormalizeVal(ai.x, offensive ? t->vOffensiveConfidenceDistances : t->vDefensiveConfidenceDistances);
}

}  // namespace

// ---- the pass in flight ---------------------------------------------------------------------

f32 IsPassInPlayDelayed() {
  // The receiver's team is just the fallback for the delay: while a team is updating, that team's
  // reaction counts, even for a pass by its opponents.
  if (g_pBall == nullptr || g_pBall->m_pPassTarget == nullptr) return 0.0f;
  return NormalizeVal(RqPassProgress(), 0.0f, RqReactionDelay(g_pBall->m_pPassTarget->m_pTeam));
}

f32 ReceivingVolleyPassDelayed(cPlayer* p) {
  // The type test has to come before the cast, since a cPlayer need not be a cFielder.
  if (p == nullptr || !p->IsFielderType() || !static_cast<cFielder*>(p)->IsReceivingVolleyPass()) return 0.0f;
  const f32 delay = RqReactionDelay(p->m_pTeam);
  // The floor keeps the upper limit above 0, so a side without any delay still climbs from 0
  // instead of answering 1 from the start. With the floor of 0.1 in force, a progress of 0.05
  // grades 0.5.
  return NormalizeVal(RqPassProgress(), 0.0f, delay > RECEIVE_REACTION_FLOOR ? delay : RECEIVE_REACTION_FLOOR);
}

f32 ReceivingPassDelayed(cFielder* f) {
  if (f == nullptr || !RqInReceiveState(f)) return 0.0f;
  const f32 delay = RqReactionDelay(f->m_pTeam);
  return NormalizeVal(RqPassProgress(), 0.0f, delay > RECEIVE_REACTION_FLOOR ? delay : RECEIVE_REACTION_FLOOR);
}

f32 PassReceiveCloseToDone(cFielder* f) {
  if (f == nullptr || !RqInReceiveState(f)) return 0.0f;
  return RqPassProgress();
}

// ---- team, zones and state ------------------------------------------------------------------

f32 Stalling(cTeam* t) {
  if (t == nullptr) return 0.0f;
  // A timer at 1 second or less grades 0, 5.5 seconds grades 0.5, and 10 seconds or more grades 1.
  return NormalizeVal(t->mtDefensiveZoneTimer.GetSeconds(), g_vStallingConfidenceTime);
}

f32 Difficult(cTeam* t) {
  if (t == nullptr) return 0.0f;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // The mask keeps the side within the two entries of the table; without a game info manager the
  // level falls back to medium.
  const eDifficultyID level = info != nullptr ? info->mCurrentDifficulty[t->m_nSide & 1] : DIFF_MEDIUM;
  // This must come before the scaling, because DIFF_HUMAN marks who plays the side and is not a
  // step on the difficulty scale.
  if (level == DIFF_HUMAN) return 0.5f;
  return tzClamp01(static_cast<f32>(level) * 0.25f);
}

f32 WindingUpForShot(cFielder* f) {
  if (f == nullptr) return 0.0f;
  // The shot meter is asked first, and a meter in another state does not settle the answer: a
  // one-timer or the shoot-to-score action can still make it 1.
  if (f->m_pShotMeter != nullptr) {
    const eShotMeterState s = f->m_pShotMeter->m_eShotMeterState;
    if (s == SHOT_METER_ACTIVE || s == SHOT_METER_STS_ACTIVE || s == SHOT_METER_STS_TRANSISTION) return 1.0f;
  }
  return f->IsPreparingForOneTimer() || f->m_eActionState == ACTION_SHOOT_TO_SCORE ? 1.0f : 0.0f;
}

f32 OnMushrooms(cFielder* f) { return f != nullptr && f->m_ePowerup == POWER_UP_MUSHROOM ? 1.0f : 0.0f; }

f32 FacingSideline(cFielder* f) {
  if (f == nullptr || f->m_pAvoidance == nullptr || !f->m_pAvoidance->m_VeryCloseToSideline) return 0.0f;
  // Facing directions are stored with 65536 units to a full turn, so 16384 is a quarter turn; the
  // factor converts them to radians for cos and sin.
  const f32 a = static_cast<f32>(f->m_aActualFacingDirection) * (6.28318530718f / 65536.0f);
  const tzVector2& n = f->m_pAvoidance->m_SidelineNormal;
  // The negated dot product is positive when the fielder faces against the side line's normal.
  // With a normal of length 1, facing straight against it gives 1 and 60 degrees off gives 0.5;
  // facing along it or parallel to the line ends at 0.
  const f32 d = -(n.x * std::cos(a) + n.y * std::sin(a));
  return d > 0.0f ? d : 0.0f;
}

f32 NearToPlayersNet(cBall* b, cPlayer* p) {
  const FuzzyTweaks* t = RqTuning();
  if (b == nullptr || p == nullptr || t == nullptr || p->m_pTeam == nullptr || p->m_pTeam->m_pNet == nullptr) return 0.0f;
  return NormalizeVal(FuzzyGroundDistance(b->m_v3Position, p->GetAIDefNetLocation(&b->m_v3Position)),
                      t->vNearBallNetConfidenceDistance);
}

f32 Captain(cFielder* f) { return f != nullptr && f->IsCaptain() ? 1.0f : 0.0f; }

f32 AbleToInterceptBallForSwapController(cFielder* f) {
  const FuzzyTweaks* t = RqTuning();
  if (f == nullptr || t == nullptr) return 0.0f;
  // This comes before the ball test, so a frozen or fallen fielder answers 0 even while holding
  // the ball.
  if (f->IsFrozen() || f->IsFallenDown(25.0f)) return 0.0f;
  if (f->m_pBall != nullptr) return 1.0f;
  const f32 w = t->fInterceptBallSwapControlerScoreWeight;
  const int id = f->m_ID;
  // The id is checked before it indexes the team's intercept times; an id out of range, or no
  // team, reads as a time of 0.
  const f32 time = f->m_pTeam != nullptr && id >= 0 && id < g_nNumFieldersPerTeam ? f->m_pTeam->mfBallInterceptTimes[id] : 0.0f;
  const f32 dist = g_pBall != nullptr ? FuzzyGroundDistance(f->m_v3Position, g_pBall->m_v3Position) : 0.0f;
  // The weights add up to 1, so the blend stays within 0 to 1 for a weight in that range. With w
  // 0.6, a time grade of 0.5 and a distance grade of 1 give 0.3 + 0.4 = 0.7.
  return w * NormalizeVal(time, t->vInterceptBallConfidenceTime) +
         (1.0f - w) * NormalizeVal(dist, t->vInterceptBallConfidenceDistance);
}

f32 InOffensiveZone(cPlayer* p) { return p != nullptr ? RqZoneOf(p->m_v3Position, p, true) : 0.0f; }

f32 InDefensiveZone(cPlayer* p) { return p != nullptr ? RqZoneOf(p->m_v3Position, p, false) : 0.0f; }

f32 InDefensiveZoneOfPlayer(cBall* b, cPlayer* p) {
  if (b == nullptr || p == nullptr) return 0.0f;
  return RqZoneOf(b->m_v3Position, p, false);
}

f32 OnTheGround(cPlayer* p) {
  const FuzzyTweaks* t = RqTuning();
  if (p == nullptr || t == nullptr) return 0.0f;
  return NormalizeVal(p->m_v3Position.z, t->vOnGroundConfidenceDistance);
}

f32 Ownerless(cBall* b) { return b != nullptr && b->m_pOwner == nullptr ? 1.0f : 0.0f; }

f32 ClosingTo(cPlayer* p, cBall* b) {
  const FuzzyTweaks* t = RqTuning();
  if (p == nullptr || b == nullptr || t == nullptr) return 0.0f;
  // A player moving away from the ball has a negative closing speed, which the clamp turns into 0.
  return NormalizeVal(GetClosingSpeed2D(p->m_v3Position, p->m_v3Velocity, b->m_v3Position, b->m_v3Velocity), 0.0f,
                      t->fClosingSpeedMax);
}

f32 AbleToUsePowerup(cFielder* f, int kind) {
  if (f == nullptr || f->m_pTeam == nullptr || f->IsPlayingPowerupAnim()) return 0.0f;
  // The team's current power-up: the first slot, or the second while the
  // first is empty.
  const cTeam* team = f->m_pTeam;
  // With both slots empty this is the second slot, whose POWER_UP_NONE matches no real kind.
  const tPowerupSlot& current =
      team->m_ePowerupList[0].type != POWER_UP_NONE ? team->m_ePowerupList[0] : team->m_ePowerupList[1];
  return static_cast<int>(current.type) == kind ? 1.0f : 0.0f;
}

f32 AvoidingPowerups(cFielder* f) {
  const FuzzyTweaks* t = RqTuning();
  if (f == nullptr || f->m_pAvoidance == nullptr || t == nullptr) return 0.0f;
  // The strength of the last push away from power-ups stands for the avoidance, so the grade
  // follows the length of that vector and not its direction.
  return NormalizeVal(RqLength(f->m_pAvoidance->GetLastRepulsionVector(AVOID_POWERUPS)),
                      t->vAvoidPowerupsRepulsionConfidence);
}

f32 StuckOnSidelines(cFielder* f) {
  const FuzzyTweaks* t = RqTuning();
  if (f == nullptr || f->m_pAvoidance == nullptr || t == nullptr) return 0.0f;
  const AvoidController* a = f->m_pAvoidance;
  // Avoiding the side line is not enough by itself. It is joined with a reason for being held
  // there: a side line marked unavoidable, or a push from other fielders or from power-ups.
  const f32 atLine = (a->m_CurrentlyAvoiding & AVOID_SIDELINES) != 0 ? 1.0f : 0.0f;
  const f32 unavoidable = a->m_SidelineUnavoidable ? 1.0f : 0.0f;
  return ANDF(atLine, ORF(unavoidable,
                          NormalizeVal(RqLength(a->GetLastRepulsionVector(AVOID_FIELDERS)),
                                       t->vAvoidFieldersRepulsionConfidence),
                          NormalizeVal(RqLength(a->GetLastRepulsionVector(AVOID_POWERUPS)),
                                       t->vAvoidPowerupsRepulsionConfidence)));
}

// ---- the shot -----------------------------------------------------------------------------

f32 PlayerShotDistance(cFielder* f) {
  const FuzzyTweaks* t = RqTuning();
  const cNet* net = f != nullptr && f->m_pTeam != nullptr ? f->m_pTeam->GetOtherNet() : nullptr;
  if (net == nullptr || t == nullptr) return 0.0f;
  // Unlike the ground distances used elsewhere here, this one includes the height difference.
  const tzVector3 d = {{{f->m_v3Position.x - net->m_v3NetLocation.x, f->m_v3Position.y - net->m_v3NetLocation.y,
                         f->m_v3Position.z - net->m_v3NetLocation.z}}};
  return NormalizeVal(RqLength(d), t->vPlayerShotDistance);
}

// Compares the keeper's distance from its goal line with the shooter's distance from the goal, so
// the same error weighs more from close range: a keeper 1 unit off grades the ratio 0.1 for a
// shooter 10 units away, but 0.25 at 4 units.
f32 GoalieOutOfPosition(cFielder* f) {
  const FuzzyTweaks* t = RqTuning();
  if (f == nullptr || t == nullptr) return 0.0f;
  const cPlayer* g = OpponentGoalieOf(f);
  if (g == nullptr || g->m_pTeam == nullptr || g->m_pTeam->m_pNet == nullptr || f->m_pTeam == nullptr ||
      f->m_pTeam->GetOtherNet() == nullptr)
    return 0.0f;
  const f32 half = 0.5f * cNet::m_fNetWidth;
  f32 y = g->m_v3Position.y;
  // The nearest point of the goal line lies between the posts, taken as half a net width either
  // side of y 0. A keeper at y 5 with a half width of 3 is measured to y 3, so standing wide of a
  // post counts as out of position too.
  y = y < -half ? -half : (y > half ? half : y);
  const tzVector3 q = {{{g->m_pTeam->m_pNet->m_v3NetLocation.x, y, g->m_v3Position.z}}};
  f32 b = FuzzyGroundDistance(g->m_v3Position, q);
  f32 a = FuzzyGroundDistance(f->m_v3Position, f->GetAIOffNetLocation(nullptr));
  // A distance of 0 is replaced by 0.1 so that the ratio stays finite and above 0. The negated
  // test also catches a value that is not a number.
  if (!(b > 0.0f)) b = 0.1f;
  if (!(a > 0.0f)) a = 0.1f;
  return NormalizeVal(b / a, t->vGoalieOutOfPositionDistance);
}

// ---- the scripts --------------------------------------------------------------------------

namespace {

// The function's own address, cut to 32 bits, serves as its cache number, so no list of numbers
// has to be kept. Such numbers hold for one run of the program and must not be saved.
template <typename Function>
u32 RqCacheNumberOf(Function* function) {
  return static_cast<u32>(reinterpret_cast<std::uintptr_t>(function));
}

// A cached function: the stored answer when the cache holds one, else the
// script's; kept until the script globals are next cleared (not kept outside
// a team's or a player's update).
ScriptQuestionCache* RqCache() { return g_pScriptCurrentTeam != nullptr ? ScriptQuestionCache::s_pInstance : nullptr; }

// Runs a script body at most once per key while the cache holds the answer. The body writes to the
// caller's frame, so a return inside it leaves just the body: Finish still runs and the result is
// stored, which means the answer for a null argument is cached as well.
template <typename Script>
FuzzyVariant RqCachedRun(u32 number, const FuzzyVariant& argument, ::FuzzyScript::Frame& frame, Script script) {
  ScriptQuestionCache* cache = RqCache();
  const ScriptQuestionKey key = FuzzyScriptCacheKey(number, argument);
  FuzzyVariant stored;
  if (cache != nullptr && cache->Lookup(key, stored)) {
    // A stored answer is put into the frame with its confidence, so that Finish closes a hit and a
    // fresh run in the same way.
    frame.m_Result = stored;
    frame.m_fBestConfidence = stored.Confidence;
  } else {
    script();
  }
  const FuzzyVariant result = frame.Finish();
  if (cache != nullptr) cache->AddToCache(key, result);
  return result;
}

// These wrappers reduce a script's variant to a plain f32, so that it can be passed to AmI, IsNot
// and the like as the simple questions are. The variant's confidence is dropped.
f32 RqDangerValue(cFielder* f) { return ::FuzzyScript::FloatOf(Fuzzy::InDanger(f)); }
f32 RqShotValue(cFielder* f) { return ::FuzzyScript::FloatOf(Fuzzy::GoodToShoot(f)); }
f32 RqPickupValue(cPlayer* p) { return ::FuzzyScript::FloatOf(Fuzzy::GoalieAndGonnaPickupBall(p)); }
f32 RqGameNearlyOver() { return TimeNearlyOver(g_pGame); }

}  // namespace

// Works without a script frame, so it looks up and stores its answer by hand. The danger is in the
// value; the confidence is 1 even when the value is 0 or the fielder is null.
FuzzyVariant Fuzzy::InDanger(cFielder* f) {
  const ScriptQuestionKey key = FuzzyScriptCacheKey(RqCacheNumberOf(&Fuzzy::InDanger), FuzzyVariant(f));
  ScriptQuestionCache* cache = RqCache();
  FuzzyVariant answer;
  if (cache != nullptr && cache->Lookup(key, answer)) return answer;
  f32 value = 0.0f;
  if (f != nullptr)
    value = ORF(FGREATER(NOTF(Open(f)), 0.35f), AvoidingPowerups(f), StuckOnSidelines(f), Pressured(f), Attacked(f));
  answer = FuzzyVariant(value);
  answer.Confidence = 1.0f;
  if (cache != nullptr) cache->AddToCache(key, answer);
  return answer;
}

FuzzyVariant Fuzzy::InDangerDelayed(cFielder* f) {
  FUZZY_VALUE_FUNCTION("InDangerDelayed(cFielder* f)");
  return RqCachedRun(RqCacheNumberOf(&Fuzzy::InDangerDelayed), FuzzyVariant(f), fzRun_, [&]() {
    if (f == nullptr) return;
    // Danger from power-ups or the side line is returned as it stands. The reaction delay applies
    // to the branch below, where the danger comes from opponents.
    IF(ORF(Is(f, AvoidingPowerups), Is(f, StuckOnSidelines))) {
      SETRETURNVALUE(CurrentConfidence);
    } ELSE {
      IF(ORF(FGREATER(IsNot(f, Open), 0.2f), Is(f, Pressured), Is(f, Attacked))) {
        // The threshold falls from 0.65 at reaction 0 to 0.2 at reaction 1, so quicker sides
        // notice weaker threats. At reaction 0.5 it is 0.425, and a confidence of 0.7125 grades
        // 0.2875 / 0.575 = 0.5.
        f32 lo = 0.65f + (0.2f - 0.65f) * RqReaction(f->m_pTeam);
        // The exact comparison works because level 0 times 0.25 is exactly 0. On that level a
        // confidence of 0.95 grades just 0.5, and 0.9 or less grades 0.
        if (Difficult(f->m_pTeam) == 0.0f) lo = 0.9f;
        SETRETURNVALUE(NormalizeVal(CurrentConfidence, lo, 1.0f));
      } ENDIF
    } ENDIF
  });
}

// The AmI questions look at the script's current fielder, while f serves as the cache key. Call
// this with f current, or one fielder's answer is stored under another.
FuzzyVariant Fuzzy::InGoodWindupPosition(cFielder* f) {
  FUZZY_VALUE_FUNCTION("InGoodWindupPosition(cFielder* f)");
  return RqCachedRun(RqCacheNumberOf(&Fuzzy::InGoodWindupPosition), FuzzyVariant(f), fzRun_, [&]() {
    IF(ORF(FLESS(AmI(InOffensiveZone), 0.4f), FGREATER(AmI(FarToTheirNet), 0.85f))) {
      SETRETURNVALUE(0.0f);
    } ELSE {
      const f32 open = ANDF(ORF(FGREATER(AmI(WideOpen), 0.3f), AmI(Invincible)), AmI(InOffensiveZone));
      const f32 safe = ANDF(NOTF(AmI(RqDangerValue)), AmINot(FarToTheirNet));
      const f32 urgent = ANDF(IsMyTeam(Losing), IsGame(RqGameNearlyOver));
      const f32 g = AmI(RqShotValue);
      const f32 front = AmI(InFrontOfTheirNet);
      IF(FLESS(front, 0.4f)) {
        // Close to the end with the team losing, urgency makes up half the grade, so a mediocre
        // shot becomes acceptable: urgent 0.8 and shot 0.6 give 0.4 + 0.3 = 0.7.
        IF(urgent) {
          SETRETURNVALUE(0.5f * urgent + 0.5f * g);
        } ELSE {
          SETRETURNVALUE(g);
        } ENDIF
      } ELSE {
        IF(AmI(LikelyToScore)) {
          SETRETURNVALUE(CurrentConfidence);
        } ENDIF
        IF(urgent) {
          // In both formulas of this branch the weights add up to 1, which keeps the grade within
          // 0 to 1. With front 1, urgent 0.8 and 0.6 from the ORF, this one gives 0.2 + 0.2 + 0.33
          // = 0.73.
          SETRETURNVALUE(0.2f * front + 0.25f * urgent + 0.55f * ORF(g, safe, open));
        } ELSE {
          SETRETURNVALUE(0.7f * ORF(g, safe, open) + 0.3f * front);
        } ENDIF
      } ENDIF
    } ENDIF
  });
}

// Joins four grades: being a keeper, being close to the ball, closing in on it and being able to
// reach it. The answer is not cached, so each call works it out again.
FuzzyVariant Fuzzy::GoalieAndGonnaPickupBall(cPlayer* p) {
  f32 value = 0.0f;
  if (p != nullptr) {
    const f32 keeper = GoalieType(p);
    const f32 close = CloseToBall(p);
    // The closing speed is taken to the script context's ball, so it counts as 0 when no context
    // is set.
    const f32 closing = g_pScriptBall != nullptr ? ClosingTo(p, g_pScriptBall) : 0.0f;
    const f32 able = AbleToInterceptBall(p);
    value = ANDF(keeper, close, closing, able);
  }
  FuzzyVariant answer(value);
  answer.Confidence = 1.0f;
  return answer;
}

FuzzyVariant Fuzzy::GetPowerupToUseForPassReceiveDefence(cFielder* f) {
  FUZZY_VALUE_FUNCTION("GetPowerupToUseForPassReceiveDefence(cFielder* f)");
  if (f != nullptr) {
    cTeam* team = f->m_pTeam;
    // Power-ups are considered for a fielder on screen whose team is not under user control, and
    // while neither keeper is about to collect the ball.
    IF(ANDF(Is(f, OnScreen), IsNot(team, UserControlledT), IsNot(OpponentGoalieOf(f), RqPickupValue),
            IsNot(GoalieOf(f), RqPickupValue))) {
      // The loop relies on the kinds from POWER_UP_GREEN_SHELL to POWER_UP_BLASTIK having
      // consecutive values; a kind added between them is offered here as well.
      for (int kind = POWER_UP_GREEN_SHELL; kind <= POWER_UP_BLASTIK; ++kind) {
        IF(Is2(f, LikelyToUsePowerup, kind)) {
          SETRETURNVALUE(kind);
        } ENDIF
      }
      // A mushroom is for catching up with a ball that is not high and not yet near, and is not
      // considered while one is already working.
      IF(ANDF(IsBallNot(High), IsNot(f, NearToBall), Is(f, ChasingBall))) {
        IF(AmINot(OnMushrooms)) {
          IF(Is2(f, LikelyToUsePowerup, static_cast<int>(POWER_UP_MUSHROOM))) {
            SETRETURNVALUE(static_cast<int>(POWER_UP_MUSHROOM));
          } ENDIF
        } ENDIF
      } ENDIF
      IF(ANDF(IsNot(f, InDefensiveZone), Is(f, Captain), ORF(Is(f, ReceivingPass), Is(f, BallOwner)))) {
        IF(Is2(f, LikelyToUsePowerup, static_cast<int>(POWER_UP_STAR))) {
          SETRETURNVALUE(static_cast<int>(POWER_UP_STAR));
        } ENDIF
      } ENDIF
    } ENDIF
  }
  FUZZY_RETURN;
}

#endif  // TZ_RELEASE
