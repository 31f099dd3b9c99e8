// The portable mesh writer: the model Begin makes, the vertex writes and the
// refusals of writes that have no room.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/glu/meshwriter.h"
#include "tests/support/gl_test_memory.h"

namespace {

// The core leaves the normal format to the platform; a plain one will do here.
class TestMeshWriter : public GLMeshWriterCore {
public:
  // AttributeSlot finds where this attribute of the current vertex goes, or returns null once it
  // has reported a refusal. Returning before the increment keeps refused writes out of
  // elementCount.
  void Normal(const tzVector3& normal) override {
    u8* out = AttributeSlot(GLStream_Normal, "normal");
    if (out == nullptr) return;
    // Scales by 64, so 1.0 becomes 64 and -0.5 becomes -32, stored as 0xE0. The step through s8
    // matters because converting a negative float straight to an unsigned type is undefined.
    // Components have to stay from -2 to just under 2 to fit.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<u8>(static_cast<s8>(normal.e[i] * 64.0f));
    ++elementCount;
  }
};

// The usual request: position takes 12 bytes per vertex and colour 4.
const eGLStream kPosColour[] = {GLStream_Position, GLStream_Colour};

tzColour MakeColour(u8 r, u8 g, u8 b, u8 a) {
  tzColour c;
  c.Set(r, g, b, a);
  return c;
}

// Reads the byte count of the current resource mark. It keeps growing from one Begin to the next,
// so a test has to compare the values before and after.
u32 ResourceVertexBytes() { return g_uResourceAlloc[g_uResourceMarker].m_uBytes[GLM_VertexData]; }

class GLMeshWriterTest : public GLMemoryTest {
protected:
  TestMeshWriter writer;
};

// ---- the model Begin makes -----------------------------------------------------------------

TEST_F(GLMeshWriterTest, ConstructionLeavesNoModelAndEmptySlots) {
  EXPECT_EQ(writer.GetModel(), nullptr);
  // The slots are indexed by stream kind, and the invalid id marks a kind that has no buffer.
  for (const glModelStream& slot : writer.stream) EXPECT_EQ(slot.id, GLStream_Invalid);
}

TEST_F(GLMeshWriterTest, BeginAllocatesOneBufferPerStreamOfCountTimesStride) {
  struct Case {
    std::vector<eGLStream> kinds;
    int verts;
    u32 vertexBytes;
  };
  // Strides are 12 for position, 16 for four-component position and 4 each for colour and texture
  // coordinates; the normal takes 3. Five vertices of the last row need 80 + 20 + 15 bytes.
  // Padding for alignment is not part of the figures.
  const Case cases[] = {
      {{GLStream_Position, GLStream_Colour}, 4, 48 + 16},
      {{GLStream_Position}, 4, 48},
      {{GLStream_Colour}, 4, 16},
      {{GLStream_Position4, GLStream_Diffuse, GLStream_Normal}, 5, 80 + 20 + 15},
  };
  for (const Case& c : cases) {
    const u32 before = ResourceVertexBytes();
    // Begin runs again without an End in between, so each call has to start a new model whatever
    // state the last one left.
    ASSERT_TRUE(writer.Begin(c.verts, GLP_TriList, static_cast<int>(c.kinds.size()), c.kinds.data(), true));
    EXPECT_EQ(ResourceVertexBytes() - before, c.vertexBytes) << c.kinds.size() << " streams";
  }
}

TEST_F(GLMeshWriterTest, BeginMakesOnePacketWithTheCountAndTheDescriptorsInRequestOrder) {
  // The order is the reverse of kPosColour, so descriptors laid out in one fixed order would fail
  // in one test or the other.
  const eGLStream kinds[] = {GLStream_Colour, GLStream_Position};
  ASSERT_TRUE(writer.Begin(4, GLP_LineStrip, 2, kinds, true));
  const glModel* model = writer.GetModel();
  ASSERT_NE(model, nullptr);
  // The last argument of Begin chooses the memory: true puts the model in resource memory, false
  // in frame memory.
  EXPECT_TRUE(InResource(model));
  EXPECT_EQ(model->numPackets, 1u);
  EXPECT_EQ(model->id, 0u);
  const glModelPacket& packet = model->packets[0];
  EXPECT_EQ(packet.numVertices, 4);
  EXPECT_EQ(packet.primType, GLP_LineStrip);
  EXPECT_EQ(packet.numStreams, 2);
  EXPECT_EQ(packet.materialset, 0u);
  EXPECT_EQ(packet.indexBuffer, 0u);
  EXPECT_EQ(packet.userData, nullptr);
  ASSERT_NE(packet.streams, nullptr);
  EXPECT_EQ(packet.streams[0].id, GLStream_Colour);
  EXPECT_EQ(packet.streams[0].stride, 4);
  // The packet lists its streams in request order while the writer's slots are indexed by kind.
  // Both have to point at the same buffer, or writes would miss the model.
  EXPECT_EQ(packet.streams[0].address, writer.stream[GLStream_Colour].address);
  EXPECT_EQ(packet.streams[1].id, GLStream_Position);
  EXPECT_EQ(packet.streams[1].stride, 12);
  EXPECT_EQ(packet.streams[1].address, writer.stream[GLStream_Position].address);
  EXPECT_TRUE(InResource(packet.streams[1].address));
  EXPECT_EQ(writer.stream[GLStream_Normal].id, GLStream_Invalid);
}

TEST_F(GLMeshWriterTest, FrameModelsLieInFrameMemory) {
  ASSERT_TRUE(writer.Begin(3, GLP_TriStrip, 2, kPosColour, false));
  EXPECT_TRUE(InFrameHeaders(writer.GetModel()));
  EXPECT_TRUE(InFrameHeaders(writer.GetModel()->packets));
}

TEST_F(GLMeshWriterTest, TheLargestCountFitsThePacket) {
  // The limit is 65535, the largest count a u16 holds; one more would wrap to 0 in the packet.
  // With a stream count of 1 just the first entry of kPosColour is used.
  ASSERT_TRUE(writer.Begin(GL_MESH_MAX_VERTS, GLP_TriStrip, 1, kPosColour, true));
  EXPECT_EQ(writer.GetModel()->packets[0].numVertices, GL_MESH_MAX_VERTS);
}

TEST_F(GLMeshWriterTest, ThePacketKeepsTheStateCurrentAtBegin) {
  const u32 before = glSetCurrentProgram(0x1234u);
  ASSERT_TRUE(writer.Begin(3, GLP_TriList, 2, kPosColour, false));
  // Changing the program between Begin and the check shows that the packet holds its own copy of
  // the state and does not read the current one later.
  glSetCurrentProgram(0x5678u);
  EXPECT_EQ(writer.GetModel()->packets[0].state.program, 0x1234u);
  // The current program outlives this test, so the earlier one is put back for whatever runs next.
  glSetCurrentProgram(before);
}

// ---- writing vertices --------------------------------------------------------------------------

TEST_F(GLMeshWriterTest, VerticesAndColoursLandAtTheirIndexAndEndCountsThem) {
  ASSERT_TRUE(writer.Begin(2, GLP_LineList, 2, kPosColour, false));
  // Attributes are written before the position. Vertex then closes the vertex: it sets
  // elementCount back to zero and moves currentIndex on.
  writer.Colour(MakeColour(1, 2, 3, 4));
  EXPECT_EQ(writer.elementCount, 1);
  writer.Vertex(tzVector3{{{1.0f, 2.0f, 3.0f}}});
  EXPECT_EQ(writer.elementCount, 0);
  EXPECT_EQ(writer.currentIndex, 1);
  // The word is stored as it is, without going through a tzColour, so the check below compares all
  // 32 bits.
  writer.ColourPlat(0xAABBCCDDu);
  writer.Vertex(tzVector3{{{-4.0f, 5.5f, 0.25f}}});
  EXPECT_TRUE(writer.End());

  const f32* pos = static_cast<const f32*>(writer.stream[GLStream_Position].address);
  const f32 expected[] = {1.0f, 2.0f, 3.0f, -4.0f, 5.5f, 0.25f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pos[i], expected[i]) << "float " << i;
  const u8* col = static_cast<const u8*>(writer.stream[GLStream_Colour].address);
  EXPECT_EQ(std::memcmp(col, MakeColour(1, 2, 3, 4).c, 4), 0);
  u32 word;
  // The second colour starts at byte 4. Copying the bytes out avoids reading a byte buffer through
  // a u32 pointer.
  std::memcpy(&word, col + 4, 4);
  EXPECT_EQ(word, 0xAABBCCDDu);
}

TEST_F(GLMeshWriterTest, FourComponentPositionsTakeSixteenBytes) {
  const eGLStream kinds[] = {GLStream_Position4};
  ASSERT_TRUE(writer.Begin(2, GLP_LineList, 1, kinds, false));
  writer.Vertex(tzVector4{{{1.0f, 2.0f, 3.0f, 4.0f}}});
  writer.Vertex(tzVector4{{{5.0f, 6.0f, 7.0f, 8.0f}}});
  EXPECT_TRUE(writer.End());
  const f32* pos = static_cast<const f32*>(writer.stream[GLStream_Position4].address);
  // The two vertices hold 1 to 8 in a row, so a wrong stride would show up as a gap or an overlap
  // from the fifth float on.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pos[i], static_cast<f32>(i + 1));
}

TEST_F(GLMeshWriterTest, TexcoordsAreScaledBy1024TruncatedAndKeepTheLow16Bits) {
  struct Case {
    f32 in;
    s16 out;
  };
  // 0.5 * 1024 is 512. 1.5 and -0.92 are cut towards zero, giving 1 and 0. 40 * 1024 is 40960, too
  // large for an s16, and its low 16 bits read as 40960 - 65536 = -24576.
  const Case cases[] = {{0.5f, 512}, {-0.25f, -256}, {1.0f / 1024.0f * 1.5f, 1}, {-0.0009f, 0}, {40.0f, -24576}};
  const eGLStream kinds[] = {GLStream_Diffuse, GLStream_Position};
  const int n = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
  ASSERT_TRUE(writer.Begin(n, GLP_TriList, 2, kinds, false));
  for (const Case& c : cases) {
    writer.Texcoord(tzVector2{{{c.in, -c.in}}});
    // The position itself does not matter here; the call moves the writer on to the next vertex.
    writer.Vertex(tzVector3{});
  }
  const s16* uv = static_cast<const s16*>(writer.stream[GLStream_Diffuse].address);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(uv[2 * i], cases[i].out) << cases[i].in;
    // The second component is the negated input. For -40 the low 16 bits are 65536 - 40960 =
    // 24576, again the negative of the first component.
    EXPECT_EQ(uv[2 * i + 1], static_cast<s16>(-cases[i].out)) << cases[i].in;
  }
}

TEST_F(GLMeshWriterTest, ThreeOfFourVerticesFailEndButTheModelRemains) {
  ASSERT_TRUE(writer.Begin(4, GLP_TriFan, 2, kPosColour, false));
  // End compares the vertices written with the count given to Begin. The packet keeps the full
  // count of 4, so a caller must look at End's result before drawing the model.
  for (int i = 0; i < 3; ++i) writer.Vertex(tzVector3{});
  EXPECT_FALSE(writer.End());
  ASSERT_NE(writer.GetModel(), nullptr);
  EXPECT_EQ(writer.GetModel()->packets[0].numVertices, 4);
}

TEST_F(GLMeshWriterTest, AColourAfterVertexBelongsToTheNextVertex) {
  ASSERT_TRUE(writer.Begin(2, GLP_LineList, 2, kPosColour, false));
  u8* col = static_cast<u8*>(writer.stream[GLStream_Colour].address);
  // Cleared by hand, so that the colour skipped for vertex 0 has known bytes to compare with.
  std::memset(col, 0, 8);
  // A vertex without a colour is accepted and still moves the index on. The colour written next
  // therefore lands at byte 4 and does not fill the gap.
  writer.Vertex(tzVector3{});
  writer.Colour(MakeColour(9, 8, 7, 6));
  writer.Vertex(tzVector3{});
  const u8 zero[4] = {};
  EXPECT_EQ(std::memcmp(col, zero, 4), 0);
  EXPECT_EQ(std::memcmp(col + 4, MakeColour(9, 8, 7, 6).c, 4), 0);
}

// ---- refusals --------------------------------------------------------------------------------------

TEST_F(GLMeshWriterTest, WritesBeyondTheCountAreRefusedLoudlyAndLeaveMemoryAlone) {
  ASSERT_TRUE(writer.Begin(1, GLP_TriList, 2, kPosColour, true));
  // Uses up the only vertex, so the index now equals the count and every later write has no room.
  writer.Vertex(tzVector3{{{1.0f, 1.0f, 1.0f}}});
  // The blocks are 32-byte aligned: the bytes after each buffer are padding to watch.
  u8* pos = static_cast<u8*>(writer.stream[GLStream_Position].address);
  u8* col = static_cast<u8*>(writer.stream[GLStream_Colour].address);
  // One position fills 12 bytes of its 32-byte block and one colour fills 4, leaving 20 and 28
  // bytes to mark. A write for vertex 1 would begin exactly at the first marked byte.
  std::memset(pos + 12, 0x5A, 20);
  std::memset(col + 4, 0x5A, 28);

  testing::internal::CaptureStderr();
  writer.Colour(MakeColour(1, 1, 1, 1));
  writer.ColourPlat(0xFFFFFFFFu);
  writer.Vertex(tzVector3{{{2.0f, 2.0f, 2.0f}}});
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused colour of vertex 1"), std::string::npos) << report;
  EXPECT_NE(report.find("refused colour word of vertex 1"), std::string::npos) << report;
  EXPECT_NE(report.find("refused position of vertex 1"), std::string::npos) << report;

  // A refused Vertex must not move the index on. End therefore still sees one vertex of one and
  // succeeds, although three writes were turned away.
  EXPECT_EQ(writer.currentIndex, 1);
  EXPECT_TRUE(writer.End());
  for (int i = 12; i < 32; ++i) EXPECT_EQ(pos[i], 0x5A) << "position byte " << i;
  for (int i = 4; i < 32; ++i) EXPECT_EQ(col[i], 0x5A) << "colour byte " << i;
}

TEST_F(GLMeshWriterTest, AttributesOfStreamsNotRequestedAreRefusedLoudly) {
  // The four-component position is a kind of its own, so the three-component Vertex is refused
  // along with colour, texture coordinates and normal.
  const eGLStream kinds[] = {GLStream_Position4};
  ASSERT_TRUE(writer.Begin(2, GLP_TriList, 1, kinds, false));
  testing::internal::CaptureStderr();
  writer.Colour(MakeColour(1, 2, 3, 4));
  writer.Texcoord(tzVector2{});
  writer.Normal(tzVector3{});
  writer.Vertex(tzVector3{});
  const std::string report = testing::internal::GetCapturedStderr();
  for (const char* what : {"colour", "texture coordinates", "normal", "position"}) {
    EXPECT_NE(report.find(std::string("refused ") + what + ": stream"), std::string::npos) << what << "\n"
                                                                                           << report;
  }
  // The refused position does not count as a vertex and the refused attributes do not count as
  // elements, so the writer stands where Begin left it.
  EXPECT_EQ(writer.currentIndex, 0);
  EXPECT_EQ(writer.elementCount, 0);
}

TEST_F(GLMeshWriterTest, WritesBeforeBeginAreRefused) {
  testing::internal::CaptureStderr();
  // Before Begin each slot carries the invalid id, so there is no buffer to write to and the index
  // stays at 0.
  writer.Vertex(tzVector3{});
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused position"), std::string::npos) << report;
  EXPECT_EQ(writer.currentIndex, 0);
}

TEST_F(GLMeshWriterTest, UnusableRequestsAreRefusedAndLeaveNoModel) {
  const eGLStream repeated[] = {GLStream_Colour, GLStream_Position, GLStream_Colour};
  // GLStream_Num is 15, one past the last slot, and the invalid id is 16. Using either as an index
  // would reach beyond the slots.
  const eGLStream unknown[] = {GLStream_Position, GLStream_Num};
  const eGLStream invalid[] = {GLStream_Invalid};
  struct Case {
    const char* name;
    int verts;
    int numStreams;
    const eGLStream* kinds;
    const char* message;
  };
  // The row with 16 streams passes an array of two entries, so the count has to be refused before
  // any kind is read. The same goes for the null array, which is reported by its stream count.
  const Case cases[] = {
      {"no vertices", 0, 2, kPosColour, "refused 0 vertices"},
      {"negative count", -1, 2, kPosColour, "refused -1 vertices"},
      {"count past a u16", GL_MESH_MAX_VERTS + 1, 2, kPosColour, "refused 65536 vertices"},
      {"no streams", 4, 0, kPosColour, "refused 0 streams"},
      {"too many streams", 4, GLStream_Num + 1, kPosColour, "refused 16 streams"},
      {"no kinds", 4, 2, nullptr, "refused 2 streams"},
      {"repeated kind", 4, 3, repeated, "refused stream kind 2 at 2 (requested twice)"},
      {"kind past the slots", 4, 2, unknown, "refused stream kind 15 at 1 (no such kind)"},
      {"the empty-slot id", 4, 1, invalid, "refused stream kind 16 at 0 (no such kind)"},
  };
  for (const Case& c : cases) {
    // A good Begin comes first in each round, so a refusal that left the earlier model or its
    // slots in place would be caught.
    ASSERT_TRUE(writer.Begin(2, GLP_TriList, 2, kPosColour, false));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.Begin(c.verts, GLP_TriList, c.numStreams, c.kinds, false)) << c.name;
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.message), std::string::npos) << c.name << "\n" << report;
    EXPECT_EQ(writer.GetModel(), nullptr) << c.name;
    // In the repeated case two kinds are acceptable before the third is turned down. Slots already
    // filled by then have to be emptied again, or a later write could go into a model that was
    // given up.
    for (const glModelStream& slot : writer.stream) EXPECT_EQ(slot.id, GLStream_Invalid) << c.name;
  }
}

}  // namespace
