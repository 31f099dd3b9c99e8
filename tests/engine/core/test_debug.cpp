// Debug helpers: assertions and breaks, bounded formatting, byte swapping,
// colour conversion, singletons and debug files on the host.
#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/debugfile.h"
#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/snprintf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "sdk/hostio/hostio.h"

namespace {

// ---- assertions and breaks -----------------------------------------------------------

TEST(AssertFailDeathTest, HaltsWithTheFormattedMessageOnTheReportChannel) {
  // The statement runs in a child process, and its error output is matched against a regular
  // expression. That is why the stars, brackets and points are escaped. The final argument, true,
  // asks for the halt.
  EXPECT_DEATH(tzAssertFail("count > 0", "player.cpp", 42, true),
               "\\*\\*\\* Assertion failed! \\[count > 0\\] in player\\.cpp line 42");
}

// GoogleTest runs suites whose names end in DeathTest before the others, so keep that ending when
// renaming.
TEST(AssertFailDeathTest, TheCheckMacroHaltsOnAFalseCondition) {
#if TZ_RELEASE
  GTEST_SKIP() << "the release configuration has no checks";
#else
  int value = 3;
  // The message carries the source text of the condition, not the values in it, so rewording the
  // condition changes the expected pattern.
  EXPECT_DEATH(TZ_ASSERT(value == 4), "Assertion failed! \\[value == 4\\]");
#endif
}

TEST(AssertFailDeathTest, BreakSaysItHalted) {
  EXPECT_DEATH(tzBreak(), "tzBreak: program halted");
}

TEST(AssertFail, WithoutBreakReportsAndReturns) {
  ::testing::internal::CaptureStderr();
  // With false as the last argument the call must come back. If it halted, the capture would never
  // be read and the test process would end here.
  tzAssertFail("ready", "loader.cpp", 7, false);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("*** Assertion failed! [ready] in loader.cpp line 7"), std::string::npos) << report;
}

TEST(AssertFail, TheCheckMacroPassesATrueCondition) {
  int value = 4;
  TZ_ASSERT(value == 4);
  SUCCEED();
}

// ---- bounded formatting -----------------------------------------------------------------

struct ReportFormatCase {
  // Becomes part of the test's name through the generator below, so it must be unique and consist
  // of letters and digits.
  const char* name;
  // Must lie between 1 and 31, since the test reads the bytes at size - 1 and at size in a buffer
  // of 32.
  unsigned long size;
  const char* text;
  const char* expected;
};

class SNPrintfCut : public ::testing::TestWithParam<ReportFormatCase> {};

TEST_P(SNPrintfCut, KeepsAtMostSizeLessTwoCharactersAndTerminates) {
  const ReportFormatCase& c = GetParam();
  char buffer[32];
  // The filler makes every byte that is written, or wrongly left alone, show up in the checks
  // below.
  std::memset(buffer, '#', sizeof(buffer));
  tzSNPrintf(buffer, c.size, "%s", c.text);
  EXPECT_STREQ(buffer, c.expected);
  // The last byte is cleared however short the text is: "abc" into 16 ends at index 3, yet index
  // 15 must be zero too. For ten letters into 8, letters fill 0 to 5, zeros fill 6 and 7, and
  // index 8 keeps its filler.
  EXPECT_EQ(buffer[c.size - 1], '\0');
  EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SNPrintfCut,
    ::testing::Values(ReportFormatCase{"TenLettersIntoEight", 8, "abcdefghij", "abcdef"},
                      ReportFormatCase{"FitsWithRoomToSpare", 16, "abc", "abc"},
                      ReportFormatCase{"ExactlySizeLessTwo", 5, "abc", "abc"},
                      ReportFormatCase{"SizeLessOneIsCut", 4, "abc", "ab"},
                      ReportFormatCase{"SizeTwoHoldsNothing", 2, "abc", ""},
                      ReportFormatCase{"SizeOneHoldsNothing", 1, "abc", ""}),
    [](const ::testing::TestParamInfo<ReportFormatCase>& param) { return std::string(param.param.name); });

TEST(SNPrintf, TenLettersIntoEightBytesLeaveZerosInTheSeventhAndEighth) {
  char buffer[8];
  std::memset(buffer, '#', sizeof(buffer));
  tzSNPrintf(buffer, sizeof(buffer), "%s", "abcdefghij");
  // Compared by explicit length, so the letters are checked apart from the two zeros that follow
  // them.
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_EQ(buffer[6], '\0');
  EXPECT_EQ(buffer[7], '\0');
}

TEST(SNPrintf, FormatsArguments) {
  char buffer[32];
  tzSNPrintf(buffer, sizeof(buffer), "%s %d %c", "team", 5, 'x');
  EXPECT_STREQ(buffer, "team 5 x");
}

TEST(SNPrintf, SizeZeroIsRefusedWithoutWriting) {
  char buffer[4] = {'#', '#', '#', '#'};
  ::testing::internal::CaptureStderr();
  // Passing the address one byte in leaves a filler byte in front, so a write just before the
  // destination would show as well as one at or after it.
  tzSNPrintf(buffer + 1, 0, "%s", "abc");
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(buffer, 4), "####");
  EXPECT_NE(report.find("refused"), std::string::npos);
}

// ---- byte swapping -----------------------------------------------------------------------

TEST(SwapEndian, ReversesTheBytes) {
  // The bytes change places but keep their own bits: 0x80000001 becomes 0x01000080, where
  // reversing the bits would return the same number.
  const struct {
    u32 value, swapped;
  } words[] = {{0x11223344u, 0x44332211u}, {0x000000FFu, 0xFF000000u}, {0x80000001u, 0x01000080u}, {0, 0}};
  for (const auto& w : words) {
    u32 out = 0;
    tzSwapEndian(w.value, &out);
    EXPECT_EQ(out, w.swapped) << std::hex << w.value;
  }
  const struct {
    u16 value, swapped;
  } halves[] = {{0x1122, 0x2211}, {0x00FF, 0xFF00}, {0x8001, 0x0180}};
  for (const auto& h : halves) {
    u16 out = 0;
    tzSwapEndian(h.value, &out);
    EXPECT_EQ(out, h.swapped) << std::hex << h.value;
  }
}

// ---- colours -------------------------------------------------------------------------------

TEST(Colour, SetStoresRedGreenBlueAlphaInOrder) {
  tzColour colour;
  colour.Set(1, 2, 3, 4);
  EXPECT_EQ(colour.c[0], 1);
  EXPECT_EQ(colour.c[1], 2);
  EXPECT_EQ(colour.c[2], 3);
  EXPECT_EQ(colour.c[3], 4);
}

TEST(Colour, ConvertTruncatesAndWraps) {
  // Each channel is multiplied by 255, truncated toward zero and cut to its low eight bits. So
  // 0.999 gives 254.745 and then 254, and 2.0 gives 510, which is 256 + 254. Nothing is clamped to
  // 0 or 255. The huge values first saturate to the largest and smallest 32-bit integers, whose
  // low bytes are 255 and 0.
  const struct {
    f32 in;
    u8 out;
  } channels[] = {
      {1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {0.999f, 254},
      {2.0f, 254},     // 510 wraps to 254
      {-0.5f, 129},    // -127 wraps to 129
      {-0.001f, 0},    // -0.255 truncates toward zero
      {1e30f, 255},    // saturates to the largest integer first
      {-1e30f, 0},
  };
  for (const auto& ch : channels) {
    tzFloatColour in = {{ch.in, 0.0f, 0.0f, 0.0f}};
    tzColour out;
    ConvertColour(out, in);
    EXPECT_EQ(out.c[0], ch.out) << ch.in;
  }
}

TEST(Colour, ConvertsEveryChannel) {
  tzFloatColour in = {{1.0f, 0.5f, 0.0f, 1.0f}};
  tzColour out;
  ConvertColour(out, in);
  EXPECT_EQ(out.c[0], 255);
  EXPECT_EQ(out.c[1], 127);
  EXPECT_EQ(out.c[2], 0);
  EXPECT_EQ(out.c[3], 255);
}

// ---- singletons ------------------------------------------------------------------------------

struct CountedSingleton : tzSingleton<CountedSingleton> {
  CountedSingleton() { ++constructed; }
  ~CountedSingleton() { ++destroyed; }
  static inline int constructed = 0;
  static inline int destroyed = 0;
  // The alignment of this member raises that of the whole class to at least 32, which gives the
  // address check in the test something to prove.
  alignas(32) int value = 17;
};

TEST(Singleton, CreatesOnceAndDestroysOnce) {
  // The counters are static and outlive the test, so they are reset here for the case that the
  // tests are repeated in one process.
  CountedSingleton::constructed = CountedSingleton::destroyed = 0;
  EXPECT_EQ(CountedSingleton::s_pInstance, nullptr);
  tzSingleton<CountedSingleton>::CreateInstance();
  CountedSingleton* first = CountedSingleton::s_pInstance;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->value, 17);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % alignof(CountedSingleton), 0u);
  // A second creation must keep the existing object. Replacing it would change the pointer and
  // raise the constructor count to 2.
  tzSingleton<CountedSingleton>::CreateInstance();
  EXPECT_EQ(CountedSingleton::s_pInstance, first);
  EXPECT_EQ(CountedSingleton::constructed, 1);

  tzSingleton<CountedSingleton>::DestroyInstance();
  EXPECT_EQ(CountedSingleton::s_pInstance, nullptr);
  EXPECT_EQ(CountedSingleton::destroyed, 1);
  // With the pointer already null, another destruction does nothing, and the count stays at 1.
  tzSingleton<CountedSingleton>::DestroyInstance();
  EXPECT_EQ(CountedSingleton::destroyed, 1);
}

// ---- debug files -------------------------------------------------------------------------------

class DebugFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep test programs running side by side, and tests within
    // one program, out of each other's directories.
    root_ = std::filesystem::temp_directory_path() /
            ("md_debugfile_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since a leftover file
    // would upset the append cases.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // Must come before a debug file is opened, because the names the tests pass are taken relative
    // to this root.
    ASSERT_TRUE(HostIOSetRoot(root_.c_str()));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Reads through the standard library, independently of the functions under test, and in binary
  // so that line ends are not converted. A missing file gives an empty string.
  std::string Read(const char* name) {
    std::ifstream in(root_ / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // file is opened again.
  void WriteExisting(const char* name, const char* text) { std::ofstream(root_ / name, std::ios::binary) << text; }

  std::filesystem::path root_;
};

TEST_F(DebugFile, OpenModesTruncateOrAppend) {
  const struct {
    bool binary, append;
    const char* expected;
  } modes[] = {
      {false, false, "new"},    // "wt"
      {false, true, "oldnew"},  // "awt"
      {true, false, "new"},     // "wb"
      {true, true, "new"},      // "wb": binary wins over append
  };
  for (const auto& m : modes) {
    // Puts the old text back for each mode, so that "oldnew" can come only from appending and not
    // from an earlier row.
    WriteExisting("dump.txt", "old");
    void* file = tzOpenFileDebug("dump.txt", m.binary, m.append);
    ASSERT_NE(file, nullptr);
    tzWriteLineDebug(file, "new", false);
    // The line was written without a flush, so the file must be closed before its content is read
    // back.
    tzCloseFileDebug(file);
    EXPECT_EQ(Read("dump.txt"), m.expected) << "binary " << m.binary << " append " << m.append;
  }
}

TEST_F(DebugFile, WritesTextExactlyAndFlushes) {
  void* file = tzOpenFileDebug("log.txt", false, false);
  ASSERT_NE(file, nullptr);
  // The flush flag is what lets the text be read while the file is still open. No line end is
  // added: the next write continues directly after "one".
  tzWriteLineDebug(file, "line one", true);
  EXPECT_EQ(Read("log.txt"), "line one");
  tzWriteLineDebug(file, "\tsecond\n", false);
  // The second line was written with the flag off, so this call has to bring it to disk before the
  // read.
  tzFlushFileDebug(file);
  EXPECT_EQ(Read("log.txt"), "line one\tsecond\n");
  tzCloseFileDebug(file);
}

TEST_F(DebugFile, RefusalsAreReported) {
  ::testing::internal::CaptureStderr();
  // The name climbs out of the root, so opening it is refused with null and a report.
  EXPECT_EQ(tzOpenFileDebug("../outside.txt", false, false), nullptr);
  // A null handle, such as a refused open returns, is reported and otherwise ignored, so the calls
  // come back and the test goes on.
  tzWriteLineDebug(nullptr, "lost", true);
  tzCloseFileDebug(nullptr);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("tzOpenFileDebug"), std::string::npos) << report;
  EXPECT_NE(report.find("tzWriteLineDebug: refused"), std::string::npos) << report;
  EXPECT_NE(report.find("tzCloseFileDebug: refused"), std::string::npos) << report;
  // Null alone would not show that nothing was created, so the place the name points to is checked
  // as well.
  EXPECT_FALSE(std::filesystem::exists(root_.parent_path() / "outside.txt"));
}

}  // namespace
