// The match render task: the frame lock, what freezes while paused, the
// graphics constants read each frame, and the calls it makes around the
// world's drawing.
#include <gtest/gtest.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/gl/glconstant.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/indicators.h"
#include "global/src/gamerender/jumbotron.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gamerendertask.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/presentation.h"
#include "tests/global/world/world_fixture.h"

namespace {

using namespace worldtest;

// Runs the render task for single frames in a chosen game state and checks what moved in the
// shared objects it drives: timers, graphics constants, the pending state and the world. Each test
// sets the state first, then calls the task with a frame time, and compares the values before and
// after. Because these objects are global, the fixture saves the task manager's states and puts
// them back, and tests undo their other changes themselves.
class GameRenderTaskTest : public WorldTest {
protected:
  void SetUp() override {
    glBeginFrame();
    const tzTaskManager& tasks = *tzTaskManager::m_pInstance;
    m_Saved = Saved{tasks.m_CurrState, tasks.m_PendingState, tasks.m_PrevState};
  }
  void TearDown() override {
    tzTaskManager::m_pInstance->m_CurrState = m_Saved.m_CurrState;
    tzTaskManager::m_pInstance->m_PendingState = m_Saved.m_PendingState;
    tzTaskManager::m_pInstance->m_PrevState = m_Saved.m_PrevState;
    // Clears what a test may have left behind even if it stopped early: a running lock, the world
    // switched off, or a pointer to a world that was local to the test body and is already
    // destroyed by now.
    FixedUpdateTask::mfFrameLockTime = 0.0f;
    g_bRenderWorld = true;
    WorldManager::s_World = nullptr;
  }
  // Sets current and pending together, so that a later difference in the pending state can only
  // come from the code under test.
  void InState(u32 state) {
    tzTaskManager::m_pInstance->m_CurrState = state;
    tzTaskManager::m_pInstance->m_PendingState = state;
  }
  struct Saved {
    u32 m_CurrState, m_PendingState, m_PrevState;
  };
  Saved m_Saved{};
  GameRenderTask m_Task;
};

TEST_F(GameRenderTaskTest, PausedTheBigScreenAndCrowdFreezeWhileThePresentationRuns) {
  // A playing screen and a crowd part-way into a frame: each holds its time
  // while paused and runs on in play (a step below a frame's time).
  Jumbotron& screen = Jumbotron::instance;
  CrowdManager& crowd = CrowdManager::instance;
  // The screen and crowd are single shared instances, so whole copies are kept and written back
  // once their play values are checked.
  const Jumbotron savedScreen = screen;
  const CrowdManager savedCrowd = crowd;
  screen.m_State = JState_Playing;
  screen.m_fTime = 0.0f;
  screen.m_fFramerate = 1.0f;
  crowd.m_fTime = 0.0f;
  crowd.m_fAnimScale = 0.25f;
  InState(GAMESTATE_PAUSED);
  // The presentation's save timer shows that it was updated with the frame's time.
  Presentation::Instance()->mDelayAfterGreatSave = 1.0f;
  m_Task.Run(0.25f);
  EXPECT_FLOAT_EQ(screen.m_fTime, 0.0f);
  EXPECT_FLOAT_EQ(crowd.m_fTime, 0.0f);
  // The timer starts at 1.0 and one frame of 0.25 leaves 0.75, although the game is paused.
  EXPECT_FLOAT_EQ(Presentation::Instance()->mDelayAfterGreatSave, 0.75f);
  Presentation::Instance()->mDelayAfterGreatSave = 0.0f;

  InState(GAMESTATE_MATCH_PLAY);
  // The frame draws the match from the replay manager's snapshot.
  ReplayManager::Instance()->mRender = nullptr;
  // A dying trail fades only while the trails update; the carrier's pulse
  // steps only while the indicators do.
  BlurHandler* trail = BlurManager::GetNewHandler("global/shotstreak", 0.1f, 3.2f, false);
  BlurManager::DestroyHandler(trail, 1.0f);
  // Starting from 0 and rising, one 0.25 frame in play brings the glow to 0.5.
  s_fGlowIntensityScale = 0.0f;
  s_bGlowIsRising = true;
  m_Task.Run(0.25f);
  EXPECT_FLOAT_EQ(screen.m_fTime, 0.25f);
  // Crowd time advances by frame time times animation scale: 0.25 * 0.25 = 0.0625, below one whole
  // frame.
  EXPECT_FLOAT_EQ(crowd.m_fTime, 0.25f * 0.25f);
  screen = savedScreen;
  crowd = savedCrowd;
  // The snapshot pointer was set to null before the run, so a value here was put there by the
  // task.
  EXPECT_NE(ReplayManager::Instance()->mRender, nullptr);
  EXPECT_FLOAT_EQ(trail->m_fDyingTimer, 0.75f);
  EXPECT_FLOAT_EQ(s_fGlowIntensityScale, 0.5f);

  // The trail and glow keep their values from the play frame, so unchanged numbers show that
  // neither was stepped in this state.
  InState(GAMESTATE_AUTO_REPLAY);
  m_Task.Run(0.25f);
  EXPECT_FLOAT_EQ(trail->m_fDyingTimer, 0.75f) << "no trail update in the replays";
  EXPECT_FLOAT_EQ(s_fGlowIntensityScale, 0.5f);
  // Comes after the last read of the trail, which the manager handed out.
  BlurManager::Shutdown();
  s_fGlowIntensityScale = 0.0f;
  s_bGlowIsRising = false;
}

TEST_F(GameRenderTaskTest, TheShadowColourIsReadEveryFrame) {
  InState(GAMESTATE_MATCH_PLAY);
  m_Task.Run(0.02f);
  tzVector4 colour = glConstantGet("shadow/pass0_colour");
  EXPECT_FLOAT_EQ(colour.x, 1.0f);
  EXPECT_FLOAT_EQ(colour.z, 1.0f);
  // The default alpha is 64 on a 0 to 255 scale: 64 / 255 is about 0.251.
  EXPECT_NEAR(colour.w, 0.251f, 0.0005f);
  EXPECT_TRUE(Config::Global().Exists("shadow_volumes/colour_a")) << "stored with its default";
  // Changing the stored value between two runs shows that it is read again per frame, not kept
  // from the first.
  Config::Global().Set("shadow_volumes/colour_a", 128.0f);
  m_Task.Run(0.02f);
  EXPECT_NEAR(glConstantGet("shadow/pass1_colour").w, 128.0f / 255.0f, 1e-6f);
  // Puts the default back, as the configuration is shared with other tests.
  Config::Global().Set("shadow_volumes/colour_a", 64.0f);
  EXPECT_FLOAT_EQ(glConstantGet("lighting/range").x, 2.0f);
  EXPECT_FLOAT_EQ(glConstantGet("warble/divisor").x, 32.0f);
}

TEST_F(GameRenderTaskTest, TheFrameLockResumesMatchPlayWhenItRunsOutExactly) {
  InState(GAMESTATE_PAUSED);
  // Two frames of 0.25 use up 0.5. These values are exact in binary, so the lock lands on 0
  // without rounding: the first frame leaves 0.25 and stays paused, the second resumes.
  FixedUpdateTask::mfFrameLockTime = 0.5f;
  m_Task.Run(0.25f);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mfFrameLockTime, 0.25f);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, GAMESTATE_PAUSED);
  m_Task.Run(0.25f);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mfFrameLockTime, 0.0f);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, GAMESTATE_MATCH_PLAY) << "exactly 0 resumes";
  // The resume above changed the pending state, so the pause is set again. The lock time is
  // already 0 here, and an ordinary pause must not be ended by it.
  InState(GAMESTATE_PAUSED);
  m_Task.Run(0.25f);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, GAMESTATE_PAUSED) << "no lock, no resume";
#if TZ_RELEASE
  InState(GAMESTATE_MATCH_PLAY);
  FixedUpdateTask::SetFrameLock(0.75f);
  EXPECT_FLOAT_EQ(FixedUpdateTask::mfFrameLockTime, 0.75f);
  // Setting the lock also requests the pause, without a frame being run.
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, GAMESTATE_PAUSED);
#endif
}

TEST_F(GameRenderTaskTest, WithTheWorldSwitchedOffOnlyTheShadowLightIsChosen) {
  TestWorld world;
  LightObject* light = new LightObject;
  light->m_uHashID = 1;
  light->m_uEmitFlags = LF_SHADOW;
  world.m_lightMap.Add(1, light);
  WorldManager::s_World = &world;
  InState(GAMESTATE_MATCH_PLAY);
  // With drawing off, the shadow light is still picked from the world's map, but the presentation
  // timer stays at 1.0. Switching it on again lets the next frame take it to 0.75.
  g_bRenderWorld = false;
  Presentation::Instance()->mDelayAfterGreatSave = 1.0f;
  m_Task.Run(0.25f);
  EXPECT_EQ(world.m_pShadowLight, light);
  EXPECT_FLOAT_EQ(Presentation::Instance()->mDelayAfterGreatSave, 1.0f);
  g_bRenderWorld = true;
  m_Task.Run(0.25f);
  EXPECT_FLOAT_EQ(Presentation::Instance()->mDelayAfterGreatSave, 0.75f);
  Presentation::Instance()->mDelayAfterGreatSave = 0.0f;
  EXPECT_NE(world.m_pSTSIntensity, nullptr) << "the world was drawn";
}

}  // namespace
