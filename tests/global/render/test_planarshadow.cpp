// The cheap shadows: planar shadows flattened along the shadow light, the
// ball's blob shadow and glow, and the blob under a power-up item.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/global/src/gl/glstate.h"
#include "tests/global/render/render_fixture.h"

namespace {

using namespace rendertest;

// Flat in y and one metre wide, so its bounding box is x 0 to 1, y 0, z 0 to 2. The release quad
// test works out its expected corners from these extents, so moving a vertex moves those numbers
// too.
HandModel::Packet Upright() {
  // A triangle standing 2 m tall.
  return Triangle(tzVector3{0, 0, 0}, tzVector3{1, 0, 0}, tzVector3{0, 0, 2});
}

// Each test draws, collects the packets of a view and compares them with numbers worked out by
// hand. A planar shadow does its flattening in the packet's matrix, so it is read through Cast
// with points in model space; blobs and the reference quad hold world positions in their vertices,
// so Corner reads them directly.
class PlanarShadowTest : public RenderTest {
protected:
  // Where the shadow matrix of the packet puts the point.
  static tzVector3 Cast(const glModelPacket* packet, const tzVector3& p) {
    tzVector3 out;
    tzMultPosVectorMatrix(out, p, MatrixOf(packet->state.matrix));
    return out;
  }
  // The one blob drawn in GLV_Unshadowed per call, in drawing order.
  // Blended packets of the unshadowed view: the packet hooks draw them with
  // the characters.
  static std::vector<const glModelPacket*> Blobs() { return DrawnIn(GLV_Characters); }
  // Corner k of a blob packet and its colour and texture coordinates.
  static tzVector3 Corner(const glModelPacket* p, int k) { return gldrawntest::Position(p, k); }
};

// ---- planar shadows --------------------------------------------------------------------------

TEST_F(PlanarShadowTest, APointFallsAlongTheLightOntoTheGround) {
  HandModel model({Upright()});
  auto d = Drawable(model.Get(), tzVector3{3, -1, 0});
  d->m_translucency = 0.5f;
  d->DrawPlanarShadow();
  const auto drawn = DrawnIn(GLV_CoPlanar);
#if TZ_RELEASE
  // The release program lays its reference quad first.
  ASSERT_EQ(drawn.size(), 2u);
  // The shadow is known by its program and its translucent mark rather than by its place in the
  // list, so the test holds whichever order DrawnIn returns.
  const glModelPacket* shadow = drawn[0]->state.program == UnlitProgram && glUserHasType(GLUD_Translucent, drawn[0])
                                    ? drawn[0]
                                    : drawn[1];
#else
  ASSERT_EQ(drawn.size(), 1u);
  const glModelPacket* shadow = drawn[0];
#endif
  // The light stands at (4, 2, 10): a point h up moves by (-0.4 h, -0.2 h).
  struct Case {
    tzVector3 p;
  };
  // The throw depends on height alone, not on the distance from the light: 4/10 and 2/10 per
  // metre. The point (1, 0, 1.5) of the model at (3, -1, 0) thus lands at x = 3 + 1 - 0.6 = 3.4
  // and y = -1 - 0.3 = -1.3.
  for (const tzVector3& p : {tzVector3{0, 0, 0}, tzVector3{0, 0, 2}, tzVector3{1, 0, 1.5f}}) {
    const tzVector3 q = Cast(shadow, p);
    EXPECT_NEAR(q.x, 3.0f + p.x - 0.4f * p.z, 1e-5f);
    EXPECT_NEAR(q.y, -1.0f + p.y - 0.2f * p.z, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f) << "on the ground";
  }
  EXPECT_NEAR(Opacity(shadow), 0.15f, 1e-6f) << "0.3 times the translucency 0.5";
  EXPECT_EQ(shadow->state.texture[GLTT_Diffuse], BlackTexture);
  EXPECT_EQ(shadow->state.program, UnlitProgram);
  EXPECT_FALSE(glUserHasType(GLUD_Light, shadow));
  EXPECT_EQ(glGetRasterState(shadow->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
  EXPECT_TRUE(DrawnIn(GLV_Shadowed).empty());
}

// Draw lays the shadow by itself when m_bRenderPlanarShadow is set. The shadow packet goes without
// a light set, so this checks that dropping it does not reach the packet of the model, which is
// lit.
TEST_F(PlanarShadowTest, ADrawnModelCastsItsShadowAfterItAndTheModelKeepsItsLight) {
  HandModel model({Upright()});
  auto d = Drawable(model.Get(), tzVector3{0, 0, 0});
  d->m_bRenderPlanarShadow = 1;
  d->Draw();
  const auto model_ = DrawnIn(GLV_Shadowed);
  ASSERT_EQ(model_.size(), 1u);
  EXPECT_TRUE(glUserHasType(GLUD_Light, model_[0])) << "the model's own copy keeps its light set";
  EXPECT_FALSE(DrawnIn(GLV_CoPlanar).empty());
}

#if !TZ_RELEASE
TEST_F(PlanarShadowTest, PacketsOfTheirOwnMatricesAreCastAtTheMatrixTimesTheirOwn) {
  HandModel model({Upright()});
  glModel* copy = glModelDupNoStreams(model.Get(), true, false);
  // The world matrix passed below is the identity, so the lift of 1 comes from the packet alone:
  // its origin stands 1 m up and falls at (-0.4, -0.2). Ignoring the packet's matrix would leave
  // it at (0, 0).
  copy->packets[0].state.matrix = glAllocMatrix();
  glSetMatrix(copy->packets[0].state.matrix, Translation(0, 0, 1));
  DrawableModel::DrawPlanarShadow(copy, Translation(0, 0, 0), 0.3f, /*absolute=*/false);
  const auto drawn = DrawnIn(GLV_CoPlanar);
  ASSERT_EQ(drawn.size(), 1u);
  const tzVector3 q = Cast(drawn[0], tzVector3{0, 0, 0});
  EXPECT_NEAR(q.x, -0.4f, 1e-5f) << "lifted a metre by its own matrix first";
  EXPECT_NEAR(q.y, -0.2f, 1e-5f);
  EXPECT_NEAR(Opacity(drawn[0]), 0.3f, 1e-6f);
}
#endif

TEST_F(PlanarShadowTest, NoShadowWithoutALightAboveTheGroundOrWithShadowsOff) {
  HandModel model({Upright()});
  auto d = Drawable(model.Get());
  struct Case {
    f32 lightZ;
    bool on;
    bool drawn;
  };
  // The throw per metre is the light's x and y over its height, so a height of 0 has no answer and
  // a negative one would turn the shadow towards the light; neither may draw. The last case keeps
  // a good light and turns only the global switch off.
  for (const Case& c : {Case{10.0f, true, true}, Case{0.0f, true, false}, Case{-5.0f, true, false},
                        Case{10.0f, false, false}}) {
    gl_ViewReset();
    m_World->m_pShadowLight->m_v3Position.z = c.lightZ;
    g_bDrawPlanarShadows = c.on;
    d->DrawPlanarShadow();
    EXPECT_EQ(DrawnIn(GLV_CoPlanar).empty(), !c.drawn) << c.lightZ << " " << c.on;
  }
  gl_ViewReset();
  // The last case left the switch off. With it still off, the check below would pass without ever
  // reaching the missing light.
  g_bDrawPlanarShadows = true;
  m_World->m_pShadowLight = nullptr;
  d->DrawPlanarShadow();
  EXPECT_TRUE(DrawnIn(GLV_CoPlanar).empty()) << "a world without a shadow light";
}

#if TZ_RELEASE
TEST_F(PlanarShadowTest, TheReleaseReferenceQuadCoversTheThrownBoxUnseen) {
  HandModel model({Upright()});
  auto d = Drawable(model.Get(), tzVector3{3, -1, 0});
  d->DrawPlanarShadow();
  const auto drawn = DrawnIn(GLV_CoPlanar);
  ASSERT_EQ(drawn.size(), 2u);
  const glModelPacket* quad = glUserHasType(GLUD_Translucent, drawn[0]) ? drawn[1] : drawn[0];
  const tzColour c = gldrawntest::Colour(quad, 0);
  EXPECT_TRUE(gldrawntest::SameColour(c, gldrawntest::Rgba(170, 170, 170, 255)));
  EXPECT_EQ(glGetRasterState(quad->state.raster, GLS_Culling), static_cast<u32>(GLC_All));
  EXPECT_EQ(glGetRasterState(quad->state.raster, GLS_DepthTest), 0u);
  EXPECT_EQ(glGetRasterState(quad->state.raster, GLS_DepthWrite), 0u);
  EXPECT_EQ(quad->state.texture[GLTT_Diffuse], WhiteTexture);
  // The box (0..1, 0, 0..2) thrown by (-0.4 z, -0.2 z): x from 2.2 to 4, y from -1.4 to -1.
  f32 minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  // The extents are gathered over all four corners so that their order does not matter. With the
  // model at (3, -1), the top at 2 m moves by (-0.8, -0.4): the least x is 3 - 0.8, the greatest 3
  // + 1, the least y -1 - 0.4.
  for (int k = 0; k < 4; ++k) {
    const tzVector3 p = Corner(quad, k);
    minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
    minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
    EXPECT_NEAR(p.z, sfCoPlanar0Z, 1e-6f) << "the second plane's height";
  }
  EXPECT_NEAR(minX, 2.2f, 1e-5f);
  EXPECT_NEAR(maxX, 4.0f, 1e-5f);
  EXPECT_NEAR(minY, -1.4f, 1e-5f);
  EXPECT_NEAR(maxY, -1.0f, 1e-5f);

  gl_ViewReset();
  g_bCoPlanarReferenceVis = true;
  d->DrawPlanarShadow();
  // Put back before the assertions, because a failed ASSERT returns at once and would leave the
  // flag on for later tests.
  g_bCoPlanarReferenceVis = false;
  const auto seen = DrawnIn(GLV_CoPlanar);
  ASSERT_EQ(seen.size(), 2u);
  const glModelPacket* shown = glUserHasType(GLUD_Translucent, seen[0]) ? seen[1] : seen[0];
  EXPECT_EQ(glGetRasterState(shown->state.raster, GLS_Culling), static_cast<u32>(GLC_Back));

  // Without per-object references only the shadow; at the origin with the
  // identity ignored, nothing.
  gl_ViewReset();
  g_bCoPlanarPerObject = false;
  d->DrawPlanarShadow();
  g_bCoPlanarPerObject = true;
  EXPECT_EQ(DrawnIn(GLV_CoPlanar).size(), 1u);
  gl_ViewReset();
  g_bCoPlanarIgnoreIdentity = true;
  d->m_worldMatrix = Translation(0, 0, 0);
  d->DrawPlanarShadow();
  EXPECT_TRUE(DrawnIn(GLV_CoPlanar).empty());
  // Half a metre in x is enough to bring both packets back. The call before added nothing, so no
  // view reset is needed to count these two.
  d->m_worldMatrix = Translation(0.5f, 0, 0);
  d->DrawPlanarShadow();
  g_bCoPlanarIgnoreIdentity = false;
  EXPECT_EQ(DrawnIn(GLV_CoPlanar).size(), 2u);
}

TEST_F(PlanarShadowTest, PacketsOnlyCastsEachPacketAtItsOwnMatrix) {
  HandModel model({Upright()});
  for (bool packetsOnly : {true, false}) {
    gl_ViewReset();
    glModel* copy = glModelDupNoStreams(model.Get(), true, false);
    copy->packets[0].state.matrix = glAllocMatrix();
    glSetMatrix(copy->packets[0].state.matrix, Translation(0, 0, 1));
    // With the reference quad off, the single packet found must be the shadow. The packet lifts
    // its origin 1 m and the world matrix moves it 5 m: cast with both it lands at 5 - 0.4 = 4.6,
    // with its own matrix alone at -0.4.
    g_bCoPlanarPerObject = false;
    DrawableModel::DrawPlanarShadow(copy, Translation(5, 0, 0), 0.3f, false, packetsOnly, false, copy);
    g_bCoPlanarPerObject = true;
    const auto drawn = DrawnIn(GLV_CoPlanar);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(Cast(drawn[0], tzVector3{0, 0, 0}).x, packetsOnly ? -0.4f : 4.6f, 1e-5f);
  }
}
#endif

// ---- blobs -----------------------------------------------------------------------------------------

TEST_F(PlanarShadowTest, TheBallsBlobsWidenAndFadeWithHeight) {
  struct Case {
    f32 height;
    f32 shadowSize;
    s32 shadowAlpha;
    f32 glowSize;
    s32 glowAlpha;
  };
  // The shadow grows by 0.075 and loses 80/3 of alpha per metre up to 3 m, and alpha is cut to a
  // whole number: at 0.5 m, 128 - 13.3 gives 114. The glow shrinks instead, from 2 to 0 within the
  // first metre. Heights below the ground count as 0, and those past the end keep the last values.
  const Case cases[] = {{0.0f, 0.275f, 128, 2.0f, 100},  {1.5f, 0.3875f, 88, 0.0f, 20}, {3.0f, 0.5f, 48, 0.0f, 20},
                        {7.0f, 0.5f, 48, 0.0f, 20},      {0.5f, 0.3125f, 114, 1.0f, 60}, {-1.0f, 0.275f, 128, 2.0f, 100}};
  for (const Case& c : cases) {
    f32 size = 0.0f;
    s32 alpha = 0;
    BallBlobAt(BallShadowValues(), c.height, &size, &alpha);
    EXPECT_NEAR(size, c.shadowSize, 1e-5f) << c.height;
    EXPECT_EQ(alpha, c.shadowAlpha) << c.height;
    BallBlobAt(BallGlowValues(), c.height, &size, &alpha);
    EXPECT_NEAR(size, c.glowSize, 1e-5f) << c.height;
    EXPECT_EQ(alpha, c.glowAlpha) << c.height;
  }
}

TEST_F(PlanarShadowTest, APowerupsBlobWidensAndFadesToTenMetres) {
  struct Case {
    f32 radius, height, size;
    s32 alpha;
  };
  // Size starts at 1.75 times the radius, and the change is spread evenly over 10 m. At 4 m the
  // size is 1.75 + 0.4 x 2.25 = 2.65 and alpha is 150 - 0.4 x 102 = 109.2, cut to 109. Beyond 10 m
  // the last values hold.
  const Case cases[] = {{1.0f, 0.0f, 1.75f, 150}, {1.0f, 10.0f, 4.0f, 48}, {1.0f, 25.0f, 4.0f, 48},
                        {1.0f, 4.0f, 2.65f, 109}, {0.5f, 0.0f, 0.875f, 150}};
  for (const Case& c : cases) {
    f32 size = 0.0f;
    s32 alpha = 0;
    PowerupBlobAt(c.radius, c.height, &size, &alpha);
    EXPECT_NEAR(size, c.size, 1e-5f) << c.radius << " " << c.height;
    EXPECT_EQ(alpha, c.alpha) << c.radius << " " << c.height;
  }
}

TEST_F(PlanarShadowTest, TheBallModelLaysItsShadowThenItsGlowAboveTheGroundOnly) {
  HandModel ball({Upright()}, BallModelID);
  struct Case {
    f32 z;
    bool glow;
    bool disabled;
    std::size_t blobs;
  };
  // BallBlobAt treats a negative height as 0, but the drawing refuses it: at -0.01 no blob is
  // laid. The disabled switch drops the glow along with the shadow, even though g_bBallGlow is on.
  for (const Case& c : {Case{1.5f, true, false, 2}, Case{0.0f, false, false, 1}, Case{-0.01f, true, false, 0},
                        Case{1.0f, true, true, 0}}) {
    gl_ViewReset();
    g_bBallGlow = c.glow;
    DrawableModel::sbBallShadowDisabled = c.disabled;
    Drawable(ball.Get(), tzVector3{2, 3, c.z})->Draw();
    EXPECT_EQ(DrawnIn(GLV_Shadowed).size(), 1u) << "the ball itself, whatever its height";
    const auto blobs = Blobs();
    ASSERT_EQ(blobs.size(), c.blobs) << c.z;
    if (blobs.empty()) continue;
    // The shadow: at 1/64, round (2, 3), in the documented corner order.
    f32 r = 0.0f;
    s32 alpha = 0;
    BallBlobAt(BallShadowValues(), c.z, &r, &alpha);
    const glModelPacket* shadow = blobs[0];
    const tzVector3 corners[4] = {{2 - r, 3 - r, 0}, {2 - r, 3 + r, 0}, {2 + r, 3 + r, 0}, {2 + r, 3 - r, 0}};
    const s16 uvs[4][2] = {{1024, 1024}, {0, 1024}, {0, 0}, {1024, 0}};
    for (int k = 0; k < 4; ++k) {
      const tzVector3 p = Corner(shadow, k);
      EXPECT_NEAR(p.x, corners[k].x, 1e-5f);
      EXPECT_NEAR(p.y, corners[k].y, 1e-5f);
      EXPECT_FLOAT_EQ(p.z, 1.0f / 64.0f);
      EXPECT_EQ(gldrawntest::Colour(shadow, k).c[TZ_COLOUR_ALPHA], alpha);
      s16 uv[2];
      gldrawntest::Texcoord(shadow, k, uv);
      EXPECT_EQ(uv[0], uvs[k][0]) << k;
      EXPECT_EQ(uv[1], uvs[k][1]) << k;
    }
    EXPECT_EQ(shadow->state.texture[GLTT_Diffuse], glGetTexture("global/ball_shadow"));
    EXPECT_EQ(glGetRasterState(shadow->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
    EXPECT_EQ(glGetRasterState(shadow->state.raster, GLS_AlphaTest), static_cast<u32>(GLA_Greater));
    EXPECT_EQ(glGetRasterState(shadow->state.raster, GLS_Culling), static_cast<u32>(GLC_None));
    EXPECT_EQ(glGetRasterState(shadow->state.raster, GLS_DepthWrite), 0u);
    EXPECT_EQ(glGetTextureState(shadow->state.texturestate, GLTS_DiffuseWrap), static_cast<u32>(GLTM_ClampClamp));
    EXPECT_EQ(shadow->userData[GLUD_NoFog], glAppGetNoFogUserData());
    if (blobs.size() < 2) continue;
    const glModelPacket* glow = blobs[1];
    EXPECT_EQ(glow->state.texture[GLTT_Diffuse], glGetTexture("global/light_blob"));
    EXPECT_EQ(glGetRasterState(glow->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_ScaledAdditive));
    // At 1.5 m the glow has already shrunk to radius 0, yet its packet is still drawn with alpha
    // 20, so corner 2 falls on the ball's own x.
    BallBlobAt(BallGlowValues(), c.z, &r, &alpha);
    EXPECT_NEAR(Corner(glow, 2).x - 2.0f, r, 1e-5f);
    EXPECT_EQ(gldrawntest::Colour(glow, 0).c[TZ_COLOUR_ALPHA], alpha);
  }
}

TEST_F(PlanarShadowTest, APowerupsBlobIsPlainWhiteBlendedWithoutAlphaTest) {
  DrawShadow(1.0f, -2.0f, 1.0f, 0.0f);
  const auto blobs = Blobs();
  ASSERT_EQ(blobs.size(), 1u);
  const glModelPacket* p = blobs[0];
  // For radius 1 on the ground the half width is 1.75, centred at (-2, 1): x runs from -3.75 to
  // -0.25, and y starts at -0.75.
  EXPECT_NEAR(Corner(p, 0).x, -3.75f, 1e-5f);
  EXPECT_NEAR(Corner(p, 0).y, -0.75f, 1e-5f);
  EXPECT_NEAR(Corner(p, 2).x, -0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(Corner(p, 1).z, 1.0f / 64.0f);
  EXPECT_TRUE(gldrawntest::SameColour(gldrawntest::Colour(p, 3), gldrawntest::Rgba(255, 255, 255, 150)));
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTest), static_cast<u32>(GLA_None));
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 0u);
  EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("global/ball_shadow"));
  EXPECT_FALSE(glUserHasType(GLUD_NoFog, p));
}

}  // namespace
