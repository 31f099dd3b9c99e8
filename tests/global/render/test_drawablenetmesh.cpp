// The goal nets' records: grabbing from the physics net, blending, the strip
// through the mesh writer or the shared permanent model, the invisible planes
// across the goal lines, the release program's darkened single net, and the
// release of the shared arrays.
#include <algorithm>
#include <vector>

#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "global/src/ai/field.h"
#include "global/src/ai/net.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/drawablenetmesh.h"
#include "global/src/world/world.h"
#include "tests/global/render/render_fixture.h"

namespace {

using namespace rendertest;

// A physics net of four particles in a strip 0 1 2 3, initialised or not.
class FourParticleNet {
public:
  // Particle i stands at x 10 + i, y 0 or 1 in turn and the given z, with texture u 100 * i and v
  // 7. A test can therefore tell from one value which particle a vertex came from: x 13 or u 300
  // means particle 3.
  explicit FourParticleNet(bool initialised, f32 z = 1.0f) : net(true) {
    net.Allocate(4, 0, 0);
    for (int i = 0; i < 4; ++i) {
      net.m_v3Position[i].Set(10.0f + static_cast<f32>(i), static_cast<f32>(i % 2), z);
      net.m_v2TextureCoords[i] = shortVector2{static_cast<s16>(100 * i), static_cast<s16>(7)};
    }
    // The fifth index goes back to particle 1, so the strip has more vertices than the net has
    // particles. Only a lookup through the indices gives x 11 at strip vertex 4.
    const u16 strip[5] = {0, 1, 2, 3, 1};
    net.SetTriStripIndices(5, strip);
    net.mbInitialized = initialised;
  }
  NetMesh net;
};

// The records and the switches they read are shared between tests through statics, so this fixture
// owns each record made by Record() and puts back the statics listed in TearDown.
class DrawableNetMeshTest : public RenderTest {
protected:
  // The animated nets have to be switched on here, since Render draws nothing while the switch is
  // off.
  void SetUp() override {
    RenderTest::SetUp();
    NetMesh::s_bAnimatedNetMeshEnabled = true;
  }
  // Records are released before the base fixture is torn down. The statics are then reset because
  // they outlive the test and would change what the next one draws.
  void TearDown() override {
    // Several records may belong to one net. The first Release drops that net's shared arrays and
    // the later ones must cope with finding them gone.
    for (DrawableNetMesh* r : m_Records) DrawableNetMesh::Release(r);
    NetMesh::s_bAnimatedNetMeshEnabled = false;
    DrawableNetMesh::siInvisiblePlaneAlpha = 0;
#if !TZ_RELEASE
    DrawableNetMesh::sbUseMeshWriter = true;
#endif
#if TZ_RELEASE
    World::sbIsHyperShootToScoreRenderingEnabled = false;
#endif
    WorldDarkening::Instance()->mPos = 0.0f;
    RenderTest::TearDown();
  }
  // The fixture keeps ownership, so a test must not release what it gets from here. The pointer
  // stays good when the vector grows, because the vector holds pointers and not the records
  // themselves.
  DrawableNetMesh* Record(int net) {
    m_Records.push_back(new DrawableNetMesh(net));
    return m_Records.back();
  }
  std::vector<DrawableNetMesh*> m_Records;
};

// The record remembers which net it was given even when it copies nothing. Its position pointer
// stays null, so Render has to stop at mbInitialized before reading any positions.
TEST_F(DrawableNetMeshTest, AnUninitialisedNetIsTakenButNotCopiedOrDrawn) {
  FourParticleNet physics(false);
  DrawableNetMesh* r = Record(0);
  r->Grab(&physics.net);
  EXPECT_EQ(r->mpNetMesh, &physics.net);
  EXPECT_FALSE(r->mbInitialized);
  EXPECT_EQ(r->mpPosition, nullptr);
  r->Render();
  EXPECT_EQ(DrawnAnywhere(), 0u);
}

TEST_F(DrawableNetMeshTest, GrabbingCopiesTheNetAndBlendingMixesOnlyInitialisedRecords) {
  FourParticleNet near(true, 1.0f), far(true, 3.0f);
  DrawableNetMesh* a = Record(0);
  DrawableNetMesh* b = Record(0);
  DrawableNetMesh* blend = Record(0);
  // This record never grabs a net, so it stands for an uninitialised source on either side of a
  // blend.
  DrawableNetMesh* empty = Record(0);
  a->Grab(&near.net);
  b->Grab(&far.net);
  ASSERT_TRUE(a->mbInitialized);
  EXPECT_EQ(a->mNumVertices, 4);
  EXPECT_EQ(a->mNumTriIndices, 5);
  EXPECT_EQ(a->mJolt, 0.0f);
  // These look at the far end of the copied data (strip entry 4, particle 3), so a copy that
  // stopped short would show. They are statics indexed by net, unlike the positions, which belong
  // to each record.
  EXPECT_EQ(DrawableNetMesh::spTriIndices[0][4], 1);
  EXPECT_EQ(DrawableNetMesh::spTexcoord[0][3].x, 300);
  EXPECT_EQ(DrawableNetMesh::spColour[0][15], 0xFF);
  EXPECT_FLOAT_EQ(b->mpPosition[2].z, 3.0f);

  blend->Blend(0.5f, *a, *empty);
  EXPECT_FALSE(blend->mbInitialized) << "an uninitialised source changes nothing";
  blend->Blend(0.25f, *a, *b);
  ASSERT_TRUE(blend->mbInitialized);
  // The weight belongs to the second record: 0.75 * 1 + 0.25 * 3 = 1.5. Swapped weights would give
  // 2.5. Both nets have the same x, so particle 3 stays at 13.
  EXPECT_FLOAT_EQ(blend->mpPosition[2].z, 1.5f);
  EXPECT_FLOAT_EQ(blend->mpPosition[3].x, 13.0f);
  // Taken by value, so it still holds the old position if the refused blend below were to write
  // into the record.
  const tzVector3 kept = blend->mpPosition[1];
  blend->Blend(0.5f, *empty, *b);
  EXPECT_FLOAT_EQ(blend->mpPosition[1].z, kept.z);
}

TEST_F(DrawableNetMeshTest, TheMeshWriterDrawsTheStripUnsortedAndTheFourPlanes) {
  FourParticleNet physics(true);
  DrawableNetMesh* r = Record(0);
  r->Grab(&physics.net);
  r->Render();
  const auto strip = DrawnIn(GLV_UnsortedPerspective);
  ASSERT_EQ(strip.size(), 1u);
  EXPECT_EQ(strip[0]->primType, GLP_TriStrip);
  EXPECT_EQ(strip[0]->numVertices, 5);
  EXPECT_FLOAT_EQ(gldrawntest::Position(strip[0], 4).x, 11.0f) << "vertex 4 is particle 1";
  s16 uv[2];
  gldrawntest::Texcoord(strip[0], 2, uv);
  EXPECT_EQ(uv[0], 200);
  EXPECT_EQ(gldrawntest::Colour(strip[0], 0).c[3], 255);
  EXPECT_EQ(strip[0]->state.texture[GLTT_Diffuse], NetMesh::sNetTextureHandle);
  EXPECT_EQ(strip[0]->state.program, UnlitProgram);
  // The strip leaves the depth buffer alone and is not culled, so the net shows from both sides.
  EXPECT_EQ(glGetRasterState(strip[0]->state.raster, GLS_DepthWrite), 0u);
  EXPECT_EQ(glGetRasterState(strip[0]->state.raster, GLS_Culling), static_cast<u32>(GLC_None));

  const auto planes = DrawnIn(GLV_InvisiblePlane);
  ASSERT_EQ(planes.size(), 4u);
  // The sorted expectations further down rely on this goal line being the one at positive x; the
  // other goal is its mirror image at -x.
  const f32 x = cField::GetGoalLineX(1);
  std::vector<f32> xs;
  for (const glModelPacket* p : planes) {
    EXPECT_EQ(gldrawntest::Colour(p, 0).c[3], 0) << "invisible by default";
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 1u) << "but writing depth";
    // The mean of the four corners gives the plane's place along x. The highest z is compared with
    // the net height, and top starts below any height expected here.
    f32 cx = 0.0f, top = -1.0f;
    for (int v = 0; v < 4; ++v) {
      cx += gldrawntest::Position(p, v).x / 4.0f;
      top = std::max(top, gldrawntest::Position(p, v).z);
    }
    EXPECT_NEAR(top, cNet::m_fNetHeight, 1e-3f);
    xs.push_back(cx);
  }
  // Sorting makes the check independent of the order in which the planes are drawn. Each goal line
  // has a pair of planes, 0.05 to either side of it.
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], -x - 0.05f, 1e-3f);
  EXPECT_NEAR(xs[1], -x + 0.05f, 1e-3f);
  EXPECT_NEAR(xs[2], x - 0.05f, 1e-3f);
  EXPECT_NEAR(xs[3], x + 0.05f, 1e-3f);

  // The packets of the first Render have to be cleared from the views, or eight planes would be
  // counted instead of four.
  glplatFrameAllocNextFrame();
  gl_ViewReset();
  DrawableNetMesh::siInvisiblePlaneAlpha = 255;
  r->Render();
  const auto shown = DrawnIn(GLV_InvisiblePlane);
  ASSERT_EQ(shown.size(), 4u);
  const tzColour yellow = gldrawntest::Colour(shown[0], 2);
  EXPECT_EQ(yellow.c[0], 255);
  EXPECT_EQ(yellow.c[1], 255);
  EXPECT_EQ(yellow.c[2], 0);
  EXPECT_EQ(yellow.c[3], 255);
}

// Either switch alone is enough to stop the drawing, so each is turned off while the other is on.
TEST_F(DrawableNetMeshTest, NothingIsDrawnUnlessTheNetsAreClothAndSwitchedOn) {
  FourParticleNet physics(true);
  DrawableNetMesh* r = Record(1);
  r->Grab(&physics.net);
  NetMesh::s_bAnimatedNetMeshEnabled = false;
  r->Render();
  EXPECT_EQ(DrawnAnywhere(), 0u);
  NetMesh::s_bAnimatedNetMeshEnabled = true;
  DrawableNetMesh::sbRenderAnimatedNetMesh = false;
  r->Render();
  // TearDown does not restore this switch, so it is put back here.
  DrawableNetMesh::sbRenderAnimatedNetMesh = true;
  EXPECT_EQ(DrawnAnywhere(), 0u);
}

#if !TZ_RELEASE
// The records share the model of net 0 while each keeps its own positions. The model must
// therefore not hold on to one record's array, or all three draws would show the same snapshot.
TEST_F(DrawableNetMeshTest, ThreeSnapshotsShareOnePermanentModelEachDrawingItsOwnPositions) {
  DrawableNetMesh::sbUseMeshWriter = false;
  FourParticleNet physics[3] = {FourParticleNet(true, 1.0f), FourParticleNet(true, 2.0f), FourParticleNet(true, 3.0f)};
  DrawableNetMesh* records[3];
  for (int i = 0; i < 3; ++i) {
    records[i] = Record(0);
    records[i]->Grab(&physics[i].net);
  }
  // The model already exists after grabbing, before anything is rendered.
  glModel* shared = DrawableNetMesh::spModel[0];
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->id, 0xFFFFFFFFu);
  for (DrawableNetMesh* r : records) r->Render();
  EXPECT_EQ(DrawableNetMesh::spModel[0], shared) << "one model for the net";
  EXPECT_TRUE(dlIsDisplayList(shared->packets[0].indexBuffer)) << "its indices made a display list";
  // Attached unshadowed; the packet hooks move blended world packets to the
  // characters' view.
  auto drawn = DrawnIn(GLV_Unshadowed);
  for (const glModelPacket* p : DrawnIn(GLV_Characters)) drawn.push_back(p);
  ASSERT_EQ(drawn.size(), 3u);
  std::vector<const void*> positions;
  for (const glModelPacket* p : drawn) positions.push_back(gldrawntest::FindStream(p, GLStream_Position)->address);
  // The packets point straight at the record's own array, with no copy in between, so a record has
  // to outlive the drawing of its packets. The search does not depend on the packets' order.
  for (DrawableNetMesh* r : records)
    EXPECT_NE(std::find(positions.begin(), positions.end(), r->mpPosition), positions.end());
  EXPECT_EQ(DrawnIn(GLV_UnsortedPerspective).size(), 0u);
  // Each of the three records adds its own four planes: 3 * 4 = 12.
  EXPECT_EQ(DrawnIn(GLV_InvisiblePlane).size(), 12u);
}
#endif

#if TZ_RELEASE
TEST_F(DrawableNetMeshTest, TheReleaseNetsDarkenWithTheWorldAndTheSuperShotShowsOne) {
  FourParticleNet physics(true);
  DrawableNetMesh* positive = Record(0);
  DrawableNetMesh* negative = Record(1);
  positive->Grab(&physics.net);
  negative->Grab(&physics.net);
  WorldDarkening::Instance()->mPos = 0.5f;
  positive->Render();
  auto strip = DrawnIn(GLV_UnsortedPerspective);
  ASSERT_EQ(strip.size(), 1u);
  // Darkening at 0.5 halves the white: 255 * 0.5 = 127.5, cut to 127. Alpha is left at 255, so the
  // net darkens without fading.
  const tzColour c = gldrawntest::Colour(strip[0], 3);
  EXPECT_EQ(c.c[0], 127);
  EXPECT_EQ(c.c[1], 127);
  EXPECT_EQ(c.c[2], 127);
  EXPECT_EQ(c.c[3], 255);

  struct Case {
    bool positiveShown;
    std::size_t positiveStrips, negativeStrips;
  };
  // Record 0 is the net at positive x and record 1 the other. Exactly one of them draws in each
  // case, and the planes go with the strip.
  for (const Case& k : {Case{true, 1, 0}, Case{false, 0, 1}}) {
    SCOPED_TRACE(k.positiveShown);
    World::sbIsHyperShootToScoreRenderingEnabled = true;
    World::sbShowPositiveXNetDuringHyperStrike = k.positiveShown;
    glplatFrameAllocNextFrame();
    gl_ViewReset();
    positive->Render();
    EXPECT_EQ(DrawnIn(GLV_UnsortedPerspective).size(), k.positiveStrips);
    EXPECT_EQ(DrawnIn(GLV_InvisiblePlane).size(), 4 * k.positiveStrips);
    // Cleared again, so that the strip of the positive net is not counted for the negative one.
    glplatFrameAllocNextFrame();
    gl_ViewReset();
    negative->Render();
    EXPECT_EQ(DrawnIn(GLV_UnsortedPerspective).size(), k.negativeStrips);
  }
}
#endif

// The records are made with new and not through Record(), because the test releases them itself
// and TearDown would release them a second time.
TEST_F(DrawableNetMeshTest, TheFirstReleaseOfANetFreesItsSharedArrays) {
  FourParticleNet physics(true);
  DrawableNetMesh* first = new DrawableNetMesh(1);
  DrawableNetMesh* second = new DrawableNetMesh(1);
  first->Grab(&physics.net);
  second->Grab(&physics.net);
  ASSERT_TRUE(DrawableNetMesh::sbStaticInitialized[1]);
  DrawableNetMesh::Release(first);
  EXPECT_FALSE(DrawableNetMesh::sbStaticInitialized[1]);
  EXPECT_EQ(DrawableNetMesh::spTriIndices[1], nullptr);
  DrawableNetMesh::Release(second);   // finds them gone
  EXPECT_FALSE(DrawableNetMesh::sbStaticInitialized[1]);
}

}  // namespace
