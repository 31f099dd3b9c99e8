// sdk/zk: vertex sizes, the decoding of draw commands (direct and indexed
// data in every format the vertex descriptions allow) and the draw itself.
#include "sdk/os/os.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

namespace {

// The one vertex array and buffer that all draws share, and the decoded vertices of the current
// draw, whose storage is reused from draw to draw.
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

// ---- the decoders --------------------------------------------------------------------------------
//
// A draw's vertex description is the same for every vertex it sends, so each
// draw first turns the description into a short plan: per attribute present,
// where its bytes lie in the vertex (or which array an index points into),
// where its value goes in the vertex buffer's layout and one reader chosen for
// its component type, count and byte order.  Every vertex then runs the plan.

// Reads `N` components of type `kType` at `p` into `out`, each scaled by
// 1 / 2^frac (`scale`; a float component is taken as it is).
template <u8 kType, bool kBig, u32 N>
void ReadComps(const u8* p, float scale, float* out) {
  for (u32 i = 0; i < N; ++i) {
    if constexpr (kType == ZK_U8) {
      out[i] = static_cast<float>(p[i]) * scale;
    } else if constexpr (kType == ZK_S8) {
      out[i] = static_cast<float>(static_cast<s8>(p[i])) * scale;
    } else if constexpr (kType == ZK_U16) {
      out[i] = static_cast<float>(ZkRead16(p + 2 * i, kBig)) * scale;
    } else if constexpr (kType == ZK_S16) {
      // The cast to s16 must come before the one to float: 0xFFFF is -1, not 65535.
      out[i] = static_cast<float>(static_cast<s16>(ZkRead16(p + 2 * i, kBig))) * scale;
    } else {
      const u32 bits = ZkRead32(p + 4 * i, kBig);
      std::memcpy(&out[i], &bits, 4);
    }
  }
}

// The colour channel c (0 to 255) as c / 255.
const float* UnitOfByte() {
  static const struct Table {
    float unit[256];
    Table() {
      for (u32 c = 0; c < 256; ++c) unit[c] = static_cast<float>(c) / 255.0f;
    }
  } table;
  return table.unit;
}

// Reads a colour of type `kType` at `p` into `out` (red, green, blue, alpha
// in 0 to 1; an alpha the type lacks is 1).
template <u8 kType, bool kBig>
void ReadColour(const u8* p, float, float* out) {
  // Starting at 255 is what leaves alpha at 1 for types without it. Narrow channels are widened to
  // 8 bits by repeating their top bits, so a 6-bit 63 reaches 255 and the table index stays below
  // 256.
  u32 r = 255, g = 255, b = 255, a = 255;
  if constexpr (kType == ZK_RGB565) {
    const u16 v = ZkRead16(p, kBig);
    r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
  } else if constexpr (kType == ZK_RGB8 || kType == ZK_RGBX8) {
    r = p[0], g = p[1], b = p[2];
  } else if constexpr (kType == ZK_RGBA4) {
    const u16 v = ZkRead16(p, kBig);
    r = ((v >> 12) & 15) * 17, g = ((v >> 8) & 15) * 17, b = ((v >> 4) & 15) * 17, a = (v & 15) * 17;
  } else if constexpr (kType == ZK_RGBA6) {
    // Four 6-bit channels packed into three bytes, the first byte highest whatever `kBig` says.
    const u32 v = (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
    r = (v >> 18) & 63, g = (v >> 12) & 63, b = (v >> 6) & 63, a = v & 63;
    r = (r << 2) | (r >> 4), g = (g << 2) | (g >> 4), b = (b << 2) | (b >> 4), a = (a << 2) | (a >> 4);
  } else {
    r = p[0], g = p[1], b = p[2], a = p[3];
  }
  const float* unit = UnitOfByte();
  out[0] = unit[r], out[1] = unit[g], out[2] = unit[b], out[3] = unit[a];
}

typedef void (*ZkAttrReader)(const u8* p, float scale, float* out);

// Turns a count known at run time into a reader with that count fixed at compile time; anything
// but 1 or 2 reads three components.
template <u8 kType, bool kBig>
ZkAttrReader CompReaderOf(u32 n) {
  return n == 1 ? &ReadComps<kType, kBig, 1> : n == 2 ? &ReadComps<kType, kBig, 2> : &ReadComps<kType, kBig, 3>;
}

template <bool kBig>
ZkAttrReader CompReader(u8 type, u32 n) {
  switch (type) {
    case ZK_U8: return CompReaderOf<ZK_U8, kBig>(n);
    case ZK_S8: return CompReaderOf<ZK_S8, kBig>(n);
    case ZK_U16: return CompReaderOf<ZK_U16, kBig>(n);
    case ZK_S16: return CompReaderOf<ZK_S16, kBig>(n);
    default: return CompReaderOf<ZK_F32, kBig>(n);
  }
}

template <bool kBig>
ZkAttrReader ColourReader(u8 type) {
  switch (type) {
    case ZK_RGB565: return &ReadColour<ZK_RGB565, kBig>;
    case ZK_RGB8: return &ReadColour<ZK_RGB8, kBig>;
    case ZK_RGBX8: return &ReadColour<ZK_RGBX8, kBig>;
    case ZK_RGBA4: return &ReadColour<ZK_RGBA4, kBig>;
    case ZK_RGBA6: return &ReadColour<ZK_RGBA6, kBig>;
    default: return &ReadColour<ZK_RGBA8, kBig>;
  }
}

// The scale of a normal depends on its type alone, and the format's `frac` is not used: an s8 of
// 64 or an s16 of 16384 is 1.0.
u32 NormalFrac(u8 type) {
  switch (type) {
    case ZK_S8: return 6;
    case ZK_U8: return 7;
    case ZK_S16: return 14;
    case ZK_U16: return 15;
    default: return 0;
  }
}

// The skip kinds still take up their index bytes in the vertex, which PlanVertex counts, but
// ZkDecodeVertices reads nothing for them.
enum ZkStepKind : u8 { STEP_PNMTX, STEP_TEXMTX, STEP_DIRECT, STEP_INDEX8, STEP_INDEX16, STEP_SKIP_INDEX8, STEP_SKIP_INDEX16 };

// One attribute of the plan.
struct ZkAttrStep {
  ZkStepKind kind;
  u8 offset;           // of its bytes in the vertex
  u16 dst;             // float index of its value in ZkVertex
  float scale;
  ZkAttrReader read;
  const u8* base;      // indexed: the array and its stride
  u32 stride;
};

u16 FloatIndex(std::size_t byteOffset) { return static_cast<u16>(byteOffset / sizeof(float)); }

// The plan of format `fmt` under the current description and arrays; the
// number of steps.
u32 PlanVertex(const ZkGpuState& s, u32 fmt, bool big, ZkAttrStep* steps) {
  // `offset` runs over the vertex's bytes in attribute order. It must grow by the size ZkAttrSize
  // gives for each attribute, because ZkDecodeVertices moves from vertex to vertex by
  // ZkVertexSize; if the two disagree, attributes are read from the wrong bytes.
  u32 n = 0, offset = 0;
  for (u32 a = 0; a < ZK_VA_MAX_ATTR; ++a) {
    const u8 type = s.layout.desc[a];
    if (type == ZK_NONE) continue;
    ZkAttrStep& step = steps[n++];
    step = ZkAttrStep{};
    step.offset = static_cast<u8>(offset);
    if (a < ZK_VA_POS) {
      step.kind = a == ZK_VA_PNMTXIDX ? STEP_PNMTX : STEP_TEXMTX;
      // Texture matrix indices go into consecutive floats, one per texture coordinate, which
      // ZkVertexStartup hands to the shader as two groups of four.
      step.dst = a == ZK_VA_PNMTXIDX ? FloatIndex(offsetof(ZkVertex, pnmtx))
                                     : static_cast<u16>(FloatIndex(offsetof(ZkVertex, texmtx)) + (a - ZK_VA_TEX0MTXIDX));
      offset += 1;
      continue;
    }
    const ZkAttrFmt& f = s.layout.fmt[fmt][a];
    if (a == ZK_VA_POS) {
      step.dst = FloatIndex(offsetof(ZkVertex, pos));
      step.read = big ? CompReader<true>(f.type, f.count == ZK_POS_XY ? 2 : 3) : CompReader<false>(f.type, f.count == ZK_POS_XY ? 2 : 3);
      // With `frac` 8 a raw 384 becomes 1.5. For ZK_F32 the shift is 0, and the reader ignores the
      // scale.
      step.scale = 1.0f / static_cast<float>(1u << (f.type == ZK_F32 ? 0 : f.frac));
    } else if (a == ZK_VA_NRM) {
      step.dst = FloatIndex(offsetof(ZkVertex, nrm));
      step.read = big ? CompReader<true>(f.type, 3) : CompReader<false>(f.type, 3);
      step.scale = 1.0f / static_cast<float>(1u << NormalFrac(f.type));
    } else if (a == ZK_VA_CLR0 || a == ZK_VA_CLR1) {
      step.dst = FloatIndex(offsetof(ZkVertex, clr) + (a - ZK_VA_CLR0) * sizeof(float[4]));
      step.read = big ? ColourReader<true>(f.type) : ColourReader<false>(f.type);
    } else {
      const u32 t = a - ZK_VA_TEX0;
      step.dst = FloatIndex(offsetof(ZkVertex, tex) + t * sizeof(float[2]));
      step.read = big ? CompReader<true>(f.type, f.count == ZK_TEX_S ? 1 : 2) : CompReader<false>(f.type, f.count == ZK_TEX_S ? 1 : 2);
      step.scale = 1.0f / static_cast<float>(1u << (f.type == ZK_F32 ? 0 : f.frac));
    }
    if (type == ZK_DIRECT) {
      step.kind = STEP_DIRECT;
      offset += ZkAttrDataSize(a, f);
      continue;
    }
    // An indexed attribute takes only its index in the vertex, one or two bytes, however large the
    // array's elements are.
    const bool eight = type == ZK_INDEX8;
    offset += eight ? 1 : 2;
    // The index bytes are already counted above, so the attributes after one with no array are
    // still read from the right place.
    if (s.arrayBase[a] == nullptr) {
      ZkReportOnce("no array", "ZK: an indexed attribute has no array set; it keeps its default\n");
      step.kind = eight ? STEP_SKIP_INDEX8 : STEP_SKIP_INDEX16;
      continue;
    }
    step.kind = eight ? STEP_INDEX8 : STEP_INDEX16;
    step.base = s.arrayBase[a];
    step.stride = s.arrayStride[a];
  }
  return n;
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

// Vertices left over make no triangle: 7 in quads give one quad, so 2 triangles, and a strip of 5
// gives 3. Lines and points count as 0.
u32 TrianglesOf(u8 primitive, u32 count) {
  switch (primitive) {
    case ZK_QUADS: return count / 4 * 2;
    case ZK_TRIANGLES: return count / 3;
    case ZK_TRIANGLESTRIP: case ZK_TRIANGLEFAN: return count >= 3 ? count - 2 : 0;
    default: return 0;
  }
}

// Two metrics can be watched at once. The choice is made here, so ZkExecuteDraw reports all its
// figures unconditionally.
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
    // Indexed by colour type; a type past ZK_RGBA8 counts as four bytes, in step with the default
    // of ColourReader.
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

// Bytes of one vertex in the stream, without padding: a direct position of three floats, a direct
// ZK_RGBA8 colour and an 8-bit index make 12 + 4 + 1 = 17.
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
  // Must be bound before the VertexAttribPointer calls, which record in the vertex array the
  // buffer bound at that moment.
  zgl.BindBuffer(GL_ARRAY_BUFFER, s_Vx.vbo);
  const GLsizei stride = sizeof(ZkVertex);
  struct Attrib {
    GLint size;
    std::size_t offset;
  };
  // The place in this table is the attribute location, so the vertex shader's inputs must use the
  // same numbers. `texmtx` takes two locations because one carries at most four floats.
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

// Builds the plan once, then starts each vertex as a copy of `defaults` and lets the steps
// overwrite what the description supplies. `vertices` must hold count * ZkVertexSize bytes, which
// ZkExecuteDraw checks before calling, and `decoded` needs room for `count` vertices.
void ZkDecodeVertices(u32 fmt, const u8* vertices, u32 count, ZkVertex* decoded) {
  const ZkGpuState& s = g_ZkGpu.s;
  const bool big = s.layout.order[fmt] == ZK_ORDER_BIG;
  const u32 vertexSize = ZkVertexSize(s.layout, fmt);
  ZkVertex defaults;
  std::memset(&defaults, 0, sizeof(defaults));
  // What an absent attribute yields: a normal along z, white colours, zero positions and texture
  // coordinates, and the matrices of the current state.
  defaults.nrm[2] = 1.0f;
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 4; ++k) defaults.clr[c][k] = 1.0f;
  defaults.pnmtx = static_cast<float>(s.currentMtx);
  for (u32 i = 0; i < ZK_MAX_TEXCOORD; ++i) defaults.texmtx[i] = static_cast<float>(s.texGen[i].mtx);

  ZkAttrStep steps[ZK_VA_MAX_ATTR];
  const u32 numSteps = PlanVertex(s, fmt, big, steps);
  const u8* p = vertices;
  for (u32 v = 0; v < count; ++v, p += vertexSize) {
    ZkVertex& out = decoded[v];
    out = defaults;
    // `dst` counts floats, so each field of ZkVertex that a step fills must be made of floats.
    float* const o = reinterpret_cast<float*>(&out);
    for (u32 i = 0; i < numSteps; ++i) {
      const ZkAttrStep& step = steps[i];
      const u8* at = p + step.offset;
      switch (step.kind) {
        // Indices are rounded down to a multiple of three, so 7 selects 6; values from ZK_TEXMTX0
        // up are not accepted here and become 0.
        case STEP_PNMTX: o[step.dst] = static_cast<float>(at[0] < ZK_TEXMTX0 ? at[0] - at[0] % 3 : 0); break;
        case STEP_TEXMTX:
          // Rounded in the same way, 31 to 30, but a value out of range falls back to ZK_IDENTITY.
          o[step.dst] = static_cast<float>(at[0] <= ZK_IDENTITY ? static_cast<u32>(at[0] - at[0] % 3) : ZK_IDENTITY);
          break;
        case STEP_DIRECT: step.read(at, step.scale, o + step.dst); break;
        case STEP_INDEX8: step.read(step.base + static_cast<std::size_t>(at[0]) * step.stride, step.scale, o + step.dst); break;
        case STEP_INDEX16:
          step.read(step.base + static_cast<std::size_t>(ZkRead16(at, big)) * step.stride, step.scale, o + step.dst);
          break;
        default: break;   // an index into a missing array: the default stays
      }
    }
  }
}

// Runs one draw command. `op` holds the vertex format in its low three bits and the primitive in
// the rest; `data` starts with a 16-bit vertex count, followed by the vertices. The result is the
// number of bytes used from `data`; 0 means that the command is not yet complete within
// `available`, and nothing has been decoded or drawn.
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
  // The total is just the two count bytes here, so returning 2 keeps the reading position right.
  if (vertexSize == 0) {
    ZkReportOnce("empty vertex", "ZK: a draw with no vertex attributes described was skipped\n");
    return 2;
  }

  ZkVector<ZkVertex>& verts = *s_Vx.scratch;
  verts.resize(count);
  ZkDecodeVertices(fmt, data + 2, count, verts.data());

  u32 drawCount = count;
  if (primitive == ZK_QUADS) {
    const u32 quads = count / 4;
    // Never shrinks below `count`, because the source vertices still sit there: 8 vertices give 2
    // quads and 12 slots, while 7 give 1 quad and stay at 7.
    verts.resize(quads * 6 > count ? quads * 6 : count);
    // Expand back to front so no quad is overwritten before it is read.
    for (u32 q = quads; q-- > 0;) {
      // These must be copies, not references: for q = 0, t[3] is the very slot that d came from.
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
  // A draw that cannot go ahead still reports its full size, so that the command after it is
  // found.
  if (drawCount == 0 || !ZkFlushStateForDraw()) return static_cast<u32>(total);
  zgl.BindVertexArray(s_Vx.vao);
  // The array buffer binding is not part of the vertex array object, so it is set again for
  // BufferData.
  zgl.BindBuffer(GL_ARRAY_BUFFER, s_Vx.vbo);
  // Each draw gives the buffer new storage, so a draw GL has not finished yet keeps its own data.
  zgl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawCount * sizeof(ZkVertex)), verts.data(),
                 GL_STREAM_DRAW);
  zgl.DrawArrays(ModeOf(primitive), 0, static_cast<GLsizei>(drawCount));
  return static_cast<u32>(total);
}
