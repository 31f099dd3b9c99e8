// Replay records of pose trees: each node's base (child count and children)
// followed by its class's few fields.  A rebuilt tree is only evaluated.
//
// The console stored animation and retarget addresses as 32-bit words; this
// host stores them at pointer size, as every replay record keeps its
// addresses, and the mirror flag still rides in bit 0 of the animation's.
#include <cstdint>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/sanim/posenode.h"
#include "sdk/os/os.h"

namespace {

// Blend times and weights as one byte (x 128), controller times as two bytes
// (x 32768, low byte first), both clamped to 0..1 and truncated.
typedef FloatCompressor<0, 1, 7> tByteFraction;
typedef FloatCompressor<0, 1, 15> tWordFraction;

constexpr std::uintptr_t kMirrorBit = 1;

static_assert(alignof(cSAnim) > 1, "bit 0 of an animation's address carries the mirror flag");

// A type byte outside the family: the development program stops in the
// debugger; the release program says so and goes on without the node.
void BadNodeType(const char* direction, int type) {
  OSReport("PoseNode: replay %s of a pose node of type %d refused (types are 0 to %d)\n", direction, type,
           POSE_NODE_TYPE_COUNT - 1);
#if !TZ_RELEASE
  tzBreak();
#endif
}

}  // namespace

// ---- the base ----------------------------------------------------------------------------

template <typename Frame>
void cPoseNode::ReplayBase(Frame& frame) {
  int count = m_nNumChildren;
  if (!kReplayLoading<Frame> && count > POSE_NODE_MAX_RECORDED_CHILDREN) {
    OSReport("PoseNode: a node of %d children keeps only its first %d in the replay\n", count,
             POSE_NODE_MAX_RECORDED_CHILDREN);
    count = POSE_NODE_MAX_RECORDED_CHILDREN;
  }
  u8 byteCount = u8(count);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, byteCount);
  if constexpr (kReplayLoading<Frame>) {
    if (byteCount == 0) return;
    m_nNumChildren = count = byteCount;
    m_aChildren = new cPoseNode*[m_nNumChildren]();
  }
  for (int i = 0; i < count; ++i) ReplayablePolymorphic<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_aChildren[i]);
}

// ---- the classes' records ----------------------------------------------------------------

template <typename Frame>
void cPN_Blender::Replay(Frame& frame) {
  ReplayBase(frame);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, tByteFraction(m_fBlendTime));
}

template <typename Frame>
void cPN_SingleAxisBlender::Replay(Frame& frame) {
  ReplayBase(frame);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, tByteFraction(m_fSmoothedWeight));
}

// The overlay's fade is not recorded: a rebuilt feather starts it from 0.
template <typename Frame>
void cPN_Feather::Replay(Frame& frame) {
  ReplayBase(frame);
  if constexpr (kReplayLoading<Frame>) m_fBlendTime = 0.0f;
}

template <typename Frame>
void cPN_SAnimController::Replay(Frame& frame) {
  ReplayBase(frame);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, tWordFraction(m_fTime));
  const void* animWord =
      reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(m_pSAnim) | (m_bMirror != 0 ? kMirrorBit : 0));
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, animWord);
  if constexpr (kReplayLoading<Frame>) {
    const std::uintptr_t word = reinterpret_cast<std::uintptr_t>(animWord);
    m_bMirror = (word & kMirrorBit) != 0 ? 1 : 0;
    m_pSAnim = reinterpret_cast<cSAnim*>(word & ~kMirrorBit);
  }
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_pAnimRetarget);
}

template void cPoseNode::ReplayBase(SaveFrame&);
template void cPoseNode::ReplayBase(LoadFrame&);
template void cPN_Blender::Replay(SaveFrame&);
template void cPN_Blender::Replay(LoadFrame&);
template void cPN_SingleAxisBlender::Replay(SaveFrame&);
template void cPN_SingleAxisBlender::Replay(LoadFrame&);
template void cPN_Feather::Replay(SaveFrame&);
template void cPN_Feather::Replay(LoadFrame&);
template void cPN_SAnimController::Replay(SaveFrame&);
template void cPN_SAnimController::Replay(LoadFrame&);

// ---- by type -----------------------------------------------------------------------------

void ReplayPoseNode(SaveFrame& frame, char type, cPoseNode*& node) {
  switch (type) {
    case POSE_NODE_BLENDER: static_cast<cPN_Blender*>(node)->Replay(frame); return;
    case POSE_NODE_FEATHER: static_cast<cPN_Feather*>(node)->Replay(frame); return;
    case POSE_NODE_SANIM_CONTROLLER: static_cast<cPN_SAnimController*>(node)->Replay(frame); return;
    case POSE_NODE_SINGLE_AXIS_BLENDER: static_cast<cPN_SingleAxisBlender*>(node)->Replay(frame); return;
    default: BadNodeType("write", type); return;
  }
}

namespace {

// A node of class T from its pool, its record read into it.
template <class T>
cPoseNode* ReadNode(LoadFrame& frame) {
  T* node = new T(cPoseNodeReplayTag{});
  if (node == nullptr) {
    OSReport("PoseNode: replay read refused: no pose node slot is left\n");
    return nullptr;
  }
  node->Replay(frame);
  return node;
}

}  // namespace

void ReplayPoseNode(LoadFrame& frame, char type, cPoseNode*& node) {
  switch (type) {
    case POSE_NODE_BLENDER: node = ReadNode<cPN_Blender>(frame); return;
    case POSE_NODE_FEATHER: node = ReadNode<cPN_Feather>(frame); return;
    case POSE_NODE_SANIM_CONTROLLER: node = ReadNode<cPN_SAnimController>(frame); return;
    case POSE_NODE_SINGLE_AXIS_BLENDER: node = ReadNode<cPN_SingleAxisBlender>(frame); return;
    default:
      BadNodeType("read", type);
      node = nullptr;
      return;
  }
}
