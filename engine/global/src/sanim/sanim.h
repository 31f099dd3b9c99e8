// Skeletal animations (".sanim"): key-framed rotation, scale and translation
// channels per skeleton node, a root motion track, morph-target weight
// channels and timed callbacks, sampled at a normalised time t (0 = first
// key, 1 = last key) and blended into a pose accumulator.
//
// The loaded file stays big-endian and alive as long as the animation; keys
// are converted as they are sampled.  The console patched 32-bit addresses
// into the file's header record and key tables; this host keeps a native
// cSAnim with its own per-node key references instead.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/sanim/identifier.h"
#include "engine/global/src/sanim/shierarchy.h"

// ---- constants -------------------------------------------------------------------

// Chunk types of an animation file.
constexpr u32 SANIM_CHUNK_TYPE = 0x80017000u;
constexpr u32 SANIM_NODE_CHUNK_TYPE = 0x80017100u;
constexpr u32 SANIM_ROT_KEYS_CHUNK_TYPE = 0x17101u;
constexpr u32 SANIM_TRANS_KEYS_CHUNK_TYPE = 0x17102u;
constexpr u32 SANIM_SCALE_KEYS_CHUNK_TYPE = 0x17103u;
// Chunks that may stand among the node containers; their content is not used.
constexpr u32 SANIM_SKIPPED_CHUNK_TYPE = 0x1001u;

// Bytes of the header record and offsets of its stored values.
constexpr u32 SANIM_HEADER_BYTES = 72;
constexpr u32 SANIM_OFFSET_HASH_ID = 4;
constexpr u32 SANIM_OFFSET_NUM_KEYS = 8;
constexpr u32 SANIM_OFFSET_NUM_NODES = 12;
constexpr u32 SANIM_OFFSET_NUM_MORPHS = 16;
constexpr u32 SANIM_OFFSET_NUM_ROOT_KEYS = 36;
constexpr u32 SANIM_OFFSET_SIGNATURE = 68;

// Keys are frames at 30 a second.
constexpr f32 SANIM_KEYS_PER_SECOND = 30.0f;
// Morph channels the pose accumulator holds weights for.
constexpr u32 SANIM_MAX_MORPH_CHANNELS = 8;

// Key sizes as stored.
constexpr u32 SANIM_ANGLE_KEY_BYTES = 2;
constexpr u32 SANIM_QUAT_KEY_BYTES = 8;
constexpr u32 SANIM_TRANS_KEY_BYTES = 12;
constexpr u32 SANIM_SCALE_KEY_BYTES = 6;
// Fixed-point scales of the packed keys.
constexpr f32 SANIM_QUAT_KEY_SCALE = 1.0f / 16384.0f;
constexpr f32 SANIM_SCALE_KEY_SCALE = 1.0f / 4096.0f;
constexpr f32 SANIM_MORPH_KEY_MAX = 255.0f;

// Bits of a node's property word.
enum eSAnimNodeProperty : u32 {
  SANIM_PROP_ROT_AROUND_Z = 1,     // rotation keys are 16-bit angles about z
  SANIM_PROP_ROT_CONSTANT = 2,     // one rotation key
  SANIM_PROP_TRANS_CONSTANT = 4,   // one translation key
  SANIM_PROP_SCALE_CONSTANT = 8,   // one scale key
};

// ---- structs ---------------------------------------------------------------------

// A callback's parameter is pointer-size: callers hand over records.
typedef void (*tSAnimCallbackFunc)(std::uintptr_t param);

// One timed callback; the animation owns the records.
struct cSAnimCallback {
  f32 m_fTime = 0.0f;                    // normalised time
  std::uintptr_t m_nParam1 = 0;
  tSAnimCallbackFunc m_funcCallback = nullptr;
  cSAnimCallback* next = nullptr;
};

// Where a channel of n keys is sampled at t: key i alone, or keys i and i+1
// with the fractions 1 - f and f.
struct sanimKeyPosition {
  u32 i;
  f32 f;
  bool single;
};

// ---- classes ---------------------------------------------------------------------

// The accumulator type of the Blend operations provides
//   BlendRot(int node, const tzQuaternion& q, f32 w, bool mirror),
//   BlendRotAroundZ(int node, u16 angle, f32 w),
//   BlendScale(int node, const tzVector3& s, f32 w, bool mirror),
//   BlendTrans(int node, const tzVector3& t, f32 w, bool mirror),
//   BlendRotIdentity / BlendScaleIdentity / BlendTransIdentity(int node, f32 w),
//   GetBaseSHierarchy() returning the const cSHierarchy* it poses.
class cSAnim : public cIdentifier {
public:
  // ---- loading

  // Call once per animation container (type SANIM_CHUNK_TYPE) of a loaded
  // file whose top-level chunks lie inside it.  Returns a new native
  // animation over the file with an empty callback list and its linear speed
  // computed, or null with a report naming `fileName` when the container is
  // malformed: missing chunks, keys or tables shorter than the counts, more
  // node containers than nodes, no keys at all, a morph channel without keys
  // or more than SANIM_MAX_MORPH_CHANNELS channels.  The caller deletes the
  // animation (which destroys its callbacks) before it frees the file.
  static cSAnim* Initialize(tzChunk* container, const char* fileName = "animation");
  ~cSAnim();

  // ---- blending into an accumulator

  // Samples the rotation of animation node `animNode` at t and blends it
  // into accumulator node `accumNode` with `weight`; an animation node
  // without rotation keys, or not below N, blends the identity.
  template <class Accumulator>
  void BlendRot(int accumNode, int animNode, f32 t, f32 weight, Accumulator& accum, bool mirror) const;
  // The same for the scale channel (never mirrored).
  template <class Accumulator>
  void BlendScale(int accumNode, int animNode, f32 t, f32 weight, Accumulator& accum, bool mirror) const;
  // The same for the translation channel; does nothing at all for an
  // accumulator node that preserves its bone length.
  template <class Accumulator>
  void BlendTrans(int accumNode, int animNode, f32 t, f32 weight, Accumulator& accum, bool mirror) const;

  // ---- root motion and morphs

  // The root heading at t as a 16-bit angle (0 without root keys).
  void GetRootRot(f32 t, u16& out) const;
  // The root position at t (the zero vector without root keys).
  void GetRootTrans(f32 t, tzVector3& out) const;
  // Weight 0 to 1 of morph channel `channel` at t; 0 for a channel the
  // animation does not have.
  f32 GetMorphWeight(u32 channel, f32 t) const;

  // ---- callbacks

  // Adds a callback at normalised time `time` at the head of the list (the
  // list runs newest first) and returns it.
  cSAnimCallback* CreateCallback(f32 time, std::uintptr_t param, tSAnimCallbackFunc func);
  // Deletes every callback and empties the list.
  void Destroy();
  // The newest callback, or null.
  const cSAnimCallback* GetCallbackList() const { return m_pCallbackList; }
  // True when a time change from prevTime to time crosses q: P < q <= T
  // going forward, q <= T or q > P when the cycle wrapped (T < P); q = 0
  // counts as the smallest positive float, so it fires after a start and at
  // every wrap.
  static bool IsTimeCrossed(f32 q, f32 prevTime, f32 time);
  // Calls every callback whose time the change from prevTime to time
  // crosses, newest first: for the controller's ProcessCallbacks.
  void FireCrossedCallbacks(f32 prevTime, f32 time) const;

  // ---- properties

  u32 GetNumKeys() const { return m_nNumKeys; }
  u32 GetNumNodes() const { return m_nNumNodes; }
  u32 GetNumMorphChannels() const { return m_nNumMorphChannels; }
  u32 GetNumRootKeys() const { return m_nNumRootKeys; }
  // Seconds: the key count over 30.
  f32 GetDuration() const { return static_cast<f32>(m_nNumKeys) / SANIM_KEYS_PER_SECOND; }
  // Root travel from first to last key over the duration, in units a second.
  f32 GetLinearSpeed() const { return m_fLinearSpeed; }
  // Signature of the skeleton the animation was made for.
  u32 GetHierarchySignature() const { return m_nHierarchySignature; }
  // Identifier of morph channel `channel` (0 for one the animation lacks).
  u32 GetMorphID(u32 channel) const;
  // The property word of an animation node (0 for one not below N).
  u32 GetNodeProperties(int animNode) const;
  // True when the node has keys of that channel.
  bool HasRotKeys(int animNode) const { return RotKeys(animNode) != nullptr; }
  bool HasTransKeys(int animNode) const { return TransKeys(animNode) != nullptr; }
  bool HasScaleKeys(int animNode) const { return ScaleKeys(animNode) != nullptr; }

  // Where a channel of n >= 1 keys is sampled at t.  t exactly 1 takes the
  // last key alone; a single key is taken alone; t below 0 (or not a number)
  // samples the first key, above 1 the last, and a position that rounds onto
  // the last key blends keys n-2 and n-1, so key i+1 always exists.
  static sanimKeyPosition KeyPosition(u32 n, f32 t);

  // Keys as stored, converted: key k of a node's channel (the node must have
  // the channel; k below its key count).
  u16 GetRotAngleKey(int animNode, u32 k) const;
  tzQuaternion GetRotQuatKey(int animNode, u32 k) const;
  tzVector3 GetTransKey(int animNode, u32 k) const;
  tzVector3 GetScaleKey(int animNode, u32 k) const;

private:
  cSAnim() = default;
  cSAnim(const cSAnim&) = delete;
  cSAnim& operator=(const cSAnim&) = delete;

  const u8* RotKeys(int animNode) const { return InRange(animNode) ? m_pRotKeys[animNode] : nullptr; }
  const u8* TransKeys(int animNode) const { return InRange(animNode) ? m_pTransKeys[animNode] : nullptr; }
  const u8* ScaleKeys(int animNode) const { return InRange(animNode) ? m_pScaleKeys[animNode] : nullptr; }
  bool InRange(int animNode) const { return animNode >= 0 && static_cast<u32>(animNode) < m_nNumNodes; }
  tzVector3 GetRootTransKey(u32 k) const;
  u16 GetRootRotKey(u32 k) const;
  void ComputeLinearSpeed();

  u32 m_nNumKeys = 0;
  u32 m_nNumNodes = 0;
  u32 m_nNumMorphChannels = 0;
  const u8* m_pNodeProperties = nullptr;
  // Per animation node: its key payload in the file, or null (owned arrays).
  const u8** m_pRotKeys = nullptr;
  const u8** m_pScaleKeys = nullptr;
  const u8** m_pTransKeys = nullptr;
  u32 m_nNumRootKeys = 0;
  const u8* m_pRootRot = nullptr;
  const u8* m_pRootTrans = nullptr;
  const u8* m_nMorphIds = nullptr;
  const u8* m_pNumMorphKeys = nullptr;
  const u8* m_pMorphKeys = nullptr;
  // Where each morph channel's keys start in m_pMorphKeys.
  u32 m_aMorphKeyStart[SANIM_MAX_MORPH_CHANNELS] = {};
  cSAnimCallback* m_pCallbackList = nullptr;
  f32 m_fLinearSpeed = 0.0f;
  u32 m_nHierarchySignature = 0;
};

// ---- blending (templates) ---------------------------------------------------------

template <class Accumulator>
void cSAnim::BlendRot(int accumNode, int animNode, f32 t, f32 weight, Accumulator& accum, bool mirror) const {
  if (RotKeys(animNode) == nullptr) {
    accum.BlendRotIdentity(accumNode, weight);
    return;
  }
  const u32 properties = GetNodeProperties(animNode);
  auto blendKey = [&](u32 k, f32 w) {
    if ((properties & SANIM_PROP_ROT_AROUND_Z) != 0) {
      accum.BlendRotAroundZ(accumNode, GetRotAngleKey(animNode, k), w);
    } else {
      accum.BlendRot(accumNode, GetRotQuatKey(animNode, k), w, mirror);
    }
  };
  if ((properties & SANIM_PROP_ROT_CONSTANT) != 0) {
    blendKey(0, weight);
    return;
  }
  const sanimKeyPosition at = KeyPosition(m_nNumKeys, t);
  if (at.single) {
    blendKey(at.i, weight);
    return;
  }
  blendKey(at.i, weight - weight * at.f);
  blendKey(at.i + 1, weight * at.f);
}

template <class Accumulator>
void cSAnim::BlendScale(int accumNode, int animNode, f32 t, f32 weight, Accumulator& accum, bool mirror) const {
  if (ScaleKeys(animNode) == nullptr) {
    accum.BlendScaleIdentity(accumNode, weight);
    return;
  }
  if ((GetNodeProperties(animNode) & SANIM_PROP_SCALE_CONSTANT) != 0) {
    accum.BlendScale(accumNode, GetScaleKey(animNode, 0), weight, mirror);
    return;
  }
  const sanimKeyPosition at = KeyPosition(m_nNumKeys, t);
  if (at.single) {
    accum.BlendScale(accumNode, GetScaleKey(animNode, at.i), weight, mirror);
    return;
  }
  accum.BlendScale(accumNode, GetScaleKey(animNode, at.i), weight - weight * at.f, mirror);
  accum.BlendScale(accumNode, GetScaleKey(animNode, at.i + 1), weight * at.f, mirror);
}

template <class Accumulator>
void cSAnim::BlendTrans(int accumNode, int animNode, f32 t, f32 weight, Accumulator& accum, bool mirror) const {
  if (accum.GetBaseSHierarchy()->PreserveBoneLength(accumNode)) return;
  if (TransKeys(animNode) == nullptr) {
    accum.BlendTransIdentity(accumNode, weight);
    return;
  }
  if ((GetNodeProperties(animNode) & SANIM_PROP_TRANS_CONSTANT) != 0) {
    accum.BlendTrans(accumNode, GetTransKey(animNode, 0), weight, mirror);
    return;
  }
  const sanimKeyPosition at = KeyPosition(m_nNumKeys, t);
  if (at.single) {
    accum.BlendTrans(accumNode, GetTransKey(animNode, at.i), weight, mirror);
    return;
  }
  accum.BlendTrans(accumNode, GetTransKey(animNode, at.i), weight - weight * at.f, mirror);
  accum.BlendTrans(accumNode, GetTransKey(animNode, at.i + 1), weight * at.f, mirror);
}
