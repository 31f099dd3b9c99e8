// The match world: what the loader builds, the stadium's static primitives,
// the step with collision switched off, the release program's primitives
// outside the space, and the tear-down.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "tests/global/physics/stadium_shapes.h"
#include "tests/support/matchworld.h"

namespace {

using namespace matchworld;
using namespace physicstest;

// Drives the physics loader as a match does and reads the result back from globals: the world, the
// collision space, the list of static primitives, the corner array and the two goal pointers. Each
// test calls StartLoad first, because the objects it inspects or steps do not exist before that.
// StaticPrimitives returns the list in build order, with the ground and four walls in the first
// five places, so primitives made later from stadium elements start at index 5. Tests of behaviour
// then place spheres or probes against those shapes and look at contacts, positions or velocities.
class MatchWorldTest : public MatchPhysicsTest {};

// A sphere geometry of the radius outside any space, for pair tests.
struct Probe {
  // The null space leaves the geometry in no space, so stepping the world never pairs it with
  // anything and only an explicit Contacts call tests it. The probe owns the geometry and must
  // destroy it itself, as no space will do so.
  explicit Probe(const tzVector3& at, f32 radius = 0.18f) : geom(dCreateSphere(nullptr, radius)) {
    dGeomSetPosition(geom, at.x, at.y, at.z);
  }
  ~Probe() { dGeomDestroy(geom); }
  // Returns how many contact points ODE generates for the pair, at most four; zero means that the
  // shapes do not touch. The stride passed last must match the array's element type.
  int Contacts(dGeomID other) const {
    dContactGeom contacts[4];
    return dCollide(other, geom, 4, contacts, sizeof(dContactGeom));
  }
  dGeomID geom;
};

TEST_F(MatchWorldTest, TheLoaderBuildsGroundWallsCornersAndGoalsInOrder) {
  ASSERT_TRUE(ThePhysicsLoader.StartLoad(nullptr));
  ASSERT_NE(g_PhysicsWorld, nullptr);
  ASSERT_NE(g_CollisionSpace, nullptr);
  // ERP is the share of joint error corrected in each step and CFM the softness of the
  // constraints, so a change to either alters how contacts settle.
  EXPECT_FLOAT_EQ(dWorldGetERP(g_PhysicsWorld->m_World), 0.2f);
  EXPECT_FLOAT_EQ(dWorldGetCFM(g_PhysicsWorld->m_World), 0.00001f);

  // Without a world there is no physics data: the ground and the four walls.
  const std::vector<PhysicsObject*> statics = StaticPrimitives();
  // This has to be an assertion that ends the test, since the loop below indexes five entries
  // without another check.
  ASSERT_EQ(statics.size(), 5u);
  struct Plane {
    u32 type;
    f32 a, b, c, d;
  };
  // ODE planes satisfy a*x + b*y + c*z = d, with the normal pointing to the free side. The first
  // wall is x = -kGoalLine facing +x; the second, -x = -kGoalLine, is x = +kGoalLine facing -x.
  // All four walls therefore face the pitch.
  const Plane planes[5] = {{PHYSICS_OBJECT_GROUND_PLANE, 0, 0, 1, 0},
                           {PHYSICS_OBJECT_WALL, 1, 0, 0, -kGoalLine},
                           {PHYSICS_OBJECT_WALL, -1, 0, 0, -kGoalLine},
                           {PHYSICS_OBJECT_WALL, 0, 1, 0, -kSideLine},
                           {PHYSICS_OBJECT_WALL, 0, -1, 0, -kSideLine}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(statics[i]->GetObjectType(), planes[i].type);
    dVector4 p;
    dGeomPlaneGetParams(statics[i]->m_Geom, p);
    EXPECT_FLOAT_EQ(p[0], planes[i].a);
    EXPECT_FLOAT_EQ(p[1], planes[i].b);
    EXPECT_FLOAT_EQ(p[2], planes[i].c);
    EXPECT_NEAR(p[3], planes[i].d, 1e-5f);
    EXPECT_EQ(dGeomGetSpace(statics[i]->m_Geom), g_CollisionSpace->m_Space);
  }

  // The corners in the pitch's order, each holding a ball in its own quadrant.
  const f32 cx = kGoalLine - 3.0f, cy = kSideLine - 3.0f;
  // Each centre lies 3.0 inside both lines, and the order runs counter-clockwise from the (+x, +y)
  // corner.
  const tzVector3 centres[4] = {V(cx, cy, 0), V(-cx, cy, 0), V(-cx, -cy, 0), V(cx, -cy, 0)};
  for (int i = 0; i < MATCH_PHYSICS_NUM_CORNERS; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(g_PhysicsRoundedCorners[i], nullptr);
    const dReal* at = dGeomGetPosition(g_PhysicsRoundedCorners[i]->m_Geom);
    EXPECT_NEAR(at[0], centres[i].x, 1e-4f);
    EXPECT_NEAR(at[1], centres[i].y, 1e-4f);
    const f32 sx = centres[i].x > 0 ? 1.0f : -1.0f, sy = centres[i].y > 0 ? 1.0f : -1.0f;
    // The same offset on both axes puts the probe 2.95 from the centre along the diagonal, about
    // 2.09 per axis. With its 0.18 radius it reaches 3.13, past an arc of radius 3.0 that touches
    // both lines.
    const f32 out = 2.95f / std::sqrt(2.0f);
    const Probe inQuadrant(V(centres[i].x + sx * out, centres[i].y + sy * out, 0.5f));
    EXPECT_GT(inQuadrant.Contacts(g_PhysicsRoundedCorners[i]->m_Geom), 0) << "the arc of its own quadrant";
    // Only the x offset is flipped, so the probe is still 2.95 from the centre. Distance alone
    // would give a contact; the corner has to reject it by quadrant.
    const Probe mirrored(V(centres[i].x - sx * out, centres[i].y + sy * out, 0.5f));
    EXPECT_EQ(mirrored.Contacts(g_PhysicsRoundedCorners[i]->m_Geom), 0) << "no arc toward the pitch";
  }

  ASSERT_NE(PhysicsNet::spPhysNetPositiveX, nullptr);
  ASSERT_NE(PhysicsNet::spPhysNetNegativeX, nullptr);
  EXPECT_EQ(PhysicsNet::spPhysNetPositiveX->mpNet, m_Nets[1]);
  EXPECT_EQ(PhysicsNet::spPhysNetNegativeX->mpNet, m_Nets[0]);
  EXPECT_EQ(PhysicsNet::spPhysNetPositiveX->mpNetMesh, nullptr) << "animated nets are off";
}

TEST_F(MatchWorldTest, TheTearDownEmptiesEverythingAndASecondMatchStartsAlike) {
  NetMesh::s_bAnimatedNetMeshEnabled = true;   // the goals make their (uninitialised) nets
  // Nothing but the loader and the tear-down touches the heap in between.
  testing::internal::CaptureStderr();
  const u32 before = StandardAllocator.TotalFreeMemory();
  ThePhysicsLoader.StartLoad(nullptr);
  // These results are kept in plain variables and checked further down, so that no expectation
  // runs between the readings of free memory.
  const bool hadNets = NetMesh::spPositiveXNetMesh != nullptr && NetMesh::spNegativeXNetMesh != nullptr;
  const bool hadStatics = !g_StaticPhysicsPrimitives.IsEmpty();
  PhysicsLoader::DestroyPhysics();
  const u32 afterFirst = StandardAllocator.TotalFreeMemory();
  ThePhysicsLoader.StartLoad(nullptr);
  PhysicsLoader::DestroyPhysics();
  const u32 afterSecond = StandardAllocator.TotalFreeMemory();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hadNets);
  EXPECT_TRUE(hadStatics);
  EXPECT_EQ(afterFirst, before) << "no block of the library or the match is left";
  // Comparing the second reading with the first catches a block that is left behind only when
  // loading follows an earlier tear-down.
  EXPECT_EQ(afterSecond, afterFirst) << "the second match as the first";
  EXPECT_NE(report.find("no stadium"), std::string::npos) << report;

  EXPECT_EQ(g_PhysicsWorld, nullptr);
  EXPECT_EQ(g_CollisionSpace, nullptr);
  EXPECT_EQ(PhysicsNet::spPhysNetPositiveX, nullptr);
  EXPECT_EQ(PhysicsNet::spPhysNetNegativeX, nullptr);
  EXPECT_EQ(NetMesh::spPositiveXNetMesh, nullptr);
  EXPECT_EQ(NetMesh::spNegativeXNetMesh, nullptr);
  for (PhysicsRoundedCorner* corner : g_PhysicsRoundedCorners) EXPECT_EQ(corner, nullptr);
  EXPECT_TRUE(g_StaticPhysicsPrimitives.IsEmpty());
  PhysicsLoader::DestroyPhysics();   // again: nothing to do
  ThePhysicsLoader.StartLoad(nullptr);
  EXPECT_EQ(StaticPrimitives().size(), 5u) << "the lists start empty";
}

TEST_F(MatchWorldTest, TheStepRunsItsPhasesAndTheSwitchSkipsCollision) {
  ThePhysicsLoader.StartLoad(nullptr);
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    sbDisableCollisionDetection = disabled;
    // The sphere lives for one pass only, so the second pass does not meet the one that came to
    // rest in the first.
    PhysicsSphere sphere(g_CollisionSpace->m_Space, g_PhysicsWorld, 0.5f);
    sphere.SetPosition(V(0, 0, 1.0f), WORLD_COORDINATES);
    for (int i = 0; i < 100; ++i) PhysicsUpdate(g_PhysicsWorld, kTick);
    const tzVector3& at = sphere.GetPosition();
    // Starting at 1.0 with radius 0.5, the sphere has 0.5 to fall before it touches, and its
    // centre then rests at 0.5. The tolerance leaves room for a little sinking or bounce. Without
    // collision nothing stops the fall.
    if (disabled)
      EXPECT_LT(at.z, -5.0f) << "falls through the ground";
    else
      EXPECT_NEAR(at.z, 0.5f, 0.05f) << "rests on the ground";
    // The accumulators are cleared after every step: only this step's weight is there.
    EXPECT_FLOAT_EQ(dBodyGetForce(sphere.m_Body)[2], 0.0f);
  }
  PhysicsUpdate(nullptr, kTick);   // no world: nothing
}

TEST_F(MatchWorldTest, StaticElementsBecomeShapesOfTheirKind) {
  ThePhysicsLoader.StartLoad(nullptr);
  tzMatrix4 identity;
  identity.SetIdentity();
  const tzMatrix4 at = Frame(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(3, 4, 5));
  // Rows (y, z, x): a right-handed frame whose z row is +x.
  const tzMatrix4 facingPlusX = Frame(V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), V(25, 0, 2));
  const tzMatrix4 facingMinusX = Frame(V(0, -1, 0), V(0, 0, 1), V(-1, 0, 0), V(25, 0, 2));
  const tzMatrix4 atCentre = Frame(V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), V(0, 0, 2));
  const tzMatrix4 negativeAway = Frame(V(0, -1, 0), V(0, 0, 1), V(-1, 0, 0), V(-25, 0, 2));
  // The same plane by rows that turn the other way: row 2 still its normal.
  const tzMatrix4 leftHanded = Frame(V(0, 1, 0), V(0, 0, 1), V(-1, 0, 0), V(25, 0, 2));

  // The order here fixes the indices used below: the sphere becomes entry 5, the capsule 6 and the
  // planes 7 to 11. The two unsupported types come last so that they shift none of these.
  const CharacterPhysicsElement elements[] = {
      Element(PHYSICS_ELEMENT_SPHERE, at, 0, 0, 0, 0.5f, "sphere"),
      Element(PHYSICS_ELEMENT_CAPSULE, at, 0, 0, 2.0f, 0.25f, "capsule"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, facingPlusX, 4.0f, 2.0f, 0, 0, "away"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, facingMinusX, 4.0f, 2.0f, 0, 0, "toward"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, atCentre, 4.0f, 2.0f, 0, 0, "centre"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, negativeAway, 4.0f, 2.0f, 0, 0, "negative away"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, leftHanded, 4.0f, 2.0f, 0, 0, "left-handed"),
      Element(3, at, 1, 1, 1, 1, "a box"),
      Element(0, at, 1, 1, 1, 1, "nothing"),
  };
  CharacterPhysicsData data(static_cast<u32>(std::size(elements)));
  for (u32 i = 0; i < data.physicsElementCount; ++i) data.pPhysicsElements[i] = elements[i];
  PhysicsLoader::ConstructStaticPhysicsPrimitives(&data);

  const std::vector<PhysicsObject*> all = StaticPrimitives();
  ASSERT_EQ(all.size(), 5u + 7u) << "types 3 and 0 make nothing";
  for (size_t i = 5; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i]->m_Body, nullptr) << "static";
    // ODE's space pairs two geometries when the category bits of either one meet the collide bits
    // of the other, so both masks matter for what these shapes can touch.
    EXPECT_EQ(dGeomGetCategoryBits(all[i]->m_Geom), 0x800u);
    EXPECT_EQ(dGeomGetCollideBits(all[i]->m_Geom), 0x20u);
#if TZ_RELEASE
    EXPECT_EQ(dGeomGetSpace(all[i]->m_Geom), nullptr) << "kept out of the space";
#else
    EXPECT_EQ(dGeomGetSpace(all[i]->m_Geom), g_CollisionSpace->m_Space);
#endif
  }
  // The type is asserted first because the ODE getter below is valid only for a sphere geometry;
  // the capsule and the planes are guarded in the same way.
  ASSERT_EQ(all[5]->GetObjectType(), PHYSICS_OBJECT_SPHERE);
  EXPECT_FLOAT_EQ(dGeomSphereGetRadius(all[5]->m_Geom), 0.5f);
  const dReal* p = dGeomGetPosition(all[5]->m_Geom);
  EXPECT_FLOAT_EQ(p[0], 3.0f);
  EXPECT_FLOAT_EQ(p[2], 5.0f);
  ASSERT_EQ(all[6]->GetObjectType(), PHYSICS_OBJECT_CAPSULE);
  dReal radius = 0, length = 0;
  // ODE's capsule length leaves out the round caps, so this one measures 2.0 + 2 * 0.25 = 2.5 from
  // end to end.
  dGeomCapsuleGetParams(all[6]->m_Geom, &radius, &length);
  EXPECT_FLOAT_EQ(radius, 0.25f);
  EXPECT_FLOAT_EQ(length, 2.0f) << "the element's height is the capsule's length";

  struct PlaneCase {
    size_t index;
    f32 depth;
    f32 normalX;
  };
  // The depth depends on where the plane faces. At x = 25 with normal +x, or x = -25 with normal
  // -x, it faces away from the centre and gets 0.75. Facing the centre, or standing at x = 0, it
  // gets 10. Entry 11 has the left-handed rows and must match entry 8, since only row 2 decides
  // the facing.
  const PlaneCase planes[] = {{7, 0.75f, 1.0f}, {8, 10.0f, -1.0f}, {9, 10.0f, 1.0f}, {10, 0.75f, -1.0f},
                              {11, 10.0f, -1.0f}};
  for (const PlaneCase& c : planes) {
    SCOPED_TRACE(c.index);
    ASSERT_EQ(all[c.index]->GetObjectType(), PHYSICS_OBJECT_FINITE_PLANE);
    const PhysicsFinitePlane* plane = static_cast<PhysicsFinitePlane*>(all[c.index]);
    EXPECT_FLOAT_EQ(plane->mErrorCorrectionDepth, c.depth);
    // The product is compared so that the test does not depend on which of the two axes carries
    // the width.
    EXPECT_FLOAT_EQ(plane->xMax * plane->yMax, 2.0f * 1.0f) << "half extents of width 4 and length 2";
    const dReal* R = dGeomGetRotation(plane->m_Geom);
    // ODE stores rotations as rows of four, so element 2 is the x component of the geometry's
    // local z axis, which is the plane's normal.
    EXPECT_NEAR(R[2], c.normalX, 1e-5f) << "faces along the element's row 2";
    // One-sided: a ball half a metre behind it is pushed back to its front.
    const dReal* centre = dGeomGetPosition(plane->m_Geom);
    // For entry 7 this is x = 24.5, behind a plane at 25 that faces +x. A radius of 0.18 cannot
    // reach the surface from 0.5 away, so the contact comes from the correction depth, whose
    // smallest value here is 0.75.
    const Probe behind(V(centre[0] - 0.5f * c.normalX, centre[1], centre[2]));
    EXPECT_EQ(behind.Contacts(plane->m_Geom), 1);
  }
}

TEST_F(MatchWorldTest, DegenerateElementsAreRefusedNamingThem) {
  ThePhysicsLoader.StartLoad(nullptr);
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  const tzMatrix4 upright = Frame(V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), V(25, 0, 2));
  tzMatrix4 broken = upright;
  // Only the middle row is spoiled. The normal in row 2 stays valid, so a check of the normal
  // alone would let this element through.
  broken.e2[1][1] = nan;
  // Each element has a single defect and otherwise usable values, so its refusal can have only
  // that cause. In "parallel rows" the first two rows are equal and span no plane.
  const CharacterPhysicsElement elements[] = {
      Element(PHYSICS_ELEMENT_FINITE_PLANE, upright, 0.0f, 2.0f, 0, 0, "no width"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, upright, 4.0f, 0.0f, 0, 0, "no length"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, Frame(V(0, 1, 0), V(0, 1, 0), V(1, 0, 0), V(25, 0, 2)), 4, 2, 0, 0,
              "parallel rows"),
      Element(PHYSICS_ELEMENT_FINITE_PLANE, broken, 4.0f, 2.0f, 0, 0, "nan row"),
      Element(PHYSICS_ELEMENT_SPHERE, upright, 0, 0, 0, 0.0f, "no radius"),
      Element(PHYSICS_ELEMENT_SPHERE, upright, 0, 0, 0, -1.0f, "negative radius"),
      Element(PHYSICS_ELEMENT_SPHERE, upright, 0, 0, 0, inf, "infinite radius"),
      Element(PHYSICS_ELEMENT_CAPSULE, upright, 0, 0, -1.0f, 0.2f, "negative height"),
      Element(PHYSICS_ELEMENT_CAPSULE, upright, 0, 0, nan, 0.2f, "nan height"),
  };
  CharacterPhysicsData data(static_cast<u32>(std::size(elements)));
  for (u32 i = 0; i < data.physicsElementCount; ++i) data.pPhysicsElements[i] = elements[i];
  const std::string report = Reported([&] { PhysicsLoader::ConstructStaticPhysicsPrimitives(&data); });
  EXPECT_EQ(StaticPrimitives().size(), 5u) << "none is made";
  // No name in the table is contained in another, so every match shows that this very element was
  // reported.
  for (const CharacterPhysicsElement& e : elements) EXPECT_NE(report.find(e.szName), std::string::npos) << e.szName;
}

TEST_F(MatchWorldTest, NetSizesOfZeroGiveGoalsWithoutWalls) {
  // The sizes must be set before the load, because the goals build their walls from them during
  // it.
  PhysicsNet::sfPhysicsNetWidth = PhysicsNet::sfPhysicsNetHeight = PhysicsNet::sfPhysicsNetDepth = 0.0f;
  const std::string report = Reported([] { ThePhysicsLoader.StartLoad(nullptr); });
  for (PhysicsNet* goal : {PhysicsNet::spPhysNetPositiveX, PhysicsNet::spPhysNetNegativeX}) {
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->mpBackWall, nullptr);
    EXPECT_EQ(goal->mpSideWall1, nullptr);
    EXPECT_EQ(goal->mpSideWall2, nullptr);
  }
  EXPECT_NE(report.find("has no normal"), std::string::npos) << report;
  // These steps carry no expectation of their own; they run the world with goals whose wall
  // pointers are null.
  for (int i = 0; i < 10; ++i) PhysicsUpdate(g_PhysicsWorld, kTick);
}

#if TZ_RELEASE
TEST_F(MatchWorldTest, ReleaseTestsTheBallAgainstThePrimitivesOutsideTheSpace) {
  ThePhysicsLoader.StartLoad(nullptr);
  const tzMatrix4 at = Frame(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(5, 0, 3));
  CharacterPhysicsData data(2);
  data.pPhysicsElements[0] = Element(PHYSICS_ELEMENT_SPHERE, at, 0, 0, 0, 1.0f, "near");
  data.pPhysicsElements[1] =
      Element(PHYSICS_ELEMENT_SPHERE, Frame(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(-5, 0, 3)), 0, 0, 0, 1.0f, "far");
  PhysicsLoader::ConstructStaticPhysicsPrimitives(&data);
  EXPECT_FALSE(sbNonMovingAABBsInitialized);
  PhysicsUpdate(g_PhysicsWorld, kTick);
  EXPECT_TRUE(sbNonMovingAABBsInitialized) << "the boxes are computed at the first step";
  int count = 0;
  for (tzListIterator<PhysicsObject*> it = g_NetPhysicsObjects.GetIterator(); !it.Done(); it.Next()) ++count;
  EXPECT_EQ(count, 2);

  // A ball-category sphere overlapping the near sphere is pushed away from it.
  PhysicsSphere ball(g_CollisionSpace->m_Space, g_PhysicsWorld, 0.18f);
  ball.SetCategory(PHYSICS_CATEGORY_BALL);
  ball.SetCollide(PHYSICS_COLLIDE_BALL);
  ball.m_Gravity = 0.0f;
  // The centres are 1.1 apart and the radii add up to 1.18, so the two overlap by 0.08. The ball
  // is on the -x side, which makes a push outward a negative x velocity. With gravity off, the
  // contact is what sets it moving.
  ball.SetPosition(V(5.0f - 1.1f, 0, 3), WORLD_COORDINATES);
  g_PhysicsWorld->Collide();
  // The primitives are outside the space, so Collide does not reach them and this call adds their
  // contacts. It has to come before Update, which solves the contacts and turns them into
  // velocity.
  CollideBallWithNetPhysicsObjects(g_PhysicsWorld, &ball);
  g_PhysicsWorld->PreUpdate();
  g_PhysicsWorld->Update(kTick, true);
  tzVector3 v;
  ball.GetLinearVelocity(v);
  EXPECT_LT(v.x, 0.0f) << "the contact pushed it out";

  // Another category meets nothing there.
  PhysicsSphere other(g_CollisionSpace->m_Space, g_PhysicsWorld, 0.18f);
  other.m_Gravity = 0.0f;
  other.SetPosition(V(5.0f + 1.1f, 0, 3), WORLD_COORDINATES);
  // This sphere overlaps by the same 0.08 from the other side but keeps its default category. A
  // velocity of zero therefore shows that the category, not the distance, excluded it.
  CollideBallWithNetPhysicsObjects(g_PhysicsWorld, &other);
  g_PhysicsWorld->Update(kTick, true);
  other.GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, 0.0f);
}
#endif

}  // namespace
