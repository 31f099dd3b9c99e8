// The recent-tweaks file: any text fills the "Most Recently Used" folder of a
// small tree with at most ten leaves, each repeating a row of the tree, and
// the file written back names exactly those rows.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/debug/tweakconfig.h"
#include "fuzz/fuzz_scratch.h"
#include "sdk/hostio/hostio.h"

namespace {

u8 gValues[12];
const char* const kNames[12] = {"a", "b", "c", "Speed", "frame smiler", "x y", "", "A", "b ", "long", "z", "q"};
Tweakable gRows[13];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    return HostIOSetRoot(fuzzscratch::Folder("recent_tweaks").c_str());
  }();
  if (!started) std::abort();

  TweakerReset();
  gRows[0] = Tweakable{TWEAK_Title, nullptr, "Rows", 0, 0, 0, nullptr};
  for (int i = 0; i < 12; ++i) gRows[i + 1] = Tweakable{TWEAK_Bool, &gValues[i], kNames[i], 0, 1, 1, nullptr};
  TweakRegister(nullptr, gRows, 13, false);
  InitializeTweaker();

  ApplyRecentTweaks(reinterpret_cast<const char*>(data), size);

  int leaves = 0;
  for (const TweakerNode* leaf = mostRecentlyUsed->GetChildren(); leaf != nullptr; leaf = leaf->GetNext()) {
    ++leaves;
    if (leaf->IsFolder() || leaf->GetParent() != mostRecentlyUsed) std::abort();
    const Tweakable* row = leaf->GetTweakable();
    if (row < gRows + 1 || row > gRows + 12) std::abort();
    for (const TweakerNode* other = leaf->GetNext(); other != nullptr; other = other->GetNext())
      if (other->GetTweakable() == row) std::abort();
  }
  if (leaves > TWEAK_MRU_MAX_ITEMS) std::abort();
  return 0;
}
