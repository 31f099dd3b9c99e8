// sdk/zk: copies out of the embedded frame buffer (to display buffers and to
// textures), clearing on copy, and pixel read-back.  Copies stay on the GPU
// (zk_gpucopy.cpp) where they can; the exact path here reads the frame
// buffer back once and converts on the CPU, and is the conversion the GPU
// path's bytes are held to.
#include <cmath>

#include "sdk/os/os.h"
#include "sdk/vi/vi_host.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

namespace {

// Copies a rectangle of the frame buffer to a display buffer or a tiled texture, and serves
// single-pixel and block reads of it. Both copy routines offer the work to the GPU first; on
// refusal they convert from a snapshot of the whole frame buffer, one pixel at a time. The
// snapshot is shared by the copies and the reads, with separate valid flags for colour and depth,
// so whatever changes the frame buffer must drop it, as the clear and the poke here do. An
// optional clear comes last, because it wipes the source.
struct CopyState {
  u8 color[ZK_EFB_WIDTH * ZK_EFB_HEIGHT * 4];
  u32 depth[ZK_EFB_WIDTH * ZK_EFB_HEIGHT];
  bool colorValid = false;
  bool depthValid = false;
};

// Stays null until the first snapshot is asked for; the invalidation below allows for that.
CopyState* s_Copy = nullptr;

CopyState& State() {
  if (s_Copy == nullptr) {
    void* memory = std::calloc(1, sizeof(CopyState));
    if (memory == nullptr) throw std::bad_alloc();
    s_Copy = new (memory) CopyState();
  }
  return *s_Copy;
}

// Full-range luminance for the intensity formats.
u8 Intensity(const u8* p) { return static_cast<u8>((77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8); }

}  // namespace

ZkTexelWriter::ZkTexelWriter(u32 fmt, u32 width) : m_Fmt(fmt) {
  u32 bits;
  ZkTexTileSize(fmt, &m_TileW, &m_TileH, &bits);
  // Rounds up, since a partly covered tile still takes a whole tile of memory: width 10 with
  // 8-wide tiles gives 2 tiles per row.
  m_TilesX = (width + m_TileW - 1) / m_TileW;
  m_TileBytes = m_TileW * m_TileH * bits / 8u;
}

// Stores one RGBA texel in tiled order. With 8 by 4 tiles, texel (9, 5) falls in tile 1 * m_TilesX
// + 1 at index 1 * 8 + 1 = 9. There is no bounds check, so the caller keeps x and y inside the
// image.
void ZkTexelWriter::Write(u8* image, u32 x, u32 y, const u8* rgba) const {
  u8* tile = image + static_cast<std::size_t>((y / m_TileH) * m_TilesX + x / m_TileW) * m_TileBytes;
  const u32 i = (y % m_TileH) * m_TileW + x % m_TileW;
  const u8 r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
  // Two texels share a byte, the even one in the high half, so the neighbour's four bits must be
  // kept.
  auto nibble = [&](u8 value) {
    u8& byte = tile[i / 2];
    byte = (i & 1) ? static_cast<u8>((byte & 0xF0) | (value >> 4)) : static_cast<u8>((byte & 0x0F) | (value & 0xF0));
  };
  // Writes the high byte first whatever the host's byte order.
  auto pair = [&](u8 hi, u8 lo) { tile[2 * i] = hi, tile[2 * i + 1] = lo; };
  switch (m_Fmt) {
    case ZK_TF_I4: nibble(Intensity(rgba)); break;
    case ZK_CTF_R4: nibble(r); break;
    case ZK_TF_I8: tile[i] = Intensity(rgba); break;
    case ZK_TF_A8: tile[i] = a; break;
    case ZK_TF_CI8: case ZK_CTF_R8: tile[i] = r; break;
    case ZK_CTF_G8: tile[i] = g; break;
    case ZK_CTF_B8: tile[i] = b; break;
    case ZK_TF_IA4: tile[i] = static_cast<u8>((a & 0xF0) | (Intensity(rgba) >> 4)); break;
    case ZK_CTF_RA4: tile[i] = static_cast<u8>((a & 0xF0) | (r >> 4)); break;
    case ZK_TF_IA8: pair(a, Intensity(rgba)); break;
    case ZK_CTF_RA8: pair(a, r); break;
    case ZK_CTF_RG8: pair(g, r); break;
    case ZK_CTF_GB8: pair(b, g); break;
    case ZK_TF_RGB565: {
      const u16 v = static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      pair(static_cast<u8>(v >> 8), static_cast<u8>(v));
      break;
    }
    case ZK_TF_RGB5A3: {
      u16 v;
      // Alpha from 0xE0 up would be 7 in three bits, fully opaque, so the top bit is set and the
      // colours get five bits each. Below that, white with alpha 0x80 becomes 0x4FFF: three bits
      // of alpha, four per colour.
      if (a >= 0xE0)
        v = static_cast<u16>(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      else
        v = static_cast<u16>(((a >> 5) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
      pair(static_cast<u8>(v >> 8), static_cast<u8>(v));
      break;
    }
    case ZK_TF_RGBA8:
      // The tile is split in two: alpha and red pairs fill bytes 0 to 31, green and blue pairs
      // bytes 32 to 63.
      tile[2 * i] = a, tile[2 * i + 1] = r, tile[32 + 2 * i] = g, tile[32 + 2 * i + 1] = b;
      break;
    default: break;
  }
}

u8 ZkGamma(u8 v, u8 gamma) {
  if (gamma == ZK_GM_1_0) return v;
  const double g = gamma == ZK_GM_1_7 ? 1.7 : 2.2;
  // Rounds to nearest and keeps 0 and 255 fixed; at 2.2 an input of 64 becomes 136.
  return static_cast<u8>(std::lround(255.0 * std::pow(v / 255.0, 1.0 / g)));
}

u32 ZkDisplaySourceLine(u32 line, u32 height, float yScale) {
  const u32 sy = static_cast<u32>(static_cast<float>(line) / yScale);
  return sy < height ? sy : height - 1;
}

void ZkInvalidateEFBSnapshot() {
  if (s_Copy != nullptr) s_Copy->colorValid = s_Copy->depthValid = false;
}

// The pointer leads into the shared buffer, whose contents are replaced by the next read-back
// after an invalidation, so callers should not keep it.
const u8* ZkEFBSnapshot() {
  CopyState& c = State();
  if (!c.colorValid) {
    ZkBindEFB();
    zgl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    zgl.ReadPixels(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, c.color);
    ZkCountReadBack();
    c.colorValid = true;
  }
  return c.color;
}

const u32* ZkEFBDepthSnapshot() {
  CopyState& c = State();
  if (!c.depthValid) {
    ZkBindEFB();
    zgl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    zgl.ReadPixels(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, c.depth);
    ZkCountReadBack();
    // GL scales depth to the full 32 bits; the shift leaves a 24-bit value, 0xFFFFFFFF becoming
    // 0xFFFFFF.
    for (u32& d : c.depth) d >>= 8;
    c.depthValid = true;
  }
  return c.depth;
}

void ZkClearRect(const u16 rect[4]) {
  const ZkGpuState& s = g_ZkGpu.s;
  ZkBindEFB();
  // A GL clear obeys the scissor and the write masks, so only the rectangle changes, and channels
  // whose update is off keep their contents.
  zgl.Enable(GL_SCISSOR_TEST);
  zgl.Scissor(rect[0], rect[1], rect[2], rect[3]);
  const GLboolean colour = s.colorUpdate ? GL_TRUE : GL_FALSE;
  zgl.ColorMask(colour, colour, colour, s.alphaUpdate ? GL_TRUE : GL_FALSE);
  zgl.DepthMask(s.zUpdate ? GL_TRUE : GL_FALSE);
  zgl.ClearColor(s.copyClear.r / 255.0f, s.copyClear.g / 255.0f, s.copyClear.b / 255.0f, s.copyClear.a / 255.0f);
  zgl.ClearDepth(static_cast<double>(s.copyClearZ) / static_cast<double>(0xFFFFFF));
  zgl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The scissor and masks were set behind the tracked raster state, so it is marked for setting
  // again.
  g_ZkGpu.dirty |= ZK_DIRTY_RASTER;
  ZkInvalidateEFBSnapshot();
}

void ZkCopyDisp(void* dest, bool clear) {
  const ZkGpuState& s = g_ZkGpu.s;
  const u32 width = s.dispSrc[2];
  const u32 stride = s.dispDst[0];
  u32 lines = ZKGetNumXfbLines(static_cast<u16>(s.dispSrc[3]), s.dispYScale);
  // A destination height of zero means no limit.
  if (s.dispDst[1] != 0 && lines > s.dispDst[1]) lines = s.dispDst[1];
  const u32 pixels = width < stride ? width : stride;
  if (!ZkGpuCopyDisp(dest, lines, pixels, clear)) {
    ZkResolveRange(dest, lines * stride * 2);
    const u8* efb = ZkEFBSnapshot();
    const u32 left = s.dispSrc[0], top = s.dispSrc[1];
    u8* out = static_cast<u8*>(dest);
    for (u32 line = 0; line < lines; ++line) {
      const u8* row = efb + (static_cast<std::size_t>(top + ZkDisplaySourceLine(line, s.dispSrc[3], s.dispYScale)) * ZK_EFB_WIDTH + left) * 4;
      u32* to = reinterpret_cast<u32*>(out + static_cast<std::size_t>(line) * stride * 2);
      for (u32 x = 0; x < pixels; x += 2) {
        const u8* p0 = row + x * 4;
        // With an odd width the last pixel is paired with itself instead of reading beyond the
        // copied span.
        const u8* p1 = x + 1 < pixels ? p0 + 4 : p0;
        int y0[3], y1[3];
        VIHostRGBToYCbCr(ZkGamma(p0[0], s.gamma), ZkGamma(p0[1], s.gamma), ZkGamma(p0[2], s.gamma), y0);
        VIHostRGBToYCbCr(ZkGamma(p1[0], s.gamma), ZkGamma(p1[1], s.gamma), ZkGamma(p1[2], s.gamma), y1);
        // The two pixels share the rounded average of their chroma. The word holds Y0, Cb, Y1, Cr
        // from its top byte down and is stored in host byte order.
        const u32 cb = static_cast<u32>((y0[1] + y1[1] + 1) / 2), cr = static_cast<u32>((y0[2] + y1[2] + 1) / 2);
        to[x / 2] = (static_cast<u32>(y0[0]) << 24) | (cb << 16) | (static_cast<u32>(y1[0]) << 8) | cr;
      }
    }
  }
  if (clear) ZkClearRect(s.dispSrc);
}

void ZkCopyTex(void* dest, bool clear) {
  const ZkGpuState& s = g_ZkGpu.s;
  const u32 left = s.texSrc[0], top = s.texSrc[1];
  u32 width = s.texSrc[2], height = s.texSrc[3];
  const bool box = s.texCopyMip;
  if (box) width /= 2, height /= 2;
  if (width != s.texDst[0] || height != s.texDst[1]) {
    ZkReportOnce("copy size", "ZK: a texture copy of %u x %u into a %u x %u destination copies the overlap\n", width,
                 height, s.texDst[0], s.texDst[1]);
    if (width > s.texDst[0]) width = s.texDst[0];
    if (height > s.texDst[1]) height = s.texDst[1];
  }
  // Uses the full destination size, not the clipped overlap, so the invalidation below covers the
  // whole image on both paths.
  const u32 size = ZkTexLevelSize(s.texDst[0], s.texDst[1], s.texCopyFmt);
  if (!ZkGpuCopyTex(dest, width, height)) {
    ZkResolveRange(dest, size);
    const u8* efb = ZkEFBSnapshot();
    u8* image = static_cast<u8*>(dest);
    const ZkTexelWriter writer(s.texCopyFmt, s.texDst[0]);
    for (u32 y = 0; y < height; ++y) {
      for (u32 x = 0; x < width; ++x) {
        u8 texel[4];
        if (box) {
          const u8* a = efb + (static_cast<std::size_t>(top + 2 * y) * ZK_EFB_WIDTH + left + 2 * x) * 4;
          const u8* b = a + 4;
          const u8* c = a + ZK_EFB_WIDTH * 4;
          const u8* d = c + 4;
          // Averages a 2 by 2 block per channel, adding 2 to round: 10, 11, 11, 11 gives 45 / 4 =
          // 11.
          for (int k = 0; k < 4; ++k) texel[k] = static_cast<u8>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        } else {
          std::memcpy(texel, efb + (static_cast<std::size_t>(top + y) * ZK_EFB_WIDTH + left + x) * 4, 4);
        }
        writer.Write(image, x, y, texel);
      }
    }
  }
  ZkInvalidateTextureRange(dest, size);
  if (clear) ZkClearRect(s.texSrc);
}

// ---- read-back -----------------------------------------------------------------------------------

void ZKPeekARGB(u16 x, u16 y, u32* color) {
  if (!g_ZkCpu.initialized || x >= ZK_EFB_WIDTH || y >= ZK_EFB_HEIGHT) {
    OSReport("ZKPeekARGB: (%u, %u) refused\n", x, y);
    *color = 0;
    return;
  }
  const u8* p = ZkEFBSnapshot() + (static_cast<std::size_t>(y) * ZK_EFB_WIDTH + x) * 4;
  *color = (static_cast<u32>(p[3]) << 24) | (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
}

void ZKPeekZ(u16 x, u16 y, u32* z) {
  if (!g_ZkCpu.initialized || x >= ZK_EFB_WIDTH || y >= ZK_EFB_HEIGHT) {
    OSReport("ZKPeekZ: (%u, %u) refused\n", x, y);
    *z = 0;
    return;
  }
  *z = ZkEFBDepthSnapshot()[static_cast<std::size_t>(y) * ZK_EFB_WIDTH + x];
}

void ZKPokeARGB(u16 x, u16 y, u32 color) {
  if (!g_ZkCpu.initialized || x >= ZK_EFB_WIDTH || y >= ZK_EFB_HEIGHT) {
    OSReport("ZKPokeARGB: (%u, %u) refused\n", x, y);
    return;
  }
  const u8 rgba[4] = {static_cast<u8>(color >> 16), static_cast<u8>(color >> 8), static_cast<u8>(color),
                      static_cast<u8>(color >> 24)};
  zgl.ActiveTexture(GL_TEXTURE0);
  // Writes straight into the colour texture, so blending and the update masks do not apply. This
  // displaces whatever unit 0 had bound, hence the dirty marks below.
  zgl.BindTexture(GL_TEXTURE_2D, ZkEFBColorTexture());
  zgl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  zgl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  g_ZkGpu.texMapDirty |= 1u;
  g_ZkGpu.dirty |= ZK_DIRTY_TEXTURES;
  ZkInvalidateEFBSnapshot();
}

void ZKReadPixels(u16 left, u16 top, u16 width, u16 height, u8* rgbaOut) {
  // The sums are computed as int, so large u16 values cannot wrap past the check. Output rows are
  // packed tightly, needing width * height * 4 bytes.
  if (!g_ZkCpu.initialized || left + width > ZK_EFB_WIDTH || top + height > ZK_EFB_HEIGHT || rgbaOut == nullptr) {
    OSReport("ZKReadPixels: (%u, %u, %u x %u) refused\n", left, top, width, height);
    return;
  }
  const u8* efb = ZkEFBSnapshot();
  for (u32 y = 0; y < height; ++y)
    std::memcpy(rgbaOut + static_cast<std::size_t>(y) * width * 4,
                efb + (static_cast<std::size_t>(top + y) * ZK_EFB_WIDTH + left) * 4, static_cast<std::size_t>(width) * 4);
}
