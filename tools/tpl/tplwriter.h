// md_tpl's picture container and its recipe.
//
// The container (all numbers big-endian):
//   0   "MDTP", the number of images (1), the offset of the image table (16), 0
//   16  the image table: per image the offset of its header (32) and of its
//       palette's header (0: none)
//   32  the image header: height (16-bit), width (16-bit), the pixel format
//       (5: RGB5A3, 16 bits a pixel), the offset of the pixels (64), their byte
//       size, then zeros to 64
//   64  the pixels: 4 x 4 tiles, left to right and top to bottom, each tile's
//       pixels row by row; opaque RGB5A3 (bit 15 set, five bits each of red,
//       green and blue)
// Readers follow only the chain: the word at 8, the table's first word, the
// header's word at 8.
//
// The recipe, one picture a line ('#' starts a comment):
//   picture <path> <disc> <width> <height> <top r g b> <bottom r g b> <text r g b> <title...>
// A vertical gradient from the top colour to the bottom one, with the title
// drawn over it in the text colour, as large as fits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tpltool {

constexpr std::uint32_t TPL_FORMAT_RGB5A3 = 5;
constexpr std::uint32_t TPL_TABLE_OFFSET = 16;
constexpr std::uint32_t TPL_HEADER_OFFSET = 32;
constexpr std::uint32_t TPL_PIXEL_OFFSET = 64;

struct TplRecipe {
  std::string path;
  std::string disc;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t top[3] = {};
  std::uint8_t bottom[3] = {};
  std::uint8_t text[3] = {};
  std::string title;
};

// False with one error a refused line ("line N: ...").
bool ParseRecipe(const std::string& text, std::vector<TplRecipe>* out, std::vector<std::string>* errors);

// The picture's pixels, row-major, as opaque RGB5A3; false with why when the
// face cannot be read or the title does not fit.
bool DrawPicture(const TplRecipe& recipe, const std::string& facePath, std::vector<std::uint16_t>* pixels,
                 std::string* why);

// The container of one width x height RGB5A3 image (row-major pixels; both
// sides multiples of 4).
std::vector<std::uint8_t> WriteTpl(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& pixels);

}  // namespace tpltool
