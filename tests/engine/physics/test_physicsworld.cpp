// The world's contact rules (vetoes, one-way contacts, joined bodies, the
// contact limit), the category table, rays, the step's phases, the solver's
// seed, and the library's memory hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

// A sphere whose contact answers the test sets, and which counts what it is
// asked.
class AnsweringSphere : public PhysicsSphere {
public:
  // The answer is what Contact returns for this sphere, and agree is what SetContactInfo returns,
  // where false vetoes the pair.
  AnsweringSphere(dSpaceID space, PhysicsWorld* world, float radius, int answer, bool agree = true)
      : PhysicsSphere(space, world, radius), answer_(answer), agree_(agree) {}
  // The question is counted even when the pair ends without a joint, so a test can tell "asked and
  // refused" from "not asked". The surface itself comes from PhysicsObject's version, called by
  // name.
  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override {
    ++surfaceQuestions;
    wasFirst = first;
    PhysicsObject::SetContactInfo(contact, other, first);
    return agree_;
  }
  // The points are left untouched. Only their number is kept, which shows how many contacts are
  // left by the time an object is asked.
  int Contact(PhysicsObject* other, dContact* contacts, int count) override {
    lastCount = count;
    return answer_;
  }
  void PreCollide() override { ++preCollides; }
  int surfaceQuestions = 0;
  int lastCount = 0;
  int preCollides = 0;
  bool wasFirst = false;
  int answer_;
  bool agree_;
};

// The contact joints a body has after the collision phase.
int ContactJoints(dBodyID body) {
  int count = 0;
  for (int i = 0; i < dBodyGetNumJoints(body); ++i) {
    // Hinges and character-motion joints hang on the same body, so the type has to be checked or
    // they would be counted as contacts.
    if (dJointGetType(dBodyGetJoint(body, i)) == dJointTypeContact) ++count;
  }
  return count;
}

using PhysicsContacts = PhysicsFixture;

// A body is pushed only if its own answer includes pushing itself and the other's answer includes
// pushing the other. With answers 2 and 1, A does not want to be pushed, while B does and A agrees
// to push it, so the joints are 0 and 1. With 1 and 1 neither object pushes the other, and no
// joint is made.
TEST_F(PhysicsContacts, AnswersDecideWhichBodiesArePushed) {
  struct Case {
    int answerA, answerB;
    bool agreeB;
    int jointsA, jointsB;
  } cases[] = {
      {3, 3, true, 1, 1},   // both pushed
      {2, 1, true, 0, 1},   // a ball that pushes only the character
      {1, 1, true, 0, 0},   // each wants only itself pushed: no contact
      {1, 2, true, 1, 0},
      {0, 3, true, 0, 0},
      {3, 3, false, 0, 0},  // the second object vetoes the pair
  };
  for (const Case& k : cases) {
    // The trace packs the case into one number: answers 2 and 1 with agreement print 211.
    SCOPED_TRACE(k.answerA * 100 + k.answerB * 10 + k.agreeB);
    AnsweringSphere one(Space(), world_, 0.5f, PHYSICS_CONTACT_NONE);
    AnsweringSphere two(Space(), world_, 0.5f, PHYSICS_CONTACT_NONE);
    // The centres are 0.8 apart and the radii add up to 1.0, so the spheres overlap by 0.2.
    tzVector3 p1 = {0.0f, 0.0f, 1.0f}, p2 = {0.8f, 0.0f, 1.0f};
    one.SetPosition(p1, WORLD_COORDINATES);
    two.SetPosition(p2, WORLD_COORDINATES);
    // A first pass that makes nothing shows which object the space passes first.
    world_->Collide();
    ASSERT_EQ(one.surfaceQuestions, 1);
    ASSERT_EQ(two.surfaceQuestions, 1);
    ASSERT_NE(one.wasFirst, two.wasFirst);
    EXPECT_EQ(ContactJoints(one.m_Body), 0);
    // From here a is the object asked first and b the one asked second. The table depends on that
    // order, since its last case needs the veto to come from the second object, and the test does
    // not assume which order the space uses.
    AnsweringSphere& a = one.wasFirst ? one : two;
    AnsweringSphere& b = one.wasFirst ? two : one;
    a.answer_ = k.answerA;
    b.answer_ = k.answerB;
    b.agree_ = k.agreeB;
    world_->Collide();
    EXPECT_EQ(ContactJoints(a.m_Body), k.jointsA);
    EXPECT_EQ(ContactJoints(b.m_Body), k.jointsB);
    world_->Update(0.02f, true);
    EXPECT_EQ(ContactJoints(a.m_Body), 0);   // contacts live for one step
  }
}

TEST_F(PhysicsContacts, OneWayContactMovesOnlyThePushedBody) {
  AnsweringSphere character(Space(), world_, 0.5f, PHYSICS_CONTACT_PUSH_SELF);
  AnsweringSphere ball(Space(), world_, 0.5f, PHYSICS_CONTACT_PUSH_OTHER);
  // The centres are 0.9 apart for radii of 0.5 each, so the spheres already touch while the ball
  // moves towards the character at 3 units a second.
  tzVector3 pc = {0.0f, 0.0f, 5.0f}, pb = {0.9f, 0.0f, 5.0f}, vb = {-3.0f, 0.0f, 0.0f};
  character.SetPosition(pc, WORLD_COORDINATES);
  ball.SetPosition(pb, WORLD_COORDINATES);
  ball.SetLinearVelocity(vb);
  // Without gravity, the contact is the only thing that can change either velocity.
  character.m_Gravity = 0.0f;
  ball.m_Gravity = 0.0f;
  Step();
  tzVector3 vc, vball;
  character.GetLinearVelocity(vc);
  ball.GetLinearVelocity(vball);
  EXPECT_LT(vc.x, -0.1f);          // the character is shoved
  EXPECT_FLOAT_EQ(vball.x, -3.0f);   // the ball goes on as if nothing were there
}

// The two spheres overlap, as the contact found after the hinge is gone proves, so only the joint
// can keep the first pass empty.
TEST_F(PhysicsContacts, JoinedBodiesNeverCollide) {
  AnsweringSphere a(Space(), world_, 0.5f, 3);
  AnsweringSphere b(Space(), world_, 0.5f, 3);
  tzVector3 pb = {0.5f, 0.0f, 0.0f};
  b.SetPosition(pb, WORLD_COORDINATES);
  dJointID hinge = dJointCreateHinge(world_->m_World, nullptr);
  dJointAttach(hinge, a.m_Body, b.m_Body);
  world_->Collide();
  // No question at all means the pair is dropped before either object is asked, not vetoed by an
  // answer.
  EXPECT_EQ(a.surfaceQuestions, 0);
  EXPECT_EQ(ContactJoints(a.m_Body), 0);
  world_->Update(0.02f, true);
  // A character-motion joint to the fixed world excludes nothing.
  dJointDestroy(hinge);
  // A null second body attaches the joint to the static environment, so this joint links the
  // sphere to no other body.
  dJointID upright = dJointCreateCharacter(world_->m_World, nullptr);
  dJointAttach(upright, a.m_Body, nullptr);
  world_->Collide();
  // The body now carries the character joint as well, which ContactJoints leaves out of the count.
  EXPECT_EQ(ContactJoints(a.m_Body), 1);
  world_->Update(0.02f, true);
  dJointDestroy(upright);
}

// A test geometry that touches anything at 25 points, registered after the
// three shapes of the additions (the fourth user class).
int ManyPointsCollider(dGeomID o1, dGeomID o2, int flags, dContactGeom* contact, int skip) {
  const int wanted = 25;
  // ODE passes the number of contacts the caller has room for in the low 16 bits of flags. Writing
  // more than that would run past the caller's array.
  const int room = flags & 0xffff;
  const int count = wanted < room ? wanted : room;
  for (int i = 0; i < count; ++i) {
    // The stride is in bytes because the caller may keep each dContactGeom inside a larger struct.
    // Plain array indexing would write to the wrong places.
    dContactGeom* c = reinterpret_cast<dContactGeom*>(reinterpret_cast<char*>(contact) + i * skip);
    c->pos[0] = 0.01f * static_cast<float>(i);
    c->pos[1] = 0.0f;
    c->pos[2] = 0.0f;
    c->normal[0] = 0.0f;
    c->normal[1] = 0.0f;
    c->normal[2] = 1.0f;
    c->depth = 0.001f;
    c->g1 = o1;
    c->g2 = o2;
    c->side1 = c->side2 = -1;
  }
  return count;
}
dColliderFn* ManyPointsSelector(int) { return &ManyPointsCollider; }
void WholeWorldBox(dGeomID, dReal aabb[6]) {
  // ODE orders the box as min, max for each axis, so even entries get minus infinity and odd ones
  // plus infinity. The box then overlaps every other one.
  for (int i = 0; i < 6; ++i) aabb[i] = (i & 1) ? dInfinity : -dInfinity;
}

class ManyPoints : public PhysicsObject {
public:
  explicit ManyPoints(dSpaceID space) : PhysicsObject(nullptr) {
    // The class is registered once per process, when the first ManyPoints is made, and later
    // objects share its number. Registering in each constructor would use up ODE's few user class
    // slots.
    static const int cls = [] {
      dGeomClass c = {0, &ManyPointsSelector, &WholeWorldBox, nullptr, nullptr};
      return dCreateGeomClass(&c);
    }();
    m_Geom = dCreateGeom(cls);
    dGeomSetData(m_Geom, this);
    SetDefaultCollideBits();
    dSpaceAdd(space, m_Geom);
  }
  u32 GetObjectType() const override { return 99; }
};

// Making and destroying one of each added shape is enough to register its class, and this has to
// happen before the first ManyPoints takes its number.
TEST_F(PhysicsContacts, APairMakesAtMostTwentyContacts) {
  // The additions' classes come first.
  dGeomDestroy(dCreateColumn(nullptr, 1.0f));
  dGeomDestroy(dCreateFinitePlane(nullptr, -1.0f, 1.0f, -1.0f, 1.0f, 0, -1.0f));
  dGeomDestroy(dCreateRoundedCorner(nullptr, 1.0f, 1, 1));
  ManyPoints many(Space());
  EXPECT_GT(dGeomGetClass(many.m_Geom), dRoundedCornerGetClass());
  AnsweringSphere body(Space(), world_, 0.5f, 3);
  world_->Collide();
  // The collider can supply 25 points, but the object is already offered only 20, and each of
  // those becomes a joint.
  EXPECT_EQ(body.lastCount, 20);
  EXPECT_EQ(ContactJoints(body.m_Body), 20);
  world_->Update(0.02f, true);
}

TEST_F(PhysicsContacts, DefaultSurfaceAndTheSecondObjectsTurn) {
  dContact contact;
  std::memset(&contact, 0, sizeof(contact));
  // A marker value: if the defaults wrote this field, the 0.5 checked below would be gone.
  contact.surface.soft_erp = 0.5f;
  PhysicsObject::SetDefaultContactInfo(&contact);
  EXPECT_EQ(contact.surface.mode, 0x14);
  EXPECT_FLOAT_EQ(contact.surface.mu, 0.9f);
  EXPECT_FLOAT_EQ(contact.surface.mu2, 0.0f);
  EXPECT_FLOAT_EQ(contact.surface.bounce, 0.2f);
  EXPECT_FLOAT_EQ(contact.surface.bounce_vel, 0.1f);
  EXPECT_FLOAT_EQ(contact.surface.soft_cfm, 0.0001f);
  EXPECT_FLOAT_EQ(contact.surface.soft_erp, 0.5f);   // left as it was

  // The second object asked leaves the first one's surface alone.
  PhysicsSphere first(nullptr, nullptr, 0.1f), second(nullptr, nullptr, 0.1f);
  // Again a marker. The call with first false must leave 0.25 in place, and the call with first
  // true must overwrite it with the default 0.9.
  contact.surface.mu = 0.25f;
  EXPECT_TRUE(second.SetContactInfo(&contact, &first, false));
  EXPECT_FLOAT_EQ(contact.surface.mu, 0.25f);
  EXPECT_TRUE(first.SetContactInfo(&contact, &second, true));
  EXPECT_FLOAT_EQ(contact.surface.mu, 0.9f);
  EXPECT_EQ(first.Contact(&second, &contact, 1), PHYSICS_CONTACT_PUSH_BOTH);
}

// ---- the category table ----------------------------------------------------------------------

struct Pairs {
  std::vector<std::pair<dGeomID, dGeomID>> seen;
  bool Saw(dGeomID a, dGeomID b) const {
    // Both orders are compared because the space may hand over a pair either way round.
    for (const auto& p : seen) {
      if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
    }
    return false;
  }
};
void RecordPair(void* data, dGeomID a, dGeomID b) { static_cast<Pairs*>(data)->seen.emplace_back(a, b); }

// All the spheres have the same size and are left where they were created, so every pair overlaps
// and only the bits decide. ODE passes a pair if either geom's category is in the other's collide
// bits, so a pair expected not to meet must be refused from both sides.
TEST_F(PhysicsContacts, CategoriesDecideWhichPairsTheSpacePasses) {
  struct Kind {
    const char* name;
    u32 category, collide;
  } kinds[] = {
      {"ball", PHYSICS_CATEGORY_BALL, PHYSICS_COLLIDE_BALL},
      {"character", PHYSICS_CATEGORY_CHARACTER, PHYSICS_COLLIDE_CHARACTER},
      {"bone", PHYSICS_CATEGORY_BONE, PHYSICS_COLLIDE_BONE},
      {"net", PHYSICS_CATEGORY_NET, PHYSICS_COLLIDE_NET},
      {"static primitive", PHYSICS_CATEGORY_STATIC_PRIMITIVE, PHYSICS_COLLIDE_STATIC_PRIMITIVE},
      {"item", PHYSICS_CATEGORY_ITEM, PHYSICS_COLLIDE_ITEM},
      {"wall", PHYSICS_CATEGORY_DEFAULT, PHYSICS_COLLIDE_DEFAULT},
      {"npc", PHYSICS_CATEGORY_NPC, PHYSICS_COLLIDE_NPC},
  };
  struct Expect {
    int a, b;
    bool meet;
  } expected[] = {
      {0, 1, false}, {0, 2, true},  {0, 3, true},  {0, 4, true}, {0, 5, true},  {0, 6, true},
      {0, 7, true},  {1, 2, false}, {1, 3, false}, {1, 4, false}, {1, 5, true}, {1, 6, true},
      {1, 7, true},  {5, 3, true},  {5, 4, true},  {3, 4, false}, {2, 6, false},
  };
  std::vector<std::unique_ptr<PhysicsSphere>> shapes;
  // The shapes are made in the order of the kinds, so one index in the expected table picks both
  // the sphere and its name: {0, 1, false} says ball and character do not meet.
  for (const Kind& k : kinds) {
    shapes.push_back(std::make_unique<PhysicsSphere>(Space(), nullptr, 1.0f));
    shapes.back()->SetCategory(k.category);
    shapes.back()->SetCollide(k.collide);
  }
  Pairs pairs;
  space_->DoCollide(&pairs, &RecordPair);
  for (const Expect& e : expected) {
    EXPECT_EQ(pairs.Saw(shapes[e.a]->m_Geom, shapes[e.b]->m_Geom), e.meet)
        << kinds[e.a].name << " - " << kinds[e.b].name;
  }
}

// ---- rays ----------------------------------------------------------------------------------------

TEST_F(PhysicsContacts, RayFindsTheNearestOfGroundAndWalls) {
  PhysicsGroundPlane ground(Space(), 0.0f, 0.0f, 1.0f, 0.0f);
  PhysicsWall wall(Space(), 1.0f, 0.0f, 0.0f, -20.0f);
  PhysicsSphere ball(Space(), nullptr, 0.18f);   // category 2: rays meet it too
  tzVector3 far = {50.0f, 0.0f, 0.0f};
  ball.SetPosition(far, WORLD_COORDINATES);
  ball.SetCategory(PHYSICS_CATEGORY_BALL);       // the ball is not a ray target

  // The origin is 0.5 from the ground at z = 0 and 0.5 from the wall at x = -20. Along this
  // direction the ground is 0.5 / 0.8 = 0.625 away and the wall 0.5 / 0.6 = 0.833, both within the
  // ray's length of 1. The hit is at x = -19.5 - 0.6 * 0.625 = -19.875.
  const tzVector3 origin = {-19.5f, 0.0f, 0.5f}, down = {-0.6f, 0.0f, -0.8f};
  RayCollider ray(1.0f, origin, down);
  ASSERT_TRUE(ray.DoCollide(space_));
  EXPECT_EQ(ray.m_Valid, 1);
  EXPECT_EQ(ray.m_ContactObject, &ground);
  EXPECT_NEAR(ray.m_ContactDistance, 0.625f, 1e-5f);
  EXPECT_NEAR(ray.m_ContactPoint.x, -19.875f, 1e-5f);
  EXPECT_NEAR(ray.m_ContactNormal.z, 1.0f, 1e-5f);

  // Aimed flatter, the wall is nearer.
  dGeomRaySet(ray.m_RayGeom, -19.5f, 0.0f, 0.5f, -0.8f, 0.0f, -0.6f);
  // With the components swapped, the wall is at 0.625 and the ground at 0.833.
  ASSERT_TRUE(ray.DoCollide(space_));
  EXPECT_EQ(ray.m_ContactObject, &wall);
  EXPECT_NEAR(ray.m_ContactDistance, 0.625f, 1e-5f);

  // Pointing up into nothing: false, and the last hit stays.
  dGeomRaySet(ray.m_RayGeom, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f);
  EXPECT_FALSE(ray.DoCollide(space_));
  // Only m_Valid and the return value report the miss. The other fields still describe the wall,
  // so callers must check one of the two before reading them.
  EXPECT_EQ(ray.m_Valid, 0);
  EXPECT_EQ(ray.m_ContactObject, &wall);
  EXPECT_NEAR(ray.m_ContactDistance, 0.625f, 1e-5f);
}

// ---- the step ------------------------------------------------------------------------------------

TEST_F(PhysicsContacts, StepPhasesReachEveryObject) {
  AnsweringSphere inSpace(Space(), world_, 0.5f, 3);
  // With no space it can be reached only through its body in the world.
  AnsweringSphere outside(nullptr, world_, 0.5f, 3);
  tzVector3 far = {10.0f, 0.0f, 0.0f};
  outside.SetPosition(far, WORLD_COORDINATES);
  world_->Collide();
  // PreCollide can run more than once for an object in a single pass, so overrides must tolerate
  // that.
  EXPECT_EQ(inSpace.preCollides, 2);   // through its body and through the space
  EXPECT_EQ(outside.preCollides, 1);
  world_->Update(0.02f, true);
}

TEST_F(PhysicsContacts, WeightComesFromEachObject) {
  PhysicsSphere ball(nullptr, world_, 0.18f);
  PhysicsBox box(nullptr, world_, 1.0f, 2.0f, 0.5f);
  box.m_Gravity = -14.0f;
  // Fifty steps make one second, so each speed ends up equal to its object's own gravity.
  for (int i = 0; i < 50; ++i) Step();
  tzVector3 v;
  ball.GetLinearVelocity(v);
  EXPECT_NEAR(v.z, -9.8f, 1e-3f);
  box.GetLinearVelocity(v);
  EXPECT_NEAR(v.z, -14.0f, 1e-3f);
  EXPECT_NEAR(box.m_LinearVelocityCache.z, -14.0f, 1e-3f);
  // A tolerance of zero asks for the very same number, not one that is merely close.
  EXPECT_NEAR(ball.m_PositionCache.z, ball.GetPosition().z, 0.0f);
}

TEST_F(PhysicsContacts, BodiesRestOnTheGroundAndFallThroughWithoutCollision) {
  PhysicsGroundPlane ground(Space(), 0.0f, 0.0f, 1.0f, 0.0f);
  PhysicsSphere ball(Space(), world_, 0.18f);
  tzVector3 start = {0.0f, 0.0f, 1.0f};
  ball.SetPosition(start, WORLD_COORDINATES);
  for (int i = 0; i < 200; ++i) Step();
  // At rest the centre is one radius above the plane.
  EXPECT_NEAR(ball.GetPosition().z, 0.18f, 0.01f);
  // Without the collision phase nothing holds it up.
  for (int i = 0; i < 20; ++i) {
    world_->PreUpdate();
    world_->Update(0.02f, true);
    world_->PostUpdate();
  }
  // Twenty steps are 0.4 seconds, in which the ball falls about 0.8 from its resting height of
  // 0.18.
  EXPECT_LT(ball.GetPosition().z, 0.0f);
}

// Six boxes stacked on the ground, nudged, stepped for two seconds.
std::vector<float> StackedBoxes(unsigned long seed) {
  // ODE's random state is global to the process, so each run has to set it again to start from the
  // same point.
  dRandSetSeed(seed);
  PhysicsWorld world;
  world.SetCFM(0.00001f);
  world.SetERP(0.2f);
  // The world is declared before the space, and both before the shapes. Destruction runs in
  // reverse, so the shapes go while their space and world still exist.
  SimpleCollisionSpace space(&world);
  PhysicsGroundPlane ground(space.m_Space, 0.0f, 0.0f, 1.0f, 0.0f);
  std::vector<std::unique_ptr<PhysicsBox>> boxes;
  for (int i = 0; i < 6; ++i) {
    boxes.push_back(std::make_unique<PhysicsBox>(space.m_Space, &world, 0.5f, 0.5f, 0.5f));
    // The centres are at 0.25, 0.75 and so on up to 2.75, so the faces just meet. Every second box
    // is shifted by 0.03 in x.
    tzVector3 p = {0.03f * static_cast<float>(i % 2), 0.0f, 0.25f + 0.5f * static_cast<float>(i)};
    boxes.back()->SetPosition(p, WORLD_COORDINATES);
  }
  for (int step = 0; step < 100; ++step) {
    world.Collide();
    world.PreUpdate();
    world.Update(0.02f, true);
    world.PostUpdate();
  }
  std::vector<float> ends;
  for (auto& box : boxes) {
    const tzVector3& p = box->GetPosition();
    ends.insert(ends.end(), {p.x, p.y, p.z});
  }
  return ends;
}

// The vectors are compared exactly, all 18 floats. The second check shows that the seed does
// matter, so the first cannot pass merely because the solver ignores it.
TEST(PhysicsDeterminism, TheSolverSeedDecidesTheOutcome) {
  const std::vector<float> first = StackedBoxes(0);
  EXPECT_EQ(StackedBoxes(0), first);
  EXPECT_NE(StackedBoxes(12345), first);
}

// ---- the library's memory -------------------------------------------------------------------

TEST(PhysicsStartup, LibraryMemoryComesFromTheMainHeap) {
  // The startup comes first, because the world created below must already draw its memory from
  // this heap.
  PhysicsStartup();
  void* block = ODEAlloc(100);
  EXPECT_TRUE(StandardAllocator.Owns(block));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % PHYSICS_ODE_ALIGNMENT, 0u);
  // The pattern shows that a resize keeps the contents: bytes 0 and 99 after growing from 100 to
  // 400, and byte 9, the last one left, after shrinking to 10.
  std::memset(block, 0x5A, 100);
  unsigned char* grown = static_cast<unsigned char*>(ODERealloc(block, 100, 400));
  EXPECT_TRUE(StandardAllocator.Owns(grown));
  EXPECT_EQ(grown[0], 0x5A);
  EXPECT_EQ(grown[99], 0x5A);
  unsigned char* shrunk = static_cast<unsigned char*>(ODERealloc(grown, 400, 10));
  EXPECT_EQ(shrunk[9], 0x5A);
  // The size passed is that of the last resize, not the 100 first asked for.
  ODEFree(shrunk, 10);

  const u32 before = StandardAllocator.TotalFreeMemory();
  dWorldID world = dWorldCreate();
  // The drop proves that the library itself allocates here. The equality after dWorldDestroy
  // proves that the world gives all of it back.
  EXPECT_LT(StandardAllocator.TotalFreeMemory(), before);
  dWorldDestroy(world);
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before);
}

}  // namespace
