// The audio front over the default disc's sound project: start-up and the
// name maps, sounds by name and from the script, the delayed sounds, the
// sound players' binding, playing, tracking and stopping, the crowd
// reactions and the character player.  The world sets are started and bound
// here as the audio loader does at start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"
#include "global/src/ai/game.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/soundgroups.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/soundtables.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/db/gameinfo.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/sonora/sonora.h"
#include "tests/global/audio/audio_kit.h"
#include "tests/support/sonora_fixture.h"

namespace {

using namespace Audio;
using sonoratest::Peak;

// The groups whose sounds the tests play.
const char* const kGroups[] = {"GRPFE_Main_SFX", "GRPCrowd_Gen_SFX", "GRPStad_Gen_SFX", "GRPPower_Up_Grindel_SFX",
                               "GRPChar_Gen_SFX", "GRPChar_Nibbet_SFX"};

// Base fixture: every test gets a started audio front, the groups in kGroups loaded and the four
// world sets bound. Mix is public and static because TogglePeak and PeakOf, which are free
// functions, pull the mixed sound through it.
class AudioFrontTest : public testing::Test {
public:
  // The order matters: the disc root and the file system come before Initialize and the group
  // loads, which need the disc's files. Output is manual, so the tests pull the mix themselves
  // through Mix. An ASSERT that fails here keeps the test body from running, while TearDown still
  // runs.
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr));
    if (GameInfoManager::s_pInstance == nullptr) GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    // Written before Initialize, because start-up picks the levels of effects and voices by it.
    // The virtual call reaches a derived fixture's override, since SetUp runs after construction.
    Config::Global().Set("crowd_only", CrowdOnly());
    ASSERT_TRUE(Initialize(false));
    PlatAudio::SetupSoundBuffers(AudioLoader::brevanneAudioFileData, false);
    for (const char* name : kGroups) {
      s32 index = -1;
      // index stays -1 when no row carries the name, so the check below reports that group by name
      // instead of loading a wrong row.
      for (s32 g = 0; g < kBrevanneNumSoundGroups; ++g)
        if (std::strcmp(brevanneAudioGroups[g].szGroupName, name) == 0) index = g;
      ASSERT_GE(index, 0) << name;
      ASSERT_TRUE(PlatAudio::LoadSoundGroup(AudioLoader::brevanneAudioFileData, index, 0, false)) << name;
    }
    // Binding comes after Initialize, since a start-up resets the world records and would undo it.
    BindWorldSets();
  }

  // The game pointer and the configuration are globals that outlive the fixture; a "crowd_only"
  // left true would change the start-up levels of the next test.
  void TearDown() override {
    g_pGame = nullptr;
    audiotest::UnloadMatchAudioKit();
    Config::Global().Set("crowd_only", false);
  }

  // Hook for fixtures that need the other start-up: SetUp stores the result under "crowd_only".
  virtual bool CrowdOnly() const { return false; }

  // As the loader binds the world sets at start-up.
  static void BindWorldSets() {
    // Init has to come before SetSFX: a player given a table before its Init binds nothing. The
    // same pair is repeated for the other three sets.
    gWorldSFX.Init();
    gWorldSFX.SetSFX(gpWORLDSoundPropAccessor);
    gPowerupSFX.Init();
    gPowerupSFX.SetSFX(gpPWRUPSoundPropAccessor);
    gCrowdSFX.Init();
    gCrowdSFX.SetSFX(gpCROWDSoundPropAccessor);
    gStadGenSFX.Init();
    gStadGenSFX.SetSFX(gpSTADGENSoundPropAccessor);
    // Raised only once the four sets are bound, because plays by name are refused while it is
    // false.
    g_bWorldSFXInitialized = true;
  }

  // The left channel of the next blocks.
  static std::vector<s16> Mix(u32 blocks) { return audiotest::MixLeftChannel(blocks); }

  // The types of a player's tracked sounds, newest first.
  static std::vector<u32> TrackedTypes(const cGameSFX& player) {
    // Because the list runs from the newest, front() is the sound played last: playing A and then
    // B gives {B, A}. The tests rely on this to look at one play among several.
    std::vector<u32> types;
    for (auto it = player.GetTracked().GetIterator(); !it.Done(); it.Next()) types.push_back(it.Value()->type);
    return types;
  }
  // Same order as TrackedTypes, so with two sounds voices[0] is the later one and voices[1] the
  // earlier one.
  static std::vector<u32> TrackedVoices(const cGameSFX& player) {
    std::vector<u32> voices;
    for (auto it = player.GetTracked().GetIterator(); !it.Done(); it.Next()) voices.push_back(it.Value()->voiceID);
    return voices;
  }
};

// Runs the same start-up with "crowd_only" on; only the value stored before Initialize differs.
class AudioFrontCrowdOnlyTest : public AudioFrontTest {
protected:
  bool CrowdOnly() const override { return true; }
};

// ---- start-up ------------------------------------------------------------------------------------

TEST_F(AudioFrontTest, StartingTwiceKeepsOneRecordPerNameAndResolvesGroupsWithoutRegardToCase) {
  // SetUp has already started the audio once, so this is the second start-up. Records added again
  // for names already held would raise the three counts below.
  ASSERT_TRUE(Initialize(false));
  EXPECT_EQ(AudioLoader::gSonoraSoundDefineMap.CountElements(), TZ_RELEASE ? 1063u : 844u);
  EXPECT_EQ(AudioLoader::gCharSoundDefineMap.CountElements(), 107u);
  EXPECT_EQ(AudioLoader::gWorldSoundDefineMap.CountElements(), 163u);
  // The row and the group's id are separate numbers: the row is 24 or 20 depending on the build,
  // while the id checked below is 20 in both.
  const s32 vantor = FindSoundGroupRow("GRPChar_VANTOR_SFX");
  ASSERT_EQ(vantor, TZ_RELEASE ? 24 : 20);
  EXPECT_EQ(brevanneAudioGroups[vantor].groupID, 20) << brevanneAudioGroups[vantor].szGroupName;
  for (s32 g = 0; g < kBrevanneNumSoundGroups; ++g)
    EXPECT_NE(brevanneAudioGroups[g].groupID, 0xFFFF) << "every row resolves: " << brevanneAudioGroups[g].szGroupName;
  // The types run from 0 to 162, which fits the 163 world records above. The enum's closing count
  // is not a sound's name, so looking it up gives 0xFFFFFFFF, the answer for an unknown name.
  EXPECT_EQ(FindWorldSFXType("WORLDSFX_NONE"), 0u);
  EXPECT_EQ(FindWorldSFXType("stadsfx_pipe_steam_loop"), 162u);
  EXPECT_EQ(FindWorldSFXType("NUM_WORLDSFX"), 0xFFFFFFFFu);
  EXPECT_EQ(FindCharSFXType("charsfx_vantor_sts_kick_01"), 106u);
  // A second start-up resets the world records: the loader binds them again.
  EXPECT_EQ(gWorldSFXInfo[CROWDSFX_GOAL_HOME].sonoraID, 0xFFFFFFFFu);
  // The reset clears the kit's id but keeps the type, which equals the record's own index.
  EXPECT_EQ(gWorldSFXInfo[CROWDSFX_GOAL_HOME].typeID, static_cast<u32>(CROWDSFX_GOAL_HOME));
}

// Peak of the toggle sound (effects group 1) once the start-up's move is over.
int TogglePeak() {
  AudioFrontTest::Mix(120);   // past 500 ms
  // A volume of 1.0 is a level of its own, not the table's, and the delay of -1 starts the sound
  // at once, where a delay of 0 would queue it. The release build's function takes one more flag.
  const SFXHandle voice = PlayWorldSFXbyStr("WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP", 1.0f, -1.0f, false,
#if TZ_RELEASE
                                            true,
#endif
                                            nullptr, nullptr);
  EXPECT_NE(voice, SFX_NO_HANDLE);
  return Peak(AudioFrontTest::Mix(6));
}

// The toggle's peak after start-up against its peak with both groups at full.
double StartUpLevel() {
  // The start-up level has to be measured first, because the next call overwrites it. Dividing the
  // two peaks cancels the loudness of the sample itself, so the result depends on the group level
  // alone.
  const int started = TogglePeak();
  SetVolGroupVolume(1 | 4, 1.0f, 0);
  const int full = TogglePeak();
  // Makes sure the toggle is really audible, which also keeps the division below away from zero.
  EXPECT_GT(full, 1000);
  return static_cast<double>(started) / full;
}

TEST_F(AudioFrontCrowdOnlyTest, OnlyTheCrowdKeepsEffectsAndVoicesAtFullVolume) {
  // With "crowd_only" set, the groups are already at full after start-up, so raising them to full
  // changes nothing and the ratio is 1.
  EXPECT_NEAR(StartUpLevel(), 1.0, 0.03);
}

// 102 is 0.8 of 127 rounded (101.6). The level ratio is about 0.803 and its square about 0.645, so
// the tolerance of 0.03 also tells the squared gain from a linear one.
TEST_F(AudioFrontTest, EffectsAndVoicesMoveToEightTenthsAfterStartUp) {
  // The kit's gain follows the square of a level.
  EXPECT_NEAR(StartUpLevel(), (102.0 / 127.0) * (102.0 / 127.0), 0.03);
}

TEST_F(AudioFrontTest, TheMasterEffectsVolumeMovesEveryEffect) {
  // uSFXVolume is the requested volume and uCurrentSFXVolume the one in force; the request takes
  // effect in Update, so each change is followed by a frame.
  uSFXVolume = 0;
  Update(0.02f);
  EXPECT_EQ(uCurrentSFXVolume, 0u);
  EXPECT_EQ(TogglePeak(), 0);
  uSFXVolume = MASTER_SFX_VOLUME_FULL;
  Update(0.02f);
  EXPECT_GT(TogglePeak(), 1000);
  // Both volumes are globals, so they are left at full; a zero left behind would silence the tests
  // that follow.
  uCurrentSFXVolume = MASTER_SFX_VOLUME_FULL;
}

// ---- by name ----------------------------------------------------------------------------------------

SFXHandle PlayWorld(const char* name) {
#if TZ_RELEASE
  // Plays by name with the table's volume (exactly 100) and no delay (-1). The two branches differ
  // only in the extra flag that the release signature takes.
  return PlayWorldSFXbyStr(name, 100.0f, -1.0f, false, true, nullptr, nullptr);
#else
  return PlayWorldSFXbyStr(name, 100.0f, -1.0f, false, nullptr, nullptr);
#endif
}

// Two spellings of one name must give the same type twice in the world set. After that, one name
// from each other range is played and looked up at the front of the set that should hold it.
TEST_F(AudioFrontTest, NamesPlayWithoutRegardToCaseOnTheSetOfTheirRange) {
  const SFXHandle upper = PlayWorld("WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP");
  const SFXHandle lower = PlayWorld("worldsfx_fe_button_gen_toggle_up");
  ASSERT_NE(upper, SFX_NO_HANDLE);
  ASSERT_NE(lower, SFX_NO_HANDLE);
  EXPECT_EQ(TrackedTypes(gWorldSFX),
            (std::vector<u32>{WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP, WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP}));
  const struct {
    const char* name;
    cGameSFX* set;
  } cases[] = {{"CROWDSFX_GOAL_HOME", &gCrowdSFX}, {"BALLSFX_HEADER", &gStadGenSFX},
               {"PWRUPSFX_GRINDEL_BARK", &gPowerupSFX}};
  for (const auto& c : cases) {
    EXPECT_NE(PlayWorld(c.name), SFX_NO_HANDLE) << c.name;
    ASSERT_FALSE(TrackedTypes(*c.set).empty()) << c.name;
    // The front entry is the play just made, so this ties the name's type to the set that tracked
    // it.
    EXPECT_EQ(TrackedTypes(*c.set).front(), FindWorldSFXType(c.name)) << c.name;
  }
  EXPECT_EQ(PlayWorld("WORLDSFX_NO_SUCH_SOUND"), SFX_NO_HANDLE);
  // The stop looks the name up without regard to case too. The crowd set held just this one sound,
  // so its list must now be empty.
  StopWorldSFXbyStr("crowdsfx_goal_home");
  EXPECT_TRUE(TrackedTypes(gCrowdSFX).empty());
  // With the flag down, a name that played a moment ago is refused, although the crowd set is
  // still bound. The flag is a global and is raised again at once.
  g_bWorldSFXInitialized = false;
  EXPECT_EQ(PlayWorld("CROWDSFX_GOAL_HOME"), SFX_NO_HANDLE);
  g_bWorldSFXInitialized = true;
}

TEST_F(AudioFrontTest, ScriptNamesChooseTheirSetByPrefix) {
  // Each name goes through its prefix's set: a set that does not know the
  // type plays nothing.
  const SoundEventData event{"GoalHome", 0};
  // The three names go to three different sets. The checks below expect exactly one entry in each
  // list, so a sound sent to a wrong set would show up in two places.
  EXPECT_NE(PlaySFXEventFromScript(event, "CROWDSFX_GOAL_HOME", 100.0f, -1.0f), SFX_NO_HANDLE);
  EXPECT_NE(PlaySFXEventFromScript(event, "BALLSFX_HEADER", 100.0f, -1.0f), SFX_NO_HANDLE);
  EXPECT_NE(PlaySFXEventFromScript(event, "PWRUPSFX_GRINDEL_BARK", 100.0f, -1.0f), SFX_NO_HANDLE);
  EXPECT_EQ(TrackedTypes(gCrowdSFX), std::vector<u32>{CROWDSFX_GOAL_HOME});
  EXPECT_EQ(TrackedTypes(gStadGenSFX), std::vector<u32>{BALLSFX_HEADER});
  EXPECT_EQ(TrackedTypes(gPowerupSFX), std::vector<u32>{PWRUPSFX_GRINDEL_BARK});
  const struct {
    const char* name;
    cGameSFX* set;
  } cases[] = {{"NISSFX_STOS_GEN_HAMMER", &gWorldSFX},
               {"STADSFX_GEN_HORN_GOAL", &gStadGenSFX},
               {"WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP", &gWorldSFX}};
  // By now the stadium set already holds the header, so only the front of each list is compared.
  // Both the NISSFX and the WORLDSFX prefixes lead to the world set.
  for (const auto& c : cases) {
    EXPECT_NE(PlaySFXEventFromScript(event, c.name, 100.0f, -1.0f), SFX_NO_HANDLE) << c.name;
    ASSERT_FALSE(TrackedTypes(*c.set).empty()) << c.name;
    EXPECT_EQ(TrackedTypes(*c.set).front(), FindWorldSFXType(c.name)) << c.name;
  }
  // The prefix is valid and the name is known, but its type is 0, the "none" type, which plays
  // nothing.
  EXPECT_EQ(PlaySFXEventFromScript(event, "WORLDSFX_NONE", 100.0f, -1.0f), SFX_NO_HANDLE);
}

// A plain test without the audio fixture: the search reads only the game information, which is
// created here if no earlier test has done so.
TEST(NisCharacterSpot, SidekicksAreFoundHomeSideFirstAndCaptainsByTheirClass) {
  if (GameInfoManager::s_pInstance == nullptr) GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  GameInfoManager* info = GameInfoManager::s_pInstance;
  // With the same sidekick on both sides the home side (0) wins, and the place is the first of the
  // fielders.
  info->SetSidekick(0, SK_NIBBET);
  info->SetSidekick(1, SK_NIBBET);
  NisCharacterSpot spot = FindNisCharacterSpot(NIS_CHAR_CLASS_NIBBET, -1, -1);
  EXPECT_EQ(spot.side, 0);
  EXPECT_EQ(spot.place, NIS_PLACE_FIELDER_1);
  // With Nibbet left only on the away side, the same search now answers side 1. A sidekick on
  // neither side gives -1.
  info->SetSidekick(0, SK_DRUBBLE);
  spot = FindNisCharacterSpot(NIS_CHAR_CLASS_NIBBET, -1, -1);
  EXPECT_EQ(spot.side, 1);
  EXPECT_EQ(FindNisCharacterSpot(NIS_CHAR_CLASS_SNOUTA, -1, -1).side, -1);
  // Captains are matched against the two classes passed in, home first: with Belmo at home and
  // Vantor away, Vantor is found on side 1. Fennet below matches neither and gives -1.
  spot = FindNisCharacterSpot(NIS_CHAR_CLASS_VANTOR, NIS_CHAR_CLASS_BELMO, NIS_CHAR_CLASS_VANTOR);
  EXPECT_EQ(spot.side, 1);
  EXPECT_EQ(spot.place, NIS_PLACE_CAPTAIN);
  EXPECT_EQ(FindNisCharacterSpot(NIS_CHAR_CLASS_FENNET, NIS_CHAR_CLASS_BELMO, NIS_CHAR_CLASS_VANTOR).side, -1);
  // The away goalkeeper's class names its side by itself, so it is found even with no captains
  // given.
  EXPECT_EQ(FindNisCharacterSpot(NIS_CHAR_CLASS_AWAY_GOALIE, -1, -1).side, 1);
  EXPECT_EQ(FindNisCharacterSpot(NIS_CHAR_CLASS_INVALID, -1, -1).side, -1);
  // The game information outlives the test, so it is left with a different sidekick on each side.
  info->SetSidekick(0, SK_NIBBET);
  info->SetSidekick(1, SK_DRUBBLE);
}

// Nibbet's group is loaded by the fixture, so the refusal comes from there being no match and not
// from absent samples.
TEST_F(AudioFrontTest, CharacterSoundsByNameNeedAMatch) {
#if TZ_RELEASE
  EXPECT_EQ(PlayCharSFXbyStr("CHARSFX_RUN_01", NIS_CHAR_CLASS_NIBBET, 100.0f, -1.0f, false, false, nullptr, nullptr),
            SFX_NO_HANDLE);
#else
  EXPECT_EQ(PlayCharSFXbyStr("CHARSFX_RUN_01", NIS_CHAR_CLASS_NIBBET, 100.0f, -1.0f, false, nullptr, nullptr),
            SFX_NO_HANDLE);
#endif
}

// ---- delayed sounds --------------------------------------------------------------------------------------

TEST_F(AudioFrontTest, ADelayStartsInTheFrameItsTimeIsReachedAndNotWhilePaused) {
  // The third argument is the delay of 0.5 s. The steps below are binary fractions that add up
  // without rounding, so the start falls exactly in the frame that reaches 0.5.
  gWorldSFX.Play(WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP, 100.0f, 0.5f, true, 100.0f);
  EXPECT_TRUE(TrackedTypes(gWorldSFX).empty()) << "tracked only once it starts";
  EXPECT_EQ(gDelayedSFX[0].mu_Type, static_cast<u32>(WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP));
  Update(0.25f);
  // Had the paused frame counted, the time would be 0.25 + 0.5 = 0.75 and the sound would have
  // started already.
  gbGameIsPaused = true;
  Update(0.5f);
  gbGameIsPaused = false;
  Update(0.125f);
  EXPECT_TRUE(TrackedTypes(gWorldSFX).empty());
  Update(0.125f);   // 0.25 + 0.125 + 0.125 = 0.5
  EXPECT_EQ(TrackedTypes(gWorldSFX), std::vector<u32>{WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP});
  // A type of 0xFFFFFFFF marks the slot as free again.
  EXPECT_EQ(gDelayedSFX[0].mu_Type, 0xFFFFFFFFu);
}

TEST_F(AudioFrontTest, ADelayOfZeroIsQueuedAndTheSixteenthTakesTheOldestSlot) {
  // Fills the whole queue. The slots are stamped 10, 11, 12 and so on, except slot 7, which is
  // stamped 1 and so becomes the oldest although it is not the first.
  for (u32 i = 0; i < NUM_DELAYED_SFX; ++i) {
    g_fAudioTimer = 10.0f + static_cast<f32>(i);
    if (i == 7) g_fAudioTimer = 1.0f;
    SoundAttributes request;
    request.SetSoundType(CROWDSFX_GOAL_HOME, false);
    // Zero is a delay and goes through the queue; a negative value is what starts a sound at once.
    request.mf_DelayTime = 0.0f;
    EXPECT_NE(gCrowdSFX.Play(request), SFX_NO_HANDLE);
  }
  EXPECT_TRUE(TrackedTypes(gCrowdSFX).empty());
  SoundAttributes late;
  late.SetSoundType(BALLSFX_HEADER, false);
  // One more request than the queue holds. Its delay of 3 s keeps it waiting past the single frame
  // run below, so slot 7 can still be inspected afterwards.
  late.mf_DelayTime = 3.0f;
  late.mf_CutoffTime = 0.0f;
  EXPECT_NE(gStadGenSFX.Play(late), SFX_NO_HANDLE);
  EXPECT_EQ(gDelayedSFX[7].mu_Type, static_cast<u32>(BALLSFX_HEADER));
  // A cutoff time of 0 that was set counts as a cutoff, while slot 6, whose request left the field
  // alone, has none.
  EXPECT_TRUE(gDelayedSFX[7].mb_HasCutoff);
  EXPECT_EQ(gDelayedSFX[7].mp_OwnerSFX, &gStadGenSFX);
  EXPECT_FALSE(gDelayedSFX[6].mb_HasCutoff);
  Update(0.02f);
  // Of the 15 crowd requests one lost its slot to the late one and never starts, which leaves 14.
  EXPECT_EQ(TrackedTypes(gCrowdSFX).size(), 14u);
  EXPECT_EQ(gDelayedSFX[7].mu_Type, static_cast<u32>(BALLSFX_HEADER));
}

// ---- playing ---------------------------------------------------------------------------------------------

int PeakOf(f32 volume, f32 adjustment) {
  // Plays the toggle in the world set with the given level and adjustment and returns its peak.
  // The further 40 blocks let the sound run out, so that it does not add to the next measurement.
  SoundAttributes request;
  request.SetSoundType(WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP, false);   // table volume 0.5
  request.mf_Volume = volume;
  request.mf_VolAdjustment = adjustment;
  EXPECT_NE(gWorldSFX.Play(request), SFX_NO_HANDLE);
  const int peak = Peak(AudioFrontTest::Mix(6));
  AudioFrontTest::Mix(40);
  return peak;
}

TEST_F(AudioFrontTest, AVolumeOfExactlyOneHundredTakesTheTablesAndTheAdjustmentIsAdded) {
  // Brings the groups to full first; otherwise the move that start-up begins would scale the first
  // measurement differently from the later ones.
  SetVolGroupVolume(1 | 4, 1.0f, 0);
  Mix(2);
  // The kit's gain follows the square of a level: half the level, a quarter
  // of the peak.
  const int table = PeakOf(100.0f, 0.0f);
  ASSERT_GT(table, 500);
  // The table's volume for this sound is 0.5, so asking for 0.5 outright must sound the same as
  // asking for 100.
  EXPECT_NEAR(PeakOf(0.5f, 0.0f), table, table * 0.05);
  // 0.5 - 0.25 = 0.25, and (0.25 / 0.5) squared is a quarter. The adjustment is added after the
  // volume is chosen, so the table's level and an explicit one give the same result.
  EXPECT_NEAR(PeakOf(100.0f, -0.25f), table / 4, table * 0.05);
  EXPECT_NEAR(PeakOf(0.5f, -0.25f), table / 4, table * 0.05);
  // 99.9 - 99.0 = 0.9, louder than the table's 0.5. Had 99.9 been taken as the table's volume, 0.5
  // - 99.0 would leave nothing to hear.
  EXPECT_GT(PeakOf(99.9f, -99.0f), table) << "99.9 is a level of its own";
}

TEST_F(AudioFrontTest, BindingAddsTablesInTurnAndTheLaterRowWins) {
  cWorldSFX player;
  player.Init();
  // The two tables hold different types, so the second binding leaves the first one's rows in
  // place, and the player's count is the sum of both.
  player.SetSFX(gpCROWDSoundPropAccessor);
  player.SetSFX(gpPWRUPSoundPropAccessor);
  EXPECT_EQ(player.GetEntry(CROWDSFX_GOAL_HOME)->pSoundPropAccessor, gpCROWDSoundPropAccessor);
  EXPECT_EQ(player.GetEntry(PWRUPSFX_GRINDEL_BARK)->pSoundPropAccessor, gpPWRUPSoundPropAccessor);
  EXPECT_EQ(player.mNumSFX, gpCROWDSoundPropAccessor->GetNumSFX() + gpPWRUPSoundPropAccessor->GetNumSFX());
  cCharacterSFX character;
  character.Init();
  // Both characters have a row for the attack effort. The later binding replaces the sound's name
  // but keeps the type.
  character.SetSFX(gpVANTORSoundPropAccessor);
  character.SetSFX(gpNIBBETSoundPropAccessor);
  EXPECT_STREQ(character.GetEntry(CHARSFX_EFFORTS_ATTACK_01)->sonoraStr, "SFXCHAR_NIBBET_EFFORTS_Attack_01");
  EXPECT_EQ(character.GetEntry(CHARSFX_EFFORTS_ATTACK_01)->typeID, static_cast<u32>(CHARSFX_EFFORTS_ATTACK_01));
  cCharacterSFX unbound;
  unbound.SetSFX(gpNIBBETSoundPropAccessor);   // before Init: nothing
  unbound.Init();
  EXPECT_EQ(unbound.GetEntry(CHARSFX_EFFORTS_ATTACK_01)->sonoraID, 0xFFFFFFFFu);
}

TEST_F(AudioFrontTest, StoppingFirstAndOldestStopTheNewestOfTheType) {
  // No Update runs between the two plays, so both carry the same time stamp, and on such a tie
  // "oldest" picks the newest sound just as "first" does.
  for (cGameSFX::StopFlag flag : {cGameSFX::SFX_STOP_FIRST, cGameSFX::SFX_STOP_OLDEST}) {
    gCrowdSFX.Play(CROWDSFX_LOOP_NEU, 100.0f, -1.0f, true, 100.0f);
    gCrowdSFX.Play(CROWDSFX_LOOP_NEU, 100.0f, -1.0f, true, 100.0f);
    const std::vector<u32> voices = TrackedVoices(gCrowdSFX);
    ASSERT_EQ(voices.size(), 2u);
    gCrowdSFX.Stop(CROWDSFX_LOOP_NEU, flag);
    // One block is mixed before the kit is asked which voices still play.
    Mix(1);
    EXPECT_EQ(TrackedVoices(gCrowdSFX), std::vector<u32>{voices[1]}) << flag;
    EXPECT_FALSE(PlatAudio::IsSFXPlaying(voices[0])) << flag;
    EXPECT_TRUE(PlatAudio::IsSFXPlaying(voices[1])) << flag;
    EXPECT_TRUE(gCrowdSFX.IsKeepingTrackOf(CROWDSFX_LOOP_NEU));
    // Empties the set, so that the round for the second flag starts with nothing tracked.
    gCrowdSFX.Stop(CROWDSFX_LOOP_NEU, cGameSFX::SFX_STOP_ALL);
    EXPECT_FALSE(gCrowdSFX.IsKeepingTrackOf(CROWDSFX_LOOP_NEU));
  }
  // Stamped apart, the oldest is the older.
  gCrowdSFX.Play(CROWDSFX_LOOP_NEU, 100.0f, -1.0f, true, 100.0f);
  // The frame moves the audio clock on, so the second sound is stamped later. Now "oldest" removes
  // voices[1], the earlier one, and voices[0] stays.
  Update(0.02f);
  gCrowdSFX.Play(CROWDSFX_LOOP_NEU, 100.0f, -1.0f, true, 100.0f);
  const std::vector<u32> voices = TrackedVoices(gCrowdSFX);
  gCrowdSFX.Stop(CROWDSFX_LOOP_NEU, cGameSFX::SFX_STOP_OLDEST);
  EXPECT_EQ(TrackedVoices(gCrowdSFX), std::vector<u32>{voices[0]});
}

TEST_F(AudioFrontTest, ThreeDOneShotsAreNotTrackedAndInactiveSlotsGetATenthOfASecond) {
  // The second argument of SetSoundType makes the sound a positioned one. It plays, but the set
  // keeps no record of it, so it cannot be found by type afterwards.
  SoundAttributes oneShot;
  oneShot.SetSoundType(BALLSFX_HEADER, true);
  oneShot.pos = tzVector3{1.0f, 2.0f, 0.0f};
  EXPECT_NE(gStadGenSFX.Play(oneShot), SFX_NO_HANDLE);
  EXPECT_TRUE(TrackedTypes(gStadGenSFX).empty());
  EXPECT_FALSE(gStadGenSFX.IsKeepingTrackOf(BALLSFX_HEADER));

  // A type bound to no kit sound: the slot is taken but never becomes active.
  u32 unbound = 0;
  // Finds the first type without a kit sound. The search starts at 1, because 0 is the "none" type
  // and doubles here as "nothing found".
  for (u32 t = 1; t < NUM_WORLDSFX && unbound == 0; ++t)
    if (gWorldSFXInfo[t].sonoraID == 0xFFFFFFFFu) unbound = t;
  ASSERT_NE(unbound, 0u);
  cWorldSFX& owner = *static_cast<cWorldSFX*>(WorldSetOfType(unbound));
  EXPECT_EQ(owner.Play(static_cast<eWorldSFX>(unbound), 100.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE)
      << "a 2D play of an unbound type";
  SoundAttributes loop;
  loop.SetSoundType(unbound, true);
  loop.UseStationaryPosVector(tzVector3{});
  // Asks for the emitter slot itself as the handle. That is why this play returns a value although
  // no sound starts, while the 2D play above returns none.
  loop.mf_ReturnEmitterOnPlay = true;
  const SFXHandle slot = owner.Play(loop);
  ASSERT_NE(slot, SFX_NO_HANDLE);
  ASSERT_EQ(TrackedTypes(owner), std::vector<u32>{unbound});
  // 0.0625 s is below the tenth of a second that an inactive slot is given; the second step
  // reaches 0.125 s and the set lets it go.
  Update(0.0625f);
  EXPECT_EQ(TrackedTypes(owner).size(), 1u);
  Update(0.0625f);
  EXPECT_TRUE(TrackedTypes(owner).empty());
  // The handle is the slot's address, so the slot can still be read after the set has dropped it.
  EXPECT_EQ(reinterpret_cast<SFXEmitter*>(slot)->soundType, 0xFFFFFFFFu) << "the slot is reset";
}

// The frame's emitter update gives a positioned sound the volume of its
// row; a slot whose type has no row in its owner keeps the volume it was
// started with instead of going to full.
TEST_F(AudioFrontTest, AnEmitterWhoseTypeHasNoRowKeepsTheVolumeItStartedWith) {
  // Takes the first type that does have a kit sound, so that the emitter really becomes active.
  u32 bound = 0;
  for (u32 t = 1; t < NUM_WORLDSFX && bound == 0; ++t)
    if (gWorldSFXInfo[t].sonoraID != 0xFFFFFFFFu) bound = t;
  ASSERT_NE(bound, 0u);
  cGameSFX& owner = *WorldSetOfType(bound);
  SoundAttributes loop;
  loop.SetSoundType(bound, true);
  loop.UseStationaryPosVector(tzVector3{3.0f, 1.0f, 0.0f});
  loop.mf_ReturnEmitterOnPlay = true;
  // Half of 127 plus 0.5 for rounding is exactly 64, the level checked below.
  loop.mf_Volume = 0.5f;
  const SFXHandle handle = owner.Play(loop);
  ASSERT_NE(handle, SFX_NO_HANDLE);
  SFXEmitter* slot = reinterpret_cast<SFXEmitter*>(handle);
  ASSERT_TRUE(PlatAudio::IsEmitterActive(slot));
  EXPECT_EQ(slot->emitter.maxVol, 64u) << "started at half";
  // Changed by hand under the running sound, so that the owner's lookup finds no row while the
  // emitter stays active.
  slot->soundType = 0xFFFFu;   // no row of the owner's
  ASSERT_EQ(owner.GetEntry(slot->soundType), nullptr);
  ASSERT_EQ(slot->posUpdateMethod, VECTORS);
  // Moving the sound as well shows that the update went through this slot and kept only the
  // volume.
  slot->pos = tzVector3{5.0f, 1.0f, 0.0f};
  Update3DSFXEmitters();
  EXPECT_EQ(slot->emitter.maxVol, 64u) << "kept, not full";
  EXPECT_FLOAT_EQ(slot->emitter.pos.x, 5.0f) << "the place is still updated";
  slot->soundType = bound;
  Update3DSFXEmitters();
  // The expected level is the row's volume, capped at 1 and rounded to the kit's 0 to 127 range:
  // 0.5 gives 64 and 1.0 gives 127.
  const f32 row = owner.GetEntry(bound)->fVolume;
  EXPECT_EQ(slot->emitter.maxVol, static_cast<u32>(static_cast<s32>(127.0f * (row > 1.0f ? 1.0f : row) + 0.5f)))
      << "the row's volume";
  owner.StopPlayingAllTrackedSFX();
  PlatAudio::RemoveEmitter(slot);
}

TEST_F(AudioFrontTest, APlayerPlaysNothingAfterDeInitUntilBoundAgain) {
  EXPECT_NE(gCrowdSFX.Play(CROWDSFX_GOAL_HOME, 100.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  // DeInit drops both the tracked sounds and the bindings. Init alone would not bring the sounds
  // back, so the table is bound again below before the set can play.
  gCrowdSFX.DeInit();
  EXPECT_TRUE(TrackedTypes(gCrowdSFX).empty());
  EXPECT_EQ(gCrowdSFX.Play(CROWDSFX_GOAL_HOME, 100.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  gCrowdSFX.Init();
  gCrowdSFX.SetSFX(gpCROWDSoundPropAccessor);
  EXPECT_NE(gCrowdSFX.Play(CROWDSFX_GOAL_HOME, 100.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  // The set is still bound here; the global flag alone makes it refuse.
  g_bAudioInitialized = false;
  EXPECT_EQ(gCrowdSFX.Play(CROWDSFX_GOAL_HOME, 100.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  g_bAudioInitialized = true;
}

// ---- crowd reactions -------------------------------------------------------------------------------------------

TEST_F(AudioFrontTest, AReactionDrawsAmongItsTableAndOhSmallHasFour) {
  const struct {
    cWorldSFX::CrowdReactionType reaction;
    u32 first;
    u32 count;
  } cases[] = {{cWorldSFX::CROWD_REACTION_OH_BIG, CROWDSFX_EVENT_OH_BIG1, 3},
               {cWorldSFX::CROWD_REACTION_OH_SMALL, CROWDSFX_EVENT_OH_SMALL1, 4},
               {cWorldSFX::CROWD_REACTION_YEAH_SMALL, CROWDSFX_EVENT_YEAH_SMALL1, 3},
               {cWorldSFX::CROWD_REACTION_BOO_SMALL, CROWDSFX_EVENT_BOO_SMALL1, 3},
               {cWorldSFX::CROWD_REACTION_BOO_BIG, CROWDSFX_EVENT_BOO_BIG1, 3}};
  // A fixed seed makes the draws the same on every run, so the 60 rounds below either reach the
  // whole table each time or not at all.
  tzDefaultSeed = 12345;
  for (const auto& c : cases) {
    std::set<u32> drawn;
    for (int i = 0; i < 60; ++i) {
      gCrowdSFX.PlayRandomReaction(c.reaction, 100.0f, -1.0f, 0, 0.0f);
      ASSERT_FALSE(TrackedTypes(gCrowdSFX).empty());
      drawn.insert(TrackedTypes(gCrowdSFX).front());
      // Stopping after each draw keeps the set from filling up with 60 voices.
      gCrowdSFX.StopPlayingAllTrackedSFX();
    }
    // The three checks together pin the range: with 4 different types, the lowest being the first
    // and the highest first + 3, no type in between was left out and none outside was drawn.
    EXPECT_EQ(drawn.size(), c.count) << c.reaction;
    EXPECT_EQ(*drawn.begin(), c.first) << c.reaction;
    EXPECT_EQ(*drawn.rbegin(), c.first + c.count - 1) << c.reaction;
  }
  // 5 lies outside the reactions, so nothing is drawn and nothing plays.
  EXPECT_EQ(gCrowdSFX.PlayRandomReaction(static_cast<cWorldSFX::CrowdReactionType>(5), 100.0f, -1.0f, 0, 0.0f),
            SFX_NO_HANDLE);
  g_bWorldSFXInitialized = false;
  EXPECT_EQ(gCrowdSFX.PlayRandomReaction(cWorldSFX::CROWD_REACTION_OH_BIG, 100.0f, -1.0f, 0, 0.0f), SFX_NO_HANDLE);
  g_bWorldSFXInitialized = true;
}

// ---- the character player -------------------------------------------------------------------------------------

class CharacterAudioTest : public AudioFrontTest {
protected:
  // The base start-up comes first, since the player's rows need a started audio front. The grass
  // table is bound second, so its rows win wherever both tables have a type.
  void SetUp() override {
    AudioFrontTest::SetUp();
    m_Player.Init();
    m_Player.SetSFX(gpNIBBETSoundPropAccessor);
    m_Player.SetSFX(gpNIBBETGRASSSoundPropAccessor);
  }
  // The player lets go of its sounds while the audio is still up; the base then unloads it.
  void TearDown() override {
    m_Player.DeInit();
    AudioFrontTest::TearDown();
  }
  // How many tracked sounds have this type; the comparison adds 1 or 0 for each.
  u32 Count(u32 type) const {
    u32 n = 0;
    for (u32 t : TrackedTypes(m_Player)) n += t == type;
    return n;
  }
  Audio::cCharacterSFX m_Player;
};

TEST_F(CharacterAudioTest, FootstepsThroughRandomDialogueNeverRepeat) {
  tzDefaultSeed = 777;
  u32 last = CHARSFX_NONE;
  for (int i = 0; i < 80; ++i) {
    // The player is stopped after each step, so the last footstep has to be remembered apart from
    // the tracked sounds for repeats to be avoided.
    m_Player.PlayRandomCharDialogue(CHAR_FOOTSTEP_RUN, VECTORS, 100.0f, -1.0f);
    const u32 type = TrackedTypes(m_Player).front();
    EXPECT_GE(type, static_cast<u32>(CHARSFX_RUN_01));
    EXPECT_LE(type, static_cast<u32>(CHARSFX_RUN_05));
    EXPECT_NE(type, last) << i;
    last = type;
    m_Player.StopPlayingAllTrackedSFX();
  }
  // Walking footsteps asked without repeat avoidance may repeat.
  bool repeated = false;
  // Reset so that the first walking step cannot match the last running one and pass the test by
  // accident.
  last = CHARSFX_NONE;
  for (int i = 0; i < 80; ++i) {
    m_Player.PlayRandomWalkFootstep(0.0f, false);
    const u32 type = TrackedTypes(m_Player).front();
    repeated |= type == last;
    last = type;
    m_Player.StopPlayingAllTrackedSFX();
  }
  EXPECT_TRUE(repeated);
}

TEST_F(CharacterAudioTest, ALineStopsTheBreathingLoopAndTheLoopStopsEveryLineButAClap) {
  // "Started" is true as soon as the loop is asked for; "playing" is checked only after some
  // blocks have been mixed.
  m_Player.StartMovementLoop();
  ASSERT_TRUE(m_Player.IsMovementLoopStarted());
  Mix(4);
  EXPECT_TRUE(m_Player.IsMovementLoopPlaying());
  m_Player.PlayRandomCharDialogue(CHAR_DIALOGUE_PAIN, VECTORS, 100.0f, -1.0f);
  EXPECT_FALSE(m_Player.IsMovementLoopStarted());
  const u32 pain = TrackedTypes(m_Player).front();
  EXPECT_GE(pain, static_cast<u32>(CHARSFX_EFFORTS_PAIN_01));
  EXPECT_LE(pain, static_cast<u32>(CHARSFX_EFFORTS_PAIN_05));
  Mix(2);
  m_Player.PlayRandomCharDialogue(CHAR_CLAP, VECTORS, 100.0f, -1.0f);
  const u32 clap = TrackedTypes(m_Player).front();
  EXPECT_GE(clap, static_cast<u32>(CHARSFX_NIS_CLAP_01));
  EXPECT_LE(clap, static_cast<u32>(CHARSFX_NIS_CLAP_03));
  EXPECT_EQ(Count(pain), 0u) << "a clap is a line too: it stops the pain";
  // The attack line leaves the clap running: the clap is still counted once at the end, after both
  // this line and the new loop.
  m_Player.PlayRandomCharDialogue(CHAR_DIALOGUE_ATTACK, VECTORS, 100.0f, -1.0f);
  const u32 attack = TrackedTypes(m_Player).front();
  Mix(2);
  ASSERT_TRUE(m_Player.IsKeepingTrackOf(attack));
  // Starting the loop stops the attack, which was tracked until now, and passes over the clap.
  m_Player.StartMovementLoop();
  EXPECT_FALSE(m_Player.IsKeepingTrackOf(attack));
  EXPECT_EQ(Count(clap), 1u);
  EXPECT_TRUE(m_Player.IsMovementLoopStarted());
}

// A loop that ended leaves its emitter slot to the next sound: the player
// neither counts that sound as its loop nor stops it.
TEST_F(CharacterAudioTest, AnEndedLoopsSlotTakenByAnotherSoundIsLeftAlone) {
  m_Player.StartMovementLoop();
  Mix(2);
  ASSERT_TRUE(m_Player.IsMovementLoopPlaying());
  // Kept to show that the second player gets this very slot; both players then hold the same
  // pointer.
  SFXEmitter* slot = m_Player.mpMovementLoopSound;
  ASSERT_NE(slot, nullptr);
  // The loop's sound ends and its slot is given back, as the kit and the
  // frame's emitter upkeep do.
  ASSERT_TRUE(PlatAudio::RemoveEmitter(slot));
  // The slot goes back to the pool without m_Player being told, so its pointer and its started
  // flag stay as they were.
  cGameSFX::ReleaseEmitterSlot(slot);
  Audio::cCharacterSFX other;
  other.Init();
  other.SetSFX(gpNIBBETSoundPropAccessor);
  other.StartMovementLoop();
  ASSERT_EQ(other.mpMovementLoopSound, slot) << "the next sound takes the free slot";
  ASSERT_TRUE(other.IsMovementLoopPlaying());
  EXPECT_TRUE(m_Player.IsMovementLoopStarted());
  // Both players point at the same slot, so the pointer alone cannot settle whose loop it is.
  EXPECT_FALSE(m_Player.IsMovementLoopPlaying()) << "another's loop is not this player's";
  // Clears this player's own state but must not touch the slot, which now belongs to the other
  // player.
  m_Player.StopMovementLoop();
  EXPECT_FALSE(m_Player.IsMovementLoopStarted());
  EXPECT_TRUE(other.IsMovementLoopPlaying()) << "the other's sound plays on";
  other.StopMovementLoop();
  EXPECT_FALSE(PlatAudio::IsEmitterActive(slot));
  other.DeInit();
}

TEST_F(CharacterAudioTest, ACaptainCallPlaysTheCaptainsNameAndASidekickNone) {
  // The call speaks the name of the captain given, here Hulgar, in the voice of the player's own
  // character.
  EXPECT_NE(m_Player.PlayCaptainCall(static_cast<eCharacterClass>(NIS_CHAR_CLASS_HULGAR)), SFX_NO_HANDLE);
  EXPECT_EQ(TrackedTypes(m_Player), std::vector<u32>{CHARSFX_SIDEKICK_CALL_HG});
  EXPECT_EQ(m_Player.PlayCaptainCall(static_cast<eCharacterClass>(NIS_CHAR_CLASS_SNOUTA)), SFX_NO_HANDLE);
  EXPECT_EQ(m_Player.PlayCaptainCall(static_cast<eCharacterClass>(NIS_CHAR_CLASS_DERIVEV)), SFX_NO_HANDLE);
  // The two refused calls added nothing; the one entry is still Hulgar's name.
  EXPECT_EQ(TrackedTypes(m_Player).size(), 1u);
  // The mapping behind the call, checked without playing: a sidekick's class maps to the "none"
  // type.
  const std::pair<s32, u32> calls[] = {{NIS_CHAR_CLASS_VANTOR, CHARSFX_SIDEKICK_CALL_VANTOR},
                                       {NIS_CHAR_CLASS_POKKO, CHARSFX_SIDEKICK_CALL_POKKO},
                                       {NIS_CHAR_CLASS_FENNET, CHARSFX_SIDEKICK_CALL_FENNET},
                                       {NIS_CHAR_CLASS_NIBBET, CHARSFX_NONE}};
  for (const auto& [cc, type] : calls) EXPECT_EQ(CaptainCallOf(cc), type) << cc;
}

TEST_F(CharacterAudioTest, ACutSceneLineNeedsAMatchAndItsCharacter) {
  // The function is static and has no player of its own to play on, so without a match it has to
  // answer with no handle.
  EXPECT_EQ(cCharacterSFX::PlayNISRandomCharDialogue(CHAR_DIALOGUE_WAVE, NIS_CHAR_CLASS_NIBBET, 100.0f, -1.0f, false,
                                                     nullptr, nullptr),
            SFX_NO_HANDLE);
}

}  // namespace
