// Fuzz target: the AI scripts' question tuning over arbitrary ini text,
// checking that a read leaves every key in the table's store (a key the text
// lacks is stored with its default) and that a second read of the same text
// sets every member to the same bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "global/src/ai/scripts/fuzzytweaks.h"

namespace {

// Records the keys read and whether the store held each.
class KeyCheck final : public TweakKeyListener {
public:
  void KeyRead(const char* key, bool) override {
    if (count < kMaxKeys) keys[count] = key;
    ++count;
  }
  static constexpr int kMaxKeys = 160;
  const char* keys[kMaxKeys] = {};
  int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (tzInitMemory(), true);
  (void)started;
  if (size > (1u << 20)) return 0;
  // An exact-size terminated copy in C-library memory, so reading past it is caught.
  char* text = static_cast<char*>(std::malloc(size + 1));
  if (text == nullptr) return 0;
  std::memcpy(text, data, size);
  text[size] = '\0';

  // Static, so that the padding compared below is zero.
  static FuzzyTweaks first;
  static FuzzyTweaks second;
  Config* store = new Config();
  {
    SetTagValuePair loader(*store);
    Config::Parse(text, loader);
  }
  KeyCheck check;
  TweakReader reader(*store, &check);
  first.ReadKeys(reader);
  if (check.count == 0 || check.count > KeyCheck::kMaxKeys) std::abort();
  for (int i = 0; i < check.count; ++i) {
    if (!store->Exists(check.keys[i])) std::abort();
  }
  TweakReader again(*store);
  second.ReadKeys(again);
  const std::size_t base = sizeof(TweaksBase);
  if (std::memcmp(reinterpret_cast<const char*>(&first) + base, reinterpret_cast<const char*>(&second) + base,
                  sizeof(FuzzyTweaks) - base) != 0) {
    std::abort();
  }
  delete store;
  std::free(text);
  return 0;
}
