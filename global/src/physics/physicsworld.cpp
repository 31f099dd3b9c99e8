// The match's physics: set-up, step and tear-down.
#include "global/src/physics/physicsworld.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include <ode/ode.h>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsball.h"
#include "global/src/physics/physicshelpers.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/os/os.h"

using namespace physicshelpers;

// Builds the match's collision shapes, steps a physics world and takes the shapes, space and world
// down again. StartLoad makes the world and space first, then the ground, sidelines, corners,
// goals and finally the stadium's static primitives, while DestroyPhysics removes shapes before
// the space and the space before the world. PhysicsUpdate runs collision, PreUpdate, Update and
// PostUpdate in that order. In release builds the stadium's primitives stay outside the space and
// are tested separately against the match ball while it is inside a net; in other builds they are
// in the space and take part in the ordinary collision.
PhysicsWorld* g_PhysicsWorld = nullptr;
SimpleCollisionSpace* g_CollisionSpace = nullptr;
// Owns the ground plane, the sideline walls and the stadium's primitives; DestroyPhysics deletes
// them through this list.
tzListContainer<PhysicsObject*> g_StaticPhysicsPrimitives;
PhysicsRoundedCorner* g_PhysicsRoundedCorners[MATCH_PHYSICS_NUM_CORNERS] = {};
tzListContainer<CornerSegment> g_CornerSegments;
#if TZ_RELEASE
// The stadium's primitives again, as plain references: g_StaticPhysicsPrimitives owns them, so
// this list must be emptied without deleting.
tzListContainer<PhysicsObject*> g_NetPhysicsObjects;
// True once the boxes of the primitives in g_NetPhysicsObjects have been computed. It must be
// false whenever new shapes join the list, or their boxes would be marked valid without having
// been worked out.
bool sbNonMovingAABBsInitialized = false;
#endif
f32 sfStaticFinitePlaneThinDepth = 0.75f;
f32 sfStaticFinitePlaneThickDepth = 10.0f;
// Skips the collision stage alone; the world still advances, so bodies keep moving without new
// contacts.
bool sbDisableCollisionDetection = false;
PhysicsLoader ThePhysicsLoader;

namespace {

#if !TZ_RELEASE
const Tweakable kMatchPhysicsTweaks[] = {
    {TWEAK_Bool, &sbDisableCollisionDetection, "Disable Collision Detection", 0.0f, 1.0f, 1.0f, nullptr},
};
const bool s_bMatchPhysicsTweaksRegistered =
    (TweakRegister("Physics", kMatchPhysicsTweaks, static_cast<int>(std::size(kMatchPhysicsTweaks)),
                   /*runtime=*/false),
     true);

// Closes a profile section on every way out of a scope.
class ProfileSection {
public:
  // Start and stop are paired by the object's lifetime, which is why each stage of the step has
  // its own braces in PhysicsUpdate.
  explicit ProfileSection(const char* name) { CProfileManager::Start_Profile(name); }
  ~ProfileSection() { CProfileManager::Stop_Profile(); }
  ProfileSection(const ProfileSection&) = delete;
  ProfileSection& operator=(const ProfileSection&) = delete;
};
#endif


// Whether the element's numbers can make a shape at all.
bool ElementIsFinite(const CharacterPhysicsElement& e) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(e.matLocalToParent.e2[r][c])) return false;
  return std::isfinite(e.fWidth) && std::isfinite(e.fLength) && std::isfinite(e.fHeight) && std::isfinite(e.fRadius);
}

tzVector3 Row(const tzMatrix4& m, int r) { return V(m.e2[r][0], m.e2[r][1], m.e2[r][2]); }

// The shape of one element, or null (for another type, or refused).
PhysicsObject* MakeStaticPrimitive(const CharacterPhysicsElement& e, u32 index, dSpaceID space) {
  const u32 type = e.uPrimitiveType;
  // Another type returns null silently, while a known type with unusable numbers is reported. The
  // caller treats both as an element to leave out.
  if (type != PHYSICS_ELEMENT_SPHERE && type != PHYSICS_ELEMENT_CAPSULE && type != PHYSICS_ELEMENT_FINITE_PLANE)
    return nullptr;
  if (!ElementIsFinite(e)) {
    OSReport("PhysicsLoader: static element %u (\"%s\") holds a number that is not finite; it is not made\n", index,
             e.szName);
    return nullptr;
  }
  const tzMatrix4& m = e.matLocalToParent;
  if (type == PHYSICS_ELEMENT_SPHERE || type == PHYSICS_ELEMENT_CAPSULE) {
    // Written as !(radius > 0) so that zero and negative radii are both refused. A capsule may
    // have height 0 but not a negative one, and a sphere's height is not looked at.
    if (!(e.fRadius > 0.0f) || (type == PHYSICS_ELEMENT_CAPSULE && e.fHeight < 0.0f)) {
      OSReport("PhysicsLoader: static element %u (\"%s\") has radius %g and height %g; it is not made\n", index,
               e.szName, e.fRadius, e.fHeight);
      return nullptr;
    }
    PhysicsObject* shape = type == PHYSICS_ELEMENT_SPHERE
                               ? static_cast<PhysicsObject*>(new PhysicsSphere(space, nullptr, e.fRadius))
                               : new PhysicsCapsule(space, nullptr, e.fRadius, e.fHeight);
    shape->SetWorldMatrix(m);
    return shape;
  }

  // The matrix rows are the plane's axes: row 0 carries the width, row 1 the length and row 2 the
  // facing. The extents are half sizes measured from the centre, so a width of 6 on a unit row
  // gives 3 to each side.
  const tzVector3 centre = m.GetTranslation();
  const tzVector3 normal = Row(m, 2);
  const tzVector3 rowX = Row(m, 0), rowY = Row(m, 1);
  tzVector3 axisX = V(rowX.x * e.fWidth * 0.5f, rowX.y * e.fWidth * 0.5f, rowX.z * e.fWidth * 0.5f);
  tzVector3 axisY = V(rowY.x * e.fLength * 0.5f, rowY.y * e.fLength * 0.5f, rowY.z * e.fLength * 0.5f);
  // The plane faces along row 2: a matrix whose rows turn the other way has
  // its two extents taken in the other order (the same rectangle).
  const tzVector3 spanned = V(rowX.y * rowY.z - rowX.z * rowY.y, rowX.z * rowY.x - rowX.x * rowY.z,
                              rowX.x * rowY.y - rowX.y * rowY.x);
  // For rows (1,0,0), (0,1,0) and (0,0,-1) the first two span (0,0,1), whose product with row 2 is
  // -1. Swapping the extents turns the cross product to (0,0,-1), the side that was asked for.
  if (spanned.x * normal.x + spanned.y * normal.y + spanned.z * normal.z < 0.0f) {
    const tzVector3 swap = axisX;
    axisX = axisY;
    axisY = swap;
  }
  // A plane in the +x half whose normal leans far enough toward +x, or the mirror case, faces away
  // from the middle of the pitch and gets the thin depth of 0.75. The others get 10, including a
  // plane centred on x = 0.
  const bool facesAway = (centre.x > 0.0f && normal.x > MATCH_PHYSICS_FACING_AWAY_X) ||
                         (centre.x < 0.0f && normal.x < -MATCH_PHYSICS_FACING_AWAY_X);
  const f32 depth = facesAway ? sfStaticFinitePlaneThinDepth : sfStaticFinitePlaneThickDepth;
  // snprintf cuts a long element name to fit, so the label in the report may be shortened but
  // stays terminated.
  char who[96];
  std::snprintf(who, sizeof who, "PhysicsLoader: static element %u (\"%s\")", index, e.szName);
  return MakeCheckedFinitePlane(space, centre, axisX, axisY, depth, who);
}

#if TZ_RELEASE
// The match ball has entered a goal.
bool MatchBallIsInsideNet() {
  return g_pBall != nullptr && g_pBall->m_pPhysicsBall != nullptr && g_pBall->m_pPhysicsBall->mbIsInsideNet;
}

// After the world's collision: the bounding boxes of the primitives outside
// the space, and the ball's test against them while it is inside a net.
void CollideNetPhysicsObjects(PhysicsWorld* world) {
  PhysicsObject* ball = g_pBall != nullptr ? g_pBall->m_pPhysicsBall : nullptr;
  const dGeomID ballGeom = ball != nullptr ? ball->m_Geom : nullptr;
  // The ball's geom flags are kept from before the extra test and put back after it, so this test
  // leaves no change in them for the rest of the step.
  const int savedFlags = ballGeom != nullptr ? dGeomGetGFlags(ballGeom) : 0;
  for (tzListIterator<PhysicsObject*> it = g_NetPhysicsObjects.GetIterator(); !it.Done(); it.Next()) {
    // The primitives do not move, so their boxes are computed on the first pass and simply marked
    // valid on later ones.
    if (sbNonMovingAABBsInitialized)
      dGeomMarkAABBAsValid(it.Value()->m_Geom);
    else
      dGeomComputeAABB(it.Value()->m_Geom);
  }
  sbNonMovingAABBsInitialized = true;
  // The boxes above are brought up to date even when the ball is outside the nets, so they are
  // ready in the step in which it enters one.
  if (ballGeom != nullptr && MatchBallIsInsideNet()) CollideBallWithNetPhysicsObjects(world, ball);
  if (ballGeom != nullptr) dGeomSetGFlags(ballGeom, savedFlags);
}
#endif

}  // namespace

// ---- the step ------------------------------------------------------------------------------------

#if TZ_RELEASE
void CollideBallWithNetPhysicsObjects(PhysicsWorld* world, PhysicsObject* ball) {
  if (world == nullptr || ball == nullptr || ball->m_Geom == nullptr) return;
  // The ball moves, so unlike the primitives' boxes its own is computed afresh for each test.
  dGeomComputeAABB(ball->m_Geom);
  world->DoCollisions(ball, g_NetPhysicsObjects);
}
#endif

// Collision comes first so that the contacts it finds act on the bodies when Update solves the
// step. PostUpdate comes last and sees the result. A null world is ignored.
void PhysicsUpdate(PhysicsWorld* world, float dt) {
  if (world == nullptr) return;
#if TZ_RELEASE
  if (!sbDisableCollisionDetection) {
    world->Collide();
    // The separate ball test belongs to the match's world; any other world passed in gets its own
    // Collide and nothing more.
    if (world == g_PhysicsWorld) CollideNetPhysicsObjects(world);
  }
  world->PreUpdate();
  world->Update(dt, true);
#else
  if (!sbDisableCollisionDetection) {
    ProfileSection section("Collision");
    world->Collide();
  }
  {
    ProfileSection section("PreUpdate");
    world->PreUpdate();
  }
  {
    ProfileSection section("Solving");
    world->Update(dt, true);
  }
#endif
  world->PostUpdate();
}

// ---- set-up ---------------------------------------------------------------------------------------

namespace {

// The corner's quarter circle as chords, from its start angle round to its end
// (the last corner's end angle is 0, a whole turn on from its start).
void AddCornerSegments(const sCornerSegment& corner) {
  // The cast to 16 bits makes the difference wrap. For a corner from 49152 to 0 the plain result
  // is -49152, which becomes 16384, a quarter turn forward.
  const u16 sweep = static_cast<u16>(corner.thetaEnd - corner.thetaStart);
  const f32 start = tzAngleToRadians(corner.thetaStart);
  const f32 step = tzAngleToRadians(sweep) / static_cast<f32>(MATCH_PHYSICS_SEGMENTS_PER_CORNER);
  auto pointAt = [&](int i) {
    const f32 angle = start + step * static_cast<f32>(i);
    return tzVector2{{{corner.vCenter.x + corner.fRadius * std::cos(angle),
                       corner.vCenter.y + corner.fRadius * std::sin(angle)}}};
  };
  // Neighbouring chords work out their shared point from the same index, so the end of one equals
  // the start of the next and the chain has no gaps.
  for (int i = 0; i < MATCH_PHYSICS_SEGMENTS_PER_CORNER; ++i) g_CornerSegments.AddEnd(CornerSegment{pointAt(i), pointAt(i + 1)});
}

}  // namespace

bool PhysicsLoader::StartLoad(LoadingManager* manager) {
  PhysicsStartup();
  // ODE's memory handlers are set before the world and space are made, so that their memory is
  // taken and given back through the same set.
  dSetAllocHandler(&ODEAlloc);
  dSetReallocHandler(&ODERealloc);
  dSetFreeHandler(&ODEFree);
  // The solver's shuffles repeat from match to match.
  dRandSetSeed(0);

  g_PhysicsWorld = new PhysicsWorld();
  g_CollisionSpace = new SimpleCollisionSpace(g_PhysicsWorld);
  g_PhysicsWorld->SetCFM(MATCH_PHYSICS_CFM);
  g_PhysicsWorld->SetERP(MATCH_PHYSICS_ERP);
  const dSpaceID space = g_CollisionSpace->m_Space;

  // The plane z = 0 facing up: normal (0, 0, 1) and distance 0.
  g_StaticPhysicsPrimitives.AddEnd(new PhysicsGroundPlane(space, 0.0f, 0.0f, 1.0f, 0.0f));
  for (const sSideLinePlane& line : cField::mSidelines)
    g_StaticPhysicsPrimitives.AddEnd(new PhysicsWall(space, line.vNormal.x, line.vNormal.y, 0.0f, -line.fDistance));
  // The signs of the centre's x and y tell each rounded corner which quarter of the pitch it
  // stands in. The same corner also goes into g_CornerSegments as chords.
  for (int i = 0; i < MATCH_PHYSICS_NUM_CORNERS; ++i) {
    const sCornerSegment& corner = cField::mCorners[i];
    g_PhysicsRoundedCorners[i] = new PhysicsRoundedCorner(space, corner.vCenter, corner.fRadius,
                                                          corner.vCenter.x > 0.0f, corner.vCenter.y > 0.0f);
    AddCornerSegments(corner);
  }

  // Needs the space made above, and must come before the net meshes are initialised, because the
  // goals' constructors create them.
  PhysicsNet::StaticInit(g_CollisionSpace);

  if (NetMesh::s_bAnimatedNetMeshEnabled) {
    const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
    if (stadium == nullptr) {
      OSReport("PhysicsLoader: no stadium is loaded; the nets are not animated\n");
    } else {
      const struct {
        PhysicsNet* goal;
        const char* object;
      } nets[] = {{PhysicsNet::spPhysNetPositiveX, MATCH_PHYSICS_POSITIVE_NET_OBJECT},
                  {PhysicsNet::spPhysNetNegativeX, MATCH_PHYSICS_NEGATIVE_NET_OBJECT}};
      for (const auto& net : nets) {
        char name[MATCH_PHYSICS_NET_NAME_SIZE];
        std::snprintf(name, sizeof name, "%s%s", stadium->GetBaseName(), net.object);
        // The mesh is found by the stadium's base name joined to the net's object name, hashed in
        // lower case. Without a stadium there is no such name, so the meshes stay uninitialised
        // and loading goes on.
        if (net.goal->mpNetMesh != nullptr) net.goal->mpNetMesh->Initialize(tzStringLowerHash(name), name);
      }
    }
  }

  World* world = WorldManager::s_World;
  // Without a world the call gets null and adds no primitives. StartLoad still returns true, as it
  // does when single shapes are refused.
  ConstructStaticPhysicsPrimitives(world != nullptr ? world->m_pPhysicsData : nullptr);
  return true;
}

void PhysicsLoader::ConstructStaticPhysicsPrimitives(CharacterPhysicsData* data) {
#if TZ_RELEASE
  // Cleared before the null check, so a new set of primitives has its boxes computed on the next
  // step.
  sbNonMovingAABBsInitialized = false;
  // Outside the space: the step tests the ball against them itself.
  const dSpaceID space = nullptr;
#else
  const dSpaceID space = g_CollisionSpace != nullptr ? g_CollisionSpace->m_Space : nullptr;
#endif
  if (data == nullptr) return;
  for (u32 i = 0; i < data->physicsElementCount; ++i) {
    PhysicsObject* shape = MakeStaticPrimitive(data->pPhysicsElements[i], i, space);
    // A refused element is left out and the rest are still made; i stays the element's place in
    // the data, so the report names the right one.
    if (shape == nullptr) continue;
    shape->SetCategory(PHYSICS_CATEGORY_STATIC_PRIMITIVE);
    shape->SetCollide(PHYSICS_COLLIDE_STATIC_PRIMITIVE);
    g_StaticPhysicsPrimitives.AddEnd(shape);
#if TZ_RELEASE
    g_NetPhysicsObjects.AddEnd(shape);
#endif
  }
}

// ---- tear-down ------------------------------------------------------------------------------------

void PhysicsLoader::DestroyPhysics() {
  // The goals' walls and posts were made in the space, so they go while it still exists; the same
  // holds for the corners and the static primitives.
  PhysicsNet::StaticDestroy();
  for (PhysicsRoundedCorner*& corner : g_PhysicsRoundedCorners) {
    delete corner;
    corner = nullptr;
  }
  while (!g_CornerSegments.IsEmpty()) g_CornerSegments.RemoveStart();
#if TZ_RELEASE
  while (!g_NetPhysicsObjects.IsEmpty()) g_NetPhysicsObjects.RemoveStart();
  // The list of references is emptied before the shapes are deleted below, so it never holds
  // pointers to freed shapes.
  sbNonMovingAABBsInitialized = false;
#endif
  while (!g_StaticPhysicsPrimitives.IsEmpty()) delete g_StaticPhysicsPrimitives.RemoveStart();
  // The space was built on the world and goes before it. Both pointers are cleared, so
  // PhysicsUpdate called with g_PhysicsWorld after this does nothing.
  delete g_CollisionSpace;
  g_CollisionSpace = nullptr;
  delete g_PhysicsWorld;
  g_PhysicsWorld = nullptr;
  dClearCachedData();
}
