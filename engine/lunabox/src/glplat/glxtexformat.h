// Texture formats, image sizes, the graphics processor's tiled layout and the
// records of texture files: the 24-byte texture header and the ".glt" bundle's
// header and directory.
//
// Images are kept byte for byte in the console's layout: 16-bit texels and
// palette entries big-endian, every level tiled and following the previous
// one.  The records are big-endian on disc; the decoders below turn them into
// host values and never cast a loaded buffer in place.
#pragma once

#include "engine/global/src/core/types.h"
#include "sdk/zk/zk.h"

// ---- constants ---------------------------------------------------------------------

// Record sizes in files.
constexpr u32 ZK_TEXTURE_HEADER_SIZE = 24;
constexpr u32 GL_TEX_BUNDLE_HEADER_SIZE = 16;
constexpr u32 GL_TEX_BUNDLE_DICT_SIZE = 16;

// Bytes of one palette entry (RGB5A3).
constexpr u32 LB_PALETTE_ENTRY_SIZE = 2;
// Colour-index textures index 8 bits deep; no texture carries more entries.
constexpr u32 LB_MAX_PALETTE_ENTRIES = 256;

// Channels of the bit-depth record (red, green, blue, alpha) and the depth
// that means "not known, use the format's".
constexpr u32 LB_NUM_CHANNELS = 4;
constexpr u8 LB_BITS_UNKNOWN = 0xFF;

// The handle that names no texture.
constexpr u32 GLX_NO_TEXTURE = 0xFFFFFFFFu;

// ---- enums --------------------------------------------------------------------------

// Texture formats of files and of textures made at run time.
enum eZKTextureFormat {
  ZKTex_RGB565 = 0,
  ZKTex_RGB5A3 = 1,
  ZKTex_CMPR = 2,
  ZKTex_RGBA8 = 3,
  ZKTex_I8 = 4,
  ZKTex_I4 = 5,
  ZKTex_A8 = 6,
  ZKTex_IA8 = 7,
  ZKTex_CI8 = 8,
  ZKTex_Num = 9   // no format
};

// ---- structs ---------------------------------------------------------------------------

// The header in front of every texture image in files (host values).
struct ZKTextureHeader {
  u32 numLevels;
  u32 format;                 // eZKTextureFormat, as the file says
  u8 bits[LB_NUM_CHANNELS];   // red, green, blue, alpha; LB_BITS_UNKNOWN = the format's
  u8 missing;                 // stands in for a texture the asset build could not find
  u16 width;
  u16 height;
  u32 numPaletteEntries;
};

// The ".glt" bundle's header (host values).  The tag is not read by the loaders.
struct glTexBundleHeader {
  u32 tag;
  u32 numTextures;
  u32 reserved[2];
};

// One directory entry: the texture's handle, where its header and image lie
// (from the end of the directory) and how many bytes they take.
struct glTexBundleDict {
  u32 handle;
  u32 offset;
  u32 size;
  u32 reserved;
};

// ---- formats and sizes -------------------------------------------------------------------

// Whether a value is one of the texture formats.
inline bool LBIsTextureFormat(eZKTextureFormat format) { return static_cast<u32>(format) < ZKTex_Num; }

// The graphics processor's format of a texture format (A8 samples as I8).
// ZK_TF_COUNT for a value that is no texture format.
ZKTexFmt LBPlatformFormat(eZKTextureFormat format);

// Bytes of an image: over the levels, height x bytes per row, width and
// height halving (integer shift) from one level to the next.  Bytes per row:
// CMPR and I4 width / 2, RGBA8 width x 4, I8, A8 and CI8 width, RGB565,
// RGB5A3 and IA8 width x 2.  0 for a value that is no format; sizes beyond
// 32 bits give 0xFFFFFFFF, which no buffer holds.
u32 LBTextureSize(eZKTextureFormat format, u32 width, u32 height, u32 levels);

// Bytes the graphics processor reads for the image: every level padded to
// whole tiles and halving down to at least one texel, as it walks them.  At
// least LBTextureSize; the same for images whose levels are whole tiles.
u32 LBTextureReadSize(eZKTextureFormat format, u32 width, u32 height, u32 levels);

// The channel depths a format has when a texture's record does not say:
// RGB565 (5, 6, 5, 0), RGB5A3 (5, 5, 5, 3), RGBA8 (8, 8, 8, 8), I8 (8, 0, 0, 0),
// I4 (4, 0, 0, 0), IA8 (8, 0, 0, 8), every other format (0, 0, 0, 0).
u8 LBDefaultNumBits(eZKTextureFormat format, u32 channel);

// ---- tiling ---------------------------------------------------------------------------------

// Converts one level of width x height texels from rows (src) into the tiled
// layout (dst), by bytes per texel: RGBA8 in 4 x 4 tiles of 64 bytes, the
// texels' (A, R) pairs in row order, then their (G, B) pairs, from linear
// texels stored R, G, B, A; 16-bit formats in 4 x 4 tiles of 32 bytes, rows
// one after another, every 16-bit value byte-swapped afterwards with
// swapBytes; I8, A8 and CI8 in 8 x 4 tiles of 32 bytes; I4 (two texels a
// byte) in 8 x 8 tiles of 32 bytes.  CMPR is written nothing: its images are
// made in the tiled layout.  A tile reaching past the image's edge is filled
// with zeros there, so dst must hold the level's LBTextureReadSize bytes.
void LBSwizzle(void* dst, const void* src, u32 width, u32 height, eZKTextureFormat format, bool swapBytes);

// ---- file records -----------------------------------------------------------------------------

// Decodes the 24-byte header at data; false when fewer than 24 bytes are given.
bool LBReadTextureHeader(const void* data, u32 size, ZKTextureHeader* header);

// Whether a header describes a texture that its size bytes (header included)
// hold and that this platform can draw: a known format, width, height and
// levels above 0, no more levels than halving the longer side down to one
// texel gives, at most LB_MAX_PALETTE_ENTRIES entries and a colour-index
// texture with at least one, and room for the image and the palette.  When it
// does not, why (when not null) says what is wrong.
bool LBCheckTextureHeader(const ZKTextureHeader& header, u32 size, const char** why);

// Decodes the 16-byte bundle header; false when fewer than 16 bytes are given.
bool LBReadBundleHeader(const void* data, u32 size, glTexBundleHeader* header);

// Decodes entry index of a directory that starts at directory (just after the
// bundle's header); the caller has checked that the entry lies in its data.
void LBReadBundleDict(const void* directory, u32 index, glTexBundleDict* entry);

// Where the data of a bundle with n textures starts: 16 + 16 x n (64-bit, as n
// is read from the file).
u64 LBBundleDataStart(u32 numTextures);
