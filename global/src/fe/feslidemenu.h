// FESlideMenu: a menu whose entries are the slides of one component
// instance.  Moving to an entry makes its slide the component's active slide
// (restarting the slide's animation), so the art of each slide shows which
// entry is highlighted; accepting an entry calls its callback.
#pragma once

#include "engine/global/src/core/function.h"
#include "engine/global/src/core/types.h"

class TLComponentInstance;

class FESlideMenu {
public:
  // ---- constants
  static constexpr u8 MAX_MENU_ITEMS = 16;

  // The callback slots of an entry.
  enum ItemStates { ON_INVALID = -1, ON_APPLY = 0, ON_HIGHLIGHT = 1, NUM_STATES = 2 };

  // One entry: the lower-case name hash of its slide, and what is called when
  // it is accepted (ON_APPLY) and when it becomes the current entry
  // (ON_HIGHLIGHT); either may be empty.
  struct MenuItem {
    u32 m_slideHash = 0;
    Function0<void> m_callbacks[NUM_STATES];
  };

  // The menu over the component's slides, not owned; entry 0 current, no
  // wrapping, input not locked.
  explicit FESlideMenu(TLComponentInstance* component) : m_pMenuComp(component) {}

  // ---- building
  // Adds an entry for the slide, with a copy of its select callback when one
  // is given.  A menu holding MAX_MENU_ITEMS entries refuses more (reported).
  void AddMenuItem(const char* slideName);
  void AddMenuItem(const char* slideName, const Function0<void>& onSelect);

  // ---- moving (false when input is locked or nothing changed)
  // The next entry, from the last to the first only when wrapping is on (a
  // single entry is then selected again).
  bool NextItem();
  // The previous entry, from the first to the last only when wrapping is on.
  bool PrevItem();
  // Makes the entry current when it differs from the current one and exists.
  void SetSlideByIndex(u8 index);
  // Calls the current entry's select callback; false when input is locked or
  // the entry has none.  Owners play their accept sound only on true.
  bool ApplyFunction();
  // Shows the current entry's slide.
  void UpdatePresentation();

  // ---- state
  MenuItem m_menuItems[MAX_MENU_ITEMS];
  u8 m_size = 0;
  u8 m_currentSlide = 0;
  bool m_doWrapAround = false;
  TLComponentInstance* m_pMenuComp;
  bool m_lockInput = false;
  // For the owner's use.
  void* m_callbackParam = nullptr;
  // A randomising selection's state; no menu of this program randomises.
  s32 mLastChosenSlide = -1;
  s32 mLastRandomSlide = -1;
  s32 mNumCyclesRemaining = 0;
  f32 mRandDeltaTime = 0.0f;

private:
  // Stores an entry; false (reported) when the menu is full.
  bool Add(const char* slideName, MenuItem** item);
  // Makes the entry current, shows its slide and calls its highlight callback.
  void MoveTo(u8 index);
};
