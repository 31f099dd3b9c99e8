// The replay choreography: the script, the choice of its function, the
// running replay, the goal and save events and the kept highlights.  The
// host functions are in lunabox/artbuild/source/replaychoreofunctions.cpp.
#include "global/src/render/replaychoreo.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/replay/replay.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/replaycamera.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/replaymanager.h"
#include "sdk/os/os.h"
#if TZ_RELEASE
#include "global/src/physics/netmesh.h"
#endif

const char* const zoneDepthNames[REPLAY_CHOREO_NUM_DEPTHS] = {"MID", "CLOSE", "DEEP"};
const char* const zoneInWidthNames[REPLAY_CHOREO_NUM_WIDTHS] = {"CENTER", "FRONT", "BACK"};
const char* const replayTypeNames[REPLAY_CHOREO_NUM_GOAL_TYPES] = {
    "NORMAL_SHOT", "ONE_TIMER", "SHOOT_TO_SCORE", "DEFLECTION", "LOOSE_BALL", "OWN_GOAL", "CAPTAIN_SHOOT_TO_SCORE",
    "HIGHLIGHT"};
char scriptName[REPLAY_CHOREO_SCRIPT_NAME_SIZE] = {};

#if !TZ_RELEASE
s32 cameraPick = -1;
bool displayAutoReplayInfo = true;
#endif

namespace {

// The zones' indices (zoneDepthNames, zoneInWidthNames).
constexpr int kDepthMid = 0;
constexpr int kDepthClose = 1;
constexpr int kDepthDeep = 2;
constexpr int kWidthCenter = 0;
constexpr int kWidthFront = 1;
constexpr int kWidthBack = 2;
// The goal type every family falls back to.
constexpr int kNormalShot = 0;

// "{depth}_{width}_{type}_{n}".
constexpr const char* kScriptNamePattern = "{0}_{1}_{2}_{3}";

u32 CurrentState() { return tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_CurrState : 0; }

BasicString<char> ScriptName(int depth, int width, int type, int number) {
  return Format(kScriptNamePattern, zoneDepthNames[depth], zoneInWidthNames[width], replayTypeNames[type], number);
}

// The fields of a goal that a highlight or a save carries over.
void CopyGoal(GoalScoredData& to, const GoalScoredData& from) {
  to.uTeamIndex = from.uTeamIndex;
  to.uNumGoalsScored = from.uNumGoalsScored;
  to.uGoalType = from.uGoalType;
  to.v3ShotPosition = from.v3ShotPosition;
  to.pScorer = from.pScorer;
  to.pAssister = from.pAssister;
  to.pLastTouch[0] = from.pLastTouch[0];
  to.pLastTouch[1] = from.pLastTouch[1];
}

}  // namespace

// ---- life -------------------------------------------------------------------------------

ReplayChoreo::ReplayChoreo()
    : InterpreterCore(REPLAY_CHOREO_STACK_WORDS), mNumScripts{}, mCamera(new ReplayCamera()), mScriptNumbers{} {
  LoadScript();
}

ReplayChoreo::~ReplayChoreo() {
  delete mCamera;
  if (mByteCode != nullptr) tzFree(mByteCode);
}

ReplayChoreo* ReplayChoreo::Instance() {
  static ReplayChoreo* s_pInstance = new ReplayChoreo();
  return s_pInstance;
}

#if !TZ_RELEASE
void ReplayChoreo::ReloadScript() { Instance()->LoadScript(); }
#endif

// ---- the script -------------------------------------------------------------------------

void ReplayChoreo::LoadScript() {
  for (auto& depth : mNumScripts)
    for (auto& width : depth)
      for (int& count : width) count = 0;

  // The interpreter keeps a pointer to its image: the old one goes only once
  // the new one has replaced it (or nothing can).
  void* old = mByteCode;
  unsigned long size = 0;
  mByteCode = tzLoadEntireFile(REPLAY_CHOREO_SCRIPT_FILE, &size, REPLAY_CHOREO_IMAGE_ALIGNMENT, AllocateStart);
  if (mByteCode == nullptr) {
    OSReport("ReplayChoreo: \"%s\" could not be read: no automatic replay script runs\n", REPLAY_CHOREO_SCRIPT_FILE);
    if (HasByteCode()) LoadByteCode(nullptr, 0, REPLAY_CHOREO_SCRIPT_NAME);
    if (old != nullptr) tzFree(old);
    return;
  }
  const bool loaded = LoadByteCode(mByteCode, static_cast<u32>(size), REPLAY_CHOREO_SCRIPT_NAME);
  if (old != nullptr) tzFree(old);
  if (!loaded) {
    OSReport("ReplayChoreo: \"%s\" refused: no automatic replay script runs\n", REPLAY_CHOREO_SCRIPT_FILE);
    tzFree(mByteCode);
    mByteCode = nullptr;
    return;
  }
  for (int d = 0; d < REPLAY_CHOREO_NUM_DEPTHS; ++d) {
    for (int w = 0; w < REPLAY_CHOREO_NUM_WIDTHS; ++w) {
      for (int t = 0; t < REPLAY_CHOREO_NUM_GOAL_TYPES; ++t) {
        int& count = mNumScripts[d][w][t];
        for (int n = 0; n < REPLAY_CHOREO_SCRIPTS_PER_FAMILY; ++n) {
          if (FunctionExists(tzStringHash(ScriptName(d, w, t, n).c_str())))
            mScriptNumbers[d][w][t][count++] = static_cast<u8>(n);
        }
      }
    }
  }
}

int ReplayChoreo::Count(int depth, int width, int type) const {
  if (type < 0 || type >= REPLAY_CHOREO_NUM_GOAL_TYPES) return 0;
  return mNumScripts[depth][width][type];
}

BasicString<char> ReplayChoreo::CalcAutoReplayScriptName(ReplayType rt) {
  (void)rt;
  int type = mGoalScoredData.uGoalType;

  // Width: y' runs from 0 to 2h across the field.
  const f32 h = cField::mv3FieldPosition.y;
  const f32 across = mGoalScoredData.v3ShotPosition.y + h;
  int width = kWidthCenter;
  if (across > REPLAY_CHOREO_ZONE_HIGH * 2.0f * h)
    width = kWidthBack;
  else if (across < REPLAY_CHOREO_ZONE_LOW * 2.0f * h)
    width = kWidthFront;

  // Depth: from the goal line scored into (the scoring side's own, negated).
  const f32 lineX = -cField::GetGoalLineX(static_cast<unsigned int>(mGoalScoredData.uTeamIndex));
  const f32 distance = std::fabs(lineX - mGoalScoredData.v3ShotPosition.x);
  const f32 length = std::fabs(lineX);
  int depth = kDepthMid;
  if (distance < REPLAY_CHOREO_ZONE_LOW * length)
    depth = kDepthClose;
  else if (distance > REPLAY_CHOREO_ZONE_HIGH * length)
    depth = kDepthDeep;

  // The family itself, then the centre, the middle distance and both; the
  // same four of the normal shot; and then none: the replay is given up.
  const int tries[][2] = {{depth, width}, {depth, kWidthCenter}, {kDepthMid, width}, {kDepthMid, kWidthCenter}};
  int count = 0;
  for (int pass = 0; pass < 2 && count == 0; ++pass) {
    if (pass == 1) type = kNormalShot;
    for (const auto& tried : tries) {
      count = Count(tried[0], tried[1], type);
      if (count != 0) {
        depth = tried[0];
        width = tried[1];
        break;
      }
    }
  }
  if (count == 0) return BasicString<char>();

  int n = static_cast<int>(tzRandom(static_cast<u32>(count), &tzDefaultSeed));
#if !TZ_RELEASE
  if (cameraPick != -1) n = ((cameraPick % count) + count) % count;
#endif
  return ScriptName(depth, width, type, mScriptNumbers[depth][width][type][n]);
}

void ReplayChoreo::StartScript(const BasicString<char>& name) {
  mRunningFor = false;
  mRunForTimeLeft = 0.0f;
  if (name.length() == 0) {
    OSReport("ReplayChoreo: no replay function for goal type %u: the replay is given up\n",
             static_cast<unsigned>(mGoalScoredData.uGoalType));
    scriptName[0] = '\0';
    mbGivenUp = true;
    return;
  }
  std::snprintf(scriptName, sizeof scriptName, "%s", name.c_str());
  mbGivenUp = false;
  CallFunction(tzStringHash(scriptName));
}

// ---- a replay ---------------------------------------------------------------------------

void ReplayChoreo::BindReplay() {
  mReplayManager = ReplayManager::Instance();
  mReplay = mReplayManager->mReplay;
}

void ReplayChoreo::PushCamera() {
  if (cCameraManager::HasCamera(mCamera)) return;
  mCamera->mNoDampenForOneUpdate = true;
  cCameraManager::PushCamera(mCamera);
}

#if TZ_RELEASE
void ReplayChoreo::StartAutoReplay(ReplayType rt) {
  BindReplay();
  // The replay begins with still nets.
  if (NetMesh::spNegativeXNetMesh != nullptr) NetMesh::spNegativeXNetMesh->UpdateUntilRelaxed();
  if (NetMesh::spPositiveXNetMesh != nullptr) NetMesh::spPositiveXNetMesh->UpdateUntilRelaxed();
  PushCamera();
  // Interim: the recording keeps no highlight reels yet (NumHighlights is 0),
  // so a highlight replays the live reel with the last goal or save kept.
  if (rt == REPLAY_TYPE_HIGHLIGHT) rt = REPLAY_TYPE_GOAL;
  if (mReplay != nullptr) mReplay->mReelIdx = REPLAY_LIVE_REEL;
  StartScript(CalcAutoReplayScriptName(rt));
}

void ReplayChoreo::SaveHighlight(HighlightQuality quality) {
  (void)quality;
  BindReplay();
  // Interim: the recording keeps no highlight reels yet; nothing is kept.
}

int ReplayChoreo::NumHighlights() {
  BindReplay();
  return 0;
}
#else
void ReplayChoreo::StartAutoReplay(ReplayType rt) {
  BindReplay();
  PushCamera();
  if (rt == REPLAY_TYPE_HIGHLIGHT) {
    const Highlight& slot = mHighlights[mHighlightIndex];
    if (slot.mReelId >= 0) {
      mCamera->SetSideOfInterest(slot.mSideOfInterest);
      CopyGoal(mGoalScoredData, slot.mGoalScoredData);
      // The step divides by the reel count less one; with fewer than two
      // reels there is nothing to step over and the index stays at 0.
      const int reels = mReplay != nullptr ? mReplay->NumReels() : 0;
      mHighlightIndex = reels >= 2 ? (mHighlightIndex + 1) % (reels - 1) : 0;
      if (mHighlightIndex >= REPLAY_CHOREO_NUM_HIGHLIGHTS) mHighlightIndex = 0;
    }
    rt = REPLAY_TYPE_GOAL;
  }
  StartScript(CalcAutoReplayScriptName(rt));
}

void ReplayChoreo::SaveHighlight(HighlightQuality quality) {
  BindReplay();
  int chosen = 0;
  int lowest = NUM_QUALITY_LEVELS;
  for (int i = 0; i < REPLAY_CHOREO_NUM_HIGHLIGHTS; ++i) {
    if (mHighlights[i].mQuality < lowest) {
      lowest = mHighlights[i].mQuality;
      chosen = i;
    }
  }
  Highlight& slot = mHighlights[chosen];
  CopyGoal(slot.mGoalScoredData, mGoalScoredData);
  slot.mSideOfInterest = mCamera->mSideOfInterest;
  slot.mQuality = quality;
}
#endif

void ReplayChoreo::Update(float deltaT) {
  if (CurrentState() != GAMESTATE_AUTO_REPLAY) return;
  if (mRunningFor) mRunForTimeLeft -= deltaT;
  Run();
  mCamera->ManualUpdate(deltaT);
}

bool ReplayChoreo::Done() const { return (mbGivenUp || IsFinished()) && CurrentState() == GAMESTATE_AUTO_REPLAY; }

void ReplayChoreo::Reset() {
  mHighlightIndex = 0;
  cCameraManager::Remove(*mCamera);
}

// ---- events -----------------------------------------------------------------------------

void ReplayChoreo::EventHandler(Event* event, void* param) { static_cast<ReplayChoreo*>(param)->EventHandler(event); }

void ReplayChoreo::EventHandler(Event* event) {
  if (g_pGame == nullptr || event == nullptr) return;
  if (event->m_uEventID == GE_GOAL_SCORED) {
    const GoalScoredData* goal = event->GetData<GoalScoredData>();
    if (goal == nullptr) return;
    CopyGoal(mGoalScoredData, *goal);
    // The side whose net was scored into.
    mCamera->SetSideOfInterest((goal->uTeamIndex + 1) % 2);
  } else if (event->m_uEventID == GE_GOALIE_SAVE) {
    const GoalieSaveData* save = event->GetData<GoalieSaveData>();
    if (save == nullptr) return;
    const int keeperSide =
        save->pGoalie != nullptr && save->pGoalie->m_pTeam != nullptr ? (save->pGoalie->m_pTeam->m_nSide & 1) : 0;
    // The shooting side; the rest is the last goal's.
    mGoalScoredData.uTeamIndex = static_cast<u8>((keeperSide + 1) % 2);
    mCamera->SetSideOfInterest(keeperSide);
  }
}
