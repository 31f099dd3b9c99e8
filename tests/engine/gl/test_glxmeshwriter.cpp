// The platform mesh writer: normals and texture coordinates in the
// platform's formats, and End's check of the announced count.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "tests/support/gl_test_memory.h"

namespace {

class MeshWriterTest : public GLMemoryTest {
protected:
  // The base suite setup has to run first; gl_StateStartup then runs once for the whole suite, not
  // once per test.
  static void SetUpTestSuite() {
    GLMemoryTest::SetUpTestSuite();
    gl_StateStartup();
  }

  // Reads one vertex's attribute by the stream's own address and stride. The array reference makes
  // sizeof(out) cover all N components, and memcpy works whatever the alignment of the address.
  template <typename T, size_t N>
  static void Read(const GLMeshWriter& w, eGLStream kind, int vertex, T (&out)[N]) {
    std::memcpy(out, static_cast<const u8*>(w.stream[kind].address) + vertex * w.stream[kind].stride, sizeof(out));
  }
};

TEST_F(MeshWriterTest, AttributesAreStoredInThePlatformFormatsOfTheirVertex) {
  GLMeshWriter w;
  const eGLStream kinds[3] = {GLStream_Position, GLStream_Normal, GLStream_Diffuse};
  ASSERT_TRUE(w.Begin(3, GLP_TriList, 3, kinds, false));
  w.Texcoord(tzVector2{{{0.5f, -0.25f}}});
  w.Normal(tzVector3{{{0, 0, 2}}});
  // Attributes come before the position they belong to: two elements are in, and Vertex completes
  // the vertex.
  EXPECT_EQ(w.elementCount, 2);
  w.Vertex(tzVector3{{{1, 2, 3}}});
  w.Texcoord(tzVector2{{{1.0009f, 0}}});
  w.Normal(tzVector3{{{1, 1, 0}}});
  w.Vertex(tzVector3{{{4, 5, 6}}});
  w.Texcoord(s16(-7), s16(300));   // already fixed point: stored unchanged
  w.Normal(tzVector3{{{0, -1, 0}}});
  w.Vertex(tzVector3{{{7, 8, 9}}});
  EXPECT_TRUE(w.End());

  struct Expected {
    s16 uv[2];
    s8 n[3];
  };
  // Texture coordinates are scaled by 1024 and truncated: 1.0009 gives 1024.92, stored as 1024.
  // Normals are brought to unit length and scaled by 64: (1, 1, 0) gives 0.7071 * 64 = 45.25,
  // stored as 45.
  const Expected expected[3] = {{{512, -256}, {0, 0, 64}}, {{1024, 0}, {45, 45, 0}}, {{-7, 300}, {0, -64, 0}}};
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    s16 uv[2];
    s8 n[3];
    Read(w, GLStream_Diffuse, v, uv);
    Read(w, GLStream_Normal, v, n);
    EXPECT_EQ(uv[0], expected[v].uv[0]);
    EXPECT_EQ(uv[1], expected[v].uv[1]);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(n[c], expected[v].n[c]) << c;
  }
}

TEST_F(MeshWriterTest, EndIsFalseUnlessExactlyTheAnnouncedVerticesWereWritten) {
  GLMeshWriter w;
  const eGLStream kinds[1] = {GLStream_Position};
  ASSERT_TRUE(w.Begin(4, GLP_QuadList, 1, kinds, false));
  for (int v = 0; v < 3; ++v) w.Vertex(tzVector3{{{0, 0, 0}}});
  // Three of four vertices make End false, yet the model can still be fetched and the writer still
  // accepts the fourth vertex.
  EXPECT_FALSE(w.End());
  EXPECT_NE(w.GetModel(), nullptr);
  w.Vertex(tzVector3{{{0, 0, 0}}});
  EXPECT_TRUE(w.End());
}

TEST_F(MeshWriterTest, ANormalOfAStreamThatWasNotRequestedIsRefused) {
  GLMeshWriter w;
  const eGLStream kinds[1] = {GLStream_Position};
  ASSERT_TRUE(w.Begin(1, GLP_TriList, 1, kinds, false));
  testing::internal::CaptureStderr();
  w.Normal(tzVector3{{{0, 0, 1}}});
  w.Texcoord(s16(1), s16(2));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  // Neither refused call may count as an element.
  EXPECT_EQ(w.elementCount, 0);
}

}  // namespace
