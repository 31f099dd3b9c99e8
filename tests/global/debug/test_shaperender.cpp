// The debug shape renderer: its four unit meshes, and what each drawing call
// puts into the frame's render lists (matrices, colour and light blocks,
// programs, raster states, vertices), in both programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/scalar.h"
#include "tests/support/headless_frame.h"

namespace {

std::vector<const glModelPacket*>& ShapeSeen() {
  static std::vector<const glModelPacket*> seen;
  return seen;
}
void ShapeRecord(eGLView, u32 flags, const glModelPacket* packet) {
  if ((flags & glv_DrawPacket) != 0 && packet != nullptr) ShapeSeen().push_back(packet);
}
std::vector<const glModelPacket*> ShapePackets(eGLView view) {
  ShapeSeen().clear();
  gl_ViewIterate(view, ShapeRecord);
  return ShapeSeen();
}

// The packet's positions, read from its position stream.
std::vector<tzVector3> Positions(const glModelPacket* packet) {
  std::vector<tzVector3> out;
  for (int s = 0; s < packet->numStreams; ++s) {
    if (packet->streams[s].id != GLStream_Position) continue;
    const u8* at = static_cast<const u8*>(packet->streams[s].address);
    for (int v = 0; v < packet->numVertices; ++v) {
      tzVector3 p;
      std::memcpy(&p, at + v * packet->streams[s].stride, sizeof(p));
      out.push_back(p);
    }
  }
  return out;
}

tzMatrix4 PacketMatrix(const glModelPacket* packet) {
  tzMatrix4 m;
  m.SetIdentity();
  glGetMatrix(packet->state.matrix, m);
  return m;
}

// A point through a packet's matrix.
[[maybe_unused]] tzVector3 Through(const glModelPacket* packet, const tzVector3& v) {
  tzVector3 out;
  tzMultPosVectorMatrix(out, v, PacketMatrix(packet));
  return out;
}

const void* Payload(const glModelPacket* packet, eGLUserData type) {
  if (packet->userData == nullptr || packet->userData[type] == nullptr) return nullptr;
  return glUserGetData(packet->userData[type]);
}

::testing::AssertionResult Near(const tzVector3& got, float x, float y, float z, float tolerance = 1e-4f) {
  if (std::fabs(got.x - x) <= tolerance && std::fabs(got.y - y) <= tolerance && std::fabs(got.z - z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << x << ", "
                                       << y << ", " << z << ")";
}

tzMatrix4 At(float x, float y, float z) {
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(tzVector3{{{x, y, z}}});
  return m;
}

const tzColour kColour = {{255, 51, 0, 102}};

// A renderer of its own per case (each case starts the graphics memory
// afresh), its meshes built, and a frame begun with the views empty.
class ShapeRenderTest : public glplattest::HeadlessFrameTest {
protected:
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    m_Render = new ShapeRender{};
    m_Render->Initialize();
#if !TZ_RELEASE
    g_bLit = true;
    g_bWire = false;
#endif
    glSetDefaultState(false);
    glBeginFrame();
  }
  void TearDown() override {
    glEndFrame();
    gl_ViewReset();
#if !TZ_RELEASE
    g_bLit = true;
    g_bWire = false;
#endif
    delete m_Render;
  }
  ShapeRender* m_Render = nullptr;
};

// ---- the meshes ----

TEST_F(ShapeRenderTest, BuildsTheFourUnitMeshes) {
  const ShapeRender& r = *m_Render;
  EXPECT_TRUE(r.m_Initialized);
  EXPECT_EQ(r.m_eView, GLV_Unshadowed);
  struct Mesh {
    const char* name;
    const PrimitiveShape& shape;
    s32 count;
    int ringStart, ringStep;   // the first ring's vertices: ringStart + k x ringStep, k = 0..15
  };
  const Mesh meshes[] = {
      {"box", r.m_Box, 36, -1, 0},
      {"open cylinder", r.m_Cylinder, 64, 0, 2},
      {"hemisphere", r.m_Hemisphere, 160, 0, 2},
      {"disc", r.m_FlatCylinderEnd, 32, 0, 2},
  };
  for (const Mesh& m : meshes) {
    SCOPED_TRACE(m.name);
    ASSERT_EQ(m.shape.vertCount, m.count);
    ASSERT_NE(m.shape.model, nullptr);
    ASSERT_EQ(m.shape.model->numPackets, 1u);
    const glModelPacket& packet = m.shape.model->packets[0];
    EXPECT_EQ(packet.numVertices, m.count);
    EXPECT_EQ(packet.primType, GLP_TriStrip);
    EXPECT_EQ(packet.numStreams, 4);
    EXPECT_EQ(packet.state.program, glGetProgram("3d unlit"));
    EXPECT_EQ(packet.state.texture[GLTT_Diffuse], glGetTexture("global/white"));
    EXPECT_EQ(glGetRasterState(packet.state.raster, GLS_DepthTest), 1u);
    // The written positions are the arrays'.
    const std::vector<tzVector3> written = Positions(&packet);
    ASSERT_EQ(static_cast<s32>(written.size()), m.count);
    for (s32 i = 0; i < m.count; ++i) {
      EXPECT_TRUE(Near(written[i], m.shape.position[i].x, m.shape.position[i].y, m.shape.position[i].z, 0.0f)) << i;
    }
    if (m.ringStart >= 0) {
      // The sixteenth column closes the ring on the first.
      const tzVector3& first = m.shape.position[m.ringStart];
      const tzVector3& sixteenth = m.shape.position[m.ringStart + 15 * m.ringStep];
      EXPECT_TRUE(Near(sixteenth, first.x, first.y, first.z, 0.0f));
      // Angle 0 lies on +y; the columns go towards +x (sines).
      EXPECT_TRUE(Near(first, 0.0f, 0.5f, first.z, 1e-5f));
      EXPECT_GT(m.shape.position[m.ringStart + m.ringStep].x, 0.0f);
      // Rim normals are the positions made unit length.
      const tzVector3& n = m.shape.normal[m.ringStart];
      const float length = std::sqrt(first.x * first.x + first.y * first.y + first.z * first.z);
      EXPECT_TRUE(Near(n, first.x / length, first.y / length, first.z / length));
    }
  }
  // The box's first face: corners 0 2 3 1 emitted c0 c1 c2 c3 c0 c2, normal -z,
  // texture corners 1 3 2 0.
  const float corners[6][3] = {{-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                               {0.5f, -0.5f, -0.5f},  {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}};
  const float tex[6][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(Near(r.m_Box.position[i], corners[i][0], corners[i][1], corners[i][2], 0.0f)) << i;
    EXPECT_TRUE(Near(r.m_Box.normal[i], 0.0f, 0.0f, -1.0f, 0.0f)) << i;
    EXPECT_EQ(r.m_Box.texcoord[i].x, tex[i][0]) << i;
    EXPECT_EQ(r.m_Box.texcoord[i].y, tex[i][1]) << i;
  }
  // The second face (corners 4 5 7 6) starts at vertex 6 with normal +z; the
  // last face's normal is -x.
  EXPECT_TRUE(Near(r.m_Box.position[6], -0.5f, -0.5f, 0.5f, 0.0f));
  EXPECT_TRUE(Near(r.m_Box.normal[6], 0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(Near(r.m_Box.normal[35], -1.0f, 0.0f, 0.0f, 0.0f));
  // The cylinder's bands run z -0.5 to 0 and 0 to 0.5; the hemisphere's last
  // ring ends at the pole; the disc alternates rim and centre.
  EXPECT_EQ(r.m_Cylinder.position[0].z, -0.5f);
  EXPECT_EQ(r.m_Cylinder.position[1].z, 0.0f);
  EXPECT_EQ(r.m_Cylinder.position[33].z, 0.5f);
  EXPECT_EQ(r.m_Cylinder.texcoord[33].y, 1.0f);
  EXPECT_TRUE(Near(r.m_Hemisphere.position[159], 0.0f, 0.0f, 0.5f));
  EXPECT_EQ(r.m_Hemisphere.texcoord[159].y, 1.0f);
  EXPECT_TRUE(Near(r.m_FlatCylinderEnd.position[1], 0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(r.m_FlatCylinderEnd.texcoord[1].y, 1.0f);
}

TEST_F(ShapeRenderTest, ASecondInitializeDoesNothing) {
  glModel* box = m_Render->m_Box.model;
  void* light = m_Render->m_pLightUserData;
  m_Render->Initialize();
  EXPECT_EQ(m_Render->m_Box.model, box);
  EXPECT_EQ(m_Render->m_pLightUserData, light);
}

TEST(ShapeBinaryAngle, MultipliesAndTruncates) {
  EXPECT_EQ(ShapeBinaryAngle(0.0f), 0);
  EXPECT_EQ(ShapeBinaryAngle(1.0f), 10430);
  // Eleven steps of 2 pi / 11 added in floats land one unit short of a turn.
  float theta = 0.0f;
  for (int i = 0; i < 11; ++i) theta += SHAPE_CIRCLE_STEP;
  EXPECT_EQ(ShapeBinaryAngle(theta), 65535);
}

// ---- solids ----

// Spheres are lit in both programs (the release program always lights).
TEST_F(ShapeRenderTest, SpheresAreTwoLitHalves) {
  m_Render->DrawSpherePrimitive(At(0.0f, 0.0f, 1.0f), 0.25f, kColour);
  const std::vector<const glModelPacket*> packets = ShapePackets(GLV_Unshadowed);
  ASSERT_EQ(packets.size(), 2u);
  for (const glModelPacket* p : packets) {
    EXPECT_EQ(p->state.program, glGetProgram("3d pointlit"));
    EXPECT_NE(Payload(p, GLUD_Diffuse), nullptr);
    EXPECT_NE(Payload(p, GLUD_Light), nullptr);
    EXPECT_EQ(p->numVertices, SHAPE_HEMISPHERE_VERTS);
  }
}

#if !TZ_RELEASE
TEST_F(ShapeRenderTest, LitSolidsCarryTheDiffuseBlockAndTheLight) {
  const tzMatrix4 world = At(1.0f, 2.0f, 3.0f);
  m_Render->DrawBoxPrimitive(world, 0.5f, 1.0f, 2.0f, kColour);
  const std::vector<const glModelPacket*> packets = ShapePackets(GLV_Unshadowed);
  ASSERT_EQ(packets.size(), 1u);
  const glModelPacket* p = packets[0];
  EXPECT_EQ(p->state.program, glGetProgram("3d pointlit"));
  const auto* diffuse = static_cast<const tzFloatColour*>(Payload(p, GLUD_Diffuse));
  ASSERT_NE(diffuse, nullptr);
  EXPECT_FLOAT_EQ(diffuse->c[0], 1.0f);
  EXPECT_FLOAT_EQ(diffuse->c[1], 0.2f);
  EXPECT_FLOAT_EQ(diffuse->c[2], 0.0f);
  EXPECT_FLOAT_EQ(diffuse->c[3], 0.4f);
  EXPECT_EQ(Payload(p, GLUD_ConstantColour), nullptr);
  const u8* light = static_cast<const u8*>(Payload(p, GLUD_Light));
  ASSERT_NE(light, nullptr);
  u32 count = 0;
  GLLightUserData record;
  std::memcpy(&count, light, sizeof(count));
  std::memcpy(&record, light + 4, sizeof(record));
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(Near(record.worldPosition, 0.5f, 0.5f, 10.0f, 0.0f));
  EXPECT_EQ(record.colour.c[2], 1.0f);
  EXPECT_EQ(record.intensity, 1.0f);
  EXPECT_EQ(record.innerRadius, 0.0f);
  EXPECT_EQ(record.outerRadius, 30.0f);
  // Scale (1, 2, 4), then the world matrix: the unit box's far corner lands
  // at the world origin plus the half extents.
  EXPECT_TRUE(Near(Through(p, tzVector3{{{0.5f, 0.5f, 0.5f}}}), 1.5f, 3.0f, 5.0f));
  // The prebuilt model itself is untouched: the copy carries the changes.
  EXPECT_NE(p, &m_Render->m_Box.model->packets[0]);
  EXPECT_EQ(m_Render->m_Box.model->packets[0].userData, nullptr);
}

#endif

#if !TZ_RELEASE
TEST_F(ShapeRenderTest, UnlitSolidsCarryTheConstantColour) {
  g_bLit = false;
  m_Render->DrawSpherePrimitive(At(0.0f, 0.0f, 1.0f), 0.25f, kColour);
  const std::vector<const glModelPacket*> packets = ShapePackets(GLV_Unshadowed);
  ASSERT_EQ(packets.size(), 2u);
  float topZ[2];
  for (int i = 0; i < 2; ++i) {
    const glModelPacket* p = packets[i];
    EXPECT_EQ(p->state.program, glGetProgram("3d unlit"));
    EXPECT_EQ(Payload(p, GLUD_Light), nullptr);
    EXPECT_EQ(Payload(p, GLUD_Diffuse), nullptr);
    const void* constant = Payload(p, GLUD_ConstantColour);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(std::memcmp(constant, &kColour, 4), 0);
    // The hemisphere's pole, scaled by 2 x radius.
    topZ[i] = Through(p, tzVector3{{{0.0f, 0.0f, 0.5f}}}).z;
  }
  // One half up, the other turned over.
  EXPECT_NEAR(std::fmax(topZ[0], topZ[1]), 1.25f, 1e-5f);
  EXPECT_NEAR(std::fmin(topZ[0], topZ[1]), 0.75f, 1e-5f);
}

// The capsule's and the flat cylinder's three pieces: where each end's pole
// (or centre) and the body's ends land.
TEST_F(ShapeRenderTest, CapsulesAndFlatCylindersPlaceTheirPieces) {
  struct Case {
    const char* name;
    bool capsule;
    float radius, length;
    int axis;
    tzVector3 direction;   // the axis in world terms
    float endCentre;       // where each end piece sits along the axis (plus and minus)
  };
  const Case cases[] = {
      {"capsule along z", true, 0.5f, 3.0f, 2, {{{0, 0, 1}}}, 1.0f},
      {"short capsule: ends crossed", true, 1.0f, 1.0f, 2, {{{0, 0, 1}}}, -0.5f},
      {"flat cylinder, axis 5 is z", false, 0.5f, 2.0f, 5, {{{0, 0, 1}}}, 1.0f},
      {"flat cylinder along x", false, 0.5f, 2.0f, 0, {{{1, 0, 0}}}, 1.0f},
      {"flat cylinder along y", false, 0.5f, 2.0f, 1, {{{0, 1, 0}}}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gl_ViewReset();
    if (c.capsule) {
      m_Render->DrawCapsulePrimitive(At(10.0f, 0.0f, 0.0f), c.radius, c.length, kColour);
    } else {
      m_Render->DrawFlatCylinderPrimitive(At(10.0f, 0.0f, 0.0f), c.radius, c.length, kColour, c.axis);
    }
    const std::vector<const glModelPacket*> packets = ShapePackets(GLV_Unshadowed);
    ASSERT_EQ(packets.size(), 3u);
    const glModel* endModel = c.capsule ? m_Render->m_Hemisphere.model : m_Render->m_FlatCylinderEnd.model;
    std::vector<float> ends;
    int bodies = 0;
    for (const glModelPacket* p : packets) {
      const tzVector3 origin = Through(p, tzVector3{{{0.0f, 0.0f, 0.0f}}});
      const float along = (origin.x - 10.0f) * c.direction.x + origin.y * c.direction.y + origin.z * c.direction.z;
      if (p->numVertices == endModel->packets[0].numVertices) {
        ends.push_back(along);
        // The end's outward direction: the hemisphere's pole (or the disc's
        // normal) points away from the centre, even when crossed.
        const tzVector3 pole = Through(p, tzVector3{{{0.0f, 0.0f, 0.5f}}});
        const float poleAlong = (pole.x - 10.0f) * c.direction.x + pole.y * c.direction.y + pole.z * c.direction.z;
        EXPECT_NEAR(std::fabs(poleAlong - along), c.radius, 1e-5f);
        EXPECT_GT((poleAlong - along) * (along >= 0.0f ? 1.0f : -1.0f) * (c.endCentre >= 0.0f ? 1.0f : -1.0f), 0.0f);
      } else {
        ++bodies;
        EXPECT_EQ(p->numVertices, m_Render->m_Cylinder.vertCount);
        const float straight = c.capsule ? c.length - 2.0f * c.radius : c.length;
        const tzVector3 top = Through(p, tzVector3{{{0.0f, 0.0f, 0.5f}}});
        const float topAlong = (top.x - 10.0f) * c.direction.x + top.y * c.direction.y + top.z * c.direction.z;
        EXPECT_NEAR(std::fabs(topAlong), std::fabs(straight) / 2.0f, 1e-5f);
        EXPECT_NEAR(topAlong * (straight >= 0.0f ? 1.0f : -1.0f) * (c.axis == 1 ? -1.0f : 1.0f),
                    std::fabs(straight) / 2.0f, 1e-5f);
      }
    }
    EXPECT_EQ(bodies, 1);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(std::fmax(ends[0], ends[1]), std::fabs(c.endCentre), 1e-5f);
    EXPECT_NEAR(std::fmin(ends[0], ends[1]), -std::fabs(c.endCentre), 1e-5f);
  }
}

TEST_F(ShapeRenderTest, AMeshWithoutAModelDrawsNothing) {
  m_Render->m_Box.model = nullptr;
  m_Render->DrawBoxPrimitive(At(0, 0, 0), 1.0f, 1.0f, 1.0f, kColour);
  EXPECT_TRUE(ShapePackets(GLV_Unshadowed).empty());
}

#endif

// ---- lines and circles ----

TEST_F(ShapeRenderTest, LinesDrawWithOrWithoutTheDepthTest) {
  for (bool depth : {true, false}) {
    SCOPED_TRACE(depth ? "depth test" : "through everything");
    gl_ViewReset();
    m_Render->DrawLine3D(tzVector3{{{1, 2, 3}}}, tzVector3{{{4, 5, 6}}}, kColour, depth);
    const std::vector<const glModelPacket*> packets = ShapePackets(GLV_Unshadowed);
    ASSERT_EQ(packets.size(), 1u);
    const glModelPacket* p = packets[0];
    EXPECT_EQ(p->primType, GLP_LineList);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthTest), depth ? 1u : 0u);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), depth ? 1u : 0u);
    EXPECT_EQ(p->state.program, glGetProgram("3d unlit"));
    const std::vector<tzVector3> v = Positions(p);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(Near(v[0], 1, 2, 3, 0.0f));
    EXPECT_TRUE(Near(v[1], 4, 5, 6, 0.0f));
  }
}

#if !TZ_RELEASE
// The debug views' tests read a record of the lines and the debug font's
// prints; the program never turns it on, and the drawing is the same either way.
TEST_F(ShapeRenderTest, TheRecordIsOffUnlessATestTurnsItOn) {
  EXPECT_EQ(g_pShapeRenderRecord, nullptr);
  EXPECT_EQ(g_pglFontRecord, nullptr);
  ShapeRenderRecord shapes;
  glFontRecord font;
  m_Render->DrawLine3D(tzVector3{{{1, 2, 3}}}, tzVector3{{{4, 5, 6}}}, kColour, true);
  g_pShapeRenderRecord = &shapes;
  g_pglFontRecord = &font;
  m_Render->DrawLine3D(tzVector3{{{7, 8, 9}}}, tzVector3{{{1, 0, 0}}}, kColour, false);
  glFontPrint(GLV_Debug, 3.0f, 38.0f, kColour, "text");
  g_pShapeRenderRecord = nullptr;
  g_pglFontRecord = nullptr;
  m_Render->DrawLine3D(tzVector3{{{0, 0, 0}}}, tzVector3{{{1, 1, 1}}}, kColour, true);
  glFontPrint(GLV_Debug, 0.0f, 0.0f, "unrecorded");

  ASSERT_EQ(shapes.lines.size(), 1u);
  EXPECT_TRUE(Near(shapes.lines[0].from, 7, 8, 9, 0.0f));
  EXPECT_TRUE(Near(shapes.lines[0].to, 1, 0, 0, 0.0f));
  EXPECT_FALSE(shapes.lines[0].depthTest);
  EXPECT_EQ(shapes.lines[0].colour.c[1], 51);
  ASSERT_EQ(font.prints.size(), 1u);
  EXPECT_EQ(font.prints[0].view, GLV_Debug);
  EXPECT_EQ(font.prints[0].x, 3.0f);
  EXPECT_EQ(font.prints[0].y, 38.0f);
  EXPECT_EQ(font.prints[0].text, "text");
  EXPECT_EQ(ShapePackets(GLV_Unshadowed).size(), 3u) << "every line is drawn, recorded or not";
}

TEST_F(ShapeRenderTest, CirclesAndEllipsesAreTwelvePointStrips) {
  struct Case {
    const char* name;
    float radius, scaleX, scaleY;
    bool wire;
  };
  const Case cases[] = {
      {"circle", 2.0f, 1.0f, 1.0f, false},
      {"radius 0: twelve equal points", 0.0f, 1.0f, 1.0f, false},
      {"ellipse: x with the sine, y with the cosine", 1.0f, 3.0f, 0.5f, true},
  };
  const tzVector3 centre = {{{1.0f, -1.0f, 0.25f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gl_ViewReset();
    g_bWire = c.wire;
    m_Render->DrawEllipse2D(centre, c.radius, c.scaleX, c.scaleY, kColour);
    const std::vector<const glModelPacket*> packets = ShapePackets(GLV_Unshadowed);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0]->primType, GLP_LineStrip);
    EXPECT_EQ(glGetRasterState(packets[0]->state.raster, GLS_FillMode), c.wire ? 1u : 0u);
    EXPECT_EQ(glGetRasterState(packets[0]->state.raster, GLS_DepthTest), 1u);
    const std::vector<tzVector3> v = Positions(packets[0]);
    ASSERT_EQ(v.size(), 12u);
    // Angle 0 on +y; a quarter of the way round (binary angle near 16384) on +x.
    EXPECT_TRUE(Near(v[0], centre.x, centre.y + c.scaleY * c.radius, centre.z, 1e-5f));
    float theta = 0.0f;
    for (int i = 0; i < 12; ++i) {
      f32 s = 0.0f, co = 0.0f;
      tzSinCos(&s, &co, ShapeBinaryAngle(theta));
      EXPECT_TRUE(Near(v[i], centre.x + c.scaleX * c.radius * s, centre.y + c.scaleY * c.radius * co, centre.z, 1e-5f))
          << i;
      theta += SHAPE_CIRCLE_STEP;
    }
    // The twelfth point falls just short of the first.
    EXPECT_NEAR(v[11].x, v[0].x, 1e-3f * (c.radius + 1.0f));
    EXPECT_NEAR(v[11].y, v[0].y, 1e-3f * (c.radius + 1.0f));
    if (c.radius > 0.0f) {
      EXPECT_LT(v[11].x, v[0].x);
    }
  }
  gl_ViewReset();
  m_Render->DrawCircle2D(centre, 2.0f, kColour);
  const std::vector<const glModelPacket*> circle = ShapePackets(GLV_Unshadowed);
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_TRUE(Near(Positions(circle[0])[3], centre.x + 2.0f * tzSin(ShapeBinaryAngle(3 * SHAPE_CIRCLE_STEP)),
                   centre.y + 2.0f * tzCos(ShapeBinaryAngle(3 * SHAPE_CIRCLE_STEP)), centre.z, 1e-4f));
}

#endif

// ---- screen rectangles ----

TEST_F(ShapeRenderTest, RectanglesGoToTheirViewBlendedAndAlphaTested) {
  struct Case {
    int view;
    eGLView target;
  };
  const Case cases[] = {{-1, GLV_Debug}, {GLV_Transitions, GLV_Transitions}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    gl_ViewReset();
    m_Render->DrawRectangle2D(10.0f, 20.0f, 100.0f, 50.0f, 7.0f, kColour, c.view);
    EXPECT_TRUE(ShapePackets(GLV_Unshadowed).empty());
    const std::vector<const glModelPacket*> packets = ShapePackets(c.target);
    ASSERT_EQ(packets.size(), 1u);
    const glModelPacket* p = packets[0];
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaBlend), 1u);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTest), 1u);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTestRef), 0u);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthTest), 0u);
    EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("global/white"));
    const std::vector<tzVector3> v = Positions(p);
    ASSERT_GE(v.size(), 4u);
    // (x, y), (x, y + h), (x + w, y + h), (x + w, y), at the given depth.
    const float corners[4][2] = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].x, corners[i][0]) << i;
      EXPECT_EQ(v[i].y, corners[i][1]) << i;
    }
  }
}

}  // namespace
