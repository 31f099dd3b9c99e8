// Fuzz target: the replay choreography's script image as the disc would give
// it.  The choreography loads it from a scratch disc (refused images leave no
// family with a function), then for a goal from each zone and goal type the
// chosen function runs a few seconds of automatic-replay frames over a short
// recording, through every host function the image calls.  The release
// program's choreography is built, whose unknown natives end the run (the
// development one stops in the debugger).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "fuzz/fuzz_graphics.h"
#include "fuzz/fuzz_scratch.h"
#include "global/src/ai/field.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/replaymanager.h"
#include "sdk/dvd/dvd.h"

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;
constexpr int kFrames = 240;

const std::string& SetUpOnce() {
  static std::string disc;
  if (!disc.empty()) return disc;
  fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kMatricesAndViews);
  disc = fuzzscratch::Folder("replay_choreo", {"art/presentation"});
  tzInitFileSystem();
  if (!DVDSetRoot(disc.c_str()) || !tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
  cField::mv3FieldPosition = tzVector3{{{FIELD_GOAL_LINE_X, FIELD_SIDE_LINE_Y, 0.0f}}};
  ReplayManager* manager = ReplayManager::Instance();
  manager->Initialize();
  manager->InitializeSnapshots();
  // Two seconds of match play with a goal in the middle.
  for (int i = 0; i < 100; ++i) {
    if (i == 50) manager->mEvents |= REPLAY_EVENT_BALL_IN_NET;
    manager->GrabSnapshot();
  }
  return disc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& disc = SetUpOnce();
  if (size > 0x10000u) return 0;
  {
    std::ofstream out(disc + "/" + REPLAY_CHOREO_SCRIPT_FILE, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ReplayChoreo* choreo = ReplayChoreo::Instance();
  choreo->LoadScript();
  ReplayManager* manager = ReplayManager::Instance();
  // A goal from the first byte's zone and type.
  const u8 pick = size > 0 ? data[0] : 0;
  choreo->mGoalScoredData.uTeamIndex = pick & 1;
  choreo->mGoalScoredData.uGoalType = static_cast<u16>((pick >> 1) & 7);
  choreo->mGoalScoredData.v3ShotPosition =
      tzVector3{{{static_cast<f32>((pick >> 4) & 3) * 8.0f - 12.0f, static_cast<f32>(pick >> 6) * 8.0f - 12.0f, 0.0f}}};
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_AUTO_REPLAY;
  manager->mSpeed = 1.0f;
  manager->mSpeedUp = 0.0f;
  choreo->StartAutoReplay(REPLAY_TYPE_GOAL);
  for (int frame = 0; frame < kFrames && !choreo->Done(); ++frame) {
    manager->mTime += manager->mSpeed * kFrame;
    choreo->Update(kFrame);
  }
  choreo->Reset();
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
  return 0;
}
