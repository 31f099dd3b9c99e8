// The graphics started headless once, over the built disc, for the tests of
// the front end's disc services (asynchronous images, disc messages).
#pragma once

#include <gtest/gtest.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/dvd/dvd.h"
#include "tests/engine/glplat/glplat_fixture.h"

namespace feservicestest {

class StartedGraphics : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (s_Tried) return;
    s_Tried = true;
    tzInitFileSystem();
    if (!DVDSetRoot(MD_DISC_DIR) || !tzSelectFileSystem(eLB_DVDOPEN)) return;
    if (!ZKIsInitialized()) glplattest::SetUpHeadlessVideo();
    s_Started = glStartup();
    Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
    glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
  }
  void SetUp() override { ASSERT_TRUE(s_Started) << "the graphics did not start from " << MD_DISC_DIR; }

  // Drains the read queue.
  static void ServiceReads() {
    for (int i = 0; i < 10000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
  }

  static inline bool s_Tried = false;
  static inline bool s_Started = false;
};

}  // namespace feservicestest
