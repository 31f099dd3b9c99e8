// The match core (interim: an empty match).
#include "global/src/ai/game.h"

// The goal line of the default pitch.
constexpr float GAME_FIELD_GOAL_LINE_X = 20.0f;
// The side line's distance from the centre.
constexpr float GAME_FIELD_SIDELINE_Y = 12.0825f;

s32 cCharacter::m_ModelType = 0;
bool cCharacter::m_bUpdateEffects = true;
cCharacter* g_pCharacters[GAME_NUM_CHARACTERS] = {};
cBall* g_pBall = nullptr;
cTeam* g_pTeams[2] = {};
cGame* g_pGame = nullptr;
AILoader TheAILoader;

float cField::GetGoalLineX(int) { return GAME_FIELD_GOAL_LINE_X; }
float cField::GetSidelineY(unsigned int index) { return index == 0 ? -GAME_FIELD_SIDELINE_Y : GAME_FIELD_SIDELINE_Y; }

cNet* cTeam::GetOtherNet() const {
  const cTeam* other = g_pTeams[m_nSide == 0 ? 1 : 0];
  return other != nullptr ? other->m_pNet : nullptr;
}

void CreateGame() {
  if (g_pGame == nullptr) g_pGame = new cGame();
}

void DestroyGame() {
  delete g_pGame;
  g_pGame = nullptr;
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
void Goalie::EventHandler(Event*, void*) {}
