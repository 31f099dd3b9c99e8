// The defensive plays' scripts: the default defensive play and its abort
// rule, tackling the ball owner, defending a pass in play and the defending
// side's power-ups.
#include "global/src/ai/scripts/defensiveplays.h"

#include "engine/global/src/debug/profile.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/releasequestions.h"
#include "global/src/ai/scripts/scriptlanguage.h"

namespace {

// The desires these scripts queue, by the scripts' names for them (the block
// of a shot or a pass and the interception are one desire).
constexpr eScriptFielderDesire edHeavyAttack = static_cast<eScriptFielderDesire>(FIELDERDESIRE_HIT);
constexpr eScriptFielderDesire edBlockShot = static_cast<eScriptFielderDesire>(FIELDERDESIRE_INTERCEPT_BALL);
constexpr eScriptFielderDesire edBlockPass = edBlockShot;
constexpr eScriptFielderDesire edMark = static_cast<eScriptFielderDesire>(FIELDERDESIRE_MARK);
constexpr eScriptFielderDesire edRunDownfield = static_cast<eScriptFielderDesire>(FIELDERDESIRE_RUN_DOWNFIELD);
constexpr eScriptFielderDesire edRunToLocation = static_cast<eScriptFielderDesire>(FIELDERDESIRE_RUN_TO_LOCATION);
constexpr eScriptFielderDesire edSlideAttack = static_cast<eScriptFielderDesire>(FIELDERDESIRE_SLIDE_ATTACK);
constexpr eScriptFielderDesire edUsePowerup = static_cast<eScriptFielderDesire>(FIELDERDESIRE_USE_POWERUP);

// A skill chance blended with the current fielder's aggression.
f32 DefChance(f32 SkillTweaks::*entry) { return CalcSelectChance(ScriptUpdatingSkill(entry), Aggressive(ME)); }

// The ball owner as a player value.
FuzzyVariant OwnerAsPlayer() { return FuzzyVariant(static_cast<cPlayer*>(BALL_OWNER)); }

// The field player a target search's answer holds, or null.
cFielder* TargetFielder(const FuzzyVariant& target) {
  if (target.mType != FT_PLAYER || target.mData.pPlayer == nullptr || target.mData.pPlayer->IsGoalieType())
    return nullptr;
  return static_cast<cFielder*>(target.mData.pPlayer);
}

// A power-up kind as an option.
FuzzyVariant Kind(ePowerUpType kind) { return FuzzyVariant(kind); }

}  // namespace

// A fuzzy IF whose recorded label is given, for a condition whose code is
// not its text.
#define IF_LABELLED(label, condition) FZ_IF_(label, (condition), __COUNTER__)

// ---- the play -------------------------------------------------------------------------------

FuzzyVariant Fuzzy::DefaultDefencePlay(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("DefaultDefencePlay", pDecision);
#if !TZ_RELEASE
  CProfileManager::Start_Profile("DefaultDefencePlay");
#endif
  IF(IsMyTeamNot(UserControlledT)) {
    CALL(UsePowerupDefensive);
  } ENDIF
  IF(IsOtherGoalie(BallOwner)) {
    SETDESIRE(edRunDownfield, -1.0f, fvNotSet, fvNotSet);
  } ELSE {
    IF(NOTF(CALLF(DefendPassInPlay))) {
#if !TZ_RELEASE
      IF(NOTF(CALLF(TryAttacking))) {
        SETDESIRE(edMark, -1.0f, fvNotSet, fvNotSet);
      } ENDIF
#else
      // Never below 0.01, so that marking or the run downfield is always
      // queued, if only weakly.
      IF_LABELLED("MAXF(0.01f, NOTF(CALLF(TryAttacking)))", ORF(0.01f, NOTF(CALLF(TryAttacking)))) {
        IF_LABELLED("ORF(IsMark(BallOwner), AmI(Defence), AmI(Midfield), AmI(FarToTheirNet))",
                    [&]() {
                      const f32 farFromNet = AmI(FarToTheirNet);
                      const f32 midfield = AmI(Midfield);
                      const f32 defence = AmI(Defence);
                      const f32 markOwns = IsMark(BallOwner);
                      return ORF(markOwns, defence, midfield, farFromNet);
                    }()) {
          SETDESIRE(edMark, -1.0f, fvNotSet, fvNotSet);
        } ELSE {
          SETDESIRE(edRunDownfield, -1.0f, fvNotSet, fvNotSet);
        } ENDIF
      } ENDIF
#endif
    } ENDIF
  } ENDIF
#if TZ_RELEASE
  IF(FBOOL(fzRun_.m_fReturnConfidence == 0.0f)) {
    SETDESIRE(edMark, -1.0f, fvNotSet, fvNotSet);
  } ENDIF
#endif
#if !TZ_RELEASE
  CProfileManager::Stop_Profile();
#endif
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::AbortDefencePlay(cDecisionEntity* pDecision) {
  FUZZY_ABORT_FUNCTION("AbortDefencePlay(cDecisionEntity* pDecision)", pDecision);
  IF(IsMyTeam(Defensive)) {
    SETRETURNVALUE(false);
  } ELSE {
    SETRETURNVALUE(true);
  } ENDIF
  FUZZY_RETURN;
}

// ---- tackling -------------------------------------------------------------------------------

FuzzyVariant Fuzzy::AttackBallOwner(f32 conf, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("AttackBallOwner", conf, pDecision);
#if !TZ_RELEASE
  IF(WSUM(1.0f, 0.4f, Is(BALL_OWNER, FacingMe), 0.2f, AmI2(Facing, BALL_OWNER), 0.1f,
          AmI2(AtIdealDistanceForTackling, BALL_OWNER), 0.3f)) {
    IF(AmINot2(RepeatingLastDesire, edSlideAttack)) {
      SETDESIRE_CHANCE(edSlideAttack, 0.0f, OwnerAsPlayer(), fvNotSet, DefChance(&SkillTweaks::Def_SlideAttackChance));
    } ENDIF
#else
  IF(WSUM(ORF(AmI2(CloseTo, BALL_OWNER), AmI2(AtIdealDistanceForTackling, BALL_OWNER)), 0.5f,
          Is(BALL_OWNER, FacingMe), 0.3f, AmI2(Facing, BALL_OWNER), 0.2f)) {
    IF(ANDF(AmINot(FacingSideline), AmINot2(RepeatingLastDesire, edSlideAttack))) {
      SETDESIRE_CHANCE(edSlideAttack, 0.0f, OwnerAsPlayer(), fvNotSet, DefChance(&SkillTweaks::Def_SlideAttackChance));
    } ENDIF
#endif
    IF(ANDF(AmINot2(RepeatingLastDesire, edHeavyAttack), AmINot2(SeparatingFrom, BALL_OWNER))) {
      SETDESIRE_CHANCE(edHeavyAttack, 0.0f, OwnerAsPlayer(), fvNotSet, DefChance(&SkillTweaks::Def_HeavyAttackChance));
    } ENDIF
  } ENDIF
#if TZ_RELEASE
  IF(ORF(AmI(Invincible), AmI(OnMushrooms))) {
    IF(AmINot2(RepeatingLastDesire, edSlideAttack)) {
      SETDESIRE_CHANCE(edSlideAttack, 0.0f, OwnerAsPlayer(), fvNotSet, DefChance(&SkillTweaks::Def_SlideAttackChance));
    } ENDIF
  } ENDIF
#endif
  FUZZY_RETURN;
}

#if !TZ_RELEASE

FuzzyVariant Fuzzy::TryAttacking(f32 conf, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("TryAttacking", conf, pDecision);
  const f32 chance = AmI(Aggressive);
  IF(IsBallOwner(OnTheirTeam)) {
    IF(AmI(Invincible)) {
      IF(ANDF(AmI2(NearTo, BALL_OWNER), AmINot2(RepeatingLastDesire, edSlideAttack))) {
        SETDESIRE_KEPTCHANCE(edSlideAttack, 0.0f, OwnerAsPlayer(), fvNotSet, chance);
      } ENDIF
    } ENDIF
    IF(ORF(IsMyGoalie(Stunned), IsBallOwner(WindingUp))) {
      IF(ANDF(NOTF(CALLF(AttackBallOwner)), AmI2(NearTo, BALL_OWNER))) {
        ::ScriptAction* block = fzRun_.QueueDesire(edBlockShot, -1.0f, fvNotSet, fvNotSet);
        fzRun_.SetKeptChance(block, chance);
        fzRun_.SetChance(block, DefChance(&SkillTweaks::Def_BlockShotChance));
      } ENDIF
    } ENDIF
    IF(IsBallOwner(DoingS2S)) {
      IF(AmI2(CloseTo, BALL_OWNER)) {
        IF(AmINot2(RepeatingLastDesire, edHeavyAttack)) {
          SETDESIRE_KEPTCHANCE(edHeavyAttack, 0.0f, OwnerAsPlayer(), fvNotSet, chance);
        } ENDIF
      } ELSE {
        IF(AmINot2(FarTo, BALL_OWNER)) {
          SETDESIRE_KEPTCHANCE(edRunToLocation, 0.0f, FuzzyVariant(PositionOf(BALL_OWNER)), FuzzyVariant(true),
                               chance);
        } ENDIF
      } ENDIF
    } ENDIF
  } ENDIF
  IF(ANDF(IsBallOwner(OnTheirTeam), AmI2(Marking, BALL_OWNER))) {
    IF(IsBallOwner(Frozen)) {
      IF(ANDF(AmI2(CloseTo, CURRENT_MARK), AmINot2(RepeatingLastDesire, edHeavyAttack))) {
        SETDESIRE_KEPTCHANCE(edHeavyAttack, 0.0f, OwnerAsPlayer(), fvNotSet, chance);
      } ELSE {
        SETDESIRE_KEPTCHANCE(edRunToLocation, 0.0f, FuzzyVariant(PositionOf(CURRENT_MARK)), fvNotSet, chance);
      } ENDIF
    } ENDIF
    IF(IsBall(NearToMyNetB)) {
      IF(ORF(IsBallOwner(WindingUp),
             WSUM(IsBallOwner(LikelyToScore), .2f, IsBallOwner(OpenToMyNet), .2f, IsBallOwner(NearToMe), .3f,
                  IsBallOwnerNot(InControlOfBall), .15f, AmI2(Facing, BALL_OWNER), .15f))) {
        CALL(AttackBallOwner);
      } ENDIF
    } ELSE {
      IF(IsBall(FarToTheirNetB)) {
        IF(WSUM(IsBallOwner(NearToMe), .4f, IsBallOwnerNot(InControlOfBall), .3f, AmI2(Facing, BALL_OWNER), .3f)) {
          CALL(AttackBallOwner);
        } ENDIF
      } ELSE {
        IF(WSUM(CurrentConfidence, 0.13f, AmI(LikelyToScore), .2f, AmI(OpenToTheirNet), .2f, IsBallOwner(NearToMe), .2f,
                IsBallOwnerNot(InControlOfBall), .12f, AmI2(Facing, BALL_OWNER), .15f)) {
          CALL(AttackBallOwner);
        } ENDIF
      } ENDIF
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}

#else  // TZ_RELEASE

FuzzyVariant Fuzzy::TryAttacking(f32 conf, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("TryAttacking", conf, pDecision);
  IF(IsBallOwner(OnTheirTeam)) {
    IF(ANDF(AmI2(Marking, BALL_OWNER), Is(::g_pScriptOtherTeam, Stalling))) {
      SETDESIRE(edBlockShot, -1.0f, fvNotSet, fvNotSet);
    } ENDIF
    IF(ORF(AmI(OnMushrooms), AmI(Invincible))) {
      IF(ANDF(AmINot2(RepeatingLastDesire, edSlideAttack), AmI2(NearTo, BALL_OWNER))) {
        SETDESIRE(edSlideAttack, 0.0f, OwnerAsPlayer(), fvNotSet);
      } ENDIF
    } ENDIF
    IF(ORF(IsBallOwner(WindingUpForShot), IsMyGoalie(Stunned))) {
      IF(ORF(AmI2(CloseTo, BALL_OWNER), AmI2(AtIdealDistanceForTackling, BALL_OWNER))) {
        IF(AmINot2(RepeatingLastDesire, edHeavyAttack)) {
          SETDESIRE_CHANCE(edHeavyAttack, 0.0f, OwnerAsPlayer(), fvNotSet, DefChance(&SkillTweaks::Def_BlockShotChance));
        } ENDIF
      } ELSE {
        IF(ORF(AmI2(Marking, BALL_OWNER), AmI2(NearTo, BALL_OWNER))) {
          SETDESIRE_CHANCE(edBlockShot, -1.0f, fvNotSet, fvNotSet, DefChance(&SkillTweaks::Def_BlockShotChance));
        } ENDIF
      } ENDIF
    } ENDIF
  } ENDIF
  IF(ANDF(IsBallOwner(OnTheirTeam), AmI2(Marking, BALL_OWNER))) {
    IF(IsBallOwner(Frozen)) {
      IF(ANDF(AmINot2(RepeatingLastDesire, edHeavyAttack), AmI2(CloseTo, CURRENT_MARK))) {
        SETDESIRE(edHeavyAttack, 0.0f, OwnerAsPlayer(), fvNotSet);
      } ELSE {
        SETDESIRE(edBlockShot, -1.0f, fvNotSet, fvNotSet);
      } ENDIF
    } ENDIF
    IF(Is2(BALL, NearToPlayersNet, static_cast<cPlayer*>(ME))) {
      IF(ORF(IsBallOwner(WindingUpForShot), WSUM(IsBallOwner(LikelyToScore), .4f, IsBallOwner(OpenToMyNet), .4f,
                                                 IsBallOwnerNot(InControlOfBall), .2f))) {
        CALL(AttackBallOwner);
      } ENDIF
    } ELSE {
      IF(IsBall(FarToTheirNetB)) {
        IF(WSUM(IsBallOwner(NearToMe), .4f, IsBallOwnerNot(InControlOfBall), .3f, AmI2(Facing, BALL_OWNER), .3f)) {
          CALL(AttackBallOwner);
        } ENDIF
      } ELSE {
        IF(WSUM(CurrentConfidence, 0.13f, AmI(LikelyToScore), .2f, AmI(OpenToTheirNet), .2f, IsBallOwner(NearToMe), .2f,
                IsBallOwnerNot(InControlOfBall), .12f, AmI2(Facing, BALL_OWNER), .15f)) {
          CALL(AttackBallOwner);
        } ENDIF
      } ENDIF
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}

#endif  // TZ_RELEASE

// ---- pass defence ---------------------------------------------------------------------------

FuzzyVariant Fuzzy::DefendPassInPlay(f32 conf, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("DefendPassInPlay", conf, pDecision);
  cPlayer* const pPassTarget = BALL != nullptr ? BALL->m_pPassTarget : nullptr;
#if !TZ_RELEASE
  IF_LABELLED("IsPassInPlay()", IsGame(IsPassInPlay)) {
    IF(ANDF(AmI(InPassingLane), IsBallNot(High))) {
      SETDESIRE_CHANCE(edBlockPass, 0.0f, FuzzyVariant(true), fvNotSet, ScriptUpdatingSkill(&SkillTweaks::Def_BlockPassChance));
    } ELSE {
#else
  IF(IsGame(IsPassInPlayDelayed)) {
    IF(ANDF(AmI(InPassingLane), IsBallNot(High), IsNot(pPassTarget, ReceivingVolleyPassDelayed))) {
      SETDESIRE_CHANCE(edBlockPass, -1.0f, fvNotSet, fvNotSet, ScriptUpdatingSkill(&SkillTweaks::Def_BlockPassChance));
    } ELSE {
#endif
      IF(Is(pPassTarget, OnScreen)) {
#if !TZ_RELEASE
        IF(ANDF(AmI2(CloseTo, pPassTarget), AmINot2(SeparatingFrom, pPassTarget))) {
          IF(Is(pPassTarget, ReceivingVolleyPass)) {
#else
        IF(ANDF(ORF(AmI2(CloseTo, pPassTarget), AmI2(AtIdealDistanceForTackling, pPassTarget)),
                AmINot2(SeparatingFrom, pPassTarget))) {
          IF(Is(pPassTarget, ReceivingVolleyPassDelayed)) {
#endif
            IF(AmINot2(RepeatingLastDesire, edHeavyAttack)) {
              SETDESIRE_CHANCE(edHeavyAttack, 0.0f, FuzzyVariant(pPassTarget), fvNotSet,
                               DefChance(&SkillTweaks::Def_VolleyPassDefendChance));
            } ENDIF
          } ELSE {
            IF(AmINot2(RepeatingLastDesire, edHeavyAttack)) {
              SETDESIRE_CHANCE(edHeavyAttack, 0.0f, FuzzyVariant(pPassTarget), fvNotSet,
                               DefChance(&SkillTweaks::Def_HeavyAttackChance));
            } ENDIF
          } ENDIF
        } ELSE {
          IF(FBOOL(pPassTarget == CURRENT_MARK)) {
            SETDESIRE_CHANCE(edBlockPass, -1.0f, fvNotSet, fvNotSet, DefChance(&SkillTweaks::Def_BlockPassChance));
          } ENDIF
        } ENDIF
      } ENDIF
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}

// ---- power-ups ------------------------------------------------------------------------------

FuzzyVariant Fuzzy::GetPowerupTargetDefensive(cTeam* TheTeam) {
  FUZZY_VALUE_FUNCTION("GetPowerupTargetDefensive(cTeam* TheTeam)");
  (void)TheTeam;
  for (int i = 0; i < 4; ++i) {
    cFielder* const opponent = ::g_pScriptOtherTeam != nullptr ? ::g_pScriptOtherTeam->GetFielder(i) : nullptr;
    if (opponent == nullptr) continue;
    cPlayer* const theOpponent = opponent;
#if !TZ_RELEASE
    IF(IsNot(opponent, Incapacitated)) {
      const f32 generalThreatConfidence = ORF(Is(opponent, ReceivingPass), Is(opponent, BallOwner));
      IF(IsBallNot(FarToMyNetB)) {
        IF(WSUM(generalThreatConfidence, 0.2f, ORF(Is(opponent, NearToMyNet), Is(opponent, OnBreakaway)), 0.2f,
                Is(opponent, OpenToMyNet), 0.35f, AmI2(Marking, opponent), 0.25f)) {
          SETRETURNVALUE(theOpponent);
        } ENDIF
      } ELSE {
        IF(WSUM(generalThreatConfidence, 0.2f, AmI2(NearTo, opponent), 0.3f, AmI(OpenToTheirNet), 0.3f,
                AmI2(Marking, opponent), 0.2f)) {
          SETRETURNVALUE(theOpponent);
        } ENDIF
      } ENDIF
    } ENDIF
#else
    IF(ANDF(IsNot(opponent, Invincible), IsNot(opponent, Incapacitated))) {
      const f32 threat = ORF(Is(opponent, ReceivingPassDelayed), Is(opponent, BallOwner), Is(opponent, ChasingBall));
      IF(ANDF(threat, AmI2(Marking, opponent))) {
        SETRETURNVALUE(theOpponent);
      } ENDIF
    } ENDIF
#endif
  }
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::UsePowerupDefensive(f32 conf, cDecisionEntity* pDecision) {
  FUZZY_SUBSCRIPT("UsePowerupDefensive", conf, pDecision);
#if !TZ_RELEASE
  // Not recorded: the node just opened is closed empty, and the run's end
  // puts the recorder back as it found it.
  cFuzzyDebugger::SetOn(false, false);
#endif
  const FuzzyVariant theTarget = GetPowerupTargetDefensive(::g_pScriptCurrentTeam);
  cFielder* const target = TargetFielder(theTarget);
#if !TZ_RELEASE
  IF(ANDF(IsNot(ME, Incapacitated), AmI(ClosestToBallAmongstMyTeam))) {
    IF(WSUM(theTarget.Confidence, 0.66f, Is2(target, DownfieldFrom, ME), 0.34f)) {
      IF(AmI2(LikelyToUsePowerup, POWER_UP_GREEN_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_GREEN_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_RED_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_RED_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_QUILLO_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_QUILLO_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_FREEZE_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_FREEZE_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_BANANA)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_BANANA), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_BLASTIK)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_BLASTIK), theTarget);
      } ENDIF
    } ENDIF
  } ENDIF
  IF(WSUM(AmI2(FarTo, CURRENT_MARK), 0.66f, AmI2(FarTo, BALL_OWNER), 0.34f)) {
    IF(AmI2(LikelyToUsePowerup, POWER_UP_MUSHROOM)) {
      SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_MUSHROOM), fvNotSet);
    } ENDIF
  } ENDIF
  IF(ORF(IsBallOwner(DoingS2S),
         WSUM(theTarget.Confidence, 0.25f, AmI2(CloseTo, target), 0.5f, AmI2(ClosingTo, target), 0.25f))) {
    IF(AmI2(LikelyToUsePowerup, POWER_UP_STAR)) {
      SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_STAR), fvNotSet);
    } ENDIF
  } ENDIF
#else
  IF(ANDF(AmI(OnScreen), Is(target, OnScreen))) {
    IF(WSUM(theTarget.Confidence, 0.8f, AmI(Captain), 0.2f)) {
      IF(AmI2(LikelyToUsePowerup, POWER_UP_GREEN_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_GREEN_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_RED_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_RED_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_QUILLO_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_QUILLO_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_FREEZE_SHELL)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_FREEZE_SHELL), theTarget);
      } ENDIF
      IF(AmI2(LikelyToUsePowerup, POWER_UP_BANANA)) {
        SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_BANANA), theTarget);
      } ENDIF
      IF(FGREATER(ShouldI(Fuzzy::InGoodWindupPosition), 0.3f)) {
        IF(AmI2(LikelyToUsePowerup, POWER_UP_BLASTIK)) {
          SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_BLASTIK), theTarget);
        } ENDIF
      } ENDIF
    } ENDIF
  } ENDIF
  IF(ANDF(AmI2(Marking, BALL_OWNER), AmINot(OnMushrooms),
          ORF(AmI2(UpfieldFrom, BALL_OWNER), AmINot2(NearTo, BALL_OWNER)))) {
    IF(AmI2(LikelyToUsePowerup, POWER_UP_MUSHROOM)) {
      SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_MUSHROOM), fvNotSet);
    } ENDIF
  } ENDIF
#endif
  IF(AmI2(LikelyToUsePowerup, POWER_UP_GRINDEL)) {
    SETDESIRE(edUsePowerup, 0.0f, Kind(POWER_UP_GRINDEL), fvNotSet);
  } ENDIF
  FUZZY_RETURN;
}
