// GL render state: field packing, defaults, the current bundle and its record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"

namespace {

// Checks how render state is packed into a 32-bit raster word and a 64-bit texture word, and the
// bundle that carries such words together with program, matrix and textures. Two copies of the
// state exist: the working words, changed field by field, and the current bundle, changed through
// the glSetCurrent functions; glSetDefaultState resets both. gl_StateStartup computes the bit
// positions and default words, so the fixture runs it first. Expected values are spelled out as
// literals, independent of the tables under test.
constexpr u32 kRasterDefault = 0x000D0004u;
// Six level fields of six bits start at bit 18. All hold 63 except detail: 63 << 18 is 0x00FC0000,
// bits 24 to 29 stay clear, and bits 30 to 53 are ones.
constexpr u64 kTextureDefault = 0x003FFFFFC0FC0000ull;

class GLStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    gl_StateStartup();
    glSetDefaultState(false);
  }
};

// ---- defaults ----------------------------------------------------------------------------

TEST_F(GLStateTest, StartupBuildsTheDefaultWords) {
  EXPECT_EQ(defaultRasterState, kRasterDefault);
  EXPECT_EQ(defaultTextureState, kTextureDefault);
  EXPECT_EQ(defaultMaterialState, 1u);
  EXPECT_EQ(glHandleizeRasterState(), kRasterDefault);
  EXPECT_EQ(glHandleizeTextureState(), kTextureDefault);

  // The defaults field by field, as the renderers rely on them.
  EXPECT_EQ(glGetRasterState(GLS_DepthFunc), u32{GLD_Standard});
  // These fields make up 0x000D0004: 1 << 2 for the depth function, 1 << 16 for culling and 3 <<
  // 18 for colour write.
  EXPECT_EQ(glGetRasterState(GLS_Culling), u32{GLC_Back});
  EXPECT_EQ(glGetRasterState(GLS_ColourWrite), u32{GLCM_Both});
  for (int f = GLTS_DiffuseLevel; f <= GLTS_BumpLocalLevel; ++f) {
    const u32 expected = f == GLTS_DetailLevel ? 0u : 63u;
    EXPECT_EQ(glGetTextureState(static_cast<eGLTextureState>(f)), expected) << "level field " << f;
  }
}

TEST_F(GLStateTest, StartupComputesStartBitsAndEndsTablesWithZeroWidth) {
  // A start bit is the sum of the widths before it: 1+1+2+1+8+3+2+2+1 = 21.
  EXPECT_EQ(packed_raster[GLS_FillMode].startBit, 21);
  EXPECT_EQ(packed_raster[GLS_Num].numBits, 0);
  EXPECT_EQ(packed_texture[GLTS_BumpLocalLevel].startBit, 48);
  EXPECT_EQ(packed_texture[GLTS_Num].numBits, 0);
  EXPECT_EQ(packed_materials[GLMS_Glossiness].startBit, 0);
  EXPECT_EQ(packed_materials[GLMS_Glossiness].numBits, 7);
  EXPECT_EQ(packed_materials[GLMS_Num].numBits, 0);
}

TEST_F(GLStateTest, DefaultStateWithAndWithoutDepth) {
  // Non-default values first, so that comparing the whole word below proves these fields are reset
  // too.
  glSetRasterState(GLS_AlphaBlend, GLB_Screen);
  glSetTextureState(GLTS_GlossWrap, GLTM_ClampClamp);
  glSetDefaultState(true);
  // Depth adds bit 0 (test) and bit 1 (write) to the default: 4 + 3 = 7 in the lowest digit.
  EXPECT_EQ(glHandleizeRasterState(), 0x000D0007u);
  EXPECT_EQ(glGetCurrentRasterState(), 0x000D0007u);
  EXPECT_EQ(glGetCurrentTextureState(), kTextureDefault);
  glSetDefaultState(false);
  EXPECT_EQ(glHandleizeRasterState(), kRasterDefault);
  EXPECT_EQ(glGetCurrentRasterState(), kRasterDefault);
}

TEST_F(GLStateTest, DefaultStateResetsTheBundleButKeepsMaterialKeyAndHighTexconfigBits) {
  glStateBundle* bundle = gl_GetCurrentStateBundle();
  glSetCurrentProgram(0x1234u);
  glSetCurrentMatrix(0x99u);
  for (int t = 0; t < GLTT_Num; ++t) glSetCurrentTexture(0x100u + t, static_cast<eGLTextureType>(t));
  // Only the low six bits belong to texture slots; the reset clears those and leaves the upper
  // two, so 0xFF becomes 0xC0.
  bundle->texconfig = 0xFF;
  bundle->materialstate = 0x55u;
  bundle->userStateKey = 0xABCDEF01u;

  glSetDefaultState(false);
  EXPECT_EQ(bundle->program, GL_HANDLE_NONE);
  EXPECT_EQ(bundle->matrix, glGetIdentityMatrix());
  for (int t = 0; t < GLTT_Num; ++t) EXPECT_EQ(bundle->texture[t], GL_HANDLE_NONE) << "slot " << t;
  EXPECT_EQ(bundle->texconfig, 0xC0);
  EXPECT_EQ(bundle->materialstate, 0x55u);
  EXPECT_EQ(u32{bundle->userStateKey}, 0xABCDEF01u);
}

TEST_F(GLStateTest, RestoringDefaultsAndUnhandleizing) {
  // Both words have bits set above their last field (bits 21 and 53), which shows that a word is
  // loaded and returned whole.
  glUnHandleizeRasterState(0x12345678u);
  glUnHandleizeTextureState(0x0123456789ABCDEFull);
  EXPECT_EQ(glHandleizeRasterState(), 0x12345678u);
  EXPECT_EQ(glHandleizeTextureState(), 0x0123456789ABCDEFull);
  glSetRasterStateDefaults();
  glSetTextureStateDefaults();
  EXPECT_EQ(glHandleizeRasterState(), kRasterDefault);
  EXPECT_EQ(glHandleizeTextureState(), kTextureDefault);
}

// ---- field packing -----------------------------------------------------------------------------
// The layout below is written out independently of the tables in the code.

struct FieldLayout {
  // Plain int, so one struct serves both field enums; the tests cast it back.
  int field;
  int startBit;
  int width;
};

const FieldLayout kRasterLayout[] = {
    {GLS_DepthTest, 0, 1},  {GLS_DepthWrite, 1, 1},   {GLS_DepthFunc, 2, 2},     {GLS_AlphaTest, 4, 1},
    {GLS_AlphaTestRef, 5, 8}, {GLS_AlphaBlend, 13, 3}, {GLS_Culling, 16, 2},     {GLS_ColourWrite, 18, 2},
    {GLS_SolidOffset, 20, 1}, {GLS_FillMode, 21, 1},
};

// Each field starts where the one before ends. ShadowLevel covers bits 30 to 35 and so straddles
// the two 32-bit halves, where a 32-bit shift would lose its upper four bits.
const FieldLayout kTextureLayout[] = {
    {GLTS_DiffuseWrap, 0, 2},      {GLTS_DetailWrap, 2, 2},        {GLTS_ShadowWrap, 4, 2},
    {GLTS_SelfIllumWrap, 6, 2},    {GLTS_GlossWrap, 8, 2},         {GLTS_BumpLocalWrap, 10, 2},
    {GLTS_DiffuseFilter, 12, 1},   {GLTS_DetailFilter, 13, 1},     {GLTS_ShadowFilter, 14, 1},
    {GLTS_SelfIllumFilter, 15, 1}, {GLTS_GlossFilter, 16, 1},      {GLTS_BumpLocalFilter, 17, 1},
    {GLTS_DiffuseLevel, 18, 6},    {GLTS_DetailLevel, 24, 6},      {GLTS_ShadowLevel, 30, 6},
    {GLTS_SelfIllumLevel, 36, 6},  {GLTS_GlossLevel, 42, 6},       {GLTS_BumpLocalLevel, 48, 6},
};

TEST_F(GLStateTest, EveryRasterFieldPacksAtItsBitsAndLeavesTheRestAlone) {
  // All zeros expose bits set by mistake, all ones expose bits cleared by mistake, and the others
  // mix both.
  const u32 bases[] = {0u, 0xFFFFFFFFu, kRasterDefault, 0xA5A5A5A5u};
  for (const FieldLayout& f : kRasterLayout) {
    const u32 max = (1u << f.width) - 1u;
    const u32 mask = max << f.startBit;
    for (u32 base : bases) {
      // The extremes, and a value one bit too wide, which keeps only its low bits.
      const u32 values[] = {0u, max, (max << 1) | 1u};
      for (u32 value : values) {
        u32 word = base;
        const u32 previous = glSetRasterState(word, static_cast<eGLState>(f.field), value);
        // Example: AlphaBlend (bit 13, width 3) set to 15 on the default word. The mask is 0xE000,
        // 15 & 7 leaves 7, and the result is 0x000DE004.
        const u32 expected = (base & ~mask) | ((value & max) << f.startBit);
        EXPECT_EQ(word, expected) << "field " << f.field << " base 0x" << std::hex << base << " value " << value;
        EXPECT_EQ(previous, (base & mask) >> f.startBit) << "field " << f.field;
        EXPECT_EQ(glGetRasterState(word, static_cast<eGLState>(f.field)), value & max) << "field " << f.field;
      }
    }
    EXPECT_EQ(packed_raster[f.field].startBit, f.startBit) << "field " << f.field;
  }
}

TEST_F(GLStateTest, EveryTextureFieldPacksAtItsBitsInBothHalvesOfTheWord) {
  const u64 bases[] = {0ull, ~0ull, kTextureDefault, 0x5A5A5A5AA5A5A5A5ull};
  for (const FieldLayout& f : kTextureLayout) {
    // Computed in 64 bits because the next line shifts it by up to 48.
    const u64 max = (u64{1} << f.width) - 1u;
    const u64 mask = max << f.startBit;
    for (u64 base : bases) {
      const u64 values[] = {0u, max, (max << 1) | 1u};
      for (u64 value : values) {
        u64 word = base;
        const u32 previous = glSetTextureState(word, static_cast<eGLTextureState>(f.field), static_cast<u32>(value));
        const u64 expected = (base & ~mask) | ((value & max) << f.startBit);
        EXPECT_EQ(word, expected) << "field " << f.field << " base 0x" << std::hex << base << " value " << value;
        EXPECT_EQ(previous, (base & mask) >> f.startBit) << "field " << f.field;
        EXPECT_EQ(glGetTextureState(word, static_cast<eGLTextureState>(f.field)), value & max) << "field " << f.field;
      }
    }
    EXPECT_EQ(packed_texture[f.field].startBit, f.startBit) << "field " << f.field;
  }
}

TEST_F(GLStateTest, AlphaReferenceKeepsEightBitsAndSparesItsNeighbours) {
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_AlphaBlend, GLB_Subtractive);
  glSetRasterState(GLS_AlphaTestRef, 0x42);
  // 0x1FF has nine bits. The ninth would land on bit 13, the lowest bit of AlphaBlend, so it has
  // to be cut off, leaving 0xFF.
  EXPECT_EQ(glSetRasterState(GLS_AlphaTestRef, 0x1FF), 0x42u);
  EXPECT_EQ(glGetRasterState(GLS_AlphaTestRef), 0xFFu);
  EXPECT_EQ(glGetRasterState(GLS_AlphaTest), u32{GLA_Greater});
  EXPECT_EQ(glGetRasterState(GLS_AlphaBlend), u32{GLB_Subtractive});
}

TEST_F(GLStateTest, WordsOfTheEdgeCases) {
  u32 raster = kRasterDefault;
  glSetRasterState(raster, GLS_AlphaBlend, GLB_Additive);
  EXPECT_EQ(raster, 0x000D4004u);

  u64 texture = kTextureDefault;
  // Clearing bits 30 to 35 takes 0xC0000000 from the low half of the word and 0xF from the high
  // half.
  EXPECT_EQ(glSetTextureState(texture, GLTS_ShadowLevel, 0), 63u);
  EXPECT_EQ(texture, 0x003FFFF000FC0000ull);
  glSetTextureState(texture, GLTS_ShadowLevel, 63);
  EXPECT_EQ(texture, kTextureDefault);

  texture = kTextureDefault;
  glSetTextureState(texture, GLTS_BumpLocalLevel, 5);
  EXPECT_EQ(texture, 0x0005FFFFC0FC0000ull);
}

TEST_F(GLStateTest, WorkingWordSettersActOnTheWorkingWordOnly) {
  const u32 bundleRaster = glGetCurrentRasterState();
  EXPECT_EQ(glSetRasterState(GLS_Culling, GLC_Front), u32{GLC_Back});
  // Culling goes from 1 to 2 in bits 16 and 17 while colour write keeps 3 << 18, so the digit D
  // becomes E.
  EXPECT_EQ(glHandleizeRasterState(), 0x000E0004u);
  EXPECT_EQ(glSetTextureState(GLTS_DetailLevel, 7), 0u);
  EXPECT_EQ(glHandleizeTextureState(), kTextureDefault | (u64{7} << 24));
  EXPECT_EQ(glGetCurrentRasterState(), bundleRaster);
}

TEST_F(GLStateTest, UnknownFieldsAreRefusedAndReported) {
  u32 raster = kRasterDefault;
  u64 texture = kTextureDefault;
  ::testing::internal::CaptureStderr();
  // GLS_Num does have a row in the table, with width 0, but it is no field: the call refuses it,
  // leaves the word as it was and returns 0.
  EXPECT_EQ(glSetRasterState(raster, GLS_Num, 1), 0u);
  EXPECT_EQ(glGetTextureState(texture, GLTS_Num), 0u);
  EXPECT_EQ(glSetTextureState(texture, static_cast<eGLTextureState>(-1), 3), 0u);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(raster, kRasterDefault);
  EXPECT_EQ(texture, kTextureDefault);
  EXPECT_NE(report.find("raster field 10 refused"), std::string::npos) << report;
  EXPECT_NE(report.find("texture field -1 refused"), std::string::npos) << report;
}

// ---- the current bundle -------------------------------------------------------------------------

TEST_F(GLStateTest, CurrentTextureSetsAndClearsItsSlotsBit) {
  const glStateBundle* bundle = gl_GetCurrentStateBundle();
  const u32 handle = glGetTexture("global/white");
  EXPECT_EQ(glSetCurrentTexture(handle, GLTT_Gloss), GL_HANDLE_NONE);
  EXPECT_EQ(bundle->texconfig, GLTT_Gloss_bit);
  EXPECT_EQ(bundle->texture[GLTT_Gloss], handle);
  glSetCurrentTexture(handle, GLTT_Diffuse);
  EXPECT_EQ(bundle->texconfig, GLTT_Gloss_bit | GLTT_Diffuse_bit);

  // Setting GL_HANDLE_NONE empties the slot: its texconfig bit goes and the bits of other slots
  // stay, which keeps texconfig in step with the filled slots.
  EXPECT_EQ(glSetCurrentTexture(GL_HANDLE_NONE, GLTT_Gloss), handle);
  EXPECT_EQ(bundle->texconfig, GLTT_Diffuse_bit);
  EXPECT_EQ(bundle->texture[GLTT_Gloss], GL_HANDLE_NONE);

  ::testing::internal::CaptureStderr();
  // GLTT_Num is 6, one past the last slot. A refused call returns GL_HANDLE_NONE, the same as for
  // a slot that was empty, so only the message tells them apart.
  EXPECT_EQ(glSetCurrentTexture(handle, GLTT_Num), GL_HANDLE_NONE);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("texture slot 6 refused"), std::string::npos);
  EXPECT_EQ(bundle->texconfig, GLTT_Diffuse_bit);
}

TEST_F(GLStateTest, CurrentSettersReturnThePreviousValue) {
  EXPECT_EQ(glSetCurrentProgram(7u), GL_HANDLE_NONE);
  // The second call of each pair proves that the first value was stored, not only that the old one
  // was returned.
  EXPECT_EQ(glSetCurrentProgram(8u), 7u);
  EXPECT_EQ(glSetCurrentMatrix(5u), glGetIdentityMatrix());
  EXPECT_EQ(glSetCurrentMatrix(6u), 5u);
  EXPECT_EQ(glSetCurrentRasterState(0x11u), kRasterDefault);
  EXPECT_EQ(glSetCurrentRasterState(0x22u), 0x11u);
  EXPECT_EQ(glSetCurrentTextureState(0x1122334455ull), kTextureDefault);
  EXPECT_EQ(glGetCurrentTextureState(), 0x1122334455ull);
}

TEST_F(GLStateTest, TextureAndProgramHandlesAreNameHashes) {
  EXPECT_EQ(glGetTexture(nullptr), GL_HANDLE_NONE);
  EXPECT_EQ(glGetProgram(nullptr), GL_HANDLE_NONE);
  EXPECT_EQ(glGetTexture(""), GL_HANDLE_NONE);
  EXPECT_EQ(glGetProgram("2d unlit"), tzStringHash("2d unlit"));
  EXPECT_EQ(glGetTexture("global/white"), tzStringHash("global/white"));
}

TEST_F(GLStateTest, SaveAndRestoreCopyTheWholeBundle) {
  glSetCurrentProgram(glGetProgram("3d pointlit"));
  glSetCurrentTexture(glGetTexture("global/black"), GLTT_Shadow);
  // glSetDefaultState leaves this key alone, so the test changes it by hand after the save; only a
  // full copy brings it back.
  gl_GetCurrentStateBundle()->userStateKey = 0x01020304u;
  glStateBundle saved;
  glStateSave(saved);

  glSetDefaultState(true);
  gl_GetCurrentStateBundle()->userStateKey = 0;
  gl_GetCurrentStateBundle()->materialstate = 9;
  glStateRestore(saved);
  EXPECT_EQ(std::memcmp(gl_GetCurrentStateBundle(), &saved, GL_STATE_BUNDLE_BYTES), 0);
  EXPECT_EQ(u32{gl_GetCurrentStateBundle()->userStateKey}, 0x01020304u);
  EXPECT_EQ(gl_GetCurrentStateBundle()->texture[GLTT_Shadow], glGetTexture("global/black"));
}

// ---- the file record ------------------------------------------------------------------------------

TEST(GLStateRecordTest, RecordIsBigEndianAtItsOffsets) {
  u8 record[GL_STATE_BUNDLE_BYTES];
  // Each byte is its offset plus one, so a value names its place: program reads 0x0D0E0F10 and
  // therefore starts at offset 12.
  for (u32 i = 0; i < GL_STATE_BUNDLE_BYTES; ++i) record[i] = static_cast<u8>(i + 1);
  glStateBundle bundle;
  gl_ReadStateBundle(record, bundle);
  EXPECT_EQ(bundle.texturestate, 0x0102030405060708ull);
  EXPECT_EQ(bundle.materialstate, 0x090A0B0Cu);
  EXPECT_EQ(bundle.program, 0x0D0E0F10u);
  EXPECT_EQ(bundle.raster, 0x11121314u);
  EXPECT_EQ(bundle.matrix, 0x15161718u);
  EXPECT_EQ(bundle.texture[0], 0x191A1B1Cu);
  // Textures start at offset 24 and take four bytes each: 24 + 5 * 4 = 44, whose byte is 0x2D.
  EXPECT_EQ(bundle.texture[5], 0x2D2E2F30u);
  EXPECT_EQ(bundle.texconfig, 0x31);
  EXPECT_EQ(bundle.pad, 0x32);
  EXPECT_EQ(u32{bundle.userStateKey}, 0x33343536u);

  // No byte of the record is zero, so a byte the writer skipped would show, the pad included.
  u8 written[GL_STATE_BUNDLE_BYTES] = {};
  gl_WriteStateBundle(bundle, written);
  EXPECT_EQ(std::memcmp(written, record, GL_STATE_BUNDLE_BYTES), 0);
}

}  // namespace
