// The threat and control-swap scores.
#include "global/src/ai/scripts/threatscripts.h"

#include <cmath>
#include <cstdint>

#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/releasequestions.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "global/src/ai/scripts/teamscripts.h"

// Rates how dangerous the opposing attack is for a team, and how well a player would serve as the
// next holder of a pad. The swap score is a weighted mean: each term that applies adds its value
// times its weight to S and the weight to W, and the answer is S / W, so a term that does not
// apply leaves the others undiluted. The weights below serve the development branch, while the
// release branch carries its own literals. The threat exists in the development program alone.
const f32 Fuzzy::g_fSwapControllerGoodToShootWeight = 0.5f;
const f32 Fuzzy::g_fSwapControllerLobPassReceiverWeight = 1.0f;
const f32 Fuzzy::g_fSwapControllerAbleToInterceptBall = 1.0f;
const f32 Fuzzy::g_fSwapControllerDistanceToBallWeight = 1.0f;
const f32 Fuzzy::g_fSwapControllerLookAhead = 0.2f;
const f32 Fuzzy::g_fSwapControllerNotOnScreenMult = 0.8f;

namespace {

// The team has the script ball (0 for no team, ball or owner).
f32 BallOwnerT(cTeam* team) {
  const cPlayer* owner = g_pScriptBall != nullptr ? g_pScriptBall->GetOwner() : nullptr;
  return team != nullptr && owner != nullptr && owner->m_pTeam == team ? 1.0f : 0.0f;
}

// The type check makes the downcast valid. A null or a player of another type gives null, which
// GetSwapControllerScore tests before it adds the field-player terms.
cFielder* TsAsFielder(cPlayer* p) { return p != nullptr && p->IsFielderType() ? static_cast<cFielder*>(p) : nullptr; }

f32 TsShotValue(cFielder* f) { return ::FuzzyScript::FloatOf(Fuzzy::GoodToShoot(f)); }

#if !TZ_RELEASE
f32 TsClamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
#endif

// Counts the players that hold a pad and skips empty slots. The team is dereferenced at once, so
// callers must rule out null first.
int TsControlledCount(const cTeam* team) {
  int n = 0;
  for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
    const cPlayer* p = team->m_pPlayers[i];
    if (p != nullptr && p->m_pController != nullptr) ++n;
  }
  return n;
}

// The ground distance between two points each taken `ahead` seconds along
// its velocity.
f32 TsDistanceAhead(const tzVector3& p, const tzVector3& pv, const tzVector3& q, const tzVector3& qv, f32 ahead) {
  // Both points move before the subtraction, so closing speed counts: points 10 apart that close
  // at 5 a second are 9 apart with ahead 0.2. Height is left out.
  const f32 dx = (p.x + pv.x * ahead) - (q.x + qv.x * ahead);
  const f32 dy = (p.y + pv.y * ahead) - (q.y + qv.y * ahead);
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

#if !TZ_RELEASE
// The carrier is used only when the variant really holds a player; an unset answer becomes a null
// carrier. TsShotValue turns the GoodToShoot variant into a float, so that ORF can combine it with
// the breakaway answer.
FuzzyVariant Fuzzy::GetThreatIntensity(cTeam* TheTeam) {
  FUZZY_VALUE_FUNCTION("GetThreatIntensity(cTeam* TheTeam)");
  IF(Is(TheTeam, BallOwnerT)) {
    SETRETURNVALUE(0.0f);
  } ELSE {
    // The attack that threatens the team is the other side's.
    const FuzzyVariant carrier = Fuzzy::GetStrategicBallCarrier(TheTeam != nullptr ? TheTeam->GetOtherTeam() : nullptr);
    cFielder* ballCarrier = TsAsFielder(carrier.mType == FT_PLAYER ? carrier.mData.pPlayer : nullptr);
    IF(Is(ballCarrier, FarToTheirNet)) {
      SETRETURNVALUE(0.0f);
    } ELSE {
      const f32 shot = FZ_ASK_("IsFielder GoodToShoot", ballCarrier, TsShotValue, false);
      const f32 breakaway = Is(ballCarrier, OnBreakaway);
      fzRun_.ReturnPoint("ORF(Is(ballCarrier, GoodToShoot), Is(ballCarrier, OnBreakaway))",
                         FuzzyVariant(ORF(shot, breakaway)));
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}
#endif

// For example, a field player with shot answer 0.6 and interception answer 0.4, whose team has the
// ball and two pads, gets (0.5 * 0.6 + 1 * 0.4) / 1.5 = 0.467 before any further term or factor.
FuzzyVariant Fuzzy::GetSwapControllerScore(cPlayer* ThePlayer) {
  FUZZY_VALUE_FUNCTION("GetSwapControllerScore(cPlayer* ThePlayer)");
  ScriptQuestionCache* cache = g_pScriptCurrentTeam != nullptr ? ScriptQuestionCache::s_pInstance : nullptr;
  // The function's own address is part of the key, which keeps this answer apart from other
  // questions cached for the same player.
  const ScriptQuestionKey key =
      FuzzyScriptCacheKey(static_cast<u32>(reinterpret_cast<std::uintptr_t>(&Fuzzy::GetSwapControllerScore)),
                          FuzzyVariant(ThePlayer));
  FuzzyVariant stored;
  // Both the result and the best confidence are restored, so the return macro hands back the
  // stored answer as it was.
  if (cache != nullptr && cache->Lookup(key, stored)) {
    fzRun_.m_Result = stored;
    fzRun_.m_fBestConfidence = stored.Confidence;
    FUZZY_RETURN;
  }
  // Leaves before the first dereference, with nothing added to the cache.
  if (ThePlayer == nullptr) FUZZY_RETURN;
  cTeam* team = ThePlayer->m_pTeam;
  cFielder* fielder = TsAsFielder(ThePlayer);
  const tzVector3 ballPos = g_pScriptBall != nullptr ? g_pScriptBall->m_v3Position : tzVector3{};
  const tzVector3 ballVel = g_pScriptBall != nullptr ? g_pScriptBall->m_v3Velocity : tzVector3{};
  f32 S = 0.0f;
  f32 W = 0.0f;
#if TZ_RELEASE
  cFielder* R = g_pBall != nullptr ? g_pBall->GetPassTargetFielder() : nullptr;
  // Only a receiver on another team counts here: the term rates how close this player is to the
  // opponent about to get the ball.
  bool receiverTerm = ReceivingPass(R) != 0.0f && static_cast<cPlayer*>(R) != ThePlayer && R->m_pTeam != team;
  const f32 w = ReceivingVolleyPass(R) != 0.0f ? 2.0f : 1.5f;
  // With the ball and more than one pad on the team, shot quality takes the place of the receiver
  // term. A team with a single pad never gets the shot term.
  if (team != nullptr && TsControlledCount(team) > 1 && BallOwnerT(team) != 0.0f && fielder != nullptr) {
    S += 0.5f * TsShotValue(fielder);
    W += 0.5f;
    receiverTerm = false;
  }
  if (receiverTerm) {
    const f32 d = TsDistanceAhead(ThePlayer->m_v3Position, ThePlayer->m_v3Velocity, R->m_v3Position, R->m_v3Velocity, 0.1f);
    S += w * ConfidenceRamp(d, cField::mv3FieldPosition.x, 0.0f);
    W += w;
  }
  if (fielder != nullptr) {
    S += AbleToInterceptBallForSwapController(fielder);
    W += 1.0f;
    // The weight is added inside the condition too, so a player the positional term does not
    // concern is not marked down for it.
    if (ANDF(1.0f - InOffensiveZone(fielder), Defensive(team)) != 0.0f) {
      S += 0.175f * InBetweenMyNetAnd(fielder, g_pScriptBall);
      W += 0.175f;
    }
  }
  // W stays 0 when no term applied, and the score is then 0 instead of a division by zero.
  const f32 score = W > 0.0f ? S / W : 0.0f;
  (void)ballPos;
  (void)ballVel;
#else
  cFielder* R = g_pBall != nullptr ? TsAsFielder(g_pBall->m_pPassTarget) : nullptr;
  // The volley flag counts only while the receiver's desire is one of the two pass-receiving
  // states.
  bool lobReceiver = R != nullptr &&
                     (R->m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
                      R->m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN) &&
                     R->m_DesireReceivePassSharedVars.bVolleyPassReceive != 0;
  if (team != nullptr && TsControlledCount(team) > 1) {
    if (Is(team, BallOwnerT) != 0.0f && fielder != nullptr) {
      S += ::FuzzyScript::FloatOf(Fuzzy::GoodToShoot(fielder)) * g_fSwapControllerGoodToShootWeight;
      W += g_fSwapControllerGoodToShootWeight;
      lobReceiver = false;
    }
  }
  if (lobReceiver) {
    S += NearTo(R, ThePlayer) * g_fSwapControllerLobPassReceiverWeight;
    W += g_fSwapControllerLobPassReceiverWeight;
  }
  if (fielder != nullptr) {
    S += AbleToInterceptBall(fielder) * g_fSwapControllerAbleToInterceptBall;
    W += g_fSwapControllerAbleToInterceptBall;
  } else {
    // A player who is not a fielder has no interception term and is rated by distance to the ball,
    // both taken a little ahead.
    const f32 d = TsDistanceAhead(ThePlayer->m_v3Position, ThePlayer->m_v3Velocity, ballPos, ballVel,
                                  g_fSwapControllerLookAhead);
    const f32 length = 2.0f * cField::mv3FieldPosition.x;
    // The ramp falls from 1 at the ball to 0 at twice the field's x extent, so a quarter of that
    // length gives 0.75. A zero length would divide by zero and counts as 1.
    const f32 c = length == 0.0f ? 1.0f : TsClamp01((d - length) / (0.0f - length));
    S += c * g_fSwapControllerDistanceToBallWeight;
    W += g_fSwapControllerDistanceToBallWeight;
  }
  f32 score = W > 0.0f ? S / W : 0.0f;
  const tzVector3& screen = ThePlayer->m_v3ScreenPosition;
  // One screen coordinate outside -1 to 1 is enough to count as off screen. The score is scaled
  // down, not cleared, so such a player can still win.
  if (screen.x < -1.0f || screen.x > 1.0f || screen.y < -1.0f || screen.y > 1.0f || screen.z < -1.0f ||
      screen.z > 1.0f)
    score *= g_fSwapControllerNotOnScreenMult;
#endif
  FuzzyVariant fFinalScore(score);
  fFinalScore.Confidence = 1.0f;
  fFinalScore.SelectionChance = 1.0f;
  SETRETURNVALUE(fFinalScore);
  // Finished before it is stored, so a later lookup returns the same variant as this call.
  const FuzzyVariant result = fzRun_.Finish();
  if (cache != nullptr) cache->AddToCache(key, result);
  return result;
}
