// Fuzz target: the options pages over settings records from a save.  The
// input's first 64 bytes are the gameplay (12), visual (12), audio (32) and
// cheat (8) records as a save holds them; then the locked skill level (4
// bytes) and the trophy bits (4); each byte after that presses one of Up,
// Down, Left, Right and A for a frame.  (The paused match's slides belong to
// the pause options package, which the options package does not hold.)
// Every page is built on the disc's options package over its records and
// pressed through; a page's record must stay within its lists afterwards,
// and a revert must give the record back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fepackagereader.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/main/gameclock.h"
#include "sdk/pad/pad.h"
#include "tests/support/fetestframe.h"

namespace {

constexpr float kDt = 0.02f;
constexpr std::size_t kRecords = 12 + 12 + 32 + 8;
constexpr std::size_t kHeader = kRecords + 4 + 4;
constexpr std::size_t kMaxPresses = 64;
const char* const kButtons[] = {"up", "down", "left", "right", "a"};

std::vector<std::uint8_t> g_File;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  std::ifstream in(MD_OPTIONS_PACKAGE, std::ios::binary);
  g_File.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (g_File.empty()) std::abort();
  tzTaskManager::Startup(GAMESTATE_FRONT_END);
  FEInput::Initialize();
  GameInfoManager::CreateInstance();
}

std::uint32_t Word(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The package loaded afresh, so that no page sees another's slides.
struct Loaded {
  Loaded() {
    FE_FILE_HEADER header = {};
    if (!FEReadPackageHeader(g_File.data(), g_File.size(), "options", &header)) std::abort();
    const std::uint8_t* data = g_File.data() + FE_FILE_HEADER_SIZE;
    package = FEBuildPackage(data, header.DataLength, data + header.DataLength, header.PointerTableLength, "options");
    if (package == nullptr) std::abort();
  }
  ~Loaded() { FEFreePackage(package); }
  FEPackage* package;
};

void Run(OptionsSubMenu& page, const std::string& script, std::size_t frames) {
  if (!PADLoadScriptText(script.c_str(), "fuzz")) std::abort();
  InitPads();
  for (std::size_t frame = 0; frame <= frames; ++frame) {
    fetestscenes::PadFrame(kDt);
    page.Update(kDt);
  }
}

template <typename Record>
void CheckRevert(OptionsSubMenu& page, Record& record, const Record& before) {
  page.Revert();
  if (std::memcmp(&record, &before, sizeof(Record)) != 0) std::abort();
  if (page.ChangesMade()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < kHeader) return 0;
  GameplaySettings gameplay;
  VisualSettings visual;
  AudioSettings audio;
  CheatSettings cheats;
  std::memcpy(&gameplay, data, 12);
  std::memcpy(&visual, data + 12, 12);
  std::memcpy(&audio, data + 24, 32);
  std::memcpy(&cheats, data + 56, 8);
  const int locked = static_cast<int>(Word(data + kRecords));
  // Trophy t is bit t of the word: byte t / 8, bit t mod 8 of the profile's.
  const std::uint32_t trophies = Word(data + kRecords + 4);
  GameInfoManager::s_pInstance->mUserInfo.mTrophies[0] = static_cast<u8>(trophies);
  GameInfoManager::s_pInstance->mUserInfo.mTrophies[1] = static_cast<u8>(trophies >> 8);

  std::string script = "0 0 -\n0 1 -\n0 2 -\n0 3 -\n";
  std::size_t frames = 1;
  for (std::size_t i = kHeader; i < size && i - kHeader < kMaxPresses; ++i) {
    const std::size_t frame = 1 + 2 * (i - kHeader);
    script += std::to_string(frame) + " 0 " + kButtons[data[i] % 5] + "\n" + std::to_string(frame + 1) + " 0 -\n";
    frames = frame + 1;
  }

  {
    Loaded loaded;
    const GameplaySettings before = gameplay;
    OptionsGameplayMenuV2 page(loaded.package->GetPresentation(), ButtonComponent::BS_A_AND_B, gameplay, locked);
    Run(page, script, frames);
    page.Save();
    if (gameplay.SkillLevel < ROOKIE || gameplay.SkillLevel > LEGEND) std::abort();
    bool known = false;
    for (s32 t : OptionsGameTimes) known = known || gameplay.GameTime == t;
    if (!known) std::abort();
    CheckRevert(page, gameplay, before);
  }
  {
    Loaded loaded;
    const VisualSettings before = visual;
    OptionsVisualMenuV2 page(loaded.package->GetPresentation(), ButtonComponent::BS_B_ONLY, visual);
    Run(page, script, frames);
    page.Save();
    if (!(visual.mCameraZoomLevel >= 0.0f && visual.mCameraZoomLevel <= 1.0f)) std::abort();
    CheckRevert(page, visual, before);
  }
  {
    Loaded loaded;
    const AudioSettings before = audio;
    OptionsAudioMenuV2 page(loaded.package->GetPresentation(), ButtonComponent::BS_B_ONLY, audio);
    Run(page, script, frames);
    page.Save();
    for (s32 v : {audio.MusicVolume, audio.SFXVolume, audio.VoiceVolume}) {
      if (v < 0 || v > 10) std::abort();
    }
    if (audio.Mode < STEREO || audio.Mode > DOLBY) std::abort();
    page.Revert();
    // Revert applies every value again: the applied values become the values.
    if (std::memcmp(&audio, &before, 16) != 0) std::abort();
  }
  {
    Loaded loaded;
    const CheatSettings before = cheats;
    OptionsCheatsMenu page(loaded.package->GetPresentation(), ButtonComponent::BS_B_ONLY, cheats);
    Run(page, script, frames);
    page.Save();
    if (cheats.mCustomPowerups < CheatSettings::CP_OFF || cheats.mCustomPowerups > CheatSettings::CP_ENCHANCEMENT) {
      std::abort();
    }
    CheckRevert(page, cheats, before);
  }
  {
    Loaded loaded;
    OptionsSaveLoad page(loaded.package->GetPresentation(), ButtonComponent::BS_A_AND_B);
    Run(page, script, frames);
  }
  PADClearScript();
  return 0;
}
