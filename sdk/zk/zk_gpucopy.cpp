// sdk/zk: copies out of the embedded frame buffer that stay on the GPU.
//
// A texture copy draws into a GL texture that stands for the destination's
// bytes: each texel holds what decoding the bytes the exact conversion would
// write gives back (quantised to the format with integer arithmetic on the
// frame buffer's texel values), so a draw that binds a texture at the
// destination samples it directly.  A display copy draws the pixel pairs'
// luminance and colour difference into a texture the presenter shows; one
// that clears the whole frame buffer after it keeps a copy of the frame
// buffer's colour and converts only when the picture is shown or read,
// which headless is never for most frames.  The bytes in memory are written only when CPU code asks
// (ZKResolveCopies):
// read back, then put into the console's layout, which gives exactly the
// bytes of the exact conversion because decoding loses nothing a copy
// stores.
#include "sdk/os/os.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

GLuint ZkBuildProgram(const char* vertexSource, const char* fragmentSource, const char* what);

namespace {

enum CopyKind : u8 { kTextureCopy = 0, kDisplayCopy = 1 };

// A destination range whose bytes live in a GL texture until read.
struct CopyRecord {
  u8* dest = nullptr;
  u32 bytes = 0;
  u8 kind = kTextureCopy;
  u8 fmt = 0;                    // texture copies: the copy format
  u32 width = 0, height = 0;     // texels, or pixel pairs and lines
  u64 memoryHash = 0;            // the range's bytes when the record was made
  GLuint texture = 0, fbo = 0;
  u32 generation = 0;            // counts the draws into the texture
  // A taller texture object over the same image: the copy's rows over the
  // decoded memory below them.
  GLuint composite = 0;
  u32 compositeHeight = 0, compositeGeneration = 0, compositeTextures = 0;
  // Display copies not yet converted (pending): the frame buffer's colour
  // as it was, and the copy's settings.
  GLuint capture = 0;
  bool pending = false;
  u16 origin[2] = {};
  u32 pixels = 0, sourceHeight = 0;
  float yScale = 1.0f;
  u8 gamma = ZK_GM_1_0;
};

const char* const kFullScreenVertex = R"(#version 330 core
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texel (x, y) of the destination from the frame buffer at origin + (x, y),
// or from the 2 x 2 block at origin + 2 (x, y); then what decoding the copy
// format's bytes gives.  The frame buffer's texels are k / 255 exactly, so
// rounding k * 255 gives back k; the output k / 255 lands on k.
const char* const kTextureCopyFragment = R"(#version 330 core
uniform sampler2D u_Efb;
uniform ivec2 u_Origin;
uniform int u_Box;
uniform int u_Fmt;
out vec4 o_Color;
ivec4 Fetch(ivec2 p) { return ivec4(round(texelFetch(u_Efb, p, 0) * 255.0)); }
int Intensity(ivec4 c) { return (77 * c.r + 150 * c.g + 29 * c.b + 128) >> 8; }
int E5(int v) { return (v << 3) | (v >> 2); }
int E6(int v) { return (v << 2) | (v >> 4); }
int E4(int v) { return v * 17; }
int E3(int v) { return (v << 5) | (v << 2) | (v >> 1); }
void main() {
  ivec2 d = ivec2(gl_FragCoord.xy);
  ivec4 c;
  if (u_Box != 0) {
    ivec2 s = u_Origin + 2 * d;
    c = (Fetch(s) + Fetch(s + ivec2(1, 0)) + Fetch(s + ivec2(0, 1)) + Fetch(s + ivec2(1, 1)) + 2) / 4;
  } else {
    c = Fetch(u_Origin + d);
  }
  int i = Intensity(c);
  ivec4 t;
  if (u_Fmt == 0) t = ivec4(E4(i >> 4));                                  // I4
  else if (u_Fmt == 11) t = ivec4(E4(c.r >> 4));                          // R4
  else if (u_Fmt == 1) t = ivec4(i);                                      // I8
  else if (u_Fmt == 10) t = ivec4(c.a);                                   // A8
  else if (u_Fmt == 8 || u_Fmt == 14) t = ivec4(c.r);                     // CI8, R8
  else if (u_Fmt == 15) t = ivec4(c.g);                                   // G8
  else if (u_Fmt == 16) t = ivec4(c.b);                                   // B8
  else if (u_Fmt == 2) t = ivec4(ivec3(E4(i >> 4)), E4(c.a >> 4));        // IA4
  else if (u_Fmt == 12) t = ivec4(ivec3(E4(c.r >> 4)), E4(c.a >> 4));     // RA4
  else if (u_Fmt == 3) t = ivec4(ivec3(i), c.a);                          // IA8
  else if (u_Fmt == 13) t = ivec4(ivec3(c.r), c.a);                       // RA8
  else if (u_Fmt == 17) t = ivec4(ivec3(c.r), c.g);                       // RG8
  else if (u_Fmt == 18) t = ivec4(ivec3(c.g), c.b);                       // GB8
  else if (u_Fmt == 4) t = ivec4(E5(c.r >> 3), E6(c.g >> 2), E5(c.b >> 3), 255);   // RGB565
  else if (u_Fmt == 5) {                                                  // RGB5A3
    if (c.a >= 224) t = ivec4(E5(c.r >> 3), E5(c.g >> 3), E5(c.b >> 3), 255);
    else t = ivec4(E4(c.r >> 4), E4(c.g >> 4), E4(c.b >> 4), E3(c.a >> 5));
  } else t = c;                                                           // RGBA8
  o_Color = vec4(t) / 255.0;
}
)";

// Pixel pair d.x of line d.y: the source line from u_Rows, gamma from
// u_Gamma, then luminance and colour difference as the exact conversion
// computes them (arithmetic shifts of signed sums, the pair's colour
// difference averaged rounding up).
const char* const kDisplayCopyFragment = R"(#version 330 core
uniform sampler2D u_Efb;
uniform isampler2D u_Rows;
uniform isampler2D u_Gamma;
uniform ivec2 u_Origin;
uniform int u_Pixels;
out vec4 o_Color;
ivec3 Pixel(int x, int y) {
  ivec3 c = ivec3(round(texelFetch(u_Efb, ivec2(x, y), 0).rgb * 255.0));
  return ivec3(texelFetch(u_Gamma, ivec2(c.r, 0), 0).r, texelFetch(u_Gamma, ivec2(c.g, 0), 0).r,
               texelFetch(u_Gamma, ivec2(c.b, 0), 0).r);
}
void main() {
  ivec2 d = ivec2(gl_FragCoord.xy);
  int y = u_Origin.y + texelFetch(u_Rows, ivec2(d.y, 0), 0).r;
  int x0 = 2 * d.x;
  int x1 = x0 + 1 < u_Pixels ? x0 + 1 : x0;
  ivec3 p0 = Pixel(u_Origin.x + x0, y), p1 = Pixel(u_Origin.x + x1, y);
  int y0 = ((66 * p0.r + 129 * p0.g + 25 * p0.b + 128) >> 8) + 16;
  int y1 = ((66 * p1.r + 129 * p1.g + 25 * p1.b + 128) >> 8) + 16;
  int cb0 = ((-38 * p0.r - 74 * p0.g + 112 * p0.b + 128) >> 8) + 128;
  int cb1 = ((-38 * p1.r - 74 * p1.g + 112 * p1.b + 128) >> 8) + 128;
  int cr0 = ((112 * p0.r - 94 * p0.g - 18 * p0.b + 128) >> 8) + 128;
  int cr1 = ((112 * p1.r - 94 * p1.g - 18 * p1.b + 128) >> 8) + 128;
  o_Color = vec4(y0, (cb0 + cb1 + 1) / 2, y1, (cr0 + cr1 + 1) / 2) / 255.0;
}
)";

// GL textures no larger than this on every driver the processor runs on.
constexpr u32 kMaxTextureSize = 4096;

struct GpuCopyState {
  ZkVector<CopyRecord>* records = nullptr;
  ZkVector<u8>* scratch = nullptr;
  GLuint vao = 0;
  GLuint texProgram = 0, dispProgram = 0;
  GLint texOrigin = -1, texBox = -1, texFmt = -1;
  GLint dispOrigin = -1, dispPixels = -1;
  GLuint rowsTexture = 0, gammaTexture = 0;
  u32 rowsWidth = 0;
  s32 gammaLoaded = -1;
  u32 readBacks = 0;
  u32 textureGeneration = 0;     // counts texture-cache invalidations
  bool exact = false;
};

GpuCopyState s_Gc;

// The texture format a copy format is stored as and samples as: formats of
// one group give the same texels from the same bytes.
u8 SampleFormatOf(u32 fmt) {
  switch (fmt) {
    case ZK_TF_I4: case ZK_CTF_R4: return ZK_TF_I4;
    case ZK_TF_I8: case ZK_TF_A8: case ZK_TF_CI8: case ZK_CTF_R8: case ZK_CTF_G8: case ZK_CTF_B8: return ZK_TF_I8;
    case ZK_TF_IA4: case ZK_CTF_RA4: return ZK_TF_IA4;
    case ZK_TF_IA8: case ZK_CTF_RA8: case ZK_CTF_RG8: case ZK_CTF_GB8: return ZK_TF_IA8;
    default: return static_cast<u8>(fmt);
  }
}

// The copy format that stores decoded texels of a sample format unchanged:
// one channel, or alpha and one channel, or the colour formats themselves.
u8 EncoderOf(u32 sampleFmt) {
  switch (sampleFmt) {
    case ZK_TF_I4: return ZK_CTF_R4;
    case ZK_TF_I8: return ZK_CTF_R8;
    case ZK_TF_IA4: return ZK_CTF_RA4;
    case ZK_TF_IA8: return ZK_CTF_RA8;
    default: return static_cast<u8>(sampleFmt);
  }
}

void Restore() {
  ZkBindEFB();
  ZkForgetProgram();
  g_ZkGpu.dirty = ZK_DIRTY_ALL;
  g_ZkGpu.texMapDirty = 0xFF;
}

// A colour target of the size, its texture sampled unfiltered at level 0.
bool MakeTarget(CopyRecord& r, u32 width, u32 height) {
  zgl.GenTextures(1, &r.texture);
  zgl.BindTexture(GL_TEXTURE_2D, r.texture);
  zgl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  zgl.GenFramebuffers(1, &r.fbo);
  zgl.BindFramebuffer(GL_FRAMEBUFFER, r.fbo);
  zgl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.texture, 0);
  const bool complete = zgl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) ZkReportOnce("copy target", "ZK: a %u x %u copy target is incomplete; copies take the exact path\n",
                              width, height);
  return complete;
}

void FreeRecord(CopyRecord& r) {
  if (r.capture != 0) zgl.DeleteTextures(1, &r.capture);
  if (r.fbo != 0) zgl.DeleteFramebuffers(1, &r.fbo);
  if (r.texture != 0) zgl.DeleteTextures(1, &r.texture);
  if (r.composite != 0) zgl.DeleteTextures(1, &r.composite);
  r = CopyRecord();
}

bool Overlaps(const CopyRecord& r, const u8* start, u32 size) { return r.dest < start + size && start < r.dest + r.bytes; }

void Convert(CopyRecord& r);

// Writes the record's bytes into memory, unless CPU code has written the
// range since the record was made (then its bytes are the newer ones).
void WriteBack(CopyRecord& r) {
  if (ZkHashBytes(r.dest, r.bytes) != r.memoryHash) return;
  Convert(r);
  if (r.fbo == 0) return;
  ++s_Gc.readBacks;
  zgl.BindFramebuffer(GL_FRAMEBUFFER, r.fbo);
  zgl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  if (r.kind == kDisplayCopy) {
    // One texel a pixel pair, read as the host-order word Y0 Cb Y1 Cr.
    zgl.ReadPixels(0, 0, static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height), GL_RGBA,
                   GL_UNSIGNED_INT_8_8_8_8, r.dest);
  } else {
    ZkVector<u8>& texels = *s_Gc.scratch;
    texels.resize(static_cast<std::size_t>(r.width) * r.height * 4);
    zgl.ReadPixels(0, 0, static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height), GL_RGBA, GL_UNSIGNED_BYTE,
                   texels.data());
    const ZkTexelWriter writer(EncoderOf(SampleFormatOf(r.fmt)), r.width);
    for (u32 y = 0; y < r.height; ++y)
      for (u32 x = 0; x < r.width; ++x) writer.Write(r.dest, x, y, &texels[(static_cast<std::size_t>(y) * r.width + x) * 4]);
  }
  ZkBindEFB();
}

// Writes back every record overlapping the range and forgets them.
void Resolve(const u8* start, u32 size) {
  if (s_Gc.records == nullptr) return;
  ZkVector<CopyRecord>& records = *s_Gc.records;
  for (std::size_t i = 0; i < records.size();) {
    CopyRecord& r = records[i];
    if (Overlaps(r, start, size)) {
      WriteBack(r);
      ZkInvalidateTextureRange(r.dest, r.bytes);
      FreeRecord(r);
      records[i] = records.back();
      records.pop_back();
    } else {
      ++i;
    }
  }
}

// The record standing for exactly this destination, made (after the ranges
// it overlaps were written back) when there is none or its layout differs.
// Records never overlap one another, so one of the same layout at the same
// address is the only record in its range.
CopyRecord* RecordFor(u8* dest, u32 bytes, u8 kind, u8 fmt, u32 width, u32 height) {
  ZkVector<CopyRecord>& records = *s_Gc.records;
  for (CopyRecord& r : records) {
    if (r.dest == dest && r.kind == kind && r.width == width && r.height == height && r.bytes == bytes &&
        (kind == kDisplayCopy || SampleFormatOf(r.fmt) == SampleFormatOf(fmt))) {
      r.fmt = fmt;
      return &r;
    }
  }
  Resolve(dest, bytes);
  CopyRecord r;
  r.dest = dest;
  r.bytes = bytes;
  r.kind = kind;
  r.fmt = fmt;
  r.width = width;
  r.height = height;
  r.memoryHash = ZkHashBytes(dest, bytes);
  // A display copy's target is made when it is first converted.
  if (kind == kTextureCopy && !MakeTarget(r, width, height)) {
    FreeRecord(r);
    ZkBindEFB();
    return nullptr;
  }
  records.push_back(r);
  return &records.back();
}

GLuint Program(GLuint* program, const char* fragment, const char* what) {
  if (*program == 0) *program = ZkBuildProgram(kFullScreenVertex, fragment, what);
  return *program;
}

// The fixed state of a pass into a copy target: nothing but the colour.
void BeginPass(const CopyRecord& r, u32 width, u32 height) {
  zgl.BindFramebuffer(GL_FRAMEBUFFER, r.fbo);
  zgl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  zgl.Disable(GL_SCISSOR_TEST);
  zgl.Disable(GL_BLEND);
  zgl.Disable(GL_COLOR_LOGIC_OP);
  zgl.Disable(GL_DEPTH_TEST);
  zgl.Disable(GL_CULL_FACE);
  zgl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  zgl.DepthMask(GL_FALSE);
  zgl.ActiveTexture(GL_TEXTURE0);
  zgl.BindTexture(GL_TEXTURE_2D, ZkEFBColorTexture());
  zgl.BindSampler(0, 0);
  zgl.BindVertexArray(s_Gc.vao);
}

void EndPass(CopyRecord& r) {
  zgl.DrawArrays(GL_TRIANGLES, 0, 3);
  ++r.generation;
  Restore();
  ZkCheckGL("copying on the GPU");
}

GLuint IntegerTable(GLuint* texture, u32 width, const s32* values) {
  if (*texture == 0) {
    zgl.GenTextures(1, texture);
    zgl.BindTexture(GL_TEXTURE_2D, *texture);
    zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  } else {
    zgl.BindTexture(GL_TEXTURE_2D, *texture);
  }
  zgl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  zgl.TexImage2D(GL_TEXTURE_2D, 0, GL_R32I, static_cast<GLsizei>(width), 1, 0, GL_RED_INTEGER, GL_INT, values);
  return *texture;
}

}  // namespace

// ---- start-up --------------------------------------------------------------------------------------

bool ZkGpuCopyStartup() {
  void* records = std::malloc(sizeof(ZkVector<CopyRecord>));
  void* scratch = std::malloc(sizeof(ZkVector<u8>));
  if (records == nullptr || scratch == nullptr) {
    std::free(records);
    std::free(scratch);
    return false;
  }
  s_Gc.records = new (records) ZkVector<CopyRecord>();
  s_Gc.scratch = new (scratch) ZkVector<u8>();
  zgl.GenVertexArrays(1, &s_Gc.vao);
  return true;
}

void ZkGpuCopyShutdown() {
  ZkDropCopies();
  if (s_Gc.records != nullptr) {
    s_Gc.records->~ZkVector<CopyRecord>();
    std::free(s_Gc.records);
  }
  if (s_Gc.scratch != nullptr) {
    s_Gc.scratch->~ZkVector<u8>();
    std::free(s_Gc.scratch);
  }
  if (s_Gc.texProgram != 0) zgl.DeleteProgram(s_Gc.texProgram);
  if (s_Gc.dispProgram != 0) zgl.DeleteProgram(s_Gc.dispProgram);
  if (s_Gc.rowsTexture != 0) zgl.DeleteTextures(1, &s_Gc.rowsTexture);
  if (s_Gc.gammaTexture != 0) zgl.DeleteTextures(1, &s_Gc.gammaTexture);
  if (s_Gc.vao != 0) zgl.DeleteVertexArrays(1, &s_Gc.vao);
  const bool exact = s_Gc.exact;
  s_Gc = GpuCopyState();
  s_Gc.exact = exact;
}

void ZkDropCopies() {
  if (s_Gc.records == nullptr) return;
  for (CopyRecord& r : *s_Gc.records) FreeRecord(r);
  s_Gc.records->clear();
  s_Gc.readBacks = 0;
}

void ZkCountReadBack() { ++s_Gc.readBacks; }

void ZkNoteTexturesInvalidated() { ++s_Gc.textureGeneration; }

// ---- copies ------------------------------------------------------------------------------------------

bool ZkGpuCopyTex(void* dest, u32 width, u32 height) {
  const ZkGpuState& s = g_ZkGpu.s;
  const u32 dstWidth = s.texDst[0], dstHeight = s.texDst[1];
  if (s_Gc.exact || s_Gc.records == nullptr || dstWidth > kMaxTextureSize || dstHeight > kMaxTextureSize) return false;
  u8* bytes = static_cast<u8*>(dest);
  const u32 size = ZkTexLevelSize(dstWidth, dstHeight, s.texCopyFmt);
  const bool whole = width == dstWidth && height == dstHeight;
  if (!whole) {
    // Only over a record of the same layout: its texture already holds the
    // texels this copy leaves alone.
    bool found = false;
    for (const CopyRecord& r : *s_Gc.records)
      found |= r.dest == bytes && r.kind == kTextureCopy && r.width == dstWidth && r.height == dstHeight &&
               SampleFormatOf(r.fmt) == SampleFormatOf(s.texCopyFmt);
    if (!found) return false;
  }
  if (Program(&s_Gc.texProgram, kTextureCopyFragment, "texture copy") == 0) return false;
  CopyRecord* r = RecordFor(bytes, size, kTextureCopy, s.texCopyFmt, dstWidth, dstHeight);
  if (r == nullptr) return false;
  BeginPass(*r, width, height);
  zgl.UseProgram(s_Gc.texProgram);
  if (s_Gc.texOrigin < 0) {
    s_Gc.texOrigin = zgl.GetUniformLocation(s_Gc.texProgram, "u_Origin");
    s_Gc.texBox = zgl.GetUniformLocation(s_Gc.texProgram, "u_Box");
    s_Gc.texFmt = zgl.GetUniformLocation(s_Gc.texProgram, "u_Fmt");
    zgl.Uniform1i(zgl.GetUniformLocation(s_Gc.texProgram, "u_Efb"), 0);
  }
  zgl.Uniform2i(s_Gc.texOrigin, s.texSrc[0], s.texSrc[1]);
  zgl.Uniform1i(s_Gc.texBox, s.texCopyMip ? 1 : 0);
  zgl.Uniform1i(s_Gc.texFmt, s.texCopyFmt);
  EndPass(*r);
  return true;
}

namespace {

// Draws a display record's pixel pairs from its captured frame buffer (or
// the frame buffer as it is now), and lets the capture go.
void Convert(CopyRecord& r) {
  if (r.kind != kDisplayCopy) return;
  // Built when first needed: headless, most runs never convert a picture.
  if (Program(&s_Gc.dispProgram, kDisplayCopyFragment, "display copy") == 0) {
    ZkReportOnce("display copy", "ZK: the display copy's program is missing; display buffers are not written\n");
    r.pending = false;
    return;
  }
  if (r.fbo == 0 && !MakeTarget(r, r.width, r.height)) {
    r.pending = false;
    ZkBindEFB();
    return;
  }
  const GLuint source = r.pending ? r.capture : ZkEFBColorTexture();
  const u32 lines = r.height;
  ZkVector<u8>& scratch = *s_Gc.scratch;
  scratch.resize(static_cast<std::size_t>(lines) * sizeof(s32));
  s32* rows = reinterpret_cast<s32*>(scratch.data());
  for (u32 line = 0; line < lines; ++line) rows[line] = static_cast<s32>(ZkDisplaySourceLine(line, r.sourceHeight, r.yScale));
  zgl.ActiveTexture(GL_TEXTURE1);
  IntegerTable(&s_Gc.rowsTexture, lines, rows);
  zgl.BindSampler(1, 0);
  zgl.ActiveTexture(GL_TEXTURE2);
  if (s_Gc.gammaLoaded != r.gamma) {
    s32 table[256];
    for (u32 v = 0; v < 256; ++v) table[v] = ZkGamma(static_cast<u8>(v), r.gamma);
    IntegerTable(&s_Gc.gammaTexture, 256, table);
    s_Gc.gammaLoaded = r.gamma;
  } else {
    zgl.BindTexture(GL_TEXTURE_2D, s_Gc.gammaTexture);
  }
  zgl.BindSampler(2, 0);

  BeginPass(r, r.width, lines);
  zgl.ActiveTexture(GL_TEXTURE0);
  zgl.BindTexture(GL_TEXTURE_2D, source);
  zgl.UseProgram(s_Gc.dispProgram);
  if (s_Gc.dispOrigin < 0) {
    s_Gc.dispOrigin = zgl.GetUniformLocation(s_Gc.dispProgram, "u_Origin");
    s_Gc.dispPixels = zgl.GetUniformLocation(s_Gc.dispProgram, "u_Pixels");
    zgl.Uniform1i(zgl.GetUniformLocation(s_Gc.dispProgram, "u_Efb"), 0);
    zgl.Uniform1i(zgl.GetUniformLocation(s_Gc.dispProgram, "u_Rows"), 1);
    zgl.Uniform1i(zgl.GetUniformLocation(s_Gc.dispProgram, "u_Gamma"), 2);
  }
  zgl.Uniform2i(s_Gc.dispOrigin, r.origin[0], r.origin[1]);
  zgl.Uniform1i(s_Gc.dispPixels, static_cast<GLint>(r.pixels));
  EndPass(r);
  r.pending = false;
}

}  // namespace

bool ZkGpuCopyDisp(void* dest, u32 lines, u32 pixels, bool clear) {
  const ZkGpuState& s = g_ZkGpu.s;
  const u32 stride = s.dispDst[0];
  // A copy narrower than the rows leaves bytes of each row alone: exact path.
  if (s_Gc.exact || s_Gc.records == nullptr || pixels != stride || lines == 0 || lines > kMaxTextureSize ||
      stride / 2 > kMaxTextureSize)
    return false;
  CopyRecord* r = RecordFor(static_cast<u8*>(dest), lines * stride * 2, kDisplayCopy, 0, stride / 2, lines);
  if (r == nullptr) return false;
  r->pending = false;   // a picture never shown or read
  r->origin[0] = s.dispSrc[0], r->origin[1] = s.dispSrc[1];
  r->pixels = pixels;
  r->sourceHeight = s.dispSrc[3];
  r->yScale = s.dispYScale;
  r->gamma = s.gamma;
  ++r->generation;
  // The clear that follows would overwrite the picture: keep a copy of the
  // frame buffer's colour to convert from when it is shown or read.
  if (clear) {
    if (r->capture == 0) r->capture = ZkNewEFBColorTexture();
    zgl.ActiveTexture(GL_TEXTURE0);
    zgl.BindTexture(GL_TEXTURE_2D, r->capture);
    ZkBindEFB();
    zgl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
    r->pending = true;
    g_ZkGpu.texMapDirty |= 1u;
    g_ZkGpu.dirty |= ZK_DIRTY_TEXTURES;
    return true;
  }
  Convert(*r);
  return true;
}

// ---- readers -----------------------------------------------------------------------------------------

void ZkResolveRange(const void* start, u32 size) {
  if (s_Gc.records == nullptr || s_Gc.records->empty() || start == nullptr || size == 0) return;
  Resolve(static_cast<const u8*>(start), size);
}

u32 ZkCopyTextureFor(const ZkTexObjData& t, u32 levels, u32 bytes) {
  if (s_Gc.records == nullptr || s_Gc.records->empty()) return 0;
  const u8* image = static_cast<const u8*>(t.image);
  CopyRecord* match = nullptr;
  bool others = false;
  for (CopyRecord& r : *s_Gc.records) {
    if (!Overlaps(r, image, bytes)) continue;
    if (match == nullptr && r.dest == image && r.kind == kTextureCopy && r.width == t.width && r.height <= t.height &&
        levels == 1 && !t.isCI && SampleFormatOf(r.fmt) == SampleFormatOf(t.fmt))
      match = &r;
    else
      others = true;
  }
  if (match == nullptr && !others) return 0;
  if (others) {
    // Read as something else than it was copied as: the bytes decide.
    Resolve(image, bytes);
    return 0;
  }
  if (match->height == t.height) return match->texture;

  // The copy fills the top rows of a taller image: its texels over the
  // decoded image, rebuilt when either changed.
  CopyRecord& r = *match;
  if (r.composite == 0 || r.compositeHeight != t.height || r.compositeGeneration != r.generation ||
      r.compositeTextures != s_Gc.textureGeneration) {
    ZkVector<u8>& texels = *s_Gc.scratch;
    texels.resize(static_cast<std::size_t>(t.width) * t.height * 4);
    ZkDecodeLevel(image, t.width, t.height, SampleFormatOf(r.fmt), texels.data());
    if (r.composite == 0) {
      zgl.GenTextures(1, &r.composite);
      zgl.BindTexture(GL_TEXTURE_2D, r.composite);
      zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
      zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
      zgl.BindTexture(GL_TEXTURE_2D, r.composite);
    }
    zgl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zgl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height), 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    zgl.BindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
    zgl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height));
    zgl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ZkBindEFB();
    r.compositeHeight = t.height;
    r.compositeGeneration = r.generation;
    r.compositeTextures = s_Gc.textureGeneration;
  }
  return r.composite;
}

u32 ZkDisplayTextureFor(const void* buffer, u32 width, u32 height) {
  if (s_Gc.records == nullptr || buffer == nullptr) return 0;
  for (CopyRecord& r : *s_Gc.records) {
    if (r.kind != kDisplayCopy || r.dest != buffer) continue;
    if (r.width * 2 == width && r.height >= height) {
      if (r.pending || r.fbo == 0) Convert(r);
      if (r.fbo == 0) return 0;
      return r.texture;
    }
    break;
  }
  // Shown from memory: whatever a copy left there must be in it.
  ZkResolveRange(buffer, width * height * 2);
  return 0;
}

// ---- host calls --------------------------------------------------------------------------------------

void ZKResolveCopies(const void* start, std::uint32_t size) {
  if (start == nullptr || size == 0) {
    OSReport("ZKResolveCopies: refused the range %p of %u bytes\n", start, size);
    return;
  }
  ZkResolveRange(start, size);
}

std::uint32_t ZKGetReadBackCount() { return s_Gc.readBacks; }

void ZKSetCopyPath(ZKCopyPath path) {
  if (path != ZK_COPY_GPU && path != ZK_COPY_EXACT) {
    OSReport("ZKSetCopyPath: path %u refused\n", path);
    return;
  }
  // Copies made the other way stay valid: the exact path writes memory,
  // and the GPU path's records are written back when read.
  s_Gc.exact = path == ZK_COPY_EXACT;
}

ZKCopyPath ZKGetCopyPath() { return s_Gc.exact ? ZK_COPY_EXACT : ZK_COPY_GPU; }
