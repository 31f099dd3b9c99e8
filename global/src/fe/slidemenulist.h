// Slide option lists: a menu list over the slides of one component instance,
// used as a spinner.  Item k shows slide "Slide<k+1>"; highlighting an item
// makes its slide the component's active slide.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/fe/menulist.h"

class TLComponentInstance;

// One value of the spinner.
class SlideMenuItem {
public:
  virtual ~SlideMenuItem() = default;

  // The lower-case name hash of the value's slide, -1 until set.
  u32 mSlideMenuHash = 0xFFFFFFFFu;
  TLComponentInstance* mComponentInstance = nullptr;
  // The owner's value for this item, normally its position.
  int mUserEnumType = 0;
};

class SlideMenuList : public MenuList<SlideMenuItem> {
public:
  // The "Slide<k>" slides are named from this pattern.
  static constexpr const char* SLIDE_NAME_FORMAT = "Slide%d";

  explicit SlideMenuList(TLComponentInstance* component = nullptr) : mComponentInstance(component) {}
  // Deletes every item it added.
  ~SlideMenuList() override;

  // Shows the current item's slide on its component.  Owners install it,
  // bound to the list, as every item's highlight callback.
  void SetSlide();
  // Nothing.
  virtual void Update(float dt) {}

  // The option menus' build: for k = 1, 2, ... an item for the slide
  // "Slide<k>" of the component (value k - 1), up to the first k without one;
  // then the item of initialValue becomes current, and wrapping is switched
  // on when asked.  The items' highlight shows their slide.  Returns the
  // number of items.
  int BuildFromSlides(int initialValue, bool wrap);

  bool mInputLocked = false;
  TLComponentInstance* mComponentInstance;
};
