// A goal's automatic replay in the program itself, started in this process as
// it starts itself (headless, fixed-frame time, the built disc, straight into
// match play with "skipfe", the sound mixed into a scratch WAV, and
// "no_presentation", so that the goal goes straight to the kick-off).  Some
// seconds into play the ball is put into the away net; a little after the
// goal the test does what the presentation's script does: the automatic-replay
// state, StartAutoReplay for the goal, and the choreography's update every
// frame.  The replay camera is then on top of the camera stack, the playback
// starts at most 5 s (release: 9 s) before the end of the recording and runs
// past the goal (the goal 4 s before the end, so that the development
// program's bound takes over), the choreography is done within its script's length and
// nothing of the match or the camera is other than finite.  The release
// program's wipes then play the swipe sound over the match's sounds, but
// not for the quiet five names, in any case.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/replay/replay.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/replaycamera.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/render/presentation.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/wiper.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

// Frames of match play before the ball is put in the net, and after the
// goal before the replay (the recording runs on meanwhile).
constexpr int kPlayFrames = 360;
constexpr int kAfterGoalFrames = 240;
// Frames the program may take to reach match play, and to score.
constexpr int kMaxFrames = 3000;
// A frame of the fixed-frame clock.
constexpr f32 kFrame = 1.0f / 60.0f;
// The longest function of the disc's script runs about 8 s of frames.
constexpr int kMaxReplayFrames = 15 * 60;

#if TZ_RELEASE
// The swipe sounds the world set keeps track of.
int TrackedSwipes() {
  int n = 0;
  for (auto it = Audio::gWorldSFX.GetTracked().GetIterator(); !it.Done(); it.Next())
    n += it.Value()->type == Audio::WORLDSFX_HUD_REPLAY_SWIPE ? 1 : 0;
  return n;
}
#endif

bool Finite(const tzVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(AutoReplay, AGoalsReplayRunsItsScriptOverTheRecordingWithTheReplayCameraOnTop) {
  ScratchFolder* host = ScratchFolder::UntilExit();
  CopyHostFolder(MD_HOST_DIR, host->Path());
  const std::string wav = (std::filesystem::path(host->Path()) / "match.wav").string();
  int exitCode = 0;
  ASSERT_TRUE(headlessmatch::Start({"test_autoreplay", "--disc", MD_DISC_DIR, "--host", host->Path().string(),
                                    "--headless", "--fixed-frame", "--audio-out", wav, "skipfe=true",
                                    "no_presentation=true"},
                                   0x5EED0029u, exitCode))
      << "the program stopped with " << exitCode;
  headlessmatch::EventLog log;
  log.Attach();

  // Into play, then the ball into the away net (side 0 scores).
  int frame = 0;
  int inPlay = 0;
  for (; frame < kMaxFrames && log.m_Goals == 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    if (g_pGame == nullptr || g_pBall == nullptr || g_pGame->m_eGameState != GS_GAMEPLAY) continue;
    if (++inPlay < kPlayFrames) continue;
    if (cPlayer* owner = g_pBall->GetOwner()) owner->ReleaseBall();
    PhysicsAIBall* body = g_pBall->m_pPhysicsBall;
    ASSERT_NE(body, nullptr);
    body->SetPosition(tzVector3{{{cField::mv3FieldPosition.x + 0.8f, 0.0f, 0.5f}}}, WORLD_COORDINATES);
    body->SetLinearVelocity(tzVector3{{{1.0f, 0.0f, 0.0f}}});
    g_pBall->m_v3Position = tzVector3{{{cField::mv3FieldPosition.x + 0.8f, 0.0f, 0.5f}}};
    body->mbIsInsideNet = true;
  }
  ASSERT_EQ(log.m_Goals, 1u) << "no goal in " << frame << " frames";
  // ("no_presentation": the goal goes straight to the kick-off; the test plays the replay.)
  for (int i = 0; i < kAfterGoalFrames; ++i, ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
  }

  ReplayManager* manager = ReplayManager::Instance();
  ASSERT_NE(manager->mReplay, nullptr);
  const f32 end = manager->mReplay->EndTime();
  const f32 goal = manager->mReplay->TimeOfLastOccurence(REPLAY_EVENT_BALL_IN_NET);
  EXPECT_LT(goal, end) << "the goal is recorded";
  EXPECT_NEAR(end - goal, kAfterGoalFrames * kFrame, 0.1f);

  tzTaskManager::SetNextState(GAMESTATE_AUTO_REPLAY);
  RunOneFrame();
  ++frame;
  ASSERT_EQ(tzTaskManager::m_pInstance->m_CurrState, GAMESTATE_AUTO_REPLAY);
  ReplayChoreo* choreo = ReplayChoreo::Instance();
  choreo->StartAutoReplay(REPLAY_TYPE_GOAL);
  ASSERT_STRNE(scriptName, "") << "a function of the disc's script";
  EXPECT_EQ(tzDLRingGetStart(cCameraManager::m_cameraStack), choreo->mCamera) << "the replay camera on top";
  EXPECT_LE(end - manager->mTime, REPLAY_CHOREO_MAX_SEEK_BEFORE_END + 1e-3f) << scriptName;
  // Every function seeks 2.5 s to 4 s before the goal, 4 s before the end:
  // the development program's bound takes over, the release one's does not.
#if TZ_RELEASE
  EXPECT_GT(end - manager->mTime, 6.0f) << scriptName;
#else
  EXPECT_NEAR(end - manager->mTime, 5.0f, 1e-3f) << scriptName;
#endif
  EXPECT_GE(manager->mTime, manager->mReplay->BeginTime());
  EXPECT_LT(manager->mTime, goal) << "the replay starts before the goal";

  const f32 start = manager->mTime;
  f32 latest = start;
  int replayFrames = 0;
  const char* nonFinite = nullptr;
  bool cameraFinite = true;
  for (; replayFrames < kMaxReplayFrames && !choreo->Done(); ++replayFrames, ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    choreo->Update(kFrame);
    if (manager->mTime > latest) latest = manager->mTime;
    if (nonFinite == nullptr) nonFinite = headlessmatch::FirstNonFinite();
    cameraFinite = cameraFinite && Finite(choreo->mCamera->mPosition) && Finite(choreo->mCamera->mLookAt) &&
                   std::isfinite(choreo->mCamera->mFov) && std::isfinite(manager->mTime);
  }
  std::printf("replay %s: from %.2f s before the end, the goal %.2f s before it, %d frames\n", scriptName,
              static_cast<double>(end - start), static_cast<double>(end - goal), replayFrames);
  EXPECT_TRUE(choreo->Done()) << scriptName << " still running after " << replayFrames << " frames";
  EXPECT_FALSE(choreo->HasFailed());
  EXPECT_GT(latest, goal) << "the playback passed the goal";
  EXPECT_GT(replayFrames, 60) << "the script slows into the goal";
  EXPECT_EQ(nonFinite, nullptr) << nonFinite;
  EXPECT_TRUE(cameraFinite);
  EXPECT_TRUE(cCameraManager::HasCamera(choreo->mCamera));
  choreo->Reset();
  EXPECT_FALSE(cCameraManager::HasCamera(choreo->mCamera));

#if TZ_RELEASE
  // The release wipes over the match's sounds and the disc's transitions: the
  // swipe plays unless the name is one of the quiet five, whatever its case.
  Wiper* wiper = Wiper::Instance();
  struct Case {
    const char* name;
    bool swipe;
    bool wipe;
  };
  const Case cases[] = {{"fade", true, true},   {"break_glass", false, true}, {"crossfade", false, true},
                        {"cut", false, false},  {"CUT", false, false},        {"Break_Glass", false, false},
                        {"white", true, true}};
  for (const Case& c : cases) {
    wiper->Reset();
    ScreenTransitionManager::s_pInstance->CancelAllTransitions();
    const int before = TrackedSwipes();
    wiper->DoWipe(c.name);
    EXPECT_EQ(TrackedSwipes() - before, c.swipe ? 1 : 0) << c.name;
    EXPECT_EQ(wiper->WipeInProgress(), c.wipe) << c.name;
  }
  wiper->Reset();
  ScreenTransitionManager::s_pInstance->CancelAllTransitions();
#endif
}

}  // namespace
