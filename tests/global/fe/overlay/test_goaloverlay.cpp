// The goal bar on its built package: what each goal's line says (first goal,
// equaliser, lead, hat trick, captain's and sidekicks' counts, super shots,
// own goals, overtime, the sniper trophy), the goal time, the titles of the
// end-of-match and highlight replays, the goals heard as game events, and its
// picture against reference/goal.png (each channel within 8 on 99.5 % of the
// pixels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "global/src/ai/player.h"
#include "global/src/fe/overlay/goaloverlay.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "tests/support/imagecompare.h"
#include "tests/support/overlayfixture.h"

using namespace overlaytest;

namespace {

constexpr u32 kFirst = 0x80675849u;
constexpr u32 kEqualiser = 0x43AB49F3u;
constexpr u32 kLead = 0x78446837u;
constexpr u32 kHatTrick = 0xD8976F68u;
constexpr u32 kCaptain = 0x3DE2ABC1u;
constexpr u32 kSidekicks = 0x091F7BA8u;
constexpr u32 kDouble = 0x831AAC58u;
constexpr u32 kOvertime = 0xAD90B5E0u;
constexpr u32 kOvertimeTime = 0x7244A05Fu;
constexpr u32 kSniper = 0x25801546u;
constexpr u32 kTitle = 0x4543196Bu;
constexpr u32 kMatchEnd = 0x09B4BC7Cu;

// The table's pattern with its arguments put in place of "{0}", "{1}" ...
std::u16string Fmt(u32 pattern, const std::vector<std::u16string>& args) {
  std::u16string p = Loc(pattern);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string mark = u"{" + std::u16string(1, char16_t(u'0' + i)) + u"}";
    for (std::size_t at = p.find(mark); at != std::u16string::npos; at = p.find(mark, at + args[i].size()))
      p.replace(at, mark.size(), args[i]);
  }
  return p;
}
std::u16string Fmt(u32 pattern, const std::u16string& a) { return Fmt(pattern, std::vector<std::u16string>{a}); }
std::u16string Fmt(u32 pattern, const std::u16string& a, const std::u16string& b) {
  return Fmt(pattern, std::vector<std::u16string>{a, b});
}

class GoalOverlayTest : public OverlayTest {
protected:
  void SetUp() override {
    OverlayTest::SetUp();
    if (HasFatalFailure()) return;
    m_Goal = PushAndLoad(new GoalOverlay(), "art/fe/goal_overlay.fen");
    ASSERT_NE(m_Goal, nullptr) << "the goal bar's package loads";
    for (int i = 0; i < 5; ++i) m_Players[i].m_ID = i;
  }

  // A goal event of the side as the match raises it, dispatched at once.
  void RaiseGoal(int side, cPlayer* scorer, u16 type = 0, u8 goals = 1, cPlayer* lastTouch = nullptr) {
    (side == 0 ? m_Home : m_Away).m_nScore += goals;
    GoalScoredData* data = GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
    ASSERT_NE(data, nullptr);
    data->uTeamIndex = u8(side);
    data->uNumGoalsScored = goals;
    data->uGoalType = type;
    data->pScorer = scorer;
    data->pLastTouch[side] = lastTouch;
    g_pEventManager->DispatchEvents();
  }
  std::u16string Line() const { return Wide(m_Goal->mDescriptionBuffer); }
  TLTextInstance* Text(const char* name) const {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_Goal->m_pFEPresentation, "Slide1", "Layer", name);
  }
  static std::u16string Vantor() { return Loc(tzStringLowerHash("NAME_VANTOR")); }
  static std::u16string Belmo() { return Loc(tzStringLowerHash("NAME_BELMO")); }

  GoalOverlay* m_Goal = nullptr;
  cPlayer m_Players[5];
};

// The lines of a match's goals in order, each after the one before.
TEST_F(GoalOverlayTest, EachGoalsLineFollowsTheScore) {
  struct Step {
    int side;
    int scorer;
    std::u16string line;
    const char* what;
  };
  const std::vector<Step> steps = {
      {0, 0, Loc(kFirst), "0-0, side 0 scores: the first goal"},
      {1, 2, Loc(kEqualiser), "1-0, side 1 scores: level"},
      {1, 3, Fmt(kLead, Belmo()), "1-1, side 1 scores: the lead"},
      {0, 0, Loc(kEqualiser), "1-2, side 0 scores: level again"},
      {0, 0, Fmt(kLead, Vantor()), "2-2, side 0 scores: the lead back"},
      {0, 0, Fmt(kCaptain, u"4", Vantor()), "3-2, the captain's fourth"},
      {1, 2, Fmt(kSidekicks, u"3", Belmo()), "4-2, side 1's third sidekick goal"},
  };
  for (const Step& step : steps) {
    RaiseGoal(step.side, &m_Players[step.scorer]);
    EXPECT_EQ(Line(), step.line) << step.what;
  }
  EXPECT_EQ(m_Goal->mCaptainGoals[0], 4);
  EXPECT_EQ(m_Goal->mSidekickGoals[1], 3);
  ASSERT_NE(Text("Description"), nullptr);
  EXPECT_EQ(Text("Description")->m_wcUserString, m_Goal->mDescriptionBuffer);
  EXPECT_EQ(Text("Name")->m_LocStrId, tzStringLowerHash("NAME_BELMO")) << "the scoring team's name";
}

TEST_F(GoalOverlayTest, ACaptainsThirdAtTwoNilIsAHatTrick) {
  RaiseGoal(0, &m_Players[0]);
  RaiseGoal(0, &m_Players[0]);
  RaiseGoal(0, &m_Players[0]);
  EXPECT_EQ(Line(), Fmt(kHatTrick, Vantor()));
  RaiseGoal(0, &m_Players[0]);
  EXPECT_EQ(Line(), Fmt(kCaptain, u"4", Vantor()));
}

TEST_F(GoalOverlayTest, ASuperShotCountsTwoForTheScorer) {
  RaiseGoal(0, &m_Players[0], GOAL_TYPE_DOUBLE_SUPER_SHOT, 2);
  EXPECT_EQ(Line(), Loc(kDouble));
  EXPECT_EQ(m_Goal->mCaptainGoals[0], 2) << "both goals to the captain's tally";
}

TEST_F(GoalOverlayTest, AnOwnGoalCreditsTheScoringSidesLastToucher) {
  RaiseGoal(1, &m_Players[0], GOAL_TYPE_OWN_GOAL, 1, &m_Players[2]);
  EXPECT_EQ(m_Goal->mSidekickGoals[1], 1) << "the sidekick who last had it, not the payload's scorer";
  EXPECT_EQ(m_Goal->mCaptainGoals[1], 0);
}

// A goal whose payload names no player (an own goal without a last toucher,
// or no scorer) still counts: as the captain's.
TEST_F(GoalOverlayTest, AGoalNamingNoPlayerCountsAsTheCaptains) {
  RaiseGoal(0, nullptr);
  EXPECT_EQ(m_Goal->mCaptainGoals[0], 1);
  RaiseGoal(1, &m_Players[2], GOAL_TYPE_OWN_GOAL, 1, nullptr);
  EXPECT_EQ(m_Goal->mCaptainGoals[1], 1);
  EXPECT_EQ(m_Goal->mSidekickGoals[1], 0);
  EXPECT_EQ(Line(), Loc(kEqualiser));
}

TEST_F(GoalOverlayTest, TheMysteryTeamsGoalsAreAllCaptainsGoalsWithoutAHatTrick) {
  GameInfoManager::s_pInstance->SetTeam(0, TEAM_DERIVEV);
  for (int i = 0; i < 3; ++i) RaiseGoal(0, &m_Players[2]);
  EXPECT_EQ(m_Goal->mCaptainGoals[0], 3);
  EXPECT_EQ(m_Goal->mSidekickGoals[0], 0);
  EXPECT_EQ(Line(), Fmt(kCaptain, u"3", Loc(tzStringLowerHash("NAME_DERIVEV"))));
}

TEST_F(GoalOverlayTest, OvertimeGoalsSayOvertimeWhateverTheScore) {
  // The statistics' flag alone is not overtime: the bar watches the match.
  StatsTracker::s_pInstance->mIsOvertime = true;
  Frame();
  EXPECT_FALSE(m_Goal->mIsInOvertime);
  g_pGame->InitGameState(GS_OVERTIME);
  Frame();
  EXPECT_TRUE(m_Goal->mIsInOvertime);
  RaiseGoal(0, &m_Players[0]);
  EXPECT_EQ(Line(), Loc(kOvertime)) << "even the first goal";
  EXPECT_EQ(Wide(m_Goal->mClockBuffer), Loc(kOvertimeTime));
  // The end of the game clears the tallies and the overtime.
  ASSERT_TRUE(GameEvents::Raise(GE_PRESENTATION_FINISHED));
  g_pEventManager->DispatchEvents();
  EXPECT_FALSE(m_Goal->mIsInOvertime);
  EXPECT_EQ(m_Goal->mCaptainGoals[0], 0);
  // The overtime's goal ended the game: the bar does not take overtime up
  // again, though the statistics still say the match went into it.
  g_pGame->InitGameState(GS_END_GAME);
  Frame();
  EXPECT_FALSE(m_Goal->mIsInOvertime);
}

TEST_F(GoalOverlayTest, TheTimeIsTheMatchClocksMinutesAndSeconds) {
  g_pGame->m_pGameClock->m_fTimer = 65.7f;
  RaiseGoal(0, &m_Players[0]);
  EXPECT_EQ(Wide(m_Goal->mClockBuffer), u"1:05");
  ASSERT_NE(Text("Time"), nullptr);
  EXPECT_TRUE(Text("Time")->IsVisible());
  g_pGame->m_pGameClock->m_fTimer = 130.0f;
  RaiseGoal(1, &m_Players[0]);
  EXPECT_EQ(Wide(m_Goal->mClockBuffer), u"2:10");
}

// Earning the sniper trophy in a cup match says so once; a friendly never.
TEST_F(GoalOverlayTest, TheSniperLineComesOnceInACupNeverInAFriendly) {
  // A friendly: the trophy cannot be won here.
  GameInfoManager::s_pInstance->SetTrophy(TROPHY_SNIPER_CUP);
  RaiseGoal(0, &m_Players[0]);
  EXPECT_EQ(Line(), Loc(kFirst));

  GameInfoManager::s_pInstance->mUserInfo.mTrophies[0] = 0;
  GameInfoManager::s_pInstance->mUserInfo.mTrophies[1] = 0;
  GameInfoManager::s_pInstance->mCurrentMode = GM_MUSHROOM_CUP;
  GoalOverlay cup;
  EXPECT_FALSE(cup.mHasSniperCup);
  cup.UpdateGoalInfo(0, 0, false, 1);
  EXPECT_EQ(Wide(cup.mDescriptionBuffer), Loc(kFirst));
  GameInfoManager::s_pInstance->SetTrophy(TROPHY_SNIPER_CUP);
  cup.UpdateGoalInfo(0, 0, false, 1);
  EXPECT_EQ(Wide(cup.mDescriptionBuffer), Loc(kSniper));
  cup.UpdateGoalInfo(1, 0, false, 1);
  EXPECT_NE(Wide(cup.mDescriptionBuffer), Loc(kSniper)) << "once only";
}

TEST_F(GoalOverlayTest, GoalsWithoutTheirPayloadAreIgnored) {
  ASSERT_TRUE(GameEvents::Raise(GE_GOAL_SCORED));
  PlayerAttackData* other = GameEvents::Raise<PlayerAttackData>(GE_GOAL_SCORED);
  ASSERT_NE(other, nullptr);
  g_pEventManager->DispatchEvents();
  EXPECT_EQ(m_Goal->mCaptainGoals[0] + m_Goal->mCaptainGoals[1] + m_Goal->mSidekickGoals[0] + m_Goal->mSidekickGoals[1], 0);
  EXPECT_EQ(m_Goal->mDescriptionBuffer[0], 0);
}

TEST_F(GoalOverlayTest, TitlesNameTheWinnerAndTheScore) {
  m_Home.m_nScore = 1;
  m_Away.m_nScore = 3;
  m_Goal->DoMatchEndOverlay();
  EXPECT_EQ(Wide(m_Goal->mScoresBuffer), Fmt(kTitle, {Belmo(), u"3", u"1"}));
  EXPECT_EQ(Line(), Fmt(kMatchEnd, Belmo(), Vantor()));
  EXPECT_FALSE(Text("Time")->IsVisible());

  // Level: side 1 is taken as the winner.
  m_Home.m_nScore = 2;
  m_Away.m_nScore = 2;
  m_Goal->SetWinnerTitle();
  EXPECT_EQ(Wide(m_Goal->mScoresBuffer).find(Belmo()), 0u);

  m_Goal->SetHighlightNumber(0);
  EXPECT_EQ(Text("Description")->m_LocStrId, tzStringLowerHash("HIGHLIGHTS1"));
  m_Goal->SetHighlightNumber(2);
  EXPECT_EQ(Line(), Fmt(tzStringLowerHash("HIGHLIGHTS2"), u"3"));
}

TEST_F(GoalOverlayTest, ShowingOrHidingRewindsTheBar) {
  EXPECT_FALSE(m_Goal->m_bVisible) << "made in match play, outside the replay";
  EXPECT_TRUE(m_Goal->mWasLastVisible) << "so that the replay shows it";
  Frame(0.4f);
  FEPresentation* presentation = m_Goal->m_pFEPresentation;
  ASSERT_GT(presentation->m_fCurrentTime, 0.0f);
  m_Goal->SetVisible(false);
  EXPECT_FALSE(m_Goal->m_bVisible);
  EXPECT_EQ(presentation->m_fCurrentTime, presentation->m_pActiveSlide->m_fStartTime);
  EXPECT_EQ(m_Goal->mPosition, POSITION_BOTTOM);
  EXPECT_EQ(m_Goal->mVisibilityMask, 0x10u);
}

#if TZ_RELEASE
TEST_F(GoalOverlayTest, TheCupWinLineNamesTheUsersTeam) {
  GameInfoManager::s_pInstance->SetMode(GM_MUSHROOM_CUP);
  GameInfoManager::s_pInstance->SetUserSelectedCupTeam(TEAM_QUERRA);
  m_Goal->DoCupWinOverlay();
  EXPECT_EQ(Wide(m_Goal->mScoresBuffer), Fmt(0xB49CF8B5u, Loc(tzStringLowerHash("NAME_QUERRA"))));
  EXPECT_FALSE(Text("Time")->IsVisible());
  Frame(0.3f);
  m_Goal->Restart();
  EXPECT_EQ(m_Goal->m_pFEPresentation->m_fCurrentTime, 0.0f);
}
#endif

// The bar over black a second after a first goal at 1:05.
TEST_F(GoalOverlayTest, TheGoalBarMatchesTheReference) {
  g_pGame->m_pGameClock->m_fTimer = 65.0f;
  RaiseGoal(0, &m_Players[0]);
  m_Goal->SetVisible(true);
  std::string file;
  for (int i = 0; i < 50; ++i) DrawnFrame(false, &file);
  DrawnFrame(true, &file);
  tests::image::Image shot;
  std::string error;
  ASSERT_TRUE(tests::image::ReadImage(file, &shot, &error)) << error;
  const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/goal.png";
#if TZ_RELEASE
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/goal_release";
#else
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/goal";
#endif
  const tests::image::CompareResult result = tests::image::CompareToReference(shot, reference, stem);
  EXPECT_TRUE(result.passed) << result.message;
  // The band is along the bottom edge: dark blue there, black at the top.
  const u8* band = shot.At(20, 448 - 30);
  EXPECT_GT(int(band[2]), int(band[0]) + 20);
  const u8* top = shot.At(20, 20);
  EXPECT_LT(int(top[0]) + int(top[1]) + int(top[2]), 30);
}

}  // namespace
