// The replay manager: the recording of each fixed step, the event bits, and
// the choice, load, blend and draw of each frame's snapshot.
#include "global/src/render/replaymanager.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/replay/replay.h"
#include "engine/lunabox/src/pad/padmonkey.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/followcamera.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"

namespace {

#if TZ_RELEASE
constexpr const char* kViewingSwitch = "debug_replay_in_release";
// Expands to an expression that does nothing, so the calls below still compile as statements with
// their semicolons.
#define MD_REPLAY_PROFILE_START(name) ((void)0)
#define MD_REPLAY_PROFILE_STOP() ((void)0)
#else
constexpr const char* kViewingSwitch = "no_debug_replay";
#define MD_REPLAY_PROFILE_START(name) CProfileManager::Start_Profile(name)
#define MD_REPLAY_PROFILE_STOP() CProfileManager::Stop_Profile()
#endif

// Reads as 0 while there is no task manager, so callers need no null test of their own.
u32 ManagerCurrentState() { return tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_CurrState : 0; }
u32 ManagerPreviousState() { return tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_PrevState : 0; }

}  // namespace

ReplayManager* ReplayManager::Instance() {
  static ReplayManager s_Instance;
  return &s_Instance;
}

void ReplayManager::EventHandler(Event* event, void* param) {
  if (event == nullptr) return;
  // The handler's parameter names the manager to use; null falls back to the single instance.
  ReplayManager* manager = param != nullptr ? static_cast<ReplayManager*>(param) : Instance();
  manager->HandleEvent(event->m_uEventID);
}

ReplayManager::ReplayManager()
    : mCurrent(&mSnapshots[0]), mPrevious(&mSnapshots[1]),
      mDebugCamera(new cFollowCamera(cFollowCamera::FOLLOW_SELECTABLE)) {}

ReplayManager::~ReplayManager() { delete mDebugCamera; }

void ReplayManager::InvalidateAll() {
  for (RenderSnapshot& s : mSnapshots) s.mValid = false;
}

// ---- the match's life ----------------------------------------------------------------

void ReplayManager::Initialize() {
  mMemory = static_cast<char*>(TZ_VIRTUAL_ALLOC(REPLAY_MANAGER_MEMORY_SIZE, "Replay"));
  mReplay = new Replay(mMemory, REPLAY_MANAGER_MEMORY_SIZE, REPLAY_MANAGER_MAX_FRAME_SIZE);
  mTime = 0.0f;
}

void ReplayManager::InitializeSnapshots() {
  // Each match takes its own stadium's count: a later stadium may have more
  // side-line objects than the first.
  RenderSnapshot::sNumExplodableVisibilityRecords = SidelineExplodableManager::GetNumExplodables();
  for (RenderSnapshot& s : mSnapshots) {
    // Nets are made only where missing, so a repeated call keeps those it has. The visibility
    // array is remade each time because its length follows the stadium's count.
    if (s.mpNetMeshPositiveX == nullptr) s.mpNetMeshPositiveX = new DrawableNetMesh(0);
    if (s.mpNetMeshNegativeX == nullptr) s.mpNetMeshNegativeX = new DrawableNetMesh(1);
    for (int j = 0; j < RENDER_SNAPSHOT_NUM_FRAGMENTS; ++j) s.mExplosionFragments[j].mID = static_cast<u16>(j);
    delete[] s.mpExplodableVisibilityRecords;
    s.mpExplodableVisibilityRecords = nullptr;
    // The trailing parentheses start every flag as false. With a count of zero the pointer stays
    // null.
    if (RenderSnapshot::sNumExplodableVisibilityRecords > 0)
      s.mpExplodableVisibilityRecords = new bool[RenderSnapshot::sNumExplodableVisibilityRecords]();
    s.mValid = false;
  }
}

void ReplayManager::Uninitialize() {
  if (mMemory != nullptr) tzVirtualFree(mMemory);
  mMemory = nullptr;
  for (RenderSnapshot& s : mSnapshots) s.Free();
  delete mReplay;
  mReplay = nullptr;
  mRender = nullptr;
}

// ---- each step -------------------------------------------------------------------------

void ReplayManager::GrabSnapshot() {
  // Only the pointers swap: the last grab becomes the previous snapshot and the older one is
  // overwritten. The third slot never enters this exchange.
  RenderSnapshot* swap = mCurrent;
  mCurrent = mPrevious;
  mPrevious = swap;
  mCurrent->Grab();
  if (ManagerCurrentState() == GAMESTATE_MATCH_PLAY && mReplay != nullptr) {
    // Each frame is stamped one tick after the recording's end, not with a game clock, so time
    // spent outside match play leaves no gap in the recording.
    mReplay->Record(mReplay->EndTime() + g_fSimulationTick, *mCurrent, mEvents);
    // Cleared only once stored: bits gathered while nothing is recorded wait for the next recorded
    // frame.
    mEvents = 0;
  }
}

void ReplayManager::ResetSnapshots() {
  // Invalidating first leaves the previous snapshot invalid after the grab's swap, so the next
  // live frame is not blended with a picture from before the reset.
  InvalidateAll();
  GrabSnapshot();
}

void ReplayManager::Flush() {
  if (mMemory != nullptr) {
    // The new recording reuses the same block, so the old one must be gone before it is built.
    // Without a block only the snapshots are reset.
    delete mReplay;
    mReplay = new Replay(mMemory, REPLAY_MANAGER_MEMORY_SIZE, REPLAY_MANAGER_MAX_FRAME_SIZE);
  }
  InvalidateAll();
  GrabSnapshot();
}

void ReplayManager::PrepareForRecording() {
  if (mDebugCamera != nullptr) cCameraManager::Remove(*mDebugCamera);
  mTime = mReplay != nullptr ? mReplay->EndTime() : 0.0f;
  // Both flags are cleared because the next grab swaps the two: live blending resumes after the
  // second grab, when both sides are new.
  mPrevious->mValid = false;
  mCurrent->mValid = false;
  mRender = nullptr;
}

// Bits are merged, so several events between two recorded frames share one frame and a repeated
// event leaves no count.
void ReplayManager::HandleEvent(u32 eventId) {
  switch (eventId) {
    case GE_GOAL_SCORED: mEvents |= REPLAY_EVENT_BALL_IN_NET; break;
    case GE_BALL_RECEIVED: mEvents |= REPLAY_EVENT_RECEIVE_BALL; break;
    case GE_PASS: mEvents |= REPLAY_EVENT_PASS_BALL; break;
    case GE_GOALIE_SAVE: mEvents |= REPLAY_EVENT_GOALIE_SAVE | REPLAY_EVENT_BALL_IN_NET; break;
    case GE_SHOT: mEvents |= REPLAY_EVENT_SHOT_AT_GOAL; break;
    default: break;
  }
}

// ---- each frame ------------------------------------------------------------------------

bool ReplayManager::ViewingAllowed() {
  static bool s_Read = false;
  static bool s_Allowed = false;
  if (!s_Read) {
    // With the switch absent, viewing is off in release and on otherwise, since the two builds
    // read it in opposite senses.
    const bool value = Config::Global().Get<bool>(kViewingSwitch, false);
#if TZ_RELEASE
    s_Allowed = value;
#else
    s_Allowed = !value;
#endif
    s_Read = true;
  }
  return s_Allowed;
}

void ReplayManager::RenderSnapshotAt(float dt) {
  const f32 accumulated = FixedUpdateClock::mAccumulatedDeltaT;
  // In live play the blend is the share of a fixed step already accumulated: a quarter of a tick
  // gives 0.25 for every interval.
  for (f32& b : mBlend) b = accumulated / g_fFixedUpdateTick;
  mDeltaTime = accumulated;
  MD_REPLAY_PROFILE_START("Load Replay Snapshot");

  // Read once, so a state change requested below does not alter which branches this frame takes.
  const u32 state = ManagerCurrentState();
  if (!g_bEnableLunaboxPadMonkey) {
    cGlobalPad* pad = cPadManager::GetPad(0);
    if (ViewingAllowed() && !g_bTweaking && !g_bProfiling && pad != nullptr && pad->JustPressed(PAD_ENTER_REPLAY, true)) {
      if (state == GAMESTATE_USER_REPLAY) {
        tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
      } else if (state == GAMESTATE_MATCH_PLAY) {
        // Viewing starts at the newest recorded moment, from where the user scrubs back.
        if (mReplay != nullptr) mTime = mReplay->EndTime();
        tzTaskManager::SetNextState(GAMESTATE_USER_REPLAY);
      }
    }
    if (state == GAMESTATE_USER_REPLAY && mReplay != nullptr) {
      if (mDebugCamera != nullptr && !cCameraManager::HasCamera(mDebugCamera)) cCameraManager::PushCamera(mDebugCamera);
      const f32 forward = pad != nullptr ? pad->GetPressure(PAD_REPLAY_FORWARD, true) : 0.0f;
      const f32 reverse = pad != nullptr ? pad->GetPressure(PAD_REPLAY_REVERSE, true) : 0.0f;
      // The triggers oppose each other: forward 1.0 with reverse 0.5 moves 0.01 seconds, and equal
      // pressures hold the picture still.
      mDeltaTime = REPLAY_MANAGER_SCRUB_STEP * (forward - reverse);
      f32 t = mTime + mDeltaTime;
      const f32 begin = mReplay->BeginTime();
      const f32 end = mReplay->EndTime();
      if (t < begin) t = begin;
      if (t > end) t = end;
      // Taken again after clamping, so it holds the time really moved: pushing forward at the
      // recording's end gives 0, not 0.02.
      mDeltaTime = t - mTime;
      mTime = t;
      mReplay->Play(mTime, *mPrevious, *mCurrent, mBlend);
    }
  }

  if (state == GAMESTATE_AUTO_REPLAY) {
    // The speed changes before it is used. From speed 1.0 with a change of -0.5, a frame of 0.02
    // seconds plays at 0.99 and advances 0.0198. The floor keeps a slowing replay from running
    // backwards.
    mSpeed += mSpeedUp * dt;
    if (mSpeed < REPLAY_MANAGER_MIN_SPEED) mSpeed = REPLAY_MANAGER_MIN_SPEED;
    mDeltaTime = mSpeed * dt;
    mTime += mDeltaTime;
    if (mReplay != nullptr) mReplay->Play(mTime, *mPrevious, *mCurrent, mBlend);
  }

  MD_REPLAY_PROFILE_STOP();
  // The current snapshot is drawn as it stands whenever the blend below is skipped.
  mRender = mCurrent;

  // Cut-scenes are drawn unblended. A pause entered from one counts as the same case, so the
  // picture does not switch to a blend when the game is paused.
  const bool cutScene =
      state == GAMESTATE_CUTSCENE || (state == GAMESTATE_PAUSED && ManagerPreviousState() == GAMESTATE_CUTSCENE);
  if (!cutScene && mPrevious->mValid) {
    MD_REPLAY_PROFILE_START("Blend Replay Snapshot");
    // The result goes to the third slot, leaving both sources intact for another frame to blend
    // them again at a different fraction.
    mSnapshots[REPLAY_MANAGER_BLEND_SNAPSHOT].Blend(mBlend, *mPrevious, *mCurrent);
    mRender = &mSnapshots[REPLAY_MANAGER_BLEND_SNAPSHOT];
    MD_REPLAY_PROFILE_STOP();
  }

  MD_REPLAY_PROFILE_START("Render Replay Snapshot");
  mRender->Render(dt);
  MD_REPLAY_PROFILE_STOP();

#if !TZ_RELEASE
  RenderSnapshot& blended = mSnapshots[REPLAY_MANAGER_BLEND_SNAPSHOT];
  if (state == GAMESTATE_USER_REPLAY && blended.mValid && mPrevious->mValid)
    blended.mBall.RenderDebugInfo(mPrevious->mBall, mCurrent->mBall, mBlend[0]);
#endif
}
