// Fuzz target: the templates file reader over arbitrary bytes, in the bundle
// form and in the quick one-template form, then every template it kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/effects/effectstemplate.h"

namespace {

// The readers take heap buffers and free them; an exact-size copy, so reading
// one byte past the end is caught.
void* HeapCopy(const std::uint8_t* data, std::size_t size) {
  void* block = tzMalloc(u32(size > 0 ? size : 1));
  if (size > 0) std::memcpy(block, data, size);
  return block;
}

// A template the reader finished is always drawable: a frame count with a table.
void CheckTemplate(const EffectsTemplate* t) {
  if (t == nullptr) return;
  const s32 f = t->m_nFrames;
  if (f != 1 && f != 4 && f != 9 && f != 16 && f != 25 && f != 36) std::abort();
  if (t->m_eEmitter < Emitter_Circle || t->m_eEmitter >= Emitter_Num) std::abort();
  if (t->m_eBlend < EfBlend_Normal || t->m_eBlend >= EfBlend_Num) std::abort();
  if (t->m_eBillboard < EfBill_Billboard || t->m_eBillboard >= EfBill_Num) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  fxLoadTemplateBundle(HeapCopy(data, size), u32(size), "fuzz");
  // Names a fuzzer finds easily.
  for (const char* name : {"a", "b", "fire", "t"}) {
    u32 h = 0xFFFFFFFFu;
    for (const char* c = name; *c; ++c) h = h * 33 + u8(*c);
    CheckTemplate(fxGetTemplate(h));
  }
  fxUnloadTemplates();

  EffectsTemplate* quick = fxLoadSingleTemplate(HeapCopy(data, size), u32(size), "fuzz");
  CheckTemplate(quick);
  fxFreeTemplate(quick);
  return 0;
}
