// The NPC manager over a fixture world and a scratch disc of generated
// templates: which helpers make which characters, the shared templates, the
// list's order, missing files and clips; and the side-line explodables'
// fragments loaded into the world, the static objects at their helpers and
// the bound on a category's fragments.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/gamerender/cameraguy.h"
#include "global/src/gamerender/modelexplodables.h"
#include "global/src/gamerender/npcmanager.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "engine/global/src/core/file.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/render/render_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sanim_test_files.h"
#include "tools/common/toolio.h"
#include "tools/glg/glgwriter.h"
#include "tools/npcset/npcset.h"

namespace {

// The tests drive the NPC manager and the side-line explodables from two controlled inputs: helper
// objects put into the fixture's world and asset files written to a scratch folder that serves as
// the disc. The fixture first writes a working template for eight kinds, and a test then adds
// helpers or removes and rewrites files. The manager is constructed last, because its constructor
// does the loading and character making. The fragment tests write model files too and call the
// explodables' static loaders directly. The explodable lists are static, so they are emptied after
// each test.
constexpr const char* kPrefix = "render_test";

// A helper "<prefix>/<name>" of the world standing at (x, 0, 0).
u32 AddHelper(World& world, const std::string& name, f32 x) {
  // The position is the only thing that tells two helpers of one kind apart later: a character
  // takes its place from its helper, so x = 20 identifies the character made from that helper.
  HelperObject* h = new HelperObject();
  const std::string full = std::string(kPrefix) + "/" + name;
  std::snprintf(h->m_szName, sizeof h->m_szName, "%s", full.c_str());
  // The key is the hash of the whole prefixed name, not of the short name, and it is also what the
  // caller gets back to compare the order of keys.
  h->m_uHashID = tzStringLowerHash(full.c_str());
  h->m_Matrix.SetIdentity();
  h->m_Matrix.SetTranslation(tzVector3{{{x, 0.0f, 0.0f}}});
  // A refused insertion fails here, so a helper that never reached the map cannot be mistaken for
  // one the manager ignored.
  EXPECT_TRUE(world.m_helperMap.Add(h->m_uHashID, h));
  return h->m_uHashID;
}

// A kind's rig: the body's joints, the head at node 1, and one clip per name.
std::string Rig(const std::string& kind, const std::vector<std::string>& clips) {
  // The head is listed directly after the root, ahead of the spine, so that it becomes node 1, and
  // it hangs from the root and not from the neck.
  std::string rig = "skeleton " + kind + "\n" +
                    "joint bip01 - 0 0 1\n"
                    "joint bip01_head bip01 0 0 0.7\n"
                    "joint bip01_spine bip01 0 0 0.1\n"
                    "joint bip01_spine1 bip01_spine 0 0 0.2\n"
                    "joint bip01_neck bip01_spine1 0 0 0.3\n";
  // All clips get the same content, since the tests look only at whether a clip of a given name is
  // found.
  for (const std::string& clip : clips) rig += "animation " + clip + " 3\nkey bip01_head 2 rot 0 0 1 10\n";
  return rig;
}

class NPCManagerTest : public rendertest::RenderTest {
protected:
  // The inventory and physics must exist before a test constructs a manager, and the root folder
  // is set before the DVD file system is selected. The templates can be written after that because
  // they are read only once a manager is made.
  void SetUp() override {
    RenderTest::SetUp();
    glInventory.Create();
    PhysicsStartup();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    // These are the clip names the manager asks for. The camera operator's is "camera_idle", not
    // "cameraguy_idle", so the names cannot be derived from the kind; a template without the
    // expected clip still gives a character, but one with no animation.
    const std::pair<const char*, std::vector<std::string>> kinds[] = {
        {"cameraguy", {"camera_idle"}},
        {"standupcamera", {"standupcamera_idle"}},
        {"medic", {"medic_idle"}},
        {"securityguard", {"securityguard_idle"}},
        {"tvtruck", {"tvtruck_idle"}},
        {"blimp", {"blimp_idle"}},
        {"grindel", {"chain_idle", "landing", "drop"}},
        {"gorath", {"gorath_idle"}}};
    for (const auto& [kind, clips] : kinds) WriteTemplate(kind, Rig(kind, clips));
  }
  // Takes things down roughly in reverse: the manager goes while physics and the inventory still
  // exist, then the explodables, then physics and the inventory. Tests that never made a manager
  // delete a null pointer, which does nothing.
  void TearDown() override {
    delete m_Manager;
    m_Manager = nullptr;
    SidelineExplodableManager::CleanUp();
    PhysicsLoader::DestroyPhysics();
    // The load callback is global, so one left installed by a test would be called by the loads of
    // the next.
    glx_SetLoadCallback(nullptr);
    glInventory.Delete();
    RenderTest::TearDown();
  }

  void WriteTemplate(const std::string& kind, const std::string& rig) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> errors;
    // A failed assertion in a helper leaves only that helper, so SetUp goes on with the next kind
    // although the test is already marked as failed.
    ASSERT_TRUE(tools::npcset::BuildNPC(kind, rig, &files, &errors)) << (errors.empty() ? "" : errors[0]);
    for (const auto& [path, bytes] : files) WriteFile(path, bytes);
  }
  // The disc keeps its paths in lower case.
  static std::string OnDisc(std::string path) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    // "art/environment/Sideline_Objects/heli.glg" becomes
    // "art/environment/sideline_objects/heli.glg".
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
  }
  void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> errors;
    ASSERT_TRUE(tools::WriteWholeFile(std::filesystem::path(m_Disc.Path()) / OnDisc(path), bytes, &errors));
  }
  void Remove(const std::string& path) {
    // Removing a path that does not exist is no error, so a misspelled one shows up only when the
    // later load succeeds.
    std::filesystem::remove(std::filesystem::path(m_Disc.Path()) / OnDisc(path));
  }

  // Returns the characters from the head of the list to its end. The pointers are borrowed and
  // last only as long as the manager.
  std::vector<const SkinAnimatedNPC*> List() const {
    std::vector<const SkinAnimatedNPC*> out;
    for (const NPCListNode* n = m_Manager->mNPCList; n != nullptr; n = n->next) out.push_back(n->npc);
    return out;
  }
  static int CountAnimatedExplodables() {
    int n = 0;
    for (auto* node = AnimatedModelExplodable::sAnimatedModelExplodableList.head; node != nullptr; node = node->next)
      ++n;
    return n;
  }

  ScratchFolder m_Disc;
  // Stays null until a test has prepared its helpers and files; whatever is added after
  // construction comes too late.
  NPCManager* m_Manager = nullptr;
};

TEST_F(NPCManagerTest, EveryHelperKindMakesItsCharacterAndKindsShareTheirTemplate) {
  AddHelper(*m_World, "cameraguy01", 1);
  AddHelper(*m_World, "cameraguy02", 2);
  AddHelper(*m_World, "standupcamera1", 3);
  AddHelper(*m_World, "medic01", 4);
  AddHelper(*m_World, "securityguard01", 5);
  AddHelper(*m_World, "tvtruck01", 6);
  AddHelper(*m_World, "blimp01", 7);
  // Matches no helper kind, so it must not add to the count.
  AddHelper(*m_World, "FieldCorner", 8);
  m_Manager = new NPCManager();

  // Seven of the eight helpers match a kind, and the release program drops the truck. The two
  // operators share one skeleton while the biter and the boss add two, so the skeleton count below
  // is 7 - 1 + 2 = 8, or 7 in release.
  const int sideline = TZ_RELEASE ? 6 : 7;
  ASSERT_EQ(m_Manager->CountNPCs(), sideline);
  int cameras = 0;
  for (const SkinAnimatedNPC* npc : List()) {
    if (npc->GetSkinAnimatedNPC_Type() == SkinAnimatedNPC_CAMERA_GUY) ++cameras;
    EXPECT_TRUE(npc->mbIsVisible);
    ASSERT_NE(npc->mpAnimController, nullptr);
    EXPECT_NE(npc->mpAnimController->m_pSAnim, nullptr) << "the idle clip plays";
    EXPECT_NE(npc->mpSkinMesh, nullptr);
  }
  EXPECT_EQ(cameras, 3) << "two operators and the stand-up camera";
  // Each template's skeleton is loaded once: six side-line kinds (five
  // without the truck), the biter and the boss.
  EXPECT_EQ(m_Manager->mpInventorySHierarchy->m_nItemCount, sideline - 1 + 2);
  EXPECT_TRUE(m_Manager->mNPCTemplate[NPC_TEMPLATE_CAMERAGUY].loaded);
  // The flag is reduced to a bool first, so that any non-zero value compares equal to true.
  EXPECT_EQ(m_Manager->mNPCTemplate[NPC_TEMPLATE_TVTRUCK].loaded != 0, !TZ_RELEASE);
  // One explodable per camera (and the truck).
  EXPECT_EQ(CountAnimatedExplodables(), TZ_RELEASE ? 3 : 4);
  // No helper was added for these two; the manager makes them regardless, and the boss starts out
  // hidden.
  EXPECT_NE(m_Manager->mpGrindel, nullptr);
  EXPECT_NE(m_Manager->mpGorath, nullptr);
  EXPECT_FALSE(m_Manager->mpGorath->mbIsVisible);
}

TEST_F(NPCManagerTest, TheHelperWithTheHighestKeyHeadsTheList) {
  const u32 a = AddHelper(*m_World, "medic01", 10);
  const u32 b = AddHelper(*m_World, "medic02", 20);
  const u32 c = AddHelper(*m_World, "cameraguy07", 30);
  m_Manager = new NPCManager();
  // The keys are hashes, so their order cannot be read from the names. The test works out the
  // highest key and finds its helper by x: if "medic02" wins, the head must stand at 20.
  const u32 top = std::max({a, b, c});
  const f32 x = top == a ? 10.0f : top == b ? 20.0f : 30.0f;
  ASSERT_EQ(m_Manager->CountNPCs(), 3);
  EXPECT_FLOAT_EQ(m_Manager->mNPCList->npc->mWorldMatrix.m41, x);
  // The lowest key must come last. With the head checked too, the remaining helper can only be in
  // the middle.
  const u32 bottom = std::min({a, b, c});
  EXPECT_FLOAT_EQ(List().back()->mWorldMatrix.m41, bottom == a ? 10.0f : bottom == b ? 20.0f : 30.0f);
}

TEST_F(NPCManagerTest, WithoutMatchingHelpersTheListIsEmptyButTheBiterAndBossAreMade) {
  AddHelper(*m_World, "FieldCorner", 0);
  // Shares the beginning "camera" with "cameraguy" but not the whole kind name, so it must not
  // make an operator.
  AddHelper(*m_World, "camera_flash01", 0);
  m_Manager = new NPCManager();
  EXPECT_EQ(m_Manager->mNPCList, nullptr);
  EXPECT_NE(m_Manager->mpGrindel, nullptr);
  EXPECT_NE(m_Manager->mpGorath, nullptr);
  // The biter's physics object must point back to the character that owns it.
  EXPECT_EQ(m_Manager->mpGrindel->mpPhysObj->mpAINPC, m_Manager->mpGrindel);
  EXPECT_EQ(CountAnimatedExplodables(), 0);
}

TEST_F(NPCManagerTest, AMissingModelIsReportedAndMakesNoCharacter) {
  // The boss is made without a helper and the medic through one, so removing both models covers
  // both ways of making a character. SetUp wrote them, hence the removal before the manager is
  // constructed.
  Remove("art/characters/gorath/gorath.glg");
  Remove("art/characters/medic/medic.glg");
  AddHelper(*m_World, "medic01", 0);
  AddHelper(*m_World, "blimp01", 0);
  const std::string said = sanimtest::Reported([&] { m_Manager = new NPCManager(); });
  // The report names the file without the leading "art/" that its path on the disc has.
  EXPECT_NE(said.find("characters/gorath/gorath.glg"), std::string::npos) << said;
  EXPECT_NE(said.find("characters/medic/medic.glg"), std::string::npos) << said;
  EXPECT_EQ(m_Manager->mpGorath, nullptr);
  EXPECT_NE(m_Manager->mpGrindel, nullptr);
  EXPECT_EQ(m_Manager->CountNPCs(), 1) << "the blimp only";
}

TEST_F(NPCManagerTest, AMissingIdleClipIsReportedAndLeavesTheControllerWithoutAnimation) {
  // Overwrites the template from SetUp with one whose skeleton is valid but whose only clip has
  // another name.
  WriteTemplate("securityguard", Rig("securityguard", {"guard_wave"}));
  AddHelper(*m_World, "securityguard01", 0);
  const std::string said = sanimtest::Reported([&] { m_Manager = new NPCManager(); });
  EXPECT_NE(said.find("securityguard_idle"), std::string::npos) << said;
  ASSERT_EQ(m_Manager->CountNPCs(), 1);
  ASSERT_NE(m_Manager->mNPCList->npc->mpAnimController, nullptr);
  EXPECT_EQ(m_Manager->mNPCList->npc->mpAnimController->m_pSAnim, nullptr);
  // Updating and drawing must cope with a controller that has no animation; getting through both
  // calls is the check.
  m_Manager->UpdateNPCs(0.02f);
  m_Manager->RenderNPCs();
}

// ---- the side-line explodables' fragments ----------------------------------------------------

class ExplodableLoadTest : public NPCManagerTest {
protected:
  // "environment/Sideline_Objects/<name>.glg" of `count` one-box models,
  // model i at (i, 0, 0) (a bundle beside it).
  void WriteModels(const std::string& name, int count) {
    tools::glg::GlgFile file;
    tools::glg::GlgGroup group;
    for (int i = 0; i < count; ++i) {
      tools::glg::GlgModel model;
      // The model name keeps its mixed case and has no "art/", unlike the file's path; the tests
      // look the models up by the hash of exactly this spelling.
      model.name = "environment/Sideline_Objects/" + name + "_" + std::to_string(i);
      tools::glg::GlgPacket box = tools::glg::GlgBox(0.2f);
      // Element 12 is the x translation, which comes back as m41 of the fragment's initial
      // transform.
      box.matrix[12] = static_cast<float>(i);
      model.packets.push_back(box);
      group.models.push_back(model);
    }
    file.groups.push_back(group);
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    tools::glg::GlgWrite(file, &bytes, &errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    WriteFile("art/environment/Sideline_Objects/" + name + ".glg", bytes);
  }
  // The "_base" file holds the fragments that stay in place and the "_d" file those that fly off.
  // The intact model is optional, because the animated kinds show a character instead.
  void WriteCategory(const char* kind, int base, int fragments, bool intact) {
    WriteModels(std::string(kind) + "_base", base);
    WriteModels(std::string(kind) + "_d", fragments);
    if (intact) WriteModels(kind, 1);
  }
  void WriteAll() {
    // Two stationary and three flying fragments give five in all: indices 0 and 1 come from the
    // base file, 2 to 4 from the other. The unequal counts would expose a mix-up of the two.
    WriteCategory("bench1", 2, 3, true);
    WriteCategory("bench2", 1, 4, true);
    WriteCategory("heli", 1, 1, true);
    WriteCategory("camera", 1, 2, false);
    WriteCategory("standupcamera", 1, 2, false);
    WriteCategory("TVtruck", 1, 2, false);
  }
  // Only its address matters: it marks the callback that was installed before a load.
  static u32 Fake(u32 handle) { return handle; }
};

TEST_F(ExplodableLoadTest, FragmentsAreHiddenMarkedAndKeepTheirPlacements) {
  WriteAll();
  ASSERT_TRUE(StaticModelExplodable::LoadGeometry());
  ASSERT_TRUE(AnimatedModelExplodable::LoadGeometry());
  const ExplodableCategoryData& bench = StaticModelExplodable::sCategoryData[EXPLODABLE_BENCH1];
  EXPECT_EQ(bench.mNumStationaryFragments, 2);
  EXPECT_EQ(bench.mNumFragmentModels, 5);
  EXPECT_EQ(bench.mFragmentModelList[0], tzStringHash("environment/Sideline_Objects/bench1_base_0"));
  EXPECT_EQ(bench.mFragmentModelList[2], tzStringHash("environment/Sideline_Objects/bench1_d_0"));
  for (int i = 0; i < bench.mNumFragmentModels; ++i) {
    const DrawableObject* d = m_World->FindDrawableObject(bench.mFragmentModelList[i]);
    ASSERT_NE(d, nullptr) << i;
    EXPECT_EQ(d->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u) << i;
    // All the bits of the mask must be set, so the result is compared with the mask and not merely
    // with zero.
    EXPECT_EQ(d->m_uObjectCreationFlags & 0x7000u, 0x7000u) << i;
  }
  EXPECT_FLOAT_EQ(bench.mInitialTransforms[1].m41, 1.0f) << "the second stationary fragment's place";
  EXPECT_FLOAT_EQ(bench.mInitialTransforms[4].m41, 2.0f) << "the third flying fragment's place";
  const DrawableObject* intact = m_World->FindDrawableObject(bench.mUnexplodedModel);
  ASSERT_NE(intact, nullptr);
  // The loaded intact model stays hidden as well; what is shown in a match is a clone of it, made
  // per helper.
  EXPECT_EQ(intact->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
  EXPECT_EQ(intact->m_bRenderPlanarShadow, 1);
  EXPECT_EQ(AnimatedModelExplodable::sCategoryData[EXPLODABLE_STANDUPCAMERA].mNumFragmentModels, 3);
  EXPECT_EQ(AnimatedModelExplodable::sCategoryData[EXPLODABLE_CAMERAGUY].mUnexplodedModel, 0u);
}

TEST_F(ExplodableLoadTest, ABenchHelperMakesOneExplodableWhoseCloneCountsOnAcrossMatches) {
  WriteAll();
  ASSERT_TRUE(StaticModelExplodable::LoadGeometry());
  AddHelper(*m_World, "bench1_01", 5);
  AddHelper(*m_World, "bench1x", 6);
  AddHelper(*m_World, "medic01", 7);
  // The counter is static and may already have been advanced by earlier tests, so the clone names
  // are worked out from its present value.
  const s32 first = StaticModelExplodable::sCloneCounter;
  StaticModelExplodable::CreateExplodablesFromHelperObjects();
  int count = 0;
  for (auto* n = StaticModelExplodable::sStaticModelExplodableList.head; n != nullptr; n = n->next) ++count;
  EXPECT_EQ(count, 2) << "\"bench1x\" begins with \"bench1\" too";
  EXPECT_EQ(StaticModelExplodable::sCloneCounter, first + 2);
  for (s32 k = first; k < first + 2; ++k) {
    const std::string name = "UndestroyedModelClone_" + std::to_string(k);
    const DrawableObject* clone = m_World->FindDrawableObject(tzStringHash(name.c_str()));
    ASSERT_NE(clone, nullptr) << name;
    EXPECT_NE(clone->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
  }
  auto* head = static_cast<StaticModelExplodable*>(StaticModelExplodable::sStaticModelExplodableList.head->mpExplodable);
  EXPECT_EQ(head->mCategory, EXPLODABLE_BENCH1);
  EXPECT_EQ(head->mNumFragmentModels, 5);
  // Hiding acts on this explodable's own clone.
  head->SetUnexplodedModelVisibility(false);
  EXPECT_EQ(head->mpUndestroyedModelDrawable->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
  // The match's end: the lists go; the next match's clones count on.
  SidelineExplodableManager::CleanUp();
  EXPECT_EQ(StaticModelExplodable::sStaticModelExplodableList.head, nullptr);
  StaticModelExplodable::CreateExplodablesFromHelperObjects();
  // The helpers are still in the world, so two more clones are made. Had the first pair been
  // numbered 0 and 1, this one is 2; a restarted counter would repeat old names.
  EXPECT_NE(m_World->FindDrawableObject(tzStringHash(("UndestroyedModelClone_" + std::to_string(first + 2)).c_str())),
            nullptr);
}

TEST_F(ExplodableLoadTest, AMissingFragmentFileFailsTheLoadAndTheOldCallbackIsBack) {
  WriteAll();
  // The second bench is loaded before the helicopter, so a failure here must stop the load before
  // the helicopter's turn.
  Remove("art/environment/Sideline_Objects/bench2_d.glg");
  glx_SetLoadCallback(&ExplodableLoadTest::Fake);
  EXPECT_FALSE(StaticModelExplodable::LoadGeometry());
  // Setting a callback returns the previous one, so this call both reads what the failed load left
  // behind and clears it.
  EXPECT_EQ(glx_SetLoadCallback(nullptr), &ExplodableLoadTest::Fake);
  EXPECT_EQ(m_World->FindDrawableObject(tzStringHash("environment/Sideline_Objects/heli_d_0")), nullptr)
      << "the helicopter is not loaded";
}

TEST_F(ExplodableLoadTest, ACategoryOfMoreThanFortyFragmentsIsRefused) {
  WriteAll();
  // Replaces the first bench's files: 1 stationary and 40 flying fragments make 41, one over the
  // bound. With 39 flying ones the total is exactly 40, which is still accepted, even after the
  // refusal.
  WriteCategory("bench1", 1, 40, true);
  const std::string said = sanimtest::Reported([] { EXPECT_FALSE(StaticModelExplodable::LoadGeometry()); });
  EXPECT_NE(said.find("bench1_d"), std::string::npos) << said;
  WriteCategory("bench1", 1, 39, true);
  EXPECT_TRUE(StaticModelExplodable::LoadGeometry());
  EXPECT_EQ(StaticModelExplodable::sCategoryData[EXPLODABLE_BENCH1].mNumFragmentModels, 40);
}

}  // namespace
