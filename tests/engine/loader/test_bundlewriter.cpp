// The bundle writer: the archive's bytes word by word, what it refuses, and its
// command line.
#include "tools/bundle/bundlewriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

using namespace tools::bundle;

// Reads a big-endian word. The bytes are widened before shifting, since a plain byte becomes a
// signed int and 0x80 << 24 does not fit in one. The caller must make sure that at + 3 is inside
// the vector.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) | (std::uint32_t(bytes[at + 2]) << 8) |
         std::uint32_t(bytes[at + 3]);
}

TEST(BundleWriterTest, LaysOutHeaderDirectoryAndSectorAlignedMembers) {
  // The members cover a name that needs normalising, an empty file, and one that is a single byte
  // longer than a sector.
  const std::vector<BundleWriterMember> members = {
      {"FE\\Title.tga", std::string(100, 'a')},
      {"fe/empty.tga", ""},
      {"fe/big.tga", std::string(2049, 'b')},
  };
  std::vector<std::uint8_t> bytes;
  std::vector<BundleWriterEntry> entries;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildBundle(members, 2048, &bytes, &entries, &errors));
  // Header: sector size, count, directory sector, data sector; big-endian.
  EXPECT_EQ(WordAt(bytes, 0), 2048u);
  EXPECT_EQ(WordAt(bytes, 4), 3u);
  EXPECT_EQ(WordAt(bytes, 8), 1u);
  EXPECT_EQ(WordAt(bytes, 12), 2u);
  struct Expect {
    std::uint32_t sector, size;
  };
  // An empty member takes up no sector, so the big one starts at sector 3 as well. The 100 bytes
  // before them are padded out to fill sector 2.
  const Expect expect[] = {{2, 100}, {3, 0}, {3, 2049}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The directory is sector 1, and each entry is three words, 12 bytes.
    const std::size_t at = 2048 + i * 12;
    EXPECT_EQ(WordAt(bytes, at), BundleWriterHash(members[i].path));
    EXPECT_EQ(WordAt(bytes, at + 4), expect[i].sector);
    EXPECT_EQ(WordAt(bytes, at + 8), expect[i].size);
    EXPECT_EQ(entries[i].sector, expect[i].sector);
  }
  // The hash: h * 33 + byte from 0xFFFFFFFF over "fe/title.tga".
  std::uint32_t h = 0xFFFFFFFFu;
  // Worked out separately so that the check does not lean on BundleWriterHash. The sum wraps at
  // 2^32: the start value acts as -1, so the first step gives -33 + 102 ('f') = 69.
  for (char c : std::string("fe/title.tga")) h = h * 33u + static_cast<unsigned char>(c);
  EXPECT_EQ(WordAt(bytes, 2048), h);
  EXPECT_EQ(BundleWriterHash("FE\\Title.tga"), BundleWriterHash("fe/title.tga"));
  // Sector 2 starts at byte 4096 and sector 3 at 6144.
  EXPECT_EQ(std::string(bytes.begin() + 4096, bytes.begin() + 4196), std::string(100, 'a'));
  EXPECT_EQ(bytes[4196], 0);   // padding
  EXPECT_EQ(std::string(bytes.begin() + 6144, bytes.begin() + 6144 + 2049), std::string(2049, 'b'));
  // Header, directory, one sector for the title and two for the 2049 bytes make five; the last
  // holds one byte of data and 2047 of padding.
  EXPECT_EQ(bytes.size(), 5u * 2048);   // whole sectors
}

TEST(BundleWriterTest, RefusesWhatTheReaderCouldNotFind) {
  struct Case {
    const char* name;
    std::vector<BundleWriterMember> members;
    std::uint32_t sectorSize;
    const char* error;
  };
  // The two names in "one hash" both normalise to fe/a.tga, so a lookup could not tell them apart.
  // 48 is positive but leaves 16 when divided by 32.
  const std::vector<Case> cases = {
      {"no name", {{"", "x"}}, 2048, "has no name"},
      {"long name", {{std::string(256, 'n'), "x"}}, 2048, "names are shorter than 256"},
      {"one hash", {{"Fe/A.tga", "x"}, {"fe\\a.TGA", "y"}}, 2048, "have one name hash"},
      {"sector 0", {{"a", "x"}}, 0, "not a positive multiple of 32"},
      {"sector 48", {{"a", "x"}}, 48, "not a positive multiple of 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildBundle(c.members, c.sectorSize, &bytes, nullptr, &errors));
    // Must hold before errors.front() is read on the next line.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    // A refusal leaves no partial archive in the output.
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(BundleWriterTest, TheCommandLineWritesWhatTheLibraryBuilds) {
  ScratchFolder folder;
  folder.Write("src/portrait.raw", std::string(300, 'p'));
  folder.Write("src/font.raw", "glyphs");
  // The comment and the blank line must be skipped. The source path has no folder in front, so it
  // has to be resolved from where the list lies, not from the test's working directory.
  folder.Write("list.txt", "# members\nfe/captains/vantor.tga  src/portrait.raw\n\n");
  const std::string out = (folder / "out/Captains.res").string();
  const std::string command = std::string(MD_BUNDLE_PROGRAM) + " --out " + out + " --sector-size 64 --list " +
                              (folder / "list.txt").string() + " fe/fonts/engfonttext18=" +
                              (folder / "src/font.raw").string();
  // The test never makes the "out" folder, so the program has to.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::uint8_t> expected;
  std::vector<std::string> errors;
  // The expected order puts the list's member ahead of the one given directly on the command line.
  ASSERT_TRUE(BuildBundle({{"fe/captains/vantor.tga", std::string(300, 'p')}, {"fe/fonts/engfonttext18", "glyphs"}},
                          64, &expected, nullptr, &errors));
  const std::string written = folder.Read("out/Captains.res");
  EXPECT_EQ(written, std::string(expected.begin(), expected.end()));

  // A fault writes nothing.
  const std::string failing = std::string(MD_BUNDLE_PROGRAM) + " --out " + (folder / "none.res").string() +
                              " a=" + (folder / "src/missing.raw").string() + " 2>/dev/null";
  // The source file does not exist, so the exit status must be non-zero and no output file may be
  // left.
  EXPECT_NE(std::system(failing.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "none.res"));
  EXPECT_NE(std::system((std::string(MD_BUNDLE_PROGRAM) + " --sector-size x 2>/dev/null").c_str()), 0);
}

}  // namespace
