// md_cph: the volume list, the element records, the chunk layout of a
// ".cph" and the program.  The game's reader reads these files back in the
// physics tests.
#include "tools/cph/cphwriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"
#include "tools/common/namehash.h"

namespace {

using namespace tools::cph;

using toolstest::F32At;
using toolstest::U32At;

// A capsule has a length after its radius and a sphere has none, so the position starts one word
// later in a capsule's row. Whatever follows the position is the joint's name, which may itself
// contain blanks.
TEST(CphText, VolumesAreReadWithTheirJointsNames) {
  std::vector<std::string> errors;
  const std::vector<CphElement> v = ParseCphText(
      "# kind name radius [length] x y z joint\n"
      "capsule PHYSBONE_R_ARM 0.07 0.4 0 0.5 -0.26 bip01 r upperarm\n"
      "sphere  PHYSBONE_HEAD  0.14     0 0   0.08  bip01   head\n",
      &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].type, CPH_CAPSULE);
  EXPECT_EQ(v[0].name, "PHYSBONE_R_ARM");
  EXPECT_EQ(v[0].joint, "bip01 r upperarm");
  EXPECT_FLOAT_EQ(v[0].radius, 0.07f);
  EXPECT_FLOAT_EQ(v[0].height, 0.4f);
  // The matrix is an identity whose elements 12 to 14 hold the position, so y is at 13 and z at
  // 14.
  EXPECT_FLOAT_EQ(v[0].matrix[13], 0.5f);
  EXPECT_FLOAT_EQ(v[0].matrix[14], -0.26f);
  EXPECT_FLOAT_EQ(v[0].matrix[0], 1.0f);
  EXPECT_EQ(v[1].type, CPH_SPHERE);
  EXPECT_EQ(v[1].joint, "bip01 head") << "words joined by one blank";
  EXPECT_FLOAT_EQ(v[1].matrix[14], 0.08f);
  EXPECT_FLOAT_EQ(v[1].height, 0.0f);
}

TEST(CphText, BadLinesAreNamed) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"an unknown kind", "box B 1 0 0 0 bip01\n", "line 1: \"box\" is no volume"},
      {"no joint", "sphere H 0.1 0 0 0\n", "line 1: a sphere is its name, radius, x y z and its joint"},
      {"a capsule without its length", "capsule A 0.1 0 0 0 bip01\n", "x y z and its joint"},
      {"a word for a number", "# c\nsphere H big 0 0 0 bip01\n", "line 2: the numbers of H"},
      {"not finite", "sphere H 0.1 0 nan 0 bip01\n", "not all finite"},
      {"a radius of 0", "sphere H 0 0 0 0 bip01\n", "the radius is not above 0"},
      {"a capsule of no length", "capsule A 0.1 -1 0 0 0 bip01\n", "the length is not above 0"},
      {"nothing", "# nothing here\n", "no volumes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    ParseCphText(c.text, &errors);
    const std::string all = toolstest::Joined(errors);
    EXPECT_NE(all.find(c.error), std::string::npos) << c.what << ":\n" << all;
  }
}

TEST(CphFile, TheCountThenTheRecordsInOneContainer) {
  CphElement arm;
  arm.name = "PHYSBONE_L_LEG";
  arm.joint = "bip01 l thigh";
  arm.type = CPH_CAPSULE;
  arm.radius = 0.09f;
  arm.height = 0.66f;
  arm.matrix[14] = -0.42f;
  std::vector<std::uint8_t> file;
  std::vector<std::string> errors;
  ASSERT_TRUE(WriteCph({arm, arm}, &file, &errors)) << toolstest::Joined(errors);
  // The sum is the container's header of 8 bytes, the count chunk of 12 (a header of 8 and one
  // number), the header of the element chunk, and the two records.
  ASSERT_EQ(file.size(), 8u + 12u + 8u + 2u * CPH_ELEMENT_BYTES);
  EXPECT_EQ(U32At(file, 0), CPH_CHUNK_FILE);
  // A chunk's size leaves out its own header of 8 bytes.
  EXPECT_EQ(U32At(file, 4), file.size() - 8);
  EXPECT_EQ(U32At(file, 8), CPH_CHUNK_COUNT);
  EXPECT_EQ(U32At(file, 12), 4u);
  EXPECT_EQ(U32At(file, 16), 2u);
  EXPECT_EQ(U32At(file, 20), CPH_CHUNK_ELEMENTS);
  EXPECT_EQ(U32At(file, 24), 2u * CPH_ELEMENT_BYTES);
  // The records start at 8 + 12 + 8 = 28. Reading the second one also checks the record length,
  // since a wrong stride would shift every field.
  const std::size_t r = 28 + CPH_ELEMENT_BYTES;   // the second record
  // Matrix element 14 is at 14 * 4 = 56. The matrix fills 64 bytes, and each name after it takes
  // 32 bytes followed by its 4-byte hash.
  EXPECT_FLOAT_EQ(F32At(file, r + 56), -0.42f);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[r + 64])), "PHYSBONE_L_LEG");
  // The volume's name is hashed as it is written, but the joint's name in lower case.
  EXPECT_EQ(U32At(file, r + 96), tools::NameHash("PHYSBONE_L_LEG"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[r + 100])), "bip01 l thigh");
  EXPECT_EQ(U32At(file, r + 132), tools::LowerNameHash("bip01 l thigh"));
  EXPECT_EQ(U32At(file, r + 136), CPH_CAPSULE);
  EXPECT_FLOAT_EQ(F32At(file, r + 148), 0.66f);
  EXPECT_FLOAT_EQ(F32At(file, r + 152), 0.09f);
  EXPECT_EQ(U32At(file, r + 156), 0u);

  // A name's field has 32 bytes with the terminator, so 32 characters are one too many. One bad
  // element refuses the whole file, even though the first is good.
  CphElement longName = arm;
  longName.name = std::string(32, 'n');
  errors.clear();
  EXPECT_FALSE(WriteCph({arm, longName}, &file, &errors));
  EXPECT_NE(toolstest::Joined(errors).find("longer than 31"), std::string::npos);
  longName = arm;
  longName.joint = std::string(31, 'j');
  errors.clear();
  EXPECT_TRUE(WriteCph({longName}, &file, &errors)) << "31 characters and the terminator fit";
}

TEST(CphProgram, WritesTheFileOrSaysWhyNot) {
  ScratchFolder folder;
  folder.Write("good.txt", "sphere PHYSBONE_HEAD 0.14 0 0 0.08 bip01 head\n");
  folder.Write("bad.txt", "sphere PHYSBONE_HEAD -1 0 0 0 bip01 head\n");
  const std::string program = MD_CPH_PROGRAM;
  // The "out" folder does not exist yet, so the program has to create it.
  const std::string good = program + " --in " + (folder / "good.txt").string() + " --out " +
                           (folder / "out/good.cph").string() + " 2>/dev/null";
  EXPECT_EQ(std::system(good.c_str()), 0);
  std::vector<std::string> errors;
  std::vector<std::uint8_t> expected;
  // The same parser and writer give the expected bytes, so this checks how the program handles its
  // files, while the layout is left to the tests above.
  ASSERT_TRUE(WriteCph(ParseCphText(folder.Read("good.txt"), &errors), &expected, &errors));
  const std::string written = folder.Read("out/good.cph");
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);

  const std::string bad = program + " --in " + (folder / "bad.txt").string() + " --out " +
                          (folder / "bad.cph").string() + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  // A refused list must leave no file behind, not even an empty one that a later step could take
  // for a result.
  EXPECT_FALSE(std::filesystem::exists(folder / "bad.cph"));
}

}  // namespace
