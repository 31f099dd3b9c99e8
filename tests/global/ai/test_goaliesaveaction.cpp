// The goalkeeper's saves played: the save facing, the set-up's choice of
// saving at once, waiting or repositioning, the reposition clips (sideways and
// under a high ball), misses and the chip stumble, the catch by the hands, the
// parry's effects (a parried pass, the stun of a standing parry), deflections
// on the way at either goal, the energy a save costs, the blend controllers'
// speeds and the plane test.  The keeper is the default disc's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "tests/global/ai/goalie_fixture.h"

namespace goalietest {
namespace saveaction {
namespace {

tzVector3 P(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
f32 Dist(const tzVector3& a, const tzVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Holds a copy of the event's data, so a test can still read it after the dispatch that delivered
// it has finished.
struct HeardSave {
  u32 id;
  GoalieSaveData data;
};

// Shared set-up of the tests below. They call the keeper's own methods directly and mostly skip
// the match's update loop. The usual order is KeeperOut to place and pose the keeper, Launch for
// the ball, then Only or InSave to fix the clip, and Heard to collect the events raised.
class SaveActionTest : public KeeperMatch {
protected:
  // The base set-up runs first because the keeper, ball and event manager used here are inherited
  // from it. The global switches are saved before a test body can change them.
  void SetUp() override {
    KeeperMatch::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_Keeper = DiscKeeper(0);
    GoalieSave::InitData(m_Keeper);
    FakeBallWorld::Init(m_Ball);
    m_Events->AddEventHandler(&SaveActionTest::Hear, this, EVENT_ALL_GROUPS);
    m_Saved = {gbNoCatches, gbShowBallTrail, gbCanReposition};
  }
  // A ball still in a keeper's hands is released while both objects exist, before the base tears
  // the match down. The switches are globals, so without writing them back a test that turns
  // repositioning off would change the tests that run after it.
  void TearDown() override {
    for (Goalie* g : m_Goalies)
      if (g != nullptr && g->GetBall() != nullptr) g->ReleaseBall();
    gbNoCatches = m_Saved.noCatches;
    gbShowBallTrail = m_Saved.trail;
    gbCanReposition = m_Saved.reposition;
    KeeperMatch::TearDown();
  }
  // The handler is registered for all event groups, so unrelated events arrive here too and are
  // dropped by their id. An event whose data is not a GoalieSaveData is ignored. The parameter is
  // the fixture passed at registration.
  static void Hear(Event* event, void* param) {
    if (event->m_uEventID != GE_GOALIE_SAVE && event->m_uEventID != GE_GOALIE_BALL_CONTACT) return;
    if (const GoalieSaveData* d = event->GetData<GoalieSaveData>())
      static_cast<SaveActionTest*>(param)->m_Heard.push_back({event->m_uEventID, *d});
  }
  // Clears the list before dispatching, so the result holds just the events queued since the last
  // dispatch. Calling it and ignoring the result is how the tests throw away events left over from
  // an earlier step.
  std::vector<HeardSave> Heard() {
    m_Heard.clear();
    m_Events->DispatchEvents();
    return m_Heard;
  }
  // The home keeper (goal at -x) standing a metre out, facing the pitch,
  // posed.
  Goalie* KeeperOut(f32 out = 1.0f, f32 y = 0.0f) {
    Goalie* g = m_Keeper;
    Place(g, V(-GoalLineX() + out, y, 0.0f));
    // The actual and desired facings are made equal so that no turn is pending, and the physics
    // body is given the same facing. Facing 0 looks along +x, which is out of this keeper's goal.
    // A negative distance, such as the -0.6 used below, puts the keeper behind its line.
    g->m_aActualFacingDirection = g->m_aDesiredFacingDirection = 0;
    if (g->m_pPhysicsCharacter != nullptr) g->m_pPhysicsCharacter->SetFacingDirection(0);
    g->m_v3Velocity = V(0, 0, 0);
    g->InitActionMove();
    Pose(g);
    // The pose reads the body's place back: put the keeper where asked.
    Place(g, V(-GoalLineX() + out, y, 0.0f));
    return g;
  }
  static void Pose(Goalie* g) {
    // Runs the two halves of the keeper's physics update with no world step between them. The
    // joints are brought up to date with the current clip, and nothing else in the match moves.
    g->PrePhysicsUpdate(kTick);
    g->PostPhysicsUpdate();
  }
  // The ball from a point with a velocity, free.
  void Launch(const tzVector3& at, const tzVector3& velocity) {
    m_Ball->SetPosition(at);
    m_Ball->SetVelocity(velocity, SPINTYPE_NONE, nullptr);
    // A path predicted for the previous launch does not fit the new position and velocity, so the
    // cached one is dropped after both have been set.
    FakeBallWorld::InvalidateBallCache();
  }
  // Returns a pointer into the live save table, not a copy, so it must not be kept across a
  // ClearData. An unknown name gives nullptr, which most callers assert on before using the
  // record.
  static SaveData* ByName(const char* name) {
    for (u32 i = 0; i < GoalieSave::muNumSaveEntries; ++i)
      if (std::strcmp(GoalieSave::mpSaveTable[i].mszName, name) == 0) return &GoalieSave::mpSaveTable[i];
    return nullptr;
  }
  // The record alone as the keeper's blend (no second clip).
  static void Only(Goalie* g, SaveData* save) {
    g->mpSaveData = save;
    // Starting from a default blend empties the other slots, so nothing from an earlier search can
    // mix in. The milestone times are the record's own and each scale of slot 0 is 1, so the clip
    // plays unstretched.
    g->mBlendInfo = SaveBlendInfo{};
    g->mBlendInfo.mpSaveData[0] = save;
    for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) {
      g->mBlendInfo.mfMilestoneTime[m] = save->GetMilestoneTime(m);
      for (f32& s : g->mBlendInfo.mfMilestoneScale[0]) s = 1.0f;
    }
  }
  // The keeper in the save state with the record alone (no blend).
  void InSave(Goalie* g, SaveData* save) {
    // Sets the state by hand and does not go through InitActionSave, so no energy is spent and a
    // shot going wide is not turned away. The clip starts from its beginning, at start time 0.
    Only(g, save);
    g->mbPlayMiss = false;
    g->mbShouldMiss = false;
    g->mGoalieActionState = GOALIEACTION_SAVE;
    g->PlayBlendedAnims(0.0f, -1);
  }
  struct Switches {
    bool noCatches, trail, reposition;
  } m_Saved = {};
  Goalie* m_Keeper = nullptr;
  std::vector<HeardSave> m_Heard;
};

// ---- facing -----------------------------------------------------------------------------------------

TEST_F(SaveActionTest, TheSaveFacingLooksOutFromTheLineAtTheBallOrHalfwayFromTheNetForACloseBall) {
  Goalie* g = m_Keeper;
  const f32 X = GoalLineX();
  struct Line {
    f32 x;
    u16 facing;
  };
  // Each goal is tried with the keeper slightly in front of its line and 0.4 behind it. In both
  // places the keeper must look straight out, whatever the ball's bearing: 0x8000 is half a turn,
  // towards -x, for the goal at +x.
  for (const Line& c : {Line{X - 0.05f, 0x8000}, Line{X + 0.4f, 0x8000}, Line{-X + 0.05f, 0}, Line{-X - 0.4f, 0}}) {
    Place(g, V(c.x, 0.7f, 0.0f));
    // A starting value that matches neither expected facing, so a call that left the facing alone
    // would fail the check.
    g->m_aDesiredFacingDirection = 0x1234;
    g->SetDesiredSaveFacing(V(0.0f, 3.0f, 1.0f));
    EXPECT_EQ(g->m_aDesiredFacingDirection, c.facing) << c.x;
  }
  // Two metres out and a metre aside: a ball straight ahead beyond 1.2 is
  // faced; within 1.2 the facing turns halfway to the line from the net.
  Place(g, V(-X + 2.0f, 1.0f, 0.0f));
  g->SetDesiredSaveFacing(V(-X + 3.3f, 1.0f, 0.3f));
  EXPECT_LE(AngleApart(g->m_aDesiredFacingDirection, 0), 1);
  const tzVector3 net = m_Teams[0].m_pNet->m_v3NetLocation;
  const tzVector3 close = V(-X + 3.0f, 1.0f, 0.3f);
  g->SetDesiredSaveFacing(close);
  // Turns radians into facing units, where pi is 0x8000. Taking the net at (-X, 0), the ball is 3
  // out and 1 aside: atan2(1, 3) is 0.322 rad, about 3356 units. The expected facing is half of
  // that, about 1678, give or take 6% of the full angle, about 201.
  const f32 fromNet = std::atan2(close.y - net.y, close.x - net.x) * 10430.378f;
  EXPECT_GT(g->m_aDesiredFacingDirection, 0);
  EXPECT_NEAR(static_cast<f32>(g->m_aDesiredFacingDirection), 0.5f * fromNet, 0.06f * fromNet);
}

// ---- the set-up ---------------------------------------------------------------------------------------

TEST_F(SaveActionTest, TheSetUpSavesAtOnceWaitsOrGoesBackToPositioningByTheBallsCrossing) {
  const f32 X = GoalLineX();
  struct Case {
    const char* what;
    f32 out;            // the keeper's distance out from its line
    tzVector3 from, v;  // the ball
    bool saveNow;
    eGoalieActionState state;
  };
  // The first two cases differ in the time left. The hard shot has 3 metres to cover at 25 a
  // second, about 0.12 s. The slow ball has 13 metres at 15 a second, nearly 0.9 s, which leaves
  // time to wait before the clip must start.
  const Case cases[] = {
      {"a hard shot from close: no time to wait", 1.0f, P(-X + 4.0f, 0.0f, 1.0f), P(-25.0f, 0.0f, 1.0f), true,
       GOALIEACTION_SAVE},
      {"a slow ball from far: the keeper waits", 1.0f, P(-X + 14.0f, 0.0f, 0.5f), P(-15.0f, 0.0f, 2.5f), false,
       GOALIEACTION_SAVE_SETUP},
      {"a ball going away", 1.0f, P(-X + 4.0f, 0.0f, 0.5f), P(10.0f, 0.0f, 1.0f), false, GOALIEACTION_MOVE},
      {"a keeper behind its line: the crossing lies behind it", -0.6f, P(-X + 4.0f, 0.0f, 1.0f),
       P(-20.0f, 0.0f, 1.0f), false, GOALIEACTION_MOVE},
  };
  // With repositioning switched off, a keeper with time to spare stays in the set-up state on its
  // ready clip. Otherwise the true passed to InitActionSaveSetup could send it into a side step.
  gbCanReposition = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Goalie* g = KeeperOut(c.out);
    Launch(c.from, c.v);
    g->muSaveType = GOALIESAVE_ANY;
    g->InitActionSaveSetup(true);
    EXPECT_EQ(g->mGoalieActionState, c.state) << gStateInfo[g->mGoalieActionState].name;
    if (c.saveNow) {
      EXPECT_LE(g->mfWaitTime, 0.01f);
      ASSERT_NE(g->mpSaveData, nullptr);
      EXPECT_EQ(g->m_eAnimID, g->mpSaveData->mnAnimID);
    } else if (c.state == GOALIEACTION_SAVE_SETUP) {
      EXPECT_GT(g->mfWaitTime, 0.01f);
      EXPECT_EQ(g->m_eAnimID, GANIM_IDLE_READY);
      EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM_SEEK);
      // The wait runs out into the save.
      for (int i = 0; i < 200 && g->mGoalieActionState == GOALIEACTION_SAVE_SETUP; ++i) g->ActionSaveSetup(kTick);
      EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE);
    }
  }
}

TEST_F(SaveActionTest, ASideStepPlaysThePositionClipNearestTheSpeedTheWaitAsks) {
  Goalie* g = KeeperOut();
  Launch(P(-GoalLineX() + 10.0f, 0.0f, 0.5f), P(-10.0f, 0.0f, 0.0f));
  ASSERT_EQ(GoalieSave::muNumPositionEntries, NUM_SAVE_POSITIONS);
  // An independent search to compare the result with. Squaring the difference makes too fast and
  // too slow count alike, while the sign of the speed still separates the two sides. The strict
  // comparison keeps the first of equally near rows, and an empty table would give -1.
  auto nearest = [](f32 speed) {
    f32 best = 10000.0f;
    int clip = -1;
    for (u32 i = 0; i < GoalieSave::muNumPositionEntries; ++i) {
      const f32 d = GoalieSave::mpPositionTable[i].mfAnimVelocity - speed;
      if (d * d < best) {
        best = d * d;
        clip = GoalieSave::mpPositionTable[i].mnAnimID;
      }
    }
    return clip;
  };
  struct Case {
    f32 wait, y;
    int clip;  // -2: the nearest to 1.8 y / max(0.02, wait - 0.1)
  };
  // The pairs sit on either side of two limits: a wait of 0.06 or a sideways distance of 0.15
  // gives no clip, while 0.07 or 0.16 gives one. Half a second and 0.16 asks for 1.8 * 0.16 / 0.4
  // = 0.72. At a wait of 0.07 the divisor is held at 0.02, so 1 metre asks for 90 and the fastest
  // clip on that side wins.
  const Case cases[] = {
      {0.06f, 1.0f, -1},  {0.07f, 1.0f, -2}, {0.5f, 0.15f, -1}, {0.5f, 0.16f, -2},
      {0.5f, -0.8f, -2},  {0.3f, 1.2f, -2},  {1.2f, 0.5f, -2},  {0.08f, -0.4f, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << ", y " << c.y);
    g->mfWaitTime = c.wait;
    g->mbShouldMiss = false;
    // The contact is put exactly where the blended save reaches, so the ball is not out of reach
    // overhead. That keeps the call on the side-step choice and away from the run under a high
    // ball.
    g->mBlendInfo.mv3BlendedSavePos = P(0.4f, c.y, 0.9f);
    g->mv3LocalContactPosition = P(0.4f, c.y, 0.9f);
    const int want = c.clip == -2 ? nearest(1.8f * c.y / std::fmax(0.02f, c.wait - 0.1f)) : c.clip;
    EXPECT_EQ(g->FindRepositionAnim(), want);
    if (c.clip == -2) {
      EXPECT_GE(want, 0);
    }
  }
  // A slow ball well to the side: the set-up steps or strafes first (the
  // re-plan of a reposition does not reposition again).
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "repositioning allowed" : "a re-plan");
    g = KeeperOut();
    Launch(P(-GoalLineX() + 14.0f, 1.2f, 0.5f), P(-15.0f, 0.0f, 2.5f));
    g->muSaveType = GOALIESAVE_ANY;
    // Switched on explicitly, so the argument alone decides between the two passes of the loop.
    gbCanReposition = true;
    g->InitActionSaveSetup(allow);
    // These two checks confirm that the launch really lands in the range where a position clip is
    // due, using the limits found in the table above. If they did not hold, the states checked
    // below would prove nothing about the argument.
    ASSERT_GE(g->mfWaitTime, 0.07f);
    ASSERT_GT(std::fabs(g->mBlendInfo.mv3BlendedSavePos.y), 0.15f);
    if (allow) {
      EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE_REPOSITION);
      bool positionClip = false;
      for (u32 i = 0; i < GoalieSave::muNumPositionEntries; ++i)
        positionClip = positionClip || GoalieSave::mpPositionTable[i].mnAnimID == g->m_eAnimID;
      EXPECT_TRUE(positionClip) << g->m_eAnimID;
    } else {
      EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE_SETUP);
      EXPECT_EQ(g->m_eAnimID, GANIM_IDLE_READY);
    }
  }
}

TEST_F(SaveActionTest, UnderAHighBallTheKeeperRunsToWhereItDropsHeldBetweenItsLineAndTheBox) {
  const f32 X = GoalLineX();
  struct Case {
    const char* what;
    tzVector3 from, v;
    f32 limitX;  // 0: not limited
  };
  // The first ball carries on past the goal line, so the target is held half a metre in front of
  // the line. The second is moving up the pitch, so the target is held half a metre to the goal
  // side of the box's edge.
  const Case cases[] = {
      {"over the keeper into the goal", P(-X + 8.0f, 0.0f, 3.0f), P(-9.0f, 0.5f, 6.0f), -(X - 0.5f)},
      {"dropping short of the box", P(-X + 6.0f, 0.0f, 3.5f), P(4.0f, 0.0f, 5.0f),
       -(cField::mfPenaltyBoxX + 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Goalie* g = KeeperOut(1.5f);
    Launch(c.from, c.v);
    m_Ball->mbCanDamage = false;
    g->mbShouldMiss = false;
    g->mfWaitTime = 0.5f;
    // The contact at 2.6 is 1.1 above the 1.5 the blended save reaches, which is enough to make
    // the keeper run. The later call lowers it to 1.7, only 0.2 above, and no run is wanted.
    g->mBlendInfo.mv3BlendedSavePos = P(0.4f, 0.0f, 1.5f);
    g->mv3LocalContactPosition = P(0.4f, 0.0f, 2.6f);
    const int clip = g->FindRepositionAnim();
    EXPECT_TRUE(clip == GANIM_RUN_FORWARD || clip == GANIM_RUN_BACKWARD) << clip;
    EXPECT_TRUE(g->mbDoNavigate);
    EXPECT_NEAR(g->mv3NavTarget.x, c.limitX, 1e-4f);
    EXPECT_LE(std::fabs(g->mv3NavTarget.x), X - 0.5f + 1e-4f);
    EXPECT_GE(std::fabs(g->mv3NavTarget.x), cField::mfPenaltyBoxX + 0.5f - 1e-4f);
    // Backward when the ball lies behind the way, facing away from it.
    const tzVector3 toNav = V(g->mv3NavTarget.x - g->m_v3Position.x, g->mv3NavTarget.y - g->m_v3Position.y, 0.0f);
    const tzVector3 toBall = V(c.from.x - g->m_v3Position.x, c.from.y - g->m_v3Position.y, 0.0f);
    // The sign of the dot product tells whether the ball is ahead of or behind the run. In the
    // first case the keeper at -X + 1.5 goes to -X + 0.5, a step of -1, while the ball is 6.5 the
    // other way. The product is -6.5, so the keeper runs backward.
    EXPECT_EQ(clip == GANIM_RUN_BACKWARD, toNav.x * toBall.x + toNav.y * toBall.y < 0.0f);
    // Within reach of its best save the keeper does not run.
    g->mbDoNavigate = false;
    g->mv3LocalContactPosition = P(0.4f, 0.0f, 1.7f);
    EXPECT_EQ(g->FindRepositionAnim(), -1);
  }
}

// ---- choosing the save, misses, the stumble --------------------------------------------------------------

TEST_F(SaveActionTest, AMissPlaysANonCatchFailureWithTheExtraTimeAndASkimmingBallKeepsItsCrossing) {
  Goalie* g = KeeperOut();
  GoalieTweaks* t = g->GetGoalieTweaks();
  // The expected times below add a literal 0.1 for a meant miss, so a change to this tuning value
  // stops the test here and does not show up as a wrong time later.
  ASSERT_FLOAT_EQ(t->fSaveMissDelay, 0.1f);
  struct Case {
    bool shouldMiss, force;
    f32 time, vx;
    bool found, playMiss;
  };
  const Case cases[] = {
      {true, false, 0.5f, 0.005f, true, true},   // meant to miss: the failure search, 0.1 s more
      {true, false, 0.5f, -12.0f, true, true},   // ... and the depth correction
      {false, false, 0.01f, -12.0f, false, false},  // no save in the time: none
      {false, true, 0.01f, -12.0f, true, true},  // forced: the failure clip
      {false, false, 0.8f, -12.0f, true, false},  // an ordinary save
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "miss " << c.shouldMiss << " force " << c.force << " time " << c.time);
    g->mbShouldMiss = c.shouldMiss;
    g->mv3LocalContactPosition = P(0.9f, 0.3f, 1.0f);
    g->mv3LocalContactVelocity = P(c.vx, 0.0f, 0.5f);
    // The returned time is the one given, plus the miss delay if a miss is meant, plus a
    // correction for the clip's own contact depth. When nothing fits and no clip is forced, the
    // result is -1 and the chosen save must not be read, hence the early continue.
    const f32 got = g->CalcSaveParameters(c.time, GOALIESAVE_ANY, false, c.force);
    if (!c.found) {
      EXPECT_EQ(got, -1.0f);
      continue;
    }
    ASSERT_NE(g->mpSaveData, nullptr);
    EXPECT_EQ(g->mbPlayMiss != 0, c.playMiss);
    if (c.playMiss) {
      // A miss clip may carry neither a catch bit nor any of the upper 16 type bits, so the two
      // masks are tested together.
      EXPECT_EQ(g->mpSaveData->muSaveType & (GOALIESAVE_CATCHES | 0xFFFF0000u), 0u) << g->mpSaveData->mszName;
    }
    const f32 base = c.time + (c.shouldMiss ? 0.1f : 0.0f);
    if (std::fabs(c.vx) < 0.01f) {
      EXPECT_FLOAT_EQ(got, base);
      EXPECT_FLOAT_EQ(g->mv3LocalContactPosition.x, 0.9f);
    } else {
      // The crossing moves to the clip's contact depth along the ball's path. With a clip contact
      // at 0.4 and a speed of -12, (0.4 - 0.9) / -12 adds about 0.042 s. At a speed of 0.005 the
      // same division would give -100 s, which is why a ball with almost no depth speed keeps its
      // crossing.
      const f32 k = (g->mpSaveData->mv3SavePos.x - 0.9f) / c.vx;
      EXPECT_NEAR(got, base + k, 1e-5f);
      EXPECT_NEAR(g->mv3LocalContactPosition.x, g->mpSaveData->mv3SavePos.x, 1e-5f);
    }
    EXPECT_TRUE(std::isfinite(got));
  }
  g->mbShouldMiss = false;
}

#if TZ_RELEASE
// Without a save table the failure search finds nothing (the development
// program stops on it): the release keeper goes back to positioning instead
// of playing no clip.
TEST_F(SaveActionTest, WithNoFailureClipToPlayTheReleaseKeeperGoesBackToPositioning) {
  Goalie* g = KeeperOut();
  Launch(P(-GoalLineX() + 4.0f, 0.0f, 1.0f), P(-25.0f, 0.0f, 1.0f));
  GoalieSave::ClearData();
  // The old pointer may lead into the table that was just cleared, so it is dropped. Still being
  // null at the end then shows that no save was chosen.
  g->mpSaveData = nullptr;
  g->mbShouldMiss = true;
  g->InitActionSaveSetup(true);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
  EXPECT_EQ(g->mpSaveData, nullptr);
  // The table is shared static data and has to be loaded again. Only EXPECT checks stand between
  // the clearing and this call, so it is reached even when one of them fails.
  GoalieSave::InitData(g);
}
#endif

TEST_F(SaveActionTest, AChipStumblePlaysTheRowOfItsDistanceAndSideAndTurnsAwayFromTheDropPoint) {
  const f32 X = GoalLineX();
  struct Case {
    f32 ballOut, localY;
    const char* row;
  };
  // The ball's distance from the keeper picks the long or the short row: 10 metres gives the chip
  // clips, 4 the short ones. The sign of the contact's sideways place picks the side, and exactly
  // 0 counts as left.
  const Case cases[] = {
      {10.0f, 0.5f, "Miss Chip R"},   {10.0f, -0.5f, "Miss Chip L"}, {10.0f, 0.0f, "Miss Chip L"},
      {4.0f, 0.5f, "MissChipShort R"}, {4.0f, -0.5f, "MissChipShort L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Goalie* g = KeeperOut(3.0f);
    Launch(P(-X + 3.0f + c.ballOut, 0.0f, 2.0f), P(-8.0f, 0.0f, 4.0f));
    m_Ball->m_v3ShotTarget = P(-X, 0.5f, 1.8f);
    g->mv3LocalContactPosition = P(0.4f, c.localY, 2.5f);
    g->InitActionChipShotStumble();
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MISS_CHIP_SHOT);
    ASSERT_NE(g->mpSaveData, nullptr);
    EXPECT_STREQ(g->mpSaveData->mszName, c.row);
    EXPECT_EQ(g->m_eAnimID, g->mpSaveData->mnAnimID);
    // The run's end is held a metre inside each post and on the ground, so the stumble does not
    // carry the keeper into the net's side.
    EXPECT_LE(std::fabs(g->mv3NavTarget.y), 0.5f * cNet::m_fNetWidth - 1.0f + 1e-5f);
    EXPECT_EQ(g->mv3NavTarget.z, 0.0f);
    EXPECT_LT(g->mv3NavTarget.x, -X) << "beyond the target, away from the ball";
  }
}

TEST_F(SaveActionTest, AChipMeantToGoInMakesAFarKeeperStumbleAboutOnceInThree) {
  const f32 X = GoalLineX();
  int stumbles = 0, tries = 0;
  for (int i = 0; i < 60; ++i) {
    Goalie* g = KeeperOut(4.0f);
    Launch(P(-X + 12.0f, 0.0f, 1.0f), P(-9.0f, 0.0f, 6.0f));
    m_Ball->mbIsChipShot = true;
    m_Ball->m_v3ShotTarget = P(-X, 0.3f, 1.8f);
    g->mbShouldMiss = true;
    g->InitActionSaveSetup(false);
    ++tries;
    if (g->mGoalieActionState == GOALIEACTION_MISS_CHIP_SHOT) ++stumbles;
  }
  // The stumble is drawn at random, so the count is only bounded. A chance of one in three gives
  // 20 of 60 on average, and the limits accept 11 to 29.
  EXPECT_GT(stumbles, tries / 6);
  EXPECT_LT(stumbles, tries / 2);
  // A keeper near the chip's target never stumbles.
  Goalie* g = KeeperOut(0.5f, 0.3f);
  // One try would prove little against a random draw. If the chance were still one in three,
  // twenty tries would all come out without a stumble only about 3 times in 10,000.
  for (int i = 0; i < 20; ++i) {
    Launch(P(-X + 12.0f, 0.0f, 1.0f), P(-9.0f, 0.0f, 6.0f));
    m_Ball->mbIsChipShot = true;
    m_Ball->m_v3ShotTarget = P(-X, 0.3f, 1.8f);
    // This loop keeps the same keeper, so its state is put back to positioning before each try.
    // Otherwise the state left by the last set-up would carry over.
    g->InitActionMove();
    g->mbShouldMiss = true;
    g->InitActionSaveSetup(false);
    EXPECT_NE(g->mGoalieActionState, GOALIEACTION_MISS_CHIP_SHOT);
  }
  m_Ball->mbIsChipShot = false;
}

// ---- the save: energy, the catch, the recovery ---------------------------------------------------------

TEST_F(SaveActionTest, TheSaveCostsItsEnergyNeverBelowNothing) {
  Goalie* g = KeeperOut();
  SaveData* save = ByName("Catch Ctr Med");
  ASSERT_NE(save, nullptr);
  ASSERT_GT(save->mfFatigueValue, 0.0f);
  Launch(P(-GoalLineX() + 8.0f, 0.0f, 1.0f), P(-10.0f, 0.0f, 0.0f));
  // The target is put in the middle of the mouth because InitActionSave gives up a shot that is
  // going wide, as the end of this test shows.
  m_Ball->m_v3ShotTarget = P(-GoalLineX(), 0.0f, 1.0f);
  // The last value is half the save's cost, so a plain subtraction would go below zero and the
  // level must stop at 0.
  for (f32 energy : {100.0f, 50.0f, 0.5f * save->mfFatigueValue}) {
    g->InitActionMove();
    g->mFatigue.mfEnergyLevel = energy;
    // Set to a running value, so reading 0 afterwards shows that the save itself ended the streak.
    g->mFatigue.mfHotStreakTimer = 4.0f;
    Only(g, save);
    g->mbPlayMiss = false;
    g->InitActionSave();
    EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE);
    EXPECT_FLOAT_EQ(g->mFatigue.mfEnergyLevel, std::fmax(0.0f, energy - save->mfFatigueValue));
    EXPECT_EQ(g->mFatigue.mfHotStreakTimer, 0.0f);
  }
  // A shot going wide of the mouth widened by the margin is not saved.
  g->InitActionMove();
  g->mFatigue.mfEnergyLevel = 100.0f;
  Only(g, save);
  // A metre and five centimetres outside the post is beyond the margin. The keeper returns to
  // positioning with its energy still at 100, so the test for a wide shot has to come before the
  // cost is taken.
  m_Ball->m_v3ShotTarget = P(-GoalLineX(), 0.5f * cNet::m_fNetWidth + 1.05f, 1.0f);
  g->InitActionSave();
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
  EXPECT_EQ(g->mFatigue.mfEnergyLevel, 100.0f);
}

// The mirrored rows are left out: their ball joint mirrors with the clip, but
// the generated skeleton's limbs do not mirror onto the other side (a known
// fault of the character generator).
TEST_F(SaveActionTest, TheDiscsCatchClipsBringBothHandsToTheBallAtTheirContact) {
  Goalie* g = KeeperOut();
  int catches = 0;
  for (u32 i = 0; i < GoalieSave::muNumSaveEntries; ++i) {
    const SaveData* s = &GoalieSave::mpSaveTable[i];
    if ((s->muSaveType & GOALIESAVE_CATCHES) == 0 || GOALIEAnimProperties[s->mnAnimID].mirror) continue;
    ++catches;
    tzVector3 ball, left, right;
    // The ball joint and both hands are sampled at the same share of the clip, its contact, with
    // the same options. The distances therefore compare places within a single pose.
    const f32 at = s->GetSavePercent();
    g->GetJointPositionFuture(ball, s->mnAnimID, g->m_nBallJointIndex, at, true, true, false);
    g->GetJointPositionFuture(left, s->mnAnimID, g->m_nLeftHandJointIndex, at, true, true, false);
    g->GetJointPositionFuture(right, s->mnAnimID, g->m_nRightHandJointIndex, at, true, true, false);
    EXPECT_LT(Dist(left, ball), 0.3f) << s->mszName;
    EXPECT_LT(Dist(right, ball), 0.3f) << s->mszName;
  }
  // Guards against an empty pass: if the table or the filter yielded no rows, the loop would check
  // nothing and still succeed.
  EXPECT_GE(catches, 14);
}

TEST_F(SaveActionTest, ACatchSaveTakesOnlyABallNearAHandAndHoldsItThroughTheRecovery) {
  Goalie* g = KeeperOut();
  SaveData* save = ByName("Catch Ctr Med");
  ASSERT_NE(save, nullptr);
  GoalieTweaks* t = g->GetGoalieTweaks();
  // The offsets of 0.72 and 0.65 used below are chosen around this tolerance, so it is pinned
  // first. The check after it keeps the later division by the fatigue maximum valid.
  ASSERT_FLOAT_EQ(t->fSaveCatchTolerance, 0.7f);
  ASSERT_GT(t->fShotFatigueMax, 0.0f);
  // Far from both hands: not caught, however long the clip plays.
  Launch(P(-GoalLineX() + 8.0f, 0.0f, 1.0f), P(-10.0f, 0.0f, 0.0f));
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  InSave(g, save);
  Pose(g);
  const tzVector3 hand = g->GetJointPosition(g->m_nLeftHandJointIndex);
  const tzVector3 other = g->GetJointPosition(g->m_nRightHandJointIndex);
  m_Ball->SetPosition(V(hand.x, hand.y + 3.0f, hand.z + 0.5f));
  g->ActionSave(kTick);
  EXPECT_EQ(g->GetBall(), nullptr);
  EXPECT_TRUE(Heard().empty());
  // Just beyond 0.7 of either hand: not caught.
  const f32 side = other.y > hand.y ? -1.0f : 1.0f;
  m_Ball->SetPosition(V(hand.x, hand.y + side * 0.72f, hand.z));
  ASSERT_GT(Dist(m_Ball->m_v3Position, other), 0.7f);
  g->ActionSave(kTick);
  EXPECT_EQ(g->GetBall(), nullptr);
  // Within 0.7 of the right hand alone: caught.
  m_Ball->SetPosition(V(other.x, other.y - side * 0.65f, other.z));
  ASSERT_GT(Dist(m_Ball->m_v3Position, hand), 0.7f);
  g->ActionSave(kTick);
  EXPECT_EQ(g->GetBall(), m_Ball);
  if (g->GetBall() != nullptr) g->ReleaseBall();
  // The first catch ended the shot and queued an event. The timer is started again and the queue
  // emptied, so the next catch can be checked on its own for exactly one event.
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  Heard();
  // Within 0.7 of the left hand alone: caught, with the save's event.
  m_Ball->SetPosition(V(hand.x, hand.y + side * 0.65f, hand.z));
  ASSERT_GT(Dist(m_Ball->m_v3Position, other), 0.7f);
  // Read before the catch, because the event must report the ball as it arrived and not as it is
  // once held.
  const tzVector3 velocity = m_Ball->m_v3Velocity;
  g->ActionSave(kTick);
  EXPECT_EQ(g->GetBall(), m_Ball);
  EXPECT_FALSE(m_Ball->m_tShotTimer.m_uPackedTime != 0) << "the shot ends";
  const std::vector<HeardSave> heard = Heard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].id, static_cast<u32>(GE_GOALIE_SAVE));
  EXPECT_EQ(heard[0].data.pGoalie, g);
  EXPECT_EQ(heard[0].data.saveType, GOALIESAVE_STAND_CATCH);
  EXPECT_FLOAT_EQ(heard[0].data.fWowFactor, save->mfFatigueValue / t->fShotFatigueMax);
  EXPECT_FLOAT_EQ(heard[0].data.fWowFactor, 0.25f) << "a standing catch on the disc's tuning";
  EXPECT_FLOAT_EQ(heard[0].data.v3BallVelocity.x, velocity.x);
  // Held in the save to its end, then holding the ball in positioning.
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE);
  // The share of the clip that passes in one tick. It is the slack on both sides of 0.95, since
  // the change of state can only fall on a whole tick.
  const f32 step = kTick / save->mfDuration;
  bool recovered = false;
  for (int i = 0; i < 400 && g->mGoalieActionState != GOALIEACTION_MOVE_WB; ++i) {
    // Read before the update, because the update that ends the save also starts another clip and
    // the current controller may then be a different one.
    const f32 before = g->m_pCurrentAnimController->m_fTime;
    const bool saving = g->mGoalieActionState == GOALIEACTION_SAVE;
    g->Update(kTick);
    Pose(g);
    if (saving && g->mGoalieActionState != GOALIEACTION_SAVE) {
      // The save ends into its recovery just past 0.95 of its clip.
      EXPECT_GT(before, 0.95f - step - 1e-4f);
      EXPECT_LE(before, 0.95f + step + 1e-4f);
      recovered = true;
    }
    ASSERT_EQ(g->GetBall(), m_Ball);
  }
  EXPECT_TRUE(recovered);
  EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE_WB);
}

TEST_F(SaveActionTest, ATouchInTheSaveCatchesOrParriesWithItsEvents) {
  Goalie* g = KeeperOut();
  struct Case {
    const char* save;
    bool perfect, playMiss;
    u32 events[2];  // in order, 0 for none
    bool caught;
  };
  // A catch raises the save event alone. An ordinary parry raises the contact first and then the
  // save, a parry of a perfect shot only the save, and a miss clip that still touches the ball
  // only the contact.
  const Case cases[] = {
      {"Catch Ctr Med", false, false, {GE_GOALIE_SAVE, 0}, true},
      {"Deflect Med", false, false, {GE_GOALIE_BALL_CONTACT, GE_GOALIE_SAVE}, false},
      {"Deflect Med", true, false, {GE_GOALIE_SAVE, 0}, false},
      {"Deflect Med", false, true, {GE_GOALIE_BALL_CONTACT, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.save << " perfect " << c.perfect << " miss " << c.playMiss);
    if (g->GetBall() != nullptr) g->ReleaseBall();
    Launch(P(-GoalLineX() + 1.5f, 0.0f, 1.0f), P(-10.0f, 0.0f, 0.0f));
    m_Ball->m_tShotTimer.SetSeconds(1.0f);
    m_Ball->mbIsPerfectShot = c.perfect;
    m_Ball->m_uGoalType = BALL_GOAL_TYPE_SUPER_SHOT;
    SaveData* save = ByName(c.save);
    ASSERT_NE(save, nullptr);
    InSave(g, save);
    g->mbPlayMiss = c.playMiss;
    Heard();
    // The touch is delivered by calling the collision handler directly, so the outcome does not
    // depend on the physics world finding a contact. Events left from the set-up were flushed just
    // before.
    g->CollideWithBallCallback(m_Ball);
    std::vector<u32> ids;
    for (const HeardSave& h : Heard()) ids.push_back(h.id);
    std::vector<u32> want;
    for (u32 e : c.events)
      if (e != 0) want.push_back(e);
    EXPECT_EQ(ids, want);
    EXPECT_EQ(g->GetBall() == m_Ball, c.caught);
    EXPECT_EQ(m_Ball->m_tShotTimer.m_uPackedTime, 0u) << "the shot ends at the touch";
    if (!c.caught) {
      EXPECT_GT(m_Ball->m_tNoPickupTimer.GetSeconds(), 0.07f);
      EXPECT_LT(m_Ball->m_tNoPickupTimer.GetSeconds(), 0.09f);
    }
  }
  m_Ball->mbIsPerfectShot = false;
}

TEST_F(SaveActionTest, AParriedPassLeavesAlongTheFacingPlusTheKeepersVelocityRising) {
  Goalie* g = KeeperOut();
  SaveData* save = ByName("Deflect Med");
  ASSERT_NE(save, nullptr);
  cFielder* receiver = m_Fielders[1][0];
  // The parry's speeds are drawn from ranges, so it is repeated to test the bounds on several
  // draws.
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    Launch(P(-GoalLineX() + 1.5f, 0.0f, 1.0f), P(-10.0f, 0.0f, 0.0f));
    // With no shot time left and a pass target set, the ball counts as a pass and not as a shot
    // when the keeper touches it.
    m_Ball->m_tShotTimer.SetSeconds(0.0f);
    m_Ball->m_pPassTarget = receiver;
    const tzVector3 spin = P(1.0f, -2.0f, 4.0f);
    m_Ball->SetAngularVelocity(spin);
    InSave(g, save);
    Pose(g);
    g->m_v3Velocity = V(0.0f, 2.0f, 0.0f);
    g->CollideWithBallCallback(m_Ball);
    const tzVector3 v = m_Ball->m_v3Velocity;
    EXPECT_GE(v.x, 1.0f - 1e-4f);
    EXPECT_LE(v.x, 2.0f + 1e-4f);
    // The keeper faces along +x, so the sideways speed comes from its own velocity alone. Its 2
    // metres a second, scaled by 0.75 to 1.5, gives 1.5 to 3. The outward speed lies between 1 and
    // 2, and the spin keeps 0.6 of itself, so 4 becomes 2.4.
    EXPECT_GE(v.y, 0.75f * 2.0f - 1e-4f);
    EXPECT_LE(v.y, 1.5f * 2.0f + 1e-4f);
    EXPECT_GE(v.z, 3.0f - 1e-4f);
    EXPECT_LE(v.z, 5.0f + 1e-4f);
    tzVector3 w;
    m_Ball->m_pPhysicsBall->GetAngularVelocity(w);
    EXPECT_NEAR(w.x, 0.6f * spin.x, 1e-4f);
    EXPECT_NEAR(w.z, 0.6f * spin.z, 1e-4f);
    EXPECT_EQ(m_Ball->m_pPassTarget, nullptr) << "the pass ends";
  }
}

TEST_F(SaveActionTest, WithStunnedKeepersAStandingParryOfAnOrdinaryShotStunsForOneAndAHalfToThreeSeconds) {
  const bool made = GameInfoManager::s_pInstance == nullptr;
  // The manager is made here only if none exists, and only then destroyed at the end, so an
  // instance owned by someone else survives the test.
  if (made) GameInfoManager::CreateInstance();
  // The accessor hands out a const reference, so the cast is what lets the test switch the cheat
  // in place. The reference points into the manager, which is why the saved settings are written
  // back before the instance is destroyed.
  CheatSettings& cheats = const_cast<CheatSettings&>(GameInfoManager::s_pInstance->GetCheatOptions());
  const CheatSettings saved = cheats;
  Goalie* g = KeeperOut();
  struct Case {
    bool cheat;
    const char* save;
    u32 goalType;
    bool passTarget, stun;
  };
  // A stun needs the cheat on, a parry clip, an ordinary shot or one-timer, and no pass target.
  // Each of the last four rows breaks one of these conditions.
  const Case cases[] = {
      {true, "Deflect Med", BALL_GOAL_TYPE_SHOT, false, true},
      {true, "Deflect Med", BALL_GOAL_TYPE_ONE_TIMER, false, true},
      {true, "Deflect Med", BALL_GOAL_TYPE_SUPER_SHOT, false, false},
      {true, "Deflect Med", BALL_GOAL_TYPE_SHOT, true, false},
      {true, "Catch Ctr Med", BALL_GOAL_TYPE_SHOT, false, false},
      {false, "Deflect Med", BALL_GOAL_TYPE_SHOT, false, false},
  };
  // The starting values lie outside the allowed 1.5 to 3 seconds, so the first draw replaces both.
  // Four rounds of two stunning cases give eight draws, and the last check fails only if all eight
  // are equal.
  f32 shortest = 10.0f, longest = 0.0f;
  for (int round = 0; round < 4; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.save << " type " << c.goalType << " cheat " << c.cheat);
      if (g->GetBall() != nullptr) g->ReleaseBall();
      g->InitActionMove();
      cheats.mStunnedGoalies = c.cheat ? 1 : 0;
      Launch(P(-GoalLineX() + 1.5f, 0.0f, 1.0f), P(-10.0f, 0.0f, 0.0f));
      m_Ball->m_tShotTimer.SetSeconds(1.0f);
      m_Ball->m_uGoalType = c.goalType;
      m_Ball->m_pPassTarget = c.passTarget ? m_Fielders[0][0] : nullptr;
      InSave(g, ByName(c.save));
      g->CollideWithBallCallback(m_Ball);
      EXPECT_EQ(g->mGoalieActionState == GOALIEACTION_STS_RECOVER, c.stun);
      if (!c.stun) continue;
      EXPECT_EQ(g->m_eAnimID, GANIM_S2S_SAVE_STUN_LOOP);
      EXPECT_TRUE(g->mbStunEffectActive);
      EXPECT_FALSE(g->mbDoHeadTrack);
      EXPECT_GE(g->mfWaitTime, 1.5f);
      EXPECT_LE(g->mfWaitTime, 3.0f);
      shortest = std::fmin(shortest, g->mfWaitTime);
      longest = std::fmax(longest, g->mfWaitTime);
      // The stun is waited out, then the keeper gets up and goes back to
      // positioning once the getting-up clip is nearly over.
      const f32 wait = g->mfWaitTime;
      int frames = 0;
      while (g->m_eAnimID != GANIM_S2S_SAVE_STUN_RECOVER && frames < 400) {
        g->UpdateActionState(kTick);
        ++frames;
      }
      EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_STS_RECOVER);
      // The frames counted until the getting-up clip starts must match the wait that was drawn to
      // within a tick, since the timer can only run out on a whole frame.
      EXPECT_NEAR(frames * kTick, wait, kTick + 1e-4f);
      ASSERT_NE(g->m_pCurrentAnimController, nullptr);
      // The clip's time is set by hand to either side of its end limit, so the test need not play
      // the clip through: 0.9 must keep the keeper down and 0.96 must release it.
      g->m_pCurrentAnimController->m_fTime = 0.9f;
      g->UpdateActionState(kTick);
      EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_STS_RECOVER) << "still getting up";
      g->m_pCurrentAnimController->m_fTime = 0.96f;
      g->UpdateActionState(kTick);
      EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
      EXPECT_FALSE(g->mbStunEffectActive);
    }
  }
  EXPECT_LT(shortest, longest) << "the stun's length is drawn";
  cheats = saved;
  if (made) GameInfoManager::DestroyInstance();
}

// ---- deflections ------------------------------------------------------------------------------------

TEST_F(SaveActionTest, ADeflectionIsJudgedAgainstTheKeepersOwnGoalLineAtEitherEnd) {
  const f32 X = GoalLineX();
  for (int side = 0; side < 2; ++side) {
    const f32 d = side == 0 ? -1.0f : 1.0f;
    Goalie* g = m_Goalies[side];
    struct Case {
      const char* what;
      f32 y, vy;
      bool changed;
      f32 result;  // sign
    };
    const Case cases[] = {
        {"no new deflection", 0.0f, 0.0f, false, 0.0f},
        {"deflected into the mouth", 0.0f, 0.5f, true, 1.0f},
        {"deflected just outside the post, within the margin", 0.0f, 2.4f, true, 1.0f},
        {"deflected wide", 0.0f, 6.0f, true, -1.0f},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "side " << side << ": " << c.what);
      Place(g, V(d * (X - 1.0f), 0.0f, 0.0f));
      g->InitActionMove();
      g->mGoalieActionState = GOALIEACTION_SAVE_SETUP;
      // The ball is 3 metres from the line at 12 a second, so it arrives after 0.25 s. Multiplying
      // the sideways speed by 4 makes the table's figure the place where it crosses: 2.4 means 2.4
      // metres from the middle, 6 is well wide. The sign d mirrors the same shot to the other
      // goal.
      Launch(P(d * (X - 3.0f), c.y, 0.6f), P(d * 12.0f, c.vy * 4.0f, 0.0f));
      // The keeper remembers the ball's deflection count, and a difference is what marks a new
      // deflection. Copying it first makes the increment on the next line the only cause of a
      // change.
      g->muBallDeflectCount = m_Ball->m_bBallDeflectCount;
      if (c.changed) ++m_Ball->m_bBallDeflectCount;
      // Cleared to the centre of the pitch, so finding the target on the goal line afterwards
      // shows that the check worked it out again.
      m_Ball->m_v3ShotTarget = P(0.0f, 0.0f, 0.0f);
      // The result is read by its sign: 0 for no new deflection, positive when the ball still
      // heads for the mouth or its margin, and negative when it goes wide, in which case the
      // keeper also leaves the save.
      const f32 r = g->CheckForDelflectAwayFromNet();
      if (c.result == 0.0f) {
        EXPECT_EQ(r, 0.0f);
      } else if (c.result > 0.0f) {
        EXPECT_GT(r, 0.0f);
        EXPECT_NEAR(std::fabs(m_Ball->m_v3ShotTarget.x), X, 0.05f) << "the new target on the line";
        EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE_SETUP);
      } else {
        EXPECT_LT(r, 0.0f);
        EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_MOVE);
      }
    }
  }
}

TEST_F(SaveActionTest, ADeflectionBeforeTheTakeoffReplansTheSaveAndAfterItIsIgnored) {
  Goalie* g = KeeperOut();
  SaveData* save = ByName("Deflect Med");
  ASSERT_NE(save, nullptr);
  for (bool early : {true, false}) {
    SCOPED_TRACE(early ? "before the takeoff" : "after the takeoff");
    g->InitActionMove();
    Launch(P(-GoalLineX() + 6.0f, 0.0f, 0.9f), P(-8.0f, 0.0f, 0.5f));
    m_Ball->m_tShotTimer.SetSeconds(1.0f);
    InSave(g, save);
    g->muBallDeflectCount = m_Ball->m_bBallDeflectCount;
    const f32 contact = save->GetSavePercent();
    // A record without a takeoff milestone is treated as taking off at 0.7 of the way to its
    // contact. With a contact at 0.5 that is 0.35, so the early pass sets the clip to 0.175 and
    // the late one to 0.425.
    const f32 takeoff = save->mfMilestonePercent[SAVE_MILESTONE_TAKEOFF] > 0.0f
                            ? save->mfMilestonePercent[SAVE_MILESTONE_TAKEOFF]
                            : 0.7f * contact;
    g->m_pCurrentAnimController->m_fTime = early ? 0.5f * takeoff : 0.5f * (takeoff + contact);
    ++m_Ball->m_bBallDeflectCount;
    g->ActionSave(kTick);
    if (early) {
      EXPECT_NE(g->mGoalieActionState, GOALIEACTION_MOVE);
      // The keeper takes over the ball's count when it plans again, so equal counts are the sign
      // of a new plan. After the takeoff the counts stay apart because the deflection was passed
      // over.
      EXPECT_EQ(g->muBallDeflectCount, m_Ball->m_bBallDeflectCount) << "re-planned";
    } else {
      EXPECT_EQ(g->mGoalieActionState, GOALIEACTION_SAVE);
      EXPECT_NE(g->muBallDeflectCount, m_Ball->m_bBallDeflectCount);
    }
  }
}

// ---- the blend and the plane ------------------------------------------------------------------------------

TEST_F(SaveActionTest, EachBlendControllerTakesItsSlotsScaleForTheSegmentItIsIn) {
  Goalie* g = KeeperOut();
  SaveData* save = ByName("Deflect Med");
  ASSERT_NE(save, nullptr);
  g->mBlendInfo = SaveBlendInfo{};
  g->mBlendInfo.mpSaveData[2] = save;
  // Each milestone gets a different scale, 1, 1.5, 2 and so on, so a callback reading the wrong
  // segment gives a visibly wrong speed. Only slot 2 is filled, which also shows up a wrong slot.
  for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) g->mBlendInfo.mfMilestoneScale[2][m] = 1.0f + 0.5f * m;
  cPN_SAnimController* c = g->NewAnimController(save->mnAnimID, false, false, nullptr, 0);
  ASSERT_NE(c, nullptr);
  // The callback has a single parameter for both the keeper and the slot. The slot, 0 to 3, is
  // carried in the low two bits of the keeper's address, which are zero because the object is
  // aligned to at least 4 bytes.
  const std::uintptr_t param = reinterpret_cast<std::uintptr_t>(g) + 2;
  for (int m = 0; m < SAVE_MILESTONE_END; ++m) {
    const f32 at = save->mfMilestonePercent[m];
    if (at <= 0.0f) continue;
    // Just before a milestone the clip is in the segment which that milestone ends, so the scale
    // with the same index applies. Milestones at 0 or below are absent from the record and have no
    // segment.
    c->m_fTime = at - 0.01f;
    Goalie::SaveBlendCallback(param, c);
    EXPECT_FLOAT_EQ(c->m_fPlaybackSpeedScale, 1.0f + 0.5f * m) << "before milestone " << m;
  }
  c->m_fTime = 0.999f;
  Goalie::SaveBlendCallback(param, c);
  EXPECT_FLOAT_EQ(c->m_fPlaybackSpeedScale, 1.0f + 0.5f * static_cast<f32>(SAVE_MILESTONE_END));
  // The controller was made for this test alone and never became the keeper's current one, so the
  // test has to free it.
  delete c;
}

TEST_F(SaveActionTest, ABlendedSaveStartsEveryClipAtItsShareOfTheStartAndLedByTheMainClip) {
  Goalie* g = KeeperOut();
  g->mv3LocalContactPosition = P(0.4f, 0.5f, 1.1f);
  g->mbShouldMiss = false;
  SaveData* main =
      GoalieSave::FindBestSave(g->mBlendInfo, g->mv3LocalContactPosition, 2.0f, true, GOALIESAVE_ANY, false);
  ASSERT_NE(main, nullptr);
  g->mpSaveData = main;
  const SaveBlendInfo& info = g->mBlendInfo;
  // If neither blend share counted, a single clip would play and the checks on slots and shared
  // timing would have nothing to show.
  ASSERT_GT(info.mfSaveBlendPrimary + info.mfSaveBlendComposite, 0.001f) << "a blend";
  const f32 start = 0.5f * info.mfMilestoneTime[SAVE_MILESTONE_CONTACT];
  g->mGoalieActionState = GOALIEACTION_SAVE;
  g->PlayBlendedAnims(start, -1);
  ASSERT_NE(g->m_pCurrentAnimController, nullptr);
  // Clearing the low two bits of the parameter gives back the keeper's address. Below, the same
  // two bits give the slot that leads, which must hold the main clip.
  EXPECT_EQ(g->m_pCurrentAnimController->m_nPlaybackSpeedCallbackParam & ~static_cast<std::uintptr_t>(3),
            reinterpret_cast<std::uintptr_t>(g));
  EXPECT_EQ(g->m_eAnimID, main->mnAnimID);
  EXPECT_EQ(g->m_eMovementState, MOVEMENT_FROM_ANIM);
  EXPECT_TRUE(g->m_bFromAnimBlended);
  // Played on, every slot reaches the contact in the same update.
  const int slot = static_cast<int>(g->m_pCurrentAnimController->m_nPlaybackSpeedCallbackParam & 3);
  EXPECT_EQ(info.mpSaveData[slot], main);
  f32 elapsed = 0.0f;
  while (g->m_pCurrentAnimController->m_fTime < main->GetSavePercent() && elapsed < 3.0f) {
    Pose(g);
    // Calling the base class's update by name leaves out the keeper's own, so the clips advance
    // while no save logic can change the state. The 3 second limit ends the loop if the contact is
    // never reached.
    g->cCharacter::Update(kTick);
    elapsed += kTick;
  }
  // Having started halfway to the contact, the clip must need only the other half of the blended
  // contact time. The tolerance covers stepping in whole ticks.
  EXPECT_NEAR(elapsed, info.mfMilestoneTime[SAVE_MILESTONE_CONTACT] - start, 0.06f);
}

TEST_F(SaveActionTest, TheCloseToPlaneTestMeasuresAlongTheSwappedDirection) {
  // With the ball at x 0 and y 0, the second vector of each case is also the offset from the ball,
  // so the expected distances can be read straight from the table.
  m_Ball->SetPosition(P(0.0f, 0.0f, 0.5f));
  Goalie& g = *m_Goalies[1];
  struct Case {
    tzVector3 a, b;
    bool close;
  };
  // The normal is the direction with x and y exchanged and no sign change. Along (10, 0) it is (0,
  // 1), so a y of 0.1 is inside 0.15 and 0.2 is not. Along (10, 10) it is the diagonal itself: (1,
  // -1) measures 0, while (1, 1) measures about 1.41.
  const Case cases[] = {
      // A ball moving along x: the offset along y counts.
      {{{{10, 0, 0}}}, {{{5, 0.1f, 0}}}, true},
      {{{{10, 0, 0}}}, {{{5, 0.2f, 0}}}, false},
      {{{{10, 0, 0}}}, {{{0.1f, 5, 0}}}, false},
      // Along y: the offset along x.
      {{{{0, 10, 0}}}, {{{0.1f, 5, 0}}}, true},
      {{{{0, 10, 0}}}, {{{0.2f, 5, 0}}}, false},
      // Along the diagonal the swapped normal is the direction itself: a
      // point square to it counts as close.
      {{{{10, 10, 0}}}, {{{1, -1, 0}}}, true},
      {{{{10, 10, 0}}}, {{{1, 1, 0}}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.IsCloseToPlane(c.a, c.b, 0.15f), c.close) << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
  }
}

}  // namespace
}  // namespace saveaction
}  // namespace goalietest
