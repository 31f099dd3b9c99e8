// The match core (interim: an empty match).
#include "global/src/ai/game.h"

// The goal line of the default pitch.
constexpr float GAME_FIELD_GOAL_LINE_X = 20.0f;

s32 cCharacter::m_ModelType = 0;
bool cCharacter::m_bUpdateEffects = true;
cCharacter* g_pCharacters[GAME_NUM_CHARACTERS] = {};
cBall* g_pBall = nullptr;
cGame* g_pGame = nullptr;
AILoader TheAILoader;

float cField::GetGoalLineX(int) { return GAME_FIELD_GOAL_LINE_X; }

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
