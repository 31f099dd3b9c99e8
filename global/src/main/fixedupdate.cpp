// The fixed update: 50 Hz sub-steps of the match from an accumulator of
// frame time.
#include "global/src/main/fixedupdate.h"

#include <cmath>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/ai/game.h"
#include "global/src/main/frametasks.h"
#include "global/src/pad/flicks.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsball.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/presentation.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/stadium.h"

namespace {

// The sample of the frame and the flicks it feeds.
void SampleAndDetectFlicks(float dt) {
  // The sample comes first, so flick detection works on this frame's stick and button values and
  // not on the last ones.
  UpdatePlatPad(dt);
  FlickDetection::Update();
}

#if TZ_RELEASE
// One copy of the pads refreshed, then the pad manager and the flicks.
void RefreshPads(float dt, ePadCopy copy) {
  UpdatePlatPadCopy(dt, copy);
  cPadManager::Update(dt);
  FlickDetection::Update();
}
#endif

// True when a goalkeeper stands beyond the goal line (the nets let him through).
bool GoalieBeyondGoalLine() {
  // The absolute value folds both ends of the pitch onto the positive goal line: with the line at
  // 50, a goalkeeper at x = -51 counts as beyond it.
  const float goalLine = cField::GetGoalLineX(1u);
  for (int side = 0; side < 2; ++side) {
    cCharacter* goalie = g_pGame->GetGoalie(side);
    if (goalie != nullptr && std::fabs(goalie->m_v3Position.x) > goalLine) return true;
  }
  return false;
}

}  // namespace

void FixedUpdateTask::ReadConfig() {
  s_RunSimAndRenderInLockStep = Config::Global().Get<bool>("lockstep", false);
}

#if TZ_RELEASE
void FixedUpdateTask::SetFrameLock(float seconds) {
  // While this time is above zero BeginFrameTask leaves the cameras alone, and the paused state
  // keeps Run from accumulating time.
  mfFrameLockTime = seconds;
  tzTaskManager::SetNextState(GAMESTATE_PAUSED);
}
#endif

void FixedUpdateTask::SamplePads() { SampleAndDetectFlicks(g_fFixedUpdateTick); }

void FixedUpdateTask::SimulateSubStep(float tick) {
  if (g_pGame != nullptr) {
    CProfileManager::Start_Profile("AI Update");
    g_pGame->PreUpdate(tick);
    g_pGame->Update(tick);
    CProfileManager::Stop_Profile();
  }
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  if (stadium != nullptr && stadium->mpNPCManager != nullptr) stadium->mpNPCManager->UpdateAINPCs(tick);

  CProfileManager::Start_Profile("Pre Physics Update");
  // The characters act before the physics step and read its results after it, so the three passes
  // must stay in this order. Empty slots in g_pCharacters are skipped.
  for (cCharacter* character : g_pCharacters) {
    if (character != nullptr) character->PrePhysicsUpdate(tick);
  }
  CProfileManager::Stop_Profile();

  CProfileManager::Start_Profile("Physics Update");
  PhysicsUpdate(g_PhysicsWorld, tick);
  CProfileManager::Stop_Profile();

  CProfileManager::Start_Profile("Post Physics Update");
  for (cCharacter* character : g_pCharacters) {
    if (character != nullptr) character->PostPhysicsUpdate();
  }
  if (g_pBall != nullptr) g_pBall->PostPhysicsUpdate(tick);
  CProfileManager::Stop_Profile();

  if (NetMesh::s_bAnimatedNetMeshEnabled && g_pGame != nullptr) {
    CProfileManager::Start_Profile("Net Mesh Update");
    // Worked out once per sub-step, since both nets take the same answer.
    const bool beyond = GoalieBeyondGoalLine();
    // Without a ball the nets only settle.
    const tzVector3 none = {};
    const tzVector3& position = g_pBall != nullptr ? g_pBall->m_v3Position : none;
    const tzVector3& previous = g_pBall != nullptr ? g_pBall->m_v3PrevPosition : none;
    PhysicsBall* body = g_pBall != nullptr ? g_pBall->m_pPhysicsBall : nullptr;
    for (NetMesh* net : {NetMesh::spPositiveXNetMesh, NetMesh::spNegativeXNetMesh})
      if (net != nullptr) net->Update(tick, position, previous, beyond, body);
    CProfileManager::Stop_Profile();
  }

  SidelineExplodableManager::Update(tick);

  CProfileManager::Start_Profile("Saving Replay Snapshot");
  // Taken last, so the snapshot holds the state after everything above has moved.
  ReplayManager::Instance()->GrabSnapshot();
  CProfileManager::Stop_Profile();
}

void FixedUpdateTask::ConsumeTick() {
  // Outside lock-step the remainder carries over: 0.05 s with a tick of 0.02 s gives two sub-steps
  // and leaves 0.01 s for the next frame. Under lock-step nothing is carried.
  if (s_RunSimAndRenderInLockStep)
    mAccumulatedDeltaT = 0.0f;
  else
    mAccumulatedDeltaT -= g_fFixedUpdateTick;
  // The accumulator pays with g_fFixedUpdateTick while the match advances by g_fSimulationTick.
  // Ticks of 0.02 and 0.01 would therefore play the match at half speed.
  mSimulationTime += g_fSimulationTick;
  SimulateSubStep(g_fSimulationTick);
}

#if TZ_RELEASE

void FixedUpdateTask::Run(float dt) {
  if (CurrentGameState() != GAMESTATE_MATCH_PLAY) {
    RefreshPads(dt, PADCOPY_DEFAULT);
    return;
  }
  // The scale slows or speeds the match through the number of sub-steps, not their length: at 0.5,
  // frames of 0.02 s give one sub-step every second frame.
  mAccumulatedDeltaT += dt * mTimeScale;
  if (s_RunSimAndRenderInLockStep || mAccumulatedDeltaT >= g_fFixedUpdateTick) {
    do {
      // Each sub-step refreshes the fixed-update copy with the fixed tick; the default copy is
      // refreshed once, after the loop, with the frame's own time.
      RefreshPads(g_fFixedUpdateTick, PADCOPY_FIXED_UPDATE);
      ConsumeTick();
    } while (!s_RunSimAndRenderInLockStep && mAccumulatedDeltaT >= g_fFixedUpdateTick);
  }
  RefreshPads(dt, PADCOPY_DEFAULT);
  if (g_pGame != nullptr) g_pGame->DrawDebugStuff();
}

#else

void FixedUpdateTask::Run(float dt) {
  // The pads are still sampled while the match stands still, and no time is accumulated, so play
  // does not jump ahead when it resumes.
  if (g_bTweaking && !g_bRunGameWhileTweaking) {
    SamplePads();
    return;
  }
  if (CurrentGameState() != GAMESTATE_MATCH_PLAY) {
    cPadManager::m_Transitions = true;
    SamplePads();
    return;
  }
  mAccumulatedDeltaT += dt * mTimeScale;
  if (!s_RunSimAndRenderInLockStep && mAccumulatedDeltaT < g_fFixedUpdateTick) {
    // No new sample this frame, so no just-pressed edge may be seen again.
    cPadManager::m_Transitions = false;
    if (g_pGame != nullptr) g_pGame->DrawDebugStuff();
    return;
  }
  bool first = true;
  do {
    // Only the first sub-step samples. When a slow frame needs three, the second and third run
    // with m_Transitions false, so one press is not acted on three times.
    if (first) {
      cPadManager::m_Transitions = true;
      SamplePads();
      first = false;
    }
    ConsumeTick();
    cPadManager::m_Transitions = false;
  } while (!s_RunSimAndRenderInLockStep && mAccumulatedDeltaT >= g_fFixedUpdateTick);
  // The tasks after this one see the edges of this frame's sample.
  cPadManager::m_Transitions = true;
  if (g_pGame != nullptr) g_pGame->DrawDebugStuff();
}

#endif
