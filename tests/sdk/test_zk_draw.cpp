// The graphics interface headless: context, clears and copies, projections,
// culling, blending and alpha compare, display lists, FIFO synchronisation.
#include <cmath>
#include <cstring>

#include "tests/sdk/zk_fixture.h"

namespace {

using zktest::ZkTest;

// ---- context ---------------------------------------------------------------------------

TEST_F(ZkTest, HeadlessContextComesUpWithoutADisplay) {
  // The fixture must have brought the context up already, as nothing in the body does so.
  EXPECT_EQ(ZKGetDisplayMode(), ZK_DISPLAY_HEADLESS);
  EXPECT_STREQ(ZKGetContextKind(), "EGL surfaceless");
  EXPECT_STRNE(ZKGetRenderer(), "none");
  // Display mode changes are refused once the context exists.
  ZKSetDisplayMode(ZK_DISPLAY_WINDOW);
  EXPECT_EQ(ZKGetDisplayMode(), ZK_DISPLAY_HEADLESS);
}

TEST_F(ZkTest, InitRefusesABadFifo) {
  // Aligned to 32 bytes, so its small size is the only ground for refusal. The second call has the
  // opposite problem: ample size, but a start 4 bytes off alignment, with the length cut by 32 to
  // make up for the shift.
  alignas(32) static unsigned char small[1024];
  EXPECT_FALSE(ZKInit(small, sizeof(small)));
  EXPECT_FALSE(ZKInit(static_cast<unsigned char*>(s_Fifo) + 4, zktest::kFifoSize - 32));
}

// ---- clears and display copies -------------------------------------------------------------

struct ClearCase {
  ZKColor colour;
  // Luminance runs from 16 for black to 235 for white, and 128 in both colour differences means no
  // colour, as in the first two cases.
  std::uint8_t y, cb, cr;   // the display-buffer encoding of the colour
};

TEST_F(ZkTest, ClearedFrameCopiedToDisplayBufferReadsBackTheClearColour) {
  const ClearCase cases[] = {
      {{0, 0, 0, 255}, 16, 128, 128},     {{255, 255, 255, 255}, 235, 128, 128},
      {{255, 0, 0, 64}, 82, 90, 240},     {{0, 255, 0, 0}, 144, 54, 34},
      {{0, 0, 255, 128}, 41, 240, 110},   {{58, 110, 165, 255}, 102, 160, 101},
  };
  // Two pixels share a word, so 640 x 448 pixels take 143360 words. The fill differs from each
  // expected word, so a pair the copy missed is noticed.
  std::vector<std::uint32_t> xfb(ZK_EFB_WIDTH * ZK_EFB_HEIGHT / 2, 0xAAAAAAAAu);
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << int(c.colour.r) << "," << int(c.colour.g) << ","
                                    << int(c.colour.b));
    Clear(c.colour);
    ZKCopyDisp(xfb.data(), false);
    ZKDrawDone();
    // After ZKDrawDone the copy may still be only on the GPU. The loop below reads the memory
    // directly, so the bytes must be asked for first.
    ZKResolveCopies(xfb.data(), static_cast<std::uint32_t>(xfb.size() * sizeof(xfb[0])));
    // The frame buffer holds the clear colour exactly, alpha included.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 447}, std::pair{320, 200}})
      EXPECT_EQ(Pixel(x, y), Argb(c.colour)) << x << "," << y;
    // Every pixel pair of the display buffer is the colour's luminance and
    // colour difference; read back it is the colour to within rounding.
    const std::uint32_t word = (std::uint32_t{c.y} << 24) | (std::uint32_t{c.cb} << 16) | (std::uint32_t{c.y} << 8) | c.cr;
    // From the top byte down a word is luminance, blue difference, luminance, red difference. Red
    // (82, 90, 240) gives 0x525A52F0. A single flag keeps a bad copy from reporting a failure for
    // each word.
    bool allPairs = true;
    for (std::uint32_t w : xfb) allPairs &= w == word;
    EXPECT_TRUE(allPairs);
    const VIColour back = VIReadDisplayPixel(xfb.data(), ZK_EFB_WIDTH, 101, 333);
    EXPECT_NEAR(back.r, c.colour.r, 1);
    EXPECT_NEAR(back.g, c.colour.g, 1);
    EXPECT_NEAR(back.b, c.colour.b, 1);
  }
  // Black and white survive the round trip exactly.
  Clear(ZKColor{255, 255, 255, 255});
  ZKCopyDisp(xfb.data(), false);
  ZKDrawDone();
  // No resolve is needed here, because reading a pixel through the video interface fetches the
  // copy itself.
  const VIColour white = VIReadDisplayPixel(xfb.data(), ZK_EFB_WIDTH, 7, 9);
  EXPECT_EQ(white.r, 255);
  EXPECT_EQ(white.g, 255);
  EXPECT_EQ(white.b, 255);
}

TEST_F(ZkTest, DisplayCopyScalesLinesAndClearsOnlyWhatTheWritesAllow) {
  // Depth starts at 0x123456 so that the later check for 0xFFFFFF can pass only if the copy
  // cleared it.
  Clear(ZKColor{10, 20, 30, 40}, 0x123456);
  Quad(0, 0, 640, 224, ZKColor{255, 255, 255, 255});   // top half white
  ZKSetCopyClear(ZKColor{1, 2, 3, 4}, 0xFFFFFF);
  std::vector<std::uint32_t> xfb(ZK_EFB_WIDTH * 510 / 2, 0);
  ZKSetDispCopyDst(ZK_EFB_WIDTH, 510);
  // The setter returns the number of lines the scale yields, which must agree with the destination
  // height the buffer was sized for.
  EXPECT_EQ(ZKSetDispCopyYScale(ZKGetYScaleFactor(448, 510)), 510u);
  // Switched off only after the white quad is drawn, since the quad itself needs colour writes.
  ZKSetColorUpdate(false);   // only alpha and depth are cleared
  ZKSetZMode(false, ZK_ALWAYS, true);
  ZKCopyDisp(xfb.data(), true);
  ZKDrawDone();
  // Line 254 of 510 comes from source line 223 (white), line 256 from 224.
  EXPECT_EQ(VIReadDisplayPixel(xfb.data(), ZK_EFB_WIDTH, 0, 254).g, 255);
  // Source line = line x 448 / 510: 254 gives 223.1, the last white line, and 256 gives 224.9,
  // already the background. Green 20 may be off by one after the trip through luminance and colour
  // difference.
  EXPECT_NEAR(VIReadDisplayPixel(xfb.data(), ZK_EFB_WIDTH, 0, 256).g, 20, 1);
  // The colour survives and only alpha becomes the clear value 4, over white here and over (10,
  // 20, 30) in the next check.
  EXPECT_EQ(Pixel(5, 5), 0x04FFFFFFu);
  EXPECT_EQ(Pixel(5, 300), 0x040A141Eu);
  std::uint32_t z = 0;
  ZKPeekZ(5, 300, &z);
  EXPECT_EQ(z, 0xFFFFFFu);
}

// ---- projection and rasterisation -------------------------------------------------------------

// The engine's row-major matrices (points as rows, translation in row 4) become
// 3 x 4 position matrices by transposition.
void LoadEngineMatrix(const float m[4][4], std::uint32_t id) {
  // The input's fourth column is dropped, as a 3 x 4 matrix has no room for it. The translation
  // moves from m[3][c] to out[c][3]: the -10 at view[3][2] in the next test ends up at out[2][3].
  float out[3][4];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = m[c][r];
  ZKLoadPosMtxImm(out, id);
}

TEST_F(ZkTest, PerspectivePointLandsOnItsPixel) {
  float projection[4][4];
  ZKMtxPerspective(projection, 90.0f, 640.0f / 448.0f, 1.0f, 100.0f);
  ASSERT_EQ(projection[3][2], -1.0f);   // how the engine tells a perspective
  ZKSetProjection(projection, projection[3][2] == -1.0f ? ZK_PERSPECTIVE : ZK_ORTHOGRAPHIC);
  // A view that moves the world 10 units away from the camera.
  const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -10, 1}};
  LoadEngineMatrix(view, ZK_PNMTX0);
  Clear(ZKColor{0, 0, 0, 0});
  ZKBegin(ZK_POINTS, ZK_VTXFMT0, 1);
  ZKPosition3f32(2.0f, 1.0f, 0.0f), ZKColor4u8(255, 0, 0, 255);
  ZKEnd();
  ZKDrawDone();
  // x: 320 + 320 x (2 / 1.4286) / 10 = 364.8; y: 224 - 224 x 1 / 10 = 201.6.
  EXPECT_EQ(Pixel(364, 201), 0xFFFF0000u);
  EXPECT_EQ(Pixel(365, 201), 0u);
  EXPECT_EQ(Pixel(364, 202), 0u);
  // The same point goes through the CPU projection, which must agree with the pixel that was
  // drawn. The matrix passed to it is the view above, already transposed.
  float p[7], vp[6], sx, sy, sz;
  ZKGetProjectionv(p);
  ZKGetViewportv(vp);
  const float mtx[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}};
  ZKProject(2.0f, 1.0f, 0.0f, mtx, p, vp, &sx, &sy, &sz);
  EXPECT_NEAR(sx, 364.8f, 1e-3f);
  EXPECT_NEAR(sy, 201.6f, 1e-3f);
  // A point between the near and far planes must get a depth strictly inside 0 to 1.
  EXPECT_GT(sz, 0.0f);
  EXPECT_LT(sz, 1.0f);
}

TEST_F(ZkTest, OrthographicScreenSpaceHasYDownwards) {
  Clear(ZKColor{0, 0, 0, 0});
  ZKBegin(ZK_POINTS, ZK_VTXFMT0, 2);
  // Uses the projection the fixture set up, where one unit is one pixel. The half offsets put each
  // point on a pixel centre, so (100.5, 50.5) fills pixel (100, 50) without depending on rounding.
  ZKPosition3f32(100.5f, 50.5f, -0.5f), ZKColor4u8(0, 255, 0, 255);
  ZKPosition3f32(600.5f, 400.5f, -0.5f), ZKColor4u8(0, 0, 255, 255);
  ZKEnd();
  ZKDrawDone();
  EXPECT_EQ(Pixel(100, 50), 0xFF00FF00u);
  EXPECT_EQ(Pixel(600, 400), 0xFF0000FFu);
}

TEST_F(ZkTest, CullingTellsWindingAsTheCameraSeesIt) {
  struct Case {
    ZKCullMode mode;
    bool counterClockwiseDrawn, clockwiseDrawn;
  };
  // The table takes clockwise triangles as the front: culling the front leaves the
  // counter-clockwise one, and culling the back leaves the clockwise one.
  const Case cases[] = {{ZK_CULL_NONE, true, true},
                        {ZK_CULL_FRONT, true, false},
                        {ZK_CULL_BACK, false, true},
                        {ZK_CULL_ALL, false, false}};
  // In screen space y runs down, so a triangle listed counter-clockwise on the
  // screen (y up as the camera sees it) runs clockwise in these coordinates.
  auto triangle = [](bool counterClockwise, float x) {
    ZKBegin(ZK_TRIANGLES, ZK_VTXFMT0, 3);
    ZKPosition3f32(x, 100, -0.5f), ZKColor4u8(255, 255, 255, 255);
    // Both branches use the same three corners and swap only the last two. Left, bottom, right
    // turns counter-clockwise on the screen; left, right, bottom turns clockwise.
    if (counterClockwise) {
      ZKPosition3f32(x + 50, 200, -0.5f), ZKColor4u8(255, 255, 255, 255);
      ZKPosition3f32(x + 100, 100, -0.5f), ZKColor4u8(255, 255, 255, 255);
    } else {
      ZKPosition3f32(x + 100, 100, -0.5f), ZKColor4u8(255, 255, 255, 255);
      ZKPosition3f32(x + 50, 200, -0.5f), ZKColor4u8(255, 255, 255, 255);
    }
    ZKEnd();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Clear(ZKColor{0, 0, 0, 0});
    ZKSetCullMode(c.mode);
    triangle(/*counterClockwise=*/false, 0);
    triangle(/*counterClockwise=*/true, 200);
    ZKDrawDone();
    // At y = 120 each triangle spans from 10 to 90 pixels right of its x, so both probes lie well
    // inside. The clear left alpha at zero too, so a nonzero pixel means the triangle was drawn.
    EXPECT_EQ(Pixel(250, 120) != 0, c.counterClockwiseDrawn);
    EXPECT_EQ(Pixel(50, 120) != 0, c.clockwiseDrawn);
  }
}

TEST_F(ZkTest, DepthTestKeepsTheNearerSurface) {
  Clear(ZKColor{0, 0, 0, 0}, 0xFFFFFF);
  // Smaller depth is nearer. The quads at z -0.25, -0.75 and -0.1 have depths 0.25, 0.75 and 0.1:
  // the second fails against the first, and the third passes where it overlaps.
  ZKSetZMode(true, ZK_LEQUAL, true);
  Quad(0, 0, 100, 100, ZKColor{255, 0, 0, 255}, -0.25f);
  Quad(0, 0, 100, 100, ZKColor{0, 255, 0, 255}, -0.75f);   // farther: hidden
  Quad(50, 0, 100, 100, ZKColor{0, 0, 255, 255}, -0.1f);   // nearer: shown
  ZKDrawDone();
  EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(60, 10), 0xFF0000FFu);
  std::uint32_t z = 0;
  ZKPeekZ(10, 10, &z);
  // Depth has 24 bits, so 0.25 x 0xFFFFFF is about 4194304. The hidden quad must not have replaced
  // it with its own 0.75.
  EXPECT_NEAR(double(z), 0.25 * 0xFFFFFF, 2.0);   // eye depth 0.25 of the range 0..1
}

// ---- blending and alpha compare -------------------------------------------------------------------

TEST_F(ZkTest, BlendModesAndAlphaCompare) {
  struct Case {
    const char* name;
    ZKBlendMode mode;
    ZKBlendFactor src, dst;
    ZKCompare compare;
    std::uint8_t reference;
    ZKColor destination, source;
    std::uint32_t expected;   // 0xRRGGBB, alpha not compared
  };
  // Worked values: "alpha" weights red by 128 / 255 to 0x80 and leaves blue at 0x7F; "additive"
  // clamps 50 + 250 to 0xFF; "modulate" gives 128 x 128 / 255 = 64 in green; "subtract" takes
  // source from destination and ignores the factors, so 200 - 50 = 0x96 and 200 - 250 clamps to 0.
  // The alpha test is strict: 128 is not greater than 128, so the destination stays.
  const Case cases[] = {
      {"none", ZK_BM_NONE, ZK_BL_ONE, ZK_BL_ZERO, ZK_ALWAYS, 0, {0, 0, 255, 255}, {255, 0, 0, 128}, 0xFF0000},
      {"alpha", ZK_BM_BLEND, ZK_BL_SRCALPHA, ZK_BL_INVSRCALPHA, ZK_ALWAYS, 0, {0, 0, 255, 255}, {255, 0, 0, 128},
       0x80007F},
      {"additive", ZK_BM_BLEND, ZK_BL_ONE, ZK_BL_ONE, ZK_ALWAYS, 0, {100, 50, 200, 255}, {100, 250, 100, 255},
       0xC8FFFF},
      {"modulate", ZK_BM_BLEND, ZK_BL_DSTCLR, ZK_BL_ZERO, ZK_ALWAYS, 0, {255, 128, 0, 255}, {128, 128, 255, 255},
       0x804000},
      {"subtract", ZK_BM_SUBTRACT, ZK_BL_DSTCLR, ZK_BL_ZERO, ZK_ALWAYS, 0, {200, 200, 200, 255}, {50, 100, 250, 255},
       0x966400},
      {"alpha test fails", ZK_BM_NONE, ZK_BL_ONE, ZK_BL_ZERO, ZK_GREATER, 128, {1, 2, 3, 255}, {255, 255, 255, 128},
       0x010203},
      {"alpha test passes", ZK_BM_NONE, ZK_BL_ONE, ZK_BL_ZERO, ZK_GREATER, 127, {1, 2, 3, 255}, {255, 255, 255, 128},
       0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(c.destination);
    ZKSetBlendMode(c.mode, c.src, c.dst, ZK_LO_COPY);
    // The second comparison passes whatever the alpha is, and the two are joined with AND, so the
    // first one alone decides.
    ZKSetAlphaCompare(c.compare, c.reference, ZK_AOP_AND, ZK_ALWAYS, 0);
    Quad(0, 0, 64, 64, c.source);
    ZKDrawDone();
    const std::uint32_t rgb = Pixel(32, 32) & 0xFFFFFFu;
    // Compared channel by channel, because a difference of one in a whole packed word would look
    // large in the upper channels. One step of rounding is allowed.
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(double((rgb >> shift) & 0xFF), double((c.expected >> shift) & 0xFF), 1.0) << "shift " << shift;
  }
}

// ---- colour combiner and fog ---------------------------------------------------------------

TEST_F(ZkTest, CombinerStagesComputeTheirFormula) {
  struct Case {
    const char* name;
    ZKTevColorArg a, b, c, d;
    // For add and subtract a stage computes d plus or minus the mix of a and b by c, then adds the
    // bias, scales and clamps. "lerp" mixes C1 and C2 half and half to 100, and adding C0 gives
    // (140, 180, 220). "bias and scale" gives (200 - 127.5) x 2 = 145 in red, while 100 falls
    // below zero. The compare operations add c to d if a and b pass, and otherwise give d alone.
    ZKTevOp op;
    ZKTevBias bias;
    ZKTevScale scale;
    std::uint32_t expected;   // 0xRRGGBB
  };
  // Registers: C0 (40, 80, 120), C1 (200, 100, 0), C2 (0, 100, 200); konst 1/2;
  // rasterised (255, 255, 255).
  const Case cases[] = {
      {"lerp", ZK_CC_C1, ZK_CC_C2, ZK_CC_KONST, ZK_CC_C0, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, 0x8CB4DC},
      {"subtract half", ZK_CC_ZERO, ZK_CC_C1, ZK_CC_KONST, ZK_CC_RASC, ZK_TEV_SUB, ZK_TB_ZERO, ZK_CS_SCALE_1, 0x9BCDFF},
      {"bias and scale", ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_C1, ZK_TEV_ADD, ZK_TB_SUBHALF, ZK_CS_SCALE_2, 0x910000},
      {"compare red greater", ZK_CC_C1, ZK_CC_C2, ZK_CC_C0, ZK_CC_ZERO, ZK_TEV_COMP_R8_GT, ZK_TB_ZERO, ZK_CS_SCALE_1,
       0x285078},
      {"compare red equal", ZK_CC_C1, ZK_CC_C2, ZK_CC_C0, ZK_CC_ZERO, ZK_TEV_COMP_R8_EQ, ZK_TB_ZERO, ZK_CS_SCALE_1,
       0x000000},
      {"compare per channel", ZK_CC_C1, ZK_CC_C2, ZK_CC_ONE, ZK_CC_ZERO, ZK_TEV_COMP_RGB8_GT, ZK_TB_ZERO,
       ZK_CS_SCALE_1, 0xFF0000},
  };
  // Loaded once for all cases. This works because each case writes its result to ZK_TEVPREV, which
  // leaves registers 0 to 2 intact.
  ZKSetTevColor(ZK_TEVREG0, ZKColor{40, 80, 120, 255});
  ZKSetTevColor(ZK_TEVREG1, ZKColor{200, 100, 0, 255});
  ZKSetTevColor(ZK_TEVREG2, ZKColor{0, 100, 200, 255});
  // Selects 4/8, the one half that the cases reading ZK_CC_KONST count on.
  ZKSetTevKColorSel(ZK_TEVSTAGE0, ZK_TEV_KCSEL_4_8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(ZKColor{0, 0, 0, 255});
    ZKSetTevColorIn(ZK_TEVSTAGE0, c.a, c.b, c.c, c.d);
    ZKSetTevColorOp(ZK_TEVSTAGE0, c.op, c.bias, c.scale, true, ZK_TEVPREV);
    Quad(0, 0, 16, 16, ZKColor{255, 255, 255, 255});
    ZKDrawDone();
    const std::uint32_t rgb = Pixel(8, 8) & 0xFFFFFFu;
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(double((rgb >> shift) & 0xFF), double((c.expected >> shift) & 0xFF), 1.0) << "shift " << shift;
  }
}

TEST_F(ZkTest, TwoStagesModulateAndFogMixesByEyeDistance) {
  // Stage 0 passes the vertex colour, stage 1 multiplies it by register 1.
  ZKSetNumTevStages(2);
  ZKSetTevOrder(ZK_TEVSTAGE1, ZK_TEXCOORD_NULL, ZK_TEXMAP_NULL, ZK_COLOR_NULL);
  // With a and d zero the stage reduces to b x c, the previous colour times register 1. Alpha is
  // handed on unchanged through its d input.
  ZKSetTevColorIn(ZK_TEVSTAGE1, ZK_CC_ZERO, ZK_CC_CPREV, ZK_CC_C1, ZK_CC_ZERO);
  ZKSetTevAlphaIn(ZK_TEVSTAGE1, ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_APREV);
  ZKSetTevColorOp(ZK_TEVSTAGE1, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  ZKSetTevAlphaOp(ZK_TEVSTAGE1, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  ZKSetTevColor(ZK_TEVREG1, ZKColor{128, 255, 0, 255});
  Clear(ZKColor{0, 0, 0, 255});
  // Drawn before fog is switched on, so it shows the product alone: red 200 x 128 / 255 = 100.4,
  // green 200 and blue 0.
  Quad(0, 0, 16, 16, ZKColor{200, 200, 200, 255});
  // Linear fog from 0 to 1 at eye distance 0.5: half way to the fog colour.
  ZKSetFog(ZK_FOG_PERSP_LIN, 0.0f, 1.0f, 0.25f, 130.0f, ZKColor{0, 0, 255, 255});
  Quad(16, 0, 32, 16, ZKColor{200, 200, 200, 255});
  ZKDrawDone();
  EXPECT_NEAR(double((Pixel(8, 8) >> 16) & 0xFF), 100.4, 1.0);
  EXPECT_NEAR(double((Pixel(8, 8) >> 8) & 0xFF), 200, 1.0);
  // Half fog halves the red from 100.4 to 50.2 and brings in half of the fog's blue, 127.5.
  EXPECT_NEAR(double((Pixel(24, 8) >> 16) & 0xFF), 50.2, 1.0);
  EXPECT_NEAR(double(Pixel(24, 8) & 0xFF), 127.5, 1.0);
}

// ---- lighting --------------------------------------------------------------------------------------

TEST_F(ZkTest, DirectionalDiffuseLightScalesTheMaterial) {
  Clear(ZKColor{0, 0, 0, 0});
  ZKSetVtxDesc(ZK_VA_NRM, ZK_DIRECT);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_NRM, ZK_NRM_XYZ, ZK_F32, 0);
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  ZKLoadNrmMtxImm(identity, ZK_PNMTX0);
  ZKLightObj light{};
  ZKInitLightColor(&light, ZKColor{255, 255, 255, 255});
  // Far along +z and 60 degrees off the normal in x: cosine one half.
  ZKInitLightPos(&light, 1048576.0f * std::sqrt(3.0f), 0.0f, 1048576.0f);
  ZKInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
  ZKLoadLightObjImm(&light, ZK_LIGHT0);
  // Ambient and material both come from registers, so the black vertex colours sent below must
  // have no effect on the result.
  ZKSetChanCtrl(ZK_COLOR0, true, ZK_SRC_REG, ZK_SRC_REG, ZK_LIGHT0, ZK_DF_CLAMP, ZK_AF_NONE);
  ZKSetChanAmbColor(ZK_COLOR0, ZKColor{20, 20, 20, 255});
  ZKSetChanMatColor(ZK_COLOR0, ZKColor{200, 100, 255, 255});
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  for (auto [x, y] : {std::pair{0.f, 0.f}, std::pair{64.f, 0.f}, std::pair{64.f, 64.f}, std::pair{0.f, 64.f}})
    ZKPosition3f32(x, y, -0.5f), ZKNormal3f32(0, 0, 1), ZKColor4u8(0, 0, 0, 255);
  ZKEnd();
  ZKDrawDone();
  // material x (ambient + 0.5): 200 x 0.578 = 115.7, 100 x 0.578, 255 x 0.578.
  const std::uint32_t rgb = Pixel(32, 32);
  // The factor 0.578 is the ambient 20 / 255 = 0.078 plus the diffuse 0.5.
  EXPECT_NEAR(double((rgb >> 16) & 0xFF), 115.7, 1.5);
  EXPECT_NEAR(double((rgb >> 8) & 0xFF), 57.8, 1.5);
  EXPECT_NEAR(double(rgb & 0xFF), 147.5, 1.5);
}

// ---- display lists ------------------------------------------------------------------------------------

TEST_F(ZkTest, RecordedDisplayListReplays) {
  alignas(32) static std::uint8_t list[1024];
  // Until ZKEndDisplayList, calls go into the list instead of being carried out, which the black
  // pixel below confirms.
  ZKBeginDisplayList(list, sizeof(list));
  ZKSetBlendMode(ZK_BM_BLEND, ZK_BL_ONE, ZK_BL_ONE, ZK_LO_COPY);   // state recorded too
  Quad(10, 10, 20, 20, ZKColor{0, 100, 0, 255});
  const std::uint32_t size = ZKEndDisplayList();
  ASSERT_GT(size, 0u);
  // The length is a multiple of 32, and it is the value that ZKCallDisplayList is given.
  EXPECT_EQ(size % 32, 0u);
  // Blending is turned off outside the list, so the doubled green can only come from the blend
  // state recorded inside it.
  ZKSetBlendMode(ZK_BM_NONE, ZK_BL_ONE, ZK_BL_ZERO, ZK_LO_COPY);
  Clear(ZKColor{0, 0, 0, 255});
  ZKDrawDone();
  EXPECT_EQ(Pixel(15, 15), 0xFF000000u);   // recording drew nothing
  ZKCallDisplayList(list, size);
  ZKCallDisplayList(list, size);   // additive: twice the green
  ZKDrawDone();
  // 100 + 100 = 200 = 0xC8 in green; alpha 255 + 255 clamps to 0xFF.
  EXPECT_EQ(Pixel(15, 15), 0xFF00C800u);
  EXPECT_EQ(Pixel(25, 15), 0xFF000000u);
}

TEST_F(ZkTest, IndexedDisplayListInEitherByteOrder) {
  // The engine's own lists: a triangle-list command, a 16-bit count and one
  // 16-bit index per attribute per vertex, into position and colour arrays.
  static const float positions[4][3] = {{100, 100, -0.5f}, {200, 100, -0.5f}, {200, 200, -0.5f}, {100, 200, -0.5f}};
  static const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
  for (ZKByteOrder order : {ZK_ORDER_NATIVE, ZK_ORDER_BIG}) {
    SCOPED_TRACE(int(order));
    static float bigPositions[4][3];
    for (int v = 0; v < 4; ++v)
      for (int k = 0; k < 3; ++k) {
        // The bits are moved with memcpy as an integer, so a byte-swapped value is never handled
        // as a float. The colours need no swapping because they are single bytes.
        std::uint32_t bits;
        std::memcpy(&bits, &positions[v][k], 4);
        if (order == ZK_ORDER_BIG) bits = __builtin_bswap32(bits);
        std::memcpy(&bigPositions[v][k], &bits, 4);
      }
    ZKClearVtxDesc();
    ZKSetVtxDesc(ZK_VA_POS, ZK_INDEX16);
    ZKSetVtxDesc(ZK_VA_CLR0, ZK_INDEX16);
    ZKSetVtxByteOrder(ZK_VTXFMT0, order);
    // The last argument is the distance between entries in bytes: three floats, then four colour
    // bytes.
    ZKSetArray(ZK_VA_POS, bigPositions, 12);
    ZKSetArray(ZK_VA_CLR0, colours, 4);
    alignas(32) std::uint8_t list[64] = {};
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    list[0] = static_cast<std::uint8_t>(ZK_TRIANGLES) | ZK_VTXFMT0;
    auto put16 = [&](std::size_t at, std::uint16_t v) {
      if (order == ZK_ORDER_BIG) v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
      std::memcpy(list + at, &v, 2);
    };
    // The count sits at byte 1, right behind the command, and so is unaligned, which is why put16
    // copies bytes. Vertex i has its position index at 3 + 4i and its colour index at 5 + 4i, so
    // six vertices end at byte 27, and the zeros after them must draw nothing.
    put16(1, 6);
    for (int i = 0; i < 6; ++i) put16(3 + 4 * i, indices[i]), put16(5 + 4 * i, indices[i]);
    Clear(ZKColor{0, 0, 0, 255});
    ZKCallDisplayList(list, sizeof(list));
    ZKDrawDone();
    // This pixel lies on the diagonal shared by the two triangles, so it also shows that there is
    // no gap between them.
    EXPECT_EQ(Pixel(150, 150), 0xFFFF0000u);
    EXPECT_EQ(Pixel(250, 150), 0xFF000000u);
  }
  // The byte order stays with the vertex format, so it is put back before other draws use that
  // format.
  ZKSetVtxByteOrder(ZK_VTXFMT0, ZK_ORDER_NATIVE);
}

TEST_F(ZkTest, DisplayListOverflowIsRefused) {
  alignas(32) static std::uint8_t list[32];
  ZKBeginDisplayList(list, sizeof(list));
  // Four positions of three floats already take 48 bytes, more than the 32 available. The overflow
  // is reported by a length of zero at the end.
  Quad(0, 0, 10, 10, ZKColor{1, 1, 1, 1});
  EXPECT_EQ(ZKEndDisplayList(), 0u);
}

// ---- FIFO synchronisation -----------------------------------------------------------------------------

std::uint16_t g_LastSyncToken = 0;
// The callbacks below capture nothing, so they report through variables at file level.
int g_DrawDoneCalls = 0;

TEST_F(ZkTest, TokensMarkersAndTheBreakpoint) {
  ZKDrawSyncCallback oldSync = ZKSetDrawSyncCallback([](std::uint16_t token) { g_LastSyncToken = token; });
  ZKDrawDoneCallback oldDone = ZKSetDrawDoneCallback([] { ++g_DrawDoneCalls; });
  ZKSetDrawSync(0xB00B);
  EXPECT_EQ(ZKReadDrawSync(), 0xB00B);
  EXPECT_EQ(g_LastSyncToken, 0xB00B);

  // Held at the breakpoint: the token after it is not reached until released.
  ZKSetDrawSync(0xBEEF);
  ZKFlush();
  // The breakpoint is set right behind 0xBEEF. Commands before it still run, but 0x1234, queued
  // after it, has to wait, so the read pointer stays behind the write pointer.
  ZKEnableBreakPt(ZKGetFifoWritePtr());
  ZKSetDrawSync(0x1234);
  ZKFlush();
  EXPECT_EQ(ZKReadDrawSync(), 0xBEEF);
  EXPECT_NE(ZKGetFifoReadPtr(), ZKGetFifoWritePtr());
  ZKEnableBreakPt(ZKGetFifoWritePtr());   // moved on: runs to the new point
  EXPECT_EQ(ZKReadDrawSync(), 0x1234);
  ZKSetDrawSync(0x5678);
  // 0x5678 was queued behind the moved breakpoint, so it is reached only once the breakpoint is
  // disabled.
  ZKDisableBreakPt();
  EXPECT_EQ(ZKReadDrawSync(), 0x5678);

  // A wait on a marker behind the breakpoint releases it instead of hanging.
  const int before = g_DrawDoneCalls;
  ZKEnableBreakPt(ZKGetFifoWritePtr());
  ZKDrawDone();
  // Exactly one more call: the marker was reached once, and the equal pointers show that nothing
  // is left waiting.
  EXPECT_EQ(g_DrawDoneCalls, before + 1);
  EXPECT_EQ(ZKGetFifoReadPtr(), ZKGetFifoWritePtr());
  // The previous callbacks go back in, so later tests do not write to these variables.
  ZKSetDrawSyncCallback(oldSync);
  ZKSetDrawDoneCallback(oldDone);
}

TEST_F(ZkTest, FifoWrapsAroundManyTimes) {
  // Far more commands than the FIFO holds: the processor makes room as needed.
  Clear(ZKColor{0, 0, 0, 255});
  ZKSetBlendMode(ZK_BM_BLEND, ZK_BL_ONE, ZK_BL_ONE, ZK_LO_COPY);
  // Every 200th quad adds 1 to blue and the others add nothing, so 6000 quads make 30. That is far
  // below 255, so a lost or repeated bright quad would change the sum instead of vanishing in the
  // clamp.
  for (int i = 0; i < 6000; ++i) Quad(0, 0, 8, 8, ZKColor{0, 0, (i % 200) == 0 ? std::uint8_t(1) : std::uint8_t(0), 0});
  ZKDrawDone();
  EXPECT_EQ(Pixel(4, 4) & 0xFFu, 30u);
}

TEST_F(ZkTest, DirectDrawWithTheWrongAmountIsDropped) {
  Clear(ZKColor{0, 0, 0, 255});
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  ZKPosition3f32(0, 0, -0.5f), ZKColor4u8(255, 255, 255, 255);
  ZKEnd();   // three vertices short
  Quad(20, 20, 30, 30, ZKColor{9, 9, 9, 255});   // and the stream goes on
  ZKDrawDone();
  // The short quad would have covered this pixel. The next quad arriving intact shows that
  // dropping it did not shift the commands that follow.
  EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(Pixel(25, 25), 0xFF090909u);
}

TEST_F(ZkTest, MetricsCountVerticesAndTriangles) {
  // The counters are chosen before the quads are drawn. Each quad counts as four vertices and two
  // triangles.
  ZKSetGPMetric(ZK_PERF_VERTICES, ZK_PERF_TRIANGLES);
  Quad(0, 0, 1, 1, ZKColor{0, 0, 0, 0});
  Quad(0, 0, 1, 1, ZKColor{0, 0, 0, 0});
  std::uint32_t vertices = 0, triangles = 0;
  ZKReadGPMetric(&vertices, &triangles);
  EXPECT_EQ(vertices, 8u);
  EXPECT_EQ(triangles, 4u);
}

}  // namespace
