// The match core (interim: a match that only reads its tuning).
#include "global/src/ai/game.h"

cCharacter* g_pCharacters[GAME_NUM_CHARACTERS] = {};
cBall* g_pBall = nullptr;
cTeam* g_pTeams[2] = {};
cGame* g_pGame = nullptr;
AILoader TheAILoader;

cGame::cGame() : m_pGameTweaks(new GameTweaks()), m_fGameDuration(m_pGameTweaks->fGameDuration) {}

cGame::~cGame() { delete m_pGameTweaks; }

#if !TZ_RELEASE
void ReLoadGameTweaks() {
  if (g_pGame != nullptr) g_pGame->m_pGameTweaks->Init();
}
#endif

cNet* cTeam::GetOtherNet() const {
  const cTeam* other = g_pTeams[m_nSide == 0 ? 1 : 0];
  return other != nullptr ? other->m_pNet : nullptr;
}

void CreateGame() {
  if (g_pGame == nullptr) g_pGame = new cGame();
  // Interim teams: each side and its net, placed on its goal line.
  for (int side = 0; side < 2; ++side) {
    if (g_pTeams[side] != nullptr) continue;
    g_pTeams[side] = new cTeam();
    g_pTeams[side]->m_nSide = side;
    g_pTeams[side]->m_pNet = new cNet(side);
  }
  cField::Init(g_pTeams[0]->m_pNet, g_pTeams[1]->m_pNet);
}

void DestroyGame() {
  delete g_pGame;
  g_pGame = nullptr;
  cField::mpNet[0] = cField::mpNet[1] = nullptr;
  for (cTeam*& team : g_pTeams) {
    if (team == nullptr) continue;
    delete team->m_pNet;
    delete team;
    team = nullptr;
  }
}

void DestroyPowerups() {}

void DestroyCharacters() {
  for (cCharacter*& character : g_pCharacters) {
    delete character;
    character = nullptr;
  }
}

void DestroyBall() {
  delete g_pBall;
  g_pBall = nullptr;
}

void AIPadManager::Startup() {}
void AIEventHandler(Event*, void*) {}

u32 g_nPowerupInitializations = 0;
void InitializePowerups() { ++g_nPowerupInitializations; }
