// Localised string tables and the fonts that show them.
//
// Interim: no string table or font is read; the language asked for is kept.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"

class tzLocalization {
public:
  // The languages of the string tables (32-bit).
  enum tzLanguage : s32 {
    LangEnglish = 0,
    LangFrench = 1,
    LangGerman = 2,
    LangSpanish = 3,
    LangItalian = 4,
    LangJapanese = 5,
    LangUKEnglish = 6,
    LangLongestStrings = 7,
    LangYemp = 8,   // the developers' test language
  };

  // Once at start-up: makes g_pLocalization.
  static void Initialize();
  // Loads the language's string table; false when it cannot be read.
  bool Load(tzLanguage language, bool flag);
  // Frees the loaded string table.
  void Free();
  // The language of the loaded table (English before any load).
  tzLanguage GetLanguage() const { return m_eLanguage; }

  tzLanguage m_eLanguage = LangEnglish;
  bool m_bLoaded = false;
};

extern tzLocalization* g_pLocalization;

// The fonts of the front end and the match, rebuilt on every transition.
class FontManager : public tzSingleton<FontManager> {
public:
  // Loads the font file under a name and a font name.
  void LoadFont(const char* file, const char* name, const char* fontName) {}
};
