// The font list (content/fe/fonts.txt): which fonts md_fontbake rasterises
// into which bundles, and the names the game loads them under.  Read apart
// from the rasteriser so that md_fen can check the packages' fonts against
// it without FreeType.
//
//   prefixes <prefix> ...
//   font <bundle> <description> <name> <face> <pixels> <type> [page=N] [outline=N]
//
// "%s" in a font's bundle and description paths stands for each prefix in
// turn ("eng" ... "yem"), so the font is written once per prefix; without it
// the font is written once.  <name> is the name the game loads the font
// under and the packages name it by (compared in lower case); <face> a
// TrueType file of the faces folder; <pixels> the pixel size; <type>
// greyscale, colour or split (with an outline page beside each page, of
// outline=N texels, at least 1).  page=N sets the square page size (default
// 256).  '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::fontbake {

inline constexpr std::uint32_t FONT_DEFAULT_PAGE_SIZE = 256;
inline constexpr std::uint32_t FONT_MAX_PAGES = 8;
inline constexpr const char* FONT_PREFIX_MARK = "%s";

struct FontSpec {
  int line = 0;
  std::string bundle;        // "art/fe/fonts/%sfonttext18.res"
  std::string description;   // "fe/fonts/%sfonttext18"
  std::string name;          // "fot-rodinprob18"
  std::string face;          // "DejaVuSans.ttf"
  std::uint32_t pixels = 0;
  std::string type;          // greyscale, colour or split
  std::uint32_t pageSize = FONT_DEFAULT_PAGE_SIZE;
  std::uint32_t outline = 0;
};

// One bundle to write: a font with the prefix put in.
struct FontBundle {
  FontSpec spec;
  std::string bundle;        // "art/fe/fonts/engfonttext18.res"
  std::string description;   // "fe/fonts/engfonttext18"
};

struct FontList {
  std::vector<std::string> prefixes;
  std::vector<FontSpec> fonts;
};

// Parses the list; every fault becomes a line of errors ("<listName>:<line>:
// ..."): an unknown keyword or type, a bad number, paths that are not lower
// case or that use "%s" in one but not the other, a name given twice.
FontList ParseFontList(const std::string& text, const std::string& listName, std::vector<std::string>* errors);

// Every bundle the list makes, in list order and prefix order.
std::vector<FontBundle> ExpandFontList(const FontList& list);

}  // namespace tools::fontbake
