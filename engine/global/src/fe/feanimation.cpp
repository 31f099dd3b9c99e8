// Keyframe tracks: a float track drives an instance's opacity (and plays
// the sound of a cue), a vector track its position, rotation or scale.
//
// A segment runs from key A to the next key B as the cubic Bezier curve over
// A's point, A's two controls and B's point, at u = (t - A.time) / (B.time -
// A.time); past the last key the curve runs on with u beyond 1 unless that
// key holds.
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/math/scalar.h"

namespace {

// The cubic of one value over a segment at parameter u.
f32 Cubic(const FEAnimationKeyframe& a, const FEAnimationKeyframe& b, f32 u) {
  const f32 p[4] = {a.m_fPoint, a.m_fControl1, a.m_fControl2, b.m_fPoint};
  return tzBezier(p, 3, u);
}

// Where t lies on the segment from a time to the next as the curve's
// parameter; false for a segment of no length (a one-key ring past its key,
// or two keys at one time), whose value is then the end key's, rather than a
// division by zero.
bool SegmentParameter(f32 from, f32 to, f32 t, f32* u) {
  const f32 span = to - from;
  if (span == 0.0f) return false;
  *u = (t - from) / span;
  return true;
}

// A vector node at which a track stops: both controls of its X key hold.
bool IsHoldNode(const v3AnimationKeyframe& node) {
  return node.pKeyFrameDataX.m_fControl1 == FE_KEY_HOLD && node.pKeyFrameDataX.m_fControl2 == FE_KEY_HOLD;
}

}  // namespace

void FEAnimation::Update(f32 t) {
  if (m_cast_type == FE_ANIM_CAST_FLOAT) {
    AnimateTargetAtTimeWithFloat(t);
  } else if (m_cast_type == FE_ANIM_CAST_VECTOR3) {
    AnimateTargetAtTimeWithVector3(t);
  }
}

void FEAnimation::AnimateTargetAtTimeWithFloat(f32 t) {
  fAnimationKeyframe* last = GetFloatKeys();
  fAnimationKeyframe* node = last->next;
  if (node == last) return;   // one key moves nothing
  if (t < node->pKeyFrameData.m_fTime) return;
  while (t > node->pKeyFrameData.m_fTime && node != last) node = node->next;

  // Unlike a vector track, the search passes over hold keys inside the ring:
  // such a key takes part in the next segment with its -1 controls.
  const FEAnimationKeyframe& key = node->pKeyFrameData;
  f32 value = key.m_fPoint;
  if (t != key.m_fTime && !(t > key.m_fTime && key.m_fControl1 == FE_KEY_HOLD)) {
    const FEAnimationKeyframe& from = node->prev->pKeyFrameData;
    f32 u = 0.0f;
    if (SegmentParameter(from.m_fTime, key.m_fTime, t, &u)) value = Cubic(from, key, u);
  }
  if (value == FE_TRACK_NO_VALUE) return;
  if (m_type != eAnimOpacity) return;

  TLInstance* target = m_pTLInstanceTarget;
  tzColour colour = target->GetAssetColour();
  const u8 before = colour.c[TZ_COLOUR_ALPHA];
  // Truncated, low eight bits, as the console converted it (values out of
  // range saturate rather than being undefined).
  colour.c[TZ_COLOUR_ALPHA] = static_cast<u8>(static_cast<u32>(tzTruncateToInt(value)) & 0xFFu);
  target->SetAssetColour(colour);
#if !TZ_RELEASE
  // The release program plays cues from its sound keys instead.
  if (target->IsSoundCue()) {
    target->m_bVisible = 0;
    if (before >= FE_SOUND_CUE_ALPHA && colour.c[TZ_COLOUR_ALPHA] < FE_SOUND_CUE_ALPHA) {
      FEAudio::PlayAnimAudioEvent(target->m_hashID);
    }
  }
#else
  (void)before;
#endif
}

void FEAnimation::AnimateTargetAtTimeWithVector3(f32 t) {
  v3AnimationKeyframe* last = GetVectorKeys();
  v3AnimationKeyframe* node = last->next;
  if (t < node->pKeyFrameDataX.m_fTime) t = node->pKeyFrameDataX.m_fTime;
  while (t > node->pKeyFrameDataX.m_fTime && !IsHoldNode(*node) && node != last) node = node->next;

  const FEAnimationKeyframe* keys[3] = {&node->pKeyFrameDataX, &node->pKeyFrameDataY, &node->pKeyFrameDataZ};
  f32 v[3] = {keys[0]->m_fPoint, keys[1]->m_fPoint, keys[2]->m_fPoint};
  const f32 time = keys[0]->m_fTime;
  if (t != time && !(t > time && keys[0]->m_fControl1 == FE_KEY_HOLD)) {
    const v3AnimationKeyframe& from = *node->prev;
    const FEAnimationKeyframe* fromKeys[3] = {&from.pKeyFrameDataX, &from.pKeyFrameDataY, &from.pKeyFrameDataZ};
    f32 u = 0.0f;
    if (SegmentParameter(fromKeys[0]->m_fTime, time, t, &u)) {
      for (int axis = 0; axis < 3; ++axis) v[axis] = Cubic(*fromKeys[axis], *keys[axis], u);
    }
  }

  TLInstance* target = m_pTLInstanceTarget;
  switch (m_type) {
    case eAnimPosition:
      target->SetAssetPosition(v[0], v[1], v[2]);
      break;
    case eAnimRotation:
      target->SetAssetRotation(v[0], v[1], v[2]);
      break;
    case eAnimScale:
      target->SetAssetScale(v[0], v[1], v[2]);
      break;
    default:
      // Pivot, colour and opacity vector tracks write nothing.
      break;
  }
}
