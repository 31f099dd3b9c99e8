// The match's overlays run on the built disc, headless: the fonts, the
// match's English string table, the match's permanent front-end textures,
// scripted pads, the scene manager and the overlay manager, the game
// information and statistics, two teams with their scores, the event manager
// and the task manager in match play.  The overlay tests and the goal bar's
// picture share it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/main/gameclock.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/pad/pad.h"
#include "tests/support/fegraphicsstart.h"
#include "tests/support/fetestframe.h"
#include "tests/support/fetestscenes.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"

namespace overlaytest {

constexpr f32 kDt = 0.02f;
constexpr const char* kTextFontBundle = "art/fe/fonts/engfonttext18.res";
constexpr const char* kTextFontFile = "fe/fonts/engfonttext18";
constexpr const char* kTextFont = "fot-rodinprob18";
constexpr const char* kHeadingFontBundle = "art/fe/fonts/engfontheading24.res";
constexpr const char* kHeadingFontFile = "fe/fonts/engfontheading24";
constexpr const char* kHeadingFont = "cepoitalic24";
constexpr const char* kMatchBundle = "art/fe/InGameUI.Res";
constexpr const char* kMatchOnDemandBundle = "art/fe/InGameUI.Dmn";
// Frames a scene is given to load before a test's first press.
constexpr int kLoadFrames = 20;

inline std::u16string Wide(const unsigned short* text) {
  std::u16string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(char16_t(*text));
  return out;
}

// The English match table's text of an id.
inline std::u16string Loc(u32 hash) { return Wide(g_pLocalization->GetString(hash)); }

class OverlayTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!fetestscenes::SelectDisc(MD_DISC_DIR)) return;
    s_Started = fetestscenes::StartGraphics();
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    if (g_pEventManager == nullptr) EventManager::Create(64, 64);
  }

  void SetUp() override {
    ASSERT_TRUE(s_Started) << "the graphics did not start from " << MD_DISC_DIR;
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    glx_SetScreenCaptureCount(0);
    m_GraphicsMark = glResourceMark();
    FontManager::CreateInstance();
    ASSERT_TRUE(FontManager::s_pInstance->LoadFont(kTextFontBundle, kTextFontFile, kTextFont));
    ASSERT_TRUE(FontManager::s_pInstance->LoadFont(kHeadingFontBundle, kHeadingFontFile, kHeadingFont));
    tzLocalization::Initialize();
    ASSERT_TRUE(g_pLocalization->Load(tzLocalization::LangEnglish, /*game=*/true));
    FEResourceManager::CreateInstance();
    FEResourceManager::s_pInstance->LoadPermanentResourceBundle(kMatchBundle);
    FEResourceManager::s_pInstance->OpenOnDemandResourceBundle(kMatchOnDemandBundle);
    FEInput::Initialize();
    g_pFEInput->Reset();
    FESceneManager::CreateInstance();
    FESceneManager::s_pInstance->m_uDefaultRenderView = GLV_Anark;
    glViewSetSortMode(GLV_Anark, GLVSort_Reverse);
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    GameInfoManager::s_pInstance->mCurrentMode = GM_FRIENDLY;
    GameInfoManager::s_pInstance->SetTeam(0, TEAM_VANTOR);
    GameInfoManager::s_pInstance->SetTeam(1, TEAM_BELMO);
    StatsTracker::CreateInstance();
    OverlayManager::CreateInstance();
    m_Away.m_nSide = 1;
    g_pTeams[0] = &m_Home;
    g_pTeams[1] = &m_Away;
    // The match whose clock the goal bar reads.
    g_pGame = new cGame();
    SetState(GAMESTATE_MATCH_PLAY);
    FrontEnd::m_feStateCurrent = eFE_INGAME;
    FrontEnd::m_feStatePending = eFE_INGAME;
    FrontEnd::m_bInPauseMenuState = 0;
    Config::Global().Set("enable_pad_monkey", false);
    cPadManager::m_Transitions = true;
    Pads("0 0 -\n0 1 -\n");
    g_pEventManager->DispatchEvents();
  }

  void TearDown() override {
    OverlayManager::DestroyInstance();
    FESceneManager* scenes = FESceneManager::s_pInstance;
    if (scenes != nullptr) {
      scenes->ProcessPushPopQueue();
      fetestscenes::PopAllScenes(*scenes);
      FESceneManager::DestroyInstance();
    }
    g_pEventManager->DispatchEvents();
    if (FEResourceManager::s_pInstance != nullptr) FEResourceManager::s_pInstance->UnloadPermanentResourceBundle();
    FEResourceManager::DestroyInstance();
    g_pLocalization->Free();
    FontManager::DestroyInstance();
    glResourceRelease(m_GraphicsMark);
    StatsTracker::DestroyInstance();
    GameInfoManager::DestroyInstance();
    g_pTeams[0] = g_pTeams[1] = nullptr;
    delete g_pGame;
    g_pGame = nullptr;
    g_pFEInput->Reset();
    PADClearScript();
    FrontEnd::m_feStateCurrent = eFE_INVALID;
    FrontEnd::m_feStatePending = eFE_INVALID;
  }

  // The pads follow the script from the next frame on (frame 0).
  void Pads(const std::string& script) {
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "overlay test"));
    InitPads();
    m_Frame = 0;
  }

  static void SetState(u32 state) {
    tzTaskManager::m_pInstance->m_CurrState = state;
    tzTaskManager::m_pInstance->m_PendingState = state;
  }
  static u32 StateRequested() { return tzTaskManager::m_pInstance->m_PendingState; }

  // One frame of the front-end task without drawing: the pads, the input,
  // the disc, the resources and the scenes.
  void Frame(float dt = kDt) {
    fetestscenes::PadFrame(dt);
    tzServiceFileSystem();
    FEResourceManager::s_pInstance->Update(dt);
    FESceneManager::s_pInstance->Update(dt);
    ++m_Frame;
  }
  // Frames up to and including the script's frame `last`.
  void RunTo(int last) {
    while (m_Frame <= last) Frame();
  }
  // A drawn frame, its picture taken when asked.
  void DrawnFrame(bool shot, std::string* file) {
    glBeginFrame();
    fetestscenes::TestStack::SetViewMatrices();
    Frame();
    FESceneManager::s_pInstance->RenderActiveScenes();
    glEndFrame();
    if (shot) glx_ScreenShot = true;
    glSendFrame();
    if (shot) *file = (m_Host.Path() / "shot000.tga").string();
  }

  // Queues the handler's push with its package and runs frames until the
  // scene is in (its resources loaded).
  template <typename T>
  T* PushAndLoad(T* handler, const char* file) {
    if (!FESceneManager::s_pInstance->QueueScenePush(handler, file)) {
      delete handler;
      return nullptr;
    }
    return Loaded(handler) ? handler : nullptr;
  }
  // Runs frames until a scene already pushed is in.
  bool Loaded(BaseSceneHandler* handler) {
    for (int i = 0; i < 200; ++i) {
      if (handler->m_pFEScene != nullptr && handler->m_pFEScene->m_bValid) return true;
      Frame(0.0f);
    }
    return false;
  }

  static inline bool s_Started = false;
  ScratchFolder m_Host;
  u64 m_GraphicsMark = 0;
  cTeam m_Home;
  cTeam m_Away;
  int m_Frame = 0;
};

}  // namespace overlaytest
