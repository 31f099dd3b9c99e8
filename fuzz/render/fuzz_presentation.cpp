// Fuzz target: the presentation script's image as the disc would give it.
// The presentation loads it from a scratch disc (a refused image leaves it
// without a script, when every function returns at once), then each function
// the game starts runs for a few seconds of frames through every host function
// the image calls, in the cut-scene, automatic-replay and match-play states
// by turns (the first byte chooses the turn's length), with a skip pressed
// now and then.  The release program's presentation is built, whose unknown
// natives end the run (the development one stops in the debugger).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/taskman.h"
#include "fuzz/fuzz_graphics.h"
#include "fuzz/fuzz_scratch.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/presentation.h"
#include "global/src/render/replaymanager.h"
#include "sdk/dvd/dvd.h"

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;
constexpr int kFrames = 180;
const char* const kFunctions[] = {"GameBegin",      "GoalCaptainCelebration", "GoalSidekickCelebration",
                                  "GoalJumbotron",  "GoalSuddenDeath",        "GameEndNoSuddenDeath",
                                  "ImplGameEnd",    "PlayHighlight",          "PlayCupThrophy"};
const u32 kStates[] = {GAMESTATE_CUTSCENE, GAMESTATE_AUTO_REPLAY, GAMESTATE_MATCH_PLAY};

const std::string& SetUpOnce() {
  static std::string disc;
  if (!disc.empty()) return disc;
  fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kMatricesAndViews);
  disc = fuzzscratch::Folder("presentation", {"art/presentation"});
  tzInitFileSystem();
  if (!DVDSetRoot(disc.c_str()) || !tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
  ReplayManager* manager = ReplayManager::Instance();
  manager->Initialize();
  manager->InitializeSnapshots();
  for (int i = 0; i < 50; ++i) manager->GrabSnapshot();
  return disc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& disc = SetUpOnce();
  if (size > 0x10000u) return 0;
  {
    std::ofstream out(disc + "/" + PRESENTATION_SCRIPT_FILE, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Presentation* presentation = Presentation::Instance();
  presentation->LoadScript();
  const int turn = 10 + (size > 0 ? data[0] % 50 : 0);
  for (const char* function : kFunctions) {
    presentation->Reset();
    presentation->Call(function, "high");
    for (int frame = 0; frame < kFrames; ++frame) {
      tzTaskManager::m_pInstance->m_CurrState = kStates[(frame / turn) % 3];
      tzTaskManager::m_pInstance->m_PendingState = tzTaskManager::m_pInstance->m_CurrState;
      FixedUpdateClock::mSimulationTime += kFrame;
      if (frame % 37 == 36) presentation->mSkipPressed = true;
      presentation->Update(kFrame);
    }
  }
  presentation->Reset();
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
  tzTaskManager::m_pInstance->m_PendingState = GAMESTATE_MATCH_PLAY;
  return 0;
}
