// sdk/zk: the console's graphics interface (command FIFO, vertex pipeline,
// lighting, textures, colour combiner, raster state, embedded frame buffer and
// its copies, display lists), drawn with OpenGL 3.3 core.
//
// The model is the console's: every call below that changes graphics state or
// draws is written as a command into the FIFO given to ZKInit (or into the
// display list being recorded); the graphics processor, emulated on the main
// thread, executes the FIFO when it is flushed or waited on, up to the FIFO
// breakpoint when one is set.  Memory that commands point at (vertex arrays,
// display lists, texture images, palettes) is read when the processor
// executes them, as on the console, so it must stay valid until then.
//
// Conventions:
// - Screen and frame-buffer coordinates start at the top-left, y downwards.
// - Position, normal and texture matrices are 3 x 4 (or 2 x 4) row arrays of a
//   column-vector transform: p' = M p, translation in the last column.
// - Projections are 4 x 4 row arrays of a column-vector transform as built by
//   ZKMtxPerspective and ZKMtxOrtho: element [3][2] is -1 for a perspective,
//   0 for an orthographic one.  Eye space looks along -z; the projections map
//   z from -near to -far onto clip depth -1 to 0, which the viewport maps onto
//   its near..far range.
// - Front faces are those whose vertices run clockwise as the camera sees them;
//   models wound counter-clockwise are drawn with ZK_CULL_FRONT.
// - Vertex data (arrays, display lists, direct data) is read in the host's
//   byte order unless ZKSetVtxByteOrder says the console's (big-endian).
// - Texture images and palettes are in the console's memory layout: tiled
//   (see ZKTexFmt), 16-bit texels and palette entries big-endian.
// - The embedded frame buffer holds 640 x 448 pixels, 8 bits per channel and a
//   24-bit depth buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/vi/vi.h"

// ---- constants ---------------------------------------------------------------------

constexpr std::uint32_t ZK_EFB_WIDTH = 640;
constexpr std::uint32_t ZK_EFB_HEIGHT = 448;
constexpr std::uint32_t ZK_FIFO_MIN_SIZE = 64 * 1024;
constexpr std::uint32_t ZK_MAX_TEVSTAGE = 16;
constexpr std::uint32_t ZK_MAX_TEXMAP = 8;
constexpr std::uint32_t ZK_MAX_TEXCOORD = 8;
constexpr std::uint32_t ZK_MAX_INDSTAGE = 4;
constexpr std::uint32_t ZK_MAX_LIGHT = 8;
constexpr std::uint32_t ZK_MAX_TLUT = 16;
constexpr std::uint32_t ZK_MAX_VTXFMT = 8;

// Matrix memory: position/normal matrix n at row address 3n, texture matrix n
// at 30 + 3n, post-transform matrix n at 64 + 3n.  Per-vertex matrix indices
// carry these row addresses.
constexpr std::uint32_t ZK_PNMTX0 = 0, ZK_PNMTX1 = 3, ZK_PNMTX2 = 6, ZK_PNMTX3 = 9, ZK_PNMTX4 = 12,
                        ZK_PNMTX5 = 15, ZK_PNMTX6 = 18, ZK_PNMTX7 = 21, ZK_PNMTX8 = 24, ZK_PNMTX9 = 27;
constexpr std::uint32_t ZK_NUM_PNMTX = 10;
constexpr std::uint32_t ZK_TEXMTX0 = 30;   // ZK_TEXMTX0 + 3n for n = 0..9
constexpr std::uint32_t ZK_NUM_TEXMTX = 10;
constexpr std::uint32_t ZK_IDENTITY = 60;
constexpr std::uint32_t ZK_PTTEXMTX0 = 64;   // ZK_PTTEXMTX0 + 3n for n = 0..19
constexpr std::uint32_t ZK_NUM_PTTEXMTX = 20;
constexpr std::uint32_t ZK_PTIDENTITY = 125;

// Light masks.
constexpr std::uint32_t ZK_LIGHT0 = 0x01, ZK_LIGHT1 = 0x02, ZK_LIGHT2 = 0x04, ZK_LIGHT3 = 0x08,
                        ZK_LIGHT4 = 0x10, ZK_LIGHT5 = 0x20, ZK_LIGHT6 = 0x40, ZK_LIGHT7 = 0x80,
                        ZK_LIGHT_NULL = 0x00;

// ---- enums: context ------------------------------------------------------------------

enum ZKDisplayMode : std::uint8_t {
  ZK_DISPLAY_AUTO = 0,       // a window when DISPLAY or WAYLAND_DISPLAY is set, else headless
  ZK_DISPLAY_HEADLESS = 1,   // EGL without a surface; nothing is shown
  ZK_DISPLAY_WINDOW = 2,     // an SDL2 window showing the display buffers scaled to its size
};

// ---- enums: vertices -----------------------------------------------------------------

// Draw commands: the command byte is the primitive ORed with the vertex format.
enum ZKPrimitive : std::uint8_t {
  ZK_QUADS = 0x80,
  ZK_TRIANGLES = 0x90,
  ZK_TRIANGLESTRIP = 0x98,
  ZK_TRIANGLEFAN = 0xA0,
  ZK_LINES = 0xA8,
  ZK_LINESTRIP = 0xB0,
  ZK_POINTS = 0xB8,
};

enum ZKVtxFmt : std::uint8_t {
  ZK_VTXFMT0 = 0, ZK_VTXFMT1, ZK_VTXFMT2, ZK_VTXFMT3, ZK_VTXFMT4, ZK_VTXFMT5, ZK_VTXFMT6, ZK_VTXFMT7,
};

// Vertex attributes, in the order their data follows each other per vertex.
enum ZKAttr : std::uint8_t {
  ZK_VA_PNMTXIDX = 0,
  ZK_VA_TEX0MTXIDX, ZK_VA_TEX1MTXIDX, ZK_VA_TEX2MTXIDX, ZK_VA_TEX3MTXIDX,
  ZK_VA_TEX4MTXIDX, ZK_VA_TEX5MTXIDX, ZK_VA_TEX6MTXIDX, ZK_VA_TEX7MTXIDX,
  ZK_VA_POS, ZK_VA_NRM, ZK_VA_CLR0, ZK_VA_CLR1,
  ZK_VA_TEX0, ZK_VA_TEX1, ZK_VA_TEX2, ZK_VA_TEX3, ZK_VA_TEX4, ZK_VA_TEX5, ZK_VA_TEX6, ZK_VA_TEX7,
  ZK_VA_MAX_ATTR,
};

// How an attribute reaches a vertex: not at all, its data in the command, or
// an 8- or 16-bit index into its array.  Matrix indices are always direct.
enum ZKAttrType : std::uint8_t { ZK_NONE = 0, ZK_DIRECT, ZK_INDEX8, ZK_INDEX16 };

// Component counts.
enum ZKCompCnt : std::uint8_t {
  ZK_POS_XY = 0, ZK_POS_XYZ = 1,
  ZK_NRM_XYZ = 0,
  ZK_CLR_RGB = 0, ZK_CLR_RGBA = 1,
  ZK_TEX_S = 0, ZK_TEX_ST = 1,
};

// Component types: numbers (positions, normals, texture coordinates) and the
// colour encodings.
enum ZKCompType : std::uint8_t {
  ZK_U8 = 0, ZK_S8, ZK_U16, ZK_S16, ZK_F32,
  ZK_RGB565 = 0, ZK_RGB8, ZK_RGBX8, ZK_RGBA4, ZK_RGBA6, ZK_RGBA8,
};

enum ZKByteOrder : std::uint8_t { ZK_ORDER_NATIVE = 0, ZK_ORDER_BIG = 1 };

// ---- enums: transform and lighting ------------------------------------------------

enum ZKProjectionType : std::uint8_t { ZK_PERSPECTIVE = 0, ZK_ORTHOGRAPHIC = 1 };
enum ZKTexMtxType : std::uint8_t { ZK_MTX3x4 = 0, ZK_MTX2x4 = 1 };

enum ZKTexCoordID : std::uint8_t {
  ZK_TEXCOORD0 = 0, ZK_TEXCOORD1, ZK_TEXCOORD2, ZK_TEXCOORD3,
  ZK_TEXCOORD4, ZK_TEXCOORD5, ZK_TEXCOORD6, ZK_TEXCOORD7,
  ZK_TEXCOORD_NULL = 0xFF,
};

enum ZKTexGenType : std::uint8_t {
  ZK_TG_MTX3x4 = 0, ZK_TG_MTX2x4,
  ZK_TG_BUMP0, ZK_TG_BUMP1, ZK_TG_BUMP2, ZK_TG_BUMP3,
  ZK_TG_BUMP4, ZK_TG_BUMP5, ZK_TG_BUMP6, ZK_TG_BUMP7,
  ZK_TG_SRTG,   // s = red, t = green of the lit colour of channel 0
};

enum ZKTexGenSrc : std::uint8_t {
  ZK_TG_POS = 0, ZK_TG_NRM, ZK_TG_BINRM, ZK_TG_TANGENT,
  ZK_TG_TEX0, ZK_TG_TEX1, ZK_TG_TEX2, ZK_TG_TEX3, ZK_TG_TEX4, ZK_TG_TEX5, ZK_TG_TEX6, ZK_TG_TEX7,
  ZK_TG_TEXCOORD0, ZK_TG_TEXCOORD1, ZK_TG_TEXCOORD2, ZK_TG_TEXCOORD3,
  ZK_TG_TEXCOORD4, ZK_TG_TEXCOORD5, ZK_TG_TEXCOORD6,
  ZK_TG_COLOR0, ZK_TG_COLOR1,
};

enum ZKChannelID : std::uint8_t {
  ZK_COLOR0 = 0, ZK_COLOR1, ZK_ALPHA0, ZK_ALPHA1,
  ZK_COLOR0A0, ZK_COLOR1A1,
  ZK_COLOR_ZERO,
  ZK_ALPHA_BUMP, ZK_ALPHA_BUMPN,
  ZK_COLOR_NULL = 0xFF,
};

enum ZKColorSrc : std::uint8_t { ZK_SRC_REG = 0, ZK_SRC_VTX = 1 };
enum ZKDiffuseFn : std::uint8_t { ZK_DF_NONE = 0, ZK_DF_SIGN, ZK_DF_CLAMP };
enum ZKAttnFn : std::uint8_t { ZK_AF_SPEC = 0, ZK_AF_SPOT, ZK_AF_NONE };
enum ZKSpotFn : std::uint8_t { ZK_SP_OFF = 0, ZK_SP_FLAT, ZK_SP_COS, ZK_SP_COS2, ZK_SP_SHARP, ZK_SP_RING1, ZK_SP_RING2 };
enum ZKDistAttnFn : std::uint8_t { ZK_DA_OFF = 0, ZK_DA_GENTLE, ZK_DA_MEDIUM, ZK_DA_STEEP };

// ---- enums: textures -----------------------------------------------------------------

// Texture formats and their tiles (texels per 32-byte tile, tiles left to
// right, top to bottom, texels in rows within a tile):
//   I4 8x8 (two texels a byte, the first in the high nibble); I8, A8 8x4;
//   IA4 8x4 (alpha in the high nibble); IA8 4x4 (alpha byte, intensity byte);
//   RGB565 4x4; RGB5A3 4x4 (top bit 1: RGB555 opaque, else A3 RGB444);
//   RGBA8 4x4 in 64 bytes: the 16 (A, R) pairs, then the 16 (G, B) pairs;
//   CI4 8x8, CI8 8x4 (palette indices); CMPR 8x8 made of four 4x4 blocks
//   (top-left, top-right, bottom-left, bottom-right), each two RGB565 colours
//   then four bytes of 2-bit indices, one byte a row, first texel in the top
//   bits; the first colour greater than the second gives four colours, else
//   three and transparent black.
// Intensity formats sample as (I, I, I, I), IA as (I, I, I, A).  Each mipmap
// level follows the previous one, padded to whole tiles.
enum ZKTexFmt : std::uint8_t {
  ZK_TF_I4 = 0, ZK_TF_I8, ZK_TF_IA4, ZK_TF_IA8,
  ZK_TF_RGB565, ZK_TF_RGB5A3, ZK_TF_RGBA8,
  ZK_TF_CI4, ZK_TF_CI8,
  ZK_TF_CMPR,
  ZK_TF_A8,
  // Copy-only destination formats: one or two channels of the frame buffer.
  ZK_CTF_R4, ZK_CTF_RA4, ZK_CTF_RA8, ZK_CTF_R8, ZK_CTF_G8, ZK_CTF_B8, ZK_CTF_RG8, ZK_CTF_GB8,
  ZK_TF_COUNT,
};

enum ZKTlutFmt : std::uint8_t { ZK_TL_IA8 = 0, ZK_TL_RGB565, ZK_TL_RGB5A3 };

enum ZKTexWrapMode : std::uint8_t { ZK_CLAMP = 0, ZK_REPEAT, ZK_MIRROR };

enum ZKTexFilter : std::uint8_t {
  ZK_NEAR = 0, ZK_LINEAR, ZK_NEAR_MIP_NEAR, ZK_LIN_MIP_NEAR, ZK_NEAR_MIP_LIN, ZK_LIN_MIP_LIN,
};

enum ZKAnisotropy : std::uint8_t { ZK_ANISO_1 = 0, ZK_ANISO_2, ZK_ANISO_4 };

enum ZKTexMapID : std::uint8_t {
  ZK_TEXMAP0 = 0, ZK_TEXMAP1, ZK_TEXMAP2, ZK_TEXMAP3,
  ZK_TEXMAP4, ZK_TEXMAP5, ZK_TEXMAP6, ZK_TEXMAP7,
  ZK_TEXMAP_NULL = 0xFF,
};

// ---- enums: colour combiner ----------------------------------------------------------

enum ZKTevStageID : std::uint8_t {
  ZK_TEVSTAGE0 = 0, ZK_TEVSTAGE1, ZK_TEVSTAGE2, ZK_TEVSTAGE3, ZK_TEVSTAGE4, ZK_TEVSTAGE5,
  ZK_TEVSTAGE6, ZK_TEVSTAGE7, ZK_TEVSTAGE8, ZK_TEVSTAGE9, ZK_TEVSTAGE10, ZK_TEVSTAGE11,
  ZK_TEVSTAGE12, ZK_TEVSTAGE13, ZK_TEVSTAGE14, ZK_TEVSTAGE15,
};

// Simple stage set-ups (ZKSetTevOp): modulate = texture x rasterised; decal
// blends texture over rasterised by texture alpha; blend = rasterised x
// (1 - texture); replace = texture; pass colour = rasterised.
enum ZKTevMode : std::uint8_t { ZK_MODULATE = 0, ZK_DECAL, ZK_BLEND, ZK_REPLACE, ZK_PASSCLR };

enum ZKTevColorArg : std::uint8_t {
  ZK_CC_CPREV = 0, ZK_CC_APREV, ZK_CC_C0, ZK_CC_A0, ZK_CC_C1, ZK_CC_A1, ZK_CC_C2, ZK_CC_A2,
  ZK_CC_TEXC, ZK_CC_TEXA, ZK_CC_RASC, ZK_CC_RASA, ZK_CC_ONE, ZK_CC_HALF, ZK_CC_KONST, ZK_CC_ZERO,
};

enum ZKTevAlphaArg : std::uint8_t {
  ZK_CA_APREV = 0, ZK_CA_A0, ZK_CA_A1, ZK_CA_A2, ZK_CA_TEXA, ZK_CA_RASA, ZK_CA_KONST, ZK_CA_ZERO,
};

// Add: d + (1 - c) a + c b.  Subtract: d - ((1 - c) a + c b).  Compare: d + (a
// OP b ? c : 0), comparing the red channel, green-red as 16 bits, blue-green-
// red as 24 bits, or each channel (RGB8 for colour, A8 for alpha).
enum ZKTevOp : std::uint8_t {
  ZK_TEV_ADD = 0, ZK_TEV_SUB,
  ZK_TEV_COMP_R8_GT, ZK_TEV_COMP_R8_EQ, ZK_TEV_COMP_GR16_GT, ZK_TEV_COMP_GR16_EQ,
  ZK_TEV_COMP_BGR24_GT, ZK_TEV_COMP_BGR24_EQ, ZK_TEV_COMP_RGB8_GT, ZK_TEV_COMP_RGB8_EQ,
  ZK_TEV_COMP_A8_GT = ZK_TEV_COMP_RGB8_GT, ZK_TEV_COMP_A8_EQ = ZK_TEV_COMP_RGB8_EQ,
};

enum ZKTevBias : std::uint8_t { ZK_TB_ZERO = 0, ZK_TB_ADDHALF, ZK_TB_SUBHALF };
enum ZKTevScale : std::uint8_t { ZK_CS_SCALE_1 = 0, ZK_CS_SCALE_2, ZK_CS_SCALE_4, ZK_CS_DIVIDE_2 };
enum ZKTevRegID : std::uint8_t { ZK_TEVPREV = 0, ZK_TEVREG0, ZK_TEVREG1, ZK_TEVREG2 };
enum ZKTevKColorID : std::uint8_t { ZK_KCOLOR0 = 0, ZK_KCOLOR1, ZK_KCOLOR2, ZK_KCOLOR3 };

// Constant selections: fractions of one, or a constant colour (K0..K3 for the
// colour's RGB; _R/_G/_B/_A for one component replicated).
enum ZKTevKColorSel : std::uint8_t {
  ZK_TEV_KCSEL_8_8 = 0, ZK_TEV_KCSEL_7_8, ZK_TEV_KCSEL_6_8, ZK_TEV_KCSEL_5_8,
  ZK_TEV_KCSEL_4_8, ZK_TEV_KCSEL_3_8, ZK_TEV_KCSEL_2_8, ZK_TEV_KCSEL_1_8,
  ZK_TEV_KCSEL_K0 = 12, ZK_TEV_KCSEL_K1, ZK_TEV_KCSEL_K2, ZK_TEV_KCSEL_K3,
  ZK_TEV_KCSEL_K0_R = 16, ZK_TEV_KCSEL_K1_R, ZK_TEV_KCSEL_K2_R, ZK_TEV_KCSEL_K3_R,
  ZK_TEV_KCSEL_K0_G, ZK_TEV_KCSEL_K1_G, ZK_TEV_KCSEL_K2_G, ZK_TEV_KCSEL_K3_G,
  ZK_TEV_KCSEL_K0_B, ZK_TEV_KCSEL_K1_B, ZK_TEV_KCSEL_K2_B, ZK_TEV_KCSEL_K3_B,
  ZK_TEV_KCSEL_K0_A, ZK_TEV_KCSEL_K1_A, ZK_TEV_KCSEL_K2_A, ZK_TEV_KCSEL_K3_A,
};

enum ZKTevKAlphaSel : std::uint8_t {
  ZK_TEV_KASEL_8_8 = 0, ZK_TEV_KASEL_7_8, ZK_TEV_KASEL_6_8, ZK_TEV_KASEL_5_8,
  ZK_TEV_KASEL_4_8, ZK_TEV_KASEL_3_8, ZK_TEV_KASEL_2_8, ZK_TEV_KASEL_1_8,
  ZK_TEV_KASEL_K0_R = 16, ZK_TEV_KASEL_K1_R, ZK_TEV_KASEL_K2_R, ZK_TEV_KASEL_K3_R,
  ZK_TEV_KASEL_K0_G, ZK_TEV_KASEL_K1_G, ZK_TEV_KASEL_K2_G, ZK_TEV_KASEL_K3_G,
  ZK_TEV_KASEL_K0_B, ZK_TEV_KASEL_K1_B, ZK_TEV_KASEL_K2_B, ZK_TEV_KASEL_K3_B,
  ZK_TEV_KASEL_K0_A, ZK_TEV_KASEL_K1_A, ZK_TEV_KASEL_K2_A, ZK_TEV_KASEL_K3_A,
};

enum ZKTevSwapSel : std::uint8_t { ZK_TEV_SWAP0 = 0, ZK_TEV_SWAP1, ZK_TEV_SWAP2, ZK_TEV_SWAP3 };
enum ZKTevColorChan : std::uint8_t { ZK_CH_RED = 0, ZK_CH_GREEN, ZK_CH_BLUE, ZK_CH_ALPHA };

// Indirect texturing.
enum ZKIndTexStageID : std::uint8_t { ZK_INDTEXSTAGE0 = 0, ZK_INDTEXSTAGE1, ZK_INDTEXSTAGE2, ZK_INDTEXSTAGE3 };
enum ZKIndTexScale : std::uint8_t {
  ZK_ITS_1 = 0, ZK_ITS_2, ZK_ITS_4, ZK_ITS_8, ZK_ITS_16, ZK_ITS_32, ZK_ITS_64, ZK_ITS_128, ZK_ITS_256,
};
enum ZKIndTexMtxID : std::uint8_t {
  ZK_ITM_OFF = 0, ZK_ITM_0, ZK_ITM_1, ZK_ITM_2,
  ZK_ITM_S0 = 5, ZK_ITM_S1, ZK_ITM_S2, ZK_ITM_T0 = 9, ZK_ITM_T1, ZK_ITM_T2,
};
enum ZKIndTexFormat : std::uint8_t { ZK_ITF_8 = 0, ZK_ITF_5, ZK_ITF_4, ZK_ITF_3 };
enum ZKIndTexBiasSel : std::uint8_t {
  ZK_ITB_NONE = 0, ZK_ITB_S, ZK_ITB_T, ZK_ITB_ST, ZK_ITB_U, ZK_ITB_SU, ZK_ITB_TU, ZK_ITB_STU,
};
enum ZKIndTexWrap : std::uint8_t {
  ZK_ITW_OFF = 0, ZK_ITW_256, ZK_ITW_128, ZK_ITW_64, ZK_ITW_32, ZK_ITW_16, ZK_ITW_0,
};
enum ZKIndTexAlphaSel : std::uint8_t { ZK_ITBA_OFF = 0, ZK_ITBA_S, ZK_ITBA_T, ZK_ITBA_U };

// ---- enums: raster state ---------------------------------------------------------------

enum ZKCompare : std::uint8_t {
  ZK_NEVER = 0, ZK_LESS, ZK_EQUAL, ZK_LEQUAL, ZK_GREATER, ZK_NEQUAL, ZK_GEQUAL, ZK_ALWAYS,
};
enum ZKAlphaOp : std::uint8_t { ZK_AOP_AND = 0, ZK_AOP_OR, ZK_AOP_XOR, ZK_AOP_XNOR };

enum ZKBlendMode : std::uint8_t { ZK_BM_NONE = 0, ZK_BM_BLEND, ZK_BM_LOGIC, ZK_BM_SUBTRACT };

// As a source factor "colour" means the destination's, as a destination
// factor the source's (hence the aliases).
enum ZKBlendFactor : std::uint8_t {
  ZK_BL_ZERO = 0, ZK_BL_ONE, ZK_BL_SRCCLR, ZK_BL_INVSRCCLR,
  ZK_BL_SRCALPHA, ZK_BL_INVSRCALPHA, ZK_BL_DSTALPHA, ZK_BL_INVDSTALPHA,
  ZK_BL_DSTCLR = ZK_BL_SRCCLR, ZK_BL_INVDSTCLR = ZK_BL_INVSRCCLR,
};

enum ZKLogicOp : std::uint8_t {
  ZK_LO_CLEAR = 0, ZK_LO_AND, ZK_LO_REVAND, ZK_LO_COPY, ZK_LO_INVAND, ZK_LO_NOOP, ZK_LO_XOR, ZK_LO_OR,
  ZK_LO_NOR, ZK_LO_EQUIV, ZK_LO_INV, ZK_LO_REVOR, ZK_LO_INVCOPY, ZK_LO_INVOR, ZK_LO_NAND, ZK_LO_SET,
};

enum ZKCullMode : std::uint8_t { ZK_CULL_NONE = 0, ZK_CULL_FRONT, ZK_CULL_BACK, ZK_CULL_ALL };

enum ZKPixelFmt : std::uint8_t { ZK_PF_RGB8_Z24 = 0, ZK_PF_RGBA6_Z24, ZK_PF_RGB565_Z16 };
enum ZKZFmt16 : std::uint8_t { ZK_ZC_LINEAR = 0, ZK_ZC_NEAR, ZK_ZC_MID, ZK_ZC_FAR };

// Fog by eye distance z, t = (z - start) / (end - start) clamped to 0..1:
// linear t; exponential 1 - 2^(-8t); squared 1 - 2^(-8t^2); reverse
// exponential 2^(-8(1-t)); reverse squared 2^(-8(1-t)^2).
enum ZKFogType : std::uint8_t {
  ZK_FOG_NONE = 0, ZK_FOG_PERSP_LIN, ZK_FOG_PERSP_EXP, ZK_FOG_PERSP_EXP2,
  ZK_FOG_PERSP_REVEXP, ZK_FOG_PERSP_REVEXP2,
};

enum ZKGamma : std::uint8_t { ZK_GM_1_0 = 0, ZK_GM_1_7, ZK_GM_2_2 };

// Where copies out of the frame buffer are made (ZKSetCopyPath).
enum ZKCopyPath : std::uint8_t { ZK_COPY_GPU = 0, ZK_COPY_EXACT = 1 };

// Statistics the processor counts (ZKSetGPMetric).
enum ZKPerfMetric : std::uint8_t {
  ZK_PERF_NONE = 0, ZK_PERF_VERTICES, ZK_PERF_PRIMITIVES, ZK_PERF_TRIANGLES, ZK_PERF_DRAWS,
  ZK_PERF_COMMAND_BYTES, ZK_PERF_TEXTURE_LOADS, ZK_PERF_COPIES, ZK_PERF_COUNT,
};

// ---- structs ------------------------------------------------------------------------------

struct ZKColor {
  std::uint8_t r, g, b, a;
};

// A signed 10-bit colour (-1024..1023 per component) for the combiner registers.
struct ZKColorS10 {
  std::int16_t r, g, b, a;
};

// A light as the processor keeps it (ZKInitLight... fill it, ZKLoadLightObjImm
// loads it).
struct ZKLightObj {
  ZKColor color;
  float angleAttn[3];     // a0 + a1 c + a2 c^2
  float distAttn[3];      // k0 + k1 d + k2 d^2
  float position[3];      // eye space
  float direction[3];     // eye space; the half-angle for specular lights
  std::uint8_t pad[12];
};
static_assert(sizeof(ZKLightObj) == 64, "the console's light object is 64 bytes");

// A texture and a palette description; copy them freely, their contents are
// the interface's own.
struct alignas(8) ZKTexObj {
  std::uint8_t data[40];
};
struct alignas(8) ZKTlutObj {
  std::uint8_t data[16];
};

// ---- start-up and the context ------------------------------------------------------

// Chooses between a window and headless drawing; call before ZKInit (the
// program's command line).  Later calls are refused with a report.
void ZKSetDisplayMode(ZKDisplayMode mode);
// The mode in force: the one chosen, or after ZKInit the one in use.
ZKDisplayMode ZKGetDisplayMode();
// The window's title (window mode only).
void ZKSetWindowTitle(const char* title);

// Brings the graphics processor up with the given command FIFO (32-byte
// aligned, at least ZK_FIFO_MIN_SIZE bytes) and puts every state to its
// default.  False (with a report) when no OpenGL 3.3 context can be made or
// the FIFO is refused.  A second call keeps the context and starts over.
bool ZKInit(void* fifoBase, std::uint32_t fifoSize);
bool ZKIsInitialized();
// What drew the last ZKInit: "EGL surfaceless" or "SDL window", and the GL
// renderer's name.
const char* ZKGetContextKind();
const char* ZKGetRenderer();
// Tears the context down (tests and program exit); ZKInit may follow.
void ZKShutdown();

// ---- command FIFO and synchronisation ------------------------------------------------

// Lets the processor run on everything written so far (up to a breakpoint).
void ZKFlush();
// Queues a draw-done marker; the processor passes it after everything before.
void ZKSetDrawDone();
// Blocks until the processor has passed every draw-done marker queued.
void ZKWaitDrawDone();
// Marker, flush and wait: returns when everything sent has been drawn.
void ZKDrawDone();
// Queues a token; ZKReadDrawSync returns the last token the processor passed.
void ZKSetDrawSync(std::uint16_t token);
std::uint16_t ZKReadDrawSync();
// Callbacks (main thread) when the processor passes a token or a marker.
typedef void (*ZKDrawSyncCallback)(std::uint16_t token);
typedef void (*ZKDrawDoneCallback)();
ZKDrawSyncCallback ZKSetDrawSyncCallback(ZKDrawSyncCallback callback);
ZKDrawDoneCallback ZKSetDrawDoneCallback(ZKDrawDoneCallback callback);

// FIFO pointers: where the next command will be written and where the
// processor will read next.
void* ZKGetFifoWritePtr();
void* ZKGetFifoReadPtr();
void* ZKGetFifoBase();
std::uint32_t ZKGetFifoSize();
// Holds the processor when it reaches the address (a FIFO write pointer);
// disabling lets it run on.  A wait for work held behind the breakpoint is
// reported and releases it rather than waiting for ever.
void ZKEnableBreakPt(void* address);
void ZKDisableBreakPt();

// ---- display lists ----------------------------------------------------------------------

// Records the commands that follow into the buffer (32-byte aligned) instead
// of the FIFO, until ZKEndDisplayList, which returns the bytes written rounded
// up to 32 with zero padding (0 with a report when the buffer overflowed).
void ZKBeginDisplayList(void* buffer, std::uint32_t size);
std::uint32_t ZKEndDisplayList();
// Runs a list: draw commands (command byte, 16-bit vertex count, vertex data)
// and recorded commands; zero bytes are no-ops.
void ZKCallDisplayList(const void* list, std::uint32_t size);

// ---- vertex descriptions ------------------------------------------------------------------

// Which attributes a vertex has and how they arrive.
void ZKClearVtxDesc();
void ZKSetVtxDesc(ZKAttr attr, ZKAttrType type);
// The data layout of an attribute in a vertex format.  frac: the number of
// fractional bits of fixed-point values (normals: fixed at 6 for 8-bit and 14
// for 16-bit values, whatever is given).
void ZKSetVtxAttrFmt(ZKVtxFmt fmt, ZKAttr attr, ZKCompCnt count, ZKCompType type, std::uint8_t frac);
// The byte order of the format's data and draw-command counts.
void ZKSetVtxByteOrder(ZKVtxFmt fmt, ZKByteOrder order);
// The array an indexed attribute reads: element i at base + i x stride.
void ZKSetArray(ZKAttr attr, const void* base, std::uint8_t stride);
// Vertex arrays are read when drawn; there is no vertex cache to invalidate.
void ZKInvalidateVtxCache();

// ---- direct drawing -------------------------------------------------------------------------

// Starts a draw of count vertices in the format; each vertex's data follows in
// attribute order through the calls below; ZKEnd checks the amount written
// (a mismatch is reported and the draw dropped).
void ZKBegin(ZKPrimitive primitive, ZKVtxFmt fmt, std::uint16_t count);
void ZKEnd();
void ZKPosition3f32(float x, float y, float z);
void ZKPosition2f32(float x, float y);
void ZKPosition3s16(std::int16_t x, std::int16_t y, std::int16_t z);
void ZKPosition3s8(std::int8_t x, std::int8_t y, std::int8_t z);
void ZKNormal3f32(float x, float y, float z);
void ZKNormal3s8(std::int8_t x, std::int8_t y, std::int8_t z);
void ZKNormal3s16(std::int16_t x, std::int16_t y, std::int16_t z);
void ZKColor4u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
void ZKColor3u8(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void ZKColor1u32(std::uint32_t rgba);
void ZKTexCoord2f32(float s, float t);
void ZKTexCoord2s16(std::int16_t s, std::int16_t t);
void ZKTexCoord2u16(std::uint16_t s, std::uint16_t t);
void ZKTexCoord2u8(std::uint8_t s, std::uint8_t t);
void ZKMatrixIndex1u8(std::uint8_t index);
void ZKPosition1x16(std::uint16_t index);
void ZKPosition1x8(std::uint8_t index);
void ZKNormal1x16(std::uint16_t index);
void ZKNormal1x8(std::uint8_t index);
void ZKColor1x16(std::uint16_t index);
void ZKColor1x8(std::uint8_t index);
void ZKTexCoord1x16(std::uint16_t index);
void ZKTexCoord1x8(std::uint8_t index);

// ---- matrices, projection, viewport -------------------------------------------------------

void ZKLoadPosMtxImm(const float mtx[3][4], std::uint32_t id);
// The normal matrix of position matrix id (its upper 3 x 3 is used).
void ZKLoadNrmMtxImm(const float mtx[3][4], std::uint32_t id);
void ZKLoadNrmMtxImm3x3(const float mtx[3][3], std::uint32_t id);
// A texture matrix (ZK_TEXMTXn, 2 x 4 uses the first two rows) or a
// post-transform matrix (ZK_PTTEXMTXn, always 3 x 4).
void ZKLoadTexMtxImm(const float mtx[3][4], std::uint32_t id, ZKTexMtxType type);
// The position/normal matrix used by vertices without a matrix index.
void ZKSetCurrentMtx(std::uint32_t id);
// The processor keeps only the projection's scale and offset elements of the
// type given: [0][0], [0][2] or [0][3], [1][1], [1][2] or [1][3], [2][2], [2][3].
void ZKSetProjection(const float mtx[4][4], ZKProjectionType type);
// The last projection set: type then the six elements; the last viewport: x,
// y, width, height, near, far.
void ZKGetProjectionv(float out[7]);
void ZKGetViewportv(float out[6]);
void ZKSetViewport(float x, float y, float width, float height, float nearZ, float farZ);
void ZKSetScissor(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height);
void ZKGetScissor(std::uint32_t* left, std::uint32_t* top, std::uint32_t* width, std::uint32_t* height);
void ZKSetCoPlanar(bool enable);
void ZKSetLineWidth(std::uint8_t widthSixths);
void ZKSetPointSize(std::uint8_t sizeSixths);

// Matrix builders in the processor's projection layout (fovY in degrees).
void ZKMtxPerspective(float mtx[4][4], float fovYDegrees, float aspect, float nearZ, float farZ);
void ZKMtxOrtho(float mtx[4][4], float top, float bottom, float left, float right, float nearZ, float farZ);
void ZKMtxFrustum(float mtx[4][4], float top, float bottom, float left, float right, float nearZ, float farZ);
// Projects an object-space point through a position matrix, a projection as
// ZKGetProjectionv gives it and a viewport as ZKGetViewportv gives it; the
// screen point has y downwards and z in the viewport's depth range.
void ZKProject(float x, float y, float z, const float mtx[3][4], const float projection[7],
               const float viewport[6], float* sx, float* sy, float* sz);

// ---- render modes ---------------------------------------------------------------------------

extern const ZKRenderModeObj ZKNtsc480IntDf;
extern const ZKRenderModeObj ZKNtsc480Prog;
extern const ZKRenderModeObj ZKMpal480IntDf;
extern const ZKRenderModeObj ZKEurgb60Hz480IntDf;
extern const ZKRenderModeObj ZKPal528IntDf;
// Copies the mode, narrowing the picture by hor pixels and ver lines at each
// edge (frame-buffer sizes shrink by twice that, the origin moves in).
void ZKAdjustForOverscan(const ZKRenderModeObj* in, ZKRenderModeObj* out, std::uint16_t hor, std::uint16_t ver);
// The display copy's vertical scale that turns efbHeight lines into xfbHeight.
float ZKGetYScaleFactor(std::uint16_t efbHeight, std::uint16_t xfbHeight);
// The lines a display copy writes for a source height and a scale.
std::uint16_t ZKGetNumXfbLines(std::uint16_t efbHeight, float yScale);

// ---- colour channels and lights -----------------------------------------------------------

void ZKSetNumChans(std::uint8_t count);
void ZKSetChanCtrl(ZKChannelID chan, bool enable, ZKColorSrc ambSrc, ZKColorSrc matSrc,
                   std::uint32_t lightMask, ZKDiffuseFn diffFn, ZKAttnFn attnFn);
void ZKSetChanAmbColor(ZKChannelID chan, ZKColor color);
void ZKSetChanMatColor(ZKChannelID chan, ZKColor color);

void ZKInitLightPos(ZKLightObj* light, float x, float y, float z);
void ZKInitLightDir(ZKLightObj* light, float nx, float ny, float nz);
void ZKInitLightColor(ZKLightObj* light, ZKColor color);
void ZKInitLightAttn(ZKLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2);
void ZKInitLightAttnA(ZKLightObj* light, float a0, float a1, float a2);
void ZKInitLightAttnK(ZKLightObj* light, float k0, float k1, float k2);
// Angle attenuation by a cut-off angle (degrees) and a spot shape.
void ZKInitLightSpot(ZKLightObj* light, float cutoffDegrees, ZKSpotFn fn);
// Distance attenuation that leaves refBrightness of the light at refDistance.
void ZKInitLightDistAttn(ZKLightObj* light, float refDistance, float refBrightness, ZKDistAttnFn fn);
// A specular light from the direction (eye space, towards the surface): the
// light is placed far along -direction and its half-angle is stored.
void ZKInitSpecularDir(ZKLightObj* light, float nx, float ny, float nz);
void ZKLoadLightObjImm(const ZKLightObj* light, std::uint32_t lightMask);

// ---- texture coordinates ------------------------------------------------------------------

void ZKSetNumTexGens(std::uint8_t count);
void ZKSetTexCoordGen(ZKTexCoordID coord, ZKTexGenType func, ZKTexGenSrc src, std::uint32_t mtx);
void ZKSetTexCoordGen2(ZKTexCoordID coord, ZKTexGenType func, ZKTexGenSrc src, std::uint32_t mtx,
                       bool normalize, std::uint32_t postMtx);

// ---- textures ---------------------------------------------------------------------------------

void ZKInitTexObj(ZKTexObj* obj, const void* image, std::uint16_t width, std::uint16_t height, ZKTexFmt fmt,
                  ZKTexWrapMode wrapS, ZKTexWrapMode wrapT, bool mipmap);
void ZKInitTexObjCI(ZKTexObj* obj, const void* image, std::uint16_t width, std::uint16_t height, ZKTexFmt fmt,
                    ZKTexWrapMode wrapS, ZKTexWrapMode wrapT, bool mipmap, std::uint32_t tlutName);
void ZKInitTexObjLOD(ZKTexObj* obj, ZKTexFilter minFilter, ZKTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, bool biasClamp, bool edgeLod, ZKAnisotropy maxAniso);
void ZKInitTexObjWrapMode(ZKTexObj* obj, ZKTexWrapMode wrapS, ZKTexWrapMode wrapT);
void ZKInitTexObjFilter(ZKTexObj* obj, ZKTexFilter minFilter, ZKTexFilter magFilter);
void ZKInitTexObjTlut(ZKTexObj* obj, std::uint32_t tlutName);
std::uint16_t ZKGetTexObjWidth(const ZKTexObj* obj);
std::uint16_t ZKGetTexObjHeight(const ZKTexObj* obj);
ZKTexFmt ZKGetTexObjFmt(const ZKTexObj* obj);
const void* ZKGetTexObjData(const ZKTexObj* obj);
bool ZKGetTexObjMipMap(const ZKTexObj* obj);
// Binds the texture to a map; its image is decoded when drawn and kept until
// the texture cache is invalidated and the image found changed.
void ZKLoadTexObj(const ZKTexObj* obj, ZKTexMapID map);

void ZKInitTlutObj(ZKTlutObj* tlut, const void* entries, ZKTlutFmt fmt, std::uint16_t count);
// Copies the palette into palette slot tlutName (0..15) when executed.
void ZKLoadTlut(const ZKTlutObj* tlut, std::uint32_t tlutName);

// The processor may keep decoded textures; after changing images in memory,
// invalidate so the next draw sees the change.
void ZKInvalidateTexAll();
// The same for the textures whose images overlap [start, start + size) only,
// for CPU code that rewrites one texture's texels every frame.
void ZKInvalidateTexRange(const void* start, std::uint32_t size);

// Bytes of a texture image in the console's layout (levels padded to tiles).
std::uint32_t ZKGetTexBufferSize(std::uint16_t width, std::uint16_t height, ZKTexFmt fmt, bool mipmap,
                                 std::uint8_t maxLod);
// Decodes one level of an image to RGBA bytes (width x height x 4); CI images
// read palette entries in format tlutFmt from palette (may be null otherwise).
// False for a format that has no decoder (reported).
bool ZKDecodeTexture(const void* image, std::uint16_t width, std::uint16_t height, ZKTexFmt fmt,
                     const void* palette, ZKTlutFmt tlutFmt, std::uint8_t* rgbaOut);

// ---- colour combiner ------------------------------------------------------------------------

void ZKSetNumTevStages(std::uint8_t count);
void ZKSetTevOrder(ZKTevStageID stage, ZKTexCoordID coord, ZKTexMapID map, ZKChannelID chan);
void ZKSetTevOp(ZKTevStageID stage, ZKTevMode mode);
void ZKSetTevColorIn(ZKTevStageID stage, ZKTevColorArg a, ZKTevColorArg b, ZKTevColorArg c, ZKTevColorArg d);
void ZKSetTevAlphaIn(ZKTevStageID stage, ZKTevAlphaArg a, ZKTevAlphaArg b, ZKTevAlphaArg c, ZKTevAlphaArg d);
void ZKSetTevColorOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out);
void ZKSetTevAlphaOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out);
void ZKSetTevColor(ZKTevRegID reg, ZKColor color);
void ZKSetTevColorS10(ZKTevRegID reg, ZKColorS10 color);
void ZKSetTevKColor(ZKTevKColorID id, ZKColor color);
void ZKSetTevKColorSel(ZKTevStageID stage, ZKTevKColorSel sel);
void ZKSetTevKAlphaSel(ZKTevStageID stage, ZKTevKAlphaSel sel);
void ZKSetTevSwapMode(ZKTevStageID stage, ZKTevSwapSel rasSel, ZKTevSwapSel texSel);
void ZKSetTevSwapModeTable(ZKTevSwapSel table, ZKTevColorChan red, ZKTevColorChan green, ZKTevColorChan blue,
                           ZKTevColorChan alpha);

void ZKSetNumIndStages(std::uint8_t count);
void ZKSetIndTexOrder(ZKIndTexStageID stage, ZKTexCoordID coord, ZKTexMapID map);
void ZKSetIndTexCoordScale(ZKIndTexStageID stage, ZKIndTexScale scaleS, ZKIndTexScale scaleT);
void ZKSetIndTexMtx(ZKIndTexMtxID id, const float mtx[2][3], std::int8_t scaleExp);
void ZKSetTevIndirect(ZKTevStageID stage, ZKIndTexStageID indStage, ZKIndTexFormat format, ZKIndTexBiasSel bias,
                      ZKIndTexMtxID mtx, ZKIndTexWrap wrapS, ZKIndTexWrap wrapT, bool addPrev, bool utcLod,
                      ZKIndTexAlphaSel alphaSel);
void ZKSetTevIndWarp(ZKTevStageID stage, ZKIndTexStageID indStage, bool signedOffsets, bool replaceMode,
                     ZKIndTexMtxID mtx);
void ZKSetTevDirect(ZKTevStageID stage);

// ---- fog, blending and pixel tests --------------------------------------------------------

void ZKSetFog(ZKFogType type, float startZ, float endZ, float nearZ, float farZ, ZKColor color);
void ZKSetBlendMode(ZKBlendMode mode, ZKBlendFactor src, ZKBlendFactor dst, ZKLogicOp op);
// Pixels pass when (alpha comp0 ref0) op (alpha comp1 ref1).
void ZKSetAlphaCompare(ZKCompare comp0, std::uint8_t ref0, ZKAlphaOp op, ZKCompare comp1, std::uint8_t ref1);
void ZKSetZMode(bool enable, ZKCompare func, bool update);
// Depth before or after texturing: either way a pixel that fails the alpha
// compare leaves depth alone here, so the setting changes nothing drawn.
void ZKSetZCompLoc(bool beforeTexture);
void ZKSetColorUpdate(bool enable);
void ZKSetAlphaUpdate(bool enable);
// Kept for the wrappers' sake; the 8-bit frame buffer is not dithered.
void ZKSetDither(bool enable);
// Writes the constant alpha instead of the computed one when enabled.
void ZKSetDstAlpha(bool enable, std::uint8_t alpha);
void ZKSetCullMode(ZKCullMode mode);
// Recorded; the frame buffer keeps 8 bits per channel and 24 bits of depth
// whatever the format (RGBA6 is not quantised to 6 bits).
void ZKSetPixelFmt(ZKPixelFmt pixelFmt, ZKZFmt16 zFmt);

// ---- frame-buffer copies and read-back -------------------------------------------------------

void ZKSetCopyClear(ZKColor color, std::uint32_t z);
// Accepted so render modes apply unchanged; the copies here sample each pixel
// once and filter nothing vertically.
void ZKSetCopyFilter(bool antiAlias, const std::uint8_t samplePattern[12][2], bool verticalFilter,
                     const std::uint8_t filter[7]);
void ZKSetDispCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height);
void ZKSetDispCopyDst(std::uint16_t width, std::uint16_t height);
// Returns the lines the copy will write.
std::uint32_t ZKSetDispCopyYScale(float scale);
void ZKSetDispCopyGamma(ZKGamma gamma);
// Copies the source rectangle into a display buffer (luminance and colour
// difference, rows of the destination width) and clears the rectangle to the
// copy clear colour and depth when asked (through the colour, alpha and depth
// write switches).
void ZKCopyDisp(void* dest, bool clear);

void ZKSetTexCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height);
// The destination size and format; mipmap halves the source with a 2 x 2 box
// filter (the destination is then half the source's size).
void ZKSetTexCopyDst(std::uint16_t width, std::uint16_t height, ZKTexFmt fmt, bool mipmap);
// Copies into a texture image in the console's tiled layout, clearing as above.
// Intensity formats take the full-range luminance (77 R + 150 G + 29 B) / 256;
// the copy-only formats are stored as the texture format of their size and
// sample as it: R4 as I4, RA4 as IA4, R8, G8, B8 (and CI8) as I8, RA8 as IA8
// (alpha byte, red byte), RG8 as IA8 (green, red), GB8 as IA8 (blue, green).
void ZKCopyTex(void* dest, bool clear);
// What ZKCopyTex(dest, true) does to the frame buffer and nothing else: the
// source rectangle cleared through the write switches, no texels copied.
// For copies whose only purpose is clearing.
void ZKCopyTexClearOnly();

// ---- copies stay on the GPU (host calls) --------------------------------------------------------
// A display or texture copy draws into a GL texture that stands for its
// destination's bytes; memory is not written.  A draw that binds a texture
// whose image is the destination samples that texture directly (its texels
// are exactly what decoding the copy's bytes gives); the window shows a
// display copy from its texture.  The bytes in memory are made, by the exact
// conversion, only when CPU code asks for them:
// - CPU code that reads the bytes of a copy (pixel peeks into a display
//   buffer, the tests, game code that reads a copied image) calls
//   ZKResolveCopies over the range first, once the processor has passed the
//   copy (ZKDrawDone).  VIReadDisplayPixel and ZKDecodeTexture do so
//   themselves.
// - CPU code that writes into memory a copy went to calls it first as well,
//   so that the copy's bytes land before its own; memory a copy went to that
//   CPU code changed without asking keeps the CPU's bytes.
// - A draw that reads a copy's range in another layout (another format,
//   width or mipmaps, a palette) reads the written-back bytes.
// ZKInit forgets every copy not yet written back.
void ZKResolveCopies(const void* start, std::uint32_t size);
// Frame-buffer and copy read-backs since ZKInit (pixel peeks, screenshots,
// written-back copies, the exact path's copies).
std::uint32_t ZKGetReadBackCount();
// ZK_COPY_EXACT makes every later copy on the CPU, from a read-back of the
// frame buffer, as the bytes of the GPU path are held to (tests, benchmarks).
void ZKSetCopyPath(ZKCopyPath path);
ZKCopyPath ZKGetCopyPath();

// Reads one pixel of the embedded frame buffer as it is now (wait for drawing
// first): colour as 0xAARRGGBB, depth as 24 bits.
void ZKPeekARGB(std::uint16_t x, std::uint16_t y, std::uint32_t* color);
void ZKPeekZ(std::uint16_t x, std::uint16_t y, std::uint32_t* z);
void ZKPokeARGB(std::uint16_t x, std::uint16_t y, std::uint32_t color);
// Reads a rectangle as RGBA bytes, rows top to bottom.
void ZKReadPixels(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height,
                  std::uint8_t* rgbaOut);

// ---- statistics ----------------------------------------------------------------------------------

void ZKSetGPMetric(ZKPerfMetric metric0, ZKPerfMetric metric1);
void ZKClearGPMetric();
void ZKReadGPMetric(std::uint32_t* count0, std::uint32_t* count1);
const char* ZKGetPerfMetricName(ZKPerfMetric metric);
