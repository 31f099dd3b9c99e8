// Skin meshes, portable half: posing from node matrices, pose access,
// morph blending and the skin user data of a bone map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "tests/engine/gl/skin_palette.h"
#include "tests/support/gl_test_memory.h"
#include "tests/support/sanim_test_files.h"

namespace {

using skintest::Translation;

// Poses a ShaderSkinMesh on the CPU and reads the results back from its public tables. Bones are
// keyed by id: boneMatrices holds the inverse bind matrix and poseMatrices the result, and an id
// must be in the first before PoseFromNodes or SetPoseMatrices gives it an entry in the second.
// Morph weights arrive through PoseFromNodes or are set directly, and PrepareToRender blends with
// them. The fixture resets the morph tweaks, because they are globals that can replace the weights
// passed in.
tzMatrix4 Numbered(f32 base) {
  tzMatrix4 m;
  for (int i = 0; i < 16; ++i) m.e[i] = base + f32(i);
  return m;
}

void AddBone(ShaderSkinMesh& mesh, u32 id, const tzMatrix4& inverseBind) { mesh.boneMatrices.Add(id, inverseBind); }

class SkinMeshTest : public GLMemoryTest {
protected:
  static void SetUpTestSuite() {
    // This static function hides the one in the base class, so the base set-up has to be called
    // explicitly.
    GLMemoryTest::SetUpTestSuite();
    gl_MatrixStartup();
  }
  void SetUp() override {
    tweakMorphEnable = false;
    for (f32& w : tweakMorph) w = 0.0f;
  }
  void TearDown() override { tweakMorphEnable = false; }
};

// ---- posing ----------------------------------------------------------------------------------------

TEST_F(SkinMeshTest, PoseTakesBoneTimesNodeForBonesOnlyAndKeepsBonesWhoseNodeIsAbsent) {
  sanimtest::LoadedFile file(sanimtest::SkeletonBytes(sanimtest::MakeSkeleton({{"root", ""}, {"arm", "root"}})));
  cSHierarchy* skeleton = cSHierarchy::Initialize(file.TopChunk(0));
  ASSERT_NE(skeleton, nullptr);
  // Node i of the skeleton goes with nodes[i] below, so root would take (9, 9, 9) and arm takes
  // (2, 3, 4).
  const u32 root = skeleton->GetNodeID(0), arm = skeleton->GetNodeID(1);

  ShaderSkinMesh mesh;
  AddBone(mesh, arm, Translation(0, -1, 0));
  AddBone(mesh, 0xB0B, Translation(5, 5, 5));   // a bone the skeleton does not have
  const tzMatrix4 kept = Numbered(100);
  mesh.poseMatrices.Add(0xB0B, kept);
  const tzMatrix4 nodes[2] = {Translation(9, 9, 9), Translation(2, 3, 4)};
  mesh.PoseFromNodes(skeleton, nodes, 2, nullptr, 0);

  EXPECT_EQ(mesh.GetPoseMatrix(root), nullptr);
  const tzMatrix4* pose = mesh.GetPoseMatrix(arm);
  ASSERT_NE(pose, nullptr);
  // A vertex goes to bone space first (y - 1), then by the node (+ (2, 3, 4)).
  EXPECT_FLOAT_EQ(pose->m41, 2.0f);
  // y shows that both matrices took part: -1 from the inverse bind plus 3 from the node.
  EXPECT_FLOAT_EQ(pose->m42, 2.0f);
  EXPECT_FLOAT_EQ(pose->m43, 4.0f);
  EXPECT_EQ(std::memcmp(mesh.GetPoseMatrix(0xB0B), &kept, sizeof kept), 0);

  // GetPoseMatrices writes only the bones seen, ascending.
  ASSERT_EQ(mesh.GetNumPoseMatrices(), 2u);
  // GetPoseMatrices is given no size, so the buffer must have room for GetNumPoseMatrices entries.
  std::vector<GLSkinMeshMatrix> out(2);
  mesh.GetPoseMatrices(out.data());
  EXPECT_LT(out[0].boneID, out[1].boneID);
  delete skeleton;
}

TEST_F(SkinMeshTest, MorphWeightsComeFromThePoseUnlessTheTweaksAreOn) {
  ShaderSkinMesh mesh;
  mesh.numMorphs = 3;
  const f32 weights[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  mesh.PoseFromNodes(nullptr, nullptr, 0, weights, 8);
  EXPECT_FLOAT_EQ(mesh.morphWeights[2], 0.3f);
  EXPECT_FLOAT_EQ(mesh.morphWeights[3], 0.0f);   // beyond the mesh's morphs

  tweakMorphEnable = true;
  // Each tweak differs from the pose weight in its slot (0.1, 0.2, 0.3), so every slot shows which
  // source won.
  tweakMorph[0] = 1.0f;
  tweakMorph[1] = 0.4f;
  tweakMorph[2] = 0.0f;
  mesh.PoseFromNodes(nullptr, nullptr, 0, weights, 8);
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(mesh.morphWeights[0], 0.1f);
#else
  EXPECT_FLOAT_EQ(mesh.morphWeights[0], 1.0f);
  EXPECT_FLOAT_EQ(mesh.morphWeights[1], 0.4f);
  EXPECT_FLOAT_EQ(mesh.morphWeights[2], 0.0f);
#endif
}

#if !TZ_RELEASE
TEST_F(SkinMeshTest, TheMorphTweaksAreRegisteredAtStaticInitialisation) {
  const t_tweakInitRecord* found = nullptr;
  // Static initialisation order is not fixed across source files, so the record is found by the
  // name of its first row; empty records are skipped before that row is read.
  for (s32 i = 0; i < numInitRecords; ++i)
    if (gTweakerInitRecords[i].numTweaks > 0 && std::strcmp(gTweakerInitRecords[i].pTweaks[0].name, "Morph") == 0)
      found = &gTweakerInitRecords[i];
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->parent, "");
  // Ten rows: the one named Morph, the enable switch, then eight weights. Weight m sits at row 2 +
  // m, so m = 7 is row 9.
  ASSERT_EQ(found->numTweaks, 10);
  EXPECT_EQ(found->pTweaks[1].type, TWEAK_Bool);
  EXPECT_EQ(found->pTweaks[1].pointer, &tweakMorphEnable);
  for (int m = 0; m < 8; ++m) {
    const Tweakable& row = found->pTweaks[2 + m];
    EXPECT_EQ(row.type, TWEAK_Float);
    EXPECT_EQ(row.pointer, &tweakMorph[m]);
    EXPECT_EQ(std::string(row.name), std::to_string(m));
    EXPECT_FLOAT_EQ(row.maximum, 1.0f);
    EXPECT_FLOAT_EQ(row.increment, 0.2f);
  }
}
#endif

// ---- pose access ---------------------------------------------------------------------------------------

TEST_F(SkinMeshTest, SetPoseMatricesStoresKnownBonesAndIgnoresOthers) {
  ShaderSkinMesh mesh;
  AddBone(mesh, 3, Translation(0, 0, 0));
  AddBone(mesh, 7, Translation(0, 0, 0));
  mesh.poseMatrices.Add(7, Numbered(0));
  // Three cases in one call: 7 has a pose already, 9 is no bone of the mesh, 3 is a bone without a
  // pose. With 9 in the middle, the last entry also shows that an unknown id does not end the
  // loop.
  GLSkinMeshMatrix in[3] = {{7, Numbered(50)}, {9, Numbered(60)}, {3, Numbered(70)}};
  mesh.SetPoseMatrices(3, in);
  EXPECT_EQ(mesh.GetPoseMatrix(9), nullptr);
  ASSERT_NE(mesh.GetPoseMatrix(7), nullptr);
  EXPECT_FLOAT_EQ(mesh.GetPoseMatrix(7)->m11, 50.0f);   // overwritten
  ASSERT_NE(mesh.GetPoseMatrix(3), nullptr);
  EXPECT_FLOAT_EQ(mesh.GetPoseMatrix(3)->m11, 70.0f);   // inserted
}

// ---- morphs ----------------------------------------------------------------------------------------------

TEST_F(SkinMeshTest, OnlyMorphsWithPositiveWeightMoveVerticesByTheirWeightedDeltas) {
  ShaderSkinMesh mesh;
  SkinVertex vertices[3] = {};
  for (int v = 0; v < 3; ++v) vertices[v].position.Set(f32(v), 0, 0);
  mesh.SetSoftwareVertices(3, vertices);
  mesh.numMorphs = 2;
  // The deltas lie in one array, morph after morph: counts 2 and 1 give the first two to 0xA and
  // the third to 0xB.
  const u32 ids[2] = {0xA, 0xB}, counts[2] = {2, 1};
  mesh.SetMorphIDs(ids);
  mesh.SetMorphNumDeltas(counts);
  const MorphDelta deltas[3] = {{{{{0, 2, 0}}}, 0}, {{{{0, 0, 4}}}, 2}, {{{{8, 8, 8}}}, 1}};
  mesh.SetMorphDeltas(3, deltas);
  // Half weight turns (0, 2, 0) into +1 in y on vertex 0 and (0, 0, 4) into +2 in z on vertex 2;
  // weight 0 keeps (8, 8, 8) away from vertex 1.
  mesh.morphWeights[0] = 0.5f;
  mesh.morphWeights[1] = 0.0f;
  mesh.PrepareToRender(GL_SKIN_KEEP_PROGRAM, nullptr);

  ASSERT_EQ(mesh.morphBuffer, sharedMorphBuffer);
  const f32 expected[3][3] = {{0, 1, 0}, {1, 0, 0}, {2, 0, 2}};
  for (int v = 0; v < 3; ++v)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(mesh.morphBuffer[v].e[c], expected[v][c]) << v << "," << c;
  EXPECT_EQ(mesh.morphIDs[1], 0xBu);
  EXPECT_FLOAT_EQ(vertices[0].position.y, 0.0f);   // the software vertices themselves stay

  ShaderSkinMesh plain;
  plain.PrepareToRender(GL_SKIN_KEEP_PROGRAM, nullptr);
  EXPECT_EQ(plain.morphBuffer, nullptr);
}

// ---- skin user data --------------------------------------------------------------------------------------

TEST_F(SkinMeshTest, UserDataListsBonesAscendingWithRegistersAndTransposedRows) {
  ShaderSkinMesh mesh;
  GLSkinBoneMap* map = mesh.AppendBoneMap();
  map->Add(7, 32);
  map->Add(3, 34);
  map->Add(5, 33);   // no pose matrix: drawn with the identity
  mesh.poseMatrices.Add(7, Numbered(0));
  mesh.poseMatrices.Add(3, Numbered(100));

  void* block = mesh.MakeUserData(map);
  ASSERT_NE(block, nullptr);
  u32 type;
  std::memcpy(&type, block, 4);
  EXPECT_EQ(type, u32(GLUD_Skin));
  const u8* payload = static_cast<const u8*>(glUserGetData(block));
  u32 n;
  // The records follow the count directly; memcpy reads both without assuming any alignment of the
  // block.
  std::memcpy(&n, payload, 4);
  ASSERT_EQ(n, 3u);
  GLSkinUserData r[3];
  std::memcpy(r, payload + 4, sizeof r);
  // Each bone takes three registers, counted from slot 32: (34 - 32) * 3 = 6.
  EXPECT_EQ(r[0].reg, 6);   // bone 3, slot 34
  EXPECT_EQ(r[1].reg, 3);   // bone 5, slot 33
  EXPECT_EQ(r[2].reg, 0);   // bone 7, slot 32
  // Row r holds column r of the pose matrix: element (r, c) = m[c][r].
  const tzMatrix4 m3 = Numbered(100);
  // Twelve floats are kept per bone; for bone 3 row 0 is 100, 104, 108, 112, with the translation
  // in the last column.
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(r[0].mat[row * 4 + c], m3.e2[c][row]) << row << "," << c;
  const f32 identityRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(r[1].mat[i], identityRows[i]) << i;
}

TEST_F(SkinMeshTest, RingsKeepFileOrderAndStitchingRefusesPacketsOutsideItsTable) {
  ShaderSkinMesh mesh;
  mesh.AppendBoneMap()->Add(1, 0);
  mesh.AppendBoneMap()->Add(2, 32);
  mesh.AppendBoneMap()->Add(3, 32);
  ASSERT_NE(mesh.FirstBoneMap(), nullptr);
  EXPECT_TRUE(mesh.FirstBoneMap()->boneMap.Find(1));
  EXPECT_TRUE(mesh.FirstBoneMap()->next->next->boneMap.Find(3));
  // The maps form a ring: the last one leads back to the first, so a walk has to stop there and
  // not at null.
  EXPECT_EQ(mesh.FirstBoneMap()->next->next->next, mesh.FirstBoneMap());

  SkinPair pairs[2] = {{0, 1}, {1, 2}};
  mesh.AppendSkinPairList(2, pairs);
  mesh.AppendSkinPairList(0, pairs);
  // The list keeps the caller's pointer, so the array must live as long as the list is used.
  EXPECT_EQ(mesh.FirstSkinPairList()->pairs, pairs);
  EXPECT_EQ(mesh.FirstSkinPairList()->next->pairs, nullptr);

  const u8 bytes[4] = {0, 1, 2, 3};
  mesh.AppendStitchingInfo(1, 2, 4, bytes);
  mesh.AppendStitchingInfo(0, 2, 0, bytes);
  ASSERT_EQ(mesh.numPackets, 2);
  EXPECT_EQ(mesh.stitchArray[0], nullptr);
  EXPECT_EQ(mesh.stitchArray[1], bytes);
  testing::internal::CaptureStderr();
  mesh.AppendStitchingInfo(2, 2, 4, bytes);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

}  // namespace
