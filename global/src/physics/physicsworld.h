// The match's physics world: built when a match loads (the physics loader),
// stepped once per fixed sub-step (PhysicsUpdate), torn down when the match
// ends.  The set-up creates the world and its one collision space and fills
// it with the stadium: the ground, four side walls, four rounded corners, the
// two goals with their nets, and the static primitives of the stadium's world
// data.  The ball, the characters and the items add their own objects to the
// same world and space.
//
// In the release program the static primitives stay outside the space: the
// step tests the match ball against them itself while the ball is inside a
// net.  Main thread only.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/physics/netmesh.h"

class CharacterPhysicsData;

// ---- constants -------------------------------------------------------------------

// The match world's solver settings.
constexpr f32 MATCH_PHYSICS_CFM = 0.00001f;
constexpr f32 MATCH_PHYSICS_ERP = 0.2f;
// The pitch's corners.
constexpr int MATCH_PHYSICS_NUM_CORNERS = 4;
// Chords along each rounded corner's quarter circle in g_CornerSegments.
constexpr int MATCH_PHYSICS_SEGMENTS_PER_CORNER = 8;
// A static finite plane faces away from the centre line when its normal's x
// is beyond this, on its own side of the line.
constexpr f32 MATCH_PHYSICS_FACING_AWAY_X = 0.01f;
// The longest "<stadium>/<net object>" name.
constexpr u32 MATCH_PHYSICS_NET_NAME_SIZE = 256;
constexpr const char* MATCH_PHYSICS_POSITIVE_NET_OBJECT = "/NetMesh";
constexpr const char* MATCH_PHYSICS_NEGATIVE_NET_OBJECT = "/NetMesh01";

// ---- globals ---------------------------------------------------------------------

// The match's world and its one space; null outside a match.
extern PhysicsWorld* g_PhysicsWorld;
extern SimpleCollisionSpace* g_CollisionSpace;
// The ground, the walls and the static primitives, in the order made (owned).
extern tzListContainer<PhysicsObject*> g_StaticPhysicsPrimitives;
// The four rounded corners in the pitch's corner order (owned).
extern PhysicsRoundedCorner* g_PhysicsRoundedCorners[MATCH_PHYSICS_NUM_CORNERS];
// The rounded corners as chords in the ground plane: each corner's arc from
// its start angle to its end angle in MATCH_PHYSICS_SEGMENTS_PER_CORNER equal
// steps, the corners in the pitch's order; filled with the corners, emptied
// with them.
struct CornerSegment {
  tzVector2 start;
  tzVector2 end;
};
extern tzListContainer<CornerSegment> g_CornerSegments;
#if TZ_RELEASE
// The static primitives outside the space, and whether their bounding boxes
// have been computed since the last load.
extern tzListContainer<PhysicsObject*> g_NetPhysicsObjects;
extern bool sbNonMovingAABBsInitialized;
#endif
// Correction depths of the stadium's finite planes: facing away from the
// centre line, and otherwise.
extern f32 sfStaticFinitePlaneThinDepth;
extern f32 sfStaticFinitePlaneThickDepth;

// Development switch "Disable Collision Detection": every step, the match's
// and the ball prediction's, skips its collision phase.
extern bool sbDisableCollisionDetection;

// ---- the step --------------------------------------------------------------------

// One fixed sub-step of the world (nothing without one): collision unless
// switched off, then the objects' forces, the solver (accumulators cleared),
// and the objects' post-step updates.
void PhysicsUpdate(PhysicsWorld* world, float dt);

#if TZ_RELEASE
// The release step's test of the ball against the static primitives kept
// outside the space: pairs on one body, pairs whose bits do not meet and pairs
// whose boxes do not overlap are skipped, the others go to the world's
// contact callback.  The ball's box is computed here; the primitives' must be
// current.
void CollideBallWithNetPhysicsObjects(PhysicsWorld* world, PhysicsObject* ball);
#endif

// ---- the loader ------------------------------------------------------------------

class PhysicsLoader : public Loader {
public:
  // Builds the whole match physics at once (the library's memory hooks and
  // generator seed, world, space, ground, walls, corners, goals, nets and the
  // current stadium's static primitives) and reports the load finished.
  bool StartLoad(LoadingManager* manager) override;
  const char* GetName() override { return "PhysicsLoader"; }

  // The physics data's elements as static shapes: spheres (1), capsules (2,
  // their height as the length) and finite planes (4); others make nothing,
  // and an element that would make a degenerate shape is refused, reported.
  static void ConstructStaticPhysicsPrimitives(CharacterPhysicsData* data);
  // Tears the match physics down; the objects that live in the world must be
  // gone first.  Nothing happens without a world.
  static void DestroyPhysics();
};

extern PhysicsLoader ThePhysicsLoader;
