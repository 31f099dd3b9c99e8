// Screen and stadium effects (interim: nothing is drawn or loaded).
#include "global/src/render/screeneffects.h"

bool DepthOfFieldManager::s_bOn = false;
bool DepthOfFieldManager::s_bDebug = false;
DepthOfFieldManager DepthOfFieldManager::instance;
GraphicsLoader TheGraphicsLoader;
NPCLoader TheNPCLoader;

void Wiper::Initialize() {}
void DepthOfFieldManager::Initialize() {}
void DepthOfFieldManager::TurnOn() { s_bOn = true; }
void DepthOfFieldManager::TurnOff() { s_bOn = false; }
void FlareHandler::Initialize() {}
void FlareHandler::Cleanup() {}
void BlurManager::Shutdown() {}
void glAppStartup() {}
float GetCoPlanarZ() { return 0.0f; }
void InitializeElectricFence() {}
void FreeElectricFence() {}
void SidelineExplodableManager::Update(float) {}
void SidelineExplodableManager::DestroyAllActiveFragments(bool) {}
void SidelineExplodableManager::CleanUp() {}
