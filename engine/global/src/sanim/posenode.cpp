// The pose-node base and the three blending nodes: the timed blender, the
// single-axis blender and the feather.
#include "engine/global/src/sanim/posenode.h"

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "sdk/os/os.h"

SlotPool<cPN_Blender> cPN_Blender::m_BlenderSlotPool(POSE_NODE_POOL_INITIAL, POSE_NODE_POOL_GROWTH);
SlotPool<cPN_SingleAxisBlender> cPN_SingleAxisBlender::m_SingleAxisBlenderSlotPool(POSE_NODE_POOL_INITIAL,
                                                                                   POSE_NODE_POOL_GROWTH);
SlotPool<cPN_Feather> cPN_Feather::m_FeatherSlotPool(POSE_NODE_POOL_INITIAL, POSE_NODE_POOL_GROWTH);

namespace {

// A blend time past its end: a blender or feather without a duration hands
// over (or fades) at its first update instead of dividing by zero.
constexpr f32 kBlendTimePastEnd = 2.0f;

// How far a fade of `duration` seconds moves in dt.
f32 FadeStep(f32 dt, f32 duration) { return duration > 0.0f ? dt / duration : kBlendTimePastEnd; }

}  // namespace

// The input isn't clamped, so callers keep b within 0 to 1. The ends stay fixed and the middle is
// symmetric: 0.25 gives 0.0625 * 2.5 = 0.15625, and 0.5 gives 0.5.
f32 PoseNodeSmoothStep(f32 b) { return b * b * (3.0f - 2.0f * b); }

// ---- the base ----------------------------------------------------------------------------

cPoseNode::cPoseNode() : m_aChildren(nullptr), m_nNumChildren(0) {}

cPoseNode::cPoseNode(int numChildren) : m_aChildren(nullptr), m_nNumChildren(numChildren > 0 ? numChildren : 0) {
  // The trailing parentheses zero the array, so slots the creator hasn't filled yet are skipped by
  // the null checks and are harmless to delete.
  if (m_nNumChildren > 0) m_aChildren = new cPoseNode*[m_nNumChildren]();
}

cPoseNode::~cPoseNode() {
  // Whatever still sits in a slot dies with this node, so a child that must survive has to be
  // taken out of its slot first.
  for (int i = 0; i < m_nNumChildren; ++i) delete m_aChildren[i];
  delete[] m_aChildren;
}

// Starts the running mean with full weight and nothing blended yet; a tree that blends no rotation
// leaves 0.
void cPoseNode::GetRootRot(u16& out) const {
  out = 0;
  f32 total = 0.0f;
  BlendRootRot(out, 1.0f, total);
}

// Blends the displacement in the tree's own frame first, then turns it once. With sine 1 and
// cosine 0, a displacement of (1, 0) comes out as (0, 1). The blended z is dropped.
void cPoseNode::GetRootTrans(tzVector3& out, u16 facing) const {
  tzVector3 v = {{{0.0f, 0.0f, 0.0f}}};
  f32 total = 0.0f;
  BlendRootTrans(v, 1.0f, total);
  f32 s, c;
  tzSinCos(&s, &c, facing);
  out.x = v.x * c - v.y * s;
  out.y = v.y * c + v.x * s;
}

void cPoseNode::UpdateChild(int i, f32 dt) {
  // The slot must take the returned pointer, because a child may delete itself in Update and hand
  // back its successor; the old pointer would then dangle.
  if (i < m_nNumChildren && m_aChildren[i] != nullptr) m_aChildren[i] = m_aChildren[i]->Update(dt);
}

// ---- the timed blender -------------------------------------------------------------------

cPN_Blender::cPN_Blender(cPoseNode* from, cPoseNode* to, f32 duration)
    : cPoseNode(2), m_fBlendTime(0.0f), m_fBlendDuration(duration) {
  m_aChildren[0] = from;
  m_aChildren[1] = to;
}

cPN_Blender::cPN_Blender(cPoseNodeReplayTag) : cPoseNode(), m_fBlendTime(0.0f), m_fBlendDuration(1.0f) {}

// Pose and root motion both go through this split, so they blend with the same shares. At blend
// time 0.25 and weight 1, child 0 gets 0.84375 and child 1 gets 0.15625. The share of a missing
// child is dropped, not given to the other.
template <class F>
void cPN_Blender::Split(f32 weight, F&& f) const {
  const f32 s = PoseNodeSmoothStep(m_fBlendTime);
  const f32 share[2] = {weight * (1.0f - s), weight * s};
  // The count is tested too because a blender built for a replay record starts without a child
  // array.
  for (int i = 0; i < 2 && i < m_nNumChildren; ++i) {
    if (m_aChildren[i] != nullptr) f(m_aChildren[i], share[i]);
  }
}

void cPN_Blender::Evaluate(int node, f32 weight, cPoseAccumulator& accum) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->Evaluate(node, w, accum); });
}

void cPN_Blender::Evaluate(f32 weight, cPoseAccumulator& accum) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->Evaluate(w, accum); });
}

// Both children receive the same totalWeight, so the second is averaged against what the first
// already added.
void cPN_Blender::BlendRootTrans(tzVector3& trans, f32 weight, f32& totalWeight) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->BlendRootTrans(trans, w, totalWeight); });
}

void cPN_Blender::BlendRootRot(u16& rot, f32 weight, f32& totalWeight) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->BlendRootRot(rot, w, totalWeight); });
}

cPoseNode* cPN_Blender::Update(f32 dt) {
  // Both children advance before the hand-over test, so a target returned below has already had
  // this frame's update and must not get another.
  UpdateChild(0, dt);
  UpdateChild(1, dt);
  m_fBlendTime += FadeStep(dt, m_fBlendDuration);
  // The test is strict: a blend time of exactly 1.0 stays for another update, showing only child
  // 1. With duration 0.5 and dt 0.25 the time runs 0.5, 1.0, 1.5 and the third update hands over.
  if (m_fBlendTime > 1.0f && m_nNumChildren >= 2) {
    cPoseNode* target = m_aChildren[1];
    // Emptying the slot keeps the base destructor from deleting the target along with child 0. The
    // pointer is held in a local because no member may be read after the delete.
    m_aChildren[1] = nullptr;
    delete this;
    return target;
  }
  return this;
}

// ---- the single-axis blender -------------------------------------------------------------

cPN_SingleAxisBlender::cPN_SingleAxisBlender(int numChildren, tSingleAxisWeightCallback callback,
                                             std::uintptr_t param, f32 seek)
    : cPoseNode(numChildren),
      m_fSmoothedWeight(0.0f),
      m_fWeightCallback(callback),
      m_nCallbackParam1(param),
      m_fDesiredWeight(0.0f),
      m_fWeightSeek(seek) {
  // The callback runs once every field is set, but the child slots are still null, so it can't use
  // the children here. Starting at its answer avoids easing up from 0 over the first updates.
  if (m_fWeightCallback != nullptr) {
    m_fWeightCallback(m_nCallbackParam1, this);
    m_fSmoothedWeight = m_fDesiredWeight;
  }
}

cPN_SingleAxisBlender::cPN_SingleAxisBlender(cPoseNodeReplayTag)
    : cPoseNode(),
      m_fSmoothedWeight(0.0f),
      m_fWeightCallback(nullptr),
      m_nCallbackParam1(0),
      m_fDesiredWeight(0.0f),
      m_fWeightSeek(0.0f) {}

// Children sit at even steps along 0 to 1. With three children and a smoothed weight of 0.75, x is
// 1.5, so children 1 and 2 each get half of the weight.
template <class F>
void cPN_SingleAxisBlender::Split(f32 weight, F&& f) const {
  const int n = m_nNumChildren;
  if (n <= 0) return;
  f32 w = m_fSmoothedWeight;
  // The top of the axis belongs wholly to the last child; a larger weight would index past the
  // array.
  if (w >= 1.0f) {
    if (m_aChildren[n - 1] != nullptr) f(m_aChildren[n - 1], weight);
    return;
  }
  // A weight below the axis (or not a number) would index before the first
  // child: it stands at the first child.
  if (!(w >= 0.0f)) w = 0.0f;
  const f32 x = w * f32(n - 1);
  const int i = int(x);
  const f32 fraction = x - f32(i);
  if (m_aChildren[i] != nullptr) f(m_aChildren[i], weight * (1.0f - fraction));
  // The bound matters for a single child, where x is 0 and there is no neighbour to read.
  if (i + 1 < n && m_aChildren[i + 1] != nullptr) f(m_aChildren[i + 1], weight * fraction);
}

void cPN_SingleAxisBlender::Evaluate(int node, f32 weight, cPoseAccumulator& accum) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->Evaluate(node, w, accum); });
}

void cPN_SingleAxisBlender::Evaluate(f32 weight, cPoseAccumulator& accum) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->Evaluate(w, accum); });
}

void cPN_SingleAxisBlender::BlendRootTrans(tzVector3& trans, f32 weight, f32& totalWeight) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->BlendRootTrans(trans, w, totalWeight); });
}

void cPN_SingleAxisBlender::BlendRootRot(u16& rot, f32 weight, f32& totalWeight) const {
  Split(weight, [&](const cPoseNode* child, f32 w) { child->BlendRootRot(rot, w, totalWeight); });
}

cPoseNode* cPN_SingleAxisBlender::Update(f32 dt) {
  for (int i = 0; i < m_nNumChildren; ++i) UpdateChild(i, dt);
  // Runs before the smoothing, so a new desired weight already counts in this update. Without a
  // callback, the last desired weight stays the goal.
  if (m_fWeightCallback != nullptr) m_fWeightCallback(m_nCallbackParam1, this);
  // The step is a fraction of the gap per call and dt plays no part: with seek 0.25 and a goal of
  // 1, the weight goes 0, 0.25, 0.4375.
  m_fSmoothedWeight = m_fSmoothedWeight + m_fWeightSeek * (m_fDesiredWeight - m_fSmoothedWeight);
  return this;
}

// ---- the feather -------------------------------------------------------------------------

cPN_Feather::cPN_Feather(const cSHierarchy* skeleton, tFeatherWeightTableCallback callback, std::uintptr_t param)
    : cPoseNode(2),
      m_pFeatherWeights(nullptr),
      m_fBlendTime(0.0f),
      m_fWeightTableCallback(callback),
      m_nCallbackParam1(param),
      m_fBlendDuration(POSE_FEATHER_DEFAULT_DURATION),
      m_pBaseHierarchy(skeleton),
      m_eFeatherBlendMode(eFEATHER_BLEND_OUT) {
  // The skeleton must not be null, and it must outlive the feather, which keeps the pointer to
  // size and walk the table.
  const int n = skeleton->GetNumNodes();
  if (n > 0) m_pFeatherWeights = new f32[n]();
}

cPN_Feather::cPN_Feather(cPoseNodeReplayTag)
    : cPoseNode(),
      m_pFeatherWeights(nullptr),
      m_fBlendTime(0.0f),
      m_fWeightTableCallback(nullptr),
      m_nCallbackParam1(0),
      m_fBlendDuration(POSE_FEATHER_DEFAULT_DURATION),
      m_pBaseHierarchy(nullptr),
      m_eFeatherBlendMode(eFEATHER_BLEND_OUT) {}

cPN_Feather::~cPN_Feather() { delete[] m_pFeatherWeights; }

// Reads the table without a null check, so callers test for it first. A table weight of 0.8 at
// blend time 0.5 gives a share of 0.4.
f32 cPN_Feather::OverlayShare(int node) const {
  // A node past the table's skeleton (an accumulator over a larger one)
  // keeps the base pose.
  if (m_pBaseHierarchy == nullptr || node >= m_pBaseHierarchy->GetNumNodes()) return 0.0f;
  f32 f = m_pFeatherWeights[node];
  if (m_fBlendTime < 1.0f) f = f * PoseNodeSmoothStep(m_fBlendTime);
  return f;
}

// The two shares add up to the incoming weight. A lone child takes all of it, whatever the table
// and the fade say.
void cPN_Feather::Evaluate(int node, f32 weight, cPoseAccumulator& accum) const {
  const cPoseNode* base = m_nNumChildren > 0 ? m_aChildren[0] : nullptr;
  const cPoseNode* overlay = m_nNumChildren > 1 ? m_aChildren[1] : nullptr;
  if (base != nullptr && overlay != nullptr) {
    if (m_pFeatherWeights == nullptr) {
      // A feather without a table (rebuilt from a replay) shows its base, as
      // its whole-pose evaluation does.
      base->Evaluate(node, weight, accum);
      return;
    }
    const f32 f = OverlayShare(node);
    base->Evaluate(node, weight * (1.0f - f), accum);
    overlay->Evaluate(node, weight * f, accum);
  } else if (base != nullptr) {
    base->Evaluate(node, weight, accum);
  } else if (overlay != nullptr) {
    overlay->Evaluate(node, weight, accum);
  }
}

void cPN_Feather::Evaluate(f32 weight, cPoseAccumulator& accum) const {
  const cPoseNode* base = m_nNumChildren > 0 ? m_aChildren[0] : nullptr;
  const cPoseNode* overlay = m_nNumChildren > 1 ? m_aChildren[1] : nullptr;
  if (m_pFeatherWeights != nullptr && base != nullptr && overlay != nullptr) {
    // The count comes from the accumulator, which may have more nodes than the table; OverlayShare
    // answers 0 for those.
    const int n = accum.GetNumNodes();
    for (int i = 0; i < n; ++i) Evaluate(i, weight, accum);
  } else if (base != nullptr) {
    base->Evaluate(weight, accum);
  } else if (overlay != nullptr) {
    overlay->Evaluate(weight, accum);
  }
}

cPoseNode* cPN_Feather::Update(f32 dt) {
  UpdateChild(0, dt);
  UpdateChild(1, dt);
  // Runs before the fade step, so a BeginBlendIn or BeginBlendOut made by the callback already
  // moves in this update.
  if (m_fWeightTableCallback != nullptr) m_fWeightTableCallback(m_nCallbackParam1, this);
  if (m_eFeatherBlendMode == eFEATHER_BLEND_IN) {
    m_fBlendTime += FadeStep(dt, m_fBlendDuration);
    if (m_fBlendTime > 1.0f) m_fBlendTime = 1.0f;
  } else {
    m_fBlendTime -= FadeStep(dt, m_fBlendDuration);
    // An overlay set while the feather is in blend-out mode at time 0 is deleted here at the next
    // update, so BeginBlendIn has to come before that. Once the slot is null, the base gets the
    // full weight, and repeating the delete does nothing.
    if (m_fBlendTime <= 0.0f && m_nNumChildren > 1) {
      delete m_aChildren[1];
      m_aChildren[1] = nullptr;
    }
  }
  return this;
}

// Restarts from 0 even in the middle of another fade, and leaves the weight table and the overlay
// slot untouched.
void cPN_Feather::BeginBlendIn(f32 duration) {
  m_eFeatherBlendMode = eFEATHER_BLEND_IN;
  m_fBlendTime = 0.0f;
  m_fBlendDuration = duration;
}

void cPN_Feather::BeginBlendOut(f32 duration) {
  m_eFeatherBlendMode = eFEATHER_BLEND_OUT;
  m_fBlendTime = 1.0f;
  m_fBlendDuration = duration;
}

void cPN_Feather::SetNodeWeight(int node, f32 weight) {
  if (m_pFeatherWeights == nullptr) {
    OSReport("PoseNode: feather without a weight table refused the weight of node %d\n", node);
    return;
  }
  m_pFeatherWeights[node] = weight;
}

void cPN_Feather::SetNodeWeight(int node, f32 weight, f32 falloff) {
  if (m_pFeatherWeights == nullptr) {
    OSReport("PoseNode: feather without a weight table refused the weights from node %d\n", node);
    return;
  }
  SetChildFeatherWeight(node, weight);
  f32 value = weight;
  // The walk ends past the root, where the parent is -1, or once the value has faded to the
  // minimum.
  for (int i = node; value > POSE_FEATHER_MIN_WEIGHT && i != -1; i = m_pBaseHierarchy->GetParent(i)) {
    m_pFeatherWeights[i] = value;
    value = value * falloff;
  }
}

void cPN_Feather::SetChildFeatherWeight(int node, f32 weight) {
  if (m_pFeatherWeights == nullptr) return;
  // A node without children ends the recursion, which goes as deep as the hierarchy below the
  // starting node.
  const int count = m_pBaseHierarchy->GetNumChildren(node);
  for (int k = 0; k < count; ++k) {
    const int child = m_pBaseHierarchy->GetChild(node, k);
    m_pFeatherWeights[child] = weight;
    SetChildFeatherWeight(child, weight);
  }
}

// Keeps the table allocated; with all weights 0, an overlay has no share even when fully faded in.
void cPN_Feather::ClearNodeWeights() {
  if (m_pFeatherWeights == nullptr) return;
  const int n = m_pBaseHierarchy->GetNumNodes();
  for (int i = 0; i < n; ++i) m_pFeatherWeights[i] = 0.0f;
}
