// The front end's sound table and its plays: the table read from text as the
// game reads "audio/FEAnimAudio.txt" (its faults skipped), the plays by hash
// and (release) by name, the handler of game events 54 to 66, and the
// content's table on the built disc against the sound project's world sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/fe/feaudio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/feaudiohandler.h"
#include "global/src/gevent/eventdata.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/fe/heardsounds.h"

namespace {

// The sound the table gives the lower-case lookup of the name, or "(none)".
std::string SoundOf(const char* name) {
  // The name is lowered before hashing, so a row can be found here only if its key was in lower
  // case in the table's text. A missing row gives "(none)" and not an empty string, because a row
  // may itself hold an empty sound, as the "sfx_quiet = " case below does.
  const AnimAudioEventLookup* row = FindAnimAudioEvent(tzStringLowerHash(name));
  return row != nullptr ? row->szSFXType : "(none)";
}

// Binary mode keeps the bytes as they are, so a "\r" before a line end stays in the text. A file
// that cannot be opened gives an empty string and no error, so callers have to check what they
// parsed from it.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A game event built in a record of its own, with an optional payload.
class TestEvent {
public:
  // The event is constructed in place inside m_record, so it lives exactly as long as this object
  // and is never deleted. m_pEvent points into the object itself, so a copied TestEvent would
  // still point at the record of the one it was copied from.
  explicit TestEvent(u32 id) : m_pEvent(new (m_record) Event) { m_pEvent->m_uEventID = id; }
  Event* get() const { return m_pEvent; }

private:
  // Raw bytes have no alignment of their own, so it is asked for here; placement new needs storage
  // that is aligned and large enough for an Event.
  alignas(EVENT_ALIGNMENT) unsigned char m_record[EVENT_RECORD_SIZE];
  Event* m_pEvent;
};

// The table, the list of heard sounds and the audio-up state are shared by the whole program, so
// each test starts with an empty list and the audio up, and leaves an empty table and the audio
// down. SetUp does not load a table: a test that plays or looks up a sound gives its own first.
class FEAudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    heard::Clear();
    heard::SetAudioUp(true);
  }
  void TearDown() override {
    heard::UseTable("");
    heard::SetAudioUp(false);
#if TZ_RELEASE
    // The release test of the switch turns it off and leaves it off; without this line the tests
    // that run after it would hear nothing.
    FEAudio::mIsEnabled = true;
#endif
  }
};

// ---- the table ----------------------------------------------------------------------

TEST_F(FEAudioTest, TableLinesMapAsTheGameReadsThem) {
  // Eleven characters more than the 49 a row keeps of its sound, so the cut shows.
  const std::string long60(60, 'x');
  // The row count is checked apart from the lookup, because a line can add a row that no lookup
  // finds. "SFX_Accept = snd" gives one row, yet both spellings of the name give "(none)".
  struct Case {
    const char* what;
    std::string text;
    const char* lookup;
    std::string sound;
    int rows;
  };
  // The name ends one character before the "=" and the sound starts two after it, whatever those
  // skipped characters are. In "sfx_accept = snd" they are the spaces. In "sfx_accept=snd" the "="
  // is at index 10, so the name is the first 9 characters, "sfx_accep", and the sound starts at
  // index 12, "nd".
  const Case cases[] = {
      {"one space either side", "sfx_accept = snd\n", "sfx_accept", "snd", 1},
      {"no spaces: the name loses its last character", "sfx_accept=snd\n", "sfx_accep", "nd", 1},
      {"no spaces: the whole name is not there", "sfx_accept=snd\n", "sfx_accept", "(none)", 1},
      {"a capital key is never found", "SFX_Accept = snd\n", "sfx_accept", "(none)", 1},
      {"a capital key is not found by its own spelling", "SFX_Accept = snd\n", "SFX_Accept", "(none)", 1},
      {"a comment line", "# sfx_accept = snd\n", "sfx_accept", "(none)", 0},
      {"a tab-indented comment", "\t# sfx_accept = snd\n", "sfx_accept", "(none)", 0},
      // Spaces do not part tokens: a space-indented line is one token.
      {"a space-indented comment is a row of its own", "  # sfx_accept = snd\n", "sfx_accept", "(none)", 1},
      {"a token without =", "sfx_accept snd\n", "sfx_accept", "(none)", 0},
      {"tab-separated tokens", "sfx_back = b\tsfx_accept = a\n", "sfx_accept", "a", 2},
      {"a last line without its end", "sfx_deny = nope", "sfx_deny", "nope", 1},
      {"windows line ends", "sfx_deny = nope\r\nsfx_back = b\r\n", "sfx_back", "b", 2},
      {"a sound of 60 characters is cut to 49", "sfx_long = " + long60 + "\n", "sfx_long", std::string(49, 'x'), 1},
      {"a sound of exactly 49 is kept", "sfx_49 = " + std::string(49, 'y') + "\n", "sfx_49", std::string(49, 'y'), 1},
      {"an empty sound after \"= \"", "sfx_quiet = \n", "sfx_quiet", "", 1},
  };
  for (const Case& c : cases) {
    // Each call replaces the table of the case before, so the expected row counts are totals and
    // do not add up from case to case.
    heard::UseTable(c.text);
    EXPECT_EQ(gNumAnimAudioEvents, c.rows) << c.what;
    EXPECT_EQ(SoundOf(c.lookup), c.sound) << c.what;
  }
}

// Mended: a token starting with its "=" named its event with the byte before
// the token, and one ending in it read its sound from past the token's end.
// Both are skipped, and the lines around them still read.
TEST_F(FEAudioTest, TokensStartingOrEndingInTheirEqualsAreSkipped) {
  // The text holds seven tokens, one of them parted by the tab. "=snd", "sfx_accept =", "= x", "="
  // and "sfx_end=" are skipped, which leaves the rows of sfx_back and sfx_deny.
  heard::UseTable("=snd\nsfx_back = b\nsfx_accept =\n= x\tsfx_deny = d\n=\nsfx_end=\n");
  EXPECT_EQ(gNumAnimAudioEvents, 2);
  EXPECT_EQ(SoundOf("sfx_back"), "b");
  EXPECT_EQ(SoundOf("sfx_deny"), "d");
  EXPECT_EQ(SoundOf("sfx_accept"), "(none)");
  // A token such as "= x" must not become a row with an empty name, so the hash of the empty
  // string has to find nothing.
  EXPECT_EQ(FindAnimAudioEvent(tzStringHash("")), nullptr);
}

TEST_F(FEAudioTest, ManyRowsAreSortedAndEachIsFound) {
  std::string text;
  std::vector<std::string> names;
  for (int i = 0; i < 97; ++i) {
    // 7919 shares no factor with 1000, so the 97 numbers are all different and come out of order:
    // 0, 919, 838, 757 and so on. The largest product, 96 * 7919 = 760224, fits an int.
    names.push_back("sfx_event_" + std::to_string(i * 7919 % 1000));
    text += names.back() + " = sound_" + std::to_string(i) + "\n";
  }
  heard::UseTable(text);
  // An assertion and not an expectation, because the loop below indexes the table up to this
  // count.
  ASSERT_EQ(gNumAnimAudioEvents, 97);
  for (int i = 1; i < gNumAnimAudioEvents; ++i) {
    // Equal neighbours are allowed, so the check asks for ascending order and not for distinct
    // hashes.
    EXPECT_LE(gp_AnimAudioEventTable[i - 1].eventNameHash, gp_AnimAudioEventTable[i].eventNameHash) << i;
  }
  // Each name is checked against the sound written on its own line, so a sort that moved the
  // hashes without their sounds would fail here.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(SoundOf(names[i].c_str()), "sound_" + std::to_string(i));
  EXPECT_EQ(SoundOf("sfx_event_unlisted"), "(none)");
}

// Rows with the same key are both kept and counted. Which of the two a lookup returns is left
// open, so no caller should rely on the first or the last line winning.
TEST_F(FEAudioTest, TwoRowsOfOneKeyGiveOneOfThem) {
  heard::UseTable("sfx_accept = first\nsfx_accept = second\n");
  EXPECT_EQ(gNumAnimAudioEvents, 2);
  const std::string sound = SoundOf("sfx_accept");
  EXPECT_TRUE(sound == "first" || sound == "second") << sound;
}

TEST_F(FEAudioTest, AnEmptyTextGivesAnEmptyTable) {
  // A filled table comes first, so the empty text has to clear old rows and not merely add none.
  heard::UseTable("sfx_accept = snd\n");
  heard::UseTable("");
  EXPECT_EQ(gNumAnimAudioEvents, 0);
  // An empty table is a null pointer with a count of 0, so code that walks the rows must go by the
  // count before it touches the pointer.
  EXPECT_EQ(gp_AnimAudioEventTable, nullptr);
  EXPECT_EQ(FindAnimAudioEvent(tzStringLowerHash("sfx_accept")), nullptr);
}

// ---- plays --------------------------------------------------------------------------------

TEST_F(FEAudioTest, AnEventPlaysItsWorldSoundByName) {
  heard::UseTable("sfx_accept = WORLDSFX_FE_BUTTON_GEN_SELECT_ACCEPT\n");
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_accept"));
  ASSERT_EQ(heard::Sounds().size(), 1u);
  const heard::Sound& s = heard::Sounds()[0];
  EXPECT_EQ(s.what, "play world");
  EXPECT_EQ(s.name, "WORLDSFX_FE_BUTTON_GEN_SELECT_ACCEPT");

  // The list is not cleared after the first play, so a size that is still 1 means that this call
  // added nothing.
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_unknown"));
  EXPECT_EQ(heard::Sounds().size(), 1u) << "an unknown event plays nothing";
}

TEST_F(FEAudioTest, NothingPlaysBeforeTheAudioIsUp) {
  heard::UseTable("sfx_accept = snd\n");
  // Both ways in are tried with the audio down: the play by hash and the event handler. The table
  // stays loaded, so a missing row cannot be the reason for the silence.
  heard::SetAudioUp(false);
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_accept"));
  TestEvent toggle(FE_AUDIO_EVENT_TOGGLE_UP);
  FEAudioEventHandler(toggle.get(), nullptr);
  EXPECT_TRUE(heard::Sounds().empty());
  // The same call is heard once the audio is up. Exactly one sound is expected, which also shows
  // that the earlier requests were dropped and not queued until now.
  heard::SetAudioUp(true);
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_accept"));
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"snd"});
}

#if TZ_RELEASE
TEST_F(FEAudioTest, ReleaseNamesItsEventsAndKeepsASwitchAndASilentSound) {
  // The two spellings of the silent sound show that the word is compared without regard to case.
  // Their rows do exist, so the missing handle comes from the sound and not from a failed lookup.
  heard::UseTable("sfx_accept = snd\nsfx_hush = Empty\nsfx_shh = EMPTY\n");
  EXPECT_NE(FEAudio::PlayAnimAudioEvent("SFX_Accept", false), FE_AUDIO_NO_HANDLE) << "hashed in lower case";
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"snd"});
  heard::Clear();
  EXPECT_EQ(FEAudio::PlayAnimAudioEvent("sfx_hush", true), FE_AUDIO_NO_HANDLE);
  EXPECT_EQ(FEAudio::PlayAnimAudioEvent("sfx_shh", true), FE_AUDIO_NO_HANDLE);
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_hush"));
  EXPECT_EQ(FEAudio::PlayAnimAudioEvent("sfx_unknown", false), FE_AUDIO_NO_HANDLE);
  EXPECT_EQ(FEAudio::PlayAnimAudioEvent(nullptr, false), FE_AUDIO_NO_HANDLE);
  EXPECT_TRUE(heard::Sounds().empty()) << "\"empty\" in any case is no sound";

  // The switch stops both overloads: the one by name returns no handle, and the one by hash, which
  // is called without looking at a result, is checked through the list of sounds.
  FEAudio::mIsEnabled = false;
  EXPECT_EQ(FEAudio::PlayAnimAudioEvent("sfx_accept", false), FE_AUDIO_NO_HANDLE);
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_accept"));
  EXPECT_TRUE(heard::Sounds().empty()) << "the switch is off";
}
#endif

// ---- the handler of game events -----------------------------------------------------------------

TEST_F(FEAudioTest, TheHandlerAnswersEvents54To64AsTabled) {
  heard::UseTable("sfx_accept = snd\n");
  struct Case {
    u32 event;
    Audio::eWorldSFX sound;   // WORLDSFX_NONE: nothing
  };
  // The ids 53, 67 and 0 lie outside the handled range and must stay silent. Events 65 and 66 are
  // left out because their sound depends on a payload; the next test covers them.
  const Case cases[] = {
      {53, Audio::WORLDSFX_NONE},
      {54, Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP},
      {55, Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_DOWN},
      {56, Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_LEFT},
      {57, Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_RIGHT},
      {58, Audio::WORLDSFX_FE_BUTTON_GEN_SELECT_ACCEPT},
      {59, Audio::WORLDSFX_FE_BUTTON_GEN_SELECT_BACK},
      {60, Audio::WORLDSFX_NONE},
      // The pause music is a stream, not a sound.
      {61, Audio::WORLDSFX_NONE},
      {62, Audio::WORLDSFX_FE_SCREEN_GEN_BEGIN},
      {63, Audio::WORLDSFX_FE_SCREEN_GEN_END},
      {64, Audio::WORLDSFX_FE_DENY},
      {67, Audio::WORLDSFX_NONE},
      {0, Audio::WORLDSFX_NONE},
  };
  for (const Case& c : cases) {
    heard::Clear();
    TestEvent event(c.event);
    FEAudioEventHandler(event.get(), nullptr);
    // The whole list is compared, so an event that played its sound twice, or a second one beside
    // it, would fail too. These sounds are expected as numeric ids among the bank plays, never by
    // name among the world plays.
    const std::vector<u32> expected =
        c.sound != Audio::WORLDSFX_NONE ? std::vector<u32>{static_cast<u32>(c.sound)} : std::vector<u32>{};
    EXPECT_EQ(heard::BankPlays(), expected) << "event " << c.event;
    EXPECT_TRUE(heard::WorldPlays().empty()) << "event " << c.event;
  }
}

TEST_F(FEAudioTest, Events65And66PlayTheEventTheirHashNames) {
  heard::UseTable("sfx_accept = snd\n");
  for (u32 id : {FE_AUDIO_EVENT_ANIM_SOUND, FE_AUDIO_EVENT_ANIM_SOUND_2}) {
    struct Case {
      const char* what;
      // The hash is written into the event only for payload 1. In the last two cases it is a hash
      // that would play, listed to show that it must not reach the handler.
      int payload;   // 0 none, 1 a hash, 2 another class
      u32 hash;
      bool plays;
    };
    const Case cases[] = {
        {"a known hash", 1, tzStringLowerHash("sfx_accept"), true},
        {"an unknown hash", 1, tzStringLowerHash("sfx_nothing"), false},
        {"no payload", 0, tzStringLowerHash("sfx_accept"), false},
        {"a payload of another class", 2, tzStringLowerHash("sfx_accept"), false},
    };
    for (const Case& c : cases) {
      heard::Clear();
      TestEvent event(id);
      if (c.payload == 1) event.get()->ConstructData<HashData>()->mHash = c.hash;
      // The handler has to tell the payload's class before it reads a hash from it; an event that
      // carries PowerupData must play nothing.
      if (c.payload == 2) event.get()->ConstructData<PowerupData>();
      FEAudioEventHandler(event.get(), nullptr);
      EXPECT_EQ(heard::WorldPlays(), c.plays ? std::vector<std::string>{"snd"} : std::vector<std::string>{})
          << "event " << id << ": " << c.what;
    }
  }
}

// ---- the audio loader ------------------------------------------------------------------------

TEST_F(FEAudioTest, TheAudioLoaderStartsNothingWithTheAudioOff) {
  heard::SetAudioUp(false);
  heard::UseTable("sfx_accept = snd\n");
  // The flag is static and shared with the tests that follow, so it is set only around the two
  // calls and cleared before the results are checked.
  AudioLoader::gbDisableAudio = true;
  AudioLoader::Initialize();
  TheAudioLoader.StartLoad(nullptr);
  AudioLoader::gbDisableAudio = false;
  EXPECT_FALSE(AudioLoader::IsInited());
  EXPECT_EQ(SoundOf("sfx_accept"), "snd") << "the table was not read again";
}

// ---- the content's table ----------------------------------------------------------------------

// The world sound defines of the program's sound project: the sound types of
// the world, power-up, crowd and stadium tables, lower case.
std::set<std::string> WorldSoundNames() {
  // A line counts if it has at least ten fields, starts with "row", names one of the four tables
  // in its second field and has "both" or this program's own configuration in its last. The third
  // field is the sound's name. For example, a row ending in "dev" is left out of a release
  // program's set.
  std::set<std::string> names;
  const std::string csv = ReadText(std::filesystem::path(MD_CONTENT_DIR) / "audio/sounds.csv");
  std::istringstream lines(csv);
  std::string line;
  const std::set<std::string> worldTables = {"WORLD", "PWRUP", "CROWD", "STADGEN"};
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    // A plain split at commas: quotes are not understood, and an empty field after a last comma is
    // not added, so back() would then be the field before it.
    for (std::string f; std::getline(parts, f, ',');) fields.push_back(f);
    // The size is tested first, since a blank line gives no fields and the later tests index into
    // the list.
    if (fields.size() < 10 || fields[0] != "row" || worldTables.count(fields[1]) == 0) continue;
    const std::string& config = fields.back();
    if (config != "both" && config != (TZ_RELEASE ? "release" : "dev")) continue;
    std::string name = fields[2];
    // The cast to unsigned char keeps a byte above 127 from reaching tzToLower as a negative
    // number.
    for (char& ch : name) ch = static_cast<char>(tzToLower(static_cast<unsigned char>(ch)));
    names.insert(name);
  }
  return names;
}

TEST_F(FEAudioTest, TheDiscsTableNamesAWorldSoundForEveryEventTheFrontEndRaises) {
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  // This reads the table through the disc's file system, so the root and the file system have to
  // be set up above before it is called.
  FEAudio::BuildAnimAudioEventLookup();
  ASSERT_GT(gNumAnimAudioEvents, 30);

  // Every row: a lower-case key and a world sound of the program's project.
  const std::set<std::string> sounds = WorldSoundNames();
  ASSERT_FALSE(sounds.empty());
  // The same table is read a second time straight from the content folder, without the game's
  // parser, so the two readings can be checked against each other.
  const std::string text = ReadText(std::filesystem::path(MD_CONTENT_DIR) / "audio/FEAnimAudio.txt");
  std::istringstream lines(text);
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find(" = ");
    // The search asks for the strict form with one space on either side, since the game's reader
    // would cut the name or the sound without them. It has to stop here on a miss, because substr
    // below would be given a meaningless position.
    ASSERT_NE(equals, std::string::npos) << line;
    const std::string key = line.substr(0, equals);
    std::string lower = key;
    for (char& ch : lower) ch = static_cast<char>(tzToLower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(key, lower) << "a key in capitals is never found: " << line;
    // This also catches a sound longer than 49 characters, which the loaded table would hold cut
    // short, and a key listed twice with different sounds.
    EXPECT_EQ(SoundOf(key.c_str()), line.substr(equals + 3)) << line;
    std::string sound = line.substr(equals + 3);
    for (char& ch : sound) ch = static_cast<char>(tzToLower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(sounds.count(sound), 1u) << "not a world sound of the project: " << line;
    ++rows;
  }
  // Equal counts mean that the disc's table has no rows beyond those checked one by one above.
  EXPECT_EQ(rows, gNumAnimAudioEvents);

  // The events the front end raises by name.
  const char* const raised[] = {
      "sfx_accept", "sfx_back", "sfx_deny", "sfx_screen_forward", "sfx_screen_back",
      "sfx_menu_highlight_open", "sfx_option_scroll_left", "sfx_option_scroll_right",
      "sfx_option_scroll_up", "sfx_option_scroll_down", "sfx_accept_no_screen_change",
      "sfx_back_no_screen_change", "sfx_popup_open_normal", "sfx_popup_open_question",
      "sfx_popup_accept", "sfx_popup_dismiss", "sfx_letter_rotate_loop", "sfx_menu_pulse",
  };
  for (const char* name : raised) EXPECT_NE(SoundOf(name), "(none)") << name;
}

TEST_F(FEAudioTest, AMissingTableFileGivesAnEmptyTable) {
  namespace fs = std::filesystem;
  // The build's TZ_RELEASE value is part of the folder's name, so the release and the other test
  // programs do not share one folder.
  const fs::path empty = fs::temp_directory_path() / ("md_feaudio_empty_" + std::to_string(TZ_RELEASE));
  fs::create_directories(empty);
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(empty.string().c_str()));
  ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  // Rows are put in first, so the failed read has to empty the table and not just leave it as it
  // was.
  heard::UseTable("sfx_accept = snd\n");
  FEAudio::BuildAnimAudioEventLookup();
  EXPECT_EQ(gNumAnimAudioEvents, 0);
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_accept"));
  EXPECT_TRUE(heard::Sounds().empty());
  // The disc root is shared state, so it is pointed back at the real disc for the tests that
  // follow.
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
}

}  // namespace
