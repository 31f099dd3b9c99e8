// The simple skinned body: limb boxes, the blended torso and the morphing head.
#include "tools/glg/glgbody.h"

#include <algorithm>
#include <cmath>

namespace tools::glg {

namespace {

// Half the thickness of a limb box, and of the torso.
constexpr float kLimbHalfWidth = 0.045f;
constexpr float kTorsoHalfWidth = 0.14f;
constexpr float kHeadHalfSize = 0.11f;
// Bones one palette-skinned packet may name.
constexpr std::size_t kPacketBones = 9;
constexpr std::uint16_t kWeightOne = 0xFFFF;
constexpr std::uint8_t kSkinTone[4] = {0xD8, 0xA8, 0x80, 0xFF};

struct Box {
  float low[3];
  float high[3];
};

// A box packet between two corners, untextured, with normals and colours.
GlgPacket BoxPacket(const Box& box) {
  GlgPacket p = GlgBox(2.0f);   // corners at -1 and +1
  p.streams = GLG_NORMALS | GLG_COLOURS;
  for (GlgVertex& v : p.vertices) {
    for (int k = 0; k < 3; ++k) {
      const float t = (v.position[k] + 1.0f) / 2.0f;
      v.position[k] = box.low[k] + t * (box.high[k] - box.low[k]);
    }
    std::copy(std::begin(kSkinTone), std::end(kSkinTone), v.colour);
  }
  return p;
}

// A packet with box's settings and no vertices, to gather several boxes in.
GlgPacket EmptyLike(const GlgPacket& box) {
  GlgPacket p = box;
  p.vertices.clear();
  p.indices.clear();
  p.boneSlots.clear();
  return p;
}

// The axis-aligned box around the segment from a to b, `half` thick.
Box AroundSegment(const float* a, const float* b, float half) {
  Box box;
  for (int k = 0; k < 3; ++k) {
    box.low[k] = std::min(a[k], b[k]) - half;
    box.high[k] = std::max(a[k], b[k]) + half;
  }
  return box;
}

int Find(const std::vector<GlgBodyJoint>& joints, const char* name, std::vector<std::string>* errors) {
  for (std::size_t i = 0; i < joints.size(); ++i)
    if (joints[i].name == name) return static_cast<int>(i);
  errors->push_back(std::string("the body needs the joint \"") + name + "\"");
  return -1;
}

// Appends packet p's vertices to the processor's list, each weighted by
// `weight(position)` between the matrices lo and hi of the first bone map.
template <typename Weight>
void AddSoftware(GlgSkin& skin, const GlgPacket& p, std::size_t lo, std::size_t hi, Weight weight) {
  for (const GlgVertex& v : p.vertices) {
    GlgSkinVertex sv;
    for (int k = 0; k < 3; ++k) {
      sv.position[k] = v.position[k];
      sv.normal[k] = static_cast<std::int8_t>(std::lround(v.normal[k] * 64.0f));
    }
    const std::uint16_t index = static_cast<std::uint16_t>(skin.vertices.size());
    skin.vertices.push_back(sv);
    const float w = weight(v.position);
    const std::uint16_t high = static_cast<std::uint16_t>(std::lround(w * kWeightOne));
    if (high < kWeightOne)
      skin.pairLists[lo].push_back(GlgSkinPair{index, static_cast<std::uint16_t>(kWeightOne - high)});
    if (high > 0) skin.pairLists[hi].push_back(GlgSkinPair{index, high});
  }
}

}  // namespace

GlgGroup GlgSkinnedBody(const std::string& name, const std::vector<GlgBodyJoint>& joints, GlgBodySkinning skinning,
                        std::vector<std::string>* errors) {
  GlgGroup g;
  const int spine = Find(joints, "bip01 spine", errors), spine1 = Find(joints, "bip01 spine1", errors);
  const int neck = Find(joints, "bip01 neck", errors), head = Find(joints, "bip01 head", errors);
  if (spine < 0 || spine1 < 0 || neck < 0 || head < 0) return g;

  GlgModel model{name, {}};
  g.hasSkin = true;
  GlgSkin& skin = g.skin;
  for (const GlgBodyJoint& j : joints) {
    GlgBoneMatrix bone;
    bone.key = j.key;
    for (int k = 0; k < 3; ++k) bone.matrix[12 + k] = j.position[k];
    skin.bones.push_back(bone);
  }
  // The first bone map: every joint, matrix i for joint i.
  skin.boneMaps.emplace_back();
  for (std::size_t i = 0; i < joints.size(); ++i)
    skin.boneMaps[0].push_back(GlgBoneMapEntry{joints[i].key, static_cast<std::uint32_t>(i)});
  skin.pairLists.resize(joints.size());

  // Limbs: a box along every bone below the neck that has length, bound to
  // the joint it hangs from.  The torso and head have their own shapes.
  struct Limb {
    Box box;
    std::size_t bone;
  };
  std::vector<Limb> limbs;
  for (std::size_t i = 0; i < joints.size(); ++i) {
    const int parent = joints[i].parent;
    // Props and the ball are not body parts.
    if (joints[i].name.rfind("bip01", 0) != 0) continue;
    if (parent < 0 || parent == spine || parent == neck || parent == head || static_cast<int>(i) == spine1) continue;
    const float* a = joints[parent].position;
    const float* b = joints[i].position;
    const float length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    if (length < 1e-3f) continue;
    limbs.push_back(Limb{AroundSegment(a, b, kLimbHalfWidth), static_cast<std::size_t>(parent)});
  }

  if (skinning == GlgBodySkinning::Processor) {
    // One processor packet holding every limb box, then torso and head.
    GlgPacket all;
    for (const Limb& limb : limbs) {
      const GlgPacket box = BoxPacket(limb.box);
      const std::uint16_t base = static_cast<std::uint16_t>(all.vertices.size());
      if (all.vertices.empty()) all = EmptyLike(box);
      all.vertices.insert(all.vertices.end(), box.vertices.begin(), box.vertices.end());
      for (std::uint16_t i : box.indices) all.indices.push_back(static_cast<std::uint16_t>(base + i));
      AddSoftware(skin, box, limb.bone, limb.bone, [](const float*) { return 0.0f; });
    }
    model.packets.push_back(all);
    skin.boneMaps.emplace_back();   // that packet's map: unused, it is not drawn through the palette
  } else {
    // Palette packets of at most nine bones each; a box's vertices all name its bone.
    for (std::size_t first = 0; first < limbs.size();) {
      GlgPacket packet;
      std::vector<std::size_t> bones;
      std::size_t l = first;
      for (; l < limbs.size(); ++l) {
        auto it = std::find(bones.begin(), bones.end(), limbs[l].bone);
        if (it == bones.end() && bones.size() == kPacketBones) break;
        if (it == bones.end()) bones.push_back(limbs[l].bone);
        const std::uint8_t slot =
            static_cast<std::uint8_t>(std::find(bones.begin(), bones.end(), limbs[l].bone) - bones.begin());
        const GlgPacket box = BoxPacket(limbs[l].box);
        const std::uint16_t base = static_cast<std::uint16_t>(packet.vertices.size());
        if (packet.vertices.empty()) packet = EmptyLike(box);
        packet.vertices.insert(packet.vertices.end(), box.vertices.begin(), box.vertices.end());
        for (std::uint16_t i : box.indices) {
          packet.indices.push_back(static_cast<std::uint16_t>(base + i));
          packet.boneSlots.push_back(slot);
        }
      }
      packet.skinned = true;
      model.packets.push_back(packet);
      std::vector<GlgBoneMapEntry> map;
      for (std::size_t s = 0; s < bones.size(); ++s)
        map.push_back(GlgBoneMapEntry{joints[bones[s]].key, static_cast<std::uint32_t>(s)});
      skin.boneMaps.push_back(map);
      first = l;
    }
  }

  // The torso from the spine to the neck, its weights moving from the spine
  // to spine1 with height; the head bound to the head joint, with its morph.
  const GlgBodyJoint& s0 = joints[spine];
  const GlgBodyJoint& s1 = joints[spine1];
  const float* top = joints[neck].position;
  Box torso = AroundSegment(s0.position, top, kTorsoHalfWidth);
  GlgPacket body = BoxPacket(torso);
  const std::size_t torsoStart = skin.vertices.size();
  const float z0 = s0.position[2], z1 = s1.position[2];
  AddSoftware(skin, body, static_cast<std::size_t>(spine), static_cast<std::size_t>(spine1), [&](const float* p) {
    const float t = (p[2] - z0) / (z1 - z0);
    return t < 0 ? 0.0f : t > 1 ? 1.0f : t;
  });
  const float* h = joints[head].position;
  const Box headBox{{h[0] - kHeadHalfSize, h[1] - kHeadHalfSize, h[2]},
                    {h[0] + kHeadHalfSize, h[1] + kHeadHalfSize, h[2] + 2 * kHeadHalfSize}};
  const GlgPacket headPacket = BoxPacket(headBox);
  const std::size_t headStart = skin.vertices.size();
  AddSoftware(skin, headPacket, static_cast<std::size_t>(head), static_cast<std::size_t>(head),
              [](const float*) { return 0.0f; });
  const std::uint16_t base = static_cast<std::uint16_t>(body.vertices.size());
  body.vertices.insert(body.vertices.end(), headPacket.vertices.begin(), headPacket.vertices.end());
  for (std::uint16_t i : headPacket.indices) body.indices.push_back(static_cast<std::uint16_t>(base + i));

  GlgMorph swell;
  swell.id = GLG_BODY_MORPH_ID;
  for (std::size_t v = headStart; v < skin.vertices.size(); ++v)
    if (skin.vertices[v].position[2] > h[2] + kHeadHalfSize)
      swell.deltas.push_back(GlgMorphDelta{{0, 0, GLG_BODY_HEAD_SWELL}, static_cast<std::int32_t>(v)});
  skin.morphs.push_back(swell);
  skin.baseVertices = static_cast<std::uint32_t>(skin.vertices.size());

  if (skinning == GlgBodySkinning::Processor) {
    // Torso and head join the one processor packet.
    GlgPacket& all = model.packets.front();
    const std::uint16_t at = static_cast<std::uint16_t>(all.vertices.size());
    all.vertices.insert(all.vertices.end(), body.vertices.begin(), body.vertices.end());
    for (std::uint16_t i : body.indices) all.indices.push_back(static_cast<std::uint16_t>(at + i));
    if (all.vertices.size() != skin.vertices.size() || torsoStart != at)
      errors->push_back("the body's processor packet does not match its vertices");
  } else {
    // The processor packet goes last, so its vertices index the skin's list
    // from the torso on: the list holds only torso and head here.
    if (torsoStart != 0) errors->push_back("the body's processor vertices do not start at the torso");
    model.packets.push_back(body);
    skin.boneMaps.emplace_back();
  }
  g.models.push_back(model);
  return g;
}

}  // namespace tools::glg
