// The interim first-touch decisions and hit target.
#include "global/src/ai/scripts/fuzzyinterim.h"

#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"

// Answers the first-touch, hit-target and marking questions with stand-by results; setting
// bFirstTouchSet in g_InterimAnswers replaces both first-touch answers at once, while the other
// two questions ignore it.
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
  // A null fielder and a fielder without an opponent end alike, as a null player at confidence 0.
  cPlayer* target = fielder != nullptr ? fielder->GetClosestOpponentFielder() : nullptr;
  FuzzyVariant answer(target);
  answer.Confidence = target != nullptr ? 1.0f : 0.0f;
  return answer;
}

FuzzyVariant Fuzzy::ShouldIMarkBallOwner(cFielder*) { return FuzzyVariant(0.0f); }
