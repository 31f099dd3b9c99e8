// The team-level scripts: formations, the ball formation set, the strategic
// ball carrier and the ball interceptor.
#include "global/src/ai/scripts/teamscripts.h"

#include <cstdint>

#include "global/src/ai/formation.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/scriptlanguage.h"

namespace {

// A cached function's number in the question cache's keys: its address,
// which no other function shares.
template <typename Function>
u32 CacheNumberOf(Function* function) {
  return static_cast<u32>(reinterpret_cast<std::uintptr_t>(function));
}

// A team's cached choice: the stored answer when the cache holds one (the
// function's node is recorded alone), else the script's; stored for the rest
// of the update.  Outside a team's or a player's update (no script team
// current) nothing would empty the cache before the next update read the
// answer, so it is worked out afresh and not kept.
template <typename Script>
FuzzyVariant CachedChoice(u32 number, cTeam* team, ::FuzzyScript::Frame& frame, Script script) {
  ScriptQuestionCache* cache = g_pScriptCurrentTeam != nullptr ? ScriptQuestionCache::s_pInstance : nullptr;
  const ScriptQuestionKey key = FuzzyScriptCacheKey(number, FuzzyVariant(team));
  FuzzyVariant stored;
  if (cache != nullptr && cache->Lookup(key, stored)) {
    frame.m_Result = stored;
    frame.m_fBestConfidence = stored.Confidence;
  } else if (team != nullptr) {
    script();
  }
  const FuzzyVariant result = frame.Finish();
  if (cache != nullptr) cache->AddToCache(key, result);
  return result;
}

}  // namespace

FuzzyVariant Fuzzy::GetBestDefensiveFormation(cTeam* TheTeam) {
  (void)TheTeam;
  FUZZY_VALUE_FUNCTION("GetBestDefensiveFormation(cTeam* TheTeam)");
  SETRETURNVALUE(FORMATION_OFF_DEF_22_SQUARE);
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::GetBestOffensiveFormation(cTeam* TheTeam) {
  (void)TheTeam;
  FUZZY_VALUE_FUNCTION("GetBestOffensiveFormation(cTeam* TheTeam)");
  SETRETURNVALUE(FORMATION_OFF_DEF_22_TRAPEZE);
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::GetBestBallFormationSet(cTeam* TheTeam) {
  FUZZY_VALUE_FUNCTION("GetBestBallFormationSet(cTeam* TheTeam)");
  IF(Is(TheTeam, Losing)) {
    IF(IsGame(TimeCloseToOver)) {
      SETRETURNVALUE(FSET_BALL_AGGRESIVE);
    } ENDIF
    IF(IsGame(TimeNearlyOver)) {
      SETRETURNVALUE(FSET_BALL_AGGRESIVE);
    } ENDIF
    IF(IsGame(TimeFarFromOver)) {
      SETRETURNVALUE(FSET_BALL_MODERATE);
    } ENDIF
  } ENDIF
  IF(Is(TheTeam, Tied)) {
    IF(IsGame(TimeCloseToOver)) {
      SETRETURNVALUE(FSET_BALL_AGGRESIVE);
    } ENDIF
    IF(IsGame(TimeNearlyOver)) {
      SETRETURNVALUE(FSET_BALL_MODERATE);
    } ENDIF
    IF(IsGame(TimeFarFromOver)) {
      SETRETURNVALUE(FSET_BALL_MODERATE);
    } ENDIF
  } ENDIF
  IF(Is(TheTeam, Winning)) {
    IF(IsGame(TimeCloseToOver)) {
      SETRETURNVALUE(FSET_BALL_PASSIVE);
    } ENDIF
    IF(IsGame(TimeNearlyOver)) {
      SETRETURNVALUE(FSET_BALL_PASSIVE);
    } ENDIF
    IF(IsGame(TimeFarFromOver)) {
      SETRETURNVALUE(FSET_BALL_MODERATE);
    } ENDIF
  } ENDIF
  FUZZY_RETURN;
}

FuzzyVariant Fuzzy::GetStrategicBallCarrier(cTeam* TheTeam) {
  FUZZY_VALUE_FUNCTION("GetStrategicBallCarrier(cTeam* TheTeam)");
  return CachedChoice(CacheNumberOf(&Fuzzy::GetStrategicBallCarrier), TheTeam, fzRun_, [&] {
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* pFielder = TheTeam->GetFielder(i);
      IF(Is(pFielder, StrategicBallOwner)) {
        SETRETURNVALUE(pFielder);
      } ENDIF
    }
  });
}

FuzzyVariant Fuzzy::GetBestBallInterceptor(cTeam* TheTeam) {
  FUZZY_VALUE_FUNCTION("GetBestBallInterceptor(cTeam* TheTeam)");
  return CachedChoice(CacheNumberOf(&Fuzzy::GetBestBallInterceptor), TheTeam, fzRun_, [&] {
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* pFielder = TheTeam->GetFielder(i);
      IF(Is(pFielder, AbleToInterceptBall)) {
        SETRETURNVALUE(pFielder);
      } ENDIF
    }
  });
}
