// Physics element tables: the records of a character's bone volumes (".cph"
// files) and of a stadium's static primitives (its world file), one layout
// for both, 160 bytes big-endian on disc.
//
// Interim: the table and its record reader only; the character body that
// loads ".cph" files comes with the character physics.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"

// ---- constants -------------------------------------------------------------------

constexpr u32 PHYSICS_ELEMENT_BYTES = 160;
constexpr u32 PHYSICS_ELEMENT_NAME_SIZE = 32;

// Primitive types; other values are ignored by the readers of the table.
constexpr u32 PHYSICS_ELEMENT_SPHERE = 1;
constexpr u32 PHYSICS_ELEMENT_CAPSULE = 2;
constexpr u32 PHYSICS_ELEMENT_FINITE_PLANE = 4;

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

  u32 physicsElementCount = 0;
  CharacterPhysicsElement* pPhysicsElements = nullptr;   // owned
};

// One element from its 160-byte big-endian record; both names end within
// their 32 bytes.
void ReadCharacterPhysicsElement(const u8* record, CharacterPhysicsElement& out);
