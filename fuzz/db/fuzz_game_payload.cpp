// Fuzz target: a save payload into the game-information store, as a load
// takes it: the input is laid over a fresh store's payload (so that a short
// input changes its start alone), the check runs, and a payload it accepts is
// loaded.  The loaded store must then answer in every mode without reading
// outside its records, save a payload its own check accepts, and load that
// payload back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "global/src/db/gameinfo.h"

namespace {

std::vector<std::uint8_t> g_Base;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  GameInfoManager::CreateInstance();
  g_Base.resize(GameInfoManager::s_pInstance->GetMemoryCardDataSize());
  GameInfoManager::s_pInstance->GetMemoryCardData(g_Base.data());
}

std::vector<std::uint8_t> Saved(const GameInfoManager& info) {
  std::vector<std::uint8_t> bytes(info.GetMemoryCardDataSize(), 0);
  info.GetMemoryCardData(bytes.data());
  return bytes;
}

// Everything a match or a scene asks the store, in every mode.
void Exercise(GameInfoManager& info) {
  for (int mode = GM_INVALID; mode < GM_NUM_MODES; ++mode) {
    info.SetMode(static_cast<eGameModes>(mode));
    volatile s32 sink = 0;
    sink = sink + info.GetTeam(0) + info.GetTeam(1) + info.GetSidekick(0) + info.GetStadium();
    sink = sink + info.GetNumPlayers() + info.GetNumHumanTeams() + info.GetUserSelectedCupTeam();
    sink = sink + info.GetGameplayOptions().GameTime + info.GetCurrentRoundNumber() + info.GetResultsOfLastUserGame();
    info.ApplyDifficultySettings();
    sink = sink + info.mCurrentDifficulty[0] + info.mCurrentDifficulty[1];
    if (info.mCurrentCup != nullptr) {
      BaseCup& cup = *info.mCurrentCup;
      for (int t = 0; t < cup.GetNumTeams(); ++t) sink = sink + cup.GetTeamStats(t)->mTeamIndex;
    }
    if (mode != GM_INVALID) sink = sink + info.PickStadium(false, info.GetStadium());
    (void)sink;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  std::vector<std::uint8_t> payload = g_Base;
  std::memcpy(payload.data(), data, size < payload.size() ? size : payload.size());
  auto info = std::make_unique<GameInfoManager>();
  const std::vector<std::uint8_t> before = Saved(*info);
  if (!info->CheckMemoryCardData(payload.data(), static_cast<u32>(payload.size()))) {
    // A refused payload changes nothing.
    if (Saved(*info) != before) std::abort();
    return 0;
  }
  info->SetMemoryCardData(payload.data());
  Exercise(*info);

  const std::vector<std::uint8_t> again = Saved(*info);
  if (!info->CheckMemoryCardData(again.data(), static_cast<u32>(again.size()))) std::abort();
  auto reloaded = std::make_unique<GameInfoManager>();
  reloaded->SetMemoryCardData(again.data());
  if (Saved(*reloaded) != again) std::abort();
  return 0;
}
