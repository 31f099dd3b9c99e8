// Rigs: a skeleton and one animation written from a text of joints and keys.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include "tools/common/toolio.h"
#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

namespace {

// One key of a joint: the channels it sets.
struct RigKey {
  uint32_t frame = 0;
  bool hasPos = false, hasRot = false, hasScale = false;
  float pos[3] = {0, 0, 0};
  float rot[4] = {0, 0, 1, 0};   // axis (unit) and degrees: turns of more than half a circle interpolate as turns
  float scale = 1.0f;
};

// Accepts the word only when all of it is one finite number: for "2m" the read stops at the m, so
// eof() is false and the word is refused.
bool ToFloat(const std::string& word, float* out) {
  std::istringstream in(word);
  in >> *out;
  return !in.fail() && in.eof() && std::isfinite(*out);
}

bool ToFrame(const std::string& word, uint32_t* out) {
  // At most six digits, so the value stays under 1000000 and std::stoul cannot overflow; the loop
  // below also refuses signs and points.
  if (word.empty() || word.size() > 6) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  *out = static_cast<uint32_t>(std::stoul(word));
  return true;
}

// The channel's value at frame f from the keys that set it (sorted by frame):
// held before the first and after the last, linear in between.
template <class Has, class Get>
void Sample(const std::vector<RigKey>& keys, uint32_t f, Has has, Get get, float* out, int count) {
  // At least one key must pass `has`, or both pointers stay null and are dereferenced below;
  // BuildRig checks this before it samples a channel.
  const RigKey* before = nullptr;
  const RigKey* after = nullptr;
  for (const RigKey& k : keys) {
    if (!has(k)) continue;
    // The last key at or before f and the first at or after it are taken, so two keys on one frame
    // make a jump: frames before it lead to the first, and the frame itself and those after it
    // start from the second.
    if (k.frame <= f) before = &k;
    if (k.frame >= f && after == nullptr) after = &k;
  }
  // Outside the keyed range only one side is found; using it for both makes the span 0 and holds
  // its value.
  if (before == nullptr) before = after;
  if (after == nullptr) after = before;
  const float span = static_cast<float>(after->frame) - static_cast<float>(before->frame);
  // With keys 0 at frame 10 and 4 at frame 20, frame 15 gives t = 5 / 10 = 0.5 and the value 2.
  const float t = span > 0.0f ? (static_cast<float>(f) - static_cast<float>(before->frame)) / span : 0.0f;
  const float* a = get(*before);
  const float* b = get(*after);
  for (int i = 0; i < count; ++i) out[i] = a[i] * (1.0f - t) + b[i] * t;
}

// The length must not be zero. BuildRig passes the identity or a unit axis with sine and cosine,
// so this only takes out rounding.
void Normalise4(float* q) {
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (int i = 0; i < 4; ++i) q[i] /= length;
}

}  // namespace

bool BuildRig(const std::string& text, Skeleton* skeleton, Animation* anim, std::vector<std::string>* errors) {
  // The list may already hold a caller's errors, so success is judged by whether it grew during
  // this call.
  const size_t before = errors->size();
  // Keys are gathered by joint name and checked after the whole text is read, so a key line may
  // come before its joint line.
  std::map<std::string, std::vector<RigKey>> keys;
  std::vector<RigKey> rootKeys;
  std::set<std::string> joints;
  for (const ListLine& line : SplitListText(text)) {
    const std::vector<std::string>& w = line.words;
    const std::string at = "line " + std::to_string(line.number) + ": ";
    if (w[0] == "skeleton" && w.size() == 2) {
      skeleton->name = w[1];
      skeleton->hashId = LowerNameHash(w[1]);
    } else if (w[0] == "joint" && w.size() == 6) {
      Joint j;
      j.name = w[1];
      // An empty parent is how OrderJoints recognises the root, which must be the first joint
      // listed.
      j.parent = w[2] == "-" ? "" : w[2];
      bool ok = true;
      for (int k = 0; k < 3; ++k) ok = ok && ToFloat(w[3 + k], &j.offset[k]);
      if (!ok) {
        errors->push_back(at + "a joint's offset is three numbers");
        // The joint is not recorded, so key lines for it are reported as well, as keys for an
        // unknown joint.
        continue;
      }
      for (char c : j.name)
        if (c >= 'A' && c <= 'Z') ok = false;
      if (!ok) errors->push_back(at + "joint names are lower case: " + j.name);
      joints.insert(j.name);
      skeleton->joints.push_back(j);
    } else if (w[0] == "animation" && w.size() == 3) {
      anim->name = w[1];
      if (!ToFrame(w[2], &anim->numKeys) || anim->numKeys == 0) errors->push_back(at + "an animation has 1 or more keys");
    } else if (w[0] == "key" && w.size() >= 3) {
      RigKey key;
      if (!ToFrame(w[2], &key.frame)) {
        errors->push_back(at + "a key's frame is a whole number");
        continue;
      }
      bool ok = true;
      size_t i = 3;
      while (ok && i < w.size()) {
        // The size test makes sure all three numbers are there; a group cut short falls through to
        // the last branch and the key is refused.
        if (w[i] == "pos" && i + 3 < w.size()) {
          for (int k = 0; k < 3; ++k) ok = ok && ToFloat(w[i + 1 + k], &key.pos[k]);
          key.hasPos = true;
          i += 4;
        } else if (w[i] == "rot" && i + 4 < w.size()) {
          float axis[3], degrees = 0;
          for (int k = 0; k < 3; ++k) ok = ok && ToFloat(w[i + 1 + k], &axis[k]);
          ok = ok && ToFloat(w[i + 4], &degrees);
          const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
          // A zero axis has no direction, and its length is the divisor below.
          ok = ok && length > 0.0f;
          if (ok) {
            for (int k = 0; k < 3; ++k) key.rot[k] = axis[k] / length;
            key.rot[3] = degrees;
          }
          key.hasRot = true;
          i += 5;
        } else if (w[i] == "scale" && i + 1 < w.size()) {
          ok = ToFloat(w[i + 1], &key.scale);
          key.hasScale = true;
          i += 2;
        } else {
          ok = false;
        }
      }
      if (!ok) {
        errors->push_back(at + "a key is: key <joint> <frame> [pos x y z] [rot ax ay az degrees] [scale s]");
        continue;
      }
      keys[w[1]].push_back(key);
    } else if (w[0] == "root") {
      RigKey key;
      // A wrong word count makes `ok` false first, and the && chain then never indexes past the
      // end of the line.
      bool ok = w.size() == 5 && ToFrame(w[1], &key.frame);
      for (int k = 0; k < 3; ++k) ok = ok && ToFloat(w[2 + k], &key.pos[k]);
      key.hasPos = true;
      if (!ok) {
        errors->push_back(at + "a root key is: root <frame> x y z");
        continue;
      }
      rootKeys.push_back(key);
    } else {
      errors->push_back(at + "not understood");
    }
  }
  if (skeleton->name.empty()) errors->push_back("the rig names no skeleton");
  if (anim->name.empty()) errors->push_back("the rig names no animation");
  for (const auto& [joint, list] : keys) {
    if (joints.count(joint) == 0) errors->push_back("keys for an unknown joint: " + joint);
    // Frames count from 0, so an animation of 31 keys takes key frames 0 to 30.
    for (const RigKey& k : list)
      if (k.frame >= anim->numKeys) errors->push_back("joint " + joint + ": a key past the animation's last frame");
  }
  for (const RigKey& k : rootKeys)
    if (k.frame >= anim->numKeys) errors->push_back("a root key past the animation's last frame");
  if (errors->size() != before) return false;
  // The joints' order also refuses a rig without joints, before its root is taken.
  const std::vector<Joint> ordered = OrderJoints(*skeleton, errors);
  if (errors->size() != before) return false;
  // A rig names neither joint, but WriteSkeleton must find both in the skeleton, so the root
  // stands for each.
  skeleton->pelvis = skeleton->spine = skeleton->joints.front().name;

  anim->hierarchySignature = skeleton->hashId;
  // Nodes are made in OrderJoints' order, not the text's; WriteSkeleton numbers its nodes by the
  // same function, so the indices of the two files agree.
  for (const Joint& joint : ordered) {
    // A joint without keys gets an empty list here, and so constant rotation and position
    // channels.
    std::vector<RigKey> list = keys[joint.name];
    // Sample needs the keys in frame order; the stable sort leaves keys of the same frame in text
    // order, so the later line holds from that frame on.
    std::stable_sort(list.begin(), list.end(), [](const RigKey& a, const RigKey& b) { return a.frame < b.frame; });
    auto any = [&](bool RigKey::*has) {
      for (const RigKey& k : list)
        if (k.*has) return true;
      return false;
    };
    NodeChannels node;
    if (any(&RigKey::hasRot)) {
      for (uint32_t f = 0; f < anim->numKeys; ++f) {
        float r[4];
        Sample(list, f, [](const RigKey& k) { return k.hasRot; }, [](const RigKey& k) { return k.rot; }, r, 4);
        float q[4] = {0, 0, 0, 1};
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        // Interpolating between opposite axes can cancel them to zero, as halfway from +z to -z;
        // the quaternion then stays the identity.
        if (length > 0.0f) {
          // A quaternion takes half the angle, and degrees to radians is pi / 180, hence 360: 90
          // degrees give pi / 4, so w is about 0.707.
          const float half = r[3] * std::numbers::pi_v<float> / 360.0f;
          for (int k = 0; k < 3; ++k) q[k] = r[k] / length * std::sin(half);
          q[3] = std::cos(half);
        }
        Normalise4(q);
        node.rotQuats.insert(node.rotQuats.end(), q, q + 4);
      }
    } else {
      // The constant bit makes WriteAnimation expect one key, here four values, in place of one
      // per frame.
      node.properties |= kPropRotConstant;
      node.rotQuats = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    if (any(&RigKey::hasPos)) {
      for (uint32_t f = 0; f < anim->numKeys; ++f) {
        float p[3];
        Sample(list, f, [](const RigKey& k) { return k.hasPos; }, [](const RigKey& k) { return k.pos; }, p, 3);
        node.trans.insert(node.trans.end(), p, p + 3);
      }
    } else {
      node.properties |= kPropTransConstant;
      node.trans = {joint.offset[0], joint.offset[1], joint.offset[2]};
    }
    if (any(&RigKey::hasScale)) {
      for (uint32_t f = 0; f < anim->numKeys; ++f) {
        float s = 1.0f;
        Sample(list, f, [](const RigKey& k) { return k.hasScale; }, [](const RigKey& k) { return &k.scale; }, &s, 1);
        // The rig's single factor is repeated because the channel holds three values a key.
        node.scale.insert(node.scale.end(), {s, s, s});
      }
    }
    anim->nodes.push_back(node);
  }
  // The root track: the motion the character's position takes from the clip,
  // keyed on every frame, without a turn.
  if (!rootKeys.empty()) {
    std::stable_sort(rootKeys.begin(), rootKeys.end(), [](const RigKey& a, const RigKey& b) { return a.frame < b.frame; });
    for (uint32_t f = 0; f < anim->numKeys; ++f) {
      float p[3];
      Sample(rootKeys, f, [](const RigKey& k) { return k.hasPos; }, [](const RigKey& k) { return k.pos; }, p, 3);
      anim->rootTrans.insert(anim->rootTrans.end(), p, p + 3);
      // One heading goes with each three translation values; WriteAnimation refuses a root track
      // whose counts differ.
      anim->rootRot.push_back(0);
    }
  }
  return true;
}

}  // namespace tools::sanim
