// The graphics started headless once, over the built disc, for the tests of
// the front end's disc services (asynchronous images, disc messages).
#pragma once

#include <gtest/gtest.h>

#include "engine/global/src/core/file.h"
#include "tests/support/fegraphicsstart.h"

namespace feservicestest {

class StartedGraphics : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (s_Tried) return;
    s_Tried = true;
    if (!fetestscenes::SelectDisc(MD_DISC_DIR)) return;
    s_Started = fetestscenes::StartGraphics(fetestscenes::Views::AsStarted);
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
