// The AI scripts' question tuning, the distance ramps, the game, team, ball
// and player state questions, the facing, motion, openness, lane and goal
// questions, the team scripts and the root strategy.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "global/src/ai/field.h"
#include "global/src/ai/net.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/fuzzytweaks.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "global/src/ai/scripts/strategyscript.h"
#include "global/src/ai/scripts/teamscripts.h"
#include "engine/global/src/clock/clock.h"
#include "global/src/ai/skilltweaks.h"
#include "tests/global/ai/player_fixture.h"
#include "tests/global/ai/tuning_fixture.h"

namespace {

using playertest::V;

std::string ShippedFuzzyTweaks() {
  std::ifstream in(MD_FUZZYTWEAKS_INI, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- the tuning table --------------------------------------------------------------

class FuzzyTuningFile : public TuningFolder {};

#if !TZ_RELEASE
TEST_F(FuzzyTuningFile, AnEmptyFileGivesTheDefaultsAndValuesOfEveryKindConvert) {
  WriteIni(FUZZYTWEAKS_FILE_NAME, "");
  FuzzyTweaks tweaks;
  tweaks.Init();
  EXPECT_FLOAT_EQ(tweaks.vFarOpponentConfidenceDistance.x, 4.0f);
  EXPECT_FLOAT_EQ(tweaks.vFarOpponentConfidenceDistance.y, 15.0f);
  EXPECT_EQ(tweaks.nFacingNoConfidenceAngle, 25000);
  EXPECT_EQ(tweaks.nFacingFullConfidenceAngle, 5000);
  EXPECT_FLOAT_EQ(tweaks.vIdealTacklingDistance.x, 2.25f);
  EXPECT_FLOAT_EQ(tweaks.vIdealTacklingDistance.y, 1.1f);
  EXPECT_FLOAT_EQ(tweaks.fShotInPlayFullConfidenceDistance, 3.5f);
  EXPECT_FLOAT_EQ(tweaks.vControlConfidenceDistance.y, 0.2f);

  WriteIni(FUZZYTWEAKS_FILE_NAME,
           "Near 2 Ball No Confidence Dist = \"3.5\"\n"
           "Near 2 Ball Full Confidence Dist = true\n"
           "Facing Angle Full Confidence = 70000\n"
           "Pass Lane Max Width = 2\n");
  tweaks.Init();  // the reload reads the same object again
  EXPECT_FLOAT_EQ(tweaks.vNearBallConfidenceDistance.x, 3.5f);
  EXPECT_FLOAT_EQ(tweaks.vNearBallConfidenceDistance.y, 1.0f);
  EXPECT_EQ(tweaks.nFacingFullConfidenceAngle, 4464) << "the low 16 bits";
  EXPECT_FLOAT_EQ(tweaks.fPassLaneDistance, 2.0f);
  EXPECT_FLOAT_EQ(tweaks.vFarOpponentConfidenceDistance.x, 4.0f) << "untouched keys keep their defaults";
  EXPECT_EQ(ReadIni(FUZZYTWEAKS_FILE_NAME).find("Far 2"), std::string::npos) << "the file is never written";
}
#else
TEST_F(FuzzyTuningFile, AMissingReleaseKeyTakesTheSentinelAndIsNamed) {
  WriteIni(FUZZYTWEAKS_FILE_NAME, "Far 2 Opponent Min Dist = 4\nFacing Angle Max = 70000\n");
  FuzzyTweaks tweaks;
  ::testing::internal::CaptureStderr();
  tweaks.Init();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(tweaks.vFarOpponentConfidenceDistance.x, 4.0f);
  EXPECT_FLOAT_EQ(tweaks.vFarOpponentConfidenceDistance.y, FUZZYTWEAKS_MISSING_FLOAT);
  EXPECT_EQ(tweaks.nFacingFullConfidenceAngle, 4464);
  EXPECT_EQ(tweaks.nFacingNoConfidenceAngle, FUZZYTWEAKS_MISSING_ANGLE);
  EXPECT_FLOAT_EQ(tweaks.fGameTimeFarFromOver, FUZZYTWEAKS_MISSING_FLOAT);
  EXPECT_NE(report.find("\"Far 2 Opponent Max Dist\""), std::string::npos) << report;
  EXPECT_EQ(report.find("\"Far 2 Opponent Min Dist\""), std::string::npos) << report;
  int lines = 0;
  for (char c : report) lines += c == '\n';
  EXPECT_EQ(lines, FUZZYTWEAKS_NUM_KEYS - 2) << "each missing key once";
}
#endif

TEST_F(FuzzyTuningFile, TheShippedFileHoldsEveryKeyOfThisProgramAtItsDefaults) {
  WriteIni(FUZZYTWEAKS_FILE_NAME, ShippedFuzzyTweaks());
  Config store;
  store.LoadFromFile(FUZZYTWEAKS_FILE_NAME);
  KeyRecorder recorder;
  TweakReader reader(store, &recorder);
  FuzzyTweaks tweaks;
  tweaks.ReadKeys(reader);
  std::string missing;
  for (const std::string& key : recorder.missing) missing += "\n  \"" + key + "\"";
  EXPECT_TRUE(recorder.missing.empty()) << "keys the file lacks:" << missing;
#if TZ_RELEASE
  EXPECT_EQ(recorder.keys.size(), static_cast<size_t>(FUZZYTWEAKS_NUM_KEYS));
  ::testing::internal::CaptureStderr();
  tweaks.Init();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The release table's members at the development program's values.
  EXPECT_FLOAT_EQ(tweaks.vNearGoalieConfidenceDistance.x, 12.0f);
  EXPECT_FLOAT_EQ(tweaks.vCloseToSidelineDistanceConfidence.y, 0.5f);
  EXPECT_FLOAT_EQ(tweaks.vIdealDistanceForShooting.y, 6.5f);
  EXPECT_FLOAT_EQ(tweaks.fGameTimeNearlyOver, 0.6f);
  EXPECT_FLOAT_EQ(tweaks.fTiedScoreDelta, 1.5f);
  EXPECT_FLOAT_EQ(tweaks.vInterceptBallConfidenceDistance.x, 25.0f);
  EXPECT_EQ(tweaks.nFacingNoConfidenceAngle, 25000);
#else
  // Every value of the file is the one written in the code.
  Config defaults;
  TweakReader defaultReader(defaults);
  FuzzyTweaks().ReadKeys(defaultReader);
  for (const std::string& key : recorder.keys) {
    EXPECT_EQ(store.Get<float>(key.c_str(), -1.0f), defaults.Get<float>(key.c_str(), -2.0f)) << key;
  }
#endif
}

// ---- the questions over a bare match -------------------------------------------------

class FuzzyQuestions : public playertest::PlayerMatch {
protected:
  void SetUp() override {
    PlayerMatch::SetUp();
    WriteIni(FUZZYTWEAKS_FILE_NAME, ShippedFuzzyTweaks());
    g_pGame->m_pFuzzyTweaks->Init();
    m_SavedNetWidth = cNet::m_fNetWidth;
    cNet::m_fNetWidth = 3.0f;
    for (int side = 0; side < 2; ++side) {
      m_Nets[side] = std::make_unique<cNet>(side);
      m_Nets[side]->m_v3NetLocation = V(side == 0 ? -cField::mv3FieldPosition.x : cField::mv3FieldPosition.x, 0, 0);
      m_Teams[side].m_pNet = m_Nets[side].get();
    }
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_Teams[side].m_pBallInterceptOrderedFielders[i] = m_Fielders[side][i];
    }
  }
  void TearDown() override {
    FuzzyScriptClearGlobals();
    for (cTeam& team : m_Teams) team.m_pNet = nullptr;
    cNet::m_fNetWidth = m_SavedNetWidth;
    PlayerMatch::TearDown();
  }
  // Every player out of the way, far up the pitch and apart.
  void Scatter() {
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
        Place(m_Teams[side].m_pPlayers[i], V(-15.0f + 7.0f * static_cast<f32>(i), side == 0 ? -9.0f : 9.0f, 0));
      }
    }
  }
  std::unique_ptr<cNet> m_Nets[2];
  f32 m_SavedNetWidth = 0.0f;
};

TEST_F(FuzzyQuestions, TheRampSaturatesAndEqualEndsAnswerOne) {
  struct Case {
    f32 value, x, y, answer;
  };
  const Case cases[] = {{3.0f, 2.0f, 2.0f, 1.0f}, {-50.0f, 2.0f, 2.0f, 1.0f}, {10.0f, 10.0f, 2.0f, 0.0f},
                        {2.0f, 10.0f, 2.0f, 1.0f}, {6.0f, 10.0f, 2.0f, 0.5f}, {12.0f, 10.0f, 2.0f, 0.0f},
                        {0.0f, 10.0f, 2.0f, 1.0f}, {15.0f, 10.0f, 20.0f, 0.5f}, {25.0f, 10.0f, 20.0f, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ConfidenceRamp(c.value, c.x, c.y), c.answer) << c.value << " on " << c.x << ".." << c.y;
  }
  EXPECT_FLOAT_EQ(ConfidenceRamp(std::nanf(""), 10.0f, 2.0f), 0.0f);
}

TEST_F(FuzzyQuestions, TwoPlayerRampsPickTheKeeperTeammateOrOpponentPair) {
  Scatter();
  cFielder* a = m_Fielders[0][0];
  Place(a, V(0, 0, 0));
  for (Goalie* keeper : m_Goalies) {
    Place(keeper, V(12.0f, 0, 0));
    EXPECT_FLOAT_EQ(NearTo(a, keeper), 0.0f);
    EXPECT_FLOAT_EQ(NearTo(keeper, a), 0.0f);
    Place(keeper, V(0, 1.0f, 0));
    EXPECT_FLOAT_EQ(NearTo(a, keeper), 1.0f);
    // Halfway only on the keeper's ramp (a teammate's or an opponent's would
    // answer 0.21 or 0).
    Place(keeper, V(6.5f, 0, 0));
    EXPECT_FLOAT_EQ(NearTo(a, keeper), 0.5f);
    EXPECT_FLOAT_EQ(NearTo(keeper, a), 0.5f);
    Place(keeper, V(-19.0f, 9.0f, 0));
  }
  Place(m_Fielders[0][1], V(4.5f, 0, 0));
  EXPECT_FLOAT_EQ(NearTo(a, m_Fielders[0][1]), 0.5f);
  Place(m_Fielders[1][1], V(0, -4.0f, 0));
  EXPECT_FLOAT_EQ(NearTo(a, m_Fielders[1][1]), 0.5f);
  EXPECT_FLOAT_EQ(NearTo(m_Fielders[1][1], a), 0.5f);
  // Far from an opponent 9.5 m away: (9.5 - 4) / (15 - 4).
  Place(m_Fielders[1][1], V(0, 9.5f, 0));
  EXPECT_FLOAT_EQ(FarTo(a, m_Fielders[1][1]), 0.5f);
  EXPECT_FLOAT_EQ(NearTo(a, nullptr), 0.0f);
  // The mark and "me" questions need the script's fielder and mark.
  EXPECT_FLOAT_EQ(NearToMark(a), 0.0f);
  EXPECT_FLOAT_EQ(NearToMe(m_Fielders[0][1]), 0.0f);
  a->m_pMark = m_Fielders[1][1];
  FuzzyScriptSetCurrentFielder(a);
  EXPECT_FLOAT_EQ(FarToMark(a), 0.5f);
  EXPECT_FLOAT_EQ(NearToMe(m_Fielders[0][1]), 0.5f);
  a->m_pMark = nullptr;
}

TEST_F(FuzzyQuestions, NetsAreMeasuredToTheGoalMouthAndTheBallToTheCurrentFieldersNets) {
  Scatter();
  const f32 goalX = cField::mv3FieldPosition.x;
  cFielder* f = m_Fielders[1][0];  // side 1 attacks the net of side 0 at -x
  // 5 m wide of the post (half width 1.5), level with the goal line.
  Place(f, V(-goalX, 6.5f, 0));
  const tzVector3 mouth = GoalMouthPoint(m_Nets[0].get(), f->m_v3Position);
  EXPECT_FLOAT_EQ(mouth.y, 1.5f);
  EXPECT_FLOAT_EQ(mouth.x, -goalX);
  // Close to their net: (5 - 10) / (2 - 10) = 0.625 (to the centre it would be 0.35).
  EXPECT_FLOAT_EQ(CloseToTheirNet(f), 0.625f);
  EXPECT_FLOAT_EQ(FarToMyNet(f), 1.0f);
  // Straight in front: to the goal line.
  Place(f, V(-goalX + 6.0f, 0.5f, 0));
  EXPECT_FLOAT_EQ(CloseToTheirNet(f), 0.5f);

  m_Ball->m_v3Position = V(goalX - 6.0f, 0, 0);
  EXPECT_FLOAT_EQ(CloseToMyNetB(m_Ball), 0.0f) << "no current fielder";
  FuzzyScriptSetCurrentFielder(f);
  EXPECT_FLOAT_EQ(CloseToMyNetB(m_Ball), 0.5f);
  EXPECT_FLOAT_EQ(CloseToTheirNetB(m_Ball), 0.0f);
  // Ideal shooting distance: 1 at 10 m, 0.5 at 6.75 m and 13.25 m, 0 at 3.5 m.
  for (const auto& [d, answer] : {std::pair{10.0f, 1.0f}, std::pair{6.75f, 0.5f}, std::pair{13.25f, 0.5f},
                                  std::pair{3.5f, 0.0f}, std::pair{20.0f, 0.0f}}) {
    Place(f, V(-goalX + d, 0, 0));
    EXPECT_NEAR(AtIdealDistanceForShooting(f), answer, 1e-5f) << d;
  }
}

TEST_F(FuzzyQuestions, BoundaryBallAndTackleRamps) {
  Scatter();
  cFielder* f = m_Fielders[0][2];
  Place(f, V(0, 0, 0));
  EXPECT_FLOAT_EQ(FarFromSideline(f), 1.0f);
  EXPECT_FLOAT_EQ(NearToSideline(f), 0.0f);
  EXPECT_FLOAT_EQ(CloseToSideline(f), 0.0f);
  for (const tzVector3& at : {V(0, cField::mv3FieldPosition.y - 1.0f, 0), V(0, 1.0f - cField::mv3FieldPosition.y, 0),
                              V(cField::mv3FieldPosition.x - 1.0f, 0, 0), V(1.0f - cField::mv3FieldPosition.x, 0, 0)}) {
    Place(f, at);
    EXPECT_NEAR(CloseToSideline(f), 2.0f / 3.0f, 1e-5f) << at.x << ", " << at.y;
    EXPECT_FLOAT_EQ(FarFromSideline(f), 0.0f);
  }
  // The ball: a non-owner 0.1 m away controls nothing; the owner does.
  Place(f, V(0, 0, 0));
  m_Ball->m_v3Position = V(0.1f, 0, 0);
  EXPECT_FLOAT_EQ(InControlOfBall(f), 0.0f);
  m_Ball->m_pOwner = f;
  EXPECT_FLOAT_EQ(InControlOfBall(f), 1.0f);
  m_Ball->m_pOwner = nullptr;
  m_Ball->m_v3Position = V(0, 0, 0.15f);
  EXPECT_FLOAT_EQ(High(m_Ball), 0.0f);
  m_Ball->m_v3Position = V(0, 0, 0.85f);
  EXPECT_FLOAT_EQ(High(m_Ball), 0.5f);
  EXPECT_FLOAT_EQ(High(nullptr), 0.0f);
  // Tackling peaks at 2.25 m, 0 at 1.15 m and 3.35 m.
  cFielder* g = m_Fielders[1][2];
  for (const auto& [d, answer] :
       {std::pair{2.25f, 1.0f}, std::pair{1.15f, 0.0f}, std::pair{3.35f, 0.0f}, std::pair{2.8f, 0.5f}}) {
    Place(g, V(d, 0, 0));
    EXPECT_NEAR(AtIdealDistanceForTackling(f, g), answer, 1e-5f) << d;
  }
}

TEST_F(FuzzyQuestions, TimeAndScore) {
  g_pGame->m_fGameDuration = 100.0f;
  struct Case {
    f32 elapsed, farFrom, nearly, closeTo;
  };
  for (const Case& c : {Case{0.0f, 1.0f, 0.0f, 0.0f}, Case{70.0f, 0.375f, 0.25f, 0.0f},
                        Case{90.0f, 0.125f, 0.75f, 0.5f}, Case{100.0f, 0.0f, 1.0f, 1.0f}}) {
    g_pGame->m_pGameClock->m_fTimer = c.elapsed;
    EXPECT_NEAR(TimeFarFromOver(g_pGame), c.farFrom, 1e-5f) << c.elapsed;
    EXPECT_NEAR(TimeNearlyOver(g_pGame), c.nearly, 1e-5f) << c.elapsed;
    EXPECT_NEAR(TimeCloseToOver(g_pGame), c.closeTo, 1e-5f) << c.elapsed;
  }
  m_Teams[0].m_nScore = 1;
  m_Teams[1].m_nScore = 1;
  EXPECT_FLOAT_EQ(Tied(&m_Teams[0]), 1.0f);
  EXPECT_FLOAT_EQ(Winning(&m_Teams[0]), 0.0f);
  EXPECT_FLOAT_EQ(Losing(&m_Teams[0]), 0.0f);
  m_Teams[0].m_nScore = 2;
  EXPECT_FLOAT_EQ(Winning(&m_Teams[0]), 0.4f);
  EXPECT_NEAR(Tied(&m_Teams[0]), 1.0f / 3.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Losing(&m_Teams[0]), 0.0f);
  EXPECT_FLOAT_EQ(Losing(&m_Teams[1]), 0.4f);
  EXPECT_NEAR(Tied(&m_Teams[1]), 1.0f / 3.0f, 1e-6f);
  m_Teams[0].m_nScore = 4;
  EXPECT_FLOAT_EQ(Winning(&m_Teams[0]), 1.0f);
  EXPECT_FLOAT_EQ(Tied(&m_Teams[0]), 0.0f);
  EXPECT_FLOAT_EQ(Winning(nullptr), 0.0f);
}

TEST_F(FuzzyQuestions, PassesAndShotsInPlay) {
  Scatter();
  cFielder* passer = m_Fielders[0][0];
  cFielder* receiver = m_Fielders[0][1];
  Place(receiver, V(0, 0, 0));
  FuzzyScriptSetCurrentFielder(receiver);
  EXPECT_FLOAT_EQ(IsPassInPlay(), 0.0f) << "no pass target";
  m_Ball->m_pPassTarget = receiver;
  m_Ball->m_pPrevOwner = passer;
  struct Case {
    f32 distance, inPlay, plain, perfect;
  };
  for (const Case& c : {Case{1.0f, 0.4f, 0.0f, 0.8f}, Case{1.25f, 0.5f, 0.0f, 1.0f}, Case{2.5f, 1.0f, 0.0f, 1.0f},
                        Case{8.0f, 1.0f, 0.0f, 1.0f}}) {
    m_Ball->m_v3Position = V(c.distance, 0, 0);
    EXPECT_FLOAT_EQ(IsPassInPlay(), c.inPlay) << c.distance;
    m_Ball->mbIsPerfectPass = false;
    EXPECT_FLOAT_EQ(IsPerfectPassInPlay(), c.plain) << c.distance;
    m_Ball->mbIsPerfectPass = true;
#if TZ_RELEASE
    EXPECT_FLOAT_EQ(IsPerfectPassInPlay(), 1.0f) << c.distance;
#else
    EXPECT_FLOAT_EQ(IsPerfectPassInPlay(), c.perfect) << c.distance;
#endif
  }
  // A keeper's pass: the plain share (release: 1 at any distance).
  m_Ball->m_pPrevOwner = m_Goalies[0];
  m_Ball->mbIsPerfectPass = false;
  m_Ball->m_v3Position = V(1.0f, 0, 0);
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(IsPerfectPassInPlay(), 1.0f);
#else
  EXPECT_FLOAT_EQ(IsPerfectPassInPlay(), 0.4f);
#endif
  // A shot in flight, 1.75 m from its shooter: half in play.
  m_Ball->m_pPassTarget = nullptr;
  m_Ball->m_pPrevOwner = passer;
  Place(passer, V(0, 0, 0));
  m_Ball->m_v3Position = V(0, 1.75f, 0);
  EXPECT_FLOAT_EQ(IsShotInPlay(), 0.0f) << "no shot";
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  EXPECT_FLOAT_EQ(IsShotInPlay(), 0.5f);
  m_Ball->m_tShotTimer.SetSeconds(0.0f);
  m_Ball->m_pPrevOwner = nullptr;
}

TEST_F(FuzzyQuestions, InterceptOrderClosestAndGonnaGetBall) {
  Scatter();
  m_Ball->m_v3Position = V(0, 0, 0);
  // Times 0, 1.5, 3, 3 s; distances 0, 12.5, 25, 25 m.
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      const f32 share = i < 3 ? static_cast<f32>(i) * 0.5f : 1.0f;
      m_Teams[side].mfBallInterceptTimes[i] = 3.0f * share;
      Place(m_Fielders[side][i], V(25.0f * share, side == 0 ? 0.0f : 0.0001f, 0));
    }
  }
  EXPECT_NEAR(AbleToInterceptBall(m_Fielders[0][1]), 0.5f, 1e-4f);
  EXPECT_NEAR(AbleToInterceptBall(m_Fielders[0][3]), 0.0f, 1e-4f);
  Freeze(m_Fielders[0][0], true);
  EXPECT_FLOAT_EQ(AbleToInterceptBall(m_Fielders[0][0]), 0.0f) << "incapacitated";
  Freeze(m_Fielders[0][0], false);

  // Team 0's second (0.5) behind the other team's first (1) only: 5/7.
  EXPECT_NEAR(ClosestToBallAmongstMyTeam(m_Fielders[0][1]), 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(ClosestToBall(m_Fielders[0][1]), 5.0f / 7.0f, 1e-6f);
  // Two abler opponents, the third not: 5/7 for the first of its team.
  m_Teams[1].mfBallInterceptTimes[1] = 0.0f;
  Place(m_Fielders[1][1], V(0.0f, 0.0001f, 0));
  Place(m_Fielders[0][0], V(2.5f, 0, 0));
  m_Teams[0].mfBallInterceptTimes[0] = 0.3f;
  EXPECT_NEAR(ClosestToBall(m_Fielders[0][0]), 5.0f / 7.0f, 1e-6f);
  // Every opponent less able: 1.
  Place(m_Fielders[0][0], V(0, 0, 0));
  m_Teams[0].mfBallInterceptTimes[0] = 0.0f;
  Place(m_Fielders[1][0], V(1.0f, 0, 0));
  Place(m_Fielders[1][1], V(1.0f, 0, 0));
  EXPECT_FLOAT_EQ(ClosestToBall(m_Fielders[0][0]), 1.0f);

  // GonnaGetBall: equally placed first interceptors share; a holder against
  // one neither chasing nor able takes it all.
  Place(m_Fielders[1][0], V(0, 0.0001f, 0));
  m_Teams[1].mfBallInterceptTimes[0] = 0.0f;
  m_Fielders[0][0]->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
  m_Fielders[1][0]->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
#if !TZ_RELEASE
  EXPECT_NEAR(GonnaGetBall(&m_Teams[0]), 0.5f, 1e-5f);
#endif
  m_Fielders[1][0]->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  m_Fielders[1][0]->m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  m_Fielders[0][0]->m_pBall = m_Ball;
  EXPECT_FLOAT_EQ(GonnaGetBall(&m_Teams[0]), 1.0f);
  EXPECT_FLOAT_EQ(GonnaGetBall(&m_Teams[1]), 0.0f);
  m_Fielders[0][0]->m_pBall = nullptr;
}

TEST_F(FuzzyQuestions, PlayerStates) {
  cFielder* f = m_Fielders[0][1];
  // StrategicBallOwner: owning whatever the desire, receiving a pass in flight.
  f->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  m_Ball->m_pPassTarget = f;
  EXPECT_FLOAT_EQ(StrategicBallOwner(f), 0.8f);
  m_Ball->m_pPassTarget = nullptr;
  m_Ball->m_pOwner = f;
  EXPECT_FLOAT_EQ(StrategicBallOwner(f), 1.0f);
  m_Ball->m_pOwner = nullptr;
  f->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  EXPECT_FLOAT_EQ(StrategicBallOwner(f), 0.0f);

  // ChasingBall by desire (release: a user-controlled player by its place).
  f->m_eFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
  EXPECT_FLOAT_EQ(ChasingBall(f), 1.0f);
  f->m_eFielderDesireState = FIELDERDESIRE_USER_CONTROLLED;
  f->m_ePrevFielderDesireState = FIELDERDESIRE_INTERCEPT_BALL;
#if TZ_RELEASE
  EXPECT_NEAR(ChasingBall(f), 2.0f / 3.0f, 1e-6f) << "second of its team's order";
#else
  EXPECT_FLOAT_EQ(ChasingBall(f), 0.75f);
#endif
  EXPECT_FLOAT_EQ(ChasingBall(m_Goalies[0]), 0.0f);

  // Crisp states.
  m_Teams[0].mpCurrentSituation = SITUATION_DEFENSE;
  m_Teams[0].meCurrentTeamStyle = TEAM_STYLE_PASSIVE;
  EXPECT_FLOAT_EQ(Defensive(&m_Teams[0]), 1.0f);
  EXPECT_FLOAT_EQ(Offensive(&m_Teams[0]), 0.0f);
  EXPECT_FLOAT_EQ(Passive(&m_Teams[0]), 1.0f);
  EXPECT_FLOAT_EQ(Moderate(&m_Teams[0]), 0.0f);
  f->m_eRole = ROLE_WINGER;
  EXPECT_FLOAT_EQ(Winger(f), 1.0f);
  EXPECT_FLOAT_EQ(Striker(f), 0.0f);
  EXPECT_FLOAT_EQ(Striker(nullptr), 0.0f);
  EXPECT_FLOAT_EQ(Loose(nullptr), 0.0f);
  EXPECT_EQ(GoalieOf(f), m_Goalies[0]);
  EXPECT_EQ(OpponentGoalieOf(f), m_Goalies[1]);
  EXPECT_EQ(GoalieOf(nullptr), nullptr);
  EXPECT_EQ(&PositionOf<cFielder*>(f), &f->m_v3Position);
}

TEST_F(FuzzyQuestions, LikelyToUsePowerupIsTheSmallerOfAbleAndAFreshRoll) {
  cFielder* f = m_Fielders[0][0];
  m_Teams[0].m_ePowerupList[0].type = POWER_UP_NONE;
  m_Teams[0].m_ePowerupList[1].type = POWER_UP_STAR;
  f32 saved[SKILL_NUM_USAGE_CHANCES];
  std::memcpy(saved, g_sSkillTweaks[0].PowerupUsageChance, sizeof saved);
  for (f32& chance : g_sSkillTweaks[0].PowerupUsageChance) chance = 2.0f;  // a roll that always wins
  EXPECT_FLOAT_EQ(LikelyToUsePowerup(f, POWER_UP_STAR), 1.0f) << "the second slot when the first is empty";
  EXPECT_FLOAT_EQ(LikelyToUsePowerup(f, POWER_UP_GREEN_SHELL), 0.0f) << "another kind";
  f->m_nPowerupAnimID = 3;
  EXPECT_FLOAT_EQ(LikelyToUsePowerup(f, POWER_UP_STAR), 0.0f) << "busy with an item";
  f->m_nPowerupAnimID = -1;
  // An even chance: each ask rolls afresh, so the answers differ.
  for (f32& chance : g_sSkillTweaks[0].PowerupUsageChance) chance = 0.5f;
  f32 low = 1.0f, high = 0.0f;
  for (int i = 0; i < 40; ++i) {
    const f32 a = LikelyToUsePowerup(f, POWER_UP_STAR);
    low = a < low ? a : low;
    high = a > high ? a : high;
  }
  EXPECT_LT(low, high);
  std::memcpy(g_sSkillTweaks[0].PowerupUsageChance, saved, sizeof saved);
}

// ---- facing, motion, openness, lanes and the goal ------------------------------------------

class FuzzyGeometry : public FuzzyQuestions {
protected:
  // Every player far aside: at least 11 m from the x axis and from the origin.
  void FarAside() {
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
        cPlayer* p = m_Teams[side].m_pPlayers[i];
        Place(p, V(-16.0f + 8.0f * static_cast<f32>(i), side == 0 ? -11.0f : 11.0f, 0));
        p->m_v3Velocity = V(0, 0, 0);
      }
    }
  }
  static u16 Angle(f32 degrees) { return static_cast<u16>(static_cast<s32>(degrees * 65536.0f / 360.0f)); }
  cNet* TheirNet() { return m_Nets[1].get(); }  // the net team 0 attacks, at +x
};

TEST_F(FuzzyGeometry, FacingByTheAngleOffTheLineToTheOther) {
  FarAside();
  cFielder* a = m_Fielders[0][0];
  cFielder* b = m_Fielders[1][0];
  Place(a, V(0, 0, 0));
  Place(b, V(10, 0, 0));
  struct Case {
    u16 facing;
    f32 answer;
  };
  const Case cases[] = {{0, 1.0f},     {5000, 1.0f},  {static_cast<u16>(-5000), 1.0f}, {15000, 0.5f},
                        {static_cast<u16>(-15000), 0.5f}, {25000, 0.0f}, {30000, 0.0f}, {0x8000, 0.0f}};
  for (const Case& c : cases) {
    a->m_aActualFacingDirection = c.facing;
    EXPECT_NEAR(Facing(a, b), c.answer, 1e-5f) << c.facing;
  }
  // Toward b at (0, 10): a quarter turn.
  Place(b, V(0, 10, 0));
  a->m_aActualFacingDirection = 0x4000;
  b->m_aActualFacingDirection = 0xC000;
  EXPECT_FLOAT_EQ(Facing(a, b), 1.0f);
  EXPECT_FLOAT_EQ(FaceToFace(a, b), 1.0f);
  b->m_aActualFacingDirection = 0x4000;
  EXPECT_FLOAT_EQ(FaceToFace(a, b), 0.5f);
  EXPECT_FLOAT_EQ(FacingMe(b), 0.0f) << "no current fielder";
  FuzzyScriptSetCurrentFielder(a);
  b->m_aActualFacingDirection = 0xC000;
  EXPECT_FLOAT_EQ(FacingMe(b), 1.0f);
  EXPECT_FLOAT_EQ(Facing(nullptr, b), 0.0f);
}

TEST_F(FuzzyGeometry, ClosingAndSeparatingSpeedsAndTheLeadAlongX) {
  FarAside();
  cFielder* a = m_Fielders[0][0];
  cFielder* b = m_Fielders[1][0];
  struct Case {
    tzVector3 va, vb;
    f32 closing, separating;
  };
  const Case cases[] = {
      {V(3.5f, 0, 0), V(-3.5f, 0, 0), 1.0f, 0.0f},  // running at each other
      {V(3.5f, 0, 0), V(0, 0, 0), 0.5f, 0.0f},      // one walking at the other
      {V(0, 0, 0), V(-3.5f, 0, 0), 0.5f, 0.0f},
      {V(-3.5f, 0, 0), V(0, 0, 0), 0.0f, 0.5f},     // walking away
      {V(0, 5, 0), V(0, 5, 0), 0.0f, 0.0f},         // side by side
      {V(3.5f, 0, 9), V(0, 0, -9), 0.5f, 0.0f},     // heights do not count
  };
  Place(a, V(0, 0, 0));
  Place(b, V(10, 0, 0));
  for (const Case& c : cases) {
    a->m_v3Velocity = c.va;
    b->m_v3Velocity = c.vb;
    EXPECT_NEAR(ClosingTo(a, b), c.closing, 1e-5f) << c.va.x << " " << c.vb.x;
    EXPECT_NEAR(ClosingTo(b, a), c.closing, 1e-5f) << "symmetric";
    EXPECT_NEAR(SeparatingFrom(a, b), c.separating, 1e-5f);
  }
  // On one spot there is no direction between them: 0, no NaN.
  Place(b, V(0, 0, 0));
  a->m_v3Velocity = V(3.5f, 0, 0);
  EXPECT_EQ(ClosingTo(a, b), 0.0f);
  EXPECT_EQ(SeparatingFrom(a, b), 0.0f);

  // Team 0 attacks the net at +x, team 1 the one at -x: full at 5 m along x.
  cFielder* mate = m_Fielders[0][1];
  Place(mate, V(0, 7, 0));
  for (f32 x : {5.0f, 2.5f, 0.0f, -2.5f, 8.0f}) {
    Place(a, V(x, -3, 0));
    EXPECT_NEAR(UpfieldFrom(a, mate), x > 0.0f ? std::fmin(x / 5.0f, 1.0f) : 0.0f, 1e-6f) << x;
    EXPECT_NEAR(DownfieldFrom(a, mate), x < 0.0f ? std::fmin(-x / 5.0f, 1.0f) : 0.0f, 1e-6f) << x;
  }
  Place(b, V(-2.5f, 0, 0));
  Place(m_Fielders[1][1], V(0, 0, 0));
  EXPECT_FLOAT_EQ(UpfieldFrom(b, m_Fielders[1][1]), 0.5f);
  EXPECT_FLOAT_EQ(DownfieldFrom(m_Fielders[1][1], b), 0.5f);
  EXPECT_FLOAT_EQ(UpfieldFrom(a, nullptr), 0.0f);
}

TEST_F(FuzzyGeometry, InBetweenIsAConeFromTheStartAndZeroPastTheEnds) {
  const tzVector3 A = V(0, 0, 0), B = V(10, 0, 0);
  struct Case {
    tzVector3 p;
    f32 answer;
  };
  const Case cases[] = {
      {V(5, 0, 0), 1.0f},                       // on the segment
      {V(0.5f, 0, 0), 1.0f},
      {V(11, 0.5f, 0), 0.0f},                   // past B
      {V(-1, 0.5f, 0), 0.0f},                   // before A
      {V(2.5f, 1, 0), 1.0f - 1.0f / 8.5f},      // the cone 8.5 wide there
      {V(0.5f, 1, 0), 0.5f},                    // at its narrowest, 2 wide
      {V(8, 7.5f, 0), 0.5f},                    // at its widest, 15
      {V(8, 20, 0), 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(InBetween(c.p, A, B), c.answer, 1e-5f) << c.p.x << ", " << c.p.y;

  // Between the ball or another fielder and the fielder's own net (-x for
  // team 0).
  FarAside();
  cFielder* f = m_Fielders[0][0];
  Place(f, V(-10, 0, 0));
  PlaceBall(V(0, 0, 0));
  EXPECT_FLOAT_EQ(InBetweenMyNetAnd(f, m_Ball), 1.0f);
  Place(m_Fielders[1][0], V(0, 0, 0));
  EXPECT_FLOAT_EQ(InBetweenMyNetAnd(f, m_Fielders[1][0]), 1.0f);
  Place(f, V(5, 0, 0));
  EXPECT_FLOAT_EQ(InBetweenMyNetAnd(f, m_Ball), 0.0f) << "behind the ball";
  EXPECT_FLOAT_EQ(InBetweenMyNetAnd(f, static_cast<cBall*>(nullptr)), 0.0f);
}

TEST_F(FuzzyGeometry, OpenWeighsCrowdersByIndexOrderAndSkipsTheIncapacitated) {
  FarAside();
  cFielder* f = m_Fielders[0][0];
  Place(f, V(0, 0, 0));
  EXPECT_FLOAT_EQ(Open(f), 1.0f);
  Place(m_Fielders[1][0], V(3, 0, 0));
  EXPECT_FLOAT_EQ(Open(f), 0.5f);
  Place(m_Fielders[1][2], V(0, -3, 0));
  EXPECT_FLOAT_EQ(Open(f), 0.25f);
  // By index, not by distance: 4 m (0.25) first, then 1 m (1.0) at half weight.
  Place(m_Fielders[1][0], V(4, 0, 0));
  Place(m_Fielders[1][2], V(0, 1, 0));
  EXPECT_FLOAT_EQ(Open(f), 0.25f);
  // Their keeper crowds too; a frozen opponent beside the fielder does not.
  FarAside();
  Place(f, V(0, 0, 0));
  Place(m_Goalies[1], V(3, 0, 0));
  EXPECT_FLOAT_EQ(Open(f), 0.5f);
  Place(m_Goalies[1], V(16, 11, 0));
  Place(m_Fielders[1][1], V(0.5f, 0, 0));
  Freeze(m_Fielders[1][1], true);
  EXPECT_FLOAT_EQ(Open(f), 1.0f);
  Freeze(m_Fielders[1][1], false);
  EXPECT_FLOAT_EQ(Open(f), 0.0f);

  // WideOpen: teammates and the own keeper crowd as well, on the wide radii.
  FarAside();
  Place(f, V(0, 0, 0));
  Place(m_Fielders[0][2], V(5.5f, 0, 0));
  EXPECT_FLOAT_EQ(Open(f), 1.0f);
  EXPECT_FLOAT_EQ(WideOpen(f), 0.5f);
  Place(m_Fielders[0][2], V(-16, -11, 0));
  Place(m_Goalies[0], V(0, 5.5f, 0));
  EXPECT_FLOAT_EQ(WideOpen(f), 0.5f);
  EXPECT_FLOAT_EQ(WideOpenPosition(V(0, 0, 0), &m_Teams[1], nullptr), 1.0f) << "no player: the team's only";
  EXPECT_FLOAT_EQ(Open(nullptr), 0.0f);
}

TEST_F(FuzzyGeometry, LanesAreShutByABlockerOnThemAndKnowWhoMayBlock) {
  FarAside();
  const tzVector3 from = V(0, 0, 0), to = V(10, 0, 0);
  EXPECT_FLOAT_EQ(OpenToPosition(from, to, nullptr, nullptr, nullptr, false), 1.0f);
  // Halfway the lane is 4 wide; a blocker takes the square of its share.
  struct Case {
    tzVector3 at;
    f32 answer;
  };
  const Case cases[] = {{V(5, 0, 0), 0.0f},      {V(5, 1, 0), 1.0f - 0.5625f}, {V(5, -2, 0), 0.75f},
                        {V(5, 3.9f, 0), 1.0f - 0.025f * 0.025f}, {V(5, 4.5f, 0), 1.0f},
                        {V(0.1f, 1, 0), 0.75f},  // 2 wide at its start
                        {V(12, 0, 0), 1.0f},     // past the end
                        {V(-1, 0.5f, 0), 1.0f}};
  cFielder* blocker = m_Fielders[1][1];
  for (const Case& c : cases) {
    Place(blocker, c.at);
    EXPECT_NEAR(OpenToPosition(from, to, nullptr, nullptr, nullptr, false), c.answer, 1e-5f) << c.at.x << ", " << c.at.y;
  }
  Place(blocker, V(5, 0, 0));
  EXPECT_FLOAT_EQ(OpenToPosition(from, to, nullptr, blocker, nullptr, false), 1.0f) << "excluded";
  // Several partial blockers add up and the lane stays shut at 0.
  Place(m_Fielders[0][1], V(3, 1, 0));
  EXPECT_FLOAT_EQ(OpenToPosition(from, to, nullptr, nullptr, nullptr, false), 0.0f);
  Place(blocker, V(5, 1, 0));
  Place(m_Fielders[0][1], V(5, -1, 0));
  EXPECT_NEAR(OpenToPosition(from, to, nullptr, nullptr, nullptr, false), 0.0f, 1e-6f) << "1 - 2 x 0.5625 clamps";

  // A frozen field player: no blocker in the development program, a full one
  // in the release program.
  FarAside();
  Place(blocker, V(5, 0, 0));
  Freeze(blocker, true);
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(OpenToPosition(from, to, nullptr, nullptr, nullptr, false), 0.0f);
#else
  EXPECT_FLOAT_EQ(OpenToPosition(from, to, nullptr, nullptr, nullptr, false), 1.0f);
#endif
  Freeze(blocker, false);

  // OpenTo: the script's other team and the script team's own keeper.
  FarAside();
  cFielder* a = m_Fielders[0][0];
  cFielder* b = m_Fielders[0][1];
  Place(a, from);
  Place(b, to);
  FuzzyScriptSetCurrentFielder(a);
  Place(m_Fielders[0][2], V(5, 0, 0));
  EXPECT_FLOAT_EQ(OpenTo(a, b), 1.0f) << "a teammate";
  Place(m_Goalies[0], V(5, 0.5f, 0));
  EXPECT_NEAR(OpenTo(a, b), 1.0f - 0.875f * 0.875f, 1e-5f) << "the own keeper, 0.5 m off the line";
  Place(m_Goalies[0], V(16, -11, 0));
  Place(m_Goalies[1], V(5, 0.5f, 0));
  EXPECT_NEAR(OpenTo(a, b), 1.0f - 0.875f * 0.875f, 1e-5f) << "their keeper";
  Place(m_Goalies[1], V(16, 11, 0));
  Place(m_Fielders[1][3], V(5, 0, 0));
  EXPECT_FLOAT_EQ(OpenTo(a, b), 0.0f) << "an opponent";
  EXPECT_FLOAT_EQ(OpenTo(a, nullptr), 0.0f);

  // The own net (-x for team 0): every field player but no keeper; their net:
  // only their field players.
  FarAside();
  cFielder* f = m_Fielders[0][0];
  Place(f, V(-10, 0, 0));
  Place(m_Goalies[0], V(-15, 0, 0));
  Place(m_Goalies[1], V(-14, 0.2f, 0));
  EXPECT_FLOAT_EQ(OpenToMyNet(f), 1.0f);
  Place(m_Fielders[0][3], V(-15, 0, 0));
  EXPECT_FLOAT_EQ(OpenToMyNet(f), 0.0f) << "a teammate";
  FarAside();
  Place(f, V(10, 0, 0));
  Place(m_Goalies[1], V(15, 0, 0));
  Place(m_Fielders[0][3], V(15, 0.2f, 0));
  EXPECT_FLOAT_EQ(OpenToTheirNet(f), 1.0f) << "their keeper and a teammate";
  Place(m_Fielders[1][3], V(15, 0, 0));
  EXPECT_FLOAT_EQ(OpenToTheirNet(f), 0.0f);
}

TEST_F(FuzzyGeometry, PassAndShotLanesByTheDefendersReach) {
  FarAside();
  cFielder* passer = m_Fielders[0][0];
  cFielder* receiver = m_Fielders[0][1];
  cFielder* defender = m_Fielders[1][0];
  Place(passer, V(0, 0, 0));
  Place(receiver, V(10, 0, 0));
  PlaceBall(V(0, 0, 0));
  EXPECT_FLOAT_EQ(InPassingLane(defender, receiver, 10.0f), 0.0f) << "no passer";
  m_Ball->m_pPrevOwner = passer;
  m_Ball->m_v3Velocity = V(10, 0, 0);
  // Half a second of the ball to the foot at 5 m: the defender's reach is
  // half its running speed, then a pass lane of 1.75 m.
  const f32 reach = 0.5f * defender->GetTweaks()->fRunningSpeed;
  struct Case {
    f32 aside, answer;
  };
  for (const Case& c : {Case{reach, 1.0f}, Case{reach * 0.5f, 1.0f}, Case{reach + 0.875f, 0.5f},
                        Case{reach + 1.75f, 0.0f}, Case{reach + 3.0f, 0.0f}}) {
    Place(defender, V(5, c.aside, 0));
    EXPECT_NEAR(InPassingLane(defender, receiver, 0.0f), c.answer, 1e-4f) << c.aside;
    EXPECT_NEAR(InPassingLane(defender, receiver, 10.0f), c.answer, 1e-4f) << "the speed given";
  }
  // The pass in play: to an opponent of the defender only.
  Place(defender, V(5, reach + 0.875f, 0));
  EXPECT_FLOAT_EQ(InPassingLane(defender), 0.0f) << "no pass target";
  m_Ball->m_pPassTarget = receiver;
  EXPECT_NEAR(InPassingLane(defender), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(InPassingLane(m_Fielders[0][2]), 0.0f) << "its own team's pass";
  EXPECT_FLOAT_EQ(InPassingLane(defender, nullptr, 10.0f), 0.0f);

  // The shot in play goes at the net the shooter attacks (+x, 20.6 m away).
  m_Ball->m_pPassTarget = nullptr;
  EXPECT_FLOAT_EQ(InShotLane(defender), 0.0f) << "no shot";
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  m_Ball->m_v3Velocity = V(20, 0, 0);
  Place(defender, V(10, reach + 0.5f, 0));
  EXPECT_NEAR(InShotLane(defender), 0.5f, 1e-4f) << "a shot lane of 1 m";

  // A ball at rest can be reached, and nothing divides by its speed: the
  // answer holds with the floating-point traps on.
  m_Ball->m_v3Velocity = V(0, 0, 0);
  Place(defender, V(5, 8, 0));
  feclearexcept(FE_ALL_EXCEPT);
  const int traps = feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  const f32 pass = InPassingLane(defender, receiver, 0.0f);
  const f32 shot = InShotLane(defender);
  fedisableexcept(FE_ALL_EXCEPT);
  if (traps > 0) feenableexcept(traps);
  EXPECT_FLOAT_EQ(pass, 1.0f);
  EXPECT_FLOAT_EQ(shot, 1.0f);
  m_Ball->m_tShotTimer.SetSeconds(0.0f);
  m_Ball->m_pPrevOwner = nullptr;
}

TEST_F(FuzzyGeometry, TheGoalSeenFromInFrontAndTheMouthOpenPastTheKeeper) {
  const cNet* net = TheirNet();
  const tzVector3 n = net->m_v3NetLocation;
  struct Case {
    f32 degrees, answer;
  };
  for (const Case& c : {Case{0, 1.0f}, Case{27.5f, 0.875f}, Case{55, 0.75f}, Case{70, 0.375f}, Case{85, 0.0f},
                        Case{90, 0.0f}, Case{-55, 0.75f}, Case{-90, 0.0f}}) {
    for (f32 d : {2.0f, 15.0f}) {
      const f32 r = c.degrees * 3.14159265f / 180.0f;
      const tzVector3 p = V(n.x - d * std::cos(r), d * std::sin(r), 0);
      EXPECT_NEAR(PositionIsInFrontOfNet(p, net), c.answer, 2e-3f) << c.degrees << " at " << d;
    }
  }
  // The other net faces the other way.
  EXPECT_NEAR(PositionIsInFrontOfNet(V(-n.x + 5, 0, 0), m_Nets[0].get()), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(PositionIsInFrontOfNet(V(0, 0, 0), nullptr), 0.0f);
  FarAside();
  Place(m_Fielders[0][0], V(n.x - 5, 0, 0));
  EXPECT_NEAR(InFrontOfTheirNet(m_Fielders[0][0]), 1.0f, 1e-4f);

  // The mouth (3 m wide) from 10 m straight out: 2 atan(0.15), below 45°.
  const f32 x = cField::mv3FieldPosition.x;
  const tzVector3 shooter = V(x - 10, 0, 0);
  const f32 mouth = 2.0f * std::atan2(1.5f, 10.0f) * 180.0f / 3.14159265f / 45.0f;
  for (bool chip : {false, true}) {
    EXPECT_NEAR(LikelyToScoreFromPosition(shooter, V(x - 1, 8, 0), net, chip), mouth, 2e-3f) << "keeper aside";
    // The keeper (a 0.5 m disc) on the middle of the line leaves two gaps.
    const f32 keeper = 2.0f * std::atan2(0.5f, 10.0f) * 180.0f / 3.14159265f / 45.0f;
    EXPECT_NEAR(LikelyToScoreFromPosition(shooter, V(x, 0, 0), net, chip), 0.5f * (mouth - keeper), 2e-3f);
    // Off the middle: the wider of the two gaps.
    const f32 deg = 180.0f / 3.14159265f;
    const f32 right = std::atan2(-1.5f, 10.0f) * deg, left = std::atan2(1.5f, 10.0f) * deg;
    const f32 at = std::atan2(0.8f, 10.0f) * deg, half = std::atan2(0.5f, std::hypot(10.0f, 0.8f)) * deg;
    EXPECT_NEAR(LikelyToScoreFromPosition(shooter, V(x, 0.8f, 0), net, chip), (at - half - right) / 45.0f, 2e-3f);
    EXPECT_NEAR(LikelyToScoreFromPosition(shooter, V(x, -0.8f, 0), net, chip), (left - (-at + half)) / 45.0f, 2e-3f);
    // Covering the whole mouth from close in front of the shooter.
    EXPECT_FLOAT_EQ(LikelyToScoreFromPosition(shooter, V(x - 9.8f, 0, 0), net, chip), 0.0f);
  }
  // From 1 m the mouth spans far more than 45°: a keeper by one post leaves
  // enough.
  EXPECT_FLOAT_EQ(LikelyToScoreFromPosition(V(x - 1, 0, 0), V(x, 1.4f, 0), net, false), 1.0f);
  // The same from the other end, mirrored.
  EXPECT_NEAR(LikelyToScoreFromPosition(V(-x + 10, 0, 0), V(-x + 1, 8, 0), m_Nets[0].get(), false), mouth, 2e-3f);
  EXPECT_FLOAT_EQ(LikelyToScoreFromPosition(shooter, shooter, nullptr, false), 0.0f);
  // LikelyToScore: against their keeper.
  Place(m_Fielders[0][0], shooter);
  Place(m_Goalies[1], V(x - 1, 8, 0));
  EXPECT_NEAR(LikelyToScore(m_Fielders[0][0]), mouth, 2e-3f);
  EXPECT_FLOAT_EQ(LikelyToScore(nullptr), 0.0f);
}

TEST_F(FuzzyGeometry, BreakawayPressureAndAttack) {
  FarAside();
  cFielder* f = m_Fielders[0][0];
  Place(f, V(10, 0, 0));
  // All four opponents far behind, none between the fielder and the goal.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(m_Fielders[1][i], V(-10, -6.0f + 4.0f * i, 0));
  EXPECT_FLOAT_EQ(OnBreakaway(f), 1.0f);
  // One in the way, straight ahead: it counts -1 instead of 1.
  Place(m_Fielders[1][2], V(15, 0, 0));
  EXPECT_FLOAT_EQ(OnBreakaway(f), 0.5f);
  EXPECT_FLOAT_EQ(OnBreakaway(nullptr), 0.0f);

  // Nobody attacking: 0, however close.
  FarAside();
  Place(f, V(0, 0, 0));
  cFielder* o = m_Fielders[1][0];
  Place(o, V(1, 0, 0));
  o->m_aActualFacingDirection = 0x8000;  // at f
  o->m_v3Velocity = V(-7, 0, 0);
  Place(m_Goalies[1], V(0, 1, 0));
  EXPECT_FLOAT_EQ(Attacked(f), 0.0f);
  const f32 close = CloseTo(f, o);
  const f32 facing = Facing(o, f);
  ASSERT_FLOAT_EQ(facing, 1.0f);
  o->m_eActionState = ACTION_SLIDE_ATTACK;
#if TZ_RELEASE
  EXPECT_NEAR(Attacked(f), std::fmin(0.8f * std::fmax(close, std::fmin(NearTo(f, o), 1.0f)) + 0.2f, 1.0f), 1e-5f);
#else
  EXPECT_NEAR(Attacked(f), std::fmin(0.5f * close + 0.4f + 0.1f, 1.0f), 1e-5f);
#endif
  o->m_v3Velocity = V(0, 0, 0);
  o->m_eActionState = ACTION_HIT;
#if TZ_RELEASE
  EXPECT_NEAR(Attacked(f), 0.8f * close + 0.2f, 1e-5f);
#else
  EXPECT_NEAR(Attacked(f), 0.5f * close + 0.1f, 1e-5f);
#endif
  o->m_eActionState = ACTION_NEED_ACTION;
  m_Goalies[1]->mGoalieActionState = GOALIEACTION_PURSUE_BALL_POUNCE;
  EXPECT_GT(Attacked(f), 0.0f) << "a keeper pouncing";
  m_Goalies[1]->mGoalieActionState = GOALIEACTION_MOVE;
  EXPECT_FLOAT_EQ(Attacked(f), 0.0f);

  // Pressure: an opponent still at NearTo 0.45 counts only in the release
  // program (from 0.4; the development program from 0.5).
  const tzVector2 ramp = FuzzyTuning()->vNearOpponentConfidenceDistance;
  Place(o, V(ramp.x + 0.45f * (ramp.y - ramp.x), 0, 0));
  ASSERT_NEAR(NearTo(f, o), 0.45f, 1e-5f);
#if TZ_RELEASE
  EXPECT_NEAR(Pressured(f), 0.5f * FuzzyTuning()->fPressuredNearWeight * NearTo(f, o), 1e-5f);
#else
  EXPECT_FLOAT_EQ(Pressured(f), 0.0f);
#endif
  // Two opponents on top of the fielder running in at 7 m/s: full pressure.
  Place(o, V(0.5f, 0, 0));
  o->m_v3Velocity = V(-7, 0, 0);
  Place(m_Fielders[1][1], V(-0.5f, 0, 0));
  m_Fielders[1][1]->m_v3Velocity = V(7, 0, 0);
  EXPECT_FLOAT_EQ(Pressured(f), 1.0f);
  // One of them frozen: half.
  Freeze(o, true);
  EXPECT_FLOAT_EQ(Pressured(f), 0.5f);
  Freeze(o, false);
  EXPECT_FLOAT_EQ(Pressured(nullptr), 0.0f);
}

#if !TZ_RELEASE
TEST_F(FuzzyGeometry, AskingAboutOnePlayerTwiceIsReportedByItsCondition) {
  cFielder* f = m_Fielders[0][0];
  EXPECT_DEATH(Facing(f, f), "pCandidateFielder != pTargetFielder");
  EXPECT_DEATH(FaceToFace(f, f), "pCandidateFielder != pTargetFielder");
  EXPECT_DEATH(ClosingTo(f, f), "pFielder1 != pFielder2");
  EXPECT_DEATH(SeparatingFrom(f, f), "pFielder1 != pFielder2");
  EXPECT_DEATH(UpfieldFrom(f, f), "pUpfieldFielder != pFromFielder");
  EXPECT_DEATH(DownfieldFrom(f, f), "pDownfieldFielder != pFromFielder");
  EXPECT_DEATH(OpenTo(f, f), "pFromFielder != pToFielder");
  EXPECT_DEATH(InBetweenMyNetAnd(f, f), "pFielder != pOtherFielder");
}
#endif

// ---- the team scripts ---------------------------------------------------------------------------

class TeamScripts : public FuzzyGeometry {
protected:
  void SetUp() override {
    FuzzyGeometry::SetUp();
    m_bOwnCache = ScriptQuestionCache::s_pInstance == nullptr;
    ScriptQuestionCache::CreateInstance();
    FarAside();
    NewUpdate();
  }
  // The end of one update (the cache emptied) and the start of the next, of
  // the home team.
  static void NewUpdate() {
    FuzzyScriptClearGlobals();
    FuzzyScriptSetCurrentTeam(g_pTeams[0]);
  }
  void TearDown() override {
    FuzzyScriptClearGlobals();
    if (m_bOwnCache) ScriptQuestionCache::DestroyInstance();
    FuzzyGeometry::TearDown();
  }
  static cPlayer* PlayerOf(const FuzzyVariant& v) { return v.mType == FT_PLAYER ? v.mData.pPlayer : nullptr; }
  bool m_bOwnCache = false;
};

TEST_F(TeamScripts, TheStrategicCarrierIsTheBestStrategicOwnerCachedPerTeamForTheUpdate) {
  // Nobody: unset.
  FuzzyVariant answer = Fuzzy::GetStrategicBallCarrier(&m_Teams[0]);
  EXPECT_EQ(answer.mType, FT_UNSPECIFIED);
  EXPECT_EQ(PlayerOf(answer), nullptr);
  EXPECT_FLOAT_EQ(answer.Confidence, 0.0f);
  NewUpdate();
  // The holder.
  m_Ball->m_pOwner = m_Fielders[0][2];
  answer = Fuzzy::GetStrategicBallCarrier(&m_Teams[0]);
  EXPECT_EQ(PlayerOf(answer), m_Fielders[0][2]);
  EXPECT_FLOAT_EQ(answer.Confidence, 1.0f);
  // Cached apart: the other team has none.
  EXPECT_EQ(PlayerOf(Fuzzy::GetStrategicBallCarrier(&m_Teams[1])), nullptr);
  // A second ask in the update is a hit with the first answer, though the
  // match moved on.
  ScriptQuestionCache* cache = ScriptQuestionCache::s_pInstance;
  const int hits = cache->mCacheHits;
  m_Ball->m_pOwner = m_Fielders[0][3];
  EXPECT_EQ(PlayerOf(Fuzzy::GetStrategicBallCarrier(&m_Teams[0])), m_Fielders[0][2]);
  EXPECT_EQ(cache->mCacheHits, hits + 1);
  NewUpdate();
  EXPECT_EQ(PlayerOf(Fuzzy::GetStrategicBallCarrier(&m_Teams[0])), m_Fielders[0][3]) << "a new update";
  // Outside any update the answer is worked out afresh and not kept.
  FuzzyScriptClearGlobals();
  m_Ball->m_pOwner = m_Fielders[0][1];
  EXPECT_EQ(PlayerOf(Fuzzy::GetStrategicBallCarrier(&m_Teams[0])), m_Fielders[0][1]);
  EXPECT_EQ(cache->mTotalLookups, 0);
  EXPECT_TRUE(cache->mQuestionCacheMap.IsEmpty());
  m_Ball->m_pOwner = m_Fielders[0][3];
  NewUpdate();
  // Two receivers of a pass in flight (0.8 each): the lower index.
  m_Ball->m_pOwner = nullptr;
  m_Ball->m_pPassTarget = m_Fielders[1][3];
  m_Fielders[1][3]->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
  m_Fielders[1][1]->m_eFielderDesireState = FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE;
  answer = Fuzzy::GetStrategicBallCarrier(&m_Teams[1]);
  EXPECT_EQ(PlayerOf(answer), m_Fielders[1][1]);
  EXPECT_FLOAT_EQ(answer.Confidence, 0.8f);
  NewUpdate();
  // A keeper holding the ball is no field player: unset.
  m_Ball->m_pPassTarget = nullptr;
  m_Fielders[1][3]->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  m_Fielders[1][1]->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  m_Ball->m_pOwner = m_Goalies[1];
  EXPECT_EQ(PlayerOf(Fuzzy::GetStrategicBallCarrier(&m_Teams[1])), nullptr);
  m_Ball->m_pOwner = nullptr;
  EXPECT_EQ(PlayerOf(Fuzzy::GetStrategicBallCarrier(nullptr)), nullptr);
}

TEST_F(TeamScripts, TheInterceptorIsTheAblestFieldPlayerTheLowerSlotOnATie) {
  PlaceBall(V(0, 0, 0));
  // Slots 1 and 2 equally able (5 m, no time share), 0 and 3 less; the
  // intercept order puts slot 2 first.
  const f32 x[g_nNumFieldersPerTeam] = {20, 5, -5, 20};
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    Place(m_Fielders[0][i], V(x[i], 0, 0));
    m_Teams[0].mfBallInterceptTimes[i] = 3.0f;
    m_Teams[0].m_pBallInterceptOrderedFielders[i] = m_Fielders[0][(i + 2) % g_nNumFieldersPerTeam];
  }
  ScriptQuestionCache* cache = ScriptQuestionCache::s_pInstance;
  const int lookups = cache->mTotalLookups, hits = cache->mCacheHits;
  FuzzyVariant answer = Fuzzy::GetBestBallInterceptor(&m_Teams[0]);
  EXPECT_EQ(PlayerOf(answer), m_Fielders[0][1]);
  EXPECT_NEAR(answer.Confidence, 0.5f * 20.0f / 25.0f, 1e-5f);
  // Asked again in the update: answered from the cache, no question asked.
  Place(m_Fielders[0][3], V(0, 0, 0));
  EXPECT_EQ(PlayerOf(Fuzzy::GetBestBallInterceptor(&m_Teams[0])), m_Fielders[0][1]);
  EXPECT_EQ(cache->mTotalLookups, lookups + 2);
  EXPECT_EQ(cache->mCacheHits, hits + 1);
  NewUpdate();
  // The holder: 1.0.
  m_Fielders[0][3]->m_pBall = m_Ball;
  answer = Fuzzy::GetBestBallInterceptor(&m_Teams[0]);
  EXPECT_EQ(PlayerOf(answer), m_Fielders[0][3]);
  EXPECT_FLOAT_EQ(answer.Confidence, 1.0f);
  m_Fielders[0][3]->m_pBall = nullptr;
  NewUpdate();
  // Every field player incapacitated: no interceptor.
  for (cFielder* f : m_Fielders[0]) Freeze(f, true);
  answer = Fuzzy::GetBestBallInterceptor(&m_Teams[0]);
  EXPECT_EQ(PlayerOf(answer), nullptr);
  EXPECT_FLOAT_EQ(answer.Confidence, 0.0f);
  for (cFielder* f : m_Fielders[0]) Freeze(f, false);
}

TEST_F(TeamScripts, TheBallSetFollowsTheScoreAndTheClockTheFormationsAreFixed) {
  g_pGame->m_fGameDuration = 100.0f;
  struct Case {
    int lead;
    f32 elapsed;
    eFormationSet set;
    f32 confidence;
  };
  const Case cases[] = {
      {0, 0.0f, FSET_BALL_MODERATE, 1.0f},     {1, 50.0f, FSET_BALL_MODERATE, 0.4f},
      {-1, 90.0f, FSET_BALL_AGGRESIVE, 0.4f},  {3, 95.0f, FSET_BALL_PASSIVE, 0.875f},
      {0, 95.0f, FSET_BALL_MODERATE, 0.875f},  {0, 100.0f, FSET_BALL_AGGRESIVE, 1.0f},
      {-3, 95.0f, FSET_BALL_AGGRESIVE, 0.875f}, {3, 10.0f, FSET_BALL_MODERATE, 1.0f},
  };
  for (const Case& c : cases) {
    g_pGame->m_pGameClock->m_fTimer = c.elapsed;
    m_Teams[0].m_nScore = c.lead > 0 ? c.lead : 0;
    m_Teams[1].m_nScore = c.lead < 0 ? -c.lead : 0;
    const FuzzyVariant answer = Fuzzy::GetBestBallFormationSet(&m_Teams[0]);
    EXPECT_EQ(answer.mType, FT_INT);
    EXPECT_EQ(answer.mData.i, c.set) << c.lead << " at " << c.elapsed;
    EXPECT_NEAR(answer.Confidence, c.confidence, 1e-5f) << c.lead << " at " << c.elapsed;
  }
  for (cTeam* team : {&m_Teams[0], &m_Teams[1]}) {
    const FuzzyVariant attack = Fuzzy::GetBestOffensiveFormation(team);
    const FuzzyVariant defence = Fuzzy::GetBestDefensiveFormation(team);
    EXPECT_EQ(attack.mData.i, FORMATION_OFF_DEF_22_TRAPEZE);
    EXPECT_EQ(defence.mData.i, FORMATION_OFF_DEF_22_SQUARE);
    EXPECT_FLOAT_EQ(attack.Confidence, 1.0f);
    EXPECT_FLOAT_EQ(defence.Confidence, 1.0f);
  }
}

// ---- the root strategy ------------------------------------------------------------------

class RootStrategy : public FuzzyQuestions {
protected:
  void SetUp() override {
    FuzzyQuestions::SetUp();
    ScriptQuestionCache::CreateInstance();
  }
  void TearDown() override {
    ScriptQuestionCache::DestroyInstance();
    FuzzyQuestions::TearDown();
  }
};

TEST_F(RootStrategy, QueuesThePlayOfRoleStyleAndSituation) {
  cDecisionEntity* strategy = GetDecisionEntity(DECISION_ENTITY_STRATEGY, 0);
  ASSERT_EQ(strategy->m_pDTF, &Fuzzy::StrategyChoosePlay);
  cFielder* f = m_Fielders[0][2];
  f->m_eRole = ROLE_MIDFIELD;
  m_Teams[0].meCurrentTeamStyle = TEAM_STYLE_MODERATE;
  m_Teams[0].mpCurrentSituation = SITUATION_LOOSE;
  EXPECT_FLOAT_EQ(strategy->CallDTF(f), 1.0f);
  EXPECT_EQ(strategy->GetLastPlayParams()->ePlayType, AIPLAY_LOOSE_MIDFIELD_MODERATE);
  EXPECT_FLOAT_EQ(strategy->GetLastPlayParams()->fDuration, -1.0f);
  EXPECT_FLOAT_EQ(strategy->m_LastSelectedAction.m_fConfidence, 1.0f);
  // Every role, style and situation.
  for (int situation = 0; situation < 3; ++situation) {
    for (int role = 0; role < 4; ++role) {
      for (int style = 0; style < 3; ++style) {
        f->m_eRole = static_cast<eRole>(role);
        m_Teams[0].meCurrentTeamStyle = static_cast<eTeamStyle>(style);
        m_Teams[0].mpCurrentSituation = static_cast<eSituation>(situation);
        EXPECT_FLOAT_EQ(strategy->CallDTF(f), 1.0f);
        EXPECT_EQ(strategy->GetLastPlayParams()->ePlayType, 1 + 12 * situation + 3 * role + style);
      }
    }
  }
  // A style outside the known ones queues nothing and keeps the last pick.
  m_Teams[0].meCurrentTeamStyle = static_cast<eTeamStyle>(7);
  EXPECT_FLOAT_EQ(strategy->CallDTF(f), 0.0f);
  EXPECT_EQ(strategy->GetLastPlayParams()->ePlayType, AIPLAY_LOOSE_DEFENDER_PASSIVE);
  EXPECT_FLOAT_EQ(strategy->CallDTF(nullptr), 0.0f);
}

TEST_F(RootStrategy, ASituationChangeReachesTheStrikerWithinTheDefaultDuration) {
  cFielder* f = m_Fielders[1][0];
  f->m_eRole = ROLE_STRIKER;
  m_Teams[1].meCurrentTeamStyle = TEAM_STYLE_AGGRESSIVE;
  m_Teams[1].mpCurrentSituation = SITUATION_OFFENSE;
  AIPlay* play = f->m_pCurrentPlay;
  play->Update(matchworld::kTick);
  EXPECT_EQ(play->meCurrentPlay, AIPLAY_OFFENSE_STRIKER_AGGRESSIVE);
  m_Teams[1].mpCurrentSituation = SITUATION_DEFENSE;
  f32 waited = 0.0f;
  while (play->meCurrentPlay != AIPLAY_DEFENSE_STRIKER_AGGRESSIVE && waited < 2.0f) {
    play->Update(matchworld::kTick);
    waited += matchworld::kTick;
  }
  EXPECT_EQ(play->meCurrentPlay, AIPLAY_DEFENSE_STRIKER_AGGRESSIVE);
  EXPECT_LE(waited, g_fDefaultPlayDuration + matchworld::kTick);
}

#if !TZ_RELEASE
TEST_F(RootStrategy, IsNeverRecordedAndPutsTheRecorderBack) {
  const u8 savedSwitch = g_bFuzzyDebuggerSwitch;
  g_bFuzzyDebuggerSwitch = 1;
  cFielder* f = m_Fielders[0][0];
  for (const bool on : {false, true}) {
    cFuzzyDebugger::ClearAllTrees();
    cFuzzyDebugger::SetOn(on, true);
    EXPECT_FLOAT_EQ(GetDecisionEntity(DECISION_ENTITY_STRATEGY, 0)->CallDTF(f), 1.0f);
    EXPECT_TRUE(cFuzzyDebugger::m_lDecisionTrees.IsEmpty()) << on;
    EXPECT_EQ(cFuzzyDebugger::m_bIsOn != 0, on);
  }
  cFuzzyDebugger::SetOn(false, true);
  cFuzzyDebugger::ClearAllTrees();
  g_bFuzzyDebuggerSwitch = savedSwitch;
}
#endif

}  // namespace
