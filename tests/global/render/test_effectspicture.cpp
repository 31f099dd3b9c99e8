// The match's screen effects as the player sees them over the generated
// Vantor stadium, from the fixed camera of the drawables' pictures, over a
// booted program, the built disc and its front-end textures: the super-shot
// meter before and after the first press over a world darkened to half, a
// human player's head marker with another's edge marker, and a standard and
// an additive motion trail.  Each compared with its reference picture
// through the shared compare helper (each channel within 8 on 99.5 % of the
// pixels; MATCHDAY_UPDATE_REFERENCES=1 rewrites them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gamerender/indicators.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "tests/global/render/picture_frame.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace {

// The drawables' camera: inside the near corner of the pitch, looking at the
// positive-x goal.
const tzVector3 kEffectsEye{14.0f, -7.0f, 3.2f};
const tzVector3 kEffectsTarget{20.0f, 0.5f, 0.8f};

class EffectsPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
};

class EffectsPictureTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    picturetest::BootInTheVantorStadium(s_Host);
    glLoadTextureBundle("fe/fe.glt");
  }
  static void TearDownTestSuite() { WorldManager::DestroyWorld(); }

  void SetUp() override {
    ASSERT_NE(WorldManager::s_World, nullptr);
    glx_SetScreenCaptureCount(0);
    s_Shots = 0;
    m_SavedView = cCameraManager::m_matView;
    glMatrixLookAt(cCameraManager::m_matView, kEffectsEye, kEffectsTarget, tzVector3{0.0f, 0.0f, 1.0f});
    g_pGame = &m_Game;
  }
  void TearDown() override {
    g_pGame = nullptr;
    cCameraManager::m_matView = m_SavedView;
    ShootToScoreMeter::instance = ShootToScoreMeter();
    *WorldDarkening::Instance() = WorldDarkening();
    BlurManager::Shutdown();
  }

  // A frame of the world with the case's effects drawn over it, sent with a
  // shot; the first frame of the run settles what a program's first frame
  // sets up and is drawn twice.
  template <typename Effects>
  static tests::image::Image Frame(Effects effects) {
    for (int pass = s_bSettled ? 1 : 0; pass < 2; ++pass) {
      picturetest::BeginFrameFrom(kEffectsEye, kEffectsTarget);
      // The screen views: 640 by 480 units, y down, as every frame sets them.
      tzMatrix4 ortho, identity;
      glMatrixOrthographic(ortho, 640.0f, 480.0f);
      identity.SetIdentity();
      const u32 p = glAllocMatrix(), v = glAllocMatrix();
      glSetMatrix(p, ortho);
      glSetMatrix(v, identity);
      for (eGLView screen : {GLV_FrontEnd, GLV_BigBlackPolygon, GLV_UnsortedOrtho}) {
        glViewSetProjectionMatrix(screen, p);
        glViewSetViewMatrix(screen, v);
      }
      WorldManager::s_World->Render();
      effects();
      glEndFrame();
      glx_ScreenShot = true;
      glSendFrame();
      ++s_Shots;
    }
    s_bSettled = true;
    tests::image::Image image;
    std::string error;
    char name[32];
    std::snprintf(name, sizeof name, "shot%03d.tga", s_Shots - 1);
    EXPECT_TRUE(tests::image::ReadImage((*s_Host / name).string(), &image, &error)) << error;
    return image;
  }

  static void Compare(const tests::image::Image& shot, const char* stem) {
    ASSERT_EQ(shot.width, 640);
    const tests::image::CompareResult result =
        tests::image::CompareToReference(shot, std::string(MD_REFERENCE_DIR) + "/" + stem + ".png",
                                         std::string(MD_TEST_BINARY_DIR) + "/" + stem);
    EXPECT_TRUE(result.passed) << result.message;
  }

  static inline ScratchFolder* s_Host = nullptr;
  // Shots of the case so far, and whether the run's first frame was drawn.
  static inline int s_Shots = 0;
  static inline bool s_bSettled = false;
  cGame m_Game;
  tzMatrix4 m_SavedView{};
};

TEST_F(EffectsPictureTest, TheMeterBeforeAndAfterTheFirstPressOverAWorldDarkenedToHalf) {
  GameTweaks& tweaks = *m_Game.m_pGameTweaks;
  tweaks.fShootToScorePerfectFirstButtonTime = 0.6f;
  tweaks.fShootToScorePerfectDistanceTimeMin = 0.04f;
  tweaks.fShootToScoreYellowDistance = 0.1f;
  WorldDarkening& dark = *WorldDarkening::Instance();
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  const tests::image::Image shot = Frame([&] {
    dark.mPos = 0.0f;
    dark.Fade(1.0f, 0.5f);
    WorldDarkening::UpdateAndRender(0.5f);
    // Phase 1 beside a shooter on the left: the bar on its way, with its trail.
    meter.m_v3OriginalMeterPosition = meter.m_v3MeterPosition = tzVector3{17.0f, -1.5f, 1.0f};
    meter.TurnOnMeter(ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE1);
    meter.SetWhiteBarPosition(0.35f);
    meter.SetWhiteBarPosition(0.45f);
    meter.UpdateAndRender(0.02f);
    // Phase 2 beside one on the right: the first press saved, the second
    // green region further along.
    meter.m_v3OriginalMeterPosition = meter.m_v3MeterPosition = tzVector3{19.0f, 2.5f, 1.0f};
    meter.TurnOnMeter(ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE1);
    meter.SetSavedWhiteBarPosition(0.58f);
    meter.mbShowSavedWhiteBar = true;
    meter.SetGreenBarPosition(0.85f);
    meter.SetGreenRegionWidth(0.06f);
    meter.m_MeterType = ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE2;
    meter.SetWhiteBarPosition(0.7f);
    meter.SetWhiteBarPosition(0.75f);
    meter.UpdateAndRender(0.02f);
  });
  EXPECT_TRUE(dark.mActive);
  Compare(shot, "meter_darkening");
}

TEST_F(EffectsPictureTest, AHumanPlayersHeadMarkerAndAnotherOnesEdgeMarker) {
  cCharacter* saved[GAME_NUM_CHARACTERS];
  std::memcpy(saved, g_pCharacters, sizeof saved);
  std::memset(g_pCharacters, 0, sizeof saved);
  EffectsPad pads[2];
  cAIPad controllers[2];
  cFielder players[2];
  for (int i = 0; i < 2; ++i) {
    pads[i].m_nPadNum = i;
    controllers[i].m_pGlobalPad = &pads[i];
    players[i].m_pController = &controllers[i];
    players[i].m_UserControlledTime = 10.0f;
    g_pCharacters[i] = &players[i];
  }
  players[0].m_v3Position = tzVector3{18.0f, 0.0f, 1.8f};    // in view
  players[1].m_v3Position = tzVector3{12.0f, 8.0f, 0.0f};    // behind the camera's left
  m_Game.m_eGameState = GS_GAMEPLAY;
  m_Game.m_pGameTweaks->fIndicatorDistAboveHead = 0.3f;
  m_Game.m_pGameTweaks->fIndicatorDistInPixels = 10.0f;
  std::fill(std::begin(indicatorInfo), std::end(indicatorInfo), 0.0f);
  const tests::image::Image shot = Frame([] {
    // The edge marker at its full opacity, as after three quarters of a second.
    for (int step = 0; step < 4; ++step) UpdateAndRenderIndicators(0.25f);
  });
  EXPECT_FLOAT_EQ(indicatorInfo[1], fMaxAlpha);
  EXPECT_EQ(indicatorInfo[0], 0.0f);
  for (cFielder& p : players) p.m_pController = nullptr;
  std::memcpy(g_pCharacters, saved, sizeof saved);
  std::fill(std::begin(indicatorInfo), std::end(indicatorInfo), 0.0f);
  Compare(shot, "indicators");
}

TEST_F(EffectsPictureTest, AStandardAndAnAdditiveTrailBehindTheirOwners) {
  const tests::image::Image shot = Frame([] {
    BlurManager::Shutdown();
    BlurHandler* standard = BlurManager::GetNewHandler("global/white", 0.4f, 3.2f, false);
    BlurHandler* additive = BlurManager::GetNewHandler("global/greenshotstreak", 0.18f, 3.2f, true);
    // A shot curling towards the goal (in plain white, so that the standard
    // ribbon's own opacity shows), and a shell sweeping across beside it.
    for (int i = 0; i <= 24; ++i) {
      const f32 t = static_cast<f32>(i) / 24.0f;
      const tzVector3 a{16.0f + 3.5f * t, -2.0f + 2.0f * t * t, 0.6f + 1.2f * t};
      const tzVector3 da{3.5f, 4.0f * t, 1.2f};
      standard->AddViewOrientedPoint(a, da);
      const tzVector3 b{17.0f + 2.0f * std::sin(2.0f * t), 2.5f - 3.0f * t, 0.4f};
      const tzVector3 db{4.0f * std::cos(2.0f * t), -3.0f, 0.0f};
      additive->AddViewOrientedPoint(b, db);
    }
    BlurManager::Update(0.02f);
  });
  EXPECT_EQ(BlurManager::CountActive(), 2);
  Compare(shot, "trails");
}

}  // namespace
