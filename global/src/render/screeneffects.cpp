// Screen and stadium effects (interim: nothing is drawn or loaded).
#include "global/src/render/screeneffects.h"

#include <cstdio>

#include "global/src/render/blinker.h"

bool DepthOfFieldManager::s_bOn = false;
bool DepthOfFieldManager::s_bDebug = false;
DepthOfFieldManager DepthOfFieldManager::instance;
NPCLoader TheNPCLoader;

void Wiper::Initialize() {}
void DepthOfFieldManager::Initialize() {}
void DepthOfFieldManager::TurnOn() { s_bOn = true; }
void DepthOfFieldManager::TurnOff() { s_bOn = false; }
void BlurManager::Shutdown() {}

BlurHandler* BlurManager::GetNewHandler(const char* texture, f32 width, f32 length, bool additive) {
  BlurHandler* handler = new BlurHandler();
  std::snprintf(handler->m_szTexture, sizeof(handler->m_szTexture), "%s", texture != nullptr ? texture : "");
  handler->m_fWidth = width;
  handler->m_fLength = length;
  handler->m_bAdditive = additive;
  return handler;
}

void BlurManager::DestroyHandler(BlurHandler* handler, f32 seconds) {
  if (handler != nullptr) handler->Die(seconds);
}
u32 BlurManager::s_nUpdates = 0;
u32 g_nIndicatorUpdates = 0;

WorldDarkening* WorldDarkening::Instance() {
  static WorldDarkening s_Darkening;
  return &s_Darkening;
}

void DepthOfFieldManager::Update() {}
void UpdateAndRenderIndicators(float) { ++g_nIndicatorUpdates; }
void InitializeElectricFence() {}
void FreeElectricFence() {}
u32 g_nElectricFenceCharacterEffects = 0;
void EmitElectricFenceCharacterEffect(const tzVector3& position, const tzVector3& normal, u32 characterIndex) {
  ++g_nElectricFenceCharacterEffects;
}
float Gorath::sfTilt = 0.0f;
u32 g_nElectricFenceBallEffects = 0;
tzVector3 g_v3LastElectricFenceBallEffect = {};
const void* g_pLastElectricFenceBallEffectOwner = nullptr;
void EmitElectricFenceBallEffect(const tzVector3& position, const tzVector3& normal, const void* owner) {
  ++g_nElectricFenceBallEffects;
  g_v3LastElectricFenceBallEffect = position;
  g_pLastElectricFenceBallEffectOwner = owner;
}
bool IsElectricFenceEffectPlaying(const void* owner) { return false; }
void SidelineExplodableManager::Update(float) {}
void SidelineExplodableManager::DestroyAllActiveFragments(bool) {}
void SidelineExplodableManager::CleanUp() {}
