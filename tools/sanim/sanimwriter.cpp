// The animation writer: header, name, key tables, root track, one container
// per node, then the morph tables and the node property words.
#include <cmath>

#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

namespace {

// The ids count up by one from 0x17001 to 0x1700B, so a name put in the middle would change the id
// of each chunk after it.
enum : uint32_t {
  kAnimHeader = 0x17001, kAnimName, kAnimRotTable, kAnimTransTable, kAnimScaleTable, kAnimRootRot, kAnimRootTrans,
  kAnimMorphCounts, kAnimMorphIds, kAnimMorphKeys, kAnimProperties,
};
constexpr uint32_t kSkippedChunk = 0x1001;
// 1.0 is stored as 16384, which leaves room for values from -2 to just under 2.
constexpr float kQuatScale = 16384.0f;
// 1.0 is stored as 4096, so scales from -8 to just under 8 fit; 8.0 would be 32768 and is refused.
constexpr float kScaleScale = 4096.0f;

// A float in fixed point, rounded to nearest; false when it does not fit 16 bits.
bool Fixed16(float value, float scale, uint16_t* out) {
  const long v = std::lround(value * scale);
  if (v < -32768 || v > 32767) return false;
  *out = static_cast<uint16_t>(static_cast<int16_t>(v));
  return true;
}

}  // namespace

// Works in two passes: the first checks every channel and encodes it into byte arrays, the second
// writes the chunks. A fault therefore leaves the builder as it was, with no container half open.
void WriteAnimation(ChunkBuilder& out, const Animation& anim, std::vector<std::string>* errors) {
  const std::string what = "animation " + anim.name + ": ";
  const size_t before = errors->size();
  if (anim.numKeys == 0) errors->push_back(what + "no keys");
  if (anim.morphs.size() > static_cast<size_t>(kMaxMorphChannels)) errors->push_back(what + "more than 8 morph channels");
  if (anim.rootTrans.size() != 3 * anim.rootRot.size()) errors->push_back(what + "root rotation and translation key counts differ");
  for (const MorphChannel& m : anim.morphs) {
    if (m.keys.empty()) errors->push_back(what + "a morph channel without keys");
  }
  const uint32_t n = static_cast<uint32_t>(anim.nodes.size());
  std::vector<std::vector<uint8_t>> rot(n), trans(n), scale(n);
  for (uint32_t i = 0; i < n; ++i) {
    const NodeChannels& node = anim.nodes[i];
    const std::string where = what + "node " + std::to_string(i) + ": ";
    // Keys a channel must hold: one when its constant bit is set, else the animation's count. With
    // 21 keys a quaternion channel has 84 values, or 4 when constant. An empty channel is accepted
    // too.
    auto expect = [&](uint32_t bit) -> size_t { return (node.properties & bit) != 0 ? 1 : anim.numKeys; };
    if ((node.properties & kPropRotAroundZ) != 0) {
      if (!node.rotQuats.empty()) errors->push_back(where + "quaternion keys on a z-only channel");
      if (!node.rotAngles.empty() && node.rotAngles.size() != expect(kPropRotConstant)) errors->push_back(where + "wrong rotation key count");
      for (uint16_t a : node.rotAngles) PutU16(rot[i], a);
    } else {
      if (!node.rotAngles.empty()) errors->push_back(where + "angle keys without the z-only bit");
      if (!node.rotQuats.empty() && node.rotQuats.size() != 4 * expect(kPropRotConstant)) errors->push_back(where + "wrong rotation key count");
      for (float v : node.rotQuats) {
        uint16_t fixed = 0;
        // On a failure zero is still appended, but the bytes are dropped by the return after the
        // loop, so all faults get reported in one run.
        if (!Fixed16(v, kQuatScale, &fixed)) errors->push_back(where + "quaternion component out of range");
        PutU16(rot[i], fixed);
      }
    }
    if (!node.trans.empty() && node.trans.size() != 3 * expect(kPropTransConstant)) errors->push_back(where + "wrong translation key count");
    for (float v : node.trans) PutF32(trans[i], v);
    if (!node.scale.empty() && node.scale.size() != 3 * expect(kPropScaleConstant)) errors->push_back(where + "wrong scale key count");
    for (float v : node.scale) {
      uint16_t fixed = 0;
      if (!Fixed16(v, kScaleScale, &fixed)) errors->push_back(where + "scale out of range");
      PutU16(scale[i], fixed);
    }
  }
  if (errors->size() != before) return;

  // The header comes to 18 words of 4 bytes, zero placeholders included; dropping one would move
  // every field behind it.
  std::vector<uint8_t> header, name, table, rootRot, rootTrans, counts, ids, keys, properties;
  PutU32(header, 0);   // name address, set at load
  PutU32(header, NameHash(anim.name));
  PutU32(header, anim.numKeys);
  PutU32(header, n);
  PutU32(header, static_cast<uint32_t>(anim.morphs.size()));
  for (int k = 0; k < 4; ++k) PutU32(header, 0);   // properties, rotation, scale, translation addresses
  PutU32(header, static_cast<uint32_t>(anim.rootRot.size()));
  for (int k = 0; k < 6; ++k) PutU32(header, 0);   // root, morph and callback addresses
  PutF32(header, 0.0f);                            // linear speed, computed at load
  PutU32(header, anim.hierarchySignature);
  PutText(name, anim.name);
  // One zero word per node; the same bytes serve as the rotation, translation and scale tables.
  for (uint32_t i = 0; i < n; ++i) PutU32(table, 0);
  for (uint16_t a : anim.rootRot) PutU16(rootRot, a);
  for (float v : anim.rootTrans) PutF32(rootTrans, v);
  for (const MorphChannel& m : anim.morphs) {
    PutU32(counts, static_cast<uint32_t>(m.keys.size()));
    PutU32(ids, m.id);
    // The channels' keys are joined without separators, and the counts tell them apart: counts 3
    // and 2 mean the first three bytes are the first channel's.
    keys.insert(keys.end(), m.keys.begin(), m.keys.end());
  }
  for (const NodeChannels& node : anim.nodes) PutU32(properties, node.properties);

  out.Open(kAnimationContainer);
  out.Leaf(kAnimHeader, header);
  out.Leaf(kAnimName, name);
  out.Leaf(kAnimRotTable, table);
  out.Leaf(kAnimTransTable, table);
  out.Leaf(kAnimScaleTable, table);
  out.Leaf(kAnimRootRot, rootRot);
  out.Leaf(kAnimRootTrans, rootTrans);
  for (uint32_t i = 0; i < n; ++i) {
    // The whole list is searched for each node, so its order does not matter; an index listed
    // twice writes two chunks, and one of n or more writes none.
    for (uint32_t skipped : anim.skippedBefore) {
      if (skipped == i) out.Leaf(kSkippedChunk, {});
    }
    // A node without keys still gets its container, empty, so that containers keep matching node
    // indices.
    out.Open(kAnimNodeContainer);
    if (!rot[i].empty()) out.Leaf(kRotKeysChunk, rot[i]);
    if (!trans[i].empty()) out.Leaf(kTransKeysChunk, trans[i]);
    if (!scale[i].empty()) out.Leaf(kScaleKeysChunk, scale[i]);
    out.Close();
  }
  out.Leaf(kAnimMorphCounts, counts);
  out.Leaf(kAnimMorphIds, ids);
  out.Leaf(kAnimMorphKeys, keys);
  out.Leaf(kAnimProperties, properties);
  out.Close();
}

}  // namespace tools::sanim
