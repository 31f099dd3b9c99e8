// md_fontbake: FreeType rasterising, the page packing, the description, the
// bundles and the command line.
#include "tools/fontbake/fontbake.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "tools/bundle/bundlewriter.h"
#include "tools/common/flags.h"
#include "tools/common/freetypeface.h"
#include "tools/common/toolio.h"

namespace fs = std::filesystem;

namespace tools::fontbake {

using namespace glt;
using namespace bundle;

namespace {

// The characters a font holds when its face has them.
constexpr std::uint16_t kFirstAscii = 0x20, kLastAscii = 0x7E;
// The gap between the two ranges, 0x7F to 0x9F, holds control characters and is skipped in
// BakeFont.
constexpr std::uint16_t kFirstLatin1 = 0xA0, kLastLatin1 = 0xFF;
constexpr std::uint8_t kIA8Bits[4] = {8, 0, 0, 8};
constexpr int kFixedOne = 64;   // FreeType's 26.6 fixed point

// A rendered glyph, before it has a cell.
struct Raster {
  std::uint16_t character = 0;
  // All in whole pixels. left runs from the pen position to the bitmap's left edge, top from the
  // baseline up to its first row, so rows - top is the ink below the baseline.
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<std::uint8_t> coverage;   // rows x width
};

// Halves round upwards for both signs, because of the floor: 96 (1.5 pixels) gives 2 and -96 gives
// -1.
int RoundFixed(long v) { return static_cast<int>(std::floor(static_cast<double>(v) / kFixedOne + 0.5)); }

// Numbers with two digits or more: one character would stand for itself.
std::string Num(long v) {
  // 7 becomes "07". A negative number already has two characters with its sign, so -3 stays "-3".
  if (v >= 0 && v < 10) return "0" + std::to_string(v);
  return std::to_string(v);
}

bool Render(FT_Face face, std::uint16_t character, Raster* out) {
  const FT_UInt index = FT_Get_Char_Index(face, character);
  // Index 0 is the face's missing glyph. A character without a glyph is left out of the font, but
  // the space is kept whatever index it gets.
  if (index == 0 && character != ' ') return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Only the grey mode has one byte of coverage per pixel, which the copy below relies on. A
  // bitmap without rows is let through, as there is nothing to copy.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) return false;
  out->character = character;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = static_cast<int>(bitmap.width);
  out->rows = static_cast<int>(bitmap.rows);
  out->advance = RoundFixed(slot->advance.x);
  // The coverage has to be copied out, because the face's one glyph slot is overwritten by the
  // next FT_Load_Glyph.
  out->coverage.assign(static_cast<std::size_t>(out->width * out->rows), 0);
  for (int y = 0; y < out->rows; ++y) {
    for (int x = 0; x < out->width; ++x) {
      // pitch is the step in bytes from one bitmap row to the next and may exceed the width; the
      // copy is packed with no gap between rows.
      out->coverage[static_cast<std::size_t>(y * out->width + x)] = bitmap.buffer[y * bitmap.pitch + x];
    }
  }
  // A glyph without ink keeps its advance but gets both sizes zero. BakeFont tests sometimes rows
  // and sometimes width, so the two must agree.
  if (out->width == 0 || out->rows == 0) {
    out->width = 0;
    out->rows = 0;
    out->coverage.clear();
  }
  return true;
}

// Every pixel starts fully transparent with its final grey; afterwards only SetAlpha changes the
// page, and it touches alpha alone.
GltImage BlankPage(std::uint32_t size, std::uint8_t grey) {
  GltImage page;
  page.width = size;
  page.height = size;
  page.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  for (std::size_t i = 0; i < page.rgba.size(); i += 4) {
    page.rgba[i] = page.rgba[i + 1] = page.rgba[i + 2] = grey;
  }
  return page;
}

void SetAlpha(GltImage& page, std::uint32_t x, std::uint32_t y, std::uint8_t alpha) {
  // Four bytes a pixel, alpha last: at x=3, y=2 on a page 256 wide the index is (2*256+3)*4+3 =
  // 2063. Keeping the larger value lets overlapping outline discs merge without a weak edge wiping
  // out a strong one.
  std::uint8_t& a = page.rgba[(static_cast<std::size_t>(y) * page.width + x) * 4 + 3];
  a = std::max(a, alpha);
}

std::string Description(const FontSpec& spec, const BakedFont& font) {
  const std::string eol = "\r\n";
  std::string d;
  d += "P " + Num(font.pageSize) + " 00 " + Num(static_cast<long>(font.pages.size())) + " 00 " + spec.type +
       " 00 english" + eol;
  d += "H " + Num(font.height) + " 00 " + Num(font.renderHeight) + " 00 " + Num(font.ascent) + " 00 " +
       Num(font.renderAscent) + " 00 " + Num(font.internalLeading) + eol;
  d += "C 100 00 " + Num(static_cast<long>(font.height) * 100) + eol;
  // Page and position are not written. They follow from the order of these lines, the widths, the
  // render height and the page size, so the glyphs must stay in the order they were packed.
  for (const BakedGlyph& g : font.glyphs) {
    d += "G " + Num(g.character) + " 00 " + Num(g.advance) + " " + Num(g.width) + " " + Num(g.offset) + eol;
  }
  // The inner loop moves i on, so each K line takes a whole run of pairs with the same first
  // character. Pairs (65,86,-1) and (65,87,-2) give "K 65 86 -1 87 -2". Pairs of one first
  // character must therefore be adjacent.
  for (std::size_t i = 0; i < font.kerning.size();) {
    const std::uint16_t first = font.kerning[i].first;
    d += "K " + Num(first);
    for (; i < font.kerning.size() && font.kerning[i].first == first; ++i) {
      d += " " + Num(font.kerning[i].second) + " " + Num(font.kerning[i].kerning);
    }
    d += eol;
  }
  d += "E" + eol;
  return d;
}

}  // namespace

// Works in passes: render every glyph, size the common cell, pack, paint, then collect kerning.
// The cell height depends on all glyphs, so packing cannot start earlier. After a false return,
// out may be partly filled and must not be used.
bool BakeFont(const FontSpec& spec, const std::string& facesDir, BakedFont* out, std::vector<std::string>* errors) {
  const std::string where = spec.name + ": ";
  FreeTypeFace face;
  std::string why;
  if (!face.Open((fs::path(facesDir) / spec.face).string(), spec.pixels, &why)) {
    errors->push_back(where + why);
    return false;
  }
  std::vector<Raster> rasters;
  for (std::uint32_t c = kFirstAscii; c <= kLastLatin1; ++c) {
    if (c > kLastAscii && c < kFirstLatin1) continue;
    Raster r;
    // A character that cannot be rendered is left out without an error, so rasters may have gaps
    // in its character codes.
    if (Render(face.Get(), static_cast<std::uint16_t>(c), &r)) rasters.push_back(std::move(r));
  }

  // The cell: the tallest ink above and below the baseline of any glyph,
  // inside the border.
  const int border = std::max<int>(static_cast<int>(spec.outline), 1);
  // With a tallest top of 12, a deepest descent of 3 and a border of 2, the render ascent is 14
  // and the render height 12 + 3 + 4 = 19. Starting from 0 keeps the baseline within the cell.
  int above = 0, below = 0;
  for (const Raster& r : rasters) {
    if (r.rows == 0) continue;
    above = std::max(above, r.top);
    below = std::max(below, r.rows - r.top);
  }
  const FT_Size_Metrics& metrics = face.Get()->size->metrics;
  BakedFont& font = *out;
  font = BakedFont();
  font.pageSize = spec.pageSize;
  font.height = static_cast<std::uint32_t>(std::max(RoundFixed(metrics.height), 1));
  font.ascent = static_cast<std::uint32_t>(std::max(RoundFixed(metrics.ascender), 0));
  font.renderAscent = static_cast<std::uint32_t>(above + border);
  font.renderHeight = static_cast<std::uint32_t>(above + below + 2 * border);
  // The values are unsigned, so the comparison keeps the difference from wrapping when the line
  // height is below the pixel size.
  font.internalLeading = font.height > spec.pixels ? font.height - spec.pixels : 0;
  // Past this check a cell always fits at the top of a fresh page, which the page change below
  // depends on.
  if (font.renderHeight > spec.pageSize) {
    errors->push_back(where + "its glyphs are taller than a page");
    return false;
  }

  // The packing the game reads the G lines with.
  std::uint32_t x = 0, y = 0, page = 0;
  for (const Raster& r : rasters) {
    BakedGlyph g;
    g.character = r.character;
    // The border is added on both sides, while an inkless glyph such as a normal space takes no
    // room on the page.
    g.width = r.width > 0 ? static_cast<std::uint32_t>(r.width + 2 * border) : 0;
    // The cell starts one border left of the ink, and the advance is counted from the cell's edge
    // instead of the pen. With left 1, border 2 and an advance of 10, the offset is -1 and the
    // stored advance 11, so their sum is still 10. The limits are those of a signed and an
    // unsigned byte.
    g.offset = r.width > 0 ? std::clamp(r.left - border, -128, 127) : 0;
    g.advance = std::clamp(r.advance - g.offset, 0, 255);
    if (g.width > 255 || g.width > spec.pageSize) {
      errors->push_back(where + "the glyph of character " + std::to_string(r.character) + " is too wide");
      return false;
    }
    // Filling a row exactly is allowed: on a 256 page, x=244 with width 12 fits and x=245 starts a
    // new row. The row test must come before the page test, since a new row may be the one that
    // runs off the page.
    if (x + g.width > spec.pageSize) {
      x = 0;
      y += font.renderHeight;
    }
    if (y + font.renderHeight > spec.pageSize) {
      x = 0;
      y = 0;
      ++page;
    }
    // Glyphs are pushed for each raster in turn, so font.glyphs[i] belongs to rasters[i]; the
    // painting loop pairs them by index.
    g.page = page;
    g.x = x;
    g.y = y;
    x += g.width;
    font.glyphs.push_back(g);
  }
  // page is an index, so a font has at least one page even when no glyph was rendered.
  const std::uint32_t pages = page + 1;
  if (pages > FONT_MAX_PAGES) {
    errors->push_back(where + "its glyphs need " + std::to_string(pages) + " pages, at most 8");
    return false;
  }

  // The pages: coverage as alpha; a split font's outline grown around it.
  const bool split = spec.type == "split";
  // Font pages are white and effect pages black, with the shape in alpha. Unless the font is
  // split, effectPages stays empty, which BuildFontBundle relies on to leave those members out.
  for (std::uint32_t p = 0; p < pages; ++p) {
    font.pages.push_back(BlankPage(spec.pageSize, 255));
    if (split) font.effectPages.push_back(BlankPage(spec.pageSize, 0));
  }
  const int radius = static_cast<int>(spec.outline);
  for (std::size_t i = 0; i < rasters.size(); ++i) {
    const Raster& r = rasters[i];
    const BakedGlyph& g = font.glyphs[i];
    // The top left pixel of the ink. Subtracting top from the common ascent puts all baselines of
    // a row at one height; the tallest glyph, whose top equals above, starts exactly one border
    // below the cell's edge.
    const std::uint32_t ox = g.x + static_cast<std::uint32_t>(border);
    const std::uint32_t oy = g.y + font.renderAscent - static_cast<std::uint32_t>(r.top);
    for (int row = 0; row < r.rows; ++row) {
      for (int col = 0; col < r.width; ++col) {
        const std::uint8_t a = r.coverage[static_cast<std::size_t>(row * r.width + col)];
        if (a == 0) continue;
        SetAlpha(font.pages[g.page], ox + static_cast<std::uint32_t>(col), oy + static_cast<std::uint32_t>(row), a);
        if (!split) continue;
        // Each inked pixel spreads its coverage over a disc. With an outline of 2, the offset
        // (2,0) is inside as 4 <= 4 and (2,1) is outside as 5 > 4; with 0 only the pixel itself is
        // set. The border is never narrower than the radius, so the disc stays within the glyph's
        // own cell.
        for (int dy = -radius; dy <= radius; ++dy) {
          for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy > radius * radius) continue;
            SetAlpha(font.effectPages[g.page], static_cast<std::uint32_t>(static_cast<int>(ox) + col + dx),
                     static_cast<std::uint32_t>(static_cast<int>(oy) + row + dy), a);
          }
        }
      }
    }
  }

  // Kerning of every pair of the font's characters the face kerns.
  if (FT_HAS_KERNING(face.Get())) {
    // The first character is the outer loop, which keeps its pairs adjacent as Description needs.
    // Both orders of a pair are asked for, since kerning depends on which character comes first.
    for (const Raster& a : rasters) {
      for (const Raster& b : rasters) {
        FT_Vector v = {};
        if (FT_Get_Kerning(face.Get(), FT_Get_Char_Index(face.Get(), a.character),
                           FT_Get_Char_Index(face.Get(), b.character), FT_KERNING_DEFAULT, &v) != 0) {
          continue;
        }
        const int k = RoundFixed(v.x);
        // A pair that rounds to zero pixels is dropped: 20/64 of a pixel leaves no entry.
        if (k != 0) font.kerning.push_back(BakedKerning{a.character, b.character, k});
      }
    }
  }
  // Comes last because the text is made from the finished metrics, page count, glyphs and kerning.
  font.description = Description(spec, font);
  return true;
}

bool BuildFontBundle(const FontBundle& bundle, const BakedFont& font, std::vector<std::uint8_t>* out,
                     std::vector<std::string>* errors) {
  std::vector<BundleWriterMember> members;
  members.push_back(BundleWriterMember{bundle.description, font.description});
  // Encodes one page and appends it to members, so the order of the calls is the order in the
  // bundle, after the description.
  auto addPage = [&](const GltImage& image, const std::string& name) {
    GltTexture texture;
    texture.name = name;
    texture.format = GltFormat::IA8;
    texture.image = image;
    std::copy(std::begin(kIA8Bits), std::end(kIA8Bits), texture.bits);
    std::vector<std::uint8_t> record;
    std::string error;
    if (!GltEncodeTexture(texture, &record, &error)) {
      errors->push_back(bundle.bundle + ": " + name + ": " + error);
      return false;
    }
    members.push_back(BundleWriterMember{name, std::string(record.begin(), record.end())});
    return true;
  };
  bool ok = true;
  for (std::size_t p = 0; p < font.pages.size(); ++p) {
    const std::string page = bundle.description + "_" + std::to_string(p + 1);
    // The call stands left of "&& ok" so that it still runs after an earlier page has failed, and
    // every bad page is reported. Page numbers start at 1: the first page of "x" is "x_1", its
    // effect page "x_1e".
    ok = addPage(font.pages[p], page) && ok;
    if (p < font.effectPages.size()) ok = addPage(font.effectPages[p], page + "e") && ok;
  }
  return ok && BuildBundle(members, BUNDLEWRITER_DEFAULT_SECTOR_SIZE, out, nullptr, errors);
}

int FontBakeMain(int argc, char** argv) {
  std::string list, faces, outDir;
  FlagTable flags("md_fontbake", "rasterises the font list's fonts into their bundles");
  flags.Text("--list", "FILE", &list, "the font list", FLAG_REQUIRED)
      .Text("--faces", "DIR", &faces, "the folder of the TrueType faces", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where the bundles are written, at their paths", FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::vector<std::string> errors;
  std::string text;
  if (!ReadWholeFile(list, &text)) errors.push_back("cannot read the font list " + list);
  const FontList fonts = ParseFontList(text, list, &errors);
  std::map<int, BakedFont> baked;   // by the font list's line: one raster per font, shared by its prefixes
  for (const FontSpec& spec : fonts.fonts) {
    // Baking stops at the first font with an error, and the remaining fonts are passed over.
    if (errors.empty()) BakeFont(spec, faces, &baked[spec.line], &errors);
  }
  std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> built;
  if (errors.empty()) {
    for (const FontBundle& bundle : ExpandFontList(fonts)) {
      std::vector<std::uint8_t> bytes;
      // bundle.spec.line leads back to the font baked above, so bundles that share a list line
      // differ in their names but not in their glyphs.
      if (BuildFontBundle(bundle, baked[bundle.spec.line], &bytes, &errors)) {
        built.emplace_back(fs::path(outDir) / bundle.bundle, std::move(bytes));
      }
    }
  }
  // Nothing is written until every bundle has been built, so a fault in one font leaves the output
  // folder untouched.
  if (errors.empty()) {
    for (const auto& [path, bytes] : built) WriteWholeFile(path, bytes, &errors);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_fontbake: %s\n", line.c_str());
    std::fprintf(stderr, "md_fontbake: the fonts were not written\n");
    return 1;
  }
  return 0;
}

}  // namespace tools::fontbake
