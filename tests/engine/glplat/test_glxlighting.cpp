// The frame send's lighting and per-packet effects, drawn: point and
// directional lights and their reloads, specular lights, the shadow-map test,
// the colour-write rule, environment and mobile diffuse, the translucent alpha
// and fog; and, recorded as commands, what this processor does not draw (the
// warble's indirect offsets, fog's planes).
#include <gtest/gtest.h>

#include <memory>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxtev.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "tests/engine/glplat/frame_scene.h"
#include "tests/support/headless_frame.h"

namespace {

using glplattest::NearRgb;
using glplattest::Rgb;
using glplattest::SceneQuad;
using glplattest::ScreenRow;

constexpr eGLView kView = GLV_FrontEnd;
constexpr const char* kLit = "3d pointlit";
constexpr int kLitTolerance = 3;

tzVector4 Vector(float x, float y, float z, float w) {
  tzVector4 v;
  v.x = x, v.y = y, v.z = z, v.w = w;
  return v;
}

class FrameLightingTest : public glplattest::HeadlessFrameTest {
protected:
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    // No ambient light: what the pixels show is the lights' own.
    glConstantSet(GLX_CONST_AMBIENT, Vector(0.0f, 0.0f, 0.0f, 1.0f));
    glx_AlwaysReloadLights = true;
  }
  void TearDown() override {
    glx_AlwaysReloadLights = true;
    glViewSetSortMode(kView, GLVSort_Texture);
  }

  // Sends the quads, in the order given, as one frame and returns the screenshot's number.
  int Send(std::initializer_list<SceneQuad*> quads) {
    glBeginFrame();
    ScreenProjection(kView);
    glViewSetSortMode(kView, GLVSort_None);
    for (SceneQuad* q : quads) EXPECT_TRUE(glViewAttachPacket(kView, &q->packet));
    glEndFrame();
    SendFrameWithShot();
    return m_Shot++;
  }
  Rgb At(int shot, float x, float y) { return ShotPixel(shot, static_cast<int>(x), ScreenRow(y)); }

  int m_Shot = 0;
};

// A point light right above (x, y): at that distance the reach of the outer
// radius gives half the light.
GLLightUserData PointLightAbove(float x, float y, float height, float outerRadius, float r, float g, float b) {
  GLLightUserData light = {};
  light.worldPosition = tzVector3{x, y, height};
  light.colour = tzFloatColour{{r, g, b, 1.0f}};
  light.intensity = 1.0f;
  light.outerRadius = outerRadius;
  return light;
}

// ---- point lights -------------------------------------------------------------------------------

TEST_F(FrameLightingTest, APointLightReachesTwoThirdsOfItsRadiusAtHalfBrightness) {
  // Lit at the vertices: a small quad far below the light sees one distance.
  struct Case {
    float height;   // of the light above the quad
    float radius;
    int red;        // 255 x 1 / (1 + (height / (0.666 x radius))^2)
  };
  const Case cases[] = {{666.0f, 1000.0f, 127}, {333.0f, 1000.0f, 204}, {999.0f, 1000.0f, 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    SceneQuad quad(310, 230, 330, 250, 0xFFFFFFFFu, kLit, 0x00);
    *quad.AddRecords<GLLightUserData>(GLUD_Light, 1) = PointLightAbove(320, 240, c.height, c.radius, 1, 1, 1);
    const int shot = Send({&quad});
    EXPECT_TRUE(NearRgb(At(shot, 320, 240), Rgb{c.red, c.red, c.red}, kLitTolerance));
  }
}

TEST_F(FrameLightingTest, ADirectionalLightInBetweenMakesTheNextPointLightsReload) {
  // Point lights are loaded once until something else takes their slots;
  // here nothing but the directional light does.
  glx_AlwaysReloadLights = false;
  SceneQuad first(100, 230, 120, 250, 0xFFFFFFFFu, kLit, 0x00);
  SceneQuad directional(300, 230, 320, 250, 0xFFFFFFFFu, kLit, 0x00);
  SceneQuad again(500, 230, 520, 250, 0xFFFFFFFFu, kLit, 0x00);
  *first.AddRecords<GLLightUserData>(GLUD_Light, 1) = PointLightAbove(110, 240, 666, 1000, 1, 0, 0);
  GLDirectionalLightUserData* sun = directional.AddRecords<GLDirectionalLightUserData>(GLUD_DirectionalLight, 1);
  sun->direction = tzVector3{0, 0, 1};
  sun->colour = tzFloatColour{{0, 1, 0, 1}};
  *again.AddRecords<GLLightUserData>(GLUD_Light, 1) = PointLightAbove(510, 240, 666, 1000, 1, 0, 0);
  const int shot = Send({&first, &directional, &again});
  EXPECT_TRUE(NearRgb(At(shot, 110, 240), Rgb{127, 0, 0}, kLitTolerance)) << "the point light";
  EXPECT_TRUE(NearRgb(At(shot, 310, 240), Rgb{0, 255, 0}, kLitTolerance)) << "the directional light, unattenuated";
  EXPECT_TRUE(NearRgb(At(shot, 510, 240), Rgb{127, 0, 0}, kLitTolerance)) << "the point light loaded again";
}

// ---- specular lights and the gloss stage ---------------------------------------------------------

// A quad of the diffuse-and-gloss configuration: a black diffuse texture, so
// that only the gloss stage shows.
void GlossQuad(SceneQuad& quad, const char* gloss) {
  glplattest::OneColourTexture("test/black", 0x000000);
  quad.Texture(GLTT_Diffuse, "test/black");
  quad.Texture(GLTT_Gloss, gloss);
  quad.Uv(GLTT_Diffuse, 0.5f, 0.5f);
  quad.Uv(GLTT_Gloss, 0.25f, 0.5f);
}

TEST_F(FrameLightingTest, ASpecularLightShinesAQuarterAboveItsColour) {
  glplattest::OneColourTexture("test/white", 0xFFFFFF);
  struct Case {
    float colour;   // grey, intensity 1, straight into the viewer
    int shown;      // colour x 1.25 x 255.5, clamped
  };
  const Case cases[] = {{0.4f, 127}, {0.2f, 63}, {0.9f, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    SceneQuad quad(310, 230, 330, 250, 0xFFFFFFFFu, kLit, 0x11);
    GlossQuad(quad, "test/white");
    struct Specular {
      tzVector3 direction;
      tzFloatColour colour;
      f32 intensity, shininess;
    };
    Specular* light = quad.AddRecords<Specular>(GLUD_Specular, 1);
    *light = Specular{tzVector3{0, 0, -1}, tzFloatColour{{c.colour, c.colour, c.colour, 1}}, 1.0f, 0.5f};
    const int shot = Send({&quad});
    EXPECT_TRUE(NearRgb(At(shot, 320, 240), Rgb{c.shown, c.shown, c.shown}, kLitTolerance));
  }
}

TEST_F(FrameLightingTest, EnvironmentDiffuseSamplesTheGlossTextureByTheNormal) {
  // Left half blue, right half green: the normal (0.6, 0, 0.8), given twice
  // as long, maps to s = 0.8 once normalised (unnormalised it would wrap to
  // 0.1); the quad's own coordinate is 0.25.  The gloss colour is weighted by
  // the vertices' alpha.
  glplattest::HalvesTexture("test/gloss halves", 0x0000FF, 0x00FF00);
  struct Case {
    const char* name;
    bool env;
    float nx;
    u8 alpha;
    Rgb colour;
  };
  const Case cases[] = {
      {"from the normal, normalised", true, 1.2f, 255, {0, 255, 0}},
      {"from the normal leaning left", true, -1.2f, 255, {0, 0, 255}},
      {"weighted by the vertex alpha", true, 1.2f, 128, {0, 128, 0}},
      // Without the block the gloss stage adds the specular channel, unlit here.
      {"without the block", false, 1.2f, 255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneQuad quad(310, 230, 330, 250, 0xFFFFFF00u | c.alpha, kLit, 0x11);
    GlossQuad(quad, "test/gloss halves");
    quad.Normal(c.nx, 0.0f, 1.6f);
    if (c.env) *quad.Add<u32>(GLUD_EnvDiffuse) = 0;
    else *quad.Add<u32>(GLUD_NoFog) = 0;   // a table all the same
    const int shot = Send({&quad});
    EXPECT_TRUE(NearRgb(At(shot, 320, 240), c.colour, kLitTolerance));
  }
}

TEST_F(FrameLightingTest, MobileDiffuseSweepsTheDiffuseCoordinateOverFiveFrames) {
  // Clamped halves, red left and blue right; facing the viewer, s = sweep + 0.5
  // with the sweep 2 (frame mod 5) / 5 - 1; the quad's own coordinate is 0.25.
  glplattest::HalvesTexture("test/mobile halves", 0xFF0000, 0x0000FF);
  struct Case {
    u32 frame;
    bool mobile;
    Rgb colour;
  };
  const Rgb red = {255, 0, 0}, blue = {0, 0, 255};
  const Case cases[] = {{0, true, red}, {2, true, red}, {3, true, blue}, {4, true, blue},
                        {5, true, red}, {8, true, blue}, {3, false, red}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << (c.mobile ? "" : ", no block"));
    gl_frameCounter = c.frame;
    SceneQuad quad(310, 230, 330, 250, 0xFFFFFFFFu, kLit, 0x01);
    quad.Texture(GLTT_Diffuse, "test/mobile halves");
    quad.TextureState(GLTS_DiffuseWrap, GLTM_ClampClamp);
    quad.Uv(GLTT_Diffuse, 0.25f, 0.25f);
    if (c.mobile) *quad.Add<u32>(GLUD_MobileDiffuse) = 0;
    else *quad.Add<u32>(GLUD_NoFog) = 0;
    const int shot = Send({&quad});
    EXPECT_TRUE(NearRgb(At(shot, 320, 240), c.colour, kLitTolerance));
  }
}

// ---- the shadow-map test ----------------------------------------------------------------------------

TEST_F(FrameLightingTest, TheShadowMapTestShadowsWhereTheMapsRedIsAtMostSixtyFour) {
  glConstantSet(GLX_CONST_SHADOW_PASS0, Vector(0.0f, 0.0f, 1.0f, 1.0f));
  // The map: red 64 left (in shadow), 65 right (lit), either side of the compare.
  glplattest::HalvesTexture("test/shadow map", 0x400000, 0x410000);
  // Constant alphas of one for the three stages, as the combiner starts.
  for (int stage = 0; stage < 3; ++stage) ZKSetTevKAlphaSel(static_cast<ZKTevStageID>(stage), ZK_TEV_KASEL_8_8);
  SceneQuad ground(0, 0, 640, 480, 0x606060FFu, "2d unlit", 0x00);
  SceneQuad shadow(100, 100, 540, 380, 0xFFFFFFFFu, "2d unlit", 0x01);
  shadow.Texture(GLTT_Diffuse, "test/shadow map");
  for (auto& uv : shadow.uvs[GLTT_Diffuse]) uv[1] = 0;
  const float us[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) shadow.uvs[GLTT_Diffuse][i][0] = static_cast<s16>(us[i] * 1024.0f);
  shadow.Raster(GLS_AlphaBlend, GLB_Standard);
  *shadow.Add<u32>(GLUD_ShadowVolume) = 3;
  const int shot = Send({&ground, &shadow});
  EXPECT_TRUE(NearRgb(At(shot, 180, 240), Rgb{0, 0, 255}, kLitTolerance)) << "red 64: the shadow colour";
  EXPECT_TRUE(NearRgb(At(shot, 460, 240), Rgb{0x60, 0x60, 0x60}, kLitTolerance)) << "red 65: transparent";
  EXPECT_TRUE(NearRgb(At(shot, 50, 240), Rgb{0x60, 0x60, 0x60}, kLitTolerance)) << "outside the shadow";
}

// ---- the per-packet alpha ------------------------------------------------------------------------------

TEST_F(FrameLightingTest, TranslucencyReplacesThePerVertexAlpha) {
  glplattest::OneColourTexture("test/white", 0xFFFFFF);
  struct Case {
    float opacity;
    int shown;   // white over black at opacity x 255.5
  };
  const Case cases[] = {{0.5f, 127}, {0.25f, 63}, {1.0f, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    SceneQuad quad(310, 230, 330, 250, 0xFFFFFFFFu, "2d unlit", 0x01);
    quad.Texture(GLTT_Diffuse, "test/white");
    quad.Raster(GLS_AlphaBlend, GLB_Standard);
    *quad.Add<f32>(GLUD_Translucent) = c.opacity;
    const int shot = Send({&quad});
    EXPECT_TRUE(NearRgb(At(shot, 320, 240), Rgb{c.shown, c.shown, c.shown}, kLitTolerance));
  }
}

// ---- fog --------------------------------------------------------------------------------------------

TEST_F(FrameLightingTest, FogColourIsScaledByItsIntensityInEveryChannel) {
  glSetDefaultState(false);
  struct Case {
    float intensity;
    Rgb colour;   // (200, 100, 60) x intensity
  };
  const Case cases[] = {{0.5f, {100, 50, 30}}, {0.25f, {50, 25, 15}}, {1.0f, {200, 100, 60}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intensity);
    glx_SetFog(0);   // linear, start 5, end 130
    glx_FogColour.Set(200, 100, 60, 255);
    glx_FogIntensity = c.intensity;
    glBeginFrame();
    const u32 projection = glAllocMatrix();
    tzMatrix4 m;
    glMatrixPerspective(m, 1.5f, 640.0f / 448.0f, 1.0f, 1000.0f);
    glSetMatrix(projection, m);
    glViewSetProjectionMatrix(GLV_Characters, projection);
    // Far beyond the fog's end: the pixel is the fog colour alone.
    SceneQuad quad(-200, -200, 200, 200, 0x00FF00FFu, "2d unlit", 0x00);
    for (auto& p : quad.positions) p[2] = -400.0f;
    ASSERT_TRUE(glViewAttachPacket(GLV_Characters, &quad.packet));
    glEndFrame();
    SendFrameWithShot();
    EXPECT_TRUE(NearRgb(ShotPixel(m_Shot++, 320, 224), c.colour, kLitTolerance));
  }
  glx_SetFog(-1);
}

TEST_F(FrameLightingTest, FogIsProgrammedWithItsFixedPlanesAndOffWithoutIt) {
  // This processor fogs by eye distance alone; the planes are the ones the
  // console's fog would have reconstructed the distance with.
  glx_SetFog(1);   // reverse exponential squared, start 10, end 125
  auto record = std::make_unique<glplattest::CommandRecord>();
  record->Begin();
  glx_Fog(true);
  glx_Fog(false);
  record->End();
  const std::vector<ZkCmdFog> fogs = record->All<ZkCmdFog>(ZKOP_FOG);
  ASSERT_EQ(fogs.size(), 2u);
  EXPECT_EQ(fogs[0].type, ZK_FOG_PERSP_REVEXP2);
  EXPECT_EQ(fogs[0].v[0], 10.0f);
  EXPECT_EQ(fogs[0].v[1], 125.0f);
  EXPECT_EQ(fogs[0].v[2], 0.25f) << "near plane";
  EXPECT_EQ(fogs[0].v[3], 130.0f) << "far plane";
  EXPECT_EQ(fogs[0].color.r, 22);   // 44 x 0.5
  EXPECT_EQ(fogs[0].color.b, 127);
  EXPECT_EQ(fogs[1].type, ZK_FOG_NONE);
  EXPECT_EQ(fogs[1].v[2], 0.25f);
  glx_SetFog(-1);
}

// ---- the warble ----------------------------------------------------------------------------------------

TEST_F(FrameLightingTest, TheWarbleBlendSamplesTheGrabbedColourThroughTheOffsets) {
  // Recorded, not drawn: this processor samples indirect stages at their plain
  // coordinates.
  glplattest::OneColourTexture(GLX_WARBLE_OFFSET_TEXTURE, 0x808080);
  glplattest::OneColourTexture(GLX_WARBLE_COLOUR_TEXTURE, 0x406080);
  glx_SendReset();
  glx_IndDivisor = 4.0f;
  struct Case {
    const char* name;
    s32 view;
    const char* texture;
    bool warped;
  };
  const Case cases[] = {
      {"the warble blend's colour grab", GLV_WarbleBlend, GLX_WARBLE_COLOUR_TEXTURE, true},
      {"another texture", GLV_WarbleBlend, GLX_WARBLE_OFFSET_TEXTURE, false},
      {"another view", GLV_FrontEnd, GLX_WARBLE_COLOUR_TEXTURE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prev_view = c.view;
    SceneQuad quad(310, 230, 330, 250, 0xFFFFFFFFu, "2d unlit", 0x01);
    quad.Texture(GLTT_Diffuse, c.texture);
    glx_NumIndices = 0;
    auto record = std::make_unique<glplattest::CommandRecord>();
    record->Begin();
    glx_DrawPacket(&quad.packet);
    record->End();
    const auto stages = record->All<ZkCmdU8>(ZKOP_NUMIND);
    const auto matrices = record->All<ZkCmdIndMtx>(ZKOP_INDMTX);
    const auto warps = record->All<ZkCmdTevInd>(ZKOP_TEVIND);
    const auto orders = record->All<ZkCmdIndOrder>(ZKOP_INDORDER);
    const auto loads = record->All<ZkCmdLoadTex>(ZKOP_LOADTEX);
    if (!c.warped) {
      EXPECT_TRUE(stages.empty() && matrices.empty() && warps.empty());
      continue;
    }
    // One indirect stage on, reading the offsets bound to map 1 through coordinate 0 ...
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].v, 1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].stage, ZK_INDTEXSTAGE0);
    EXPECT_EQ(orders[0].coord, ZK_TEXCOORD0);
    EXPECT_EQ(orders[0].map, ZK_TEXMAP1);
    bool offsetsOnMap1 = false;
    for (const ZkCmdLoadTex& l : loads) offsetsOnMap1 |= l.map == ZK_TEXMAP1;
    EXPECT_TRUE(offsetsOnMap1);
    // ... scaled by one over the divisor, warping stage 0 with signed offsets ...
    ASSERT_EQ(matrices.size(), 1u);
    EXPECT_EQ(matrices[0].m[0][0], 0.25f);
    EXPECT_EQ(matrices[0].m[1][1], 0.25f);
    EXPECT_EQ(matrices[0].m[0][1], 0.0f);
    EXPECT_EQ(matrices[0].scaleExp, 1);
    ASSERT_EQ(warps.size(), 2u);
    EXPECT_EQ(warps[0].stage, ZK_TEVSTAGE0);
    EXPECT_EQ(warps[0].indStage, ZK_INDTEXSTAGE0);
    EXPECT_EQ(warps[0].mtx, ZK_ITM_0);
    EXPECT_EQ(warps[0].bias, ZK_ITB_STU) << "signed offsets: the grey middle of the offsets moves nothing";
    // ... and everything off again after the draw.
    EXPECT_EQ(stages[1].v, 0);
    EXPECT_EQ(warps[1].stage, ZK_TEVSTAGE0);
    EXPECT_EQ(warps[1].mtx, ZK_ITM_OFF);
  }
  prev_view = GLX_NO_VIEW;
}

}  // namespace

// ---- the colour-write rule, drawn directly -----------------------------------------------------------------

namespace {

// The state, matrix and target start-ups of a frame: the packet state below is
// the started state bundle.
using ColourWriteTest = glplattest::HeadlessFrameTest;

// Draws a quad over the screen's middle in the colour (vertex colours, no texture).
void DrawMiddleQuad(u8 r, u8 g, u8 b, u8 a) {
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  const float corners[4][2] = {{200, 100}, {200, 348}, {440, 348}, {440, 100}};
  for (const auto& c : corners) {
    ZKPosition3f32(c[0], c[1], -0.5f);
    ZKColor4u8(r, g, b, a);
  }
  ZKEnd();
}

TEST_F(ColourWriteTest, BothChannelsWriteAlphaOnlyIntoTheShadowTexture) {
  struct Case {
    const char* name;
    s32 view;
    eGLColourMode mode;
    bool colour, alpha;
  };
  const Case cases[] = {
      {"both, shadow texture", GLV_ShadowTexture, GLCM_Both, true, true},
      {"both, characters", GLV_Characters, GLCM_Both, true, false},
      {"colour", GLV_ShadowTexture, GLCM_Colour, true, false},
      {"alpha", GLV_Characters, GLCM_Alpha, false, true},
      {"none", GLV_ShadowTexture, GLCM_None, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glplattest::SetUpScreenSpace();
    glplattest::SetUpVertexColourDrawing();
    DrawMiddleQuad(10, 20, 30, 40);   // what was there
    glSetDefaultState(false);
    glModelPacket packet = {};
    packet.state = *gl_GetCurrentStateBundle();
    glSetRasterState(packet.state.raster, GLS_DepthTest, 0);
    glSetRasterState(packet.state.raster, GLS_Culling, GLC_None);
    glSetRasterState(packet.state.raster, GLS_ColourWrite, c.mode);
    prev_view = c.view;
    glx_SwitchRaster(&packet);
    DrawMiddleQuad(200, 150, 100, 220);
    ZKDrawDone();
    u32 argb = 0;
    ZKPeekARGB(320, 224, &argb);
    EXPECT_EQ((argb >> 16) & 0xFF, c.colour ? 200u : 10u) << "red";
    EXPECT_EQ(argb & 0xFF, c.colour ? 100u : 30u) << "blue";
    // The frame buffer keeps six bits of alpha.
    EXPECT_NEAR(static_cast<int>(argb >> 24), c.alpha ? 220 : 40, 4) << "alpha";
  }
  prev_view = GLX_NO_VIEW;
}

}  // namespace
