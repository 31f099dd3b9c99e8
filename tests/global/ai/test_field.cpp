// The pitch geometry and the goal nets.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/field.h"
#include "global/src/ai/net.h"

namespace {

// Half the pitch's length and half its width: the goal lines are expected at minus and plus kL,
// the sidelines at minus and plus kW. Many checks below compare with EXPECT_EQ, so the literals
// must give exactly the floats the program starts with.
constexpr f32 kL = 20.60211f;
constexpr f32 kW = 12.0825f;

// Every case starts from the pitch and nets as the program starts with them.
class PitchTest : public ::testing::Test {
protected:
  // The pitch, its boundaries, the net pointers and the net sizes are static, so a value changed
  // by one case would reach the next. DeriveBoundaries has to follow the size it reads. The nets
  // of a case are locals of its body and already destroyed here, so the pointers to them must go.
  void TearDown() override {
    cField::mv3FieldPosition = tzVector3{{{kL, kW, 0.0f}}};
    cField::mfPenaltyBoxX = 13.5f;
    cField::mfPenaltyBoxY = 4.5f;
    cField::DeriveBoundaries();
    cField::mpNet[0] = cField::mpNet[1] = nullptr;
    cNet::SetNetDimensions(1.0f, 1.0f, 0.01f, 0.0f);
    gbShowAINets = false;
  }
};

// Zero or less picks the negative side and anything above zero the positive one, whether the
// argument is an index or a coordinate. Index 7 therefore counts as side 1, and 1e-6f already lies
// on the positive side while 0.0f does not.
TEST_F(PitchTest, LinesBoxesAndCorners) {
  const struct {
    const char* what;
    f32 value;
    f32 expected;
  } cases[] = {
      {"GetGoalLineX(0u)", cField::GetGoalLineX(0u), -kL},
      {"GetGoalLineX(1u)", cField::GetGoalLineX(1u), kL},
      {"GetGoalLineX(7u)", cField::GetGoalLineX(7u), kL},
      {"GetGoalLineX(0)", cField::GetGoalLineX(0), -kL},
      {"GetGoalLineX(1)", cField::GetGoalLineX(1), kL},
      {"GetGoalLineX(0.0)", cField::GetGoalLineX(0.0), -kL},
      {"GetGoalLineX(0.0f)", cField::GetGoalLineX(0.0f), -kL},
      {"GetGoalLineX(1e-6f)", cField::GetGoalLineX(1e-6f), kL},
      {"GetGoalLineX(-1.0f)", cField::GetGoalLineX(-1.0f), -kL},
      {"GetSidelineY(0u)", cField::GetSidelineY(0u), -kW},
      {"GetSidelineY(3u)", cField::GetSidelineY(3u), kW},
      {"GetPenaltyBoxX(0u)", cField::GetPenaltyBoxX(0u), -13.5f},
      {"GetPenaltyBoxX(1u)", cField::GetPenaltyBoxX(1u), 13.5f},
      {"GetPenaltyBoxY()", cField::GetPenaltyBoxY(), 4.5f},
      {"GetCornerRadius()", cField::GetCornerRadius(), 3.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
  // The length is not rounded to 20.6.
  EXPECT_EQ(cField::mv3FieldPosition.x, 20.60211f);
  EXPECT_EQ(cField::mv3FieldPosition.z, 0.0f);
}

// The lines belong to the field, so a point at exactly kL or kW is on it. The outside points sit
// close to the limit: 20.6022 is only 0.00009 beyond kL and 12.083 only 0.0005 beyond kW.
TEST_F(PitchTest, OnTheFieldIsTheRectangleWithItsLines) {
  const struct {
    tzVector3 p;
    bool on;
  } cases[] = {
      {{{{0.0f, 0.0f, 0.0f}}}, true},
      {{{{kL, 0.0f, 0.0f}}}, true},
      {{{{-kL, 0.0f, 0.0f}}}, true},
      {{{{0.0f, kW, 0.0f}}}, true},
      {{{{5.0f, -kW, 0.0f}}}, true},
      {{{{kL, kW, 0.0f}}}, true},             // in the rounded corner, inside the rectangle
      {{{{-20.5f, -12.0f, 0.0f}}}, true},
      {{{{0.0f, 0.0f, 100.0f}}}, true},       // height is not tested
      {{{{20.6022f, 0.0f, 0.0f}}}, false},
      {{{{0.0f, -12.083f, 0.0f}}}, false},
      {{{{-25.0f, 0.0f, 0.0f}}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cField::IsOnField(c.p), c.on) << c.p.x << ", " << c.p.y << ", " << c.p.z;
  }
}

TEST_F(PitchTest, TheBoundaryIsBuiltFromThePitchsSizeAtStartUp) {
  const f32 normals[4][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
  const f32 distances[4] = {kL, kL, kW, kW};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cField::mSidelines[i].vNormal.x, normals[i][0]) << i;
    EXPECT_EQ(cField::mSidelines[i].vNormal.y, normals[i][1]) << i;
    EXPECT_EQ(cField::mSidelines[i].fDistance, distances[i]) << i;
  }
  // Each centre lies one corner radius in from both of its lines: 20.60211 - 3 = 17.60211 and
  // 12.0825 - 3 = 9.0825. The corners go round from plus x, plus y by way of minus x.
  const f32 centres[4][2] = {{17.60211f, 9.0825f}, {-17.60211f, 9.0825f}, {-17.60211f, -9.0825f},
                             {17.60211f, -9.0825f}};
  // A full turn is 65536 units, so each arc spans a quarter, 0x4000. The last arc ends at 0x10000,
  // which wraps to 0 in a u16; a plain test for start below end fails on it.
  const u16 arcs[4][2] = {{0x0000, 0x4000}, {0x4000, 0x8000}, {0x8000, 0xC000}, {0xC000, 0x0000}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(cField::mCorners[i].vCenter.x, centres[i][0]) << i;
    EXPECT_FLOAT_EQ(cField::mCorners[i].vCenter.y, centres[i][1]) << i;
    EXPECT_EQ(cField::mCorners[i].thetaStart, arcs[i][0]) << i;
    EXPECT_EQ(cField::mCorners[i].thetaEnd, arcs[i][1]) << i;
    EXPECT_EQ(cField::mCorners[i].fRadius, 3.0f) << i;
  }

  // Built again, they follow a changed size; the lines' normals stay.
  cField::mv3FieldPosition.x = 30.0f;
  cField::mv3FieldPosition.y = 15.0f;
  // Writing the size alone moves no line or corner; they are stored values until this call derives
  // them again. The corner radius stays 3, so corner 2 goes to 3 - 30 = -27 and 3 - 15 = -12.
  cField::DeriveBoundaries();
  EXPECT_EQ(cField::mSidelines[1].fDistance, 30.0f);
  EXPECT_EQ(cField::mSidelines[3].fDistance, 15.0f);
  EXPECT_EQ(cField::mSidelines[3].vNormal.y, -1.0f);
  EXPECT_EQ(cField::mCorners[2].vCenter.x, -27.0f);
  EXPECT_EQ(cField::mCorners[2].vCenter.y, -12.0f);
}

TEST_F(PitchTest, TheStadiumsSizesPlaceTheNetsAndClampingKeepsPointsInside) {
  cNet home(0);
  cNet away(1);
  cField::SetFieldDimensions(1.0f, 2.0f, 3.0f);   // no net yet: nothing to place
  // Init records the addresses of the two nets and puts net 0 on the negative goal line and net 1
  // on the positive one. GetNet then hands back these same objects by the sign of x, with zero
  // going to net 0.
  cField::Init(&home, &away);
  EXPECT_EQ(home.m_v3NetLocation.x, -kL);
  EXPECT_EQ(away.m_v3NetLocation.x, kL);
  EXPECT_EQ(cField::GetNet(0.5f), &away);
  EXPECT_EQ(cField::GetNet(0.0f), &home);
  EXPECT_EQ(cField::GetNet(-3.0f), &home);

  // Both nets are moved off their lines first, so that the places checked next can only come from
  // SetFieldDimensions and not from the earlier Init.
  home.m_v3NetLocation.x = away.m_v3NetLocation.x = 0.0f;
  cField::SetFieldDimensions(50.0f, 60.0f, 0.0f);
  EXPECT_EQ(home.m_v3NetLocation.x, -kL);
  EXPECT_EQ(away.m_v3NetLocation.x, kL);
  // The 50 passed as the first size does not become the pitch's length: the call sets the nets on
  // the existing goal lines and the half-length stays kL.
  EXPECT_EQ(cField::mv3FieldPosition.x, kL);

  tzVector3 p = {{{25.0f, -13.0f, 4.0f}}};
  // The margin shrinks the rectangle on every side, and the point is changed in place: x goes from
  // 25 to 20.60211 - 0.5 = 20.10211 and y from -13 to -11.5825. Height is left alone.
  cField::FixOutOfBoundsPosition(p, 0.5f);
  EXPECT_FLOAT_EQ(p.x, kL - 0.5f);
  EXPECT_FLOAT_EQ(p.y, -(kW - 0.5f));
  EXPECT_EQ(p.z, 4.0f);
  tzVector3 inside = {{{1.0f, 2.0f, 0.0f}}};
  cField::FixOutOfBoundsPosition(inside, 0.5f);
  EXPECT_EQ(inside.x, 1.0f);
  EXPECT_EQ(inside.y, 2.0f);
}

TEST_F(PitchTest, PostsStandBesideTheMouthAgainstTheNetsDirection) {
  cNet home(0);
  cNet away(1);
  cField::Init(&home, &away);
  EXPECT_EQ(home.m_nIndex, 0);
  EXPECT_EQ(home.m_fDirection, -1.0f);
  EXPECT_EQ(away.m_fDirection, 1.0f);
  EXPECT_EQ(home.GetGoalLineX(), -kL);
  EXPECT_EQ(away.GetGoalLineX(), kL);
  EXPECT_EQ(cNet::GetNetWidth(), 1.0f);
  EXPECT_EQ(cNet::GetNetHeight(), 1.0f);

  const struct {
    const cNet* net;
    unsigned int post;
    f32 adjust;
    f32 x, y;
  } cases[] = {
      {&home, 0, 0.0f, -kL + 0.01f, -0.5f}, {&home, 1, 0.0f, -kL + 0.01f, 0.5f},
      {&away, 0, 0.0f, kL - 0.01f, -0.5f},  {&away, 5, 0.0f, kL - 0.01f, 0.5f},
      {&away, 0, 0.25f, kL - 0.01f, -0.75f}, {&away, 1, 0.25f, kL - 0.01f, 0.75f},
      {&home, 0, -0.2f, -kL + 0.01f, -0.3f}, {&home, 1, -0.2f, -kL + 0.01f, 0.3f},
  };
  // The expected x is the goal line plus direction times (offset - radius); at the starting sizes
  // that is 0.01 towards the centre. The expected y is half the width plus the adjustment,
  // negative for post 0: 0.5 + 0.25 = 0.75. Post 5 counts as post 1.
  for (const auto& c : cases) {
    tzVector3 post;
    c.net->GetPostLocation(post, c.post, c.adjust);
    EXPECT_FLOAT_EQ(post.x, c.x) << c.net->m_nIndex << " post " << c.post << " adjust " << c.adjust;
    EXPECT_FLOAT_EQ(post.y, c.y) << c.net->m_nIndex << " post " << c.post << " adjust " << c.adjust;
    EXPECT_EQ(post.z, 0.0f);
  }

  // The stadium's sizes: posts of radius 0.1 stand 0.3 beyond the goal line.
  cNet::SetNetDimensions(3.0f, 1.5f, 0.1f, 0.3f);
  EXPECT_EQ(cNet::GetNetWidth(), 3.0f);
  EXPECT_EQ(cNet::GetNetHeight(), 1.5f);
  tzVector3 post;
  away.GetPostLocation(post, 1, 0.0f);
  EXPECT_FLOAT_EQ(post.x, kL + 0.2f);
  EXPECT_FLOAT_EQ(post.y, 1.5f);
  home.GetPostLocation(post, 0, 0.0f);
  EXPECT_FLOAT_EQ(post.x, -kL - 0.2f);
}

#if !TZ_RELEASE
// The record that registered a table whose second row is named name.
const t_tweakInitRecord* RecordWithRow(const char* name) {
  for (s32 i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& record = gTweakerInitRecords[i];
    // Row 0 holds the menu's own heading, such as "Field", so the first real entry, row 1,
    // identifies the table. The count is tested before that row is read.
    if (record.numTweaks > 1 && record.pTweaks[1].name != nullptr && std::strcmp(record.pTweaks[1].name, name) == 0)
      return &record;
  }
  return nullptr;
}

TEST_F(PitchTest, TheDeveloperMenuEditsThePitchAndTheNets) {
  const t_tweakInitRecord* field = RecordWithRow("Goal Line X");
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(field->parent, "");
  // ASSERT stops the case here if the count is wrong, because the lines below index the rows. The
  // count includes the heading.
  ASSERT_EQ(field->numTweaks, 3);
  EXPECT_STREQ(field->pTweaks[0].name, "Field");
  EXPECT_EQ(field->pTweaks[1].pointer, &cField::mv3FieldPosition.x);
  EXPECT_EQ(field->pTweaks[2].pointer, &cField::mv3FieldPosition.y);
  EXPECT_EQ(field->pTweaks[1].maximum, 30.0f);
  EXPECT_EQ(field->pTweaks[1].increment, 0.001f);

  const t_tweakInitRecord* nets = RecordWithRow("Show AI Nets");
  ASSERT_NE(nets, nullptr);
  EXPECT_STREQ(nets->parent, "Game");
  ASSERT_EQ(nets->numTweaks, 7);
  EXPECT_STREQ(nets->pTweaks[0].name, "Nets");
  EXPECT_STREQ(nets->pTweaks[2].name, "No goals");
  EXPECT_EQ(nets->pTweaks[2].pointer, &gbNoGoals);
  EXPECT_EQ(nets->pTweaks[3].pointer, &cNet::m_fTweakNetWidth);
  EXPECT_STREQ(nets->pTweaks[6].name, "Post Offset from GoalLine");

  // A net copies the shared sizes into the menu's mirrors; the menu's values
  // become the shared sizes only while the nets are drawn.
  cNet::m_fNetWidth = 2.5f;
  // Constructing a net is what copies the width of 2.5 into the menu's mirror, so values edited in
  // the menu are overwritten by any net built afterwards.
  const cNet net(1);
  EXPECT_EQ(cNet::m_fTweakNetWidth, 2.5f);
  cNet::m_fTweakNetWidth = 4.0f;
  cNet::m_fTweakNetPostOffsetFromGoalLine = 0.2f;
  cNet::ShowNets();
  EXPECT_EQ(cNet::m_fNetWidth, 2.5f);
  gbShowAINets = true;
  cNet::ShowNets();
  EXPECT_EQ(cNet::m_fNetWidth, 4.0f);
  EXPECT_EQ(cNet::m_fNetPostOffsetFromGoalLine, 0.2f);
  // This call writes the shared sizes and the mirrors together. Were the mirrors left behind, the
  // next drawing of the nets would bring back the menu's old values.
  cNet::SetNetDimensions(1.0f, 2.0f, 0.05f, 0.1f);
  EXPECT_EQ(cNet::m_fTweakNetHeight, 2.0f);
  EXPECT_EQ(cNet::m_fTweakNetPostRadius, 0.05f);
}
#endif

}  // namespace
