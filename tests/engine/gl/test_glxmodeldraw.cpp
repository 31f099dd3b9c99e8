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
#include "tests/engine/glplat/headless_frame.h"
#include "tests/sdk/sdk_test_folder.h"
#include "tools/glg/glgwriter.h"

namespace {

using namespace tools::glg;

constexpr eGLView kView = GLV_FrontEnd;
constexpr float kYScale = 448.0f / 480.0f;   // the 2-D space is 640 x 480, the frame buffer 640 x 448

class ModelDrawTest : public glplattest::HeadlessFrameTest {
protected:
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
  ASSERT_TRUE(dlIsDisplayList(model->packets[0].indexBuffer));

  glBeginFrame();
  ScreenProjection(kView);
  ASSERT_TRUE(glViewAttachPacket(kView, &model->packets[0]));
  glEndFrame();
  SendFrameWithShot();

  const glplattest::Rgb inside = ShotPixel(0, 320, static_cast<int>(240 * kYScale));
  const glplattest::Rgb outside = ShotPixel(0, 100, static_cast<int>(240 * kYScale));
  EXPECT_TRUE(glplattest::NearRgb(inside, glplattest::Rgb{colour[0], colour[1], colour[2]}, 3));
  EXPECT_TRUE(glplattest::NearRgb(outside, glplattest::Rgb{0, 0, 0}, 3));
}

}  // namespace
