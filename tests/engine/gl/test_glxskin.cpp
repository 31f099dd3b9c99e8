// Skin meshes, platform half: the builder from a model file's skin, the
// load-time refusal of skins that would overrun fixed arrays, software
// skinning and packet stamping, and the two skinning paths compared (the
// processor's, and the graphics processor's matrix palette, both as data and
// drawn in a headless frame).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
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
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxskin.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "tests/engine/gl/skin_palette.h"
#include "tests/support/headless_frame.h"
#include "tools/glg/glgwriter.h"

namespace {

using namespace tools::glg;
using skintest::kPathTolerance;
using skintest::Translation;

constexpr const char* kBody = "skin/body";
// The bones are looked up by these keys, while slots and matrices count from 0. Keys far from
// those small numbers make a mix-up of the two show.
constexpr u32 kBoneA = 0xA0A0u;
constexpr u32 kBoneB = 0xB0B0u;

// A quad drawn without depth or culling, with normals and colours.
GlgPacket FlatQuad(bool skinned) {
  GlgPacket p = GlgQuad(2.0f);
  p.streams = GLG_NORMALS | GLG_COLOURS;
  p.depthTest = false;
  p.depthWrite = false;
  p.culling = 0;
  if (skinned) {
    p.skinned = true;
    // There is one slot per vertex, in vertex order. A slot selects an entry of the packet's own
    // bone map, not a bone key.
    p.boneSlots = {0, 0, 1, 1};   // top corners follow bone A, bottom ones bone B
  }
  return p;
}

// One model of two coinciding quads: packet 0 skinned on the processor,
// packet 1 by the matrix palette.  Bone B's bind pose sits one unit down.
GlgFile BodyFile() {
  GlgFile file;
  file.groups.emplace_back();
  GlgGroup& g = file.groups[0];
  g.models.push_back(GlgModel{kBody, {FlatQuad(false), FlatQuad(true)}});
  g.hasSkin = true;
  GlgBoneMatrix a, b;
  a.key = kBoneA;
  b.key = kBoneB;
  // Element 13 is the y translation, so the inverse the builder has to store for bone B moves by
  // +1 in y.
  b.matrix[13] = -1.0f;
  g.skin.bones = {a, b};
  // Map 0 serves the software vertices, and packet p uses map p + 1. Packet 0 is skinned on the
  // processor, so its map is empty; packet 1 takes the third map, whose slots match its boneSlots.
  g.skin.boneMaps = {{{kBoneA, 0}, {kBoneB, 1}}, {}, {{kBoneA, 0}, {kBoneB, 1}}};
  // The skin's vertices copy packet 0's in the same order, because the pair lists and the skinned
  // output both refer to vertices by index. List 0 goes with bone A and list 1 with bone B, giving
  // vertices 0 and 1 to A, and 2 and 3 to B, just as the stitched packet does.
  for (const GlgVertex& v : g.models[0].packets[0].vertices) {
    GlgSkinVertex sv;
    std::memcpy(sv.position, v.position, sizeof sv.position);
    g.skin.vertices.push_back(sv);
  }
  // Vertex 2 is named by both lists, with weight 0 in the first.
  g.skin.pairLists = {{{0, 0xFFFF}, {1, 0xFFFF}, {2, 0}}, {{2, 0xFFFF}, {3, 0xFFFF}}};
  return file;
}

std::vector<u8> Write(const GlgFile& file) {
  std::vector<u8> bytes;
  std::vector<std::string> errors;
  // A failed write is reported with the writer's first message, but the helper still returns
  // whatever bytes it has; the caller's own checks then run on those.
  EXPECT_TRUE(GlgWrite(file, &bytes, &errors)) << (errors.empty() ? "" : errors.front());
  return bytes;
}

tzMatrix4 RotationZ(f32 radians, f32 x, f32 y) {
  tzMatrix4 m;
  tzMakeRotationMatrixZ(m, radians);
  // The translation is set after the rotation has filled the matrix. A point is therefore turned
  // about the origin first and moved afterwards.
  m.SetTranslation(tzVector3{{{x, y, 0}}});
  return m;
}

class SkinTest : public glplattest::HeadlessFrameTest {
protected:
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    // The tests load the same model name again and again, and the refusal tests expect to find
    // nothing under its hash, so no model may survive from an earlier test.
    glInventory.Delete();
    glInventory.Create();
  }
  void TearDown() override { glInventory.Delete(); }

  static glModel* Load(const std::vector<u8>& bytes, const char* name = "skin.glg") {
    return glxLoadModelFromMemory(bytes.data(), static_cast<u32>(bytes.size()), name, nullptr);
  }

  ShaderSkinMesh* LoadBody() {
    // Null means the file was refused. Otherwise the model stays in the inventory and the caller
    // owns the returned mesh and must delete it.
    if (Load(Write(BodyFile())) == nullptr) return nullptr;
    return static_cast<ShaderSkinMesh*>(glInventory.MakeSkinMesh(tzStringHash(kBody)));
  }

  static void PoseBody(ShaderSkinMesh& mesh) {
    // Bone A turns a quarter about z and moves; bone B (bind pose at y = -1)
    // goes to (0.5, -2) turned the other way.
    tzMatrix4 inverseB = Translation(0, 1, 0), b;
    // The inverse bind comes first in the product: the point (0, -1, 0) goes to the origin, which
    // the rotation leaves alone, and then to (0.5, -2, 0). Bone A needs no such step because its
    // bind matrix has no offset.
    tzMultMatrices(b, inverseB, RotationZ(-0.5f, 0.5f, -2.0f));
    GLSkinMeshMatrix poses[2] = {{kBoneA, RotationZ(1.5707964f, 0.25f, 0.5f)}, {kBoneB, b}};
    mesh.SetPoseMatrices(2, poses);
  }

  // Draws one packet of the posed body, scaled into the middle of the screen,
  // as screenshot number `shot`, and returns which pixels it covered.
  std::vector<bool> DrawnMask(ShaderSkinMesh& mesh, u32 packet, int shot) {
    glBeginFrame();
    ScreenProjection(GLV_FrontEnd);
    tzMatrix4 world;
    // Model units become 60 screen units around the centre. The point (0.5, -2), for example,
    // lands at 0.5 * 60 + 320 = 350 across and -2 * 60 + 240 = 120 down.
    tzMakeScaleMatrix(world, 60, 60, 1);
    world.SetTranslation(tzVector3{{{320, 240, 0}}});
    // Preparing covers the whole mesh, but only the chosen packet is attached below, so the mask
    // shows one skinning path alone.
    mesh.PrepareToRender(GL_SKIN_KEEP_PROGRAM, &world);
    EXPECT_TRUE(glViewAttachPacket(GLV_FrontEnd, &mesh.pModel->packets[packet]));
    glEndFrame();
    SendFrameWithShot();
    const std::string file = ReadShot(shot);
    std::vector<bool> mask;
    // Each pixel is three bytes after the header, and it counts as covered when any channel is
    // above 0x40. Row and channel order do not matter, since two masks read the same way are
    // compared pixel by pixel.
    for (size_t at = GLX_TGA_HEADER_BYTES; at + 2 < file.size(); at += 3)
      mask.push_back(u8(file[at]) > 0x40 || u8(file[at + 1]) > 0x40 || u8(file[at + 2]) > 0x40);
    return mask;
  }
};

// ---- building ---------------------------------------------------------------------------------------

TEST_F(SkinTest, TheBuilderFillsTheMeshFromTheSkinAndStitchesTheDisplayList) {
  ShaderSkinMesh* mesh = LoadBody();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->pModel, glInventory.GetModel(tzStringHash(kBody)));
  EXPECT_EQ(mesh->numSoftwareVerts, 4);
  EXPECT_FLOAT_EQ(mesh->softwareVertices[3].position.x, 1.0f);
  // A packed component of 64 stands for 1.0, so this is a unit normal along z.
  EXPECT_EQ(mesh->softwareVertices[0].packed_normal[2], 64);
  // The inverse of bone B's bind matrix.
  tzMatrix4* inverse = nullptr;
  ASSERT_TRUE(mesh->boneMatrices.Find(kBoneB, &inverse));
  EXPECT_FLOAT_EQ(inverse->m42, 1.0f);
  ASSERT_NE(mesh->FirstBoneMap(), nullptr);
  EXPECT_EQ(mesh->FirstBoneMap()->next->next->boneMap.CountElements(), 2u);
  ASSERT_NE(mesh->FirstSkinPairList(), nullptr);
  // The pair with weight 0 is kept, so the first list still counts three.
  EXPECT_EQ(mesh->FirstSkinPairList()->num, 3u);
  EXPECT_EQ(mesh->FirstSkinPairList()->pairs[1].vertexIndex, 1);
  ASSERT_EQ(mesh->numPackets, 2);
  EXPECT_EQ(mesh->stitchArray[0], nullptr);
  ASSERT_NE(mesh->stitchArray[1], nullptr);

  const glModelPacket& hw = mesh->pModel->packets[1];
  const u8* list = dlGetDisplayList(hw.indexBuffer);
  ASSERT_NE(list, nullptr);
  // Each vertex starts with a one-byte matrix index, and each other stream adds a two-byte index:
  // with four streams that is 1 + 3 * 2 = 7 bytes. The first vertex follows three bytes of list
  // header.
  const u32 step = 2u * hw.numStreams - 1u;
  // The stitched value is 3 * (slot + 1), so slot 0 becomes 3 and slot 1 becomes 6.
  const u8 slots[4] = {3, 3, 6, 6};
  for (u32 v = 0; v < 4; ++v) EXPECT_EQ(list[3 + step * v], slots[v]) << v;

  // A second mesh of the same model leaves the stitching as it is.
  GLSkinMesh* second = glInventory.MakeSkinMesh(tzStringHash(kBody));
  ASSERT_NE(second, nullptr);
  for (u32 v = 0; v < 4; ++v) EXPECT_EQ(list[3 + step * v], slots[v]) << v;
  delete second;
  delete mesh;
}

TEST_F(SkinTest, MakeSkinMeshOfAnUnknownHashIsNullAndReported) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(glInventory.MakeSkinMesh(0x1234), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("skin mesh"), std::string::npos);
}

struct SkinFault {
  const char* what;
  // The change is made to an otherwise valid skin, so the refusal can be put down to this one
  // fault.
  std::function<void(GlgSkin&)> damage;
  const char* message;
};

class SkinRefusalTest : public SkinTest, public testing::WithParamInterface<SkinFault> {};

TEST_P(SkinRefusalTest, AFileWhoseSkinWouldOverrunIsRefusedAtLoadWithAMessage) {
  GlgFile file = BodyFile();
  GetParam().damage(file.groups[0].skin);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(Write(file), "damaged.glg"), nullptr);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("damaged.glg: skin refused"), std::string::npos) << report;
  EXPECT_NE(report.find(GetParam().message), std::string::npos) << report;
  // A refused file must leave no model behind that a later lookup by hash could find.
  EXPECT_EQ(glInventory.GetModel(tzStringHash(kBody)), nullptr);
}

GlgMorph Morph(u32 id, s32 vertex) {
  GlgMorph m;
  m.id = id;
  m.deltas.push_back(GlgMorphDelta{{0, 1, 0}, vertex});
  return m;
}

// The morph and vertex counts go just one past their limits, 9 against 8 and 3073 against 3072.
// Slot 9 would give 3 * (9 + 1) = 30, while the last usable slot, 8, gives 27.
INSTANTIATE_TEST_SUITE_P(
    Faults, SkinRefusalTest,
    testing::Values(
        SkinFault{"nine morphs", [](GlgSkin& s) { for (u32 m = 0; m < 9; ++m) s.morphs.push_back(Morph(m, 0)); },
                  "9 morphs (at most 8)"},
        SkinFault{"3073 morphed vertices",
                  [](GlgSkin& s) {
                    s.vertices.resize(3073);
                    s.morphs.push_back(Morph(1, 0));
                  },
                  "3073 morphed vertices (at most 3072)"},
        SkinFault{"a delta past the vertices", [](GlgSkin& s) { s.morphs.push_back(Morph(1, 4)); },
                  "moves vertex 4 of 4"},
        SkinFault{"a weight past the vertices", [](GlgSkin& s) { s.pairLists[1].push_back(GlgSkinPair{9, 1}); },
                  "names vertex 9 of 4"},
        SkinFault{"more weight lists than matrices", [](GlgSkin& s) { s.pairLists.push_back({}); },
                  "3 weight lists for the 2 matrices"},
        SkinFault{"a first-map index past its matrices", [](GlgSkin& s) { s.boneMaps[0][1].slot = 2; },
                  "names matrix 2 of 2"},
        SkinFault{"a packet slot past position matrix 9", [](GlgSkin& s) { s.boneMaps[2][1].slot = 9; },
                  "names slot 9"}),
    [](const testing::TestParamInfo<SkinFault>& param) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "nine morphs" becomes
      // "nine_morphs". The cast to u8 matters because isalnum is undefined for negative char
      // values.
      for (const char* c = param.param.what; *c != '\0'; ++c) name += std::isalnum(u8(*c)) ? *c : '_';
      return name;
    });

TEST_F(SkinTest, AStitchedVertexBeyondNineBonesIsRefusedAtLoad) {
  GlgFile file = BodyFile();
  // This slot is stored with vertex 2 of the packet, not in a bone map, so it needs a check of its
  // own. The usable slots are 0 to 8.
  file.groups[0].models[0].packets[1].boneSlots[2] = 9;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(Write(file), "stitch.glg"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bone slot 9"), std::string::npos);
}

// ---- software skinning and stamping ----------------------------------------------------------------------

TEST_F(SkinTest, APartialWeightGivesPartOfTheTransformedPositionAndUnnamedVerticesStayAtTheOrigin) {
  // The streams start without addresses; PrepareToRender has to point them at the skinned output.
  // The normals also start with a stride of 3, one byte per component.
  glModelStream streams[2] = {{nullptr, GLStream_Position, 12}, {nullptr, GLStream_Normal, 3}};
  glModelPacket packet = {};
  packet.numVertices = 3;
  packet.numStreams = 2;
  packet.streams = streams;
  packet.state.program = 77;
  glModel model = {1, 0, 0, &packet};

  SkinVertex vertices[3] = {};
  for (int v = 0; v < 3; ++v) {
    vertices[v].position.Set(1, 2, 3);
    vertices[v].packed_normal[0] = 64;
  }
  ShaderSkinMesh mesh;
  mesh.pModel = &model;
  mesh.SetSoftwareVertices(3, vertices);
  mesh.AppendBoneMap()->Add(kBoneA, 0);
  mesh.boneMatrices.Add(kBoneA, Translation(0, 0, 0));
  GLSkinMeshMatrix pose = {kBoneA, Translation(10, 0, 0)};
  mesh.SetPoseMatrices(1, &pose);
  // A weight is a fraction of 65535, so vertex 0 gets about half and vertex 1 all of it. No pair
  // names vertex 2.
  const SkinPair pairs[2] = {{0, 32768}, {1, 65535}};
  mesh.AppendSkinPairList(2, pairs);

  glBeginFrame();
  mesh.PrepareToRender(GL_SKIN_KEEP_PROGRAM, nullptr);
  const f32* p = static_cast<const f32*>(streams[0].address);
  const f32* n = static_cast<const f32*>(streams[1].address);
  ASSERT_NE(p, nullptr);
  // Skinned normals come out as three floats, so the stride must grow from 3 to 12 along with the
  // new address.
  EXPECT_EQ(streams[1].stride, 12);
  const f32 half = 32768.0f / 65535.0f;
  // The pose moves x from 1 to 11, and half the weight leaves about 5.5. The missing half is not
  // filled up from the bind position. The normal is scaled by the weight too, but the translation
  // does not touch it.
  EXPECT_NEAR(p[0], 11 * half, 1e-5f);
  EXPECT_NEAR(p[1], 2 * half, 1e-5f);
  EXPECT_NEAR(n[0], half, 1e-5f);
  EXPECT_FLOAT_EQ(p[3], 11.0f);
  for (int c = 6; c < 9; ++c) EXPECT_EQ(p[c], 0.0f);   // vertex 2 has no weight
  EXPECT_EQ(packet.state.program, 77u);
  EXPECT_EQ(packet.state.matrix, glGetIdentityMatrix());
  glEndFrame();
}

TEST_F(SkinTest, EveryPacketGetsTheProgramAndWorldAndHardwarePacketsTheirOwnBoneMap) {
  glModelPacket packets[3] = {};
  // All three packets have this state set before the mesh sees them, and all three are expected to
  // carry skin records afterwards.
  for (glModelPacket& p : packets) glSetRasterState(p.state.raster, GLS_SolidOffset, 1);
  glModel model = {3, 0, 0, packets};
  ShaderSkinMesh mesh;
  mesh.pModel = &model;
  mesh.AppendBoneMap();   // the software vertices': empty
  // Map m holds a single bone in slot m - 1, so each packet's record shows which map it was built
  // from.
  for (u32 m = 1; m <= 3; ++m) mesh.AppendBoneMap()->Add(m, m - 1);

  glBeginFrame();
  const tzMatrix4 world = Translation(1, 2, 3);
  mesh.PrepareToRender(42, &world);
  for (u32 p = 0; p < 3; ++p) {
    EXPECT_EQ(packets[p].state.program, 42u);
    EXPECT_NE(packets[p].state.matrix, glGetIdentityMatrix());
    tzMatrix4 got;
    glGetMatrix(packets[p].state.matrix, got);
    EXPECT_FLOAT_EQ(got.m43, 3.0f);
    ASSERT_TRUE(glUserHasType(GLUD_Skin, &packets[p])) << p;
    GLSkinUserData record;
    // The payload begins with a four-byte count, and the first record follows it.
    std::memcpy(&record, static_cast<u8*>(glUserGetData(packets[p].userData[GLUD_Skin])) + 4, sizeof record);
    // Packets 0, 1 and 2 must give 3, 6 and 9. If packets took map p instead of p + 1, packet 0
    // would get the empty software map and the others would be one slot low.
    EXPECT_EQ(record.reg + GLX_SKIN_SLOT_OFFSET, 3 * s32(p + 1)) << "packet " << p << " takes bone map " << p + 1;
  }
  glEndFrame();
}

// ---- the two paths ------------------------------------------------------------------------------------------

TEST_F(SkinTest, SoftwareAndMatrixPaletteSkinningPutTheSameVerticesInTheSamePlaces) {
  ShaderSkinMesh* mesh = LoadBody();
  ASSERT_NE(mesh, nullptr);
  PoseBody(*mesh);
  glBeginFrame();
  // With no world matrix, both paths give model-space positions that can be compared directly. The
  // comparison ends before glEndFrame, while the frame's data is still in use.
  mesh->PrepareToRender(GL_SKIN_KEEP_PROGRAM, nullptr);
  const glModelPacket& sw = mesh->pModel->packets[0];
  const glModelPacket& hw = mesh->pModel->packets[1];
  const f32* cpu = static_cast<const f32*>(sw.streams[0].address);
  ASSERT_NE(cpu, nullptr);
  // What the frame send loads into the palette, and which entry each vertex names.
  std::vector<skintest::PaletteVertex> drawn;
  ASSERT_TRUE(skintest::PaletteVertices(hw, drawn));
  // One record per bone in the packet's map: A and B.
  ASSERT_EQ(skintest::PaletteRecords(hw).size(), 2u);
  for (u32 v = 0; v < drawn.size(); ++v)
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR(drawn[v].pos[row], cpu[3 * drawn[v].index + row], kPathTolerance) << "vertex " << v << " row " << row;
  glEndFrame();
  delete mesh;
}

TEST_F(SkinTest, BothPathsDrawTheSameShapeInAHeadlessFrame) {
  ShaderSkinMesh* mesh = LoadBody();
  ASSERT_NE(mesh, nullptr);
  PoseBody(*mesh);
  // Each call sends a frame of its own, so the shot number must go up by one to read the matching
  // picture.
  const std::vector<bool> cpu = DrawnMask(*mesh, 0, 0);
  const std::vector<bool> palette = DrawnMask(*mesh, 1, 1);
  ASSERT_EQ(cpu.size(), palette.size());
  size_t covered = 0, differ = 0;
  for (size_t i = 0; i < cpu.size(); ++i) {
    covered += cpu[i];
    differ += cpu[i] != palette[i];
  }
  // The posed quad covers thousands of pixels; only edge pixels may differ.
  EXPECT_GT(covered, 3000u);
  // The limit is two percent of the covered area: with 5000 covered pixels, fewer than 100 may
  // differ.
  EXPECT_LT(differ, covered / 50) << differ << " of " << covered << " pixels differ";
  delete mesh;
}

}  // namespace
