// The animation controller: time, play modes, triggers, synchronisation of
// cycle lengths, evaluation into the accumulator and root motion.
#include <cmath>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "sdk/os/os.h"

// Advances one animation's time as a fraction from 0 to 1, samples the animation at that time into
// the accumulator and reports how far the root moved in the last step. Update and its follower
// path store the old time in m_fPrevTime before setting m_fTime. Triggers, callbacks and root
// deltas all read that pair, so they describe the latest step and must be asked before the next
// one. A controller can lead another through m_pSynchronizedController, bending its own rate
// towards the follower's cycle length and handing its new time down the chain.
SlotPool<cPN_SAnimController> cPN_SAnimController::m_SAnimControllerSlotPool(POSE_NODE_POOL_INITIAL,
                                                                             POSE_NODE_POOL_GROWTH);

namespace {

// A missing animation counts as length 0, which Update handles before it divides.
f32 DurationOf(const cSAnim* anim) { return anim != nullptr ? anim->GetDuration() : 0.0f; }

// v turned by the 16-bit angle a.
tzVector3 Turned(const tzVector3& v, u16 a) {
  // A turn about z: a quarter turn takes (1, 0, 5) to (0, 1, 5).
  f32 s, c;
  tzSinCos(&s, &c, a);
  return tzVector3{{{v.x * c - v.y * s, v.y * c + v.x * s, v.z}}};
}

}  // namespace

// Both times start at 0, an empty step, so no trigger tests true before the time first moves.
cPN_SAnimController::cPN_SAnimController(cSAnim* anim, const AnimRetarget* retarget, ePlayMode mode,
                                         tPlaybackSpeedCallback speedCallback, std::uintptr_t speedParam,
                                         bool mirror)
    : cPoseNode(),
      m_pSAnim(anim),
      m_fTime(0.0f),
      m_bMirror(mirror ? 1 : 0),
      m_pAnimRetarget(retarget),
      m_fPrevTime(0.0f),
      m_ePlayMode(mode),
      m_fWeight(0.0f),
      m_bIgnoreTriggers(0),
      m_funcPlaybackSpeedCallback(speedCallback),
      m_nPlaybackSpeedCallbackParam(speedParam),
      m_fPlaybackSpeedScale(1.0f),
      m_bIsSynchronized(0),
      m_pSynchronizedController(nullptr),
      m_funcSychronizedWeightCallback(nullptr),
      m_nSynchronizedWeightCallbackParam(0),
      m_fSynchronizedWeight(1.0f) {}

// An empty controller for the replay reader, which then fills in time, animation, mirror flag and
// retarget.
cPN_SAnimController::cPN_SAnimController(cPoseNodeReplayTag)
    : cPN_SAnimController(nullptr, nullptr, PM_CYCLIC, nullptr, 0, false) {}

// ---- evaluation --------------------------------------------------------------------------

void cPN_SAnimController::Evaluate(int node, f32 weight, cPoseAccumulator& accum) const {
  if (m_pSAnim == nullptr) return;
  // Morph weights belong to the whole animation, so they are added with node 0 alone; adding them
  // for each node would multiply them.
  if (node == 0) {
    for (u32 k = 0; k < m_pSAnim->GetNumMorphChannels(); ++k) {
      accum.AddMorphWeight(k, weight * m_pSAnim->GetMorphWeight(k, m_fTime));
    }
  }
  const cSHierarchy* skeleton = accum.GetBaseSHierarchy();
  // Mirroring comes first because it works in the skeleton's node numbers; the retarget map then
  // turns the result into the animation's numbering.
  int animNode = m_bMirror != 0 ? skeleton->GetMirroredNode(node) : node;
  if (m_pAnimRetarget != nullptr) animNode = m_pAnimRetarget->GetMapEntry(animNode);
  if (animNode == ANIM_RETARGET_NO_NODE) {
    accum.BlendRotIdentity(node, weight);
    accum.BlendScaleIdentity(node, weight);
    accum.SetTransValue(node, skeleton->GetTranslationOffset(node));
    return;
  }
  const bool mirror = m_bMirror != 0;
  m_pSAnim->BlendRot(node, animNode, m_fTime, weight, accum, mirror);
  m_pSAnim->BlendScale(node, animNode, m_fTime, weight, accum, mirror);
  m_pSAnim->BlendTrans(node, animNode, m_fTime, weight, accum, mirror);
}

void cPN_SAnimController::Evaluate(f32 weight, cPoseAccumulator& accum) const {
  // Kept for owners that ask how much of the pose this controller made.
  m_fWeight = weight;
  const int n = accum.GetNumNodes();
  if (m_pSAnim != nullptr && std::fabs(weight) < POSE_MIN_BLEND_WEIGHT) {
    // The accumulator refuses every blend this light (a blender's child that
    // has no share of the pose): only the morph weights and the set
    // translations of nodes retargeted away remain, and no key is read.
    for (u32 k = 0; k < m_pSAnim->GetNumMorphChannels(); ++k)
      accum.AddMorphWeight(k, weight * m_pSAnim->GetMorphWeight(k, m_fTime));
    if (m_pAnimRetarget == nullptr) return;
    const cSHierarchy* skeleton = accum.GetBaseSHierarchy();
    for (int i = 0; i < n; ++i) {
      const int animNode = m_pAnimRetarget->GetMapEntry(m_bMirror != 0 ? skeleton->GetMirroredNode(i) : i);
      if (animNode == ANIM_RETARGET_NO_NODE) accum.SetTransValue(i, skeleton->GetTranslationOffset(i));
    }
    return;
  }
  for (int i = 0; i < n; ++i) Evaluate(i, weight, accum);
}

// ---- time --------------------------------------------------------------------------------

cPoseNode* cPN_SAnimController::Update(f32 dt) {
  // The leader sets a synchronized controller's time through UpdateSynchronized; advancing it here
  // too would move it twice.
  if (m_bIsSynchronized != 0) return this;
  // Called before the speed is read, so a scale that the callback sets already counts in this
  // step.
  if (m_funcPlaybackSpeedCallback != nullptr) m_funcPlaybackSpeedCallback(m_nPlaybackSpeedCallbackParam, this);
  f32 speed = m_fPlaybackSpeedScale;
  const f32 duration = DurationOf(m_pSAnim);

  if (m_pSynchronizedController != nullptr) {
    if (m_funcSychronizedWeightCallback != nullptr) {
      m_funcSychronizedWeightCallback(m_nSynchronizedWeightCallbackParam, this);
    }
    const cPN_SAnimController& follower = *m_pSynchronizedController;
    const f32 followerDuration = DurationOf(follower.m_pSAnim);
    // A stopped controller or a follower without length has no cycle to
    // match: the rate stays unbent rather than dividing by zero.
    if (m_fPlaybackSpeedScale != 0.0f && followerDuration != 0.0f && follower.m_fPlaybackSpeedScale != 0.0f) {
      // With lengths of 2 and 1 seconds and both scales 1, the ratio is 2. Weight 1 gives speed 2,
      // so this cycle also takes 1 second; weight 0.5 gives 1.5, and weight 0 leaves the speed
      // alone.
      const f32 ratio = (duration / m_fPlaybackSpeedScale) / (followerDuration / follower.m_fPlaybackSpeedScale);
      speed = speed * (1.0f + m_fSynchronizedWeight * (ratio - 1.0f));
    }
  }

  m_fPrevTime = m_fTime;
  if (duration == 0.0f) {
    m_fTime = 1.0f;
  } else {
    m_fTime += dt * speed / duration;
  }
  // Must come before the wrapping below: taking 1 from an infinite time leaves it infinite, and
  // the loop would not end.
  if (!std::isfinite(m_fTime)) {
    OSReport("PoseNode: controller of \"%s\" reached a time that is not finite (dt %g, speed %g); restarted at 0\n",
             m_pSAnim != nullptr ? m_pSAnim->GetName() : "", double(dt), double(speed));
    m_fTime = 0.0f;
  }
  // Exactly 1 is kept, so the last key can be shown; 1.25 wraps to 0.25, or stops at 1 when
  // holding.
  if (m_fTime > 1.0f) {
    if (m_ePlayMode == PM_HOLD) {
      m_fTime = 1.0f;
    } else {
      while (m_fTime > 1.0f) m_fTime -= 1.0f;
    }
  } else if (m_fTime < 0.0f) {
    if (m_ePlayMode == PM_HOLD) {
      m_fTime = 0.0f;
    } else {
      while (m_fTime < 0.0f) m_fTime += 1.0f;
    }
  }

  // Running backwards fires nothing, because a time below the previous one is read as a wrapped
  // cycle: going from 0.5 to 0.4 would cross nearly every cue.
  if (dt >= 0.0f) ProcessCallbacks();
  if (m_pSynchronizedController != nullptr) m_pSynchronizedController->UpdateSynchronized(m_fTime);
  return this;
}

// Takes the leader's finished time unchanged, fires this animation's own cues and passes the time
// on, so the chain must end in null.
void cPN_SAnimController::UpdateSynchronized(f32 time) {
  m_fPrevTime = m_fTime;
  m_fTime = time;
  ProcessCallbacks();
  if (m_pSynchronizedController != nullptr) m_pSynchronizedController->UpdateSynchronized(time);
}

// Neither wraps the time nor fires callbacks, but the jump still counts as a step for TestTrigger
// and the root deltas.
void cPN_SAnimController::SetTime(f32 time) {
  m_fPrevTime = m_fTime;
  m_fTime = time;
}

bool cPN_SAnimController::TestTrigger(f32 q) const { return cSAnim::IsTimeCrossed(q, m_fPrevTime, m_fTime); }

bool cPN_SAnimController::TestFrameTrigger(f32 frame) const {
  if (m_pSAnim == nullptr || m_pSAnim->GetNumKeys() == 0) return false;
  // Frames are divided by the key count, so frame 15 of 30 keys is tested at 0.5.
  return TestTrigger(frame / f32(m_pSAnim->GetNumKeys()));
}

void cPN_SAnimController::ProcessCallbacks() const {
  if (m_bIgnoreTriggers != 0 || m_pSAnim == nullptr) return;
  m_pSAnim->FireCrossedCallbacks(m_fPrevTime, m_fTime);
}

// ---- root motion -------------------------------------------------------------------------

u16 cPN_SAnimController::RootRotDelta() const {
  if (m_pSAnim == nullptr) return 0;
  u16 atTime, atPrev;
  m_pSAnim->GetRootRot(m_fTime, atTime);
  m_pSAnim->GetRootRot(m_fPrevTime, atPrev);
  u16 d;
  // A time below the previous one means the cycle wrapped: the turn from there to the end is added
  // to the turn from the start to now. The 16-bit arithmetic carries differences across the full
  // turn.
  if (m_fTime >= m_fPrevTime) {
    d = u16(atTime - atPrev);
  } else {
    u16 atEnd, atStart;
    m_pSAnim->GetRootRot(1.0f, atEnd);
    m_pSAnim->GetRootRot(0.0f, atStart);
    d = u16(u16(atEnd - atPrev) + u16(atTime - atStart));
  }
  if (m_bMirror != 0) d = u16(-d);
  return d;
}

tzVector3 cPN_SAnimController::RootTransDelta() const {
  tzVector3 v = {{{0.0f, 0.0f, 0.0f}}};
  if (m_pSAnim == nullptr) return v;
  tzVector3 atTime, atPrev;
  m_pSAnim->GetRootTrans(m_fTime, atTime);
  m_pSAnim->GetRootTrans(m_fPrevTime, atPrev);
  if (m_fTime >= m_fPrevTime) {
    for (int k = 0; k < 3; ++k) v.e[k] = atTime.e[k] - atPrev.e[k];
  } else {
    tzVector3 atEnd, atStart;
    m_pSAnim->GetRootTrans(1.0f, atEnd);
    m_pSAnim->GetRootTrans(0.0f, atStart);
    for (int k = 0; k < 3; ++k) v.e[k] = (atEnd.e[k] - atPrev.e[k]) + (atTime.e[k] - atStart.e[k]);
  }
  // Expressed in the root's heading at the previous time; mirrored, the
  // sideways component changes sign as well.
  u16 heading;
  m_pSAnim->GetRootRot(m_fPrevTime, heading);
  if (m_bMirror == 0) return Turned(v, u16(-heading));
  // beta is the direction of v. Turning by heading - 2 * beta leaves it pointing at heading -
  // beta, the negative of the unmirrored beta - heading: with beta 30 and heading 10 degrees, -20
  // instead of 20.
  const u16 beta = tzRadiansToAngle(tzATan2f(v.y, v.x));
  return Turned(v, u16(heading - 2 * beta));
}

// Keeps a running weighted mean, so the order of calls hardly matters. From a total of 0 the first
// share is 1 and replaces trans; a weight of 3 after a weight of 1 gets a share of 0.75.
void cPN_SAnimController::BlendRootTrans(tzVector3& trans, f32 weight, f32& totalWeight) const {
  const tzVector3 v = RootTransDelta();
  totalWeight += weight;
  if (totalWeight == 0.0f) return;
  const f32 share = weight / totalWeight;
  for (int k = 0; k < 3; ++k) trans.e[k] = trans.e[k] + share * (v.e[k] - trans.e[k]);
}

void cPN_SAnimController::BlendRootRot(u16& rot, f32 weight, f32& totalWeight) const {
  const u16 d = RootRotDelta();
  totalWeight += weight;
  if (totalWeight == 0.0f) return;
  const f32 share = weight / totalWeight;
  // The signed 16-bit difference blends along the shorter way round: from 0xFFF0 to 0x0010 at
  // share 0.5 the step is 16, giving 0, not half a turn.
  rot = u16(rot + s32(share * f32(s16(u16(d - rot)))));
}
