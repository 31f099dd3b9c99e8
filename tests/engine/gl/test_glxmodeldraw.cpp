// A model file written by the model writer, loaded and drawn by the frame
// send through its display list, lands on the expected pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/headless_frame.h"
#include "tests/support/scratch_folder.h"
#include "tools/glg/glgwriter.h"

namespace {

using namespace tools::glg;

constexpr eGLView kView = GLV_FrontEnd;
constexpr float kYScale = 448.0f / 480.0f;   // the 2-D space is 640 x 480, the frame buffer 640 x 448

class ModelDrawTest : public glplattest::HeadlessFrameTest {
protected:
  // The base fixture is set up first, then the inventory is emptied and created again, so each
  // test starts with only the models it loads itself.
  void SetUp() override {
    glplattest::HeadlessFrameTest::SetUp();
    glInventory.Delete();
    glInventory.Create();
  }
  void TearDown() override { glInventory.Delete(); }
};

// A vertex-coloured quad list over the screen rectangle (x0, y0) to (x1, y1).
GlgPacket ScreenQuad(float x0, float y0, float x1, float y1, const u8 (&rgba)[4]) {
  GlgPacket p;
  p.primitive = GlgPrimitive::QuadList;
  p.streams = GLG_COLOURS;
  p.depthTest = false;
  p.depthWrite = false;
  p.culling = 0;
  // The corners run top left, bottom left, bottom right, top right. With y pointing down the
  // screen, that order traces the outline without crossing it.
  const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  for (const auto& c : corners) {
    GlgVertex v;
    v.position[0] = c[0];
    v.position[1] = c[1];
    for (int k = 0; k < 4; ++k) v.colour[k] = rgba[k];
    p.vertices.push_back(v);
  }
  return p;
}

TEST_F(ModelDrawTest, ALoadedQuadIsDrawnThroughItsDisplayListWhereItWasPut) {
  GlgFile file;
  file.groups.emplace_back();
  const u8 colour[4] = {0x30, 0x60, 0xC0, 0xFF};
  file.groups[0].models.push_back(GlgModel{"draw/quad", {ScreenQuad(160, 120, 480, 360, colour)}});
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(GlgWrite(file, &bytes, &errors));
  glModel* model = glxLoadModelFromMemory(bytes.data(), static_cast<u32>(bytes.size()), "draw.glg", nullptr);
  ASSERT_NE(model, nullptr);
  // The packet's index buffer must hold a display list here; otherwise the pixel checks below
  // would pass or fail on some other way of drawing.
  ASSERT_TRUE(dlIsDisplayList(model->packets[0].indexBuffer));

  glBeginFrame();
  ScreenProjection(kView);
  ASSERT_TRUE(glViewAttachPacket(kView, &model->packets[0]));
  glEndFrame();
  SendFrameWithShot();

  // Screen y 240 becomes about row 224 of the frame buffer. The quad covers x 160 to 480 and rows
  // 112 to 336, so this pixel is far from every edge and small rounding cannot move it out.
  const glplattest::Rgb inside = ShotPixel(0, 320, static_cast<int>(240 * kYScale));
  // At x 100 the pixel is on the same row but 60 columns left of the quad, so it must show the
  // black background.
  const glplattest::Rgb outside = ShotPixel(0, 100, static_cast<int>(240 * kYScale));
  EXPECT_TRUE(glplattest::NearRgb(inside, glplattest::Rgb{colour[0], colour[1], colour[2]}, 3));
  EXPECT_TRUE(glplattest::NearRgb(outside, glplattest::Rgb{0, 0, 0}, 3));
}

TEST_F(ModelDrawTest, APacketWithItsOwnMatrixIsPlacedByItThenByTheView) {
  // Both packets use the same corner coordinates, so only the colour tells which one reached a
  // pixel, and only the matrix separates them.
  const u8 red[4] = {0xFF, 0x00, 0x00, 0xFF}, green[4] = {0x00, 0xFF, 0x00, 0xFF};
  GlgPacket moved = ScreenQuad(40, 200, 200, 280, green);
  moved.matrix[12] = 360.0f;   // x 400 to 560 before the view
  GlgFile file;
  file.groups.emplace_back();
  file.groups[0].models.push_back(GlgModel{"draw/placed", {ScreenQuad(40, 200, 200, 280, red), moved}});
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(GlgWrite(file, &bytes, &errors));
  glModel* model = glxLoadModelFromMemory(bytes.data(), static_cast<u32>(bytes.size()), "placed.glg", nullptr);
  ASSERT_NE(model, nullptr);
  // A packet with a matrix of its own must not share the identity handle, or it would land on top
  // of the unmoved one.
  ASSERT_NE(model->packets[1].state.matrix, glGetIdentityMatrix());

  glBeginFrame();
  ScreenProjection(kView);
  // The view halves everything about the top left, after the packet's own move.
  tzMatrix4 half;
  half.SetIdentity();
  // Only x and y are scaled. The moved quad's left edge goes 40 + 360 = 400, then 400 * 0.5 = 200;
  // in the wrong order it would go 40 * 0.5 = 20, then 20 + 360 = 380.
  half.m11 = half.m22 = 0.5f;
  const u32 view = glAllocMatrix();
  glSetMatrix(view, half);
  glViewSetViewMatrix(kView, view);
  for (u32 p = 0; p < model->numPackets; ++p) ASSERT_TRUE(glViewAttachPacket(kView, &model->packets[p]));
  glEndFrame();
  SendFrameWithShot();

  // The quads span y 200 to 280, which the view halves to 100 to 140. The middle, 120, is about
  // row 112 of the frame buffer.
  const int y = static_cast<int>(120 * kYScale);
  struct Case {
    const char* where;
    int x;
    glplattest::Rgb colour;
  };
  // The first two columns are the centres of the halved quads. Column 420 is the centre of the
  // span the green quad would fill if the two matrices were applied in the wrong order, so it must
  // stay black.
  const Case cases[] = {
      {"the unmoved packet, halved: x 20 to 100", 60, {255, 0, 0}},
      {"the moved packet, moved then halved: x 200 to 280", 240, {0, 255, 0}},
      {"where halving before the move would put it: x 380 to 460", 420, {0, 0, 0}},
      {"where the unhalved quads would be", 150, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(glplattest::NearRgb(ShotPixel(0, c.x, y), c.colour, 3)) << c.where;
}

}  // namespace
