// The pose accumulator's construction, running blends and matrix build.
#include "engine/global/src/sanim/poseaccumulator.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/posenode.h"
#include "sdk/os/os.h"

// Collects weighted rotations, scales and translations per skeleton node and turns them into
// matrices. A pose runs in a fixed order: InitAccumulators resets the channels, the tree's leaves
// blend into them, and BuildNodeMatrices walks the nodes with a stack of parents. Two per-node
// caches, one for a first blend and one for a rotation's matrix, outlive the reset, so a node
// whose rotation repeats skips that work.
const tzQuaternion qRotIdentity = {{{0.0f, 0.0f, 0.0f, 1.0f}}};
const tzVector3 v3ScaleIdentity = {{{1.0f, 1.0f, 1.0f}}};
const tzVector3 v3TransIdentity = {{{0.0f, 0.0f, 0.0f}}};

namespace {

constexpr const char* kCategoryMatrices = "Animation/PoseAccumulator/Vector of Node Matrices";
constexpr const char* kCategoryPrevMatrices = "Animation/PoseAccumulator/Vector of Prev Node Matrices";
constexpr const char* kCategoryRot = "Animation/PoseAccumulator/Vector of Rotation Accumulators";
constexpr const char* kCategoryRotFromIdentity = "Animation/PoseAccumulator/Vector of Rotations From Identity";
constexpr const char* kCategoryRotMatrices = "Animation/PoseAccumulator/Vector of Rotation Matrices";
constexpr const char* kCategoryScale = "Animation/PoseAccumulator/Vector of Scale Accumulators";
constexpr const char* kCategoryTrans = "Animation/PoseAccumulator/Vector of Trans Accumulators";
constexpr const char* kCategoryCallbacks = "Animation/PoseAccumulator/Vector of Callbacks";

// count zero-filled elements (none at all for a count of 0).
template <typename T>
Vector<T> ZeroedArray(s32 count, const char* category) {
  static_assert(std::is_trivially_copyable_v<T>, "accumulator records are plain data");
  if (count <= 0) return Vector<T>();
  Vector<T> array(count, category);
  std::memset(static_cast<void*>(array.begin()), 0, sizeof(T) * std::size_t(count));
  return array;
}

// A copy of src in storage of exactly its count, under the category.
template <typename T>
Vector<T> CopyOf(const Vector<T>& src, const char* category) {
  Vector<T> copy = ZeroedArray<T>(src.size(), category);
  for (s32 i = 0; i < src.size(); ++i) copy[i] = src[i];
  return copy;
}

// Copies src into dst, reusing dst's storage when it already holds at least
// as many elements.
template <typename T>
void AssignArray(Vector<T>& dst, const Vector<T>& src, const char* category) {
  if (&dst == &src) return;
  // A larger destination is cut down in place: 10 elements assigned from 6 drop the last 4 and are
  // overwritten. Only growth allocates.
  if (dst.size() >= src.size()) {
    dst.erase(dst.begin() + src.size(), dst.end());
    for (s32 i = 0; i < src.size(); ++i) dst[i] = src[i];
  } else {
    dst = CopyOf(src, category);
  }
}

// q moved toward `to` by `share` with the accumulator's blend; the normalised
// lerp, the characters' blend, inline.
[[gnu::always_inline]] inline void Interpolate(tQuatInterpolateFunc func, tzQuaternion& q, const tzQuaternion& to,
                                               f32 share) {
  // The output is also the start value, so an interpolation function used here must accept out and
  // from being the same object.
  if (func == tzQuatNLerp) tzQuatNLerp(q, q, to, share);
  else func(q, q, to, share);
}

// Compares bits, not values: 0.0 and -0.0 differ, as do q and -q, although they mean the same
// rotation. In the caches such a mismatch only costs a recomputation.
bool SameBits(const tzQuaternion& a, const tzQuaternion& b) { return std::memcmp(&a, &b, sizeof(tzQuaternion)) == 0; }

// The signed difference of two 16-bit angles, the short way round.
s32 AngleDifference(u16 to, u16 from) { return s32(s16(u16(to - from))); }

}  // namespace

// ---- construction ---------------------------------------------------------------------

cPoseAccumulator::cPoseAccumulator(const cSHierarchy* skeleton, bool keepPrevMatrices, bool useNLerp)
    : m_BaseSHierarchy(skeleton),
      m_funcQuatInterpolate(useNLerp ? tzQuatNLerp : tzQuatSlerp) {
  const s32 n = skeleton->GetNumNodes();
  // One entry more than there are nodes: the build makes node i's local matrix in slot i + 1, so
  // the last node needs slot n. GetNodeMatrixByHashID also returns that slot when it finds
  // nothing.
  m_NodeMatrices = ZeroedArray<tzMatrix4>(n + 1, kCategoryMatrices);
  if (keepPrevMatrices) m_PrevNodeMatrices = ZeroedArray<tzMatrix4>(n + 1, kCategoryPrevMatrices);
  // Zero-filling marks both caches as empty and all hooks as absent. It also leaves the scales at
  // 0 with their identity flag clear, so InitAccumulators must run before the first matrix build
  // or the axes would be multiplied by 0.
  m_NodeRotAccum = ZeroedArray<RotAccum>(n, kCategoryRot);
  m_NodeRotFromIdentity = ZeroedArray<RotFromIdentity>(n, kCategoryRotFromIdentity);
  m_NodeRotMatrices = ZeroedArray<RotMatrix>(n, kCategoryRotMatrices);
  m_NodeScaleAccum = ZeroedArray<ScaleAccum>(n, kCategoryScale);
  m_NodeTransAccum = ZeroedArray<TransAccum>(n, kCategoryTrans);
  m_BuildNodeMatrixCallbacks = ZeroedArray<cBuildNodeMatrixCallbackInfo>(n, kCategoryCallbacks);
  m_MorphWeights = ZeroedArray<f32>(s32(POSE_NUM_MORPH_WEIGHTS), TZ_VECTOR_CATEGORY);
  for (int i = 0; i < n; ++i) {
    if (!skeleton->PreserveBoneLength(i)) continue;
    // InitAccumulators skips these nodes, so the offset lasts from pose to pose unless something
    // blends into it or sets it. The cleared flag makes the build apply it.
    m_NodeTransAccum[i].t = skeleton->GetTranslationOffset(i);
    m_NodeTransAccum[i].fAccumulatedWeight = 1.0f;
    m_NodeTransAccum[i].bIdentity = 0;
  }
}

// The skeleton is shared, and hooks are copied with their parameters, so any objects those refer
// to now serve both accumulators.
cPoseAccumulator::cPoseAccumulator(const cPoseAccumulator& other)
    : m_BaseSHierarchy(other.m_BaseSHierarchy),
      m_NodeMatrices(CopyOf(other.m_NodeMatrices, kCategoryMatrices)),
      m_PrevNodeMatrices(CopyOf(other.m_PrevNodeMatrices, kCategoryPrevMatrices)),
      m_NodeRotAccum(CopyOf(other.m_NodeRotAccum, kCategoryRot)),
      m_NodeRotFromIdentity(CopyOf(other.m_NodeRotFromIdentity, kCategoryRotFromIdentity)),
      m_NodeRotMatrices(CopyOf(other.m_NodeRotMatrices, kCategoryRotMatrices)),
      m_NodeScaleAccum(CopyOf(other.m_NodeScaleAccum, kCategoryScale)),
      m_NodeTransAccum(CopyOf(other.m_NodeTransAccum, kCategoryTrans)),
      m_BuildNodeMatrixCallbacks(CopyOf(other.m_BuildNodeMatrixCallbacks, kCategoryCallbacks)),
      m_funcQuatInterpolate(other.m_funcQuatInterpolate),
      m_MorphWeights(CopyOf(other.m_MorphWeights, TZ_VECTOR_CATEGORY)) {}

cPoseAccumulator& cPoseAccumulator::operator=(const cPoseAccumulator& other) {
  if (this == &other) return *this;
  m_BaseSHierarchy = other.m_BaseSHierarchy;
  m_funcQuatInterpolate = other.m_funcQuatInterpolate;
  AssignArray(m_NodeMatrices, other.m_NodeMatrices, kCategoryMatrices);
  // If the source keeps no previous matrices, its empty array empties this one, and this
  // accumulator stops keeping them as well.
  AssignArray(m_PrevNodeMatrices, other.m_PrevNodeMatrices, kCategoryPrevMatrices);
  AssignArray(m_NodeRotAccum, other.m_NodeRotAccum, kCategoryRot);
  AssignArray(m_NodeRotFromIdentity, other.m_NodeRotFromIdentity, kCategoryRotFromIdentity);
  AssignArray(m_NodeRotMatrices, other.m_NodeRotMatrices, kCategoryRotMatrices);
  AssignArray(m_NodeScaleAccum, other.m_NodeScaleAccum, kCategoryScale);
  AssignArray(m_NodeTransAccum, other.m_NodeTransAccum, kCategoryTrans);
  AssignArray(m_BuildNodeMatrixCallbacks, other.m_BuildNodeMatrixCallbacks, kCategoryCallbacks);
  AssignArray(m_MorphWeights, other.m_MorphWeights, TZ_VECTOR_CATEGORY);
  return *this;
}

// ---- posing ------------------------------------------------------------------------------

void cPoseAccumulator::Pose(const cPoseNode* root, const tzMatrix4& world) {
  CProfileManager::Start_Profile("Pose");
  InitAccumulators();
  if (root != nullptr) root->Evaluate(1.0f, *this);
  BuildNodeMatrices(world);
  CProfileManager::Stop_Profile();
}

void cPoseAccumulator::InitAccumulators() {
  // The arrays once: the stores would otherwise make every index read the
  // array's storage again.
  const s32 n = m_NodeRotAccum.size();
  RotAccum* const rots = m_NodeRotAccum.begin();
  ScaleAccum* const scales = m_NodeScaleAccum.begin();
  TransAccum* const translations = m_NodeTransAccum.begin();
  for (s32 i = 0; i < n; ++i) {
    rots[i] = RotAccum{qRotIdentity, 0.0f, 0, 0.0f, 1};
    scales[i] = ScaleAccum{v3ScaleIdentity, 0.0f, 1};
    if (!m_BaseSHierarchy->PreserveBoneLength(i)) translations[i] = TransAccum{v3TransIdentity, 0.0f, 1};
  }
  f32* const morphs = m_MorphWeights.begin();
  const s32 channels = m_MorphWeights.size();
  for (s32 k = 0; k < channels; ++k) morphs[k] = 0.0f;
}

// ---- blending ----------------------------------------------------------------------------

void cPoseAccumulator::BlendRot(int node, const tzQuaternion& q, f32 w, bool mirror) {
  if (std::fabs(w) < POSE_MIN_BLEND_WEIGHT) return;
  tzQuaternion given = q;
  if (mirror) {
    const int pelvis = m_BaseSHierarchy->GetPelvisNodeIndex();
    const int spine = m_BaseSHierarchy->GetSpineNodeIndex();
    // Pelvis and spine are tested before the index comparison, which would otherwise put the spine
    // with the limbs or the upper nodes. Their mirror also swaps components: the identity (0, 0,
    // 0, 1) becomes (-1, 0, 0, 0), a half turn about x. Applying it twice gives q back.
    if (node == spine || node == pelvis) {
      given = tzQuaternion{{{-q.w, q.z, q.y, -q.x}}};
    } else if (node < pelvis) {
      // A reflection across y keeps the y component and negates x and z. The limbs below do the
      // same with z, matching the axes BlendTrans negates.
      given = tzQuaternion{{{-q.x, q.y, -q.z, q.w}}};
    } else {
      given = tzQuaternion{{{-q.x, -q.y, q.z, q.w}}};
    }
  }
  RotAccum& a = m_NodeRotAccum[node];
  a.quatAccumulatedWeight += w;
  // A total that cancelled to zero has no share to move by; the weight stays.
  if (a.quatAccumulatedWeight != 0.0f) {
    // The first weight has a share of 1 and replaces the starting identity completely. Weights
    // 0.25 and then 0.75 give shares of 1 and 0.75, which leaves the values mixed 1 to 3.
    const f32 share = w / a.quatAccumulatedWeight;
    // The cache holds results of the normalised lerp from the identity at a share of 1, so all
    // three conditions are needed. Identity weight blended in earlier lowers the share and leads
    // to the ordinary blend.
    if (share == 1.0f && a.bIdentity != 0 && m_funcQuatInterpolate == tzQuatNLerp) {
      TakeRotFromIdentity(node, a, given);
    } else {
      Interpolate(m_funcQuatInterpolate, a.q, given, share);
    }
  }
  a.bIdentity = 0;
}

void cPoseAccumulator::TakeRotFromIdentity(int node, RotAccum& a, const tzQuaternion& given) {
  // Only the identity is blended into a node whose flag is still set.
  TZ_ASSERT(SameBits(a.q, qRotIdentity));
  RotFromIdentity& kept = m_NodeRotFromIdentity[node];
  // bKept must be tested as well: a zero-filled entry would match an all-zero rotation and hand
  // back a zero result.
  if (kept.bKept != 0 && SameBits(kept.given, given)) {
    a.q = kept.result;
    return;
  }
  tzQuatNLerp(a.q, a.q, given, 1.0f);
  // The identity from another rotation may be the refusal of a zero blend,
  // which reports every time: that one is not kept.
  if (SameBits(a.q, qRotIdentity) && !SameBits(given, qRotIdentity)) return;
  kept.given = given;
  kept.result = a.q;
  kept.bKept = 1;
}

void cPoseAccumulator::BlendRotAroundZ(int node, u16 angle, f32 w) {
  if (std::fabs(w) < POSE_MIN_BLEND_WEIGHT) return;
  RotAccum& a = m_NodeRotAccum[node];
  a.rotAroundZAccumulatedWeight += w;
  if (a.rotAroundZAccumulatedWeight != 0.0f) {
    const f32 share = w / a.rotAroundZAccumulatedWeight;
    // The difference is taken the short way round and the step is truncated toward zero. From
    // 0xFF00 toward 0x0100 at a share of 0.5 the difference is 512 and the step 256; the sum
    // 0x10000 wraps to 0, midway across the full turn.
    const s32 step = s32(f32(AngleDifference(angle, a.rotAroundZ)) * share);
    a.rotAroundZ = u16(a.rotAroundZ + step);
  }
  a.bIdentity = 0;
}

void cPoseAccumulator::BlendRotIdentity(int node, f32 w) {
  if (std::fabs(w) < POSE_MIN_BLEND_WEIGHT) return;
  RotAccum& a = m_NodeRotAccum[node];
  a.quatAccumulatedWeight += w;
  // While the node is still at the identity only the weight needs recording. It counts later:
  // identity at 0.5 followed by a rotation at 0.5 gives that rotation a share of 0.5. The flag
  // stays as it was.
  if (a.bIdentity == 0 && a.quatAccumulatedWeight != 0.0f) {
    Interpolate(m_funcQuatInterpolate, a.q, qRotIdentity, w / a.quatAccumulatedWeight);
  }
}

void cPoseAccumulator::AddMorphWeight(u32 channel, f32 weight) {
  if (channel >= u32(m_MorphWeights.size())) {
    OSReport("PoseAccumulator: morph channel %u refused: the accumulator holds %d channels\n", channel,
             m_MorphWeights.size());
    return;
  }
  // Unlike the other channels this is a plain sum, not a mean: 0.5 and 0.75 give 1.25.
  m_MorphWeights[s32(channel)] += weight;
}

// ---- the matrix build --------------------------------------------------------------------

void cPoseAccumulator::BuildNodeMatrices(const tzMatrix4& world) {
  // Without kept matrices the sizes are 0 and n + 1, so no swap happens. The swap has to precede
  // the begin() calls below, which must see the array that is about to be filled.
  if (m_PrevNodeMatrices.size() == m_NodeMatrices.size()) m_PrevNodeMatrices.swap(m_NodeMatrices);

  // The arrays once, as above.  A hook may change matrices but not the
  // arrays themselves.
  const s32 n = m_NodeRotAccum.size();
  tzMatrix4* const matrices = m_NodeMatrices.begin();
  RotAccum* const rots = m_NodeRotAccum.begin();
  const ScaleAccum* const scales = m_NodeScaleAccum.begin();
  const TransAccum* const translations = m_NodeTransAccum.begin();
  const cBuildNodeMatrixCallbackInfo* const hooks = m_BuildNodeMatrixCallbacks.begin();
  RotMatrix* const rotMatrices = m_NodeRotMatrices.begin();
  int stack[POSE_PARENT_STACK_SIZE];
  int top = -1;
  for (s32 i = 0; i < n; ++i) {
    // Scratch space for the local matrix. The product goes to slot i, and the next node's product
    // overwrites this slot, so the multiplication never writes onto its own input.
    tzMatrix4& local = matrices[i + 1];
    RotAccum& rot = rots[i];
    if (rot.bIdentity != 0) {
      local.SetIdentity();
    } else if (rot.quatAccumulatedWeight == 0.0f) {
      tzMakeRotationMatrixZ(local, tzAngleToRadians(rot.rotAroundZ));
    } else {
      if (rot.rotAroundZAccumulatedWeight != 0.0f) {
        f32 s, c;
        // A quaternion holds the sine and cosine of half the angle, hence the shift: a quarter
        // turn, 0x4000, becomes 0x2000, with s and c both about 0.707.
        tzSinCos(&s, &c, u16(rot.rotAroundZ >> 1));
        const tzQuaternion aroundZ = {{{0.0f, 0.0f, s, c}}};
        const f32 zShare =
            rot.rotAroundZAccumulatedWeight / (rot.rotAroundZAccumulatedWeight + rot.quatAccumulatedWeight);
        // The two rotations mix by their total weights: z weight 1 against quaternion weight 3
        // gives z a share of 0.25. The result is written back to the accumulator, so a second
        // build without InitAccumulators would blend the z rotation in again.
        tzQuatNLerp(rot.q, rot.q, aroundZ, zShare);
      }
      // A node turned as in the build before takes that build's matrix.
      RotMatrix& kept = rotMatrices[i];
      if (kept.bKept != 0 && SameBits(kept.q, rot.q)) {
        local = kept.m;
      } else {
        tzQuatToMatrix(local, rot.q);
        kept.q = rot.q;
        // Stored before the translation is set, so a node that keeps its rotation but moves can
        // still use the kept matrix.
        kept.m = local;
        kept.bKept = 1;
      }
    }
    if (translations[i].bIdentity == 0) local.SetTranslation(translations[i].t);

    int parent = -1;
    if (i > 0) {
      if (top < 0) {
        // The loader refuses skeletons whose plan leaves a node without a
        // parent; should one get here, the node hangs from the world.
        OSReport("PoseAccumulator: node %d of \"%s\" has no parent on the stack; posed under the world\n", i,
                 m_BaseSHierarchy->GetName());
      } else {
        parent = stack[top];
      }
    }
    if (parent >= 0) {
      const tzVector3& parentScale = scales[parent].s;
      // The parent's matrix does not carry the parent's scale yet, so the scale is applied here to
      // the child's offset only: an offset of 3 under a scale of 2 becomes 6. The child's axes do
      // not inherit it.
      local.m41 *= parentScale.x;
      local.m42 *= parentScale.y;
      local.m43 *= parentScale.z;
      tzMultMatrices(matrices[i], local, matrices[parent]);
    } else {
      tzMultMatrices(matrices[i], local, world);
    }

    // Applied after this node's parent was read, so it affects only later nodes. With +1 on node
    // 0, 0 on node 1, +1 on node 2 and -1 on node 3, nodes 1 and 2 hang from node 0, node 3 from
    // node 2, and node 4 from node 0 again.
    const int pushPop = m_BaseSHierarchy->GetPushPop(i);
    const int newTop = top + pushPop;
    if (newTop >= POSE_PARENT_STACK_SIZE || newTop < -1) {
      OSReport("PoseAccumulator: node %d of \"%s\" moves the parent stack to %d (0..%d); the move is refused\n",
               i, m_BaseSHierarchy->GetName(), newTop, POSE_PARENT_STACK_SIZE - 1);
    } else {
      top = newTop;
      if (pushPop > 0) stack[top] = i;
    }

    const cBuildNodeMatrixCallbackInfo& hook = hooks[i];
    // The hook runs before any child reads this matrix, so its changes carry down to the
    // descendants. The node's own scale is not in the matrix at this point.
    if (hook.funcCallback != nullptr) {
      hook.funcCallback(hook.nParam1, hook.nParam2, this, unsigned(i), parent);
      TZ_ASSERT(m_NodeMatrices.begin() == matrices && m_NodeScaleAccum.begin() == scales &&
                m_NodeRotAccum.begin() == rots && m_NodeTransAccum.begin() == translations &&
                m_BuildNodeMatrixCallbacks.begin() == hooks && m_NodeRotMatrices.begin() == rotMatrices);
    }
  }

  // Scales wait until all nodes are built, because a scaled parent matrix would pass its scale on
  // to the children. Rows 0 to 2 are the axes; row 3, the position, is left alone.
  for (s32 i = 0; i < n; ++i) {
    const ScaleAccum& scale = scales[i];
    if (scale.bIdentity != 0) continue;
    tzMatrix4& m = matrices[i];
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) m.e2[row][col] *= scale.s.e[row];
    }
  }
}

// ---- results -----------------------------------------------------------------------------

tzMatrix4* cPoseAccumulator::GetNodeMatrixByHashID(u32 id) {
  const s32 n = m_NodeRotAccum.size();
  for (s32 i = 0; i < n; ++i) {
    if (m_BaseSHierarchy->GetNodeID(i) == id) return &m_NodeMatrices[i];
  }
  // After a build this slot holds the last node's local matrix left over as scratch, so it is
  // valid memory but no node's pose. Writing to it moves nothing.
  return &m_NodeMatrices[n];
}

void cPoseAccumulator::MultNodeMatrices(const tzMatrix4& m) {
  const s32 n = m_NodeRotAccum.size();
  // Multiplies in place, so tzMultMatrices must allow its output to be its first input. The spare
  // entry and the previous build's matrices are not touched.
  for (s32 i = 0; i < n; ++i) tzMultMatrices(m_NodeMatrices[i], m_NodeMatrices[i], m);
}

void cPoseAccumulator::SetBuildNodeMatrixCallback(int node, tBuildNodeMatrixCallback func, std::uintptr_t nParam1,
                                                  std::uintptr_t nParam2) {
  cBuildNodeMatrixCallbackInfo& hook = m_BuildNodeMatrixCallbacks[node];
  hook.funcCallback = func;
  // Removal leaves the old parameters in place; the build reads them only when a function is set.
  if (func == nullptr) return;
  hook.nParam1 = nParam1;
  hook.nParam2 = nParam2;
}
