// The transitions drawn headless from the built disc's transitions file,
// textures and double ball: shots compared with the PNG references in
// reference/ through the shared compare helper (each channel within 8 on
// 99.5 % of the pixels), and the fade's blend read at one pixel.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/transitions/modeledtransition.h"
#include "engine/global/src/transitions/screentransition.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace {

using tests::image::Image;

// The transitions' camera, as the game's frame set-up places it.
constexpr f32 kFovX = 0.471239f;
// Set apart from the picture's shape, since 640 / 480 would be 1.333. The stored references were
// drawn with this value, so changing it moves every modelled transition away from them.
constexpr f32 kAspect = 1.25f;
constexpr f32 kNear = 0.25f;
constexpr f32 kFar = 1024.0f;

enum class Background { Checker, Blue, White };

// The video, the textures and the views are set up once for the whole suite, while each test gets
// its own transition manager and its own folder for shots.
class TransitionPictureTest : public ::testing::Test {
protected:
  // An early return leaves s_Started false, and SetUp turns that into a failure of each test with
  // the disc folder in the message. The disc has to be selected before glStartup so that the
  // texture bundle can be found.
  static void SetUpTestSuite() {
    tzInitFileSystem();
    if (!DVDSetRoot(MD_DISC_DIR) || !tzSelectFileSystem(eLB_DVDOPEN)) return;
    if (!ZKIsInitialized()) glplattest::SetUpHeadlessVideo();
    s_Started = glStartup() && glLoadTextureBundle("transitions/transitions.glt");
    glInventory.Create();   // as the game's start-up: the double ball's models are entered in it
    for (int v = 0; v < GLV_Num; ++v) glViewSetEnable(eGLView(v), true);
    glViewSetSortMode(GLV_Transitions, GLVSort_None);
    glViewSetDepthClear(GLV_Transitions, true);
    glViewSetDepthClear(GLV_Transitions3D, true);
    Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
    glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
    ModeledScreenTransition::s_3DView = GLV_Transitions3D;
  }
  void SetUp() override {
    ASSERT_TRUE(s_Started) << "the graphics did not start from " << MD_DISC_DIR;
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    // The capture count is global and m_Shots starts at 0 with each test. Both have to start
    // together, or Frame would look for a file name that was not written.
    glx_SetScreenCaptureCount(0);
    glx_bFog = false;
    ScreenTransitionManager::CreateInstance();
    m_Manager = ScreenTransitionManager::s_pInstance;
    unsigned long size = 0;
    void* text = tzLoadEntireFile(TRANSITIONS_FILE, &size, 32, AllocateEnd);
    ASSERT_NE(text, nullptr);
    m_Manager->AddTransitions(static_cast<char*>(text), size);
    // The text is freed as soon as it has been read, so the manager may not keep pointers into it.
    tzFree(text);
  }
  void TearDown() override { ScreenTransitionManager::DestroyInstance(); }

  // Runs in every frame after glBeginFrame and allocates its matrices anew each time. The
  // background and the flat transitions share one orthographic matrix; the 3D view gets the
  // perspective one and a camera at the origin that looks down -z with y up.
  static void Matrices() {
    tzMatrix4 m;
    glMatrixOrthographic(m, glGetOrthographicWidth(), glGetOrthographicHeight());
    const u32 ortho = glAllocMatrix();
    glSetMatrix(ortho, m);
    glViewSetProjectionMatrix(GLV_BigBlackPolygon, ortho);
    glViewSetProjectionMatrix(GLV_Transitions, ortho);
    glMatrixPerspective(m, kFovX, kAspect, kNear, kFar);
    const u32 perspective = glAllocMatrix();
    glSetMatrix(perspective, m);
    glMatrixLookAt(m, tzVector3{{{0, 0, 0}}}, tzVector3{{{0, 0, -1}}}, tzVector3{{{0, 1, 0}}});
    const u32 look = glAllocMatrix();
    glSetMatrix(look, m);
    glViewSetProjectionMatrix(GLV_Transitions3D, perspective);
    glViewSetViewMatrix(GLV_Transitions3D, look);
  }

  // The picture underneath: a checker board, or one colour.
  static void DrawBackground(Background background) {
    glSetDefaultState(false);
    tzColour colour;
    colour.Set(255, 255, 255, 255);
    if (background == Background::Checker) {
      glSetCurrentTexture(glGetTexture("global/checkers"), GLTT_Diffuse);
    } else {
      glSetCurrentTexture(glGetTexture("global/white"), GLTT_Diffuse);
      if (background == Background::Blue) colour.Set(30, 60, 200, 255);
    }
    glSetCurrentRasterState(glHandleizeRasterState());
    glSetCurrentTextureState(glHandleizeTextureState());
    glPoly2 poly;
    poly.SetupRectangle(0, 0, 640, 480, 0.0f);
    // 640 / 10 and 480 / 7.5 are both 64, so one repeat of the checker texture covers a square of
    // 64 by 64 pixels.
    for (tzVector2& uv : poly.uv) {
      uv.x *= 10.0f;
      uv.y *= 7.5f;
    }
    poly.SetColour(colour);
    poly.Attach(GLV_BigBlackPolygon, 0);
  }

  // One frame over the background, sent with a shot; the shot's picture.
  Image Frame(f32 dt, Background background) {
    // The order matters: the background and the transition go into the same frame, and the shot is
    // asked for before glSendFrame, which writes it. Every call writes one file, so m_Shots goes
    // up even when the caller drops the picture.
    glBeginFrame();
    Matrices();
    DrawBackground(background);
    m_Manager->Render(dt);
    glEndFrame();
    glx_ScreenShot = true;
    glSendFrame();
    char name[16];
    std::snprintf(name, sizeof(name), "shot%03d.tga", m_Shots++);
    Image image;
    std::string error;
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // If the read fails, the picture given back may be empty.
    EXPECT_TRUE(tests::image::ReadImage((m_Host.Path() / name).string(), &image, &error)) << error;
    return image;
  }

  // The reference comes from the source folder, while the stem handed to the compare helper lies
  // in the build folder, so its output does not mix with the references.
  static void ExpectLike(const Image& shot, const char* reference) {
    const std::string dir = std::string(MD_TEST_SOURCE_DIR) + "/reference/";
    const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/" + reference;
    const tests::image::CompareResult result = tests::image::CompareToReference(shot, dir + reference + ".png", stem);
    EXPECT_TRUE(result.passed) << result.message;
  }

  static inline bool s_Started = false;
  ScratchFolder m_Host;
  ScreenTransitionManager* m_Manager = nullptr;
  int m_Shots = 0;
};

TEST_F(TransitionPictureTest, BreakGlassHalfWayShowsTheGrabbedCheckerShrunkAndTurned) {
  m_Manager->EnableRandomTransition("break_glass");
  Frame(0.1f, Background::Checker);   // the grab: this frame's checker
  // The background changes after the first frame. Any checker still in the picture must then come
  // from the grab and not from the frame being drawn.
  Frame(0.1f, Background::Blue);
  Frame(0.1f, Background::Blue);
  const Image half = Frame(0.1f, Background::Blue);   // 0.4 s of 0.8
  ExpectLike(half, "break_glass_half");
  // The middle is the grabbed checker, a corner the blue picture underneath.
  const u8* corner = half.At(4, 4);
  EXPECT_NEAR(corner[2], 200, 8);
  EXPECT_NEAR(corner[0], 30, 8);
}

TEST_F(TransitionPictureTest, TheDoubleBallCoversTheScreenAtItsCut) {
  m_Manager->EnableRandomTransition("double_ball");
  Image shot;
  // The loop stops in the frame that raises the cut flag, so shot holds that very frame. Sixty
  // frames of 1/30 s allow two seconds for it, and the check after the loop fails if the flag
  // never rose.
  for (int frame = 0; frame < 60 && m_Manager->m_Cut == 0; ++frame) shot = Frame(1.0f / 30.0f, Background::Checker);
  ASSERT_EQ(m_Manager->m_Cut, 1);
  ExpectLike(shot, "double_ball_cut");
}

TEST_F(TransitionPictureTest, WhiteUnderTheFadeToBlackReadsHalfGreyAtAQuarterSecond) {
  m_Manager->EnableRandomTransition("fade_to_black");
  Frame(0.125f, Background::White);
  const Image shot = Frame(0.125f, Background::White);
  const u8* middle = shot.At(320, 224);
  // At a quarter second the black lies over the white with an alpha of about 127, which leaves 255
  // - 127 = 128. The margin of 1 allows for rounding in the blend.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(middle[c], 128, 1) << c;
}

}  // namespace
