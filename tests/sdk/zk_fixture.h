// Shared set-up for the graphics-interface tests: one headless context for the
// whole executable and helpers that draw screen-space quads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sdk/zk/zk.h"

namespace zktest {

constexpr std::uint32_t kFifoSize = 256 * 1024;

// Brings the processor up once; every test starts from ZKInit's defaults.
class ZkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (s_Fifo == nullptr) {
      s_Fifo = std::aligned_alloc(32, kFifoSize);
      ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
    }
  }
  void SetUp() override {
    ASSERT_TRUE(ZKInit(s_Fifo, kFifoSize)) << "no headless OpenGL context";
    SetScreenSpace();
  }

  // Orthographic screen space: x right 0..640, y down 0..448, z 0..-1.
  static void SetScreenSpace() {
    float projection[4][4];
    ZKMtxOrtho(projection, 0.0f, ZK_EFB_HEIGHT, 0.0f, ZK_EFB_WIDTH, 0.0f, 1.0f);
    ZKSetProjection(projection, ZK_ORTHOGRAPHIC);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    ZKLoadPosMtxImm(identity, ZK_PNMTX0);
    ZKSetCurrentMtx(ZK_PNMTX0);
    ZKSetViewport(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, 1);
    ZKSetScissor(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
    ZKSetZMode(false, ZK_ALWAYS, false);
    ZKSetCullMode(ZK_CULL_NONE);
    ZKSetBlendMode(ZK_BM_NONE, ZK_BL_ONE, ZK_BL_ZERO, ZK_LO_COPY);
    ZKSetColorUpdate(true);
    ZKSetAlphaUpdate(true);
    // Unlit vertex colour through one pass-colour stage.
    ZKSetNumChans(1);
    ZKSetChanCtrl(ZK_COLOR0A0, false, ZK_SRC_REG, ZK_SRC_VTX, ZK_LIGHT_NULL, ZK_DF_NONE, ZK_AF_NONE);
    ZKSetNumTexGens(0);
    ZKSetNumTevStages(1);
    ZKSetTevOrder(ZK_TEVSTAGE0, ZK_TEXCOORD_NULL, ZK_TEXMAP_NULL, ZK_COLOR0A0);
    ZKSetTevOp(ZK_TEVSTAGE0, ZK_PASSCLR);
    ZKClearVtxDesc();
    ZKSetVtxDesc(ZK_VA_POS, ZK_DIRECT);
    ZKSetVtxDesc(ZK_VA_CLR0, ZK_DIRECT);
    ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_POS, ZK_POS_XYZ, ZK_F32, 0);
    ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_CLR0, ZK_CLR_RGBA, ZK_RGBA8, 0);
  }

  // Fills the frame buffer with a colour through a clearing copy.
  static void Clear(ZKColor colour, std::uint32_t z = 0xFFFFFF) {
    static std::vector<std::uint8_t> scratch(ZK_EFB_WIDTH * ZK_EFB_HEIGHT * 2);
    ZKSetCopyClear(colour, z);
    ZKSetDispCopySrc(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
    ZKSetDispCopyDst(ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
    ZKSetZMode(false, ZK_ALWAYS, true);   // the clear writes depth only with depth writes on
    ZKCopyDisp(scratch.data(), true);
    ZKSetZMode(false, ZK_ALWAYS, false);
  }

  // A quad of one colour covering [x0, x1) x [y0, y1) at depth z (eye space).
  static void Quad(float x0, float y0, float x1, float y1, ZKColor c, float z = -0.5f) {
    ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
    ZKPosition3f32(x0, y0, z), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKPosition3f32(x1, y0, z), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKPosition3f32(x1, y1, z), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKPosition3f32(x0, y1, z), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKEnd();
  }

  static std::uint32_t Pixel(std::uint16_t x, std::uint16_t y) {
    std::uint32_t argb = 0;
    ZKPeekARGB(x, y, &argb);
    return argb;
  }

  static std::uint32_t Argb(ZKColor c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }

  static void* s_Fifo;
};

inline void* ZkTest::s_Fifo = nullptr;

}  // namespace zktest
