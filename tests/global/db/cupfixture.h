// The fixture of the cup tests: a store and a tracker of their own, the two
// match teams the winner is read from, a fixed seed word, a fixed clock and
// a scratch host folder.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/global/src/core/config.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "tests/support/scratch_folder.h"

// Four teams of a lineup.
inline constexpr eTeamID W = TEAM_FENNET, X = TEAM_HULGAR, Y = TEAM_BELMO, Z = TEAM_VANTOR;

class CupTest : public ::testing::Test {
protected:
  void SetUp() override {
    Config::Global().Set("skipfe", false);
    Config::Global().Set("givealltrophies", false);
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    StatsTracker::DestroyInstance();
    StatsTracker::CreateInstance();
    tzDefaultSeed = 0x2468ACE1u;
    OSSetFixedTime(true, kClock);
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      g_pTeams[side] = &m_Teams[side];
    }
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
  }
  void TearDown() override {
    for (cTeam*& team : g_pTeams) team = nullptr;
    OSSetFixedTime(false, 0);
    StatsTracker::DestroyInstance();
    GameInfoManager::DestroyInstance();
    Config::Global().Set("givealltrophies", false);
  }

  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }
  static StatsTracker& Stats() { return *StatsTracker::s_pInstance; }

  // Selects a cup mode with the user on the lineup's first team and builds
  // its league from the lineup (sidekicks by position), round 0 entered.
  void StartLeague(eGameModes mode, std::initializer_list<eTeamID> lineup) {
    Info().SetMode(mode);
    int k = 0;
    for (eTeamID team : lineup) {
      m_Lineup[k] = team;
      m_Sidekicks[k] = static_cast<eSidekickID>(k % SK_NUM);
      ++k;
    }
    Info().SetUserSelectedCupTeam(m_Lineup[0]);
    Info().SetUserSelectedCupSidekick(m_Sidekicks[0]);
    Info().SetupRoundRobinSchedule(m_Lineup, m_Sidekicks);
    Info().IncreaseRoundNumber();
  }

  // The standings entry of a team in the current cup (the league in the Gorath cups).
  TeamStats* Entry(eTeamID team) {
    for (int k = 0; k < Info().GetNumPlayingTeams(); ++k) {
      TeamStats* e = Info().pGetTeamStatsByIndex(static_cast<unsigned short>(k));
      if (e->mTeamIndex == team) return e;
    }
    return nullptr;
  }

  // Plays the bound record to the score through the match's end: the teams'
  // scores and the tracker's winner.
  void EndMatch(int score0, int score1, bool overtime = false) {
    m_Teams[0].m_nScore = score0;
    m_Teams[1].m_nScore = score1;
    Stats().mIsOvertime = overtime;
    Stats().TrackWinner();
  }

  // The clock every case runs on: 1 March 2026, noon UTC, in ticks from 2000.
  static constexpr OSTime kClock = OSTime(825681600) * OS_TIMER_CLOCK;

  cTeam m_Teams[2];
  eTeamID m_Lineup[8] = {};
  eSidekickID m_Sidekicks[8] = {};
  ScratchFolder m_Host;
};
