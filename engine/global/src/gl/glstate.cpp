// GL render state: field tables, working words, the current bundle.
#include "engine/global/src/gl/glstate.h"

#include <cstddef>
#include <cstring>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glmatrix.h"
#include "sdk/os/os.h"

// ---- field tables ------------------------------------------------------------------------
// Widths only; start bits are the running sum, filled in at start-up.

gl_StateBitfield packed_raster[GLS_Num + 1] = {
    {0, 1},  // GLS_DepthTest
    {0, 1},  // GLS_DepthWrite
    {0, 2},  // GLS_DepthFunc
    {0, 1},  // GLS_AlphaTest
    {0, 8},  // GLS_AlphaTestRef
    {0, 3},  // GLS_AlphaBlend
    {0, 2},  // GLS_Culling
    {0, 2},  // GLS_ColourWrite
    {0, 1},  // GLS_SolidOffset
    {0, 1},  // GLS_FillMode
    {0, 0},
};

// The widths add up to 12 + 6 + 36 = 54 bits, which is why the texture word is 64 bits wide. The
// wrap modes take bits 0 to 11, the filters 12 to 17 and the levels 18 to 53. The final zero width
// ends the walk in ComputeStartBits, so no real field may have width 0.
gl_StateBitfield packed_texture[GLTS_Num + 1] = {
    {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2},  // wrap modes
    {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1},  // filters
    {0, 6}, {0, 6}, {0, 6}, {0, 6}, {0, 6}, {0, 6},  // levels
    {0, 0},
};

gl_StateBitfield packed_materials[GLMS_Num + 1] = {
    {0, 7},  // GLMS_Glossiness
    {0, 0},
};

// The three defaults stay 0 until gl_StateStartup has built them.
u32 defaultRasterState = 0;
u64 defaultTextureState = 0;
u32 defaultMaterialState = 0;

namespace {

// ---- the working state ---------------------------------------------------------------------

u32 _state = 0;
u64 _textureState = 0;
u32 _materialState = 0;

// The bundle is separate from the working words above. Setting a field changes only a working
// word; the bundle takes it over when the word is passed to glSetCurrentRasterState or
// glSetCurrentTextureState, or through glSetDefaultState.
glStateBundle _bundle = {};

// ---- bit walks --------------------------------------------------------------------------------
// One bit at a time, on a 64-bit word for both word sizes, so every bit
// position of the texture word is reached the same way whether it is set or
// cleared.

u32 ReadField(u64 word, const gl_StateBitfield& field) {
  u32 value = 0;
  for (s32 i = 0; i < field.numBits; ++i) {
    if ((word >> (field.startBit + i)) & 1u) value |= 1u << i;
  }
  return value;
}

// Only the field's own bits are touched, and value bits beyond its width are dropped: writing 5 to
// a 2-bit field stores 1.
void WriteField(u64& word, const gl_StateBitfield& field, u32 value) {
  for (s32 i = 0; i < field.numBits; ++i) {
    // The one must be 64 bits wide before the shift, because the last texture level field reaches
    // bit 53.
    const u64 bit = u64{1} << (field.startBit + i);
    if ((value >> i) & 1u) {
      word |= bit;
    } else {
      word &= ~bit;
    }
  }
}

void ComputeStartBits(gl_StateBitfield* table) {
  // For the raster table the sum gives DepthFunc bit 2, AlphaTest bit 4, AlphaTestRef bit 5 and
  // AlphaBlend bit 13. The end entry receives the total, 22.
  s32 start = 0;
  for (; table->numBits != 0; ++table) {
    table->startBit = start;
    start += table->numBits;
  }
  table->startBit = start;
}

bool RasterFieldKnown(eGLState field, const char* caller) {
  // The cast to int makes the test for negative numbers work even if the enum's underlying type is
  // unsigned.
  if (static_cast<int>(field) >= 0 && field < GLS_Num) return true;
  OSReport("%s: raster field %d refused: there are %d\n", caller, static_cast<int>(field), GLS_Num);
  return false;
}

bool TextureFieldKnown(eGLTextureState field, const char* caller) {
  if (static_cast<int>(field) >= 0 && field < GLTS_Num) return true;
  OSReport("%s: texture field %d refused: there are %d\n", caller, static_cast<int>(field), GLTS_Num);
  return false;
}

u32 HashOrNone(const char* name) { return name == nullptr ? GL_HANDLE_NONE : tzStringHash(name); }

}  // namespace

// The record keeps its file offsets in memory, so the 54 bytes that
// glStateSave copies are exactly the bundle.
static_assert(offsetof(glStateBundle, materialstate) == 8 && offsetof(glStateBundle, program) == 12 &&
                  offsetof(glStateBundle, raster) == 16 && offsetof(glStateBundle, matrix) == 20 &&
                  offsetof(glStateBundle, texture) == 24 && offsetof(glStateBundle, texconfig) == 48 &&
                  offsetof(glStateBundle, pad) == 49 && offsetof(glStateBundle, userStateKey) == 50,
              "glStateBundle fields at their record offsets");
static_assert(sizeof(glStateBundle) >= GL_STATE_BUNDLE_BYTES, "glStateBundle holds its 54 record bytes");

// ---- start-up --------------------------------------------------------------------------------------

void gl_StateStartup() {
  // Must come before the first field is set: until then the start bits are 0 and the fields would
  // overwrite one another.
  ComputeStartBits(packed_raster);
  ComputeStartBits(packed_texture);
  ComputeStartBits(packed_materials);

  _bundle.texconfig = 0;

  // Zeroes the whole word field by field, so the three settings below are the only ones that
  // differ from 0 in the raster default.
  for (int f = 0; f < GLS_Num; ++f) glSetRasterState(static_cast<eGLState>(f), 0);
  glSetRasterState(GLS_DepthFunc, GLD_Standard);
  glSetRasterState(GLS_Culling, GLC_Back);
  glSetRasterState(GLS_ColourWrite, GLCM_Both);
  defaultRasterState = _state;

  for (int f = 0; f < GLTS_Num; ++f) glSetTextureState(static_cast<eGLTextureState>(f), 0);
  // Relies on the level fields being numbered without a gap. The detail level lies in this range
  // and is put back to 0 afterwards.
  for (int f = GLTS_DiffuseLevel; f <= GLTS_BumpLocalLevel; ++f) {
    glSetTextureState(static_cast<eGLTextureState>(f), GL_TEXTURE_LEVEL_MAX);
  }
  glSetTextureState(GLTS_DetailLevel, 0);
  defaultTextureState = _textureState;

  // WriteField takes a 64-bit word by reference, so the 32-bit material word goes through a wider
  // local and back.
  u64 material = _materialState;
  WriteField(material, packed_materials[GLMS_Glossiness], 1);
  _materialState = static_cast<u32>(material);
  defaultMaterialState = _materialState;
}

// ---- fields ------------------------------------------------------------------------------------------

u32 glSetRasterState(eGLState field, u32 value) { return glSetRasterState(_state, field, value); }

u32 glGetRasterState(eGLState field) { return glGetRasterState(_state, field); }

u32 glSetRasterState(u32& word, eGLState field, u32 value) {
  // A refused field leaves the word alone and returns 0, which a caller cannot tell from a
  // previous value of 0.
  if (!RasterFieldKnown(field, "glSetRasterState")) return 0;
  u64 wide = word;
  const u32 previous = ReadField(wide, packed_raster[field]);
  WriteField(wide, packed_raster[field], value);
  word = static_cast<u32>(wide);
  // Returning the old value lets a caller change a field and later put it back.
  return previous;
}

u32 glGetRasterState(u32 word, eGLState field) {
  if (!RasterFieldKnown(field, "glGetRasterState")) return 0;
  return ReadField(word, packed_raster[field]);
}

u32 glSetTextureState(eGLTextureState field, u32 value) { return glSetTextureState(_textureState, field, value); }

u32 glGetTextureState(eGLTextureState field) { return glGetTextureState(_textureState, field); }

u32 glSetTextureState(u64& word, eGLTextureState field, u32 value) {
  if (!TextureFieldKnown(field, "glSetTextureState")) return 0;
  const u32 previous = ReadField(word, packed_texture[field]);
  WriteField(word, packed_texture[field], value);
  return previous;
}

u32 glGetTextureState(u64 word, eGLTextureState field) {
  if (!TextureFieldKnown(field, "glGetTextureState")) return 0;
  return ReadField(word, packed_texture[field]);
}

// ---- whole working words ---------------------------------------------------------------------------------

void glSetRasterStateDefaults() { _state = defaultRasterState; }

void glSetTextureStateDefaults() { _textureState = defaultTextureState; }

// The handle is the packed word itself, so it stays valid after later field changes and needs no
// release.
u32 glHandleizeRasterState() { return _state; }

u64 glHandleizeTextureState() { return _textureState; }

void glUnHandleizeRasterState(u32 handle) { _state = handle; }

void glUnHandleizeTextureState(u64 handle) { _textureState = handle; }

// Resets the working words and the bundle together, so fields set afterwards build on the same
// values the bundle holds. The bundle's material state and user state key are left as they are.
void glSetDefaultState(bool depth) {
  _state = defaultRasterState;
  _textureState = defaultTextureState;
  if (depth) {
    glSetRasterState(GLS_DepthTest, 1);
    glSetRasterState(GLS_DepthWrite, 1);
  }
  _bundle.raster = _state;
  _bundle.texturestate = _textureState;
  _bundle.program = GL_HANDLE_NONE;
  _bundle.matrix = glGetIdentityMatrix();
  // The slot bits are cleared along with the handles below, keeping the rule that a slot without a
  // texture has no config bit. Bits outside the slot mask survive.
  _bundle.texconfig = static_cast<u8>(_bundle.texconfig & ~GLTT_AllSlots_bits);
  for (u32& texture : _bundle.texture) texture = GL_HANDLE_NONE;
}

// ---- the current bundle ------------------------------------------------------------------------------------

u32 glSetCurrentRasterState(u32 handle) {
  // Changes the bundle alone; the working raster word keeps its value, so a later
  // glHandleizeRasterState does not return this handle.
  const u32 previous = _bundle.raster;
  _bundle.raster = handle;
  return previous;
}

u32 glGetCurrentRasterState() { return _bundle.raster; }

u64 glSetCurrentTextureState(u64 handle) {
  const u64 previous = _bundle.texturestate;
  _bundle.texturestate = handle;
  return previous;
}

u64 glGetCurrentTextureState() { return _bundle.texturestate; }

u32 glSetCurrentProgram(u32 handle) {
  const u32 previous = _bundle.program;
  _bundle.program = handle;
  return previous;
}

u32 glSetCurrentMatrix(u32 handle) {
  const u32 previous = _bundle.matrix;
  _bundle.matrix = handle;
  return previous;
}

u32 glSetCurrentTexture(u32 handle, eGLTextureType slot) {
  // The slot is used both as an array index and as a shift count, so it is checked before either.
  if (static_cast<int>(slot) < 0 || slot >= GLTT_Num) {
    OSReport("glSetCurrentTexture: texture slot %d refused: there are %d\n", static_cast<int>(slot), GLTT_Num);
    return GL_HANDLE_NONE;
  }
  const u32 previous = _bundle.texture[slot];
  _bundle.texture[slot] = handle;
  // Keeps the config byte in step with the handle: a texture in slot 3 sets 0x08, and
  // GL_HANDLE_NONE there clears it again.
  const u8 bit = static_cast<u8>(1u << slot);
  if (handle != GL_HANDLE_NONE) {
    _bundle.texconfig = static_cast<u8>(_bundle.texconfig | bit);
  } else {
    _bundle.texconfig = static_cast<u8>(_bundle.texconfig & ~bit);
  }
  return previous;
}

// The handle is just the hash of the name. Nothing is looked up, so getting one does not show that
// such a texture is loaded.
u32 glGetTexture(const char* name) { return HashOrNone(name); }

u32 glGetProgram(const char* name) { return HashOrNone(name); }

// Saves the bundle but not the working words, so a caller that also edits fields must keep those
// through the handleize functions.
void glStateSave(glStateBundle& out) { std::memcpy(&out, &_bundle, GL_STATE_BUNDLE_BYTES); }

void glStateRestore(const glStateBundle& in) { std::memcpy(&_bundle, &in, GL_STATE_BUNDLE_BYTES); }

// Gives the live bundle, not a copy: writes through the pointer take effect at once and skip the
// slot bit upkeep of glSetCurrentTexture.
glStateBundle* gl_GetCurrentStateBundle() { return &_bundle; }

// ---- the model file's record ---------------------------------------------------------------------------------

void gl_ReadStateBundle(const u8* record, glStateBundle& out) {
  // Clears the target first, so nothing of its earlier contents remains.
  out = glStateBundle{};
  // The high half comes first in the record. It is widened before the shift, since shifting a
  // 32-bit value by 32 is undefined.
  out.texturestate = (u64{tzReadBigU32(record)} << 32) | tzReadBigU32(record + 4);
  out.materialstate = tzReadBigU32(record + 8);
  out.program = tzReadBigU32(record + 12);
  out.raster = tzReadBigU32(record + 16);
  out.matrix = tzReadBigU32(record + 20);
  for (int t = 0; t < GLTT_Num; ++t) out.texture[t] = tzReadBigU32(record + 24 + 4 * t);
  out.texconfig = record[48];
  out.pad = record[49];
  // The key follows two single bytes and so starts at 50, which is not a multiple of 4; it is read
  // through the byte pointer, not as a u32 in place.
  out.userStateKey = tzReadBigU32(record + 50);
}

// Mirrors gl_ReadStateBundle offset for offset, so a change to one must be made in the other. The
// record needs room for 54 bytes.
void gl_WriteStateBundle(const glStateBundle& in, u8* record) {
  tzWriteBigU32(record, static_cast<u32>(in.texturestate >> 32));
  tzWriteBigU32(record + 4, static_cast<u32>(in.texturestate));
  tzWriteBigU32(record + 8, in.materialstate);
  tzWriteBigU32(record + 12, in.program);
  tzWriteBigU32(record + 16, in.raster);
  tzWriteBigU32(record + 20, in.matrix);
  for (int t = 0; t < GLTT_Num; ++t) tzWriteBigU32(record + 24 + 4 * t, in.texture[t]);
  record[48] = in.texconfig;
  record[49] = in.pad;
  tzWriteBigU32(record + 50, in.userStateKey);
}
