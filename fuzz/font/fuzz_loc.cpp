// Fuzz target: string tables ".loc" over arbitrary files, taken as English
// and as French.  An accepted table has every string looked up by its hash
// (and a hash next to each), converted into a small font's glyph codes and
// laid out in a narrow box.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/font/tzfont.h"

namespace {

const char kFont[] =
    "P 64 00 01 00 greyscale 00 english\r\nH 16 00 16 00 12 00 13 00 02\r\nC 100 00 1600\r\n"
    "G 32 00 05 00 00\r\nG 48 00 06 04 00\r\nG 65 00 07 05 01\r\nG 97 00 06 04 00\r\nG 233 00 06 04 00\r\n"
    "K 65 97 -2\r\nE\r\n";

tzFont& Font() {
  static tzFont* font = nullptr;
  if (font == nullptr) {
    tzInitMemory();
    font = new tzFont();
    font->Load("fe/fonts/fuzz", kFont, sizeof(kFont) - 1, 1);
  }
  return *font;
}

void LayOut(const unsigned short* text) {
  unsigned short codes[512];
  const FontCharString s(text, &Font(), codes, 512);
  StringDrawInfo info = {};
  tzTextBox::ProcessString(&s, &Font(), tzVector2{{{40.0f, 30.0f}}}, VAlignCenter, nullptr, info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Font();
  for (tzLocalization::tzLanguage language : {tzLocalization::LangEnglish, tzLocalization::LangFrench}) {
    void* file = TZ_MALLOC(size > 0 ? u32(size) : 1, LOC_FILE_ALIGNMENT, false, "fuzz");
    if (size > 0) std::memcpy(file, data, size);
    tzLocalization loc;
    if (!loc.Adopt(file, u32(size), language, "fuzz.loc")) continue;
    for (u32 i = 0; i < loc.GetStringCount(); ++i) {
      const u32 hash = loc.m_LookupTable[i].HashValue;
      LayOut(loc.GetString(hash));
      LayOut(loc.GetString(hash + 1));
    }
    loc.Free();
  }
  return 0;
}
