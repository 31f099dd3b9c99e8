// The test stack run headless on the built disc with scripted pads: the menu
// moves its highlight with the D-pad, A pushes the panel over it (which takes
// the input), B pops the panel; the texts are the English table's; and the
// picture of the menu under the panel, a second after the push, is compared
// with reference/menu_panel.png through the shared compare helper (each
// channel within 8 on 99.5 % of the pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/fe/feslidemenu.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/fegraphicsstart.h"
#include "tests/support/fetestscenes.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

using namespace fetestscenes;
using tests::image::Image;

namespace {

constexpr f32 kDt = 1.0f / 60.0f;

// Pad 1 (read numbers are frames): two taps down, A, a tap down while the
// panel holds the input, B, a last tap down.
const char kScript[] =
    "0 0 -\n"
    "10 0 down\n11 0 -\n"
    "14 0 down\n15 0 -\n"
    "20 0 a\n21 0 -\n"
    "40 0 down\n41 0 -\n"
    "100 0 b\n101 0 -\n"
    "110 0 down\n111 0 -\n";
constexpr int kPushFrame = 20;
constexpr int kShotFrame = kPushFrame + 60;   // one second on

std::u16string Wide(const unsigned short* text) {
  std::u16string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(char16_t(*text));
  return out;
}

class FEStackTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!SelectDisc(MD_DISC_DIR)) return;
    s_Started = StartGraphics();
  }
  void SetUp() override {
    ASSERT_TRUE(s_Started) << "the graphics did not start from " << MD_DISC_DIR;
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    glx_SetScreenCaptureCount(0);
    std::string error;
    ASSERT_TRUE(m_Stack.Start(kScript, &error)) << error;
  }
  void TearDown() override { m_Stack.Stop(); }

  // Frames up to and including `last`; the last one's picture when asked.
  Image RunTo(int last, bool shot = false) {
    Image image;
    while (m_Frame < last) {
      ++m_Frame;
      glBeginFrame();
      TestStack::SetViewMatrices();
      TestStack::Frame(kDt);
      glEndFrame();
      const bool take = shot && m_Frame == last;
      if (take) glx_ScreenShot = true;
      glSendFrame();
      if (take) {
        char name[16];
        std::snprintf(name, sizeof(name), "shot%03d.tga", m_Shots++);
        std::string error;
        EXPECT_TRUE(tests::image::ReadImage((m_Host.Path() / name).string(), &image, &error)) << error;
      }
    }
    return image;
  }

  static inline bool s_Started = false;
  ScratchFolder m_Host;
  TestStack m_Stack;
  int m_Frame = 0;
  int m_Shots = 0;
};

}  // namespace

TEST_F(FEStackTest, PadsMoveTheMenuPushAndPopThePanel) {
  TestMenuScene* menu = m_Stack.PushMenu();
  ASSERT_NE(menu, nullptr);
  RunTo(9);
  ASSERT_EQ(TestStack::Menu(), menu);
  ASSERT_NE(menu->m_pMenu, nullptr);
  EXPECT_TRUE(FESceneManager::s_pInstance->AreAllScenesValid()) << "the menu's textures and fonts are in";
  EXPECT_EQ(menu->m_pMenu->m_currentSlide, 0);

  RunTo(kPushFrame - 1);
  EXPECT_EQ(menu->m_pMenu->m_currentSlide, 2) << "two taps down, two entries";
  EXPECT_EQ(menu->m_pMenuComponent->GetActiveSlide()->m_hashID, tzStringLowerHash("entry3"));
  EXPECT_EQ(TestStack::Panel(), nullptr);

  RunTo(kPushFrame + 1);
  TestPanelScene* panel = TestStack::Panel();
  ASSERT_NE(panel, nullptr) << "A pushed the panel";
  EXPECT_EQ(menu->m_nPanelsPushed, 1);
  EXPECT_EQ(FESceneManager::s_pInstance->m_sceneHandlerStack.GetIterator().Value(), panel) << "over the menu";
  EXPECT_TRUE(g_pFEInput->HasInputLock(panel));

  RunTo(99);
  EXPECT_EQ(menu->m_pMenu->m_currentSlide, 2) << "the tap while the panel is up reaches only the panel";
  EXPECT_EQ(TestStack::Panel(), panel);

  RunTo(101);
  EXPECT_EQ(TestStack::Panel(), nullptr) << "B popped the panel";
  EXPECT_EQ(TestStack::Menu(), menu);
  EXPECT_EQ(FESceneManager::s_pInstance->GetStackCount(), 1u);
  EXPECT_EQ(g_pFEInput->m_InputLockDepth, 0);
  RunTo(112);
  EXPECT_EQ(menu->m_pMenu->m_currentSlide, 3) << "the menu has the input again";
}

TEST_F(FEStackTest, TheTextsAreTheEnglishTables) {
  TestMenuScene* menu = m_Stack.PushMenu();
  RunTo(kPushFrame + 2);
  TestPanelScene* panel = TestStack::Panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(menu->m_pHeader, nullptr);
  ASSERT_NE(panel->m_pBody, nullptr);
  EXPECT_EQ(g_pLocalization->GetLanguage(), tzLocalization::LangEnglish);
  EXPECT_EQ(Wide(g_pLocalization->GetString(menu->m_pHeader->m_LocStrId)), u"Test Menu");
  EXPECT_EQ(Wide(g_pLocalization->GetString(panel->m_pBody->m_LocStrId)),
            u"A panel over the menu:{p}its text wraps at{nbs}the box's edge.");
  EXPECT_EQ(menu->m_pHeader->m_DrawInfo.pMatrix, nullptr) << "the renderer's matrix is for its draw only";
  EXPECT_GT(panel->m_pBody->m_DrawInfo.RowCount, 1) << "laid out and wrapped at its paragraph";
}

TEST_F(FEStackTest, TheMenuUnderThePanelMatchesTheReference) {
  m_Stack.PushMenu();
  const Image shot = RunTo(kShotFrame, /*shot=*/true);
  ASSERT_NE(TestStack::Panel(), nullptr);
  const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/menu_panel.png";
#if TZ_RELEASE
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/menu_panel_release";
#else
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/menu_panel";
#endif
  const tests::image::CompareResult result = tests::image::CompareToReference(shot, reference, stem);
  EXPECT_TRUE(result.passed) << result.message;
}

// The menu's layers as seen: the title bar is yellow over the blue panel
// behind it, and the header's white text is over the bar, not dimmed by the
// panel or the bar drawn on top.
TEST_F(FEStackTest, TheTitleBarIsYellowBetweenThePanelAndTheHeader) {
  m_Stack.PushMenu();
  const Image shot = RunTo(kShotFrame, /*shot=*/true);
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 448);
  const u8* bar = shot.At(150, 84);    // the bar's left half, clear of the header
  EXPECT_GT(int(bar[0]), int(bar[2]) + 60) << "red " << int(bar[0]) << " over blue " << int(bar[2]);
  EXPECT_GT(int(bar[1]), int(bar[2]) + 40) << "green " << int(bar[1]) << " over blue " << int(bar[2]);
  int brightest = 0;
  for (int y = 70; y < 100; ++y) {
    for (int x = 250; x < 390; ++x) brightest = std::max(brightest, int(shot.At(x, y)[2]));
  }
  EXPECT_GT(brightest, 200) << "the header's text is drawn over the bar";
}
