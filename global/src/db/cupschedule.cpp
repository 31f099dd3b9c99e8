// The cup schedules: the league tables, the knockout brackets, the round
// numbers and the walk through a round's games.
#include "engine/global/src/math/random.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/roundrobin.h"
#include "global/src/db/statstracker.h"

// Builds the games of a cup and steps through them. SetupRoundRobinSchedule fills a league from
// the tables here, and SetupTournamentKnockout fills a bracket's first round.
// DetermineNextMatchups then walks a round's games, and IncreaseRoundNumber moves to the next
// round, building a knockout round from the winners of the one before, so that round must have
// been played first. When a Gorath league ends, IncreaseRoundNumber also makes the knockout the
// current cup and keeps the league as mPreviousCup. The methods share mCurrentCup, mDoingKnockout
// and the cup's round and game numbers.
const RoundRobinPair THREE_TEAM_MATCHUPS[3][1] = {{{0, 1}}, {{1, 2}}, {{2, 0}}};
// Rows are rounds and columns are games; the numbers index the team array given to the setup. Over
// the three rows each of the six pairs meets once.
const RoundRobinPair FOUR_TEAM_MATCHUPS[3][2] = {{{0, 1}, {2, 3}}, {{3, 1}, {2, 0}}, {{0, 3}, {1, 2}}};
// With an odd number of teams one rests in each round: team 4 in the first row, then 3, 1, 0 and
// 2. An edit must keep all ten pairs and one rest for each team.
const RoundRobinPair FIVE_TEAM_MATCHUPS[5][2] = {
    {{0, 1}, {2, 3}}, {{4, 0}, {1, 2}}, {{3, 4}, {0, 2}}, {{1, 3}, {4, 2}}, {{3, 0}, {1, 4}}};
// Five rounds of three games hold each of the 15 pairs once, and every row names all six teams.
const RoundRobinPair SIX_TEAM_MATCHUPS[5][3] = {{{0, 1}, {5, 4}, {3, 2}},
                                                {{3, 5}, {1, 4}, {2, 0}},
                                                {{4, 2}, {0, 3}, {5, 1}},
                                                {{1, 3}, {5, 2}, {4, 0}},
                                                {{0, 5}, {2, 1}, {3, 4}}};
// Seven rounds of three games make the 21 pairs. The team resting is 6, 0, 2, 5, 4, 3 and 1 in
// turn.
const RoundRobinPair SEVEN_TEAM_MATCHUPS[7][3] = {{{0, 1}, {5, 4}, {3, 2}}, {{3, 5}, {6, 4}, {2, 1}},
                                                  {{3, 6}, {4, 0}, {5, 1}}, {{3, 4}, {2, 0}, {1, 6}},
                                                  {{0, 5}, {6, 2}, {1, 3}}, {{1, 4}, {5, 2}, {6, 0}},
                                                  {{4, 2}, {0, 3}, {5, 6}}};
// Seven rounds of four games make the 28 pairs, and nobody rests.
const RoundRobinPair EIGHT_TEAM_MATCHUPS[7][4] = {
    {{4, 0}, {1, 5}, {7, 3}, {2, 6}}, {{6, 1}, {0, 5}, {3, 4}, {7, 2}}, {{5, 3}, {2, 4}, {1, 7}, {6, 0}},
    {{0, 7}, {3, 6}, {5, 2}, {4, 1}}, {{3, 2}, {7, 6}, {0, 1}, {4, 5}}, {{5, 7}, {2, 0}, {6, 4}, {1, 3}},
    {{2, 1}, {4, 7}, {6, 5}, {0, 3}}};

// League ranks in the order of the knockout's slots. Slots 0 and 1 form the first semi-final and
// slots 2 and 3 the second, so the first meets the fourth and the second meets the third.
const int GORATH_KNOCKOUT_ORDER[4] = {0, 3, 1, 2};

// Returns the table as a flat array, to be read at row * games + column with the games value set
// here.
const RoundRobinPair* GetRoundRobinTable(int teams, int& rounds, int& games) {
  // An odd number of teams needs one round more for the rests: 6 teams take 5 rounds and 7 teams
  // take 7, both with 3 games.
  rounds = teams % 2 == 0 ? teams - 1 : teams;
  games = teams / 2;
  switch (teams) {
    case 3: return &THREE_TEAM_MATCHUPS[0][0];
    case 4: return &FOUR_TEAM_MATCHUPS[0][0];
    case 5: return &FIVE_TEAM_MATCHUPS[0][0];
    case 6: return &SIX_TEAM_MATCHUPS[0][0];
    case 7: return &SEVEN_TEAM_MATCHUPS[0][0];
    case 8: return &EIGHT_TEAM_MATCHUPS[0][0];
    default:
      // No table for this number of teams. The caller must test the pointer before dividing by
      // rounds, which is 0 here.
      rounds = games = 0;
      return nullptr;
  }
}

namespace {

bool IsGorathMode(eGameModes mode) { return mode == GM_GORATH_CUP || mode == GM_SUPER_GORATH_CUP; }

// Whether humans play the team in the cup.
bool IsHumanTeam(const BaseCup* cup, eTeamID team) {
  // The range test comes first, since shifting by an invalid team number would be undefined.
  return team >= TEAM_FENNET && team < TEAM_NUM && (cup->mHumanTeams & (1u << team)) != 0;
}

bool IsHumanMatch(const BaseCup* cup, const BasicGameInfo* game) {
  return IsHumanTeam(cup, game->mTeamIndex[0]) || IsHumanTeam(cup, game->mTeamIndex[1]);
}

// A played knockout match's winner: home only with strictly more goals.
eTeamID KnockoutWinner(const BasicGameInfo* game) {
  return game->mFinalScore[0] > game->mFinalScore[1] ? game->mTeamIndex[0] : game->mTeamIndex[1];
}

// A standings entry of the team, zeroed.
TeamStats FreshStanding(eTeamID team) {
  TeamStats entry;
  entry.mTeamIndex = team;
  entry.mPlayerTotalStats = TeamStats::TeamTotals(team);
  return entry;
}

// The sidekick each team plays with in a league's or a bracket's first round
// (every team plays in it).
struct SidekickLookup {
  eSidekickID of[TEAM_NUM];

  // Copies the sidekicks out at once, so the lookup stays good while the caller overwrites the
  // game records.
  explicit SidekickLookup(BaseCup* source) {
    // The default for teams the first round does not name, and for a null source.
    for (eSidekickID& s : of) s = SK_NIBBET;
    if (source == nullptr) return;
    for (int i = 0; i < source->GetNumTeams() / 2; ++i) {
      const BasicGameInfo* game = source->GetGameInfo(0, i);
      for (int side = 0; side < 2; ++side) {
        const eTeamID team = game->mTeamIndex[side];
        if (team >= TEAM_FENNET && team < TEAM_NUM) of[team] = game->mSidekickIndex[side];
      }
    }
  }
  // The range is tested again because a winner read from an unfilled record may be no valid team.
  eSidekickID operator[](eTeamID team) const { return team >= TEAM_FENNET && team < TEAM_NUM ? of[team] : SK_NIBBET; }
};

}  // namespace

// ---- round numbers ------------------------------------------------------------------------

// The record index of a round number: the knockout rounds counted from the
// cup's end, league rounds as they are.
static int RecordIndex(BaseCup* cup, int round) {
  // With three rounds the quarter-final is record 0, the semi-final 1 and the final 2; with two
  // rounds the semi-final is 0 and the quarter-final -1. Callers must check the result against the
  // number of rounds.
  const int rounds = cup->GetNumRounds();
  switch (round) {
    case GAMEINFO_ROUND_QUARTER_FINAL: return rounds - 3;
    case GAMEINFO_ROUND_SEMI_FINAL: return rounds - 2;
    case GAMEINFO_ROUND_FINAL:
    // The super team round has no record of its own and reuses the final's.
    case GAMEINFO_ROUND_SUPER_TEAM: return rounds - 1;
    default: return round;
  }
}

short GameInfoManager::GetFirstRoundNumber() {
  if (mCurrentMode == GM_TOURNAMENT && mCurrentCup != nullptr && mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT) {
    // A tournament bracket starts at a named round that follows from its length: two rounds start
    // with the semi-final, three with the quarter-final.
    if (mCurrentCup->GetNumRounds() == 2) return GAMEINFO_ROUND_SEMI_FINAL;
    if (mCurrentCup->GetNumRounds() == 3) return GAMEINFO_ROUND_QUARTER_FINAL;
  }
  return 0;
}

// Changes nothing itself; IncreaseRoundNumber stores the result. GAMEINFO_ROUND_CURRENT stands for
// the cup's own round number.
short GameInfoManager::GetNextRoundNumber(short round) {
  if (mCurrentCup == nullptr) return GAMEINFO_ROUND_FINISHED;
  if (round == GAMEINFO_ROUND_CURRENT) round = mCurrentCup->mRoundNumber;
  switch (round) {
    case GAMEINFO_ROUND_NOT_STARTED: return 0;
    case GAMEINFO_ROUND_QUARTER_FINAL: return GAMEINFO_ROUND_SEMI_FINAL;
    case GAMEINFO_ROUND_SEMI_FINAL: return GAMEINFO_ROUND_FINAL;
    case GAMEINFO_ROUND_SUPER_TEAM: return GAMEINFO_ROUND_FINISHED;
    case GAMEINFO_ROUND_FINAL:
      // Just the Gorath Cup adds a round after the final, and only while the super team is still
      // locked.
      return mCurrentMode == GM_GORATH_CUP && !IsSuperTeamUnlocked() ? GAMEINFO_ROUND_SUPER_TEAM
                                                                      : GAMEINFO_ROUND_FINISHED;
    default: break;
  }
  if (round < 0) return GAMEINFO_ROUND_FINISHED;
  // During the knockout mCurrentCup is the short bracket, so the last league round has to be
  // recognised by the length of mPreviousCup.
  if (mDoingKnockout && IsGorathMode(mCurrentMode) && mPreviousCup != nullptr &&
      round == mPreviousCup->GetNumRounds() - 1)
    return GAMEINFO_ROUND_SEMI_FINAL;
  // With five rounds, round 3 leads to 4, and 4 to GAMEINFO_ROUND_FINISHED.
  return round + 1 == mCurrentCup->GetNumRounds() ? GAMEINFO_ROUND_FINISHED : static_cast<short>(round + 1);
}

short GameInfoManager::GetPreviousRoundNumber(short round) {
  if (mCurrentCup == nullptr) return GAMEINFO_ROUND_FINISHED;
  if (round == GAMEINFO_ROUND_CURRENT) round = mCurrentCup->mRoundNumber;
  switch (round) {
    case GAMEINFO_ROUND_FINISHED:
      // The way back from the end depends on how the cup ended: with a final, or with the last
      // league round.
      return mDoingKnockout ? GAMEINFO_ROUND_FINAL : static_cast<short>(mCurrentCup->GetNumRounds() - 1);
    case GAMEINFO_ROUND_SEMI_FINAL:
      // In the Gorath modes the league comes before the semi-final, so the step back leads to its
      // last round and not to a quarter-final.
      if (IsGorathMode(mCurrentMode)) {
        BaseCup* league = mCurrentMode == GM_GORATH_CUP ? static_cast<BaseCup*>(&mGorathCupSeries)
                                                        : &mSuperGorathCupSeries;
        return static_cast<short>(league->GetNumRounds() - 1);
      }
      return GAMEINFO_ROUND_QUARTER_FINAL;
    case GAMEINFO_ROUND_FINAL: return GAMEINFO_ROUND_SEMI_FINAL;
    case GAMEINFO_ROUND_SUPER_TEAM: return GAMEINFO_ROUND_FINAL;
    default: return static_cast<short>(round - 1);
  }
}

unsigned short GameInfoManager::GetNumGamesPerRound(int round) {
  switch (round) {
    case GAMEINFO_ROUND_QUARTER_FINAL: return 4;
    case GAMEINFO_ROUND_SEMI_FINAL: return 2;
    case GAMEINFO_ROUND_FINAL:
    case GAMEINFO_ROUND_SUPER_TEAM: return 1;
    case GAMEINFO_ROUND_FINISHED:
      // After a knockout the finished round stands for the final, which is one game.
      // GetMatchupInfo maps it the same way in the Gorath modes.
      if (mDoingKnockout) return 1;
      break;
    default: break;
  }
  // Four games for the league's eight teams, whichever of the two cups is current.
  if (IsGorathMode(mCurrentMode)) return 4;
  BaseCup* cup = mDoingKnockout && mPreviousCup != nullptr ? mPreviousCup : mCurrentCup;
  // Halving rounds down, so seven teams give three games and one team rests.
  return cup != nullptr ? static_cast<unsigned short>(cup->GetNumTeams() / 2) : 0;
}

int GameInfoManager::GetNumRounds() { return mCurrentCup != nullptr ? mCurrentCup->GetNumRounds() : 0; }

int GameInfoManager::GetNumPlayingTeams() {
  // The knockout holds only the qualified teams, but the standings shown are the league's, as in
  // pGetTeamStatsByIndex.
  if (IsGorathMode(mCurrentMode)) return GAMEINFO_MAX_CUP_TEAMS;
  return mCurrentCup != nullptr ? mCurrentCup->GetNumTeams() : 0;
}

// Finds the record of a game in any round, also an earlier one. The round is checked here and
// gives null when out of range; the game number is passed on as given.
BasicGameInfo* GameInfoManager::GetMatchupInfo(short round, unsigned short game) {
  if (mCurrentCup == nullptr) return nullptr;
  BaseCup* cup = mCurrentCup;
  int index = round;
  if (IsGorathMode(mCurrentMode)) {
    if (round >= 0) {
      // League rounds are read from the league series even when the knockout has become the
      // current cup.
      cup = mCurrentMode == GM_GORATH_CUP ? static_cast<BaseCup*>(&mGorathCupSeries) : &mSuperGorathCupSeries;
    } else if (round == GAMEINFO_ROUND_SEMI_FINAL) {
      index = 0;
    } else if (round == GAMEINFO_ROUND_FINISHED || round == GAMEINFO_ROUND_FINAL || round == GAMEINFO_ROUND_SUPER_TEAM) {
      // The finished round, the final and the super team round share the bracket's second record.
      index = 1;
    }
  } else if (round == GAMEINFO_ROUND_QUARTER_FINAL || round == GAMEINFO_ROUND_SEMI_FINAL ||
             round == GAMEINFO_ROUND_FINAL) {
    index = RecordIndex(cup, round);
  }
  // A round the cup does not hold has no record.
  if (index < 0 || index >= cup->GetNumRounds()) return nullptr;
  return cup->GetGameInfo(index, game);
}

// ---- building schedules -------------------------------------------------------------------

void GameInfoManager::SetupRoundRobinSchedule(eTeamID* teams, eSidekickID* sidekicks) {
  // teams and sidekicks must hold an entry for each playing team, in matching order, since the
  // tables index both.
  mLastHumanStadium = STAD_INVALID;
  if (!IsInCupOrTournamentMode() || mCurrentCup == nullptr) return;
  if (IsGorathMode(mCurrentMode)) {
    // An earlier run may have left the knockout as the current cup, so the league is put back
    // before anything is written.
    mCurrentCup = mCurrentMode == GM_GORATH_CUP ? static_cast<BaseCup*>(&mGorathCupSeries) : &mSuperGorathCupSeries;
    mPreviousCup = nullptr;
  }
  BaseCup* cup = mCurrentCup;
  // The first IncreaseRoundNumber turns this into round 0.
  cup->mRoundNumber = GAMEINFO_ROUND_NOT_STARTED;
  mDoingKnockout = false;

  const int teamCount = GetNumPlayingTeams();
  int length = 0, games = 0;
  const RoundRobinPair* table = GetRoundRobinTable(teamCount, length, games);
  // Leaves before any game is written, and before length, which is 0 here, is used as a divisor.
  if (table == nullptr) return;
  const int rounds = cup->GetNumRounds();
  // A Gorath league goes on to a knockout, so its last round is not the deciding one.
  const bool lastRoundIsFinal = !IsGorathMode(mCurrentMode);
  eStadiumID previous = STAD_INVALID;
  for (int i = 0; i < rounds; ++i) {
    // From the table's length on it is read again, home and away exchanged.
    const bool exchanged = (i / length) % 2 == 1;
    const int row = i % length;
    for (int j = 0; j < games; ++j) {
      // Four teams have a table of 3 rounds. For round 4 and game 1, 4 / 3 is 1, so the sides are
      // exchanged, row is 1, and 1 * 2 + 1 reads entry 3, the pair of teams 2 and 0.
      const RoundRobinPair& pair = table[row * games + j];
      const int home = exchanged ? pair.away : pair.home;
      const int away = exchanged ? pair.home : pair.away;
      BasicGameInfo* game = cup->GetGameInfo(i, j);
      *game = BasicGameInfo();
      game->mTeamIndex[0] = teams[home];
      game->mTeamIndex[1] = teams[away];
      game->mSidekickIndex[0] = sidekicks[home];
      game->mSidekickIndex[1] = sidekicks[away];
      game->mStadiumIndex = PickStadium(lastRoundIsFinal && i == rounds - 1, previous);
      // Only matches with a human update this, so the next pick is given the stadium people last
      // played in and not that of a simulated game.
      if (IsHumanMatch(cup, game)) previous = game->mStadiumIndex;
    }
    *cup->GetRoundResults(i) = 1;
  }
  // The standings follow the order of teams, so a table number and a standings index mean the same
  // team at the start.
  for (int k = 0; k < teamCount; ++k) *cup->GetTeamStats(k) = FreshStanding(teams[k]);
  cup->mCupStarted = true;
}

// Fills the bracket's first round. It leaves the round number as it is, so that must already be
// set to the first round.
void GameInfoManager::SetupTournamentKnockout(eTeamID* teams, eSidekickID* sidekicks) {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return;
  cup->mCupStarted = true;
  cup->mGameNumber = 0;
  mLastHumanStadium = STAD_INVALID;
  for (int r = 0; r < KNOCKOUT_ROUND_RESULTS && r < cup->GetNumRounds(); ++r) *cup->GetRoundResults(r) = 1;
  // Comes from the round number: 4 for a quarter-final, 2 for a semi-final.
  const int games = GetNumGamesPerRound(cup->mRoundNumber);
  for (int i = 0; i < games && i < cup->GetNumTeams() / 2; ++i) {
    BasicGameInfo* game = cup->GetGameInfo(0, i);
    *game = BasicGameInfo();
    // Neighbours in the array meet: teams 0 and 1 in game 0, teams 2 and 3 in game 1. The array's
    // order therefore fixes the whole bracket.
    game->mTeamIndex[0] = teams[2 * i];
    game->mTeamIndex[1] = teams[2 * i + 1];
    game->mSidekickIndex[0] = sidekicks[2 * i];
    game->mSidekickIndex[1] = sidekicks[2 * i + 1];
    game->mStadiumIndex = PickStadium(false, mLastHumanStadium);
    if (IsHumanMatch(cup, game)) mLastHumanStadium = game->mStadiumIndex;
  }
  for (int k = 0; k < cup->GetNumTeams(); ++k) *cup->GetTeamStats(k) = FreshStanding(teams[k]);
}

// Builds the semi-finals from the league's best four and returns whether the user's team is among
// them. mPreviousCup must be the league and mCurrentCup the knockout, as IncreaseRoundNumber sets
// them.
bool GameInfoManager::SetupGorathKnockout() {
  mLastHumanStadium = STAD_INVALID;
  BaseCup* league = mPreviousCup;
  BaseCup* knockout = mCurrentCup;
  if (league == nullptr || knockout == nullptr) return false;
  const SidekickLookup sidekicks(league);
  for (int r = 0; r < KNOCKOUT_ROUND_RESULTS; ++r) *knockout->GetRoundResults(r) = 1;
  knockout->mUserSelectedTeam = league->mUserSelectedTeam;
  knockout->mUserSelectedSidekick = league->mUserSelectedSidekick;

  TeamStats standings[GAMEINFO_MAX_CUP_TEAMS];
  // Copied so that sorting works on its own array and the league's entries are left alone.
  for (int k = 0; k < GAMEINFO_MAX_CUP_TEAMS; ++k) standings[k] = *league->GetTeamStats(k);
  // Without a tracker the first four of the table are taken in the order they stand.
  int order[4] = {0, 1, 2, 3};
  if (StatsTracker::s_pInstance != nullptr)
    StatsTracker::s_pInstance->GetSortedTeamStats(standings, GAMEINFO_MAX_CUP_TEAMS, order, 4);
  bool qualified = false;
  for (int k = 0; k < 4; ++k) {
    *knockout->GetTeamStats(k) = standings[order[GORATH_KNOCKOUT_ORDER[k]]];
    // Slot 1 holds order[3], the league's fourth, because GORATH_KNOCKOUT_ORDER is 0, 3, 1, 2.
    if (knockout->GetTeamStats(k)->mTeamIndex == league->mUserSelectedTeam) qualified = true;
  }
  for (int semi = 0; semi < 2; ++semi) {
    BasicGameInfo* game = knockout->GetGameInfo(0, semi);
    *game = BasicGameInfo();
    for (int side = 0; side < 2; ++side) {
      // The second semi-final reads slots 2 and 3.
      const eTeamID team = knockout->GetTeamStats(2 * semi + side)->mTeamIndex;
      game->mTeamIndex[side] = team;
      game->mSidekickIndex[side] = sidekicks[team];
    }
    game->mStadiumIndex = PickStadium(true, STAD_INVALID);
  }
  knockout->mCupStarted = true;
  return qualified;
}

// Returns whether the user or another human plays in the round built. IncreaseRoundNumber takes
// false as the user being out, and false also comes back when nothing could be built.
bool GameInfoManager::SetupKnockoutRound(short round) {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return false;
  // The Gorath sidekicks and the standings come from the league; another cup keeps both in its own
  // records.
  BaseCup* league = IsGorathMode(mCurrentMode) ? (mPreviousCup != nullptr ? mPreviousCup : cup) : cup;
  const SidekickLookup sidekicks(league);
  const int rounds = cup->GetNumRounds();

  if (round == GAMEINFO_ROUND_SUPER_TEAM) {
    BasicGameInfo* final = cup->GetGameInfo(rounds - 1, 0);
#if TZ_RELEASE
    // The super team game is written into the final's record, so the final is saved first.
    mUserInfo.mGorathCupFinalRound = *final;
#else
    mGorathFinalRoundGame = *final;
#endif
    // The winner, the loser and the user's sidekick must all be read before the record is reset
    // below.
    const eTeamID winner = KnockoutWinner(final);
    const eTeamID user = cup->mUserSelectedTeam;
    // A user who lost the final does not meet the super team. The final's record then stays as
    // played, and FindWinningTeam can still read it.
    if (winner != user) return false;
    const int userSide = final->mTeamIndex[0] == user ? 0 : 1;
    const eTeamID loser = final->mTeamIndex[1 - userSide];
    const eSidekickID userSidekick = final->mSidekickIndex[userSide];
    *final = BasicGameInfo();
    final->mTeamIndex[0] = TEAM_DERIVEV;
    final->mSidekickIndex[0] = SK_NIBBET;
    // The user's team takes side 1 here, whichever side it had in the final.
    final->mTeamIndex[1] = user;
    final->mSidekickIndex[1] = userSidekick;
    final->mStadiumIndex = PickStadium(true, STAD_INVALID);
    // The standings show the super team in the losing finalist's place.
    for (int k = 0; k < league->GetNumTeams(); ++k) {
      TeamStats* entry = league->GetTeamStats(k);
      if (entry->mTeamIndex != loser) continue;
      *entry = FreshStanding(TEAM_DERIVEV);
      break;
    }
    return true;
  }

  // The index of the round that feeds this one. With three rounds a semi-final reads record 0 and
  // a final record 1; a bracket of two rounds has its final read record 0.
  int from = 0;
  if (round == GAMEINFO_ROUND_SEMI_FINAL) {
    from = rounds - 3;
  } else if (round == GAMEINFO_ROUND_FINAL) {
    from = rounds - 2;
  } else {
    // A first round has no winners to draw on and is filled by the other setup methods.
    return false;
  }
  // A bracket without the round before has nothing to build from.
  if (from < 0) return false;
  bool human = false;
  const eTeamID user = cup->mUserSelectedTeam;
  const int games = GetNumGamesPerRound(round);
  for (int i = 0; i < games; ++i) {
    BasicGameInfo* game = cup->GetGameInfo(from + 1, i);
    // Game i takes the winners of games 2i and 2i + 1: semi-final 1 gets those of quarter-finals 2
    // and 3.
    const eTeamID home = KnockoutWinner(cup->GetGameInfo(from, 2 * i));
    const eTeamID away = KnockoutWinner(cup->GetGameInfo(from, 2 * i + 1));
    *game = BasicGameInfo();
    game->mTeamIndex[0] = home;
    game->mTeamIndex[1] = away;
    game->mSidekickIndex[0] = sidekicks[home];
    game->mSidekickIndex[1] = sidekicks[away];
    game->mStadiumIndex = PickStadium(true, mLastHumanStadium);
    const bool humanMatch = IsHumanMatch(cup, game);
    if (humanMatch) mLastHumanStadium = game->mStadiumIndex;
    // The user's team counts even when it is not marked in mHumanTeams.
    if (humanMatch || home == user || away == user) human = true;
  }
  return human;
}

// ---- stepping through the schedule --------------------------------------------------------------

void GameInfoManager::IncreaseRoundNumber() {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return;
  StatsTracker* stats = StatsTracker::s_pInstance;
  auto simulate = [stats]() {
    if (stats != nullptr) stats->SimulateRemainingGames();
  };
  // From here on the round number must name the round being simulated, which is why it is set
  // again before the final below.
  cup->mRoundNumber = GetNextRoundNumber(cup->mRoundNumber);
  mDidRoundJustEnd = true;

  const short round = cup->mRoundNumber;
  if (round == GAMEINFO_ROUND_SEMI_FINAL || round == GAMEINFO_ROUND_FINAL || round == GAMEINFO_ROUND_SUPER_TEAM) {
    if (!SetupKnockoutRound(round)) {
      // The user is out: the rest is played out at once.
      if (round == GAMEINFO_ROUND_SEMI_FINAL) {
        SetResultsOfLastUserGame(RESULT_USER_ELIMINATED_QUARTER);
        // The semi-finals must be played before the final is set up, since it is built from their
        // scores.
        simulate();
        SetupKnockoutRound(GAMEINFO_ROUND_FINAL);
        cup->mRoundNumber = GAMEINFO_ROUND_FINAL;
        simulate();
      } else if (round == GAMEINFO_ROUND_FINAL) {
        // The call above has already built the final, only without a human in it, so it just needs
        // playing.
        SetResultsOfLastUserGame(RESULT_USER_ELIMINATED_SEMI);
        simulate();
      }
      // Also ends the cup when the user lost the final and the super team round could not be set
      // up.
      cup->mRoundNumber = GAMEINFO_ROUND_FINISHED;
    }
  }
  if (cup->mRoundNumber == GAMEINFO_ROUND_FINISHED) cup->mCupStarted = false;

  // mDoingKnockout tells the end of the league from the end of the knockout. Without it a finished
  // knockout would start over.
  if (cup->mRoundNumber == GAMEINFO_ROUND_FINISHED && !mDoingKnockout && IsGorathMode(mCurrentMode)) {
    // The league is over: its best four go on to the knockout.
    BaseCup* knockout =
        mCurrentMode == GM_GORATH_CUP ? static_cast<BaseCup*>(&mGorathCupKnockout) : &mSuperGorathCupKnockout;
    // Both pointers must be set before SetupGorathKnockout, which reads the league from one and
    // fills the knockout through the other.
    mPreviousCup = cup;
    mCurrentCup = knockout;
    knockout->mUserSelectedTeam = cup->mUserSelectedTeam;
    knockout->mUserSelectedSidekick = cup->mUserSelectedSidekick;
    knockout->mHumanTeams = cup->mHumanTeams;
    knockout->mCupSettings = cup->mCupSettings;
    knockout->mRoundNumber = GAMEINFO_ROUND_SEMI_FINAL;
    const bool qualified = SetupGorathKnockout();
    mDoingKnockout = true;
    if (qualified) {
      SetResultsOfLastUserGame(RESULT_USER_PLAYOFF_QUALIFIES);
    } else {
      // Without the user the two knockout rounds run through here: play the semi-finals, build the
      // final from them, play it, and mark the cup finished.
      SetResultsOfLastUserGame(RESULT_USER_DOES_NOT_PLAYOFF_QUALIFY);
      simulate();
      knockout->mRoundNumber = GAMEINFO_ROUND_FINAL;
      SetupKnockoutRound(GAMEINFO_ROUND_FINAL);
      simulate();
      knockout->mRoundNumber = GAMEINFO_ROUND_FINISHED;
    }
  }
  // Goes through mCurrentCup and not cup, because the step above may have moved on to the
  // knockout.
  mCurrentCup->mGameNumber = 0;
}

void GameInfoManager::IncreaseGameNumber(bool nextRound) {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return;
  ++cup->mGameNumber;
  // Without nextRound the game number may come to rest at the round's number of games, which
  // DetermineNextMatchups takes as nothing left to play.
  if (nextRound && cup->mGameNumber >= GetNumGamesPerRound(cup->mRoundNumber)) IncreaseRoundNumber();
}

// Returns true only when it stops at a match with a human, with the game number still on it. The
// flags choose whether it stops there, simulates the games it passes and steps on.
bool GameInfoManager::DetermineNextMatchups(int flags) {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return false;
  StatsTracker* stats = StatsTracker::s_pInstance;
  while (cup->mRoundNumber != GAMEINFO_ROUND_FINISHED) {
    const int index = RecordIndex(cup, cup->mRoundNumber);
    const int games = GetNumGamesPerRound(cup->mRoundNumber);
    // A walk stops where the schedule holds no record (an unstarted cup,
    // or past the round's games).
    if (index < 0 || index >= cup->GetNumRounds() || cup->mGameNumber < 0 || cup->mGameNumber >= games) return false;
    BasicGameInfo* game = cup->GetGameInfo(index, cup->mGameNumber);
    // Points at the cup's own record, not a copy, so what is written through mGameInfo lands in
    // the schedule.
    if (mCurrentMode >= GM_FRIENDLY && mCurrentMode < GM_NUM_MODES) mGameInfo[mCurrentMode] = game;
    if ((flags & MATCHUP_STOP_AT_HUMAN) != 0 && IsHumanMatch(cup, game)) {
      const int pad = static_cast<int>(mMainUserPadNumber);
      // The main user's pad goes to the side of the user's team: 0 when it is the home team,
      // otherwise 1.
      if (pad >= 0 && pad < GAMEINFO_MAX_PADS)
        game->mPadSides[pad] = static_cast<s16>(game->mTeamIndex[0] == cup->mUserSelectedTeam ? 0 : 1);
      return true;
    }
    if ((flags & MATCHUP_SIMULATE) != 0 && stats != nullptr) {
      // The tracker needs the record before it can simulate, and the statistics are compiled from
      // the game just simulated.
      stats->SetBasicGameInfoPointer(game, true);
      stats->SimulateGame();
      stats->CompileEndOfGameStats();
    }
    // A walk that does not step would stand on this match for ever.
    if ((flags & MATCHUP_ADVANCE) == 0) return false;
    ++cup->mGameNumber;
    // The end of the round is left to the caller: the round number does not change here, and a
    // further call returns at the range test above.
    if (cup->mGameNumber == games) return false;
  }
  return false;
}

// Replays the round order of a tournament from its start up to the game now due. In the other
// modes the answer is true without a search.
bool GameInfoManager::HasHumanGameBeenPlayed() {
  if (mCurrentMode != GM_TOURNAMENT) return true;
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return false;
  short round = GetFirstRoundNumber();
  // At most every league round and the three knockout rounds.
  for (int step = 0; step < 64 && round != GAMEINFO_ROUND_FINISHED; ++step) {
    const bool current = round == cup->mRoundNumber;
    const int index = RecordIndex(cup, round);
    if (index < 0 || index >= cup->GetNumRounds()) return false;
    // Earlier rounds count in full, the current one up to the game due. In round 2 with game
    // number 1, the search covers rounds 0 and 1 and game 0 of round 2.
    const int games = current ? cup->mGameNumber : GetNumGamesPerRound(round);
    for (int g = 0; g < games && g < GetNumGamesPerRound(round); ++g)
      if (IsHumanMatch(cup, cup->GetGameInfo(index, g))) return true;
    // The current round is the last that can hold played games, so the search ends here.
    if (current) return false;
    round = GetNextRoundNumber(round);
  }
  return false;
}
