// A goal's cut-scene in the program itself, started in this process as it
// starts itself (headless, fixed-frame time, the built disc, straight into
// match play with "skipfe", the sound mixed into a scratch WAV, and
// "no_presentation", so that the goal goes straight to the kick-off).  Some
// seconds into play the ball is put into the away net; the test then does
// what the presentation's script does: it loads the winner captain's
// "_goal_" scene, plays it once the read is done, asks for the cut-scene
// state and draws the player every frame.  The scorer's captain is drawn at
// its animation's root (mirrored into the half the goal was scored in), the
// scene's trigger events are raised, and the time left runs down to 0.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/presentation.h"
#include "global/src/render/replaymanager.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr int kPlayFrames = 240;
constexpr int kAfterGoalFrames = 30;
constexpr int kMaxFrames = 3000;
// The longest goal scene lasts about 2 s.
constexpr int kMaxSceneFrames = 6 * 60;

struct NisEvents {
  static void Hear(Event* event, void* param) {
    if (event->m_uEventID == GE_NIS) ++static_cast<NisEvents*>(param)->count;
  }
  int count = 0;
};

TEST(NisMatch, TheFirstGoalsSceneDrawsTheScorersCaptainFiresItsTriggersAndRunsOut) {
  ScratchFolder* host = ScratchFolder::UntilExit();
  CopyHostFolder(MD_HOST_DIR, host->Path());
  const std::string wav = (std::filesystem::path(host->Path()) / "match.wav").string();
  int exitCode = 0;
  ASSERT_TRUE(headlessmatch::Start({"test_nismatch", "--disc", MD_DISC_DIR, "--host", host->Path().string(),
                                    "--headless", "--fixed-frame", "--audio-out", wav, "skipfe=true",
                                    "no_presentation=true"},
                                   0x5EED0028u, exitCode))
      << "the program stopped with " << exitCode;
  headlessmatch::EventLog log;
  log.Attach();
  NisEvents nisEvents;
  g_pEventManager->AddEventHandler(&NisEvents::Hear, &nisEvents, EVENT_ALL_GROUPS);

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
  for (int i = 0; i < kAfterGoalFrames; ++i, ++frame) {
    RunOneFrame();
  }

  // The presentation's part: the scene of the side that scored (home).
  NisPlayer* player = NisPlayer::Instance();
#if TZ_RELEASE
  player->mWinnerSide[NIS_GOAL_WINNER] = 0;
  player->Load("_goal_", NIS_TARGET_WINNER_CAPTAIN, NIS_NO_STADIUM_OFFSET, NIS_FILTER, NIS_GOAL_WINNER);
#else
  EXPECT_EQ(player->mWinnerSide, 0) << "the goal event names the scoring side";
  player->Load("_goal_", NIS_TARGET_WINNER_CAPTAIN, NIS_NO_STADIUM_OFFSET);
#endif
  ASSERT_NE(player->mLoadQueue[0], nullptr) << "the disc has the home team's goal scenes";
  const std::string name = player->mLoadQueue[0]->name;
  EXPECT_EQ(name.rfind("vantor_", 0), 0u) << name;
  bool played = false;
  for (int i = 0; i < 120 && !played; ++i, ++frame) {
    RunOneFrame();
    played = player->Play();
  }
  ASSERT_TRUE(played) << "the read of " << name << " ended";
  Nis* nis = player->mPlaying[0];
  ASSERT_NE(nis, nullptr);
  ASSERT_NE(nis->mCharacterControllers[0], nullptr) << "the home captain plays animation 0";
  EXPECT_TRUE(nis->mMirrored);
  tzTaskManager::SetNextState(GAMESTATE_CUTSCENE);

  int sceneFrames = 0;
  bool drawnAtRoot = true;
  bool anyDrawn = false;
  float left = player->TimeLeft();
  EXPECT_GT(left, 1.0f);
  for (; sceneFrames < kMaxSceneFrames && player->TimeLeft() > 0.0f; ++sceneFrames, ++frame) {
    RunOneFrame();
    ASSERT_EQ(tzTaskManager::m_pInstance->m_CurrState, GAMESTATE_CUTSCENE);
    player->Render();
    const RenderSnapshot* s = ReplayManager::Instance()->mRender;
    ASSERT_NE(s, nullptr);
    const cPN_SAnimController* c = nis->mCharacterControllers[0];
    tzVector3 root;
    c->m_pSAnim->GetRootTrans(c->m_fTime, root);
    const DrawableCharacter& d = s->mCharacters[0];
    anyDrawn = anyDrawn || d.mVisible;
    drawnAtRoot = drawnAtRoot && d.mVisible && std::fabs(d.mPosition.x + root.x) < 1e-4f &&
                  std::fabs(d.mPosition.y - root.y) < 1e-4f;
    for (int i = 1; i < RENDER_SNAPSHOT_NUM_CHARACTERS; ++i) {
      if (nis->mCharacterControllers[i] == nullptr) {
        EXPECT_FALSE(s->mCharacters[i].mVisible) << i;
      }
    }
    EXPECT_LE(player->TimeLeft(), left + 1e-5f);
    left = player->TimeLeft();
    EXPECT_TRUE(headlessmatch::Finite(d.mBip01Position));
  }
  EXPECT_TRUE(anyDrawn);
  EXPECT_TRUE(drawnAtRoot) << "the captain at its animation's root, x negated";
  EXPECT_FLOAT_EQ(player->TimeLeft(), 0.0f) << name << " after " << sceneFrames << " frames";
  EXPECT_GE(nisEvents.count, 1) << name << "'s raise-event triggers";
  // The presentation's reset, and the match again.
  player->Reset();
  EXPECT_EQ(player->mPlaying[0], nullptr);
  tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
  RunOneFrame();
  EXPECT_EQ(tzTaskManager::m_pInstance->m_CurrState, GAMESTATE_MATCH_PLAY);
}

}  // namespace
