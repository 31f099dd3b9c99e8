// The ball prediction world: where the ball will be.  A copy of the match
// ball is stepped ahead in a private world that holds nothing but a ground
// plane, with the ball's own forces and the match's fixed tick, and the
// samples, one a tick, are kept in a cache that every question of the AI
// shares.  The cache is rebuilt from the real ball whenever the real ball's
// path changes (a kick, a pass, a deflection, a touch) and is checked against
// the real ball's position before use.  One prediction world per match; every
// member is class-wide.
//
// "Now" is the fixed update's simulated clock.  Times the queries return are
// seconds from now; negative values are the failure codes given with each.
//
// The private world's solver draws from the rigid-body library's one random
// generator: the prediction steps with a seed of its own, and the match's
// seed is put back after every step, so that questions never change the
// match.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/physics/physicsball.h"

class cBall;
class CollisionSpace;
class FakeBallWorld;
class PhysicsPlane;
class PhysicsWorld;

// ---- constants ---------------------------------------------------------------------

constexpr f32 FAKE_BALL_RADIUS = 0.18f;
// The private world's constraint force mixing.
constexpr f32 FAKE_BALL_WORLD_CFM = 0.00001f;
// The furthest the prediction looks ahead, seconds.
constexpr f32 FAKE_BALL_MAX_TIME = 6.0f;
// The cache is rebuilt when the real ball is further than this from it (squared).
constexpr f32 FAKE_BALL_MAX_DRIFT_SQ = 0.0025f;
// Below this squared speed the ball is taken to lie still.
constexpr f32 FAKE_BALL_STILL_SPEED_SQ = 0.0001f;
// Samples and ring entries are pooled in blocks of this many.
constexpr u32 FAKE_BALL_CACHE_BLOCK = 16;
// The prediction's own seed of the solver's generator at the start of a match.
constexpr unsigned long FAKE_BALL_SOLVER_SEED = 0x5EEDu;

// Failure codes of the queries.
constexpr f32 FAKE_BALL_STILL = -1.0f;                     // distance: the ball lies still
constexpr f32 FAKE_BALL_DISTANCE_OWNED = -1.5f;            // distance: a player holds the ball
constexpr f32 FAKE_BALL_DISTANCE_STOPS = -2.0f;            // distance: it stops moving away
constexpr f32 FAKE_BALL_DISTANCE_STOPS_EXTENDED = -3.0f;   // ... past the cache's end
constexpr f32 FAKE_BALL_DISTANCE_TOO_FAR = -4.0f;          // ... not within 6 s
constexpr f32 FAKE_BALL_HEIGHT_NEVER = -1.0f;              // height: not within 6 s
constexpr f32 FAKE_BALL_HEIGHT_OWNED = -2.0f;              // height: a player holds the ball
constexpr f32 FAKE_BALL_PLANE_BEHIND = -1.0f;              // plane: the ball is behind it
constexpr f32 FAKE_BALL_PLANE_NOT_APPROACHING = -2.0f;     // plane: not moving toward it
constexpr f32 FAKE_BALL_PLANE_OWNED = -2.5f;               // plane: a player holds the ball
constexpr f32 FAKE_BALL_PLANE_STOPS = -3.0f;               // plane: it stops approaching
constexpr f32 FAKE_BALL_PLANE_STOPS_EXTENDED = -4.0f;      // ... past the cache's end
constexpr f32 FAKE_BALL_PLANE_TOO_FAR = -5.0f;             // ... not within 6 s

// ---- debugging -------------------------------------------------------------------------

#if !TZ_RELEASE
// "show_ball_cache", "show_save_plane" (read at Init; "Physics" tweak table "Fake Ball").
extern bool gbShowCache;
extern bool gbShowPlane;
#endif

// ---- records ---------------------------------------------------------------------------

// One predicted sample.
struct BallCacheInfo {
  f32 mfTime;                     // simulated time, seconds
  tzVector3 mv3Position;
  tzVector3 mv3LinearVelocity;

  TZ_SLOTPOOL_ALLOCATION(BallCacheInfo, mBallCacheInfoSlotPool)
};

// The copy of the match ball that the prediction steps.
class FakePhysicsBall : public PhysicsBall {
public:
  FakePhysicsBall(CollisionSpace* space, PhysicsWorld* world, FakeBallWorld& owner);
  ~FakePhysicsBall() override = default;
  u32 GetObjectType() const override { return PHYSICS_OBJECT_FAKE_BALL; }
  int Contact(PhysicsObject* other, dContact* contacts, int count) override;
  using PhysicsObject::Contact;

  FakeBallWorld& mWorld;
};

// ---- the world ---------------------------------------------------------------------------

class FakeBallWorld {
public:
  typedef DLListEntry<BallCacheInfo*> CacheEntry;

  // Call after the match ball is made: creates the prediction world on the
  // first call; every call empties the cache and reads the debug switches.
  static void Init(cBall* ball);
  // Call when the match is left: the copy, the ground, the space, the world
  // and the instance go, the cache is emptied and the sample pool freed.
  static void Destroy();
  // Call whenever the ball's path changes in a way the prediction cannot
  // see: every sample goes back to the pool.
  static void InvalidateBallCache();

  // ---- questions

  // The ball's state t seconds from now.  A held ball: its position, the
  // holder's velocity and false.  A t that is not finite or beyond 6 s is
  // cut to 6 s, one below 0 to 0 (both reported).
  static bool GetPredictedBallPosition(f32 t, tzVector3& position, tzVector3& velocity);
  // Walk the predicted positions a tick at a time from the first one after
  // now; past the cache's end every call predicts one tick further.
  static void ResetBallIterator();
  static void GetNextBallPosition(tzVector3& position);
  // When the ball will be `distance` from where it is now: -1 still, -1.5
  // held, -2 (-3 past the cache) it stops moving away first, -4 not within 6 s.
  static f32 GetPredictedPosAtDistance(f32 distance, tzVector3& position, tzVector3& velocity);
  // When the ball will first be at or below the height from startTime on (or
  // bounce), falling when asked: startTime when it lies still or already is,
  // -2 held, -1 not within 6 s.
  static f32 GetPredictedHeightLimitTime(f32 height, f32 startTime, tzVector3& position, tzVector3& velocity,
                                         bool mustBeFalling);
  // When the ball will cross the plane (n.x, n.y, n.z, d), s(p) = n.p - d: -1
  // behind it, -2 not moving toward it, -2.5 held, -3 (-4 past the cache) it
  // stops approaching first, -5 not within 6 s.
  static f32 GetPredictedPlaneIntersectTime(const tzVector4& plane, tzVector3& position, tzVector3& velocity);

#if TZ_RELEASE
  // Where a runner from start, already reaching startReach, moving at
  // runnerSpeed, best meets the ball: the cached samples (extended a tick at
  // a time) are walked until the gap between the ball's ground distance and
  // the runner's reach stops shrinking or timeLimit is reached.  The best
  // sample's position, velocity, the search's time and the gap are written;
  // true when the search ended before timeLimit.  A runner speed or time
  // limit of 0 or less, or no ball to predict, is false at once.
  static bool FindBallIntercept(const tzVector3& start, f32 startReach, f32 runnerSpeed, tzVector3& outPosition,
                                tzVector3& outVelocity, f32& outTime, f32& outError, f32 timeLimit);
#endif

  // ---- debugging

  // The reference plane drawn for a goalkeeper: through its position, along
  // the plane, the goal's width and height.
  static void SetDebugGoalInfo(const tzVector3& goaliePosition, const tzVector4& plane, f32 unused);
  // Once a frame from the match render task: the cache and the reference
  // plane when their switches are on (development program).
  static void Update(f32 dt);

  // ---- class-wide state

  static FakeBallWorld* mpPredictWorld;
  static tzDLListSlotPool<BallCacheInfo*> mBallCacheList;   // ascending time, a tick apart
  static f32 mfLastCacheTime;                                 // the newest sample's; -1 empty
  static CacheEntry* mpCacheIterator;                          // null: past the end
  // The prediction's state of the solver's generator between its steps.
  static unsigned long s_uSolverSeed;

  cBall* mpBall = nullptr;
  FakePhysicsBall* mpPhysicsBall = nullptr;
  CollisionSpace* mpCollisionSpace = nullptr;
  PhysicsWorld* mpPhysicsWorld = nullptr;
  PhysicsPlane* mpGroundPlane = nullptr;

private:
  explicit FakeBallWorld(cBall* ball);
  ~FakeBallWorld();
  FakeBallWorld(const FakeBallWorld&) = delete;
  FakeBallWorld& operator=(const FakeBallWorld&) = delete;

  // The copy takes the match ball's body and ball state; false without one.
  bool TakeCopy();
  // One tick of the private world, under the prediction's seed.
  void StepCopy();
  // Appends the copy's state at mfLastCacheTime.
  static void RecordSample();
  // One tick further: stepped, the clock advanced, recorded; the new sample.
  static BallCacheInfo* ExtendOneTick();
  // Drops the cache's first sample.
  static void DropFirstSample();
  static BallCacheInfo* First();
  static BallCacheInfo* Last();
  // The entry after e, null after the last.
  static CacheEntry* NextEntry(CacheEntry* e);
};
