// The records every cup, the custom tournament, the statistics tracker and the
// profile share: one match (BasicGameInfo), a block of statistics counters
// (PlayerStats), a team's standing (TeamStats), a finished cup run and a
// cup's history (CupRecord, Spoil), and the cups themselves: BaseCup with a
// league of N teams over R rounds (Cup<N,R>) or a bracket of N teams
// (Knockout<N>).
//
// A cup's save form is big-endian and copied field by field (gamerecords.cpp),
// so neither the objects' padding nor their virtual-table pointers reach a
// save; its size is GetSaveDataSize(), 27 + 32 per match record + 64 per team
// + one byte per round result.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/db/useroptions.h"

enum eCharacterClass : s32;
class SaveChecker;

// ---- constants -------------------------------------------------------------------

// Pads that can play for a side.
constexpr int GAMEINFO_MAX_PADS = 4;
// Bytes of the common part of a cup's save form, of one match record and of
// one standings entry.
constexpr s32 CUP_COMMON_SAVE_SIZE = 27;
constexpr s32 GAME_INFO_SAVE_SIZE = 32;
constexpr s32 TEAM_STATS_SAVE_SIZE = 64;
// Round results a knockout keeps, whatever its size.
constexpr s32 KNOCKOUT_ROUND_RESULTS = 3;
// The final score of a side that forfeited.
constexpr s16 GAMEINFO_FORFEIT_SCORE = -5;
// Finished runs a cup's history keeps, newest first.
constexpr int SPOIL_MAX_RECORDS = 10;
// The most wins, losses and cup wins a history counts.
constexpr u16 SPOIL_MAX_COUNT = 999;
// The place of a user knocked out in a knockout stage.
constexpr s8 CUP_PLACE_KNOCKED_OUT = -2;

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

// ---- records ---------------------------------------------------------------------

// One match: the two sides' teams and sidekicks, the stadium, the side each
// pad plays (-1: none) and the final score (-5: that side forfeited).
struct BasicGameInfo {
  eTeamID mTeamIndex[2] = {TEAM_VANTOR, TEAM_BELMO};
  eSidekickID mSidekickIndex[2] = {SK_NIBBET, SK_DRUBBLE};
  eStadiumID mStadiumIndex = STAD_VANTOR_STADIUM;
  s16 mPadSides[GAMEINFO_MAX_PADS] = {-1, -1, -1, -1};
  s16 mFinalScore[2] = {0, 0};
};

// One block of counters of a character, a team or a controller.  The
// counters wrap at their width.
struct PlayerStats {
  enum eType : s32 {
    TYPE_INVALID = -1,
    TYPE_CHARACTER = 0,
    TYPE_TEAM = 1,
    TYPE_USER = 2,
  };
  // Whose block this is; mType tells which view holds.
  union RECORDTYPE {
    eCharacterClass mCharacterClass;
    eTeamID mTeamID;
    s32 mControllerID;
  };

  u16 mNumShotsOnGoal = 0;
  u16 mNumGoalsFor = 0;
  u16 mNumGoalsAgainst = 0;
  u16 mNumAssists = 0;
  u16 mNumFouls = 0;
  u16 mNumGamesPlayed = 0;
  u16 mNumPowerupsUsed = 0;
  u16 mNumPowerupsHit = 0;
  u16 mNumShootToScoreGoals = 0;   // goals from super shots
  u16 mNumPassesMade = 0;
  u16 mNumPassesReceived = 0;
  u16 mNumPassesIntercepted = 0;
  u16 mNumHitsMade = 0;
  u16 mNumSteals = 0;
  u16 mNumGoalsOneTimers = 0;
  u16 mNumSTSAttempts = 0;         // super shots attempted
  u16 mNumPerfectPasses = 0;
  u32 mBallPossessionTime = 0;     // hundredths of a second
  u32 mNumButtonPresses = 0;
  RECORDTYPE mRecordType = {};
  eType mType = TYPE_INVALID;
};

// One team's standing, with its totals.
struct TeamStats {
  eTeamID mTeamIndex = TEAM_VANTOR;
  u16 mNumWins = 0;      // regulation and overtime wins
  u16 mNumLosses = 0;    // regulation losses
  u16 mNumOTLosses = 0;
  u16 mNumPoints = 0;
  PlayerStats mPlayerTotalStats = TeamTotals(TEAM_VANTOR);

  // A zeroed totals block of kind TYPE_TEAM for the team.
  static PlayerStats TeamTotals(eTeamID team) {
    PlayerStats totals;
    totals.mRecordType.mTeamID = team;
    totals.mType = PlayerStats::TYPE_TEAM;
    return totals;
  }
};

// The console OS's calendar time, as the end of a cup run is dated.
struct CupDate {
  s32 sec = 0;
  s32 min = 0;
  s32 hour = 0;
  s32 mday = 0;
  s32 mon = 0;
  s32 year = 0;
  s32 wday = 0;
  s32 yday = 0;
  s32 msec = 0;
  s32 usec = 0;
};

// One finished run of a cup.
struct CupRecord {
  CupDate mDate;
  s8 mPlace = 0;                  // the user's placement, 0 first; -2 knocked out
  eTeamID mTeam = TEAM_INVALID;   // the user's team in that run
#if TZ_RELEASE
  eSkillLevel mDifficulty = TRAINING;   // the skill level of the run
#endif
};

// The history of one cup.
struct Spoil {
  CupRecord mCupHistory[SPOIL_MAX_RECORDS];
  u8 mNumRecords = 0;            // records in use, 0 to 10
  u16 mNumWins = 0;              // the user team's wins over all runs, at most 999
  u16 mNumLosses = 0;            // its losses, overtime losses included
  u16 mNumCupWins = 0;
  eTeamID mCurrentChamp = TEAM_INVALID;   // winner of the last finished run
  bool mIsCPUChamp = false;      // that winner was not the user's team
};

// ---- cups ------------------------------------------------------------------------

// What tells one cup form from another: its teams, rounds, match records and
// round-result bytes, and whether it is a knockout.
struct CupShape {
  s32 teams;
  s32 rounds;
  s32 records;
  s32 roundResults;
  bool knockout;

  s32 SaveDataSize() const {
    return CUP_COMMON_SAVE_SIZE + GAME_INFO_SAVE_SIZE * records + TEAM_STATS_SAVE_SIZE * teams + roundResults;
  }
};

// The common part of every cup: the user's choice, the place in the schedule
// and the cup's gameplay settings.  Cups are released through this base.
class BaseCup {
public:
  virtual ~BaseCup() = default;

  // The match record of a round's game; no bounds are checked.
  virtual BasicGameInfo* GetGameInfo(int round, int game) = 0;
  // The standings entry at a position, 0 to N-1.
  virtual TeamStats* GetTeamStats(int index) = 0;
  virtual int GetNumTeams() = 0;
  virtual int GetNumRounds() = 0;
  // The address of a round's result byte.
  virtual s8* GetRoundResults(int round) = 0;
  // Writes the save form at out and returns the address just past it; the
  // base writes the common part alone.
  virtual u8* SerializeData(u8* out) const;
  // Reads the save form from in and returns the address just past it.
  virtual const u8* DeserializeData(const u8* in);
  virtual int GetSaveDataSize() const { return CUP_COMMON_SAVE_SIZE; }
  // Whether the save form the checker stands on is one this program writes
  // for a cup of this form; reads it, changes nothing.
  virtual void CheckSaveData(SaveChecker& checker) const;

  eTeamID mUserSelectedTeam = TEAM_INVALID;
  eSidekickID mUserSelectedSidekick = SK_INVALID;
  s16 mRoundNumber = 0;     // 0 to R-1 in a league; the negative stage numbers otherwise
  s16 mGameNumber = 0;      // the current game within the round
  u16 mHumanTeams = 0;      // bit t: humans play team t in this cup
  bool mCupStarted = false;
  GameplaySettings mCupSettings;

protected:
  // The common part's save form through a writer, reader or checker.
  template <class Archive>
  void TransferCommon(Archive& archive);
};

// A league of N teams over R rounds: N/2 games a round (one team rests in
// each round of an odd league), stored round after round.
template <int N, int R>
class Cup : public BaseCup {
public:
  static constexpr CupShape kShape = {N, R, R * (N / 2), R, false};

  Cup();
  BasicGameInfo* GetGameInfo(int round, int game) override { return &mGameInfo[round * (N / 2) + game]; }
  TeamStats* GetTeamStats(int index) override { return &mTeamStats[index]; }
  int GetNumTeams() override { return N; }
  int GetNumRounds() override { return R; }
  s8* GetRoundResults(int round) override { return &mRoundResults[round]; }
  u8* SerializeData(u8* out) const override;
  const u8* DeserializeData(const u8* in) override;
  int GetSaveDataSize() const override { return kShape.SaveDataSize(); }
  void CheckSaveData(SaveChecker& checker) const override;

  BasicGameInfo mGameInfo[kShape.records];
  TeamStats mTeamStats[N];
  s8 mRoundResults[R];

private:
  template <class Archive>
  void Transfer(Archive& archive);
};

// A bracket of N teams: N/2 games in the first round, half as many in each
// following one; three round results whatever its size.
template <int N>
class Knockout : public BaseCup {
public:
  static constexpr s32 kRounds = N == 8 ? 3 : 2;
  static constexpr CupShape kShape = {N, kRounds, N - 1, KNOCKOUT_ROUND_RESULTS, true};

  Knockout();
  // Round r starts after the games of the rounds before it.
  BasicGameInfo* GetGameInfo(int round, int game) override { return &mGameInfo[RoundStart(round) + game]; }
  TeamStats* GetTeamStats(int index) override { return &mTeamStats[index]; }
  int GetNumTeams() override { return N; }
  int GetNumRounds() override { return kRounds; }
  s8* GetRoundResults(int round) override { return &mRoundResults[round]; }
  u8* SerializeData(u8* out) const override;
  const u8* DeserializeData(const u8* in) override;
  int GetSaveDataSize() const override { return kShape.SaveDataSize(); }
  void CheckSaveData(SaveChecker& checker) const override;

  // The first record of a round: N/2 + N/4 + ... over the rounds before it.
  static int RoundStart(int round) {
    int start = 0;
    for (int i = 1; i <= round; ++i) start += N / (2 * i);
    return start;
  }

  BasicGameInfo mGameInfo[kShape.records];
  TeamStats mTeamStats[N];
  s8 mRoundResults[KNOCKOUT_ROUND_RESULTS];

private:
  template <class Archive>
  void Transfer(Archive& archive);
};

// The fourteen forms, all built once in gamerecords.cpp.
extern template class Cup<4, 3>;
extern template class Cup<6, 5>;
extern template class Cup<8, 7>;
extern template class Cup<4, 6>;
extern template class Cup<6, 10>;
extern template class Cup<8, 14>;
extern template class Cup<3, 3>;
extern template class Cup<5, 5>;
extern template class Cup<7, 7>;
extern template class Cup<3, 6>;
extern template class Cup<5, 10>;
extern template class Cup<7, 14>;
extern template class Knockout<4>;
extern template class Knockout<8>;
