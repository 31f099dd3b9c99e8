// Fuzz target: the cut-scene files as the disc would give them.  The first
// byte chooses the reader, the second a target, the rest is the file:
//   0  the dictionary "art/nis/nis_dict.txt", parsed into a full table;
//   1  a scene's data file, built into a scene for the target, drawn into the render snapshot at a few times, its camera
//      chosen, and destroyed;
//   2  the trigger script "art/presentation/nis_triggers.byte_code", loaded
//      and run for a goal scene through every host function it calls.
// The release program's player is built (its unknown natives end the run).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/sanim/posenode.h"
#include "fuzz/fuzz_graphics.h"
#include "fuzz/fuzz_scratch.h"
#include "global/src/camera/animcamera.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/nis.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/replaymanager.h"
#include "sdk/dvd/dvd.h"

namespace {

const std::string& SetUpOnce() {
  static std::string disc;
  if (!disc.empty()) return disc;
  fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kMatricesAndViews);
  disc = fuzzscratch::Folder("nis", {"art/presentation", "art/nis"});
  tzInitFileSystem();
  if (!DVDSetRoot(disc.c_str()) || !tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
  ReplayManager* manager = ReplayManager::Instance();
  manager->Initialize();
  manager->InitializeSnapshots();
  NisPlayer::Instance();
  return disc;
}

NisHeader Header(NisTarget target) {
  NisHeader h;
  std::memset(&h, 0, sizeof h);
  std::strcpy(h.name, "vantor_goal_high_01.nis");
  h.numBalls = 1;
  h.target = target;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& disc = SetUpOnce();
  if (size < 2 || size > 0x20000u) return 0;
  NisPlayer* player = NisPlayer::Instance();
  const std::uint8_t mode = data[0] % 3;
  const NisTarget target = static_cast<NisTarget>(data[1] % NIS_NUM_TARGETS);
  const char* body = reinterpret_cast<const char*>(data + 2);
  const std::size_t bodySize = size - 2;
  if (mode == 0) {
    std::vector<NisHeader> table(NIS_MAX_DICT_ENTRIES);
    nis::ParseDictionary(body, bodySize, table.data(), NIS_MAX_DICT_ENTRIES);
    return 0;
  }
  if (mode == 1) {
    // The scene's data as the arena holds it: 32-byte aligned.
    std::vector<char> bytes(bodySize + 32);
    char* at = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(bytes.data()) + 31) & ~std::uintptr_t(31));
    if (bodySize > 0) std::memcpy(at, body, bodySize);
#if TZ_RELEASE
    Nis* nis = new Nis(Header(target), at, static_cast<int>(bodySize), NIS_GOAL_WINNER);
#else
    Nis* nis = new Nis(Header(target), at, static_cast<int>(bodySize));
#endif
    for (float t : {0.0f, 0.5f, 1.0f}) {
      for (cPN_SAnimController* c : nis->mCharacterControllers)
        if (c != nullptr) c->m_fTime = t;
      nis->Render();
    }
    nis->SelectRandomCamera(player->mCamera);
    delete nis;
    player->mCamera.UnselectCameraAnimation();
    return 0;
  }
  {
    std::ofstream out(disc + "/" + NIS_TRIGGER_SCRIPT_FILE, std::ios::binary | std::ios::trunc);
    out.write(body, static_cast<std::streamsize>(bodySize));
  }
  player->LoadTriggerScript();
  // The raise-event triggers' texts point into the script: the retired one goes here.
  player->Update(0.0f);
#if TZ_RELEASE
  Nis nis(Header(target), nullptr, 0, NIS_GOAL_WINNER);
#else
  Nis nis(Header(target), nullptr, 0);
#endif
  player->LoadTriggers(&nis);
  return 0;
}
