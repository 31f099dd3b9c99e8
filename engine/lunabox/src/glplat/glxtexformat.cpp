// Texture formats: sizes, default depths, tiling and the file records.
#include "engine/lunabox/src/glplat/glxtexformat.h"

#include <cstring>

#include "engine/global/src/gl/glchunk.h"

namespace {

// The tile of a format as bytes of one tile row and rows per tile.  Every
// tile is 32 bytes except RGBA8's, whose 4 x 4 texels take two 32-byte halves.
struct TileShape {
  u32 texelsWide;
  u32 rows;
  u32 bytes;
};

constexpr u32 kTileBytes = 32;
constexpr u32 kRGBA8TileBytes = 64;
// A u16 side halves to nothing after this many levels.
constexpr u32 kMaxUsefulLevels = 17;

// Bits per texel, as the graphics processor stores the format.
u32 BitsPerTexel(eZKTextureFormat format) {
  switch (format) {
    case ZKTex_CMPR:
    case ZKTex_I4:
      return 4;
    case ZKTex_I8:
    case ZKTex_A8:
    case ZKTex_CI8:
      return 8;
    case ZKTex_RGB565:
    case ZKTex_RGB5A3:
    case ZKTex_IA8:
      return 16;
    case ZKTex_RGBA8:
      return 32;
    default:
      // Zero marks an unknown format; the size and tiling functions below turn such formats away
      // before they use the depth.
      return 0;
  }
}

// Chosen by depth alone, so CMPR shares I4's shape: 8 x 8 texels at 4 bits are 32 bytes. The
// default case catches depth 0 as well as 32, so callers must have checked the format first.
TileShape TileOf(eZKTextureFormat format) {
  switch (BitsPerTexel(format)) {
    case 4:
      return {8, 8, kTileBytes};
    case 8:
      return {8, 4, kTileBytes};
    case 16:
      return {4, 4, kTileBytes};
    default:
      return {4, 4, kRGBA8TileBytes};
  }
}

// Levels that halving the longer side down to one texel gives.
u32 FullChainLevels(u32 width, u32 height) {
  // For 64 x 16 the side runs 64, 32, 16, 8, 4, 2, 1, which gives 7 levels. A side of 0 or 1 gives
  // 1.
  u32 side = width > height ? width : height;
  u32 levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

// Takes tightly packed R, G, B, A bytes and writes each tile as 16 alpha-red pairs followed by 16
// green-blue pairs. The tile counts round up, so dst needs 64 bytes for each started tile, and it
// must not overlap src.
void SwizzleRGBA8(u8* dst, const u8* src, u32 width, u32 height) {
  const u32 tilesWide = (width + 3) / 4;
  const u32 tilesHigh = (height + 3) / 4;
  for (u32 ty = 0; ty < tilesHigh; ++ty) {
    for (u32 tx = 0; tx < tilesWide; ++tx) {
      u8* ar = dst;
      u8* gb = dst + kRGBA8TileBytes / 2;
      for (u32 y = ty * 4; y < ty * 4 + 4; ++y) {
        for (u32 x = tx * 4; x < tx * 4 + 4; ++x) {
          u8 texel[4] = {0, 0, 0, 0};
          // Texels beyond the right or bottom edge stay zero, which fills partial tiles without
          // reading outside the source.
          if (x < width && y < height) std::memcpy(texel, src + (u64(y) * width + x) * 4, 4);
          *ar++ = texel[3];
          *ar++ = texel[0];
          *gb++ = texel[1];
          *gb++ = texel[2];
        }
      }
      dst += kRGBA8TileBytes;
    }
  }
}

// Every other format: tiles of whole bytes, rows one after another.
void SwizzleBytes(u8* dst, const u8* src, u32 width, u32 height, eZKTextureFormat format) {
  const TileShape tile = TileOf(format);
  const u32 bits = BitsPerTexel(format);
  // Source rows are whole bytes with the fraction dropped, the same rule as LBTextureSize. RGB565
  // at width 10 has 20-byte rows and 8-byte tile rows, so three tiles across take 8, 8 and 4
  // bytes, the last padded with 4 zeros.
  const u64 rowBytes = u64(width) * bits / 8;
  const u32 tileRowBytes = tile.texelsWide * bits / 8;
  const u32 tilesWide = (width + tile.texelsWide - 1) / tile.texelsWide;
  const u32 tilesHigh = (height + tile.rows - 1) / tile.rows;
  for (u32 ty = 0; ty < tilesHigh; ++ty) {
    for (u32 tx = 0; tx < tilesWide; ++tx) {
      for (u32 r = 0; r < tile.rows; ++r) {
        const u32 y = ty * tile.rows + r;
        const u64 start = u64(tx) * tileRowBytes;
        u32 count = 0;
        // The start test also protects the unsigned subtraction below. It fails for I4 at width 1,
        // where rowBytes is 0 but one tile is still written, all zero.
        if (y < height && start < rowBytes) {
          count = static_cast<u32>(rowBytes - start < tileRowBytes ? rowBytes - start : tileRowBytes);
        }
        if (count != 0) std::memcpy(dst, src + u64(y) * rowBytes + start, count);
        std::memset(dst + count, 0, tileRowBytes - count);
        dst += tileRowBytes;
      }
    }
  }
}

}  // namespace

// ---- formats and sizes -----------------------------------------------------------------------

ZKTexFmt LBPlatformFormat(eZKTextureFormat format) {
  switch (format) {
    case ZKTex_RGB565: return ZK_TF_RGB565;
    case ZKTex_RGB5A3: return ZK_TF_RGB5A3;
    case ZKTex_CMPR: return ZK_TF_CMPR;
    case ZKTex_RGBA8: return ZK_TF_RGBA8;
    case ZKTex_I8: return ZK_TF_I8;
    case ZKTex_I4: return ZK_TF_I4;
    // A8 is stored as I8, so the platform format alone does not tell the two apart.
    case ZKTex_A8: return ZK_TF_I8;
    case ZKTex_IA8: return ZK_TF_IA8;
    case ZKTex_CI8: return ZK_TF_CI8;
    default: return ZK_TF_COUNT;
  }
}

// Size of the untiled image, without tile padding: RGB565 at 10 x 6 takes 120 bytes here but 3 x 2
// tiles, 192 bytes, in LBTextureReadSize. Sides may halve to 0, after which a level adds nothing.
u32 LBTextureSize(eZKTextureFormat format, u32 width, u32 height, u32 levels) {
  if (!LBIsTextureFormat(format)) return 0;
  const u32 bits = BitsPerTexel(format);
  if (levels > kMaxUsefulLevels) levels = kMaxUsefulLevels;
  u64 total = 0;
  for (u32 level = 0; level < levels; ++level) {
    total += u64(height) * (u64(width) * bits / 8);
    width >>= 1;
    height >>= 1;
  }
  // Saturates instead of wrapping, so an oversized image still fails the comparison in
  // LBCheckTextureHeader.
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(total);
}

u32 LBTextureReadSize(eZKTextureFormat format, u32 width, u32 height, u32 levels) {
  // Zero sides must stop here: the halving below floors at 1, so an empty image would otherwise be
  // charged tiles for its smaller levels.
  if (!LBIsTextureFormat(format) || width == 0 || height == 0) return 0;
  const TileShape tile = TileOf(format);
  const u32 full = FullChainLevels(width, height);
  if (levels > full) levels = full;
  u64 total = 0;
  for (u32 level = 0; level < levels; ++level) {
    const u64 tiles = u64((width + tile.texelsWide - 1) / tile.texelsWide) * ((height + tile.rows - 1) / tile.rows);
    total += tiles * tile.bytes;
    width = width > 1 ? width >> 1 : 1;
    height = height > 1 ? height >> 1 : 1;
  }
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(total);
}

u8 LBDefaultNumBits(eZKTextureFormat format, u32 channel) {
  static const u8 kDefaults[ZKTex_Num][LB_NUM_CHANNELS] = {
      {5, 6, 5, 0},   // RGB565
      {5, 5, 5, 3},   // RGB5A3
      {0, 0, 0, 0},   // CMPR
      {8, 8, 8, 8},   // RGBA8
      {8, 0, 0, 0},   // I8
      {4, 0, 0, 0},   // I4
      {0, 0, 0, 0},   // A8
      {8, 0, 0, 8},   // IA8
      {0, 0, 0, 0},   // CI8
  };
  // Both indices are checked before the lookup; the table's rows must stay in the order of the
  // eZKTextureFormat values.
  if (!LBIsTextureFormat(format) || channel >= LB_NUM_CHANNELS) return 0;
  return kDefaults[format][channel];
}

// ---- tiling ---------------------------------------------------------------------------------------

void LBSwizzle(void* dst, const void* src, u32 width, u32 height, eZKTextureFormat format, bool swapBytes) {
  // For these formats dst is left unwritten, so CMPR data has to reach its destination some other
  // way.
  if (!LBIsTextureFormat(format) || format == ZKTex_CMPR) return;
  u8* out = static_cast<u8*>(dst);
  const u8* in = static_cast<const u8*>(src);
  if (format == ZKTex_RGBA8) {
    SwizzleRGBA8(out, in, width, height);
    return;
  }
  SwizzleBytes(out, in, width, height, format);
  // Swaps the tiled output in place, padding included; the one-level read size is exactly what
  // SwizzleBytes wrote. RGBA8 has already returned, so swapBytes has no effect on it.
  if (swapBytes && BitsPerTexel(format) == 16) {
    const u32 bytes = LBTextureReadSize(format, width, height, 1);
    for (u32 i = 0; i + 1 < bytes; i += 2) {
      const u8 first = out[i];
      out[i] = out[i + 1];
      out[i + 1] = first;
    }
  }
}

// ---- file records -----------------------------------------------------------------------------------

bool LBReadTextureHeader(const void* data, u32 size, ZKTextureHeader* header) {
  // Only the length is tested here, and header stays untouched on failure. The values are judged
  // separately by LBCheckTextureHeader.
  if (size < ZK_TEXTURE_HEADER_SIZE) return false;
  const u8* p = static_cast<const u8*>(data);
  header->numLevels = tzReadBigU32(p + 0);
  header->format = tzReadBigU32(p + 4);
  std::memcpy(header->bits, p + 8, LB_NUM_CHANNELS);
  header->missing = p[12];
  header->width = tzReadBigU16(p + 14);
  header->height = tzReadBigU16(p + 16);
  header->numPaletteEntries = tzReadBigU32(p + 20);
  return true;
}

bool LBCheckTextureHeader(const ZKTextureHeader& header, u32 size, const char** why) {
  const char* reason = nullptr;
  const eZKTextureFormat format = static_cast<eZKTextureFormat>(header.format);
  // The raw number is tested first, because the later size calculation relies on a known format.
  // The order also ensures that the sides are nonzero before the level count is compared with
  // them.
  if (header.format >= ZKTex_Num) {
    reason = "unknown format";
  } else if (header.width == 0 || header.height == 0) {
    reason = "no texels";
  } else if (header.numLevels == 0 || header.numLevels > FullChainLevels(header.width, header.height)) {
    reason = "level count does not fit the size";
  } else if (header.numPaletteEntries > LB_MAX_PALETTE_ENTRIES) {
    reason = "more palette entries than 8-bit indices reach";
  } else if (format == ZKTex_CI8 && header.numPaletteEntries == 0) {
    reason = "colour-index texture without a palette";
  } else {
    // Summed in 64 bits so that header, image and palette cannot wrap below size. Palette entries
    // count for every format, not just CI8.
    const u64 need = u64(ZK_TEXTURE_HEADER_SIZE) + LBTextureSize(format, header.width, header.height, header.numLevels) +
                     u64(header.numPaletteEntries) * LB_PALETTE_ENTRY_SIZE;
    if (need > size) reason = "image and palette run past the data";
  }
  // Written on success as well, as null, so a caller never sees a stale reason.
  if (why != nullptr) *why = reason;
  return reason == nullptr;
}

bool LBReadBundleHeader(const void* data, u32 size, glTexBundleHeader* header) {
  if (size < GL_TEX_BUNDLE_HEADER_SIZE) return false;
  const u8* p = static_cast<const u8*>(data);
  header->tag = tzReadBigU32(p + 0);
  header->numTextures = tzReadBigU32(p + 4);
  header->reserved[0] = tzReadBigU32(p + 8);
  header->reserved[1] = tzReadBigU32(p + 12);
  return true;
}

// Has no bounds check: directory points just past the bundle header, and the caller must know that
// it holds index + 1 entries. Both loaders make sure by comparing LBBundleDataStart with the size
// they have.
void LBReadBundleDict(const void* directory, u32 index, glTexBundleDict* entry) {
  const u8* p = static_cast<const u8*>(directory) + u64(index) * GL_TEX_BUNDLE_DICT_SIZE;
  entry->handle = tzReadBigU32(p + 0);
  entry->offset = tzReadBigU32(p + 4);
  entry->size = tzReadBigU32(p + 8);
  entry->reserved = tzReadBigU32(p + 12);
}

// Entry offsets count from this position, not from the start of the file. The result is 64-bit so
// that a huge texture count read from a file exceeds the size check rather than wrapping past it.
u64 LBBundleDataStart(u32 numTextures) {
  return GL_TEX_BUNDLE_HEADER_SIZE + u64(numTextures) * GL_TEX_BUNDLE_DICT_SIZE;
}
