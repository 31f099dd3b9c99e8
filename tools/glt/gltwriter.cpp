// The bundle layout, recipes of generated pictures and the command line.
#include "tools/glt/gltwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/flags.h"
#include "tools/common/namehash.h"
#include "tools/common/textraster.h"
#include "tools/common/toolio.h"

namespace tools::glt {

namespace fs = std::filesystem;

namespace {

// Turns a text recipe into a bundle of textures. GltMain reads the flags and the recipe,
// ParseGltRecipe paints one picture a line through Paint or PaintLabel, and WriteGlt has BuildGlt
// encode the pictures and lay them out behind a directory before it saves the bytes. Faults gather
// in a shared list of error lines instead of stopping at the first, and GltMain goes on to write
// only if parsing left that list empty. Labels read their face from the file-wide g_FacesDir, so
// the folder must be set before a recipe is parsed.
typedef std::uint8_t u8;
typedef std::uint32_t u32;

std::string Where(const std::string& name, int line) { return name + ":" + std::to_string(line) + ": "; }

// ---- recipe words ----------------------------------------------------------------------------

bool ParseNumber(const std::string& word, u32 maximum, u32* value) {
  // Nine digits stay below 2^32, whereas ten could wrap round and slip under the maximum. *value
  // is written only on success.
  if (word.empty() || word.size() > 9) return false;
  u32 v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<u32>(c - '0');
  }
  if (v > maximum) return false;
  *value = v;
  return true;
}

// "a,b,c,d": four numbers of 0 to 255.
bool ParseQuad(const std::string& word, u8 out[4]) {
  std::istringstream parts(word);
  std::string part;
  int count = 0;
  while (std::getline(parts, part, ',')) {
    u32 v = 0;
    // The count is tested before the store, so a fifth part never lands beyond out[3]. Earlier
    // parts may already be in out when this fails.
    if (count == 4 || !ParseNumber(part, 255, &v)) return false;
    out[count++] = static_cast<u8>(v);
  }
  // getline gives no part after a final comma, so "1,2,3,4," also counts four and only its last
  // character tells it apart. For an empty word the count fails first, and back() is not called.
  return count == 4 && word.back() != ',';
}

bool ParseSize(const std::string& word, u32* width, u32* height) {
  // Splits at the first 'x'; a second one falls into the height and fails there as no digit. Zero
  // sides are refused because Blend divides by both.
  const std::size_t x = word.find('x');
  return x != std::string::npos && ParseNumber(word.substr(0, x), 0xFFFF, width) &&
         ParseNumber(word.substr(x + 1), 0xFFFF, height) && *width != 0 && *height != 0;
}

// ---- shapes --------------------------------------------------------------------------------------

// Where the label shape finds its face.
std::string g_FacesDir = TEXTRASTER_DEFAULT_FACES;

struct Shape {
  const char* name;
  u32 numbers;   // plain numbers before the two colours (solid: one colour)
};

// Each name needs its branch in Blend (solid, which Paint handles, apart): one without a branch
// would pass the parser and paint flat in the first colour. The numbers column is what lets Blend
// index its numbers unchecked.
const Shape kShapes[] = {
    {"solid", 0}, {"ramp", 0},      {"checker", 1}, {"grid", 2},    {"blob", 0},
    {"ring", 0},  {"streak", 0},    {"halfring", 2}, {"pointer", 1},
};

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Where between the first colour (0) and the second (1) a texel lies.
double Blend(const std::string& shape, const std::vector<u32>& numbers, u32 x, u32 y, u32 width, u32 height) {
  // Texel centres, hence the 0.5: width 4 gives u = 0.125, 0.375, 0.625, 0.875. dx and dy run from
  // -1 to 1, so d is 1 at the middle of a side and about 1.41 in a corner.
  const double u = (x + 0.5) / width;
  const double v = (y + 0.5) / height;
  const double dx = 2.0 * u - 1.0;
  const double dy = 2.0 * v - 1.0;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Dividing by width - 1 lets the last column reach the second colour exactly: width 5 gives 0,
  // 0.25, 0.5, 0.75, 1. A single column would divide by zero.
  if (shape == "ramp") return width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
  // An odd sum of cell column and cell row takes the second colour: with N = 8, texel (8, 0) gives
  // 1 + 0 = 1 and texel (8, 8) gives 2 % 2 = 0.
  if (shape == "checker") return ((x / numbers[0]) + (y / numbers[0])) % 2;
  if (shape == "grid") return (x % numbers[0] < numbers[1] || y % numbers[0] < numbers[1]) ? 0.0 : 1.0;
  if (shape == "blob") {
    // A smooth step, level at both ends so that neither the centre nor the rim shows a crease; d =
    // 0.5 gives 0.25 * 2 = 0.5. The clamp holds the corners at the second colour.
    const double t = Clamp01(d);
    return t * t * (3.0 - 2.0 * t);
  }
  if (shape == "ring") return Clamp01(std::fabs(d - 0.7) / 0.3);
  // The head on the right, where a trail's ribbon has its newest point.
  if (shape == "streak") return 1.0 - u * (1.0 - std::fabs(dy));
  if (shape == "halfring") {
    // The lower half (v from 0.5 down) of a ring around the centre, radius
    // and thickness in thousandths of the side, edges a texel soft.
    const double side = static_cast<double>(std::min(width, height));
    const double r = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5));
    const double radius = numbers[0] / 1000.0, half = numbers[1] / 2000.0;
    // Distance from the band in texels, negative inside it. With R = 400, T = 100 and a side of 64
    // the band spans r = 0.35 to 0.45, and r = 0.4 gives -0.05 * 64 = -3.2.
    const double across = (std::fabs(r - radius) - half) * side;
    const double below = (0.5 - v) * height;
    // The larger distance decides, so a texel takes the first colour only when it is both in the
    // band and below the middle. The 0.5 centres the fade on the edge.
    return Clamp01(0.5 + std::max(across, below));
  }
  if (shape == "pointer") {
    // A triangle pointing down (top edge across v = 0.15, apex at v = 0.9),
    // its edge fading over the given texels: the signed distance to the
    // nearest side.
    const double px = u * width, py = v * height;
    const double ax = 0.15 * width, ay = 0.15 * height, bx = 0.85 * width, by = ay, cx = 0.5 * width,
                 cy = 0.9 * height;
    auto outside = [&](double x0, double y0, double x1, double y1) {
      // Positive on the side away from the triangle's inside (clockwise in screen space).
      const double ex = x1 - x0, ey = y1 - y0, length = std::sqrt(ex * ex + ey * ey);
      // Cross product over the edge's length, which is a distance in texels. For the top edge ey
      // is 0 and this becomes y0 - py, positive above it. The corners must be passed in the order
      // a, b, c; the reverse would swap inside and outside.
      return ((px - x0) * ey - (py - y0) * ex) / length;
    };
    const double edge = std::max({outside(ax, ay, bx, by), outside(bx, by, cx, cy), outside(cx, cy, ax, ay)});
    // With S = 4, a texel 2 inside the edge gives 0, one on it 0.5 and one 2 outside it 1.
    return Clamp01(0.5 + edge / numbers[0]);
  }
  return 0.0;
}

GltImage Paint(const std::string& shape, const std::vector<u32>& numbers, const u8 first[4], const u8 second[4],
               u32 width, u32 height) {
  GltImage image;
  image.width = width;
  image.height = height;
  // Widened before multiplying: 32768 x 32768 x 4 is 2^32, which 32-bit arithmetic would wrap to
  // 0.
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const double t = shape == "solid" ? 0.0 : Blend(shape, numbers, x, y, width, height);
      for (u32 c = 0; c < 4; ++c) {
        // The bytes widen to int, so a falling channel works: 200 to 100 at t = 0.25 gives 175.
        // With t in 0 to 1 the result lies between the two colours and fits a byte.
        const double value = first[c] + (second[c] - first[c]) * t;
        image.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<u8>(std::lround(value));
      }
    }
  }
  return image;
}

// A label: the panel in the second colour inside a border of the first, the
// word in the first colour, as large as fits, in the bold face.
bool PaintLabel(const std::string& word, const u8 ink[4], const u8 panel[4], u32 width, u32 height, GltImage* image,
                std::string* why) {
  // The border is followed by a bare margin as wide again, so the word loses four borders each
  // way: 64 x 32 has a border of 2 and leaves 56 x 24. Sides of four borders or less are refused,
  // or the unsigned subtractions below would reach zero or wrap.
  const u32 border = std::max<u32>(1, std::min(width, height) / 16);
  if (width <= 4 * border || height <= 4 * border) {
    *why = "a label of " + std::to_string(width) + "x" + std::to_string(height) + " has no room for a word";
    return false;
  }
  TextCoverage text;
  const std::string face = (fs::path(g_FacesDir) / TEXTRASTER_BOLD_FACE).string();
  const u32 innerWidth = width - 4 * border;
  const u32 innerHeight = height - 4 * border;
  if (!RasteriseTextToFit(face, innerHeight, 4, word, innerWidth, innerHeight, &text, why)) return false;
  image->width = width;
  image->height = height;
  image->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const bool edge = x < border || y < border || x >= width - border || y >= height - border;
      double t = edge ? 1.0 : 0.0;
      if (!edge && x >= 2 * border && y >= 2 * border && x < width - 2 * border && y < height - 2 * border) {
        // The coverage is read as rows of innerWidth bytes whose first texel sits at (2 * border,
        // 2 * border). 0 keeps the panel, 255 is full ink, and values between soften the letters'
        // edges.
        t = text.alpha[static_cast<std::size_t>(y - 2 * border) * innerWidth + (x - 2 * border)] / 255.0;
      }
      for (u32 c = 0; c < 4; ++c) {
        const double value = panel[c] + (ink[c] - panel[c]) * t;
        image->rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<u8>(std::lround(value));
      }
    }
  }
  return true;
}

}  // namespace

void SetGltFacesDir(const std::string& dir) { g_FacesDir = dir; }

// ---- bundles --------------------------------------------------------------------------------------

bool BuildGlt(const std::vector<GltTexture>& textures, std::vector<std::uint8_t>* out,
              std::vector<GltEntry>* entries, std::vector<std::string>* errors) {
  // The list may arrive with earlier errors in it, so success is judged by its growth, not by its
  // being empty.
  const std::size_t errorsBefore = errors->size();
  std::map<u32, std::string> byHandle;
  std::vector<std::vector<u8>> records;
  for (const GltTexture& texture : textures) {
    const std::string label = "texture \"" + texture.name + "\": ";
    if (texture.name.empty()) {
      errors->push_back("a texture has no name");
      continue;
    }
    bool capitals = false;
    for (char c : texture.name) capitals = capitals || (c >= 'A' && c <= 'Z');
    if (capitals || texture.name.find('\\') != std::string::npos) {
      // The game hashes some names as written and some lower-cased; only a
      // lower-case name with '/' is found both ways.
      errors->push_back(label + "names are written in lower case with '/'");
      continue;
    }
    const u32 handle = NameHash(texture.name);
    // emplace keeps the first name on a clash, so the message can give both. The same name used
    // twice is caught here as well.
    auto [it, added] = byHandle.emplace(handle, texture.name);
    if (!added) errors->push_back(label + "has the handle of \"" + it->second + "\"");
    std::vector<u8> record;
    std::string error;
    if (!GltEncodeTexture(texture, &record, &error)) errors->push_back(label + error);
    // Textures skipped above add no record, which shifts records against textures. The check after
    // the loop returns before the two are indexed together.
    records.push_back(std::move(record));
  }
  if (errors->size() != errorsBefore) return false;

  const std::uint64_t directoryEnd =
      GLTWRITER_HEADER_BYTES + static_cast<std::uint64_t>(textures.size()) * GLTWRITER_ENTRY_BYTES;
  std::uint64_t dataBytes = 0;
  std::vector<GltEntry> directory;
  for (std::size_t i = 0; i < textures.size(); ++i) {
    // Rounds up to a multiple of 32: after 100 bytes of data the next record starts at 128.
    // Offsets count from the end of the directory, so with two textures offset 0 is byte 16 + 2 *
    // 16 = 48 of the file.
    const std::uint64_t offset =
        (dataBytes + GLTWRITER_RECORD_ALIGNMENT - 1) / GLTWRITER_RECORD_ALIGNMENT * GLTWRITER_RECORD_ALIGNMENT;
    // The cast could cut an offset beyond 32 bits, but then the 64-bit total fails the check below
    // and the directory is not used.
    directory.push_back({NameHash(textures[i].name), static_cast<u32>(offset), static_cast<u32>(records[i].size())});
    dataBytes = offset + records[i].size();
  }
  if (directoryEnd + dataBytes > 0xFFFFFFFFu) {
    errors->push_back("the bundle would be " + std::to_string(directoryEnd + dataBytes) +
                      " bytes, beyond 32-bit offsets");
    return false;
  }
  // The zero fill supplies the reserved words and the gaps between records, which nothing below
  // writes. out is first touched here, so a failed build leaves it as it was.
  out->assign(directoryEnd + dataBytes, 0);
  chunk::SetU32(*out, 0, GLTWRITER_TAG);
  chunk::SetU32(*out, 4, static_cast<u32>(textures.size()));
  for (std::size_t i = 0; i < directory.size(); ++i) {
    const std::size_t at = GLTWRITER_HEADER_BYTES + i * GLTWRITER_ENTRY_BYTES;
    chunk::SetU32(*out, at + 0, directory[i].handle);
    chunk::SetU32(*out, at + 4, directory[i].offset);
    chunk::SetU32(*out, at + 8, directory[i].size);
    std::copy(records[i].begin(), records[i].end(), out->begin() + static_cast<std::ptrdiff_t>(directoryEnd + directory[i].offset));
  }
  if (entries != nullptr) *entries = directory;
  return true;
}

bool WriteGlt(const std::vector<GltTexture>& textures, const std::string& outFile,
              std::vector<std::string>* errors) {
  std::vector<u8> bytes;
  if (!BuildGlt(textures, &bytes, nullptr, errors)) return false;
  return WriteWholeFile(outFile, bytes, errors);
}

// ---- recipes ----------------------------------------------------------------------------------------

std::vector<GltTexture> ParseGltRecipe(const std::string& text, const std::string& name,
                                       std::vector<std::string>* errors) {
  // A fault ends its line but not the parse, so one run reports all the faulty lines. The result
  // then still holds the good textures, and callers have to look at errors before using it.
  std::vector<GltTexture> textures;
  for (const ListLine& listLine : SplitListText(text)) {
    const std::vector<std::string>& words = listLine.words;
    const std::string where = Where(name, listLine.number);
    if (words.size() < 4) {
      errors->push_back(where + "expected \"<name> <format> <width>x<height> [options] <shape> <arguments>\"");
      continue;
    }
    GltTexture texture;
    texture.name = words[0];
    u32 width = 0, height = 0;
    if (!GltParseFormat(words[1], &texture.format)) {
      errors->push_back(where + "unknown format \"" + words[1] + "\"");
      continue;
    }
    if (!ParseSize(words[2], &width, &height)) {
      errors->push_back(where + "size \"" + words[2] + "\" is not <width>x<height> of 1 to 65535");
      continue;
    }
    std::size_t i = 3;
    bool ok = true;
    // Options come in any order, but before the shape: the first word that is none of them ends
    // the loop with i still on it.
    for (; i < words.size() && ok; ++i) {
      const std::string& word = words[i];
      if (word == "missing") {
        texture.missing = true;
      } else if (word.rfind("levels=", 0) == 0) {
        if (!ParseNumber(word.substr(7), 17, &texture.levels) || texture.levels == 0) {
          errors->push_back(where + "\"" + word + "\": levels are 1 to 17");
          ok = false;
        }
      } else if (word.rfind("bits=", 0) == 0) {
        if (!ParseQuad(word.substr(5), texture.bits)) {
          errors->push_back(where + "\"" + word + "\": bits are four depths R,G,B,A (255: the format's)");
          ok = false;
        }
      } else {
        break;
      }
    }
    if (!ok) continue;
    // Options may use up the line, as in "a I8 8x8 missing"; the next step would then read past
    // the last word.
    if (i == words.size()) {
      errors->push_back(where + "no shape");
      continue;
    }
    const std::string shape = words[i++];
    if (shape == "label") {
      if (words.size() - i != 3) {
        errors->push_back(where + "\"label\" takes a word and 2 colours");
        continue;
      }
      u8 ink[4] = {0, 0, 0, 0};
      u8 panel[4] = {0, 0, 0, 0};
      if (!ParseQuad(words[i + 1], ink) || !ParseQuad(words[i + 2], panel)) {
        errors->push_back(where + "\"" + words[i + 1] + " " + words[i + 2] + "\" are not two colours R,G,B,A");
        continue;
      }
      std::string why;
      if (!PaintLabel(words[i], ink, panel, width, height, &texture.image, &why)) {
        errors->push_back(where + why);
        continue;
      }
      textures.push_back(std::move(texture));
      continue;
    }
    const Shape* known = nullptr;
    for (const Shape& s : kShapes) {
      if (shape == s.name) known = &s;
    }
    if (known == nullptr) {
      errors->push_back(where + "unknown shape \"" + shape + "\"");
      continue;
    }
    const std::size_t colours = shape == "solid" ? 1 : 2;
    // An exact count keeps the indexing of words below in range: halfring needs 2 + 2 words, solid
    // 0 + 1.
    if (words.size() - i != known->numbers + colours) {
      errors->push_back(where + "\"" + shape + "\" takes " + std::to_string(known->numbers) + " numbers and " +
                        std::to_string(colours) + " colours");
      continue;
    }
    std::vector<u32> numbers;
    // i moves along with k and ends on the first colour. Zero is refused because Blend divides by
    // the first number.
    for (u32 k = 0; k < known->numbers && ok; ++k, ++i) {
      u32 value = 0;
      if (!ParseNumber(words[i], 0xFFFF, &value) || value == 0) {
        errors->push_back(where + "\"" + words[i] + "\" is not a count of 1 to 65535");
        ok = false;
      }
      numbers.push_back(value);
    }
    u8 first[4] = {0, 0, 0, 0};
    u8 second[4] = {0, 0, 0, 0};
    if (ok && !ParseQuad(words[i], first)) {
      errors->push_back(where + "\"" + words[i] + "\" is not a colour R,G,B,A");
      ok = false;
    }
    if (ok && colours == 2 && !ParseQuad(words[i + 1], second)) {
      errors->push_back(where + "\"" + words[i + 1] + "\" is not a colour R,G,B,A");
      ok = false;
    }
    if (!ok) continue;
    texture.image = Paint(shape, numbers, first, colours == 2 ? second : first, width, height);
    textures.push_back(std::move(texture));
  }
  return textures;
}

// ---- command line -----------------------------------------------------------------------------------

int GltMain(int argc, char** argv) {
  std::string recipe, outFile;
  FlagTable flags("md_glt", "writes one texture bundle from a recipe of generated pictures");
  flags.Text("--recipe", "FILE", &recipe, "the recipe", FLAG_REQUIRED)
      .Text("--out", "FILE", &outFile, "the bundle to write", FLAG_REQUIRED)
      .Text("--faces", "DIR", &g_FacesDir, "where the label shape's face lies (the Debian DejaVu folder)");
  // Parsing the flags can change g_FacesDir, so it comes before the recipe, whose labels are
  // painted while it is read.
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::string text;
  std::vector<std::string> errors;
  if (!ReadWholeFile(recipe, &text)) {
    errors.push_back("cannot read the recipe " + recipe);
  } else {
    const std::vector<GltTexture> textures = ParseGltRecipe(text, fs::path(recipe).filename().string(), &errors);
    // WriteGlt adds its faults to the same list, so the check below covers reading, parsing and
    // writing, and its return value is not needed.
    if (errors.empty()) WriteGlt(textures, outFile, &errors);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_glt: %s\n", line.c_str());
    std::fprintf(stderr, "md_glt: %s was not written\n", outFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools::glt
