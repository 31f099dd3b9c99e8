// Fuzz target: trigger files set up on a test inventory (the test character's
// clips and a few more), then every registered callback fired, one by one and
// again across a wrap of each animation, with the game's natives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/sanim/chunkfit.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/triggers/animtagscriptinterpreter.h"

namespace {

// The game's natives; a number outside them, which the development program
// would halt on, is ignored here so the run goes on.
class FuzzInterpreter : public BrevanneAnimTagScriptInterpreter {
public:
  FuzzInterpreter() : BrevanneAnimTagScriptInterpreter(BC_GAME_STACK_WORDS) { m_FireTriggers = 1; }
  void DoFunctionCall(u32 function) override {
    if (function < ANIMTAG_NUM_FUNCTIONS) BrevanneAnimTagScriptInterpreter::DoFunctionCall(function);
  }
};

// Big-endian words and chunks, for the inventory's animations.
void PutU32(std::vector<u8>& out, u32 v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<u8>(v >> shift));
}
void PutChunk(std::vector<u8>& out, u32 id, const std::vector<u8>& payload) {
  PutU32(out, id);
  PutU32(out, static_cast<u32>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}

// An animation of no nodes: its header record, its name, the three empty key
// tables and root tracks, then the empty morph tables and node properties.
std::vector<u8> AnimationContainer(const char* name, u32 keys) {
  std::vector<u8> header(SANIM_HEADER_BYTES, 0);
  const u32 hash = tzStringHash(name);
  for (int i = 0; i < 4; ++i) {
    header[SANIM_OFFSET_HASH_ID + i] = static_cast<u8>(hash >> (24 - 8 * i));
    header[SANIM_OFFSET_NUM_KEYS + i] = static_cast<u8>(keys >> (24 - 8 * i));
  }
  std::vector<u8> text(name, name + std::strlen(name) + 1);
  text.resize((text.size() + 3) & ~static_cast<size_t>(3), 0);
  std::vector<u8> children;
  PutChunk(children, 0x17001u, header);
  PutChunk(children, 0x17002u, text);
  for (u32 id = 0x17003u; id <= 0x1700Bu; ++id) PutChunk(children, id, {});
  std::vector<u8> container;
  PutChunk(container, SANIM_CHUNK_TYPE, children);
  return container;
}

// The inventory, made once.
struct TestInventory {
  std::vector<u64> words;
  cInventory<cSAnim> inventory;

  TestInventory() {
    struct Clip {
      const char* name;
      u32 keys;
    } clips[] = {{"idle", 31}, {"run", 21}, {"run_with_ball", 21}, {"kick", 30}, {"save", 1}};
    std::vector<u8> bytes;
    for (const Clip& c : clips) {
      const std::vector<u8> container = AnimationContainer(c.name, c.keys);
      bytes.insert(bytes.end(), container.begin(), container.end());
    }
    words.assign((bytes.size() + 7) / 8, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    u8* start = reinterpret_cast<u8*>(words.data());
    const u8* end = start + bytes.size();
    for (tzChunk* c = reinterpret_cast<tzChunk*>(start); reinterpret_cast<u8*>(c) != end; c = c->GetNext()) {
      if (!sanimChunkFits(c, end)) std::abort();
      cSAnim* anim = cSAnim::Initialize(c, "fuzz.sanim");
      if (anim == nullptr) std::abort();
      inventory.m_lItemList.AddEnd(anim);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TestInventory* s_Test = new TestInventory;
  if (size > (1u << 20)) return 0;
  {
    FuzzInterpreter vm;
    // An exact-size copy, freed once set up: nothing may read it afterwards.
    u8* copy = static_cast<u8*>(std::malloc(size > 0 ? size : 1));
    if (size > 0) std::memcpy(copy, data, size);
    const bool taken = vm.SetupAnimationTriggersFromMemory(copy, static_cast<u32>(size), "fuzz.trg",
                                                           &s_Test->inventory);
    std::free(copy);
    if (!taken && vm.GetNumTriggers() != 0) std::abort();
    for (auto it = s_Test->inventory.m_lItemList.GetIterator(); !it.Done(); it.Next()) {
      cSAnim* anim = it.Value();
      for (const cSAnimCallback* cb = anim->GetCallbackList(); cb != nullptr; cb = cb->next) {
        const f32 t = cb->m_fTime;
        if (!(t >= 0.0f && t <= 1.0f) || GetAnimTagCBInfo(cb) == nullptr) std::abort();
        cb->m_funcCallback(cb->m_nParam1);
      }
      anim->FireCrossedCallbacks(0.75f, 0.5f);
      // The callbacks go before the interpreter whose records they carry.
      anim->Destroy();
    }
  }
  return 0;
}
