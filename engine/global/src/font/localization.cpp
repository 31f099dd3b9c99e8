// Localisation (interim: the language is kept, nothing is read).
#include "engine/global/src/font/localization.h"

tzLocalization* g_pLocalization = nullptr;

void tzLocalization::Initialize() {
  if (g_pLocalization == nullptr) g_pLocalization = new tzLocalization();
}

bool tzLocalization::Load(tzLanguage language, bool) {
  m_eLanguage = language;
  m_bLoaded = true;
  return true;
}

void tzLocalization::Free() { m_bLoaded = false; }
