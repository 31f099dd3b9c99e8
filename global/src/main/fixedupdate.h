// The fixed update: the match simulation in fixed steps of 0.02 s (50 a
// second) fed from an accumulator of frame time, and the controllers' sample
// of the frame.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// One sub-step as taken from the accumulator, seconds.
constexpr f32 FIXED_UPDATE_TICK = 0.02f;
// Slow motion runs at a time scale below this.
constexpr f32 FIXED_UPDATE_NORMAL_TIME_SCALE = 1.0f;

// ---- globals ---------------------------------------------------------------------

// Length of a sub-step as taken from the accumulator.
extern f32 g_fFixedUpdateTick;
// Time step given to every simulation call of a sub-step.
extern f32 g_fSimulationTick;
// Lock-step: exactly one sub-step a frame (development switch "Lockstep Sim
// and Render"; the release program's key "lockstep").
extern bool s_RunSimAndRenderInLockStep;

// ---- the task ----------------------------------------------------------------------

class FixedUpdateTask : public tzTask {
public:
  // Samples the controllers; in match play runs every sub-step the
  // accumulated time allows (one under lock-step).
  void Run(float dt) override;
  const char* GetName() override { return "Game Fixed Update"; }

  // The simulation tick (g_fSimulationTick).
  static float GetPhysicsUpdateTick();
  // The release program reads "lockstep" once at start-up.
  static void ReadConfig();
#if TZ_RELEASE
  // Holds the frame for the seconds: the game pauses (the cameras stop) until
  // the match render task has run the lock out and resumes match play.
  static void SetFrameLock(float seconds);
#endif

  // Frame time not yet consumed by sub-steps (starts at one tick).
  static f32 mAccumulatedDeltaT;
  // Simulated match time; grows by g_fSimulationTick a sub-step, never reset.
  static f32 mSimulationTime;
  // Slow-motion factor on frame time.
  static f32 mTimeScale;
  // While above 0 the cameras are not updated; the match render task runs it down.
  static f32 mfFrameLockTime;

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
