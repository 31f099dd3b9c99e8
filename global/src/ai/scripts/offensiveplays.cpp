// The offensive and loose-ball plays' scripts: the default plays and their
// abort rules.
#include "global/src/ai/scripts/offensiveplays.h"

#include "engine/global/src/debug/profile.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/playcalls.h"
#include "global/src/ai/scripts/scriptlanguage.h"

namespace {

// The desires these scripts queue, by the scripts' names for them.
constexpr eScriptFielderDesire edRunToNet = static_cast<eScriptFielderDesire>(FIELDERDESIRE_RUN_TO_NET);
constexpr eScriptFielderDesire edDeke = static_cast<eScriptFielderDesire>(FIELDERDESIRE_DEKE);
constexpr eScriptFielderDesire edCutAndBreak = static_cast<eScriptFielderDesire>(FIELDERDESIRE_CUT_AND_BREAK);
constexpr eScriptFielderDesire edGetOpen = static_cast<eScriptFielderDesire>(FIELDERDESIRE_GET_OPEN);
constexpr eScriptFielderDesire edRunUpfield = static_cast<eScriptFielderDesire>(FIELDERDESIRE_RUN_UPFIELD);
constexpr eScriptFielderDesire edGetInPosition = static_cast<eScriptFielderDesire>(FIELDERDESIRE_GET_IN_POSITION);
constexpr eScriptFielderDesire edHitOpponent = static_cast<eScriptFielderDesire>(FIELDERDESIRE_HIT);
constexpr eScriptFielderDesire edInterceptBall = static_cast<eScriptFielderDesire>(FIELDERDESIRE_INTERCEPT_BALL);
constexpr eScriptFielderDesire edMarkOpponent = static_cast<eScriptFielderDesire>(FIELDERDESIRE_MARK);

// How good a deker the fielder is (its class's dekeing attribute).
f32 Deker(cFielder* f) {
  const PlayerTweaks* tweaks = f != nullptr ? f->GetTweaks() : nullptr;
  return tweaks != nullptr ? static_cast<const FielderTweaks*>(tweaks)->fDekeing : 0.0f;
}

// The current fielder's own keeper and the other side's.
Goalie* MyGoalie() { return ::FuzzyScript::GoalieOfTeam(ME != nullptr ? ME->m_pTeam : nullptr); }
Goalie* TheirGoalie() { return ::FuzzyScript::GoalieOfTeam(ME != nullptr ? FuzzyOtherTeam(ME->m_pTeam) : nullptr); }

// The player a value holds, or null.
cPlayer* PlayerOf(const FuzzyVariant& v) { return v.mType == FT_PLAYER ? v.mData.pPlayer : nullptr; }

}  // namespace

// A fuzzy IF whose recorded label is given, for a condition whose code is
// not its text.
#define IF_LABELLED(label, condition) FZ_IF_(label, (condition), __COUNTER__)
// The float of a value script of the plays' table asked of ME.
#define ShouldICall(name)                                                                                 \
  ::FuzzyScript::AskAbout("AmI " #name, ME,                                                               \
                          [&](auto* fzSubject_) {                                                         \
                            return ::FuzzyScript::FloatOf(::Fuzzy::g_PlayScriptCalls.name(fzSubject_)); \
                          },                                                                              \
                          false)

// Neither keeper is about to take the ball, unless it is stunned.
#define GOALIE_CLEAR_LABEL                                                                                \
  "ANDF( ORF(IsNot(GoalieOf(CURRENT_FIELDER), ReallyCloseToBall), Is(GoalieOf(CURRENT_FIELDER), Stunned)), " \
  "ORF(IsNot(OpponentGoalieOf(CURRENT_FIELDER), ReallyCloseToBall), Is(OpponentGoalieOf(CURRENT_FIELDER), Stunned)))"
#define GOALIE_CLEAR                                                               \
  ANDF(ORF(IsNot(MyGoalie(), ReallyCloseToBall), Is(MyGoalie(), Stunned)),         \
       ORF(IsNot(TheirGoalie(), ReallyCloseToBall), Is(TheirGoalie(), Stunned)))
// The ball is away from my net and my side will get it.
#define TEAM_GETS_BALL_LABEL "ANDF( IsBallNot(NearToMyNetB), FGREATER(IsMyTeam(GonnaGetBall), 0.5f))"
#define TEAM_GETS_BALL ANDF(IsBallNot(NearToMyNetB), FGREATER(IsMyTeam(GonnaGetBall), 0.5f))

// ---- the offensive play ---------------------------------------------------------------------

FuzzyVariant Fuzzy::DefaultOffensivePlay(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("DefaultOffensivePlay", pDecision);
#if !TZ_RELEASE
  CProfileManager::Start_Profile("DefaultOffensivePlay");
#endif
  IF(AmI(BallOwner)) {
    const f32 fDoShooting = CALLF(g_PlayScriptCalls.DoShooting);
    const f32 fGoodBallCarrier = ShouldICall(GoodBallCarrier);
    IF(ANDF(fGoodBallCarrier, FGREATER(fGoodBallCarrier, fDoShooting))) {
      SETDESIRE(edRunToNet, -1.0f, fvNotSet, fvNotSet);
    } ENDIF
    CALL(g_PlayScriptCalls.DoPassing);
    IF_LABELLED("ANDF( AmI(Attacked), AmINot(Invincible), AmINot(CloseToSideline), AmINot2(RepeatingLastDesire, "
                "edDeke))",
                ANDF(AmI(Attacked), AmINot(Invincible), AmINot(CloseToSideline),
                     AmINot2(RepeatingLastDesire, edDeke))) {
      SETDESIRE_CHANCE(edDeke, -1.0f, fvNotSet, fvNotSet,
                       CalcSelectChance(ScriptUpdatingSkill(&SkillTweaks::Off_DekeChance), AmI(Deker)));
    } ENDIF
    IF(IsMyTeamNot(UserControlledT)) {
      CALL(g_PlayScriptCalls.UsePowerupOffensive);
    } ENDIF
  } ELSE {
    IF_LABELLED("ANDF(AmI(Striker), ShouldI(CutAndBreak))", ANDF(ShouldICall(CutAndBreak), AmI(Striker))) {
      SETDESIRE_CHANCE(edCutAndBreak, -1.0f, fvNotSet, fvNotSet, ScriptUpdatingSkill(&SkillTweaks::Off_CutAndBreakChance));
    } ENDIF
    const FuzzyVariant strategicBallOwner = g_PlayScriptCalls.GetStrategicBallCarrier(::g_pScriptCurrentTeam);
    IF(ORF(AmI(Winger), AmI(Striker), IsMyGoalie(BallOwner))) {
      IF(ANDF(strategicBallOwner.Confidence, AmI(NearToTheirNet))) {
        SETDESIRE(edGetOpen, -1.0f, fvNotSet, fvNotSet);
      } ELSE {
        SETDESIRE(edRunUpfield, -1.0f, fvNotSet, fvNotSet);
      } ENDIF
    } ELSE {
      IF(ANDF(strategicBallOwner.Confidence, AmINot(FarToTheirNet))) {
        SETDESIRE(edGetOpen, -1.0f, fvNotSet, fvNotSet);
      } ELSE {
        SETDESIRE(edGetInPosition, -1.0f, fvNotSet, fvNotSet);
      } ENDIF
    } ENDIF
  } ENDIF
#if !TZ_RELEASE
  CProfileManager::Stop_Profile();
#endif
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::AbortOffensivePlay(cDecisionEntity* pDecision) {
  FUZZY_ABORT_FUNCTION("AbortOffensivePlay(cDecisionEntity* pDecision)", pDecision);
  IF(IsMyTeam(Offensive)) {
    SETRETURNVALUE(false);
  } ELSE {
    SETRETURNVALUE(true);
  } ENDIF
  FUZZY_RETURN;
}

// ---- the loose-ball play --------------------------------------------------------------------

FuzzyVariant Fuzzy::DefaultLoosePlay(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("DefaultLoosePlay", pDecision);
#if !TZ_RELEASE
  CProfileManager::Start_Profile("DefaultLoosePlay");
#endif
  // Going for the ball: a power-up near it, a hit on an opponent going for
  // it; else the side's best interceptor goes for it.
  IF(AmI(ChasingBall)) {
    IF(ANDF(AmINot(FarToBall), IsMyTeamNot(UserControlledT))) {
      CALL(g_PlayScriptCalls.UsePowerupLoose);
    } ENDIF
    IF(IsMyTeamNot(GonnaGetBall)) {
      for (int i = 0; i < 4; ++i) {
        cFielder* const theOpponent = ::g_pScriptOtherTeam != nullptr ? ::g_pScriptOtherTeam->GetFielder(i) : nullptr;
        if (theOpponent == nullptr) continue;
        IF_LABELLED("ANDF( AmI2(AtIdealDistanceForTackling, theOpponent), Is(theOpponent, ChasingBall), "
                    "AmINot2(RepeatingLastDesire, edHeavyAttack))",
                    ANDF(AmI2(AtIdealDistanceForTackling, theOpponent), Is(theOpponent, ChasingBall),
                         AmINot2(RepeatingLastDesire, edHitOpponent))) {
          SETDESIRE_CHANCE(edHitOpponent, 0.0f, FuzzyVariant(theOpponent), fvNotSet,
                           CalcSelectChance(ScriptUpdatingSkill(&SkillTweaks::Loose_HeavyAttackChance), AmI(Aggressive)));
        } ENDIF
      }
    } ENDIF
  } ELSE {
    IF_LABELLED(GOALIE_CLEAR_LABEL, GOALIE_CLEAR) {
      const FuzzyVariant bestBallInterceptor = g_PlayScriptCalls.GetBestBallInterceptor(::g_pScriptCurrentTeam);
      IF_LABELLED("FBOOL((cFielder*)bestBallInterceptor == CURRENT_FIELDER)",
                  FBOOL(ME != nullptr && PlayerOf(bestBallInterceptor) == static_cast<cPlayer*>(ME))) {
        SETDESIRE(edInterceptBall, -1.0f, fvNotSet, fvNotSet);
      } ENDIF
    } ENDIF
  } ENDIF
  // Wingers move up or cut and break when the side will get the ball, and
  // mark otherwise.
  IF(AmI(Winger)) {
    IF_LABELLED(TEAM_GETS_BALL_LABEL, TEAM_GETS_BALL) {
      IF(AmI(FarToTheirNet)) {
        SETDESIRE(edRunUpfield, -1.0f, fvNotSet, fvNotSet);
      } ELSE {
        IF(AmI(NearToTheirNet)) {
          SETDESIRE_CHANCE(edCutAndBreak, -1.0f, fvNotSet, fvNotSet, ScriptUpdatingSkill(&SkillTweaks::Off_CutAndBreakChance));
        } ELSE {
          SETDESIRE(edGetOpen, -1.0f, fvNotSet, fvNotSet);
        } ENDIF
      } ENDIF
    } ELSE {
      SETDESIRE(edMarkOpponent, -1.0f, fvNotSet, fvNotSet);
    } ENDIF
  } ENDIF
  // So do defenders and midfielders, from their own end.
  IF(ORF(AmI(Defence), AmI(Midfield))) {
    IF_LABELLED(TEAM_GETS_BALL_LABEL, TEAM_GETS_BALL) {
      IF(AmI(NearToMyNet)) {
        SETDESIRE(edRunUpfield, -1.0f, fvNotSet, fvNotSet);
      } ELSE {
        IF(AmI(FarToMyNet)) {
          SETDESIRE(edGetOpen, -1.0f, fvNotSet, fvNotSet);
        } ELSE {
          SETDESIRE(edGetInPosition, -1.0f, fvNotSet, fvNotSet);
        } ENDIF
      } ENDIF
    } ELSE {
      SETDESIRE(edMarkOpponent, -1.0f, fvNotSet, fvNotSet);
    } ENDIF
  } ENDIF
  // With the own keeper stunned, hit a mark that is near the ball.
  IF(ANDF(IsMyGoalie(Stunned), IsMark(NearToBall))) {
    IF(AmI2(AtIdealDistanceForTackling, CURRENT_MARK)) {
      SETDESIRE_CHANCE(edHitOpponent, 0.0f, FuzzyVariant(CURRENT_MARK), fvNotSet,
                       CalcSelectChance(ScriptUpdatingSkill(&SkillTweaks::Loose_HeavyAttackChance), AmI(Aggressive)));
    } ENDIF
  } ENDIF
  // Whatever the rules above left: go for the ball, or back into formation
  // when a keeper is about to take it.
  IF_LABELLED("NOTF(BestConfidence)", NOTF(fzRun_.m_fReturnConfidence)) {
    IF_LABELLED(GOALIE_CLEAR_LABEL, GOALIE_CLEAR) {
      SETDESIRE(edInterceptBall, -1.0f, fvNotSet, fvNotSet);
    } ELSE {
      SETDESIRE(edGetInPosition, -1.0f, fvNotSet, fvNotSet);
    } ENDIF
  } ENDIF
#if !TZ_RELEASE
  CProfileManager::Stop_Profile();
#endif
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::AbortLoosePlay(cDecisionEntity* pDecision) {
  FUZZY_ABORT_FUNCTION("AbortLoosePlay(cDecisionEntity* pDecision)", pDecision);
  IF(IsMyTeam(Loose)) {
    SETRETURNVALUE(false);
  } ELSE {
    SETRETURNVALUE(true);
  } ENDIF
  FUZZY_RETURN;
}
