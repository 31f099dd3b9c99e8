// The match's player and goalkeeper bodies: the character body with an
// upright column through which players meet each other, the walls and the
// items, the names of their bone volumes, the match's contact rules for
// walls, the goal mouth, the ball and other players with the collision events
// they raise, and for the goalkeeper the correction that keeps its head and
// hands out of the posts and the swept test of its bones against the ball.
//
// The character (cCharacter) makes the body, a PhysicsGoalie for a
// goalkeeper, and sets m_pAICharacter to itself.
#pragma once

#include "global/src/physics/physicscharacterbase.h"

class cCharacter;
class PhysicsColumn;

// ---- constants -------------------------------------------------------------------

constexpr f32 PHYSICS_CHARACTER_MASS = 100.0f;
// The surface bounce of the ball off a character.
constexpr f32 PHYSICS_CHARACTER_BALL_BOUNCE = 0.2f;
// A contact is wall-like when its normal's z is below this.
constexpr f32 PHYSICS_CHARACTER_WALL_NORMAL_Z = 0.08f;
// The goalkeeper's post correction: the head's and hands' radii, how near
// the head must have been to a post, and the head's reach beyond the post.
constexpr f32 GOALIE_POST_HEAD_RADIUS = 0.15f;
constexpr f32 GOALIE_POST_HAND_RADIUS = 0.2f;
constexpr f32 GOALIE_POST_NEAR_DISTANCE = 2.0f;
constexpr f32 GOALIE_POST_HEAD_FALLOFF = 1.0f;
// Hands nearer the post than the square root of this are left alone.
constexpr f32 GOALIE_POST_MIN_HAND_DISTANCE_SQ = 0.00001f;
// The swept bone test's "no hit yet" time.
constexpr f32 GOALIE_SWEEP_NO_HIT = 99999.0f;

// ---- the player body -----------------------------------------------------------------

class PhysicsCharacter : public PhysicsCharacterBase {
public:
  // A body of total mass 100 without weight in the match world, its origin
  // radius + height / 2 above the feet, with a column of the radius
  // (category 0x40, collide 0x5F) as a component; all three "can" flags set.
  PhysicsCharacter(f32 radius, f32 height);
  ~PhysicsCharacter() override = default;

  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override;
  // Cache refresh, then the body back at its centre-of-mass height.
  void PostUpdate() override;
  void PreCollide() override;
  int Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject* part) override;
  using PhysicsCharacterBase::Contact;
  // The bone names, without regard to case; PHYSBONE_UNKNOWN for others.
  PhysicsBoneID ResolvePhysicsBoneIDFromName(const char* name) override;

  // ---- the player code's setters and getters

  // The velocity (v.x, v.y, 0).
  void SetCharacterVelocityXY(const tzVector3& v);
  // x and y into out; out's z is left as it was.
  void GetCharacterVelocityXY(tzVector3* out) const;
  // The feet at (p.x, p.y, 0).
  void SetCharacterPositionXY(const tzVector3& p);
  void GetCharacterPositionXY(tzVector3* out) const;
  // The column's radius.
  void GetRadius(f32* out) const;

  u32 m_CanCollideWithWall : 1;
  u32 m_CanCollideWithBall : 1;
  u32 m_HasCollidedWithBall : 1;
  u32 m_CanCollidedWithGoalLine : 1;
  cCharacter* m_pAICharacter = nullptr;
  PhysicsColumn* m_pPlayerPlayerColumn = nullptr;
};

// The character whose player body carries the part (a bone volume or the
// column), or none: a part of no player body, or a body without a character.
cCharacter* CharacterOfPart(const PhysicsObject* part);

// ---- the goalkeeper body -----------------------------------------------------------------

class PhysicsGoalie : public PhysicsCharacter {
public:
  using PhysicsCharacter::PhysicsCharacter;
  ~PhysicsGoalie() override = default;

  // As the player's, then the post correction.
  void PostUpdate() override;
  // Moves the body so that the head and hands stay out of the nearer post.
  void CollideGoalieWithPost();
  // The ball of the radius moving start -> end against every bone volume
  // moving over the step: true with the ball's centre at the first touch and
  // the average of the directions from the bones to the ball (not
  // normalised: possibly short or zero).
  bool SweepTestEveryBone(f32 radius, const tzVector3& start, const tzVector3& end, tzVector3& normal,
                          tzVector3& position) const;
  // The three stages of the ball's test against the keeper: the keeper's
  // bounding sphere (4 x its centre-of-mass height, around its body raised by
  // twice that height) within reach of the ball's start, the ball swept
  // against that sphere within the step, then every bone.  `unused` is not
  // read.
  bool SweepTestForBallContact(const tzVector3& start, const tzVector3& end, const tzVector3& unused, f32 radius,
                               tzVector3& normal, tzVector3& position) const;
};
