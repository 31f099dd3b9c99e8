// The fixed update: sub-steps from the accumulator, the pads' sample and the
// just-pressed gate, lock-step, slow motion, and the states that only sample.
#include <gtest/gtest.h>

#include <vector>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gameclock.h"

namespace {

// Records what each sub-step saw instead of stepping a match.
class RecordingFixedUpdate : public FixedUpdateTask {
public:
  // Grows by one entry per sub-step and is not emptied between runs, so its length is the count of
  // sub-steps so far and its order is theirs.
  std::vector<bool> transitionsSeen;

protected:
  void SimulateSubStep(float tick) override {
    // Noted before the base class steps, so the entry is what the sub-step was handed, not what it
    // may leave behind.
    transitionsSeen.push_back(cPadManager::m_Transitions);
    FixedUpdateTask::SimulateSubStep(tick);
  }
};

class FixedUpdateTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The manager is shared by the whole test program and another suite may have started it
    // already. SetState writes through this pointer, so it must exist before the first SetUp.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(TZ_STATE_BOOT);
  }
  void SetUp() override {
    SetState(GAMESTATE_MATCH_PLAY);
    // These are statics that outlive the fixture. A remainder from an earlier test would shift the
    // counts: with 0.01 s left over, a 0.01 s frame would run a sub-step instead of none.
    FixedUpdateTask::mAccumulatedDeltaT = 0.0f;
    FixedUpdateTask::mTimeScale = 1.0f;
    s_RunSimAndRenderInLockStep = false;
    g_bTweaking = false;
    g_bRunGameWhileTweaking = false;
    // Starts true, so a test that finds it false after Run knows that Run cleared it.
    cPadManager::m_Transitions = true;
  }
  void TearDown() override {
    FixedUpdateTask::mTimeScale = 1.0f;
    s_RunSimAndRenderInLockStep = false;
    g_bTweaking = false;
  }
  // Sets the field directly, so the next Run sees the new state at once.
  static void SetState(u32 state) { tzTaskManager::m_pInstance->m_CurrState = state; }

  // Runs frames of dt and returns the sub-steps they ran.
  size_t RunFrames(int frames, float dt) {
    // Counts by difference because the list keeps the entries of earlier calls in the same test.
    const size_t before = task.transitionsSeen.size();
    for (int i = 0; i < frames; ++i) task.Run(dt);
    return task.transitionsSeen.size() - before;
  }

  RecordingFixedUpdate task;
};

TEST_F(FixedUpdateTest, SixtyFramesOfASixtiethRunFiftySubSteps) {
  // Fifty sub-steps in one second means a tick of 0.02 s, which the other counts here rest on.
  EXPECT_EQ(RunFrames(60, 1.0f / 60.0f), 50u);
}

TEST_F(FixedUpdateTest, EveryFrameOfASecondSubStepsAsTheAccumulatorAllows) {
  // one sub-step on five frames of every six, none on the sixth
  int framesWithout = 0;
  // In exact arithmetic the accumulator reaches 0.0167 (no sub-step), then 0.0333, 0.03, 0.0267,
  // 0.0233 and 0.02, each giving one and the last leaving 0. Ten such rounds make the 60 frames.
  for (int i = 0; i < 60; ++i) {
    if (RunFrames(1, 1.0f / 60.0f) == 0) ++framesWithout;
  }
  EXPECT_EQ(framesWithout, 10);
}

#if !TZ_RELEASE
TEST_F(FixedUpdateTest, ATenthOfASecondRunsFiveSubStepsWithEdgesInTheFirstOnly) {
  const u32 samples = PlatPadSampleCount();
  ASSERT_EQ(RunFrames(1, 0.1f), 5u);
  EXPECT_EQ(task.transitionsSeen, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(PlatPadSampleCount() - samples, 1u) << "the pads are sampled on the first sub-step only";
  // Sub-steps two to five saw false, so Run must set the flag again after the last of them.
  EXPECT_TRUE(cPadManager::m_Transitions) << "the later tasks of the frame see the sample's edges";
}
#endif

TEST_F(FixedUpdateTest, TheAccumulatorStartsWithOneTickSoTheFirstFrameSubSteps) {
  // A full tick and a frame of no length must still step, so the comparison with the tick includes
  // equality.
  FixedUpdateTask::mAccumulatedDeltaT = FIXED_UPDATE_TICK;
  EXPECT_EQ(RunFrames(1, 0.0f), 1u);
}

#if !TZ_RELEASE
TEST_F(FixedUpdateTest, AFrameWithoutASubStepShowsNoEdges) {
  // Half a tick, too little for a sub-step.
  ASSERT_EQ(RunFrames(1, 0.01f), 0u);
  EXPECT_FALSE(cPadManager::m_Transitions);
}
#endif

TEST_F(FixedUpdateTest, SimulatedTimeGrowsByTheSimulationTickPerSubStep) {
  const float before = FixedUpdateTask::mSimulationTime;
  ASSERT_EQ(RunFrames(1, 0.1f), 5u);
  // Measured from a starting value because SetUp leaves the simulated time alone; the tolerance
  // covers rounding over five float additions.
  EXPECT_NEAR(FixedUpdateTask::mSimulationTime - before, 5 * g_fSimulationTick, 1e-5f);
  EXPECT_EQ(FixedUpdateTask::GetPhysicsUpdateTick(), g_fSimulationTick);
}

TEST_F(FixedUpdateTest, HalfTimeScaleHalvesTheSubSteps) {
  FixedUpdateTask::mTimeScale = 0.5f;
  // One second of frames counts as half a second, and 0.5 / 0.02 is 25.
  EXPECT_EQ(RunFrames(60, 1.0f / 60.0f), 25u);
}

TEST_F(FixedUpdateTest, LockStepRunsExactlyOneSubStepPerFrameAndDropsTheRest) {
  s_RunSimAndRenderInLockStep = true;
  // Less than a tick, a usual frame, five ticks and nothing at all: each must give one sub-step
  // and leave no remainder for the next.
  const float frames[] = {0.001f, 1.0f / 60.0f, 0.1f, 0.0f};
  for (float dt : frames) {
    EXPECT_EQ(RunFrames(1, dt), 1u) << "dt " << dt;
    EXPECT_EQ(FixedUpdateTask::mAccumulatedDeltaT, 0.0f);
  }
}

#if !TZ_RELEASE
TEST_F(FixedUpdateTest, OutsideMatchPlayOnlyThePadsAreSampled) {
  const u32 states[] = {GAMESTATE_FRONT_END, GAMESTATE_PAUSED, GAMESTATE_AUTO_REPLAY, GAMESTATE_CUTSCENE,
                        GAMESTATE_USER_REPLAY, GAMESTATE_BOOT};
  for (u32 state : states) {
    SetState(state);
    // Cleared first, so finding it true below shows that sampling alone sets it.
    cPadManager::m_Transitions = false;
    const u32 samples = PlatPadSampleCount();
    const float accumulated = FixedUpdateTask::mAccumulatedDeltaT;
    // In match play these 0.3 s would run 15 sub-steps.
    EXPECT_EQ(RunFrames(3, 0.1f), 0u) << "state " << state;
    EXPECT_EQ(PlatPadSampleCount() - samples, 3u) << "state " << state;
    EXPECT_TRUE(cPadManager::m_Transitions) << "state " << state;
    EXPECT_EQ(FixedUpdateTask::mAccumulatedDeltaT, accumulated) << "no time accumulates in state " << state;
  }
}
#endif

#if !TZ_RELEASE
TEST_F(FixedUpdateTest, WhileTweakingTheMatchFreezesButThePadsAreSampled) {
  g_bTweaking = true;
  const u32 samples = PlatPadSampleCount();
  EXPECT_EQ(RunFrames(2, 0.1f), 0u);
  EXPECT_EQ(PlatPadSampleCount() - samples, 2u);
  g_bRunGameWhileTweaking = true;
  // Five and not fifteen: the 0.2 s of frozen frames were not saved up for later.
  EXPECT_EQ(RunFrames(1, 0.1f), 5u) << "the switch lets the match run under the tweaker";
}
#endif

TEST_F(FixedUpdateTest, TimeLeftBeforeAPauseCarriesOverIt) {
  ASSERT_EQ(RunFrames(1, 0.03f), 1u);
  SetState(GAMESTATE_PAUSED);
  // A whole second of paused frames; had it accumulated, the next frame would run about 50
  // sub-steps.
  RunFrames(10, 0.1f);
  SetState(GAMESTATE_MATCH_PLAY);
  EXPECT_EQ(RunFrames(1, 0.01f), 1u) << "0.01 left over and 0.01 more make one tick";
}

#if TZ_RELEASE
TEST_F(FixedUpdateTest, ReleaseRefreshesThePadsEverySubStepAndAfterThem) {
  const u32 samples = PlatPadSampleCount();
  ASSERT_EQ(RunFrames(1, 0.1f), 5u);
  EXPECT_EQ(PlatPadSampleCount() - samples, 6u) << "five fixed-update copies and the default copy";
}

TEST_F(FixedUpdateTest, ReleaseOutsideMatchPlayRefreshesTheDefaultCopyOnly) {
  const u32 states[] = {GAMESTATE_FRONT_END, GAMESTATE_PAUSED, GAMESTATE_AUTO_REPLAY, GAMESTATE_CUTSCENE};
  for (u32 state : states) {
    SetState(state);
    const u32 samples = PlatPadSampleCount();
    EXPECT_EQ(RunFrames(3, 0.1f), 0u) << "state " << state;
    // One sample per frame, without the copies that sub-steps would add.
    EXPECT_EQ(PlatPadSampleCount() - samples, 3u) << "state " << state;
  }
}
#endif

}  // namespace
