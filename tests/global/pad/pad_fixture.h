// A small fixture for the pad tests: scripted controllers, the four pads made
// by the start-up, and one controller sample in either program's way.
#pragma once

#include <gtest/gtest.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "sdk/pad/pad.h"

class PadTest : public ::testing::Test {
protected:
  void SetUp() override {
    Config::Global().Set("enable_pad_monkey", false);
    cPlatPad::m_bDisableRumble = false;
    g_bTweaking = false;
    cPadManager::m_Transitions = true;
    cPadManager::m_DeltaT = 0.0f;
  }
  void TearDown() override {
    PADClearScript();
    g_bTweaking = false;
    cPlatPad::m_bDisableRumble = false;
  }

  // Loads the script and starts the pads; the start-up takes read 0.
  void Start(const char* script) {
    ASSERT_TRUE(PADLoadScriptText(script, "test script"));
    InitPads();
  }

  // One controller sample followed by the pad manager's frame update, as the
  // program does it: the fixed update's sample (development) or the retrace
  // read and the default copy's refresh (release).
  static void Sample(float dt) {
#if TZ_RELEASE
    SamplePadsAtRetrace();
    UpdatePlatPadCopy(dt, PADCOPY_DEFAULT);
#else
    UpdatePlatPad(dt);
#endif
    cPadManager::Update(dt);
  }

  static cGlobalPad* Pad(int p) { return cPadManager::GetPad(p); }
};
