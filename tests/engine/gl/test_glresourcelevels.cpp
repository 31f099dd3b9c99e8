// Resource marks and releases move the graphics inventory's levels with the
// texture and constant levels: what was added above a mark goes with its release.
#include <gtest/gtest.h>

#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "tests/support/glplat_fixture.h"

namespace {

constexpr u32 kHash = 0x600DF00D;

class ResourceLevelTest : public glplattest::SmallMemoryTest {
protected:
  void SetUp() override {
    glplattest::SmallMemoryTest::SetUp();
    if (!glInventory.m_bCreated) glInventory.Create();
    glInventory.ResourceRelease(0);
  }
};

TEST_F(ResourceLevelTest, ReleaseForgetsTheModelsAddedAboveTheMark) {
  glModel below = {};
  glModel above = {};
  ASSERT_EQ(glInventory.AddModel(kHash, &below), 1);

  const u64 outer = glplatResourceMark();
  EXPECT_EQ(glInventory.m_nLevel, 1);
  ASSERT_EQ(glInventory.AddModel(kHash, &above), 1);
  EXPECT_EQ(glInventory.GetModel(kHash), &above);
  const u64 inner = glplatResourceMark();
  EXPECT_EQ(glInventory.m_nLevel, 2);

  glplatResourceRelease(inner);
  EXPECT_EQ(glInventory.m_nLevel, 1);
  EXPECT_EQ(glInventory.GetModel(kHash), &above);
  glplatResourceRelease(outer);
  EXPECT_EQ(glInventory.m_nLevel, 0);
  EXPECT_EQ(glInventory.GetModel(kHash), &below);
  glInventory.ReleaseLevel(0);
}

}  // namespace
