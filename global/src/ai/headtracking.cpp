// Head tracking: the targets toward the object of interest and the spring
// that eases the head's angles toward them.
#include "global/src/ai/headtracking.h"

#include <cmath>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/poseaccumulator.h"

// Turns a world-space point into two eased head angles and, separately, bakes given angles into a
// pose. Update brings the point into the head's own axes, derives target spin and tilt, limits the
// spin, stores the targets and steps both springs. The stored target spin carries over to the next
// update, where it decides which side the head stays on.
f32 g_fHeadSpinCoeff = 1.0f;
f32 g_fHeadTiltCoeff = 0.5f;
f32 g_fAlwaysLookHeight = 3.0f;

namespace {

// Radians per 16-bit angle unit.
constexpr f32 kHeadAngleToRadians = 9.5873799e-05f;

// One critically damped spring step of `current` toward `target`.
void HeadSpringStep(f32& current, f32& velocity, f32 target, f32 dt, f32 smoothTime) {
  if (!(smoothTime > 0.0f)) {
    // No smoothing time: the head is at its target at once.
    current = target;
    velocity = 0.0f;
    return;
  }
  const f32 omega = 2.0f / smoothTime;
  const f32 x = omega * dt;
  // This approximates exp(-x) and stays between 0 and 1 for any positive step, so a long frame
  // cannot blow the spring up. From rest, 1000 units off, with smoothTime 0.2 and dt 0.05: omega
  // 10, x 0.5, e about 0.606, and the offset falls to about 909.
  const f32 e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const f32 c = current - target;
  const f32 t = (velocity + omega * c) * dt;
  velocity = (velocity - omega * t) * e;
  current = target + (c + t) * e;
}

s32 HeadAbs(s32 v) { return v < 0 ? -v : v; }

}  // namespace

cHeadTrack::cHeadTrack()
    : m_v3OOI{{{0.0f, 0.0f, 0.0f}}},
      m_bTrackOOI(true),
      m_fHeadSpin(0.0f),
      m_fHeadTilt(0.0f),
      m_fDesiredHeadSpin(0.0f),
      m_fDesiredHeadTilt(0.0f),
      m_fHeadSpinSeekVel(0.0f),
      m_fHeadTiltSeekVel(0.0f) {
  m_m4HeadMatrix.SetIdentity();
}

void cHeadTrack::Update(const tzMatrix4& m4HeadMatrix, f32 fDeltaT, u16 aOOIConstraint, s32 nHeadSpinMax,
                        f32 fSmoothTime) {
  m_m4HeadMatrix = m4HeadMatrix;
  f32 targetSpin = 0.0f;
  f32 targetTilt = 0.0f;
  if (m_bTrackOOI) {
    tzMatrix4 toHead;
    tzInvertRotTransMatrix(toHead, m4HeadMatrix);
    tzVector3 l;
    tzMultPosVectorMatrix(l, m_v3OOI, toHead);
    const f32 length = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    if (length > 0.0f) {
      for (f32& e : l.e) e /= length;
    }
    // Zero spin is along the head's local y axis; the signed cast gives -180 to 180 degrees.
    const s32 spin = static_cast<s16>(tzRadiansToAngle(std::atan2(l.z, l.y)));
    // Rounding can push a unit component just past 1, where acos gives no number.
    const f32 c = -l.x < -1.0f ? -1.0f : (-l.x > 1.0f ? 1.0f : -l.x);
    // 0x4000 is 90 degrees, so -l.x of 0.5 gives 90 - 60 = 30 degrees.
    const s32 tilt = static_cast<s16>(static_cast<u16>(0x4000 - tzRadiansToAngle(std::acos(c))));
    const s32 constraint = aOOIConstraint;
    if (HeadAbs(spin) < constraint || m_v3OOI.z > g_fAlwaysLookHeight) {
      s32 wantSpin = tzTruncateToIntOrZero(static_cast<f32>(spin) * g_fHeadSpinCoeff);
      const s32 wantTilt = tzTruncateToIntOrZero(static_cast<f32>(tilt) * g_fHeadTiltCoeff);
      // With a constraint of 24576 and a maximum of 16384 the margin is 6144: a head held at
      // -16384 stays there for a wanted spin above 22528, but crosses over for 20000.
      const s32 margin = 3 * (constraint - nHeadSpinMax) / 4;
      if (HeadAbs(wantSpin) >= nHeadSpinMax) {
        const bool positive = wantSpin > 0;
        const bool previousOtherSide = positive ? m_fDesiredHeadSpin < 0.0f : m_fDesiredHeadSpin > 0.0f;
        // An object passing round behind the head does not swing it across.
        if (previousOtherSide && HeadAbs(wantSpin) > nHeadSpinMax + margin) {
          wantSpin = tzTruncateToIntOrZero(m_fDesiredHeadSpin);
        } else {
          wantSpin = positive ? nHeadSpinMax : -nHeadSpinMax;
        }
      }
      targetSpin = static_cast<f32>(wantSpin);
      targetTilt = static_cast<f32>(wantTilt);
    }
  }
  // Untracked or out-of-range objects leave both targets 0, so the head eases back to its animated
  // pose.
  m_fDesiredHeadSpin = targetSpin;
  m_fDesiredHeadTilt = targetTilt;
  HeadSpringStep(m_fHeadSpin, m_fHeadSpinSeekVel, m_fDesiredHeadSpin, fDeltaT, fSmoothTime);
  HeadSpringStep(m_fHeadTilt, m_fHeadTiltSeekVel, m_fDesiredHeadTilt, fDeltaT, fSmoothTime);
}

void CalcHeadTrackMatrix(f32 spin, f32 tilt, cPoseAccumulator& poseAccumulator, int headNodeIndex) {
  tzMatrix4 rotTilt, rotSpin, turn;
  tzMakeRotationMatrixZ(rotTilt, tilt * kHeadAngleToRadians);
  tzMakeRotationMatrixX(rotSpin, spin * kHeadAngleToRadians);
  tzMultMatrices(turn, rotTilt, rotSpin);
  tzMatrix4& node = poseAccumulator.GetNodeMatrix(headNodeIndex);
  tzMultMatrices(node, turn, node);
}
