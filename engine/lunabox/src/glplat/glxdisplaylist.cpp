// Display lists: building a packet's command list, the per-frame lists of
// the particle renderer, handle queries and the skin's matrix-slot stitching.
#include "engine/lunabox/src/glplat/glxdisplaylist.h"

#include <cstring>

#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "sdk/os/os.h"

namespace {

// Indexed by eGLPrimitive, so the rows must stay in that enumeration's order. No command is 0,
// which leaves 0 free as the refusal value of dlCommandOf.
constexpr u8 kCommands[DL_NUM_PRIMITIVES] = {
    DL_CMD_TRIANGLES,       // GLP_TriList
    DL_CMD_TRIANGLE_STRIP,  // GLP_TriStrip
    DL_CMD_TRIANGLE_FAN,    // GLP_TriFan
    DL_CMD_QUADS,           // GLP_QuadList
    DL_CMD_LINES,           // GLP_LineList
    DL_CMD_LINE_STRIP,      // GLP_LineStrip
};

// The header stores the count in 16 bits; 65536 would be written as 0.
constexpr u32 kMaxCount = 0xFFFF;

// The mask works because DL_ALIGNMENT is a power of two: 33 becomes 64, while 32 stays 32.
u32 RoundUp(u32 size) { return (size + DL_ALIGNMENT - 1) & ~(DL_ALIGNMENT - 1); }

bool HasMatrixSlot(const glModelPacket* packet) {
  for (u32 s = 0; s < packet->numStreams; ++s)
    if (packet->streams[s].id == GLStream_Indices) return true;
  return false;
}

// Records are made only in graphics memory, on its 32-byte boundaries, so a
// handle anywhere else is a plain index buffer and is not read at all: a
// buffer of one index holds two bytes, fewer than the magic.  Inside the pools
// the four bytes are there whatever the handle is.
bool HasMagic(uintptr_t handle) {
  if (handle == 0 || (handle & (DL_ALIGNMENT - 1)) != 0) return false;
  if (!glxIsGraphicsMemory(reinterpret_cast<const void*>(handle), sizeof(u32))) return false;
  u32 magic;
  std::memcpy(&magic, reinterpret_cast<const void*>(handle), sizeof magic);
  return magic == DL_MAGIC;
}

// The count starts at the odd offset 1, so it is copied as bytes rather than stored through a
// misaligned u16 pointer.
void WriteHeader(u8* list, u8 command, u16 count) {
  list[0] = command;
  std::memcpy(list + 1, &count, sizeof count);
}

}  // namespace

// Uses the record's own address and size, so both must be set, and the list's bytes written,
// before the call.
void DisplayList::FlushFromCache(bool wait) { DCStoreRange(list, size); }

u8 dlCommandOf(u32 primitive) {
  if (primitive >= DL_NUM_PRIMITIVES) {
    OSReport("dlCommandOf: primitive %u refused: not a known primitive\n", primitive);
    return 0;
  }
  return kCommands[primitive];
}

u32 dlListBytes(const glModelPacket* packet) {
  const u32 vertices = packet->numVertices;
  const u32 streams = packet->numStreams;
  // The slot stream costs one byte per vertex instead of a two-byte index. Four vertices with
  // three streams take 3 + 4 * 5 = 23 bytes with a slot, and 3 + 4 * 6 = 27 without.
  if (HasMatrixSlot(packet)) return DL_HEADER_BYTES + vertices * (2 * (streams - 1) + 1);
  return DL_HEADER_BYTES + vertices * 2 * streams;
}

uintptr_t dlMakeDisplayList(const glModelPacket* packet, bool persistent) {
  // The primitive is checked before anything is allocated, so a refused packet uses no graphics
  // memory.
  const u8 command = dlCommandOf(packet->primType);
  if (command == 0) {
    OSReport("dlMakeDisplayList: no list built for the packet\n");
    return 0;
  }
  const bool slot = HasMatrixSlot(packet);
  const u32 bytes = dlListBytes(packet);
  const u32 size = RoundUp(bytes);
  // List and record are separate blocks, but both follow the same flag: the record points at the
  // list, so neither may outlive the other.
  u8* list = static_cast<u8*>(persistent ? glplatResourceAlloc(size, GLM_VertexData)
                                         : glplatFrameAlloc(size, GLM_VertexData));
  DisplayList* record = static_cast<DisplayList*>(persistent ? glplatResourceAlloc(sizeof(DisplayList), GLM_Header)
                                                             : glplatFrameAlloc(sizeof(DisplayList), GLM_Header));
  // If the packet already carries a display list, this finds that list's source indices, so a
  // packet can be rebuilt. The record keeps only this pointer, not a copy of the indices.
  const u16* indices = dlGetIndices(packet->indexBuffer);
  const u32 vertices = packet->numVertices;
  const u32 repeats = slot ? packet->numStreams - 1u : packet->numStreams;

  WriteHeader(list, command, static_cast<u16>(vertices));
  u8* out = list + DL_HEADER_BYTES;
  for (u32 i = 0; i < vertices; ++i) {
    // The slot byte leads the vertex, ahead of its indices; dlStitchMatrixSlots relies on that
    // position.
    if (slot) *out++ = DL_UNSTITCHED_SLOT;
    const u16 index = indices != nullptr ? indices[i] : static_cast<u16>(i);
    for (u32 r = 0; r < repeats; ++r) {
      std::memcpy(out, &index, sizeof index);
      out += sizeof index;
    }
  }
  // The recorded size covers the whole 32-byte units, so the tail must hold no-ops and not
  // leftovers: a 23-byte list gets 9 zero bytes.
  std::memset(list + bytes, 0, size - bytes);

  record->magic = DL_MAGIC;
  record->list = list;
  record->size = size;
  record->indices = indices;
  record->FlushFromCache(false);
  return reinterpret_cast<uintptr_t>(record);
}

// Unlike the packet version this does not flush the list, because the caller has yet to write the
// vertices. Flushing is the caller's step once they are in place.
DisplayList* dlMakeDisplayList(eGLPrimitive primitive, int count, unsigned long size, bool mayFail) {
  const u8 command = dlCommandOf(static_cast<u32>(primitive));
  if (command == 0) return nullptr;
  if (count < 0 || static_cast<u32>(count) > kMaxCount) {
    OSReport("dlMakeDisplayList: a list of %d vertices refused: the count is 16 bits\n", count);
    return nullptr;
  }
  // The upper limit keeps the rounding within 32 bits: 0x7FFFFFFF rounds up to 0x80000000.
  if (size < DL_HEADER_BYTES || size > 0x7FFFFFFFul) {
    OSReport("dlMakeDisplayList: a list of %lu bytes refused: it needs 3 to 2^31 bytes\n", size);
    return nullptr;
  }
  const u32 rounded = RoundUp(static_cast<u32>(size));
  u8* list = static_cast<u8*>(glx_FrameAlloc(rounded, GLM_VertexData, mayFail));
  if (list == nullptr) return nullptr;
  DisplayList* record = static_cast<DisplayList*>(glx_FrameAlloc(sizeof(DisplayList), GLM_Header, mayFail));
  if (record == nullptr) return nullptr;
  WriteHeader(list, command, static_cast<u16>(count));
  // Only the padding is cleared. Bytes 3 to size - 1 stay undefined until the caller fills them.
  std::memset(list + size, 0, rounded - size);
  record->magic = DL_MAGIC;
  record->list = list;
  record->size = rounded;
  record->indices = nullptr;
  return record;
}

bool dlIsDisplayList(uintptr_t handle) { return HasMagic(handle); }

DisplayList* dlGetStruct(uintptr_t handle) {
  return HasMagic(handle) ? reinterpret_cast<DisplayList*>(handle) : nullptr;
}

u8* dlGetDisplayList(uintptr_t handle) {
  const DisplayList* record = dlGetStruct(handle);
  return record != nullptr ? record->list : nullptr;
}

u32 dlGetSize(uintptr_t handle) {
  const DisplayList* record = dlGetStruct(handle);
  return record != nullptr ? record->size : 0;
}

const u16* dlGetIndices(uintptr_t handle) {
  const DisplayList* record = dlGetStruct(handle);
  return record != nullptr ? record->indices : reinterpret_cast<const u16*>(handle);
}

bool dlStitchMatrixSlots(const glModelPacket* packet, const u8* slots, u32 count) {
  DisplayList* record = dlGetStruct(packet->indexBuffer);
  if (record == nullptr) {
    OSReport("dlStitchMatrixSlots: refused: the packet has no display list\n");
    return false;
  }
  if (!HasMatrixSlot(packet)) {
    OSReport("dlStitchMatrixSlots: refused: the packet's list has no matrix-slot bytes\n");
    return false;
  }
  // The length is worked out again from the packet, so a packet that has gained vertices or
  // streams since its list was built cannot make the loop write past the allocation.
  if (count > packet->numVertices || dlListBytes(packet) > record->size) {
    OSReport("dlStitchMatrixSlots: refused: %u slots for a list of %u vertices (%u bytes)\n", count,
             packet->numVertices, record->size);
    return false;
  }
  u8* slot = record->list + DL_HEADER_BYTES;
  // The first vertex's byte stands for the whole list: once it has been overwritten, later calls
  // change nothing, even if the earlier count covered only some of the vertices.
  if (count == 0 || *slot != DL_UNSTITCHED_SLOT) return false;
  // Bytes from one slot byte to the next: three streams give 5, one slot byte and two 16-bit
  // indices.
  const u32 step = 2u * packet->numStreams - 1u;
  // Slot 0 is written as 3, slot 1 as 6 and slot 9 as 30.
  for (u32 j = 0; j < count; ++j, slot += step) *slot = static_cast<u8>(3u * (slots[j] + 1u));
  record->FlushFromCache(false);
  return true;
}
