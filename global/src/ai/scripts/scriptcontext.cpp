// The script context and CalcSelectChance.
#include "global/src/ai/scripts/scriptcontext.h"

#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"

// Scripts read whose decision they are taking from these six pointers instead of passing it along.
// The two setters fill them together from the match state, and FuzzyScriptClearGlobals empties
// them. They are plain pointers to objects owned elsewhere.
cFielder* g_pScriptCurrentFielder = nullptr;
cFielder* g_pScriptCurrentMark = nullptr;
cFielder* g_pScriptBallOwner = nullptr;
cTeam* g_pScriptCurrentTeam = nullptr;
cTeam* g_pScriptOtherTeam = nullptr;
cBall* g_pScriptBall = nullptr;

namespace {

// The fallback weight when no match tuning exists (its key's default).
constexpr f32 kDefaultFielderAttributeWeight = 0.2f;

// A keeper holding the ball gives null, just as a loose ball does.
cFielder* FielderBallOwner(cBall* ball) {
  cPlayer* owner = ball != nullptr ? ball->GetOwner() : nullptr;
  return owner != nullptr && owner->IsFielderType() ? static_cast<cFielder*>(owner) : nullptr;
}

cTeam* OtherTeamOf(const cTeam* team) { return team == g_pTeams[0] ? g_pTeams[1] : g_pTeams[0]; }

}  // namespace

void FuzzyScriptClearGlobals() {
  g_pScriptCurrentFielder = nullptr;
  g_pScriptCurrentMark = nullptr;
  g_pScriptBallOwner = nullptr;
  g_pScriptCurrentTeam = nullptr;
  g_pScriptOtherTeam = nullptr;
  g_pScriptBall = nullptr;
  // The cache goes with the context because some answers depend on the current fielder and not
  // just on their key.
  if (ScriptQuestionCache::s_pInstance != nullptr) ScriptQuestionCache::s_pInstance->Clear();
}

void FuzzyScriptSetCurrentTeam(cTeam* team) {
  if (team == nullptr) {
    FuzzyScriptClearGlobals();
    return;
  }
  g_pScriptCurrentFielder = nullptr;
  g_pScriptCurrentMark = nullptr;
  g_pScriptBall = g_pBall;
  // The owner is read once, here; a change of possession shows up at the next set.
  g_pScriptBallOwner = FielderBallOwner(g_pBall);
  g_pScriptCurrentTeam = team;
  g_pScriptOtherTeam = OtherTeamOf(team);
}

void FuzzyScriptSetCurrentFielder(cFielder* fielder) {
  if (fielder == nullptr) {
    FuzzyScriptClearGlobals();
    return;
  }
  g_pScriptCurrentFielder = fielder;
  g_pScriptBall = g_pBall;
  g_pScriptCurrentMark = fielder->m_pMark;
  g_pScriptBallOwner = FielderBallOwner(g_pBall);
  g_pScriptCurrentTeam = fielder->GetTeam();
  g_pScriptOtherTeam = OtherTeamOf(fielder->GetTeam());
}

f32 CalcSelectChance(f32 a, f32 b) {
  if (a <= 0.0f) return 0.0f;
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  const f32 w = tweaks != nullptr ? tweaks->fFielderAttributeWeight : kDefaultFielderAttributeWeight;
  return a * (1.0f - w) + b * w;
}

const SkillTweaks* ScriptUpdatingSkills(const cTeam* fallback) {
  // The updating team takes precedence, so a question about an opponent is still answered with the
  // skills of the side that is deciding.
  const cTeam* team = g_pCurrentlyUpdatingTeam != nullptr ? g_pCurrentlyUpdatingTeam : fallback;
  return team != nullptr ? &g_sSkillTweaks[team->m_nSide & 1] : nullptr;
}

// The entry is a pointer to member, so one function reads whichever f32 skill the caller names,
// such as &SkillTweaks::Off_Reaction.
f32 ScriptUpdatingSkill(f32 SkillTweaks::*entry) {
  const SkillTweaks* skills =
      ScriptUpdatingSkills(g_pScriptCurrentFielder != nullptr ? g_pScriptCurrentFielder->m_pTeam : nullptr);
  return skills != nullptr ? skills->*entry : 0.0f;
}
