// Model loading and display lists: files written by the model writer load
// into native records and display lists, register what they hold, adjust
// alpha-textured packets, and malformed files are refused whole.
#include "engine/lunabox/src/glplat/glxmodel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/chunk/chunkwriter.h"
#include "tools/glg/glgwriter.h"
#include "tools/glt/gltwriter.h"

namespace {

using namespace tools::glg;
using namespace tools::glt;
using Bytes = std::vector<u8>;

// Uses EXPECT rather than ASSERT because gtest's fatal checks need a function returning void. When
// the writer fails, its first error is printed and the caller goes on with whatever bytes there
// are.
Bytes Write(const GlgFile& file) {
  Bytes bytes;
  std::vector<std::string> errors;
  EXPECT_TRUE(GlgWrite(file, &bytes, &errors)) << (errors.empty() ? "" : errors.front());
  return bytes;
}

// Builds the smallest file the tests need: one group, one model, one packet. Tests that need more
// change groups[0] of the result before writing it.
GlgFile OneModel(const std::string& name, const GlgPacket& packet, bool wrapped = true) {
  GlgFile file;
  file.wrapped = wrapped;
  file.groups.push_back(GlgGroup{});
  file.groups[0].models.push_back(GlgModel{name, {packet}});
  return file;
}

// The offset of the first chunk of the type, searching containers depth first; -1 when none.
long FindChunk(const Bytes& bytes, u32 type, u32 from = 0, u32 to = ~0u) {
  // The default end stands for the whole buffer. Recursive calls pass the end of their container,
  // so a search inside one never runs on into its siblings.
  if (to == ~0u) to = static_cast<u32>(bytes.size());
  // A chunk is an 8-byte header followed by its payload, so the loop goes on only while a whole
  // header fits before the end.
  for (u32 at = from; at + 8 <= to;) {
    const tzChunk* c = reinterpret_cast<const tzChunk*>(bytes.data() + at);
    // The type is compared before descending, so a container can itself be the match.
    if (c->GetType() == type) return at;
    const u32 end = at + 8 + c->GetSize();
    if (c->IsContainer()) {
      const long inner = FindChunk(bytes, type, at + 8, end);
      if (inner >= 0) return inner;
    }
    at = end;
  }
  return -1;
}

// The upper bound is exclusive: an address exactly ResourceMemSize past p_phys is already outside.
bool InResource(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return b >= p_phys && b < p_phys + ResourceMemSize;
}

// Skips the 8-byte header of the first chunk of the type. The type has to be present in the bytes;
// the malformed-file test keeps to this by spoiling only chunks that its base file holds.
u32 PayloadAt(const Bytes& bytes, u32 type) { return static_cast<u32>(FindChunk(bytes, type)) + 8; }

// Gives each test an empty inventory and the duplicate flag switched off. Both are shared by the
// whole process, so without the reset a model registered by one test could be found by the next.
class ModelLoadTest : public glplattest::SmallMemoryTest {
protected:
  void SetUp() override {
    glplattest::SmallMemoryTest::SetUp();
    gl_StateStartup();
    glInventory.Delete();
    glInventory.Create();
    glSetIgnoreDuplicateModels(false);
  }
  void TearDown() override {
    glSetIgnoreDuplicateModels(false);
    glInventory.Delete();
  }

  // The count pointer may be null for tests that do not look at it. The name is the one that the
  // loader's reports carry, which the refusal tests search for.
  static glModel* Load(const Bytes& bytes, unsigned long* count = nullptr, const char* name = "test.glg") {
    return glxLoadModelFromMemory(bytes.data(), static_cast<u32>(bytes.size()), name, count);
  }

  // Registers an 8 x 8 RGB5A3 texture whose record states the alpha depth.
  static void AddTexture(const std::string& name, u8 alphaBits) {
    // The pixels are the same whatever the alpha depth; only the number stated in the record
    // differs. The ASSERTs return from this helper alone, so a calling test carries on after a
    // failure here.
    GltTexture t;
    t.name = name;
    t.format = GltFormat::RGB5A3;
    t.image.width = t.image.height = 8;
    t.image.rgba.assign(8 * 8 * 4, 0x80);
    t.bits[3] = alphaBits;
    std::vector<std::uint8_t> record;
    std::string error;
    ASSERT_TRUE(GltEncodeTexture(t, &record, &error)) << error;
    ASSERT_TRUE(glTextureAdd(tzStringHash(name.c_str()), record.data(), static_cast<u32>(record.size())));
  }
};

// ---- loading what the writer wrote ------------------------------------------------------------------

TEST_F(ModelLoadTest, WrappedAndBareFilesLoadIntoTheSameNativeModel) {
  const GlgPacket box = GlgBox(2.0f);
  for (bool wrapped : {true, false}) {
    SCOPED_TRACE(wrapped ? "wrapped" : "bare");
    // Both rounds load a model of the same name. Emptying the inventory makes the second load
    // register its own model, so the pointer check below cannot be met by the first round's.
    glInventory.Delete();
    glInventory.Create();
    unsigned long count = 0;
    glModel* model = Load(Write(OneModel("test/box", box, wrapped)), &count);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(InResource(model));
    EXPECT_EQ(model->id, tzStringHash("test/box"));
    EXPECT_EQ(glInventory.GetModel(model->id), model);
    ASSERT_EQ(model->numPackets, 1u);

    const glModelPacket& p = model->packets[0];
    // The packet counts list entries, not distinct vertices: a box has 24 vertices but 36 indices.
    EXPECT_EQ(p.numVertices, box.indices.size());
    EXPECT_EQ(p.primType, GLP_TriList);
    EXPECT_EQ(p.userData, nullptr);
    EXPECT_EQ(p.state.program, tzStringHash("3d unlit"));
    EXPECT_EQ(p.state.matrix, GL_MATRIX_IDENTITY);
    EXPECT_EQ(p.state.texture[GLTT_Diffuse], GL_HANDLE_NONE);
    ASSERT_EQ(p.numStreams, 4);
    const u8 kinds[4] = {GLStream_Position, GLStream_Normal, GLStream_Colour, GLStream_Diffuse};
    // Bytes per element: three floats for the position, three s8 for the normal, four for the
    // colour and two s16 for the texture coordinates.
    const u8 strides[4] = {12, 3, 4, 4};
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(p.streams[s].id, kinds[s]);
      EXPECT_EQ(p.streams[s].stride, strides[s]);
      EXPECT_TRUE(InResource(p.streams[s].address));
    }

    // The index list became a display list of its source indices.
    ASSERT_TRUE(dlIsDisplayList(p.indexBuffer));
    const u16* indices = dlGetIndices(p.indexBuffer);
    ASSERT_NE(indices, nullptr);
    for (size_t i = 0; i < box.indices.size(); ++i) ASSERT_EQ(indices[i], box.indices[i]) << i;
    const u8* list = dlGetDisplayList(p.indexBuffer);
    EXPECT_EQ(list[0], DL_CMD_TRIANGLES);
    u16 n;
    // The count follows the single command byte, so it sits at an odd offset and is copied out
    // instead of read through a u16 pointer.
    std::memcpy(&n, list + 1, 2);
    EXPECT_EQ(n, box.indices.size());
    // Three header bytes plus 36 vertices of four 2-byte indices make 3 + 288 = 291, which rounds
    // up to the next multiple of 32: 320.
    EXPECT_EQ(dlGetSize(p.indexBuffer), (3 + 36 * 8 + 31) / 32 * 32u);
    u16 first[4];
    // Each vertex takes 8 bytes, so vertex 5 starts at 3 + 40 = 43. All four streams are read with
    // the same index, hence four equal values.
    std::memcpy(first, list + 3 + 8 * 5, sizeof first);   // vertex 5: its index once per stream
    for (u16 v : first) EXPECT_EQ(v, box.indices[5]);

    // Vertex data is in the host's order where the streams read it.
    const float* positions = static_cast<const float*>(p.streams[0].address);
    const u16 v = box.indices[7];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(positions[3 * v + k], box.vertices[v].position[k]);
    const s16* uv = static_cast<const s16*>(p.streams[3].address);
    // Index v selects a pair of s16, and the fixed point has 1024 steps to the unit. A byte order
    // mistake would show here as well as in the floats above.
    EXPECT_EQ(uv[2 * v], static_cast<s16>(box.vertices[v].uv[0] * 1024));
    const s8* normal = static_cast<const s8*>(p.streams[1].address);
    EXPECT_EQ(normal[3 * v + 2], static_cast<s8>(box.vertices[v].normal[2] * 64));
  }
}

TEST_F(ModelLoadTest, APacketsOwnMatrixGetsAHandleThatLivesAsLongAsItsModel) {
  gl_MatrixStartup();
  GlgPacket placed = GlgBox(1.0f);
  // Elements 12 to 14 of the file's matrix are the translation and come back as m41, m42 and m43.
  // The rest stays as GlgBox left it, which is why m11 is still 1 below.
  placed.matrix[12] = 3.0f;
  placed.matrix[13] = -2.0f;
  placed.matrix[14] = 5.0f;
  GlgFile file = OneModel("test/placed", GlgBox(1.0f));
  file.groups[0].models[0].packets.push_back(placed);
  // The same packet goes in twice so that two packets share an equal matrix. The writer stores it
  // as one record, and the loader must then hand out one handle, not two.
  file.groups[0].models[0].packets.push_back(placed);
  // The mark is taken before the load, so releasing to it gives back what the load allocated, the
  // matrix block included.
  const u64 mark = glResourceMark();
  glModel* model = Load(Write(file));
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->numPackets, 3u);
  EXPECT_EQ(model->packets[0].state.matrix, GL_MATRIX_IDENTITY) << "an identity keeps the identity's handle";
  const u32 handle = model->packets[1].state.matrix;
  EXPECT_GE(handle, GL_MATRIX_RESOURCE_FIRST);
  EXPECT_EQ(model->packets[2].state.matrix, handle) << "one record, one handle";
  // The handle only names the matrix. Its block lies in resource memory next to the model, and
  // this ties its lifetime to the model's level.
  ASSERT_TRUE(InResource(gl_GetMatrixBlock(handle)));
  tzMatrix4 m;
  m.SetIdentity();
  glGetMatrix(handle, m);
  EXPECT_EQ(m.m41, 3.0f);
  EXPECT_EQ(m.m42, -2.0f);
  EXPECT_EQ(m.m43, 5.0f);
  EXPECT_EQ(m.m11, 1.0f);

  // Releasing the model's level forgets the handle; a later load does not revive it.
  glResourceRelease(mark);
  testing::internal::CaptureStderr();
  // A released handle is answered with null and a report, not with a pointer into memory that may
  // since have been given to something else.
  EXPECT_EQ(gl_GetMatrixBlock(handle), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("released"), std::string::npos);
  glInventory.Delete();
  glInventory.Create();
  glModel* again = Load(Write(file));
  ASSERT_NE(again, nullptr);
  // The second load may reuse the same memory but not the same handle. If it did, a handle kept
  // from the first model would quietly resolve to the new model's matrix.
  EXPECT_NE(again->packets[1].state.matrix, handle);
  testing::internal::CaptureStderr();
  EXPECT_EQ(gl_GetMatrixBlock(handle), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(ModelLoadTest, EachGroupIsPatchedWithItsOwnChunksAndTheLastGroupIsReturned) {
  GlgFile file;
  // The groups differ only in size, so if the loader patched a group with the other one's vertex
  // data, the corner positions below would give it away.
  for (float size : {2.0f, 6.0f}) {
    GlgGroup g;
    g.models.push_back(GlgModel{"size " + std::to_string(int(size)), {GlgQuad(size)}});
    g.models.push_back(GlgModel{"other " + std::to_string(int(size)), {GlgQuad(size), GlgBox(size)}});
    file.groups.push_back(g);
  }
  unsigned long count = 0;
  glModel* second = Load(Write(file), &count);
  ASSERT_NE(second, nullptr);
  // The count is that of the returned group: 2, not the 4 models in the file. The returned pointer
  // is the first model of that group.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(second->id, tzStringHash("size 6"));
  glModel* first = glInventory.GetModel(tzStringHash("size 2"));
  ASSERT_NE(first, nullptr);
  const float* a = static_cast<const float*>(first->packets[0].streams[0].address);
  const float* b = static_cast<const float*>(second->packets[0].streams[0].address);
  // Float 3 is the x of corner 1, and a quad reaches half its side from the centre: 2 / 2 = 1 here
  // and 6 / 2 = 3 on the next line.
  EXPECT_EQ(a[3], 1.0f);   // corner 1 of a quad of side 2
  EXPECT_EQ(b[3], 3.0f);
  glModel* other = glInventory.GetModel(tzStringHash("other 6"));
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->numPackets, 2u);
  // The packets of a group form one array shared by its models. "size 6" has a single packet, so
  // those of "other 6" begin one past it.
  EXPECT_EQ(other->packets, second->packets + 1);
  EXPECT_EQ(other->packets[1].primType, GLP_TriList);
}

TEST_F(ModelLoadTest, IgnoringDuplicatesKeepsTheFirstModelAndRegistersTheNewOne) {
  glModel* original = Load(Write(OneModel("dup/a", GlgQuad(1))));
  ASSERT_NE(original, nullptr);
  GlgFile file = OneModel("dup/a", GlgQuad(2));
  file.groups[0].models.push_back(GlgModel{"dup/b", {GlgQuad(3)}});
  glSetIgnoreDuplicateModels(true);
  // At a new level a second "dup/a" would be stored and hide the first.
  glInventory.ResourceMark();
  // The load succeeds although its first model is a duplicate: one ignored model does not make the
  // rest of the file fail.
  ASSERT_NE(Load(Write(file)), nullptr);
  EXPECT_EQ(glInventory.GetModel(tzStringHash("dup/a")), original);
  EXPECT_NE(glInventory.GetModel(tzStringHash("dup/b")), nullptr);
}

TEST_F(ModelLoadTest, AlphaDepthOfTheDiffuseTextureChoosesBlendingOrTheAlphaTest) {
  struct Case {
    u8 alphaBits;
    u32 blend, alphaTest, reference, depthWrite;
  };
  // Several alpha bits mean blending without depth writes, with the test dropping only alpha 0.
  // One bit means a cut-out: no blending, alpha 64 or less is dropped, and depth is written. No
  // alpha bits leave the packet opaque.
  const Case cases[] = {
      {4, GLB_Standard, GLA_Greater, 0, 0},
      {1, GLB_None, GLA_Greater, 64, 1},
      {0, GLB_None, GLA_None, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alphaBits));
    // The depth is part of the texture's and the model's name, so the three cases register
    // separately and none of them meets an earlier one's records.
    const std::string texture = "alpha/" + std::to_string(c.alphaBits);
    // The texture has to be registered before the load, because the loader takes the alpha depth
    // from its record when it settles the packet's raster state.
    AddTexture(texture, c.alphaBits);
    GlgPacket quad = GlgQuad(1);
    quad.diffuse = texture;
    glModel* model = Load(Write(OneModel("alpha model " + texture, quad)));
    ASSERT_NE(model, nullptr);
    const u32 raster = model->packets[0].state.raster;
    EXPECT_EQ(model->packets[0].state.texture[GLTT_Diffuse], tzStringHash(texture.c_str()));
    EXPECT_EQ(glGetRasterState(raster, GLS_AlphaBlend), c.blend);
    EXPECT_EQ(glGetRasterState(raster, GLS_AlphaTest), c.alphaTest);
    EXPECT_EQ(glGetRasterState(raster, GLS_AlphaTestRef), c.reference);
    EXPECT_EQ(glGetRasterState(raster, GLS_DepthWrite), c.depthWrite);
  }
}

TEST_F(ModelLoadTest, ABlendedPacketKeepsItsStateWhateverItsTexture) {
  AddTexture("alpha/kept", 4);
  GlgPacket quad = GlgQuad(1);
  quad.diffuse = "alpha/kept";
  // On a packet without blending, this 4-bit texture would bring in standard blending and switch
  // depth writes off. A packet that already blends must keep the raster word the writer gave it.
  quad.blend = GlgBlend::Additive;
  glModel* model = Load(Write(OneModel("additive", quad)));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->packets[0].state.raster, GlgRasterWord(quad));
}

TEST_F(ModelLoadTest, ASkinnedPacketGetsAMatrixSlotStreamAndItsSkinIsRegistered) {
  GlgFile file = OneModel("skinned", GlgQuad(1));
  GlgGroup& g = file.groups[0];
  GlgPacket& packet = g.models[0].packets[0];
  packet.skinned = true;
  // One matrix slot for each of the quad's four vertices. The values differ so that a stitch
  // writing one slot everywhere would be noticed.
  packet.boneSlots = {0, 1, 1, 0};
  g.hasSkin = true;
  g.skin.bones.push_back(GlgBoneMatrix{});
  g.skin.boneMaps.push_back({GlgBoneMapEntry{7, 0}, GlgBoneMapEntry{8, 1}});
  g.skin.vertices.resize(4);
  g.skin.pairLists.push_back({GlgSkinPair{0, 0xFFFF}});
  glModel* model = Load(Write(file));
  ASSERT_NE(model, nullptr);

  // The skin is found under its model's hash and is kept as a complete chunk, header included,
  // which is why the tree check covers the payload size plus 8.
  const tzChunk* skin = static_cast<const tzChunk*>(glInventory.GetSkinData(tzStringHash("skinned")));
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetType(), GLG_SKIN);
  EXPECT_TRUE(tzChunkCheckTree(skin, skin->GetSize() + 8, "skin copy"));

  const glModelPacket& p = model->packets[0];
  // The quad's own four streams come first, and the slot stream is added behind them.
  ASSERT_EQ(p.numStreams, 5);
  EXPECT_EQ(p.streams[4].id, GLStream_Indices);
  // There is no array to read slots from: the slot byte stands directly in the display list, one
  // per vertex, so the stream has a stride but no address.
  EXPECT_EQ(p.streams[4].address, nullptr);
  EXPECT_EQ(p.streams[4].stride, 1);
  const u8* list = dlGetDisplayList(p.indexBuffer);
  ASSERT_NE(list, nullptr);
  // A vertex is now one slot byte and four 2-byte indices, 9 bytes in all, so the list is 3 + 36 =
  // 39 bytes before rounding.
  EXPECT_EQ(dlListBytes(&p), 3u + 4 * 9);
  for (u32 v = 0; v < 4; ++v) EXPECT_EQ(list[3 + 9 * v], DL_UNSTITCHED_SLOT) << v;

  // The skin mesh's stitching writes 3 x (slot + 1), once.
  EXPECT_TRUE(dlStitchMatrixSlots(&p, packet.boneSlots.data(), 4));
  // The pointer fetched before stitching sees the new bytes because the list is changed in place.
  // Slot 0 becomes 3 and slot 1 becomes 6.
  for (u32 v = 0; v < 4; ++v) EXPECT_EQ(list[3 + 9 * v], 3 * (packet.boneSlots[v] + 1)) << v;
  // The slot bytes no longer hold the unstitched marker, so a second call is refused and the list
  // is not multiplied up again.
  EXPECT_FALSE(dlStitchMatrixSlots(&p, packet.boneSlots.data(), 4));
}

TEST_F(ModelLoadTest, AnimationsAndMaterialListsAreRegistered) {
  GlgFile file = OneModel("animated", GlgQuad(1));
  GlgGroup& g = file.groups[0];
  g.textureAnims.push_back(GlgTextureAnim{"flicker", 1, 2.7f, {{"global/white", 0.5f}, {"global/black", 0.25f}, {"global/four", 1}}});
  GlgVertexAnim va;
  va.model = "animated";
  va.frameRate = 15;
  va.vertices = 4;
  // Eight positions at four vertices a frame make two frames. Each value is built from its index,
  // so any one of them can be recognised after loading.
  for (int i = 0; i < 8; ++i) va.positions.push_back({float(i), float(i) + 0.5f, -float(i)});
  g.vertexAnims.push_back(va);
  g.materialLists.push_back(GlgMaterialList{"animated", {{0xABCD, 0, 1}, {0x1234, 1, 0}}});
  ASSERT_NE(Load(Write(file)), nullptr);

  GLTextureAnim* ta = glInventory.GetTextureAnim(tzStringHash("flicker"));
  ASSERT_NE(ta, nullptr);
  EXPECT_EQ(ta->m_nNumTextures, 3);
  EXPECT_EQ(ta->m_ePlayMode, GLAnimMode_PingPong);
  // The start frame is written as 2.7 and loses its fraction.
  EXPECT_EQ(ta->m_nFrame, 2);
  EXPECT_EQ(ta->m_pAnimTex[1].m_TexHandle, tzStringHash("global/black"));
  EXPECT_EQ(ta->m_pAnimTex[1].m_fTime, 0.25f);

  GLVertexAnim* anim = glInventory.GetVertexAnim(tzStringHash("animated"));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->m_nNumFrames, 2);
  EXPECT_EQ(anim->m_nNumVertices, 4);
  EXPECT_EQ(anim->m_fFrameRate, 15.0f);
  // The file names the model only by its hash. The loader turns this into a pointer to the model
  // registered from the same file.
  EXPECT_EQ(anim->m_pModel, glInventory.GetModel(tzStringHash("animated")));
  // Position 5 is vertex 1 of frame 1, as the frames lie one after the other: 1 * 4 + 1. Its y was
  // written as 5 + 0.5.
  EXPECT_EQ(anim->m_pVertices[5].y, 5.5f);

  GLMaterialList* list = glInventory.GetMaterialList(tzStringHash("animated"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->m_nNumMaterials, 2);
  EXPECT_EQ(list->m_pMaterials[1].materialID, 0x1234u);

  // A second texture animation of the hash is skipped and said so.
  GlgFile again = OneModel("animated again", GlgQuad(1));
  // The model's name is new, so the texture animation is the only thing that collides and the load
  // as a whole must still succeed.
  again.groups[0].textureAnims.push_back(GlgTextureAnim{"flicker", 0, 0, {{"global/white", 1}}});
  testing::internal::CaptureStderr();
  ASSERT_NE(Load(Write(again)), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("skipping duplicate texanim"), std::string::npos);
  // The same pointer as before shows that the first record stays in use and is not replaced.
  EXPECT_EQ(glInventory.GetTextureAnim(tzStringHash("flicker")), ta);
}

TEST_F(ModelLoadTest, AVertexAnimationTooSmallForItsModelIsRefused) {
  GlgFile file = OneModel("breathing", GlgBox(1));   // draws vertices up to 23
  GlgVertexAnim va;
  va.model = "breathing";
  va.vertices = 4;
  // Eight positions are two whole frames of four vertices, so the animation is consistent in
  // itself. It is wrong only against the model, whose indices go up to 23.
  va.positions.resize(8);
  file.groups[0].vertexAnims.push_back(va);
  testing::internal::CaptureStderr();
  // Unlike the malformed files below, this one still loads: only the animation is left out, with a
  // report.
  ASSERT_NE(Load(Write(file)), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("vertex animation"), std::string::npos);
  EXPECT_EQ(glInventory.GetVertexAnim(tzStringHash("breathing")), nullptr);
}

// ---- refusing malformed files -------------------------------------------------------------------------

TEST_F(ModelLoadTest, MalformedFilesAreRefusedWholeWithTheirNameReported) {
  // One model with a texture animation, a material list and a vertex animation, so that each case
  // below finds the chunk it spoils. The vertex animation has 24 positions to fit the box.
  GlgFile base = OneModel("victim", GlgBox(1));
  base.groups[0].textureAnims.push_back(GlgTextureAnim{"victim tex", 0, 0, {{"global/white", 1}}});
  base.groups[0].materialLists.push_back(GlgMaterialList{"victim mat", {{1, 0, 1}}});
  GlgVertexAnim va;
  va.model = "victim";
  va.vertices = 24;
  va.positions.resize(24);
  base.groups[0].vertexAnims.push_back(va);
  const Bytes good = Write(base);
  ASSERT_NE(FindChunk(good, GLG_VERTEX_ANIM), -1);

  // Makes a case that overwrites one 32-bit word in the first payload of the type. The values are
  // captured by copy because the returned function runs long after this call has ended.
  auto set32 = [](u32 type, u32 offset, u32 value) {
    return [=](Bytes& b) { tools::chunk::SetU32(b, PayloadAt(b, type) + offset, value); };
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"cut in a header", [](Bytes& b) { b.resize(b.size() - 3); }},
      {"cut in the last payload", [](Bytes& b) { b.resize(b.size() - 13); }},
      {"cut to half", [](Bytes& b) { b.resize(b.size() / 2); }},
      {"models chunk runs into the packets", [](Bytes& b) {
         const u32 at = static_cast<u32>(FindChunk(b, GLG_MODELS));
         // The word at +4 is the chunk's size. The payload is one 16-byte model record, and 20
         // bytes more make it end inside the chunk behind it.
         tools::chunk::SetU32(b, at + 4, 16 + 20);
       }},
      {"wrapper size past the file", [](Bytes& b) { tools::chunk::SetU32(b, 4, static_cast<u32>(b.size())); }},
      {"model with too many packets", set32(GLG_MODELS, 0, 2)},
      {"model packets at an odd offset", set32(GLG_MODELS, 12, 5)},
      {"packet indices past the index chunk", set32(GLG_PACKETS, GLG_PACKET_INDEX, 2)},
      {"packet indices at an odd offset", set32(GLG_PACKETS, GLG_PACKET_INDEX, 1)},
      {"packet streams past the streams chunk", set32(GLG_PACKETS, GLG_PACKET_STREAMS, 6)},
      {"packet matrix past the matrix chunk", set32(GLG_PACKETS, GLG_PACKET_MATRIX, 64)},
      {"unknown primitive", [](Bytes& b) { b[PayloadAt(b, GLG_PACKETS) + GLG_PACKET_PRIMITIVE] = 9; }},
      {"more vertices than indices", [](Bytes& b) {
         // The count's high byte comes first in the file, so setting that byte to 1 turns 36
         // (0x0024) into 292 (0x0124), more than the 36 indices there are.
         b[PayloadAt(b, GLG_PACKETS) + GLG_PACKET_NUM_VERTICES] = 1;   // 36 + 256
       }},
      {"index past the vertex data", [](Bytes& b) { tools::chunk::SetU32(b, PayloadAt(b, GLG_INDICES), 0x7FFF7FFF); }},
      {"stream past the vertex data", set32(GLG_STREAMS, 0, 0x10000)},
      {"unknown stream kind", [](Bytes& b) { b[PayloadAt(b, GLG_STREAMS) + 4] = 20; }},
      {"two streams read one byte as different words", [](Bytes& b) {
         // Stream records are 6 bytes long and start with their data offset, so +6 is the offset
         // of the second one. The positions are put in the host's order as 4-byte floats and the
         // normals are single bytes, so shared bytes could not suit both.
         tools::chunk::SetU32(b, PayloadAt(b, GLG_STREAMS) + 6, 2);   // normals inside the positions
       }},
      {"texture animation with too many textures", set32(GLG_TEXTURE_ANIM, 4, 1000)},
      {"texture animation with an unknown mode", set32(GLG_TEXTURE_ANIM, 8, 7)},
      {"vertex animation bigger than its payload", set32(GLG_VERTEX_ANIM, 4, 0x40000000)},
      {"vertex animation without frames", set32(GLG_VERTEX_ANIM, 4, 0)},
      {"material list with too many entries", set32(GLG_MATERIAL_LIST, 4, 0x20000000)},
      {"two models chunks in one group", [](Bytes& b) {
         const u32 at = static_cast<u32>(FindChunk(b, GLG_TEXTURE_ANIM));
         // Only the type word changes: the texture animation becomes a second models chunk while
         // every size in the file still adds up.
         tools::chunk::SetU32(b, at, GLG_MODELS);
       }},
      {"a group that is not a container", [](Bytes& b) { b[8] = 0x00; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from an empty inventory, a model found after the refusal can only have come from
    // this case.
    glInventory.Delete();
    glInventory.Create();
    Bytes bad = good;
    c.spoil(bad);
    // An exact-size heap block: reading past it is an AddressSanitizer error.
    Bytes exact(bad);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(exact, nullptr, "spoilt.glg"), nullptr);
    const std::string report = testing::internal::GetCapturedStderr();
    // The report must carry the file's name, since the null result alone does not say which file
    // was bad.
    EXPECT_NE(report.find("spoilt.glg"), std::string::npos) << report;
    // Refusal is all or nothing. Some cases spoil a chunk that comes after a perfectly good models
    // chunk, and even then the model may not be left registered.
    EXPECT_EQ(glInventory.GetModel(tzStringHash("victim")), nullptr);
    EXPECT_EQ(glInventory.GetTextureAnim(tzStringHash("victim tex")), nullptr);
  }
  // The unspoilt file loads, so every case above failed for its own fault.
  EXPECT_NE(Load(good), nullptr);
}

TEST_F(ModelLoadTest, ASkinBeforeTheModelsIsRefused) {
  // Built chunk by chunk to put the skin ahead of the models. A skin is registered under its
  // model's hash, so the models chunk has to come first.
  tools::chunk::ChunkWriter w;
  w.Open(0x1);
  w.Open(GLG_SKIN);
  w.Close();
  w.Leaf(GLG_MODELS, Bytes(16, 0));
  w.Close();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(w.Bytes(), nullptr, "skinfirst.glg"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("skinfirst.glg"), std::string::npos);
}

TEST_F(ModelLoadTest, AMisalignedBufferLoadsLikeAnAlignedOne) {
  const Bytes bytes = Write(OneModel("moved", GlgQuad(1)));
  std::vector<u8> shifted(bytes.size() + 1);
  // The vector's storage is aligned, so starting one byte in gives an odd address. The loader must
  // not depend on how the caller's buffer is aligned.
  std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
  EXPECT_NE(glxLoadModelFromMemory(shifted.data() + 1, static_cast<u32>(bytes.size()), "moved.glg", nullptr), nullptr);
}

// ---- display lists --------------------------------------------------------------------------------------

class DisplayListTest : public glplattest::SmallMemoryTest {};

TEST_F(DisplayListTest, AListOfThirtyBytesIsAllocatedAsThirtyTwoWithAZeroTail) {
  // Five streams, one of them matrix slots, three vertices: 3 + 3 x 9 = 30.
  glModelStream streams[5] = {{nullptr, GLStream_Position, 12}, {nullptr, GLStream_Normal, 3},
                              {nullptr, GLStream_Indices, 1}, {nullptr, GLStream_Colour, 4},
                              {nullptr, GLStream_Diffuse, 4}};
  // The second index has two different bytes, so a swapped order would show, and the third is the
  // largest a u16 can hold.
  u16 indices[3] = {7, 0x0102, 65535};
  glModelPacket packet = {};
  packet.numVertices = 3;
  packet.primType = GLP_TriStrip;
  packet.numStreams = 5;
  packet.streams = streams;
  // Before conversion, the packet's index buffer is simply the address of its u16 indices held as
  // an integer. dlMakeDisplayList reads them from there.
  packet.indexBuffer = reinterpret_cast<uintptr_t>(indices);
  EXPECT_EQ(dlListBytes(&packet), 30u);

  const uintptr_t handle = dlMakeDisplayList(&packet, true);
  ASSERT_TRUE(dlIsDisplayList(handle));
  EXPECT_EQ(dlGetSize(handle), 32u);
  // The list remembers where its indices came from and hands back that same pointer, so the
  // caller's array has to outlive the list.
  EXPECT_EQ(dlGetIndices(handle), indices);
  const u8* list = dlGetDisplayList(handle);
  EXPECT_EQ(list[0], DL_CMD_TRIANGLE_STRIP);
  for (u32 v = 0; v < 3; ++v) {
    // The slot byte leads each vertex although its stream is third in the packet. The four indices
    // of the other streams follow it, from an odd offset.
    const u8* vertex = list + 3 + 9 * v;
    EXPECT_EQ(vertex[0], DL_UNSTITCHED_SLOT);
    for (u32 r = 0; r < 4; ++r) {
      u16 index;
      std::memcpy(&index, vertex + 1 + 2 * r, 2);
      EXPECT_EQ(index, indices[v]) << v << " " << r;
    }
  }
  // The two bytes added by rounding 30 up to 32 must be zero and not whatever the memory held
  // before.
  EXPECT_EQ(list[30], 0);
  EXPECT_EQ(list[31], 0);
}

TEST_F(DisplayListTest, CommandBytesFollowThePrimitive) {
  const u8 expected[6] = {0x90, 0x98, 0xA0, 0x80, 0xA8, 0xB0};
  for (u32 p = 0; p < 6; ++p) EXPECT_EQ(dlCommandOf(p), expected[p]);
  testing::internal::CaptureStderr();
  // Six is the first number past the known primitives. It gives command 0 and a report rather than
  // a read beyond the table.
  EXPECT_EQ(dlCommandOf(6), 0);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(DisplayListTest, HandlesThatAreNotListsAnswerAsIndexBuffers) {
  u16 plain[4] = {1, 2, 3, 4};
  const uintptr_t handle = reinterpret_cast<uintptr_t>(plain);
  EXPECT_FALSE(dlIsDisplayList(0));
  EXPECT_FALSE(dlIsDisplayList(handle));
  // Anything that is not a display list is taken to be the index array itself, so callers can ask
  // for indices without knowing which of the two a packet holds.
  EXPECT_EQ(dlGetIndices(handle), plain);
  EXPECT_EQ(dlGetIndices(0), nullptr);
  EXPECT_EQ(dlGetStruct(handle), nullptr);
  EXPECT_EQ(dlGetDisplayList(handle), nullptr);
  EXPECT_EQ(dlGetSize(handle), 0u);

  // A buffer of one index holds two bytes: nothing past them is read (the
  // sanitizer build sees any read of the heap block's end).
  u16* one = static_cast<u16*>(std::malloc(sizeof(u16)));
  *one = 0xF00D;   // the magic's low half, as a little-endian host stores it
  EXPECT_FALSE(dlIsDisplayList(reinterpret_cast<uintptr_t>(one)));
  EXPECT_EQ(dlGetIndices(reinterpret_cast<uintptr_t>(one)), one);
  std::free(one);
  // Outside graphics memory no record can be, whatever the bytes say.
  alignas(32) u8 aligned[32] = {};
  const u32 magicWord = DL_MAGIC;
  std::memcpy(aligned, &magicWord, sizeof magicWord);
  EXPECT_FALSE(dlIsDisplayList(reinterpret_cast<uintptr_t>(aligned)));
  // The magic's bytes off a record's boundary, even in graphics memory, are indices.
  u8* resource = static_cast<u8*>(glplatResourceAlloc(64, GLM_IndexData));
  const u32 magic = DL_MAGIC;
  std::memcpy(resource + 2, &magic, sizeof magic);
  EXPECT_FALSE(dlIsDisplayList(reinterpret_cast<uintptr_t>(resource + 2)));
  std::memcpy(resource, &magic, sizeof magic);
  // The same magic on a record's boundary in graphics memory is accepted, which shows that the
  // refusal just above was due to the offset alone.
  EXPECT_TRUE(dlIsDisplayList(reinterpret_cast<uintptr_t>(resource)));
}

TEST_F(DisplayListTest, APacketWithoutIndicesListsItsVerticesInOrderInFrameMemory) {
  glModelStream streams[1] = {{nullptr, GLStream_Position, 12}};
  glModelPacket packet = {};
  packet.numVertices = 4;
  packet.primType = GLP_QuadList;
  packet.numStreams = 1;
  packet.streams = streams;
  // The zeroed packet has no index buffer, so the list numbers the vertices itself: 0, 1, 2, 3.
  // Passing false takes the memory from outside the resource block.
  const uintptr_t handle = dlMakeDisplayList(&packet, false);
  ASSERT_TRUE(dlIsDisplayList(handle));
  EXPECT_FALSE(InResource(dlGetDisplayList(handle)));
  EXPECT_EQ(dlGetIndices(handle), nullptr);
  const u8* list = dlGetDisplayList(handle);
  for (u16 v = 0; v < 4; ++v) {
    u16 index;
    // With a single stream a vertex is just one 2-byte index, so vertex v lies at 3 + 2 * v.
    std::memcpy(&index, list + 3 + 2 * v, 2);
    EXPECT_EQ(index, v);
  }
}

TEST_F(DisplayListTest, PerFrameListsCarryTheirHeaderAndRefuseWhatCannotBeOne) {
  // The caller states the size in bytes: 3 + 5 * 12 = 63, rounded up to 64. That leaves byte 63 as
  // the only padding, checked for zero below.
  DisplayList* list = dlMakeDisplayList(GLP_TriList, 5, 3 + 5 * 12, true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->magic, DL_MAGIC);
  EXPECT_EQ(list->size, 64u);
  EXPECT_EQ(list->indices, nullptr);
  EXPECT_EQ(list->list[0], DL_CMD_TRIANGLES);
  EXPECT_EQ(list->list[63], 0);
  testing::internal::CaptureStderr();
  // The list's vertex count is 16 bits wide, so 70000 cannot be written.
  EXPECT_EQ(dlMakeDisplayList(GLP_TriList, 70000, 100, true), nullptr);
  // Two bytes are too few even for the command and the count, which take three.
  EXPECT_EQ(dlMakeDisplayList(GLP_TriList, 1, 2, true), nullptr);
  testing::internal::GetCapturedStderr();
  // A pool that cannot hold the list answers null when allowed to fail.
  EXPECT_EQ(dlMakeDisplayList(GLP_TriList, 1, glplattest::kPool * 2, true), nullptr);
}

TEST_F(DisplayListTest, StitchingRefusesAPacketWithoutSlotsOrWithTooManySlots) {
  glModelStream streams[1] = {{nullptr, GLStream_Position, 12}};
  glModelPacket packet = {};
  packet.numVertices = 2;
  packet.numStreams = 1;
  packet.streams = streams;
  const u8 slots[3] = {0, 1, 2};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(dlStitchMatrixSlots(&packet, slots, 2));   // no display list
  packet.indexBuffer = dlMakeDisplayList(&packet, true);
  EXPECT_FALSE(dlStitchMatrixSlots(&packet, slots, 2));   // no slot bytes
  glModelStream skinned[2] = {{nullptr, GLStream_Position, 12}, {nullptr, GLStream_Indices, 1}};
  packet.streams = skinned;
  packet.numStreams = 2;
  // The list must be made again after the slot stream is added: the earlier one was laid out for
  // positions only and has no bytes to stitch.
  packet.indexBuffer = dlMakeDisplayList(&packet, true);
  EXPECT_FALSE(dlStitchMatrixSlots(&packet, slots, 3));   // more slots than vertices
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  // The refused call with three slots must not have written anything. Had it stitched the first
  // two vertices, this correct call would be refused as a second stitch.
  EXPECT_TRUE(dlStitchMatrixSlots(&packet, slots, 2));
}

}  // namespace

// ---- the default disc -------------------------------------------------------------------------------------

namespace {

// A file that cannot be opened gives an empty result, which the caller takes as a disc that has
// not been built.
Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  // The character is kept as an int so that a 0xFF byte in the file is not mistaken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<u8>(c));
  std::fclose(f);
  return bytes;
}

TEST_F(ModelLoadTest, TheDefaultDiscsModelFilesLoadWithTheirModels) {
  struct Case {
    const char* file;
    std::vector<const char*> models;
  };
  const Case cases[] = {
      {"art/debug/debug.glg", {"debug/sphere", "debug/box", "debug/quad", "debug/axes"}},
      {"art/effects/meshes.glg", {"effects/quad", "effects/box", "effects/shard", "effects/sphere"}},
  };
  for (const Case& c : cases) {
    const Bytes bytes = ReadFile(std::string(MD_DISC_DIR) + "/" + c.file);
    // GTEST_SKIP leaves the whole test, so one missing file also skips the files after it and the
    // axis checks below.
    if (bytes.empty()) GTEST_SKIP() << MD_DISC_DIR << "/" << c.file << " is not built yet (build the disc target)";
    unsigned long count = 0;
    ASSERT_NE(Load(bytes, &count, c.file), nullptr) << c.file;
    EXPECT_EQ(count, c.models.size()) << c.file;
    for (const char* name : c.models) EXPECT_NE(glInventory.GetModel(tzStringHash(name)), nullptr) << name;
  }
  // The axis marker's boxes sit a unit along each axis through their own matrices.
  const glModel* axes = glInventory.GetModel(tzStringHash("debug/axes"));
  ASSERT_NE(axes, nullptr);
  // Packet 0 is the marker's centre and keeps the identity; packets 1 to 3 are the boxes along the
  // axes.
  ASSERT_EQ(axes->numPackets, 4u);
  EXPECT_EQ(axes->packets[0].state.matrix, GL_MATRIX_IDENTITY);
  for (u32 p = 1; p < 4; ++p) {
    tzMatrix4 m;
    m.SetIdentity();
    glGetMatrix(axes->packets[p].state.matrix, m);
    const float translation[3] = {m.m41, m.m42, m.m43};
    // Packet p is moved along axis p - 1 only: packet 1 to (1, 0, 0), packet 2 to (0, 1, 0) and
    // packet 3 to (0, 0, 1).
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(translation[k], k + 1 == p ? 1.0f : 0.0f) << "packet " << p;
  }
}

}  // namespace

// ---- from the disc ------------------------------------------------------------------------------------------

namespace {

class ModelDiscTest : public ModelLoadTest {
protected:
  void SetUp() override {
    // Memory, state and inventory come first, then the file system is initialised, and only after
    // that are its root and the DVD reader chosen. A failed ASSERT here keeps gtest from running
    // the test body.
    ModelLoadTest::SetUp();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  // As a member, the folder is made anew for each test and lasts until the fixture is destroyed,
  // after TearDown.
  ScratchFolder m_Disc;
};

TEST_F(ModelDiscTest, LoadModelReadsArtPlusTheNameAndAMissingFileGivesNull) {
  const Bytes bytes = Write(OneModel("disc/box", GlgBox(1)));
  // The file is stored below art/ while the load below names it without that folder, so the loader
  // has to add it.
  m_Disc.Write("art/disc/box.glg", std::string(bytes.begin(), bytes.end()));
  unsigned long count = 0;
  glModel* model = glplatLoadModel("disc/box.glg", &count);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(glInventory.GetModel(tzStringHash("disc/box")), model);
  testing::internal::CaptureStderr();
  // A missing file is reported as well as answered with null; the capture only keeps the report
  // out of the test output.
  EXPECT_EQ(glplatLoadModel("disc/none.glg", &count), nullptr);
  testing::internal::GetCapturedStderr();
  m_Disc.Write("art/disc/empty.glg", "");
  // A file that exists but holds no bytes has no chunk to load and ends in null like the missing
  // one.
  EXPECT_EQ(glplatLoadModel("disc/empty.glg", &count), nullptr);
}

}  // namespace
