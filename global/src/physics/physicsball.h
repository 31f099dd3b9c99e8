// The ball's sphere body: the forces that make a football of the game (a hard
// speed limit, air drag, rolling resistance, the coupling of spin and rolling
// on the ground, the curve of a spinning ball in the air and the boss's tilt
// force), whether the ball rests on the ground, the surfaces it meets, and the
// bookkeeping of a deflection off anything but the ground or a player.
//
// The match ball's body and the prediction world's copy are both PhysicsBalls.
// The sphere has total mass 1, so forces equal accelerations.  z is up; the
// ground is z = 0.
#pragma once

#include "engine/global/src/physics/physicsshapes.h"

class CollisionSpace;
class PhysicsWorld;

// ---- tuning ------------------------------------------------------------------------
// "Physics" tweak table "Ball" in the development program.

extern f32 g_BallFriction;            // contact friction, except walls
extern f32 g_BallFrictionWall;        // contact friction with walls
extern f32 g_BallRollingResistance;   // force against a rolling ball, m/s^2
extern f32 g_BallAirResistance;       // drag coefficient
extern f32 g_BallBounce;              // restitution off other surfaces
extern f32 g_BallBounceGround;        // restitution off the ground, and the ground clamp's
extern f32 g_BallBounceWall;          // restitution off walls
extern f32 s_fMaxVel;                 // speed limit, m/s
extern f32 g_fMaxHeight;              // above this a rising ball is damped
extern f32 g_fForceMult;              // spin-ground coupling, force gain
extern f32 g_fTorqueMult;             // spin-ground coupling, torque gain
extern f32 g_fSpinMult;               // curve gain, horizontal
extern f32 g_fSpinMultZ;              // curve gain, vertical
extern f32 g_fMinAngVelDiffSq;        // coupling ends: squared torque below this ...
extern f32 g_fMinSurfaceVelDiffSq;    // ... and squared horizontal force below this

// ---- constants -----------------------------------------------------------------------

constexpr f32 BALL_GRAVITY = -14.0f;
// The speed limit's default, m/s (the ball's largest speed).
constexpr f32 BALL_MAX_VELOCITY = 50.0f;
// The coupling starts this long after a spin is given, seconds.
constexpr f32 BALL_SPIN_DELAY = 0.08f;
// The coupling acts up to this far above the radius, the curve only beyond it.
constexpr f32 BALL_GROUND_BAND = 0.02f;
// Rolling resistance stops pushing at this speed.
constexpr f32 BALL_ROLLING_CUTOFF_SPEED = 0.01f;
// A ground contact normal must rise above this in z to support the ball.
constexpr f32 BALL_SUPPORT_NORMAL_Z = 0.9f;
// A held ball's ground contact more upright than this is refused.
constexpr f32 BALL_PARENT_CONTACT_NORMAL_Z = 0.95f;
// A ball rising above the height limit keeps this much of its upward speed a step.
constexpr f32 BALL_RISING_DAMPING = 0.9f;

// ---- the body ------------------------------------------------------------------------

class PhysicsBall : public PhysicsSphere {
public:
  // A sphere of the radius in the space and world (either may be null),
  // category 0x20 and collide 0xAF, gravity -14, all flags clear.
  PhysicsBall(CollisionSpace* space, PhysicsWorld* world, f32 radius);
  ~PhysicsBall() override = default;

  // ---- the world's step

  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override;
  // Speed limit, weight, then the resistance forces.
  void PreUpdate() override;
  // A free ball that leaves the step with a position or velocity that is not a
  // number is reported and put back where the step began, at rest; then the
  // speed limit, the damping of a ball rising above the height limit and the
  // ground clamp.
  void PostUpdate() override;
  // Clears the supported flag for the step's collision phase.
  void PreCollide() override;
  int Contact(PhysicsObject* other, dContact* contacts, int count) override;
  using PhysicsObject::Contact;

  // ---- spin

  // Call when the ball is given a spin (on) or its spin stops mattering
  // (off): the coupling of spin and rolling switches on 0.08 s later.
  void SetUseAngularVelocity(bool on);
  // The spin of rolling without slipping at the current velocity on flat
  // ground: (-v.y / r, v.x / r, 0).
  void CalcAngularFromLinearVelocity(tzVector3& out) const;
  // Multiplies the spin by the factor, only while the spin is being turned
  // into rolling.
  void ScaleAngularVelocity(f32 factor);
  // Copies the other ball's body (position, rotation, velocities, gravity,
  // mass), its tilt force, its four flags, its spin timer and the place it
  // would go back to after a step that is not finite.
  void CloneBall(const PhysicsBall& other);

  tzVector3 m_v3TiltForce = {};
  bool m_bUseTiltForce = false;
  bool m_bIsSupportedByGround = false;   // valid from a step's collision to its end
  bool m_bUseAngularVel = false;         // spin is being turned into rolling
  bool m_bUseMagnusEffect = false;       // curve in the air
  f32 m_fSpinTimer = 0.0f;               // seconds until the coupling starts; 0: none pending

protected:
  // Whether the last step ended finite (false: the ball was put back).
  bool StepWasFinite() const { return m_bStepWasFinite; }
  // The drag, rolling resistance, tilt, spin timer, coupling and curve of one step.
  void AddResistanceForces();
  // Scales the body's velocity down to the speed limit.
  void ClampSpeed();
  // The bookkeeping of a free ball bouncing off something it cannot see
  // coming: its curve ends, the prediction is out of date, and the match
  // ball counts a path change and a deflection.
  void OnDeflection();
  // The z of a contact's normal pointing from the other object to the ball,
  // whichever of the pair the library named first.
  f32 NormalZFromOther(const dContactGeom& g) const;

private:
  // Where the step began (taken in PreUpdate while it is finite), and
  // whether the last step ended finite.
  void KeepFiniteStart();
  bool RestoreIfNotFinite();
  tzVector3 m_v3FiniteStartPosition = {};
  tzMatrix4 m_mFiniteStartRotation = {};
  bool m_bHasFiniteStart = false;
  bool m_bStepWasFinite = true;
};
