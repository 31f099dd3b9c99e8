// The additions' geometries: every collider's contact (position, normal,
// depth), the pairs that make none, bounding boxes and argument reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <ode/ode.h>

#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"

namespace {

// Puts pairs of geometries through the physics library's dCollide and compares the contact that
// comes back with one worked out by hand. Geometries are made outside any space and kept by the
// fixture until TearDown; Collide asks about one pair, and ExpectContact checks position, normal
// and depth. The normal points towards the first geometry of the pair, so the order of the
// arguments decides its sign.
constexpr float kTol = 1e-5f;

class TzgColliders : public ::testing::Test {
protected:
  void SetUp() override { PhysicsStartup(); }
  void TearDown() override {
    // With no space to own them, the geometries would outlive the test unless destroyed here.
    for (dGeomID g : geoms_) dGeomDestroy(g);
  }
  dGeomID Keep(dGeomID g) {
    geoms_.push_back(g);
    return g;
  }
  dGeomID Column(float r, float x, float y) {
    dGeomID g = Keep(dCreateColumn(nullptr, r));
    dGeomSetPosition(g, x, y, 0.0f);
    return g;
  }
  dGeomID Sphere(float r, float x, float y, float z) {
    dGeomID g = Keep(dCreateSphere(nullptr, r));
    dGeomSetPosition(g, x, y, z);
    return g;
  }
  // One collision; the count, and the contact in c.
  int Collide(dGeomID a, dGeomID b, dContactGeom& c) {
    // Zeroed so that a pair without contact leaves c at zero. There is room for four, so a
    // collider that made more than one contact would show in the count.
    dContactGeom contacts[4] = {};
    const int n = dCollide(a, b, 4, contacts, sizeof(dContactGeom));
    c = contacts[0];
    return n;
  }
  std::vector<dGeomID> geoms_;
};

void ExpectContact(const dContactGeom& c, float px, float py, float pz, float nx, float ny, float nz,
                   float depth) {
  EXPECT_NEAR(c.pos[0], px, kTol);
  EXPECT_NEAR(c.pos[1], py, kTol);
  EXPECT_NEAR(c.pos[2], pz, kTol);
  EXPECT_NEAR(c.normal[0], nx, kTol);
  EXPECT_NEAR(c.normal[1], ny, kTol);
  EXPECT_NEAR(c.normal[2], nz, kTol);
  EXPECT_NEAR(c.depth, depth, kTol);
}

TEST_F(TzgColliders, ColumnAgainstWallTouchesAtItsFoot) {
  dGeomID wall = Keep(dCreatePlane(nullptr, 1.0f, 0.0f, 0.0f, -20.0f));
  dGeomID column = Column(0.3f, -19.8f, 4.0f);
  dContactGeom c;
  ASSERT_EQ(Collide(column, wall, c), 1);
  // The axis stands 0.2 from the wall at x = -20, so a radius of 0.3 reaches 0.1 past it, to
  // -20.1.
  ExpectContact(c, -20.1f, 4.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.1f);
  EXPECT_EQ(c.g1, column);
  EXPECT_EQ(c.g2, wall);
  // Asked the other way round the library turns the normal.
  ASSERT_EQ(Collide(wall, column, c), 1);
  EXPECT_NEAR(c.normal[0], -1.0f, kTol);
  EXPECT_EQ(c.g1, wall);
  // Out of reach: nothing.
  dGeomSetPosition(column, -19.6f, 4.0f, 0.0f);
  EXPECT_EQ(Collide(column, wall, c), 0);
}

TEST_F(TzgColliders, ColumnNeverTouchesAnUpwardPlane) {
  struct Case {
    float a, b, c;
  } cases[] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.9995f, 0.0316f}, {0.7071f, 0.0f, 0.7071f}};
  dGeomID column = Column(0.3f, 0.0f, 0.0f);
  for (const Case& k : cases) {
    // With an offset of 10 the column at the origin lies deep behind each plane, so the missing
    // contact comes from the upward normal and not from distance.
    dGeomID plane = Keep(dCreatePlane(nullptr, k.a, k.b, k.c, 10.0f));
    dContactGeom c;
    EXPECT_EQ(Collide(column, plane, c), 0) << k.a << " " << k.b << " " << k.c;
  }
  // Just below the limit it touches: a plane leaning down.
  dGeomID leaning = Keep(dCreatePlane(nullptr, 0.0f, 1.0f, 0.0009f, 0.0f));
  dContactGeom c;
  // An upward part of 0.0009 still makes a contact and 0.0316 above makes none, so the limit lies
  // between the two.
  EXPECT_EQ(Collide(column, leaning, c), 1);
}

TEST_F(TzgColliders, ColumnsMeetHalfwayAtGroundLevel) {
  dGeomID first = Column(0.5f, 1.0f, 2.0f);
  dGeomID second = Column(0.5f, 1.8f, 2.0f);
  dGeomSetPosition(first, 1.0f, 2.0f, 5.0f);   // heights play no part
  dContactGeom c;
  ASSERT_EQ(Collide(first, second, c), 1);
  // Centres 0.8 apart with radii adding up to 1.0 overlap by 0.2, from x = 1.3 to 1.5, with the
  // middle at 1.4. The first column's height of 5 leaves the contact at z = 0.
  ExpectContact(c, 1.4f, 2.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.2f);
  // Unequal radii: the middle of the overlap.
  dGeomID thin = Column(0.2f, 1.0f, 2.6f);
  dGeomID thick = Column(0.6f, 1.0f, 2.0f);
  ASSERT_EQ(Collide(thin, thick, c), 1);
  // The overlap runs from y = 2.4, where the thin column begins, to 2.6, where the thick one ends:
  // the middle is 2.5 and the depth 0.2.
  ExpectContact(c, 1.0f, 2.0f + (0.6f + 0.6f - 0.2f) * 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.2f);
  // Exactly touching and exactly on one axis: nothing.
  dGeomID apart = Column(0.5f, 3.0f, 0.0f);
  dGeomID touching = Column(0.5f, 4.0f, 0.0f);
  EXPECT_EQ(Collide(apart, touching, c), 0);
  dGeomID same = Column(0.5f, 3.0f, 0.0f);
  // On a shared axis the centres give no direction for a normal.
  EXPECT_EQ(Collide(apart, same, c), 0);
}

TEST_F(TzgColliders, FinitePlaneAgainstSphere) {
  struct Case {
    const char* name;
    bool oneSided;
    // Limits how far behind a one-sided plane a sphere still makes contact: with 0.75 the sphere
    // at -0.5 is pushed out and the one at -0.8 is not. A negative limit drops none.
    float depthLimit;
    float x, y, z;   // sphere centre; the plane spans x, y in [-1, 1] at z = 0
    int count;
    float normalZ, depth;
  } cases[] = {
      {"in front", false, -1.0f, 0.2f, 0.3f, 0.05f, 1, -1.0f, 0.13f},
      {"behind, two-sided", false, -1.0f, 0.2f, 0.3f, -0.05f, 1, 1.0f, 0.13f},
      {"one-sided, 0.5 behind", true, 0.75f, 0.2f, 0.3f, -0.5f, 1, -1.0f, 0.68f},
      {"one-sided, 0.8 behind", true, 0.75f, 0.2f, 0.3f, -0.8f, 0, 0.0f, 0.0f},
      {"one-sided, never dropped", true, -1.0f, 0.2f, 0.3f, -0.8f, 1, -1.0f, 0.98f},
      {"out of reach", false, -1.0f, 0.2f, 0.3f, 0.18f, 0, 0.0f, 0.0f},
      {"on the edge lx = xMax", false, -1.0f, 1.0f, 0.3f, 0.05f, 0, 0.0f, 0.0f},
      {"past the edge ly < yMin", false, -1.0f, 0.0f, -1.01f, 0.05f, 0, 0.0f, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dGeomID plane = Keep(dCreateFinitePlane(nullptr, -1.0f, 1.0f, -1.0f, 1.0f, k.oneSided, k.depthLimit));
    dGeomID sphere = Sphere(0.18f, k.x, k.y, k.z);
    dContactGeom c;
    ASSERT_EQ(Collide(plane, sphere, c), k.count);
    if (k.count == 0) continue;
    // The contact is the sphere's own point farthest along the normal, 0.18 from its centre. In
    // front at 0.05 the depth is 0.18 - 0.05 = 0.13; one-sided and 0.5 behind it is 0.18 + 0.5 =
    // 0.68.
    ExpectContact(c, k.x, k.y, k.z + 0.18f * k.normalZ, 0.0f, 0.0f, k.normalZ, k.depth);
  }
}

TEST_F(TzgColliders, FinitePlaneFollowsItsRotation) {
  // A plane facing -x at x = 2: its local z is world -x.
  dGeomID plane = Keep(dCreateFinitePlane(nullptr, -1.0f, 1.0f, -1.0f, 1.0f, 1, 0.75f));
  dMatrix3 R;
  // A quarter turn back about y carries local z to -x and local x to z.
  dRFromAxisAndAngle(R, 0.0f, 1.0f, 0.0f, -static_cast<float>(M_PI) * 0.5f);
  dGeomSetRotation(plane, R);
  dGeomSetPosition(plane, 2.0f, 0.0f, 0.0f);
  dGeomID sphere = Sphere(0.18f, 1.9f, 0.0f, 0.0f);   // 0.1 in front
  dContactGeom c;
  ASSERT_EQ(Collide(plane, sphere, c), 1);
  EXPECT_NEAR(c.normal[0], 1.0f, kTol);   // pushes the sphere to -x, the plane's front
  EXPECT_NEAR(c.depth, 0.08f, kTol);
  // One-sided: its box reaches 0.75 behind the plane.
  dReal box[6];
  dGeomGetAABB(plane, box);
  EXPECT_NEAR(box[0], 2.0f, kTol);
  EXPECT_NEAR(box[1], 2.75f, kTol);
  EXPECT_NEAR(box[2], -1.0f, kTol);
  EXPECT_NEAR(box[5], 1.0f, kTol);
}

TEST_F(TzgColliders, RoundedCornerPushesInward) {
  struct Case {
    const char* name;
    // Choose the quadrant the corner fills. True needs an offset above zero; false takes zero and
    // below, which is why the same dy = 0 misses in one case and hits in the other.
    bool px, py;
    float x, y;   // object centre; corner at (10, 5), radius 3
    int count;
  } cases[] = {
      {"reaches the arc", true, true, 10.0f + 2.0f, 5.0f + 1.5f, 1},
      {"well inside", true, true, 11.0f, 6.0f, 0},
      {"wrong quadrant in x", false, true, 12.0f, 6.5f, 0},
      {"wrong quadrant in y", true, false, 12.0f, 6.5f, 0},
      {"on the axis line dx = 0", true, true, 10.0f, 7.9f, 0},
      {"negative quadrant", false, false, 8.0f, 3.5f, 1},
      {"on the other axis line dy = 0", true, true, 12.9f, 5.0f, 0},
      {"dy = 0 counts as not positive", true, false, 12.9f, 5.0f, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dGeomID corner = Keep(dCreateRoundedCorner(nullptr, 3.0f, k.px, k.py));
    dGeomSetPosition(corner, 10.0f, 5.0f, 0.0f);
    dGeomID sphere = Sphere(0.5f, k.x, k.y, 1.25f);
    dContactGeom c;
    ASSERT_EQ(Collide(corner, sphere, c), k.count);
    if (k.count == 0) continue;
    const float dx = k.x - 10.0f, dy = k.y - 5.0f, d = std::sqrt(dx * dx + dy * dy);
    // The contact lies on the arc of radius 3 in the object's direction, and the depth is d + 0.5
    // - 3. In the first case the offset (2, 1.5) gives d = 2.5 and a depth of 0, which still
    // counts as a contact.
    ExpectContact(c, 10.0f + 3.0f * dx / d, 5.0f + 3.0f * dy / d, 1.25f, dx / d, dy / d, 0.0f,
                  d - 2.5f);
  }
  // A column behaves as a sphere of its radius at its height.
  dGeomID corner = Keep(dCreateRoundedCorner(nullptr, 3.0f, 1, 1));
  dGeomSetPosition(corner, 10.0f, 5.0f, 0.0f);
  dGeomID column = Column(0.5f, 12.0f, 6.5f);
  dContactGeom c;
  ASSERT_EQ(Collide(corner, column, c), 1);
  EXPECT_NEAR(c.depth, 0.0f + 2.5f - 2.5f, kTol);
  ASSERT_EQ(Collide(column, corner, c), 1);   // the corner's collider, reversed
  EXPECT_NEAR(c.normal[0], -0.8f, kTol);
}

TEST_F(TzgColliders, BoundingBoxes) {
  dGeomID column = Column(0.3f, 2.0f, -1.0f);
  dGeomSetPosition(column, 2.0f, -1.0f, 7.0f);
  dReal box[6];
  dGeomGetAABB(column, box);
  // The box is the radius to each side in x and y, but in z it stays around 0 although the column
  // was moved to height 7.
  const float expected[6] = {1.7f, 2.3f, -1.3f, -0.7f, -0.3f, 0.3f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], kTol) << i;

  dGeomID corner = Keep(dCreateRoundedCorner(nullptr, 3.0f, 0, 1));
  dGeomSetPosition(corner, -17.0f, 9.0f, 0.0f);
  dGeomGetAABB(corner, box);
  // False in x puts the quadrant on the negative side, from -17 - 3 to -17; true in y gives 9 to 9
  // + 3.
  EXPECT_NEAR(box[0], -20.0f, kTol);
  EXPECT_NEAR(box[1], -17.0f, kTol);
  EXPECT_NEAR(box[2], 9.0f, kTol);
  EXPECT_NEAR(box[3], 12.0f, kTol);
  EXPECT_EQ(box[4], -dInfinity);
  EXPECT_EQ(box[5], dInfinity);
}

TEST_F(TzgColliders, OtherPairsMakeNoContacts) {
  dGeomID column = Column(0.5f, 0.0f, 0.0f);
  // Everything here overlaps at the origin, so a count of 0 comes from the kinds paired and not
  // from distance.
  dGeomID sphere = Sphere(0.5f, 0.1f, 0.0f, 0.0f);
  dGeomID box = Keep(dCreateBox(nullptr, 1.0f, 1.0f, 1.0f));
  dGeomID finite = Keep(dCreateFinitePlane(nullptr, -1.0f, 1.0f, -1.0f, 1.0f, 0, -1.0f));
  dContactGeom c;
  EXPECT_EQ(Collide(column, sphere, c), 0);
  EXPECT_EQ(Collide(column, box, c), 0);
  EXPECT_EQ(Collide(finite, box, c), 0);
  EXPECT_EQ(Collide(finite, column, c), 0);
}

TEST_F(TzgColliders, ArgumentErrorsAreReported) {
  testing::internal::CaptureStderr();
  dGeomID flat = Keep(dCreateColumn(nullptr, 0.0f));
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("Bad argument(s) ("), std::string::npos) << report;
  EXPECT_NE(flat, nullptr);   // reported, and made all the same

  dGeomID sphere = Sphere(1.0f, 0.0f, 0.0f, 0.0f);
  // A value set beforehand to show that the refused query leaves the output untouched.
  float radius = 42.0f;
  testing::internal::CaptureStderr();
  dGeomColumnGetParams(sphere, &radius);
  report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("argument not a cylinder ("), std::string::npos) << report;
  EXPECT_EQ(radius, 42.0f);
  dGeomColumnGetParams(Column(0.25f, 0.0f, 0.0f), &radius);
  EXPECT_EQ(radius, 0.25f);
}

}  // namespace
