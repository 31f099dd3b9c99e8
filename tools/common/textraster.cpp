// Text rasterised with FreeType: UTF-8 decoding, word wrapping, centring.
#include "tools/common/textraster.h"

#include "tools/common/freetypeface.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

constexpr int kFixedOne = 64;   // FreeType's 26.6 fixed point

// The code points of UTF-8 text; a broken sequence becomes U+FFFD.
std::vector<char32_t> Decode(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte (0x80 to
    // 0xBF) or a byte from 0xF8 up gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, so the loop below cannot read past
    // it. The added 1 keeps a plain ASCII byte in last place from failing the test.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte, then six from each continuation byte: E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC.
    char32_t code = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      ok = ok && (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    out.push_back(ok ? code : 0xFFFD);
    // A broken sequence skips just one byte, so that an intact character right behind it is still
    // decoded.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

// Measures and draws runs of code points with one opened face. m_Opened owns the FreeType handles
// and m_Face borrows from it, so the other methods need a successful Open first.
class Face {
public:
  bool Open(const std::string& path, std::uint32_t pixels, std::string* why) {
    if (!m_Opened.Open(path, pixels, why)) return false;
    m_Face = m_Opened.Get();
    return true;
  }
  // The pen advance of a run of characters, in pixels.
  int Advance(const std::vector<char32_t>& run) {
    // The sum stays in 26.6 units and is rounded once at the end, so that rounding errors do not
    // add up along the line.
    long pen = 0;
    for (char32_t c : run) {
      const FT_UInt index = FT_Get_Char_Index(m_Face, c);
      // Index 0 means the face has no such character. Draw skips the same characters, which keeps
      // the measured width in step with what is drawn.
      if (index == 0 || FT_Load_Glyph(m_Face, index, FT_LOAD_DEFAULT) != 0) continue;
      pen += m_Face->glyph->advance.x;
    }
    return static_cast<int>(std::lround(static_cast<double>(pen) / kFixedOne));
  }
  // Draws the run with its pen starting at (x, baseline).
  void Draw(const std::vector<char32_t>& run, int x, int baseline, TextCoverage* out) {
    long pen = static_cast<long>(x) * kFixedOne;
    for (char32_t c : run) {
      const FT_UInt index = FT_Get_Char_Index(m_Face, c);
      if (index == 0 || FT_Load_Glyph(m_Face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
      const FT_GlyphSlot slot = m_Face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      const int left = static_cast<int>(pen / kFixedOne) + slot->bitmap_left;
      // bitmap_top counts upwards from the baseline while rows count downwards: with the baseline
      // at 20 and bitmap_top 15, the glyph starts at row 5.
      const int top = baseline - slot->bitmap_top;
      // The copy reads one byte per pixel, so a bitmap in another pixel mode is left undrawn,
      // though the pen still advances past it.
      for (unsigned row = 0; row < bitmap.rows && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
          const int px = left + static_cast<int>(col);
          const int py = top + static_cast<int>(row);
          if (px < 0 || py < 0 || px >= static_cast<int>(out->width) || py >= static_cast<int>(out->height)) continue;
          std::uint8_t& a = out->alpha[static_cast<std::size_t>(py) * out->width + static_cast<std::size_t>(px)];
          // Neighbouring glyph boxes can overlap. Keeping the larger coverage stops the empty
          // corner of one from erasing the other.
          a = std::max<std::uint8_t>(a, bitmap.buffer[row * bitmap.pitch + static_cast<int>(col)]);
        }
      }
      pen += slot->advance.x;
    }
  }
  int Ascent() const { return static_cast<int>(m_Face->size->metrics.ascender / kFixedOne); }
  // FreeType gives the descender as a negative number below the baseline; the sign is turned to
  // get a height.
  int Descent() const { return static_cast<int>(-m_Face->size->metrics.descender / kFixedOne); }
  int LineHeight() const { return static_cast<int>(m_Face->size->metrics.height / kFixedOne); }

private:
  FreeTypeFace m_Opened;
  FT_Face m_Face = nullptr;
};

}  // namespace

// The face goes first, because FT_Done_FreeType also destroys the faces that still belong to the
// library.
FreeTypeFace::~FreeTypeFace() {
  if (m_Face != nullptr) FT_Done_Face(m_Face);
  if (m_Library != nullptr) FT_Done_FreeType(m_Library);
}

// A failed step leaves the handles made so far to the destructor. RasteriseTextToFit recognises
// the first two messages by how they begin, so their wording must change together with its tests.
bool FreeTypeFace::Open(const std::string& path, std::uint32_t pixels, std::string* why) {
  if (FT_Init_FreeType(&m_Library) != 0) {
    *why = "FreeType does not start";
    return false;
  }
  if (FT_New_Face(m_Library, path.c_str(), 0, &m_Face) != 0) {
    *why = "cannot read the face " + path;
    return false;
  }
  // A width of 0 means the same as the height.
  if (FT_Set_Pixel_Sizes(m_Face, 0, pixels) != 0) {
    *why = "the face " + path + " has no size of " + std::to_string(pixels) + " pixels";
    return false;
  }
  return true;
}

// Measures everything before touching *out, so a text that does not fit leaves the old coverage in
// place. Text without words succeeds with an empty map.
bool RasteriseTextBox(const std::string& facePath, std::uint32_t pixelSize, const std::string& text,
                      std::uint32_t width, std::uint32_t height, TextCoverage* out, std::string* why) {
  Face face;
  if (!face.Open(facePath, pixelSize, why)) return false;
  // Words, then lines of words as wide as the box allows.
  std::vector<std::vector<char32_t>> words(1);
  for (char32_t c : Decode(text)) {
    if (c == ' ' || c == '\t' || c == '\n') {
      // A new word is begun only when the current one has characters, so a run of blanks makes no
      // empty words. At most one empty word is left at the end, and it is dropped below.
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back().push_back(c);
    }
  }
  if (words.back().empty()) words.pop_back();
  std::vector<std::vector<char32_t>> lines;
  for (const std::vector<char32_t>& word : words) {
    if (!lines.empty()) {
      // Greedy wrapping: the word joins the last line if the longer line still fits, measured as a
      // whole; otherwise it starts a new line.
      std::vector<char32_t> longer = lines.back();
      longer.push_back(' ');
      longer.insert(longer.end(), word.begin(), word.end());
      if (face.Advance(longer) <= static_cast<int>(width)) {
        lines.back() = std::move(longer);
        continue;
      }
    }
    if (face.Advance(word) > static_cast<int>(width)) {
      *why = "a word of \"" + text + "\" is wider than " + std::to_string(width) + " pixels";
      return false;
    }
    lines.push_back(word);
  }
  const int lineHeight = face.LineHeight();
  // The last line adds its ascent and descent instead of a full line height: three lines with line
  // height 20, ascent 15 and descent 5 need 20 * 2 + 15 + 5 = 60.
  const int blockHeight = lines.empty() ? 0 : lineHeight * static_cast<int>(lines.size() - 1) + face.Ascent() + face.Descent();
  if (blockHeight > static_cast<int>(height)) {
    *why = "\"" + text + "\" needs " + std::to_string(blockHeight) + " pixels down; the box has " + std::to_string(height);
    return false;
  }
  out->width = width;
  out->height = height;
  out->alpha.assign(static_cast<std::size_t>(width) * height, 0);
  // In a box 100 high, a block of 60 with ascent 15 has its first baseline at (100 - 60) / 2 + 15
  // = 35.
  int baseline = (static_cast<int>(height) - blockHeight) / 2 + face.Ascent();
  for (const std::vector<char32_t>& line : lines) {
    face.Draw(line, (static_cast<int>(width) - face.Advance(line)) / 2, baseline, out);
    baseline += lineHeight;
  }
  return true;
}

bool RasteriseTextToFit(const std::string& facePath, std::uint32_t maxPixels, std::uint32_t minPixels,
                        const std::string& text, std::uint32_t width, std::uint32_t height, TextCoverage* out,
                        std::string* why) {
  // The test against 0 ends the loop when minPixels is 0, where the unsigned counter would
  // otherwise wrap round.
  for (std::uint32_t pixels = maxPixels; pixels >= minPixels && pixels > 0; --pixels) {
    if (RasteriseTextBox(facePath, pixels, text, width, height, out, why)) return true;
    // These failures do not depend on the size, so smaller ones are not tried. A size the face
    // lacks does not stop the search. After a success *why may still hold the message of a larger
    // size that failed.
    if (why->rfind("cannot read", 0) == 0 || why->rfind("FreeType", 0) == 0) return false;
  }
  *why = "\"" + text + "\" fits " + std::to_string(width) + "x" + std::to_string(height) + " at no size from " +
         std::to_string(maxPixels) + " down to " + std::to_string(minPixels) + " pixels";
  return false;
}

}  // namespace tools
