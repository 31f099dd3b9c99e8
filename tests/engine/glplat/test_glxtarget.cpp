// Render targets and frame-buffer grabs: the targets made at start-up, the
// shadow cells, the depth-of-field picture and depth, the blit grab with and
// without box filtering, the depth clear, and the grabs this platform lacks.
#include "engine/lunabox/src/glplat/glxtarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "tests/support/glplat_fixture.h"

namespace {

// Fill byte for images before a grab, so a texel that still reads 0xEE was not written by a copy.
// It works because no alpha drawn by the shadow test (0, 50, 100, 150 or 200) equals 238.
constexpr u8 kUntouched = 0xEE;

// The lookup goes by name, and an unregistered name gives null, which the start-up test relies on
// for "target/pshadow10".
PlatTexture* Target(const char* name) { return glx_GetTex(glGetTexture(name), false, false); }

PlatTexture* ShadowTarget(u32 i) {
  char name[32];
  std::snprintf(name, sizeof(name), GLX_PSHADOW_NAME, i);
  return Target(name);
}

// A target's image bytes as the copies into it wrote them (the copies stay
// on the graphics processor until asked for).
const u8* Tiled(const PlatTexture* t, ZKTexFmt fmt) {
  // The copies have to be resolved before the bytes are read, or the image may still hold what it
  // held before the grab. The size covers a single level, as the targets have no smaller ones.
  ZKResolveCopies(t->m_pTiled, ZKGetTexBufferSize(t->m_Width, t->m_Height, fmt, false, 0));
  return t->m_pTiled;
}

// Texels of the tiled images: A8 in 8 x 4 tiles of bytes, RGB565 in 4 x 4
// tiles of big-endian halfwords.
u8 A8At(const PlatTexture* t, u32 x, u32 y) {
  // Tiles are stored row by row, 32 bytes each. In an 80-wide image, texel (79, 73) is in tile 18
  // * 10 + 9 = 189, at byte 189 * 32 + 1 * 8 + 7 = 6063. The width must be a multiple of 8,
  // because the division drops a partial tile.
  const u32 tilesX = t->m_Width / 8;
  return Tiled(t, ZK_TF_A8)[((y / 4) * tilesX + x / 8) * 32 + (y % 4) * 8 + x % 8];
}
u16 Rgb565At(const PlatTexture* t, u32 x, u32 y) {
  // The same walk with two bytes a texel, so a 4 x 4 tile is again 32 bytes. In a 320-wide image,
  // texel (50, 30) is in tile 7 * 80 + 12 = 572, at byte 572 * 32 + 20 = 18324.
  const u32 tilesX = t->m_Width / 4;
  const u8* p = Tiled(t, ZK_TF_RGB565) + ((y / 4) * tilesX + x / 4) * 32 + ((y % 4) * 4 + x % 4) * 2;
  // Joining the bytes by hand, high byte first, gives the same value whatever the byte order of
  // the machine running the test.
  return static_cast<u16>((p[0] << 8) | p[1]);
}
// The low bits are cut off, not rounded: 128 in all three channels gives 0x8410, while 127 gives
// 0x7BEF.
u16 Rgb565(u8 r, u8 g, u8 b) { return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

tzVector4 Vector4(f32 x, f32 y, f32 z, f32 w) {
  tzVector4 v;
  v.x = x, v.y = y, v.z = z, v.w = w;
  return v;
}

// Tests draw flat quads into the frame buffer, call a grab, wait with ZKDrawDone, and then read
// both ends: the target's image through the texel helpers above, and the frame buffer through
// ArgbAt and DepthAt.
class GlxTarget : public glplattest::StartedTest {
protected:
  // The order matters: the base start-up comes first, and the constant table is started before
  // glplatPostStartup, after which the targets and the shadow count can be looked up. If the
  // assertion fails, the test body does not run.
  void SetUp() override {
    StartedTest::SetUp();
    gl_ConstantStartup();
    ASSERT_TRUE(glplatPostStartup());
    SetUpScreenDrawing();
  }

  // Screen space, vertex colours, depth written (z = -0.5 gives half depth).
  static void SetUpScreenDrawing() {
    glplattest::SetUpScreenSpace();
    glplattest::SetUpVertexColourDrawing();
    // Every quad lies at the same depth, so the test must be ZK_ALWAYS for a later quad to cover
    // an earlier one. Depth is still written, which lets the clears be seen.
    zkSetZMode(true, ZK_ALWAYS, true);
  }

  // The corners go round the edge, and all four carry the same colour, so the fill is flat. The
  // alpha matters as much as the colour here, since the shadow grab is checked through it.
  static void Quad(float x0, float y0, float x1, float y1, ZKColor c) {
    ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
    ZKPosition3f32(x0, y0, -0.5f), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKPosition3f32(x1, y0, -0.5f), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKPosition3f32(x1, y1, -0.5f), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKPosition3f32(x0, y1, -0.5f), ZKColor4u8(c.r, c.g, c.b, c.a);
    ZKEnd();
  }

  // Reads the frame buffer, not a target, with alpha in the top byte: opaque red is 0xFFFF0000.
  // Drawing has to be finished first, hence the ZKDrawDone before the checks.
  static u32 ArgbAt(u16 x, u16 y) {
    u32 argb = 0;
    ZKPeekARGB(x, y, &argb);
    return argb;
  }
  // Depth is a 24-bit value, with 0xFFFFFF the farthest.
  static u32 DepthAt(u16 x, u16 y) {
    u32 z = 0;
    ZKPeekZ(x, y, &z);
    return z;
  }
};

// ---- start-up ------------------------------------------------------------------------------

TEST_F(GlxTarget, StartUpRegistersEveryTargetAndPublishesTheShadowCount) {
  struct Expect {
    const char* name;
    u16 width, height;
    eZKTextureFormat format;
  };
  const Expect targets[] = {
      {"target/grab_texture", 320, 224, ZKTex_RGB565}, {"target/dof", 320, 224, ZKTex_RGB565},
      {"target/pshadow00", 80, 80, ZKTex_A8},          {"target/pshadow05", 80, 80, ZKTex_A8},
      {"target/pshadow09", 80, 80, ZKTex_A8},
  };
  for (const Expect& e : targets) {
    SCOPED_TRACE(e.name);
    const PlatTexture* t = Target(e.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Width, e.width);
    EXPECT_EQ(t->m_Height, e.height);
    EXPECT_EQ(t->m_Format, e.format);
    EXPECT_EQ(t->m_Levels, 1);
  }
  // Shadow names count from 00 to 09, so 10 is the first one past the end.
  EXPECT_EQ(Target("target/pshadow10"), nullptr);
  // The assertion stops at the first byte that is not zero, so a dirty image gives one failure
  // instead of up to 6400.
  for (u32 i = 0; i < GLX_PSHADOW_SIZE * GLX_PSHADOW_SIZE; ++i) ASSERT_EQ(ShadowTarget(3)->m_pTiled[i], 0u);
  // clearz_mem, two 320 x 224 RGB565 images and ten 80 x 80 A8 images.
  EXPECT_EQ(glxTargetBytes(), 71680u + 2u * 143360u + 10u * 6400u);
  const tzVector4 count = glConstantGet(GLX_PSHADOW_NUM_NAME);
  EXPECT_EQ(count.x, 10.0f);
  EXPECT_EQ(count.y, 0.0f);
  EXPECT_EQ(count.z, 0.0f);
  EXPECT_EQ(count.w, 0.0f);
}

// ---- shadow cells ------------------------------------------------------------------------------

TEST_F(GlxTarget, ShadowGrabRefreshesOnlyTheMarkedCellsFromTheirPlaces) {
  // The frame is cut into cells of 160 x 148 pixels, four to a row, so cell 5 is column 1 of row
  // 1. Each cell is halved to 80 x 74 texels, and the 2 x 2 quad in its corner becomes exactly one
  // texel.
  Quad(0, 0, 640, 448, ZKColor{0, 0, 0, 0});
  Quad(0, 0, 160, 148, ZKColor{0, 0, 0, 100});      // cell 0
  Quad(160, 0, 320, 148, ZKColor{0, 0, 0, 150});    // cell 1, not marked
  Quad(160, 148, 320, 296, ZKColor{0, 0, 0, 200});  // cell 5
  Quad(160, 148, 162, 150, ZKColor{0, 0, 0, 50});   // cell 5's first texel
  for (u32 i = 0; i < GLX_NUM_PSHADOWS; ++i)
    std::memset(ShadowTarget(i)->m_pTiled, kUntouched, GLX_PSHADOW_SIZE * GLX_PSHADOW_SIZE);
  glConstantSet("target/pshadow_updated00", Vector4(1, 0, 0, 0));
  // Half a mark must not count as a mark: cell 1 has its own picture on screen, so grabbing it by
  // mistake would show up below.
  glConstantSet("target/pshadow_updated01", Vector4(0.5f, 0, 0, 0));
  glConstantSet("target/pshadow_updated05", Vector4(1, 0, 0, 0));
  glx_ShadowTextureGrab();
  ZKDrawDone();

  const PlatTexture* s0 = ShadowTarget(0);
  const PlatTexture* s5 = ShadowTarget(5);
  EXPECT_EQ(A8At(s0, 0, 0), 100);
  // The last texel a halved cell reaches: 160 / 2 - 1 = 79 across and 148 / 2 - 1 = 73 down.
  EXPECT_EQ(A8At(s0, 79, 73), 100);
  EXPECT_EQ(A8At(s5, 0, 0), 50) << "cell 5 starts at (160, 148)";
  EXPECT_EQ(A8At(s5, 1, 0), 200);
  EXPECT_EQ(A8At(s5, 0, 1), 200);
  EXPECT_EQ(A8At(s5, 79, 73), 200);
  // The cell fills only 74 of the image's 80 rows, so the last six must keep the fill byte.
  for (u32 y = 74; y < GLX_PSHADOW_SIZE; ++y) {
    EXPECT_EQ(A8At(s0, 3, y), kUntouched) << "row " << y;
    EXPECT_EQ(A8At(s5, 77, y), kUntouched) << "row " << y;
  }
  for (u32 i : {1u, 2u, 4u, 6u, 9u}) EXPECT_EQ(A8At(ShadowTarget(i), 40, 40), kUntouched) << "shadow " << i;

  // Then the whole frame buffer is cleared to the GL clear colour and the
  // farthest depth.
  EXPECT_EQ(ArgbAt(10, 10), 0x40000000u);
  // This pixel is outside all ten cells, so it shows that the clear covers the whole frame and not
  // just the grabbed parts.
  EXPECT_EQ(ArgbAt(600, 400), 0x40000000u);
  EXPECT_EQ(DepthAt(200, 200), 0xFFFFFFu);
}

// ---- depth of field ------------------------------------------------------------------------------

TEST_F(GlxTarget, DofGrabHalvesTheWholeFrameIntoItsTargetWithoutClearing) {
  Quad(0, 0, 320, 448, ZKColor{255, 0, 0, 255});
  Quad(320, 0, 640, 448, ZKColor{0, 0, 255, 255});
  // Two by two pixels at (100, 60) shrink to the single texel (50, 30), which pins down both the
  // scale and the origin.
  Quad(100, 60, 102, 62, ZKColor{0, 255, 0, 255});
  glx_DOFGrab();
  ZKDrawDone();
  const PlatTexture* dof = Target(DOFTextureName);
  EXPECT_EQ(Rgb565At(dof, 10, 10), Rgb565(255, 0, 0));
  // Texels 159 and 160 lie on either side of the colour change at pixel 320. Both must be pure, so
  // the halving may not mix in pixels from the neighbouring texel.
  EXPECT_EQ(Rgb565At(dof, 159, 223), Rgb565(255, 0, 0));
  EXPECT_EQ(Rgb565At(dof, 160, 0), Rgb565(0, 0, 255));
  EXPECT_EQ(Rgb565At(dof, 319, 223), Rgb565(0, 0, 255));
  EXPECT_EQ(Rgb565At(dof, 50, 30), Rgb565(0, 255, 0));
  EXPECT_EQ(ArgbAt(10, 10), 0xFFFF0000u) << "the frame buffer keeps its picture";
}

TEST_F(GlxTarget, DofUpdateStoresTheRangesProjectedDepthIn24BitUnits) {
  float projection[4][4];
  ZKMtxPerspective(projection, 60.0f, 640.0f / 448.0f, 1.0f, 100.0f);
  ZKSetProjection(projection, ZK_PERSPECTIVE);
  // The depth range 0 to 1 lets the projected depth map straight onto the 24-bit scale. Projection
  // and viewport are both loaded before the update.
  ZKSetViewport(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, 1);
  glx_DOFUpdate(10.0f);
  // Depth of a distance d between near n and far f: f (d - n) / (d (f - n)).
  const float expected = -(100.0f * 9.0f / (10.0f * 99.0f)) * 16777216.0f;
  const tzVector4 depth = glConstantGet(GLX_DOF_DEPTH_NAME);
  // The ratio is 900 / 990, about 0.909, which gives roughly -15252015; the stored value is
  // negative. The tolerance of 16 units leaves room for float rounding at that size.
  EXPECT_NEAR(depth.x, expected, 16.0f);
  EXPECT_EQ(depth.y, depth.x);
  EXPECT_EQ(depth.z, depth.x);
  EXPECT_EQ(depth.w, depth.x);
}

// ---- blit grab -------------------------------------------------------------------------------------

TEST_F(GlxTarget, BlitGrabBoxFiltersOnlyATwiceAsLargeSourceAndClearsIt) {
  struct Case {
    const char* what;
    u32 srcWidth, srcHeight;
    u16 texel0, texel1;   // texels (0, 0) and (1, 0)
  };
  // The mean of white and black is 127.5, and the filtered texel must come out as 128. A result of
  // 127 would lose its low bits and fail the exact comparison.
  const u16 white = Rgb565(255, 255, 255), black = Rgb565(0, 0, 0), grey = Rgb565(128, 128, 128);
  const Case cases[] = {
      {"640 x 448 into 320 x 224 is box-filtered", 640, 448, grey, grey},
      {"320 x 224 into 320 x 224 is copied texel for texel", 320, 224, white, black},
  };
  const u32 handle = glGetTexture(GrabTextureName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Black with white even columns at the left edge.
    Quad(0, 0, 640, 448, ZKColor{0, 0, 0, 255});
    // White columns one pixel wide alternate with black, so each 2 x 2 box holds half of each,
    // while a one-to-one copy keeps them apart. The picture is redrawn for each case because the
    // previous grab cleared it.
    for (int x = 0; x < 8; x += 2)
      Quad(static_cast<float>(x), 0, static_cast<float>(x + 1), 448, ZKColor{255, 255, 255, 255});
    ZKSetCopyClear(ZKColor{10, 20, 30, 255}, 0xFFFFFF);
    glGrabFrameBufferToTexture(handle, 320, 224, 0, 0, c.srcWidth, c.srcHeight);
    ZKDrawDone();
    const PlatTexture* grab = Target(GrabTextureName);
    EXPECT_EQ(Rgb565At(grab, 0, 0), c.texel0);
    EXPECT_EQ(Rgb565At(grab, 1, 0), c.texel1);
    // The grabbed rectangle now holds the copy clear colour; the rest is as drawn.
    EXPECT_EQ(ArgbAt(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(ArgbAt(static_cast<u16>(c.srcWidth - 1), static_cast<u16>(c.srcHeight - 1)), 0xFF0A141Eu);
    // Only the smaller source leaves part of the frame outside the grabbed rectangle to look at.
    if (c.srcWidth < ZK_EFB_WIDTH) {
      EXPECT_EQ(ArgbAt(static_cast<u16>(c.srcWidth + 10), 10), 0xFF000000u);
    }
  }
}

TEST_F(GlxTarget, BlitGrabRefusesWhatDoesNotFitAndChangesNothing) {
  struct Case {
    const char* what;
    u32 handle, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight;
  };
  const u32 grab = glGetTexture(GrabTextureName);
  // Each row breaks one rule: for example, 600 + 100 passes the right edge at 640, and 400 + 100
  // passes the bottom at 448.
  const Case cases[] = {
      {"no such texture", glGetTexture("target/nothing"), 320, 224, 0, 0, 640, 448},
      {"larger than the texture", grab, 640, 448, 0, 0, 640, 448},
      {"source past the right edge", grab, 100, 100, 600, 0, 100, 100},
      {"source past the bottom", grab, 100, 100, 0, 400, 100, 100},
      {"empty destination", grab, 0, 224, 0, 0, 640, 448},
  };
  Quad(0, 0, 640, 448, ZKColor{70, 80, 90, 255});
  ZKDrawDone();
  PlatTexture* target = Target(GrabTextureName);
  std::memset(target->m_pTiled, kUntouched, 320 * 224 * 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    glPlatGrabFrameBufferToTexture(c.handle, c.dstWidth, c.dstHeight, c.srcX, c.srcY, c.srcWidth, c.srcHeight);
    ZKDrawDone();
    EXPECT_EQ(target->m_pTiled[0], kUntouched);
    EXPECT_EQ(ArgbAt(5, 5), 0xFF46505Au) << "nothing was cleared";
  }
}

// ---- depth clear and brackets ----------------------------------------------------------------------

TEST_F(GlxTarget, ClearZBufferClearsDepthAloneAndPutsTheSwitchesBack) {
  Quad(0, 0, 640, 448, ZKColor{50, 60, 70, 80});
  ZKDrawDone();
  // Guards the test itself: if the quad had not written a nearer depth, the clear below would
  // prove nothing.
  ASSERT_LT(DepthAt(100, 100), 0xFFFFFFu);
  ZKSetCopyClear(ZKColor{1, 2, 3, 4}, 0xFFFFFF);
  // Depth writing and alpha update are off on purpose, so the clear has to work in spite of them
  // and then restore values that differ from those it needs.
  zkSetZMode(true, ZK_LESS, false);
  zkSetColourUpdate(true);
  zkSetAlphaUpdate(false);
  glx_ClearZBuffer();
  ZKDrawDone();
  EXPECT_EQ(DepthAt(100, 100), 0xFFFFFFu);
  EXPECT_EQ(ArgbAt(100, 100) & 0x00FFFFFFu, 0x00323C46u) << "colour untouched";
  // The setters return the previous setting, and that is the only way the state is read here. Each
  // is called once, since a second call would return the value just set.
  const zkZMode before = zkSetZMode(false, ZK_ALWAYS, false);
  EXPECT_TRUE(before.test);
  EXPECT_EQ(before.func, ZK_LESS);
  EXPECT_FALSE(before.write);
  EXPECT_TRUE(zkSetColourUpdate(true));
  EXPECT_FALSE(zkSetAlphaUpdate(true));
}

TEST_F(GlxTarget, GrabsThisPlatformLacksReturnAndLeaveTheFrameAlone) {
  Quad(0, 0, 640, 448, ZKColor{90, 90, 90, 255});
  // The second pass checks that a repeated call is as harmless to the picture as the first.
  for (int pass = 0; pass < 2; ++pass) {
    glx_ColourGrab();
    glx_OffsetGrab();
    glx_ShadowGrab();
    glx_UpdateWarble();
  }
  ZKDrawDone();
  EXPECT_EQ(ArgbAt(320, 224), 0xFF5A5A5Au);
}

}  // namespace
