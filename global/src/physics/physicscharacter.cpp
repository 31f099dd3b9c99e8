// The player and goalkeeper bodies: construction, the match's contact rules
// and events, the goalkeeper's post correction and its swept bone test.
#include "global/src/physics/physicscharacter.h"

#include <strings.h>

#include <cmath>
#include <iterator>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/solvers.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicshelpers.h"
#include "global/src/physics/physicsworld.h"

using namespace physicshelpers;

namespace {

// Settles what a player's or goalkeeper's body does when it meets walls, the ball and other
// players, and puts the body back at height zero after each step. Contact turns the other object's
// type into a push rule and raises the matching event; PreCollide clears the flag that limits ball
// events to one per step. The goalkeeper's body also moves itself off a nearby post after the
// step, using its animated joints, and offers a swept test that finds where a ball met its bones
// between two steps. The name table maps bone names to ids.
struct BoneName {
  const char* name;
  PhysicsBoneID id;
};

const BoneName kBoneNames[] = {
    {"PHYSBONE_R_ARM", PHYSBONE_FIELDER_R_ARM},
    {"PHYSBONE_L_ARM", PHYSBONE_FIELDER_L_ARM},
    {"PHYSBONE_R_LEG", PHYSBONE_FIELDER_R_LEG},
    {"PHYSBONE_L_LEG", PHYSBONE_FIELDER_L_LEG},
    {"PHYSBONE_HEAD", PHYSBONE_FIELDER_HEAD},
    {"PhySphere_Lhand", PHYSBONE_GOALIE_L_HAND},
    {"PhySphere_Lwrist", PHYSBONE_GOALIE_L_WRIST},
    {"PhySphere_Lforearm", PHYSBONE_GOALIE_L_FOREARM},
    {"PhySphere_Lbicep", PHYSBONE_GOALIE_L_BICEP},
    {"PhySphere_Lshoulder", PHYSBONE_GOALIE_L_SHOULDER},
    {"PhySphere_Lthigh", PHYSBONE_GOALIE_L_THIGH},
    {"PhySphere_Lthighlower", PHYSBONE_GOALIE_L_THIGHLOWER},
    {"PhySphere_Lcalfupper", PHYSBONE_GOALIE_L_CALFUPPER},
    {"PhySphere_Lheel", PHYSBONE_GOALIE_L_HEEL},
    {"PhySphere_Ltoe", PHYSBONE_GOALIE_L_TOE},
    {"PhySphere_Rhand", PHYSBONE_GOALIE_R_HAND},
    {"PhySphere_Rwrist", PHYSBONE_GOALIE_R_WRIST},
    {"PhySphere_Rforearm", PHYSBONE_GOALIE_R_FOREARM},
    {"PhySphere_Rbicep", PHYSBONE_GOALIE_R_BICEP},
    {"PhySphere_Rshoulder", PHYSBONE_GOALIE_R_SHOULDER},
    {"PhySphere_Rthigh", PHYSBONE_GOALIE_R_THIGH},
    {"PhySphere_Rthighlower", PHYSBONE_GOALIE_R_THIGHLOWER},
    {"PhySphere_Rcalfupper", PHYSBONE_GOALIE_R_CALFUPPER},
    {"PhySphere_Rheel", PHYSBONE_GOALIE_R_HEEL},
    {"PhySphere_Rtoe", PHYSBONE_GOALIE_R_TOE},
    {"PhySphere_head", PHYSBONE_GOALIE_HEAD},
    {"PhySphere_stomach", PHYSBONE_GOALIE_STOMACH},
};

// Ignores z, so a joint at head height can be compared directly with a point at the foot of a
// post.
f32 HorizontalDistance(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}


}  // namespace

// Climbs the parent chain to the outermost object, so a bone volume or column leads to its player.
// A null part, or an owner that is not a character body, gives null.
cCharacter* CharacterOfPart(const PhysicsObject* part) {
  const PhysicsObject* owner = part;
  while (owner != nullptr && owner->m_Parent != nullptr) owner = owner->m_Parent;
  const PhysicsCharacter* body = dynamic_cast<const PhysicsCharacter*>(owner);
  return body != nullptr ? body->m_pAICharacter : nullptr;
}

// ---- construction ------------------------------------------------------------------------

PhysicsCharacter::PhysicsCharacter(f32 radius, f32 height)
    : PhysicsCharacterBase(g_CollisionSpace, g_PhysicsWorld, radius + 0.5f * height),
      m_CanCollideWithWall(1),
      m_CanCollideWithBall(1),
      m_HasCollidedWithBall(0),
      m_CanCollidedWithGoalLine(1) {
  // Height is not simulated: PostUpdate puts the body back at z = 0, so weight would only add a
  // fall to be undone.
  m_Gravity = 0.0f;
  if (m_Body != nullptr) SetMass(PHYSICS_CHARACTER_MASS);
  // Players meet each other through this column, which is why Contact tests the other object for
  // the column type. GetRadius also reads its radius.
  m_pPlayerPlayerColumn =
      new PhysicsColumn(g_CollisionSpace != nullptr ? g_CollisionSpace->m_Space : nullptr, g_PhysicsWorld, radius);
  m_pPlayerPlayerColumn->SetCategory(PHYSICS_CATEGORY_CHARACTER);
  m_pPlayerPlayerColumn->SetCollide(PHYSICS_COLLIDE_CHARACTER);
  AddObject(m_pPlayerPlayerColumn);
}

PhysicsBoneID PhysicsCharacter::ResolvePhysicsBoneIDFromName(const char* name) {
  if (name == nullptr) return PHYSBONE_UNKNOWN;
  // The comparison ignores case, and both null and unlisted names give the unknown id, so callers
  // need no check before the call.
  for (const BoneName& b : kBoneNames)
    if (strcasecmp(name, b.name) == 0) return b.id;
  return PHYSBONE_UNKNOWN;
}

// ---- setters and getters -------------------------------------------------------------------

void PhysicsCharacter::SetCharacterVelocityXY(const tzVector3& v) { SetLinearVelocity(V(v.x, v.y, 0.0f)); }

// Writes only x and y; the caller's z stays as it was. The position getter below does the same.
void PhysicsCharacter::GetCharacterVelocityXY(tzVector3* out) const {
  tzVector3 v;
  GetLinearVelocity(v);
  out->x = v.x;
  out->y = v.y;
}

void PhysicsCharacter::SetCharacterPositionXY(const tzVector3& p) { SetCharacterPosition(V(p.x, p.y, 0.0f)); }

void PhysicsCharacter::GetCharacterPositionXY(tzVector3* out) const {
  tzVector3 p;
  GetPosition(p);
  out->x = p.x;
  out->y = p.y;
}

void PhysicsCharacter::GetRadius(f32* out) const { m_pPlayerPlayerColumn->GetRadius(out); }

// ---- the step ------------------------------------------------------------------------------

void PhysicsCharacter::PreCollide() {
  BasePreCollide();
  // Allows one ball event again for the coming collision phase.
  m_HasCollidedWithBall = 0;
}

void PhysicsCharacter::PostUpdate() {
  PhysicsObject::PostUpdate();
  tzVector3 p;
  GetPosition(p);
  // Runs after the base update so that any height the solver gave the body is removed before
  // others read it.
  SetCharacterPosition(V(p.x, p.y, 0.0f));
}

bool PhysicsCharacter::SetContactInfo(dContact* contact, PhysicsObject* other, bool first) {
  // The base goes first, so that the ball bounce set below is not overwritten by its settings.
  const bool agreed = BaseSetContactInfo(contact, other, first);
  const u32 type = other->GetObjectType();
  if (type == PHYSICS_OBJECT_AI_BALL || type == PHYSICS_OBJECT_FAKE_BALL)
    contact->surface.bounce = PHYSICS_CHARACTER_BALL_BOUNCE;
  return agreed;
}

int PhysicsCharacter::Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject* part) {
  const u32 type = other->GetObjectType();

  // With the flag off, a net 6 wide and a radius of 0.4 let the keeper through while |y| is below
  // 2.6, so the whole column fits between the posts. This returns before the wall event is raised.
  if (!m_CanCollidedWithGoalLine && type == PHYSICS_OBJECT_WALL) {
    tzVector3 p;
    GetPosition(p);
    f32 r = 0.0f;
    GetRadius(&r);
    // Inside the goal mouth's width the keeper passes the goal-line wall.
    if (std::fabs(p.y) < 0.5f * cNet::m_fNetWidth - r) return PHYSICS_CONTACT_NONE;
  }

  if (type == PHYSICS_OBJECT_WALL || type == PHYSICS_OBJECT_ROUNDED_CORNER) {
    for (int i = 0; i < count; ++i) {
      const dContactGeom& g = contacts[i].geom;
      // Contacts with an upward normal are skipped as ground-like; each remaining one raises its
      // own event.
      if (!(g.normal[2] < PHYSICS_CHARACTER_WALL_NORMAL_Z)) continue;
      if (CollisionPlayerWallData* data = GameEvents::Raise<CollisionPlayerWallData>(GE_PLAYER_WALL_COLLISION)) {
        data->pPlayer = static_cast<cPlayer*>(m_pAICharacter);
        data->position = V(g.pos[0], g.pos[1], g.pos[2]);
        data->normal = V(g.normal[0], g.normal[1], g.normal[2]);
      }
    }
    // The flag decides only the push. The events above are raised even when the player may pass
    // through the wall.
    return m_CanCollideWithWall ? PHYSICS_CONTACT_PUSH_BOTH : PHYSICS_CONTACT_NONE;
  }

  if (type == PHYSICS_OBJECT_AI_BALL) {
    const PhysicsBoneID bone = GetBoneIDForSubObject(part);
    // Recorded before the tests below, so the touched bone is known even when the ball passes
    // through.
    SetBoneInContact(bone);
    if (!m_CanCollideWithBall) return PHYSICS_CONTACT_NONE;
    const PhysicsAIBall* body = static_cast<const PhysicsAIBall*>(other);
    cBall* ball = body->m_pAIBall;
    // While its shot timer runs, a shoot-to-score shot passes through the body with no event and
    // no push.
    if (ball != nullptr && ball->m_tShotTimer.m_uPackedTime != 0 && ball->mbIsShootToScoreShot)
      return PHYSICS_CONTACT_NONE;
    // Several bones can touch the ball in one step. Only the first raises the event, so that bone
    // is the one reported.
    if (!m_HasCollidedWithBall) {
      if (CollisionPlayerBallData* data = GameEvents::Raise<CollisionPlayerBallData>(GE_PLAYER_BALL_COLLISION)) {
        data->pPlayer = static_cast<cPlayer*>(m_pAICharacter);
        data->pBall = ball;
        data->mBoneIndex = bone;
      }
      m_HasCollidedWithBall = 1;
    }
    // The push changes a free ball's path and makes the cached prediction stale; a held ball is
    // not following one.
    if (other->m_Parent == nullptr) FakeBallWorld::InvalidateBallCache();
    return PHYSICS_CONTACT_PUSH_OTHER;
  }

  if (type == PHYSICS_OBJECT_COLUMN) {
    cCharacter* a = m_pAICharacter;
    cCharacter* b = CharacterOfPart(other);
    int result = PHYSICS_CONTACT_PUSH_BOTH;
    bool event = true;
    // Pairs with anyone who is not a fielder keep the defaults: both are pushed and the event is
    // raised.
    if (IsFielder(a) && IsFielder(b)) {
      const cFielder* fa = static_cast<const cFielder*>(a);
      const cFielder* fb = static_cast<const cFielder*>(b);
      const bool airA = fa->IsCharacterInAir(), airB = fb->IsCharacterInAir();
      // A jumping fielder passes one on the ground without push or event. Two in the air still
      // collide as usual.
      if (airA != airB) {
        result = PHYSICS_CONTACT_NONE;
        event = false;
      } else if (!airA) {
        // The fallen player is the one pushed, and no event is raised. The order matters when
        // several conditions hold: this body is tested before the other, and falling before
        // invincibility.
        if (fa->IsFallenDown(0.0f)) {
          result = PHYSICS_CONTACT_PUSH_SELF;
          event = false;
        } else if (fb->IsFallenDown(0.0f)) {
          result = PHYSICS_CONTACT_PUSH_OTHER;
          event = false;
        } else if (fa->IsInvincible()) {
          result = PHYSICS_CONTACT_PUSH_OTHER;
        } else if (fb->IsInvincible()) {
          result = PHYSICS_CONTACT_PUSH_SELF;
        }
      }
    }
    if (event) {
      if (CollisionPlayerPlayerData* data =
              GameEvents::Raise<CollisionPlayerPlayerData>(GE_PLAYER_PLAYER_COLLISION)) {
        data->pPlayer1 = static_cast<cPlayer*>(a);
        data->pPlayer2 = static_cast<cPlayer*>(b);
        if (a != nullptr) data->player1Vel = a->m_v3Velocity;
        if (b != nullptr) data->player2Vel = b->m_v3Velocity;
      }
    }
    return result;
  }

  return PHYSICS_CONTACT_PUSH_BOTH;
}

// ---- the goalkeeper --------------------------------------------------------------------------

void PhysicsGoalie::PostUpdate() {
  // The base has to settle the body at z = 0 first, because the post correction starts from that
  // position.
  PhysicsCharacter::PostUpdate();
  CollideGoalieWithPost();
}

void PhysicsGoalie::CollideGoalieWithPost() {
  const cCharacter* g = m_pAICharacter;
  if (g == nullptr || g->GetClassType() != GOALIE) return;
  const cTeam* team = static_cast<const cPlayer*>(g)->m_pTeam;
  const cNet* net = team != nullptr ? team->m_pNet : nullptr;
  if (net == nullptr) return;
  const f32 R = cNet::m_fNetPostRadius;

  tzVector3 p;
  GetPosition(p);
  p.z = 0.0f;
  const tzVector3 h0 = g->GetPrevJointPosition(g->m_nHeadJointIndex);
  tzVector3 post;
  // The post is picked by the side of the pitch's middle the head was on before the move, with y =
  // 0 counting as the negative side.
  net->GetPostLocation(post, h0.y > 0.0f ? 1u : 0u, 0.0f);
  if (HorizontalDistance(h0, post) >= GOALIE_POST_NEAR_DISTANCE) return;

  const f32 facing = tzAngleToRadians(g->m_aActualFacingDirection);
  const f32 c = std::cos(facing), s = std::sin(facing);
  const struct {
    s32 joint;
    f32 radius;
    bool head;
  } joints[] = {{g->m_nHeadJointIndex, GOALIE_POST_HEAD_RADIUS, true},
                {static_cast<const cPlayer*>(g)->m_nRightHandJointIndex, GOALIE_POST_HAND_RADIUS, false},
                {static_cast<const cPlayer*>(g)->m_nLeftHandJointIndex, GOALIE_POST_HAND_RADIUS, false}};
  bool moved = false;
  for (const auto& j : joints) {
    const tzVector3 J = g->GetJointPosition(j.joint);
    // Turns the joint's local offset by the facing and adds the body position. At a facing of 90
    // degrees an offset of (1, 0) lands at (p.x, p.y + 1).
    const tzVector3 W = V(J.x * c - J.y * s + p.x, J.x * s + J.y * c + p.y, post.z);
    const f32 d = HorizontalDistance(W, post);
    const f32 reach = R + j.radius;
    if (j.head) {
      const f32 falloff = GOALIE_POST_HEAD_FALLOFF + R;
      if (d >= falloff) continue;
      const f32 mx = W.x - h0.x, my = W.y - h0.y;
      const f32 length = std::sqrt(mx * mx + my * my);
      // A head that has not moved sideways gives no direction to push in.
      if (!(length > 0.0f)) continue;
      // Perpendicular to the head's movement: a move along +y gives (1, 0). The next line flips it
      // if needed so that it points toward the end of the pitch where the post stands.
      tzVector3 n = V(my / length, -mx / length, 0.0f);
      if (post.x * n.x < 0.0f) n = V(-n.x, -n.y, 0.0f);
      // Signed distance from the head's line of movement to the post, measured along n; positive
      // when the post lies farther out than the head.
      const f32 sigma = n.x * (post.x - W.x) + n.y * (post.y - W.y);
      if (std::fabs(sigma) >= reach) continue;
      // The overlap fades linearly to nothing at the falloff distance, so the body does not jump
      // as the post comes into range. A reach of 0.3, sigma of 0.1 and d at half the falloff give
      // a push of 0.1.
      f32 push = (reach - std::fabs(sigma)) * (1.0f - d / falloff);
      // The keeper is pushed back toward the pitch, unless the head is already beyond the post and
      // the keeper may cross the goal line; then the push goes outward.
      if (sigma > 0.0f || m_CanCollidedWithGoalLine) push = -push;
      p.x += push * n.x;
      p.y += push * n.y;
      moved = true;
    } else {
      // A hand almost on the post's axis has no usable direction, and dividing by so small a
      // distance would throw the body far away.
      if (d >= reach || d * d <= GOALIE_POST_MIN_HAND_DISTANCE_SQ) continue;
      // Moves the hand exactly to the edge: at d = 0.2 and a reach of 0.3, k is 0.5, and half the
      // offset adds the missing 0.1.
      const f32 k = (reach - d) / d;
      p.x += (W.x - post.x) * k;
      p.y += (W.y - post.y) * k;
      moved = true;
    }
  }
  if (moved) SetCharacterPosition(p);
}

// Sweeps the ball against each bone, with both moving in a straight line over the step. The
// position comes from the earliest hit, but the normal averages the directions of all hits. Both
// outputs stay untouched when nothing is hit.
bool PhysicsGoalie::SweepTestEveryBone(f32 radius, const tzVector3& start, const tzVector3& end, tzVector3& normal,
                                       tzVector3& position) const {
  f32 tmin = GOALIE_SWEEP_NO_HIT;
  tzVector3 sum = {};
  int hits = 0;
  for (tzDLListIterator<PhysicsBoneVolume*> it = m_BoneVolumes.GetIterator(); !it.Done(); it.Next()) {
    const PhysicsBoneVolume* volume = it.Value();
    const PhysicsObject* shape = volume->m_pObject;
    f32 boneRadius = 0.0f;
    if (shape->GetObjectType() == PHYSICS_OBJECT_BONE_SPHERE) {
      boneRadius = static_cast<const PhysicsSphere*>(shape)->GetRadius();
    } else {
      // Whatever is not a sphere must be a capsule. It is swept as a sphere of the capsule's
      // radius at its centre, and its length is not used.
      dReal r = 0, length = 0;
      dGeomCapsuleGetParams(shape->m_Geom, &r, &length);
      boneRadius = static_cast<f32>(r);
    }
    tzVector3 now;
    shape->GetPosition(now);
    const tzVector3& prev = volume->m_PrevPosition;
    const f32 t = SweepSpheres(radius, start, end, boneRadius, prev, now);
    // Only hits strictly inside the step count; a touch exactly at its start or end is left out.
    if (t == CANT_COLLIDE || t <= 0.0f || t >= 1.0f) continue;
    if (t < tmin) tmin = t;
    const tzVector3 bone =
        V(prev.x + t * (now.x - prev.x), prev.y + t * (now.y - prev.y), prev.z + t * (now.z - prev.z));
    const tzVector3 ball =
        V(start.x + t * (end.x - start.x), start.y + t * (end.y - start.y), start.z + t * (end.z - start.z));
    // Points from the bone to the ball at this bone's own hit time, not at the earliest one.
    // Coincident centres add a zero direction but still count as a hit.
    tzVector3 d = V(ball.x - bone.x, ball.y - bone.y, ball.z - bone.z);
    const f32 length = std::sqrt(Dot(d, d));
    if (length > 0.0f) d = V(d.x / length, d.y / length, d.z / length);
    sum = V(sum.x + d.x, sum.y + d.y, sum.z + d.z);
    ++hits;
  }
  if (hits == 0) return false;
  const f32 inv = 1.0f / static_cast<f32>(hits);
  // The average is not normalised: two directions at right angles give a length of 0.71, and two
  // opposite ones cancel to zero, so a caller must handle a near-zero normal.
  normal = V(sum.x * inv, sum.y * inv, sum.z * inv);
  position = V(start.x + tmin * (end.x - start.x), start.y + tmin * (end.y - start.y),
               start.z + tmin * (end.z - start.z));
  return true;
}

bool PhysicsGoalie::SweepTestForBallContact(const tzVector3& start, const tzVector3& end, const tzVector3&,
                                            f32 radius, tzVector3& normal, tzVector3& position) const {
  const f32 h = m_CentreOfMassHeight;
  const f32 bound = 4.0f * h;
  tzVector3 centre;
  GetPosition(centre);
  centre.z += 2.0f * h;
  const tzVector3 away = V(start.x - centre.x, start.y - centre.y, start.z - centre.z);
  // A cheap rejection before any sweep. With h = 0.5, a radius of 0.18 and a largest motion of 1,
  // the bound is 2, and a ball starting more than 3.18 from the raised centre is dropped.
  if (std::sqrt(Dot(away, away)) - (radius + ballMaxMotionPerTick + bound) > 0.0f) return false;
  // The bounding sphere is held still by passing the same centre twice. Only when the ball's path
  // reaches it are the bones tested one by one.
  const f32 t = SweepSpheres(radius, start, end, bound, centre, centre);
  if (t == CANT_COLLIDE || t < 0.0f || t > 1.0f) return false;
  return SweepTestEveryBone(radius, start, end, normal, position);
}
