// The base of every overlay shown over a running match: where it sits on the
// screen and the game states it shows in.
//
// The overlay manager hides an overlay when the program enters a game state
// outside its visibility mask, remembering in mWasLastVisible whether it was
// showing, and shows it again on entering a state inside the mask only when it
// was (OverlayManager::HandleStateTransition).  The mask holds game-state bits
// (global/src/main/gameclock.h): 1 paused, 2 match play, 0x10 automatic
// replay; every bit set shows the overlay in every state.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"

// Where an overlay sits on the screen.
enum ScreenPosition : s32 { POSITION_TOP = 9, POSITION_BOTTOM = 10, POSITION_ALL = 12 };

// Every game state.
constexpr u32 OVERLAY_VISIBLE_ALWAYS = 0xFFFFFFFFu;

class BaseOverlayHandler : public BaseSceneHandler {
public:
  BaseOverlayHandler(ScreenPosition position, u32 visibilityMask)
      : mPosition(position), mVisibilityMask(visibilityMask) {}

  // Whether the overlay's mask holds the game state (a state's bit).
  bool IsVisibleInState(u32 state) const { return (mVisibilityMask & state) != 0; }

  ScreenPosition mPosition;
  u32 mVisibilityMask;
  // Whether the overlay was showing when a state change last hid it.
  bool mWasLastVisible = false;
};
