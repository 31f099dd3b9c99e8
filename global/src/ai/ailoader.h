// The AI loader: the loading step that makes the match ball and the ten
// characters when a match loads.
#pragma once

#include "engine/global/src/loader/loadingmanager.h"

// Queued when a match is built (after the physics world): makes the ball (it
// becomes g_pBall and the ball-prediction world's ball) and the ten
// characters, and is finished at once.
class AILoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override;
  const char* GetName() override { return "AILoader"; }
};

extern AILoader TheAILoader;
