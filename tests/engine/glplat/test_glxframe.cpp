// The frame send end to end: packets attached to views, drawn by the send,
// copied and shown by the swap and read back from the screenshot files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxdemo.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/glplat/glxtev.h"
#include "sdk/hostio/hostio.h"
#include "tests/engine/glplat/frame_scene.h"
#include "tests/support/headless_frame.h"
#include "tests/support/scratch_folder.h"

namespace {

using glplattest::Rgb;

// Only green and blue are masked, so the top byte of the input must be zero or red comes out above
// 255. For example, 0x406080 gives red 0x40, green 0x60 and blue 0x80.
Rgb RgbOf(u32 rgb) { return Rgb{static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)}; }

// A test's tolerance for colours that went through filtering and the combiner.
constexpr int kFilteredTolerance = 3;

::testing::AssertionResult Near(const Rgb& got, const Rgb& want) {
  // Hands back the helper's AssertionResult instead of a plain bool, so that EXPECT_TRUE can print
  // whatever explanation comes with a mismatch.
  return glplattest::NearRgb(got, want, kFilteredTolerance);
}

// The quad's pixels: the 2-D space is 640 x 480, the frame buffer 640 x 448.
constexpr float kYScale = 448.0f / 480.0f;
// Truncates to a whole row: y 240 becomes 240 x 448 / 480 = 224, the middle of the frame buffer.
// Columns need no such step, because both spaces are 640 wide.
int PixelY(float y) { return static_cast<int>(y * kYScale); }

using FrameSendTest = glplattest::HeadlessFrameTest;

// ---- the demonstration path ------------------------------------------------------------------

TEST_F(FrameSendTest, DemoQuadWithTexConfig01IsDrawnWhereItWasPut) {
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  EXPECT_EQ(m_Host.Read("shot000.tga").size(), GLX_SCREENSHOT_BYTES);
  // Both edges are scaled to frame buffer rows separately. Scaling the height alone and adding it
  // to an unscaled top would put the lower probes on the wrong row.
  const int top = PixelY(GLX_DEMO_QUAD_Y), bottom = PixelY(GLX_DEMO_QUAD_Y + GLX_DEMO_QUAD_H);
  const int left = static_cast<int>(GLX_DEMO_QUAD_X), right = static_cast<int>(GLX_DEMO_QUAD_X + GLX_DEMO_QUAD_W);
  const int middle = (top + bottom) / 2;
  struct Case {
    const char* where;
    int x, y;
    Rgb colour;
  };
  // The probes inside stay well clear of the edges and of the seam between the two halves, where
  // filtering mixes colours. The ones outside are only 3 pixels away and must be black, so a quad
  // that is shifted or too large fails as surely as a missing one.
  const Case cases[] = {
      {"left half", left + 40, middle, RgbOf(GLX_DEMO_LEFT_COLOUR)},
      {"right half", right - 40, middle, RgbOf(GLX_DEMO_RIGHT_COLOUR)},
      // Beyond the outermost texel's reach: the texture repeats, so its edges blend with the far side.
      {"inside the top left", left + 30, top + 20, RgbOf(GLX_DEMO_LEFT_COLOUR)},
      {"left of the quad", left - 3, middle, Rgb{0, 0, 0}},
      {"above the quad", left + 40, top - 3, Rgb{0, 0, 0}},
      {"below the quad", right - 40, bottom + 3, Rgb{0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(ShotPixel(0, c.x, c.y), c.colour)) << c.where;
}

// Draws the same frame twice and changes only the copy path in between, so any differing byte
// comes from the copy and not from the scene. The first frame uses the path already in force, the
// second the exact one.
TEST_F(FrameSendTest, ScreenshotIsByteIdenticalToTheExactCopyPaths) {
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  ZKSetCopyPath(ZK_COPY_EXACT);
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  // The path is put back before the files are compared, so a failed comparison below cannot skip
  // the reset.
  ZKSetCopyPath(ZK_COPY_GPU);
  const std::string gpu = ReadShot(0), exact = ReadShot(1);
  // Two empty strings would compare equal, so this keeps the next check from passing without any
  // picture.
  ASSERT_FALSE(gpu.empty());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files in full on a
  // mismatch.
  EXPECT_TRUE(gpu == exact) << "the two screenshots differ";
}

TEST_F(FrameSendTest, EmptyFramesWithoutScreenshotsReadNothingBack) {
  // The counter is compared with its value at the start rather than with zero, so read-backs made
  // before this point do not matter.
  const u32 before = ZKGetReadBackCount();
  for (int frame = 0; frame < 3; ++frame) {
    glBeginFrame();
    glEndFrame();
    glSendFrame();
  }
  EXPECT_EQ(ZKGetReadBackCount(), before);
  // A screenshot is a read-back of the frame buffer.
  glBeginFrame();
  glEndFrame();
  SendFrameWithShot();
  // The counterpart to the check above: a counter that never moved would satisfy the first half of
  // the test on its own.
  EXPECT_GT(ZKGetReadBackCount(), before);
}

// After glxSwapSetBlack the display stays black through two swaps and is switched on by the third.
// The state is checked after each frame, so both a late and an early unblanking are caught.
TEST_F(FrameSendTest, PictureIsShownOnlyFromTheThirdSwapAfterBlanking) {
  glxSwapSetBlack();
  const bool black[] = {true, true, false};
  for (int swap = 0; swap < 3; ++swap) {
    ASSERT_TRUE(glxDemoFrame(/*screenshot=*/false));
    EXPECT_EQ(VIIsBlack(), black[swap]) << "swap " << swap + 1;
  }
  // What is shown is the frame drawn before: the quad.
  const int y = PixelY(GLX_DEMO_QUAD_Y + GLX_DEMO_QUAD_H / 2);
  // Reads the buffer the display is showing, not a screenshot, so this covers the copy to the
  // display buffer as well as the drawing. Column 200 lies in the quad's left half.
  const VIColour c = VIReadDisplayPixel(VIGetCurrentFrameBuffer(), glx_rmode.fbWidth, 200, y);
  EXPECT_TRUE(Near(Rgb{c.r, c.g, c.b}, RgbOf(GLX_DEMO_LEFT_COLOUR))) << "display buffers carry colour at 4:2:2";
}

TEST_F(FrameSendTest, AbortedFrameDrawsAndSwapsNothingButMovesFrameMemoryOn) {
  const u32 retraces = VIGetRetraceCount();
  // Taken before glDiscardFrame, so finding the same value at the end means the one frame sent has
  // used up the discard and the next frame is drawn normally.
  const s32 discard = gl_nDiscard;
  glDiscardFrame(1);
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  // No retrace has passed, which shows that the discarded frame never reached the swap and did not
  // wait for the display.
  EXPECT_EQ(VIGetRetraceCount(), retraces);
  EXPECT_FALSE(HostIOExists("shot000.tga"));
  EXPECT_TRUE(glx_ScreenShot) << "the request waits for a sent frame";
  // The request outlives a discarded frame, so it is cleared by hand here. Left set, it would make
  // the next frame that is really sent write a screenshot nobody asked for.
  glx_ScreenShot = false;
  EXPECT_EQ(gl_nDiscard, discard);
}

// ---- views ------------------------------------------------------------------------------------------

// The demonstration's quad in another view.
bool AttachQuad(eGLView view, u32 texture, const void* userData) {
  glStateBundle saved;
  glStateSave(saved);
  // The defaults must come before the texture is chosen, because resetting the state afterwards
  // could undo that choice. The caller's own state was saved above and is put back at the end.
  glSetDefaultState(false);
  glSetCurrentTexture(texture, GLTT_Diffuse);
  glPoly2 quad;
  tzColour white;
  white.Set(255, 255, 255, 255);
  // White at full alpha leaves the texture's colours unscaled, which is why the tests can compare
  // pixels directly with the demonstration colours.
  quad.SetColour(white);
  quad.SetupRectangle(GLX_DEMO_QUAD_X, GLX_DEMO_QUAD_Y, GLX_DEMO_QUAD_W, GLX_DEMO_QUAD_H, 0.0f);
  // The result is kept instead of returned at once, so the caller's state is restored even when
  // attaching fails.
  const bool attached = glAttachPoly2(view, 1, &quad, nullptr, userData);
  glStateRestore(saved);
  return attached;
}

// Each case puts a quad into one view only, so the source views of the blend cases stay empty. The
// last case is an ordinary view that must draw; it proves that the black pixels of the others come
// from skipping and not from a broken scene.
TEST_F(FrameSendTest, BlendViewsAreDrawnOnlyWhenTheirSourceViewHasPackets) {
  ASSERT_TRUE(glxDemoSetup());
  const u32 texture = glGetTexture(GLX_DEMO_TEXTURE);
  struct Case {
    const char* name;
    eGLView view;
    bool drawn;
  };
  const Case cases[] = {
      {"ShadowBlend0: never", GLV_ShadowBlend0, false},
      {"WarbleBlend without Warble", GLV_WarbleBlend, false},
      {"ShadowBlend1 without Shadow1", GLV_ShadowBlend1, false},
      {"UnsortedOrtho", GLV_UnsortedOrtho, true},
  };
  // Counts the screenshots in step with the loop: every case sends exactly one frame with a shot,
  // so the number always names the file just written.
  int shot = 0;
  for (const Case& c : cases) {
    glBeginFrame();
    ScreenProjection(c.view);
    ASSERT_TRUE(AttachQuad(c.view, texture, nullptr)) << c.name;
    glEndFrame();
    // The request is a flag that the send looks at, so it has to be set before glSendFrame.
    glx_ScreenShot = true;
    glSendFrame();
    const Rgb got = ShotPixel(shot++, 200, PixelY(240.0f));
    EXPECT_TRUE(Near(got, c.drawn ? RgbOf(GLX_DEMO_LEFT_COLOUR) : Rgb{0, 0, 0})) << c.name;
  }
}

TEST_F(FrameSendTest, WhileTheSharedBlockIsLockedTheGrabViewIsSkipped) {
  ASSERT_TRUE(glxDemoSetup());
  const u32 texture = glGetTexture(GLX_DEMO_TEXTURE);
  const PlatTexture* grab = glx_GetTex(glHash(GLX_GRAB_TEXTURE), /*reportMissing=*/true, /*allowGrid=*/false);
  ASSERT_NE(grab, nullptr);
  u8* shared = static_cast<u8*>(glx_GetSharedMemory());
  const u32 size = glx_GetSharedMemorySize();
  EXPECT_EQ(shared, grab->m_pTiled) << "the shared block is the grab target's image";
  EXPECT_EQ(size, LBTextureReadSize(ZKTex_RGB565, grab->m_Width, grab->m_Height, 1));
  // No packet is attached to the grab view in this test. Its filter alone, with the main target as
  // source, makes it copy the picture into the shared block.
  glViewSetFilter(GLV_ScreenGrab, GLFilter_Blt);
  glViewSetFilterSource(GLV_ScreenGrab, GLTG_Main);
  // The unlocked pass comes first and shows that a grab really does change the bytes. Without it,
  // untouched bytes in the locked pass would prove nothing.
  for (bool locked : {false, true}) {
    // Copies still outstanding for the block are settled before it is filled. One landing after
    // the fill would look like a grab made while the block was locked.
    ZKResolveCopies(shared, size);
    std::memset(shared, 0x5A, size);
    if (locked) glx_LockSharedMemory();
    else glx_UnlockSharedMemory();
    EXPECT_EQ(glx_GetSharedLock(), locked);
    glBeginFrame();
    ScreenProjection(GLX_DEMO_VIEW);
    ASSERT_TRUE(AttachQuad(GLX_DEMO_VIEW, texture, nullptr));
    glEndFrame();
    glSendFrame();
    // Drawing has to finish and its copies have to be resolved before the processor reads the
    // block; otherwise the loop below could see the old fill and report a grab as skipped.
    ZKDrawDone();
    ZKResolveCopies(shared, size);
    bool untouched = true;
    // Stops at the first byte that differs from the fill, since a single changed byte already
    // shows that the grab wrote.
    for (u32 i = 0; i < size && untouched; ++i) untouched = shared[i] == 0x5A;
    EXPECT_EQ(untouched, locked) << (locked ? "locked: the movie's bytes stay" : "unlocked: the grab writes");
  }
  // The last pass leaves the block locked, so the lock is released here, and the grab view gets
  // its empty filter back so that it no longer copies.
  glx_UnlockSharedMemory();
  glViewSetFilter(GLV_ScreenGrab, GLFilter_None);
}

TEST_F(FrameSendTest, DisabledViewIsSkipped) {
  ASSERT_TRUE(glxDemoSetup());
  // Disabled after glxDemoSetup, and it must still be disabled when glxDemoFrame attaches its
  // quad. The frame is sent and its screenshot written all the same; only the quad is missing.
  glViewSetEnable(GLX_DEMO_VIEW, false);
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  EXPECT_TRUE(Near(ShotPixel(0, 200, PixelY(240.0f)), Rgb{0, 0, 0}));
}

// ---- textures -------------------------------------------------------------------------------------

// One-colour textures, registered once per name.
using glplattest::OneColourTexture;

TEST_F(FrameSendTest, UnknownTextureBlinksWhiteAndMagentaEveryFourFrames) {
  OneColourTexture(GLX_TEX_WHITE, 0xFFFFFF);
  OneColourTexture(GLX_TEX_MAGENTA, 0xFF00FF);
  struct Case {
    u32 frame;
    Rgb colour;
  };
  // The cases sit on both sides of each change: frames 0 to 3 are white, 4 to 7 magenta, and 8 is
  // white again. That is bit 2 of the frame counter, clear for white and set for magenta.
  const Case cases[] = {{0, {255, 255, 255}}, {3, {255, 255, 255}}, {4, {255, 0, 255}},
                        {7, {255, 0, 255}},   {8, {255, 255, 255}}};
  int shot = 0;
  for (const Case& c : cases) {
    // Each case sets the counter itself, so the result does not depend on how far earlier frames
    // have moved it.
    gl_frameCounter = c.frame;
    glBeginFrame();
    ScreenProjection(GLX_DEMO_VIEW);
    ASSERT_TRUE(AttachQuad(GLX_DEMO_VIEW, glHash("no/such texture"), nullptr));
    glEndFrame();
    glx_ScreenShot = true;
    glSendFrame();
    EXPECT_TRUE(Near(ShotPixel(shot++, 320, PixelY(240.0f)), c.colour)) << "frame " << c.frame;
  }
}

// ---- user data --------------------------------------------------------------------------------------

TEST_F(FrameSendTest, ConstantColourScalesTheDiffuseTextureOfConfig01) {
  ASSERT_TRUE(glxDemoSetup());
  // The block holds four bytes in the order R, G, B, A, each a scale where 255 means unchanged.
  void* block = glUserAlloc(GLUD_ConstantColour, 4, /*resource=*/false);
  ASSERT_NE(block, nullptr);
  u8* rgba = static_cast<u8*>(glUserGetData(block));
  rgba[0] = 128;   // red halved, green and blue kept
  rgba[1] = 255;
  rgba[2] = 255;
  rgba[3] = 255;
  glBeginFrame();
  ScreenProjection(GLX_DEMO_VIEW);
  ASSERT_TRUE(AttachQuad(GLX_DEMO_VIEW, glGetTexture(GLX_DEMO_TEXTURE), block));
  glEndFrame();
  glx_ScreenShot = true;
  glSendFrame();
  const Rgb left = RgbOf(GLX_DEMO_LEFT_COLOUR);
  // The product is formed before the division, because 128 / 255 in integers would be 0. A red of
  // 200, for instance, would be expected as 200 x 128 / 255 = 100.
  EXPECT_TRUE(Near(ShotPixel(0, 200, PixelY(240.0f)), Rgb{left.r * 128 / 255, left.g, left.b}));

  // The next frame, without the block, is back to the plain texture.
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  EXPECT_TRUE(Near(ShotPixel(1, 200, PixelY(240.0f)), left));
}

// ---- fog settings ---------------------------------------------------------------------------------------

TEST(GlxFogPresets, PresetsSetTheStadiumFogAndLeaveAlphaAlone) {
  struct Case {
    int preset;
    bool on;
    s32 type;
    bool sky;
    u8 r, g, b;
    float intensity, start, end;
  };
  const Case cases[] = {
      {0, true, GLXFog_Lin, true, 174, 115, 85, 1.0f, 5.0f, 130.0f},
      {1, true, GLXFog_RevExp2, false, 44, 185, 255, 0.5f, 10.0f, 125.0f},
  };
  for (const Case& c : cases) {
    // A marker value, set afresh before each preset, so that a preset writing alpha would show up.
    glx_FogColour.c[TZ_COLOUR_ALPHA] = 77;
    glx_SetFog(c.preset);
    EXPECT_EQ(glx_GetFog(), c.on);
    EXPECT_EQ(glx_FogType, c.type);
    EXPECT_EQ(glx_bFogSky, c.sky);
    EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_RED], c.r);
    EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_GREEN], c.g);
    EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_BLUE], c.b);
    EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_ALPHA], 77);
    EXPECT_EQ(glx_FogIntensity, c.intensity);
    EXPECT_EQ(glx_FogStart, c.start);
    EXPECT_EQ(glx_FogEnd, c.end);
  }
  glx_SetFog(2);
#if TZ_RELEASE
  // The release program's third stadium fog.
  EXPECT_TRUE(glx_GetFog());
  EXPECT_EQ(glx_FogType, GLXFog_Exp2);
  EXPECT_TRUE(glx_bFogSky);
  EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_RED], 250);
  EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_GREEN], 230);
  EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_BLUE], 185);
  EXPECT_EQ(glx_FogColour.c[TZ_COLOUR_ALPHA], 77);
  EXPECT_EQ(glx_FogIntensity, 1.0f);
  EXPECT_EQ(glx_FogStart, 45.0f);
  EXPECT_EQ(glx_FogEnd, 160.0f);
  // Remembers the fog type in force after preset 2, which differs between the two builds, so that
  // the checks below can be shared by both.
  const s32 afterLast = GLXFog_Exp2;
#else
  // Elsewhere an unknown preset changes nothing.
  EXPECT_TRUE(glx_GetFog());
  // Still the type that preset 1 set in the last pass of the loop.
  EXPECT_EQ(glx_FogType, GLXFog_RevExp2);
  const s32 afterLast = GLXFog_RevExp2;
#endif
  glx_SetFog(3);
  EXPECT_EQ(glx_FogType, afterLast) << "no fourth preset";
  // Minus one clears only the switch. It also leaves fog off for whatever runs next.
  glx_SetFog(-1);
  EXPECT_FALSE(glx_GetFog());
  EXPECT_EQ(glx_FogType, afterLast) << "off keeps the settings";
}

}  // namespace

// ---- hand-built packets: streams, index buffers and raster state ---------------------------------------

namespace {

// Sequential leaves the packet's index buffer at zero, IndexArray stores the address of a u16
// array there, and DisplayList stores what dlMakeDisplayList returns.
enum class Indexing { Sequential, IndexArray, DisplayList };

// A vertex-coloured quad over the demonstration quad's rectangle, without textures.
struct ColouredQuad {
  // The packet points at the streams, and the streams point at these arrays, all inside the same
  // object. A copy would still point into the original, so a quad must be used where it was built
  // and must stay alive while its packet is in use.
  float positions[4][3];
  u32 colours[4];
  u16 indices[4] = {0, 1, 2, 3};
  glModelStream streams[2];
  glModelPacket packet = {};

  // Over the demonstration quad's screen rectangle at depth z, or, with a
  // half size, centred on the view axis at z.
  ColouredQuad(u32 rgba, Indexing indexing, u32 raster, float z = 0.0f, float half = 0.0f) {
    float x0 = GLX_DEMO_QUAD_X, y0 = GLX_DEMO_QUAD_Y;
    float x1 = x0 + GLX_DEMO_QUAD_W, y1 = y0 + GLX_DEMO_QUAD_H;
    if (half > 0.0f) {
      x0 = -half, y0 = -half, x1 = half, y1 = half;
    }
    // Top left, bottom left, bottom right, top right in screen space, where y runs downwards. The
    // order fixes the winding, so changing it can turn the quad away from the viewer when culling
    // is on.
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
      positions[i][0] = corners[i][0];
      positions[i][1] = corners[i][1];
      positions[i][2] = z;
      // Colour streams are read as bytes R, G, B, A.
      const u8 bytes[4] = {static_cast<u8>(rgba >> 24), static_cast<u8>(rgba >> 16), static_cast<u8>(rgba >> 8),
                           static_cast<u8>(rgba)};
      // Copied byte by byte so that memory order is the same on any host: 0x3060C0FF is stored as
      // 30, 60, C0, FF.
      std::memcpy(&colours[i], bytes, 4);
    }
    streams[0] = glModelStream{positions, GLStream_Position, 12};
    streams[1] = glModelStream{colours, GLStream_Colour, 4};
    glSetDefaultState(false);
    packet.state = *gl_GetCurrentStateBundle();
    packet.state.raster = raster;
    packet.state.texconfig = 0;
    packet.numVertices = 4;
    packet.primType = GLP_QuadList;
    packet.numStreams = 2;
    packet.streams = streams;
    if (indexing == Indexing::IndexArray) packet.indexBuffer = reinterpret_cast<uintptr_t>(indices);
    // Built last, because the list is made from the packet and needs its streams, vertex count and
    // primitive type already filled in.
    if (indexing == Indexing::DisplayList) packet.indexBuffer = dlMakeDisplayList(&packet, /*persistent=*/false);
  }
};

}  // namespace

TEST_F(FrameSendTest, PacketsDrawThroughEveryIndexPathUnlessTheirStateForbidsIt) {
  glSetDefaultState(false);
  const u32 plain = glGetCurrentRasterState();
  u32 solidOffset = plain, noWrites = plain, alphaOnly = plain;
  // glSetRasterState changes the word it is given, not the current state, so each variant differs
  // from the plain raster state in one setting only.
  glSetRasterState(solidOffset, GLS_SolidOffset, 1);
  glSetRasterState(noWrites, GLS_ColourWrite, GLCM_None);
  glSetRasterState(alphaOnly, GLS_ColourWrite, GLCM_Alpha);
  struct Case {
    const char* name;
    Indexing indexing;
    u32 raster;
    bool drawn;
  };
  // Solid offset appears with two index paths on purpose: the display list is drawn and the index
  // array is not, so neither the offset nor the array alone is what stops the packet.
  const Case cases[] = {
      {"vertices in order", Indexing::Sequential, plain, true},
      {"index array", Indexing::IndexArray, plain, true},
      {"display list", Indexing::DisplayList, plain, true},
      {"display list with solid offset", Indexing::DisplayList, solidOffset, true},
      {"index array with solid offset", Indexing::IndexArray, solidOffset, false},
      {"no colour or alpha writes", Indexing::Sequential, noWrites, false},
      {"alpha writes only", Indexing::Sequential, alphaOnly, false},
  };
  int shot = 0;
  for (const Case& c : cases) {
    glBeginFrame();
    ScreenProjection(GLX_DEMO_VIEW);
    ColouredQuad quad(0x3060C0FFu, c.indexing, c.raster);
    ASSERT_TRUE(glViewAttachPacket(GLX_DEMO_VIEW, &quad.packet)) << c.name;
    glEndFrame();
    glx_ScreenShot = true;
    glSendFrame();
    const Rgb want = c.drawn ? Rgb{0x30, 0x60, 0xC0} : Rgb{0, 0, 0};
    EXPECT_TRUE(Near(ShotPixel(shot++, 320, PixelY(240.0f)), want)) << c.name;
  }
}

TEST_F(FrameSendTest, BlendModesMixThePacketWithWhatIsBehindIt) {
  glSetDefaultState(false);
  const u32 plain = glGetCurrentRasterState();
  struct Case {
    const char* name;
    eGLBlend blend;
    Rgb colour;   // a (0x40, 0x80, 0x20) packet at alpha 0x80 over a (0x40, 0x40, 0x40) one
  };
  // At alpha 0x80, about one half, green works out as follows. Standard: 0x40 + 0x20 = 0x60.
  // Additive: 0x80 + 0x40 = 0xC0. Scaled additive: 0x40 + 0x40 = 0x80. Luminance multiplies the
  // two colours: 0x80 x 0x40 / 255 = 0x20. Pass-through gives the same as no blending.
  const Case cases[] = {
      {"none", GLB_None, {0x40, 0x80, 0x20}},
      {"standard", GLB_Standard, {0x40, 0x60, 0x30}},
      {"additive", GLB_Additive, {0x80, 0xC0, 0x60}},
      {"scaled additive", GLB_ScaledAdditive, {0x60, 0x80, 0x50}},
      {"luminance", GLB_Luminance, {0x10, 0x20, 0x08}},
      {"pass-through", GLB_PassThru, {0x40, 0x80, 0x20}},
  };
  int shot = 0;
  for (const Case& c : cases) {
    u32 blended = plain;
    glSetRasterState(blended, GLS_AlphaBlend, c.blend);
    glBeginFrame();
    // With sorting off the packets are drawn in the order attached. The result depends on the grey
    // quad being in the frame buffer before the blended one arrives.
    glViewSetSortMode(GLX_DEMO_VIEW, GLVSort_None);
    ScreenProjection(GLX_DEMO_VIEW);
    ColouredQuad below(0x404040FFu, Indexing::Sequential, plain);
    ColouredQuad above(0x40802080u, Indexing::Sequential, blended);
    ASSERT_TRUE(glViewAttachPacket(GLX_DEMO_VIEW, &below.packet));
    ASSERT_TRUE(glViewAttachPacket(GLX_DEMO_VIEW, &above.packet));
    glEndFrame();
    glx_ScreenShot = true;
    glSendFrame();
    EXPECT_TRUE(Near(ShotPixel(shot++, 320, PixelY(240.0f)), c.colour)) << c.name;
  }
  glViewSetSortMode(GLX_DEMO_VIEW, GLVSort_Texture);
}

// ---- the user-data switch ---------------------------------------------------------------------------------

namespace {

// A packet whose user-data table holds the blocks given.
struct UserDataPacket {
  // Indexed by user-data type; a null entry means the packet has no such block. The packet points
  // at this member, so the object must not be copied while its packet is in use.
  void* table[GLUD_Num] = {};
  glModelPacket packet = {};
  UserDataPacket() {
    glSetDefaultState(false);
    packet.state = *gl_GetCurrentStateBundle();
    packet.userData = table;
  }
  template <typename Record>
  Record* AddRecords(eGLUserData type, u32 count) {
    return glplattest::AddUserRecords<Record>(table, type, count);
  }
  template <typename Payload>
  Payload* Add(eGLUserData type) {
    return glplattest::AddUserPayload<Payload>(table, type);
  }
};

}  // namespace

TEST_F(FrameSendTest, OnlyTheFirstFourLightsOfAKindLightThePacket) {
  struct Case {
    u32 lights;
    u32 mask;
  };
  // One bit per light loaded, starting at bit 0: one light gives 0x1 and four give 0xF. The fifth
  // adds no bit.
  const Case cases[] = {{0, 0x0}, {1, 0x1}, {4, 0xF}, {5, 0xF}};
  for (const Case& c : cases) {
    glx_SendReset();
    // The switch is called directly here, outside a send, so the view and its matrix are set by
    // hand. This has to follow glx_SendReset, which sets prev_view back to GLX_NO_VIEW.
    prev_view = GLX_DEMO_VIEW;
    mview.SetIdentity();
    UserDataPacket data;
    GLLightUserData* lights = data.AddRecords<GLLightUserData>(GLUD_Light, c.lights);
    for (u32 i = 0; i < c.lights; ++i) {
      lights[i] = GLLightUserData{};
      lights[i].worldPosition.x = static_cast<float>(i);
      lights[i].colour = tzFloatColour{{1.0f, 1.0f, 1.0f, 1.0f}};
      lights[i].intensity = 1.0f;
      lights[i].outerRadius = 10.0f;
    }
    glx_SwitchUserData(&data.packet);
    EXPECT_EQ(glx_prevLightMask, c.mask) << c.lights << " lights";
    EXPECT_FALSE(glx_ReloadPointLights);
    // Switching off puts channel 0 back to unlit.
    glx_SwitchUserData(nullptr);
    EXPECT_EQ(glx_prevLightMask, 0u);
  }
}

TEST_F(FrameSendTest, PresenceBlocksSetThePerPacketSwitchesUntilTheNextPacket) {
  glx_SendReset();
  prev_view = GLX_DEMO_VIEW;
  UserDataPacket data;
  *data.Add<f32>(GLUD_Translucent) = 0.5f;
  *data.Add<u32>(GLUD_NoFog) = 0;
  *data.Add<u32>(GLUD_CoPlanar) = 0;
  *data.Add<u32>(GLUD_MobileDiffuse) = 0;
  *data.Add<u32>(GLUD_EnvDiffuse) = 0;   // no gloss texture: ignored
  GLViewportUserData* viewport = data.Add<GLViewportUserData>(GLUD_Viewport);
  *viewport = GLViewportUserData{10, 20, 300, 200, glGetIdentityMatrix(), glGetIdentityMatrix()};
  glx_SwitchUserData(&data.packet);
  // The blocks for no fog, coplanar and mobile diffuse hold zero, yet their switches come on: it
  // is the presence of a block that counts, not its value.
  EXPECT_TRUE(glx_translucent);
  EXPECT_TRUE(glx_NoFog);
  EXPECT_TRUE(glx_CoPlanar);
  EXPECT_TRUE(glx_mobilediffuse);
  EXPECT_FALSE(glx_envdiffuse);
  EXPECT_TRUE(glx_viewport);
  EXPECT_EQ(g_viewport.x, 10);
  EXPECT_EQ(g_viewport.height, 200);

  UserDataPacket none;
  glx_SwitchUserData(&none.packet);
  EXPECT_FALSE(glx_translucent || glx_NoFog || glx_CoPlanar || glx_mobilediffuse || glx_viewport);
  // Starts from values the checks would reject, so a call that wrote nothing could not pass for a
  // full-screen scissor.
  u32 left = 1, top = 1, width = 0, height = 0;
  ZKGetScissor(&left, &top, &width, &height);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(width, GLX_SCREEN_W);
  EXPECT_EQ(height, GLX_SCREEN_H);
}

TEST_F(FrameSendTest, ViewportBlockNarrowsOnlyItsOwnPacket) {
  ASSERT_TRUE(glxDemoSetup());
  glBeginFrame();
  ScreenProjection(GLX_DEMO_VIEW);
  // The packet draws through a viewport over the right half of the screen,
  // with a screen projection of its own.
  void* block = glUserAlloc(GLUD_Viewport, sizeof(GLViewportUserData), /*resource=*/false);
  ASSERT_NE(block, nullptr);
  *static_cast<GLViewportUserData*>(glUserGetData(block)) =
      GLViewportUserData{320, 0, 320, 448, glGetIdentityMatrix(), glViewGetProjectionMatrix(GLX_DEMO_VIEW)};
  ASSERT_TRUE(AttachQuad(GLX_DEMO_VIEW, glGetTexture(GLX_DEMO_TEXTURE), block));
  glEndFrame();
  glx_ScreenShot = true;
  glSendFrame();
  // Squeezed into x 320 to 640: its left half now lies right of the middle.
  EXPECT_TRUE(Near(ShotPixel(0, 200, PixelY(240.0f)), Rgb{0, 0, 0}));
  // Screen column 200 lands at 320 + 200 x 320 / 640 = 420, so the colour expected here is the one
  // an ordinary frame shows at column 200.
  EXPECT_TRUE(Near(ShotPixel(0, 420, PixelY(240.0f)), RgbOf(GLX_DEMO_LEFT_COLOUR)));
  float viewportNow[6];
  ZKGetViewportv(viewportNow);
  // Read after the send: the packet's own viewport must be gone, with the origin back at 0 and the
  // full screen width.
  EXPECT_EQ(viewportNow[0], 0.0f);
  EXPECT_EQ(viewportNow[2], static_cast<float>(GLX_SCREEN_W));
}

// ---- the send reset's constants ------------------------------------------------------------------------

TEST_F(FrameSendTest, SendResetReadsTheFramesConstants) {
  auto set = [](const char* name, float x, float y, float z, float w) {
    tzVector4 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    glConstantSet(name, v);
  };
  set(GLX_CONST_SHADOW_PASS0, 0.5f, 0.25f, 0.0f, 1.0f);
  set(GLX_CONST_SHADOW_PASS1, 1.0f, 1.0f, 1.0f, 0.5f);
  set(GLX_CONST_AMBIENT, 0.2f, 0.4f, 0.6f, 1.0f);
  set(GLX_CONST_WARBLE_DIVISOR, 8.0f, 0.0f, 0.0f, 0.0f);
  struct Case {
    float range;
    float density;
    u32 tevscale;
    bool grid;
  };
  // A range of exactly 1 gives scale 0, while 2 and 0.5 both give 1. Grid mode needs a density of
  // 1; one half is not enough.
  const Case cases[] = {{1.0f, 0.0f, 0, false}, {2.0f, 1.0f, 1, true}, {0.5f, 0.5f, 1, false}};
  for (const Case& c : cases) {
    set(GLX_CONST_LIGHTING_RANGE, c.range, 0.0f, 0.0f, 0.0f);
    set(GLX_CONST_TEXTURE_DENSITY, c.density, 0.0f, 0.0f, 0.0f);
    glx_SendReset();
    EXPECT_EQ(glx_tevscale, c.tevscale) << c.range;
    EXPECT_EQ(glx_bGridMode, c.grid) << c.density;
  }
  glx_SetGridMode(false);
  // The constants become bytes by scaling and cutting off the fraction: 0.5 gives 127, 0.25 gives
  // 63 and not 64, and 0.2 gives 51.
  EXPECT_EQ(rshadow_colour[0].r, 127);
  EXPECT_EQ(rshadow_colour[0].g, 63);
  EXPECT_EQ(rshadow_colour[1].a, 127);
  EXPECT_EQ(world_ambient.r, 51);
  EXPECT_EQ(world_ambient.b, 153);
  EXPECT_EQ(glx_IndDivisor, 8.0f);
  EXPECT_EQ(prev_view, GLX_NO_VIEW);
  EXPECT_EQ(glx_RasterizedAlphaStage, GLX_TEV_NONE);
  EXPECT_EQ(glx_GlossMapCoord, GLX_TEV_NONE);
}

TEST_F(FrameSendTest, PerformanceOverlayLeavesTheFrameUnderItDrawn) {
  glx_Perf = true;
  glx_Virt = true;
  ASSERT_TRUE(glxDemoFrame(/*screenshot=*/true));
  glx_Perf = false;
  glx_Virt = false;
  // The demonstration quad is drawn as before under it.
  EXPECT_TRUE(Near(ShotPixel(0, 200, PixelY(240.0f)), RgbOf(GLX_DEMO_LEFT_COLOUR)));
}

TEST_F(FrameSendTest, EverySwapModeShowsTheSentFrame) {
  for (const char* mode : {GLX_SWAPMODE_SIMPLE, GLX_SWAPMODE_DEFAULT, GLX_SWAPMODE_BREAK}) {
    Config::Global().Set(GLX_KEY_SWAPMODE, mode);
    // Run after the mode is stored in the configuration, so that the swap starts up with the mode
    // under test.
    glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
    // Kappel and break show a frame at the next frame's start.
    ASSERT_TRUE(glxDemoFrame(/*screenshot=*/false));
    ASSERT_TRUE(glxDemoFrame(/*screenshot=*/false));
    const VIColour c =
        VIReadDisplayPixel(VIGetCurrentFrameBuffer(), glx_rmode.fbWidth, 200, PixelY(240.0f));
    EXPECT_TRUE(Near(Rgb{c.r, c.g, c.b}, RgbOf(GLX_DEMO_LEFT_COLOUR))) << mode;
  }
  Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
  glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
  ZKDisableBreakPt();
}

TEST_F(FrameSendTest, CallbackActsOnlyOnTheSendsBitsAndLitProgramsLoadNormals) {
  struct Case {
    const char* program;
    bool normals;
  };
  const Case cases[] = {{"3d pointlit", true}, {"3d pointlit dirt", true}, {"3d crowd lit", true},
                        {"3d crowd", false},   {"2d unlit", false}};
  for (const Case& c : cases) {
    glx_SendReset();
    // Starts at the opposite of the expected value, so the callback has to change it in every
    // case, including the unlit programs, where it must be switched off.
    glx_normals = !c.normals;
    glSetDefaultState(false);
    glModelPacket packet = {};
    packet.state = *gl_GetCurrentStateBundle();
    packet.state.program = glGetProgram(c.program);
    // The user-state-key and material bits alone change nothing here.
    glx_SendFrame_cb(GLX_DEMO_VIEW, 0x200 | 0x400, &packet);
    EXPECT_EQ(glx_normals, !c.normals) << c.program;
    glx_SendFrame_cb(GLX_DEMO_VIEW, GLX_CB_PROGRAM, &packet);
    EXPECT_EQ(glx_normals, c.normals) << c.program;
    EXPECT_EQ(glx_program, packet.state.program) << c.program;
  }
}

TEST_F(FrameSendTest, FogReachesOnlyTheWorldViewsAndTheSkyboxWhenAskedTo) {
  glSetDefaultState(false);
  u32 plain = glGetCurrentRasterState();
  // The projection turns y upwards, which turns the quad's winding over.
  glSetRasterState(plain, GLS_Culling, GLC_None);
  struct Case {
    const char* name;
    eGLView view;
    bool fog;
    bool fogSky;
    bool fogged;
  };
  const Case cases[] = {
      {"characters", GLV_Characters, true, false, true},
      {"world shadowed", GLV_WorldShadowed, true, false, true},
      {"characters, fog off", GLV_Characters, false, true, false},
      {"skybox", GLV_Skybox, true, true, true},
      {"skybox, sky unfogged", GLV_Skybox, true, false, false},
      {"front end", GLV_FrontEnd, true, true, false},
  };
  int shot = 0;
  for (const Case& c : cases) {
    // The preset comes first because it sets the switch, the sky flag, the colour and the
    // intensity, all of which the following lines replace. The other way round, the preset would
    // undo them.
    glx_SetFog(0);   // linear, start 5, end 130
    glx_bFog = c.fog;
    glx_bFogSky = c.fogSky;
    glx_FogColour.Set(0, 0, 255, 255);
    glx_FogIntensity = 0.5f;
    glBeginFrame();
    const u32 projection = glAllocMatrix();
    tzMatrix4 m;
    glMatrixPerspective(m, 1.5f, 640.0f / 448.0f, 1.0f, 1000.0f);
    glSetMatrix(projection, m);
    glViewSetProjectionMatrix(c.view, projection);
    // Far beyond the fog's end: a fogged view shows the fog colour alone.
    ColouredQuad quad(0xFF0000FFu, Indexing::Sequential, plain, -400.0f, 200.0f);
    ASSERT_TRUE(glViewAttachPacket(c.view, &quad.packet)) << c.name;
    glEndFrame();
    glx_ScreenShot = true;
    glSendFrame();
    EXPECT_TRUE(Near(ShotPixel(shot++, 320, 224), c.fogged ? Rgb{0, 0, 127} : Rgb{255, 0, 0})) << c.name;
  }
  glx_SetFog(-1);
}
