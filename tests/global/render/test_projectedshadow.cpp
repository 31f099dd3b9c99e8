// Projected character shadows: the texture pass into the target's cells and
// its pacing, the ground quad thrown along the light and its two-step fade,
// the blobs, the co-planar halves, and the shadow volumes' passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/render/projectedshadow.h"
#include "tests/global/render/render_fixture.h"

namespace {

using namespace rendertest;

// The shadow code is steered by global switches, so each test changes only the globals it needs,
// calls the render function with a caster built by Params, and reads back the packets recorded per
// view. Tests that draw more than once call DrawnTest::SetUp in between, so that counts cover only
// the latest draw.
class ProjectedShadowTest : public RenderTest {
protected:
  // Hides the base suite's setup, so it has to call it explicitly. The constant table is then
  // started once for all tests here, since they read and write graphics constants by name.
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    gl_ConstantStartup();
  }
  void TearDown() override {
    // The switches are globals that outlive a test, so whatever a test turned on would leak into
    // the next one. The alpha reference and the three fade levels go back to the values the quad
    // tests compare against.
    g_bPreview = g_bCoPlanarProjectedShadows = g_bShadowBlobs = g_bShadowBounds = false;
    g_bShadowPositionOverride = false;
    g_bProjectDirectional = g_bShadowDirectional = true;
    g_AlphaRef = 32;
    g_Alpha[0] = 180;
    g_Alpha[1] = 80;
    g_Alpha[2] = 32;
    RenderTest::TearDown();
  }

  // A caster at (0, 0, 1) lit from (0, -10, 10): the quad's side runs along
  // x, and a 2 x 2 quad (scalar 1) falls between y 0 and 3 in directional mode.
  static ProjectedShadowParams Params(glModel* model, int index) {
    // The quad stands on the ground under the caster with its top corners at z = 3, which is why a
    // light at that height is a special case further down. The model may be null for tests that
    // draw only the ground quad.
    ProjectedShadowParams p;
    p.vLight = tzVector4{{{0.0f, -10.0f, 10.0f, 1.0f}}};
    p.vPosition = tzVector3{0.0f, 0.0f, 1.0f};
    p.fRadius = 2.0f;
    p.pModel = model;
    p.fWidth = 2.0f;
    p.fHeight = 2.0f;
    p.fScalar = 1.0f;
    p.nPartitionIndex = index;
    return p;
  }

  // The frame number at which a texture of the index is redrawn in view.
  static void AtRedrawFrameFor(int index) {
    while ((glGetCurrentFrame() + static_cast<u32>(index)) % 4 != 0) gl_frameCounter += 1;
  }

  // Shadow counts and updated marks are single numbers kept in the x component of a four-component
  // constant.
  static f32 ConstantX(const char* name) { return glConstantGet(name).x; }

  // Texture coordinates are packed as signed 16-bit fixed point where 1024 stands for 1.0, so 0.75
  // is stored as 768. One step is about 0.001, which is why the comparisons allow errors of that
  // order.
  static f32 UvOf(const glModelPacket* p, int k, int axis) {
    s16 uv[2];
    gldrawntest::Texcoord(p, k, uv);
    return uv[axis] / 1024.0f;
  }

  // The shadow halves, wherever the packet hooks put them (blended, they
  // draw with the characters).
  static std::vector<const glModelPacket*> Halves() {
    // World packets come before character packets, whatever order they were submitted in. Within
    // one view the order is kept, which lets callers treat index 0 as the half nearest the caster.
    std::vector<const glModelPacket*> all;
    for (eGLView v : {GLV_WorldShadowed, GLV_Characters}) {
      auto in = DrawnIn(v);
      all.insert(all.end(), in.begin(), in.end());
    }
    return all;
  }
};

// ---- the graphics constants --------------------------------------------------------------------

TEST_F(ProjectedShadowTest, StartupReadsTheTextureCountAndTheUpdatedMarksAreConstants) {
  // The fraction tells truncation from rounding: 10.7 must give 10, where rounding would give 11.
  glConstantSet("target/pshadow_num", tzVector4{{{10.7f, 0.0f, 0.0f, 0.0f}}});
  ShadowStartup();
  EXPECT_EQ(MaxProjectedShadows, 10) << "the count truncated";
  // The constant's name carries the index as two digits, so index 3 is read back as 03. Index 12
  // is checked again at the end to show that writing one mark leaves the others alone.
  SetCharacterShadowUpdated(12, true);
  EXPECT_EQ(ConstantX("target/pshadow_updated12"), 1.0f);
  SetCharacterShadowUpdated(3, true);
  SetCharacterShadowUpdated(3, false);
  EXPECT_EQ(ConstantX("target/pshadow_updated03"), 0.0f);
  EXPECT_EQ(ConstantX("target/pshadow_updated12"), 1.0f);
}

// ---- the texture pass --------------------------------------------------------------------------

TEST_F(ProjectedShadowTest, CellsLieFourToARowOf160By148) {
  struct Case {
    int index;
    u16 x, y;
  };
  // The column is the index modulo 4 and the row is the index divided by 4. Index 9 gives column 1
  // and row 2, hence x = 160 and y = 296; index 3 is the last cell of the first row.
  for (const Case& c : {Case{0, 0, 0}, Case{3, 480, 0}, Case{5, 160, 148}, Case{9, 160, 296}}) {
    u16 x, y, w, h;
    projectedshadow::CellOf(c.index, &x, &y, &w, &h);
    EXPECT_EQ(x, c.x) << c.index;
    EXPECT_EQ(y, c.y) << c.index;
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 148);
  }
}

// The cell index is added to the frame number before the modulo, so neighbouring cells redraw in
// different frames. For index 1, out of view needs frame + 1 divisible by 4, which gives 3, 7 and
// 11; in view needs it divisible by 2, which gives the odd frames.
TEST_F(ProjectedShadowTest, TexturesRedrawEverySecondFrameInViewAndEveryFourthOutStaggeredByTheCell) {
  std::vector<u32> outOfView, inView;
  for (u32 frame = 0; frame < 12; ++frame) {
    if (projectedshadow::RedrawsInFrame(frame, 1, false)) outOfView.push_back(frame);
    if (projectedshadow::RedrawsInFrame(frame, 1, true)) inView.push_back(frame);
  }
  EXPECT_EQ(outOfView, (std::vector<u32>{3, 7, 11}));
  EXPECT_EQ(inView, (std::vector<u32>{1, 3, 5, 7, 9, 11}));
}

TEST_F(ProjectedShadowTest, TheCharacterIsDrawnBlackIntoItsCellFromTheLight) {
  HandModel model({Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2}), Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2})});
  glModelPacket& detail = model.Get()->packets[1];
  // Only the second packet gets a detail map, and both its texture slot and its bit in texconfig
  // are set. Both packets start at diffuse level 20, so the 63 expected later on this one must
  // come from the shadow pass.
  detail.state.texture[GLTT_Detail] = glGetTexture("test/dirt");
  detail.state.texconfig = static_cast<u8>(detail.state.texconfig | (1u << GLTT_Detail));
  glSetTextureState(detail.state.texturestate, GLTS_DiffuseLevel, 20);
  glSetTextureState(model.Get()->packets[0].state.texturestate, GLTS_DiffuseLevel, 20);
  // Light data is attached to the model's packets so that its absence on the drawn ones proves the
  // pass removed it from copies.
  for (u32 i = 0; i < 2; ++i) glUserAttach(m_World->m_pIntensityData, &model.Get()->packets[i], false);

  // Cleared first, so that the 1 read after the draw can only have been written by it.
  SetCharacterShadowUpdated(7, false);
  AtRedrawFrameFor(7);   // the bare world's frustum holds everything: in view
  const ProjectedShadowParams params = Params(model.Get(), 7);
  RenderCharacterIntoTexture(params);
  const auto drawn = DrawnIn(GLV_ShadowTexture);
  ASSERT_EQ(drawn.size(), 2u);
  for (const glModelPacket* p : drawn) {
    EXPECT_FALSE(glUserHasType(GLUD_Light, p)) << "no light block";
    EXPECT_EQ(p->state.texture[GLTT_Diffuse], BlackTexture);
    ASSERT_TRUE(glUserHasType(GLUD_Viewport, p));
    GLViewportUserData v;
    std::memcpy(&v, glUserGetData(p->userData[GLUD_Viewport]), sizeof v);
    // Index 7 lies in column 3 of row 1, so the viewport starts at 3 * 160 = 480 and 148.
    EXPECT_EQ(v.x, 480);
    EXPECT_EQ(v.y, 148);
    EXPECT_EQ(v.w, 160);
    EXPECT_EQ(v.h, 148);
    // The camera 0.125 radii along the light from the caster, the cone that
    // just holds the caster's sphere.
    const tzVector3 eye{0.0f, -10.0f * 0.25f, 1.0f + 10.0f * 0.25f};
    tzMatrix4 view, projection;
    glMatrixLookAt(view, eye, params.vPosition, tzVector3{0.0f, 0.0f, 1.0f});
    // The eye is 2.5 back in y and 2.5 up, so d is about 3.54. Angles from tzACos count 65536 to a
    // full turn and 0x4000 is a quarter, so the half angle is 90 degrees minus acos(2 / d), that
    // is asin(2 / d), about 34.4 degrees. The near plane touches the sphere at d - 2, about 1.54,
    // and the far plane lies 8 beyond it.
    const f32 d = std::sqrt(2.5f * 2.5f * 2.0f);
    const f32 fov = 2.0f * static_cast<f32>(0x4000 - static_cast<s32>(tzACos(2.0f / d))) * 6.2831853f / 65536.0f;
    glMatrixPerspective(projection, fov, 1.0f, d - 2.0f, d - 2.0f + 8.0f);
    const tzMatrix4 gotView = MatrixOf(v.view), gotProjection = MatrixOf(v.projection);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(gotView.e2[r][c], view.e2[r][c], 1e-4f) << r << c;
        EXPECT_NEAR(gotProjection.e2[r][c], projection.e2[r][c], 1e-4f) << r << c;
      }
  }
  EXPECT_EQ(glGetTextureState(drawn[1]->state.texturestate, GLTS_DiffuseLevel), 63u) << "the dirt-mapped packet";
  EXPECT_EQ(glGetTextureState(drawn[0]->state.texturestate, GLTS_DiffuseLevel), 20u);
  EXPECT_TRUE(glUserHasType(GLUD_Light, &model.Get()->packets[0])) << "the model's own packets keep their light";
  EXPECT_EQ(ConstantX("target/pshadow_updated07"), 1.0f);

  // The frame after, in view, is not one of this cell's.
  gl_frameCounter += 1;
  SetCharacterShadowUpdated(7, false);
  DrawnTest::SetUp();
  RenderCharacterIntoTexture(params);
  EXPECT_TRUE(DrawnIn(GLV_ShadowTexture).empty());
  EXPECT_EQ(ConstantX("target/pshadow_updated07"), 0.0f);
}

TEST_F(ProjectedShadowTest, ACharacterOutOfViewWaitsForEveryFourthFrame) {
  HandModel model({Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2})});
  // Every plane keeps x >= 100.
  for (WorldPlane& p : m_World->m_frustumPlane) p = WorldPlane{1.0f, 0.0f, 0.0f, -100.0f};
  int drawnFrames = 0;
  // Eight consecutive frames contain exactly two that satisfy the every-fourth rule, whatever
  // frame the test starts on.
  for (int f = 0; f < 8; ++f) {
    gl_frameCounter += 1;
    DrawnTest::SetUp();
    RenderCharacterIntoTexture(Params(model.Get(), 1));
    if (!DrawnIn(GLV_ShadowTexture).empty()) {
      ++drawnFrames;
      EXPECT_EQ((glGetCurrentFrame() + 1) % 4, 0u);
    }
  }
  EXPECT_EQ(drawnFrames, 2);
}

// ---- the ground quad -----------------------------------------------------------------------

TEST_F(ProjectedShadowTest, TheQuadFallsAlongTheLightAndFadesInTwoSteps) {
  struct Case {
    bool directional;
    f32 farX, farY;   // where corner 2, the quad's top, lands
  };
  // In directional mode the light vector (0, -10, 10) is used as it stands, so a top corner at
  // height 3 moves 3 along y and keeps its x. In positional mode the ray starts at the light and
  // passes the corner after dropping 7 of its 10 units, so it is stretched by 10 / 7: x goes from
  // -1 to -10 / 7 and y reaches -10 + 100 / 7 = 30 / 7.
  for (const Case& c : {Case{true, -1.0f, 3.0f}, Case{false, -1.0f - 3.0f / 7.0f, 30.0f / 7.0f}}) {
    SCOPED_TRACE(c.directional);
    DrawnTest::SetUp();
    g_bShadowDirectional = c.directional;
    RenderProjectedShadow(Params(nullptr, 7));
    const auto halves = Halves();
    ASSERT_EQ(halves.size(), 2u);
#if TZ_RELEASE
    const f32 dy = -0.125f;   // moved away from the light
#else
    const f32 dy = 0.0f;
#endif
    // Corners 0 and 1 are the bottom edge, which already touches the ground and so stays put under
    // either kind of light. All four are lifted by g_AntiFlimmer, which separates the quad from a
    // ground at z = 0.
    const tzVector3 corner[4] = {{1.0f, dy, g_AntiFlimmer},
                                 {-1.0f, dy, g_AntiFlimmer},
                                 {c.farX, c.farY + dy, g_AntiFlimmer},
                                 {-c.farX, c.farY + dy, g_AntiFlimmer}};
    // The quad is cut across the middle of its two long sides. The extra vertices let the alpha
    // follow two slopes, from 180 to 80 and from 80 to 32, which a single quad with four corner
    // values could not do.
    const tzVector3 mid12{(corner[1].x + corner[2].x) / 2, (corner[1].y + corner[2].y) / 2, g_AntiFlimmer};
    const tzVector3 mid03{(corner[0].x + corner[3].x) / 2, (corner[0].y + corner[3].y) / 2, g_AntiFlimmer};
    // Both halves list their near edge first and share the middle edge with equal positions, alpha
    // and texture coordinates, so no seam shows between them. The middle v is the average of the
    // ends: (0.666 + 0.125) / 2 = 0.3955.
    const tzVector3 expect[2][4] = {{corner[0], corner[1], mid12, mid03}, {mid03, mid12, corner[2], corner[3]}};
    const u8 alpha[2][4] = {{180, 180, 80, 80}, {80, 80, 32, 32}};
    const f32 u[2][4] = {{0.75f, 0.25f, 0.25f, 0.75f}, {0.75f, 0.25f, 0.25f, 0.75f}};
    const f32 v[2][4] = {{0.666f, 0.666f, 0.3955f, 0.3955f}, {0.3955f, 0.3955f, 0.125f, 0.125f}};
    for (int h = 0; h < 2; ++h) {
      const glModelPacket* p = halves[h];
      EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("target/pshadow07"));
      EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
      EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 0u);
      EXPECT_EQ(glGetRasterState(p->state.raster, GLS_Culling), static_cast<u32>(GLC_None));
      EXPECT_EQ(glGetTextureState(p->state.texturestate, GLTS_DiffuseWrap), static_cast<u32>(GLTM_ClampClamp));
      for (int k = 0; k < 4; ++k) {
        const tzVector3 at = gldrawntest::Position(p, k);
        EXPECT_NEAR(at.x, expect[h][k].x, 1e-4f) << h << k;
        EXPECT_NEAR(at.y, expect[h][k].y, 1e-4f) << h << k;
        EXPECT_NEAR(at.z, expect[h][k].z, 1e-6f) << h << k;
        const tzColour colour = gldrawntest::Colour(p, k);
        EXPECT_EQ(colour.c[TZ_COLOUR_ALPHA], alpha[h][k]) << h << k;
        EXPECT_EQ(colour.c[TZ_COLOUR_RED], 0) << "black";
        EXPECT_NEAR(UvOf(p, k, 0), u[h][k], 2e-3f) << h << k;
        EXPECT_NEAR(UvOf(p, k, 1), v[h][k], 2e-3f) << h << k;
      }
    }
  }
}

TEST_F(ProjectedShadowTest, WithoutOverblendingTheHalvesAreAlphaTestedCoPlanarModels) {
  // In this mode the halves leave the blended views for the co-planar one. They are alpha tested
  // against 32, the value TearDown restores in g_AlphaRef, and they write depth, unlike the
  // blended halves.
  g_bCoPlanarProjectedShadows = true;
  RenderProjectedShadow(Params(nullptr, 2));
  EXPECT_TRUE(Halves().empty());
  const auto drawn = DrawnIn(GLV_CoPlanar);
  ASSERT_EQ(drawn.size(), 2u);
  for (const glModelPacket* p : drawn) {
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTest), static_cast<u32>(GLA_Greater));
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTestRef), 32u);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthFunc), static_cast<u32>(GLD_Less));
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthTest), 1u);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 1u);
    EXPECT_TRUE(glUserHasType(GLUD_CoPlanar, p));
    EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("target/pshadow02"));
  }
}

TEST_F(ProjectedShadowTest, BlobsOnlyDrawNoTextureAndAWhiteSquare) {
  g_bShadowBlobs = true;
  HandModel model({Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2})});
  // Four frames in a row cover every redraw slot, so an empty shadow view cannot be put down to
  // pacing.
  for (int f = 0; f < 4; ++f) {
    gl_frameCounter += 1;
    RenderCharacterIntoTexture(Params(model.Get(), 0));
  }
  EXPECT_TRUE(DrawnIn(GLV_ShadowTexture).empty());
  ProjectedShadowParams params = Params(nullptr, 4);
  // An off-centre caster shows that the blob follows its position. The square reaches 0.625 to
  // each side, so x runs from 2.375 to 3.625 and y from -2.625 to -1.375, while the height comes
  // from the ground and not from the caster's z of 1.
  params.vPosition = tzVector3{3.0f, -2.0f, 1.0f};
  RenderProjectedShadow(params);
  const auto drawn = Halves();
  ASSERT_EQ(drawn.size(), 1u) << "one blob, not two halves";
  const glModelPacket* p = drawn[0];
  EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("global/shadeblob"));
  const tzVector3 corner[4] = {{2.375f, -2.625f, 0}, {2.375f, -1.375f, 0}, {3.625f, -1.375f, 0}, {3.625f, -2.625f, 0}};
  const f32 uv[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    const tzVector3 at = gldrawntest::Position(p, k);
    EXPECT_NEAR(at.x, corner[k].x, 1e-5f) << k;
    EXPECT_NEAR(at.y, corner[k].y, 1e-5f) << k;
    EXPECT_NEAR(at.z, g_AntiFlimmer, 1e-6f) << k;
    EXPECT_TRUE(gldrawntest::SameColour(gldrawntest::Colour(p, k), gldrawntest::Rgba(255, 255, 255, 128))) << k;
    EXPECT_NEAR(UvOf(p, k, 0), uv[k][0], 1e-3f) << k;
    EXPECT_NEAR(UvOf(p, k, 1), uv[k][1], 1e-3f) << k;
  }
}

TEST_F(ProjectedShadowTest, ALightStraightAboveOrLevelWithTheQuadGivesTheBlob) {
  struct Case {
    const char* what;
    tzVector4 light;
    bool directional;
  };
  // Each light leaves the projection without an answer. Straight above, it has no horizontal
  // direction to set the quad's side across. Level in directional mode, its rays run parallel to
  // the ground. At height 3 in positional mode, the ray through a top corner is horizontal and
  // does not come down either.
  const Case cases[] = {
      {"straight above", tzVector4{{{0.0f, 0.0f, 10.0f, 1.0f}}}, true},
      {"level, directional", tzVector4{{{0.0f, -10.0f, 0.0f, 1.0f}}}, true},
      {"level with the top corners", tzVector4{{{0.0f, -10.0f, 3.0f, 1.0f}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnTest::SetUp();
    g_bShadowDirectional = c.directional;
    ProjectedShadowParams params = Params(nullptr, 0);
    params.vLight = c.light;
    tzVector3 corners[4];
    // A false return is the signal on which RenderProjectedShadow falls back to a single blob
    // instead of two halves.
    EXPECT_FALSE(projectedshadow::ProjectedCorners(params, corners));
    RenderProjectedShadow(params);
    const auto drawn = Halves();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glGetTexture("global/shadeblob"));
  }
}

TEST_F(ProjectedShadowTest, ThePositionOverrideStandsInForTheLight) {
  g_bShadowPositionOverride = true;
  g_vShadowPosition = tzVector3{0.0f, -10.0f, 10.0f};
  ProjectedShadowParams params = Params(nullptr, 0);
  params.vLight = tzVector4{{{0.0f, 0.0f, 10.0f, 1.0f}}};   // straight above, were it used
  tzVector3 corners[4];
  // The light in params would make this return false, as in the blob test, so success alone shows
  // that the override was used. The top corner then lands at y = 3, without the release build's
  // shift, which is therefore applied after this function.
  ASSERT_TRUE(projectedshadow::ProjectedCorners(params, corners));
  EXPECT_NEAR(corners[2].y, 3.0f, 1e-5f);
  // TearDown clears the override flag but not the vector, so the test sets it again itself.
  g_vShadowPosition = tzVector3{0.0f, 17.0f, 13.0f};
}

#if TZ_RELEASE
TEST_F(ProjectedShadowTest, PartitionsCountFromZeroInEachFrame) {
  const u32 frame = glGetCurrentFrame();
  // Moving to a different frame makes the first call restart at 0, even if an index was already
  // handed out in the starting frame.
  gl_frameCounter = frame + 5;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(GetShadowPartitionIndex(), i);
  gl_frameCounter += 1;
  EXPECT_EQ(GetShadowPartitionIndex(), 0);
  EXPECT_EQ(GetShadowPartitionIndex(), 1);
}
#endif

// ---- shadow volumes --------------------------------------------------------------------------

TEST_F(ProjectedShadowTest, VolumesAddThroughFrontFacesAndSubtractThroughBackFacesIntoAlpha) {
  HandModel model({Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2}), Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 2})});
  // Shadow number 1 goes to GLV_Shadow0 and number 2 to GLV_Shadow1. The handle 0xFFFFFFFF means
  // no matrix of its own, and the packets then carry the identity matrix.
  RenderShadowModel(1, model.Get(), 0xFFFFFFFFu);
  const auto drawn = DrawnIn(GLV_Shadow0);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_TRUE(DrawnIn(GLV_Shadow1).empty());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const glModelPacket* p = drawn[i];
    // Two model packets drawn in two passes give four, with the whole additive pass ahead of the
    // subtractive one. If the subtraction came first, a target that clamps at zero would lose it
    // and the counts in alpha would not cancel.
    const bool first = i < 2;
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_Culling), static_cast<u32>(first ? GLC_Front : GLC_Back)) << i;
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaBlend),
              static_cast<u32>(first ? GLB_Additive : GLB_Subtractive))
        << i;
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 0u);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_ColourWrite), static_cast<u32>(GLCM_Alpha));
    EXPECT_EQ(p->state.texture[GLTT_Diffuse], FourTexture);
    EXPECT_EQ(p->state.matrix, glGetIdentityMatrix());
  }
  EXPECT_EQ(model.Get()->packets[0].state.texture[GLTT_Diffuse], glGetTexture("test/diffuse")) << "copies changed";

  DrawnTest::SetUp();
  const u32 handle = glAllocMatrix();
  RenderShadowModel(2, model.Get(), handle);
  const auto second = DrawnIn(GLV_Shadow1);
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[0]->state.matrix, handle);

  DrawnTest::SetUp();
  // Preview replaces the two alpha passes with a single white draw of each packet in the
  // unshadowed view, so two packets are expected instead of four. The given matrix still applies.
  g_bPreview = true;
  RenderShadowModel(1, model.Get(), handle);
  EXPECT_TRUE(DrawnIn(GLV_Shadow0).empty());
  const auto preview = DrawnIn(GLV_Unshadowed);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[0]->state.texture[GLTT_Diffuse], WhiteTexture);
  EXPECT_EQ(preview[0]->state.matrix, handle);
}

}  // namespace
