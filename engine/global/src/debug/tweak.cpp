// The tweaker's registration records and runtime row store.
#include "engine/global/src/debug/tweak.h"

#if !TZ_RELEASE

#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

// Plain arrays, zero before any constructor runs: tables register from other
// units' static initialisation, in whatever order those run.
t_tweakInitRecord gTweakerInitRecords[TWEAK_MAX_INIT_RECORDS];
s32 numInitRecords = 0;
Tweakable runtimeTweakables[TWEAK_MAX_RUNTIME_TWEAKABLES];
char runtimeTweakableNames[TWEAK_MAX_RUNTIME_TWEAKABLES][TWEAK_NAME_SIZE];
s32 numRuntimeTweakables = 0;

void TweakRegister(const char* path, const Tweakable* table, int count, bool runtime) {
  const char* folder = path ? path : "";
  if (count < 0 || (count > 0 && table == nullptr)) {
    OSReport("TweakRegister: refused table \"%s\": %d rows at %p\n", folder, count,
             static_cast<const void*>(table));
    return;
  }
  if (numInitRecords >= TWEAK_MAX_INIT_RECORDS) {
    OSReport("TweakRegister: refused table \"%s\": all %d registration records are used\n", folder,
             TWEAK_MAX_INIT_RECORDS);
    return;
  }
  if (runtime && count > TWEAK_MAX_RUNTIME_TWEAKABLES - numRuntimeTweakables) {
    OSReport("TweakRegister: refused runtime table \"%s\": %d rows, %d of %d runtime slots left\n", folder,
             count, TWEAK_MAX_RUNTIME_TWEAKABLES - numRuntimeTweakables, TWEAK_MAX_RUNTIME_TWEAKABLES);
    return;
  }

  t_tweakInitRecord& record = gTweakerInitRecords[numInitRecords];
  if (runtime) {
    record.pTweaks = &runtimeTweakables[numRuntimeTweakables];
    for (int i = 0; i < count; ++i) {
      Tweakable& copy = runtimeTweakables[numRuntimeTweakables];
      char* name = runtimeTweakableNames[numRuntimeTweakables];
      copy = table[i];
      tzStrNCpy(name, table[i].name ? table[i].name : "", TWEAK_NAME_SIZE);
      copy.name = name;
      ++numRuntimeTweakables;
    }
  } else {
    record.pTweaks = table;
  }
  tzStrNCpy(record.parent, folder, TWEAK_NAME_SIZE);
  record.numTweaks = count;
  // Building the record into the tweaker's tree is the menu's work; until it
  // exists every record waits here unprocessed.
  record.processed = 0;
  ++numInitRecords;
}

#endif  // !TZ_RELEASE
