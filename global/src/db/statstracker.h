// The statistics tracker: what happens in a match, counted for each side, each
// of the ten players and each of the four controllers, and over a series of
// rematches between the same sides; the profile's milestone counters raised
// from it in cup matches; and the two sorts that rank standings and
// statistics records without moving them.
//
// The tracker hears the match's game events while a match exists; the match
// code and the front end also report a few statistics to it directly
// (possession time, button presses, hits, power-ups used).
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "global/src/db/gamerecords.h"

enum eUserGameResult : s32;

class Event;
class EventHandler;
class Simulator;

// ---- constants -------------------------------------------------------------------

// Controllers with statistics records.
constexpr int STATS_NUM_CONTROLLERS = 4;
// Player slots of a side (0 the captain).
constexpr int STATS_NUM_SLOTS = 5;
// The most records each sort takes.
constexpr int STATS_MAX_SORTED_TEAMS = 8;
constexpr int STATS_MAX_SORTED_RECORDS = 64;
// Where the profile's milestone counters stop.
constexpr u16 STATS_MILESTONE_LIMIT = 9999;

// ---- enums -----------------------------------------------------------------------

// The statistics the match, the front end and the tracker exchange.
enum ePlayerStats : s32 {
  STATS_INVALID = -1,
  STATS_SHOTS_ON_GOAL = 0,
  STATS_GOALS_FOR = 1,
  STATS_GOALS_AGAINST = 2,
  STATS_GOALS_FOR_STS = 3,        // goals from super shots
  STATS_ASSISTS = 4,
  STATS_FOULS = 5,
  STATS_WIN = 6,                  // a team's win in regulation time
  STATS_OT_WIN = 7,               // ... and in overtime
  STATS_LOSS = 8,
  STATS_OT_LOSS = 9,
  STATS_POWERUPS_USED = 10,
  STATS_POWERUPS_HIT = 11,
  STATS_PASSES_MADE = 12,
  STATS_PASSES_RECEIVED = 13,
  STATS_PASSES_INTERCEPTED = 14,
  STATS_POSSESION_TIME = 15,      // hundredths of a second
  STATS_GAMES_PLAYED = 16,
  STATS_STEALS = 17,
  STATS_BUTTON_PRESSES = 18,
  STATS_HITS_MADE = 19,
  STATS_GOALS_FOR_ONE_TIMERS = 20,
  STATS_STS_ATTEMPTS = 21,        // super shots attempted
  STATS_PERFECT_PASSES = 22,
  NUM_STATS = 23
};

enum eSortOrder : s32 {
  SORT_ASCENDING = 0,
  SORT_DESCENDING = 1
};

// ---- the tracker -------------------------------------------------------------------

class StatsTracker : public tzSingleton<StatsTracker> {
public:
  // Unbound, without a handler; the four team records of the default team.
  StatsTracker();
  ~StatsTracker();
  StatsTracker(const StatsTracker&) = delete;
  StatsTracker& operator=(const StatsTracker&) = delete;

  // binding

  // Binds the match record (not owned) and starts a new series: no cup
  // winner, no overtime, the first match, no wins.  With reset every record
  // is emptied: each side's team records are of its captain team, its slot 0
  // of the captain's class and slots 1 to 4 of its sidekicks' class, the
  // controller records of controllers 0 to 3.
  void SetBasicGameInfoPointer(BasicGameInfo* gameinfo, bool reset);
  // A rematch: the match's team and controller records start again, one
  // match more; player records, series records and mNumGamesWon stay.
  void ResetCurrentStats();

  // the game events (group mask 1, while a match exists)

  void CreateEventHandler();
  void DestroyEventHandler();
  static void eventHandler(Event* event, void* param);

  // recording

  // TrackStat on the single instance.
  static void Track(ePlayerStats stat, int homeaway, int playerindex, int param0, int param1, int param2);
  // Records one statistic of a side (0 or 1) and player slot; the params
  // carry what the statistic needs (the assister, goal type and goals of a
  // goal; a controller; an amount).
  void TrackStat(ePlayerStats stat, int homeaway, int playerindex, int param0, int param1, int param2);
  // Adds to the player, the side's match and series records and, in a cup
  // for the user's team, the profile's milestones.
  void AddStat(ePlayerStats stat, int homeaway, int playerindex, int amount);
  // Adds to a controller's match and series records; a pad outside 0 to 3
  // adds nothing.
  void AddUserStatByPad(ePlayerStats stat, int padid, int amount);
  // Raises the profile's milestone counter of the statistic (games played,
  // goals, super shots attempted, perfect passes, hits) and awards its
  // trophy when the counter reaches gold.
  static void AddMilestoneUserStat(ePlayerStats stat, int amount);

  // sorting

  // Writes the first `wanted` positions of the standings of `count` records
  // (at most 8), the best team first.  Human teams are those of the current
  // cup's human-team mask; without a current cup there are none.
  void GetSortedTeamStats(const TeamStats* stats, int count, int* out, int wanted);
  // Between two human teams level on points: true when B ranks above A.
  bool MoveTeamBUp(TeamStats a, TeamStats b);
  // Writes the first `wanted` positions of `count` records (at most 64)
  // ordered by the statistic's counter, largest first for SORT_DESCENDING.
  static void GetSortedStats(const PlayerStats* stats, int count, int* out, int wanted, ePlayerStats stat,
                             eSortOrder order);

  // simulated results (simulator.cpp)

  // Draws a result for the bound match record and records it.
  void SimulateGame();
  // Draws and compiles every match of the current round the user's team
  // does not play.
  void SimulateRemainingGames();

  // results (matchresults.cpp)

#if TZ_RELEASE
  // Records the match's winner from the present score, once a match; a side
  // of 0 or 1 forfeits the match.
  void TrackWinner(int forfeitingSide = -1);
#else
  // Records the match's winner from the present score.
  void TrackWinner();
#endif
  // Whether the match's result wins the cup for the user.
  void AwardCup(eUserGameResult result);
  // Adds the bound match to the current cup's standings.
  void CompileEndOfGameStats();
  // Development statistics output under "save_stats".
  void WriteCurrentlyPlaying() const;
  void WriteStats(float gameTime, float duration, const char* fileName);

  // ---- data (other subsystems read and write these directly) ----

  BasicGameInfo* mBasicGameInfo = nullptr;
  EventHandler* mEventHandler = nullptr;
  // This match's and the series' team records, side 0 and side 1.
  TeamStats mCurrentTeamStats[2];
  TeamStats mCumulativeTeamStats[2];
  // This match, by side and player slot.
  PlayerStats mCurrentPlayerStats[2][STATS_NUM_SLOTS];
  // This match and the series, by controller.
  PlayerStats mCurrentUserStats[STATS_NUM_CONTROLLERS];
  PlayerStats mCumulativeUserStats[STATS_NUM_CONTROLLERS];
  // Matches of the series so far, 1 for the first.
  u16 mNumConsecutiveGamesPlayed = 1;
  // Matches of the series won by each side outside cups and tournaments.
  s32 mNumGamesWon[2] = {0, 0};
  // The simulation table (owned).
  Simulator* m_pSimulator = nullptr;
  // The last match won the cup for the user.
  bool mIsUserCupWinner = false;
  // The match is in or went into overtime.
  bool mIsOvertime = false;
#if TZ_RELEASE
  // The match's result is recorded.
  bool mHasGameEnded = false;
#endif

private:
  // A win of either kind (STATS_WIN, STATS_OT_WIN) for a side with the final
  // scores, the other side's loss and the cup's consequences.
  void TrackWin(ePlayerStats stat, int side, int score0, int score1);
  // The number of the pad controlling the player of a side's slot; -1 for none.
  static int ControllerOf(int side, int slot);
  void AddToController(int side, int slot, ePlayerStats stat, int amount);
};
