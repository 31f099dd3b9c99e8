// The frame smiler drawn headless in both programs: the face, its eyes and
// its mouth land where the lower left corner's layout puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/debug/framecounter.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/headless_frame.h"

namespace {

using glplattest::Rgb;

// The 2-D space is 640 x 480, the frame buffer 640 x 448.
int SmilerRow(float y) { return static_cast<int>(std::floor(y * 448.0f / 480.0f)); }

class FrameSmilerDraw : public glplattest::HeadlessFrameTest {
protected:
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    // The smiler draws with the disc's white texture.
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    ASSERT_TRUE(glplatLoadTextureBundle("global.glt"));
  }
  std::string DrawSmiler(FrameCounter& counter) {
    glSetDefaultState(false);
    glBeginFrame();
    ScreenProjection(GLV_Debug);
    counter.DisplayFrameSmiler();
    glEndFrame();
    SendFrameWithShot();
    return ReadShot(0);
  }
};

TEST_F(FrameSmilerDraw, AHappyFaceSitsInTheLowerLeftCorner) {
  FrameCounter counter("frame", "send");
  const std::string shot = DrawSmiler(counter);
  ASSERT_FALSE(shot.empty());
  struct Case {
    const char* where;
    float x, y;
    Rgb colour;
  };
  const Case cases[] = {
      {"the face's centre", 30, 435, {0, 192, 0}},
      {"above the eyes", 30, 426, {0, 192, 0}},
      {"the left eye", 24, 432, {0, 0, 0}},
      {"the right eye", 36, 432, {0, 0, 0}},
      {"the mouth's lowest point", 30, 445.5f, {0, 0, 0}},
      {"beside the face", 60, 435, {0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(glplattest::NearRgb(glplattest::ShotFilePixel(shot, static_cast<int>(c.x), SmilerRow(c.y)), c.colour,
                                    8))
        << c.where;
}

}  // namespace
