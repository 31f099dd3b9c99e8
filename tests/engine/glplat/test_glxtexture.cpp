// The texture registry: making textures from records, levels that follow the
// resource marks, the current texture's queries, replacing, grids, and the
// bundle loads from memory, from the disc and asynchronously.
#include "engine/lunabox/src/glplat/glxtexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

// ---- records and bundles made by hand -------------------------------------------------------

void PutBE32(std::string* out, u32 v) {
  // High byte first whatever the host's own order: the shifts are 24, 16, 8 and 0, and the cast
  // keeps the low eight bits of each.
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(v >> shift));
}
void PutBE16(std::string* out, u16 v) {
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}

struct Shape {
  eZKTextureFormat format;
  u16 width, height;
  u32 levels;
  u32 paletteEntries;
};

// A texture record whose image and palette bytes all are `fill`.
std::string Record(const Shape& s, u8 fill, const u8 bits[4] = nullptr, bool missing = false) {
  std::string out;
  PutBE32(&out, s.levels);
  PutBE32(&out, s.format);
  // Without given depths each channel is marked unknown, which makes the depth queries fall back
  // to the format's own.
  for (int c = 0; c < 4; ++c) out.push_back(static_cast<char>(bits != nullptr ? bits[c] : LB_BITS_UNKNOWN));
  out.push_back(missing ? 1 : 0);
  out.push_back(0);
  PutBE16(&out, s.width);
  PutBE16(&out, s.height);
  PutBE16(&out, 0);
  PutBE32(&out, s.paletteEntries);
  // The image takes its unpadded size and each palette entry two bytes. With the 24-byte header,
  // kSmall gives 24 + 128 = 152 bytes and kPalette 24 + 32 + 32 = 88.
  out.append(LBTextureSize(s.format, s.width, s.height, s.levels) + s.paletteEntries * 2, static_cast<char>(fill));
  return out;
}

// A bundle of (handle, record) pairs; records follow each other in the order given.
std::string Bundle(const std::vector<std::pair<u32, std::string>>& textures) {
  std::string out;
  PutBE32(&out, 0x474C5442u);
  PutBE32(&out, static_cast<u32>(textures.size()));
  PutBE32(&out, 0);
  PutBE32(&out, 0);
  // Offsets count from the end of the directory, not from the start of the bundle. Two kSmall
  // records get offsets 0 and 152 but lie at bytes 48 and 200.
  u32 offset = 0;
  for (const auto& [handle, record] : textures) {
    PutBE32(&out, handle);
    PutBE32(&out, offset);
    PutBE32(&out, static_cast<u32>(record.size()));
    PutBE32(&out, 0);
    offset += static_cast<u32>(record.size());
  }
  // The records need a second pass because the whole directory has to come before the first of
  // them.
  for (const auto& texture : textures) out += texture.second;
  return out;
}

constexpr Shape kSmall = {ZKTex_RGB565, 8, 8, 1, 0};
constexpr Shape kPalette = {ZKTex_CI8, 8, 4, 1, 16};
constexpr u32 kA = 0x1000000Au, kB = 0x1000000Bu, kC = 0x1000000Cu, kMapped = 0x2000000Au;

// Stands in for a game's load callback: kA is redirected to kMapped and other handles pass through
// unchanged.
u32 MapToMapped(u32 handle) { return handle == kA ? kMapped : handle; }

// ---- the fixture: small graphics memory, an empty registry ---------------------------------

class TextureTest : public glplattest::SmallMemoryTest {
protected:
  void SetUp() override {
    glplattest::SmallMemoryTest::SetUp();
    // The callback and the grid mode are held outside the fixture, so they are reset before and
    // after each test. Otherwise a test that stops halfway would change how the next one's lookups
    // and loads behave.
    glx_SetLoadCallback(nullptr);
    glx_SetGridMode(false);
  }
  void TearDown() override {
    glx_SetLoadCallback(nullptr);
    glx_SetGridMode(false);
  }

  // Returns what the registry finds afterwards, so a non-null result shows that the texture was
  // both made and registered. Grids are not allowed in the lookup, which keeps the result the real
  // texture. A refused record gives null.
  static PlatTexture* Add(u32 handle, const std::string& record) {
    if (!glplatTextureAdd(handle, record.data(), static_cast<u32>(record.size()))) return nullptr;
    return glx_GetTex(handle, false, false);
  }
};

// ---- making and registering ---------------------------------------------------------------------

TEST_F(TextureTest, AddedTextureCarriesItsHeaderImageAndPalette) {
  const u8 bits[4] = {8, 0, 0, 0xFF};
  const std::string record = Record(kPalette, 0x5A, bits, /*missing=*/true);
  PlatTexture* texture = Add(kA, record);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->m_Width, 8);
  EXPECT_EQ(texture->m_Height, 4);
  EXPECT_EQ(texture->m_Levels, 1);
  EXPECT_EQ(texture->m_Format, ZKTex_CI8);
  EXPECT_EQ(texture->m_NumPaletteEntries, 16);
  EXPECT_TRUE(texture->m_bMissing);
  EXPECT_EQ(texture->m_Bits[0], 8);
  // The unknown mark is stored as it came and resolved only when the depth is asked for.
  EXPECT_EQ(texture->m_Bits[3], LB_BITS_UNKNOWN);
  // A record's image is already tiled, so no linear copy is kept.
  EXPECT_EQ(texture->m_pLinear, nullptr);
  ASSERT_NE(texture->m_pTiled, nullptr);
  ASSERT_NE(texture->m_pPalette, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(texture->m_pTiled) % GLX_TEX_ALIGNMENT, 0u);
  EXPECT_EQ(texture->m_pTiled[0], 0x5A);
  // Byte 31 is the last of the 8 x 4 image at one byte a texel, so the image was copied to its
  // end.
  EXPECT_EQ(texture->m_pTiled[31], 0x5A);
  // Sixteen entries of two bytes make 32, so this is the palette's last byte.
  EXPECT_EQ(reinterpret_cast<const u8*>(texture->m_pPalette)[31], 0x5A);
  EXPECT_EQ(ZKGetTexObjFmt(&texture->m_TexObj), ZK_TF_CI8);
  EXPECT_EQ(ZKGetTexObjWidth(&texture->m_TexObj), 8);
  // The platform object has to point at the texture's own image, since that is what gets drawn.
  EXPECT_EQ(ZKGetTexObjData(&texture->m_TexObj), texture->m_pTiled);
}

TEST_F(TextureTest, MalformedRecordsAreRefusedAndNothingIsRegistered) {
  const std::string good = Record(kSmall, 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badFormat = good;
  // Byte 7 is the low byte of the big-endian format field at offset 4, so the format reads as 9.
  badFormat[7] = 9;
  const Case cases[] = {
      {"short of a header", good.substr(0, 23)},
      {"short of the image", good.substr(0, good.size() - 1)},
      {"unknown format", badFormat},
      {"colour index without palette", Record({ZKTex_CI8, 8, 4, 1, 0}, 1)},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(glplatTextureAdd(kA, c.bytes.data(), static_cast<u32>(c.bytes.size()))) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("glx_MakeTexture: refused"), std::string::npos) << c.what;
    // Checked after each case, because a refused record that still registered something would make
    // the next add fail for the wrong reason.
    EXPECT_EQ(glx_GetTex(kA, false, false), nullptr) << c.what;
  }
  // The handle that names no texture makes nothing.
  EXPECT_FALSE(glplatTextureAdd(GLX_NO_TEXTURE, good.data(), static_cast<u32>(good.size())));
  EXPECT_EQ(glx_GetTex(GLX_NO_TEXTURE, false, false), nullptr);
}

TEST_F(TextureTest, ASecondTextureUnderOneHandleAtOneLevelIsRefusedAndTheFirstStays) {
  PlatTexture* first = Add(kA, Record(kSmall, 1));
  ASSERT_NE(first, nullptr);
  // Same shape, different fill: the record is valid in itself, and only the handle already being
  // in use at this level can refuse it.
  const std::string second = Record(kSmall, 2);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(glplatTextureAdd(kA, second.data(), static_cast<u32>(second.size())));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("already at level 0"), std::string::npos);
  EXPECT_EQ(glx_GetTex(kA, false, false), first);
  EXPECT_FALSE(glx_AddTex(kB, nullptr));
}

// ---- levels ------------------------------------------------------------------------------------------

TEST_F(TextureTest, AReleasedLevelHidesWhatItAddedAndOnlyThat) {
  PlatTexture* base = Add(kC, Record(kSmall, 0));
  const u64 mark1 = glplatResourceMark();   // level 1
  PlatTexture* low = Add(kA, Record(kSmall, 1));
  const u64 mark2 = glplatResourceMark();   // level 2
  EXPECT_EQ(glx_GetTexMarkerLevel(), 2);
  // The same handle is accepted again because the mark has raised the level. The newer texture
  // hides the older one without replacing it, which is why both pointers stay distinct.
  PlatTexture* high = Add(kA, Record(kSmall, 2));
  ASSERT_NE(Add(kB, Record(kSmall, 3)), nullptr);
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  EXPECT_NE(low, high);
  EXPECT_EQ(glx_GetTex(kA, false, false), high);

  // Drops what was added since the second mark, the newer kA and kB, and brings the older kA back
  // into view.
  glplatResourceRelease(mark2);
  EXPECT_EQ(glx_GetTexMarkerLevel(), 1);
  EXPECT_EQ(glx_GetTex(kA, false, false), low);
  EXPECT_EQ(glx_GetTex(kB, false, false), nullptr);
  EXPECT_EQ(glx_GetTex(kC, false, false), base);

  // Marks are released newest first. This one takes the remaining kA with it, while kC was added
  // before any mark and stays.
  glplatResourceRelease(mark1);
  EXPECT_EQ(glx_GetTexMarkerLevel(), 0);
  EXPECT_EQ(glx_GetTex(kA, false, false), nullptr);
  EXPECT_EQ(glx_GetTex(kC, false, false), base);
}

TEST_F(TextureTest, BackingUpToALevelAboveTheCurrentOneIsRefused) {
  ASSERT_NE(Add(kA, Record(kSmall, 1)), nullptr);
  glx_AdvanceTexMarkerLevel();
  testing::internal::CaptureStderr();
  // The current level is 1, so 3 lies above it and -1 below the lowest. Both are reported and
  // leave the level as it was.
  glx_BackupTexMarkerLevel(3);
  glx_BackupTexMarkerLevel(-1);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused level 3"), std::string::npos);
  EXPECT_NE(report.find("refused level -1"), std::string::npos);
  EXPECT_EQ(glx_GetTexMarkerLevel(), 1);
  // kA was added at level 0, so going back to level 0 keeps it.
  glx_BackupTexMarkerLevel(0);
  EXPECT_NE(glx_GetTex(kA, false, false), nullptr);
}

TEST_F(TextureTest, ReleasingALevelFreesTheLinearImagesOfItsTextures) {
  const u32 before = StandardAllocator.TotalFreeMemory();
  // The level is raised before the texture is added, so that backing up to 0 releases it. A
  // texture added at level 0 would stay.
  glx_AdvanceTexMarkerLevel();
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(64, 64, ZKTex_RGBA8, 1, /*keepLinear=*/true, /*mainHeap=*/false);
  ASSERT_NE(texture->m_pLinear, nullptr);
  ASSERT_TRUE(glx_AddTex(kA, texture));
  // The linear image is taken from StandardAllocator, so keeping it must show here as less free
  // memory.
  EXPECT_LT(StandardAllocator.TotalFreeMemory(), before);
  glx_BackupTexMarkerLevel(0);
  // Compared for equality, not merely for a rise: all that the texture took from this heap since
  // the first reading has to be back, the 64 * 64 * 4 = 16384 bytes of the linear image included.
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before);
}

TEST_F(TextureTest, ATextureAnimationsHandleGivesItsCurrentFramesTexture) {
  PlatTexture* first = Add(kA, Record(kSmall, 1));
  PlatTexture* second = Add(kB, Record(kSmall, 2));
  // The inventory is shared by the whole process and may already have been created by another
  // test.
  if (!glInventory.m_bCreated) glInventory.Create();
  // The inventory works with this very object and not a copy, since the SetFrame call below
  // changes what kC resolves to.
  GLTextureAnim* anim = new GLTextureAnim;
  anim->SetNumTextures(2);
  anim->SetTexture(0, {kA, 0.1f});
  anim->SetTexture(1, {kB, 0.1f});
  ASSERT_EQ(glInventory.AddTextureAnim(kC, anim), 1);
  // No texture is registered under kC. The lookup goes through the animation to the texture of its
  // current frame, which starts at frame 0 and so gives kA.
  EXPECT_EQ(glx_GetTex(kC, false, false), first);
  anim->SetFrame(1);
  EXPECT_EQ(glx_GetTex(kC, false, false), second);
  EXPECT_TRUE(glplatTextureLoad(kC));
  // With the animation gone kC names nothing again, and later tests do not find it in the shared
  // inventory.
  glInventory.ReleaseLevel(0);
  EXPECT_EQ(glx_GetTex(kC, false, false), nullptr);
}

// ---- the current texture's queries --------------------------------------------------------------------

TEST_F(TextureTest, LoadMakesATextureCurrentAndAMissOneClearsIt) {
  const u8 bits[4] = {5, 5, 5, 0xFF};
  ASSERT_NE(Add(kA, Record({ZKTex_RGB5A3, 16, 8, 1, 0}, 1, bits)), nullptr);
  EXPECT_TRUE(glplatTextureLoad(kA));
  EXPECT_EQ(glplatTextureGetWidth(), 16u);
  EXPECT_EQ(glplatTextureGetHeight(), 8u);
  // The record leaves alpha unknown: the format says 3 bits.
  EXPECT_EQ(glplatTextureGetNumBits(3), 3u);
  EXPECT_EQ(glplatTextureGetNumBits(0), 5u);
  testing::internal::CaptureStderr();
  // Channels run from 0 to 3. Another number is reported and answered with 0.
  EXPECT_EQ(glplatTextureGetNumBits(4), 0u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("channel 4"), std::string::npos);

  // kB was never added. The failed load also drops kA as the current texture, so the queries below
  // answer 0 and not with kA's old values.
  EXPECT_FALSE(glplatTextureLoad(kB));
  EXPECT_EQ(glplatTextureGetWidth(), 0u);
  EXPECT_EQ(glplatTextureGetHeight(), 0u);
  EXPECT_EQ(glplatTextureGetNumBits(3), 0u);
}

TEST_F(TextureTest, NumBitsFollowTheRecordUnlessItSaysUnknown) {
  struct Case {
    eZKTextureFormat format;
    u8 bits[4];
    u32 expected[4];
  };
  // A stated depth wins over the format's: RGB5A3 with 1 bit of alpha answers 1, not 3. The format
  // gives A8 no depth at all, so its 8 can only come from the record.
  const Case cases[] = {
      {ZKTex_RGB565, {0xFF, 0xFF, 0xFF, 0xFF}, {5, 6, 5, 0}},
      {ZKTex_RGB5A3, {5, 5, 5, 1}, {5, 5, 5, 1}},
      {ZKTex_IA8, {0xFF, 0, 0, 0xFF}, {8, 0, 0, 8}},
      {ZKTex_A8, {0xFF, 0xFF, 0xFF, 8}, {0, 0, 0, 8}},
      {ZKTex_I4, {0xFF, 0xFF, 0xFF, 0xFF}, {4, 0, 0, 0}},
  };
  u32 handle = 0x300;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    // Each case takes a new handle, 0x301 onwards, because a second texture under one handle at
    // the same level is refused.
    ASSERT_NE(Add(++handle, Record({c.format, 8, 8, 1, 0}, 1, c.bits)), nullptr);
    ASSERT_TRUE(glplatTextureLoad(handle));
    for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(glplatTextureGetNumBits(channel), c.expected[channel]);
  }
}

// ---- replacing -------------------------------------------------------------------------------------------

TEST_F(TextureTest, ReplaceCopiesTheImageAndPaletteOverTheExistingTexture) {
  PlatTexture* texture = Add(kA, Record(kPalette, 1));
  ASSERT_NE(texture, nullptr);
  const std::string replacement = Record(kPalette, 7);
  EXPECT_TRUE(glplatTextureReplace(kA, replacement.data(), static_cast<u32>(replacement.size())));
  // The texture is overwritten in place, so pointers to it that are held elsewhere stay good.
  EXPECT_EQ(glx_GetTex(kA, false, false), texture);
  EXPECT_EQ(texture->m_pTiled[0], 7);
  EXPECT_EQ(texture->m_pTiled[31], 7);
  EXPECT_EQ(reinterpret_cast<const u8*>(texture->m_pPalette)[0], 7);
  // A replacement without palette entries keeps the palette.
  const std::string noPalette = Record({ZKTex_CI8, 8, 4, 1, 0}, 9);
  // Adding this record would be refused, as a colour index format needs a palette. Replacing
  // accepts it because the texture already has one.
  EXPECT_TRUE(glplatTextureReplace(kA, noPalette.data(), static_cast<u32>(noPalette.size())));
  EXPECT_EQ(texture->m_pTiled[0], 9);
  EXPECT_EQ(reinterpret_cast<const u8*>(texture->m_pPalette)[0], 7);
}

TEST_F(TextureTest, ReplaceRefusesWhatDoesNotFitTheExistingTexture) {
  PlatTexture* texture = Add(kA, Record(kPalette, 1));
  ASSERT_NE(texture, nullptr);
  struct Case {
    const char* what;
    u32 handle;
    std::string bytes;
    // A piece of the expected message, which shows that the intended check refused the record and
    // not an earlier one.
    const char* report;
  };
  const std::string good = Record(kPalette, 5);
  // The texture has room for 16 entries, so 17 would write two bytes past its palette. The cut
  // records are each one byte short: 55 of the 56 bytes that header and image take, and 87 of the
  // 88 with the palette.
  const Case cases[] = {
      {"no such texture", kB, good, "does not exist"},
      {"short of a header", kA, good.substr(0, 20), "fewer than a texture header"},
      {"another format", kA, Record({ZKTex_I8, 8, 4, 1, 16}, 5), "refused a replacement"},
      {"another size", kA, Record({ZKTex_CI8, 16, 4, 1, 16}, 5), "refused a replacement"},
      {"more levels", kA, Record({ZKTex_CI8, 8, 4, 2, 16}, 5), "refused a replacement"},
      {"a larger palette", kA, Record({ZKTex_CI8, 8, 4, 1, 17}, 5), "refused a palette of 17"},
      {"short of the image", kA, good.substr(0, 24 + 31), "needs"},
      {"short of the palette", kA, good.substr(0, good.size() - 1), "needs"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(glplatTextureReplace(c.handle, c.bytes.data(), static_cast<u32>(c.bytes.size()))) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.report), std::string::npos) << c.what;
    // All checks have to come before any copying. In the two palette cases the image itself is
    // complete, and copying it first would leave a new image with the old palette.
    EXPECT_EQ(texture->m_pTiled[0], 1) << c.what;
    EXPECT_EQ(reinterpret_cast<const u8*>(texture->m_pPalette)[0], 1) << c.what;
  }
}

// ---- textures made at run time and grids ---------------------------------------------------------------

TEST_F(TextureTest, CreateAndSwizzleTileEveryLevelOfTheLinearImage) {
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(8, 8, ZKTex_I8, 2, /*keepLinear=*/true, /*mainHeap=*/false);
  ASSERT_NE(texture->m_pLinear, nullptr);
  // The linear image has its levels packed one after another without padding: 64 bytes for 8 x 8,
  // then 16 for 4 x 4. It has to be filled before Swizzle, which reads it and here also frees it.
  for (u32 i = 0; i < 64 + 16; ++i) texture->m_pLinear[i] = static_cast<u8>(i);
  texture->Swizzle(/*freeLinear=*/true);
  EXPECT_EQ(texture->m_pLinear, nullptr);
  // Level 0: two 8 x 4 tiles, one above the other.
  EXPECT_EQ(texture->m_pTiled[0], 0);
  // A tile is as wide as the image, so the second one starts with image row 4, linear byte 32.
  EXPECT_EQ(texture->m_pTiled[32], 32);
  // Level 1, 4 x 4, padded to one 8 x 4 tile: row 1 starts at byte 8 of the tile.
  EXPECT_EQ(texture->m_pTiled[64 + 0], 64);
  // Level 1 has rows of 4 bytes in the linear image but 8 in the tile, so its second row moves
  // from 64 + 4 to 64 + 8.
  EXPECT_EQ(texture->m_pTiled[64 + 8], 68);
  // Column 4 lies outside the 4-texel row and is filled with zero.
  EXPECT_EQ(texture->m_pTiled[64 + 4], 0);
}

TEST_F(TextureTest, CreateWithMemoryDescribesTheCallersImageAndAllocatesNothing) {
  // The texture keeps this pointer and makes no copy, so the memory has to last as long as the
  // texture is used.
  alignas(32) static u8 image[16 * 8 * 2];
  PlatTexture* texture = glx_CreatePlatTexture();
  // Read after the texture object is made, so that only CreateWithMemory is measured.
  const u32 before = glxResourceFree();
  texture->CreateWithMemory(16, 8, ZKTex_RGB565, 1, image);
  EXPECT_EQ(glxResourceFree(), before) << "no resource memory taken";
  EXPECT_EQ(texture->m_pTiled, image);
  EXPECT_EQ(texture->m_pLinear, nullptr);
  EXPECT_FALSE(texture->m_bTiledInMainHeap) << "the caller's memory is never freed with the texture";
  EXPECT_EQ(texture->m_Width, 16);
  EXPECT_EQ(texture->m_Height, 8);
  EXPECT_EQ(texture->m_Levels, 1);
  EXPECT_EQ(texture->m_Format, ZKTex_RGB565);

  struct Bad {
    const char* what;
    int width, height, levels;
    const void* memory;
  };
  // A width of 70000 does not fit the 16 bits that a record has for it. Cut down to them it would
  // be 4464 and look valid.
  const Bad bad[] = {{"no memory", 16, 8, 1, nullptr},
                     {"no width", 0, 8, 1, image},
                     {"no levels", 16, 8, 0, image},
                     {"wider than a texture", 70000, 8, 1, image}};
  for (const Bad& b : bad) {
    // The texture still describes the good image when the first bad call comes, so a refusal has
    // to clear the old description and not just return.
    texture->CreateWithMemory(b.width, b.height, ZKTex_RGB565, b.levels, b.memory);
    EXPECT_EQ(texture->m_pTiled, nullptr) << b.what;
    EXPECT_EQ(texture->m_Width, 0) << b.what;
  }
}

TEST_F(TextureTest, GridModeDrawsAQuarterSizeCheckerboardForPowerOfTwoSizes) {
  ASSERT_NE(Add(kA, Record({ZKTex_CMPR, 2048, 8, 1, 0}, 1)), nullptr);
  ASSERT_NE(Add(kB, Record({ZKTex_RGB565, 16, 64, 1, 0}, 1)), nullptr);
  ASSERT_NE(Add(kC, Record({ZKTex_RGB565, 48, 64, 1, 0}, 1)), nullptr);
  // Only its size matters here: a 2048 x 2048 image would not fit the small
  // resource region.
  const u32 big = 0x400;
  PlatTexture* huge = glx_CreatePlatTexture();
  huge->m_Width = 2048;
  huge->m_Height = 2048;
  ASSERT_TRUE(glx_AddTex(big, huge));
  // The call returns the previous setting: false the first time, true the second.
  EXPECT_FALSE(glx_SetGridMode(true));
  EXPECT_TRUE(glx_SetGridMode(true));

  PlatTexture* grid = glx_GetTex(big, false, /*allowGrid=*/true);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->m_Width, 512);
  EXPECT_EQ(grid->m_Height, 512);
  EXPECT_EQ(grid->m_Format, ZKTex_RGB565);
  EXPECT_EQ(grid->m_Bits[1], 6);
  // Asking for the size directly gives the same object, so a grid is made once and shared by the
  // textures of that size.
  EXPECT_EQ(glx_GetGridTexture(512, 512), grid);
  // Without allowGrid the texture itself.
  EXPECT_EQ(glx_GetTex(big, false, false)->m_Width, 2048);
  // 2048 / 4 = 512 wide but 8 / 4 = 2 high; 16 / 4 = 4; 48 / 4 = 12: no grid.
  EXPECT_EQ(glx_GetTex(kA, false, true)->m_Width, 2048);
  EXPECT_EQ(glx_GetTex(kB, false, true)->m_Width, 16);
  EXPECT_EQ(glx_GetTex(kC, false, true)->m_Width, 48);
  // A size without a grid gives null here, while glx_GetTex falls back to the texture itself.
  EXPECT_EQ(glx_GetGridTexture(1024, 8), nullptr);

  // The first tile is the black top-left cell; the tile to its right is white.
  PlatTexture* small = glx_GetGridTexture(8, 8);
  ASSERT_NE(small, nullptr);
  // An 8 x 8 RGB565 image is four tiles of 32 bytes, each one cell of the board. In this format
  // 0x0000 is black and 0xFFFF white.
  for (u32 b = 0; b < 32; ++b) EXPECT_EQ(small->m_pTiled[b], 0x00) << b;
  for (u32 b = 32; b < 64; ++b) EXPECT_EQ(small->m_pTiled[b], 0xFF) << b;
  // The bottom-right tile, diagonal to the first and therefore black again.
  for (u32 b = 96; b < 128; ++b) EXPECT_EQ(small->m_pTiled[b], 0x00) << b;
  EXPECT_EQ(small->m_pLinear, nullptr);
}

// ---- bundles from memory -----------------------------------------------------------------------------------

TEST_F(TextureTest, ParsedBundleRegistersEveryTextureByHandle) {
  // The records differ in length, 152, 88 and 152 bytes, so their offsets are 0, 152 and 240. A
  // parser that assumed equal spacing would miss the third.
  const std::string bundle = Bundle({{kA, Record(kSmall, 1)}, {kB, Record(kPalette, 2)}, {kC, Record(kSmall, 3)}});
  ASSERT_TRUE(glxParseTextureBundle(bundle.data(), static_cast<u32>(bundle.size())));
  EXPECT_EQ(glx_GetTex(kA, false, false)->m_pTiled[0], 1);
  EXPECT_EQ(glx_GetTex(kB, false, false)->m_Format, ZKTex_CI8);
  EXPECT_EQ(glx_GetTex(kC, false, false)->m_pTiled[0], 3);
}

TEST_F(TextureTest, ParseRefusesMalformedBundlesAndEntriesThatRunPastThem) {
  const std::string bundle = Bundle({{kA, Record(kSmall, 1)}, {kB, Record(kSmall, 2)}});
  struct Case {
    const char* what;
    std::string bytes;
    bool parsed;
    const char* report;
  };
  std::string manyTextures = bundle;
  // Byte 4 is the high byte of the big-endian count. The directory would then end at 16 + 16 *
  // 0x10000002, which in 32 bits wraps to 48, exactly where the real directory of two entries
  // ends. The check has to use wider arithmetic to catch it.
  manyTextures[4] = 0x10;   // 0x10000002 textures
  // Damage to the header or directory fails the whole parse. An entry that runs past the end is
  // only reported and skipped, so the last case still returns true.
  const Case cases[] = {
      {"short of a header", bundle.substr(0, 15), false, "fewer than a bundle header"},
      {"directory past the end", manyTextures, false, "runs past the bundle"},
      {"last entry cut", bundle.substr(0, bundle.size() - 1), true, "texture 0x1000000B (entry 1"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(glxParseTextureBundle(c.bytes.data(), static_cast<u32>(c.bytes.size())), c.parsed) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.report), std::string::npos) << c.what;
    EXPECT_EQ(glx_GetTex(kB, false, false), nullptr) << c.what;
  }
  // Comes from the last case: the entry before the cut one was registered.
  EXPECT_NE(glx_GetTex(kA, false, false), nullptr);
}

TEST_F(TextureTest, ParseWithALoadCallbackReplacesMappedTexturesAndSkipsTheRest) {
  const std::string bundle = Bundle({{kA, Record(kSmall, 4)}});
  // Setting a callback returns the one it replaces, here none.
  EXPECT_EQ(glx_SetLoadCallback(MapToMapped), nullptr);
  // Nothing under the mapped handle: the entry is skipped.
  ASSERT_TRUE(glxParseTextureBundle(bundle.data(), static_cast<u32>(bundle.size())));
  // With a callback set, parsing from memory only replaces what exists. It adds nothing, neither
  // under the mapped handle nor under the bundle's own, and still returns true.
  EXPECT_EQ(glx_GetTex(kMapped, false, false), nullptr);
  EXPECT_EQ(glx_GetTex(kA, false, false), nullptr);
  // With one, its image is replaced.
  PlatTexture* mapped = Add(kMapped, Record(kSmall, 1));
  ASSERT_NE(mapped, nullptr);
  ASSERT_TRUE(glxParseTextureBundle(bundle.data(), static_cast<u32>(bundle.size())));
  EXPECT_EQ(mapped->m_pTiled[0], 4);
  EXPECT_EQ(glx_SetLoadCallback(nullptr), MapToMapped);
}

// ---- bundles from the disc -----------------------------------------------------------------------------------

class TextureDiscTest : public TextureTest {
protected:
  void SetUp() override {
    TextureTest::SetUp();
    tzInitFileSystem();
    // The disc's root is this test's scratch folder, so a file written there is what the loader
    // opens. A failed assertion in SetUp keeps the test body from running.
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }

  ScratchFolder m_Disc;
};

TEST_F(TextureDiscTest, SynchronousLoadReadsEveryTextureOfTheBundle) {
  m_Disc.Write("art/textures.glt",
               Bundle({{kA, Record(kSmall, 1)}, {kB, Record(kPalette, 2)}, {kC, Record({ZKTex_RGBA8, 32, 32, 3, 0}, 3)}}));
  // The loader puts "art/" before the name, so the file is written to that folder but asked for
  // without it.
  ASSERT_TRUE(glplatLoadTextureBundle("textures.glt"));
  EXPECT_EQ(glx_GetTex(kA, false, false)->m_pTiled[0], 1);
  EXPECT_EQ(glx_GetTex(kB, false, false)->m_NumPaletteEntries, 16);
  EXPECT_EQ(glx_GetTex(kC, false, false)->m_Levels, 3);
}

TEST_F(TextureDiscTest, AMissingBundleIsAFailureNamingTheFile) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(glplatLoadTextureBundle("global.glt"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("file 'art/global.glt' not found"), std::string::npos);
  // With the four characters of "art/" the path is exactly GLX_TEX_PATH_MAX long before its
  // closing zero, which is already too much.
  const std::string longName(GLX_TEX_PATH_MAX - 4, 'a');
  testing::internal::CaptureStderr();
  EXPECT_FALSE(glplatLoadTextureBundle(longName.c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused bundle name"), std::string::npos);
}

TEST_F(TextureDiscTest, SynchronousLoadRefusesEntriesTheStagingBufferOrTheFileCannotHold) {
  // 256 x 260 RGBA8: 266240 bytes of image, more than the staging buffer.
  const Shape large = {ZKTex_RGBA8, 256, 260, 1, 0};
  // Guards the test itself: were the staging buffer enlarged past this record, the refusal below
  // would no longer be provoked.
  ASSERT_GT(Record(large, 1).size(), GLX_TEX_STAGING_SIZE);
  std::string bundle = Bundle({{kA, Record(large, 1)}, {kB, Record(kSmall, 2)}, {kC, Record(kSmall, 3)}});
  // The missing last byte belongs to kC's record, so that entry runs past the end of the file
  // while the two before it are whole.
  m_Disc.Write("art/large.glt", bundle.substr(0, bundle.size() - 1));
  testing::internal::CaptureStderr();
  // Entries are judged one by one. The load succeeds although two of the three are refused, and kB
  // is still read after the failure before it.
  ASSERT_TRUE(glplatLoadTextureBundle("large.glt"));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("texture 0x1000000A takes 266264 bytes, more than the 264192-byte staging buffer"),
            std::string::npos);
  EXPECT_NE(report.find("texture 0x1000000C (offset"), std::string::npos);
  EXPECT_EQ(glx_GetTex(kA, false, false), nullptr);
  EXPECT_EQ(glx_GetTex(kB, false, false)->m_pTiled[0], 2);
  EXPECT_EQ(glx_GetTex(kC, false, false), nullptr);

  // Three entries need 16 + 3 * 16 = 64 bytes of header and directory. With only 40 there is no
  // complete directory, and the whole load fails.
  m_Disc.Write("art/cut.glt", bundle.substr(0, 40));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(glplatLoadTextureBundle("cut.glt"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("runs past its 40 bytes"), std::string::npos);
}

TEST_F(TextureDiscTest, SynchronousLoadWithACallbackAddsUnderTheMappedHandle) {
  m_Disc.Write("art/mapped.glt", Bundle({{kA, Record(kSmall, 6)}, {kB, Record(kSmall, 7)}}));
  // The disc load treats the callback differently from the parse in memory: it adds a texture
  // under the mapped handle even though nothing was there to replace.
  glx_SetLoadCallback(MapToMapped);
  ASSERT_TRUE(glplatLoadTextureBundle("mapped.glt"));
  EXPECT_EQ(glx_GetTex(kMapped, false, false)->m_pTiled[0], 6);
  EXPECT_EQ(glx_GetTex(kA, false, false), nullptr);
  EXPECT_EQ(glx_GetTex(kB, false, false)->m_pTiled[0], 7);
}

struct AsyncResult {
  void* block = nullptr;
  unsigned long size = 0;
  // Counted rather than flagged, so that a completion reported twice would show.
  int calls = 0;
};

// Only notes what was delivered. The test itself passes the block on once it has seen the call.
void RecordLoad(void* block, unsigned long size, void* user) {
  AsyncResult* result = static_cast<AsyncResult*>(user);
  result->block = block;
  result->size = size;
  ++result->calls;
}

TEST_F(TextureDiscTest, AsynchronousLoadRegistersTheBundleWhenTheReadCompletes) {
  // The large texture needs no staging buffer when the whole file is in memory.
  m_Disc.Write("art/async.glt", Bundle({{kA, Record({ZKTex_RGBA8, 256, 260, 1, 0}, 1)}, {kB, Record(kSmall, 2)}}));
  AsyncResult result;
  ASSERT_TRUE(glplatBeginLoadTextureBundle("async.glt", RecordLoad, &result));
  // Starting the load does not wait for it, so the file system is serviced until the callback has
  // run. The limit of 1000 rounds turns a completion that never comes into a failed assertion
  // instead of a hang.
  for (int i = 0; i < 1000 && result.calls == 0; ++i) tzServiceFileSystem();
  ASSERT_EQ(result.calls, 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(result.block) % GLX_TEX_ALIGNMENT, 0u);
  // The textures are registered by this call and not by the callback, which is why the lookups
  // come after it.
  ASSERT_TRUE(glplatEndLoadTextureBundle(result.block, static_cast<u32>(result.size)));
  EXPECT_EQ(glx_GetTex(kA, false, false)->m_Height, 260);
  EXPECT_EQ(glx_GetTex(kB, false, false)->m_pTiled[0], 2);

  // A file that does not exist is refused at the start, so there is no completion to wait for.
  EXPECT_FALSE(glplatBeginLoadTextureBundle("absent.glt", RecordLoad, &result));
}

}  // namespace
