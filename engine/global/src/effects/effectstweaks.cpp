// The effects' developer tweak rows.
#include "engine/global/src/effects/effectstweaks.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/effects/effectsgroup.h"

#if !TZ_RELEASE

namespace {

// Keeps one row per script name in parallel static arrays, where slot i holds both the trigger and
// the label that its registered row points at. A static object registers the title rows before
// main, names are then appended as they arrive, and a poll turns a pressed trigger into a group
// looked up by its label. When TZ_RELEASE is set, stubs take the place of all of this.
u8 s_bQuickScriptEnable = false;
bool s_bRegistered = false;
TweakCFunc s_ScriptRows[FX_MAX_SCRIPT_TWEAKS];
char s_ScriptNames[FX_MAX_SCRIPT_TWEAKS][FX_SCRIPT_TWEAK_NAME_LENGTH + 1];
int s_nScriptRows = 0;

// Rows act through their records' triggers; the function itself has nothing to do.
void ScriptRowFunction() {}

}  // namespace

void fxRegisterEffectsTweaks() {
  if (s_bRegistered) return;
  s_bRegistered = true;
  static const Tweakable rows[] = {
      {TWEAK_Title, nullptr, "Effects", 0.0f, 0.0f, 0.0f, nullptr},
      {TWEAK_Bool, &s_bQuickScriptEnable, "quick_script_enable", 0.0f, 1.0f, 1.0f, nullptr},
      {TWEAK_Title, nullptr, "Scripts", 0.0f, 0.0f, 0.0f, nullptr},
  };
  TweakRegister(nullptr, rows, int(sizeof(rows) / sizeof(rows[0])), /*runtime=*/false);
}

namespace {
// The rows are there before the tweaker builds its menus.
struct EffectsTweakRegistration {
  EffectsTweakRegistration() { fxRegisterEffectsTweaks(); }
} s_EffectsTweakRegistration;
}  // namespace

void fxAddScriptTweak(const char* name) {
  if (name == nullptr) return;
  char label[FX_SCRIPT_TWEAK_NAME_LENGTH + 1];
  // Cuts the name to 63 characters before comparing, so two names that differ only after that
  // share one row.
  std::snprintf(label, sizeof(label), "%s", name);
  for (int i = 0; i < s_nScriptRows; ++i)
    if (std::strcmp(s_ScriptNames[i], label) == 0) return;
  if (s_nScriptRows == FX_MAX_SCRIPT_TWEAKS) return;
  // Slots are only ever appended, so the addresses given to the tweaker below stay valid.
  const int i = s_nScriptRows++;
  std::memcpy(s_ScriptNames[i], label, sizeof(label));
  s_ScriptRows[i].isActive = 0;
  s_ScriptRows[i].function = ScriptRowFunction;
  const Tweakable row = {TWEAK_Func, &s_ScriptRows[i], s_ScriptNames[i], 0.0f, 1.0f, 1.0f, nullptr};
  TweakRegister("Scripts", &row, 1, /*runtime=*/true);
}

int fxNumScriptTweaks() { return s_nScriptRows; }

EffectsGroup* fxTakeActivatedScriptTweak() {
  for (int i = 0; i < s_nScriptRows; ++i) {
    if (!s_ScriptRows[i].isActive) continue;
    // Cleared before the lookup, so one press gives one result even when the group is not loaded.
    // Other active rows wait for later calls, lowest slot first.
    s_ScriptRows[i].isActive = 0;
    return fxGetGroup(s_ScriptNames[i]);
  }
  return nullptr;
}

bool fxQuickScriptEnabled() { return s_bQuickScriptEnable != 0; }

#else

void fxRegisterEffectsTweaks() {}
void fxAddScriptTweak(const char*) {}
int fxNumScriptTweaks() { return 0; }
EffectsGroup* fxTakeActivatedScriptTweak() { return nullptr; }
bool fxQuickScriptEnabled() { return false; }

#endif
