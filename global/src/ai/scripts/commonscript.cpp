// The common script's shooting and passing decisions and the questions they
// ask in place.
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/scripts/commonscript.h"

#include <cstdint>

#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/releasequestions.h"
#include "global/src/ai/scripts/scriptlanguage.h"

const f32 Fuzzy::g_fLikelyToScoreMultiplier = 1.0f;

// ---- the in-place questions ---------------------------------------------------------------

f32 GoalieType(cPlayer* p) { return p != nullptr && p->IsGoalieType() ? 1.0f : 0.0f; }

f32 LastBallOwner(cPlayer* p) {
  return p != nullptr && g_pScriptBall != nullptr && g_pScriptBall->m_pPrevOwner == p ? 1.0f : 0.0f;
}

f32 ReceivingPass(cFielder* f) {
  if (f == nullptr) return 0.0f;
  const eFielderDesireState d = f->m_eFielderDesireState;
  return d == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE || d == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN ||
                 d == FIELDERDESIRE_ONETIMER
             ? 1.0f
             : 0.0f;
}

namespace {

const FielderTweaks* CsTweaksOf(const cFielder* f) {
  return f != nullptr ? static_cast<const FielderTweaks*>(f->GetTweaks()) : nullptr;
}

}  // namespace

f32 Shooter(cFielder* f) {
  const FielderTweaks* t = CsTweaksOf(f);
  return t != nullptr ? t->fShooting : 0.0f;
}

f32 Passer(cFielder* f) {
  const FielderTweaks* t = CsTweaksOf(f);
  return t != nullptr ? t->fPassing : 0.0f;
}

f32 FallenDown(cFielder* f) { return f != nullptr && f->IsFallenDown(0.0f) ? 1.0f : 0.0f; }

f32 UserControlled(cFielder* f) {
  return f != nullptr && f->m_pController != nullptr && f->m_pController->m_pGlobalPad != nullptr ? 1.0f : 0.0f;
}

namespace {

// The keeper questions asked of a player (the other side's keeper as the
// common script names it): 0 for none or a field player.
f32 Stunned(cPlayer* p) { return p != nullptr && p->IsGoalieType() ? ::Stunned(static_cast<Goalie*>(p)) : 0.0f; }
f32 OutOfNet(cPlayer* p) { return p != nullptr && p->IsGoalieType() ? ::OutOfNet(static_cast<Goalie*>(p)) : 0.0f; }

// The float of the shot decision, as a question.
f32 CsShotValue(cFielder* f) { return ::FuzzyScript::FloatOf(Fuzzy::GoodToShoot(f)); }

// A cached function's number in the question cache's keys: its address,
// which no other function shares.
template <typename Function>
u32 CsCacheNumberOf(Function* function) {
  return static_cast<u32>(reinterpret_cast<std::uintptr_t>(function));
}

// A cached decision: the stored answer when the cache holds one (the
// function's node is then recorded alone), else the script's; kept until the
// script globals are next cleared.  Outside a team's or a player's update (no
// script team current: the audio's poll, a keeper's distribution) nothing
// would empty the cache before the next update read the answer, so it is
// worked out afresh and not kept.
template <typename Script>
FuzzyVariant CsCachedDecision(u32 number, const FuzzyVariant& argument, ::FuzzyScript::Frame& frame, Script script) {
  ScriptQuestionCache* cache = g_pScriptCurrentTeam != nullptr ? ScriptQuestionCache::s_pInstance : nullptr;
  const ScriptQuestionKey key = FuzzyScriptCacheKey(number, argument);
  FuzzyVariant stored;
  if (cache != nullptr && cache->Lookup(key, stored)) {
    frame.m_Result = stored;
    frame.m_fBestConfidence = stored.Confidence;
  } else {
    script();
  }
  const FuzzyVariant result = frame.Finish();
  if (cache != nullptr) cache->AddToCache(key, result);
  return result;
}

const GameTweaks* CsTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

f32 CsMax2(f32 a, f32 b) { return a >= b ? a : b; }

#if TZ_RELEASE
// The weighted share of two scores, clamped to 0..1; 0 without weight.
f32 CsWeightedShare(f32 wa, f32 a, f32 wb, f32 b) {
  const f32 w = wa + wb;
  return w > 0.0f ? tzClamp01((wa * a + wb * b) / w) : 0.0f;
}
#endif

#if !TZ_RELEASE
// How likely the fielder is to score from where it stands, by the open net
// and its own openness with the two weights.
f32 CsLikelyToScoreShare(cFielder* f, f32 wNet, f32 wPlayer) {
  const f32 w = wNet + wPlayer;
  if (w <= 0.0f) return 0.0f;
  const f32 L = f != nullptr ? LikelyToScore(f) : 0.0f;
  const f32 q = (wNet * L + wPlayer * (Open(f) + OpenToTheirNet(f)) / 2.0f) / w;
  return tzClamp01(Fuzzy::g_fLikelyToScoreMultiplier * q);
}
#endif

}  // namespace

// A fuzzy IF whose recorded label is given, for a condition whose code is
// not its text.
#define IF_LABELLED(label, condition) FZ_IF_(label, (condition), __COUNTER__)
// A question whose recorded label is given.
#define ASK_LABELLED(label, subject, Q) FZ_ASK_(label, subject, Q, false)
// FGREATER of the shot values of A and of B, A asked first.
#define MORE_THAN_SHOT(A, B)                                                        \
  [&]() {                                                                           \
    const f32 fzFirst_ = ASK_LABELLED("IsFielder GoodToShoot", A, CsShotValue);       \
    const f32 fzSecond_ = ASK_LABELLED("IsFielder GoodToShoot", B, CsShotValue);      \
    return FGREATER(fzFirst_, fzSecond_);                                           \
  }()

// ---- shooting -----------------------------------------------------------------------------

FuzzyVariant Fuzzy::GoodToShoot(cFielder* TheFielder) {
  FUZZY_VALUE_FUNCTION("GoodToShoot(cFielder* TheFielder)");
  return CsCachedDecision(CsCacheNumberOf(&Fuzzy::GoodToShoot), FuzzyVariant(TheFielder), fzRun_, [&]() {
    IF(ORF(Is(TheFielder, FarToTheirNet), IsNot(TheFielder, InFrontOfTheirNet))) {
      SETRETURNVALUE(NOTF(CurrentConfidence)*0.5f);
    } ELSE {
      const GameTweaks* tweaks = CsTweaks();
#if TZ_RELEASE
      const f32 fShotRating =
          tweaks != nullptr ? CsWeightedShare(tweaks->fShotMeterNetOpenWeight, TheFielder != nullptr ? LikelyToScore(TheFielder) : 0.0f,
                                            tweaks->fShotMeterPlayerDistanceWeight,
                                            TheFielder != nullptr ? PlayerShotDistance(TheFielder) : 0.0f)
                            : 0.0f;
      const f32 fLikelyToScore = fShotRating;
#else
      const f32 fLikelyToScore =
          tweaks != nullptr
              ? CsLikelyToScoreShare(TheFielder, tweaks->fShotMeterNetOpenWeight, tweaks->fShotMeterPlayerOpenWeight)
              : 0.0f;
#endif
      IF(Is(OpponentGoalieOf(TheFielder), Stunned)) {
        SETRETURNVALUE(Is(TheFielder, OpenToTheirNet));
      } ENDIF
      IF(Is(TheFielder, CloseToTheirGoalie)) {
        SETRETURNVALUE(fLikelyToScore);
      } ELSE {
        SETRETURNVALUE(WSUM( fLikelyToScore, 0.7f, Is(TheFielder, NearToTheirNet), 0.3f));
      } ENDIF
    } ENDIF
  });
}

FuzzyVariant Fuzzy::GoodToChipShot(cFielder* TheFielder) {
  FUZZY_VALUE_FUNCTION("GoodToChipShot(cFielder* TheFielder)");
  return CsCachedDecision(CsCacheNumberOf(&Fuzzy::GoodToChipShot), FuzzyVariant(TheFielder), fzRun_, [&]() {
    IF(ORF( Is(TheFielder, FarToTheirNet), IsNot(OpponentGoalieOf(TheFielder), OnScreen), IsNot(TheFielder, InFrontOfTheirNet), Is(TheFielder, ReceivingVolleyPass))) {
      SETRETURNVALUE(0.0f);
    } ELSE {
      const GameTweaks* tweaks = CsTweaks();
#if TZ_RELEASE
      const f32 fChipRating =
          tweaks != nullptr
              ? CsWeightedShare(tweaks->fShotChipMeterGPositionWeight, TheFielder != nullptr ? GoalieOutOfPosition(TheFielder) : 0.0f,
                              tweaks->fShotChipMeterNetOpenWeight, TheFielder != nullptr ? LikelyToScore(TheFielder) : 0.0f)
              : 0.0f;
      const f32 fLikelyToScore = fChipRating;
#else
      const f32 fLikelyToScore =
          tweaks != nullptr ? CsLikelyToScoreShare(TheFielder, tweaks->fShotChipMeterNetOpenWeight,
                                                 tweaks->fShotChipMeterPlayerOpenWeight)
                            : 0.0f;
#endif
      const f32 fOutOfNetScore = Is(OpponentGoalieOf(TheFielder), OutOfNet);
      IF(Is(OpponentGoalieOf(TheFielder), Stunned)) {
        SETRETURNVALUE(WSUM( fOutOfNetScore, 0.6f, Is(TheFielder, OpenToTheirNet), 0.4f));
      } ENDIF
      IF(Is(TheFielder, CloseToTheirGoalie)) {
        SETRETURNVALUE(WSUM( fOutOfNetScore, 0.6f, fLikelyToScore, 0.4f));
      } ELSE {
        SETRETURNVALUE(WSUM( fLikelyToScore, 0.5f, fOutOfNetScore, 0.3f, Is(TheFielder, NearToTheirNet), 0.2f));
      } ENDIF
    } ENDIF
  });
}

FuzzyVariant Fuzzy::ShouldIAttemptOneTimer(cFielder* TheFielder) {
  FUZZY_VALUE_FUNCTION("ShouldIAttemptOneTimer(cFielder* TheFielder)");
  return CsCachedDecision(CsCacheNumberOf(&Fuzzy::ShouldIAttemptOneTimer), FuzzyVariant(TheFielder), fzRun_, [&]() {
    const SkillTweaks* skills = ScriptUpdatingSkills(TheFielder != nullptr ? TheFielder->m_pTeam : nullptr);
    IF(ORF(Is(TheFielder, FarToTheirNet), IsNot(TheFielder, InFrontOfTheirNet))) {
      SETRETURNVALUE(0.0f);
    } ELSE {
      IF_LABELLED("IsPerfectPassInPlay()", IsGame(IsPerfectPassInPlay)) {
        FuzzyVariant returnValue(1.0f);
#if TZ_RELEASE
        returnValue.SelectionChance =
            CalcSelectChance(skills != nullptr ? skills->Off_VolleyOneTimerChance : 0.0f, Shooter(TheFielder));
#else
        returnValue.SelectionChance = Shooter(TheFielder);
#endif
        SETRETURNVALUE(returnValue);
      } ENDIF
      IF(NOTF(Is(TheFielder, FarToTheirNet))) {
        IF(Is(TheFielder, ReceivingVolleyPass)) {
          // The volley one-timer.
          const f32 close = Is(TheFielder, CloseToTheirGoalie);
#if TZ_RELEASE
          const f32 danger = ::FuzzyScript::FloatOf(Fuzzy::InDanger(TheFielder));
          const f32 near = Is(TheFielder, NearToTheirNet);
          const f32 shot = ASK_LABELLED("IsFielder GoodToShoot", TheFielder, CsShotValue);
          const f32 stunned = Is(OpponentGoalieOf(TheFielder), Stunned);
          const f32 trouble = CsMax2(danger, close);
#else
          const f32 pressured = Is(TheFielder, Pressured);
          const f32 attacked = Is(TheFielder, Attacked);
          const f32 notOpen = IsNot(TheFielder, Open);
          const f32 near = Is(TheFielder, NearToTheirNet);
          const f32 shot = ASK_LABELLED("IsFielder GoodToShoot", TheFielder, CsShotValue);
          const f32 stunned = Is(OpponentGoalieOf(TheFielder), Stunned);
          const f32 trouble = CsMax2(CsMax2(notOpen, attacked), CsMax2(pressured, close));
#endif
          FuzzyVariant returnValue(CsMax2(CsMax2(stunned, shot), 0.5f * near + 0.5f * trouble));
          returnValue.SelectionChance =
              CalcSelectChance(skills != nullptr ? skills->Off_VolleyOneTimerChance : 0.0f, Shooter(TheFielder));
          SETRETURNVALUE(returnValue);
        } ELSE {
          // The ground one-timer.
          const f32 stunned = Is(OpponentGoalieOf(TheFielder), Stunned);
#if TZ_RELEASE
          const f32 danger = ::FuzzyScript::FloatOf(Fuzzy::InDanger(TheFielder));
          const f32 shot = ASK_LABELLED("IsFielder GoodToShoot", TheFielder, CsShotValue);
          const f32 trouble = CsMax2(danger, stunned);
#else
          const f32 pressured = Is(TheFielder, Pressured);
          const f32 attacked = Is(TheFielder, Attacked);
          const f32 notOpen = IsNot(TheFielder, Open);
          const f32 shot = ASK_LABELLED("IsFielder GoodToShoot", TheFielder, CsShotValue);
          const f32 trouble = CsMax2(CsMax2(notOpen, attacked), CsMax2(pressured, stunned));
#endif
          FuzzyVariant returnValue(0.5f * shot + 0.5f * trouble);
          returnValue.SelectionChance =
              CalcSelectChance(skills != nullptr ? skills->Off_GroundOneTimerChance : 0.0f, Shooter(TheFielder));
          SETRETURNVALUE(returnValue);
        } ENDIF
      } ELSE {
        SETRETURNVALUE(0.0f);
      } ENDIF
    } ENDIF
  });
}

// ---- passing ------------------------------------------------------------------------------

namespace {

// The float of the pass-target rating, as a two-player question.
f32 CsPassTargetValue(cFielder* target, cFielder* owner) {
  return ::FuzzyScript::FloatOf(Fuzzy::GoodPassTargetFrom(target, owner));
}

cFielder* CsAsFielder(cPlayer* p) { return p != nullptr && p->IsFielderType() ? static_cast<cFielder*>(p) : nullptr; }

}  // namespace

FuzzyVariant Fuzzy::GetBestPassTarget(cPlayer* ThePlayer) {
  FUZZY_VALUE_FUNCTION("GetBestPassTarget(cPlayer* ThePlayer)");
  return CsCachedDecision(CsCacheNumberOf(&Fuzzy::GetBestPassTarget), FuzzyVariant(ThePlayer), fzRun_, [&]() {
    const cTeam* team = ThePlayer != nullptr ? ThePlayer->m_pTeam : nullptr;
    if (team == nullptr) return;
    IF(Is(ThePlayer, GoalieType)) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        cFielder* TeamMate = team->GetFielder(i);
        if (TeamMate == nullptr || static_cast<cPlayer*>(TeamMate) == ThePlayer) continue;
#if TZ_RELEASE
        IF(ANDF(IsNot(TeamMate, Incapacitated), IsNot2(ThePlayer, FarTo, TeamMate), IsNot2(ThePlayer, NearTo, TeamMate),
                Is2(TeamMate, UpfieldFrom, ThePlayer))) {
          IF(WSUM(Is(TeamMate, Open), 0.5f, Is2(ThePlayer, OpenTo, TeamMate), 0.5f)) {
            SETRETURNVALUE(TeamMate);
          } ENDIF
        } ENDIF
#else
        IF(IsNot(TeamMate, Incapacitated)) {
          IF(WSUM( Is2(ThePlayer, OpenTo, TeamMate), 0.25f, Is(TeamMate, Open), 0.25f, Is2(ThePlayer, NearTo, TeamMate), 0.5f )) {
            SETRETURNVALUE(TeamMate);
          } ENDIF
        } ENDIF
#endif
      }
    } ELSE {
      cFielder* TheFielder = CsAsFielder(ThePlayer);
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        cFielder* TeamMate = team->GetFielder(i);
        if (TeamMate == nullptr || static_cast<cPlayer*>(TeamMate) == ThePlayer) continue;
        IF_LABELLED("Is2(TeamMate, GoodPassTargetFrom, TheFielder)",
                    FZ_ASK2_("IsFielder GoodPassTargetFrom", TeamMate, CsPassTargetValue, TheFielder, false)) {
          SETRETURNVALUE(TeamMate);
        } ENDIF
      }
    } ENDIF
  });
}

FuzzyVariant Fuzzy::GoodPassTargetFrom(cFielder* TheTargetFielder, cFielder* TheBallOwner) {
  FUZZY_VALUE_FUNCTION("GoodPassTargetFrom(cFielder* TheTargetFielder, cFielder* TheBallOwner )");
  IF(Is(TheTargetFielder, Incapacitated)) {
    SETRETURNVALUE(0.0f);
  } ELSE {
#if TZ_RELEASE
    IF(NOTF(Is2(TheTargetFielder, NearTo, TheBallOwner))) {
      const f32 shotTerm = 0.5f * MORE_THAN_SHOT(TheTargetFielder, TheBallOwner) +
                           0.5f * FGREATER(CsShotValue(TheTargetFielder), 0.3f);
      const f32 mult = AbleToUsePowerup(TheTargetFielder, POWER_UP_STAR) > 0.0f && Captain(TheTargetFielder) > 0.0f
                           ? 1.5f
                           : 1.0f;
      IF(WSUM(shotTerm, 0.2f, Is(TheTargetFielder, OnScreen), 0.15f, Is2(TheBallOwner, OpenTo, TheTargetFielder), 0.15f,
              Is2(TheTargetFielder, PerfectPassCandidateFrom, TheBallOwner), 0.5f)) {
        SETRETURNVALUE(CurrentConfidence * mult);
      } ENDIF
      IF(Is(TheTargetFielder, NearToTheirNet)) {
        IF(WSUM(shotTerm, 0.425f, Is2(TheBallOwner, DownfieldFrom, TheTargetFielder), 0.2f,
                Is2(TheBallOwner, OpenTo, TheTargetFielder), 0.2f, IsNot(TheTargetFielder, LastBallOwner), 0.175f)) {
          SETRETURNVALUE(CurrentConfidence * mult);
        } ENDIF
      } ELSE {
        IF(WSUM(shotTerm, 0.3f, Is2(TheBallOwner, DownfieldFrom, TheTargetFielder), 0.35f,
                Is2(TheBallOwner, OpenTo, TheTargetFielder), 0.2f, IsNot(TheTargetFielder, LastBallOwner), 0.15f)) {
          SETRETURNVALUE(CurrentConfidence * mult);
        } ENDIF
      } ENDIF
    } ENDIF
#else
    IF_LABELLED("WSUM( MoreThan(GoodToShoot, TheTargetFielder, TheBallOwner), 0.3f, Is2(TheTargetFielder, PerfectPassCandidateFrom, TheBallOwner), 0.7f)",
                WSUM( MORE_THAN_SHOT(TheTargetFielder, TheBallOwner), 0.3f, Is2(TheTargetFielder, PerfectPassCandidateFrom, TheBallOwner), 0.7f)) {
      SETRETURNVALUE(CurrentConfidence);
    } ENDIF
    IF(Is(TheTargetFielder, NearToTheirNet)) {
      IF_LABELLED("WSUM( MoreThan(GoodToShoot, TheTargetFielder, TheBallOwner), 0.325f, Is2(TheBallOwner, DownfieldFrom, TheTargetFielder), 0.2f, Is2(TheBallOwner, OpenTo, TheTargetFielder), 0.1f, IsNot2(TheTargetFielder, NearTo, TheBallOwner), 0.2f, IsNot(TheTargetFielder, LastBallOwner), 0.175f)",
                  WSUM( MORE_THAN_SHOT(TheTargetFielder, TheBallOwner), 0.325f, Is2(TheBallOwner, DownfieldFrom, TheTargetFielder), 0.2f, Is2(TheBallOwner, OpenTo, TheTargetFielder), 0.1f, IsNot2(TheTargetFielder, NearTo, TheBallOwner), 0.2f, IsNot(TheTargetFielder, LastBallOwner), 0.175f)) {
        SETRETURNVALUE(CurrentConfidence);
      } ENDIF
    } ELSE {
      IF_LABELLED("WSUM( MoreThan(GoodToShoot, TheTargetFielder, TheBallOwner), 0.2f, Is2(TheBallOwner, DownfieldFrom, TheTargetFielder), 0.3f, Is2(TheBallOwner, OpenTo, TheTargetFielder), 0.1f, IsNot2(TheTargetFielder, NearTo, TheBallOwner), 0.25f, IsNot(TheTargetFielder, LastBallOwner), 0.15f)",
                  WSUM( MORE_THAN_SHOT(TheTargetFielder, TheBallOwner), 0.2f, Is2(TheBallOwner, DownfieldFrom, TheTargetFielder), 0.3f, Is2(TheBallOwner, OpenTo, TheTargetFielder), 0.1f, IsNot2(TheTargetFielder, NearTo, TheBallOwner), 0.25f, IsNot(TheTargetFielder, LastBallOwner), 0.15f)) {
        SETRETURNVALUE(CurrentConfidence);
      } ENDIF
    } ENDIF
#endif
  } ENDIF
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::GetPassDirection(cPlayer* pFromPlayer, cPlayer* pTargetPlayer) {
  FUZZY_VALUE_FUNCTION("GetPassDirection(cPlayer* pFromPlayer, cPlayer* pTargetPlayer)");
  IF(Is(pTargetPlayer, CloseToTheirNet)) {
    SETRETURNVALUE(DIR_DOWNFIELD);
  } ELSE {
#if TZ_RELEASE
    IF(IsNot(pTargetPlayer, InDefensiveZone)) {
      IF(Is2(pFromPlayer, FarTo, pTargetPlayer)) {
        SETRETURNVALUE(DIR_TOWARD_TARGET);
      } ELSE {
        SETRETURNVALUE(DIR_UPFIELD);
      } ENDIF
    } ELSE {
      SETRETURNVALUE(DIR_UPFIELD);
    } ENDIF
#else
    (void)pFromPlayer;
    SETRETURNVALUE(DIR_UPFIELD);
#endif
  } ENDIF
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::GetBestLooseBallPassTarget(cFielder* TheFielder) {
  FUZZY_VALUE_FUNCTION("GetBestLooseBallPassTarget(cFielder* TheFielder)");
  return CsCachedDecision(CsCacheNumberOf(&Fuzzy::GetBestLooseBallPassTarget), FuzzyVariant(TheFielder), fzRun_, [&]() {
#if TZ_RELEASE
    IF(::FuzzyScript::FloatOf(Fuzzy::InDanger(TheFielder))) {
#else
    IF(ANDF( IsNot(TheFielder, Open), ORF(Is(TheFielder, Attacked), Is(TheFielder, Pressured)))) {
#endif
      const FuzzyVariant theBestPassTarget = Fuzzy::GetBestPassTarget(TheFielder);
      IF(ANDF(theBestPassTarget.Confidence, CurrentConfidence)) {
        SETRETURNVALUE(theBestPassTarget);
      } ENDIF
    } ENDIF
  });
}
