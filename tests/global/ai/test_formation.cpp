// Formations: the sets' loader over small files and over the default disc's
// file, the evaluators' assignment, weights, slide and blend, and the
// manager's cached fielder positions.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/game.h"
#include "global/src/ai/scripts/releasequestions.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/global/ai/player_fixture.h"

namespace {

using playertest::V;

// Four spots keyed by the file's units.
struct FileSpot {
  f32 x;
  f32 y;
};

// One formation's lines in a set's section.
std::string FormationText(int f, const char* name, int key, const FileSpot (&spots)[4]) {
  std::ostringstream s;
  s << "F" << f << "_NAME = " << name << "\n";
  s << "F" << f << "_KEY_POS = " << key << "\n";
  s << "F" << f << "_INRADIUS = 3.0\nF" << f << "_OUTRADIUS = 6.0\n";
  for (int p = 0; p < 4; ++p) {
    s << "F" << f << "_P" << p << "_X = " << spots[p].x << "\n";
    s << "F" << f << "_P" << p << "_Y = " << spots[p].y << "\n";
  }
  return s.str();
}

const FileSpot kSquare[4] = {{2.8f, 0.4f}, {2.8f, -0.4f}, {1.5f, 0.4f}, {1.5f, -0.4f}};

// A file whose set 0 holds `count` formations named "F<n>".
std::string SetOfCount(int count) {
  std::string text = "Number Of Formation Sets = 2\n[FORMATION_SET0]\n";
  for (int f = 0; f < count; ++f) text += "F" + std::to_string(f) + "_NAME = F" + std::to_string(f) + "\n";
  text += "[FORMATION_SET1]\n" + FormationText(0, "Next", 0, kSquare);
  return text;
}

class FormationLoader : public ::testing::Test {
protected:
  void SetUp() override { tzInitMemory(); }
  void TearDown() override {
    FormationSet::FreeFormationSets(m_Sets, m_Count);
    FormationManager::UnloadFormationSets();
  }
  void Load(const std::string& text) { m_Sets = FormationSet::LoadFormationSetsFromText(text.c_str(), m_Count); }

  FormationSet* m_Sets = nullptr;
  s32 m_Count = 0;
};

TEST_F(FormationLoader, ReadsFormationsUntilTheFirstMissingNameAndNumbersThemOnAcrossSets) {
  std::string text = "Number Of Formation Sets = 2\n[FORMATION_SET0]\n";
  for (int f : {0, 1, 2, 3, 5}) text += FormationText(f, "Four", -1, kSquare);
  text += "[FORMATION_SET1]\n";
  for (int f = 0; f < 2; ++f) text += FormationText(f, "Ball", 1, kSquare);
  Load(text);
  ASSERT_EQ(m_Count, 2);
  EXPECT_EQ(m_Sets[0].m_ID, 0);
  EXPECT_TRUE(m_Sets[0].m_AutoDelete);
  EXPECT_EQ(m_Sets[0].m_NumFormationDefs, 4);   // F5 is never reached
  ASSERT_EQ(m_Sets[1].m_NumFormationDefs, 2);
  EXPECT_EQ(m_Sets[1].m_FormationDefArray[0].m_ID, 4);
  EXPECT_EQ(m_Sets[1].m_FormationDefArray[1].m_ID, 5);
  EXPECT_EQ(m_Sets[1].m_FormationDefArray[1].m_iKeyIndex, 1);
  EXPECT_FLOAT_EQ(m_Sets[1].m_FormationDefArray[1].m_InRadius, 3.0f);
  EXPECT_FLOAT_EQ(m_Sets[1].m_FormationDefArray[1].m_OutRadius, 6.0f);
  EXPECT_STREQ(m_Sets[1].m_FormationDefArray[1].m_Name, "Ball");
}

TEST_F(FormationLoader, ConvertsSpotsOntoThePitchAndTakesDefaultsForMissingKeys) {
  struct Case {
    const char* lines;
    f32 x;
    f32 y;
  };
  const Case cases[] = {
      {"F0_P0_X = 2\nF0_P0_Y = 0\n", 0.0f, 0.0f},
      {"F0_P0_X = 5\nF0_P0_Y = 1\n", 20.60211f, 12.0825f},
      {"F0_P0_X = 4\nF0_P0_Y = -1\n", 20.60211f, -12.0825f},
      {"F0_P0_X = 1\nF0_P0_Y = 0.5\n", -10.301055f, 6.04125f},
      {"", -20.60211f, -12.0825f},   // no keys: the corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    FormationSet::FreeFormationSets(m_Sets, m_Count);
    Load(std::string("Number Of Formation Sets = 1\n[FORMATION_SET0]\nF0_NAME = A\n") + c.lines);
    ASSERT_EQ(m_Count, 1);
    ASSERT_EQ(m_Sets[0].m_NumFormationDefs, 1);
    const FormationSpec& formationDef = m_Sets[0].m_FormationDefArray[0];
    EXPECT_NEAR(formationDef.m_Positions[0].m_Location.x, c.x, 1e-4f);
    EXPECT_NEAR(formationDef.m_Positions[0].m_Location.y, c.y, 1e-4f);
    EXPECT_EQ(formationDef.m_iKeyIndex, -1);
    EXPECT_FLOAT_EQ(formationDef.m_InRadius, 7.0f);
    EXPECT_FLOAT_EQ(formationDef.m_OutRadius, 11.0f);
  }
}

TEST_F(FormationLoader, ComputesTheBoundingBoxAndCentreAndTruncatesLongNames) {
  const FileSpot spots[4] = {{2.0f, 0.0f}, {4.0f, 0.0f}, {2.0f, 1.0f}, {4.0f, 1.0f}};
  Load("Number Of Formation Sets = 1\n[FORMATION_SET0]\n" +
       FormationText(0, "A_NAME_OF_FORTY_CHARACTERS_0123456789ABC", -1, spots));
  ASSERT_EQ(m_Count, 1);
  const FormationSpec& formationDef = m_Sets[0].m_FormationDefArray[0];
  EXPECT_EQ(std::string(formationDef.m_Name), std::string("A_NAME_OF_FORTY_CHARACTERS_0123456789ABC").substr(0, 31));
  EXPECT_NEAR(formationDef.m_v2Min.x, 0.0f, 1e-4f);
  EXPECT_NEAR(formationDef.m_v2Max.x, 20.60211f, 1e-4f);
  EXPECT_NEAR(formationDef.m_v2Min.y, 0.0f, 1e-4f);
  EXPECT_NEAR(formationDef.m_v2Max.y, 12.0825f, 1e-4f);
  EXPECT_NEAR(formationDef.m_v2Center.x, 10.301055f, 1e-4f);
  EXPECT_NEAR(formationDef.m_v2Center.y, 6.04125f, 1e-4f);
}

TEST_F(FormationLoader, StopsASetAtFortyTwoFormationsNamingTheSet) {
  testing::internal::CaptureStderr();
  Load(SetOfCount(43));
  const std::string report = testing::internal::GetCapturedStderr();
  ASSERT_EQ(m_Count, 2);
  EXPECT_EQ(m_Sets[0].m_NumFormationDefs, 42);
  EXPECT_STREQ(m_Sets[0].m_FormationDefArray[41].m_Name, "F41");
  EXPECT_EQ(m_Sets[1].m_FormationDefArray[0].m_ID, 42);
  EXPECT_NE(report.find("FORMATION_SET0 holds more than 42"), std::string::npos) << report;

  // 42 exactly is no fault.
  FormationSet::FreeFormationSets(m_Sets, m_Count);
  testing::internal::CaptureStderr();
  Load(SetOfCount(42));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(m_Sets[0].m_NumFormationDefs, 42);
}

TEST_F(FormationLoader, ReportsAKeyItsSetsStoreRefuses) {
  // One section's keys beyond its store's text pool.
  std::string text = "Number Of Formation Sets = 1\n[FORMATION_SET0]\n";
  for (int i = 0; i < 400; ++i) text += "PADDING_KEY_NUMBER_" + std::to_string(i) + " = some text of a value\n";
  text += FormationText(0, "Late", -1, kSquare);
  testing::internal::CaptureStderr();
  Load(text);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("FORMATION_SET0/F0_NAME"), std::string::npos) << report;
}

TEST_F(FormationLoader, FilesWithoutSetsGiveNone) {
  for (const char* text : {"", "Number Of Formation Sets = 0\n", "Number Of Formation Sets = -3\n[FORMATION_SET0]\nF0_NAME = A\n"}) {
    SCOPED_TRACE(text);
    Load(text);
    EXPECT_EQ(m_Sets, nullptr);
    EXPECT_EQ(m_Count, 0);
  }
}

TEST_F(FormationLoader, AReloadWithoutSetsKeepsTheSetsLoaded) {
  FormationManager::LoadFormationSetsFromText(SetOfCount(3).c_str());
  ASSERT_EQ(FormationManager::m_NumFormationSets, 2);
  FormationManager::LoadFormationSetsFromText("");
  EXPECT_EQ(FormationManager::m_NumFormationSets, 2);
  ASSERT_NE(FormationManager::GetFormationSet(1), nullptr);
  EXPECT_EQ(FormationManager::GetFormationSet(1)->m_FormationDefArray[0].m_ID, 3);
  EXPECT_EQ(FormationManager::GetFormationSet(2), nullptr);
  EXPECT_EQ(FormationManager::GetFormationSet(-1), nullptr);
}

TEST_F(FormationLoader, AMissingKickOffFormationIsReportedAndFoundNowhere) {
  FormationManager::LoadFormationSetsFromText(
      ("Number Of Formation Sets = 1\n[FORMATION_SET0]\n" + FormationText(0, "Neutral", -1, kSquare)).c_str());
  EXPECT_NE(FormationManager::GetKickOffFormation(false), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(FormationManager::GetKickOffFormation(true), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("kick-off"), std::string::npos);
  FormationManager::UnloadFormationSets();
  EXPECT_EQ(FormationManager::GetKickOffFormation(false), nullptr);
}

TEST_F(FormationLoader, TheMatchsTearDownUnloadsTheSets) {
  // The match loads the sets as it is made and leaves none behind it.
  FormationManager::LoadFormationSetsFromText(SetOfCount(2).c_str());
  ASSERT_NE(FormationManager::GetFormationSet(0), nullptr);
  DestroyGame();
  EXPECT_EQ(FormationManager::GetFormationSet(0), nullptr);
  EXPECT_EQ(FormationManager::m_NumFormationSets, 0);
  EXPECT_EQ(FormationManager::m_FormationSetArray, nullptr);
}

// ---- the default disc's file ------------------------------------------------------

class ShippedFormations : public ::testing::Test {
protected:
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
  }
  void TearDown() override { FormationManager::UnloadFormationSets(); }
};

TEST_F(ShippedFormations, LoadAllFortyOneFormationsInTheProgramsOrderWithNothingRefused) {
  testing::internal::CaptureStderr();
  FormationManager::LoadFormationSets();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(report, "");
  ASSERT_EQ(FormationManager::m_NumFormationSets, NUM_FORMATION_SETS);
  const int counts[NUM_FORMATION_SETS] = {6, 11, 12, 12};
  const char* const names[NUM_FORMATIONS] = {
      "OFF_DEF_KICKOFF_NEUTRAL", "OFF_DEF_KICKOFF_ADVANTAGE", "OFF_DEF_31", "OFF_DEF_121_DIAMOND",
      "OFF_DEF_22_SQUARE", "OFF_DEF_22_TRAPEZE",
      "BAL_PAS_OFFENSIVE_RIGHT", "BAL_PAS_OFFENSIVE_LEFT", "BAL_PAS_OFFENSIVE_CENTER", "BAL_PAS_DEFENSIVE_RIGHT",
      "BAL_PAS_DEFENSIVE_CENTER", "BAL_PAS_DEFENSIVE_LEFT", "BAL_PAS_CENTER_RIGHT", "BAL_PAS_CENTER_LEFT",
      "BAL_PAS_MIDOFFENSIVE_RIGHT", "BAL_PAS_MIDOFFENSIVE_LEFT", "BAL_PAS_OFFENSIVEMIDCENTRE",
      "BAL_MOD_OFFENSIVE_RIGHT", "BAL_MOD_OFFENSIVE_LEFT", "BAL_MOD_OFFENSIVE_CENTER", "BAL_MOD_DEFENSIVE_RIGHT",
      "BAL_MOD_DEFENSIVE_CENTER", "BAL_MOD_DEFENSIVE_LEFT", "BAL_MOD_CENTER_LEFT", "BAL_MOD_CENTER_RIGHT",
      "BAL_MOD_MIDOFFENSIVE_RIGHT", "BAL_MOD_MIDOFFENSIVE_LEFT", "BAL_MOD_OFFENSIVEMIDCENTRE", "BAL_MOD_CENTER",
      "BAL_AGG_OFFENSIVE_RIGHT", "BAL_AGG_OFFENSIVE_LEFT", "BAL_AGG_OFFENSIVE_CENTER", "BAL_AGG_DEFENSIVE_RIGHT",
      "BAL_AGG_DEFENSIVE_CENTER", "BAL_AGG_DEFENSIVE_LEFT", "BAL_AGG_CENTER_LEFT", "BAL_AGG_CENTER_RIGHT",
      "BAL_AGG_MIDOFFENSIVE_RIGHT", "BAL_AGG_MIDOFFENSIVE_LEFT", "BAL_AGG_OFFENSIVEMIDCENTRE",
      "BAL_AGG_DEFENSIVEMIDCENTRE"};
  int id = 0;
  for (int s = 0; s < NUM_FORMATION_SETS; ++s) {
    const FormationSet* set = FormationManager::GetFormationSet(s);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_NumFormationDefs, counts[s]) << "set " << s;
    for (int f = 0; f < set->m_NumFormationDefs; ++f, ++id) {
      const FormationSpec& formationDef = set->m_FormationDefArray[f];
      SCOPED_TRACE(names[id]);
      EXPECT_EQ(formationDef.m_ID, id);
      EXPECT_STREQ(formationDef.m_Name, names[id]);
      EXPECT_EQ(FormationEval::FindFormationDef(id), &formationDef);
      // Ball formations have a key spot; every spot was read (none at the corner).
      EXPECT_EQ(formationDef.m_iKeyIndex >= 0, s > 0);
      for (const FormationPos& pos : formationDef.m_Positions) {
        EXPECT_GT(pos.m_Location.x, -FIELD_GOAL_LINE_X + 1.0f);
        EXPECT_LT(std::fabs(pos.m_Location.y), FIELD_SIDE_LINE_Y - 1.0f);
      }
    }
  }
  EXPECT_EQ(id, NUM_FORMATIONS);
  // Kick-off places are in the own half.
  for (bool advantage : {false, true}) {
    const FormationSpec* kickoff = FormationManager::GetKickOffFormation(advantage);
    ASSERT_NE(kickoff, nullptr);
    for (const FormationPos& pos : kickoff->m_Positions) EXPECT_LT(pos.m_Location.x, 0.0f);
  }
}

// ---- evaluators and the manager -------------------------------------------------------

// Set 0: an open-play formation with key spot 0 and one without; set 1: two
// ball formations keyed at (-10, 0) and (10, 0) (pitch units), in radius 3,
// out radius 6.
std::string EvaluatorFile() {
  const FileSpot left[4] = {{1.0292f, 0.0f}, {1.0292f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
  const FileSpot right[4] = {{2.9708f, 0.0f}, {2.9708f, 0.5f}, {2.5f, -0.5f}, {2.5f, 0.5f}};
  return "Number Of Formation Sets = 2\n[FORMATION_SET0]\n" + FormationText(0, "Keyed", 0, kSquare) +
         FormationText(1, "Free", -1, kSquare) + "[FORMATION_SET1]\n" + FormationText(0, "BallLeft", 0, left) +
         FormationText(1, "BallRight", 0, right);
}

class FormationMatch : public playertest::PlayerMatch {
protected:
  void SetUp() override {
    PlayerMatch::SetUp();
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_pFormationManager = new FormationManager(&m_Teams[side]);
      m_Teams[side].m_pNet = new cNet(side);
      m_Teams[side].m_pNet->m_v3NetLocation = V(side == 0 ? -FIELD_GOAL_LINE_X : FIELD_GOAL_LINE_X, 0, 0);
    }
    FormationManager::LoadFormationSetsFromText(EvaluatorFile().c_str());
  }
  void TearDown() override {
    for (int side = 0; side < 2; ++side) {
      delete m_Teams[side].m_pFormationManager;
      m_Teams[side].m_pFormationManager = nullptr;
      delete m_Teams[side].m_pNet;
      m_Teams[side].m_pNet = nullptr;
    }
    FormationManager::UnloadFormationSets();
    PlayerMatch::TearDown();
  }
  FormationManager& Manager(int side) { return *m_Teams[side].m_pFormationManager; }
  // Only the given evaluators, assigned on the next update.
  void Install(int side, eFormation defensive, eFormation offensive, eFormationSet ball) {
    Manager(side).SetNewFormationEval(FTYPE_DEFENSIVE, defensive);
    Manager(side).SetNewFormationEval(FTYPE_OFFENSIVE, offensive);
    Manager(side).SetNewFormationEval(FTYPE_BALLPOSITION, ball);
    // The scripts do not choose again during the case.
    Manager(side).m_tSelectFormationsTimer.SetSeconds(1000.0f);
  }
};

TEST_F(FormationMatch, EqualCostAssignmentsKeepTheLexicographicFirst) {
  FormationDefensive eval(&Manager(0), FormationEval::FindFormationDef(1));
  eval.m_pKeyPlayer = nullptr;
  // Fielders 0 and 1 want spots 1 and 0; 2 and 3 are happy either way.
  f32 distance[4][4] = {{10, 0, 10, 10}, {0, 10, 10, 10}, {10, 10, 0, 0}, {10, 10, 0, 0}};
  unsigned assignment[4] = {9, 9, 9, 9};
  eval.AssignPositionsToFielders(assignment, distance);
  EXPECT_EQ(assignment[0], 1u);
  EXPECT_EQ(assignment[1], 0u);
  EXPECT_EQ(assignment[2], 2u);
  EXPECT_EQ(assignment[3], 3u);
}

TEST_F(FormationMatch, TheCaptainsAndKeyPlayersBonusesScaleTheCost) {
  FormationDefensive eval(&Manager(0), FormationEval::FindFormationDef(0));   // key spot 0
  // Without bonuses fielder 0 would take spot 3 and fielder 1 spot 2 (cost 4
  // against 4.4); the captain's bonus on spot 0 or 1 turns it round.
  f32 distance[4][4] = {{1.1f, 1.1f, 1.1f, 1.0f}, {1.1f, 1.1f, 1.0f, 1.1f}, {1.0f, 1.1f, 1.1f, 1.1f},
                        {1.1f, 1.0f, 1.1f, 1.1f}};
  unsigned assignment[4];
  eval.m_pKeyPlayer = nullptr;
  eval.AssignPositionsToFielders(assignment, distance);
  EXPECT_TRUE(assignment[0] == 0u || assignment[0] == 1u);

  // A pad on the captain takes its bonus away.
  m_Fielders[0][0]->m_pController = Pad(0);
  eval.AssignPositionsToFielders(assignment, distance);
  EXPECT_EQ(assignment[0], 3u);
  EXPECT_EQ(assignment[1], 2u);

  // The key player (fielder 2) on the key spot 0: (1 - 0.5) halves its cost.
  eval.m_pKeyPlayer = m_Fielders[0][2];
  eval.AssignPositionsToFielders(assignment, distance);
  EXPECT_EQ(assignment[2], 0u);
  m_Fielders[0][0]->m_pController = nullptr;
}

TEST_F(FormationMatch, AKeyIndexOfFourOrMoreKeysOnTheCentreSpot) {
  FormationSpec formationDef;
  for (int p = 0; p < 4; ++p) formationDef.m_Positions[p].m_Location = tzVector2{{{5.0f + p, 3.0f}}};
  for (int key : {4, 7, 100}) {
    formationDef.m_iKeyIndex = key;
    EXPECT_EQ(formationDef.GetKeySpot().x, 0.0f);
    EXPECT_EQ(formationDef.GetKeySpot().y, 0.0f);
  }
  formationDef.m_iKeyIndex = 2;
  EXPECT_EQ(formationDef.GetKeySpot().x, 7.0f);

  // With no carrier the key player is the best interceptor: fielder 0, on
  // the ball with no time to reach it.
  PlaceBall(m_Fielders[0][0]->m_v3Position);
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_Teams[0].mfBallInterceptTimes[i] = i == 0 ? 0.0f : 3.0f;
  FormationDefensive eval(&Manager(0), &formationDef);
  formationDef.m_iKeyIndex = 4;
  tzVector3 target;
  tzVector3 anchor = V(9, 9, 9);
  eval.GetKeyPositions(m_Fielders[0][1], target, &anchor, false);
  ASSERT_EQ(eval.GetKeyPlayer(), m_Fielders[0][0]);
  EXPECT_EQ(anchor.x, 0.0f);
  EXPECT_EQ(anchor.y, 0.0f);
}

TEST_F(FormationMatch, ABallWeightOfAHalfOrMoreLeavesTheOpenPlayFormationsNothing) {
  Install(0, FORMATION_OFF_DEF_KICKOFF_NEUTRAL, static_cast<eFormation>(1), static_cast<eFormationSet>(1));
  PlaceBall(V(-12.0f, 0.0f, 0.0f));   // 2 from BallLeft's key spot: weight 1 - 2 / 6
  Manager(0).Update(0.02f);
  FormationEval* ball = Manager(0).GetFormationEval(FTYPE_BALLPOSITION);
  ASSERT_NE(ball, nullptr);
  ASSERT_TRUE(ball->IsActive());
  EXPECT_STREQ(ball->m_pFormationSpec->m_Name, "BallLeft");
  ASSERT_GE(ball->GetWeight(), 0.5f);
  ASSERT_LT(ball->GetWeight(), 1.0f);
  for (int i = 0; i < 4; ++i) {
    tzVector3 position;
    Manager(0).CalculateFielderPosition(position, m_Fielders[0][i], false, 1.0f);
    tzVector3 alone;
    ball->CalculateDesiredLocation(alone, m_Fielders[0][i], true);
    EXPECT_NEAR(position.x, alone.x, 1e-4f) << i;
    EXPECT_NEAR(position.y, alone.y, 1e-4f) << i;
    EXPECT_EQ(position.z, 0.0f);
  }

  // Scale 0 ignores the ball formation; the open-play weights add to 1.
  Manager(0).Update(0.02f);
  tzVector3 position;
  Manager(0).CalculateFielderPosition(position, m_Fielders[0][0], false, 0.0f);
  FormationEval* def = Manager(0).GetFormationEval(FTYPE_DEFENSIVE);
  FormationEval* off = Manager(0).GetFormationEval(FTYPE_OFFENSIVE);
  EXPECT_NEAR(def->GetWeight() + off->GetWeight(), 1.0f, 1e-5f);
  tzVector3 d, o;
  def->CalculateDesiredLocation(d, m_Fielders[0][0], true);
  off->CalculateDesiredLocation(o, m_Fielders[0][0], true);
  EXPECT_NEAR(position.x, def->GetWeight() * d.x + off->GetWeight() * o.x, 1e-4f);
}

TEST_F(FormationMatch, TheAwayTeamsPlacesAreTheHomeOnesNegated) {
  for (int side = 0; side < 2; ++side) {
    const f32 s = side == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
      Place(m_Fielders[side][i], V(s * (-8.0f + 3.0f * i), s * (2.0f - 1.5f * i), 0.0f));
      m_Fielders[side][i]->m_v3Velocity = V(s * 1.0f, s * 0.5f * i, 0.0f);
    }
    Install(side, FORMATION_OFF_DEF_KICKOFF_NEUTRAL, static_cast<eFormation>(1), static_cast<eFormationSet>(1));
  }
  PlaceBall(V(0.0f, 0.0f, 0.0f));   // on the centre spot: the same for both sides
  for (int step = 0; step < 3; ++step) {
    Manager(0).Update(0.5f);
    Manager(1).Update(0.5f);
    for (int i = 0; i < 4; ++i) {
      tzVector3 home, away;
      const bool inHome = Manager(0).CalculateFielderPosition(home, m_Fielders[0][i], true, 1.0f);
      const bool inAway = Manager(1).CalculateFielderPosition(away, m_Fielders[1][i], true, 1.0f);
      EXPECT_NEAR(away.x, -home.x, 1e-4f) << i;
      EXPECT_NEAR(away.y, -home.y, 1e-4f) << i;
      EXPECT_EQ(inHome, inAway) << i;
    }
  }
}

TEST_F(FormationMatch, ASecondPositionInOneUpdateRepeatsTheFirst) {
  Install(0, FORMATION_OFF_DEF_KICKOFF_NEUTRAL, static_cast<eFormation>(1), static_cast<eFormationSet>(1));
  PlaceBall(V(-12.0f, 0.0f, 0.0f));
  Manager(0).Update(0.02f);
  tzVector3 first, second;
  const bool in1 = Manager(0).CalculateFielderPosition(first, m_Fielders[0][1], false, 1.0f);
  // Another flag, another scale, the key player (the head of the intercept
  // order) moved: the first answer again.
  Place(m_Fielders[0][0], V(-6.0f, -2.0f, 0.0f));
  const bool in2 = Manager(0).CalculateFielderPosition(second, m_Fielders[0][1], true, 0.0f);
  EXPECT_EQ(first.x, second.x);
  EXPECT_EQ(first.y, second.y);
  EXPECT_EQ(in1, in2);
  // The next update computes afresh.
  Manager(0).Update(0.02f);
  tzVector3 third;
  Manager(0).CalculateFielderPosition(third, m_Fielders[0][1], true, 0.0f);
  EXPECT_FALSE(third.x == first.x && third.y == first.y);
}

TEST_F(FormationMatch, WithNoSetLoadedTheEvaluatorsStayInactive) {
  FormationManager::UnloadFormationSets();
  Manager(0).ChooseNewFormations();
  Install(0, FORMATION_OFF_DEF_KICKOFF_NEUTRAL, static_cast<eFormation>(40), static_cast<eFormationSet>(3));
  for (int t = 0; t < NUM_FORMATION_TYPES; ++t) {
    FormationEval* e = Manager(0).GetFormationEval(static_cast<eFormationType>(t));
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->IsActive());
    EXPECT_EQ(e->GetWeight(), 0.0f);
  }
  for (int step = 0; step < 3; ++step) Manager(0).Update(0.5f);
  tzVector3 position = V(9, 9, 9);
  EXPECT_FALSE(Manager(0).CalculateFielderPosition(position, m_Fielders[0][0], true, 1.0f));
  EXPECT_EQ(position.x, 0.0f);
  EXPECT_EQ(position.y, 0.0f);
  EXPECT_FALSE(static_cast<FormationBallPosition*>(Manager(0).GetFormationEval(FTYPE_BALLPOSITION))
                   ->SelectClosestBallFormations(tzVector2{}));
}

TEST_F(FormationMatch, ABallFormationTakesTheClosestAndBlendsWithTheSecond) {
  FormationBallPosition ball(&Manager(0), FormationManager::GetFormationSet(1));
  // Far from both key spots: nothing within the out radius (6).
  ball.SelectClosestBallFormations(tzVector2{{{0.0f, 11.0f}}});
  EXPECT_FALSE(ball.IsActive());
  // 5 from BallLeft, 20 from BallRight: taken within the out radius, no second.
  EXPECT_TRUE(ball.SelectClosestBallFormations(tzVector2{{{-10.0f, 5.0f}}}));
  ASSERT_TRUE(ball.IsActive());
  EXPECT_STREQ(ball.m_pFormationSpec->m_Name, "BallLeft");
  EXPECT_EQ(ball.m_pNextClosestFormation, nullptr);
  EXPECT_FALSE(ball.SelectClosestBallFormations(tzVector2{{{-10.0f, 5.0f}}}));

  // Two formations whose key spots meet the reference: the blend is 1.
  FormationSpec a = *FormationEval::FindFormationDef(FormationManager::GetFormationSet(1)->m_FormationDefArray[0].m_ID);
  a.m_Positions[0].m_Location = tzVector2{{{-10.0f, 0.0f}}};
  FormationSpec b = a;
  FormationBallPosition blended(&Manager(0), nullptr, &a);
  blended.m_pNextClosestFormation = new FormationBallPosition(&Manager(0), nullptr, &b);
  PlaceBall(V(-10.0f, 0.0f, 0.0f));   // on both key spots
  const f32 blend = blended.GetBlendFactor();
  EXPECT_FALSE(std::isnan(blend));
  EXPECT_EQ(blend, 1.0f);
  EXPECT_FALSE(std::isnan(blended.GetWeight()));
  // Off the spots: d2 / (d1 + d2).
  b.m_Positions[0].m_Location = tzVector2{{{-4.0f, 0.0f}}};
  PlaceBall(V(-8.0f, 0.0f, 0.0f));
  EXPECT_NEAR(blended.GetBlendFactor(), 4.0f / 6.0f, 1e-5f);
}

TEST_F(FormationMatch, KeepsAnEvaluatorOfTheSameChoiceAndReplacesAnother) {
  Manager(0).SetNewFormationEval(FTYPE_DEFENSIVE, FORMATION_OFF_DEF_KICKOFF_NEUTRAL);
  FormationEval* first = Manager(0).GetFormationEval(FTYPE_DEFENSIVE);
  first->m_iFielderFormationPos[0] = 3;
  Manager(0).SetNewFormationEval(FTYPE_DEFENSIVE, FORMATION_OFF_DEF_KICKOFF_NEUTRAL);
  EXPECT_EQ(Manager(0).GetFormationEval(FTYPE_DEFENSIVE), first);
  EXPECT_EQ(first->m_iFielderFormationPos[0], 3u);
  Manager(0).SetNewFormationEval(FTYPE_DEFENSIVE, FORMATION_OFF_DEF_KICKOFF_ADVANTAGE);
  ASSERT_NE(Manager(0).GetFormationEval(FTYPE_DEFENSIVE), nullptr);
  EXPECT_EQ(Manager(0).GetFormationEval(FTYPE_DEFENSIVE)->m_pFormationSpec->m_ID, 1);
  Manager(0).SetNewFormationEval(FTYPE_DEFENSIVE, FORMATION_NONE);
  EXPECT_EQ(Manager(0).GetFormationEval(FTYPE_DEFENSIVE), nullptr);
}

TEST_F(FormationMatch, TheSlidFormationStaysInsideThePitch) {
  Install(0, FORMATION_OFF_DEF_KICKOFF_ADVANTAGE, FORMATION_NONE, FSET_NONE);
  // Key player the strategic carrier: the ball owner, far up in the corner.
  Place(m_Fielders[0][0], V(20.0f, 11.5f, 0.0f));
  m_Ball->SetOwner(m_Fielders[0][0]);
  Manager(0).Update(0.5f);
  for (int i = 0; i < 4; ++i) {
    tzVector3 p;
    Manager(0).GetFormationEval(FTYPE_DEFENSIVE)->CalculateDesiredLocation(p, m_Fielders[0][i], false);
    EXPECT_LE(p.x, FORMATION_SLIDE_HALF_LENGTH + 1e-4f) << i;
    EXPECT_LE(p.y, FORMATION_SLIDE_HALF_WIDTH + 1e-4f) << i;
  }
  EXPECT_EQ(Manager(0).GetFormationEval(FTYPE_DEFENSIVE)->GetKeyPlayer(), m_Fielders[0][0]);
  m_Ball->ClearOwner();
}


// ---- the in-position tests -------------------------------------------------------------------------

// The defensive and offensive evaluators' test by role: within the radius,
// and graded by how far behind, ahead or beside its spot the fielder stands
// over the role's tolerances times the key-distance factor t.  The fielder
// under test is sidekick 2; the key player, sidekick 0, stands at the key
// target, and t is the fielder's distance from it over 4.
TEST_F(FormationMatch, TheRoleTestGradesBehindAheadAndBesideByTheRolesTolerances) {
  g_pGame->m_pGameTweaks->vGetInPositionKeyFielderDist = tzVector2{{{0.0f, 4.0f}}};
  FormationDefensive eval(&Manager(0), FormationEval::FindFormationDef(1));
  FormationOffensive offensive(&Manager(0), FormationEval::FindFormationDef(1));
  cFielder* key = m_Fielders[0][0];
  cFielder* f = m_Fielders[0][2];
  const tzVector3 keyAt = V(-10.0f, 0.0f, 0.0f);
  Place(key, keyAt);
  PlaceBall(keyAt);
  ASSERT_EQ(eval.GetKeyPlayer(), key);
  ASSERT_EQ(offensive.GetKeyPlayer(), key);
  // +x is forward for the home side: the other net lies at +x.
  struct Case {
    eRole role;
    f32 t;
    tzVector3 spotFromFielder;   // where its spot lies, seen from the fielder
    f32 graded, plain;
  } const cases[] = {
      // within the radius 0.6, graded or not
      {ROLE_STRIKER, 0.5f, V(0.5f, 0.0f, 0.0f), 1.0f, 1.0f},
      {ROLE_WINGER, 0.5f, V(0.59375f, 0.0f, 0.0f), 1.0f, 1.0f},
      {ROLE_MIDFIELD, 0.5f, V(-0.59375f, 0.0f, 0.0f), 1.0f, 1.0f},
      {ROLE_DEFENCE, 0.5f, V(0.0f, -0.6f, 0.0f), 1.0f, 1.0f},
      // forwards (striker, winger): behind 1, ahead 4, lateral 2
      {ROLE_STRIKER, 0.5f, V(1.0f, 0.0f, 0.0f), 0.0f, 0.0f},     // 1 behind: 1 / (0.5 x 1) = 2
      {ROLE_STRIKER, 0.5f, V(-1.0f, 0.0f, 0.0f), 0.75f, 0.0f},   // 1 ahead: 1 / (0.5 x 4)
      {ROLE_STRIKER, 0.5f, V(0.0f, 1.0f, 0.0f), 0.5f, 0.0f},     // 1 beside: 1 / (0.5 x 2)
      {ROLE_WINGER, 1.0f, V(0.5f, 0.5f, 0.0f), 0.625f, 0.0f},    // 0.5 behind and 0.5 beside
      {ROLE_WINGER, 1.0f, V(-2.0f, 0.0f, 0.0f), 0.75f, 0.0f},
      // the back (midfield, defence): behind 3, ahead 1, lateral 2
      {ROLE_MIDFIELD, 0.5f, V(1.5f, 0.0f, 0.0f), 0.5f, 0.0f},    // 1.5 / (0.5 x 3)
      {ROLE_MIDFIELD, 1.0f, V(-0.75f, 0.0f, 0.0f), 0.625f, 0.0f},
      {ROLE_DEFENCE, 1.0f, V(1.5f, 0.0f, 0.0f), 0.75f, 0.0f},
      {ROLE_DEFENCE, 0.5f, V(-0.75f, 0.0f, 0.0f), 0.25f, 0.0f},  // 0.75 / (0.5 x 1)
      {ROLE_DEFENCE, 1.0f, V(0.0f, 1.0f, 0.0f), 0.75f, 0.0f},
      {ROLE_MIDFIELD, 1.0f, V(0.0f, -2.75f, 0.0f), 0.3125f, 0.0f},
      // a term of 2 or more takes the degree to 0, never below
      {ROLE_DEFENCE, 1.0f, V(-3.0f, 3.0f, 0.0f), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.role << " t " << c.t << " spot at (" << c.spotFromFielder.x << ", "
                                    << c.spotFromFielder.y << ")");
    f->m_eRole = c.role;
    const tzVector3 at = V(keyAt.x, keyAt.y + 4.0f * c.t, 0.0f);
    Place(f, at);
    const tzVector3 spot = V(at.x + c.spotFromFielder.x, at.y + c.spotFromFielder.y, 0.0f);
    EXPECT_FLOAT_EQ(eval.IsFielderInPosition(f, spot, true), c.graded);
    EXPECT_FLOAT_EQ(eval.IsFielderInPosition(f, spot, false), c.plain);
    EXPECT_FLOAT_EQ(offensive.IsFielderInPosition(f, spot, true), c.graded) << "the offensive test is the same";
  }
  // The away side: forward is -x, and the picture is mirrored.
  FormationDefensive away(&Manager(1), FormationEval::FindFormationDef(1));
  cFielder* awayKey = m_Fielders[1][0];
  cFielder* awayF = m_Fielders[1][2];
  Place(awayKey, V(10.0f, 0.0f, 0.0f));
  PlaceBall(V(10.0f, 0.0f, 0.0f));
  ASSERT_EQ(away.GetKeyPlayer(), awayKey);
  awayF->m_eRole = ROLE_STRIKER;
  Place(awayF, V(10.0f, -2.0f, 0.0f));   // t = 0.5
  EXPECT_FLOAT_EQ(away.IsFielderInPosition(awayF, V(9.0f, -2.0f, 0.0f), true), 0.0f) << "1 behind";
  EXPECT_FLOAT_EQ(away.IsFielderInPosition(awayF, V(11.0f, -2.0f, 0.0f), true), 0.75f) << "1 ahead";
  f->m_eRole = awayF->m_eRole = ROLE_STRIKER;
}

// A key-distance factor of 0: the development test's terms are infinite (0
// whatever the offset); the release test answers 1 for the key player and 0
// for the others, graded or not.
TEST_F(FormationMatch, AKeyFactorOfNoneGivesNothingButTheReleaseKeyPlayer) {
  g_pGame->m_pGameTweaks->vGetInPositionKeyFielderDist = tzVector2{{{0.0f, 4.0f}}};
  FormationDefensive eval(&Manager(0), FormationEval::FindFormationDef(1));
  cFielder* key = m_Fielders[0][0];
  const tzVector3 keyAt = V(-10.0f, 0.0f, 0.0f);
  Place(key, keyAt);
  PlaceBall(keyAt);
  ASSERT_EQ(eval.GetKeyPlayer(), key);
  // The key player's own key target is the fielders' centre.
  Manager(0).m_v2AIFielderCenter = tzVector2{{{keyAt.x, keyAt.y}}};
  const tzVector3 ahead = V(keyAt.x - 1.0f, keyAt.y, 0.0f);
  for (bool graded : {true, false}) {
    SCOPED_TRACE(graded);
    EXPECT_FLOAT_EQ(eval.IsFielderInPosition(key, ahead, graded), TZ_RELEASE ? 1.0f : 0.0f);
    // A sidekick on the key target, off its spot: nothing in either program.
    cFielder* f = m_Fielders[0][1];
    Place(f, keyAt);
    EXPECT_FLOAT_EQ(eval.IsFielderInPosition(f, ahead, graded), 0.0f);
    // On its spot it is in position, key player or not.
    EXPECT_FLOAT_EQ(eval.IsFielderInPosition(f, V(keyAt.x + 0.3f, keyAt.y, 0.0f), graded), 1.0f);
  }
}

// The manager's answer: the weighted degree against 0.3.  Only a defensive
// evaluator, its weight 1 (the fielders deep in their half); the fielder
// under test stands beside its spot, t = 1.
TEST_F(FormationMatch, AFielderIsInPositionFromAWeightedDegreeOfThreeTenths) {
  g_pGame->m_pGameTweaks->vGetInPositionKeyFielderDist = tzVector2{{{0.0f, 1.0f}}};
  for (int i = 0; i < 4; ++i) Place(m_Fielders[0][i], V(-16.0f, -3.0f + 2.0f * static_cast<f32>(i), 0.0f));
  PlaceBall(V(-16.0f, -3.0f, 0.0f));
  Install(0, static_cast<eFormation>(1), FORMATION_NONE, FSET_NONE);
  Manager(0).Update(0.02f);
  FormationEval* eval = Manager(0).GetFormationEval(FTYPE_DEFENSIVE);
  ASSERT_NE(eval, nullptr);
  ASSERT_EQ(eval->GetWeight(), 1.0f);
  cFielder* f = m_Fielders[0][2];
  ASSERT_NE(eval->GetKeyPlayer(), f);
  f->m_eRole = ROLE_MIDFIELD;
  tzVector3 spot;
  eval->CalculateDesiredLocation(spot, f, false);
  struct Case {
    f32 beside;
    f32 degree;
    bool in;
  } const cases[] = {{2.75f, 0.3125f, true},     {2.796875f, 0.30078125f, true}, {2.8125f, 0.296875f, false},
                     {0.5f, 1.0f, true},         {4.0f, 0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beside);
    Place(f, V(spot.x, spot.y + c.beside, 0.0f));
    ASSERT_FLOAT_EQ(eval->IsFielderInPosition(f, spot, true), c.degree);
    Manager(0).m_CachedPositions[f->m_ID].bCacheIsValid = false;
    tzVector3 position;
    EXPECT_EQ(Manager(0).CalculateFielderPosition(position, f, true, 1.0f), c.in);
    EXPECT_NEAR(position.x, spot.x, 1e-4f) << "the key player stood still";
  }
  f->m_eRole = ROLE_STRIKER;
}

// ---- the assignment's bonuses and the key positions -------------------------------------------------------

// Only the captain's place matters (the others are at home anywhere): with
// the captain on spot 3 the cost is 1, on the spot under test its distance
// times one less that spot's bonus, elsewhere far more.  Each distance is
// set so that the bonus wins by less than 0.05: the spot's own bonus alone
// decides.
TEST_F(FormationMatch, TheCaptainsBonusOnSpotsZeroAndOneAloneCanWinTheAssignment) {
  FormationDefensive eval(&Manager(0), FormationEval::FindFormationDef(1));   // no key spot
  eval.m_pKeyPlayer = nullptr;
#if TZ_RELEASE
  const f32 bonus[2] = {0.55f, 0.5f};
#else
  const f32 bonus[2] = {0.4f, 0.4f};
#endif
  for (int spot = 0; spot < 2; ++spot) {
    SCOPED_TRACE(spot);
    EXPECT_FLOAT_EQ(g_fFormationCaptainPosBonus[spot], bonus[spot]);
    // (1 - bonus) x d lies just below 1, (1 - bonus + 0.05) x d just above.
    const f32 d = 1.0f / (1.0f - bonus[spot] + 0.025f);
    f32 distance[4][4] = {};
    for (int j = 0; j < 4; ++j) distance[0][j] = 100.0f;
    distance[0][spot] = d;
    distance[0][2] = 5.0f;
    distance[0][3] = 1.0f;
    unsigned assignment[4] = {9, 9, 9, 9};
    eval.AssignPositionsToFielders(assignment, distance);
    EXPECT_EQ(assignment[0], static_cast<unsigned>(spot)) << "the bonus brings the captain there";
    // Without its bonus (a pad on the captain) spot 3 is cheaper.
    m_Fielders[0][0]->m_pController = Pad(0);
    eval.AssignPositionsToFielders(assignment, distance);
    EXPECT_EQ(assignment[0], 3u);
    m_Fielders[0][0]->m_pController = nullptr;
  }
  EXPECT_EQ(g_fFormationCaptainPosBonus[2], 0.0f);
  EXPECT_EQ(g_fFormationCaptainPosBonus[3], 0.0f);
}

// A goalkeeper key player (it holds the ball) anchors a formation without a
// key spot at (2, 0) of the team frame, on either side.
TEST_F(FormationMatch, AGoalkeeperKeyPlayerAnchorsAFormationWithoutKeySpotAtTwoNought) {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    Goalie* keeper = m_Goalies[side];
    Place(keeper, V(side == 0 ? -18.0f : 18.0f, 1.0f, 0.0f));
    m_Ball->SetOwner(keeper);
    FormationDefensive unkeyed(&Manager(side), FormationEval::FindFormationDef(1));
    ASSERT_EQ(unkeyed.GetKeyPlayer(), keeper);
    tzVector3 target, anchor = V(9, 9, 9);
    unkeyed.GetKeyPositions(m_Fielders[side][1], target, &anchor, false);
    EXPECT_EQ(anchor.x, 2.0f);
    EXPECT_EQ(anchor.y, 0.0f);
    EXPECT_FLOAT_EQ(target.x, -18.0f) << "the keeper's place, in the team frame";
    EXPECT_FLOAT_EQ(target.y, side == 0 ? 1.0f : -1.0f);
    // A formation with a key spot keys on it, keeper or not.
    FormationDefensive keyed(&Manager(side), FormationEval::FindFormationDef(0));
    keyed.GetKeyPositions(m_Fielders[side][1], target, &anchor, false);
    EXPECT_EQ(anchor.x, FormationEval::FindFormationDef(0)->GetKeySpot().x);
    m_Ball->ClearOwner();
  }
}

// A ball weight of exactly 0.5 already counts as 1: the open-play
// formations get nothing.
TEST_F(FormationMatch, ABallWeightOfExactlyAHalfLeavesTheOpenPlayFormationsNothing) {
  Install(0, FORMATION_OFF_DEF_KICKOFF_NEUTRAL, static_cast<eFormation>(1), static_cast<eFormationSet>(1));
  // 3 beside BallLeft's key spot (on the centre line across), its out radius 6.
  const tzVector2 keySpot = FormationManager::GetFormationSet(1)->m_FormationDefArray[0].GetKeySpot();
  ASSERT_EQ(keySpot.y, 0.0f);
  PlaceBall(V(keySpot.x, 3.0f, 0.0f));
  Manager(0).Update(0.02f);
  FormationEval* ball = Manager(0).GetFormationEval(FTYPE_BALLPOSITION);
  ASSERT_TRUE(ball->IsActive());
  ASSERT_EQ(ball->GetWeight(), 0.5f);
  for (int i = 0; i < 4; ++i) {
    tzVector3 position, alone;
    Manager(0).CalculateFielderPosition(position, m_Fielders[0][i], false, 1.0f);
    ball->CalculateDesiredLocation(alone, m_Fielders[0][i], true);
    EXPECT_FLOAT_EQ(position.x, alone.x) << i;
    EXPECT_FLOAT_EQ(position.y, alone.y) << i;
  }
  // Half the caller's scale halves the ball's part and gives the rest back.
  Manager(0).Update(0.02f);
  tzVector3 half, alone, d, o;
  Manager(0).CalculateFielderPosition(half, m_Fielders[0][1], false, 0.5f);
  ball->CalculateDesiredLocation(alone, m_Fielders[0][1], true);
  FormationEval* def = Manager(0).GetFormationEval(FTYPE_DEFENSIVE);
  FormationEval* off = Manager(0).GetFormationEval(FTYPE_OFFENSIVE);
  def->CalculateDesiredLocation(d, m_Fielders[0][1], true);
  off->CalculateDesiredLocation(o, m_Fielders[0][1], true);
  EXPECT_NEAR(half.x, 0.5f * alone.x + 0.5f * (def->GetWeight() * d.x + off->GetWeight() * o.x), 1e-4f);
}

#if TZ_RELEASE
// ---- the release program's formation and pitch coordinates ------------------------------

TEST(ReleaseFormation, AnExtentWidensTheBoundsByNineTenthsOfTheHalfPitch) {
  FormationSpec spec;
  spec.m_v2Min = tzVector2{{{-3.0f, -2.0f}}};
  spec.m_v2Max = tzVector2{{{4.0f, 1.5f}}};
  tzVector2 lo = {}, hi = {};
  spec.CalculateExtents(lo, hi, tzVector2{{{1.0f, -0.5f}}});
  EXPECT_FLOAT_EQ(lo.x, 1.0f + 3.0f - 18.541899f);
  EXPECT_FLOAT_EQ(lo.y, -0.5f + 2.0f - 10.874250f);
  EXPECT_FLOAT_EQ(hi.x, 1.0f - 4.0f + 18.541899f);
  EXPECT_FLOAT_EQ(hi.y, -0.5f - 1.5f + 10.874250f);

  FormationPos pos;
  pos.m_Location = tzVector2{{{5.0f, -2.0f}}};
  tzVector2 out = {};
  pos.GetLocationForTeam(out, 0);
  EXPECT_FLOAT_EQ(out.x, 5.0f);
  EXPECT_FLOAT_EQ(out.y, -2.0f);
  pos.GetLocationForTeam(out, 1);
  EXPECT_FLOAT_EQ(out.x, -5.0f);
  EXPECT_FLOAT_EQ(out.y, 2.0f);
}

TEST(ReleaseFormation, TheAIsPitchCoordinatesAndThePitchMapOntoEachOther) {
  struct Case {
    tzVector3 ai;
    int side;
    f32 x, y;
  } cases[] = {
      {tzVector3{{{2.0f, 0.0f, 0.0f}}}, 0, 0.0f, 0.0f},
      {tzVector3{{{2.0f, 0.0f, 0.0f}}}, 1, 0.0f, 0.0f},
      {tzVector3{{{0.0f, -1.0f, 0.0f}}}, 0, -20.602110f, -12.082500f},
      {tzVector3{{{0.0f, -1.0f, 0.0f}}}, 1, 20.602110f, 12.082500f},
      {tzVector3{{{3.0f, 0.5f, 0.0f}}}, 0, 10.301055f, 6.04125f},
      {tzVector3{{{9.0f, 5.0f, 0.0f}}}, 0, 20.602110f, 12.082500f},   // clamped to the pitch
      {tzVector3{{{-1.0f, -3.0f, 0.0f}}}, 1, 20.602110f, 12.082500f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ai.x << ", " << c.ai.y << " side " << c.side);
    tzVector3 field = {{{9.0f, 9.0f, 9.0f}}};
    AILocToFieldLoc(field, c.ai, c.side);
    EXPECT_NEAR(field.x, c.x, 1e-4f);
    EXPECT_NEAR(field.y, c.y, 1e-4f);
    EXPECT_FLOAT_EQ(field.z, 0.0f);
    // Back again: the same AI point where it lay on the pitch.
    tzVector3 back = {};
    FieldLocToAILoc(back, field, c.side);
    EXPECT_NEAR(back.x, c.ai.x < 0.0f ? 0.0f : (c.ai.x > 4.0f ? 4.0f : c.ai.x), 1e-5f);
    EXPECT_NEAR(back.y, c.ai.y < -1.0f ? -1.0f : (c.ai.y > 1.0f ? 1.0f : c.ai.y), 1e-5f);
  }
  // Beyond the end line the pitch coordinate is the far end (the near one
  // for the away side).
  tzVector3 ai = {};
  FieldLocToAILoc(ai, tzVector3{{{25.0f, 0.0f, 0.0f}}}, 0);
  EXPECT_FLOAT_EQ(ai.x, 4.0f);
  FieldLocToAILoc(ai, tzVector3{{{25.0f, 0.0f, 0.0f}}}, 1);
  EXPECT_FLOAT_EQ(ai.x, 0.0f);
}

TEST_F(FormationLoader, TheGettersFindFormationsByIndexAndByNumberAcrossTheLoadedSets) {
  std::string text = "Number Of Formation Sets = 2\n[FORMATION_SET0]\n";
  for (int f = 0; f < 3; ++f) text += FormationText(f, "Zero", f, kSquare);
  text += "[FORMATION_SET1]\n";
  for (int f = 0; f < 2; ++f) text += FormationText(f, "One", 5, kSquare);
  FormationManager::LoadFormationSetsFromText(text.c_str());
  const FormationSet* zero = FormationManager::GetFormationSet(0);
  const FormationSet* one = FormationManager::GetFormationSet(1);
  ASSERT_NE(zero, nullptr);
  ASSERT_NE(one, nullptr);
  // By index within a set.
  EXPECT_EQ(one->GetFormationSpec(0), &one->m_FormationDefArray[0]);
  EXPECT_EQ(one->GetFormationSpec(1)->m_ID, 4);
  EXPECT_EQ(one->GetFormationSpec(2), nullptr);
  EXPECT_EQ(one->GetFormationSpec(-1), nullptr);
  // By number: the index itself when it matches, else a search, else none.
  EXPECT_EQ(zero->GetFormationSpecFromID(2), &zero->m_FormationDefArray[2]);
  EXPECT_EQ(one->GetFormationSpecFromID(3), &one->m_FormationDefArray[0]);
  EXPECT_EQ(one->GetFormationSpecFromID(1), nullptr);
  // Across the sets.
  EXPECT_EQ(FormationManager::GetFormationSpec(static_cast<eFormation>(1)), &zero->m_FormationDefArray[1]);
  EXPECT_EQ(FormationManager::GetFormationSpec(static_cast<eFormation>(4)), &one->m_FormationDefArray[1]);
  EXPECT_EQ(FormationManager::GetFormationSpec(static_cast<eFormation>(5)), nullptr);
  // The key spot for key 0 to 3, else the origin.
  const tzVector2 key = zero->m_FormationDefArray[2].GetKeyLocation();
  EXPECT_EQ(key.x, zero->m_FormationDefArray[2].m_Positions[2].m_Location.x);
  EXPECT_EQ(key.y, zero->m_FormationDefArray[2].m_Positions[2].m_Location.y);
  const tzVector2 none = one->m_FormationDefArray[0].GetKeyLocation();
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);

  FormationManager::UnloadFormationSets();
  EXPECT_EQ(FormationManager::GetFormationSet(0), nullptr);
  EXPECT_EQ(FormationManager::GetFormationSpec(static_cast<eFormation>(1)), nullptr);
}
#endif

}  // namespace
