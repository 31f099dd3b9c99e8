// The captain choice's test package run headless on the built disc: a scene
// over "art/fe/test/choose_captain.fen" whose set-up and frame the test
// supplies, the front end's runtime from the test stack, scripted pads and
// the sounds the front end asks for (heardsounds.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/pad/pad.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/support/fegraphicsstart.h"
#include "tests/support/fetestscenes.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace chooserstest {

constexpr const char* kPackage = "art/fe/test/choose_captain.fen";
constexpr f32 kDt = 1.0f / 60.0f;

// Every front-end sound the choosers play, heard under its own name.
inline const char kSoundTable[] =
    "sfx_deny = sfx_deny\n"
    "sfx_accept = sfx_accept\n"
    "sfx_back = sfx_back\n"
    "sfx_accept_no_screen_change = sfx_accept_no_screen_change\n"
    "sfx_back_no_screen_change = sfx_back_no_screen_change\n"
    "sfx_option_scroll_left = sfx_option_scroll_left\n"
    "sfx_option_scroll_right = sfx_option_scroll_right\n"
    "sfx_option_scroll_up = sfx_option_scroll_up\n"
    "sfx_option_scroll_down = sfx_option_scroll_down\n"
    "sfx_side_select_left = sfx_side_select_left\n"
    "sfx_side_select_right = sfx_side_select_right\n"
    "sfx_character_group_left_enter = sfx_character_group_left_enter\n"
    "sfx_character_group_left_exit = sfx_character_group_left_exit\n"
    "sfx_character_group_right_enter = sfx_character_group_right_enter\n"
    "sfx_character_group_right_exit = sfx_character_group_right_exit\n";

// A scene over the test package that runs what the test gives it.
class ChooserScene : public BaseSceneHandler {
public:
  void SceneCreated() override {
    m_bCreated = true;
    if (onCreated) onCreated(*this);
  }
  void Update(float dt) override {
    BaseSceneHandler::Update(dt);
    ++m_nUpdates;
    if (onUpdate) onUpdate(*this, dt);
  }
  FEPresentation* Presentation() const { return m_pFEPresentation; }
  // An instance under "Layer" of the package's slide.
  template <typename T = TLComponentInstance>
  T* Layer(const char* name) const {
    constexpr u32 kType = std::is_same_v<T, TLComponentInstance> ? u32(TLAT_COMPONENT) : 0u;
    return FEFinder<T, kType>::Find(m_pFEPresentation, "main", "Layer", name);
  }

  std::function<void(ChooserScene&)> onCreated;
  std::function<void(ChooserScene&, float)> onUpdate;
  bool m_bCreated = false;
  int m_nUpdates = 0;
};

// One scripted press: the buttons are down on one read and up on the next.
inline std::string Press(int read, int pad, const char* buttons) {
  return std::to_string(read) + " " + std::to_string(pad) + " " + buttons + "\n" + std::to_string(read + 1) + " " +
         std::to_string(pad) + " -\n";
}
// Plugged in from the first read, nothing held.
inline std::string Plugged(int pad) { return "0 " + std::to_string(pad) + " -\n"; }

class ChooserTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!fetestscenes::SelectDisc(MD_DISC_DIR)) return;
    s_Started = fetestscenes::StartGraphics();
  }
  void SetUp() override {
    ASSERT_TRUE(s_Started) << "the graphics did not start from " << MD_DISC_DIR;
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    glx_SetScreenCaptureCount(0);
    if (GameInfoManager::s_pInstance == nullptr) GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->mUserInfo = UserInfo{};
    *GameInfoManager::s_pInstance->mGameInfo[GM_FRIENDLY] = BasicGameInfo{};
    Config::Global().Set("givealltrophies", false);
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    heard::UseTable(kSoundTable);
    heard::SetAudioUp(true);
    heard::Clear();
  }
  void TearDown() override {
    if (m_Stack.m_bStarted) m_Stack.Stop();
    Config::Global().Set("givealltrophies", false);
    heard::UseTable("");
    heard::SetAudioUp(false);
  }

  // Starts the runtime with the pads' script and pushes the scene; runs
  // until the scene has been created and its textures are in (before read
  // `firstInput`, which the test's presses must not precede).
  ChooserScene* Start(const std::string& script, int firstInput = 20) {
    std::string error;
    if (!m_Stack.Start(script.c_str(), &error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    EnableAutoPressed();
    m_Frame = static_cast<int>(PADGetReadCount());
    m_pScene = new ChooserScene();
    m_pScene->onCreated = [this](ChooserScene& s) {
      if (onCreated) onCreated(s);
    };
    m_pScene->onUpdate = [this](ChooserScene& s, float dt) {
      if (onUpdate) onUpdate(s, dt);
    };
    if (!FESceneManager::s_pInstance->QueueScenePush(m_pScene, kPackage)) {
      delete m_pScene;
      m_pScene = nullptr;
      ADD_FAILURE() << "the push is refused";
      return nullptr;
    }
    while (m_Frame < firstInput && (m_pScene->m_nUpdates == 0)) Frame();
    EXPECT_GT(m_pScene->m_nUpdates, 0) << "the scene runs before read " << firstInput;
    return m_pScene;
  }

  // One frame: pads (reads from m_Frame on), input, scenes, drawing.
  void Frame(bool shot = false) {
    glBeginFrame();
    fetestscenes::TestStack::SetViewMatrices();
    fetestscenes::TestStack::Frame(kDt);
    glEndFrame();
    if (shot) glx_ScreenShot = true;
    glSendFrame();
    m_Frame = static_cast<int>(PADGetReadCount());
  }
  // Frames until the read `read` has been taken.
  void RunThrough(int read) {
    while (m_Frame <= read) Frame();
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
  ChooserScene* m_pScene = nullptr;
  std::function<void(ChooserScene&)> onCreated;
  std::function<void(ChooserScene&, float)> onUpdate;
  int m_Frame = 0;   // the next read's number (the set-up reads too)
  int m_Shots = 0;
};

}  // namespace chooserstest
