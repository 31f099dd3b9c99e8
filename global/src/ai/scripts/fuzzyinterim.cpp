// The fuzzy questions the audio asks (interim: no answer yet), and the
// interim first-touch decisions, hit target and openness.
#include "global/src/ai/scripts/fuzzyinterim.h"

#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/team.h"

FuzzyVariant Fuzzy::GoodToShoot(cFielder*) { return FuzzyVariant(0.0f); }

Fuzzy::InterimAnswers Fuzzy::g_InterimAnswers;

FuzzyVariant Fuzzy::GetBestPassReceiveAction(cFielder*) {
  if (g_InterimAnswers.bFirstTouchSet) return g_InterimAnswers.passReceiveAction;
  FuzzyVariant none(ACTION_NEED_ACTION);
  none.Confidence = 0.0f;
  return none;
}

FuzzyVariant Fuzzy::GetBestLooseBallAction(cFielder*) {
  if (g_InterimAnswers.bFirstTouchSet) return g_InterimAnswers.looseBallAction;
  FuzzyVariant none(ACTION_NEED_ACTION);
  none.Confidence = 0.0f;
  return none;
}

FuzzyVariant Fuzzy::GetBestHitTarget(cFielder* fielder) {
  cPlayer* target = fielder != nullptr ? fielder->GetClosestOpponentFielder() : nullptr;
  FuzzyVariant answer(target);
  answer.Confidence = target != nullptr ? 1.0f : 0.0f;
  return answer;
}

FuzzyVariant Fuzzy::ShouldIMarkBallOwner(cFielder*) { return FuzzyVariant(0.0f); }

f32 OnBreakaway(cFielder*) { return 0.0f; }

f32 Attacked(cFielder*) { return 0.0f; }

f32 Pressured(cFielder* fielder) {
  if (fielder == nullptr) return 0.0f;
  return NearTo(fielder, fielder->GetClosestOpponentFielder());
}

f32 OpenTo(cFielder* fielder, cPlayer* other) {
  if (fielder == nullptr || other == nullptr) return 0.0f;
  if (Fuzzy::g_InterimAnswers.fOpenTo >= 0.0f) return Fuzzy::g_InterimAnswers.fOpenTo;
  const cTeam* opponents = g_pTeams[(fielder->GetSide() + 1) & 1];
  return OpenToPosition(fielder->m_v3Position, other->m_v3Position, opponents, fielder, other, false);
}
