// Fuzz target: the scripts file reader over arbitrary bytes, with a few
// templates loaded for its entries to bind to, then every group it kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"

namespace {

const char kTemplates[] = "begin a\nnumber 1 0\nend\nbegin b\nnumber 2 0\nend\nbegin spark\nend\n";

void* HeapCopy(const void* data, std::size_t size) {
  void* block = tzMalloc(u32(size > 0 ? size : 1));
  if (size > 0) std::memcpy(block, data, size);
  return block;
}

// Every entry the reader kept names a loaded template and sane enumerations.
void CheckGroup(const EffectsGroup* g) {
  if (g == nullptr) return;
  if (g->m_nNumSpecs < 0 || (g->m_nNumSpecs > 0) != (g->m_pSpecs != nullptr)) std::abort();
  for (s32 i = 0; i < g->m_nNumSpecs; ++i) {
    const EffectsSpec& s = g->m_pSpecs[i];
    if (s.m_pTemplate == nullptr) std::abort();
    if (s.m_eAttach < FXBind_Emitter || s.m_eAttach >= FXBind_Num) std::abort();
    if (s.m_eJointBinding < JB_Normal || s.m_eJointBinding >= JB_Num) std::abort();
    if (s.m_pTerrainSpec != nullptr && s.m_pTerrainSpec->m_uNumTerrains > FX_MAX_TERRAIN_NAMES) std::abort();
    if (s.m_pTerrainSpec != nullptr) s.m_pTerrainSpec->HasTerrain(tzStringHash("grass"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  fxLoadTemplateBundle(HeapCopy(kTemplates, sizeof(kTemplates) - 1), u32(sizeof(kTemplates) - 1), "fuzz");
  fxLoadGroupBundle(HeapCopy(data, size), u32(size), "fuzz");
  for (const char* name : {"a", "b", "g", "x"}) CheckGroup(fxGetGroup(name));
  fxUnloadGroups();
  fxUnloadTemplates();
  return 0;
}
