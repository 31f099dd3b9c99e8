// The release program's intercept search over the ball prediction.
#include <cmath>

#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"

namespace {

// The gap the search starts from.
constexpr f32 kInterceptNoError = 10000.0f;

}  // namespace

bool FakeBallWorld::FindBallIntercept(const tzVector3& start, f32 startReach, f32 runnerSpeed, tzVector3& outPosition,
                                      tzVector3& outVelocity, f32& outTime, f32& outError, f32 timeLimit) {
  outTime = 0.0f;
  outError = kInterceptNoError;
  // A runner who never moves, or no time at all, meets nothing (and would
  // otherwise walk the prediction to its end).
  if (!(runnerSpeed > 0.0f) || !(timeLimit > 0.0f)) return false;
  const f32 tick = FixedUpdateClock::GetPhysicsUpdateTick();
  const f32 step = runnerSpeed * tick;

  tzVector3 position, velocity;
  GetPredictedBallPosition(0.0f, position, velocity);
  if (mBallCacheList.IsEmpty()) return false;
  mpCacheIterator = mBallCacheList.GetHead()->next;

  f32 reach = startReach;
  for (;;) {
    const BallCacheInfo* sample;
    if (mpCacheIterator != nullptr) {
      sample = mpCacheIterator->entry;
      mpCacheIterator = NextEntry(mpCacheIterator);
    } else {
      sample = ExtendOneTick();
    }
    reach += step;
    const f32 dx = sample->mv3Position.x - start.x;
    const f32 dy = sample->mv3Position.y - start.y;
    const f32 e = std::fabs(std::sqrt(dx * dx + dy * dy) - reach);
    const bool worse = e >= outError;
    if (!worse) {
      outPosition = sample->mv3Position;
      outVelocity = sample->mv3LinearVelocity;
      outError = e;
    }
    outTime += tick;
    if (worse || outTime >= timeLimit) break;
  }
  return outTime < timeLimit;
}
