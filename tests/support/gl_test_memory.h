// Graphics memory for the tests over the GL core: the platform's pools, and
// where a block lies.
#pragma once

#include <gtest/gtest.h>

#include "engine/lunabox/src/glplat/glxmemory.h"

// Fresh frame pools and resource region for each test suite.
class GLMemoryTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(glxInitMemory()); }

  static bool InResource(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    return b >= p_phys && b < p_phys + ResourceMemSize;
  }
  // In either frame's header pool, where headers and matrices go.
  static bool InFrameHeaders(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    for (u32 f = 0; f < GLX_NUM_FRAMES; ++f) {
      const u8* base = p_frame[f][GLXPool_Virtual];
      if (b >= base && b < base + FrameMemSizes[GLXPool_Virtual]) return true;
    }
    return false;
  }
};
