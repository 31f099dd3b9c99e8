// The statistics tracker: binding a match record, the game events, recording
// a statistic into the player, team and controller records, the profile's
// milestones, and the standings and statistics sorts.
#include "global/src/db/statstracker.h"

#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/simulator.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"

namespace {

// The upper bound keeps a statistic inside kStatRows, which is indexed by the enum value itself;
// AddStat and AddUserStatByPad test it before they read the table.
bool ValidStat(s32 stat) { return stat >= 0 && stat < NUM_STATS; }
bool ValidSide(int side) { return side == 0 || side == 1; }
// An index of -1, used for "no player", fails here, so the callers drop the player or controller
// part of a record without a special case.
bool ValidSlot(int slot) { return slot >= 0 && slot < STATS_NUM_SLOTS; }

// What a statistic counts in: a player's record, a team's totals, a
// controller's record.
struct StatRow {
  // Read by AddStat.
  bool player;
  // Read by AddToTeam, for the statistics that are not wins or losses.
  bool team;
  // Read by AddUserStatByPad, which drops the amount when this is false.
  bool controller;
};
// Rows are found by position, so they must stand in the order of ePlayerStats; a statistic
// inserted into the enum needs its row at the same place, or the later ones read their neighbour's
// flags.
constexpr StatRow kStatRows[NUM_STATS] = {
    {true, true, true},     // STATS_SHOTS_ON_GOAL
    {true, true, true},     // STATS_GOALS_FOR
    {true, true, true},     // STATS_GOALS_AGAINST
    {true, true, true},     // STATS_GOALS_FOR_STS
    {true, true, true},     // STATS_ASSISTS
    {true, true, true},     // STATS_FOULS
    {false, false, false},  // STATS_WIN (the standing's own counters)
    {false, false, false},  // STATS_OT_WIN
    {false, false, false},  // STATS_LOSS
    {false, false, false},  // STATS_OT_LOSS
    {true, true, true},     // STATS_POWERUPS_USED
    {true, true, true},     // STATS_POWERUPS_HIT
    {true, true, true},     // STATS_PASSES_MADE
    {true, true, true},     // STATS_PASSES_RECEIVED
    {true, true, true},     // STATS_PASSES_INTERCEPTED
    {true, true, true},     // STATS_POSSESION_TIME
    {false, false, false},  // STATS_GAMES_PLAYED (the end-of-match compilation's)
    {true, true, true},     // STATS_STEALS
    {false, true, true},    // STATS_BUTTON_PRESSES
    {true, true, true},     // STATS_HITS_MADE
    {true, true, true},     // STATS_GOALS_FOR_ONE_TIMERS
    {true, true, true},     // STATS_STS_ATTEMPTS
    {true, true, true},     // STATS_PERFECT_PASSES
};

// Adds to the counter of a statistic; the counters wrap at their width.
void AddTo(PlayerStats& stats, ePlayerStats stat, int amount) {
  // Unsigned arithmetic makes the wrap well defined: a 16-bit counter at 65535 plus 1 becomes 0,
  // and an amount of -1 takes 5 down to 4.
  const u32 a = static_cast<u32>(amount);
  switch (stat) {
    case STATS_SHOTS_ON_GOAL: stats.mNumShotsOnGoal = static_cast<u16>(stats.mNumShotsOnGoal + a); break;
    case STATS_GOALS_FOR: stats.mNumGoalsFor = static_cast<u16>(stats.mNumGoalsFor + a); break;
    case STATS_GOALS_AGAINST: stats.mNumGoalsAgainst = static_cast<u16>(stats.mNumGoalsAgainst + a); break;
    case STATS_GOALS_FOR_STS: stats.mNumShootToScoreGoals = static_cast<u16>(stats.mNumShootToScoreGoals + a); break;
    case STATS_ASSISTS: stats.mNumAssists = static_cast<u16>(stats.mNumAssists + a); break;
    case STATS_FOULS: stats.mNumFouls = static_cast<u16>(stats.mNumFouls + a); break;
    case STATS_POWERUPS_USED: stats.mNumPowerupsUsed = static_cast<u16>(stats.mNumPowerupsUsed + a); break;
    case STATS_POWERUPS_HIT: stats.mNumPowerupsHit = static_cast<u16>(stats.mNumPowerupsHit + a); break;
    case STATS_PASSES_MADE: stats.mNumPassesMade = static_cast<u16>(stats.mNumPassesMade + a); break;
    case STATS_PASSES_RECEIVED: stats.mNumPassesReceived = static_cast<u16>(stats.mNumPassesReceived + a); break;
    case STATS_PASSES_INTERCEPTED:
      stats.mNumPassesIntercepted = static_cast<u16>(stats.mNumPassesIntercepted + a);
      break;
    // Possession time and button presses are added without the cut to 16 bits that the other
    // counters get.
    case STATS_POSSESION_TIME: stats.mBallPossessionTime += a; break;
    case STATS_STEALS: stats.mNumSteals = static_cast<u16>(stats.mNumSteals + a); break;
    case STATS_BUTTON_PRESSES: stats.mNumButtonPresses += a; break;
    case STATS_HITS_MADE: stats.mNumHitsMade = static_cast<u16>(stats.mNumHitsMade + a); break;
    case STATS_GOALS_FOR_ONE_TIMERS: stats.mNumGoalsOneTimers = static_cast<u16>(stats.mNumGoalsOneTimers + a); break;
    case STATS_STS_ATTEMPTS: stats.mNumSTSAttempts = static_cast<u16>(stats.mNumSTSAttempts + a); break;
    case STATS_PERFECT_PASSES: stats.mNumPerfectPasses = static_cast<u16>(stats.mNumPerfectPasses + a); break;
    // Wins, losses and games played have no counter here and fall through unchanged.
    default: break;
  }
}

// A team record: its totals for the per-team statistics, its standing for
// wins and losses.  The series record takes an overtime loss's point alone.
void AddToTeam(TeamStats& team, ePlayerStats stat, int amount, bool series) {
  // The win and loss cases ignore the amount: one call is one match.
  switch (stat) {
    case STATS_WIN:
    case STATS_OT_WIN:
      ++team.mNumWins;
      // A win is worth three points, in regulation or overtime; an overtime loss is worth one and
      // a plain loss none.
      team.mNumPoints = static_cast<u16>(team.mNumPoints + 3);
      break;
    case STATS_LOSS: ++team.mNumLosses; break;
    case STATS_OT_LOSS:
      if (!series) ++team.mNumOTLosses;
      ++team.mNumPoints;
      break;
    default:
      // The table is indexed without a range test, so the statistic must already be valid; AddStat
      // checks it before calling.
      if (kStatRows[stat].team) AddTo(team.mPlayerTotalStats, stat, amount);
      break;
  }
}

// The counter a statistics record is sorted by; false for a statistic that
// sorts nothing (the order stays as given).
bool SortValue(const PlayerStats& s, ePlayerStats stat, u32& value) {
  // The counters are widened to u32 so that one comparison serves all of them; on a false return
  // the value is left as the caller set it.
  switch (stat) {
    case STATS_SHOTS_ON_GOAL: value = s.mNumShotsOnGoal; return true;
    case STATS_GOALS_FOR: value = s.mNumGoalsFor; return true;
    case STATS_GOALS_AGAINST: value = s.mNumGoalsAgainst; return true;
    case STATS_GOALS_FOR_STS: value = s.mNumShootToScoreGoals; return true;
    case STATS_ASSISTS: value = s.mNumAssists; return true;
    case STATS_FOULS: value = s.mNumFouls; return true;
    case STATS_POWERUPS_USED: value = s.mNumPowerupsUsed; return true;
    case STATS_POWERUPS_HIT: value = s.mNumPowerupsHit; return true;
    case STATS_PASSES_MADE: value = s.mNumPassesMade; return true;
    case STATS_PASSES_RECEIVED: value = s.mNumPassesReceived; return true;
    case STATS_PASSES_INTERCEPTED: value = s.mNumPassesIntercepted; return true;
    case STATS_POSSESION_TIME: value = s.mBallPossessionTime; return true;
    case STATS_GAMES_PLAYED: value = s.mNumGamesPlayed; return true;
    case STATS_STEALS: value = s.mNumSteals; return true;
    case STATS_BUTTON_PRESSES: value = s.mNumButtonPresses; return true;
    case STATS_HITS_MADE: value = s.mNumHitsMade; return true;
    // Wins and losses, one-timers, super shots attempted and perfect passes:
    // no caller ranks by them.
    default: return false;
  }
}

// Passes over adjacent pairs from the front until one changes nothing; B
// moves before A when before(A, B).  Equal records keep the caller's order.
template <class Before>
void BubbleSort(int* order, int count, Before before) {
  // Only indices are sorted, starting from 0, 1, 2 and so on; the records stay in place. Values 3,
  // 5, 4 in descending order go from 0,1,2 to 1,0,2 and then 1,2,0 in the first pass, and the
  // second pass changes nothing.
  for (int i = 0; i < count; ++i) order[i] = i;
  bool changed = true;
  // The loop ends only if the comparison is strict: a before() that held for both (A, B) and (B,
  // A) would swap the pair back and forth forever.
  while (changed) {
    changed = false;
    // Written as n + 1 < count so that zero or one record makes no comparison at all.
    for (int n = 0; n + 1 < count; ++n) {
      if (before(order[n], order[n + 1])) {
        const int a = order[n];
        order[n] = order[n + 1];
        order[n + 1] = a;
        changed = true;
      }
    }
  }
}

// The milestone a statistic raises: its profile counter, its gold value and
// its trophy.
struct Milestone {
  ePlayerStats stat;
  // A pointer to member, so one loop in AddMilestoneUserStat can raise whichever profile counter
  // the row names.
  u16 UserInfo::*counter;
  // The trophy is due once the counter is at or above this value.
  u16 gold;
  eTrophyType trophy;
};
// The two programs differ in the gold values for goals, perfect passes and hits. A statistic may
// have one row only, because AddMilestoneUserStat stops at the first match.
const Milestone kMilestones[] = {
#if TZ_RELEASE
    {STATS_GAMES_PLAYED, &UserInfo::mNumGamesPlayed, 100, TROPHY_VETERAN_CUP},
    {STATS_GOALS_FOR, &UserInfo::mNumGoalsScored, 300, TROPHY_SNIPER_CUP},
    {STATS_STS_ATTEMPTS, &UserInfo::mNumSTSAttempts, 100, TROPHY_STRIKER_CUP},
    {STATS_PERFECT_PASSES, &UserInfo::mNumPerfectPasses, 600, TROPHY_TACTICIAN_CUP},
    {STATS_HITS_MADE, &UserInfo::mNumHits, 2000, TROPHY_PARAMEDIC_CUP},
#else
    {STATS_GAMES_PLAYED, &UserInfo::mNumGamesPlayed, 100, TROPHY_VETERAN_CUP},
    {STATS_GOALS_FOR, &UserInfo::mNumGoalsScored, 200, TROPHY_SNIPER_CUP},
    {STATS_STS_ATTEMPTS, &UserInfo::mNumSTSAttempts, 100, TROPHY_STRIKER_CUP},
    {STATS_PERFECT_PASSES, &UserInfo::mNumPerfectPasses, 100, TROPHY_TACTICIAN_CUP},
    {STATS_HITS_MADE, &UserInfo::mNumHits, 500, TROPHY_PARAMEDIC_CUP},
#endif
};

}  // namespace

// ---- construction and binding ---------------------------------------------------------

StatsTracker::StatsTracker() : m_pSimulator(new Simulator()) {}

// The tracker owns the table its constructor allocated.
StatsTracker::~StatsTracker() { delete m_pSimulator; }

// Binds the match record that follows. The pointer is kept, so the record must outlive its use
// here. Without reset only the flags and the series tallies start again; with it the team, player
// and controller records do too, as SimulateRemainingGames needs before each match it plays out.
void StatsTracker::SetBasicGameInfoPointer(BasicGameInfo* gameinfo, bool reset) {
  mBasicGameInfo = gameinfo;
  mIsUserCupWinner = false;
  mIsOvertime = false;
#if TZ_RELEASE
  mHasGameEnded = false;
#endif
  // The match being bound is already the first of the series; ResetCurrentStats adds one for each
  // further match.
  mNumConsecutiveGamesPlayed = 1;
  mNumGamesWon[0] = mNumGamesWon[1] = 0;
  if (!reset) return;
  // Without a record the sides are of a default one.
  const BasicGameInfo record = gameinfo != nullptr ? *gameinfo : BasicGameInfo();
  // The current and the cumulative team record start out equal; from here AddStat adds to both,
  // and ResetCurrentStats renews only the current one.
  for (int side = 0; side < 2; ++side) {
    TeamStats team;
    team.mTeamIndex = record.mTeamIndex[side];
    team.mPlayerTotalStats = TeamStats::TeamTotals(record.mTeamIndex[side]);
    mCurrentTeamStats[side] = team;
    mCumulativeTeamStats[side] = team;
    for (int slot = 0; slot < STATS_NUM_SLOTS; ++slot) {
      PlayerStats player;
      player.mType = PlayerStats::TYPE_CHARACTER;
      // Slot 0 takes its character class from the team itself, the other slots from the side's
      // sidekick.
      player.mRecordType.mCharacterClass = slot == 0 ? ConvertToCharacterClass(record.mTeamIndex[side])
                                                     : ConvertToCharacterClass(record.mSidekickIndex[side]);
      mCurrentPlayerStats[side][slot] = player;
    }
  }
  // Controller records are made for all pads, used or not, so AddUserStatByPad can index them by
  // pad number directly.
  for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) {
    PlayerStats user;
    user.mType = PlayerStats::TYPE_USER;
    user.mRecordType.mControllerID = pad;
    mCurrentUserStats[pad] = user;
    mCumulativeUserStats[pad] = user;
  }
}

// Starts the next match of a series: the current team and controller records are cleared while the
// cumulative ones and the games won stay. The teams come from the cumulative records, so a
// SetBasicGameInfoPointer with reset must have come first.
void StatsTracker::ResetCurrentStats() {
  mIsOvertime = false;
#if TZ_RELEASE
  mHasGameEnded = false;
#endif
  for (int side = 0; side < 2; ++side) {
    TeamStats team;
    team.mTeamIndex = mCumulativeTeamStats[side].mTeamIndex;
    team.mPlayerTotalStats = TeamStats::TeamTotals(team.mTeamIndex);
    mCurrentTeamStats[side] = team;
  }
  // Binding sets this to 1, so the first call here makes it 2.
  ++mNumConsecutiveGamesPlayed;
  for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) {
    PlayerStats user;
    user.mType = PlayerStats::TYPE_USER;
    user.mRecordType.mControllerID = pad;
    mCurrentUserStats[pad] = user;
  }
}

// ---- the game events ------------------------------------------------------------------

void StatsTracker::CreateEventHandler() {
  // Without an event manager an earlier registration is left as it is.
  if (g_pEventManager == nullptr) return;
  // One registration at a time.
  DestroyEventHandler();
  // No user data is passed: the events reach the tracker through Track, which looks up the single
  // instance.
  mEventHandler = g_pEventManager->AddEventHandler(&StatsTracker::eventHandler, nullptr, GE_HANDLER_MATCH_LOGIC);
}

void StatsTracker::DestroyEventHandler() {
  // Makes a repeated call harmless, and lets CreateEventHandler call this before the first
  // registration.
  if (mEventHandler == nullptr) return;
  if (g_pEventManager != nullptr) g_pEventManager->RemoveEventHandler(mEventHandler);
  // Forgotten even when the event manager is already gone, so the stale handle is not used later.
  mEventHandler = nullptr;
}

// Turns match events into Track calls. An event without its data, or whose player is missing or
// has no team, records nothing; a goal is the exception, since its side comes from the event and
// it counts even without a scorer.
void StatsTracker::eventHandler(Event* event, void* /*param*/) {
  // A player's side and slot; false for a player without a team.
  auto where = [](const cPlayer* player, int& side, int& slot) {
    if (player == nullptr || player->m_pTeam == nullptr) return false;
    // Side and slot are written only on success, so callers must test the result before using
    // them.
    side = player->m_pTeam->m_nSide;
    slot = player->m_ID;
    return true;
  };
  int side = 0, slot = 0;
  switch (event->m_uEventID) {
    case GE_GOAL_SCORED:
      if (const GoalScoredData* goal = event->GetData<GoalScoredData>()) {
        // With -1 as scorer the goal still reaches the team's totals, but no player's or
        // controller's record.
        const int scorer = goal->pScorer != nullptr ? goal->pScorer->m_ID : -1;
        // -1 tells TrackStat that there is no assist; 0 would credit slot 0.
        const int assister = goal->pAssister != nullptr ? goal->pAssister->m_ID : -1;
        Track(STATS_GOALS_FOR, goal->uTeamIndex, scorer, assister, goal->uGoalType, goal->uNumGoalsScored);
      }
      break;
    case GE_BALL_RECEIVED:
      if (const ReceiveBallData* data = event->GetData<ReceiveBallData>()) {
        if (!where(data->pReceiver, side, slot)) break;
        if (data->eResult == RECEIVEBALL_PASS_COMPLETE) Track(STATS_PASSES_RECEIVED, side, slot, 0, 0, 0);
        // The controller is not credited for an interception, unlike a completed pass.
        if (data->eResult == RECEIVEBALL_PASS_INTERCEPT) Track(STATS_PASSES_INTERCEPTED, side, slot, 0, 0, 0);
      }
      break;
    case GE_PASS:
      if (const PassBallData* data = event->GetData<PassBallData>())
        if (where(data->pPasser, side, slot)) Track(STATS_PASSES_MADE, side, slot, data->mPasserControllerID, 0, 0);
      // For passes, steals, perfect passes and powerup hits the pad number comes from the event
      // and travels in param0; for the other player events TrackStat finds the pad through the
      // player.
      break;
    case GE_SHOT:
      if (const ShotAtGoalData* data = event->GetData<ShotAtGoalData>())
        if (where(data->pShooter, side, slot)) Track(STATS_SHOTS_ON_GOAL, side, slot, 0, 0, 0);
      break;
    case GE_SLIDE_CONTACT:
      if (const PlayerAttackData* data = event->GetData<PlayerAttackData>())
        if (where(data->pAttacker, side, slot)) Track(STATS_STEALS, side, slot, data->nAttackerPadID, 0, 0);
      break;
    case GE_FOUL_HIT_NO_BALL:
      if (const PenaltyData* data = event->GetData<PenaltyData>())
        if (where(data->pFouler, side, slot)) Track(STATS_FOULS, side, slot, 0, 0, 0);
      break;
    case GE_SUPER_SHOT_RELEASE:
      if (const ShotAtGoalData* data = event->GetData<ShotAtGoalData>())
        if (where(data->pShooter, side, slot)) Track(STATS_STS_ATTEMPTS, side, slot, 0, 0, 0);
      break;
    // A pass released is announced for perfect passes only.
    case GE_PASS_RELEASED:
      if (const PassBallData* data = event->GetData<PassBallData>())
        if (where(data->pPasser, side, slot))
          Track(STATS_PERFECT_PASSES, side, slot, data->mPasserControllerID, 0, 0);
      break;
    case GE_POWERUP_HIT_STATS:
      if (const CollisionPowerupStatsData* data = event->GetData<CollisionPowerupStatsData>())
        if (where(data->pThrower, side, slot)) Track(STATS_POWERUPS_HIT, side, slot, data->nThrowerPadID, 0, 0);
      break;
    default: break;
  }
}

// ---- recording ------------------------------------------------------------------------

void StatsTracker::Track(ePlayerStats stat, int homeaway, int playerindex, int param0, int param1, int param2) {
  // Without an instance the statistic is dropped.
  if (s_pInstance != nullptr) s_pInstance->TrackStat(stat, homeaway, playerindex, param0, param1, param2);
}

// The pad that holds the player at the moment of the call, or -1 when the side, slot, team, player
// or pad is missing.
int StatsTracker::ControllerOf(int side, int slot) {
  if (!ValidSide(side) || !ValidSlot(slot)) return -1;
  const cTeam* team = g_pTeams[side];
  if (team == nullptr) return -1;
  const cPlayer* player = team->GetPlayer(slot);
  const cGlobalPad* pad = player != nullptr ? player->GetGlobalPad() : nullptr;
  return pad != nullptr ? pad->m_nPadNum : -1;
}

void StatsTracker::AddToController(int side, int slot, ePlayerStats stat, int amount) {
  const int pad = ControllerOf(side, slot);
  if (pad >= 0) AddUserStatByPad(stat, pad, amount);
}

// The three parameters change meaning with the statistic. A goal takes assister, goal type and
// goal count; goals against, super-shot goals, one-timers and possession time take an amount in
// param0; passes made, steals, perfect passes and powerup hits take a pad there; button presses
// take a pad and a count; a win takes two scores.
void StatsTracker::TrackStat(ePlayerStats stat, int homeaway, int playerindex, int param0, int param1, int param2) {
  // Nested statistics go through the single instance.
  StatsTracker* self = s_pInstance != nullptr ? s_pInstance : this;
  const int side = homeaway;
  const int player = playerindex;
  switch (stat) {
    case STATS_SHOTS_ON_GOAL:
    case STATS_ASSISTS:
    case STATS_FOULS:
    case STATS_POWERUPS_USED:
    case STATS_PASSES_RECEIVED:
    case STATS_HITS_MADE:
    case STATS_STS_ATTEMPTS:
      AddStat(stat, side, player, 1);
      AddToController(side, player, stat, 1);
      break;
    // One goal event fans out into several statistics. Side 0, slot 2, assister 1, type 2, worth 2
    // goals: slot 2 gains 2 goals and 2 super-shot goals, slot 1 gains one assist, and side 1
    // gains 2 goals against.
    case STATS_GOALS_FOR: {
      const int assister = param0;
      const int type = param1;
      const int goals = param2;
      AddStat(stat, side, player, goals);
      AddToController(side, player, stat, goals);
      if (type == 2 || type == 6) self->TrackStat(STATS_GOALS_FOR_STS, side, player, goals, 0, 0);
      if (type == 1) self->TrackStat(STATS_GOALS_FOR_ONE_TIMERS, side, player, goals, 0, 0);
      // An assist counts once, whatever the goal was worth.
      if (assister >= 0) self->TrackStat(STATS_ASSISTS, side, assister, 0, 0, 0);
      if (ValidSide(side)) self->TrackStat(STATS_GOALS_AGAINST, 1 - side, -1, goals, 0, 0);
      break;
    }
    case STATS_GOALS_AGAINST:
      // Index -1 with this statistic makes AddStat charge all players of the side; the loop after
      // it does the same for their controllers.
      AddStat(stat, side, -1, param0);
      for (int slot = 0; slot < STATS_NUM_SLOTS; ++slot) AddToController(side, slot, stat, param0);
      break;
    case STATS_GOALS_FOR_STS:
    case STATS_GOALS_FOR_ONE_TIMERS:
    case STATS_POSSESION_TIME:
      AddStat(stat, side, player, param0);
      AddToController(side, player, stat, param0);
      break;
    case STATS_POWERUPS_HIT:
    case STATS_PASSES_MADE:
    case STATS_STEALS:
    case STATS_PERFECT_PASSES:
      AddStat(stat, side, player, 1);
      // A pad of -1 is refused in AddUserStatByPad, so play without a controller still counts for
      // the player and team.
      AddUserStatByPad(stat, param0, 1);
      break;
    case STATS_BUTTON_PRESSES:
      AddStat(stat, side, player, param1);
      AddUserStatByPad(stat, param0, param1);
      break;
    // Goes to the player and team only.
    case STATS_PASSES_INTERCEPTED: AddStat(stat, side, player, 1); break;
    case STATS_LOSS:
    // Losses belong to the team's standing, so no player is named.
    case STATS_OT_LOSS: AddStat(stat, side, -1, 1); break;
    case STATS_WIN:
    // Nothing is added here; the winning side and the two scores go on to TrackWin.
    case STATS_OT_WIN: self->TrackWin(stat, side, param0, param1); break;
    case STATS_GAMES_PLAYED:
    default: break;
  }
}

// Adds to the player's record, then to the side's current and cumulative records. A bad statistic
// or side stops everything, but a bad player index skips only the player's part, so the team
// totals can exceed the sum of its players.
void StatsTracker::AddStat(ePlayerStats stat, int homeaway, int playerindex, int amount) {
  if (!ValidStat(stat) || !ValidSide(homeaway)) return;
  const int side = homeaway;
  if (kStatRows[stat].player) {
    if (stat == STATS_GOALS_AGAINST && playerindex == -1) {
      for (PlayerStats& player : mCurrentPlayerStats[side]) AddTo(player, stat, amount);
    } else if (ValidSlot(playerindex)) {
      AddTo(mCurrentPlayerStats[side][playerindex], stat, amount);
    }
  }
  AddToTeam(mCurrentTeamStats[side], stat, amount, false);
  AddToTeam(mCumulativeTeamStats[side], stat, amount, true);
#if !TZ_RELEASE
  // The release program raises the milestones once, from the finished match.
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // Only the user's own team in a cup feeds the profile, so the opponent's goals raise no
  // milestone.
  if (info != nullptr && info->IsInCupMode() &&
      mCurrentTeamStats[side].mTeamIndex == info->GetUserSelectedCupTeam())
    AddMilestoneUserStat(stat, amount);
#endif
}

void StatsTracker::AddUserStatByPad(ePlayerStats stat, int padid, int amount) {
  if (!ValidStat(stat) || padid < 0 || padid >= STATS_NUM_CONTROLLERS || !kStatRows[stat].controller) return;
  AddTo(mCurrentUserStats[padid], stat, amount);
  // The series record grows along with the match record, since ResetCurrentStats clears only the
  // latter.
  AddTo(mCumulativeUserStats[padid], stat, amount);
}

void StatsTracker::AddMilestoneUserStat(ePlayerStats stat, int amount) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return;
  for (const Milestone& m : kMilestones) {
    if (m.stat != stat) continue;
    u16& counter = info->mUserInfo.*m.counter;
#if TZ_RELEASE
    // Summed in 32 bits so that the limit is tested before the result is narrowed; a sum of 16
    // bits could wrap to a small number and pass.
    const s32 sum = s32(counter) + amount;
    counter = sum >= STATS_MILESTONE_LIMIT ? STATS_MILESTONE_LIMIT : static_cast<u16>(sum);
#else
    // The test comes before the sum: a counter may end past the limit, and
    // stays there.
    if (counter >= STATS_MILESTONE_LIMIT) return;
    counter = static_cast<u16>(counter + amount);
#endif
    // At or above, not equal, because one amount can jump over the mark: 99 goes to 102 with an
    // amount of 3 and still earns a trophy set at 100. HasTrophy keeps it from being awarded
    // again.
    if (!info->HasTrophy(m.trophy) && counter >= m.gold) info->SetTrophy(m.trophy);
    return;
  }
}

// ---- sorting -----------------------------------------------------------------------------

bool StatsTracker::MoveTeamBUp(TeamStats a, TeamStats b) {
  const PlayerStats& x = a.mPlayerTotalStats;
  const PlayerStats& y = b.mPlayerTotalStats;
  // The tie-breaks in order of weight; interceptions and steals count as one sum. Both arrays must
  // list the same counters in the same order, and the loop's 7 must match their length.
  const u32 av[] = {x.mNumGoalsFor,     x.mNumShotsOnGoal,    x.mNumHitsMade,
                    u32(x.mNumPassesIntercepted) + x.mNumSteals, x.mNumPowerupsUsed, x.mNumPerfectPasses,
                    x.mNumButtonPresses};
  const u32 bv[] = {y.mNumGoalsFor,     y.mNumShotsOnGoal,    y.mNumHitsMade,
                    u32(y.mNumPassesIntercepted) + y.mNumSteals, y.mNumPowerupsUsed, y.mNumPerfectPasses,
                    y.mNumButtonPresses};
  // The first difference decides: with 5 goals each and 12 shots against 14, B moves up and the
  // rest is not looked at.
  for (int i = 0; i < 7; ++i)
    if (av[i] != bv[i]) return bv[i] > av[i];
  // On a full tie the lower team index goes first, so two different teams are never left
  // undecided.
  return static_cast<u32>(b.mTeamIndex) < static_cast<u32>(a.mTeamIndex);
}

// Writes positions in stats, best first, not the records themselves. Entries of out beyond the
// number of teams sorted are left untouched.
void StatsTracker::GetSortedTeamStats(const TeamStats* stats, int count, int* out, int wanted) {
  if (stats == nullptr || out == nullptr) return;
  // Keeps the count within the fixed order array below; teams past the limit are not ranked.
  if (count > STATS_MAX_SORTED_TEAMS) count = STATS_MAX_SORTED_TEAMS;
  if (count < 0) count = 0;
  if (wanted > count) wanted = count;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // One bit per team id; without a cup no team counts as human.
  const u32 humans = info != nullptr && info->mCurrentCup != nullptr ? info->mCurrentCup->mHumanTeams : 0;
  auto human = [humans](const TeamStats& t) {
    const u32 id = static_cast<u32>(t.mTeamIndex);
    // The range test must come before the shift, which is undefined for 32 or more; a negative id
    // becomes a large unsigned value and is refused too.
    return id < 32 && (humans & (1u << id)) != 0;
  };
  int order[STATS_MAX_SORTED_TEAMS];
  BubbleSort(order, count, [&](int ia, int ib) {
    const TeamStats& a = stats[ia];
    const TeamStats& b = stats[ib];
    if (b.mNumPoints > a.mNumPoints) return true;
    if (b.mNumPoints != a.mNumPoints) return false;
    const bool ha = human(a), hb = human(b);
    // On equal points a human team ranks above a computer team once they have scored points, but
    // below it while both stand at 0.
    if (a.mNumPoints != 0 && !ha && hb) return true;
    if (a.mNumPoints == 0 && ha && !hb) return true;
    // Only two human teams are compared by their statistics; two computer teams keep the caller's
    // order.
    return ha && hb && MoveTeamBUp(a, b);
  });
  for (int i = 0; i < wanted; ++i) out[i] = order[i];
}

// The counterpart of GetSortedTeamStats for single records: ranks them by one counter in either
// direction and writes positions in stats.
void StatsTracker::GetSortedStats(const PlayerStats* stats, int count, int* out, int wanted, ePlayerStats stat,
                                  eSortOrder order) {
  if (stats == nullptr || out == nullptr) return;
  if (count > STATS_MAX_SORTED_RECORDS) count = STATS_MAX_SORTED_RECORDS;
  if (count < 0) count = 0;
  if (wanted > count) wanted = count;
  int positions[STATS_MAX_SORTED_RECORDS];
  BubbleSort(positions, count, [&](int ia, int ib) {
    u32 a = 0, b = 0;
    // A statistic that ranks nothing answers false for all pairs, so the positions come out as 0,
    // 1, 2 and so on.
    if (!SortValue(stats[ia], stat, a) || !SortValue(stats[ib], stat, b)) return false;
    // Strict in both directions, so equal records are not swapped and the sort can end.
    return order == SORT_DESCENDING ? b > a : b < a;
  });
  for (int i = 0; i < wanted; ++i) out[i] = positions[i];
}
