// GL shader constants: one name-hash map per level.
#include "engine/global/src/gl/glconstant.h"

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

namespace {

// Keeps named four-float values in one map per level, keyed by the hash of the name, so two names
// with equal hashes are the same constant. Set and get both hash the name and go through Lookup,
// which searches from the current level down to 0. The marker functions move the current level
// that all of them share. Start-up has to run first, because the other entry points refuse to work
// until it has made the maps.
typedef tzAVLTree<u32, tzVector4> ConstantMap;

// Made by the first start-up and kept for the program's life.
ConstantMap* constants[GL_CONSTANT_LEVELS] = {};
s32 level = 0;
const tzVector4 vZero = {{{0.0f, 0.0f, 0.0f, 0.0f}}};

// Testing level 0 is enough, because start-up makes the maps of all levels in one loop.
bool Started(const char* caller) {
  if (constants[0] != nullptr) return true;
  OSReport("%s: refused: the GL constants are not started\n", caller);
  return false;
}

// The value held for the hash at the current level or below, or null.
tzVector4* Lookup(u32 hash) {
  // The index is signed so that the loop can end by stepping below level 0.
  for (s32 l = level; l >= 0; --l) {
    tzVector4* value = nullptr;
    if (constants[l]->Find(hash, &value)) return value;
  }
  return nullptr;
}

}  // namespace

// ---- start-up and levels ------------------------------------------------------------------------

void gl_ConstantStartup() {
  for (ConstantMap*& map : constants) {
    if (map == nullptr) {
      map = new ConstantMap;
    } else {
      // A repeated start-up empties the existing map and keeps its allocation.
      map->Clear();
    }
  }
  level = 0;
}

void gl_ConstantMarkerAdvance() {
  if (!Started("gl_ConstantMarkerAdvance")) return;
  // With 16 levels the last valid index is 15, so an advance from level 15 is refused.
  if (level + 1 >= GL_CONSTANT_LEVELS) {
    OSReport("gl_ConstantMarkerAdvance: refused: all %d constant levels are open; new constants stay at level %d\n",
             GL_CONSTANT_LEVELS, level);
    return;
  }
  ++level;
}

void gl_ConstantMarkerBackup(int target) {
  if (!Started("gl_ConstantMarkerBackup")) return;
  if (target < 0 || target > level) {
    OSReport("gl_ConstantMarkerBackup: level %d refused: the current level is %d\n", target, level);
    return;
  }
  // Each level is cleared before stepping down, so the target keeps its entries: going from 3 back
  // to 1 clears 3 and 2. A target equal to the current level clears nothing.
  while (level != target) {
    constants[level]->Clear();
    --level;
  }
}

// ---- values ------------------------------------------------------------------------------------------------

void glConstantSet(const char* name, const tzVector4& value) {
  if (name == nullptr) {
    OSReport("glConstantSet: a constant without a name refused\n");
    return;
  }
  if (!Started("glConstantSet")) return;
  const u32 hash = tzStringHash(name);
  if (tzVector4* held = Lookup(hash)) {
    *held = value;
    return;
  }
  constants[level]->Add(hash, value);
}

tzVector4 glConstantGet(const char* name) {
  tzVector4 value = vZero;
  glConstantGet(name, value);
  return value;
}

bool glConstantGet(const char* name, tzVector4& out) {
  if (name == nullptr) {
    OSReport("glConstantGet: a constant without a name refused\n");
    return false;
  }
  if (!Started("glConstantGet")) return false;
  const tzVector4* held = Lookup(tzStringHash(name));
  if (held == nullptr) return false;
  out = *held;
  return true;
}
