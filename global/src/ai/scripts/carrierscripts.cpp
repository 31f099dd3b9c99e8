// The ball carrier's sub-scripts and value scripts.
#include "global/src/ai/scripts/carrierscripts.h"

#include "global/src/ai/fielder.h"
#include "global/src/ai/player.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/spacesearch.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/releasequestions.h"
#include "global/src/ai/scripts/scriptlanguage.h"

// Scores a ball carrier's options with fuzzy conditions and turns the good ones into queued shot
// and pass desires. The two sub-scripts take their judgements from the common script's decisions
// and weigh each desire's chance by a skill value and a fielder attribute. The two value scripts
// queue nothing and only grade running on with the ball or breaking away. The code leans on shared
// script state, above all the current script fielder, which must be set before the sub-scripts
// run.
f32 Fuzzy::g_fCutAndBreakSearchRadius = 8.0f;

namespace {

// One skill chance of the updating side, 0 without one.
f32 SkillChance(f32 SkillTweaks::*chance) {
  // The member pointer picks the skill column, so one helper serves the shot, chip, ground pass
  // and volley pass chances. Without a script fielder the lookup is made with a null team.
  const SkillTweaks* skills = ScriptUpdatingSkills(g_pScriptCurrentFielder != nullptr ? g_pScriptCurrentFielder->m_pTeam : nullptr);
  return skills != nullptr ? skills->*chance : 0.0f;
}

#if !TZ_RELEASE
// The fielder is its team's captain (the release program has its own).
f32 Captain(cFielder* f) { return f != nullptr && f->IsCaptain() ? 1.0f : 0.0f; }
#endif

// How free the line from the player to the pass target held in the value
// is; 0 when the value holds no player.
f32 OpenTo(const cPlayer* a, const FuzzyVariant& target) {
  // The type tag is checked before the player pointer is read, because the value may hold
  // something else or nothing, as when no pass target was found.
  return target.mType == FT_PLAYER && target.mData.pPlayer != nullptr ? ::OpenTo(a, target.mData.pPlayer) : 0.0f;
}

}  // namespace

// A fuzzy IF whose recorded label is given, for a condition whose code is
// not its text.
#define IF_LABELLED(label, condition) FZ_IF_(label, (condition), __COUNTER__)
// The float of a value script asked of ME, and its complement.
#define ShouldINot(F)                                                                                              \
  ::FuzzyScript::AskAbout("AmINot " #F, ME, [&](auto* fzSubject_) { return ::FuzzyScript::FloatOf(F(fzSubject_)); }, \
                          true)

// ---- shooting and passing -----------------------------------------------------------------

FuzzyVariant Fuzzy::DoShooting(float fConfidence, cDecisionEntity* pEntity) {
  FUZZY_SUBSCRIPT("DoShooting", fConfidence, pEntity);
  IF(AmINot(FarToTheirNet)) {
    // The weights add up to 1, so the score stays within 0 to 1: squarely in front of the net (1)
    // but half open (0.5) gives 0.6 + 0.2 = 0.8.
    const f32 fWindupScore = WSUM(AmI(InFrontOfTheirNet), 0.6f, AmI(Open), 0.4f);
    // This gives a wide open captain a second way to the wound-up shot, even with a poor windup
    // score; for anyone else it is 0.
    const f32 fCaptainScore = ANDF(AmI(Captain), AmI(WideOpen));
    IF_LABELLED("ORF(fWindupScore, fCaptainScore, AmI(GoodToShoot))",
                ORF(fWindupScore, fCaptainScore, ShouldI(GoodToShoot))) {
      SETDESIRE_CHANCE(FIELDERDESIRE_WINDUP_SHOT, -1.0f, fvNotSet, fvNotSet,
                       CalcSelectChance(SkillChance(&SkillTweaks::Off_ShootingChance), AmI(Shooter)));
    } ENDIF
    IF_LABELLED("AmI(GoodToChipShot)", ShouldI(GoodToChipShot)) {
      // The chip test stands beside the wound-up shot's, not in its ELSE, so one call can queue
      // both desires. The chance uses the chip skill but the same shooting attribute.
      SETDESIRE_CHANCE(FIELDERDESIRE_SHOOT, 0.0f, FuzzyVariant(false), FuzzyVariant(true),
                       CalcSelectChance(SkillChance(&SkillTweaks::Off_ChipShotChance), AmI(Shooter)));
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::DoPassing(float fConfidence, cDecisionEntity* pEntity) {
  FUZZY_SUBSCRIPT("DoPassing", fConfidence, pEntity);
  // The target's confidence is its rating as a receiver. With no team mate worth a pass it is 0,
  // and neither pass below is queued.
  const FuzzyVariant theBestPassTarget = Fuzzy::GetBestPassTarget(ME);
  IF(theBestPassTarget.Confidence) {
    // The target is already chosen here; the openness of the line decides only between a ground
    // pass and a volley.
    IF(AmI2(OpenTo, theBestPassTarget)) {
      SETDESIRE_CHANCE(FIELDERDESIRE_WINDUP_PASS, 0.0f, theBestPassTarget, FuzzyVariant(false),
                       CalcSelectChance(SkillChance(&SkillTweaks::Off_GroundPassChance), AmI(Passer)));
    } ELSE {
      SETDESIRE_CHANCE(FIELDERDESIRE_WINDUP_PASS, 0.0f, theBestPassTarget, FuzzyVariant(true),
                       CalcSelectChance(SkillChance(&SkillTweaks::Off_VolleyPassChance), AmI(Passer)));
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}

// ---- the carrier's values -----------------------------------------------------------------

FuzzyVariant Fuzzy::GoodBallCarrier(cFielder* TheFielder) {
  // Return points compete by confidence and do not end the script, so the invincible case is
  // weighed against the positional ones below it. The AmI and ShouldINot questions concern the
  // current script fielder and the others the argument, so the two should be the same fielder.
  FUZZY_VALUE_FUNCTION("GoodBallCarrier(cFielder* TheFielder)");
  IF(AmI(Invincible)) {
    SETRETURNVALUE(ShouldINot(GoodToShoot));
  } ENDIF
  IF(ORF(Is(TheFielder, Defence), Is(TheFielder, Midfield))) {
    IF(ANDF(Is(TheFielder, OpenToTheirNet), Is(TheFielder, LikelyToScore))) {
      // With a running confidence of 0.8 and pressure of 0.4, this gives 0.4 + 0.3 = 0.7.
      SETRETURNVALUE(WSUM( CurrentConfidence, 0.5f, IsNot(TheFielder, Pressured), 0.5f));
    } ELSE {
      IF(Is(TheFielder, FarToTheirNet)) {
        SETRETURNVALUE(IsNot(TheFielder, Pressured));
      } ELSE {
        SETRETURNVALUE(WSUM( NOTF(CurrentConfidence), 0.3f, IsNot(TheFielder, Pressured), 0.7f));
      } ENDIF
    } ENDIF
  } ELSE {
    IF(ORF(Is(TheFielder, CloseToTheirGoalie), IsNot(TheFielder, InFrontOfTheirNet))) {
      // The surer the script is of this bad position, the lower the value: a running confidence of
      // 0.8 returns 0.2.
      SETRETURNVALUE(NOTF(CurrentConfidence));
    } ELSE {
      IF(Is(TheFielder, CloseToFormationPosition)) {
        // Trouble outweighs position here: at full confidence, with pressure at 0.5 and the other
        // two at 0, the value is 0.2 + 0.4 = 0.6.
        SETRETURNVALUE(WSUM( CurrentConfidence, 0.2f, NOTF( ORF(Is(TheFielder, NearToTheirGoalie), Is(TheFielder, Pressured), Is(TheFielder, Attacked))), 0.8f));
      } ELSE {
        IF(FGREATER( ORF(AmI(Attacked), AmI(Pressured), AmI(NearToTheirGoalie)), 0.4f)) {
          SETRETURNVALUE(NOTF(CurrentConfidence));
        } ELSE {
          SETRETURNVALUE(WSUM(AmI(OnBreakaway), 0.5f, ShouldINot(GoodToShoot), 0.5f));
        } ENDIF
      } ENDIF
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::CutAndBreak(cPlayer* ThePlayer) {
  // Unlike the common script's cached decisions, this one searches afresh on each call that gets
  // past the distance test, so repeated questions repeat the cost.
  FUZZY_VALUE_FUNCTION("CutAndBreak(cPlayer* ThePlayer)");
  IF(Is(ThePlayer, FarToTheirNet)) {
    SETRETURNVALUE(0.0f);
  } ELSE {
    SSearchCutAndBreak search(ThePlayer);
    search.m_iSSearchRadiusResolution = g_iSSearchRadiusResolution;
    search.m_iSSearchAngleResolution = g_iSSearchAngleResolution;
    search.m_bDebugOn = false;
    search.m_bDrawSearchSpace = false;
    // The best spot itself is not kept: the run searches again when it starts.
    tzVector3 v3Best = ThePlayer->m_v3Position;
    const f32 fCutAndBreakScore =
        search.FindBestPosition(v3Best, ThePlayer->m_v3Position, DIR_NONE, nullptr, g_fCutAndBreakSearchRadius, 0x8000);
    SETRETURNVALUE(fCutAndBreakScore);
  } ENDIF
  FUZZY_RETURN;
}
