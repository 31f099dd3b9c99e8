// Display lists: a packet's index list compiled once into the draw commands
// the graphics processor runs, behind a small record that replaces the
// packet's index handle.  The model loader builds them for every loaded
// packet, the frame send draws them, and the particle renderer writes
// per-frame lists of its own.
//
// Command list: the primitive's draw command for vertex format 0, the vertex
// count (u16), then per vertex an optional matrix-slot byte (packets with a
// GLStream_Indices stream; 0xFF until the skin stitching fills it) and the
// vertex's 16-bit index once for every other stream.  Counts and indices are
// in the host's byte order, as all vertex data in memory is: vertex format 0
// is read natively.  Lists are allocated in whole 32-byte units, the tail
// zero (zero bytes are no-ops to the processor).  Main thread only.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"

// ---- constants ----------------------------------------------------------------------------

constexpr u32 DL_MAGIC = 0xBA7EF00Du;
// Command byte and vertex count in front of the vertex data.
constexpr u32 DL_HEADER_BYTES = 3;
// Lists are allocated and their sizes rounded in these units.
constexpr u32 DL_ALIGNMENT = 32;
// The matrix-slot byte of a vertex the skin has not stitched yet.
constexpr u8 DL_UNSTITCHED_SLOT = 0xFF;

// Draw commands of vertex format 0, by eGLPrimitive.
constexpr u8 DL_CMD_QUADS = 0x80;
constexpr u8 DL_CMD_TRIANGLES = 0x90;
constexpr u8 DL_CMD_TRIANGLE_STRIP = 0x98;
constexpr u8 DL_CMD_TRIANGLE_FAN = 0xA0;
constexpr u8 DL_CMD_LINES = 0xA8;
constexpr u8 DL_CMD_LINE_STRIP = 0xB0;
constexpr u32 DL_NUM_PRIMITIVES = 6;

// ---- the record ------------------------------------------------------------------------------

// What a packet's index handle points at once its list is built.  Documented
// as 16 bytes on the console; the two addresses make it 32 here.
struct DisplayList {
  u32 magic;          // DL_MAGIC
  u8* list;           // the command list
  u32 size;           // bytes allocated for the list (a multiple of DL_ALIGNMENT)
  const u16* indices; // the packet's source index buffer; null for lists built from vertex data

  // Writes the list's bytes back from the processor's data cache so the
  // graphics processor sees them; does not wait (the flag is the console's
  // choice of waiting, which a host cache never needs).
  void FlushFromCache(bool wait);
};

static_assert(sizeof(DisplayList) >= 16, "the record holds at least the console's 16 bytes");

// ---- building ----------------------------------------------------------------------------------

// The draw command of a primitive; 0 (reported) for a value outside eGLPrimitive.
u8 dlCommandOf(u32 primitive);

// Bytes of the command list of a packet: 3 + vertices x (2 x (streams - 1) + 1)
// with a matrix-slot byte, 3 + vertices x 2 x streams without.  Before rounding.
u32 dlListBytes(const glModelPacket* packet);

// Builds the packet's list from its index buffer (a display list's source
// indices, or vertices 0 to n - 1 when it has none) and returns the record as
// a handle: resource memory when persistent, else this frame's memory.  0,
// reported, for a primitive outside eGLPrimitive.  Memory exhaustion stops the
// program (graphics memory rule).
uintptr_t dlMakeDisplayList(const glModelPacket* packet, bool persistent);

// Reserves a per-frame list of size bytes, writes its command byte and count
// and returns the record (no index buffer); the caller writes the vertex data
// from byte 3 on.  Null when frame memory is exhausted (mayFail) and, reported,
// for a size below 3 or a count outside 0 to 65535.  Without mayFail a full
// pool stops the program.
DisplayList* dlMakeDisplayList(eGLPrimitive primitive, int count, unsigned long size, bool mayFail);

// ---- handles -------------------------------------------------------------------------------------

// True when the handle is non-null and points at a record with the magic.
bool dlIsDisplayList(uintptr_t handle);
// The record, or null when the handle is not a display list.
DisplayList* dlGetStruct(uintptr_t handle);
// The list's address and allocated size; null and 0 when not a display list.
u8* dlGetDisplayList(uintptr_t handle);
u32 dlGetSize(uintptr_t handle);
// The source index buffer of a display list; any other handle is itself an
// index buffer (or 0) and comes back unchanged.
const u16* dlGetIndices(uintptr_t handle);

// ---- skin stitching ---------------------------------------------------------------------------------

// For the skin mesh's StitchModel: when the packet's list has matrix-slot
// bytes still unstitched (the first vertex's is 0xFF), writes 3 x (slots[j] + 1)
// into vertex j's byte for the first `count` vertices.  False, reported, when
// the packet has no display list, its list has no slot bytes, or count
// exceeds its vertices; false without a report when it was stitched already.
bool dlStitchMatrixSlots(const glModelPacket* packet, const u8* slots, u32 count);
