// The reference picture of the gameplay camera over the generated stadium
// (which stadium_shot holds every build's picture to) shows the pitch, the
// boards and the stands where they project through that camera (and two of
// the side-line characters at the far side line, with their shadows), as a match
// of the booted program sees it after the same 100 frames: booted as the
// program boots for the shot (the front end skipped, the default host
// folder's tuning files, so the same stadium, teams and kick-off places), it
// is then 1.65 s into the kick-off's 2-s wait, with the camera settled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/ai/game.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/gameplaycamera.h"
#include "global/src/main/commandline.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gameclock.h"
#include "tests/global/world/world_fixture.h"
#include "tests/support/imagecompare.h"

namespace {

constexpr float kSideLineY = 12.0825f;
constexpr float kBoardHeight = 1.0f;
// The far stand's first tier starts this far behind the side line.
constexpr float kStandGap = 3.0f;
// The frames of the shot, and how many before it the camera already stood
// where it stands then.
// (The presentation's "GameBegin" takes the first 228 or so frames.)
constexpr int kFrames = 330;
constexpr int kSettledFrames = 20;
// The HUD's band along the top edge, slid in: the rows it tints.
constexpr int kHudBandTop = 16;
constexpr int kHudBandBottom = 76;

struct Pixel {
  int x, y;
};

// The match's view and field of view after the frames.
tzMatrix4 s_View;
float s_FieldOfView = 0.0f;

// The screen pixel of a world point through the camera (640 x 448).
Pixel Project(float x, float y, float z) {
  tzMatrix4 projection;
  glMatrixPerspective(projection, s_FieldOfView * TZ_DEGREES_TO_RADIANS, g_Aspect4By3, PERSPECTIVE_NEAR, PERSPECTIVE_FAR);
  const tzMatrix4& view = s_View;
  tzVector3 v;
  tzMultPosVectorMatrix(v, tzVector3{x, y, z}, view);
  // The projection's rows as the graphics processor takes them (column vectors).
  const float cx = projection.e2[0][0] * v.x + projection.e2[0][2] * v.z;
  const float cy = projection.e2[1][1] * v.y + projection.e2[1][2] * v.z;
  const float w = -v.z;
  return Pixel{static_cast<int>((cx / w + 1.0f) * 320.0f), static_cast<int>((1.0f - cy / w) * 224.0f)};
}

bool ClearOfTheHud(const Pixel& p) { return p.y < kHudBandTop || p.y >= kHudBandBottom; }

float LargestDifference(const tzMatrix4& a, const tzMatrix4& b) {
  float largest = 0.0f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) largest = std::fmax(largest, std::fabs(a.e2[r][c] - b.e2[r][c]));
  return largest;
}

class StadiumPictureTest : public worldtest::WorldTest {
protected:
  // The program as stadium_shot runs it: "skipfe" and the frame smiler off.
  static void SetUpTestSuite() {
    CommandLine line;
    line.overrides = {{"skipfe", "true"}, {"Frame_Smiler", "false"}};
    SetCommandLine(line);
    WorldTest::SetUpTestSuite();
  }

  void SetUp() override {
    tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
    tzMatrix4 earlier;
    for (int frame = 0; frame < kFrames; ++frame) {
      RunOneFrame();
      if (frame + 1 == kFrames - kSettledFrames) earlier = cCameraManager::m_matView;
    }
    ASSERT_EQ(CurrentGameState(), GAMESTATE_MATCH_PLAY);
    ASSERT_NE(g_pGame, nullptr);
    // Still the kick-off's wait: play has not started, the camera is neutral
    // at its near framing, and it has not moved for the last frames.
    EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
    EXPECT_EQ(g_pGame->m_pPostResetClock->m_clockState, CLOCK_ON);
    const GameplayCamera* camera = cCameraManager::GetCamera<GameplayCamera>(eCameraType_Gameplay);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->m_ForceNeutralAndNearZoom);
    EXPECT_LT(LargestDifference(earlier, cCameraManager::m_matView), 1e-3f);
    s_View = cCameraManager::m_matView;
    s_FieldOfView = cCameraManager::m_fFOV;
    tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
    RunOneFrame();
    std::string error;
    ASSERT_TRUE(tests::image::ReadImage(MD_REFERENCE_DIR "/stadium_gameplay.png", &m_Image, &error)) << error;
    ASSERT_EQ(m_Image.width, 640);
    ASSERT_EQ(m_Image.height, 448);
  }
  const std::uint8_t* At(const Pixel& p) const { return m_Image.At(p.x, p.y); }
  tests::image::Image m_Image;
};

TEST_F(StadiumPictureTest, ThePitchBoardsAndStandsAreWhereTheyProject) {
  // The pitch's white lines: the centre circle's ends, on the halfway plane at
  // radius 3, and the halfway line near and far.
  for (const Pixel& p : {Project(-3.0f, 0.0f, 0.0f), Project(3.0f, 0.0f, 0.0f), Project(0.0f, -4.0f, 0.0f),
                         Project(0.0f, 6.0f, 0.0f)}) {
    ASSERT_TRUE(ClearOfTheHud(p)) << p.x << ", " << p.y;
    bool line = false;
    for (int dx = -2; dx <= 2 && !line; ++dx) {
      const std::uint8_t* c = m_Image.At(p.x + dx, p.y);
      line = c[0] > 200 && c[1] > 200 && c[2] > 200;
    }
    EXPECT_TRUE(line) << "a white line near (" << p.x << ", " << p.y << ")";
  }
  // Grass between the lines: green above red and blue.
  for (const Pixel& p : {Project(6.0f, -2.0f, 0.0f), Project(-5.0f, 6.0f, 0.0f), Project(1.5f, 1.5f, 0.0f)}) {
    ASSERT_TRUE(ClearOfTheHud(p)) << p.x << ", " << p.y;
    const std::uint8_t* c = At(p);
    EXPECT_GT(c[1], c[0] + 30) << p.x << ", " << p.y;
    EXPECT_GT(c[1], c[2] + 30) << p.x << ", " << p.y;
  }
  // The far stand's crowd above the HUD's band: the first tier's front, just
  // above the boards; neither grass nor board, and drawn with the crowd
  // texture, which stays cleared (black) until a goal brings its first strip.
  const Pixel stand = Project(0.0f, kSideLineY + kStandGap, kBoardHeight + 0.3f);
  ASSERT_GE(stand.y, 0);
  ASSERT_TRUE(ClearOfTheHud(stand)) << stand.x << ", " << stand.y;
  const std::uint8_t* s = At(stand);
  EXPECT_FALSE(s[1] > s[0] + 30 && s[1] > s[2] + 30) << "not grass at " << stand.x << ", " << stand.y;
  EXPECT_FALSE(s[2] > s[1] + 40) << "not board at " << stand.x << ", " << stand.y;
  EXPECT_LT(s[0] + s[1] + s[2], 3 * 24) << "the cleared crowd texture at " << stand.x << ", " << stand.y;
  // The far boards lie under the band at the kick-off's framing: the blue of
  // The Palace's boards along their foot shows through its tint, where the
  // grass or the crowd under the band would not.
  for (const float x : {-6.0f, 2.0f, 7.0f}) {
    const Pixel board = Project(x, kSideLineY, 0.1f);
    ASSERT_GE(board.y, kHudBandTop);
    ASSERT_LT(board.y, kHudBandBottom);
    const std::uint8_t* b = At(board);
    EXPECT_GT(b[2], b[1] + 40) << board.x << ", " << board.y;
    EXPECT_GT(b[2], b[0] + 40) << board.x << ", " << board.y;
  }
}

}  // namespace
