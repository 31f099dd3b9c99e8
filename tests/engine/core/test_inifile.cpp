// Ini files: the line syntax, loading into a store, tweak comments, reading
// whole files from the host folder, the write-back, and the default disc's files.
#include "engine/global/src/core/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "engine/global/src/debug/tweak.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"

namespace {

// Follows ini text from its lines to the stored values and back to a file. Config::Parse splits
// the text and reports to a Parser: RecordingParser only writes the callbacks down, while
// SetTagValuePair puts the pairs into a Config and, in builds with the tweaker, registers values
// marked by a comment. The file tests add LoadFromFile in front of this path and ApplyToFile
// behind it. They work in a temporary folder that has to be set as the root for host and disc
// before anything is read.
typedef BasicString<char> String;

std::string Std(const String& s) { return std::string(s.c_str()); }

// Writes down every callback as a short line: E, C:line, S:name, P:tag|value.
class RecordingParser : public Config::Parser {
public:
  void EmptyLine() override { events.push_back("E"); }
  void Comment(String line) override { events.push_back("C:" + Std(line)); }
  void Section(String name) override { events.push_back("S:" + Std(name)); }
  // The bar marks where the tag ends, so a space left on either side of it would show in the
  // comparison.
  void TagValuePair(String tag, String value) override { events.push_back("P:" + Std(tag) + "|" + Std(value)); }

  std::vector<std::string> events;
};

std::vector<std::string> Events(const char* text) {
  // A new parser for each text, so no events carry over from the text before.
  RecordingParser parser;
  Config::Parse(text, parser);
  return parser.events;
}

// ---- the line syntax --------------------------------------------------------------------

TEST(IniParse, LinesGiveTheirCallbacks) {
  typedef std::vector<std::string> V;
  // The rows fix the order of the steps. A "#" after the "=" cuts the value before quotes are
  // removed, so "a#b" in quotes gives a; a "#" in front of the "=" stays in the tag. A run of "="
  // counts as one, and a value ends at the next "=", so a = b = c gives b. Lines without any
  // characters are passed over, while lines of spaces or tabs give an EmptyLine. A pair whose tag
  // or value is missing gives nothing, but a value made empty by a comment is still reported.
  const struct {
    const char* text;
    V events;
  } cases[] = {
      {"a=1\n\n[Sec]\nb = two # note", {"P:a|1", "S:Sec", "P:b|two"}},
      {"   \n\t \n", {"E", "E"}},
      {"\r\n\r\n\n", {}},
      {"=5\nx=\n==\nno equals here\n", {}},
      {"# comment\n  \t# indented  \n", {"C:# comment", "C:# indented"}},
      {"#tweak=1", {"C:#tweak=1"}},
      {"[ Spaced Name ]", {"S: Spaced Name "}},
      {"[]\n[[a]]\n[a]b]", {"S:", "S:a", "S:a]b"}},
      {"[a\nb]", {}},
      {"tag = \"hello world\"", {"P:tag|hello world"}},
      {"q = \"a#b\"", {"P:q|a"}},
      {"\"quoted tag\" = 1", {"P:quoted tag|1"}},
      {"a = b = c\na==b", {"P:a|b", "P:a|b"}},
      {"key\t=\tvalue\r\nnext=2\r\n", {"P:key|value", "P:next|2"}},
      {"a = 1 #c\rb=2", {"P:a|1", "P:b|2"}},
      {"v = # only a comment", {"P:v|"}},
      {"x # = 1", {"P:x #|1"}},
      {"Close 2 Teammate No Confidence Dist = 3", {"P:Close 2 Teammate No Confidence Dist|3"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Events(c.text), c.events);
  }
  // A null text is accepted and gives no events, just like an empty one.
  EXPECT_EQ(Events(nullptr), V{});
}

// ---- loading -------------------------------------------------------------------------------

class IniLoad : public ::testing::Test {
protected:
  // Also called by hand within tests: each table row needs an empty store, or a key from an
  // earlier row would still be found.
  void SetUp() override { config_ = std::make_unique<Config>(); }
  void Load(const char* text) {
    // The loader lasts for one text, while the Config it writes to stays. Calling Load twice
    // therefore adds the second text on top of the first.
    SetTagValuePair loader(*config_);
    Config::Parse(text, loader);
  }
  Config& config() { return *config_; }

  std::unique_ptr<Config> config_;
};

TEST_F(IniLoad, LinesStoreTheirPairs) {
  // A key is the section name, a slash and the tag, compared without regard to case. Spaces inside
  // the brackets belong to the name, so [ Pad ] gives " pad /k", and [] goes back to keys without
  // a section. The type follows from how the value is written: 1 is INT, 0.5 FLOAT, yes and Off
  // BOOL, and other text STRING, which includes 1e3. A value left empty by a comment is stored as
  // INT 0.
  const struct {
    const char* text;
    const char* key;
    // When false, the row's type and value are only fillers and are not compared.
    bool stored;
    Config::Type type;
    const char* value;   // as Get<BasicString> shows it
  } cases[] = {
      {"a=1", "A", true, Config::INT, "1"},
      {"# a=1", "a", false, Config::INT, ""},
      {"  # a = 1", "a", false, Config::INT, ""},
      {"a = 2 # two", "a", true, Config::INT, "2"},
      {"a=1\n\n[Sec]\nb = two # note", "SEC/B", true, Config::STRING, "two"},
      {"a=1\n\n[Sec]\nb = two # note", "b", false, Config::INT, ""},
      {"[Sec]\nb = 1\n[]\nc = 2", "c", true, Config::INT, "2"},
      {"[ Pad ]\nk = 1", " pad /k", true, Config::INT, "1"},
      {"[Video]\n[Audio]\nvolume = 0.5", "audio/volume", true, Config::FLOAT, "0.500000"},
      {"name = \"Hello World\"", "name", true, Config::STRING, "Hello World"},
      {"\tkey\t=\t3\t", "key", true, Config::INT, "3"},
      {"rate = 2.5\r\n", "rate", true, Config::FLOAT, "2.500000"},
      {"  spaced   =   yes  ", "spaced", true, Config::BOOL, "true"},
      {"flag = \"Off\"", "flag", true, Config::BOOL, "false"},
      {"MiXeD = 4", "mixed", true, Config::INT, "4"},
      {"Close 2 Teammate No Confidence Dist = 3.5", "close 2 teammate no confidence dist", true, Config::FLOAT,
       "3.500000"},
      {"a = b = c", "a", true, Config::STRING, "b"},
      {"x=", "x", false, Config::INT, ""},
      {"v = # nothing", "v", true, Config::INT, "0"},
      {"big = 1e3", "big", true, Config::STRING, "1e3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " -> " + c.key);
    SetUp();
    Load(c.text);
    // An ASSERT, because the lines below use the pair found under this key without a null check.
    ASSERT_EQ(config().Exists(c.key), c.stored);
    if (!c.stored) continue;
    const Config::TagValuePair* tvp = config().FindTvp(c.key);
    EXPECT_EQ(tvp->type, c.type);
    EXPECT_EQ(Std(tvp->Get<String>()), c.value);
  }
}

TEST_F(IniLoad, AMissingTagStoresAndReturnsTheCallersDefault) {
  Load("present = 1\n");
  EXPECT_EQ(config().Get("absent", 42), 42);
  EXPECT_TRUE(config().Exists("absent"));
  // The first Get has stored 42 under the key, so the new default of 7 is ignored. Reading a
  // missing key changes the store.
  EXPECT_EQ(config().Get("absent", 7), 42);
  EXPECT_EQ(config().Get("present", 7), 1);
}

TEST_F(IniLoad, ALaterTextOverridesAnEarlierOne) {
  Load("timescale = 1.0\nLanguage = eng\nonly_first = 1\nkind = 3\n");
  // TimeScale replaces timescale because case does not matter, and kind changes from an int to a
  // string. Keys that this text does not name keep their earlier values.
  Load("TimeScale = 0.5\nkind = hello\n");
  EXPECT_EQ(config().Get("timescale", 0.0f), 0.5f);
  EXPECT_STREQ(config().Get("language", ""), "eng");
  EXPECT_EQ(config().Get("only_first", 0), 1);
  EXPECT_STREQ(config().Get("kind", ""), "hello");
}

// ---- tweak comments -----------------------------------------------------------------------

#if !TZ_RELEASE

class IniTweak : public IniLoad {
protected:
  void SetUp() override {
    IniLoad::SetUp();
    // The records are global and point at values inside the Config's pairs. Once the base SetUp
    // has replaced that Config they are stale, and they would also be counted in numInitRecords.
    TweakerReset();
  }
};

TEST_F(IniTweak, ACommentPutsTheNextValueIntoTheTweaker) {
  // Limits take the type of the value: for an int, 1.7, -5.9 and 0.5 are cut to 1, -5 and 0, and a
  // bool gets zeros. The word after min, max or inc is taken as its number, so in "min max 7" the
  // minimum becomes 0 and the maximum keeps its default. Words in front of "tweak" are ignored.
  // Blank lines and a section line may stand between comment and value, but another comment
  // cancels the request, and a string value uses it up without a record.
  const struct {
    const char* text;
    const char* key;       // null: nothing registered
    // The section the value stands in, or "Config" for a value outside any section.
    const char* title;
    eTweakType type;
    f32 minimum, maximum, increment;
  } cases[] = {
      {"# tweak min 1 max 5 inc 1\ncount = 3", "count", "Config", TWEAK_Int, 1, 5, 1},
      {"# TWEAK MIN=0.5 Max=2.5 inc=0.25\n[Ball]\nspeed = 1.5", "ball/speed", "Ball", TWEAK_Float, 0.5f, 2.5f, 0.25f},
      {"# tweak min 1.7 max -5.9 inc 0.5\ncount = 3", "count", "Config", TWEAK_Int, 1, -5, 0},
      {"# tweak min 1 max 2 inc 3\nflag = yes", "flag", "Config", TWEAK_Bool, 0, 0, 0},
      {"# tweak\ncount = 3", "count", "Config", TWEAK_Int, CONFIG_TWEAK_DEFAULT_MIN, CONFIG_TWEAK_DEFAULT_MAX,
       CONFIG_TWEAK_DEFAULT_INCREMENT},
      {"# tweak min 2\n\n   \ncount = 3", "count", "Config", TWEAK_Int, 2, CONFIG_TWEAK_DEFAULT_MAX,
       CONFIG_TWEAK_DEFAULT_INCREMENT},
      {"# tweak max 4\n[S]\ncount = 3", "s/count", "S", TWEAK_Int, CONFIG_TWEAK_DEFAULT_MIN, 4,
       CONFIG_TWEAK_DEFAULT_INCREMENT},
      {"# tweak min max 7\ncount = 3", "count", "Config", TWEAK_Int, 0, CONFIG_TWEAK_DEFAULT_MAX,
       CONFIG_TWEAK_DEFAULT_INCREMENT},
      {"# tweak min\ncount = 3", "count", "Config", TWEAK_Int, CONFIG_TWEAK_DEFAULT_MIN, CONFIG_TWEAK_DEFAULT_MAX,
       CONFIG_TWEAK_DEFAULT_INCREMENT},
      {"# min 1 max 2 tweak\ncount = 3", "count", "Config", TWEAK_Int, CONFIG_TWEAK_DEFAULT_MIN,
       CONFIG_TWEAK_DEFAULT_MAX, CONFIG_TWEAK_DEFAULT_INCREMENT},
      {"# tweak min 1\n# another comment\ncount = 3", nullptr, nullptr, TWEAK_Int, 0, 0, 0},
      {"# min 1 max 2\ncount = 3", nullptr, nullptr, TWEAK_Int, 0, 0, 0},
      {"# tweak\nname = hello\ncount = 3", nullptr, nullptr, TWEAK_Int, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Runs the override, so each row starts with an empty Config and without tweaker records.
    SetUp();
    Load(c.text);
    if (c.key == nullptr) {
      EXPECT_EQ(numInitRecords, 0);
      continue;
    }
    ASSERT_EQ(numInitRecords, 1);
    const t_tweakInitRecord& record = gTweakerInitRecords[0];
    EXPECT_STREQ(record.parent, "");
    // Each value has its own record of two rows, first the title and then the value itself.
    ASSERT_EQ(record.numTweaks, 2);
    const Tweakable& title = record.pTweaks[0];
    EXPECT_EQ(title.type, TWEAK_Title);
    EXPECT_STREQ(title.name, c.title);
    EXPECT_EQ(title.pointer, nullptr);
    EXPECT_EQ(title.minimum, 0.0f);
    const Tweakable& row = record.pTweaks[1];
    Config::TagValuePair* tvp = config().FindTvp(c.key);
    EXPECT_EQ(row.type, c.type);
    // The row points into the store and not at a copy, so an edit in the tweaker is what the next
    // Get returns. The pair must therefore stay where it is for as long as the record is in use.
    EXPECT_EQ(row.pointer, &tvp->value);
    EXPECT_STREQ(row.name, tvp->tag);
    EXPECT_EQ(row.minimum, c.minimum);
    EXPECT_EQ(row.maximum, c.maximum);
    EXPECT_EQ(row.increment, c.increment);
    EXPECT_EQ(row.enum_names, nullptr);
  }
}

TEST_F(IniTweak, RangesCarryToTheNextTweakOfTheLoad) {
  // The first comment sets 2, 8 and 2. The second names only a maximum, so b gets 2, 9 and 2 and
  // not the defaults.
  Load("# tweak min 2 max 8 inc 2\na = 1\n# tweak max 9\nb = 1\n");
  ASSERT_EQ(numInitRecords, 2);
  const Tweakable& b = gTweakerInitRecords[1].pTweaks[1];
  // The row shows the tag as it is stored, in upper case.
  EXPECT_STREQ(b.name, "B");
  EXPECT_EQ(b.minimum, 2.0f);
  EXPECT_EQ(b.maximum, 9.0f);
  EXPECT_EQ(b.increment, 2.0f);
}

TEST_F(IniTweak, TheTweakerEditsTheStoredValue) {
  Load("# tweak min 1 max 5 inc 1\ncount = 3\n# tweak\nrate = 0.5\n");
  // The casts below depend on how the values were written: 3 is stored as an s32 and 0.5 as an
  // f32.
  ASSERT_EQ(numInitRecords, 2);
  *static_cast<s32*>(gTweakerInitRecords[0].pTweaks[1].pointer) = 4;
  *static_cast<f32*>(gTweakerInitRecords[1].pTweaks[1].pointer) = 0.75f;
  EXPECT_EQ(config().Get("count", 0), 4);
  EXPECT_EQ(config().Get("rate", 0.0f), 0.75f);
}

#endif  // !TZ_RELEASE

// ---- files in the host folder ---------------------------------------------------------------

class IniFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root_ = std::filesystem::temp_directory_path() /
            ("md_inifile_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an earlier run may still hold files under
    // this name.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with a root that
    // was not set.
    ASSERT_TRUE(HostIOSetRoot(root_.c_str()));
    // The development program reads its ini files from the host folder, the
    // release program from the disc; one folder serves as both.
    ASSERT_TRUE(DVDSetRoot(root_.c_str()));
    // The reads flush the file layer's cache around themselves.
    tzInitFileSystem();
    config_ = std::make_unique<Config>();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Write(const char* name, const std::string& text) {
    // Binary mode keeps "\r\n" as written on every platform. The temporary stream closes at the
    // end of the statement, so the whole text is in the file before a test reads it.
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  std::string Read(const char* name) {
    // A file that does not exist reads as an empty string, so a failed write shows up in the
    // comparison.
    std::ifstream in(root_ / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  Config& config() { return *config_; }

  std::filesystem::path root_;
  std::unique_ptr<Config> config_;
};

TEST_F(IniFile, LoadFileAsStringReadsEveryByte) {
  const std::string text = "a = 1\r\n\r\n# c\n\tb=2";
  Write("whole.ini", text);
  Write("empty.ini", "");
  EXPECT_EQ(Std(Config::LoadFileAsString("whole.ini")), text);
  EXPECT_EQ(Config::LoadFileAsString("empty.ini").length(), 0);
  // A missing file gives the same empty string as an empty one, so callers can't tell the two
  // apart by the result.
  EXPECT_EQ(Config::LoadFileAsString("missing.ini").length(), 0);
  EXPECT_EQ(Config::LoadFileAsString(nullptr).length(), 0);
}

TEST_F(IniFile, LaterFilesOverrideEarlierOnesAndMissingFilesChangeNothing) {
  Write("common.ini", "timescale = 1.0\nLanguage = eng\n[replay]\ncamera_a = 1\n");
  Write("locale.ini", "# the language\nlanguage = fre\n");
  Write("user.ini", "[Replay]\nCAMERA_A = 2\n");
  // platform.ini is not written above, so the third and fourth files must still load after one
  // that is missing.
  for (const char* name : {"common.ini", "platform.ini", "locale.ini", "user.ini"}) config().LoadFromFile(name);
  EXPECT_EQ(config().Get("timescale", 0.0f), 1.0f);
  EXPECT_STREQ(config().Get("Language", ""), "fre");
  EXPECT_EQ(config().Get("replay/camera_a", 0), 2);
}

// ---- writing back ---------------------------------------------------------------------------

TEST_F(IniFile, WriteBackKeepsLinesAndChangesOnlyStoredValues) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      // Comments, sections, blank lines and order stay; malformed lines and
      // comments after values go; every pair is "tag = value".
      {"# header\n\n[Video]\nrate = 2 # per second\nname = \"Alpha\"\n\nflag=yes\nbroken line\n[Audio]\nVolume=0.5\n",
       "# header\n\n[Video]\nrate = 2.500000\nname = Alpha\n\nflag = yes\n[Audio]\nVolume = 0.250000\n"},
      // Windows line ends and blank lines.
      {"a = 1\r\n\r\nb = 2\r\n", "a = 1\n\nb = 2\n"},
      // Blank lines at the very start are not kept; later runs are.
      {"\n\nb = 2\n\n\nc = 3", "b = 2\n\n\nc = 3\n"},
  };
  // The input files are not loaded in this test, so these two keys have stored values and the
  // other pairs keep the text they have in the file. The keys match Volume and [Video] despite the
  // different case, while the output keeps the spelling of the file.
  config().Set("video/rate", 2.5f);
  config().Set("audio/volume", 0.25f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Write("in.ini", c.input);
    EXPECT_TRUE(config().ApplyToFile("in.ini", "out.ini"));
    EXPECT_EQ(Read("out.ini"), c.expected);
  }
}

TEST_F(IniFile, WriteBackOfALoadedFileIntoItself) {
  const std::string text = "# user settings\ntimescale = 1\n\n[Replay]\ncamera_a = yes\nname = Bob\n";
  Write("user.ini", text);
  config().LoadFromFile("user.ini");
  config().Set("timescale", 2);
  config().Set("replay/camera_a", false);
  // Input and output are the same file, which works only if the input has been read completely
  // before the output is opened and emptied.
  EXPECT_TRUE(config().ApplyToFile("user.ini", "user.ini"));
  EXPECT_EQ(Read("user.ini"), "# user settings\ntimescale = 2\n\n[Replay]\ncamera_a = false\nname = Bob\n");
}

TEST_F(IniFile, WriteBackFallsBackToANumberedName) {
  Write("in.ini", "a = 1\n");
  std::filesystem::create_directories(root_ / "out.ini");   // the own name cannot be a file
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(config().ApplyToFile("in.ini", "out.ini"));
  ::testing::internal::GetCapturedStderr();
  // The number and an underscore go in front of the name, starting at 0, and the call still
  // reports success.
  EXPECT_EQ(Read("0_out.ini"), "a = 1\n");
}

TEST_F(IniFile, WriteBackGivesUpAfterBoundedNamesAndSaysSo) {
  Write("in.ini", "a = 1\n");
  ::testing::internal::CaptureStderr();
  // The folder does not exist and is not created, so neither the name itself nor a numbered one
  // can be opened.
  EXPECT_FALSE(config().ApplyToFile("in.ini", "no_folder/out.ini"));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("could not write \"no_folder/out.ini\" back"), std::string::npos) << report;
  // The own name and each numbered alternative were tried once.
  size_t tries = 0;
  // Each attempt that fails leaves one tzOpenFileDebug in the report, so counting the word counts
  // the attempts. The search goes on one character behind the last match.
  for (size_t at = report.find("tzOpenFileDebug"); at != std::string::npos; at = report.find("tzOpenFileDebug", at + 1)) {
    ++tries;
  }
  // The name itself, plus the numbers 0 to CONFIG_WRITE_BACK_MAX_NAMES - 1.
  EXPECT_EQ(tries, static_cast<size_t>(CONFIG_WRITE_BACK_MAX_NAMES + 1)) << report;
  // The number goes in front of the whole path and not of the file name, so the folder part
  // changes with it.
  EXPECT_NE(report.find(("\"" + std::to_string(CONFIG_WRITE_BACK_MAX_NAMES - 1) + "_no_folder/out.ini\"")),
            std::string::npos)
      << report;
}

TEST_F(IniFile, WriteBackOfAnUnreadableInputLeavesTheOutputAlone) {
  Write("out.ini", "precious = 1\n");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(config().ApplyToFile("missing.ini", "out.ini"));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\"missing.ini\" could not be read or is empty"), std::string::npos) << report;
  // The input must be read before the output is opened, since opening for writing would already
  // have emptied this file.
  EXPECT_EQ(Read("out.ini"), "precious = 1\n");
}

// ---- the default disc's files --------------------------------------------------------------

std::filesystem::path ContentIniFolder() {
  const std::filesystem::path here(__FILE__);
  // Four steps up from this source file: core, engine, tests and then the root, which holds
  // content/ini.
  if (here.is_absolute()) return here.parent_path().parent_path().parent_path().parent_path() / "content" / "ini";
  const char* data = std::getenv("MATCHDAY_TEST_DATA");
  // With a relative source path the folder comes from the environment, two levels above the named
  // path. Without the variable, "." has no parent, which leaves content/ini below the working
  // directory.
  return std::filesystem::path(data != nullptr ? data : ".").parent_path().parent_path() / "content" / "ini";
}

TEST_F(IniFile, TheDefaultDiscFilesLoadWithTheirKeys) {
  // Copied into the test's host folder, as the disc build copies them into host/.
  const std::filesystem::path folder = ContentIniFolder();
  ASSERT_TRUE(std::filesystem::exists(folder / "common.ini")) << folder;
  for (const char* name : {"glx.ini", "common.ini", "platform.ini", "locale.ini", "user.ini"}) {
    // This form of copy_file throws on an error, so a file missing from the folder fails the test
    // here.
    std::filesystem::copy_file(folder / name, root_ / name);
  }
  Config* config = config_.get();
  for (const char* name : {"glx.ini", "common.ini", "platform.ini", "locale.ini", "user.ini"}) {
    SCOPED_TRACE(name);
    // LoadFromFile passes over a missing file in silence, so the length is checked first to show
    // that there was something to load.
    EXPECT_GT(Config::LoadFileAsString(name).length(), 0);
    config->LoadFromFile(name);
  }
  // The default differs from the expected value, so the check passes only if the key was loaded.
  // The other Get calls in this test do the same.
  EXPECT_STREQ(config->Get("Language", "english"), "eng");
  EXPECT_EQ(config->FindTvp("timescale")->type, Config::FLOAT);
  EXPECT_EQ(config->Get("timescale", 0.0f), 1.0f);
  EXPECT_STREQ(config->Get("swapmode", ""), "kappel");
  EXPECT_EQ(config->FindTvp("e3_build")->type, Config::BOOL);
  EXPECT_FALSE(config->Get("e3_build", true));
  // The memory keys repeat the built-in sizes.
  EXPECT_EQ(static_cast<u32>(config->Get("resource total memory", 0.0f) * 1024 * 1024), 14680064u);
  EXPECT_EQ(static_cast<u32>(config->Get("e3 resource total memory", 0.0f) * 1024 * 1024), 14680064u);
  EXPECT_EQ(config->Get("resource debug add", 1.0f), 0.0f);
  // The files give sizes in units of 1024 * 1024 bytes: 0.75 makes 786432 here and 0.5 makes
  // 524288 below. Both are exact in a float, so the cast to u32 loses nothing.
  EXPECT_EQ(static_cast<u32>(config->Get("frame vertex memory", 0.0f) * 1024 * 1024), 786432u);
  EXPECT_EQ(static_cast<u32>(config->Get("frame header memory", 0.0f) * 1024 * 1024), 524288u);
}

}  // namespace
