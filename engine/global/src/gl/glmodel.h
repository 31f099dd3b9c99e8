// GL models and packets: the unit of everything drawn, its vertex streams and
// per-packet user data; the copies of models and packets that game code makes
// to change them for one frame; and the packet modifiers that rewrite the
// programs and textures of every packet attached while they are active.
//
// On disc a model is a 16-byte record, a packet a 74-byte one and a stream
// descriptor 6 bytes, all big-endian with 32-bit address words.  In memory the
// address words are pointers, so the records below are wider; the model
// loader builds them from the file's records (gl_ReadStateBundle converts the
// state part).
//
// Main thread only: the modifier table is global and not locked.
#pragma once

#include <cstdint>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/math/vector.h"

// ---- constants ------------------------------------------------------------------------------

// Bytes of the records as a model file stores them.
constexpr u32 GL_MODEL_RECORD_BYTES = 16;
constexpr u32 GL_PACKET_RECORD_BYTES = 74;
constexpr u32 GL_STREAM_RECORD_BYTES = 6;

// Bytes in front of a user-data block's payload: its u32 type.
constexpr u32 GL_USER_DATA_HEADER_BYTES = 4;

// Mappings the modifier table holds.
constexpr s32 GL_MAX_MODIFIERS = 6;

// ---- enums ------------------------------------------------------------------------------------

enum eGLPrimitive {
  GLP_TriList = 0,
  GLP_TriStrip = 1,
  GLP_TriFan = 2,
  GLP_QuadList = 3,
  GLP_LineList = 4,
  GLP_LineStrip = 5
};

// Kinds of vertex stream; gl_stream_stride gives each one's bytes per vertex.
// The texture-coordinate streams (Diffuse to BumpLocal) hold two 16-bit
// fixed-point coordinates, normals three signed bytes.
enum eGLStream {
  GLStream_Position = 0,
  GLStream_Normal = 1,
  GLStream_Colour = 2,
  GLStream_Diffuse = 3,
  GLStream_Detail = 4,
  GLStream_Shadow = 5,
  GLStream_SelfIllum = 6,
  GLStream_Gloss = 7,
  GLStream_BumpLocal = 8,
  GLStream_BasisS = 9,
  GLStream_BasisT = 10,
  GLStream_BasisSxT = 11,
  GLStream_Indices = 12,
  GLStream_Weights = 13,
  GLStream_Position4 = 14,
  GLStream_Num = 15,
  GLStream_Invalid = 16    // an empty stream slot
};

// Kinds of user-data block; one table entry each.  The frame send interprets
// them; the kinds without a payload struct below are the platform's own.
enum eGLUserData {
  GLUD_Skin = 0,
  GLUD_Light = 1,
  GLUD_ShadowVolume = 2,
  GLUD_Specular = 3,
  GLUD_ShadowBuffer = 4,
  GLUD_Translucent = 5,
  GLUD_EnvDiffuse = 6,
  GLUD_ConstantColour = 7,
  GLUD_Ambient = 8,
  GLUD_Diffuse = 9,
  GLUD_DirectionalLight = 10,
  GLUD_Viewport = 11,
  GLUD_Scissor = 12,
  GLUD_NoRasterizedAlpha = 13,
  GLUD_MobileDiffuse = 14,
  GLUD_NoFog = 15,
  GLUD_CoPlanar = 16,
#if TZ_RELEASE
  GLUD_OnePassFresnel = 17,   // the release program's one-pass Fresnel models: presence only
#endif
  GLUD_Num
};

enum eGLModifier : s32 {  // fixed width: callers may pass any number, which is refused
  GLMod_Program = 0,       // a packet's program `was` becomes `willBe`
  GLMod_DiffuseTex = 1,    // diffuse texture `was` (or any, for GL_HANDLE_NONE) becomes `willBe`
  GLMod_GlossTex = 2,      // every packet's gloss texture becomes `willBe`
  GLMod_TextureMask = 3    // every packet keeps only the tex config slots in `willBe`
};

// ---- records ----------------------------------------------------------------------------------------

// One vertex stream of a packet.
struct glModelStream {
  void* address;    // start of the stream's data
  u8 id;            // eGLStream
  u8 stride;        // bytes per vertex
};

// The unit of drawing.
struct glModelPacket {
  void** userData;           // GLUD_Num block pointers, null where none; null = no table
  uintptr_t indexBuffer;     // display-list or index handle; 0 = vertices 0 to numVertices - 1 in order
  u16 numVertices;
  u8 primType;               // eGLPrimitive
  u8 numStreams;
  glModelStream* streams;    // numStreams descriptors
  glStateBundle state;
  u32 materialset;           // material set key; 0 in run-time packets
};

// A model: its packets, contiguous.
struct glModel {
  u32 numPackets;
  u32 id;                    // the inventory's name hash of a loaded model; 0 for run-time models
  u32 pad;                   // 0
  glModelPacket* packets;
};

static_assert(sizeof(glModel) >= GL_MODEL_RECORD_BYTES && sizeof(glModelPacket) >= GL_PACKET_RECORD_BYTES &&
                  sizeof(glModelStream) >= GL_STREAM_RECORD_BYTES,
              "records in memory hold at least what the file's records hold");

// A packet modifier mapping.
struct GLModifier {
  eGLModifier type;
  u32 was;
  u32 willBe;
};

// ---- user-data payloads ------------------------------------------------------------------------------

struct GLSkinUserData {
  s32 reg;
  f32 mat[12];
};

struct GLLightUserData {
  tzVector3 worldPosition;
  tzFloatColour colour;
  f32 intensity;
  f32 innerRadius;
  f32 outerRadius;
};

struct GLSpecularUserData {
  tzVector3 worldDirection;
  tzFloatColour colour;
  f32 intensity;
  f32 exponent;
};

struct GLDirectionalLightUserData {
  tzVector3 direction;
  tzFloatColour colour;
};

struct GLViewportUserData {
  u16 x;
  u16 y;
  u16 w;
  u16 h;
  u32 view;          // matrix handles
  u32 projection;
};

struct GLScissorUserData {
  u16 xOrig;
  u16 yOrig;
  u16 wd;
  u16 ht;
};

// Payloads start 4 bytes into their block, so they may hold nothing wider than 4 bytes.
static_assert(alignof(GLSkinUserData) <= GL_USER_DATA_HEADER_BYTES &&
                  alignof(GLLightUserData) <= GL_USER_DATA_HEADER_BYTES &&
                  alignof(GLSpecularUserData) <= GL_USER_DATA_HEADER_BYTES &&
                  alignof(GLDirectionalLightUserData) <= GL_USER_DATA_HEADER_BYTES &&
                  alignof(GLViewportUserData) <= GL_USER_DATA_HEADER_BYTES &&
                  alignof(GLScissorUserData) <= GL_USER_DATA_HEADER_BYTES,
              "user-data payloads are 4-byte aligned");

// ---- globals ------------------------------------------------------------------------------------------

// Bytes per vertex of each stream kind, for the mesh writer and the model loader.
extern const s32 gl_stream_stride[GLStream_Num];

// The active packet modifiers, in the order added, and how many are in use.
extern GLModifier glModifier[GL_MAX_MODIFIERS];
extern s32 glNumModifiers;

// ---- user data ----------------------------------------------------------------------------------------
// `resource` picks resource memory instead of frame memory.

// A block of size payload bytes (plus its 4-byte type, kind GLM_Header) with
// the type written in front; null when memory is exhausted or the type is unknown.
void* glUserAlloc(eGLUserData type, u32 size, bool resource);
// The block's payload, 4 bytes in.
void* glUserGetData(const void* block);
// Gives the packet a zeroed table if it has none, then makes the block its
// entry of the block's type, replacing any block of that type.  False,
// reported, when no table could be had or the block's type is unknown.
bool glUserAttach(const void* block, glModelPacket* packet, bool resource);
// Clears the type's entry; a packet without a table is left as it is.
void glUserDetach(eGLUserData type, glModelPacket* packet);
// True when the packet has a table with the type's entry set.
bool glUserHasType(eGLUserData type, const glModelPacket* packet);
// When src has a table, dst gets a new table holding src's block pointers
// (the blocks are shared); otherwise dst is left as it is.  False, reported,
// when memory for the table is exhausted (dst is then left as it is).
bool glUserDup(glModelPacket* dst, const glModelPacket* src, bool resource);

// ---- copies ---------------------------------------------------------------------------------------------
// Each gives null when memory runs out; what was copied so far is abandoned
// in its memory.  Duplicated user-data tables always go to frame memory.

// Model, packets and every packet's own copy of its stream descriptors, in
// frame memory (the vertex data is shared), so a stream may be pointed at
// other data; with dupUserData every packet with a table gets its own table.
glModel* glModelDup(const glModel* model, bool dupUserData);
// Model and packets in frame or resource memory; the stream descriptors are shared.
glModel* glModelDupNoStreams(const glModel* model, bool dupUserData, bool resource);
// The same for an array of count models, copied as one array.
glModel* glModelDupArrayNoStreams(const glModel* models, u32 count, bool dupUserData, bool resource);
// One packet in frame memory; the stream descriptors are shared.
glModelPacket* glModelPacketDup(const glModelPacket* packet, bool dupUserData);

// ---- packet modifiers ---------------------------------------------------------------------------------------
// A renderer adds mappings before attaching a group of models and removes them
// after; they stay active across frames until removed.  A mapping beyond
// GL_MAX_MODIFIERS is refused with a report.

// Appends {type, GL_HANDLE_NONE, willBe}.
void gl_ModifyAddMapping(eGLModifier type, u32 willBe);
// Appends {type, was, willBe}.
void gl_ModifyAddMapping(eGLModifier type, u32 was, u32 willBe);
// Removes the last mapping; none left is fine.
void gl_ModifyClearLastMapping();
// Removes every mapping.
void gl_ModifyClearMappings();
// Mappings in use.
s32 gl_ModifyGetNum();
// A frame-memory copy of the packet with every applying mapping made, or null
// when none applies.  The mappings test the packet as given, never the copy.
glModelPacket* gl_Modify(const glModelPacket* packet);
