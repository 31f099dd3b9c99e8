// Fuzz target: trigger files set up on a test inventory (the test character's
// clips and a few more), then every registered callback fired, one by one and
// through a whole loop of each animation, with the game's natives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/sanim/chunkfit.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/triggers/animtagscriptinterpreter.h"
#include "tools/sanim/sanimwriter.h"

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

// The inventory, made once: clips of one constant node.
struct TestInventory {
  std::vector<u64> words;
  cInventory<cSAnim> inventory;

  TestInventory() {
    struct Clip {
      const char* name;
      uint32_t keys;
    } clips[] = {{"idle", 31}, {"run", 21}, {"run_with_ball", 21}, {"kick", 30}, {"save", 1}};
    tools::sanim::ChunkBuilder out;
    std::vector<std::string> errors;
    for (const Clip& c : clips) {
      tools::sanim::Animation a;
      a.name = c.name;
      a.numKeys = c.keys;
      tools::sanim::NodeChannels node;
      node.properties = tools::sanim::kPropRotConstant | tools::sanim::kPropTransConstant |
                        tools::sanim::kPropScaleConstant;
      node.rotQuats = {0.0f, 0.0f, 0.0f, 1.0f};
      node.trans = {0.0f, 0.0f, 0.0f};
      node.scale = {1.0f, 1.0f, 1.0f};
      a.nodes.push_back(node);
      tools::sanim::WriteAnimation(out, a, &errors);
    }
    if (!errors.empty()) std::abort();
    const std::vector<uint8_t>& bytes = out.Bytes();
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
      anim->FireCrossedCallbacks(0.5f, 0.25f);
      // The callbacks go before the interpreter whose records they carry.
      anim->Destroy();
    }
  }
  return 0;
}
