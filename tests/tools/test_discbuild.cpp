// The disc builder: manifest checks, the folders it writes, the depfile and the
// command line's refusal of clashing paths.
#include "tools/discbuild/discbuild.h"

#include <gtest/gtest.h>

#include "tests/tools/tools_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace tools::discbuild;
using toolstest::Joined;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so in the tests below a missing output shows up as a failed comparison with its expected
// text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first because an ofstream creates none. An existing file is
// truncated, which lets a test replace its manifest by writing it again. The unnamed stream closes
// at the end of the statement, so the text is in place before the next call reads it.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// ---- manifest -------------------------------------------------------------------------

TEST(DiscManifest, ReadsLinesFlagsAndComments) {
  std::vector<std::string> errors;
  const std::vector<DiscEntry> entries = ParseDiscManifest(
      "# header\n"
      "\n"
      "disc/flushfile.txt   flushfile.txt   both\n"
      "ini/GameTweaks.ini   GameTweaks.ini  both host   # tuning\n"
      "scripts/dev.bc       /Art/Presentation/presentation.byte_code dev\n"
      "scripts/release.bc   art\\presentation\\presentation.byte_code release\n",
      "disc.manifest", &errors);
  // The same vector goes to CheckDiscCollisions further down, so it has to be empty here for the
  // last check to speak about collisions alone.
  EXPECT_EQ(Joined(errors), "");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_TRUE(entries[0].dev && entries[0].release && !entries[0].host);
  EXPECT_EQ(entries[1].normalised, "gametweaks.ini");
  EXPECT_TRUE(entries[1].dev && entries[1].release && entries[1].host);
  // The manifest writes this path with a leading slash and capitals, and the next entry's path
  // with backslashes. Both must normalise to one spelling, since collisions are judged on the
  // normalised path.
  EXPECT_EQ(entries[2].normalised, "art/presentation/presentation.byte_code");
  EXPECT_TRUE(entries[2].dev && !entries[2].release);
  EXPECT_EQ(entries[3].normalised, "art/presentation/presentation.byte_code");
  EXPECT_TRUE(!entries[3].dev && entries[3].release);

  // A dev and a release file at one path is how the two discs differ: no clash.
  CheckDiscCollisions(entries, "disc.manifest", &errors);
  EXPECT_EQ(Joined(errors), "");
}

TEST(DiscManifest, RefusesMalformedLines) {
  struct Case {
    const char* line;
    const char* message;
  };
  // A line has three fields, source, disc path and disc, and may add a flag as a fourth, so two
  // and five fields are both refused. The source and the disc path are checked separately: "../"
  // is tried in each of them, and each gets its own message.
  const Case cases[] = {
      {"a.txt a.txt", "found 2 fields"},
      {"a.txt a.txt both host extra", "found 5 fields"},
      {"a.txt a.txt everywhere", "unknown disc \"everywhere\""},
      {"a.txt a.txt both hots", "unknown flag \"hots\""},
      {"a.txt a.txt release host", "release-only"},
      {"../a.txt a.txt both", "inside the content folder"},
      {"/etc/passwd a.txt both", "inside the content folder"},
      {"a.txt ../a.txt both", "path \"../a.txt\" is refused"},
      {"a.txt a//b.txt both", "empty segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> errors;
    const std::vector<DiscEntry> entries = ParseDiscManifest(std::string("\n") + c.line + "\n", "m", &errors);
    EXPECT_TRUE(entries.empty());
    // An assertion rather than an expectation, because errors[0] is read next and must exist. One
    // faulty line gives exactly one error and no entry.
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start of the string, so this tests
    // for a prefix.
    EXPECT_EQ(errors[0].rfind("m:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

TEST(DiscManifest, RefusesTwoFilesAtOnePath) {
  struct Case {
    const char* manifest;
    const char* message;
  };
  // Two entries clash when they share a disc and a normalised path. A dev file and a file for both
  // discs meet only in the development disc, so the message names that one. Listing the same
  // source twice is still a clash. The last case clashes without equal paths: "art" cannot be a
  // file and also the folder that holds "x.bin".
  const Case cases[] = {
      {"a.ini GameTweaks.ini both\nb.ini /gametweaks.INI both\n", "both stored at \"gametweaks.ini\""},
      {"a.bin art\\x.bin dev\nb.bin art/X.bin both\n", "in the development disc"},
      {"a.bin art/x.bin release\nb.bin art/x.bin both\n", "in the release disc"},
      {"a.bin art/x.bin both\na.bin art/x.bin both\n", "both stored at \"art/x.bin\""},
      {"a.bin art both\nb.bin art/x.bin both\n", "needs a folder \"art\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifest);
    std::vector<std::string> errors;
    const std::vector<DiscEntry> entries = ParseDiscManifest(c.manifest, "m", &errors);
    // Parsing has to succeed on these manifests. Clashes are found by CheckDiscCollisions in a
    // separate step, so the errors that follow come from there.
    ASSERT_EQ(Joined(errors), "");
    CheckDiscCollisions(entries, "m", &errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(Joined(errors).find(c.message), std::string::npos) << Joined(errors);
  }
}

// ---- the build ---------------------------------------------------------------------------

class DiscBuildTest : public testing::Test {
protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters in place.
    char pattern[] = "/tmp/md_discbuild_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Root = pattern;
    m_Options.contentDir = (m_Root / "content").string();
    m_Options.manifest = (m_Root / "content" / "disc.manifest").string();
    // Nothing here creates the build folder. The depfile and the stamp lie inside it, so a
    // successful build has to make the folder itself, and a test can take a missing output as
    // proof that nothing was written.
    m_Options.outDir = (m_Root / "build").string();
    m_Options.depfile = (m_Root / "build" / "disc.d").string();
    m_Options.stamp = (m_Root / "build" / "disc.stamp").string();
    // Only sources are written here. Each test writes its own manifest through Manifest() before
    // it builds.
    WriteText(m_Root / "content" / "disc" / "flushfile.txt", "flush");
    WriteText(m_Root / "content" / "ini" / "GameTweaks.ini", "[Tweaks]\n");
    WriteText(m_Root / "content" / "scripts" / "dev.bc", "dev script");
    WriteText(m_Root / "content" / "scripts" / "release.bc", "release script");
  }
  void TearDown() override { fs::remove_all(m_Root); }

  void Manifest(const std::string& text) { WriteText(m_Options.manifest, text); }
  // Takes a path below the output folder, so it starts with "disc/", "disc-release/" or "host/",
  // depending on which of the three outputs is meant.
  fs::path Out(const std::string& relative) const { return m_Root / "build" / relative; }

  fs::path m_Root;
  DiscBuildOptions m_Options;
};

// The last two lines normalise to one path but go to different discs, so they do not clash. The
// ini is the one entry with the host flag.
const char* kManifest =
    "disc/flushfile.txt  flushfile.txt   both\n"
    "ini/GameTweaks.ini  GameTweaks.ini  both host\n"
    "scripts/dev.bc      /Art/Presentation/Presentation.byte_code dev\n"
    "scripts/release.bc  art\\presentation\\presentation.byte_code release\n";

TEST_F(DiscBuildTest, WritesBothDiscsAndTheHostFolder) {
  Manifest(kManifest);
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildDiscs(m_Options, &errors)) << Joined(errors);
  EXPECT_EQ(ReadText(Out("disc/flushfile.txt")), "flush");
  EXPECT_EQ(ReadText(Out("disc-release/flushfile.txt")), "flush");
  EXPECT_EQ(ReadText(Out("disc/gametweaks.ini")), "[Tweaks]\n");
  EXPECT_EQ(ReadText(Out("disc-release/gametweaks.ini")), "[Tweaks]\n");
  EXPECT_EQ(ReadText(Out("host/gametweaks.ini")), "[Tweaks]\n");
  // This entry has no host flag, so it reaches both discs but not the host folder.
  EXPECT_FALSE(fs::exists(Out("host/flushfile.txt")));
  // One path holds different bytes on the two discs, which shows that each disc takes its own
  // source and that neither copy overwrites the other.
  EXPECT_EQ(ReadText(Out("disc/art/presentation/presentation.byte_code")), "dev script");
  EXPECT_EQ(ReadText(Out("disc-release/art/presentation/presentation.byte_code")), "release script");

  // The depfile is one rule whose target is the stamp. The manifest has to be among its inputs as
  // well as the sources, otherwise an edit to the manifest alone would not trigger a new build.
  const std::string deps = ReadText(m_Options.depfile);
  EXPECT_EQ(deps.rfind(m_Options.stamp + ":", 0), 0u) << deps;
  for (const char* source : {"disc.manifest", "disc/flushfile.txt", "ini/GameTweaks.ini", "scripts/dev.bc",
                             "scripts/release.bc"}) {
    EXPECT_NE(deps.find((m_Root / "content" / source).string()), std::string::npos) << source;
  }
  EXPECT_TRUE(fs::exists(m_Options.stamp));
}

TEST_F(DiscBuildTest, AnIncludedManifestAddsItsLines) {
  // Paths that start with "build:" are looked up under this folder, both for the include line and
  // for the sources the included lines name.
  m_Options.generatedDir = (m_Root / "generated").string();
  WriteText(m_Root / "generated" / "audio" / "a.dsp", "stream a");
  WriteText(m_Root / "generated" / "audio" / "list.txt", "a = a.dsp");
  WriteText(m_Root / "generated" / "audio" / "part.manifest",
            "build:audio/a.dsp      audio/data/streams/a.dsp        both\n"
            "build:audio/list.txt   audio/data/streams/List.txt     both host\n");
  // The include is added after the usual lines, so the test also shows that the manifest's own
  // entries survive next to the included ones.
  Manifest(std::string(kManifest) + "include build:audio/part.manifest\n");
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildDiscs(m_Options, &errors)) << Joined(errors);
  EXPECT_EQ(ReadText(Out("disc/audio/data/streams/a.dsp")), "stream a");
  EXPECT_EQ(ReadText(Out("disc-release/audio/data/streams/a.dsp")), "stream a");
  EXPECT_EQ(ReadText(Out("host/audio/data/streams/list.txt")), "a = a.dsp");
  EXPECT_EQ(ReadText(Out("disc/flushfile.txt")), "flush");
  // The included manifest must be a dependency in its own right, because a change in it can change
  // the discs while the main manifest stays the same.
  EXPECT_NE(ReadText(m_Options.depfile).find((m_Root / "generated" / "audio" / "part.manifest").string()),
            std::string::npos);

  struct Case {
    std::string line;
    std::string part;
    const char* message;
  };
  // The second field, when not empty, replaces the included manifest. In the third case
  // other.manifest is never written, yet the expected complaint is about the nesting depth and not
  // about a file that cannot be read. In the fourth, the included line stores its file at
  // flushfile.txt, where the main manifest already puts one, so clashes are also found across the
  // two files.
  const Case cases[] = {
      {"include build:audio/none.manifest\n", "", "cannot be read"},
      {"include ../outside.manifest\n", "", "cannot be read"},
      {"include build:audio/part.manifest\n", "include build:audio/other.manifest\n", "only one level"},
      {"include build:audio/part.manifest\n", "build:audio/a.dsp flushfile.txt both\n", "are both stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + c.part);
    if (!c.part.empty()) WriteText(m_Root / "generated" / "audio" / "part.manifest", c.part);
    Manifest(std::string(kManifest) + c.line);
    // Without this, a message left from an earlier case could satisfy a later one.
    errors.clear();
    EXPECT_FALSE(BuildDiscs(m_Options, &errors));
    EXPECT_NE(Joined(errors).find(c.message), std::string::npos) << Joined(errors);
  }
}

TEST_F(DiscBuildTest, DiscsHoldExactlyTheManifestButHostFilesStay) {
  Manifest(kManifest);
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildDiscs(m_Options, &errors)) << Joined(errors);
  // Plants things the manifest does not name: a stale folder and file on the discs, a file in the
  // host folder, and a link on the disc that leads back into the content folder.
  WriteText(Out("disc/stale/old.bin"), "old");
  WriteText(Out("disc-release/old.bin"), "old");
  WriteText(Out("host/screenshot.tga"), "made by the program");
  // Clearing the disc must remove the link itself. Following it would delete the sources the next
  // build reads.
  fs::create_symlink(m_Root / "content", Out("disc/link"));

  // Drop the host ini from the manifest: the discs lose it, the host folder keeps it.
  Manifest("disc/flushfile.txt flushfile.txt both\n");
  ASSERT_TRUE(BuildDiscs(m_Options, &errors)) << Joined(errors);
  EXPECT_FALSE(fs::exists(Out("disc/stale")));
  EXPECT_FALSE(fs::exists(Out("disc-release/old.bin")));
  // symlink_status looks at the link and not at its target, so a link left behind would be seen
  // even if its target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Out("disc/link"))));
  EXPECT_TRUE(fs::exists(m_Root / "content" / "disc" / "flushfile.txt"));   // the link's target is untouched
  EXPECT_FALSE(fs::exists(Out("disc/gametweaks.ini")));
  // The only file below this folder left the manifest, so the folder must go too and not stay
  // behind empty.
  EXPECT_FALSE(fs::exists(Out("disc/art")));
  EXPECT_TRUE(fs::exists(Out("host/gametweaks.ini")));
  EXPECT_TRUE(fs::exists(Out("host/screenshot.tga")));
  EXPECT_EQ(ReadText(Out("disc/flushfile.txt")), "flush");
}

TEST_F(DiscBuildTest, AnUnchangedFileIsNotRewritten) {
  Manifest(kManifest);
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildDiscs(m_Options, &errors)) << Joined(errors);
  // Moves the file an hour into the past, so that a rewrite by the second build would show
  // clearly, however coarse the file system's clock is.
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(Out("disc/flushfile.txt"), old);
  ASSERT_TRUE(BuildDiscs(m_Options, &errors)) << Joined(errors);
  EXPECT_EQ(fs::last_write_time(Out("disc/flushfile.txt")), old);
}

TEST_F(DiscBuildTest, AFaultWritesNothing) {
  struct Case {
    const char* manifest;
    const char* message;
  };
  // The first case clashes only after normalising, since "a.txt" and "A.TXT" become one path. The
  // other two pass the manifest checks and fail on the source itself.
  const Case cases[] = {
      {"disc/flushfile.txt a.txt both\nini/GameTweaks.ini A.TXT both\n", "both stored at \"a.txt\""},
      {"disc/missing.txt a.txt both\n", "is not a file"},
      {"disc a.txt both\n", "is not a file"},   // a folder is not a source
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifest);
    Manifest(c.manifest);
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildDiscs(m_Options, &errors));
    EXPECT_NE(Joined(errors).find(c.message), std::string::npos) << Joined(errors);
    // Every build in this test fails and the output folder starts out absent, so a disc folder
    // here could only come from a build that wrote before it had finished checking.
    EXPECT_FALSE(fs::exists(Out("disc")));
    EXPECT_FALSE(fs::exists(m_Options.stamp));
  }
  // A copy, so only the manifest's path differs from the working options and the error can be put
  // down to that.
  DiscBuildOptions missing = m_Options;
  missing.manifest = (m_Root / "nothing.manifest").string();
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildDiscs(missing, &errors));
  EXPECT_NE(Joined(errors).find("cannot read the manifest"), std::string::npos);
}

TEST_F(DiscBuildTest, TheProgramStopsOnAClash) {
  // "Flushfile.txt" and "/flushfile.txt" normalise to one path, and the two entries meet on the
  // development disc, so this is a clash even though the second is for dev only.
  Manifest("disc/flushfile.txt Flushfile.txt both\nini/GameTweaks.ini /flushfile.txt dev\n");
  const std::string log = (m_Root / "log.txt").string();
  // The program's error output goes to a log so that its wording can be checked. The shell splits
  // the command at blanks, so these paths must not contain any.
  const std::string command = std::string(MD_DISCBUILD_PROGRAM) + " --content " + m_Options.contentDir +
                              " --manifest " + m_Options.manifest + " --out " + m_Options.outDir +
                              " --depfile " + m_Options.depfile + " --stamp " + m_Options.stamp + " 2>" + log;
  const int status = std::system(command.c_str());
  // The exit code has a meaning only if the program ended by itself. This rules out an end by
  // signal before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string report = ReadText(log);
  // The clash is reported at the later of the two lines, and the path is quoted as the manifest
  // wrote it and not in its normalised form.
  EXPECT_NE(report.find("disc.manifest:2: \"/flushfile.txt\""), std::string::npos) << report;
  EXPECT_NE(report.find("the discs were not built"), std::string::npos) << report;
  EXPECT_FALSE(fs::exists(m_Options.stamp));

  Manifest(kManifest);
  // The same command runs again with only the manifest replaced, so the earlier refusal came from
  // the clash and left nothing behind that blocks a later build.
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(log);
  EXPECT_TRUE(fs::exists(m_Options.stamp));
  EXPECT_TRUE(fs::exists(Out("disc/flushfile.txt")));
}

}  // namespace
