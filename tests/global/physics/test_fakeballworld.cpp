// The ball prediction world: the cache from the real ball, interpolation,
// validation and rebuilding, the three questions and their failure codes,
// the 6 s limit, the iterator, agreement with the real ball, and the match
// world left exactly as it would be without questions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "global/src/physics/physicsworld.h"
#include "tests/global/physics/ball_fixture.h"

namespace {

using namespace balltest;

f32 Distance(const tzVector3& a, const tzVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The n-th sample of the cache (from 0).
const BallCacheInfo& Sample(int n) {
  FakeBallWorld::CacheEntry* e = FakeBallWorld::mBallCacheList.GetHead()->next;
  for (int i = 0; i < n; ++i) e = e->next;
  return *e->entry;
}

int SampleCount() {
  int n = 0;
  for (tzDLListIterator<BallCacheInfo*> it = FakeBallWorld::mBallCacheList.GetIterator(); !it.Done(); it.Next()) ++n;
  return n;
}

class Prediction : public MatchPhysicsFixture {
protected:
  // The match ball at p moving at v, and the prediction world on it.
  PhysicsBall* Start(const tzVector3& p, const tzVector3& v) {
    PhysicsBall* ball = MakeBall(p, v);
    FakeBallWorld::Init(&ball_);
    return ball;
  }
};

TEST_F(Prediction, NowOnAnEmptyCacheIsTheRealBallExactly) {
  PhysicsBall* ball = Start(V(1.25f, -3.5f, 2.75f), V(3.125f, 0.5f, 4.0f));
  ball->SetAngularVelocity(V(0.0f, 0.0f, 9.0f));
  ASSERT_TRUE(FakeBallWorld::mBallCacheList.IsEmpty());
  tzVector3 p, v;
  EXPECT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.0f, p, v));
  EXPECT_EQ(std::memcmp(&p, &ball_.m_v3Position, sizeof p), 0);
  EXPECT_EQ(std::memcmp(&v, &ball_.m_v3Velocity, sizeof v), 0);
  EXPECT_EQ(SampleCount(), 1);
  EXPECT_FLOAT_EQ(FakeBallWorld::mfLastCacheTime, 0.0f);
}

TEST_F(Prediction, ALongPredictionLeavesNoMemoryBehindOnceTheWorldIsDestroyed) {
  // A first short prediction makes what the prediction world keeps of its
  // own from world to world (it fits the ring's first block of entries).
  Start(V(0.0f, 0.0f, 1.0f), V(6.0f, 0.0f, 1.0f));
  tzVector3 p, v;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.1f, p, v));
  ASSERT_LT(SampleCount(), static_cast<int>(FAKE_BALL_CACHE_BLOCK));
  FakeBallWorld::Destroy();
  // The collision pass's buffers go with the match's physics, after the
  // prediction world.
  dClearCachedData();
  const u32 before = StandardAllocator.TotalFreeMemory();
  // Then one that grows both pools many blocks beyond their first.
  FakeBallWorld::Init(&ball_);
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(3.0f, p, v));
  ASSERT_GT(SampleCount(), 8 * static_cast<int>(FAKE_BALL_CACHE_BLOCK));
  FakeBallWorld::Destroy();
  dClearCachedData();
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before);
  // The world made again predicts as before.
  FakeBallWorld::Init(&ball_);
  tzVector3 q, w;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(3.0f, q, w));
  EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
  FakeBallWorld::Destroy();
}

TEST_F(Prediction, BetweenTwoSamplesBothAreInterpolated) {
  Start(V(0.0f, 0.0f, 3.0f), V(8.0f, 1.0f, 5.0f));
  tzVector3 p, v;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.1f, p, v));
  ASSERT_GE(SampleCount(), 6);
  for (f32 f : {0.25f, 0.5f, 0.75f}) {
    SCOPED_TRACE(f);
    const BallCacheInfo& a = Sample(2);
    const BallCacheInfo& b = Sample(3);
    ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(a.mfTime + f * kTick, p, v));
    EXPECT_NEAR(p.x, a.mv3Position.x + f * (b.mv3Position.x - a.mv3Position.x), 1e-4f);
    EXPECT_NEAR(p.z, a.mv3Position.z + f * (b.mv3Position.z - a.mv3Position.z), 1e-4f);
    EXPECT_NEAR(v.z, a.mv3LinearVelocity.z + f * (b.mv3LinearVelocity.z - a.mv3LinearVelocity.z), 1e-4f);
  }
  // On a sample: the sample itself.
  const BallCacheInfo& c = Sample(4);
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(c.mfTime, p, v));
  EXPECT_FLOAT_EQ(p.y, c.mv3Position.y);
  EXPECT_FLOAT_EQ(v.x, c.mv3LinearVelocity.x);
}

TEST_F(Prediction, TheCacheGrowsATickAtATimeFromTheRealBall) {
  Start(V(0.0f, 0.0f, 1.0f), V(5.0f, 0.0f, 2.0f));
  tzVector3 p, v;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.5f, p, v));
  const int n = SampleCount();
  EXPECT_GE(n, 26);
  EXPECT_LE(n, 27);
  for (int i = 1; i < n; ++i) EXPECT_NEAR(Sample(i).mfTime - Sample(i - 1).mfTime, kTick, 1e-6f);
  // A nearer question reuses the cache.
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.2f, p, v));
  EXPECT_EQ(SampleCount(), n);
}

TEST_F(Prediction, AHeldBallIsWhereItIsAndMovesWithItsHolder) {
  Start(V(2.0f, 1.0f, 1.0f), V(4.0f, 0.0f, 0.0f));
  cPlayer holder;
  holder.m_v3Velocity = V(1.5f, -2.5f, 0.0f);
  ball_.m_pOwner = &holder;
  tzVector3 p, v;
  EXPECT_FALSE(FakeBallWorld::GetPredictedBallPosition(1.0f, p, v));
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  EXPECT_FLOAT_EQ(v.x, 1.5f);
  EXPECT_FLOAT_EQ(v.y, -2.5f);
  EXPECT_TRUE(FakeBallWorld::mBallCacheList.IsEmpty()) << "nothing is predicted";
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPosAtDistance(3.0f, p, v), FAKE_BALL_DISTANCE_OWNED);
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedHeightLimitTime(0.5f, 0.0f, p, v, false), FAKE_BALL_HEIGHT_OWNED);
  const tzVector4 plane = {{{-1.0f, 0.0f, 0.0f, -10.0f}}};   // x = 10, facing the ball
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPlaneIntersectTime(plane, p, v), FAKE_BALL_PLANE_OWNED);
  ball_.m_pOwner = nullptr;
}

TEST_F(Prediction, AStillBallGivesMinusOneForDistanceAndTheStartTimeForHeight) {
  Start(V(1.0f, 2.0f, kBallRadius), V(0.0f, 0.0f, 0.0f));
  tzVector3 p = V(9.0f, 9.0f, 9.0f), v = V(9.0f, 9.0f, 9.0f);
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPosAtDistance(2.0f, p, v), FAKE_BALL_STILL);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(v.x, 0.0f);
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedHeightLimitTime(0.05f, 0.75f, p, v, true), 0.75f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
}

TEST_F(Prediction, ThePlaneQuestion) {
  // Rolling toward x = 5 at 3 m/s: it stops well short.
  const tzVector4 ahead = {{{-1.0f, 0.0f, 0.0f, -5.0f}}};
  tzVector3 p, v;
  Start(V(0.0f, 0.0f, kBallRadius), V(3.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPlaneIntersectTime(ahead, p, v), FAKE_BALL_PLANE_STOPS_EXTENDED);
  EXPECT_LT(p.x, 2.0f);
  // The cache now holds the stop: found before its end.
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPlaneIntersectTime(ahead, p, v), FAKE_BALL_PLANE_STOPS);

  // A ball that has come to rest stops approaching too, although the match
  // ball still says it moves.
  FakeBallWorld::InvalidateBallCache();
  ball_.m_pPhysicsBall->SetLinearVelocity(V(0.0f, 0.0f, 0.0f));
  ball_.m_v3Velocity = V(1.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPlaneIntersectTime(ahead, p, v), FAKE_BALL_PLANE_STOPS_EXTENDED);
  EXPECT_LT(FakeBallWorld::mfLastCacheTime, 0.1f) << "found at once, not after 6 s";
  SyncBall();

  // Behind the plane, and moving away from it.
  const tzVector4 behind = {{{1.0f, 0.0f, 0.0f, 1.0f}}};   // x = 1 facing +x: the ball at 0 is behind
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPlaneIntersectTime(behind, p, v), FAKE_BALL_PLANE_BEHIND);
  const tzVector4 away = {{{1.0f, 0.0f, 0.0f, -5.0f}}};    // x = -5 facing +x: the ball moves away
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPlaneIntersectTime(away, p, v), FAKE_BALL_PLANE_NOT_APPROACHING);

  // Fast in the air toward x = 5: crossed at about half a second.
  FakeBallWorld::Destroy();
  Start(V(0.0f, 0.0f, 2.0f), V(10.0f, 0.0f, 3.0f));
  const f32 t = FakeBallWorld::GetPredictedPlaneIntersectTime(ahead, p, v);
  EXPECT_GT(t, 0.49f);
  EXPECT_LT(t, 0.53f);
  EXPECT_NEAR(p.x, 5.0f, 1e-3f) << "the crossing point";
  tzVector3 atT, vAtT;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(t, atT, vAtT));
  EXPECT_NEAR(atT.x, 5.0f, 1e-3f);
  EXPECT_NEAR(atT.z, p.z, 1e-3f);

  // Far beyond reach: 300 steps and no crossing.
  const tzVector4 far = {{{-1.0f, 0.0f, 0.0f, -1000.0f}}};
  FakeBallWorld::InvalidateBallCache();
  ball_.m_pPhysicsBall->SetPosition(V(0.0f, 0.0f, kBallRadius), WORLD_COORDINATES);
  ball_.m_pPhysicsBall->SetLinearVelocity(V(50.0f, 0.0f, 0.0f));
  SyncBall();
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPlaneIntersectTime(far, p, v), FAKE_BALL_PLANE_TOO_FAR);
  EXPECT_GE(FakeBallWorld::mfLastCacheTime, FAKE_BALL_MAX_TIME);
  EXPECT_LT(FakeBallWorld::mfLastCacheTime, FAKE_BALL_MAX_TIME + kTick + 1e-3f);
  EXPECT_GT(v.x, 0.0f) << "still rolling at 6 s";
}

TEST_F(Prediction, APlaneCrossingCountsOnlyWhenTheSignChanges) {
  // Dropped onto a floor plane a little under the top of its bounce: it falls
  // toward z = 1.2 but stops approaching at the ground first.
  Start(V(0.0f, 0.0f, 2.0f), V(0.0f, 0.0f, -0.5f));
  const tzVector4 floor = {{{0.0f, 0.0f, 1.0f, 0.1f}}};   // z = 0.1: the ball's centre never gets there
  tzVector3 p, v;
  const f32 t = FakeBallWorld::GetPredictedPlaneIntersectTime(floor, p, v);
  EXPECT_FLOAT_EQ(t, FAKE_BALL_PLANE_STOPS_EXTENDED) << "the bounce is no crossing";
  EXPECT_LT(p.z, 0.3f);
  const tzVector4 low = {{{0.0f, 0.0f, 1.0f, 0.5f}}};
  EXPECT_GT(FakeBallWorld::GetPredictedPlaneIntersectTime(low, p, v), 0.0f);
  EXPECT_NEAR(p.z, 0.5f, 1e-3f);
}

TEST_F(Prediction, TheDistanceQuestion) {
  tzVector3 p, v;
  Start(V(0.0f, 0.0f, kBallRadius), V(10.0f, 0.0f, 0.0f));
  const f32 t = FakeBallWorld::GetPredictedPosAtDistance(2.0f, p, v);
  EXPECT_GT(t, 0.19f);
  EXPECT_LT(t, 0.23f);
  EXPECT_NEAR(Distance(p, ball_.m_v3Position), 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPosAtDistance(1000.0f, p, v), FAKE_BALL_DISTANCE_STOPS_EXTENDED)
      << "it stops rolling long before";
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPosAtDistance(1000.0f, p, v), FAKE_BALL_DISTANCE_STOPS);

  // Come to rest while the match ball still says it moves: it no longer
  // moves away.
  FakeBallWorld::InvalidateBallCache();
  ball_.m_pPhysicsBall->SetLinearVelocity(V(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPosAtDistance(1.0f, p, v), FAKE_BALL_DISTANCE_STOPS_EXTENDED);
  EXPECT_LT(FakeBallWorld::mfLastCacheTime, 0.1f) << "found at once, not after 6 s";

  // Fast enough to roll on for 6 s.
  FakeBallWorld::InvalidateBallCache();
  ball_.m_pPhysicsBall->SetLinearVelocity(V(50.0f, 0.0f, 0.0f));
  SyncBall();
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedPosAtDistance(1000.0f, p, v), FAKE_BALL_DISTANCE_TOO_FAR);
  EXPECT_GT(p.x, 100.0f);
}

TEST_F(Prediction, TheHeightQuestion) {
  tzVector3 p, v;
  Start(V(0.0f, 0.0f, 1.0f), V(2.0f, 0.0f, 5.0f));
  // Up to about 1.9 m, then down through 1 m.
  f32 t = FakeBallWorld::GetPredictedHeightLimitTime(1.0f, 0.1f, p, v, /*mustBeFalling=*/true);
  EXPECT_GT(t, 0.6f);
  EXPECT_LT(t, 0.8f);
  EXPECT_LE(p.z, 1.0f);
  EXPECT_LE(v.z, 0.0f);
  // Not falling is allowed: the start is already low enough.
  EXPECT_FLOAT_EQ(FakeBallWorld::GetPredictedHeightLimitTime(1.5f, 0.0f, p, v, false), 0.0f);
  // Low now, high at the start time: the samples before it do not count.
  FakeBallWorld::InvalidateBallCache();
  ball_.m_pPhysicsBall->SetPosition(V(0.0f, 0.0f, 0.4f), WORLD_COORDINATES);
  ball_.m_pPhysicsBall->SetLinearVelocity(V(0.0f, 0.0f, 6.0f));
  SyncBall();
  t = FakeBallWorld::GetPredictedHeightLimitTime(0.5f, 0.3f, p, v, false);
  EXPECT_GT(t, 0.7f);
  EXPECT_LE(p.z, 0.5f);
  EXPECT_LT(v.z, 0.0f);
  // Below anywhere the ball can go: the bounce answers.
  t = FakeBallWorld::GetPredictedHeightLimitTime(0.05f, 0.0f, p, v, false);
  EXPECT_GT(t, 0.7f);
  EXPECT_GT(v.z, 0.0f) << "the first sample rising again";
  EXPECT_LT(p.z, 0.5f);
}

TEST_F(Prediction, ADriftOfMoreThanFiveCentimetresRebuildsTheCache) {
  PhysicsBall* ball = Start(V(0.0f, 0.0f, 2.0f), V(3.0f, 0.0f, 0.0f));
  tzVector3 p, v;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(1.0f, p, v));
  // Something the prediction cannot see moves the ball: a little, then more.
  for (f32 drift : {0.04f, 0.06f}) {
    SCOPED_TRACE(drift);
    const tzVector3 before = Sample(0).mv3Position;
    tzVector3 moved = ball_.m_v3Position;
    moved.y = drift;
    ball->SetPosition(moved, WORLD_COORDINATES);
    SyncBall();
    ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.0f, p, v));
    if (drift < 0.05f) {
      EXPECT_FLOAT_EQ(Sample(0).mv3Position.y, before.y) << "kept";
      EXPECT_GT(SampleCount(), 40);
    } else {
      EXPECT_FLOAT_EQ(Sample(0).mv3Position.y, drift) << "rebuilt from the real ball";
      EXPECT_EQ(SampleCount(), 1);
    }
  }
}

TEST_F(Prediction, ACacheFollowsTheClockAndIsBuiltAgainOnceTheClockPassesIt) {
  Start(V(0.0f, 0.0f, 3.0f), V(4.0f, 0.0f, 0.0f));
  tzVector3 p, v;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.2f, p, v));
  const int built = SampleCount();
  for (int i = 0; i < 3; ++i) SubStep();
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.0f, p, v));
  EXPECT_EQ(SampleCount(), built - 3) << "samples before now are dropped";
  EXPECT_NEAR(Sample(0).mfTime, FixedUpdateTask::mSimulationTime, 1e-6f);
  EXPECT_NEAR(Distance(p, ball_.m_v3Position), 0.0f, 1e-3f) << "the real ball is on the path";
  for (int i = 0; i < 20; ++i) SubStep();
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.0f, p, v));
  EXPECT_EQ(SampleCount(), 1) << "a cache behind the clock is built anew";
  EXPECT_EQ(std::memcmp(&p, &ball_.m_v3Position, sizeof p), 0);
}

TEST_F(Prediction, OneSecondAheadIsWhereTheBallStepsAloneOnAGroundPlane) {
  struct Case {
    tzVector3 p, v, w;
    bool magnus;
  } cases[] = {
      {V(0.0f, 0.0f, 1.0f), V(12.0f, 3.0f, 6.0f), V(0.0f, 0.0f, 0.0f), false},   // a lob that bounces
      {V(0.0f, 0.0f, 1.0f), V(20.0f, 0.0f, 2.0f), V(0.0f, 0.0f, 15.0f), true},   // a curling shot
      {V(0.0f, 0.0f, kBallRadius), V(6.0f, -1.0f, 0.0f), V(0.0f, 0.0f, 0.0f), false},   // rolling
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.v.x);
    // The ball alone over the ground, well inside the walls.
    PhysicsBall* ball = MakeBall(k.p, k.v);
    ball->SetAngularVelocity(k.w);
    ball->m_bUseMagnusEffect = k.magnus;
    FakeBallWorld::Init(&ball_);
    tzVector3 predicted, velocity;
    ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(1.0f, predicted, velocity));
    for (int i = 0; i < 50; ++i) SubStep();
    EXPECT_LT(Distance(predicted, ball_.m_v3Position), 0.001f);
    EXPECT_LT(Distance(velocity, ball_.m_v3Velocity), 0.01f);
    FakeBallWorld::Destroy();
  }
}

TEST_F(Prediction, QuestionsLeaveTheMatchWorldBitForBitAsItWouldBe) {
  // A pile of balls over the ball's path: their contacts make the solver
  // draw from its generator.
  const auto run = [this](bool ask) {
    dRandSetSeed(1234);
    FixedUpdateTask::mSimulationTime = 0.0f;
    std::vector<std::unique_ptr<PhysicsSphere>> pile;
    for (int i = 0; i < 12; ++i) {
      pile.push_back(std::make_unique<PhysicsSphere>(space_->m_Space, world_.get(), 0.3f));
      pile.back()->SetPosition(V(3.0f + 0.35f * f32(i % 3), 0.35f * f32(i % 2), 0.3f + 0.55f * f32(i / 3)),
                               WORLD_COORDINATES);
    }
    Start(V(0.0f, 0.0f, 1.0f), V(6.0f, 0.0f, 1.0f));
    tzVector3 p, v;
    for (int step = 0; step < 100; ++step) {
      if (ask) {
        FakeBallWorld::InvalidateBallCache();
        FakeBallWorld::GetPredictedBallPosition(1.0f, p, v);
      }
      SubStep();
    }
    std::vector<f32> state;
    for (const auto& s : pile) {
      s->GetPosition(p);
      state.insert(state.end(), {p.x, p.y, p.z});
    }
    state.insert(state.end(), {ball_.m_v3Position.x, ball_.m_v3Position.y, ball_.m_v3Position.z});
    FakeBallWorld::Destroy();
    body_.reset();
    ball_.m_pPhysicsBall = nullptr;
    return state;
  };
  const std::vector<f32> quiet = run(false);
  const std::vector<f32> asked = run(true);
  ASSERT_EQ(quiet.size(), asked.size());
  EXPECT_EQ(std::memcmp(quiet.data(), asked.data(), quiet.size() * sizeof(f32)), 0);
}

TEST_F(Prediction, TimesBeyondSixSecondsAreCutToSix) {
  Start(V(0.0f, 0.0f, 1.0f), V(5.0f, 0.0f, 0.0f));
  tzVector3 p, v;
  for (f32 t : {6.5f, 100.0f, std::numeric_limits<f32>::infinity(), -std::numeric_limits<f32>::infinity(),
                std::numeric_limits<f32>::quiet_NaN()}) {
    SCOPED_TRACE(t);
    FakeBallWorld::InvalidateBallCache();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(t, p, v));
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cut to 6 s"), std::string::npos) << said;
    // Summed ticks fall just short of 6 s: one more tick reaches it.
    EXPECT_GE(FakeBallWorld::mfLastCacheTime, FAKE_BALL_MAX_TIME);
    EXPECT_LT(FakeBallWorld::mfLastCacheTime, FAKE_BALL_MAX_TIME + kTick + 1e-3f);
    EXPECT_TRUE(std::isfinite(p.x));
  }
  // Before now: now.
  FakeBallWorld::InvalidateBallCache();
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(-2.0f, p, v));
  EXPECT_EQ(SampleCount(), 1);
  EXPECT_FLOAT_EQ(p.x, 0.0f);
}

TEST_F(Prediction, TheIteratorWalksTheCacheThenPredictsFurther) {
  Start(V(0.0f, 0.0f, 2.0f), V(5.0f, 0.0f, 0.0f));
  tzVector3 p, v;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.06f, p, v));
  ASSERT_EQ(SampleCount(), 4);
  FakeBallWorld::ResetBallIterator();
  for (int i = 1; i <= 6; ++i) {
    FakeBallWorld::GetNextBallPosition(p);
    ASSERT_GE(SampleCount(), i + 1);
    EXPECT_FLOAT_EQ(p.x, Sample(i).mv3Position.x) << "sample " << i;
  }
  EXPECT_EQ(SampleCount(), 7) << "three ticks beyond the cache";
  EXPECT_NEAR(FakeBallWorld::mfLastCacheTime, 0.12f, 1e-5f);
}

TEST_F(Prediction, TheDevelopersCollisionSwitchHoldsForThePredictionToo) {
  // A ball sliding without spin: only the ground's friction can turn it.
  Start(V(0.0f, 0.0f, kBallRadius), V(5.0f, 0.0f, 0.0f));
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    sbDisableCollisionDetection = disabled;
    FakeBallWorld::InvalidateBallCache();
    tzVector3 p, v, w;
    ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.5f, p, v));
    FakeBallWorld::mpPredictWorld->mpPhysicsBall->GetAngularVelocity(w);
    if (disabled)
      EXPECT_FLOAT_EQ(w.y, 0.0f);
    else
      EXPECT_GT(w.y, 1.0f);
    EXPECT_NEAR(p.z, kBallRadius, 0.01f) << "the ground clamp holds it either way";
  }
  sbDisableCollisionDetection = false;
}

TEST_F(Prediction, DestroyGivesBackTheWorldAndThePool) {
  Start(V(0.0f, 0.0f, 2.0f), V(5.0f, 0.0f, 0.0f));
  tzVector3 p, v;
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(2.0f, p, v));
  EXPECT_GE(BallCacheInfo::mBallCacheInfoSlotPool.CountBlocks(), 6u);
  FakeBallWorld::Destroy();
  EXPECT_EQ(FakeBallWorld::mpPredictWorld, nullptr);
  EXPECT_EQ(BallCacheInfo::mBallCacheInfoSlotPool.CountBlocks(), 0u);
  EXPECT_TRUE(FakeBallWorld::mBallCacheList.IsEmpty());
  EXPECT_FLOAT_EQ(FakeBallWorld::mfLastCacheTime, -1.0f);
  EXPECT_FALSE(FakeBallWorld::GetPredictedBallPosition(0.0f, p, v)) << "no world, no prediction";
  // A second match starts afresh.
  FakeBallWorld::Init(&ball_);
  ASSERT_TRUE(FakeBallWorld::GetPredictedBallPosition(0.5f, p, v));
  EXPECT_GE(SampleCount(), 26);
}

#if TZ_RELEASE
// ---- the runner's intercept ---------------------------------------------------------------

TEST_F(Prediction, ARunnerMeetsABallRollingTowardHim) {
  Start(V(10.0f, 0.0f, kBallRadius), V(-5.0f, 0.0f, 0.0f));
  tzVector3 p, v;
  f32 time = -1.0f, error = -1.0f;
  ASSERT_TRUE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 0.0f, 5.0f, p, v, time, error, 3.0f));
  // Ball and runner close at up to 10 m/s, the ball slowing as it rolls:
  // they meet after 1 s, ground distance and reach agreeing to within a
  // step of the runner at the last sample taken (the pass after it went
  // wrong and ended the search).
  EXPECT_GT(time, 1.0f);
  EXPECT_LT(time, 2.0f);
  EXPECT_LT(error, 5.0f * kTick);
  const f32 reach = 5.0f * (time - kTick);
  EXPECT_NEAR(std::fabs(p.x - reach), error, 1e-3f);
  EXPECT_LT(v.x, 0.0f);
  // The search extended the cache a tick at a time as far as it looked.
  EXPECT_GE(FakeBallWorld::mfLastCacheTime, time - 2.0f * kTick);
  for (int i = 1; i < SampleCount(); ++i) EXPECT_NEAR(Sample(i).mfTime - Sample(i - 1).mfTime, kTick, 1e-6f);
}

TEST_F(Prediction, ABallRollingAwayFasterEndsTheSearchAtItsSmallestGap) {
  Start(V(0.0f, 0.0f, kBallRadius), V(10.0f, 0.0f, 0.0f));
  tzVector3 p = V(9.0f, 9.0f, 9.0f), v;
  f32 time = 0.0f, error = 0.0f;
  ASSERT_TRUE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 0.0f, 5.0f, p, v, time, error, 3.0f));
  // The gaps: the first sample against one step, the second against two
  // (nearly nothing: the ball is twice as fast), then growing.
  const f32 step = 5.0f * kTick;
  const f32 e0 = std::fabs(Sample(0).mv3Position.x - step);
  const f32 e1 = std::fabs(Sample(1).mv3Position.x - 2.0f * step);
  ASSERT_LT(e1, e0);
  EXPECT_NEAR(error, e1, 1e-5f);
  EXPECT_FLOAT_EQ(p.x, Sample(1).mv3Position.x);
  EXPECT_NEAR(time, 3.0f * kTick, 1e-5f) << "the pass that ends the search counts too";

  // Only a little faster: the gap shrinks for a few ticks, and the search
  // ends on the first pass whose gap is no smaller than the one before.
  FakeBallWorld::InvalidateBallCache();
  MakeBall(V(0.0f, 0.0f, kBallRadius), V(6.0f, 0.0f, 0.0f));
  ASSERT_TRUE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 0.0f, 5.0f, p, v, time, error, 3.0f));
  int best = 0;
  while (best + 1 < SampleCount() &&
         std::fabs(Sample(best + 1).mv3Position.x - (best + 2) * step) <
             std::fabs(Sample(best).mv3Position.x - (best + 1) * step))
    ++best;
  ASSERT_GE(best, 3) << "the gap shrank for a while";
  EXPECT_FLOAT_EQ(p.x, Sample(best).mv3Position.x);
  EXPECT_NEAR(error, std::fabs(Sample(best).mv3Position.x - (best + 1) * step), 1e-5f);
  EXPECT_NEAR(time, (best + 2) * kTick, 1e-5f);
}

TEST_F(Prediction, TheInterceptSearchFailsAtItsTimeLimit) {
  Start(V(10.0f, 0.0f, kBallRadius), V(-5.0f, 0.0f, 0.0f));
  tzVector3 p, v;
  f32 time = 0.0f, error = 0.0f;
  EXPECT_FALSE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 0.0f, 5.0f, p, v, time, error, 0.5f));
  EXPECT_NEAR(time, 0.5f, kTick + 1e-5f);
  EXPECT_GT(error, 2.0f) << "still far apart";
  // A limit of one tick is reached by the first pass.
  EXPECT_FALSE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 0.0f, 5.0f, p, v, time, error, kTick));
  EXPECT_FLOAT_EQ(time, kTick);
  // A head start of reach brings the meeting inside the same limit.
  EXPECT_TRUE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 9.0f, 5.0f, p, v, time, error, 0.5f));
  EXPECT_LT(time, 0.5f);
}

TEST_F(Prediction, NoRunnerSpeedOrNoTimeMeetsNothing) {
  Start(V(10.0f, 0.0f, kBallRadius), V(-5.0f, 0.0f, 0.0f));
  struct Case {
    f32 speed, limit;
  } cases[] = {{0.0f, 3.0f}, {-2.0f, 3.0f}, {5.0f, 0.0f}, {5.0f, -1.0f},
               {std::numeric_limits<f32>::quiet_NaN(), 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    SCOPED_TRACE(c.limit);
    tzVector3 p, v;
    f32 time = -1.0f, error = -1.0f;
    EXPECT_FALSE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 0.0f, c.speed, p, v, time, error, c.limit));
    EXPECT_FLOAT_EQ(time, 0.0f);
    EXPECT_FLOAT_EQ(error, 10000.0f);
    EXPECT_TRUE(FakeBallWorld::mBallCacheList.IsEmpty()) << "nothing was predicted";
  }
  // A held ball has no path to meet.
  cPlayer holder;
  ball_.m_pOwner = &holder;
  tzVector3 p, v;
  f32 time = -1.0f, error = -1.0f;
  EXPECT_FALSE(FakeBallWorld::FindBallIntercept(V(0.0f, 0.0f, 0.0f), 0.0f, 5.0f, p, v, time, error, 3.0f));
  ball_.m_pOwner = nullptr;
}
#endif

}  // namespace
