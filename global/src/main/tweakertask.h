// The tweaker task: once per frame in every game state it opens and closes the
// developer tweaker's menu from the first connected of pads 0 and 1, passes
// the pad's directional commands to the menu, draws it and the scrolling
// graphs, and runs the tweaker tree's per-frame service.
//
// The menu opens and closes with the tweaker toggle action (Z) pressed while
// the turbo action's pressure (R) is above 0.8 and the aim action's (L) is 0.8
// or less; with "Tweaker with just Z Button" on the turbo is not needed.  While
// it is open the d-pad moves and changes (the accelerate action, A, moves five
// lines and changes eight steps) and the back action (B) closes the folder.
// The release program keeps a task of that name that picks its pad and
// changes nothing.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/pad/padmanager.h"

// Pressure the turbo action must pass, and the aim action must not, to toggle.
constexpr float TWEAKER_TOGGLE_PRESSURE = 0.8f;

class TweakerTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Tweaker"; }

  // Pad 0, or pad 1 when pad 0 is not connected (null before the pads exist).
  static cGlobalPad* GetTweakerPad();
};

#if !TZ_RELEASE
// The row "Tweaker with just Z Button": the toggle needs no turbo pressure.
extern bool sbTweakerWithJustZButton;
#endif
