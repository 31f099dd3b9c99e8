// The match's characters as the player sees them: the ten characters of the
// default disc's friendly, made as a match makes them, idle at their kick-off
// places over the lit Vantor stadium, from a fixed camera above a goal's
// corner.  Each is grabbed into its drawable record, its mesh posed from
// the record and drawn by SendToGl with its projected shadow; one is frozen,
// one wears the star and one is fully dirty.  Frames are drawn until every
// character's shadow texture has been drawn at least once (the textures are
// redrawn in turns), then compared with reference/characters.png through the
// shared compare helper (each channel within 8 on 99.5 % of the pixels;
// MATCHDAY_UPDATE_REFERENCES=1 rewrites it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/character.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/game.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gamerender/graphicsloader.h"
#include "global/src/main/gameframe.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/projectedshadow.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/global/render/picture_frame.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace {

// The camera: behind and above the negative-x goal's corner, looking down the
// pitch, both keepers and the kick-off circle in view.
const tzVector3 kEye{-31.0f, -7.0f, 8.0f};
const tzVector3 kTarget{-3.0f, 0.0f, 0.5f};
// Frames drawn before the shot: every shadow cell has its turn.
constexpr int kFrames = 5;

class CharacterPictureTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    picturetest::BootInTheVantorStadium(s_Host);
    if (HasFatalFailure()) return;
    if (GameInfoManager::s_pInstance == nullptr) GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    GameInfoManager::s_pInstance->SetTeam(0, TEAM_VANTOR);
    GameInfoManager::s_pInstance->SetSidekick(0, SK_NIBBET);
    GameInfoManager::s_pInstance->SetTeam(1, TEAM_FENNET);
    GameInfoManager::s_pInstance->SetSidekick(1, SK_CLANGOS);
    ThePhysicsLoader.StartLoad(nullptr);
    CreateGame();
    CreateCharacters();
    // The effect textures, and the shadow renderer started.
    TheGraphicsLoader.StartLoad(nullptr);
  }
  static void TearDownTestSuite() {
    DestroyCharacters();
    DestroyGame();
    PhysicsLoader::DestroyPhysics();
    WorldManager::DestroyWorld();
  }

  // One frame: the camera's matrices, the world, then every character
  // grabbed, posed from its record and drawn with its shadow.
  static void Frame(bool shot) {
    World* world = WorldManager::s_World;
    picturetest::BeginFrameFrom(kEye, kTarget);
    for (int i = 0; i < MaxProjectedShadows; ++i) SetCharacterShadowUpdated(i, false);
    world->Render();
    for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
      cCharacter* ch = g_pCharacters[i];
      DrawableCharacter& record = s_Records[i];
      record.Grab(*ch);
      ch->PoseSkinMesh(*record.mPoseAccumulator);
      record.SendToGl(*ch);
    }
    glEndFrame();
    glx_ScreenShot = shot;
    glSendFrame();
  }

  static inline ScratchFolder* s_Host = nullptr;
  static inline DrawableCharacter s_Records[GAME_NUM_CHARACTERS];
};

TEST_F(CharacterPictureTest, TenCharactersIdleAtKickOffWithShadowsFrozenStarredAndDirty) {
  ASSERT_NE(WorldManager::s_World, nullptr);
  ASSERT_EQ(MaxProjectedShadows, 10) << "the graphics loader starts the shadows";
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    ASSERT_NE(g_pCharacters[i], nullptr) << i;
    cCharacter* ch = g_pCharacters[i];
    // Posed where it stands.
    ch->m_m4WorldMatrix.SetIdentity();
    tzMakeRotationMatrixZ(ch->m_m4WorldMatrix, static_cast<f32>(ch->m_aActualFacingDirection) * CHARACTER_ANGLE_TO_RADIANS);
    ch->m_m4WorldMatrix.SetTranslation(ch->m_v3Position);
    ch->m_pPoseAccumulator->Pose(ch->m_pPoseTree, ch->m_m4WorldMatrix);
    ch->m_Dirt = 0.0f;
    ch->m_pEffectsTexturing = nullptr;
  }
  g_pCharacters[1]->m_pEffectsTexturing = fxGetTexturing(eFXTex_Freeze);
  g_pCharacters[2]->m_pEffectsTexturing = fxGetTexturing(eFXTex_Star);
  g_pCharacters[3]->m_Dirt = 1.0f;

  glx_SetScreenCaptureCount(0);
  for (int f = 0; f < kFrames; ++f) Frame(false);
  Frame(true);
  tests::image::Image shot;
  std::string error;
  ASSERT_TRUE(tests::image::ReadImage((*s_Host / "shot000.tga").string(), &shot, &error)) << error;
  ASSERT_EQ(shot.width, 640);
  const tests::image::CompareResult result = tests::image::CompareToReference(
      shot, std::string(MD_REFERENCE_DIR) + "/characters.png", std::string(MD_TEST_BINARY_DIR) + "/characters");
  EXPECT_TRUE(result.passed) << result.message;
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) g_pCharacters[i]->m_pEffectsTexturing = nullptr;
}

}  // namespace
