// Shared set-up for the tests over the graphics platform: a small graphics
// memory sized through the configuration store, as "glx.ini" would size it.
#pragma once

#include <gtest/gtest.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxpending.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

namespace glplattest {

// Bytes of each frame pool, and of the resource region.
constexpr u32 kPool = 64 * 1024;
constexpr u32 kResource = 1024 * 1024;

// Sets every size key, so no case depends on which keys earlier cases set.
inline void SetSmallMemoryKeys() {
  Config& config = Config::Global();
  config.Set("e3_build", false);
  config.Set("resource total memory", 1.0f);
  config.Set("resource debug add", 0.0f);
  config.Set("frame vertex memory", 0.0625f);
  config.Set("frame header memory", 0.0625f);
}

// Fresh pools, level 0 everywhere.
class SmallMemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetSmallMemoryKeys();
    ASSERT_TRUE(glxInitMemory());
    ASSERT_EQ(FrameMemSizes[GLXPool_Real], kPool);
    ASSERT_EQ(ResourceMemSize, kResource);
    gl_ConstantStartup();
    glxInitTex();
  }
};

// Headless drawing, NTSC video and fixed frames (so that retrace waits do not
// sleep); call before the graphics processor is first initialised.
inline void SetUpHeadlessVideo() {
  ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
  OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
  VIInit();
  VISetTvFormat(VI_NTSC);
}

// The graphics platform started headless once for the executable (see
// SetUpHeadlessVideo); each case starts from the start-up's state and a small
// graphics memory.
class StartedTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (ZKIsInitialized()) return;
    SetUpHeadlessVideo();
    SetSmallMemoryKeys();
    s_Started = glplatStartup(&s_Screen);
  }
  void SetUp() override {
    ASSERT_TRUE(s_Started) << "the platform did not start (no headless OpenGL context?)";
    SetSmallMemoryKeys();
    ASSERT_TRUE(glplatStartup(&s_Screen));
  }

  // Bytes written into the FIFO since `from` (the FIFO wraps).
  static u32 FifoBytesSince(const void* from) {
    const auto* base = static_cast<const u8*>(ZKGetFifoBase());
    const u32 size = ZKGetFifoSize();
    const u32 a = static_cast<u32>(static_cast<const u8*>(from) - base);
    const u32 b = static_cast<u32>(static_cast<const u8*>(ZKGetFifoWritePtr()) - base);
    return (b + size - a) % size;
  }

  static inline bool s_Started = false;
  static inline gl_ScreenInfo s_Screen = {};
};

// Screen space through the caching wrappers: x right 0..640, y down 0..448,
// z 0..-1, the identity position matrix; no blending, every pixel passes the
// alpha compare and writes colour and alpha.
inline void SetUpScreenSpace() {
  float projection[4][4];
  ZKMtxOrtho(projection, 0.0f, ZK_EFB_HEIGHT, 0.0f, ZK_EFB_WIDTH, 0.0f, 1.0f);
  ZKSetProjection(projection, ZK_ORTHOGRAPHIC);
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  ZKLoadPosMtxImm(identity, ZK_PNMTX0);
  zkSetCurrentMtx(ZK_PNMTX0);
  ZKSetViewport(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, 1);
  zkSetBlendMode(false, ZK_BL_ONE, ZK_BL_ZERO, false);
  zkSetAlphaCompare(ZK_ALWAYS, 0);
  zkSetColourUpdate(true);
  zkSetAlphaUpdate(true);
}

// Untextured, unlit drawing of vertex colours with no depth test or culling:
// positions and colours given directly, one combiner stage passing the colour.
inline void SetUpVertexColourDrawing() {
  zkSetZMode(false, ZK_ALWAYS, false);
  zkSetCullMode(ZK_CULL_NONE);
  zkSetNumChans(1);
  ZKSetChanCtrl(ZK_COLOR0A0, false, ZK_SRC_REG, ZK_SRC_VTX, ZK_LIGHT_NULL, ZK_DF_NONE, ZK_AF_NONE);
  zkSetNumTexGens(0);
  zkSetNumTevStages(1);
  ZKSetTevOrder(ZK_TEVSTAGE0, ZK_TEXCOORD_NULL, ZK_TEXMAP_NULL, ZK_COLOR0A0);
  ZKSetTevOp(ZK_TEVSTAGE0, ZK_PASSCLR);
  ZKClearVtxDesc();
  ZKSetVtxDesc(ZK_VA_POS, ZK_DIRECT);
  ZKSetVtxDesc(ZK_VA_CLR0, ZK_DIRECT);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_POS, ZK_POS_XYZ, ZK_F32, 0);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_CLR0, ZK_CLR_RGBA, ZK_RGBA8, 0);
}

}  // namespace glplattest
