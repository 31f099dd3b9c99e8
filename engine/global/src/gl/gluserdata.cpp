// Packet user data: typed blocks and the per-packet table that points at them.
#include <cstring>

#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glmodel.h"
#include "sdk/os/os.h"

namespace {

// Tags blocks of data with a type and hangs them on packets. glUserAlloc writes the type into the
// block's first word, and glUserAttach reads it back to choose the slot in the packet's table,
// which is created at the first attach. A null table means the packet has no user data. Nothing is
// freed here: detaching or replacing a block only changes a pointer.
constexpr u32 kTableBytes = GLUD_Num * sizeof(void*);

// The type arrives unsigned, so a negative enum value becomes a huge number and fails the same
// single comparison.
bool TypeKnown(u32 type, const char* caller) {
  if (type < GLUD_Num) return true;
  OSReport("%s: user-data type %u refused: there are %d\n", caller, type, GLUD_Num);
  return false;
}

void* Allocate(u32 size, bool resource) {
  return resource ? glResourceAlloc(size, GLM_Header) : glFrameAlloc(size, GLM_Header);
}

u32 BlockType(const void* block) {
  u32 type;
  std::memcpy(&type, block, sizeof(type));
  return type;
}

}  // namespace

void* glUserAlloc(eGLUserData type, u32 size, bool resource) {
  if (!TypeKnown(type, "glUserAlloc")) return nullptr;
  // Without this check the sum below would wrap: a size of 0xFFFFFFFF would request one byte less
  // than the header alone.
  if (size > 0xFFFFFFFFu - GL_USER_DATA_HEADER_BYTES) {
    OSReport("glUserAlloc: a payload of %u bytes refused: too large\n", size);
    return nullptr;
  }
  void* block = Allocate(size + GL_USER_DATA_HEADER_BYTES, resource);
  if (block == nullptr) return nullptr;
  const u32 word = type;
  std::memcpy(block, &word, sizeof(word));
  return block;
}

void* glUserGetData(const void* block) {
  return const_cast<u8*>(static_cast<const u8*>(block)) + GL_USER_DATA_HEADER_BYTES;
}

bool glUserAttach(const void* block, glModelPacket* packet, bool resource) {
  if (block == nullptr || packet == nullptr) {
    OSReport("glUserAttach: refused: no %s given\n", block == nullptr ? "block" : "packet");
    return false;
  }
  const u32 type = BlockType(block);
  if (!TypeKnown(type, "glUserAttach")) return false;
  // The resource flag matters only when a table has to be made; an existing table keeps the memory
  // it came from.
  if (packet->userData == nullptr) {
    void* table = Allocate(kTableBytes, resource);
    if (table == nullptr) {
      OSReport("glUserAttach: no memory for a user-data table; the block is not attached\n");
      return false;
    }
    // Empty slots must be null, because glUserHasType takes any other value for an attached block.
    std::memset(table, 0, kTableBytes);
    packet->userData = static_cast<void**>(table);
  }
  packet->userData[type] = const_cast<void*>(block);
  return true;
}

void glUserDetach(eGLUserData type, glModelPacket* packet) {
  if (!TypeKnown(type, "glUserDetach")) return;
  if (packet == nullptr || packet->userData == nullptr) return;
  packet->userData[type] = nullptr;
}

bool glUserHasType(eGLUserData type, const glModelPacket* packet) {
  if (!TypeKnown(type, "glUserHasType")) return false;
  return packet != nullptr && packet->userData != nullptr && packet->userData[type] != nullptr;
}

bool glUserDup(glModelPacket* dst, const glModelPacket* src, bool resource) {
  if (dst == nullptr || src == nullptr) {
    OSReport("glUserDup: refused: no %s packet given\n", dst == nullptr ? "destination" : "source");
    return false;
  }
  // Having nothing to copy counts as success, and dst keeps whatever table pointer it had.
  if (src->userData == nullptr) return true;
  void* table = Allocate(kTableBytes, resource);
  if (table == nullptr) {
    OSReport("glUserDup: no memory for a user-data table\n");
    return false;
  }
  // Only the pointers are copied, so both packets share the same blocks, while later attaches and
  // detaches affect one table alone.
  std::memcpy(table, src->userData, kTableBytes);
  dst->userData = static_cast<void**>(table);
  return true;
}
