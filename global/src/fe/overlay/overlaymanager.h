// The match's overlays (HUD, goal, text, demo, loading) on their own stack.
//
// Interim: overlays are recorded only; nothing is drawn.
#pragma once

#include "global/src/fe/frontend.h"

class OverlayManager : public SceneStack, public tzSingleton<OverlayManager> {
public:
  ~OverlayManager() { PopEntireStack(); }
  // The overlays' game-event handler (all groups).
  static void FEEventHandler(Event* event, void* param);
  // Told of every program state change while it exists.
  void HandleStateTransition(unsigned from, unsigned to) {}
  // The messenger of cup and tournament matches goes.
  void DestroyMessengerManager() {}
};
