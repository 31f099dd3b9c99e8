// The fixed update: the match simulation in fixed steps of 0.02 s (50 a
// second) fed from an accumulator of frame time, and the controllers' sample
// of the frame.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"
#include "global/src/main/gameclock.h"

// ---- the task ----------------------------------------------------------------------

// The clock it advances, its statics with the ticks and lock-step, is
// FixedUpdateClock in the game's ground header (gameclock.h).
class FixedUpdateTask : public tzTask, public FixedUpdateClock {
public:
  // Samples the controllers; in match play runs every sub-step the
  // accumulated time allows (one under lock-step).
  void Run(float dt) override;
  const char* GetName() override { return "Game Fixed Update"; }

  // The release program reads "lockstep" once at start-up.
  static void ReadConfig();
#if TZ_RELEASE
  // Holds the frame for the seconds: the game pauses (the cameras stop) until
  // the match render task has run the lock out and resumes match play.
  static void SetFrameLock(float seconds);
#endif

protected:
  // One sub-step of the match, the side-line characters, the characters, the
  // physics, the ball, the nets, the side-line explodables and the replay
  // recorder, in that order.
  virtual void SimulateSubStep(float tick);

private:
  // The controllers' sample with the fixed tick, then flick detection.
  void SamplePads();
  // Takes one fixed tick off the accumulated time (all of it under lock-step),
  // then advances the simulated time and runs one sub-step.
  void ConsumeTick();
};
