// Match results: the winner at the end of a match, a win and its loss with
// the cup's consequences, the cup award, the end-of-match compilation into
// the standings, and the development statistics files.
#include <cstring>
#include <string>

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/format.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/world/worldmanager.h"
#include "sdk/hostio/hostio.h"

namespace {

// The statistics file a dump appends to when no name is given, and the line-up file.
constexpr const char* kStatsFile = "statsfile.csv";
constexpr const char* kCurrentlyPlayingFile = "currently_playing.txt";
#if TZ_RELEASE
// The least goals the side that did not forfeit is given.
constexpr int kForfeitWinnerGoals = 3;
#endif

// Adds every counter of a block to another; games played only when asked.
void AddCounters(PlayerStats& to, const PlayerStats& from, bool gamesPlayed) {
  // Both operands are promoted to int, so the sum is cut back to 16 bits on purpose: 65530 plus 10
  // is stored as 4.
  auto add = [](u16& a, u16 b) { a = static_cast<u16>(a + b); };
  add(to.mNumShotsOnGoal, from.mNumShotsOnGoal);
  add(to.mNumGoalsFor, from.mNumGoalsFor);
  add(to.mNumGoalsAgainst, from.mNumGoalsAgainst);
  add(to.mNumAssists, from.mNumAssists);
  add(to.mNumFouls, from.mNumFouls);
  // The standings pass false because CompileEndOfGameStats counts the match there itself; adding
  // this counter as well could count it twice.
  if (gamesPlayed) add(to.mNumGamesPlayed, from.mNumGamesPlayed);
  add(to.mNumPowerupsUsed, from.mNumPowerupsUsed);
  add(to.mNumPowerupsHit, from.mNumPowerupsHit);
  add(to.mNumShootToScoreGoals, from.mNumShootToScoreGoals);
  add(to.mNumPassesMade, from.mNumPassesMade);
  add(to.mNumPassesReceived, from.mNumPassesReceived);
  add(to.mNumPassesIntercepted, from.mNumPassesIntercepted);
  add(to.mNumHitsMade, from.mNumHitsMade);
  add(to.mNumSteals, from.mNumSteals);
  add(to.mNumGoalsOneTimers, from.mNumGoalsOneTimers);
  add(to.mNumSTSAttempts, from.mNumSTSAttempts);
  add(to.mNumPerfectPasses, from.mNumPerfectPasses);
  // These two fields are 32 bits wide, so they are added directly instead of through the 16-bit
  // helper.
  to.mBallPossessionTime += from.mBallPossessionTime;
  to.mNumButtonPresses += from.mNumButtonPresses;
}

#if !TZ_RELEASE
// Lets a missing name go into a text as an empty string instead of a null pointer.
const char* Text(const char* s) { return s != nullptr ? s : ""; }

// Writes a text whole; false when the file took less.
bool Put(HostIOFile* file, const std::string& text) {
  // The size is converted to the signed type so that a negative return compares as unequal, not as
  // a huge unsigned count.
  return HostIOWrite(file, text.data(), text.size()) == static_cast<std::int64_t>(text.size());
}
#endif

}  // namespace

// ---- the winner ---------------------------------------------------------------------------

#if TZ_RELEASE
void StatsTracker::TrackWinner(int forfeitingSide) {
  // The flag makes a second call for the same match do nothing. It is set only after both teams
  // are known to exist, so a call that came too early does not use up the match's one result.
  if (mHasGameEnded || g_pTeams[0] == nullptr || g_pTeams[1] == nullptr) return;
  mHasGameEnded = true;
  int score[2] = {g_pTeams[0]->m_nScore, g_pTeams[1]->m_nScore};
  const bool forfeit = forfeitingSide == 0 || forfeitingSide == 1;
  // Level scores go to side 1, since the comparison includes equality. A forfeit replaces this
  // choice below.
  int winner = score[1] >= score[0] ? 1 : 0;
  ePlayerStats win = mIsOvertime ? STATS_OT_WIN : STATS_WIN;
  if (forfeit) {
    winner = 1 - forfeitingSide;
    // The missing goals go to the winner's captain.
    if (score[winner] < kForfeitWinnerGoals) {
      // The difference must be taken before the score is overwritten. A winner with 1 goal is
      // credited with 2 more and ends on 3, while a winner with 5 keeps 5 and skips this block.
      TrackStat(STATS_GOALS_FOR, winner, 0, -1, 0, kForfeitWinnerGoals - score[winner]);
      score[winner] = kForfeitWinnerGoals;
      g_pTeams[winner]->m_nScore = kForfeitWinnerGoals;
    }
    // Only the local score takes the marker; the team object keeps its goals.
    // CompileEndOfGameStats looks for this value in the match record to recognise a forfeit.
    score[forfeitingSide] = GAMEINFO_FORFEIT_SCORE;
    // A forfeit counts as a regulation win even when the match had reached overtime.
    win = STATS_WIN;
  }
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && info->IsInCupOrTournamentMode()) {
    // The result is tracked before the compilation, which reads the record's final scores and the
    // match's win, loss and point counts.
    TrackStat(win, winner, 0, score[0], score[1], 0);
    GameInfoManager::s_pInstance->SetRoundResult(win == STATS_OT_WIN, winner);
    CompileEndOfGameStats();
  } else {
    // Outside cups and tournaments there are no standings to update, so just the side's tally of
    // games won grows.
    ++mNumGamesWon[winner];
  }
}
#else
// This variant keeps no ended flag, so each call with both teams present counts another win; call
// it once per match. It takes no forfeits and does not run the compilation.
void StatsTracker::TrackWinner() {
  if (g_pTeams[0] == nullptr || g_pTeams[1] == nullptr) return;
  const int score0 = g_pTeams[0]->m_nScore;
  const int score1 = g_pTeams[1]->m_nScore;
  const int winner = score1 >= score0 ? 1 : 0;
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && info->IsInCupOrTournamentMode()) {
    TrackStat(mIsOvertime ? STATS_OT_WIN : STATS_WIN, winner, 0, score0, score1, 0);
    info->SetRoundResult(mIsOvertime, winner);
  } else {
    ++mNumGamesWon[winner];
  }
}
#endif

// Books a win for one side and the matching loss for the other, stores the final score, then works
// out what the win means for the user's cup or tournament. Any stat other than STATS_OT_WIN is
// treated as a regulation win.
void StatsTracker::TrackWin(ePlayerStats stat, int side, int score0, int score1) {
  if (side != 0 && side != 1) return;
  const bool overtime = stat == STATS_OT_WIN;
  // Cleared first, so that after this call the flag is true only if AwardCup granted the cup for
  // this very match.
  mIsUserCupWinner = false;
  AddStat(stat, side, -1, 1);
  if (mBasicGameInfo != nullptr) {
    // The scores are stored by side, not as winner and loser, and a forfeit's -5 passes through
    // unchanged.
    mBasicGameInfo->mFinalScore[0] = static_cast<s16>(score0);
    mBasicGameInfo->mFinalScore[1] = static_cast<s16>(score1);
  }
  TrackStat(overtime ? STATS_OT_LOSS : STATS_LOSS, 1 - side, 0, 0, 0, 0);

  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return;
  const eTeamID winner = mBasicGameInfo != nullptr ? mBasicGameInfo->mTeamIndex[side] : TEAM_INVALID;
  // The user is matched by team, not by pad or side, so the test holds whether that team played as
  // side 0 or side 1.
  const bool userWon = winner == info->GetUserSelectedCupTeam();
  // Without a match requirement the cup is not decided by this match, and AwardCup is not called.
  if (info->IsInCupMode() && info->mCupMatchRequirement != RESULT_INVALID) {
    if (userWon)
      AwardCup(overtime ? RESULT_USER_OT_WINS : RESULT_USER_WINS);
    else
      AwardCup(overtime ? RESULT_USER_OT_LOSES : RESULT_USER_LOSES);
  } else if (info->IsInTournamentMode() && info->GetNumHumanTeams() == 1 && userWon &&
             info->mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT &&
             info->GetCurrentRoundNumber() == GAMEINFO_ROUND_FINAL) {
    // Only the final's win takes the tournament: a user who won a round
    // before and then lost the final is not its winner.
    info->SetResultsOfLastUserGame(RESULT_CUP_WIN);
  }
}

// Grants the cup when the result is at least as good as the requirement. The order from best to
// worst is win, overtime win, overtime loss: a requirement of RESULT_USER_OT_WINS accepts the
// first two, so an overtime loss leaves the cup unawarded.
void StatsTracker::AwardCup(eUserGameResult result) {
  mIsUserCupWinner = false;
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return;
  bool wins = false;
  switch (info->mCupMatchRequirement) {
    case RESULT_USER_WINS: wins = result == RESULT_USER_WINS; break;
    case RESULT_USER_OT_WINS: wins = result == RESULT_USER_WINS || result == RESULT_USER_OT_WINS; break;
    case RESULT_USER_OT_LOSES:
      wins = result == RESULT_USER_WINS || result == RESULT_USER_OT_WINS || result == RESULT_USER_OT_LOSES;
      break;
    // With this requirement the cup is already secured, so even a regulation loss awards it.
    case RESULT_CUP_WIN: wins = true; break;
    default: wins = false; break;
  }
  if (!wins) return;
  mIsUserCupWinner = true;
  const eTrophyType trophy = info->GetTrophyTypeByCurrentMode();
  // A mode without a trophy skips only this step; the win is still flagged and reported.
  if (trophy != INVALID_TROPHY) info->SetTrophy(trophy);
  info->SetResultsOfLastUserGame(RESULT_CUP_WIN);
}

// ---- the compilation ----------------------------------------------------------------------------

void StatsTracker::CompileEndOfGameStats() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  BasicGameInfo* record = mBasicGameInfo;
  if (info == nullptr || record == nullptr || info->mCurrentCup == nullptr) return;
  // The sides' standings entries; a team not in the standings is left out.
  TeamStats* entry[2] = {nullptr, nullptr};
  const int teams = info->GetNumPlayingTeams();
  // Standings entries are found by team, because a position in the table says nothing about the
  // side played. One pass serves both sides, and the first match for a side is kept.
  for (int p = 0; p < teams; ++p) {
    TeamStats* e = info->pGetTeamStatsByIndex(static_cast<unsigned short>(p));
    for (int side = 0; side < 2; ++side)
      if (entry[side] == nullptr && e->mTeamIndex == record->mTeamIndex[side]) entry[side] = e;
  }
  const eTeamID user = info->GetUserSelectedCupTeam();
  for (int side = 0; side < 2; ++side) {
    TeamStats* e = entry[side];
    if (e == nullptr) continue;
    const TeamStats& match = mCurrentTeamStats[side];
    // A side that forfeited gets none of its match counters added to its standing, but its game,
    // losses and points are still counted below.
    if (record->mFinalScore[side] == GAMEINFO_FORFEIT_SCORE) {
      // The forfeit is a goal for the other side.
      if (TeamStats* other = entry[1 - side]) ++other->mPlayerTotalStats.mNumGoalsFor;
      // The marker has served its purpose here, so the record keeps 0 as the score of the side
      // that forfeited.
      record->mFinalScore[side] = 0;
    } else {
      AddCounters(e->mPlayerTotalStats, match.mPlayerTotalStats, false);
    }
    // Counted here for both kinds of match, which is why AddCounters is told to leave games played
    // alone.
    ++e->mPlayerTotalStats.mNumGamesPlayed;
    if (info->IsInCupMode() && e->mTeamIndex == user) {
      AddMilestoneUserStat(STATS_GAMES_PLAYED, 1);
#if TZ_RELEASE
      // The other milestones are raised once, from the finished match.
      AddMilestoneUserStat(STATS_HITS_MADE, match.mPlayerTotalStats.mNumHitsMade);
      // These values come from the match block, not from the standing, so they are raised even
      // when the user's side forfeited and its counters were left out above.
      AddMilestoneUserStat(STATS_GOALS_FOR, match.mPlayerTotalStats.mNumGoalsFor);
      AddMilestoneUserStat(STATS_PERFECT_PASSES, match.mPlayerTotalStats.mNumPerfectPasses);
      AddMilestoneUserStat(STATS_STS_ATTEMPTS, match.mPlayerTotalStats.mNumSTSAttempts);
#endif
    }
    e->mNumWins = static_cast<u16>(e->mNumWins + match.mNumWins);
    e->mNumLosses = static_cast<u16>(e->mNumLosses + match.mNumLosses);
    e->mNumOTLosses = static_cast<u16>(e->mNumOTLosses + match.mNumOTLosses);
    e->mNumPoints = static_cast<u16>(e->mNumPoints + match.mNumPoints);
  }
  // The pads' blocks do take games played from the match, since nothing here counts it for them
  // separately.
  for (int pad = 0; pad < STATS_NUM_CONTROLLERS; ++pad) AddCounters(info->mUserStats[pad], mCurrentUserStats[pad], true);
}

// ---- development files ---------------------------------------------------------------------------

void StatsTracker::WriteCurrentlyPlaying() const {
#if !TZ_RELEASE
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return;
  HostIOFile* file = HostIOOpen(kCurrentlyPlayingFile, HOSTIO_WRITE);
  if (file == nullptr) return;
  Put(file, Format("Home: {0} with {1}\nAway: {2} with {3}\nStadium: {4}\n", Text(GetTeamName(info->GetTeam(0))),
                   Text(GetSidekickName(info->GetSidekick(0))), Text(GetTeamName(info->GetTeam(1))),
                   Text(GetSidekickName(info->GetSidekick(1))),
                   Text(WorldLoader::GetStadiumFilename(info->GetStadium())))
                .c_str());
  HostIOClose(file);
#endif
}

// Adds one comma-separated line for the match, preceded by a header when the file is new. The
// release build writes nothing.
void StatsTracker::WriteStats(float gameTime, float duration, const char* fileName) {
#if TZ_RELEASE
  (void)gameTime;
  (void)duration;
  (void)fileName;
#else
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return;
  const char* name = fileName != nullptr ? fileName : kStatsFile;
  // A duration of zero or less is replaced by the game time set in the options.
  if (duration <= 0.0f) duration = static_cast<float>(info->GetGameplayOptions().GameTime);
  // Asked before the file is opened, because the answer chooses the open mode and later decides
  // whether a header is due.
  const bool exists = HostIOExists(name);
  HostIOFile* file = HostIOOpen(name, exists ? HOSTIO_APPEND : HOSTIO_WRITE);
  if (file == nullptr) return;
  if (!exists) {
    std::string header("H Captain, H Sidekick, A Captain, A Sidekick, Stadium, Game Time, Actual Time, ");
    // These 16 labels are repeated for each side and must keep the order of the values written in
    // the side loop below; a new column needs a change in both places.
    const char* const labels[] = {"Num Players, ",      "Difficulty, ",     "Shots On Goal, ",      "Goals For, ",
                                  "ShootToScoreGoals, ", "Assists, ",        "Fouls, ",              "Powerups Used, ",
                                  "Powerups Hit, ",      "Passes Made, ",    "Passes Received, ",    "Passes Intercepted, ",
                                  "Possession Time, ",   "Steals, ",         "Hits Made, ",          "Goals One Timers, "};
    for (const char* prefix : {"H ", "A "})
      for (const char* label : labels) {
        header += prefix;
        header += label;
      }
    header += "\n";
    Put(file, header);
  }
  // These seven values fill the seven columns that open the header, ahead of the two blocks for
  // the sides.
  std::string line = Format("{0},{1},{2},{3},{4},{5},{6},", Text(GetTeamName(info->GetTeam(0))),
                                  Text(GetSidekickName(info->GetSidekick(0))), Text(GetTeamName(info->GetTeam(1))),
                                  Text(GetSidekickName(info->GetSidekick(1))),
                                  Text(WorldLoader::GetStadiumFilename(info->GetStadium())), gameTime, duration)
                         .c_str();
  for (int side = 0; side < 2; ++side) {
    // A side's block ends without a comma, so the separator is put in before the second one.
    if (side == 1) line += ",";
    int players = 0;
    for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad)
      if (info->GetPlayingSide(pad) == side) ++players;
    const PlayerStats& s = mCurrentTeamStats[side].mPlayerTotalStats;
    line += Format("{0},", players).c_str();
    line += Format("{0},{1},{2},{3},{4},{5},{6},", static_cast<int>(g_TeamDifficultyOverride[side]),
                   int(s.mNumShotsOnGoal), int(s.mNumGoalsFor), int(s.mNumShootToScoreGoals), int(s.mNumAssists),
                   int(s.mNumFouls), int(s.mNumPowerupsUsed))
                .c_str();
    // Possession time is cut to whole seconds by integer division: 1299 hundredths are written as
    // 12.
    line += Format("{0},{1},{2},{3},{4},{5},{6},{7}", int(s.mNumPowerupsHit), int(s.mNumPassesMade),
                   int(s.mNumPassesReceived), int(s.mNumPassesIntercepted),
                   static_cast<u32>(s.mBallPossessionTime / 100), int(s.mNumSteals), int(s.mNumHitsMade),
                   int(s.mNumGoalsOneTimers))
                .c_str();
  }
  line += "\n";
  Put(file, line);
  HostIOClose(file);
#endif
}
