// The tweaker task's toggle: the combination on the first connected of pads 0
// and 1, the pressures it needs, the pad monkey, and the release program's
// task, which never opens anything.
#include <gtest/gtest.h>

#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/scrollinggraph.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/pad/padmonkey.h"
#include "global/src/main/tweakertask.h"

namespace {

// A pad whose buttons (by mask) and trigger pressures the case sets.
class TogglePad : public cGlobalPad {
public:
  bool IsConnected() override { return connected; }
  // The remapping happens in ButtonMask, so held and pressed contain masks and not button numbers.
  bool IsPressed(int button, bool remap) override { return (held & ButtonMask(button, remap)) != 0; }
  // The two triggers report their own analogue values whatever held says; any other button is
  // fully pressed or not at all.
  float GetPressure(int button, bool remap) override {
    const u32 mask = ButtonMask(button, remap);
    if (mask == PAD_TRIGGER_L) return triggerL;
    if (mask == PAD_TRIGGER_R) return triggerR;
    return (held & mask) != 0 ? 1.0f : 0.0f;
  }
  // Nothing clears pressed between frames, so a test that leaves it set makes a new press on every
  // run of the task.
  bool PlatJustPressed(int button, bool remap) override { return (pressed & ButtonMask(button, remap)) != 0; }
  bool PlatJustReleased(int, bool) override { return false; }

  bool connected = true;
  u32 held = 0;
  u32 pressed = 0;
  f32 triggerL = 0.0f;
  f32 triggerR = 0.0f;
};

// Puts four-square fake pads in the pad manager's place and resets the switches the toggle depends
// on; TearDown puts the manager back.
class TweakerToggle : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < PAD_MAX_PADS; ++i) {
      saved[i] = cPadManager::m_aPads[i];
      cPadManager::m_aPads[i] = &pads[i];
    }
    savedRemap = cPadManager::m_pRemapArray;
    cPadManager::m_pRemapArray = g_pPadRemapArray;
    cPadManager::m_Transitions = true;
    g_bEnableLunaboxPadMonkey = false;
    g_bTweaking = false;
#if !TZ_RELEASE
    sbTweakerWithJustZButton = false;
    TweakerReset();
    // The open menu draws nothing while a screenshot is pending, so no
    // graphics are needed here.
    glx_ScreenShot = true;
#endif
  }
  void TearDown() override {
    // The manager must not keep pointers to pads, which are members of this fixture and end with
    // it.
    for (int i = 0; i < PAD_MAX_PADS; ++i) cPadManager::m_aPads[i] = saved[i];
    cPadManager::m_pRemapArray = savedRemap;
    g_bEnableLunaboxPadMonkey = false;
    g_bTweaking = false;
#if !TZ_RELEASE
    sbTweakerWithJustZButton = false;
    glx_ScreenShot = false;
#endif
  }

  // One frame with Z just pressed on the pad, the triggers as given; true
  // when the menu's state flipped.
  bool TogglesWith(TogglePad& pad, f32 turbo, f32 aim) {
    // Z is held and newly pressed at once, as on the first frame of a real press.
    pad.held = pad.pressed = PAD_TRIGGER_Z;
    pad.triggerR = turbo;
    pad.triggerL = aim;
    // The flag is compared before and after the run, so opening and closing both count as a
    // toggle.
    const bool before = g_bTweaking;
    task.Run(0.02f);
    pad.held = pad.pressed = 0;
    const bool flipped = g_bTweaking != before;
    // Each call leaves the flag off, so the rows of a table do not depend on one another.
    g_bTweaking = false;
    return flipped;
  }

  TweakerTask task;
  TogglePad pads[PAD_MAX_PADS];
  cGlobalPad* saved[PAD_MAX_PADS] = {};
  const u32* savedRemap = nullptr;
};

// The pad is looked up anew on each call, so unplugging pad 0 moves the answer to pad 1 at once.
TEST_F(TweakerToggle, TheTaskIsNamedTweakerAndReadsTheFirstConnectedPad) {
  EXPECT_STREQ(task.GetName(), "Tweaker");
  EXPECT_EQ(TweakerTask::GetTweakerPad(), &pads[0]);
  pads[0].connected = false;
  EXPECT_EQ(TweakerTask::GetTweakerPad(), &pads[1]);
}

#if !TZ_RELEASE

TEST_F(TweakerToggle, TheCombinationNeedsTurboAboveAndAimAtMostTheThreshold) {
  // Turbo is the right trigger and aim the left one, as TogglesWith sets them. Both thresholds are
  // 0.8, but turbo must be above it while aim may equal it: 0.8 fails for the first and passes for
  // the second. The just-Z switch drops the turbo condition and keeps the one on aim.
  const struct {
    const char* name;
    f32 turbo, aim;
    bool justZ;
    bool toggles;
  } cases[] = {
      {"turbo at 0.8 is not enough", 0.8f, 0.0f, false, false},
      {"turbo above 0.8 toggles", 0.81f, 0.0f, false, true},
      {"aim at 0.8 still toggles", 1.0f, 0.8f, false, true},
      {"aim above 0.8 never toggles", 1.0f, 0.81f, false, false},
      {"with just Z no turbo is needed", 0.0f, 0.0f, true, true},
      {"with just Z aim above 0.8 still stops it", 0.0f, 0.9f, true, false},
  };
  for (const auto& c : cases) {
    sbTweakerWithJustZButton = c.justZ;
    EXPECT_EQ(TogglesWith(pads[0], c.turbo, c.aim), c.toggles) << c.name;
  }
}

TEST_F(TweakerToggle, ThePadMonkeyAndAnUnconnectedFirstPadAreRespected) {
  g_bEnableLunaboxPadMonkey = true;
  EXPECT_FALSE(TogglesWith(pads[0], 1.0f, 0.0f)) << "nothing while the pad monkey runs";
  g_bEnableLunaboxPadMonkey = false;
  pads[0].connected = false;
  // Pad 0 makes the full combination here, so only its missing connection can stop the toggle.
  EXPECT_FALSE(TogglesWith(pads[0], 1.0f, 0.0f)) << "pad 0 is not read while unconnected";
  EXPECT_TRUE(TogglesWith(pads[1], 1.0f, 0.0f)) << "pad 1 takes its place";
}

// The pad is not released between the two runs; because pressed stays set, the second run sees
// another press and closes the menu.
TEST_F(TweakerToggle, ASecondCombinationClosesTheMenu) {
  pads[0].held = pads[0].pressed = PAD_TRIGGER_Z;
  pads[0].triggerR = 1.0f;
  task.Run(0.02f);
  EXPECT_TRUE(g_bTweaking);
  task.Run(0.02f);
  EXPECT_FALSE(g_bTweaking);
}

TEST_F(TweakerToggle, TheMenuHidesTheGraphsAndTheProfileKeepsThemHidden) {
  pads[0].held = pads[0].pressed = PAD_TRIGGER_Z;
  pads[0].triggerR = 1.0f;
  // Starts with visible graphs, so that the first check proves that opening the menu hid them.
  ScrollingGraph::SetGraphsHidden(false);
  task.Run(0.02f);
  EXPECT_TRUE(ScrollingGraph::s_bHidden) << "opening the menu";
  // Four runs follow the menu through open, closed, open, closed. The first closing happens with
  // the profile on and leaves the graphs hidden, the second with it off and shows them again.
  g_bProfiling = true;
  task.Run(0.02f);
  EXPECT_TRUE(ScrollingGraph::s_bHidden) << "closing it while the profile is shown";
  g_bProfiling = false;
  // Two runs are needed: the menu was closed by the run before, so the first opens it and the
  // second closes it.
  task.Run(0.02f);
  task.Run(0.02f);
  EXPECT_FALSE(g_bTweaking);
  EXPECT_FALSE(ScrollingGraph::s_bHidden) << "closing it with the profile off";
}

#else

TEST_F(TweakerToggle, TheReleaseTaskNeverOpensTheMenu) {
  // Tries the combination without and with full turbo; the second would open the menu in a
  // development build.
  for (f32 turbo : {0.0f, 1.0f}) EXPECT_FALSE(TogglesWith(pads[0], turbo, 0.0f));
}

#endif

}  // namespace
