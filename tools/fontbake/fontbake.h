// md_fontbake: rasterises the front end's fonts with FreeType into bundles
// the game's font manager loads: per font (and prefix) one bundle holding the
// font description and its pages.
//
// A font holds the characters 0x20 to 0x7E and 0xA0 to 0xFF its face has.
// Each glyph lies on its page in a cell of its bitmap's width plus a
// transparent border on both sides (the outline's width for split fonts, else
// one texel, so that filtering never reaches a neighbour) and of the font's
// render height; the cells are packed in the order of the G lines, left to
// right in rows and rows top to bottom, a new row when a cell would pass the
// right edge and a new page when a row would pass the bottom, exactly as the
// game lays the glyphs out when it reads the description.  Pages are IA8
// textures, white with the glyphs' coverage as alpha; a split font's effect
// pages are black with the coverage grown by the outline.
//
// The description (CRLF lines, every number of two digits or more, since one
// character stands for itself):
//   P <page size> 00 <pages> 00 <greyscale|colour|split> 00 english
//   H <height> 00 <render height> 00 <ascent> 00 <render ascent> 00 <internal leading>
//   C 100 00 <line height x 100>
//   G <character> 00 <advance> <render width> <offset>     one a glyph
//   K <first> <second> <kerning> ...                      one a first character
//   E
// The pen moves by offset, draws the cell, then moves by advance: advance +
// offset is the face's advance.  Members: the description at its path, page
// i at "<description>_<i + 1>", its effect page at "<description>_<i + 1>e".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontbake/fontlist.h"
#include "tools/glt/gltwriter.h"

namespace tools::fontbake {

// One glyph as the description gives it, and where its cell lies.
struct BakedGlyph {
  std::uint16_t character = 0;
  std::int32_t advance = 0;
  std::uint32_t width = 0;    // the cell's, the render width
  std::int32_t offset = 0;
  std::uint32_t page = 0, x = 0, y = 0;
};

struct BakedKerning {
  std::uint16_t first = 0, second = 0;
  std::int32_t kerning = 0;
};

struct BakedFont {
  std::uint32_t pageSize = 0;
  std::uint32_t height = 0, renderHeight = 0, ascent = 0, renderAscent = 0, internalLeading = 0;
  std::vector<BakedGlyph> glyphs;     // in G-line order
  std::vector<BakedKerning> kerning;  // by first, then second character
  std::vector<glt::GltImage> pages;
  std::vector<glt::GltImage> effectPages;  // split fonts only
  std::string description;
};

// Rasterises the font its font-list line describes, from facesDir/<face>.  False with errors
// when the face cannot be read or the glyphs need more than 8 pages.
bool BakeFont(const FontSpec& spec, const std::string& facesDir, BakedFont* out, std::vector<std::string>* errors);

// The bundle of a baked font under one prefix's names.
bool BuildFontBundle(const FontBundle& bundle, const BakedFont& font, std::vector<std::uint8_t>* out,
                     std::vector<std::string>* errors);

// The command line: md_fontbake --list FILE --faces DIR --out DIR.  Nothing
// is written unless every font bakes.  Returns the exit code.
int FontBakeMain(int argc, char** argv);

}  // namespace tools::fontbake
