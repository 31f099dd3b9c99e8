// Simulated match results: the random draw of a computer match, the round's
// remaining matches, and the simulation table's reader.
#include "global/src/db/simulator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/global/src/math/random.h"
#include "global/src/db/gameinfo.h"
#include "sdk/hostio/hostio.h"

const ePlayerStats SIMULATOR_COLUMNS[SIMULATOR_NUM_COLUMNS] = {
    STATS_SHOTS_ON_GOAL,     STATS_GOALS_FOR,          STATS_GOALS_FOR_STS,  STATS_ASSISTS,
    STATS_FOULS,             STATS_POWERUPS_USED,      STATS_POWERUPS_HIT,   STATS_PASSES_MADE,
    STATS_PASSES_RECEIVED,   STATS_PASSES_INTERCEPTED, STATS_POSSESION_TIME, STATS_STEALS,
    STATS_HITS_MADE,         STATS_GOALS_FOR_ONE_TIMERS, STATS_STS_ATTEMPTS, STATS_PERFECT_PASSES,
};

namespace {

// Draws of regulation time, and the chances out of 100 of a home and an away goal in each.
constexpr int kRegulationDraws = 15;
constexpr u32 kHomeGoalBelow = 20;
constexpr u32 kAwayGoalBelow = 40;
// The chance out of 100 that the home side scores the deciding goal of a level match.
constexpr u32 kHomeDecidesBelow = 50;

// The table file's whole text; empty when it cannot be opened.
bool ReadTableFile(std::vector<char>& text) {
  HostIOFile* file = HostIOOpen(SIMULATOR_STATS_FILE, HOSTIO_READ);
  if (file == nullptr) return false;
  char chunk[1024];
  for (;;) {
    const std::int64_t n = HostIORead(file, chunk, sizeof chunk);
    if (n <= 0) break;
    text.insert(text.end(), chunk, chunk + n);
  }
  HostIOClose(file);
  return true;
}

bool StartsWith(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

}  // namespace

// ---- the table ---------------------------------------------------------------------------

void Simulator::ReadLine(const char* line, bool deviation) {
  // The key is the first field.
  const char* p = std::strchr(line, ',');
  for (int column = 0; p != nullptr && column < SIMULATOR_NUM_COLUMNS; ++column) {
    ++p;
    // A field is read as far as it is a decimal number; one with none reads 0.
    const float value = std::strtof(p, nullptr);
    StatsPair& entry = mStatistics[SIMULATOR_COLUMNS[column]];
    (deviation ? entry.mStandardDeviation : entry.mMean) = value;
    p = std::strchr(p, ',');
  }
}

void Simulator::ReadStats(const char* text, std::size_t size, const char* meanKey, const char* deviationKey) {
  bool haveMean = false, haveDeviation = false;
  std::size_t at = 0;
  char line[SIMULATOR_MAX_LINE + 1];
  while (at < size && !(haveMean && haveDeviation)) {
    // One line as the platform's line reader gives it: up to the line end
    // (kept) or SIMULATOR_MAX_LINE characters.
    std::size_t n = 0;
    while (at < size && n < SIMULATOR_MAX_LINE) {
      const char c = text[at++];
      line[n++] = c;
      if (c == '\n') break;
    }
    line[n] = '\0';
    // A zero byte ends the text the line compares and splits.
    if (!haveMean && StartsWith(line, meanKey)) {
      ReadLine(line, false);
      haveMean = true;
    } else if (!haveDeviation && StartsWith(line, deviationKey)) {
      ReadLine(line, true);
      haveDeviation = true;
    }
  }
}

void Simulator::InitializeStats() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return;
  const GameplaySettings& options = info->GetGameplayOptions();
  const int difficulty = options.SkillLevel == ROOKIE ? 1 : options.SkillLevel == PROFESSIONAL ? 2 : 3;
  const char* length = options.GameTime <= 120 ? " 120" : options.GameTime <= 300 ? " 300" : " 600";
  char meanKey[32], deviationKey[32];
  std::snprintf(meanKey, sizeof meanKey, "%d%s Average", difficulty, length);
  std::snprintf(deviationKey, sizeof deviationKey, "%d%s StdDev", difficulty, length);
  std::vector<char> text;
  if (!ReadTableFile(text)) return;
  ReadStats(text.data(), text.size(), meanKey, deviationKey);
}

// ---- simulated matches ---------------------------------------------------------------------

void StatsTracker::SimulateGame() {
  int goals[2] = {0, 0};
  for (int draw = 0; draw < kRegulationDraws; ++draw) {
    const u32 r = tzRandom(100, &tzDefaultSeed);
    const int side = r < kHomeGoalBelow ? 0 : r < kAwayGoalBelow ? 1 : -1;
    if (side < 0) continue;
    ++goals[side];
    TrackStat(STATS_GOALS_FOR, side, 0, -1, 0, 1);
  }
  if (goals[0] == goals[1]) {
    const int winner = tzRandom(100, &tzDefaultSeed) < kHomeDecidesBelow ? 0 : 1;
    ++goals[winner];
    TrackStat(STATS_GOALS_FOR, winner, 0, -1, 0, 1);
    TrackStat(STATS_OT_WIN, winner, 0, goals[0], goals[1], 0);
  } else {
    TrackStat(STATS_WIN, goals[0] > goals[1] ? 0 : 1, 0, goals[0], goals[1], 0);
  }
}

void StatsTracker::SimulateRemainingGames() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr || info->mCurrentCup == nullptr) return;
  BaseCup* cup = info->mCurrentCup;
  int round = cup->mRoundNumber;
  const int games = info->GetNumGamesPerRound(round);
  const int rounds = info->GetNumRounds();
  const eTeamID user = info->GetUserSelectedCupTeam();
  if (m_pSimulator != nullptr) m_pSimulator->InitializeStats();
  if (round == GAMEINFO_ROUND_QUARTER_FINAL) round = rounds - 3;
  if (round == GAMEINFO_ROUND_SEMI_FINAL) round = rounds - 2;
  if (round == GAMEINFO_ROUND_FINAL) round = rounds - 1;
  // The super-team game is always the user's; an unstarted or finished cup
  // has no round to play.
  if (round < 0 || round >= rounds) return;
  for (int i = 0; i < games; ++i) {
    BasicGameInfo* record = cup->GetGameInfo(round, i);
    if (record->mTeamIndex[0] == user || record->mTeamIndex[1] == user) continue;
    SetBasicGameInfoPointer(record, true);
    SimulateGame();
    CompileEndOfGameStats();
  }
}
