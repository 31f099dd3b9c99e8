// The development program's tweaker task.
#include <iterator>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/pad/padmonkey.h"
#include "global/src/debug/tweakermenu.h"
#include "global/src/main/tweakertask.h"

// Turns pad input into developer menu commands and draws the result. Run settles the shared
// g_bTweaking flag first, so the press that opens the menu also draws it in that frame. It then
// sends at most one command to the menu before drawing.
bool sbTweakerWithJustZButton = false;

namespace {

const Tweakable TweakerTaskTweaks[] = {
    {TWEAK_Title, nullptr, "Tweaker", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &sbTweakerWithJustZButton, "Tweaker with just Z Button", 0.0f, 1.0f, 1.0f, nullptr},
};

// The comma expression makes the registration call during static initialisation and yields true
// whatever that call returns.
const bool s_bTweakerTaskTweaksRegistered =
    (TweakRegister(nullptr, TweakerTaskTweaks, static_cast<int>(std::size(TweakerTaskTweaks)), /*runtime=*/false),
     true);

// The d-pad actions in the order they are looked at, and their commands.
struct DirectionAction {
  ePadActions action;
  eTweakDirection direction;
};
constexpr DirectionAction kDirections[] = {
    {PAD_DPAD_LEFT, TWEAK_Left},
    {PAD_DPAD_RIGHT, TWEAK_Right},
    {PAD_DPAD_UP, TWEAK_Up},
    {PAD_DPAD_DOWN, TWEAK_Down},
};

}  // namespace

void TweakerTask::Run(float) {
  // While the pad monkey is enabled, the graphs and the per-frame service below are skipped too.
  if (g_bEnableLunaboxPadMonkey) return;
  cGlobalPad* pad = GetTweakerPad();

  // Turbo at 0.9 with aim at exactly 0.8 toggles; aim at 0.81 blocks it, even in Z-only mode.
  if (pad != nullptr && pad->JustPressed(PAD_TOGGLE_TWEAKER, true) &&
      (pad->GetPressure(PAD_TURBO, true) > TWEAKER_TOGGLE_PRESSURE || sbTweakerWithJustZButton) &&
      pad->GetPressure(PAD_AIM, true) <= TWEAKER_TOGGLE_PRESSURE) {
    g_bTweaking = !g_bTweaking;
    // Closing the menu keeps the graphs hidden if profiling is still on.
    ScrollingGraph::SetGraphsHidden(g_bTweaking || g_bProfiling);
  }

  ScrollingGraph::GetInstance().DisplayGraph();

  if (g_bTweaking && pad != nullptr) {
    const bool accelerate = pad->IsPressed(PAD_TWEAKER_ACCEL, true);
    bool commanded = false;
    for (const DirectionAction& d : kDirections) {
      if (!pad->JustPressed(d.action, true)) continue;
      TweakUpdate(d.direction, accelerate);
      commanded = true;
      // Table order decides ties: left and up pressed together send only left.
      break;
    }
    if (!commanded && pad->JustPressed(PAD_TWEAKER_BACK, true)) TweakUpdate(TWEAK_Back, false);
    TweakDraw(GLV_Debug);
  }

  ExecuteTweakerFunctions(nullptr);
}
