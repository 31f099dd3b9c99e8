// Fuzz target: the formation sets' loader over arbitrary ini text, checking
// what the evaluators rely on: at most 42 formations a set, numbers running on
// across the sets, names terminated, spots on the pitch with their box and
// centre, and every loaded formation found again by its number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "global/src/ai/field.h"
#include "global/src/ai/formation.h"

namespace {

bool OnPitch(const tzVector2& v) {
  return v.x >= -FIELD_GOAL_LINE_X - 1e-3f && v.x <= FIELD_GOAL_LINE_X + 1e-3f &&
         v.y >= -FIELD_SIDE_LINE_Y - 1e-3f && v.y <= FIELD_SIDE_LINE_Y + 1e-3f;
}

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

  FormationManager::LoadFormationSetsFromText(text);
  const s32 count = FormationManager::m_NumFormationSets;
  if (count < 0 || count > FORMATION_MAX_SETS) std::abort();
  s32 id = 0;
  for (s32 s = 0; s < count; ++s) {
    const FormationSet* set = FormationManager::GetFormationSet(s);
    if (set == nullptr || set->m_ID != s) std::abort();
    if (set->m_NumFormationDefs < 0 || set->m_NumFormationDefs > FORMATION_MAX_PER_SET) std::abort();
    for (s32 f = 0; f < set->m_NumFormationDefs; ++f, ++id) {
      const FormationSpec& formationDef = set->m_FormationDefArray[f];
      if (formationDef.m_ID != id) std::abort();
      if (std::memchr(formationDef.m_Name, '\0', sizeof formationDef.m_Name) == nullptr) std::abort();
      for (const FormationPos& pos : formationDef.m_Positions) {
        if (!OnPitch(pos.m_Location)) std::abort();
        if (pos.m_Location.x < formationDef.m_v2Min.x || pos.m_Location.x > formationDef.m_v2Max.x) std::abort();
        if (pos.m_Location.y < formationDef.m_v2Min.y || pos.m_Location.y > formationDef.m_v2Max.y) std::abort();
      }
      if (!OnPitch(formationDef.m_v2Center) || !OnPitch(formationDef.GetKeySpot())) std::abort();
      if (FormationEval::FindFormationDef(id) != &formationDef) std::abort();
    }
  }
  // The kick-off formations are found exactly when loaded.
  if ((FormationEval::FindFormationDef(FORMATION_OFF_DEF_KICKOFF_NEUTRAL) != nullptr) != (id > 0)) std::abort();
  FormationManager::UnloadFormationSets();
  std::free(text);
  return 0;
}
