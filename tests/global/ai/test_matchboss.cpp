// The boss's countdown and attack in the match, and the development
// program's tilt cheat.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/global/src/core/config.h"
#include "global/src/db/gameinfo.h"
#include "global/src/ai/goalie.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/support/npcfixture.h"
#include "global/src/world/stadium.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// ---- the boss countdown ---------------------------------------------------------------------------

TEST_F(MatchTest, TheBossCountdownIsCancelledNearTheEndAndHeldWhileABiterWaits) {
  // The state is written straight into the field because InitGameState does more than change it:
  // entering a kick-off through it can raise the countdown, as the end of this test shows.
  g_pGame->m_eGameState = GS_GAMEPLAY;
  GameTweaks& t = *g_pGame->m_pGameTweaks;
  t.fGorathEndTime = 60.0f;
  g_pGame->ResetGorathTimer(5.0f);
  // A queued entry in the second team's list is enough to hold the countdown. The exact 5.0 after
  // a tick shows that no time at all was taken off.
  m_Teams[1].m_ePowerupList[1] = {POWER_UP_GRINDEL, 1};
  g_pGame->Update(kTick);
  EXPECT_FLOAT_EQ(g_pGame->mGorathTimer.GetSeconds(), 5.0f) << "held while a biter is queued";
  m_Teams[1].m_ePowerupList[1] = {};
  g_pGame->Update(kTick);
  EXPECT_LT(g_pGame->mGorathTimer.GetSeconds(), 5.0f);
  // This leaves 59 s to play against an end time of 60 s. Nearly 5 s were still on the countdown,
  // so a zero after one tick means it was cancelled, not that it ran out.
  g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration - 59.0f;
  g_pGame->Update(kTick);
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u) << "less than the end time left";
  // A kick-off raises a short countdown to 6 s.
  g_pGame->m_pGameClock->m_fTimer = 0.0f;
  g_pGame->ResetGorathTimer(2.0f);
  g_pGame->InitGameState(GS_KICKOFF);
  EXPECT_FLOAT_EQ(g_pGame->mGorathTimer.GetSeconds(), 6.0f);
  g_pGame->ResetGorathTimer(0.0f);
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u);
}

TEST_F(MatchTest, GorathRepeatGivesFourSeconds) {
  // The option is global, so it is on only around this one call. Left on, it would also reach the
  // second ResetGorath below, which must depend on the chance alone.
  Config::Global().Set("gorath_repeat", true);
  g_pGame->ResetGorath();
  Config::Global().Set("gorath_repeat", false);
  EXPECT_FLOAT_EQ(g_pGame->mGorathTimer.GetSeconds(), 4.0f);
  // With a negative end time, having 0 s left is still not below the limit, so the cancel near the
  // end of the match does not cut in.
  EXPECT_FLOAT_EQ(g_pGame->m_pGameTweaks->fGorathEndTime, -1.0f);
  g_pGame->m_pGameTweaks->fGorathChance = 0.0f;
  g_pGame->ResetGorath();
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u) << "no chance, no boss";
}

TEST_F(MatchTest, TheBossAttacksWhenItsCountdownEndsAndHidesAtTheKickOff) {
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = npcfixture::MakeBareNPCManager();
  Gorath& boss = *stadium.mpNPCManager->mpGorath;
  g_pGame->m_eGameState = GS_GAMEPLAY;
  g_pGame->m_pGameTweaks->fGorathEndTime = -1.0f;
  // The 0.1 s is split over two plays of 0.06 s: after the first about 0.04 s is left, and the
  // second carries it past zero.
  g_pGame->ResetGorathTimer(0.1f);
  // Each call counts the events handed out since the call before, which is why the last count
  // below is 0 after a 1.
  const auto attacks = [this] {
    int n = 0;
    for (u32 e : Dispatch()) n += e == GE_GORATH_APPEARS ? 1 : 0;
    return n;
  };
  Play(0.06f);
  EXPECT_EQ(attacks(), 0);
  EXPECT_FALSE(boss.mbAlive);
#if TZ_RELEASE
  // The release countdown stands still through a super shot.  The players sit
  // these updates out, so that the shooter stays in its shot.
  cPlayer* order[GAME_NUM_CHARACTERS];
  // The order is saved because the second play needs the real players back in the array.
  std::copy(g_pGame->m_pRandomPlayersArray, g_pGame->m_pRandomPlayersArray + GAME_NUM_CHARACTERS, order);
  std::fill(g_pGame->m_pRandomPlayersArray, g_pGame->m_pRandomPlayersArray + GAME_NUM_CHARACTERS, nullptr);
  cFielder* shooter = m_Fielders[0][0];
  shooter->PickupBall(m_Ball);
  shooter->m_eActionState = ACTION_SHOOT_TO_SCORE;
  for (int step = 0; step < 5; ++step) g_pGame->Update(kTick);
  EXPECT_EQ(attacks(), 0) << "held while the carrier takes a super shot";
  // Both holding conditions, the shot state and the carried ball, are undone before time runs
  // again; otherwise the attack expected below would not come.
  shooter->m_eActionState = ACTION_RUNNING_WB;
  shooter->ReleaseBall();
  std::copy(order, order + GAME_NUM_CHARACTERS, g_pGame->m_pRandomPlayersArray);
#endif
  Play(0.06f);
  EXPECT_EQ(attacks(), 1);
  EXPECT_TRUE(boss.mbAlive);
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u);
  Play(1.0f);
  EXPECT_EQ(attacks(), 0) << "once per countdown";
  // A kick-off sends the boss away and levels the pitch.
  boss.meGorathState = static_cast<eGorathState>(1);
  // The tilt starts away from zero so that the level pitch checked below must come from the
  // kick-off.
  Gorath::SetTiltParameters(3.0f);
  g_pGame->InitGameState(GS_KICKOFF);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_HIDDEN);
  EXPECT_EQ(Gorath::mfYAxisTilt, 0.0f);
  if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
}

// The release countdown also stands still while a goalkeeper is in one of
// its super-shot states; the development countdown runs on.
TEST_F(MatchTest, TheBossCountdownStandsThroughAKeepersSuperShotStatesInTheReleaseProgram) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  g_pGame->m_pGameTweaks->fGorathEndTime = -1.0f;
  // The players sit these updates out, so that nothing changes the states.
  std::fill(g_pGame->m_pRandomPlayersArray, g_pGame->m_pRandomPlayersArray + GAME_NUM_CHARACTERS, nullptr);
  struct Case {
    eGoalieActionState state;
    bool holds;
  } const cases[] = {
      {GOALIEACTION_MOVE, false},          {GOALIEACTION_DIVE_RECOVER, false},
      {GOALIEACTION_STS_SETUP, true},      {GOALIEACTION_STS, true},
      {GOALIEACTION_STS_RECOVER, true},    {GOALIEACTION_STS_ATTACK_SETUP, true},
      {GOALIEACTION_STS_ATTACK, true},     {GOALIEACTION_PASS, false},
  };
  for (int side = 0; side < 2; ++side) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "keeper " << side << " state " << c.state);
      m_Goalies[side]->mGoalieActionState = c.state;
      // Every row starts from a fresh 5 s, so time lost in a row that runs does not count against
      // the next.
      g_pGame->ResetGorathTimer(5.0f);
      for (int step = 0; step < 5; ++step) g_pGame->Update(kTick);
      // An exact comparison works here: a held countdown is left untouched, while a running one
      // drops below 5 on its first tick.
      const bool held = g_pGame->mGorathTimer.GetSeconds() == 5.0f;
      // In the development program the left factor is false, so even the super-shot rows expect
      // the countdown to run.
      EXPECT_EQ(held, TZ_RELEASE != 0 && c.holds);
      // Either keeper can hold the countdown, so this one returns to a state that does not before
      // the other is tried.
      m_Goalies[side]->mGoalieActionState = GOALIEACTION_MOVE;
    }
  }
  g_pGame->ResetGorathTimer(0.0f);
}

// The score tilt follows the development program's cheat; in the release
// program it follows the tilting-field option, which no demonstration match
// takes.
TEST_F(MatchTest, TheScoreTiltFollowsItsOptionAndTheReleaseDemonstrationIsLevel) {
  GameInfoManager::CreateInstance();
  GameInfoManager& info = *GameInfoManager::s_pInstance;
  g_pGame->m_eGameState = GS_GAMEPLAY;
  m_Teams[0].m_nScore = 2;
  struct Case {
    const char* what;
    u8 option;
    bool demo;
    bool tilts;
  } const cases[] = {
      {"off", 0, false, false},
      {"on", 1, false, true},
      {"on, in a demonstration", 1, true, TZ_RELEASE == 0},
      {"off, in a demonstration", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info.mUserInfo.mCheatOptions.mCheatTBD1Enabled = c.option;
    info.mCurrentMode = c.demo ? GM_DEMO : GM_FRIENDLY;
    // Both the eased value and the pitch's static tilt go back to level, since the expected figure
    // is for a single tick starting from 0.
    g_pGame->mfCheatTilt = 0.0f;
    Gorath::SetTiltParameters(0.0f);
    g_pGame->Update(kTick);
    if (c.tilts) {
      // Four to go: the distance left becomes 1 / (1/4 + 2 dt).
      EXPECT_NEAR(g_pGame->mfCheatTilt, 4.0f - 1.0f / (0.25f + 2.0f * kTick), 1e-5f);
      EXPECT_EQ(Gorath::mfYAxisTilt, g_pGame->mfCheatTilt);
    } else {
      EXPECT_EQ(g_pGame->mfCheatTilt, 0.0f);
      EXPECT_EQ(Gorath::mfYAxisTilt, 0.0f);
    }
  }
  GameInfoManager::DestroyInstance();
  // The tilt is static and outlives the test, so it is levelled for whatever runs next.
  Gorath::SetTiltParameters(0.0f);
  g_pGame->mfCheatTilt = 0.0f;
}

#if !TZ_RELEASE
TEST_F(MatchTest, TheTiltCheatEasesThePitchTowardTwiceTheGoalDifference) {
  GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  GameInfoManager::s_pInstance->mUserInfo.mCheatOptions.mCheatTBD1Enabled = 1;
  g_pGame->m_eGameState = GS_GAMEPLAY;
  m_Teams[0].m_nScore = 2;
  g_pGame->Update(kTick);
  // Four to go: the distance left becomes 1 / (1/4 + 2 dt).
  EXPECT_NEAR(g_pGame->mfCheatTilt, 4.0f - 1.0f / (0.25f + 2.0f * kTick), 1e-5f);
  EXPECT_EQ(Gorath::mfYAxisTilt, g_pGame->mfCheatTilt);
  // The easing alone only nears its target: after 2 s the distance left would be 1 / (1/4 + 4),
  // about 0.24. The exact 4.0 therefore depends on the final step being taken whole.
  for (int i = 0; i < 2000; ++i) g_pGame->Update(kTick);
  EXPECT_EQ(g_pGame->mfCheatTilt, 4.0f) << "taken outright once near";
  // At 2 to 7 the difference is -5, which doubles to -10 and is cut to -6. The pitch has to swing
  // from 4 through level to the other side.
  m_Teams[1].m_nScore = 7;
  for (int i = 0; i < 2000; ++i) g_pGame->Update(kTick);
  EXPECT_EQ(g_pGame->mfCheatTilt, -6.0f) << "at most 6 either way";
  GameInfoManager::DestroyInstance();
  Gorath::SetTiltParameters(0.0f);
}
#endif

}  // namespace matchcoretest
