// md_textraster: lines of text rasterised with FreeType into a coverage map,
// for the tools that draw words into pictures (md_glt's labels, md_fontbake's
// disc messages).  Text is UTF-8; a character the face lacks is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The faces the tools draw with unless told otherwise (Debian's DejaVu).
inline constexpr const char* TEXTRASTER_DEFAULT_FACES = "/usr/share/fonts/truetype/dejavu";
inline constexpr const char* TEXTRASTER_BOLD_FACE = "DejaVuSans-Bold.ttf";

// width x height coverage values, rows top to bottom, 0 (none) to 255.
struct TextCoverage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> alpha;
};

// Draws text in the face at pixelSize into a width x height box: the words
// are wrapped at blanks into lines no wider than the box, each line centred
// across, the block of lines centred down.  False with why when the face
// cannot be read or the text does not fit the box.
bool RasteriseTextBox(const std::string& facePath, std::uint32_t pixelSize, const std::string& text,
                      std::uint32_t width, std::uint32_t height, TextCoverage* out, std::string* why);

// The largest size from maxPixels down to minPixels at which the text fits
// the box, and its coverage; false with why when none fits.
bool RasteriseTextToFit(const std::string& facePath, std::uint32_t maxPixels, std::uint32_t minPixels,
                        const std::string& text, std::uint32_t width, std::uint32_t height, TextCoverage* out,
                        std::string* why);

}  // namespace tools
