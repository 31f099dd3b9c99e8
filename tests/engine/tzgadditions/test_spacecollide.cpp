// The swept collision pass: for a simple space it must call the callback
// with exactly the pairs, in exactly the order, of the library's test of every
// pair, whatever the geometries (bodies shared, bits that do not meet,
// disabled, touching at an edge, unbounded planes, boxes with a NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <ode/ode.h>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"

namespace {

using Calls = std::vector<std::pair<dGeomID, dGeomID>>;

void Record(void* data, dGeomID a, dGeomID b) { static_cast<Calls*>(data)->emplace_back(a, b); }

// A fixed generator for the geometries' sizes and places.
class FixedRandom {
public:
  explicit FixedRandom(unsigned seed) : seed_(seed) {}
  // A value from 0 to range.
  float operator()(float range) {
    seed_ = seed_ * 1103515245u + 12345u;
    return range * static_cast<float>((seed_ >> 8) & 0xFFFF) / 65535.0f;
  }

private:
  unsigned seed_;
};

class SweptCollide : public ::testing::Test {
protected:
  void SetUp() override {
    PhysicsStartup();
    world_ = dWorldCreate();
    space_ = dSimpleSpaceCreate(nullptr);
  }
  void TearDown() override {
    dSpaceDestroy(space_);
    dWorldDestroy(world_);
  }
  // Both passes over the space; the swept one must match call for call.
  void ExpectSameCalls(size_t atLeast) {
    Calls every, swept;
    dSpaceCollide(space_, &every, &Record);
    dSpaceCollideSwept(space_, &swept, &Record);
    ASSERT_GE(every.size(), atLeast) << "the scene should give that many pairs";
    ASSERT_EQ(swept.size(), every.size());
    for (size_t i = 0; i < every.size(); ++i) {
      EXPECT_EQ(swept[i].first, every[i].first) << "call " << i;
      EXPECT_EQ(swept[i].second, every[i].second) << "call " << i;
    }
  }
  dWorldID world_ = nullptr;
  dSpaceID space_ = nullptr;
};

TEST_F(SweptCollide, GivesTheSamePairsInTheSameOrderAsTestingEveryPair) {
  // A crowd of spheres and boxes, some sharing a body, some with bits that
  // never meet, some disabled, from a fixed generator.
  FixedRandom next(12345u);
  dBodyID shared = dBodyCreate(world_);
  for (int i = 0; i < 150; ++i) {
    dGeomID g = (i % 3 == 0) ? dCreateBox(space_, 0.2f + next(1.0f), 0.2f + next(1.0f), 0.2f + next(1.0f))
                             : dCreateSphere(space_, 0.1f + next(0.6f));
    dGeomSetPosition(g, next(20.0f) - 10.0f, next(8.0f) - 4.0f, next(2.0f));
    if (i % 7 == 0) dGeomSetBody(g, shared);
    if (i % 11 == 0) {
      dGeomSetCategoryBits(g, 0x8);
      dGeomSetCollideBits(g, 0x8);
    }
    if (i % 13 == 0) dGeomDisable(g);
  }
  // An unbounded ground plane and a long wall meet nearly everything.
  dCreatePlane(space_, 0.0f, 0.0f, 1.0f, 0.0f);
  dGeomID wall = dCreateBox(space_, 30.0f, 0.1f, 3.0f);
  dGeomSetPosition(wall, 0.0f, 4.0f, 1.0f);
  ExpectSameCalls(100);
}

TEST_F(SweptCollide, BitsInFewOrManyClassesGiveTheSamePairs) {
  // Geometries whose category and collide bits fall into a few classes (one
  // that meets only another, one that meets itself too, one that meets
  // nothing), and into more classes than the pass sorts apart.
  struct Case {
    int classes;
  };
  for (const Case c : {Case{3}, Case{5}, Case{40}}) {
    SCOPED_TRACE(c.classes);
    dSpaceDestroy(space_);
    space_ = dSimpleSpaceCreate(nullptr);
    FixedRandom next(777u);
    dBodyID shared = dBodyCreate(world_);
    for (int i = 0; i < 120; ++i) {
      dGeomID g = dCreateSphere(space_, 0.2f + next(0.8f));
      dGeomSetPosition(g, next(12.0f) - 6.0f, next(4.0f) - 2.0f, next(1.0f));
      const unsigned k = static_cast<unsigned>(i % c.classes);
      // Class 0 meets class 1 only; class 1 meets 0 and itself; class 2
      // meets nothing; the others each a bit pattern of their own.
      const unsigned long category = k < 3 ? (0x1ul << k) : (0x10ul + k);
      const unsigned long collide = k == 0 ? 0x2ul : k == 1 ? 0x3ul : k == 2 ? 0x0ul : (0x31ul * k);
      dGeomSetCategoryBits(g, category);
      dGeomSetCollideBits(g, collide);
      if (i % 9 == 0) dGeomSetBody(g, shared);
    }
    ExpectSameCalls(20);
    // Some moved and the pass run again over its kept buffers.
    for (int i = 0; i < dSpaceGetNumGeoms(space_); i += 4)
      dGeomSetPosition(dSpaceGetGeom(space_, i), next(12.0f) - 6.0f, 0.0f, 0.5f);
    ExpectSameCalls(20);
  }
}

TEST_F(SweptCollide, BoxesThatOnlyTouchAtAnEdgeStillMeet) {
  // Three unit boxes side by side along x, and one above touching in z; the
  // middle one of other bits that still meet the others'.
  for (int i = 0; i < 3; ++i) {
    dGeomID g = dCreateBox(space_, 1.0f, 1.0f, 1.0f);
    dGeomSetPosition(g, static_cast<float>(i), 0.0f, 0.0f);
    if (i == 1) {
      dGeomSetCategoryBits(g, 0x1);
      dGeomSetCollideBits(g, 0x1);
    }
  }
  dGeomID top = dCreateBox(space_, 1.0f, 1.0f, 1.0f);
  dGeomSetPosition(top, 0.0f, 0.0f, 1.0f);
  ExpectSameCalls(3);
}

TEST_F(SweptCollide, ABoxWithANaNFallsBackToEveryPair) {
  for (int i = 0; i < 5; ++i) {
    dGeomID g = dCreateSphere(space_, 1.0f);
    dGeomSetPosition(g, 0.5f * static_cast<float>(i), 0.0f, 0.0f);
  }
  dGeomID lost = dCreateSphere(space_, 1.0f);
  dGeomSetPosition(lost, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  ExpectSameCalls(10);
}

TEST_F(SweptCollide, OtherSpacesCollideAsTheLibraryDoes) {
  dSpaceID hash = dHashSpaceCreate(nullptr);
  for (int i = 0; i < 6; ++i) {
    dGeomID g = dCreateSphere(hash, 1.0f);
    dGeomSetPosition(g, 0.7f * static_cast<float>(i), 0.0f, 0.0f);
  }
  Calls every, swept;
  dSpaceCollide(hash, &every, &Record);
  dSpaceCollideSwept(hash, &swept, &Record);
  EXPECT_EQ(swept, every);
  EXPECT_FALSE(every.empty());
  dSpaceDestroy(hash);
}

TEST_F(SweptCollide, ClearingTheCachedDataGivesThePassBuffersBackAndThePassStillWorks) {
  // Spheres in a row, of three classes of bits: the pass keeps a list per class.
  for (int i = 0; i < 30; ++i) {
    dGeomID g = dCreateSphere(space_, 0.6f);
    dGeomSetPosition(g, 0.5f * static_cast<float>(i), 0.0f, 0.0f);
    dGeomSetCategoryBits(g, 1ul << (i % 3));
    dGeomSetCollideBits(g, 0x7);
  }
  Calls first, again;
  first.reserve(1000);
  dClearCachedData();
  const u32 before = StandardAllocator.TotalFreeMemory();
  dSpaceCollideSwept(space_, &first, &Record);
  ASSERT_GE(first.size(), 29u);
  EXPECT_LT(StandardAllocator.TotalFreeMemory(), before) << "the pass keeps its buffers from call to call";
  // The match's tear-down: a match leaves nothing of the pass behind.
  dClearCachedData();
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before);
  dSpaceCollideSwept(space_, &again, &Record);
  EXPECT_EQ(again, first);
  ExpectSameCalls(29);
}

}  // namespace
