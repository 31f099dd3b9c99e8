// The match's overlays (HUD, goal, text, demonstration, the loading scene and
// the in-game menus), pushed onto the one scene stack like every scene.
//
// Interim: the overlays' own behaviour (sliding the HUD, the goal and text
// overlays' events, the messenger) is not built yet; pushes and pops load and
// remove their scenes as the game scene managers do.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "global/src/fe/gamescenemanager.h"

class Event;

class OverlayManager : public BaseGameSceneManager, public tzSingleton<OverlayManager> {
public:
  ~OverlayManager() override { PopEntireStack(); }
  // The overlays' game-event handler (all groups).
  static void FEEventHandler(Event* event, void* param);
  // Once a frame from the front end's state machine.
  void Update(float dt) {}
  // Told of every program state change while it exists.
  void HandleStateTransition(unsigned from, unsigned to) {}
  // The messenger of cup and tournament matches goes.
  void DestroyMessengerManager() {}
#if TZ_RELEASE
  // A demonstration match shows its slide.
  void ShowDemoSlide() {}
#endif
};
