// GL render state: the packed raster, texture and material state words, the
// state bundle every packet carries, and the current bundle that run-time
// packet builders stamp into their packets.
//
// State is packed into words so that "did the state change since the last
// packet" is one comparison: the render lists skip redundant state by it, and
// the platform decodes a packet's words field by field only when they differ
// from the previous packet's.
//
// Usual sequence for code that builds packets:
//   glSetDefaultState(depth);
//   glSetRasterState(...), glSetTextureState(...)      (the working words)
//   glSetCurrentRasterState(glHandleizeRasterState());
//   glSetCurrentTextureState(glHandleizeTextureState());
//   glSetCurrentTexture(glGetTexture(name), slot);
//   glSetCurrentProgram(glGetProgram(name));
//   glSetCurrentMatrix(handle);
// then build packets, which copy the current bundle.  Code that changes the
// current bundle for a moment brackets the change with glStateSave and
// glStateRestore: there is one working state, so building is not re-entrant.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -----------------------------------------------------------------------

// A texture or program handle naming nothing.
constexpr u32 GL_HANDLE_NONE = 0xFFFFFFFFu;

// Bytes of a state bundle as a model file stores it (big-endian) and as
// glStateSave and glStateRestore copy it.
constexpr u32 GL_STATE_BUNDLE_BYTES = 54;

// ---- enums: raster state -----------------------------------------------------------------

// Fields of the 32-bit raster word, in bit order from bit 0.
enum eGLState {
  GLS_DepthTest = 0,     // 1 bit: off 0, on 1
  GLS_DepthWrite,        // 1 bit: off 0, on 1
  GLS_DepthFunc,         // 2 bits: eGLDepthFunc
  GLS_AlphaTest,         // 1 bit: eGLAlphaTest
  GLS_AlphaTestRef,      // 8 bits: alpha reference 0 to 255
  GLS_AlphaBlend,        // 3 bits: eGLBlend
  GLS_Culling,           // 2 bits: eGLCullMode
  GLS_ColourWrite,       // 2 bits: eGLColourMode
  GLS_SolidOffset,       // 1 bit: off 0, on 1
  GLS_FillMode,          // 1 bit
  GLS_Num
};

enum eGLDepthFunc { GLD_None = 0, GLD_Standard = 1, GLD_Equal = 2, GLD_Less = 3 };

enum eGLAlphaTest { GLA_None = 0, GLA_Greater = 1 };

enum eGLBlend {
  GLB_None = 0,
  GLB_Standard = 1,
  GLB_Additive = 2,
  GLB_ScaledAdditive = 3,
  GLB_Luminance = 4,
  GLB_Screen = 5,
  GLB_PassThru = 6,
  GLB_Subtractive = 7
};

enum eGLCullMode { GLC_None = 0, GLC_Back = 1, GLC_Front = 2, GLC_All = 3 };

enum eGLColourMode { GLCM_None = 0, GLCM_Colour = 1, GLCM_Alpha = 2, GLCM_Both = 3 };

// ---- enums: texture state -------------------------------------------------------------------

// The texture slots of a packet, in the order of its handles and tex config bits.
enum eGLTextureType {
  GLTT_Diffuse = 0,
  GLTT_Detail = 1,
  GLTT_Shadow = 2,
  GLTT_SelfIllum = 3,
  GLTT_Gloss = 4,
  GLTT_BumpLocal = 5,
  GLTT_Num
};

// Tex config bits of the slots the packet modifiers set.
constexpr u8 GLTT_Diffuse_bit = 0x01;
constexpr u8 GLTT_Gloss_bit = 0x10;
// Bits 0 to 5 of a tex config: one per slot.
constexpr u8 GLTT_AllSlots_bits = 0x3F;

// Fields of the 64-bit texture word: six wrap modes, six filters, six levels,
// each run in eGLTextureType order.  Of a fixed signed type, so that any
// field number a caller passes, negative too, is a value the setters refuse.
enum eGLTextureState : s32 {
  GLTS_DiffuseWrap = 0,    // 2 bits each: eGLTextureMode
  GLTS_DetailWrap,
  GLTS_ShadowWrap,
  GLTS_SelfIllumWrap,
  GLTS_GlossWrap,
  GLTS_BumpLocalWrap,
  GLTS_DiffuseFilter,      // 1 bit each: eGLTextureFilter
  GLTS_DetailFilter,
  GLTS_ShadowFilter,
  GLTS_SelfIllumFilter,
  GLTS_GlossFilter,
  GLTS_BumpLocalFilter,
  GLTS_DiffuseLevel,       // 6 bits each: the slot's contribution, 0 to 63
  GLTS_DetailLevel,
  GLTS_ShadowLevel,        // bits 30 to 35: straddles the word's two halves
  GLTS_SelfIllumLevel,
  GLTS_GlossLevel,
  GLTS_BumpLocalLevel,
  GLTS_Num
};

enum eGLTextureMode { GLTM_WrapWrap = 0, GLTM_WrapClamp = 1, GLTM_ClampWrap = 2, GLTM_ClampClamp = 3 };

enum eGLTextureFilter { GLTF_Linear = 0, GLTF_Point = 1 };

// The highest level a slot can contribute.
constexpr u32 GL_TEXTURE_LEVEL_MAX = 63;

// ---- enums: material state ----------------------------------------------------------------------

enum eGLMaterialState {
  GLMS_Glossiness = 0,     // 7 bits
  GLMS_Num
};

// ---- structs -----------------------------------------------------------------------------------

// One field of a packed word; bit 0 is the least significant bit.
struct gl_StateBitfield {
  s32 startBit;
  s32 numBits;
};

// The complete state of one packet.  The first 54 bytes are laid out as in a
// model file's packet record (there big-endian; gl_ReadStateBundle converts),
// so userStateKey sits unaligned at byte 50; the record is padded to 56 bytes
// in memory.
struct glStateBundle {
  u64 texturestate;         // texture state word
  u32 materialstate;        // material state word, as the model file holds it
  u32 program;              // program handle (name hash), GL_HANDLE_NONE = none
  u32 raster;               // raster state word
  u32 matrix;               // matrix handle (glmatrix.h)
  u32 texture[GLTT_Num];    // texture handle per slot, GL_HANDLE_NONE = none
  u8 texconfig;             // bit t set when slot t has a texture
  u8 pad;                   // 0
  u32 userStateKey __attribute__((packed));  // compared between consecutive packets
};

// ---- globals ---------------------------------------------------------------------------------------

// The field tables, each ended by a row whose numBits is 0.  Only the widths
// are fixed; gl_StateStartup fills in the start bits.
extern gl_StateBitfield packed_raster[GLS_Num + 1];
extern gl_StateBitfield packed_texture[GLTS_Num + 1];
extern gl_StateBitfield packed_materials[GLMS_Num + 1];

// The working words' start-up values, made by gl_StateStartup.
extern u32 defaultRasterState;
extern u64 defaultTextureState;
extern u32 defaultMaterialState;

// ---- start-up --------------------------------------------------------------------------------------

// Called once by glStartup: computes the tables' start bits, clears the
// current bundle's tex config and builds the three default words.
void gl_StateStartup();

// ---- fields of the working words and of callers' words ---------------------------------------------
// A value wider than its field keeps only the low bits that fit.  Setters
// return the field's previous value.  An unknown field is refused with a
// report and reads as 0.

// On the working raster word.
u32 glSetRasterState(eGLState field, u32 value);
u32 glGetRasterState(eGLState field);
// On a caller's raster word (a packet's, for example).
u32 glSetRasterState(u32& word, eGLState field, u32 value);
u32 glGetRasterState(u32 word, eGLState field);

// On the working texture word.
u32 glSetTextureState(eGLTextureState field, u32 value);
u32 glGetTextureState(eGLTextureState field);
// On a caller's texture word.
u32 glSetTextureState(u64& word, eGLTextureState field, u32 value);
u32 glGetTextureState(u64 word, eGLTextureState field);

// ---- whole working words ------------------------------------------------------------------------------

// Working word = its start-up default.
void glSetRasterStateDefaults();
void glSetTextureStateDefaults();

// The working word as a state handle (the word itself).
u32 glHandleizeRasterState();
u64 glHandleizeTextureState();

// Working word = the handle: how the platform unpacks a packet's words.
void glUnHandleizeRasterState(u32 handle);
void glUnHandleizeTextureState(u64 handle);

// Default working words (with depth test and writes when depth is set) made
// current, no program, no textures, the identity matrix.  Leaves the
// bundle's material word, user state key and tex config bits 6 and 7 alone.
void glSetDefaultState(bool depth);

// ---- the current bundle ---------------------------------------------------------------------------------
// Each setter returns the previous value.

u32 glSetCurrentRasterState(u32 handle);
u32 glGetCurrentRasterState();
u64 glSetCurrentTextureState(u64 handle);
u64 glGetCurrentTextureState();
u32 glSetCurrentProgram(u32 handle);
u32 glSetCurrentMatrix(u32 handle);
// Stores the handle in the slot and sets the slot's tex config bit, or clears
// it for GL_HANDLE_NONE.  An unknown slot is refused with a report.
u32 glSetCurrentTexture(u32 handle, eGLTextureType slot);

// The handle of a texture or program: its name hash, GL_HANDLE_NONE for null.
u32 glGetTexture(const char* name);
u32 glGetProgram(const char* name);

// Copies the current bundle out or in (GL_STATE_BUNDLE_BYTES bytes).
void glStateSave(glStateBundle& out);
void glStateRestore(const glStateBundle& in);

// The current bundle itself, for builders that copy it into their packets.
glStateBundle* gl_GetCurrentStateBundle();

// ---- the model file's record ------------------------------------------------------------------------------

// Converts the 54 big-endian bytes of a packet record's state bundle into a
// bundle (the two padding bytes of memory become 0), and back.
void gl_ReadStateBundle(const u8* record, glStateBundle& out);
void gl_WriteStateBundle(const glStateBundle& in, u8* record);
