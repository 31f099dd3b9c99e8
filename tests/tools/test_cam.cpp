// md_cam: the source text of timed keys, the resampling at 30 keys a second,
// each key's look-at rotation, the chunk layout of a ".cam" and the program.
#include "tools/cam/camwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"

namespace {

using namespace tools::cam;

using toolstest::F32At;
using toolstest::U32At;

std::vector<CamKey> FromText(const std::string& text, std::vector<std::string>* errors) {
  const std::vector<SourceKey> source = ParseCamText(text, errors);
  // Resampling is skipped after a parse error, so it never works on a partial list of keys. The
  // caller must pass an empty error list: an old entry would also end the function here.
  if (!errors->empty()) return {};
  return ResampleKeys(source, errors);
}

TEST(CamText, BadLinesAndBadKeysAreNamed) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // A key is the time, the camera's position, the point it looks at, the field of view and the
  // focal length. Lines are counted in the text, comments included, while keys are counted from 1
  // among the keys themselves. The last case has good numbers but its view is along the vertical z
  // axis, where no level right direction is defined; its message gives the time of the key.
  const Case cases[] = {
      {"too few numbers", "0 1 2 3 4 5 6 40\n", "line 1: a key is nine numbers"},
      {"a word", "# comment\n0 1 2 3 4 5 six 40 10\n", "line 2: "},
      {"not finite", "0 1 2 3 4 5 6 nan 10\n", "not a finite number"},
      {"trailing letters", "0 1 2 3 4 5 6 40x 10\n", "not a finite number"},
      {"no keys", "# nothing\n", "no keys"},
      {"times that stand still", "0 0 -10 5 0 0 0 40 10\n0 1 -10 5 0 0 0 40 10\n", "key 2: its time does not increase"},
      {"a field of view of 0", "0 0 -10 5 0 0 0 0 10\n", "key 1: the field of view is not positive"},
      {"a camera on its aim", "0 1 1 1 1 1 1 40 10\n", "on its aim or looks straight up or down"},
      {"a look straight down", "0 0 0 9 0 0 0 40 10\n1 0 -5 9 0 0 0 40 10\n", "at 0.0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    FromText(c.text, &errors);
    const std::string all = toolstest::Joined(errors);
    EXPECT_NE(all.find(c.error), std::string::npos) << c.what << ":\n" << all;
  }
}

TEST(CamText, KeysAreResampledAtThirtyASecond) {
  struct Case {
    const char* text;
    std::size_t keys;
  };
  // Both ends are kept, so one second gives 30 + 1 keys. The third text starts at 0.5 and spans
  // two seconds: 2 * 30 + 1 = 61, counted from the first key's time and not from zero. In the
  // last, 0.51 * 30 = 15.3 holds 15 whole steps, hence 16 keys.
  const Case cases[] = {
      {"0 0 -10 5 0 0 0 40 10\n", 1},
      {"0 0 -10 5 0 0 0 40 10\n1 10 -10 5 10 0 0 60 30\n", 31},
      {"0.5 0 -10 5 0 0 0 40 10\n1 10 -10 5 10 0 0 60 30\n2.5 0 -10 5 0 0 0 40 10\n", 61},
      {"0 0 -10 5 0 0 0 40 10\n0.51 10 -10 5 10 0 0 60 30\n", 16},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const std::vector<CamKey> keys = FromText(c.text, &errors);
    EXPECT_TRUE(errors.empty()) << toolstest::Joined(errors);
    EXPECT_EQ(keys.size(), c.keys) << c.text;
  }
  std::vector<std::string> errors;
  const std::vector<CamKey> keys = FromText("0 0 -10 5 0 0 0 40 10\n1 10 -10 5 10 0 0 60 30\n", &errors);
  ASSERT_EQ(keys.size(), 31u);
  // Key 15 is half a second in: half-way along every value.
  EXPECT_NEAR(keys[15].position[0], 5.0f, 1e-5f);
  EXPECT_NEAR(keys[15].target[0], 5.0f, 1e-5f);
  EXPECT_NEAR(keys[15].fov, 50.0f, 1e-4f);
  EXPECT_NEAR(keys[15].focalLength, 20.0f, 1e-4f);
  EXPECT_EQ(keys[30].position[0], 10.0f) << "the last key is the last source key";
}

TEST(CamLookAt, TheRotationsRowsAreTheCamerasRightUpAndBack) {
  struct Case {
    double eye[3];
    double target[3];
  };
  // In the last case the camera looks along -y. For an upright camera the rotation then has w = 0,
  // so a conversion that divides by w would break here while passing the others.
  const Case cases[] = {{{0, -10, 5}, {0, 0, 0}}, {{20, 3, 2}, {-1, 0, 1}}, {{-4, -4, 9}, {3, 2, 0}}, {{0, 10, 0}, {0, 0, 0}}};
  for (const Case& c : cases) {
    double q[4];
    ASSERT_TRUE(LookAtRotation(c.eye, c.target, q));
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12) << "unit";
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // Row 3 (back) and row 1 (right) of the rotation as the game builds it.
    const double back[3] = {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y};
    const double right[3] = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y};
    // From the aim to the camera, since the row under test points backwards. The first case gives
    // (0, -10, 5) / 11.18 = (0, -0.894, 0.447).
    double d[3] = {c.eye[0] - c.target[0], c.eye[1] - c.target[1], c.eye[2] - c.target[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], d[i] / length, 1e-9) << "back " << i;
    // z is the vertical axis, so a right direction without a z part means the camera has no roll.
    EXPECT_NEAR(right[2], 0.0, 1e-9) << "the right direction is level";
  }
}

TEST(CamFile, TheCountComesFirstThenEveryStreamOfCountValues) {
  std::vector<std::string> errors;
  // 0.1 seconds is three steps of 1/30, so there are four keys, and the sizes below follow: 4 * 12
  // = 48 bytes for a stream of points, 4 * 16 = 64 for the rotations and 4 * 4 = 16 for single
  // values.
  const std::vector<CamKey> keys = FromText("0 0 -10 5 0 0 0 40 10\n0.1 3 -10 5 3 0 0 40 10\n", &errors);
  ASSERT_EQ(keys.size(), 4u);
  const std::vector<std::uint8_t> file = WriteCam(keys);
  EXPECT_EQ(U32At(file, 0), 0x80000000u | CAM_CHUNK_ANIMATION);
  // A chunk's size leaves out its own 8 bytes of id and size; the children are stepped over by the
  // same rule.
  EXPECT_EQ(U32At(file, 4), file.size() - 8);
  struct Child {
    std::uint32_t id;
    std::uint32_t bytes;
  };
  const Child children[] = {{CAM_CHUNK_KEY_COUNT, 4},        {CAM_CHUNK_CAMERA_POSITIONS, 48},
                            {CAM_CHUNK_TARGET_POSITIONS, 48}, {CAM_CHUNK_ROTATIONS, 64},
                            {CAM_CHUNK_FIELDS_OF_VIEW, 16},   {CAM_CHUNK_FOCAL_LENGTHS, 16}};
  std::size_t at = 8;
  for (const Child& c : children) {
    EXPECT_EQ(U32At(file, at), c.id);
    EXPECT_EQ(U32At(file, at + 4), c.bytes);
    if (c.id == CAM_CHUNK_KEY_COUNT) {
      EXPECT_EQ(U32At(file, at + 8), 4u);
    } else if (c.id == CAM_CHUNK_CAMERA_POSITIONS) {
      // Skips the child's id and size and then three keys of 12 bytes.
      EXPECT_EQ(F32At(file, at + 8 + 12 * 3), 3.0f) << "last key's x";
    } else if (c.id == CAM_CHUNK_FIELDS_OF_VIEW) {
      EXPECT_EQ(F32At(file, at + 8), 40.0f);
    }
    at += 8 + c.bytes;
  }
  // The children fill the file exactly, with no padding between or after them.
  EXPECT_EQ(at, file.size());
}

TEST(CamProgram, WritesTheFileOrSaysWhyNot) {
  ScratchFolder folder;
  folder.Write("good.txt", "# a slide\n0 0 -10 5 0 0 0 40 10\n1 10 -10 5 10 0 0 60 30\n");
  folder.Write("bad.txt", "0 0 -10 5 0 0 0 40 10\n0 0 -10 5 0 0 0 40 10\n");
  const std::string program = MD_CAM_PROGRAM;
  // Nothing here makes the "out" folder, so the program has to create it.
  const std::string good = program + " --in " + (folder / "good.txt").string() + " --out " +
                           (folder / "out/good.cam").string() + " 2>/dev/null";
  EXPECT_EQ(std::system(good.c_str()), 0);
  std::vector<std::string> errors;
  const std::vector<std::uint8_t> expected = WriteCam(FromText(folder.Read("good.txt"), &errors));
  const std::string written = folder.Read("out/good.cam");
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);

  const std::string bad = program + " --in " + (folder / "bad.txt").string() + " --out " +
                          (folder / "bad.cam").string() + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "bad.cam"));
  // The shell removes the redirection, which leaves --in as the last argument with no value after
  // it.
  EXPECT_NE(std::system((program + " --in 2>/dev/null").c_str()), 0);
}

}  // namespace
