// The boss and the chained biter as the player sees them: made by the NPC
// loader from the default disc's templates over the lit Vantor stadium, the
// boss standing in its idle pose with its projected shadow and the biter on
// its chain beside it with the blob shadow it has while it falls and lands,
// from a fixed camera.  Compared with reference/boss_biter.png through the
// shared compare helper (each channel within 8 on 99.5 % of the pixels;
// MATCHDAY_UPDATE_REFERENCES=1 rewrites it).
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/game.h"
#include "global/src/gamerender/graphicsloader.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "tests/global/render/picture_frame.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace {

const tzVector3 kEye{-4.0f, -11.0f, 4.0f};
const tzVector3 kTarget{0.0f, 0.0f, 1.5f};
constexpr int kFrames = 3;

class BossPictureTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    picturetest::BootInTheVantorStadium(s_Host);
    if (HasFatalFailure()) return;
    ThePhysicsLoader.StartLoad(nullptr);
    TheGraphicsLoader.StartLoad(nullptr);
    TheNPCLoader.StartLoad(nullptr);
  }
  static void TearDownTestSuite() {
    PhysicsLoader::DestroyPhysics();
    WorldManager::DestroyWorld();
  }

  // Poses the character where it stands and draws it through the drawn-frame path.
  static void Draw(SkinAnimatedMovableNPC& npc) {
    tzMatrix4 world;
    tzMakeRotationMatrixZ(world, static_cast<f32>(npc.maFacingDirection) * NPC_ANGLE_TO_RADIANS);
    world.SetTranslation(npc.mv3Position);
    npc.mpPoseAccumulator->BuildNodeMatrices(world);
#if TZ_RELEASE
    npc.RenderFromReplay(*npc.mpPoseAccumulator, world);
#else
    npc.RenderFromReplay(*npc.mpPoseAccumulator);
#endif
  }
  static void Frame(bool shot, Gorath& boss, Grindel& biter) {
    picturetest::BeginFrameFrom(kEye, kTarget);
    WorldManager::s_World->Render();
    Draw(boss);
    Draw(biter);
    glEndFrame();
    glx_ScreenShot = shot;
    glSendFrame();
  }

  static inline ScratchFolder* s_Host = nullptr;
};

TEST_F(BossPictureTest, TheBossStandsAndTheBiterWaitsOnItsChainWithTheirShadows) {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  ASSERT_NE(stadium, nullptr);
  ASSERT_NE(stadium->mpNPCManager, nullptr);
  Gorath* boss = stadium->mpNPCManager->mpGorath;
  Grindel* biter = stadium->mpNPCManager->mpGrindel;
  ASSERT_NE(boss, nullptr);
  ASSERT_NE(biter, nullptr);
  // The boss facing the camera at the centre spot; its idle pose a little way in.
  boss->mbIsVisible = true;
  boss->SetPosition(tzVector3{{{0.0f, 0.0f, 0.0f}}});
  boss->maFacingDirection = 0xC000;
  boss->SkinAnimatedNPC::Update(0.3f);
  // The biter beside it on its idle loop, its shadow the blob.
  biter->mbIsVisible = true;
  biter->SetPosition(tzVector3{{{-2.5f, -2.0f, 0.0f}}});
  biter->maFacingDirection = 0x4000;
  biter->SkinAnimatedNPC::Update(0.2f);
  const bool savedShadow = gbGrindelProjectedShadow;
  gbGrindelProjectedShadow = false;

  glx_SetScreenCaptureCount(0);
  for (int f = 0; f < kFrames; ++f) Frame(false, *boss, *biter);
  Frame(true, *boss, *biter);
  gbGrindelProjectedShadow = savedShadow;
  boss->mbIsVisible = false;
  biter->mbIsVisible = false;
  tests::image::Image shot;
  std::string error;
  ASSERT_TRUE(tests::image::ReadImage((*s_Host / "shot000.tga").string(), &shot, &error)) << error;
  ASSERT_EQ(shot.width, 640);
  const tests::image::CompareResult result = tests::image::CompareToReference(
      shot, std::string(MD_REFERENCE_DIR) + "/boss_biter.png", std::string(MD_TEST_BINARY_DIR) + "/boss_biter");
  EXPECT_TRUE(result.passed) << result.message;
}

}  // namespace
