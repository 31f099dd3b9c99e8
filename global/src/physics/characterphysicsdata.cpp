// Physics element tables and their record reader.
#include "global/src/physics/characterphysicsdata.h"

#include <cstring>

#include "engine/global/src/core/endian.h"

CharacterPhysicsData::CharacterPhysicsData(u32 count)
    : physicsElementCount(count), pPhysicsElements(count > 0 ? new CharacterPhysicsElement[count]() : nullptr) {}

CharacterPhysicsData::~CharacterPhysicsData() { delete[] pPhysicsElements; }

void ReadCharacterPhysicsElement(const u8* record, CharacterPhysicsElement& out) {
  for (u32 i = 0; i < 16; ++i) out.matLocalToParent.e[i] = tzReadBigF32(record + 4 * i);
  std::memcpy(out.szName, record + 64, PHYSICS_ELEMENT_NAME_SIZE);
  out.szName[PHYSICS_ELEMENT_NAME_SIZE - 1] = '\0';
  out.uHashID = tzReadBigU32(record + 96);
  std::memcpy(out.szParentName, record + 100, PHYSICS_ELEMENT_NAME_SIZE);
  out.szParentName[PHYSICS_ELEMENT_NAME_SIZE - 1] = '\0';
  out.uParentHashID = tzReadBigU32(record + 132);
  out.uPrimitiveType = tzReadBigU32(record + 136);
  out.fWidth = tzReadBigF32(record + 140);
  out.fLength = tzReadBigF32(record + 144);
  out.fHeight = tzReadBigF32(record + 148);
  out.fRadius = tzReadBigF32(record + 152);
  out.uReserved = tzReadBigU32(record + 156);
}
