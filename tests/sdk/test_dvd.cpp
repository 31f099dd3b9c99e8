// The disc library over a folder: confinement, entries and blocking reads.
#include "sdk/dvd/dvd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

// Runs the disc library over a real scratch folder that serves as the disc, with a second folder
// beside it as the forbidden outside. SetUp fills both and points the library's root at the first,
// and each test then opens, reads or numbers files through the DVD calls. Refusals are checked
// twice over, by the returned value and by the text printed on stderr, because a merely missing
// file must fail without any report. The root and the entry table belong to the library and not to
// the fixture, so SetUp sets the root anew for each test.
class DiscTest : public testing::Test {
protected:
  void SetUp() override {
    m_Disc.Write("flushfile.txt", "flush");
    m_Disc.Write("art/fe/mainui.dmn", Pattern(100));
    m_Disc.Write("empty.bin", "");
    m_Outside.Write("secret.txt", "outside the disc");
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    DVDInit();
  }

  // Byte i holds the value i, so a byte read back tells which offset it came from as long as n is
  // at most 256.
  static std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i);
    return s;
  }

  // Opens path with the report channel captured; returns what was printed.
  static std::string OpenReporting(const char* path, bool* opened, DVDFileInfo* info) {
    // Googletest allows one stderr capture at a time, so a caller must not be capturing already;
    // fetching the text ends this one.
    testing::internal::CaptureStderr();
    *opened = DVDOpen(path, info);
    return testing::internal::GetCapturedStderr();
  }

  ScratchFolder m_Disc;
  ScratchFolder m_Outside;
};

TEST_F(DiscTest, OpensByAnySpellingOfTheNormalisedPath) {
  // Case, backslashes and leading slashes do not matter, even two of them, while a doubled slash
  // inside the path is refused in the next test.
  for (const char* path : {"art/fe/mainui.dmn", "/art/fe/MainUI.Dmn", "\\ART\\FE\\MAINUI.DMN", "//Art/fe/mainui.dmn"}) {
    SCOPED_TRACE(path);
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen(path, &info));
    EXPECT_EQ(info.length, 100u);
    EXPECT_EQ(info.startAddr, 0u);
    EXPECT_EQ(info.cb.state, DVD_STATE_END);
    EXPECT_TRUE(DVDClose(&info));
  }
}

TEST_F(DiscTest, AMissingFileIsQuietAndARefusalIsReported) {
  struct Case {
    const char* path;
    bool reported;
    const char* reason;   // part of the report
  };
  const Case cases[] = {
      {"missing.txt", false, ""},
      {"art/missing/x.txt", false, ""},
      {"flushfile.txt/x", false, ""},   // a file used as a folder: nothing of that name
      {"../x", true, "\"..\""},
      {"art//fe/mainui.dmn", true, "empty segment"},
      {"", true, "empty"},
      {"art", true, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DVDFileInfo info;
    // Starts as true so that the check below passes only if the open really returned false.
    bool opened = true;
    const std::string report = OpenReporting(c.path, &opened, &info);
    EXPECT_FALSE(opened);
    if (c.reported) {
      EXPECT_NE(report.find("refused"), std::string::npos) << report;
      EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    } else {
      EXPECT_EQ(report, "");
    }
  }
}

TEST_F(DiscTest, SymbolicLinksAreRefusedWhereverTheyPoint) {
  // Four links cover a file and a folder, each pointing once outside the disc and once inside it.
  // The folder links are met in the middle of a path, so checking the last segment alone would not
  // catch them.
  ASSERT_EQ(symlink((m_Outside.Path() / "secret.txt").c_str(), (m_Disc.Path() / "escape.txt").c_str()), 0);
  ASSERT_EQ(symlink(m_Outside.Path().c_str(), (m_Disc.Path() / "outside").c_str()), 0);
  ASSERT_EQ(symlink("flushfile.txt", (m_Disc.Path() / "inner.txt").c_str()), 0);
  ASSERT_EQ(symlink("art", (m_Disc.Path() / "artlink").c_str()), 0);
  for (const char* path : {"escape.txt", "outside/secret.txt", "inner.txt", "artlink/fe/mainui.dmn"}) {
    SCOPED_TRACE(path);
    DVDFileInfo info;
    bool opened = true;
    const std::string report = OpenReporting(path, &opened, &info);
    EXPECT_FALSE(opened);
    EXPECT_NE(report.find("symbolic link"), std::string::npos) << report;
    // The entry lookup takes a path too, so it must refuse the same links and not hand out a
    // number for one.
    testing::internal::CaptureStderr();
    EXPECT_EQ(DVDConvertPathToEntrynum(path), DVD_NO_ENTRY);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("symbolic link"), std::string::npos);
  }
}

TEST_F(DiscTest, AFifoIsRefusedWithoutWaiting) {
  // A plain blocking open of a FIFO for reading waits until some writer appears. None ever does
  // here, so a library that opened it that way would hang the test.
  ASSERT_EQ(mkfifo((m_Disc.Path() / "pipe").c_str(), 0600), 0);
  DVDFileInfo info;
  bool opened = true;
  const std::string report = OpenReporting("pipe", &opened, &info);
  EXPECT_FALSE(opened);
  EXPECT_NE(report.find("not a regular file"), std::string::npos) << report;
}

TEST_F(DiscTest, BlockingReadsAtOffsets) {
  DVDFileInfo info;
  ASSERT_TRUE(DVDOpen("art/fe/mainui.dmn", &info));
  const std::string pattern = Pattern(100);
  struct Case {
    std::int32_t offset, length, expect;
  };
  // The file has 100 bytes, so a read returns the smaller of the length asked for and what
  // remains: at 64 that is 36 of 64, at 96 it is 4 of 32. Starting at or past the end gives 0,
  // which is not an error.
  const Case cases[] = {
      {0, 32, 32}, {32, 32, 32}, {64, 64, 36},   // the tail comes back short
      {96, 32, 4}, {100, 32, 0}, {500, 32, 0},   // at and past the end
      {5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
    // The eight extra bytes keep the '#' check below inside the buffer even when a read fills its
    // whole length, as at offset 0 with 32.
    std::vector<char> buffer(static_cast<std::size_t>(c.length) + 8, '#');
    EXPECT_EQ(DVDRead(&info, buffer.data(), c.length, c.offset), c.expect);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(c.expect)),
              pattern.substr(static_cast<std::size_t>(c.offset) < pattern.size() ? c.offset : 0,
                             static_cast<std::size_t>(c.expect)));
    EXPECT_EQ(buffer[static_cast<std::size_t>(c.expect)], '#');   // nothing past what was read
    EXPECT_EQ(info.cb.state, DVD_STATE_END);
    EXPECT_EQ(info.cb.transferredSize, static_cast<std::uint32_t>(c.expect));
  }
  char byte;
  // Offset 99 is the last byte of the file, and its value is 99 as well.
  EXPECT_EQ(DVDReadPrio(&info, &byte, 1, 99, 0), 1);
  EXPECT_EQ(byte, static_cast<char>(99));
  EXPECT_TRUE(DVDClose(&info));
}

TEST_F(DiscTest, BadReadsAndClosesAreRefused) {
  DVDFileInfo info;
  ASSERT_TRUE(DVDOpen("flushfile.txt", &info));
  char buffer[32];
  testing::internal::CaptureStderr();
  // Errors are negative, which keeps them apart from the 0 of a read at the end of the file.
  EXPECT_LT(DVDRead(&info, buffer, -1, 0), 0);
  EXPECT_LT(DVDRead(&info, buffer, 32, -32), 0);
  EXPECT_LT(DVDRead(&info, nullptr, 32, 0), 0);
  EXPECT_TRUE(DVDClose(&info));
  // The close above succeeded, so the same info now counts as not open, and both a further read
  // and a second close fail.
  EXPECT_LT(DVDRead(&info, buffer, 32, 0), 0);
  EXPECT_FALSE(DVDClose(&info));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused a read of -1 bytes"), std::string::npos) << report;
  EXPECT_NE(report.find("not open"), std::string::npos) << report;
}

TEST_F(DiscTest, EntryNumbersNameOneFileWhateverTheSpelling) {
  const std::int32_t flush = DVDConvertPathToEntrynum("flushfile.txt");
  const std::int32_t bundle = DVDConvertPathToEntrynum("/Art\\FE/MainUI.Dmn");
  ASSERT_NE(flush, DVD_NO_ENTRY);
  ASSERT_NE(bundle, DVD_NO_ENTRY);
  EXPECT_NE(flush, bundle);
  // Asking again returns the number given the first time, not a new one, whatever the case or
  // slashes.
  EXPECT_EQ(DVDConvertPathToEntrynum("FLUSHFILE.TXT"), flush);
  EXPECT_EQ(DVDConvertPathToEntrynum("art/fe/mainui.dmn"), bundle);

  testing::internal::CaptureStderr();
  EXPECT_EQ(DVDConvertPathToEntrynum("missing.txt"), DVD_NO_ENTRY);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  DVDFileInfo info;
  ASSERT_TRUE(DVDFastOpen(bundle, &info));
  EXPECT_EQ(info.length, 100u);
  // Opening by number and opening by path both leave the file's entry number in the info.
  EXPECT_EQ(info.entrynum, bundle);
  EXPECT_TRUE(DVDClose(&info));
  ASSERT_TRUE(DVDOpen("flushfile.txt", &info));
  EXPECT_EQ(info.entrynum, flush);
  EXPECT_TRUE(DVDClose(&info));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(DVDFastOpen(9999, &info));
  EXPECT_FALSE(DVDFastOpen(-1, &info));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no such entry"), std::string::npos);
}

TEST_F(DiscTest, ManyEntriesStayDistinct) {
  // Enough names to grow the entry table and its index several times.
  for (int i = 0; i < 700; ++i) m_Disc.Write("many/f" + std::to_string(i), std::to_string(i));
  std::vector<std::int32_t> entries;
  for (int i = 0; i < 700; ++i) entries.push_back(DVDConvertPathToEntrynum(("MANY/F" + std::to_string(i)).c_str()));
  for (int i = 0; i < 700; ++i) {
    ASSERT_NE(entries[i], DVD_NO_ENTRY);
    // The first pass asked in upper case and this one asks in lower case after all 700 were added,
    // so a number must survive the table's growth.
    EXPECT_EQ(DVDConvertPathToEntrynum(("many/f" + std::to_string(i)).c_str()), entries[i]);
    DVDFileInfo info;
    ASSERT_TRUE(DVDFastOpen(entries[i], &info));
    // Zero filled and read to at most 7 bytes, so the text stays terminated; the longest content,
    // such as 699, has three.
    char text[8] = {};
    EXPECT_EQ(DVDRead(&info, text, 7, 0), static_cast<std::int32_t>(std::to_string(i).size()));
    EXPECT_EQ(std::string(text), std::to_string(i));
    DVDClose(&info);
  }
}

TEST_F(DiscTest, AMissingDiscFolderIsReportedAndOpensNothing) {
  testing::internal::CaptureStderr();
  // SetUp had already set a working root. The failed call clears it instead of keeping it, so a
  // file that opened before is no longer found.
  EXPECT_FALSE(DVDSetRoot((m_Disc.Path() / "no-such-folder").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot use"), std::string::npos);
  EXPECT_STREQ(DVDGetRoot(), "");
  DVDFileInfo info;
  EXPECT_FALSE(DVDOpen("flushfile.txt", &info));
  EXPECT_EQ(DVDConvertPathToEntrynum("flushfile.txt"), DVD_NO_ENTRY);
}

TEST_F(DiscTest, ANewDiscForgetsTheOldEntries) {
  const std::int32_t entry = DVDConvertPathToEntrynum("art/fe/mainui.dmn");
  ASSERT_NE(entry, DVD_NO_ENTRY);
  ScratchFolder other;
  other.Write("flushfile.txt", "other");
  ASSERT_TRUE(DVDSetRoot(other.Path().c_str()));
  EXPECT_EQ(DVDGetRoot(), other.Path().string());
  // The path had an entry under the first root, so a lookup answered from the old table would
  // wrongly succeed here.
  EXPECT_EQ(DVDConvertPathToEntrynum("art/fe/mainui.dmn"), DVD_NO_ENTRY);
  DVDFileInfo info;
  ASSERT_TRUE(DVDOpen("flushfile.txt", &info));
  EXPECT_EQ(info.length, 5u);
  DVDClose(&info);
}

TEST_F(DiscTest, AnEmptyFileOpensWithLengthZero) {
  DVDFileInfo info;
  ASSERT_TRUE(DVDOpen("empty.bin", &info));
  EXPECT_EQ(info.length, 0u);
  char buffer[32];
  EXPECT_EQ(DVDRead(&info, buffer, 32, 0), 0);
  DVDClose(&info);
}

}  // namespace
