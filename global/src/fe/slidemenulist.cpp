// Slide option lists.
#include "global/src/fe/slidemenulist.h"

#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"

// Fills a spinner with one heap-allocated item for each numbered slide of a component, up to the
// list's limit. Moving through the list then runs SetSlide, which activates the current item's
// slide, and the destructor deletes the items.
SlideMenuList::~SlideMenuList() {
  for (int i = 0; i < mNumItemsAdded; ++i) {
    delete mMenuItems[i].mType;
    mMenuItems[i].mType = nullptr;
  }
}

void SlideMenuList::SetSlide() {
  if (!HasCurrent()) return;
  SlideMenuItem* item = mMenuItems[mCurrentIndex].mType;
  if (item == nullptr || item->mComponentInstance == nullptr) return;
  item->mComponentInstance->SetActiveSlide(item->mSlideMenuHash);
}

int SlideMenuList::BuildFromSlides(int initialValue, bool wrap) {
  if (mComponentInstance == nullptr) return mNumItemsAdded;
  const Callback none;
  const Callback showSlide(Bind<void>(MemFun(&SlideMenuList::SetSlide), this));
  for (int k = 1;; ++k) {
    char name[FE_NAME_LENGTH];
    std::snprintf(name, sizeof(name), SLIDE_NAME_FORMAT, k);
    mComponentInstance->SetActiveSlide(name);
    // The end is found by trying: after a name the component lacks, no slide is active. With
    // Slide1 to Slide3, k = 4 stops the loop.
    if (mComponentInstance->GetActiveSlide() == nullptr) break;
    if (mNumItemsAdded >= MENU_LIST_MAX_ITEMS) {
      OSReport("SlideMenuList: slide \"%s\" and those after it refused: the list holds its %d items\n", name,
               MENU_LIST_MAX_ITEMS);
      break;
    }
    SlideMenuItem* item = new SlideMenuItem;
    item->mSlideMenuHash = tzStringLowerHash(name);
    item->mComponentInstance = mComponentInstance;
    item->mUserEnumType = k - 1;
    AddItem(item, none, showSlide, none);
  }
  if (mNumItemsAdded > 0) {
    // An initialValue outside the list, such as 3 or -1 with three items, selects item 0.
    SetCurrent(initialValue >= 0 && initialValue < mNumItemsAdded ? initialValue : 0);
  }
  if (wrap) mFlags |= MENU_LIST_FLAG_WRAP;
  return mNumItemsAdded;
}
