// The side-line objects that blow apart: which blasts reach them and when,
// the view test, the drawable-fragment handles, the fragments' launch and
// physics, the throw headings, the resets of a game and the teardown.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goalie.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "tests/global/render/render_fixture.h"
#include "tests/global/render/sideline_fixture.h"
#include "tests/support/bone_spheres.h"
#include "tests/support/matchworld.h"

namespace {

using matchworld::MatchPhysicsTest;
using sidelinetest::AddFragmentDrawables;
using sidelinetest::HandEffects;
using sidelinetest::TestExplodable;

// Fifty steps make one second: Run(24) is 0.48 s, Run(110) is 2.2 s and so outlasts the 2 s a
// flying fragment lives.
constexpr f32 kSidelineTick = 0.02f;
// Three different sides, so that swapped axes would show in the box lengths. The volume is 0.4 *
// 0.3 * 0.2 = 0.024.
const tzVector3 kFragmentBox = {0.4f, 0.3f, 0.2f};

// The match physics, a world holding the objects' fragment drawables (all in
// view), the side-line effects, and the fragment-hit payloads raised.
class SidelineTest : public MatchPhysicsTest {
protected:
  // The world must exist before a test calls Object, which adds drawables to it. The seed is fixed
  // so that the random launches come out the same on each run.
  void SetUp() override {
    MatchPhysicsTest::SetUp();
    ThePhysicsLoader.StartLoad(nullptr);
    m_World = std::make_unique<rendertest::BareWorld>();
    // The world manager gets a plain pointer; the fixture keeps ownership, so TearDown has to
    // clear this pointer before it frees the world.
    WorldManager::s_World = m_World.get();
    m_Effects = std::make_unique<HandEffects>(
        std::initializer_list<const char*>{"explosion_smoke", "explosion_fragment_smoke"}, 0.5f);
    // The fixture passes itself as the parameter because RecordHit is static and has no other way
    // to reach m_Hits.
    m_Events->AddEventHandler(&SidelineTest::RecordHit, this, EVENT_ALL_GROUPS);
    tzDefaultSeed = 4242u;
  }
  // The order matters: the effects go first, then the fragments and the manager's objects while
  // the world holding their drawables is still there, and the world last. The two switches are
  // globals and would carry over into the next test.
  void TearDown() override {
    m_Effects.reset();
    SidelineExplodableManager::DestroyAllActiveFragments(true);
    SidelineExplodableManager::CleanUp();
    WorldManager::s_World = nullptr;
    m_World.reset();
    sbAllowExplodeTwice = sbDisableExplosionSmoke = false;
    MatchPhysicsTest::TearDown();
  }

  // An object of the test kind at the place, with its drawables in the world.
  TestExplodable* Object(const tzVector3& at, int fragments = 3, int stationary = 0) {
    // The number counts up from 0 in each test and ties the object to its drawables: the first
    // object's first fragment is FragmentHash(0, 0). The tests never delete the object themselves;
    // the manager's CleanUp empties the list it is in.
    const int number = m_nObjects++;
    AddFragmentDrawables(*m_World, number, fragments, kFragmentBox);
    return new TestExplodable(number, at, fragments, stationary);
  }
  // Drives the manager alone, in fixed steps. The first step of a test also makes the fragment
  // handles, which is why many tests call Run(1) before they explode anything.
  static void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) SidelineExplodableManager::Update(kSidelineTick);
  }
  // Sees the events of every group and keeps only fragment hits. The payload is copied, so that it
  // can be read after the event is gone.
  static void RecordHit(Event* event, void* param) {
    if (event->m_uEventID != GE_FRAGMENT_HIT) return;
    if (const auto* d = event->GetData<CollisionExplosionFragmentPlayerData>())
      static_cast<SidelineTest*>(param)->m_Hits.push_back(*d);
  }
  // Clears first, then takes the waiting events, during which RecordHit fills the list again. The
  // result therefore holds only the hits raised since events were last taken.
  std::vector<CollisionExplosionFragmentPlayerData> TakeHits() {
    m_Hits.clear();
    TakeEvents();
    return m_Hits;
  }

  std::unique_ptr<rendertest::BareWorld> m_World;
  std::unique_ptr<HandEffects> m_Effects;
  std::vector<CollisionExplosionFragmentPlayerData> m_Hits;
  int m_nObjects = 0;
};

// Off the pitch beyond the side line at negative y.
tzVector3 Beside(f32 x, f32 beyond) { return tzVector3{x, -(matchworld::kSideLine + beyond), 0.0f}; }

// ---- triggers ------------------------------------------------------------------------------

TEST_F(SidelineTest, ABlastReachesTwiceItsRadiusAndTheShockWaveTakesItsTime) {
  // The three objects stand 2.9, 3.1 and 12.5 from the centre. A blast of radius 1.5 reaches 3.0,
  // so only the first is inside.
  const tzVector3 centre = Beside(0.0f, 1.0f);
  TestExplodable* near = Object(tzVector3{centre.x + 2.9f, centre.y, 0.0f});
  TestExplodable* far = Object(tzVector3{centre.x - 3.1f, centre.y, 0.0f});
  TestExplodable* distant = Object(tzVector3{centre.x, centre.y - 12.5f, 0.0f});
  SidelineExplodableManager::TriggerExplosions(centre, 1.5f);
  // The delay is the distance over the wave speed of 25: 2.9 / 25 = 0.116 s. A time of zero means
  // that no explosion is pending.
  EXPECT_FLOAT_EQ(near->mfExplodeTime, 2.9f / 25.0f);
  EXPECT_EQ(far->mfExplodeTime, 0.0f);
  EXPECT_EQ(distant->mfExplodeTime, 0.0f);

  // Radius 7 reaches 14, which takes in all three objects. The most distant one gets 12.5 / 25 =
  // 0.5 s.
  SidelineExplodableManager::TriggerExplosions(centre, 7.0f);
  EXPECT_FLOAT_EQ(distant->mfExplodeTime, 0.5f);
  EXPECT_NEAR(far->mfExplodeTime, 3.1f / 25.0f, 1e-5f) << "a second trigger replaces the delay";
  // 24 steps are 0.48 s: past the 0.116 s and 0.124 s of the two closer objects, just short of the
  // 0.5 s of the third.
  Run(24);
  EXPECT_EQ(distant->mNumActiveFragments, 0) << "0.48 s: the wave is still on its way";
  EXPECT_EQ(near->mNumActiveFragments, 3);
  Run(2);
  EXPECT_EQ(distant->mNumActiveFragments, 3) << "0.52 s";
  EXPECT_EQ(distant->mfExplodeTime, 0.0f);
  // One event for each object: being triggered twice does not make the near one explode twice.
  EXPECT_EQ(CountOf(TakeEvents(), GE_SIDELINE_EXPLOSION), 3);
}

TEST_F(SidelineTest, AnObjectOutOfViewKeepsItsModelAndItsTriggerIsUsedUp) {
  TestExplodable* bench = Object(Beside(5.0f, 2.0f));
  // The view ends at x = 0.
  m_World->m_frustumPlane[0] = WorldPlane{-1.0f, 0.0f, 0.0f, 0.0f};
  // The bench is 1 from the centre and the reach is 4, so the blast does trigger it, with a delay
  // of 1 / 25 = 0.04 s. Ten steps (0.2 s) are well past that, and only the view can hold the
  // explosion back.
  SidelineExplodableManager::TriggerExplosions(Beside(5.0f, 1.0f), 2.0f);
  Run(10);
  EXPECT_EQ(bench->mNumActiveFragments, 0);
  // The pending time is cleared although nothing blew up, so the bench will not go off later when
  // it comes into view.
  EXPECT_EQ(bench->mfExplodeTime, 0.0f);
  EXPECT_TRUE(bench->mbIsMainModelVisible);
  // m_Shown records the changes of the model's visibility; an empty list means the model was not
  // even touched.
  EXPECT_TRUE(bench->m_Shown.empty());
  EXPECT_EQ(CountOf(TakeEvents(), GE_SIDELINE_EXPLOSION), 0);
}

TEST_F(SidelineTest, APendingExplosionWaitsUntilTheLastFragmentsAreGone) {
  // Without this switch an object that has exploded stays exploded, and the second explosion
  // tested here could not happen.
  sbAllowExplodeTwice = true;
  TestExplodable* truck = Object(Beside(0.0f, 2.0f), 2, 1);
  Run(1);
  truck->Explode();
  ASSERT_EQ(truck->mNumActiveFragments, 2);
  // The blast is 0.5 away with a reach of 2, which gives a delay of 0.5 / 25 = 0.02 s.
  SidelineExplodableManager::TriggerExplosions(Beside(0.0f, 1.5f), 1.0f);
  const f32 pending = truck->mfExplodeTime;
  EXPECT_GT(pending, 0.0f);
  Run(50);
  // Compared for exact equality: while fragments live the delay is not counted down at all, even
  // over a full second.
  EXPECT_EQ(truck->mfExplodeTime, pending) << "held while the fragments live (2 s)";
  // 110 steps in all are 2.2 s, so the flying piece of the first explosion has passed its 2 s. A
  // count of two can then only come from a second explosion.
  Run(60);
  // (The delay, 0.5 / 25, is exactly one step: it still goes off.)
  EXPECT_EQ(truck->mNumActiveFragments, 2) << "exploded again once they had gone";
  EXPECT_FALSE(truck->mbIsMainModelVisible);
}

// ---- handles --------------------------------------------------------------------------------

TEST_F(SidelineTest, TwentyHandlesAreFreeInOrderAfterTheFirstUpdateAndLimitTheFragments) {
  // Asking for a handle before the manager has made them gives null.
  EXPECT_EQ(SidelineExplodableManager::GetFragmentFromHandle(0), nullptr);
  // 25 pieces are more than the 20 handles there are, so the limit is reached by one object alone.
  TestExplodable* heli = Object(Beside(0.0f, 3.0f), 25, 0);
  heli->Explode();
  EXPECT_EQ(heli->mNumActiveFragments, 0) << "no handles before the first update";
  Run(1);
  std::vector<u16> free;
  // Walks the free list from its head, the end from which handles are handed out.
  for (const DrawableFragmentHandleNode* n = SidelineExplodableManager::sUnusedDrawableFragments.head; n != nullptr;
       n = n->next)
    free.push_back(n->mID);
  ASSERT_EQ(free.size(), 20u);
  for (u16 i = 0; i < 20; ++i) EXPECT_EQ(free[i], i);

  // The first call launched nothing, so it does not count as the object's one explosion and this
  // one may go ahead.
  heli->Explode();
  EXPECT_EQ(heli->mNumActiveFragments, 20) << "the explosion has fewer pieces";
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    const ExplosionFragment& f = heli->mExplosionFragments.begin()[i];
    EXPECT_EQ(f.mbIsActive, i < 20);
    // Handles are given in fragment order: piece 0 takes handle 0, piece 19 takes handle 19, and
    // pieces 20 to 24 stay inactive with the mark for no handle.
    EXPECT_EQ(f.mDrawableFragmentID, i < 20 ? i : SIDELINE_NO_FRAGMENT_HANDLE);
    if (i < 20) {
      // The way back from the handle must lead to the very same fragment in the object's own
      // array, not to a copy.
      EXPECT_EQ(SidelineExplodableManager::GetFragmentFromHandle(static_cast<u16>(i)), &f);
    }
  }
  EXPECT_EQ(SidelineExplodableManager::sUnusedDrawableFragments.head, nullptr);
  // Retired fragments hand their handles back, to the tail in retiring order.
  heli->DestroyAllActiveFragments(false);
  EXPECT_EQ(heli->mNumActiveFragments, 0);
  EXPECT_EQ(SidelineExplodableManager::GetFragmentFromHandle(3), nullptr);
  ASSERT_NE(SidelineExplodableManager::sUnusedDrawableFragments.head, nullptr);
  // Head 0 and tail 19 show that the handles came back in the order in which the fragments were
  // retired, each added behind the last.
  EXPECT_EQ(SidelineExplodableManager::sUnusedDrawableFragments.head->mID, 0);
  EXPECT_EQ(SidelineExplodableManager::sUnusedDrawableFragments.tail->mID, 19);
  // Retiring a fragment also hides its drawable.
  EXPECT_EQ(m_World->FindDrawableObject(sidelinetest::FragmentHash(0, 0))->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE,
            0u);
}

// ---- launch ---------------------------------------------------------------------------------

TEST_F(SidelineTest, FlyingFragmentsAreDenseBoxesThrownUpAtFortyDegreesAtThirteen) {
  // Four pieces of which one is stationary; the stationary ones come first in the array, so index
  // 0 stays put and 1 to 3 fly.
  TestExplodable* bench = Object(Beside(2.0f, 2.0f), 4, 1);
  Run(1);
  bench->Explode();
  EXPECT_EQ(CountOf(TakeEvents(), GE_SIDELINE_EXPLOSION), 1);
  // Exactly one change of visibility, to hidden.
  EXPECT_EQ(bench->m_Shown, std::vector<bool>{false});
  EXPECT_FALSE(bench->mbIsMainModelVisible);
  EXPECT_EQ(HandEffects::Playing("explosion_smoke"), 1);
  // Each fragment trails its own smoke, the stationary one included, besides the single cloud of
  // the explosion.
  EXPECT_EQ(HandEffects::Playing("explosion_fragment_smoke"), 4);
  ASSERT_TRUE(bench->mbAngleRangeInitialized);
  // Headings are 16-bit angles that wrap at a full turn, so the difference is cut to 16 bits
  // before it is read as signed. From 0xF000 to 0x1000 it gives 0x2000, or 45 degrees, instead of
  // a large negative number.
  const s16 range = static_cast<s16>(static_cast<u16>(bench->mMaxExplosionAngle - bench->mMinExplosionAngle));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const ExplosionFragment& f = bench->mExplosionFragments.begin()[i];
    ASSERT_TRUE(f.mbIsActive);
    EXPECT_NE(f.mpSmokeEmissionController, nullptr);
    EXPECT_FLOAT_EQ(f.mfRemainingLifespan, 2.0f);
    EXPECT_EQ(m_World->FindDrawableObject(f.mFragmentModelHash)->m_bRenderPlanarShadow, 1);
    if (i == 0) {
      EXPECT_TRUE(f.mbIsStationary);
      EXPECT_TRUE(f.mbInfiniteLifespan);
      // A stationary piece has no physics box; its place comes from a transform of its own, here
      // raised 0.5 above the object.
      EXPECT_EQ(f.mpPhysicsObject, nullptr);
      ASSERT_NE(f.mStationaryTransform, nullptr);
      EXPECT_FLOAT_EQ(f.GetPosition().z, 0.5f);
      EXPECT_FLOAT_EQ(f.GetPosition().y, Beside(2.0f, 2.0f).y);
      continue;
    }
    const SidelineExplosionPhysicsObject* box = f.mpPhysicsObject;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetObjectType(), 28u);
    // The box points back to its fragment, so that a contact can look up the remaining lifespan.
    EXPECT_EQ(box->mpExplosionFragment, &f);
    EXPECT_EQ(dGeomGetCategoryBits(box->m_Geom), 0x400u);
    EXPECT_EQ(dGeomGetCollideBits(box->m_Geom), 0xFFu);
    dVector3 sides;
    dGeomBoxGetLengths(box->m_Geom, sides);
    EXPECT_FLOAT_EQ(sides[0], kFragmentBox.x);
    EXPECT_FLOAT_EQ(sides[2], kFragmentBox.z);
    dMass mass;
    dBodyGetMass(box->m_Body, &mass);
    // Density 5 times the volume of 0.024 gives a mass of 0.12.
    EXPECT_NEAR(mass.mass, 5.0f * kFragmentBox.x * kFragmentBox.y * kFragmentBox.z, 1e-5f);
    tzVector3 v;
    box->GetLinearVelocity(v);
    // The speed over the ground, without the vertical part. At 13 and 40 degrees it is about 9.96,
    // with about 8.36 upwards.
    const f32 ground = std::hypot(v.x, v.y);
    EXPECT_NEAR(std::hypot(ground, v.z), 13.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(v.z, ground) * 180.0f / 3.14159265f, 40.0f, 0.05f);
    const u16 heading = tzRadiansToAngle(tzATan2f(v.y, v.x));
    // The distance from the start of the range, again wrapped to a signed 16-bit value so that a
    // range across heading zero works.
    const s16 from = static_cast<s16>(static_cast<u16>(heading - bench->mMinExplosionAngle));
    // A range wider than half a turn reads as negative; turning both sides by its sign lets one
    // pair of checks serve either case. The slack of 2 units is about 0.01 degrees, for rounding.
    EXPECT_GE(from * (range < 0 ? -1 : 1), -2);
    EXPECT_LE(from * (range < 0 ? -1 : 1), std::abs(range) + 2) << "inside the range";
    tzVector3 w;
    box->GetAngularVelocity(w);
    EXPECT_LE(std::fabs(w.x), 6.0f);
    EXPECT_LE(std::fabs(w.z), 6.0f);
    tzVector3 at;
    box->GetPosition(at);
    // No step has run since the explosion, so this is the launch height itself.
    EXPECT_FLOAT_EQ(at.z, 0.5f);
  }

  // Without smoke: no effect at all.
  sbDisableExplosionSmoke = true;
  TestExplodable* camera = Object(Beside(-4.0f, 2.0f), 2, 0);
  // Clears the effects the bench left playing, so that the count below speaks for the camera
  // alone.
  EmissionManager::Destroy(0, nullptr);
  camera->Explode();
  EXPECT_EQ(camera->mNumActiveFragments, 2);
  EXPECT_EQ(EmissionManager::GetContainer().Count(), 0);
}

TEST_F(SidelineTest, ThrowHeadingsPointBackAtThePitchAndAnObjectOnItThrowsAnyWay) {
  const f32 Y = matchworld::kSideLine;
  // Two beyond the side line at the middle of the pitch, so the range must come out the same to
  // the left and to the right.
  TestExplodable* side = Object(tzVector3{0.0f, -(Y + 2.0f), 0.0f}, 1, 0);
  u16 lo = 0, hi = 0;
  side->FindExplosionAngleRange(&lo, &hi);
  // Facing +y (0x4000), as far each way as the point at the pitch's half
  // width stays on the pitch (beyond its side line past 80 degrees).
  EXPECT_GT(static_cast<u16>(hi - 0x4000), 0x3000u);
  EXPECT_LT(static_cast<u16>(hi - 0x4000), 0x4000u);
  EXPECT_EQ(static_cast<u16>(hi - 0x4000), static_cast<u16>(0x4000 - lo));
  // Both ends of the range must still be good headings: the point at distance Y along them lies on
  // the pitch.
  for (const u16 h : {lo, hi}) {
    const f32 a = tzAngleToRadians(h);
    EXPECT_TRUE(cField::IsOnField(tzVector3{Y * std::cos(a), -(Y + 2.0f) + Y * std::sin(a), 0.0f}));
  }
  // One search step further out on either side the same point has left the pitch, so the range is
  // as wide as the step allows.
  for (const u16 h : {static_cast<u16>(lo - SIDELINE_HEADING_STEP), static_cast<u16>(hi + SIDELINE_HEADING_STEP)}) {
    const f32 a = tzAngleToRadians(h);
    EXPECT_FALSE(cField::IsOnField(tzVector3{Y * std::cos(a), -(Y + 2.0f) + Y * std::sin(a), 0.0f}));
  }
  EXPECT_FALSE(side->mbAngleRangeIsFullTurn);

  // An object on the pitch: the search ends after a full turn, and its
  // fragments fly every way.
  TestExplodable* middle = Object(tzVector3{0.0f, 0.0f, 0.0f}, 12, 0);
  Run(1);
  // The explosion works out the angle range itself; no call to FindExplosionAngleRange is needed
  // before it.
  middle->Explode();
  EXPECT_TRUE(middle->mbAngleRangeIsFullTurn);
  int quadrants[4] = {};
  for (int i = 0; i < 12; ++i) {
    tzVector3 v;
    middle->mExplosionFragments.begin()[i].mpPhysicsObject->GetLinearVelocity(v);
    // The index adds 1 for a negative x and 2 for a negative y, which gives each quarter its own
    // counter.
    ++quadrants[(v.x >= 0.0f ? 0 : 1) + (v.y >= 0.0f ? 0 : 2)];
  }
  int used = 0;
  for (int q : quadrants) used += q > 0 ? 1 : 0;
  // The headings are random, so one quarter may stay empty among twelve pieces. A fan of less than
  // a quarter turn could fill two at most.
  EXPECT_GE(used, 3);
}

// ---- the fragments' physics ---------------------------------------------------------------

TEST_F(SidelineTest, AFragmentKnocksFieldPlayersOverAndPassesFragmentsWallsAndKeepers) {
  // Both pieces fly: the first is the one tested, the second serves as the other fragment it
  // meets.
  TestExplodable* bench = Object(Beside(0.0f, 2.0f), 2, 0);
  Run(1);
  bench->Explode();
  ExplosionFragment& f = bench->mExplosionFragments.begin()[0];
  SidelineExplosionPhysicsObject* box = f.mpPhysicsObject;
  ASSERT_NE(box, nullptr);
  cFielder* fielder = new cFielder();
  Goalie* keeper = new Goalie();
  PhysicsCharacter* fielderBody = new PhysicsCharacter(0.3f, 1.2f);
  PhysicsCharacter* keeperBody = new PhysicsCharacter(0.3f, 1.2f);
  // The contact is made with a bone, and the player behind it is found through the body's
  // character. This pointer is also what tells a fielder from a keeper.
  fielderBody->m_pAICharacter = fielder;
  keeperBody->m_pAICharacter = keeper;
  PhysicsObject* fielderBone = bonespheres::AddBone(fielderBody, tzVector3{0, 0, 0.5f}, 0.2f, PHYSBONE_UNKNOWN)->m_pObject;
  PhysicsObject* keeperBone = bonespheres::AddBone(keeperBody, tzVector3{0, 0, 0.5f}, 0.2f, PHYSBONE_UNKNOWN)->m_pObject;
  // Both players move at 1 along x, so the fragment's speed has to be reduced by 1 to get the
  // relative speed: 8 gives 7, and 6 gives 5.
  fielderBody->SetLinearVelocity(tzVector3{1.0f, 0.0f, 0.0f});
  keeperBody->SetLinearVelocity(tzVector3{1.0f, 0.0f, 0.0f});
  PhysicsObject* wall = nullptr;
  for (tzListIterator<PhysicsObject*> it = g_StaticPhysicsPrimitives.GetIterator(); !it.Done(); it.Next())
    if (it.Value()->GetObjectType() == PHYSICS_OBJECT_WALL) wall = it.Value();
  ASSERT_NE(wall, nullptr);
  // Relies on the ground being the first entry in the list of static primitives.
  PhysicsObject* ground = g_StaticPhysicsPrimitives.GetIterator().Value();
  SidelineExplosionPhysicsObject* other = bench->mExplosionFragments.begin()[1].mpPhysicsObject;

  dContact contact = {};
  // Three different coordinates, so that a hit which reports the wrong one is noticed.
  contact.geom.pos[0] = 1.0f, contact.geom.pos[1] = 2.0f, contact.geom.pos[2] = 0.5f;
  struct Case {
    const char* what;
    PhysicsObject* against;
    f32 speed;         // the fragment's along x (the player moves at 1)
    f32 lifespan;
    int result;
    bool hit;
  } const cases[] = {
      {"a field player at 7 relative", fielderBone, 8.0f, 2.0f, PHYSICS_CONTACT_PUSH_BOTH, true},
      {"a field player at 5 relative", fielderBone, 6.0f, 2.0f, PHYSICS_CONTACT_PUSH_BOTH, false},
      {"a keeper never", keeperBone, 8.0f, 2.0f, PHYSICS_CONTACT_PUSH_BOTH, false},
      {"another fragment", other, 8.0f, 2.0f, PHYSICS_CONTACT_NONE, false},
      {"a wall", wall, 8.0f, 2.0f, PHYSICS_CONTACT_NONE, false},
      {"the ground", ground, 8.0f, 2.0f, PHYSICS_CONTACT_PUSH_BOTH, false},
      {"the ground in the last half second", ground, 8.0f, 0.49f, PHYSICS_CONTACT_NONE, false},
      {"a field player in the last half second", fielderBone, 8.0f, 0.49f, PHYSICS_CONTACT_NONE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Speed and lifespan are set anew for each case, so no case depends on the one before it.
    box->SetLinearVelocity(tzVector3{c.speed, 0.0f, 0.0f});
    f.mfRemainingLifespan = c.lifespan;
    // Contact is called directly, without a step of the simulation, so nothing but the given pair
    // can take part.
    EXPECT_EQ(box->Contact(c.against, &contact, 1, nullptr), c.result);
    const auto hits = TakeHits();
    // Stops the test when the count is wrong, as the lines below read the first hit.
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
    if (c.hit) {
      EXPECT_EQ(hits[0].pPlayer, fielder);
      EXPECT_FLOAT_EQ(hits[0].v3CollisionLocation.y, 2.0f);
      // The payload carries the fragment's own velocity, 8, and not the relative 7 that decided
      // the hit.
      EXPECT_FLOAT_EQ(hits[0].v3CollisionVelocity.x, c.speed);
    }
  }

  // The contact surface.
  dContact surface = {};
  EXPECT_TRUE(box->SetContactInfo(&surface, ground, true));
  EXPECT_EQ(surface.surface.mode, 0x14);
  EXPECT_FLOAT_EQ(surface.surface.mu, 75.0f);
  EXPECT_FLOAT_EQ(surface.surface.soft_cfm, 0.0001f);

  // Spin and place held after a step.
  box->SetAngularVelocity(tzVector3{0.0f, 12.0f, 0.0f});
  // Each coordinate lies outside the limit of 100, one of them on the negative side; PostUpdate
  // brings them back to 100, -100 and 100.
  box->SetPosition(tzVector3{150.0f, -120.0f, 130.0f}, WORLD_COORDINATES);
  box->PostUpdate();
  tzVector3 w;
  box->GetAngularVelocity(w);
  EXPECT_NEAR(w.y, 10.0f, 1e-4f);
  const tzVector3 p = box->GetPosition();
  EXPECT_FLOAT_EQ(p.x, 100.0f);
  EXPECT_FLOAT_EQ(p.y, -100.0f);
  EXPECT_FLOAT_EQ(p.z, 100.0f);
  box->SetAngularVelocity(tzVector3{0.0f, 9.0f, 0.0f});
  box->PostUpdate();
  box->GetAngularVelocity(w);
  EXPECT_FLOAT_EQ(w.y, 9.0f);

  // The bodies go before the characters they point to.
  delete fielderBody;
  delete keeperBody;
  delete fielder;
  delete keeper;
}

// ---- resets and teardown ----------------------------------------------------------------------

TEST_F(SidelineTest, ABenchExplodesOncePerGameAndTheNextGameRestoresIt) {
  // Pieces 0 and 1 are stationary, 2 and 3 fly.
  TestExplodable* bench = Object(Beside(0.0f, 2.0f), 4, 2);
  Run(1);
  bench->Explode();
  ASSERT_EQ(bench->mNumActiveFragments, 4);
  // Three seconds, past the 2 s of the flying pieces.
  Run(150);
  EXPECT_EQ(bench->mNumActiveFragments, 2) << "the flying ones expire; the stationary ones stay";
  // Centred on the bench itself, so distance cannot be the reason why nothing happens.
  SidelineExplodableManager::TriggerExplosions(bench->GetWorldMatrix().GetTranslation(), 1.0f);
  Run(5);
  EXPECT_EQ(bench->mNumActiveFragments, 2) << "no second explosion this game";

  // A kick-off: the flying fragments go, the stationary ones and the hidden model stay.
  SidelineExplodableManager::DestroyAllActiveFragments(true);
  bench->Explode();
  ASSERT_EQ(bench->mNumActiveFragments, 4);
  SidelineExplodableManager::DestroyAllActiveFragments(false);
  EXPECT_EQ(bench->mNumActiveFragments, 2);
  EXPECT_TRUE(bench->mExplosionFragments.begin()[0].mbIsActive);
  EXPECT_FALSE(bench->mExplosionFragments.begin()[2].mbIsActive);
  EXPECT_EQ(bench->mExplosionFragments.begin()[2].mpPhysicsObject, nullptr);
  EXPECT_FALSE(bench->mbIsMainModelVisible);
  // The array needs one entry for each object. It starts as true, so the false must have been
  // written by the call.
  bool shown[1] = {true};
  SidelineExplodableManager::GetVisibilityOfExplodableModels(shown);
  EXPECT_FALSE(shown[0]);

  // The next game.
  SidelineExplodableManager::DestroyAllActiveFragments(true);
  EXPECT_EQ(bench->mNumActiveFragments, 0);
  EXPECT_TRUE(bench->mbIsMainModelVisible);
  EXPECT_TRUE(bench->m_Shown.back());
  // The stationary pieces have given up their transforms too.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bench->mExplosionFragments.begin()[i].mStationaryTransform, nullptr);
}

TEST_F(SidelineTest, TheTeardownDeletesTheObjectsHandlesAndPools) {
  // Without handles, which come with the first update, this explosion has no fragments. The ones
  // to be torn down come from the Explode call on the head of the list below.
  Object(Beside(0.0f, 2.0f), 3, 1)->Explode();
  Object(Beside(6.0f, 2.0f), 3, 1);
  Run(1);
  SidelineExplodableManager::sSidelineExplodableList.head->mpExplodable->Explode();
  EXPECT_EQ(SidelineExplodableManager::GetNumExplodables(), 2);
  m_Effects.reset();   // the effects go first, as at a match's end
  SidelineExplodableManager::DestroyAllActiveFragments(true);
  SidelineExplodableManager::CleanUp();
  EXPECT_EQ(SidelineExplodableManager::GetNumExplodables(), 0);
  EXPECT_EQ(SidelineExplodableManager::sSidelineExplodableList.tail, nullptr);
  EXPECT_EQ(SidelineExplodableManager::GetFragmentFromHandle(0), nullptr);
  EXPECT_FALSE(SidelineExplodableManager::sbIsInitialized);
  // Both node pools must have given back their memory, not just marked the nodes as free.
  EXPECT_EQ(SidelineExplodableNode::sSidelineExplodableNodeSlotPool.CountBlocks(), 0u);
  EXPECT_EQ(DrawableFragmentHandleNode::sDrawableFragmentHandleNodePool.CountBlocks(), 0u);
  // A second match starts alike.
  Object(Beside(0.0f, 2.0f), 2, 0);
  // CleanUp left the manager uninitialized, so this update has to make the handles again.
  Run(1);
  EXPECT_NE(SidelineExplodableManager::sUnusedDrawableFragments.head, nullptr);
}

#if !TZ_RELEASE
TEST_F(SidelineTest, ContinuousExplosionsNeedAnObjectAndGoRoundTheList) {
  const bool twice = sbAllowExplodeTwice;
  // With an empty list the call must also leave the switch alone, hence the value saved above.
  ContinuousExplosions();   // nothing to explode: nothing happens
  EXPECT_EQ(EmissionManager::GetContainer().Count(), 0);
  EXPECT_EQ(sbAllowExplodeTwice, twice);
  TestExplodable* a = Object(Beside(0.0f, 2.0f), 1, 0);
  TestExplodable* b = Object(Beside(5.0f, 2.0f), 1, 0);
  Run(1);
  // The first call turns on repeated explosions and sets off the first object; later calls go on
  // from there.
  ContinuousExplosions();
  EXPECT_TRUE(sbAllowExplodeTwice);
  EXPECT_EQ(a->mNumActiveFragments, 1);
  ContinuousExplosions();
  EXPECT_EQ(b->mNumActiveFragments, 0) << "the last one still has fragments";
  // 2.2 s: the first object's fragment has run out, and the turn can pass to the second.
  Run(110);
  ContinuousExplosions();
  EXPECT_EQ(b->mNumActiveFragments, 1);
}
// The developer menu: the side-line table under "render" after the crowd's
// and before the flares', the fence's after the photo flash's.
TEST(SidelineTables, TheExplodablesAndFenceTablesRegisterInTheMenuOrder) {
  // -1 stands for a table that was not found.
  int crowd = -1, sideline = -1, flares = -1, photo = -1, fence = -1;
  for (int i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& record = gTweakerInitRecords[i];
    // Only tables that open with a title entry can be told apart by name.
    if (record.numTweaks == 0 || record.pTweaks[0].type != TWEAK_Title) continue;
    const std::string title = record.pTweaks[0].name;
    if (title == "Crowd") crowd = i;
    if (title == "FlareHandler") flares = i;
    if (title == "PhotoFlash") photo = i;
    if (title == "Sideline Explodables") {
      sideline = i;
      EXPECT_STREQ(record.parent, "render");
      // Stops here on a wrong size, because fixed entries up to index 18 are read next.
      ASSERT_EQ(record.numTweaks, 19);
      EXPECT_STREQ(record.pTweaks[13].name, "explosion Shockwave speed");
      // Reads the live variable through the table. It is the speed that turns 2.9 into a delay of
      // 0.116 s in the first test.
      EXPECT_FLOAT_EQ(*static_cast<const f32*>(record.pTweaks[13].pointer), 25.0f);
      EXPECT_STREQ(record.pTweaks[18].name, "continous explosions");
      EXPECT_EQ(record.pTweaks[18].type, TWEAK_Func);
      // For a function entry the increment tells whether it repeats: not zero repeats, zero runs
      // once.
      EXPECT_NE(record.pTweaks[18].increment, 0.0f) << "repeating";
      EXPECT_EQ(record.pTweaks[15].increment, 0.0f) << "one shot";
    }
    // (The AI's fence table has the same title.)
    if (title == "ElectricFence" && record.numTweaks == 4 &&
        std::string(record.pTweaks[1].name) == "Grid texture size") {
      fence = i;
      EXPECT_STREQ(record.parent, "Render");
      EXPECT_STREQ(record.pTweaks[1].name, "Grid texture size");
      EXPECT_FLOAT_EQ(*static_cast<const f32*>(record.pTweaks[1].pointer), 10.0f);
      EXPECT_STREQ(record.pTweaks[2].name, "Fade out time");
      EXPECT_STREQ(record.pTweaks[3].name, "Num active fences");
    }
  }
  // Checked first, since with crowd at -1 a side-line table at index 0 would look like its
  // neighbour.
  ASSERT_GE(crowd, 0);
  EXPECT_EQ(sideline, crowd + 1);
  EXPECT_EQ(flares, sideline + 1);
  EXPECT_EQ(fence, photo + 1);
}
#endif

}  // namespace
