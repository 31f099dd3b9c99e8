// The front end (interim: the game-level stacks record their scenes).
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

const char* GameSceneManager::GetFileName(SceneList scene) {
  switch (scene) {
    case SCENE_LEGAL: return "art/fe/englegal.fen";
    case SCENE_TITLE: return "art/fe/start_screen_v2.fen";
    case SCENE_MAIN_MENU: return "art/fe/main_menuv2.fen";
    case SCENE_CHOOSE_CAPTAINS: return "/art/fe/choose_captains_v3.fen";
    case SCENE_TOURNAMENT_STANDINGS_ANIM: return "art/fe/cup_standings_v2.fen";
    case SCENE_SAVE: return "art/fe/saving_loading.fen";
    case SCENE_SUPER_LOADING: return "art/fe/loadingtest.fen";
    case OVERLAY_TEXT: return "art/fe/ingame_text.fen";
    case OVERLAY_HUD: return "art/fe/hud.fen";
    case OVERLAY_LESSON_TICKER: return "art/fe/igticker.fen";
    case OVERLAY_GOAL: return "art/fe/goal_overlay.fen";
    case OVERLAY_DEMO: return "art/fe/demo_overlay.fen";
    case SCENE_PROGRESSIVE_SCAN:
    case SCENE_60HZ: return "art/fe/progressive_scan.fen";
    case SCENE_HEALTH_WARNING: return "art/fe/health_and_safety.fen";
    default: return nullptr;
  }
}

void FrontEnd::FEEventHandler(Event*, void*) {}
void FrontEnd::Update(float) {}
void FrontEnd::Destroy() {}
void FrontEnd::EnterStartScreen(bool) { m_feStateCurrent = eFE_START_SCREEN; }

void DisplayDVDMessageBrevanne(int) {}
void DVDAllClearBrevanne(int) {}
void FEAudioEventHandler(Event*, void*) {}

void EnableAutoPressed() {}

const char* GetTeamName(eTeamID team) {
  static const char* const kTeamNames[TEAM_NUM] = {"fennet", "hulgar", "belmo",   "vantor", "querra",
                                                    "skelvin", "grumbo", "pokko", "derivev"};
  if (team < 0 || team >= TEAM_NUM) return nullptr;
  return kTeamNames[team];
}

GameSceneHandler* SceneStack::Push(SceneList scene, ScreenMovement, bool) {
  if (m_nCount == MAX_SCENES) return nullptr;
  GameSceneHandler* handler = new GameSceneHandler(scene);
  m_apScenes[m_nCount++] = handler;
  return handler;
}

void SceneStack::PopEntireStack() {
  while (m_nCount > 0) {
    delete m_apScenes[--m_nCount];
    m_apScenes[m_nCount] = nullptr;
  }
}

GameSceneHandler* SceneStack::GetTopScene() { return m_nCount > 0 ? m_apScenes[m_nCount - 1] : nullptr; }

