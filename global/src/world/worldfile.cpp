// The world object file: the whole tree and every payload is checked against
// what is read from it before anything is made, then objects, lights, helpers,
// path helpers and the static physics table are made in file order.
#include <cstdio>
#include <cstring>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "global/src/gamerender/lighteffects.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/world/world.h"

namespace {

// Characters of an effects group name taken from a helper.
constexpr u32 kEffectNameSize = 256;

tzMatrix4 ReadMatrix(const u8* p) {
  tzMatrix4 m;
  // Float i lies at byte 4 * i, so the caller must have 64 bytes left. For an object's matrix at
  // 0xA0 the translation's x is float 12, at 0xA0 + 0x30 = 0xD0, and the last float ends at 0xE0,
  // exactly WLD_OBJECT_BYTES.
  for (u32 i = 0; i < 16; ++i) m.e[i] = tzReadBigF32(p + 4 * i);
  return m;
}

// A name field of at most `bytes` bytes, ended within them.
void CopyName(char* out, u32 outSize, const u8* field, u32 bytes) {
  u32 n = 0;
  // One place is kept for the terminator, so outSize must be at least 1. A 64-byte field without a
  // terminator, copied into 64 characters, yields its first 63.
  while (n < bytes && n + 1 < outSize && field[n] != '\0') {
    out[n] = static_cast<char>(field[n]);
    ++n;
  }
  out[n] = '\0';
}

// Case-blind comparison of the prefix's length.
bool StartsWithNoCase(const char* text, const char* prefix) {
  // A text shorter than the prefix fails at its own terminator, so it is not read past its end.
  for (; *prefix != '\0'; ++prefix, ++text)
    if (tzToLower(*text) != tzToLower(*prefix)) return false;
  return true;
}

long Offset(const void* chunk, const void* file) {
  return static_cast<long>(static_cast<const u8*>(chunk) - static_cast<const u8*>(file));
}

}  // namespace

// ---- checks -----------------------------------------------------------------------------

bool World::CheckObjectFile(const tzChunk* top, const void* file, const char* name) const {
  // Has to pass before the loop below follows GetNext from child to child.
  if (!tzChunkCheckChildren(top, file, name)) return false;
  const u8* end = top->GetEnd();
  for (const tzChunk* c = top->GetFirstChild(); reinterpret_cast<const u8*>(c) < end; c = c->GetNext()) {
    u32 need = 0;
    const char* what = nullptr;
    switch (c->GetType()) {
      case WLD_CHUNK_OBJECT: need = WLD_OBJECT_BYTES, what = "object"; break;
      case WLD_CHUNK_LIGHT: need = WLD_LIGHT_BYTES, what = "light"; break;
      case WLD_CHUNK_HELPER: need = WLD_HELPER_BYTES, what = "helper"; break;
      case WLD_CHUNK_PATH_HELPER: need = WLD_PATH_HELPER_BYTES, what = "path helper"; break;
      default: break;
    }
    // Types outside the switch leave what null and skip this test. A container is refused because
    // the readers take the payload as flat bytes at fixed offsets. A light of 0x98 bytes is
    // refused too: its last float starts at 0x98 and needs the payload to reach 0x9C.
    if (what != nullptr && (c->IsContainer() || c->GetDataSize() < need)) {
      OSReport("World: %s: the %s chunk at offset %ld holds %u bytes of the %u read\n",
               name, what, Offset(c, file), static_cast<unsigned>(c->GetDataSize()),
               static_cast<unsigned>(need));
      return false;
    }
    // ReadStaticPhysics tests no sizes itself, so the container's contents have to be checked
    // here.
    if (c->GetType() == WLD_CHUNK_STATIC_PHYSICS &&
        !CheckPhysicsElementChunks(c, file, "World", name, /*namesMustEnd=*/false))
      return false;
  }
  return true;
}

// ---- reading --------------------------------------------------------------------------------

bool World::LoadObjectData(const char* name) {
  char path[256];
  std::snprintf(path, sizeof path, WORLD_OBJECT_FILE_PATTERN, name);
  OSReport("Loading world object file: %s\n", path);
  unsigned long size = 0;
  void* file = tzLoadEntireFile(path, &size, 32, AllocateStart);
  if (file == nullptr) {
    OSReport("Error: Failed to load world object data '%s'\n", path);
    return false;
  }
  const bool loaded = LoadObjectDataFromMemory(file, static_cast<u32>(size), path);
  // Nothing keeps pointers into the file.
  tzFree(file);
  return loaded;
}

bool World::LoadObjectDataFromMemory(const void* file, u32 size, const char* path) {
  const tzChunk* top = static_cast<const tzChunk*>(file);
  // The left test comes first for two reasons: the header is read only when the file holds one,
  // and the subtraction cannot wrap below zero.
  const bool fits = size >= TZ_CHUNK_HEADER_BYTES && top->GetSize() <= size - TZ_CHUNK_HEADER_BYTES;
  if (!fits) {
    OSReport("World: %s: the first chunk at offset 0 does not fit the file's %u bytes\n", path,
             static_cast<unsigned>(size));
  }
  // When the first chunk does not fit, the short circuit keeps CheckObjectFile from walking it.
  if (!fits || !CheckObjectFile(top, file, path)) {
    OSReport("Error: Failed to load world object data '%s'\n", path);
    return false;
  }
  // A second walk over the same children, now making things. The readers rely on the sizes checked
  // above, and when hashes repeat among lights or among helpers, the earlier chunk keeps its
  // place.
  for (const tzChunk* c = top->GetFirstChild(); reinterpret_cast<const u8*>(c) < top->GetEnd(); c = c->GetNext()) {
    const u8* payload = c->GetData();
    switch (c->GetType()) {
      case WLD_CHUNK_OBJECT: ReadObjectChunk(payload); break;
      case WLD_CHUNK_LIGHT: ReadLightChunk(payload); break;
      case WLD_CHUNK_HELPER: ReadHelperChunk(payload); break;
      case WLD_CHUNK_PATH_HELPER: CreateHelperObjFromChunk(c); break;
      case WLD_CHUNK_STATIC_PHYSICS: ReadStaticPhysics(c); break;
      default: break;
    }
  }
  // Bits follow hash order, not file order, so they can be given only when every light is in the
  // map. Loading another file into the same world numbers all its lights afresh.
  AssignLightBits();
  return true;
}

void World::ReadObjectChunk(const u8* p) {
  // Lives on the stack, so HandleObjectCreation must not keep its address. m_v3Offset has no field
  // in the chunk and stays zero. The call's result is not used: an object that is not made does
  // not stop the load.
  WorldObjectData data;
  data.m_uHashID = tzReadBigU32(p + 0x80);
  data.m_uModelHash = tzReadBigU32(p + 0x84);
  data.m_uShadowVolumeHash = tzReadBigU32(p + 0x8C);
  data.m_uCreationFlags = tzReadBigU32(p + 0x90);
  data.m_uRenderLayer = tzReadBigU32(p + 0x94);
  data.m_fBoundingRadius = tzReadBigF32(p + 0x98);
  data.m_WorldMatrix = ReadMatrix(p + 0xA0);
  HandleObjectCreation(&data);
}

void World::ReadLightChunk(const u8* p) {
  // m_fSquaredRadius keeps its default of 0 here, and m_uLightBit stays 0 until AssignLightBits
  // runs.
  LightObject* light = new LightObject;
  light->m_uHashID = tzReadBigU32(p + 0x40);
  light->m_fIntensity = tzReadBigF32(p + 0x44);
  light->m_fFarAttenStart = tzReadBigF32(p + 0x48);
  light->m_fFarAttenEnd = tzReadBigF32(p + 0x4C);
  light->m_Colour = tzFloatColour{{tzReadBigF32(p + 0x50), tzReadBigF32(p + 0x54), tzReadBigF32(p + 0x58), 0.0f}};
  light->m_uEmitFlags = tzReadBigU32(p + 0x5C);
  light->m_v3Position = tzVector3{tzReadBigF32(p + 0x90), tzReadBigF32(p + 0x94), tzReadBigF32(p + 0x98)};
  // Not below the threshold: a NaN intensity lights nothing either.
  if (!(light->m_fIntensity >= LIGHT_MIN_INTENSITY)) light->m_uEmitFlags |= LF_NOLIGHT;
  // On success the map holds the light and the world's destructor deletes it; a refused light is
  // still ours to delete.
  if (!m_lightMap.Add(light->m_uHashID, light)) {
    OSReport("World: a second light of hash 0x%08X is refused\n",
             static_cast<unsigned>(light->m_uHashID));
    delete light;
  }
}

void World::ReadHelperChunk(const u8* p) {
  char name[WLD_HELPER_NAME_BYTES];
  CopyName(name, sizeof name, p, WLD_HELPER_NAME_BYTES);
  const tzMatrix4 matrix = ReadMatrix(p + 0x60);
  // The prefix may stand anywhere in the name, but its case must match.
  if (const char* fx = std::strstr(name, WORLD_PERSISTENT_FX_PREFIX)) {
    char group[kEffectNameSize];
    std::snprintf(group, sizeof group, "%s", fx + std::strlen(WORLD_PERSISTENT_FX_PREFIX));
    // The group name ends at the next underscore: "fx_persistent_steam_01" asks for the group
    // "steam". A group name that itself contains an underscore therefore cannot be reached from a
    // helper.
    if (char* cut = std::strchr(group, '_')) *cut = '\0';
    if (EffectsGroup* effects = fxGetGroup(group)) {
      if (EmissionController* controller = EmissionManager::Create(effects, 0)) {
        controller->SetPosition(matrix.GetTranslation());
        controller->m_uUserData = WORLD_PERSISTENT_FX_USER_DATA;
      }
    }
    // Such a helper never enters m_helperMap, even when its group is unknown, so FindHelperObject
    // will not find it by this chunk.
    return;
  }
  HelperObject* helper = new HelperObject;
  helper->m_uHashID = tzReadBigU32(p + 0x40);
  helper->m_Matrix = matrix;
  std::snprintf(helper->m_szName, sizeof helper->m_szName, "%s", name);
  if (!m_helperMap.Add(helper->m_uHashID, helper)) {
    OSReport("World: a second helper of hash 0x%08X (%s) is refused\n",
             static_cast<unsigned>(helper->m_uHashID), helper->m_szName);
    delete helper;
  }
}

void World::CreateHelperObjFromChunk(const tzChunk* chunk) {
  const u8* p = chunk->GetData();
  char path[WLD_PATH_NAME_BYTES];
  CopyName(path, sizeof path, p, WLD_PATH_NAME_BYTES);
  HelperObject* helper = new HelperObject;
  helper->m_uHashID = tzReadBigU32(p + 0x3C);
  helper->m_Matrix = ReadMatrix(p + 0x40);
  const char* slash = std::strchr(path, '/');
  // Only the first slash splits the path; without one the whole path is the helper's own name.
  const char* own = slash != nullptr ? slash + 1 : path;
  // A camera flash is stored without its parent: "stand/fx_camera_flash01" becomes
  // "fx_camera_flash01". Other named helpers keep the whole path.
  if (StartsWithNoCase(own, WORLD_CAMERA_FLASH_PREFIX)) {
    std::snprintf(helper->m_szName, sizeof helper->m_szName, "%s", own);
  } else if (const char* flare = std::strstr(path, WORLD_FLARE_PREFIX)) {
    // The flare prefix is searched for in the whole path, parent included. "stand/flare_halo_03"
    // is cut to "halo", whose first letter makes it a halo; any other first letter, or an empty
    // kind, makes a glow.
    char kind[WORLD_HELPER_NAME_SIZE];
    std::snprintf(kind, sizeof kind, "%s", flare + std::strlen(WORLD_FLARE_PREFIX));
    if (char* cut = std::strchr(kind, '_')) *cut = '\0';
    if (tzToLower(kind[0]) == 'h')
      FlareHandler::instance.AddHalo(helper->m_Matrix);
    else
      FlareHandler::instance.AddGlow(helper->m_Matrix);
    delete helper;
    return;
  } else {
    std::snprintf(helper->m_szName, sizeof helper->m_szName, "%s", path);
  }
  // This map is shared with ReadHelperChunk, so a path helper is also refused when a plain helper
  // already has its hash.
  if (!m_helperMap.Add(helper->m_uHashID, helper)) {
    OSReport("World: a second helper of hash 0x%08X (%s) is refused\n",
             static_cast<unsigned>(helper->m_uHashID), helper->m_szName);
    delete helper;
  }
}

bool World::ReadStaticPhysics(const tzChunk* container) {
  for (const tzChunk* e = container->GetFirstChild(); reinterpret_cast<const u8*>(e) < container->GetEnd();
       e = e->GetNext()) {
    if (e->GetType() == WLD_CHUNK_ELEMENT_COUNT) {
      // A later count chunk replaces the earlier table, so with several physics containers the
      // last one loaded stays.
      delete m_pPhysicsData;
      m_pPhysicsData = new CharacterPhysicsData(tzReadBigU32(e->GetData()));
    } else if (e->GetType() == WLD_CHUNK_ELEMENTS && m_pPhysicsData != nullptr) {
      // The count, not the chunk's size, bounds this loop: 3 elements read 3 x 160 = 480 bytes.
      // The count chunk must come first, since it makes the table filled here.
      const u8* record = e->GetData();
      for (u32 i = 0; i < m_pPhysicsData->physicsElementCount; ++i, record += WLD_ELEMENT_BYTES)
        ReadCharacterPhysicsElement(record, m_pPhysicsData->pPhysicsElements[i]);
    }
  }
  return true;
}

void World::AssignLightBits() {
  u32 index = 0;
  u32 unbitted = 0;
  for (tzAVLTreeIterator<u32, LightObject*> it(m_lightMap.GetRoot(), m_lightMap.GetHeight()); !it.Done(); it.Next()) {
    LightObject* light = it.Value();
    // The shift is defined only for 0 to 31, hence the guard. Lights of hashes 0x10, 0x20 and 0x30
    // get bits 1, 2 and 4; a 33rd light gets 0 but stays in the map.
    if (index < WORLD_MAX_LIGHT_BITS) {
      light->m_uLightBit = 1u << index;
    } else {
      light->m_uLightBit = 0;
      ++unbitted;
    }
    ++index;
  }
  if (unbitted > 0)
    OSReport("World: %u lights past the first %u get no light bit\n",
             static_cast<unsigned>(unbitted), static_cast<unsigned>(WORLD_MAX_LIGHT_BITS));
}
