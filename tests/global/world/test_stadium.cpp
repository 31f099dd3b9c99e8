// The stadium: its names and fog, the seven generated stadiums loaded from the
// disc, the tuning files and their defaults, the sky, and the goal lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "engine/global/src/gl/glmemory.h"
#include "tests/global/world/world_fixture.h"

namespace {

using namespace worldtest;

// The built disc's tuning files, where the program reads them.
class StadiumTest : public WorldTest {
protected:
  // Every test starts from fresh copies of the three tuning files, because some tests below
  // overwrite or remove them. A test can therefore change the copies freely without putting them
  // back for the next one.
  void SetUp() override {
    for (const char* ini : {"Stadium.ini", "GoalPostDimensions.ini", "PlanarShadow.ini"})
      WriteIni(ini, s_Disc->Read(Stored(ini)));
    // The mark is taken before a test loads anything, so that all resource memory used from here
    // on can be given back at once in TearDown.
    m_Mark = glResourceMark();
  }
  // The world goes first and its memory second: its objects refer to models loaded after the mark.
  // This also runs when an ASSERT has ended a test early, and after tests that never loaded a
  // world or already destroyed it.
  void TearDown() override {
    WorldManager::DestroyWorld();
    glResourceRelease(m_Mark);
  }
  u64 m_Mark = 0;
};

// Construction alone has to set the base name, the fog preset and the current stadium; no world is
// loaded in this test.
TEST_F(StadiumTest, NamesAndFogFollowTheFileName) {
  struct Case {
    const char* file;
    const char* base;
    s32 fog;
  };
  // Each row gives the file name, its lower-case base name and the fog preset expected from it.
  // HG_Fennet has preset 2 in a release build and -1 in a development build, where -1 also stands
  // for a stadium with no preset, such as Grumbo_Stadium.
  const Case cases[] = {{"Vantor_Stadium", "vantor_stadium", 0},
                        {"The_Palace", "the_palace", 1},
#if TZ_RELEASE
                        {"HG_Fennet", "hg_fennet", 2},
#else
                        {"HG_Fennet", "hg_fennet", -1},
#endif
                        {"Grumbo_Stadium", "grumbo_stadium", -1}};
  // The stadium is local to the loop body, so each one is destroyed before the next is made and
  // the current stadium has to be set again every time.
  for (const Case& c : cases) {
    BasicStadium stadium(c.file);
    EXPECT_STREQ(stadium.GetBaseName(), c.base);
    EXPECT_EQ(stadium.m_nFogPreset, c.fog) << c.file;
    EXPECT_EQ(BasicStadium::GetCurrentStadium(), &stadium);
    // The base name appears twice, as folder and as file: "The_Palace" gives
    // "Environment/the_palace/the_palace".
    const std::string environment = std::string("Environment/") + c.base + "/" + c.base;
    EXPECT_EQ(BasicStadium::GetEnvironmentName(), environment);
  }
  EXPECT_EQ(BasicStadium::GetCurrentStadium(), nullptr) << "destruction clears the current stadium";

  // The fog is global state. It is switched off first so that the fog found on below can only have
  // come from constructing the stadium with preset 0.
  glx_SetFog(-1);
  {
    BasicStadium vantor("Vantor_Stadium");
    EXPECT_TRUE(glx_bFog);
    EXPECT_EQ(glx_FogColour.c[0], 174);
    EXPECT_EQ(glx_FogColour.c[1], 115);
  }
  // Destroying the stadium is not relied on to clear the fog, so it is switched off here for the
  // code that follows.
  glx_SetFog(-1);

  // The setting has to be in place before the stadium is constructed. A development build then
  // adds "_sunset" to the environment's file name but not to its folder; a release build ignores
  // the setting.
  Config::Global().Set("sunset", true);
  {
    BasicStadium vantor("Vantor_Stadium");
#if TZ_RELEASE
    EXPECT_STREQ(BasicStadium::GetEnvironmentName(), "Environment/vantor_stadium/vantor_stadium");
#else
    EXPECT_STREQ(BasicStadium::GetEnvironmentName(), "Environment/vantor_stadium/vantor_stadium_sunset");
#endif
  }
  // The configuration is shared by the whole program, so the setting is put back. The checks above
  // are all EXPECTs, which do not leave the test, so this line is reached even when one fails.
  Config::Global().Set("sunset", false);
#if TZ_RELEASE
  { BasicStadium super("Super_Stadium"); EXPECT_FLOAT_EQ(g_fSkyboxRotationTime, 800.0f); }
  { BasicStadium dome("Forbidden_Dome"); EXPECT_FLOAT_EQ(g_fSkyboxRotationTime, 1420.0f); }
#endif
}

// The diffuse t of every vertex of the object's model lies in one frame of
// the crowd's strip: from 0 to an eighth (stored with 10 fractional bits).
void ExpectTSpansOneEighth(DrawableObject* object, const std::string& what) {
  DrawableModel* model = object->AsDrawableModel();
  // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
  // its next object.
  ASSERT_NE(model, nullptr) << what;
  // Both limits start far outside what an s16 can hold (1 << 20 is 1048576, against 32767). A
  // model without a single diffuse vertex therefore fails both checks at the end instead of
  // passing unnoticed.
  s32 lo = 1 << 20, hi = -(1 << 20);
  for (u32 p = 0; p < model->m_pModel->numPackets; ++p) {
    const glModelPacket& packet = model->m_pModel->packets[p];
    for (u32 s = 0; s < packet.numStreams; ++s) {
      const glModelStream& stream = packet.streams[s];
      if (stream.id != GLStream_Diffuse) continue;
      for (u32 v = 0; v < packet.numVertices; ++v) {
        s16 uv[2];
        // The pair is copied out because the stream is a plain run of bytes, stepped through by
        // its own stride. The first value is s and the second, uv[1], is t.
        std::memcpy(uv, static_cast<const u8*>(stream.address) + v * stream.stride, sizeof uv);
        lo = std::min<s32>(lo, uv[1]);
        hi = std::max<s32>(hi, uv[1]);
      }
    }
  }
  EXPECT_EQ(lo, 0) << what;
  // With 10 fractional bits 1.0 is stored as 1024, so an eighth is 128. Both ends are compared
  // exactly: the faces must fill the frame from edge to edge, not merely stay inside it.
  EXPECT_EQ(hi, 1024 / 8) << what;
}

TEST_F(StadiumTest, EverySeventStadiumLoadsFromTheDisc) {
  // The table is indexed by eStadiumID, so its order has to follow that enumeration. It is held
  // against both the loaded stadium's terrain and the program's own g_StadiumTerrain.
  const eTerrain terrains[STAD_NUM] = {T_Grass, T_Grass, T_Wood, T_Concrete, T_BlueGrass, T_Metal, T_Metal};
  for (s32 s = 0; s < STAD_NUM; ++s) {
    const char* name = WorldLoader::GetStadiumFilename(static_cast<eStadiumID>(s));
    // The penalty box's corner comes from the stadium's helper, not from what was there.
    cField::mfPenaltyBoxX = cField::mfPenaltyBoxY = 0.0f;
    ASSERT_TRUE(WorldManager::LoadWorld(name, false)) << name;
    BasicStadium* stadium = BasicStadium::GetCurrentStadium();
    ASSERT_NE(stadium, nullptr);
    ASSERT_EQ(WorldManager::s_World, stadium);
    const std::string base = stadium->GetBaseName();
    // The stadium turns a generic name into the hash of its own object, so the same short names
    // work for all seven stadiums. The result is null when there is no such object.
    const auto find = [&](const std::string& own) { return stadium->FindDrawableObject(stadium->GetHashIdForGenericName(own.c_str())); };
    ASSERT_NE(find("pitch"), nullptr) << base;
    ASSERT_NE(find("boards"), nullptr) << base;
    ASSERT_NE(find("NetMesh"), nullptr) << base;
    ASSERT_NE(find("NetMesh01"), nullptr) << base;
    // Of the two long stands, the near one carries the side camera's hiding flag and the far one
    // must not.
    EXPECT_NE(find("stand_near")->m_uObjectCreationFlags & eOC_HIDE_SIDE_CAMERA, 0u) << base;
    EXPECT_EQ(find("stand_far")->m_uObjectCreationFlags & eOC_HIDE_SIDE_CAMERA, 0u) << base;
    // The stands are the crowd: each face shows one frame of the crowd's
    // strip, whose eight frames are stacked in t.
    for (const char* stand : {"stand_far", "stand_near", "stand_east", "stand_west"}) {
      DrawableObject* object = find(stand);
      ASSERT_NE(object, nullptr) << base << " " << stand;
      EXPECT_NE(object->m_uObjectCreationFlags & eOC_CROWD, 0u) << base << " " << stand;
      ExpectTSpansOneEighth(object, base + " " + stand);
    }
    EXPECT_EQ(find("pitch")->m_uObjectCreationFlags & eOC_CROWD, 0u) << base;
    // The big screen: one object whose every packet shows the clip.
    DrawableObject* screen = find("bigscreen");
    ASSERT_NE(screen, nullptr) << base;
    EXPECT_NE(screen->m_uObjectCreationFlags & eOC_BIG_SCREEN, 0u) << base;
    ASSERT_NE(find("bigscreen_frame"), nullptr) << base;
    EXPECT_EQ(find("bigscreen_frame")->m_uObjectCreationFlags & eOC_BIG_SCREEN, 0u) << base;
    ASSERT_NE(stadium->m_pSkybox, nullptr) << base;
    EXPECT_NE(stadium->m_pSkybox->m_uObjectCreationFlags & eOC_SKYBOX, 0u);
    ASSERT_NE(stadium->m_pClouds, nullptr) << base;
    // What makes the lit, specular, environment and fog paths run: the sky
    // unlit, the lines without fog, the goal frames glossy and specular, the
    // boards' rail glossy with normals and colours for its Fresnel edge.
    EXPECT_NE(stadium->m_pSkybox->m_uObjectCreationFlags & eOC_NO_LIGHT, 0u) << base;
    EXPECT_NE(stadium->m_pClouds->m_uObjectCreationFlags & eOC_NO_LIGHT, 0u) << base;
    EXPECT_EQ(find("stand_far")->m_uObjectCreationFlags & eOC_NO_LIGHT, 0u) << base;
    EXPECT_NE(find("pitchlines")->m_uObjectCreationFlags & eOC_NO_FOG, 0u) << base;
    for (const char* goal : {"goal01", "goal02"}) {
      DrawableModel* frame = find(goal)->AsDrawableModel();
      ASSERT_NE(frame, nullptr) << goal;
      EXPECT_NE(frame->m_uObjectCreationFlags & eOC_SHINY, 0u) << goal;
      EXPECT_NE(frame->m_pModel->packets[0].state.texconfig & GLTT_Gloss_bit, 0u) << goal;
    }
    // The null test comes before the conversion, so a missing rail and a rail that is not a plain
    // model both end in the ASSERT below rather than in a call through a null pointer.
    DrawableModel* rail = find("boardrail") != nullptr ? find("boardrail")->AsDrawableModel() : nullptr;
    ASSERT_NE(rail, nullptr) << base;
    EXPECT_NE(rail->m_uObjectCreationFlags & eOC_ENV_SHINY, 0u) << base;
    // The rail's texture is glossy, and a glossy model normally makes its object eOC_SHINY on
    // loading. The environment flag has to prevent that;
    // GlossyModelsMakeShinyObjectsUnlessEnvironmentShiny in test_worldfile.cpp tests the rule by
    // itself.
    EXPECT_EQ(rail->m_uObjectCreationFlags & eOC_SHINY, 0u) << "an environment object takes no specular";
    const glModelPacket& railPacket = rail->m_pModel->packets[0];
    EXPECT_NE(railPacket.state.texconfig & GLTT_Gloss_bit, 0u);
    EXPECT_LT(glGetTextureState(railPacket.state.texturestate, GLTS_GlossLevel) & 0xFFu, 54u) << "low enough for Fresnel";
    // The streams may come in any order, so the whole packet is searched and both kinds must have
    // turned up by the end.
    bool normals = false, colours = false;
    for (u32 k = 0; k < railPacket.numStreams; ++k) {
      normals = normals || railPacket.streams[k].id == GLStream_Normal;
      colours = colours || railPacket.streams[k].id == GLStream_Colour;
    }
    EXPECT_TRUE(normals && colours) << base;
    const LightObject* shadowLight = stadium->GetShadowLight(tzVector3{0, 0, 0}, 1e10f);
    ASSERT_NE(shadowLight, nullptr);
    EXPECT_EQ(shadowLight, stadium->FindLightObject(stadium->GetHashIdForGenericName("floodlight01")))
        << "the first floodlight throws the shadows";
    EXPECT_EQ(stadium->GetTerrainType(tzVector3{0, 0, 0}), terrains[s]) << base;
    EXPECT_EQ(g_StadiumTerrain[s], terrains[s]) << base;
    EXPECT_EQ(stadium->m_nNumCameraFlashPositions, 4) << base;
    ASSERT_NE(stadium->GetShadowLight(tzVector3{0, 0, 0}, 1e10f), nullptr) << base;
    EXPECT_FALSE(g_GoalLightEnabled);

    // The ball, its two hidden extra clones, the hidden power-ups and (in the
    // development program) the hidden alternative balls.
    DrawableObject* ball = stadium->FindDrawableObject(tzStringLowerHash("gameplay/ball"));
    ASSERT_NE(ball, nullptr) << base;
    EXPECT_FLOAT_EQ(ball->m_fBoundingRadius, 0.36f) << "the ball's box, 2 x 0.18";
    for (const char* extra : {"extra_ball_0", "extra_ball_1"}) {
      DrawableObject* clone = stadium->FindDrawableObject(tzStringHash(extra));
      ASSERT_NE(clone, nullptr) << extra;
      // The clones must exist from the start but with the visible bit clear, so finding the object
      // and finding it hidden are two separate checks.
      EXPECT_EQ(clone->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u) << extra;
    }
    for (const char* powerup : {"gameplay/greenshell", "gameplay/star", "gameplay/blastik"}) {
      DrawableObject* model = stadium->FindDrawableObject(tzStringLowerHash(powerup));
      ASSERT_NE(model, nullptr) << powerup;
      EXPECT_EQ(model->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u) << powerup;
    }
#if !TZ_RELEASE
    for (int i = 0; i < STADIUM_NUM_ALTERNATIVE_BALLS; ++i) {
      DrawableObject* alternative = stadium->FindDrawableObject(g_AlternativeBallHashes[i]);
      ASSERT_NE(alternative, nullptr) << i;
      EXPECT_EQ(alternative->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
      // The alternative balls are set out one unit apart in y: the first at 1, the second at 2 and
      // so on, so that no two share a place.
      EXPECT_FLOAT_EQ(alternative->GetWorldMatrix().GetTranslation().y, 1.0f + i);
    }
#endif
    // The tuning files agree with the goals that were built.
    EXPECT_FLOAT_EQ(cNet::GetNetWidth(), 4.0f) << base;
    EXPECT_FLOAT_EQ(cNet::GetNetHeight(), 2.0f) << base;
    EXPECT_FLOAT_EQ(cNet::m_fNetPostRadius, 0.1f) << base;
    EXPECT_FLOAT_EQ(PhysicsNet::sfPhysicsNetDepth, 1.5f) << base;
    EXPECT_FLOAT_EQ(GetCoPlanarZ(), 0.1f);
    EXPECT_FLOAT_EQ(GetPlanarShadowOpacity(), 0.3f);
    const HelperObject* corner = stadium->FindHelperObject(stadium->GetHashIdForGenericName("FieldCorner"));
    ASSERT_NE(corner, nullptr) << base;
    EXPECT_FLOAT_EQ(corner->m_Matrix.GetTranslation().x, 20.60211f) << "the marked pitch's corner";
    // This is the same side line, y = 12.0825, that test_stadiumpicture.cpp projects into its
    // picture, so the two have to change together.
    EXPECT_FLOAT_EQ(corner->m_Matrix.GetTranslation().y, 12.0825f);
    EXPECT_FLOAT_EQ(cField::mfPenaltyBoxX, 13.5f);
    EXPECT_FLOAT_EQ(cField::mfPenaltyBoxY, 4.5f);
    ASSERT_NE(stadium->m_pPhysicsData, nullptr);
    // Four top bars and four ends make eight elements, which leaves four for the planes above the
    // boards.
    EXPECT_EQ(stadium->m_pPhysicsData->physicsElementCount, 12u)
        << "the ball-only planes above the boards, the frames' four top bars and their four ends";
    // Each stadium is destroyed inside the loop, so that the next load begins with no world and
    // the check below shows that nothing stays current.
    WorldManager::DestroyWorld();
    EXPECT_EQ(BasicStadium::GetCurrentStadium(), nullptr);
  }
}

// Each block writes its files first and then makes a new stadium, because DoInitialize is what
// reads them. The values it sets are mostly globals that outlive the stadium, so the order of the
// blocks matters.
TEST_F(StadiumTest, TuningDefaultsStandInForMissingKeys) {
  WriteIni("Stadium.ini", "# no pitch\n");
  WriteIni("GoalPostDimensions.ini", "vantor_stadium physics net softness = -1\n");
  // The softness is a static that -1 leaves alone, so it must hold the default beforehand for the
  // 0.03 below to mean anything.
  PhysicsNet::sfWallSoftness = PHYSICS_NET_DEFAULT_WALL_SOFTNESS;
  {
    BasicStadium stadium("Vantor_Stadium");
    ASSERT_TRUE(stadium.DoInitialize());
    EXPECT_EQ(stadium.GetTerrainType(tzVector3{}), T_Grass) << "no pitch key: grass";
    EXPECT_FLOAT_EQ(PhysicsNet::sfWallSoftness, 0.03f) << "-1 keeps the goals' own softness";
    EXPECT_FLOAT_EQ(cNet::GetNetWidth(), 0.0f) << "missing sizes are 0";
  }
  // A name that is not recognised is treated differently from a missing key: "Grass" with a
  // capital gives T_Num, whereas no key at all gives T_Grass.
  WriteIni("Stadium.ini", "vantor_stadium pitch = Grass\n");
  // Zero is a real softness and is stored, unlike -1, which means that the value is not to be
  // changed.
  WriteIni("GoalPostDimensions.ini", "vantor_stadium physics net softness = 0\n");
  {
    BasicStadium stadium("Vantor_Stadium");
    ASSERT_TRUE(stadium.DoInitialize());
    EXPECT_EQ(stadium.GetTerrainType(tzVector3{}), T_Num) << "the names are lower case and compared exactly";
    EXPECT_FLOAT_EQ(PhysicsNet::sfWallSoftness, 0.0f);
  }
  // The block above left the softness at 0, so the default is put back before it can reach another
  // test.
  PhysicsNet::sfWallSoftness = PHYSICS_NET_DEFAULT_WALL_SOFTNESS;
  WriteIni("PlanarShadow.ini", "vantor_stadium Shadow Height = 0.25\nvantor_stadium Shadow Opacity = 0.6\n");
  {
    BasicStadium stadium("Vantor_Stadium");
    ASSERT_TRUE(stadium.DoInitialize());
    EXPECT_FLOAT_EQ(GetCoPlanarZ(), 0.25f) << "the stadium's own keys";
    EXPECT_FLOAT_EQ(GetPlanarShadowOpacity(), 0.6f);
  }
  // A file that is absent is a different case from a file without the key, which the first block
  // covered.
  RemoveIni("Stadium.ini");
  RemoveIni("GoalPostDimensions.ini");
  RemoveIni("PlanarShadow.ini");
  {
    BasicStadium stadium("The_Palace");
    ASSERT_TRUE(stadium.DoInitialize());
    EXPECT_EQ(stadium.GetTerrainType(tzVector3{}), T_Grass);
    // The block before left 0.25 and 0.6 in these globals, so finding 0.1 and 0.3 shows that the
    // defaults are written again and not just left over from the start.
    EXPECT_FLOAT_EQ(GetCoPlanarZ(), 0.1f) << "no file: the defaults";
    EXPECT_FLOAT_EQ(GetPlanarShadowOpacity(), 0.3f);
  }
}

#if TZ_RELEASE
TEST_F(StadiumTest, EveryStadiumSaysWhetherItsNetTextureKeepsItsLowestLevel) {
  // The built disc's own file (earlier cases rewrite the scratch copy).
  std::ifstream file(std::string(MD_DISC_DIR) + "/" + Stored("GoalPostDimensions.ini"), std::ios::binary);
  // The extra parentheses around the first iterator keep the compiler from reading this line as
  // the declaration of a function. The file is opened as binary, so the line ends compared below
  // are the stored ones.
  const std::string disc((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(disc.empty());
  for (s32 s = 0; s < STAD_NUM; ++s) {
    BasicStadium stadium(WorldLoader::GetStadiumFilename(static_cast<eStadiumID>(s)));
    // The line end is part of the text searched for, so the value must be exactly "false" with
    // nothing after it. The stadium is made here just for its base name.
    const std::string line = std::string(stadium.GetBaseName()) + " dont use lowest net texture LOD = false\n";
    EXPECT_NE(disc.find(line), std::string::npos) << line;
  }
  WriteIni("GoalPostDimensions.ini", disc);
  // The flag is set to the opposite of the disc's value first, so that the false below has to come
  // from reading the file.
  NetMesh::SetDontUseLowestNetTextureLOD(true);
  {
    BasicStadium stadium("Vantor_Stadium");
    ASSERT_TRUE(stadium.DoInitialize());
    EXPECT_FALSE(NetMesh::sbDontUseLowestNetTextureLOD) << "the disc's value";
  }
  WriteIni("GoalPostDimensions.ini", "vantor_stadium dont use lowest net texture LOD = true\n");
  {
    BasicStadium stadium("Vantor_Stadium");
    ASSERT_TRUE(stadium.DoInitialize());
    EXPECT_TRUE(NetMesh::sbDontUseLowestNetTextureLOD);
  }
  // The flag is still true from the block above. Only the Palace has a key now, so Vantor must
  // actively set it to false.
  WriteIni("GoalPostDimensions.ini", "the_palace dont use lowest net texture LOD = true\n");
  {
    BasicStadium stadium("Vantor_Stadium");
    ASSERT_TRUE(stadium.DoInitialize());
    EXPECT_FALSE(NetMesh::sbDontUseLowestNetTextureLOD) << "another stadium's key; missing reads false";
  }
  // The flag is static and would otherwise carry over into later tests.
  NetMesh::SetDontUseLowestNetTextureLOD(false);
}
#endif

TEST_F(StadiumTest, TheSkyTurnsOnceInItsTimeAndTheFlashesNeedPositions) {
  ASSERT_TRUE(WorldManager::LoadWorld("Vantor_Stadium", false));
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  const tzMatrix4 base = BasicStadium::s_SkyboxBaseMatrix;
  stadium->Update(0.02f);
  // The sky takes 1420 s for a turn here, so 0.02 s gives 0.02 x 6.2831853 / 1420, about 0.0000885
  // radians. The clouds turn on their own period of 720 s.
  EXPECT_NEAR(stadium->m_fSkyboxAngle, 0.0000885f, 0.0000001f);
  EXPECT_NEAR(stadium->m_fCloudAngle, 0.02f * 6.2831853f / 720.0f, 1e-8f);
  tzMatrix4 turn, expected;
  tzMakeRotationMatrixZ(turn, stadium->m_fSkyboxAngle);
  // The turn is the first factor and the base matrix the second. The expected matrix is built from
  // the base and the total angle, so a sky that was turned from its last matrix with an error
  // building up would drift from it.
  tzMultMatrices(expected, turn, base);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(stadium->m_pSkybox->GetWorldMatrix().e[i], expected.e[i]) << i;
  // A whole turn and a bit wraps.
  stadium->Update(1420.0f);
  EXPECT_NEAR(stadium->m_fSkyboxAngle, 0.0000885f, 0.00001f);

  // The flashes fire only when switched on, and only with positions.
  const s32 before = EmissionManager::GetContainer().Count();
  stadium->Update(1.0f);
  EXPECT_EQ(EmissionManager::GetContainer().Count(), before);
  // The two conditions are tried one at a time: above, the flashes were off while the stadium had
  // its positions; here they are on and the positions are gone. Neither may start an effect.
  stadium->m_bCameraFlashesEnabled = 1;
  stadium->m_nNumCameraFlashPositions = 0;
  stadium->Update(1.0f);
  EXPECT_EQ(EmissionManager::GetContainer().Count(), before);
}

// Raising an event does not yet call the handler; the event waits until DispatchEvents. Each step
// therefore raises, dispatches and then looks at the flag.
TEST_F(StadiumTest, AGoalSwitchesTheGoalLightsOnUntilTheKickOff) {
  ASSERT_TRUE(WorldManager::LoadWorld("Vantor_Stadium", false));
  EXPECT_FALSE(g_GoalLightEnabled);
  GameEvents::Raise(GE_GOAL_SCORED);
  g_pEventManager->DispatchEvents();
  EXPECT_TRUE(g_GoalLightEnabled);
  GameEvents::Raise(GE_GAME_PAUSED);
  g_pEventManager->DispatchEvents();
  EXPECT_TRUE(g_GoalLightEnabled) << "other events change nothing";
  GameEvents::Raise(GE_KICKOFF);
  g_pEventManager->DispatchEvents();
  EXPECT_FALSE(g_GoalLightEnabled);
  // The flag is false at this point, so if the handler had outlived its stadium, the goal raised
  // next would switch it on.
  WorldManager::DestroyWorld();
  GameEvents::Raise(GE_GOAL_SCORED);
  g_pEventManager->DispatchEvents();
  EXPECT_FALSE(g_GoalLightEnabled) << "the handler goes with the stadium";
}

}  // namespace
