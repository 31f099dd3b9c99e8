// The debug font's built-in pixel table: its glyphs (glfontglyphs.h)
// expanded at compile time into the 64 x 128 texture.
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glfontglyphs.h"

namespace {

// Expands one-bit glyph rows into 16-bit texels, placing the glyphs in character order from left
// to right and top to bottom. Cell 33 starts at texel (8, 32).
constexpr std::array<u16, GL_FONT_TEXTURE_WIDTH * GL_FONT_TEXTURE_HEIGHT> ExpandGlyphs() {
  std::array<u16, GL_FONT_TEXTURE_WIDTH * GL_FONT_TEXTURE_HEIGHT> texels{};
  for (u16& t : texels) t = GL_FONT_TEXEL_CLEAR;
  for (int cell = 0; cell < GL_FONT_NUM_GLYPHS; ++cell) {
    const u32 left = static_cast<u32>(cell) % GL_FONT_CELL_COLUMNS * GL_FONT_GLYPH_SIZE;
    const u32 top = static_cast<u32>(cell) / GL_FONT_CELL_COLUMNS * GL_FONT_GLYPH_SIZE;
    for (u32 row = 0; row < GL_FONT_GLYPH_SIZE; ++row) {
      for (u32 col = 0; col < GL_FONT_GLYPH_SIZE; ++col) {
        // The highest of the row's eight bits is the leftmost texel, so column 0 shifts by 7 and
        // column 7 by 0.
        if ((gl_FontGlyphRows[cell][row] >> (GL_FONT_GLYPH_SIZE - 1 - col)) & 1u)
          texels[(top + row) * GL_FONT_TEXTURE_WIDTH + left + col] = GL_FONT_TEXEL_SET;
      }
    }
  }
  return texels;
}

}  // namespace

// The extern declaration in glfont.h gives this constant external linkage; without that include,
// constexpr would keep it private to its file.
constexpr std::array<u16, GL_FONT_TEXTURE_WIDTH * GL_FONT_TEXTURE_HEIGHT> gl_FontPixels = ExpandGlyphs();
