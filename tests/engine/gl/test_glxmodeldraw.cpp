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
#include "tests/engine/glplat/glplat_fixture.h"
#include "tests/sdk/sdk_test_folder.h"
#include "tools/glg/glgwriter.h"

namespace {

using namespace tools::glg;

constexpr eGLView kView = GLV_FrontEnd;
constexpr float kYScale = 448.0f / 480.0f;   // the 2-D space is 640 x 480, the frame buffer 640 x 448

class ModelDrawTest : public glplattest::StartedTest {
protected:
  void SetUp() override {
    glplattest::StartedTest::SetUp();
    gl_StateStartup();
    gl_MatrixStartup();
    gl_TargetStartup();
    gl_ViewStartup();
    gl_ViewReset();
    for (int v = 0; v < GLV_Num; ++v) glViewSetEnable(eGLView(v), true);
    gl_ConstantStartup();
    Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
    glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    glx_SetScreenCaptureCount(0);
    glx_bFog = false;
    gl_frameCounter = 0;
    glInventory.Delete();
    glInventory.Create();
  }
  void TearDown() override { glInventory.Delete(); }

  // Red, green, blue of a pixel of the first screenshot.
  std::vector<int> ShotPixel(int x, int y) {
    const std::string file = m_Host.Read("shot000.tga");
    if (file.size() != GLX_SCREENSHOT_BYTES) {
      ADD_FAILURE() << "shot000.tga has " << file.size() << " bytes";
      return {-1, -1, -1};
    }
    const size_t at = GLX_TGA_HEADER_BYTES + (static_cast<size_t>(y) * GLX_SCREENSHOT_WIDTH + x) * 3;
    return {static_cast<u8>(file[at + 2]), static_cast<u8>(file[at + 1]), static_cast<u8>(file[at])};
  }

  ScratchFolder m_Host;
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
  const u32 projection = glAllocMatrix();
  tzMatrix4 m;
  glMatrixOrthographic(m, glGetOrthographicWidth(), glGetOrthographicHeight());
  glSetMatrix(projection, m);
  glViewSetProjectionMatrix(kView, projection);
  ASSERT_TRUE(glViewAttachPacket(kView, &model->packets[0]));
  glEndFrame();
  glx_ScreenShot = true;
  glSendFrame();

  const std::vector<int> inside = ShotPixel(320, static_cast<int>(240 * kYScale));
  const std::vector<int> outside = ShotPixel(100, static_cast<int>(240 * kYScale));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(inside[k], colour[k], 3) << "channel " << k;
    EXPECT_NEAR(outside[k], 0, 3) << "channel " << k;
  }
}

}  // namespace
