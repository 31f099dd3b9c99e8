// Space searches: the polar grid (both programs' forms), clamping to the
// pitch, the early stop, and the evaluations' rules that decide which terms
// count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/math/scalar.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/spacesearch.h"
#include "tests/global/ai/player_fixture.h"

namespace {

using playertest::V;

// A search that records every position it is asked about and scores the
// n-th of them (0 the centre) from a table, 0 beyond it.
class RecordingSearch : public SpaceSearch {
public:
  RecordingSearch() : SpaceSearch(nullptr) {}
  f32 EvaluatePosition(const tzVector3& p, const tzVector3& center, eFieldDirection dir, u16 angle) override {
    // Taking the count before the push gives the centre scores[0]. Clearing asked therefore
    // restarts the score table too, which is how the cases below reuse one search; angles keeps
    // growing unless it is cleared as well.
    const size_t n = asked.size();
    asked.push_back(p);
    angles.push_back(angle);
    return n < scores.size() ? scores[n] : 0.0f;
  }
  std::vector<tzVector3> asked;
  std::vector<u16> angles;
  std::vector<f32> scores;
};

class SpaceSearchGrid : public ::testing::Test {
protected:
  // The pitch size is a static that the search reads when it clamps its samples, so each case sets
  // it afresh.
  void SetUp() override { cField::mv3FieldPosition = V(FIELD_GOAL_LINE_X, FIELD_SIDE_LINE_Y, 0.0f); }
};

#if !TZ_RELEASE
TEST_F(SpaceSearchGrid, NoDirectionSamplesFiveRingsOfFifteenRaysRoundTheWholeCircle) {
  RecordingSearch search;
  tzVector3 best;
  // Radius 0 selects the default of 3, and the cone width of 0x1000 is passed to show that
  // DIR_NONE ignores it and covers the full circle.
  search.FindBestPosition(best, V(1, 2, 0.5f), DIR_NONE, nullptr, 0.0f, 0x1000);
  ASSERT_EQ(search.asked.size(), 1u + 5u * 15u);
  for (int k = 1; k <= 5; ++k) {
    const f32 r = 3.0f * static_cast<f32>(k) / 5.0f;   // radius 0 or less: 3
    for (int j = 1; j <= 15; ++j) {
      // A full turn is 65536 units. The span of 65534 divided by 15 rays truncates to a step of
      // 4368, so the first ray is at -28399 and the start angle itself is not sampled.
      const u16 a = static_cast<u16>(-32767 + 4368 * j);
      // Sample 0 is the centre, then come the rays of ring 1, ring 2 and so on: ring 2, ray 1 is
      // sample 16.
      const tzVector3& p = search.asked[static_cast<size_t>((k - 1) * 15 + j)];
      EXPECT_NEAR(p.x, 1.0f + r * tzCos(a), 1e-5f) << k << " " << j;
      EXPECT_NEAR(p.y, 2.0f + r * tzSin(a), 1e-5f) << k << " " << j;
      EXPECT_EQ(p.z, 0.0f);
    }
  }
  // The last ray ends at 32753.
  EXPECT_EQ(static_cast<u16>(-32767 + 4368 * 15), static_cast<u16>(32753));
  // Nothing beat the centre: returned with its own z.
  EXPECT_EQ(best.x, 1.0f);
  EXPECT_EQ(best.z, 0.5f);
}

TEST_F(SpaceSearchGrid, TheFirstSampleAboveTheEarlyStopEndsTheSearchUnlessDebugging) {
  RecordingSearch search;
  // Sample 2 passes the limit of 0.9, so the better 0.99 at sample 4 is never asked for.
  search.scores = {0.1f, 0.5f, 0.95f, 0.2f, 0.99f};
  tzVector3 best;
  EXPECT_FLOAT_EQ(search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, 3.0f, 0), 0.95f);
  EXPECT_EQ(search.asked.size(), 3u);
  EXPECT_EQ(best.x, search.asked[2].x);

  // A score of exactly 0.9 does not stop.
  search.asked.clear();
  search.scores = {0.1f, 0.9f, 0.3f};
  search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, 3.0f, 0);
  EXPECT_EQ(search.asked.size(), 76u);

  search.asked.clear();
  // Debugging carries on past the 0.95, so the best is now 0.99, which samples 4 and 5 share.
  search.scores = {0.1f, 0.5f, 0.95f, 0.2f, 0.99f, 0.99f};
  search.m_bDebugOn = true;
  EXPECT_FLOAT_EQ(search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, 3.0f, 0), 0.99f);
  EXPECT_EQ(search.asked.size(), 76u);
  // Ties keep the earlier sample.
  EXPECT_EQ(best.x, search.asked[4].x);
  EXPECT_EQ(search.m_DD.fScore, 0.99f);
  EXPECT_EQ(search.m_DD.eSearchDir, DIR_NONE);
  // The debug record shows the cone actually searched, the full circle, although the caller passed
  // 0. With no target given, the target field holds the marker value.
  EXPECT_EQ(search.m_DD.aSearchCone, 0xFFFF);
  EXPECT_EQ(search.m_DD.v3TargetOrDirection.x, SSEARCH_NO_TARGET);
}

TEST_F(SpaceSearchGrid, DirectionsAimTheConeAndKeepTheCallersWidth) {
  struct Case {
    eFieldDirection dir;
    tzVector3 target;
    f32 netDirection;
    // The cone's middle in 16-bit angle units: 0x4000 is a quarter turn, 0x8000 points along -x.
    // Net direction 1 means the team's own net is at +x, so upfield is 0x8000 and downfield 0.
    // DIR_CUSTOM reads the target as a direction, not as a point.
    u16 centre;
  };
  const Case cases[] = {
      {DIR_UPFIELD, {}, 1.0f, 0x8000},  {DIR_UPFIELD, {}, -1.0f, 0},
      {DIR_DOWNFIELD, {}, 1.0f, 0},     {DIR_DOWNFIELD, {}, -1.0f, 0x8000},
      {DIR_TOWARD_TARGET, V(0, 5, 0), 0.0f, 0x4000},
      {DIR_AWAYFROM_TARGET, V(0, 5, 0), 0.0f, 0xC000},
      {DIR_CUSTOM, V(-1, 0, 0), 0.0f, 0x8000},
  };
  for (const Case& c : cases) {
    RecordingSearch search;
    search.m_fNetDirection = c.netDirection;
    search.m_iSSearchRadiusResolution = 1;
    // One ring of four rays gives five samples with the centre, so sample 4 is the last ray.
    search.m_iSSearchAngleResolution = 4;
    tzVector3 best;
    search.FindBestPosition(best, V(0, 0, 0), c.dir, &c.target, 2.0f, 0x2000);
    ASSERT_EQ(search.asked.size(), 5u);
    // The centre sample is given the cone's middle as its angle. The difference is unsigned, so it
    // may lie up to 2 units above the middle, but one below would wrap to 65535 and fail.
    EXPECT_NEAR(static_cast<f32>(static_cast<u16>(search.angles[0] - c.centre)), 0.0f, 2.0f) << c.dir;
    // The last ray sits at the cone's end: centre + 0x1000.
    const u16 last = SSearchAngleOf(search.asked[4].x, search.asked[4].y);
    // The casts wrap the difference into a signed 16-bit number, so it is measured the short way
    // round even across the 0 angle. A width of 0x2000 reaches 0x1000 to each side of the middle.
    EXPECT_LE(std::abs(static_cast<s16>(static_cast<u16>(last - (c.centre + 0x1000)))), 8) << c.dir;
  }
}
#else
TEST_F(SpaceSearchGrid, TheReleaseGridFollowsTheRadius) {
  struct Case {
    f32 radius;
    size_t samples;   // the centre included
  };
  // Radius 4 (also for 0): 3 rings at 4/3, 8/3 and 4 of 6, 10 and 10 rays;
  // under 0.75 no ring; 1.5: one ring of round(65534 / 10430) = 6 rays.
  const Case cases[] = {{4.0f, 27}, {0.0f, 27}, {0.7f, 1}, {1.5f, 7}, {100.0f, 51}};
  for (const Case& c : cases) {
    RecordingSearch search;
    tzVector3 best;
    search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, c.radius, 0);
    EXPECT_EQ(search.asked.size(), c.samples) << c.radius;
  }
  // The last ring lies exactly at the radius and its last ray at the end.
  RecordingSearch search;
  tzVector3 best;
  search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, 4.0f, 0);
  const tzVector3& last = search.asked.back();
  EXPECT_NEAR(std::sqrt(last.x * last.x + last.y * last.y), 4.0f, 1e-4f);
  // The end angle of 32767 is just short of half a turn, so the last sample lies at about x = -4.
  EXPECT_NEAR(last.x, 4.0f * tzCos(32767), 1e-4f);
  EXPECT_NEAR(std::sqrt(search.asked[1].x * search.asked[1].x + search.asked[1].y * search.asked[1].y), 4.0f / 3.0f,
              1e-4f);
}

TEST_F(SpaceSearchGrid, TheReleaseSearchStopsOnlyAboveOne) {
  RecordingSearch search;
  // The 0.95 and 0.99 do not end the search, and neither does exactly 1.0, so all 27 samples are
  // asked for.
  search.scores = {0.1f, 0.95f, 0.99f, 1.0f, 0.3f};
  tzVector3 best;
  EXPECT_FLOAT_EQ(search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, 4.0f, 0), 1.0f);
  EXPECT_EQ(search.asked.size(), 27u);
  search.asked.clear();
  search.scores = {0.1f, 1.5f, 0.3f};
  search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, 4.0f, 0);
  EXPECT_EQ(search.asked.size(), 2u);
  // Debugging searches the whole grid, and records nothing.
  search.asked.clear();
  // The scores still hold 1.5 for sample 1, which ended the previous search after two samples;
  // with debugging on it no longer does.
  search.m_bDebugOn = true;
  search.FindBestPosition(best, V(0, 0, 0), DIR_NONE, nullptr, 4.0f, 0);
  EXPECT_EQ(search.asked.size(), 27u);
  EXPECT_EQ(search.m_DD.fScore, 0.0f);
}
#endif

TEST_F(SpaceSearchGrid, SamplesOutsideThePitchMoveInsideTheNearestEdge) {
  RecordingSearch search;
  tzVector3 best;
  search.FindBestPosition(best, V(20.0f, -11.5f, 0.0f), DIR_NONE, nullptr, 3.0f, 0);
  const f32 maxX = FIELD_GOAL_LINE_X - 0.2f;
  const f32 minY = -FIELD_SIDE_LINE_Y + 0.2f;
  int onX = 0, onY = 0;
  // Starts at 1 because the centre is the caller's own point, which this case does not expect to
  // be moved.
  for (size_t i = 1; i < search.asked.size(); ++i) {
    EXPECT_LE(search.asked[i].x, maxX);
    EXPECT_GE(search.asked[i].y, minY);
    // A clamped coordinate is set exactly to the edge, so equality finds it. Without these counts
    // the two limits above would also hold for a grid that never reached the edge.
    onX += search.asked[i].x == maxX;
    onY += search.asked[i].y == minY;
  }
  EXPECT_GT(onX, 0);
  EXPECT_GT(onY, 0);
}

// ---- evaluations ------------------------------------------------------------------------

class SpaceSearchMatch : public playertest::PlayerMatch {
protected:
  void SetUp() override {
    PlayerMatch::SetUp();
    cField::mv3FieldPosition = V(FIELD_GOAL_LINE_X, FIELD_SIDE_LINE_Y, 0.0f);
    // Works from the field position, so it has to follow the line that sets it.
    cField::DeriveBoundaries();
    for (int side = 0; side < 2; ++side) {
      // Side 0 defends the net at -x and side 1 the one at +x. The nets belong to this fixture,
      // and TearDown deletes them before the base takes the teams away.
      m_Teams[side].m_pNet = new cNet(side);
      m_Teams[side].m_pNet->m_v3NetLocation = V(side == 0 ? -FIELD_GOAL_LINE_X : FIELD_GOAL_LINE_X, 0, 0);
    }
  }
  void TearDown() override {
    for (int side = 0; side < 2; ++side) {
      delete m_Teams[side].m_pNet;
      m_Teams[side].m_pNet = nullptr;
    }
    PlayerMatch::TearDown();
  }
};

TEST_F(SpaceSearchMatch, TheBestPassVelocityTermCountsOnlyForAFastTargetAwayFromTheCentre) {
  cFielder* owner = m_Fielders[0][0];
  cFielder* target = m_Fielders[0][1];
  Place(owner, V(-5, 0, 0));
  Place(target, V(5, 3, 0));
  SSearchBestPass search(owner, target);
  const tzVector3 centre = target->m_v3Position;
#if TZ_RELEASE
  // Speeds just on either side of the limit, and a distance just inside the near circle: 0.44
  // squared is 0.1936, under 0.2.
  const f32 fast = 3.5f, slow = 3.4f, nearBy = 0.44f;   // within sqrt(0.2)
#else
  // Here the limits are higher: the speed has to reach 4, and 0.7 squared is 0.49, under 0.5.
  const f32 fast = 4.0f, slow = 3.9f, nearBy = 0.7f;    // within sqrt(0.5)
#endif
  const tzVector3 ahead = V(centre.x + 2.0f, centre.y, 0);
  const tzVector3 close = V(centre.x + nearBy, centre.y, 0);
  target->m_v3Velocity = V(0, 0, 0);
  // Scores with the target standing still are the baseline. Each later score is taken at the same
  // point, so the velocity term is the only thing that can change it.
  const f32 stillAhead = search.EvaluatePosition(ahead, centre, DIR_NONE, 0);
  const f32 stillClose = search.EvaluatePosition(close, centre, DIR_NONE, 0);
  target->m_v3Velocity = V(slow, 0, 0);
  // Exact equality, because below the speed limit the term must be left out altogether and not
  // just be small.
  EXPECT_EQ(search.EvaluatePosition(ahead, centre, DIR_NONE, 0), stillAhead);
  target->m_v3Velocity = V(fast, 0, 0);
  EXPECT_EQ(search.EvaluatePosition(close, centre, DIR_NONE, 0), stillClose);
  const f32 runningAhead = search.EvaluatePosition(ahead, centre, DIR_NONE, 0);
  EXPECT_GT(runningAhead, stillAhead);
  // Running away from the sample counts against it.
  target->m_v3Velocity = V(-fast, 0, 0);
  EXPECT_LT(search.EvaluatePosition(ahead, centre, DIR_NONE, 0), stillAhead);
}

TEST_F(SpaceSearchMatch, ARunnerNearItsAimScoresTheIdealShot) {
  cFielder* runner = m_Fielders[0][2];
  const tzVector3 samples[] = {V(12, 0, 0), V(15, 4, 0), V(18, -3, 0), V(5, 8, 0)};
  // Those distances put the aim point at x = 20.6. A runner at x = 10 is 10.6 away, so the change
  // of rule lies between 9.6 and 10.6.
  for (f32 x : {11.0f, 15.0f}) {   // 9.6 and 5.6 from the aim point
    Place(runner, V(x, 0, 0));
    SSearchRunToNet run(runner);
    SSearchIdealShot ideal(runner);
    for (const tzVector3& p : samples)
      EXPECT_EQ(run.EvaluatePosition(p, runner->m_v3Position, DIR_NONE, 0), ideal.EvaluatePosition(p, runner->m_v3Position, DIR_NONE, 0));
  }
  // From 10.6 away the run-to-net terms count instead.
  Place(runner, V(10.0f, 0, 0));
  SSearchRunToNet run(runner);
  SSearchIdealShot ideal(runner);
  bool differs = false;
  for (const tzVector3& p : samples) {
    const f32 score = run.EvaluatePosition(p, runner->m_v3Position, DIR_NONE, 0);
    EXPECT_GE(score, 0.0f);
    EXPECT_LE(score, 1.0f);
    // One differing sample is enough, since the two ways of scoring may agree at some points.
    differs = differs || score != ideal.EvaluatePosition(p, runner->m_v3Position, DIR_NONE, 0);
  }
  EXPECT_TRUE(differs);
}

TEST_F(SpaceSearchMatch, SearchesTakeTheirTeamsNetDirectionAndLaneTargets) {
  // A side 1 player attacks the net at -x. He stands at y = 9, wide of the goal, so the nearest
  // point of the mouth is the post on his side, at half the net's width.
  Place(m_Fielders[1][0], V(-10, 9, 0));
  SSearchOpenLane shot(m_Fielders[1][0], nullptr);
  EXPECT_EQ(shot.m_fNetDirection, 1.0f);
  EXPECT_TRUE(shot.m_bOtherPosIsTarget);
  EXPECT_FLOAT_EQ(shot.m_v3OtherPos.x, -FIELD_GOAL_LINE_X);
  EXPECT_FLOAT_EQ(shot.m_v3OtherPos.y, cNet::m_fNetWidth * 0.5f);   // the nearest point of the mouth
  EXPECT_EQ(shot.m_iSSearchAngleResolution, 10);

  // Without a shooter the other end of the lane is the ball's position, and it is not marked as a
  // target. Side 0's own net is at -x, hence the net direction of -1.
  SSearchOpenLane pass(nullptr, m_Fielders[0][1]);
  EXPECT_EQ(pass.m_fNetDirection, -1.0f);
  EXPECT_FALSE(pass.m_bOtherPosIsTarget);
  EXPECT_EQ(pass.m_v3OtherPos.x, m_Ball->m_v3Position.x);

  SSearchRunToNet run(m_Fielders[0][1]);
  EXPECT_EQ(run.m_iSSearchRadiusResolution, 5);
  EXPECT_EQ(run.m_iSSearchAngleResolution, 15);
  SSearchIdealShot ideal(m_Fielders[0][1]);
  // Side 0 shoots at side 1's goal, so the keeper to beat is the other team's.
  EXPECT_EQ(ideal.m_pGoalie, m_Goalies[1]);
}

TEST_F(SpaceSearchMatch, EveryEvaluationScoresWithinZeroToOne) {
  cFielder* a = m_Fielders[0][0];
  cFielder* b = m_Fielders[0][1];
  Place(a, V(-3, -2, 0));
  Place(b, V(6, 4, 0));
  b->m_v3Velocity = V(5, 1, 0);
  // Created for this case alone and deleted at its end, where the pointer is cleared so that the
  // team is not left with a dangling one.
  m_Teams[0].m_pFormationManager = new FormationManager(&m_Teams[0]);
  SSearchOpenLane lane(a, b);
  SSearchIdealShot ideal(a);
  SSearchBestPass pass(a, b);
  SSearchRunToNet run(a);
  SSearchCutAndBreak cut(a);
  SpaceSearch* searches[] = {&lane, &ideal, &pass, &run, &cut};
  for (SpaceSearch* s : searches) {
    // Covers both grid shapes: the whole circle, and a cone of 0x4000, a quarter turn, aimed
    // upfield.
    for (eFieldDirection dir : {DIR_NONE, DIR_UPFIELD}) {
      tzVector3 best;
      const tzVector3 target = V(10, 0, 0);
      const f32 score = s->FindBestPosition(best, b->m_v3Position, dir, &target, 4.0f, 0x4000);
      EXPECT_GE(score, 0.0f);
      // The slack above 1 allows for rounding when terms are added up; the lower limit has none.
      EXPECT_LE(score, 1.0f + 1e-6f);
      EXPECT_LE(std::fabs(best.x), FIELD_GOAL_LINE_X);
    }
  }
  delete m_Teams[0].m_pFormationManager;
  m_Teams[0].m_pFormationManager = nullptr;
}

}  // namespace
