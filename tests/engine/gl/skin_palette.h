// What the matrix-palette path of a skinned packet puts where: the palette
// records the frame send loads, and every drawn vertex transformed by the
// record its matrix slot names.  Shared by the skin mesh tests, which compare
// it with the processor path, with the bone matrices they pose.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxframe.h"

namespace skintest {

// The two skinning paths are float arithmetic over the same matrices; their
// positions may differ by rounding only, up to this.
constexpr f32 kPathTolerance = 1e-4f;

inline tzMatrix4 Translation(f32 x, f32 y, f32 z) {
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(tzVector3{{{x, y, z}}});
  return m;
}

// One drawn vertex: its index into the packet's vertices and its position
// after the palette matrix.
struct PaletteVertex {
  u32 index;
  f32 pos[3];
};

// The packet's palette records as its skin user data holds them (a count, then the records).
inline std::vector<GLSkinUserData> PaletteRecords(const glModelPacket& packet) {
  const u8* payload = static_cast<const u8*>(glUserGetData(packet.userData[GLUD_Skin]));
  u32 count;
  std::memcpy(&count, payload, 4);
  std::vector<GLSkinUserData> records(count);
  std::memcpy(records.data(), payload + 4, count * sizeof(GLSkinUserData));
  return records;
}

// Fills `out` with every drawn vertex of a palette packet, in display-list
// order; fails when the packet has no skin data or a vertex names a slot
// that no record loads.
inline testing::AssertionResult PaletteVertices(const glModelPacket& packet, std::vector<PaletteVertex>& out) {
  out.clear();
  if (!glUserHasType(GLUD_Skin, &packet)) return testing::AssertionFailure() << "the packet has no skin data";
  const std::vector<GLSkinUserData> records = PaletteRecords(packet);
  const u8* list = dlGetDisplayList(packet.indexBuffer);
  if (list == nullptr) return testing::AssertionFailure() << "the packet has no display list";
  const u16* indices = dlGetIndices(packet.indexBuffer);
  const u32 step = 2u * packet.numStreams - 1u;
  const f32* vertexData = static_cast<const f32*>(packet.streams[0].address);
  for (u32 v = 0; v < packet.numVertices; ++v) {
    const s32 slot = list[3 + step * v];
    const GLSkinUserData* record = nullptr;
    for (const GLSkinUserData& r : records)
      if (r.reg + GLX_SKIN_SLOT_OFFSET == slot) record = &r;
    if (record == nullptr) return testing::AssertionFailure() << "vertex " << v << " names slot " << slot;
    PaletteVertex pv;
    pv.index = indices != nullptr ? indices[v] : v;
    const f32* p = vertexData + pv.index * (packet.streams[0].stride / 4);
    for (int row = 0; row < 3; ++row) {
      const f32* m = record->mat + 4 * row;
      pv.pos[row] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
    }
    out.push_back(pv);
  }
  return testing::AssertionSuccess();
}

}  // namespace skintest
