// Physics element tables, their record reader and the ".cph" file reader.
#include "global/src/physics/characterphysicsdata.h"

#include <cstring>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glchunk.h"
#include "sdk/os/os.h"

namespace {

// The bytes of the count chunk's payload that are read.
constexpr u32 kCountBytes = 4;

// Both pointers must lie in the same buffer; the result is the byte distance from the file's start
// that the reports print.
long Offset(const void* chunk, const void* file) {
  return static_cast<long>(static_cast<const u8*>(chunk) - static_cast<const u8*>(file));
}

// The search stops after the field's 32 bytes, so a name without a terminator is found out without
// reading into the field behind it. The longest name that passes has 31 characters and a zero.
bool NameEnds(const u8* field) { return std::memchr(field, '\0', PHYSICS_ELEMENT_NAME_SIZE) != nullptr; }

}  // namespace

// ---- the table ---------------------------------------------------------------------------------

CharacterPhysicsData::CharacterPhysicsData(u32 count)
    : physicsElementCount(count), pPhysicsElements(count > 0 ? new CharacterPhysicsElement[count]() : nullptr) {}

CharacterPhysicsData::~CharacterPhysicsData() { delete[] pPhysicsElements; }

void CharacterPhysicsData::Clear() {
  // Deleting null does nothing, so an empty table can be cleared again; the null set below keeps
  // the destructor from freeing the same array twice.
  delete[] pPhysicsElements;
  pPhysicsElements = nullptr;
  physicsElementCount = 0;
}

// Fields are read one at a time from fixed byte offsets, so the numbers change from big-endian to
// host order while the names are copied as plain bytes. The matrix fills bytes 0 to 63, and the
// last word starts at 156, which ends the record at 160.
void ReadCharacterPhysicsElement(const u8* record, CharacterPhysicsElement& out) {
  for (u32 i = 0; i < 16; ++i) out.matLocalToParent.e[i] = tzReadBigF32(record + 4 * i);
  std::memcpy(out.szName, record + PHYSICS_ELEMENT_NAME_OFFSET, PHYSICS_ELEMENT_NAME_SIZE);
  // Matters when the names were not checked: one that fills all 32 bytes loses its last character
  // here rather than running on into uHashID.
  out.szName[PHYSICS_ELEMENT_NAME_SIZE - 1] = '\0';
  out.uHashID = tzReadBigU32(record + 96);
  std::memcpy(out.szParentName, record + PHYSICS_ELEMENT_PARENT_NAME_OFFSET, PHYSICS_ELEMENT_NAME_SIZE);
  out.szParentName[PHYSICS_ELEMENT_NAME_SIZE - 1] = '\0';
  out.uParentHashID = tzReadBigU32(record + 132);
  out.uPrimitiveType = tzReadBigU32(record + 136);
  out.fWidth = tzReadBigF32(record + 140);
  out.fLength = tzReadBigF32(record + 144);
  out.fHeight = tzReadBigF32(record + 148);
  out.fRadius = tzReadBigF32(record + 152);
  out.uReserved = tzReadBigU32(record + 156);
}

// ---- element containers ------------------------------------------------------------------------

bool CheckPhysicsElementChunks(const tzChunk* container, const void* file, const char* who, const char* name,
                               bool namesMustEnd) {
  // These carry the order rule across the walk: the elements are measured against count, so a
  // count has to be seen first.
  bool haveCount = false, haveElements = false;
  u32 count = 0;
  for (const tzChunk* e = container->GetFirstChild(); reinterpret_cast<const u8*>(e) < container->GetEnd();
       e = e->GetNext()) {
    const u32 type = e->GetType();
    if (type == PHYSICS_ELEMENT_COUNT_CHUNK) {
      if (haveCount || e->GetDataSize() < kCountBytes) {
        OSReport("%s: %s: refused: the element count at offset %ld is %s\n", who, name, Offset(e, file),
                 haveCount ? "a second one" : "malformed");
        return false;
      }
      haveCount = true;
      count = tzReadBigU32(e->GetData());
    } else if (type == PHYSICS_ELEMENT_RECORDS_CHUNK) {
      if (!haveCount) {
        OSReport("%s: %s: refused: the elements at offset %ld come before their count\n", who, name,
                 Offset(e, file));
        return false;
      }
      if (haveElements) {
        OSReport("%s: %s: refused: a second run of elements at offset %ld\n", who, name, Offset(e, file));
        return false;
      }
      haveElements = true;
      // Dividing avoids an overflow: 0x08000000 elements of 160 bytes would multiply to 0 in 32
      // bits and pass. The quotient rounds down, so 330 bytes hold 2 elements, and bytes beyond
      // the count are accepted.
      if (e->GetDataSize() / PHYSICS_ELEMENT_BYTES < count) {
        OSReport("%s: %s: refused: the elements at offset %ld hold %u bytes, not %u elements of %u\n", who, name,
                 Offset(e, file), static_cast<unsigned>(e->GetDataSize()), static_cast<unsigned>(count),
                 static_cast<unsigned>(PHYSICS_ELEMENT_BYTES));
        return false;
      }
      const u8* record = e->GetData();
      // The size check above keeps record inside the chunk for count steps; without namesMustEnd
      // the loop does not run at all.
      for (u32 i = 0; namesMustEnd && i < count; ++i, record += PHYSICS_ELEMENT_BYTES) {
        if (!NameEnds(record + PHYSICS_ELEMENT_NAME_OFFSET) || !NameEnds(record + PHYSICS_ELEMENT_PARENT_NAME_OFFSET)) {
          OSReport("%s: %s: refused: element %u at offset %ld has a name that does not end within its %u bytes\n",
                   who, name, static_cast<unsigned>(i), Offset(record, file),
                   static_cast<unsigned>(PHYSICS_ELEMENT_NAME_SIZE));
          return false;
        }
      }
    }
  }
  // The table is made from the count: without its elements it would be a
  // table of any size, read from nowhere.
  if (haveCount && count > 0 && !haveElements) {
    OSReport("%s: %s: refused: the physics elements at offset %ld count %u and hold none\n", who, name,
             Offset(container, file), static_cast<unsigned>(count));
    return false;
  }
  // A container with neither count nor elements, or with a count of 0, also passes and gives an
  // empty table.
  return true;
}

// ---- ".cph" files ----------------------------------------------------------------------------------

namespace {

// The table becomes the container's elements (empty without a count); the
// container was checked.
void ReadPhysicsElementChunks(const tzChunk* container, CharacterPhysicsData* data) {
  data->Clear();
  for (const tzChunk* e = container->GetFirstChild(); reinterpret_cast<const u8*>(e) < container->GetEnd();
       e = e->GetNext()) {
    if (e->GetType() == PHYSICS_ELEMENT_COUNT_CHUNK) {
      const u32 count = tzReadBigU32(e->GetData());
      data->physicsElementCount = count;
      // The zeroed array is made before the records are met, since the check refused elements
      // ahead of their count. A second count, which would leak this array, was refused too.
      data->pPhysicsElements = count > 0 ? new CharacterPhysicsElement[count]() : nullptr;
    } else if (e->GetType() == PHYSICS_ELEMENT_RECORDS_CHUNK) {
      const u8* record = e->GetData();
      // Bounded by the count and not by the chunk's size, so surplus bytes stay unread.
      for (u32 i = 0; i < data->physicsElementCount; ++i, record += PHYSICS_ELEMENT_BYTES)
        ReadCharacterPhysicsElement(record, data->pPhysicsElements[i]);
    }
  }
}

}  // namespace

bool LoadCharacterPhysicsElementsFromMemory(const void* file, u32 size, const char* name,
                                            CharacterPhysicsData* data) {
  // Emptied before the first check, so that a refusal below leaves an empty table and not the old
  // one.
  data->Clear();
  if (!tzChunkCheckTree(file, size, name)) return false;
  const tzChunk* top = static_cast<const tzChunk*>(file);
  if (top->GetEnd() != static_cast<const u8*>(file) + size) {
    OSReport("LoadCharacterPhysicsElements: %s: refused: %ld bytes follow the file's chunk\n", name,
             static_cast<long>(static_cast<const u8*>(file) + size - top->GetEnd()));
    return false;
  }
  // The one chunk's identifier is not looked at: its payload is its children
  // even without the container bit, so they are checked here then.
  if (!top->IsContainer() && !tzChunkCheckChildren(top, file, name)) return false;
  // Has to come before ReadPhysicsElementChunks, which repeats the same walk without testing sizes
  // or order.
  if (!CheckPhysicsElementChunks(top, file, "LoadCharacterPhysicsElements", name, /*namesMustEnd=*/true))
    return false;
  ReadPhysicsElementChunks(top, data);
  return true;
}

bool LoadCharacterPhysicsElements(const char* fileName, CharacterPhysicsData* data) {
  data->Clear();
  unsigned long size = 0;
  void* file = tzLoadEntireFile(fileName, &size, CHARACTER_PHYSICS_FILE_ALIGNMENT, AllocateStart);
  if (file == nullptr) {
    OSReport("LoadCharacterPhysicsElements: %s cannot be loaded\n", fileName);
    return false;
  }
  const bool loaded = LoadCharacterPhysicsElementsFromMemory(file, static_cast<u32>(size), fileName, data);
  // The elements were copied out, so the buffer can go whether the load succeeded or not.
  tzFree(file);
  return loaded;
}
