// Immediate drawing on screen, headless: screen polygons, world quads and
// debug text sent as a frame land on the pixels their coordinates name.
// Frames are read back from the screenshot the swap writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/headless_frame.h"
#include "tests/support/scratch_folder.h"

namespace {

using glplattest::Rgb;

constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kRed = {255, 0, 0};
constexpr Rgb kGreen = {0, 255, 0};
// Colours went through the combiner and the frame-buffer format.
constexpr int kTolerance = 8;

::testing::AssertionResult Near(const Rgb& got, const Rgb& want) { return glplattest::NearRgb(got, want, kTolerance); }

// The 2-D space is 640 x 480, the frame buffer 640 x 448: the pixel row
// whose centre lies at 2-D height y.
int PixelRow(float y) { return static_cast<int>(std::floor(y * 448.0f / 480.0f)); }

class ImmediateDrawTest : public glplattest::HeadlessFrameTest {
protected:
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    // The platform's start-up emptied the texture registry.
    gl_FontStartup();
    glSetDefaultState(false);
    glBeginFrame();
  }

  // Ends and sends the frame begun by SetUp with a screenshot.
  void SendFrame() {
    glEndFrame();
    SendFrameWithShot();
    m_Shot = ReadShot(0);
    ASSERT_EQ(m_Shot.size(), GLX_SCREENSHOT_BYTES);
  }

  Rgb Pixel(int x, int y) const { return glplattest::ShotFilePixel(m_Shot, x, y); }

  static tzColour Colour(const Rgb& c) {
    tzColour out;
    out.Set(static_cast<u8>(c.r), static_cast<u8>(c.g), static_cast<u8>(c.b), 255);
    return out;
  }

  std::string m_Shot;
};

TEST_F(ImmediateDrawTest, ScreenPolygonsCoverTheirRectangles) {
  ScreenProjection(GLV_Debug);
  glPoly2 polys[2] = {};
  polys[0].SetupRectangle(100, 120, 200, 60, 0.0f);
  polys[0].SetColour(Colour(kRed));
  polys[1].SetupRotatedRectangle(480, 300, 100, 40, 0.0f, 0.0f);
  polys[1].SetColour(Colour(kGreen));
  ASSERT_TRUE(polys[0].Attach(GLV_Debug, 0));
  ASSERT_TRUE(polys[1].Attach(GLV_Debug, 0));
  SendFrame();

  struct Case {
    const char* where;
    int x, y;
    Rgb colour;
  };
  const Case cases[] = {
      {"red, inside the top left", 101, PixelRow(121), kRed},
      {"red, inside the bottom right", 298, PixelRow(179), kRed},
      {"left of red", 98, PixelRow(150), kBlack},
      {"right of red", 301, PixelRow(150), kBlack},
      {"above red", 150, PixelRow(118), kBlack},
      {"below red", 150, PixelRow(182), kBlack},
      {"green, at its centre", 480, PixelRow(300), kGreen},
      {"green, inside its left end", 431, PixelRow(300), kGreen},
      {"left of green", 428, PixelRow(300), kBlack},
      {"above green", 480, PixelRow(278), kBlack},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(Pixel(c.x, c.y), c.colour)) << c.where;
}

TEST_F(ImmediateDrawTest, WorldQuadLandsWhereTheViewProjectsItsCorners) {
  tzMatrix4 view;
  tzVector3 eye, target, up;
  eye.Set(0, 0, 10);
  target.Set(0, 0, 0);
  up.Set(0, 1, 0);
  glMatrixLookAt(view, eye, target, up);
  tzMatrix4 projection;
  glMatrixPerspective(projection, TZ_PI / 2.0f, 640.0f / 448.0f, 1.0f, 100.0f);
  const u32 viewHandle = glAllocMatrix();
  const u32 projHandle = glAllocMatrix();
  glSetMatrix(viewHandle, view);
  glSetMatrix(projHandle, projection);
  glViewSetViewMatrix(GLV_Characters, viewHandle);
  glViewSetProjectionMatrix(GLV_Characters, projHandle);

  tzMatrix4 placed;
  placed.SetIdentity();
  placed.m41 = 2;
  placed.m42 = 1;
  glQuad3 quad = {};
  quad.SetupRotatedRectangle(2, 2, placed, false, false);
  quad.SetColour(0, 255, 0, 255);
  ASSERT_TRUE(quad.Attach(GLV_Characters, 0, true));
  SendFrame();

  // Where the engine says the quad's centre and a point beyond its corner land.
  auto toPixel = [](const tzVector3& p, int& x, int& y) {
    tzVector3 out;
    glViewProjectPoint(GLV_Characters, p, out);
    x = static_cast<int>(std::floor(320.0f + out.x * 320.0f));
    y = static_cast<int>(std::floor(224.0f + out.y * 224.0f));
  };
  tzVector3 centre, outside;
  centre.Set(2, 1, 0);
  outside.Set(3.2f, 2.2f, 0);
  int cx = 0, cy = 0, ox = 0, oy = 0;
  toPixel(centre, cx, cy);
  toPixel(outside, ox, oy);
  EXPECT_GT(cx, 320) << "right of the screen centre";
  EXPECT_LT(cy, 224) << "above the screen centre";
  EXPECT_TRUE(Near(Pixel(cx, cy), kGreen)) << "centre at " << cx << "," << cy;
  EXPECT_TRUE(Near(Pixel(ox, oy), kBlack)) << "beyond the corner at " << ox << "," << oy;
}

TEST_F(ImmediateDrawTest, DebugTextAtCell32Row1StartsAt360By43) {
  ScreenProjection(GLV_Debug);
  glFontBegin(/*shadow=*/false);
  // 'E' has a bar along its top texel row from texel column 1 to 5.
  ASSERT_EQ(glFontPrint(GLV_Debug, 32, 1, "E"), 1);
  glFontEnd();
  SendFrame();

  // A texel is 1.25 units: the bar spans x 361.25 to 367.5 and y 43 to 44.25.
  const int top = PixelRow(43.5f);
  struct Case {
    const char* where;
    int x, y;
    Rgb colour;
  };
  const Case cases[] = {
      {"bar's left end", 362, top, kWhite},
      {"bar's right end", 366, top, kWhite},
      {"texel column 0 is clear", 360, top, kBlack},
      {"above the text", 364, top - 1, kBlack},
      {"left of the cell", 358, top, kBlack},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(Pixel(c.x, c.y), c.colour)) << c.where;
}

}  // namespace
