// The user's option records: their defaults and files, what the audio record
// sends to the audio system and when, and the release program's own apply.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "engine/global/src/core/config.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/mastervolume.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/useroptions.h"
#include "global/src/fe/scenelist.h"
#include "sdk/os/os.h"
#include "tests/global/db/options_files.h"

namespace {

// What the master levels start at.
constexpr f32 kStartLevel = 0.6f;
// A level no apply gives: seen unchanged, nothing was sent.
constexpr f32 kUntouched = 0.123f;

// The music level a step is sent as: a tenth, and in the release program a
// level above 0 lifted into 0.2 to 1.
f32 MusicLevel(s32 step) {
  // Worked through for step 3: 0.3 in the development build, 0.2 + 0.8 * 0.3 = 0.44 in the release
  // one. Step 0 stays at 0 in both, so silence is not lifted. Nothing is clamped here, so pass
  // only steps from 0 to 10.
  const f32 level = step / 10.0f;
#if TZ_RELEASE
  return level > 0.0f ? 0.2f + 0.8f * level : 0.0f;
#else
  return level;
#endif
}

// Writes the three global levels directly, past any record, so a test can tell afterwards whether
// an apply wrote them.
void SetLevels(f32 level) { Audio::gMusicVolume = Audio::gSFXVolume = Audio::gVoiceVolume = level; }

// Hides the two builds' different signatures. The release call passes true because with false a
// mode change would be held back, and the tests shared by both builds expect the mode to be sent.
void Apply(AudioSettings& s) {
#if TZ_RELEASE
  s.ApplySettings(true);
#else
  s.ApplySettings();
#endif
}

// The levels, the sound mode, the audio switch and the store are shared by the whole process, so
// the fixture puts them back after each test. Tests that create the store leave its destruction to
// TearDown, which also runs after tests that made none.
class UserOptionsTest : public ::testing::Test {
protected:
  void SetUp() override { SetLevels(kStartLevel); }
  void TearDown() override {
    SetLevels(kStartLevel);
    OSSetSoundMode(OS_SOUND_MODE_STEREO);
    AudioLoader::gbDisableAudio = false;
    GameInfoManager::DestroyInstance();
  }
  OptionsFiles m_Files;
};

// ---- applying the audio record ------------------------------------------------------------

TEST_F(UserOptionsTest, AFreshRecordSendsNothingAndASecondApplyNothingAgain) {
  // A record pairs each setting with a Default field holding what was last applied, and an
  // ordinary apply sends only the pairs that differ. Both steps start at 8, so nothing goes out. A
  // needless send would show, since step 8 gives 0.8 for effects and voice, not the starting 0.6.
  AudioSettings s;
  Apply(s);
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, kStartLevel) << "the steps equal what was last applied";
  EXPECT_FLOAT_EQ(Audio::gSFXVolume, kStartLevel);
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, kStartLevel);

  s.MusicVolume = 3;
  s.VoiceVolume = 10;
  Apply(s);
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, MusicLevel(3));
  EXPECT_FLOAT_EQ(Audio::gSFXVolume, kStartLevel) << "the effects did not change";
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, 1.0f);
  EXPECT_EQ(s.DefaultMusicVolume, 3);
  EXPECT_EQ(s.DefaultVoiceVolume, 10);
  EXPECT_EQ(s.DefaultSFXVolume, 8);

  // The levels already equal what a repeated send would write, so they are overwritten first;
  // otherwise a second send would go unnoticed.
  SetLevels(kUntouched);
  Apply(s);
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, kUntouched) << "nothing changed, nothing sent";
  EXPECT_FLOAT_EQ(Audio::gSFXVolume, kUntouched);
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, kUntouched);
}

TEST_F(UserOptionsTest, ForceApplySendsEveryVolumeAndAnInvalidModeNoMode) {
  AudioSettings s;
  // Only the effects differ from their last-applied step here. Music and voice still stand at 8 on
  // both sides, so an ordinary apply would skip them, and seeing them sent proves the force.
  s.SFXVolume = 0;
  s.Mode = INVALID;
  SetLevels(kUntouched);
  s.ForceApplySettings();
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, MusicLevel(8));
  EXPECT_FLOAT_EQ(Audio::gSFXVolume, 0.0f);
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, 0.8f);
  EXPECT_EQ(s.DefaultMusicVolume, 8);
  EXPECT_EQ(s.DefaultSFXVolume, 0);
  EXPECT_EQ(s.DefaultVoiceVolume, 8);
  EXPECT_EQ(s.DefaultMode, INVALID) << "no mode was sent";
}

TEST_F(UserOptionsTest, OnlyTheModeChangesWhenOnlyTheModeDiffers) {
  AudioSettings s;
  // A fresh record has STEREO on both sides; changing the last-applied side makes the mode the
  // single difference.
  s.DefaultMode = DOLBY;
  SetLevels(kUntouched);
  Apply(s);
  EXPECT_EQ(s.DefaultMode, STEREO);
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, kUntouched) << "the volumes are not touched";
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, kUntouched);
}

// Mended: a step outside 0 to 10 (an ini's) went to the audio system as
// step / 10, a level far outside 0 to 1; it is sent as the nearest of 0 and
// 10 now, and the record keeps what it holds.
TEST_F(UserOptionsTest, AStepOutsideItsRangeIsSentAsTheNearestEnd) {
  AudioSettings s;
  s.MusicVolume = 2147483647;
  s.SFXVolume = -40;
  s.VoiceVolume = 11;
  Apply(s);
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, 1.0f);
  EXPECT_FLOAT_EQ(Audio::gSFXVolume, 0.0f);
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, 1.0f);
  EXPECT_EQ(s.MusicVolume, 2147483647);
  // The last-applied field takes the raw step, not the clamped 10. It therefore equals MusicVolume
  // again, and the next apply sees no change.
  EXPECT_EQ(s.DefaultMusicVolume, 2147483647);
  EXPECT_EQ(s.SFXVolume, -40);
}

// ---- the files ---------------------------------------------------------------------------

TEST_F(UserOptionsTest, TheAudioFileGivesTheOptionsAndExactModes) {
  // The before column is the mode held ahead of the read. It shows that mode names are
  // case-sensitive: "mono" is not recognised and leaves DOLBY standing, whereas an absent key
  // falls back to STEREO even over MONO. Steps of 12 and -3 are stored as read, because the range
  // is enforced only when they are sent.
  const struct {
    const char* text;
    eAudioMode before;
    s32 music, effects, voice;
    eAudioMode mode;
  } cases[] = {
      {"Music Volume = 3\nSFX Volume = 7.0\nVoice Volume = 10\nMode = MONO\n", STEREO, 3, 7, 10, MONO},
      {"Mode = DOLBY\n", STEREO, 8, 8, 8, DOLBY},
      {"Mode = stereo\n", STEREO, 8, 8, 8, STEREO},
      {"Mode = mono\n", DOLBY, 8, 8, 8, DOLBY},
      {"Music Volume = 12\nSFX Volume = -3\nMode = STEREO\n", MONO, 12, -3, 8, STEREO},
      {"", MONO, 8, 8, 8, STEREO},   // no key: its default text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_Files.Write(USER_AUDIO_OPTIONS_FILE, c.text);
    AudioSettings s;
    s.Mode = c.before;
    // No row's file and no default gives 5, so finding it afterwards shows that the read did not
    // write this field.
    s.DefaultMusicVolume = 5;
    s.InitializeDefaults();
    EXPECT_EQ(s.MusicVolume, c.music);
    EXPECT_EQ(s.SFXVolume, c.effects);
    EXPECT_EQ(s.VoiceVolume, c.voice);
    EXPECT_EQ(s.Mode, c.mode);
    EXPECT_EQ(s.DefaultMusicVolume, 5) << "the last-applied fields are left alone";
  }
  m_Files.Remove(USER_AUDIO_OPTIONS_FILE);
  AudioSettings missing;
  // Moved off the default first, so that the 8 must come from InitializeDefaults and not from the
  // constructor.
  missing.MusicVolume = 2;
  missing.InitializeDefaults();
  EXPECT_EQ(missing.MusicVolume, 8) << "a missing file gives the defaults";
}

TEST_F(UserOptionsTest, ThePowerupFileSwitchesItemsOffAndAMissingKeyIsOn) {
  m_Files.Write(USER_POWERUP_OPTIONS_FILE, "Green Shells = false\nBananas = no\nTwister = true\nGlowkin = 0\n");
  PowerupSettings s;
  s.InitializeDefaults();
  EXPECT_EQ(s.GreenShells, 0);
  EXPECT_EQ(s.Bananas, 0);
  EXPECT_EQ(s.Glowkin, 0);
  EXPECT_EQ(s.Twister, 1);
  EXPECT_EQ(s.RedShells, 1);
  EXPECT_EQ(s.BlueShells, 1);
  EXPECT_EQ(s.QuilloShells, 1);
  EXPECT_EQ(s.Blastiks, 1);
  m_Files.Remove(USER_POWERUP_OPTIONS_FILE);
  // The same record is reused with its items still off, so this also shows that a read without a
  // file turns them back on.
  s.InitializeDefaults();
  EXPECT_EQ(s.GreenShells, 1) << "no file: every item on";
  EXPECT_EQ(s.Bananas, 1);
}

TEST_F(UserOptionsTest, TheStoreReadsBothFilesIntoANewProfile) {
  // Both files must exist before CreateInstance, since the new profile reads them while it is
  // being created.
  m_Files.Write(USER_AUDIO_OPTIONS_FILE, "Music Volume = 4\nMode = MONO\n");
  m_Files.Write(USER_POWERUP_OPTIONS_FILE, "Red Shells = off\n");
  GameInfoManager::CreateInstance();
  const UserInfo& profile = GameInfoManager::s_pInstance->mUserInfo;
  EXPECT_EQ(profile.mAudioOptions.MusicVolume, 4);
  EXPECT_EQ(profile.mAudioOptions.Mode, MONO);
  // Reading the file moved only MusicVolume to 4. The last-applied step is still 8, and that
  // difference is what makes the later apply send the music.
  EXPECT_EQ(profile.mAudioOptions.DefaultMusicVolume, 8);
  EXPECT_EQ(profile.mPowerupOptions.RedShells, 0);
  EXPECT_EQ(profile.mPowerupOptions.Bananas, 1);
  // Entering the front end sends the profile's record.
  GameInfoManager::s_pInstance->OnPostGameState();
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, MusicLevel(4));
  EXPECT_EQ(profile.mAudioOptions.DefaultMode, MONO);
}

// ---- the other records --------------------------------------------------------------------

// The records hold no stray bytes: two records with the same settings are
// equal byte for byte, however they were made (the option pages checksum
// them).
TEST_F(UserOptionsTest, RecordsWithEqualSettingsHaveEqualBytes) {
  // The buffer is filled with a pattern before the record is built in it, so any byte the
  // constructor leaves unwritten, padding included, would differ from the plain record.
  // VisualSettings also reads "widescreen", so the configuration must not change between the two
  // constructions.
  alignas(VisualSettings) unsigned char dirty[sizeof(VisualSettings)];
  std::memset(dirty, 0xAB, sizeof(dirty));
  VisualSettings* fromDirty = new (dirty) VisualSettings();
  const VisualSettings plain;
  EXPECT_EQ(std::memcmp(fromDirty, &plain, sizeof(VisualSettings)), 0);
  // Placement new does not own the buffer, so the destructor is called by hand and nothing is
  // freed.
  fromDirty->~VisualSettings();

  alignas(GameplaySettings) unsigned char dirtyGameplay[sizeof(GameplaySettings)];
  std::memset(dirtyGameplay, 0xCD, sizeof(dirtyGameplay));
  GameplaySettings* gameplay = new (dirtyGameplay) GameplaySettings();
  const GameplaySettings other;
  EXPECT_EQ(std::memcmp(gameplay, &other, sizeof(GameplaySettings)), 0);

  EXPECT_EQ(other.GameTime, 300);
  // TZ_RELEASE is used as a value here, so it must be defined as a number in both builds.
  EXPECT_EQ(other.SkillLevel, TZ_RELEASE ? ROOKIE : PROFESSIONAL);
  EXPECT_TRUE(other.PowerUps && other.Shoot2Score && other.GorathAttackEnabled && other.RumbleEnabled);
  const CheatSettings cheats;
  EXPECT_EQ(cheats.mCustomPowerups, CheatSettings::CP_OFF);
  EXPECT_FALSE(cheats.mStunnedGoalies || cheats.mInfinitePowerups || cheats.mCheatTBD1Enabled ||
               cheats.mCheatTBD2Enabled);
}

// The first record made in the process finds no "widescreen" and records it
// false: looked at before any case runs, while the key cannot exist yet.
struct FirstWidescreen {
  // Each field starts at the opposite of what the test expects, so the test fails if the
  // environment never ran.
  bool existedBefore = true;
  bool recordedFalse = false;
  u8 taken = 1;
};
FirstWidescreen g_FirstWidescreen;

class FirstWidescreenEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    Config& config = Config::Global();
    // Must come before the record is made, because making it creates the key.
    g_FirstWidescreen.existedBefore = config.Exists("widescreen");
    const VisualSettings first;
    g_FirstWidescreen.taken = first.mIsWidescreen;
    // The fallback is true, so only a stored false can satisfy this.
    g_FirstWidescreen.recordedFalse = config.Exists("widescreen") && !config.Get<bool>("widescreen", true);
  }
};
::testing::Environment* const kFirstWidescreen = ::testing::AddGlobalTestEnvironment(new FirstWidescreenEnvironment);

TEST_F(UserOptionsTest, AMissingWidescreenKeyIsCreatedFalse) {
  EXPECT_FALSE(g_FirstWidescreen.existedBefore);
  EXPECT_EQ(g_FirstWidescreen.taken, 0);
  EXPECT_TRUE(g_FirstWidescreen.recordedFalse);
}

TEST_F(UserOptionsTest, WidescreenStartsFromTheConfiguration) {
  Config::Global().Set("widescreen", true);
  EXPECT_EQ(VisualSettings().mIsWidescreen, 1);
  Config::Global().Set("widescreen", false);
  EXPECT_EQ(VisualSettings().mIsWidescreen, 0);
  VisualSettings s;
  s.mCameraZoomLevel = 0.9f;
  s.mIsAutoZoomCamera = 0;
  // Changed after the record was built with false, so a 1 below shows that InitializeDefaults
  // reads the key again.
  Config::Global().Set("widescreen", true);
  s.InitializeDefaults();
  EXPECT_EQ(s.mIsAutoZoomCamera, 1);
  EXPECT_FLOAT_EQ(s.mCameraZoomLevel, 0.5f);
  EXPECT_EQ(s.mIsWidescreen, 1);
  // The configuration outlives the test and TearDown does not reset this key.
  Config::Global().Set("widescreen", false);
}

// ---- the release program ------------------------------------------------------------------

#if TZ_RELEASE
TEST_F(UserOptionsTest, TheReleaseApplyLiftsTheMusicAndKeepsTheConsolesSoundMode) {
  // Out-of-range steps are clamped before the lift: -3 becomes 0 and stays silent, 40 becomes 10
  // and gives 1.0. Step 1 gives 0.2 + 0.8 * 0.1 = 0.28. The global level is not reset between
  // rows, but each row expects a value unlike the one before, so a missed send would fail.
  const struct {
    s32 step;
    f32 level;
  } music[] = {{0, 0.0f}, {1, 0.28f}, {5, 0.6f}, {10, 1.0f}, {-3, 0.0f}, {40, 1.0f}};
  for (const auto& c : music) {
    AudioSettings s;
    s.MusicVolume = c.step;
    s.ApplySettings(false);
    EXPECT_FLOAT_EQ(Audio::gMusicVolume, c.level) << c.step;
  }

  // A mode change waits for the flag; with it the console's mode follows.
  AudioSettings s;
  s.Mode = MONO;
  s.ApplySettings(false);
  EXPECT_EQ(s.DefaultMode, STEREO) << "held back";
  EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
  // The held-back call left DefaultMode at STEREO, so the difference is still there for this call
  // to act on.
  s.ApplySettings(true);
  EXPECT_EQ(s.DefaultMode, MONO);
  EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_MONO);
  s.Mode = STEREO;
  s.ApplySettings(true);
  EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
}

TEST_F(UserOptionsTest, TheReleaseForceApplyFollowsTheConsolesSoundMode) {
  const struct {
    u32 console;
    eAudioMode stored, applied;
  } cases[] = {{OS_SOUND_MODE_MONO, STEREO, MONO},  {OS_SOUND_MODE_MONO, DOLBY, MONO},
               {OS_SOUND_MODE_STEREO, MONO, STEREO}, {OS_SOUND_MODE_STEREO, STEREO, STEREO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.console << " " << c.stored);
    OSSetSoundMode(c.console);
    AudioSettings s;
    s.Mode = c.stored;
    s.ForceApplySettings();
    // The console's mode replaces the stored choice itself, not just the last-applied field.
    EXPECT_EQ(s.Mode, c.applied);
    EXPECT_EQ(s.DefaultMode, c.applied);
  }
}

TEST_F(UserOptionsTest, TheReleaseApplyDoesNothingWithAudioOffAndCopiesIntoTheStore) {
  GameInfoManager::CreateInstance();
  AudioSettings s;
  s.MusicVolume = 2;
  // With audio off even a forced apply leaves the level alone, and the last-applied field ends as
  // USER_NOTHING_APPLIED, so the step still counts as unsent once audio is back on.
  AudioLoader::gbDisableAudio = true;
  s.ForceApplySettings();
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, kStartLevel);
  EXPECT_EQ(s.DefaultMusicVolume, USER_NOTHING_APPLIED);
  AudioLoader::gbDisableAudio = false;
  s.ApplySettings(true);
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, MusicLevel(2));
  const AudioSettings& copy = GameInfoManager::s_pInstance->mCurGameAudioOptions;
  // A byte comparison covers the last-applied fields too, so the copy has to be taken after the
  // apply has updated them.
  EXPECT_EQ(std::memcmp(&copy, &s, sizeof s), 0) << "the store keeps the applied record";
}

TEST_F(UserOptionsTest, TheShowBuildStartsWithoutTheBoss) {
  // The flag is read when a record is constructed, so each check builds a new one. It is put back
  // by hand below, as TearDown does not touch it.
  g_e3_Build = true;
  EXPECT_EQ(GameplaySettings().GorathAttackEnabled, 0);
  g_e3_Build = false;
  EXPECT_EQ(GameplaySettings().GorathAttackEnabled, 1);
}
#endif

}  // namespace
