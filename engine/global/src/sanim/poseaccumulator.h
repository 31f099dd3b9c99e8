// The pose accumulator: per skeleton node a running weighted blend of
// rotation, scale and translation that a pose tree's leaves feed, turned into
// one world matrix per node by walking the skeleton's push/pop plan.
//
// Every channel keeps the weight it has received so far and moves its value
// by the newest weight's share of that total, so a channel fed several values
// ends at their weighted mean.  All storage is allocated at construction;
// posing allocates nothing.  Main thread only.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/core/vector.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/sanim/shierarchy.h"

class cPoseNode;
class cPoseAccumulator;

// ---- constants -------------------------------------------------------------------

// Blends whose weight is smaller than this in magnitude are dropped entirely.
constexpr f32 POSE_MIN_BLEND_WEIGHT = 0.001f;
// Morph channels the accumulator holds weights for.
constexpr u32 POSE_NUM_MORPH_WEIGHTS = 8;
// Parents the matrix build can stack: the skeleton's deepest level.
constexpr int POSE_PARENT_STACK_SIZE = 32;

// The identity values every channel starts from.
extern const tzQuaternion qRotIdentity;
extern const tzVector3 v3ScaleIdentity;
extern const tzVector3 v3TransIdentity;

// ---- structs ---------------------------------------------------------------------

struct RotAccum {
  tzQuaternion q;
  f32 quatAccumulatedWeight;
  u16 rotAroundZ;                    // 0x10000 is a full turn
  f32 rotAroundZAccumulatedWeight;
  u8 bIdentity;                      // nothing but identity blended so far
};

// The last rotation a node took from the identity all the way (a share of
// 1, as the first rotation blended into it does) and where that left it: the
// result depends on the rotation alone, so a node fed the same one again
// takes it from here.
struct RotFromIdentity {
  tzQuaternion given;
  tzQuaternion result;
  u8 bKept;                          // nothing kept yet when 0
};

// The last rotation a node's matrix was made from, and that matrix.
struct RotMatrix {
  tzQuaternion q;
  tzMatrix4 m;
  u8 bKept;                          // nothing kept yet when 0
};

struct ScaleAccum {
  tzVector3 s;
  f32 fAccumulatedWeight;
  u8 bIdentity;
};

struct TransAccum {
  tzVector3 t;
  f32 fAccumulatedWeight;
  u8 bIdentity;
};

// A per-node hook of the matrix build (head tracking).  The parameters are
// pointer-size: callers hand over their objects.
typedef void (*tBuildNodeMatrixCallback)(std::uintptr_t nParam1, std::uintptr_t nParam2,
                                         cPoseAccumulator* accumulator, unsigned nodeIndex,
                                         int parentIndex);

struct cBuildNodeMatrixCallbackInfo {
  tBuildNodeMatrixCallback funcCallback;
  std::uintptr_t nParam1;
  std::uintptr_t nParam2;
};

// The quaternion interpolation the rotation blends use.
typedef void (*tQuatInterpolateFunc)(tzQuaternion& out, const tzQuaternion& from,
                                     const tzQuaternion& to, f32 fraction);

// ---- the accumulator --------------------------------------------------------------

class cPoseAccumulator {
public:
  // ---- construction

  // Allocates every per-node array for `skeleton` (which must outlive the
  // accumulator): matrices and accumulators zero-filled, no hooks, 8 morph
  // weights of 0; keeps the build before each build when keepPrevMatrices is
  // set; blends rotations by normalised lerp when useNLerp is set, else by
  // slerp.  Nodes that preserve their bone length get their rest offset.
  cPoseAccumulator(const cSHierarchy* skeleton, bool keepPrevMatrices, bool useNLerp);
  // Arrays of exactly the source's counts, element by element.
  cPoseAccumulator(const cPoseAccumulator& other);
  // Element by element; a destination array at least as large as the
  // source's is reused, otherwise replaced by one of the source's count.
  cPoseAccumulator& operator=(const cPoseAccumulator& other);

  // ---- posing

  // Call once a frame with the root of the pose tree: clears the
  // accumulators, evaluates the whole tree with weight 1 and builds the node
  // matrices under `world`.  A null root poses every node at its identity.
  void Pose(const cPoseNode* root, const tzMatrix4& world);
  // Call before evaluating a tree by hand: every channel back to its
  // identity with no weight (translations of bone-length-preserving nodes
  // keep their rest offset), every morph weight 0.
  void InitAccumulators();
  // Call after a tree was evaluated: builds every node's matrix from its
  // channels, the parent's matrix (node 0: `world`) and the parent's scale,
  // calling each node's hook after its matrix is made.
  void BuildNodeMatrices(const tzMatrix4& world);

  // ---- blending (the tree's leaves call these; |w| < 0.001 does nothing)

  // Blends rotation q into node `node`, mirrored left/right when asked.
  void BlendRot(int node, const tzQuaternion& q, f32 w, bool mirror);
  // Blends a rotation about z given as a 16-bit angle.
  void BlendRotAroundZ(int node, u16 angle, f32 w);
  // Blends a scale (mirroring leaves scales alone).
  void BlendScale(int node, const tzVector3& s, f32 w, bool mirror);
  // Blends a translation, mirrored left/right when asked.
  void BlendTrans(int node, const tzVector3& t, f32 w, bool mirror);
  // Blend the channel's identity: adds the weight and, once the channel
  // holds other values, pulls it toward the identity by the weight's share.
  void BlendRotIdentity(int node, f32 w);
  void BlendScaleIdentity(int node, f32 w);
  void BlendTransIdentity(int node, f32 w);
  // Sets a node's translation value outright, keeping its weight and flag:
  // for joints a retarget map leaves without a source joint.
  void SetTransValue(int node, const tzVector3& t) { m_NodeTransAccum[node].t = t; }
  // Adds to morph channel `channel`'s weight; a channel of 8 or more is
  // refused with a report.
  void AddMorphWeight(u32 channel, f32 weight);

  // ---- results

  // Node i's matrix after the last build (0 <= i < N, unchecked).  Hooks may
  // change it through the non-const form.
  tzMatrix4& GetNodeMatrix(int i) { return m_NodeMatrices[i]; }
  const tzMatrix4& GetNodeMatrix(int i) const { return m_NodeMatrices[i]; }
  // The matrix of the first node with skeleton id `id`; the spare entry after
  // the last node when none has it, never null.
  tzMatrix4* GetNodeMatrixByHashID(u32 id);
  // The skeleton's node count N.
  int GetNumNodes() const { return m_BaseSHierarchy->GetNumNodes(); }
  // Every node matrix X becomes X x m.
  void MultNodeMatrices(const tzMatrix4& m);
  // The matrices of the build before the last one; empty unless the
  // accumulator was made to keep them.
  const Vector<tzMatrix4>& GetPrevNodeMatrices() const { return m_PrevNodeMatrices; }
  // Weight of morph channel `channel` (0 to 7, unchecked).
  f32 GetMorphWeight(u32 channel) const { return m_MorphWeights[s32(channel)]; }
  const cSHierarchy* GetBaseSHierarchy() const { return m_BaseSHierarchy; }

  // ---- channels (read by tests, replays and tools)

  const RotAccum& GetRotAccum(int node) const { return m_NodeRotAccum[node]; }
  const ScaleAccum& GetScaleAccum(int node) const { return m_NodeScaleAccum[node]; }
  const TransAccum& GetTransAccum(int node) const { return m_NodeTransAccum[node]; }

  // ---- hooks

  // Installs node `node`'s build hook with its two parameters; a null
  // function removes it.
  void SetBuildNodeMatrixCallback(int node, tBuildNodeMatrixCallback func, std::uintptr_t nParam1,
                                  std::uintptr_t nParam2);

private:
  // Node `node`'s rotation, still the identity, moved all the way to `given`.
  void TakeRotFromIdentity(int node, RotAccum& a, const tzQuaternion& given);

  const cSHierarchy* m_BaseSHierarchy;
  Vector<tzMatrix4> m_NodeMatrices;
  Vector<tzMatrix4> m_PrevNodeMatrices;
  Vector<RotAccum> m_NodeRotAccum;
  Vector<RotFromIdentity> m_NodeRotFromIdentity;
  Vector<RotMatrix> m_NodeRotMatrices;
  Vector<ScaleAccum> m_NodeScaleAccum;
  Vector<TransAccum> m_NodeTransAccum;
  Vector<cBuildNodeMatrixCallbackInfo> m_BuildNodeMatrixCallbacks;
  tQuatInterpolateFunc m_funcQuatInterpolate;
  Vector<f32> m_MorphWeights;
};

// ---- the scale and translation blends, inline: every leaf of every pose
// calls them per node and step --------------------------------------------------

inline void cPoseAccumulator::BlendScale(int node, const tzVector3& s, f32 w, bool /*mirror*/) {
  if (std::fabs(w) < POSE_MIN_BLEND_WEIGHT) return;
  ScaleAccum& a = m_NodeScaleAccum[node];
  a.fAccumulatedWeight += w;
  if (a.fAccumulatedWeight != 0.0f) {
    const f32 share = w / a.fAccumulatedWeight;
    for (int k = 0; k < 3; ++k) a.s.e[k] = a.s.e[k] + share * (s.e[k] - a.s.e[k]);
  }
  a.bIdentity = 0;
}

inline void cPoseAccumulator::BlendTrans(int node, const tzVector3& t, f32 w, bool mirror) {
  if (std::fabs(w) < POSE_MIN_BLEND_WEIGHT) return;
  tzVector3 given = t;
  if (mirror) {
    // The pelvis, the nodes above it and the spine mirror across y; limbs,
    // built in their own frames, across z.
    if (node <= m_BaseSHierarchy->GetPelvisNodeIndex() || node == m_BaseSHierarchy->GetSpineNodeIndex()) {
      given.y = -given.y;
    } else {
      given.z = -given.z;
    }
  }
  TransAccum& a = m_NodeTransAccum[node];
  a.fAccumulatedWeight += w;
  if (a.fAccumulatedWeight != 0.0f) {
    const f32 share = w / a.fAccumulatedWeight;
    for (int k = 0; k < 3; ++k) a.t.e[k] = a.t.e[k] + share * (given.e[k] - a.t.e[k]);
  }
  a.bIdentity = 0;
}

inline void cPoseAccumulator::BlendScaleIdentity(int node, f32 w) {
  if (std::fabs(w) < POSE_MIN_BLEND_WEIGHT) return;
  ScaleAccum& a = m_NodeScaleAccum[node];
  a.fAccumulatedWeight += w;
  if (a.bIdentity == 0 && a.fAccumulatedWeight != 0.0f) {
    const f32 share = w / a.fAccumulatedWeight;
    for (int k = 0; k < 3; ++k) a.s.e[k] = a.s.e[k] + share * (v3ScaleIdentity.e[k] - a.s.e[k]);
  }
}

inline void cPoseAccumulator::BlendTransIdentity(int node, f32 w) {
  if (std::fabs(w) < POSE_MIN_BLEND_WEIGHT) return;
  TransAccum& a = m_NodeTransAccum[node];
  a.fAccumulatedWeight += w;
  if (a.bIdentity == 0 && a.fAccumulatedWeight != 0.0f) {
    const f32 share = w / a.fAccumulatedWeight;
    for (int k = 0; k < 3; ++k) a.t.e[k] = a.t.e[k] + share * (v3TransIdentity.e[k] - a.t.e[k]);
  }
}
