// Fuzz target: the crowd mood over arbitrary settings text.  The text becomes
// "audio/CrowdMood.ini" (host folder and disc); the crowd is read and set up
// over the platform audio with a match's seven stream rings, then pushed and
// updated 600 times, the match in play (its clock running) or standing after
// a goal as the bytes say: every value of the crowd's state and its mix stays
// a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/taskman.h"
#include "fuzz/fuzz_audio.h"
#include "global/src/ai/game.h"
#include "global/src/ai/matchclock.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/main/gameclock.h"

namespace {

using namespace CrowdMood;

constexpr int kUpdates = 600;
constexpr int kStreamRings = 7;

std::string g_Folder;
cGame* g_Game = nullptr;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  g_Folder = fuzzaudio::ScratchDisc("crowd_mood", {"audio"});
  fuzzaudio::StartAudio(kStreamRings);
  // The match clock advances in the program's match play only.
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
  g_Game = new cGame();
  g_pGame = g_Game;
}

void Check(bool finite) {
  if (!finite) std::abort();
}

void CheckState() {
  const CROWD_STATE& s = g_CrowdState;
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m) {
    Check(std::isfinite(s.StartingMood[m]) && std::isfinite(s.MidpointMood[m]) &&
          std::isfinite(s.DestinationMood[m]) && std::isfinite(s.CurrentMoodBlend[m]));
  }
  Check(std::isfinite(s.Interpolant) && std::isfinite(s.InterpolantMidpoint) && std::isfinite(s.CurrentMoodLevel) &&
        std::isfinite(s.CrowdVolume) && std::isfinite(s.SinceMoodDest) && std::isfinite(s.ChantState.SinceLast) &&
        std::isfinite(s.HeckleState.SinceLast) && std::isfinite(s.ChantState.NextAt));
  MOOD_DEFINITION mix;
  MoodDefFromBlend(s.CurrentMoodBlend, mix);
  Check(std::isfinite(mix.NeutralVol) && std::isfinite(mix.PositiveVol) && std::isfinite(mix.NegativeVol) &&
        std::isfinite(mix.SaturationVolume) && std::isfinite(mix.Chant.Volume) && std::isfinite(mix.Heckle.Volume));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size > 20000) return 0;
  for (const char* name : {"/audio/crowdmood.ini"}) {
    FILE* out = std::fopen((g_Folder + name).c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  ReadConfig();
  g_Game->m_pGameClock->Reset(0.0f, GAME_CLOCK_END_TIME, 1.0f);
  g_Game->InitGameState(GS_PRE_GAME);
  Init();
  SetCrowdVolume(size > 0 ? data[0] % 128 : 127);
  for (int u = 0; u < kUpdates; ++u) {
    const std::uint8_t byte = size > 0 ? data[u % size] : 0;
    // Now and then a push or a fast glide; the match stands after a goal
    // for a while.
    if ((byte & 0x0F) == 0) PushMood(static_cast<u8>((byte >> 4) % CM_END), byte >> 5);
    if ((byte & 0x3F) == 1) g_CrowdState.BlendFast = 1;
    const bool inPlay = (byte & 0x80) == 0;
    if (inPlay != GameIsInPlay()) g_Game->InitGameState(inPlay ? GS_GAMEPLAY : GS_POST_GOAL);
    ClockManager::Update(0.02f);
    Update(0.02f);
    CheckState();
  }
  Purge();
  return 0;
}
