// The game database: the game-information store (modes, sides, options), the
// statistics tracker, and the save-and-load state the frame tasks ask about.
//
// Interim: no cups or tournament; the friendly and demonstration match records
// (Vantor and Nibbet against Belmo and Drubble), the option records with their
// defaults, the configured teams and sidekicks and each side's AI difficulty;
// no statistic is kept and no card is used.  The other queries answer as an
// unconfigured game would.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "global/src/db/difficulty.h"

// ---- constants -------------------------------------------------------------------

// The round number of a tournament that has no further round.
constexpr s32 GAMEINFO_ROUND_FINISHED = -5;
// Pads that can play for a side.
constexpr int GAMEINFO_MAX_PADS = 4;

// ---- enums -----------------------------------------------------------------------

enum eGameModes : s32 {
  GM_INVALID = -1,
  GM_FRIENDLY = 0,
  GM_CUP = 1,
  GM_SUPER_CUP = 2,
  GM_TOURNAMENT = 3,
  GM_DEMO = 4,
};

enum eStats : s32 {
  STATS_BUTTON_PRESSES = 0,
  // a team's win in regulation time, and in overtime
  STATS_WIN = 6,
  STATS_OT_WIN = 7,
  STATS_POSSESION_TIME = 15,
};

// ---- the match set-up ------------------------------------------------------------

// Captain teams.
enum eTeamID : s32 {
  TEAM_INVALID = -1,
  TEAM_FENNET = 0,
  TEAM_HULGAR = 1,
  TEAM_BELMO = 2,
  TEAM_VANTOR = 3,
  TEAM_QUERRA = 4,
  TEAM_SKELVIN = 5,
  TEAM_GRUMBO = 6,
  TEAM_POKKO = 7,
  TEAM_DERIVEV = 8,
  TEAM_NUM = 9
};

// Sidekick kinds.
enum eSidekickID : s32 {
#if TZ_RELEASE
  // The super team's sidekick.
  SK_DERIVEV = -2,
#endif
  SK_INVALID = -1,
  SK_NIBBET = 0,
  SK_DRUBBLE = 1,
  SK_CLANGOS = 2,
  SK_SNOUTA = 3,
  SK_NUM = 4
};

enum eStadiumID : s32 {
  STAD_INVALID = -1,
  STAD_VANTOR_STADIUM = 0,
  STAD_QUERRA_NIBBET_STADIUM = 1,
  STAD_HG_FENNET = 2,
  STAD_GRUMBO_STADIUM = 3,
  STAD_POKKO_STADIUM = 4,
  STAD_SUPER_STADIUM = 5,
  STAD_FORBIDDEN_DOME = 6,
  STAD_NUM = 7
};

// The stadiums' world file names, by eStadiumID (the world loader's table).
extern const char* const g_szStadiumName[STAD_NUM];

// The cup trophies (the milestone trophies follow them).
enum eTrophyType : s32 {
  INVALID_TROPHY = -1,
  TROPHY_MUSHROOM_CUP = 0,
  TROPHY_FLOWER_CUP = 1,
  TROPHY_STAR_CUP = 2,
  TROPHY_GORATH_CUP = 3,
  TROPHY_SUPER_MUSHROOM_CUP = 4,
  TROPHY_SUPER_FLOWER_CUP = 5,
  TROPHY_SUPER_STAR_CUP = 6,
  TROPHY_SUPER_GORATH_CUP = 7,
  NUM_BATTLE_TROPHIES = 8,
  // The milestone trophies.
  TROPHY_VETERAN_CUP = 8,
  TROPHY_SNIPER_CUP = 9,
  TROPHY_STRIKER_CUP = 10,
  TROPHY_TACTICIAN_CUP = 11,
  TROPHY_PARAMEDIC_CUP = 12,
  NUM_TROPHIES = 13
};

// The model a cup trophy is shown with; "invalid eTrophyType" for any other value.
const char* GetThrophyModelName(eTrophyType trophy);

// The skill of the computer-controlled teams.
enum eSkillLevel : s32 {
  TRAINING = 0,
  ROOKIE = 1,
  PROFESSIONAL = 2,
  SUPERSTAR = 3,
  LEGEND = 4,
  NUM_SKILL_LEVELS = 5
};

// The captain team and the sidekick kind a name stands for, ignoring letter
// case ("vantor", "nibbet" ...); TEAM_INVALID and SK_INVALID for other texts.
// Interim here: the front end owns the name tables.
eTeamID ConvertToTeamID(const char* name);
eSidekickID ConvertToSidekickID(const char* name);

// ---- structs ---------------------------------------------------------------------
//
// The settings records are what a save holds and what the option pages take a
// checksum of: their sizes are fixed, and every byte between fields is a
// named filler kept at zero, so that two records with equal settings have
// equal bytes.

struct GameplaySettings {
#if TZ_RELEASE
  eSkillLevel SkillLevel = ROOKIE;
#else
  eSkillLevel SkillLevel = PROFESSIONAL;
#endif
  s32 GameTime = 300;       // seconds of a match
  u8 PowerUps = 1;          // items appear in matches
  u8 Shoot2Score = 1;       // the captains' super shots are allowed
  u8 GorathAttackEnabled = 1;
  u8 RumbleEnabled = 1;

  void OnSettingsUpdated() {}
};
static_assert(sizeof(GameplaySettings) == 12, "the gameplay settings are a 12-byte record");

// Which item kinds may be handed out ("Blue Shells" are the freeze shells,
// "Glowkin" the star).
struct PowerupSettings {
  u8 RedShells = 1;
  u8 GreenShells = 1;
  u8 BlueShells = 1;
  u8 QuilloShells = 1;
  u8 Glowkin = 1;
  u8 Twister = 1;
  u8 Blastiks = 1;
  u8 Bananas = 1;

  void OnSettingsUpdated() {}
};
static_assert(sizeof(PowerupSettings) == 8, "the power-up settings are an 8-byte record");

struct CheatSettings {
  enum CustomPowerups : s32 {
    CP_INVALID = -1,
    CP_OFF = 0,
    CP_EXPLOSIVE = 1,
    CP_FREEZING = 2,
    CP_SHELLS = 3,
    CP_GIANT = 4,
    CP_ENCHANCEMENT = 5,
    CP_LAST = 6
  };
  CustomPowerups mCustomPowerups = CP_OFF;
  u8 mStunnedGoalies = 0;
  u8 mInfinitePowerups = 0;
  u8 mCheatTBD1Enabled = 0;
  u8 mCheatTBD2Enabled = 0;

  void OnSettingsUpdated() {}
};
static_assert(sizeof(CheatSettings) == 8, "the cheat settings are an 8-byte record");

// One match's set-up: the two sides' teams and sidekicks, the stadium, the
// side each pad plays (-1: none) and the final score.
struct BasicGameInfo {
  eTeamID mTeamIndex[2] = {TEAM_VANTOR, TEAM_BELMO};
  eSidekickID mSidekickIndex[2] = {SK_NIBBET, SK_DRUBBLE};
  eStadiumID mStadiumIndex = STAD_VANTOR_STADIUM;
  s16 mPadSides[GAMEINFO_MAX_PADS] = {-1, -1, -1, -1};
  s16 mFinalScore[2] = {0, 0};
};

struct VisualSettings {
  // Automatic zoom on, half zoom, widescreen from the configuration switch
  // "widescreen" (off when missing).
  VisualSettings();

  u8 mIsAutoZoomCamera = 1;      // the gameplay camera zooms to keep the humans' players in view
  u8 mFiller0[3] = {};
  f32 mCameraZoomLevel = 0.5f;   // 0 far to 1 near, when the zoom is not automatic
  u8 mIsWidescreen = 0;
  u8 mFiller1[3] = {};
};
static_assert(sizeof(VisualSettings) == 12, "the visual settings are a 12-byte record");

// The sound output.
enum eAudioMode : s32 {
  STEREO = 0,
  MONO = 1,
  DOLBY = 2,
  NUM_AUDIO_MODES = 3
};

// The volumes (0 to 10) and the output mode, with the values last applied to
// the audio (applying is the options pages' business).
struct AudioSettings {
  s32 MusicVolume = 8;
  s32 SFXVolume = 8;
  s32 VoiceVolume = 8;
  eAudioMode Mode = STEREO;
  s32 DefaultMusicVolume = 8;
  s32 DefaultSFXVolume = 8;
  s32 DefaultVoiceVolume = 8;
  eAudioMode DefaultMode = STEREO;
};
static_assert(sizeof(AudioSettings) == 32, "the audio settings are a 32-byte record");

// The saved profile.
struct UserInfo {
  AudioSettings mAudioOptions;
  VisualSettings mVisualOptions;
  GameplaySettings mGameplayOptions;
  PowerupSettings mPowerupOptions;
  CheatSettings mCheatOptions;
  // Bit n: the user owns the trophy n (eTrophyType).
  u32 mTrophyMask = 0;
};
static_assert(sizeof(UserInfo) == 76, "the profile has no bytes between its records");

// ---- the game information --------------------------------------------------------

class GameInfoManager : public tzSingleton<GameInfoManager> {
public:
  GameInfoManager();

  // modes
  bool IsInDemoMode() const { return mCurrentMode == GM_DEMO; }
  bool IsInCupMode() const { return mCurrentMode == GM_CUP || mCurrentMode == GM_SUPER_CUP; }
  bool IsInRegularCupMode() const { return mCurrentMode == GM_CUP; }
  bool IsInSuperCupMode() const { return mCurrentMode == GM_SUPER_CUP; }
  bool IsInTournamentMode() const { return mCurrentMode == GM_TOURNAMENT; }
  bool IsInCupOrTournamentMode() const { return IsInCupMode() || IsInTournamentMode(); }
  void SetMode(eGameModes mode) { mCurrentMode = mode; }

  // sides of the pads in the current mode's match record (-1: not playing)
  s32 GetPlayingSide(unsigned short pad) const;
  void SetPlayingSide(unsigned short pad, s32 side);
  void ResetPlayingSides();
  // Pads that play for a side.
  unsigned short GetNumPlayers() const;

  // the current mode's match record (TEAM_INVALID, SK_INVALID, STAD_INVALID
  // when the mode has none)
  eTeamID GetTeam(short side) const;
  void SetTeam(short side, eTeamID team);
  eSidekickID GetSidekick(short side) const;
  void SetSidekick(short side, eSidekickID sidekick);
  eStadiumID GetStadium() const;
  void SetStadium(eStadiumID stadium);
  // Whether the match can decide a cup, and the current mode's trophy (no
  // cups yet: never, and none).
  bool IsPossibleCupMatch() const { return false; }
  eTrophyType GetTrophyTypeByCurrentMode() const { return INVALID_TROPHY; }
  // The team the user plays the cup with (none outside a cup).
  eTeamID GetUserSelectedCupTeam() const { return mUserSelectedCupTeam; }
  // The profile takes the trophy (bit t of its trophy mask).
  void SetTrophy(eTrophyType trophy) {
    if (trophy >= 0 && trophy < NUM_TROPHIES) mUserInfo.mTrophyMask |= 1u << trophy;
  }

  // unlocks: each true when the development override is set, the
  // configuration switch "givealltrophies" is true, or the user owns the
  // trophy that opens it
  bool HasTrophy(eTrophyType trophy) const;
  bool IsLegendSkillUnlocked() const { return Unlocked(TROPHY_GORATH_CUP); }
  bool IsSuperTeamUnlocked() const { return Unlocked(TROPHY_GORATH_CUP); }
  bool IsAllSTSCheatUnlocked() const { return Unlocked(TROPHY_SUPER_MUSHROOM_CUP); }
  bool IsTiltCheatUnlocked() const { return Unlocked(TROPHY_SUPER_FLOWER_CUP); }
  bool IsGlassJawGoalieUnlocked() const { return Unlocked(TROPHY_SUPER_STAR_CUP); }
  bool IsUnlimtedPowerupsUnlocked() const { return Unlocked(TROPHY_SUPER_GORATH_CUP); }
  bool IsCustomShellsUnlocked() const { return Unlocked(TROPHY_VETERAN_CUP); }
  bool IsCustomEnhanceUnlocked() const { return Unlocked(TROPHY_SNIPER_CUP); }
  bool IsCustomExplosiveUnlocked() const { return Unlocked(TROPHY_STRIKER_CUP); }
  bool IsCustomFreezingUnlocked() const { return Unlocked(TROPHY_TACTICIAN_CUP); }
  bool IsCustomGiantUnlocked() const { return Unlocked(TROPHY_PARAMEDIC_CUP); }
  // The super cups open with the four regular cups' trophies.
  bool IsSuperCupModeUnlocked() const;

  // the match's course
  // Before a match is built: fixes the gameplay settings of the match, takes
  // "team1", "team2", "sidekick1" and "sidekick2" from the configuration when
  // present, gives each side its AI difficulty, and takes the stadium from
  // "stadium" when present (the world name, any letter case; -1 when none
  // matches).
  void OnPreGameState();
  // Each time the front end is entered: the profile's settings apply again.
  void OnPostGameState() { mUseCurGameSettings = false; }
  // Each side's AI difficulty from the skill level in force and whether a pad
  // plays the side.
  void ApplyDifficultySettings();
  void OnPostCupGameState() {}
  void IncreaseGameNumber(bool flag) {}
  // True when the next round's matchups could be chosen.
  bool DetermineNextMatchups(u32 flags) { return true; }
  void IncreaseRoundNumber() {}
  s32 GetCurrentRoundNumber() const { return mRoundNumber; }
  // The record the statistics of the current mode go to.
  void* GetCurrentGameRecord() { return nullptr; }

  // options: the match's copy from OnPreGameState until the front end is
  // entered again, else the profile's
  const GameplaySettings& GetGameplayOptions() const;
  const PowerupSettings& GetPowerupOptions() const { return mUserInfo.mPowerupOptions; }
  const CheatSettings& GetCheatOptions() const { return mUserInfo.mCheatOptions; }

  eGameModes mCurrentMode = GM_FRIENDLY;
  bool mGoToChooseCaptains = false;
  bool mIsInScorza101Mode = false;
  UserInfo mUserInfo;
  s32 mRoundNumber = 0;
  GameplaySettings mCurGameGameplayOptions;
  bool mUseCurGameSettings = false;
  // Each side's AI difficulty for the current match.
  eDifficultyID mCurrentDifficulty[2] = {DIFF_MEDIUM, DIFF_MEDIUM};
  // One match record per mode (no cups: theirs stay at the defaults).
  BasicGameInfo mGameInfo[GM_DEMO + 1];
  eTeamID mUserSelectedCupTeam = TEAM_INVALID;
  // The front-end pad of the main user.
  s32 mMainUserPadNumber = 0;
  // Development override: every unlock test answers true.
  bool mUnlockEverything = false;

private:
  bool Unlocked(eTrophyType trophy) const { return mUnlockEverything || HasTrophy(trophy); }
  BasicGameInfo* CurrentRecord();
  const BasicGameInfo* CurrentRecord() const;
};

// ---- statistics --------------------------------------------------------------------

// One block of counters of a character, a team or a controller; mRecordType
// names which (a team's totals hold its eTeamID).
struct PlayerStats {
  u16 mNumShotsOnGoal = 0;
  u16 mNumGoalsFor = 0;
  u16 mNumHitsMade = 0;
  u16 mNumSteals = 0;
  u16 mNumSTSAttempts = 0;
  u16 mNumPerfectPasses = 0;
  s32 mRecordType = TEAM_INVALID;
};

// One team's standing, with its totals.
struct TeamStats {
  eTeamID mTeamIndex = TEAM_VANTOR;
  PlayerStats mPlayerTotalStats = {0, 0, 0, 0, 0, 0, TEAM_VANTOR};
};

class StatsTracker : public tzSingleton<StatsTracker> {
public:
  void SimulateRemainingGames() {}
  void CompileEndOfGameStats() {}
  void SetBasicGameInfoPointer(void* record, bool flag) {}
  // The tracker's game-event handler (mask 1), while a match exists.
  void CreateEventHandler() {}
  void DestroyEventHandler() {}
  void AddStat(eStats stat, s32 side, s32 player, s32 amount) {}
  void AddUserStatByPad(eStats stat, s32 pad, s32 amount) {}
  void TrackStat(eStats stat, s32 side, s32 player, s32 value, s32 a, s32 b) {}
  // Records the match's winner from the present score.
  void TrackWinner() {}
  // Development statistics output under "save_stats".
  void WriteCurrentlyPlaying() {}
  void WriteStats(float duration, float b, const char* fileName) {}

  bool mIsOvertime = false;
  // This match's and the series' team records, side 0 and side 1.
  TeamStats mCurrentTeamStats[2];
  TeamStats mCumulativeTeamStats[2];
  // Matches of the series won by each side outside cups and tournaments.
  s32 mNumGamesWon[2] = {0, 0};
  // The last match won the cup for the user.
  bool mIsUserCupWinner = false;
};

// ---- saving ---------------------------------------------------------------------------

class SaveLoad {
public:
  // True while a memory-card operation runs.
  static bool CardBusy();
  // The memory-card blocks a save file takes (the slot is not used).
  static s32 GetSaveBlockSize(int slot);
};
