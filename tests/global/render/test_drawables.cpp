// The drawable objects: the views and translucency they choose, their
// lighting, specular, fog, environment and Fresnel blocks, the crowd's and
// big screen's textures, the draw hook, the other kinds, the model bounds and
// the render unit's statics and tweak tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "global/src/ai/ball.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/jumbotron.h"
#include "global/src/world/stadium.h"
#include "global/src/world/worldanim.h"
#include "tests/global/render/render_fixture.h"

namespace {

using namespace rendertest;

// A unit-square floor of two triangles at height 0.
HandModel::Packet Floor() {
  // The triangles meet along the diagonal from (0,0) to (1,1), whose two corners are written twice
  // because the packet is a plain list of six vertices. Both wind anticlockwise seen from above.
  HandModel::Packet p;
  p.vertices = {Vertex{tzVector3{0, 0, 0}}, Vertex{tzVector3{1, 0, 0}}, Vertex{tzVector3{1, 1, 0}},
                Vertex{tzVector3{0, 0, 0}}, Vertex{tzVector3{1, 1, 0}}, Vertex{tzVector3{0, 1, 0}}};
  return p;
}

class DrawableTest : public RenderTest {};

// ---- the render unit --------------------------------------------------------------------

TEST_F(DrawableTest, TheHandlesAreTheHashesOfTheirNames) {
  struct Case {
    u32 handle;
    const char* name;
  };
  // Programs may share a name and so a handle: the lit and character programs are both "3d
  // pointlit". A mistyped constant shows up here as a difference from the hash computed at run
  // time.
  const Case cases[] = {{UnlitProgram, "3d unlit"},          {LitProgram, "3d pointlit"},
                        {CharacterProgram, "3d pointlit"},   {CharacterDirtProgram, "3d pointlit dirt"},
                        {UnlitCrowdProgram, "3d crowd"},     {LitCrowdProgram, "3d crowd lit"},
                        {LightTexture, "global/lightramp"},  {BlackTexture, "global/black"},
                        {WhiteTexture, "global/white"},      {NetMeshTexture, "global/netmesh"},
                        {CheckerTexture, "global/checkers"}, {FourTexture, "global/four"},
                        {BallModelID, "gameplay/ball"},      {BananaModelID, "gameplay/banana"},
                        {BlastikModelID, "gameplay/blastik"}, {GShellModelID, "gameplay/greenshell"},
                        {RShellModelID, "gameplay/redshell"}, {FShellModelID, "gameplay/blueshell"},
                        {SpShellModelID, "gameplay/spikeshell"}};
  for (const Case& c : cases) EXPECT_EQ(c.handle, tzStringHash(c.name)) << c.name;
  EXPECT_EQ(CharacterProgram, LitProgram) << "the characters draw with the lit program";
}

#if !TZ_RELEASE
// The records are searched by the name in their title row. Their index then gives the order in
// which the tables were registered, which has to follow the order of the list here.
TEST_F(DrawableTest, TheModelTablesReachTheTweakerUnderRenderInTheirOrder) {
  struct Table {
    const char* title;
    s32 rows;
  };
  const Table tables[] = {{"Character", 4}, {"Model", 24}, {"TMModel", 2}, {"rSkinModel", 3}, {"Shadow", 15}};
  // Starts below index 0, so the first table may sit in the very first record.
  s32 last = -1;
  for (const Table& t : tables) {
    s32 found = -1;
    // The search ends at the first record that matches, because found is then no longer negative.
    for (s32 r = 0; r < numInitRecords && found < 0; ++r) {
      const t_tweakInitRecord& record = gTweakerInitRecords[r];
      if (record.pTweaks[0].type == TWEAK_Title && std::string(record.pTweaks[0].name) == t.title) found = r;
    }
    // This has to be an assertion that stops the test, since found is used as an index straight
    // after and would still be -1.
    ASSERT_GE(found, 0) << t.title;
    EXPECT_STREQ(gTweakerInitRecords[found].parent, "Render") << t.title;
    EXPECT_EQ(gTweakerInitRecords[found].numTweaks, t.rows) << t.title;
    EXPECT_GT(found, last) << t.title << " comes after the table before it";
    last = found;
  }
  // The model table's sub-titles and the rows the switches sit on.
  for (s32 r = 0; r < numInitRecords; ++r) {
    const t_tweakInitRecord& record = gTweakerInitRecords[r];
    if (std::string(record.pTweaks[0].name) != "Model") continue;
    EXPECT_STREQ(record.pTweaks[11].name, "Ball Glow");
    EXPECT_STREQ(record.pTweaks[21].name, "Tweak Ball");
    // Comparing addresses ties each row to the variable it changes. A row inserted higher up would
    // shift these indices and fail here, even if the names still looked right.
    EXPECT_EQ(record.pTweaks[2].pointer, &sfPlanarShadowOpacity);
    EXPECT_EQ(record.pTweaks[3].pointer, &sfCoPlanarZ);
    EXPECT_EQ(record.pTweaks[12].pointer, &g_bBallGlow);
    EXPECT_EQ(record.pTweaks[22].pointer, &g_tfCycleBallModel);
    EXPECT_EQ(record.pTweaks[22].increment, 0.0f) << "cycling is one shot";
    EXPECT_NE(record.pTweaks[23].increment, 0.0f) << "the name repeats every frame";
    EXPECT_EQ(g_tfCycleBallModel.isActive, 0);
    EXPECT_EQ(g_tfDrawBallModelName.isActive, 0);
  }
}
#endif

// ---- views and translucency -------------------------------------------------------------

TEST_F(DrawableTest, FlagsChooseTheViewAndTranslucencyTheBlock) {
  HandModel model({Floor()});
  // One object setup and where it should end up. GLV_Num and an opacity of -1 are markers for "not
  // drawn" and "no translucent block", not values the drawing produces.
  struct Case {
    u32 creation;
    u32 object;
    f32 translucency;
    eGLView view;      // GLV_Num: nothing drawn
    f32 opacity;       // -1: no translucent block
  };
  // The first five rows add one flag at a time, and the newest flag wins: skybox over unshadowed,
  // particles over skybox, camera space over particles. The rest show that translucency counts
  // only with a fade or hide flag: 0 then hides the object, 1 draws it as opaque and values
  // between add a block.
  const Case cases[] = {
      {0, 0, 1.0f, GLV_Shadowed, -1.0f},
      {eOC_UNSHADOWED, 0, 1.0f, GLV_Unshadowed, -1.0f},
      {eOC_UNSHADOWED | eOC_SKYBOX, 0, 1.0f, GLV_Skybox, -1.0f},
      {eOC_UNSHADOWED | eOC_SKYBOX, DRAWABLE_FLAG_PARTICLES, 1.0f, GLV_Particles, -1.0f},
      {eOC_UNSHADOWED | eOC_SKYBOX, DRAWABLE_FLAG_PARTICLES | DRAWABLE_FLAG_CAMERA_SPACE, 1.0f, GLV_CameraSpace, -1.0f},
      {eOC_FADE_OCCLUDING, 0, 0.0f, GLV_Num, -1.0f},
      {eOC_FADE_OCCLUDING, 0, 1.0f, GLV_Shadowed, -1.0f},
      // Translucent: the packet hooks draw them with the characters.
      {eOC_FADE_OCCLUDING, 0, 0.5f, GLV_Characters, 0.5f},
      {eOC_HIDE_SIDE_CAMERA, 0, 0.5f, GLV_Characters, 0.5f},
      {eOC_HIDE_END_CAMERA, 0, 0.25f, GLV_Characters, 0.25f},
      {0, 0, 0.0f, GLV_Shadowed, -1.0f},   // no translucency flag: drawn all the same
  };
  for (const Case& c : cases) {
    // The views keep their packets until they are reset, so each case starts from empty ones.
    gl_ViewReset();
    auto d = Drawable(model.Get(), tzVector3{1, 2, 3}, c.creation);
    d->m_uObjectFlags = DRAWABLE_FLAG_VISIBLE | c.object;
    d->m_translucency = c.translucency;
    d->m_uRenderLayer = 2;
    d->Draw();
    const std::string label = std::to_string(c.creation) + "/" + std::to_string(c.object) + "/" +
                              std::to_string(c.translucency);
    if (c.view == GLV_Num) {
      EXPECT_EQ(DrawnAnywhere(), 0u) << label;
      continue;
    }
    const auto drawn = DrawnIn(c.view);
    ASSERT_EQ(drawn.size(), 1u) << label;
    EXPECT_FLOAT_EQ(Opacity(drawn[0]), c.opacity) << label;
    // The z of 3 is that of the position given to the object, which shows that the packet carries
    // the object's matrix.
    EXPECT_FLOAT_EQ(MatrixOf(drawn[0]->state.matrix).GetTranslation().z, 3.0f) << label;
    EXPECT_NE(drawn[0], &model.Get()->packets[0]) << "a copy for the frame";
  }
}

// ---- lighting -----------------------------------------------------------------------------

TEST_F(DrawableTest, LitObjectsTakeTheLitProgramTheirRampAndTheLightSet) {
  HandModel model({Floor()});
  // The geometry is the same as the other model's. Only the model id differs, and that is enough
  // for a dynamic object to get the player ramp.
  HandModel ball({Floor()}, BallModelID);
  // A lighting setup, with the program, ramp texture and light set it should lead to. The
  // intensity flag picks which of the world's two light sets is expected.
  struct Case {
    glModel* model;
    u32 creation;
    u32 object;
    bool dynamicLighting;
    bool textureLighting;
    u32 program;
    u32 ramp;   // GL_HANDLE_NONE: no bump-local texture
    bool intensity;
  };
  const u32 world = m_World->m_WorldLightRamp, object = m_World->m_ObjectLightRamp, player = m_World->m_PlayerLightRamp;
  // Turning dynamic lighting off unlights only objects flagged dynamic. Turning texture lighting
  // off keeps the lit program but drops the ramp and changes the light set. The no-light flag
  // overrides both switches, and the crowd has its own lit and unlit programs.
  const Case cases[] = {
      {model.Get(), 0, 0, true, true, LitProgram, world, true},
      {model.Get(), 0, DRAWABLE_FLAG_DYNAMIC, true, true, LitProgram, object, true},
      {ball.Get(), 0, DRAWABLE_FLAG_DYNAMIC, true, true, LitProgram, player, true},
      {model.Get(), 0, 0, true, false, LitProgram, GL_HANDLE_NONE, false},
      {model.Get(), 0, DRAWABLE_FLAG_DYNAMIC, false, true, UnlitProgram, GL_HANDLE_NONE, false},
      {model.Get(), 0, 0, false, true, LitProgram, world, true},   // static objects stay lit
      {model.Get(), eOC_NO_LIGHT, 0, true, true, UnlitProgram, GL_HANDLE_NONE, false},
      {model.Get(), eOC_CROWD, 0, true, true, LitCrowdProgram, world, true},
      {model.Get(), eOC_CROWD | eOC_NO_LIGHT, 0, true, true, UnlitCrowdProgram, GL_HANDLE_NONE, false},
  };
  DrawableModel::sbBallShadowDisabled = true;
  for (const Case& c : cases) {
    gl_ViewReset();
    g_bLightDynamicObjects = c.dynamicLighting;
    g_bModelTextureLighting = c.textureLighting;
    auto d = Drawable(c.model, tzVector3{}, c.creation);
    d->m_uObjectFlags |= c.object;
    d->Draw();
    const auto drawn = DrawnIn(GLV_Shadowed);
    ASSERT_EQ(drawn.size(), 1u);
    const glModelPacket* p = drawn[0];
    EXPECT_EQ(p->state.program, c.program);
    // The bit for a texture slot tells whether the slot is in use. The handle in the slot is
    // therefore compared only when the bit is set.
    const bool bump = (p->state.texconfig & (1u << GLTT_BumpLocal)) != 0;
    EXPECT_EQ(bump, c.ramp != GL_HANDLE_NONE);
    if (bump) {
      EXPECT_EQ(p->state.texture[GLTT_BumpLocal], c.ramp);
    }
    const bool lit = c.program == LitProgram || c.program == LitCrowdProgram;
    EXPECT_EQ(glUserHasType(GLUD_Light, p), lit);
    if (lit) {
      // The intensity set goes together with the ramp texture, and the plain light set is used
      // when there is no ramp.
      EXPECT_EQ(p->userData[GLUD_Light], c.intensity ? m_World->m_pIntensityData : m_World->m_pLightData);
    }
  }
  // The user data was attached to the frame's copies of the packets. If it reached the shared
  // model, one object's lighting would carry over to the others that use the model.
  EXPECT_EQ(model.Get()->packets[0].userData, nullptr) << "the model itself is left as it was";
}

TEST_F(DrawableTest, HidingLitOrShinyObjectsLeavesTheOthers) {
  HandModel model({Floor()});
  struct Case {
    u32 creation;
    bool drawLit;
    bool drawSpecular;
    bool drawn;
  };
  // The two switches work separately. The lit switch hides whatever lacks the no-light flag, while
  // the specular switch hides shiny objects even when they are unlit.
  const Case cases[] = {{0, false, true, false},           {eOC_NO_LIGHT, false, true, true},
                        {eOC_SHINY | eOC_NO_LIGHT, true, false, false}, {eOC_NO_LIGHT, true, false, true},
                        {0, true, true, true}};
  for (const Case& c : cases) {
    gl_ViewReset();
    g_bDrawLitObjects = c.drawLit;
    g_bDrawSpecularObjects = c.drawSpecular;
    // The drawable is a temporary and is destroyed at the end of this statement, so the packets
    // counted below have already outlived it.
    Drawable(model.Get(), tzVector3{}, c.creation)->Draw();
    EXPECT_EQ(DrawnIn(GLV_Shadowed).size(), c.drawn ? 1u : 0u) << c.creation << " " << c.drawLit << c.drawSpecular;
  }
}

// The specular block needs both the shiny flag on the object and a gloss texture on the packet.
// One packet of each sort in the same model shows that the choice is made packet by packet.
TEST_F(DrawableTest, ShinyObjectsGetSpecularOnTheirGlossyPacketsOnly) {
  HandModel::Packet glossy = Floor();
  glossy.glossTexture = true;
  glossy.glossLevel = 21;
  HandModel model({glossy, Floor()});
  Drawable(model.Get(), tzVector3{}, eOC_SHINY | eOC_NO_LIGHT)->Draw();
  const auto drawn = DrawnIn(GLV_Shadowed);
  ASSERT_EQ(drawn.size(), 2u);
  // The packets are told apart by their gloss bit, because the order within the view is not part
  // of what is tested.
  const glModelPacket* withGloss = (drawn[0]->state.texconfig & GLTT_Gloss_bit) != 0 ? drawn[0] : drawn[1];
  const glModelPacket* without = withGloss == drawn[0] ? drawn[1] : drawn[0];
  ASSERT_TRUE(glUserHasType(GLUD_Specular, withGloss)) << "unlit objects keep their specular";
  EXPECT_FALSE(glUserHasType(GLUD_Specular, without));
  GLSpecularUserData record;
  // The record starts four bytes into the user data. Copying it out avoids reading it through a
  // pointer that may not suit its alignment.
  std::memcpy(&record, static_cast<const u8*>(glUserGetData(withGloss->userData[GLUD_Specular])) + 4, sizeof record);
  // Gloss runs from 0 to 63 and a higher level gives a lower exponent: for 21 it is 8 + 128 * (1 -
  // 1/3), about 93.33.
  EXPECT_NEAR(record.exponent, 8.0f + 128.0f * (1.0f - 21.0f / 63.0f), 1e-4f) << "the packet's own copy";
}

TEST_F(DrawableTest, FogEnvironmentAndTheBigScreenAndCrowdTextures) {
  HandModel model({Floor()});
  {
    Drawable(model.Get(), tzVector3{}, eOC_NO_FOG)->Draw();
    const auto drawn = DrawnIn(GLV_Shadowed);
    ASSERT_EQ(drawn.size(), 1u);
    // The packet refers to the one block the application keeps, so the comparison is of handles
    // and not of contents.
    EXPECT_EQ(drawn[0]->userData[GLUD_NoFog], glAppGetNoFogUserData());
    EXPECT_FALSE(glUserHasType(GLUD_EnvDiffuse, drawn[0]));
  }
  for (bool fresnel : {true, false}) {
    gl_ViewReset();
    g_bCalculateFresnel = fresnel;
    Drawable(model.Get(), tzVector3{}, eOC_ENV_SHINY)->Draw();
    // With the environment block the packet hooks add its pass a layer later.
    const auto drawn = DrawnIn(GLV_Shadowed);
    // With Fresnel on, the environment pass comes as a second packet and carries the block, while
    // the first stays without it. With Fresnel off, back() and drawn[0] are the same packet and
    // neither has the block.
    ASSERT_EQ(drawn.size(), fresnel ? 2u : 1u);
    EXPECT_EQ(glUserHasType(GLUD_EnvDiffuse, drawn.back()), fresnel);
    EXPECT_FALSE(glUserHasType(GLUD_EnvDiffuse, drawn[0]));
    EXPECT_FALSE(glUserHasType(GLUD_NoFog, drawn[0]));
  }
  // Put back before the blocks below, which draw with the normal settings.
  g_bCalculateFresnel = true;

  // The big screen shows its current picture; without one its own texture stays.
  Jumbotron* screen = &Jumbotron::instance;
  // Read from the model before any screen or crowd drawing, as the texture to expect when nothing
  // replaces it.
  const u32 own = model.Get()->packets[0].state.texture[GLTT_Diffuse];
  for (u32 picture : {glGetTexture("test/picture"), GL_HANDLE_NONE}) {
    gl_ViewReset();
    screen->m_CurrentTexture = picture;
    Drawable(model.Get(), tzVector3{}, eOC_BIG_SCREEN)->Draw();
    const auto drawn = DrawnIn(GLV_Shadowed);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], picture != GL_HANDLE_NONE ? picture : own);
  }
  // The screen is a global instance, so the picture must not stay behind for later tests.
  screen->m_CurrentTexture = GL_HANDLE_NONE;

  // A crowd object is timed around its drawing; before the crowd's first
  // update it keeps its own texture, then it draws with the crowd texture.
  gl_ViewReset();
  CrowdManager& crowd = CrowdManager::instance;
  // The whole manager is copied, so one assignment at the end restores both fields changed in
  // between.
  const CrowdManager saved = crowd;
  // This value stands for the crowd before its first update. The handle is already known at this
  // point, yet the object must keep its own texture until the current texture is set.
  crowd.m_CurrentTexture = CROWD_NO_TEXTURE;
  crowd.m_TextureHandle = glGetTexture(CROWD_TEXTURE_NAME);
  CrowdManager::ResetTiming();
  Drawable(model.Get(), tzVector3{}, eOC_CROWD)->Draw();
  ASSERT_EQ(DrawnIn(GLV_Shadowed).size(), 1u);
  EXPECT_EQ(DrawnIn(GLV_Shadowed)[0]->state.texture[GLTT_Diffuse], own);
  gl_ViewReset();
  crowd.m_CurrentTexture = crowd.m_TextureHandle;
  Drawable(model.Get(), tzVector3{}, eOC_CROWD)->Draw();
  ASSERT_EQ(DrawnIn(GLV_Shadowed).size(), 1u);
  EXPECT_EQ(DrawnIn(GLV_Shadowed)[0]->state.texture[GLTT_Diffuse], glGetTexture(CROWD_TEXTURE_NAME));
  crowd = saved;
  // (The development program's timing counts whole microseconds, which two
  // draws of a small model may not reach: only the release program's absence
  // of it shows here.)
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(CrowdManager::GetTimeSpent(), 0.0f) << "no crowd timing in this program";
#else
  // Drops whatever time the two crowd draws added, so that it does not reach a later test.
  CrowdManager::ResetTiming();
  // The ball while it is tuned: plain white.
  gl_ViewReset();
  HandModel ball({Floor()}, BallModelID);
  g_bTweakingBall = true;
  DrawableModel::sbBallShadowDisabled = true;
  // The white texture replaces the packet's own only while the tuning flag is set, so the flag is
  // cleared straight after the draw.
  Drawable(ball.Get())->Draw();
  g_bTweakingBall = false;
  ASSERT_EQ(DrawnIn(GLV_Shadowed).size(), 1u);
  EXPECT_EQ(DrawnIn(GLV_Shadowed)[0]->state.texture[GLTT_Diffuse], WhiteTexture);
#endif
}

#if TZ_RELEASE
TEST_F(DrawableTest, OnePassFresnelObjectsCarryTheApplicationsBlock) {
  // Two packets, because the block has to reach each packet of the model and not just the first.
  HandModel model({Floor(), Floor()});
  for (u32 creation : {eOC_ONE_PASS_FRESNEL, 0u}) {
    gl_ViewReset();
    Drawable(model.Get(), tzVector3{}, creation)->Draw();
    const auto drawn = DrawnIn(GLV_Shadowed);
    ASSERT_EQ(drawn.size(), 2u);
    for (const glModelPacket* p : drawn) {
      // Checked first, since otherwise the comparison below would also pass with two null
      // pointers.
      ASSERT_NE(glAppGetOnePassFresnelUserData(), nullptr);
      EXPECT_EQ(glUserHasType(GLUD_OnePassFresnel, p), creation != 0);
      if (creation != 0) {
        EXPECT_EQ(p->userData[GLUD_OnePassFresnel], glAppGetOnePassFresnelUserData());
      }
    }
  }
}
#endif

// ---- Fresnel alpha ----------------------------------------------------------------------------

TEST_F(DrawableTest, FresnelAlphaFollowsTheNormalAndTheGlossLevel) {
  // The view looks down -z, so a normal's z is its view-space z.
  const f32 tilt = 0.6f;   // a normal of z 0.6 (0.8 across)
  // A gloss level and the power it leads to. Zero marks the levels at which the alpha is not
  // touched at all.
  struct Case {
    u8 gloss;
    int exponent;   // 0: the alpha is kept
  };
  // Glossier packets get a lower power. The pair 16 and 15 sits on either side of the change from
  // 3 to 4, while 54 and 63 leave the alpha alone.
  const Case cases[] = {{54, 0}, {63, 0}, {32, 2}, {16, 3}, {15, 4}, {0, 4}};
  for (const Case& c : cases) {
    HandModel::Packet p;
    p.glossLevel = c.gloss;
    // The four normals have a view-space z of 1, 0, 0.6 and -1. The starting alpha of 77 is none
    // of the results expected, so an unchanged vertex cannot pass for a computed one.
    p.vertices = {Vertex{tzVector3{0, 0, 0}, tzVector3{0, 0, 1}, 77}, Vertex{tzVector3{1, 0, 0}, tzVector3{1, 0, 0}, 77},
                  Vertex{tzVector3{0, 1, 0}, tzVector3{0.8f, 0, tilt}, 77}, Vertex{tzVector3{0, 1, 0}, tzVector3{0, 0, -1}, 77}};
    HandModel model({p});
    glModelPacket* packet = &model.Get()->packets[0];
    // Called directly on the model's own packet, with no frame copy in between, so the result can
    // be read back from the model.
    Fresnelify(packet, GLV_Shadowed);
    if (c.exponent == 0) {
      for (int v = 0; v < 4; ++v) EXPECT_EQ(model.Alpha(0, v), 77) << int(c.gloss);
      continue;
    }
    EXPECT_EQ(model.Alpha(0, 0), 0) << "facing the camera";
    EXPECT_EQ(model.Alpha(0, 1), 255) << "edge on";
    EXPECT_EQ(model.Alpha(0, 3), 255) << "facing away counts as edge on";
    // The stored normal is a byte of 6 fractional bits: 0.6 arrives as 38/64.
    const f32 d = 38.0f / 64.0f;
    // The alpha is (1 - d) to the power, times 255.5, cut to a whole number. With d = 0.59375 that
    // gives 42 for power 2, 17 for power 3 and 6 for power 4. The extra half keeps a factor a hair
    // below 1 at 255.
    EXPECT_EQ(model.Alpha(0, 2), static_cast<int>(std::pow(1.0f - d, static_cast<f32>(c.exponent)) * 255.5f))
        << int(c.gloss);
  }
}

// The up normal alone would give alpha 0, as if facing the camera. Reaching 255 shows that the
// packet's matrix was applied before the normal was compared with the view.
TEST_F(DrawableTest, FresnelReadsTheNormalsThroughThePacketAndViewMatrices) {
  HandModel::Packet p;
  p.glossLevel = 32;
  p.vertices = {Vertex{tzVector3{0, 0, 0}, tzVector3{0, 0, 1}, 77}};
  HandModel model({p});
  glModelPacket* packet = &model.Get()->packets[0];
  // A packet turned a quarter about y: its up normal points along x in view space.
  tzMatrix4 turn;
  tzMakeRotationMatrixY(turn, 1.5707963f);
  // A packet holds a handle and not the matrix itself, so a matrix has to be allocated and filled
  // before the packet can use it.
  packet->state.matrix = glAllocMatrix();
  glSetMatrix(packet->state.matrix, turn);
  Fresnelify(packet, GLV_Shadowed);
  EXPECT_EQ(model.Alpha(0, 0), 255);
}

// Each pass leaves out exactly one of the two streams. Without normals the colours must keep their
// 77. Without colours there is nothing to read back, and the check is that the call returns.
TEST_F(DrawableTest, APacketLackingTheNormalOrColourStreamIsLeftAsItIs) {
  for (bool normals : {false, true}) {
    HandModel::Packet p;
    p.glossLevel = 10;
    p.normals = normals;
    p.colours = !normals;
    p.vertices = {Vertex{tzVector3{0, 0, 0}, tzVector3{0, 0, 1}, 77}};
    HandModel model({p});
    Fresnelify(&model.Get()->packets[0], GLV_Shadowed);
    if (!normals) {
      EXPECT_EQ(model.Alpha(0, 0), 77);
    }
  }
  SUCCEED() << "no stream is read or written that the packet lacks";
}

// Unlike the light and specular data, the Fresnel alpha goes into the model's own colour stream.
// It therefore has to be computed afresh from the normals at each draw, because the last result is
// still there.
TEST_F(DrawableTest, EnvironmentShinyModelsRewriteTheirOwnColourStreamEachFrame) {
  HandModel::Packet p;
  p.glossLevel = 32;
  // The first normal lies across the view and the others face the camera. The quarter turn further
  // down swaps their parts, so both alphas have to change and neither can be left over.
  p.vertices = {Vertex{tzVector3{0, 0, 0}, tzVector3{1, 0, 0}, 77}, Vertex{tzVector3{0, 0, 0}, tzVector3{0, 0, 1}, 77},
                Vertex{tzVector3{0, 0, 0}, tzVector3{0, 0, 1}, 77}};
  HandModel model({p});
  Drawable(model.Get(), tzVector3{}, eOC_ENV_SHINY)->Draw();
  EXPECT_EQ(model.Alpha(0, 0), 255);
  EXPECT_EQ(model.Alpha(0, 1), 0);
  // Another view matrix the next frame, turning the first normal to face
  // the camera: the same stream rewritten.
  tzMatrix4 turn;
  tzMakeRotationMatrixY(turn, -1.5707963f);
  const u32 handle = glAllocMatrix();
  glSetMatrix(handle, turn);
  // The view gets a new matrix handle, and the one it had before is not modified.
  glViewSetViewMatrix(GLV_Shadowed, handle);
  Drawable(model.Get(), tzVector3{}, eOC_ENV_SHINY)->Draw();
  EXPECT_EQ(model.Alpha(0, 0), 0);
  EXPECT_EQ(model.Alpha(0, 1), 255);
}

// ---- the draw hook, clones, bounds ---------------------------------------------------------

glModel* s_Hooked = nullptr;
// Returning null tells the drawable to drop the model. The argument is kept so the test can see
// that the hook did run.
glModel* NullHook(glModel* model, eGLView&, u32&) {
  s_Hooked = model;
  return nullptr;
}
// View and layer come in by reference, so a hook can redirect the model simply by writing to them.
glModel* MovingHook(glModel* model, eGLView& view, u32& layer) {
  view = GLV_Characters;
  layer = 5;
  return model;
}

TEST_F(DrawableTest, TheHookMayMoveTheModelOrDropItWithItsPlanarShadow) {
  HandModel model({Floor()});
  auto d = Drawable(model.Get(), tzVector3{0, 0, 2});
  // The shadow is asked for throughout, so its absence after the first draw is due to the hook and
  // not to a missing flag.
  d->m_bRenderPlanarShadow = 1;
  d->m_CB = NullHook;
  d->Draw();
  EXPECT_NE(s_Hooked, nullptr) << "called with the prepared model";
  EXPECT_EQ(DrawnAnywhere(), 0u) << "no model and no planar shadow";

  d->m_CB = MovingHook;
  d->Draw();
  EXPECT_EQ(DrawnIn(GLV_Characters).size(), 1u);
#if TZ_RELEASE
  EXPECT_EQ(DrawnIn(GLV_CoPlanar).size(), 2u) << "and its planar shadow after it, over its reference";
#else
  EXPECT_EQ(DrawnIn(GLV_CoPlanar).size(), 1u) << "and its planar shadow after it";
#endif
  EXPECT_TRUE(DrawnIn(GLV_Shadowed).empty());

  // Starts from empty views, so that the check for nothing drawn is about the next Draw alone.
  gl_ViewReset();
  g_bDrawObjectsWithPlanarShadows = false;
  d->Draw();
  EXPECT_EQ(DrawnAnywhere(), 0u) << "objects with planar shadows hidden together";
}

// The clone takes the source's model and hash id but not its flags: it comes out visible and
// dynamic although the source has no flags at all.
TEST_F(DrawableTest, AHiddenObjectsCloneIsDrawn) {
  HandModel model({Floor()});
  auto d = Drawable(model.Get());
  d->m_uObjectFlags = 0;
  d->m_uHashID = 7;
  std::unique_ptr<DrawableObject> clone(d->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->m_uObjectFlags, DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_DYNAMIC);
  EXPECT_EQ(clone->m_uHashID, 7u);
  EXPECT_EQ(static_cast<DrawableModel*>(clone.get())->m_pModel, model.Get());
  // The world takes over both objects here, so neither smart pointer may be used afterwards. The
  // checks on the clone therefore come first.
  m_World->AddDrawableObject(1, d.release());
  m_World->AddDrawableObject(2, clone.release());
  // Clipping is off for this one render, so only the visible flag can decide which object is
  // drawn.
  g_bClipToFrustum = false;
  m_World->Render();
  g_bClipToFrustum = true;
  EXPECT_EQ(DrawnIn(GLV_Shadowed).size(), 1u) << "the clone alone";
}

TEST_F(DrawableTest, BoundsComeFromFloatAndSixteenBitPositions) {
  // The same corners are stored once as floats and once as sixteen-bit values, and both must give
  // the same box.
  for (bool fixed : {false, true}) {
    // The extremes are spread over both packets: the lowest z, -4, is in the second and the
    // highest, 1, in the first. A box taken from one packet alone would be too small. The size is
    // maximum less minimum, so x gives 3 - (-1.5) = 4.5.
    HandModel::Packet a = Triangle(tzVector3{-1.5f, 2, 0.25f}, tzVector3{3, -2, 1}, tzVector3{0, 0, 0});
    HandModel::Packet b = Triangle(tzVector3{0, 0, -4}, tzVector3{0.5f, 0.5f, 0.5f}, tzVector3{0, 1, 0});
    a.fixedPositions = b.fixedPositions = fixed;
    HandModel model({a, b});
    auto d = Drawable(model.Get());
    DrawableObject::AABBDimensions box;
    d->GetAABBDimensions(box);
    EXPECT_FLOAT_EQ(box.mMin.x, -1.5f) << fixed;
    EXPECT_FLOAT_EQ(box.mMin.y, -2.0f);
    EXPECT_FLOAT_EQ(box.mMin.z, -4.0f);
    EXPECT_FLOAT_EQ(box.mMax.x, 3.0f);
    EXPECT_FLOAT_EQ(box.mMax.y, 2.0f);
    EXPECT_FLOAT_EQ(box.mMax.z, 1.0f);
    EXPECT_FLOAT_EQ(box.mDim.x, 4.5f);
    EXPECT_FLOAT_EQ(box.mDim.z, 5.0f);
  }
  DrawableShadow shadow(nullptr);
  DrawableObject::AABBDimensions none;
  // A leftover value, so the zero below has to be written by the call and cannot have been there
  // already.
  none.mDim.x = 9.0f;
  shadow.GetAABBDimensions(none);
  EXPECT_FLOAT_EQ(none.mDim.x, 0.0f);
  EXPECT_EQ(shadow.Clone(), nullptr);
}

TEST_F(DrawableTest, TheWorldMatrixIsRebuiltFromScaleRotationAndTranslation) {
  HandModel model({Floor()});
  auto d = Drawable(model.Get());
  d->m_scale = 2.0f;
  d->m_orientation = tzQuaternion{{{0.0f, 0.0f, 0.70710678f, 0.70710678f}}};   // a quarter about z
  d->m_translation = tzVector3{5, 0, 1};
  // Marks the stored matrix as stale. GetWorldMatrix then rebuilds it from the three parts and
  // sets the flag back to 1.
  d->m_worldMatrixUpToDate = 0;
  tzVector3 p;
  // The point (1,0,0) is scaled to (2,0,0), turned to (0,2,0) and moved to (5,2,1). With the move
  // done before the turn, the result would land elsewhere.
  tzMultPosVectorMatrix(p, tzVector3{1, 0, 0}, d->GetWorldMatrix());
  EXPECT_NEAR(p.x, 5.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f) << "scaled, then turned, then moved";
  EXPECT_NEAR(p.z, 1.0f, 1e-5f);
  EXPECT_EQ(d->m_worldMatrixUpToDate, 1);
}

// ---- the other kinds --------------------------------------------------------------------------

TEST_F(DrawableTest, ATransformModelDrawsAtItsBoneAndWithoutAControllerNothing) {
  HandModel model({Floor()});
  // There is no controller, so Draw has no bone to place the model at and must stop without
  // reading one.
  DrawableTmModel tm(model.Get(), nullptr, nullptr);
  tm.m_pWorldContext = m_World.get();
  tm.m_uObjectFlags = DRAWABLE_FLAG_VISIBLE;
  tm.Draw();
  EXPECT_NE(tm.m_uObjectFlags & DRAWABLE_FLAG_DYNAMIC, 0u) << "marked dynamic all the same";
  EXPECT_EQ(DrawnAnywhere(), 0u);
  EXPECT_FLOAT_EQ(tm.GetAnimationTime(), 0.0f);

  g_bEnableDrawableTMModel = false;
  // The flags are set afresh, because the first Draw added the dynamic flag and it would hide
  // whether the second one did.
  tm.m_uObjectFlags = DRAWABLE_FLAG_VISIBLE;
  tm.Draw();
  EXPECT_EQ(tm.m_uObjectFlags & DRAWABLE_FLAG_DYNAMIC, 0u) << "switched off: not even marked";
  g_bEnableDrawableTMModel = true;

  std::unique_ptr<DrawableTmModel> clone(static_cast<DrawableTmModel*>(tm.Clone()));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->m_uObjectFlags, DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_DYNAMIC);
}

// A skin mesh that poses nothing and hands out its model.
class StillSkinMesh : public GLSkinMesh {
public:
  void ConnectToPose(cPoseAccumulator*) override {}
  void Pose(cPoseAccumulator*) override { ++m_nPoses; }
  // Keeps the program it was given and counts the calls. The test uses these to see which program
  // the controller asked for and how often it prepared the mesh.
  void PrepareToRender(u32 program, const tzMatrix4*) override {
    m_uProgram = program;
    ++m_nPrepared;
  }
  tzMatrix4* GetPoseMatrix(u32) override { return nullptr; }
  void GetPoseMatrices(GLSkinMeshMatrix*) override {}
  void SetPoseMatrices(int, GLSkinMeshMatrix*) override {}
  int m_nPoses = 0;
  int m_nPrepared = 0;
  u32 m_uProgram = 0;
};

// The controller keeps the posed model for the current frame and hands the same one to each
// request. The test follows this through repeated draws, a new frame and then an unlit, unganged
// setup.
TEST_F(DrawableTest, ASkinnedModelDrawsItsControllersPosedModelOncePerFrame) {
  HandModel model({Floor(), Floor()});
  StillSkinMesh mesh;
  mesh.pModel = model.Get();
  SkinnedAnimController controller;
  controller.m_pSkinMesh = &mesh;
  // While this is set, the packets take the object's world matrix. Once it is cleared below, they
  // keep the matrices they have in the model.
  controller.m_bIsGanged = 1;
  DrawableSkinModel skin(model.Get(), nullptr, &controller);
  skin.m_pWorldContext = m_World.get();
  skin.m_worldMatrix = Translation(0, 0, 4);
  skin.Draw();
  auto drawn = DrawnIn(GLV_WorldShadowed);
  ASSERT_EQ(drawn.size(), 2u);
  for (const glModelPacket* p : drawn) {
    EXPECT_EQ(p->userData[GLUD_Light], m_World->m_pIntensityData);
    // A skinned model uses the global light ramp here and not one of the world's ramps.
    EXPECT_EQ(p->state.texture[GLTT_BumpLocal], LightTexture);
    EXPECT_FLOAT_EQ(MatrixOf(p->state.matrix).GetTranslation().z, 4.0f) << "ganged: at the object's matrix";
  }
  EXPECT_EQ(mesh.m_uProgram, LitProgram);
  // Again in the same frame: the same posed model, posed once.
  glModel* posed = controller.GetSkinnedModel(LitProgram, m_World->m_pIntensityData);
  EXPECT_EQ(controller.GetSkinnedModel(LitProgram, m_World->m_pIntensityData), posed);
  skin.Draw();
  // Two draws and two direct requests in the same frame still add up to one preparation.
  EXPECT_EQ(mesh.m_nPrepared, 1);
  // The controller tells a new frame by this counter. Moving it on makes the kept model out of
  // date.
  ++gl_frameCounter;
  EXPECT_NE(controller.GetSkinnedModel(LitProgram, m_World->m_pIntensityData), posed) << "a new frame, a new copy";
  EXPECT_EQ(mesh.m_nPrepared, 2);
  // Each of the two Draws put two packets in the view. The direct requests only fetch the model
  // and draw nothing.
  EXPECT_EQ(DrawnIn(GLV_WorldShadowed).size(), 4u);
  EXPECT_EQ(model.Get()->packets[0].userData, nullptr) << "the light set goes on the frame's copies";

  // Unlit and not texture-lit: the unlit program, no light set, no ramp.
  gl_ViewReset();
  // Another new frame, so the mesh is prepared again and m_uProgram records the program of the
  // draw below.
  ++gl_frameCounter;
  controller.m_bIsGanged = 0;
  g_bSkinModelTextureLighting = false;
  skin.m_uObjectCreationFlags = eOC_NO_LIGHT;
  skin.Draw();
  drawn = DrawnIn(GLV_WorldShadowed);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(mesh.m_uProgram, UnlitProgram);
  EXPECT_FALSE(glUserHasType(GLUD_Light, drawn[0]));
  EXPECT_EQ(drawn[0]->state.texconfig & (1u << GLTT_BumpLocal), 0);
  EXPECT_EQ(drawn[0]->state.matrix, model.Get()->packets[0].state.matrix) << "not ganged: its own matrices";

  gl_ViewReset();
  // Nothing may be drawn in either case: first by an object without a controller, then by a
  // complete one while the kind is switched off.
  DrawableSkinModel none(model.Get(), nullptr, nullptr);
  none.Draw();
  g_bEnableDrawableSkinModel = false;
  skin.Draw();
  EXPECT_EQ(DrawnAnywhere(), 0u);
}

TEST_F(DrawableTest, AShadowVolumeModelDrawsOnlyWithShadowVolumesOn) {
  HandModel model({Floor()});
  // The shadow does have a model, so drawing nothing comes from the shadow volumes being off and
  // not from missing geometry.
  DrawableShadow shadow(model.Get());
  shadow.Draw();
  EXPECT_EQ(DrawnAnywhere(), 0u);
}

#if !TZ_RELEASE
TEST_F(DrawableTest, CyclingTheBallModelsMovesTheBallOntoEachAlternativeInTurn) {
  HandModel model({Floor()});
  u32 saved[STADIUM_NUM_ALTERNATIVE_BALLS];
  // The table is global, so its contents are saved and cleared. The test then works only with the
  // alternatives it puts there itself.
  std::memcpy(saved, g_AlternativeBallHashes, sizeof saved);
  std::memset(g_AlternativeBallHashes, 0, sizeof g_AlternativeBallHashes);
  CycleBallModel();
  EXPECT_EQ(g_tfDrawBallModelName.isActive, 0) << "no alternatives: nothing changes";

  // The match ball and two alternatives loaded.
  const u32 hashes[3] = {tzStringLowerHash("gameplay/ball"), 0x5001, 0x5002};
  DrawableModel* drawables[3];
  for (int i = 0; i < 3; ++i) {
    drawables[i] = Drawable(model.Get()).release();
    // The alternatives start without any flags, so a visible flag found later must have been set
    // by the cycling.
    if (i > 0) drawables[i]->m_uObjectFlags = 0;
    ASSERT_TRUE(m_World->AddDrawableObject(hashes[i], drawables[i]));
  }
  // The two alternatives fill the first slots and the others stay zero. The cycling has to pass
  // over empty slots to come round again.
  g_AlternativeBallHashes[0] = hashes[1];
  g_AlternativeBallHashes[1] = hashes[2];
  cBall ball{BALL_BARE};
  ball.m_pDrawableBall = drawables[0];
  drawables[0]->m_translation = tzVector3{3, 4, 0.5f};
  // The global points at an object on this function's stack, so it has to be cleared before the
  // function ends.
  g_pBall = &ball;
  CycleBallModel();
  EXPECT_EQ(ball.m_pDrawableBall, drawables[1]);
  EXPECT_EQ(drawables[0]->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u) << "the old one hidden";
  EXPECT_NE(drawables[1]->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
  EXPECT_FLOAT_EQ(drawables[1]->GetWorldMatrix().GetTranslation().y, 4.0f) << "at the old one's place";
  EXPECT_EQ(g_tfDrawBallModelName.isActive, 1) << "the name shows";
  CycleBallModel();
  EXPECT_EQ(ball.m_pDrawableBall, drawables[2]);
  CycleBallModel();
  // The order is match ball, first alternative, second alternative, first alternative. The match
  // ball is not in the table, so the cycling does not return to it.
  EXPECT_EQ(ball.m_pDrawableBall, drawables[1]) << "round again";
  g_pBall = nullptr;
  g_tfDrawBallModelName.isActive = 0;
  std::memcpy(g_AlternativeBallHashes, saved, sizeof saved);
}
#endif

}  // namespace
