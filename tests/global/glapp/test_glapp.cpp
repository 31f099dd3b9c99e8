// The packet attach policy: which passes a packet becomes, on which layers
// and in which views; the packets it leaves whole; the movie's packet; the
// application's user-data blocks; the views' names.
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/glapp/glapp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/render/renderunit.h"
#include "tests/support/gl_test_memory.h"

namespace {

// What a view holds: each packet with its layer, in drawing order.
struct Attached {
  // The layer the packet was found on, which can differ from the one asked for: a packet attached
  // at layer 9 is found at 6.
  u32 layer;
  const glModelPacket* packet;
};

// Walks the layers from 0 upwards and each layer's tree in its own order. A lower layer therefore
// always comes first in the result, but two packets on one layer come in the tree's order, so
// tests tell passes apart by index only where their layers differ.
std::vector<Attached> In(eGLView view) {
  std::vector<Attached> out;
  const GLRenderList* list = gl_ViewGetRenderList(view);
  for (u32 l = 0; l < GL_RENDER_LIST_LAYERS; ++l) {
    const GLTexturePacketTree* tree = list->texPacketTree[l];
    tzAVLTreeIterator<const glModelPacket*, u32> it(tree->GetRoot(), tree->GetHeight());
    for (; !it.Done(); it.Next()) out.push_back({l, it.Key()});
  }
  return out;
}

// Gives the raw field value, which is why the expectations cast the blend enumerators to u32.
u32 Blend(const glModelPacket* p) { return glGetRasterState(p->state.raster, GLS_AlphaBlend); }

// Reads the type word at the very start of a user-data block; the copy makes no demand on the
// block's alignment.
u32 BlockType(const void* block) {
  u32 type = 0;
  std::memcpy(&type, block, sizeof type);
  return type;
}

// Vertex data the streams point at: only the addresses are compared.
u8 s_Positions[64], s_Diffuse[64], s_Shadow[64], s_Normals[64];

// A packet of the model loader's kind: position, normal, diffuse and (with a
// shadow stage) shadow coordinates; its own texture in every slot; depth test
// and writes on; lit (a light block) and, with a gloss stage, specular.
class TestPacket {
public:
  // The order of the streams is fixed: position 0, normal 1, diffuse 2 and, only with bit 0x04,
  // shadow 3. Untouched and the shadow and movie tests index by it, so a new stream must go at the
  // end.
  explicit TestPacket(u8 texconfig, eGLBlend blend = GLB_None) {
    m_Streams.push_back({s_Positions, GLStream_Position, 12});
    m_Streams.push_back({s_Normals, GLStream_Normal, 3});
    m_Streams.push_back({s_Diffuse, GLStream_Diffuse, 4});
    if ((texconfig & 0x04) != 0) m_Streams.push_back({s_Shadow, GLStream_Shadow, 4});
    // Clears the padding along with the fields, so that the byte comparison in Untouched never
    // sees indeterminate bytes.
    std::memset(&m_Packet, 0, sizeof m_Packet);
    // Any non-zero buffer will do here; zero means a packet drawn without indices, which the
    // co-planar test sets on purpose.
    m_Packet.indexBuffer = 1;
    m_Packet.numVertices = 3;
    m_Packet.numStreams = static_cast<u8>(m_Streams.size());
    // Taken after the last push_back, since growing the vector may move its storage. The packet
    // points into this object's own vector and table, so a copied TestPacket would still refer to
    // the first one.
    m_Packet.streams = m_Streams.data();
    m_Packet.state.program = glGetProgram("3d pointlit");
    // Each slot gets its own number, so a test can tell where a pass took its texture from: 0x102
    // can only come from slot 2 and 0x104 only from slot 4.
    for (int slot = 0; slot < GLTT_Num; ++slot) m_Packet.state.texture[slot] = 0x100u + slot;
    m_Packet.state.texconfig = texconfig;
    u32 raster = defaultRasterState;
    glSetRasterState(raster, GLS_DepthTest, 1);
    glSetRasterState(raster, GLS_DepthWrite, 1);
    glSetRasterState(raster, GLS_DepthFunc, GLD_Standard);
    glSetRasterState(raster, GLS_AlphaBlend, blend);
    m_Packet.state.raster = raster;
    m_Packet.userData = m_Table;
    // Every test packet is lit, so a pass without a light block must have had it taken away by the
    // policy.
    Attach(GLUD_Light);
    if ((texconfig & 0x10) != 0) Attach(GLUD_Specular);
    // The snapshot comes last, once every field and block is in place; anything changed after
    // construction needs Keep before Untouched can hold.
    std::memcpy(&m_Original, &m_Packet, sizeof m_Packet);
    std::memcpy(m_OriginalTable, m_Table, sizeof m_Table);
  }
  // Replaces the entry in the live table only, not in the snapshot, so a test that later asks
  // Untouched calls Keep in between.
  void Attach(eGLUserData type) { m_Table[type] = glUserAlloc(type, 4, /*resource=*/true); }
  void Detach(eGLUserData type) { m_Table[type] = nullptr; }
  // Takes the user data and the state as they are now as the packet's own.
  void Keep() {
    // Copies the packet's bytes and the table's pointers. The stream array and the contents of the
    // blocks are not part of the snapshot.
    std::memcpy(&m_Original, &m_Packet, sizeof m_Packet);
    std::memcpy(m_OriginalTable, m_Table, sizeof m_Table);
  }
  // The policy never changes the packet it was given.
  bool Untouched() const {
    // The packet's bytes hold only the addresses of its streams and user data, so the table is
    // compared separately. The diffuse stream is checked by itself because it is the entry the
    // shadow pass redirects, and a write through the shared array would leave the packet's own
    // bytes equal.
    return std::memcmp(&m_Original, &m_Packet, sizeof m_Packet) == 0 &&
           std::memcmp(m_OriginalTable, m_Table, sizeof m_Table) == 0 && m_Streams[2].address == s_Diffuse &&
           m_Streams[2].id == GLStream_Diffuse;
  }
  // Gives the live packet: tests change its fields through this pointer, and the views hold this
  // same address when no copy is made.
  glModelPacket* get() { return &m_Packet; }
  void* Block(eGLUserData type) const { return m_Table[type]; }

private:
  glModelPacket m_Packet;
  glModelPacket m_Original;
  // Owns the array that the packet's streams pointer refers to.
  std::vector<glModelStream> m_Streams;
  // The live user-data table, indexed by type; a null entry means the packet has no block of that
  // type. It is cleared before the constructor's body attaches the first blocks.
  void* m_Table[GLUD_Num] = {};
  void* m_OriginalTable[GLUD_Num] = {};
};

// Start-up runs once for the whole suite, while the views and the darkening switch are put back
// around each test, because both are process-wide and would carry over into the next one.
class AttachPolicyTest : public GLMemoryTest {
protected:
  // Hides the base class's function of the same name, so the base's has to be called here, and
  // first.
  static void SetUpTestSuite() {
    GLMemoryTest::SetUpTestSuite();
    gl_StateStartup();
    gl_MatrixStartup();
    // A repeated run in one process sets the suite up again; the flag keeps the views from being
    // started a second time, while the other start-ups do run again.
    static bool viewsMade = false;
    if (!viewsMade) gl_ViewStartup();
    viewsMade = true;
    glAppStartup();
  }
  void SetUp() override {
    gl_ViewReset();
    WorldDarkening::Instance()->mActive = false;
  }
  void TearDown() override {
    gl_ViewReset();
    // The darkening test leaves the switch as its last case set it, so it is cleared here for
    // tests outside this fixture too.
    WorldDarkening::Instance()->mActive = false;
  }
};

// ---- the views and layers ---------------------------------------------------------------------

TEST_F(AttachPolicyTest, APlainPacketGoesAsItIsAndNoLayerPassesSix) {
  TestPacket plain(0x03);
  // Layers 0 and 4 are kept, 6 is the highest that is kept, and 9 is brought down to 6.
  for (u32 layer : {0u, 4u, 6u, 9u}) {
    gl_ViewReset();
    glplatAttachPacket(GLV_WorldShadowed, layer, plain.get());
    const std::vector<Attached> drawn = In(GLV_WorldShadowed);
    ASSERT_EQ(drawn.size(), 1u) << layer;
    EXPECT_EQ(drawn[0].packet, plain.get()) << "no copy for a packet that needs none";
    EXPECT_EQ(drawn[0].layer, layer < 6 ? layer : 6u);
  }
  // A split packet at the top layer: every pass stays there.
  TestPacket glossy(0x33);
  // The gloss pass normally goes one layer above its base, which would be 7 here; it is held at 6
  // beside the base.
  gl_ViewReset();
  glplatAttachPacket(GLV_WorldShadowed, 6, glossy.get());
  const std::vector<Attached> drawn = In(GLV_WorldShadowed);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].layer, 6u);
  EXPECT_EQ(drawn[1].layer, 6u);
}

TEST_F(AttachPolicyTest, ParticlesAndTheFrontEndAreNeverSplit) {
  for (eGLView view : {GLV_Particles, GLV_ElectricFence, GLV_FrontEnd, GLV_Transitions, GLV_Debug}) {
    // Each of these words splits in a world view: 0x33 and 0x17 into a gloss pass, 0x07 into a
    // shadow pass. The blending and the two blocks below would give further reasons to move or
    // copy the packet.
    for (u8 config : {u8{0x33}, u8{0x07}, u8{0x17}}) {
      gl_ViewReset();
      TestPacket packet(config, GLB_Standard);
      packet.Attach(GLUD_EnvDiffuse);
      packet.Attach(GLUD_Translucent);
      packet.Keep();
      glplatAttachPacket(view, 8, packet.get());
      const std::vector<Attached> drawn = In(view);
      ASSERT_EQ(drawn.size(), 1u) << view;
      EXPECT_EQ(drawn[0].packet, packet.get()) << view;
      EXPECT_EQ(drawn[0].layer, 6u) << view;
      EXPECT_TRUE(packet.Untouched());
    }
  }
}

// ---- gloss ------------------------------------------------------------------------------------------

TEST_F(AttachPolicyTest, GlossOverABumpMapIsABasePassAndAGlossPassALayerLater) {
  // 0x33 is 0x23 plus the gloss bit 0x10, so the base pass is expected to be exactly the word
  // without that bit.
  TestPacket packet(0x33);
  glplatAttachPacket(GLV_WorldShadowed, 2, packet.get());
  EXPECT_TRUE(packet.Untouched());
  const std::vector<Attached> drawn = In(GLV_WorldShadowed);
  ASSERT_EQ(drawn.size(), 2u);
  const glModelPacket* base = drawn[0].packet;
  const glModelPacket* gloss = drawn[1].packet;
  EXPECT_EQ(drawn[0].layer, 2u);
  EXPECT_EQ(drawn[1].layer, 3u);
  // The base pass: everything but the gloss, lit.
  EXPECT_EQ(base->state.texconfig, 0x23);
  EXPECT_FALSE(glUserHasType(GLUD_Specular, base));
  EXPECT_TRUE(glUserHasType(GLUD_Light, base));
  EXPECT_EQ(base->state.texture[GLTT_Diffuse], 0x100u);
  EXPECT_EQ(Blend(base), static_cast<u32>(GLB_None));
  // The gloss pass: gloss over black, added, unlit.
  EXPECT_EQ(gloss->state.texconfig, GLAPP_GLOSS_PASS_STAGES);
  // Black adds nothing under additive blending, so the base pass's diffuse colour is not counted
  // twice.
  EXPECT_EQ(gloss->state.texture[GLTT_Diffuse], BlackTexture);
  EXPECT_EQ(gloss->state.texture[GLTT_Gloss], 0x104u);
  EXPECT_EQ(Blend(gloss), static_cast<u32>(GLB_Additive));
  EXPECT_FALSE(glUserHasType(GLUD_Light, gloss));
  EXPECT_TRUE(glUserHasType(GLUD_Specular, gloss));
}

TEST_F(AttachPolicyTest, GlossOverAShadowMapLeavesTheShadowStageToTheBasePass) {
  struct Case {
    u8 config;
    u8 base;
  };
  // Only 0x10 is taken off: 0x17 leaves 0x07 and 0x37 leaves 0x27. Those words would split into a
  // shadow pass if attached by themselves, but a base pass is not split again, so two packets are
  // expected and not three.
  for (const Case& c : {Case{0x17, 0x07}, Case{0x37, 0x27}}) {
    gl_ViewReset();
    TestPacket packet(c.config);
    glplatAttachPacket(GLV_Shadowed, 1, packet.get());
    EXPECT_TRUE(packet.Untouched());
    const std::vector<Attached> drawn = In(GLV_Shadowed);
    ASSERT_EQ(drawn.size(), 2u) << "no shadow pass: the gloss pass is 0x11";
    EXPECT_EQ(drawn[0].layer, 1u);
    EXPECT_EQ(drawn[0].packet->state.texconfig, c.base);
    EXPECT_FALSE(glUserHasType(GLUD_Specular, drawn[0].packet));
    EXPECT_EQ(drawn[1].layer, 2u);
    EXPECT_EQ(drawn[1].packet->state.texconfig, GLAPP_GLOSS_PASS_STAGES);
    EXPECT_EQ(Blend(drawn[1].packet), static_cast<u32>(GLB_Additive));
  }
}

TEST_F(AttachPolicyTest, OnlyTheWholeTexConfigWordsSplit) {
  // Gloss without a bump or a shadow map, a bump alone: drawn as they are.
  for (u8 config : {u8{0x11}, u8{0x13}, u8{0x31}, u8{0x23}, u8{0x05}, u8{0x73}}) {
    gl_ViewReset();
    TestPacket packet(config);
    glplatAttachPacket(GLV_WorldShadowed, 0, packet.get());
    const std::vector<Attached> drawn = In(GLV_WorldShadowed);
    // The cast prints the word as a number; a u8 would be streamed as a character.
    ASSERT_EQ(drawn.size(), 1u) << int(config);
    EXPECT_EQ(drawn[0].packet, packet.get()) << int(config);
  }
}

// ---- baked shadow maps ---------------------------------------------------------------------------------

TEST_F(AttachPolicyTest, AShadowMapIsABasePassAndAShadowPassAfterIt) {
  struct Case {
    u8 config;
    u8 base;
  };
  // Here the shadow bit 0x04 goes: 0x07 leaves 0x03 and 0x27 leaves 0x23.
  for (const Case& c : {Case{0x07, 0x03}, Case{0x27, 0x23}}) {
    gl_ViewReset();
    TestPacket packet(c.config);
    glplatAttachPacket(GLV_WorldShadowed, 1, packet.get());
    EXPECT_TRUE(packet.Untouched());
    const std::vector<Attached> drawn = In(GLV_WorldShadowed);
    ASSERT_EQ(drawn.size(), 2u);
    const glModelPacket* base = drawn[0].packet;
    const glModelPacket* shadow = drawn[1].packet;
    // Unlike a gloss split, which leaves its base on the layer asked for, a shadow split moves the
    // base up by one: attached at 1, the base is on 2 and the shadow pass on 3.
    EXPECT_EQ(drawn[0].layer, 2u);
    EXPECT_EQ(base->state.texconfig, c.base);
    EXPECT_TRUE(glUserHasType(GLUD_Light, base));
    EXPECT_EQ(drawn[1].layer, 3u) << "the shadow pass draws after the base pass";
    EXPECT_EQ(shadow->state.texconfig, GLAPP_SHADOW_PASS_STAGES);
    EXPECT_EQ(shadow->state.texture[GLTT_Diffuse], 0x102u) << "the shadow map as its diffuse texture";
    EXPECT_EQ(Blend(shadow), static_cast<u32>(GLB_Luminance));
    EXPECT_EQ(glGetRasterState(shadow->state.raster, GLS_DepthWrite), 0u);
    // The depth test stays on although writing is off, so the shadow pass is still hidden by
    // whatever lies in front of it.
    EXPECT_EQ(glGetRasterState(shadow->state.raster, GLS_DepthTest), 1u);
    EXPECT_FALSE(glUserHasType(GLUD_Light, shadow));
    EXPECT_EQ(shadow->state.program, UnlitProgram);
    ASSERT_TRUE(glUserHasType(GLUD_ConstantColour, shadow));
    const u8* white = static_cast<const u8*>(glUserGetData(shadow->userData[GLUD_ConstantColour]));
    EXPECT_EQ(std::vector<u8>(white, white + 4), (std::vector<u8>{255, 255, 255, 255}));
    EXPECT_EQ(shadow->userData[GLUD_NoFog], glAppGetNoFogUserData());
    // The diffuse coordinates are the shadow map's, in a copy of the streams.
    ASSERT_EQ(shadow->numStreams, 4);
    // Both passes start from one stream array. Redirecting the diffuse entry in place would make
    // the base pass read its diffuse texture with the shadow map's coordinates.
    EXPECT_NE(shadow->streams, packet.get()->streams);
    EXPECT_EQ(shadow->streams[2].id, GLStream_Diffuse);
    EXPECT_EQ(shadow->streams[2].address, s_Shadow);
    EXPECT_EQ(shadow->streams[0].address, s_Positions);
    EXPECT_EQ(base->streams, packet.get()->streams) << "the base pass keeps the packet's streams";
  }
}

TEST_F(AttachPolicyTest, AShadowPassKeepsANoFogBlockItAlreadyHas) {
  TestPacket packet(0x07);
  void* own = glUserAlloc(GLUD_NoFog, 0, /*resource=*/true);
  // Goes straight into the table the packet points at, so the snapshot has to be renewed before
  // Untouched is asked.
  packet.get()->userData[GLUD_NoFog] = own;
  packet.Keep();
  glplatAttachPacket(GLV_WorldShadowed, 0, packet.get());
  const std::vector<Attached> drawn = In(GLV_WorldShadowed);
  ASSERT_EQ(drawn.size(), 2u);
  // The packet's own block must survive; the shared one is put in only where the entry is empty.
  EXPECT_EQ(drawn[1].packet->userData[GLUD_NoFog], own);
  EXPECT_TRUE(packet.Untouched());
}

// ---- translucency -------------------------------------------------------------------------------------

TEST_F(AttachPolicyTest, TranslucentWorldPacketsDrawWithTheCharactersOrUnderTheDarkening) {
  // One attachment at layer 1: the view asked for, the state of the darkening, and the view and
  // layer where the packet must turn up.
  struct Case {
    eGLView view;
    bool darkened;
    eGLView to;
    u32 layer;
  };
  // From layer 1, the three world views send the packet two layers up into the characters' view,
  // to 3, or, under the darkening, one layer up into the unshadowed view, to 2. The characters'
  // view moves it one layer up either way, and the skybox and warble views leave it at 1.
  const Case cases[] = {
      {GLV_Shadowed, false, GLV_Characters, 3},     {GLV_WorldShadowed, false, GLV_Characters, 3},
      {GLV_Unshadowed, false, GLV_Characters, 3},   {GLV_Shadowed, true, GLV_Unshadowed, 2},
      {GLV_WorldShadowed, true, GLV_Unshadowed, 2}, {GLV_Unshadowed, true, GLV_Unshadowed, 2},
      {GLV_Characters, false, GLV_Characters, 2},   {GLV_Characters, true, GLV_Characters, 2},
      {GLV_Skybox, false, GLV_Skybox, 1},           {GLV_Warble, true, GLV_Warble, 1},
  };
  for (const Case& c : cases) {
    for (bool fromUserData : {false, true}) {
      gl_ViewReset();
      WorldDarkening::Instance()->mActive = c.darkened;
      // Translucent by its own blending, or by the translucency block.
      TestPacket packet(0x03, fromUserData ? GLB_None : GLB_Standard);
      if (fromUserData) packet.Attach(GLUD_Translucent);
      packet.Keep();
      glplatAttachPacket(c.view, 1, packet.get());
      EXPECT_TRUE(packet.Untouched());
      const std::vector<Attached> drawn = In(c.to);
      ASSERT_EQ(drawn.size(), 1u) << c.view << " " << c.darkened << " " << fromUserData;
      EXPECT_EQ(drawn[0].layer, c.layer) << c.view << " " << c.darkened;
      // A packet that is translucent only by its block starts with no blending, so standard
      // blending here, together with Untouched above, means a changed copy was drawn.
      EXPECT_EQ(Blend(drawn[0].packet), static_cast<u32>(GLB_Standard)) << c.view << " " << fromUserData;
      if (c.to != c.view) {
        // A packet that changes views must move and not be drawn in both; the check makes no sense
        // where the two views are the same.
        EXPECT_TRUE(In(c.view).empty());
      }
    }
  }
  // Opaque world packets stay.
  gl_ViewReset();
  TestPacket opaque(0x03);
  glplatAttachPacket(GLV_Shadowed, 1, opaque.get());
  EXPECT_EQ(In(GLV_Shadowed).size(), 1u);
  EXPECT_TRUE(In(GLV_Characters).empty());
}

TEST_F(AttachPolicyTest, AGlossyTranslucentPacketLeavesItsBasePassWhereItWas) {
  TestPacket packet(0x33, GLB_Standard);
  glplatAttachPacket(GLV_WorldShadowed, 0, packet.get());
  const std::vector<Attached> world = In(GLV_WorldShadowed);
  const std::vector<Attached> characters = In(GLV_Characters);
  ASSERT_EQ(world.size(), 1u);
  EXPECT_EQ(world[0].layer, 0u);
  EXPECT_EQ(world[0].packet->state.texconfig, 0x23);
  ASSERT_EQ(characters.size(), 1u);
  // The steps add up: layer 0, one up for the gloss pass and two more for the move into the
  // characters' view give 3. The base pass takes neither step.
  EXPECT_EQ(characters[0].layer, 3u);
  EXPECT_EQ(characters[0].packet->state.texconfig, GLAPP_GLOSS_PASS_STAGES);
}

// ---- co-planar decals and environment lighting -----------------------------------------------------------

TEST_F(AttachPolicyTest, CoPlanarDecalsDrawJustInFrontALayerLater) {
  TestPacket decal(0x01);
  // Depth test and writes start off, so finding them on below shows that the policy turned them
  // on.
  glSetRasterState(decal.get()->state.raster, GLS_DepthTest, 0);
  glSetRasterState(decal.get()->state.raster, GLS_DepthWrite, 0);
  decal.Keep();
  glplatAttachPacket(GLV_CoPlanar, 2, decal.get());
  EXPECT_TRUE(decal.Untouched());
  std::vector<Attached> drawn = In(GLV_CoPlanar);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].layer, 3u);
  const glModelPacket* p = drawn[0].packet;
  EXPECT_EQ(p->userData[GLUD_CoPlanar], glAppGetCoPlanarUserData());
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthFunc), static_cast<u32>(GLD_Less));
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthTest), 1u);
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 1u);

  // Already co-planar, or drawn without an index buffer: as it is.
  gl_ViewReset();
  TestPacket marked(0x01);
  marked.Attach(GLUD_CoPlanar);
  glplatAttachPacket(GLV_CoPlanar, 2, marked.get());
  TestPacket unindexed(0x01);
  unindexed.get()->indexBuffer = 0;
  glplatAttachPacket(GLV_CoPlanar, 2, unindexed.get());
  drawn = In(GLV_CoPlanar);
  // Both packets share layer 2, so only their layers are checked and not which of them comes
  // first.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].layer, 2u);
  EXPECT_EQ(drawn[1].layer, 2u);
  // Only in the co-planar view.
  gl_ViewReset();
  TestPacket elsewhere(0x01);
  glplatAttachPacket(GLV_WorldShadowed, 2, elsewhere.get());
  EXPECT_EQ(In(GLV_WorldShadowed)[0].packet, elsewhere.get());
}

TEST_F(AttachPolicyTest, EnvironmentLightingIsAddedALayerAfterThePacketWithoutIt) {
  // 0x19 is 0x01 with 0x08 and 0x10 added; the first pass must come back as plain 0x01.
  TestPacket packet(0x19);
  packet.Attach(GLUD_EnvDiffuse);
  packet.Keep();
  glplatAttachPacket(GLV_WorldShadowed, 1, packet.get());
  EXPECT_TRUE(packet.Untouched());
  const std::vector<Attached> drawn = In(GLV_WorldShadowed);
  ASSERT_EQ(drawn.size(), 2u);
  const glModelPacket* first = drawn[0].packet;
  const glModelPacket* second = drawn[1].packet;
  EXPECT_EQ(drawn[0].layer, 1u);
  EXPECT_EQ(first->state.texconfig, 0x01) << "without gloss and self-illumination";
  EXPECT_FALSE(glUserHasType(GLUD_EnvDiffuse, first));
  EXPECT_EQ(first->userData[GLUD_NoRasterizedAlpha], glapp_NoRasterizedAlphaUserData);
  EXPECT_TRUE(glUserHasType(GLUD_Light, first));
  EXPECT_EQ(drawn[1].layer, 2u);
  // With black as its diffuse texture and no light block, the second pass brings in the
  // environment lighting without repeating what the first pass drew.
  EXPECT_EQ(second->state.texture[GLTT_Diffuse], BlackTexture);
  EXPECT_EQ(Blend(second), static_cast<u32>(GLB_ScaledAdditive));
  EXPECT_FALSE(glUserHasType(GLUD_Light, second));
  EXPECT_EQ(second->userData[GLUD_NoFog], glAppGetNoFogUserData());
  EXPECT_TRUE(glUserHasType(GLUD_EnvDiffuse, second));
}

// ---- the movie -----------------------------------------------------------------------------------------

TEST_F(AttachPolicyTest, AMoviePacketBecomesItsThreePlanes) {
  TestPacket movie(0x01, GLB_Standard);
  // The texture in the diffuse slot is what marks a movie packet; the ordinary packet at the end
  // of the test differs in it and comes back unchanged.
  movie.get()->state.texture[GLTT_Diffuse] = MovieTexture_Y;
  // Blending and the alpha test are both on at the start, so that the test can see them switched
  // off.
  glSetRasterState(movie.get()->state.raster, GLS_AlphaTest, GLA_Greater);
  movie.Keep();
  // Asks for the modified packet directly, without attaching it: the result is either a new packet
  // or the very pointer passed in.
  const glModelPacket* p = glplatModifyPacket(GLV_UnsortedOrtho, movie.get());
  EXPECT_TRUE(movie.Untouched());
  ASSERT_NE(p, movie.get());
  EXPECT_EQ(p->state.program, glGetProgram("2d movie"));
  EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("movie"));
  EXPECT_EQ(p->state.texture[GLTT_Detail], glGetTexture("movie_u"));
  EXPECT_EQ(p->state.texture[GLTT_Shadow], glGetTexture("movie_v"));
  EXPECT_EQ(p->state.texconfig, GLAPP_MOVIE_STAGES);
  EXPECT_EQ(Blend(p), static_cast<u32>(GLB_None));
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTest), static_cast<u32>(GLA_None));
  for (eGLTextureState wrap : {GLTS_DiffuseWrap, GLTS_DetailWrap, GLTS_ShadowWrap})
    EXPECT_EQ(glGetTextureState(p->state.texturestate, wrap), static_cast<u32>(GLTM_ClampClamp));
  for (eGLTextureState filter : {GLTS_DiffuseFilter, GLTS_DetailFilter, GLTS_ShadowFilter})
    EXPECT_EQ(glGetTextureState(p->state.texturestate, filter), static_cast<u32>(GLTF_Linear));
  // The packet has no shadow bit and so starts with three streams; the fourth is the detail stream
  // added for the colour planes.
  ASSERT_EQ(p->numStreams, 4);
  EXPECT_EQ(p->streams[2].address, s_Diffuse);
  EXPECT_EQ(p->streams[3].id, GLStream_Detail) << "the colour planes read the picture's coordinates";
  EXPECT_EQ(p->streams[3].address, s_Diffuse);
  EXPECT_EQ(p->streams[3].stride, 4);

  TestPacket other(0x01);
  EXPECT_EQ(glplatModifyPacket(GLV_UnsortedOrtho, other.get()), other.get());
}

// ---- start-up and names -------------------------------------------------------------------------------------

TEST_F(AttachPolicyTest, TheStartUpsBlocksAreTypedAndLastTheRun) {
  struct Block {
    void* block;
    eGLUserData type;
  };
  const Block blocks[] = {
      {glAppGetCoPlanarUserData(), GLUD_CoPlanar},
      {glAppGetNoFogUserData(), GLUD_NoFog},
      {glapp_NoRasterizedAlphaUserData, GLUD_NoRasterizedAlpha},
#if TZ_RELEASE
      {glAppGetOnePassFresnelUserData(), GLUD_OnePassFresnel},
#endif
  };
  for (const Block& b : blocks) {
    ASSERT_NE(b.block, nullptr) << b.type;
    EXPECT_EQ(BlockType(b.block), static_cast<u32>(b.type));
    // Passes keep pointers to these shared blocks frame after frame, so the blocks must not lie in
    // memory that a frame gives back.
    EXPECT_TRUE(InResource(b.block)) << "permanent, not frame memory";
  }
}

// Needs none of the fixture's start-up, so it is a plain test.
TEST(ViewNames, EveryViewHasItsNameAndOthersAreBad) {
  // 32 is the last view with a name and 33 the first number past it. The numbers are plain ints so
  // that values outside the enumeration, such as -1, can be tried.
  const std::pair<int, const char*> cases[] = {
      {0, "ShadowTexture"}, {6, "WorldShadowed"},   {7, "Unshadowed"},  {11, "Characters"},
      {15, "UnsortedPerspective"}, {18, "Particles"}, {25, "FrontEnd"}, {29, "Anark3DBG"},
      {30, "Anark"},        {31, "Anark3DFG"},      {32, "Debug"},      {33, "[bad view]"},
      {-1, "[bad view]"},   {1000, "[bad view]"},
  };
  for (const auto& [view, name] : cases) EXPECT_STREQ(gld_ViewName(view), name) << view;
}

}  // namespace
