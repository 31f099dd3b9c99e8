// Fuzz target: font descriptions over arbitrary bytes.  The input is copied
// into an exact-size buffer (a read past it is caught); an accepted font
// converts a text with characters it may lack and escapes, measures every
// code, lays the text out in a narrow box and draws it, row by row and as a
// whole, on both passes, with and without a count.  The frame's memory is
// reused for every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "fuzz/fuzz_graphics.h"

namespace {

void SetUpOnce() { fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kMatricesAndViews); }

// Every character class a text can hold: plain, beyond 0x7E, missing, escapes
// of every kind, one left open at the end.
const char16_t kText[] = u"Hello {clr:FF0000}red{clr:p} W\u00E9 {nbs}x{p}{{}\u0416\u00FF AVAVAV {0} {clr:12";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  std::vector<char> bytes(data, data + size);
  tzFont font;
  if (!font.Load("fe/fonts/fuzz", bytes.data(), static_cast<u32>(bytes.size()), 1)) return 0;

  unsigned short codes[256];
  const FontCharString s(reinterpret_cast<const unsigned short*>(kText), &font, codes, 256);
  u32 sum = 0;
  // Every code the font has, after each of a few others (absent ones report).
  for (u32 code = 0; code < FONT_EXTENDED_CODE_BASE + font.m_ExtendedGlyphCount; ++code) {
    if (font.GetGlyph(u16(code)) == nullptr) continue;
    for (u16 previous : {u16(0), u16('A'), u16(FONT_EXTENDED_CODE_BASE), u16(code)}) {
      if (previous == 0 || font.GetGlyph(previous) != nullptr) sum += font.GetCharWidth(u16(code), previous);
    }
  }
  StringDrawInfo info = {};
  tzTextBox::ProcessString(&s, &font, tzVector2{{{60.0f, 40.0f}}}, AlignCenter | VAlignBottom, nullptr, info);
  tzColour white;
  white.Set(255, 255, 255, 255);
  tzTextBox::DrawString(info, tzVector2{{{0.0f, 0.0f}}}, white, GLV_Anark);
  font.SetScissorBox(ScissorBox{0, 0, 100, 100});
  font.DrawString(GLV_Anark, s, tzVector2{{{10.0f, 10.0f}}}, white, white, -1, PASS_TextAndEffect, true, nullptr, nullptr);
  font.DrawString(GLV_Anark, s, tzVector2{{{10.0f, 10.0f}}}, white, white, 7, PASS_Effect, false, nullptr, nullptr);
  gl_ViewReset();
  for (u32 pool = 0; pool < GLXPool_Num; ++pool) n_frame[i_frame][pool] = 0;
  return sum == 0xFFFFFFFFu;
}
