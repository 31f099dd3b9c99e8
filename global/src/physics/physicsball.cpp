// The ball's body: its forces, its post-step corrections, its contact
// surfaces and its deflections.
#include "global/src/physics/physicsball.h"

#include <cmath>
#include <iterator>

#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/game.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "sdk/os/os.h"

// Makes a rigid sphere behave like a football around one physics step. PreUpdate stores a pose to
// fall back on, limits the speed and adds the forces; the contact methods choose surfaces and note
// ground support; PostUpdate undoes a step that was not finite, then limits speed, height and
// depth. The ground-support flag ties these together: PreCollide clears it, ground contacts and
// the ground clamp set it, and the rolling resistance reads it. A ball with a parent skips most
// forces and hands its contacts to that parent.
f32 g_BallFriction = 3.0f;
f32 g_BallFrictionWall = 4.0f;
f32 g_BallRollingResistance = 5.0f;
f32 g_BallAirResistance = 0.1f;
f32 g_BallBounce = 0.25f;
f32 g_BallBounceGround = 0.375f;
f32 g_BallBounceWall = 0.45f;
f32 s_fMaxVel = BALL_MAX_VELOCITY;
f32 g_fMaxHeight = 20.0f;
f32 g_fForceMult = 5.0f;
f32 g_fTorqueMult = 0.25f;
f32 g_fSpinMult = 0.075f;
f32 g_fSpinMultZ = 0.04f;
// Compared with the squared torque after the gain is applied. With a gain of 0.25, 0.0001 means a
// torque of 0.01, or a spin difference of 0.04 rad/s, so changing the gain also moves this limit.
f32 g_fMinAngVelDiffSq = 0.0001f;
f32 g_fMinSurfaceVelDiffSq = 0.00003f;

namespace {

#if !TZ_RELEASE
const Tweakable kBallTweaks[] = {
    {TWEAK_Title, nullptr, "Ball", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &g_BallFriction, "Friction", 0.0f, 5.0f, 0.1f, nullptr},
    {TWEAK_Float, &g_BallFrictionWall, "Friction Wall", 0.0f, 5.0f, 0.1f, nullptr},
    {TWEAK_Float, &g_BallRollingResistance, "Rolling Resistance", 0.0f, 5.0f, 0.1f, nullptr},
    {TWEAK_Float, &g_BallAirResistance, "Air Resistance", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &g_BallBounce, "Bounce", 0.0f, 5.0f, 0.025f, nullptr},
    {TWEAK_Float, &g_BallBounceGround, "Bounce Ground", 0.0f, 5.0f, 0.025f, nullptr},
    {TWEAK_Float, &g_BallBounceWall, "Bounce Wall", 0.0f, 5.0f, 0.025f, nullptr},
    {TWEAK_Float, &s_fMaxVel, "Max Velocity", 10.0f, 100.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fMaxHeight, "Max Height", 5.0f, 100.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fForceMult, "Ground Force Mult", 0.0f, 30.0f, 0.5f, nullptr},
    {TWEAK_Float, &g_fTorqueMult, "Ground Torque Mult", 0.0f, 5.0f, 0.02f, nullptr},
    {TWEAK_Float, &g_fSpinMult, "Curve Spin Mult", 0.0f, 5.0f, 0.002f, nullptr},
    {TWEAK_Float, &g_fSpinMultZ, "Curve Spin ZMult", 0.0f, 5.0f, 0.002f, nullptr},
    {TWEAK_Float, &g_fMinAngVelDiffSq, "Min Ang Vel Diff", 0.0f, 0.01f, 0.00001f, nullptr},
    {TWEAK_Float, &g_fMinSurfaceVelDiffSq, "Min Surface Vel", 0.0f, 0.01f, 0.000002f, nullptr},
};
// The comma operator drops the call's own result and yields true, so the registration runs once
// during static initialisation.
const bool s_bBallTweaksRegistered =
    (TweakRegister("Physics", kBallTweaks, static_cast<int>(std::size(kBallTweaks)), /*runtime=*/false), true);
#endif

tzVector3 Scaled(const tzVector3& v, f32 s) { return tzVector3{{{v.x * s, v.y * s, v.z * s}}}; }

bool BallFinite(const tzVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool BallFinite(const tzMatrix4& m) {
  for (f32 e : m.e)
    if (!std::isfinite(e)) return false;
  return true;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

PhysicsBall::PhysicsBall(CollisionSpace* space, PhysicsWorld* world, f32 radius)
    : PhysicsSphere(space != nullptr ? space->m_Space : nullptr, world, radius) {
  SetCategory(PHYSICS_CATEGORY_BALL);
  SetCollide(PHYSICS_COLLIDE_BALL);
  m_Gravity = BALL_GRAVITY;
}

// The fields are copied by hand, so a new member that affects motion has to be added here, or the
// copy's path will drift from the original's.
void PhysicsBall::CloneBall(const PhysicsBall& other) {
  CloneObject(other);
  m_v3TiltForce = other.m_v3TiltForce;
  m_bUseTiltForce = other.m_bUseTiltForce;
  m_bIsSupportedByGround = other.m_bIsSupportedByGround;
  m_bUseAngularVel = other.m_bUseAngularVel;
  m_bUseMagnusEffect = other.m_bUseMagnusEffect;
  m_fSpinTimer = other.m_fSpinTimer;
  m_v3FiniteStartPosition = other.m_v3FiniteStartPosition;
  m_mFiniteStartRotation = other.m_mFiniteStartRotation;
  m_bHasFiniteStart = other.m_bHasFiniteStart;
  m_bStepWasFinite = other.m_bStepWasFinite;
}

// ---- spin ----------------------------------------------------------------------------------

void PhysicsBall::SetUseAngularVelocity(bool on) {
  // Both arguments stop the coupling at once. Turning it on only arms the timer, and
  // AddResistanceForces sets the flag when that runs out; a second call restarts the delay, and
  // off cancels a pending start.
  m_bUseAngularVel = false;
  m_fSpinTimer = on ? BALL_SPIN_DELAY : 0.0f;
}

void PhysicsBall::ScaleAngularVelocity(f32 factor) {
  // The flag is still false during the delay after a spin is given, so scaling has no effect in
  // that time.
  if (!m_bUseAngularVel) return;
  tzVector3 w;
  GetAngularVelocity(w);
  SetAngularVelocity(Scaled(w, factor));
}

void PhysicsBall::CalcAngularFromLinearVelocity(tzVector3& out) const {
  tzVector3 v;
  GetLinearVelocity(v);
  const f32 r = GetRadius();
  // At v = (2, 0, 0) and r = 0.18 the spin is (0, 11.1, 0). The radius must not be zero.
  out.Set(-v.y / r, v.x / r, 0.0f);
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsBall::PreCollide() { m_bIsSupportedByGround = false; }

void PhysicsBall::ClampSpeed() {
  tzVector3 v;
  GetLinearVelocity(v);
  const f32 speedSq = tzVecLengthSq(v);
  // Scaling the whole vector keeps the direction: (60, 80, 0) under a limit of 50 becomes (30, 40,
  // 0). The root is taken only above the limit, so a resting ball is never divided by zero.
  if (speedSq > s_fMaxVel * s_fMaxVel) SetLinearVelocity(Scaled(v, s_fMaxVel / std::sqrt(speedSq)));
}

void PhysicsBall::KeepFiniteStart() {
  if (m_Parent != nullptr) return;
  tzVector3 p;
  tzMatrix4 r;
  GetPosition(p);
  GetRotation(r);
  // A bad pose leaves the last good one in place, so the fallback never becomes bad itself.
  if (!BallFinite(p) || !BallFinite(r)) return;
  m_v3FiniteStartPosition = p;
  m_mFiniteStartRotation = r;
  m_bHasFiniteStart = true;
}

bool PhysicsBall::RestoreIfNotFinite() {
  if (m_Parent != nullptr) return false;
  tzVector3 p, v, w;
  tzMatrix4 r;
  GetPosition(p);
  GetLinearVelocity(v);
  GetAngularVelocity(w);
  GetRotation(r);
  // Velocities are tested as well as the pose, because a bad velocity would spoil the position in
  // the next step.
  if (BallFinite(p) && BallFinite(v) && BallFinite(w) && BallFinite(r)) return false;
  // A number that is not finite would spread to everything that reads the
  // ball (the goal planes, the prediction, the players' aims): the ball goes
  // back to where this step began and stops.
  OSReport("ball: the step left a position or velocity that is not finite; the ball is put back at (%.3f, %.3f, "
           "%.3f) at rest\n",
           static_cast<double>(m_v3FiniteStartPosition.x), static_cast<double>(m_v3FiniteStartPosition.y),
           static_cast<double>(m_v3FiniteStartPosition.z));
  // With no stored start the position is still the zero vector, so the ball goes to the origin
  // unrotated, and the ground clamp in PostUpdate then lifts it to one radius.
  if (m_bHasFiniteStart) {
    SetRotation(m_mFiniteStartRotation);
  } else {
    tzMatrix4 identity;
    identity.SetIdentity();
    SetRotation(identity);
  }
  SetPosition(m_v3FiniteStartPosition, WORLD_COORDINATES);
  const tzVector3 rest = {};
  SetLinearVelocity(rest);
  SetAngularVelocity(rest);
  return true;
}

void PhysicsBall::PreUpdate() {
  // Has to come first, before anything in this step changes the body. The speed limit follows, so
  // that drag is worked out from the limited speed.
  KeepFiniteStart();
  ClampSpeed();
  PhysicsSphere::PreUpdate();
  AddResistanceForces();
}

void PhysicsBall::AddResistanceForces() {
  tzVector3 v, p, w;
  GetLinearVelocity(v);
  GetPosition(p);
  const f32 r = GetRadius();
  const bool free = m_Parent == nullptr;

  if (free) {
    const f32 speed = std::sqrt(tzVecLengthSq(v));
    // Dividing by the speed gives a push of constant size, 5 at any speed, against the motion. The
    // cutoff keeps the divisor away from zero, and the coupling below replaces this force while it
    // is active.
    if (m_bIsSupportedByGround && !m_bUseAngularVel && speed > BALL_ROLLING_CUTOFF_SPEED)
      AddForceAtCentreOfMass(Scaled(v, -g_BallRollingResistance / speed));
    // Drag grows linearly with speed: 20 m/s gives a force of 2.
    AddForceAtCentreOfMass(Scaled(v, -g_BallAirResistance));
  }

  // The tilt pulls a loose ball, never one on its way to a receiver.
  if (m_bUseTiltForce && (g_pBall == nullptr || g_pBall->m_pPassTarget == nullptr))
    AddForceAtCentreOfMass(m_v3TiltForce);

  // The timer runs for a held ball too. When it crosses zero the flag is set before the test
  // below, so the coupling can act in this same step.
  if (m_fSpinTimer > 0.0f) {
    m_fSpinTimer -= FixedUpdateClock::GetPhysicsUpdateTick();
    if (m_fSpinTimer <= 0.0f) m_bUseAngularVel = true;
  }

  if (free && m_bUseAngularVel && p.z < r + BALL_GROUND_BAND && m_Body != nullptr) {
    // Spin and rolling pull toward each other: the spin toward the rolling of
    // the ball's motion, the motion toward where the spin rolls it.
    GetAngularVelocity(w);
    // For v = (2, 0, 0), r = 0.18 and no spin, rolling.y is 11.1, giving a torque of 2.8 about y,
    // and the force below is -10 along x. The ball slows while its spin builds up.
    const tzVector3 rolling = {{{-v.y / r, v.x / r, 0.0f}}};
    const tzVector3 torque = {{{g_fTorqueMult * (rolling.x - w.x), g_fTorqueMult * (rolling.y - w.y),
                                g_fTorqueMult * (rolling.z - w.z)}}};
    dBodyAddTorque(m_Body, torque.x, torque.y, torque.z);
    // An added torque changes the spin only when the world steps, so force and torque are both
    // worked out from the same spin.
    GetAngularVelocity(w);
    const tzVector3 spinRoll = {{{w.y * r, -w.x * r, 0.0f}}};
    const tzVector3 force = {{{g_fForceMult * (spinRoll.x - v.x), g_fForceMult * (spinRoll.y - v.y),
                               g_fForceMult * (spinRoll.z - v.z)}}};
    AddForceAtCentreOfMass(force);
    // Both differences must be small before the coupling ends; from then on a supported ball is
    // slowed by the rolling resistance instead.
    if (tzVecLengthSq(torque) < g_fMinAngVelDiffSq && force.x * force.x + force.y * force.y < g_fMinSurfaceVelDiffSq)
      m_bUseAngularVel = false;
  }

  if (free && m_bUseMagnusEffect && p.z > r + BALL_GROUND_BAND) {
    GetAngularVelocity(w);
    // Both speed and spin must exceed 1, so slow or barely turning balls fly straight.
    if (tzVecLengthSq(v) > 1.0f && tzVecLengthSq(w) > 1.0f) {
      // The cross product of spin and velocity. Spin (0, 0, 10) with velocity (20, 0, 0) gives (0,
      // 200, 0), a sideways force of 15. The separate z gain lets lift and dip be weaker than the
      // sideways curve.
      const tzVector3 c = {{{w.y * v.z - w.z * v.y, w.z * v.x - w.x * v.z, w.x * v.y - w.y * v.x}}};
      AddForceAtCentreOfMass(tzVector3{{{g_fSpinMult * c.x, g_fSpinMult * c.y, g_fSpinMultZ * c.z}}});
    }
  }
}

void PhysicsBall::PostUpdate() {
  // Runs before the base update and the clamps, so they work on finite numbers. Derived bodies
  // read the result through StepWasFinite.
  m_bStepWasFinite = !RestoreIfNotFinite();
  PhysicsSphere::PostUpdate();
  ClampSpeed();
  tzVector3 p, v;
  GetPosition(p);
  GetLinearVelocity(v);
  // Only upward speed is damped, going from 10 to 9 to 8.1 over successive steps, so the ball
  // eases to a stop instead of hitting a ceiling.
  if (p.z > g_fMaxHeight && v.z > 0.0f) {
    v.z *= BALL_RISING_DAMPING;
    SetLinearVelocity(v);
  }
  const f32 r = GetRadius();
  if (p.z < r) {
    // Whatever the solver left, the ball never sinks into the pitch.
    m_bIsSupportedByGround = true;
    p.z = r;
    SetPosition(p, WORLD_COORDINATES);
    // A ball falling at 8 m/s leaves the clamp rising at 3 m/s, the same restitution a ground
    // contact uses.
    v.z = -g_BallBounceGround * v.z;
    SetLinearVelocity(v);
  }
}

// ---- contacts ------------------------------------------------------------------------------

bool PhysicsBall::SetContactInfo(dContact* contact, PhysicsObject* other, bool first) {
  if (m_Parent != nullptr) return m_Parent->SetContactInfo(contact, other, first);
  // If the other object was asked first its settings stand, and only bounce, bounce_vel and mu are
  // overwritten below.
  if (first) SetDefaultContactInfo(contact);
  const u32 type = other->GetObjectType();
  // Returns before the surface is changed, because the character's own SetContactInfo sets the
  // bounce for a ball.
  if (type == PHYSICS_OBJECT_CHARACTER) return true;
  switch (type) {
    case PHYSICS_OBJECT_GROUND_PLANE: contact->surface.bounce = g_BallBounceGround; break;
    case PHYSICS_OBJECT_WALL: contact->surface.bounce = g_BallBounceWall; break;
    default: contact->surface.bounce = g_BallBounce; break;
  }
  // ODE applies bounce only above this incoming speed, so zero lets even slow contacts bounce.
  contact->surface.bounce_vel = 0.0f;
  contact->surface.mu = type == PHYSICS_OBJECT_WALL ? g_BallFrictionWall : g_BallFriction;
  return true;
}

int PhysicsBall::Contact(PhysicsObject* other, dContact* contacts, int count) {
  const u32 type = other->GetObjectType();
  tzVector3 p;
  GetPosition(p);
  if (type == PHYSICS_OBJECT_GROUND_PLANE) {
    for (int i = 0; i < count; ++i) {
      const dContactGeom& g = contacts[i].geom;
      // Support needs a contact no higher than the centre and a normal within about 26 degrees of
      // vertical.
      if (g.pos[2] <= p.z && NormalZFromOther(g) > BALL_SUPPORT_NORMAL_Z) m_bIsSupportedByGround = true;
    }
  }

  if (m_Parent != nullptr) {
    // A held ball's contacts act on the player who holds it; one sunk into
    // the ground is lifted out first, and only a sideways push is kept.
    dContactGeom& g = contacts[0].geom;
    const f32 r = GetRadius();
    const f32 up = NormalZFromOther(g);
    if (type == PHYSICS_OBJECT_GROUND_PLANE && up > 0.0f && g.pos[2] + r < p.z) {
      // The vertical part of the penetration. With up = 0.6 and depth 0.1 the ball rises 0.06, and
      // 0.04 of depth is left for the sideways push.
      const f32 lift = up * g.depth;
      p.z += lift;
      SetPosition(p, WORLD_COORDINATES);
      if (up > BALL_PARENT_CONTACT_NORMAL_Z) return PHYSICS_CONTACT_NONE;
      // The steep normals have already returned, so a unit normal still has a horizontal part of
      // at least 0.31 here and the division is well defined.
      const f32 horizontal = std::sqrt(g.normal[0] * g.normal[0] + g.normal[1] * g.normal[1]);
      g.normal[0] /= horizontal;
      g.normal[1] /= horizontal;
      g.normal[2] = 0.0f;
      g.depth -= lift;
    }
    return m_Parent->Contact(other, contacts, count);
  }

  switch (type) {
    case PHYSICS_OBJECT_GROUND_PLANE:
    case PHYSICS_OBJECT_BONE_SPHERE:
    case PHYSICS_OBJECT_BONE_CAPSULE:
    case PHYSICS_OBJECT_CHARACTER:
      return PHYSICS_CONTACT_PUSH_BOTH;
    default:
      // Whatever is not ground, bone or character, walls included, counts as a deflection, once
      // for each call.
      OnDeflection();
      return PHYSICS_CONTACT_PUSH_BOTH;
  }
}

f32 PhysicsBall::NormalZFromOther(const dContactGeom& g) const {
  // The library's normal pushes the pair's first geometry out of the second;
  // a held ball is reported through its holder's transform, which names it.
  return dGeomGetData(g.g1) == this ? g.normal[2] : -g.normal[2];
}

void PhysicsBall::OnDeflection() {
  m_bUseMagnusEffect = false;
  FakeBallWorld::InvalidateBallCache();
  // Without a match ball the curve has still ended and the cached prediction is still dropped;
  // only the counters are skipped.
  if (g_pBall == nullptr) return;
  ++g_pBall->m_bBallPathChangeCount;
  ++g_pBall->m_bBallDeflectCount;
#if TZ_RELEASE
  g_pBall->mbCanDamage = false;
  g_pBall->mpDamageTarget = nullptr;
#endif
}
