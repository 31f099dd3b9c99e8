// Physics element tables: the records of a character's bone volumes (".cph"
// files) and of a stadium's static primitives (its world file), one layout
// for both, 160 bytes big-endian on disc, and the reader of the ".cph" file.
//
// A ".cph" file is one chunk whose identifier is not looked at; its children
// are the element count (0x1D001, one u32) and then the elements (0x1D002,
// count records).  Other children are skipped.  A file is checked whole
// before anything is made: a damaged one leaves the table empty.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"

struct tzChunk;

// ---- constants -------------------------------------------------------------------

constexpr u32 PHYSICS_ELEMENT_BYTES = 160;
constexpr u32 PHYSICS_ELEMENT_NAME_SIZE = 32;
// Where the two names lie in a record.
constexpr u32 PHYSICS_ELEMENT_NAME_OFFSET = 64;
constexpr u32 PHYSICS_ELEMENT_PARENT_NAME_OFFSET = 100;

// The children of an element container (a ".cph" file's one chunk, or a
// world file's static physics), compared with the alignment bits cleared.
constexpr u32 PHYSICS_ELEMENT_COUNT_CHUNK = 0x1D001u;
constexpr u32 PHYSICS_ELEMENT_RECORDS_CHUNK = 0x1D002u;

// Primitive types; other values are ignored by the readers of the table.
constexpr u32 PHYSICS_ELEMENT_SPHERE = 1;
constexpr u32 PHYSICS_ELEMENT_CAPSULE = 2;
constexpr u32 PHYSICS_ELEMENT_FINITE_PLANE = 4;

// The alignment of the buffer a ".cph" file is loaded into.
constexpr u32 CHARACTER_PHYSICS_FILE_ALIGNMENT = 32;

// ---- records ----------------------------------------------------------------------

// One element in host order.
struct CharacterPhysicsElement {
  tzMatrix4 matLocalToParent;                  // relative to the parent bone, or the world
  char szName[PHYSICS_ELEMENT_NAME_SIZE];      // zero-terminated
  u32 uHashID;
  char szParentName[PHYSICS_ELEMENT_NAME_SIZE];
  u32 uParentHashID;
  u32 uPrimitiveType;
  f32 fWidth;    // finite plane: full width
  f32 fLength;   // finite plane: full length
  f32 fHeight;   // capsule: cylinder length
  f32 fRadius;   // sphere and capsule
  u32 uReserved;
};
static_assert(sizeof(CharacterPhysicsElement) == PHYSICS_ELEMENT_BYTES, "an element is its disc record's size");

// The loaded table.
class CharacterPhysicsData {
public:
  // An empty table, or one of count zeroed elements.
  CharacterPhysicsData() = default;
  explicit CharacterPhysicsData(u32 count);
  // Frees the elements.
  virtual ~CharacterPhysicsData();
  CharacterPhysicsData(const CharacterPhysicsData&) = delete;
  CharacterPhysicsData& operator=(const CharacterPhysicsData&) = delete;

  // Frees the elements: the table is empty again.
  void Clear();

  u32 physicsElementCount = 0;
  CharacterPhysicsElement* pPhysicsElements = nullptr;   // owned
};

// One element from its 160-byte big-endian record; both names end within
// their 32 bytes.
void ReadCharacterPhysicsElement(const u8* record, CharacterPhysicsElement& out);

// ---- element containers ---------------------------------------------------------------

// Call on the children of an element container already known to lie inside
// its file: one count (a second one is refused), the elements after it and
// never before, as many bytes of them as the count needs, and elements
// whenever the count is not 0.  With namesMustEnd each record's two names
// must end within their 32 bytes.  False with a report that begins with
// `who` and names the file and the offending chunk's offset.
bool CheckPhysicsElementChunks(const tzChunk* container, const void* file, const char* who, const char* name,
                               bool namesMustEnd);

// ---- ".cph" files ---------------------------------------------------------------------------

// Loads the whole file into a 32-byte-aligned buffer and fills the table from
// it.  False, reported, when the file cannot be loaded or is refused; the
// table is then empty.
bool LoadCharacterPhysicsElements(const char* fileName, CharacterPhysicsData* data);
// The same over a file already in memory on a 32-byte boundary (name for the
// reports); the buffer is not kept.
bool LoadCharacterPhysicsElementsFromMemory(const void* file, u32 size, const char* name,
                                            CharacterPhysicsData* data);
