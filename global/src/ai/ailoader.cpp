// The AI loader: the match ball, then the ten characters.
#include "global/src/ai/ailoader.h"

#include "global/src/ai/ball.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/physics/fakeballworld.h"

bool AILoader::StartLoad(LoadingManager* manager) {
  if (g_pBall == nullptr) g_pBall = new cBall();
  FakeBallWorld::Init(g_pBall);
  CreateCharacters();
  return true;
}
