// The graphics inventory: levels, duplicates, lookups, releases and the
// per-frame advance of the animations.
#include <gtest/gtest.h>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/glu/glinventory.h"

namespace {

// Two different hashes, so lookups can be tried with one that was never added or that lives on
// another level.
constexpr u32 kH = 0x1234ABCDu;
constexpr u32 kOther = 0x0BADF00Du;

// A shadow volume that counts its deletions.
struct CountedShadowVolume : GLShadowVolume {
  explicit CountedShadowVolume(int* deletions) : m_pDeletions(deletions) {}
  // The inventory deletes volumes through a GLShadowVolume pointer. The count works because the
  // base destructor is virtual, which override makes the compiler check.
  ~CountedShadowVolume() override { ++*m_pDeletions; }
  int* m_pDeletions;
};

// A looping texture animation of three 0.1-second frames.
GLTextureAnim* MakeTexAnim() {
  // Made with new because the inventory takes over the animations added to it and deletes them
  // when their level is released.
  GLTextureAnim* anim = new GLTextureAnim;
  anim->SetNumTextures(3);
  for (int i = 0; i < 3; ++i) anim->SetTexture(i, GLAnimTex{u32(0x200 + i), 0.1f});
  return anim;
}

class GLInventoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Memory is set up first, since Create allocates the stores of the levels.
    tzInitMemory();
    inv.Create();
  }
  GLInventory inv;
  // The models serve as addresses to store and find. They are members of the fixture, so releasing
  // a level must forget them without deleting them.
  glModel a = {}, b = {}, c = {};
};

TEST_F(GLInventoryTest, CreateAndDeleteMakeAndDestroyEveryLevelsStores) {
  GLInventory fresh;
  EXPECT_FALSE(fresh.m_bCreated);
  EXPECT_EQ(fresh.m_nLevel, 0);
  EXPECT_EQ(fresh.m_pModels[0], nullptr);
  EXPECT_EQ(fresh.GetModel(kH), nullptr);
  // Without stores an add has nowhere to go and reports 0, while lookups give null and Update does
  // nothing.
  EXPECT_EQ(fresh.AddModel(kH, &a), 0) << "refused before Create";
  fresh.Update(0.1f);
  fresh.Create();
  EXPECT_TRUE(fresh.m_bCreated);
  // The level is still 0 at this point, so Create makes the stores of all levels at once, not when
  // a level is first marked.
  for (s32 level = 0; level < GL_INVENTORY_LEVELS; ++level) {
    EXPECT_NE(fresh.m_pFileData[level], nullptr);
    EXPECT_NE(fresh.m_pSkinData[level], nullptr);
    EXPECT_NE(fresh.m_pModels[level], nullptr);
    EXPECT_NE(fresh.m_pShadowVolumes[level], nullptr);
    EXPECT_NE(fresh.m_pTextureAnims[level], nullptr);
    EXPECT_NE(fresh.m_pVertexAnims[level], nullptr);
    EXPECT_NE(fresh.m_pMaterialLists[level], nullptr);
  }
  int deletions = 0;
  fresh.ResourceMark();
  // The volume goes straight into the store of level 1, so Delete has to destroy items above level
  // 0 as well, and not just the stores.
  fresh.m_pShadowVolumes[1]->Add(kH, new CountedShadowVolume(&deletions));
  fresh.Delete();
  EXPECT_FALSE(fresh.m_bCreated);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(fresh.m_pMaterialLists[15], nullptr);
  EXPECT_EQ(fresh.GetShadowVolume(kH), nullptr);
}

TEST_F(GLInventoryTest, AHigherLevelHidesTheSameHashUntilItIsReleased) {
  EXPECT_EQ(inv.AddModel(kH, &a), 1);
  inv.ResourceMark();
  EXPECT_EQ(inv.m_nLevel, 1);
  // Lookups start at the current level and go down, so a hash added at level 0 is found from level
  // 1 until the same hash is added there.
  EXPECT_EQ(inv.GetModel(kH), &a) << "lower levels stay visible";
  EXPECT_EQ(inv.AddModel(kH, &b), 1);
  EXPECT_EQ(inv.GetModel(kH), &b);
  inv.ResourceRelease(0);
  EXPECT_EQ(inv.m_nLevel, 0);
  EXPECT_EQ(inv.GetModel(kH), &a);
}

TEST_F(GLInventoryTest, ADuplicateWithinALevelKeepsTheFirst) {
  EXPECT_EQ(inv.AddModel(kH, &a), 1);
  EXPECT_EQ(inv.AddModel(kH, &b), 0);
  EXPECT_EQ(inv.GetModel(kH), &a);
  GLMaterialList* first = new GLMaterialList;
  // Lives on the stack on purpose: if the refused add took it over, a later release would delete
  // an object that was not made with new.
  GLMaterialList second;
  EXPECT_EQ(inv.AddMaterialList(kH, first), 1);
  EXPECT_EQ(inv.AddMaterialList(kH, &second), 0) << "refused and not taken over";
  EXPECT_EQ(inv.GetMaterialList(kH), first);
}

TEST_F(GLInventoryTest, EveryKindIsFoundByItsOwnHashesOnly) {
  GLTextureAnim* tex = MakeTexAnim();
  GLVertexAnim* vert = new GLVertexAnim;
  GLMaterialList* mat = new GLMaterialList;
  tzChunk* skin = static_cast<tzChunk*>(tzMalloc(32));
  GLShadowVolume* shadow = new GLShadowVolume;
  // One hash is used for five kinds of item, and each add succeeds because every kind has its own
  // store. No model is added, so looking the hash up as a model must find nothing.
  EXPECT_EQ(inv.AddTextureAnim(kH, tex), 1);
  EXPECT_EQ(inv.AddVertexAnim(kH, vert), 1);
  EXPECT_EQ(inv.AddMaterialList(kH, mat), 1);
  EXPECT_EQ(inv.AddSkinData(kH, skin), 1);
  EXPECT_TRUE(inv.m_pShadowVolumes[0]->Add(kH, shadow));
  EXPECT_EQ(inv.GetTextureAnim(kH), tex);
  EXPECT_EQ(inv.GetVertexAnim(kH), vert);
  EXPECT_EQ(inv.GetMaterialList(kH), mat);
  EXPECT_EQ(inv.GetSkinData(kH), skin);
  EXPECT_EQ(inv.GetShadowVolume(kH), shadow);
  EXPECT_EQ(inv.GetModel(kH), nullptr);
  EXPECT_EQ(inv.GetTextureAnim(kOther), nullptr);
  EXPECT_EQ(inv.GetShadowVolume(kOther), nullptr);
}

TEST_F(GLInventoryTest, ReleasingALevelFreesWhatItAddedAndOnlyThat) {
  int deletions = 0;
  GLTextureAnim* keptTex = MakeTexAnim();
  EXPECT_EQ(inv.AddTextureAnim(kOther, keptTex), 1);
  EXPECT_EQ(inv.AddModel(kOther, &a), 1);
  inv.m_pShadowVolumes[0]->Add(kOther, new CountedShadowVolume(&deletions));
  // Measured once the level 0 items exist and before the first mark, so a return to this figure
  // means that the upper levels gave everything back while level 0 kept its own.
  const u32 before = StandardAllocator.TotalFreeMemory();

  inv.ResourceMark();
  inv.ResourceMark();
  EXPECT_EQ(inv.m_nLevel, 2);
  EXPECT_TRUE(inv.m_pFileData[2]->AddEnd(tzMalloc(256)));
  // Level 2 is current, so this block is put on level 1 by hand. The release then has to empty
  // more than one level.
  EXPECT_TRUE(inv.m_pFileData[1]->AddEnd(tzMalloc(64)));
  EXPECT_EQ(inv.AddSkinData(kH, static_cast<tzChunk*>(tzMalloc(100))), 1);
  EXPECT_EQ(inv.AddModel(kH, &b), 1);
  EXPECT_EQ(inv.AddTextureAnim(kH, MakeTexAnim()), 1);
  EXPECT_EQ(inv.AddVertexAnim(kH, new GLVertexAnim), 1);
  // The list holds a copied entry in a block of its own, so freeing the list object alone would
  // leave the memory total short.
  GLMaterialList* mat = new GLMaterialList;
  GLMaterialEntry entry = {1, 0, 1};
  mat->SetMaterials(1, &entry);
  EXPECT_EQ(inv.AddMaterialList(kH, mat), 1);
  inv.m_pShadowVolumes[2]->Add(kH, new CountedShadowVolume(&deletions));
  inv.m_pShadowVolumes[2]->Add(kOther + 1, nullptr);  // a null item is skipped
  // Confirms that the adds took memory at all; otherwise the equality after the release would
  // prove nothing.
  EXPECT_LT(StandardAllocator.TotalFreeMemory(), before);

  inv.ResourceRelease(0);
  EXPECT_EQ(inv.m_nLevel, 0);
  // Two counted volumes exist, and the one on level 0 must survive, hence one deletion and not
  // two.
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before) << "every block and item of levels 1 and 2 freed";
  // The lists must drop their pointers as well as free the blocks, or the next release of the same
  // level would free them a second time.
  EXPECT_TRUE(inv.m_pFileData[1]->IsEmpty());
  EXPECT_TRUE(inv.m_pFileData[2]->IsEmpty());
  for (GLInventory* i : {&inv}) {
    EXPECT_EQ(i->GetModel(kH), nullptr);
    EXPECT_EQ(i->GetSkinData(kH), nullptr);
    EXPECT_EQ(i->GetTextureAnim(kH), nullptr);
    EXPECT_EQ(i->GetVertexAnim(kH), nullptr);
    EXPECT_EQ(i->GetMaterialList(kH), nullptr);
    EXPECT_EQ(i->GetShadowVolume(kH), nullptr);
  }
  EXPECT_EQ(inv.GetTextureAnim(kOther), keptTex);
  EXPECT_EQ(inv.GetModel(kOther), &a);
  EXPECT_NE(inv.GetShadowVolume(kOther), nullptr);
  // The released levels are empty when used again.
  inv.ResourceMark();
  // A result of 1 shows that the earlier entry is really gone: a leftover would make this a
  // duplicate and give 0.
  EXPECT_EQ(inv.AddModel(kH, &c), 1);
  EXPECT_EQ(inv.GetModel(kH), &c);
}

TEST_F(GLInventoryTest, ReleaseToTheCurrentLevelKeepsEverything) {
  inv.ResourceMark();
  EXPECT_EQ(inv.AddModel(kH, &a), 1);
  // The argument is the level to return to, and that level keeps its contents. With level 1
  // current nothing lies above it, so nothing is freed.
  inv.ResourceRelease(1);
  EXPECT_EQ(inv.m_nLevel, 1);
  EXPECT_EQ(inv.GetModel(kH), &a);
}

TEST_F(GLInventoryTest, MarksAndReleasesOutOfRangeAreRefused) {
  // Twenty marks are more than there are levels. The surplus ones leave the level at the last
  // index, so it can still be used to index the stores.
  for (int i = 0; i < 20; ++i) inv.ResourceMark();
  EXPECT_EQ(inv.m_nLevel, GL_INVENTORY_LEVELS - 1);
  // This model sits on the top level as a witness: a refused release that dropped anything would
  // lose it.
  EXPECT_EQ(inv.AddModel(kH, &a), 1);
  inv.ResourceRelease(GL_INVENTORY_LEVELS);  // above the current level
  inv.ResourceRelease(-1);
  EXPECT_EQ(inv.m_nLevel, GL_INVENTORY_LEVELS - 1);
  EXPECT_EQ(inv.GetModel(kH), &a);
  // One past the last index has no stores behind it, so the call must return without touching any.
  inv.ReleaseLevel(GL_INVENTORY_LEVELS);
  inv.ResourceRelease(3);
  EXPECT_EQ(inv.m_nLevel, 3);
  EXPECT_EQ(inv.GetModel(kH), nullptr);
}

TEST_F(GLInventoryTest, UpdateAdvancesEveryAnimationOfEveryLevelOnce) {
  GLTextureAnim* low = MakeTexAnim();
  GLVertexAnim* vert = new GLVertexAnim;
  vert->m_nNumFrames = 100;
  EXPECT_EQ(inv.AddTextureAnim(kH, low), 1);
  EXPECT_EQ(inv.AddVertexAnim(kH, vert), 1);
  inv.ResourceMark();
  // Enough entries in one map that the walk must go left and right.
  GLTextureAnim* high[7];
  // Since 5 and 7 share no factor, i * 5 % 7 gives each of 0 to 6 once. The hashes arrive as
  // 0x100, 0x600, 0x400, 0x200, 0x700, 0x500 and 0x300, neither rising nor falling throughout.
  for (u32 i = 0; i < 7; ++i) {
    high[i] = MakeTexAnim();
    EXPECT_EQ(inv.AddTextureAnim(0x100u * ((i * 5) % 7 + 1), high[i]), 1);
  }
  inv.AddTextureAnim(0x9999u, nullptr);  // a null item is skipped
  // One step of 0.1 is one texture frame, and at the default 30 frames a second it is 3 vertex
  // frames. An animation visited twice in one walk would be too far ahead here.
  inv.Update(0.1f);
  EXPECT_EQ(low->m_nFrame, 1) << "a level below the current one advances too";
  for (GLTextureAnim* anim : high) EXPECT_EQ(anim->m_nFrame, 1);
  EXPECT_FLOAT_EQ(vert->m_fFrame, 3.0f);
  inv.Update(0.1f);
  EXPECT_EQ(low->m_nFrame, 2);
  EXPECT_FLOAT_EQ(vert->m_fFrame, 6.0f);
}

}  // namespace
