// sdk/zk: vertex sizes, the decoding of draw commands (direct and indexed
// data in every format the vertex descriptions allow) and the draw itself.
#include "sdk/os/os.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

namespace {

struct ZkVertexState {
  GLuint vao = 0, vbo = 0;
  ZkVector<ZkVertex>* scratch = nullptr;
};

ZkVertexState s_Vx;

u32 CompSize(u8 type) {
  switch (type) {
    case ZK_U8: case ZK_S8: return 1;
    case ZK_U16: case ZK_S16: return 2;
    default: return 4;
  }
}

float ReadComp(const u8* p, u8 type, u32 frac, bool big) {
  const float scale = 1.0f / static_cast<float>(1u << frac);
  switch (type) {
    case ZK_U8: return static_cast<float>(p[0]) * scale;
    case ZK_S8: return static_cast<float>(static_cast<s8>(p[0])) * scale;
    case ZK_U16: return static_cast<float>(ZkRead16(p, big)) * scale;
    case ZK_S16: return static_cast<float>(static_cast<s16>(ZkRead16(p, big))) * scale;
    default: {
      const u32 bits = ZkRead32(p, big);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
  }
}

u32 NormalFrac(u8 type) {
  switch (type) {
    case ZK_S8: return 6;
    case ZK_U8: return 7;
    case ZK_S16: return 14;
    case ZK_U16: return 15;
    default: return 0;
  }
}

void ReadColour(const u8* p, u8 type, bool big, float out[4]) {
  u32 r = 255, g = 255, b = 255, a = 255;
  switch (type) {
    case ZK_RGB565: {
      const u16 v = ZkRead16(p, big);
      r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
      break;
    }
    case ZK_RGB8: r = p[0], g = p[1], b = p[2]; break;
    case ZK_RGBX8: r = p[0], g = p[1], b = p[2]; break;
    case ZK_RGBA4: {
      const u16 v = ZkRead16(p, big);
      r = ((v >> 12) & 15) * 17, g = ((v >> 8) & 15) * 17, b = ((v >> 4) & 15) * 17, a = (v & 15) * 17;
      break;
    }
    case ZK_RGBA6: {
      const u32 v = (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
      r = (v >> 18) & 63, g = (v >> 12) & 63, b = (v >> 6) & 63, a = v & 63;
      r = (r << 2) | (r >> 4), g = (g << 2) | (g >> 4), b = (b << 2) | (b >> 4), a = (a << 2) | (a >> 4);
      break;
    }
    default: r = p[0], g = p[1], b = p[2], a = p[3]; break;
  }
  out[0] = r / 255.0f, out[1] = g / 255.0f, out[2] = b / 255.0f, out[3] = a / 255.0f;
}

// Decodes the value of one attribute from its data.
void DecodeAttr(u32 attr, const ZkAttrFmt& f, const u8* p, bool big, ZkVertex& v) {
  if (attr == ZK_VA_POS) {
    const u32 n = f.count == ZK_POS_XY ? 2 : 3, size = CompSize(f.type);
    for (u32 i = 0; i < n; ++i) v.pos[i] = ReadComp(p + i * size, f.type, f.type == ZK_F32 ? 0 : f.frac, big);
    if (n == 2) v.pos[2] = 0.0f;
  } else if (attr == ZK_VA_NRM) {
    const u32 size = CompSize(f.type);
    for (u32 i = 0; i < 3; ++i) v.nrm[i] = ReadComp(p + i * size, f.type, NormalFrac(f.type), big);
  } else if (attr == ZK_VA_CLR0 || attr == ZK_VA_CLR1) {
    ReadColour(p, f.type, big, v.clr[attr - ZK_VA_CLR0]);
  } else {
    const u32 t = attr - ZK_VA_TEX0, n = f.count == ZK_TEX_S ? 1 : 2, size = CompSize(f.type);
    for (u32 i = 0; i < n; ++i) v.tex[t][i] = ReadComp(p + i * size, f.type, f.type == ZK_F32 ? 0 : f.frac, big);
    if (n == 1) v.tex[t][1] = 0.0f;
  }
}

GLenum ModeOf(u8 primitive) {
  switch (primitive) {
    case ZK_TRIANGLES: return GL_TRIANGLES;
    case ZK_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case ZK_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    case ZK_LINES: return GL_LINES;
    case ZK_LINESTRIP: return GL_LINE_STRIP;
    case ZK_POINTS: return GL_POINTS;
    default: return GL_TRIANGLES;   // quads arrive as triangles
  }
}

u32 TrianglesOf(u8 primitive, u32 count) {
  switch (primitive) {
    case ZK_QUADS: return count / 4 * 2;
    case ZK_TRIANGLES: return count / 3;
    case ZK_TRIANGLESTRIP: case ZK_TRIANGLEFAN: return count >= 3 ? count - 2 : 0;
    default: return 0;
  }
}

void Count(ZKPerfMetric metric, u32 amount) {
  ZkGpuState& s = g_ZkGpu.s;
  for (int i = 0; i < 2; ++i)
    if (s.metric[i] == metric) s.metricCount[i] += amount;
}

}  // namespace

// ---- sizes ---------------------------------------------------------------------------------------

u32 ZkAttrDataSize(u32 attr, const ZkAttrFmt& f) {
  if (attr < ZK_VA_POS) return 1;
  if (attr == ZK_VA_CLR0 || attr == ZK_VA_CLR1) {
    static const u8 kColourSizes[6] = {2, 3, 4, 2, 3, 4};
    return kColourSizes[f.type <= ZK_RGBA8 ? f.type : static_cast<u8>(ZK_RGBA8)];
  }
  const u32 size = CompSize(f.type);
  if (attr == ZK_VA_POS) return size * (f.count == ZK_POS_XY ? 2u : 3u);
  if (attr == ZK_VA_NRM) return size * 3u;
  return size * (f.count == ZK_TEX_S ? 1u : 2u);
}

u32 ZkAttrSize(const ZkVtxLayout& layout, u32 fmt, u32 attr) {
  switch (layout.desc[attr]) {
    case ZK_DIRECT: return ZkAttrDataSize(attr, layout.fmt[fmt][attr]);
    case ZK_INDEX8: return 1;
    case ZK_INDEX16: return 2;
    default: return 0;
  }
}

u32 ZkVertexSize(const ZkVtxLayout& layout, u32 fmt) {
  u32 size = 0;
  for (u32 a = 0; a < ZK_VA_MAX_ATTR; ++a) size += ZkAttrSize(layout, fmt, a);
  return size;
}

// ---- drawing ---------------------------------------------------------------------------------------

bool ZkVertexStartup() {
  void* memory = std::malloc(sizeof(ZkVector<ZkVertex>));
  if (memory == nullptr) return false;
  s_Vx.scratch = new (memory) ZkVector<ZkVertex>();
  s_Vx.scratch->reserve(4096);
  zgl.GenVertexArrays(1, &s_Vx.vao);
  zgl.GenBuffers(1, &s_Vx.vbo);
  zgl.BindVertexArray(s_Vx.vao);
  zgl.BindBuffer(GL_ARRAY_BUFFER, s_Vx.vbo);
  const GLsizei stride = sizeof(ZkVertex);
  struct Attrib {
    GLint size;
    std::size_t offset;
  };
  const Attrib attribs[15] = {
      {3, offsetof(ZkVertex, pos)},     {3, offsetof(ZkVertex, nrm)},      {4, offsetof(ZkVertex, clr[0])},
      {4, offsetof(ZkVertex, clr[1])},  {2, offsetof(ZkVertex, tex[0])},   {2, offsetof(ZkVertex, tex[1])},
      {2, offsetof(ZkVertex, tex[2])},  {2, offsetof(ZkVertex, tex[3])},   {2, offsetof(ZkVertex, tex[4])},
      {2, offsetof(ZkVertex, tex[5])},  {2, offsetof(ZkVertex, tex[6])},   {2, offsetof(ZkVertex, tex[7])},
      {1, offsetof(ZkVertex, pnmtx)},   {4, offsetof(ZkVertex, texmtx[0])}, {4, offsetof(ZkVertex, texmtx[4])},
  };
  for (GLuint i = 0; i < 15; ++i) {
    zgl.EnableVertexAttribArray(i);
    zgl.VertexAttribPointer(i, attribs[i].size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(attribs[i].offset));
  }
  return true;
}

void ZkVertexShutdown() {
  if (s_Vx.scratch != nullptr) {
    s_Vx.scratch->~ZkVector<ZkVertex>();
    std::free(s_Vx.scratch);
    s_Vx.scratch = nullptr;
  }
  if (s_Vx.vbo != 0) zgl.DeleteBuffers(1, &s_Vx.vbo);
  if (s_Vx.vao != 0) zgl.DeleteVertexArrays(1, &s_Vx.vao);
  s_Vx.vbo = s_Vx.vao = 0;
}

u32 ZkExecuteDraw(u8 op, const u8* data, u32 available) {
  ZkGpuState& s = g_ZkGpu.s;
  const u32 fmt = op & 7u;
  const u8 primitive = static_cast<u8>(op & 0xF8u);
  const bool big = s.layout.order[fmt] == ZK_ORDER_BIG;
  if (available < 2) return 0;
  const u32 count = ZkRead16(data, big);
  const u32 vertexSize = ZkVertexSize(s.layout, fmt);
  const u64 total = 2ull + static_cast<u64>(count) * vertexSize;
  if (total > available) return 0;
  if (count == 0) return 2;
  if (vertexSize == 0) {
    ZkReportOnce("empty vertex", "ZK: a draw with no vertex attributes described was skipped\n");
    return 2;
  }

  ZkVector<ZkVertex>& verts = *s_Vx.scratch;
  verts.resize(count);
  ZkVertex defaults;
  std::memset(&defaults, 0, sizeof(defaults));
  defaults.nrm[2] = 1.0f;
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 4; ++k) defaults.clr[c][k] = 1.0f;
  defaults.pnmtx = static_cast<float>(s.currentMtx);
  for (u32 i = 0; i < ZK_MAX_TEXCOORD; ++i) defaults.texmtx[i] = static_cast<float>(s.texGen[i].mtx);

  const u8* p = data + 2;
  for (u32 v = 0; v < count; ++v) {
    ZkVertex& out = verts[v];
    out = defaults;
    for (u32 a = 0; a < ZK_VA_MAX_ATTR; ++a) {
      const u8 type = s.layout.desc[a];
      if (type == ZK_NONE) continue;
      if (a < ZK_VA_POS) {
        if (a == ZK_VA_PNMTXIDX)
          out.pnmtx = static_cast<float>(p[0] < ZK_TEXMTX0 ? p[0] - p[0] % 3 : 0);
        else
          out.texmtx[a - ZK_VA_TEX0MTXIDX] = static_cast<float>(p[0] <= ZK_IDENTITY ? static_cast<u32>(p[0] - p[0] % 3) : ZK_IDENTITY);
        p += 1;
        continue;
      }
      const ZkAttrFmt& f = s.layout.fmt[fmt][a];
      if (type == ZK_DIRECT) {
        DecodeAttr(a, f, p, big, out);
        p += ZkAttrDataSize(a, f);
        continue;
      }
      const u32 index = type == ZK_INDEX8 ? p[0] : ZkRead16(p, big);
      p += type == ZK_INDEX8 ? 1 : 2;
      if (s.arrayBase[a] == nullptr) {
        ZkReportOnce("no array", "ZK: an indexed attribute has no array set; it keeps its default\n");
        continue;
      }
      DecodeAttr(a, f, s.arrayBase[a] + static_cast<std::size_t>(index) * s.arrayStride[a], big, out);
    }
  }

  u32 drawCount = count;
  if (primitive == ZK_QUADS) {
    const u32 quads = count / 4;
    verts.resize(quads * 6 > count ? quads * 6 : count);
    // Expand back to front so no quad is overwritten before it is read.
    for (u32 q = quads; q-- > 0;) {
      const ZkVertex a = verts[4 * q], b = verts[4 * q + 1], c = verts[4 * q + 2], d = verts[4 * q + 3];
      ZkVertex* t = &verts[6 * q];
      t[0] = a, t[1] = b, t[2] = c, t[3] = a, t[4] = c, t[5] = d;
    }
    drawCount = quads * 6;
  }

  Count(ZK_PERF_VERTICES, count);
  Count(ZK_PERF_PRIMITIVES, 1);
  Count(ZK_PERF_DRAWS, 1);
  Count(ZK_PERF_TRIANGLES, TrianglesOf(primitive, count));
  if (drawCount == 0 || !ZkFlushStateForDraw()) return static_cast<u32>(total);
  zgl.BindVertexArray(s_Vx.vao);
  zgl.BindBuffer(GL_ARRAY_BUFFER, s_Vx.vbo);
  zgl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawCount * sizeof(ZkVertex)), verts.data(),
                 GL_STREAM_DRAW);
  zgl.DrawArrays(ModeOf(primitive), 0, static_cast<GLsizei>(drawCount));
  return static_cast<u32>(total);
}
