// sdk/zk: texture formats in the console's tiled layout, their decoding into
// RGBA, the processor's texture cache and the binding of texture maps.
#include "sdk/os/os.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

namespace {

// ---- formats ------------------------------------------------------------------------------

struct FormatInfo {
  // Tile size in texels and bits per texel. Each tile comes to 32 bytes, or 64 for ZK_TF_RGBA8.
  u8 tileW, tileH, bits;
};

// Formats not listed get 4 x 4 tiles of 16 bits, even those DecodeLevel has no case for, so a size
// can be had for a format that cannot be decoded.
FormatInfo InfoOf(u32 fmt) {
  switch (fmt) {
    case ZK_TF_I4: case ZK_TF_CI4: case ZK_TF_CMPR: case ZK_CTF_R4: return {8, 8, 4};
    case ZK_TF_I8: case ZK_TF_IA4: case ZK_TF_CI8: case ZK_TF_A8: case ZK_CTF_RA4:
    case ZK_CTF_R8: case ZK_CTF_G8: case ZK_CTF_B8: return {8, 4, 8};
    case ZK_TF_RGBA8: return {4, 4, 32};
    default: return {4, 4, 16};   // IA8, RGB565, RGB5A3, RA8, RG8, GB8
  }
}

// The expanders repeat the top bits in the freed low bits so that the full range is reached: 31
// gives 248 | 7 = 255, where a plain shift would stop at 248. The argument must already be masked
// to its width.
u8 Expand5(u32 v) { return static_cast<u8>((v << 3) | (v >> 2)); }
u8 Expand6(u32 v) { return static_cast<u8>((v << 2) | (v >> 4)); }
// Times 17 copies the nibble into both halves: 0xA becomes 0xAA.
u8 Expand4(u32 v) { return static_cast<u8>(v * 17); }
u8 Expand3(u32 v) { return static_cast<u8>((v << 5) | (v << 2) | (v >> 1)); }

void Put(u8* out, u8 r, u8 g, u8 b, u8 a) { out[0] = r, out[1] = g, out[2] = b, out[3] = a; }

void DecodeRGB565(u16 v, u8* out) {
  Put(out, Expand5((v >> 11) & 31), Expand6((v >> 5) & 63), Expand5(v & 31), 255);
}

// Bit 15 picks the layout: set, three 5-bit channels and opaque; clear, a 3-bit alpha above three
// 4-bit channels. 0x7FFF is opaque white through the second branch, 0x0FFF is white with alpha 0.
void DecodeRGB5A3(u16 v, u8* out) {
  if (v & 0x8000)
    Put(out, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), 255);
  else
    Put(out, Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand3((v >> 12) & 7));
}

void DecodeEntry(u16 v, u32 tlutFmt, u8* out) {
  switch (tlutFmt) {
    case ZK_TL_IA8: Put(out, static_cast<u8>(v), static_cast<u8>(v), static_cast<u8>(v), static_cast<u8>(v >> 8)); break;
    case ZK_TL_RGB565: DecodeRGB565(v, out); break;
    default: DecodeRGB5A3(v, out); break;
  }
}

// One 4 x 4 block of the compressed format into the texels at (x0, y0).
void DecodeCmprBlock(const u8* block, u32 x0, u32 y0, u32 width, u32 height, u8* rgba) {
  // The raw 16-bit values are compared, and their order selects the block's mode: c0 > c1 gives
  // two colours in between, otherwise one midpoint and a transparent black. With reds of 255 and 0
  // the first mode yields 170 and 85, the second 127 and 0.
  const u16 c0 = ZkReadBE16(block), c1 = ZkReadBE16(block + 2);
  u8 palette[4][4];
  DecodeRGB565(c0, palette[0]);
  DecodeRGB565(c1, palette[1]);
  for (int k = 0; k < 3; ++k) {
    if (c0 > c1) {
      palette[2][k] = static_cast<u8>((2 * palette[0][k] + palette[1][k]) / 3);
      palette[3][k] = static_cast<u8>((palette[0][k] + 2 * palette[1][k]) / 3);
    } else {
      palette[2][k] = static_cast<u8>((palette[0][k] + palette[1][k]) / 2);
      palette[3][k] = 0;
    }
  }
  palette[2][3] = 255;
  palette[3][3] = c0 > c1 ? 255 : 0;
  for (u32 ty = 0; ty < 4; ++ty) {
    const u8 row = block[4 + ty];
    for (u32 tx = 0; tx < 4; ++tx) {
      const u32 x = x0 + tx, y = y0 + ty;
      if (x >= width || y >= height) continue;
      // Two bits a texel, the leftmost on top: row 0x1B gives the indices 0, 1, 2, 3.
      const u32 index = (row >> (6 - 2 * tx)) & 3u;
      std::memcpy(rgba + (static_cast<std::size_t>(y) * width + x) * 4, palette[index], 4);
    }
  }
}

// Walks the tiles row by row, and the texels row by row inside each, writing RGBA rows without
// gaps. `rgba` must hold width * height * 4 bytes and `image` the whole tiles that ZkTexLevelSize
// counts; texels past the image's border are skipped. An unknown format returns false at the first
// texel, before anything is written.
bool DecodeLevel(const u8* image, u32 width, u32 height, u32 fmt, const u16* palette, u32 tlutFmt, u8* rgba) {
  const FormatInfo info = InfoOf(fmt);
  const u32 tilesX = (width + info.tileW - 1) / info.tileW, tilesY = (height + info.tileH - 1) / info.tileH;
  const u32 tileBytes = info.tileW * info.tileH * info.bits / 8u;
  for (u32 tyi = 0; tyi < tilesY; ++tyi) {
    for (u32 txi = 0; txi < tilesX; ++txi) {
      const u8* tile = image + (static_cast<std::size_t>(tyi) * tilesX + txi) * tileBytes;
      const u32 x0 = txi * info.tileW, y0 = tyi * info.tileH;
      if (fmt == ZK_TF_CMPR) {
        // A tile holds four 8-byte blocks, left to right and then down: b = 2 lands at x offset 0,
        // y offset 4.
        for (u32 b = 0; b < 4; ++b) DecodeCmprBlock(tile + 8 * b, x0 + (b & 1) * 4, y0 + (b >> 1) * 4, width, height, rgba);
        continue;
      }
      for (u32 ty = 0; ty < info.tileH; ++ty) {
        for (u32 tx = 0; tx < info.tileW; ++tx) {
          const u32 x = x0 + tx, y = y0 + ty;
          if (x >= width || y >= height) continue;
          u8* out = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
          const u32 i = ty * info.tileW + tx;
          switch (fmt) {
            case ZK_TF_I4: case ZK_CTF_R4: {
              // Two texels share a byte, the left one in the high half. Intensity goes to alpha as
              // well as to the colours.
              const u8 v = Expand4((tile[i / 2] >> ((i & 1) ? 0 : 4)) & 15);
              Put(out, v, v, v, v);
              break;
            }
            case ZK_TF_I8: case ZK_TF_A8: case ZK_CTF_R8: case ZK_CTF_G8: case ZK_CTF_B8:
              Put(out, tile[i], tile[i], tile[i], tile[i]);
              break;
            case ZK_TF_IA4: case ZK_CTF_RA4: {
              const u8 v = Expand4(tile[i] & 15);
              Put(out, v, v, v, Expand4(tile[i] >> 4));
              break;
            }
            case ZK_TF_IA8: case ZK_CTF_RA8: case ZK_CTF_RG8: case ZK_CTF_GB8:
              Put(out, tile[2 * i + 1], tile[2 * i + 1], tile[2 * i + 1], tile[2 * i]);
              break;
            case ZK_TF_RGB565: DecodeRGB565(ZkReadBE16(tile + 2 * i), out); break;
            case ZK_TF_RGB5A3: DecodeRGB5A3(ZkReadBE16(tile + 2 * i), out); break;
            case ZK_TF_RGBA8:
              // Alpha and red pairs fill the first 32 bytes of the tile, green and blue pairs the
              // next 32. Texel 3 is built from bytes 6, 7, 38 and 39.
              Put(out, tile[2 * i + 1], tile[32 + 2 * i], tile[32 + 2 * i + 1], tile[2 * i]);
              break;
            case ZK_TF_CI4: {
              const u32 index = (tile[i / 2] >> ((i & 1) ? 0 : 4)) & 15;
              // Palette entries are stored big-endian, so they must be read through ZkReadBE16 and
              // not as plain u16 values. Without a palette every texel decodes the value 0.
              DecodeEntry(palette != nullptr ? ZkReadBE16(reinterpret_cast<const u8*>(palette + index)) : 0, tlutFmt, out);
              break;
            }
            case ZK_TF_CI8:
              DecodeEntry(palette != nullptr ? ZkReadBE16(reinterpret_cast<const u8*>(palette + tile[i])) : 0, tlutFmt,
                          out);
              break;
            default:
              return false;
          }
        }
      }
    }
  }
  return true;
}

// ---- the texture cache ----------------------------------------------------------------------------

struct CacheKey {
  const void* image;
  u64 paletteHash;
  u16 width, height;
  // Keys are hashed and compared as raw bytes, so `pad` must be zero in each of them; TextureFor
  // clears the whole key before filling it.
  u8 fmt, levels, pad[2];
};

struct CacheEntry {
  GLuint texture = 0;
  u64 contentHash = 0;
  u32 bytes = 0;
  u32 lastUse = 0;
  // Says that the memory may have changed, not that it did; TextureFor clears it after checking
  // the hash.
  bool stale = true;
};

struct CacheKeyHash {
  std::size_t operator()(const CacheKey& k) const { return static_cast<std::size_t>(ZkHashBytes(&k, sizeof(k))); }
};
struct CacheKeyEqual {
  bool operator()(const CacheKey& a, const CacheKey& b) const { return std::memcmp(&a, &b, sizeof(a)) == 0; }
};

typedef std::unordered_map<CacheKey, CacheEntry, CacheKeyHash, CacheKeyEqual,
                           ZkHostAllocator<std::pair<const CacheKey, CacheEntry>>>
    CacheMap;

struct TextureState {
  CacheMap* cache = nullptr;
  GLuint samplers[ZK_MAX_TEXMAP] = {};
  u32 generation = 0;
  ZkVector<u8>* scratch = nullptr;
};

TextureState s_Tx;

// Nothing is purged below 1024 entries; from there on, entries unused for more than 300
// generations go, a generation being one ZkInvalidateTextures call.
constexpr u32 kCachePurgeCount = 1024;
constexpr u32 kCachePurgeAge = 300;

// The lesser of what maxLod asks for and what the larger side allows. A 64 x 16 texture can have 7
// levels (64 down to 1); maxLod 3 cuts that to 4.
u32 LevelsOf(const ZkTexObjData& t) {
  if (!t.mipmap) return 1;
  u32 full = 1, size = t.width > t.height ? t.width : t.height;
  while (size > 1) size >>= 1, ++full;
  u32 levels = static_cast<u32>(t.maxLod) + 1;
  return levels < full ? levels : full;
}

GLint WrapOf(u8 wrap) { return wrap == ZK_REPEAT ? GL_REPEAT : (wrap == ZK_MIRROR ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE); }

GLint MinFilterOf(u8 filter) {
  static const GLint kFilters[6] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                    GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
  return kFilters[filter < 6 ? filter : 1];
}

// Decodes and sends each level, creating the GL texture on first use and keeping its name
// afterwards. It binds to the active unit, so the caller must have selected the unit beforehand.
void Upload(CacheEntry& e, const ZkTexObjData& t, u32 levels, const u16* palette, u32 tlutFmt) {
  if (e.texture == 0) zgl.GenTextures(1, &e.texture);
  zgl.BindTexture(GL_TEXTURE_2D, e.texture);
  zgl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const u8* image = static_cast<const u8*>(t.image);
  u32 w = t.width, h = t.height;
  for (u32 level = 0; level < levels; ++level) {
    s_Tx.scratch->resize(static_cast<std::size_t>(w) * h * 4);
    if (!DecodeLevel(image, w, h, t.fmt, palette, tlutFmt, s_Tx.scratch->data())) {
      ZkReportOnce("texture format", "ZK: texture format %u has no decoder; drawn black\n", t.fmt);
      std::memset(s_Tx.scratch->data(), 0, s_Tx.scratch->size());
    }
    zgl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(w),
                   static_cast<GLsizei>(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, s_Tx.scratch->data());
    // Levels follow one another in memory, each padded to whole tiles, so the step is the tiled
    // size and not one worked out from w * h.
    image += ZkTexLevelSize(w, h, t.fmt);
    w = w > 1 ? w >> 1 : 1;
    h = h > 1 ? h >> 1 : 1;
  }
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Without this limit GL expects a chain down to 1 x 1 and treats a shorter one as incomplete
  // under a mipmap filter.
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
}

void Purge() {
  if (s_Tx.cache->size() < kCachePurgeCount) return;
  for (auto it = s_Tx.cache->begin(); it != s_Tx.cache->end();) {
    // Unsigned subtraction gives the right age even after the generation counter wraps.
    if (s_Tx.generation - it->second.lastUse > kCachePurgeAge) {
      zgl.DeleteTextures(1, &it->second.texture);
      it = s_Tx.cache->erase(it);
    } else {
      ++it;
    }
  }
}

// Looks for a copy already on the GPU, then for a cache entry. Memory is hashed only if the entry
// is stale or new, and decoded only if the hash differs, so an invalidation with unchanged bytes
// costs a hash and no upload.
GLuint TextureFor(const ZkTexObjData& t) {
  const ZkGpuState& s = g_ZkGpu.s;
  const u32 levels = LevelsOf(t);
  const ZkTlutSlot* slot = t.isCI ? &s.tlut[t.tlutName] : nullptr;
  CacheKey key;
  std::memset(&key, 0, sizeof(key));
  key.image = t.image;
  key.width = t.width;
  key.height = t.height;
  key.fmt = t.fmt;
  key.levels = static_cast<u8>(levels);
  // The whole slot counts, together with its format, so the same image under another palette gets
  // an entry of its own.
  if (slot != nullptr) key.paletteHash = ZkHashBytes(slot->entries, sizeof(slot->entries), slot->fmt);
  u32 bytes = 0, w = t.width, h = t.height;
  for (u32 level = 0; level < levels; ++level) {
    bytes += ZkTexLevelSize(w, h, t.fmt);
    w = w > 1 ? w >> 1 : 1;
    h = h > 1 ? h >> 1 : 1;
  }
  // A copy that stayed on the GPU is sampled where it is.
  if (const u32 copied = ZkCopyTextureFor(t, levels, bytes)) return copied;
  CacheEntry& e = (*s_Tx.cache)[key];
  e.lastUse = s_Tx.generation;
  if (e.stale || e.texture == 0) {
    const u64 hash = ZkHashBytes(t.image, bytes);
    if (e.texture == 0 || hash != e.contentHash) {
      Upload(e, t, levels, slot != nullptr ? slot->entries : nullptr, slot != nullptr ? slot->fmt : 0);
      e.contentHash = hash;
      e.bytes = bytes;
    }
    e.stale = false;
  }
  return e.texture;
}

}  // namespace

// ---- sizes ------------------------------------------------------------------------------------------

void ZkTexTileSize(u32 fmt, u32* tileW, u32* tileH, u32* bitsPerTexel) {
  const FormatInfo info = InfoOf(fmt);
  *tileW = info.tileW, *tileH = info.tileH, *bitsPerTexel = info.bits;
}

// Partial tiles count in full: 10 x 10 in ZK_TF_I4 is 2 x 2 tiles of 32 bytes, so 128 bytes and
// not 50.
u32 ZkTexLevelSize(u32 width, u32 height, u32 fmt) {
  const FormatInfo info = InfoOf(fmt);
  const u32 tilesX = (width + info.tileW - 1) / info.tileW, tilesY = (height + info.tileH - 1) / info.tileH;
  return tilesX * tilesY * (info.tileW * info.tileH * info.bits / 8u);
}

bool ZkDecodeLevel(const void* image, u32 width, u32 height, u32 fmt, u8* rgba) {
  return DecodeLevel(static_cast<const u8*>(image), width, height, fmt, nullptr, 0, rgba);
}

bool ZKDecodeTexture(const void* image, u16 width, u16 height, ZKTexFmt fmt, const void* palette, ZKTlutFmt tlutFmt,
                     u8* rgbaOut) {
  if (image == nullptr || rgbaOut == nullptr || fmt >= ZK_TF_COUNT) {
    OSReport("ZKDecodeTexture: refused (image %p, format %u)\n", image, fmt);
    return false;
  }
  if ((fmt == ZK_TF_CI4 || fmt == ZK_TF_CI8) && palette == nullptr) {
    OSReport("ZKDecodeTexture: a colour-index image needs its palette\n");
    return false;
  }
  // The bytes of copies still on the GPU are what is decoded.
  ZkResolveRange(image, ZkTexLevelSize(width, height, fmt));
  return DecodeLevel(static_cast<const u8*>(image), width, height, fmt, static_cast<const u16*>(palette), tlutFmt,
                     rgbaOut);
}

// ---- the cache and the maps ------------------------------------------------------------------------

bool ZkTextureStartup() {
  // Both blocks are obtained before anything is constructed, so a failure needs only the two
  // frees, which accept null, and leaves s_Tx and GL untouched.
  void* memory = std::malloc(sizeof(CacheMap));
  void* scratch = std::malloc(sizeof(ZkVector<u8>));
  if (memory == nullptr || scratch == nullptr) {
    std::free(memory);
    std::free(scratch);
    return false;
  }
  s_Tx.cache = new (memory) CacheMap();
  s_Tx.scratch = new (scratch) ZkVector<u8>();
  zgl.GenSamplers(ZK_MAX_TEXMAP, s_Tx.samplers);
  return true;
}

// Needs a current GL context, since it deletes textures and samplers. The cleared pointers and
// names make a second call do nothing and let ZkTextureStartup run again.
void ZkTextureShutdown() {
  if (s_Tx.cache != nullptr) {
    for (auto& entry : *s_Tx.cache)
      if (entry.second.texture != 0) zgl.DeleteTextures(1, &entry.second.texture);
    s_Tx.cache->~CacheMap();
    std::free(s_Tx.cache);
    s_Tx.cache = nullptr;
  }
  if (s_Tx.scratch != nullptr) {
    s_Tx.scratch->~ZkVector<u8>();
    std::free(s_Tx.scratch);
    s_Tx.scratch = nullptr;
  }
  if (s_Tx.samplers[0] != 0) zgl.DeleteSamplers(ZK_MAX_TEXMAP, s_Tx.samplers);
  std::memset(s_Tx.samplers, 0, sizeof(s_Tx.samplers));
}

void ZkInvalidateTextures() {
  ZkNoteTexturesInvalidated();
  if (s_Tx.cache == nullptr) return;
  ++s_Tx.generation;
  for (auto& entry : *s_Tx.cache) entry.second.stale = true;
  Purge();
}

void ZkInvalidateTextureRange(const void* start, u32 size) {
  if (s_Tx.cache == nullptr) return;
  const u8* begin = static_cast<const u8*>(start);
  for (auto& entry : *s_Tx.cache) {
    const u8* image = static_cast<const u8*>(entry.first.image);
    // Two ranges overlap only if each begins before the other ends, so an image starting exactly
    // at begin + size is left alone. `bytes` covers all levels.
    if (image < begin + size && begin < image + entry.second.bytes) entry.second.stale = true;
  }
  // Entries do not know which maps show them, so every map is marked and looked up again at the
  // next flush.
  g_ZkGpu.texMapDirty = 0xFF;
  g_ZkGpu.dirty |= ZK_DIRTY_TEXTURES;
}

void ZkBindTextures() {
  ZkGpu& g = g_ZkGpu;
  for (u32 map = 0; map < ZK_MAX_TEXMAP; ++map) {
    if ((g.texMapDirty & (1u << map)) == 0) continue;
    zgl.ActiveTexture(GL_TEXTURE0 + map);
    if (!g.s.texMapLoaded[map]) {
      zgl.BindTexture(GL_TEXTURE_2D, 0);
      continue;
    }
    const ZkTexObjData& t = g.s.texMap[map];
    zgl.BindTexture(GL_TEXTURE_2D, TextureFor(t));
    const GLuint sampler = s_Tx.samplers[map];
    // Wrap, filter and LOD settings live in one sampler per map and not in the texture, so two
    // maps can show the same cached texture with different settings.
    zgl.BindSampler(map, sampler);
    zgl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, WrapOf(t.wrapS));
    zgl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, WrapOf(t.wrapT));
    zgl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilterOf(t.minFilter));
    zgl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, t.magFilter == ZK_NEAR ? GL_NEAREST : GL_LINEAR);
    zgl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, t.minLod);
    zgl.SamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, t.maxLod);
    zgl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, t.lodBias);
  }
  zgl.ActiveTexture(GL_TEXTURE0);
  g.texMapDirty = 0;
}
