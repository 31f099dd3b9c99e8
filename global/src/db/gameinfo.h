// The game database: the game-information store (modes, sides, options), the
// statistics tracker, and the save-and-load state the frame tasks ask about.
//
// Interim: a friendly match with default options; no statistic is kept and no
// card is used.  The queries answer as an unconfigured game would.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"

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

// The nine captain teams.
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
  TEAM_NUM = 9,
};

enum eStats : s32 {
  STATS_BUTTON_PRESSES = 0,
};

// ---- structs ---------------------------------------------------------------------

struct GameplaySettings {
  u8 RumbleEnabled = 1;
};

struct VisualSettings {
  u8 mIsAutoZoomCamera = 1;      // the gameplay camera zooms to keep the humans' players in view
  f32 mCameraZoomLevel = 0.5f;   // 0 far to 1 near, when the zoom is not automatic
  u8 mIsWidescreen = 0;
};

struct UserInfo {
  VisualSettings mVisualOptions;
};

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

  // sides of the pads (-1: not playing)
  s32 GetPlayingSide(unsigned short pad) const;
  void SetPlayingSide(unsigned short pad, s32 side);
  void ResetPlayingSides();

  // the match's course
  void OnPreGameState() {}
  void OnPostGameState() {}
  void OnPostCupGameState() {}
  void IncreaseGameNumber(bool flag) {}
  // True when the next round's matchups could be chosen.
  bool DetermineNextMatchups(u32 flags) { return true; }
  void IncreaseRoundNumber() {}
  s32 GetCurrentRoundNumber() const { return mRoundNumber; }
  // The record the statistics of the current mode go to.
  void* GetCurrentGameRecord() { return nullptr; }

  const GameplaySettings& GetGameplayOptions() const { return mGameplayOptions; }

  eGameModes mCurrentMode = GM_FRIENDLY;
  bool mGoToChooseCaptains = false;
  bool mIsInScorza101Mode = false;
  UserInfo mUserInfo;
  GameplaySettings mGameplayOptions;
  s32 mRoundNumber = 0;
  s32 mPlayingSide[GAMEINFO_MAX_PADS];
};

// ---- statistics --------------------------------------------------------------------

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
};

// ---- saving ---------------------------------------------------------------------------

class SaveLoad {
public:
  // True while a memory-card operation runs.
  static bool CardBusy();
};
