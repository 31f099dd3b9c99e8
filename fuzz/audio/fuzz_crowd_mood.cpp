// Fuzz target: the crowd mood over arbitrary settings text.  The text becomes
// "audio/CrowdMood.ini" (host folder and disc); the crowd is read and set up
// over the platform audio with a match's seven stream rings, then pushed and
// updated 600 times, the match clock running or standing as the bytes say:
// every value of the crowd's state and its mix stays a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "fuzz/fuzz_audio.h"
#include "global/src/ai/game.h"
#include "global/src/audio/CrowdMood.h"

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
  g_Game->m_nUpdates = 0;
  Init();
  SetCrowdVolume(size > 0 ? data[0] % 128 : 127);
  for (int u = 0; u < kUpdates; ++u) {
    const std::uint8_t byte = size > 0 ? data[u % size] : 0;
    // Now and then a push or a fast glide; the clock stands for a while.
    if ((byte & 0x0F) == 0) PushMood(static_cast<u8>((byte >> 4) % CM_END), byte >> 5);
    if ((byte & 0x3F) == 1) g_CrowdState.BlendFast = 1;
    if ((byte & 0x80) == 0) ++g_Game->m_nUpdates;
    Update(0.02f);
    CheckState();
  }
  Purge();
  return 0;
}
