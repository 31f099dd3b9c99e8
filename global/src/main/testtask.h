// The test task: unattended runs on a development kit.  A smoke test passes
// when the game has run for the time-out without crashing; a frame-rate test
// fails as soon as one frame takes longer than the minimum frame rate allows.
// Results go to "test.log" and to the marker files "smoke_test.success" and
// "frame_rate.success" in the host folder, where a test harness looks for
// them.  The task never stops the game: after the time-out it closes its log
// and does nothing more.
//
// Both programs.  The start-up always calls Initialize on testTask and adds
// the task (priority 18, every state) only when "test/enable" is set.
//
// Frame times reach a task clamped to 0.1 s, so a frame-rate test against
// the clamped time could never fail with a minimum of 10 frames a second or
// less; the test compares each frame's own wall time, measured here between
// two runs of the task (the first run, with nothing to measure from, takes
// the frame time it is given).
//
// Main thread only.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"

// The configuration keys; the time-out's key ends with a space.
constexpr const char* TEST_KEY_ENABLE = "test/enable";
constexpr const char* TEST_KEY_SMOKE = "test/smoke";
constexpr const char* TEST_KEY_FRAME_RATE = "test/frame_rate";
constexpr const char* TEST_KEY_FRAME_RATE_MIN = "test/frame_rate_min";
constexpr const char* TEST_KEY_TIME_OUT = "test/time_out_sec ";
constexpr const char* TEST_KEY_UNIT_TESTS = "test/unit_tests";

// Defaults of the keys a missing key is stored with.
constexpr f32 TEST_DEFAULT_FRAME_RATE_MIN = 20.0f;
constexpr f32 TEST_DEFAULT_TIME_OUT_SEC = 10.0f;
// The minimum frame rate before Initialize reads its key.
constexpr f32 TEST_INITIAL_FRAME_RATE_MIN = 10.0f;

// The files, in the host folder.
constexpr const char* TEST_LOG_FILE = "test.log";
constexpr const char* TEST_SMOKE_SUCCESS_FILE = "smoke_test.success";
constexpr const char* TEST_FRAME_RATE_SUCCESS_FILE = "frame_rate.success";

class TestTask : public tzTask {
public:
  TestTask();

  // Reads the six keys into the fields; with "test/enable" opens "test.log"
  // for writing.  Called once at start-up.
  void Initialize();

  // One frame: measures the frame's wall time and runs RunFrame.
  void Run(float dt) override;
  const char* GetName() override { return "Test"; }

  // One frame of dt seconds (clamped and scaled, as a task gets it) that took
  // wallSeconds: counts the time-out down and writes the results, only while
  // the log is open.
  void RunFrame(float dt, float wallSeconds);

  void* mTestLog;               // the open log, null when none
  f32 mTestTimeOut;             // seconds left
  bool mRunSmokeTest;
  bool mRunUnitTests;           // read, used by nothing
  bool mFrameRateTestFailure;   // a frame was too slow
  bool mRunFrameRateTest;
  f32 mMinimumFrameRate;        // frames a second

  // The ticker at the last run, for the frames' wall time.
  u32 mPrevTicker;
  bool mHasPrevTicker;
};

// The one test task.
extern TestTask testTask;
