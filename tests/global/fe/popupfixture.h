// The pop-up menu and the messengers over the match's overlay stack on the
// built disc, headless: the overlay fixture with drawn frames (a text's
// rows are known once it has been drawn) and the front end's sounds heard
// by name.
#pragma once

#include <string>
#include <vector>

#include "tests/global/fe/heardsounds.h"
#include "tests/support/imagecompare.h"
#include "tests/support/overlayfixture.h"

namespace popuptest {

inline const char kPopupSounds[] =
    "sfx_accept = sfx_accept\n"
    "sfx_popup_accept = sfx_popup_accept\n"
    "sfx_popup_open_normal = sfx_popup_open_normal\n"
    "sfx_popup_open_question = sfx_popup_open_question\n"
    "sfx_popup_open_deny = sfx_popup_open_deny\n"
    "sfx_popup_open_unlocked = sfx_popup_open_unlocked\n"
    "sfx_popup_dismiss = sfx_popup_dismiss\n"
    "sfx_menu_move_up = sfx_menu_move_up\n"
    "sfx_menu_move_down = sfx_menu_move_down\n"
    "sfx_popup_toggle_up = sfx_popup_toggle_up\n"
    "sfx_popup_toggle_down = sfx_popup_toggle_down\n";

class PopupTest : public overlaytest::OverlayTest {
protected:
  void SetUp() override {
    overlaytest::OverlayTest::SetUp();
    heard::UseTable(kPopupSounds);
    heard::SetAudioUp(true);
    heard::Clear();
    // The logical directions read through the game's remap table.
    m_SavedRemap = cPadManager::m_pRemapArray;
    cPadManager::m_pRemapArray = g_pPadRemapArray;
  }
  void TearDown() override {
    cPadManager::m_pRemapArray = m_SavedRemap;
    overlaytest::OverlayTest::TearDown();
    heard::UseTable("");
    heard::SetAudioUp(false);
  }

  // A frame of the front-end task, drawn.
  void Drawn() {
    std::string file;
    DrawnFrame(false, &file);
  }
  void DrawnTo(int last) {
    while (m_Frame <= last) Drawn();
  }
  // Drawn frames up to the one that reads the script's line `read` (the
  // pads read one line ahead of the frame count).
  void DrawnThrough(int read) { DrawnTo(read - 1); }

  static bool Heard(const std::string& name) {
    for (const std::string& s : heard::WorldPlays())
      if (s == name) return true;
    return false;
  }

  // Two drawn frames of the scenes without updating them; the second one's
  // picture, compared with the reference (the rule of every image test:
  // each channel within 8 on 99.5 % of the pixels).
  void ExpectPicture(const std::string& name) {
    glx_SetScreenCaptureCount(0);
    for (int frame = 0; frame < 2; ++frame) {
      glBeginFrame();
      fetestscenes::TestStack::SetViewMatrices();
      FESceneManager::s_pInstance->RenderActiveScenes();
      glEndFrame();
      if (frame == 1) glx_ScreenShot = true;
      glSendFrame();
    }
    tests::image::Image shot;
    std::string error;
    ASSERT_TRUE(tests::image::ReadImage((m_Host.Path() / "shot000.tga").string(), &shot, &error)) << error;
    ASSERT_EQ(shot.width, 640);
    const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/" + name + ".png";
#if TZ_RELEASE
    const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/" + name + "_release";
#else
    const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/" + name;
#endif
    const tests::image::CompareResult result = tests::image::CompareToReference(shot, reference, stem);
    EXPECT_TRUE(result.passed) << result.message;
  }

  const u32* m_SavedRemap = nullptr;
};

}  // namespace popuptest
