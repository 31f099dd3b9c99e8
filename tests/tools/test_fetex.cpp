// md_fetex: the texture list's bundles and states, its refusals, the bundles'
// members (texture records as a ".glt" holds them) and the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/tools_test_util.h"
#include "tools/bundle/bundlewriter.h"
#include "tools/fetex/fetexwriter.h"

namespace fs = std::filesystem;
namespace fetex = tools::fetex;

namespace {

// Parses one list whose two bundles share a texture, then packs the second bundle and compares its
// bytes with an independently encoded record.
TEST(FetexTool, TexturesGoIntoTheBundlesOfTheirKeys) {
  std::vector<std::string> errors;
  // The key column may name several bundles: "Main,Game" puts fe/a in both, so Main ends with one
  // texture and Game with two. Text from "#" on is a remark and must not reach the state.
  const auto bundles = fetex::ParseTextureList(
      "bundle Main art/fe/MainUI.Dmn frontend\n"
      "bundle Game art/fe/InGameUI.Res match   # the match's\n"
      "Main,Game  fe/a  IA8    8x8   solid 255,255,255,255\n"
      "Game       fe/b  RGB565 16x8  ramp 0,0,0,255 255,255,255,255\n",
      "textures.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(bundles.size(), 2u);
  EXPECT_EQ(bundles[0].path, "art/fe/MainUI.Dmn");
  EXPECT_EQ(bundles[0].state, "frontend");
  ASSERT_EQ(bundles[0].textures.size(), 1u);
  EXPECT_EQ(bundles[1].state, "match");
  ASSERT_EQ(bundles[1].textures.size(), 2u);
  // Textures keep the order of their lines, so fe/b, listed second for Game, has index 1.
  EXPECT_EQ(bundles[1].textures[1].name, "fe/b");
  EXPECT_EQ(bundles[1].textures[1].format, tools::glt::GltFormat::RGB565);

  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(fetex::BuildTextureBundle(bundles[1], &bytes, &errors)) << toolstest::Joined(errors);
  // The directory: one entry a texture, by its name's hash, each member the
  // texture's record.
  const std::uint32_t sector = toolstest::U32At(bytes, 0);
  // The header's words are the sector size at 0, the entry count at 4 and the directory's first
  // sector at 8. Positions are counted in sectors, so they are multiplied by the sector size to
  // give byte offsets.
  ASSERT_EQ(toolstest::U32At(bytes, 4), 2u);
  const std::size_t directory = std::size_t(toolstest::U32At(bytes, 8)) * sector;
  std::vector<std::uint8_t> record;
  std::string error;
  ASSERT_TRUE(GltEncodeTexture(bundles[1].textures[1], &record, &error)) << error;
  // A directory entry takes 12 bytes: hash, first sector, length in bytes. Adding 12 therefore
  // skips fe/a's entry and reads the second one, fe/b's.
  EXPECT_EQ(toolstest::U32At(bytes, directory + 12), tools::bundle::BundleWriterHash("fe/b"));
  EXPECT_EQ(toolstest::U32At(bytes, directory + 12 + 8), record.size());
  const std::size_t at = std::size_t(toolstest::U32At(bytes, directory + 12 + 4)) * sector;
  EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)));
}

TEST(FetexTool, FaultyListsAreRefused) {
  struct Case {
    std::string text;
    const char* error;
  };
  // A valid bundle line to build on: what a case appends is then the fault. Alone it is a fault
  // too, as a bundle needs a texture.
  const std::string b = "bundle M art/fe/m.res frontend\n";
  // Each case pairs a list with a fragment of the message it must give. Two stored paths that
  // differ just in case, such as art/fe/m.res and ART/FE/M.res, count as the same place.
  const Case cases[] = {
      {"bundle M art/fe/m.res menu\n", "unknown state \"menu\""},
      {b + "bundle M art/fe/n.res match\nM fe/a IA8 8x8 solid 1,1,1,1\n", "the key \"M\" names two bundles"},
      {b + "bundle N ART/FE/M.res match\nM,N fe/a IA8 8x8 solid 1,1,1,1\n", "two bundles are stored at"},
      {b + "X fe/a IA8 8x8 solid 1,1,1,1\n", "no bundle line above names the key \"X\""},
      {b + "M fe/a IA8 8x8 solid 1,1,1,1\nM fe/a IA8 8x8 solid 2,2,2,2\n", "\"fe/a\" is in the bundle M twice"},
      {b + "M fe/Upper IA8 8x8 solid 1,1,1,1\n", "is not lower case"},
      {b + "M fe/a IA9 8x8 solid 1,1,1,1\n", "textures.txt:2: unknown format"},
      {b, "the bundle M holds no texture"},
      {"bundle M,N art/fe/m.res frontend\n", "holds a comma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh vector for each case, so that a message left by an earlier list cannot satisfy the
    // search.
    std::vector<std::string> errors;
    fetex::ParseTextureList(c.text, "textures.txt", &errors);
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << toolstest::Joined(errors);
  }
}

TEST(FetexTool, TheCommandLineWritesEveryBundleOrNone) {
  const fs::path root = toolstest::FreshTempDir("md_fetex_test");
  ASSERT_FALSE(root.empty());
  fs::create_directories(root);
  // The temporary stream closes at the end of the statement, so the list is on disc before the
  // program starts.
  std::ofstream(root / "textures.txt") << "bundle A art/fe/A.Res frontend\nbundle B art/fe/B.Dmn match\n"
                                          "A,B fe/a IA8 8x8 solid 1,1,1,1\n";
  const std::string command = std::string(MD_FETEX_PROGRAM) + " --list " + (root / "textures.txt").string() +
                              " --out " + (root / "out").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "out/art/fe/A.Res"));
  EXPECT_TRUE(fs::exists(root / "out/art/fe/B.Dmn"));
  // Removes the first run's output; otherwise the last check could not tell old files from newly
  // written ones.
  fs::remove_all(root / "out");
  // Bundle A is sound and comes first; the fault is in B, whose 7 texels across are no whole
  // number of tiles. A missing out folder then shows that A was not written before B failed.
  std::ofstream(root / "textures.txt") << "bundle A art/fe/A.Res frontend\nbundle B art/fe/B.Dmn match\n"
                                          "A fe/a IA8 8x8 solid 1,1,1,1\nB fe/b IA8 7x8 solid 1,1,1,1\n";
  EXPECT_NE(std::system(command.c_str()), 0) << "an IA8 texture of no whole tiles";
  EXPECT_FALSE(fs::exists(root / "out"));
  fs::remove_all(root);
}

}  // namespace
