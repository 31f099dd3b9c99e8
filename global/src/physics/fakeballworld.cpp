// The ball prediction world: the private world and its copy of the ball, the
// cache of samples and the questions the AI asks of it.
#include "global/src/physics/fakeballworld.h"

#include <cmath>
#include <iterator>
#include <new>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/game.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsworld.h"
#include "sdk/os/os.h"

// Predicts the ball's path by stepping a copy of it in a private physics world ahead of the clock
// and keeping a timed sample per tick. GetPredictedBallPosition drops outdated samples, starts
// again from the real ball when the prediction has drifted, and adds ticks until the asked time is
// covered. For a moving, free ball the distance, height and plane questions go through it first,
// then scan the samples and add more up to FAKE_BALL_MAX_TIME. The copy stands at the newest
// sample, whose time is mfLastCacheTime, so the next tick carries on from there.
SlotPool<BallCacheInfo> BallCacheInfo::mBallCacheInfoSlotPool(FAKE_BALL_CACHE_BLOCK, FAKE_BALL_CACHE_BLOCK);

FakeBallWorld* FakeBallWorld::mpPredictWorld = nullptr;
// A ring whose GetHead() is the newest entry; head->next is the oldest.
tzDLListSlotPool<BallCacheInfo*> FakeBallWorld::mBallCacheList(FAKE_BALL_CACHE_BLOCK, FAKE_BALL_CACHE_BLOCK);
f32 FakeBallWorld::mfLastCacheTime = -1.0f;
FakeBallWorld::CacheEntry* FakeBallWorld::mpCacheIterator = nullptr;
unsigned long FakeBallWorld::s_uSolverSeed = FAKE_BALL_SOLVER_SEED;

namespace {

// The mark of an empty cache.
constexpr f32 kNoCache = -1.0f;

f32 Tick() { return FixedUpdateClock::GetPhysicsUpdateTick(); }
f32 Now() { return FixedUpdateClock::mSimulationTime; }

f32 DistanceSq(const tzVector3& a, const tzVector3& b) {
  const tzVector3 d = {{{a.x - b.x, a.y - b.y, a.z - b.z}}};
  return tzVecLengthSq(d);
}

tzVector3 Lerp(const tzVector3& a, const tzVector3& b, f32 f) {
  return tzVector3{{{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)}}};
}

// Positive on the side the normal points to: for the plane (0, 0, 1, 2) a point at height 5 gives
// 3. It is a true distance only for a unit normal.
f32 SignedDistance(const tzVector4& plane, const tzVector3& p) {
  return plane.x * p.x + plane.y * p.y + plane.z * p.z - plane.w;
}

// Position and velocity of sample a, or f of the way from a to b.
void Interpolate(const BallCacheInfo& a, const BallCacheInfo& b, f32 f, tzVector3& position, tzVector3& velocity) {
  position = Lerp(a.mv3Position, b.mv3Position, f);
  velocity = Lerp(a.mv3LinearVelocity, b.mv3LinearVelocity, f);
}

void Take(const BallCacheInfo& a, tzVector3& position, tzVector3& velocity) {
  position = a.mv3Position;
  velocity = a.mv3LinearVelocity;
}

#if !TZ_RELEASE
const Tweakable kFakeBallTweaks[] = {
    {TWEAK_Title, nullptr, "Fake Ball", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbShowCache, "Show ball cache", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbShowPlane, "Show Ref Plane", 0.0f, 1.0f, 1.0f, nullptr},
};
#endif

}  // namespace

#if !TZ_RELEASE
bool gbShowCache = false;
bool gbShowPlane = false;
namespace {
const bool s_bFakeBallTweaksRegistered =
    (TweakRegister("Physics", kFakeBallTweaks, static_cast<int>(std::size(kFakeBallTweaks)), /*runtime=*/false),
     true);
}  // namespace
#endif

// ---- the copy -------------------------------------------------------------------------------

FakePhysicsBall::FakePhysicsBall(CollisionSpace* space, PhysicsWorld* world, FakeBallWorld& owner)
    : PhysicsBall(space, world, FAKE_BALL_RADIUS), mWorld(owner) {}

int FakePhysicsBall::Contact(PhysicsObject* other, dContact* contacts, int count) {
  return PhysicsBall::Contact(other, contacts, count);
}

// ---- the world's life ------------------------------------------------------------------------

FakeBallWorld::FakeBallWorld(cBall* ball) : mpBall(ball) {
  mpPhysicsWorld = new PhysicsWorld();
  mpCollisionSpace = new SimpleCollisionSpace(mpPhysicsWorld);
  mpPhysicsWorld->SetCFM(FAKE_BALL_WORLD_CFM);
  // Only the ground: the prediction knows nothing of walls, goals, nets or players.
  mpGroundPlane = new PhysicsGroundPlane(mpCollisionSpace->m_Space, 0.0f, 0.0f, 1.0f, 0.0f);
  mpPhysicsBall = new FakePhysicsBall(mpCollisionSpace, mpPhysicsWorld, *this);
}

FakeBallWorld::~FakeBallWorld() {
  delete mpPhysicsBall;
  delete mpGroundPlane;
  delete mpCollisionSpace;
  delete mpPhysicsWorld;
}

void FakeBallWorld::Init(cBall* ball) {
  if (mpPredictWorld == nullptr) {
    mpPredictWorld = new FakeBallWorld(ball);
    // Restarted only with a new world; a later Init on the same world lets the seed run on.
    s_uSolverSeed = FAKE_BALL_SOLVER_SEED;
  }
  mpPredictWorld->mpBall = ball;
  InvalidateBallCache();
#if !TZ_RELEASE
  gbShowCache = Config::Global().Get<bool>("show_ball_cache", false);
  gbShowPlane = Config::Global().Get<bool>("show_save_plane", false);
#endif
}

void FakeBallWorld::Destroy() {
  delete mpPredictWorld;
  mpPredictWorld = nullptr;
  // The samples have to be back in their pool before the blocks under them are freed below.
  InvalidateBallCache();
  SlotPoolBase::BaseFreeBlocks(&BallCacheInfo::mBallCacheInfoSlotPool, sizeof(BallCacheInfo));
  // The ring's entries come from a pool of their own, which a long
  // prediction grows: made again, it gives every block back as the samples'
  // pool does, so that a match leaves none of its memory behind.
  mBallCacheList.~tzDLListSlotPool();
  // The list is a static object, so it must be alive again for the next Init and for its own
  // destruction at exit.
  new (&mBallCacheList) tzDLListSlotPool<BallCacheInfo*>(FAKE_BALL_CACHE_BLOCK, FAKE_BALL_CACHE_BLOCK);
}

// ---- the cache --------------------------------------------------------------------------------

void FakeBallWorld::InvalidateBallCache() {
  while (!mBallCacheList.IsEmpty()) delete mBallCacheList.RemoveStart();
  // The mark lies below any clock time from 0 up, so the next question finds the cache behind the
  // clock and rebuilds it.
  mfLastCacheTime = kNoCache;
  mpCacheIterator = nullptr;
}

BallCacheInfo* FakeBallWorld::First() {
  CacheEntry* last = mBallCacheList.GetHead();
  return last != nullptr ? last->next->entry : nullptr;
}

BallCacheInfo* FakeBallWorld::Last() {
  CacheEntry* last = mBallCacheList.GetHead();
  return last != nullptr ? last->entry : nullptr;
}

FakeBallWorld::CacheEntry* FakeBallWorld::NextEntry(CacheEntry* e) {
  // Going past the head would wrap round to the oldest sample, so null marks the end and lets the
  // scans stop.
  return e == mBallCacheList.GetHead() ? nullptr : e->next;
}

void FakeBallWorld::DropFirstSample() {
  CacheEntry* first = mBallCacheList.GetHead()->next;
  // Moved on before the entry is released, so a walk in progress skips the dropped sample; null if
  // it was the last one.
  if (mpCacheIterator == first) mpCacheIterator = NextEntry(first);
  delete mBallCacheList.RemoveStart();
}

bool FakeBallWorld::TakeCopy() {
  if (mpBall == nullptr || mpBall->m_pPhysicsBall == nullptr) return false;
  mpPhysicsBall->CloneBall(*mpBall->m_pPhysicsBall);
  return true;
}

void FakeBallWorld::StepCopy() {
  // The physics library's random seed is global. The match's seed is put aside while the
  // prediction runs on its own, so the number of predicted ticks does not change the random
  // numbers the real simulation draws.
  const unsigned long matchSeed = dRandGetSeed();
  dRandSetSeed(s_uSolverSeed);
  if (!sbDisableCollisionDetection) mpPhysicsWorld->Collide();
  mpPhysicsWorld->PreUpdate();
  mpPhysicsWorld->Update(Tick(), /*clearAccumulators=*/true);
  mpPhysicsWorld->PostUpdate();
  s_uSolverSeed = dRandGetSeed();
  dRandSetSeed(matchSeed);
}

void FakeBallWorld::RecordSample() {
  BallCacheInfo* sample = new BallCacheInfo;
  sample->mfTime = mfLastCacheTime;
  FakePhysicsBall* copy = mpPredictWorld->mpPhysicsBall;
  copy->GetPosition(sample->mv3Position);
  copy->GetLinearVelocity(sample->mv3LinearVelocity);
  mBallCacheList.AddEnd(sample);
}

// Step, clock, sample: in another order the stored state and its time would be one tick apart. It
// needs a world whose copy stands at the newest sample.
BallCacheInfo* FakeBallWorld::ExtendOneTick() {
  mpPredictWorld->StepCopy();
  mfLastCacheTime += Tick();
  RecordSample();
  return Last();
}

// ---- questions ------------------------------------------------------------------------------------

bool FakeBallWorld::GetPredictedBallPosition(f32 t, tzVector3& position, tzVector3& velocity) {
  if (mpPredictWorld == nullptr || mpPredictWorld->mpBall == nullptr) {
    position.Set(0.0f, 0.0f, 0.0f);
    velocity.Set(0.0f, 0.0f, 0.0f);
    return false;
  }
  const cBall& ball = *mpPredictWorld->mpBall;
  // A held ball moves with its owner, so it gets the owner's velocity and false, and the cache is
  // left alone.
  if (ball.m_pOwner != nullptr) {
    position = ball.m_v3Position;
    velocity = ball.m_pOwner->m_v3Velocity;
    return false;
  }
  // The building has no end of its own: the questions look no further than
  // 6 s, and neither does this.
  if (!std::isfinite(t) || t > FAKE_BALL_MAX_TIME) {
    OSReport("FakeBallWorld: a prediction %g s ahead is cut to %g s\n", static_cast<double>(t),
             static_cast<double>(FAKE_BALL_MAX_TIME));
    // NaN and both infinities land here too, even negative infinity, since isfinite is tested
    // before the sign.
    t = FAKE_BALL_MAX_TIME;
  } else if (t < 0.0f) {
    OSReport("FakeBallWorld: a prediction %g s into the past is taken from now\n", static_cast<double>(t));
    t = 0.0f;
  }
  const f32 now = Now();

  // Validation: a cache behind the clock, or off the real ball's path, goes.
  if (mfLastCacheTime < now) {
    // An empty cache comes this way as well, because its mark is below now; the other branch can
    // therefore use the head without a null test.
    InvalidateBallCache();
  } else {
    // Keeps at most one sample at or before now, so that now itself can be interpolated: with
    // samples at 1.00, 1.02, 1.04 and 1.06 and now at 1.05, the first two go and 1.04 stays.
    while (mBallCacheList.GetHead()->next != mBallCacheList.GetHead() &&
           mBallCacheList.GetHead()->next->next->entry->mfTime <= now)
      DropFirstSample();
    CacheEntry* first = mBallCacheList.GetHead()->next;
    const BallCacheInfo* kept = first->entry->mfTime <= now ? first->entry : nullptr;
    CacheEntry* afterEntry = kept != nullptr ? NextEntry(first) : first;
    const BallCacheInfo* after = afterEntry != nullptr ? afterEntry->entry : nullptr;
    const BallCacheInfo* nearest = after;
    if (kept != nullptr && (after == nullptr || now - kept->mfTime < after->mfTime - now)) nearest = kept;
    // The real ball can be kicked or hit things the private world lacks. Once it is too far from
    // the sample nearest in time, the whole prediction is void and starts over.
    if (nearest != nullptr && DistanceSq(nearest->mv3Position, ball.m_v3Position) > FAKE_BALL_MAX_DRIFT_SQ)
      InvalidateBallCache();
  }

  // Building: from the real ball when empty, then a tick at a time.
  const f32 target = now + t;
  // After an invalidation the first pass copies the real ball at now and later passes add ticks. A
  // tick of 0.02 and a t of 0.05 make samples at 0, 0.02, 0.04 and 0.06 from now.
  while (mfLastCacheTime < target) {
    if (mfLastCacheTime < now) {
      if (!mpPredictWorld->TakeCopy()) {
        position = ball.m_v3Position;
        velocity = ball.m_v3Velocity;
        return false;
      }
      mfLastCacheTime = now;
      RecordSample();
    } else {
      ExtendOneTick();
    }
  }

  // Look-up: the last sample before the target (a) and the first at or
  // after it (b), searched from the nearer end.
  CacheEntry* head = mBallCacheList.GetHead();
  const BallCacheInfo* a = nullptr;
  const BallCacheInfo* b = nullptr;
  // Compares the target's distance from now with its distance from the newest sample: at t = 0.5
  // with samples up to 3 s ahead, 0.5 is less than 2.5 and the scan starts at the old end.
  if (t < mfLastCacheTime - target) {
    for (CacheEntry* e = head->next; e != nullptr; e = NextEntry(e)) {
      if (e->entry->mfTime < target) {
        a = e->entry;
      } else {
        b = e->entry;
        break;
      }
    }
  } else {
    for (CacheEntry* e = head;; e = e->prev) {
      if (e->entry->mfTime < target) {
        a = e->entry;
        break;
      }
      b = e->entry;
      // This is the oldest entry; its prev is the newest again, so the walk would go round.
      if (e == head->next) break;
    }
  }
  if (a == nullptr) a = b;
  if (b == nullptr) b = a;
  if (a == b || !(target > a->mfTime)) {
    Take(*a, position, velocity);
    return true;
  }
  // The divisor is positive because a is before the target and b is at or after it: between 1.00
  // and 1.02, a target of 1.015 gives 0.75.
  const f32 f = (target - a->mfTime) / (b->mfTime - a->mfTime);
  if (f < 1.0f)
    Interpolate(*a, *b, f, position, velocity);
  else
    Take(*b, position, velocity);
  return true;
}

void FakeBallWorld::ResetBallIterator() {
  tzVector3 position, velocity;
  // Called for its effect: for a free ball it refreshes the cache and makes sure now is covered.
  // The values are thrown away.
  GetPredictedBallPosition(0.0f, position, velocity);
  CacheEntry* head = mBallCacheList.GetHead();
  // Starts at the second sample, the first one being at or about now; with a single sample it is
  // null and GetNextBallPosition extends instead.
  mpCacheIterator = head != nullptr ? NextEntry(head->next) : nullptr;
}

void FakeBallWorld::GetNextBallPosition(tzVector3& position) {
  if (mpCacheIterator != nullptr) {
    position = mpCacheIterator->entry->mv3Position;
    mpCacheIterator = NextEntry(mpCacheIterator);
    return;
  }
  if (mBallCacheList.IsEmpty()) {
    // Nothing to extend: the prediction starts from the real ball first.
    tzVector3 velocity;
    // Also covers a missing world or a held ball: the call returns false, and ExtendOneTick, which
    // needs the world and a current copy, is not reached.
    if (!GetPredictedBallPosition(0.0f, position, velocity) || mBallCacheList.IsEmpty()) return;
  }
  // mpCacheIterator stays null, so each later call adds another tick until the iterator is reset.
  position = ExtendOneTick()->mv3Position;
}

f32 FakeBallWorld::GetPredictedPosAtDistance(f32 distance, tzVector3& position, tzVector3& velocity) {
  if (mpPredictWorld == nullptr || mpPredictWorld->mpBall == nullptr) return FAKE_BALL_STILL;
  const cBall& ball = *mpPredictWorld->mpBall;
  if (tzVecLengthSq(ball.m_v3Velocity) < FAKE_BALL_STILL_SPEED_SQ) {
    position = ball.m_v3Position;
    velocity.Set(0.0f, 0.0f, 0.0f);
    return FAKE_BALL_STILL;
  }
  if (!GetPredictedBallPosition(0.0f, position, velocity)) return FAKE_BALL_DISTANCE_OWNED;
  const tzVector3 origin = ball.m_v3Position;
  const f32 now = Now();

  // The pair (a, b) decides: b beyond the distance gives the time, b no
  // further than a means the ball has stopped moving away.
  const auto test = [&](const BallCacheInfo& a, const BallCacheInfo& b, f32 stops, f32* result) {
    const f32 da = std::sqrt(DistanceSq(a.mv3Position, origin));
    const f32 db = std::sqrt(DistanceSq(b.mv3Position, origin));
    if (db > distance) {
      // Linear between the two distances: to reach 5 from 4.5 and 5.5, f is 0.5, halfway through
      // the tick.
      const f32 f = db != da ? (distance - da) / (db - da) : 0.0f;
      Interpolate(a, b, f, position, velocity);
      *result = a.mfTime + f * (b.mfTime - a.mfTime) - now;
      return true;
    }
    if (db <= da) {
      Take(a, position, velocity);
      *result = stops;
      return true;
    }
    return false;
  };

  f32 result = 0.0f;
  for (CacheEntry* e = mBallCacheList.GetHead()->next; NextEntry(e) != nullptr; e = NextEntry(e)) {
    if (test(*e->entry, *NextEntry(e)->entry, FAKE_BALL_DISTANCE_STOPS, &result)) return result;
  }
  while (mfLastCacheTime < now + FAKE_BALL_MAX_TIME) {
    const BallCacheInfo* a = Last();
    const BallCacheInfo* b = ExtendOneTick();
    if (test(*a, *b, FAKE_BALL_DISTANCE_STOPS_EXTENDED, &result)) return result;
  }
  Take(*Last(), position, velocity);
  return FAKE_BALL_DISTANCE_TOO_FAR;
}

f32 FakeBallWorld::GetPredictedHeightLimitTime(f32 height, f32 startTime, tzVector3& position, tzVector3& velocity,
                                               bool mustBeFalling) {
  if (mpPredictWorld == nullptr || mpPredictWorld->mpBall == nullptr) return FAKE_BALL_HEIGHT_NEVER;
  const cBall& ball = *mpPredictWorld->mpBall;
  if (tzVecLengthSq(ball.m_v3Velocity) < FAKE_BALL_STILL_SPEED_SQ) {
    position = ball.m_v3Position;
    velocity.Set(0.0f, 0.0f, 0.0f);
    return startTime;
  }
  const bool free = GetPredictedBallPosition(startTime, position, velocity);
  // Tested before ownership is considered, so a held ball already low enough answers startTime;
  // one that fails the test gives FAKE_BALL_HEIGHT_OWNED.
  if (position.z <= height && (!mustBeFalling || velocity.z <= 0.0f)) return startTime;
  if (!free) return FAKE_BALL_HEIGHT_OWNED;
  const f32 now = Now();
  const f32 from = now + startTime;

  const auto qualifies = [&](const BallCacheInfo* previous, const BallCacheInfo& s) {
    // Samples before the start time do not count, yet they still become previous, so a bounce
    // across the start is seen.
    if (s.mfTime < from) return false;
    if (s.mv3Position.z <= height && (!mustBeFalling || s.mv3LinearVelocity.z <= 0.0f)) return true;
    // A bounce: it went as low as it will for now.
    return previous != nullptr && previous->mv3LinearVelocity.z < 0.0f && s.mv3LinearVelocity.z > 0.0f;
  };

  const BallCacheInfo* previous = nullptr;
  for (CacheEntry* e = mBallCacheList.GetHead()->next; e != nullptr; e = NextEntry(e)) {
    if (qualifies(previous, *e->entry)) {
      // No interpolation here: the answer is the sample itself, which can lie up to a tick after
      // the height was crossed.
      Take(*e->entry, position, velocity);
      return e->entry->mfTime - now;
    }
    previous = e->entry;
  }
  while (mfLastCacheTime < now + FAKE_BALL_MAX_TIME) {
    previous = Last();
    const BallCacheInfo* s = ExtendOneTick();
    if (qualifies(previous, *s)) {
      Take(*s, position, velocity);
      return s->mfTime - now;
    }
  }
  // position and velocity still hold the values for startTime here, as no sample qualified.
  return FAKE_BALL_HEIGHT_NEVER;
}

f32 FakeBallWorld::GetPredictedPlaneIntersectTime(const tzVector4& plane, tzVector3& position, tzVector3& velocity) {
  if (mpPredictWorld == nullptr || mpPredictWorld->mpBall == nullptr) return FAKE_BALL_PLANE_BEHIND;
  const cBall& ball = *mpPredictWorld->mpBall;
  if (SignedDistance(plane, ball.m_v3Position) < 0.0f) return FAKE_BALL_PLANE_BEHIND;
  const tzVector3& v = ball.m_v3Velocity;
  // The dot product is the speed along the normal; from 0 up the ball moves parallel to the plane
  // or away from it.
  if (plane.x * v.x + plane.y * v.y + plane.z * v.z >= 0.0f) return FAKE_BALL_PLANE_NOT_APPROACHING;
  if (!GetPredictedBallPosition(0.0f, position, velocity)) return FAKE_BALL_PLANE_OWNED;
  const f32 now = Now();

  const auto test = [&](const BallCacheInfo& a, const BallCacheInfo& b, f32 stops, f32* result) {
    const f32 sa = SignedDistance(plane, a.mv3Position);
    const f32 sb = SignedDistance(plane, b.mv3Position);
    if (sb < 0.0f) {
      // The share of the tick spent before the crossing: sa of 0.3 and sb of -0.1 give 0.75.
      const f32 f = sa != sb ? sa / (sa - sb) : 0.0f;
      Interpolate(a, b, f, position, velocity);
      *result = a.mfTime + f * (b.mfTime - a.mfTime) - now;
      return true;
    }
    if (sb >= sa) {
      // No longer approaching: after a bounce, or it stopped short.
      Take(a, position, velocity);
      *result = stops;
      return true;
    }
    return false;
  };

  f32 result = 0.0f;
  // The stop code tells a halt found among samples already kept from one found while extending
  // below.
  for (CacheEntry* e = mBallCacheList.GetHead()->next; NextEntry(e) != nullptr; e = NextEntry(e)) {
    if (test(*e->entry, *NextEntry(e)->entry, FAKE_BALL_PLANE_STOPS, &result)) return result;
  }
  while (mfLastCacheTime < now + FAKE_BALL_MAX_TIME) {
    const BallCacheInfo* a = Last();
    const BallCacheInfo* b = ExtendOneTick();
    if (test(*a, *b, FAKE_BALL_PLANE_STOPS_EXTENDED, &result)) return result;
  }
  Take(*Last(), position, velocity);
  return FAKE_BALL_PLANE_TOO_FAR;
}
