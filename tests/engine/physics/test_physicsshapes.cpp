// Shapes: bodies and masses, parent chains, transforms, composites, finite
// planes and columns.
#include <gtest/gtest.h>

#include <memory>

#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

// Leaves room for single-precision rounding: the float quarter turn 1.5707964 has a cosine that is
// close to zero but not exactly zero.
constexpr float kTol = 1e-5f;

// Reads the mass back from the physics library and not from the shape. It needs a real body, so it
// cannot be used on shapes made without a world, whose m_Body is null.
float TotalMass(dBodyID body) {
  dMass mass;
  dBodyGetMass(body, &mass);
  return mass.mass;
}

void ExpectVector(const tzVector3& v, float x, float y, float z, float tolerance = kTol) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

using PhysicsShapes = PhysicsFixture;

// The world argument decides whether a shape gets a body: with nullptr, as for the fixed sphere,
// it is geometry only. The box starts from density 1, so 1 x 2 x 3 gives mass 6 and density 2
// gives 12, while the sphere, capsule and column start at mass 1 whatever their size.
TEST_F(PhysicsShapes, BodiesMassesAndTypeCodes) {
  PhysicsSphere sphere(Space(), world_, 0.18f);
  PhysicsBox box(Space(), world_, 1.0f, 2.0f, 3.0f);
  PhysicsCapsule capsule(Space(), world_, 0.3f, 1.2f);
  PhysicsColumn column(Space(), world_, 0.3f);
  PhysicsSphere fixed(Space(), nullptr, 0.5f);
  PhysicsGroundPlane ground(Space(), 0.0f, 0.0f, 1.0f, 0.0f);
  PhysicsWall wall(Space(), 1.0f, 0.0f, 0.0f, -20.0f);
  PhysicsPlane plane(Space(), 0.0f, 1.0f, 0.0f, -5.0f);
  const tzVector2 centre = {17.6f, 9.08f};
  PhysicsRoundedCorner corner(Space(), centre, 3.0f, true, true);

  EXPECT_FLOAT_EQ(TotalMass(sphere.m_Body), 1.0f);
  EXPECT_FLOAT_EQ(TotalMass(box.m_Body), 6.0f);
  EXPECT_FLOAT_EQ(TotalMass(capsule.m_Body), 1.0f);
  EXPECT_FLOAT_EQ(TotalMass(column.m_Body), 1.0f);
  box.SetDensity(2.0f);
  EXPECT_FLOAT_EQ(TotalMass(box.m_Body), 12.0f);
  sphere.SetMass(0.43f);
  EXPECT_FLOAT_EQ(TotalMass(sphere.m_Body), 0.43f);

  EXPECT_EQ(fixed.m_Body, nullptr);
  EXPECT_EQ(ground.m_Body, nullptr);
  EXPECT_EQ(corner.m_Body, nullptr);
  // Both the body and the geom point back to the shape object, which is how code that holds only a
  // library handle can find its way to it.
  EXPECT_EQ(dBodyGetData(sphere.m_Body), &sphere);
  EXPECT_EQ(dGeomGetData(sphere.m_Geom), &sphere);
  EXPECT_EQ(dGeomGetBody(sphere.m_Geom), sphere.m_Body);
  // The library's own gravity is off because a shape's weight is added as a force in PreUpdate
  // from m_Gravity. With both on, a world gravity would be counted on top of it.
  EXPECT_EQ(dBodyGetGravityMode(sphere.m_Body), 0);
  EXPECT_EQ(dGeomGetCategoryBits(box.m_Geom), 2u);
  EXPECT_EQ(dGeomGetCollideBits(box.m_Geom), 2u);
  EXPECT_EQ(sphere.m_Gravity, -9.8f);

  // The two arrays are matched by position, so a shape added to one needs its code at the same
  // index in the other, and the loop bound of 8 has to follow.
  const PhysicsObject* objects[] = {&box, &capsule, &column, &corner, &plane, &sphere, &ground, &wall};
  const u32 codes[] = {1, 2, 4, 5, 6, 10, 17, 25};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(objects[i]->GetObjectType(), codes[i]) << i;

  // A new radius changes the geometry only. The mass set above stays at 0.43, so a caller who
  // wants another mass must set it separately.
  sphere.SetRadius(0.2f);
  EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.2f);
  EXPECT_FLOAT_EQ(TotalMass(sphere.m_Body), 0.43f);   // the mass is not recomputed
  float radius = 0.0f;
  column.GetRadius(&radius);
  EXPECT_FLOAT_EQ(radius, 0.3f);
  // The corner's centre is given in two dimensions, and its height comes out as zero.
  ExpectVector(corner.GetPosition(), 17.6f, 9.08f, 0.0f);
}

TEST_F(PhysicsShapes, StaticShapeIsFixedGround) {
  PhysicsBox floor(Space(), nullptr, 10.0f, 10.0f, 1.0f);
  PhysicsSphere ball(Space(), world_, 0.5f);
  tzVector3 above = {0.0f, 0.0f, 1.2f};
  ball.SetPosition(above, WORLD_COORDINATES);
  for (int i = 0; i < 150; ++i) Step();
  EXPECT_NEAR(ball.GetPosition().z, 1.0f, 0.01f);
  ExpectVector(floor.GetPosition(), 0.0f, 0.0f, 0.0f);
}

TEST_F(PhysicsShapes, ColumnSlidesButNeverRisesOrTurns) {
  PhysicsGroundPlane ground(Space(), 0.0f, 0.0f, 1.0f, 0.0f);
  PhysicsColumn column(Space(), world_, 0.3f);
  // Columns meet columns, planes and corners: another column shoves it.
  PhysicsColumn pusher(Space(), world_, 0.3f);
  // The columns start 0.7 apart and touch at 0.6, the sum of their radii. At speed 3 the pusher
  // covers 0.06 a step, so it closes the gap of 0.1 in about two of the 30 steps. Its upward speed
  // of 2 is there to show that the height stays at zero all the same.
  tzVector3 at = {2.0f, 1.0f, 0.0f}, pusherAt = {1.3f, 1.0f, 0.0f}, shove = {3.0f, 0.0f, 2.0f};
  column.SetPosition(at, WORLD_COORDINATES);
  pusher.SetPosition(pusherAt, WORLD_COORDINATES);
  pusher.SetLinearVelocity(shove);
  EXPECT_EQ(dBodyGetAutoDisableFlag(column.m_Body), 0);
  for (int i = 0; i < 30; ++i) Step();
  const tzVector3& p = column.GetPosition();
  EXPECT_GT(p.x, 2.01f);       // the ball shoved it
  EXPECT_NEAR(p.z, 0.0f, 1e-3f);
  tzMatrix4 rotation;
  column.GetRotation(rotation);
  // m11 near 1 rules out a turn about y or z, and m33 near 1 rules out one about x or y, so
  // together they cover all three axes.
  EXPECT_NEAR(rotation.m11, 1.0f, 1e-4f);
  EXPECT_NEAR(rotation.m33, 1.0f, 1e-4f);
}

TEST_F(PhysicsShapes, FinitePlaneFromHalfExtents) {
  // The axes carry both direction and half size: axisX of length 3 gives the range -3 to 3, and
  // axisY of length 2 gives -2 to 2.
  tzVector3 centre = {1.0f, 2.0f, 3.0f}, axisX = {3.0f, 0.0f, 0.0f}, axisY = {0.0f, 2.0f, 0.0f};
  PhysicsFinitePlane plane(Space(), centre, axisX, axisY, true, 0.75f);
  EXPECT_EQ(plane.GetObjectType(), 7u);
  EXPECT_FLOAT_EQ(plane.xMin, -3.0f);
  EXPECT_FLOAT_EQ(plane.xMax, 3.0f);
  EXPECT_FLOAT_EQ(plane.yMin, -2.0f);
  EXPECT_FLOAT_EQ(plane.yMax, 2.0f);
  EXPECT_FLOAT_EQ(plane.mErrorCorrectionDepth, 0.75f);
  // The constructor scales the caller's own vectors to unit length. They no longer hold the half
  // extents afterwards and cannot be passed again for a second plane of the same size.
  ExpectVector(axisX, 1.0f, 0.0f, 0.0f);
  ExpectVector(axisY, 0.0f, 1.0f, 0.0f);
  ExpectVector(plane.GetPosition(), 1.0f, 2.0f, 3.0f);
  // The library orders the box as min and max of x, then of y, then of z. In x that is 1 - 3 = -2
  // and 1 + 3 = 4; in z the plane lies at 3 and its depth of 0.75 reaches down to 2.25.
  dReal box[6];
  dGeomGetAABB(plane.m_Geom, box);
  EXPECT_NEAR(box[0], -2.0f, kTol);
  EXPECT_NEAR(box[1], 4.0f, kTol);
  EXPECT_NEAR(box[4], 2.25f, kTol);   // normal (0, 0, 1): the depth lies below
  EXPECT_NEAR(box[5], 3.0f, kTol);

  // A wall facing -y: rows (1, 0, 0) and (0, 0, 1) make the normal (0, -1, 0).
  tzVector3 wallCentre = {0.0f, 5.0f, 1.0f}, along = {2.0f, 0.0f, 0.0f}, up = {0.0f, 0.0f, 1.0f};
  PhysicsFinitePlane wall(Space(), wallCentre, along, up, true, 0.75f);
  PhysicsSphere ball(Space(), world_, 0.18f);
  tzVector3 inFront = {0.5f, 4.9f, 1.0f};
  ball.SetPosition(inFront, WORLD_COORDINATES);
  dContactGeom contact;
  // The order of the geoms matters: the contact normal points into the first one, here the wall,
  // so +y means that the ball is pushed the other way. The ball's centre is 0.1 in front of the
  // plane, and 0.18 - 0.1 leaves a depth of 0.08.
  ASSERT_EQ(dCollide(wall.m_Geom, ball.m_Geom, 1, &contact, sizeof(contact)), 1);
  EXPECT_NEAR(contact.normal[1], 1.0f, kTol);   // pushes the ball to -y
  EXPECT_NEAR(contact.depth, 0.08f, kTol);
}

// Follows one component through the parent's pose. The car's quarter turn takes x to y and y to
// -x, so the local offset (2, 0, 0) becomes (0, 2, 0), and adding the car's place (10, 0, 1) gives
// (10, 2, 1).
TEST_F(PhysicsShapes, SubObjectPositionsComposeWithTheParent) {
  PhysicsCompositeObject car(world_);
  tzVector3 carAt = {10.0f, 0.0f, 1.0f};
  car.SetPosition(carAt, WORLD_COORDINATES);
  car.SetAxisAndAngle(0.0f, 0.0f, 1.0f, 1.5707964f);   // a quarter turn about z
  PhysicsSphere* wheel = new PhysicsSphere(Space(), world_, 0.3f);
  EXPECT_EQ(car.AddObject(wheel), 0);
  // The sphere was made with a body of its own, which it gives up on joining: the composite's body
  // then carries it.
  EXPECT_EQ(wheel->m_Body, nullptr);
  EXPECT_EQ(wheel->m_Parent, &car);

  tzMatrix4 offset;
  tzMakeRotationMatrixX(offset, 1.5707964f);   // the wheel's own quarter turn about x
  const tzVector3 local = {2.0f, 0.0f, 0.0f};
  offset.SetTranslation(local);
  car.AdjustTransform(0, offset);
  car.AdjustTransform(5, offset);   // past the last: nothing
  ExpectVector(wheel->GetPosition(), 10.0f, 2.0f, 1.0f);

  // The stored value is the offset; relative writes keep it unchanged.
  const tzVector3 moved = {0.0f, 1.0f, 0.0f};
  wheel->SetPosition(moved, RELATIVE_TO_PARENT);
  // This pointer looks into the geom and is not a copy, so the check after the world write reads
  // the new value through it. The offset (0, 1, 0) turns into (-1, 0, 0), which puts the wheel at
  // (9, 0, 1).
  const dReal* stored = dGeomGetPosition(wheel->m_Geom);
  EXPECT_FLOAT_EQ(stored[0], 0.0f);
  EXPECT_FLOAT_EQ(stored[1], 1.0f);
  ExpectVector(wheel->GetPosition(), 9.0f, 0.0f, 1.0f);
  // World writes go through the parent's inverse.
  const tzVector3 world = {11.0f, 0.0f, 1.0f};
  // Taking away the car's place leaves (1, 0, 0), and turning that back by a quarter gives the
  // stored offset (0, -1, 0).
  wheel->SetPosition(world, WORLD_COORDINATES);
  ExpectVector(wheel->GetPosition(), 11.0f, 0.0f, 1.0f);
  EXPECT_NEAR(stored[1], -1.0f, kTol);

  tzMatrix4 rotation;
  wheel->GetRotation(rotation);
  // The wheel's own turn first, then the car's: x to y, y to z, z to x.
  EXPECT_NEAR(rotation.m12, 1.0f, kTol);
  EXPECT_NEAR(rotation.m23, 1.0f, kTol);
  EXPECT_NEAR(rotation.m31, 1.0f, kTol);
  tzMatrix4 worldMatrix;
  wheel->GetWorldMatrix(worldMatrix);
  // Translation sits in the fourth row of the matrix, so m41 is the world x.
  EXPECT_NEAR(worldMatrix.m41, 11.0f, kTol);
}

TEST_F(PhysicsShapes, ComponentsMoveWithTheComposite) {
  PhysicsCompositeObject composite(world_);
  PhysicsBox* part = new PhysicsBox(Space(), world_, 0.5f, 0.5f, 0.5f);
  composite.AddObject(part);
  // AddObject returns the index of the new component, counted from zero. That is the number
  // AdjustTransform takes.
  EXPECT_EQ(composite.AddObject(new PhysicsSphere(Space(), world_, 0.2f)), 1);
  EXPECT_EQ(composite.numComponents, 2);
  EXPECT_EQ(composite.GetObjectType(), 9u);
  const tzVector3 v = {1.0f, 2.0f, -3.0f}, w = {0.0f, 0.0f, 4.0f};
  composite.SetLinearVelocity(v);
  composite.SetAngularVelocity(w);
  tzVector3 partV, partW;
  // The part has no body of its own any more, so its velocities must be read from the composite
  // that carries it.
  part->GetLinearVelocity(partV);
  part->GetAngularVelocity(partW);
  ExpectVector(partV, 1.0f, 2.0f, -3.0f);
  ExpectVector(partW, 0.0f, 0.0f, 4.0f);
  // Contacts of the component are asked of the composite.
  EXPECT_EQ(dGeomGetData(composite.m_Components->prev->m_Geom), part);
  // What sits in the space is the geom of the wrapper around the component, and it is tied to the
  // composite's body. m_Components is the wrapper of the latest addition, and prev leads to the
  // earlier one.
  EXPECT_EQ(dGeomGetSpace(composite.m_Components->m_Geom), Space());
  EXPECT_EQ(dGeomGetBody(composite.m_Components->m_Geom), composite.m_Body);
}

// A parent that counts the contact questions its components pass up.
class CountingComposite : public PhysicsCompositeObject {
public:
  using PhysicsCompositeObject::PhysicsCompositeObject;
  // Counts the question and then lets the base class answer it, so the contact gets its usual
  // surface.
  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override {
    ++surfaces;
    return PhysicsCompositeObject::SetContactInfo(contact, other, first);
  }
  // Keeps the part that was touched, to show that the owner is told which of its components met
  // the other object.
  int Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject* part) override {
    touchedPart = part;
    return PHYSICS_CONTACT_PUSH_BOTH;
  }
  int surfaces = 0;
  PhysicsObject* touchedPart = nullptr;
};

TEST_F(PhysicsShapes, ComponentsPassContactQuestionsToTheirOwner) {
  PhysicsGroundPlane ground(Space(), 0.0f, 0.0f, 1.0f, 0.0f);
  CountingComposite cart(world_);
  PhysicsSphere* wheel = new PhysicsSphere(Space(), world_, 0.3f);
  cart.AddObject(wheel);
  // A wheel of radius 0.3 with its centre at 0.25 overlaps the ground by 0.05. A sphere meets a
  // plane in one point, so a single Collide must ask for exactly one surface.
  tzVector3 low = {0.0f, 0.0f, 0.25f};
  cart.SetPosition(low, WORLD_COORDINATES);
  world_->Collide();
  EXPECT_EQ(cart.surfaces, 1);
  EXPECT_EQ(cart.touchedPart, wheel);
  world_->Update(0.02f, true);
}

TEST_F(PhysicsShapes, NoWeightUnderAParent) {
  PhysicsCompositeObject holder(world_);
  PhysicsSphere held(Space(), world_, 0.2f);
  PhysicsTransform transform;
  transform.Attach(&held, &holder);
  // PreUpdate is called directly so that the forces can be read before a step uses them up. The
  // held object adds no force of its own, and the holder gets just its own weight of -9.8, without
  // a share for what it holds.
  held.PreUpdate();
  const dReal* force = dBodyGetForce(held.m_Body);
  EXPECT_EQ(force[2], 0.0f);
  holder.PreUpdate();
  EXPECT_NEAR(dBodyGetForce(holder.m_Body)[2], -9.8f, kTol);
  // Attaching a second object does nothing.
  PhysicsSphere other(Space(), world_, 0.2f);
  transform.Attach(&other, &holder);
  EXPECT_EQ(transform.m_SubObject, &held);
  EXPECT_EQ(other.m_Parent, nullptr);
  EXPECT_EQ(transform.GetObjectType(), 10u);
  transform.Release();
  transform.m_SubObject = nullptr;   // the test owns the sphere
}

// The item gets a speed of its own before it is picked up, and the carrier moves at another. After
// Release it must have neither: it starts from rest, at the place where it was held.
TEST_F(PhysicsShapes, ReleasedObjectStartsAtRestWhereItWasHeld) {
  PhysicsCompositeObject carrier(world_);
  tzVector3 carrierAt = {3.0f, 0.0f, 2.0f}, carrierV = {5.0f, 0.0f, 1.0f};
  carrier.SetPosition(carrierAt, WORLD_COORDINATES);
  carrier.SetAxisAndAngle(0.0f, 0.0f, 1.0f, 1.5707964f);
  carrier.SetLinearVelocity(carrierV);

  PhysicsSphere* item = new PhysicsSphere(Space(), world_, 0.2f);
  tzVector3 itemV = {0.0f, 7.0f, 0.0f};
  item->SetLinearVelocity(itemV);
  PhysicsTransform* hand = new PhysicsTransform();
  hand->Attach(item, &carrier);
  // While held, the item's own geom is out of the space and the hand's geom stands there in its
  // place. Its body is kept but disabled, so the solver does not move it on its own.
  EXPECT_EQ(dGeomGetSpace(item->m_Geom), nullptr);
  EXPECT_EQ(dGeomGetSpace(hand->m_Geom), Space());
  EXPECT_FALSE(dBodyIsEnabled(item->m_Body));
  const tzVector3 offset = {1.0f, 0.0f, 0.5f};
  hand->SetSubObjectPosition(offset, RELATIVE_TO_PARENT);
  // The carrier's quarter turn takes the offset (1, 0, 0.5) to (0, 1, 0.5), and adding (3, 0, 2)
  // gives (3, 1, 2.5). The same point is expected again after Release.
  ExpectVector(item->GetPosition(), 3.0f, 1.0f, 2.5f);
  tzVector3 carried;
  item->GetLinearVelocity(carried);
  ExpectVector(carried, 5.0f, 0.0f, 1.0f);

  hand->Release();
  EXPECT_EQ(item->m_Parent, nullptr);
  EXPECT_EQ(hand->m_SubObject, nullptr);
  EXPECT_EQ(hand->m_Body, nullptr);
  EXPECT_TRUE(dBodyIsEnabled(item->m_Body));
  EXPECT_EQ(dGeomGetSpace(item->m_Geom), Space());
  EXPECT_EQ(dGeomGetBody(item->m_Geom), item->m_Body);
  ExpectVector(item->GetPosition(), 3.0f, 1.0f, 2.5f);
  tzVector3 v;
  item->GetLinearVelocity(v);
  ExpectVector(v, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(dBodyGetForce(item->m_Body)[0], 0.0f);
  // Release has cleared the hand's link to the item, so deleting the hand leaves the item alone
  // and the test deletes it separately.
  delete hand;
  delete item;
}

TEST_F(PhysicsShapes, CompositesDeleteCleanly) {
  // Under the sanitizers this shows the shared body is destroyed once.
  for (int round = 0; round < 3; ++round) {
    auto composite = std::make_unique<PhysicsCompositeObject>(world_);
    // Each capsule is created with a body of its own and handed over for good: the composite
    // deletes its components. A body that AddObject failed to give up would still be found in the
    // world by the last check.
    for (int i = 0; i < 4; ++i) composite->AddObject(new PhysicsCapsule(Space(), world_, 0.1f, 0.5f));
    tzMatrix4 m;
    m.SetIdentity();
    // Index 3 is the last of the four components, the highest that AdjustTransform acts on.
    composite->AdjustTransform(3, m);
    Step();
  }
  EXPECT_EQ(dSpaceGetNumGeoms(Space()), 0);
  EXPECT_EQ(dWorldGetFirstBody(world_->m_World), nullptr);
}

// The copy starts with mass 1 and gravity -9.8 like other new spheres, so the 0.45 and -14 found
// in it can only have come from CloneObject.
TEST_F(PhysicsShapes, CloneCopiesPoseMotionGravityAndMass) {
  PhysicsSphere real(Space(), world_, 0.18f);
  real.SetMass(0.45f);
  real.m_Gravity = -14.0f;
  tzVector3 p = {1.0f, -2.0f, 0.5f}, v = {3.0f, 1.0f, 0.0f}, w = {0.0f, 5.0f, 0.0f};
  real.SetPosition(p, WORLD_COORDINATES);
  real.SetLinearVelocity(v);
  real.SetAngularVelocity(w);
  real.SetAxisAndAngle(1.0f, 0.0f, 0.0f, 0.4f);

  // With no space the copy has a body but takes no part in the space's collision search. Its
  // radius is given here to match and is not checked as part of the clone.
  PhysicsSphere copy(nullptr, world_, 0.18f);
  copy.CloneObject(real);
  ExpectVector(copy.GetPosition(), 1.0f, -2.0f, 0.5f);
  tzVector3 cv, cw;
  copy.GetLinearVelocity(cv);
  copy.GetAngularVelocity(cw);
  ExpectVector(cv, 3.0f, 1.0f, 0.0f);
  ExpectVector(cw, 0.0f, 5.0f, 0.0f);
  EXPECT_EQ(copy.m_Gravity, -14.0f);
  EXPECT_FLOAT_EQ(TotalMass(copy.m_Body), 0.45f);
  tzMatrix4 a, b;
  real.GetRotation(a);
  copy.GetRotation(b);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.e[i], b.e[i], kTol) << i;
}

TEST_F(PhysicsShapes, DisconnectAndReconnect) {
  PhysicsSphere ball(Space(), world_, 0.2f);
  // Disconnect returns the space the geom was in, so a caller can keep it for Reconnect. The body
  // is unlinked and disabled but not destroyed, which is what makes the way back possible.
  EXPECT_EQ(ball.Disconnect(), Space());
  EXPECT_EQ(dGeomGetSpace(ball.m_Geom), nullptr);
  EXPECT_EQ(dGeomGetBody(ball.m_Geom), nullptr);
  EXPECT_FALSE(dBodyIsEnabled(ball.m_Body));
  ball.Reconnect(Space());
  EXPECT_EQ(dGeomGetSpace(ball.m_Geom), Space());
  EXPECT_EQ(dGeomGetBody(ball.m_Geom), ball.m_Body);
  EXPECT_TRUE(dBodyIsEnabled(ball.m_Body));
  // Turning collisions off only disables the geom; unlike Disconnect, it does not need a space to
  // be undone.
  ball.DisableCollisions();
  EXPECT_FALSE(dGeomIsEnabled(ball.m_Geom));
  ball.EnableCollisions();
  EXPECT_TRUE(dGeomIsEnabled(ball.m_Geom));
  // MakeStatic gives up the body itself, leaving the geom as fixed scenery like a shape made
  // without a world.
  ball.MakeStatic();
  EXPECT_EQ(ball.m_Body, nullptr);
  EXPECT_EQ(dGeomGetBody(ball.m_Geom), nullptr);
}

TEST_F(PhysicsShapes, DrawingReachesEveryShape) {
  // The interim shape renderer draws nothing; every shape's drawing runs.
  PhysicsCompositeObject composite(world_);
  composite.AddObject(new PhysicsBox(Space(), world_, 1.0f, 1.0f, 1.0f));
  composite.AddObject(new PhysicsCapsule(Space(), world_, 0.2f, 1.0f));
  PhysicsColumn column(Space(), world_, 0.3f);
  tzVector3 centre = {0.0f, 0.0f, 1.0f}, ax = {1.0f, 0.0f, 0.0f}, ay = {0.0f, 1.0f, 0.0f};
  PhysicsFinitePlane plane(Space(), centre, ax, ay, true, 0.75f);
  // These flags are global, so they are put back after the drawing; otherwise they would stay on
  // for later tests in the same run. No result is compared: the test passes when each drawing call
  // returns.
  g_bDrawFinitePlaneDepth = true;
  g_bDrawFinitePlaneAABB = true;
  world_->DrawAllGeoms();
  g_bDrawFinitePlaneDepth = false;
  g_bDrawFinitePlaneAABB = false;
  SUCCEED();
}

}  // namespace
