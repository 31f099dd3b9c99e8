// The match core (interim: a match that only reads its tuning).
#include "global/src/ai/game.h"

#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/formation.h"

cCharacter* g_pCharacters[GAME_NUM_CHARACTERS] = {};
// The match ball (ball.h) is made and destroyed above the physics; its
// pointer stays here, where every library of the match can read it.
cBall* g_pBall = nullptr;
cGame* g_pGame = nullptr;

cGame::cGame() : m_pGameTweaks(new GameTweaks()), m_fGameDuration(m_pGameTweaks->fGameDuration) {}

cGame::~cGame() { delete m_pGameTweaks; }

void cGame::SetPotentialScorer(cPlayer* c) {
  cPlayer* previous = m_pScorer;
  m_pAssister = previous != nullptr && c != nullptr && previous != c && previous->IsOnSameTeam(c) ? previous : nullptr;
  m_pScorer = c;
  if (c != nullptr && c->IsFielderType()) m_pTeamTouch[c->m_pTeam != nullptr ? c->m_pTeam->m_nSide & 1 : 0] = c;
}

#if !TZ_RELEASE
void ReLoadGameTweaks() {
  if (g_pGame != nullptr) g_pGame->m_pGameTweaks->Init();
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
}

void DestroyGame() {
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
}

void DestroyPowerups() {}

void AIEventHandler(Event*, void*) {}

u32 g_nPowerupInitializations = 0;
void InitializePowerups() { ++g_nPowerupInitializations; }
