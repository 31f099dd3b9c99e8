// The game database: the game-information store (the mode, each mode's match
// record, the eight fixed cups and the custom tournament, the profile and the
// bookkeeping after a cup match), the match set-up before a game, the save
// payload, the statistics tracker, and the save-and-load state the frame
// tasks ask about.
//
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "global/src/db/customtournament.h"
#include "global/src/db/difficulty.h"
#include "global/src/db/gamerecords.h"
#include "global/src/db/statstracker.h"
#include "global/src/db/useroptions.h"

enum eFEINPUT_PAD : s32;

// ---- constants -------------------------------------------------------------------

// The round numbers of a schedule not yet started and of one finished.
constexpr s32 GAMEINFO_ROUND_NOT_STARTED = -6;
constexpr s32 GAMEINFO_ROUND_FINISHED = -5;
// The knockout rounds, and the argument that stands for the current round.
constexpr s32 GAMEINFO_ROUND_QUARTER_FINAL = -4;
constexpr s32 GAMEINFO_ROUND_SEMI_FINAL = -3;
constexpr s32 GAMEINFO_ROUND_FINAL = -2;
constexpr s32 GAMEINFO_ROUND_SUPER_TEAM = -1;   // after the Gorath cup's final
constexpr s32 GAMEINFO_ROUND_CURRENT = -7;
// DetermineNextMatchups' flags.
constexpr int MATCHUP_STOP_AT_HUMAN = 0x1;
constexpr int MATCHUP_ADVANCE = 0x2;
constexpr int MATCHUP_STOP_AT_ROUND_END = 0x8;
constexpr int MATCHUP_SIMULATE = 0x10;
// The eight cups' histories in the profile, by cup mode - 1.
constexpr int GAMEINFO_NUM_CUPS = 8;
// Statistics records of the pads, standings kept from before a match,
// milestone trophies, and the trophy scenes that can be due.
constexpr int GAMEINFO_MAX_USERS = 4;
constexpr int GAMEINFO_MAX_CUP_TEAMS = 8;
constexpr int GAMEINFO_NUM_MILESTONES = 5;
constexpr int GAMEINFO_NUM_TROPHY_SCENES = 6;
// The saved profile's size: the release program's cup records are longer and
// its profile ends with the Gorath cup's final.
#if TZ_RELEASE
constexpr u32 GAMEINFO_PROFILE_SAVE_SIZE = 4412;
#else
constexpr u32 GAMEINFO_PROFILE_SAVE_SIZE = 4060;
#endif

// ---- enums -----------------------------------------------------------------------

enum eGameModes : s32 {
  GM_INVALID = -1,
  GM_FRIENDLY = 0,
  GM_MUSHROOM_CUP = 1,
  GM_FLOWER_CUP = 2,
  GM_STAR_CUP = 3,
  GM_GORATH_CUP = 4,
  GM_SUPER_MUSHROOM_CUP = 5,
  GM_SUPER_FLOWER_CUP = 6,
  GM_SUPER_STAR_CUP = 7,
  GM_SUPER_GORATH_CUP = 8,
  GM_TOURNAMENT = 9,
  GM_DEMO = 10,
  // The count; also the argument that stands for the super cups where a cup is asked about.
  GM_NUM_MODES = 11
};

// What the user's last game of a mode came to, and what a cup match must achieve.
enum eUserGameResult : s32 {
  RESULT_INVALID = -1,
  RESULT_USER_WINS = 0,
  RESULT_USER_LOSES = 1,
  RESULT_USER_OT_WINS = 2,
  RESULT_USER_OT_LOSES = 3,
  RESULT_CUP_WIN = 4,
  RESULT_USER_QUALIFIES_FLOWER = 5,
  RESULT_USER_QUALIFIES_STAR = 6,
  RESULT_USER_QUALIFIES_GORATH = 7,
  RESULT_USER_DOES_NOT_QUALIFY_FLOWER = 8,
  RESULT_USER_DOES_NOT_QUALIFY_STAR = 9,
  RESULT_USER_PLAYOFF_QUALIFIES = 10,
  RESULT_USER_DOES_NOT_PLAYOFF_QUALIFY = 11,
  RESULT_USER_QUALIFIES_SUPER = 12,
  RESULT_HOME_FORFEITS = 13,
  RESULT_AWAY_FORFEITS = 14,
  RESULT_CUP_START = 15,
  RESULT_USER_ELIMINATED_QUARTER = 16,
  RESULT_USER_ELIMINATED_SEMI = 17,
  NUM_RESULTS = 18
};

// A milestone trophy's level.
enum eMilestoneColour : s32 {
  INVALID_MILESTONE_COLOUR = -1,
  MILESTONE_BLACK = 0,
  MILESTONE_BRONZE = 1,
  MILESTONE_SILVER = 2,
  MILESTONE_GOLD = 3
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

// The milestone trophies, in the order of mTrophyColourState and of entries 1
// to 5 of mDisplayTrophy.
constexpr eTrophyType MILESTONES[GAMEINFO_NUM_MILESTONES] = {TROPHY_VETERAN_CUP, TROPHY_SNIPER_CUP, TROPHY_STRIKER_CUP,
                                                             TROPHY_TACTICIAN_CUP, TROPHY_PARAMEDIC_CUP};

// The unlock bit set (GameInfoManager::GetUnlockedState).
constexpr u32 UNLOCK_RUVVA_STADIUM = 0x1u;
constexpr u32 UNLOCK_POKKO_STADIUM = 0x2u;
constexpr u32 UNLOCK_FORBIDDEN_STADIUM = 0x4u;
constexpr u32 UNLOCK_SUPER_CUPS = 0x8u;
constexpr u32 UNLOCK_SUPER_TEAM = 0x10u;
constexpr u32 UNLOCK_LEGEND_SKILL = 0x20u;
constexpr u32 UNLOCK_SUPER_STADIUM = 0x40u;
constexpr u32 UNLOCK_ALL_STS_CHEAT = 0x80u;
constexpr u32 UNLOCK_TILT_CHEAT = 0x100u;
constexpr u32 UNLOCK_UNLIMITED_POWERUPS = 0x200u;
constexpr u32 UNLOCK_FLOWER_CUP = 0x400u;
constexpr u32 UNLOCK_STAR_CUP = 0x800u;
constexpr u32 UNLOCK_GORATH_CUP = 0x1000u;
constexpr u32 UNLOCK_GLASS_JAW_GOALIE = 0x2000u;

// The model a cup trophy is shown with; "invalid eTrophyType" for any other value.
const char* GetThrophyModelName(eTrophyType trophy);

// ---- the profile -----------------------------------------------------------------

// What the user has set and achieved; saved as the payload's first record
// (gameinfosave.cpp), field by field.
struct UserInfo {
  u32 mSaveID = 0;             // this profile's identity, drawn when the store is built
  AudioSettings mAudioOptions;
  VisualSettings mVisualOptions;
  GameplaySettings mGameplayOptions;
  PowerupSettings mPowerupOptions;
  CheatSettings mCheatOptions;
  // Trophy t (eTrophyType) is bit t mod 8 of byte t / 8.
  u8 mTrophies[2] = {0, 0};
  // Each cup's history, by cup mode - 1 (Mushroom 0 ... Super Gorath 7).
  Spoil mSpoils[GAMEINFO_NUM_CUPS];
  bool mIsFlowerCupUnlocked = false;
  bool mIsStarCupUnlocked = false;
  // The milestone counters, which stop at 9999.
  u16 mNumGamesPlayed = 0;
  u16 mNumGoalsScored = 0;
  u16 mNumSTSAttempts = 0;     // super shots attempted
  u16 mNumPerfectPasses = 0;
  u16 mNumHits = 0;
#if TZ_RELEASE
  // The Gorath cup's final, kept when the super-team game replaces it.
  BasicGameInfo mGorathCupFinalRound;
#endif
};

// ---- the game information --------------------------------------------------------

class GameInfoManager : public tzSingleton<GameInfoManager> {
public:
  // The ten cups unstarted (leagues at round -6), the friendly and
  // demonstration records, no mode; a "skipfe" start selects a friendly of
  // Vantor against Belmo in the Querra and Nibbet stadium with the connected
  // pads on the sides (unless "dont_set_sides_when_skipfe"); a fresh profile
  // identity and the option records' defaults.
  GameInfoManager();
  virtual ~GameInfoManager();
  GameInfoManager(const GameInfoManager&) = delete;
  GameInfoManager& operator=(const GameInfoManager&) = delete;

  // mode and cup

  // Selects the mode and its cup; a Gorath cup whose league is finished and
  // whose knockout is not resumes in its knockout.
  void SetMode(eGameModes mode);
  // The cup of a mode, changing nothing; null for a mode without one.
  BaseCup* GetCup(eGameModes mode);
  bool IsInFriendlyMode() const { return mCurrentMode == GM_FRIENDLY; }
  bool IsInDemoMode() const { return mCurrentMode == GM_DEMO; }
  bool IsInTournamentMode() const { return mCurrentMode == GM_TOURNAMENT; }
  bool IsInRegularCupMode() const { return mCurrentMode >= GM_MUSHROOM_CUP && mCurrentMode <= GM_GORATH_CUP; }
  bool IsInSuperCupMode() const { return mCurrentMode >= GM_SUPER_MUSHROOM_CUP && mCurrentMode <= GM_SUPER_GORATH_CUP; }
  bool IsInCupMode() const { return mCurrentMode >= GM_MUSHROOM_CUP && mCurrentMode <= GM_SUPER_GORATH_CUP; }
  bool IsInCupOrTournamentMode() const { return mCurrentMode >= GM_MUSHROOM_CUP && mCurrentMode <= GM_TOURNAMENT; }

  // the current mode's match record (a mode without one: TEAM_INVALID,
  // SK_INVALID, STAD_INVALID and no sides, and the setters change nothing)

  eTeamID GetTeam(short side) const;
  void SetTeam(short side, eTeamID team);
  eSidekickID GetSidekick(short side) const;
  void SetSidekick(short side, eSidekickID sidekick);
  eStadiumID GetStadium() const;
  void SetStadium(eStadiumID stadium);
  // The side a pad (0 to 3) plays for, -1 for none.
  s32 GetPlayingSide(unsigned short pad) const;
  void SetPlayingSide(unsigned short pad, s32 side);
  void ResetPlayingSides();
  // Pads that play for a side.
  unsigned short GetNumPlayers() const;

  // the user's choices in the current cup (none outside a cup)

  // Stores the team; unless it is TEAM_INVALID the cup's human-team mask
  // becomes exactly that team's bit.
  void SetUserSelectedCupTeam(eTeamID team);
  eTeamID GetUserSelectedCupTeam() const;
  void SetUserSelectedCupSidekick(eSidekickID sidekick);
  // Teams of the cup's standings (a Gorath cup's league's eight) whose
  // human-team bit is set.
  int GetNumHumanTeams() const;

  // results

  void SetResultsOfLastUserGame(eUserGameResult result);
  eUserGameResult GetResultsOfLastUserGame() const;

  // options

  // The match's copy from the set-up until the front end is entered again;
  // otherwise the profile's in the friendly and demonstration modes (and
  // while no mode or no cup is selected), the cup's own in a cup.
  const GameplaySettings& GetGameplayOptions() const;
  const AudioSettings& GetAudioOptions() const { return mUserInfo.mAudioOptions; }
  const PowerupSettings& GetPowerupOptions() const { return mUserInfo.mPowerupOptions; }
  const CheatSettings& GetCheatOptions() const { return mUserInfo.mCheatOptions; }
#if TZ_RELEASE
  // The match's cheat questions: the profile's settings, all off in the
  // demonstration.
  CheatSettings::CustomPowerups GetCustomPowerups() const;
  bool IsStunnedGoaliesOn() const;
  bool IsInfinitePowerupsOn() const;
  bool IsTiltingFieldOn() const;
  bool IsPerfectStrikesOn() const;
  // TRAINING in a lesson; otherwise the skill of the settings in force: the
  // match's own copy, the profile's in the friendly and the demonstration,
  // the cup's in a cup or the tournament.
  eSkillLevel GetSkillLevel() const;
#endif
  // Each time the front end is entered: the profile's settings apply again,
  // its audio record is sent, and the records in force are told they were
  // updated.
  void OnPostGameState();

  // the match set-up

  // Before a match is built: fixes the match's gameplay settings, takes
  // "team1", "team2", "sidekick1" and "sidekick2" from the configuration when
  // present, runs a cup's pre-match work, gives each side its AI difficulty
  // and takes the stadium from "stadium" when present (a world name in any
  // letter case; -1 when none matches).
  void OnPreGameState();
  // Each side's AI difficulty from the skill level in force (TRAINING in a
  // lesson) and whether a pad plays the side.
  void ApplyDifficultySettings();
  // The stadium of a scheduled match: the cup's final stadium for a final
  // (never in the tournament), otherwise a random unlocked stadium that is
  // neither the cup's final one nor the previous human match's.
  eStadiumID PickStadium(bool final, eStadiumID previous) const;

  // save data

  // The payload's size: the profile, the ten cups and the tournament.
  u32 GetMemoryCardDataSize() const;
  // Writes the payload at the address: the profile, the cups in member
  // order, then the tournament (which leaves the rest of its reserved size
  // alone).
  void GetMemoryCardData(void* data) const;
  // Whether a payload of that size is one this program writes; a payload it
  // refuses is reported.  The load runs it first: SetMemoryCardData trusts
  // what it is given.
  bool CheckMemoryCardData(const void* data, u32 size) const;
  // Reads a payload back into the profile, the cups and the tournament;
  // nothing else changes, but that the tournament's mode and record are set
  // again from its new cup.
  void SetMemoryCardData(const void* data);
  // True when the payload's first word is not this profile's identity.
  bool CheckSaveIDChanged(const void* data) const;

  // the schedule engine (cupschedule.cpp)

  // The round a schedule begins with: -3 or -4 for a knockout tournament of
  // four or eight teams, else 0.
  short GetFirstRoundNumber();
  // The current cup's round number (0 without a cup).
  short GetCurrentRoundNumber() const { return mCurrentCup != nullptr ? mCurrentCup->mRoundNumber : 0; }
  // The round after and before a round; -7 stands for the current one.
  short GetNextRoundNumber(short round);
  short GetPreviousRoundNumber(short round);
  unsigned short GetNumGamesPerRound(int round);
  int GetNumRounds();
  // The teams of the current cup's league: 8 in the Gorath cups.
  int GetNumPlayingTeams();
  // A round's game, by round number; no bounds are checked.
  BasicGameInfo* GetMatchupInfo(short round, unsigned short game);
  // Builds the current cup's league from a lineup of GetNumPlayingTeams() teams.
  void SetupRoundRobinSchedule(eTeamID* teams, eSidekickID* sidekicks);
  // Builds a knockout tournament's first round from a lineup taken in pairs.
  void SetupTournamentKnockout(eTeamID* teams, eSidekickID* sidekicks);
  // Builds knockout round -3, -2 or -1 from the round before; true when a
  // human team plays in it.
  bool SetupKnockoutRound(short round);
  // A Gorath cup's semi-finals from its league's standings; true when the
  // user's team is among the four.
  bool SetupGorathKnockout();
  void IncreaseRoundNumber();
  // One game on; with the flag, the next round once the round's games are done.
  void IncreaseGameNumber(bool nextRound);
  // Walks the schedule from the current game (flags: 1 stop at a human
  // match, 2 step past each match, 8 stop at the round's end, 0x10 simulate
  // each computer match passed); true when it stopped at a human match.
  bool DetermineNextMatchups(int flags);
  bool HasHumanGameBeenPlayed();

  // results, winners and spoils (cupresults.cpp)

  bool IsPossibleCupMatch() const { return mCupMatchRequirement != RESULT_INVALID; }
  // Mode k of 1 to 8 gives trophy k - 1; any other mode none.
  eTrophyType GetTrophyTypeByCurrentMode() const;
  // The round result of the user's match: won 0, lost 1, lost in overtime 2.
  void SetRoundResult(bool overtime, int winningSide);
  eTeamID FindWinningTeam();
  // The user's place in the cup (0 first, -2 knocked out); adds the user's
  // wins and losses to the spoil when one is given.
  s8 DetermineUserPlacement(Spoil* spoil);
  // Writes the finished cup into the profile's history of the mode.
  void TimeStampCupEnd();
  // Pushes the front end's next scene after a cup match.
  void DetermineNextCupScreen();
  // Before a cup match: the unlock snapshot and what the match must achieve.
  void OnPreCupGameState();
  // Back in the front end after a cup match.
  void OnPostCupGameState();
  // The standings before the match, for the hub to compare.
  void SetPreviousTeamStats();
  // Standings entry i of the current cup (of the league in the Gorath cups).
  TeamStats* pGetTeamStatsByIndex(unsigned short index);
  TeamStats GetTeamStatsByIndex(unsigned short index);

  // unlocks, trophies and milestones (unlocks.cpp)

  // True under "givealltrophies", else when the profile holds the trophy.
  bool HasTrophy(eTrophyType trophy) const;
  // The profile takes the trophy.
  void SetTrophy(eTrophyType trophy);
  // A milestone trophy's level by its counter; INVALID_MILESTONE_COLOUR for
  // any other trophy.
  eMilestoneColour GetMilestoneLevel(eTrophyType trophy) const;
  // Each opens with its development switch, with "givealltrophies", or with
  // the trophy that opens it.
  bool IsRuvvaUnlocked() const;
  bool IsPokkoUnlocked() const;
  bool IsForbiddenUnlocked() const;
  bool IsSuperStadiumUnlocked() const;
  bool IsSuperTeamUnlocked() const;
  bool IsLegendSkillUnlocked() const;
  bool IsSuperCupModeUnlocked() const;
  bool IsAllSTSCheatUnlocked() const;
  bool IsTiltCheatUnlocked() const;
  bool IsGlassJawGoalieUnlocked() const;
  bool IsUnlimtedPowerupsUnlocked() const;
  bool IsCustomShellsUnlocked() const;
  bool IsCustomEnhanceUnlocked() const;
  bool IsCustomExplosiveUnlocked() const;
  bool IsCustomFreezingUnlocked() const;
  bool IsCustomGiantUnlocked() const;
  // Whether a cup is open: the Flower, Star and Gorath cups, and the super
  // cups for GM_NUM_MODES; false for any other mode.
  bool IsUserQualified(eGameModes mode) const;
  // The unlock bit set (UNLOCK_* bits), each bit from its query; a cup match
  // takes it before and compares it after.
  u32 GetUnlockedState() const;
  // The five milestones' levels, in MILESTONES order.
  void GetMilestoneLevels(eMilestoneColour (&levels)[GAMEINFO_NUM_MILESTONES]) const;

  // ---- data (other subsystems read and write these directly) ----

  GameplaySettings mCurGameGameplayOptions;
  // Each mode's match record: the store's own for the friendly and the
  // demonstration, the next match of the cup's schedule in a cup mode.
  BasicGameInfo* mGameInfo[GM_NUM_MODES] = {};
  eUserGameResult mUserLastResults[GM_NUM_MODES];
  // What the next cup match must achieve to win the cup; -1 when it cannot.
  eUserGameResult mCupMatchRequirement = RESULT_INVALID;
  bool mDoingKnockout = false;       // the current cup is in its knockout stage
  bool mDidRoundJustEnd = false;     // a cup advanced to its next round since the hub last showed it
  eDifficultyID mCurrentDifficulty[2] = {DIFF_MEDIUM, DIFF_MEDIUM};
  Cup<4, 3> mMushroomCupSeries;
  Cup<6, 5> mFlowerCupSeries;
  Cup<8, 7> mStarCupSeries;
  Cup<8, 7> mGorathCupSeries;
  Knockout<4> mGorathCupKnockout;
  Cup<4, 6> mSuperMushroomCupSeries;
  Cup<6, 10> mSuperFlowerCupSeries;
  Cup<8, 14> mSuperStarCupSeries;
  Cup<8, 14> mSuperGorathCupSeries;
  Knockout<4> mSuperGorathCupKnockout;
  UserInfo mUserInfo;
  CustomTournament mCustomTournamentInfo;
  eGameModes mCurrentMode = GM_INVALID;
  bool mDemoEnabled = true;          // the title screen may start the demonstration
  bool mIsInScorza101Mode = false;   // a lesson is being played
  bool mGoToChooseCaptains = false;  // the finished match's players chose to change teams
  // The front-end pad of the main user, placed on the user's side of each cup match.
  eFEINPUT_PAD mMainUserPadNumber = static_cast<eFEINPUT_PAD>(0);
  BaseCup* mCurrentCup = nullptr;    // the current mode's cup; null in the friendly and demonstration
  BaseCup* mPreviousCup = nullptr;   // during a knockout stage, the league that fed it
  PlayerStats mUserStats[GAMEINFO_MAX_USERS];
  TeamStats mPreviousTeamStats[GAMEINFO_MAX_CUP_TEAMS];
  bool mUseCurGameSettings = false;  // mCurGameGameplayOptions holds the settings in force
  // Entry 0: the end-of-cup trophy scene is due; entry i: the milestone scene of milestone i - 1.
  bool mDisplayTrophy[GAMEINFO_NUM_TROPHY_SCENES] = {};
  eMilestoneColour mTrophyColourState[GAMEINFO_NUM_MILESTONES] = {};
  u32 mPreGameUnlockedState = 0;
  u32 mUnlockedTriggers = 0;
#if !TZ_RELEASE
  // The Gorath cup's final, kept when the super-team game replaces it (the
  // release program keeps it in the profile).
  BasicGameInfo mGorathFinalRoundGame;
#endif
  eStadiumID mLastHumanStadium = STAD_INVALID;
#if TZ_RELEASE
  // The audio record last applied.
  AudioSettings mCurGameAudioOptions;
#endif

private:
  BasicGameInfo* CurrentRecord() const;
  // The tournament's mode and match record pointed into its cup again, after
  // the cup was rebuilt.
  void RepointTournament();

  BasicGameInfo mFriendlyGameInfo;
  BasicGameInfo mDemoGameInfo;
};

