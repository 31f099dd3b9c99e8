// Head tracking: turns a character's head toward an object of interest (as a
// rule the ball) on top of the animation.  The tracker works out how far the
// head must spin and tilt to look at the point, limits the spin, and eases
// the head's angles toward those targets with a critically damped spring so
// that the head never snaps.  The owner updates it while its skeleton is
// posed; the drawing applies the angles with CalcHeadTrackMatrix.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class cPoseAccumulator;

// ---- constants -------------------------------------------------------------------

// The share of the spin and of the tilt toward the object that the head takes.
extern f32 g_fHeadSpinCoeff;
extern f32 g_fHeadTiltCoeff;
// An object higher than this is looked at whatever its spin.
extern f32 g_fAlwaysLookHeight;

// ---- the tracker -----------------------------------------------------------------

class cHeadTrack {
public:
  // Tracking, head matrix identity, every angle and velocity 0.
  cHeadTrack();
  virtual ~cHeadTrack() = default;

  // Once a pose: m4HeadMatrix is the head joint's world matrix (rotation and
  // translation), aOOIConstraint the largest spin at which the object is still
  // looked at, nHeadSpinMax the largest spin the head takes, fSmoothTime the
  // spring's smoothing time (angles in 16-bit units).
  void Update(const tzMatrix4& m4HeadMatrix, f32 fDeltaT, u16 aOOIConstraint, s32 nHeadSpinMax, f32 fSmoothTime);

  tzMatrix4 m_m4HeadMatrix;
  tzVector3 m_v3OOI;          // the object of interest, world space; the owner sets it
  u8 m_bTrackOOI;
  f32 m_fHeadSpin;            // current angles, 16-bit angle units
  f32 m_fHeadTilt;
  f32 m_fDesiredHeadSpin;     // targets
  f32 m_fDesiredHeadTilt;
  f32 m_fHeadSpinSeekVel;     // spring velocities
  f32 m_fHeadTiltSeekVel;
};

// Replaces the head node's matrix in the accumulator by
// rotationZ(tilt) x rotationX(spin) x the node's matrix (16-bit angles).
void CalcHeadTrackMatrix(f32 spin, f32 tilt, cPoseAccumulator& poseAccumulator, int headNodeIndex);
