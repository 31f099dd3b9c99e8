// sdk/zk internals shared by its sources: the host allocator, the command
// encoding, the processor's state and the entry points between the parts.
// Includes no GL header.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "sdk/zk/zk.h"

typedef std::uint8_t u8;
typedef std::int8_t s8;
typedef std::uint16_t u16;
typedef std::int16_t s16;
typedef std::uint32_t u32;
typedef std::int32_t s32;
typedef std::uint64_t u64;

// ---- host memory ----------------------------------------------------------------------
// The interface's own bookkeeping comes from the C library, never from the
// engine's heaps (which serve the game's data on the main thread).

template <class T>
struct ZkHostAllocator {
  typedef T value_type;
  ZkHostAllocator() = default;
  template <class U>
  ZkHostAllocator(const ZkHostAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::malloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <class U>
  bool operator==(const ZkHostAllocator<U>&) const { return true; }
};

template <class T>
using ZkVector = std::vector<T, ZkHostAllocator<T>>;

template <class K, class V, class H>
using ZkMap = std::unordered_map<K, V, H, std::equal_to<K>, ZkHostAllocator<std::pair<const K, V>>>;

// A growable text buffer for generated shaders.
class ZkText {
 public:
  ZkText() = default;
  ZkText(const ZkText&) = delete;
  ZkText& operator=(const ZkText&) = delete;
  ~ZkText() { std::free(m_Data); }
  void Append(const char* text);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* Get() const { return m_Data != nullptr ? m_Data : ""; }

 private:
  void Reserve(std::size_t more);
  char* m_Data = nullptr;
  std::size_t m_Length = 0;
  std::size_t m_Capacity = 0;
};

u64 ZkHashBytes(const void* data, std::size_t size, u64 seed = 0x9E3779B97F4A7C15ull);

// Reports a refusal once per distinct message key (kept small: a few dozen).
void ZkReportOnce(const char* key, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- command encoding ----------------------------------------------------------------------
// A command is one byte: 0x00 no-op; 0x80..0xBF a draw (primitive | vertex
// format, a 16-bit count, the vertices); anything else a recorded call whose
// byte is followed by a 16-bit payload length (host order) and the payload.

enum ZkOp : u8 {
  ZKOP_NOP = 0x00,
  ZKOP_VTXDESC_CLEAR = 0x01, ZKOP_VTXDESC, ZKOP_VTXATTRFMT, ZKOP_VTXORDER, ZKOP_ARRAY,
  ZKOP_POSMTX, ZKOP_NRMMTX, ZKOP_TEXMTX, ZKOP_CURMTX, ZKOP_PROJ, ZKOP_VIEWPORT, ZKOP_SCISSOR,
  ZKOP_COPLANAR, ZKOP_LINEWIDTH, ZKOP_POINTSIZE,
  ZKOP_NUMCHANS, ZKOP_CHANCTRL, ZKOP_CHANAMB, ZKOP_CHANMAT, ZKOP_LIGHT,
  ZKOP_NUMTEXGENS, ZKOP_TEXGEN,
  ZKOP_LOADTEX, ZKOP_LOADTLUT, ZKOP_INVTEX,
  ZKOP_NUMTEV, ZKOP_TEVORDER, ZKOP_TEVCIN, ZKOP_TEVAIN, ZKOP_TEVCOP, ZKOP_TEVAOP, ZKOP_TEVREG,
  ZKOP_TEVKCOLOR, ZKOP_KCSEL, ZKOP_KASEL, ZKOP_SWAPMODE, ZKOP_SWAPTABLE,
  ZKOP_NUMIND, ZKOP_INDORDER, ZKOP_INDSCALE, ZKOP_INDMTX, ZKOP_TEVIND,
  ZKOP_FOG, ZKOP_BLEND, ZKOP_ALPHACMP, ZKOP_ZMODE, ZKOP_ZCOMPLOC, ZKOP_COLORUPD, ZKOP_ALPHAUPD,
  ZKOP_DITHER, ZKOP_DSTALPHA, ZKOP_CULL, ZKOP_PIXELFMT,
  ZKOP_COPYCLEAR, ZKOP_COPYFILTER, ZKOP_DISPSRC, ZKOP_DISPDST, ZKOP_DISPYSCALE, ZKOP_GAMMA,
  ZKOP_COPYDISP, ZKOP_TEXSRC, ZKOP_TEXDST, ZKOP_COPYTEX, ZKOP_COPYTEXCLEAR,
  ZKOP_DRAWDONE, ZKOP_DRAWSYNC, ZKOP_CALLDL, ZKOP_METRIC, ZKOP_CLEARMETRIC,
  ZKOP_INVTEXRANGE,
  ZKOP_WRAP = 0x7F,
  ZKOP_DRAW_FIRST = 0x80,
  ZKOP_DRAW_LAST = 0xBF,
};

constexpr u32 ZK_CMD_HEADER = 3;
constexpr u32 ZK_DRAW_HEADER = 3;

// ---- vertex layout -------------------------------------------------------------------------

struct ZkAttrFmt {
  u8 count = 1;
  u8 type = ZK_F32;
  u8 frac = 0;
};

struct ZkVtxLayout {
  u8 desc[ZK_VA_MAX_ATTR] = {};              // ZKAttrType per attribute
  ZkAttrFmt fmt[ZK_MAX_VTXFMT][ZK_VA_MAX_ATTR];
  u8 order[ZK_MAX_VTXFMT] = {};              // ZKByteOrder per format
};

// Bytes of one attribute's direct data, or of its index.
u32 ZkAttrSize(const ZkVtxLayout& layout, u32 fmt, u32 attr);
u32 ZkVertexSize(const ZkVtxLayout& layout, u32 fmt);
u32 ZkAttrDataSize(u32 attr, const ZkAttrFmt& f);

// A decoded vertex as the shaders take it.
struct ZkVertex {
  float pos[3];
  float nrm[3];
  float clr[2][4];
  float tex[ZK_MAX_TEXCOORD][2];
  float pnmtx;
  float texmtx[ZK_MAX_TEXCOORD];
};
static_assert(sizeof(ZkVertex) == 39 * sizeof(float), "the vertex buffer layout is 39 floats");

// ---- processor state -----------------------------------------------------------------------

struct ZkChanCtrl {
  u8 enable, ambSrc, matSrc, lightMask, diffFn, attnFn;
};

struct ZkTexGen {
  u8 func, src, mtx, normalize, postMtx;
};

struct ZkTevStage {
  u8 coord, map, chan;
  u8 cin[4], ain[4];
  u8 cop, cbias, cscale, cclamp, cout;
  u8 aop, abias, ascale, aclamp, aout;
  u8 kcsel, kasel, rasSwap, texSwap;
  // indirect
  u8 indStage, indFormat, indBias, indMtx, indWrapS, indWrapT, indAddPrev, indUtcLod, indAlpha, indEnabled;
};

// The texture object's contents (kept inside ZKTexObj).
struct ZkTexObjData {
  const void* image;
  u16 width, height;
  u8 fmt, wrapS, wrapT, mipmap;
  u8 minFilter, magFilter, aniso, biasClamp;
  u8 edgeLod, isCI, tlutName, pad;
  float minLod, maxLod, lodBias;
};
static_assert(sizeof(ZkTexObjData) <= sizeof(ZKTexObj), "ZKTexObj holds the texture's description");

struct ZkTlutObjData {
  const void* entries;
  u16 count;
  u8 fmt, pad;
};
static_assert(sizeof(ZkTlutObjData) <= sizeof(ZKTlutObj), "ZKTlutObj holds the palette's description");

struct ZkTlutSlot {
  u8 fmt = ZK_TL_RGB5A3;
  u16 count = 0;
  u16 entries[256] = {};   // as in memory (big-endian)
};

struct ZkGpuState {
  ZkVtxLayout layout;
  const u8* arrayBase[ZK_VA_MAX_ATTR] = {};
  u8 arrayStride[ZK_VA_MAX_ATTR] = {};

  // Matrix memory: rows 0..29 position, 30..59 texture, 60..62 identity.
  float mtx[64][4];
  float nrm[30][4];
  float post[64][4];   // rows 0..59, identity at 61..63
  u32 currentMtx = 0;
  u8 projType = ZK_PERSPECTIVE;
  float proj[6] = {};
  float viewport[6] = {0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, 1};
  u32 scissor[4] = {0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT};
  bool coplanar = false;
  u8 lineWidth = 6, pointSize = 6;

  u8 numChans = 0;
  ZkChanCtrl chan[4] = {};      // COLOR0, COLOR1, ALPHA0, ALPHA1
  ZKColor amb[2] = {}, mat[2] = {};
  ZKLightObj light[ZK_MAX_LIGHT] = {};

  u8 numTexGens = 0;
  ZkTexGen texGen[ZK_MAX_TEXCOORD] = {};

  ZkTexObjData texMap[ZK_MAX_TEXMAP] = {};
  bool texMapLoaded[ZK_MAX_TEXMAP] = {};
  ZkTlutSlot tlut[ZK_MAX_TLUT];

  u8 numTevStages = 1;
  ZkTevStage tev[ZK_MAX_TEVSTAGE] = {};
  ZKColorS10 tevReg[4] = {};
  ZKColor konst[4] = {};
  u8 swapTable[4][4] = {};
  u8 numIndStages = 0;
  u8 indOrder[ZK_MAX_INDSTAGE][2] = {};
  u8 indScale[ZK_MAX_INDSTAGE][2] = {};
  float indMtx[3][2][3] = {};
  s8 indScaleExp[3] = {};

  u8 fogType = ZK_FOG_NONE;
  float fog[4] = {};   // start, end, near, far
  ZKColor fogColor = {};
  u8 blendMode = ZK_BM_NONE, blendSrc = ZK_BL_ONE, blendDst = ZK_BL_ZERO, logicOp = ZK_LO_COPY;
  u8 alphaComp[2] = {ZK_ALWAYS, ZK_ALWAYS}, alphaRef[2] = {}, alphaOp = ZK_AOP_AND;
  bool zEnable = true, zUpdate = true, zBeforeTex = true;
  u8 zFunc = ZK_LEQUAL;
  bool colorUpdate = true, alphaUpdate = true, dither = true;
  bool dstAlphaEnable = false;
  u8 dstAlpha = 0;
  u8 cullMode = ZK_CULL_BACK;
  u8 pixelFmt = ZK_PF_RGB8_Z24;

  ZKColor copyClear = {};
  u32 copyClearZ = 0xFFFFFF;
  u16 dispSrc[4] = {0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT};
  u16 dispDst[2] = {ZK_EFB_WIDTH, ZK_EFB_HEIGHT};
  float dispYScale = 1.0f;
  u8 gamma = ZK_GM_1_0;
  u16 texSrc[4] = {0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT};
  u16 texDst[2] = {ZK_EFB_WIDTH, ZK_EFB_HEIGHT};
  u8 texCopyFmt = ZK_TF_RGBA8;
  bool texCopyMip = false;

  u8 metric[2] = {};
  u32 metricCount[2] = {};
};

// Change flags: what must be re-sent to GL before the next draw.
enum ZkDirty : u32 {
  ZK_DIRTY_PROGRAM = 1u << 0,
  ZK_DIRTY_UNIFORMS = 1u << 1,
  ZK_DIRTY_RASTER = 1u << 2,
  ZK_DIRTY_TEXTURES = 1u << 3,
  ZK_DIRTY_ALL = 0xFFFFFFFFu,
};

struct ZkGpu {
  ZkGpuState s;
  u32 dirty = ZK_DIRTY_ALL;
  u8 texMapDirty = 0xFF;
  u32 drawDoneReached = 0;
  u16 lastToken = 0;
  bool efbSnapshotValid = false;
};

extern ZkGpu g_ZkGpu;

// ---- the CPU side ----------------------------------------------------------------------------

struct ZkCpu {
  bool initialized = false;
  u8* fifoBase = nullptr;
  u32 fifoSize = 0;
  u32 writeOffset = 0;
  u32 readOffset = 0;      // the processor's
  bool breakEnabled = false;
  u32 breakOffset = 0;
  u32 drawDoneIssued = 0;

  // display-list recording
  u8* listBase = nullptr;
  u32 listSize = 0;
  u32 listWrite = 0;
  bool listOverflow = false;

  // direct drawing in progress
  bool inBegin = false;
  u32 beginExpected = 0;
  u32 beginWritten = 0;
  u8 beginFmt = 0;
  u32 beginStart = 0;    // offset of the draw command in the FIFO
  u8* beginData = nullptr;

  // mirrors of the state calls the CPU side answers itself
  ZkVtxLayout layout;
  float proj[7] = {};
  float viewport[6] = {0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, 1};
  u32 scissor[4] = {0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT};
  float dispYScale = 1.0f;
  u16 dispSrcHeight = ZK_EFB_HEIGHT;

  ZKDrawSyncCallback syncCallback = nullptr;
  ZKDrawDoneCallback doneCallback = nullptr;
};

extern ZkCpu g_ZkCpu;

// Writes a recorded call (FIFO or display list).
void ZkEmit(ZkOp op, const void* payload, u16 size);
template <class T>
inline void ZkEmitT(ZkOp op, const T& payload) {
  ZkEmit(op, &payload, static_cast<u16>(sizeof(T)));
}
// Reserves bytes for a draw's data in the current stream; null when refused.
u8* ZkReserve(u32 size);

// Runs the processor over the FIFO until it is empty or held; returns true
// when it stopped at the breakpoint with work behind it.
bool ZkRunFifo();
// Executes the command at data (at most avail bytes); returns the bytes it
// took, 0 when it is broken or runs past avail (reported by the caller).
u32 ZkExecuteOne(const u8* data, u32 avail, bool inList);
// Executes a display list's commands.
void ZkExecuteList(const u8* data, u32 size);

// ---- processor entry points by part --------------------------------------------------------

// zk_context.cpp
bool ZkCreateContext();
void ZkDestroyContext();
bool ZkContextReady();
void ZkBindEFB();
// The frame buffer's colour texture, and a new texture of its kind.
u32 ZkEFBColorTexture();
u32 ZkNewEFBColorTexture();

// zk_state.cpp: sends the dirty state to GL before a draw or a copy.
void ZkResetGpuState(ZkGpuState& s);
// False when the program for the state could not be built (reported).
bool ZkFlushStateForDraw();
void ZkApplyRaster();

// zk_shader.cpp
bool ZkShaderStartup();
void ZkShaderShutdown();
void ZkUseProgramForState();
void ZkUploadUniforms();
// After a pass that used a program of its own: the next draw binds its program again.
void ZkForgetProgram();

// zk_vertex.cpp: decodes and draws one draw command; returns the bytes used
// after the header, or 0 when the data runs past the end (reported).
u32 ZkExecuteDraw(u8 op, const u8* data, u32 available);
// Decodes `count` vertices of format `fmt` from `vertices` under the current
// vertex description, formats and arrays into the vertex buffer's layout (an
// attribute not sent keeps its default: normal (0, 0, 1), white colours, the
// current matrices).
void ZkDecodeVertices(u32 fmt, const u8* vertices, u32 count, ZkVertex* decoded);
bool ZkVertexStartup();
void ZkVertexShutdown();

// zk_texture.cpp
bool ZkTextureStartup();
void ZkTextureShutdown();
void ZkBindTextures();
void ZkInvalidateTextures();
void ZkInvalidateTextureRange(const void* start, u32 size);
u32 ZkTexLevelSize(u32 width, u32 height, u32 fmt);
void ZkTexTileSize(u32 fmt, u32* tileW, u32* tileH, u32* bitsPerTexel);
// One level of a format without a palette into RGBA; false for no decoder.
bool ZkDecodeLevel(const void* image, u32 width, u32 height, u32 fmt, u8* rgba);

// zk_copy.cpp
void ZkCopyDisp(void* dest, bool clear);
void ZkCopyTex(void* dest, bool clear);
// Puts RGBA texels into an image of a copy format in the console's layout
// (the exact conversion); the format's tile geometry is looked up once.
class ZkTexelWriter {
 public:
  ZkTexelWriter(u32 fmt, u32 width);
  void Write(u8* image, u32 x, u32 y, const u8* rgba) const;

 private:
  u32 m_Fmt, m_TileW = 0, m_TileH = 0, m_TilesX = 0, m_TileBytes = 0;
};
// The display copy's gamma of one channel value, and the source line of a
// display-buffer line under the current vertical scale.
u8 ZkGamma(u8 v, u8 gamma);
u32 ZkDisplaySourceLine(u32 line, u32 height, float yScale);
void ZkInvalidateEFBSnapshot();
const u8* ZkEFBSnapshot();   // 640 x 448 RGBA rows, top first
const u32* ZkEFBDepthSnapshot();
void ZkClearRect(const u16 rect[4]);

// zk_gpucopy.cpp: copies that stay on the GPU until CPU code reads them.
bool ZkGpuCopyStartup();
void ZkGpuCopyShutdown();
// Forgets every copy not yet written to memory (a new start).
void ZkDropCopies();
// The texture copy set up in the state (width x height texels written) on
// the GPU; false when it must take the exact path.
bool ZkGpuCopyTex(void* dest, u32 width, u32 height);
// The display copy of `lines` lines of `pixels` pixels, before its clear
// (when clear); false as above.
bool ZkGpuCopyDisp(void* dest, u32 lines, u32 pixels, bool clear);
// Writes every copy overlapping the range into memory.
void ZkResolveRange(const void* start, u32 size);
// The GL texture a texture object samples when a copy stands for its image
// (0: decode the image's bytes, written back first where a copy overlapped them).
u32 ZkCopyTextureFor(const ZkTexObjData& t, u32 levels, u32 bytes);
// The GL texture of a display copy into the buffer that shows width x height
// pixels (0: show the buffer's bytes, written back first).
u32 ZkDisplayTextureFor(const void* buffer, u32 width, u32 height);
void ZkCountReadBack();
void ZkNoteTexturesInvalidated();

// Byte readers for vertex data.
inline u16 ZkRead16(const u8* p, bool big) {
  u16 v;
  std::memcpy(&v, p, 2);
  return big ? static_cast<u16>((v >> 8) | (v << 8)) : v;
}
inline u32 ZkRead32(const u8* p, bool big) {
  u32 v;
  std::memcpy(&v, p, 4);
  return big ? __builtin_bswap32(v) : v;
}
inline u16 ZkReadBE16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
