// The generated test character's skinned body: posed on its skeleton, the
// matrix-palette path and the processor's path put every vertex in the same
// place, and both draw the same shape in a headless frame.  The disc's body
// file loads and builds a mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "tests/engine/gl/skin_palette.h"
#include "tests/support/headless_frame.h"
#include "tests/support/sanim_test_files.h"
#include "tools/glg/glgtestbody.h"
#include "tools/sanim/sanimwriter.h"

namespace {

using namespace tools::glg;
using skintest::kPathTolerance;

// Builds one generated body twice, once with its limbs on the matrix palette and once skinned
// wholly by the processor, and requires the same result from both. Each body is written to file
// bytes, loaded into the global inventory and turned into a mesh by name. A pose then goes in
// through PoseFromNodes or a pose accumulator, and PrepareToRender produces the vertices inside a
// frame. The comparison is made on vertex positions and on the pixels of a screenshot. With the
// disc's files present, the character models are loaded as well.
constexpr const char* kCharacter = "vantor";
constexpr const char* kMixed = "test/body mixed";
constexpr const char* kProcessor = "test/body processor";
constexpr f32 kMorphWeight = 0.5f;

class CharacterSkinTest : public glplattest::HeadlessFrameTest {
protected:
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    // The inventory is global, so it is emptied first. Otherwise models registered by an earlier
    // test under the same names could be found instead of the ones built here.
    glInventory.Delete();
    glInventory.Create();

    m_SkeletonFile = std::make_unique<sanimtest::LoadedFile>(
        sanimtest::SkeletonBytes(tools::sanim::TestSkeleton(kCharacter)));
    m_Skeleton = cSHierarchy::Initialize(m_SkeletonFile->TopChunk(0));
    ASSERT_NE(m_Skeleton, nullptr);
    m_Mixed = Build(kMixed, GlgBodySkinning::Mixed);
    m_Processor = Build(kProcessor, GlgBodySkinning::Processor);
    ASSERT_NE(m_Mixed, nullptr);
    ASSERT_NE(m_Processor, nullptr);
  }
  // GoogleTest calls this even after a failed assertion in SetUp. The pointers start as null, so
  // deleting what was never built does nothing. The skeleton goes before its file, which is a
  // member and is released later.
  void TearDown() override {
    delete m_Mixed;
    delete m_Processor;
    delete m_Skeleton;
    glInventory.Delete();
  }

  // Takes the whole route from generated group to mesh, so the writer and the loader are exercised
  // too. The inventory finds the model by the hash of the group's name, which is why `name` serves
  // for both. A failed load gives null, which the assertions in SetUp report; the caller owns the
  // mesh.
  static ShaderSkinMesh* Build(const char* name, GlgBodySkinning skinning) {
    std::vector<std::string> errors;
    GlgFile file;
    file.groups.push_back(GlgSkinnedBody(name, GlgTestCharacterJoints(kCharacter), skinning, &errors));
    std::vector<u8> bytes;
    EXPECT_TRUE(errors.empty() && GlgWrite(file, &bytes, &errors)) << (errors.empty() ? "" : errors.front());
    if (glxLoadModelFromMemory(bytes.data(), u32(bytes.size()), name, nullptr) == nullptr) return nullptr;
    return static_cast<ShaderSkinMesh*>(glInventory.MakeSkinMesh(tzStringHash(name)));
  }

  // Every joint turned a little about y and z (a different amount each),
  // built down the hierarchy as the pose accumulator builds it.
  void PoseBoth() {
    const tools::sanim::Skeleton source = tools::sanim::TestSkeleton(kCharacter);
    const int n = m_Skeleton->GetNumNodes();
    std::vector<tzMatrix4> world(n);
    for (int i = 0; i < n; ++i) {
      tzVector3 offset = {};
      // Joints are matched to nodes by name hash, not by position in the list, so the two orders
      // may differ. A node without a matching joint keeps a zero offset.
      for (const tools::sanim::Joint& j : source.joints)
        if (tools::sanim::LowerNameHash(j.name) == m_Skeleton->GetNodeID(i))
          offset.Set(j.offset[0], j.offset[1], j.offset[2]);
      tzMatrix4 local;
      // Node 0, for example, turns by 0.35 * sin(1), about 0.29 radians, about y and by 0.2 about
      // z.
      tzMakeRotationMatrixEulerAngles(local, 0.0f, 0.35f * std::sin(f32(i) + 1.0f), 0.2f * std::cos(f32(i)));
      local.SetTranslation(offset);
      const int parent = m_Skeleton->GetParent(i);
      if (parent < 0) {
        world[i] = local;
      } else {
        // Reads the parent's finished matrix, so a parent must have a lower index than its
        // children. The local matrix comes first because points are row vectors.
        tzMultMatrices(world[i], local, world[parent]);
      }
    }
    // Only the first weight is given; the language sets the remaining ones to zero.
    const f32 weights[GL_SKIN_MAX_MORPHS] = {kMorphWeight};
    m_Mixed->PoseFromNodes(m_Skeleton, world.data(), n, weights, GL_SKIN_MAX_MORPHS);
    m_Processor->PoseFromNodes(m_Skeleton, world.data(), n, weights, GL_SKIN_MAX_MORPHS);
  }

  // Draws the mesh's model flat onto the screen (x across, z up) and returns
  // which pixels screenshot number `shot` shows it covered.
  std::vector<bool> DrawnMask(ShaderSkinMesh& mesh, int shot) {
    glBeginFrame();
    ScreenProjection(GLV_FrontEnd);
    tzMatrix4 world = {};
    world.m11 = 180.0f;
    world.m33 = 0.0f;
    world.m32 = -180.0f;
    world.m44 = 1.0f;
    world.SetTranslation(tzVector3{{{320, 420, 0}}});
    mesh.PrepareToRender(GL_SKIN_KEEP_PROGRAM, &world);
    for (u32 p = 0; p < mesh.pModel->numPackets; ++p) {
      glModelPacket& packet = mesh.pModel->packets[p];
      // The whole body lies at one depth and its triangles may face either way after the
      // flattening. Depth testing or culling could drop some of them and leave holes in the mask.
      glSetRasterState(packet.state.raster, GLS_DepthTest, 0);
      glSetRasterState(packet.state.raster, GLS_Culling, 0);
      EXPECT_TRUE(glViewAttachPacket(GLV_FrontEnd, &packet));
    }
    glEndFrame();
    SendFrameWithShot();
    const std::string file = ReadShot(shot);
    std::vector<bool> mask;
    // After the header there are three bytes per pixel. One channel above 0x40, which is 64, is
    // enough to count the pixel as covered, and an incomplete last pixel is ignored.
    for (size_t at = GLX_TGA_HEADER_BYTES; at + 2 < file.size(); at += 3)
      mask.push_back(u8(file[at]) > 0x40 || u8(file[at + 1]) > 0x40 || u8(file[at + 2]) > 0x40);
    return mask;
  }

  std::unique_ptr<sanimtest::LoadedFile> m_SkeletonFile;
  cSHierarchy* m_Skeleton = nullptr;
  ShaderSkinMesh* m_Mixed = nullptr;
  ShaderSkinMesh* m_Processor = nullptr;
};

TEST_F(CharacterSkinTest, ThePaletteAndTheProcessorPutEveryVertexOfTheBodyInTheSamePlace) {
  PoseBoth();
  glBeginFrame();
  m_Mixed->PrepareToRender(GL_SKIN_KEEP_PROGRAM, nullptr);
  m_Processor->PrepareToRender(GL_SKIN_KEEP_PROGRAM, nullptr);
  ASSERT_EQ(m_Processor->pModel->numPackets, 1u);
  // The processor's only packet holds its blended positions in stream 0 as three floats per
  // vertex, so vertex i starts at cpu[3 * i].
  const f32* cpu = static_cast<const f32*>(m_Processor->pModel->packets[0].streams[0].address);
  ASSERT_NE(cpu, nullptr);
  ASSERT_GT(m_Mixed->pModel->numPackets, 2u) << "the limbs need more than one palette packet";

  // The palette packets, in order, hold the processor packet's limb vertices.
  u32 base = 0, compared = 0;
  // The last packet of the mixed body is the one skinned by the processor; those before it use the
  // palette.
  const u32 last = m_Mixed->pModel->numPackets - 1;
  for (u32 p = 0; p < last; ++p) {
    const glModelPacket& hw = m_Mixed->pModel->packets[p];
    SCOPED_TRACE(testing::Message() << "palette packet " << p);
    ASSERT_EQ(glGetRasterState(hw.state.raster, GLS_SolidOffset), 1u);
    std::vector<skintest::PaletteVertex> drawn;
    ASSERT_TRUE(skintest::PaletteVertices(hw, drawn));
    ASSERT_LE(skintest::PaletteRecords(hw).size(), 9u);
    u32 packetVertices = 0;
    for (u32 v = 0; v < drawn.size(); ++v) {
      const u32 index = drawn[v].index;
      // A vertex may be drawn several times, so the packet's size is its highest index plus one.
      // If that index is 40, base advances by 41 and the next packet's index 0 is compared with
      // processor vertex 41. This needs the highest vertex of each packet to be drawn.
      packetVertices = std::max(packetVertices, index + 1);
      for (int row = 0; row < 3; ++row)
        ASSERT_NEAR(drawn[v].pos[row], cpu[3 * (base + index) + row], kPathTolerance) << "vertex " << v << " row " << row;
      ++compared;
    }
    base += packetVertices;
  }
  // Torso and head are the processor's in both: the same blend, the same morph.
  const f32* torso = static_cast<const f32*>(m_Mixed->pModel->packets[last].streams[0].address);
  ASSERT_NE(torso, nullptr);
  // Confirms that palette and software vertices add up to the processor's total before base is
  // used as an offset, so the loop below stays inside both arrays.
  ASSERT_EQ(u32(m_Mixed->numSoftwareVerts) + base, u32(m_Processor->numSoftwareVerts));
  for (s32 k = 0; k < 3 * m_Mixed->numSoftwareVerts; ++k)
    ASSERT_NEAR(torso[k], cpu[3 * base + k], kPathTolerance) << "torso value " << k;
  // Counts drawn vertices, repeats included, so that the test cannot pass on nearly empty packets.
  EXPECT_GT(compared, 300u);
  glEndFrame();
}

TEST_F(CharacterSkinTest, PosedFromAnAccumulatorAtRestTheBodyKeepsItsShapeAndTakesTheMorphWeight) {
  cPoseAccumulator accumulator(m_Skeleton, /*keepPrevMatrices=*/false, /*useNLerp=*/false);
  tzMatrix4 world;
  world.SetIdentity();
  accumulator.Pose(nullptr, world);
  accumulator.AddMorphWeight(0, 1.0f);
  m_Processor->ConnectToPose(&accumulator);
  m_Processor->Pose(&accumulator);
  EXPECT_FLOAT_EQ(m_Processor->morphWeights[0], 1.0f);
  EXPECT_EQ(m_Processor->GetNumPoseMatrices(), u32(m_Skeleton->GetNumNodes()));

  // At rest every joint sits where the bind pose has it, give or take where
  // the accumulator puts the root: every vertex moves by that one offset.
  const tzMatrix4& root = accumulator.GetNodeMatrix(0);
  const tzVector3 bindRoot = {{{0, 0, 0.95f}}};
  // If the accumulator put the root at the origin, d would be (0, 0, -0.95) and each vertex would
  // be expected 0.95 below its rest position.
  const f32 d[3] = {root.m41 - bindRoot.x, root.m42 - bindRoot.y, root.m43 - bindRoot.z};
  glBeginFrame();
  m_Processor->PrepareToRender(GL_SKIN_KEEP_PROGRAM, nullptr);
  const f32* cpu = static_cast<const f32*>(m_Processor->pModel->packets[0].streams[0].address);
  ASSERT_NE(cpu, nullptr);
  u32 swollen = 0;
  for (s32 v = 0; v < m_Processor->numSoftwareVerts; ++v) {
    const tzVector3& rest = m_Processor->softwareVertices[v].position;
    // With the root's offset and the rest height taken away, only the morph's share of the height
    // is left. It must be either nothing or the full swell, with no value in between.
    const f32 morphed = cpu[3 * v + 2] - d[2] - rest.z;
    EXPECT_NEAR(cpu[3 * v] - d[0], rest.x, kPathTolerance) << v;
    EXPECT_NEAR(cpu[3 * v + 1] - d[1], rest.y, kPathTolerance) << v;
    // Only the head's top moves, by the whole swell at weight 1.
    if (std::fabs(morphed) > kPathTolerance) {
      EXPECT_NEAR(morphed, GLG_BODY_HEAD_SWELL, kPathTolerance) << v;
      ++swollen;
    }
  }
  // Without this a morph that was ignored would pass, since no vertex would then reach the check
  // above.
  EXPECT_GT(swollen, 0u);
  glEndFrame();
}

TEST_F(CharacterSkinTest, BothPathsDrawTheSameBodyInAHeadlessFrame) {
  PoseBoth();
  // Each call sends one frame with its own screenshot, so the shot numbers follow the order of the
  // calls.
  const std::vector<bool> mixed = DrawnMask(*m_Mixed, 0);
  const std::vector<bool> processor = DrawnMask(*m_Processor, 1);
  ASSERT_EQ(mixed.size(), processor.size());
  size_t covered = 0, differ = 0;
  for (size_t i = 0; i < mixed.size(); ++i) {
    covered += processor[i];
    differ += mixed[i] != processor[i];
  }
  EXPECT_GT(covered, 5000u);
  // Up to about 2 percent may differ, because positions within the tolerance can still tip pixels
  // at the outline. With 6000 covered pixels the limit is 120, so 119 pass.
  EXPECT_LT(differ, covered / 50) << differ << " of " << covered << " pixels differ";
}

#ifdef MD_DISC_DIR
// Every class's rigid and blend models: skinned meshes over the whole
// skeleton with their one morph, and the material lists the blinker reads,
// "<n>/<n>" (and "<n>/<n>_blend") each with its one-packet "<n>/<n>/eyes".
// The goalkeeper's models carry the lists of all nine skins.
TEST_F(CharacterSkinTest, TheDiscsCharacterModelsLoadWithTheirMeshesAndEyes) {
  const std::vector<std::string> skins = {"fennetgoalie", "hulgargoalie",  "belmogoalie",  "vantorgoalie",
                                          "querragoalie", "skelvingoalie", "grumbogoalie", "pokkogoalie",
                                          "superteamgoalie"};
  for (const char* n : {"snouta", "fennet", "hulgar", "clango", "drubble", "belmo", "vantor", "querra", "nibbet",
                        "skelvin", "grumbo", "pokko", "superteam", "vantorgoalie"}) {
    for (const std::string suffix : {"", "_blend"}) {
      const std::string name = std::string(n) + suffix;
      SCOPED_TRACE(name);
      const std::string path = std::string(MD_DISC_DIR) + "/art/characters/" + n + "/" + name + ".glg";
      FILE* f = std::fopen(path.c_str(), "rb");
      ASSERT_NE(f, nullptr) << path;
      std::vector<u8> bytes;
      // The int is needed to tell EOF from a data byte of 0xFF.
      for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(u8(c));
      std::fclose(f);
      ASSERT_NE(glxLoadModelFromMemory(bytes.data(), u32(bytes.size()), path.c_str(), nullptr), nullptr);
      // The mesh is looked up by the name stored in the file, such as
      // characters/fennet/fennet_blend, and not by the path it was read from.
      GLSkinMesh* mesh = glInventory.MakeSkinMesh(tzStringHash(("characters/" + std::string(n) + "/" + name).c_str()));
      ASSERT_NE(mesh, nullptr);
      ShaderSkinMesh* skin = static_cast<ShaderSkinMesh*>(mesh);
      EXPECT_EQ(skin->numMorphs, 1);
      // The skeleton is the one SetUp built for kCharacter. The other characters are checked
      // against it too, so their meshes must have a bone for each of its nodes.
      for (int i = 0; i < m_Skeleton->GetNumNodes(); ++i)
        EXPECT_TRUE(skin->boneMatrices.Find(m_Skeleton->GetNodeID(i))) << "node " << i;
      // The mesh belongs to the test, and `skin` is the same object, so neither may be used after
      // this. The material lists below come from the inventory instead.
      delete mesh;
      const std::vector<std::string> wearers = std::string(n) == "vantorgoalie" ? skins : std::vector<std::string>{n};
      for (const std::string& k : wearers) {
        const GLMaterialList* list = glInventory.GetMaterialList(tzStringHash((k + "/" + k + suffix).c_str()));
        ASSERT_NE(list, nullptr) << k;
        const GLMaterialEntry* eyes = list->FindMaterial(tzStringHash((k + "/" + k + "/eyes").c_str()));
        ASSERT_NE(eyes, nullptr) << k;
        EXPECT_EQ(eyes->numPackets, 1u) << k;
      }
    }
  }
}
#endif

}  // namespace
