// The movie on the screen: the default disc's intro decoded into the three
// textures and drawn over the whole frame through the program "2d movie",
// against libjpeg's own RGB decoding of the same frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/lunabox/src/qmv/movie.h"
#include "engine/lunabox/src/qmv/qmvsimple.h"
#include "sdk/dvd/dvd.h"
#include "sdk/qmv/qmv_host.h"
#include "tests/support/headless_frame.h"
#include "tests/support/imagecompare.h"

namespace {

// The frames of the intro the check draws: the caption half faded in and
// the shapes on their way, and the shapes much further on.
constexpr u32 kFrame = 12;
constexpr u32 kLaterFrame = 80;

std::string ReadDiscFile(const std::string& path) {
  std::ifstream in(std::string(MD_DISC_DIR) + "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

u32 Be32(const std::string& s, std::size_t at) {
  u32 v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<u8>(s[at + i]);
  return v;
}

// Frame f's picture, found through the header and the chain of frame sizes.
std::vector<u8> FramePicture(const std::string& file, u32 f) {
  u32 at = Be32(file, 40), size = Be32(file, 24);
  for (u32 i = 0; i < f; ++i) {
    const u32 next = Be32(file, at);
    at += size;
    size = next;
  }
  const u32 components = Be32(file, Be32(file, 32));
  const u32 bytes = Be32(file, at + 8);
  const std::size_t start = at + 8 + 4 * components;
  return std::vector<u8>(file.begin() + std::ptrdiff_t(start), file.begin() + std::ptrdiff_t(start + bytes));
}

// The movie over the whole screen as the movie scene draws it: a screen
// polygon textured with "movie" in an unsorted view, which the application's
// packet hook turns into the three-plane packet of "2d movie".
bool AttachMovieImage(eGLView view) {
  glSetDefaultState(false);
  glSetCurrentTexture(glGetTexture(MOVIE_TEXTURE_Y), GLTT_Diffuse);
  glViewSetSortMode(view, GLVSort_None);
  glPoly2 poly;
  poly.SetupRectangle(0.0f, 0.0f, glGetOrthographicWidth(), glGetOrthographicHeight(), 0.0f);
  tzColour white;
  white.Set(255, 255, 255, 255);
  poly.SetColour(white);
  return poly.Attach(view, 0);
}

class MovieDraw : public glplattest::HeadlessFrameTest {};

TEST_F(MovieDraw, TheIntroDrawnThroughTheMovieProgramMatchesLibjpegsColours) {
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  const std::string file = ReadDiscFile("intromovie.qmv");
  ASSERT_GT(file.size(), 64u);
  ASSERT_EQ(Be32(file, 84), 640u);
  ASSERT_EQ(Be32(file, 88), 448u);
  ASSERT_TRUE(MovieStart("intromovie.qmv", false, false));
  // Two frames far apart, the second drawn after the first: the textures'
  // new texels must reach the graphics processor.
  int shot = 0;
  for (const u32 frame : {kFrame, kLaterFrame}) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    while (g_QMVSimple.textureSet.frameNumber < s32(frame)) ASSERT_TRUE(MoviePlay());
    ASSERT_EQ(g_QMVSimple.textureSet.frameNumber, s32(frame));
    glBeginFrame();
    ScreenProjection(GLV_UnsortedOrtho);
    ASSERT_TRUE(AttachMovieImage(GLV_UnsortedOrtho));
    glEndFrame();
    SendFrameWithShot();

    tests::image::Image image;
    std::string why;
    char name[16];
    std::snprintf(name, sizeof name, "shot%03d.tga", shot++);
    ASSERT_TRUE(tests::image::ReadImage((m_Host / name).string(), &image, &why)) << why;
    const std::vector<u8> jpeg = FramePicture(file, frame);
    tests::image::Image reference;
    u32 w = 0, h = 0;
    ASSERT_TRUE(QMVHostDecodeJpeg(jpeg.data(), u32(jpeg.size()), QMV_HOST_RGB, &reference.rgb, &w, &h, &why)) << why;
    reference.width = int(w);
    reference.height = int(h);
    int maxDifference = 0;
    const double matching = tests::image::MatchingFraction(image, reference, tests::image::IMAGE_DEFAULT_TOLERANCE,
                                                           &maxDifference);
    std::printf("intro frame %u: %.4f of the pixels within %d, largest difference %d\n", frame, matching,
                tests::image::IMAGE_DEFAULT_TOLERANCE, maxDifference);
    EXPECT_GE(matching, tests::image::IMAGE_DEFAULT_MIN_MATCHING) << "largest difference " << maxDifference;
    if (matching < tests::image::IMAGE_DEFAULT_MIN_MATCHING) {
      tests::image::WritePng(testing::TempDir() + "movie_shot.png", image, &why);
      tests::image::WritePng(testing::TempDir() + "movie_diff.png",
                             tests::image::DifferenceImage(image, reference, tests::image::IMAGE_DEFAULT_TOLERANCE),
                             &why);
    }
  }
  ASSERT_TRUE(MovieStop());
}

}  // namespace
