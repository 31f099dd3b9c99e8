// Bitmap fonts: one font's description (pages of glyphs, their metrics and
// kerning), the conversion of text into the font's glyph codes, character
// widths, and drawing a string as one textured quad per glyph, page by page.
//
// The description is a text file, one record a line, each line ended by a
// carriage return and a line feed.  A line is a key letter (either case), a
// space and space-separated values; a value written as one character is that
// character ("5" is the character '5'), any longer one a decimal number, so
// numbers are written with at least two digits ("05").
//
//   P  page size, -, page count, -, texture type word, -, distribution word
//   H  height, -, render height, -, ascent, -, render ascent, -, internal leading
//   C  spacing x 100, -, line height x 100
//   G  character, -, advance, render width, offset        (one glyph)
//   K  first character, then pairs of second character and kerning
//   E  the end: nothing after it is read
//
// ("-": read and ignored.)  The texture type word's first letter picks the
// pages' kind ('c' colour, 'g' greyscale, 's' split: a second "effect" page
// beside each page), the distribution word's ('e' English, 'i' in order).
//
// Glyphs are laid out on the pages in the order of their G lines, left to
// right in rows of the render height, a new row when the next glyph would
// pass the page's right edge and a new page when the row would pass its
// bottom edge; the page textures are made with the same packing.  Page i
// (from 0) is the texture named "<font file>_<i + 1>", its effect page
// "<font file>_<i + 1>e".
//
// Glyph codes: a character from 0x20 to 0x7E is its own code; any other
// character the font holds has the code 0x80 + its index in the font's table
// of other characters, sorted by character.  Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/vector.h"

// ---- constants ---------------------------------------------------------------------

// A font has at most this many pages.
constexpr u32 FONT_MAX_PAGES = 8;
// The font file name is kept in this many characters with its terminator.
constexpr u32 FONT_NAME_LENGTH = 32;
// The characters with glyphs of their own code.
constexpr u16 FONT_FIRST_ASCII = 0x20;
constexpr u16 FONT_LAST_ASCII = 0x7E;
constexpr u32 FONT_ASCII_GLYPHS = FONT_LAST_ASCII - FONT_FIRST_ASCII + 1;
// The glyph codes of the other characters start here.
constexpr u16 FONT_EXTENDED_CODE_BASE = 0x80;
// The most characters beyond 0x7E one font holds: their codes stay 16-bit.
constexpr u32 FONT_MAX_EXTENDED_GLYPHS = 0xFFFFu - FONT_EXTENDED_CODE_BASE;
// UnicodeChar of a glyph the font does not have.
constexpr u16 FONT_ABSENT_GLYPH = 0xFFFF;
// A character missing from the font is replaced by the first glyph present
// from this code upward.
constexpr u16 FONT_REPLACEMENT_SEARCH_START = '0';
// Texts begin an escape sequence with this character (textbox.h).
constexpr u16 FONT_ESCAPE_START = '{';

// GlyphInfo's page-and-flags byte.
constexpr u8 GLYPH_PAGE_SHIFT = 5;
constexpr u8 GLYPH_HAS_KERN_PAIRS = 0x10;

// What one draw of a string paints.
enum TextPass : u32 {
  PASS_None = 0,
  PASS_Text = 1,
  PASS_Effect = 2,
  PASS_TextAndEffect = 3
};

// ---- records -------------------------------------------------------------------------

// A rectangle of the screen, in pixels, that text is clipped to.
struct ScissorBox {
  u16 X;
  u16 Y;
  u16 Width;
  u16 Height;
};

// The font's measures, in texels.
struct TextMetrics {
  u32 FontName;   // lower-case hash of the font's name
  u16 Height;
  u16 RenderHeight;
  u16 Ascent;
  u16 RenderAscent;
  u16 InternalLeading;
  f32 Spacing;
  f32 LineHeight;
};

// One glyph: where it lies on its page and how it advances the pen.
struct GlyphInfo {
  f32 uv[2];        // texture coordinate of the glyph's top-left corner
  u8 Advance;
  u8 RenderWidth;
  s8 Offset;
  u8 PageAndFlags;  // page in bits 5 to 7, HasKernPairs in bit 4
  u16 UnicodeChar;  // FONT_ABSENT_GLYPH for a glyph the font lacks
  u8 pad[2];

  u32 Page() const { return PageAndFlags >> GLYPH_PAGE_SHIFT; }
  bool HasKernPairs() const { return (PageAndFlags & GLYPH_HAS_KERN_PAIRS) != 0; }
  bool IsPresent() const { return UnicodeChar != FONT_ABSENT_GLYPH; }
};
static_assert(sizeof(GlyphInfo) == 16, "a glyph record is 16 bytes");

// The kerning of the glyph pair (A, B), A drawn first; sorted by A, then B.
struct KernPair {
  u16 A;
  u16 B;
  s32 Kern;
};
static_assert(sizeof(KernPair) == 8, "a kerning pair is 8 bytes");

// ---- the font ---------------------------------------------------------------------------

class FontCharString;

class tzFont {
public:
  enum TextureType : u32 {
    InvalidTextureType = 0,
    Colour = 1,
    Greyscale = 2,
    SplitFX = 3
  };
  enum Distribution : u32 {
    InvalidDistribution = 0,
    English = 1,
    InOrder = 2
  };

  // No pages, no glyphs, scissor box off.
  tzFont();
  // Frees the glyph and kerning tables.
  ~tzFont();
  tzFont(const tzFont&) = delete;
  tzFont& operator=(const tzFont&) = delete;

  // loading

  // Parses the description in data (size bytes; read up to its E line, or its
  // end when there is none, never past it), lays the glyphs out on the pages
  // and names the page textures.  fontFile names the textures; nameHash is
  // the lower-case hash of the font's name.  False, reported, for a font the
  // pages cannot hold: a page size of 0, more than 8 pages, a glyph wider or
  // taller than a page or glyphs that run past the last page.  Lines that make
  // no sense (an unknown key is simply passed over) are reported and skipped.
  bool Load(const char* fontFile, const char* data, u32 size, u32 nameHash);

  // glyphs

  // The glyph of a glyph code; null for a code the font has no glyph for.
  const GlyphInfo* GetGlyph(u16 code) const;
  // The glyph code of a character; 0 when the font lacks it.
  u16 GetGlyphCode(u16 character) const;
  // The kerning of the pair (previous, code) of glyph codes; 0 when none.
  s32 GetKerning(u16 previous, u16 code) const;
  // The width of a glyph code drawn after previous (0 at the start): advance
  // plus offset plus their kerning, times the spacing, truncated (0 when that
  // is negative).  A code the font lacks is reported and has width 0.
  u32 GetCharWidth(u16 code, u16 previous) const;

  // drawing

  // Clips every later draw to the box, until DisableScissorBox.
  void SetScissorBox(const ScissorBox& box);
  void DisableScissorBox();
  // Draws the glyph codes of s at pos, baseline at pos.y: one quad per glyph
  // of the pass's pages into the view, one batch per page, through the matrix
  // slot when given.  count characters (escape sequences included), or the
  // whole string at -1.  Colour escapes switch the colour and, when given,
  // keep it in *colourState (alpha 0: none).  flipY draws for a y axis that
  // points up.  A split font drawn with PASS_TextAndEffect also draws its
  // effect pages in effectColour.
  void DrawString(eGLView view, const FontCharString& s, const tzVector2& pos, const tzColour& colour,
                  const tzColour& effectColour, int count, TextPass pass, bool flipY, const u32* matrixSlot,
                  tzColour* colourState) const;

  // state

  const TextMetrics& GetMetrics() const { return m_Metrics; }
  const char* GetFontName() const { return m_FontName; }

  u32 m_PageCount;
  u32 m_TextureHandles[FONT_MAX_PAGES];
  u32 m_EffectTextureHandles[FONT_MAX_PAGES];
  TextureType m_TextureType;
  bool m_bScissorBox;
  ScissorBox m_scissorBox;
  Distribution m_Distribution;
  u32 m_PageSize;
  char m_FontName[FONT_NAME_LENGTH];
  TextMetrics m_Metrics;
  f32 m_InvTexSize;
  GlyphInfo m_GlyphLookup[FONT_ASCII_GLYPHS];
  GlyphInfo* m_pExtendedGlyphs;
  u32 m_ExtendedGlyphCount;
  KernPair* m_pKernTable;
  u32 m_KernTableSize;

private:
  // Frees the tables and returns to the state of a new font.
  void Reset();
  // The first glyph code present from '0' upward; 0 when the font has none.
  u16 ReplacementCode() const;
  // One page's glyphs of the string; the characters it walked count as
  // emitted on page 0.
  u32 DrawPage(eGLView view, const u16* codes, u32 page, u32 count, const tzVector2& origin, const tzColour& colour,
               TextPass pass, bool flipY, const u32* matrixSlot, const void* scissor, u32* emitted,
               tzColour* colourState) const;

  friend class FontCharString;
};

// ---- glyph-code strings -------------------------------------------------------------------

// A text turned into a font's glyph codes: escape sequences are copied as
// they stand, every other character becomes its code, and a character the
// font lacks is reported and replaced by the font's first glyph from '0' up.
class FontCharString {
public:
  // Converts text into buffer (capacity characters with the terminator), or,
  // without a buffer, into one of the string's own.  A text longer than the
  // buffer is cut, with a report.
  FontCharString(const unsigned short* text, const tzFont* font, unsigned short* buffer, u32 capacity);
  // Frees the string's own buffer.
  ~FontCharString();
  FontCharString(const FontCharString&) = delete;
  FontCharString& operator=(const FontCharString&) = delete;

  // A string already in glyph codes, borrowed, not copied.
  static FontCharString FromCodes(const unsigned short* codes) { return FontCharString(codes); }

  // Characters before the terminator.
  u32 Length() const;

  const unsigned short* m_pString;
  bool m_InternalBuffer;

private:
  explicit FontCharString(const unsigned short* codes) : m_pString(codes), m_InternalBuffer(false) {}
};
