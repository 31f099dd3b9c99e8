// The match core: its globals, the making and tear-down of a match, and the
// developer tools that work on a running match.
#include "global/src/ai/game.h"

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"

cCharacter* g_pCharacters[GAME_NUM_CHARACTERS] = {};
// The match ball (ball.h) is made and destroyed above the physics; its
// pointer stays here, where every library of the match can read it.
cBall* g_pBall = nullptr;
cGame* g_pGame = nullptr;
PowerupBase* g_pPowerups[POWERUP_NUM_SLOTS] = {};

#if !TZ_RELEASE
void ReLoadGameTweaks() {
  if (g_pGame != nullptr) g_pGame->m_pGameTweaks->Init();
}

void ReInitCharacterTweaks() {
  for (cTeam* team : g_pTeams) {
    for (int i = 0; team != nullptr && i < g_nNumPlayersPerTeam; ++i) {
      cPlayer* p = team->m_pPlayers[i];
      if (p != nullptr && p->GetTweaks() != nullptr) p->GetTweaks()->Init();
    }
  }
}

namespace {

void AddGoals(int side, s32 n) {
  if (g_pTeams[side] != nullptr) g_pTeams[side]->m_nScore += n;
}

}  // namespace

void AddHomeGoal() { AddGoals(0, 1); }
void StealHomeGoal() { AddGoals(0, -1); }
void AddAwayGoal() { AddGoals(1, 1); }
void StealAwayGoal() { AddGoals(1, -1); }

void EndGame() {
  if (g_pGame != nullptr) g_pGame->m_pGameClock->m_fTimer = g_pGame->m_pGameClock->m_fEndTime;
}

void ResetGameClock() {
  if (g_pGame != nullptr) g_pGame->m_pGameClock->Reset(0.0f, GAME_CLOCK_END_TIME, 1.0f);
}
#endif

void CreateGame() {
  if (g_pGame == nullptr) g_pGame = new cGame();
  // The two teams with their nets, placed on the goal lines.
  for (int side = 0; side < 2; ++side) {
    if (g_pTeams[side] == nullptr) g_pTeams[side] = new cTeam(side);
  }
  cField::Init(g_pTeams[0]->m_pNet, g_pTeams[1]->m_pNet);
  // The formation sets, and both teams' first choice of formations.
  FormationManager::LoadFormationSets();
  ScriptQuestionCache::CreateInstance();
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && info->GetGameplayOptions().SkillLevel == TRAINING) g_pGame->m_fGameDuration = GAME_TRAINING_DURATION;
}

void DestroyGame() {
  if (g_pGame != nullptr && StatsTracker::s_pInstance != nullptr && Config::Global().Get<bool>("save_stats", false))
    StatsTracker::s_pInstance->WriteStats(g_pGame->m_fGameDuration, -1.0f, nullptr);
  ScriptQuestionCache::DestroyInstance();
#if TZ_RELEASE
  // The teams' evaluators, then the sets they point into.
  FormationManager::UnloadFormationSets();
#endif
  delete g_pGame;
  g_pGame = nullptr;
  cField::mpNet[0] = cField::mpNet[1] = nullptr;
  for (cTeam*& team : g_pTeams) {
    if (team == nullptr) continue;
    delete team->m_pNet;
    delete team->m_pFormationManager;
    delete team;
    team = nullptr;
  }
#if !TZ_RELEASE
  // The sets go with the teams' evaluators that pointed into them: the next
  // match loads them again.
  FormationManager::UnloadFormationSets();
#endif
}
