// The physics programmer's tweaker folder "Physics" (development program):
// views of the collision shapes, the goal-line planes and the side lines, a
// note while the ball is inside a net, random boxes dropped into the world,
// the ball placed by hand and shot at a target, the ball dropped on a
// goalkeeper or shot at the controlled player (the player pad 0 drives),
// that player moved, and the collision of the stadium's static shapes
// switched.  The views draw with the debug shape renderer and the debug
// text; the actions work on the match's ball, characters and physics world,
// and do nothing outside a match.
//
// The rows are registered at static initialisation.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

#if !TZ_RELEASE

class PhysicsBox;
class PhysicsObject;
class cCharacter;

// ---- constants ------------------------------------------------------------------------------

// The ring of boxes "Create Object" drops.
constexpr s32 PHYSICS_DEBUG_NUM_OBJECTS = 20;
constexpr s32 PHYSICS_DEBUG_NUM_WALLS = 4;
// The density of a dropped box.
constexpr f32 PHYSICS_DEBUG_OBJECT_DENSITY = 5.0f;
// Frames "BALL IN NET" stays after the ball was last inside a net, and where it shows.
constexpr s32 PHYSICS_DEBUG_BALL_IN_NET_FRAMES = 30;
constexpr int PHYSICS_DEBUG_BALL_IN_NET_X = 28;
constexpr int PHYSICS_DEBUG_BALL_IN_NET_Y = 32;
// The frame count before the ball was ever inside a net.
constexpr s32 PHYSICS_DEBUG_NEVER_IN_NET = 999;
// Ball control: the pressures that pick the mode, the stick's dead zone, the
// smallest squared move, the move per frame at full stick, and where the
// mode's text shows.
constexpr f32 PHYSICS_DEBUG_MOVE_BALL_PRESSURE = 0.95f;
constexpr f32 PHYSICS_DEBUG_MOVE_TARGET_PRESSURE = 0.5f;
constexpr f32 PHYSICS_DEBUG_STICK_DEAD_ZONE = 0.001f;
constexpr f32 PHYSICS_DEBUG_MIN_MOVE_SQUARED = 0.001f;
constexpr f32 PHYSICS_DEBUG_MOVE_STEP = 0.15f;
constexpr int PHYSICS_DEBUG_MODE_TEXT_X = 0;
constexpr int PHYSICS_DEBUG_MODE_TEXT_Y = 35;
// The target's markers.
constexpr f32 PHYSICS_DEBUG_MARKER_RADIUS = 0.1f;
// The goal-line planes stand this far inside the goal lines.
constexpr f32 PHYSICS_DEBUG_NET_PLANE_INSET = 0.08f;
// The stadium's static shapes collide with this value, or with nothing.
constexpr u32 PHYSICS_DEBUG_STATIC_COLLIDE = 32;
// "Teleport Player" moves the player this far along +x.
constexpr f32 PHYSICS_DEBUG_TELEPORT_X = 2.0f;
// The bones "DrawBones" shows.
constexpr int PHYSICS_DEBUG_BONE_A = 30;
constexpr int PHYSICS_DEBUG_BONE_B = 17;
// "ApplyUpwardForces" pushes each character's body with this force.
constexpr f32 PHYSICS_DEBUG_UPWARD_FORCE = 10.0f;
// The rows of the "Physics" table.
constexpr int PHYSICS_DEBUG_ROWS = 15;

// ---- the boxes --------------------------------------------------------------------------------

class DebugPhysicsObjects {
public:
  // Drops a random box into the match's world, reusing the oldest ring slot
  // once 20 were made.
  void CreateObject();

  PhysicsObject* m_Walls[PHYSICS_DEBUG_NUM_WALLS];        // cleared at start-up, not used
  PhysicsBox* m_DebugPhysicsObjects[PHYSICS_DEBUG_NUM_OBJECTS];
  s32 m_NumObj;       // boxes created so far
  s32 m_CurrentObj;   // the next ring slot, 0 to 19
};

extern DebugPhysicsObjects g_DebugObjects;

// ---- state kept between frames -------------------------------------------------------------------

extern f32 sfBallDebugShotSpeed;      // "Ball Debug Shot Speed", 60
extern f32 sfBallDebugShotMaxSpeed;   // its row's maximum, 120
extern tzVector3 sv3BallDebugPosition;   // (15, 0, 0); height the ball's radius on first use
extern tzVector3 sv3BallDebugTarget;     // (19, 0, 0)
extern bool sbBallDebugPositionPlaced;   // the ball position's height has been set
extern s32 snBallInNetFrames;            // frames since the ball was last inside a net

// ---- the rows' functions -------------------------------------------------------------------------

void DrawNetPlane();
void BallDebugControl();
void CheckForBallInNet();
void DrawGeoms();
void DrawBoneGeoms();
void DrawStaticGeoms();
void ShootBallAtPlayer();
void DropBallOnGoalie();
void TeleportPlayer();
void EnableStaticPhysicsObjects();
void DisableStaticPhysicsObjects();
void DrawSidelines();
// In no row.
void DrawBones();
void DrawBone(cCharacter* character, int bone);
void ApplyUpwardForces();

#endif
