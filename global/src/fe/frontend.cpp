// The front end (interim: nothing loads or draws; scenes are recorded).
#include "global/src/fe/frontend.h"

#include "engine/global/src/core/config.h"

eFEState FrontEnd::m_feStateCurrent = eFE_INVALID;
FELoader TheFELoader;
#if TZ_RELEASE
bool LoadingIndicator::s_bOn = false;
void LoadingIndicator::TurnOn() { s_bOn = true; }
#endif

namespace {
// Saving can be switched off by the developer tools.
bool gSaveLoadEnabled = true;
}  // namespace

bool SaveLoadScene::IsIOEnabled() {
  if (!gSaveLoadEnabled) return false;
  return !Config::Global().Get<bool>("DisableMemCard", false);
}

void FrontEnd::FEEventHandler(Event*, void*) {}
void FrontEnd::Update(float) {}
void FrontEnd::Destroy() {}
void FrontEnd::EnterStartScreen(bool) { m_feStateCurrent = eFE_START_SCREEN; }

void DisplayDVDMessageBrevanne(int) {}
void DVDAllClearBrevanne(int) {}
void FEAudioEventHandler(Event*, void*) {}

void FEInput::Initialize() {}
void FEInput::Reset() {}
void FEInput::Update(float) {}
void EnableAutoPressed() {}

const char* GetTeamName(eTeamID team) {
  static const char* const kTeamNames[TEAM_NUM] = {"fennet", "hulgar", "belmo",   "vantor", "querra",
                                                    "skelvin", "grumbo", "pokko", "derivev"};
  if (team < 0 || team >= TEAM_NUM) return nullptr;
  return kTeamNames[team];
}

BaseSceneHandler* SceneStack::Push(SceneList scene, ScreenMovement, bool) {
  if (m_nCount == MAX_SCENES) return nullptr;
  BaseSceneHandler* handler = new BaseSceneHandler(scene);
  m_apScenes[m_nCount++] = handler;
  return handler;
}

void SceneStack::PopEntireStack() {
  while (m_nCount > 0) {
    delete m_apScenes[--m_nCount];
    m_apScenes[m_nCount] = nullptr;
  }
}

BaseSceneHandler* SceneStack::GetTopScene() { return m_nCount > 0 ? m_apScenes[m_nCount - 1] : nullptr; }

