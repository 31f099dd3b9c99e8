// Textures and texture bundles: the platform texture object, the registry that
// finds a texture by its handle (the name hash of its file name) in 16 stacked
// levels released together with resource memory, the ".glt" bundle loads, and
// the texel-density grids of the development program.  The glplatTexture* and
// glplat*TextureBundle entry points are GL-core hooks bound at link time (the
// platform seam, glplat.h).
//
// Textures from files are copied into resource memory and drawn from there;
// textures made at run time (fonts, the crowd and jumbotron pictures, movie
// frames, grids) are built with PlatTexture::Create, filled linear and tiled
// with Swizzle.  Every record a file gives is checked against the bytes that
// carry it before anything is copied; what does not fit is refused with a
// report.  Main thread only.
#pragma once

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/glplat/glxtexformat.h"
#include "sdk/zk/zk.h"

// ---- constants ------------------------------------------------------------------------

// Levels of the registry, one per resource mark level.
constexpr u32 GLX_TEX_LEVELS = 16;
// The synchronous bundle load reads each texture whole into one buffer of
// this size; a texture entry larger than that is refused.
constexpr u32 GLX_TEX_STAGING_SIZE = 0x40800;   // 264192
// Bundles live under this folder; a path ("art/" + name) is shorter than
// GLX_TEX_PATH_MAX characters.
constexpr const char* GLX_TEX_FOLDER = "art/";
constexpr u32 GLX_TEX_PATH_MAX = 256;
// Texture images, palettes and bundle buffers are aligned for the processor.
constexpr u32 GLX_TEX_ALIGNMENT = 32;

// Grid textures exist for power-of-two sides in this range; a texture is
// drawn with the grid of a quarter of its size.
constexpr u32 GLX_GRID_MIN_SIDE = 8;
constexpr u32 GLX_GRID_MAX_SIDE = 512;
constexpr u32 GLX_GRID_TEXEL_DENSITY = 4;
constexpr u32 GLX_GRID_CELL = 4;
constexpr u16 GLX_GRID_BLACK = 0x0000;
constexpr u16 GLX_GRID_WHITE = 0xFFFF;

// ---- callbacks --------------------------------------------------------------------------

// Maps a bundle's texture handle to the handle it is loaded under.
typedef u32 (*glxTextureLoadCallback)(u32 handle);

// ---- state ---------------------------------------------------------------------------------

// The handle mapping of bundle loads (null: the bundle's own handles).
extern glxTextureLoadCallback glxTextureLoad_cb;
// While set, textures are drawn as texel-density grids.
extern bool glx_bGridMode;

// ---- the texture --------------------------------------------------------------------------

class PlatTexture {
public:
  // Size 0, no format, no data, every depth unknown.
  PlatTexture();
  // Frees the linear image.  The tiled image lies in resource memory (or, for
  // the grids, lives for the run).
  ~PlatTexture();

  PlatTexture(const PlatTexture&) = delete;
  PlatTexture& operator=(const PlatTexture&) = delete;

  // For textures made at run time: frees any linear image, sets the size,
  // format and levels, allocates the tiled image (32-byte aligned, from the
  // main heap when mainHeap, else resource memory) and, with keepLinear, a
  // linear image of LBTextureSize bytes from the main heap.  The tiled image
  // holds LBTextureReadSize bytes, zeroed, so the processor never reads past it.
  void Create(u16 width, u16 height, eZKTextureFormat format, u16 levels, bool keepLinear, bool mainHeap);
  // Describes a texture over memory the caller owns and keeps: the memory is
  // the tiled image (every level), there is no linear image, nothing is
  // allocated and nothing is freed with the texture.  A shape no texture can
  // have is refused with a report, as by Create.
  void CreateWithMemory(int width, int height, eZKTextureFormat format, int levels, const void* memory);
  // Tiles every level of the linear image into the tiled one (no byte swap)
  // and, with freeLinear, frees the linear image.  Nothing without one.
  void Swizzle(bool freeLinear);
  // Call after the image or palette changed: flushes them from the data cache
  // and sets the platform's texture (and palette) objects up.
  void Prepare();
  // Copies everything but the linear image, which stays with its owner (the
  // current-texture copy that the queries read).
  void CopyDescription(const PlatTexture& other);

  u16 m_Width;
  u16 m_Height;
  u16 m_Levels;
  eZKTextureFormat m_Format;
  s32 m_NumPaletteEntries;
  bool m_bMissing;
  u8* m_pTiled;      // what the graphics processor reads
  u8* m_pLinear;     // main-heap rows for textures rebuilt at run time, else null
  u16* m_pPalette;   // RGB5A3 entries, big-endian as the processor reads them
  u8 m_Bits[LB_NUM_CHANNELS];
  bool m_bTiledInMainHeap;
  ZKTexObj m_TexObj;
  ZKTlutObj m_TlutObj;
};

// ---- registry ------------------------------------------------------------------------------

// Called by the platform start-up, after graphics memory: creates the 16
// level maps and makes level 0 current.  A second start-up empties the maps
// (their textures lay in the resource region given back before it).
void glxInitTex();

// The texture under the handle, or null.  A handle of a texture animation in
// the graphics inventory stands for its current frame's texture.  Levels are
// searched from the current one down to 0.  In grid mode, with allowGrid, a found texture whose
// quarter size has a grid gives that grid.  reportMissing prints a miss on the
// platform channel.
PlatTexture* glx_GetTex(u32 handle, bool reportMissing, bool allowGrid);

// A new PlatTexture in resource memory.
PlatTexture* glx_CreatePlatTexture();
// Registers a texture at the current level.  False for a null texture (its
// maker has said why) and the handle GLX_NO_TEXTURE, which load callbacks
// return for textures nobody wants; false, reported, for a handle that the
// level already holds (the first stays).
bool glx_AddTex(u32 handle, PlatTexture* texture);
// A texture from a header and its image and palette in data (size bytes), in
// resource memory and prepared; null, reported, when the header is malformed
// or the bytes do not hold what it describes.
PlatTexture* glx_MakeTexture(const void* data, u32 size);

// The level new textures go into; the next one up (opened by a resource mark;
// a seventeenth level stops the program with a report); and the release back
// to level: every texture above it is destroyed (their images lie in the
// resource memory that the release reclaims).  A level above the current one
// or below 0 is refused with a report.
s32 glx_GetTexMarkerLevel();
void glx_AdvanceTexMarkerLevel();
void glx_BackupTexMarkerLevel(s32 level);

// Installs the handle mapping of bundle loads (null: the bundle's own
// handles) and returns the previous one.
glxTextureLoadCallback glx_SetLoadCallback(glxTextureLoadCallback callback);
// Grid mode on or off; returns the previous setting.
bool glx_SetGridMode(bool on);
// The checkerboard grid of a size: power-of-two sides from 8 to 512, made on
// first use and kept for the run; null for other sizes.
PlatTexture* glx_GetGridTexture(u32 width, u32 height);

// ---- the GL core's texture calls --------------------------------------------------------------

// Makes the texture current for the queries below; false (and the current
// texture cleared) when it does not exist.
bool glplatTextureLoad(u32 handle);
// The current texture's size, and its depth of channel 0 to 3 (red, green,
// blue, alpha), the format's default when its record does not say.
u32 glplatTextureGetWidth();
u32 glplatTextureGetHeight();
u32 glplatTextureGetNumBits(int channel);
// Makes a texture from a header and its data and registers it at the current
// level.  False for the handle GLX_NO_TEXTURE (nothing is made) and, reported,
// for malformed data.
bool glplatTextureAdd(u32 handle, const void* data, u32 size);
// Copies a new image (and palette, when the header has entries) over an
// existing texture's and prepares it again.  Refused, reported, when the
// texture does not exist, the new header's format, size or levels differ,
// its palette is larger than the existing one or the data is short.
bool glplatTextureReplace(u32 handle, const void* data, u32 size);

// ---- bundles ------------------------------------------------------------------------------------

// Loads "art/" + name whole, front to back through the staging buffer, and
// registers (or, through the load callback, replaces) its textures.  False,
// reported, when the file cannot be opened or its header and directory do not
// fit it; entries that do not fit are refused one by one and the rest load.
bool glplatLoadTextureBundle(const char* name);
// Starts the asynchronous whole-file read of "art/" + name into a 32-byte
// aligned main-heap block; callback(block, size, userData) comes when it is
// read.  False when the read did not start.
bool glplatBeginLoadTextureBundle(const char* name, tzLoadFileCallback callback, void* userData);
// Registers the textures of a bundle read by the above, then frees the buffer.
// False, reported, when the bundle is malformed.
bool glplatEndLoadTextureBundle(void* buffer, u32 size);
// Registers the textures of a bundle in memory, in directory order: under
// their own handles, or, with a load callback, replacing the textures of the
// mapped handles that exist (others are skipped).  Then the processor's
// texture cache is invalidated.  False, reported, for a malformed header or
// directory; malformed entries are refused one by one.
bool glxParseTextureBundle(const void* data, u32 size);
