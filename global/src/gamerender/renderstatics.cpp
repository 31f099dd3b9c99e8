// The match rendering's program-wide objects built before the program's entry
// runs, in the one order they are built in: the flare handler with its empty
// lists of halos and glows, then the developer menu's tables of the match
// rendering, in their menu order.  Each table is defined beside the
// values it tunes; the tables are constant data, so they are complete before
// any registration runs.  The release program has no tweaker and no tables.
#include "engine/global/src/debug/tweak.h"
#include "global/src/gamerender/lighteffects.h"

FlareHandler FlareHandler::instance;

#if !TZ_RELEASE
extern const Tweakable jumbotron_tweaks[8];
extern const Tweakable crowd_tweaks[5];
extern const Tweakable flare_tweaks[2];
extern const Tweakable photoflash_tweaks[3];

namespace {

template <int N>
void Register(const char* path, const Tweakable (&table)[N]) {
  TweakRegister(path, table, N, /*runtime=*/false);
}

// The menu's order: the boss ("Game"), the indicators, the super-shot arrow
// and meter, then the big screen and the crowd, then the side-line
// explodables ("render"), the flares, the photo flashes and the electric
// fence.  A table joins at its place when its values are built.
bool RegisterRenderTweaks() {
  Register("Render", jumbotron_tweaks);
  Register("Render", crowd_tweaks);
  Register("Render", flare_tweaks);
  Register("Render", photoflash_tweaks);
  return true;
}
const bool s_bRenderTweaksRegistered = RegisterRenderTweaks();

}  // namespace
#endif
