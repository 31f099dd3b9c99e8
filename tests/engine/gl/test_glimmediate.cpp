// Immediate drawing: the set-up of screen polygons and world quads, and the
// meshes their attaches queue in a view.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/glu/meshwriter.h"
#include "engine/global/src/math/scalar.h"
#include "tests/support/gl_test_drawn.h"

namespace {

using namespace gldrawntest;

// Bound to the diffuse slot by the tests of the textured path, in which an attach sends texcoords
// as a third stream.
constexpr u32 kDiffuse = 0x1234ABCD;

// These tests set up a polygon or quad, attach it to a view and inspect the packets queued there.
// Attaches borrow the current program and matrix, so the two getters let a test check that both
// were put back.
class ImmediateTest : public DrawnTest {
protected:
  // Gives all four corners the same colour and a depth of 0.5; tests then change single fields of
  // the returned copy.
  static glPoly2 Rectangle(f32 x, f32 y, f32 w, f32 h, const tzColour& colour) {
    glPoly2 poly = {};
    poly.SetupRectangle(x, y, w, h, 0.5f);
    poly.SetColour(colour);
    return poly;
  }
  static u32 CurrentProgram() { return gl_GetCurrentStateBundle()->program; }
  static u32 CurrentMatrix() { return gl_GetCurrentStateBundle()->matrix; }
};

// Serves for positions and texcoords alike. The array references fix the length at four, and a
// tolerance of 0 asks for exact values.
void ExpectCorners(const tzVector2 (&pos)[4], const f32 (&want)[4][2], f32 tolerance) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(pos[i].x, want[i][0], tolerance) << "corner " << i;
    EXPECT_NEAR(pos[i].y, want[i][1], tolerance) << "corner " << i;
  }
}

// ---- set-up of screen polygons ---------------------------------------------------------------

TEST_F(ImmediateTest, RectangleCornersAndTexcoordsGoRoundInDrawingOrder) {
  glPoly2 poly = {};
  poly.SetupRectangle(10, 20, 30, 40, 0.25f);
  // The order is top left, bottom left, bottom right, top right, and the texcoords follow it
  // corner by corner. Changing one order without the other would turn or mirror the texture.
  ExpectCorners(poly.pos, {{10, 20}, {10, 60}, {40, 60}, {40, 20}}, 0.0f);
  ExpectCorners(poly.uv, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.0f);
  EXPECT_EQ(poly.z, 0.25f);
}

TEST_F(ImmediateTest, RectangleDepthIsKeptOnlyForTheKeepValue) {
  struct Case {
    f32 given;
    f32 expected;
  };
  // Zero, negative and very large depths are all real values that must be stored; just the keep
  // value leaves the earlier 0.75 in place.
  const Case cases[] = {{GL_POLY2_KEEP_DEPTH, 0.75f}, {0.0f, 0.0f}, {-3.0f, -3.0f}, {1e9f, 1e9f}};
  for (const Case& c : cases) {
    glPoly2 poly = {};
    poly.z = 0.75f;
    poly.SetupRectangle(0, 0, 1, 1, c.given);
    EXPECT_EQ(poly.z, c.expected) << "given " << c.given;
    poly.z = 0.75f;
    poly.SetupRotatedRectangle(0, 0, 1, 1, 0.0f, c.given);
    EXPECT_EQ(poly.z, c.expected) << "rotated, given " << c.given;
  }
  glPoly2 poly = {};
  poly.z = 0.75f;
  poly.SetupRectangle(0, 0, 1, 1);
  EXPECT_EQ(poly.z, 0.75f) << "no depth argument keeps the depth";
}

TEST_F(ImmediateTest, RotatedRectangleTurnsAboutItsCentre) {
  glPoly2 poly = {};
  // The position is the centre here, not the top left as in SetupRectangle: 4 x 2 about (100, 50)
  // spans x 98 to 102 and y 49 to 51.
  poly.SetupRotatedRectangle(100, 50, 4, 2, 0.0f, 0.0f);
  ExpectCorners(poly.pos, {{98, 49}, {98, 51}, {102, 51}, {102, 49}}, 1e-4f);
  // A quarter turn: (x, y) becomes (-y, x) for row vectors through the z rotation.
  poly.SetupRotatedRectangle(100, 50, 4, 2, TZ_PI / 2.0f, 0.0f);
  // Corner 0 lies at (-2, -1) from the centre and turns to (1, -2), which gives (101, 48). The
  // texcoords stay with their corners, so the image turns with the rectangle.
  ExpectCorners(poly.pos, {{101, 48}, {99, 48}, {99, 52}, {101, 52}}, 2e-3f);
  ExpectCorners(poly.uv, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.0f);
}

TEST_F(ImmediateTest, FullCoverageCoversTheOrthographicScreen) {
  glPoly2 poly = {};
  poly.FullCoverage(Rgba(1, 2, 3, 4), 0.125f);
  // All four edges move by the same pixel-centre offset, so the rectangle remains 640 x 480.
  const f32 p = glGetScreenInfo()->PixelCentre;
  ExpectCorners(poly.pos, {{-p, -p}, {-p, 480 - p}, {640 - p, 480 - p}, {640 - p, -p}}, 0.0f);
  EXPECT_EQ(poly.z, 0.125f);
  for (const tzColour& c : poly.c) EXPECT_TRUE(SameColour(c, Rgba(1, 2, 3, 4)));
}

// ---- attaching screen polygons ---------------------------------------------------------------------

TEST_F(ImmediateTest, UntexturedPolygonSendsPositionsAndColoursOnly) {
  glPoly2 poly = Rectangle(10, 20, 30, 40, Rgba(200, 100, 50, 255));
  // One corner in another colour shows that colours go out per vertex rather than once per
  // polygon.
  poly.c[2] = Rgba(1, 2, 3, 4);
  ASSERT_TRUE(poly.Attach(GLV_Debug, 0));

  const auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 1u);
  const glModelPacket* packet = drawn[0];
  EXPECT_EQ(packet->numVertices, 4);
  EXPECT_EQ(packet->primType, GLP_QuadList);
  ASSERT_EQ(packet->numStreams, 2);
  EXPECT_EQ(packet->streams[0].id, GLStream_Position);
  EXPECT_EQ(packet->streams[1].id, GLStream_Colour);
  EXPECT_EQ(packet->state.program, tzStringHash("2d unlit"));
  EXPECT_EQ(packet->state.matrix, glGetIdentityMatrix());
  const f32 want[4][2] = {{10, 20}, {10, 60}, {40, 60}, {40, 20}};
  for (int v = 0; v < 4; ++v) {
    const tzVector3 p = Position(packet, v);
    EXPECT_EQ(p.x, want[v][0]);
    EXPECT_EQ(p.y, want[v][1]);
    EXPECT_EQ(p.z, 0.5f) << "the depth goes out as the third coordinate";
  }
  EXPECT_TRUE(SameColour(Colour(packet, 0), Rgba(200, 100, 50, 255)));
  EXPECT_TRUE(SameColour(Colour(packet, 2), Rgba(1, 2, 3, 4)));
}

TEST_F(ImmediateTest, TexturedPolygonAlsoSendsDiffuseTexcoords) {
  glSetCurrentTexture(kDiffuse, GLTT_Diffuse);
  glPoly2 poly = Rectangle(0, 0, 8, 8, Rgba(255, 255, 255, 255));
  poly.uv[2] = {{{0.5f, 0.25f}}};
  ASSERT_TRUE(poly.Attach(GLV_Debug, 0));

  const auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 1u);
  const glModelPacket* packet = drawn[0];
  ASSERT_EQ(packet->numStreams, 3);
  EXPECT_EQ(packet->streams[2].id, GLStream_Diffuse);
  EXPECT_EQ(packet->state.texture[GLTT_Diffuse], kDiffuse);
  // Texcoords are sent as 16-bit integers in 1024ths: 1.0 becomes 1024, and the altered corner
  // (0.5, 0.25) becomes (512, 256).
  const s16 want[4][2] = {{0, 0}, {0, 1024}, {512, 256}, {1024, 0}};
  for (int v = 0; v < 4; ++v) {
    s16 uv[2];
    Texcoord(packet, v, uv);
    EXPECT_EQ(uv[0], want[v][0]) << "vertex " << v;
    EXPECT_EQ(uv[1], want[v][1]) << "vertex " << v;
  }
}

TEST_F(ImmediateTest, AttachUsesTheGivenProgramMatrixAndLayerThenRestoresTheState) {
  const u32 matrix = glAllocMatrix();
  // Neither value is what the attach uses, so a missing restore would show in the last two checks.
  glSetCurrentProgram(0x77);
  glSetCurrentMatrix(0x88);
  glPoly2 poly = Rectangle(0, 0, 1, 1, Rgba(0, 0, 0, 255));
  ASSERT_TRUE(poly.Attach(GLV_Debug, 3, &matrix, 0x4242));

  const auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->state.program, 0x4242u);
  EXPECT_EQ(drawn[0]->state.matrix, matrix);
  // The second argument of Attach picks the layer, and the packet has to be in that layer's tree.
  EXPECT_EQ(gl_ViewGetRenderList(GLV_Debug)->texPacketTree[3]->CountElements(), 1u);
  EXPECT_EQ(CurrentProgram(), 0x77u);
  EXPECT_EQ(CurrentMatrix(), 0x88u);
}

TEST_F(ImmediateTest, PolygonsRefuseTextureSlotsOtherThanDiffuse) {
  glSetCurrentTexture(kDiffuse, GLTT_Diffuse);
  // A second texture slot in use makes the attach fail, even with a diffuse texture set. The
  // failure must queue nothing and leave the current program alone.
  glSetCurrentTexture(0x999, GLTT_Gloss);
  glSetCurrentProgram(0x77);
  glPoly2 poly = Rectangle(0, 0, 1, 1, Rgba(0, 0, 0, 255));
  EXPECT_FALSE(poly.Attach(GLV_Debug, 0));
  EXPECT_TRUE(DrawnIn(GLV_Debug).empty());
  EXPECT_EQ(CurrentProgram(), 0x77u);
}

// ---- many polygons ----------------------------------------------------------------------------------

TEST_F(ImmediateTest, TexturedBatchIsOneMeshCarryingTheMatrixAndUserData) {
  // The bound texture selects the path that writes all polygons into one mesh. Without it the
  // matrix and the user data would be ignored, as the next test shows.
  glSetCurrentTexture(kDiffuse, GLTT_Diffuse);
  std::vector<glPoly2> polys;
  for (int i = 0; i < 100; ++i) polys.push_back(Rectangle(f32(i), 0, 1, 1, Rgba(u8(i), 0, 0, 255)));
  polys[99].z = -2.0f;
  const u32 matrix = glAllocMatrix();
  // The block's kind decides its place: the packet must hold this same pointer in userData under
  // GLUD_ConstantColour.
  void* block = glUserAlloc(GLUD_ConstantColour, sizeof(u32), /*resource=*/false);
  ASSERT_NE(block, nullptr);
  glSetCurrentProgram(0x77);

  ASSERT_TRUE(glAttachPoly2(GLV_Debug, 100, polys.data(), &matrix, block));
  const auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 1u);
  const glModelPacket* packet = drawn[0];
  EXPECT_EQ(packet->numVertices, 400);
  EXPECT_EQ(packet->numStreams, 3);
  EXPECT_EQ(packet->state.program, tzStringHash("2d unlit"));
  EXPECT_EQ(packet->state.matrix, matrix);
  ASSERT_NE(packet->userData, nullptr);
  EXPECT_EQ(packet->userData[GLUD_ConstantColour], block);
  // Polygon i owns vertices 4i to 4i + 3. Corner 2 is the bottom right, so for polygon 37 its x is
  // 37 + 1 = 38.
  EXPECT_EQ(Position(packet, 4 * 37 + 2).x, 38.0f) << "polygon 37, corner 2";
  EXPECT_EQ(Position(packet, 4 * 99).z, -2.0f) << "each polygon keeps its own depth";
  EXPECT_TRUE(SameColour(Colour(packet, 4 * 37), Rgba(37, 0, 0, 255)));
  EXPECT_EQ(CurrentProgram(), 0x77u);
  EXPECT_EQ(CurrentMatrix(), glGetIdentityMatrix());
}

// With no texture bound, each polygon becomes a packet of its own with the identity matrix and no
// user data, whatever the caller passed. The call still returns true, so a caller that depends on
// its matrix gets no sign that it was dropped.
TEST_F(ImmediateTest, UntexturedBatchDrawsEachPolygonAloneIgnoringMatrixAndUserData) {
  std::vector<glPoly2> polys;
  for (int i = 0; i < 100; ++i) polys.push_back(Rectangle(f32(i), 0, 1, 1, Rgba(0, 0, 0, 255)));
  const u32 matrix = glAllocMatrix();
  void* block = glUserAlloc(GLUD_ConstantColour, sizeof(u32), /*resource=*/false);

  ASSERT_TRUE(glAttachPoly2(GLV_Debug, 100, polys.data(), &matrix, block));
  const auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 100u);
  for (const glModelPacket* packet : drawn) {
    EXPECT_EQ(packet->numVertices, 4);
    EXPECT_EQ(packet->numStreams, 2);
    EXPECT_EQ(packet->state.matrix, glGetIdentityMatrix());
    EXPECT_EQ(packet->userData, nullptr);
  }
}

TEST_F(ImmediateTest, FailedBatchLeavesProgramAndMatrixAsTheyWere) {
  // The texture is needed to reach the vertex limit, since that path puts the whole batch in one
  // packet; untextured polygons go out four vertices at a time.
  glSetCurrentTexture(kDiffuse, GLTT_Diffuse);
  glSetCurrentProgram(0x77);
  glSetCurrentMatrix(0x88);
  // One vertex more than a packet can count.
  const int count = GL_MESH_MAX_VERTS / 4 + 1;
  std::vector<glPoly2> polys(count, Rectangle(0, 0, 1, 1, Rgba(0, 0, 0, 255)));
  const u32 matrix = glAllocMatrix();
  // The failure comes after a program and matrix were passed for the batch, so both current values
  // are checked against the ones set above.
  EXPECT_FALSE(glAttachPoly2(GLV_Debug, count, polys.data(), &matrix, nullptr));
  EXPECT_TRUE(DrawnIn(GLV_Debug).empty());
  EXPECT_EQ(CurrentProgram(), 0x77u);
  EXPECT_EQ(CurrentMatrix(), 0x88u);
}

TEST_F(ImmediateTest, BatchCountsOutsideTheArrayAreHandled) {
  glPoly2 poly = Rectangle(0, 0, 1, 1, Rgba(0, 0, 0, 255));
  // A count of zero is success with nothing queued. A negative count, or a positive one with a
  // null array, is refused.
  EXPECT_TRUE(glAttachPoly2(GLV_Debug, 0, &poly, nullptr, nullptr)) << "nothing to draw";
  EXPECT_FALSE(glAttachPoly2(GLV_Debug, -1, &poly, nullptr, nullptr));
  EXPECT_FALSE(glAttachPoly2(GLV_Debug, 2, nullptr, nullptr, nullptr));
  EXPECT_TRUE(DrawnIn(GLV_Debug).empty());
}

// ---- world quads ------------------------------------------------------------------------------------

TEST_F(ImmediateTest, QuadRectangleGoesThroughTheMatrixWithFlippedTexcoords) {
  tzMatrix4 m;
  m.SetIdentity();
  // Row vectors keep the translation in the fourth row, so this matrix puts the quad's centre at
  // (10, 20, 30).
  m.m41 = 10;
  m.m42 = 20;
  m.m43 = 30;
  // a and b are the u at the low and high x side, e and f the v at the low and high y side.
  // Flipping an axis swaps its pair and leaves the positions as they are.
  struct Case {
    bool flipU, flipV;
    f32 a, b, e, f;
  };
  const Case cases[] = {{false, false, 0, 1, 0, 1}, {true, false, 1, 0, 0, 1},
                        {false, true, 0, 1, 1, 0},  {true, true, 1, 0, 1, 0}};
  for (const Case& c : cases) {
    glQuad3 quad = {};
    quad.SetupRotatedRectangle(4, 2, m, c.flipU, c.flipV);
    // Half of 4 x 2 about (10, 20) gives x 8 to 12 and y 19 to 21. Quads go along x first from the
    // low corner, unlike glPoly2, whose second corner lies along y.
    const f32 want[4][3] = {{8, 19, 30}, {12, 19, 30}, {12, 21, 30}, {8, 21, 30}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(quad.pos[i].x, want[i][0]);
      EXPECT_EQ(quad.pos[i].y, want[i][1]);
      EXPECT_EQ(quad.pos[i].z, want[i][2]);
      // The set-up makes the corners opaque white although the quad began zeroed, so a colour has
      // to be set after it, not before.
      EXPECT_TRUE(SameColour(quad.c[i], Rgba(255, 255, 255, 255)));
    }
    const f32 uv[4][2] = {{c.a, c.e}, {c.b, c.e}, {c.b, c.f}, {c.a, c.f}};
    ExpectCorners(quad.uv, uv, 0.0f);
  }
}

TEST_F(ImmediateTest, QuadModelTakesTheDefaultProgramOnlyWhenAsked) {
  glSetCurrentProgram(0x77);
  tzMatrix4 m;
  m.SetIdentity();
  glQuad3 quad = {};
  quad.SetupRotatedRectangle(1, 1, m, false, false);
  quad.SetColour(9, 8, 7, 6);

  // The default program goes into the packet's state and the current program stays 0x77.
  const glModel* withDefault = quad.GetModel(true);
  ASSERT_NE(withDefault, nullptr);
  EXPECT_EQ(withDefault->packets[0].state.program, tzStringHash("3d unlit"));
  EXPECT_EQ(CurrentProgram(), 0x77u);

  const glModel* withCurrent = quad.GetModel(false);
  ASSERT_NE(withCurrent, nullptr);
  const glModelPacket& packet = withCurrent->packets[0];
  EXPECT_EQ(packet.state.program, 0x77u);
  EXPECT_EQ(packet.numVertices, 4);
  EXPECT_EQ(packet.primType, GLP_QuadList);
  // Quads send texcoords even though this test binds no texture; an untextured glPoly2 sends two
  // streams.
  ASSERT_EQ(packet.numStreams, 3);
  // A 1 x 1 quad about the origin reaches 0.5 each way, and corner 1 is at high x and low y.
  EXPECT_EQ(Position(&packet, 1).x, 0.5f);
  EXPECT_EQ(Position(&packet, 1).y, -0.5f);
  EXPECT_TRUE(SameColour(Colour(&packet, 3), Rgba(9, 8, 7, 6)));
  s16 uv[2];
  Texcoord(&packet, 2, uv);
  EXPECT_EQ(uv[0], 1024);
  EXPECT_EQ(uv[1], 1024);
}

TEST_F(ImmediateTest, QuadsAttachAtTheirLayers) {
  tzMatrix4 m;
  m.SetIdentity();
  glQuad3 quads[3] = {};
  for (glQuad3& q : quads) q.SetupRotatedRectangle(1, 1, m, false, false);
  EXPECT_TRUE(quads[0].Attach(GLV_Characters, 2, true));
  // The 3 is the number of quads, not a layer: this form takes no layer and queues at layer 0.
  // Each quad becomes its own packet, so layer 0 holds three and the view four with the one at
  // layer 2.
  EXPECT_TRUE(glAttachQuad3(GLV_Characters, 3, quads, true));
  GLRenderList* list = gl_ViewGetRenderList(GLV_Characters);
  EXPECT_EQ(list->texPacketTree[2]->CountElements(), 1u);
  EXPECT_EQ(list->texPacketTree[0]->CountElements(), 3u);
  EXPECT_EQ(DrawnIn(GLV_Characters).size(), 4u);
}

}  // namespace
