// The match ball's body: its post-step checks, the swept keeper and post
// tests, the goal planes and its contact rules.
#include "global/src/physics/physicsaiball.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/gl/glfont.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicshelpers.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"

using namespace physicshelpers;

#if TZ_RELEASE
// Share of the ball's speed left after a swept keeper contact, applied to the finished velocity in
// all three axes: at 0.175 a rebound worked out at 20 leaves at 3.5.
f32 g_BallBounceGoalie = 0.175f;
#else
f32 g_BallBounceGoalie = 0.15f;
#endif
// Blend between the mirror reflection and the steered deflection on deflecting saves: 1 takes the
// deflection alone, 0 the reflection alone, and 0.25 a quarter of the first plus three quarters of
// the second.
f32 g_BallDeflectBias = 1.0f;
// Added to the forward velocity as it stands, whereas the Y and Z offsets below are added to the
// save position and then multiplied by the ball's speed.
f32 g_BallXDeflectGoalieBase = 0.5f;
f32 g_BallYDeflectGoalieBase = 2.0f;
f32 g_BallZDeflectGoalieBase = 0.5f;
f32 g_BallYDeflectGoalieMultMin = 0.2f;
f32 g_BallZDeflectGoalieMultMin = 0.15f;
f32 g_BallYDeflectGoalieMultRange = 0.1f;
f32 g_BallZDeflectGoalieMultRange = 0.05f;
f32 g_BallBouncePost = 0.35f;
f32 g_BallFrictionPost = 0.8f;
f32 g_BallPostFudge = 0.005f;
// Used twice for slow post hits: as a speed added along x toward the centre line, and as the
// fraction of one physics tick by which the ball is moved on at once.
f32 g_BallPostVelFudge = 0.3f;
f32 sfMaxBallBounceSpeed = 20.0f;
// Also decides who handles the keeper's bones: when off, Contact stops refusing them for fast
// balls, so ordinary contacts take over.
bool gbEnableBallGoalieSweepTest = true;
// Constants only: other files' globals may not be set yet.
f32 ballMaxMotionPerTick = BALL_MAX_VELOCITY * FIXED_UPDATE_TICK;

namespace {

#if !TZ_RELEASE
const Tweakable kAIBallTweaks[] = {
    {TWEAK_Title, nullptr, "Ball", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &g_BallBounceGoalie, "Bounce off Goalie", 0.0f, 5.0f, 0.025f, nullptr},
    {TWEAK_Float, &g_BallDeflectBias, "Deflect Bias", 0.0f, 1.0f, 0.05f, nullptr},
    {TWEAK_Float, &g_BallXDeflectGoalieBase, "Deflect X Offset", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &g_BallYDeflectGoalieBase, "Deflect Y Offset", 0.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &g_BallZDeflectGoalieBase, "Deflect Z Offset", -10.0f, 20.0f, 0.25f, nullptr},
    {TWEAK_Float, &g_BallYDeflectGoalieMultMin, "Deflect Y Min Multiplier", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &g_BallZDeflectGoalieMultMin, "Deflect Z Min Multiplier", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &g_BallYDeflectGoalieMultRange, "Deflect Y Multiplier Range", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &g_BallZDeflectGoalieMultRange, "Deflect Z Multiplier Range", 0.0f, 10.0f, 0.05f, nullptr},
    {TWEAK_Float, &g_BallBouncePost, "Post Bounce Coefficient", 0.0f, 1.0f, 0.05f, nullptr},
    {TWEAK_Float, &g_BallFrictionPost, "Post Spin Friction", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &g_BallPostFudge, "Post Nudge Distance", 0.0f, 1.0f, 0.005f, nullptr},
    {TWEAK_Float, &g_BallPostVelFudge, "Post Nudge Velocity", 0.0f, 5.0f, 0.05f, nullptr},
    {TWEAK_Float, &sfMaxBallBounceSpeed, "Max Ball Bounce Speed", 0.0f, 50.0f, 1.0f, nullptr},
};
// The comma expression drops the call's result and yields true, so that initialising this constant
// performs the registration at program start.
const bool s_bAIBallTweaksRegistered =
    (TweakRegister("Physics", kAIBallTweaks, static_cast<int>(std::size(kAIBallTweaks)), /*runtime=*/false), true);

constexpr tzColour kContactTextColour = {{255, 255, 255, 255}};
constexpr f32 kContactTextX = 0.0f;
constexpr f32 kContactTextY = 35.0f;
#endif

tzVector3 Scaled(const tzVector3& v, f32 s) { return V(v.x * s, v.y * s, v.z * s); }

// v reflected about the normal (of any non-zero length).
tzVector3 Reflected(const tzVector3& v, const tzVector3& n) {
  const f32 nn = Dot(n, n);
  // A zero normal has no mirror plane and would divide by zero, so v comes back unchanged; written
  // as a negated test, it catches a NaN length too.
  if (!(nn > 0.0f)) return v;
  // Dividing by n·n removes the normal's length. For v = (10, 0, 0) and n = (-2, 0, 0): n·n is 4,
  // v·n is -20, the factor is 10, and the result is (-10, 0, 0).
  return Add(v, Scaled(n, -2.0f * Dot(v, n) / nn));
}

// v turned about z by the angle.
tzVector3 TurnedAboutZ(const tzVector3& v, f32 radians) {
  // A positive angle turns +x toward +y, so passing the negative of a facing angle brings a world
  // vector into a frame whose x axis is that facing.
  const f32 c = std::cos(radians), s = std::sin(radians);
  return V(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// The goal plane's distance from the centre line.
f32 GoalPlaneX() { return cField::GetGoalLineX(1u) + MATCH_BALL_RADIUS - BALL_GOAL_PLANE_INSET; }



}  // namespace

// ---- construction ------------------------------------------------------------------------

PhysicsAIBall::PhysicsAIBall(f32 radius) : PhysicsBall(g_CollisionSpace, g_PhysicsWorld, radius) {}

// ---- the goal planes -----------------------------------------------------------------------

bool PhysicsAIBall::IsBallOutsideNet(const tzVector3& point) { return std::fabs(point.x) < GoalPlaneX(); }

// True for the one step in which the ball's centre passes from in front of a goal plane to on or
// beyond it, through the mouth. The place is judged where the path cuts the plane, not where the
// step ended, since a fast ball may by then be well behind it.
bool PhysicsAIBall::DidBallJustEnterNet(const tzVector3& prev, const tzVector3& point) {
  const f32 plane = GoalPlaneX();
  if (!(std::fabs(prev.x) < plane) || std::fabs(point.x) < plane) return false;
  tzVector3 crossing = point;
  // Guards the division below: with almost no motion in x, the end point itself stands in for the
  // crossing.
  if (std::fabs(point.x - prev.x) > BALL_GOAL_PLANE_MIN_MOTION) {
    const f32 signedPlane = point.x > 0.0f ? plane : -plane;
    // Fraction of the step at which the plane is reached. With a plane at 50, a step from x = 49.5
    // to 50.5 gives t = 0.5, so y and z are taken halfway along.
    const f32 t = (signedPlane - prev.x) / (point.x - prev.x);
    crossing = V(prev.x + t * (point.x - prev.x), prev.y + t * (point.y - prev.y), prev.z + t * (point.z - prev.z));
  }
  const f32 halfWidth = cNet::m_fNetWidth * 0.5f;
  // Tests the centre without allowing for the radius; a centre exactly on an edge of the mouth
  // does not count.
  return crossing.z > 0.0f && crossing.z < cNet::m_fNetHeight && crossing.y > -halfWidth && crossing.y < halfWidth;
}

// With no cBall attached, the current position is returned. The path then has no length, and
// DidBallJustEnterNet cannot report an entry.
tzVector3 PhysicsAIBall::PreviousPosition() const {
  if (m_pAIBall != nullptr) return m_pAIBall->m_v3PrevPosition;
  tzVector3 p;
  GetPosition(p);
  return p;
}

// The flag is a latch: a crossing through the mouth sets it, and it holds until the centre is back
// in front of the goal planes. A ball that gets behind a plane any other way does not set it, so
// Contact keeps ignoring the finite planes for it.
void PhysicsAIBall::UpdateInsideNet() {
  tzVector3 p;
  GetPosition(p);
  if (IsBallOutsideNet(p)) {
    mbIsInsideNet = false;
    return;
  }
  if (DidBallJustEnterNet(PreviousPosition(), p)) mbIsInsideNet = true;
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsAIBall::PostUpdate() {
  // Read before the base class does its work, so the ground test and its event use the velocity
  // from before that work.
  tzVector3 vb;
  GetLinearVelocity(vb);
  PhysicsBall::PostUpdate();

  // A ball put back after a step that was not finite did not move in it: it
  // touched nothing, passed nothing and entered no goal.
  const bool moved = StepWasFinite();
  cBall* ball = m_pAIBall;
  // Touching the ground ends the ball's power to damage, unless its no-pickup timer is still
  // running; the same condition gates the ground event.
  if (moved && m_bIsSupportedByGround && ball != nullptr && !Running(ball->m_tNoPickupTimer)) {
    ball->mbCanDamage = false;
    ball->mpDamageTarget = nullptr;
    if (vb.z < -BALL_GROUND_EVENT_SPEED) {
      if (CollisionBallGroundData* data = GameEvents::Raise<CollisionBallGroundData>(GE_BALL_GROUND_COLLISION)) {
        data->pBall = ball;
#if TZ_RELEASE
        data->bIsShot = Running(ball->m_tShotTimer) && ball->mbIsPerfectShot;
#endif
        GetPosition(data->position);
        data->normal = V(0.0f, 0.0f, 1.0f);
        data->fVecZComponent = vb.z;
      }
#if TZ_RELEASE
      if (Running(ball->m_tShotTimer) && ball->mbIsPerfectShot) ball->KillBlurHandler();
#endif
    }
  }

  if (moved) {
    // The order matters: both sweeps may move the ball back to where it touched something, and
    // UpdateInsideNet must judge that corrected position, or a ball stopped by the keeper could be
    // marked as in the goal.
    if (gbEnableBallGoalieSweepTest) CheckIfBallWentThroughGoalie();
    if (PhysicsNet::sbSweepTestEnabled) CheckIfBallWentThroughGoalPost();
    UpdateInsideNet();
  }

  // Read again because the sweeps may have changed the velocity. The flag set from it serves the
  // next step, where Contact and the keeper sweep share it: a slow ball is left to ordinary
  // contacts, a fast one to the sweep.
  tzVector3 v;
  GetLinearVelocity(v);
  mbBallSpeedBelowSweepTestThreshold =
      Dot(v, v) < sfBallGoalieSweepTestVelocityThreshold * sfBallGoalieSweepTestVelocityThreshold;
}

void PhysicsAIBall::CheckIfBallWentThroughGoalie() {
  if (mbBallSpeedBelowSweepTestThreshold) return;
  tzVector3 p;
  GetPosition(p);
  const tzVector3 q = PreviousPosition();

  cCharacter* first = g_pCharacters[8];
  // A product of zero or more means ball and character are on the same half. With the ball at x =
  // 30 and slot 8 at x = -45 the product is negative, so slot 9 is taken; its side is not checked,
  // but its class is, before the cast.
  cCharacter* chosen = first != nullptr && p.x * first->m_v3Position.x >= 0.0f ? first : g_pCharacters[9];
  if (chosen == nullptr || chosen->GetClassType() != GOALIE) return;
  Goalie* goalie = static_cast<Goalie*>(chosen);
  // A keeper who already owns the ball, or whose no-pickup timer is running, must not knock it
  // away.
  if ((m_pAIBall != nullptr && m_pAIBall->m_pOwner == goalie) || Running(goalie->m_tNoPickupTimer)) return;

  PhysicsGoalie* body = static_cast<PhysicsGoalie*>(goalie->m_pPhysicsCharacter);
  const f32 r = GetRadius();
  tzVector3 v, normal, position;
  GetLinearVelocity(v);
  // The step count keeps a ball that has just rebounded from being caught by the sweep again while
  // it is still close to the keeper.
  if (m_goalieContactFramesAgo > BALL_GOALIE_REBOUND_STEPS && body != nullptr &&
      body->SweepTestForBallContact(q, p, v, r, normal, position)) {
    // Bones met from opposite sides cancel out: the ball goes straight back.
    const f32 speed = std::sqrt(Dot(v, v));
    // Reversing the direction of travel gives a usable normal: v = (10, 0, 0) yields (-1, 0, 0),
    // and Reflected then returns (-10, 0, 0). The speed test avoids dividing by zero.
    if (Dot(normal, normal) < BALL_GOALIE_MIN_NORMAL_SQ && speed > 0.0f) normal = Scaled(v, -1.0f / speed);

    SetPosition(position, WORLD_COORDINATES);
    dContact contact;
    // The sweep makes no solver contact, so one is built by hand for the callback; clearing it
    // first leaves no field undefined.
    std::memset(&contact, 0, sizeof contact);
    SetContactInfo(&contact, body, true);
    for (int i = 0; i < 3; ++i) {
      contact.geom.normal[i] = normal.e[i];
      // Steps from the ball's centre back against the normal to its surface: centre x = 10, radius
      // 0.18 and normal x = -1 give 10.18.
      contact.geom.pos[i] = position.e[i] - r * normal.e[i];
    }
    contact.geom.depth = 0.0f;
    contact.geom.g1 = m_Geom;
    // A refusal ends the response with no event, rebound or counter change; the ball has already
    // been placed at the swept position by then.
    if (!goalie->PreCollideWithBallCallback(contact)) return;

    FakeBallWorld::InvalidateBallCache();
    m_bUseMagnusEffect = false;
    if (CollisionPlayerBallData* data = GameEvents::Raise<CollisionPlayerBallData>(GE_PLAYER_BALL_COLLISION)) {
      data->pPlayer = goalie;
      data->pBall = m_pAIBall;
      data->mBoneIndex = 0;
    }
    m_goalieContactFramesAgo = 0;

    v = Reflected(v, normal);
    const SaveData* save = goalie->mpSaveData;
    if (save != nullptr && (save->muSaveType & (GOALIESAVE_DIVE_DEFLECT | GOALIESAVE_PUNCH | GOALIESAVE_LEG)) != 0) {
      // The deflection is worked out in the keeper's frame, because the save position is combined
      // with it axis by axis; the result is turned back by the same angle afterwards.
      const f32 facing = tzAngleToRadians(goalie->m_aActualFacingDirection);
      const tzVector3 local = TurnedAboutZ(v, -facing);
      const f32 s = std::sqrt(Dot(local, local));
      const f32 Y = save->mv3SavePos.y, Z = save->mv3SavePos.z;
      // Pushes the ball further to the side on which the save was made: Y = 0.5 becomes 2.5 and Y
      // = -0.5 becomes -2.5, while exactly 0 goes to the negative side.
      const f32 yBase = Y > 0.0f ? Y + g_BallYDeflectGoalieBase : Y - g_BallYDeflectGoalieBase;
      const f32 yMult = g_BallYDeflectGoalieMultMin + tzRandomf(g_BallYDeflectGoalieMultRange, &tzDefaultSeed);
      const f32 zMult = g_BallZDeflectGoalieMultMin + tzRandomf(g_BallZDeflectGoalieMultRange, &tzDefaultSeed);
      // Forward speed keeps its reflected value plus the offset; the other two are replaced. With
      // s = 20, yBase = 2.5 and yMult = 0.2, sideways speed is 10; with Z = 1 and zMult = 0.15,
      // upward speed is 1.5 * 20 * 0.15 = 4.5.
      const tzVector3 turned =
          V(local.x + g_BallXDeflectGoalieBase, yBase * s * yMult, (g_BallZDeflectGoalieBase + Z) * s * zMult);
      const tzVector3 deflected = TurnedAboutZ(turned, facing);
      v = Add(Scaled(deflected, g_BallDeflectBias), Scaled(v, 1.0f - g_BallDeflectBias));
    }
    SetLinearVelocity(Scaled(v, g_BallBounceGoalie));
#if TZ_RELEASE
    if (m_pAIBall != nullptr) m_pAIBall->KillBlurHandler();
#endif
  }
  // Reached with or without a hit, so the count is already 1 at the end of the step of contact.
  // Steps that return early, such as those of a slow ball, do not advance it.
  ++m_goalieContactFramesAgo;
}

void PhysicsAIBall::CheckIfBallWentThroughGoalPost() {
  if (m_Parent != nullptr) return;
  tzVector3 p;
  GetPosition(p);
  const tzVector3 q = PreviousPosition();
  // The side is taken from where the step began, so one goal is tested per step; x = 0 falls to
  // the negative one.
  const PhysicsNet* goal = q.x > 0.0f ? PhysicsNet::spPhysNetPositiveX : PhysicsNet::spPhysNetNegativeX;
  if (goal == nullptr) return;
  tzVector3 v, position, normal;
  GetLinearVelocity(v);
  PhysicsObject* object = nullptr;
  if (!goal->SweepTestForBallContact(q, p, v, GetRadius(), position, normal, &object)) return;

  // Lifts the ball slightly off the post along the normal, so the next step does not start in
  // touch with it.
  position = Add(position, Scaled(normal, g_BallPostFudge));
  // The factor scales the whole reflected velocity, along the post as well as away from it: 10
  // straight onto a post comes back as 3.5.
  tzVector3 bounced = Scaled(Reflected(v, normal), g_BallBouncePost);
  // Judged by the incoming speed, before the bounce factor. A slow ball gets an extra push toward
  // the centre line and a small advance along its new path, to get it clear of the post.
  if (Dot(v, v) < BALL_POST_SLOW_SPEED * BALL_POST_SLOW_SPEED) {
    bounced.x += position.x > 0.0f ? -g_BallPostVelFudge : g_BallPostVelFudge;
    position = Add(position, Scaled(bounced, g_BallPostVelFudge * FixedUpdateClock::GetPhysicsUpdateTick()));
  }
  tzVector3 w;
  GetAngularVelocity(w);
  SetPosition(position, WORLD_COORDINATES);
  SetLinearVelocity(bounced);
  SetAngularVelocity(Scaled(w, g_BallFrictionPost));
  m_bUseMagnusEffect = false;
  FakeBallWorld::InvalidateBallCache();
  if (m_pAIBall != nullptr) ++m_pAIBall->m_bBallPathChangeCount;
}

// ---- contacts ------------------------------------------------------------------------------

int PhysicsAIBall::Contact(PhysicsObject* other, dContact* contacts, int count) {
  const u32 type = other->GetObjectType();
  cBall* ball = m_pAIBall;

  if ((type == PHYSICS_OBJECT_BONE_SPHERE || type == PHYSICS_OBJECT_BONE_CAPSULE) && gbEnableBallGoalieSweepTest) {
    cCharacter* c = CharacterOfPart(other);
    if (c != nullptr && c->GetClassType() == GOALIE) {
      // Fast balls meet the keeper only through the swept test.
      if (!mbBallSpeedBelowSweepTestThreshold) return PHYSICS_CONTACT_NONE;
    } else if (c != nullptr && c->GetClassType() == FIELDER && IsSuperShotInFlight(ball)) {
      cFielder* fielder = static_cast<cFielder*>(c);
      // The timer withholds just the event; the contact is refused either way, so a super shot
      // flies on through fielders.
      if (!Running(fielder->m_tNoPickupTimer)) {
        if (CollisionPlayerShootToScoreBallData* data =
                GameEvents::Raise<CollisionPlayerShootToScoreBallData>(GE_SUPER_SHOT_BALL_COLLISION)) {
          data->pFielder = fielder;
          data->pBall = ball;
        }
      }
      return PHYSICS_CONTACT_NONE;
    }
  }

  // The post sweep answers these hits in PostUpdate; accepting the contact too would bounce the
  // ball twice.
  if (PhysicsNet::sbSweepTestEnabled && PhysicsNet::IsAGoalPost(other)) return PHYSICS_CONTACT_NONE;
  // A ball with a parent skips the wall, plane and net rules below, though the bone and post rules
  // above still apply to it.
  if (m_Parent != nullptr) return PhysicsBall::Contact(other, contacts, count);

  if (type == PHYSICS_OBJECT_WALL || type == PHYSICS_OBJECT_ROUNDED_CORNER) {
    // The goal lies beyond the wall plane, so a ball inside it must not be pushed out by that
    // wall; the finite planes hold it instead.
    if (mbIsInsideNet) return PHYSICS_CONTACT_NONE;
    tzVector3 p;
    GetPosition(p);
    // The opening below is narrowed by the radius so that the whole ball fits, and starts two
    // radii before the goal line (0.36 for a radius of 0.18). It is needed besides the latch,
    // which is set only after the step that carries the ball across.
    const f32 r = GetRadius();
    // The goal mouth: the ball passes the wall planes into the goal.
    if (std::fabs(p.x) > cField::GetGoalLineX(1u) - 2.0f * r && std::fabs(p.y) < cNet::m_fNetWidth * 0.5f - r &&
        std::fabs(p.z) < cNet::m_fNetHeight - r)
      return PHYSICS_CONTACT_NONE;
    if (ball != nullptr && Running(ball->m_tNoPickupTimer)) return PHYSICS_CONTACT_NONE;
    bool wallLike = false;
    for (int i = 0; i < count; ++i) wallLike = wallLike || contacts[i].geom.normal[2] < BALL_WALL_NORMAL_Z;
    // A wall whose contacts all face upward enough acts as floor: it gets the base handling, with
    // no wall event, spin loss or speed cap. Rounded corners do not take this way out.
    if (type == PHYSICS_OBJECT_WALL && !wallLike) return PhysicsBall::Contact(other, contacts, count);

    if (ball != nullptr) {
      ball->mbCanDamage = false;
      ball->mpDamageTarget = nullptr;
    }
    tzVector3 v;
    GetLinearVelocity(v);
    // Speed in the ground plane alone decides the event and the cap, so a ball dropping steeply
    // beside a wall does not count as a hard hit.
    const f32 horizontal = std::sqrt(v.x * v.x + v.y * v.y);
    if (horizontal > BALL_WALL_EVENT_SPEED) {
      if (CollisionBallWallData* data = GameEvents::Raise<CollisionBallWallData>(GE_BALL_WALL_COLLISION)) {
        const dContactGeom& g = contacts[0].geom;
        data->pBall = ball;
        data->bIsShot = ball != nullptr && Running(ball->m_tShotTimer);
        // bIsShot is false for a null ball, so the && also protects the read through the pointer.
        data->bIsPerfect = data->bIsShot && ball->mbIsPerfectShot;
        data->position = V(g.pos[0], g.pos[1], g.pos[2]);
        data->normal = V(g.normal[0], g.normal[1], g.normal[2]);
        data->fCollisionVecLen = std::sqrt(Dot(v, v));
      }
      ScaleAngularVelocity(BALL_WALL_SPIN_SCALE);
#if TZ_RELEASE
      if (ball != nullptr) ball->KillBlurHandler();
#endif
    }
    // Measured on horizontal speed but applied to the whole vector, which keeps its direction:
    // (30, 0, 3) with a cap of 20 becomes (20, 0, 2).
    if (horizontal > sfMaxBallBounceSpeed) SetLinearVelocity(Scaled(v, sfMaxBallBounceSpeed / horizontal));
    return PhysicsBall::Contact(other, contacts, count);
  }

  if (type == PHYSICS_OBJECT_FINITE_PLANE) {
    // The nets' and the stadium's planes hold only a ball inside a goal.
    if (!mbIsInsideNet) return PHYSICS_CONTACT_NONE;
    if (PhysicsNet::IsAGoalWall(other)) {
      // ODE reads soft_cfm only when this mode bit is set; the softness lets goal walls give a
      // little under the ball.
      contacts[0].surface.mode |= dContactSoftCFM;
      contacts[0].surface.soft_cfm = PhysicsNet::sfWallSoftness;
    }
    return PhysicsBall::Contact(other, contacts, count);
  }

#if TZ_RELEASE
  if (type == PHYSICS_OBJECT_NPC && IsSuperShotInFlight(ball)) return PHYSICS_CONTACT_NONE;
#endif
  return PhysicsBall::Contact(other, contacts, count);
}

// ---- debug drawing -------------------------------------------------------------------------

void PhysicsAIBall::Draw(const tzColour& colour) {
  PhysicsSphere::Draw(colour);
#if !TZ_RELEASE
  // A negative count is taken as no contact to show.
  if (m_goalieContactFramesAgo >= 0 && m_goalieContactFramesAgo < BALL_GOALIE_CONTACT_TEXT_STEPS) {
    glFontBegin(/*shadow=*/false);
    glFontPrint(GLV_Debug, kContactTextX, kContactTextY, kContactTextColour, "Ball-Goalie Contact .");
    glFontEnd();
  }
#endif
}
