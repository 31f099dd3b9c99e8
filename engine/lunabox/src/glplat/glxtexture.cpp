// Textures: the platform texture object, the level registry, the current
// texture's queries, adding and replacing, and the texel-density grids.
#include "engine/lunabox/src/glplat/glxtexture.h"

#include <cstring>
#include <new>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "sdk/os/os.h"

// ---- state ----------------------------------------------------------------------------------

glxTextureLoadCallback glxTextureLoad_cb = nullptr;
bool glx_bGridMode = false;

namespace {

// Maps hold pointers only. Clearing one runs no PlatTexture destructor, so a level that is really
// being released must go through DestroyLevel.
typedef tzAVLTree<u32, PlatTexture*> TextureMap;

// Indexed by marker level. The entries are null until glxInitTex has run, which is why lookups,
// adds and releases test for null.
TextureMap* textures[GLX_TEX_LEVELS];
// Index of the level that adds go into and that lookups start from. It stays between 0 and
// GLX_TEX_LEVELS - 1.
s32 currentMarkerLevel = 0;

// A grid texture and the next one made before it.
struct GridTexture {
  GridTexture* next;
  // Held by value, so the pointer handed out by glx_GetGridTexture points into this node. Nodes
  // are linked in and not removed, which keeps that pointer valid.
  PlatTexture texture;
};
GridTexture* gridTextures = nullptr;
// Running total of the grids' tiled bytes, used only for the debug line printed when a grid is
// made.
u32 gridMemoryBytes = 0;

// What glplatTextureLoad made current, for the size and depth queries.
PlatTexture currentTexture;

constexpr u32 kBytesPerKilobyte = 1024;

// Frees the linear images of a level's textures; their tiled images and
// objects go with the resource memory that the release reclaims.
struct TexDestructor {
  // Calls the destructor directly instead of delete, because glx_CreatePlatTexture builds the
  // object with placement new in resource memory, which the heap cannot take back.
  void Destroy(u32* handle, PlatTexture** texture) { (*texture)->~PlatTexture(); }
};

// The walk must come before Clear, which forgets the pointers. The map object itself is kept,
// empty, for the next time the level is opened.
void DestroyLevel(TextureMap* map) {
  TexDestructor destructor;
  map->Walk(&destructor, &TexDestructor::Destroy);
  map->Clear();
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64, so 96 is
// turned down.
bool IsGridSide(u32 side) {
  return side >= GLX_GRID_MIN_SIDE && side <= GLX_GRID_MAX_SIDE && (side & (side - 1)) == 0;
}

}  // namespace

// ---- the texture ------------------------------------------------------------------------------

PlatTexture::PlatTexture()
    : m_Width(0),
      m_Height(0),
      m_Levels(0),
      m_Format(ZKTex_Num),
      m_NumPaletteEntries(0),
      m_bMissing(false),
      m_pTiled(nullptr),
      m_pLinear(nullptr),
      m_pPalette(nullptr),
      m_Bits{LB_BITS_UNKNOWN, LB_BITS_UNKNOWN, LB_BITS_UNKNOWN, LB_BITS_UNKNOWN},
      m_bTiledInMainHeap(false),
      m_TexObj{},
      m_TlutObj{} {}

PlatTexture::~PlatTexture() {
  tzFree(m_pLinear);
  m_pLinear = nullptr;
}

// Sets the shape and memory only. Palette, channel depths and missing flag keep their values, and
// the platform objects are not built until Prepare. After a refusal both image pointers are null,
// so Swizzle does nothing and Prepare reports and returns.
void PlatTexture::Create(u16 width, u16 height, eZKTextureFormat format, u16 levels, bool keepLinear,
                         bool mainHeap) {
  // Old images go first, so a texture can be created again in place. An old tiled image in
  // resource memory is merely dropped here; its bytes come back when its level is released.
  tzFree(m_pLinear);
  m_pLinear = nullptr;
  // A main-heap image is ours to give back; a resource one goes with its level.
  if (m_bTiledInMainHeap) tzFree(m_pTiled);
  m_pTiled = nullptr;
  m_bTiledInMainHeap = false;

  ZKTextureHeader shape = {levels, static_cast<u32>(format), {0, 0, 0, 0}, 0, width, height, 0};
  const char* why = nullptr;
  // A colour-index texture's palette is attached after Create.
  if (format == ZKTex_CI8) shape.numPaletteEntries = 1;
  // There are no file bytes to measure against, so the largest 32-bit size is passed and the check
  // is left to judge the shape.
  if (!LBCheckTextureHeader(shape, 0xFFFFFFFFu, &why)) {
    OSReport("PlatTexture::Create: refused %ux%u texture of format %d with %u levels: %s\n", width, height,
             static_cast<int>(format), levels, why);
    m_Width = m_Height = m_Levels = 0;
    m_Format = ZKTex_Num;
    return;
  }
  m_Width = width;
  m_Height = height;
  m_Format = format;
  m_Levels = levels;

  // The tiled image can be larger than the linear one. A one-level RGB565 image of 10 x 6 takes 6
  // x 20 = 120 linear bytes, but is padded to 12 x 8 texels, 192 bytes, when tiled.
  const u32 tiledSize = LBTextureReadSize(format, width, height, levels);
  if (mainHeap) {
    m_pTiled = static_cast<u8*>(TZ_MALLOC(tiledSize, GLX_TEX_ALIGNMENT, false, "Rendering/Texture"));
    m_bTiledInMainHeap = true;
  } else {
    m_pTiled = static_cast<u8*>(glplatResourceAlloc(tiledSize, GLM_TextureData));
  }
  std::memset(m_pTiled, 0, tiledSize);
  if (keepLinear) {
    // Sized without tile padding. The caller fills these rows before calling Swizzle.
    const u32 linearSize = LBTextureSize(format, width, height, levels);
    m_pLinear = static_cast<u8*>(TZ_MALLOC(linearSize, GLX_TEX_ALIGNMENT, false, "Rendering/Texture/Linear"));
  }
}

// The memory has to outlive the texture and hold the padded size that LBTextureReadSize gives,
// since Prepare flushes that many bytes. As with Create, a palette is attached separately and
// Prepare must follow.
void PlatTexture::CreateWithMemory(int width, int height, eZKTextureFormat format, int levels,
                                   const void* memory) {
  tzFree(m_pLinear);
  m_pLinear = nullptr;
  if (m_bTiledInMainHeap) tzFree(m_pTiled);
  m_pTiled = nullptr;
  m_bTiledInMainHeap = false;

  const char* why = memory == nullptr ? "no memory" : nullptr;
  // Tested on the ints, before they are narrowed: a width of 65537 would become 1 as a u16 and
  // pass the shape check.
  if (why == nullptr && (width <= 0 || height <= 0 || levels <= 0 || width > 0xFFFF || height > 0xFFFF))
    why = "a size out of range";
  ZKTextureHeader shape = {static_cast<u32>(levels), static_cast<u32>(format), {0, 0, 0, 0}, 0,
                           static_cast<u16>(width), static_cast<u16>(height), 0};
  if (format == ZKTex_CI8) shape.numPaletteEntries = 1;
  if (why != nullptr || !LBCheckTextureHeader(shape, 0xFFFFFFFFu, &why)) {
    OSReport("PlatTexture::CreateWithMemory: refused %dx%d texture of format %d with %d levels: %s\n", width, height,
             static_cast<int>(format), levels, why);
    m_Width = m_Height = m_Levels = 0;
    m_Format = ZKTex_Num;
    return;
  }
  m_Width = static_cast<u16>(width);
  m_Height = static_cast<u16>(height);
  m_Format = format;
  // Narrowing loses nothing: the check above saw the full value and allows at most 16 levels, the
  // number a side of 65535 gives.
  m_Levels = static_cast<u16>(levels);
  // The cast drops const because m_pTiled is also the target of writes: if this texture is
  // registered, glplatTextureReplace copies new images into the caller's memory.
  // m_bTiledInMainHeap stays false, so a later Create does not free it.
  m_pTiled = static_cast<u8*>(const_cast<void*>(memory));
}

// Writes the tiled image through the processor's cache, so Prepare has to come after it, not
// before.
void PlatTexture::Swizzle(bool freeLinear) {
  if (m_pLinear == nullptr || m_pTiled == nullptr) return;
  u32 width = m_Width;
  u32 height = m_Height;
  u64 linear = 0;
  u64 tiled = 0;
  // The linear layout halves down to 0, while the tiled one keeps at least one texel. An 8 x 2
  // image with 4 levels therefore stops after 8 x 2 and 4 x 1; its last two tiled levels keep the
  // zeros that Create wrote.
  for (u32 level = 0; level < m_Levels && width != 0 && height != 0; ++level) {
    // Without a byte swap, 16-bit texels must already be big-endian in the linear image.
    LBSwizzle(m_pTiled + tiled, m_pLinear + linear, width, height, m_Format, false);
    // The two offsets advance separately because only the tiled one includes padding: a 10 x 6
    // RGB565 level moves them by 120 and 192 bytes.
    linear += LBTextureSize(m_Format, width, height, 1);
    tiled += LBTextureReadSize(m_Format, width, height, 1);
    width >>= 1;
    height >>= 1;
  }
  if (freeLinear) {
    tzFree(m_pLinear);
    m_pLinear = nullptr;
  }
}

void PlatTexture::Prepare() {
  if (m_pTiled == nullptr || !LBIsTextureFormat(m_Format)) {
    OSReport("PlatTexture::Prepare: refused, the texture has no image\n");
    return;
  }
  // The graphics processor reads main memory, not the data cache, so freshly written texels must
  // be flushed before it draws. The range covers the tile padding too.
  DCFlushRange(m_pTiled, LBTextureReadSize(m_Format, m_Width, m_Height, m_Levels));
  // The entry count alone is not enough: a palette is set up only once m_pPalette is attached as
  // well.
  if (m_NumPaletteEntries > 0 && m_pPalette != nullptr) {
    DCFlushRange(m_pPalette, static_cast<u32>(m_NumPaletteEntries) * LB_PALETTE_ENTRY_SIZE);
    ZKInitTlutObj(&m_TlutObj, m_pPalette, ZK_TL_RGB5A3, static_cast<u16>(m_NumPaletteEntries));
  }
  const bool mipmap = m_Levels > 1;
  if (m_Format == ZKTex_CI8) {
    ZKInitTexObjCI(&m_TexObj, m_pTiled, m_Width, m_Height, ZK_TF_CI8, ZK_CLAMP, ZK_CLAMP, mipmap, 0);
  } else {
    ZKInitTexObj(&m_TexObj, m_pTiled, m_Width, m_Height, LBPlatformFormat(m_Format), ZK_CLAMP, ZK_CLAMP, mipmap);
  }
  ZKTexFilter minFilter = ZK_LINEAR;
  if (mipmap) minFilter = m_Format == ZKTex_CI8 ? ZK_LIN_MIP_NEAR : ZK_LIN_MIP_LIN;
  // The highest level of detail is the index of the last level, so 4 levels give the range 0 to 3.
  // An image that is present has at least one level, which keeps this from going below 0.
  ZKInitTexObjLOD(&m_TexObj, minFilter, ZK_LINEAR, 0.0f, static_cast<float>(m_Levels - 1), 0.0f, false, false,
                  ZK_ANISO_1);
}

// The copy shares the source's tiled image and palette, so those pointers are good only as long as
// the source's memory. Its own m_pLinear is left alone, so two destructors cannot free the same
// linear image.
void PlatTexture::CopyDescription(const PlatTexture& other) {
  m_Width = other.m_Width;
  m_Height = other.m_Height;
  m_Levels = other.m_Levels;
  m_Format = other.m_Format;
  m_NumPaletteEntries = other.m_NumPaletteEntries;
  m_bMissing = other.m_bMissing;
  m_pTiled = other.m_pTiled;
  m_pPalette = other.m_pPalette;
  std::memcpy(m_Bits, other.m_Bits, sizeof m_Bits);
  // The copy does not own the shared image. With the flag copied, a later Create on the copy would
  // free the source's pixels.
  m_bTiledInMainHeap = false;
  m_TexObj = other.m_TexObj;
  m_TlutObj = other.m_TlutObj;
}

// ---- registry -------------------------------------------------------------------------------------

void glxInitTex() {
  // A second start-up has already given the old resource region back, and
  // the textures in it with it: they are forgotten, not destroyed.
  for (TextureMap*& map : textures) {
    if (map == nullptr) {
      map = new TextureMap;
    } else {
      map->Clear();
    }
  }
  currentMarkerLevel = 0;
  // PlatTexture cannot be assigned, so clearing means copying the description of a default one.
  // This also drops pointers into the old resource region.
  const PlatTexture cleared;
  currentTexture.CopyDescription(cleared);
}

PlatTexture* glx_GetTex(u32 handle, bool reportMissing, bool allowGrid) {
  // A texture animation stands for the texture of its current frame.
  if (GLTextureAnim* anim = glInventory.GetTextureAnim(handle)) {
    // An animation that gives no frame leaves the handle as it was, and the registry is searched
    // for that.
    if (const GLAnimTex* frame = anim->GetTexture(-1)) handle = frame->m_TexHandle;
  }
  PlatTexture* texture = nullptr;
  // The highest level wins, so a texture hides one with the same handle below it. With a handle at
  // levels 0 and 2, level 2's is found; after a release back to level 1, level 0's is found again.
  for (s32 level = currentMarkerLevel; level >= 0 && texture == nullptr; --level) {
    PlatTexture** found = nullptr;
    if (textures[level] != nullptr && textures[level]->Find(handle, &found)) texture = *found;
  }
  if (texture == nullptr) {
    if (reportMissing) tDebugPrintManager::Print(DC_GLPLAT, "texture 0x%08X not found\n", handle);
    return nullptr;
  }
  if (glx_bGridMode && allowGrid) {
    // A 256 x 128 texture gives the 64 x 32 grid. One 16 texels wide would need a side of 4, below
    // the minimum, so the real texture is returned. The first request for a size allocates from
    // the main heap, even though this is a lookup.
    PlatTexture* grid =
        glx_GetGridTexture(texture->m_Width / GLX_GRID_TEXEL_DENSITY, texture->m_Height / GLX_GRID_TEXEL_DENSITY);
    if (grid != nullptr) return grid;
  }
  return texture;
}

// The object must not be deleted. Once registered, it is destroyed by DestroyLevel and its memory
// returns with the resource release.
PlatTexture* glx_CreatePlatTexture() {
  void* memory = glplatResourceAlloc(sizeof(PlatTexture), GLM_Header);
  return new (memory) PlatTexture();
}

bool glx_AddTex(u32 handle, PlatTexture* texture) {
  if (texture == nullptr || handle == GLX_NO_TEXTURE) return false;
  TextureMap* map = textures[currentMarkerLevel];
  if (map == nullptr) {
    OSReport("glx_AddTex: texture 0x%08X refused, the registry is not started\n", handle);
    return false;
  }
  // Only the current level is tested for duplicates; a lower level may hold the same handle. A
  // refused texture is not destroyed here.
  if (!map->Add(handle, texture)) {
    OSReport("glx_AddTex: texture 0x%08X is already at level %d; the new one is not registered\n", handle,
             static_cast<int>(currentMarkerLevel));
    return false;
  }
  return true;
}

// All checks come before the first allocation, so refused data takes no resource memory. Image and
// palette are copied, so the result keeps no pointer into data.
PlatTexture* glx_MakeTexture(const void* data, u32 size) {
  ZKTextureHeader header;
  if (data == nullptr || !LBReadTextureHeader(data, size, &header)) {
    OSReport("glx_MakeTexture: refused %u bytes, fewer than a texture header's %u\n", size, ZK_TEXTURE_HEADER_SIZE);
    return nullptr;
  }
  const char* why = nullptr;
  if (!LBCheckTextureHeader(header, size, &why)) {
    OSReport("glx_MakeTexture: refused texture (format %u, %ux%u, %u levels, %u palette entries, %u bytes): %s\n",
             header.format, header.width, header.height, header.numLevels, header.numPaletteEntries, size, why);
    return nullptr;
  }
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->m_Width = header.width;
  texture->m_Height = header.height;
  texture->m_Levels = static_cast<u16>(header.numLevels);
  texture->m_Format = static_cast<eZKTextureFormat>(header.format);

  const u8* bytes = static_cast<const u8*>(data);
  // The file stores the image without the padding of readSize, and the palette follows directly. A
  // one-level 64 x 64 CI8 texture with 256 entries has its image at byte 24, its palette at 24 +
  // 4096 = 4120, and ends at 4632.
  const u32 imageSize = LBTextureSize(texture->m_Format, header.width, header.height, header.numLevels);
  const u32 readSize = LBTextureReadSize(texture->m_Format, header.width, header.height, header.numLevels);
  texture->m_pTiled = static_cast<u8*>(glplatResourceAlloc(readSize, GLM_TextureData));
  std::memcpy(texture->m_pTiled, bytes + ZK_TEXTURE_HEADER_SIZE, imageSize);
  // Clears the padding that the graphics processor reads but the file does not supply. The
  // difference cannot go negative, as the read size is at least the image size.
  std::memset(texture->m_pTiled + imageSize, 0, readSize - imageSize);

  std::memcpy(texture->m_Bits, header.bits, sizeof texture->m_Bits);
  texture->m_bMissing = header.missing != 0;
  if (header.numPaletteEntries != 0) {
    const u32 paletteSize = header.numPaletteEntries * LB_PALETTE_ENTRY_SIZE;
    texture->m_NumPaletteEntries = static_cast<s32>(header.numPaletteEntries);
    texture->m_pPalette = static_cast<u16*>(glplatResourceAlloc(paletteSize, GLM_TextureData));
    std::memcpy(texture->m_pPalette, bytes + ZK_TEXTURE_HEADER_SIZE + imageSize, paletteSize);
  }
  // Comes last because it flushes both image and palette and builds the objects from the fields
  // set above.
  texture->Prepare();
  return texture;
}

s32 glx_GetTexMarkerLevel() { return currentMarkerLevel; }

void glx_AdvanceTexMarkerLevel() {
  // Level 15 is the last: 15 + 1 reaches 16, and going on would index past the end of the textures
  // array.
  if (currentMarkerLevel + 1 >= static_cast<s32>(GLX_TEX_LEVELS)) {
    OSReport("glx_AdvanceTexMarkerLevel: refused, all %u texture levels are open\n", GLX_TEX_LEVELS);
    tzBreak();
  }
  ++currentMarkerLevel;
}

// Call this before the resource memory is reclaimed, because the destructors still read the
// texture objects lying in it. The named level keeps its textures: going from 3 back to 1 destroys
// levels 3 and 2, and naming the current level does nothing.
void glx_BackupTexMarkerLevel(s32 level) {
  if (level < 0 || level > currentMarkerLevel) {
    OSReport("glx_BackupTexMarkerLevel: refused level %d, the current level is %d\n", static_cast<int>(level),
             static_cast<int>(currentMarkerLevel));
    return;
  }
  while (currentMarkerLevel != level) {
    if (textures[currentMarkerLevel] != nullptr) DestroyLevel(textures[currentMarkerLevel]);
    --currentMarkerLevel;
  }
}

glxTextureLoadCallback glx_SetLoadCallback(glxTextureLoadCallback callback) {
  const glxTextureLoadCallback previous = glxTextureLoad_cb;
  glxTextureLoad_cb = callback;
  return previous;
}

bool glx_SetGridMode(bool on) {
  const bool previous = glx_bGridMode;
  glx_bGridMode = on;
  return previous;
}

// Seven sides are allowed, 8 to 512, so the list can never pass 49 grids and a plain walk is
// enough.
PlatTexture* glx_GetGridTexture(u32 width, u32 height) {
  if (!IsGridSide(width) || !IsGridSide(height)) return nullptr;
  for (GridTexture* grid = gridTextures; grid != nullptr; grid = grid->next) {
    if (grid->texture.m_Width == width && grid->texture.m_Height == height) return &grid->texture;
  }
  GridTexture* grid = new GridTexture{nullptr, {}};
  PlatTexture& texture = grid->texture;
  // Main-heap memory keeps the grid outside the resource levels, so releasing a level does not
  // take its image away.
  texture.Create(static_cast<u16>(width), static_cast<u16>(height), ZKTex_RGB565, 1, /*keepLinear=*/true,
                 /*mainHeap=*/true);
  u8* texel = texture.m_pLinear;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Cells whose column and row numbers add up to an odd number are white. Texel (0, 0) is
      // black, (4, 0) is in cell (1, 0) and white, and (4, 4) is in cell (1, 1) and black again.
      const bool white = ((x / GLX_GRID_CELL) + (y / GLX_GRID_CELL)) & 1;
      // Stored high byte first below, the order Swizzle expects as it does no swapping.
      const u16 value = white ? GLX_GRID_WHITE : GLX_GRID_BLACK;
      *texel++ = static_cast<u8>(value >> 8);
      *texel++ = static_cast<u8>(value);
    }
  }
  texture.m_Bits[0] = 5;
  texture.m_Bits[1] = 6;
  texture.m_Bits[2] = 5;
  texture.m_Bits[3] = 0;
  // Tiling must precede Prepare, which flushes the tiled image. The grid joins the list only after
  // both, so a search finds finished grids.
  texture.Swizzle(/*freeLinear=*/true);
  texture.Prepare();
  grid->next = gridTextures;
  gridTextures = grid;
  // Two bytes a texel, with no padding to count because the sides are multiples of the 4-texel
  // tile. The printed figure rounds down: a first 8 x 8 grid adds 128 bytes and shows 0KB.
  gridMemoryBytes += width * height * 2;
  tDebugPrintManager::Print(DC_GL, "grid [%d %d] now using %uKB\n", static_cast<int>(width),
                            static_cast<int>(height), gridMemoryBytes / kBytesPerKilobyte);
  return &texture;
}

// ---- the GL core's texture calls -----------------------------------------------------------------

bool glplatTextureLoad(u32 handle) {
  // Grids are not allowed here, so the queries report the real texture's size even in grid mode.
  // An animation is resolved now, and later frames do not change the answer until the next load.
  const PlatTexture* texture = glx_GetTex(handle, false, false);
  if (texture == nullptr) {
    const PlatTexture cleared;
    currentTexture.CopyDescription(cleared);
    return false;
  }
  // A copy rather than a pointer, so the size and depth queries still answer after the texture's
  // level has been released.
  currentTexture.CopyDescription(*texture);
  return true;
}

u32 glplatTextureGetWidth() { return currentTexture.m_Width; }

u32 glplatTextureGetHeight() { return currentTexture.m_Height; }

u32 glplatTextureGetNumBits(int channel) {
  if (channel < 0 || channel >= static_cast<int>(LB_NUM_CHANNELS)) {
    OSReport("glplatTextureGetNumBits: channel %d is not 0 to 3\n", channel);
    return 0;
  }
  const u8 bits = currentTexture.m_Bits[channel];
  // A recorded 0 is a real answer and is returned; only 0xFF falls back to the format. An RGB5A3
  // texture with alpha 0xFF gives 3. After a failed load the format is ZKTex_Num, and the result
  // is 0.
  if (bits != LB_BITS_UNKNOWN) return bits;
  return LBDefaultNumBits(currentTexture.m_Format, static_cast<u32>(channel));
}

bool glplatTextureAdd(u32 handle, const void* data, u32 size) {
  // glx_AddTex tests this too, but only after glx_MakeTexture would have taken resource memory for
  // a texture nobody wants.
  if (handle == GLX_NO_TEXTURE) return false;
  return glx_AddTex(handle, glx_MakeTexture(data, size));
}

// Overwrites in place, so pointers to the texture stay valid. The lookup covers lower levels too,
// and an animation's handle changes the texture of its current frame. Channel depths and the
// missing flag are not taken from the new header.
bool glplatTextureReplace(u32 handle, const void* data, u32 size) {
  PlatTexture* texture = glx_GetTex(handle, false, false);
  if (texture == nullptr) {
    OSReport("glplatTextureReplace: texture 0x%08X does not exist; nothing replaced\n", handle);
    return false;
  }
  ZKTextureHeader header;
  if (data == nullptr || !LBReadTextureHeader(data, size, &header)) {
    OSReport("glplatTextureReplace: texture 0x%08X: %u bytes are fewer than a texture header's\n", handle, size);
    return false;
  }
  // Identical format, size and levels mean an identical image size, which is what lets the copy
  // below reuse the existing allocation.
  if (header.format != static_cast<u32>(texture->m_Format) || header.width != texture->m_Width ||
      header.height != texture->m_Height || header.numLevels != texture->m_Levels) {
    OSReport("glplatTextureReplace: texture 0x%08X is format %d, %ux%u, %u levels; refused a replacement of "
             "format %u, %ux%u, %u levels\n",
             handle, static_cast<int>(texture->m_Format), texture->m_Width, texture->m_Height, texture->m_Levels,
             header.format, header.width, header.height, header.numLevels);
    return false;
  }
  // A smaller palette is accepted and overwrites only the front: 16 new entries over 256 leave the
  // other 240 as they were. With no entries at all, the old palette stays.
  if (header.numPaletteEntries > static_cast<u32>(texture->m_NumPaletteEntries)) {
    OSReport("glplatTextureReplace: texture 0x%08X has %d palette entries; refused a palette of %u\n", handle,
             static_cast<int>(texture->m_NumPaletteEntries), header.numPaletteEntries);
    return false;
  }
  const u32 imageSize = LBTextureSize(texture->m_Format, texture->m_Width, texture->m_Height, texture->m_Levels);
  // Summed in 64 bits, since LBTextureSize may return 0xFFFFFFFF and adding the 24 header bytes in
  // 32 bits would wrap to a small number.
  const u64 need =
      u64(ZK_TEXTURE_HEADER_SIZE) + imageSize + u64(header.numPaletteEntries) * LB_PALETTE_ENTRY_SIZE;
  if (need > size || texture->m_pTiled == nullptr) {
    OSReport("glplatTextureReplace: texture 0x%08X needs %llu bytes of data; refused %u\n", handle,
             static_cast<unsigned long long>(need), size);
    return false;
  }
  const u8* bytes = static_cast<const u8*>(data);
  std::memcpy(texture->m_pTiled, bytes + ZK_TEXTURE_HEADER_SIZE, imageSize);
  if (header.numPaletteEntries != 0) {
    std::memcpy(texture->m_pPalette, bytes + ZK_TEXTURE_HEADER_SIZE + imageSize,
                header.numPaletteEntries * LB_PALETTE_ENTRY_SIZE);
  }
  // The copies above went through the data cache, so the flush is needed again even though the
  // shape is unchanged.
  texture->Prepare();
  return true;
}
