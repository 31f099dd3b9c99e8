// The reference picture of the gameplay camera over the generated stadium
// (which stadium_shot holds every build's picture to) shows the pitch, the
// boards and the stands where they project through that camera, as a match
// of the booted program sees it after the same 300 frames.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gamestates.h"
#include "tests/global/world/world_fixture.h"
#include "tests/support/imagecompare.h"

namespace {

constexpr float kSideLineY = 12.0825f;
constexpr int kFrames = 300;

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

class StadiumPictureTest : public worldtest::WorldTest {
protected:
  void SetUp() override {
    tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
    for (int frame = 0; frame < kFrames; ++frame) RunOneFrame();
    ASSERT_EQ(CurrentGameState(), GAMESTATE_MATCH_PLAY);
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
  // The centre circle's ends, on the halfway plane at radius 3.
  const Pixel left = Project(-3.0f, 0.0f, 0.0f), right = Project(3.0f, 0.0f, 0.0f);
  for (const Pixel& p : {left, right}) {
    bool line = false;
    for (int dx = -2; dx <= 2 && !line; ++dx) {
      const std::uint8_t* c = m_Image.At(p.x + dx, p.y);
      line = c[0] > 200 && c[1] > 200 && c[2] > 200;
    }
    EXPECT_TRUE(line) << "the circle's white line near (" << p.x << ", " << p.y << ")";
  }
  // Grass between the lines: green above red and blue.
  for (const Pixel& p : {Project(6.0f, -2.0f, 0.0f), Project(-5.0f, 6.0f, 0.0f), Project(1.5f, 1.5f, 0.0f)}) {
    const std::uint8_t* c = At(p);
    EXPECT_GT(c[1], c[0] + 30) << p.x << ", " << p.y;
    EXPECT_GT(c[1], c[2] + 30) << p.x << ", " << p.y;
  }
  // The far boards, half way up, in the stadium's board colour or the white of
  // their panels: blue above green for The Palace's.
  const Pixel board = Project(2.0f, kSideLineY, 0.2f);
  const std::uint8_t* b = At(board);
  EXPECT_TRUE(b[2] > b[1] + 40 || (b[0] > 200 && b[1] > 200 && b[2] > 200)) << board.x << ", " << board.y;
  // The far stand's crowd behind the boards, neither grass nor board.
  const Pixel stand = Project(0.0f, kSideLineY + 3.0f, 0.6f);
  ASSERT_GE(stand.y, 0);
  const std::uint8_t* s = At(stand);
  EXPECT_FALSE(s[1] > s[0] + 30 && s[1] > s[2] + 30) << "not grass at " << stand.x << ", " << stand.y;
  EXPECT_FALSE(s[2] > s[1] + 40) << "not board at " << stand.x << ", " << stand.y;
  EXPECT_GT(s[0], s[2] + 20) << "The Palace's warm crowd, not the grey ground at " << stand.x << ", " << stand.y;
}

}  // namespace
