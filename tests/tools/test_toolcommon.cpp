// The helpers every content tool shares: the name hashes against the game's,
// the flag table, the whole-file write, and each tool program stopped in the
// middle of writing its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "tests/support/scratch_folder.h"
#include "tools/common/flags.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"

namespace fs = std::filesystem;

namespace {

// ---- name hashes ------------------------------------------------------------------------

TEST(ToolNameHash, MatchesTheGamesHashesAsWrittenAndLowerCased) {
  // The names are picked for where hashes tend to part ways: no characters at all, a backslash,
  // bytes above 0x7F that are negative where char is signed, and a long run. The four signs "@[`{"
  // stand just before A, after Z, before a and after z, so lower-casing that reaches one character
  // too far changes them.
  const char* const names[] = {
      "",         "abc",          "global/white", "Bip01 L Thigh", "FE\\Title.TGA",
      "all_goal-1", "\xC3\xA9t\xC3\xA9", "@[`{", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
  };
  for (const char* name : names) {
    EXPECT_EQ(tools::NameHash(name), tzStringHash(name)) << name;
    EXPECT_EQ(tools::LowerNameHash(name), tzStringLowerHash(name)) << name;
  }
  // A fixed value beside the comparison: if both functions changed in the same way they would
  // still agree with each other, but hashes already stored in files would no longer match.
  EXPECT_EQ(tools::NameHash("abc"), 0x00011D45u);
  EXPECT_NE(tools::NameHash("Abc"), tools::NameHash("abc"));
  EXPECT_EQ(tools::LowerNameHash("Abc"), tools::NameHash("abc"));
}

// ---- the flag table ---------------------------------------------------------------------

// A table with every kind of entry, and what one command line made of it.
struct Parsed {
  int exit = 0;
  std::string out;
  std::vector<std::string> lists;
  std::uint32_t count = 7;
  std::vector<std::string> order;   // --item values and operands as taken
  std::string standardError;
  std::string standardOutput;
};

// Runs the table on the given words as a program's main would, and returns everything that can be
// observed. The table writes through pointers and references into p, so p has to be declared
// before it and outlive the parse.
Parsed ParseWith(std::vector<std::string> words) {
  Parsed p;
  tools::FlagTable flags("md_test", "tests the flag table");
  flags.Text("--out", "FILE", &p.out, "the output", tools::FLAG_REQUIRED)
      .Texts("--list", "FILE", &p.lists, "a list")
      .Number("--count", "N", &p.count, 1, 100, "a count")
      .Custom(
          "--item", "X",
          [&p](const std::string& v) {
            // A callback answers with the reason for refusing a value, which the table prints
            // after the program's name. An empty answer accepts the value.
            if (v == "bad") return std::string("--item refuses \"bad\"");
            p.order.push_back("item " + v);
            return std::string();
          },
          "an item", tools::FLAG_OPTIONAL, tools::FLAG_REPEATED)
      .Operands(
          "WORD",
          [&p](const std::string& v) {
            p.order.push_back(v);
            return std::string();
          },
          "a word", 1, tools::FLAG_REPEATED);
  // The program's name goes in before the pointers are taken. Inserting moves the strings, and
  // pointers taken earlier would be left pointing at the old places.
  words.insert(words.begin(), "md_test");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // Both streams are captured, since misuse is reported on standard error and help on standard
  // output, and a test has to see that the other one stayed empty.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  p.exit = flags.Parse(static_cast<int>(argv.size()), argv.data());
  p.standardOutput = testing::internal::GetCapturedStdout();
  p.standardError = testing::internal::GetCapturedStderr();
  return p;
}

TEST(ToolFlags, TakesValuesInCommandLineOrder) {
  const Parsed p = ParseWith({"a", "--item", "1", "--out", "o.bin", "b", "--list", "l1", "--count", "100",
                              "--item", "2", "--list", "l2", "c"});
  ASSERT_EQ(p.exit, tools::FLAGS_PARSED) << p.standardError;
  EXPECT_EQ(p.out, "o.bin");
  EXPECT_EQ(p.lists, (std::vector<std::string>{"l1", "l2"}));
  EXPECT_EQ(p.count, 100u);
  // Operands and --item values land in one list, so their order shows that each callback runs when
  // its word is reached, not after all options have been sorted out.
  EXPECT_EQ(p.order, (std::vector<std::string>{"a", "item 1", "b", "item 2", "c"}));
  EXPECT_EQ(p.standardError, "");
}

TEST(ToolFlags, RefusesMisuseWithTheReasonAndTheUsage) {
  // A required flag stands bare, an optional one in brackets, and "..." follows whatever may be
  // repeated. The order is the one in which the entries were added.
  const std::string usage =
      "usage: md_test --out FILE [--list FILE]... [--count N] [--item X]... WORD...\n";
  const struct {
    // The whole of standard error is compared, so exactly one reason is printed. With no words at
    // all, the two missing entries are joined into one sentence. The longest number does not fit
    // 64 bits and must be refused as it was typed, not wrapped round into the range.
    std::vector<std::string> words;
    std::string why;
  } cases[] = {
      {{"w"}, "--out is required"},
      {{"--out", "o"}, "WORD is required"},
      {{}, "--out and WORD are required"},
      {{"--out", "o", "--nope", "x", "w"}, "unknown option --nope"},
      {{"w", "--out"}, "--out needs a value"},
      {{"--out", "o", "--out", "p", "w"}, "--out is given twice"},
      {{"--out", "o", "--count", "0", "w"}, "--count takes a whole number from 1 to 100, not \"0\""},
      {{"--out", "o", "--count", "101", "w"}, "--count takes a whole number from 1 to 100, not \"101\""},
      {{"--out", "o", "--count", "-3", "w"}, "--count takes a whole number from 1 to 100, not \"-3\""},
      {{"--out", "o", "--count", "99999999999999999999", "w"},
       "--count takes a whole number from 1 to 100, not \"99999999999999999999\""},
      {{"--out", "o", "--item", "bad", "w"}, "--item refuses \"bad\""},
  };
  for (const auto& c : cases) {
    // Each case gets a new table and a new result, so nothing given in one case counts as given
    // twice in the next.
    const Parsed p = ParseWith(c.words);
    EXPECT_EQ(p.exit, tools::FLAGS_MISUSED) << c.why;
    EXPECT_EQ(p.standardError, "md_test: " + c.why + "\n" + usage) << c.why;
  }
}

TEST(ToolFlags, OneOperandAtMostUnlessRepeated) {
  std::string source;
  tools::FlagTable flags("md_one", "");
  flags.Operands(
      "SOURCE",
      [&source](const std::string& v) {
        source = v;
        return std::string();
      },
      "the source", 1, tools::FLAG_ONCE);
  std::string a = "md_one", b = "first", c = "second";
  char* argv[] = {a.data(), b.data(), c.data()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(flags.Parse(3, argv), tools::FLAGS_MISUSED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "md_one: \"second\" is one SOURCE too many\nusage: md_one SOURCE\n");
  // The same table parses again, this time with a count that leaves out the second word. It
  // succeeds only because operands are counted afresh in each parse.
  EXPECT_EQ(flags.Parse(2, argv), tools::FLAGS_PARSED);
  EXPECT_EQ(source, "first");
}

TEST(ToolFlags, HelpPrintsEveryEntryOnStandardOutput) {
  // WORD is required and left out here. Help still ends with 0 and no complaint, so it is answered
  // before the missing entries are looked for.
  const Parsed p = ParseWith({"--out", "o", "--help"});
  EXPECT_EQ(p.exit, 0);
  EXPECT_EQ(p.standardError, "");
  EXPECT_EQ(p.standardOutput,
            "usage: md_test --out FILE [--list FILE]... [--count N] [--item X]... WORD...\n"
            "  tests the flag table\n"
            "  --out FILE   the output\n"
            "  --list FILE  a list\n"
            "  --count N    a count\n"
            "  --item X     an item\n"
            "  WORD         a word\n");
}

// ---- whole-file writes --------------------------------------------------------------------

std::vector<std::string> FolderEntries(const fs::path& folder) {
  // Folders are listed in no particular order, so the names are sorted to be comparable. Only the
  // folder's own entries are listed, not what lies in its subfolders.
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ToolWrite, ReplacesTheWholeFileAndLeavesNothingBeside) {
  ScratchFolder folder;
  // Neither "made" nor "deeper" exists yet, so the first write also has to make the folders.
  const fs::path target = folder / "made/deeper/out.bin";
  std::string error;
  ASSERT_TRUE(tools::WriteWholeFile(target, std::string("first and longer"), &error)) << error;
  // The second content is shorter than the first, so a write over the old bytes would leave the
  // old tail behind. The zero byte in the middle shows that the content is taken by length and not
  // as a C string, which is also why the expected string below is given its length.
  ASSERT_TRUE(tools::WriteWholeFile(target, std::vector<std::uint8_t>{'n', 0, 'w'}, &error)) << error;
  EXPECT_EQ(folder.Read("made/deeper/out.bin"), std::string("n\0w", 3));
  EXPECT_EQ(FolderEntries(folder / "made/deeper"), std::vector<std::string>{"out.bin"});
}

TEST(ToolWrite, ReplacesALinkInsteadOfWritingThroughIt) {
  ScratchFolder folder;
  folder.Write("elsewhere.txt", "kept");
  // Opening the link for writing would change elsewhere.txt. Moving a finished file onto the name
  // replaces the link itself and leaves its target alone.
  fs::create_symlink(folder / "elsewhere.txt", folder / "out.txt");
  std::string error;
  ASSERT_TRUE(tools::WriteWholeFile(folder / "out.txt", std::string("new"), &error)) << error;
  EXPECT_FALSE(fs::is_symlink(folder / "out.txt"));
  EXPECT_EQ(folder.Read("out.txt"), "new");
  EXPECT_EQ(folder.Read("elsewhere.txt"), "kept");
}

TEST(ToolWrite, FailsWithAReasonAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  folder.Write("file", "a file where a folder should be");
  std::string error;
  // The parent of the output is a regular file, so this fails before there is any place for a
  // temporary file.
  EXPECT_FALSE(tools::WriteWholeFile(folder / "file/out.bin", std::string("x"), &error));
  EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;

  fs::create_directories(folder / "target");   // a folder cannot be renamed over
  folder.Write("target/inside", "x");
  // Here the failure comes at the last step: the content is already in a temporary file when the
  // move onto the folder fails. The listing below shows that this file was removed again.
  error.clear();
  EXPECT_FALSE(tools::WriteWholeFile(folder / "target", std::string("x"), &error));
  EXPECT_NE(error.find("cannot move"), std::string::npos) << error;
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"file", "target"}));
}

// ---- every tool, stopped part-way through a write ---------------------------------------------

// The most bytes a stopped tool may write into any one file: the system stops
// it (SIGXFSZ) at the write that would pass this, so its temporary file holds
// exactly this much of the new output.
constexpr rlim_t kStopAfterBytes = 64;

// Runs a tool with its file size held to kStopAfterBytes; the signal that
// ended it, or 0 when it exited.
int RunStopped(const std::vector<std::string>& command) {
  // The pointers refer to the strings in command, which live until the child has been waited for.
  // The closing null is how execv finds the end of the list.
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The soft and the hard limit are equal, so the tool cannot raise the limit again. Limits set
    // here stay in force across execv.
    const rlimit size{kStopAfterBytes, kStopAfterBytes};
    // SIGXFSZ normally ends a process with a core dump, and no core file should be left behind by
    // these runs.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_FSIZE, &size);
    setrlimit(RLIMIT_CORE, &noCore);
    // An ignored signal stays ignored across execv. If the test runner had ignored this one, the
    // write would fail with an error instead of ending the tool, and the test would see an
    // ordinary exit.
    signal(SIGXFSZ, SIG_DFL);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the clean-up and the buffered output that the
    // child copied from the test program, and the parent sees an exit, returns 0 and reports that
    // the tool was not stopped.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The inputs for every tool are written first, then each tool is run over an existing output and
// killed part-way. The old output has to survive complete, with the cut-off new one beside it.
TEST(ToolWrite, AToolStoppedWhileWritingLeavesThePreviousFileWhole) {
  ScratchFolder folder;
  const std::string previous = "the previous output, which a stopped tool must leave as it was";
  const std::string dir = folder.Path().string();
  folder.Write("texture.txt", "t RGBA8 16x16 solid 10,20,30,255\n");
  folder.Write("model.txt", "model m\npacket box 1 3d_unlit\n");
  // The inputs need only be large enough for an output above 64 bytes. The 300 bytes here, the
  // 200-letter string in the script and the 60 letters in the strings file are there for that,
  // because a smaller output would be finished and the tool would exit normally.
  folder.Write("member.bin", std::string(300, 'm'));
  folder.Write("script.bcs", "function F\n pushs \"" + std::string(200, 's') + "\"\n popr\n ret\nend\n");
  folder.Write("content/big.txt", std::string(300, 'c'));
  folder.Write("content/disc.manifest", "big.txt big.txt dev\n");
  folder.Write("camera.txt", "0 0 -10 5 0 0 0 40 10\n1 10 -10 5 10 0 0 60 30\n");
  folder.Write("volumes.txt", "sphere PHYSBONE_HEAD 0.14 0 0 0.08 bip01 head\n");
  folder.Write("fe/packages.txt", "one art/fe/one.fen\n");
  folder.Write("fe/packages/one.txt", "slide main duration=1\n  layer a\n");
  folder.Write("fe/lookups.txt", "H art/fe/one.fen layer main/a\n");
  folder.Write("trg/animtag.bcs",
               "function Step\nstep:\n pushs \"CHARSFX_WALK_01\"\n push 6\n push 0\n calln PlayCharSound\n ret\nend\n");
  folder.Write("trg/list.txt", "program animtag.bcs\nclip run\n 5 0xC9F4F4B0 step\n");
  folder.Write("strings/English.txt", "LOC_A " + std::string(60, 'a') + "\n");
  folder.Write("strings/English_game.txt", "LOC_A a\n");
  // The face is taken from the system's own font folder, given with --faces below, so this case
  // needs the DejaVu fonts on the machine.
  folder.Write("fe/fonts.txt", "font art/fe/fonts/t.res fe/fonts/t T DejaVuSans.ttf 12 greyscale\n");
  folder.Write("fe/textures.txt", "bundle M art/fe/m.res frontend\nM fe/a IA8 8x8 solid 1,1,1,1\n");
  folder.Write("sounds.csv",
               "group,GRPA,3,permanent,GRPA,both\n"
               "sound,SFX_One,GRPA,tone,440,440,0.05,0.5,0,2,both\n");
  // For a tool that writes several files, output names the one it is expected to be stopped in,
  // the first that passes the limit. If a tool changes the order in which it writes, its entry has
  // to change too.
  const struct {
    const char* tool;
    std::string output;   // relative to the folder
    // The first word has to be the path of the program, since execv does not search PATH.
    std::vector<std::string> command;
  } cases[] = {
      {"md_glt", "out/t.glt", {MD_GLT_PROGRAM, "--recipe", dir + "/texture.txt", "--out", dir + "/out/t.glt"}},
      {"md_glg", "out/m.glg", {MD_GLG_PROGRAM, "--recipe", dir + "/model.txt", "--out", dir + "/out/m.glg"}},
      {"md_bundle", "out/b.bundle", {MD_BUNDLE_PROGRAM, "--out", dir + "/out/b.bundle", "m=" + dir + "/member.bin"}},
      {"md_bcasm", "out/s.byte_code", {MD_BCASM_PROGRAM, "-o", dir + "/out/s.byte_code", dir + "/script.bcs"}},
      {"md_sanimtool", "out/c.shier",
       {MD_SANIM_PROGRAM, "--name", "c", "--shier", dir + "/out/c.shier", "--sanim", dir + "/out/c.sanim",
        "--retarget", dir + "/out/c.bin"}},
      {"md_cam", "out/c.cam", {MD_CAM_PROGRAM, "--in", dir + "/camera.txt", "--out", dir + "/out/c.cam"}},
      {"md_cph", "out/c.cph", {MD_CPH_PROGRAM, "--in", dir + "/volumes.txt", "--out", dir + "/out/c.cph"}},
      {"md_fen", "out/art/fe/one.fen",
       {MD_FEN_PROGRAM, "--list", dir + "/fe/packages.txt", "--sources", dir + "/fe/packages", "--lookups",
        dir + "/fe/lookups.txt", "--out", dir + "/out"}},
      // Its pool file, shorter than the limit, is written whole; the samples are not.
      {"md_soundtool", "out/dev/brevanne.samp",
       {MD_SOUNDTOOL_PROGRAM, "--csv", dir + "/sounds.csv", "--project-dev", dir + "/out/dev", "--project-release",
        dir + "/out/release", "--cpp", dir + "/out/cpp"}},
      {"md_trg", "out/t.trg",
       {MD_TRG_PROGRAM, "--natives", MD_ANIMTAG_NATIVES, "--in", dir + "/trg/list.txt", "--out", dir + "/out/t.trg"}},
      {"md_loc", "out/art/fe/English.loc",
       {MD_LOC_PROGRAM, "--strings", dir + "/strings", "--out", dir + "/out"}},
      {"md_fontbake", "out/art/fe/fonts/t.res",
       {MD_FONTBAKE_PROGRAM, "--list", dir + "/fe/fonts.txt", "--faces", "/usr/share/fonts/truetype/dejavu", "--out",
        dir + "/out"}},
      {"md_fetex", "out/art/fe/m.res", {MD_FETEX_PROGRAM, "--list", dir + "/fe/textures.txt", "--out", dir + "/out"}},
      {"md_discbuild", "out/disc/big.txt",
       {MD_DISCBUILD_PROGRAM, "--content", dir + "/content", "--manifest", dir + "/content/disc.manifest", "--out",
        dir + "/out"}},
  };
  for (const auto& c : cases) {
    // Several tools write into the same folder, so the cut-off file of one case has to be gone
    // before the next, or it would be counted there as well.
    fs::remove_all(folder / "out");
    // Putting the old content in place also makes the output's folder, which the listing below
    // relies on.
    folder.Write(c.output, previous);
    EXPECT_EQ(RunStopped(c.command), SIGXFSZ) << c.tool << " was not stopped while writing";
    EXPECT_EQ(folder.Read(c.output), previous) << c.tool;
    // What it had written went into a temporary file beside the output, cut
    // off at the limit.
    const fs::path beside = (folder / c.output).parent_path();
    // Exactly one is expected. None would mean that the tool put its unfinished output somewhere
    // other than beside the old file.
    int partial = 0;
    for (const std::string& name : FolderEntries(beside)) {
      // The name is checked first so that the old output never counts, and the file type before
      // the size, because asking for the size of a folder can throw.
      if (name != fs::path(c.output).filename() && fs::is_regular_file(beside / name) &&
          fs::file_size(beside / name) == kStopAfterBytes) {
        ++partial;
      }
    }
    EXPECT_EQ(partial, 1) << c.tool;
  }
}

}  // namespace
