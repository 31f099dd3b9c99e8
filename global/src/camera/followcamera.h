// The follow camera: orbits an object of interest (the ball, the player that
// controller 0 controls, an object of the replay frame being shown, or a
// character the animation viewer sets) at a distance and pitch the pad can
// change, with a damped aim and a swing that pans round with the object's
// sideways motion.  The cut-scene player, the presentation, the replay
// choreography and the replay manager use it as their default or debug
// camera; the developer's camera switch offers it too.
//
// Controller 0: the left stick's y zooms (unless locked or a developer display
// is open), the right stick orbits and pitches, X held with Y pressed (or Y
// held with X pressed) locks the zoom, and the d-pad's left and right step
// through the replay frame's objects for a selectable camera.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

class cGlobalPad;

// ---- tunables (every follow camera) -------------------------------------------------

// The orbit distance stays within these, metres.
extern f32 g_fMinDistance;
extern f32 g_fMaxDistance;
// Distance change per update per unit of stick.
extern f32 g_fDistanceSeek;
// Share of the way the damped aim moves towards the object per update: across
// the ground and in height.
extern f32 g_fFollowCamOOISeek;
extern f32 g_fFollowCamOOIZSeek;
// Angle units per update per unit of stick.
extern f32 g_fFollowCamMaxRotPerFrame;
// The pitch stays within these while limited (about 6.6 and 75 degrees).
extern u16 g_aFollowCamMinPitch;
extern u16 g_aFollowCamMaxPitch;
// The aim is raised above the object by the first at the nearest distance, up
// to the second at the farthest.
extern f32 g_fFollowCamMinZOffset;
extern f32 g_fFollowCamMaxZOffset;

// ---- constants -------------------------------------------------------------------

constexpr f32 FOLLOW_CAMERA_DEFAULT_DISTANCE = 5.0f;
// 22.5 degrees.
constexpr u16 FOLLOW_CAMERA_DEFAULT_PITCH = 0x1000;
// Where the zoom-lock message is drawn: column and row of the debug text.
constexpr int FOLLOW_CAMERA_LOCK_TEXT_COLUMN = 0;
constexpr int FOLLOW_CAMERA_LOCK_TEXT_ROW = 38;

// ---- the camera ----------------------------------------------------------------------

class cFollowCamera : public cBaseCamera {
public:
  enum FollowTarget : s32 {
    FOLLOW_BALL = 0,
    FOLLOW_CHARACTER = 1,
    FOLLOW_SELECTABLE = 2,
    FOLLOW_ANIM_VIEWER_CHARACTER = 3,
  };

  explicit cFollowCamera(FollowTarget target);

  // eCameraType_FollowBall when following the ball, else
  // eCameraType_FollowCharacter.
  eCameraType GetType() const override;
  // Reads controller 0; with it absent, or with no object to follow, the view
  // is the identity.
  void Update(float dt) override;
  const tzMatrix4& GetViewMatrix() const override { return m_matView; }
  const tzVector3& GetTargetPosition() const override { return m_v3OOIDampened; }
  const tzVector3& GetCameraPosition() const override { return m_v3CameraPosition; }

  FollowTarget m_FollowTarget;
  tzMatrix4 m_matView;
  tzVector3 m_v3CameraPosition;
  tzVector3 m_v3OOI;               // the object of interest: where the aim goes
  tzVector3 m_v3OOIDampened;       // the damped aim
  tzVector3 m_v3OOIDampenedPrev;   // the damped aim of the update before
  u16 m_aFacingDirection;          // from the aim to the camera, about z
  u16 m_aPitch;
  f32 m_fOOIDistance;              // metres
  u8 m_bPitchLimits;
  u8 m_bControlsLocked;            // the stick's zoom is locked

  // The replay frame's object a selectable camera follows; every selectable
  // camera shares it.
  static s32 s_nSelectedObject;

private:
  // The object of interest for the follow target; false when there is none
  // to follow (the view then becomes the identity).
  bool FindObjectOfInterest(cGlobalPad& pad, float dt);
  void FollowSelectable(cGlobalPad& pad, float dt);
  // The pad's zoom lock, zoom, orbit and pitch.
  void UpdateControls(cGlobalPad& pad);
  // Turns the facing with the damped aim's movement across the view.
  void Swing();
};
