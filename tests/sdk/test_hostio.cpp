// The host folder's file streams: round trips, modes, folders and confinement.
#include "sdk/hostio/hostio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "sdk/dvd/dvd.h"
#include "tests/support/scratch_folder.h"

namespace {

// Reads an opened file whole and closes it; "<missing>" when it did not open,
// "<short>" when the read fell short of its size.
std::string ReadWhole(HostIOFile* file) {
  if (file == nullptr) return "<missing>";
  // An empty file gives an empty string here, which stays distinct from both markers.
  std::string text(static_cast<std::size_t>(HostIOSize(file)), '\0');
  const std::int64_t n = HostIORead(file, text.data(), text.size());
  // Closed before the result is judged, so a short read does not leak the stream.
  HostIOClose(file);
  return n == static_cast<std::int64_t>(text.size()) ? text : "<short>";
}

class HostTest : public testing::Test {
protected:
  // Points the streams at this test's own folder; a test that changes the root is undone by the
  // next SetUp.
  void SetUp() override { ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str())); }

  // False when the file did not open or fewer bytes were written than asked. Once opened, the file
  // is closed either way, so a test can read it back straight after.
  static bool WriteFile(const char* path, const std::string& text, HostIOMode mode = HOSTIO_WRITE) {
    HostIOFile* file = HostIOOpen(path, mode);
    if (file == nullptr) return false;
    const bool ok = HostIOWrite(file, text.data(), text.size()) == static_cast<std::int64_t>(text.size());
    HostIOClose(file);
    return ok;
  }

  static std::string ReadFile(const char* path) { return ReadWhole(HostIOOpen(path, HOSTIO_READ)); }

  ScratchFolder m_Host;
  ScratchFolder m_Outside;
};

TEST_F(HostTest, WriteThenReadRoundTrips) {
  // The 5022 bytes include newlines, so a size or newline translation that alters the data would
  // show in the comparison.
  const std::string text = "[Audio]\nMode = STEREO\n" + std::string(5000, 'x');
  ASSERT_TRUE(WriteFile("DefaultAudioOptions.ini", text));
  // Read straight from the scratch folder under the lower-case name, without the stream calls, to
  // show where the file really lies. The next line goes through them with another spelling of the
  // same path.
  EXPECT_EQ(m_Host.Read("defaultaudiooptions.ini"), text);   // stored at the normalised path
  EXPECT_EQ(ReadFile("/defaultaudiooptions.INI"), text);
}

TEST_F(HostTest, ModesTruncateAndAppend) {
  ASSERT_TRUE(WriteFile("log.txt", "first line\n"));
  ASSERT_TRUE(WriteFile("log.txt", "second\n", HOSTIO_APPEND));
  EXPECT_EQ(ReadFile("log.txt"), "first line\nsecond\n");
  // Shorter than what is there, so a write that did not truncate would leave the old tail behind
  // it.
  ASSERT_TRUE(WriteFile("log.txt", "new"));
  EXPECT_EQ(ReadFile("log.txt"), "new");
  // Append also creates a file that does not exist yet.
  ASSERT_TRUE(WriteFile("fresh.txt", "made by append", HOSTIO_APPEND));
  EXPECT_EQ(ReadFile("fresh.txt"), "made by append");
}

TEST_F(HostTest, SeekTellAndSize) {
  ASSERT_TRUE(WriteFile("data.bin", "0123456789"));
  HostIOFile* file = HostIOOpen("data.bin", HOSTIO_READ);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(HostIOSize(file), 10);
  EXPECT_EQ(HostIOTell(file), 0);
  char buffer[4] = {};
  // The position runs 3, then 5 after reading "34", then 7 after moving on by 2. Three bytes are
  // left there, so a read of 4 returns "789", and the next returns 0, which marks the end and is
  // not an error. Four back from the end of 10 is 6.
  EXPECT_TRUE(HostIOSeek(file, 3, HOSTIO_SEEK_SET));
  EXPECT_EQ(HostIORead(file, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "34");
  EXPECT_EQ(HostIOTell(file), 5);
  EXPECT_TRUE(HostIOSeek(file, 2, HOSTIO_SEEK_CUR));
  EXPECT_EQ(HostIORead(file, buffer, 4), 3);   // short at the end
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(HostIORead(file, buffer, 4), 0);
  EXPECT_TRUE(HostIOSeek(file, -4, HOSTIO_SEEK_END));
  EXPECT_EQ(HostIOTell(file), 6);
  EXPECT_EQ(HostIOSize(file), 10);   // the size does not move the position
  EXPECT_EQ(HostIOTell(file), 6);
  // One capture covers both failures, a move before the start and a write to a file open for
  // reading; both messages must be in it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(HostIOSeek(file, -1, HOSTIO_SEEK_SET));
  EXPECT_LT(HostIOWrite(file, "x", 1), 0);   // open for read
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("cannot move"), std::string::npos) << report;
  EXPECT_NE(report.find("open for read"), std::string::npos) << report;
  HostIOClose(file);
  // Closing a null file is allowed, so callers need no check after a failed open.
  HostIOClose(nullptr);
}

TEST_F(HostTest, MissingFilesReadQuietlyButLostWritesAreReported) {
  testing::internal::CaptureStderr();
  // Looking for a file that may not exist is normal, so neither the open nor the existence check
  // prints anything.
  EXPECT_EQ(HostIOOpen("recentTweaks", HOSTIO_READ), nullptr);
  EXPECT_FALSE(HostIOExists("recentTweaks"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  // Opening for write does not create folders. HostIOMakeDirs has to be called with the path
  // first, otherwise the output is lost, and that is reported.
  EXPECT_EQ(HostIOOpen("shots/shot000.tga", HOSTIO_WRITE), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("folder on its path is missing"), std::string::npos);
}

TEST_F(HostTest, MakeDirsMakesTheParentsOnly) {
  // The last segment is taken as a file name and is not created, so a caller passes the same path
  // it will open. The folders are stored in lower case like the files.
  EXPECT_TRUE(HostIOMakeDirs("Debug/Brain/DebugBrainDump0.xml"));
  EXPECT_TRUE(HostIOExists("debug/brain"));
  EXPECT_FALSE(HostIOExists("debug/brain/debugbraindump0.xml"));
  EXPECT_TRUE(HostIOMakeDirs("debug/brain/again.xml"));   // existing folders are fine
  ASSERT_TRUE(WriteFile("debug/brain/DebugBrainDump0.xml", "<dump/>"));
  EXPECT_TRUE(HostIOExists("DEBUG/BRAIN/DEBUGBRAINDUMP0.XML"));
  EXPECT_TRUE(HostIOMakeDirs("top.txt"));   // no folders to make

  ASSERT_TRUE(WriteFile("plain.txt", "a file"));
  testing::internal::CaptureStderr();
  // The first segment exists but is a file, so no folder can be made under it.
  EXPECT_FALSE(HostIOMakeDirs("plain.txt/inner/x"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a folder"), std::string::npos);
}

TEST_F(HostTest, PathsNeverLeaveTheFolder) {
  m_Outside.Write("target.txt", "keep me");
  // The links are made with the system call, directly in the scratch folder: one to a file, and
  // one to a whole folder so that a link in the middle of a path is covered too.
  ASSERT_EQ(symlink((m_Outside.Path() / "target.txt").c_str(), (m_Host.Path() / "link.txt").c_str()), 0);
  ASSERT_EQ(symlink(m_Outside.Path().c_str(), (m_Host.Path() / "out").c_str()), 0);

  struct Case {
    const char* path;
    const char* reason;
  };
  // "out/new.txt" names a file that does not exist outside, which a write that followed the link
  // would create. The last two rows break the path rule itself and need no link.
  const Case cases[] = {
      {"link.txt", "symbolic link"},
      {"out/target.txt", "symbolic link"},
      {"out/new.txt", "symbolic link"},
      {"../effects/qs_effect.txt", "\"..\""},
      {"a//b", "empty segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The modes would do different harm through a link: reading would reveal the target, writing
    // would truncate it and appending would add to it.
    for (HostIOMode mode : {HOSTIO_READ, HOSTIO_WRITE, HOSTIO_APPEND}) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(HostIOOpen(c.path, mode), nullptr);
      const std::string report = testing::internal::GetCapturedStderr();
      EXPECT_NE(report.find("refused"), std::string::npos) << report;
      EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HostIOExists(c.path));
    // The added "/x" makes the refused path a parent folder, the part that HostIOMakeDirs would
    // create.
    EXPECT_FALSE(HostIOMakeDirs((std::string(c.path) + "/x").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.reason), std::string::npos);
  }
  // Nothing outside was touched, and nothing was made there.
  EXPECT_EQ(m_Outside.Read("target.txt"), "keep me");
  // Covers both the open for write or append and HostIOMakeDirs, since either could have made this
  // entry through the folder link.
  EXPECT_FALSE(std::filesystem::exists(m_Outside / "new.txt"));
  EXPECT_FALSE(std::filesystem::exists(m_Outside / "x"));

  // An absolute path is taken inside the folder.
  ASSERT_TRUE(HostIOMakeDirs("/etc/matchday.txt"));
  ASSERT_TRUE(WriteFile("/etc/matchday.txt", "inside"));
  EXPECT_EQ(m_Host.Read("etc/matchday.txt"), "inside");
}

TEST_F(HostTest, AMissingHostFolderIsReported) {
  testing::internal::CaptureStderr();
  // SetUp had set a good root. A failed change must not leave that one in use: the root becomes
  // empty and opening for write is refused with a report.
  EXPECT_FALSE(HostIOSetRoot((m_Host.Path() / "absent").c_str()));
  EXPECT_EQ(HostIOOpen("user.ini", HOSTIO_WRITE), nullptr);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("cannot use"), std::string::npos) << report;
  EXPECT_NE(report.find("no host folder"), std::string::npos) << report;
  EXPECT_STREQ(HostIOGetRoot(), "");
}

// ---- the host folder laid over the disc ------------------------------------------------

class HostOverDiscTest : public testing::Test {
protected:
  void SetUp() override {
    // The same name holds different text in the two folders, so the text read back tells which one
    // served it.
    m_Disc.Write("both.txt", "disc");
    m_Disc.Write("art/disc-only.bin", "from the disc");
    m_Host.Write("both.txt", "host");
    m_Host.Write("user.ini", "[user]");
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
  }

  static std::string ReadOverDisc(const char* path) { return ReadWhole(HostIOOpenOverDisc(path)); }

  ScratchFolder m_Host;
  ScratchFolder m_Disc;
  ScratchFolder m_Outside;
};

TEST_F(HostOverDiscTest, TheHostFolderComesFirstThenTheDisc) {
  struct Case {
    const char* path;
    const char* expect;
  };
  // Both folders follow the same path rule, so a backslash or capitals find the same file in
  // either of them.
  const Case cases[] = {
      {"both.txt", "host"},
      {"\\BOTH.TXT", "host"},
      {"user.ini", "[user]"},
      {"Art/Disc-Only.bin", "from the disc"},
      {"nowhere.txt", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadOverDisc(c.path), c.expect);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");   // a missing file is quiet
  }
  // Read-only: the handle refuses writes.
  HostIOFile* file = HostIOOpenOverDisc("art/disc-only.bin");
  ASSERT_NE(file, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_LT(HostIOWrite(file, "x", 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("open for read"), std::string::npos);
  HostIOClose(file);
}

TEST_F(HostOverDiscTest, ARefusalInEitherFolderIsReportedAndNeverFallsThrough) {
  m_Outside.Write("secret.txt", "outside");
  // The name has to be free before symlink can create the link. The disc keeps its own ordinary
  // "both.txt", so getting "<missing>" below shows that a refusal in the host folder does not go
  // on to the disc.
  std::filesystem::remove(m_Host.Path() / "both.txt");
  ASSERT_EQ(symlink((m_Outside.Path() / "secret.txt").c_str(), (m_Host.Path() / "both.txt").c_str()), 0);
  ASSERT_EQ(symlink((m_Outside.Path() / "secret.txt").c_str(), (m_Disc.Path() / "linked.txt").c_str()), 0);
  // The first path is refused in the host folder. The second is absent there and refused on the
  // disc. The third breaks the path rule.
  for (const char* path : {"both.txt", "linked.txt", "../secret.txt"}) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadOverDisc(path), "<missing>");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  }
}

TEST_F(HostOverDiscTest, WithoutAHostFolderTheDiscStillServes) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(HostIOSetRoot((m_Host.Path() / "absent").c_str()));
  // Ends the capture and drops the expected report about the missing folder.
  testing::internal::GetCapturedStderr();
  // The host folder's own "both.txt" is out of reach now, so the disc's text comes back.
  EXPECT_EQ(ReadOverDisc("both.txt"), "disc");
}

}  // namespace
