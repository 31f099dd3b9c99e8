// The sound designer's tweaks over the default disc's sound project with a
// match of ten players: the two tables as registered, the rows' operations on
// the live sound players (audition, volume, re-bind, reset, the world rows),
// the reverb switches, the dumps, the crowd-mood page and the HTML reader.
// The release program has neither table.
#include <gtest/gtest.h>

#include "engine/global/src/debug/tweak.h"

#if TZ_RELEASE

// Defined only by the development program's audio.
extern const Tweakable gAudioTweaks[] __attribute__((weak));
// A weak declaration lets the test link even when nothing defines the table; the symbol's address
// is then null instead of a link error.
extern const Tweakable gCrowdMoodTweaks[] __attribute__((weak));

namespace {

TEST(AudioTweaksRelease, TheReleaseProgramHasNeitherTable) {
  // The array decays to its address, so this compares where the table is and does not read a row
  // from it.
  EXPECT_EQ(static_cast<const void*>(gAudioTweaks), nullptr);
  EXPECT_EQ(static_cast<const void*>(gCrowdMoodTweaks), nullptr);
}

}  // namespace

#else

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweakconfig.h"
#include "global/src/audio/audiotweaks.h"
#include "tests/global/audio/match_audio_fixture.h"

namespace {

using namespace matchaudiotest;

// Collects what the tweaks print. It keeps growing over a test, so a test that compares a whole
// dump clears it just before pressing the row.
std::string g_Printed;

// Takes the place of the tweaks' printer and appends the formatted text to g_Printed. One call is
// cut at 1023 characters, though the returned length is that of the full text.
int CapturePrintf(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  g_Printed += line;
  return n;
}

// Binary mode keeps the bytes as they are, so the size passed to the HTML reader is the size on
// disc. A file that cannot be opened gives an empty string, which the caller checks for.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A line counts only when a newline ends it: "a\n\nb" gives "a" and an empty line, and drops the
// "b". The line totals asserted for the dumps rest on this, blank lines included.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The define table's name of a kit sound id (not a group's).
std::string KitName(u32 id) {
  // Groups and sounds share low ids, so a match on the id alone could return a group. Rows whose
  // name starts with GRP are passed over, and an id without a sound gives an empty string.
  for (u32 i = 0; i < GetNumSoundDefines(); ++i)
    if (BrevanneSoundDefines[i].ID == id && std::strncmp(BrevanneSoundDefines[i].name, "GRP", 3) != 0)
      return BrevanneSoundDefines[i].name;
  return "";
}

// Looks the name up by its lower-case hash in the map of defines, and returns SFX_NO_ID when it is
// not there.
u32 KitID(const char* name) {
  SoundStrToIDNode** record = nullptr;
  if (!AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(name), &record)) return SFX_NO_ID;
  return (*record)->sonoraID;
}

// The first row of the audio table of each slot's title, by slot.
int SlotTitleRow(u32 team, u32 player) {
  // Each slot takes seven rows, a title and six operations, and the table puts the goalie second
  // although it is player 4. The home goalie is at 12 + 7 * 1 = 19 and the away side's player 3 at
  // 48 + 7 * 4 = 76.
  static const int kOrder[TWEAK_SFX_PLAYERS] = {0, 2, 3, 4, 1};   // captain, goalie, sidekicks 1 to 3
  return (team == 0 ? 12 : 48) + 7 * kOrder[player];
}

// The values are offsets from the slot's title row, so they must keep the order of the rows in the
// table; 0 would be the title itself.
enum SlotRowKind { ROW_TOGGLE = 1, ROW_MAP, ROW_VOLUME, ROW_PLAY, ROW_RESET, ROW_RESET_ALL };

// What the tweaker does with a row the developer presses.
void Press(const Tweakable& row, eTweakDirection direction = TWEAK_Right) {
  // A row with a parameter is told the direction; a plain function row ignores it. That lets a
  // loop press rows of both kinds with the same call.
  if (row.type == TWEAK_ParmFunc) {
    static_cast<TweakCParmFunc*>(row.pointer)->function(direction);
  } else {
    ASSERT_EQ(row.type, TWEAK_Func) << row.name;
    row.GetCFunc()->function();
  }
}

// Searches the registered tables by address and returns null when the table was not registered,
// which the caller asserts on before reading the record.
const t_tweakInitRecord* RecordOf(const Tweakable* table) {
  for (s32 i = 0; i < numInitRecords; ++i)
    if (gTweakerInitRecords[i].pTweaks == table) return &gTweakerInitRecords[i];
  return nullptr;
}

class AudioTweakTest : public MatchAudioTest {
protected:
  void SetUp() override {
    MatchAudioTest::SetUp();
    g_Printed.clear();
    // The printer is a global pointer, redirected here and put back in TearDown so that later
    // tests do not write into g_Printed.
    gAudioTweakPrintf = &CapturePrintf;
    // The world rows keep their choice in globals that outlast a test, so they are set back by
    // hand to nothing chosen and full volume.
    gTweakCurWorldSFX = 0;
    gTweakWorldSFXVolume = 1.0f;
    gTweakCurWorldSFXID = SND_NO_VOICE;
    std::strcpy(gTweakWorldsfxname, "none");
  }
  void TearDown() override {
    gAudioTweakPrintf = &tzPrintf;
    MatchAudioTest::TearDown();
  }

  // Returns the row itself and not a copy, so a press works on the same table the tweaker uses.
  static const Tweakable& SlotRow(u32 team, u32 player, SlotRowKind row) {
    return gAudioTweaks[SlotTitleRow(team, player) + row];
  }
  // A reference to the player's live entry: what a test writes here is what the match would play,
  // and what a row changes can be read back here.
  SoundStrToIDNode& Entry(u32 team, u32 player, u32 type) { return PlayerSet(team, player).mpSFX[type]; }
  // The type the slot shows, chosen by stepping onto it.
  void Choose(u32 team, u32 player, u32 type) {
    // The slot is put one below the wanted type and stepped right, so the labels, the volume and
    // the audition come from the row's own code. For type 1 the start is 0, the value for nothing
    // chosen.
    gTweakCurCharSFX[team][player] = type - 1;
    Press(SlotRow(team, player, ROW_TOGGLE), TWEAK_Right);
    ASSERT_EQ(gTweakCurCharSFX[team][player], type);
  }
  // The peak of the type played by the match's own path (the table's volume).
  int MatchPeak(u32 team, u32 player, u32 type) {
    // The slot's audition is stopped and mixed out first; otherwise its peak would be measured
    // along with the new sound.
    StopSFX(gTweakCurCharSFXID[team][player]);
    Mix(40);
    SoundAttributes request;
    request.SetSoundType(type, false);
    // Untracked, so these plays do not disturb the counts of the player's tracked sounds.
    request.mb_KeepTrack = false;
    EXPECT_NE(PlayerSet(team, player).Play(request), SFX_NO_HANDLE);
    return PeakOf(Mix(6));
  }
};

// ---- the tables ----------------------------------------------------------------------------------

TEST_F(AudioTweakTest, BothTablesAreRegisteredBeforeTheProgramRunsAtTheirPlaces) {
  const t_tweakInitRecord* audio = RecordOf(gAudioTweaks);
  const t_tweakInitRecord* crowd = RecordOf(gCrowdMoodTweaks);
  ASSERT_NE(audio, nullptr);
  ASSERT_NE(crowd, nullptr);
  EXPECT_STREQ(audio->parent, "");
  // The 86 rows are 4 at the root, 7 for the world, 36 for each team (a heading and five slots of
  // seven) and 3 for the reverb.
  EXPECT_EQ(audio->numTweaks, 86);
  EXPECT_STREQ(crowd->parent, "Game");
  EXPECT_EQ(crowd->numTweaks, 13);
  // The two records lie in one array, so their distance shows the order of registration, and with
  // it the order of the pages.
  EXPECT_EQ(crowd - audio, 1) << "the crowd's page follows the audio table";

  const struct {
    int row;
    const char* title;
    f32 minimum;
  } titles[] = {{0, "Audio", 0},          {4, "World Audio", 1},      {11, "Home Team", 1},
                {12, "Home Captain", 2},  {19, "Home Goalie", 2},     {26, "Home Sidekick 1", 2},
                {33, "Home Sidekick 2", 2}, {40, "Home Sidekick 3", 2}, {47, "Away Team", 1},
                {48, "Away Captain", 2},  {55, "Away Goalie", 2},     {62, "Away Sidekick 1", 2},
                {69, "Away Sidekick 2", 2}, {76, "Away Sidekick 3", 2}, {83, "Reverb", 1}};
  int titleRows = 0;
  for (const Tweakable& row : gAudioTweaks) titleRows += row.type == TWEAK_Title;
  // The list above has 15 entries too, so together with the checks below this rules out a title
  // row that is not listed.
  EXPECT_EQ(titleRows, 15);
  for (const auto& t : titles) {
    EXPECT_EQ(gAudioTweaks[t.row].type, TWEAK_Title) << t.title;
    EXPECT_STREQ(gAudioTweaks[t.row].name, t.title);
    // On a title row the minimum holds the folder's depth: "Audio" is at 0, "World Audio" at 1
    // below it and "Home Captain" at 2 below its team.
    EXPECT_EQ(gAudioTweaks[t.row].minimum, t.minimum) << t.title;
  }
  EXPECT_EQ(gAudioTweaks[1].type, TWEAK_Int);
  EXPECT_EQ(gAudioTweaks[1].pointer, &Audio::uSFXVolume);
  EXPECT_EQ(gAudioTweaks[1].maximum, 127.0f);
  EXPECT_EQ(gAudioTweaks[1].increment, 1.0f);
  EXPECT_STREQ(gAudioTweaks[2].name, "Dump SFX Play Count");
  EXPECT_STREQ(gAudioTweaks[3].name, "Dump SFX Changes");
  // The label rows show the live labels.
  EXPECT_EQ(gAudioTweaks[5].name, gTweakWorldsfxtype);
  EXPECT_EQ(gAudioTweaks[7].name, gTweakWorldsfxVolName);
  EXPECT_EQ(gAudioTweaks[84].name, gTweakStdReverbName);
  EXPECT_EQ(gAudioTweaks[85].name, gTweakHiReverbName);
  for (u32 team = 0; team < TWEAK_SFX_TEAMS; ++team)
    for (u32 player = 0; player < TWEAK_SFX_PLAYERS; ++player) {
      // These compare addresses and not text. The labels of all slots read alike at start-up, so
      // equal text would not show that a row is tied to the right slot.
      EXPECT_EQ(SlotRow(team, player, ROW_TOGGLE).name, gTweakCharsfxtype[team][player]) << team << player;
      EXPECT_EQ(SlotRow(team, player, ROW_MAP).name, gTweakCharsfxname[team][player]) << team << player;
      EXPECT_EQ(SlotRow(team, player, ROW_VOLUME).name, gTweakCharsfxVolName[team][player]) << team << player;
      EXPECT_EQ(SlotRow(team, player, ROW_VOLUME).type, TWEAK_ParmFunc);
      EXPECT_STREQ(SlotRow(team, player, ROW_PLAY).name, "Play");
      EXPECT_STREQ(SlotRow(team, player, ROW_RESET_ALL).name, "Reset All to Default");
    }

  const char* const crowdRows[] = {"CrowdMood",        "Current Neutral", "Current Positive", "Current Negative",
                                   "Current Bored",    "Current Frustrated", "Change Neutral", "Change Positive",
                                   "Change Negative",  "Change Bored",    "Change Frustrated", "Send changes",
                                   "Decay on"};
  for (int i = 0; i < CROWD_MOOD_TWEAK_ROWS; ++i) EXPECT_STREQ(gCrowdMoodTweaks[i].name, crowdRows[i]);
  using namespace CrowdMood;
  // The neutral blend is shown from a variable of its own, while the other four rows point
  // straight into the crowd state. The order is that of the rows, from row 1 on.
  const void* const crowdValues[] = {&g_twNeuBlend,
                                     &g_CrowdState.CurrentMoodBlend[CM_Positive],
                                     &g_CrowdState.CurrentMoodBlend[CM_Negative],
                                     &g_CrowdState.CurrentMoodBlend[CM_Bored],
                                     &g_CrowdState.CurrentMoodBlend[CM_Frustrated],
                                     &twAdjustments[CM_Neutral],
                                     &twAdjustments[CM_Positive],
                                     &twAdjustments[CM_Negative],
                                     &twAdjustments[CM_Bored],
                                     &twAdjustments[CM_Frustrated]};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(gCrowdMoodTweaks[1 + i].pointer, crowdValues[i]) << crowdRows[1 + i];
    // The first five rows show blends as fractions, the next five take whole amounts to be sent.
    EXPECT_EQ(gCrowdMoodTweaks[1 + i].type, i < 5 ? TWEAK_Float : TWEAK_Int) << crowdRows[1 + i];
  }
  EXPECT_EQ(gCrowdMoodTweaks[0].type, TWEAK_Title);
  EXPECT_EQ(gCrowdMoodTweaks[11].type, TWEAK_Func);
  EXPECT_EQ(gCrowdMoodTweaks[12].type, TWEAK_Bool);
  EXPECT_EQ(gCrowdMoodTweaks[12].pointer, &g_twDoDecay);
}

TEST_F(AudioTweakTest, StartUpResetsEverySlotsDisplay) {
  for (u32 team = 0; team < TWEAK_SFX_TEAMS; ++team)
    for (u32 player = 0; player < TWEAK_SFX_PLAYERS; ++player) {
      // Each display value is spoiled first, so that the values found after start-up can only come
      // from the reset.
      std::strcpy(gTweakCharsfxtype[team][player], "x");
      std::strcpy(gTweakCharsfxname[team][player], "x");
      std::strcpy(gTweakCharsfxVolName[team][player], "x");
      gTweakCurCharSFX[team][player] = 7;
      gTweakCharSFXVolume[team][player] = 0.2f;
      gTweakCurCharSFXID[team][player] = 3;
    }
  ASSERT_TRUE(Initialize(false));
  for (u32 team = 0; team < TWEAK_SFX_TEAMS; ++team)
    for (u32 player = 0; player < TWEAK_SFX_PLAYERS; ++player) {
      EXPECT_STREQ(gTweakCharsfxtype[team][player], "none");
      EXPECT_STREQ(gTweakCharsfxname[team][player], "none");
      EXPECT_STREQ(gTweakCharsfxVolName[team][player], "Volume: 0.000");
      EXPECT_EQ(gTweakCurCharSFX[team][player], 0u);
      EXPECT_EQ(gTweakCharSFXVolume[team][player], 1.0f);
      // All ones is the id for no voice; a slot left with an old id could later stop a sound that
      // is not its own.
      EXPECT_EQ(gTweakCurCharSFXID[team][player], 0xFFFFFFFFu);
    }
}

// ---- the character slots ------------------------------------------------------------------------------

TEST_F(AudioTweakTest, SteppingATypeWrapsShowsItsEntryAndAuditionsIt) {
  const struct {
    u32 from;
    eTweakDirection direction;
    u32 to;
  } steps[] = {{0, TWEAK_Right, 1}, {1, TWEAK_Left, 106}, {106, TWEAK_Right, 1}, {50, TWEAK_Left, 49},
               {50, TWEAK_Up, 51}};
  // Types run from 1 to 106. Stepping wraps between those two and does not return to 0, so once a
  // type has been chosen the slot keeps one. Up counts as a step forward, like Right: 50 goes to
  // 51.
  for (const auto& s : steps) {
    gTweakCurCharSFX[1][3] = s.from;
    Press(SlotRow(1, 3, ROW_TOGGLE), s.direction);
    EXPECT_EQ(gTweakCurCharSFX[1][3], s.to) << s.from;
  }

  Choose(1, 3, CHARSFX_NIS_CLAP_01);
  EXPECT_STREQ(gTweakCharsfxtype[1][3], "CHARSFX_NIS_CLAP_01");
  EXPECT_STREQ(gTweakCharsfxname[1][3], "SFXCHAR_GEN_NIS_Clap_01");
  EXPECT_STREQ(gTweakCharsfxVolName[1][3], "Volume: 0.500");
  EXPECT_EQ(gTweakCharSFXVolume[1][3], 0.5f);
  // The first voice's id is kept, because the slot overwrites its own id when it plays again.
  const u32 first = gTweakCurCharSFXID[1][3];
  ASSERT_NE(first, SND_NO_VOICE);
  EXPECT_TRUE(IsSFXPlaying(first));
  EXPECT_GT(PeakOf(Mix(4)), 0);
  // Playing again stops the sound the slot started before.
  Press(SlotRow(1, 3, ROW_PLAY));
  EXPECT_NE(gTweakCurCharSFXID[1][3], first);
  // The stop is checked after a mix, which gives the kit a chance to carry it out.
  Mix(1);
  EXPECT_FALSE(IsSFXPlaying(first));
  EXPECT_TRUE(IsSFXPlaying(gTweakCurCharSFXID[1][3]));
  EXPECT_EQ(CountTracked(PlayerSet(1, 3), CHARSFX_NIS_CLAP_01), 0u) << "an audition is not tracked";
  // The other slots are left alone.
  EXPECT_EQ(gTweakCurCharSFX[0][3], 0u);

  // A type the player has no kit sound for is shown, and nothing plays.
  u32 unbound = 0;
  // The type is searched for and not named, so the test does not depend on which sounds this
  // player lacks. Type 0 is no real type and therefore serves as the mark for not found.
  for (u32 t = 1; t < NUM_CHARSFX && unbound == 0; ++t)
    if (Entry(0, 2, t).sonoraStr == nullptr) unbound = t;
  ASSERT_NE(unbound, 0u);
  Choose(0, 2, unbound);
  EXPECT_STREQ(gTweakCharsfxname[0][2], "none");
  // Choosing an unbound type also leaves the slot without a voice, so a later stop from this slot
  // has nothing to act on.
  EXPECT_EQ(gTweakCurCharSFXID[0][2], SND_NO_VOICE);
}

TEST_F(AudioTweakTest, VolumeStepsStopAtTheBoundsAndReachTheEntryTheMatchPlays) {
  Choose(0, 4, CHARSFX_NIS_CLAP_01);
  const struct {
    f32 from;
    eTweakDirection direction;
    f32 to;
    const char* label;
  } steps[] = {{0.5f, TWEAK_Right, 0.55f, "Volume: 0.550"}, {0.97f, TWEAK_Right, 1.0f, "Volume: 1.000"},
               {1.0f, TWEAK_Right, 1.0f, "Volume: 1.000"},  {0.5f, TWEAK_Left, 0.45f, "Volume: 0.450"},
               {0.03f, TWEAK_Left, 0.0f, "Volume: 0.000"},  {0.0f, TWEAK_Left, 0.0f, "Volume: 0.000"}};
  // A step is 0.05 and the result is held between 0 and 1: 0.97 goes to 1.0 and not to 1.02, 0.03
  // goes to 0 and not below. The start is written to the slot alone, so the entry's volume below
  // must have been copied over by the row.
  for (const auto& s : steps) {
    gTweakCharSFXVolume[0][4] = s.from;
    Press(SlotRow(0, 4, ROW_VOLUME), s.direction);
    EXPECT_FLOAT_EQ(gTweakCharSFXVolume[0][4], s.to) << s.from;
    EXPECT_STREQ(gTweakCharsfxVolName[0][4], s.label);
    EXPECT_FLOAT_EQ(Entry(0, 4, CHARSFX_NIS_CLAP_01).fVolume, s.to) << s.from;
  }
  // The match's own play now takes the tweaked volume from the entry.
  EXPECT_EQ(MatchPeak(0, 4, CHARSFX_NIS_CLAP_01), 0);
  // The last step left the entry at 0, which is why the peak above was exactly 0. One step from
  // 0.97 reaches the cap of 1.0 and makes the sound loud again.
  gTweakCharSFXVolume[0][4] = 0.97f;
  Press(SlotRow(0, 4, ROW_VOLUME), TWEAK_Right);
  EXPECT_GT(MatchPeak(0, 4, CHARSFX_NIS_CLAP_01), 1000);
  EXPECT_EQ(Entry(1, 4, CHARSFX_NIS_CLAP_01).fVolume, 0.5f) << "the same type of another player";

  // An entry without a kit sound keeps its volume.
  u32 unbound = 0;
  for (u32 t = 1; t < NUM_CHARSFX && unbound == 0; ++t)
    if (Entry(0, 4, t).sonoraID == SFX_NO_ID) unbound = t;
  ASSERT_NE(unbound, 0u);
  // The type is set directly and not through Choose, so the entry is untouched until the volume
  // row is pressed.
  gTweakCurCharSFX[0][4] = unbound;
  const f32 before = Entry(0, 4, unbound).fVolume;
  Press(SlotRow(0, 4, ROW_VOLUME), TWEAK_Left);
  EXPECT_EQ(Entry(0, 4, unbound).fVolume, before);
}

TEST_F(AudioTweakTest, ReBindingStepsToTheNeighbouringKitSoundSkippingGroupsAndWrapping) {
  Choose(0, 0, CHARSFX_NIS_CLAP_01);
  // A reference to the live entry, so the checks after each press see the new binding without
  // fetching it again.
  SoundStrToIDNode& entry = Entry(0, 0, CHARSFX_NIS_CLAP_01);
  // Kept by value, since the press changes the entry; the other player's entry must still have
  // this id afterwards.
  const u32 clap = entry.sonoraID;
  Press(SlotRow(0, 0, ROW_MAP), TWEAK_Right);
  EXPECT_EQ(entry.sonoraID, clap + 1);
  EXPECT_EQ(entry.sonoraStr, KitName(clap + 1));
  EXPECT_EQ(gTweakCharsfxname[0][0], KitName(clap + 1));
  EXPECT_NE(gTweakCurCharSFXID[0][0], SND_NO_VOICE) << "the new sound is heard";
  EXPECT_EQ(Entry(1, 0, CHARSFX_NIS_CLAP_01).sonoraID, clap) << "another player's entry";

  // Ids 0 to 801 are the project's sounds; 0 to 41 are also groups' ids.
  const struct {
    const char* from;   // the entry's kit name (null: none)
    eTweakDirection direction;
    u32 to;
  } steps[] = {
      {"SFXCHAR_SUPER_EFFORTS_Attack_03", TWEAK_Left, 1},   // a group's id 1 is skipped for the sound's
      {"SFXCHAR_SUPER_EFFORTS_Attack_02", TWEAK_Right, 2},
      {"SFXCHAR_SUPER_EFFORTS_Attack_02", TWEAK_Left, 801},  // back from 1: the top, down to a sound
      {"SFXCHAR_SUPER_EFFORTS_Attack_01", TWEAK_Left, 801},
      {nullptr, TWEAK_Right, 316},                          // no id: all ones steps to 316
  };
  for (const auto& s : steps) {
    // Only the name is set, and the id still belongs to the step before. The results therefore
    // show that the row starts from the id of the name and not from the stored id.
    entry.sonoraStr = s.from;
    Press(SlotRow(0, 0, ROW_MAP), s.direction);
    EXPECT_EQ(entry.sonoraID, s.to) << (s.from ? s.from : "none");
    EXPECT_EQ(entry.sonoraStr, KitName(s.to));
    EXPECT_EQ(gTweakCharsfxname[0][0], KitName(s.to));
  }
  // Past the last sound forward: the first one.
  const std::string last = KitName(801);
  // The entry borrows this string's characters for one press. The press then points the entry at
  // the name of the first sound, so nothing refers to the local afterwards.
  entry.sonoraStr = last.c_str();
  Press(SlotRow(0, 0, ROW_MAP), TWEAK_Right);
  EXPECT_EQ(entry.sonoraID, 0u);
  EXPECT_STREQ(entry.sonoraStr, "SFXCHAR_SUPER_EFFORTS_Attack_01");
}

TEST_F(AudioTweakTest, ResetRestoresTheChosenTypeOrAllFromThePropertyTable) {
  Choose(0, 1, CHARSFX_NIS_CLAP_01);
  SoundStrToIDNode& clap = Entry(0, 1, CHARSFX_NIS_CLAP_01);
  SoundStrToIDNode& other = Entry(0, 1, CHARSFX_NIS_CLAP_02);
  // Full copies are taken before any change, because the entries themselves are about to be edited
  // through the references.
  const SoundStrToIDNode clapBefore = clap;
  const SoundStrToIDNode otherBefore = other;
  gTweakCharSFXVolume[0][1] = 0.9f;
  Press(SlotRow(0, 1, ROW_VOLUME), TWEAK_Right);
  Press(SlotRow(0, 1, ROW_MAP), TWEAK_Right);
  // No row of the slot edits the delay or the volume group. They are spoiled by hand to show that
  // a reset restores the whole entry and not just what the rows can change.
  clap.fDelay = 2.0f;
  clap.volGrp = 7;
  // The second type is spoiled as well, to tell the two resets apart: the first must leave it
  // alone, the second must restore it.
  other.fVolume = 0.1f;
  other.sonoraID = 3;
  ASSERT_NE(clap.sonoraID, clapBefore.sonoraID);

  Press(SlotRow(0, 1, ROW_RESET));
  EXPECT_EQ(clap.sonoraID, clapBefore.sonoraID);
  EXPECT_STREQ(clap.sonoraStr, clapBefore.sonoraStr);
  EXPECT_EQ(clap.fVolume, 0.5f);
  EXPECT_EQ(clap.fDelay, clapBefore.fDelay);
  EXPECT_EQ(clap.volGrp, clapBefore.volGrp);
  EXPECT_STREQ(gTweakCharsfxname[0][1], "SFXCHAR_GEN_NIS_Clap_01");
  EXPECT_STREQ(gTweakCharsfxVolName[0][1], "Volume: 0.500");
  EXPECT_EQ(gTweakCharSFXVolume[0][1], 0.5f) << "the audition plays what is shown";
  EXPECT_EQ(other.fVolume, 0.1f) << "one type only";

  // Pressed with the first type still chosen, so the restored second type shows that the row
  // covers the player's other entries too.
  Press(SlotRow(0, 1, ROW_RESET_ALL));
  EXPECT_EQ(other.fVolume, otherBefore.fVolume);
  EXPECT_EQ(other.sonoraID, otherBefore.sonoraID);

  // A slot that never chose a type: nothing changes and nothing plays.
  SoundStrToIDNode& first = Entry(1, 2, CHARSFX_NIS_CLAP_01);
  first.fVolume = 0.2f;
  // With type 0 in the slot both resets return early, even the one for all types. The volume of
  // 0.2 written just above stays as the proof.
  Press(SlotRow(1, 2, ROW_RESET_ALL));
  Press(SlotRow(1, 2, ROW_RESET));
  EXPECT_EQ(first.fVolume, 0.2f);
  EXPECT_EQ(gTweakCurCharSFXID[1][2], SND_NO_VOICE);
  EXPECT_STREQ(gTweakCharsfxVolName[1][2], "Volume: 0.000");
}

TEST_F(AudioTweakTest, SlotsNeedAMatch) {
  EndMatch();
  // Without a match there are no players to work on, so each of the six rows has to return before
  // it touches the slot. The values checked below are those of a fresh start.
  for (SlotRowKind row : {ROW_TOGGLE, ROW_MAP, ROW_VOLUME, ROW_PLAY, ROW_RESET, ROW_RESET_ALL})
    Press(SlotRow(0, 0, row), TWEAK_Right);
  EXPECT_EQ(gTweakCurCharSFX[0][0], 0u);
  EXPECT_STREQ(gTweakCharsfxtype[0][0], "none");
  EXPECT_EQ(gTweakCharSFXVolume[0][0], 1.0f);
  EXPECT_EQ(gTweakCurCharSFXID[0][0], SND_NO_VOICE);
}

// ---- the world rows ----------------------------------------------------------------------------------------

TEST_F(AudioTweakTest, WorldRowsWorkOnTheSetThatBoundTheType) {
  const Tweakable& toggle = gAudioTweaks[5];
  const Tweakable& map = gAudioTweaks[6];
  const Tweakable& volume = gAudioTweaks[7];
  // World types run from 1 to 162 and wrap like the characters' types: left from 1 gives 162,
  // right from there gives 1.
  gTweakCurWorldSFX = 1;
  Press(toggle, TWEAK_Left);
  EXPECT_EQ(gTweakCurWorldSFX, 162u);
  Press(toggle, TWEAK_Right);
  EXPECT_EQ(gTweakCurWorldSFX, 1u);

  gTweakCurWorldSFX = CROWDSFX_GOAL_HOME - 1;
  Press(toggle, TWEAK_Right);
  SoundStrToIDNode& entry = gWorldSFXInfo[CROWDSFX_GOAL_HOME];
  // The world types share one table of entries, while the owner recorded in each entry says which
  // set plays it. The rows rely on that owner, so it is checked before anything is pressed on the
  // entry.
  ASSERT_EQ(entry.pOwner, &gCrowdSFX);
  EXPECT_STREQ(gTweakWorldsfxtype, "CROWDSFX_GOAL_HOME");
  EXPECT_STREQ(gTweakWorldsfxname, entry.sonoraStr);
  EXPECT_EQ(gTweakWorldSFXVolume, entry.fVolume);
  ASSERT_NE(gTweakCurWorldSFXID, SND_NO_VOICE);
  EXPECT_TRUE(IsSFXPlaying(gTweakCurWorldSFXID));

  const SoundStrToIDNode before = entry;
  // One step down from 0.32 gives 0.27, in the slot, the label and the entry alike.
  gTweakWorldSFXVolume = 0.32f;
  Press(volume, TWEAK_Left);
  EXPECT_FLOAT_EQ(entry.fVolume, 0.27f);
  EXPECT_STREQ(gTweakWorldsfxVolName, "Volume: 0.270");
  Press(map, TWEAK_Right);
  EXPECT_EQ(entry.sonoraID, before.sonoraID + 1);
  EXPECT_EQ(gTweakWorldsfxname, KitName(before.sonoraID + 1));
  // A second type, bound through another row of the same table, is spoiled by hand as the control:
  // the reset of one type must leave it at 0.01, the reset of all must bring back its property
  // row's volume.
  gWorldSFXInfo[BALLSFX_HEADER].fVolume = 0.01f;
  Press(gAudioTweaks[9]);   // reset this one
  EXPECT_EQ(entry.sonoraID, before.sonoraID);
  EXPECT_EQ(entry.fVolume, before.fVolume);
  EXPECT_EQ(gWorldSFXInfo[BALLSFX_HEADER].fVolume, 0.01f);
  Press(gAudioTweaks[10]);  // reset all, across the sets
  EXPECT_NE(gWorldSFXInfo[BALLSFX_HEADER].fVolume, 0.01f);
  EXPECT_EQ(gWorldSFXInfo[BALLSFX_HEADER].fVolume, gWorldSFXInfo[BALLSFX_HEADER].pSoundProp->fVolume);
}

TEST_F(AudioTweakTest, WorldRowsDoNothingWhileTheWorldSoundsAreNotLoaded) {
  // A start-up again resets the world records: no set has bound them.
  ASSERT_TRUE(Initialize(false));
  // The stepping row still works in this state and names the type, but it finds no owner and so
  // shows that nothing is loaded.
  gTweakCurWorldSFX = CROWDSFX_GOAL_HOME - 1;
  Press(gAudioTweaks[5], TWEAK_Right);
  EXPECT_STREQ(gTweakWorldsfxtype, "CROWDSFX_GOAL_HOME");
  EXPECT_STREQ(gTweakWorldsfxname, "not loaded");
  EXPECT_EQ(gTweakCurWorldSFXID, SND_NO_VOICE);
  const SoundStrToIDNode before = gWorldSFXInfo[CROWDSFX_GOAL_HOME];
  // Rows 6 to 10 are the binding, the volume, the play and the two resets. Pressed one after the
  // other they must change neither the slot nor the entry.
  for (int row = 6; row <= 10; ++row) Press(gAudioTweaks[row], TWEAK_Right);
  EXPECT_EQ(gTweakWorldSFXVolume, 1.0f);
  EXPECT_EQ(gWorldSFXInfo[CROWDSFX_GOAL_HOME].sonoraID, before.sonoraID);
  EXPECT_EQ(gWorldSFXInfo[CROWDSFX_GOAL_HOME].fVolume, before.fVolume);
  EXPECT_STREQ(gTweakWorldsfxname, "not loaded");
  EXPECT_EQ(gTweakCurWorldSFXID, SND_NO_VOICE);

  // Bound meanwhile, the rows wait for the type to be stepped onto again.
  gCrowdSFX.SetSFX(gpCROWDSoundPropAccessor);
  ASSERT_EQ(gWorldSFXInfo[CROWDSFX_GOAL_HOME].pOwner, &gCrowdSFX);
  const f32 bound = gWorldSFXInfo[CROWDSFX_GOAL_HOME].fVolume;
  // The entry has an owner by now, but the slot's labels date from before. The press is ignored,
  // so a volume that was never shown cannot be written over the bound one.
  Press(gAudioTweaks[7], TWEAK_Left);
  EXPECT_EQ(gTweakWorldSFXVolume, 1.0f);
  EXPECT_EQ(gWorldSFXInfo[CROWDSFX_GOAL_HOME].fVolume, bound);
  // A step left and one right come back to the same type and refresh the slot from its entry,
  // after which the rows work again.
  Press(gAudioTweaks[5], TWEAK_Left);
  Press(gAudioTweaks[5], TWEAK_Right);
  EXPECT_STRNE(gTweakWorldsfxname, "not loaded");
  Press(gAudioTweaks[7], TWEAK_Left);
  EXPECT_NE(gTweakCurWorldSFXID, SND_NO_VOICE);
}

// ---- reverb --------------------------------------------------------------------------------------------------

TEST_F(AudioTweakTest, ReverbSwitchesFlipTheirLabelsAndInstallTheirReverbOnBusA) {
  // The labels name what a press will do and not the present state: at start the standard reverb
  // is off and the high-quality one is on.
  EXPECT_STREQ(gTweakStdReverbName, "Turn Std Reverb On");
  EXPECT_STREQ(gTweakHiReverbName, "Turn Hi Reverb Off");
  Press(gAudioTweaks[84]);
  EXPECT_STREQ(gTweakStdReverbName, "Turn Std Reverb Off");
  ASSERT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_REVERB);
  // The settings are an untyped pointer whose real type follows from the installed effect, so the
  // assertion on the effect has to come before this cast.
  const auto* std = static_cast<const SND_AUX_REVERBSTD*>(PlatAudio::gAuxAEffectSettings);
  EXPECT_EQ(std->coloration, 0.9f);
  EXPECT_EQ(std->mix, 0.3f);
  EXPECT_EQ(std->time, 3.5f);
  EXPECT_EQ(std->damping, 0.5f);
  EXPECT_EQ(std->preDelay, 0.1f);
  EXPECT_EQ(std->tempDisableFX, 0);
  Press(gAudioTweaks[84]);
  EXPECT_STREQ(gTweakStdReverbName, "Turn Std Reverb On");
  EXPECT_FALSE(gTweakStdReverbOn);

  // This reverb starts switched on, so the first press turns it off, and it takes the second one
  // to install its settings on the bus.
  Press(gAudioTweaks[85]);
  EXPECT_STREQ(gTweakHiReverbName, "Turn Hi Reverb On");
  Press(gAudioTweaks[85]);
  EXPECT_STREQ(gTweakHiReverbName, "Turn Hi Reverb Off");
  ASSERT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_REVERB_HI);
  const auto* hi = static_cast<const SND_AUX_REVERBHI*>(PlatAudio::gAuxAEffectSettings);
  EXPECT_EQ(hi->time, 3.5f);
  EXPECT_EQ(hi->preDelay, 0.1f);
  EXPECT_EQ(hi->crosstalk, 0.0f);
  EXPECT_TRUE(gTweakHiReverbOn);
}

// ---- the tree -----------------------------------------------------------------------------------------------

// The "Audio" folder of "TweakerTree.txt": its line and every line below it,
// up to the next folder of the root.
std::vector<std::string> AudioBranch(const std::string& tree) {
  std::vector<std::string> branch;
  bool inside = false;
  for (const std::string& line : Lines(tree)) {
    // Two spaces mark a folder of the root, so the next line with so small an indent ends the
    // branch. The test comes before the flag is set, or the "Audio" line, which has two spaces
    // itself, would end its own branch.
    if (inside && line.find_first_not_of(' ') <= 2) break;
    if (line == "  Audio") inside = true;
    if (inside) branch.push_back(line);
  }
  return branch;
}

// The branch the table gives, with the home goalie's three labels and the
// standard reverb's label as given and every other label as at start-up.
std::vector<std::string> ExpectedAudioBranch(const std::vector<std::string>& goalie, const std::string& stdReverb) {
  std::vector<std::string> lines = {"  Audio", "    SFX Volume", "    Dump SFX Play Count", "    Dump SFX Changes",
                                    "    World Audio"};
  // Adds one block of rows: the three labels as given, then the three fixed names, all at the
  // indent of the folder they belong to.
  const auto rows = [&lines](const std::string& indent, const std::vector<std::string>& labels) {
    for (const std::string& label : labels) lines.push_back(indent + label);
    for (const char* row : {"Play", "Reset to Default", "Reset All to Default"}) lines.push_back(indent + row);
  };
  // The world's volume label starts with one decimal and the players' labels with three; both
  // texts must match exactly.
  rows("      ", {"none", "none", "Volume: 0.0"});
  for (const char* team : {"Home", "Away"}) {
    lines.push_back("    " + std::string(team) + " Team");
    for (const char* slot : {"Captain", "Goalie", "Sidekick 1", "Sidekick 2", "Sidekick 3"}) {
      lines.push_back("      " + std::string(team) + " " + slot);
      // Player 4 of the home team is the goalie, the one slot the test below changes; the other
      // nine keep their start-up labels.
      const bool changed = std::string(team) == "Home" && std::string(slot) == "Goalie";
      rows("        ", changed ? goalie : std::vector<std::string>{"none", "none", "Volume: 0.000"});
    }
  }
  lines.push_back("    Reverb");
  lines.push_back("      " + stdReverb);
  lines.push_back("      Turn Hi Reverb Off");
  return lines;
}

// The tree the tweaker builds from every registered table and writes to
// "TweakerTree.txt": "Audio" at the root, its folders in order, each label
// row showing its label as it is when the tree is written.
TEST_F(AudioTweakTest, TheWrittenTreeShowsTheAudioFoldersAndTheCurrentLabels) {
  // The world's labels as at start-up (the cases before may have moved them).
  std::strcpy(gTweakWorldsfxtype, "none");
  std::strcpy(gTweakWorldsfxVolName, "Volume: 0.0");
  // The tree is built once here and written twice. The second text differs from the first without
  // a new build, which shows that the labels are read at the time of writing.
  InitializeTweaker();
  WriteTweakerTree();
  EXPECT_EQ(AudioBranch(m_Host.Read("tweakertree.txt")),
            ExpectedAudioBranch({"none", "none", "Volume: 0.000"}, "Turn Std Reverb On"));

  Choose(0, 4, CHARSFX_NIS_CLAP_01);
  Press(gAudioTweaks[84]);
  WriteTweakerTree();
  EXPECT_EQ(AudioBranch(m_Host.Read("tweakertree.txt")),
            ExpectedAudioBranch({"CHARSFX_NIS_CLAP_01", "SFXCHAR_GEN_NIS_Clap_01", "Volume: 0.500"},
                                "Turn Std Reverb Off"));
  // Pressed again to switch the reverb back, because its flag and label are globals and other
  // tests expect them as at start-up.
  Press(gAudioTweaks[84]);
}

// ---- dumps --------------------------------------------------------------------------------------------------

TEST_F(AudioTweakTest, ThePlayCountDumpListsEverySoundOfTheProject) {
  Press(gAudioTweaks[2]);
  const std::vector<std::string> lines = Lines(g_Printed);
  // The 844 lines are 42 groups and 802 sounds. The groups come first, so the first sound is found
  // at index 42.
  ASSERT_EQ(lines.size(), 844u);
  EXPECT_EQ(lines[0], std::string("000 :") + BrevanneSoundDefines[0].name);
  EXPECT_EQ(lines[42], "000 :SFXCHAR_SUPER_EFFORTS_Attack_01");
}

TEST_F(AudioTweakTest, TheChangesDumpFindsNoneUntilAVolumeOrABindingChanges) {
  Press(gAudioTweaks[3]);
  EXPECT_EQ(g_Printed, "No SFX Changes Found.\n");

  // Choosing a type plays it but changes nothing in the entry; the change this test looks for
  // comes from the re-binding below.
  Choose(1, 1, CHARSFX_NIS_CLAP_01);
  Press(SlotRow(1, 1, ROW_MAP), TWEAK_Right);
  g_Printed.clear();
  Press(gAudioTweaks[3]);
  // With a change present the dump prints nothing through this printer, so the absence of the
  // message is what tells the two cases apart.
  EXPECT_EQ(g_Printed, "") << "a re-bind is a change";

  // The reset brings the entry back to its property row, so the dump must again find no
  // difference.
  Press(SlotRow(1, 1, ROW_RESET));
  g_Printed.clear();
  Press(gAudioTweaks[3]);
  EXPECT_EQ(g_Printed, "No SFX Changes Found.\n");

  // The slot is put one below the type and stepped right, which loads the entry's volume before
  // the volume row lowers it.
  gTweakCurWorldSFX = BALLSFX_HEADER - 1;
  Press(gAudioTweaks[5], TWEAK_Right);
  Press(gAudioTweaks[7], TWEAK_Left);
  g_Printed.clear();
  Press(gAudioTweaks[3]);
  EXPECT_EQ(g_Printed, "") << "a world volume is a change";
}

TEST_F(AudioTweakTest, TheDumpListsEveryTypesKitNameAndVolumeByGroup) {
  Choose(0, 0, CHARSFX_NIS_CLAP_01);
  // One step up from 0.7 writes 0.75 to the entry, the figure expected in the first player's
  // block.
  gTweakCharSFXVolume[0][0] = 0.7f;
  Press(SlotRow(0, 0, ROW_VOLUME), TWEAK_Right);
  gWorldSFXInfo[BALLSFX_HEADER].fVolume = 100.0f;
  g_Printed.clear();
  TweakDump();
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. The heading gives three lines: an empty one, the text and another empty one.
  ASSERT_EQ(g_Printed.rfind("\nThis is code from AudioTweaks\n\n", 0), 0u);
  const std::vector<std::string> lines = Lines(g_Printed);
  // The heading, 162 world types, 10 players of 106, a blank line after each group.
  ASSERT_EQ(lines.size(), 3u + 163u + 10u * 107u);
  EXPECT_EQ(lines[3 + 162], "");
  const std::string header = std::string("BALLSFX_HEADER = ") + gWorldSFXInfo[BALLSFX_HEADER].sonoraStr;
  EXPECT_EQ(lines[3 + BALLSFX_HEADER - 1], header) << "no volume when it is exactly 100";
  // The world block takes 162 types and a blank line after the three heading lines, so the players
  // start at 166. Each one takes 107 lines, and type t is at the block's start plus t - 1, since
  // type 0 is not listed.
  const size_t firstPlayer = 3 + 163;
  EXPECT_EQ(lines[firstPlayer + CHARSFX_NIS_CLAP_01 - 1], "CHARSFX_NIS_CLAP_01 = SFXCHAR_GEN_NIS_Clap_01 0.750");
  // One block further on is the next player, whose clap still has the table's volume; the tweak
  // above went to a single player.
  EXPECT_EQ(lines[firstPlayer + 107 + CHARSFX_NIS_CLAP_01 - 1], "CHARSFX_NIS_CLAP_01 = SFXCHAR_GEN_NIS_Clap_01 0.500");
  EXPECT_EQ(lines[firstPlayer + 106], "");
}

// ---- the music switches -------------------------------------------------------------------------------------

TEST_F(AudioTweakTest, TheMusicSwitchesFlipTheirLabelsAndTheTunePlayerShowsTheTune) {
  // An index of -1 means no tune is chosen. The test ends by going back to it, since the index
  // outlives the test.
  ASSERT_EQ(Audio::gCurSongIndex, -1);
  TweakTurnTunesOff();
  EXPECT_STREQ(gTweakTunesOffName, "Turn Tunes On");
  TweakTuneToggle(TWEAK_Right);
  EXPECT_EQ(Audio::gCurSongIndex, -1) << "tunes are off";
  TweakTurnTunesOff();
  EXPECT_STREQ(gTweakTunesOffName, "Turn Tunes Off");

  TweakTuneToggle(TWEAK_Right);
  // Stepping forward from -1 reaches the first tune.
  EXPECT_EQ(Audio::gCurSongIndex, 0);
  EXPECT_STREQ(gTweakSongName, "no song");
  EXPECT_STREQ(gTweakSongPauseName, "Pause");
  TweakPauseTune();
  EXPECT_TRUE(gTweakSongPaused);
  EXPECT_STREQ(gTweakSongPauseName, "Resume");
  TweakPauseTune();
  EXPECT_FALSE(gTweakSongPaused);
  EXPECT_STREQ(gTweakSongPauseName, "Pause");

  // A tune with a file shows its name after the last folder.
  MidiFileData saved = Audio::demoMidi[0];
  Audio::demoMidi[0].szMidiFile = "audio/music/missing.seq";
  // The name label is refreshed when a tune starts, so the changed path shows after a restart. The
  // label takes what follows the last slash, whether or not the tune can be played.
  TweakRestartTune();
  EXPECT_EQ(Audio::gCurSongIndex, 0);
  EXPECT_STREQ(gTweakSongName, "missing.seq");
  // The shared table gets its own row back before another tune is asked for, so the made-up path
  // is not used again.
  Audio::demoMidi[0] = saved;
  Audio::PlayNewTune(-1);
  EXPECT_EQ(Audio::gCurSongIndex, -1);

  TweakTurnIntensityOff();
  EXPECT_FALSE(gTweakIntensityOn);
  EXPECT_STREQ(gTweakIntensityOffName, "Turn Intensity On");
  TweakTurnIntensityOff();
  EXPECT_STREQ(gTweakIntensityOffName, "Turn Intensity Off");
  // The song label is a global too and is set back by hand, as stopping the tune is not relied on
  // to do it.
  std::strcpy(gTweakSongName, "no song");
}

// ---- the crowd-mood page ---------------------------------------------------------------------------------------------

TEST_F(AudioTweakTest, TheCrowdPageSendsTheLargestChangeAndClearsThem) {
  using namespace CrowdMood;
  // Rows 6 to 10: neutral, positive, negative, bored, frustrated.
  const struct {
    // The amounts are in the order of rows 6 to 10 and are written through those rows' pointers,
    // just as the tweaker would do it.
    u32 amounts[5];
    bool initd;
    u8 startMood, startLevel, destMood, destLevel;
  } cases[] = {
      {{0, 0, 3, 0, 0}, true, CM_Neutral, 0, CM_Negative, 3},
      {{0, 2, 0, 2, 0}, true, CM_Neutral, 0, CM_Positive, 2},     // ties: the first mood
      {{0, 0, 0, 0, 4}, true, CM_Neutral, 0, CM_Frustrated, 4},
      {{0, 0, 0, 5, 0}, true, CM_Bored, 0, CM_Bored, 5},          // more of the destination
      {{0, 1, 0, 0, 0}, true, CM_Negative, 3, CM_Negative, 2},    // the destination weakens
      {{2, 0, 0, 0, 0}, true, CM_Negative, 1, CM_Neutral, 0},     // neutral takes no level
      {{0, 0, 3, 0, 0}, false, CM_Neutral, 0, CM_Neutral, 0},     // no crowd: nothing is pushed
  };
  for (const auto& c : cases) {
    // Each case starts from a cleared state that counts as settled. A change that is sent must
    // then mark the state as changed and no longer at its destination, while with no crowd both
    // marks stay as they were.
    g_CrowdState = CROWD_STATE{};
    g_CrowdState.DestMood = c.startMood;
    g_CrowdState.DestMoodLevel = c.startLevel;
    g_CrowdState.AtDestination = 1;
    g_Initd = c.initd;
    for (int i = 0; i < 5; ++i) *static_cast<u32*>(gCrowdMoodTweaks[6 + i].pointer) = c.amounts[i];
    Press(gCrowdMoodTweaks[11]);
    EXPECT_EQ(g_CrowdState.DestMood, c.destMood);
    // An amount for the present destination adds to its level, as bored goes from 0 to 5. An
    // amount for another mood first takes from it: 1 of positive against negative at 3 leaves
    // negative at 2.
    EXPECT_EQ(g_CrowdState.DestMoodLevel, c.destLevel);
    EXPECT_EQ(g_CrowdState.HasChanged, c.initd ? 1 : 0);
    EXPECT_EQ(g_CrowdState.AtDestination, c.initd ? 0 : 1);
    // The amounts are cleared even when there was no crowd to send them to, so they cannot be sent
    // by a later press.
    for (u32 amount : twAdjustments) EXPECT_EQ(amount, 0u);
  }
  // The flag was set by hand for the cases and no real crowd stands behind it, so it is cleared
  // before teardown.
  g_Initd = false;
}

// ---- the HTML reader --------------------------------------------------------------------------------------------------

class AudioTweakReloadTest : public AudioTweakTest {
protected:
  void SetUp() override {
    AudioTweakTest::SetUp();
    // A sound player of the test's own, bound to a single known table, so the reload does not
    // depend on the ten players of the match.
    m_Player.Init();
    m_Player.SetSFX(gpNIBBETGRASSSoundPropAccessor);
  }
  void TearDown() override {
    // The accessors are shared by the whole program. Without this reset, rows read from a test's
    // page would stay in force for the tests that follow.
    gpNIBBETGRASSSoundPropAccessor->ResetSoundPropTable();
    gpNIBBETSoundPropAccessor->ResetSoundPropTable();
    m_Player.DeInit();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    AudioTweakTest::TearDown();
  }
  cCharacterSFX m_Player;
  // Serves as the disc for the reload. As a member it outlives the test's body, so the folder is
  // still there when TearDown sets the real root again.
  ScratchFolder m_Disc;
};

TEST_F(AudioTweakReloadTest, ATableIsRebuiltFromItsHtmlFileAndBoundAgain) {
  // The page covers the reader's edge cases: a heading row that starts with "!", a row spread over
  // two lines with a seventh cell that is not used, and a row with tag attributes that a "!" cuts
  // short. The cells are type, sound, volume, delay, reverb and group.
  m_Disc.Write("audio/nibbetgrasssoundproperties.htm",
               "<html><body><table border=1>\n"
               "<tr>\n"
               "<td>!Type</td> <td>Sound</td> <td>Volume</td>\n"
               "</tr>\n"
               "<tr>\n"
               "<td>CHARSFX_RUN_01</td> <td>SFXCHAR_GEN_Run_Metal_01</td> <td>0.25</td>\n"
               "<td>0.0</td> <td>0.75</td> <td>4</td> <td>seventh</td>\n"
               "</tr>\n"
               "<tr class=x>\n"
               "<td align=left>CHARSFX_WALK_01</td> <td>SFXCHAR_GEN_Walk_Metal_01</td> <td>!0.9</td> <td>1</td>\n"
               "</tr>\n"
               "</table></body></html>\n");
  ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
  // A copy from before the reload, for a type the page does not mention.
  const SoundStrToIDNode run02Before = m_Player.mpSFX[CHARSFX_RUN_02];
  ReloadSoundProperties(&m_Player);
  EXPECT_EQ(g_Printed, "");
  EXPECT_FALSE(gpNIBBETGRASSSoundPropAccessor->IsUsingOrigTable());
  // The mark is needed during a reload, to avoid reading a table twice when several entries come
  // from it. It has to be gone afterwards, or the next reload would skip the table.
  EXPECT_FALSE(gpNIBBETGRASSSoundPropAccessor->IsReloaded()) << "the pass's marks are cleared";

  const SoundStrToIDNode& run = m_Player.mpSFX[CHARSFX_RUN_01];
  EXPECT_STREQ(run.sonoraStr, "SFXCHAR_GEN_Run_Metal_01");
  EXPECT_EQ(run.sonoraID, KitID("SFXCHAR_GEN_Run_Metal_01"));
  EXPECT_EQ(run.fVolume, 0.25f);
  EXPECT_EQ(run.fDelay, 0.0f);
  EXPECT_EQ(run.fVolReverb, 0.75f);
  EXPECT_EQ(run.volGrp, 4);
  // The row cut short by "!" gives its first two cells; what it lacks is not given.
  const SoundStrToIDNode& walk = m_Player.mpSFX[CHARSFX_WALK_01];
  EXPECT_STREQ(walk.sonoraStr, "SFXCHAR_GEN_Walk_Metal_01");
  // With the third cell cut off, the fields from the volume on get their values for not given: 100
  // for the volume and -1 for the group, not the 0.9 written in the page.
  EXPECT_EQ(walk.fVolume, 100.0f);
  EXPECT_EQ(walk.volGrp, -1);
  // A type the file does not give keeps its binding.
  EXPECT_EQ(m_Player.mpSFX[CHARSFX_RUN_02].pSoundProp, run02Before.pSoundProp);
  // The header row counted for nothing: two rows were read.
  EXPECT_STREQ(gpNIBBETGRASSSoundPropAccessor->GetSoundProperty(2)->typeStr, "");
}

TEST_F(AudioTweakReloadTest, AMissingFileEndsTheReloadWithItsMessage) {
  // The scratch folder is still empty, so opening the page fails at the first table.
  ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
  ReloadSoundProperties(&m_Player);
  EXPECT_EQ(g_Printed, "Failed to load file audio/nibbetgrasssoundproperties.htm\n");
  EXPECT_TRUE(gpNIBBETGRASSSoundPropAccessor->IsUsingOrigTable());
  // The failed reload has not touched the binding, which still has the volume of the compiled row.
  EXPECT_EQ(m_Player.mpSFX[CHARSFX_RUN_01].fVolume, 0.5f);
}

TEST_F(AudioTweakReloadTest, TablesRebuiltBeforeAMissingFileKeepTheirNewRows) {
  m_Player.SetSFX(gpNIBBETSoundPropAccessor);
  // The table of the first bound entry is rebuilt first.
  u32 first = 1;
  while (m_Player.mpSFX[first].pSoundPropAccessor == nullptr) ++first;
  SoundPropAccessor* rebuilt = m_Player.mpSFX[first].pSoundPropAccessor;
  // The player's entries come from two tables, and this picks the one that is not rebuilt first.
  // The casts give both arms of the conditional the same type.
  SoundPropAccessor* missing =
      rebuilt == gpNIBBETSoundPropAccessor ? static_cast<SoundPropAccessor*>(gpNIBBETGRASSSoundPropAccessor)
                                           : static_cast<SoundPropAccessor*>(gpNIBBETSoundPropAccessor);
  const std::string type = m_Player.mpSFX[first].typeStr;
  // The page is written for the first table alone, so the reload succeeds once and then stops at
  // the second. The volume of 0.125 has an exact binary form, which allows the plain comparison
  // below.
  m_Disc.Write(std::string("audio/") + rebuilt->GetHTMLFileName(),
               "<table>\n<tr>\n<td>" + type + "</td> <td>SFXBALL_Chest</td> <td>0.125</td> <td>0</td> <td>0.5</td> <td>1</td>\n</tr>\n");
  ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
  ReloadSoundProperties(&m_Player);
  EXPECT_EQ(g_Printed, std::string("Failed to load file audio/") + missing->GetHTMLFileName() + "\n");
  EXPECT_FALSE(rebuilt->IsUsingOrigTable());
  EXPECT_TRUE(missing->IsUsingOrigTable());
  // The marks are cleared even though the reload ended early, so a later one can read this table
  // again.
  EXPECT_FALSE(rebuilt->IsReloaded());
  EXPECT_EQ(m_Player.mpSFX[first].fVolume, 0.125f);
  EXPECT_STREQ(m_Player.mpSFX[first].sonoraStr, "SFXBALL_Chest");
}


// The development disc carries every property table as its HTML page, and
// reading each back gives the compiled rows.
TEST_F(AudioTweakReloadTest, EveryTableOfTheDevelopmentDiscReloadsToItsCompiledRows) {
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  std::vector<const SoundProperties*> compiled(kNumSoundPropTables);
  // The addresses of the compiled tables are collected before any reload, because afterwards the
  // accessors return the rebuilt rows.
  for (u32 t = 0; t < kNumSoundPropTables; ++t) compiled[t] = gSoundPropAccessors[t]->GetSoundPropTable();
  std::vector<bool> checked(kNumSoundPropTables, false);
  for (u32 t = 0; t < kNumSoundPropTables; ++t) {
    SoundPropAccessor* accessor = gSoundPropAccessors[t];
    m_Player.SetSFX(accessor);
    ReloadSoundProperties(&m_Player);
    EXPECT_EQ(g_Printed, "") << accessor->GetHTMLFileName();
    g_Printed.clear();
    // One player's entries can come from several tables, so one reload may rebuild more than the
    // accessor of this round. The loop finds each rebuilt table by its no longer using the
    // original rows.
    for (u32 u = 0; u < kNumSoundPropTables; ++u) {
      SoundPropAccessor* reloaded = gSoundPropAccessors[u];
      if (reloaded->IsUsingOrigTable()) continue;
      // Ticked off here, so that the second part reads just the tables no character reload has
      // reached.
      checked[u] = true;
      const SoundProperties* rows = reloaded->GetSoundPropTable();
      for (u32 r = 0; r < reloaded->GetNumSFX(); ++r) {
        const SoundProperties& want = compiled[u][r];
        const SoundProperties& got = rows[r];
        const std::string where = std::string(reloaded->GetHTMLFileName()) + " row " + std::to_string(r);
        EXPECT_STREQ(got.typeStr, want.typeStr) << where;
        EXPECT_STREQ(got.sonoraStr, want.sonoraStr) << where;
        EXPECT_EQ(got.fVolume, want.fVolume) << where;
        EXPECT_EQ(got.fDelay, want.fDelay) << where;
        EXPECT_EQ(got.fVolReverb, want.fVolReverb) << where;
        EXPECT_EQ(got.volumeGroup, want.volumeGroup) << where;
        EXPECT_EQ(got.priority, want.priority) << where;
      }
      // Going back to the compiled rows keeps the rounds apart: a table that counts as rebuilt in
      // the next round was rebuilt by that round's reload.
      reloaded->ResetSoundPropTable();
    }
  }
  // The world's, the crowd's, the power-ups' and the stadiums' tables bind
  // to no character: their pages are read with the same reader.
  for (u32 t = 0; t < kNumSoundPropTables; ++t) {
    if (checked[t]) continue;
    SoundPropAccessor* accessor = gSoundPropAccessors[t];
    const std::string page = ReadWholeFile(std::string(MD_DISC_DIR) + "/audio/" + accessor->GetHTMLFileName());
    ASSERT_FALSE(page.empty()) << accessor->GetHTMLFileName();
    std::string text;
    // The reader returns the number of rows and leaves their cells in the text, separated by white
    // space. The count is compared with the compiled table before the values are read one by one.
    EXPECT_EQ(ReadSoundPropertyHtml(page.data(), static_cast<int>(page.size()), text), accessor->GetNumSFX());
    std::istringstream values(text);
    for (u32 r = 0; r < accessor->GetNumSFX(); ++r) {
      const SoundProperties& want = compiled[t][r];
      std::string type, sound;
      float volume = 0, delay = 0, reverb = 0;
      s32 group = 0;
      // Six values make one row, in the order of the page's columns. They are read in the same
      // order as the compiled rows, so one value too many or too few would shift each comparison
      // after it.
      values >> type >> sound >> volume >> delay >> reverb >> group;
      const std::string where = std::string(accessor->GetHTMLFileName()) + " row " + std::to_string(r);
      EXPECT_EQ(type, want.typeStr) << where;
      EXPECT_EQ(sound, want.sonoraStr) << where;
      EXPECT_EQ(volume, want.fVolume) << where;
      EXPECT_EQ(delay, want.fDelay) << where;
      EXPECT_EQ(reverb, want.fVolReverb) << where;
      EXPECT_EQ(group, want.volumeGroup) << where;
    }
  }
}

}  // namespace

#endif  // TZ_RELEASE
