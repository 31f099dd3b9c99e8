// The movie encoder: the container byte for byte, the recipe's checks, the
// pictures and the track it makes, and the program run on a small recipe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/qmv/qmv_host.h"
#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"
#include "tools/qmv/moviegen.h"
#include "tools/qmv/qmvwriter.h"

namespace {

using namespace qmvtool;
using toolstest::Joined;
using toolstest::Mentions;

// The cast comes first because char may be signed: a byte such as 0xE8 would otherwise widen to a
// negative number and overwrite the higher bytes. Nothing checks the range, so callers must know
// that at + 3 lies inside the string.
std::uint32_t Be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

QmvMovie ThreeFrames() {
  QmvMovie movie;
  movie.width = 32;
  movie.height = 16;
  movie.frameRate = 25.0f;
  // The counts differ, with the largest in the middle, so the header's maximum of 7 cannot be
  // mistaken for the first or last frame's count. Their sum is 18.
  const std::uint32_t sounds[3] = {5, 7, 6};
  for (int f = 0; f < 3; ++f) {
    QmvFrame frame;
    std::vector<std::uint8_t> rgb(32 * 16 * 3, static_cast<std::uint8_t>(60 * f));
    std::string why;
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a movie.
    EXPECT_TRUE(QMVHostEncodeJpeg(rgb.data(), 32, 16, QMVHostJpegOptions{}, &frame.jpeg, &why)) << why;
    // Two samples for each sound frame. The subtraction is unsigned and wraps; cut to 16 bits it
    // gives the signed value, such as -1 for f = 0 and i = 1.
    for (std::uint32_t i = 0; i < 2 * sounds[f]; ++i) frame.sound.push_back(static_cast<std::int16_t>(1000 * f - i));
    movie.frames.push_back(frame);
  }
  return movie;
}

TEST(QmvWriter, TheHeaderTablesAndFramesLieWhereTheReaderLooks) {
  const QmvMovie movie = ThreeFrames();
  const std::string file = WriteQmv(movie);
  ASSERT_GE(file.size(), 160u);
  EXPECT_EQ(std::memcmp(file.data(), "QMV\0", 4), 0);
  EXPECT_EQ(Be32(file, 4), 0x00011000u);
  float rate;
  const std::uint32_t rateBits = Be32(file, 16);
  std::memcpy(&rate, &rateBits, 4);
  EXPECT_EQ(rate, 25.0f);
  EXPECT_EQ(Be32(file, 12), 7u) << "the most sound frames of one frame";
  EXPECT_EQ(Be32(file, 20), 3u);
  EXPECT_EQ(Be32(file, 32), 64u) << "the component table";
  for (std::size_t i = 48; i < 64; ++i) EXPECT_EQ(file[i], '\0') << i;
  // The component table: two components, a picture and a sound track.
  EXPECT_EQ(Be32(file, 64), 2u);
  EXPECT_EQ(file[68], 0);
  EXPECT_EQ(file[69], 1);
  EXPECT_EQ(Be32(file, 84), 32u);
  EXPECT_EQ(Be32(file, 88), 16u);
  EXPECT_EQ(Be32(file, 92), 0u);
  EXPECT_EQ(Be32(file, 96), 2u);
  EXPECT_EQ(Be32(file, 100), 32000u);
  EXPECT_EQ(Be32(file, 104), 18u) << "every sound frame of the track";
  EXPECT_EQ(Be32(file, 108), 1u);
  // The frames, from the offset table and from the header's chain of sizes.
  const std::uint32_t table = Be32(file, 36), first = Be32(file, 40), last = Be32(file, 44);
  EXPECT_EQ(first % 32u, 0u);
  EXPECT_GE(first, table + 12u);
  // The header gives only the first frame's size; each frame then starts with the size of the
  // next. Adding these up must reach the same positions as the offset table.
  std::uint32_t at = first, size = Be32(file, 24), largest = 0, total = 0;
  for (std::uint32_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    EXPECT_EQ(Be32(file, table + 4 * f), at);
    ASSERT_EQ(size % 32u, 0u);
    ASSERT_LE(at + size, file.size());
    const std::uint32_t next = Be32(file, at), jpeg = Be32(file, at + 8), sound = Be32(file, at + 12);
    EXPECT_EQ(Be32(file, at + 4), f);
    EXPECT_EQ(jpeg, movie.frames[f].jpeg.size());
    EXPECT_EQ(std::memcmp(file.data() + at + 16, movie.frames[f].jpeg.data(), jpeg), 0);
    const std::uint32_t frames = std::uint32_t(movie.frames[f].sound.size() / 2);
    EXPECT_EQ(sound, 4u + 4u * frames);
    const std::size_t block = at + 16 + jpeg;
    EXPECT_EQ(Be32(file, block), frames);
    for (std::uint32_t i = 0; i < 2 * frames; ++i) {
      // Samples start 4 bytes into the block. Reading a word from 2 bytes earlier puts the wanted
      // sample in its low half, and the read for the last sample stays inside the block.
      const std::int16_t s = static_cast<std::int16_t>(Be32(file, block + 2 + 2 * i) & 0xFFFF);
      EXPECT_EQ(s, movie.frames[f].sound[i]) << i;
    }
    // These two bounds allow 0 to 31 bytes of padding: 100 bytes of content must make a frame of
    // 128, not 160.
    EXPECT_LT(16 + jpeg + sound, size + 1);
    EXPECT_GT(16 + jpeg + sound + 32, size) << "padded to the next multiple of 32 only";
    for (std::uint32_t i = 16 + jpeg + sound; i < size; ++i) EXPECT_EQ(file[at + i], '\0');
    if (f == 2) {
      EXPECT_EQ(at, last);
      EXPECT_EQ(next, 0u) << "no frame after the last";
    }
    largest = std::max(largest, size);
    total += size;
    at += size;
    size = next;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_EQ(Be32(file, 8), largest);
  EXPECT_EQ(Be32(file, 28), total);
}

TEST(QmvWriter, AMovieWithoutSoundHasOneComponent) {
  QmvMovie movie = ThreeFrames();
  // The frames still carry their samples; the flag alone drops the sound, and the word at 12 keeps
  // its 7.
  movie.withSound = false;
  const std::string file = WriteQmv(movie);
  EXPECT_EQ(Be32(file, 64), 1u);
  EXPECT_EQ(Be32(file, 12), 7u);
  const std::uint32_t first = Be32(file, 40);
  EXPECT_EQ(Be32(file, first + 8), movie.frames[0].jpeg.size());
  // With no sound there is no sound-size word, so the frame's header is 12 bytes and the JPEG
  // starts there rather than at 16.
  EXPECT_EQ(std::memcmp(file.data() + first + 12, movie.frames[0].jpeg.data(), 4), 0);
}

// Shared by three tests, which rely on its numbers: 10 frames at 20 a second for the first movie,
// 3 at 30 for the second, and a disc that goes from 0.1 to 0.9 of the width.
const char* kRecipe =
    "movie a.qmv both 64 32 10 20\n"
    "field 0 0 0 0 0 200\n"
    "shape disc 255 255 255 8  0.1 0.5 0.9 0.5\n"
    "tone 500 0.5 -1\n"
    "movie sub/b.qmv release 128 64 3 30\n"
    "field 10 10 10 10 10 10\n"
    "caption 255 255 255 Hi there\n"
    "tone 300 0.2 0\n"
    "tone 900 0.2 1\n";

TEST(QmvRecipe, ReadsMoviesAndRefusesWhatCannotBeMade) {
  std::vector<MovieRecipe> movies;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseRecipe(kRecipe, &movies, &errors)) << Joined(errors);
  ASSERT_EQ(movies.size(), 2u);
  EXPECT_EQ(movies[0].file, "a.qmv");
  EXPECT_EQ(movies[0].frames, 10u);
  EXPECT_EQ(movies[0].shapes.size(), 1u);
  EXPECT_EQ(movies[1].disc, "release");
  EXPECT_EQ(movies[1].caption, "Hi there");
  EXPECT_EQ(movies[1].tones.size(), 2u);

  struct Case {
    const char* text;
    const char* fault;
  };
  // After the first row each text is a whole movie but for one fault: 60 is no multiple of 16, and
  // 256 is one above the range of a colour byte.
  const Case cases[] = {
      {"field 1 2 3 4 5 6\n", "a movie line comes first"},
      {"movie a.qmv both 60 32 1 30\nfield 0 0 0 0 0 0\ntone 1 1 0\n", "multiples of 16"},
      {"movie a.qmv both 64 32 0 30\nfield 0 0 0 0 0 0\ntone 1 1 0\n", "a movie has frames"},
      {"movie a.qmv both 64 32 1 0\nfield 0 0 0 0 0 0\ntone 1 1 0\n", "frame rate"},
      {"movie a.qmv nowhere 64 32 1 30\nfield 0 0 0 0 0 0\ntone 1 1 0\n", "dev, release or both"},
      {"movie a.qmv both 64 32 1 30\ntone 1 1 0\n", "field line"},
      {"movie a.qmv both 64 32 1 30\nfield 0 0 0 0 0 0\n", "takes a tone"},
      {"movie a.qmv both 64 32 1 30\nfield 0 0 0 0 0 256\ntone 1 1 0\n", "two colours"},
      {"movie a.qmv both 64 32 1 30\nfield 0 0 0 0 0 0\ntone 20000 1 0\n", "below 16000"},
      {"movie a.qmv both 64 32 1 30\nfield 0 0 0 0 0 0\ntone 1 1 0\nshape star 1 1 1 4 0 0 1 1\n",
       "disc or box"},
      {"movie a.qmv both 64 32 1 30\nfield 0 0 0 0 0 0\ntone 1 1 0\nwobble\n", "unknown line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    errors.clear();
    EXPECT_FALSE(ParseRecipe(c.text, &movies, &errors));
    EXPECT_TRUE(Mentions(errors, c.fault)) << Joined(errors);
  }
}

TEST(QmvRecipe, FramesShareTheTrackAndThePicturesMove) {
  std::vector<MovieRecipe> movies;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseRecipe(kRecipe, &movies, &errors)) << Joined(errors);
  const MovieRecipe& a = movies[0];
  // 20 frames a second: 1600 sample frames each, 16000 in all.
  EXPECT_EQ(FirstSampleOfFrame(a, 1), 1600u);
  EXPECT_EQ(FirstSampleOfFrame(a, 10), 16000u);
  const MovieRecipe& b = movies[1];
  std::uint32_t total = 0;
  for (std::uint32_t f = 0; f < 3; ++f) {
    // 32000 / 30 is no whole number, so the lengths vary by one. Starts rounded down would be 0,
    // 1066, 2133 and 3200, giving 1066, 1067 and 1067; the total must be exact, with no rounding
    // error adding up.
    const std::uint32_t n = FirstSampleOfFrame(b, f + 1) - FirstSampleOfFrame(b, f);
    EXPECT_TRUE(n == 1066u || n == 1067u) << n;
    total += n;
  }
  EXPECT_EQ(total, 3200u);
  const std::vector<std::int16_t> track = MakeTrack(a);
  ASSERT_EQ(track.size(), 2u * 16000u);
  int peakLeft = 0, peakRight = 0;
  for (std::size_t i = 0; i < track.size(); i += 2) {
    peakLeft = std::max(peakLeft, std::abs(int(track[i])));
    peakRight = std::max(peakRight, std::abs(int(track[i + 1])));
  }
  EXPECT_GT(peakLeft, 6000) << "a tone panned hard left";
  EXPECT_LT(peakRight, 10) << "and nothing on the right";
  EXPECT_EQ(track[0], 0) << "the track fades in";
  // The disc moves from the left to the right of the field.
  const std::vector<std::uint8_t> first = DrawFrame(a, 0, {}), lastFrame = DrawFrame(a, 9, {});
  // The 64 is the first movie's width, so this works for its frames only. Neither colour of its
  // field has any red, so red shows the white disc alone.
  auto red = [&](const std::vector<std::uint8_t>& rgb, int x, int y) { return rgb[(std::size_t(y) * 64 + x) * 3]; };
  // 0.1 and 0.9 of 64 are 6.4 and 57.6, and 16 is half the height: the disc's centre in the first
  // and in the last frame.
  EXPECT_EQ(red(first, 6, 16), 255);
  EXPECT_EQ(red(first, 57, 16), 0);
  EXPECT_EQ(red(lastFrame, 6, 16), 0);
  EXPECT_EQ(red(lastFrame, 57, 16), 255);
}

TEST(QmvProgram, WritesEveryMovieWithItsManifestLinesAndRefusesABadRecipe) {
  ScratchFolder dir;
  dir.Write("movies.txt", kRecipe);
  const std::string base = std::string(MD_QMV_PROGRAM) + " --recipe " + (dir / "movies.txt").string() + " --out " +
                           (dir / "out").string();
  ASSERT_EQ(std::system((base + " 2>" + (dir / "log").string()).c_str()), 0) << dir.Read("log");
  const std::string a = dir.Read("out/a.qmv"), b = dir.Read("out/sub/b.qmv");
  ASSERT_GT(a.size(), 64u);
  ASSERT_GT(b.size(), 64u);
  EXPECT_EQ(Be32(a, 20), 10u);
  EXPECT_EQ(Be32(b, 20), 3u);
  EXPECT_EQ(Be32(b, 84), 128u);
  const std::string manifest = dir.Read("out/movies.manifest");
  // The line breaks at both ends make this match a whole line, which also means that something
  // must come before the first entry.
  EXPECT_NE(manifest.find("\nbuild:movies/a.qmv a.qmv both\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\nbuild:movies/sub/b.qmv sub/b.qmv release\n"), std::string::npos) << manifest;
  // This movie has neither field nor tone. The same command is run again, and ">" truncates the
  // log, so only the second run's messages are searched.
  dir.Write("movies.txt", "movie a.qmv both 64 32 1 30\n");
  EXPECT_NE(std::system((base + " 2>" + (dir / "log").string()).c_str()), 0);
  EXPECT_NE(dir.Read("log").find("field line"), std::string::npos) << dir.Read("log");
}

}  // namespace
