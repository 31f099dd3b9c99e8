// The physics of one goal: three one-sided finite planes forming the inside
// of the net (a back wall and two side walls), the goal frame, and with
// animated nets the goal's cloth (netmesh.h).  The frame is normally no body
// at all: the match ball is tested against it with a swept test that finds
// post and crossbar hits a fast ball would pass through between steps.  The
// walls hold a ball that has entered the goal; the match ball and the items
// refuse their contacts from outside.
//
// The goal's mouth and posts come from its cNet and the pitch; the inside
// size of the net is set by the stadium before the goals are built.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/physics/physicsobject.h"

class CollisionSpace;
class NetMesh;
class PhysicsCapsule;
class PhysicsFinitePlane;
class cNet;

// ---- constants -------------------------------------------------------------------

// The wall softness until a stadium replaces it.
constexpr f32 PHYSICS_NET_DEFAULT_WALL_SOFTNESS = 0.03f;
// Without the swept test the posts and crossbar are capsules this much
// thicker than the posts.
constexpr f32 PHYSICS_NET_POST_BODY_EXTRA_RADIUS = 0.2f;
// A ball hitting the frame faster than this raises the post event.
constexpr f32 PHYSICS_NET_POST_EVENT_SPEED = 5.0f;

// ---- the goals -----------------------------------------------------------------------

class PhysicsNet {
public:
  // The goal at the positive or negative x end, its walls (and, without the
  // swept test, its frame) in the space.  With animated nets it makes the
  // goal's NetMesh, which the physics loader initialises later.
  PhysicsNet(CollisionSpace* space, bool positiveX);
  // Deletes the walls, the frame's bodies (where made) and the net mesh.
  virtual ~PhysicsNet();
  PhysicsNet(const PhysicsNet&) = delete;
  PhysicsNet& operator=(const PhysicsNet&) = delete;

  virtual u32 GetObjectType() const;

  // The swept test of the frame for a ball of radius r whose centre moves
  // from start to end during the step: true with the touched position
  // (moved out to touching distance) and the frame's normal there, for the
  // first of post 0, post 1, (the middle post) and the crossbar found within
  // the step.  velocity and object are not used.
  bool SweepTestForBallContact(const tzVector3& start, const tzVector3& end, const tzVector3& velocity, f32 r,
                               tzVector3& position, tzVector3& normal, PhysicsObject** object) const;

  // The two goals, made with the match physics in the space (positive end
  // first) and deleted with it (negative end first, the pointers cleared).
  static void StaticInit(CollisionSpace* space);
  static void StaticDestroy();
  // The body is the back wall or a side wall of either goal.
  static bool IsAGoalWall(const PhysicsObject* object);
  // The body is a side post or the crossbar of either goal.
  static bool IsAGoalPost(const PhysicsObject* object);

#if !TZ_RELEASE
  // The tweaker's drawings of both goals: the posts, and the three walls.
  static void DrawPosts();
  static void DrawFinitePlanes();
#endif

  // ---- fields, in order

  PhysicsFinitePlane* mpBackWall = nullptr;
  PhysicsFinitePlane* mpSideWall1 = nullptr;   // at y = +width / 2
  PhysicsFinitePlane* mpSideWall2 = nullptr;   // at y = -width / 2
  PhysicsCapsule* mpSideGoalPost1 = nullptr;
  PhysicsCapsule* mpSideGoalPost2 = nullptr;
  PhysicsCapsule* mpTopGoalPost = nullptr;
  NetMesh* mpNetMesh = nullptr;
  cNet* mpNet = nullptr;
  // The walls' correction depth: the ball's largest travel in one step.
  f32 errorCorrectionDepth = 0.0f;

  // ---- class-wide values

  static PhysicsNet* spPhysNetPositiveX;
  static PhysicsNet* spPhysNetNegativeX;
  // Inside width, height and depth of the net, metres.
  static f32 sfPhysicsNetWidth;
  static f32 sfPhysicsNetHeight;
  static f32 sfPhysicsNetDepth;
  // Constraint force mixing of the ball's contacts with the walls.
  static f32 sfWallSoftness;
  // The frame exists only in the swept test; the development switches add a
  // middle post and lower the crossbar to half height in it.
  static bool sbSweepTestEnabled;
  static bool sbTestMiddlePost;
  static bool sbTestLowerHorizontalGoalpost;
};

// A one-sided finite plane of the goals' and the stadium's kind, in the space
// (null: none), with the given correction depth; null, reported with `who`,
// when an extent is zero or not finite, the extents are parallel or the
// centre is not finite (the plane would have no normal).
PhysicsFinitePlane* MakeCheckedFinitePlane(dSpaceID space, const tzVector3& centre, const tzVector3& axisX,
                                           const tzVector3& axisY, f32 depth, const char* who);
