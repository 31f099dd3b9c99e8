// GL models and packets: user data, copies and packet modifiers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/global/src/gl/glmodel.h"
#include "tests/support/gl_test_memory.h"

namespace {

// Covers three layers that build on each other: user-data blocks attached to packets, copies of
// models and packets, and the global list of modifiers that gl_Modify applies to a packet. The
// recurring question is what a copy shares with its source, so the tests compare the addresses of
// streams, tables and blocks as well as their contents. They also check whether each result came
// from frame or resource memory, which the bool arguments choose. MakePacket supplies the starting
// packets, and the texture constants are merely distinct values to recognise afterwards.
constexpr u32 kTexA = 0xA0A0A0A0u;
constexpr u32 kTexB = 0xB0B0B0B0u;
constexpr u32 kTexW = 0x77777777u;

// A packet with a recognisable state, no user data.
glModelPacket MakePacket(glModelStream* streams, u8 numStreams, u32 diffuse, u8 texconfig) {
  glModelPacket p = {};
  p.numVertices = 3;
  p.primType = GLP_TriList;
  p.numStreams = numStreams;
  p.streams = streams;
  p.state.program = GL_HANDLE_NONE;
  // The `{}` above leaves zeros, so empty handles are set to GL_HANDLE_NONE explicitly. The
  // modifier tests rely on it: a program mapping without `was` applies only while the program has
  // this value.
  for (u32& t : p.state.texture) t = GL_HANDLE_NONE;
  p.state.texture[GLTT_Diffuse] = diffuse;
  p.state.texconfig = texconfig;
  p.materialset = 0x1234u;
  return p;
}

// ---- user data -------------------------------------------------------------------------------

class GLUserDataTest : public GLMemoryTest {};

TEST_F(GLUserDataTest, BlocksCarryTheirTypeInFrontOfThePayload) {
  void* frame = glUserAlloc(GLUD_Light, sizeof(GLLightUserData), false);
  void* resource = glUserAlloc(GLUD_Scissor, sizeof(GLScissorUserData), true);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(resource, nullptr);
  EXPECT_TRUE(InFrameHeaders(frame));
  EXPECT_TRUE(InResource(resource));
  // glUserAlloc returns the start of the block, not the payload. The first four bytes are the type
  // and the payload starts at offset 4, which is what glUserGetData adds.
  u32 type;
  std::memcpy(&type, frame, 4);
  EXPECT_EQ(type, u32{GLUD_Light});
  std::memcpy(&type, resource, 4);
  EXPECT_EQ(type, u32{GLUD_Scissor});
  EXPECT_EQ(glUserGetData(frame), static_cast<u8*>(frame) + 4);
}

TEST_F(GLUserDataTest, AttachMakesAZeroedTableAndTheLaterBlockOfATypeWins) {
  glModelPacket packet = MakePacket(nullptr, 0, kTexA, GLTT_Diffuse_bit);
  // A payload of size 0 is valid: such a block consists of its type alone, and its presence in the
  // table is the information.
  void* first = glUserAlloc(GLUD_NoFog, 0, false);
  void* second = glUserAlloc(GLUD_NoFog, 0, false);
  ASSERT_TRUE(glUserAttach(first, &packet, true));
  ASSERT_NE(packet.userData, nullptr);
  EXPECT_TRUE(InResource(packet.userData));
  for (int t = 0; t < GLUD_Num; ++t) {
    if (t == GLUD_NoFog) continue;
    EXPECT_EQ(packet.userData[t], nullptr) << "entry " << t;
  }
  void** table = packet.userData;
  // This call asks for frame memory, but the packet already has a table from resource memory. That
  // table is kept, and only its GLUD_NoFog entry changes to the second block.
  EXPECT_TRUE(glUserAttach(second, &packet, false));
  EXPECT_EQ(packet.userData, table);
  EXPECT_EQ(packet.userData[GLUD_NoFog], second);
  EXPECT_TRUE(glUserHasType(GLUD_NoFog, &packet));
  EXPECT_FALSE(glUserHasType(GLUD_Skin, &packet));

  glUserDetach(GLUD_NoFog, &packet);
  EXPECT_FALSE(glUserHasType(GLUD_NoFog, &packet));
  // Detaching clears the entry and keeps the table, even when no other entry is in use.
  EXPECT_EQ(packet.userData, table);
}

TEST_F(GLUserDataTest, PacketsWithoutATableAreLeftAlone) {
  glModelPacket packet = MakePacket(nullptr, 0, kTexA, 0);
  glUserDetach(GLUD_Skin, &packet);
  EXPECT_EQ(packet.userData, nullptr);
  EXPECT_FALSE(glUserHasType(GLUD_Skin, &packet));

  glModelPacket dst = MakePacket(nullptr, 0, kTexB, 0);
  // Stands in as a table the destination already owns. Duplicating from a packet without a table
  // succeeds and must leave this pointer as it was, not reset it to null.
  void* marker[GLUD_Num] = {};
  dst.userData = marker;
  EXPECT_TRUE(glUserDup(&dst, &packet, false));
  EXPECT_EQ(dst.userData, marker);
}

TEST_F(GLUserDataTest, DupGivesANewTableSharingTheBlocks) {
  glModelPacket src = MakePacket(nullptr, 0, kTexA, 0);
  void* light = glUserAlloc(GLUD_Light, sizeof(GLLightUserData), false);
  void* skin = glUserAlloc(GLUD_Skin, sizeof(GLSkinUserData), false);
  // The first attach creates the table and the second one fills another entry of it, so the source
  // has two blocks in one table.
  glUserAttach(light, &src, false);
  glUserAttach(skin, &src, false);
  glModelPacket dst = MakePacket(nullptr, 0, kTexB, 0);
  ASSERT_TRUE(glUserDup(&dst, &src, true));
  ASSERT_NE(dst.userData, src.userData);
  EXPECT_TRUE(InResource(dst.userData));
  // Compares the pointers, not what they point at: equal bytes mean both tables name the same
  // light and skin blocks.
  EXPECT_EQ(std::memcmp(dst.userData, src.userData, GLUD_Num * sizeof(void*)), 0);
  // The tables are independent from now on.
  glUserDetach(GLUD_Light, &dst);
  EXPECT_TRUE(glUserHasType(GLUD_Light, &src));
}

TEST_F(GLUserDataTest, UnknownTypesAreRefused) {
  glModelPacket packet = MakePacket(nullptr, 0, kTexA, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(glUserAlloc(static_cast<eGLUserData>(GLUD_Num), 4, false), nullptr);
  // Laid out like a real block, with the type word first. glUserAttach learns the type from the
  // block itself, so 99 has to be rejected before it is used as a table index.
  u32 bogus[2] = {99u, 0u};
  EXPECT_FALSE(glUserAttach(bogus, &packet, false));
  EXPECT_FALSE(glUserAttach(nullptr, &packet, false));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("glUserAlloc: user-data type " + std::to_string(GLUD_Num) + " refused"), std::string::npos)
      << report;
  EXPECT_NE(report.find("glUserAttach: user-data type 99 refused"), std::string::npos) << report;
  EXPECT_NE(report.find("glUserAttach: refused: no block given"), std::string::npos) << report;
  // A refused attach must not leave an empty table behind.
  EXPECT_EQ(packet.userData, nullptr);
}

// ---- copies -----------------------------------------------------------------------------------------

class GLModelCopyTest : public GLMemoryTest {
protected:
  void SetUp() override {
    streams[0] = glModelStream{positions, GLStream_Position, 12};
    streams[1] = glModelStream{colours, GLStream_Colour, 4};
    // The packets share one descriptor array and differ in their diffuse handle, kTexA + p. A copy
    // that keeps the shared pointer or mixes up the packets is therefore noticed.
    for (int p = 0; p < 3; ++p) packets[p] = MakePacket(streams, 2, kTexA + p, GLTT_Diffuse_bit);
    model = glModel{3, 0x55u, 0, packets};
  }

  float positions[9] = {};
  u8 colours[12] = {};
  glModelStream streams[2];   // shared by every packet
  glModelPacket packets[3];
  glModel model;
};

TEST_F(GLModelCopyTest, DupGivesEveryPacketItsOwnStreamDescriptors) {
  glModel* copy = glModelDup(&model, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(InFrameHeaders(copy));
  EXPECT_EQ(copy->numPackets, 3u);
  EXPECT_EQ(copy->id, 0x55u);
  ASSERT_NE(copy->packets, packets);
  for (u32 p = 0; p < 3; ++p) {
    const glModelPacket& c = copy->packets[p];
    EXPECT_NE(c.streams, streams) << "packet " << p;
    // Compares with the packets before this one, which covers each pair once: 1 with 0, then 2
    // with 0 and 1.
    for (u32 q = 0; q < p; ++q) EXPECT_NE(c.streams, copy->packets[q].streams) << p << " shares with " << q;
    // Only the descriptors are duplicated. Their addresses still lead to the source's vertex data,
    // so that data has to outlive the copy.
    EXPECT_EQ(c.streams[0].address, positions);
    EXPECT_EQ(c.streams[1].address, colours);
    EXPECT_EQ(c.streams[1].id, GLStream_Colour);
    EXPECT_EQ(c.streams[1].stride, 4);
    EXPECT_EQ(c.state.texture[GLTT_Diffuse], kTexA + p);
    EXPECT_EQ(c.materialset, 0x1234u);
  }
  // A caller may now point a stream elsewhere without touching the source.
  copy->packets[0].streams[0].address = nullptr;
  EXPECT_EQ(streams[0].address, positions);
}

TEST_F(GLModelCopyTest, DupOfUserDataGivesOwnTablesOnlyWhenAsked) {
  void* light = glUserAlloc(GLUD_Light, sizeof(GLLightUserData), false);
  glUserAttach(light, &packets[1], false);

  glModel* shared = glModelDup(&model, false);
  ASSERT_NE(shared, nullptr);
  // Without the flag the copy holds the same table pointer, so attaching or detaching on one
  // packet shows in the other.
  EXPECT_EQ(shared->packets[1].userData, packets[1].userData);

  glModel* own = glModelDup(&model, true);
  ASSERT_NE(own, nullptr);
  // Asking for own tables does not create one for a packet that had none.
  EXPECT_EQ(own->packets[0].userData, nullptr);
  ASSERT_NE(own->packets[1].userData, packets[1].userData);
  EXPECT_EQ(own->packets[1].userData[GLUD_Light], light);
}

TEST_F(GLModelCopyTest, DupNoStreamsSharesDescriptorsAndPutsTablesInFrameMemory) {
  glUserAttach(glUserAlloc(GLUD_NoFog, 0, true), &packets[2], true);
  glModel* copy = glModelDupNoStreams(&model, true, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(InResource(copy));
  EXPECT_TRUE(InResource(copy->packets));
  for (u32 p = 0; p < 3; ++p) EXPECT_EQ(copy->packets[p].streams, streams) << "packet " << p;
  ASSERT_NE(copy->packets[2].userData, packets[2].userData);
  // The model and its packets are in resource memory here, but the duplicated table is not. The
  // copy's user data is therefore valid only as long as the frame memory it points into.
  EXPECT_TRUE(InFrameHeaders(copy->packets[2].userData));

  glModel* frame = glModelDupNoStreams(&model, false, false);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(InFrameHeaders(frame));
  EXPECT_TRUE(InFrameHeaders(frame->packets));
  EXPECT_EQ(frame->packets[2].userData, packets[2].userData);
}

TEST_F(GLModelCopyTest, DupArrayCopiesTheModelsAsOneArrayWithTheirOwnPackets) {
  glModelPacket single = MakePacket(streams, 1, kTexB, GLTT_Diffuse_bit);
  // The models have different packet counts, 3 and 1, so the second copy is right only if its
  // packets are placed by its own count and not by the first model's.
  glModel models[2] = {model, glModel{1, 0x66u, 0, &single}};
  glModel* copies = glModelDupArrayNoStreams(models, 2, false, false);
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies[0].numPackets, 3u);
  EXPECT_EQ(copies[1].numPackets, 1u);
  EXPECT_EQ(copies[1].id, 0x66u);
  EXPECT_NE(copies[0].packets, packets);
  EXPECT_NE(copies[1].packets, &single);
  EXPECT_EQ(copies[1].packets[0].state.texture[GLTT_Diffuse], kTexB);
  EXPECT_EQ(copies[1].packets[0].streams, streams);
}

TEST_F(GLModelCopyTest, PacketDupIsAPlainCopyInFrameMemory) {
  glUserAttach(glUserAlloc(GLUD_CoPlanar, 0, false), &packets[0], false);
  glModelPacket* copy = glModelPacketDup(&packets[0], false);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(InFrameHeaders(copy));
  // Being equal byte for byte includes the stream and user-data pointers, so the plain copy shares
  // both with its source.
  EXPECT_EQ(std::memcmp(copy, &packets[0], sizeof(glModelPacket)), 0);
  glModelPacket* own = glModelPacketDup(&packets[0], true);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->userData, packets[0].userData);
  EXPECT_TRUE(glUserHasType(GLUD_CoPlanar, own));
}

TEST_F(GLModelCopyTest, NothingToCopyIsRefused) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(glModelDup(nullptr, false), nullptr);
  EXPECT_EQ(glModelPacketDup(nullptr, false), nullptr);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("glModelDup: refused: nothing to copy"), std::string::npos) << report;
}

// ---- packet modifiers -------------------------------------------------------------------------------------

class GLModifyTest : public GLMemoryTest {
protected:
  // The mappings are global state. Clearing them before and after keeps a test from inheriting
  // mappings or leaving some to later tests.
  void SetUp() override { gl_ModifyClearMappings(); }
  void TearDown() override { gl_ModifyClearMappings(); }
};

TEST_F(GLModifyTest, NoMappingOrNoneApplyingGivesNull) {
  glModelPacket packet = MakePacket(nullptr, 0, kTexA, GLTT_Diffuse_bit);
  EXPECT_EQ(gl_Modify(&packet), nullptr);
  // The packet's diffuse texture is kTexA, so a mapping that looks for kTexB does not apply.
  gl_ModifyAddMapping(GLMod_DiffuseTex, kTexB, kTexW);
  packet.state.program = 0x42u;
  gl_ModifyAddMapping(GLMod_Program, kTexW);   // applies only to packets without a program
  // The value 9 is no known modifier. Even as an entry in the list it must not make gl_Modify
  // produce a copy.
  gl_ModifyAddMapping(static_cast<eGLModifier>(9), 0u, 0u);
  EXPECT_EQ(gl_Modify(&packet), nullptr);
}

TEST_F(GLModifyTest, DiffuseForEveryPacketAndAMaskMakeOneCopy) {
  // For a diffuse mapping, GL_HANDLE_NONE as `was` matches any packet, whether it has a diffuse
  // texture, like the first below, or not, like the second.
  gl_ModifyAddMapping(GLMod_DiffuseTex, GL_HANDLE_NONE, kTexW);
  gl_ModifyAddMapping(GLMod_TextureMask, GLTT_Diffuse_bit);
  const glModelPacket packets[] = {
      MakePacket(nullptr, 0, kTexA, GLTT_Diffuse_bit | GLTT_Gloss_bit | 0x04),
      MakePacket(nullptr, 0, GL_HANDLE_NONE, 0),
  };
  for (const glModelPacket& packet : packets) {
    glModelPacket* copy = gl_Modify(&packet);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &packet);
    EXPECT_TRUE(InFrameHeaders(copy));
    EXPECT_EQ(copy->state.texture[GLTT_Diffuse], kTexW);
    // The first packet loses its gloss bit and 0x04 to the mask. The second starts at 0, so its
    // bit can only come from the diffuse mapping, and the mask lets it through.
    EXPECT_EQ(copy->state.texconfig, GLTT_Diffuse_bit);
    EXPECT_EQ(copy->materialset, packet.materialset);
  }
  EXPECT_EQ(packets[0].state.texture[GLTT_Diffuse], kTexA);
}

TEST_F(GLModifyTest, ConditionsTestThePacketAsAttached) {
  gl_ModifyAddMapping(GLMod_Program, 0xAu, 0xBu);
  // Would match only if conditions looked at the copy under construction. The packet came with
  // 0xA, so the program ends at 0xB and not 0xC; the two texture mappings repeat the trap, ending
  // at kTexB.
  gl_ModifyAddMapping(GLMod_Program, 0xBu, 0xCu);
  gl_ModifyAddMapping(GLMod_DiffuseTex, kTexA, kTexB);
  gl_ModifyAddMapping(GLMod_DiffuseTex, kTexB, kTexW);
  glModelPacket packet = MakePacket(nullptr, 0, kTexA, 0);
  packet.state.program = 0xAu;
  glModelPacket* copy = gl_Modify(&packet);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->state.program, 0xBu);
  EXPECT_EQ(copy->state.texture[GLTT_Diffuse], kTexB);
  // The packet's texconfig was 0, so replacing the texture must also switch on its bit.
  EXPECT_EQ(copy->state.texconfig, GLTT_Diffuse_bit);
}

TEST_F(GLModifyTest, GlossAlwaysAppliesAndProgramMappingsWithoutWasMatchNoProgram) {
  gl_ModifyAddMapping(GLMod_GlossTex, kTexA, kTexW);   // `was` is not consulted
  gl_ModifyAddMapping(GLMod_Program, 0x5u);
  glModelPacket packet = MakePacket(nullptr, 0, kTexB, 0);
  glModelPacket* copy = gl_Modify(&packet);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->state.texture[GLTT_Gloss], kTexW);
  // Only the gloss bit is added. The diffuse texture stays kTexB and its bit stays off, as no
  // mapping concerns it.
  EXPECT_EQ(copy->state.texconfig, GLTT_Gloss_bit);
  EXPECT_EQ(copy->state.program, 0x5u);
  EXPECT_EQ(copy->state.texture[GLTT_Diffuse], kTexB);
}

TEST_F(GLModifyTest, CountsAndBounds) {
  // Removing from an empty list must leave the count at 0 and not take it below.
  gl_ModifyClearLastMapping();
  EXPECT_EQ(gl_ModifyGetNum(), 0);
  // Fills each slot with i to i + 1, so the last one holds 6 as its new value. The refused seventh
  // mapping would have replaced it with kTexW.
  for (int i = 0; i < GL_MAX_MODIFIERS; ++i) gl_ModifyAddMapping(GLMod_Program, u32(i), u32(i + 1));
  EXPECT_EQ(gl_ModifyGetNum(), GL_MAX_MODIFIERS);
  ::testing::internal::CaptureStderr();
  gl_ModifyAddMapping(GLMod_GlossTex, kTexW);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("all 6 mappings are in use"), std::string::npos) << report;
  EXPECT_EQ(gl_ModifyGetNum(), GL_MAX_MODIFIERS);
  EXPECT_EQ(glModifier[GL_MAX_MODIFIERS - 1].willBe, u32(GL_MAX_MODIFIERS));
  gl_ModifyClearLastMapping();
  EXPECT_EQ(gl_ModifyGetNum(), GL_MAX_MODIFIERS - 1);
  gl_ModifyClearMappings();
  EXPECT_EQ(gl_ModifyGetNum(), 0);
}

}  // namespace
