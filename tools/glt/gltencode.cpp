// The texel encoders and tilers of every format, the block compressor and the
// texture record.
#include "tools/glt/gltwriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "tools/chunk/chunkwriter.h"

namespace tools::glt {

namespace {

typedef std::uint8_t u8;
typedef std::uint16_t u16;
typedef std::uint32_t u32;

using chunk::PutU16;
using chunk::PutU32;

// One texel in the byte order of the picture's rgba vector. The encoders work on this unpacked
// form and reduce the bits only when they write.
struct Rgba {
  u8 r, g, b, a;
};

// There is no bounds check here, so callers keep x and y inside the picture. Widening y before the
// multiplication lets the offset be worked out in size_t instead of 32 bits.
Rgba TexelAt(const GltImage& image, u32 x, u32 y) {
  const u8* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// ---- quantising ------------------------------------------------------------------------

u32 Quantise(u32 value, u32 maximum) { return (value * maximum + 127) / 255; }
// Repeating the top bits in the low ones makes the full range reachable: 31 becomes 248 | 7 = 255
// and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
u8 Expand5(u32 v) { return static_cast<u8>((v << 3) | (v >> 2)); }
u8 Expand6(u32 v) { return static_cast<u8>((v << 2) | (v >> 4)); }

// The weights add up to 256, so the shift by 8 divides by their sum and 128 rounds to nearest.
// White gives (255 * 256 + 128) >> 8 = 255, which still fits the byte. Alpha plays no part.
u8 Luminance(const Rgba& c) { return static_cast<u8>((c.r * 77u + c.g * 150u + c.b * 29u + 128u) >> 8); }

// Red takes the top five bits, green the middle six and blue the low five. CompressBlock also
// compares these values as plain numbers to choose its mode.
u16 ToRGB565(const Rgba& c) {
  return static_cast<u16>((Quantise(c.r, 31) << 11) | (Quantise(c.g, 63) << 5) | Quantise(c.b, 31));
}

// Opaque texels (alpha rounding to 7 of 7) keep five bits per colour.
u16 ToRGB5A3(const Rgba& c) {
  // Rounding sends alpha 237 and above to 7, so a nearly opaque texel is stored as opaque; 236
  // gives (1652 + 127) / 255 = 6 and keeps its alpha.
  const u32 alpha = Quantise(c.a, 7);
  if (alpha == 7) {
    return static_cast<u16>(0x8000u | (Quantise(c.r, 31) << 10) | (Quantise(c.g, 31) << 5) | Quantise(c.b, 31));
  }
  // Alpha is at most 6 here, so bit 15 stays clear, and that bit is what tells this layout from
  // the opaque one. The price of the three alpha bits is four bits per colour instead of five.
  return static_cast<u16>((alpha << 12) | (Quantise(c.r, 15) << 8) | (Quantise(c.g, 15) << 4) | Quantise(c.b, 15));
}

// Widens a stored value back to eight bits a channel so that NearestEntry can measure it against a
// source colour. Four-bit colours are multiplied by 17 (15 becomes 255), and three-bit alpha
// repeats its bits: 4 becomes 128 | 16 | 2 = 146.
Rgba FromRGB5A3(u16 v) {
  if (v & 0x8000u) return {Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), 255};
  const u32 a = (v >> 12) & 7;
  const auto four = [](u32 x) { return static_cast<u8>(x * 17); };
  return {four((v >> 8) & 15), four((v >> 4) & 15), four(v & 15), static_cast<u8>((a << 5) | (a << 2) | (a >> 1))};
}

// Squared distance over all four channels, without a root because only the order matters. The
// largest result, 4 * 255 * 255 = 260100, is far below the ~0u that the searches start from, so
// the first candidate is taken.
u32 Distance(const Rgba& a, const Rgba& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return static_cast<u32>(dr * dr + dg * dg + db * db + da * da);
}

// ---- tilers ----------------------------------------------------------------------------

// Tiles of tileW x tileH texels, rows one after another, from texels of
// `bytes` bytes that encode(x, y, out) appends.
template <typename Encode>
void TileTexels(const GltImage& image, u32 tileW, u32 tileH, std::vector<u8>* out, Encode encode) {
  // The inner loops run over whole tiles without clamping at the right or bottom edge.
  // CheckLevelShape has to have accepted the picture first, or the encoder would be asked for
  // texels outside it.
  for (u32 ty = 0; ty < image.height; ty += tileH) {
    for (u32 tx = 0; tx < image.width; tx += tileW) {
      for (u32 y = ty; y < ty + tileH; ++y) {
        for (u32 x = tx; x < tx + tileW; ++x) encode(x, y, out);
      }
    }
  }
}

// A 4 x 4 tile is written in two halves: 32 bytes of alpha and red pairs for all 16 texels, then
// 32 bytes of green and blue pairs. TileTexels cannot do this because it finishes one texel before
// the next.
void TileRGBA8(const GltImage& image, std::vector<u8>* out) {
  for (u32 ty = 0; ty < image.height; ty += 4) {
    for (u32 tx = 0; tx < image.width; tx += 4) {
      // Holds back the second half of the tile until the first is complete. It is made anew for
      // each tile, so nothing carries over.
      std::vector<u8> greenBlue;
      for (u32 y = ty; y < ty + 4; ++y) {
        for (u32 x = tx; x < tx + 4; ++x) {
          const Rgba c = TexelAt(image, x, y);
          out->push_back(c.a);
          out->push_back(c.r);
          greenBlue.push_back(c.g);
          greenBlue.push_back(c.b);
        }
      }
      out->insert(out->end(), greenBlue.begin(), greenBlue.end());
    }
  }
}

// Two neighbouring texels share a byte, which is why this walks x in steps of two and does not use
// TileTexels. The left texel goes in the high four bits: white followed by black gives 0xF0.
void TileI4(const GltImage& image, std::vector<u8>* out) {
  for (u32 ty = 0; ty < image.height; ty += 8) {
    for (u32 tx = 0; tx < image.width; tx += 8) {
      for (u32 y = ty; y < ty + 8; ++y) {
        for (u32 x = tx; x < tx + 8; x += 2) {
          const u32 first = Quantise(Luminance(TexelAt(image, x, y)), 15);
          const u32 second = Quantise(Luminance(TexelAt(image, x + 1, y)), 15);
          out->push_back(static_cast<u8>((first << 4) | second));
        }
      }
    }
  }
}

// ---- the block compressor --------------------------------------------------------------

// One 4 x 4 block: the two most distant opaque colours are the end points;
// with a transparent texel (alpha below half) the block uses three colours and
// transparent black (first colour not above the second), else four colours
// (first colour above the second).  Each texel takes the nearest colour.
void CompressBlock(const GltImage& image, u32 bx, u32 by, std::vector<u8>* out) {
  Rgba texels[16];
  bool transparent[16];
  bool anyTransparent = false;
  std::vector<Rgba> opaque;
  for (u32 i = 0; i < 16; ++i) {
    texels[i] = TexelAt(image, bx + i % 4, by + i / 4);
    // Alpha is cut to a single bit: 127 is transparent and 128 is opaque. Partial alpha does not
    // survive in this format.
    transparent[i] = texels[i].a < 128;
    anyTransparent = anyTransparent || transparent[i];
    // Alpha is forced to 255 so that Distance compares colour alone, and transparent texels stay
    // out of the choice of end points.
    if (!transparent[i]) opaque.push_back({texels[i].r, texels[i].g, texels[i].b, 255});
  }
  Rgba end0 = {0, 0, 0, 255}, end1 = {0, 0, 0, 255};
  if (!opaque.empty()) {
    // Starting both ends at the first opaque colour covers a block of one colour, where no pair
    // has a distance above 0. With no opaque texel at all both ends stay black.
    end0 = end1 = opaque[0];
    u32 best = 0;
    for (std::size_t i = 0; i < opaque.size(); ++i) {
      // Tries each pair once, at most 120 for 16 texels. The strict comparison below keeps the
      // first of several equally distant pairs.
      for (std::size_t j = i + 1; j < opaque.size(); ++j) {
        const u32 d = Distance(opaque[i], opaque[j]);
        if (d > best) {
          best = d;
          end0 = opaque[i];
          end1 = opaque[j];
        }
      }
    }
  }
  u16 c0 = ToRGB565(end0);
  u16 c1 = ToRGB565(end1);
  // The order of the two colours selects the mode.
  if (anyTransparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  // Two ends that round to the same RGB565 value land in the three-colour mode even in an opaque
  // block. That does no harm, since opaque texels are never given index 3 in that mode.
  const bool fourColours = c0 > c1;
  // The palette is built from the rounded end points, not the source colours, so the search below
  // measures the error against the stored colours.
  const auto expand = [](u16 c) {
    return Rgba{Expand5(c >> 11), Expand6((c >> 5) & 63), Expand5(c & 31), 255};
  };
  Rgba palette[4];
  palette[0] = expand(c0);
  palette[1] = expand(c1);
  // Weighted mean that drops the fraction. Between 255 and 0, weights 2 and 1 give 510 / 3 = 170,
  // weights 1 and 2 give 85, and equal weights give 127.
  const auto mix = [](u8 a, u8 b, u32 wa, u32 wb) { return static_cast<u8>((a * wa + b * wb) / (wa + wb)); };
  if (fourColours) {
    palette[2] = {mix(palette[0].r, palette[1].r, 2, 1), mix(palette[0].g, palette[1].g, 2, 1),
                  mix(palette[0].b, palette[1].b, 2, 1), 255};
    palette[3] = {mix(palette[0].r, palette[1].r, 1, 2), mix(palette[0].g, palette[1].g, 1, 2),
                  mix(palette[0].b, palette[1].b, 1, 2), 255};
  } else {
    palette[2] = {mix(palette[0].r, palette[1].r, 1, 1), mix(palette[0].g, palette[1].g, 1, 1),
                  mix(palette[0].b, palette[1].b, 1, 1), 255};
    palette[3] = {0, 0, 0, 0};
  }
  // In the three-colour mode entry 3 is transparent black, so it is left out of the search for
  // opaque texels.
  const u32 choices = fourColours ? 4 : 3;
  u8 rows[4] = {0, 0, 0, 0};
  for (u32 i = 0; i < 16; ++i) {
    // A transparent texel keeps this index. Any such texel has forced the three-colour mode above,
    // where index 3 means transparent.
    u32 index = 3;
    if (!transparent[i]) {
      const Rgba colour = {texels[i].r, texels[i].g, texels[i].b, 255};
      u32 best = ~0u;
      for (u32 k = 0; k < choices; ++k) {
        const u32 d = Distance(colour, palette[k]);
        if (d < best) {
          best = d;
          index = k;
        }
      }
    }
    // Two bits per texel, one byte per row, the leftmost texel in the top bits. Texel 5 is row 1,
    // column 1, so index 2 is shifted by 4 and adds 0x20 to rows[1].
    rows[i / 4] = static_cast<u8>(rows[i / 4] | (index << (6 - 2 * (i % 4))));
  }
  PutU16(*out, c0);
  PutU16(*out, c1);
  out->insert(out->end(), rows, rows + 4);
}

// An 8 x 8 tile is four compressed blocks: top left, top right, bottom left, bottom right. The
// order of the calls is the order in the output.
void TileCMPR(const GltImage& image, std::vector<u8>* out) {
  for (u32 ty = 0; ty < image.height; ty += 8) {
    for (u32 tx = 0; tx < image.width; tx += 8) {
      CompressBlock(image, tx, ty, out);
      CompressBlock(image, tx + 4, ty, out);
      CompressBlock(image, tx, ty + 4, out);
      CompressBlock(image, tx + 4, ty + 4, out);
    }
  }
}

// ---- colour index -------------------------------------------------------------------------

// Adds the picture's colours to the palette (RGB5A3 values, first use first);
// false when they come to more than 256.
bool GatherPalette(const GltImage& image, std::vector<u16>* palette) {
  // Maps each value to its entry so that a repeated colour is found without scanning the palette.
  // It is seeded from the entries already there, so they keep their places and are not added
  // twice.
  std::map<u16, u32> seen;
  for (std::size_t i = 0; i < palette->size(); ++i) seen.emplace((*palette)[i], static_cast<u32>(i));
  for (u32 y = 0; y < image.height; ++y) {
    for (u32 x = 0; x < image.width; ++x) {
      // Colours are counted after reduction to RGB5A3, so a picture with more than 256 source
      // colours still passes when enough of them round to the same value.
      const u16 value = ToRGB5A3(TexelAt(image, x, y));
      if (seen.count(value) != 0) continue;
      // Only a new value reaches this test, so exactly 256 entries are accepted and an index still
      // fits one byte. On failure the palette keeps what was gathered so far.
      if (palette->size() == GLTWRITER_MAX_PALETTE) return false;
      seen.emplace(value, static_cast<u32>(palette->size()));
      palette->push_back(value);
    }
  }
  return true;
}

// The entry nearest to a texel's colour.
u8 NearestEntry(const std::vector<u16>& palette, const Rgba& colour) {
  const u16 exact = ToRGB5A3(colour);
  u32 best = ~0u;
  u8 index = 0;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // An entry with the same reduced value wins at once, even if an earlier entry measured closer.
    // Texels of the picture the palette was gathered from all end here; the distance serves the
    // averaged colours of smaller levels.
    if (palette[i] == exact) return static_cast<u8>(i);
    const u32 d = Distance(FromRGB5A3(palette[i]), colour);
    if (d < best) {
      best = d;
      index = static_cast<u8>(i);
    }
  }
  return index;
}

void TileCI8(const GltImage& image, const std::vector<u16>& palette, std::vector<u8>* out) {
  TileTexels(image, 8, 4, out, [&](u32 x, u32 y, std::vector<u8>* o) {
    o->push_back(NearestEntry(palette, TexelAt(image, x, y)));
  });
}

// Guards the tilers, which read whole tiles and index the pixels unchecked. Both encoding
// functions call it on a level before tiling it.
bool CheckLevelShape(const GltImage& image, GltFormat format, std::string* error) {
  u32 tileW = 0, tileH = 0;
  GltTileSize(format, &tileW, &tileH);
  // Zero sides need their own test because 0 % tileW is 0 and would pass as whole tiles.
  if (image.width == 0 || image.height == 0 || image.width % tileW != 0 || image.height % tileH != 0) {
    *error = "a level of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " is not whole " +
             std::to_string(tileW) + "x" + std::to_string(tileH) + " tiles of " + GltFormatName(format);
    return false;
  }
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    *error = "the picture holds " + std::to_string(image.rgba.size()) + " bytes, not " +
             std::to_string(static_cast<std::size_t>(image.width) * image.height * 4);
    return false;
  }
  return true;
}

// The tiled bytes of one level; the palette is already gathered for CI8.
void TileLevel(const GltImage& image, GltFormat format, const std::vector<u16>& palette, std::vector<u8>* out) {
  switch (format) {
    case GltFormat::RGB565:
      TileTexels(image, 4, 4, out, [&](u32 x, u32 y, std::vector<u8>* o) { PutU16(*o, ToRGB565(TexelAt(image, x, y))); });
      break;
    case GltFormat::RGB5A3:
      TileTexels(image, 4, 4, out, [&](u32 x, u32 y, std::vector<u8>* o) { PutU16(*o, ToRGB5A3(TexelAt(image, x, y))); });
      break;
    case GltFormat::IA8:
      TileTexels(image, 4, 4, out, [&](u32 x, u32 y, std::vector<u8>* o) {
        const Rgba c = TexelAt(image, x, y);
        // Alpha comes first and luminance second, one byte each.
        o->push_back(c.a);
        o->push_back(Luminance(c));
      });
      break;
    case GltFormat::RGBA8:
      TileRGBA8(image, out);
      break;
    case GltFormat::I8:
      TileTexels(image, 8, 4, out, [&](u32 x, u32 y, std::vector<u8>* o) { o->push_back(Luminance(TexelAt(image, x, y))); });
      break;
    case GltFormat::A8:
      TileTexels(image, 8, 4, out, [&](u32 x, u32 y, std::vector<u8>* o) { o->push_back(TexelAt(image, x, y).a); });
      break;
    case GltFormat::I4:
      TileI4(image, out);
      break;
    case GltFormat::CI8:
      TileCI8(image, palette, out);
      break;
    case GltFormat::CMPR:
      TileCMPR(image, out);
      break;
  }
}

}  // namespace

// ---- formats ---------------------------------------------------------------------------------

const char* GltFormatName(GltFormat format) {
  // Indexed by the numeric value of GltFormat, so the order here must follow the enum.
  // GltParseFormat searches the same names, and they must stay in upper case for it to match.
  static const char* const kNames[GLTWRITER_NUM_FORMATS] = {"RGB565", "RGB5A3", "CMPR", "RGBA8", "I8",
                                                            "I4",     "A8",     "IA8",  "CI8"};
  const u32 index = static_cast<u32>(format);
  return index < GLTWRITER_NUM_FORMATS ? kNames[index] : "?";
}

// Ignores case by raising the input to upper case first, so "cmpr" finds CMPR. An unknown name
// returns false and leaves *format as it was.
bool GltParseFormat(const std::string& name, GltFormat* format) {
  std::string upper = name;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (u32 i = 0; i < GLTWRITER_NUM_FORMATS; ++i) {
    if (upper == GltFormatName(static_cast<GltFormat>(i))) {
      *format = static_cast<GltFormat>(i);
      return true;
    }
  }
  return false;
}

// Tiles shrink as texels grow: 8 x 8 at four bits, 8 x 4 at eight and 4 x 4 at sixteen each come
// to 32 bytes. RGBA8 also falls under the default, but its 4 x 4 tile takes 64.
void GltTileSize(GltFormat format, std::uint32_t* width, std::uint32_t* height) {
  switch (format) {
    case GltFormat::I4:
    case GltFormat::CMPR:
      *width = 8;
      *height = 8;
      break;
    case GltFormat::I8:
    case GltFormat::A8:
    case GltFormat::CI8:
      *width = 8;
      *height = 4;
      break;
    default:
      *width = 4;
      *height = 4;
      break;
  }
}

// ---- encoding -----------------------------------------------------------------------------------

GltImage GltHalve(const GltImage& image) {
  GltImage half;
  half.width = image.width > 1 ? image.width / 2 : 1;
  half.height = image.height > 1 ? image.height / 2 : 1;
  half.rgba.resize(static_cast<std::size_t>(half.width) * half.height * 4);
  for (u32 y = 0; y < half.height; ++y) {
    for (u32 x = 0; x < half.width; ++x) {
      // A side of 1 cannot shrink, so both samples fall on the same texel and the mean runs along
      // the other side only.
      const u32 x0 = image.width > 1 ? 2 * x : 0, x1 = image.width > 1 ? 2 * x + 1 : 0;
      const u32 y0 = image.height > 1 ? 2 * y : 0, y1 = image.height > 1 ? 2 * y + 1 : 0;
      for (u32 c = 0; c < 4; ++c) {
        const auto at = [&](u32 px, u32 py) { return u32(image.rgba[(static_cast<std::size_t>(py) * image.width + px) * 4 + c]); };
        half.rgba[(static_cast<std::size_t>(y) * half.width + x) * 4 + c] =
            static_cast<u8>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
      }
    }
  }
  return half;
}

// Encodes one level by itself, with a palette of its own for CI8. Tiled bytes are added to the end
// of *tiled, while *palette is replaced and comes out empty for other formats; a null palette
// skips that output.
bool GltEncodeLevel(const GltImage& image, GltFormat format, std::vector<std::uint8_t>* tiled,
                    std::vector<std::uint8_t>* palette, std::string* error) {
  if (!CheckLevelShape(image, format, error)) return false;
  std::vector<u16> entries;
  if (format == GltFormat::CI8 && !GatherPalette(image, &entries)) {
    *error = "the picture has more than " + std::to_string(GLTWRITER_MAX_PALETTE) + " colours for CI8";
    return false;
  }
  TileLevel(image, format, entries, tiled);
  if (palette != nullptr) {
    palette->clear();
    for (u16 entry : entries) PutU16(*palette, entry);
  }
  return true;
}

// Checks and tiles all levels into a local vector before touching the record, so a failure there
// leaves *record unchanged. The record is then laid out as header, images from largest to
// smallest, and palette.
bool GltEncodeTexture(const GltTexture& texture, std::vector<std::uint8_t>* record, std::string* error) {
  if (static_cast<u32>(texture.format) >= GLTWRITER_NUM_FORMATS) {
    *error = "unknown format " + std::to_string(static_cast<u32>(texture.format));
    return false;
  }
  // The header stores each side in 16 bits, and without this test the casts below would silently
  // cut off the upper part.
  if (texture.image.width > 0xFFFF || texture.image.height > 0xFFFF) {
    *error = "sides above 65535 do not fit the header";
    return false;
  }
  if (texture.levels == 0) {
    *error = "a texture has at least one level";
    return false;
  }
  std::vector<u16> entries;
  if (texture.format == GltFormat::CI8 && !GatherPalette(texture.image, &entries)) {
    *error = "the picture has more than " + std::to_string(GLTWRITER_MAX_PALETTE) + " colours for CI8";
    return false;
  }
  std::vector<u8> images;
  GltImage level = texture.image;
  for (u32 i = 0; i < texture.levels; ++i) {
    // Each level is halved from the one before. A 16x16 RGB565 picture allows three levels (16, 8
    // and 4); a fourth would be 2x2, less than a tile, and is refused as level 3.
    if (i != 0) level = GltHalve(level);
    std::string why;
    if (!CheckLevelShape(level, texture.format, &why)) {
      *error = "level " + std::to_string(i) + ": " + why;
      return false;
    }
    // Smaller CI8 levels take the first level's nearest colours.
    TileLevel(level, texture.format, entries, &images);
  }
  // From here the old contents of the record are gone. The header fields are written in a fixed
  // order and come to 24 bytes, including the zero bytes between them.
  record->clear();
  PutU32(*record, texture.levels);
  PutU32(*record, static_cast<u32>(texture.format));
  record->insert(record->end(), texture.bits, texture.bits + 4);
  record->push_back(texture.missing ? 1 : 0);
  record->push_back(0);
  PutU16(*record, static_cast<u16>(texture.image.width));
  PutU16(*record, static_cast<u16>(texture.image.height));
  PutU16(*record, 0);
  // The count of palette entries, not bytes; it is 0 for formats other than CI8. The entries
  // themselves follow the images.
  PutU32(*record, static_cast<u32>(entries.size()));
  record->insert(record->end(), images.begin(), images.end());
  for (u16 entry : entries) PutU16(*record, entry);
  // The full size is known only once everything is appended, so on this failure *record already
  // holds the oversized data and the caller must go by the return value.
  if (record->size() > GLTWRITER_MAX_RECORD_BYTES) {
    *error = "the record takes " + std::to_string(record->size()) + " bytes, more than the " +
             std::to_string(GLTWRITER_MAX_RECORD_BYTES) + " a texture may have";
    return false;
  }
  return true;
}

}  // namespace tools::glt
