// The friendly set-up's scenes run on the built disc, headless: the test
// stack's runtime (fonts, the English table, the front end's permanent
// textures, the scene manager), the game scene manager and the overlay
// manager, the game information and statistics, the task manager in the
// front end, scripted pads and the front end's sounds heard by name.
// Scenes are pushed by number, as the game pushes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/main/gameclock.h"
#include "sdk/hostio/hostio.h"
#include "sdk/pad/pad.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/support/fegraphicsstart.h"
#include "tests/support/fetestscenes.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace friendlytest {

constexpr f32 kDt = 0.02f;

inline const char kSounds[] =
    "sfx_accept = sfx_accept\n"
    "sfx_deny = sfx_deny\n"
    "sfx_back = sfx_back\n"
    "sfx_accept_stadium = sfx_accept_stadium\n"
    "sfx_toggle_stadium = sfx_toggle_stadium\n"
    "sfx_option_scroll_left = sfx_option_scroll_left\n"
    "sfx_option_scroll_right = sfx_option_scroll_right\n"
    "sfx_accept_no_screen_change = sfx_accept_no_screen_change\n";

class FriendlyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!fetestscenes::SelectDisc(MD_DISC_DIR)) return;
    s_Started = fetestscenes::StartGraphics();
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_FRONT_END);
  }
  void SetUp() override {
    ASSERT_TRUE(s_Started) << "the graphics did not start from " << MD_DISC_DIR;
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    glx_SetScreenCaptureCount(0);
    std::string error;
    ASSERT_TRUE(m_Stack.Start("0 0 -\n", &error)) << error;
    GameInfoManager::CreateInstance();
    StatsTracker::CreateInstance();
    GameSceneManager::CreateInstance();
    OverlayManager::CreateInstance();
    Info().SetMode(GM_FRIENDLY);
    Info().SetTeam(0, TEAM_VANTOR);
    Info().SetTeam(1, TEAM_BELMO);
    SetState(GAMESTATE_FRONT_END);
    Config::Global().Set("givealltrophies", false);
    Config::Global().Set("no_humans", false);
    Config::Global().Set("cupcheat", false);
    heard::UseTable(kSounds);
    heard::SetAudioUp(true);
    heard::Clear();
    Pads({0});
  }
  void TearDown() override {
    for (BasicGameInfo*& record : Info().mGameInfo)
      if (record == &m_Matchup) record = nullptr;
    OverlayManager::DestroyInstance();
    GameSceneManager::DestroyInstance();
    if (m_Stack.m_bStarted) m_Stack.Stop();
    StatsTracker::DestroyInstance();
    GameInfoManager::DestroyInstance();
    Config::Global().Set("no_humans", false);
    Config::Global().Set("cupcheat", false);
    heard::UseTable("");
    heard::SetAudioUp(false);
    SetState(GAMESTATE_FRONT_END);
  }

  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }
  // The mode, with a match record of the test's own where the mode has none
  // yet (a cup's schedule gives its own).
  void SetMode(eGameModes mode) {
    Info().SetMode(mode);
    if (mode >= 0 && mode < GM_NUM_MODES && Info().mGameInfo[mode] == nullptr) Info().mGameInfo[mode] = &m_Matchup;
  }
  static GameSceneManager& Scenes() { return *GameSceneManager::s_pInstance; }
  static void SetState(u32 state) {
    tzTaskManager::m_pInstance->m_CurrState = state;
    tzTaskManager::m_pInstance->m_PendingState = state;
  }
  static u32 StateRequested() { return tzTaskManager::m_pInstance->m_PendingState; }

  // The pads plugged in from now on, idle.
  void Pads(const std::vector<int>& plugged) {
    m_Plugged = plugged;
    std::string script;
    for (int pad : plugged) script += "0 " + std::to_string(pad) + " -\n";
    ASSERT_TRUE(PADLoadScriptText(script.empty() ? "0 0 unplugged\n" : script.c_str(), "idle"));
    InitPads();
  }
  // The buttons down on the pad for one read, then up; the frames that read
  // them run.
  void Press(const char* buttons, int pad = 0) {
    std::string script;
    for (int p : m_Plugged) script += "0 " + std::to_string(p) + " -\n";
    script += "1 " + std::to_string(pad) + " " + buttons + "\n2 " + std::to_string(pad) + " -\n";
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "press"));
    InitPads();
    for (int i = 0; i < 3; ++i) {
      Frame();
      if (getenv("FRIENDLY_TRACE") != nullptr) {
        fprintf(stderr, "TRACE %s frame %d:", buttons, i);
        for (SceneList s : Stack()) fprintf(stderr, " %d", int(s));
        fprintf(stderr, "\n");
      }
    }
  }

  // One drawn frame of the front end's scenes.
  void Frame(bool shot = false) {
    glBeginFrame();
    fetestscenes::TestStack::SetViewMatrices();
    fetestscenes::TestStack::Frame(kDt);
    glEndFrame();
    if (shot) glx_ScreenShot = true;
    glSendFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the handler's package is in and its slide has played.
  bool Settle(BaseSceneHandler* handler, int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      if (handler != nullptr && handler->m_pFEScene != nullptr && handler->m_pFEScene->m_bValid &&
          handler->m_pFEPresentation != nullptr && handler->m_pFEPresentation->m_pActiveSlide != nullptr) {
        const TLSlide* slide = handler->m_pFEPresentation->m_pActiveSlide;
        if (handler->m_pFEPresentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration) return true;
      }
      Frame();
    }
    return false;
  }
  // The game scene manager's stack.
  static std::vector<SceneList> Stack() {
    std::vector<SceneList> out;
    const GameSceneManager& m = Scenes();
    for (u32 i = 0; i < m.mCurrentStackDepth; ++i) out.push_back(m.m_sceneStack[i]);
    return out;
  }
  static bool Heard(const std::string& name) {
    for (const std::string& s : heard::WorldPlays())
      if (s == name) return true;
    return false;
  }
  template <typename T>
  T* Push(SceneList scene, bool replace = false) {
    return static_cast<T*>(Scenes().Push(scene, SCREEN_NOTHING, replace));
  }
  // The picture of one more frame.
  tests::image::Image Shot() {
    Frame(/*shot=*/true);
    char name[16];
    std::snprintf(name, sizeof(name), "shot%03d.tga", m_Shots++);
    tests::image::Image image;
    std::string error;
    EXPECT_TRUE(tests::image::ReadImage((m_Host.Path() / name).string(), &image, &error)) << error;
    return image;
  }

  static inline bool s_Started = false;
  ScratchFolder m_Host;
  fetestscenes::TestStack m_Stack;
  std::vector<int> m_Plugged;
  int m_Shots = 0;
  BasicGameInfo m_Matchup;
};

}  // namespace friendlytest
