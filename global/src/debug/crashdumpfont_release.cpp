// The crash screen's bitmap font: the debug font's 8 x 8 shapes, one column in
// from the cell's left edge and drawn two rows high, with a row free above and
// below.
#include <array>

#include "engine/global/src/gl/glfontglyphs.h"
#include "global/src/debug/crashdump.h"

namespace {

constexpr std::array<u8, CRASHDUMP_FONT_BYTES> WidenDebugFont() {
  std::array<u8, CRASHDUMP_FONT_BYTES> font{};
  for (int code = CRASHDUMP_FIRST_CODE; code <= CRASHDUMP_LAST_CODE; ++code) {
    const u8* rows = gl_FontGlyphRows[code - GL_FONT_FIRST_CHAR];
    const int glyph = (code - CRASHDUMP_FIRST_CODE) * CRASHDUMP_GLYPH_BYTES;
    // Each of the 8 rows twice, from the cell's second row: 11 bits a row,
    // the shape shifted one column right.
    for (u32 row = 0; row < GL_FONT_GLYPH_SIZE; ++row) {
      for (int twice = 0; twice < 2; ++twice) {
        const int at = glyph + (1 + 2 * static_cast<int>(row) + twice) * CRASHDUMP_GLYPH_ROW_BYTES;
        font[at] = static_cast<u8>(rows[row] >> 1);
        font[at + 1] = static_cast<u8>((rows[row] & 1u) << 7);
      }
    }
  }
  return font;
}

}  // namespace

extern constexpr std::array<u8, CRASHDUMP_FONT_BYTES> CallstackDumpFont = WidenDebugFont();
