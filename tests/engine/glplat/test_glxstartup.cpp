// Graphics platform start-up: the choice of video mode, the state start-up
// leaves, and the engine's projections drawn by the graphics processor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glxmatrix.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "tests/support/glplat_fixture.h"

namespace {

// ---- video mode -----------------------------------------------------------------------------

TEST(GlxStartupMode, HoldingBOnAnyAnsweringControllerRefusesProgressiveScan) {
  struct Case {
    glxPadSample pads[GLX_NUM_PADS];
    bool refused;
  };
  const Case cases[] = {
      {{{false, 0}, {false, 0}, {false, 0}, {false, 0}}, false},
      {{{true, 0x0100}, {true, 0x1000}, {false, 0}, {false, 0}}, false},   // A and Start
      {{{true, 0}, {true, 0}, {true, 0}, {true, 0x0200}}, true},           // B on the fourth
      {{{true, 0x0300}, {false, 0}, {false, 0}, {false, 0}}, true},         // A and B
      {{{false, 0x0200}, {true, 0}, {false, 0}, {false, 0}}, false},        // an error: not counted
  };
  for (const Case& c : cases) EXPECT_EQ(glxProgressiveRefused(c.pads), c.refused);
}

TEST(GlxStartupMode, TelevisionFormatCableAndRefusalPickTheRenderMode) {
  struct Case {
    VITVFormat format;
    bool refused;
    u32 dtv;
    const ZKRenderModeObj* mode;
    bool progressive;
  };
  const Case cases[] = {
      {VI_NTSC, false, 0, &ZKNtsc480IntDf, false},
#if TZ_RELEASE
      {VI_NTSC, false, 1, &ZKNtsc480IntDf, false},
#else
      {VI_NTSC, false, 1, &ZKNtsc480Prog, true},
#endif
      {VI_NTSC, true, 1, &ZKNtsc480IntDf, false},
      {VI_PAL, false, 1, &glPal480IntDf, false},
      {VI_MPAL, false, 0, &ZKMpal480IntDf, false},
      {VI_EURGB60, false, 0, &ZKEurgb60Hz480IntDf, false},
      {VI_DEBUG, false, 0, nullptr, false},
      {VI_DEBUG_PAL, false, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " refused " << c.refused << " dtv " << c.dtv);
    bool progressive = true;
    EXPECT_EQ(glxChooseRenderMode(c.format, c.refused, c.dtv, &progressive), c.mode);
    EXPECT_EQ(progressive, c.progressive);
  }
}

TEST(GlxStartupMode, PalModeIsThePlatformsOwn) {
  const ZKRenderModeObj& m = glPal480IntDf;
  EXPECT_EQ(m.tvMode, 4u);
  EXPECT_EQ(m.fbWidth, 640);
  EXPECT_EQ(m.efbHeight, 480);
  EXPECT_EQ(m.xfbHeight, 542);
  EXPECT_EQ(m.viXOrigin, 40);
  EXPECT_EQ(m.viYOrigin, 16);
  EXPECT_EQ(m.viWidth, 640);
  EXPECT_EQ(m.viHeight, 542);
  EXPECT_EQ(m.xfbMode, VI_XFBMODE_DF);
  EXPECT_EQ(m.fieldRendering, 0);
  EXPECT_EQ(m.antiAliasing, 0);
  for (const auto& sample : m.samplePattern) {
    EXPECT_EQ(sample[0], 6);
    EXPECT_EQ(sample[1], 6);
  }
  const u8 filter[7] = {8, 8, 10, 12, 10, 8, 8};
  EXPECT_EQ(std::memcmp(m.verticalFilter, filter, sizeof(filter)), 0);
}

TEST(GlxStartupMode, VirtualMemoryMissesAddUp) {
  glx_NumVirtMisses = 0;
  glx_VirtLatency = 0;
  virt_cb(120);
  virt_cb(30);
  EXPECT_EQ(glx_NumVirtMisses, 2u);
  EXPECT_EQ(glx_VirtLatency, 150u);
}

// ---- state after start-up -------------------------------------------------------------------------

using GlxStartup = glplattest::StartedTest;

TEST_F(GlxStartup, ScreenModeFifoAndBlackDisplayBuffers) {
  EXPECT_EQ(s_Screen.ScreenWidth, 640);
  EXPECT_EQ(s_Screen.ScreenHeight, 448);
  for (s32 bits : s_Screen.ColourDepth) EXPECT_EQ(bits, 6);
  EXPECT_EQ(s_Screen.ZDepth, 24);
  EXPECT_EQ(s_Screen.StencilDepth, 0);
  EXPECT_EQ(s_Screen.PixelCentre, 0.5f);
  EXPECT_EQ(s_Screen.FSAA, 0);

  // NTSC without a progressive cable: interlaced, 16 lines of overscan each end.
  const ZKRenderModeObj* mode = glx_GetRenderModeObject();
  EXPECT_EQ(mode, &glx_rmode);
  EXPECT_EQ(mode->tvMode, VI_TVMODE_NTSC_INT);
  EXPECT_EQ(mode->fbWidth, 640);
  EXPECT_EQ(mode->efbHeight, 448);
  EXPECT_EQ(mode->xfbHeight, 448);
  EXPECT_EQ(mode->viYOrigin, 16);
  EXPECT_EQ(glx_TargetFPS, 60u);
  EXPECT_EQ(glx_CopyDispScaleFactor, 1.0f);
  EXPECT_FALSE(VIGetProgressiveMode());

  EXPECT_EQ(glx_GetFIFOSize(), TZ_RELEASE ? 0x40000u : 0x60000u);
  EXPECT_EQ(ZKGetFifoSize(), glx_GetFIFOSize());
  EXPECT_EQ(glx_FIFO, glx_FIFOMem);

  // Two buffers of 640 x 448 pixels, two bytes each, back to back, black.
  const u32 bufferBytes = 640u * 448u * 2u;
  EXPECT_EQ(static_cast<u8*>(glx_FrameBuffer[1]) - static_cast<u8*>(glx_FrameBuffer[0]),
            static_cast<std::ptrdiff_t>(bufferBytes));
  const u32* words = static_cast<const u32*>(glx_FrameBuffer[0]);
  bool black = true;
  for (u32 i = 0; i < 2 * bufferBytes / 4; ++i) black &= words[i] == 0x10801080u;
  EXPECT_TRUE(black);
  const VIColour pixel = VIReadDisplayPixel(glx_FrameBuffer[1], 640, 639, 447);
  EXPECT_EQ(pixel.r, 0);
  EXPECT_EQ(pixel.g, 0);
  EXPECT_EQ(pixel.b, 0);

  // Shown blank from the first retrace, on the first buffer.
  EXPECT_TRUE(VIIsBlack());
  EXPECT_EQ(VIGetCurrentFrameBuffer(), glx_FrameBuffer[0]);

  // The viewport and scissor cover the embedded frame buffer, depth 0 to 1.
  float viewport[6];
  ZKGetViewportv(viewport);
  const float expected[6] = {0, 0, 640, 448, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(viewport[i], expected[i]) << i;
  u32 left = 1, top = 1, width = 0, height = 0;
  ZKGetScissor(&left, &top, &width, &height);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(top, 0u);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 448u);

  // The graphics memory came from the keys the fixture set.
  EXPECT_EQ(ResourceMemSize, glplattest::kResource);
}

TEST_F(GlxStartup, PalStartsAtFiftyFramesWithTheCopyScaledToItsLines) {
  VISetTvFormat(VI_PAL);
  gl_ScreenInfo screen;
  const bool started = glplatStartup(&screen);
  VISetTvFormat(VI_NTSC);
  ASSERT_TRUE(started);
  EXPECT_EQ(glx_rmode.tvMode, VI_TVMODE_PAL_INT);
  EXPECT_EQ(glx_rmode.efbHeight, 448);
  EXPECT_EQ(glx_rmode.xfbHeight, 542 - 32);
  EXPECT_EQ(glx_TargetFPS, 50u);
  EXPECT_FLOAT_EQ(glx_CopyDispScaleFactor, ZKGetYScaleFactor(448, 510));
  EXPECT_EQ(static_cast<u8*>(glx_FrameBuffer[1]) - static_cast<u8*>(glx_FrameBuffer[0]), 640 * 510 * 2);
}

// ---- the engine's projections on screen -------------------------------------------------------------

// Draws a 3 x 3 pixel square of red around a world point through a view and a
// projection made by the platform, then returns where the engine says the
// point lands (pixel column and row).
struct ScreenPoint {
  int x, y;
};

void SetUpFlatColour() {
  glplattest::SetUpVertexColourDrawing();
  zkSetBlendMode(false, ZK_BL_ONE, ZK_BL_ZERO, false);
}

void ClearBlack() {
  static u8 scratch[640 * 448 * 2];
  ZKSetCopyClear(ZKColor{0, 0, 0, 0}, 0xFFFFFF);
  ZKCopyDisp(scratch, true);
}

// The viewport mapping of normalised screen coordinates (x right, y down).
ScreenPoint ToPixel(const tzVector3& projected) {
  return {static_cast<int>(std::floor(320.0f + projected.x * 320.0f)),
          static_cast<int>(std::floor(224.0f + projected.y * 224.0f))};
}

u32 PixelAt(int x, int y) {
  u32 argb = 0;
  ZKPeekARGB(static_cast<u16>(x), static_cast<u16>(y), &argb);
  return argb & 0x00FFFFFFu;
}

// A triangle strip square of half-size h around p, in the plane facing the
// camera (the view's own x and y axes, rows of the rotation's columns).
void DrawMarker(const tzMatrix4& view, const tzVector3& p, float h) {
  const tzVector3 right = {{{view.m11, view.m21, view.m31}}};
  const tzVector3 up = {{{view.m12, view.m22, view.m32}}};
  ZKBegin(ZK_TRIANGLESTRIP, ZK_VTXFMT0, 4);
  for (int corner = 0; corner < 4; ++corner) {
    const float sx = (corner & 1) ? h : -h;
    const float sy = (corner & 2) ? h : -h;
    ZKPosition3f32(p.x + sx * right.x + sy * up.x, p.y + sx * right.y + sy * up.y, p.z + sx * right.z + sy * up.z);
    ZKColor4u8(255, 0, 0, 255);
  }
  ZKEnd();
}

TEST_F(GlxStartup, PointProjectedByTheEngineLandsOnThePixelTheProcessorDraws) {
  struct Case {
    const char* name;
    tzVector3 eye, target, point;
    float fovX;
  };
  const Case cases[] = {
      {"straight ahead", {{{0, 0, 10}}}, {{{0, 0, 0}}}, {{{2, 1, 0}}}, TZ_PI / 2},
      {"off to the side, looking down", {{{6, 8, 12}}}, {{{1, 0, -3}}}, {{{-2, 1.5f, 1}}}, TZ_PI / 3},
      {"low corner", {{{-5, 1, -9}}}, {{{0, 2, 0}}}, {{{2, -1, 3}}}, 1.2f},
  };
  SetUpFlatColour();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tzMatrix4 view;
    glplatMatrixLookAt(view, c.eye, c.target, tzVector3{{{0, 1, 0}}});
    tzMatrix4 projection;
    glplatMatrixPerspective(projection, c.fovX, 640.0f / 448.0f, 1.0f, 500.0f);

    // As the frame send hands them over: projection unchanged, its kind told
    // by element [3][2]; the view as a 3 x 4 position matrix.
    float zkProjection[4][4];
    glxCopyMatrix(zkProjection, projection);
    ASSERT_EQ(zkProjection[3][2], -1.0f);
    ZKSetProjection(zkProjection, zkProjection[3][2] == -1.0f ? ZK_PERSPECTIVE : ZK_ORTHOGRAPHIC);
    float position[3][4];
    glxCopyMatrix(position, view);
    ZKLoadPosMtxImm(position, ZK_PNMTX0);
    zkSetCurrentMtx(ZK_PNMTX0);

    // A marker about three pixels across at the point's depth.
    tzVector3 eyeSpace;
    tzMultPosVectorMatrix(eyeSpace, c.point, view);
    const float pixelsPerUnit = 224.0f * projection.e2[1][1] / -eyeSpace.z;
    ClearBlack();
    DrawMarker(view, c.point, 1.5f / pixelsPerUnit);
    ZKDrawDone();

    tzVector3 projected;
    glxProjectPoint(view, projection, c.point, projected);
    ASSERT_LT(std::fabs(projected.x), 0.95f);
    ASSERT_LT(std::fabs(projected.y), 0.95f);
    const ScreenPoint at = ToPixel(projected);
    SCOPED_TRACE(testing::Message() << "expected pixel " << at.x << "," << at.y);
    // The marker covers the pixel the engine names (within one pixel of
    // rounding) and nothing four pixels away.
    bool hit = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) hit |= PixelAt(at.x + dx, at.y + dy) == 0xFF0000u;
    EXPECT_TRUE(hit);
    EXPECT_EQ(PixelAt(at.x + 6, at.y), 0u);
    EXPECT_EQ(PixelAt(at.x - 6, at.y), 0u);
    EXPECT_EQ(PixelAt(at.x, at.y + 6), 0u);
    EXPECT_EQ(PixelAt(at.x, at.y - 6), 0u);
  }
}

TEST_F(GlxStartup, ScreenSpaceOrthographicPutsCoordinatesOnTheirPixels) {
  SetUpFlatColour();
  tzMatrix4 projection;
  glplatMatrixOrthographic(projection, 640.0f, 448.0f);
  float zkProjection[4][4];
  glxCopyMatrix(zkProjection, projection);
  ASSERT_EQ(zkProjection[3][2], 0.0f);
  ZKSetProjection(zkProjection, zkProjection[3][2] == -1.0f ? ZK_PERSPECTIVE : ZK_ORTHOGRAPHIC);
  tzMatrix4 identity;
  identity.SetIdentity();
  float position[3][4];
  glxCopyMatrix(position, identity);
  ZKLoadPosMtxImm(position, ZK_PNMTX0);
  ClearBlack();
  // Pixels 100..109 across and 40..44 down, y growing downwards.
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  ZKPosition3f32(100, 40, -1), ZKColor4u8(255, 0, 0, 255);
  ZKPosition3f32(110, 40, -1), ZKColor4u8(255, 0, 0, 255);
  ZKPosition3f32(110, 45, -1), ZKColor4u8(255, 0, 0, 255);
  ZKPosition3f32(100, 45, -1), ZKColor4u8(255, 0, 0, 255);
  ZKEnd();
  ZKDrawDone();
  EXPECT_EQ(PixelAt(100, 40), 0xFF0000u);
  EXPECT_EQ(PixelAt(109, 44), 0xFF0000u);
  EXPECT_EQ(PixelAt(99, 40), 0u);
  EXPECT_EQ(PixelAt(110, 44), 0u);
  EXPECT_EQ(PixelAt(100, 39), 0u);
  EXPECT_EQ(PixelAt(100, 45), 0u);
}

}  // namespace
