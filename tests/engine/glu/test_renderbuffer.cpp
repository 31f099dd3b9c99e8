// The render buffer: its start-up state and its tweak table.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/glu/renderbuffer.h"

namespace {

// Nothing in this test sets the global buffer up, so the expected values are what start-up alone
// leaves behind. A test in the same process that changes glRenderBuffer or g_bDumpAllocation has
// to put them back.
TEST(GLRenderBufferTest, TheGlobalBufferStartsEmptyAndDisabled) {
  EXPECT_TRUE(GLRenderBuffer::m_bInstance);
  EXPECT_TRUE(glRenderBuffer.m_drawableData.IsEmpty());
  EXPECT_EQ(glRenderBuffer.m_bEnabled, 0);
  EXPECT_EQ(glRenderBuffer.m_bSending, 0);
  EXPECT_EQ(glRenderBuffer.m_bExclusive, 0);
  EXPECT_EQ(glRenderBuffer.m_uAllocated, 0u);
  EXPECT_FALSE(g_bDumpAllocation);
}

#if !TZ_RELEASE
TEST(GLRenderBufferTest, TheTweakTableIsRegisteredUnderRender) {
  const t_tweakInitRecord* record = nullptr;
  for (s32 i = 0; i < numInitRecords; ++i) {
    // Other tables may sit under "Render" too, some starting with "Engine":
    // this one's folder is "GLRenderBuffer".
    const t_tweakInitRecord& r = gTweakerInitRecords[i];
    // numTweaks > 1 is tested before the rows are read, so a one-row table is never indexed at
    // pTweaks[1].
    if (std::strcmp(r.parent, "Render") == 0 && r.numTweaks > 1 && std::strcmp(r.pTweaks[0].name, "Engine") == 0 &&
        std::strcmp(r.pTweaks[1].name, "GLRenderBuffer") == 0)
      record = &r;
  }
  // ASSERT ends the test here, since the next line goes through the pointer.
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->numTweaks, 3);
  const Tweakable* rows = record->pTweaks;
  EXPECT_EQ(rows[0].type, TWEAK_Title);
  EXPECT_STREQ(rows[0].name, "Engine");
  EXPECT_EQ(rows[1].type, TWEAK_Title);
  EXPECT_STREQ(rows[1].name, "GLRenderBuffer");
  EXPECT_EQ(rows[2].type, TWEAK_Bool);
  EXPECT_STREQ(rows[2].name, "g_bDumpAllocation");
  // Comparing addresses shows that the row is tied to this very variable, not to a copy.
  EXPECT_EQ(rows[2].pointer, &g_bDumpAllocation);
}
#endif

}  // namespace
