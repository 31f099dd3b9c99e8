// md_tpl's recipe, drawing and container.
#include "tools/tpl/tplwriter.h"

#include <sstream>

#include "tools/common/textraster.h"

namespace tpltool {
namespace {

// Overwrites four bytes in place, highest byte first. The buffer must already reach at + 4, since
// nothing here grows it.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v >> 24);
  b[at + 1] = std::uint8_t(v >> 16);
  b[at + 2] = std::uint8_t(v >> 8);
  b[at + 3] = std::uint8_t(v);
}
void Put16(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}

// Reads through an int because extracting into a uint8_t would take a single character, and so
// that 256 or -1 can be refused. After a failure, out may hold the components read so far.
bool ReadColour(std::istringstream& in, std::uint8_t out[3]) {
  for (int i = 0; i < 3; ++i) {
    int v = -1;
    if (!(in >> v) || v < 0 || v > 255) return false;
    out[i] = std::uint8_t(v);
  }
  return true;
}

// Scales 0..255 to 0..31, rounding to nearest: 128 gives (3968 + 127.5) / 255 = 16.06, stored as
// 16. White becomes 0xFFFF and black 0x8000, as bit 15 is set on every pixel.
std::uint16_t Rgb5a3(double r, double g, double b) {
  auto five = [](double v) { return std::uint16_t(v < 0 ? 0 : v > 255 ? 31 : (v * 31.0 + 127.5) / 255.0); };
  return std::uint16_t(0x8000 | (five(r) << 10) | (five(g) << 5) | five(b));
}

}  // namespace

// A refused line does not stop the parse, so one run reports them all. Pictures accepted around it
// stay in out even when the result is false.
bool ParseRecipe(const std::string& text, std::vector<TplRecipe>* out, std::vector<std::string>* errors) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool ok = true;
  while (std::getline(lines, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    // The cut is made at the first '#' wherever it stands, so a title cannot contain one.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    TplRecipe r;
    if (word != "picture" || !(in >> r.path >> r.disc >> r.width >> r.height) || !ReadColour(in, r.top) ||
        !ReadColour(in, r.bottom) || !ReadColour(in, r.text)) {
      errors->push_back("line " + std::to_string(number) + ": expected picture <path> <disc> <w> <h> and three colours");
      ok = false;
      continue;
    }
    // The title is the rest of the line, inner blanks included. With nothing left to read it stays
    // empty, and DrawPicture then draws the gradient alone.
    std::getline(in >> std::ws, r.title);
    // WriteTpl copies whole 4 x 4 tiles and would read past a row or the last line on other sides.
    // The 1024 limit also keeps the pixel bytes small: 1024 * 1024 * 2 is 2 MiB, far inside 32
    // bits.
    if (r.width == 0 || r.height == 0 || r.width % 4 != 0 || r.height % 4 != 0 || r.width > 1024 || r.height > 1024) {
      errors->push_back("line " + std::to_string(number) + ": the sides must be multiples of 4 up to 1024");
      ok = false;
      continue;
    }
    if (r.disc != "dev" && r.disc != "release" && r.disc != "both") {
      errors->push_back("line " + std::to_string(number) + ": the disc is dev, release or both");
      ok = false;
      continue;
    }
    out->push_back(r);
  }
  return ok;
}

bool DrawPicture(const TplRecipe& recipe, const std::string& facePath, std::vector<std::uint16_t>* pixels,
                 std::string* why) {
  tools::TextCoverage title;
  if (!recipe.title.empty()) {
    // An eighth of the height is kept free on all four sides: a 96 x 32 picture has a margin of 4
    // and leaves the title a box of 88 x 24.
    const std::uint32_t margin = recipe.height / 8;
    if (!tools::RasteriseTextToFit(facePath, recipe.height - 2 * margin, 6, recipe.title, recipe.width - 2 * margin,
                                   recipe.height - 2 * margin, &title, why))
      return false;
  }
  pixels->assign(std::size_t(recipe.width) * recipe.height, 0);
  // Centres the title: 50 pixels of text in a width of 96 start at 23. The comparison keeps the
  // unsigned subtraction from wrapping.
  const std::uint32_t offX = title.width < recipe.width ? (recipe.width - title.width) / 2 : 0;
  const std::uint32_t offY = title.height < recipe.height ? (recipe.height - title.height) / 2 : 0;
  for (std::uint32_t y = 0; y < recipe.height; ++y) {
    // Dividing by height - 1 makes the first row exactly the top colour and the last row exactly
    // the bottom one.
    const double t = recipe.height > 1 ? double(y) / double(recipe.height - 1) : 0.0;
    for (std::uint32_t x = 0; x < recipe.width; ++x) {
      double c[3];
      for (int i = 0; i < 3; ++i) c[i] = recipe.top[i] + (recipe.bottom[i] - recipe.top[i]) * t;
      // The two >= tests must come first, because x - offX and y - offY are unsigned and would
      // wrap left of or above the title.
      if (x >= offX && y >= offY && x - offX < title.width && y - offY < title.height) {
        const double a = title.alpha[std::size_t(y - offY) * title.width + (x - offX)] / 255.0;
        // Coverage 0 keeps the gradient, 255 gives the pure text colour, and values between mix
        // the two for smooth edges.
        for (int i = 0; i < 3; ++i) c[i] = c[i] * (1.0 - a) + recipe.text[i] * a;
      }
      (*pixels)[std::size_t(y) * recipe.width + x] = Rgb5a3(c[0], c[1], c[2]);
    }
  }
  return true;
}

std::vector<std::uint8_t> WriteTpl(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& pixels) {
  const std::uint32_t bytes = width * height * 2;
  // Sized in full and zeroed up front, so the fields not written below, such as the palette offset
  // and the end of the image header, are already 0.
  std::vector<std::uint8_t> out(TPL_PIXEL_OFFSET + bytes, 0);
  out[0] = 'M';
  out[1] = 'D';
  out[2] = 'T';
  out[3] = 'P';
  Put32(out, 4, 1);
  Put32(out, 8, TPL_TABLE_OFFSET);
  Put32(out, TPL_TABLE_OFFSET, TPL_HEADER_OFFSET);
  Put16(out, TPL_HEADER_OFFSET, std::uint16_t(height));
  Put16(out, TPL_HEADER_OFFSET + 2, std::uint16_t(width));
  Put32(out, TPL_HEADER_OFFSET + 4, TPL_FORMAT_RGB5A3);
  Put32(out, TPL_HEADER_OFFSET + 8, TPL_PIXEL_OFFSET);
  Put32(out, TPL_HEADER_OFFSET + 12, bytes);
  // Pixels leave row-major order here. In a picture 8 wide, pixel (0,1) is fifth in the first
  // tile, at byte 72, while (4,0) opens the second tile at byte 96.
  std::uint32_t at = TPL_PIXEL_OFFSET;
  for (std::uint32_t ty = 0; ty < height; ty += 4)
    for (std::uint32_t tx = 0; tx < width; tx += 4)
      for (std::uint32_t y = ty; y < ty + 4; ++y)
        for (std::uint32_t x = tx; x < tx + 4; ++x) {
          Put16(out, at, pixels[std::size_t(y) * width + x]);
          at += 2;
        }
  return out;
}

}  // namespace tpltool
