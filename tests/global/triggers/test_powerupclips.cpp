// The default disc's power-up throw clips carry the release tag at their
// release key and the clear tag at their end, so that the thrown items leave
// the hand with the throw.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "global/src/triggers/animtagscriptinterpreter.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/animtag_test_util.h"

namespace {

// Loads a whole animation bundle from the disc, turns each chunk into an inventory animation and
// checks the triggers that the tag interpreter attaches to two arm clips. The suite selects the
// disc file system first, because the per-test load reads through it. The test must run the
// interpreter's setup before it reads a clip's callbacks, since the triggers are found there.
class ThrowClipTriggers : public testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  void SetUp() override {
    unsigned long size = 0;
    void* data = tzLoadEntireFile("art/animation/vantor.sanim", &size, 0, AllocateStart);
    ASSERT_NE(data, nullptr);
    m_Inventory.m_lMemList.AddEnd(data);
    u8* start = static_cast<u8*>(data);
    const u8* end = start + size;
    // The walk stops only when a chunk ends exactly at the end of the buffer, so each chunk is
    // checked to fit before it is used or stepped over.
    for (tzChunk* c = reinterpret_cast<tzChunk*>(start); reinterpret_cast<u8*>(c) != end; c = c->GetNext()) {
      ASSERT_TRUE(sanimChunkFits(c, end));
      cSAnim* anim = cSAnim::Initialize(c, "art/animation/vantor.sanim");
      ASSERT_NE(anim, nullptr);
      m_Inventory.m_lItemList.AddEnd(anim);
    }
  }
  const cSAnim* Clip(const char* name) {
    for (auto it = m_Inventory.m_lItemList.GetIterator(); !it.Done(); it.Next())
      if (it.Value()->GetHashID() == tzStringLowerHash(name)) return it.Value();
    return nullptr;
  }
  // The clip's triggers as (key, identifier), earliest first.
  static std::vector<std::pair<f32, u32>> KeyedTriggers(const cSAnim* anim) {
    std::vector<std::pair<f32, u32>> out;
    const f32 keys = static_cast<f32>(anim->GetNumKeys());
    for (const cSAnimCallback* cb : animtagtest::AnimSet::Callbacks(anim)) {
      const AnimTagCBInfo* info = GetAnimTagCBInfo(cb);
      // A callback's time is a fraction of the clip, so multiplying by the key count gives the
      // key: 0.5 in a 20-key clip is key 10. Callbacks without tag info are skipped.
      if (info != nullptr) out.push_back({cb->m_fTime * keys, info->m_TagInfo.Trigger});
    }
    return out;
  }

  cInventory<cSAnim> m_Inventory;
};

TEST_F(ThrowClipTriggers, BothThrowClipsReleaseMidThrowAndClearAtTheirEnd) {
  BrevanneAnimTagScriptInterpreter vm(BC_GAME_STACK_WORDS);
  ASSERT_TRUE(vm.SetupAnimationTriggers("art/animation/vantor.trg", &m_Inventory));
  struct Case {
    const char* clip;
    u32 clear;
  } const cases[] = {{"arm_powerup", 0xC5408AC8u}, {"arm_powerup_600", 0x0F3E9247u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    const cSAnim* clip = Clip(c.clip);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->GetNumKeys(), 20);
    const std::vector<std::pair<f32, u32>> triggers = KeyedTriggers(clip);
    // Stops the test here on any other count, as the checks below index both entries.
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_NEAR(triggers[0].first, 10.0f, 1e-3f);
    EXPECT_EQ(triggers[0].second, 0x4DDC1C64u) << "the release";
    // Key 19 of 20 is time 0.95, which a step from 0.9 to 1.0 passes.
    EXPECT_NEAR(triggers[1].first, 19.0f, 1e-3f);
    EXPECT_EQ(triggers[1].second, c.clear) << "the clip's end";
    // The end is reached by a clip that holds its last pose.
    EXPECT_TRUE(cSAnim::IsTimeCrossed(triggers[1].first / 20.0f, 0.9f, 1.0f));
  }
}

}  // namespace
