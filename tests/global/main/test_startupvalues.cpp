// The start-up's readings of the configuration: the language and skinning
// tables, the font prefixes, the characters' model type and the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "global/src/main/commandline.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/transitiontask.h"
#include "sdk/pad/pad.h"

namespace {

// Checks how start-up turns text and state into decisions: configuration strings and the disc
// region into enum values, skinning settings and game state into a model type, arguments into a
// CommandLine, and the table of controls against the README and the help text. The value tests run
// small tables of cases through one function each. The command-line tests go through Parse, and
// ReadmeControls supplies the README's side of the controls. Several tests write program-wide
// state (the Config, the skinning statics, the stored command line), so a new test should set what
// it reads.
TEST(StartupValues, LanguageCodesIgnoreCaseAndAnythingElseIsEnglish) {
  struct Case {
    const char* value;
    tzLocalization::tzLanguage expected;
  };
  // The whole value has to match apart from case: "fr" and "english" are not shortened or extended
  // to a code, and "jpn " with its trailing space is not trimmed. Each of these gives English, as
  // do an empty and a null value.
  const Case cases[] = {
      {"eng", tzLocalization::LangEnglish},      {"fre", tzLocalization::LangFrench},
      {"deu", tzLocalization::LangGerman},       {"spa", tzLocalization::LangSpanish},
      {"ita", tzLocalization::LangItalian},      {"jpn", tzLocalization::LangJapanese},
      {"uke", tzLocalization::LangUKEnglish},    {"longest", tzLocalization::LangLongestStrings},
      {"JPN", tzLocalization::LangJapanese},     {"Fre", tzLocalization::LangFrench},
      {"LONGEST", tzLocalization::LangLongestStrings},
      {"english", tzLocalization::LangEnglish},  {"fr", tzLocalization::LangEnglish},
      {"", tzLocalization::LangEnglish},         {"jpn ", tzLocalization::LangEnglish},
      {nullptr, tzLocalization::LangEnglish},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageFromConfigValue(c.value), c.expected) << (c.value ? c.value : "(null)");
  }
}

// In Europe the console's language picks German, French, Spanish or Italian, and the other
// languages tried, English and Dutch, give UK English. Japan and America ignore the console: a
// German console with a Japanese disc still gets Japanese.
TEST(StartupValues, ReleaseLanguageFollowsTheDiscRegion) {
  struct Case {
    eDiscRegion region;
    eConsoleLanguage console;
    tzLocalization::tzLanguage expected;
  };
  const Case cases[] = {
      {DISC_REGION_EUROPE, CONSOLE_LANGUAGE_GERMAN, tzLocalization::LangGerman},
      {DISC_REGION_EUROPE, CONSOLE_LANGUAGE_FRENCH, tzLocalization::LangFrench},
      {DISC_REGION_EUROPE, CONSOLE_LANGUAGE_SPANISH, tzLocalization::LangSpanish},
      {DISC_REGION_EUROPE, CONSOLE_LANGUAGE_ITALIAN, tzLocalization::LangItalian},
      {DISC_REGION_EUROPE, CONSOLE_LANGUAGE_ENGLISH, tzLocalization::LangUKEnglish},
      {DISC_REGION_EUROPE, CONSOLE_LANGUAGE_DUTCH, tzLocalization::LangUKEnglish},
      {DISC_REGION_JAPAN, CONSOLE_LANGUAGE_GERMAN, tzLocalization::LangJapanese},
      {DISC_REGION_AMERICA, CONSOLE_LANGUAGE_FRENCH, tzLocalization::LangEnglish},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageForRelease(c.region, c.console), c.expected);

  // Italian differs from the German console passed below, so the result can only have come from
  // the key. The key stays set in the shared Config after this test.
  Config::Global().Set("Language", "ita");
  EXPECT_EQ(LanguageForRelease(DISC_REGION_OTHER, CONSOLE_LANGUAGE_GERMAN), tzLocalization::LangItalian)
      << "a disc of another region reads the key";
}

// Case matters here, unlike in the language codes: "Rigid" and "BOTH" match nothing and fall back
// to blend, as an empty value does.
TEST(StartupValues, SkinningValuesAreComparedExactly) {
  struct Case {
    const char* value;
    eModelSkinMethod expected;
  };
  const Case cases[] = {{"both", eModelSkin_Both},   {"rigid", eModelSkin_Rigid}, {"blend", eModelSkin_Blend},
                        {"Rigid", eModelSkin_Blend}, {"BOTH", eModelSkin_Blend},  {"", eModelSkin_Blend}};
  for (const Case& c : cases) EXPECT_EQ(SkinFromConfigValue(c.value), c.expected) << c.value;
}

TEST(StartupValues, WaitVblankValuesAreComparedExactly) {
  struct Case {
    const char* value;
    eWaitMode expected;
  };
  // Anything but the exact lower-case words gives the default mode. Null is a legal input here and
  // takes the same fallback.
  const Case cases[] = {{"never", WaitMode_Never},     {"always", WaitMode_Always}, {"default", WaitMode_Default},
                        {"Never", WaitMode_Default},   {"", WaitMode_Default},      {nullptr, WaitMode_Default}};
  for (const Case& c : cases) EXPECT_EQ(WaitModeFromConfigValue(c.value), c.expected) << (c.value ? c.value : "null");
}

TEST(StartupValues, FontPrefixes) {
  // The position in this array is the numeric value of tzLanguage, so the order must follow that
  // enum; a language inserted in the middle shifts every later prefix.
  const char* const expected[] = {"eng", "fre", "deu", "spa", "ita", "jpn", "uke", "lng"};
  for (int language = 0; language < 8; ++language)
    EXPECT_STREQ(FontPrefixForLanguage(tzLocalization::tzLanguage(language)), expected[language]);
  EXPECT_STREQ(FontPrefixForLanguage(tzLocalization::tzLanguage(9)), "eng") << "above the test language";
  // A negative value must not be used as an index; it takes the English prefix like a value that
  // is too large.
  EXPECT_STREQ(FontPrefixForLanguage(tzLocalization::tzLanguage(-1)), "eng");
  // Only the length is checked for this language: three characters, the same as the other
  // prefixes.
  EXPECT_EQ(std::string(FontPrefixForLanguage(tzLocalization::LangYemp)).size(), 3u);
}

// The characters' model type from the skinning settings and the state.
TEST(StartupValues, ModelTypeFollowsSkinningStateAndSuperShot) {
  // The first three fields go into globals, the next three are arguments of ChooseModelType. An
  // expected value of 0 is the rigid model and 1 the blended one.
  struct Case {
    eSkinMode skinMode;
    eModelSkinMethod gameplay;
    eModelSkinMethod replay;
    u32 state;
    bool world;
    bool captainShot;
    s32 expected;
  };
  // The rows run from the strongest rule to the weakest, with the exception last. A skin mode of
  // Rigid or Blend overrides both settings; in Default mode a gameplay setting of Rigid or Blend
  // decides; only Both looks at the state. Then a cutscene gives 1 with a world and 0 without, a
  // user replay follows the replay setting, and match play gives 0. A captain's shot gives 1 even
  // in the last row, where everything else says rigid.
  const Case cases[] = {
      {SkinMode_Rigid, eModelSkin_Blend, eModelSkin_Blend, GAMESTATE_CUTSCENE, true, false, 0},
      {SkinMode_Blend, eModelSkin_Rigid, eModelSkin_Rigid, GAMESTATE_MATCH_PLAY, true, false, 1},
      {SkinMode_Default, eModelSkin_Rigid, eModelSkin_Blend, GAMESTATE_CUTSCENE, true, false, 0},
      {SkinMode_Default, eModelSkin_Blend, eModelSkin_Rigid, GAMESTATE_MATCH_PLAY, true, false, 1},
      {SkinMode_Default, eModelSkin_Both, eModelSkin_Blend, GAMESTATE_CUTSCENE, true, false, 1},
      {SkinMode_Default, eModelSkin_Both, eModelSkin_Blend, GAMESTATE_AUTO_REPLAY, true, false, 1},
      {SkinMode_Default, eModelSkin_Both, eModelSkin_Rigid, GAMESTATE_USER_REPLAY, true, false, 0},
      {SkinMode_Default, eModelSkin_Both, eModelSkin_Blend, GAMESTATE_USER_REPLAY, true, false, 1},
      {SkinMode_Default, eModelSkin_Both, eModelSkin_Blend, GAMESTATE_MATCH_PLAY, true, false, 0},
      {SkinMode_Default, eModelSkin_Both, eModelSkin_Blend, GAMESTATE_CUTSCENE, false, false, 0},
      {SkinMode_Default, eModelSkin_Both, eModelSkin_Blend, GAMESTATE_MATCH_PLAY, true, true, 1},
      {SkinMode_Rigid, eModelSkin_Rigid, eModelSkin_Rigid, GAMESTATE_MATCH_PLAY, false, true, 1},
  };
  for (const Case& c : cases) {
    // ChooseModelType reads these three globals besides its arguments, so they have to be in place
    // before each call.
    g_eSkinMode = c.skinMode;
    BeginFrameTask::s_GameplaySkin = c.gameplay;
    BeginFrameTask::s_ReplaySkin = c.replay;
    EXPECT_EQ(BeginFrameTask::ChooseModelType(c.state, c.world, c.captainShot), c.expected)
        << "skin mode " << c.skinMode << " gameplay " << c.gameplay << " state " << c.state;
  }
  // The mode outlives the test; left at the last row's Rigid it would override the settings for
  // whatever runs next.
  g_eSkinMode = SkinMode_Default;
}

// ---- the command line ---------------------------------------------------------------

bool Parse(std::vector<const char*> args, CommandLine& line, std::string& error) {
  // The parser expects the program's name at index 0, as main receives it. The vector is a copy,
  // so the caller's list is unchanged. There is no null pointer after the last argument, unlike in
  // main's argv, so the parser has to stop at the count.
  args.insert(args.begin(), "matchday");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLineTest, EveryOptionIsStored) {
  CommandLine line;
  std::string error;
  // One call mixes flags, options with a value and key=value overrides, so an option that took one
  // argument too many or too few would upset those after it.
  ASSERT_TRUE(Parse({"--disc", "/d", "--host", "/h", "--headless", "--frames", "300", "--fixed-frame", "--pads",
                     "p.txt", "--audio-out", "a.wav", "--shot-every", "10", "--tv", "pal", "--component-cable",
                     "skipfe=true", "Language=jpn", "a/b=x=y"},
                    line, error))
      << error;
  EXPECT_EQ(line.disc, "/d");
  EXPECT_EQ(line.host, "/h");
  EXPECT_EQ(line.display, COMMANDLINE_DISPLAY_HEADLESS);
  EXPECT_EQ(line.frames, 300);
  EXPECT_TRUE(line.fixedFrame);
  EXPECT_EQ(line.pads, "p.txt");
  EXPECT_EQ(line.audioOut, "a.wav");
  EXPECT_EQ(line.shotEvery, 10);
  EXPECT_TRUE(line.palTv);
  EXPECT_TRUE(line.componentCable);
  using Pair = std::pair<std::string, std::string>;
  // Overrides keep the order of the command line and split at the first '=' only: "a/b=x=y"
  // becomes the key "a/b" with the value "x=y".
  EXPECT_EQ(line.overrides, (std::vector<Pair>{{"skipfe", "true"}, {"Language", "jpn"}, {"a/b", "x=y"}}));
  EXPECT_FALSE(line.help);
}

TEST(CommandLineTest, DefaultsRunForeverBesideTheExecutable) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(Parse({}, line, error));
  EXPECT_EQ(line.frames, COMMANDLINE_FRAMES_FOREVER);
  EXPECT_EQ(line.display, COMMANDLINE_DISPLAY_AUTO);
  EXPECT_FALSE(line.palTv) << "an NTSC console";
  EXPECT_FALSE(line.componentCable);
  // The same CommandLine is passed again; "--tv ntsc" is accepted and leaves the flag off, so NTSC
  // can be asked for by name as well as by default.
  ASSERT_TRUE(Parse({"--tv", "ntsc"}, line, error));
  EXPECT_FALSE(line.palTv);
  // Without --disc and --host the folders are found below the given base folder, and the disc
  // folder's name depends on the kind of build.
  EXPECT_EQ(DiscFolderFor(line, "/x"), TZ_RELEASE ? "/x/disc-release" : "/x/disc");
  EXPECT_EQ(HostFolderFor(line, "/x"), "/x/host");
  // --help does not make the parse fail: it returns true with the flag set, next to the other
  // options, and the caller decides what to do with it.
  ASSERT_TRUE(Parse({"--window", "--help"}, line, error));
  EXPECT_EQ(line.display, COMMANDLINE_DISPLAY_WINDOW);
  EXPECT_TRUE(line.help);
}

TEST(CommandLineTest, MalformedArgumentsAreRefusedWithTheReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  };
  // A number must be made of digits to its end, so "12x", "-3" and an empty string are refused. A
  // number option without a value gives the same message as one with a bad value, while --disc,
  // --pads and --tv report the missing value. An override needs a key before its '=', so "=value"
  // counts as an unknown argument.
  const std::vector<Case> cases = {
      {{"--frames"}, "--frames needs a whole number"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-3"}, "--frames needs a whole number"},
      {{"--frames", "12x"}, "--frames needs a whole number"},
      {{"--shot-every", ""}, "--shot-every needs a whole number"},
      {{"--disc"}, "--disc needs a value"},
      {{"--pads"}, "--pads needs a value"},
      {{"--tv"}, "--tv needs a value"},
      {{"--tv", "secam"}, "--tv needs ntsc or pal"},
      {{"--bogus"}, "unknown argument \"--bogus\""},
      {{"=value"}, "unknown argument \"=value\""},
      {{"loose"}, "unknown argument \"loose\""},
  };
  for (const Case& c : cases) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(Parse(c.args, line, error)) << c.args[0];
    // The reason is looked for inside the message, which leaves the parser free to add text around
    // it.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(CommandLineTest, OverridesWinOverTheIniFiles) {
  // Stands for a value loaded earlier. It is no number, so reading 7 below proves that the
  // override replaced it.
  Config::Global().Set("test/override", "from the ini");
  CommandLine line;
  std::string error;
  ASSERT_TRUE(Parse({"test/override=7"}, line, error));
  // ApplyCommandLineOverrides takes no argument and works from the stored command line, so storing
  // must come first.
  SetCommandLine(line);
  ApplyCommandLineOverrides();
  EXPECT_EQ(Config::Global().Get<int>("test/override", 0), 7);
  // Stores an empty command line again so that a later call does not apply this test's override;
  // the Config key itself keeps its 7.
  SetCommandLine(CommandLine());
}


// ---- the controls --------------------------------------------------------------------

// The README's table of the controls, row by row: the cells of each line
// from its header to the first line that is no table row.
std::vector<ControlsRow> ReadmeControls() {
  // If the file cannot be opened, the first getline fails and the result is empty, which the
  // caller's row count then reports.
  std::ifstream in(MD_README);
  std::vector<ControlsRow> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (!inTable) {
      // The header is compared as a whole line, so rewording it or changing its spacing in the
      // README means no row is found.
      inTable = line == "| Key | Controller | In the menus | On the pitch |";
      continue;
    }
    if (line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    // Dropping the leading '|' avoids an empty first cell, and the closing '|' adds none because
    // nothing follows it: "| E | B | back | x |" gives exactly four cells. A blank after the
    // closing '|' would make a fifth.
    std::istringstream cellsIn(line.substr(1));
    std::string cell;
    while (std::getline(cellsIn, cell, '|')) {
      const size_t first = cell.find_first_not_of(' ');
      const size_t last = cell.find_last_not_of(' ');
      // Trims the padding blanks: " back " has first 1 and last 4, so 4 characters are kept. A
      // cell of blanks only has no first character and becomes an empty string.
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (cells.size() != 4) {
      // ADD_FAILURE records the problem and goes on; the ASSERT macros cannot be used here because
      // they return without a value. The bad row is left out, so cells[0] to cells[3] exist below.
      ADD_FAILURE() << "a README control row without four cells: " << line;
      continue;
    }
    rows.push_back({cells[0], cells[1], cells[2], cells[3]});
  }
  return rows;
}

// The README states the mapping that the keyboard is read by (sdk/pad's rows)
// and what the game makes of each control, as --help prints it.
TEST(ControlsTest, ReadmeTableAndHelpAreTheMappingTheKeyboardIsReadBy) {
  const std::vector<ControlsRow> table = ControlsTable();
  int count = 0;
  const PADKeyboardRow* keys = PADKeyboardMapping(&count);
  // The sizes are asserted before the loop because it indexes all three lists with the same r.
  ASSERT_EQ(table.size(), static_cast<size_t>(count));
  const std::vector<ControlsRow> readme = ReadmeControls();
  ASSERT_EQ(readme.size(), table.size()) << "the README's table of the controls has other rows than sdk/pad";
  const std::string help = ControlsHelp();
  for (size_t r = 0; r < table.size(); ++r) {
    SCOPED_TRACE(table[r].keys);
    EXPECT_EQ(table[r].keys, keys[r].keys);
    EXPECT_EQ(table[r].control, keys[r].control);
    EXPECT_EQ(readme[r].keys, table[r].keys);
    EXPECT_EQ(readme[r].control, table[r].control);
    EXPECT_EQ(readme[r].menus, table[r].menus);
    EXPECT_EQ(readme[r].pitch, table[r].pitch);
    // Only the presence of the text in the help is checked, not its layout or the order of its
    // rows.
    EXPECT_NE(help.find(table[r].keys), std::string::npos);
    EXPECT_NE(help.find(table[r].pitch), std::string::npos);
  }
}

// The rows a player needs most, by the keys' own names: confirm and start in
// the menus, the quit key, a stick.
TEST(ControlsTest, KeysNameThemselvesAndEveryButtonHasItsRole) {
  // A "-" in the menus column means that the control does nothing there.
  struct Case {
    const char* keys;
    const char* control;
    const char* menus;
  };
  const Case cases[] = {
      {"Space", "A", "confirm"},
      {"E", "B", "back"},
      {"Return", "Start", "start (the title)"},
      {"W A S D", "main stick up, left, down, right", "move the selection"},
      {"Escape", "power switch: quit", "-"},
  };
  const std::vector<ControlsRow> table = ControlsTable();
  for (const Case& c : cases) {
    bool found = false;
    for (const ControlsRow& row : table) {
      if (row.keys != c.keys) continue;
      // Without this flag a key missing from the table would pass, since the loop would compare
      // nothing.
      found = true;
      EXPECT_EQ(row.control, c.control) << c.keys;
      EXPECT_EQ(row.menus, c.menus) << c.keys;
    }
    EXPECT_TRUE(found) << c.keys;
  }
  // Every console button plays some part on the pitch.
  for (const char* button : {"A", "B", "X", "Y", "Z", "Start", "L (fully in)", "R (fully in)"}) {
    int rows = 0;
    for (const ControlsRow& row : table) {
      if (row.control != button) continue;
      // Exactly one row may name each button: 0 means that the button lost its key, 2 that two
      // rows claim it.
      ++rows;
      EXPECT_NE(row.pitch, "-") << button;
    }
    EXPECT_EQ(rows, 1) << button;
  }
}

}  // namespace
