// The floodlights' flares (halo or glow by name, their turn with the camera,
// their drawing and teardown), the photo flash's fade and the eye blinker
// (its set-up from the textures present, its timing and what it changes).
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/game.h"
#include "global/src/gamerender/eyeblinker.h"
#include "global/src/gamerender/lighteffects.h"
#include "tests/global/render/render_fixture.h"

namespace {

using namespace rendertest;

// Builds the matrix a flare is added with. The flare takes its size from the x scale and its place
// from the translation.
tzMatrix4 FlareAt(f32 size, const tzVector3& at) {
  tzMatrix4 m;
  tzMakeScaleMatrix(m, size, size, size);
  m.SetTranslation(at);
  return m;
}

class LightEffectsTest : public RenderTest {
protected:
  // The flare lists and these settings are statics shared by the whole run, so they are put back
  // for the next test. A count of 999 frames lies far beyond the 8 fade frames, which leaves no
  // flash in progress.
  void TearDown() override {
    FlareHandler::Cleanup();
    PhotoFlash::sNumFramesSinceFlash = 999;
    PhotoFlash::sNumFlashFadeFrames = 8;
    g_fFlareRotateScale = 8192.0f;
    RenderTest::TearDown();
  }
};

// ---- flares ---------------------------------------------------------------------------

TEST_F(LightEffectsTest, FlaresListAtTheHeadAndCleanupEmptiesBothLists) {
  FlareHandler& flares = FlareHandler::instance;
  flares.AddHalo(FlareAt(3.0f, tzVector3{1, 2, 3}));
  flares.AddHalo(FlareAt(2.0f, tzVector3{4, 5, 6}));
  flares.AddGlow(FlareAt(1.0f, tzVector3{7, 8, 9}));
  ASSERT_EQ(flares.halos.Count(), 2);
  EXPECT_EQ(flares.glows.Count(), 1);
  const FlareStruct* head = flares.halos.Head();
  EXPECT_EQ(head->type, Flare_Halo);
  EXPECT_FLOAT_EQ(head->size, 2.0f) << "the last added leads, as wide as its x scale";
  EXPECT_FLOAT_EQ(head->worldPosition.z, 6.0f);
  EXPECT_EQ(head->colour.c[3], 255);
  EXPECT_EQ(flares.glows.Head()->type, Flare_Glow);
  FlareHandler::Cleanup();
  EXPECT_TRUE(flares.halos.IsEmpty());
  EXPECT_TRUE(flares.glows.IsEmpty());
}

TEST_F(LightEffectsTest, ASpriteTurnsByItsPlaceInView) {
  FlareHandler& flares = FlareHandler::instance;
  // An identity view with right on x and up on y makes the expected corners plain x and y offsets
  // from the flare's place.
  flares.viewMatrix.SetIdentity();
  flares.viewRight = tzVector3{1, 0, 0};
  flares.viewUp = tzVector3{0, 1, 0};
  struct Case {
    const char* name;
    tzVector3 at;
    f32 degrees;
  };
  // The turn depends on x / y in view, from 45 degrees at ratio 0 to 90 at ratio 1. The last row
  // covers y = 0, where the ratio does not exist and the sprite must stay unturned.
  const Case cases[] = {
      {"straight ahead: 45 degrees", {0.0f, 5.0f, 0.0f}, 45.0f},
      {"x / y = 1: 90 degrees", {5.0f, 5.0f, 0.0f}, 90.0f},
      {"y = 0: no turn", {5.0f, 0.0f, 0.0f}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glplatFrameAllocNextFrame();
    FlareStruct flare;
    flare.size = 2.0f;
    flare.colour.Set(255, 255, 255, 255);
    flare.worldPosition = c.at;
    const eGLStream kinds[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
    GLMeshWriter writer;
    ASSERT_TRUE(writer.Begin(4, GLP_QuadList, 3, kinds, false));
    flares.AddFace(writer, flare);
    ASSERT_TRUE(writer.End());
    const glModelPacket* quad = &writer.GetModel()->packets[0];
    // Corner 0 is P + D1 + D2: at h (cos t - sin t, sin t + cos t).
    const f32 t = c.degrees * 3.14159265f / 180.0f;
    const tzVector3 corner = gldrawntest::Position(quad, 0);
    // The size is 2, so the half width h is 1. At 45 degrees corner 0 is offset by (0, 1.414), at
    // 90 degrees by (-1, 1) and at 0 degrees by (1, 1).
    EXPECT_NEAR(corner.x - c.at.x, std::cos(t) - std::sin(t), 1e-3f);
    EXPECT_NEAR(corner.y - c.at.y, std::sin(t) + std::cos(t), 1e-3f);
    const tzVector3 opposite = gldrawntest::Position(quad, 2);
    EXPECT_NEAR(opposite.x - c.at.x, -(corner.x - c.at.x), 1e-3f) << "P - D1 - D2";
    s16 uv[2];
    gldrawntest::Texcoord(quad, 1, uv);
    EXPECT_EQ(uv[0], 1024);
    EXPECT_EQ(uv[1], 0);
  }
}

TEST_F(LightEffectsTest, FlaresDrawAsOneMeshPerKindIntoTheParticlesExceptDuringACaptainsSuperShot) {
  FlareHandler& flares = FlareHandler::instance;
  FlareHandler::Render();
  EXPECT_EQ(DrawnIn(GLV_Particles).size(), 0u) << "no flares";
  flares.AddHalo(FlareAt(1.0f, tzVector3{1, 10, 5}));
  flares.AddHalo(FlareAt(1.0f, tzVector3{-1, 10, 5}));
  flares.AddGlow(FlareAt(1.0f, tzVector3{0, 10, 5}));
  FlareHandler::Render();
  const auto drawn = DrawnIn(GLV_Particles);
  // Three flares give two packets because each kind is batched into one mesh.
  ASSERT_EQ(drawn.size(), 2u);
  std::vector<u32> textures, counts;
  for (const glModelPacket* p : drawn) {
    textures.push_back(p->state.texture[GLTT_Diffuse]);
    counts.push_back(p->numVertices);
    EXPECT_EQ(p->primType, GLP_QuadList);
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_ScaledAdditive));
    EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 0u);
    EXPECT_EQ(p->state.program, UnlitProgram);
  }
  const u32 halo = glGetTexture("global/flare_halo"), glow = glGetTexture("global/flare_glow");
  // The order of the two meshes is left open, so each is recognised by its texture. Two halos make
  // 8 vertices and one glow makes 4.
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_TRUE(textures[i] == halo || textures[i] == glow);
    EXPECT_EQ(counts[i], textures[i] == halo ? 8u : 4u);
  }

  cGame game;
  // The flares are still listed, so an empty view below can only come from this flag. The view is
  // reset first, or the packets of the earlier render would be counted again.
  game.mbCaptainShotToScoreOn = true;
  g_pGame = &game;
  glplatFrameAllocNextFrame();
  gl_ViewReset();
  FlareHandler::Render();
  // The game is a local of this test, so the global pointer is cleared before it goes out of
  // scope.
  g_pGame = nullptr;
  EXPECT_EQ(DrawnIn(GLV_Particles).size(), 0u);
}

// ---- the photo flash ---------------------------------------------------------------------

TEST_F(LightEffectsTest, TheFlashFadesInWholeStepsForItsFramesThenStops) {
  // Each frame drops by 255 / 8 cut down to 31, so frame n shows 255 - 31 * n. The eighth frame
  // still shows 38, and the flash then stops without passing through black.
  const u8 expected[8] = {255, 224, 193, 162, 131, 100, 69, 38};
  PhotoFlash::Render(0.0f);
  EXPECT_EQ(DrawnIn(GLV_FrontEnd).size(), 0u) << "no flash before one starts";
  PhotoFlash();
  // Two frames more than the fade lasts, to show that the flash stays off once it has ended.
  for (int frame = 0; frame < 10; ++frame) {
    SCOPED_TRACE(frame);
    glplatFrameAllocNextFrame();
    gl_ViewReset();
    PhotoFlash::Render(0.0f);
    const auto drawn = DrawnIn(GLV_FrontEnd);
    if (frame >= 8) {
      EXPECT_EQ(drawn.size(), 0u);
      continue;
    }
    ASSERT_EQ(drawn.size(), 1u);
    const tzColour c = gldrawntest::Colour(drawn[0], 0);
    EXPECT_EQ(c.c[0], expected[frame]);
    EXPECT_EQ(c.c[3], 255);
    // With additive blending a darker colour adds less light, so the fade works through the colour
    // and alpha can remain 255.
    EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Additive));
  }
  // No fade frames: no flash, and no division by them.
  PhotoFlash::sNumFlashFadeFrames = 0;
  PhotoFlash();
  glplatFrameAllocNextFrame();
  gl_ViewReset();
  PhotoFlash::Render(0.0f);
  EXPECT_EQ(DrawnIn(GLV_FrontEnd).size(), 0u);
}

// ---- the eye blinker ------------------------------------------------------------------------

// Registers a small texture under the name, once.
void AddEyeTexture(const char* name) {
  const u32 handle = glGetTexture(name);
  // Registered textures outlast a test, and several tests ask for the same names, so a name
  // already present is left as it is.
  if (glx_GetTex(handle, false, false) != nullptr) return;
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(8, 8, ZKTex_RGBA8, 1, /*keepLinear=*/true, /*mainHeap=*/false);
  // The texture is 8 by 8 with 4 bytes a pixel. keepLinear leaves the buffer available to fill,
  // and this is done before the swizzle and before the texture is registered.
  for (u32 i = 0; i < 64 * 4; ++i) texture->m_pLinear[i] = 0x80;
  texture->Swizzle(true);
  texture->Prepare();
  ASSERT_TRUE(glx_AddTex(handle, texture));
}

HandModel::Packet EyePacket() { return Triangle(tzVector3{0, 0, 0}, tzVector3{1, 0, 0}, tzVector3{0, 1, 0}); }

// The value only has to agree between the material list and the Blinker, which finds the eye
// packets by it.
constexpr u32 kEyes = 0xE7E5;
// Ties a model to its Blinker: a model with another id is left unchanged by Blink.
constexpr u32 kModel0 = 0x1000;

class BlinkerTest : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The texture registry, started once (its textures live for the run).
    static bool s_bStarted = false;
    if (!s_bStarted) glxInitTex();
    s_bStarted = true;
    // The entry covers packets 1 and 2, which is why the blink test expects packets 0 and 3 to
    // keep their texture.
    const GLMaterialEntry eyes[1] = {{kEyes, 1, 2}};
    m_Materials.SetMaterials(1, eyes);
  }
  GLMaterialList m_Materials;
};

TEST_F(BlinkerTest, EyeTexturesAreFoundByTheFirstPatternAndNumberThatLoads) {
  struct Case {
    const char* name;
    const char* pattern;   // the textures present, or null for none
    int first;
    bool valid;
  };
  // Each valid row is found by a different naming pattern or start number. Every row has its own
  // name because textures stay registered and would otherwise satisfy a later row.
  const Case cases[] = {
      {"blinka", "%s/%s_eye_%d", 0, true},
      {"blinkb", "%s/%s_eye_%d", 1, true},   // numbered 1 to 3
      {"blinkc", "%s/%s_eye%d", 0, true},
      {"blinkd", "%s/%seye_%d", 1, true},
      {"blinke", nullptr, 0, false},
      {"blinkf", "%s/%s_eye_%d", 2, false},   // 2 to 4: no open texture at 0 or 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char text[64];
    // Three textures numbered from c.first: open, half closed and closed, for example
    // blinkb/blinkb_eye_1 to blinkb/blinkb_eye_3.
    for (int i = 0; c.pattern != nullptr && i < 3; ++i) {
      std::snprintf(text, sizeof text, c.pattern, c.name, c.name, c.first + i);
      AddEyeTexture(text);
    }
    Blinker blinker(c.name, kModel0, &m_Materials, nullptr, kEyes);
    EXPECT_EQ(blinker.m_bValid, c.valid);
    if (!c.valid) continue;
    std::snprintf(text, sizeof text, c.pattern, c.name, c.name, c.first);
    EXPECT_EQ(blinker.m_Textures[Blink_Open], glGetTexture(text));
    std::snprintf(text, sizeof text, c.pattern, c.name, c.name, c.first + 1);
    EXPECT_EQ(blinker.m_Textures[Blink_HalfClosed], glGetTexture(text));
    // The middle texture serves both on the way down and on the way up, so four states need only
    // three textures.
    EXPECT_EQ(blinker.m_Textures[Blink_HalfOpen], glGetTexture(text));
    std::snprintf(text, sizeof text, c.pattern, c.name, c.name, c.first + 2);
    EXPECT_EQ(blinker.m_Textures[Blink_Closed], glGetTexture(text));
  }
  GLMaterialList none;
  // The blinka textures were registered by the first row, so only the missing eye material can
  // make this one invalid.
  Blinker noEyes("blinka", kModel0, &none, nullptr, kEyes);
  EXPECT_FALSE(noEyes.m_bValid) << "no eye material";
  Blinker noSecond("blinka", kModel0, &m_Materials, &none, kEyes);
  EXPECT_TRUE(noSecond.m_bValid);
  EXPECT_EQ(noSecond.m_pMats[1], nullptr) << "a second model without eyes is dropped";
}

TEST_F(BlinkerTest, AnOrdinaryBlinkLastsAFifteenthAndADoubleBlinkIsFollowedByALongGap) {
  AddEyeTexture("blinka/blinka_eye_0");
  AddEyeTexture("blinka/blinka_eye_1");
  AddEyeTexture("blinka/blinka_eye_2");
  Blinker blinker("blinka", kModel0, &m_Materials, nullptr, kEyes);
  ASSERT_TRUE(blinker.m_bValid);
  EXPECT_FLOAT_EQ(blinker.m_fBlinkTimes[Blink_Open], 1.25f);
  // Steps of 1/600 s: the closing states last 1/60 + 1/30 + 1/60 s.
  const f32 step = 1.0f / 600.0f;
  // One guard is shared by both loops. The first needs about 750 steps for the 1.25 s open period,
  // so the limit is reached only if the state stops advancing.
  int guard = 0;
  while (blinker.m_State == Blink_Open && ++guard < 100000) blinker.Update(step);
  int closedSteps = 0;
  while (blinker.m_State != Blink_Open && ++guard < 100000) {
    blinker.Update(step);
    ++closedSteps;
  }
  // The three closing states add up to 4/60 s, or 40 steps of 1/600 s. Four steps of slack cover
  // the rounding at the state changes.
  EXPECT_NEAR(closedSteps * step, 1.0f / 15.0f, 4.0f * step);

  // Over many blinks: every open period is a short gap or a long one, and a
  // short one is always followed by a long one.
  bool lastShort = false;
  int shorts = 0;
  for (int blink = 0; blink < 400; ++blink) {
    while (blinker.m_State != Blink_Open) blinker.Update(0.02f);
    const f32 open = blinker.m_fBlinkTimes[Blink_Open];
    // The limit of 0.2 s separates the two kinds clearly, as long gaps start at 0.7 s.
    const bool isShort = open < 0.2f;
    if (isShort) {
      ++shorts;
      EXPECT_GE(open, 1.0f / 30.0f - 1e-4f);
      EXPECT_FALSE(lastShort) << "two double blinks in a row";
    } else {
      EXPECT_GE(open, 0.7f - 1e-4f);
      EXPECT_LE(open, 1.7f + 1e-4f);
    }
    lastShort = isShort;
    // Steps just past the whole open period in one call, so the eye starts to close. The loop
    // above then runs it back to open, where the next gap can be read.
    blinker.Update(open + 0.001f);
  }
  // Since no two short gaps may follow each other, 400 blinks hold at most about 200 of them. The
  // wide bounds ask only that double blinks do occur and stay the less common kind.
  EXPECT_GT(shorts, 20);
  EXPECT_LT(shorts, 140);
}

TEST_F(BlinkerTest, BlinkChangesOnlyTheEyePacketsOfTheDrawnModel) {
  AddEyeTexture("blinka/blinka_eye_0");
  AddEyeTexture("blinka/blinka_eye_1");
  AddEyeTexture("blinka/blinka_eye_2");
  HandModel model0({EyePacket(), EyePacket(), EyePacket(), EyePacket()}, kModel0);
  Blinker blinker("blinka", kModel0, &m_Materials, nullptr, kEyes);
  ASSERT_TRUE(blinker.m_bValid);
  // The packets are built alike, so the texture of packet 0 serves as the unchanged value for the
  // others and for the second model.
  const u32 own = model0.Get()->packets[0].state.texture[GLTT_Diffuse];
  // The state is set directly, so the result does not depend on the blink timing.
  blinker.m_State = Blink_Closed;
  blinker.Blink(model0.Get());
  EXPECT_EQ(model0.Get()->packets[0].state.texture[GLTT_Diffuse], own);
  EXPECT_EQ(model0.Get()->packets[1].state.texture[GLTT_Diffuse], blinker.m_Textures[Blink_Closed]);
  EXPECT_EQ(model0.Get()->packets[2].state.texture[GLTT_Diffuse], blinker.m_Textures[Blink_Closed]);
  EXPECT_EQ(model0.Get()->packets[3].state.texture[GLTT_Diffuse], own);

  // The other model has no eyes here: nothing changes.
  HandModel other({EyePacket(), EyePacket(), EyePacket()}, 0x2000);
  blinker.Blink(other.Get());
  EXPECT_EQ(other.Get()->packets[1].state.texture[GLTT_Diffuse], own);

  // Eye packets past the model's end: only the model's own are changed.
  HandModel shorter({EyePacket(), EyePacket()}, kModel0);
  blinker.Blink(shorter.Get());
  EXPECT_EQ(shorter.Get()->packets[1].state.texture[GLTT_Diffuse], blinker.m_Textures[Blink_Closed]);
  EXPECT_TRUE(blinker.m_bReportedBadPackets);
}

}  // namespace
