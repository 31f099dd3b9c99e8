// FESlideMenu: moving through a component's slides.
#include "global/src/fe/feslidemenu.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "sdk/os/os.h"

// Holds a fixed array of slide hashes with callbacks and a current index, and turns index changes
// into SetActiveSlide calls on the component. NextItem and PrevItem work out the new index and go
// through MoveTo, while SetSlideByIndex does its own switch. Adding entries shows nothing: a slide
// appears on the first move or on UpdatePresentation. m_lockInput stops stepping and accepting,
// but not SetSlideByIndex.
bool FESlideMenu::Add(const char* slideName, MenuItem** item) {
  if (m_size == MAX_MENU_ITEMS) {
    OSReport("FESlideMenu: entry \"%s\" refused: the menu holds its %u entries\n", slideName, MAX_MENU_ITEMS);
    return false;
  }
  *item = &m_menuItems[m_size++];
  (*item)->m_slideHash = tzStringLowerHash(slideName);
  return true;
}

void FESlideMenu::AddMenuItem(const char* slideName) {
  MenuItem* item = nullptr;
  Add(slideName, &item);
}

void FESlideMenu::AddMenuItem(const char* slideName, const Function0<void>& onSelect) {
  MenuItem* item = nullptr;
  // In a full menu item stays null, so the callback is stored only after Add succeeds.
  if (Add(slideName, &item)) item->m_callbacks[ON_APPLY] = onSelect;
}

void FESlideMenu::MoveTo(u8 index) {
  m_currentSlide = index;
  // The slide changes before the highlight callback runs. The index is not checked here; callers
  // keep it below m_size.
  m_pMenuComp->SetActiveSlide(m_menuItems[index].m_slideHash);
  const Function0<void>& highlight = m_menuItems[index].m_callbacks[ON_HIGHLIGHT];
  if (!highlight.IsEmpty()) highlight();
}

bool FESlideMenu::NextItem() {
  if (m_lockInput || m_size == 0) return false;
  if (m_currentSlide + 1 < m_size) {
    MoveTo(static_cast<u8>(m_currentSlide + 1));
    return true;
  }
  // Wrapping a menu of one entry selects it again.
  if (!m_doWrapAround) return false;
  MoveTo(0);
  return true;
}

bool FESlideMenu::PrevItem() {
  if (m_lockInput || m_size == 0) return false;
  if (m_currentSlide > 0) {
    MoveTo(static_cast<u8>(m_currentSlide - 1));
    return true;
  }
  if (!m_doWrapAround) return false;
  MoveTo(static_cast<u8>(m_size - 1));
  return true;
}

void FESlideMenu::SetSlideByIndex(u8 index) {
  // Choosing the current entry again does nothing, so its slide does not restart.
  if (index == m_currentSlide || index >= m_size) return;
  // The highlight first, then the slide.
  m_currentSlide = index;
  const Function0<void>& highlight = m_menuItems[index].m_callbacks[ON_HIGHLIGHT];
  if (!highlight.IsEmpty()) highlight();
  m_pMenuComp->SetActiveSlide(m_menuItems[index].m_slideHash);
}

bool FESlideMenu::ApplyFunction() {
  if (m_lockInput) return false;
  const MenuItem& item = m_menuItems[m_currentSlide];
  const Function0<void>& apply = item.m_callbacks[ON_APPLY];
  if (apply.IsEmpty()) return false;
  apply();
  return true;
}

void FESlideMenu::UpdatePresentation() { m_pMenuComp->SetActiveSlide(m_menuItems[m_currentSlide].m_slideHash); }
