// Menu lists: a vertical list of up to sixteen items, each with a select,
// a highlight and an unhighlight callback, an object handed to them and a
// disabled flag.  The scenes move a list with the pad (Previous on up, Next
// on down) and play their own sounds around the moves.
//
// A list of component instances does not own them (they belong to the
// package); destroying the list destroys only the callbacks.
#pragma once

#include "engine/global/src/core/function.h"
#include "engine/global/src/core/types.h"
#include "sdk/os/os.h"

// ---- constants -------------------------------------------------------------------

constexpr int MENU_LIST_MAX_ITEMS = 16;
// `MenuList::mFlags`: moves wrap at the ends; moves step over disabled items.
constexpr int MENU_LIST_FLAG_WRAP = 1;
constexpr int MENU_LIST_FLAG_SKIP_DISABLED = 2;

// ---- items -----------------------------------------------------------------------

template <typename T>
struct MenuItem {
  // The callbacks, in order: select, highlight, unhighlight.  Each may be empty.
  enum { CB_SELECT = 0, CB_HIGHLIGHT = 1, CB_UNHIGHLIGHT = 2, NUM_CALLBACKS = 3 };

  Function<void (*)(T*)> mCallbacks[NUM_CALLBACKS];
  T* mType = nullptr;
  bool mDisabled = false;
};

// ---- the list ----------------------------------------------------------------------

template <typename T>
class MenuList {
public:
  typedef Function<void (*)(T*)> Callback;

  MenuList() = default;
  virtual ~MenuList() = default;
  MenuList(const MenuList&) = delete;
  MenuList& operator=(const MenuList&) = delete;

  // Fills the next item; false (reported) once the list holds its sixteen.
  bool AddItem(T* object, const Callback& onSelect, const Callback& onHighlight, const Callback& onUnhighlight) {
    if (mNumItemsAdded >= MENU_LIST_MAX_ITEMS) {
      OSReport("MenuList: item refused: the list holds its %d items\n", MENU_LIST_MAX_ITEMS);
      return false;
    }
    MenuItem<T>& item = mMenuItems[mNumItemsAdded++];
    item.mType = object;
    item.mCallbacks[MenuItem<T>::CB_SELECT] = onSelect;
    item.mCallbacks[MenuItem<T>::CB_HIGHLIGHT] = onHighlight;
    item.mCallbacks[MenuItem<T>::CB_UNHIGHLIGHT] = onUnhighlight;
    item.mDisabled = false;
    return true;
  }

  // Calls the current item's select callback when it has one and is enabled;
  // true when it ran.  The owner plays its accept sound either way.
  bool Select() {
    if (!HasCurrent()) return false;
    MenuItem<T>& item = mMenuItems[mCurrentIndex];
    if (item.mDisabled || item.mCallbacks[MenuItem<T>::CB_SELECT].IsEmpty()) return false;
    item.mCallbacks[MenuItem<T>::CB_SELECT](item.mType);
    return true;
  }

  // One item up or down, by the wrap and skip-disabled flags; false when
  // nothing moved.  A one-item wrapping list lands on its own item, which is
  // unhighlighted and highlighted again.
  bool Previous() { return Move(-1); }
  bool Next() { return Move(+1); }

  // Unhighlights the current item, makes index current and highlights it.
  // An index outside the items is refused.
  void SetCurrent(int index) {
    if (index < 0 || index >= mNumItemsAdded) {
      OSReport("MenuList: item %d is not one of the %d items\n", index, mNumItemsAdded);
      return;
    }
    Call(mCurrentIndex, MenuItem<T>::CB_UNHIGHLIGHT);
    mCurrentIndex = index;
    Call(mCurrentIndex, MenuItem<T>::CB_HIGHLIGHT);
  }

  bool HasCurrent() const { return mCurrentIndex >= 0 && mCurrentIndex < mNumItemsAdded; }

  MenuItem<T> mMenuItems[MENU_LIST_MAX_ITEMS];
  int mCurrentIndex = 0;
  int mNumItemsAdded = 0;
  // Kept with the list; the moves read mFlags.
  bool mWrapList = false;
  int mFlags = 0;

private:
  // The candidate step by step: past an end it stops (or wraps), past a
  // disabled item it goes on when skipping, each item tried at most once.
  bool Move(int step) {
    if (mNumItemsAdded <= 0) return false;
    const bool wrap = (mFlags & MENU_LIST_FLAG_WRAP) != 0;
    const bool skip = (mFlags & MENU_LIST_FLAG_SKIP_DISABLED) != 0;
    int candidate = mCurrentIndex;
    for (int tries = 0; tries < mNumItemsAdded; ++tries) {
      candidate += step;
      if (candidate < 0 || candidate >= mNumItemsAdded) {
        if (!wrap) return false;
        candidate = (candidate + mNumItemsAdded) % mNumItemsAdded;
      }
      if (!skip || !mMenuItems[candidate].mDisabled) {
        SetCurrent(candidate);
        return true;
      }
    }
    return false;   // every item disabled
  }

  void Call(int index, int which) {
    if (index < 0 || index >= mNumItemsAdded) return;
    MenuItem<T>& item = mMenuItems[index];
    if (!item.mCallbacks[which].IsEmpty()) item.mCallbacks[which](item.mType);
  }
};
