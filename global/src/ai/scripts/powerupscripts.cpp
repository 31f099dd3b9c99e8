// The power-up target and use scripts of the offensive and loose-ball plays.
#include "global/src/ai/scripts/powerupscripts.h"

#include "global/src/ai/ball.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/playcalls.h"
#include "global/src/ai/scripts/scriptlanguage.h"

namespace {

constexpr eScriptFielderDesire edUseKind = static_cast<eScriptFielderDesire>(FIELDERDESIRE_USE_POWERUP);

// The player a target search's answer holds, or null.
cPlayer* TargetPlayer(const FuzzyVariant& target) {
  return target.mType == FT_PLAYER ? target.mData.pPlayer : nullptr;
}

// A power-up kind as an option.
FuzzyVariant KindOption(ePowerUpType kind) { return FuzzyVariant(kind); }

// The opposing field player at slot i, or null.
cFielder* Candidate(int i) { return ::g_pScriptOtherTeam != nullptr ? ::g_pScriptOtherTeam->GetFielder(i) : nullptr; }

}  // namespace

// A fuzzy IF whose recorded label is given, for a condition whose code is
// not its text.
#define IF_LABELLED(label, condition) FZ_IF_(label, (condition), __COUNTER__)
// The use question of one kind for ME, asked through the plays' table.
#define AmILikelyToUse(kind) \
  FZ_ASK2_("AmI LikelyToUsePowerup", ME, ::Fuzzy::g_PlayScriptCalls.LikelyToUsePowerup, static_cast<int>(kind), false)
// A kind's use, queued when ME is likely to use it now; its second option as
// given.
#define USE_KIND(kind, opt2)                                              \
  IF_LABELLED("AmI2(LikelyToUsePowerup, " #kind ")", AmILikelyToUse(kind)) { \
    SETDESIRE(edUseKind, 0.0f, KindOption(kind), (opt2));                    \
  }                                                                       \
  ENDIF

// ---- targets --------------------------------------------------------------------------------

FuzzyVariant Fuzzy::GetPowerupTargetOffensive(cTeam* TheTeam) {
  FUZZY_VALUE_FUNCTION("GetPowerupTargetOffensive(cTeam* TheTeam)");
  (void)TheTeam;
  for (int i = 0; i < 4; ++i) {
    cFielder* const theOpponent = Candidate(i);
    if (theOpponent == nullptr) continue;
    IF(ANDF(IsNot(theOpponent, Incapacitated), IsNot(theOpponent, Invincible))) {
      IF(WSUM(AmI2(NearTo, theOpponent), 0.4f, AmI2(ClosingTo, theOpponent), 0.4f, Is2(theOpponent, Marking, ME),
              0.2f)) {
        SETRETURNVALUE(theOpponent);
      } ENDIF
    } ENDIF
  }
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::GetPowerupTargetLoose(cTeam* TheTeam) {
  FUZZY_VALUE_FUNCTION("GetPowerupTargetLoose(cTeam* TheTeam)");
  (void)TheTeam;
  for (int i = 0; i < 4; ++i) {
    cFielder* const theOpponent = Candidate(i);
    if (theOpponent == nullptr) continue;
    IF(ANDF(IsNot(theOpponent, Incapacitated), Is(theOpponent, ChasingBall))) {
      IF(WSUM(AmI2(NearTo, theOpponent), 0.3f, Is(theOpponent, NearToBall), 0.7f)) {
        SETRETURNVALUE(theOpponent);
      } ENDIF
    } ENDIF
  }
  FUZZY_RETURN;
}

// ---- use ------------------------------------------------------------------------------------

FuzzyVariant Fuzzy::UsePowerupOffensive(f32 conf, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("UsePowerupOffensive", conf, pDecision);
  // Not recorded: the node just opened stays empty, and the run's end puts
  // the recorder back as it found it.
  cFuzzyDebugger::SetOn(false, false);
  const FuzzyVariant theTarget = g_PlayScriptCalls.GetPowerupTargetOffensive(::g_pScriptCurrentTeam);
  const auto GoodBallCarrier = [](cFielder* f) { return ::FuzzyScript::FloatOf(g_PlayScriptCalls.GoodBallCarrier(f)); };
  IF_LABELLED("WSUM( theTarget.Confidence, 0.5f, AmI(GoodBallCarrier), 0.25f, AmI(Pressured), 0.25f)",
              WSUM(theTarget.Confidence, 0.5f, AmI(GoodBallCarrier), 0.25f, AmI(Pressured), 0.25f)) {
    USE_KIND(POWER_UP_GREEN_SHELL, theTarget);
    USE_KIND(POWER_UP_RED_SHELL, theTarget);
    USE_KIND(POWER_UP_QUILLO_SHELL, theTarget);
    USE_KIND(POWER_UP_FREEZE_SHELL, theTarget);
    USE_KIND(POWER_UP_BANANA, theTarget);
    USE_KIND(POWER_UP_BLASTIK, theTarget);
  } ENDIF
  IF_LABELLED("WSUM( AmI(FarToTheirNet), 0.3f, AmI(GoodBallCarrier), 0.2f, AmI(Pressured), 0.3f , "
              "AmI(OpenToTheirNet), 0.2f )",
              WSUM(AmI(FarToTheirNet), 0.3f, AmI(GoodBallCarrier), 0.2f, AmI(Pressured), 0.3f, AmI(OpenToTheirNet),
                   0.2f)) {
    USE_KIND(POWER_UP_MUSHROOM, fvNotSet);
  } ENDIF
  IF_LABELLED("WSUM( AmI(Pressured), 0.67f, AmI(GoodBallCarrier), 0.33f )",
              WSUM(AmI(Pressured), 0.67f, AmI(GoodBallCarrier), 0.33f)) {
    USE_KIND(POWER_UP_STAR, fvNotSet);
  } ENDIF
  USE_KIND(POWER_UP_GRINDEL, fvNotSet);
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::UsePowerupLoose(f32 conf, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("UsePowerupLoose", conf, pDecision);
  cFuzzyDebugger::SetOn(false, false);
  IF_LABELLED("NOTF(ORF(IsMyGoalie(BallOwner), IsOtherGoalie(BallOwner), IsBall(CloseToMyNetB), "
              "IsBall(CloseToTheirNetB) ))",
              NOTF(ORF(IsMyGoalie(BallOwner), IsOtherGoalie(BallOwner), IsBall(CloseToMyNetB),
                       IsBall(CloseToTheirNetB)))) {
    const FuzzyVariant theTarget = g_PlayScriptCalls.GetPowerupTargetLoose(::g_pScriptCurrentTeam);
    cPlayer* const target = TargetPlayer(theTarget);
    IF_LABELLED("WSUM( theTarget.Confidence, 0.5f, MoreThan(NearToBall, theTarget, ME), 0.5f )",
                WSUM(theTarget.Confidence, 0.5f, MoreThan(NearToBall, target, static_cast<cPlayer*>(ME)), 0.5f)) {
      USE_KIND(POWER_UP_GREEN_SHELL, theTarget);
      USE_KIND(POWER_UP_RED_SHELL, theTarget);
      USE_KIND(POWER_UP_QUILLO_SHELL, theTarget);
      USE_KIND(POWER_UP_FREEZE_SHELL, theTarget);
      USE_KIND(POWER_UP_BANANA, theTarget);
      USE_KIND(POWER_UP_BLASTIK, theTarget);
      USE_KIND(POWER_UP_MUSHROOM, fvNotSet);
      USE_KIND(POWER_UP_STAR, fvNotSet);
    } ENDIF
  } ENDIF
  USE_KIND(POWER_UP_GRINDEL, fvNotSet);
  FUZZY_RETURN;
}
