// The path rule shared by the disc, the host folder and the disc builder.
#include "sdk/dvd/dvd_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One input with the normalised path it must give.
struct PathCase {
  const char* in;
  const char* out;   // null: refused
};

// Leading separators are dropped, backslashes become slashes and A to Z are lowered. An empty
// segment, a trailing separator, or a segment that is exactly "." or ".." is refused, while "..."
// and "..b" are ordinary names. The characters in "@[`{" sit just outside A to Z and a to z in
// ASCII, so a range check off by one would change them.
const PathCase kPathCases[] = {
    // accepted
    {"flushfile.txt", "flushfile.txt"},
    {"GameTweaks.ini", "gametweaks.ini"},
    {"/audio/data/brevanne.pool", "audio/data/brevanne.pool"},
    {"///art/fe/x.fen", "art/fe/x.fen"},
    {"\\art\\FE\\MainUI.Dmn", "art/fe/mainui.dmn"},
    {"/\\/art", "art"},
    {"Environment/Vantor_Stadium/Vantor_Stadium", "environment/vantor_stadium/vantor_stadium"},
    {"art/.hidden", "art/.hidden"},
    {"a/...", "a/..."},
    {"a/..b/c.", "a/..b/c."},
    {"caf\xC3\x89.txt", "caf\xC3\x89.txt"},   // only A..Z are lowered
    {"@[`{", "@[`{"},
    // refused
    {"", nullptr},
    {"/", nullptr},
    {"\\\\", nullptr},
    {".", nullptr},
    {"..", nullptr},
    {"../x", nullptr},
    {"a/../x", nullptr},
    {"a\\..\\x", nullptr},
    {"a/./x", nullptr},
    {"a/.", nullptr},
    {"a//b", nullptr},
    {"a\\/b", nullptr},
    {"a/", nullptr},
    {"a\\", nullptr},
};

TEST(DVDNormalisePath, FollowsTheRule) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.in);
    char out[DVD_PATH_MAX];
    // Filled with junk so that an empty string after a refusal must have been written by the call.
    std::memset(out, 'x', sizeof out);
    const char* why = nullptr;
    const bool ok = DVDNormalisePath(c.in, out, sizeof out, &why);
    if (c.out != nullptr) {
      EXPECT_TRUE(ok) << why;
      EXPECT_STREQ(out, c.out);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(why, nullptr);
      EXPECT_STREQ(out, "");   // nothing half-made is left to open
    }
  }
}

TEST(DVDNormalisePath, IsIdempotent) {
  for (const PathCase& c : kPathCases) {
    if (c.out == nullptr) continue;
    char again[DVD_PATH_MAX];
    // A normalised path must pass through unchanged, so code may normalise twice without harm. The
    // reason argument may be left out.
    ASSERT_TRUE(DVDNormalisePath(c.out, again, sizeof again));
    EXPECT_STREQ(again, c.out);
  }
}

TEST(DVDNormalisePath, RefusesWhatDoesNotFit) {
  char out[8];
  EXPECT_TRUE(DVDNormalisePath("/abcdefg", out, sizeof out));   // 7 characters and the terminator
  EXPECT_STREQ(out, "abcdefg");
  const char* why = nullptr;
  // Eight characters need nine bytes with the terminator, one more than there are.
  EXPECT_FALSE(DVDNormalisePath("abcdefgh", out, sizeof out, &why));
  EXPECT_STREQ(why, "the path is too long");
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(DVDNormalisePath("a", out, 0));
  EXPECT_FALSE(DVDNormalisePath(nullptr, out, sizeof out));
  EXPECT_FALSE(DVDNormalisePath("a", nullptr, 8));

  // DVD_PATH_MAX counts the terminator, so the longest path has one character fewer.
  const std::string longest(DVD_PATH_MAX - 1, 'a');
  char full[DVD_PATH_MAX];
  EXPECT_TRUE(DVDNormalisePath(longest.c_str(), full, sizeof full));
  EXPECT_FALSE(DVDNormalisePath((longest + "a").c_str(), full, sizeof full));
}

TEST(DVDFolderBesideExecutable, NamesAFolderNextToTheProgram) {
  char folder[4096];
  ASSERT_TRUE(DVDFolderBesideExecutable("disc", folder, sizeof folder));
  const std::string text = folder;
  // Keeps the subtraction below from wrapping around on a short string.
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(text.size() - 5), "/disc");
  // Even "/disc" alone needs six bytes with its terminator.
  char tiny[4];
  EXPECT_FALSE(DVDFolderBesideExecutable("disc", tiny, sizeof tiny));
}

}  // namespace
